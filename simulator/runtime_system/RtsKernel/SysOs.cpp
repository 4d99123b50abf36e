/*
 * Runs the kernel's tasks, semaphores, mutexes, events, timers and clocks on host threads. The
 * state sits in fixed pools in one OsState, and handles of tasks, semaphores and events are
 * indexes into them; SysInit empties these pools and belongs before their use. A task is a
 * detached thread with a shared control block: ending and suspending are requests that its own
 * waits and polls notice. Semaphores and mutexes share one pool of counting objects, and an event
 * is a name with a reference count on top of a semaphore. Each pool has its own mutex, none of
 * them recursive.
 */
#include "SysOs.h"

#include "RtsLog.h"
#include "SysSock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A semaphore or mutex of the pool. Both kinds are a count guarded by a host
// mutex and condition, so that waits can time out and can be interrupted when
// the waiting task is asked to end.
struct SyncObj {
    // Guards the fields below. Objects live as long as the process, so a pointer to one stays
    // valid after its slot is freed; alive and generation tell whether it still means the same
    // thing.
    std::mutex m;
    std::condition_variable cv;
    uint32_t count = 0;      // semaphore: free units; mutex: 1 free, 0 held
    uint32_t generation = 0; // changes at deletion, so that waiters give up
    bool alive = false;
};

// Per-thread control block of a task: the cooperative end and suspension.
struct ThreadCtl {
    std::atomic<bool> abort{false};
    std::atomic<bool> suspend{false};
    std::mutex m;
    std::condition_variable cv;
    // Set while the thread waits in waitObj, so that wakeThread can reach the condition it sleeps
    // on.
    std::atomic<SyncObj*> waitingOn{nullptr};
    // Real-time scheduling of the task's due-time waits (SysTaskSleepUntil):
    // whether the thread has it, and since when it runs without waiting
    // (0 while it waits).
    std::atomic<bool> rtRaised{false};
    std::atomic<uint64_t> busySinceNs{0};
    pthread_t thread{};
};

// Set only in threads started by taskTrampoline; other threads have null here and take the plain
// branches of the sleep functions. The thread's own reference keeps the block alive after the slot
// has been freed.
thread_local std::shared_ptr<ThreadCtl> t_ctl;

// Both members are guarded by taskMutex. Functions that need ctl for longer copy the pointer under
// the lock and work on the copy.
struct TaskSlot {
    SysTaskRecord rec;
    std::shared_ptr<ThreadCtl> ctl;
};

// Bookkeeping of one pool entry, guarded by semMutex, whereas the count lives in the SyncObj
// behind its own mutex. ulOwner is the thread id of the last taker, 0 when there is none.
struct SemSlot {
    uint8_t byInUse = 0;
    uint8_t byKind = 0;
    SyncObj* pObj = nullptr;
    uint32_t ulOwner = 0;
};

// The slot owns pszName, allocated with new[]. Copying a fresh EventSlot over it does not free the
// text, so delete it or take it out first.
struct EventSlot {
    char* pszName = nullptr;
    uint8_t byInUse = 0;
    uint32_t ulSem = SYS_INVALID_HANDLE;
    uint32_t ulRefCount = 0;
};

// inUse and the choice of a slot are guarded by timerMutex; stop is atomic because the timer's
// thread reads it without that lock.
struct Timer {
    pthread_t thread{};
    std::atomic<bool> stop{false};
    SYS_TIMER_CALLBACK pfCallback = nullptr;
    uint32_t ulId = 0;
    bool inUse = false;
};

constexpr uint32_t TIMER_MAX = 8;

// The pools live for the whole process and are never destroyed, so that no
// thread can find them gone while the process ends.
struct OsState {
    // Each mutex here guards the group of fields that follows it.
    std::mutex taskMutex;
    bool taskMutexCreated = false;
    TaskSlot tasks[SYS_TASK_MAX];
    uint32_t taskUsed = 0;
    uint32_t taskCounter = 0;

    std::mutex semMutex;
    SemSlot sems[SYS_SEM_MAX];
    SyncObj semObjs[SYS_SEM_MAX];
    uint32_t semUsed = 0;

    std::mutex eventMutex;
    EventSlot events[SYS_EVENT_MAX];
    uint32_t eventUsed = 0;

    std::mutex timerMutex;
    Timer timers[TIMER_MAX];
    uint32_t timerNextId = 1;

    std::mutex tmMutex;
    SysTimeZone zone{0, 0};
    uint32_t startStamp = 0;
    std::atomic<int> initialised{0};
    cpu_set_t processAffinity{};
    bool haveAffinity = false;
};

OsState& os()
{
    static OsState* s = new OsState();
    return *s;
}

// The kernel's thread id, the same number that a task's slot stores as ulThreadId.
uint32_t currentTid()
{
    return static_cast<uint32_t>(gettid());
}

// Locks taskMutex inside both calls, so it must not be used while that mutex is held.
bool callerIsIecTask()
{
    uint32_t idx = SysTaskGetCurrent();
    return idx != SYS_INVALID_HANDLE && SysTaskIsIec(idx);
}

// Never null, so the result can go straight into a "%s".
const char* callerName()
{
    const char* n = SysTaskGetCurrentName();
    return n ? n : "";
}

// Overwrites the bytes, so SysTaskRecord has to stay plain data without constructors or owning
// members.
void clearRecord(SysTaskRecord& r)
{
    std::memset(&r, 0, sizeof r);
}

// Wakes a thread that waits in a sleep, a suspension or a pool object.
void wakeThread(const std::shared_ptr<ThreadCtl>& ctl)
{
    if (!ctl)
        return;
    {
        // Notifying under the mutex closes a gap: a waiter that has just tested its condition but
        // does not sleep yet still holds the mutex, so the notification cannot fall in between.
        // Set the abort or suspend flag before calling this.
        std::lock_guard<std::mutex> lock(ctl->m);
        ctl->cv.notify_all();
    }
    SyncObj* obj = ctl->waitingOn.load();
    if (obj) {
        std::lock_guard<std::mutex> lock(obj->m);
        obj->cv.notify_all();
    }
}

bool selfAborted()
{
    return t_ctl && t_ctl->abort.load();
}

// Waits until pred() holds, the deadline passes (none for an infinite wait),
// the object is deleted or the calling task is asked to end. Returns 0 on
// success or the error number that the caller prints.
template <class Pred>
int waitObj(SyncObj* obj, std::unique_lock<std::mutex>& lock, bool infinite, Clock::time_point deadline,
            Pred pred)
{
    // Remembering the number catches a slot that was deleted and given out again while this thread
    // slept: alive is true once more, but the generation differs.
    uint32_t gen = obj->generation;
    // Published before the abort test below. An end request that arrives too early to see the
    // object has then already set the flag, and the loop finds it.
    if (t_ctl)
        t_ctl->waitingOn.store(obj);
    int rc = 0;
    for (;;) {
        // Deletion is tested first and the abort request after pred(), so a unit that is free is
        // still taken by a task that has been asked to end.
        if (!obj->alive || obj->generation != gen) {
            rc = EINVAL;
            break;
        }
        if (pred())
            break;
        if (selfAborted()) {
            rc = EINTR;
            break;
        }
        if (infinite) {
            // A time-out counts only when the condition still fails; if a unit came free at the
            // last moment, the loop goes round once more and succeeds.
            obj->cv.wait(lock);
        } else if (obj->cv.wait_until(lock, deadline) == std::cv_status::timeout && !pred()) {
            rc = ETIMEDOUT;
            break;
        }
    }
    if (t_ctl)
        t_ctl->waitingOn.store(nullptr);
    return rc;
}

