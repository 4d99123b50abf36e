// The VM as the runtime uses it: loader steps, natives through their thunks,
// cooperative abort and suspend, memory growth, contexts.
#include "Harness.h"

#include "plcvm/isa/ByteIo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace plctest;
using namespace plc;
using vm::CallResult;

namespace {

std::string readFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

const std::string kCounter = readFile(std::string(VP_TEST_SOURCE_DIR) + "/data/counter.pasm");

} // namespace

TEST(Loader, CounterImageRunsCycles)
{
    ASSERT_FALSE(kCounter.empty());
    auto l = load(kCounter);
    ASSERT_TRUE(l->error.empty()) << l->error;
    vm::Vm& v = *l->vm;
    vm::VmContext& svc = v.context(vm::kServiceSlot);
    const uint32_t D = v.memory().dataBase();

    // The entry block that code-init filled.
    const uint8_t* eb = v.systemPage();
    const uint32_t tet = isa::getU32(eb);
    EXPECT_EQ(isa::getU16(eb + 4), 1u);
    EXPECT_EQ(isa::getU16(eb + 28), 0xFFFFu);
    const uint16_t slots[] = {1, 2, 5, 4, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(isa::getU16(eb + 30 + 2 * i), slots[i]);
    const uint8_t* ft = v.memory().dataHost() + l->out.header.functionTable;
    const uint16_t taskSlot = isa::getU16(v.memory().translate(tet, 2, vm::AccRead));
    EXPECT_EQ(taskSlot, 6u);
    const uint32_t entry = isa::getU32(ft + 4 * taskSlot);
    EXPECT_TRUE(v.isFunctionStart(entry));

    // identity() and areaBase(0) through the table.
    EXPECT_EQ(v.call(svc, isa::getU32(ft + 4 * 1)).rv, 0x1234u);
    EXPECT_EQ(v.call(svc, isa::getU32(ft + 4 * 2), {0}).rv, D + 16);
    EXPECT_EQ(v.call(svc, isa::getU32(ft + 4 * 2), {8}).rv, 0u);
    // data init (cold) copies the initial value of msg.
    ASSERT_TRUE(v.call(svc, isa::getU32(ft + 4 * 3), {0}).ok());
    EXPECT_STREQ(reinterpret_cast<const char*>(l->host("msg")), "abc");

    // memcpy resolved to MEMCPY; the task entry increments the counter.
    const uint32_t memcpySlot = *l->builder.slotOf("memcpy");
    EXPECT_EQ(isa::getU32(ft + 4 * memcpySlot), vm::Vm::nativeId(isa::findNative("MEMCPY")));
    vm::VmContext* task = v.acquireTaskContext();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(v.call(*task, entry).ok());
    EXPECT_EQ(isa::getU32(l->host("counter")), 12u);
    v.releaseTaskContext(task);
}

TEST(Loader, UnresolvedNameGives65WithTheName)
{
    auto l = load(".extern NoSuchFn\n.extern memcpy\n.func f regs=1\n RET0\n.endf\n");
    EXPECT_EQ(l->error, "resolve 65 NoSuchFn");
}

TEST(Loader, ResolutionPresetsEmptySlotsAndIgnoresCase)
{
    LoadOptions opt;
    opt.codeInit = false;
    auto l = load(".extern mEmCpY\n.func f regs=1\n RET0\n.endf\n", opt);
    ASSERT_TRUE(l->error.empty()) << l->error;
    vm::Vm& v = *l->vm;
    const uint32_t size = static_cast<uint32_t>(l->out.image.size());
    std::vector<isa::Relocation> rel;
    size_t end = 0;
    ASSERT_TRUE(isa::readRelocationTable(l->out.image.data(), size, l->out.header.relocTable, rel, end));
    auto r = vm::resolveExternals(v, l->area, size, static_cast<uint32_t>(end));
    ASSERT_EQ(r.code, 0);
    const uint32_t slot = *l->builder.slotOf("mEmCpY");
    const uint8_t* ft = v.memory().dataHost() + l->out.header.functionTable;
    EXPECT_EQ(isa::getU32(ft + 4 * slot), isa::kNativeNothing) << "preset until the pairs are applied";
    ASSERT_TRUE(vm::applyResolvedPairs(v, l->area, r));
    EXPECT_EQ(isa::getU32(ft + 4 * slot), vm::Vm::nativeId(isa::findNative("MEMCPY")));
}

TEST(Loader, SlotBeyondTheFunctionCountGives65WithoutWriting)
{
    auto l = load(".slots 7\n.extern memcpy\n.func f regs=1\n RET0\n.endf\n");
    EXPECT_EQ(l->error.rfind("resolve 65", 0), 0u) << l->error;
}

TEST(Loader, RelocationTargetsAndRetain)
{
    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    ASSERT_TRUE(v) << err;
    auto build = [](const std::string& extra, pasm::ImageBuilder::Output& o) {
        pasm::ImageBuilder b;
        std::string e;
        EXPECT_TRUE(pasm::assemble(".func f regs=1\n RET0\n.endf\n" + extra, b, &e)) << e;
        EXPECT_TRUE(b.build(o, &e)) << e;
    };
    vm::VmMemory& mem = v->memory();
    const uint32_t area = mem.size(vm::RegCodeA);
    auto relocate = [&](const pasm::ImageBuilder::Output& o, vm::RelocateParams p = {}) {
        std::memcpy(mem.host(vm::RegCodeA), o.image.data(), o.image.size());
        return vm::relocateImage(mem, vm::RegCodeA, static_cast<uint32_t>(o.image.size()), p);
    };
    pasm::ImageBuilder::Output o;
    build(".reloc at=" + std::to_string(area - 4), o);
    EXPECT_EQ(relocate(o).code, 0) << "the last word of the code area";
    build(".reloc at=" + std::to_string(area - 3), o);
    auto r = relocate(o);
    EXPECT_EQ(r.code, 60) << "one byte past the code area";
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log[0].rfind("*** Reloc variable failed ***\nAddress ", 0), 0u);
    build(".reloc kind=2 at=0x40\n.raw offset=28 word=16", o);
    r = relocate(o);
    EXPECT_EQ(r.code, 63) << "retain data without a retain block";
    EXPECT_TRUE(r.retainError);
    build(".reloc kind=2 at=0x40", o);
    EXPECT_EQ(relocate(o).code, 0) << "no retain data, save type 0: left as it is";
    build(".reloc kind=7 at=0x40", o);
    EXPECT_EQ(relocate(o).code, 60) << "no driver takes kind 7";
    vm::RelocateParams withDriver;
    withDriver.driver = [](uint32_t kind, uint32_t) { return kind == 7; };
    EXPECT_EQ(relocate(o, withDriver).code, 0);

    // Kind 2 splits the address over two half words and keeps their upper halves.
    build(".reloc kind=2 at=0x40\n.raw offset=28 word=16\n.raw offset=0x40 word=0xAAAA0001\n.raw offset=0x44 word=0xBBBB0010", o);
    vm::RelocateParams retain;
    retain.retainBase = 0x10000000;
    retain.retainSize = 64;
    ASSERT_EQ(relocate(o, retain).code, 0);
    EXPECT_EQ(isa::getU32(mem.host(vm::RegCodeA) + 0x40), 0xAAAA1001u);
    EXPECT_EQ(isa::getU32(mem.host(vm::RegCodeA) + 0x44), 0xBBBB0010u);
}

