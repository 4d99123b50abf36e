// The generated automaton against the state table it must keep: every
// state's kernel items and number, its syntax error, which states look
// identifiers up or make recognition records, the states that reduce without
// a look-ahead, the choices of the states with several reductions, and the
// grammar's one conflict.
#include "StAutomaton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace st = vp::iec::st;

// The values build on each other: Lookup stands for a state that looks up and also makes a record,
// so a lookup without a record cannot be written in the table.
enum Operand { None, Record, Lookup };

struct ExpectedState {
    int state;
    // Items stand in numeric order of rule and then dot, with one blank between them, because the
    // text is compared as it is. "9.3 51.1" means rule 9 with three symbols read and rule 51 with
    // one.
    const char* kernel;  // "rule.dot ..." (rule 0: start : body END; the sign rule 78 with one sign symbol)
    Operand operand;
    // 0 stands for a state without a syntax error of its own.
    int errorIndex;
};

// The numbering the driver's special cases and messages are keyed by.
const ExpectedState kExpected[] = {
    {0, "0.0", Record, 2612}, {1, "14.1 89.1", None, 0}, {2, "90.1", None, 0}, {3, "22.1 23.1", Record, 2613},
    {4, "11.1", None, 0}, {5, "29.1 30.1", Record, 2613}, {6, "44.1", None, 2613}, {7, "48.1", Record, 2613},
    {8, "49.1", Record, 2613}, {9, "50.1", None, 0}, {10, "4.1", None, 0}, {11, "1.1 2.1", Record, 0},
    {12, "3.1", None, 0}, {13, "5.1", None, 2614}, {14, "6.1", None, 2614}, {15, "10.1", None, 0},
    {16, "12.1 13.1", None, 0}, {17, "7.1", None, 0}, {18, "20.1", None, 0}, {19, "21.1", None, 0},
    {20, "8.1", None, 0}, {21, "40.1", None, 0}, {22, "41.1", None, 0}, {23, "42.1", None, 0}, {24, "43.1", None, 0},
    {25, "9.1", None, 2615}, {26, "84.1 94.1 99.1", None, 0}, {27, "86.1", None, 0}, {28, "85.1", None, 0},
    {29, "87.1", None, 0}, {30, "91.1", None, 0}, {31, "93.1", None, 0}, {32, "92.1", None, 0}, {33, "98.1", None, 0},
    {34, "88.1 89.1", None, 0}, {35, "79.1", None, 0}, {36, "77.1", Record, 2613}, {37, "81.1", Record, 2613},
    {38, "78.1", Record, 2613}, {39, "22.2 23.2 51.1", None, 2613}, {40, "52.1 53.1", None, 0},
    {41, "54.1 55.1 56.1", None, 0}, {42, "57.1 58.1 59.1", None, 0}, {43, "60.1 61.1", None, 0},
    {44, "62.1 67.1", None, 0}, {45, "68.1 71.1", None, 0}, {46, "72.1", None, 0}, {47, "76.1", None, 0},
    {48, "80.1", None, 0}, {49, "82.1 83.1", None, 0}, {50, "29.2 30.2 51.1", None, 2618}, {51, "45.1", None, 0},
    {52, "44.2", None, 2615}, {53, "48.2 51.1", None, 2619}, {54, "2.1 49.2", Record, 2620}, {55, "2.2", None, 0},
    {56, "5.2", None, 0}, {57, "6.2", None, 0}, {58, "12.2 13.2", Record, 2621}, {59, "9.2", Record, 2613},
    {60, "93.2", Record, 2613}, {61, "98.2", None, 2622}, {62, "77.2", None, 0}, {63, "51.1 81.2", None, 2623},
    {64, "78.2", None, 0}, {65, "51.2", Record, 2613}, {66, "22.3 23.3", Record, 2624}, {67, "53.2", Record, 2613},
    {68, "55.2", Record, 2613}, {69, "56.2", Record, 2613}, {70, "59.2", Record, 2613}, {71, "58.2", Record, 2613},
    {72, "66.1", None, 0}, {73, "65.1", None, 0}, {74, "63.1", None, 0}, {75, "64.1", None, 0},
    {76, "61.2", Record, 2613}, {77, "69.1", None, 0}, {78, "70.1", None, 0}, {79, "67.2", Record, 2613},
    {80, "75.1", None, 0}, {81, "73.1", None, 0}, {82, "74.1", None, 0}, {83, "71.2", Record, 2613},
    {84, "82.2 83.2", Record, 2625}, {85, "29.3 30.3", None, 2626}, {86, "44.3", Record, 2613},
    {87, "48.3", Record, 2612}, {88, "49.3", Record, 2613}, {89, "12.3", None, 0}, {90, "13.3 15.1", None, 2627},
    {91, "16.1", None, 0}, {92, "19.1 51.1", None, 0}, {93, "17.1 18.1 86.1", None, 2615}, {94, "9.3 51.1", None, 0},
    {95, "51.1 97.1", None, 0}, {96, "93.3 95.1", None, 2628}, {97, "96.1", None, 0}, {98, "100.1", None, 0},
    {99, "98.3", None, 0}, {100, "81.3", None, 0}, {101, "51.3 53.1", None, 0}, {102, "2.1 22.4 23.4", Record, 2629},
    {103, "53.3 55.1 56.1", None, 0}, {104, "55.3 58.1 59.1", None, 0}, {105, "56.3 58.1 59.1", None, 0},
    {106, "59.3 61.1", None, 0}, {107, "58.3 61.1", None, 0}, {108, "61.3 67.1", None, 0},
    {109, "67.3 71.1", None, 0}, {110, "71.3", None, 0}, {111, "82.3", None, 0}, {112, "15.1 83.3", None, 2627},
    {113, "38.1", None, 0}, {114, "37.1 39.1", None, 0}, {115, "29.4 30.4 31.1", Lookup, 2626},
    {116, "32.1", None, 0}, {117, "33.1 34.1", None, 2630}, {118, "35.1", None, 0}, {119, "36.1", None, 0},
    {120, "44.4", None, 2631}, {121, "46.1 47.1 51.1", None, 2632}, {122, "2.1 48.4", Lookup, 2633},
    {123, "49.4 51.1", None, 2634}, {124, "13.4", None, 0}, {125, "15.2", Lookup, 2625}, {126, "17.2", Lookup, 2613},
    {127, "18.2", Lookup, 2613}, {128, "95.2", Lookup, 2635}, {129, "93.4", None, 0}, {130, "28.1", Lookup, 2613},
    {131, "24.1", Lookup, 2613}, {132, "22.5", None, 0}, {133, "23.5", None, 2636}, {134, "25.1 26.1 27.1", None, 0},
    {135, "83.4", None, 0}, {136, "39.2", None, 2637}, {137, "30.5", Lookup, 2612}, {138, "29.5", None, 0},
    {139, "31.2", None, 0}, {140, "34.2", Lookup, 2638}, {141, "33.2", Lookup, 2612}, {142, "44.5", Lookup, 2639},
    {143, "46.2 47.2", Lookup, 2613}, {144, "48.5", None, 0}, {145, "49.5", None, 0}, {146, "15.3", None, 0},
    {147, "17.3 51.1", None, 0}, {148, "18.3 51.1", None, 0}, {149, "95.3", None, 0}, {150, "28.2 51.1", None, 2640},
    {151, "2.1 24.2", Lookup, 0}, {152, "23.6", None, 0}, {153, "27.2", Lookup, 2613}, {154, "26.2", Lookup, 2612},
    {155, "39.3", None, 0}, {156, "2.1 30.6", Lookup, 2641}, {157, "34.3", None, 0}, {158, "2.1 33.3", Lookup, 0},
    {159, "2.1 44.6", Lookup, 2639}, {160, "46.3 47.3 51.1", None, 0}, {161, "28.3", Lookup, 2612},
    {162, "27.3 51.1", None, 2640}, {163, "2.1 26.3", Lookup, 0}, {164, "30.7", None, 0}, {165, "44.7", None, 0},
    {166, "47.4", Lookup, 2613}, {167, "2.1 28.4", Lookup, 0}, {168, "27.4", Lookup, 2612},
    {169, "47.5 51.1", None, 0}, {170, "2.1 27.5", Lookup, 0}, {171, "0.1", None, 2614}, {172, "0.2", None, 0},
    {173, "", None, 0},
};

