#include "plcvm/vm/Vm.h"

#include "Fusion.h"
#include "Interpreter.h"

#include <chrono>
#include <algorithm>
#include <cstring>

namespace plc::vm {

// ---- contexts --------------------------------------------------------------

void VmContext::requestAbort()
{
    {
        std::lock_guard<std::mutex> lk(mutex_);
        flags_.fetch_or(kAbort);
    }
    cv_.notify_all();
}

void VmContext::clearAbort()
{
    std::lock_guard<std::mutex> lk(mutex_);
    flags_.fetch_and(~kAbort);
}

void VmContext::requestSuspend()
{
    std::lock_guard<std::mutex> lk(mutex_);
    flags_.fetch_or(kSuspend);
}

void VmContext::resume()
{
    {
        std::lock_guard<std::mutex> lk(mutex_);
        flags_.fetch_and(~kSuspend);
    }
    cv_.notify_all();
}

bool VmContext::suspended() const
{
    std::lock_guard<std::mutex> lk(mutex_);
    return blocked_;
}

bool VmContext::waitSuspended(uint32_t timeoutMs) const
{
    std::unique_lock<std::mutex> lk(mutex_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return blocked_; });
}

int VmContext::pollSlow()
{
    uint32_t f = flags_.load();
    if (f & kAbort)
        return 1;
    if (f & kSuspend) {
        std::unique_lock<std::mutex> lk(mutex_);
        blocked_ = true;
        cv_.notify_all();
        cv_.wait(lk, [&] {
            uint32_t g = flags_.load();
            return !(g & kSuspend) || (g & kAbort);
        });
        blocked_ = false;
        cv_.notify_all();
        return (flags_.load() & kAbort) ? 1 : 0;
    }
    return 0;
}

bool VmContext::sleepMs(uint32_t ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lk(mutex_);
    for (;;) {
        if (flags_.load() & kAbort)
            return false;
        auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        auto slice = std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10));
        cv_.wait_for(lk, slice);
    }
}

uint32_t VmContext::ringAddress() const { return vm_->memory().ring(slot_); }

uint32_t VmContext::nextRingBuffer()
{
    ringIndex_ = (ringIndex_ + 1) % 5;
    return ringAddress() + 512u * ringIndex_;
}

uint32_t VmContext::stackTop() const { return vm_->memory().stackTop(slot_); }

void VmContext::ensureStorage()
{
    if (!regs_) {
        regs_.reset(new uint64_t[kRegisterCells]());
        records_.resize(256);
    }
}

// ---- natives -----------------------------------------------------------------

uint8_t* NativeCall::bytes(uint32_t vmAddr, uint32_t len, Access access)
{
    uint8_t* p = ctx.vm().memory().translate(vmAddr, len, access);
    if (!p)
        fault(FaultAccessViolation);
    return p;
}

