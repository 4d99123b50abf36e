// The task scheduler running assembled programs in-process: periods,
// pauses, event releases, the watchdog, cooperative stop, kill and
// suspension, program faults and the status record. Timing cases count
// cycles over a window with room for a loaded machine.
#include "SimHostProgram.h"
#include "SimLocalCall.h"
#include "SimProgram.h"

#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsModules.h"
#include "RtsSrvVar.h"
#include "SysOs.h"

#include "plcvm/vm/Vm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace simtest;

namespace {

// One program with a task T1 running `main`; count (DINT) lies at %MD0,
// a and b at %MD1 and %MD2, r at %MD3, trig at byte 16 (%MX8.0).
std::string program(const std::string& body, const std::string& taskWords)
{
    return ".areas M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80\n"
           ".var count DINT area=0 offset=0\n"
           ".var a DINT area=0 offset=4\n"
           ".var b DINT area=0 offset=8\n"
           ".var r DINT area=0 offset=12\n"
           ".var trig BYTE area=0 offset=16\n"
           ".var kept DINT area=3 init=4711\n"
           ".extern TIMEDELAYMS\n"
           ".func main regs=6 out=4\n" +
           body +
           "\n RET0\n"
           ".endf\n"
           ".task T1 entry=main " +
           taskWords + "\n";
}

std::string countAndSleep(int ms)
{
    return " INCG.I32 [count], 1\n LDI r1, " + std::to_string(ms) + "\n STA.X32 r1, 0\n CALLT r0, TIMEDELAYMS\n";
}

const char* const ENDLESS = "loop:\n INCG.I32 [count], 1\n JMP loop\n";

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class TaskTest : public KernelFixture {
protected:
    int32_t count() const { return m_prog.i32("count"); }
    // True when the counter moved within the time.
    bool counting(int ms)
    {
        int32_t before = count();
        return waitFor([&] { return count() != before; }, ms);
    }
};

} // namespace

TEST_F(TaskTest, CyclicTaskKeepsItsPeriodWhenItsBodyTakesTime)
{
    start(program(countAndSleep(3), "cyclic interval=10ms status=5:0"));
    ASSERT_TRUE(waitFor([&] { return count() >= 2; }, 3000));
    // Sleeping the whole interval after a 3 ms body would give 13 ms per
    // cycle; the task sleeps only the rest of its period. More cycles than
    // the period allows is a fault in any window; too few may be a busy
    // machine, so a short window gets a few more chances.
    bool periodKept = false;
    for (int window = 0; window < 5 && !periodKept; ++window) {
        const auto start = std::chrono::steady_clock::now();
        int32_t before = count();
        int samples = 0, shortSleeps = 0;
        auto end = start + std::chrono::milliseconds(1000);
        while (std::chrono::steady_clock::now() < end) {
            sleepMs(23);
            ++samples;
            if (task().ulLastSleep.load() <= 7)
                ++shortSleeps;
        }
        int32_t cycles = count() - before;
        // The window is as long as it really took (the last sleep may end
        // late on a busy machine): one cycle per 10 ms of it, two at its edges.
        const auto passed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(cycles, passed / 10 + 2);
        periodKept = cycles >= 60 && shortSleeps * 2 >= samples;
    }
    EXPECT_TRUE(periodKept);
    EXPECT_EQ(task().lReload.load(), 10);

    // The status record in %S follows the cycles.
    const uint8_t* st = CmHostRange(CmGetAreaBase(5), 24, false);
    int16_t status;
    uint32_t executed, shortest;
    std::memcpy(&status, st, 2);
    std::memcpy(&executed, st + 4, 4);
    std::memcpy(&shortest, st + 12, 4);
    EXPECT_EQ(status, TSK_STATUS_RUNNING);
    EXPECT_GT(executed, 50u);
    EXPECT_GE(shortest, 3u);
}

// Start times of a task's cycles, taken by its code through TIMEGETUS (bound
// to this recorder): the host's monotonic clock and the task's late and
// missed counts at that moment.
struct CycleStarts {
    struct Start {
        int64_t ns;
        uint32_t late, missed;
        uint64_t due; // the due time the cycle runs for (0: the first cycle)
    };
    static constexpr size_t kMax = 20000;
    Start starts[kMax];
    std::atomic<size_t> count{0};

    static CycleStarts*& current()
    {
        static CycleStarts* s = nullptr;
        return s;
    }
    static uint64_t record(plc::vm::NativeCall&)
    {
        const int64_t now = static_cast<int64_t>(SysTimeGetNs());
        CycleStarts* self = current();
        TskLstNode* n = TskGetCurrentNode();
        const size_t i = self ? self->count.load(std::memory_order_relaxed) : kMax;
        if (i < kMax && n) {
            self->starts[i] = Start{now, n->ulLateCycles.load(), n->ulMissedCycles.load(), n->ullDeadlineNs};
            self->count.store(i + 1, std::memory_order_release);
        }
        return uint64_t(now / 1000);
    }
    // Binds the recorder and gives the program text that calls it first.
    std::string bind(std::string text)
    {
        current() = this;
        EXPECT_TRUE(CmGetVm()->bindNative("TIMEGETUS", record));
        text.insert(text.find(".func"), ".extern TIMEGETUS\n");
        const size_t body = text.find('\n', text.find(".func main")) + 1;
        text.insert(body, " CALLT r1, TIMEGETUS\n");
        return text;
    }
    ~CycleStarts() { current() = nullptr; }
};

