/*
 * Works out how many bytes each type takes and where a station's variables lie in the data memory.
 * Type questions go through a Resolver, which turns type text into sizes, alignments and member
 * offsets and keeps the answers while it lives; walkPath follows member paths on top of it.
 * Layout::build collects the station's variables, places them per region, writes the offsets back
 * into them and stamps the result with a CRC. The locate and address queries read the areas and
 * placements of the last build, so that must come first. Placements also feed the next build,
 * which keeps old offsets where it can.
 */
#include <projdata/Layout.h>

#include "VarFactory.h"

#include <base/Crc32.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/ServiceContainers.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>

namespace vp {
namespace {

// This form is the key of the type memos, the placement names and the temporaries' lookups, so
// names match whatever their case or outer blanks.
QString upper(const QString& s)
{
    return s.trimmed().toUpper();
}

// Rounds a non-negative value up to a multiple of align: 5 with align 4 gives 8, and 8 stays 8. An
// align of 0 or 1 leaves the value alone, which also avoids dividing by zero.
qint64 alignUp(qint64 value, int align)
{
    return align <= 1 ? value : (value + align - 1) / align * align;
}

// Objects larger than this cannot be laid out (offsets are 32-bit ints).
constexpr qint64 kMaxObjectBytes = qint64(1) << 30;

// ---- type resolution with a memo for one question (or one build) ---------------------

class Resolver {
public:
    // Resolves type text to size and alignment. On failure out keeps its old content and the
    // reason goes to error, which may be null.
    bool info(const QString& text, Layout::TypeInfo& out, QString* error, int depth = 0);
    // Gives the member list of a structure or function block with offsets relative to the start of
    // the instance.
    bool members(const QString& name, QList<Layout::Member>& out, QString* error, int depth = 0);
    // Names of the structured types laid out so far (upper case).
    QStringList structuredNames() const
    {
        QStringList names;
        for (const auto& m : m_members)
            names << m.first;
        return names;
    }

private:
    // Works on an already parsed type and recurses for array elements. Unlike info() it resets out
    // at once, so out is not meaningful after a failure.
    bool infoOfSpec(const TypeSpec& spec, Layout::TypeInfo& out, QString* error, int depth);
    bool layOut(const QString& key, const QList<QPair<const CBaseDB*, int>>& decls, QList<Layout::Member>& out,
                QString* error, int depth);

