// The tree check that runs before anything is emitted. A tree that passes has
// every operand the lowering expects, links that can be walked without loops,
// and value types that a register can carry.

#include "Internal.h"

#include <base/Local8.h>
#include <plcvm/isa/Pvmo.h>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace vp::xcg::detail {

// Remembers which tree records were reached, with one bit per arena granule of kArenaAlign bytes.
// m_bits gets one empty vector per span here; its words are allocated at the first mark in that
// span, so a span without marked nodes costs no bit storage. Since m_bits takes its size from
// m_spans, m_spans has to be the earlier member in the class.
VisitMarks::VisitMarks() : m_spans(arenaSpans()), m_bits(m_spans.size()) {}

int VisitMarks::spanOf(quintptr p) const
{
    // The comparison with base comes first because quintptr is unsigned: for an address below the
    // span, p - base would wrap to a huge number.
    auto holds = [&](int i) { return p >= m_spans[size_t(i)].base && p - m_spans[size_t(i)].base < m_spans[size_t(i)].used; };
    // Records of one tree lie close together: the last span mostly answers.
    if (m_last >= 0 && holds(m_last))
        return m_last;
    // The search needs the spans sorted by ascending base. With bases 100, 200 and 300 and p =
    // 250, upper_bound finds index 2, so index 1 is the candidate, and holds() then tests whether
    // 50 lies below the used size of that span.
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), p,
                               [](quintptr v, const ArenaSpan& s) { return v < s.base; });
    // Every span starts above p, so there is no candidate and stepping back by one would give
    // index -1.
    if (it == m_spans.begin())
        return -1;
    const int i = int(it - m_spans.begin()) - 1;
    if (!holds(i))
        return -1;
    // Cached for the next query; a miss leaves the previous span in place.
    m_last = i;
    return i;
}

// Returns true the first time a record is marked and false after that, which is how Checker::enter
// detects a node that is reached twice.
bool VisitMarks::mark(const void* record)
{
    const auto p = reinterpret_cast<quintptr>(record);
    const int span = spanOf(p);
    const quint64 offset = span < 0 ? 0 : p - m_spans[size_t(span)].base;
    // The bitmap has one bit per aligned granule, so an address outside the spans, or one that is
    // not aligned within its span, goes into a pointer set instead. Sharing a granule's bit
    // between two addresses would report a false repeat.
    if (span < 0 || offset % kArenaAlign != 0)
        return m_outside.insert(record).second;
    std::vector<quint64>& bits = m_bits[size_t(span)];
    // Rounds up to whole 64-bit words: 130 granules need (130 + 63) / 64 = 3 words.
    if (bits.empty())
        bits.assign(size_t((m_spans[size_t(span)].used / kArenaAlign + 63) / 64), 0);
    // Granule 70, for example, is bit 6 of word 1.
    const quint64 granule = offset / kArenaAlign;
    quint64& word = bits[size_t(granule / 64)];
    const quint64 bit = quint64(1) << (granule % 64);
    if (word & bit)
        return false;
    word |= bit;
    return true;
}

// Chooses between bitmap and pointer set by the same test as mark(); the two must stay in step, or
// a marked record would be looked up in the wrong place.
bool VisitMarks::marked(const void* record) const
{
    const auto p = reinterpret_cast<quintptr>(record);
    const int span = spanOf(p);
    const quint64 offset = span < 0 ? 0 : p - m_spans[size_t(span)].base;
    if (span < 0 || offset % kArenaAlign != 0)
        return m_outside.count(record) != 0;
    const std::vector<quint64>& bits = m_bits[size_t(span)];
    // The words are allocated by the first mark in a span, so an empty vector means that nothing
    // there was marked.
    if (bits.empty())
        return false;
    const quint64 granule = offset / kArenaAlign;
    return (bits[size_t(granule / 64)] >> (granule % 64)) & 1;
}