// Mean period of the cycles from..to-1, taken on counts, not single periods:
// with the residual r(i) = start(i) - k(i) x interval, where k(i) counts the
// cycles (or, with withMissed, the due times, missed ones included) since
// the first start, the drift per count is the difference of r's median over
// the last quarter and over the first quarter divided by the counts between
// them. A start that came late (a busy machine) moves one residual and not
// the medians. Returns the mean period divided by the interval.
double meanPeriodRatio(const CycleStarts& rec, size_t from, size_t to, double intervalNs, bool withMissed)
{
    auto k = [&](size_t i) {
        return double(i - from) + (withMissed ? double(rec.starts[i].missed - rec.starts[from].missed) : 0.0);
    };
    auto medians = [&](size_t a, size_t b, double& r, double& kk) {
        std::vector<double> rs, ks;
        for (size_t i = a; i < b; ++i) {
            rs.push_back(double(rec.starts[i].ns - rec.starts[from].ns) - k(i) * intervalNs);
            ks.push_back(k(i));
        }
        std::nth_element(rs.begin(), rs.begin() + rs.size() / 2, rs.end());
        std::nth_element(ks.begin(), ks.begin() + ks.size() / 2, ks.end());
        r = rs[rs.size() / 2];
        kk = ks[ks.size() / 2];
    };
    const size_t quarter = (to - from) / 4;
    double r1, k1, r2, k2;
    medians(from, from + quarter, r1, k1);
    medians(to - quarter, to, r2, k2);
    return 1.0 + (r2 - r1) / ((k2 - k1) * intervalNs);
}

