/*
 * Turns the compiled objects of a project station into a loadable program, and reads and writes
 * the link map and the memory image that carry the result. linkProject starts from the task list,
 * pulls in the POUs the tasks reach, and hands their objects to a linker and an image writer,
 * together with task descriptions, data initialisation and symbols taken from the shared data
 * layout. The layout stamp ties the objects to that layout, and an identity derived from the
 * compile stamp goes into the image, the symbol file and the link map. A previous link map, if
 * given, keeps function slots stable and decides whether the new image may replace the old one
 * online. Errors are gathered along the way, and linking starts only when there are none.
 */
#include "ProjectLink.h"

#include <base/Local8.h>
#include <corefunc/IecLiterals.h>
#include <plcvm/isa/ByteIo.h>
#include <plcvm/isa/ImageWriter.h>
#include <plcvm/isa/Natives.h>
#include <plcvm/isa/Opcodes.h>
#include <plcvm/isa/ObjectLink.h>
#include <plcvm/isa/Pvmo.h>
#include <plcvm/isa/SymbolFile.h>
#include <plcvm/isa/TaskList.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Layout.h>
#include <projdata/ProjectStream.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace vp::compile {

namespace {

// Breakpoints and call stacks key on task numbers 0..20.
constexpr int kMaxTasks = 21;
constexpr quint32 kMemoryImageMagic = 0x494D5056;  // "VPMI"
constexpr quint32 kMemoryImageVersion = 1;
// A SHA-1 digest has 20 bytes; a complete compile stamp is one byte longer, because the target
// code follows the digest.
constexpr int kStampHashBytes = 20;

// Canonical form of a name for lookups: maps and sets here are filled and searched with it, so "
// Main" and "MAIN" meet at the same entry. A name that skips this step is simply not found.
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// Names cross into the std::string interfaces in the local 8-bit encoding. fromGbk takes them
// back, and names from the linker or writer must pass through it before they are compared with
// layout or map keys.
std::string gbk(const QString& s)
{
    return vp::local8::encode(s).toStdString();
}

QString fromGbk(const std::string& s)
{
    return vp::local8::decode(QByteArray::fromStdString(s));
}

// Copies the bytes, so the result does not depend on the source buffer staying alive.
QByteArray bytesOf(const plc::isa::Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
}

plc::isa::Bytes bytesOf(const QByteArray& b)
{
    return plc::isa::Bytes(b.begin(), b.end());
}

// ---- POUs and their objects ----------------------------------------------------

CPOU* findPou(CStation* station, const QString& name)
{
    // Search order decides which POU wins: the station's own POUs first, then a child of one of
    // them, then the libraries. A station POU therefore hides a library POU of the same name.
    const QString k = key(name);
    if (CPOU* pou = station->POUs().Lookup(k))
        return pou;
    // For "MAIN.STEP" the dot is at 4, so the father is "MAIN", while the child map is searched
    // with the whole dotted name. A leading dot gives 0 and skips this step, since there would be
    // no father name.
    const int dot = k.indexOf(QLatin1Char('.'));
    if (dot > 0)
        if (CPOU* father = station->POUs().Lookup(k.left(dot)))
            if (CPOU* child = father->GetChildPOUMap().Lookup(k))
                return child;
    if (CBaseLibContainer* lib = station->GetBaseLibContainer()) {
        QString file;
        CPOU* pou = nullptr;
        if (lib->GetPOUAndLibName(k, file, pou))
            return pou;
    }
    return nullptr;
}

// ---- initial values ------------------------------------------------------------

template <typename T>
QByteArray raw(T v)
{
    // The bytes are in host order. initialBytes cuts integers down by keeping the first bytes,
    // which gives the low part of the value on a little-endian host.
    QByteArray b(int(sizeof v), '\0');
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// Reads an optional sign, an optional base prefix and the digits: "16#FF" gives 255, "-1_000"
// gives -1000. The sign stands before the base. On failure out keeps its former value.
bool parseInteger(QString text, qint64& out)
{
    text.remove(QLatin1Char('_'));
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1);
    }
    int base = 10;
    // A '#' at position 0 has no base in front of it and is left in the text, where the digit
    // conversion then rejects it.
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash > 0) {
        bool ok = false;
        base = text.left(hash).toInt(&ok);
        if (!ok || (base != 2 && base != 8 && base != 10 && base != 16))
            return false;
        text = text.mid(hash + 1);
    }
    bool ok = false;
    // Parsing unsigned admits the full 64-bit pattern: 16#FFFFFFFFFFFFFFFF is accepted and comes
    // out as -1, which has the same eight bytes.
    const quint64 v = text.toULongLong(&ok, base);
    if (!ok)
        return false;
    out = negative ? -qint64(v) : qint64(v);
    return true;
}

