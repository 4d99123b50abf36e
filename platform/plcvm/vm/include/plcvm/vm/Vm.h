// The PLC virtual machine: execution contexts, native binding and the
// interpreter entry.
#pragma once

#include "plcvm/isa/Image.h"
#include "plcvm/isa/Natives.h"
#include "plcvm/vm/VmMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plc::vm {

class Vm;
class VmContext;
namespace fused {
struct LoopGroup;
union CallSlot;
}

// Fault codes the VM raises itself.
enum FaultCode : uint32_t {
    FaultIllegalInstruction = 80,
    FaultAccessViolation = 81,
    FaultStackOverflow = 84,
    FaultInvalidOpcode = 89,
    FaultArrayBounds = 257,
    FaultDivisionByZero = 258,
};

// System page layout.
constexpr uint32_t kEntryBlockOffset = 0;
constexpr uint32_t kEntryBlockSize = 68;
constexpr uint32_t callbackBlockOffset(int slot) { return 0x100 + 16u * uint32_t(slot); }

struct CallResult {
    enum Status : uint8_t { Ok, Fault, Aborted };
    Status status = Ok;
    uint64_t rv = 0;
    uint32_t code = 0; // fault code
    uint32_t pc = 0;   // VM address of the faulting instruction
    bool ok() const { return status == Ok; }
};

// One call record of the host call stack (never VM-addressable).
struct CallRecord {
    const uint8_t* retPc;   // nullptr: return to the host
    uint64_t* regs;
    uint32_t nregs;
    uint32_t fp, sp;
    uint32_t instVm, instSize;
    uint8_t* instHost;
    uint32_t codeVm;        // base of the code area the caller runs in
    const uint8_t* codeHost;
    uint8_t dest;
};

class VmContext {
public:
    int slot() const { return slot_; }
    Vm& vm() const { return *vm_; }

    // Cooperative control, effective at the next poll point (calls, taken
    // backward branches, POLL) or inside a waiting native.
    void requestAbort();
    void clearAbort();
    bool abortRequested() const { return flags_.load(std::memory_order_relaxed) & kAbort; }
    void requestSuspend();
    void resume();
    bool suspendRequested() const { return flags_.load(std::memory_order_relaxed) & kSuspend; }
    // True while the code is blocked at a poll point.
    bool suspended() const;
    bool waitSuspended(uint32_t timeoutMs) const;
    // Sleeps in slices of at most 10 ms; false when the abort flag ended it.
    bool sleepMs(uint32_t ms);

    // Runtime data of the owner (task number 0xFFFF outside a task).
    uint16_t taskNumber = 0xFFFF;
    std::atomic<uint32_t> tickCount{0};
    void* owner = nullptr;

    // The context's ring: five result buffers of 512 bytes.
    uint32_t ringAddress() const;
    uint32_t nextRingBuffer();
    uint32_t stackTop() const;
    bool busy() const { return depth_ != 0; }

private:
    friend class Vm;
    friend struct Interpreter;
    static constexpr uint32_t kAbort = 1, kSuspend = 2;
    static constexpr uint32_t kRegisterCells = 65536;

    void ensureStorage();
    int pollSlow();

    Vm* vm_ = nullptr;
    int slot_ = 0;
    std::atomic<uint32_t> flags_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool blocked_ = false;
    bool inUse_ = false;
    unsigned ringIndex_ = 0;

    std::unique_ptr<uint64_t[]> regs_;
    std::vector<CallRecord> records_;
    size_t depth_ = 0;
    // Where a nested call starts (set while a native runs).
    uint32_t nestSp_ = 0;
    uint64_t* nestRegs_ = nullptr;
};

union NativeValue {
    uint64_t u;
    int64_t i;
    double f64;
    float f32;
};

// One argument as the native receives it. The VM sets the arguments the
// native's row has and no others (a call sets up only what the row needs).
struct NativeArg {
    NativeValue v;
    uint32_t addr;  // the VM address of pointer kinds, else 0
    uint8_t* p;     // host pointer of Text, Buf, Inst (nullptr for a null address or another kind)
};

