// Canonical text of a tree, for tests that compare tree shapes and for the
// record of the last compile. It never trusts the tree: shared nodes, cycles
// and absurd depths are printed as marks instead of being followed.

#include "Internal.h"

#include <base/Local8.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace vp::xcg {
namespace {

namespace k = vp::xcg::kind;

// Lies 100 levels beyond the limit of the tree check, so a tree refused for its nesting still
// prints past the point where it was refused.
constexpr int kDumpDepth = kMaxNesting + 100;

// Indexed by kind number, so the order must follow the numbering. A nullptr marks a number without
// a name, which NodeName() prints as a number.
const char* const kNames[k::Last + 1] = {
    "PouBegin", "LocalDecl", "BlockBegin", "BlockEnd", "If", "IfElse", nullptr, "While", "Repeat", nullptr,
    "Exit", nullptr, "Return", "Call", "Jump", "Empty", "Assign", "ParamAddr", "GlobalAddr", "LocalAddr",
    "Const", "SymbolValue", "LogicNot", "BitNot", "ConvFrom1", "ConvFrom2", "ConvFrom3", "ConvFrom4",
    "ConvFrom5", "ConvFrom6", "ConvFrom7", "ConvFrom8", "ConvFrom9", "ConvFrom10", "ConvFrom11", "MemRead",
    "Negate", nullptr, "ArgCell", "LogicAnd", "LogicOr", "LogicXor", "Add", "Sub", "AddrAdd", "AddrSub",
    "BitAddr", nullptr, "Mul", "Div", "Mod", "BitAnd", "BitOr", "BitXor", "Shl", "Shr", "Rol", "Ror", "Eq",
    "Ne", "Ge", "Gt", "Le", "Lt", "Select", "Data", "ConvFrom12", "ConvFrom13", "PouEnd",
};

// Operand slots that hold statement chains rather than values.
bool isChainSlot(int kind, int slot)
{
    // Must agree with the slots that Checker::statement walks as chains. A chain slot missing here
    // would print its first statement as an operand and lose those linked behind it.
    switch (kind) {
    case k::If:
    case k::While:
        return slot == 1;
    case k::IfElse:
        return slot == 1 || slot == 2;
    case k::Repeat:
        return slot == 0;
    default:
        return false;
    }
}

bool holdsSymbol(int kind)
{
    // For these kinds the node's value is read as a symbol pointer. A kind listed here by mistake
    // would have its plain value dereferenced.
    return kind == k::PouBegin || kind == k::LocalDecl || kind == k::ParamAddr || kind == k::GlobalAddr ||
           kind == k::LocalAddr || kind == k::SymbolValue;
}

QString constText(const tagXcgTreeNode* n)
{
    // Cuts the value down to its type before printing, so bits above the width do not show: 0x1FF
    // prints as -1 for Int8 and as 255 for UInt8.
    const quint64 v = n->value;
    switch (n->valueType) {
    case vt::Int8:
        return QString::number(qint8(v & 0xFF));
    case vt::Int16:
        return QString::number(qint16(v & 0xFFFF));
    case vt::Int32:
        return QString::number(qint32(v & 0xFFFFFFFFu));
    case vt::Int64:
        return QString::number(qint64(v));
    case vt::UInt8:
    case vt::Bool:
    case vt::Bit:
        return QString::number(v & 0xFF);
    case vt::UInt16:
        return QString::number(v & 0xFFFF);
    case vt::UInt32:
    case vt::Address:
        return QString::number(v & 0xFFFFFFFFu);
    case vt::Real32: {
        const quint32 bits = quint32(v & 0xFFFFFFFFu);
        float f;
        // Copies the bit pattern; a cast would convert the number instead. Seventeen digits are
        // enough to tell any two doubles apart, and a float of 0.1 prints as 0.10000000149011612.
        std::memcpy(&f, &bits, sizeof f);
        return QString::asprintf("%.17g", double(f));
    }
    case vt::Real64: {
        double d;
        std::memcpy(&d, &v, sizeof d);
        return QString::asprintf("%.17g", d);
    }
    default:
        return QString::number(v);
    }
}

// Escapes line breaks and other control characters so that a literal cannot split its line in the
// dump; character 1 becomes \x01.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        }
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// chain() prints one line per statement and inlineText() writes a statement's operands into that
// line. Both share m_seen, so a node met a second time on either way is cut off as "<again>".
// Targets are collected before printing starts, because an Empty may be printed before the Jump
// that refers to it. An object serves for one dump, as its marks and labels are not reset.
class Dumper {
public:
    explicit Dumper(const tagXcgTreeNode* first) { collectTargets(first); }

