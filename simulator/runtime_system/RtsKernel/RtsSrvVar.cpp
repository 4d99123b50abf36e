#include "RtsSrvVar.h"

#include "CommChannel.h"
#include "RtsBp.h"
#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLoader.h"
#include "RtsModules.h"
#include "RtsLog.h"
#include "RtsSrv.h"
#include "SysOs.h"
#include "TskMain.h"

#include <ctlproto/ByteIo.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

const char* const SOURCE = "RtsSrvVar";
constexpr uint32_t PH_FORCE_LIST = 91;
constexpr uint32_t FORCE_PAIRS_CLEARED_MAX = 1740;
constexpr int DESCRIPTOR_DEPTH_MAX = 8;
constexpr uint32_t VAR_LIST_HEADER = 14;
// How long a list read waits for the task cycle that runs code to end.
constexpr uint32_t VAR_READ_GATE_MS = 20;

constexpr uint16_t DESC_ABSOLUTE = 0xFFFF;
constexpr uint16_t DESC_IMMEDIATE = 0xFFFE;
constexpr uint16_t DESC_OFFSET = 0xFFFD;
constexpr uint16_t DESC_POINTER = 0xFFFC;
constexpr uint16_t DESC_BIT = 0xFFFB;
constexpr uint16_t DESC_ARRAY = 0xFFF9;
constexpr uint32_t BIT_TAG_SHIFT = 29;
constexpr uint32_t BYTE_MASK = (1u << BIT_TAG_SHIFT) - 1;

// ---------------------------------------------------------------------------
// Descriptors

// Moves a byte address and bit by a signed number of bits.
void addBits(VarTarget& t, int64_t bits)
{
    int64_t total = static_cast<int64_t>(t.byBit) + bits;
    int64_t bytes = total >= 0 ? total / 8 : -((-total + 7) / 8);
    t.ulAddr += static_cast<uint32_t>(bytes);
    t.byBit = static_cast<uint8_t>(total - bytes * 8);
}

bool parseAt(const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet, int depth);

// A nested descriptor that must lie inside [d, d + n) and point to memory.
bool nested(const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet, int depth, bool* usable)
{
    if (!parseAt(d, n, used, t, quiet, depth + 1))
        return false;
    *usable = t->bResolved && !t->bImmediate;
    return true;
}

bool dataArea(const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet)
{
    if (n < 10)
        return false;
    *used = 10;
    uint16_t area = ctlproto::getU16(d);
    uint32_t offset = ctlproto::getU32(d + 2);
    uint32_t size = ctlproto::getU32(d + 6);
    t->ulSize = size;
    t->bBit = size == 0;
    uint32_t base = CmGetAreaBase(area);
    uint64_t areaSize = CmGetAreaSize(area);
    bool valid = base != 0 && (size == 0 ? offset / 8 < areaSize : uint64_t(offset) + size <= areaSize);
    if (!valid) {
        if (!quiet)
            RtsLogMessage("\n[file=%s, line=%u] DataAreaVar RefID = %d, Off=%u, Size=%u is error! \n", SOURCE,
                          static_cast<unsigned>(__LINE__), static_cast<int>(area), offset, size);
        return true;
    }
    t->ulAddr = base + (size == 0 ? offset / 8 : offset);
    t->byBit = static_cast<uint8_t>(size == 0 ? offset % 8 : 0);
    t->bResolved = true;
    return true;
}

bool stackVar(const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet)
{
    if (n < 12)
        return false;
    *used = 12;
    uint32_t task = ctlproto::getU16(d) & 0xFF;
    uint32_t offset = ctlproto::getU32(d + 2);
    uint32_t size = ctlproto::getU32(d + 6);
    int16_t frameId = static_cast<int16_t>(ctlproto::getU16(d + 10));
    t->ulSize = size;
    t->bBit = size == 0;
    uint32_t frame = BpGetPouFrame(task, frameId);
    if (frame == 0) {
        if (!quiet)
            RtsLogMessage("\n[file=%s, line=%u] GetStackAddr is NULL!\n", SOURCE, static_cast<unsigned>(__LINE__));
        return true;
    }
    // Frame offsets are signed; a bit offset counts bits from the frame.
    t->ulAddr = frame;
    if (size == 0)
        addBits(*t, static_cast<int32_t>(offset));
    else
        t->ulAddr += offset;
    t->bResolved = true;
    return true;
}

