// The bytecode interpreter. Dispatch goes through a table of label addresses
// (GCC/Clang "labels as values"; a switch elsewhere), the hot state lives in
// locals, and only the dynamic addressing modes are checked here: everything
// static was checked once by the verifier.
#include "Interpreter.h"

#include "FloatOps.h"
#include "Fusion.h"

#include "plcvm/isa/Opcodes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace plc::vm {

using namespace plc::isa;

namespace {

// The load and store helpers below copy operands and data words in host byte order with memcpy,
// with no swapping, so a big-endian host would read wrong offsets, constants and variables.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the VM memory is little-endian like its host");

#if defined(__GNUC__)
#define VM_ALWAYS_INLINE __attribute__((always_inline)) inline
#define VM_NOINLINE __attribute__((noinline))
#else
#define VM_ALWAYS_INLINE inline
#define VM_NOINLINE
#endif

// memcpy allows a load from an unaligned address and keeps clear of the aliasing rules. Indexed
// and register addressing can produce odd addresses, and a cast to a wider pointer would be
// undefined there.
inline uint16_t ld16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t ld32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint64_t ld64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
// The stores take a whole 64-bit register cell and keep its low bytes, so callers need not narrow
// the value first and signedness plays no part.
inline void st16(uint8_t* p, uint64_t v) { uint16_t x = static_cast<uint16_t>(v); std::memcpy(p, &x, 2); }
inline void st32(uint8_t* p, uint64_t v) { uint32_t x = static_cast<uint32_t>(v); std::memcpy(p, &x, 4); }
inline void st64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// A 32-bit float lives in the low half of a register cell. The upper half is ignored on reading
// and fromF32 leaves it zero.
inline float asF32(uint64_t r) { uint32_t b = static_cast<uint32_t>(r); float f; std::memcpy(&f, &b, 4); return f; }
inline double asF64(uint64_t r) { double d; std::memcpy(&d, &r, 8); return d; }
inline uint64_t fromF32(float f) { uint32_t b; std::memcpy(&b, &f, 4); return b; }
inline uint64_t fromF64(double d) { uint64_t b; std::memcpy(&b, &d, 8); return b; }

// Narrow signed values are kept sign-extended over the whole cell, so that one 64-bit comparison
// serves them too. For example sext8(0xFF) gives 0xFFFFFFFFFFFFFFFF, which cmpS sees as -1, while
// a zero-extended 0xFF would compare as 255.
inline uint64_t sext8(uint64_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(v))); }
inline uint64_t sext16(uint64_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(v))); }
inline uint64_t sext32(uint64_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))); }

// Round half away from zero in the source precision, then truncate; NaN
// gives 0, values outside the target range saturate.
template <typename F>
uint64_t roundToI64(F x)
{
    // NaN fails the range tests below, so without this it would reach the integer cast, which is
    // undefined for it.
    if (std::isnan(x))
        return 0;
    // Adding half with the sign of x makes the truncating cast round away from zero at a tie: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9 and gives 2.
    F y = x < 0 ? x - F(0.5) : x + F(0.5);
    // The constant has no exact float or double form and rounds up to 2^63, the first value that
    // does not fit. Hence the test is >= and not >, which would let 2^63 itself into the cast.
    if (y >= F(9223372036854775807.0))
        return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // -2^63 is exact in both precisions. The equal case gives the same result as the cast, and
    // smaller values saturate instead of overflowing it.
    if (y <= F(-9223372036854775808.0))
        return static_cast<uint64_t>(std::numeric_limits<int64_t>::min());
    return static_cast<uint64_t>(static_cast<int64_t>(y));
}

template <typename F>
uint64_t roundToU64(F x)
{
    if (std::isnan(x))
        return 0;
    F y = x < 0 ? x - F(0.5) : x + F(0.5);
    // Values between -1 and 0 may go on, as the cast truncates them to 0; from -1 downwards the
    // cast to unsigned would be undefined. So -0.4 becomes -0.9 and is cast to 0, while -0.5
    // becomes -1.0 and returns here.
    if (!(y > F(-1)))
        return 0;
    // As in the signed case the constant rounds up, here to 2^64, so >= catches the first value
    // that does not fit.
    if (y >= F(18446744073709551615.0))
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(y);
}

// Width 64 is a case of its own because shifting a 64-bit value by 64 is undefined. For w = 8 the
// result is 0xFF.
inline uint64_t widthMask(unsigned w) { return w == 64 ? ~uint64_t(0) : (uint64_t(1) << w) - 1; }

inline uint64_t shl(uint64_t v, uint64_t c, unsigned w)
{
    // The count is taken as a signed 64-bit number, so a negative count and one of the width or
    // more both give 0 and the host shift stays in its defined range. The result is cut to the
    // width: shl(0x81, 1, 8) is 0x102, kept as 0x02.
    int64_t n = static_cast<int64_t>(c);
    return (n < 0 || n >= int64_t(w)) ? 0 : ((v & widthMask(w)) << n) & widthMask(w);
}

inline uint64_t shr(uint64_t v, uint64_t c, unsigned w)
{
    int64_t n = static_cast<int64_t>(c);
    // The value is masked before the shift, or the sign bits of a sign-extended cell would move
    // into the result. An 8-bit -1 shifted by 4 gives 0xFF >> 4 = 0x0F, not 0xFF. Zeros come in
    // from the top for signed values as well.
    return (n < 0 || n >= int64_t(w)) ? 0 : (v & widthMask(w)) >> n;
}

inline uint64_t rol(uint64_t v, uint64_t c, unsigned w)
{
    // The remainder takes the sign of the count, so a negative one is brought into 0..w-1 by
    // adding the width: a count of -1 at width 8 becomes 7, a rotation by one to the right.
    int64_t n = static_cast<int64_t>(c) % int64_t(w);
    if (n < 0)
        n += w;
    v &= widthMask(w);
    // A zero rotation returns the masked value directly, because v >> (w - n) would shift by the
    // full width, undefined at 64. Example: rol(0x81, 1, 8) is (0x102 | 0x01) & 0xFF = 0x03.
    return n ? ((v << n) | (v >> (w - n))) & widthMask(w) : v;
}

inline uint64_t ror(uint64_t v, uint64_t c, unsigned w)
{
    int64_t n = static_cast<int64_t>(c) % int64_t(w);
    if (n < 0)
        n += w;
    // Rotating right by n is rotating left by w - n. For n = 0 this passes the full width, which
    // rol reduces to 0. Example: ror(0x01, 1, 8) becomes rol by 7 and gives 0x80.
    return rol(v, uint64_t(w - n), w);
}

// One comparison for both signednesses: T decides how the bits compare.
template <typename T>
inline bool compare(int cc, T a, T b)
{
    switch (cc) {
    case CcEQ: return a == b;
    case CcNE: return a != b;
    case CcLT: return a < b;
    case CcLE: return a <= b;
    case CcGT: return a > b;
    // The default stands for greater-or-equal, so a code outside the five listed is treated as
    // that one too.
    default: return a >= b;
    }
}

inline bool cmpS(int cc, int64_t a, int64_t b) { return compare<int64_t>(cc, a, b); }
inline bool cmpU(int cc, uint64_t a, uint64_t b) { return compare<uint64_t>(cc, a, b); }

template <typename F>
inline bool cmpF(int cc, F a, F b)
{
    // With a NaN operand CcNE holds and the other five conditions do not. So a condition must not
    // be rewritten as the negation of its opposite: !(a < b) differs from a >= b here.
    switch (cc) {
    case CcEQ: return a == b;
    case CcNE: return a != b;
    case CcLT: return a < b;
    case CcLE: return a <= b;
    case CcGT: return a > b;
    default: return a >= b;
    }
}

// Tag 0 means the byte as a whole, so bit 0 cannot be picked out through this function. With the
// byte 0x04, tag 2 gives 1, tag 1 gives 0 and tag 0 gives 1.
inline uint64_t bitLoad(const uint8_t* p, uint32_t tag) { return tag ? (*p >> tag) & 1 : (*p != 0); }

// One bit of a byte, changed with one atomic operation on the byte, so that
// a task storing a neighbouring bit at the same moment loses nothing.
inline void bitSet(uint8_t* p, uint32_t bit, uint64_t v)
{
    const uint8_t m = static_cast<uint8_t>(1u << bit);
    // Relaxed order is enough to keep the neighbouring bits. It orders nothing else, so the bit
    // cannot serve to announce that other data has been written.
    if (v)
        __atomic_fetch_or(p, m, __ATOMIC_RELAXED);
    else
        __atomic_fetch_and(p, static_cast<uint8_t>(~m), __ATOMIC_RELAXED);
}

// B1 store: a tagged address names one bit, an untagged one a whole byte.
inline void bitStore(uint8_t* p, uint32_t tag, uint64_t v)
{
    // The untagged form normalizes: whatever nonzero value comes in, the byte becomes 1 and its
    // old bits are lost.
    if (tag)
        bitSet(p, tag, v);
    else
        *p = v != 0;
}

inline uint8_t* checkedData(VmMemory& mem, uint32_t D, uint8_t* dataHost, uint32_t dsize, uint32_t a,
                            uint32_t width, Access acc)
{
    // The subtraction is unsigned, so an address below D wraps to a huge offset and one compare
    // checks both ends. With dsize 0x100 and width 4, D + 0xFC passes, while D + 0xFD and D - 4
    // (offset 0xFFFFFFFC) go to the region table. The compare relies on dsize being at least the
    // width.
    uint32_t off = a - D;
    if (off <= dsize - width)
        return dataHost + off;
    // A null result means the access is not allowed. The caller turns it into a fault, since this
    // helper has no access to the loop's pc.
    return mem.translate(a, width, acc);
}

