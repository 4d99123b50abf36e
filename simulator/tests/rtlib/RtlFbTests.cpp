// Standard function blocks: every field of every instance layout reached by
// its offset, the initialisation entries, and the timers on task time.
#include "RtlTestVm.h"

#include "Harness.h"
#include "RtlInternal.h"

#include "SimProgram.h"
#include "RtsCm.h"
#include "RtsCtrl.h"

#include <chrono>
#include <thread>

using namespace rtltest;

namespace {

// A field of an instance: byte offset, width in bytes, value.
struct F {
    uint32_t off, width;
    int64_t value;
};

// One call: the task time, the inputs written before it, the fields expected after it.
struct Step {
    uint32_t now;
    std::vector<F> set;
    std::vector<F> expect;
};

struct Scenario {
    const char* block;
    const char* init; // initialisation entry called first, or nullptr
    std::vector<Step> steps;
};

// A block called as program code calls it: CALLT of its row from a
// function of a loaded image, so that the interpreter calls the body the
// library bound beside the native (Vm::bindBlock).
class ProgramCall {
public:
    explicit ProgramCall(const std::string& block)
    {
        plctest::LoadOptions opt;
        opt.bindDefaultNatives = false;
        opt.bind = [](plc::vm::Vm& vm) { RtlBindIecNatives(vm); };
        l_ = plctest::load(".extern " + block + "\n.var inst ARRAY[0..31] OF BYTE\n.func f regs=4 out=4\n"
                           " LDA r1, inst\n STA.X32 r1, 0\n CALLT r2, " + block + "\n RET0\n.endf\n",
                           opt);
        EXPECT_TRUE(l_->error.empty()) << block << ": " << l_->error;
    }
    bool ok() const { return l_->error.empty(); }
    uint32_t inst() const { return l_->data("inst"); }
    uint8_t* host() const { return l_->host("inst"); }
    plc::vm::Vm& vm() const { return *l_->vm; }
    plc::vm::CallResult call(int slot) const { return l_->call("f", {}, slot); }

private:
    std::unique_ptr<plctest::Loaded> l_;
};

class FbRunner {
public:
    explicit FbRunner(TestVm& t) : t_(t) {}

    // Each scenario through the block's native and through program code.
    void run(const Scenario& s)
    {
        runThunk(s);
        runProgram(s);
    }

private:
    void runThunk(const Scenario& s)
    {
        const auto& sig = plc::isa::nativeSignatures()[plc::isa::nativeRow(s.block)];
        const uint32_t size = sig.args.at(0).size;
        const uint32_t inst = t_.alloc(size);
        std::memset(t_.host(inst, size), 0x5A, size);
        if (s.init) {
            EXPECT_EQ(t_.rv(s.init, {inst, 77}), 77u) << s.init;
        }
        steps(s, size, t_.host(inst, size), [&](uint32_t now) {
            t_.ctx(0).tickCount = now;
            t_.rv(s.block, {inst});
        });
    }

    void runProgram(const Scenario& s)
    {
        SCOPED_TRACE("called by program code");
        const auto& sig = plc::isa::nativeSignatures()[plc::isa::nativeRow(s.block)];
        const uint32_t size = sig.args.at(0).size;
        ProgramCall prog(s.block);
        if (!prog.ok())
            return;
        std::memset(prog.host(), 0x5A, size);
        if (s.init) {
            const plc::vm::CallResult r = prog.vm().call(
                prog.vm().context(0), plc::vm::Vm::nativeId(plc::isa::nativeRow(s.init)), {prog.inst(), 77});
            EXPECT_EQ(r.rv, 77u) << s.init;
        }
        steps(s, size, prog.host(), [&](uint32_t now) {
            prog.vm().context(0).tickCount = now;
            const plc::vm::CallResult r = prog.call(0);
            EXPECT_TRUE(r.ok()) << s.block << " fault " << r.code;
        });
    }

