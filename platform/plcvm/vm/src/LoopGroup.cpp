// The loop groups' runner (Fusion.h): every iteration of a counting loop
// whose body the binding read as statements. Each run first lays the
// statements out as a fixed sequence of typed steps over a small file of
// values (the loop variable, the constants, every leaf and operation result
// as the register that held it would hold it), with the host places of the
// variables resolved; the iterations then run that sequence, with no look
// at the statements' shapes, and with the accumulator in a host register.
#include "FloatOps.h"
#include "Fusion.h"
#include "Interpreter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plc::vm {

using namespace plc::vm::fused;

namespace {

inline uint32_t ld32(uintptr_t p)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(p), 4);
    return v;
}
inline void st32(uintptr_t p, uint32_t v) { std::memcpy(reinterpret_cast<void*>(p), &v, 4); }
inline uint64_t sext32(uint64_t v) { return uint64_t(int64_t(int32_t(uint32_t(v)))); }
inline float asF32(uint64_t b)
{
    const uint32_t w = uint32_t(b);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
inline float subF(float a, float b) { return a - b; }
inline uint64_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

enum StepKind : uint8_t {
    // loads into v[d]: a global, an element (unchecked: the run tested the
    // loop's whole range; checked: tested here)
    LdG, LdGU, LdE, LdEU, LdEc, LdEUc,
    // v[d] = v[a] o v[b], as the instructions compute it
    AddI, SubI, MulI, DivK, ModK, AddF, SubF, MulF, DivF,
    // stores of v[a]
    StG, StAcc, StE, StEc,
    // v[d] = v[a]: the accumulator as a leaf read it, for a register
    Mov,
    // a forward branch: when its condition holds for v[a], on at step `jump`
    Test,
    // R[reg] := v[a] (a register a statement the test may skip leaves)
    Out,
    End,
    // Superinstructions, chosen when the run lays its steps out (fuseSteps):
    // two REAL products and their sum or difference, each operation the
    // separate IEEE operation its instruction does (no fused multiply-add),
    // every product and the result still written to its slot; the Acc forms
    // then store the result as the accumulator (StAcc).
    MMAddF, MMSubF, MMAddFAcc, MMSubFAcc,
    // The Acc forms whose first product reads the accumulator: from the
    // host register that holds it as a REAL.
    MMAddFAccA, MMSubFAccA,
    // MMAddFAccA, MMSubFAccA after the (unchecked, U32) load of an element
    // into v[reg], which the products then read.
    MMAddFAccAE, MMSubFAccAE,
    // v[d] = v[a], then the store of v[d] into an element (StE, StEc).
    MovStE, MovStEc,
    // MovStE of the accumulator as a U32 leaf read it: from its host register.
    MovStEA,
    // DivK, then ModK of its quotient (x / d MOD e): both results written.
    DivModK,
    // An integer addition or subtraction, then the accumulator's store of
    // its result (StAcc); the Out forms also write the register an Out step
    // after the store wrote (R[reg] := the result).
    AddIAcc, SubIAcc, AddIAccOut, SubIAccOut,
    // StAcc, then the Out of the stored value.
    StAccOut,
    // MulI, then AddI or SubI of its product as the second operand
    // (x + i * 3): both results written.
    MulAddI, MulSubI,
    // End where the bounds give the last index (indexRange): the loop ends
    // after the iteration of that index, one compare instead of the
    // condition's.
    EndTo,
};

struct Step {
    uint8_t kind = End;
    uint8_t mask = 0;      // Test: ccMask of the condition
    uint16_t d = 0, a = 0, b = 0;
    uint16_t c = 0, e = 0, d1 = 0, d2 = 0; // the superinstructions' further operands and results
    uint16_t jump = 0;     // Test: the step after the statements it jumps over
    uint16_t reg = 0;      // Out
    int32_t imm = 0;       // Test: the compared constant; DivK/ModK: the divisor
    DivMagic g{};          // DivK/ModK
    DivMagic g2{};         // DivModK: the modulo's divisor
    int32_t imm2 = 0;
    uintptr_t base = 0;    // loads and stores: the host place (of element 0 for an element)
    uintptr_t origin = 0;  // an element: base - bias, where index 0 would lie
    int64_t scale = 0, bias = 0, maxRel = 0;
    uint32_t at = 0;       // a checked element: image offset of its instruction
    const void* code = nullptr; // the step's code (threaded dispatch)
};

constexpr size_t kMaxSlots = 512;
constexpr size_t kMaxSteps = 512;

// What the steps work on. Slot 0 holds the loop variable, slots 1 and 2 the
// accumulator as a signed and as an unsigned load gives it.
struct Program {
    std::vector<Step> steps;
    std::vector<uint64_t> init; // the slots' values before the first iteration (constants)
    // Registers the body leaves, from statements that always run: written
    // from their slots when the loop ends.
    std::vector<std::pair<uint8_t, uint16_t>> outs;
    // Element accesses: for the range test before the run.
    std::vector<size_t> elements;
    // Globals no store of the body can change: read once, before the first
    // iteration, into their slots (a loop group makes no call, so only its
    // own stores could change them in this thread).
    struct Hoisted {
        uint16_t slot;
        bool zext;
        uintptr_t base;
    };
    std::vector<Hoisted> hoisted;
};

class Builder {
public:
    Builder(const LoopGroup& g, uintptr_t dataBias, Program& p) : m_g(g), m_bias(dataBias), m_p(p)
    {
        m_p.init.assign(3, 0); // slot 0: the loop variable; 1, 2: the accumulator sign- and zero-extended
    }

    bool build()
    {
        const size_t n = m_g.stmts.size();
        // A register that a statement the test may skip leaves is written in
        // the iteration by every statement that leaves it, so that the last
        // one that ran gives its value.
        for (const LoopStmt& st : m_g.stmts)
            for (uint8_t o = 0; st.always && o < st.outCount; ++o)
                m_inIteration[st.outReg[o]] = true;
        std::vector<std::pair<size_t, size_t>> tests; // step index of a test, the statement it goes on at
        std::vector<size_t> stmtStart(n + 1, 0);
        for (size_t s = 0; s < n; ++s) {
            stmtStart[s] = m_p.steps.size();
            if (!statement(m_g.stmts[s]))
                return false;
            if (m_g.stmts[s].test)
                tests.emplace_back(m_p.steps.size() - 1, s + 1 + m_g.stmts[s].skip);
        }
        stmtStart[n] = m_p.steps.size();
        for (const auto& [step, to] : tests)
            m_p.steps[step].jump = uint16_t(stmtStart[std::min(to, n)]);
        Step end;
        end.kind = End;
        m_p.steps.push_back(end);
        return m_p.steps.size() <= kMaxSteps && m_p.init.size() <= kMaxSlots;
    }

private:
    // Whether a store of the body may change the 32 bits at `addr`.
    bool stored(uint32_t addr) const
    {
        for (const LoopStmt& st : m_g.stmts) {
            if (st.target == LoopStmt::None)
                continue;
            const uint32_t from = st.addr, to = from + (st.target == LoopStmt::Elem ? st.extent : 4);
            if (from < addr + 4 && addr < to)
                return true;
        }
        return false;
    }
    uint16_t slot(uint64_t init = 0)
    {
        m_p.init.push_back(init);
        return uint16_t(m_p.init.size() - 1);
    }
    uint16_t leaf(const LoopLeaf& lf)
    {
        Step st;
        switch (lf.kind) {
        case LoopLeaf::Const: return slot(lf.k);
        case LoopLeaf::Index: return 0;
        case LoopLeaf::Prev: return m_prev;
        case LoopLeaf::Cached: return lf.zext ? 2 : 1; // kept in its slots by every store of it
        case LoopLeaf::Global:
            if (!stored(lf.addr)) {
                const uint16_t d = slot();
                m_p.hoisted.push_back({d, lf.zext, m_bias + lf.addr});
                return d;
            }
            st.kind = lf.zext ? LdGU : LdG;
            st.base = m_bias + lf.addr;
            break;
        default: // an element
            st.kind = lf.zext ? LdEUc : LdEc; // made unchecked when the range allows
            st.base = m_bias + lf.addr;
            st.scale = lf.scale;
            st.bias = lf.bias;
            st.maxRel = int64_t(lf.extent) - 4;
            st.at = lf.at;
            m_p.elements.push_back(m_p.steps.size());
            break;
        }
        st.d = slot();
        m_p.steps.push_back(st);
        return st.d;
    }
    uint16_t binop(uint8_t k, const DivMagic& g, uint16_t a, uint16_t b, const LoopLeaf& right)
    {
        Step st;
        static const uint8_t kinds[BinOpCount] = {AddI, SubI, MulI, DivK, ModK, AddF, SubF, MulF, DivF};
        st.kind = kinds[k];
        st.a = a;
        st.b = b;
        st.g = g;
        st.imm = int32_t(right.k); // the divisor (a constant leaf) of DivK and ModK
        st.d = slot();
        m_p.steps.push_back(st);
        return st.d;
    }

    bool statement(const LoopStmt& st)
    {
        const int count = st.shape == ShLeaf ? 1 : st.shape == ShOp ? 2 : st.shape <= ShR2 ? 3 : 4;
        // The leaves in tree order: the order of the loads that can fault.
        uint16_t v[7] = {};
        for (int l = 0; l < count; ++l) {
            v[l] = leaf(st.leaves[l]);
            // The accumulator's slots follow its stores; a register left
            // with it holds it as this leaf read it.
            if (st.leaves[l].kind == LoopLeaf::Cached &&
                std::find(st.outValue, st.outValue + st.outCount, uint8_t(l)) != st.outValue + st.outCount) {
                Step m;
                m.kind = Mov;
                m.a = v[l];
                m.d = v[l] = slot();
                m_p.steps.push_back(m);
            }
        }
        // The operands of t0, t1, t2 by shape (0..3 the leaves, 4..6 the
        // operations), as Fusion.h lists the shapes.
        static constexpr uint8_t kOperands[9][3][2] = {
            {},                               // ShLeaf
            {{0, 1}},                         // ShOp
            {{0, 1}, {4, 2}},                 // ShL2
            {{1, 2}, {0, 4}},                 // ShR2
            {{0, 1}, {4, 2}, {5, 3}},         // ShL3
            {{0, 1}, {2, 3}, {4, 5}},         // ShB3
            {{1, 2}, {0, 4}, {5, 3}},         // ShLR3
            {{1, 2}, {4, 3}, {0, 5}},         // ShRL3
            {{2, 3}, {1, 4}, {0, 5}},         // ShR3
        };
        uint16_t r = v[0];
        for (int t = 0; t + 1 < count; ++t) {
            const uint8_t x = kOperands[st.shape][t][0], y = kOperands[st.shape][t][1];
            r = v[4 + t] = binop(st.ops[t], st.magic[t], v[x], v[y], st.leaves[y < 4 ? y : 0]);
        }
        if (st.target != LoopStmt::None) {
            Step s;
            s.a = r;
            s.base = m_bias + st.addr;
            if (st.target == LoopStmt::Elem) {
                s.kind = StEc;
                s.scale = st.scale;
                s.bias = st.bias;
                s.maxRel = int64_t(st.extent) - 4;
                s.at = st.at;
                m_p.elements.push_back(m_p.steps.size());
            } else {
                s.kind = st.target == LoopStmt::Cached ? StAcc : StG;
            }
            m_p.steps.push_back(s);
        }
        for (uint8_t o = 0; o < st.outCount; ++o) {
            const uint16_t from = v[st.outValue[o]];
            if (st.always || m_inIteration[st.outReg[o]]) {
                Step s;
                s.kind = Out;
                s.a = from;
                s.reg = st.outReg[o];
                m_p.steps.push_back(s);
            } else {
                m_p.outs.emplace_back(st.outReg[o], from);
            }
        }
        if (st.test) {
            Step s;
            s.kind = Test;
            s.a = r;
            s.mask = st.testMask;
            s.imm = st.testImm;
            m_p.steps.push_back(s);
        } else {
            m_prev = r; // what the statement after it takes as the value before
        }
        return m_p.steps.size() <= kMaxSteps;
    }

    const LoopGroup& m_g;
    uintptr_t m_bias;
    Program& m_p;
    uint16_t m_prev = 0;
    bool m_inIteration[256] = {};
};

// The first and the last value of the loop variable over the iterations a
// run from i0 makes, where the bounds say it without a wrap of the 32-bit
// step: counting up to a LT/LE limit or down to a GT/GE limit. False for
// anything else (the run then tests every element).
bool indexRange(const LoopGroup& g, int64_t i0, int64_t& first, int64_t& last)
{
    enum { EQ, NE, LT, LE, GT, GE };
    const int64_t step = g.step, limit = g.limit;
    if (i0 != int64_t(int32_t(i0)))
        return false;
    first = last = i0;
    int64_t span;
    if (step > 0 && (g.cc == LT || g.cc == LE)) {
        if (std::max(i0, limit) + step > INT32_MAX)
            return false;
        span = limit - (g.cc == LT ? 1 : 0) - i0; // the last i reached is within span of i0
    } else if (step < 0 && (g.cc == GT || g.cc == GE)) {
        if (std::min(i0, limit) + step < INT32_MIN)
            return false;
        span = i0 - limit - (g.cc == GT ? 1 : 0);
    } else {
        return false;
    }
    const int64_t astep = step > 0 ? step : -step;
    if (span >= astep) // the body runs once more at least
        last = i0 + (span / astep) * step;
    return true;
}

// Whether an element access stays inside its extent for every i from first
// to last: the relative place is linear in i (no wrap for 32-bit values),
// so the two ends tell.
bool reachesOnlyInside(const Step& s, int64_t first, int64_t last)
{
    auto inside = [&](int64_t i) {
        const int64_t rel = i * s.scale - s.bias;
        return rel >= 0 && rel <= s.maxRel;
    };
    return inside(first) && inside(last);
}

inline uintptr_t place(const Step& s, uint64_t i) { return s.origin + i * uint64_t(s.scale); }
inline bool outside(const Step& s, uint64_t i)
{
    const int64_t rel = int64_t(i * uint64_t(s.scale) - uint64_t(s.bias));
    return rel < 0 || rel > s.maxRel;
}

// One pass over the steps: `join(k, free, out)` appends what the steps from
// k become and gives how many it took (0: none joined, the step stays as
// it is); `free(k, n)` tells whether no step after k up to k + n is one a
// test jumps to (such a step stays the first of its group). The tests'
// targets follow the steps to their new places.
template <typename Join>
void joinPass(std::vector<Step>& steps, Join join)
{
    std::vector<bool> target(steps.size() + 1, false);
    for (const Step& x : steps)
        if (x.kind == Test)
            target[x.jump] = true;
    auto free = [&](size_t from, size_t n) {
        for (size_t k = from + 1; k < from + n; ++k)
            if (k >= steps.size() || target[k])
                return false;
        return true;
    };
    std::vector<Step> out;
    std::vector<uint16_t> at(steps.size() + 1, 0); // old index -> new index
    out.reserve(steps.size());
    for (size_t k = 0; k < steps.size();) {
        at[k] = uint16_t(out.size());
        const size_t n = join(k, free, out);
        if (n == 0)
            out.push_back(steps[k]);
        k += n ? n : 1;
    }
    at[steps.size()] = uint16_t(out.size());
    for (Step& x : out)
        if (x.kind == Test)
            x.jump = at[x.jump];
    steps.swap(out);
}

// Appends `next` as the joined step `kind`, `set` giving it what the step
// before it brings; two steps taken.
template <typename Set>
size_t joinInto(std::vector<Step>& out, const Step& next, uint8_t kind, Set set)
{
    out.push_back(next);
    out.back().kind = kind;
    set(out.back());
    return 2;
}

// Joins neighbouring steps into the superinstructions (MMAddF ... MovStEA)
// where their operands allow it. The joined steps compute and write what
// the steps apart do, in their order.
void fuseSteps(std::vector<Step>& steps)
{
    joinPass(steps, [&](size_t k, auto free, std::vector<Step>& out) -> size_t {
        const Step& x = steps[k];
        // (a * b) o (c * e): the second product does not read the first.
        if (x.kind == MulF && free(k, 3) && steps[k + 1].kind == MulF &&
            (steps[k + 2].kind == AddF || steps[k + 2].kind == SubF)) {
            const Step &y = steps[k + 1], &z = steps[k + 2];
            if (y.a != x.d && y.b != x.d && z.a == x.d && z.b == y.d) {
                Step f = z;
                f.a = x.a;
                f.b = x.b;
                f.c = y.a;
                f.e = y.b;
                f.d1 = x.d;
                f.d2 = y.d;
                f.kind = z.kind == AddF ? MMAddF : MMSubF;
                size_t n = 3;
                if (free(k, 4) && steps[k + 3].kind == StAcc && steps[k + 3].a == z.d) {
                    f.base = steps[k + 3].base;
                    const bool fromAcc = x.a == 1 || x.a == 2; // the accumulator's slots
                    f.kind = z.kind == AddF ? (fromAcc ? MMAddFAccA : MMAddFAcc) : (fromAcc ? MMSubFAccA : MMSubFAcc);
                    n = 4;
                }
                out.push_back(f);
                return n;
            }
        }
        if (x.kind == Mov && free(k, 2) && (steps[k + 1].kind == StE || steps[k + 1].kind == StEc) &&
            steps[k + 1].a == x.d) {
            return joinInto(out, steps[k + 1], steps[k + 1].kind == StE ? (x.a == 2 ? MovStEA : MovStE) : MovStEc,
                            [&](Step& f) {
                                f.d = x.d;
                                f.a = x.a;
                            });
        }
        return 0;
    });
    // Integer chains: the quotient's modulo, an operation and the
    // accumulator's store of its result, the store and the register left
    // with the stored value.
    joinPass(steps, [&](size_t k, auto free, std::vector<Step>& out) -> size_t {
        const Step& x = steps[k];
        if (x.kind == DivK && free(k, 2) && steps[k + 1].kind == ModK && steps[k + 1].a == x.d) {
            Step f = x;
            f.kind = DivModK;
            f.d1 = steps[k + 1].d;
            f.g2 = steps[k + 1].g;
            f.imm2 = steps[k + 1].imm;
            out.push_back(f);
            return 2;
        }
        auto outOf = [&](size_t at, uint16_t slot) {
            return free(k, at + 1) && steps[k + at].kind == Out && steps[k + at].a == slot;
        };
        if ((x.kind == AddI || x.kind == SubI) && free(k, 2) && steps[k + 1].kind == StAcc && steps[k + 1].a == x.d) {
            Step f = x;
            f.base = steps[k + 1].base;
            const bool o = outOf(2, x.d);
            if (o)
                f.reg = steps[k + 2].reg;
            f.kind = x.kind == AddI ? (o ? AddIAccOut : AddIAcc) : (o ? SubIAccOut : SubIAcc);
            out.push_back(f);
            return o ? 3 : 2;
        }
        if (x.kind == MulI && free(k, 2) && (steps[k + 1].kind == AddI || steps[k + 1].kind == SubI) &&
            steps[k + 1].b == x.d && steps[k + 1].a != x.d) {
            return joinInto(out, steps[k + 1], steps[k + 1].kind == AddI ? MulAddI : MulSubI, [&](Step& f) {
                f.c = x.a;
                f.e = x.b;
                f.d1 = x.d;
            });
        }
        if (x.kind == StAcc && outOf(1, x.a)) {
            Step f = x;
            f.kind = StAccOut;
            f.reg = steps[k + 1].reg;
            out.push_back(f);
            return 2;
        }
        return 0;
    });
    // An element load right before the products that read it.
    joinPass(steps, [&](size_t k, auto free, std::vector<Step>& out) -> size_t {
        const Step& x = steps[k];
        if (x.kind != LdEU || !free(k, 2) || (steps[k + 1].kind != MMAddFAccA && steps[k + 1].kind != MMSubFAccA))
            return 0;
        return joinInto(out, steps[k + 1], steps[k + 1].kind == MMAddFAccA ? MMAddFAccAE : MMSubFAccAE, [&](Step& f) {
            f.reg = x.d;
            f.origin = x.origin;
            f.scale = x.scale;
        });
    });
}

} // namespace