    // Keyed by upper-case type text. Holds successes only; a type that failed is resolved again
    // when asked for again.
    QHash<QString, Layout::TypeInfo> m_infos;
    // A type enters after its whole layout has succeeded, so nested types are in the map before
    // the type that contains them.
    std::map<QString, QList<Layout::Member>> m_members;
    // layOut() writes size and alignment here, then members() adds the type id. Both maps must be
    // filled together, because infoOfSpec() reads this one right after members() succeeds.
    QHash<QString, Layout::TypeInfo> m_structInfos;  // size and alignment of laid-out types
    // Types whose layout is in progress further up the call stack. Meeting one of them again means
    // that the type contains itself by value.
    QSet<QString> m_visiting;
};

// Returns false so that a caller can report and leave in one statement.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool Resolver::info(const QString& text, Layout::TypeInfo& out, QString* error, int depth)
{
    const QString key = upper(text);
    const auto hit = m_infos.constFind(key);
    if (hit != m_infos.constEnd()) {
        out = *hit;
        return true;
    }
    // The depth grows with each nested type, so this stops the recursion before a deep chain of
    // types can exhaust the stack.
    if (depth > kMaxTypeNesting)
        return fail(error, QStringLiteral("类型%1嵌套过深").arg(text));
    TypeSpec spec;
    if (parseTypeText(text, spec) != MakeVarError::Ok) {
        // ZO and a bare POINTER are no declaration types but have a size.
        const int id = TypeTable::idOfName(text);
        if (id != TypeId::ZO && id != TypeId::Pointer)
            return fail(error, QStringLiteral("类型%1无法识别").arg(text));
        spec = TypeSpec();
        spec.form = TypeSpec::Elementary;
        spec.elementaryId = id;
        spec.name = key;
    }
    // Resolved into a local so that neither out nor the memo sees a half-filled result.
    Layout::TypeInfo info;
    if (!infoOfSpec(spec, info, error, depth))
        return false;
    // The recursion above may have added entries to this hash, so the iterator from the first
    // lookup must not be used from here on.
    m_infos.insert(key, info);
    out = info;
    return true;
}

bool Resolver::infoOfSpec(const TypeSpec& spec, Layout::TypeInfo& out, QString* error, int depth)
{
    out = Layout::TypeInfo();
    // The canonical text is more than a label: build() compares it with the previous layout to
    // decide whether a variable may keep its place, and path walks resolve it again.
    out.canonical = spec.text().toUpper();
    switch (spec.form) {
    case TypeSpec::Elementary:
    case TypeSpec::Subrange: {
        const int id = spec.elementaryId;
        // When the spec yields no text its name stands in; info() fills that name for the ZO and
        // POINTER fallback.
        if (out.canonical.isEmpty())
            out.canonical = spec.name;
        if (id == TypeId::Ref)
            return fail(error, QStringLiteral("REF类型的变量不能分配存储空间"));
        // The size is negative for an id that the type table does not know.
        out.size = Layout::elementarySize(id);
        if (out.size < 0)
            return fail(error, QStringLiteral("类型%1没有存储布局").arg(spec.text()));
        out.align = Layout::elementaryAlign(id);
        out.typeId = qint8(id);
        // Marks the type for bit packing: layOut() and bit arrays then count bits instead of using
        // the size.
        out.bit = id == TypeId::Bit;
        return true;
    }
    case TypeSpec::String:
        // One byte more than the declared length, so a length of 80 takes 81 bytes.
        out.size = spec.stringLength + 1;
        out.align = 1;
        out.typeId = TypeId::String;
        return true;
    // The target type is not looked at. That lets a structure hold a pointer to its own type
    // without counting as containing itself.
    case TypeSpec::Pointer:
        out.size = Layout::elementarySize(TypeId::Pointer);
        out.align = Layout::elementaryAlign(TypeId::Pointer);
        out.typeId = TypeId::Pointer;
        return true;
    case TypeSpec::Array: {
        if (!spec.inner)
            return fail(error, QStringLiteral("数组没有元素类型"));
        Layout::TypeInfo element;
        if (!infoOfSpec(*spec.inner, element, error, depth + 1))
            return false;
        const qint64 count = spec.elementCount();
        if (count <= 0)
            return fail(error, QStringLiteral("数组%1没有元素").arg(spec.text()));
        // Bits are packed eight to a byte, so 10 bits take 2 bytes, while 10 elements of 4 bytes
        // take 40. The arithmetic is 64-bit so that the limit can be checked before the result is
        // narrowed to int.
        const qint64 bytes = element.bit ? (count + 7) / 8 : count * element.size;
        if (bytes > kMaxObjectBytes)
            return fail(error, QStringLiteral("数组%1过大").arg(spec.text()));
        out.size = int(bytes);
        out.align = element.bit ? 1 : element.align;
        out.typeId = TypeId::Array;
        out.elementType = element.canonical;
        // Zero for bits, since an element then has no byte stride; walkPath() divides the index by
        // 8 instead.
        out.elementSize = element.bit ? 0 : element.size;
        out.bounds = QList<QPair<int, int>>(spec.bounds.begin(), spec.bounds.end());
        // Remember the element's layout under its text for path walks.
        m_infos.insert(element.canonical, element);
        return true;
    }
    case TypeSpec::Named: {
        CBaseType* type = nullptr;
        CPOU* fb = nullptr;
        switch (VarFactory::resolve(spec.name, &type, &fb)) {
        case VarFactory::Named::Enum:
            out.size = Layout::elementarySize(TypeId::Enum);
            out.align = Layout::elementaryAlign(TypeId::Enum);
            out.typeId = TypeId::Enum;
            return true;
        case VarFactory::Named::Struct:
        case VarFactory::Named::FunctionBlock: {
            // The list itself is not needed here. The call is made for its effect of laying out
            // the type and filling m_structInfos, which is read next.
            QList<Layout::Member> list;
            if (!members(spec.name, list, error, depth + 1))
                return false;
            const Layout::TypeInfo laid = m_structInfos.value(upper(spec.name));
            out.size = laid.size;
            out.align = laid.align;
            out.typeId = laid.typeId;
            return true;
        }
        case VarFactory::Named::Unknown:
            break;
        }
        return fail(error, QStringLiteral("类型%1不存在").arg(spec.name));
    }
    case TypeSpec::Invalid:
        break;
    }
    return fail(error, QStringLiteral("类型%1无法识别").arg(spec.text()));
}

bool Resolver::members(const QString& name, QList<Layout::Member>& out, QString* error, int depth)
{
    const QString key = upper(name);
    const auto hit = m_members.find(key);
    if (hit != m_members.end()) {
        out = hit->second;
        return true;
    }
    // Tested after the memo and before the declarations are read. Without it a structure with a
    // member of its own type would recurse until the depth limit and report the wrong reason.
    if (m_visiting.contains(key))
        return fail(error, QStringLiteral("类型%1包含自身").arg(name));
    if (depth > kMaxTypeNesting)
        return fail(error, QStringLiteral("类型%1嵌套过深").arg(name));
    CBaseType* type = nullptr;
    CPOU* fb = nullptr;
    // The order of this list is the order in memory. Changing how it is filled moves the members
    // of existing instances and changes the layout stamp.
    QList<QPair<const CBaseDB*, int>> decls;  // declaration, section
    qint8 id = TypeId::Struct;
    switch (VarFactory::resolve(key, &type, &fb)) {
    case VarFactory::Named::Struct:
        for (const CBaseDB* m : static_cast<CStructType*>(type)->GetMembers())
            decls.append({m, VarKind::Internal});
        break;
    case VarFactory::Named::FunctionBlock: {
        id = TypeId::FBInstance;
        const CLocalVarContainer* locals = fb ? fb->GetLocalVarContainer() : nullptr;
        if (!locals)
            return fail(error, QStringLiteral("功能块%1没有变量表").arg(name));
        // A function block is laid out as internals, inputs, outputs, in-outs and then
        // temporaries. The section is kept with each declaration because layOut() treats in-outs
        // differently.
        for (const CBaseDB* m : locals->m_internals)
            decls.append({m, VarKind::Internal});
        for (const CBaseDB* m : locals->m_inputs)
            decls.append({m, VarKind::Input});
        for (const CBaseDB* m : locals->m_outputs)
            decls.append({m, VarKind::Output});
        for (const CBaseDB* m : locals->m_inOuts)
            decls.append({m, VarKind::InOut});
        // The compiler temporaries of the FB's body live in the instance too:
        // first in the order the compiler made them, then any others.
        QMap<QString, CBaseDB*>& temps = fb->GetPOUTempVarMap();
        // Guards against a name that the order list holds twice and tells the second loop which
        // temporaries are already in.
        QSet<QString> done;
        for (const QString& n : fb->GetTempVarOrderString()) {
            const QString k = upper(n);
            if (const CBaseDB* t = temps.value(k); t && !done.contains(k)) {
                decls.append({t, VarKind::Temp});
                done.insert(k);
            }
        }
        for (auto it = temps.cbegin(); it != temps.cend(); ++it)
            if (it.value() && !done.contains(upper(it.key())))
                decls.append({it.value(), VarKind::Temp});
        break;
    }
    default:
        return fail(error, QStringLiteral("%1不是结构体或功能块").arg(name));
    }
    // Set around layOut() alone and removed on failure too, so a type that failed can be asked for
    // again without being taken for a recursive one.
    m_visiting.insert(key);
    const bool ok = layOut(key, decls, out, error, depth);
    m_visiting.remove(key);
    if (!ok)
        return false;
    // layOut() does not know whether it handled a structure or a function block, so the type id is
    // added here before the result is published in m_members.
    Layout::TypeInfo laid = m_structInfos.value(key);
    laid.typeId = id;
    m_structInfos.insert(key, laid);
    m_members.emplace(key, out);
    return true;
}

// Places declarations one after another at their alignment. Two BITs, an INT and a DINT give: bits
// 0 and 1 of byte 0, the INT at 2 after one byte of padding, the DINT at 4, total size 8 and
// alignment 4.
bool Resolver::layOut(const QString& key, const QList<QPair<const CBaseDB*, int>>& decls,
                      QList<Layout::Member>& out, QString* error, int depth)
{
    out.clear();
    qint64 offset = 0;
    int maxAlign = 1;
    int bitByte = -1;
    int bitsUsed = 0;
    bool previousBit = false;
    for (const auto& d : decls) {
        const CBaseDB* decl = d.first;
        Layout::Member m;
        m.name = decl->GetName();
        m.kind = d.second;
        Layout::TypeInfo ti;
        // The member's type becomes the pointer, not the declared type, so a path cannot step
        // through an in-out into the variable it refers to.
        if (d.second == VarKind::InOut) {
            // An in-out is passed by address.
            if (!info(QStringLiteral("POINTER"), ti, error, depth + 1))
                return false;
        } else if (!info(decl->GetDisplayType(), ti, error, depth + 1)) {
            // Each nesting level puts its own type and member in front, so the final message shows
            // the way from the outer type down to the failing one.
            if (error)
                *error = QStringLiteral("%1.%2：%3").arg(key, m.name, *error);
            return false;
        }
        m.typeText = ti.canonical;
        m.typeId = ti.typeId;
        m.align = ti.align;
        if (ti.bit) {
            // Bits share a byte only while they follow each other directly. A member of another
            // type in between, or a ninth bit, starts a new byte.
            if (previousBit && bitsUsed < 8) {
                m.offset = bitByte;
                m.bit = bitsUsed++;
            } else {
                bitByte = int(offset);
                offset += 1;
                bitsUsed = 1;
                m.offset = bitByte;
                m.bit = 0;
            }
            // Size 0 marks a bit; its place is given by offset and bit together.
            m.size = 0;
            previousBit = true;
        } else {
            offset = alignUp(offset, ti.align);
            m.offset = int(offset);
            m.size = ti.size;
            offset += ti.size;
            previousBit = false;
        }
        // Checked after each member, so the running offset stays small enough for the casts to int
        // in the next round.
        if (offset > kMaxObjectBytes)
            return fail(error, QStringLiteral("类型%1过大").arg(key));
        maxAlign = std::max(maxAlign, ti.align);
        out.append(m);
    }
    Layout::TypeInfo laid;
    // An empty type still takes one byte. Rounding the size up to the alignment keeps the elements
    // of an array aligned: 5 bytes with alignment 4 become 8.
    laid.size = int(alignUp(std::max<qint64>(offset, 1), maxAlign));
    laid.align = maxAlign;
    laid.canonical = key;
    m_structInfos.insert(key, laid);
    return true;
}

// Selectors of a member path: ".name" or "[i,j]".
struct Selector {
    // False for a subscript selector, which uses subscripts and leaves name empty.
    bool member = true;
    QString name;
    QVector<int> subscripts;
};

// Splits ".a[1,2].b" into three selectors: member a, subscripts 1 and 2, member b. Blanks between
// the parts are accepted, and empty text gives an empty list and true.
bool parseSelectors(const QString& text, QList<Selector>& out)
{
    out.clear();
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&]() {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            ++i;
            skipBlanks();
            const int start = i;
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_')))
                ++i;
            // A dot with no name after it is an error.
            if (i == start)
                return false;
            Selector s;
            s.name = text.mid(start, i - start);
            out.append(s);
        } else if (c == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            Selector s;
            s.member = false;
            // Subscripts must be integer literals. "[]" fails as well, because the split yields
            // one empty part that is no number.
            for (const QString& part : text.mid(i + 1, close - i - 1).split(QLatin1Char(','))) {
                bool ok = false;
                const int v = part.trimmed().toInt(&ok);
                if (!ok)
                    return false;
                s.subscripts.append(v);
            }
            out.append(s);
            i = close + 1;
        } else {
            return false;
        }
        skipBlanks();
    }
    return true;
}