    template <class Call>
    void steps(const Scenario& s, uint32_t size, uint8_t* p, Call call)
    {
        int n = 0;
        for (const Step& st : s.steps) {
            ++n;
            for (const F& f : st.set) {
                ASSERT_LE(f.off + f.width, size) << s.block;
                std::memcpy(p + f.off, &f.value, f.width);
            }
            call(st.now);
            for (const F& f : st.expect) {
                ASSERT_LE(f.off + f.width, size) << s.block;
                int64_t got = 0;
                std::memcpy(&got, p + f.off, f.width);
                int64_t want = f.value;
                if (f.width < 8) {
                    const uint64_t mask = (uint64_t(1) << (8 * f.width)) - 1;
                    got &= int64_t(mask);
                    want &= int64_t(mask);
                }
                EXPECT_EQ(got, want) << s.block << " step " << n << " offset " << f.off;
            }
        }
    }

    TestVm& t_;
};

// Field helpers per layout.
F b(uint32_t off, int v) { return {off, 1, v}; }
F w(uint32_t off, int64_t v) { return {off, 2, v}; }
F d(uint32_t off, int64_t v) { return {off, 4, v}; }

} // namespace

TEST(RtlBlocks, CountersByOffset)
{
    // CTU / CTD: 0 memory, 1 CU/CD, 2 RESET/LOAD, 4 PV, 6 Q, 8 CV.
    const Scenario kScenarios[] = {
        {"CTU", "CTUinit",
         {{0, {w(4, 3), b(1, 1)}, {w(8, 1), b(6, 0), b(0, 1)}},
          {0, {b(1, 1)}, {w(8, 1)}}, // held true: counted once
          {0, {b(1, 0)}, {w(8, 1)}},
          {0, {b(1, 1)}, {w(8, 2), b(6, 0)}},
          {0, {b(1, 0)}, {}},
          {0, {b(1, 1)}, {w(8, 3), b(6, 1)}}, // Q on the third rising edge
          {0, {b(2, 1)}, {w(8, 0), b(6, 0)}}}},
        {"CTU", "CTUinit", {{0, {w(8, 32767), b(1, 1), w(4, 5)}, {w(8, 32767), b(6, 1)}}}},
        {"CTD", "CTDinit",
         {{0, {w(4, 2), b(2, 1)}, {w(8, 2), b(6, 0)}},
          {0, {b(2, 0), b(1, 1)}, {w(8, 1)}},
          {0, {b(1, 0)}, {}},
          {0, {b(1, 1)}, {w(8, 0), b(6, 1)}},
          {0, {w(8, -32768), b(1, 0)}, {}},
          {0, {b(1, 1)}, {w(8, -32768), b(6, 1)}}}},
        // DINT / UDINT forms: 4 PV, 8 Q, 12 CV.
        {"CTU_DINT", nullptr,
         {{0, {d(4, 2), d(12, 0), b(0, 0), b(1, 1), b(2, 0)}, {d(12, 1), b(8, 0)}},
          {0, {b(1, 0)}, {}},
          {0, {b(1, 1)}, {d(12, 2), b(8, 1)}},
          {0, {d(12, INT32_MAX), b(1, 0)}, {}},
          {0, {b(1, 1)}, {d(12, INT32_MAX)}}}},
        {"CTU_UDINT", nullptr,
         {{0, {d(4, 0xFFFFFFFF), d(12, 0xFFFFFFFE), b(0, 0), b(1, 1), b(2, 0)}, {d(12, 0xFFFFFFFF), b(8, 1)}},
          {0, {b(1, 0)}, {}},
          {0, {b(1, 1)}, {d(12, 0xFFFFFFFF)}}}},
        {"CTD_DINT", nullptr,
         {{0, {d(4, 100000), b(2, 1), b(0, 0), b(1, 0)}, {d(12, 100000), b(8, 0)}},
          {0, {d(12, INT32_MIN), b(2, 0), b(1, 1)}, {d(12, INT32_MIN), b(8, 1)}}}},
        {"CTD_UDINT", nullptr,
         {{0, {d(4, 1), b(2, 1), b(0, 0), b(1, 0)}, {d(12, 1), b(8, 0)}},
          {0, {b(2, 0), b(1, 1)}, {d(12, 0), b(8, 1)}},
          {0, {b(1, 0)}, {}},
          {0, {b(1, 1)}, {d(12, 0), b(8, 1)}}}},
        // CTUD: 0 CU memory, 1 CD memory, 2 CU, 3 CD, 4 RESET, 5 LOAD, 6 PV, 8 QU, 9 QD, 10 CV.
        {"CTUD", "CTUDinit",
         {{0, {w(6, 2)}, {w(10, 0), b(8, 0), b(9, 1)}},
          {0, {b(2, 1)}, {w(10, 1), b(0, 1), b(9, 0)}},
          {0, {b(2, 0), b(3, 1)}, {w(10, 0), b(1, 1), b(9, 1)}},
          {0, {b(3, 0), b(5, 1)}, {w(10, 2), b(8, 1), b(9, 0)}},
          {0, {b(5, 1), b(4, 1)}, {w(10, 0), b(8, 0)}}, // RESET wins over LOAD
          {0, {b(4, 0), b(5, 0), b(2, 1), b(3, 1)}, {w(10, 0), b(0, 1), b(1, 1)}}}},
        // DINT / UDINT: 8 PV, 12 QU, 13 QD, 16 CV.
        {"CTUD_DINT", "CTUDinit",
         {{0, {d(8, 1), d(16, 0)}, {b(12, 0), b(13, 1)}},
          {0, {b(2, 1)}, {d(16, 1), b(12, 1), b(13, 0)}},
          {0, {b(2, 0), b(3, 1), d(16, INT32_MIN)}, {d(16, INT32_MIN), b(13, 1)}}}},
        {"CTUD_UDINT", "CTUDinit",
         {{0, {d(8, 5), d(16, 0), b(3, 1)}, {d(16, 0), b(12, 0), b(13, 1)}},
          {0, {b(5, 1)}, {d(16, 5), b(12, 1), b(13, 0)}}}},
    };
    TestVm t;
    FbRunner r(t);
    for (const Scenario& s : kScenarios)
        r.run(s);
}