namespace {

namespace k = vp::xcg::kind;

// How an operand relates to the node that holds it.
enum class Role {
    Same,     // the node's own value type (integers may differ: canonicalised)
    Integer,  // any integer-like value (offsets, counts, conditions)
    Address,  // exactly an address (value type 7)
    Source,   // the source type of a conversion
};

// Kinds that valueBody refuses in a value position. Call is left out because it may stand as a
// statement or as a value, and ArgCell because it gets its own message.
bool isStatementKind(int kind)
{
    switch (kind) {
    case k::PouBegin:
    case k::LocalDecl:
    case k::BlockBegin:
    case k::BlockEnd:
    case k::If:
    case k::IfElse:
    case k::While:
    case k::Repeat:
    case k::Exit:
    case k::Return:
    case k::Jump:
    case k::Empty:
    case k::Assign:
    case k::PouEnd:
        return true;
    default:
        return false;
    }
}

bool isConversion(int kind)
{
    // The last two conversion kinds are numbered apart from the consecutive run of the first
    // eleven, so they are tested one by one.
    return (kind >= k::ConvFrom1 && kind <= k::ConvFrom11) || kind == k::ConvFrom12 || kind == k::ConvFrom13;
}

int conversionSource(int kind)
{
    // In the consecutive run the kind number is the source value type plus 23: ConvFrom1 is kind
    // 24 and gives 1, ConvFrom11 is kind 34 and gives 11. Renumbering the kinds would break this.
    return kind == k::ConvFrom12 ? vt::Int64 : kind == k::ConvFrom13 ? vt::UInt64 : kind - 23;
}

bool isComparison(int kind)
{
    // Relies on the comparison kinds being numbered without a gap from Eq to Lt.
    return kind >= k::Eq && kind <= k::Lt;
}

const tagXcgSymbol* symbolOf(const tagXcgTreeNode* n)
{
    return valuePointer<const tagXcgSymbol>(n);
}

quint8 symbolVt(const tagXcgSymbol* s)
{
    // A missing symbol or type gives 0, so a symbol can be recorded even when nothing is known
    // about its type.
    if (!s || !s->type)
        return 0;
    return isBlockType(s->type) ? quint8(vt::Block) : s->type->valueType;
}

QString nodeLabel(const tagXcgTreeNode* n)
{
    return QStringLiteral("%1/%2").arg(NodeName(n->kind)).arg(int(n->valueType));
}

// Walks the tree recursively and stops at the first failure. enter() pushes a step onto m_path and
// leave() pops it once the node has passed; after a failure the callers return at once without
// popping, since the error text has already been built. The facts are filled during the same walk,
// so they are incomplete when run() returns a code other than 0. What depends on nodes further on,
// such as jump targets, is queued and checked after the walk.
class Checker {
public:
    Checker(bool debug, TreeFacts& facts) : m_debug(debug), m_facts(facts) {}

    int run(const tagXcgTreeNode* root, QString* error);

private:
    struct Step {
        const tagXcgTreeNode* node;
        int slot;   // operand slot in the parent; -1 in the top-level chain
        int index;  // statement or argument number (1-based); 0 for a plain operand
        bool arg;
    };
    // A Jump or block mark whose partner is checked once the whole tree
    // was seen; its path is kept as steps and written only on a failure.
    struct Pending {
        const tagXcgTreeNode* node;
        std::vector<Step> steps;
    };

    static QString pathText(const std::vector<Step>& steps);
    QString path() const { return pathText(m_path); }
    bool fail(const QString& message, int code = result::MalformedTree);
    bool enter(const tagXcgTreeNode* n, int slot, int index, int depth, bool arg = false);
    void leave() { m_path.pop_back(); }
    bool noOperands(const tagXcgTreeNode* n, int from = 0);
    bool needSymbol(const tagXcgTreeNode* n);
    bool chain(const tagXcgTreeNode* first, int slot, int depth);
    bool statement(const tagXcgTreeNode* n, int depth);
    bool statementSlot(const tagXcgTreeNode* n, int slot, int depth);
    // Checks the operand in `slot` of n; false after a failure.
    bool operand(const tagXcgTreeNode* n, int slot, Role role, int expect, int depth);
    // Checks a node in a value position; its result value type, or -1 after a failure.
    int value(const tagXcgTreeNode* n, int slot, int index, int depth, bool arg = false);
    int valueBody(const tagXcgTreeNode* n, int depth);
    bool fits(const tagXcgTreeNode* holder, int got, Role role, int expect);

    bool call(const tagXcgTreeNode* n, int depth, bool asValue);
    bool noCalleeUse(const tagXcgTreeNode* n, const tagXcgSymbol* s);
    void noteData(const tagXcgSymbol* s);
    void addSymbol(quint8 kind, quint8 vt, const std::string& name);

    bool m_debug;
    TreeFacts& m_facts;
    const tagXcgTreeNode* m_root = nullptr;
    std::vector<Step> m_path;
    VisitMarks m_visited;
    std::unordered_set<const tagXcgSymbol*> m_declared;
    // Keyed by symbol kind and name, so one name may appear once under each kind.
    std::set<std::pair<int, std::string>> m_symbolSeen;
    std::unordered_set<std::string> m_literalSeen;
    std::vector<Pending> m_jumps;
    std::vector<Pending> m_blocks;
    // Number of While and Repeat bodies around the current statement; Exit needs at least one.
    int m_loops = 0;
    int m_code = 0;
    QString m_error;
};

QString Checker::pathText(const std::vector<Step>& steps)
{
    // A deep path keeps its head and its tail; the middle says how much is left out.
    constexpr size_t kHead = 6, kTail = 6;
    QStringList parts;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Up to 13 steps are written in full, since dropping a single step for a marker would
        // shorten nothing. With 14 steps, the first 6 and last 6 remain and "(2 levels)" stands
        // between them. The size test comes first, which also keeps the subtraction of kTail from
        // wrapping.
        if (steps.size() > kHead + kTail + 1 && i >= kHead && i < steps.size() - kTail) {
            if (i == kHead)
                parts << QStringLiteral("(%1 levels)").arg(steps.size() - kHead - kTail);
            continue;
        }
        const Step& s = steps[i];
        QString where;
        if (s.slot >= 0)
            where = QStringLiteral("child %1 ").arg(s.slot);
        if (s.arg)
            where += QStringLiteral("arg %1 ").arg(s.index);
        else if (s.index > 0)
            where += QStringLiteral("stmt %1 ").arg(s.index);
        parts << where + nodeLabel(s.node);
    }
    return parts.join(QStringLiteral(" > "));
}