// The bytes of a declared initial value of an elementary or STRING variable;
// empty when there is none or the text is none of the type's literals.
QByteArray initialBytes(const vp::Layout::TypeInfo& type, const QString& initText, QString* problem)
{
    // An empty result with an untouched problem means there is nothing to write; an empty result
    // with problem set means the text was rejected. The caller tells the two apart by looking at
    // problem first.
    QString text = initText.trimmed();
    if (text.isEmpty())
        return {};
    // A typed literal "INT#5" gives its value.
    const int hash = text.indexOf(QLatin1Char('#'));
    // A digit in front marks a base, so "16#FF" stays whole for parseInteger. The four time and
    // date types keep their prefix too, because the literal parser is given the complete text.
    if (hash > 0 && !text.left(hash).at(0).isDigit() && type.typeId != vp::TypeId::Time &&
        type.typeId != vp::TypeId::Date && type.typeId != vp::TypeId::Tod && type.typeId != vp::TypeId::Dt)
        text = text.mid(hash + 1);
    // Builds the value in 64 bits and keeps the low bytes: -2 for a 2-byte type becomes FE FF.
    // TRUE and FALSE are accepted for numeric types as well, since they are tested before the
    // number is parsed.
    auto integer = [&](int size) -> QByteArray {
        qint64 v = 0;
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            v = 1;
        else if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            v = 0;
        else if (!parseInteger(text, v)) {
            *problem = QStringLiteral("初始值“%1”不是%2类型的值").arg(initText, type.canonical);
            return {};
        }
        QByteArray b = raw(v);
        return b.left(size);
    };
    // Time and date values come back from the parser as one 32-bit number, so these types yield
    // four bytes.
    auto literal = [&](vp::iec::LiteralType kind) -> QByteArray {
        std::uint32_t v = 0;
        const QByteArray latin = text.toLatin1();
        if (vp::iec::parseLiteral(kind, latin.constData(), v) != vp::iec::LiteralStatus::Ok) {
            *problem = QStringLiteral("初始值“%1”不是%2类型的值").arg(initText, type.canonical);
            return {};
        }
        return raw(v);
    };
    switch (type.typeId) {
    case vp::TypeId::Bool:
    case vp::TypeId::Bit:
    case vp::TypeId::ZO: {
        QByteArray b = integer(1);
        // The stored truth value is normalised to 0 or 1, so an initial value of 2 becomes 1. The
        // emptiness test comes first because a rejected text has no byte 0 to touch.
        if (!b.isEmpty())
            b[0] = b[0] ? 1 : 0;
        return b;
    }
    case vp::TypeId::Real:
    case vp::TypeId::LReal: {
        bool ok = false;
        QString t = text;
        t.remove(QLatin1Char('_'));
        const double v = t.toDouble(&ok);
        if (!ok) {
            *problem = QStringLiteral("初始值“%1”不是%2类型的值").arg(initText, type.canonical);
            return {};
        }
        // The width follows the type: four bytes for the single precision type, eight for the
        // double. Converting to float before copying matters, as the first four bytes of a double
        // are not a float.
        return type.typeId == vp::TypeId::Real ? raw(float(v)) : raw(v);
    }
    case vp::TypeId::Time: return literal(vp::iec::LiteralType::Time);
    case vp::TypeId::Date: return literal(vp::iec::LiteralType::Date);
    case vp::TypeId::Tod: return literal(vp::iec::LiteralType::TimeOfDay);
    case vp::TypeId::Dt: return literal(vp::iec::LiteralType::DateAndTime);
    case vp::TypeId::String: {
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\''))) {
            *problem = QStringLiteral("初始值“%1”不是%2类型的值").arg(initText, type.canonical);
            return {};
        }
        // Bounded by the capacity, always ended by a NUL.
        QByteArray b = vp::local8::encode(vp::local8::truncateBytes(text.mid(1, text.size() - 2), type.size - 1));
        b.append('\0');
        return b;
    }
    default:
        // Remaining elementary types of 1 to 8 bytes are taken as integers. Pointers, arrays,
        // structures and FB instances give no bytes and no problem text, so a value declared on a
        // pointer or an array passes without a warning.
        if (type.size > 0 && type.size <= 8 && type.typeId != vp::TypeId::Pointer && type.typeId != vp::TypeId::Array &&
            type.typeId != vp::TypeId::Struct && type.typeId != vp::TypeId::FBInstance)
            return integer(type.size);
        return {};
    }
}

// ---- symbol file types -----------------------------------------------------------

class SdbTypes {
public:
    // Holds a reference and appends to the file's type table, so the symbol file must outlive this
    // object. Rows added to that table by other code would be unknown to the index.
    explicit SdbTypes(plc::isa::SymbolFile& file) : m_file(file) {}

    // Returns the table row of a type and adds the row on first use. Types are told apart by their
    // canonical text, so two variables of the same type share a row.
    quint32 index(const vp::Layout::TypeInfo& t)
    {
        const QString k = t.canonical;
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second;
        plc::isa::SdbType s;
        s.name = gbk(t.canonical);
        // A bit type has no whole byte of its own and is recorded with size 0; a negative size is
        // raised to 0 before it turns unsigned.
        s.valueSize = t.bit ? 0 : quint32(std::max(t.size, 0));
        if (t.typeId == vp::TypeId::String) {
            s.typeClass = plc::isa::SdbString;
        } else if (t.typeId == vp::TypeId::Array) {
            s.typeClass = plc::isa::SdbArray;
            vp::Layout::TypeInfo element;
            // The element type is entered first, by recursion. If it cannot be resolved,
            // elementType keeps its default and the array row is still written.
            if (vp::Layout::typeInfo(t.elementType, element))
                s.elementType = index(element);
            for (const auto& b : t.bounds)
                s.bounds.push_back({b.first, b.second});
        } else if (t.typeId == vp::TypeId::Struct || t.typeId == vp::TypeId::FBInstance) {
            s.typeClass = plc::isa::SdbStruct;
            // Structures and FB instances share a type class; this flag tells them apart.
            s.extra = t.typeId == vp::TypeId::FBInstance ? 1 : 0;
        } else if (t.typeId == vp::TypeId::Pointer) {
            s.typeClass = plc::isa::SdbPointer;
            vp::Layout::TypeInfo pointed;
            // The target is what follows the first " TO ": in "POINTER TO INT" that is found at 7,
            // and the text from 11 on is "INT". Using the first match keeps "POINTER TO INT" whole
            // as the target of a pointer to a pointer.
            const QString target = t.canonical.mid(t.canonical.indexOf(QLatin1String(" TO ")) + 4);
            if (vp::Layout::typeInfo(target, pointed))
                s.extra = index(pointed);
        } else {
            s.typeClass = quint32(quint8(t.typeId));
        }
        // The row number must be read after the recursion above, which may have added rows. For a
        // first type ARRAY OF INT, INT takes row 0 and the array row 1; taken earlier, the number
        // would point at INT.
        const quint32 at = quint32(m_file.types.size());
        m_index.emplace(k, at);
        m_file.types.push_back(s);
        return at;
    }

private:
    plc::isa::SymbolFile& m_file;
    std::map<QString, quint32> m_index;
};

// Every structure and FB member below a placed variable, depth first, with
// the byte offset (and bit) from the variable's start. Depth-limited: a type
// cannot contain itself, but a broken model must not recurse forever.
void forEachMember(const QString& typeText, const QString& path, int byteOffset, int depth,
                   const std::function<void(const QString&, const vp::Layout::Member&, int)>& visit)
{
    if (depth > 32)
        return;
    QList<vp::Layout::Member> members;
    if (!vp::Layout::members(typeText, members))
        return;
    for (const vp::Layout::Member& m : qAsConst(members)) {
        const QString memberPath = path + QLatin1Char('.') + m.name.toUpper();
        // Member offsets count from the start of the type that contains them, so they are summed
        // on the way down: a member at 4 inside a structure placed at 8 is visited at 12.
        const int at = byteOffset + m.offset;
        // The parent is visited before its own members, so whatever visit appends is ordered from
        // the outside in.
        visit(memberPath, m, at);
        if (m.bit < 0 && (m.typeId == vp::TypeId::Struct || m.typeId == vp::TypeId::FBInstance))
            forEachMember(m.typeText, memberPath, at, depth + 1, visit);
    }
}

