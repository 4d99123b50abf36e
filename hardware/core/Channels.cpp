/*
 * Saves and loads channels, converts between direct address texts and offsets, and turns a channel
 * into a physical point in the caller's map. The CreatePhysicalPoint methods end in placePoint,
 * which finds or makes the point. DP and POWERLINK channels get there through placeModuleChannel,
 * which reads the address text or falls back on the catalog layout; a Modbus channel uses its
 * address text alone. The type id must be set before an address is made, because it picks the size
 * letter. Each load must read fields in the order its save writes them, as the stream holds no
 * field names.
 */
#include "core/Channels.h"

#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"

#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CPhysicalPointDB.h>

#include <QDataStream>

namespace {

// Two ids count as BOOL here; placePoint stores id 0 as 12, so points carry one id for both.
bool isBool(int typeId)
{
    return typeId == 0 || typeId == 12;
}

// The size letter of a type id; 0 for STRING, -1 outside the table.
int sizeLetter(int typeId)
{
    switch (typeId) {
    case 0: case 12: return 'X';
    case 1: case 3: return 'W';
    case 2: case 14: return 'B';
    case 4: case 5: case 6: return 'D';
    case 8: return 0;
    default: return -1;
    }
}

// When a point's size is set: each time (a DP channel, 0 for a type
// without a size), when the type has a size (a Modbus channel), or only when
// the point is made (a POWERLINK channel).
enum class PointSizing { Always, WhenKnown, WhenNew };

// The channel's point (made, named and typed when the map has none of its
// name), filled from the channel's texts and place and sized by the rule.
void placePoint(PhysicalPointMap& points, const QChannel& ch, CUnknown* owner, quint8 direction, int offset,
                PointSizing sizing)
{
    // Names that differ in case alone share one point, and the point keeps the spelling of the
    // channel that made it.
    const QString key = ch.name.toUpper();
    CPhysicalPointDB* point = points.value(key, nullptr);
    if (!point) {
        point = new CPhysicalPointDB(nullptr);
        points.insert(key, point);
        point->SetName(ch.name);
        point->SetType(HWGetIECTypeName(ch.typeId));
        if (sizing == PointSizing::WhenNew) {
            int size = 0;
            if (CDataTypeInfo::GetMemorySizeOfIECType(size, ch.typeId == 0 ? 12 : ch.typeId))
                point->SetSize(size);
        }
    }
    point->m_iModuleID = owner ? qint32(owner->ObjectID()) : 0;
    // Set on a reused point too, even when none of its values differ.
    point->m_iState = CPhysicalPointDB::NewOrChanged;
    point->SetRefID(direction);
    point->SetOffset(offset);
    point->SetInitValue(ch.value);
    point->SetAccess(direction == 1);
    point->SetComment(ch.comment);
    point->SetAddress(ch.address);
    point->SetTypeID(qint8(ch.typeId == 0 ? 12 : ch.typeId));
    if (sizing == PointSizing::WhenNew)
        return;
    // The size is looked up by the point's own type id, so SetTypeID has to run before this.
    int size = 0;
    if (CDataTypeInfo::GetMemorySizeOfIECType(size, point->GetTypeID()) || sizing == PointSizing::Always)
        point->SetSize(size);
}

// A channel without an address text: its place from the owning module's
// channel layout in the catalog (the layout's byte is one up for channels
// 1-8, one down for the others). True with the place (direction 0, offset -1
// when the module has no layout of its channels); false without a hardware
// container or when the address cannot be written.
template <class Channel>
bool placeFromCatalog(Channel& ch, CUnknown* owner, quint8& dir, int& offset)
{
    // Checked before the owner, so without a container even a channel with no owner gets no point.
    if (!GetCurHWContainer())
        return false;
    const tagModInfo* info = owner ? QHWCatalogContainer::getInstance()->GetModChannelInfo(owner->getModuleName()) : nullptr;
    // Channel numbers start at 1 and the layout array at 0; the range check keeps the index inside
    // the array.
    if (info && info->Channels && ch.channelNo >= 1 && ch.channelNo <= info->ChannelNum) {
        const tagModChannel& c = info->Channels[ch.channelNo - 1];
        const int byteNo = ch.channelNo <= 8 ? c.ByteOffset + 1 : c.ByteOffset - 1;
        dir = quint8(c.IOType);
        // The offset counts bits for BOOL and bytes for other types, matching what readIECAddress
        // returns. BOOL channel 3 with ByteOffset 4 and BitOffset 2 gives byte 5 and offset 5 * 8
        // + 2 = 42; channel 9 with ByteOffset 4 gives byte 3.
        offset = isBool(ch.typeId) ? byteNo * 8 + c.BitOffset : byteNo;
        // Also stores the text in the channel, so a later call takes the place from the address
        // instead of the catalog. It fails for a type without a size letter, and then no point is
        // made.
        if (!ch.setIECAddress(dir, byteNo, c.BitOffset))
            return false;
    }
    return true;
}

// The point of a module's channel: its place from the address text, else
// from the catalog; 1 when neither gives one.
template <class Channel>
int placeModuleChannel(Channel& ch, CUnknown* owner, PhysicalPointMap& points, PointSizing sizing)
{
    // Direction 0 and offset -1 mean "no place" and reach the point as they are when the module
    // has no layout for the channel.
    quint8 dir = 0;
    int offset = -1;
    if (!ch.address.isEmpty())
        ch.parseIECAddress(offset, dir);
    else if (!placeFromCatalog(ch, owner, dir, offset))
        return 1;
    placePoint(points, ch, owner, dir, offset, sizing);
    return 0;
}

void readPlace(QDataStream& s, qint32& bitOffset, quint8& bitSize, quint8& direction)
{
    // The stream holds both values as signed bytes. The casts keep the bit pattern, so a size of
    // 200 is written as -56 and read back as 200.
    qint8 size = 0, dir = 0;
    s >> bitOffset >> size >> dir;
    bitSize = quint8(size);
    direction = quint8(dir);
}

void writePlace(QDataStream& s, qint32 bitOffset, quint8 bitSize, quint8 direction)
{
    s << bitOffset << qint8(bitSize) << qint8(direction);
}

}  // namespace