// Cycle n of a cyclic task starts at the first start + n x interval: neither
// the sleep's own lateness nor the cycle's time adds up. Checked on counts:
// the cycles run plus the due times the scheduler counted as missed (a
// loaded machine can wake a task later than its next due time; that cycle is
// not run late but counted) against the time that passed, mean period within
// 1 % of the interval. Before the scheduler slept "period minus elapsed" in
// whole milliseconds: 1 ms ran as 1.08 to 1.15 ms, 10 ms as 10.1 to 10.2 ms.
TEST_F(TaskTest, CyclicTaskKeepsItsIntervalOnTheMonotonicClock)
{
    struct Case {
        uint32_t intervalMs;
        int runMs;
    } cases[] = {{1, 1500}, {2, 1500}, {10, 2000}, {100, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        // A window in which the machine let the task keep up (at most a
        // quarter of the due times missed) is measured; a machine too busy
        // for that gets a few more windows. The lateness of single wake-ups
        // then falls inside the medians, whatever else runs.
        bool measured = false;
        for (int window = 0; window < 5 && !measured; ++window) {
            auto rec = std::make_unique<CycleStarts>();
            m_prog = SimProgram();
            start(rec->bind(program(" INCG.I32 [count], 1\n", "cyclic interval=" + std::to_string(c.intervalMs) + "ms")));
            // The first cycles are the start-up.
            const size_t from = 3;
            ASSERT_TRUE(waitFor([&] { return rec->count.load() > from; }, 10000));
            sleepMs(c.runMs);
            TskStopAllTasks();
            CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
            const size_t to = rec->count.load();
            ASSERT_GE(to - from, 4u) << "the task does not run";
            const uint32_t missed = rec->starts[to - 1].missed - rec->starts[from].missed;
            // Every due time is either run or counted as missed (a loaded
            // machine wakes the task late): together they cover the time
            // that passed.
            EXPECT_GE(to - from + missed, size_t(c.runMs / c.intervalMs) / 2) << "due times lost";
            if (to - from < 8 || missed * 4 > to - from) {
                std::printf("interval %u ms: window %d not measured, %zu cycles run and %u due times missed\n",
                            c.intervalMs, window, to - from, missed);
                continue;
            }
            measured = true;
            const double interval = double(c.intervalMs) * 1e6;
            const double due = meanPeriodRatio(*rec, from, to, interval, true);
            const double ran = meanPeriodRatio(*rec, from, to, interval, false);
            EXPECT_NEAR(due, 1.0, 0.01) << "cycles run " << to - from << ", missed " << missed;
            // Never more cycles than due times.
            EXPECT_GE(ran, 0.99);
            std::printf("interval %u ms: mean period %.4f x the interval over the due times, %.4f over the %zu "
                        "cycles run (%u due times missed)\n",
                        c.intervalMs, due, ran, to - from, missed);
        }
        if (!measured)
            std::printf("interval %u ms: the machine was too busy in every window; the period was not judged\n",
                        c.intervalMs);
    }
}

// A cycle that runs over several due times counts each one as missed and
// the overrun once as late; the next cycle waits for the first due time
// still ahead, with no burst of cycles to catch up.
TEST_F(TaskTest, AnOverrunCountsEachMissedDueTimeAndRunsNoCatchUp)
{
    auto rec = std::make_unique<CycleStarts>();
    // a != 0 makes one cycle take a ms longer.
    const std::string body = " INCG.I32 [count], 1\n LDG.I32 r2, [a]\n JZ r2, done\n LDI r3, 0\n STG.X32 r3, [a]\n"
                             " STA.X32 r2, 0\n CALLT r0, TIMEDELAYMS\ndone:\n";
    start(rec->bind(program(body, "cyclic interval=50ms")));
    ASSERT_TRUE(waitFor([&] { return rec->count.load() >= 5; }, 3000));
    m_prog.setI32("a", 175);
    ASSERT_TRUE(waitFor([&] { return m_prog.i32("a") == 0; }, 3000));
    const size_t after = rec->count.load();
    ASSERT_TRUE(waitFor([&] { return rec->count.load() >= after + 5; }, 3000));
    TskStopAllTasks();
    const size_t n = rec->count.load();
    // The long cycle is the one followed by the longest gap of due times.
    size_t s = 4;
    for (size_t i = 4; i + 1 < n; ++i) {
        if (rec->starts[i + 1].due - rec->starts[i].due > rec->starts[s + 1].due - rec->starts[s].due)
            s = i;
    }
    ASSERT_LE(s + 4, n);
    // The due times the cycles ran for lie on one grid of the interval from
    // the first cycle's start on.
    const int64_t interval = 50000000;
    const uint64_t origin = rec->starts[1].due;
    for (size_t i = 1; i < n; ++i) {
        ASSERT_GE(rec->starts[i].due, origin);
        EXPECT_EQ((rec->starts[i].due - origin) % uint64_t(interval), 0u) << "cycle " << i;
        EXPECT_GE(uint64_t(rec->starts[i].ns), rec->starts[i].due) << "cycle " << i << " started before it was due";
    }
    auto due = [&](size_t i) { return int64_t((rec->starts[i].due - origin) / uint64_t(interval)); };
    // 175 ms of delay in a 50 ms grid: three due times passed (four when the
    // cycle began late or ran long), each counted once, the overrun once.
    const int64_t passed = due(s + 1) - due(s) - 1;
    EXPECT_GE(passed, 3);
    EXPECT_EQ(int64_t(rec->starts[s + 1].missed - rec->starts[s].missed), passed);
    EXPECT_EQ(rec->starts[s + 1].late - rec->starts[s].late, 1u);
    // No catch-up: each cycle after it runs for a due time of its own, no
    // earlier than that (a burst would run them back to back, before).
    EXPECT_GT(due(s + 2), due(s + 1));
    EXPECT_GT(due(s + 3), due(s + 2));
    EXPECT_EQ(int64_t(rec->starts[s + 3].missed - rec->starts[s + 1].missed), due(s + 3) - due(s + 1) - 2);
}

TEST_F(TaskTest, IntervalBelowOneTickRunsEveryMillisecond)
{
    start(program(" INCG.I32 [count], 1\n", "cyclic interval=500us"));
    ASSERT_TRUE(waitFor([&] { return count() >= 2; }, 3000));
    EXPECT_EQ(task().lReload.load(), 1);
    bool everyTick = false;
    for (int window = 0; window < 5 && !everyTick; ++window) {
        const auto start = std::chrono::steady_clock::now();
        int32_t before = count();
        sleepMs(500);
        int32_t cycles = count() - before;
        // At most one cycle per tick of the time that really passed.
        const auto passed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(cycles, passed + 10);
        everyTick = cycles >= 150;
    }
    EXPECT_TRUE(everyTick) << "fewer than 150 cycles in every 500 ms window";
}

TEST_F(TaskTest, RisingEdgeTaskRunsOncePerEdge)
{
    start(program(" INCG.I32 [count], 1\n", "event event=%MX8.0"));
    uint8_t* trig = m_prog.host("trig");
    TskLstNode& t = task();
    ASSERT_TRUE(waitFor([&] { return t.bCreated.load() != 0; }, 3000));
    sleepMs(30);
    EXPECT_EQ(count(), 0);
    for (int edge = 1; edge <= 3; ++edge) {
        *trig = 1;
        ASSERT_TRUE(waitFor([&] { return count() == edge; }, 3000)) << "edge " << edge;
        // A variable that stays 1 releases nothing more.
        sleepMs(40);
        EXPECT_EQ(count(), edge);
        *trig = 0;
        ASSERT_TRUE(waitFor([&] { return t.ulEventLatch.load() == 0; }, 3000));
    }
}

TEST_F(TaskTest, FreeRunningTaskPausesAfterEachCycle)
{
    struct Case {
        int bodyMs;
        uint32_t minPause, maxPause;
    } cases[] = {{5, 10, 10}, {150, 15, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyMs);
        m_prog = SimProgram();
        start(program(countAndSleep(c.bodyMs), "freerun"));
        TskLstNode& t = task();
        ASSERT_TRUE(waitFor([&] { return t.ulSleeps.load() >= 2; }, 5000));
        // The first pause is the configured one; then the longer of it and a
        // tenth of the cycle. The cycle is read from the reload the task set
        // with the pause (a tick is 1 ms), so a loaded machine that stretches
        // the body stretches the expected pause with it.
        uint32_t pause = 0, reload = 0, sleeps = 0;
        do {
            sleeps = t.ulSleeps.load();
            reload = uint32_t(t.lReload.load());
            pause = t.ulLastSleep.load();
        } while (sleeps != t.ulSleeps.load() || reload != uint32_t(t.lReload.load()));
        ASSERT_GE(reload, pause);
        EXPECT_GE(pause, c.minPause);
        EXPECT_EQ(pause, std::max<uint32_t>(10, (reload - pause) / 10)) << "cycle " << reload - pause << " ms";
        if (reload - pause < 400)
            EXPECT_LE(pause, c.maxPause);
        TskStopAllTasks();
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    }
}

TEST_F(TaskTest, WatchdogReportsFromTheConfiguredOverrunOn)
{
    for (uint32_t sens : {1u, 3u}) {
        SCOPED_TRACE(sens);
        std::mutex m;
        std::vector<uint32_t> seen;
        // Answer "continue": the watchdog stays on and reports every further
        // overrun of the same cycle.
        CstSetExceptionAnswer([&](uint32_t id, uint32_t code) {
            std::lock_guard<std::mutex> lock(m);
            TskLstNode* n = TskGetNodeById(id);
            if (code == TSK_ERROR_WATCHDOG && n)
                seen.push_back(n->ulWdConsecutive.load());
            return 1u;
        });
        m_prog = SimProgram();
        start(program(ENDLESS, "cyclic interval=100ms watchdog=5ms sens=" + std::to_string(sens)));
        ASSERT_TRUE(waitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m);
                return seen.size() >= 3;
            },
            5000));
        TskStopAllTasks();
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(seen[0], sens);
        EXPECT_EQ(seen[1], sens + 1);
        EXPECT_EQ(seen[2], sens + 2);
    }
}