void delSemaphoreError(unsigned line, uint32_t idx)
{
    RtsLogMessage("\n **** line=%u error   Del Semaphore %lu error ***** \n", line,
                  static_cast<unsigned long>(idx));
}

// Hand-over between the creator and the new thread. The thread reports tid, the creator fills the
// slot and sets go. After that the new thread owns the structure and deletes it.
struct TaskStart {
    SYS_TASK_ENTRY pfEntry;
    void* pArg;
    std::shared_ptr<ThreadCtl> ctl;
    std::mutex m;
    std::condition_variable cv;
    uint32_t tid = 0;
    bool go = false;
};

void* taskTrampoline(void* p)
{
    TaskStart* start = static_cast<TaskStart*>(p);
    t_ctl = start->ctl;
    // A new thread inherits the processor mask of its creator, which may have bound itself with
    // SysTaskBindCpu; this puts back the mask that SysInit recorded.
    if (os().haveAffinity)
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &os().processAffinity);
    // Copied out because start is deleted before the entry runs.
    SYS_TASK_ENTRY entry = start->pfEntry;
    void* arg = start->pArg;
    {
        std::unique_lock<std::mutex> lock(start->m);
        start->tid = currentTid();
        start->cv.notify_all();
        // The creator stores our id in the slot first, so that the entry
        // finds itself with SysTaskGetCurrent from its first line on.
        start->cv.wait(lock, [&] { return start->go; });
    }
    delete start;
    entry(arg);
    {
        // The guard no longer reaches this thread once it ends.
        std::lock_guard<std::mutex> lock(os().taskMutex);
        t_ctl->rtRaised = false;
    }
    t_ctl.reset();
    return nullptr;
}

// Creates the thread; returns its id or 0.
uint32_t SYSInnerTaskCreateExt(uint32_t ulPriority, uint8_t byProcessor, uint32_t ulStackSize,
                               SYS_TASK_ENTRY pfEntry, void* pArg, std::shared_ptr<ThreadCtl> ctl,
                               TaskStart** ppStart)
{
    // Only the sign of the native number is used; 128 to 254 are the values turned down here.
    if (SysTaskPriorityToNative(static_cast<int32_t>(ulPriority)) < 0) {
        RtsLogMessage("TaskCreateExt priority=%d illigel!\n", static_cast<int>(ulPriority));
        return 0;
    }
    if (byProcessor > 1) {
        RtsLogMessage("TaskCreateExt cpuid err!\n");
        return 0;
    }
    if (ulStackSize > 0x80000) {
        RtsLogMessage("TaskCreateExt stack size over!\n");
        return 0;
    }
    if (ulStackSize < 4096)
        ulStackSize = 4096;
    // The stack size is checked as the controller does; the host thread gets
    // the host's default stack, which the sanitizers need.
    auto* start = new TaskStart();
    start->pfEntry = pfEntry;
    start->pArg = pArg;
    start->ctl = std::move(ctl);
    pthread_t th;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int err = pthread_create(&th, &attr, taskTrampoline, start);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        RtsLogMessage("TaskCreateExt error=%d!\n", err);
        // No thread exists in this case, so the creator still owns start.
        delete start;
        return 0;
    }
    uint32_t tid;
    {
        std::unique_lock<std::mutex> lock(start->m);
        // On return the new thread is parked in taskTrampoline until releaseStart, and the caller
        // must call that for every non-zero result.
        start->cv.wait(lock, [&] { return start->tid != 0; });
        tid = start->tid;
    }
    RtsLogMessage("\n\n    SYSInnerTaskCreateExt: handle:%d, threadId:%d\n\n",
                  static_cast<int>(static_cast<uint32_t>(th)), static_cast<int>(tid));
    *ppStart = start;
    return tid;
}

// Do not touch start after this call: the released thread deletes it.
void releaseStart(TaskStart* start)
{
    std::lock_guard<std::mutex> lock(start->m);
    start->go = true;
    start->cv.notify_all();
}

} // namespace

// ---------------------------------------------------------------------------
// Start and end

int SysInit()
{
    OsState& s = os();
    {
        std::lock_guard<std::mutex> lock(s.taskMutex);
        for (auto& t : s.tasks) {
            clearRecord(t.rec);
            t.ctl.reset();
        }
        s.taskUsed = 0;
        s.taskCounter = 0;
        s.taskMutexCreated = true;
    }
    SysSockPoolInit();
    {
        std::lock_guard<std::mutex> lock(s.semMutex);
        for (uint32_t i = 0; i < SYS_SEM_MAX; ++i) {
            s.sems[i] = SemSlot();
            std::lock_guard<std::mutex> objLock(s.semObjs[i].m);
            s.semObjs[i].alive = false;
            // Threads still waiting from an earlier use see the new number and return EINVAL
            // instead of waiting on an object that has been emptied.
            ++s.semObjs[i].generation;
            s.semObjs[i].cv.notify_all();
        }
        s.semUsed = 0;
    }
    {
        std::lock_guard<std::mutex> lock(s.eventMutex);
        for (auto& e : s.events) {
            delete[] e.pszName;
            e = EventSlot();
        }
        s.eventUsed = 0;
    }
    CPU_ZERO(&s.processAffinity);
    // Records the mask of the thread that calls SysInit; tasks and timer threads are given it when
    // they start.
    s.haveAffinity = sched_getaffinity(0, sizeof(cpu_set_t), &s.processAffinity) == 0;
    s.initialised = 1;
    return 1;
}

int SysExit()
{
    // Only the flag changes; the pools keep their content until the next SysInit.
    os().initialised = 0;
    return 1;
}

int SysIsInitialised()
{
    return os().initialised.load();
}