// Reads a signed index value of 1, 2, 4 or 8 bytes.
bool indexValue(const VarTarget& t, int64_t* out)
{
    uint32_t n = t.ulSize;
    if (t.bBit || (n != 1 && n != 2 && n != 4 && n != 8))
        return false;
    uint8_t b[8];
    if (!VarReadTarget(t, b))
        return false;
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(b[i]) << (8 * i);
    if (n < 8 && (v >> (8 * n - 1)) & 1)
        v |= ~uint64_t(0) << (8 * n);
    *out = static_cast<int64_t>(v);
    return true;
}

bool composed(uint16_t kind, const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet, int depth)
{
    if (n < 8)
        return false;
    uint32_t total = ctlproto::getU16(d + 2);
    uint32_t size = ctlproto::getU32(d + 4);
    if (total < 8 || total > n)
        return false;
    *used = total;
    const uint8_t* c = d + 8;
    size_t cn = total - 8;
    t->ulSize = size;
    t->bBit = size == 0;
    VarTarget inner;
    size_t innerUsed = 0;
    bool usable = false;
    switch (kind) {
    case DESC_ABSOLUTE:
        if (cn < 4)
            return false;
        t->ulAddr = ctlproto::getU32(c);
        if (t->bBit) {
            t->byBit = static_cast<uint8_t>(t->ulAddr >> BIT_TAG_SHIFT);
            t->ulAddr &= BYTE_MASK;
        }
        t->bResolved = true;
        return true;
    case DESC_IMMEDIATE:
        if (cn < t->valueBytes())
            return false;
        t->bImmediate = true;
        t->pbyImmediate = c;
        t->bResolved = true;
        return true;
    case DESC_OFFSET:
        if (cn < 4 || !nested(c + 4, cn - 4, &innerUsed, &inner, quiet, depth, &usable))
            return false;
        if (usable && !inner.bBit) {
            t->ulAddr = inner.ulAddr + ctlproto::getU32(c);
            t->byBit = 0;
            t->bResolved = true;
        }
        return true;
    case DESC_POINTER: {
        // The head's size field is the offset; the size follows it.
        if (cn < 4 || !nested(c + 4, cn - 4, &innerUsed, &inner, quiet, depth, &usable))
            return false;
        uint32_t offset = size;
        t->ulSize = ctlproto::getU32(c);
        t->bBit = t->ulSize == 0;
        // A pointer is four bytes: an inner variable of another size does
        // not hold one (and is never copied into these four).
        uint8_t p[4];
        if (!usable || inner.bBit || inner.ulSize != sizeof p || !VarReadTarget(inner, p))
            return true;
        uint32_t pointer = ctlproto::getU32(p);
        if (t->bBit) {
            t->byBit = static_cast<uint8_t>(pointer >> BIT_TAG_SHIFT);
            pointer &= BYTE_MASK;
        }
        t->ulAddr = pointer + offset;
        t->bResolved = true;
        return true;
    }
    case DESC_BIT:
        if (cn < 2 || !nested(c + 2, cn - 2, &innerUsed, &inner, quiet, depth, &usable))
            return false;
        t->ulSize = 0;
        t->bBit = true;
        if (usable) {
            t->ulAddr = inner.ulAddr;
            t->byBit = inner.bBit ? inner.byBit : 0;
            addBits(*t, ctlproto::getU16(c));
            t->bResolved = true;
        }
        return true;
    case DESC_ARRAY: {
        if (cn < 2)
            return false;
        uint32_t dims = ctlproto::getU16(c);
        if (dims == 0 || dims > 3)
            return true; // known length, no address
        size_t pos = 2;
        uint32_t strides[3] = {size, 0, 0};
        int32_t lower[3] = {0, 0, 0};
        if (cn < pos + 4 * (dims - 1) + 4 * dims)
            return false;
        for (uint32_t k = 1; k < dims; ++k, pos += 4)
            strides[k] = ctlproto::getU32(c + pos);
        for (uint32_t k = 0; k < dims; ++k, pos += 4)
            lower[k] = static_cast<int32_t>(ctlproto::getU32(c + pos));
        if (!nested(c + pos, cn - pos, &innerUsed, &inner, quiet, depth, &usable))
            return false;
        pos += innerUsed;
        bool indexed = usable && !inner.bBit && size != 0;
        int64_t offset = 0;
        for (uint32_t k = 0; k < dims; ++k) {
            VarTarget index;
            size_t indexUsed = 0;
            bool indexUsable = false;
            if (!nested(c + pos, cn - pos, &indexUsed, &index, quiet, depth, &indexUsable))
                return false;
            pos += indexUsed;
            int64_t v = 0;
            if (!index.bResolved || !indexValue(index, &v))
                indexed = false;
            // Index values are 64-bit: a step or an offset past 64 bits
            // leaves the element unaddressed instead of wrapping.
            int64_t step = 0;
            if (__builtin_sub_overflow(v, static_cast<int64_t>(lower[k]), &step) ||
                __builtin_mul_overflow(step, static_cast<int64_t>(strides[k]), &step) ||
                __builtin_add_overflow(offset, step, &offset))
                indexed = false;
        }
        // The element lies in the 32-bit address space or nowhere.
        int64_t address = 0;
        if (indexed && !__builtin_add_overflow(static_cast<int64_t>(inner.ulAddr), offset, &address) &&
            address >= 0 && address <= static_cast<int64_t>(UINT32_MAX)) {
            t->ulAddr = static_cast<uint32_t>(address);
            t->bResolved = true;
        }
        return true;
    }
    default:
        return true; // a kind this runtime does not know: no address
    }
}

