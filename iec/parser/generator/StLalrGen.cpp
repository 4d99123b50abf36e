// Builds the LALR(1) automaton of the ST statement grammar and writes it as
// C++ tables for the parser's driver, plus a readable report of every state.
//
//   StLalrGen <grammar file> <tables .cpp> <report .txt>
//
// States are numbered in the order they are first reached: breadth first
// from state 0, a state's successors in the order of the %token lines and
// then by nonterminal number. The successor on the start symbol is put off
// until every other state exists, so the body's end states come last; one
// accept state follows them.
//
// Every state that reduces keeps one default reduction (the one with the most
// look-aheads): the driver takes it on any token the state does not shift.
// Other reductions of the same state are listed by look-ahead. Conflicts are
// resolved for the shift (shift/reduce) or the lower rule (reduce/reduce) and
// listed in the tables, so that a test can hold them against the grammar's
// known one.
//
// Plain C++17 without Qt: it runs on the build machine before the library
// is compiled.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Symbol {
    std::string name;
    int code = 0;
    bool terminal = false;
};

struct Rule {
    int number = 0;
    int lhs = 0;             // symbol index
    std::vector<int> rhs;    // symbol indices
};

struct Item {
    int rule;
    int dot;
    bool operator<(const Item& o) const { return rule != o.rule ? rule < o.rule : dot < o.dot; }
    bool operator==(const Item& o) const { return rule == o.rule && dot == o.dot; }
};

using Kernel = std::vector<Item>;  // sorted

struct State {
    Kernel kernel;
    std::map<int, int> transitions;  // symbol index -> state
    bool accept = false;
};

struct Conflict {
    int state;
    int terminal;    // symbol index
    int shiftState;  // -1 for reduce/reduce
    int rule;        // the reduction that lost
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "StLalrGen: " << message << '\n';
    std::exit(1);
}

class Grammar {
public:
    std::vector<Symbol> symbols;
    std::vector<Rule> rules;  // rules[k].number == k; rule 0 is start : body END
    int start = -1;           // the body symbol
    int end = -1;             // the end-of-text terminal
    int augmented = -1;       // the start symbol of rule 0

    int symbolIndex(const std::string& name) const
    {
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i].name == name)
                return int(i);
        return -1;
    }

    void read(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            fail("cannot read " + path);
        std::vector<std::pair<int, std::vector<std::string>>> ruleTexts;
        std::string startName;
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            const auto hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string s; words >> s;)
                w.push_back(s);
            if (w.empty())
                continue;
            const std::string where = path + ":" + std::to_string(lineNo) + ": ";
            if (w[0] == "%token" || w[0] == "%nonterminal") {
                if (w.size() != 3)
                    fail(where + "expected a name and a number");
                if (symbolIndex(w[1]) >= 0)
                    fail(where + "symbol declared twice: " + w[1]);
                Symbol s;
                s.name = w[1];
                s.code = std::atoi(w[2].c_str());
                s.terminal = w[0] == "%token";
                symbols.push_back(s);
            } else if (w[0] == "%start") {
                if (w.size() != 2)
                    fail(where + "expected the start symbol");
                startName = w[1];
            } else {
                if (w.size() < 3 || w[2] != ":")
                    fail(where + "expected NUMBER LEFT : RIGHT ...");
                ruleTexts.push_back({std::atoi(w[0].c_str()), std::vector<std::string>(w.begin() + 1, w.end())});
            }
        }
        start = symbolIndex(startName);
        end = symbolIndex("END");
        if (start < 0 || symbols[start].terminal)
            fail("the start symbol is no nonterminal");
        if (end < 0 || !symbols[end].terminal)
            fail("no END terminal");
        Symbol aug;
        aug.name = "start";
        aug.code = -1;
        symbols.push_back(aug);
        augmented = int(symbols.size()) - 1;

        rules.resize(ruleTexts.size() + 1);
        rules[0] = Rule{0, augmented, {start, end}};
        for (const auto& rt : ruleTexts) {
            const int n = rt.first;
            if (n < 1 || n >= int(rules.size()) || !rules[n].rhs.empty())
                fail("rule numbers must run from 1 without gaps: " + std::to_string(n));
            Rule r;
            r.number = n;
            r.lhs = symbolIndex(rt.second[0]);
            if (r.lhs < 0 || symbols[r.lhs].terminal)
                fail("rule " + std::to_string(n) + ": unknown left side " + rt.second[0]);
            for (size_t k = 2; k < rt.second.size(); ++k) {
                const int s = symbolIndex(rt.second[k]);
                if (s < 0)
                    fail("rule " + std::to_string(n) + ": unknown symbol " + rt.second[k]);
                r.rhs.push_back(s);
            }
            if (r.rhs.empty())
                fail("rule " + std::to_string(n) + ": empty rules are not supported");
            rules[n] = r;
        }
    }

    // Terminals in declaration order, then nonterminals by number.
    std::vector<int> transitionOrder() const
    {
        std::vector<int> order;
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i].terminal)
                order.push_back(int(i));
        std::vector<int> nts;
        for (size_t i = 0; i < symbols.size(); ++i)
            if (!symbols[i].terminal && int(i) != augmented)
                nts.push_back(int(i));
        std::sort(nts.begin(), nts.end(), [this](int a, int b) { return symbols[a].code < symbols[b].code; });
        order.insert(order.end(), nts.begin(), nts.end());
        return order;
    }
};