// Bit access in indexed mode; scale 0 indexes bits, extent in bits. `one`
// tells that the access names one bit whatever its number (bit indexing,
// where bit 0 of a byte is an element like the others); otherwise the bit
// comes from the address's tag, and no tag means the whole byte.
uint32_t indexedBit(VmMemory& mem, uint32_t D, uint8_t* dataHost, uint32_t dsize, uintptr_t dataBias,
                    const uint8_t* pc, uint64_t idx, uint8_t*& p, uint32_t& bit, bool& one, Access acc)
{
    // The operand words after the first are the tagged base, the scale, the bias and the extent.
    // The function returns 0 or a fault code, and p and bit may be used only after a 0.
    const uint32_t w1 = ld32(pc + 4);
    const int64_t scale = int32_t(ld32(pc + 8));
    const int64_t bias = int32_t(ld32(pc + 12));
    const uint32_t ext = ld32(pc + 16);
    one = scale == 0;
    if (scale == 0) {
        // The difference is formed unsigned, where wrapping is defined, and then read as signed so
        // that an index below the bias shows up as negative.
        const int64_t rel = int64_t(idx - uint64_t(bias));
        if (ext) {
            // With an extent this is the whole run-time check, and the address below is used
            // without asking the region table. The base and extent are static, so they belong to
            // what the verifier has already checked.
            if (rel < 0 || rel >= int64_t(ext))
                return uint32_t(FaultArrayBounds);
            // The base may itself start inside a byte, so its tag is added to the bit index before
            // splitting. With tag 3 and rel 10 the position is 13, which is byte 1, bit 5.
            const uint64_t pos = tagOf(w1) + uint64_t(rel);
            p = reinterpret_cast<uint8_t*>(dataBias + untag(w1) + uint32_t(pos >> 3));
            bit = uint32_t(pos & 7);
            return 0;
        }
        // Without an extent the index may be negative. The arithmetic shift rounds down and the
        // mask agrees with it: position -1 is bit 7 of the byte before the base.
        const int64_t pos = int64_t(tagOf(w1)) + rel;
        const int64_t byte = int64_t(untag(w1)) + (pos >> 3);
        // The byte address is computed in 64 bits and tested before narrowing, because a wrapped
        // address could land in a valid region and pass the check that follows.
        if (byte < 0 || byte > int64_t(0xFFFFFFFF))
            return uint32_t(FaultAccessViolation);
        p = checkedData(mem, D, dataHost, dsize, uint32_t(byte), 1, acc);
        bit = uint32_t(pos & 7);
        return p ? 0u : uint32_t(FaultAccessViolation);
    }
    // Product and difference wrap modulo 2^64 as unsigned arithmetic and are judged afterwards as
    // one signed offset.
    const int64_t rel = int64_t(idx * uint64_t(scale) - uint64_t(bias));
    // In this mode the index picks bytes, so the bit within the byte is fixed by the base's tag.
    // Since `one` is false, the caller reads 0 as the whole byte.
    bit = tagOf(w1);
    if (ext) {
        // One byte is touched, so ext - 1 is the last valid offset: with an extent of 10, rel 9
        // passes and rel 10 faults.
        if (rel < 0 || rel > int64_t(ext) - 1)
            return uint32_t(FaultArrayBounds);
        p = reinterpret_cast<uint8_t*>(dataBias + untag(w1) + uint32_t(rel));
        return 0;
    }
    p = checkedData(mem, D, dataHost, dsize, untag(w1) + uint32_t(rel), 1, acc);
    return p ? 0u : uint32_t(FaultAccessViolation);
}

// One input or output of a call group as its instructions do it: the
// registers they write (those that a later write of the group does not
// overwrite), then the store.
VM_ALWAYS_INLINE void callMove(const fused::CallMove& m, uint64_t* R, uintptr_t dataBias)
{
    using M = fused::CallMove;
    // The pointer is formed for a constant too, where it is not read. Source and destination are
    // data-area addresses, taken without a check here.
    const uint8_t* const p = reinterpret_cast<const uint8_t*>(dataBias + m.src);
    uint64_t v;
    switch (m.value) {
    case M::Const: v = m.constant(); break;
    case M::I8: v = sext8(p[0]); break;
    case M::U8: v = p[0]; break;
    case M::I16: v = sext16(ld16(p)); break;
    case M::U16: v = ld16(p); break;
    case M::I32: v = sext32(ld32(p)); break;
    case M::U32: v = ld32(p); break;
    case M::X64: v = ld64(p); break;
    case M::Bit: v = (p[0] >> m.srcBit) & 1; break;
    case M::Bool: v = p[0] != 0; break;
    default: {
        // The remaining kind is a bit test of a global done in one go: load, add or mask a
        // constant, mask again, compare. For a loaded 6, an added 1 and the mask 4 the steps are
        // 6, 7, 4, and the 4 is compared with cmp.
        const uint32_t raw = ld32(p);
        const uint64_t b = (m.flags & fused::kZeroExt) ? uint64_t(raw) : sext32(raw);
        const uint64_t k = uint64_t(int64_t(m.k));
        const uint64_t s = b + k;
        // kAnd takes precedence over kAddU32, and with neither set the sum is a signed 32-bit one.
        // The choice decides how the upper half of the cell is filled, and the cell may be visible
        // in a register afterwards.
        const uint64_t a =
            (m.flags & fused::kAnd) ? (b & k) : (m.flags & fused::kAddU32) ? uint64_t(uint32_t(s)) : sext32(s);
        const uint64_t x = a & uint64_t(int64_t(m.mask));
        // The intermediate values are written in the order in which they arise. If two of them
        // share a register, the later one has to remain, as it would after the separate
        // instructions.
        if (m.live & M::kTmpLive) {
            R[m.tmp[0]] = b;
            R[m.tmp[1]] = a;
            R[m.tmp[2]] = x;
        }
        v = fused::maskCompare(m.cc, int64_t(x), m.cmp);
        break;
    }
    }
    // The register gets the value before the store is done, but the store uses v itself, so a
    // value whose register is not live still reaches memory.
    if (m.live & M::kValueLive)
        R[m.reg] = v;
    // Each store kind fixes how many bytes change: StBit touches a single bit atomically, while
    // the default writes a whole byte as 0 or 1.
    uint8_t* const q = reinterpret_cast<uint8_t*>(dataBias + m.dst);
    switch (m.store) {
    case M::St8: q[0] = uint8_t(v); break;
    case M::St16: st16(q, v); break;
    case M::St32: st32(q, v); break;
    case M::St64: st64(q, v); break;
    case M::StBit: bitSet(q, m.dstBit, v); break;
    default: q[0] = v != 0; break;
    }
}

} // namespace

// A nonzero result makes POLL leave the run as aborted; zero lets it go on, after the loop has
// read the data size again.
int Interpreter::pollSlow(VmContext& ctx) { return ctx.pollSlow(); }

#if defined(__GNUC__)
#define VM_COMPUTED_GOTO 1
#endif