int SysHasFeature(uint32_t ulFeature)
{
    return (ulFeature == 1 || ulFeature == 2 || ulFeature == 6) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Tasks

int SysTaskPriorityToNative(int32_t p)
{
    if (p < 0 || p > 255)
        return -1;
    if (p <= 4)
        return 255 - p;
    if (p <= 15)
        return 191 - p;
    if (p <= 127)
        return 159 - p;
    if (p <= 254)
        return -1;
    return 0;
}

// Works in four steps: claim a slot under the lock, start the thread without it, store the thread
// id in the slot, then release the thread into its entry. The lock is dropped in between because
// the thread start can take time and its failure path calls SysFreeTaskBuf, which locks again.
uint32_t SysTaskCreate(const char* pszName, uint32_t ulPriority, uint8_t byProcessor, uint32_t ulStackSize,
                       uint32_t ulCycle, SYS_TASK_ENTRY pfEntry, void* pArg)
{
    OsState& s = os();
    uint32_t idx = SYS_INVALID_HANDLE;
    auto ctl = std::make_shared<ThreadCtl>();
    {
        std::lock_guard<std::mutex> lock(s.taskMutex);
        for (uint32_t i = 0; i < SYS_TASK_MAX; ++i) {
            if (!s.tasks[i].rec.byInUse) {
                idx = i;
                break;
            }
        }
        if (idx == SYS_INVALID_HANDLE) {
            RtsLogMessage("\n **** line=%u error   Create Task FULL ***** \n", static_cast<unsigned>(__LINE__));
            RtsLogMessage("Task ID is Full!\n");
            return SYS_INVALID_HANDLE;
        }
        SysTaskRecord& r = s.tasks[idx].rec;
        clearRecord(r);
        // Marks the slot taken before the lock is released, so that a creation running in parallel
        // picks another one.
        r.byInUse = 1;
        // The counter runs from 1 to 255 and then starts at 1 again, so it always fits the three
        // digits added to the name.
        if (s.taskCounter > 254)
            s.taskCounter = 0;
        ++s.taskCounter;
        ++s.taskUsed;
        r.ulIndex = idx;
        std::strncpy(r.szName, pszName ? pszName : "", SYS_TASK_NAME_LEN - 1);
        r.szName[SYS_TASK_NAME_LEN - 1] = '\0';
        size_t len = std::strlen(r.szName);
        // The counter is appended to the name: "PLC" with the counter at 7 becomes "PLC007". The
        // digits start at offset 76 at the latest, and snprintf is bounded by what is left of the
        // buffer.
        size_t at = len > 75 ? 76 : len;
        std::snprintf(r.szName + at, SYS_TASK_NAME_LEN - at, "%03d", static_cast<int>(s.taskCounter));
        r.lReserved = -1;
        // 0 and 1 both give a cycle of 1.
        r.ulCycle = ulCycle < 2 ? 1 : ulCycle;
        uint32_t prio = ulPriority & 0xFF;
        r.ulPriority = prio;
        // A task counts as IEC when its priority is 32 to 63 and it asks for processor 1. The mark
        // is set here only; SysTaskSetPriority leaves it alone.
        r.byIecTask = (prio >= 32 && prio <= 63 && byProcessor == 1) ? 1 : 0;
        s.tasks[idx].ctl = ctl;
    }
    TaskStart* start = nullptr;
    uint32_t tid = SYSInnerTaskCreateExt(ulPriority & 0xFF, byProcessor, ulStackSize, pfEntry, pArg, ctl, &start);
    char name[SYS_TASK_NAME_LEN];
    {
        std::lock_guard<std::mutex> lock(s.taskMutex);
        s.tasks[idx].rec.ulThreadId = tid;
        // A copy, so that the log lines below need no lock.
        std::memcpy(name, s.tasks[idx].rec.szName, sizeof name);
    }
    if (tid == 0) {
        RtsLogMessage("[Err]SysTaskCreate err! name:%s tid:0x%x\n", name, currentTid());
        SysFreeTaskBuf(idx);
        return SYS_INVALID_HANDLE;
    }
    RtsLogMessage("[%s %d]uiTask=%d,Name:%s\n", "SysTaskCreate", __LINE__, static_cast<int>(idx), name);
    releaseStart(start);
    return idx;
}

int SysFreeTaskBuf(uint32_t ulIndex)
{
    OsState& s = os();
    if (!s.taskMutexCreated || ulIndex >= SYS_TASK_MAX) {
        RtsLogMessage("SysFreeTaskBuf Err! name:%s\n", ulIndex < SYS_TASK_MAX ? s.tasks[ulIndex].rec.szName : "");
        return 0;
    }
    std::lock_guard<std::mutex> lock(s.taskMutex);
    SysTaskRecord& r = s.tasks[ulIndex].rec;
    r.ulIndex = SYS_INVALID_HANDLE;
    r.lReserved = -1;
    r.sReserved = -1;
    r.ulSuspended = 0;
    std::memset(r.szName, 0, sizeof r.szName);
    r.ulThreadId = 0;
    // Freeing a slot that is already free must not lower the count a second time.
    if (r.byInUse && s.taskUsed > 0)
        --s.taskUsed;
    r.byInUse = 0;
    // Drops only the slot's reference. A thread that is still running keeps the control block
    // through t_ctl and can go on reading its abort flag.
    s.tasks[ulIndex].ctl.reset();
    return 1;
}

namespace {

// Asks the slot's thread to end and frees the slot; false for a bad index.
bool stopTaskSlot(uint32_t ulIndex)
{
    std::shared_ptr<ThreadCtl> ctl;
    {
        std::lock_guard<std::mutex> lock(os().taskMutex);
        if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse)
            return false;
        ctl = os().tasks[ulIndex].ctl;
    }
    if (ctl) {
        // The order matters: the flags are set before the wake-up, so the woken thread sees them.
        // Suspension is lifted as well. The thread is not killed; it ends when its code acts on
        // the request.
        ctl->abort = true;
        ctl->suspend = false;
        wakeThread(ctl);
    }
    // The slot is free from here on, although the thread may run a little longer;
    // SysTaskGetCurrent then no longer finds it.
    SysFreeTaskBuf(ulIndex);
    return true;
}

} // namespace

int SysTaskDestroy(uint32_t ulIndex)
{
    if (!stopTaskSlot(ulIndex)) {
        char name[SYS_TASK_NAME_LEN] = "";
        if (ulIndex < SYS_TASK_MAX) {
            std::lock_guard<std::mutex> lock(os().taskMutex);
            std::memcpy(name, os().tasks[ulIndex].rec.szName, sizeof name);
        }
        RtsLogMessage("[Err]SysTaskDestroy Err %s!\n", name);
        return 0;
    }
    return 1;
}

int SysTaskDestroyForce(uint32_t ulIndex)
{
    if (!stopTaskSlot(ulIndex)) {
        RtsLogMessage("[Err]SysTaskDestroyForce Err %lu!\n", static_cast<unsigned long>(ulIndex));
        return 0;
    }
    return 1;
}

// Does not return on success: the slot is freed and then the calling thread exits. SysTaskEndSelf
// passes the caller's own index.
int SysTaskEnd(uint32_t, uint32_t ulIndex)
{
    uint32_t tid = 0;
    bool used = false;
    {
        std::lock_guard<std::mutex> lock(os().taskMutex);
        used = ulIndex < SYS_TASK_MAX && os().tasks[ulIndex].rec.byInUse;
        if (used)
            tid = os().tasks[ulIndex].rec.ulThreadId;
    }
    if (!used) {
        RtsLogMessage("[Err]SysTaskEnd Err %lu!\n", static_cast<unsigned long>(ulIndex));
        return 0;
    }
    SysFreeTaskBuf(ulIndex);
    RtsLogMessage("\n\nSysTaskEnd: ulTaskId=%d,hHandle = %d(%d)\n\n", static_cast<int>(ulIndex),
                  static_cast<int>(tid), static_cast<int>(currentTid()));
    // Released by hand before the thread leaves; the slot's reference is already gone, so
    // realTimeGuard cannot reach this thread any more.
    t_ctl.reset();
    pthread_exit(nullptr);
}

void SysTaskEndSelf()
{
    uint32_t self = SysTaskGetCurrent();
    // A thread without a slot simply returns from here and goes on running.
    if (self != SYS_INVALID_HANDLE)
        SysTaskEnd(0, self);
}

int SysTaskSuspend(uint32_t ulIndex)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse || !os().tasks[ulIndex].ctl) {
        RtsLogMessage("SysTaskSuspend failed\n");
        return 0;
    }
    // A request only: the task stops at its next SysTaskPoll, or at the end of its next
    // SysTaskSleep or SysTaskSleepUntil. Code between those points runs on.
    os().tasks[ulIndex].ctl->suspend = true;
    os().tasks[ulIndex].rec.ulSuspended = 1;
    return 1;
}

int SysTaskResume(uint32_t ulIndex)
{
    std::shared_ptr<ThreadCtl> ctl;
    {
        std::lock_guard<std::mutex> lock(os().taskMutex);
        if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse)
            return 0;
        ctl = os().tasks[ulIndex].ctl;
    }
    if (!ctl)
        return 0;
    ctl->suspend = false;
    {
        std::lock_guard<std::mutex> lock(os().taskMutex);
        // The lock was released in the meantime, so the slot may belong to another task by now;
        // comparing the control block keeps that task's mark untouched.
        if (os().tasks[ulIndex].ctl == ctl)
            os().tasks[ulIndex].rec.ulSuspended = 0;
    }
    wakeThread(ctl);
    return 1;
}

