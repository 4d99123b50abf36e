// Frame layout of a POU, shared by the entrance and by the debugger's layout
// call, so that the offsets the debugger shows are those the code uses.

#include "Internal.h"

#include <base/Local8.h>

#include <algorithm>
#include <unordered_set>

namespace vp::xcg::detail {

int valueWidth(int v)
{
    switch (v) {
    case vt::Int8:
    case vt::UInt8:
    case vt::Bool:
    case vt::Bit:
        return 1;
    case vt::Int16:
    case vt::UInt16:
        return 2;
    case vt::Int32:
    case vt::UInt32:
    case vt::Address:
    case vt::Real32:
        return 4;
    case vt::Real64:
    case vt::Int64:
    case vt::UInt64:
        return 8;
    default:
        return 0;
    }
}

QString symbolText(const tagXcgSymbol* symbol)
{
    if (!symbol || !symbol->name)
        return QStringLiteral("<null>");
    return vp::local8::decode(symbol->name);
}

std::string symbolBytes(const tagXcgSymbol* symbol)
{
    return symbol && symbol->name ? std::string(symbol->name) : std::string();
}

bool isBlockType(const tagXcgType* type)
{
    return type && (type->kind == quint8(vt::Block) || type->valueType == quint8(vt::Block));
}

bool collectSymbols(const tagXcgParameter* first, const char* what, std::vector<const tagXcgSymbol*>& out,
                    QString* error)
{
    std::unordered_set<const tagXcgParameter*> seen;
    int index = 1;
    for (const tagXcgParameter* p = first; p; p = p->next, ++index) {
        if (!seen.insert(p).second) {
            *error = QStringLiteral("the %1 list runs in a circle at record %2").arg(QLatin1String(what)).arg(index);
            return false;
        }
        if (!p->symbol) {
            *error = QStringLiteral("%1 record %2 has no symbol").arg(QLatin1String(what)).arg(index);
            return false;
        }
        if (!p->symbol->type) {
            *error = QStringLiteral("%1 record %2 (%3) has no type")
                         .arg(QLatin1String(what))
                         .arg(index)
                         .arg(symbolText(p->symbol));
            return false;
        }
        out.push_back(p->symbol);
    }
    return true;
}

int layoutFrame(const std::vector<const tagXcgSymbol*>& params, const std::vector<const tagXcgSymbol*>& locals,
                FrameLayout& out, QString* error)
{
    out = FrameLayout{};
    std::unordered_set<const tagXcgSymbol*> placed;

    quint32 next = 0;
    for (const tagXcgSymbol* s : params) {
        if (!placed.insert(s).second)
            continue;
        FrameSlot slot;
        slot.symbol = s;
        const bool block = isBlockType(s->type);
        const int v = block ? vt::Address : s->type->valueType;
        slot.vt = quint8(v);
        slot.size = (v == vt::Real64 || v == vt::Int64 || v == vt::UInt64) ? 8 : 4;
        slot.offset = qint32(next);
        next += slot.size;
        out.params.push_back(slot);
    }
    out.paramBytes = next;

    // 64-bit arithmetic: block sizes are 32-bit and many of them must not wrap.
    qint64 cur = -8;
    for (const tagXcgSymbol* s : locals) {
        if (!placed.insert(s).second)
            continue;
        FrameSlot slot;
        slot.symbol = s;
        if (isBlockType(s->type)) {
            slot.size = s->type->size;
            slot.vt = quint8(vt::Block);
        } else {
            const int width = valueWidth(s->type->valueType);
            if (width == 0) {
                *error = QStringLiteral("local %1 of value type %2 has no size")
                             .arg(symbolText(s))
                             .arg(int(qint8(s->type->valueType)));
                return result::MalformedTree;
            }
            slot.size = quint32(width);
            slot.vt = s->type->valueType;
        }
        // min(size, 4) as a power of two: a 3-byte block aligns like 2.
        const qint64 align = slot.size >= 4 ? 4 : slot.size >= 2 ? 2 : 1;
        cur -= slot.size;
        cur &= ~(align - 1);  // round down, also for negative values
        // Offsets beyond the 32-bit range only occur in frames far above the
        // limit; the caller refuses those before any offset is used.
        slot.offset = qint32(std::max<qint64>(cur, INT32_MIN));
        out.locals.push_back(slot);
    }
    const qint64 lsz = ((-cur - 8) + 3) & ~qint64(3);
    out.localsSize = quint32(std::min<qint64>(lsz, UINT32_MAX));
    return result::Ok;
}

}  // namespace vp::xcg::detail