TEST(Loader, VerificationFailureIsReported)
{
    auto probe = load(".func f regs=2\n JMP done\n done: RET0\n.endf\n");
    ASSERT_TRUE(probe->error.empty()) << probe->error;
    const uint32_t jmpAt = probe->out.functionOffsets.at("f") + 16;
    auto l = load(".func f regs=2\n JMP done\n done: RET0\n.endf\n.raw offset=" + std::to_string(jmpAt + 4) +
                  " word=2\n");
    EXPECT_NE(l->error.find("VM verify: function"), std::string::npos) << l->error;
    EXPECT_NE(l->error.find("branch target"), std::string::npos) << l->error;
}

// ---- natives ---------------------------------------------------------------------

namespace {

uint64_t lenNative(vm::NativeCall& c) { return c.text(0) ? std::strlen(c.text(0)) : 0xFFFF; }

uint64_t simpleToString(vm::NativeCall& c)
{
    if (!c.ptr(2))
        return 0;
    std::snprintf(reinterpret_cast<char*>(c.ptr(2)), 81, "%u", c.u32(0));
    return c.addr(2);
}

uint64_t concat(vm::NativeCall& c)
{
    uint32_t ring = c.ctx.nextRingBuffer();
    uint8_t* p = c.bytes(ring, 512, vm::AccWrite);
    if (p)
        std::snprintf(reinterpret_cast<char*>(p), 512, "%s%s", c.text(0), c.text(1));
    return ring;
}

uint64_t tonStep(vm::NativeCall& c)
{
    c.ptr(0)[16] = 1; // Q
    return 0;
}

} // namespace