TEST(RtlBlocks, EdgesBistablesAndSemaphoreByOffset)
{
    const Scenario kScenarios[] = {
        // R_TRIG / F_TRIG: 0 memory, 1 CLK, 2 Q.
        {"R_TRIG", "R_TRIGinit",
         {{0, {b(1, 1)}, {b(2, 1), b(0, 1)}}, {0, {}, {b(2, 0)}}, {0, {b(1, 0)}, {b(2, 0), b(0, 0)}}}},
        {"F_TRIG", "F_TRIGinit",
         {{0, {b(1, 0)}, {b(2, 0), b(0, 1)}}, // no edge on the first call after init
          {0, {b(1, 1)}, {b(2, 0), b(0, 0)}},
          {0, {b(1, 0)}, {b(2, 1), b(0, 1)}},
          {0, {}, {b(2, 0)}}}},
        // RS: 0 SET, 1 RESET1, 2 Q1 (reset dominant). SR: 0 SET1, 1 RESET, 2 Q1 (set dominant).
        {"RS", "RSinit",
         {{0, {b(0, 1)}, {b(2, 1)}}, {0, {b(0, 0)}, {b(2, 1)}}, {0, {b(0, 1), b(1, 1)}, {b(2, 0)}}}},
        {"SR", "SRinit",
         {{0, {b(0, 1), b(1, 1)}, {b(2, 1)}}, {0, {b(0, 0)}, {b(2, 0)}}, {0, {b(1, 0)}, {b(2, 0)}}}},
        // SEMA: 0 X, 1 CLAIM, 2 RELEASE, 3 BUSY.
        {"SEMA", "SEMAinit",
         {{0, {b(1, 1)}, {b(3, 0), b(0, 1)}},
          {0, {b(1, 0)}, {b(3, 1), b(0, 1)}},
          {0, {b(2, 1)}, {b(3, 0), b(0, 0)}},
          {0, {b(2, 0)}, {b(3, 0)}}}},
    };
    TestVm t;
    FbRunner r(t);
    for (const Scenario& s : kScenarios)
        r.run(s);
}