// Writes a state's generated kernel in the notation of the expected table, so that a difference
// shows up as two short texts.
std::string kernelText(int state)
{
    std::vector<std::pair<int, int>> items;
    const st::State& s = st::kStates[state];
    for (int i = 0; i < s.kernelCount; ++i)
        items.push_back({s.kernel[i].rule, s.kernel[i].dot});
    // The generator's item order does not matter after this. The pairs sort as numbers: 9.3 comes
    // before 51.1, while sorting them as text would put 51.1 first.
    std::sort(items.begin(), items.end());
    std::ostringstream out;
    for (size_t i = 0; i < items.size(); ++i)
        out << (i ? " " : "") << items[i].first << '.' << items[i].second;
    return out.str();
}

// True when the default rule is all the state has, so that no token can change what it does. A
// state with a goto still has a symbol to wait for and does not count.
bool reducesWithoutLookahead(const st::State& s)
{
    return s.shiftCount == 0 && s.reduceCount == 0 && s.gotoCount == 0 && s.defaultRule >= 0;
}

TEST(Automaton, EveryStateKeepsItsKernelAndNumber)
{
    // An assertion, because the loop indexes kStates with the numbers of the table: its rows run
    // from 0 to 173, so 174 states are required before any is read.
    ASSERT_EQ(st::kStateCount, int(sizeof(kExpected) / sizeof(*kExpected)));
    // The accepting state has the highest number. The loops of the other tests stop before it and
    // so cover states 0 to 172.
    EXPECT_EQ(st::kAcceptState, 173);
    for (const ExpectedState& e : kExpected)
        EXPECT_EQ(kernelText(e.state), e.kernel) << "state " << e.state;
}

