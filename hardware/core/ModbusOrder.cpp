/*
 * Stores a Modbus instruction in the project stream, reads it back, and gives up its memory
 * blocks, points and channels when it goes. save() and load() walk the same fields in the same
 * order, so a change to one needs the same change in the other. Counts and lengths from the stream
 * are checked before they lead to an allocation. Once items and channels are in, load() derives
 * the register texts from the function code and the start items.
 */
#include "core/ModbusOrder.h"

#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"

#include <projdata/CPhysicalPointDB.h>

#include <QDataStream>

#include <cstring>
#include <limits>

namespace {

// A 16-bit item value (a missing item or value counts 0).
quint16 value16(const _tagCCParam* item)
{
    if (!item || !item->Value || item->ValueLength == 0)
        return 0;
    if (item->ValueLength == 1)
        return item->Value[0];
    // Takes the first two bytes in the machine's own byte order and ignores any after them.
    quint16 v = 0;
    std::memcpy(&v, item->Value, sizeof v);
    return v;
}

// Keeps a cut stream from allocating what it does not hold.
constexpr quint32 kMaxItemBytes = 1u << 20;

// Bytes a stream has left (no limit without a device).
qint64 bytesLeft(QDataStream& s)
{
    return s.device() ? s.device()->bytesAvailable() : std::numeric_limits<qint64>::max();
}

// A count that is negative or above what the rest of the stream can hold
// (at least `least` bytes an entry) marks the stream corrupt.
bool countFits(QDataStream& s, qint32 count, qint64 least)
{
    // With 80 bytes left and 8 an entry, a count of 10 passes and 11 does not. Without a device
    // only the stream's status and the sign matter.
    if (s.status() == QDataStream::Ok && count >= 0 && count <= bytesLeft(s) / least)
        return true;
    s.setStatus(QDataStream::ReadCorruptData);
    return false;
}

void readTextMap(QDataStream& s, QMap<int, QString>& map)
{
    qint32 count = 0;
    s >> count;
    // A key and a text's length field at least.
    if (!countFits(s, count, 8))
        return;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        qint32 k = 0;
        QString text;
        s >> k >> text;
        map.insert(k, text);
    }
}

void writeTextMap(QDataStream& s, const QMap<int, QString>& map)
{
    s << qint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        s << qint32(it.key()) << it.value();
}

}  // namespace

// The length of a value goes out twice: as a field, and again in front of the bytes, where
// writeBytes() puts it. A 2-byte value makes 13 + 4 + 2 = 19 bytes, an empty one 13.
void vp::hw::writeParamItem(QDataStream& s, const _tagCCParam& item)
{
    s << qint32(item.ParamId) << qint16(item.ItemNo) << qint8(item.Flag) << qint16(item.DataType)
      << qint32(item.ValueLength);
    if (item.ValueLength != 0)
        s.writeBytes(reinterpret_cast<const char*>(item.Value), item.ValueLength);
}

bool vp::hw::readParamItem(QDataStream& s, _tagCCParam& item)
{
    qint32 id = 0, length = 0;
    qint16 position = 0, type = 0;
    qint8 flag = 0;
    s >> id >> position >> flag >> type >> length;
    item.ParamId = quint32(id);
    item.ItemNo = quint16(position);
    item.Flag = quint8(flag);
    item.DataType = quint16(type);
    // The old value goes before the tests, so a failed read does not leave it paired with the new
    // id.
    item.clearValue();
    if (s.status() != QDataStream::Ok || length < 0 || quint32(length) > kMaxItemBytes)
        return false;
    if (length == 0)
        return true;
    quint32 blockLength = 0;
    s >> blockLength;
    // The two lengths have to agree before the bytes are taken as the value.
    if (blockLength != quint32(length) || s.status() != QDataStream::Ok)
        return false;
    QByteArray bytes(length, '\0');
    if (s.readRawData(bytes.data(), length) != length)
        return false;
    item.setValue(bytes.constData(), quint32(length));
    return true;
}

CModbusOrder::CModbusOrder(CModule* owningDevice) : owner(owningDevice) {}

// A block goes back only when it has both an offset and a size. The points are found by the
// channels' upper-case names, so the channels have to live until that loop is done.
CModbusOrder::~CModbusOrder()
{
    items.reset();
    itemCount = 0;
    if (QHWContainer* hw = GetCurHWContainer()) {
        if (inputOffset >= 0 && inputBytes != 0) {
            tagOffsetMemoryInfo block;
            // The sizes are kept as qint16; the step through quint16 keeps large ones positive, so
            // 40000, stored as -25536, comes out as 40000 again.
            block.ulSize = quint32(quint16(inputBytes));
            block.ulOffset = quint32(inputOffset);
            hw->RecycleOffset(0, block, 1);
        }
        if (outputOffset >= 0 && outputBytes != 0) {
            tagOffsetMemoryInfo block;
            block.ulSize = quint32(quint16(outputBytes));
            block.ulOffset = quint32(outputOffset);
            hw->RecycleOffset(0, block, 2);
        }
        if (PhysicalPointMap* points = hw->GetPhyVars()) {
            for (CModbusChannel* ch : channels) {
                const QString key = ch->name.toUpper();
                if (CPhysicalPointDB* point = points->value(key, nullptr)) {
                    delete point;
                    points->remove(key);
                }
            }
        }
    }
    qDeleteAll(channels);
    channels.clear();
    channelsByNo.clear();
}