TEST(RtlBlocks, TimersOnTaskTimeByOffset)
{
    const Scenario kScenarios[] = {
        // TON: 0 IN memory, 4 start, 8 IN, 12 PT, 16 Q, 20 ET.
        {"TON", "TONinit",
         {{1000, {d(12, 100), b(8, 1)}, {b(0, 1), d(4, 1000), b(16, 0), d(20, 0)}},
          {1099, {}, {b(16, 0), d(20, 99)}},
          {1100, {}, {b(16, 1), d(20, 100)}},
          {5000, {}, {b(16, 1), d(20, 100)}},
          {5001, {b(8, 0)}, {b(16, 0), d(20, 0), b(0, 0)}}}},
        {"TON", "TONinit", {{7, {d(12, 0), b(8, 1)}, {b(16, 1), d(20, 0)}}}},
        // Task time wraps around 2^32.
        {"TON", "TONinit",
         {{0xFFFFFFF0u, {d(12, 0x20), b(8, 1)}, {b(16, 0)}}, {0x10, {}, {b(16, 1), d(20, 0x20)}}}},
        // TOF: the falling edge starts the time.
        {"TOF", "TOFinit",
         {{10, {d(12, 50), b(8, 1)}, {b(16, 1), d(20, 0)}},
          {20, {b(8, 0)}, {b(16, 1), d(4, 20), d(20, 0)}},
          {69, {}, {b(16, 1), d(20, 49)}},
          {70, {}, {b(16, 0), d(20, 50)}},
          {80, {b(8, 1)}, {b(16, 1), d(20, 0)}}}},
        {"TOF", "TOFinit",
         {{10, {d(12, 0), b(8, 1)}, {b(16, 1)}},
          {20, {b(8, 0)}, {b(16, 1), d(20, 0)}}, // PT 0: Q falls on the next call
          {20, {}, {b(16, 0), d(20, 0)}}}},
        // TP: 0 start, 4 IN, 8 PT, 12 Q, 16 ET; IN held for 1 s, PT 200 ms.
        {"TP", "TPinit",
         {{0, {d(8, 200), b(4, 1)}, {b(12, 1), d(0, 0), d(16, 0)}},
          {150, {}, {b(12, 1), d(16, 150)}},
          {200, {}, {b(12, 0), d(16, 200)}},
          {1000, {}, {b(12, 0), d(16, 200)}}, // no second pulse while IN stays true
          {1010, {b(4, 0)}, {b(12, 0), d(16, 0)}},
          {1020, {b(4, 1)}, {b(12, 1), d(0, 1020)}}}},
        {"TP", "TPinit",
         {{0, {d(8, 200), b(4, 1)}, {b(12, 1)}},
          {50, {b(4, 0)}, {b(12, 1), d(16, 50)}}, // the pulse runs on without IN
          {210, {}, {b(12, 0), d(16, 0)}}}},
        // TONR: 0 start, 4 IN memory, 8 accumulated, 12 IN, 16 PT, 20 RESET, 21 Q, 24 ET.
        {"TONR", "TONRinit",
         {{0, {d(16, 300), b(12, 1)}, {b(4, 1), d(0, 0), b(21, 0)}},
          {200, {}, {d(24, 200), b(21, 0)}},
          {250, {b(12, 0)}, {d(8, 200), b(4, 0), b(21, 0)}},
          {1000, {b(12, 1)}, {d(0, 1000), d(24, 200)}},
          {1100, {}, {b(21, 1), d(24, 300)}},
          {1200, {b(12, 0)}, {b(21, 1), d(24, 300)}}, // only RESET clears it
          {1300, {b(20, 1)}, {b(21, 0), d(24, 0), d(8, 0), b(4, 0), d(0, 0)}}}},
    };
    TestVm t;
    FbRunner r(t);
    for (const Scenario& s : kScenarios)
        r.run(s);
}

