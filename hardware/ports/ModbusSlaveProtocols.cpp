// The Modbus slave protocols: defaults, project stream, the access-space
// check and the download record with its data-part writers.
#include "ports/ModbusSlaveProtocols.h"

#include "core/CCModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "ports/EthernetPorts.h"
#include "ports/SerialPorts.h"

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>

#include <QDataStream>
#include <QIODevice>
#include <QMenu>

#include <cstring>

namespace {

const QString kTcpModel = QStringLiteral("ModbusTCP_Slave");
const QString kRtuModel = QStringLiteral("ModbusRTU_Slave");

// Bytes of one unit in the project stream and on the wire.
constexpr int kStreamUnitBytes = 4 + 1 + 4 + 1 + 4 + 4;
// The 14 bytes are area 1, byte offset 4, bit 1, Modbus start 4 and point count 4. The project
// stream has 4 more per unit because it also stores the unit index, which the record leaves out.
constexpr int kWireUnitBytes = 14;
// The fixed part of the data parts, the item block included.
constexpr int kTcpFixedBytes = 8 + 23;
// Both fixed sizes assume a normal download. For RTU that is 4 + 1 + 1 for the head, 12 for the
// item block and 1 + 2 + 1 for station, frame gap and data format, 22 in all.
constexpr int kRtuFixedBytes = 8 + 14;

// The head both data parts share: reserved word, format, link and, in a
// normal download, the item block (the slaves add no items to it).
template <typename Data>
void writeHead(CCOrderedWriter& w, const Data& data, bool isNormalDn)
{
    w.u32(quint32(data.reserved));
    w.u8(data.format);
    w.u8(data.link);
    // The item block adds 12 bytes, so any other download yields a data part 12 bytes shorter than
    // the computed size.
    if (isNormalDn) {
        w.u32(quint32(data.itemBlockLength));
        w.u32(quint32(data.itemBlockWord1));
        w.u32(quint32(data.itemBlockWord2));
    }
}

void writeTables(QByteArray& out, const AccessSpaceTables& tables, bool bigEndian)
{
    for (const tagAccessSpaceArea& table : tables)
        out += EncodeAccessSpaceArea(table, bigEndian);
}

// No capacity is passed in, so dst must have room for the whole encoded array. A null dst writes
// nothing and cannot be used to ask for the size.
unsigned copyOut(const QByteArray& bytes, char* dst)
{
    if (!dst)
        return 0;
    std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
    return unsigned(bytes.size());
}

// The size the data part may take: the fixed part and per table two bytes
// and 14 per unit.
int dataPartSize(int fixedBytes, const AccessSpaceTables& tables)
{
    // This is an upper bound that keepDataPart checks against. The default TCP tables give 31 + 4
    // * (2 + 2 * 14) = 151 bytes, which a normal download fills exactly while any other one takes
    // 139.
    int size = fixedBytes;
    for (const tagAccessSpaceArea& table : tables)
        size += 2 + kWireUnitBytes * int(table.units.size());
    return size;
}

}  // namespace

// --- the tables --------------------------------------------------------------

QString AccessSpaceTableName(int table)
{
    static const char* const names[] = {"线圈", "离散量输入", "输入寄存器", "保持寄存器"};
    return table >= 0 && table < kAccessSpaceTableCount ? QString::fromUtf8(names[table]) : QString();
}

quint8 AccessSpaceFunctionCode(int table)
{
    // The codes follow the table order, not numeric order: input registers (table 2) are read with
    // code 4 and holding registers (table 3) with code 3. An index out of range gives 255, the
    // same value as an unset table.
    static const quint8 codes[] = {1, 2, 4, 3};
    return table >= 0 && table < kAccessSpaceTableCount ? codes[table] : 255;
}

QString AccessSpaceUnitName(int unit)
{
    return QStringLiteral("分配单元%1").arg(unit + 1);
}

QString AccessSpaceAreaLetter(quint8 area)
{
    switch (area) {
    case 0:
        return QStringLiteral("M");
    case 1:
        return QStringLiteral("I");
    case 2:
        return QStringLiteral("Q");
    case 5:
        return QStringLiteral("S");
    default:
        return QString();
    }
}

