// The ST parser's driver: it walks the generated LALR(1) tables one step at a
// time and adds what single states do beyond the plain automaton: operand
// checks before a shift, syntax errors with their messages, recovery
// contexts, CASE bookkeeping, loop depth, unary signs, negative CASE labels,
// the statement-or-label decision after a case's statements and the end of
// the body.
#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/SyntaxArena.h>
#include <iec/SyntaxTree.h>

#include "StAutomaton.h"
#include "../../semantic/src/ParseMemo.h"
#include "../../semantic/src/ParseSupport.h"

#include <projdata/Messages.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace st = vp::iec::st;
using vp::iec::semantic::tokenText;
using vp::lex::TokenCode;

namespace {

// States whose behaviour the tables do not say.
namespace S {
constexpr int Start = 0;
constexpr int StatementStart = 1;        // IDENTIFIER at a statement's start
constexpr int PrimaryIdentifier = 34;   // IDENTIFIER in an expression
constexpr int CaseSelector = 50;        // CASE expression .
constexpr int FunctionArguments = 84;   // function_name '(' .
constexpr int CaseLabelsFirst = 85;     // CASE expression OF .
constexpr int ParamName = 93;           // a name as argument of a call statement
constexpr int AfterCaseLabel = 114;     // CONSTANT . in a label
constexpr int CaseLabels = 115;         // case_element_list .
constexpr int RangeUpper = 136;         // CONSTANT '..' .
constexpr int RangeUpperDone = 155;     // CONSTANT '..' CONSTANT .
constexpr int CaseStatements = 158;     // case_list ':' statement_list .
constexpr int WhileEnd = 144;
constexpr int RepeatEnd = 145;
constexpr int CaseElseEnd = 164;
constexpr int ForEnd = 165;
constexpr int AddOperand = 44;          // add_expression . add_operator term
constexpr int EquAddOperand = 108;
constexpr int BodyEnd = 171;
constexpr int BodyEndSeen = 172;
}  // namespace S

// States that do more than their table entries say (the driver's special
// cases): a step there always goes the whole way.
bool isSpecialState(int state)
{
    switch (state) {
    case S::Start:
    case S::PrimaryIdentifier:
    case S::CaseSelector:
    case S::CaseLabelsFirst:
    case S::ParamName:
    case S::CaseLabels:
    case S::RangeUpper:
    case S::CaseStatements:
    case S::WhileEnd:
    case S::RepeatEnd:
    case S::CaseElseEnd:
    case S::ForEnd:
    case S::BodyEnd:
    case S::BodyEndSeen: return true;
    default: return false;
    }
}

// The chain rules whose methods only rename the symbol on top (ReduceUnit,
// or ReduceChain without a code).
bool plainChain(int rule)
{
    switch (rule) {
    case 10:
    case 52:
    case 54:
    case 57:
    case 60:
    case 62:
    case 68:
    case 72:
    case 76:
    case 84:
    case 85:
    case 86:
    case 87:
    case 91:
    case 92:
    case 99: return true;
    default: return false;
    }
}

constexpr int kVariableName = 541;
constexpr int kExpressionStartsAtVariableName = 27;  // variable_name . (rule 86 alone)

enum Message {
    NoMessage,
    NeedStatement,          // ST POU至少需要一条语句
    NeedStatementAt,        // ST POU至少需要一条语句 '%1'
    NeedExpression,         // 在'%1'前需要 '表达式'
    NeedExpressionSpaced,   // 在 '%1' 前需要 '表达式'
    NeedSemicolon,
    NeedAssign,
    NeedColon,
    NeedOrOf,
    NeedOrDo,
    NeedStatementOrUntil,
    NeedParameterOrClose,
    NeedIdentifier,
    NeedCloseOrOr,
    NeedElseElsifStatement,
    NeedParameter,
    NeedConstantElseEndCase,
    NeedCloseOrComma,
    NeedBracketOrComma,
    NeedStatementEndIfElsifElse,
    NeedCommaOrColon,
    NeedDo,
    NeedOrTo,
    NeedStatementOrEndWhile,
    NeedOrEndRepeat,
    NeedSubscript,
    NeedEndIf,
    NeedConstant,
    NeedInteger,
    NeedStatementOrEndFor,
    NeedOrThen,
    NeedStatementOrEndCase,
};

struct MessageText {
    int index;
    const char* text;
};

// Indexed by Message.
const MessageText kMessages[] = {
    {0, ""},
    {2612, "ST POU至少需要一条语句"},
    {2612, "ST POU至少需要一条语句 '%1'"},
    {2613, "在'%1'前需要 '表达式'"},
    {2613, "在 '%1' 前需要 '表达式'"},
    {2614, "在'%1'前需要 ';'"},
    {2615, "在'%1'前需要 ':='"},
    {2615, "在 '%1' 前需要 ':'"},
    {2618, "在 '%1' 前需要 'OR' 或者 'OF'"},
    {2619, "在 '%1' 前需要 'OR' 或者 'DO'"},
    {2620, "在 '%1' 前需要 '语句' 或者 'UNTIL'"},
    {2621, "在 '%1' 前需要 '参数' 或者 ' )'"},
    {2622, "在 '%1' 前需要 '标识符'"},
    {2623, "在 '%1' 前需要 ')' 或者 'OR'"},
    {2624, "在 '%1' 前需要 'ELSE' 或者 'ELSIF' 或者 '语句'"},
    {2625, "在 '%1' 前需要 '参数'"},
    {2626, "在 '%1' 前需要 '常量'  'ELSE' 或者 'END_CASE'"},
    {2627, "在 '%1' 前需要 ')' 或者 ','"},
    {2628, "在 '%1' 前需要 ' ] ' 或者 ','"},
    {2629, "在 '%1' 前需要 '语句' 或者 'END_IF' 或者 'ELSIF' 或者 'ELSE'"},
    {2630, "在 '%1' 前需要 ' ,'  或者 ':'"},
    {2631, "在 '%1' 前需要 'DO'"},
    {2632, "在 '%1' 前需要 'OR' 或者 'TO'"},
    {2633, "在 '%1' 前需要 '语句' 或者 'END_WHILE'"},
    {2634, "在 '%1' 前需要 'OR' 或者 'END_REPEAT'"},
    {2635, "在 '%1' 前需要 '下标'"},
    {2636, "在 '%1' 前需要 'END_IF'"},
    {2637, "在 '%1' 前需要 '常量'"},
    {2638, "在 '%1' 前需要 '整型'"},
    {2639, "在 '%1' 前需要 '语句' 或者 'END_FOR'"},
    {2640, "在 '%1' 前需要 'OR' 或者 'THEN'"},
    {2641, "在 '%1' 前需要 '语句 '或者 'END_CASE'"},
};
static_assert(sizeof(kMessages) / sizeof(*kMessages) == NeedStatementOrEndCase + 1);

struct NoteRow {
    int state;
    Message message;
    bool record;
    bool lookup;
};

const NoteRow kNoteRows[] = {
    {0, NeedStatement, true, false},
    {3, NeedExpression, true, false},
    {5, NeedExpression, true, false},
    {6, NeedExpression, false, false},
    {7, NeedExpression, true, false},
    {8, NeedExpression, true, false},
    {11, NoMessage, true, false},
    {13, NeedSemicolon, false, false},
    {14, NeedSemicolon, false, false},
    {25, NeedAssign, false, false},
    {36, NeedExpression, true, false},
    {37, NeedExpression, true, false},
    {38, NeedExpression, true, false},
    {39, NeedExpression, false, false},
    {50, NeedOrOf, false, false},
    {52, NeedAssign, false, false},
    {53, NeedOrDo, false, false},
    {54, NeedStatementOrUntil, true, false},
    {58, NeedParameterOrClose, true, false},
    {59, NeedExpression, true, false},
    {60, NeedExpression, true, false},
    {61, NeedIdentifier, false, false},
    {63, NeedCloseOrOr, false, false},
    {65, NeedExpression, true, false},
    {66, NeedElseElsifStatement, true, false},
    {67, NeedExpression, true, false},
    {68, NeedExpressionSpaced, true, false},
    {69, NeedExpressionSpaced, true, false},
    {70, NeedExpressionSpaced, true, false},
    {71, NeedExpressionSpaced, true, false},
    {76, NeedExpressionSpaced, true, false},
    {79, NeedExpressionSpaced, true, false},
    {83, NeedExpressionSpaced, true, false},
    {84, NeedParameter, true, false},
    {85, NeedConstantElseEndCase, false, false},
    {86, NeedExpressionSpaced, true, false},
    {87, NeedStatementAt, true, false},
    {88, NeedExpressionSpaced, true, false},
    {90, NeedCloseOrComma, false, false},
    {93, NeedColon, false, false},
    {96, NeedBracketOrComma, false, false},
    {102, NeedStatementEndIfElsifElse, true, false},
    {112, NeedCloseOrComma, false, false},
    {115, NeedConstantElseEndCase, true, true},
    {117, NeedCommaOrColon, false, false},
    {120, NeedDo, false, false},
    {121, NeedOrTo, false, false},
    {122, NeedStatementOrEndWhile, true, true},
    {123, NeedOrEndRepeat, false, false},
    {125, NeedParameter, true, true},
    {126, NeedExpressionSpaced, true, true},
    {127, NeedExpressionSpaced, true, true},
    {128, NeedSubscript, true, true},
    {130, NeedExpressionSpaced, true, true},
    {131, NeedExpressionSpaced, true, true},
    {133, NeedEndIf, false, false},
    {136, NeedConstant, false, false},
    {137, NeedStatementAt, true, true},
    {140, NeedInteger, true, true},
    {141, NeedStatementAt, true, true},
    {142, NeedStatementOrEndFor, true, true},
    {143, NeedExpressionSpaced, true, true},
    {150, NeedOrThen, false, false},
    {151, NoMessage, true, true},
    {153, NeedExpressionSpaced, true, true},
    {154, NeedStatementAt, true, true},
    {156, NeedStatementOrEndCase, true, true},
    {158, NoMessage, true, true},
    {159, NeedStatementOrEndFor, true, true},
    {161, NeedStatement, true, true},
    {162, NeedOrThen, false, false},
    {163, NoMessage, true, true},
    {166, NeedExpressionSpaced, true, true},
    {167, NoMessage, true, true},
    {168, NeedStatementAt, true, true},
    {170, NoMessage, true, true},
    {171, NeedSemicolon, false, false},
};

constexpr int kLastNonterminal = 550;

bool isNonterminal(int symbol)
{
    return symbol >= ParseSymbol::Body && symbol <= kLastNonterminal;
}

// The automaton's lists as tables indexed by state and symbol, so that a
// step finds its shift, reduction or goto without searching the state's
// lists. Where a list names a symbol twice, its first edge counts, as in
// st::edgeTarget.
class EdgeTables {
public:
    EdgeTables() : m_column(kCodes, -1)
    {
        for (int state = 0; state < st::kStateCount; ++state) {
            const st::State& s = st::kStates[state];
            for (int i = 0; i < s.shiftCount; ++i)
                addColumn(s.shifts[i].symbol);
            for (int i = 0; i < s.reduceCount; ++i)
                addColumn(s.reduces[i].symbol);
        }
        m_reducesAlone.assign(size_t(st::kStateCount), 0);
        for (int state = 0; state < st::kStateCount; ++state) {
            const st::State& s = st::kStates[state];
            m_reducesAlone[size_t(state)] =
                s.shiftCount == 0 && s.reduceCount == 0 && s.gotoCount == 0 && s.defaultRule >= 0;
        }
        m_shift.assign(size_t(st::kStateCount) * size_t(m_columns), -1);
        m_reduce.assign(size_t(st::kStateCount) * size_t(m_columns), -1);
        m_goto.assign(size_t(st::kStateCount) * kNonterminals, -1);
        for (int state = 0; state < st::kStateCount; ++state) {
            const st::State& s = st::kStates[state];
            for (int i = s.shiftCount - 1; i >= 0; --i)
                m_shift[index(state, s.shifts[i].symbol)] = s.shifts[i].target;
            for (int i = s.reduceCount - 1; i >= 0; --i)
                m_reduce[index(state, s.reduces[i].symbol)] = s.reduces[i].target;
            for (int i = s.gotoCount - 1; i >= 0; --i) {
                const int symbol = s.gotos[i].symbol;
                if (isNonterminal(symbol))
                    m_goto[size_t(state) * kNonterminals + size_t(symbol - ParseSymbol::Body)] = s.gotos[i].target;
            }
        }
        // A plain chain reduction: the rule the state takes when it shifts
        // neither the token nor, for '+' and '-', the sign.
        auto chainOf = [](int rule) { return short(rule > 0 && plainChain(rule) ? st::kRules[rule].lhs : 0); };
        m_chain.assign(size_t(st::kStateCount) * size_t(m_columns), 0);
        m_chainOther.assign(size_t(st::kStateCount), 0);
        m_chainAlone.assign(size_t(st::kStateCount), 0);
        for (int state = 0; state < st::kStateCount; ++state) {
            if (isSpecialState(state))
                continue;
            const st::State& s = st::kStates[state];
            if (m_reducesAlone[size_t(state)]) {
                m_chainAlone[size_t(state)] = chainOf(s.defaultRule);
                continue;
            }
            m_chainOther[size_t(state)] = chainOf(s.defaultRule);
            for (int code = 0; code < kCodes; ++code) {
                const int column = m_column[size_t(code)];
                if (column < 0 || shift(state, code) >= 0)
                    continue;
                if ((code == '+' || code == '-') && shift(state, st::kSignTerminal) >= 0)
                    continue;
                const int rule = reduce(state, code);
                m_chain[size_t(state) * size_t(m_columns) + size_t(column)] = chainOf(rule >= 0 ? rule : s.defaultRule);
            }
        }
        m_mayChain.assign(size_t(st::kStateCount), 0);
        for (int state = 0; state < st::kStateCount; ++state) {
            bool any = m_chainAlone[size_t(state)] || m_chainOther[size_t(state)];
            for (int column = 0; column < m_columns && !any; ++column)
                any = m_chain[size_t(state) * size_t(m_columns) + size_t(column)] != 0;
            m_mayChain[size_t(state)] = any;
        }
    }