// Runs code from entry until the record pushed at the start is popped by a return, or until a
// fault or an abort. Runs can nest: a native called from here may start another on the same
// context. So the depth found on entry is put back on each way out, and what the loop caches from
// the context is read again after a native.
CallResult Interpreter::run(Vm& vm, VmContext& ctx, const uint8_t* entry, uint32_t codeVm, const uint8_t* codeHost,
                            uint32_t fpStart, uint64_t* regBase)
{
    VmMemory& mem = *vm.mem_;
    const uint32_t D = mem.dataBase();
    uint8_t* const dataHost = mem.dataHost();
    // Host address minus VM base, so that adding a VM data address gives the host pointer in one
    // step. It is kept as an integer because it need not point into an object by itself.
    const uintptr_t dataBias = reinterpret_cast<uintptr_t>(dataHost) - D;
    // Unlike its neighbours this is not const: polls, natives and loop groups are followed by a
    // fresh read, since the checks in checkedData depend on the current size.
    uint32_t dsize = mem.size(RegData);
    const uint32_t stackLo = mem.stackLow(ctx.slot_);
    const uint32_t stackHi = mem.stackTop(ctx.slot_);
    // The same trick as for the data area, over the region of the stacks. The bounds above are
    // those of this context's own slot.
    const uintptr_t stackBias = reinterpret_cast<uintptr_t>(mem.host(RegStacks)) - mem.base(RegStacks);
    std::atomic<uint32_t>* const flags = &ctx.flags_;
    // One past the last register cell; ENTER compares the end of a new window with it.
    uint64_t* const regEnd = ctx.regs_.get() + VmContext::kRegisterCells;
    // May be null, and may change while the code runs. CALLT and CALLR therefore fetch it again
    // before using it.
    const Vm::ActiveImage* img = vm.activeImage();
    // The standard blocks' rows: as many as the VM has natives, made with the
    // VM (a binding changes a row's contents, never where the rows are).
    const Vm::BlockRow* const blocks = vm.blocks_.data();
    const size_t blockCount = vm.blocks_.size();

    // Records below this depth belong to runs further out and stay untouched.
    const size_t baseDepth = ctx.depth_;
    // A raw pointer into the vector, which a resize invalidates. Wherever the records may have
    // grown, here or in a nested run, recs and recCap have to be read again together.
    CallRecord* recs = ctx.records_.data();
    size_t recCap = ctx.records_.size();
    size_t depth = baseDepth;

    const uint8_t* pc = entry;
    uint64_t* R = regBase;
    uint32_t nregs = 0;
    uint32_t fp = fpStart, sp = fpStart;
    // fp and fpH, like sp and spH, are one position in VM and host terms and must change together;
    // SETFP and SETSP do that.
    uint8_t* fpH = reinterpret_cast<uint8_t*>(stackBias + fp);
    uint8_t* spH = fpH;
    uint8_t* instH = nullptr;
    uint32_t instVm = 0, instSize = 0;
    uint32_t w0 = 0;
    uint32_t faultCode = 0;
    uint64_t rv = 0;
    uint8_t dest = 0;
    const uint8_t* target = nullptr;
    const uint8_t* retPc = nullptr;
    uint32_t entryAddr = 0;
    const Vm::ActiveImage* calleeImg = nullptr; // the callee's code area when it is not the caller's
    // The call groups of the code copy last seen by a call group's handler.
    const uint8_t* groupsOf = nullptr;
    const fused::CallSlot* groups = nullptr;

    // The host is the caller of the outermost frame.
    if (depth == recCap) {
        // Resizing moves the records, so the cached pointer and capacity are refreshed before the
        // next use.
        ctx.records_.resize(recCap * 2);
        recs = ctx.records_.data();
        recCap = ctx.records_.size();
    }
    // The null return pc marks the end of the run for RET. With regBase and a register count of 0,
    // the first ENTER places its window exactly at regBase, and codeVm and codeHost let faults and
    // LDIMG work in the first function.
    recs[depth++] = CallRecord{nullptr, regBase, 0, 0, fpStart, 0, 0, nullptr, codeVm, codeHost, 0};
    ctx.depth_ = depth;

    // Checked access for addresses computed at run time: data area first,
    // then the region table. The helpers take the hot state by value, so it
    // stays in host registers.
#define chk(a, width, acc) checkedData(mem, D, dataHost, dsize, (a), (width), (acc))
// The index register is taken from the B field of w0 and the operand words from pc, so w0 and pc
// must belong to the same instruction when this is used.
#define xbit(p, bit, one, acc)                                                                       \
    indexedBit(mem, D, dataHost, dsize, dataBias, pc, R[(w0 >> 16) & 0xFF], (p), (bit), (one), (acc))

// The first word holds the opcode in its low byte and then the fields A, B and C, one byte each.
// These macros read the current w0, so a fused handler must save a field before it loads the next
// word.
#define FA ((w0 >> 8) & 0xFF)
#define FB ((w0 >> 16) & 0xFF)
#define FC (w0 >> 24)
// Operand words are counted from the current pc and have to be read before pc moves on: OPW(0)
// lies at pc + 4, OPW(1) at pc + 8.
#define OPW(i) ld32(pc + 4 + 4 * (i))
// The fault exit computes the reported address from pc, so pc must still be at the faulting
// instruction.
#define FAULT(c)            \
    do {                    \
        faultCode = (c);    \
        goto fault;         \
    } while (0)
// The usual case costs one relaxed load. After the slow path the data size is read again, as the
// regions may have changed meanwhile. The macro may leave through the aborted label, so nothing
// may be half done where it stands.
#define POLL()                                                                  \
    do {                                                                        \
        if (__builtin_expect(flags->load(std::memory_order_relaxed) != 0, 0)) { \
            if (pollSlow(ctx))                                                  \
                goto aborted;                                                   \
            dsize = mem.size(RegData);                                          \
        }                                                                       \
    } while (0)
// Sets both forms at once; changing fp alone would leave the local loads and stores in the old
// frame.
#define SETFP(v)                                                  \
    do {                                                          \
        fp = (v);                                                 \
        fpH = reinterpret_cast<uint8_t*>(stackBias + fp);         \
    } while (0)
#define SETSP(v)                                                  \
    do {                                                          \
        sp = (v);                                                 \
        spH = reinterpret_cast<uint8_t*>(stackBias + sp);         \
    } while (0)

#ifdef VM_COMPUTED_GOTO
    // Label addresses can be taken only inside the function that holds the labels, so the table is
    // filled here by the first run and then shared by the later ones.
    static void* tbl[256];
    static std::atomic<bool> tblReady{false};
    // The acquire load pairs with the release store after filling: a thread that sees true also
    // sees the finished table. Threads that come too early meet at the mutex, and the second test
    // keeps them from filling it again.
    if (!tblReady.load(std::memory_order_acquire)) {
        static std::mutex m;
        std::lock_guard<std::mutex> lk(m);
        if (!tblReady.load(std::memory_order_relaxed)) {
            // Filled first, so that an opcode without a handler ends in a fault and not in a jump
            // through a null entry.
            for (auto& t : tbl)
                t = &&L_INVALID;
#define OPCODE(code, label) tbl[code] = &&label;
#include "InterpreterOps.inc"
#undef OPCODE
            tblReady.store(true, std::memory_order_release);
        }
    }
// Loads the next first word into w0 and jumps. Handlers take their fields from w0, so code that
// enters one by a plain goto must load w0 itself.
#define NEXT()                          \
    do {                                \
        w0 = ld32(pc);                  \
        goto* tbl[w0 & 0xFF];           \
    } while (0)
#define CASE(label) label:
#else
#define NEXT() goto dispatch
#define CASE(label) label:
#endif

    NEXT();

#ifndef VM_COMPUTED_GOTO
// Without label addresses NEXT comes back here, and the same opcode list produces the cases of the
// switch, so both builds share the handlers.
dispatch:
    w0 = ld32(pc);
    switch (w0 & 0xFF) {
#define OPCODE(code, label) \
    case code:              \
        goto label;
#include "InterpreterOps.inc"
#undef OPCODE
    default:
        goto L_INVALID;
    }
#endif

    // ---- control and moves -------------------------------------------------
CASE(L_NOP) pc += 4; NEXT();
// The fault code is the instruction's own operand, and pc stays on the TRAP so that its address is
// reported.
CASE(L_TRAP) FAULT(OPW(0));
CASE(L_POLL) POLL(); pc += 4; NEXT();
CASE(L_MOV) R[FA] = R[FB]; pc += 4; NEXT();
// The constant is sign-extended: 0xFFFFFFFF becomes -1 over the whole cell. LDIZ below gives
// 4294967295 for the same word.
CASE(L_LDI) R[FA] = sext32(OPW(0)); pc += 8; NEXT();
CASE(L_LDIZ) R[FA] = OPW(0); pc += 8; NEXT();
// The low word comes first in the code.
CASE(L_LDI64) R[FA] = uint64_t(OPW(0)) | (uint64_t(OPW(1)) << 32); pc += 12; NEXT();
// The sum wraps at 32 bits, so a word such as 0xFFFFFFF8 means fp - 8. The register receives a VM
// address, not a host pointer.
CASE(L_LEA_L) R[FA] = uint32_t(fp + OPW(0)); pc += 8; NEXT();
CASE(L_LEA_S) R[FA] = uint32_t(sp + OPW(0)); pc += 8; NEXT();
// The tag is taken off before the instance's address is added and put back afterwards, so the
// addition works on the plain byte address and the result still names the same bit.
CASE(L_LEA_M) { uint32_t w = OPW(0); R[FA] = uint32_t((instVm + untag(w)) | (w & kTagMask)); pc += 8; NEXT(); }
// The base comes from the record of the running function, so the address fits the code area this
// function runs in, even if another image has become active.
CASE(L_LDIMG) R[FA] = uint32_t(recs[depth - 1].codeVm + OPW(0)); pc += 8; NEXT();
CASE(L_BITA) R[FA] = bitAddr(uint32_t(R[FB]), uint32_t(R[FC])); pc += 4; NEXT();
// Three registers do not leave room for the fourth in the first word, so the value for zero is
// named by the low byte of the operand word.
CASE(L_SEL) R[FA] = R[FB] ? R[FC] : R[OPW(0) & 0xFF]; pc += 8; NEXT();
CASE(L_LDFM) {
    // Reads a bit at a fixed distance t above an address, provided that address is in the first t
    // bytes of the data area. With t = 0x1000, D + 0x20 leads to the bit at D + 0x1020, while D +
    // 0x1000 gives 0 with no memory access.
    uint32_t x = uint32_t(R[FB]) + OPW(0);
    uint32_t t = OPW(1);
    uint64_t v = 0;
    // The unsigned difference excludes addresses below D as well, since they wrap to large values.
    // The tag is removed for the test but kept in x, so the read picks the same bit number.
    if (untag(x) - D < t) {
        uint32_t a = x + t;
        uint8_t* p = chk(untag(a), 1, AccRead);
        if (!p)
            FAULT(FaultAccessViolation);
        v = bitLoad(p, tagOf(a));
    }
    R[FA] = v;
    pc += 12;
    NEXT();
}

    // ---- loads and stores --------------------------------------------------
#define LOADV_0(p) sext8((p)[0])
// Kinds 0 to 6 are the signed and unsigned forms of 1, 2 and 4 bytes and then 8 bytes. A narrow
// load fills the whole cell, signed or zero-extended, as the 64-bit compares expect.
#define LOADV_1(p) uint64_t((p)[0])
#define LOADV_2(p) sext16(ld16(p))
#define LOADV_3(p) uint64_t(ld16(p))
#define LOADV_4(p) sext32(ld32(p))
#define LOADV_5(p) uint64_t(ld32(p))
#define LOADV_6(p) ld64(p)
// The widths must match the LOADV forms: the checks use them, and too small a width would let a
// load run past the end of a region.
#define WID_0 1
#define WID_1 1
#define WID_2 2
#define WID_3 2
#define WID_4 4
#define WID_5 4
#define WID_6 8
// Storing drops the upper bytes, so signed and unsigned share a form and four kinds are enough.
#define STOREV_0(p, v) ((p)[0] = uint8_t(v))
#define STOREV_1(p, v) st16(p, v)
#define STOREV_2(p, v) st32(p, v)
#define STOREV_3(p, v) st64(p, v)
#define SWID_0 1
#define SWID_1 2
#define SWID_2 4
#define SWID_3 8

// Indexed address: W1 + rB * scale - bias, checked against the extent.
#define XADDR(width, acc)                                                                   \
    uint8_t* p;                                                                             \
    {                                                                                       \
        uint32_t w1 = OPW(0);                                                               \
        int64_t rel = int64_t(R[FB] * uint64_t(int64_t(int32_t(OPW(1)))) -                  \
                              uint64_t(int64_t(int32_t(OPW(2)))));                          \
        uint32_t ext = OPW(3);                                                              \
        if (ext) {                                                                          \
            if (rel < 0 || rel > int64_t(ext) - (width))                                    \
                FAULT(FaultArrayBounds);                                                    \
            p = reinterpret_cast<uint8_t*>(dataBias + untag(w1) + uint32_t(rel));           \
        } else {                                                                            \
            p = chk(untag(w1) + uint32_t(rel), width, acc);                                 \
            if (!p)                                                                         \
                FAULT(FaultAccessViolation);                                                \
        }                                                                                   \
    }

// G and L take static addresses and M an offset into the instance cached by ICACHE, all three
// without a check here. R and X depend on register values and are checked. For X the last valid
// offset is the extent less the width: with 40 and 4, rel 36 passes and 37 faults. An extent below
// the width makes that limit negative, so no offset passes.
#define DEF_LD(k)                                                                            \
    CASE(L_LDG_##k) { const uint8_t* p = reinterpret_cast<uint8_t*>(dataBias + OPW(0));     \
        R[FA] = LOADV_##k(p); pc += 8; NEXT(); }                                             \
    CASE(L_LDL_##k) { const uint8_t* p = fpH + int32_t(OPW(0)); R[FA] = LOADV_##k(p);        \
        pc += 8; NEXT(); }                                                                   \
    CASE(L_LDR_##k) { const uint8_t* p = chk(uint32_t(R[FB]) + OPW(0), WID_##k, AccRead);    \
        if (!p) { FAULT(FaultAccessViolation); } R[FA] = LOADV_##k(p); pc += 8; NEXT(); }        \
    CASE(L_LDM_##k) { const uint8_t* p = instH + OPW(0); R[FA] = LOADV_##k(p); pc += 8;      \
        NEXT(); }                                                                            \
    CASE(L_LDX_##k) { XADDR(WID_##k, AccRead) R[FA] = LOADV_##k(p); pc += 20; NEXT(); }

// The same five modes as for loads, with write access asked for where a check is made. In X the
// check comes before the store, so a faulting store changes nothing.
#define DEF_ST(k)                                                                            \
    CASE(L_STG_##k) { uint8_t* p = reinterpret_cast<uint8_t*>(dataBias + OPW(0));           \
        STOREV_##k(p, R[FA]); pc += 8; NEXT(); }                                             \
    CASE(L_STL_##k) { uint8_t* p = fpH + int32_t(OPW(0)); STOREV_##k(p, R[FA]); pc += 8;     \
        NEXT(); }                                                                            \
    CASE(L_STR_##k) { uint8_t* p = chk(uint32_t(R[FB]) + OPW(0), SWID_##k, AccWrite);        \
        if (!p) { FAULT(FaultAccessViolation); } STOREV_##k(p, R[FA]); pc += 8; NEXT(); }        \
    CASE(L_STM_##k) { uint8_t* p = instH + OPW(0); STOREV_##k(p, R[FA]); pc += 8; NEXT(); }  \
    CASE(L_STX_##k) { XADDR(SWID_##k, AccWrite) STOREV_##k(p, R[FA]); pc += 20; NEXT(); }

    DEF_LD(0) DEF_LD(1) DEF_LD(2) DEF_LD(3) DEF_LD(4) DEF_LD(5) DEF_LD(6)
    DEF_ST(0) DEF_ST(1) DEF_ST(2) DEF_ST(3)

    // Bit accesses: a tagged address names one bit, an untagged one a byte.
CASE(L_LDG_B1) { uint32_t w = OPW(0); R[FA] = bitLoad(reinterpret_cast<uint8_t*>(dataBias + untag(w)), tagOf(w));
    pc += 8; NEXT(); }
// Locals are addressed by a byte offset without a tag, so a B1 local takes a whole byte and any
// nonzero content reads as 1.
CASE(L_LDL_B1) R[FA] = fpH[int32_t(OPW(0))] != 0; pc += 8; NEXT();
// The tag is taken from the sum and removed for the check, which needs the plain byte address;
// bitLoad then uses it to pick the bit.
CASE(L_LDR_B1) { uint32_t a = uint32_t(R[FB]) + OPW(0); const uint8_t* p = chk(untag(a), 1, AccRead);
    if (!p) { FAULT(FaultAccessViolation); } R[FA] = bitLoad(p, tagOf(a)); pc += 8; NEXT(); }
CASE(L_LDM_B1) { uint32_t w = OPW(0); R[FA] = bitLoad(instH + untag(w), tagOf(w)); pc += 8; NEXT(); }
CASE(L_LDX_B1) {
    uint8_t* p;
    uint32_t bit;
    bool one;
    // The helper's result goes straight into faultCode, so that the jump to the fault exit finds
    // it there; 0 means p, bit and one are set.
    if ((faultCode = xbit(p, bit, one, AccRead)) != 0)
        goto fault;
    // With bit indexing, bit 0 is an element of its own and must not go through bitLoad, which
    // would answer for the whole byte. With the byte 0x02, bit 0 reads 0 here, while bitLoad would
    // give 1.
    R[FA] = one ? uint64_t((*p >> bit) & 1) : bitLoad(p, bit);
    pc += 20;
    NEXT();
}
CASE(L_STG_B1) { uint32_t w = OPW(0); bitStore(reinterpret_cast<uint8_t*>(dataBias + untag(w)), tagOf(w), R[FA]);
    pc += 8; NEXT(); }
CASE(L_STL_B1) fpH[int32_t(OPW(0))] = R[FA] != 0; pc += 8; NEXT();
CASE(L_STR_B1) { uint32_t a = uint32_t(R[FB]) + OPW(0); uint8_t* p = chk(untag(a), 1, AccWrite);
    if (!p) { FAULT(FaultAccessViolation); } bitStore(p, tagOf(a), R[FA]); pc += 8; NEXT(); }
CASE(L_STM_B1) { uint32_t w = OPW(0); bitStore(instH + untag(w), tagOf(w), R[FA]); pc += 8; NEXT(); }
CASE(L_STX_B1) {
    uint8_t* p;
    uint32_t bit;
    bool one;
    if ((faultCode = xbit(p, bit, one, AccWrite)) != 0)
        goto fault;
    // The same distinction for writing: bitStore with bit 0 would overwrite the byte and with it
    // seven neighbouring elements.
    if (one)
        bitSet(p, bit, R[FA]);
    else
        bitStore(p, bit, R[FA]);
    pc += 20;
    NEXT();
}

// The atomic bit store: the bit the address names, bit 0 when untagged.
CASE(L_STR_BIT) { uint32_t a = uint32_t(R[FB]) + OPW(0); uint8_t* p = chk(untag(a), 1, AccWrite);
    if (!p) { FAULT(FaultAccessViolation); } bitSet(p, tagOf(a), R[FA]); pc += 8; NEXT(); }
// Arguments go to the outgoing area that ENTER reserved from sp upwards. After the call the
// callee's fp equals this sp, so the argument at sp + 0 is its parameter at fp + 0.
CASE(L_STA_X32) st32(spH + OPW(0), R[FA]); pc += 8; NEXT();
CASE(L_STA_X64) st64(spH + OPW(0), R[FA]); pc += 8; NEXT();
// Read, add and write back without touching a register. The sum wraps at 32 bits, and the second
// operand word is the amount.
CASE(L_INCG) { uint8_t* p = reinterpret_cast<uint8_t*>(dataBias + OPW(0)); st32(p, ld32(p) + OPW(1)); pc += 12; NEXT(); }
CASE(L_INCL) { uint8_t* p = fpH + int32_t(OPW(0)); st32(p, ld32(p) + OPW(1)); pc += 12; NEXT(); }

    // ---- arithmetic --------------------------------------------------------
#define BIN(label, expr)                  \
    CASE(label) {                         \
        uint64_t b = R[FB], c = R[FC];    \
        (void)b; (void)c;                 \
        R[FA] = (expr);                   \
        pc += 4;                          \
        NEXT();                           \
    }
// The operand is copied before the result is written, so the destination may be the same register
// as the source.
#define UN(label, expr)                   \
    CASE(label) {                         \
        uint64_t b = R[FB];               \
        R[FA] = (expr);                   \
        pc += 4;                          \
        NEXT();                           \
    }
// The immediate is sign-extended to the full cell, also for ANDI, ORI and XORI: a mask word of
// 0xFFFFFFF0 keeps the upper half of the cell.
#define IMM(label, expr)                  \
    CASE(label) {                         \
        uint64_t b = R[FB];               \
        uint64_t i = sext32(OPW(0));      \
        R[FA] = (expr);                   \
        pc += 8;                          \
        NEXT();                           \
    }
    // The arithmetic is done unsigned, where overflow wraps, and the result is brought back to the
    // form of its type. I32 0x7FFFFFFF + 1 gives 0xFFFFFFFF80000000, the U32 form
    // 0x0000000080000000.
    BIN(L_ADD_I32, sext32(b + c))
    BIN(L_ADD_U32, uint32_t(b + c))
    BIN(L_ADD_X64, b + c)
    BIN(L_ADD_F32, fromF32(fp::add(asF32(b), asF32(c))))
    BIN(L_ADD_F64, fromF64(fp::add(asF64(b), asF64(c))))
    BIN(L_SUB_I32, sext32(b - c))
    BIN(L_SUB_U32, uint32_t(b - c))
    BIN(L_SUB_X64, b - c)
    BIN(L_SUB_F32, fromF32(asF32(b) - asF32(c)))
    BIN(L_SUB_F64, fromF64(asF64(b) - asF64(c)))
    BIN(L_MUL_I32, sext32(uint32_t(b) * uint32_t(c)))
    BIN(L_MUL_U32, uint32_t(uint32_t(b) * uint32_t(c)))
    BIN(L_MUL_X64, b * c)
    BIN(L_MUL_F32, fromF32(fp::mul(asF32(b), asF32(c))))
    BIN(L_MUL_F64, fromF64(fp::mul(asF64(b), asF64(c))))
CASE(L_DIV_I32) {
    // A 32-bit divide (much cheaper than a 64-bit one); the one quotient it
    // cannot form, INT_MIN / -1, wraps to INT_MIN as negation does.
    int32_t b = int32_t(R[FB]), c = int32_t(R[FC]);
    // Tested before anything is written; pc is still at the DIV, which is therefore the address
    // reported.
    if (c == 0)
        FAULT(FaultDivisionByZero);
    // Division by -1 is done as a wrapping negation. For b = 0x80000000 the negation gives the
    // same low word back, which sext32 turns into INT_MIN; the host division would overflow.
    R[FA] = c == -1 ? sext32(0 - uint64_t(uint32_t(b))) : sext32(uint64_t(int64_t(b / c)));
    pc += 4;
    NEXT();
}
CASE(L_DIV_U32) {
    uint32_t b = uint32_t(R[FB]), c = uint32_t(R[FC]);
    if (c == 0)
        FAULT(FaultDivisionByZero);
    R[FA] = b / c;
    pc += 4;
    NEXT();
}
CASE(L_DIV_I64) {
    int64_t b = int64_t(R[FB]), c = int64_t(R[FC]);
    if (c == 0)
        FAULT(FaultDivisionByZero);
    // INT64_MIN / -1 has no 64-bit result either, so the divisor -1 becomes an unsigned negation
    // here as well.
    R[FA] = c == -1 ? 0 - uint64_t(b) : uint64_t(b / c);
    pc += 4;
    NEXT();
}
CASE(L_DIV_U64) {
    uint64_t b = R[FB], c = R[FC];
    if (c == 0)
        FAULT(FaultDivisionByZero);
    R[FA] = b / c;
    pc += 4;
    NEXT();
}
    // Float division has no zero test and follows the host's float rules. The integer modulo does
    // not fault on zero as the integer division does: it yields 0. A divisor of -1 also yields 0
    // directly, which is the true remainder and avoids the overflowing INT_MIN % -1.
    BIN(L_DIV_F32, fromF32(asF32(b) / asF32(c)))
    BIN(L_DIV_F64, fromF64(asF64(b) / asF64(c)))
    BIN(L_MOD_I32, (int32_t(c) == 0 || int32_t(c) == -1) ? 0 : sext32(uint64_t(int64_t(int32_t(b) % int32_t(c)))))
    BIN(L_MOD_U32, uint32_t(c) == 0 ? 0 : uint32_t(b) % uint32_t(c))
    BIN(L_MOD_I64, (c == 0 || int64_t(c) == -1) ? 0 : uint64_t(int64_t(b) % int64_t(c)))
    BIN(L_MOD_U64, c == 0 ? 0 : b % c)
    UN(L_NEG_I32, sext32(0 - b))
    UN(L_NEG_X64, 0 - b)
    UN(L_NEG_F32, fromF32(-asF32(b)))
    UN(L_NEG_F64, fromF64(-asF64(b)))
    IMM(L_ADDI_I32, sext32(b + i))
    IMM(L_ADDI_U32, uint32_t(b + i))
    IMM(L_ADDI_X64, b + i)
    IMM(L_MULI_I32, sext32(uint32_t(b) * uint32_t(i)))
    IMM(L_MULI_X64, b * i)
    BIN(L_AND, b & c)
    BIN(L_OR, b | c)
    BIN(L_XOR, b ^ c)
    IMM(L_ANDI, b & i)
    IMM(L_ORI, b | i)
    IMM(L_XORI, b ^ i)
    UN(L_NOT, ~b)
    BIN(L_SHL_W8, shl(b, c, 8)) BIN(L_SHL_W16, shl(b, c, 16)) BIN(L_SHL_W32, shl(b, c, 32)) BIN(L_SHL_W64, shl(b, c, 64))
    BIN(L_SHR_W8, shr(b, c, 8)) BIN(L_SHR_W16, shr(b, c, 16)) BIN(L_SHR_W32, shr(b, c, 32)) BIN(L_SHR_W64, shr(b, c, 64))
    BIN(L_ROL_W8, rol(b, c, 8)) BIN(L_ROL_W16, rol(b, c, 16)) BIN(L_ROL_W32, rol(b, c, 32)) BIN(L_ROL_W64, rol(b, c, 64))
    BIN(L_ROR_W8, ror(b, c, 8)) BIN(L_ROR_W16, ror(b, c, 16)) BIN(L_ROR_W32, ror(b, c, 32)) BIN(L_ROR_W64, ror(b, c, 64))
    UN(L_SEXT8, sext8(b))
    UN(L_SEXT16, sext16(b))
    UN(L_SEXT32, sext32(b))
    UN(L_ZEXT8, uint8_t(b))
    UN(L_ZEXT16, uint16_t(b))
    UN(L_ZEXT32, uint32_t(b))
    UN(L_NZ, b != 0)
    UN(L_I2F32, fromF32(float(int64_t(b))))
    UN(L_I2F64, fromF64(double(int64_t(b))))
    UN(L_U2F32, fromF32(float(b)))
    UN(L_U2F64, fromF64(double(b)))
    UN(L_F32I, roundToI64(asF32(b)))
    UN(L_F64I, roundToI64(asF64(b)))
    UN(L_F32U, roundToU64(asF32(b)))
    UN(L_F64U, roundToU64(asF64(b)))
    UN(L_F32F64, fromF64(double(asF32(b))))
    UN(L_F64F32, fromF32(float(asF64(b))))
#define CMPS(cc) BIN(L_CMP_S64_##cc, cmpS(cc, int64_t(b), int64_t(c)))
#define CMPU(cc) BIN(L_CMP_U64_##cc, cmpU(cc, b, c))
#define CMPF(cc) BIN(L_CMP_F32_##cc, cmpF(cc, asF32(b), asF32(c)))
#define CMPD(cc) BIN(L_CMP_F64_##cc, cmpF(cc, asF64(b), asF64(c)))
#define CMPI(cc) IMM(L_CMPI_S64_##cc, cmpS(cc, int64_t(b), int64_t(i)))
    CMPS(0) CMPS(1) CMPS(2) CMPS(3) CMPS(4) CMPS(5)
    CMPU(0) CMPU(1) CMPU(2) CMPU(3) CMPU(4) CMPU(5)
    CMPF(0) CMPF(1) CMPF(2) CMPF(3) CMPF(4) CMPF(5)
    CMPD(0) CMPD(1) CMPD(2) CMPD(3) CMPD(4) CMPD(5)
    CMPI(0) CMPI(1) CMPI(2) CMPI(3) CMPI(4) CMPI(5)

    // ---- branches ----------------------------------------------------------
#define TAKE(rel)                     \
    do {                              \
        int32_t d_ = int32_t(rel);    \
        if (d_ < 0)                   \
            POLL();                   \
        pc += d_;                     \
        NEXT();                       \
    } while (0)
CASE(L_JMP) TAKE(OPW(0));
// TAKE ends in NEXT, so the step over the instruction is reached only when the branch is not
// taken. Distances count from the start of the branch, and a backward one polls first, so a loop
// cannot run on without noticing a raised flag.
CASE(L_JZ) { if (R[FA] == 0) { TAKE(OPW(0)); } pc += 8; NEXT(); }
CASE(L_JNZ) { if (R[FA] != 0) { TAKE(OPW(0)); } pc += 8; NEXT(); }
// Three forms of one condition: two registers, a register and an immediate, and a global and an
// immediate, with lengths of 8, 12 and 16 bytes. The comparison is signed over 64 bits; JCCG reads
// its global as a signed 32-bit value to match.
#define JCC(cc)                                                                              \
    CASE(L_JCC_##cc) {                                                                       \
        if (cmpS(cc, int64_t(R[FA]), int64_t(R[FB]))) { TAKE(OPW(0)); }                      \
        pc += 8;                                                                             \
        NEXT();                                                                              \
    }                                                                                        \
    CASE(L_JCCI_##cc) {                                                                      \
        if (cmpS(cc, int64_t(R[FA]), int32_t(OPW(0)))) { TAKE(OPW(1)); }                     \
        pc += 12;                                                                            \
        NEXT();                                                                              \
    }                                                                                        \
    CASE(L_JCCG_##cc) {                                                                      \
        int32_t v_ = int32_t(ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0))));           \
        if (cmpS(cc, v_, int32_t(OPW(1)))) { TAKE(OPW(2)); }                                 \
        pc += 16;                                                                            \
        NEXT();                                                                              \
    }
    JCC(0) JCC(1) JCC(2) JCC(3) JCC(4) JCC(5)

    // ---- frames and calls --------------------------------------------------
CASE(L_ENTER) {
    // The frame grows downwards from fp: the return address at fp - 4, the caller's fp at fp - 8,
    // then lsz bytes of locals and the outgoing area, with the parameters above fp. With fp =
    // 0x1000, lsz = 0x20 and out = 0x10, the locals start at 0xFD8 and sp becomes 0xFC8.
    const uint32_t na = FA, lsz = OPW(0), out = OPW(1), par = OPW(2);
    // Both ends are computed in 64 bits, because a 32-bit sum or difference could wrap and pass.
    // This has to come before the memset, which writes the frame without further checks.
    if (uint64_t(fp) + par > stackHi || int64_t(fp) - 8 - int64_t(lsz) - int64_t(out) < int64_t(stackLo))
        FAULT(FaultStackOverflow);
    // The new register window begins right behind the caller's, so the caller's registers survive
    // the call without being copied.
    const CallRecord& caller = recs[depth - 1];
    uint64_t* nr = caller.regs + caller.nregs;
    if (nr + na > regEnd)
        FAULT(FaultStackOverflow);
    R = nr;
    nregs = na;
    // The word makes the frames a chain in VM memory. RET does not rely on it; it restores from
    // the record, which the program cannot overwrite.
    st32(fpH - 8, caller.fp);
    // Locals start as zero on each call. The registers of the window are not cleared.
    std::memset(fpH - 8 - lsz, 0, lsz);
    SETSP(fp - 8 - lsz - out);
    // The cached instance belongs to one frame. The callee has to run its own ICACHE before it
    // uses M addressing, and RET brings the caller's back.
    instH = nullptr;
    instVm = instSize = 0;
    pc += 16;
    NEXT();
}
CASE(L_ICACHE) {
    uint32_t a = uint32_t(R[FA]), n = OPW(0);
    // The whole instance is checked once for reading and writing, so that LDM and STM can add
    // their offset without a check.
    uint8_t* p = mem.translate(a, n, AccReadWrite);
    if (!p)
        FAULT(FaultAccessViolation);
    instH = p;
    instVm = a;
    instSize = n;
    pc += 8;
    NEXT();
}
// Polling at calls as well as backward branches covers recursion, which could otherwise run
// without a backward branch.
CASE(L_CALL) {
    POLL();
    target = pc + int32_t(OPW(0));
    retPc = pc + 8;
    dest = uint8_t(FA);
    goto doCall;
}
CASE(L_CALLT) {
    POLL();
// Entry for a call group that has already looked at the flags. It expects pc and w0 to be those of
// the CALLT, from which slot, return address and destination are taken.
calltPolled:
    uint32_t slot = OPW(0);
    retPc = pc + 8;
    dest = uint8_t(FA);
    // Fetched after the poll, so an image that became active meanwhile supplies the table.
    img = vm.activeImage();
    if (!img || slot >= img->count)
        FAULT(FaultIllegalInstruction);
    // The table holds one 32-bit entry address per slot: slot 3 is read at byte 12. The entry may
    // be a function or a native id.
    entryAddr = ld32(img->ftHost + 4 * slot);
    goto dispatchEntry;
}
CASE(L_CALLR) {
    POLL();
    retPc = pc + 4;
    dest = uint8_t(FA);
    // The address is an arbitrary run-time value. It is accepted below only as a native id or as a
    // known function start.
    entryAddr = uint32_t(R[FB]);
    img = vm.activeImage();
    goto dispatchEntry;
}
dispatchEntry: {
    // A native id never lies in a code area (every region lies below
    // 0x2000_0000), so it is tested first: the standard blocks' calls take
    // one compare here instead of the function-start bitmap first.
    if ((entryAddr & 0xFFFF0000u) == kNativeIdBase) {
        const uint32_t row = entryAddr & 0xFFFF;
        if (row < blockCount && blocks[row].fn) {
            // A standard block: its one argument, the instance, read from the
            // outgoing area (inside the stack slot: sp + 4 <= fp - 4) and
            // reached in the data area; anything else takes the general path.
            const Vm::BlockRow& nb = blocks[row];
            // The instance is the argument at sp + 0. Its offset from D is formed unsigned, so an
            // address below the data area becomes a large number and fails the test that follows.
            const uint32_t inst = ld32(spH);
            const uint32_t size = nb.size;
            const uint32_t off = inst - D;
            // size is compared with dsize first, since dsize - size would wrap for a block larger
            // than the data area and let a bad offset pass.
            if (inst != 0 && size <= dsize && off <= dsize - size) {
                if (nb.body) {
                    // Bound with its body, which calls no program code and
                    // changes no region: nothing of the call's state needs
                    // keeping for it.
                    nb.body(dataHost + off, ctx);
                    // A body returns nothing, so the destination register is set to 0, as for a
                    // native with a void result.
                    R[dest] = 0;
                    pc = retPc;
                    NEXT();
                }
                // Natives see fp = sp: their arguments start at sp + 0.
                ctx.depth_ = depth;
                // For the time of the call the context holds what the loop keeps in locals: the
                // depth, the stack pointer and the first free register cell. A run started by the
                // native takes its base depth from ctx.depth_ and would overwrite live records if
                // that were stale.
                ctx.nestSp_ = sp;
                ctx.nestRegs_ = R + nregs;
                NativeCall call(ctx, *nb.sig, nb.user);
                call.args[0].v.u = 0;
                call.args[0].addr = inst;
                call.args[0].p = dataHost + off;
                // Argument 0 is filled in by hand above; the rest, from index 1, is marked as
                // unused.
                Vm::poisonUnusedArgs(call, 1);
                const uint64_t r = nb.fn(call);
                // Cleared before the fault test, so that the fault exit does not leave the values
                // of a finished call behind.
                ctx.nestSp_ = 0;
                ctx.nestRegs_ = nullptr;
                // A nested run may have resized the records and the native may have changed a
                // region, so the cached values are read again before anything uses them.
                recs = ctx.records_.data();
                recCap = ctx.records_.size();
                dsize = mem.size(RegData);
                // pc has not moved, so a fault raised by the native is reported at the call
                // instruction.
                if (call.faultCode)
                    FAULT(call.faultCode);
                // The native's raw result is brought to the form register cells have for its type;
                // a void result gives 0 and not whatever r holds.
                R[dest] = nb.result == isa::ResultKind::Void ? 0 : Vm::canonicalResult(nb.result, r);
                pc = retPc;
                NEXT();
            }
        }
        // The general path prepares and cleans up the context in the same way, because this native
        // may start a nested run too.
        ctx.depth_ = depth;
        ctx.nestSp_ = sp;
        ctx.nestRegs_ = R + nregs;
        CallResult nr = vm.invokeNative(ctx, row, sp); // fp = sp there too
        ctx.nestSp_ = 0;
        ctx.nestRegs_ = nullptr;
        recs = ctx.records_.data();
        recCap = ctx.records_.size();
        dsize = mem.size(RegData);
        // The abort of a nested run ends this one as well; going on after the call would lose it.
        if (nr.status == CallResult::Aborted)
            goto aborted;
        if (nr.status == CallResult::Fault)
            FAULT(nr.code);
        R[dest] = nr.rv;
        pc = retPc;
        NEXT();
    }
    // The offset must be the start of a function, so an address in the middle of one is refused.
    // An address below the base wraps to a large offset before the test.
    if (img && img->isStart(entryAddr - img->base)) {
        calleeImg = img;
        target = img->exec + (entryAddr - img->base);
        goto pushCall;
    }
    FAULT(FaultIllegalInstruction);
}
doCall:
    calleeImg = nullptr; // a CALL stays in the caller's code area
pushCall: {
    if (depth == recCap) {
        // The same doubling as at the start of the run, done before the reference to the current
        // record is taken, which a resize would leave dangling.
        ctx.records_.resize(recCap * 2);
        recs = ctx.records_.data();
        recCap = ctx.records_.size();
    }
    // Room for the two words below the callee's fp, the return address and the saved fp, since the
    // first is written before ENTER checks the rest of the frame.
    if (sp < stackLo + 8)
        FAULT(FaultStackOverflow);
    // A record keeps the caller's state and the code area of the callee.
    const CallRecord& cur = recs[depth - 1];
    // Without a new image the callee inherits the caller's code area, which keeps LDIMG and fault
    // addresses right in it.
    const uint32_t cv = calleeImg ? calleeImg->base : cur.codeVm;
    const uint8_t* const ch = calleeImg ? calleeImg->exec : cur.codeHost;
    // The return address goes to sp - 4 as a VM address, which is fp - 4 for the callee. The
    // return itself uses the host pointer in the record.
    st32(spH - 4, cur.codeVm + uint32_t(retPc - cur.codeHost));
    recs[depth++] = CallRecord{retPc, R, nregs, fp, sp, instVm, instSize, instH, cv, ch, dest};
    // The callee's frame starts at the caller's sp. R still shows the caller's window until the
    // callee's ENTER moves it.
    SETFP(sp);
    pc = target;
    NEXT();
}
// The value is read before the window is switched, as FA counts in the callee's registers.
CASE(L_RET) rv = R[FA]; goto doRet;
CASE(L_RET0) rv = 0; goto doRet;
doRet: {
    const CallRecord& r = recs[--depth];
    // The record pushed at the start of the run: its caller is the host, so the run ends with the
    // value instead of going on at a pc.
    if (!r.retPc) {
        ctx.depth_ = baseDepth;
        CallResult res;
        res.rv = rv;
        return res;
    }
    pc = r.retPc;
    R = r.regs;
    nregs = r.nregs;
    SETFP(r.fp);
    SETSP(r.sp);
    instVm = r.instVm;
    instSize = r.instSize;
    instH = r.instHost;
    // The destination counts in the caller's window, so this has to follow the restoring of R.
    R[r.dest] = rv;
    NEXT();
}

    // ---- blocks ------------------------------------------------------------
CASE(L_BLKCPY) {
    // A length of 0 does nothing at all: the addresses are not checked and cannot fault.
    uint32_t n = uint32_t(R[FC]);
    if (n) {
        uint8_t* d = mem.translate(uint32_t(R[FA]), n, AccWrite);
        uint8_t* s = mem.translate(uint32_t(R[FB]), n, AccRead);
        // Both ranges are checked in full before the first byte moves, so a fault leaves the
        // destination unchanged.
        if (!d || !s)
            FAULT(FaultAccessViolation);
        // memmove, because source and destination may overlap.
        std::memmove(d, s, n);
    }
    pc += 4;
    NEXT();
}
CASE(L_BLKSET) {
    uint32_t n = uint32_t(R[FC]);
    if (n) {
        uint8_t* d = mem.translate(uint32_t(R[FA]), n, AccWrite);
        if (!d)
            FAULT(FaultAccessViolation);
        // The fill value is the low byte of register B.
        std::memset(d, uint8_t(R[FB]), n);
    }
    pc += 4;
    NEXT();
}
CASE(L_SCPY) {
    uint32_t n = uint32_t(R[FC]);
    // With this length n + 1 would wrap to 0 and the check of the destination would cover nothing.
    if (n == 0xFFFFFFFFu)
        FAULT(FaultAccessViolation);
    // The destination needs room for n characters and the terminator, even if the string turns out
    // shorter.
    uint8_t* d = mem.translate(uint32_t(R[FA]), n + 1, AccWrite);
    if (!d)
        FAULT(FaultAccessViolation);
    uint32_t len = 0;
    if (n) {
        uint32_t avail;
        // The source's length is not known yet, so the bytes available from its address are asked
        // for instead of checking n bytes, which a short string near the end of a region might not
        // have.
        uint8_t* s = mem.span(uint32_t(R[FB]), AccRead, avail);
        if (!s)
            FAULT(FaultAccessViolation);
        uint32_t lim = n < avail ? n : avail;
        const void* z = std::memchr(s, 0, lim);
        // No terminator was found and the readable bytes ended before n, so the string runs out of
        // its region. If n was the limit, it is cut instead: n = 5 and "abcdefg" copy "abcde" and
        // a zero.
        if (!z && lim < n)
            FAULT(FaultAccessViolation);
        len = z ? uint32_t(static_cast<const uint8_t*>(z) - s) : lim;
        std::memmove(d, s, len);
    }
    // Written after the move: with overlapping strings it could otherwise destroy source bytes
    // still to be copied. For n = 0 it is the only write.
    d[len] = 0;
    pc += 4;
    NEXT();
}

    // ---- fused pairs (Fusion.h) ---------------------------------------------
    // The first word is the first instruction's, with the internal opcode and
    // the wiring in its spare fields; the second instruction follows as is.
CASE(L_F_STLD) {
    const uint64_t v = R[FA];
    st32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)), v);
    // The reload's register is field A of the second instruction at pc + 8. The stored value is
    // used again without reading memory, but it is still cut to 32 bits and extended by FB's
    // choice, as a load would do.
    R[(ld32(pc + 8) >> 8) & 0xFF] = FB ? uint64_t(uint32_t(v)) : sext32(v);
    pc += 16;
    NEXT();
}
CASE(L_F_STLDSTX) {
    const uint64_t v = R[FA];
    st32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)), v);
    R[(ld32(pc + 8) >> 8) & 0xFF] = FB ? uint64_t(uint32_t(v)) : sext32(v);
    // pc and w0 move to the STX before its address is formed, because XADDR reads its operands
    // through them and a fault must be reported there. The store and the reload are done by then.
    pc += 16; // the STX
    w0 = ld32(pc);
    XADDR(4, AccWrite)
    st32(p, R[FA]);
    pc += 20;
    NEXT();
}
CASE(L_F_ANDCMPSTB) {
    const uint64_t v = R[FB] & sext32(OPW(0));
    R[FA] = v;
    // The condition is wired into the first word, so it is saved before w0 is replaced by the
    // CMPI's.
    const uint32_t cc = FC;
    pc += 8; // the CMPI
    w0 = ld32(pc);
    const uint64_t c = fused::maskCompare(cc, int64_t(v), int64_t(sext32(OPW(0))));
    R[FA] = c;
    pc += 8; // the STG.B1
    const uint32_t w = OPW(0);
    bitStore(reinterpret_cast<uint8_t*>(dataBias + untag(w)), tagOf(w), c);
    pc += 8;
    NEXT();
}
CASE(L_F_STJCCG) {
    const uint64_t v = R[FA];
    st32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)), v);
    pc += 8; // the JCCG
    // w0 is still that of the first word, which holds the condition in field C, while pc is
    // already at the JCCG. So its operands and its branch distance work unchanged, and the stored
    // value is compared without being loaded again.
    if (fused::maskCompare(FC, int32_t(v), int32_t(OPW(1)))) {
        TAKE(OPW(2));
    }
    pc += 16;
    NEXT();
}
CASE(L_F_ADDJCCI) {
    // The sum is sign-extended from 32 bits before the 64-bit compare, so a counter that overflows
    // compares as the wrapped negative number.
    const uint64_t v = sext32(R[FB] + sext32(OPW(0)));
    R[FA] = v;
    const uint32_t cc = FC;
    pc += 8; // the JCCI
    if (fused::maskCompare(cc, int64_t(v), int32_t(OPW(0)))) {
        TAKE(OPW(1));
    }
    pc += 12;
    NEXT();
}