// Follows the selectors from the given type, with out.type holding the type reached so far and
// byte the distance from the start. With no selectors the result is the whole type at offset 0.
bool walkPath(Resolver& r, const QString& typeText, const QString& selectors, Layout::PathInfo& out,
              QString* error)
{
    out = Layout::PathInfo();
    if (!r.info(typeText, out.type, error))
        return false;
    QList<Selector> path;
    if (!parseSelectors(selectors, path))
        return fail(error, QStringLiteral("成员路径%1无法识别").arg(selectors));
    qint64 byte = 0;
    int bit = -1;
    for (const Selector& s : qAsConst(path)) {
        // A bit is the end of a path; a selector after it is refused.
        if (bit >= 0)
            return fail(error, QStringLiteral("位变量没有成员"));
        if (s.member) {
            if (out.type.typeId != TypeId::Struct && out.type.typeId != TypeId::FBInstance)
                return fail(error, QStringLiteral("%1不是结构体或功能块").arg(out.type.canonical));
            QList<Layout::Member> members;
            if (!r.members(out.type.canonical, members, error))
                return false;
            // Member names compare without regard to case, like the type names.
            const auto it = std::find_if(members.cbegin(), members.cend(), [&s](const Layout::Member& m) {
                return m.name.compare(s.name, Qt::CaseInsensitive) == 0;
            });
            if (it == members.cend())
                return fail(error, QStringLiteral("%1没有成员%2").arg(out.type.canonical, s.name));
            // Member offsets are relative to their own structure, so they add up along the path.
            byte += it->offset;
            bit = it->bit;
            if (!r.info(it->typeText, out.type, error))
                return false;
        } else {
            // The subscripts of one bracket must cover all dimensions at once: [2,3] suits a
            // two-dimensional array, [2][3] does not.
            if (out.type.typeId != TypeId::Array || s.subscripts.size() != out.type.bounds.size())
                return fail(error, QStringLiteral("%1的下标不符").arg(out.type.canonical));
            qint64 linear = 0;
            for (int d = 0; d < s.subscripts.size(); ++d) {
                const auto& b = out.type.bounds.at(d);
                const int v = s.subscripts.at(d);
                if (v < b.first || v > b.second)
                    return fail(error, QStringLiteral("下标%1超出范围").arg(v));
                // Row-major order, last subscript fastest. For ARRAY[1..3,0..4] and [2,3] the
                // first round gives 1, the second 1 * 5 + 3 = 8, so with 2-byte elements the
                // offset is 16.
                linear = linear * (qint64(b.second) - b.first + 1) + (v - b.first);
            }
            // Both values are copied out first because the next call overwrites out.type with the
            // element type.
            const int elementSize = out.type.elementSize;
            const QString element = out.type.elementType;
            if (!r.info(element, out.type, error))
                return false;
            if (out.type.bit) {
                // Element 10 of a bit array, counted from 0, is bit 2 of byte 1.
                byte += linear / 8;
                bit = int(linear % 8);
            } else {
                byte += linear * elementSize;
            }
        }
    }
    out.byteOffset = int(byte);
    out.bit = bit;
    out.size = bit >= 0 ? 0 : out.type.size;
    return true;
}

}  // namespace

// ---- static type queries ---------------------------------------------------------------

int Layout::elementarySize(int typeId)
{
    const TypeTable::Entry* e = TypeTable::byId(typeId);
    return e ? e->size : -1;
}

// The alignment follows from the size: 2 gives 2, 8 gives 4. An unknown or zero-sized type gives
// 1, which is harmless to alignUp().
int Layout::elementaryAlign(int typeId)
{
    const int size = elementarySize(typeId);
    // 64-bit values are aligned to 4 bytes.
    return size <= 0 ? 1 : std::min(size, 4);
}

// Uses a new Resolver per call, so a type edited since the last call is seen. Code with many
// questions about the same types does better to share one Resolver, as build() does.
bool Layout::typeInfo(const QString& typeText, TypeInfo& info, QString* error)
{
    Resolver r;
    info = TypeInfo();
    return r.info(typeText, info, error);
}

// Returns -1 when the type cannot be resolved, so the result must be checked before it is used as
// a length.
int Layout::typeSize(const QString& typeText)
{
    TypeInfo info;
    return typeInfo(typeText, info) ? info.size : -1;
}

// Falls back to 1, not -1, when the type cannot be resolved; failure cannot be told from a
// byte-aligned type here.
int Layout::typeAlign(const QString& typeText)
{
    TypeInfo info;
    return typeInfo(typeText, info) ? info.align : 1;
}

bool Layout::members(const QString& typeName, QList<Member>& out, QString* error)
{
    Resolver r;
    out.clear();
    return r.members(typeName, out, error);
}

// Works on types alone and needs no built layout; the offsets are relative to the start of the
// type.
bool Layout::resolvePath(const QString& typeText, const QString& selectors, PathInfo& out, QString* error)
{
    Resolver r;
    return walkPath(r, typeText, selectors, out, error);
}