    // state: a valid state number.
    int shift(int state, int code) const { return at(m_shift, state, code); }
    // The left side of the plain chain rule the state reduces by now (on
    // the token with that code; without reading one where the state reduces
    // alone); 0 when it does anything else or is a special state.
    int chainAlone(int state) const { return m_chainAlone[size_t(state)]; }
    // Whether the state reduces by a plain chain rule on some token.
    bool mayChain(int state) const { return m_mayChain[size_t(state)]; }
    int chainOn(int state, int code) const
    {
        const int column = code >= 0 && code < kCodes ? m_column[size_t(code)] : -1;
        return column < 0 ? m_chainOther[size_t(state)] : m_chain[size_t(state) * size_t(m_columns) + size_t(column)];
    }
    // Whose one action is a reduction: it does not read the look-ahead.
    bool reducesAlone(int state) const { return m_reducesAlone[size_t(state)]; }
    int reduce(int state, int code) const { return at(m_reduce, state, code); }
    int go(int state, int symbol) const
    {
        if (!isNonterminal(symbol))
            return -1;
        return m_goto[size_t(state) * kNonterminals + size_t(symbol - ParseSymbol::Body)];
    }

private:
    static constexpr int kCodes = st::kSignTerminal + 1;  // token codes 0 .. the sign terminal
    static constexpr size_t kNonterminals = kLastNonterminal - ParseSymbol::Body + 1;