// A global and an immediate add or mask on it.
CASE(L_F_LDADD) {
    const uint32_t f_ = FB;
    const uint32_t raw_ = ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)));
    const uint64_t b = (f_ & fused::kZeroExt) ? uint64_t(raw_) : sext32(raw_);
    // The loaded value is written before the result of the add. The two registers may differ, and
    // then both are visible afterwards; if they are the same, the result remains.
    R[FA] = b;
    pc += 8;
    w0 = ld32(pc);
    const uint64_t i = sext32(OPW(0));
    const uint64_t s_ = b + i;
    const uint64_t sum = (f_ & fused::kAddU32) ? uint64_t(uint32_t(s_)) : sext32(s_);
    R[FA] = (f_ & fused::kAnd) ? (b & i) : sum;
    pc += 8;
    NEXT();
}
// A global, an immediate add or mask of it, a mask of that, the compare of
// the mask and (kWithStore) its bit store: a bit test of a global as a
// block's input.
CASE(L_F_LDADDMASKCMP) {
    const uint32_t f_ = FB;
    // Flags and condition are saved now, because w0 is replaced three times below to find the
    // register of each following instruction.
    const uint32_t cc = FC;
    const uint32_t raw_ = ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)));
    const uint64_t b = (f_ & fused::kZeroExt) ? uint64_t(raw_) : sext32(raw_);
    R[FA] = b;
    pc += 8; // the add or mask
    w0 = ld32(pc);
    const uint64_t i = sext32(OPW(0));
    const uint64_t s_ = b + i;
    const uint64_t v = (f_ & fused::kAnd) ? (b & i) : (f_ & fused::kAddU32) ? uint64_t(uint32_t(s_)) : sext32(s_);
    R[FA] = v;
    pc += 8; // the mask
    w0 = ld32(pc);
    const uint64_t m = v & sext32(OPW(0));
    R[FA] = m;
    pc += 8; // the compare
    w0 = ld32(pc);
    const uint64_t c = fused::maskCompare(cc, int64_t(m), int64_t(sext32(OPW(0))));
    R[FA] = c;
    pc += 8;
    if (f_ & fused::kWithStore) {
        const uint32_t w = ld32(pc + 4);
        bitStore(reinterpret_cast<uint8_t*>(dataBias + untag(w)), tagOf(w), c);
        pc += 8;
        // The jump enters the next handler without a dispatch, so w0 is loaded here for the fields
        // that handler reads.
        if (f_ & fused::kThenCall) {
            // The call row's constant argument and call (marked ConstArgCall).
            w0 = ld32(pc);
            goto L_F_CONSTARGCALL;
        }
    }
    NEXT();
}
CASE(L_F_ANDCMPI) {
    const uint64_t v = R[FB] & sext32(OPW(0));
    R[FA] = v;
    const uint32_t cc = FC;
    pc += 8;
    w0 = ld32(pc);
    R[FA] = fused::maskCompare(cc, int64_t(v), int64_t(sext32(OPW(0))));
    pc += 8;
    NEXT();
}
// A constant argument and the call: the call's dispatch is a direct jump.
CASE(L_F_CONSTARGCALL) {
    const uint64_t v = (FB & fused::kZeroExt) ? uint64_t(OPW(0)) : sext32(OPW(0));
    R[FA] = v;
    // The LDI takes 8 bytes, so the store of the argument starts at pc + 8 and its stack offset is
    // at pc + 12.
    st32(spH + ld32(pc + 12), v);
    pc += 16; // the CALLT
    w0 = ld32(pc);
    // Enters at the CALLT's beginning, so its poll takes place as usual, with the argument already
    // stored.
    goto L_CALLT;
}
CASE(L_F_CONSTARG) {
    const uint64_t v = (FB & fused::kZeroExt) ? uint64_t(OPW(0)) : sext32(OPW(0));
    R[FA] = v;
    st32(spH + ld32(pc + 12), v);
    pc += 16;
    NEXT();
}