// ---- tasks -------------------------------------------------------------------------

plc::isa::TaskDesc taskDesc(const CTask& task, int position, const vp::Layout& layout, QStringList& errors)
{
    // Position is the task's index in the station's list; it becomes both the entry index and the
    // task number. An event variable that cannot be located is added to errors, which later keeps
    // the link from running.
    plc::isa::TaskDesc d;
    switch (task.GetType()) {
    case vp::TaskType::Cyclic: d.flags = plc::isa::TaskCyclic; break;
    case 1: d.flags = plc::isa::TaskEventLevel; break;
    case 2: d.flags = plc::isa::TaskEventEdge; break;
    default: d.flags = plc::isa::TaskFreeRunning; break;
    }
    if (task.IsWatchDogEnable())
        d.flags |= plc::isa::TaskWatchdog;
    d.priority = task.GetPriority();
    // The interval is filled in for cyclic tasks and is 0 for others. Negative settings are raised
    // to 0 here and below, because -1 converted to unsigned would become 4294967295 microseconds.
    d.intervalUs = task.GetType() == vp::TaskType::Cyclic ? quint32(std::max(task.GetCycle(), 0)) : 0;
    d.watchdogUs = quint32(std::max(task.GetWatchDogTime(), 0));
    d.sensitivity = quint32(std::max(task.GetWatchDogSensitivity(), 0));
    // The two event kinds, level and edge, are the ones that need a variable to watch.
    if (task.GetType() == 1 || task.GetType() == 2) {
        vp::Layout::Location where;
        QString why;
        if (layout.locate(task.GetInnerEvent().trimmed(), where, &why)) {
            d.eventArea = qint16(where.area);
            if (where.bit >= 0) {
                // Kind 0 counts the offset in bits, kind 1 in bytes. A bit event at byte 3, bit 5
                // gives 3 * 8 + 5 = 29.
                d.eventKind = 0;
                d.eventOffset = where.offset * 8 + quint32(where.bit);
            } else {
                d.eventKind = 1;
                d.eventOffset = where.offset;
            }
        } else {
            errors << QStringLiteral("任务%1的事件变量“%2”不存在").arg(task.GetName(), task.GetInnerEvent());
        }
    }
    d.entryIndex = quint32(position);
    d.number = quint32(position);
    // The limit is 31 encoded bytes, not characters, so a name with multi-byte characters holds
    // fewer of them.
    d.name = vp::local8::encode(vp::local8::truncateBytes(task.GetName(), 31)).toStdString();
    int offset = 0, size = 0, area = 0;
    // Without diagnosis data the status fields keep their defaults; the locals are not copied in
    // that case.
    if (task.getDiagInfor(offset, size, area)) {
        d.statusArea = quint8(area);
        d.statusOffset = quint16(offset);
        d.statusSize = quint16(size);
    }
    return d;
}

}  // namespace

// ---- link map ------------------------------------------------------------------------

QString writeLinkMap(const LinkMap& map)
{
    // One record per line: a keyword, then fields parted by single spaces. Free text comes last in
    // its record so that it may contain spaces. readLinkMap checks these same keywords and field
    // counts, so a change here needs its counterpart there.
    QString text;
    QTextStream out(&text);
    out << "VPMAP 1\n";
    out << "stamp " << map.layoutStamp << "\n";
    out << "identity " << map.identity << "\n";
    out << "force " << map.forceOffset << "\n";
    out << "functions " << map.functionCount << "\n";
    out << "online " << (map.onlineChange ? 1 : 0) << "\n";
    for (const QString& t : map.tasks)
        out << "task " << t << "\n";
    // Written even when there are no codes; the reader takes a bare "updates" as an empty list.
    out << "updates";
    for (quint32 u : map.taskUpdates)
        out << ' ' << u;
    out << "\n";
    for (const auto& [name, slot] : map.slotOf)
        out << "slot " << slot << ' ' << name << "\n";
    for (const auto& [name, f] : map.functions)
        out << "func " << f.offset << ' ' << f.size << ' ' << name << "\n";
    // The type stands last because its text may contain spaces. The name sits before it as a
    // single field, so the reader relies on qualified names without spaces.
    for (const auto& [name, d] : map.data)
        out << "data " << d.area << ' ' << d.offset << ' ' << d.bit << ' ' << d.size << ' ' << name << ' ' << d.type
            << "\n";
    for (const auto& [name, offset] : map.literals)
        out << "lit " << offset << ' ' << name << "\n";
    out.flush();
    return text;
}