TEST_F(TaskTest, WatchdogExpiryStopsProgramAndSuspendsTask)
{
    start(program(ENDLESS, "cyclic interval=100ms watchdog=10ms sens=3 status=5:0"));
    TskLstNode& t = task();
    ASSERT_TRUE(waitFor([&] { return t.uStatus.load() == TSK_STATUS_WATCHDOG; }, 5000));
    // Suspended inside its endless loop, at a backward branch: the last step
    // of the reaction.
    ASSERT_TRUE(t.pCtx.load()->waitSuspended(3000));
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED);
    EXPECT_EQ(t.sErrorReaction.load(), TSK_REACT_SUSPEND);
    EXPECT_EQ(t.bWdArmed.load(), 0u);
    EXPECT_TRUE(m_log.has("Watchdog expired\nTask = T1"));
    // The halt by the customer layer's exception answer traces its stages.
    EXPECT_TRUE(m_log.has("\n\n------+++++++ file=RtsModules,  line="));
    EXPECT_FALSE(counting(100));
}

TEST_F(TaskTest, EndlessLoopEndsOnStopAndOnKill)
{
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "kill" : "stop");
        m_prog = SimProgram();
        start(program(ENDLESS, "cyclic interval=10ms"));
        ASSERT_TRUE(waitFor([&] { return count() > 1000; }, 5000));
        auto begin = std::chrono::steady_clock::now();
        if (kill)
            TskKillTask(static_cast<uint32_t>(task().lTaskId.load()));
        else
            TskStopAllTasks();
        EXPECT_TRUE(waitFor([] { return TskLiveThreadCount() == 0; }, 1000));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
        EXPECT_FALSE(counting(50));
        EXPECT_FALSE(m_log.has("did not stop"));
        TskStopAllTasks();
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    }
}

TEST_F(TaskTest, SuspendedLoopWaitsAtItsBackwardBranchAndResumes)
{
    start(program(ENDLESS, "cyclic interval=10ms"));
    ASSERT_TRUE(counting(3000));
    TskLstNode& t = task();
    TskSuspendTask(&t);
    ASSERT_TRUE(t.pCtx.load()->waitSuspended(3000));
    EXPECT_FALSE(counting(100));
    TskResumeTask(&t);
    EXPECT_TRUE(counting(3000));
}

