// The download record of a Modbus slave device: the module header, no
// items, the device record (TCP or RTU head, one 40-byte entry per
// command), the change entries of a normal download and the trailer.
#include "modules/ModbusSlave.h"

#include "core/CCModule.h"
#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>

#include <QDebug>
#include <QHostAddress>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

// The records of both device kinds ask for the TCP device's byte order.
constexpr quint16 kRecordKind = 11;


quint32 ipv4Of(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const quint32 address = QHostAddress(text.trimmed()).toIPv4Address(&ok);
    return ok ? address : 0;
}

// A parameter's decimal value (0 when the text is no number), the default
// when the text is empty.
qint64 paramNumber(const QMap<QString, QString>& params, const char* id, qint64 fallback)
{
    const QString text = params.value(QLatin1String(id));
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

// An item's value as a number of the width of its field.
quint32 itemValue(const _tagCCParam& item)
{
    if (!item.Value || item.ValueLength == 0)
        return 0;
    if (item.ValueLength == 1)
        return item.Value[0];
    if (item.ValueLength < 4)
        return qFromUnaligned<quint16>(item.Value);
    return qFromUnaligned<quint32>(item.Value);
}

}  // namespace

int WriteModbusCmdEntry(const tagModbusCmdEntry& e, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    w.put<quint8>(e.index);
    w.put<quint8>(e.trigMode);
    w.put<quint32>(quint32(e.reserved));
    w.put<quint16>(e.trigArea);
    w.put<quint32>(quint32(e.trigBit));
    w.put<quint16>(e.trigSize);
    w.put<quint16>(e.cycle);
    w.put<quint32>(quint32(e.diagAddress));
    w.put<quint8>(e.errorHandling);
    w.put<quint8>(e.functionCode);
    w.put<quint16>(e.readStart);
    w.put<quint16>(e.readLength);
    w.put<quint32>(quint32(e.readOffset));
    w.put<quint8>(e.readArea);
    w.put<quint16>(e.writeStart);
    w.put<quint16>(e.writeLength);
    w.put<quint32>(quint32(e.writeOffset));
    w.put<quint8>(e.writeArea);
    return w.written();
}

int WriteModbusTcpDevRecord(const tagModbusTcpDevRecord& r, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    w.put<quint32>(quint32(r.reserved));
    w.put<quint32>(quint32(r.format));
    w.put<quint32>(r.secondAddress);
    w.put<quint32>(r.address);
    w.put<quint8>(r.value16);
    w.put<quint16>(r.port);
    w.put<quint32>(quint32(r.value19));
    w.put<quint8>(r.count);
    for (int i = 0; i < r.count && i < kModbusMaxCommands; ++i)
        w.cursor += WriteModbusCmdEntry(r.entries[i], bigEndian, w.cursor);
    return w.written();
}

int WriteModbusRtuDevRecord(const tagModbusRtuDevRecord& r, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    w.put<quint32>(quint32(r.reserved));
    w.put<quint32>(quint32(r.reserved2));
    w.put<quint8>(r.station);
    w.put<quint16>(r.value9);
    w.put<quint8>(r.count);
    for (int i = 0; i < r.count && i < kModbusMaxCommands; ++i)
        w.cursor += WriteModbusCmdEntry(r.entries[i], bigEndian, w.cursor);
    return w.written();
}

// --- the node record ---------------------------------------------------------------------

void CModbusSlave_TCP::fillRecordHeader(char cplType, bool bigEndian, _tagCCModule& record)
{
    Q_UNUSED(cplType)
    _tagCCRecordHeader& h = record.header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'M';
    h.ulObjectId = ObjectID();
    h.usPortCode = 0;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = 0;
    h.byKind2 = 0;
    h.ulAddress = 0xFFFFFFFFu;
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = GetInputBitSize();
    h.ulKind5 = 0;
    h.ulOutputBits = GetOutputBitSize();
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
}

char* CModbusSlave_TCP::writeRecord(bool bigEndian, uint expected, _tagCCModule& record, bool isNormalDn)
{
    char* buffer = NewCCModuleRecordBuffer(record, bigEndian, expected, isNormalDn);
    if (!buffer)
        qDebug() << "iActLength != uiDataLen";
    return buffer;
}