quint8 AccessSpaceAreaCode(const QString& letter)
{
    // An empty string also ends at 255, which is how parseMappingAddress notices a text that stops
    // after the percent sign.
    const QString l = letter.toUpper();
    if (l == QLatin1String("M"))
        return 0;
    if (l == QLatin1String("I"))
        return 1;
    if (l == QLatin1String("Q"))
        return 2;
    if (l == QLatin1String("S"))
        return 5;
    return 255;
}

qint64 AccessSpaceAreaBytes(quint8 area)
{
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // A missing target and an unknown area both give -1. A caller that must tell them apart has to
    // ask for the target itself, as checkAccessSpaces does.
    if (!target)
        return -1;
    switch (area) {
    case 0:
        return target->m_areaM;
    case 1:
        return target->m_areaI;
    case 2:
        return target->m_areaQ;
    case 5:
        return target->m_areaS;
    default:
        return -1;
    }
}

QString AccessSpaceMappingText(const tagAccessSpaceLimit& unit, quint8 functionCode)
{
    const QString letter = AccessSpaceAreaLetter(unit.byMemArea);
    if (letter.isEmpty())
        return QString();
    QString text = QLatin1Char('%') + letter;
    // A unit in %Q at byte 12, bit 3 reads "%QX12.3" in a bit table, and in a register table
    // "%QW12", where the bit is dropped. parseMappingAddress reads both forms back.
    if (functionCode == 1 || functionCode == 2)
        text += QStringLiteral("X%1.%2").arg(unit.iByteOffset).arg(unit.byBit);
    else if (functionCode == 3 || functionCode == 4)
        text += QStringLiteral("W%1").arg(unit.iByteOffset);
    return text;
}

// --- the writers ---------------------------------------------------------------

QByteArray EncodeAccessSpaceLimit(const tagAccessSpaceLimit& unit, bool bigEndian)
{
    QByteArray out;
    CCOrderedWriter w{out, bigEndian};
    // The field order here is the layout of the record. The unit index is not written, so a reader
    // of the record knows a unit only by its position, which is the ascending key order of the
    // map.
    w.u8(unit.byMemArea);
    w.u32(quint32(unit.iByteOffset));
    w.u8(unit.byBit);
    w.u32(quint32(unit.iModbusStart));
    w.u32(quint32(unit.iPointCount));
    return out;
}

QByteArray EncodeAccessSpaceArea(const tagAccessSpaceArea& table, bool bigEndian)
{
    QByteArray out;
    out.append(char(table.byFunctionCode));
    // The count comes from the field and not from the map, so byUnitCount must equal units.size().
    // Otherwise the count byte would disagree with the units that follow it.
    out.append(char(table.byUnitCount));
    for (const tagAccessSpaceLimit& unit : table.units)
        out += EncodeAccessSpaceLimit(unit, bigEndian);
    return out;
}

QByteArray EncodeModbusSlaveTcpData(const tagModbusSlaveTcpData& data, bool bigEndian, bool isNormalDn)
{
    QByteArray out;
    CCOrderedWriter w{out, bigEndian};
    writeHead(w, data, isNormalDn);
    w.u8(data.stationNo);
    w.u16(data.tcpPort);
    w.u32(data.timeout);
    w.u32(data.masterAddress);
    w.u8(data.connections);
    w.u8(data.dataFormat);
    // The tables are appended to the same array the ordered writer fills, so they have to come
    // after the last scalar field.
    writeTables(out, data.tables, bigEndian);
    return out;
}

QByteArray EncodeModbusSlaveRtuData(const tagModbusSlaveRtuData& data, bool bigEndian, bool isNormalDn)
{
    QByteArray out;
    CCOrderedWriter w{out, bigEndian};
    writeHead(w, data, isNormalDn);
    w.u8(data.stationNo);
    w.u16(data.frameGap);
    w.u8(data.dataFormat);
    writeTables(out, data.tables, bigEndian);
    return out;
}

// The Write forms wrap the Encode forms, so a layout change is made in one place and reaches both.
unsigned WriteAccessSpaceLimit(const tagAccessSpaceLimit& unit, bool bigEndian, char* dst)
{
    return copyOut(EncodeAccessSpaceLimit(unit, bigEndian), dst);
}

