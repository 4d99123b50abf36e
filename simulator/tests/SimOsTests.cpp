// The operating-system layer in-process: pools, limits, handles, messages,
// timed waits and the cooperative end of tasks.
#include "LogCapture.h"
#include "SysOs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_alive{0};

// Runs until its task is asked to end.
void waitUntilEnded(void*)
{
    ++g_alive;
    while (!SysTaskAbortRequested())
        SysTaskSleep(1000);
    --g_alive;
}

bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

class SysOsTest : public ::testing::Test {
protected:
    void SetUp() override { SysInit(); }
    void TearDown() override
    {
        for (uint32_t i = 0; i < SYS_TASK_MAX; ++i) {
            SysTaskRecord r;
            if (SysTaskGetInfo(i, &r))
                SysTaskDestroy(i);
        }
        EXPECT_TRUE(waitFor([] { return g_alive.load() == 0; }));
    }
    LogCapture log;
};

} // namespace

TEST_F(SysOsTest, TaskPoolHoldsOneHundredTasks)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < 100; ++i) {
        uint32_t id = SysTaskCreate("t", 66, 0, 16384, 0, waitUntilEnded, nullptr);
        ASSERT_NE(id, SYS_INVALID_HANDLE) << i;
        ids.push_back(id);
    }
    EXPECT_EQ(SysTaskCreate("t", 66, 0, 16384, 0, waitUntilEnded, nullptr), SYS_INVALID_HANDLE);
    EXPECT_TRUE(log.has("error   Create Task FULL ***** \n"));
    EXPECT_TRUE(log.has("Task ID is Full!\n"));
    ASSERT_EQ(SysTaskDestroy(ids[37]), 1);
    EXPECT_EQ(SysTaskCreate("t", 66, 0, 16384, 0, waitUntilEnded, nullptr), ids[37]);
}

TEST_F(SysOsTest, TaskNamesCarryTheCreationCounter)
{
    uint32_t a = SysTaskCreate("tTCPSrv", 66, 0, 16384, 0, waitUntilEnded, nullptr);
    std::string longName(78, 'x');
    uint32_t b = SysTaskCreate(longName.c_str(), 66, 0, 16384, 0, waitUntilEnded, nullptr);
    char name[SYS_TASK_NAME_LEN];
    ASSERT_TRUE(SysGetTskName(a, name));
    EXPECT_STREQ(name, "tTCPSrv001");
    ASSERT_TRUE(SysGetTskName(b, name));
    EXPECT_EQ(std::strlen(name), 79u);
    EXPECT_EQ(std::string(name), std::string(76, 'x') + "002");
    EXPECT_TRUE(SysTaskNameExists("tTCPSrv001"));
    EXPECT_FALSE(SysTaskNameExists("tTCPSrv"));
    EXPECT_FALSE(SysGetTskName(100, name));
    EXPECT_TRUE(log.has("[Err]SysGetTskName Err 100!\n"));
}

TEST_F(SysOsTest, PriorityProcessorAndStackChecks)
{
    struct Case {
        uint32_t priority;
        uint8_t processor;
        uint32_t stack;
        bool created;
        bool iec;
        const char* message;
    } cases[] = {
        {128, 0, 16384, false, false, "TaskCreateExt priority=128 illigel!\n"},
        {255, 0, 16384, true, false, nullptr},
        {300, 1, 16384, true, true, nullptr}, // low byte 44: an IEC priority
        {40, 1, 0, true, true, nullptr},      // stack 0 becomes 4096
        {40, 0, 16384, true, false, nullptr},
        {40, 2, 16384, false, false, "TaskCreateExt cpuid err!\n"},
        {40, 1, 0x80001, false, false, "TaskCreateExt stack size over!\n"},
    };
    for (const Case& c : cases) {
        uint32_t id = SysTaskCreate("p", c.priority, c.processor, c.stack, 0, waitUntilEnded, nullptr);
        EXPECT_EQ(id != SYS_INVALID_HANDLE, c.created) << c.priority << "/" << int(c.processor) << "/" << c.stack;
        if (c.created) {
            EXPECT_EQ(SysTaskIsIec(id) != 0, c.iec) << c.priority;
        }
        if (c.message) {
            EXPECT_TRUE(log.has(c.message)) << c.message;
        }
    }
    EXPECT_EQ(SysTaskPriorityToNative(0), 255);
    EXPECT_EQ(SysTaskPriorityToNative(15), 176);
    EXPECT_EQ(SysTaskPriorityToNative(127), 32);
    EXPECT_EQ(SysTaskPriorityToNative(254), -1);
    EXPECT_EQ(SysTaskPriorityToNative(-1), -1);
}