int SysTaskIsSuspended(uint32_t ulIndex)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse) {
        RtsLogMessage("[Err]SysTaskDestroy Err %lu!\n", static_cast<unsigned long>(ulIndex));
        return 0;
    }
    // Reports the request, not whether the task has already reached a point where it stops.
    return os().tasks[ulIndex].rec.ulSuspended ? 1 : 0;
}

bool SysTaskAbortRequested()
{
    return selfAborted();
}

// Blocks while the task is suspended. False means that the task has been asked to end and should
// return; threads outside the pool get true at once.
bool SysTaskPoll()
{
    if (!t_ctl)
        return true;
    std::unique_lock<std::mutex> lock(t_ctl->m);
    t_ctl->cv.wait(lock, [] { return !t_ctl->suspend.load() || t_ctl->abort.load(); });
    return !t_ctl->abort.load();
}

void SysTaskSleep(uint32_t ulMs)
{
    if (!t_ctl) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ulMs));
        return;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(ulMs);
    std::unique_lock<std::mutex> lock(t_ctl->m);
    // The condition tests only the abort flag, so the wake-up sent by SysTaskResume does not cut a
    // sleep short.
    t_ctl->cv.wait_until(lock, deadline, [] { return t_ctl->abort.load(); });
    // A suspension takes effect here, when the sleep is over.
    t_ctl->cv.wait(lock, [] { return !t_ctl->suspend.load() || t_ctl->abort.load(); });
}

namespace {

// How long before its due time a task's absolute sleep wakes: the rest is a
// bounded wait on the clock, so that the guest's timer latency (tens of
// microseconds) does not go into the period.
constexpr uint64_t kEarlyWakeNs = 50000;
// The real-time priority of a task thread that waits for due times, and of
// the guard that takes it back.
constexpr int kWakePriority = 10;
// The longest a task thread keeps real-time priority without waiting: a
// cycle that runs longer goes on under the ordinary policy (until its next
// due-time wait), so that a long or endless cycle never holds a core
// against the rest of the machine.
constexpr uint64_t kRealTimeRunNs = 10000000;

// Set at the first refusal and never cleared, so the process tries once and logs once.
std::atomic<bool> g_rtRefused{false};

// Takes real-time scheduling back from task threads that ran longer than
// kRealTimeRunNs without waiting; runs above their priority.
void* realTimeGuard(void*)
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    sched_param rt{};
    // One above the tasks, so that it can interrupt a busy real-time task even when both share one
    // core.
    rt.sched_priority = kWakePriority + 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt);
    for (;;) {
        // Looks every 2 ms, so a cycle loses its priority roughly 10 to 12 ms after it began.
        struct timespec ts{0, 2000000};
        nanosleep(&ts, nullptr);
        const uint64_t now = SysTimeGetNs();
        // Holding the lock keeps the raw control block pointer and its thread handle valid:
        // taskTrampoline clears rtRaised under the same mutex before its thread ends.
        std::lock_guard<std::mutex> lock(os().taskMutex);
        for (uint32_t i = 0; i < SYS_TASK_MAX; ++i) {
            ThreadCtl* c = os().tasks[i].ctl.get();
            if (!c || !c->rtRaised.load())
                continue;
            const uint64_t since = c->busySinceNs.load();
            // 0 means that the task is waiting. Clearing rtRaised lets the next SysTaskSleepUntil
            // raise the thread again.
            if (since != 0 && now > since + kRealTimeRunNs && c->rtRaised.exchange(false)) {
                sched_param other{};
                pthread_setschedparam(c->thread, SCHED_OTHER, &other);
            }
        }
    }
    return nullptr;
}

// Real-time scheduling (SCHED_FIFO at a modest priority) for a task thread
// that waits for due times, where the process may use it: the wake-up and
// the cycle's start then do not wait behind ordinary threads. The server
// and online threads keep their priority; the guard above bounds how long a
// cycle keeps it. Refused: the ordinary policy, with one debug line.
void raiseForDueTimes(ThreadCtl& c)
{
    if (c.rtRaised.load() || g_rtRefused.load(std::memory_order_relaxed))
        return;
    int policy = SCHED_OTHER;
    sched_param own{};
    if (pthread_getschedparam(pthread_self(), &policy, &own) != 0 || policy != SCHED_OTHER)
        return; // a thread with a policy of its own keeps it
    static std::once_flag s_guard;
    static bool s_guardRunning = false;
    // The guard is started before any task is raised. If its thread cannot be created, the EAGAIN
    // below counts as a refusal, so no task gets real-time priority without a guard.
    std::call_once(s_guard, [] {
        pthread_t th;
        s_guardRunning = pthread_create(&th, nullptr, realTimeGuard, nullptr) == 0;
        if (s_guardRunning)
            pthread_detach(th);
    });
    sched_param rt{};
    rt.sched_priority = kWakePriority;
    const int rc = s_guardRunning ? pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) : EAGAIN;
    if (rc == 0) {
        // Stored before rtRaised becomes true, because the guard uses the handle as soon as it
        // sees the flag.
        c.thread = pthread_self();
        c.rtRaised = true;
    } else if (!g_rtRefused.exchange(true)) {
        RtsLogMessage("[Dbg]SysTaskSleepUntil: real-time scheduling refused (%s), ordinary policy\n", strerror(rc));
    }
}

} // namespace

void SysTaskSleepUntil(uint64_t ullDeadlineNs)
{
    if (!t_ctl) {
        struct timespec ts;
        ts.tv_sec = static_cast<time_t>(ullDeadlineNs / 1000000000u);
        ts.tv_nsec = static_cast<long>(ullDeadlineNs % 1000000000u);
        // clock_nanosleep returns the error number itself. The deadline is absolute, so starting
        // again after a signal does not lengthen the sleep.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
        return;
    }
    // A task waits on its control block so that an end request wakes it. The
    // wait's deadline is absolute on the monotonic clock (the steady clock is
    // CLOCK_MONOTONIC, and the condition waits on it with
    // pthread_cond_clockwait): the same wake-up as clock_nanosleep with
    // TIMER_ABSTIME. It wakes a little early and waits the rest on the clock;
    // that wait is at most kEarlyWakeNs and ends on an end request too.
    raiseForDueTimes(*t_ctl);
    t_ctl->busySinceNs = 0;
    // The test avoids an unsigned wrap: a deadline of 30000 gives 0 and not a huge time, while
    // 1000000000 gives 999950000.
    const uint64_t early = ullDeadlineNs > kEarlyWakeNs ? ullDeadlineNs - kEarlyWakeNs : 0;
    const Clock::time_point wake{std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(static_cast<int64_t>(early)))};
    {
        std::unique_lock<std::mutex> lock(t_ctl->m);
        t_ctl->cv.wait_until(lock, wake, [] { return t_ctl->abort.load(); });
    }
    // The wait covers the last 50 microseconds. A deadline already past skips both waits, but a
    // suspension is still honoured below.
    while (!t_ctl->abort.load(std::memory_order_relaxed) && SysTimeGetNs() < ullDeadlineNs) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(t_ctl->m);
    t_ctl->cv.wait(lock, [] { return !t_ctl->suspend.load() || t_ctl->abort.load(); });
    // The guard measures the cycle from here. At least 1 is stored, since 0 is the mark for
    // waiting.
    t_ctl->busySinceNs = std::max<uint64_t>(SysTimeGetNs(), 1);
}

uint32_t SysGetCurrentThreadId()
{
    return currentTid();
}