int Layout::memberOffset(const QString& typeOrPou, const QString& path)
{
    // The first segment only names the instance.
    const QString p = path.trimmed();
    // Drops everything before the first '.' or '[': "inst.a[2].b" leaves ".a[2].b", and a bare
    // "inst" leaves nothing, which means the whole variable.
    int cut = 0;
    while (cut < p.size() && p.at(cut) != QLatin1Char('.') && p.at(cut) != QLatin1Char('['))
        ++cut;
    PathInfo info;
    if (!resolvePath(typeOrPou, p.mid(cut), info))
        return -1;
    return info.offset();
}

int Layout::dirMemberOffset(const QString& typeName, const QString& member)
{
    if (member.trimmed().isEmpty())
        return -1;
    // memberOffset() discards the first segment, so the "a" is a dummy instance name that just has
    // to be there.
    return memberOffset(typeName, QStringLiteral("a.") + member.trimmed());
}

int Layout::sizeOfVariable(const CBaseDB* var)
{
    if (!var)
        return -1;
    // A string answers from its own object; other variables are sized by their type text.
    if (const auto* s = qobject_cast<const CStringDB*>(var))
        return s->GetCapacity();
    return typeSize(var->GetDisplayType());
}

// Splits a direct address into area, byte, bit and size. When the text is not a valid address the
// outputs are left as they were.
bool Layout::directAddress(const QString& text, int& area, int& byteOffset, int& bit, int& size)
{
    CDirectVarInfo info;
    if (!CAppGlobalFunc::IsAddrValid(text, info))
        return false;
    area = info.area;
    bit = -1;
    switch (info.sizeCode) {
    case AddrSize::Bit:
        // For a bit address the parsed offset counts bits: 13 becomes byte 1, bit 5. For the other
        // widths it is used as a byte offset, and the size code as the size in bytes.
        byteOffset = int(info.offset / 8);
        bit = int(info.offset % 8);
        size = 0;
        break;
    default:
        byteOffset = int(info.offset);
        size = info.sizeCode;
        break;
    }
    // Refuses an offset that comes out negative as an int.
    return byteOffset >= 0;
}

// Takes the first four bytes, lowest first: 01 02 03 04 gives 0x04030201. A shorter stamp uses the
// bytes it has, and a result of 0 is turned into 1, so the identity is never 0.
quint32 Layout::programIdentity(const QByteArray& compileStamp)
{
    quint32 id = 0;
    for (int i = 0; i < 4 && i < compileStamp.size(); ++i)
        id |= quint32(quint8(compileStamp.at(i))) << (8 * i);
    return id ? id : 1;
}

// ---- the program layout ----------------------------------------------------------------

namespace {

// Free space of one region: occupied intervals, first fit.
class Space {
public:
    Space() = default;
    // The range is half-open: lo is the first usable byte, hi the first one past the end.
    Space(qint64 lo, qint64 hi) : m_lo(lo), m_hi(hi) {}

    // Claims an interval if it lies in the range and overlaps nothing. Intervals that merely
    // touch, such as 0 to 4 and 4 to 8, do not count as overlapping.
    bool reserve(qint64 start, qint64 length)
    {
        if (start < m_lo || start + length > m_hi)
            return false;
        for (const auto& u : m_used)
            if (start < u.second && u.first < start + length)
                return false;
        add(start, length);
        // Only this method moves the tail from which append() continues; add() leaves it alone.
        m_tail = std::max(m_tail, start + length);
        return true;
    }
    // Marks without checking (located variables may overlap).
    void add(qint64 start, qint64 length)
    {
        // A zero length still occupies one byte.
        m_used.emplace_back(start, start + std::max<qint64>(length, 1));
        // firstFit() walks the intervals in order of their start and relies on this sort.
        std::sort(m_used.begin(), m_used.end());
    }
    // Returns the lowest aligned gap that is large enough, or -1. With 0 to 2 and 8 to 12 in use,
    // 4 bytes at alignment 4 go to offset 4.
    qint64 firstFit(qint64 length, int align) const
    {
        qint64 at = alignUp(m_lo, align);
        for (const auto& u : m_used) {
            if (at + length <= u.first)
                break;
            // Intervals can overlap or lie inside one another, so the candidate is moved forward
            // only and never back.
            if (u.second > at)
                at = alignUp(u.second, align);
        }
        return at + length <= m_hi ? at : -1;
    }
    // After everything placed so far (located variables do not count).
    qint64 append(qint64 length, int align) const
    {
        const qint64 at = alignUp(std::max(m_lo, m_tail), align);
        return at + length <= m_hi ? at : -1;
    }
    // One past the highest occupied byte, or the lower bound when nothing is placed; build() sizes
    // the temporary area from it.
    qint64 end() const
    {
        qint64 e = m_lo;
        for (const auto& u : m_used)
            e = std::max(e, u.second);
        return e;
    }

private:
    qint64 m_lo = 0;
    qint64 m_hi = 0;
    qint64 m_tail = 0;
    std::vector<std::pair<qint64, qint64>> m_used;
};

// The values index the size, space and area tables, whose entries must keep this order. Retain and
// ordinary memory are separate regions here but become one area.
enum Region { RegionM, RegionI, RegionQ, RegionRetain, RegionMemory, RegionTemp, RegionSystem, RegionCount };

quint16 areaOfRegion(int region)
{
    static const quint16 areas[RegionCount] = {Area::M, Area::I, Area::Q, Area::Memory, Area::Memory, Area::Temp, Area::S};
    return areas[region];
}

// A variable on its way to a place during build().
struct Item {
    QString qname;
    CBaseDB* var = nullptr;
    Layout::TypeInfo type;
    int region = RegionMemory;
    bool fixed = false;  // located: offset given
    qint64 offset = -1;
    // Set for variables located at a bit address; stays -1 for the others, even those of type BIT.
    int bit = -1;
};

QString areaName(quint16 area)
{
    static const char* const names[] = {"%M", "%I", "%Q", "V", "G", "%S", "%F"};
    return area < 7 ? QLatin1String(names[area]) : QString::number(area);
}

bool isProgramGroup(const CGlobalVarContainer* g)
{
    return g->GetGroupFlag() == GroupFlag::Program;
}

QList<CGlobalVarContainer*> programGroupsByName(CStation* station)
{
    QList<CGlobalVarContainer*> groups;
    for (CGlobalVarContainer* g : station->GroupList())
        if (isProgramGroup(g))
            groups.append(g);
    // Sorted by name so that the order of placing does not depend on the order in which the
    // station lists its groups.
    std::sort(groups.begin(), groups.end(), [](const CGlobalVarContainer* a, const CGlobalVarContainer* b) {
        return upper(a->GetGroupName()) < upper(b->GetGroupName());
    });
    return groups;
}

QList<CPOU*> programsByName(CStation* station)
{
    QList<CPOU*> programs;
    for (CPOU* p : station->POUs().InOrder())
        if (p->GetPOUType() == PouType::Program)
            programs.append(p);
    std::sort(programs.begin(), programs.end(),
              [](const CPOU* a, const CPOU* b) { return upper(a->GetPOUName()) < upper(b->GetPOUName()); });
    return programs;
}

// The temporaries of a POU in the compiler's order, then any others.
QList<CBaseDB*> orderedTemps(CPOU* pou)
{
    // Uses the same order as Resolver::members() does for the temporaries of a function block.
    QList<CBaseDB*> out;
    QSet<QString> done;
    QMap<QString, CBaseDB*>& temps = pou->GetPOUTempVarMap();
    for (const QString& n : pou->GetTempVarOrderString()) {
        const QString k = upper(n);
        if (CBaseDB* t = temps.value(k); t && !done.contains(k)) {
            out.append(t);
            done.insert(k);
        }
    }
    for (auto it = temps.cbegin(); it != temps.cend(); ++it)
        if (it.value() && !done.contains(upper(it.key())))
            out.append(it.value());
    return out;
}

// The station's channel variables that have an address (the hardware's
// physical points), in name order.
QList<CPhysicalPointDB*> channelPoints(CStation* station)
{
    QList<CPhysicalPointDB*> out;
    CBaseDPContainer* hardware = station ? station->GetBaseDpContainer() : nullptr;
    const QMap<QString, CPhysicalPointDB*>* points = hardware ? hardware->GetPhyVars() : nullptr;
    if (!points)
        return out;
    // QMap iterates in key order, which gives the list its order. Points without an address are
    // dropped, as there is nowhere to put them.
    for (CPhysicalPointDB* point : *points)
        if (point && !point->GetAddress().trimmed().isEmpty())
            out.append(point);
    return out;
}

// Writes area, offset and size into the variable and the members built from its type.
void assignVariable(Resolver& r, CBaseDB* var, quint16 area, qint64 byte, int bit, const Layout::TypeInfo& type)
{
    // The reference id of a variable carries its area number.
    var->SetRefID(area);
    if (bit >= 0) {
        // The offset of a bit is counted in bits, so byte 3, bit 5 is stored as 29. Size 0 tells
        // readers which unit applies.
        var->SetOffset(int(byte * 8 + bit));
        var->SetSize(0);
    } else if (type.bit) {
        // A BIT variable without an address of its own has a whole byte and uses bit 0 of it.
        var->SetOffset(int(byte * 8));
        var->SetSize(0);
    } else {
        var->SetOffset(int(byte));
        var->SetSize(type.size);
    }
    // Structures and function blocks pass offsets on to their members; for arrays just the array
    // variable itself is written.
    if (type.typeId != TypeId::Struct && type.typeId != TypeId::FBInstance)
        return;
    QList<Layout::Member> members;
    if (!r.members(type.canonical, members, nullptr))
        return;
    for (const Layout::Member& m : qAsConst(members)) {
        CBaseDB* child = nullptr;
        // Lookup may answer with something that is not a direct child. Writing to that would put
        // this member's offset into another variable.
        if (!var->Lookup(m.name, child) || !child || child->GetParentDB() != var)
            continue;
        Layout::TypeInfo ti;
        if (!r.info(m.typeText, ti, nullptr))
            continue;
        // Turns the relative member offset into one within the area. An in-out arrives here with
        // the pointer type, so the recursion ends at it.
        assignVariable(r, child, area, byte + m.offset, m.bit, ti);
    }
}

}  // namespace