TEST_F(TaskTest, KilledTaskGivesBackItsPoolSemaphore)
{
    static uint32_t s_sem;
    static std::atomic<bool> s_taken;
    s_sem = SysSemCreate();
    s_taken = false;
    ASSERT_NE(s_sem, SYS_INVALID_HANDLE);
    // A runtime function that takes the semaphore on behalf of the task.
    ASSERT_TRUE(CmGetVm()->bindNative("OUTPUT_BIT", [](plc::vm::NativeCall&) -> uint64_t {
        SysSemEnter(s_sem);
        s_taken = true;
        return 0;
    }));
    std::string body = " LDI r1, 0\n STA.X32 r1, 0\n CALLT r0, OUTPUT_BIT\n" + std::string(ENDLESS);
    std::string text = program(body, "cyclic interval=10ms");
    text.insert(text.find(".func"), ".extern OUTPUT_BIT\n");
    start(text);
    ASSERT_TRUE(waitFor([] { return s_taken.load(); }, 3000));
    uint32_t id = static_cast<uint32_t>(task().lTaskId.load());
    uint32_t tid = SysTaskGetThreadId(id);
    ASSERT_EQ(SysSemFindByOwner(tid), s_sem);
    TskKillTask(id);
    EXPECT_EQ(SysSemFindByOwner(tid), SYS_INVALID_HANDLE);
    EXPECT_TRUE(m_log.has("Enter  signal handler function, kill self T1!"));
    ASSERT_EQ(SysSemEnter(s_sem), 1);
    SysSemLeave(s_sem);
    SysSemDelete(s_sem);
}