class NativeCall {
public:
    NativeCall(VmContext& c, const isa::NativeSignature& s, void* u) : ctx(c), sig(s), user(u) {}
    VmContext& ctx;
    const isa::NativeSignature& sig;
    void* user;
    NativeArg args[isa::kMaxNativeArgs];

    uint32_t u32(int i) const { return static_cast<uint32_t>(args[i].v.u); }
    int32_t i32(int i) const { return static_cast<int32_t>(args[i].v.i); }
    uint64_t u64(int i) const { return args[i].v.u; }
    float f32(int i) const { return args[i].v.f32; }
    double f64(int i) const { return args[i].v.f64; }
    const char* text(int i) const { return reinterpret_cast<const char*>(args[i].p); }
    uint8_t* ptr(int i) const { return args[i].p; }
    uint32_t addr(int i) const { return args[i].addr; }

    // Translates a VM range the native was given as an address; on failure
    // the call ends with an access violation once the native returns.
    uint8_t* bytes(uint32_t vmAddr, uint32_t len, Access access);
    void fault(uint32_t code) { if (!faultCode) faultCode = code; }
    uint32_t faultCode = 0;

    static uint64_t fromF32(float f);
    static uint64_t fromF64(double d);
};

using NativeFn = uint64_t (*)(NativeCall& call);

// A standard block's body as the interpreter calls it without a NativeCall:
// the instance (in the data area, its whole size checked) and the calling
// context. A body bound so never faults, never calls program code and never
// changes the size of a region, so the call keeps none of the state a native
// needs for those (the context's nesting fields, the records and the data
// size read again after the call).
using BlockFn = void (*)(uint8_t* inst, VmContext& ctx);

// The image that CALLT, CALLR and vm.call dispatch into.
struct ImageBinding {
    RegionId area = RegCodeA;
    uint32_t imageSize = 0;
    std::vector<isa::DirEntry> directory;
    uint32_t functionTable = 0; // VM address
    uint32_t functionCount = 0;
};

class Vm {
public:
    static std::unique_ptr<Vm> create(const VmConfig& cfg, std::string* error = nullptr);
    ~Vm();

    VmMemory& memory() { return *mem_; }
    const VmMemory& memory() const { return *mem_; }

    VmContext& context(int slot) { return contexts_[slot]; }
    // Lowest free task slot (0..29), or nullptr when all are taken.
    VmContext* acquireTaskContext();
    void releaseTaskContext(VmContext* ctx);

    // Natives: bind each row of the signature table to its implementation.
    bool bindNative(const std::string& name, NativeFn fn, void* user = nullptr);
    bool bindNative(int row, NativeFn fn, void* user = nullptr);
    // A standard block (a row with one instance argument and no result):
    // its native for every general call (a null instance, one outside the
    // data area, a call from the host) and its body for the interpreter's
    // calls; both must do the same. False for any other row.
    bool bindBlock(const std::string& name, NativeFn fn, BlockFn body);
    bool isBound(int row) const;
    std::vector<std::string> unboundNatives() const;
    static uint32_t nativeId(int row) { return isa::kNativeIdBase + uint32_t(row); }

    // Makes an image the active one (after verification, before code-init).
    bool bindImage(const ImageBinding& b, std::string* error = nullptr);
    void unbindImage();
    bool isFunctionStart(uint32_t vmAddr) const;
    uint32_t activeImageBase() const;

    // Runs the function at a code address of the active image, or a native
    // id, with the argument words at the top of the context's stack.
    CallResult call(VmContext& ctx, uint32_t address, const uint32_t* args, size_t count);
    CallResult call(VmContext& ctx, uint32_t address, std::initializer_list<uint32_t> args = {})
    {
        return call(ctx, address, args.begin(), args.size());
    }
    CallResult call(VmContext& ctx, uint32_t address, const std::vector<uint32_t>& args)
    {
        return call(ctx, address, args.data(), args.size());
    }

    uint8_t* systemPage() { return mem_->host(RegSystem); }

    // Calls a native with its argument block at argsVm.
    CallResult invokeNative(VmContext& ctx, uint32_t row, uint32_t argsVm);