    void addColumn(int code)
    {
        if (code >= 0 && code < kCodes && m_column[size_t(code)] < 0)
            m_column[size_t(code)] = m_columns++;
    }
    size_t index(int state, int code) const
    {
        return size_t(state) * size_t(m_columns) + size_t(m_column[size_t(code)]);
    }
    int at(const std::vector<short>& table, int state, int code) const
    {
        if (code < 0 || code >= kCodes || m_column[size_t(code)] < 0)
            return -1;
        return table[index(state, code)];
    }

    std::vector<int> m_column;  // token code -> column, -1 for a code no state names
    int m_columns = 0;
    std::vector<short> m_shift;
    std::vector<short> m_reduce;
    std::vector<short> m_goto;
    std::vector<unsigned char> m_reducesAlone;
    std::vector<short> m_chain;       // by state and column
    std::vector<short> m_chainOther;  // by state: a token no state names
    std::vector<short> m_chainAlone;  // by state: the states that reduce alone
    std::vector<unsigned char> m_mayChain;
};

// Made when the library is loaded, from the generated tables, which are
// constants (initialised before any code runs).
const EdgeTables kEdges;

const EdgeTables& edges()
{
    return kEdges;
}

// The state a state goes to on a nonterminal. The first argument of a
// function called inside an expression is an expression only: its name is
// never an input or output assignment.
int gotoTarget(int state, int symbol)
{
    if (state == S::FunctionArguments && symbol == kVariableName)
        return kExpressionStartsAtVariableName;
    return edges().go(state, symbol);
}

// The rows as a table by state (every step asks), made when the library is loaded.
const std::vector<st::StateNote> kNotes = [] {
    std::vector<st::StateNote> table(static_cast<size_t>(st::kStateCount), st::StateNote{});
    for (const NoteRow& row : kNoteRows)
        if (row.state >= 0 && row.state < st::kStateCount)
            table[size_t(row.state)] =
                st::StateNote{kMessages[row.message].index,
                              row.message == NoMessage ? nullptr : kMessages[row.message].text, row.record, row.lookup};
    return table;
}();

}  // namespace