uint64_t NativeCall::fromF32(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

uint64_t NativeCall::fromF64(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

namespace {

uint64_t nothing(NativeCall&) { return 0; }

} // namespace

std::unique_ptr<Vm> Vm::create(const VmConfig& cfg, std::string* error)
{
    std::unique_ptr<Vm> vm(new Vm());
    vm->mem_ = VmMemory::create(cfg, error);
    if (!vm->mem_)
        return nullptr;
    for (int s = 0; s < kContextSlots; ++s) {
        vm->contexts_[s].vm_ = vm.get();
        vm->contexts_[s].slot_ = s;
    }
    const auto& rows = isa::nativeSignatures();
    vm->natives_.resize(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        Binding& b = vm->natives_[row];
        b.sig = &rows[row];
        b.count = uint32_t(std::min<size_t>(rows[row].args.size(), isa::kMaxNativeArgs));
        for (uint32_t i = 0; i < b.count; ++i) {
            const isa::NativeArgSpec& spec = rows[row].args[i];
            b.args[i].kind = spec.kind;
            b.args[i].offset = b.argBytes;
            b.args[i].slot = isa::argSlotSize(spec.kind);
            b.args[i].size = spec.size;
            b.argBytes += b.args[i].slot;
        }
        b.oneInstance = b.count == 1 && b.args[0].kind == isa::ArgKind::Inst && b.args[0].size > 0;
    }
    vm->natives_[0].fn = nothing;
    vm->blocks_.resize(rows.size());
    return vm;
}

Vm::~Vm() = default;

VmContext* Vm::acquireTaskContext()
{
    std::lock_guard<std::mutex> lk(contextMutex_);
    for (int s = 0; s < kTaskSlots; ++s) {
        if (!contexts_[s].inUse_) {
            contexts_[s].inUse_ = true;
            return &contexts_[s];
        }
    }
    return nullptr;
}

void Vm::releaseTaskContext(VmContext* ctx)
{
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lk(contextMutex_);
    ctx->inUse_ = false;
    ctx->flags_.store(0);
    ctx->taskNumber = 0xFFFF;
    ctx->tickCount.store(0);
    ctx->owner = nullptr;
}

bool Vm::bindNative(const std::string& name, NativeFn fn, void* user)
{
    return bindNative(isa::nativeRow(name), fn, user);
}

bool Vm::bindNative(int row, NativeFn fn, void* user)
{
    if (row <= 0 || row >= int(natives_.size()) || !fn)
        return false;
    Binding& b = natives_[row];
    b.fn = fn;
    b.user = user;
    if (b.oneInstance)
        blocks_[row] = BlockRow{nullptr, fn, user, b.sig, b.args[0].size, b.sig->result};
    return true;
}

bool Vm::bindBlock(const std::string& name, NativeFn fn, BlockFn body)
{
    const int row = isa::nativeRow(name);
    if (row <= 0 || row >= int(natives_.size()) || !natives_[row].oneInstance || !body ||
        natives_[row].sig->result != isa::ResultKind::Void || !bindNative(row, fn))
        return false;
    blocks_[row].body = body;
    return true;
}

bool Vm::isBound(int row) const { return row >= 0 && row < int(natives_.size()) && natives_[row].fn; }

std::vector<std::string> Vm::unboundNatives() const
{
    std::vector<std::string> out;
    const auto& rows = isa::nativeSignatures();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!natives_[i].fn)
            out.push_back(rows[i].name);
    return out;
}

uint8_t* Vm::reach(const VmContext& ctx, uint32_t addr, uint32_t len, Access access) const
{
    const uint32_t dsize = mem_->size(RegData);
    const uint32_t off = addr - mem_->dataBase();
    if (len <= dsize && off <= dsize - len)
        return mem_->dataHost() + off;
    const uint32_t top = mem_->stackTop(ctx.slot_);
    if (addr >= mem_->stackLow(ctx.slot_) && addr <= top && len <= top - addr)
        return mem_->host(RegStacks) + (addr - mem_->base(RegStacks));
    return mem_->translate(addr, len, access);
}

CallResult Vm::invokeNative(VmContext& ctx, uint32_t row, uint32_t argsVm)
{
    CallResult res;
    auto fault = [&](uint32_t code) {
        res.status = CallResult::Fault;
        res.code = code;
        res.pc = isa::kNativeIdBase + row;
        return res;
    };
    if (row >= natives_.size() || !natives_[row].fn)
        return fault(FaultIllegalInstruction);
    const Binding& b = natives_[row];
    const isa::NativeSignature& sig = *b.sig;
    NativeCall call(ctx, sig, b.user);
    // The data area's place is read once per call; arguments, texts and
    // instances in it (the common case) need no further lookup.
    const uint32_t D = mem_->dataBase();
    const uint32_t dsize = mem_->size(RegData);
    uint8_t* const dataHost = mem_->dataHost();
    const uint32_t nbytes = b.argBytes;
    const uint8_t* a = nullptr;
    if (nbytes) {
        // The interpreter's arguments lie in the caller's outgoing area.
        const uint32_t top = mem_->stackTop(ctx.slot_);
        if (argsVm >= mem_->stackLow(ctx.slot_) && argsVm <= top && nbytes <= top - argsVm)
            a = mem_->host(RegStacks) + (argsVm - mem_->base(RegStacks));
        else
            a = reach(ctx, argsVm, nbytes, AccRead);
        if (!a)
            return fault(FaultAccessViolation);
    }
    // Only the row's own arguments are set: a native reads no more than its
    // signature has.
    poisonUnusedArgs(call, b.count);
    for (uint32_t i = 0; i < b.count; ++i) {
        const Binding::Arg& spec = b.args[i];
        NativeArg& arg = call.args[i];
        uint32_t w;
        std::memcpy(&w, a + spec.offset, 4);
        arg.addr = 0;
        arg.p = nullptr;
        switch (spec.kind) {
        case isa::ArgKind::U8: arg.v.u = w & 0xFF; break;
        case isa::ArgKind::I16: arg.v.i = static_cast<int16_t>(w); break;
        case isa::ArgKind::U16: arg.v.u = w & 0xFFFF; break;
        case isa::ArgKind::I32: arg.v.i = static_cast<int32_t>(w); break;
        case isa::ArgKind::U32:
        case isa::ArgKind::Fidx: arg.v.u = w; break;
        case isa::ArgKind::F32: arg.v.u = 0; std::memcpy(&arg.v.f32, &w, 4); break;
        case isa::ArgKind::F64:
        case isa::ArgKind::I64:
        case isa::ArgKind::U64: {
            uint32_t hi;
            std::memcpy(&hi, a + spec.offset + 4, 4);
            arg.v.u = uint64_t(w) | (uint64_t(hi) << 32);
            break;
        }
        case isa::ArgKind::Addr: arg.addr = w; arg.v.u = w; break;
        case isa::ArgKind::Text: {
            arg.addr = w;
            arg.v.u = 0;
            if (w == 0)
                break; // a missing text is the native's to report
            uint32_t avail;
            uint8_t* p;
            const uint32_t off = w - D;
            if (off < dsize) {
                p = dataHost + off;
                avail = dsize - off;
            } else {
                p = mem_->span(w, AccRead, avail);
            }
            if (!p || !std::memchr(p, 0, avail))
                return fault(FaultAccessViolation);
            arg.p = p;
            break;
        }
        case isa::ArgKind::Buf:
        case isa::ArgKind::Inst: {
            arg.addr = w;
            arg.v.u = 0;
            if (w == 0)
                break;
            const uint32_t off = w - D;
            if (spec.size <= dsize && off <= dsize - spec.size)
                arg.p = dataHost + off;
            else
                arg.p = reach(ctx, w, spec.size, spec.kind == isa::ArgKind::Buf ? AccWrite : AccReadWrite);
            if (!arg.p)
                return fault(FaultAccessViolation);
            break;
        }
        }
    }
    const uint64_t r = b.fn(call);
    if (call.faultCode)
        return fault(call.faultCode);
    res.rv = canonicalResult(sig.result, r);
    return res;
}

// ---- images and calls ------------------------------------------------------------

bool Vm::bindImage(const ImageBinding& b, std::string* error)
{
    auto fail = [&](const char* m) {
        if (error)
            *error = m;
        return false;
    };
    if (b.area != RegCodeA && b.area != RegCodeB)
        return fail("not a code area");
    if (b.imageSize > mem_->size(b.area))
        return fail("image larger than its code area");
    auto img = std::make_unique<ActiveImage>();
    img->base = mem_->base(b.area);
    img->size = b.imageSize;
    img->host = mem_->host(b.area);
    img->count = b.functionCount;
    img->ftHost = b.functionCount ? mem_->translate(b.functionTable, 4 * b.functionCount, AccReadWrite) : nullptr;
    if (b.functionCount && !img->ftHost)
        return fail("function table outside the data area");
    img->starts.assign((b.imageSize / 4 + 63) / 64 + 1, 0);
    for (const isa::DirEntry& e : b.directory) {
        if (e.offset % 4 || e.offset >= b.imageSize)
            return fail("function start outside the image");
        img->starts[e.offset >> 8] |= uint64_t(1) << ((e.offset >> 2) & 63);
    }
    std::lock_guard<std::mutex> lk(imageMutex_);
    // The copy covers the committed area, as the code the interpreter ran
    // before did; only the image's functions get fused pairs.
    const int which = b.area == RegCodeA ? 0 : 1;
    std::vector<uint8_t>& copy = execCopy_[which];
    fused::fuseCode(img->host, b.imageSize, b.directory, copy, loops_[which], calls_[which]);
    // The instances' data offsets, for the check before a direct call.
    for (size_t i = 0; i < calls_[which].size();) {
        fused::CallHead& h = calls_[which][i].head;
        h.instOffset = uint32_t(h.inst) ? uint32_t(h.inst) - mem_->dataBase() : ~0u;
        i += 1 + h.inputs + h.outputs;
    }
    copy.insert(copy.end(), img->host + b.imageSize, img->host + mem_->size(b.area));
    img->exec = copy.data();
    active_.store(img.get(), std::memory_order_release);
    images_.push_back(std::move(img));
    return true;
}

void Vm::unbindImage() { active_.store(nullptr, std::memory_order_release); }

bool Vm::isFunctionStart(uint32_t vmAddr) const
{
    const ActiveImage* img = activeImage();
    return img && img->isStart(vmAddr - img->base);
}

uint32_t Vm::activeImageBase() const
{
    const ActiveImage* img = activeImage();
    return img ? img->base : 0;
}

CallResult Vm::call(VmContext& ctx, uint32_t address, const uint32_t* args, size_t count)
{
    CallResult res;
    auto fault = [&](uint32_t code) {
        res.status = CallResult::Fault;
        res.code = code;
        res.pc = address;
        return res;
    };
    ctx.ensureStorage();
    const bool nested = ctx.depth_ != 0;
    const uint32_t top = nested ? ctx.nestSp_ : mem_->stackTop(ctx.slot_);
    uint64_t* regBase = nested ? ctx.nestRegs_ : ctx.regs_.get();
    if (nested && (!top || !regBase))
        return fault(FaultIllegalInstruction); // only between instructions, never from inside the interpreter
    const uint64_t bytes = 4ull * count;
    if (int64_t(top) - int64_t(bytes) - 8 < int64_t(mem_->stackLow(ctx.slot_)))
        return fault(FaultStackOverflow);
    const uint32_t fp = top - static_cast<uint32_t>(bytes);
    uint8_t* h = mem_->translate(fp - 8, static_cast<uint32_t>(bytes) + 8, AccWrite);
    if (!h)
        return fault(FaultStackOverflow);
    std::memset(h, 0, 8); // no caller: return address and caller frame are 0
    if (bytes)
        std::memcpy(h + 8, args, bytes);

    if ((address & 0xFFFF0000u) == isa::kNativeIdBase) {
        ctx.depth_++;
        uint32_t savedSp = ctx.nestSp_;
        uint64_t* savedRegs = ctx.nestRegs_;
        ctx.nestSp_ = fp;
        ctx.nestRegs_ = regBase;
        res = invokeNative(ctx, address & 0xFFFF, fp);
        ctx.nestSp_ = savedSp;
        ctx.nestRegs_ = savedRegs;
        ctx.depth_--;
        return res;
    }
    const ActiveImage* img = activeImage();
    if (!img || !img->isStart(address - img->base))
        return fault(FaultIllegalInstruction);
    uint32_t savedSp = ctx.nestSp_;
    uint64_t* savedRegs = ctx.nestRegs_;
    res = Interpreter::run(*this, ctx, img->exec + (address - img->base), img->base, img->exec, fp, regBase);
    ctx.nestSp_ = savedSp;
    ctx.nestRegs_ = savedRegs;
    return res;
}

} // namespace plc::vm