TEST_F(SysOsTest, TaskFindsItselfFromItsFirstLine)
{
    static std::atomic<uint32_t> seen{SYS_INVALID_HANDLE - 1};
    uint32_t id = SysTaskCreate("self", 66, 0, 16384, 0, [](void*) { seen = SysTaskGetCurrent(); }, nullptr);
    ASSERT_TRUE(waitFor([] { return seen.load() != SYS_INVALID_HANDLE - 1; }));
    EXPECT_EQ(seen.load(), id);
    EXPECT_EQ(SysTaskGetCurrent(), SYS_INVALID_HANDLE);
}

TEST_F(SysOsTest, DestroyEndsASleepingOrWaitingTaskAtOnce)
{
    uint32_t ev = SysEventCreate("never");
    ASSERT_EQ(SysEventWait(ev, 0), 1); // the new event is set once
    static uint32_t s_event;
    s_event = ev;
    static std::atomic<int> waitResult{-1};
    uint32_t sleeper = SysTaskCreate("sleeper", 66, 0, 16384, 0, waitUntilEnded, nullptr);
    uint32_t waiter = SysTaskCreate(
        "waiter", 66, 0, 16384, 0,
        [](void*) {
            ++g_alive;
            waitResult = SysEventWait(s_event, SYS_WAIT_FOREVER);
            --g_alive;
        },
        nullptr);
    ASSERT_TRUE(waitFor([] { return g_alive.load() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = Clock::now();
    EXPECT_EQ(SysTaskDestroy(sleeper), 1);
    EXPECT_EQ(SysTaskDestroyForce(waiter), 1);
    EXPECT_TRUE(waitFor([] { return g_alive.load() == 0; }, 2000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(waitResult.load(), 0);
    EXPECT_EQ(SysTaskDestroy(sleeper), 0);
    EXPECT_TRUE(log.has("[Err]SysTaskDestroy Err !\n"));
    EXPECT_EQ(SysTaskDestroyForce(120), 0);
    EXPECT_TRUE(log.has("[Err]SysTaskDestroyForce Err 120!\n"));
}

// An absolute sleep wakes at its due time on the monotonic clock, never
// before it, in a task and outside one; a due time already passed returns at
// once; a task asked to end leaves a long one at once.
TEST_F(SysOsTest, SleepUntilWakesAtItsDueTimeAndEndsOnDestroy)
{
    const uint64_t ms = 1000000;
    uint64_t due = SysTimeGetNs() + 20 * ms;
    SysTaskSleepUntil(due);
    EXPECT_GE(SysTimeGetNs(), due);
    const uint64_t before = SysTimeGetNs();
    SysTaskSleepUntil(before - 5 * ms);
    EXPECT_LT(SysTimeGetNs() - before, 5 * ms);
    const uint32_t msBefore = SysTimeGetMs();
    const uint64_t nsNow = SysTimeGetNs();
    EXPECT_LE(uint32_t(nsNow / ms) - msBefore, 1u) << "one monotonic clock in ns and in ms";

    static std::atomic<uint64_t> s_woke{0};
    static std::atomic<uint64_t> s_due{0};
    s_due = SysTimeGetNs() + 30 * ms;
    uint32_t timed = SysTaskCreate("due", 66, 0, 16384, 0,
                                   [](void*) {
                                       SysTaskSleepUntil(s_due);
                                       s_woke = SysTimeGetNs();
                                   },
                                   nullptr);
    ASSERT_NE(timed, SYS_INVALID_HANDLE);
    ASSERT_TRUE(waitFor([] { return s_woke.load() != 0; }, 3000));
    EXPECT_GE(s_woke.load(), s_due.load());

    static std::atomic<int> s_ended{0};
    uint32_t sleeper = SysTaskCreate("longsleep", 66, 0, 16384, 0,
                                     [](void*) {
                                         ++g_alive;
                                         SysTaskSleepUntil(SysTimeGetNs() + 60000 * 1000000ull);
                                         s_ended = SysTaskAbortRequested() ? 1 : 2;
                                         --g_alive;
                                     },
                                     nullptr);
    ASSERT_TRUE(waitFor([] { return g_alive.load() == 1; }));
    const auto start = Clock::now();
    EXPECT_EQ(SysTaskDestroy(sleeper), 1);
    EXPECT_TRUE(waitFor([] { return s_ended.load() != 0; }, 2000));
    EXPECT_EQ(s_ended.load(), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
}

// A task's due-time wait may raise the thread to real-time priority (where
// the process may use it), but a cycle that then runs long without waiting
// is taken back to the ordinary policy while it runs, and the next wait
// raises it again. Where real-time scheduling is refused everything stays
// ordinary.
TEST_F(SysOsTest, ALongCycleDoesNotKeepRealTimePriority)
{
    static std::atomic<int> s_afterWake{-1}, s_afterLongRun{-1}, s_afterNextWake{-1};
    static std::atomic<bool> s_early{false};
    uint32_t task = SysTaskCreate("longcycle", 66, 0, 16384, 0,
                                  [](void*) {
                                      ++g_alive;
                                      auto policy = [] {
                                          int p = -1;
                                          sched_param prm{};
                                          pthread_getschedparam(pthread_self(), &p, &prm);
                                          return p;
                                      };
                                      uint64_t due = SysTimeGetNs() + 2000000u;
                                      SysTaskSleepUntil(due);
                                      s_early = s_early || SysTimeGetNs() < due;
                                      s_afterWake = policy();
                                      // A cycle that does not end: until the policy is
                                      // taken back (or the test gives up after 5 s).
                                      const uint64_t giveUp = SysTimeGetNs() + 5000000000ull;
                                      while (policy() != SCHED_OTHER && SysTimeGetNs() < giveUp &&
                                             !SysTaskAbortRequested()) {
                                      }
                                      s_afterLongRun = policy();
                                      due = SysTimeGetNs() + 2000000u;
                                      SysTaskSleepUntil(due);
                                      s_early = s_early || SysTimeGetNs() < due;
                                      s_afterNextWake = policy();
                                      --g_alive;
                                  },
                                  nullptr);
    ASSERT_NE(task, SYS_INVALID_HANDLE);
    ASSERT_TRUE(waitFor([] { return s_afterNextWake.load() != -1; }, 10000));
    EXPECT_FALSE(s_early.load()) << "a wait never ends before its due time";
    EXPECT_TRUE(s_afterWake.load() == SCHED_FIFO || s_afterWake.load() == SCHED_OTHER);
    EXPECT_EQ(s_afterLongRun.load(), SCHED_OTHER);
    EXPECT_EQ(s_afterNextWake.load(), s_afterWake.load()) << "the next wait raises it again";
}

TEST_F(SysOsTest, EventsAreSharedByNameIgnoringCase)
{
    uint32_t a = SysEventCreate("Cycle");
    uint32_t b = SysEventCreate("CYCLE");
    ASSERT_NE(a, SYS_INVALID_HANDLE);
    EXPECT_EQ(a, b);
    EXPECT_EQ(SysEventDelete(a), 1); // only the reference count drops
    EXPECT_EQ(SysEventWait(a, 0), 1);
    EXPECT_EQ(SysEventDelete(a), 1);
    EXPECT_EQ(SysEventDelete(a), 0);
    EXPECT_TRUE(log.has("SysEventDelete failed 2!\n"));
    EXPECT_EQ(SysEventDelete(20), 0);
    EXPECT_TRUE(log.has("SysEventDelete failed 1!\n"));
    EXPECT_EQ(SysEventWait(25, 0), 0);
    EXPECT_TRUE(log.has("SysEventWait failed (1), ulEvent=25"));
}

TEST_F(SysOsTest, EventWaitTimesOutOrReturnsWhenSet)
{
    uint32_t ev = SysEventCreate("tick");
    ASSERT_EQ(SysEventWait(ev, 0), 1);
    auto start = Clock::now();
    EXPECT_EQ(SysEventWait(ev, 60), 0);
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(55));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));

    std::thread setter([ev] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SysEventSet(ev);
    });
    start = Clock::now();
    EXPECT_EQ(SysEventWait(ev, 5000), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    setter.join();
}

TEST_F(SysOsTest, LastTwentySemaphoreSlotsAreKeptFromIecTasks)
{
    std::vector<uint32_t> sems;
    while (SysSemUsedCount() < SYS_SEM_MAX - SYS_SEM_RESERVED) {
        uint32_t s = SysSemCreate();
        ASSERT_NE(s, SYS_INVALID_HANDLE);
        sems.push_back(s);
    }
    static std::atomic<uint32_t> fromIec{0};
    static std::atomic<bool> done{false};
    SysTaskCreate(
        "iec", 40, 1, 0x7FFF, 0,
        [](void*) {
            fromIec = SysSemCreate();
            done = true;
        },
        nullptr);
    ASSERT_TRUE(waitFor([] { return done.load(); }));
    EXPECT_EQ(fromIec.load(), SYS_INVALID_HANDLE);
    EXPECT_TRUE(log.has("error   Create Semaphore FULL"));
    for (uint32_t i = 0; i < SYS_SEM_RESERVED; ++i)
        EXPECT_NE(SysSemCreate(), SYS_INVALID_HANDLE) << i;
    EXPECT_EQ(SysSemCreate(), SYS_INVALID_HANDLE);
}

TEST_F(SysOsTest, MutexTimedLockReturnsWhenFreedOrWhenTimeIsUp)
{
    SYS_MUTEX mx{SYS_INVALID_HANDLE};
    ASSERT_EQ(SysMutexCreate(&mx), 1);
    ASSERT_EQ(SysMutexLock(&mx, -1), 1);
    EXPECT_EQ(SysSemFindByOwner(SysGetCurrentThreadId()), mx.ulIndex);
    EXPECT_EQ(SysSemGetKind(mx.ulIndex), 0);

    std::atomic<int> result{-1};
    auto start = Clock::now();
    std::thread other([&] { result = SysMutexLock(&mx, 50); });
    other.join();
    auto waited = Clock::now() - start;
    EXPECT_EQ(result.load(), 0);
    EXPECT_GE(waited, std::chrono::milliseconds(45));
    EXPECT_TRUE(log.has("pthread_mutex_lock2 failed, iRet = 110\r\n"));
    EXPECT_EQ(SysMutexLock(&mx, 0), 0);
    EXPECT_TRUE(log.has("pthread_mutex_trylock failed, iRet = 16\r\n"));

    // A long time-out ends as soon as the holder lets go.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SysMutexUnLock(&mx);
    });
    start = Clock::now();
    std::thread taker([&] { result = SysMutexLock(&mx, 5000); });
    taker.join();
    releaser.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(SysMutexUnLock(&mx), 1);
    EXPECT_EQ(SysMutexUnLock(&mx), 0);
}

TEST_F(SysOsTest, BadHandlesAreReportedAndNeverUsed)
{
    SYS_MUTEX bad{400};
    struct Case {
        int result;
        const char* message;
    } cases[] = {
        {SysSemEnter(300), "SysSemEnter: invalid semaphore handle\n"},
        {SysSemLeave(0xFFFFFFFFu), "SysSemLeave: invalid semaphore handle\n"},
        {SysSemDelete(12), "error   Del Semaphore 12 error"},
        {SysMutexLock(nullptr, 0), "SysMutexLock: invalid semaphore handle\r\n"},
        {SysMutexLock(&bad, 0), "SysMutexLock: invalid semaphore handle2\r\n"},
        {SysMutexUnLock(&bad), "SysMutexUnLock: invalid semaphore handle2\r\n"},
        {SysFreeSemBuf(300), "SysFreeSemBuf: invalid semaphore handle\n"},
        {SysTaskIsSuspended(150), "[Err]SysTaskDestroy Err 150!\n"},
        {SysTaskEnd(0, 99), "[Err]SysTaskEnd Err 99!\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 0) << c.message;
        EXPECT_TRUE(log.has(c.message)) << c.message;
    }
    uint32_t s = SysSemCreate();
    ASSERT_NE(s, SYS_INVALID_HANDLE);
    SYS_MUTEX semAsMutex{s};
    EXPECT_EQ(SysMutexLock(&semAsMutex, 0), 0); // wrong kind
}

TEST_F(SysOsTest, SignalsAndClocks)
{
    EXPECT_EQ(SysSignal(7, [](int) {}), 0);
    EXPECT_EQ(SysSignal(3, [](int) {}), -1);
    EXPECT_EQ(SysSignal(27, [](int) {}), -1);
    SysSignal(7, nullptr);
    EXPECT_EQ(SysSendSignal(1, 30), 0);

    SysTimeZone zone{-480, 0};
    ASSERT_EQ(SysSetTimeZone(&zone), 1);
    int64_t utc = static_cast<int64_t>(std::time(nullptr));
    int64_t rtc = SysRtcGetTime();
    EXPECT_NEAR(static_cast<double>(utc - rtc), 8 * 3600.0, 2.0);
    SysTimeZone back{};
    ASSERT_EQ(SysGetTimeZone(&back), 1);
    EXPECT_EQ(back.lMinutesWest, -480);
    EXPECT_EQ(SysSetTimeZone(nullptr), 0);
    zone = SysTimeZone{0, 0};
    SysSetTimeZone(&zone);

    EXPECT_EQ(SysRtcCheckBattery(), 255);
    EXPECT_EQ(SysGetCommBufferSize(), 16384u);
    EXPECT_EQ(SysCfgGetValue("a", "b", nullptr), 255u);
    EXPECT_EQ(SysHasFeature(2), 1);
    EXPECT_EQ(SysHasFeature(3), 0);
    SysUs64 us{};
    EXPECT_EQ(SysTimeGetUs64(&us), 1);
    EXPECT_EQ(SysMakeSecToTm(0, nullptr), 0);
    EXPECT_TRUE(log.has("[Err]SysMakeSecToTm invalid parameters\r\n"));
    SysTm tm{};
    ASSERT_EQ(SysMakeSecToTm(86400 * 365, &tm), 1);
    EXPECT_EQ(tm.tm_year + 1900, 1971);
}

TEST_F(SysOsTest, TimerTicksEveryMillisecondUntilStopped)
{
    static std::atomic<int> ticks{0};
    uint32_t id = SysTimerStart("CtrlTask", 0, 10, [](uint32_t) { ++ticks; }, 0);
    ASSERT_NE(id, SYS_INVALID_HANDLE);
    EXPECT_TRUE(log.has("tc.wPeriodMin=1\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(SysTimerStop(id), 1);
    int after = ticks.load();
    // The period argument is ignored: 1 ms ticks. A 10 ms timer would tick at most 21 times here; the bound
    // stays well above that but below 200 so a loaded machine that skips some ticks does not fail it.
    EXPECT_GT(after, 40);
    EXPECT_LE(after, 220);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), after);
    EXPECT_EQ(SysTimerStop(id), 0);
}

TEST_F(SysOsTest, SuspendedTaskWaitsAtItsNextSleepUntilResumed)
{
    static std::atomic<int> laps{0};
    uint32_t id = SysTaskCreate(
        "lap", 66, 0, 16384, 0,
        [](void*) {
            ++g_alive;
            while (!SysTaskAbortRequested()) {
                ++laps;
                SysTaskSleep(2);
            }
            --g_alive;
        },
        nullptr);
    ASSERT_TRUE(waitFor([] { return laps.load() > 3; }));
    ASSERT_EQ(SysTaskSuspend(id), 1);
    EXPECT_EQ(SysTaskIsSuspended(id), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int frozen = laps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(laps.load(), frozen);
    ASSERT_EQ(SysTaskResume(id), 1);
    EXPECT_TRUE(waitFor([&] { return laps.load() > frozen + 3; }));
}