// Returns false so that a check can end with "return fail(...)". The path is turned into text
// here, so fail() has to be called while the offending node is still on m_path.
bool Checker::fail(const QString& message, int code)
{
    // The first failure wins; a later call during unwinding changes neither the code nor the text.
    if (m_code == 0) {
        m_code = code;
        const QString where = path();
        m_error = where.isEmpty() ? message : message + QStringLiteral(" at ") + where;
    }
    return false;
}

bool Checker::enter(const tagXcgTreeNode* n, int slot, int index, int depth, bool arg)
{
    // Pushed before the checks, so that a failure below already names this node.
    m_path.push_back(Step{n, slot, index, arg});
    // Bounds the recursion of the checker itself. Statements of one chain share a depth, so a long
    // chain does not count as nesting.
    if (depth > kMaxNesting)
        return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting), result::TooComplex);
    // Catches cycles through next as well as through operands, since both lead to a node that is
    // already marked. This is what makes the walk end on a malformed tree.
    if (!m_visited.mark(n))
        return fail(QStringLiteral("node reached twice (a cycle or a shared subtree)"));
    if (!k::isBuilt(n->kind))
        return fail(QStringLiteral("unknown node kind %1").arg(int(n->kind)));
    if (n->valueType < 0 || n->valueType > vt::Block)
        return fail(QStringLiteral("value type %1 outside 0..14").arg(int(n->valueType)));
    return true;
}

// Slots from `from` upwards must be empty; a caller with two operands passes 2 and so has just the
// last slot tested.
bool Checker::noOperands(const tagXcgTreeNode* n, int from)
{
    for (int i = from; i < 3; ++i)
        if (n->child[i])
            return fail(QStringLiteral("%1 must not have an operand in slot %2").arg(NodeName(n->kind)).arg(i));
    return true;
}

bool Checker::needSymbol(const tagXcgTreeNode* n)
{
    if (!symbolOf(n))
        return fail(QStringLiteral("%1 without symbol").arg(NodeName(n->kind)));
    return true;
}

void Checker::addSymbol(quint8 kind, quint8 vt, const std::string& name)
{
    // The value type is not part of the key: the first use decides which one is recorded, and
    // later uses of the same kind and name add nothing. The list keeps the order of first use.
    if (m_symbolSeen.emplace(int(kind), name).second)
        m_facts.symbols.push_back(ObjectSymbol{kind, vt, name});
}

// Symbols with other owner kinds, such as plain locals, get no entry in the object's symbol list.
void Checker::noteData(const tagXcgSymbol* s)
{
    if (s->ownerKind == owner::GlobalVariable || s->ownerKind == owner::ProgramVariable)
        addSymbol(plc::isa::SymData, symbolVt(s), symbolBytes(s));
    else if (s->ownerKind == owner::ForceMark)
        addSymbol(plc::isa::SymForceMark, symbolVt(s), symbolBytes(s));
}

// call() examines its callee node itself and does not go through value(), so a POU or run-time
// function symbol that arrives here stands somewhere other than the callee slot.
bool Checker::noCalleeUse(const tagXcgTreeNode* n, const tagXcgSymbol* s)
{
    if (s->ownerKind == owner::Pou || s->ownerKind == owner::RuntimeFunction)
        return fail(QStringLiteral("%1 of the POU or run-time function %2 used other than as a callee")
                        .arg(NodeName(n->kind), symbolText(s)));
    return true;
}