int Interpreter::runLoop(const LoopGroup& g, VmContext& ctx, uint64_t* R, uintptr_t dataBias, uint32_t& faultAt)
{
    // The thread's programs of the last loops it ran, kept between runs so
    // that a task's cycle neither allocates nor lays the steps out again
    // (a loop group makes no call, so runs never nest). A program depends
    // on the group (its number, unique in the process), the data area's
    // host place and the loop variable's start (the range test).
    struct Cached {
        uint64_t id = 0;
        uintptr_t bias = 0;
        uint64_t start = 0;
        Program p;
    };
    constexpr unsigned kCached = 4;
    thread_local Cached cache[kCached];
    thread_local unsigned nextEntry = 0;
    uint64_t i = R[g.index];
    Cached* entry = nullptr;
    for (Cached& c : cache)
        if (c.id == g.id && c.bias == dataBias && c.start == i)
            entry = &c;
    const bool fresh = !entry;
    int64_t first = 0, lastIndex = 0;
    const bool bounded = indexRange(g, int64_t(i), first, lastIndex);
    if (fresh) {
        entry = &cache[nextEntry++ % kCached];
        entry->id = 0; // until the program is laid out
        Program& q = entry->p;
        q.steps.clear();
        q.init.clear();
        q.outs.clear();
        q.elements.clear();
        q.hoisted.clear();
        if (!Builder(g, dataBias, q).build())
            return int(FaultInvalidOpcode); // not reached: the binding takes no body this large
        // Every element the loop reaches inside its extent: one test for
        // the whole run instead of one per element. Otherwise (an element
        // outside, or bounds that do not say where the loop ends) each
        // access is tested where the instruction tests it, and the fault is
        // reported there.
        bool inside = bounded;
        for (size_t e : q.elements)
            inside = inside && reachesOnlyInside(q.steps[e], first, lastIndex);
        if (inside)
            for (size_t e : q.elements) {
                Step& x = q.steps[e];
                x.kind = uint8_t(x.kind == LdEc ? LdE : x.kind == LdEUc ? LdEU : x.kind == StEc ? StE : StepKind(x.kind));
            }
        for (Step& x : q.steps)
            x.origin = x.base - uintptr_t(x.bias);
        fuseSteps(q.steps);
        if (bounded)
            q.steps.back().kind = EndTo;
    }
    Program& p = entry->p;

    uint64_t v[kMaxSlots];
    std::copy(p.init.begin(), p.init.end(), v);
    // The accumulator's bits, also in a host register: every step that
    // writes its slots writes it too.
    uint32_t accBits = 0;
    if (g.cached) {
        const uint32_t acc = ld32(dataBias + g.cacheAddr);
        v[1] = sext32(acc);
        v[2] = acc;
        accBits = acc;
    }
    for (const Program::Hoisted& h : p.hoisted) {
        const uint32_t x = ld32(h.base);
        v[h.slot] = h.zext ? uint64_t(x) : sext32(x);
    }

    const std::atomic<uint32_t>& flags = ctx.flags_;
    const uint32_t mask = ccMask(g.cc);
    const Step* s;
#if defined(__GNUC__)
    // Threaded: each step ends with its own jump to the next step's code, so
    // the fixed sequence of a body is predicted step by step.
    static void* const kCode[] = {&&L_LdG,  &&L_LdGU, &&L_LdE,  &&L_LdEU, &&L_LdEc,
                                  &&L_LdEUc, &&L_AddI, &&L_SubI,  &&L_MulI,   &&L_DivK, &&L_ModK, &&L_AddF,
                                  &&L_SubF, &&L_MulF, &&L_DivF,  &&L_StG,    &&L_StAcc, &&L_StE,  &&L_StEc,
                                  &&L_Mov,  &&L_Test, &&L_Out,  &&L_End,
                                  &&L_MMAddF, &&L_MMSubF, &&L_MMAddFAcc, &&L_MMSubFAcc, &&L_MMAddFAccA,
                                  &&L_MMSubFAccA, &&L_MMAddFAccAE, &&L_MMSubFAccAE, &&L_MovStE, &&L_MovStEc, &&L_MovStEA,
                                  &&L_DivModK, &&L_AddIAcc, &&L_SubIAcc, &&L_AddIAccOut, &&L_SubIAccOut,
                                  &&L_StAccOut, &&L_MulAddI, &&L_MulSubI, &&L_EndTo};
    static_assert(sizeof kCode / sizeof kCode[0] == EndTo + 1, "one entry per step kind");
    if (fresh)
        for (Step& x : p.steps)
            x.code = kCode[x.kind];
#define STEP(k) L_##k:
#define NEXT_STEP()                                                                                                    \
    do {                                                                                                               \
        ++s;                                                                                                           \
        goto* s->code;                                                                                                 \
    } while (0)
#define GO_STEP() goto* s->code
#else
#define STEP(k) case k:
#define NEXT_STEP()                                                                                                    \
    do {                                                                                                               \
        ++s;                                                                                                           \
        goto dispatch;                                                                                                 \
    } while (0)
#define GO_STEP() goto dispatch
#endif
    if (fresh) { // laid out: kept for the next run with the same key
        entry->id = g.id;
        entry->bias = dataBias;
        entry->start = i;
    }
    const Step* const steps = p.steps.data();
    const int64_t step = g.step, limit = g.limit;
    v[0] = i;
    s = steps;
#if defined(__GNUC__)
    GO_STEP();
#else
    for (;;) {
    dispatch:
        switch (s->kind) {
#endif
        STEP(LdG) { v[s->d] = sext32(ld32(s->base)); NEXT_STEP(); }
        STEP(LdGU) { v[s->d] = ld32(s->base); NEXT_STEP(); }
        STEP(LdE) { v[s->d] = sext32(ld32(place(*s, i))); NEXT_STEP(); }
        STEP(LdEU) { v[s->d] = ld32(place(*s, i)); NEXT_STEP(); }
        STEP(LdEc)
        STEP(LdEUc)
        {
            if (__builtin_expect(outside(*s, i), 0)) {
                faultAt = s->at;
                R[g.index] = i;
                return int(FaultArrayBounds);
            }
            v[s->d] = s->kind == LdEc ? sext32(ld32(place(*s, i))) : ld32(place(*s, i));
            NEXT_STEP();
        }
        STEP(AddI) { v[s->d] = sext32(v[s->a] + v[s->b]); NEXT_STEP(); }
        STEP(SubI) { v[s->d] = sext32(v[s->a] - v[s->b]); NEXT_STEP(); }
        STEP(MulI) { v[s->d] = sext32(uint32_t(v[s->a]) * uint32_t(v[s->b])); NEXT_STEP(); }
        STEP(DivK)
        {
            v[s->d] = sext32(uint64_t(int64_t(divByMagic(int32_t(uint32_t(v[s->a])), s->g))));
            NEXT_STEP();
        }
        STEP(ModK)
        {
            const int32_t n = int32_t(uint32_t(v[s->a]));
            v[s->d] = sext32(uint64_t(int64_t(n - divByMagic(n, s->g) * s->imm)));
            NEXT_STEP();
        }
        STEP(DivModK)
        {
            const int32_t q = divByMagic(int32_t(uint32_t(v[s->a])), s->g);
            v[s->d] = sext32(uint64_t(int64_t(q)));
            v[s->d1] = sext32(uint64_t(int64_t(q - divByMagic(q, s->g2) * s->imm2)));
            NEXT_STEP();
        }
#define OP_ACC_STEP(k, o, out)                                                                                         \
    STEP(k)                                                                                                            \
    {                                                                                                                  \
        const uint64_t r = sext32(v[s->a] o v[s->b]);                                                                  \
        v[s->d] = r;                                                                                                   \
        v[1] = r;                                                                                                      \
        v[2] = uint32_t(r);                                                                                            \
        accBits = uint32_t(r);                                                                                         \
        st32(s->base, uint32_t(r));                                                                                    \
        if (out)                                                                                                       \
            R[s->reg] = r;                                                                                             \
        NEXT_STEP();                                                                                                   \
    }
        OP_ACC_STEP(AddIAcc, +, false)
        OP_ACC_STEP(SubIAcc, -, false)
        OP_ACC_STEP(AddIAccOut, +, true)
        OP_ACC_STEP(SubIAccOut, -, true)
#undef OP_ACC_STEP
        STEP(StAccOut)
        {
            const uint64_t x = v[s->a];
            const uint32_t acc = uint32_t(x);
            v[1] = sext32(acc);
            v[2] = acc;
            accBits = acc;
            st32(s->base, acc);
            R[s->reg] = x;
            NEXT_STEP();
        }
        STEP(MulAddI)
        {
            const uint64_t p = sext32(uint32_t(v[s->c]) * uint32_t(v[s->e]));
            v[s->d1] = p;
            v[s->d] = sext32(v[s->a] + p);
            NEXT_STEP();
        }
        STEP(MulSubI)
        {
            const uint64_t p = sext32(uint32_t(v[s->c]) * uint32_t(v[s->e]));
            v[s->d1] = p;
            v[s->d] = sext32(v[s->a] - p);
            NEXT_STEP();
        }
        STEP(AddF) { v[s->d] = bitsOf(fp::add(asF32(v[s->a]), asF32(v[s->b]))); NEXT_STEP(); }
        STEP(SubF) { v[s->d] = bitsOf(asF32(v[s->a]) - asF32(v[s->b])); NEXT_STEP(); }
        STEP(MulF) { v[s->d] = bitsOf(fp::mul(asF32(v[s->a]), asF32(v[s->b]))); NEXT_STEP(); }
        STEP(DivF) { v[s->d] = bitsOf(asF32(v[s->a]) / asF32(v[s->b])); NEXT_STEP(); }
        STEP(StG) { st32(s->base, uint32_t(v[s->a])); NEXT_STEP(); }
        STEP(StAcc)
        {
            const uint32_t acc = uint32_t(v[s->a]);
            v[1] = sext32(acc);
            v[2] = acc;
            accBits = acc;
            st32(s->base, acc);
            NEXT_STEP();
        }
        STEP(StE) { st32(place(*s, i), uint32_t(v[s->a])); NEXT_STEP(); }
        STEP(StEc)
        {
            if (__builtin_expect(outside(*s, i), 0)) {
                faultAt = s->at;
                R[g.index] = i;
                return int(FaultArrayBounds);
            }
            st32(place(*s, i), uint32_t(v[s->a]));
            NEXT_STEP();
        }
        STEP(Mov) { v[s->d] = v[s->a]; NEXT_STEP(); }
        STEP(Test)
        {
            if (maskCompare(s->mask, int64_t(v[s->a]), int64_t(s->imm))) {
                s = steps + s->jump; // on after the statements it jumps over
                GO_STEP();
            }
            NEXT_STEP();
        }
        STEP(Out) { R[s->reg] = v[s->a]; NEXT_STEP(); }
        // Two products, then their sum or difference: three IEEE single
        // operations, each rounded (the file is compiled without contraction
        // into a fused multiply-add); the Acc forms store the result as the
        // accumulator.
#define MM_STEP(k, o, acc, first, load)                                                                                \
    STEP(k)                                                                                                            \
    {                                                                                                                  \
        if (load)                                                                                                      \
            v[s->reg] = ld32(place(*s, i));                                                                            \
        const float x = fp::mul(first, asF32(v[s->b]));                                                                \
        const float y = fp::mul(asF32(v[s->c]), asF32(v[s->e]));                                                       \
        const uint64_t r = bitsOf(o(x, y));                                                                            \
        v[s->d1] = bitsOf(x);                                                                                          \
        v[s->d2] = bitsOf(y);                                                                                          \
        v[s->d] = r;                                                                                                   \
        if (acc) {                                                                                                     \
            v[1] = sext32(r);                                                                                          \
            v[2] = r;                                                                                                  \
            accBits = uint32_t(r);                                                                                     \
            st32(s->base, uint32_t(r));                                                                                \
        }                                                                                                              \
        NEXT_STEP();                                                                                                   \
    }
        MM_STEP(MMAddF, fp::add, false, asF32(v[s->a]), false)
        MM_STEP(MMSubF, subF, false, asF32(v[s->a]), false)
        MM_STEP(MMAddFAcc, fp::add, true, asF32(v[s->a]), false)
        MM_STEP(MMSubFAcc, subF, true, asF32(v[s->a]), false)
        MM_STEP(MMAddFAccA, fp::add, true, asF32(accBits), false)
        MM_STEP(MMSubFAccA, subF, true, asF32(accBits), false)
        MM_STEP(MMAddFAccAE, fp::add, true, asF32(accBits), true)
        MM_STEP(MMSubFAccAE, subF, true, asF32(accBits), true)
#undef MM_STEP
        STEP(MovStEc)
        {
            if (__builtin_expect(outside(*s, i), 0)) {
                faultAt = s->at;
                R[g.index] = i;
                return int(FaultArrayBounds);
            }
            goto L_MovStE_do;
        }
        STEP(MovStE)
        L_MovStE_do:
        {
            const uint64_t x = v[s->a];
            v[s->d] = x;
            st32(place(*s, i), uint32_t(x));
            NEXT_STEP();
        }
        STEP(MovStEA)
        {
            v[s->d] = accBits;
            st32(place(*s, i), accBits);
            NEXT_STEP();
        }
        STEP(End)
        {
            // ADDI.I32 rI, rI, step; JCCI.cc.S64 rI, limit, top (a poll
            // point), then the next iteration's first step.
            i = sext32(i + uint64_t(step));
            if (!maskCompare(mask, int64_t(i), limit))
                goto done;
            goto again;
        }
        STEP(EndTo)
        {
            // The bounds say the last index, and that no step wraps.
            const bool last = int64_t(i) == lastIndex;
            i = sext32(i + uint64_t(step));
            if (last)
                goto done;
        }
    again:
        if (__builtin_expect(flags.load(std::memory_order_relaxed) != 0, 0)) {
            R[g.index] = i;
            if (pollSlow(ctx))
                return -1;
        }
        v[0] = i;
        s = steps;
        GO_STEP();
#if !defined(__GNUC__)
        }
    }
#endif
done:
    // The registers the body leaves, as the last iteration left them.
    for (const auto& [reg, from] : p.outs)
        R[reg] = v[from];
    R[g.index] = i;
    return 0;
#undef STEP
#undef NEXT_STEP
#undef GO_STEP
}

} // namespace plc::vm