st::StateNote st::noteOf(int state)
{
    return state >= 0 && state < kStateCount ? kNotes[size_t(state)] : StateNote{};
}

bool CIECParse::yyparse(char* text)
{
    BeginParse(text);
    {
        // The elements of this parse are cut from the parse's blocks.
        vp::iec::SyntaxArena::Scope scope(*m_arena);
        while (ParseStep()) {
        }
    }
    EndParse();
    return !m_bHasError;
}

void CIECParse::BeginParse(char* text)
{
    // One parser serves one text; a second call starts afresh.
    if (m_bAccepted || m_pTokenList)
        InitCompileInfo();
    EndParse();
    m_memo = std::make_unique<vp::iec::semantic::ParseMemo>();
    m_arena = std::make_unique<vp::iec::SyntaxArena>();
    m_repeatLine = 0;
    m_caseLine = 0;
    // A rejected character stays in the list as a token of its own (269),
    // which no state shifts: the state that meets it reports it.
    tagLexicalTokenList* head = nullptr;
    m_tokenBlocks.scanST(text, head);
    m_pTokenList = head;
    m_pTokenNode = head;
    SettleErrors();
}

void CIECParse::EndParse()
{
    if (m_curTokenBorrowed) {
        // The look-ahead outlives the list it was read from.
        tagLexicalToken copy{nullptr, 0, 0, 0};
        m_lexer.CopyToken(&copy, &m_curToken);
        m_curToken = copy;
        m_curTokenBorrowed = false;
    }
    m_tokenBlocks.clear();
    m_pTokenList = nullptr;
    m_pTokenNode = nullptr;
    m_curTokenRead = false;
    if (m_memo) {
        const QList<CCrossRecord*> records = m_memo->takeCrossRecords();
        if (!records.isEmpty())
            m_pPOU->AddCrossRecords(records);
    }
    m_memo.reset();
    m_arena.reset();  // closed: its blocks go with the last of its elements
}

bool CIECParse::ParseStep()
{
    if (m_bAccepted)
        return false;
    if (m_stateStack.isEmpty()) {
        m_bAccepted = true;
        return false;
    }
    const int state = m_stateStack.constLast();
    if (state < 0 || state >= st::kStateCount || state == st::kAcceptState) {
        m_bAccepted = true;
        return false;
    }
    if (state == S::BodyEndSeen) {
        m_stateStack.last() = st::kAcceptState;
        return true;
    }
    if (edges().mayChain(state) && m_symbolStack.size() == m_stateStack.size() && StepPlainChain(state))
        return true;
    if (edges().reducesAlone(state) && m_symbolStack.size() == m_stateStack.size()) {
        const st::State& s = st::kStates[state];
        if (state == S::WhileEnd || state == S::RepeatEnd || state == S::ForEnd)
            --m_loopDepth;  // the loop's body ends with this reduction
        Reduce(s.defaultRule);
        if (state == S::CaseElseEnd && !m_caseLabelMarks.isEmpty()) {
            const int mark = m_caseLabelMarks.takeLast();
            while (m_caseLabels.size() > mark)
                m_caseLabels.removeLast();
        }
        GotoAfterReduction();
        return true;
    }
    RunState(state);
    // A step that reduced takes its goto at once.
    GotoAfterReduction();
    return true;
}