TEST(Natives, ThunkTranslatesAndChecksPointers)
{
    auto l = load(R"(
.var buf STRING(80)
.var ton ARRAY[0..5] OF DINT
.lit txt "hello"
.lit other "abc"
.extern LEN
.extern SIMPLE_TO_STRING
.extern CONCAT
.extern TON
.func len regs=4 args=4 out=4
    LDL.U32 r1, [fp+0]
    STA.X32 r1, 0
    CALLT r2, LEN
    RET r2
.endf
.func tostr regs=4 args=4 out=12
    LDI r1, 4711
    STA.X32 r1, 0
    LDI r1, 5
    STA.X32 r1, 4
    LDL.U32 r1, [fp+0]
    STA.X32 r1, 8
    CALLT r2, SIMPLE_TO_STRING
    RET r2
.endf
.func cat regs=4 out=8
    LDA r1, txt
    STA.X32 r1, 0
    LDA r1, other
    STA.X32 r1, 4
    CALLT r2, CONCAT
    RET r2
.endf
.func fb regs=4 args=4 out=4
    LDL.U32 r1, [fp+0]
    STA.X32 r1, 0
    CALLT r2, TON
    RET r2
.endf
.func fblocal regs=4 locals=24 out=4
    LEA.L r1, [fp-32]
    STA.X32 r1, 0
    CALLT r2, TON
    LDL.U8 r3, [fp-16]
    RET r3
.endf
)",
                  LoadOptions{true, false, false});
    ASSERT_TRUE(l->error.empty()) << l->error;
    vm::Vm& v = *l->vm;
    ASSERT_TRUE(v.bindNative("LEN", lenNative));
    ASSERT_TRUE(v.bindNative("SIMPLE_TO_STRING", simpleToString));
    ASSERT_TRUE(v.bindNative("CONCAT", concat));
    ASSERT_TRUE(v.bindNative("TON", tonStep));
    vm::VmMemory& mem = v.memory();
    ASSERT_TRUE(v.call(v.context(vm::kServiceSlot), mem.base(l->area) + l->out.header.codeInit,
                       {mem.base(vm::RegSystem), mem.base(l->area)})
                    .ok());
    std::vector<isa::Relocation> rel;
    size_t end = 0;
    isa::readRelocationTable(l->out.image.data(), l->out.image.size(), l->out.header.relocTable, rel, end);
    auto res = vm::resolveExternals(v, l->area, static_cast<uint32_t>(l->out.image.size()), static_cast<uint32_t>(end));
    ASSERT_EQ(res.code, 0);
    vm::applyResolvedPairs(v, l->area, res);

    EXPECT_EQ(l->call("len", {l->data("txt")}).rv, 5u);
    EXPECT_EQ(l->call("len", {0}).rv, ~uint64_t(0)) << "a null text reaches the native as nullptr (0xFFFF as I16)";
    auto r = l->call("len", {0x00500000});
    EXPECT_EQ(r.code, 81u) << "a wild pointer never reaches the native";
    // A text that runs to the end of the data area without NUL.
    const uint32_t dsize = mem.size(vm::RegData);
    std::memset(mem.dataHost() + dsize - 8, 'x', 8);
    EXPECT_EQ(l->call("len", {mem.dataBase() + dsize - 8}).code, 81u);
    EXPECT_EQ(l->call("len", {mem.base(vm::RegCodeA)}).rv, uint64_t(std::strlen(reinterpret_cast<const char*>(mem.host(vm::RegCodeA))))) << "texts may be read from code";

    r = l->call("tostr", {l->data("buf")});
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, l->data("buf"));
    EXPECT_STREQ(reinterpret_cast<const char*>(l->host("buf")), "4711");
    EXPECT_EQ(l->call("tostr", {mem.dataBase() + dsize - 40}).code, 81u) << "the buffer needs 81 writable bytes";
    EXPECT_EQ(l->call("tostr", {mem.base(vm::RegCodeA) + 64}).code, 81u) << "buffers are never in code";

    r = l->call("cat");
    ASSERT_TRUE(r.ok()) << r.code;
    vm::VmContext& ctx = v.context(0);
    EXPECT_EQ(r.rv & ~0x1FFFu, uint64_t(mem.ring(0)) & ~0x1FFFu);
    EXPECT_STREQ(reinterpret_cast<const char*>(mem.translate(uint32_t(r.rv), 1, vm::AccRead)), "helloabc");
    (void)ctx;

    r = l->call("fb", {l->data("ton")});
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(l->host("ton")[16], 1);
    EXPECT_EQ(l->call("fb", {mem.dataBase() + dsize - 10}).code, 81u) << "TON needs its 24 instance bytes";
    EXPECT_EQ(l->call("fb", {mem.base(vm::RegCodeA) + 64}).code, 81u) << "instances are never in code";
    r = l->call("fblocal");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, 1u) << "an instance in the caller's frame is reached on the stack";
}