bool parseAt(const uint8_t* d, size_t n, size_t* used, VarTarget* t, bool quiet, int depth)
{
    *t = VarTarget();
    *used = 0;
    if (depth > DESCRIPTOR_DEPTH_MAX || n < 2)
        return false;
    uint16_t kind = ctlproto::getU16(d);
    if (kind < 0xF000)
        return dataArea(d, n, used, t, quiet);
    if ((kind & 0xFF00) == 0xF000)
        return stackVar(d, n, used, t, quiet);
    if (kind >= 0xFF00)
        return composed(kind, d, n, used, t, quiet, depth);
    return false;
}

} // namespace

bool VarParseDescriptor(const uint8_t* pbyData, size_t size, size_t* pUsed, VarTarget* pTarget, bool bQuiet)
{
    if (!pbyData || !pUsed || !pTarget)
        return false;
    return parseAt(pbyData, size, pUsed, pTarget, bQuiet, 0);
}

bool VarReadTarget(const VarTarget& t, uint8_t* pbyOut)
{
    if (!t.bResolved)
        return false;
    uint32_t n = t.valueBytes();
    if (t.bImmediate) {
        if (t.bBit)
            pbyOut[0] = t.pbyImmediate[0] != 0 ? 1 : 0;
        else
            std::memcpy(pbyOut, t.pbyImmediate, n);
        return true;
    }
    const uint8_t* p = n ? CmHostRange(t.ulAddr, n, false) : nullptr;
    if (!p)
        return false;
    if (t.bBit)
        pbyOut[0] = static_cast<uint8_t>((__atomic_load_n(p, __ATOMIC_RELAXED) >> t.byBit) & 1);
    else
        std::memcpy(pbyOut, p, n);
    return true;
}