namespace {

// A run of plain chain reductions pops the state on top and pushes its goto
// over the same state below, again and again: what it does is a function
// of the tables, the state below, the state on top and (where a state of
// the run reads it) the look-ahead's code. Packed: bits 0-1 the kind, 2-3
// the end, 4-11 the last target, 12-31 the last symbol.
namespace chainrun {
constexpr std::uint32_t Unknown = 0;        // not worked out yet, or too long a run: step by step
constexpr std::uint32_t Nothing = 1;        // no chain reduction here
constexpr std::uint32_t Done = 2;
constexpr std::uint32_t NeedsLookahead = 3;  // the run depends on the look-ahead's code
constexpr std::uint32_t Pushed = 0;          // the last goto pushed target
constexpr std::uint32_t NoGoto = 1;          // the state below takes no goto now (accept, body end)
constexpr std::uint32_t Dropped = 2;         // the state below cannot take the symbol: it is dropped
constexpr int kLongestRun = 64;

std::uint32_t pack(std::uint32_t kind, std::uint32_t end = 0, int target = 0, int symbol = 0)
{
    return kind | (end << 2) | (std::uint32_t(target) << 4) | (std::uint32_t(symbol) << 12);
}
std::uint32_t kindOf(std::uint32_t run) { return run & 3u; }
std::uint32_t endOf(std::uint32_t run) { return (run >> 2) & 3u; }
int targetOf(std::uint32_t run) { return int((run >> 4) & 0xffu); }
int symbolOf(std::uint32_t run) { return int(run >> 12); }

// The loop of CIECParse::StepPlainChain on the tables alone; code < 0: the
// look-ahead is not known.
std::uint32_t simulate(int below, int state, int code, bool codeKnown)
{
    int lastTarget = state;
    int lastSymbol = 0;
    for (int step = 0; step < kLongestRun; ++step) {
        int symbol = edges().chainAlone(state);
        if (!symbol && !edges().reducesAlone(state)) {
            if (!codeKnown)
                return pack(NeedsLookahead);
            symbol = edges().chainOn(state, code);
        }
        if (!symbol)
            return step == 0 ? pack(Nothing) : pack(Done, Pushed, lastTarget, lastSymbol);
        if (below == st::kAcceptState || below == S::BodyEndSeen)
            return pack(Done, NoGoto, 0, symbol);
        const int target = gotoTarget(below, symbol);
        if (target < 0)
            return pack(Done, Dropped, 0, symbol);
        if (target > 0xff || symbol <= 0 || symbol >= (1 << 20))
            return pack(Unknown);
        lastTarget = target;
        lastSymbol = symbol;
        state = target;
    }
    return pack(Unknown);
}

// The runs of every parse in the process: what a run does depends on the
// tables alone, so a parse finds worked out what an earlier one met (a few
// hundred of the pairs of states), without a table of its own to fill and
// free. Parses on several threads share it: each entry is one word, written
// whole, and whoever works it out writes the same value.
class RunTable {
public:
    RunTable() : m_runs(new std::atomic<std::uint32_t>[std::size_t(st::kStateCount) * std::size_t(st::kStateCount)])
    {
        for (std::size_t i = 0; i < std::size_t(st::kStateCount) * std::size_t(st::kStateCount); ++i)
            m_runs[i].store(Unknown, std::memory_order_relaxed);
        for (auto& slot : m_runsOn)
            slot.store(0, std::memory_order_relaxed);
    }

    // By the pair of states below * kStateCount + state on top.
    std::uint32_t run(std::uint32_t pair) const { return m_runs[pair].load(std::memory_order_relaxed); }
    void setRun(std::uint32_t pair, std::uint32_t run) { m_runs[pair].store(run, std::memory_order_relaxed); }

    // The run of a pair that reads the look-ahead, by its code: kept in an
    // open-addressing table of key and run in one word; worked out each
    // time for a code outside the keys or when the table is full.
    template <typename Work>
    std::uint32_t runOn(std::uint32_t pair, int code, Work work)
    {
        if (code < 0 || code >= kCodeLimit)
            return work();
        const std::uint32_t key = ((pair << kCodeBits) | std::uint32_t(code)) + 1;  // never 0, the empty slot
        std::size_t i = std::size_t((key * 0x9E3779B1u) >> (32 - kSlotBits));
        for (std::size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) & (kSlots - 1)) {
            std::uint64_t slot = m_runsOn[i].load(std::memory_order_relaxed);
            if (slot == 0) {
                const std::uint32_t run = work();
                const std::uint64_t mine = (std::uint64_t(key) << 32) | run;
                if (m_runsOn[i].compare_exchange_strong(slot, mine, std::memory_order_relaxed))
                    return run;
                // Another parse took the slot meanwhile: slot holds what it wrote.
            }
            if (std::uint32_t(slot >> 32) == key)
                return std::uint32_t(slot);
        }
        return work();
    }

private:
    static constexpr int kCodeBits = 11;
    static constexpr int kCodeLimit = 1 << kCodeBits;
    static_assert(st::kSignTerminal < kCodeLimit, "every terminal's code is a key");
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;