bool QChannel::setValueText(int type, const QString& raw)
{
    bool ok = false;
    if (isBool(type)) {
        // Parsed as hexadecimal: "01" gives TRUE and "2" gives FALSE, while a text that is not a
        // number is kept unchanged.
        const qulonglong v = raw.toULongLong(&ok, 16);
        value = ok ? (v == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) : raw;
        return false;
    }
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 14: case 15: case 16: case 27: case 28: case 29: {
        // Read as an unsigned 32-bit number, so "1F" becomes "31"; a text that does not fit or
        // parse is kept as it came.
        const uint v = raw.toUInt(&ok, 16);
        value = ok ? QString::number(v) : raw;
        return false;
    }
    default:
        value = raw;
        return false;
    }
}

void QChannel::setDefaultValue(int type)
{
    value = isBool(type) ? QStringLiteral("FALSE") : type == 8 ? QString() : QStringLiteral("0");
}

int QChannel::load(QDataStream& s)
{
    // The stream status is not reported here: the result is 0 even after a short read, so a caller
    // has to check the stream itself.
    s >> name >> comment >> channelNo >> value >> typeId >> address >> reserved;
    return 0;
}

int QChannel::save(QDataStream& s)
{
    s << name << comment << channelNo << value << typeId << address << reserved;
    return 0;
}