int Checker::run(const tagXcgTreeNode* root, QString* error)
{
    m_root = root;
    if (!root) {
        fail(QStringLiteral("no PouBegin node"));
    } else {
        // The top-level chain: PouBegin, statements, its PouEnd.
        const tagXcgTreeNode* last = nullptr;
        int index = 1;
        // The index starts at 1 with the PouBegin, so the first statement after it appears as
        // "stmt 2" in a path.
        for (const tagXcgTreeNode* n = root; n; n = n->next, ++index) {
            if (!enter(n, -1, index, 0))
                break;
            // Checked before n is left, so the message names the node whose next link is wrong.
            if (n->next && n->next->prev != n) {
                fail(QStringLiteral("next and previous links do not mirror each other"));
                break;
            }
            if (n == root) {
                if (n->kind != k::PouBegin) {
                    fail(QStringLiteral("the root is not a PouBegin node"));
                    break;
                }
                if (n->prev) {
                    fail(QStringLiteral("PouBegin has a previous statement"));
                    break;
                }
                if (!noOperands(n) || !needSymbol(n))
                    break;
                const tagXcgSymbol* pou = symbolOf(n);
                // For a POU symbol, frameOffset carries the POU type, which must lie in 0..4; it
                // is stored as pouType below.
                if (pou->ownerKind != owner::Pou || pou->frameOffset < 0 || pou->frameOffset > 4) {
                    fail(QStringLiteral("the PouBegin symbol %1 is not a POU symbol").arg(symbolText(pou)));
                    break;
                }
                // Both directions are tested here, and statement() later compares the PouEnd it
                // meets with this partner.
                if (!n->partner || n->partner->kind != k::PouEnd || n->partner->partner != n) {
                    fail(QStringLiteral("PouBegin and PouEnd are not each other's partners"));
                    break;
                }
                // Has to be set before the following statements are walked, because the check of
                // Return depends on pouType.
                m_facts.pou = pou;
                m_facts.pouType = pou->frameOffset;
                m_facts.pouCode = quint16(pou->word);
            } else if (!statement(n, 0)) {
                break;
            }
            leave();
            last = n;
        }
        // Catches a chain that runs out before its PouEnd, including a lone PouBegin. A PouEnd
        // with something after it is refused in statement(). The path is empty by now, so this
        // message carries no location.
        if (m_code == 0 && last != root->partner)
            fail(QStringLiteral("the top-level chain does not end with the PouBegin's PouEnd"));
    }

    if (m_code == 0) {
        m_path.clear();
        for (const Pending& j : m_jumps) {
            // A jump may lead forward, so its target might still be unmarked when the Jump is met.
            // After the walk the marks cover every node reached from the root, and a target
            // without a mark belongs to some other tree.
            if (!j.node->partner || j.node->partner->kind != k::Empty || !m_visited.marked(j.node->partner)) {
                // Set directly and not through fail(), because the location comes from the saved
                // steps and not from m_path.
                m_code = result::MalformedTree;
                m_error = QStringLiteral("Jump whose target is not an Empty node of this POU at ") + pathText(j.steps);
                break;
            }
        }
    }
    if (m_code == 0) {
        for (const Pending& b : m_blocks) {
            // The mutual partner links were tested when the mark was met; what is left is whether
            // the partner is part of the walked tree.
            if (!m_visited.marked(b.node->partner)) {
                m_code = result::MalformedTree;
                m_error = QStringLiteral("%1 whose partner is not part of this POU at ").arg(NodeName(b.node->kind)) +
                          pathText(b.steps);
                break;
            }
        }
    }
    // On success the caller's string is left untouched.
    if (m_code)
        *error = m_error;
    return m_code;
}

// Expects a non-null first statement; statementSlot() filters out empty slots.
bool Checker::chain(const tagXcgTreeNode* first, int slot, int depth)
{
    if (first->prev) {
        // Called to put the node on the path for the message. Its result can be ignored: if
        // enter() fails too, its message came first and fail() keeps that one.
        enter(first, slot, 1, depth);
        return fail(QStringLiteral("the first statement of a nested chain has a previous link"));
    }
    int index = 1;
    for (const tagXcgTreeNode* n = first; n; n = n->next, ++index) {
        if (!enter(n, slot, index, depth))
            return false;
        if (n->next && n->next->prev != n)
            return fail(QStringLiteral("next and previous links do not mirror each other"));
        if (!statement(n, depth))
            return false;
        leave();
    }
    return true;
}

// An empty slot is a valid empty body. A filled one is a chain one level deeper.
bool Checker::statementSlot(const tagXcgTreeNode* n, int slot, int depth)
{
    return !n->child[slot] || chain(n->child[slot], slot, depth + 1);
}