    std::unique_ptr<std::atomic<std::uint32_t>[]> m_runs;
    std::atomic<std::uint64_t> m_runsOn[kSlots];
};

RunTable& runTable()
{
    static RunTable table;
    return table;
}

}  // namespace chainrun

}  // namespace

std::uint32_t CIECParse::ChainRunOf(int below, int state)
{
    using namespace chainrun;
    RunTable& table = runTable();
    const std::uint32_t pair = std::uint32_t(below) * std::uint32_t(st::kStateCount) + std::uint32_t(state);
    std::uint32_t run = table.run(pair);
    if (run == Unknown) {
        run = simulate(below, state, 0, false);
        if (run == Unknown)
            return Unknown;
        table.setRun(pair, run);
    }
    if (kindOf(run) != NeedsLookahead)
        return run;
    if (!m_curTokenRead || m_curTokenNode != m_pTokenNode)
        ReadLookahead();
    const int code = m_curToken.code;
    return table.runOn(pair, code, [below, state, code] { return simulate(below, state, code, true); });
}

bool CIECParse::StepPlainChain(int state)
{
    // Most reductions only rename the operand on top (expression : term and
    // the like, a dozen for every operand): a run of them and their gotos
    // is one step. The look-ahead does not change meanwhile.
    const int height = m_stateStack.size();
    const int below = height >= 2 ? m_stateStack[height - 2] : -1;
    if (below >= 0 && below < st::kStateCount && !m_chainsStepByStep) {
        using namespace chainrun;
        const std::uint32_t run = ChainRunOf(below, state);
        switch (kindOf(run)) {
        case Nothing: return false;
        case Done:
            m_symbolStack.last() = symbolOf(run);
            if (endOf(run) == Pushed) {
                m_stateStack.last() = targetOf(run);
            } else {
                m_stateStack.removeLast();
                if (endOf(run) == Dropped) {
                    SymbolRemoveTop(1);
                    SemanticRemoveTop(1);
                }
            }
            return true;
        default: break;  // step by step
        }
    }
    bool reduced = false;
    for (;;) {
        int symbol = edges().chainAlone(state);
        if (!symbol && !edges().reducesAlone(state)) {
            if (!m_curTokenRead || m_curTokenNode != m_pTokenNode)
                ReadLookahead();
            symbol = edges().chainOn(state, m_curToken.code);
        }
        if (!symbol)
            return reduced;
        reduced = true;
        // What the rule's method does (ReduceUnit).
        m_stateStack.removeLast();
        m_symbolStack.last() = symbol;
        // Its goto, unless the next step has its own checks first.
        if (m_stateStack.isEmpty())
            return true;
        const int below = m_stateStack.constLast();
        if (below < 0 || below >= st::kStateCount || below == st::kAcceptState || below == S::BodyEndSeen)
            return true;
        const int target = gotoTarget(below, symbol);
        if (target < 0) {
            // A symbol this state cannot take is dropped, as Goto does.
            SymbolRemoveTop(1);
            SemanticRemoveTop(1);
            return true;
        }
        m_stateStack.append(target);
        state = target;
    }
}

bool CIECParse::IsPlainChainRule(int rule)
{
    return plainChain(rule);
}

void CIECParse::GotoAfterReduction()
{
    // What the next step would do first: the goto of the symbol a
    // reduction left, unless the step's own checks come first.
    if (m_bAccepted || m_stateStack.isEmpty() || m_symbolStack.size() <= m_stateStack.size())
        return;
    const int state = m_stateStack.constLast();
    if (state < 0 || state >= st::kStateCount || state == st::kAcceptState || state == S::BodyEndSeen)
        return;
    Goto(state);
}

void CIECParse::Goto(int state)
{
    const int symbol = m_symbolStack.constLast();
    const int target = isNonterminal(symbol) ? gotoTarget(state, symbol) : -1;
    if (target >= 0) {
        m_stateStack.append(target);
    } else {
        // A reduction left a symbol this state cannot take; dropping it
        // keeps the stacks in step.
        SymbolRemoveTop(1);
        SemanticRemoveTop(1);
    }
}