    struct ActiveImage {
        uint32_t base = 0, size = 0;
        const uint8_t* host = nullptr;
        // The interpreter's copy of the code area, laid out as the area, with
        // fused instruction pairs marked (see the interpreter's notes).
        const uint8_t* exec = nullptr;
        uint8_t* ftHost = nullptr;
        uint32_t count = 0;
        std::vector<uint64_t> starts; // bitmap of ENTER positions (word index)
        bool isStart(uint32_t off) const
        {
            return off < size && !(off & 3) && ((starts[off >> 8] >> ((off >> 2) & 63)) & 1);
        }
    };
    const ActiveImage* activeImage() const { return active_.load(std::memory_order_acquire); }

private:
    friend struct Interpreter;
    Vm() = default;

    // A native's binding and its argument layout, decoded once from the
    // signature table when the VM is made: a call reads the slots from here
    // instead of walking the signature.
    struct Binding {
        NativeFn fn = nullptr;
        void* user = nullptr;
        const isa::NativeSignature* sig = nullptr;
        uint32_t argBytes = 0;
        uint32_t count = 0;
        // One instance argument and nothing else (the standard blocks): the
        // interpreter calls these without the general argument decoding.
        bool oneInstance = false;
        struct Arg {
            isa::ArgKind kind = isa::ArgKind::U32;
            uint32_t offset = 0; // in the argument block
            uint32_t slot = 4;   // 4 or 8 bytes
            uint32_t size = 0;   // Buf and Inst: bytes
        } args[isa::kMaxNativeArgs];
    };
    // The standard blocks' rows (one instance argument) as the interpreter
    // calls them, one 64-byte row per native id: fn is null for any other
    // row and for rows not bound yet, so one load decides the fast path;
    // body is set for the blocks bound with their body (bindBlock).
    struct BlockRow {
        BlockFn body = nullptr;
        NativeFn fn = nullptr;
        void* user = nullptr;
        const isa::NativeSignature* sig = nullptr;
        uint32_t size = 0;                              // the instance's bytes
        isa::ResultKind result = isa::ResultKind::Void;
        uint8_t pad[64 - 37] = {};
    };
    static_assert(sizeof(BlockRow) == 64, "a row index becomes an offset by a shift");
    // Host pointer of [addr, addr + len) for a native's argument: the data
    // area and the calling context's stack directly, anything else through
    // the region table; nullptr when not accessible.
    uint8_t* reach(const VmContext& ctx, uint32_t addr, uint32_t len, Access access) const;
    // A native's result in the canonical form of its result kind.
    static uint64_t canonicalResult(isa::ResultKind kind, uint64_t r)
    {
        switch (kind) {
        case isa::ResultKind::Void: return 0;
        case isa::ResultKind::U8: return r & 0xFF;
        case isa::ResultKind::I16: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(r)));
        case isa::ResultKind::U16: return r & 0xFFFF;
        case isa::ResultKind::I32: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(r)));
        case isa::ResultKind::U32:
        case isa::ResultKind::F32:
        case isa::ResultKind::Addr: return r & 0xFFFFFFFFu;
        default: return r;
        }
    }
    // Checked builds fill the arguments past the row's count with a pattern,
    // so a native that reads past its row shows in the tests.
    static void poisonUnusedArgs(NativeCall& call, uint32_t count)
    {
#ifndef NDEBUG
        std::memset(call.args + count, 0xA5, sizeof(NativeArg) * (isa::kMaxNativeArgs - count));
#else
        (void)call;
        (void)count;
#endif
    }

    std::unique_ptr<VmMemory> mem_;
    VmContext contexts_[kContextSlots];
    std::mutex contextMutex_;
    std::vector<Binding> natives_;
    std::vector<BlockRow> blocks_; // as many rows as natives_
    std::atomic<const ActiveImage*> active_{nullptr};
    std::vector<std::unique_ptr<ActiveImage>> images_; // kept alive while code may run in them
    // The interpreter's code copy of each code area (A, B), made again when an
    // image is bound in the area, as the area itself is written again then.
    std::vector<uint8_t> execCopy_[2];
    // The loop groups marked in each copy, by the number the mark carries.
    std::vector<fused::LoopGroup> loops_[2];
    // ... and the call groups.
    std::vector<fused::CallSlot> calls_[2];
    std::mutex imageMutex_;
};

} // namespace plc::vm