TEST(Natives, SignatureTableIsConsistent)
{
    const auto& rows = isa::nativeSignatures();
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "__nothing");
    for (isa::NativeTable t : {isa::NativeTable::Customer, isa::NativeTable::Iec, isa::NativeTable::System}) {
        std::vector<int> r = isa::nameTableRows(t);
        for (size_t i = 1; i < r.size(); ++i)
            EXPECT_LT(rows[r[i - 1]].position, rows[r[i]].position) << rows[r[i]].name;
    }
    EXPECT_EQ(isa::nameTableRows(isa::NativeTable::Customer).size(), 37u);
    EXPECT_EQ(rows[isa::findNative("memcpy")].name, "MEMCPY");
    EXPECT_EQ(rows[isa::findNative("operationcallstack")].name, "OperationCallStack");
    EXPECT_EQ(isa::findNative("SysTimeGetMs"), -1) << "internal rows are not program names";
    EXPECT_EQ(isa::argBytes(rows[isa::findNative("OperationCallStack")]), 20u);
    EXPECT_EQ(isa::argBytes(rows[isa::findNative("REAL_TO_STRING")]), 16u);
    const auto& s2s = rows[isa::findNative("SIMPLE_TO_STRING")];
    EXPECT_EQ(s2s.args[2].kind, isa::ArgKind::Buf);
    EXPECT_EQ(s2s.args[2].size, 81u);
    EXPECT_EQ(rows[isa::findNative("TON")].args[0].size, 24u);
    EXPECT_EQ(rows[isa::findNative("STRING_TO_SIMPLE_64")].position, rows[isa::findNative("OperationCallStack")].position + 1);

    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isBound(0));
    EXPECT_FALSE(v->bindNative("NoSuchName", lenNative));
    EXPECT_FALSE(v->bindNative(0, lenNative)) << "the do-nothing row is built in";
    EXPECT_EQ(v->unboundNatives().size(), rows.size() - 1);
}

// ---- cooperative control -------------------------------------------------------------

namespace {

const char* kEndless = R"(
.var n DINT
.var stop DINT
.func loop regs=2
top: INCG.I32 [n], 1
    JCCG.EQ.I32 [stop], 0, top
    RET0
.endf
)";

} // namespace