void CModbusOrder::resizeItems(int count)
{
    // A negative count gives an empty list. Old items are dropped, so pointers from item() or
    // itemById() end here.
    itemCount = qMax(count, 0);
    items.reset(itemCount ? new _tagCCParam[size_t(itemCount)] : nullptr);
}

const _tagCCParam* CModbusOrder::itemById(quint32 id) const
{
    for (int i = 0; i < itemCount; ++i)
        if (items[i].ParamId == id)
            return &items[i];
    return nullptr;
}

void CModbusOrder::addChannel(CModbusChannel* channel)
{
    if (!channel)
        return;
    channels.append(channel);
    // A second channel with the same number replaces the first in this map, while the list keeps
    // both.
    channelsByNo.insert(quint16(channel->channelNo), channel);
}

int CModbusOrder::save(QDataStream& s)
{
    s << qint8(functionCode) << inputOffset << outputOffset << inputBytes << outputBytes << qint8(accessKind)
      << accessText << setting5 << setting1 << setting2 << setting3 << setting4 << name << channelCount
      << firstChannelNo;
    writeTextMap(s, errorTexts);
    s << readType << writeType << itemCount;
    for (int i = 0; i < itemCount; ++i)
        vp::hw::writeParamItem(s, items[i]);
    s << qint32(channels.size());
    for (CModbusChannel* ch : channels)
        ch->save(s);
    writeTextMap(s, triggerTexts);
    s << triggerVar;
    return 0;
}

// Each return is 0; a failure shows in the stream's status. Maps and channels are added to what is
// there, so this has to run on a fresh order.
int CModbusOrder::load(QDataStream& s)
{
    qint8 code = 0, access = 0;
    s >> code >> inputOffset >> outputOffset >> inputBytes >> outputBytes >> access >> accessText >> setting5 >>
        setting1 >> setting2 >> setting3 >> setting4 >> name >> channelCount >> firstChannelNo;
    functionCode = quint8(code);
    accessKind = quint8(access);
    readTextMap(s, errorTexts);
    qint32 count = 0;
    s >> readType >> writeType >> count;
    // A count the stream cannot hold (13 bytes an item at least) is refused.
    if (count < 0 || (s.device() && count > (s.device()->bytesAvailable() / 13) + 1)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    resizeItems(count);
    for (int i = 0; i < itemCount; ++i)
        if (!vp::hw::readParamItem(s, items[i])) {
            s.setStatus(QDataStream::ReadCorruptData);
            return 0;
        }
    qint32 channelTotal = 0;
    s >> channelTotal;
    // A channel's fixed fields take 30 bytes at least.
    if (!countFits(s, channelTotal, 30))
        return 0;
    for (qint32 i = 0; i < channelTotal && s.status() == QDataStream::Ok; ++i) {
        auto* ch = new CModbusChannel(owner);
        ch->load(s);
        addChannel(ch);
    }
    readTextMap(s, triggerTexts);
    s >> triggerVar;
    assignChannelRegisterTexts();
    return 0;
}

bool CModbusOrder::getModbusStartAddresses(int& start, int& readStart, int& writeStart) const
{
    start = value16(itemById(80004));
    readStart = value16(itemById(80012));
    writeStart = value16(itemById(80013));
    // The code is compared as two upper-case hex digits: 15 becomes 0F, 16 becomes 10 and 23
    // becomes 17.
    const QString code = QStringLiteral("%1").arg(functionCode, 2, 16, QLatin1Char('0')).toUpper();
    int base = 0, rwBase = 0;
    if (code == QLatin1String("04"))
        base = 300001;
    else if (code == QLatin1String("03") || code == QLatin1String("06") || code == QLatin1String("10"))
        base = 400001;
    else if (code == QLatin1String("01") || code == QLatin1String("05") || code == QLatin1String("0F"))
        base = 1;
    else if (code == QLatin1String("02"))
        base = 100001;
    else if (code == QLatin1String("17"))
        rwBase = 400001;
    // For code 3 and a start item of 10 the first register is 400001 + 10 = 400011. Code 17 (hex)
    // shifts the read and write starts instead, and a code not listed above leaves all three
    // unshifted.
    start += base;
    readStart += rwBase;
    writeStart += rwBase;
    return true;
}

void CModbusOrder::assignChannelRegisterTexts()
{
    int start = 0, readStart = 0, writeStart = 0;
    getModbusStartAddresses(start, readStart, writeStart);
    // First 1 and count 4 give the numbers 1 to 4; channels outside keep their text and use up no
    // register.
    const int last = firstChannelNo + channelCount - 1;
    for (CModbusChannel* ch : channels) {
        if (ch->channelNo < firstChannelNo || ch->channelNo > last)
            continue;
        // A reference, so the increment below moves the counter that was chosen. With kind 3 the
        // read and write channels count apart, in list order. A start of 1 gives 000001, then
        // 000002.
        int& counter = accessKind != 3 ? start : (ch->direction == 1 ? readStart : writeStart);
        ch->registerText = QStringLiteral("%1").arg(counter, 6, 10, QLatin1Char('0'));
        ++counter;
    }
}