bool QChannel::makeIECAddress(int type, int direction, int byteNo, int bitNo, QString& out)
{
    const int letter = sizeLetter(type);
    if (letter < 0)
        return false;
    // Success with an empty text: callers must not take true to mean that there is an address. For
    // an unknown type, above, the old text is left untouched.
    if (letter == 0 || (direction != 1 && direction != 2)) {
        out.clear();
        return true;
    }
    // The first percent sign is not followed by a digit, so arg leaves it as the address prefix.
    // Direction 1, a W type and byte 12 give "%IW12".
    out = QStringLiteral("%%1%2%3").arg(QLatin1Char(direction == 1 ? 'I' : 'Q')).arg(QLatin1Char(char(letter))).arg(byteNo);
    if (letter == 'X')
        out += QLatin1Char('.') + QString::number(bitNo);
    return true;
}

int QChannel::readIECAddress(const QString& text, int& offset, quint8& direction)
{
    // The direction is set before the rest is checked, so it can change even when an error code
    // follows. The first character is not tested.
    if (text.size() > 1) {
        if (text.at(1).toUpper() == QLatin1Char('I'))
            direction = 1;
        else if (text.at(1).toUpper() == QLatin1Char('Q'))
            direction = 2;
    }
    if (text.size() < 3)
        return 0;
    const QChar form = text.at(2).toUpper();
    const QString rest = text.mid(3);
    if (form == QLatin1Char('B') || form == QLatin1Char('W') || form == QLatin1Char('D')) {
        bool ok = false;
        const int n = rest.toInt(&ok);
        if (!ok)
            return 1;
        offset = n;
        return 0;
    }
    if (form == QLatin1Char('X')) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        // Refuses a text with no dot and one with nothing before the dot; the offset then keeps
        // the caller's value.
        if (dot <= 0)
            return 2;
        // "%QX2.5" gives 2 * 8 + 5 = 21.
        offset = rest.left(dot).toInt() * 8 + rest.mid(dot + 1).toInt();
    }
    return 0;
}

// --- DP channel -------------------------------------------------------------------

QDPChannel::QDPChannel(CUnknown* owningModule) : owner(owningModule) {}

int QDPChannel::load(QDataStream& s)
{
    QChannel::load(s);
    readPlace(s, bitOffset, bitSize, direction);
    return 0;
}

int QDPChannel::save(QDataStream& s)
{
    QChannel::save(s);
    writePlace(s, bitOffset, bitSize, direction);
    return 0;
}

bool QDPChannel::setIECAddress(int dir, int byteNo, int bitNo)
{
    return makeIECAddress(typeId, dir, byteNo, bitNo, address);
}

int QDPChannel::parseIECAddress(int& offset, quint8& dir) const
{
    return readIECAddress(address, offset, dir);
}

void QDPChannel::SetChannelDataTypeCode(uint kind)
{
    // Changes the type alone; an address text already made keeps its old size letter until it is
    // made again.
    typeId = ChannelKindToIECType(kind);
}

int QDPChannel::CreatePhysicalPoint(PhysicalPointMap& points)
{
    return placeModuleChannel(*this, owner, points, PointSizing::Always);
}

// --- POWERLINK channel -------------------------------------------------------------------

QPWChannel::QPWChannel(CUnknown* owningNode, const DeviceChannelRecord* record) : objectRecord(record), owner(owningNode)
{
}

QPWChannel::~QPWChannel()
{
    // The channel owns its parameter tables, so they are released here; the object record belongs
    // to the description and is left alone.
    ClearParamTables(paramTables);
}

int QPWChannel::save(QDataStream& s)
{
    QChannel::save(s);
    // Without an object record the key is empty: the fields stay the same.
    (objectRecord ? objectRecord->key : ParamKeyPath()).save(s);
    // Name, value and address are already in the QChannel part and are written a second time; load
    // reads both copies and the second one wins.
    s << name << text << value << address << bitOffset << bitSize << direction;
    SaveParamValues(s, paramTexts);
    SaveParamTables(s, paramTables);
    SaveParamFlags(s, paramFlags);
    // -1 reports the missing object record, but the full set of fields has been written by then
    // and the stream stays readable.
    return objectRecord ? 0 : -1;
}