Layout::Layout() = default;
Layout::~Layout() = default;

// Dropping the placements also drops the memory of old offsets: the next build packs afresh. The
// area table and the total are not reset here.
void Layout::clear()
{
    m_built = false;
    m_placements.clear();
    m_byName.clear();
    m_stamp = 0;
    m_canonical.clear();
}

Layout::AreaSpan Layout::area(int a) const
{
    return a >= 0 && a < kAreaCount ? m_areas[a] : AreaSpan();
}

Layout& Layout::of(CStation* station)
{
    if (!station) {
        // Without a station callers share one layout that is built once and has areas but no
        // variables.
        static Layout empty;
        if (!empty.m_built)
            empty.build(nullptr);
        return empty;
    }
    return station->DataLayout();
}

Layout& Layout::current()
{
    CStation* station = CAppGlobalFunc::GetStation();
    Layout& layout = of(station);
    // Builds on first use only, and without reporting messages. A layout that exists is returned
    // as it is, even if variables have changed since.
    if (!layout.isBuilt())
        layout.build(station);
    return layout;
}

// Lays out the whole station. Variables that cannot be placed give a message and a false result,
// but the rest are still placed and the layout counts as built. errors, if given, is replaced, not
// appended to.
bool Layout::build(CStation* station, QStringList* errors)
{
    StationScope scope(station);
    // One Resolver serves the whole build, so a type is laid out once, and at the end it can name
    // the structured types that were met.
    Resolver r;
    QStringList messages;

    // Area sizes of the target; the defaults of a fresh configuration without one.
    CTrgCfgInfo defaults;
    const CTrgCfgInfo* trg = CAppGlobalFunc::GetTrgCfgInfo();
    if (!trg)
        trg = &defaults;
    // These are upper bounds in the order of Region. Ordinary memory starts where retain memory
    // ends: with 1000 retain and 4000 other bytes, the regions are 0 to 1000 and 1000 to 5000 of
    // the same area.
    const qint64 regionSize[RegionCount] = {trg->m_areaM, trg->m_areaI, trg->m_areaQ,
                                            trg->m_areaR, trg->m_areaR + qint64(trg->m_areaN),
                                            qint64(1) << 30, trg->m_areaS};
    Space space[RegionCount] = {
        Space(0, regionSize[RegionM]),      Space(0, regionSize[RegionI]), Space(0, regionSize[RegionQ]),
        Space(0, regionSize[RegionRetain]), Space(trg->m_areaR, regionSize[RegionMemory]),
        Space(0, regionSize[RegionTemp]),   Space(0, regionSize[RegionSystem]),
    };

    QList<Item> items;
    // Checks the type and address of one variable and appends an item. On failure it adds a
    // message but no item, so callers must not assume that the list grew.
    auto addItem = [&](const QString& qname, CBaseDB* var, int region) {
        Item it;
        it.qname = upper(qname);
        it.var = var;
        QString why;
        if (!r.info(var->GetDisplayType(), it.type, &why)) {
            messages << QStringLiteral("变量%1无法分配存储空间：%2").arg(qname, why);
            var->SetRefID(Area::None);
            var->SetOffset(-1);
            var->SetSize(0);
            return;
        }
        it.region = region;
        const QString address = var->GetAddress().trimmed();
        if (!address.isEmpty()) {
            int a = 0, byte = 0, bit = -1, size = 0;
            if (!directAddress(address, a, byte, bit, size) ||
                (a != Area::M && a != Area::I && a != Area::Q && a != Area::S)) {
                messages << QStringLiteral("变量%1的地址%2不能分配").arg(qname, address);
                return;
            }
            it.fixed = true;
            // The written address overrides the region the caller asked for. A retain variable at
            // an M address is therefore placed in M and not among the retain data.
            it.region = a == Area::M ? RegionM : a == Area::I ? RegionI : a == Area::Q ? RegionQ : RegionSystem;
            it.offset = byte;
            it.bit = bit;
            // The whole variable must fit, not just the width in its address: a 20-byte array at a
            // word address needs 20 bytes from there.
            const qint64 length = bit >= 0 ? 1 : it.type.size;
            if (byte + length > regionSize[it.region]) {
                messages << QStringLiteral("变量%1的地址%2超出%3区").arg(qname, address, areaName(areaOfRegion(it.region)));
                return;
            }
        }
        items.append(it);
    };

    if (station) {
        // Task status records first: each task's diagnosis variables at its slot.
        QSet<const CBaseDB*> taskVars;
        // Null when the station has no such group; the task loop then adds nothing.
        const CGlobalVarContainer* diag = station->GetDBContainer().GroupMap().value(QStringLiteral("TASKDIAGGROUP"));
        for (const CTask* task : station->Tasks().GetTaskList()) {
            int off = 0, size = 0, area = 0;
            if (!diag || !task->getDiagInfor(off, size, area))
                continue;
            for (const QString& name : task->GetDiagVarList()) {
                CBaseDB* v = diag->FindVarByName(name);
                const int field = task->diagVarOffset(name);
                // A variable with an address of its own is left to the group passes below, which
                // place it where the address says.
                if (!v || field < 0 || !v->GetAddress().trimmed().isEmpty())
                    continue;
                addItem(name, v, RegionSystem);
                // addItem() may have refused the variable. Without this test the slot offset would
                // be written to the item before it.
                if (!items.isEmpty() && items.last().var == v) {
                    items.last().fixed = true;
                    items.last().offset = off + field;
                }
                // Recorded even if the variable was refused, so that the group passes neither add
                // it nor report it a second time.
                taskVars.insert(v);
            }
        }
        // Global groups: the retain part, then the rest.
        const QList<CGlobalVarContainer*> groups = station->GroupList();
        const QList<CGlobalVarContainer*> programs = programGroupsByName(station);
        auto regionOf = [](const CBaseDB* v) {
            // The id is also what a build writes, so a variable once put into the system area is
            // sent there again.
            if (v->GetRefID() == Area::S)
                return int(RegionSystem);
            return v->GetRetain() != Retain::None ? int(RegionRetain) : int(RegionMemory);
        };
        // The order of the items is the order of placing in a first layout. Every global is tested
        // in both passes and added in exactly one of them.
        for (int pass = 0; pass < 2; ++pass) {
            const bool retainPass = pass == 0;
            for (CGlobalVarContainer* g : groups) {
                // Variables of program groups are added further down under a name qualified with
                // the program.
                if (isProgramGroup(g))
                    continue;
                for (CBaseDB* v : g->GetVarList()) {
                    if (taskVars.contains(v))
                        continue;
                    const int region = regionOf(v);
                    const bool located = !v->GetAddress().trimmed().isEmpty();
                    // Located and system variables go with the first pass.
                    if ((region == RegionRetain || located || region == RegionSystem) != retainPass)
                        continue;
                    addItem(v->GetName(), v, region);
                }
            }
            // The channel variables of the hardware sit at their addresses.
            if (retainPass)
                for (CPhysicalPointDB* point : channelPoints(station))
                    addItem(point->GetName(), point, RegionMemory);
            for (CGlobalVarContainer* g : programs) {
                // A program's inputs and outputs are its variables too: callers
                // write and read them by name, before and after its call.
                QList<CBaseDB*> vars;
                // The group is matched to its program by name; without a match just the group's
                // own variables are taken.
                if (const CPOU* owner = station->POUs().Lookup(g->GetGroupName()))
                    if (const CLocalVarContainer* pins = owner->GetLocalVarContainer())
                        vars << pins->m_inputs << pins->m_outputs;
                vars << g->GetVarList();
                for (CBaseDB* v : vars) {
                    const int region = regionOf(v);
                    const bool located = !v->GetAddress().trimmed().isEmpty();
                    if ((region == RegionRetain || located || region == RegionSystem) != retainPass)
                        continue;
                    // The qualified name keeps variables of the same name in different programs
                    // apart, and it is the name locate() looks for.
                    addItem(g->GetGroupName() + QLatin1Char('.') + v->GetName(), v, region);
                }
            }
        }
        // Compiler temporaries of programs.
        for (CPOU* p : programsByName(station))
            for (CBaseDB* t : orderedTemps(p))
                addItem(p->GetPOUName() + QLatin1Char('.') + t->GetName(), t, RegionTemp);
    }

    // Places: located ones as written, then the places of the previous
    // layout, then free space in order.
    QHash<QString, Placement> previous;
    // Copied now because m_placements is cleared before the new placements are written.
    for (const Placement& p : qAsConst(m_placements))
        previous.insert(p.qualifiedName, p);
    QVector<bool> placed(items.size(), false);
    for (int i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (!it.fixed)
            continue;
        // Uses add() instead of reserve(), since two located variables may share bytes on purpose.
        space[it.region].add(it.offset, it.bit >= 0 ? 1 : it.type.size);
        placed[i] = true;
    }
    // All old places are claimed before new variables get any. Otherwise a new variable early in
    // the list could take the place of an existing one and move it.
    for (int i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (placed[i])
            continue;
        const auto p = previous.constFind(it.qname);
        // A change of type text or a former bit address gives up the old place.
        if (p == previous.constEnd() || p->typeText != it.type.canonical || p->bit >= 0)
            continue;
        // Retain and ordinary memory have the same area number, so the retain flag must decide
        // whether the variable changed region.
        const bool sameRegion = p->area == areaOfRegion(it.region) &&
                                (it.region != RegionRetain || p->retain) && (it.region != RegionMemory || !p->retain);
        // The current size is used. If a structure has grown into its neighbour, the claim fails
        // and the variable is treated like a new one.
        if (sameRegion && space[it.region].reserve(p->offset, it.type.size)) {
            it.offset = p->offset;
            placed[i] = true;
        }
    }
    // A first layout packs in order; later ones fill the space left free.
    const bool fresh = previous.isEmpty();
    for (int i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (placed[i])
            continue;
        const qint64 at = fresh ? space[it.region].append(it.type.size, it.type.align)
                                : space[it.region].firstFit(it.type.size, it.type.align);
        // No room: the variable is marked as having no place, and the loop goes on so that one
        // build reports them all.
        if (at < 0) {
            messages << QStringLiteral("变量%1无法分配：%2区空间不足").arg(it.qname, areaName(areaOfRegion(it.region)));
            it.var->SetRefID(Area::None);
            it.var->SetOffset(-1);
            it.var->SetSize(0);
            continue;
        }
        space[it.region].reserve(at, it.type.size);
        it.offset = at;
        placed[i] = true;
    }

    // The area map.
    const qint64 tempSize = alignUp(std::max<qint64>(space[RegionTemp].end(), kTempQuantum), kTempQuantum);
    // Must be in the order of the area numbers, because placements index m_areas by them. The
    // memory entry covers both the retain and the ordinary part.
    const qint64 sizes[6] = {regionSize[RegionM], regionSize[RegionI], regionSize[RegionQ],
                             regionSize[RegionMemory], tempSize, regionSize[RegionSystem]};
    qint64 at = kNullGuard;
    for (int a = 0; a < 6; ++a) {
        // Areas begin at multiples of 16: one that starts at 16 and holds 100 bytes ends at 116,
        // so the next starts at 128.
        at = alignUp(at, 16);
        m_areas[a].start = quint32(at);
        m_areas[a].size = quint32(sizes[a]);
        at += sizes[a];
    }
    m_total = quint32(alignUp(at, 16));
    // This area is as large as all the data and begins right behind it, so the entry for data byte
    // x is at m_total + x. forceFlagAddress() relies on that.
    m_areas[Area::F] = AreaSpan{m_total, m_total};
    m_areas[kLinkArea] = AreaSpan{2 * m_total, 0};
    m_retain = trg->m_areaR;

    m_placements.clear();
    m_byName.clear();
    for (int i = 0; i < items.size(); ++i) {
        // Variables without a place get no entry, so placement() returns null for them.
        if (!placed[i])
            continue;
        const Item& it = items.at(i);
        Placement p;
        p.qualifiedName = it.qname;
        p.typeText = it.type.canonical;
        p.area = areaOfRegion(it.region);
        p.offset = int(it.offset);
        p.bit = it.bit;
        p.size = it.bit >= 0 ? 0 : it.type.size;
        // Kept for the next build, which cannot tell the two memory regions apart by area number.
        p.retain = it.region == RegionRetain;
        p.dataOffset = m_areas[p.area].start + quint32(it.offset);
        // The index is the size before the append, so these two lines must stay in this order.
        m_byName.insert(p.qualifiedName, m_placements.size());
        m_placements.append(p);
        assignVariable(r, it.var, p.area, it.offset, it.bit, it.type);
    }

    // The canonical text and its stamp: areas, placed variables, and the
    // member offsets of every structured type of the project and its libraries.
    QStringList lines;
    // This text feeds the stamp. A change to the format of the lines changes the stamp of every
    // project, even if no offset moved.
    for (int a = 0; a < kAreaCount; ++a)
        lines << QStringLiteral("AREA %1 %2 %3").arg(a).arg(m_areas[a].start).arg(m_areas[a].size);
    lines << QStringLiteral("T %1 R %2").arg(m_total).arg(m_retain);
    // Sorted by name so that the text does not depend on the order of placing.
    QList<Placement> sorted = m_placements;
    std::sort(sorted.begin(), sorted.end(),
              [](const Placement& a, const Placement& b) { return a.qualifiedName < b.qualifiedName; });
    for (const Placement& p : qAsConst(sorted))
        lines << QStringLiteral("VAR %1 %2 %3 %4 %5 %6")
                     .arg(p.qualifiedName, p.typeText)
                     .arg(p.area)
                     .arg(p.offset)
                     .arg(p.bit)
                     .arg(p.size);
    if (station) {
        QStringList typeNames;
        for (const CBaseType* t : station->ProjectTypeList())
            if (t->GetKind() == UserTypeKind::Struct)
                typeNames << upper(t->GetName());
        for (const CBaseType* t : station->LibTypeList())
            if (t->GetKind() == UserTypeKind::Struct)
                typeNames << upper(t->GetName());
        for (const CPOU* p : station->POUs().InOrder())
            if (p->GetPOUType() == PouType::FunctionBlock)
                typeNames << upper(p->GetPOUName());
        for (const QString& n : typeNames) {
            QList<Member> unused;
            QString why;
            // A type that cannot be laid out still leaves a line with the reason, so breaking or
            // mending it shows in the stamp.
            if (!r.members(n, unused, &why))
                lines << QStringLiteral("TYPE %1 ! %2").arg(n, why);
        }
        // Replaces the collected names with all types the Resolver laid out, including those met
        // only as members or through variables.
        typeNames = r.structuredNames();
        std::sort(typeNames.begin(), typeNames.end());
        for (const QString& n : qAsConst(typeNames)) {
            QList<Member> members;
            r.members(n, members, nullptr);
            QStringList parts;
            for (const Member& m : qAsConst(members))
                parts << QStringLiteral("%1:%2@%3.%4/%5").arg(upper(m.name), m.typeText).arg(m.offset).arg(m.bit).arg(m.size);
            Layout::TypeInfo ti;
            r.info(n, ti, nullptr);
            lines << QStringLiteral("TYPE %1 %2 %3 {%4}").arg(n).arg(ti.size).arg(ti.align).arg(parts.join(QLatin1Char(' ')));
        }
    }
    m_canonical = lines.join(QLatin1Char('\n'));
    m_stamp = vp::crc32(m_canonical.toUtf8());
    // Set even when there were messages, so current() does not build again and again for a project
    // with errors.
    m_built = true;
    if (errors)
        *errors = messages;
    return messages.isEmpty();
}