TEST_F(TaskTest, ProgramFaultsStayInsideTheVirtualCpu)
{
    // Division of the smallest DINT by -1 wraps; no address the code forms
    // reaches host memory.
    struct Case {
        const char* name;
        std::string body;
        int32_t a, b;
        uint32_t fault; // 0: no fault
    } cases[] = {
        {"min div -1", " LDG.I32 r1, [a]\n LDG.I32 r2, [b]\n DIV.I32 r3, r1, r2\n STG.X32 r3, [r]\n", INT_MIN, -1, 0},
        {"div 0", " LDG.I32 r1, [a]\n LDG.I32 r2, [b]\n DIV.I32 r3, r1, r2\n STG.X32 r3, [r]\n", 7, 0, 258},
        {"host address", " LDI r1, 0x7ffff000\n STR.X32 r1, [r1+0]\n", 0, 0, 81},
        {"null page", " LDI r1, 16\n LDR.U32 r2, [r1+0]\n STG.X32 r2, [r]\n", 0, 0, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<uint32_t> code{0};
        CstSetExceptionAnswer([&](uint32_t, uint32_t e) {
            code = e;
            return 2u;
        });
        m_prog = SimProgram();
        std::string error;
        ASSERT_TRUE(loadProgram(program(" INCG.I32 [count], 1\n" + c.body, "cyclic interval=20ms"), m_prog, &error))
            << error;
        m_prog.setI32("a", c.a);
        m_prog.setI32("b", c.b);
        m_prog.setI32("r", 1);
        TskStartAllTasks();
        ASSERT_TRUE(waitFor([&] { return count() >= 2; }, 3000));
        TskLstNode& t = task();
        if (c.fault == 0) {
            EXPECT_EQ(m_prog.i32("r"), INT_MIN);
            EXPECT_EQ(code.load(), 0u);
            EXPECT_EQ(t.uStatus.load(), TSK_STATUS_RUNNING);
        } else {
            ASSERT_TRUE(waitFor([&] { return code.load() != 0; }, 3000));
            EXPECT_EQ(code.load(), c.fault);
            EXPECT_TRUE(waitFor([&] { return t.uStatus.load() == TSK_STATUS_EXCEPTION; }, 1000));
            EXPECT_EQ(m_prog.i32("r"), 1);
            EXPECT_TRUE(m_log.has("exception " + std::to_string(c.fault) + " in POU"));
        }
        TskStopAllTasks();
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    }
}

TEST_F(TaskTest, StatusRecordOnlyWhereAllOfItFitsInItsArea)
{
    for (int beyond : {0, 1}) {
        SCOPED_TRACE(beyond);
        m_prog = SimProgram();
        std::string error;
        // Area 5 is 0x80 bytes: the record fits at 0x68, not at 0x69.
        int offset = 0x80 - 24 + beyond;
        ASSERT_TRUE(loadProgram(program(" INCG.I32 [count], 1\n", "cyclic interval=5ms status=5:" +
                                                                      std::to_string(offset)),
                                m_prog, &error))
            << error;
        ASSERT_EQ(CmGetAreaSize(5), 0x80u);
        uint32_t end = CmGetAreaBase(5) + 0x80;
        uint8_t* tail = CmHostRange(end - 24, 48, true);
        std::memset(tail, 0, 48);
        TskStartAllTasks();
        // The record is written when a cycle ends: once the fourth cycle has
        // begun, the third one's record is there.
        ASSERT_TRUE(waitFor([&] { return count() >= 4; }, 3000));
        uint32_t executed;
        std::memcpy(&executed, tail + 4, 4);
        TskStopAllTasks();
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
        if (beyond) {
            for (int i = 0; i < 48; ++i)
                EXPECT_EQ(tail[i], 0) << i;
        } else {
            EXPECT_GE(executed, 3u);
            for (int i = 24; i < 48; ++i)
                EXPECT_EQ(tail[i], 0) << i;
        }
    }
}

TEST_F(TaskTest, DataAreaGrowsUnderARunningTask)
{
    start(program(countAndSleep(1), "cyclic interval=2ms"));
    ASSERT_TRUE(waitFor([&] { return count() >= 5; }, 3000));
    EXPECT_EQ(m_prog.i32("kept"), 4711);
    uint32_t size = CmGetDataAreaSize();

    int32_t before = count();
    ASSERT_EQ(CmReallocDataArea(size + (8u << 20)), 1);
    EXPECT_EQ(CmGetDataAreaSize(), size + (8u << 20));
    EXPECT_GE(count(), before);
    EXPECT_EQ(m_prog.i32("kept"), 4711);
    EXPECT_TRUE(waitFor([&] { return count() > before + 5; }, 3000));

    // A growth the host refuses keeps the memory and the running program.
    CmGetVm()->memory().failNextCommitForTest();
    before = count();
    EXPECT_EQ(CmReallocDataArea(size + (16u << 20)), 0);
    EXPECT_EQ(CmGetDataAreaSize(), size + (8u << 20));
    EXPECT_EQ(m_prog.i32("kept"), 4711);
    EXPECT_TRUE(waitFor([&] { return count() > before + 5; }, 3000));

    // Shrinking keeps the first bytes.
    ASSERT_EQ(CmReallocDataArea(size), 1);
    EXPECT_EQ(m_prog.i32("kept"), 4711);
    EXPECT_TRUE(counting(3000));
}

TEST_F(TaskTest, CodeAreasGrowButNeverShrink)
{
    start(program(countAndSleep(1), "cyclic interval=2ms"));
    ASSERT_TRUE(counting(3000));
    const uint32_t size = CmGetCodeAreaSize(CM_CODE_ACTIVE);
    const uint32_t used = CmGetCodeUsed();
    std::vector<uint8_t> image(CmHostRange(CmGetCodeArea(), used, false),
                               CmHostRange(CmGetCodeArea(), used, false) + used);

    EXPECT_EQ(CmReallocCodeArea(CM_CODE_BOTH, size - 4096), 0);
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_ACTIVE), size);
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_STANDBY), size);

    ASSERT_EQ(CmReallocCodeArea(CM_CODE_BOTH, size + (1u << 20)), 1);
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_ACTIVE), size + (1u << 20));
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_STANDBY), size + (1u << 20));
    EXPECT_EQ(std::memcmp(CmHostRange(CmGetCodeArea(), used, false), image.data(), used), 0);
    EXPECT_TRUE(counting(3000));

    // Beyond what the area can ever hold: refused, nothing changed.
    EXPECT_EQ(CmReallocCodeArea(CM_CODE_ACTIVE, 0x7FFFFFFF), 0);
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_ACTIVE), size + (1u << 20));

    // Without online change there is no standby area to grow.
    CstSetHookAnswer(PH_DISABLE_ONLINE_CHANGE, 1);
    EXPECT_EQ(CmReallocCodeArea(CM_CODE_BOTH, size + (2u << 20)), 1);
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_ACTIVE), size + (2u << 20));
    EXPECT_EQ(CmGetCodeAreaSize(CM_CODE_STANDBY), 0u);
    EXPECT_EQ(CmSwapCodeAreas(), 0);
    EXPECT_TRUE(counting(3000));
}

TEST_F(TaskTest, ForcesAreWrittenBeforeAndAfterTheCode)
{
    static SimProgram* s_prog;
    s_prog = &m_prog;
    // The code copies a into r and then changes a; the forced value of a must
    // be what the code saw and what stays after the cycle.
    TskSetForceWriter([](bool) { s_prog->setI32("a", 99); });
    start(program(" INCG.I32 [count], 1\n LDG.I32 r1, [a]\n STG.X32 r1, [r]\n LDI r2, 5\n STG.X32 r2, [a]\n",
                  "cyclic interval=5ms"));
    ASSERT_TRUE(waitFor([&] { return count() >= 3; }, 3000));
    TskStopAllTasks();
    EXPECT_EQ(m_prog.i32("r"), 99);
    EXPECT_EQ(m_prog.i32("a"), 99);
}