class Automaton {
public:
    explicit Automaton(const Grammar& g) : g_(g) {}

    std::vector<State> states;
    // Look-aheads of each kernel item: lookaheads[state][kernel index].
    std::vector<std::vector<std::set<int>>> lookaheads;

    void build()
    {
        const std::vector<int> order = g_.transitionOrder();
        addState(Kernel{Item{0, 0}});
        std::deque<int> queue{0};
        bool deferredDone = false;
        while (true) {
            while (!queue.empty()) {
                const int s = queue.front();
                queue.pop_front();
                for (int x : order) {
                    if (s == 0 && x == g_.start && !deferredDone)
                        continue;  // numbered after everything else
                    const Kernel k = gotoKernel(s, x);
                    if (k.empty())
                        continue;
                    const int t = findOrAdd(k, queue);
                    states[s].transitions[x] = t;
                }
            }
            if (deferredDone)
                break;
            deferredDone = true;
            const Kernel k = gotoKernel(0, g_.start);
            states[0].transitions[g_.start] = findOrAdd(k, queue);
        }
        State accept;
        accept.accept = true;
        states.push_back(accept);
    }

    std::vector<Item> closure(const Kernel& kernel) const
    {
        std::vector<Item> items(kernel.begin(), kernel.end());
        std::set<int> added;
        for (size_t i = 0; i < items.size(); ++i) {
            const Rule& r = g_.rules[items[i].rule];
            if (items[i].dot >= int(r.rhs.size()))
                continue;
            const int x = r.rhs[items[i].dot];
            if (g_.symbols[x].terminal || added.count(x))
                continue;
            added.insert(x);
            for (const Rule& p : g_.rules)
                if (p.lhs == x)
                    items.push_back(Item{p.number, 0});
        }
        return items;
    }

    void computeLookaheads()
    {
        computeFirst();
        const int marker = -2;  // stands for "propagated from the kernel item"
        lookaheads.assign(states.size(), {});
        for (size_t s = 0; s < states.size(); ++s)
            lookaheads[s].assign(states[s].kernel.size(), {});
        // edges[(state, kernel index)] -> (state, kernel index)
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
        for (size_t s = 0; s < states.size(); ++s) {
            const Kernel& kernel = states[s].kernel;
            for (size_t k = 0; k < kernel.size(); ++k) {
                const auto items = closure1(kernel[k], marker);
                for (const auto& entry : items) {
                    const Item& it = entry.first;
                    const Rule& r = g_.rules[it.rule];
                    if (it.dot >= int(r.rhs.size()))
                        continue;
                    const int x = r.rhs[it.dot];
                    const auto t = states[s].transitions.find(x);
                    if (t == states[s].transitions.end())
                        continue;
                    const int target = t->second;
                    const int ki = kernelIndex(target, Item{it.rule, it.dot + 1});
                    for (int a : entry.second) {
                        if (a == marker)
                            edges[{int(s), int(k)}].push_back({target, ki});
                        else
                            lookaheads[target][size_t(ki)].insert(a);
                    }
                }
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& e : edges) {
                const std::set<int>& from = lookaheads[size_t(e.first.first)][size_t(e.first.second)];
                for (const auto& to : e.second) {
                    std::set<int>& dst = lookaheads[size_t(to.first)][size_t(to.second)];
                    const size_t before = dst.size();
                    dst.insert(from.begin(), from.end());
                    changed |= dst.size() != before;
                }
            }
        }
    }

    const Grammar& grammar() const { return g_; }

private:
    const Grammar& g_;
    std::map<Kernel, int> index_;
    std::vector<std::set<int>> first_;

    void addState(const Kernel& k)
    {
        State s;
        s.kernel = k;
        index_[k] = int(states.size());
        states.push_back(s);
    }

    int findOrAdd(const Kernel& k, std::deque<int>& queue)
    {
        const auto it = index_.find(k);
        if (it != index_.end())
            return it->second;
        addState(k);
        queue.push_back(int(states.size()) - 1);
        return int(states.size()) - 1;
    }