unsigned WriteAccessSpaceArea(const tagAccessSpaceArea& table, bool bigEndian, char* dst)
{
    return copyOut(EncodeAccessSpaceArea(table, bigEndian), dst);
}

unsigned WriteModbusSlaveTcpData(const tagModbusSlaveTcpData& data, bool bigEndian, char* dst, bool isNormalDn)
{
    return copyOut(EncodeModbusSlaveTcpData(data, bigEndian, isNormalDn), dst);
}

unsigned WriteModbusSlaveRtuData(const tagModbusSlaveRtuData& data, bool bigEndian, char* dst, bool isNormalDn)
{
    return copyOut(EncodeModbusSlaveRtuData(data, bigEndian, isNormalDn), dst);
}

// --- the TCP slave --------------------------------------------------------------

CModbusTCP_Slave::CModbusTCP_Slave(QObject* parent) : CProcotol(parent)
{
    // The file name is built from getModuleName(), so init gets the model first. Inside this
    // constructor the virtual call resolves to this class, even when an RTU slave is being built.
    init(kTcpModel);
    setModuleFileName();
    setProtocolType(kProtocolType);
}

CModbusTCP_Slave::~CModbusTCP_Slave() = default;

void CModbusTCP_Slave::setModuleFileName()
{
    m_strModuleFileName = QStringLiteral("%1.%2").arg(getModuleName(), QStringLiteral("ini"));
}

QString CModbusTCP_Slave::getIPAddress()
{
    return QStringLiteral("200");
}

bool CModbusTCP_Slave::addSubObject(QString& name, CUnknown*& parent)
{
    // Neither reference is changed, so a caller gets true together with the name and parent it
    // passed in.
    Q_UNUSED(name)
    Q_UNUSED(parent)
    return true;
}

void CModbusTCP_Slave::createContextMenu(QMenu* menu)
{
    // Without the project manager's dock window the menu stays empty, even if editing is allowed.
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit())
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
}

bool CModbusTCP_Slave::AllocInOutMem()
{
    // The catalog page is looked up before anything is written, so a failure leaves both the
    // parameters and the access spaces as they were.
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!cfg)
        return false;
    HWStorePortCfgDefaults(cfg, m_mapModuleParmeter);
    setDefaultAccessSpaces(m_accessSpaces);
    return true;
}

void CModbusTCP_Slave::setDefaultAccessSpaces(AccessSpaceTables& tables)
{
    // The first 3000 points of every table on the process image (outputs
    // for the tables a master writes), the rest of the address space on %M.
    static const quint8 imageArea[] = {2, 1, 1, 2};
    // Units 0 and 1 are inserted or replaced, and other units would stay in the map. The fixed
    // count of 2 therefore holds only for tables that contain no further units.
    for (int t = 0; t < kAccessSpaceTableCount; ++t) {
        tagAccessSpaceArea& table = tables[size_t(t)];
        table.byFunctionCode = AccessSpaceFunctionCode(t);
        table.byUnitCount = 2;
        tagAccessSpaceLimit image;
        image.iUnit = 0;
        image.byMemArea = imageArea[t];
        image.iByteOffset = 0;
        image.byBit = 0;
        image.iModbusStart = 0;
        image.iPointCount = 3000;
        // The second unit starts as a copy of the first and so keeps byte offset 0 and bit 0. Only
        // its index, area and Modbus range differ.
        tagAccessSpaceLimit rest = image;
        rest.iUnit = 1;
        rest.byMemArea = 0;
        rest.iModbusStart = 3000;
        // 3000 + 62536 is 65536, exactly the sum checkAccessSpaces still accepts. On %M this unit
        // needs 7817 bytes in a bit table and 125072 bytes in a register table, so whether the
        // defaults compile depends on the target's %M size.
        rest.iPointCount = 62536;
        table.units.insert(0, image);
        table.units.insert(1, rest);
    }
}