bool VarTargetWritable(const VarTarget& t)
{
    uint32_t n = t.valueBytes();
    return t.bResolved && !t.bImmediate && n != 0 && CmHostRange(t.ulAddr, n, true) != nullptr;
}

bool VarWriteTarget(const VarTarget& t, const uint8_t* pbyValue)
{
    if (!VarTargetWritable(t))
        return false;
    uint8_t* p = CmHostRange(t.ulAddr, t.valueBytes(), true);
    if (t.bBit) {
        // Tasks may change the other bits of the byte meanwhile.
        uint8_t mask = static_cast<uint8_t>(1u << t.byBit);
        if (pbyValue[0])
            __atomic_fetch_or(p, mask, __ATOMIC_RELAXED);
        else
            __atomic_fetch_and(p, static_cast<uint8_t>(~mask), __ATOMIC_RELAXED);
    } else {
        std::memcpy(p, pbyValue, t.ulSize);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Force list

namespace {

// The global force list: the last force request as it came, from its
// service number on. The task cycles write it under the same lock.
struct ForceState {
    std::mutex m;
    std::vector<uint8_t> buffer;
    uint32_t length = 0;
    std::atomic<uint8_t> active{0};
    uint8_t mode = 0;
    std::atomic<uint8_t> listRead{0};
};

ForceState& force()
{
    static ForceState* s = new ForceState();
    return *s;
}

enum class ForceAction { Check, Write, Clear };

// One entry: descriptor and value; the u32 after it when bTrailer.
struct ForceEntry {
    VarTarget target;
    const uint8_t* value = nullptr;
};

bool readEntry(const uint8_t* list, uint32_t len, size_t& pos, bool trailer, ForceEntry& e, bool quiet)
{
    size_t used = 0;
    if (!VarParseDescriptor(list + pos, len - pos, &used, &e.target, quiet))
        return false;
    pos += used;
    // Value and skipped word summed in 64 bits: a size near 2^32 must not
    // wrap into a small step.
    const uint64_t step = uint64_t(e.target.valueBytes()) + (trailer ? 4u : 0u);
    if (len - pos < step)
        return false;
    e.value = list + pos;
    pos += static_cast<size_t>(step);
    return true;
}

// Runs the action on every entry of a stored force list: 0, 40 (no list) or
// 70 (an entry that cannot be parsed, resolved or written).
uint16_t walkForceList(const uint8_t* list, uint32_t len, ForceAction action, bool quiet)
{
    if (!list || len < 8) {
        if (!quiet)
            RtsLogMessage("\n[file = %s, line = %d], Force buffer is null!\n", SOURCE, __LINE__);
        return SRV_REFUSED;
    }
    uint16_t kind = ctlproto::getU16(list + 2);
    uint32_t count = ctlproto::getU32(list + 4);
    if (action == ForceAction::Clear && (kind != 1 || count >= FORCE_PAIRS_CLEARED_MAX))
        return SRV_OK;
    size_t pos = 8;
    uint16_t result = SRV_OK;
    auto apply = [&](const ForceEntry& e) {
        bool ok;
        if (action == ForceAction::Check) {
            ok = VarTargetWritable(e.target);
        } else if (action == ForceAction::Clear) {
            std::vector<uint8_t> zeros(e.target.valueBytes(), 0);
            ok = VarWriteTarget(e.target, zeros.data());
        } else {
            ok = VarWriteTarget(e.target, e.value);
        }
        if (!ok) {
            if (!quiet)
                RtsLogMessage("\n[file=%s, line=%u]parse forcelist var  BaseAddr(%p) error! \n", SOURCE,
                              static_cast<unsigned>(__LINE__),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(e.target.ulAddr)));
            result = SRV_VAR_INVALID;
        }
    };
    for (uint32_t i = 0; i < count; ++i) {
        ForceEntry first, second;
        bool parsed = readEntry(list, len, pos, true, first, quiet) &&
                      (kind != 1 || readEntry(list, len, pos, false, second, quiet));
        if (!parsed) {
            if (!quiet)
                RtsLogMessage("\n[file=%s, line=%u]parse forcelist var  error! Base(%p)-Size(%lu)-BitOffset(%lu)\n",
                              SOURCE, static_cast<unsigned>(__LINE__),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(first.target.ulAddr)),
                              static_cast<unsigned long>(first.target.ulSize),
                              static_cast<unsigned long>(first.target.byBit));
            return SRV_VAR_INVALID;
        }
        if (kind != 1) {
            apply(first);
        } else if (action == ForceAction::Clear) {
            apply(second); // the first variable keeps its last value
        } else {
            apply(first);
            apply(second);
            if (action == ForceAction::Write)
                apply(first);
        }
    }
    return result;
}

// The caller holds the lock.
void releaseLocked(ForceState& f)
{
    if (f.active.load()) {
        f.active = 0;
        f.mode = 0;
        CstProcessHook(PH_FORCE_LIST, 0);
    }
    if (f.length != 0)
        walkForceList(f.buffer.data(), f.length, ForceAction::Clear, true);
    f.length = 0;
}

// Runs in every task cycle: before the code, and after it for lists of
// kind 0.
void forceWriter(bool bAfterCode)
{
    ForceState& f = force();
    if (!f.active.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(f.m);
    if (!f.active.load() || !SrvGetGlobalForceMode() || f.length < 8)
        return;
    if (bAfterCode && ctlproto::getU16(f.buffer.data() + 2) != 0)
        return;
    walkForceList(f.buffer.data(), f.length, ForceAction::Write, true);
}

bool programReady()
{
    return RtsKernel().byProgramLoadFinished != 0;
}

} // namespace

void SrvVarInit()
{
    ForceState& f = force();
    {
        std::lock_guard<std::mutex> lock(f.m);
        f.buffer.assign(VAR_FORCE_BUFFER_SIZE, 0);
        f.length = 0;
        f.active = 0;
        f.mode = 0;
        f.listRead = 0;
    }
    TskSetForceWriter(forceWriter);
}

void SrvVarExit()
{
    TskSetForceWriter(nullptr);
    ForceState& f = force();
    std::lock_guard<std::mutex> lock(f.m);
    f.active = 0;
    f.length = 0;
    std::vector<uint8_t>().swap(f.buffer);
}

void SrvReleaseGlobalForces()
{
    ForceState& f = force();
    std::lock_guard<std::mutex> lock(f.m);
    releaseLocked(f);
}

void SrvClearForceListRead()
{
    force().listRead = 0;
}

// ---------------------------------------------------------------------------
// Services

void SrvDefineVarList(CommChannel* pChannel, CltAppl* pAppl)
{
    RtsLogMessage("SERVICE_DEFINE_VARLIST\n");
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulMessageLength >= CLT_VARLIST_SIZE) {
        RtsLogMessage("\n[file = %s, line =%u], Recv Define var list(%lu) too long,  max size is %lu !\n", SOURCE,
                      static_cast<unsigned>(__LINE__), static_cast<unsigned long>(req.ulMessageLength - 2),
                      static_cast<unsigned long>(CLT_VARLIST_SIZE));
        SrvSetResult(pChannel, SRV_VARLIST_TOO_LONG);
        return;
    }
    uint32_t len = req.ulLength;
    if (len < 2) {
        SrvSetResult(pChannel, SRV_REFUSED);
        return;
    }
    std::lock_guard<std::mutex> lock(pAppl->m);
    if (pAppl->varList.size() < CLT_VARLIST_SIZE)
        pAppl->varList.assign(CLT_VARLIST_SIZE, 0);
    std::memcpy(pAppl->varList.data(), req.pbyData + 2, len - 2);
    pAppl->ulVarListLen = len - 2;
    pAppl->byVarListDefined = 1;
    SrvSetResult(pChannel, SRV_OK);
}