bool Checker::statement(const tagXcgTreeNode* n, int depth)
{
    switch (n->kind) {
    case k::PouBegin:
        return fail(QStringLiteral("PouBegin inside the tree"));
    case k::PouEnd:
        // The node's own step is on the path, so a size of 1 means the top-level chain; a PouEnd
        // inside a nested chain is refused.
        if (m_path.size() != 1 || n != m_root->partner)
            return fail(QStringLiteral("PouEnd that is not the partner of the PouBegin"));
        if (n->partner != m_root)
            return fail(QStringLiteral("PouBegin and PouEnd are not each other's partners"));
        if (n->next)
            return fail(QStringLiteral("statements after PouEnd"));
        return noOperands(n);
    case k::LocalDecl: {
        if (!noOperands(n) || !needSymbol(n))
            return false;
        const tagXcgSymbol* s = symbolOf(n);
        if (!s->type)
            return fail(QStringLiteral("local %1 has no type").arg(symbolText(s)));
        // Block types are exempt because their size does not come from the value type.
        if (!isBlockType(s->type) && valueWidth(s->type->valueType) == 0)
            return fail(QStringLiteral("local %1 of value type %2 has no size")
                            .arg(symbolText(s))
                            .arg(int(qint8(s->type->valueType))));
        // A symbol that is declared again is accepted but listed once, in the place of its first
        // declaration.
        if (m_declared.insert(s).second)
            m_facts.locals.push_back(s);
        return true;
    }
    case k::BlockBegin:
    case k::BlockEnd: {
        if (!noOperands(n))
            return false;
        // Each end looks for the opposite kind, so one test serves both marks.
        const int other = n->kind == k::BlockBegin ? k::BlockEnd : k::BlockBegin;
        if (!n->partner || n->partner->kind != other || n->partner->partner != n)
            return fail(QStringLiteral("BlockBegin and BlockEnd are not each other's partners"));
        // The partner of a BlockBegin normally comes later and is not marked yet, so the path is
        // copied and the test is left to run().
        m_blocks.push_back(Pending{n, m_path});
        return true;
    }
    case k::If:
    case k::IfElse:
    case k::While:
        // Slot 0 is the condition and slot 1 the body; slot 2 is the else branch, which exists for
        // IfElse alone.
        if (!operand(n, 0, Role::Integer, 0, depth))
            return false;
        if (n->kind != k::IfElse && !noOperands(n, 2))
            return false;
        // Raised just around the body. If the body fails, the count stays raised, which does no
        // harm because the whole walk ends there.
        if (n->kind == k::While)
            ++m_loops;
        if (!statementSlot(n, 1, depth))
            return false;
        if (n->kind == k::While)
            --m_loops;
        return n->kind != k::IfElse || statementSlot(n, 2, depth);
    case k::Repeat:
        ++m_loops;
        // Repeat has its body in slot 0 and its condition in slot 1, the reverse of While.
        if (!statementSlot(n, 0, depth))
            return false;
        --m_loops;
        return operand(n, 1, Role::Integer, 0, depth) && noOperands(n, 2);
    case k::Exit:
        // The count covers all enclosing levels, so an Exit in an If inside a While passes.
        if (m_loops == 0)
            return fail(QStringLiteral("Exit outside a loop"));
        return noOperands(n);
    case k::Return:
        // An operand is allowed for POU type 2 alone; for other types, and for a Return without a
        // value, all three slots must be empty.
        if (m_facts.pouType != 2 || !n->child[0])
            return noOperands(n);
        if (n->valueType == vt::Block) {
            // A STRING result given by its variable: the back end copies it
            // into the caller's buffer.
            const tagXcgTreeNode* c = n->child[0];
            // The operand is examined by hand instead of through operand(), because what counts is
            // that its symbol has a block type, while value() would judge the node by its own
            // value type.
            if (!enter(c, 0, 0, depth + 1))
                return false;
            if (c->prev || c->next)
                return fail(QStringLiteral("an operand with statement links"));
            if (c->kind != k::SymbolValue && c->kind != k::LocalAddr && c->kind != k::ParamAddr &&
                c->kind != k::GlobalAddr)
                return fail(QStringLiteral("Return typed 14 of a %1").arg(NodeName(c->kind)));
            if (!noOperands(c) || !needSymbol(c))
                return false;
            const tagXcgSymbol* s = symbolOf(c);
            if (!isBlockType(s->type))
                return fail(QStringLiteral("Return typed 14 of %1, which is no memory block").arg(symbolText(s)));
            if (!noCalleeUse(c, s))
                return false;
            // A global block that is returned is a data reference like those found in valueBody,
            // so it must reach the symbol list too.
            noteData(s);
            leave();
            return noOperands(n, 1);
        }
        if (!isRegisterType(n->valueType))
            return fail(QStringLiteral("Return of a value typed %1").arg(int(n->valueType)));
        return operand(n, 0, Role::Same, n->valueType, depth) && noOperands(n, 1);
    case k::Call:
        return call(n, depth, false);
    case k::Jump:
        if (!noOperands(n))
            return false;
        // Even a missing partner is not reported here; run() tests it together with the target's
        // kind.
        m_jumps.push_back(Pending{n, m_path});
        return true;
    case k::Empty:
        return noOperands(n);
    case k::Assign:
        if (!isRegisterType(n->valueType))
            return fail(QStringLiteral("Assign typed %1").arg(int(n->valueType)));
        // Slot 0 is the destination address and slot 1 the value, whose type must fit that of the
        // Assign.
        return operand(n, 0, Role::Address, vt::Address, depth) &&
               operand(n, 1, Role::Same, n->valueType, depth) && noOperands(n, 2);
    case k::ArgCell:
        return fail(QStringLiteral("ArgCell outside a Call"));
    default:
        return fail(QStringLiteral("%1 where a statement is needed").arg(NodeName(n->kind)));
    }
}

