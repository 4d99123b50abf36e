#pragma once
// Shared inside vp_xcg: value-type classes, the frame algorithm and the tree
// checker that the entry points build on.

#include <xcg/XcgApi.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace vp::xcg::detail {

// Value types that live in a register as an integer (comparisons, Booleans and
// addresses included): mixing them only needs a canonicalisation.
inline bool isIntLike(int v)
{
    return (v >= vt::Int8 && v <= vt::Bit) || v == vt::Int64 || v == vt::UInt64;
}
// Value types a register can hold at all.
inline bool isRegisterType(int v)
{
    return v >= vt::Int8 && v <= vt::UInt64;
}
// Bytes of a value of an elementary value type; 0 for the others.
int valueWidth(int v);

// A symbol's text (GBK) for messages and dumps; "<null>" for a null name.
QString symbolText(const tagXcgSymbol* symbol);
std::string symbolBytes(const tagXcgSymbol* symbol);

bool isBlockType(const tagXcgType* type);

// ---- Arena ----

// Every record XcgApplyMemory hands out starts on this boundary.
constexpr quint64 kArenaAlign = 16;

// The memory the arena has handed out so far, one span per chunk.
struct ArenaSpan {
    quintptr base = 0;
    quint64 used = 0;
};
// The spans at this moment, in ascending address order.
std::vector<ArenaSpan> arenaSpans();

// A set of records (tree nodes) as a flat bitmap over the arena: one bit per
// 16-byte granule of a chunk, made the first time a record of that chunk is
// marked. A record outside the arena (a test's own memory) goes into a hash
// set instead. The records themselves are never written.
class VisitMarks {
public:
    VisitMarks();
    // Marks the record; false when it was marked already.
    bool mark(const void* record);
    bool marked(const void* record) const;

private:
    // Index of the span that holds p, -1 when none does.
    int spanOf(quintptr p) const;

    std::vector<ArenaSpan> m_spans;
    std::vector<std::vector<quint64>> m_bits;  // per span, empty until first used
    mutable int m_last = -1;
    std::unordered_set<const void*> m_outside;
};

// A map from records (tree nodes) to small values, open addressing over one
// array: no allocation per entry, as a compile looks up every expression.
// Pointers returned by find() hold until the next insert.
template <typename T>
class NodeMap {
public:
    const T* find(const void* key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& s = m_slots[i];
            if (s.key == key)
                return &s.value;
            if (!s.key)
                return nullptr;
        }
    }
    // Forgets every key. The array keeps its size unless it held far fewer
    // keys than it has room for, so clearing costs what the keys cost.
    void clear()
    {
        if (m_count == 0)
            return;
        if (m_slots.size() > 1024 && 8 * m_count < m_slots.size()) {
            size_t size = 64;
            while (size < 4 * m_count)
                size *= 2;
            std::vector<Slot>(size).swap(m_slots);
        } else {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
        }
        m_count = 0;
    }
    // Sets the value of a key (null keys are not kept).
    void insert(const void* key, const T& value)
    {
        if (!key)
            return;
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (s.key == key || !s.key) {
                m_count += s.key ? 0 : 1;
                s.key = key;
                s.value = value;
                return;
            }
        }
    }

private:
    struct Slot {
        const void* key = nullptr;
        T value{};
    };
    size_t slotOf(const void* key) const
    {
        quint64 h = quint64(reinterpret_cast<quintptr>(key)) >> 4;
        h *= 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        m_count = 0;
        for (const Slot& s : old)
            if (s.key)
                insert(s.key, s.value);
    }

    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    size_t m_count = 0;
};

// ---- Frame ----

struct FrameSlot {
    const tagXcgSymbol* symbol = nullptr;
    qint32 offset = 0;
    quint32 size = 0;
    quint8 vt = 0;
};

struct FrameLayout {
    std::vector<FrameSlot> params;
    std::vector<FrameSlot> locals;
    quint32 paramBytes = 0;
    quint32 localsSize = 0;  // Lsz: bytes below fp - 8, a multiple of 4
};

// The symbols of a parameter-record list in order. False (with a message) for
// a record without symbol or type, or a list that runs in a circle.
bool collectSymbols(const tagXcgParameter* first, const char* what, std::vector<const tagXcgSymbol*>& out,
                    QString* error);

// Parameters from offset 0 upwards (+4, +8 for LREAL/LINT/ULINT, blocks travel
// as addresses), locals from -8 downwards, each aligned down to min(size, 4).
// A symbol listed twice keeps its first slot. 0, or 3300 for a local without
// a size; the caller decides about the 64 KiB limit.
int layoutFrame(const std::vector<const tagXcgSymbol*>& params, const std::vector<const tagXcgSymbol*>& locals,
                FrameLayout& out, QString* error);

// ---- Tree check ----

struct ObjectSymbol {
    quint8 kind = 0;  // plc::isa::SymKind
    quint8 vt = 0;
    std::string name;
};

// What the check learns about a valid tree.
struct TreeFacts {
    const tagXcgSymbol* pou = nullptr;
    int pouType = -1;
    quint16 pouCode = 0;
    std::vector<const tagXcgSymbol*> locals;     // in order of their first LocalDecl
    std::vector<ObjectSymbol> symbols;           // data, force marks, POUs and externals, first use first
    std::vector<std::string> literals;           // data blocks (NUL included), first use first, each once
    quint32 outgoingBytes = 0;                   // largest argument block of a call
    QStringList notes;                           // implicit operand conversions
};

// Checks a POU's tree. 0, 3300 or 3366; `error` names the rule and the path of
// the node. Reads the tree only and never recurses deeper than the nesting
// limit.
int checkTree(const tagXcgTreeNode* pouBegin, bool debug, TreeFacts& facts, QString* error);

}  // namespace vp::xcg::detail
