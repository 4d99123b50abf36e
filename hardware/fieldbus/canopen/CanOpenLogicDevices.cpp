#include "fieldbus/canopen/CanOpenLogicDevices.h"

#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"

#include <projdata/ProjectStream.h>

namespace {

// A heartbeat entry: a null key text and the time.
constexpr int kMinHeartbeatBytes = 4 + 4;
// A PDO or a parameter root: eight texts, the count, the texts of its kind.
constexpr int kMinRecordBytes = 8 * 4 + 4;

}  // namespace

void CanOpenLogicDevice::save(QDataStream& s) const
{
    s << deviceDescName;
}

void CanOpenLogicDevice::load(QDataStream& s)
{
    s >> deviceDescName;
}

// --- master ---------------------------------------------------------------------

CanOpenMasterLogicDevice::CanOpenMasterLogicDevice(QObject* parent) : CanOpenLogicDevice(parent)
{
    properties.nodeId = QStringLiteral("0x7F");
    properties.nmtStartup[0] = true;
}

void CanOpenMasterLogicDevice::save(QDataStream& s) const
{
    CanOpenLogicDevice::save(s);
    properties.save(s);
    s << parameterProductName << ipAddress << subnetMask << gateway;
    s << qint32(heartbeatConsumers.size());
    for (auto it = heartbeatConsumers.cbegin(); it != heartbeatConsumers.cend(); ++it)
        s << it.key() << qint32(it.value());
}

void CanOpenMasterLogicDevice::load(QDataStream& s)
{
    CanOpenLogicDevice::load(s);
    properties.load(s);
    s >> parameterProductName >> ipAddress >> subnetMask >> gateway;
    qint32 count = 0;
    if (!vp::readCount(s, count, kMinHeartbeatBytes))
        return;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QString key;
        qint32 time = 0;
        s >> key >> time;
        if (s.status() == QDataStream::Ok)
            heartbeatConsumers.insert(key, time);
    }
}

// --- slave ----------------------------------------------------------------------

void CanOpenSlaveLogicDevice::save(QDataStream& s) const
{
    CanOpenLogicDevice::save(s);
    properties.save(s);
    s << qint32(pdoMappings.size());
    for (const PdoMappingInstance& pdo : pdoMappings)
        pdo.save(s);
    s << qint32(deviceParameters.size());
    for (const DeviceParameterObject& root : deviceParameters)
        root.save(s);
    s << sdoTimeout;
}

void CanOpenSlaveLogicDevice::load(QDataStream& s)
{
    CanOpenLogicDevice::load(s);
    properties.load(s);
    qint32 count = 0;
    if (!vp::readCount(s, count, kMinRecordBytes))
        return;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        PdoMappingInstance pdo;
        pdo.load(s);
        pdoMappings.append(pdo);
    }
    if (!vp::readCount(s, count, kMinRecordBytes))
        return;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        DeviceParameterObject root;
        root.load(s);
        deviceParameters.append(root);
    }
    s >> sdoTimeout;
}

CanOpenSlaveDevice* CanOpenSlaveLogicDevice::edsDevice() const
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    return registry ? qobject_cast<CanOpenSlaveDevice*>(registry->getDevice(deviceDescName)) : nullptr;
}

void CanOpenSlaveLogicDevice::initFromEds()
{
    const CanOpenSlaveDevice* device = edsDevice();
    if (!device)
        return;
    // The node id the node gave stays: the EMCY COB-ID is resolved for it.
    const QString nodeId = properties.nodeId;
    properties = device->eds.buildSlaveProperties();
    properties.nodeId = nodeId;
    resolveEmcyCobId();
}

void CanOpenSlaveLogicDevice::resolveEmcyCobId()
{
    const QStringList parts = properties.emcyCobId.split(QLatin1Char('+'));
    if (parts.size() != 2)
        return;
    quint64 offset = 0;
    for (const QString& part : parts)
        if (part.contains(QLatin1String("0x"), Qt::CaseInsensitive))
            offset = part.trimmed().toUInt(nullptr, 16);
    const quint64 node = quint64(quint32(StrToIntAutoHex(properties.nodeId, 0)));
    properties.emcyCobId = QStringLiteral("0x%1").arg(offset + node, 0, 16);
}

void CanOpenSlaveLogicDevice::initPdoMappings() {}

void CanOpenSlaveLogicDevice::initDeviceParameters() {}

const DeviceParameterObject* CanOpenSlaveLogicDevice::findParameter(const QString& text) const
{
    for (const DeviceParameterObject& root : deviceParameters)
        if (root.indexText.compare(text, Qt::CaseInsensitive) == 0)
            return &root;
    return nullptr;
}

DeviceParameterObject* CanOpenSlaveLogicDevice::findParameter(const QString& text)
{
    return const_cast<DeviceParameterObject*>(static_cast<const CanOpenSlaveLogicDevice*>(this)->findParameter(text));
}