    Kernel gotoKernel(int s, int x) const
    {
        std::set<Item> next;
        for (const Item& it : closure(states[size_t(s)].kernel)) {
            const Rule& r = g_.rules[it.rule];
            if (it.dot < int(r.rhs.size()) && r.rhs[it.dot] == x)
                next.insert(Item{it.rule, it.dot + 1});
        }
        return Kernel(next.begin(), next.end());
    }

    int kernelIndex(int s, const Item& item) const
    {
        const Kernel& k = states[size_t(s)].kernel;
        const auto it = std::find(k.begin(), k.end(), item);
        if (it == k.end())
            fail("internal: kernel item missing");
        return int(it - k.begin());
    }

    void computeFirst()
    {
        first_.assign(g_.symbols.size(), {});
        for (size_t i = 0; i < g_.symbols.size(); ++i)
            if (g_.symbols[i].terminal)
                first_[i].insert(int(i));
        for (bool changed = true; changed;) {
            changed = false;
            for (const Rule& r : g_.rules) {
                std::set<int>& dst = first_[size_t(r.lhs)];
                const size_t before = dst.size();
                const std::set<int>& src = first_[size_t(r.rhs[0])];  // no empty rules
                dst.insert(src.begin(), src.end());
                changed |= dst.size() != before;
            }
        }
    }

    // The LR(1) closure of one kernel item with the look-ahead marker.
    std::vector<std::pair<Item, std::set<int>>> closure1(const Item& kernelItem, int marker) const
    {
        std::map<Item, std::set<int>> items;
        items[kernelItem].insert(marker);
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& entry : std::map<Item, std::set<int>>(items)) {
                const Rule& r = g_.rules[entry.first.rule];
                if (entry.first.dot >= int(r.rhs.size()))
                    continue;
                const int x = r.rhs[entry.first.dot];
                if (g_.symbols[x].terminal)
                    continue;
                std::set<int> follow;
                if (entry.first.dot + 1 < int(r.rhs.size()))
                    follow = first_[size_t(r.rhs[entry.first.dot + 1])];  // no empty rules
                else
                    follow = entry.second;
                for (const Rule& p : g_.rules) {
                    if (p.lhs != x)
                        continue;
                    std::set<int>& dst = items[Item{p.number, 0}];
                    const size_t before = dst.size();
                    dst.insert(follow.begin(), follow.end());
                    changed |= dst.size() != before;
                }
            }
        }
        return std::vector<std::pair<Item, std::set<int>>>(items.begin(), items.end());
    }
};

struct StateActions {
    std::map<int, int> shifts;   // terminal code -> state
    std::map<int, int> gotos;    // nonterminal number -> state
    std::map<int, int> reduces;  // terminal code -> rule (besides the default)
    int defaultRule = -1;
};