// A constant 2..4095 and the division or modulo by it, as a multiplication.
#define FUSED_DIVK(label, result)                                                                \
    CASE(label) {                                                                                \
        const int32_t d = int32_t(FB | ((FC & 0xF) << 8));                                       \
        const fused::DivMagic g{int32_t(OPW(0)), int(FC >> 4)};                                  \
        R[FA] = uint64_t(d);                                                                     \
        pc += 8;                                                                                 \
        w0 = ld32(pc);                                                                           \
        const int32_t n = int32_t(R[FB]);                                                        \
        const int32_t q = fused::divByMagic(n, g);                                               \
        R[FA] = sext32(uint64_t(int64_t(result)));                                               \
        pc += 4;                                                                                 \
        NEXT();                                                                                  \
    }
    // The divisor has 12 bits in fields B and C: 1000 is 0x3E8, stored as 0xE8 and 3, with the
    // shift in the upper half of C. It is written to its register before the dividend is read, so
    // a dividend in that same register is also right. The modulo follows from the quotient: 17 by
    // 5 gives q = 3 and 17 - 15 = 2.
    FUSED_DIVK(L_F_DIVK, q)
    FUSED_DIVK(L_F_MODK, n - q * d)
// A global, then the division or modulo by a constant of it: the global's
// value reaches the multiplication in a host register.
CASE(L_F_LDDIVK) {
    const uint32_t raw_ = ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)));
    const uint64_t v = (FB & fused::kZeroExt) ? uint64_t(raw_) : sext32(raw_);
    R[FA] = v;
    pc += 8; // the LDI, marked DivConst or ModConst
    w0 = ld32(pc);
    const int32_t d = int32_t(FB | ((FC & 0xF) << 8));
    const fused::DivMagic g{int32_t(OPW(0)), int(FC >> 4)};
    // The LDI carries an internal opcode that tells which operation follows; it must be read
    // before w0 moves on to the DIV or MOD.
    const bool mod = (w0 & 0xFF) == fused::ModConst;
    R[FA] = uint64_t(d);
    pc += 8; // the DIV or MOD
    w0 = ld32(pc);
    // The value comes from v and not from the register, which the constant may just have
    // overwritten.
    const int32_t n = int32_t(v);
    const int32_t q = fused::divByMagic(n, g);
    R[FA] = sext32(uint64_t(int64_t(mod ? n - q * d : q)));
    pc += 4;
    NEXT();
}