int QPWChannel::load(QDataStream& s)
{
    QChannel::load(s);
    storedKey.load(s);
    s >> name >> text >> value >> address >> bitOffset >> bitSize >> direction;
    // Stops before the maps when the stream has failed. The maps follow one another without
    // markers, so each is read only if the one before it succeeded.
    if (s.status() != QDataStream::Ok)
        return 0;
    if (LoadParamValues(s, paramTexts) && LoadParamTables(s, paramTables))
        LoadParamFlags(s, paramFlags);
    return 0;
}

bool QPWChannel::setIECAddress(int dir, int byteNo, int bitNo)
{
    return makeIECAddress(typeId, dir, byteNo, bitNo, address);
}

int QPWChannel::parseIECAddress(int& offset, quint8& dir) const
{
    return readIECAddress(address, offset, dir);
}

QString QPWChannel::getDirectAddress() const
{
    if (!objectRecord)
        return QString();
    const int dir = objectRecord->direction;
    if ((dir != 1 && dir != 2) || sizeLetter(objectRecord->typeCode) <= 0)
        return QString();
    QString text;
    // Splits the bit offset into byte and bit: 19 gives byte 2, bit 3, so a BOOL input reads
    // "%IX2.3". The channel's own address field is not used or changed.
    makeIECAddress(objectRecord->typeCode, dir, bitOffset / 8, bitOffset % 8, text);
    return text;
}

int QPWChannel::CreatePhysicalPoint(PhysicalPointMap& points)
{
    return placeModuleChannel(*this, owner, points, PointSizing::WhenNew);
}

// --- Modbus channel ----------------------------------------------------------------

int CModbusChannel::load(QDataStream& s)
{
    QChannel::load(s);
    readPlace(s, bitOffset, bitSize, direction);
    return 0;
}

int CModbusChannel::save(QDataStream& s)
{
    QChannel::save(s);
    writePlace(s, bitOffset, bitSize, direction);
    return 0;
}

bool CModbusChannel::setIECAddress(int dir, int byteNo, int bitNo)
{
    if (!owner)
        return false;
    return makeIECAddress(typeId, dir, byteNo, bitNo, address);
}

bool CModbusChannel::parseIECAddress(int& offset, quint8& dir) const
{
    // Only code 1 resets the offset; a bit form without a dot, or an empty text, leaves the
    // caller's value.
    if (readIECAddress(address, offset, dir) == 1)
        offset = 0;
    return true;
}

bool CModbusChannel::MakeDefaultVarName()
{
    const uint id = owner ? owner->ObjectID() : 0;
    const bool canopen = owner && owner->inherits("CCanOpenSlave");
    QString candidate = QStringLiteral("%1_%2_%3")
                            .arg(canopen ? QStringLiteral("CANOPEN") : QStringLiteral("MODBUSIO"))
                            .arg(id)
                            .arg(channelNo);
    QHWContainer* hw = GetCurHWContainer();
    const PhysicalPointMap* points = hw ? hw->GetPhyVars() : nullptr;
    // Looked up in upper case, as the map's keys are. Suffixes add up: if "MODBUSIO_5_2" and
    // "MODBUSIO_5_2_1" are taken, the next try is "MODBUSIO_5_2_1_2". Without a container the
    // first candidate is used.
    for (int counter = 1; points && points->contains(candidate.toUpper()); ++counter)
        candidate = QStringLiteral("%1_%2").arg(candidate).arg(counter);
    name = candidate;
    return true;
}

int CModbusChannel::CreatePhysicalPoint(PhysicalPointMap& points)
{
    quint8 dir = 0;
    // With an empty address the point is still made, with offset -1 and direction 0; the catalog
    // is not asked.
    int offset = -1;
    parseIECAddress(offset, dir);
    placePoint(points, *this, owner, dir, offset, PointSizing::WhenKnown);
    return 0;
}