// Searches the table for the caller's thread id. It locks taskMutex, so it must not be called with
// that mutex held. Threads outside the pool, and tasks whose slot has been freed, get
// SYS_INVALID_HANDLE.
uint32_t SysTaskGetCurrent()
{
    uint32_t tid = currentTid();
    std::lock_guard<std::mutex> lock(os().taskMutex);
    for (uint32_t i = 0; i < SYS_TASK_MAX; ++i) {
        if (os().tasks[i].rec.byInUse && os().tasks[i].rec.ulThreadId == tid)
            return i;
    }
    return SYS_INVALID_HANDLE;
}

const char* SysTaskGetCurrentName()
{
    uint32_t idx = SysTaskGetCurrent();
    if (idx == SYS_INVALID_HANDLE)
        return nullptr;
    // Points into the slot itself, so the text is emptied when the slot is freed; copy it if it
    // has to last longer.
    return os().tasks[idx].rec.szName;
}

uint32_t SysTaskGetThreadId(uint32_t ulIndex)
{
    if (ulIndex >= SYS_TASK_MAX)
        return 0;
    std::lock_guard<std::mutex> lock(os().taskMutex);
    return os().tasks[ulIndex].rec.ulThreadId;
}

int SysTaskGetInfo(uint32_t ulIndex, SysTaskRecord* pRecord)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    if (!pRecord || ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse)
        return 0;
    *pRecord = os().tasks[ulIndex].rec;
    return 1;
}

int SysGetTskName(uint32_t ulIndex, char* pszBuffer)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    if (!pszBuffer || ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse) {
        RtsLogMessage("[Err]SysGetTskName Err %d!\n", static_cast<int>(ulIndex));
        return 0;
    }
    // Copies the whole array, so the buffer needs SYS_TASK_NAME_LEN bytes however short the name
    // is.
    std::memcpy(pszBuffer, os().tasks[ulIndex].rec.szName, SYS_TASK_NAME_LEN);
    return 1;
}

int SysTaskNameExists(const char* pszName)
{
    if (!pszName)
        return 0;
    std::lock_guard<std::mutex> lock(os().taskMutex);
    for (auto& t : os().tasks) {
        // Compares with the stored name, which includes the three digits, and with regard to case:
        // "PLC" does not match the task "PLC007".
        if (t.rec.byInUse && std::strcmp(t.rec.szName, pszName) == 0)
            return 1;
    }
    return 0;
}

int SysTaskIsIec(uint32_t ulIndex)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    return ulIndex < SYS_TASK_MAX && os().tasks[ulIndex].rec.byInUse && os().tasks[ulIndex].rec.byIecTask;
}

int SysTaskSetPriority(uint32_t ulIndex, uint32_t ulPriority)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse)
        return 0;
    // Only the low eight bits count: 0x120 becomes 0x20, which is 32.
    uint32_t prio = ulPriority & 0xFF;
    os().tasks[ulIndex].rec.ulPriority = prio;
    if (SysTaskPriorityToNative(static_cast<int32_t>(prio)) < 0) {
        RtsLogMessage(" task priority=%u illigel!\n", prio);
        return 0;
    }
    // Host threads all run with the normal time-sharing policy; the number is
    // kept and reported.
    return 1;
}

uint8_t SysTaskGetPriority(uint32_t ulIndex)
{
    std::lock_guard<std::mutex> lock(os().taskMutex);
    // An invalid index gives 0, which is also a valid priority.
    if (ulIndex >= SYS_TASK_MAX || !os().tasks[ulIndex].rec.byInUse)
        return 0;
    return static_cast<uint8_t>(os().tasks[ulIndex].rec.ulPriority);
}

int SysTaskBindCpu(uint32_t ulProcessor)
{
    // Applies to the calling thread. The remainder keeps the shift in range and the mask leaves 16
    // processors: 33 becomes 1, while 16 to 31 give an empty mask and fail below.
    uint32_t mask = (1u << (ulProcessor % 32)) & 0xFFFFu;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 16; ++cpu) {
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    }
    if (mask == 0 || pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        RtsLogMessage("[Err]pthread_affinity_set failed\r\n");
        return 0;
    }
    return 1;
}

uint32_t SysCallFunction(uint32_t (*pfFunction)())
{
    return pfFunction ? pfFunction() : 0;
}

int SysExceptionHandler(uint32_t, uint32_t)
{
    return 2;
}

// ---------------------------------------------------------------------------
// Semaphores and mutexes

uint32_t SysAllocSemBuf()
{
    // Asked before semMutex is taken, so that taskMutex is never locked inside it here.
    bool iec = callerIsIecTask();
    OsState& s = os();
    std::lock_guard<std::mutex> lock(s.semMutex);
    uint32_t idx = SYS_INVALID_HANDLE;
    for (uint32_t i = 0; i < SYS_SEM_MAX; ++i) {
        if (!s.sems[i].byInUse) {
            idx = i;
            break;
        }
    }
    // IEC tasks may not use the last SYS_SEM_RESERVED slots, which stay for the other threads;
    // those may fill the pool completely.
    if (idx == SYS_INVALID_HANDLE || (iec && SYS_SEM_MAX - s.semUsed <= SYS_SEM_RESERVED)) {
        RtsLogMessage("\n **** line=%u error   Create Semaphore FULL ***** \n", static_cast<unsigned>(__LINE__));
        return SYS_INVALID_HANDLE;
    }
    s.sems[idx].byInUse = 1;
    s.sems[idx].pObj = &s.semObjs[idx];
    s.sems[idx].ulOwner = 0;
    ++s.semUsed;
    return idx;
}

int SysFreeSemBuf(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX) {
        RtsLogMessage("SysFreeSemBuf: invalid semaphore handle\n");
        return 0;
    }
    OsState& s = os();
    std::lock_guard<std::mutex> lock(s.semMutex);
    // Clears the bookkeeping only. SysSemDelete makes the object itself invalid and wakes its
    // waiters before it comes here.
    s.sems[ulIndex] = SemSlot();
    if (s.semUsed == 0)
        RtsLogMessage("\n **** line=%u error   Del Semaphore Repeat ***** \n", static_cast<unsigned>(__LINE__));
    else
        --s.semUsed;
    return 1;
}

uint32_t SysSemUsedCount()
{
    std::lock_guard<std::mutex> lock(os().semMutex);
    return os().semUsed;
}

namespace {

// The slot's object when the slot is in use and of the given kind.
SyncObj* slotObject(uint32_t idx, uint8_t kind)
{
    // The index must have been range-checked by the caller. The lock is released on return, so the
    // slot may be deleted right afterwards.
    std::lock_guard<std::mutex> lock(os().semMutex);
    const SemSlot& slot = os().sems[idx];
    if (!slot.byInUse || slot.byKind != kind)
        return nullptr;
    return slot.pObj;
}

void setOwner(uint32_t idx, uint32_t owner)
{
    std::lock_guard<std::mutex> lock(os().semMutex);
    os().sems[idx].ulOwner = owner;
}

// Takes one unit of a semaphore; ulMs SYS_WAIT_FOREVER waits without limit.
int semTake(uint32_t idx, uint32_t ulMs)
{
    SyncObj* obj = slotObject(idx, SYS_SEM_KIND_SEM);
    if (!obj)
        return -1;
    std::unique_lock<std::mutex> lock(obj->m);
    // The deadline is worked out for an endless wait too, but waitObj does not look at it then.
    int rc = waitObj(obj, lock, ulMs == SYS_WAIT_FOREVER, Clock::now() + std::chrono::milliseconds(ulMs),
                     [&] { return obj->count > 0; });
    if (rc != 0)
        return rc;
    --obj->count;
    // Lock order: SysInit takes an object's mutex while it holds semMutex, so semMutex must never
    // be taken with an object's mutex held. Hence the unlock before setOwner.
    lock.unlock();
    setOwner(idx, currentTid());
    return 0;
}

// Gives one unit back; EOVERFLOW when the count is at its maximum.
int semGive(uint32_t idx)
{
    SyncObj* obj = slotObject(idx, SYS_SEM_KIND_SEM);
    if (!obj)
        return -1;
    {
        std::lock_guard<std::mutex> lock(obj->m);
        // The count is limited like that of a host semaphore; at the limit nothing changes and no
        // waiter is woken.
        if (obj->count >= SYS_SEM_COUNT_MAX)
            return EOVERFLOW;
        ++obj->count;
        obj->cv.notify_one();
    }
    setOwner(idx, 0);
    return 0;
}

// Readies a fresh slot's object: one free unit (a free mutex) and its kind.
SyncObj* activateSlot(uint32_t idx, uint8_t kind)
{
    SyncObj* obj = &os().semObjs[idx];
    {
        std::lock_guard<std::mutex> lock(obj->m);
        obj->count = 1;
        obj->alive = true;
        // A new generation also turns away threads left from the slot's previous use, which would
        // otherwise take alive for their own object.
        ++obj->generation;
    }
    // The kind is set last, when the object is ready to be used.
    std::lock_guard<std::mutex> lock(os().semMutex);
    os().sems[idx].byKind = kind;
    return obj;
}

} // namespace