void SrvReadVarList(CommChannel* pChannel, CltAppl* pAppl)
{
    if (!programReady()) {
        SrvSetResult(pChannel, SRV_NO_PROGRAM);
        return;
    }
    std::lock_guard<std::mutex> lock(pAppl->m);
    if (!pAppl->byVarListDefined) {
        SrvSetResult(pChannel, SRV_VARLIST_UNDEFINED);
        return;
    }
    const uint8_t* list = pAppl->varList.data();
    const uint32_t len = pAppl->ulVarListLen;
    std::vector<VarTarget> targets;
    size_t pos = 4;
    bool parsed = len >= 4;
    uint32_t count = parsed ? ctlproto::getU32(list) : 0;
    for (uint32_t i = 0; parsed && i < count; ++i) {
        size_t used = 0;
        VarTarget t;
        parsed = VarParseDescriptor(list + pos, len - pos, &used, &t, true);
        pos += used;
        targets.push_back(t);
    }
    if (!parsed) {
        RtsLogMessage("\n[file=%s, line =%u] Read Var Error!\n", SOURCE, static_cast<unsigned>(__LINE__));
        SrvSetResult(pChannel, SRV_REFUSED);
        return;
    }
    // A list defined with the program identity after its descriptors is
    // only read for that program.
    if (len == pos + 4 && ctlproto::getU32(list + pos) != CtrlGetProgramIdentity()) {
        SrvSetResult(pChannel, SRV_PROGRAM_CHANGED);
        return;
    }
    const SrvReply reply = SrvGetReply(pChannel);
    uint8_t* out = reply.pbyData;
    const uint32_t cap = reply.ulCapacity;
    ctlproto::SpanWriter w(out, cap);
    w.u16(SRV_OK).u16(0x1111).u16(static_cast<uint16_t>(pAppl->ulAccessLevel)).u32(SysRtcGetTime());
    w.u16(1).u16(CtrlGetPlcState());
    if (!w.ok()) {
        SrvSetResult(pChannel, SRV_TOO_LONG);
        return;
    }
    // The values of one reply come from between task cycles: the read holds
    // the code gate, which every task cycle holds (shared) while its code
    // runs, so no cycle writes while the list is copied. A task halted at a
    // breakpoint keeps its cycle open and its values stand still; then, and
    // when a cycle outlasts the wait, the list is read without the gate.
    bool anyHalted = false;
    for (uint32_t task = 0; task < BP_DEBUG_MAX_TASK_NUM && !anyHalted; ++task)
        anyHalted = BpIsHalted(task);
    const bool gated = !anyHalted && TskLockCode(VAR_READ_GATE_MS);
    struct GateRelease {
        bool held;
        ~GateRelease()
        {
            if (held)
                TskUnlockCode();
        }
    } release{gated};
    uint32_t at = VAR_LIST_HEADER;
    for (const VarTarget& t : targets) {
        uint32_t vb = t.bResolved ? t.valueBytes() : 0;
        if (uint64_t(at) + 1 + vb > cap) {
            RtsLogMessage("**** SRV_DATA_OVERFLOW ****\n");
            SrvSetResult(pChannel, SRV_TOO_LONG);
            return;
        }
        bool read = t.bResolved && VarReadTarget(t, out + at + 1);
        out[at] = read ? 1 : 0;
        at += read ? 1 + vb : 1;
    }
    SrvSetReplyLength(pChannel, at);
    TskMarkHalted();
}