int Layout::directVarOffset(int a, int byteOffset, int size) const
{
    if (a != Area::M && a != Area::I && a != Area::Q && a != Area::S)
        return -1;
    // A bit has size 0 but needs its byte. The sum is 64-bit, so a large offset cannot wrap: in an
    // area of 100 bytes, offset 98 is accepted with size 2 and refused with size 4.
    const qint64 length = std::max(size, 1);
    if (byteOffset < 0 || byteOffset + length > qint64(m_areas[a].size))
        return -1;
    return int(m_areas[a].start + quint32(byteOffset));
}

qint64 Layout::forceFlagAddress(int a, quint32 byteOffset) const
{
    // directVarOffset() takes an int; a larger value would turn negative in the conversion.
    if (byteOffset > quint32(INT_MAX))
        return -1;
    // With a total of 4096, the flag for data offset 40 is at 4136.
    const int data = directVarOffset(a, int(byteOffset));
    return data < 0 ? -1 : qint64(data) + m_total;
}

// The reverse of the area starts: finds the area that contains a data offset. Offsets in the
// guard, in the padding between areas or behind the system area give false and leave the outputs
// unchanged.
bool Layout::areaOfDataOffset(quint32 dataOffset, quint16& a, quint32& offset) const
{
    for (int i = 0; i <= Area::S; ++i) {
        if (dataOffset >= m_areas[i].start && dataOffset - m_areas[i].start < m_areas[i].size) {
            a = quint16(i);
            offset = dataOffset - m_areas[i].start;
            return true;
        }
    }
    return false;
}