bool Checker::operand(const tagXcgTreeNode* n, int slot, Role role, int expect, int depth)
{
    const tagXcgTreeNode* c = n->child[slot];
    if (!c)
        return fail(QStringLiteral("%1 without operand %2").arg(NodeName(n->kind)).arg(slot));
    const int got = value(c, slot, 0, depth + 1);
    if (got < 0)
        return false;
    // value() took the operand's step off the path when it succeeded. It is put back so that a
    // failure or a note from fits() names the operand and not its holder.
    m_path.push_back(Step{c, slot, 0, false});
    const bool ok = fits(n, got, role, expect);
    // Correct after a failure as well, since fail() has already written the path into the message.
    leave();
    return ok;
}

// Compares the result type of an operand with what its holder needs; expect matters for Same and
// Source and is ignored for the other roles.
bool Checker::fits(const tagXcgTreeNode* holder, int got, Role role, int expect)
{
    switch (role) {
    case Role::Address:
        if (got != vt::Address)
            return fail(QStringLiteral("address operand typed %1 instead of 7").arg(got));
        return true;
    case Role::Integer:
        if (!isIntLike(got))
            return fail(QStringLiteral("operand typed %1 where an integer is needed").arg(got));
        return true;
    case Role::Same:
    case Role::Source:
        if (got == expect)
            return true;
        // Two different integer-like types are accepted but leave a note with the path, so a Mul
        // typed Int32 may hold an Int16 operand. A mix of integer and floating-point types fails
        // below.
        if (isIntLike(got) && isIntLike(expect)) {
            // A pointer difference is a DINT of two addresses by design.
            const bool pointerDifference =
                holder->kind == k::Sub && holder->valueType == vt::Int32 && got == vt::Address;
            if (!pointerDifference)
                m_facts.notes << QStringLiteral("operand typed %1 taken as %2 at %3").arg(got).arg(expect).arg(path());
            return true;
        }
        return fail(QStringLiteral("operand typed %1 where %2 is needed").arg(got).arg(expect));
    }
    return true;
}

int Checker::value(const tagXcgTreeNode* n, int slot, int index, int depth, bool arg)
{
    if (!enter(n, slot, index, depth, arg))
        return -1;
    // A node in a value position is reached through its slot, so statement links on it would tie
    // in nodes that this walk does not follow.
    if (n->prev || n->next) {
        fail(QStringLiteral("an operand with statement links"));
        return -1;
    }
    const int r = valueBody(n, depth);
    // Popped on success alone; after a failure the step stays, like those of its parents.
    if (r >= 0)
        leave();
    return r;
}