void CIECParse::RunState(int state)
{
    const st::State& s = st::kStates[state];

    // Goto after a reduction whose step did not take it.
    if (m_symbolStack.size() > m_stateStack.size()) {
        Goto(state);
        return;
    }

    const st::StateNote& note = kNotes[size_t(state)];
    ReadLookahead();
    const int code = m_curToken.code;
    // Only the operands that are looked up or checked need a record; it is
    // made where it is used.
    const bool wantsRecord = note.record && (code == TokenCode::Identifier || code == TokenCode::DirectAddress);

    if (state == S::CaseSelector && !m_semanticStack.isEmpty())
        m_caseSelectors.append(m_semanticStack.last());
    if (state == S::PrimaryIdentifier)
        m_lookaheadText = m_memo && m_curToken.text ? m_memo->text(m_curToken.text) : tokenText(m_curToken.text);

    if (state == S::BodyEnd) {
        if (code != ParseSymbol::EndOfInput) {
            // The rest of the text is not examined.
            ReportSyntaxError(state, m_curToken);
        }
        m_stateStack.last() = S::BodyEndSeen;
        return;
    }
    if (code == '-' && (state == S::CaseLabelsFirst || state == S::CaseLabels || state == S::RangeUpper)) {
        ShiftNegativeCaseLabel(state);
        return;
    }
    if (state == S::ParamName && code == '=') {
        ReportSyntaxError(state, m_curToken);
        HandleError();
        return;
    }
    if (state == S::CaseStatements && code == TokenCode::Identifier) {
        DecideCaseLabelOrStatement(wantsRecord ? NewRecord() : nullptr);
        return;
    }

    int target = edges().shift(state, code);
    bool sign = false;
    if (target < 0 && (code == '+' || code == '-')) {
        target = edges().shift(state, st::kSignTerminal);
        sign = target >= 0;
    }
    if (target >= 0) {
        const bool used = code == TokenCode::DirectAddress || note.lookup;
        ShiftLookahead(state, target, sign, wantsRecord && used, note.lookup);
        return;
    }
    int rule = edges().reduce(state, code);
    if (rule < 0)
        rule = s.defaultRule;
    if (rule >= 0) {
        Reduce(rule);
        return;
    }
    if (state == S::Start) {
        LeaveForBodyEnd(code == ParseSymbol::EndOfInput);
        return;
    }
    ReportSyntaxError(state, m_curToken);
    HandleError();
}

void CIECParse::ReadLookahead()
{
    // After a reduction the look-ahead is read again from the same place:
    // the copy made then is still what the cursor gives.
    if (m_curTokenRead && m_curTokenNode == m_pTokenNode)
        return;
    // The look-ahead's text is read where the token list keeps it; the end
    // of the text gives a token with a text of its own.
    tagLexicalToken token = PeekNextToken();
    ReleaseCurrentToken();
    m_curToken = token;
    m_curTokenBorrowed = m_pTokenNode != nullptr;
    m_curTokenNode = m_pTokenNode;
    m_curTokenRead = true;
}

int CIECParse::ErrorCount() const
{
    return m_pPOU->GetErrorList().size();
}

bool CIECParse::ErrorRecordedSince(int count) const
{
    const QList<CError*>& errors = m_pPOU->GetErrorList();
    for (int i = count; i < errors.size(); ++i)
        if (errors.at(i) && !errors.at(i)->IsWarning())
            return true;
    return false;
}

void CIECParse::ShiftLookahead(int state, int target, bool sign, bool withRecord, bool lookup)
{
    CElementTextInfo* record = nullptr;
    const int code = m_curToken.code;
    tagSemanticItem item;
    item.line = m_curToken.line;
    if (m_memo && m_curToken.text) {
        // A keyword or operator reads as its uniform spelling, kept by code.
        // Copied by construction and swapped in: the item's text is still
        // empty, and QString's assignment is a call of the library per token.
        const char* uniform = vp::iec::semantic::uniformSpelling(code);
        QString(uniform && uniform == m_curToken.text ? m_memo->uniformText(code, uniform)
                                                      : m_memo->text(m_curToken.text))
            .swap(item.text);
    } else {
        item.text = tokenText(m_curToken.text);
    }
    item.syntaxHeight = SyntaxHeight();
    const int errorsBefore = ErrorCount();
    bool ok = true;
    switch (code) {
    case TokenCode::Identifier:
        if (lookup) {
            // A name before '(' is called: a standard function or a
            // conversion is no undefined name there. The call's own
            // reduction judges it, as where nothing is looked up early
            // (after IF, after WHILE).
            const tagLexicalTokenList* following = m_pTokenNode ? m_pTokenNode->next : nullptr;
            const bool called = following && following->token.code == '(';
            const bool pin = vp::iec::semantic::formalParameterPosition(
                m_symbolStack.isEmpty() ? 0 : m_symbolStack.last(), following);
            m_bCallName = called;
            ok = withRecord ? LookUpIdentifier(m_curToken, item, pin, record, nullptr, &item.text)
                            : GetIdentifierType(m_curToken, item, nullptr, pin);
            m_bCallName = false;
            item.lookupInfo = record;
        }
        break;
    case TokenCode::Constant: ok = TypeLiteralToken(m_curToken, item); break;
    case TokenCode::DirectAddress:
        record = NewRecord();
        ok = GetDirectVarType(m_curToken, item, record);
        break;
    default: item.typeCode = unsigned(code); break;
    }
    if (!ok) {
        OperandRefused(state, errorsBefore);
        return;
    }

    m_symbolStack.append(code);
    m_semanticStack.append(std::move(item));
    m_stateStack.append(target);
    ShiftToken();

    switch (code) {
    case TokenCode::If: PushRecovery({TokenCode::If, -1, TokenCode::EndIf}); break;
    case TokenCode::Case:
        PushRecovery({TokenCode::Case, -1, TokenCode::EndCase});
        m_caseValueSets.append(new tagCaseValueSet);
        m_firstOperandState = 0;
        break;
    case TokenCode::While: PushRecovery({TokenCode::While, -1, TokenCode::EndWhile}); break;
    case TokenCode::For: PushRecovery({TokenCode::For, -1, TokenCode::EndFor}); break;
    case TokenCode::Repeat:
        PushRecovery({TokenCode::Repeat, -1, TokenCode::EndRepeat});
        ++m_loopDepth;  // the body starts here
        break;
    case TokenCode::Do:
        PushRecovery({TokenCode::Do, ParseSymbol::StatementList, ';'});
        ++m_loopDepth;
        break;
    case TokenCode::EndIf:
    case TokenCode::EndRepeat: PopRecovery(1); break;
    case TokenCode::EndWhile:
    case TokenCode::EndFor: PopRecovery(2); break;  // the loop's and its DO's
    case TokenCode::EndCase:
        PopRecovery(1);
        if (!m_caseValueSets.isEmpty())
            delete m_caseValueSets.takeLast();
        break;
    case TokenCode::Of:
        if (state == S::CaseSelector)
            m_caseLabelMarks.append(m_caseLabels.size());
        break;
    case '+':
    case '-':
        if (sign)
            m_pendingSign = code;
        else if (code == '-' && (state == S::AddOperand || state == S::EquAddOperand))
            m_pendingSign = code;
        break;
    default: break;
    }
}