const Layout::Placement* Layout::placement(const QString& qualifiedName) const
{
    // The pointer returned below refers into m_placements and is invalid after the next build() or
    // clear().
    const auto it = m_byName.constFind(upper(qualifiedName));
    return it == m_byName.constEnd() ? nullptr : &m_placements.at(*it);
}

namespace {

// The qualified name of a whole variable of the station; empty when it is none.
QString qualifiedNameOf(CStation* station, const CBaseDB* root)
{
    // The names formed here must match those that build() gives its items, or the placement will
    // not be found.
    if (!station)
        return QString();
    for (const CGlobalVarContainer* g : station->GroupList()) {
        if (!g->GetVarList().contains(const_cast<CBaseDB*>(root)))
            continue;
        return isProgramGroup(g) ? g->GetGroupName() + QLatin1Char('.') + root->GetName() : root->GetName();
    }
    // For a variable that is no physical point the cast gives null, which the list does not
    // contain.
    if (channelPoints(station).contains(const_cast<CPhysicalPointDB*>(qobject_cast<const CPhysicalPointDB*>(root))))
        return root->GetName();
    for (CPOU* p : station->POUs().InOrder()) {
        if (p->GetPOUType() != PouType::Program)
            continue;
        if (const CLocalVarContainer* pins = p->GetLocalVarContainer())
            if (pins->m_inputs.contains(const_cast<CBaseDB*>(root)) || pins->m_outputs.contains(const_cast<CBaseDB*>(root)))
                return p->GetPOUName() + QLatin1Char('.') + root->GetName();
        const QMap<QString, CBaseDB*>& temps = p->GetPOUTempVarMap();
        for (auto it = temps.cbegin(); it != temps.cend(); ++it)
            if (it.value() == root)
                return p->GetPOUName() + QLatin1Char('.') + root->GetName();
    }
    return QString();
}

}  // namespace