// The text is read by position: percent sign, area letter, kind letter (X or W), then the numbers.
// Both letters may be in either case. A text without the percent sign leaves the unit untouched,
// while later failures have already changed it.
bool CModbusTCP_Slave::parseMappingAddress(const QString& text, tagAccessSpaceLimit& unit)
{
    auto unset = [&unit] {
        unit.byMemArea = 255;
        unit.iByteOffset = -1;
        unit.byBit = 255;
    };
    // An empty text is a valid way to clear the mapping, hence true. The unit then carries the 255
    // that checkAccessSpaces reports as incomplete.
    if (text.isEmpty()) {
        unset();
        return true;
    }
    if (!text.startsWith(QLatin1Char('%')))
        return false;
    const quint8 area = AccessSpaceAreaCode(text.mid(1, 1));
    if (area == 255) {
        unset();
        return false;
    }
    unit.byMemArea = area;
    // The length test keeps at(2) in bounds. For a short text such as "%M" the null character
    // matches neither kind, and the unit ends up unset.
    const QChar kind = text.size() > 2 ? text.at(2).toUpper() : QChar();
    const QString rest = text.mid(3);
    if (kind == QLatin1Char('X')) {
        // "%QX12.3" leaves "12.3" here, which gives byte offset 12 and bit 3. "%QX12" has only one
        // part and fails, with the area already set but offset and bit unset.
        const QStringList parts = rest.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() != 2) {
            unit.iByteOffset = -1;
            unit.byBit = 255;
            return false;
        }
        bool ok = false;
        const int offset = parts.at(0).toInt(&ok);
        unit.iByteOffset = ok ? offset : -1;
        const int bit = parts.at(1).toInt(&ok);
        unit.byBit = ok ? quint8(bit) : quint8(255);
        return true;
    }
    if (kind == QLatin1Char('W')) {
        // The number is a byte offset, not a word index: "%MW100" starts at byte 100. Bit 0 marks
        // the register form.
        unit.iByteOffset = rest.toInt();
        unit.byBit = 0;
        return true;
    }
    unset();
    return false;
}

// --- the project stream ---------------------------------------------------------------

int CModbusTCP_Slave::save(QDataStream& s)
{
    // The order of base data, tables and children must match load exactly, since the tables carry
    // no tags or version of their own.
    CProcotol::save(s);
    for (const tagAccessSpaceArea& table : m_accessSpaces) {
        // An unset 255 goes out as qint8 -1 and load casts it back to 255. The count must match
        // the map, because load reads exactly that many units before it expects the next table.
        s << qint8(table.byFunctionCode) << qint8(table.byUnitCount);
        for (const tagAccessSpaceLimit& unit : table.units)
            s << qint32(unit.iUnit) << qint8(unit.byMemArea) << qint32(unit.iByteOffset) << qint8(unit.byBit)
              << qint32(unit.iModbusStart) << qint32(unit.iPointCount);
    }
    SaveSonsData(s);
    return 0;
}

// The tables are read into a local copy and taken over only when all four are complete, so a cut
// or refused stream leaves m_accessSpaces as it was. The base data has been loaded by then. The
// return value is 0 on every path and so does not tell success from failure.
int CModbusTCP_Slave::load(QDataStream& s)
{
    CProcotol::load(s);
    AccessSpaceTables tables;
    for (tagAccessSpaceArea& table : tables) {
        if (s.status() != QDataStream::Ok)
            return 0;
        qint8 code = 0, count = 0;
        s >> code >> count;
        if (s.status() != QDataStream::Ok)
            return 0;
        // Two units need 36 bytes, so a count of 2 with 35 bytes left is refused before any unit
        // is read. As the count is a signed byte, a table can hold at most 127 units in the
        // stream. Without a device only the sign is checked.
        const QIODevice* device = s.device();
        // The count is what follows: never negative, never more units than
        // the stream still holds.
        if (count < 0 || (device && qint64(count) * kStreamUnitBytes > device->bytesAvailable())) {
            refuse(s);
            return 0;
        }
        table.byFunctionCode = quint8(code);
        for (qint8 i = 0; i < count; ++i) {
            qint32 index = 0, offset = 0, start = 0, points = 0;
            qint8 area = 0, bit = 0;
            s >> index >> area >> offset >> bit >> start >> points;
            if (s.status() != QDataStream::Ok)
                return 0;
            // A second insert under the same key would silently replace the first unit and leave
            // the map smaller than the count in the stream.
            if (table.units.contains(index)) {
                refuse(s);  // a stream the node wrote never names a unit twice
                return 0;
            }
            tagAccessSpaceLimit unit;
            unit.iUnit = index;
            unit.byMemArea = quint8(area);
            unit.iByteOffset = offset;
            unit.byBit = quint8(bit);
            unit.iModbusStart = start;
            unit.iPointCount = points;
            table.units.insert(index, unit);
        }
        table.byUnitCount = quint8(table.units.size());
    }
    // The children follow the tables in the stream, so they can be read only once all four tables
    // have been consumed.
    m_accessSpaces = tables;
    LoadSonsData(s);
    return 0;
}