// The operation of a fused pair on b and c into r; DIV.I32 by zero faults
// at the operation (pc is already there).
#define FUSED_BINOP(k, b, c, r)                                                                  \
    switch (k) {                                                                                 \
    case fused::AddI32: r = sext32(b + c); break;                                                \
    case fused::SubI32: r = sext32(b - c); break;                                                \
    case fused::MulI32: r = sext32(uint32_t(b) * uint32_t(c)); break;                           \
    case fused::DivI32: {                                                                        \
        const int32_t x_ = int32_t(b), y_ = int32_t(c);                                          \
        if (y_ == 0)                                                                             \
            FAULT(FaultDivisionByZero);                                                          \
        r = y_ == -1 ? sext32(0 - uint64_t(uint32_t(x_))) : sext32(uint64_t(int64_t(x_ / y_)));   \
        break;                                                                                   \
    }                                                                                            \
    case fused::ModI32: {                                                                        \
        const int32_t x_ = int32_t(b), y_ = int32_t(c);                                          \
        r = (y_ == 0 || y_ == -1) ? 0 : sext32(uint64_t(int64_t(x_ % y_)));                      \
        break;                                                                                   \
    }                                                                                            \
    case fused::AddF32: r = fromF32(fp::add(asF32(b), asF32(c))); break;                            \
    case fused::SubF32: r = fromF32(asF32(b) - asF32(c)); break;                                 \
    case fused::MulF32: r = fromF32(fp::mul(asF32(b), asF32(c))); break;                            \
    default: r = fromF32(asF32(b) / asF32(c)); break;                                            \
    }