int Checker::valueBody(const tagXcgTreeNode* n, int depth)
{
    const int kind = n->kind;
    const int v = n->valueType;
    auto bad = [&](const QString& m) {
        fail(m);
        return -1;
    };
    // Returns ok unchanged and reports a failure on the way, so it can lead an && chain. In the
    // cases below the order of such a chain decides which fault is reported.
    auto typedAs = [&](bool ok) {
        return ok ? true : (fail(QStringLiteral("%1 typed %2").arg(NodeName(kind)).arg(v)), false);
    };

    // Comes before the general tests because call() judges the type of a call used as a value
    // itself.
    if (kind == k::Call)
        return call(n, depth, true) ? v : -1;
    if (kind == k::ArgCell)
        return bad(QStringLiteral("ArgCell outside a Call"));
    if (isStatementKind(kind))
        return bad(QStringLiteral("%1 where a value is needed").arg(NodeName(kind)));
    // Type 0 stands for no value, as in the ArgCell that ends an argument list, so it is refused
    // once here for the cases that follow.
    if (v == 0)
        return bad(QStringLiteral("%1 typed 0 where a value is needed").arg(NodeName(kind)));

    switch (kind) {
    case k::ParamAddr:
    case k::LocalAddr:
    case k::GlobalAddr: {
        if (!typedAs(v == vt::Address) || !noOperands(n) || !needSymbol(n))
            return -1;
        const tagXcgSymbol* s = symbolOf(n);
        // Parameter and local addresses need no entry in the symbol list; a global one is
        // recorded.
        if (kind == k::GlobalAddr) {
            if (!noCalleeUse(n, s))
                return -1;
            noteData(s);
        }
        return v;
    }
    case k::SymbolValue: {
        if (!typedAs(isRegisterType(v)) || !noOperands(n) || !needSymbol(n))
            return -1;
        const tagXcgSymbol* s = symbolOf(n);
        if (!noCalleeUse(n, s))
            return -1;
        noteData(s);
        return v;
    }
    case k::Const:
        return typedAs(isRegisterType(v)) && noOperands(n) ? v : -1;
    case k::Data: {
        if (!typedAs(v == vt::Address) || !noOperands(n))
            return -1;
        const auto* block = valuePointer<const tagXcgDataBlock>(n);
        if (!block)
            return bad(QStringLiteral("Data without data block"));
        // The count includes the final NUL: the text "AB" needs three bytes and a count of 3.
        if (!block->bytes || block->count == 0 || block->bytes[block->count - 1] != 0)
            return bad(QStringLiteral("Data block without NUL-terminated bytes"));
        // Built with an explicit length, so NUL bytes inside the literal are kept and take part in
        // the comparison.
        std::string bytes(reinterpret_cast<const char*>(block->bytes), block->count);
        // The set keeps its own copy, so the string may be moved into the list afterwards. Equal
        // literals are listed once.
        if (m_literalSeen.insert(bytes).second)
            m_facts.literals.push_back(std::move(bytes));
        return v;
    }
    case k::LogicNot:
        return typedAs(v == vt::Bool || v == vt::Bit) && operand(n, 0, Role::Same, v, depth) && noOperands(n, 1)
                   ? v
                   : -1;
    case k::BitNot:
        return typedAs(isIntLike(v)) && operand(n, 0, Role::Same, v, depth) && noOperands(n, 1) ? v : -1;
    case k::Negate:
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Same, v, depth) && noOperands(n, 1) ? v : -1;
    case k::MemRead:
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Address, vt::Address, depth) && noOperands(n, 1)
                   ? v
                   : -1;
    case k::LogicAnd:
    case k::LogicOr:
    case k::LogicXor:
        return typedAs(v == vt::Bool || v == vt::Bit) && operand(n, 0, Role::Same, v, depth) &&
                       operand(n, 1, Role::Same, v, depth) && noOperands(n, 2)
                   ? v
                   : -1;
    case k::Add:
    case k::Sub:
    case k::Mul:
    case k::Div:
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Same, v, depth) &&
                       operand(n, 1, Role::Same, v, depth) && noOperands(n, 2)
                   ? v
                   : -1;
    case k::Mod:
    case k::BitAnd:
    case k::BitOr:
    case k::BitXor:
        return typedAs(isIntLike(v)) && operand(n, 0, Role::Same, v, depth) && operand(n, 1, Role::Same, v, depth) &&
                       noOperands(n, 2)
                   ? v
                   : -1;
    case k::Shl:
    case k::Shr:
    case k::Rol:
    case k::Ror:
        // The shift count may have any integer-like type and leaves no note, while the shifted
        // value has to fit the result type.
        return typedAs(isIntLike(v)) && operand(n, 0, Role::Same, v, depth) &&
                       operand(n, 1, Role::Integer, 0, depth) && noOperands(n, 2)
                   ? v
                   : -1;
    case k::AddrAdd:
    case k::AddrSub:
        // Either operand may be any integer-like value; the result type comes from the node.
        return typedAs(isIntLike(v)) && operand(n, 0, Role::Integer, 0, depth) &&
                       operand(n, 1, Role::Integer, 0, depth) && noOperands(n, 2)
                   ? v
                   : -1;
    case k::BitAddr:
        // The base is tested as Same and not as Address, so another integer-like type passes with
        // a note instead of failing.
        return typedAs(v == vt::Address) && operand(n, 0, Role::Same, v, depth) &&
                       operand(n, 1, Role::Integer, 0, depth) && noOperands(n, 2)
                   ? v
                   : -1;
    case k::Select:
        // Slot 0 selects and slots 1 and 2 hold the candidates. There is no test for spare
        // operands because all three slots are in use.
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Integer, 0, depth) &&
                       operand(n, 1, Role::Same, v, depth) && operand(n, 2, Role::Same, v, depth)
                   ? v
                   : -1;
    default:
        break;
    }
    // The value type of a comparison node is that of its operands, while its result is Bool: an Lt
    // typed Int32 compares two Int32 values and hands Bool to its holder.
    if (isComparison(kind))
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Same, v, depth) &&
                       operand(n, 1, Role::Same, v, depth) && noOperands(n, 2)
                   ? vt::Bool
                   : -1;
    // The kind gives the source type and the node's value type the target, so both ends of the
    // conversion are known without looking at the operand.
    if (isConversion(kind))
        return typedAs(isRegisterType(v)) && operand(n, 0, Role::Source, conversionSource(kind), depth) &&
                       noOperands(n, 1)
                   ? v
                   : -1;
    return bad(QStringLiteral("%1 where a value is needed").arg(NodeName(kind)));
}