// Parses the text form strictly: an unknown keyword, a wrong field count or a number out of range
// rejects the whole map. The error pointer may be null.
bool readLinkMap(const QByteArray& bytes, LinkMap& out, QString* error)
{
    out = LinkMap{};
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Clears the output before returning false, so a caller does not see a half-read map. Line
    // numbers in messages count from 1, hence the i + 1 at the calls.
    auto fail = [&](int line, const QString& what) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        out = LinkMap{};
        return false;
    };
    if (lines.isEmpty() || lines.first() != QLatin1String("VPMAP 1"))
        return fail(1, QStringLiteral("not a link map"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // The newline after the last record leaves an empty string at the end of the split, which
        // is skipped here along with blank lines.
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(' '));
        const QString& what = f.first();
        // A missing field leaves ok false, so an index past the end counts as a bad number and not
        // as 0.
        auto number = [&](int at, quint32& v) {
            bool ok = false;
            v = at < f.size() ? f.at(at).toUInt(&ok) : 0;
            return ok;
        };
        // Puts the tail of a record back together with the spaces it was split at, which restores
        // names and types exactly.
        auto rest = [&](int from) { return QStringList(f.mid(from)).join(QLatin1Char(' ')); };
        quint32 a = 0, b = 0, c = 0, d = 0;
        if (what == QLatin1String("stamp") && f.size() == 2 && number(1, a)) {
            out.layoutStamp = a;
        } else if (what == QLatin1String("identity") && f.size() == 2 && number(1, a)) {
            out.identity = a;
        } else if (what == QLatin1String("force") && f.size() == 2 && number(1, a)) {
            out.forceOffset = a;
        } else if (what == QLatin1String("functions") && f.size() == 2 && number(1, a) && a <= 0xFFFF) {
            out.functionCount = a;
        } else if (what == QLatin1String("online") && f.size() == 2 && number(1, a) && a <= 1) {
            out.onlineChange = a == 1;
        } else if (what == QLatin1String("task") && f.size() >= 2) {
            out.tasks << rest(1);
        } else if (what == QLatin1String("updates")) {
            for (int k = 1; k < f.size(); ++k) {
                // Codes 0 to 2 are accepted; linkProject writes 2 for an online change and 1
                // otherwise.
                if (!number(k, a) || a > 2)
                    return fail(i + 1, QStringLiteral("bad task update code"));
                out.taskUpdates.push_back(a);
            }
        } else if (what == QLatin1String("slot") && f.size() >= 3 && number(1, a) && a > 0 && a <= 0xFFFE) {
            // The condition admits slots 1 to 0xFFFE; 0 and 0xFFFF are refused as slot numbers.
            out.slotOf[rest(2)] = a;
        } else if (what == QLatin1String("func") && f.size() >= 4 && number(1, a) && number(2, b)) {
            out.functions[rest(3)] = LinkMap::Function{a, b};
        } else if (what == QLatin1String("data") && f.size() >= 7 && number(1, a) && a <= 7 && number(2, b) &&
                   number(4, d)) {
            bool ok = false;
            // Parsed as signed because -1 stands for "not a bit". For "data 3 120 -1 2 MAIN.X INT"
            // the fields are area 3, offset 120, no bit, size 2, then the name and the type.
            const int bit = f.at(3).toInt(&ok);
            if (!ok || bit < -1 || bit > 7)
                return fail(i + 1, QStringLiteral("bad bit"));
            out.data[f.at(5)] = LinkMap::Data{quint16(a), b, bit, d, rest(6)};
        } else if (what == QLatin1String("lit") && f.size() >= 3 && number(1, c)) {
            out.literals[rest(2)] = c;
        } else {
            return fail(i + 1, QStringLiteral("unreadable record “%1”").arg(line.left(40)));
        }
    }
    // The codes pair with the tasks by position, so the counts must agree. The check waits until
    // the end because either record kind may come first; a map without codes is accepted.
    if (!out.taskUpdates.empty() && out.taskUpdates.size() != size_t(out.tasks.size()))
        return fail(int(lines.size()), QStringLiteral("task update codes do not match the tasks"));
    return true;
}

// ---- memory image ----------------------------------------------------------------------

QByteArray writeMemoryImage(const MemoryImage& m)
{
    // Layout: magic, version, then six parts, each a 32-bit length followed by its bytes. The
    // parts carry no tags, so their order is the format and must stay the same as in
    // readMemoryImage.
    plc::isa::ByteWriter w;
    w.u32(kMemoryImageMagic);
    w.u32(kMemoryImageVersion);
    for (const QByteArray* part : {&m.image, &m.taskList, &m.ioDescription, &m.programInfo, &m.ioConfig,
                                   &m.compileStamp}) {
        w.u32(quint32(part->size()));
        w.bytes(bytesOf(*part));
    }
    return bytesOf(w.take());
}

// Accepts nothing but a complete image: the header must match, the six parts must fill the data
// exactly, and the last part must be a well-formed compile stamp. On failure the output is left
// empty.
bool readMemoryImage(const QByteArray& bytes, MemoryImage& out, QString* error)
{
    out = MemoryImage{};
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        out = MemoryImage{};
        return false;
    };
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    // The size test comes first, as both header words are read straight from the buffer.
    if (size < 8 || plc::isa::getU32(p) != kMemoryImageMagic)
        return fail(QStringLiteral("not a memory image"));
    if (plc::isa::getU32(p + 4) != kMemoryImageVersion)
        return fail(QStringLiteral("memory image version %1").arg(plc::isa::getU32(p + 4)));
    size_t at = 8;
    // Runs parallel to the parts array below and supplies the names for messages; both must list
    // the parts in the order they are written.
    const char* names[] = {"image", "task list", "I/O description", "program information", "I/O configuration",
                           "compile stamp"};
    QByteArray* parts[] = {&out.image, &out.taskList, &out.ioDescription, &out.programInfo, &out.ioConfig,
                           &out.compileStamp};
    for (int i = 0; i < 6; ++i) {
        // The position does not pass size, so the unsigned difference cannot wrap.
        if (size - at < 4)
            return fail(QStringLiteral("%1: length missing").arg(QLatin1String(names[i])));
        const quint32 n = plc::isa::getU32(p + at);
        at += 4;
        // Comparing the length with what is left, instead of adding it to the position, keeps a
        // huge length from overflowing. With 10 bytes left, a length of 11 is refused before
        // anything is copied.
        if (n > size - at)
            return fail(QStringLiteral("%1: %2 bytes, %3 left").arg(QLatin1String(names[i])).arg(n).arg(size - at));
        *parts[i] = bytes.mid(int(at), int(n));
        at += n;
    }
    if (at != size)
        return fail(QStringLiteral("%1 bytes after the compile stamp").arg(size - at));
    // This part is required even though a length of 0 would be readable: it must be exactly one
    // digest plus the target byte.
    if (stampTarget(out.compileStamp) < 0)
        return fail(QStringLiteral("no compile stamp"));
    return true;
}

// ---- compile stamp -------------------------------------------------------------------------

QByteArray compileStamp(const CStation& station, int targetCode, bool debug)
{
    // The stamp is a SHA-1 over the project sections that matter to the compile plus the debug
    // flag, with the target code appended in the clear. Two stamps are equal when neither the
    // compile input nor the target has changed.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QList<vp::StreamSection> sections =
        vp::ProjectStream::write(station, CAppGlobalFunc::GetDocumentInfo(), false);
    for (const vp::StreamSection& s : sections) {
        // The document's name, watch lists and breakpoints change no compiled byte.
        if (s.tag == vp::Section::Head || s.tag == vp::Section::Watch || s.tag == vp::Section::BreakPoints)
            continue;
        QByteArray body = s.body;
        // Of the hardware only what its compile reads: a download records
        // its state there, and the target still runs this compile's program.
        if (s.tag == vp::Section::Hardware)
            if (CBaseDPContainer* dp = station.GetBaseDpContainer()) {
                // The stored section body is replaced by the compile input alone. Without a
                // hardware container the full body stays in the hash.
                body.clear();
                QDataStream in(&body, QIODevice::WriteOnly);
                vp::prepareStream(in);
                dp->SaveCompileInput(in);
            }
        // Tag and length are hashed ahead of the body, so the boundaries count: moving bytes from
        // the end of one section to the start of the next changes the stamp.
        QByteArray head;
        QDataStream d(&head, QIODevice::WriteOnly);
        d << s.tag << quint32(body.size());
        hash.addData(head);
        hash.addData(body);
    }
    // A debug build and a release build of the same project must not share a stamp, so the flag is
    // part of the hash.
    const char tail[1] = {char(debug ? 1 : 0)};
    hash.addData(tail, 1);
    QByteArray stamp = hash.result();
    // Kept outside the hash so that stampTarget can read it back; one byte holds target codes up
    // to 255.
    stamp.append(char(targetCode));
    return stamp;
}