TEST(RtlBlocks, TimersOutsideATaskSeeTimeZero)
{
    TestVm t;
    const uint32_t inst = t.alloc(24);
    t.rv("TONinit", {inst, 0});
    std::memcpy(t.host(inst) + 12, "\x0A\0\0\0", 4); // PT 10
    t.host(inst)[8] = 1;
    t.ctx(plc::vm::kServiceSlot).tickCount = 5000;
    t.rv("TON", {inst}, plc::vm::kServiceSlot);
    EXPECT_EQ(RtlGetU32(t.host(inst, 24), 4), 0u) << "start time of a call outside a task";
    // The same through program code, which reaches the body.
    ProgramCall prog("TON");
    ASSERT_TRUE(prog.ok());
    std::memcpy(prog.host() + 12, "\x0A\0\0\0", 4);
    prog.host()[8] = 1;
    prog.vm().context(plc::vm::kServiceSlot).tickCount = 5000;
    EXPECT_TRUE(prog.call(plc::vm::kServiceSlot).ok());
    EXPECT_EQ(RtlGetU32(prog.host(), 4), 0u) << "start time of a call outside a task, by program code";
    prog.vm().context(0).tickCount = 5000;
    prog.host()[8] = 0;
    EXPECT_TRUE(prog.call(0).ok());
    prog.host()[8] = 1;
    EXPECT_TRUE(prog.call(0).ok());
    EXPECT_EQ(RtlGetU32(prog.host(), 4), 5000u) << "start time of a call in a task, by program code";
}

namespace {

uint32_t g_fakeClock = 0;
uint32_t fakeClock() { return g_fakeClock; }

} // namespace

TEST(RtlBlocks, RealTimeClockAndGettime)
{
    TestVm t;
    RtlSetClockForTest(fakeClock);
    g_fakeClock = 5000000; // 5000 s
    EXPECT_EQ(t.rv("Gettime", {}), 5000000u);
    const uint32_t inst = t.alloc(24);
    std::memset(t.host(inst, 24), 0x5A, 24);
    EXPECT_EQ(t.rv("RTCinit", {inst, 3}), 3u);
    const uint8_t* p = t.host(inst, 24);
    // RTC: 0 EN memory, 4 offset, 8 EN, 12 PDT, 16 Q, 20 CDT.
    EXPECT_EQ(RtlGetU32(p, 12), 5000u) << "PDT = clock seconds";
    for (uint32_t off : {0u, 4u, 8u, 16u, 20u})
        EXPECT_EQ(RtlGetU32(p, off) & (off == 0 || off == 8 || off == 16 ? 0xFFu : 0xFFFFFFFFu), 0u) << off;
    RtlPutU32(t.host(inst, 24), 12, 1700000000); // preset date and time
    t.host(inst)[8] = 1;
    g_fakeClock = 6000000;
    t.rv("RTC", {inst});
    EXPECT_EQ(p[16], 1);
    EXPECT_EQ(RtlGetU32(p, 20), 1700000000u);
    g_fakeClock = 6042999;
    t.rv("RTC", {inst});
    EXPECT_EQ(RtlGetU32(p, 20), 1700000042u);
    t.host(inst)[8] = 0;
    t.rv("RTC", {inst});
    EXPECT_EQ(p[16], 0);
    EXPECT_EQ(RtlGetU32(p, 20), 0u);
    RtlSetClockForTest(nullptr);
}

