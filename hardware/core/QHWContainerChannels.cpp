// The container's operations on Modbus instructions and channel labels.
#include "core/QHWContainer.h"

#include "core/CUnknown.h"
#include "core/ModbusOrder.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CPhysicalPointDB.h>

#include <QDebug>

namespace {

const char kOrderFailure[] = "call AssignModbusOrderOffset() assigned InOut memroy failue.";

}  // namespace

// Input is placed before output, and each offset is written back as soon as its block has a place.
// A block of size 0 is skipped and keeps its offset. The result is 0 for a null instruction,
// otherwise 1.
char QHWContainer::AssignModbusOrderOffset(CModbusOrder* order, bool retryAnywhere, quint8)
{
    if (!order)
        return 0;
    struct Block { qint16 size; qint32* offset; quint8 area; } blocks[] = {
        {order->inputBytes, &order->inputOffset, 1}, {order->outputBytes, &order->outputOffset, 2}};
    for (const Block& b : blocks) {
        if (b.size == 0)
            continue;
        tagOffsetMemoryInfo r;
        // Going through quint16 keeps a size above 32767, which the signed field holds as a
        // negative number, from being sign-extended into a huge request.
        r.ulSize = quint32(quint16(b.size));
        r.ulOffset = quint32(*b.offset);
        int at = AllocOffset(0xFFFFFFFFu, 0, &r, b.area);
        if (at < 0 && retryAnywhere) {
            // The second try uses a fresh request that carries only the size, so the instruction's
            // old offset no longer binds it.
            tagOffsetMemoryInfo any;
            any.ulSize = r.ulSize;
            at = AllocOffset(0xFFFFFFFFu, 0, &any, b.area);
        }
        if (at < 0)
            throw QString::fromLatin1(kOrderFailure);
        *b.offset = at;
    }
    return 1;
}

uint QHWContainer::GetModbusOrderSize(CModbusOrder* order, quint8 area)
{
    if (!order)
        return 0;
    uint count = 0;
    for (const CModbusChannel* ch : order->channels)
        if (ch && ch->direction == area)
            ++count;
    hwcat::emDataType type = hwcat::HW_BOOL;
    unsigned char kind = 1;
    GetModbusDataType_IQType(char(order->functionCode), type, kind);
    // These types are packed as bits and rounded up to whole bytes: 10 channels take (10 + 7) / 8
    // = 2 bytes. Other types take their full size per channel.
    if (type == 12 || type == 0)
        return (count + 7) / 8;
    int size = 0;
    GetMemorySizeOfIECType(size, int(type));
    return count * uint(size);
}

bool QHWContainer::AssignrChannelOffset(CModbusOrder* order)
{
    if (!order)
        return false;
    const int kind = order->accessKind;
    // Kind 1 needs an input offset, kind 2 an output offset and kind 3 both. The check comes
    // before the loop, so a refusal leaves the channels' bit offsets unchanged.
    if ((order->inputOffset == -1 && kind == 1) || (order->outputOffset == -1 && (kind == 2 || kind == 3)) ||
        (order->inputOffset == -1 && kind == 3))
        return false;
    // Each direction has its own running bit position, advanced in list order. With input offset
    // 10, two 16-bit input channels get 80 and 96, whatever output channels lie between them.
    qint64 in = qint64(order->inputOffset) * 8;
    qint64 out = qint64(order->outputOffset) * 8;
    for (CModbusChannel* ch : order->channels) {
        if (ch->direction == 1) {
            ch->bitOffset = qint32(in);
            in += ch->bitSize;
        } else if (ch->direction == 2) {
            ch->bitOffset = qint32(out);
            out += ch->bitSize;
        }
    }
    return true;
}

char QHWContainer::RecycleModbusOrderOffset(CModbusOrder* order)
{
    if (!order)
        return 0;
    struct Block { qint16* size; qint32 offset; quint8 area; } blocks[] = {
        {&order->inputBytes, order->inputOffset, 1}, {&order->outputBytes, order->outputOffset, 2}};
    for (const Block& b : blocks) {
        // The zeroed size marks a block as given back, so a second call does not recycle it again.
        // The offset keeps its old value.
        if (b.offset < 0 || *b.size == 0)
            continue;
        tagOffsetMemoryInfo r;
        r.ulSize = quint32(quint16(*b.size));
        r.ulOffset = quint32(b.offset);
        RecycleOffset(0, r, b.area);
        *b.size = 0;
    }
    return 1;
}

void QHWContainer::ResetChannelVarAndAddress(CModbusOrder* order)
{
    if (!order)
        return;
    // Indexed by direction, 1 for input and 2 for output; slot 0 is only filler.
    qint64 cursor[3] = {0, qint64(order->inputOffset) * 8, qint64(order->outputOffset) * 8};
    int bit = 0;
    for (int dir = 1; dir <= 2; ++dir) {
        for (CModbusChannel* ch : order->channels) {
            if (ch->direction != dir)
                continue;
            // The bit number restarts at each byte boundary. From input offset 4, eight one-bit
            // channels get byte 4, bits 0 to 7, and the ninth gets byte 5, bit 0.
            if (ch->bitSize == 1)
                bit = cursor[dir] % 8 == 0 ? 0 : bit + 1;
            ch->setIECAddress(dir, int(cursor[dir] / 8), bit);
            // Names already given survive a new addressing.
            if (ch->name.isEmpty())
                ch->MakeDefaultVarName();
            cursor[dir] += ch->bitSize;
        }
    }
}

void QHWContainer::claimModbusOrders(CUnknown* node)
{
    for (CModbusOrder* order : node->modbusOrders()) {
        if (!order)
            break;
        const int kind = order->accessKind;
        // A kind 3 instruction with only one offset placed claims neither area.
        if ((kind == 1 && order->inputOffset == -1) || (kind == 2 && order->outputOffset == -1) ||
            (kind == 3 && (order->inputOffset == -1 || order->outputOffset == -1)))
            continue;
        for (quint8 area : {quint8(1), quint8(2)}) {
            if ((area == 1 && kind == 2) || (area == 2 && kind == 1))
                continue;
            tagOffsetMemoryInfo r;
            r.ulSize = GetModbusOrderSize(order, area);
            r.ulOffset = quint32(area == 1 ? order->inputOffset : order->outputOffset);
            // The call inside the log statement is the claim itself. Its result is only logged, so
            // a refused claim does not stop the loop.
            qDebug() << order->getName() << "offset = " << AllocOffset(0, 0, &r, area);
        }
    }
}

QMap<QString, QString>& QHWContainer::GetChannelLabelMap()
{
    // The returned reference is to this member, so a later call, also one through HasChannelLabel,
    // changes what an earlier caller still holds.
    m_channelLabels.clear();
    for (auto it = m_curPoints.cbegin(); it != m_curPoints.cend(); ++it)
        if (it.value())
            m_channelLabels.insert(it.key().toUpper(), it.value()->GetName());
    return m_channelLabels;
}

bool QHWContainer::HasChannelLabel(const QString& label)
{
    // Keys are upper-cased in the map, so the label must be too; this makes the lookup ignore
    // case.
    return GetChannelLabelMap().contains(label.toUpper());
}