uint32_t SysSemCreate()
{
    uint32_t idx = SysAllocSemBuf();
    if (idx == SYS_INVALID_HANDLE) {
        RtsLogMessage("No blank buf for sem\r\n");
        return SYS_INVALID_HANDLE;
    }
    // A new semaphore starts with one free unit, so the first SysSemEnter passes without waiting
    // and it can serve as a lock straight away.
    SyncObj* obj = activateSlot(idx, SYS_SEM_KIND_SEM);
    RtsLogMessage("\t ulIndex = %lu, Sem = %lx\r\n", static_cast<unsigned long>(idx),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(obj)));
    return idx;
}

int SysSemDelete(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX) {
        RtsLogMessage("SysSemDelete: invalid semaphore handle\r\n");
        return 0;
    }
    SyncObj* obj = slotObject(ulIndex, SYS_SEM_KIND_SEM);
    if (!obj) {
        delSemaphoreError(__LINE__, ulIndex);
        return 0;
    }
    {
        // Waiters are told before the slot is freed. They wake, see the changed generation and
        // return EINVAL to their callers.
        std::lock_guard<std::mutex> lock(obj->m);
        obj->alive = false;
        ++obj->generation;
        obj->cv.notify_all();
    }
    return SysFreeSemBuf(ulIndex);
}

namespace {

// The answer of an enter or leave: 1, or 0 with the line of the failure.
int semAnswer(int rc, uint32_t idx, unsigned line, const char* failFormat)
{
    // Negative means that the slot is unused or of another kind; positive is the error number of
    // the wait or the give. The format must take the index as %lu and the number as %d, in this
    // order.
    if (rc < 0) {
        delSemaphoreError(line, idx);
        return 0;
    }
    if (rc != 0) {
        RtsLogMessage(failFormat, static_cast<unsigned long>(idx), rc);
        return 0;
    }
    return 1;
}

} // namespace

int SysSemEnter(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX) {
        RtsLogMessage("SysSemEnter: invalid semaphore handle\n");
        return 0;
    }
    return semAnswer(semTake(ulIndex, SYS_WAIT_FOREVER), ulIndex, __LINE__,
                     "sem_wait failed, ulIndex = %lu, errno = %d\r\n");
}

int SysSemLeave(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX) {
        RtsLogMessage("SysSemLeave: invalid semaphore handle\n");
        return 0;
    }
    return semAnswer(semGive(ulIndex), ulIndex, __LINE__, "sem_post failed, ulIndex = %lu, errno = %d\r\n");
}

int SysSemIsOwner(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX)
        return 0;
    std::lock_guard<std::mutex> lock(os().semMutex);
    // With several units the owner is the last thread that took one, and any give sets it back to
    // 0.
    return os().sems[ulIndex].byInUse && os().sems[ulIndex].ulOwner == currentTid();
}

uint32_t SysSemFindByOwner(uint32_t ulThreadId)
{
    // 0 marks a slot without an owner, so searching for it would find any free semaphore.
    if (ulThreadId == 0)
        return SYS_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(os().semMutex);
    for (uint32_t i = 0; i < SYS_SEM_MAX; ++i) {
        if (os().sems[i].byInUse && os().sems[i].ulOwner == ulThreadId)
            return i;
    }
    return SYS_INVALID_HANDLE;
}

int SysSemGetKind(uint32_t ulIndex)
{
    if (ulIndex >= SYS_SEM_MAX)
        return -1;
    std::lock_guard<std::mutex> lock(os().semMutex);
    return os().sems[ulIndex].byInUse ? os().sems[ulIndex].byKind : -1;
}

int SysMutexCreate(SYS_MUTEX* pMutex)
{
    if (!pMutex) {
        RtsLogMessage("SysMutexCreate: invalid semaphore handle\r\n");
        return 0;
    }
    uint32_t idx = SysAllocSemBuf();
    if (idx == SYS_INVALID_HANDLE) {
        RtsLogMessage("No blank buf for mutex\r\n");
        return 0;
    }
    // The caller's handle stays invalid until the object behind it is ready.
    pMutex->ulIndex = SYS_INVALID_HANDLE;
    activateSlot(idx, SYS_SEM_KIND_MUTEX);
    pMutex->ulIndex = idx;
    return 1;
}

// A time-out of 0 tries once, a negative one waits without limit, and a positive one waits that
// many milliseconds. The mutex is not recursive: it counts as held for its own holder too, so a
// second lock fails or waits like anyone else's.
int SysMutexLock(SYS_MUTEX* pMutex, int32_t lTimeoutMs)
{
    if (!pMutex) {
        RtsLogMessage("SysMutexLock: invalid semaphore handle\r\n");
        return 0;
    }
    uint32_t idx = pMutex->ulIndex;
    if (idx >= SYS_SEM_MAX) {
        RtsLogMessage("SysMutexLock: invalid semaphore handle2\r\n");
        return 0;
    }
    SyncObj* obj = slotObject(idx, SYS_SEM_KIND_MUTEX);
    if (!obj) {
        delSemaphoreError(__LINE__, idx);
        return 0;
    }
    std::unique_lock<std::mutex> lock(obj->m);
    int rc;
    const char* what;
    if (lTimeoutMs == 0) {
        // The object's mutex is already held, so this test and the taking below form one step.
        rc = obj->alive && obj->count == 1 ? 0 : EBUSY;
        what = "pthread_mutex_trylock failed, iRet = %d\r\n";
    } else if (lTimeoutMs < 0) {
        rc = waitObj(obj, lock, true, Clock::time_point(), [&] { return obj->count == 1; });
        what = "pthread_mutex_lock failed, iRet = %d\r\n";
    } else {
        // Returns as soon as the mutex is free, or when the time is up.
        rc = waitObj(obj, lock, false, Clock::now() + std::chrono::milliseconds(lTimeoutMs),
                     [&] { return obj->count == 1; });
        what = "pthread_mutex_lock2 failed, iRet = %d\r\n";
    }
    if (rc != 0) {
        lock.unlock();
        RtsLogMessage(what, rc);
        return 0;
    }
    obj->count = 0;
    lock.unlock();
    setOwner(idx, currentTid());
    return 1;
}