std::string itemText(const Grammar& g, const Item& it)
{
    const Rule& r = g.rules[it.rule];
    std::string s = std::to_string(r.number) + ": " + g.symbols[r.lhs].name + " :";
    for (size_t k = 0; k <= r.rhs.size(); ++k) {
        if (int(k) == it.dot)
            s += " .";
        if (k < r.rhs.size())
            s += " " + g.symbols[r.rhs[k]].name;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        fail("usage: StLalrGen <grammar> <tables.cpp> <report.txt>");
    Grammar g;
    g.read(argv[1]);
    Automaton a(g);
    a.build();
    a.computeLookaheads();

    std::vector<StateActions> actions(a.states.size());
    std::vector<Conflict> conflicts;
    for (size_t s = 0; s < a.states.size(); ++s) {
        const State& st = a.states[s];
        StateActions& act = actions[s];
        for (const auto& t : st.transitions) {
            const Symbol& sym = g.symbols[size_t(t.first)];
            (sym.terminal ? act.shifts : act.gotos)[sym.code] = t.second;
        }
        // Reductions with their look-aheads (terminal symbol indices).
        std::vector<std::pair<int, std::set<int>>> reductions;
        for (size_t k = 0; k < st.kernel.size(); ++k) {
            const Item& it = st.kernel[k];
            if (it.dot == int(g.rules[it.rule].rhs.size()) && it.rule != 0)
                reductions.push_back({it.rule, a.lookaheads[s][k]});
        }
        if (reductions.empty())
            continue;
        // Shift/reduce conflicts: the shift stays.
        for (auto& red : reductions)
            for (int t : red.second)
                if (st.transitions.count(t))
                    conflicts.push_back(Conflict{int(s), t, st.transitions.at(t), red.first});
        // Reduce/reduce conflicts: the lower rule keeps the token.
        std::sort(reductions.begin(), reductions.end());
        std::set<int> taken;
        for (auto& red : reductions) {
            std::set<int> keep;
            for (int t : red.second) {
                if (st.transitions.count(t))
                    continue;
                if (taken.count(t)) {
                    conflicts.push_back(Conflict{int(s), t, -1, red.first});
                    continue;
                }
                taken.insert(t);
                keep.insert(t);
            }
            red.second = keep;
        }
        size_t best = 0;
        for (size_t k = 1; k < reductions.size(); ++k)
            if (reductions[k].second.size() > reductions[best].second.size())
                best = k;
        act.defaultRule = reductions[best].first;
        for (size_t k = 0; k < reductions.size(); ++k)
            if (k != best)
                for (int t : reductions[k].second)
                    act.reduces[g.symbols[size_t(t)].code] = reductions[k].first;
    }

    // --- the tables ---
    std::ofstream out(argv[2]);
    if (!out)
        fail(std::string("cannot write ") + argv[2]);
    out << "// Generated by StLalrGen from StGrammar.txt. Do not edit.\n"
           "#include \"StAutomaton.h\"\n\n"
           "namespace vp::iec::st {\n\n";
    out << "const Rule kRules[] = {\n";
    for (const Rule& r : g.rules)
        out << "    {" << g.symbols[size_t(r.lhs)].code << ", " << r.rhs.size() << "},\n";
    out << "};\nconst int kRuleCount = " << g.rules.size() << ";\n\n";

    auto edgeList = [&out](const char* name, size_t s, const std::map<int, int>& m) {
        out << "const Edge k" << name << s << "[] = {";
        for (const auto& e : m)
            out << "{" << e.first << ", " << e.second << "}, ";
        out << "{0, -1}};\n";
    };
    for (size_t s = 0; s < a.states.size(); ++s) {
        edgeList("Shift", s, actions[s].shifts);
        edgeList("Reduce", s, actions[s].reduces);
        edgeList("Goto", s, actions[s].gotos);
        out << "const KernelItem kKernel" << s << "[] = {";
        for (const Item& it : a.states[s].kernel)
            out << "{" << it.rule << ", " << it.dot << "}, ";
        out << "{-1, -1}};\n";
    }
    out << "\nconst State kStates[] = {\n";
    for (size_t s = 0; s < a.states.size(); ++s)
        out << "    {kShift" << s << ", " << actions[s].shifts.size() << ", kReduce" << s << ", "
            << actions[s].reduces.size() << ", kGoto" << s << ", " << actions[s].gotos.size() << ", "
            << actions[s].defaultRule << ", kKernel" << s << ", " << a.states[s].kernel.size() << "},\n";
    out << "};\nconst int kStateCount = " << a.states.size() << ";\n"
        << "const int kAcceptState = " << a.states.size() - 1 << ";\n\n";
    out << "const Conflict kConflicts[] = {\n";
    for (const Conflict& c : conflicts)
        out << "    {" << c.state << ", " << g.symbols[size_t(c.terminal)].code << ", " << c.shiftState << ", "
            << c.rule << "},\n";
    out << "    {-1, 0, -1, -1}};\nconst int kConflictCount = " << conflicts.size() << ";\n\n"
        << "}  // namespace vp::iec::st\n";
    out.close();
    if (!out)
        fail(std::string("cannot write ") + argv[2]);

    // --- the report ---
    std::ofstream rep(argv[3]);
    if (!rep)
        fail(std::string("cannot write ") + argv[3]);
    for (size_t s = 0; s < a.states.size(); ++s) {
        rep << "state " << s << (a.states[s].accept ? " (accept)" : "") << "\n";
        for (size_t k = 0; k < a.states[s].kernel.size(); ++k) {
            rep << "    " << itemText(g, a.states[s].kernel[k]);
            const Item& it = a.states[s].kernel[k];
            if (it.dot == int(g.rules[it.rule].rhs.size())) {
                rep << "   [";
                for (int t : a.lookaheads[s][k])
                    rep << " " << g.symbols[size_t(t)].name;
                rep << " ]";
            }
            rep << "\n";
        }
        for (const auto& t : a.states[s].transitions)
            rep << "    " << g.symbols[size_t(t.first)].name << (g.symbols[size_t(t.first)].terminal ? " shift " : " goto ")
                << t.second << "\n";
        for (const auto& r : actions[s].reduces)
            rep << "    " << r.first << " reduce " << r.second << "\n";
        if (actions[s].defaultRule >= 0)
            rep << "    default reduce " << actions[s].defaultRule << "\n";
        rep << "\n";
    }
    for (const Conflict& c : conflicts)
        rep << "conflict in state " << c.state << " on " << g.symbols[size_t(c.terminal)].name << ": "
            << (c.shiftState >= 0 ? "shift " + std::to_string(c.shiftState) : std::string("reduce"))
            << " kept, reduce " << c.rule << " dropped\n";
    return 0;
}