    void chain(const tagXcgTreeNode* first, int indent, int depth)
    {
        const QString pad(indent, QLatin1Char(' '));
        if (depth > kDumpDepth) {
            m_lines << pad + QStringLiteral("...");
            return;
        }
        for (const tagXcgTreeNode* n = first; n; n = n->next) {
            if (!m_seen.insert(n).second) {
                m_lines << pad + QStringLiteral("<again>");
                // Ends the chain here: following next from a repeated node could loop without end.
                return;
            }
            // Passes false because the node was marked just above; with true it would print as
            // "<again>".
            m_lines << pad + inlineText(n, depth, false);
            bool elseDone = false;
            for (int slot = 0; slot < 3; ++slot) {
                if (!isChainSlot(n->kind, slot) || !n->child[slot])
                    continue;
                if (n->kind == k::IfElse && slot == 2 && !elseDone) {
                    m_lines << pad + QStringLiteral("else");
                    elseDone = true;
                }
                // Nested statements follow their parent's line, indented by two more spaces.
                chain(n->child[slot], indent + 2, depth + 1);
            }
        }
    }

    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    // Jump targets get labels in the order they are first mentioned.
    void collectTargets(const tagXcgTreeNode* first)
    {
        std::unordered_set<const tagXcgTreeNode*> seen;
        // Uses its own stack instead of recursion, so depth costs no call stack, and the seen set
        // stops cycles. Null links are pushed too and dropped when popped.
        std::vector<const tagXcgTreeNode*> todo{first};
        while (!todo.empty()) {
            const tagXcgTreeNode* n = todo.back();
            todo.pop_back();
            if (!n || !seen.insert(n).second)
                continue;
            if (n->kind == k::Jump && n->partner)
                m_targets.insert(n->partner);
            todo.push_back(n->next);
            for (const tagXcgTreeNode* c : n->child)
                todo.push_back(c);
        }
    }

    QString label(const tagXcgTreeNode* target)
    {
        auto it = m_labels.find(target);
        // Numbers are given out while printing, so they do not depend on addresses or on the order
        // of the target set, and equal trees get equal labels.
        if (it == m_labels.end())
            it = m_labels.emplace(target, int(m_labels.size()) + 1).first;
        return QStringLiteral(" L%1").arg(it->second);
    }

    QString inlineText(const tagXcgTreeNode* n, int depth, bool checkSeen)
    {
        if (checkSeen && !m_seen.insert(n).second)
            return QStringLiteral("<again>");
        if (depth > kDumpDepth)
            return QStringLiteral("...");
        QString s = NodeName(n->kind) + QLatin1Char('/') + QString::number(int(n->valueType));
        if (holdsSymbol(n->kind)) {
            const auto* symbol = valuePointer<const tagXcgSymbol>(n);
            s += QStringLiteral(" @") + detail::symbolText(symbol);
        } else if (n->kind == k::Const) {
            s += QLatin1Char(' ') + constText(n);
        } else if (n->kind == k::Data) {
            const auto* block = valuePointer<const tagXcgDataBlock>(n);
            if (!block || !block->bytes)
                s += QStringLiteral(" <no block>");
            else
                s += QLatin1Char(' ') +
                     quoted(vp::local8::decode(reinterpret_cast<const char*>(block->bytes), int(block->count)));
        } else if (n->kind == k::Jump) {
            // A Jump without a partner shows "L?". An Empty gets its label only if some Jump leads
            // to it.
            s += n->partner ? label(n->partner) : QStringLiteral(" L?");
        } else if (n->kind == k::Empty && m_targets.count(n)) {
            s += label(n);
        }

        // Operands in slot order; an empty slot before a filled one shows as '-'.
        int lastValueSlot = -1;
        // Looks for the last filled value slot, so that empty slots after it are left out. A Call
        // without arguments but with a callee prints as "Call/0(- GlobalAddr/7 @name)".
        for (int slot = 0; slot < 3; ++slot)
            if (n->child[slot] && !isChainSlot(n->kind, slot))
                lastValueSlot = slot;
        if (lastValueSlot < 0)
            return s;
        QStringList parts;
        for (int slot = 0; slot <= lastValueSlot; ++slot) {
            // chain() prints these bodies as lines of their own. A Repeat therefore shows just its
            // condition in the brackets.
            if (isChainSlot(n->kind, slot))
                continue;
            parts << (n->child[slot] ? inlineText(n->child[slot], depth + 1, true) : QStringLiteral("-"));
        }
        return s + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    QStringList m_lines;
    std::unordered_set<const tagXcgTreeNode*> m_seen;
    std::unordered_set<const tagXcgTreeNode*> m_targets;
    std::unordered_map<const tagXcgTreeNode*, int> m_labels;
};

}  // namespace

QString NodeName(int kind)
{
    // Takes any number, including negative ones and gaps in the table: kind 6 gives "Kind6". Error
    // messages can thus name an unknown kind.
    if (kind >= 0 && kind <= k::Last && kNames[kind])
        return QString::fromLatin1(kNames[kind]);
    return QStringLiteral("Kind%1").arg(kind);
}

QString DumpTree(const tagXcgTreeNode* first)
{
    // No tree gives an empty string, not an error.
    if (!first)
        return QString();
    Dumper d(first);
    d.chain(first, 0, 0);
    return d.text();
}

}  // namespace vp::xcg
