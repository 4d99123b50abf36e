// The CANopen slave's download record: inside the module framing, the data
// block that tells the controller's CANopen master how to boot the slave
// (node id, baud rate, identity, EMCY COB-ID, SDO time-out), the SDO writes
// of its boot and its PDO records with the image bit offsets of their
// mapped objects.
#include "modules/CanOpenSlave.h"

#include "core/HWHelpers.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "ports/CANopenMaster.h"

#include <base/Bytes.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <cstring>

namespace {

constexpr int kHeadSize = 36;
constexpr int kSdoSize = 11;
constexpr int kPdoSize = 10;
constexpr int kChannelSize = 10;

// A text as hexadecimal ("0x" allowed); 0 when it is empty or no number.
quint32 hex(const QString& text)
{
    return text.trimmed().toUInt(nullptr, 16);
}

bool readOnly(const QString& access)
{
    return access.compare(QLatin1String("ro"), Qt::CaseInsensitive) == 0;
}

// The size a data type gives an SDO entry: its bits, 0 for an unknown type.
quint8 typeSize(const QString& dataType)
{
    return quint8(GetDataTypeBitSizeText(quint16(hex(dataType))).toUInt());
}

// An entry for an EDS object or sub-object at an index.
_tagCCSdo sdoOf(quint32 index, const Argument& object, quint32 value)
{
    return _tagCCSdo{quint16(index), quint16(hex(object.subIndex)), quint16(hex(object.dataType)),
                     typeSize(object.dataType), value};
}

// The device parameters below a node, depth first: a node without a value
// is skipped with everything below it.
void addParameterEntries(const PdoMappingObject& node, QList<_tagCCSdo>& sdos, QStringList& problems)
{
    for (const PdoMappingObjectRef& ref : node.subObjects) {
        const auto* item = dynamic_cast<const DeviceParameterObject*>(ref.data());
        if (!item) {
            problems << QStringLiteral("NULL == item");
            return;
        }
        if (item->value.isEmpty())
            continue;
        if (!readOnly(item->accessType)) {
            const quint8 size = item->indexText == QLatin1String("1017") ? quint8(2)
                                                                          : quint8(item->bitSizeText.toUInt());
            sdos.append(_tagCCSdo{quint16(hex(item->indexText)), quint16(hex(item->subIndexText)),
                                  quint16(hex(item->dataType)), size, hex(item->value)});
        }
        addParameterEntries(*item, sdos, problems);
        if (!problems.isEmpty())
            return;
    }
}

}  // namespace

uint CanOpenSlaveBlockSize(const CanOpenSlaveBlock& block)
{
    uint size = kHeadSize + kSdoSize * uint(block.sdos.size());
    for (const CanOpenPdoRecord& pdo : block.pdos)
        size += kPdoSize + kChannelSize * uint(pdo.channels.size());
    return size;
}

uint WriteCanOpenSlaveBlock(const CanOpenSlaveBlock& block, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    vp::ByteWriter w;
    auto u16 = [&](quint16 v) { bigEndian ? w.u16be(v) : w.u16le(v); };
    auto u32 = [&](quint32 v) { bigEndian ? w.u32be(v) : w.u32le(v); };
    u32(0);
    u32(block.nodeId);
    w.u8(1);
    w.u8(block.baudRateCode);
    u32(block.deviceType);
    u16(quint16(block.nodeId));
    u32(0);
    u32(0);
    u16(0);
    u32(block.emcyCobId);
    u16(block.sdoTimeout);
    u16(quint16(block.sdos.size()));
    u16(quint16(block.pdos.size()));
    for (const _tagCCSdo& sdo : block.sdos) {
        DumpCCSdo(sdo);
        u16(sdo.usIndex);
        u16(sdo.usSubIndex);
        u16(sdo.usDataType);
        w.u8(sdo.bySize);
        u32(sdo.Value);
    }
    for (const CanOpenPdoRecord& pdo : block.pdos) {
        if (!bigEndian)
            DumpCCPdo(pdo.head);
        w.u8(pdo.head.byDirection);
        u32(pdo.head.ulCOBID);
        w.u8(pdo.head.byCMS);
        u16(pdo.head.usInhibitTime);
        w.u8(pdo.head.byTransType);
        w.u8(pdo.head.byNumberOfChannels);
        for (const _tagCCPdoIOChannel& channel : pdo.channels) {
            if (!bigEndian)
                DumpCCPdoIOChannel(channel);
            w.u8(channel.byBitOffsetInPDO);
            u16(channel.usRefId);
            u16(channel.usIOType);
            u32(channel.ulBitOffset);
            w.u8(channel.byLength);
        }
    }
    std::memcpy(dst, w.data().constData(), size_t(w.size()));
    return uint(w.size());
}