// --- the compile -----------------------------------------------------------------

int CModbusTCP_Slave::compile(char cplType)
{
    // An error of the base compile is returned unchanged, and the access spaces are then not
    // checked.
    const int result = CProcotol::compile(cplType);
    if (result != 0)
        return result;
    if (checkAccessSpaces() != 0) {
        // The flag is set after the base compile has run, so the node still counts as needing a
        // compile when its access spaces are rejected.
        m_bNeedCompile = true;
        return -1;
    }
    return 0;
}

int CModbusTCP_Slave::checkAccessSpaces()
{
    // Reports the error and supplies the -1 that ends the check, so one compile shows at most one
    // access-space error.
    auto fail = [this](int index, const QString& text) {
        OutputHWCompileError(index, 0, text, this, -1, -1);
        return -1;
    };
    for (int t = 0; t < kAccessSpaceTableCount; ++t) {
        const tagAccessSpaceArea& table = m_accessSpaces[size_t(t)];
        const QString tableName = AccessSpaceTableName(t);
        // The sum starts anew for each table. It is 64 bits wide, so adding 32-bit counts cannot
        // overflow before the comparison with the limit.
        qint64 sum = 0;
        for (const tagAccessSpaceLimit& unit : table.units) {
            const QString unitName = AccessSpaceUnitName(unit.iUnit);
            if (unit.byMemArea == 255 || unit.iPointCount == -1 || unit.iModbusStart == -1)
                return fail(kAccessSpaceError, QStringLiteral("%1 访问空间限制数据：%2 %3的数据不完整")
                                                   .arg(objectName(), tableName, unitName));
            sum += unit.iPointCount;
            if (sum > kMaxPointSum)
                return fail(kPointSumError, QStringLiteral("%1 访问空间限制数据： %2 %3 分配点数超限")
                                                .arg(objectName(), tableName, unitName));
            // Unsigned, as the controller compares the ranges.
            const quint32 start = quint32(unit.iModbusStart);
            // Ranges are half open, so neighbours may touch: 0 to 3000 and 3000 to 65536 do not
            // collide.
            const quint32 end = start + quint32(unit.iPointCount);
            for (const tagAccessSpaceLimit& other : table.units) {
                // Units are told apart by iUnit and not by the map key, so the two must be equal.
                // Otherwise a unit could be compared with itself and reported as a conflict.
                if (other.iUnit == unit.iUnit)
                    continue;
                const quint32 otherStart = quint32(other.iModbusStart);
                const quint32 otherEnd = otherStart + quint32(other.iPointCount);
                // Only the ends of the current unit are tested. With ranges 0 to 3000 and 100 to
                // 200, the outer one sees no conflict on its own turn; it is found when the inner
                // one is the current unit, as its start 100 lies inside.
                const bool startInside = start >= otherStart && start < otherEnd;
                const bool endInside = end > otherStart && end < otherEnd;
                if (startInside || endInside)
                    return fail(kAccessSpaceError,
                                QStringLiteral("%1 访问空间限制：%2中%3和%4的地址分配冲突")
                                    .arg(objectName(), tableName, AccessSpaceUnitName(other.iUnit), unitName));
            }
            // The target is tested first because the size lookup gives -1 for a missing target
            // too, and the skip below would then hide that error.
            if (!CAppGlobalFunc::GetTrgCfgInfo())
                return fail(kAccessSpaceError, QStringLiteral("不能获取CPU信息"));
            const qint64 bytes = AccessSpaceAreaBytes(unit.byMemArea);
            if (bytes < 0)
                continue;
            const bool bits = IsAccessSpaceBitTable(t);
            // Bit tables are measured in bits and register tables in bytes, two per point. 3000
            // points from byte 10, bit 0 end at bit 3080, and 3000 registers from byte 10 end at
            // byte 6010. An end equal to the limit still fits.
            const qint64 end64 = bits ? qint64(unit.iByteOffset) * 8 + unit.byBit + unit.iPointCount
                                      : qint64(unit.iByteOffset) + 2 * qint64(unit.iPointCount);
            const qint64 limit = bits ? bytes * 8 : bytes;
            if (end64 > limit)
                return fail(kAccessSpaceError, QStringLiteral("%1 访问空间限制：%2中%3的分配地址超过最大值!")
                                                   .arg(objectName(), tableName, unitName));
        }
    }
    return 0;
}