void CIECParse::OperandRefused(int state, int errorsBefore)
{
    const st::State& s = st::kStates[state];
    const bool reported = ErrorRecordedSince(errorsBefore);
    if (reported)
        m_bHasError = true;
    if (s.defaultRule >= 0) {
        // The next state meets the token again.
        Reduce(s.defaultRule);
        return;
    }
    if (state == S::Start) {
        LeaveForBodyEnd(m_curToken.code == TokenCode::DirectAddress);
        return;
    }
    // A refusal the check did not explain is the state's own syntax error.
    if (!reported || state == 3 || state == 58)
        ReportSyntaxError(state, m_curToken);
    HandleError();
}

void CIECParse::ReportSyntaxError(int state, const tagLexicalToken& token)
{
    st::StateNote note = st::noteOf(state);
    if (!note.message)
        note = st::noteOf(S::BodyEnd);  // states entered only with the token they shift
    QString message = QString::fromUtf8(note.message);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(tokenText(token.text));
    SetErrorInfo(message, note.errorIndex, token.line, false);
    m_bNoError = false;
    m_bHasError = true;
}

void CIECParse::LeaveForBodyEnd(bool reportEmpty)
{
    // Without recovery: the body's end reports the token as it meets it.
    if (reportEmpty && m_bNoError) {
        SetErrorInfo(QString::fromUtf8(kMessages[NeedStatement].text), kMessages[NeedStatement].index,
                     m_curToken.line, false);
        m_bHasError = true;
    }
    tagSemanticItem item;
    item.line = m_curToken.line;
    item.syntaxHeight = SyntaxHeight();
    m_symbolStack.append(ParseSymbol::Body);
    m_semanticStack.append(item);
    m_stateStack.append(S::BodyEnd);
}

void CIECParse::ShiftNegativeCaseLabel(int state)
{
    // The label is '-' and the constant right after it, read as one constant.
    tagLexicalToken next = GetConstToken();
    ReleaseCurrentToken();
    m_curToken = next;
    m_curTokenRead = false;
    if (next.code != TokenCode::Constant) {
        ReportSyntaxError(state, m_curToken);
        HandleError();
        return;
    }
    const QString text = QLatin1Char('-') + tokenText(next.text);
    m_pPOU->SetTokenContent(m_curToken, text);
    tagSemanticItem item;
    item.line = m_curToken.line;
    item.text = text;
    item.syntaxHeight = SyntaxHeight();
    // Tried as an integer, a bit string and a real; one refusal is enough
    // when no form fits.
    const int errorsBefore = ErrorCount();
    const bool ok = TypeSignedLiteral(text, item, true);
    if (!ok) {
        OperandRefused(state, errorsBefore);
        return;
    }
    item.text = text;
    item.dimCount = 0;
    item.isConst = true;
    m_symbolStack.append(TokenCode::Constant);
    m_semanticStack.append(item);
    m_stateStack.append(state == S::RangeUpper ? S::RangeUpperDone : S::AfterCaseLabel);
    ShiftToken();
    ShiftToken();
}

void CIECParse::DecideCaseLabelOrStatement(CElementTextInfo* record)
{
    const st::State& s = st::kStates[S::CaseStatements];
    tagSemanticItem item;
    item.line = m_curToken.line;
    item.syntaxHeight = SyntaxHeight();
    const int errorsBefore = ErrorCount();
    m_bCallName = true;
    const bool ok = GetIdentifierType(m_curToken, item, record, true);
    if (ok && item.typeCode == BT_ENUM && item.dimCount == 0 && !item.isEnumVar) {
        // The next label; the lookup stays raised for it.
        Reduce(s.defaultRule);
        return;
    }
    m_bCallName = false;
    if (!ok) {
        if (ErrorRecordedSince(errorsBefore))
            m_bHasError = true;
        Reduce(s.defaultRule);
        return;
    }
    m_symbolStack.append(TokenCode::Identifier);
    m_semanticStack.append(item);
    m_stateStack.append(S::StatementStart);
    ShiftToken();
}

void CIECParse::PushRecovery(const tagRecoveryEntry& entry)
{
    m_recoveryStack.append(entry);
}

void CIECParse::PopRecovery(int n)
{
    // The bottom context stays.
    for (int i = 0; i < n && m_recoveryStack.size() > 1; ++i)
        m_recoveryStack.removeLast();
}