TEST(Control, AbortAndSuspendAnEndlessLoopFromAnotherThread)
{
    auto l = load(kEndless);
    ASSERT_TRUE(l->error.empty()) << l->error;
    vm::VmContext* ctx = l->vm->acquireTaskContext();
    ASSERT_NE(ctx, nullptr);
    CallResult result;
    std::atomic<bool> done{false};
    std::thread t([&] {
        result = l->vm->call(*ctx, l->fn("loop"));
        done = true;
    });
    auto counter = [&] { return __atomic_load_n(reinterpret_cast<uint32_t*>(l->host("n")), __ATOMIC_RELAXED); };
    while (counter() < 1000)
        std::this_thread::yield();

    ctx->requestSuspend();
    ASSERT_TRUE(ctx->waitSuspended(5000)) << "suspended at a backward branch";
    const uint32_t frozen = counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter(), frozen);
    EXPECT_FALSE(done);
    ctx->resume();
    while (counter() < frozen + 1000)
        std::this_thread::yield();

    ctx->requestAbort();
    t.join();
    EXPECT_EQ(result.status, CallResult::Aborted);
    EXPECT_FALSE(ctx->busy());

    // A suspended context also leaves on abort.
    ctx->clearAbort();
    std::thread t2([&] { result = l->vm->call(*ctx, l->fn("loop")); });
    ctx->requestSuspend();
    ASSERT_TRUE(ctx->waitSuspended(5000));
    ctx->requestAbort();
    t2.join();
    EXPECT_EQ(result.status, CallResult::Aborted);
    ctx->resume();
    ctx->clearAbort();

    // The loop ends normally when asked through memory.
    *reinterpret_cast<uint32_t*>(l->host("stop")) = 1;
    EXPECT_TRUE(l->vm->call(*ctx, l->fn("loop")).ok());
    l->vm->releaseTaskContext(ctx);
}