// --- the record ------------------------------------------------------------------

qint64 CModbusTCP_Slave::parameterValue(const char* id, qint64 whenEmpty) const
{
    // An absent id and an empty text look the same here, and both give the fallback. Text that is
    // not a decimal number gives it as well, so a bad entry is never reported from here.
    const QString text = m_mapModuleParmeter.value(QLatin1String(id));
    if (text.isEmpty())
        return whenEmpty;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : whenEmpty;
}

void CModbusTCP_Slave::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record)
{
    Q_UNUSED(cplType)
    if (!record)
        return;
    // The header depends on where the node hangs in the tree: the parent is taken as the port and
    // the port's parent as the module. Either may be missing, and the fields derived from them
    // then take their fallback values.
    const QObject* port = parent();
    const QObject* module = port ? port->parent() : nullptr;
    _tagCCRecordHeader& h = record->header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    // This is only the header's own length. finishRecord adds the data part to it, so the header
    // has to be filled before that call.
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    // 200 is also the value for a serial port or no port at all. The serial port shows in usKind1
    // instead, as 101 or 102.
    h.usPortCode = port && port->inherits("CEthernet2") ? 201 : 200;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = port && port->inherits("CCOM1") ? 101 : port && port->inherits("CCOM2") ? 102 : 0;
    h.byKind2 = 0;
    const bool onCoupler = port && (port->inherits("CEthernet1") || port->inherits("CEthernet2")) && module &&
                           module->inherits("CNX791C");
    // A module address is written only for a port of a CNX791C module; all other placements give
    // 0.
    const auto* coupler = onCoupler ? qobject_cast<const CUnknown*>(module) : nullptr;
    h.ulAddress = coupler ? coupler->getModuleAddress().toUInt() : 0;
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = 0;
    h.ulKind5 = 0;
    h.ulOutputBits = 0;
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
}

int CModbusTCP_Slave::FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn)
{
    Q_UNUSED(cplType)
    tagModbusSlaveTcpData data;
    data.tables = m_accessSpaces;
    // The fallbacks repeat the initial values in tagModbusSlaveTcpData, so keep the two in step.
    // The casts keep only the low bits: a stored 257 becomes station 1.
    data.stationNo = quint8(parameterValue("10083", 1));
    data.tcpPort = quint16(parameterValue("10087", 502));
    data.timeout = quint32(parameterValue("10084", 0));
    data.masterAddress = IPv4StringToUInt(m_mapModuleParmeter.value(QStringLiteral("10085")));
    data.connections = quint8(parameterValue("10086", 5));
    data.dataFormat = quint8(parameterValue("10088", 0));
    return keepDataPart(EncodeModbusSlaveTcpData(data, bigEndian, isNormalDn),
                        dataPartSize(kTcpFixedBytes, data.tables), record);
}

int CModbusTCP_Slave::keepDataPart(const QByteArray& bytes, int size, _tagCCModule* record)
{
    // The old data part and the record's pointer are cleared before the size check, so a failure
    // cannot leave the record pointing at data from an earlier build.
    m_dataPart.clear();
    if (record) {
        record->ulDataLength = 0;
        record->pData = nullptr;
    }
    if (bytes.size() > size)
        return -1;
    m_dataPart = bytes;
    if (record) {
        record->ulDataLength = quint32(m_dataPart.size());
        // The record borrows this pointer. It stays valid only while m_dataPart is not changed, so
        // the record has to be written out before the next FillDataPart on this node.
        record->pData = m_dataPart.data();
    }
    return m_dataPart.size();
}