// The loaded value v goes into its register and into the operation's B
// and/or C operand without a trip through the register file.
#define FUSED_FEED(k, v, len)                                                                    \
    {                                                                                            \
        const uint32_t f_ = FB;                                                                  \
        R[FA] = v;                                                                               \
        pc += (len);                                                                             \
        w0 = ld32(pc);                                                                           \
        const uint64_t b_ = (f_ & fused::kIntoB) ? v : R[FB];                                    \
        const uint64_t c_ = (f_ & fused::kIntoC) ? v : R[FC];                                    \
        uint64_t r_;                                                                             \
        FUSED_BINOP(k, b_, c_, r_)                                                               \
        R[FA] = r_;                                                                              \
        pc += 4;                                                                                 \
        NEXT();                                                                                  \
    }
// A constant into an operation (its kind in the constant's C field).
CASE(L_F_CONST) {
    const uint64_t v = (FB & fused::kZeroExt) ? uint64_t(OPW(0)) : sext32(OPW(0));
    // Saved first, because FUSED_FEED replaces w0 by the operation's word before it switches on
    // the kind.
    const uint32_t k_ = FC;
    FUSED_FEED(k_, v, 8)
}
// There is one handler per kind of operation, so k is a constant in each and the switch can be
// settled at compile time.
#define FUSED_LOAD(k)                                                                            \
    CASE(L_F_LOAD_##k) {                                                                         \
        const uint32_t raw_ = ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)));              \
        const uint64_t v = (FB & fused::kZeroExt) ? uint64_t(raw_) : sext32(raw_);               \
        FUSED_FEED(k, v, 8)                                                                      \
    }