TEST(Automaton, StatesKeepTheirErrorsLookupsAndRecords)
{
    // Both flags follow from the one operand column. State 11 (Record) must have record without
    // lookup and no error index; state 115 (Lookup) must have both flags and index 2626.
    for (const ExpectedState& e : kExpected) {
        const st::StateNote note = st::noteOf(e.state);
        EXPECT_EQ(note.errorIndex, e.errorIndex) << "state " << e.state;
        EXPECT_EQ(note.record, e.operand != None) << "state " << e.state;
        EXPECT_EQ(note.lookup, e.operand == Lookup) << "state " << e.state;
    }
}

TEST(Automaton, EveryStateThatCanFailHasAMessage)
{
    // States entered only with the token they shift (the reductions that
    // lead there are taken on that token only) never fail.
    const std::set<int> enteredWithTheirToken = {16, 31, 33, 49};
    for (int state = 0; state < st::kAcceptState; ++state) {
        const st::State& s = st::kStates[state];
        // A state with a default rule reduces on a token it does not know, so the error surfaces
        // in a later state. Without a default rule, a token that is neither shifted nor in the
        // reduction list has nowhere to go, and the state needs a message and an index.
        const bool canFail = s.defaultRule < 0 && s.shiftCount > 0;
        if (!canFail || enteredWithTheirToken.count(state))
            continue;
        const st::StateNote note = st::noteOf(state);
        EXPECT_NE(note.message, nullptr) << "state " << state;
        EXPECT_NE(note.errorIndex, 0) << "state " << state;
    }
    // The exemption rests on there being a single token to shift. If a grammar change gives one of
    // these states a second, this fails and the list has to be thought through again.
    for (int state : enteredWithTheirToken)
        EXPECT_EQ(st::kStates[state].shiftCount, 1) << "state " << state;
}

TEST(Automaton, StatesThatReduceWithoutReadingTheInput)
{
    // state: rule
    const std::map<int, int> expected = {
        {2, 90},   {4, 11},   {9, 50},   {10, 4},   {12, 3},   {15, 10},  {17, 7},   {18, 20},  {19, 21},
        {20, 8},   {21, 40},  {22, 41},  {23, 42},  {24, 43},  {27, 86},  {28, 85},  {29, 87},  {30, 91},
        {32, 92},  {35, 79},  {46, 72},  {47, 76},  {48, 80},  {51, 45},  {55, 2},   {56, 5},   {57, 6},
        {62, 77},  {64, 78},  {72, 66},  {73, 65},  {74, 63},  {75, 64},  {77, 69},  {78, 70},  {80, 75},
        {81, 73},  {82, 74},  {89, 12},  {91, 16},  {97, 96},  {98, 100}, {99, 98},  {100, 81}, {110, 71},
        {111, 82}, {113, 38}, {116, 32}, {118, 35}, {119, 36}, {124, 13}, {129, 93}, {132, 22}, {135, 83},
        {138, 29}, {139, 31}, {144, 48}, {145, 49}, {146, 15}, {149, 95}, {152, 23}, {155, 39}, {157, 34},
        {164, 30}, {165, 44},
    };
    // Collected from the tables and then compared as a whole, so a state that is absent, one too
    // many, or one with another rule each fail the test.
    std::map<int, int> generated;
    for (int state = 0; state < st::kAcceptState; ++state)
        if (reducesWithoutLookahead(st::kStates[state]))
            generated[state] = st::kStates[state].defaultRule;
    // State 172 has the kernel 0.2, rule 0 with both of its symbols read, so it would otherwise be
    // collected like an ordinary reduction.
    generated.erase(172);  // the body's end: the driver accepts there
    EXPECT_EQ(generated, expected);
}

