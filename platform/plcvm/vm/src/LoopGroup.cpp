// The loop groups' runner (Fusion.h): every iteration of a counting loop
// whose body the binding read as statements, with the statements' values,
// the loop variable and the accumulator in host registers.
#include "Fusion.h"
#include "Interpreter.h"

#include <cstring>
#include <type_traits>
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
inline uint64_t sext32(uint64_t v) { return uint64_t(int64_t(int32_t(uint32_t(v)))); }
inline uint64_t widen(uint32_t raw, bool zext) { return zext ? uint64_t(raw) : sext32(raw); }
inline float asF32(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A leaf as the run reads it: a 32-bit load at base + i * scale - bias with
// rel checked against maxRel (0 for a global or a constant, whose base is
// its place resp. the constant), or one of the values the run keeps.
struct RunLeaf {
    uintptr_t base = 0;
    int64_t scale = 0, bias = 0, maxRel = 0;
    uint8_t special = 0; // 0 a load, 1 the accumulator, 2 the index, 3 the value stored before
    bool zext = false;
    uint32_t at = 0;
};

struct RunStmt {
    const LoopStmt* st = nullptr;
    bool real = false;   // every operation is a REAL one: the values stay REALs
    uint8_t leafCount = 0;
    RunLeaf leaves[4];
    RunLeaf target;      // a store: base, scale, bias, maxRel; special 1: the accumulator
};

void resolve(const LoopLeaf& lf, uintptr_t dataBias, RunLeaf& r)
{
    r.zext = lf.zext;
    r.at = lf.at;
    switch (lf.kind) {
    case LoopLeaf::Const: r.base = reinterpret_cast<uintptr_t>(&lf.k); break; // little-endian: its low word
    case LoopLeaf::Global: r.base = dataBias + lf.addr; break;
    case LoopLeaf::Elem:
        r.base = dataBias + lf.addr;
        r.scale = lf.scale;
        r.bias = lf.bias;
        r.maxRel = int64_t(lf.extent) - 4;
        break;
    case LoopLeaf::Cached: r.special = 1; break;
    case LoopLeaf::Index: r.special = 2; break;
    default: r.special = 3; break;
    }
}

// What the run keeps between statements and iterations, in both forms a
// statement may want them.
struct Kept {
    int64_t i;
    uint32_t acc;
    float accF;
    uint32_t prev;  // the value the statement before stored (its low word)
    uint64_t prevR; // ... as the register held it
    float prevF;
};

// The operations a group takes, as the interpreter computes them. Tested in
// turn: in a loop each test goes the same way every time, which the branch
// predictor gets right, unlike a jump through a table.
inline float op(uint8_t k, float b, float c)
{
    if (k == MulF32)
        return b * c;
    if (k == AddF32)
        return b + c;
    if (k == SubF32)
        return b - c;
    return b / c;
}
inline uint64_t op(uint8_t k, uint64_t b, uint64_t c)
{
    if (k == AddI32)
        return sext32(b + c);
    if (k == MulI32)
        return sext32(uint32_t(b) * uint32_t(c));
    if (k == SubI32)
        return sext32(b - c);
    // A REAL operation in an integer statement (its leaves are not all
    // REAL loads): on the low words, as the interpreter does.
    return bitsOf(op(k, asF32(uint32_t(b)), asF32(uint32_t(c))));
}

template <typename T>
T leafValue(const RunLeaf& lf, const Kept& k, const RunLeaf*& bad);

template <>
inline float leafValue<float>(const RunLeaf& lf, const Kept& k, const RunLeaf*& bad)
{
    if (__builtin_expect(lf.special != 0, 0))
        return lf.special == 1 ? k.accF : k.prevF; // a REAL statement has no index leaf
    const int64_t rel = int64_t(uint64_t(k.i) * uint64_t(lf.scale) - uint64_t(lf.bias));
    if (__builtin_expect(rel < 0 || rel > lf.maxRel, 0)) {
        if (!bad)
            bad = &lf;
        return 0;
    }
    float v;
    std::memcpy(&v, reinterpret_cast<const void*>(lf.base + uint64_t(rel)), 4);
    return v;
}

template <>
inline uint64_t leafValue<uint64_t>(const RunLeaf& lf, const Kept& k, const RunLeaf*& bad)
{
    if (__builtin_expect(lf.special != 0, 0))
        return lf.special == 1 ? widen(k.acc, lf.zext) : lf.special == 2 ? uint64_t(k.i) : k.prevR;
    const int64_t rel = int64_t(uint64_t(k.i) * uint64_t(lf.scale) - uint64_t(lf.bias));
    if (__builtin_expect(rel < 0 || rel > lf.maxRel, 0)) {
        if (!bad)
            bad = &lf;
        return 0;
    }
    return widen(ld32(lf.base + uint64_t(rel)), lf.zext);
}

inline uint64_t registerValue(float v) { return bitsOf(v); }
inline uint64_t registerValue(uint64_t v) { return v; }

// One statement in values of type T (float: every operation is a REAL one).
// Returns 0, or the fault code with faultAt set.
template <typename T>
__attribute__((always_inline)) inline uint32_t statement(const RunStmt& x, Kept& k, bool lastRound, uint64_t* R,
                                                        uint32_t& faultAt)
{
    const LoopStmt& st = *x.st;
    const uint8_t shape = st.shape;
    // The leaves in tree order, which is the order of the loads that can
    // fault; the first fault is the one reported.
    const RunLeaf* bad = nullptr;
    T v0 = leafValue<T>(x.leaves[0], k, bad), v1 = 0, v2 = 0, v3 = 0;
    if (shape != ShLeaf) {
        v1 = leafValue<T>(x.leaves[1], k, bad);
        if (shape != ShOp) {
            v2 = leafValue<T>(x.leaves[2], k, bad);
            if (shape > ShR2)
                v3 = leafValue<T>(x.leaves[3], k, bad);
        }
    }
    if (__builtin_expect(bad != nullptr, 0)) {
        faultAt = bad->at;
        return FaultArrayBounds;
    }
    T t0 = 0, t1 = 0, t2 = 0, r;
    switch (shape) {
    case ShLeaf: r = v0; break;
    case ShOp: r = t0 = op(st.ops[0], v0, v1); break;
    case ShL2:
        t0 = op(st.ops[0], v0, v1);
        r = t1 = op(st.ops[1], t0, v2);
        break;
    case ShR2:
        t0 = op(st.ops[0], v1, v2);
        r = t1 = op(st.ops[1], v0, t0);
        break;
    case ShL3:
        t0 = op(st.ops[0], v0, v1);
        t1 = op(st.ops[1], t0, v2);
        r = t2 = op(st.ops[2], t1, v3);
        break;
    case ShB3:
        t0 = op(st.ops[0], v0, v1);
        t1 = op(st.ops[1], v2, v3);
        r = t2 = op(st.ops[2], t0, t1);
        break;
    case ShLR3:
        t0 = op(st.ops[0], v1, v2);
        t1 = op(st.ops[1], v0, t0);
        r = t2 = op(st.ops[2], t1, v3);
        break;
    case ShRL3:
        t0 = op(st.ops[0], v1, v2);
        t1 = op(st.ops[1], t0, v3);
        r = t2 = op(st.ops[2], v0, t1);
        break;
    default:
        t0 = op(st.ops[0], v2, v3);
        t1 = op(st.ops[1], v1, t0);
        r = t2 = op(st.ops[2], v0, t1);
        break;
    }
    if (st.target != LoopStmt::None) {
        const RunLeaf& t = x.target;
        const int64_t rel = int64_t(uint64_t(k.i) * uint64_t(t.scale) - uint64_t(t.bias));
        if (__builtin_expect(rel < 0 || rel > t.maxRel, 0)) {
            faultAt = t.at;
            return FaultArrayBounds;
        }
        std::memcpy(reinterpret_cast<void*>(t.base + uint64_t(rel)), &r, 4); // the low word
        if (t.special) {
            if constexpr (std::is_same_v<T, float>) {
                k.accF = r;
                k.acc = bitsOf(r);
            } else {
                k.acc = uint32_t(r);
                k.accF = asF32(uint32_t(r));
            }
        }
    }
    if (__builtin_expect(lastRound, 0)) {
        // A leaf's register has the load's extension, an operation's the
        // operation's result.
        const T vs[7] = {v0, v1, v2, v3, t0, t1, t2};
        for (uint8_t o = 0; o < st.outCount; ++o) {
            const uint8_t w = st.outValue[o];
            uint64_t reg = registerValue(vs[w]);
            if (w < 4 && x.leaves[w].special == 0)
                reg = widen(uint32_t(reg), x.leaves[w].zext);
            else if (w < 4 && x.leaves[w].special == 1)
                reg = widen(k.acc, x.leaves[w].zext);
            else if (w < 4 && x.leaves[w].special == 3)
                reg = k.prevR; // the register as the statement before left it
            R[st.outReg[o]] = reg;
        }
    }
    if constexpr (std::is_same_v<T, float>) {
        k.prevF = r;
        k.prev = bitsOf(r);
        k.prevR = k.prev;
    } else {
        k.prevR = r;
        k.prev = uint32_t(r);
        k.prevF = asF32(uint32_t(r));
    }
    return 0;
}

} // namespace