void SrvWriteVar(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRVSub: SERVICE_WRITE_VAR\n");
    if (!programReady()) {
        SrvSetResult(pChannel, SRV_NO_PROGRAM);
        return;
    }
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    uint16_t result = SRV_OK;
    if (len < 6) {
        SrvSetResult(pChannel, SRV_VAR_INVALID);
        return;
    }
    uint32_t count = ctlproto::getU32(req + 2);
    size_t pos = 6;
    for (uint32_t i = 0; i < count; ++i) {
        size_t used = 0;
        VarTarget t;
        bool parsed = VarParseDescriptor(req + pos, len - pos, &used, &t);
        if (parsed) {
            pos += used;
            parsed = len - pos >= t.valueBytes();
        }
        if (!parsed) {
            RtsLogMessage("\n[file=%s, line=%u] WriteVarDirect error! \n", SOURCE, static_cast<unsigned>(__LINE__));
            SrvSetResult(pChannel, SRV_VAR_INVALID);
            return;
        }
        if (!VarWriteTarget(t, req + pos))
            result = SRV_VAR_INVALID;
        pos += t.valueBytes();
    }
    SrvSetResult(pChannel, result);
}

void SrvReadForceList(CommChannel* pChannel, CltAppl*)
{
    if (!programReady()) {
        SrvSetResult(pChannel, SRV_NO_PROGRAM);
        return;
    }
    RtsLogMessage("SRVSub: SERVICE_READ_FORCELIST\n");
    SrvSetGlobalForceMode(1);
    ForceState& f = force();
    f.listRead = 1;
    std::lock_guard<std::mutex> lock(f.m);
    if (f.buffer.empty())
        f.buffer.assign(VAR_FORCE_BUFFER_SIZE, 0);
    ctlproto::SpanWriter w = SrvGetReply(pChannel).writer();
    w.u16(SRV_OK).bytes(f.buffer.data(), f.length);
    if (!w.ok()) {
        SrvSetResult(pChannel, SRV_TOO_LONG);
        return;
    }
    SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
}