int CModbusSlave_TCP::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool bigEndian = GetProcoByteOrder(kRecordKind);
    _tagCCModule record;
    ResetCCModule(record);
    fillRecordHeader(cplType, bigEndian, record);
    record.usItemCount = 0;
    record.header.ulLength += 2;
    const int data = fillDeviceData(cplType, bigEndian, record, isNormalDn);
    if (data == -1) {
        ReleaseCCModule(record);
        return -1;
    }
    record.header.ulLength += 4 + quint32(data);
    const quint32 own = closeDownLoadRecord(cplType, isNormalDn, record, 0);
    char* bytes = writeRecord(bigEndian, own, record, isNormalDn);
    delete[] record.pData;
    record.pData = nullptr;
    ReleaseCCModule(record);
    if (!bytes)
        return -1;
    keepDownLoadRecord(bytes, own, isNormalDn);
    return 0;
}

namespace {

// The device record into the record's data part: the head from `fill`,
// the entries, then the bytes the writer gives (at most `head` + 40 per
// command): their count, or -1 (no data part) for more than 128 commands
// or a record longer than expected.
template <class Device, class Fill, class Write>
int putDeviceRecord(int commands, int head, const char* overflow, bool bigEndian, _tagCCModule& record, Fill fill,
                    Write write)
{
    record.ulDataLength = 0;
    record.pData = nullptr;
    if (commands > kModbusMaxCommands) {
        qDebug() << overflow;
        return -1;
    }
    auto device = std::make_unique<Device>();
    fill(*device);
    const int expected = commands * 40 + head;
    QByteArray bytes(expected, '\0');
    const int written = write(*device, bigEndian, bytes.data());
    if (written > expected) {
        qDebug() << overflow;
        return -1;
    }
    record.ulDataLength = quint32(written);
    record.pData = new char[size_t(qMax(written, 1))];
    std::memcpy(record.pData, bytes.constData(), size_t(written));
    return written;
}

}  // namespace

int CModbusSlave_TCP::fillDeviceData(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn)
{
    Q_UNUSED(isNormalDn)
    const QMap<QString, QString>& p = m_mapModuleParmeter;
    const bool bq = CAppGlobalFunc::GetMainControlName().compare(QLatin1String("BQ-656"), Qt::CaseInsensitive) == 0;
    return putDeviceRecord<tagModbusTcpDevRecord>(
        m_orders.size(), 24, recordOverflowText(), bigEndian, record,
        [&](tagModbusTcpDevRecord& device) {
            device.format = 4096;
            device.address = ipv4Of(p.value(QStringLiteral("10081")));
            if (!bq)
                device.secondAddress = ipv4Of(p.value(QStringLiteral("10082")));
            device.value16 = quint8(paramNumber(p, bq ? "10082" : "10083", 1));
            device.port = quint16(paramNumber(p, bq ? "10083" : "10084", 502));
            device.value19 = qint32(paramNumber(p, bq ? "10084" : "10085", 0));
            fillCommandEntries(cplType, device.count, device.entries);
        },
        WriteModbusTcpDevRecord);
}

int CModbusSlave_RTU::fillDeviceData(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn)
{
    Q_UNUSED(isNormalDn)
    const QMap<QString, QString>& p = m_mapModuleParmeter;
    return putDeviceRecord<tagModbusRtuDevRecord>(
        m_orders.size(), 12, recordOverflowText(), bigEndian, record,
        [&](tagModbusRtuDevRecord& device) {
            device.station = quint8(paramNumber(p, "10081", 1));
            device.value9 = quint16(paramNumber(p, "10082", 0));
            fillCommandEntries(cplType, device.count, device.entries);
        },
        WriteModbusRtuDevRecord);
}

void CModbusSlave_RTU::fillCommandEntries(char cplType, quint8& count, tagModbusCmdEntry* entries)
{
    CModbusSlave_TCP::fillCommandEntries(cplType, count, entries);
}