TEST(Control, SleepReturnsEarlyOnAbort)
{
    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    vm::VmContext& c = v->context(5);
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.requestAbort();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.sleepMs(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    t.join();
    c.clearAbort();
    EXPECT_TRUE(c.sleepMs(1));
}

TEST(Control, TaskSlotsAreTakenLowestFirst)
{
    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    std::vector<vm::VmContext*> got;
    for (int i = 0; i < vm::kTaskSlots; ++i) {
        got.push_back(v->acquireTaskContext());
        ASSERT_NE(got.back(), nullptr);
        EXPECT_EQ(got.back()->slot(), i);
    }
    EXPECT_EQ(v->acquireTaskContext(), nullptr) << "no thirty-first task context";
    v->releaseTaskContext(got[7]);
    EXPECT_EQ(v->acquireTaskContext()->slot(), 7);
}

// ---- memory ---------------------------------------------------------------------------

TEST(Memory, DataGrowthWhileCodeRunsKeepsValues)
{
    auto l = load(std::string(kEndless) + R"(
.func peek regs=4 args=4
    LDL.U32 r1, [fp+0]
    LDR.U32 r2, [r1+0]
    RET r2
.endf
)");
    ASSERT_TRUE(l->error.empty()) << l->error;
    vm::VmMemory& mem = l->vm->memory();
    const uint32_t old = mem.size(vm::RegData);
    mem.dataHost()[old - 1] = 0x5A;
    vm::VmContext* ctx = l->vm->acquireTaskContext();
    CallResult result;
    std::thread t([&] { result = l->vm->call(*ctx, l->fn("loop")); });
    auto counter = [&] { return __atomic_load_n(reinterpret_cast<uint32_t*>(l->host("n")), __ATOMIC_RELAXED); };
    while (counter() < 1000)
        std::this_thread::yield();
    const uint8_t* hostBefore = mem.dataHost();
    ASSERT_TRUE(mem.resize(vm::RegData, old * 2));
    EXPECT_EQ(mem.dataHost(), hostBefore) << "memory never moves";
    const uint32_t seen = counter();
    while (counter() < seen + 1000)
        std::this_thread::yield();
    __atomic_store_n(reinterpret_cast<uint32_t*>(l->host("stop")), 1, __ATOMIC_RELAXED);
    t.join();
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(mem.dataHost()[old - 1], 0x5A);
    // The grown part is reachable by program code.
    isa::putU32(mem.dataHost() + old + 100, 0xCAFE);
    EXPECT_EQ(l->vm->call(*ctx, l->fn("peek"), {mem.dataBase() + old + 100}).rv, 0xCAFEu);

    // Failed growths keep size and contents.
    EXPECT_FALSE(mem.resize(vm::RegData, mem.maxSize(vm::RegData) + 4096));
    mem.failNextCommitForTest();
    EXPECT_FALSE(mem.resize(vm::RegData, mem.maxSize(vm::RegData)));
    EXPECT_EQ(mem.size(vm::RegData), old * 2);
    EXPECT_EQ(mem.dataHost()[old - 1], 0x5A);
    EXPECT_EQ(isa::getU32(mem.dataHost() + old + 100), 0xCAFEu);

    // Shrinking keeps the first bytes; the tail is gone for program code.
    ASSERT_TRUE(mem.resize(vm::RegData, old));
    EXPECT_EQ(mem.dataHost()[old - 1], 0x5A);
    EXPECT_EQ(l->vm->call(*ctx, l->fn("peek"), {mem.dataBase() + old + 100}).code, 81u);
    ASSERT_TRUE(mem.resize(vm::RegData, old * 2));
    EXPECT_EQ(isa::getU32(mem.dataHost() + old + 100), 0u) << "released memory comes back zeroed";
    l->vm->releaseTaskContext(ctx);
}

TEST(Memory, CodeAreasGrowButNeverShrink)
{
    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    vm::VmMemory& m = v->memory();
    const uint32_t old = m.size(vm::RegCodeA);
    m.host(vm::RegCodeA)[old - 1] = 7;
    EXPECT_FALSE(m.resizeCode(vm::RegCodeA, old - 4096));
    EXPECT_EQ(m.size(vm::RegCodeA), old);
    ASSERT_TRUE(m.resizeCode(vm::RegCodeA, old + 4096));
    EXPECT_EQ(m.host(vm::RegCodeA)[old - 1], 7);
    m.failNextCommitForTest();
    EXPECT_FALSE(m.resizeCode(vm::RegCodeA, m.maxSize(vm::RegCodeA)));
    EXPECT_EQ(m.size(vm::RegCodeA), old + 4096);
    EXPECT_EQ(m.activeCode(), vm::RegCodeA);
    m.swapCodeAreas();
    EXPECT_EQ(m.activeCode(), vm::RegCodeB);
    EXPECT_EQ(m.standbyCode(), vm::RegCodeA);
}

TEST(Memory, TranslationRules)
{
    std::string err;
    auto v = vm::Vm::create(vm::VmConfig::small(), &err);
    ASSERT_TRUE(v) << err;
    vm::VmMemory& m = v->memory();
    const vm::VmConfig& c = m.config();
    EXPECT_EQ(m.translate(0, 1, vm::AccRead), nullptr) << "null guard";
    EXPECT_EQ(m.translate(0x8000, 1, vm::AccRead), nullptr);
    EXPECT_NE(m.translate(c.systemBase, 4096, vm::AccReadWrite), nullptr);
    EXPECT_EQ(m.translate(c.systemBase, 4097, vm::AccRead), nullptr) << "beyond the committed size";
    EXPECT_NE(m.translate(c.codeABase, 4, vm::AccRead), nullptr);
    EXPECT_EQ(m.translate(c.codeABase, 4, vm::AccWrite), nullptr) << "code is read-only";
    EXPECT_EQ(m.translate(c.dataBase | (1u << 29), 1, vm::AccRead), nullptr) << "tagged";
    EXPECT_NE(m.translate(m.stackTop(3) - 4, 4, vm::AccReadWrite), nullptr);
    EXPECT_EQ(m.translate(m.stackTop(3) - 2, 4, vm::AccRead), nullptr) << "across the slot end";
    EXPECT_EQ(m.translate(m.stackLow(3) - 4, 4, vm::AccRead), nullptr) << "below the stack of the slot";
    EXPECT_NE(m.translate(m.ring(31), vm::kRingSize, vm::AccReadWrite), nullptr);
    EXPECT_EQ(m.translate(c.heapBase, 1, vm::AccRead), nullptr) << "the heap starts empty";
    EXPECT_EQ(m.translate(0xFFFFFFF0u, 32, vm::AccRead), nullptr);

    vm::VmConfig bad = vm::VmConfig::small();
    bad.dataBase = 0x08001000;
    EXPECT_FALSE(vm::Vm::create(bad, &err));
    EXPECT_NE(err.find("64 KiB"), std::string::npos) << err;
    bad = vm::VmConfig::small();
    bad.heapBase = 0x1FFF0000;
    EXPECT_FALSE(vm::Vm::create(bad, &err));
    bad = vm::VmConfig::small();
    bad.codeBBase = bad.codeABase + 0x10000;
    EXPECT_FALSE(vm::Vm::create(bad, &err));
    EXPECT_NE(err.find("overlaps"), std::string::npos) << err;
}