int Interpreter::runLoop(const LoopGroup& g, VmContext& ctx, uint64_t* R, uintptr_t dataBias, uint32_t& faultAt)
{
    // Leaves and targets with their host places, once per run of the loop.
    RunStmt local[8];
    std::vector<RunStmt> many;
    RunStmt* rs = local;
    const size_t n = g.stmts.size();
    if (n > 8) {
        many.resize(n);
        rs = many.data();
    }
    for (size_t s = 0; s < n; ++s) {
        const LoopStmt& st = g.stmts[s];
        RunStmt& x = rs[s];
        x.st = &st;
        x.leafCount = st.shape == ShLeaf ? 1 : st.shape == ShOp ? 2 : st.shape <= ShR2 ? 3 : 4;
        const int ops = x.leafCount - 1;
        x.real = ops > 0;
        for (int o = 0; o < ops; ++o)
            x.real = x.real && st.ops[o] >= AddF32;
        for (int l = 0; l < 4; ++l) {
            resolve(st.leaves[l], dataBias, x.leaves[l]);
            if (l < x.leafCount && x.leaves[l].special == 2)
                x.real = false; // the index is an integer
        }
        RunLeaf& t = x.target;
        t.base = dataBias + st.addr;
        t.at = st.at;
        if (st.target == LoopStmt::Elem) {
            t.scale = st.scale;
            t.bias = st.bias;
            t.maxRel = int64_t(st.extent) - 4;
        }
        t.special = st.target == LoopStmt::Cached ? 1 : 0;
    }
    const RunStmt* const last = rs + n;

    Kept k{};
    k.i = int64_t(R[g.index]);
    if (g.cached) {
        k.acc = ld32(dataBias + g.cacheAddr);
        k.accF = asF32(k.acc);
    }
    for (;;) {
        // The registers the body leaves are written in the iteration that
        // ends the loop (nothing reads them before, and a fault or an abort
        // ends the frame's use of them).
        const int64_t next = int64_t(sext32(uint64_t(k.i) + uint64_t(int64_t(g.step))));
        const bool lastRound = !maskCompare(ccMask(g.cc), next, int64_t(g.limit));
        for (const RunStmt* x = rs; x != last; ++x) {
            const uint32_t f = x->real ? statement<float>(*x, k, lastRound, R, faultAt)
                                       : statement<uint64_t>(*x, k, lastRound, R, faultAt);
            if (__builtin_expect(f != 0, 0)) {
                R[g.index] = uint64_t(k.i);
                return int(f);
            }
        }
        // ADDI.I32 rI, rI, step; JCCI.cc.S64 rI, limit, top (a poll point).
        k.i = next;
        if (lastRound)
            break;
        if (__builtin_expect(ctx.flags_.load(std::memory_order_relaxed) != 0, 0)) {
            R[g.index] = uint64_t(k.i);
            if (pollSlow(ctx))
                return -1;
        }
    }
    R[g.index] = uint64_t(k.i);
    return 0;
}

} // namespace plc::vm