// State 1, for example, holds 14.1 and 89.1, two finished rules of one symbol each: '(' must
// select rule 14, while '[', '.' and 259 must select rule 89.
TEST(Automaton, StatesWithSeveralReductionsChooseByTheLookahead)
{
    struct Choice {
        int state;
        int token;
        int rule;
    };
    const Choice choices[] = {
        {1, '(', 14},  {1, 259, 89},  {1, '[', 89},  {1, '.', 89},  {34, '(', 88}, {34, ')', 89},
        {34, ';', 89}, {26, '.', 99}, {26, '[', 94}, {26, 259, 84}, {26, ')', 84},
    };
    for (const Choice& c : choices) {
        const st::State& s = st::kStates[c.state];
        // The look-ahead list comes first, and the default rule counts when the list has no entry
        // (-1). Either source satisfies the test, so the generator is free to choose which
        // reduction becomes the default.
        int rule = st::edgeTarget(s.reduces, s.reduceCount, c.token);
        if (rule < 0)
            rule = s.defaultRule;
        EXPECT_EQ(rule, c.rule) << "state " << c.state << " token " << c.token;
    }
}

// In state 158 (2.1 33.3) rule 33 is complete, but its statement list could also go on with
// another statement. On terminal 256 the table keeps the shift to state 1 and gives up the
// reduction by rule 33.
TEST(Automaton, TheGrammarHasOneConflict)
{
    // After a case's statements an identifier may start a statement or the
    // next label; the driver decides by looking the identifier up.
    ASSERT_EQ(st::kConflictCount, 1);
    // Read after the count has been asserted, so entry 0 exists. A new conflict in the grammar
    // fails on the count and needs a decision of its own before this test is changed.
    EXPECT_EQ(st::kConflicts[0].state, 158);
    EXPECT_EQ(st::kConflicts[0].terminal, 256);
    EXPECT_EQ(st::kConflicts[0].shiftState, 1);
    EXPECT_EQ(st::kConflicts[0].rule, 33);
}

TEST(Automaton, OneStateServesBothSigns)
{
    // Wherever an operand may start, either sign leads to the same state;
    // no state shifts both an operand's sign and an infix '+' or '-'.
    int signStates = 0;
    for (int state = 0; state < st::kAcceptState; ++state) {
        const st::State& s = st::kStates[state];
        // The sign of an operand has its own terminal, apart from the infix '+' and '-'. As no
        // state may shift both kinds, the state alone tells which one a '+' in the text is.
        const int sign = st::edgeTarget(s.shifts, s.shiftCount, st::kSignTerminal);
        if (sign < 0)
            continue;
        ++signStates;
        // State 38 has the kernel 78.1, the sign rule with its sign read.
        EXPECT_EQ(sign, 38) << "state " << state;
        EXPECT_LT(st::edgeTarget(s.shifts, s.shiftCount, '+'), 0) << "state " << state;
        EXPECT_LT(st::edgeTarget(s.shifts, s.shiftCount, '-'), 0) << "state " << state;
    }
    // Keeps the loop from passing on nothing: if no state shifted the sign terminal any more, each
    // round would be skipped and the checks above would never run.
    EXPECT_GT(signStates, 20);
}

TEST(Automaton, StatesThatShiftDirectAddressesMakeARecord)
{
    for (int state = 0; state < st::kAcceptState; ++state) {
        const st::State& s = st::kStates[state];
        // Checked in one direction: a state that shifts 258 must make a record, but a state that
        // makes one need not shift 258.
        if (st::edgeTarget(s.shifts, s.shiftCount, 258) >= 0) {
            EXPECT_TRUE(st::noteOf(state).record) << "state " << state;
        }
    }
}

TEST(Automaton, RulesTakeTheirRightSides)
{
    // The rules are numbered 0 to 100. The assertion comes first because the rows below index
    // kRules up to 100.
    ASSERT_EQ(st::kRuleCount, 101);
    EXPECT_EQ(st::kRules[0].length, 2);  // start : body END
    // The rows give rule, nonterminal and length. The lengths agree with the kernels above: rule
    // 30 has seven symbols and is complete in state 164 as 30.7, rule 93 has four and is complete
    // in state 129 as 93.4. A wrong length would take the wrong number of symbols off the stack.
    const std::pair<int, st::Rule> rules[] = {
        {1, {500, 1}},  {9, {503, 3}},  {30, {513, 7}}, {44, {520, 7}},
        {78, {536, 2}}, {93, {544, 4}}, {100, {550, 1}},
    };
    for (const auto& r : rules) {
        EXPECT_EQ(st::kRules[r.first].lhs, r.second.lhs) << "rule " << r.first;
        EXPECT_EQ(st::kRules[r.first].length, r.second.length) << "rule " << r.first;
    }
}

}  // namespace