TEST(RtlBlocks, InitEntriesClearTheirFields)
{
    struct Init {
        const char* name;
        uint32_t size;
        std::vector<uint32_t> cleared;              // byte offsets that become 0
        std::vector<std::pair<uint32_t, int>> set; // bytes set to a value
    };
    auto range = [](uint32_t n) {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < n; ++i)
            v.push_back(i);
        return v;
    };
    const Init kInits[] = {
        {"CTUinit", 10, {0, 1, 2, 4, 5, 6, 8, 9}, {}},
        {"CTDinit", 10, {0, 1, 2, 4, 5, 6, 8, 9}, {}},
        {"CTUDinit", 12, range(12), {}},
        {"R_TRIGinit", 3, range(3), {}},
        {"F_TRIGinit", 3, {2}, {{0, 1}, {1, 1}}},
        {"RSinit", 3, range(3), {}},
        {"SRinit", 3, range(3), {}},
        {"SEMAinit", 4, range(4), {}},
        {"TONinit", 24, {0, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 20, 21, 22, 23}, {}},
        {"TOFinit", 24, {0, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 20, 21, 22, 23}, {}},
        {"TPinit", 20, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 17, 18, 19}, {}},
        {"TONRinit", 28, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27}, {}},
    };
    TestVm t;
    for (const Init& in : kInits) {
        const auto& sig = plc::isa::nativeSignatures()[plc::isa::nativeRow(in.name)];
        EXPECT_EQ(sig.args.at(0).size, in.size) << in.name;
        const uint32_t inst = t.alloc(in.size + 4);
        std::memset(t.host(inst, in.size + 4), 0xA5, in.size + 4);
        EXPECT_EQ(t.rv(in.name, {inst, 0x1234}), 0x1234u) << in.name;
        const uint8_t* p = t.host(inst, in.size + 4);
        for (uint32_t off : in.cleared)
            EXPECT_EQ(p[off], 0) << in.name << " offset " << off;
        for (const auto& s : in.set)
            EXPECT_EQ(p[s.first], s.second) << in.name << " offset " << s.first;
        EXPECT_EQ(p[in.size], 0xA5) << in.name << " writes past its instance";
    }
}

TEST(RtlBlocks, InstancesAreCheckedPointers)
{
    TestVm t;
    EXPECT_EQ(t.call("TON", {0}).code, 81u) << "null instance";
    plc::vm::VmMemory& mem = t.vm().memory();
    const uint32_t end = mem.dataBase() + mem.size(plc::vm::RegData);
    EXPECT_EQ(t.call("TON", {end - 20}).code, 81u) << "TON needs its 24 bytes";
    EXPECT_EQ(t.call("CTUinit", {end - 8, 0}).code, 81u);
    EXPECT_TRUE(t.call("R_TRIG", {end - 3}).ok());
}

// ---- timers in a running task -------------------------------------------------------------------

namespace {

class TimerTaskTest : public simtest::KernelFixture {
protected:
    void SetUp() override
    {
        KernelFixture::SetUp();
        RtlBindIecNatives(*CmGetVm());
    }
    uint32_t et() const { return RtlGetU32(m_prog.host("ton"), 20); }
    bool q() const { return m_prog.host("ton")[16] != 0; }
};

// A 10 ms task that calls one TON with IN true and PT 1 s.
const char* const kTonTask = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80
.var ton ARRAY[0..5] OF DINT area=0 offset=32
.extern TON
.func main regs=4 out=4
    LDI r1, 1
    STG.X8 r1, [ton+8]
    LDI r1, 1000
    STG.X32 r1, [ton+12]
    LDA r2, ton
    STA.X32 r2, 0
    CALLT r0, TON
    RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

} // namespace

TEST_F(TimerTaskTest, TonCountsTaskRunTimeAndStandsStillWhileStopped)
{
    start(kTonTask);
    ASSERT_TRUE(simtest::waitFor([&] { return et() >= 100; }, 5000)) << "ET " << et();
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t atStop = et();
    ASSERT_LT(atStop, 1000u);
    // Longer stopped than the rest of PT: counted wall time would end the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // A cycle released before the stop may still finish, on the frozen time.
    EXPECT_GE(et(), atStop);
    EXPECT_LT(et(), atStop + 100);
    CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    ASSERT_TRUE(simtest::waitFor([&] { return et() != atStop; }, 3000));
    EXPECT_FALSE(q()) << "ET " << et() << " after resuming at " << atStop;
    EXPECT_LT(et(), atStop + 500);
    ASSERT_TRUE(simtest::waitFor([&] { return q(); }, 5000));
    EXPECT_EQ(et(), 1000u);
}