void CModbusSlave_TCP::fillCommandEntries(char cplType, quint8& count, tagModbusCmdEntry* entries)
{
    Q_UNUSED(cplType)
    count = quint8(m_orders.size());
    if (m_orders.isEmpty())
        return;
    for (int i = 0; i < m_orders.size() && i < kModbusMaxCommands; ++i) {
        const CModbusOrder* order = m_orders.at(i);
        if (!order)
            break;
        tagModbusCmdEntry& e = entries[i];
        e.index = quint8(i);
        e.functionCode = order->functionCode;
        const int type = order->accessKind;
        if (type == 1 || type == 3)
            e.readOffset = order->inputOffset;
        if (type == 2 || type == 3)
            e.writeOffset = order->outputOffset;
        if (order->functionCode == 5 || order->functionCode == 6)
            e.writeLength = 1;
        for (int k = 0; k < quint8(order->itemCount); ++k) {
            const _tagCCParam& item = order->items[k];
            const quint32 v = itemValue(item);
            switch (item.ParamId) {
            case 80001: e.cycle = quint16(v); break;
            case 80002:
                e.diagAddress = qint32(v);
                qDebug() << "CModbusOderParam::iDiagnoseAddress = " << e.diagAddress;
                break;
            case 80003: e.errorHandling = quint8(v); break;
            case 80004:
                if (type == 1)
                    e.readStart = quint16(v);
                else if (type == 2)
                    e.writeStart = quint16(v);
                break;
            case 80005: case 80006: case 80008: case 80009:
                if (type == 1)
                    e.readLength = quint16(v);
                else if (type == 2)
                    e.writeLength = quint16(v);
                break;
            case 80010: e.writeLength = quint16(v); break;
            case 80011: e.readLength = quint16(v); break;
            case 80012: e.readStart = quint16(v); break;
            case 80013: e.writeStart = quint16(v); break;
            case 80015: e.trigMode = quint8(v); break;
            default: break;
            }
        }
        e.readArea = 1;
        e.writeArea = 2;
        if (e.trigMode == 1 || e.trigMode == 2) {
            if (!resolveTrigger(order->triggerVar, e))
                return;
        } else {
            e.trigArea = 0;
            e.trigBit = 0;
            e.trigSize = 0;
        }
    }
}

bool CModbusSlave_TCP::resolveTrigger(const QString& text, tagModbusCmdEntry& e)
{
    CStation* station = CAppGlobalFunc::GetStation();
    QHWContainer* hw = GetCurHWContainer();
    if (!station || !hw)
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 2) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("无效的触发变量！"));
        return false;
    }
    CBaseDB* var = nullptr;
    if (parts.size() == 1) {
        const QString name = parts.first().toUpper();
        var = hw->GetPhyVars()->value(name, nullptr);
        if (!var) {
            qDebug() << "Not Channel Variant from m_physicalMap.";
            for (CGlobalVarContainer* group : station->GroupList())
                if (group && (group->GetGroupFlag() == 1 || group->GetGroupFlag() == 2))
                    if ((var = group->FindVarByName(name)))
                        break;
        }
    } else {
        for (CGlobalVarContainer* group : station->GroupList())
            if (group && group->GetGroupFlag() == 0 &&
                group->GetGroupName().compare(parts.first(), Qt::CaseInsensitive) == 0)
                if ((var = group->FindVarByName(parts.at(1).toUpper())))
                    break;
    }
    if (!var)
        return false;
    QString address = var->GetAddress();
    if (address.isEmpty()) {
        e.trigArea = quint16(var->GetRefID());
        e.trigBit = qint32(var->GetOffset());
        e.trigSize = quint16(var->GetSize());
        return true;
    }
    const int x = address.indexOf(QLatin1Char('X'), 0, Qt::CaseSensitive);
    if (x > 0) {
        switch (address.at(x - 1).toLatin1()) {
        case 'I': e.trigArea = 1; break;
        case 'M': e.trigArea = 0; break;
        case 'Q': e.trigArea = 2; break;
        case 'S': e.trigArea = 5; break;
        default: e.trigArea = 0; break;
        }
        address = address.mid(x + 1);
    }
    const int dot = address.indexOf(QLatin1Char('.'));
    e.trigBit = dot >= 0 ? address.left(dot).toInt() * 8 + address.mid(dot + 1).toInt() : 0;
    e.trigSize = 0;
    return true;
}