bool CCanOpenSlave::buildBlock(CanOpenSlaveBlock& block, QStringList& problems) const
{
    block = CanOpenSlaveBlock();
    problems.clear();
    const CanOpenSlaveLogicDevice* ld = m_pLogicDevice;
    if (!ld) {
        problems << QStringLiteral("NULL == pyDevice");
        return false;
    }
    const CanOpenSlaveDeviceProperties& p = ld->properties;
    const quint32 nodeId = p.nodeId.toUInt();
    block.nodeId = nodeId;
    const CCANopenMaster* m = master();
    const CanOpenMasterLogicDevice* md = m ? m->logicDevice() : nullptr;
    block.baudRateCode = md ? GetCANBaudRateCode(md->properties.baudRate) : quint8(7);
    block.deviceType = hex(p.deviceType.text);
    block.emcyCobId = p.emcyCobId.isEmpty() ? 0x80000000u : hex(p.emcyCobId);
    block.sdoTimeout = quint16(ld->sdoTimeout);

    const auto* device = qobject_cast<const CanOpenSlaveDevice*>(
        CanOpenDeviceRegistry::instance()->getDevice(ld->deviceDescName));
    if (!device)
        problems << QStringLiteral("NULL == pyDevice");
    // The SDO list: device parameters, heartbeat producer, EMCY, heartbeat
    // consumer, then each PDO's communication and mapping parameters.
    QList<_tagCCSdo>& sdos = block.sdos;
    auto sdoList = [&]() {
        if (!device)
            return;
        for (const DeviceParameterObject& root : ld->deviceParameters) {
            addParameterEntries(root, sdos, problems);
            if (!problems.isEmpty())
                return;
        }
        if (!ld->findParameter(QStringLiteral("1017"))) {
            const Argument* heartbeat = device->findParameter(QStringLiteral("1017"));
            if (!heartbeat) {
                problems << QStringLiteral("Section == 1017 not exist.");
                return;
            }
            sdos.append(sdoOf(hex(heartbeat->indexText()), *heartbeat, quint32(p.heartbeatProducerTime)));
        }
        const Argument* emcy = device->findParameter(QStringLiteral("1014"));
        if (emcy && !readOnly(emcy->accessType)) {
            const QStringList parts = emcy->defaultValue.split(QLatin1Char('+'));
            quint32 base = 0, node = 0;
            bool ok = false;
            if (parts.size() == 1) {
                base = parts.at(0).trimmed().toUInt(&ok, 16);
                if (!ok)
                    problems << QStringLiteral("Section == 1014 default value error.");
            } else if (parts.size() == 2) {
                for (int i = 0; i < 2; ++i) {
                    if (!parts.at(i).contains(QLatin1String("0x"), Qt::CaseInsensitive))
                        continue;
                    base = parts.at(i).trimmed().toUInt(&ok, 16);
                    if (!ok)
                        problems << (i == 0 ? QStringLiteral("Section == 1014 default value error2.")
                                            : QStringLiteral("Section == 1014 default value error3."));
                }
                node = p.nodeId.toUInt(&ok, 10);
                if (!ok)
                    problems << QStringLiteral("Section == 1014 NodeID error.");
            }
            const quint32 index = hex(emcy->indexText());
            sdos.append(sdoOf(index, *emcy, (base | 0x80000000u) + node));
            if (!ld->findParameter(QStringLiteral("1014")))
                sdos.append(sdoOf(index, *emcy, base + node));
        }
        const int consumer = md ? md->heartbeatConsumers.value(p.nodeId, 0) : 0;
        if (consumer != 0) {
            const QString value = QStringLiteral("0x00%1%2")
                                      .arg(nodeId, 2, 16, QLatin1Char('0'))
                                      .arg(uint(consumer), 4, 16, QLatin1Char('0'));
            sdos.append(_tagCCSdo{0x1016, 0x80, 8, 32, hex(value)});
        }
        quint32 receive = 0x1400, transmit = 0x1800;
        for (const PdoMappingInstance& pdo : ld->pdoMappings) {
            const quint32 communicationIndex = pdo.direction == 0 ? receive++ : transmit++;
            if (pdo.subObjects.isEmpty())
                continue;
            // A PDO whose communication object is missing has no entries.
            const Argument* communication = device->findParameter(QString::number(communicationIndex, 16));
            if (!communication)
                continue;
            const Argument* sub1 = communication->findSubObjectContaining(QStringLiteral("sub1"));
            const Argument* sub2 = communication->findSubObjectContaining(QStringLiteral("sub2"));
            const Argument* sub3 = communication->findSubObjectContaining(QStringLiteral("sub3"));
            const quint32 cobId = hex(pdo.communication.cobId);
            if (sub1)
                sdos.append(sdoOf(communicationIndex, *sub1, cobId | 0x80000000u));
            if (!pdo.valid)
                continue;
            const Argument* mapping = device->findParameter(pdo.name);
            const Argument* s0 = mapping ? mapping->findSubObject(QStringLiteral("0")) : nullptr;
            const Argument* s1 = mapping ? mapping->findSubObject(QStringLiteral("1")) : nullptr;
            if (!mapping || !s0 || !s1) {
                problems << QStringLiteral("if(NULL == parent || NULL == firstChild || NULL == secondChild->");
                return;
            }
            const quint32 mappingIndex = hex(pdo.name);
            if (!readOnly(s0->accessType))
                sdos.append(sdoOf(mappingIndex, *s0, 0));
            quint16 k = 1;
            const bool receivePdo = pdo.indexText.contains(QLatin1String("RPDO"));
            for (const PdoMappingObjectRef& ref : pdo.subObjects) {
                if (!ref)
                    continue;
                const Argument* object = device->findParameter(ref->name);
                const Argument* sub = object ? object->findSubObject(ref->subIndexText) : nullptr;
                if (sub && readOnly(sub->accessType) && receivePdo)
                    continue;
                const QString value = QStringLiteral("0x%1%2%3")
                                          .arg(hex(ref->indexText), 4, 16, QLatin1Char('0'))
                                          .arg(hex(ref->subIndexText), 2, 16, QLatin1Char('0'))
                                          .arg(ref->bitSizeText.toUInt(), 2, 16, QLatin1Char('0'));
                sdos.append(_tagCCSdo{quint16(mappingIndex), k++, quint16(hex(s1->dataType)), 32, hex(value)});
            }
            if (!readOnly(s0->accessType))
                sdos.append(sdoOf(mappingIndex, *s0, quint32(pdo.subObjects.size())));
            if (sub2)
                sdos.append(sdoOf(communicationIndex, *sub2,
                                  quint32(StrToIntAutoHex(pdo.communication.transmissionType, 0))));
            if (sub3)
                sdos.append(sdoOf(communicationIndex, *sub3, hex(pdo.communication.inhibitTime)));
            if (sub1)
                sdos.append(sdoOf(communicationIndex, *sub1, cobId));
        }
    };
    sdoList();

    // The PDO records of the enabled PDOs that map something.
    for (const PdoMappingInstance& pdo : ld->pdoMappings) {
        if (!pdo.valid || pdo.subObjects.isEmpty())
            continue;
        CanOpenPdoRecord record;
        record.head.byDirection = pdo.direction == 0 ? 1 : 2;
        record.head.ulCOBID = hex(pdo.communication.cobId);
        record.head.byCMS = 0;
        record.head.usInhibitTime = quint16(hex(pdo.communication.inhibitTime));
        record.head.byTransType = quint8(StrToIntAutoHex(pdo.communication.transmissionType, 0));
        record.head.byNumberOfChannels = quint8(pdo.subObjects.size());
        quint8 position = 1;
        for (const PdoMappingObjectRef& ref : pdo.subObjects) {
            _tagCCPdoIOChannel channel{position++, 0, 0, 0, 0};
            if (ref) {
                channel.usIOType = quint16(CanOpenHelper::typeClassFromString(ref->dataType));
                channel.byLength = quint8(ref->bitSizeText.toUInt());
            }
            if (const PdoMappingInstance* entry = AsPdoMappingInstance(ref)) {
                if (!entry->offsetText.isEmpty()) {
                    const int base =
                        entry->numberFormatText.compare(QLatin1String("Dec"), Qt::CaseInsensitive) == 0 ? 10 : 16;
                    quint32 offset = entry->offsetText.toUInt(nullptr, base);
                    if (entry->unitText.compare(QLatin1String("Byte"), Qt::CaseInsensitive) == 0)
                        offset *= 8;
                    channel.ulBitOffset = offset;
                }
            }
            record.channels.append(channel);
        }
        block.pdos.append(record);
    }
    return problems.isEmpty();
}

