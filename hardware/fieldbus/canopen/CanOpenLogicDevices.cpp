#include "fieldbus/canopen/CanOpenLogicDevices.h"

#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "core/NodeUi.h"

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

void CanOpenSlaveLogicDevice::initPdoMappings()
{
    const CanOpenSlaveDevice* device = edsDevice();
    if (!device)
        return;
    QList<PdoMappingInstance> receive = device->eds.buildRpdoMappings();
    QList<PdoMappingInstance> transmit = device->eds.buildTpdoMappings();
    fillPdoCommunication(receive, false);
    fillPdoCommunication(transmit, true);
    pdoMappings << receive << transmit;
}

void CanOpenSlaveLogicDevice::initDeviceParameters()
{
    const CanOpenSlaveDevice* device = edsDevice();
    if (!device)
        return;
    deviceParameters << device->eds.buildCommunicationArea() << device->eds.buildManufacturerArea()
                     << device->eds.buildStandardizedArea();
}

void CanOpenSlaveLogicDevice::fillPdoCommunication(QList<PdoMappingInstance>& pdos, bool transmit)
{
    const CanOpenSlaveDevice* device = edsDevice();
    if (!device) {
        HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("Error"), QStringLiteral("pDevice = NULL"));
        return;
    }
    const QHash<uint, int> firstIndex = device->eds.firstObjectByIndex();
    const uint base = transmit ? 0x1800 : 0x1400;
    for (int i = 0; i < pdos.size(); ++i) {
        PdoMappingInstance& pdo = pdos[i];
        const int at = firstIndex.value(base + uint(i), -1);
        const Argument empty;
        const Argument& object = at < 0 ? empty : device->eds.objects.at(at);
        const Argument* cobSub = nullptr;
        const Argument* typeSub = nullptr;
        const Argument* inhibitSub = nullptr;
        const Argument* timerSub = nullptr;
        for (const Argument& sub : object.subObjects) {
            if (sub.subIndex == QLatin1String("1"))
                cobSub = &sub;
            else if (sub.subIndex == QLatin1String("2"))
                typeSub = &sub;
            else if (sub.subIndex == QLatin1String("3"))
                inhibitSub = &sub;
            else if (sub.subIndex == QLatin1String("5"))
                timerSub = &sub;
        }
        PdoCommunicationParameter communication;
        if (cobSub) {
            QString cobId = cobSub->defaultValue;
            const QStringList parts = cobId.split(QLatin1Char('+'));
            if (parts.size() == 2) {
                // Node id and offset are summed in 64 bits: an offset that
                // does not fit 32 bits counts as 0, so the sum cannot wrap.
                const QString offsetText = parts.at(1).trimmed();
                const bool hex = offsetText.contains(QLatin1String("0x"), Qt::CaseInsensitive);
                bool ok = false;
                quint64 offset = offsetText.toUInt(&ok, hex ? 16 : 10);
                if (!ok)
                    offset = 0;
                const qint64 node = qMax<qint64>(0, StrToIntAutoHex(properties.nodeId, 0));
                cobId = QStringLiteral("0x%1").arg(quint64(qint64(offset) + node), 0, 16);
            }
            pdo.valid = TakeCobIdValidBit(cobId);
            communication.cobId = cobId;
        }
        const QString zero = QStringLiteral("0x0");
        communication.transmissionType = typeSub ? typeSub->defaultValue : zero;
        communication.inhibitTime = inhibitSub ? inhibitSub->defaultValue : zero;
        communication.eventTimer = timerSub ? timerSub->defaultValue : zero;
        pdo.communication = communication;
    }
}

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