// An operation and the store of its result; a division by zero faults at
// the operation.
CASE(L_F_OPSTORE) {
    const uint64_t b = R[FB], c = R[FC];
    // The operation uses its own B and C fields for operands, so its kind sits in the spare B
    // field of the store that follows.
    const uint32_t sw = ld32(pc + 4);
    uint64_t r;
    FUSED_BINOP((sw >> 16) & 0xFF, b, c, r)
    R[FA] = r;
    // Reached only if the operation did not fault, so a division by zero leaves both the register
    // and the global as they were.
    st32(reinterpret_cast<uint8_t*>(dataBias + ld32(pc + 8)), r);
    pc += 12;
    NEXT();
}

// The same, then the reload of the stored variable and an indexed store; a
// fault of the indexed store is reported there.
CASE(L_F_OPSTLDSTX) {
    const uint64_t b = R[FB], c = R[FC];
    const uint32_t sw = ld32(pc + 4);
    uint64_t r;
    FUSED_BINOP((sw >> 16) & 0xFF, b, c, r)
    R[FA] = r;
    st32(reinterpret_cast<uint8_t*>(dataBias + ld32(pc + 8)), r);
    // The operation takes 4 bytes and the store 8, so the reload is at pc + 12. The top byte of
    // the store's word says how the reload extends the value.
    R[(ld32(pc + 12) >> 8) & 0xFF] = (sw >> 24) ? uint64_t(uint32_t(r)) : sext32(r);
    pc += 20; // the STX
    w0 = ld32(pc);
    // The results of the first three instructions are in place already, so a fault here leaves the
    // state they would have left one by one.
    XADDR(4, AccWrite)
    st32(p, R[FA]);
    pc += 20;
    NEXT();
}

// A global, a constant and an operation on the two: both values go into
// their registers and into the operation.
#define FUSED_LOADCONST(k)                                                                       \
    CASE(L_F_LDCONST_##k) {                                                                      \
        const uint32_t f_ = FB;                                                                  \
        const uint32_t raw_ = ld32(reinterpret_cast<uint8_t*>(dataBias + OPW(0)));              \
        const uint64_t v = (f_ & fused::kLoadZeroExt) ? uint64_t(raw_) : sext32(raw_);           \
        R[FA] = v;                                                                               \
        const uint32_t kw_ = ld32(pc + 12);                                                      \
        const uint64_t kc = (f_ & fused::kConstZeroExt) ? uint64_t(kw_) : sext32(kw_);           \
        R[(ld32(pc + 8) >> 8) & 0xFF] = kc;                                                      \
        pc += 16;                                                                                \
        w0 = ld32(pc);                                                                           \
        const uint64_t b_ = (f_ & fused::kLoadIntoB) ? v : kc;                                   \
        const uint64_t c_ = (f_ & fused::kLoadIntoC) ? v : kc;                                   \
        uint64_t r_;                                                                             \
        FUSED_BINOP(k, b_, c_, r_)                                                               \
        R[FA] = r_;                                                                              \
        pc += 4;                                                                                 \
        NEXT();                                                                                  \
    }
    // The loaded value is written to its register first and the constant second, as in the
    // program. An operand not marked as taking the load takes the constant, and the operation's
    // result is written last.
    FUSED_LOADCONST(0) FUSED_LOADCONST(1) FUSED_LOADCONST(2) FUSED_LOADCONST(5)
    FUSED_LOADCONST(6) FUSED_LOADCONST(7) FUSED_LOADCONST(8)
    FUSED_LOAD(0) FUSED_LOAD(1) FUSED_LOAD(2) FUSED_LOAD(3) FUSED_LOAD(4)
    FUSED_LOAD(5) FUSED_LOAD(6) FUSED_LOAD(7) FUSED_LOAD(8)

// A call group (Fusion.h): the inputs, the argument and the poll point of
// the CALLT; a standard block bound with its body is called here and the
// outputs follow, anything else goes on in the CALLT (pc is already there,
// so its faults are reported at its address) and the outputs run after it.
CASE(L_F_CALLGROUP) {
    const uint8_t* const codeHost = recs[depth - 1].codeHost;
    // The groups belong to a code copy, so the pointer is looked up again when a frame of the
    // other copy is running. In between, repeated groups skip the search.
    if (codeHost != groupsOf) {
        groupsOf = codeHost;
        groups = vm.calls_[codeHost == vm.execCopy_[0].data() ? 0 : 1].data();
    }
    const fused::CallHead* g = &groups[OPW(0)].head;
    // Returns 0 when the calls are done, 1 when the call must go through CALLT and 2 when a flag
    // was raised. g is moved along to the group where it stopped.
    const int r = runCalls(vm, ctx, groups, g, R, dataBias, spH, dsize);
    if (r == 0) {
        pc = codeHost + g->exit;
        NEXT();
    }
    pc = codeHost + g->callAt;
    w0 = ld32(pc);
    // The group stopped before the call with its inputs and its argument stored, so polling here,
    // with pc at the CALLT, loses and repeats nothing.
    if (r == 2)
        POLL();
    goto calltPolled;
}

// A loop group (Fusion.h): the whole loop in one dispatch; it goes on after
// the loop's branch, or reports the fault of the instruction that faulted.
CASE(L_F_LOOP) {
    const CallRecord& cur = recs[depth - 1];
    const std::vector<fused::LoopGroup>& loops = vm.loops_[cur.codeHost == vm.execCopy_[0].data() ? 0 : 1];
    // The index has 16 bits, B low and C high.
    const fused::LoopGroup& g = loops[FB | (FC << 8)];
    uint32_t at = 0;
    const int r = runLoop(g, ctx, R, dataBias, at);
    // The loop group gets the context and may have handled a poll, so the data size is read again
    // on every outcome.
    dsize = mem.size(RegData);
    if (r < 0)
        goto aborted;
    // A result of 0 goes on at the group's exit; a positive one is a fault code, and `at` is then
    // the code offset of the instruction that caused it. pc must be set before FAULT.
    pc = cur.codeHost + (r == 0 ? g.exit : at);
    if (r != 0)
        FAULT(uint32_t(r));
    NEXT();
}

CASE(L_INVALID) FAULT(FaultInvalidOpcode);

fault: {
    const CallRecord& cur = recs[depth - 1];
    CallResult res;
    res.status = CallResult::Fault;
    res.code = faultCode;
    // Converts the host pc to a VM address through the running function's code area: with codeVm
    // 0x4000 and pc 0x24 bytes into the host copy, 0x4024 is reported.
    res.pc = cur.codeVm + uint32_t(pc - cur.codeHost);
    // Drops the records of this run without unwinding them one by one; a run further out finds the
    // depth it had.
    ctx.depth_ = baseDepth;
    return res;
}
aborted: {
    // An abort carries no address and no code, just the status.
    ctx.depth_ = baseDepth;
    CallResult res;
    res.status = CallResult::Aborted;
    return res;
}
}
#undef chk
#undef xbit

// Apart from the interpreter's loop, so that its registers are its own.
VM_NOINLINE int Interpreter::runCalls(Vm& vm, VmContext& ctx, const fused::CallSlot* groups,
                                      const fused::CallHead*& at, uint64_t* R, uintptr_t dataBias, uint8_t* spH,
                                      uint32_t dsize)
{
    const Vm::BlockRow* const blocks = vm.blocks_.data();
    const size_t blockCount = vm.blocks_.size();
    for (const fused::CallHead* g = at;;) {
        // The moves lie right behind the head in the same array of slots, inputs first and outputs
        // after them.
        const fused::CallMove* m = &reinterpret_cast<const fused::CallSlot*>(g)[1].move;
        // The loop leaves m at the first output, where the second loop takes over after the call.
        for (const fused::CallMove* const e = m + g->inputs; m != e; ++m)
            callMove(*m, R, dataBias);
        // The instance goes both to its register and to sp + 0, so that the CALLT finds its
        // argument if the call has to take the ordinary path.
        R[g->instReg] = g->inst;
        st32(spH, g->inst);
        // Tested for each group in the chain, so a long row of calls still reacts to a raised
        // flag. The inputs are done, and the caller resumes at the CALLT behind them.
        if (ctx.flags_.load(std::memory_order_relaxed) != 0) {
            at = g;
            return 2;
        }
        const Vm::ActiveImage* img = vm.activeImage();
        // The table is read at the time of the call and not stored in the group, so a change of
        // the active image takes effect. An entry that is not a native id gives a row beyond the
        // block count, as does ~0u when there is no image or slot.
        const uint32_t row = img && g->slot < img->count ? ld32(img->ftHost + 4 * g->slot) - kNativeIdBase : ~0u;
        // The end of the instance is summed in 64 bits so that it cannot wrap. Whatever fails here
        // is left to the CALLT, which finds the right path or reports the fault.
        if (row >= blockCount || !blocks[row].body || uint64_t(g->instOffset) + blocks[row].size > dsize) {
            at = g;
            return 1;
        }
        blocks[row].body(reinterpret_cast<uint8_t*>(dataBias + uint32_t(g->inst)), ctx);
        // The call's result register is cleared before the outputs, which may write the same
        // register afterwards.
        R[g->dest] = 0;
        for (const fused::CallMove* const e = m + g->outputs; m != e; ++m)
            callMove(*m, R, dataBias);
        // A row right after this one goes on here.
        if (g->next == fused::CallHead::kNoGroup) {
            // Hands back the last group of the chain, whose exit is where the caller goes on.
            at = g;
            return 0;
        }
        g = &groups[g->next].head;
    }
}

} // namespace plc::vm