// Gives the target code of a stamp, or -1 if the length is wrong. The content of the digest is not
// checked.
int stampTarget(const QByteArray& stamp)
{
    if (stamp.size() != kStampHashBytes + 1)
        return -1;
    // The cast to unsigned matters where char is signed: code 255 would otherwise read as -1 and
    // look like a missing stamp.
    return quint8(stamp.at(kStampHashBytes));
}

// ---- the link ------------------------------------------------------------------------------

CObjMemFile* objectFile(CPOU* pou, int targetCode)
{
    // The simulator takes the x86 object whatever compile target is set; for other target codes
    // the application's setting picks the object, with PPC as the fallback.
    if (targetCode == vp::CplTarget::Simulator)
        return pou->GetX86ObjMemFile();
    switch (CAppGlobalFunc::GetCompileTarget()) {
    case vp::CompileTarget::X86: return pou->GetX86ObjMemFile();
    case vp::CompileTarget::MIPSL: return pou->GetMIPSLObjMemFile();
    default: return pou->GetPPCObjMemFile();
    }
}

// Needs a station and a layout, which are used without a null test. Problems are collected so that
// one run reports as many as it can, and the result's ok flag is set at the very end.
LinkResult linkProject(const LinkRequest& rq)
{
    LinkResult result;
    // An alias into the result, so whatever is added here is returned on the early exits too.
    QStringList& errors = result.errors;
    CStation* station = rq.station;
    const vp::Layout& layout = *rq.layout;

    // Tasks and the POUs they reach.
    const QList<CTask*>& tasks = station->Tasks().GetTaskList();
    if (tasks.size() > kMaxTasks)
        errors << QStringLiteral("%1个任务，最多%2个").arg(tasks.size()).arg(kMaxTasks);

    // Owns the loaded objects. byName points into them, and since they sit behind unique_ptr their
    // addresses hold while the queue grows.
    std::deque<std::unique_ptr<plc::isa::PvmoObject>> objects;
    // Presence of a key means the name has been handled; a null pointer means it could not be
    // loaded.
    std::map<QString, plc::isa::PvmoObject*> byName;  // upper-cased POU name
    std::deque<QString> pending;
    auto want = [&](const QString& name) { pending.push_back(key(name)); };
    for (CTask* t : tasks)
        for (const QString& p : t->GetPouList())
            want(p);
    // Walks the references breadth first. The tasks' programs seed the queue, and each object that
    // loads adds the POUs its symbols name, so a POU that nothing reaches stays out of the image.
    while (!pending.empty()) {
        const QString name = pending.front();
        pending.pop_front();
        if (name.isEmpty() || byName.count(name))
            continue;
        // Entered before loading, so POUs that refer to each other do not loop, and a name that
        // fails is reported once even if many objects ask for it.
        byName[name] = nullptr;
        CPOU* pou = findPou(station, name);
        if (!pou) {
            errors << QStringLiteral("POU“%1”不存在").arg(name);
            continue;
        }
        const QByteArray bytes = objectFile(pou, rq.targetCode)->bytes();
        auto obj = std::make_unique<plc::isa::PvmoObject>();
        std::string why;
        if (bytes.isEmpty()) {
            errors << QStringLiteral("POU“%1”没有编译结果").arg(pou->GetPOUName());
            continue;
        }
        if (!plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), *obj,
                                &why)) {
            errors << QStringLiteral("POU“%1”的目标文件无法读取：%2").arg(pou->GetPOUName(), QString::fromStdString(why));
            continue;
        }
        // An object built against another data layout cannot be combined with the placements used
        // here, so it is refused and a recompile is asked for.
        if (obj->layoutStamp != layout.stamp()) {
            errors << QStringLiteral("POU“%1”的目标文件属于另一个数据布局，需要重新编译").arg(pou->GetPOUName());
            continue;
        }
        for (const plc::isa::PvmoSymbol& s : obj->symbols)
            if (s.kind == plc::isa::SymPou)
                want(fromGbk(s.name));
        // Set after the checks have passed; the pointer stays valid when ownership moves into the
        // queue on the next step.
        byName[name] = obj.get();
        objects.push_back(std::move(obj));
    }

    plc::isa::ObjectLinker linker;
    // The queue above is unique by requested name, while this refusal concerns the objects
    // themselves, so the message uses the name stored in the object.
    for (const auto& obj : objects)
        if (!linker.add(*obj))
            errors << QStringLiteral("POU“%1”出现两次").arg(fromGbk(obj->name));

    // The image.
    plc::isa::ImageWriter writer;
    uint32_t start[8];
    for (int a = 0; a < 8; ++a)
        start[a] = layout.areaStart(a);
    writer.setAreaStarts(start);
    // Called with names in the local 8-bit encoding, which are decoded and folded to match the
    // layout's keys. An unknown name yields no address. The lambda refers to the layout, which
    // must live until the writer has finished.
    writer.setDataResolver([&layout](const std::string& name) -> std::optional<uint32_t> {
        const vp::Layout::Placement* p = layout.placement(key(fromGbk(name)));
        if (!p)
            return std::nullopt;
        // A variable located at a bit (AT %MXw.b) is that bit of its byte:
        // code reaches it through the bit address.
        return p->bit >= 0 ? plc::isa::bitAddr(p->dataOffset, quint32(p->bit)) : p->dataOffset;
    });
    // Derived from the compile stamp alone. The same number goes into the image, the program
    // information, the symbol file and the link map, so these outputs can be matched with one
    // another.
    const quint32 identity = vp::Layout::programIdentity(rq.compileStamp);
    writer.setIdentity(identity);
    writer.setLayoutStamp(layout.stamp());
    writer.setRetainSize(layout.retainSize());
    writer.setCallStackRecords(rq.debug);
    writer.setIoConfig(bytesOf(rq.ioConfig));
    plc::isa::ProgramInfo info;
    info.identity = identity;
    info.projectName = gbk(rq.projectName);
    info.projectFile = gbk(rq.projectFile);
    info.compileTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    info.workbenchVersion = gbk(rq.workbenchVersion);
    info.controllerModel = gbk(rq.controllerModel);
    writer.setProgramInfo(info);

    // The bound repeats the task limit: with too many tasks the error is already recorded, and the
    // surplus is not described.
    for (int i = 0; i < tasks.size() && i < kMaxTasks; ++i) {
        plc::isa::ImageTask t;
        t.desc = taskDesc(*tasks.at(i), i, layout, errors);
        for (const QString& p : tasks.at(i)->GetPouList()) {
            // Null for a program that failed to load. Skipping it is harmless here because its
            // error already prevents the link.
            const plc::isa::PvmoObject* obj = byName[key(p)];
            if (!obj)
                continue;
            // Names and codes are parallel lists and must be extended together.
            t.programs.push_back(obj->name);
            t.programCodes.push_back(obj->pouCode);
        }
        writer.addTask(t);
    }

    // Data initialisation: zeros, the init entries of runtime blocks, then
    // the declared values (so a declared PT of a timer survives its init).
    const quint32 T = layout.totalSize();
    // The retained data is the first part of the Memory area, given as a half-open range.
    const quint32 retainStart = layout.areaStart(vp::Area::Memory);
    const quint32 retainEnd = retainStart + layout.retainSize();
    // A cold start clears everything from the first area up to T. A warm start clears around the
    // retained range: with data from 0 to 5000 and retain from 1000 to 1200, it zeroes 0 to 1000
    // and 1200 to 5000. An empty byte list with a length stands for a run of zeros.
    writer.cold.zeros.push_back({start[0], {}, T - start[0]});
    writer.warm.zeros.push_back({start[0], {}, retainStart - start[0]});
    writer.warm.zeros.push_back({retainEnd, {}, T - retainEnd});
    auto inRetain = [&](quint32 dataOffset) { return dataOffset >= retainStart && dataOffset < retainEnd; };

    plc::isa::SymbolFile sdb;
    sdb.identity = identity;
    SdbTypes types(sdb);
    LinkMap& map = result.map;
    // Read-only (CONSTANT) variables by qualified name; PERSISTENT ones,
    // which a cold reset keeps, in the image's persistent list.
    QSet<QString> readOnly;
    std::vector<plc::isa::PersistentEntry> persistent;
    for (CGlobalVarContainer* group : station->GroupList())
        for (CBaseDB* var : group->GetVarList()) {
            vp::Layout::Location where;
            // Variables without a place in the layout have no address to protect or to keep.
            if (!var || !layout.locate(var, where))
                continue;
            if (var->GetAccess())
                readOnly.insert(key(where.path));
            // Persistence is honoured inside the retained part of the Memory area. A size of 0 is
            // raised to 1, so that an entry covers at least one byte.
            if (var->GetRetain() == vp::Retain::Persistent && where.area == vp::Area::Memory &&
                inRetain(where.dataOffset))
                persistent.push_back({gbk(key(where.path)), where.area, where.offset, std::max<quint32>(where.size, 1)});
        }
    writer.setPersistent(persistent);
    for (const vp::Layout::Placement& p : layout.placements()) {
        vp::Layout::TypeInfo type;
        // A placement whose type cannot be resolved gets no symbol, no link map entry and no init
        // call.
        if (!vp::Layout::typeInfo(p.typeText, type))
            continue;
        // Temporary data is marked as not accessible, constants as readable, the rest as readable
        // and writable. Members of a structure or FB take over the access of the variable they
        // belong to.
        const std::string access = p.area == vp::Area::Temp             ? "n"
                                   : readOnly.contains(p.qualifiedName) ? "r"
                                                                        : "rw";
        plc::isa::SdbVariable v;
        v.type = types.index(type);
        v.access = access;
        v.area = p.area;
        // A BIT place counts bits; a BIT of its own holds its value in bit 0.
        v.offset = type.bit || p.bit >= 0 ? quint32(p.offset) * 8 + quint32(std::max(p.bit, 0)) : quint32(p.offset);
        v.name = gbk(p.qualifiedName);
        sdb.variables.push_back(v);
        map.data[p.qualifiedName] = LinkMap::Data{p.area, quint32(p.offset), p.bit, quint32(p.size), p.typeText};

        // Looks for a native routine named after the type plus "init"; for type TON that is
        // "TONinit". A type without one needs no call. The name is taken from the native table, so
        // its own spelling is what the image records.
        auto initEntry = [&](const QString& typeName, quint32 dataOffset) {
            const std::string entry = gbk(key(typeName)) + "init";
            const int row = plc::isa::findNative(entry);
            if (row < 0)
                return;
            const std::string name = plc::isa::nativeSignatures()[size_t(row)].name;
            writer.cold.calls.push_back({dataOffset, name});
            // A block in retained memory is not initialised on a warm start, as that would wipe
            // the state the retain range is there to keep.
            if (!inRetain(dataOffset))
                writer.warm.calls.push_back({dataOffset, name});
        };
        if (type.typeId == vp::TypeId::FBInstance)
            initEntry(type.canonical, p.dataOffset);
        // Members are listed as symbols of their own, and nested FB instances get their init call
        // after the enclosing block's call.
        if (type.typeId == vp::TypeId::Struct || type.typeId == vp::TypeId::FBInstance)
            forEachMember(type.canonical, p.qualifiedName, 0, 0,
                          [&](const QString& path, const vp::Layout::Member& m, int byteOffset) {
                              vp::Layout::TypeInfo mt;
                              if (!vp::Layout::typeInfo(m.typeText, mt))
                                  return;
                              plc::isa::SdbVariable mv;
                              mv.type = types.index(mt);
                              mv.access = access;
                              mv.area = p.area;
                              // Bytes first, then scaled for bits: a variable at 100 with a bit
                              // member at byte 2, bit 3 gives 102 * 8 + 3 = 819.
                              const quint32 bytes = quint32(p.offset + byteOffset);
                              mv.offset = m.bit >= 0 ? bytes * 8 + quint32(m.bit) : bytes;
                              mv.name = gbk(path);
                              sdb.variables.push_back(mv);
                              if (m.typeId == vp::TypeId::FBInstance)
                                  initEntry(m.typeText, p.dataOffset + quint32(byteOffset));
                          });
    }

    // Declared values: the members' values of every structure and FB type
    // (depth first), then the variable's own value, which may be a list of
    // member values "(PT := T#1s, IN := TRUE)" that overrides the types'.
    // Bits are collected per byte and written after the other values.
    std::vector<plc::isa::InitRun> values;
    std::map<quint32, quint8> bitBytes;  // data offset -> bits set
    // Records one elementary value at its data offset. A value that does not fit its type becomes
    // a warning and is left out, so the variable keeps what the earlier initialisation gave it.
    auto put = [&](quint32 dataOffset, int bit, const vp::Layout::TypeInfo& type, const QString& text,
                   const QString& path) {
        QString problem;
        const QByteArray bytes = initialBytes(type, text, &problem);
        if (!problem.isEmpty())
            result.warnings << QStringLiteral("变量%1：%2").arg(path, problem);
        if (bytes.isEmpty())
            return;
        // Neighbouring bits share a byte, so they are merged instead of being written as runs that
        // would overwrite each other. Bits 0 and 3 set give 0x09; a later FALSE for bit 3 leaves
        // 0x01, which lets a variable's own value override its type's.
        if (bit >= 0 || type.bit) {
            const quint8 mask = quint8(1u << std::max(bit, 0));
            quint8& b = bitBytes[dataOffset];
            b = bytes.at(0) ? quint8(b | mask) : quint8(b & ~mask);
            return;
        }
        values.push_back({dataOffset, bytesOf(bytes), 0});
    };
    // Writes the initial values declared inside a structure or FB type, for one instance that
    // starts at the given offset.
    std::function<void(const QString&, quint32, const QString&, int)> typeValues =
        [&](const QString& typeText, quint32 at, const QString& path, int depth) {
            if (depth > 32)
                return;
            QList<vp::Layout::Member> members;
            if (!vp::Layout::members(typeText, members))
                return;
            // User types are searched before library types. If the result is no structure type,
            // the name is looked up as a POU, whose local variables carry the declarations.
            CBaseType* named = station->UserTypes().LookupUserType(typeText);
            if (!named)
                named = station->LibTypeMap().value(key(typeText));
            auto* structType = qobject_cast<CStructType*>(named);
            CPOU* fb = structType ? nullptr : findPou(station, typeText);
            for (const vp::Layout::Member& m : qAsConst(members)) {
                CBaseDB* decl = nullptr;
                if (structType)
                    structType->LookupMember(m.name, decl);
                else if (fb && fb->GetLocalVarContainer())
                    fb->GetLocalVarContainer()->Lookup(m.name, decl);
                const QString memberPath = path + QLatin1Char('.') + m.name.toUpper();
                vp::Layout::TypeInfo mt;
                if (!vp::Layout::typeInfo(m.typeText, mt))
                    continue;
                // A nested structure or FB takes its values from its own type, at the summed
                // offset; an elementary member uses the text of its declaration, if it has one.
                if (m.bit < 0 && (mt.typeId == vp::TypeId::Struct || mt.typeId == vp::TypeId::FBInstance))
                    typeValues(m.typeText, at + quint32(m.offset), memberPath, depth + 1);
                else if (decl && !decl->GetInitValue().trimmed().isEmpty())
                    put(at + quint32(m.offset), m.bit, mt, decl->GetInitValue(), memberPath);
            }
        };
    // "(A := 1, B := (X := 2))": member values of a structure or FB variable.
    std::function<void(const vp::Layout::TypeInfo&, quint32, const QString&, const QString&, int)> listValues =
        [&](const vp::Layout::TypeInfo& type, quint32 at, const QString& text, const QString& path, int depth) {
            QString inner = text.trimmed();
            // Text without enclosing brackets cannot be a member list. It costs a warning, and the
            // values from the type remain in force.
            if (depth > 32 || !inner.startsWith(QLatin1Char('(')) || !inner.endsWith(QLatin1Char(')'))) {
                result.warnings << QStringLiteral("变量%1：初始值“%2”不是%3类型的值").arg(path, text, type.canonical);
                return;
            }
            inner = inner.mid(1, inner.size() - 2);
            QStringList items;
            // Splits at commas that lie outside brackets and quotes. "A := 1, B := (X := 2, Y :=
            // 3)" gives two items, as the comma before Y is at level 1.
            int level = 0, from = 0;
            bool quoted = false;
            for (int i = 0; i <= inner.size(); ++i) {
                // The loop runs one step past the end and sees a comma there, so the last item is
                // stored without separate code.
                const QChar c = i < inner.size() ? inner.at(i) : QLatin1Char(',');
                if (c == QLatin1Char('\'') )
                    quoted = !quoted;
                else if (!quoted && c == QLatin1Char('('))
                    ++level;
                else if (!quoted && c == QLatin1Char(')'))
                    --level;
                else if (!quoted && level == 0 && c == QLatin1Char(',')) {
                    items << inner.mid(from, i - from);
                    from = i + 1;
                }
            }
            for (const QString& item : qAsConst(items)) {
                // The first ":=" belongs to this member; later ones are part of a nested list and
                // stay in the value.
                const int assign = item.indexOf(QLatin1String(":="));
                vp::Layout::PathInfo member;
                const QString name = item.left(std::max(assign, 0)).trimmed();
                // A bad or unknown member costs a warning, and the remaining items are still
                // applied.
                if (assign <= 0 || !vp::Layout::resolvePath(type.canonical, QLatin1Char('.') + name, member)) {
                    result.warnings << QStringLiteral("变量%1：初始值“%2”不是%3类型的值").arg(path, text, type.canonical);
                    continue;
                }
                const QString value = item.mid(assign + 2).trimmed();
                const QString memberPath = path + QLatin1Char('.') + name.toUpper();
                if (member.type.typeId == vp::TypeId::Struct || member.type.typeId == vp::TypeId::FBInstance)
                    listValues(member.type, at + quint32(member.byteOffset), value, memberPath, depth + 1);
                else
                    put(at + quint32(member.byteOffset), member.bit, member.type, value, memberPath);
            }
        };
    // Type values are recorded before the variable's own text. That order must stay: later entries
    // replace earlier ones at the same place, so "(PT := T#1s)" wins over the default from the
    // type.
    auto declared = [&](CBaseDB* var) {
        if (!var)
            return;
        vp::Layout::Location where;
        if (!layout.locate(var, where))
            return;
        const bool composed = where.type.typeId == vp::TypeId::Struct || where.type.typeId == vp::TypeId::FBInstance;
        if (composed)
            typeValues(where.type.canonical, where.dataOffset, where.path, 0);
        const QString text = var->GetInitValue().trimmed();
        if (text.isEmpty())
            return;
        if (composed)
            listValues(where.type, where.dataOffset, text, where.path, 0);
        else
            put(where.dataOffset, where.bit, where.type, text, where.path);
    };
    for (CGlobalVarContainer* group : station->GroupList())
        for (CBaseDB* var : group->GetVarList())
            declared(var);
    // Programs have placed variables of their own. The declarations of an FB take effect through
    // its instances, by way of typeValues.
    for (CPOU* pou : station->POUs().InOrder())
        if (pou->GetPOUType() == vp::PouType::Program)
            if (CLocalVarContainer* vars = pou->GetLocalVarContainer())
                for (CBaseDB* var : vars->AllVars())
                    declared(var);
    // Each collected byte is written whole. Bits in it that no declaration mentioned are 0, in
    // line with the zero runs that come before.
    for (const auto& [offset, bits] : bitBytes)
        values.push_back({offset, plc::isa::Bytes{bits}, 0});
    // A cold start applies the complete list; a warm start leaves out values that begin in the
    // retained range, so retained variables keep their contents.
    for (const plc::isa::InitRun& run : values) {
        writer.cold.values.push_back(run);
        if (!inRetain(run.dataOffset))
            writer.warm.values.push_back(run);
    }

    // What the previous link knew: slots, and whether this image may replace
    // it online (no variable moved or changed type, T, the function count
    // and the task set unchanged).
    QStringList taskNames;
    for (CTask* t : tasks)
        taskNames << t->GetName();
    // A previous map with layout stamp 0 is treated as no usable earlier link.
    bool online = rq.previous && rq.previous->layoutStamp != 0;
    // Keeps the first reason: once a refusal has been recorded, later calls leave the text alone,
    // and online is not set back to true anywhere.
    auto refuse = [&](const QString& why) {
        if (online || result.refusal.isEmpty())
            result.refusal = why;
        online = false;
    };
    if (!online)
        refuse(QStringLiteral("没有可替换的先前链接结果"));
    if (rq.previous) {
        result.baseIdentity = rq.previous->identity;
        // Functions known from the previous link are to keep their slot numbers. These hints are
        // passed on even if an online change has already been refused.
        for (const auto& [name, slot] : rq.previous->slotOf)
            writer.keepSlots[gbk(name)] = slot;
        writer.minFunctionCount = rq.previous->functionCount;
        if (rq.previous->forceOffset != T)
            refuse(QStringLiteral("数据区大小改变"));
        // Compares names and their order, so swapping two tasks is a change as well.
        if (rq.previous->tasks != taskNames)
            refuse(QStringLiteral("任务配置改变"));
        // A variable that has disappeared does not refuse the change; one that is still there must
        // have the same area, offset, bit and type.
        for (const auto& [name, d] : rq.previous->data) {
            auto now = map.data.find(name);
            if (now != map.data.end() &&
                (now->second.area != d.area || now->second.offset != d.offset || now->second.bit != d.bit ||
                 now->second.type != d.type))
                refuse(QStringLiteral("变量%1的位置或类型改变").arg(name));
        }
        // Variables new since the previous link get their values when the
        // image replaces it online: zeros, then their declared values as data
        // initialisation writes them.
        for (const vp::Layout::Placement& p : layout.placements()) {
            // New means that the qualified name is missing from the previous map. Variables that
            // existed before get no run here, so their current contents are not reset through this
            // list.
            if (rq.previous->data.count(p.qualifiedName))
                continue;
            const quint32 size = quint32(std::max(p.size, 1));
            writer.newVariables.push_back({p.dataOffset, {}, size});
            // Picks the runs lying wholly inside the variable. For a variable at 200 of size 8, a
            // 4-byte run at 204 is taken and one at 206 is not. The end is computed in 64 bits so
            // that it cannot wrap.
            for (const plc::isa::InitRun& run : values)
                if (run.dataOffset >= p.dataOffset && run.dataOffset + run.bytes.size() <= quint64(p.dataOffset) + size)
                    writer.newVariables.push_back(run);
        }
    }

    std::vector<plc::isa::LinkProblem> problems;
    // The short circuit matters: with errors from the steps above the linker is not run, as some
    // of the objects it needs may be missing.
    const bool linked = errors.isEmpty() && linker.link(writer, problems);
    // The conditional picks the list itself, so a problem goes to errors or warnings by its
    // severity.
    for (const plc::isa::LinkProblem& p : problems)
        (p.error ? errors : result.warnings) << fromGbk(p.text);
    if (!linked || !errors.isEmpty())
        return result;

    plc::isa::ImageWriter::Output out;
    std::string why;
    if (!writer.build(out, &why)) {
        errors << QString::fromStdString(why);
        return result;
    }
    // The function count is known after the build, so this last condition for an online change
    // cannot be tested earlier.
    if (rq.previous && out.functionCount != rq.previous->functionCount)
        refuse(QStringLiteral("函数表大小改变"));
    if (online)
        result.refusal.clear();

    result.bootFile = bytesOf(out.bootFile);
    result.symbolFile = bytesOf(plc::isa::writeSymbolFile(sdb));
    MemoryImage mem;
    mem.image = bytesOf(out.image);
    mem.taskList = bytesOf(out.taskList);
    mem.ioDescription = bytesOf(out.ioDescription);
    mem.programInfo = bytesOf(out.programInfo);
    mem.ioConfig = rq.ioConfig;
    // Stored so that a reader of the memory image can tell which compile and which target it came
    // from.
    mem.compileStamp = rq.compileStamp;
    result.memoryImage = writeMemoryImage(mem);

    map.layoutStamp = layout.stamp();
    map.identity = identity;
    map.forceOffset = T;
    map.functionCount = out.functionCount;
    map.tasks = taskNames;
    map.onlineChange = online;
    // One code per task, in the order of the task names, as readLinkMap expects: 2 when the image
    // may replace the running one online, otherwise 1.
    for (int i = 0; i < taskNames.size(); ++i)
        map.taskUpdates.push_back(online ? 2 : 1);
    for (const auto& [name, slot] : out.slotOf)
        map.slotOf[fromGbk(name)] = slot;
    // The size is looked up under the encoded name before conversion; the link map itself is keyed
    // by the decoded one.
    for (const auto& [name, offset] : out.functionOffsets)
        map.functions[fromGbk(name)] = LinkMap::Function{offset, out.functionSizes[name]};
    for (const auto& [name, offset] : out.literalOffsets)
        map.literals[fromGbk(name)] = offset;
    // Set once the outputs and the map are complete, so earlier returns leave it unset here.
    result.ok = true;
    return result;
}

}  // namespace vp::compile