// The dispatcher switches global forcing and the run state while task
// threads read both every cycle: the flags are atomic (a ThreadSanitizer
// build reports any access that is not).
TEST_F(TaskTest, ForceModeAndRunStateChangeUnderRunningTasks)
{
    SrvVarInit();
    start(program(" INCG.I32 [count], 1\n", "cyclic interval=1ms"));
    CtrlSetProgramLoadFinished(1);
    LocalCall c;
    const Bytes force = cat({le16(0x0405), le16(0), le32(1), dataAreaDesc(0, 4, 4), le32(77), le32(0)});
    ASSERT_EQ(c.result(SrvForceVariables, force), 0);
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (int i = 0; !done.load(); ++i) {
            SrvSetGlobalForceMode(static_cast<uint8_t>(i & 1));
            CtrlSetPlcStateRaw(i % 3 ? RTS_PLC_RUNNING : RTS_PLC_STOPPED);
            std::this_thread::yield();
        }
    });
    sleepMs(300);
    done = true;
    dispatcher.join();
    SrvSetGlobalForceMode(1);
    CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    sleepMs(100);
    // Program memory is read once the tasks stand still.
    TskStopAllTasks();
    EXPECT_GT(count(), 10) << "the tasks ran through all of it";
    EXPECT_EQ(m_prog.i32("a"), 77) << "the force writer ran in the cycles";
    SrvReleaseGlobalForces();
    SrvVarExit();
}

// The supervision check after every tick: a supervised task that shows no
// sign of life in its period counts a miss; more than three set the
// watchdog error, reported once per check interval instead of the watchdog
// being retriggered. A task that is alive in every period keeps it clear.
TEST_F(TaskTest, SupervisionCheckCountsMissesAndReportsTheWatchdogError)
{
    start(program(countAndSleep(5), "cyclic interval=10ms"));
    const uint32_t id = static_cast<uint32_t>(task().lTaskId.load());
    CtrlClearTaskSupervision();
    CtrlSetCheckInterval(100);
    CtrlEnableErrorCheck(true);
    ASSERT_TRUE(CtrlSuperviseTask(id, 300));
    // Alive several times in every period: no miss, the watchdog is retriggered.
    const uint32_t before = CtrlWatchdogRetriggers();
    for (int i = 0; i < 16; ++i) {
        CtrlTaskAlive(id);
        sleepMs(50);
    }
    EXPECT_FALSE(m_log.has("ERR Task"));
    EXPECT_GE(CtrlWatchdogRetriggers(), before + 2);
    EXPECT_FALSE(CtrlWatchdogError());
    // Silent: misses counted up to the watchdog error, then reported.
    const std::string miss = "ERR Task,ErrCnt:4,TaskId:" + std::to_string(id) + ", TaskName:T1";
    ASSERT_TRUE(waitFor([&] { return m_log.has(miss); }, 5000)) << m_log.text();
    EXPECT_TRUE(waitFor([] { return CtrlWatchdogError(); }, 1000));
    const std::string err = "Task watchdog err, TaskId:" + std::to_string(id) + ", TaskName:T1";
    EXPECT_TRUE(waitFor([&] { return m_log.has(err); }, 3000)) << m_log.text();
    const uint32_t stopped = CtrlWatchdogRetriggers();
    sleepMs(300);
    EXPECT_EQ(CtrlWatchdogRetriggers(), stopped) << "no retrigger while the error stands";
    // Reports are limited to ten lines of each kind.
    sleepMs(1200);
    size_t lines = 0;
    const std::string text = m_log.text();
    for (size_t at = text.find("Task watchdog err"); at != std::string::npos;
         at = text.find("Task watchdog err", at + 1))
        ++lines;
    EXPECT_LE(lines, 10u);
    EXPECT_GE(lines, 2u);
    // Clearing the table clears the error; an unknown task is not supervised twice.
    CtrlClearTaskSupervision();
    EXPECT_FALSE(CtrlWatchdogError());
    CtrlEnableErrorCheck(false);
}

TEST(Supervision, TableHoldsThirtyTwoTasksAndTheIntervalIsClamped)
{
    CtrlClearTaskSupervision();
    for (uint32_t i = 0; i < 32; ++i)
        ASSERT_TRUE(CtrlSuperviseTask(100 + i, 100)) << i;
    EXPECT_FALSE(CtrlSuperviseTask(200, 100)) << "the 33rd finds no slot";
    EXPECT_TRUE(CtrlSuperviseTask(105, 200)) << "a supervised task gets its new period";
    EXPECT_EQ(CtrlSetCheckInterval(50), 100u);
    EXPECT_EQ(CtrlSetCheckInterval(5000), 1000u);
    EXPECT_EQ(CtrlSetCheckInterval(250), 250u);
    CtrlClearTaskSupervision();
}