int CCanOpenSlave::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool big = GetProcoByteOrder(25);
    CanOpenSlaveBlock block;
    QStringList problems;
    if (!buildBlock(block, problems)) {
        // What the EDS device lacks or gives unreadable: the record would
        // boot the slave with a cut SDO list. The normal record says so
        // (the compare record before it fails alike).
        for (const QString& problem : isNormalDn ? problems : QStringList())
            OutputHWCompileError(3675, 0, objectName() + QStringLiteral(" ") + problem, this, -1, -1);
        return -1;
    }
    QByteArray data(int(CanOpenSlaveBlockSize(block)), '\0');
    data.truncate(int(WriteCanOpenSlaveBlock(block, big, data.data())));

    _tagCCModule record;
    StartCCRecord(record, this, big, 'M');
    _tagCCRecordHeader& h = record.header;
    h.usPortCode = 0;
    h.usModuleType = 25;
    h.usKind1 = 0;
    h.byKind2 = 0;
    h.ulAddress = block.nodeId;
    h.byKind3 = 0;
    h.ulKind4 = GetInputBitOffset();
    h.ulInputBits = GetInputBitSize();
    h.ulKind5 = GetOutputBitOffset();
    h.ulOutputBits = GetOutputBitSize();
    record.header.ulLength += 2;
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    record.header.ulLength += record.ulDataLength + 4;
    const int result = FinishDownLoadRecord(cplType, isNormalDn, big, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}