int SysMutexUnLock(SYS_MUTEX* pMutex)
{
    if (!pMutex) {
        RtsLogMessage("SysMutexUnLock: invalid semaphore handle\r\n");
        return 0;
    }
    uint32_t idx = pMutex->ulIndex;
    if (idx >= SYS_SEM_MAX) {
        RtsLogMessage("SysMutexUnLock: invalid semaphore handle2\r\n");
        return 0;
    }
    SyncObj* obj = slotObject(idx, SYS_SEM_KIND_MUTEX);
    if (!obj) {
        // A copy of the slot taken under the lock, so that the values in the log line belong
        // together.
        SemSlot slot;
        {
            std::lock_guard<std::mutex> lock(os().semMutex);
            slot = os().sems[idx];
        }
        RtsLogMessage("\n **** line=%u error Del Semaphore addr:0x%lx, index:%lu flag:%u type:%u sem:0x%lx error ***** \n",
                      static_cast<unsigned>(__LINE__), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pMutex)),
                      static_cast<unsigned long>(idx), slot.byInUse, slot.byKind,
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(slot.pObj)));
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(obj->m);
        // A count other than 0 means that the mutex is not held; unlocking it then is reported as
        // EPERM and changes nothing.
        if (obj->count != 0) {
            RtsLogMessage("pthread_mutex_unlock failed, iRet = %d\r\n", EPERM);
            return 0;
        }
        obj->count = 1;
        obj->cv.notify_one();
    }
    setOwner(idx, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Events

uint32_t SysEventCreate(const char* pszName)
{
    OsState& s = os();
    uint32_t idx = SYS_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(s.eventMutex);
        // Events with a null or empty name are never shared; each call gets a slot of its own.
        if (pszName && *pszName) {
            for (uint32_t i = 0; i < SYS_EVENT_MAX; ++i) {
                if (s.events[i].byInUse && s.events[i].pszName && strcasecmp(s.events[i].pszName, pszName) == 0) {
                    ++s.events[i].ulRefCount;
                    return i;
                }
            }
        }
        for (uint32_t i = 0; i < SYS_EVENT_MAX; ++i) {
            if (!s.events[i].byInUse) {
                idx = i;
                break;
            }
        }
        if (idx == SYS_INVALID_HANDLE) {
            RtsLogMessage("SysEventCreate failed 1\n");
            return SYS_INVALID_HANDLE;
        }
        std::string name = pszName ? pszName : "";
        EventSlot& e = s.events[idx];
        e.pszName = new char[name.size() + 1];
        std::memcpy(e.pszName, name.c_str(), name.size() + 1);
        e.ulRefCount = 1;
        e.byInUse = 1;
        // The event is already visible to others while its semaphore is being created without the
        // lock. SysEventSet and SysEventWait check the index range and answer with EINVAL until it
        // is filled in.
        e.ulSem = SYS_INVALID_HANDLE;
        ++s.eventUsed;
    }
    uint32_t sem = SysSemCreate();
    std::lock_guard<std::mutex> lock(s.eventMutex);
    if (sem == SYS_INVALID_HANDLE) {
        RtsLogMessage("SysEventCreate failed 2\n");
        // Undoes the claim made above: the name is freed before the slot is overwritten.
        EventSlot& e = s.events[idx];
        delete[] e.pszName;
        e = EventSlot();
        --s.eventUsed;
        return SYS_INVALID_HANDLE;
    }
    s.events[idx].ulSem = sem;
    return idx;
}

int SysEventDelete(uint32_t ulEvent)
{
    OsState& s = os();
    if (ulEvent >= SYS_EVENT_MAX) {
        RtsLogMessage("\n Task %s SysEventDelete failed 1!\n", callerName());
        return 0;
    }
    uint32_t sem;
    char* name;
    {
        std::lock_guard<std::mutex> lock(s.eventMutex);
        EventSlot& e = s.events[ulEvent];
        // While other references remain, only the count drops; the last one deletes the semaphore
        // and frees the slot.
        if (e.byInUse && e.ulRefCount > 1) {
            --e.ulRefCount;
            return 1;
        }
        if (!e.byInUse) {
            RtsLogMessage("\n Task %s SysEventDelete failed 2!\n", callerName());
            return 0;
        }
        sem = e.ulSem;
        // Taken out before the slot is reset, because the text is still needed for the log. From
        // here on this function owns it and deletes it at the end.
        name = e.pszName;
        e = EventSlot();
        --s.eventUsed;
    }
    int ok = SysSemDelete(sem);
    if (ok)
        RtsLogMessage("[line = %u] SemName %s, index=%lu, SysEventDelete by task %s \n", static_cast<unsigned>(__LINE__),
                      name, static_cast<unsigned long>(ulEvent), callerName());
    else
        RtsLogMessage("[line = %u], SemName %s SysEventDelete failed (errno = %d),\n", static_cast<unsigned>(__LINE__),
                      name, EINVAL);
    delete[] name;
    return ok;
}

namespace {

bool eventSem(uint32_t ulEvent, uint32_t* pSem, std::string* pName)
{
    // Copies the semaphore index and the name under the lock, so the caller can wait without
    // holding it. The caller must have checked the range of ulEvent.
    std::lock_guard<std::mutex> lock(os().eventMutex);
    const EventSlot& e = os().events[ulEvent];
    if (!e.byInUse)
        return false;
    *pSem = e.ulSem;
    *pName = e.pszName ? e.pszName : "";
    return true;
}

} // namespace

int SysEventSet(uint32_t ulEvent)
{
    if (ulEvent >= SYS_EVENT_MAX) {
        RtsLogMessage("SysEventSet failed (1), ulEvent=%lu, task_name = %s\n", static_cast<unsigned long>(ulEvent),
                      callerName());
        return 0;
    }
    uint32_t sem = SYS_INVALID_HANDLE;
    std::string name;
    // Setting gives one unit, and units add up: three sets let three waits pass, up to the
    // semaphore's limit.
    int rc = eventSem(ulEvent, &sem, &name) && sem < SYS_SEM_MAX ? semGive(sem) : EINVAL;
    if (rc != 0) {
        RtsLogMessage("[line = %u], SemName %s SysEventSet failed (errno = %d) by task_name %s\n",
                      static_cast<unsigned>(__LINE__), name.c_str(), rc < 0 ? EINVAL : rc, callerName());
        return 0;
    }
    return 1;
}