char* CModbusTCP_Slave::BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn)
{
    // The size is compared before anything is allocated, because the writer gets no length and
    // relies on the buffer matching the record.
    if (!record || CCModuleRecordSize(*record, isNormalDn) != length)
        return nullptr;
    auto* buffer = new char[length]();
    // A writer that reports another length costs the buffer, so a null result leaves nothing for
    // the caller to free.
    if (WriteCCModuleRecord(*record, bigEndian, buffer, isNormalDn) != int(length)) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

// Runs in a fixed order: reset, header, parameters, then finishRecord for data part, closing and
// output. FillDataPart is virtual, which is how the RTU slave uses this same path with its own
// layout.
int CModbusTCP_Slave::CreateDownLoadData(char cplType, bool isNormalDn)
{
    // The catalog's order of the Modbus slaves for both kinds.
    const bool bigEndian = GetProcoByteOrder(kProtocolType);
    _tagCCModule record;
    ResetCCModule(record);
    FillBlockHeader(cplType, bigEndian, &record);
    // Items in host order: the record writer puts them in the record's.
    FillParamPart(this, cplType, false, record);
    const int result = finishRecord(cplType, isNormalDn, bigEndian, record);
    // The release comes after finishRecord for success and failure alike, which is why the result
    // is held in a variable instead of being returned at once.
    ReleaseCCModule(record);
    return result;
}

int CModbusTCP_Slave::finishRecord(char cplType, bool isNormalDn, bool bigEndian, _tagCCModule& record)
{
    const int length = FillDataPart(cplType, bigEndian, &record, isNormalDn);
    if (length < 0)
        return -1;
    // With the default tables a normal TCP record has 47 + 151 + 4 = 202 here. The sum must be
    // complete before closeDownLoadRecord gets the record.
    record.header.ulLength += quint32(length) + 4;
    // The change entries and the trailer; a normal record's length field
    // then covers the running total, the buffer takes the record's own.
    const quint32 own = closeDownLoadRecord(cplType, isNormalDn, record, quint16(m_uiSubRecordCount));
    char* bytes = BuildDownloadBuffer(bigEndian, own, &record, isNormalDn);
    if (!bytes)
        return -1;
    // The array is not freed here; from this point it belongs to whatever keepDownLoadRecord does
    // with it.
    keepDownLoadRecord(bytes, own, isNormalDn);
    return 0;
}

// --- the RTU slave ----------------------------------------------------------------

CModbusRTU_Slave::CModbusRTU_Slave(QObject* parent) : CModbusTCP_Slave(parent)
{
    // The base constructor has already set up the node as a TCP slave, so all three steps are
    // repeated to replace the model, file name and protocol type. kProtocolType means this class's
    // 15 here, not the base's 12.
    init(kRtuModel);
    setModuleFileName();
    setProtocolType(kProtocolType);
}

CModbusRTU_Slave::~CModbusRTU_Slave() = default;

QString CModbusRTU_Slave::getIPAddress()
{
    // The same number goes into the link byte of the data part, so the text and the record agree
    // on the port.
    return QString::number(GetParentComPortNo(this));
}

int CModbusRTU_Slave::FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn)
{
    Q_UNUSED(cplType)
    tagModbusSlaveRtuData data;
    data.tables = m_accessSpaces;
    data.link = GetParentComPortNo(this);
    // The parameter ids are specific to the protocol: "10083" is the data format here but the
    // station number for the TCP slave. Values must not be carried over between the two kinds by
    // id.
    data.stationNo = quint8(parameterValue("10081", 0));
    data.frameGap = quint16(parameterValue("10082", 0));
    data.dataFormat = quint8(parameterValue("10083", 0));
    return keepDataPart(EncodeModbusSlaveRtuData(data, bigEndian, isNormalDn),
                        dataPartSize(kRtuFixedBytes, data.tables), record);
}