void SrvForceVariables(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRVSub: SERVICE_FORCE_VARIABLES\n");
    if (!programReady()) {
        SrvSetResult(pChannel, SRV_NO_PROGRAM);
        return;
    }
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulMessageLength > VAR_FORCE_BUFFER_SIZE) {
        RtsLogMessage("\n [file = %s, line = %u]Force var list is too long %lu", SOURCE,
                      static_cast<unsigned>(__LINE__), static_cast<unsigned long>(req.ulMessageLength));
        SrvSetResult(pChannel, SRV_TOO_LONG);
        return;
    }
    ForceState& f = force();
    if (!f.listRead.load())
        SrvSetGlobalForceMode(1);
    if (!SrvGetGlobalForceMode()) {
        SrvSetResult(pChannel, SRV_OK);
        return;
    }
    const uint32_t len = req.ulLength;
    std::lock_guard<std::mutex> lock(f.m);
    releaseLocked(f);
    f.buffer.assign(VAR_FORCE_BUFFER_SIZE, 0);
    std::memcpy(f.buffer.data(), req.pbyData, len);
    f.length = len;
    // A stopped program gets the values at once. A running one gets them
    // from its next cycle, but a list with an entry that cannot be written
    // is refused now as well rather than ignored cycle after cycle.
    bool stopped = CtrlGetPlcState() == RTS_PLC_STOPPED;
    uint16_t result = walkForceList(f.buffer.data(), f.length, stopped ? ForceAction::Write : ForceAction::Check, false);
    if (result == SRV_OK) {
        f.active = 1;
        f.mode = 1;
        CstProcessHook(PH_FORCE_LIST, 1);
    }
    SrvSetResult(pChannel, result);
}

void SrvReleaseVariables(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRVSub: SERVICE_RELEASE_VARIABLES\n");
    if (!programReady()) {
        SrvSetResult(pChannel, SRV_NO_PROGRAM);
        return;
    }
    // Outside global forcing an application's own force record would be
    // cleared; none is ever kept, so there is nothing to do.
    if (SrvGetGlobalForceMode())
        SrvReleaseGlobalForces();
    SrvSetResult(pChannel, SRV_OK);
}