int SysEventWait(uint32_t ulEvent, uint32_t ulTimeoutMs)
{
    if (ulEvent >= SYS_EVENT_MAX) {
        RtsLogMessage("SysEventWait failed (1), ulEvent=%lu, task_name = %s\n", static_cast<unsigned long>(ulEvent),
                      callerName());
        return 0;
    }
    uint32_t sem = SYS_INVALID_HANDLE;
    std::string name;
    // Waits until the event is set or the time-out ends.
    int rc = eventSem(ulEvent, &sem, &name) && sem < SYS_SEM_MAX ? semTake(sem, ulTimeoutMs) : EINVAL;
    // Running out of time is an ordinary answer and is not logged, unlike the failures below.
    if (rc == ETIMEDOUT)
        return 0;
    if (rc != 0) {
        RtsLogMessage("[line = %u], SemName %s SysEventWait failed (errno = %d) by task name %s\n",
                      static_cast<unsigned>(__LINE__), name.c_str(), rc < 0 ? EINVAL : rc, callerName());
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Signals

int SysSignal(int32_t lNumber, SYS_SIGNAL_HANDLER pfHandler)
{
    if (lNumber < 0 || lNumber > 26)
        return -1;
    if (lNumber != 7)
        return -1; // no host signal stands for the other numbers
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    // A null handler brings back the default action, which for SIGABRT ends the process.
    sa.sa_handler = pfHandler ? pfHandler : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGABRT, &sa, nullptr) == 0 ? 0 : -1;
}

int SysSendSignal(uint32_t ulThreadId, int32_t lNumber)
{
    if (lNumber < 0 || lNumber > 26)
        return 0;
    RtsLogMessage("\n\n\t[%s %d]kill tid=%d\n\n", "SysSendSignal", __LINE__, static_cast<int>(ulThreadId));
    uint32_t idx = SYS_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(os().taskMutex);
        for (uint32_t i = 0; i < SYS_TASK_MAX; ++i) {
            // 0 is excluded because a slot whose thread has not started yet still holds that
            // value.
            if (os().tasks[i].rec.byInUse && ulThreadId != 0 && os().tasks[i].rec.ulThreadId == ulThreadId)
                idx = i;
        }
    }
    // No host signal is sent. Whatever the number, a task that is found is asked to end, as in
    // SysTaskDestroy.
    return idx != SYS_INVALID_HANDLE && stopTaskSlot(idx) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Timer

namespace {

void* timerThread(void* p)
{
    Timer* t = static_cast<Timer*>(p);
    // The tick wakes on time: without this the default timer slack of
    // ordinary threads (50 us) delays every tick.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    if (os().haveAffinity)
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &os().processAffinity);
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!t->stop.load()) {
        // Each deadline is the previous one plus 1 ms and not the present time plus 1 ms, so the
        // running time of the callback does not add up to a drift.
        next.tv_nsec += 1000000;
        // Carries into the seconds: 999500000 plus 1000000 becomes 500000 of the next second.
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        // The stop request may have come during the sleep; testing again saves one more callback.
        if (t->stop.load())
            break;
        t->pfCallback(t->ulId);
        // After a long stall the ticks resume from now instead of bursting.
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t lagNs = (now.tv_sec - next.tv_sec) * 1000000000LL + (now.tv_nsec - next.tv_nsec);
        // Up to 20 ms behind, the missed ticks are made up one after the other: 5 ms late means
        // about five callbacks in a row. At 25 ms they are dropped.
        if (lagNs > 20000000LL)
            next = now;
    }
    return nullptr;
}

} // namespace

// Only the callback is used; the tick is 1 ms whatever the other arguments say. The callback runs
// on the timer's own thread and receives the id returned here.
uint32_t SysTimerStart(const char*, uint32_t, uint32_t, SYS_TIMER_CALLBACK pfCallback, uint32_t)
{
    OsState& s = os();
    RtsLogMessage("tc.wPeriodMin=%d\n", 1);
    if (!pfCallback) {
        RtsLogMessage("Can't count!\n");
        return SYS_INVALID_HANDLE;
    }
    std::lock_guard<std::mutex> lock(s.timerMutex);
    for (auto& t : s.timers) {
        if (t.inUse)
            continue;
        // Filled in before the thread starts, since the thread reads these fields at once. inUse
        // follows only when the thread exists, so a failed start leaves the slot free.
        t.stop = false;
        t.pfCallback = pfCallback;
        t.ulId = s.timerNextId++;
        if (pthread_create(&t.thread, nullptr, timerThread, &t) != 0) {
            RtsLogMessage("Can't count!\n");
            return SYS_INVALID_HANDLE;
        }
        t.inUse = true;
        return t.ulId;
    }
    RtsLogMessage("Can't count!\n");
    return SYS_INVALID_HANDLE;
}

int SysTimerStop(uint32_t ulTimerId)
{
    OsState& s = os();
    pthread_t th;
    {
        std::lock_guard<std::mutex> lock(s.timerMutex);
        Timer* found = nullptr;
        for (auto& t : s.timers) {
            if (t.inUse && t.ulId == ulTimerId)
                found = &t;
        }
        if (!found)
            return 0;
        found->stop = true;
        found->inUse = false;
        th = found->thread;
    }
    // A thread cannot join itself. In the other case the join means that no callback runs any more
    // once this returns; it is done without the lock, so a callback that uses the timer functions
    // meanwhile does not block it.
    if (pthread_equal(th, pthread_self()))
        pthread_detach(th); // stopped from its own callback
    else
        pthread_join(th, nullptr);
    return 1;
}

// ---------------------------------------------------------------------------
// Clocks and calendar

uint32_t SysTimeGetMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

// The same monotonic clock that SysTaskSleepUntil takes its deadlines on, so a deadline can be
// built from this value plus a period.
uint64_t SysTimeGetNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void SysTimeMarkStart()
{
    os().startStamp = SysTimeGetMs();
}

uint32_t SysTimeGetUs()
{
    // Moves in steps of 1000 and wraps after about 71.6 minutes, as the product is kept in 32
    // bits.
    return SysTimeGetMs() * 1000u;
}

int SysTimeGetUs64(SysUs64* pValue)
{
    if (pValue) {
        // Widened before the multiplication, so the product is not cut off: 5000000 ms gives
        // 5000000000 us, stored as high 1 and low 705032704.
        uint64_t us = static_cast<uint64_t>(SysTimeGetMs()) * 1000u;
        pValue->ulLow = static_cast<uint32_t>(us);
        pValue->ulHigh = static_cast<uint32_t>(us >> 32);
    }
    return 1;
}

uint32_t SysTimeGetTickCount()
{
    // The unsigned difference is right across a wrap: a start at 4294967290 and a clock at 10 give
    // 16.
    return SysTimeGetMs() - os().startStamp;
}

void SysTimeDelayMs(uint32_t ulMs)
{
    uint32_t start = SysTimeGetMs();
    // Keeps the processor busy and does not look at end or suspend requests; SysTaskSleep is the
    // call that does.
    while (SysTimeGetMs() - start < ulMs) {
    }
}

uint32_t SysRtcGetTime()
{
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::lock_guard<std::mutex> lock(os().tmMutex);
    return static_cast<uint32_t>(now + static_cast<int64_t>(os().zone.lMinutesWest) * 60);
}

uint8_t SysRtcCheckBattery()
{
    return 255;
}

int SysSetTimeZone(const SysTimeZone* pZone)
{
    if (!pZone)
        return 0;
    std::lock_guard<std::mutex> lock(os().tmMutex);
    // Only SysRtcGetTime applies this zone; SysMakeSecToTm converts with the host's own.
    os().zone = *pZone;
    return 1;
}

int SysGetTimeZone(SysTimeZone* pZone)
{
    if (!pZone)
        return 0;
    std::lock_guard<std::mutex> lock(os().tmMutex);
    *pZone = os().zone;
    return 1;
}

int SysMakeSecToTm(uint32_t ulSeconds, SysTm* pTm)
{
    if (!pTm) {
        RtsLogMessage("[Err]SysMakeSecToTm invalid parameters\r\n");
        return 0;
    }
    time_t t = static_cast<time_t>(ulSeconds);
    struct tm tmv;
    std::lock_guard<std::mutex> lock(os().tmMutex);
    if (!localtime_r(&t, &tmv)) {
        RtsLogMessage("[Err]localtime failed\r\n");
        return 0;
    }
    *pTm = SysTm{tmv.tm_sec, tmv.tm_min, tmv.tm_hour, tmv.tm_mday, tmv.tm_mon,
                 tmv.tm_year, tmv.tm_wday, tmv.tm_yday, tmv.tm_isdst};
    return 1;
}

uint32_t SysGetLastError()
{
    // errno belongs to the calling thread, and any library call in between may change it, so ask
    // right after the failure.
    return static_cast<uint32_t>(errno);
}

uint32_t SysGetCommBufferSize()
{
    return 16384;
}

uint32_t SysCfgGetValue(const char*, const char*, void*)
{
    return 255;
}