TEST_F(TaskTest, SingleThreadModeRunsTheFirstTaskInTheTick)
{
    TskExit();
    CstSetHookAnswer(PH_SINGLE_THREAD, 1);
    ASSERT_EQ(TskInit(), 1);
    std::string text = program(" INCG.I32 [count], 1\n", "cyclic interval=1ms");
    text += ".task T2 entry=second cyclic interval=1ms\n"
            ".func second regs=2\n INCG.I32 [a], 1\n RET0\n.endf\n";
    start(text);
    EXPECT_TRUE(waitFor([&] { return count() >= 20; }, 3000));
    EXPECT_EQ(TskLiveThreadCount(), 0u);
    EXPECT_EQ(m_prog.i32("a"), 0);
}

// Task code that waits for the end of all cycles (as the retain functions
// do): counts its waits and those that were not over at once.
std::atomic<int> g_selfWaits{0}, g_selfWaitsLate{0};
uint64_t waitAllFromTask(plc::vm::NativeCall&)
{
    const uint32_t t0 = SysTimeGetMs();
    const bool done = TskWaitAllCycleDone(1000);
    if (!done || SysTimeGetMs() - t0 > 200)
        ++g_selfWaitsLate;
    TskEnableRelease();
    ++g_selfWaits;
    return 0;
}

// A task's code that waits for the end of all cycles never waits for its
// own cycle: in its own thread, and in the tick of single-thread mode.
class WaitFromTaskCode : public TaskTest {
protected:
    void run(uint32_t singleThread)
    {
        TskExit();
        CstSetHookAnswer(PH_SINGLE_THREAD, singleThread);
        ASSERT_EQ(TskInit(), 1);
        g_selfWaits = 0;
        g_selfWaitsLate = 0;
        ASSERT_TRUE(CmGetVm()->bindNative("TIMEGETUS", waitAllFromTask));
        std::string text = program(" INCG.I32 [count], 1\n CALLT r0, TIMEGETUS\n", "cyclic interval=5ms");
        text.insert(text.find(".func"), ".extern TIMEGETUS\n");
        start(text);
        EXPECT_TRUE(waitFor([&] { return g_selfWaits >= 5; }, 3000));
        EXPECT_EQ(g_selfWaitsLate, 0);
    }
};

TEST_F(WaitFromTaskCode, InItsOwnThread)
{
    run(0);
}

TEST_F(WaitFromTaskCode, InTheTickOfSingleThreadMode)
{
    run(1);
}

TEST_F(TaskTest, PrioritySelectionModeRunsAndStopsItsTasks)
{
    TskExit();
    CstSetHookAnswer(PH_PRIORITY_SELECT, 1);
    ASSERT_EQ(TskInit(), 1);
    std::string text = program(countAndSleep(1), "cyclic interval=5ms prio=1");
    text += ".task T2 entry=second cyclic interval=5ms prio=2\n"
            ".func second regs=2\n INCG.I32 [a], 1\n RET0\n.endf\n";
    start(text);
    EXPECT_TRUE(waitFor([&] { return count() >= 10 && m_prog.i32("a") >= 10; }, 5000));
    TskStopAllTasks();
    EXPECT_EQ(TskLiveThreadCount(), 0u);
}

// The load is 100 minus the idle share that the load-check task measures
// over at least 500 ticks; a task that mostly waits leaves it near 0.
TEST_F(TaskTest, LoadOfAnIdleProgramStaysLow)
{
    start(program(" INCG.I32 [count], 1\n", "cyclic interval=10ms"));
    ASSERT_TRUE(counting(3000));
    sleepMs(1500); // three windows of 500 ticks
    EXPECT_LT(TskGetLoad(), 90u);
}

TEST_F(TaskTest, LookupsAndMarks)
{
    std::string text = program(" INCG.I32 [count], 1\n", "cyclic interval=5ms");
    text += ".task VISU_TASK entry=main cyclic interval=50ms prio=3\n";
    start(text);
    TskLstNode& visu = task(1);
    ASSERT_TRUE(waitFor([&] { return visu.bCreated.load() != 0; }, 3000));
    EXPECT_EQ(visu.bVisu.load(), 1u);
    EXPECT_EQ(task(0).bVisu.load(), 0u);
    uint32_t id = static_cast<uint32_t>(visu.lTaskId.load());
    EXPECT_EQ(TskGetNodeById(id), &visu);
    EXPECT_EQ(TskGetIndexById(id), 1);
    EXPECT_EQ(TskFindByName("VISU_TASK"), &visu);
    EXPECT_EQ(TskFindByNumber(1), &visu);
    EXPECT_EQ(TskGetTaskIdByName("T1"), task(0).lTaskId.load());
    EXPECT_STREQ(TskGetDescById(id)->szName, "VISU_TASK");
    EXPECT_TRUE(TskWaitTaskReady(&visu, 0));
    EXPECT_TRUE(TskWaitAllCycleDone(1000));
    int32_t held = count();
    sleepMs(30);
    EXPECT_EQ(count(), held); // task code stays off until enabled again
    TskEnableRelease();
    EXPECT_TRUE(counting(3000));
    EXPECT_TRUE(TskWaitAllReady(3000));
}