bool Checker::call(const tagXcgTreeNode* n, int depth, bool asValue)
{
    // A call used as a statement may have another type, such as 0, because its result is not used.
    if (asValue && !isRegisterType(n->valueType))
        return fail(QStringLiteral("Call typed %1 used as a value").arg(int(n->valueType)));
    if (!noOperands(n, 2))
        return false;

    // Callee: a GlobalAddr of a POU or run-time function symbol.
    const tagXcgTreeNode* callee = n->child[1];
    if (!callee)
        return fail(QStringLiteral("Call without callee"));
    if (!enter(callee, 1, 0, depth + 1))
        return false;
    // The symbol is read just for a GlobalAddr, since in other kinds the value field need not
    // point to a symbol.
    const tagXcgSymbol* target = callee->kind == k::GlobalAddr ? symbolOf(callee) : nullptr;
    if (!target || (target->ownerKind != owner::Pou && target->ownerKind != owner::RuntimeFunction))
        return fail(QStringLiteral("the callee is not a GlobalAddr of a POU or run-time function"));
    if (callee->prev || callee->next)
        return fail(QStringLiteral("an operand with statement links"));
    if (!noOperands(callee))
        return false;
    leave();

    bool inlineOp = false;
    if (target->ownerKind == owner::Pou) {
        addSymbol(plc::isa::SymPou, symbolVt(target), symbolBytes(target));
    } else {
        // The call's value type takes part in the lookup along with the name. A target that
        // resolves to an inline operation needs neither an external symbol nor room for outgoing
        // arguments.
        const SystemCallTarget t = ResolveSystemCall(symbolText(target), n->valueType);
        inlineOp = t.inlineOp != InlineOp::None;
        if (!inlineOp)
            addSymbol(plc::isa::SymExternal, symbolVt(target), vp::local8::encode(t.external).toStdString());
    }

    // Arguments: ArgCells linked through operand 1, ended by one typed 0.
    if (!n->child[0])
        return fail(QStringLiteral("Call without argument list"));
    quint32 bytes = 0;
    int index = 1;
    int slot = 0;
    // The first cell hangs in slot 0 of the Call, later ones in slot 1 of the cell before. Each
    // cell is left before the next is entered, and all share one depth, so a long list neither
    // recurses nor counts as nesting.
    for (const tagXcgTreeNode* cell = n->child[0];; ++index, slot = 1) {
        if (!enter(cell, slot, index, depth + 1, true))
            return false;
        if (cell->kind != k::ArgCell)
            return fail(QStringLiteral("%1 in an argument list").arg(NodeName(cell->kind)));
        if (cell->prev || cell->next)
            return fail(QStringLiteral("an operand with statement links"));
        // A call without arguments still has this closing cell as its first one.
        if (cell->valueType == 0) {
            if (!noOperands(cell))
                return false;
            leave();
            break;
        }
        if (!isRegisterType(cell->valueType))
            return fail(QStringLiteral("ArgCell typed %1").arg(int(cell->valueType)));
        if (!operand(cell, 0, Role::Same, cell->valueType, depth + 1) || !noOperands(cell, 2))
            return false;
        const tagXcgTreeNode* next = cell->child[1];
        if (!next)
            return fail(QStringLiteral("argument list not ended by an ArgCell typed 0"));
        // An 8-byte value takes 8 bytes and anything narrower takes 4: Int8, Int64 and Real32
        // together make 4 + 8 + 4 = 16.
        bytes += quint32(valueWidth(cell->valueType) == 8 ? 8 : 4);
        leave();
        cell = next;
    }

    if (!inlineOp)
        m_facts.outgoingBytes = std::max(m_facts.outgoingBytes, bytes);
    // Debug compiles bracket POU calls with the call-stack record (five
    // arguments, 20 bytes) and end the POU with the exit check (8 bytes).
    if (m_debug && target->ownerKind == owner::Pou)
        m_facts.outgoingBytes = std::max<quint32>(m_facts.outgoingBytes, 20);
    return true;
}

}  // namespace

// Clears facts first, so nothing from an earlier tree survives. Use the facts only when the result
// is 0, and pass a valid error pointer, since it is written on failure.
int checkTree(const tagXcgTreeNode* pouBegin, bool debug, TreeFacts& facts, QString* error)
{
    facts = TreeFacts{};
    Checker checker(debug, facts);
    const int code = checker.run(pouBegin, error);
    // Applies even to a POU without calls, which would otherwise report 0 outgoing bytes.
    if (code == 0 && debug)
        facts.outgoingBytes = std::max<quint32>(facts.outgoingBytes, 8);
    return code;
}

}  // namespace vp::xcg::detail