bool Layout::locate(const CBaseDB* var, Location& out, QString* error) const
{
    out = Location();
    if (!var)
        return fail(error, QStringLiteral("没有变量"));
    // Up to the whole variable, gathering the member path.
    const CBaseDB* root = var;
    QString selectors;
    // Climbs from the member to the variable that owns the storage, building the path from right
    // to left. Element names already carry their brackets: element "[2]" of member arr gives
    // ".arr[2]".
    while (const CBaseDB* parent = root->GetParentDB()) {
        if (qobject_cast<const CStringDB*>(parent))
            return fail(error, QStringLiteral("字符串的字符%1不能单独寻址").arg(root->GetName()));
        selectors.prepend(qobject_cast<const CArrayDB*>(parent) ? root->GetName()
                                                                 : QLatin1Char('.') + root->GetName());
        root = parent;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    // A direct address the online views watch: its address (or its name) says where.
    if (station && station->GetDirectVarMap().values().contains(const_cast<CBaseDB*>(root))) {
        // Such a variable has no placement, so it is located by address text; its own name serves
        // when the address is empty.
        const QString address = root->GetAddress().trimmed();
        return locate((address.isEmpty() ? root->GetName() : address) + selectors, out, error);
    }
    const QString qname = qualifiedNameOf(station, root);
    if (qname.isEmpty())
        return fail(error, QStringLiteral("变量%1不是全局变量或程序变量").arg(root->GetName()));
    const Placement* p = placement(qname);
    if (!p)
        return fail(error, QStringLiteral("变量%1没有数据布局").arg(qname));
    Resolver r;
    Layout::TypeInfo now;
    if (!r.info(root->GetDisplayType(), now, error))
        return false;
    // The offsets belong to the type at the time of the build. If the variable went from INT to
    // DINT since, it is refused until the layout is built again.
    if (now.canonical != p->typeText)
        return fail(error, QStringLiteral("变量%1的类型已改变，需要重新编译").arg(qname));
    return locate(qname + selectors, out, error);
}

bool Layout::locate(const QString& path, Location& out, QString* error) const
{
    out = Location();
    const QString text = path.trimmed();
    if (text.startsWith(QLatin1Char('%'))) {
        // The address is split off first so that a wrong address and a subscript on a good address
        // give different messages.
        int cut = text.indexOf(QLatin1Char('['));
        const QString address = cut < 0 ? text : text.left(cut);
        int a = 0, byte = 0, bit = -1, size = 0;
        if (!directAddress(address, a, byte, bit, size) || directVarOffset(a, byte, size) < 0)
            return fail(error, QStringLiteral("地址%1无效").arg(address));
        if (cut >= 0)
            return fail(error, QStringLiteral("地址%1没有元素").arg(address));
        // Direct addresses are worked out from the area table alone and need no variable to be
        // placed there.
        out.area = quint16(a);
        out.offset = quint32(byte);
        out.bit = bit;
        out.size = quint32(size);
        out.dataOffset = m_areas[a].start + quint32(byte);
        out.path = upper(address);
        Resolver r;
        r.info(bit >= 0 ? QStringLiteral("BIT")
                        : size == 1 ? QStringLiteral("BYTE") : size == 2 ? QStringLiteral("WORD")
                                      : size == 4 ? QStringLiteral("DWORD") : QStringLiteral("LWORD"),
               out.type, nullptr);
        return true;
    }
    // The longest leading "A" or "A.B" that names a placed variable.
    static const QRegularExpression head(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(\\s*\\.\\s*[A-Za-z_][A-Za-z0-9_]*)?"));
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return fail(error, QStringLiteral("变量路径%1无法识别").arg(text));
    const Placement* p = nullptr;
    int used = 0;
    if (!m.captured(2).isEmpty()) {
        // Rebuilt without the blanks that may surround the dot, since placement names have none.
        const QString two = m.captured(1) + QLatin1Char('.') + m.captured(2).mid(m.captured(2).indexOf(QLatin1Char('.')) + 1).trimmed();
        p = placement(two);
        used = m.capturedLength(0);
    }
    // The two-part name is tried first because program variables are placed under it. "Prog.x.y"
    // finds "Prog.x" and leaves ".y"; for a global "s.y" there is no such placement, so "s" is
    // used and ".y" is a member.
    if (!p) {
        p = placement(m.captured(1));
        used = m.capturedLength(1);
    }
    if (!p)
        return fail(error, QStringLiteral("变量%1没有数据布局").arg(m.captured(0)));
    PathInfo info;
    Resolver r;
    // The walk starts from the type text stored with the placement, and the offset it yields is
    // relative to the start of that variable.
    if (!walkPath(r, p->typeText, text.mid(used), info, error))
        return false;
    out.area = p->area;
    if (p->bit >= 0) {
        // A located bit has no members.
        if (!text.mid(used).trimmed().isEmpty())
            return fail(error, QStringLiteral("位变量没有成员"));
        out.offset = quint32(p->offset);
        out.bit = p->bit;
        out.size = 0;
    } else {
        out.offset = quint32(p->offset + info.byteOffset);
        // A bit found on the path comes first; a whole BIT variable reads as bit 0, as
        // assignVariable() stored it; everything else gets -1.
        out.bit = info.bit >= 0 ? info.bit : (info.type.bit ? 0 : -1);
        out.size = out.bit >= 0 ? 0 : quint32(info.size);
    }
    // The offset is relative to the area, while this one counts from the start of the whole data
    // memory.
    out.dataOffset = m_areas[p->area].start + out.offset;
    out.path = p->qualifiedName + text.mid(used).trimmed().toUpper();
    out.type = info.type;
    return true;
}

}  // namespace vp
