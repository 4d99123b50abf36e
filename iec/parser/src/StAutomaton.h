#pragma once
// The LALR(1) automaton of the ST statement grammar as tables. The tables are
// generated when the library is built (generator/StLalrGen.cpp over
// grammar/StGrammar.txt); the driver (ParseDriver.cpp) walks them and adds
// the special cases of single states on top.

namespace vp::iec::st {

// A rule: the nonterminal number it pushes and the symbols it takes off.
struct Rule {
    short lhs;
    short length;
};

// symbol: a token code (shifts, reductions) or a nonterminal number (gotos);
// target: a state (shifts, gotos) or a rule (reductions). Lists end with
// target -1.
struct Edge {
    short symbol;
    short target;
};

// A kernel item: the rule and the position reached in its right side
// (rule 0: start : body END). Lists end with rule -1.
struct KernelItem {
    short rule;
    short dot;
};

struct State {
    const Edge* shifts;
    int shiftCount;
    const Edge* reduces;  // reductions on particular look-aheads
    int reduceCount;
    const Edge* gotos;
    int gotoCount;
    int defaultRule;  // taken on any token the state does not shift; -1 none
    const KernelItem* kernel;
    int kernelCount;
};

// A conflict of the construction: on terminal the state shifts to
// shiftState (-1: another reduction kept the token) instead of reducing by rule.
struct Conflict {
    int state;
    int terminal;
    int shiftState;
    int rule;
};

extern const Rule kRules[];
extern const int kRuleCount;
extern const State kStates[];
extern const int kStateCount;
extern const int kAcceptState;
extern const Conflict kConflicts[];
extern const int kConflictCount;

// What a state does besides its table entries (ParseDriver.cpp).
struct StateNote {
    int errorIndex = 0;             // the index of its syntax error; 0 none
    const char* message = nullptr;  // its text (UTF-8), %1 the token met
    bool record = false;            // makes a recognition record before reading the look-ahead
    bool lookup = false;            // types an IDENTIFIER before shifting it
};
StateNote noteOf(int state);

// The terminal of a '+' or '-' that starts an operand.
constexpr int kSignTerminal = 1001;

// The state a transition leads to, or -1.
inline int edgeTarget(const Edge* edges, int count, int symbol)
{
    for (int i = 0; i < count; ++i)
        if (edges[i].symbol == symbol)
            return edges[i].target;
    return -1;
}

}  // namespace vp::iec::st
