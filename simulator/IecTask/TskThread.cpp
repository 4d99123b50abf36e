// Task threads: creation, deletion, the cooperative kill and the waits that
// bring all tasks to a safe point.
#include "TskInternal.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"

#include "plcvm/vm/Vm.h"

#include <chrono>
#include <cstring>

#include <sys/prctl.h>

namespace {

constexpr uint32_t TSK_STACK_SIZE = 0x7FFF;
constexpr uint32_t TSK_OS_PRIORITY_OFFSET = 32;
constexpr uint32_t TSK_KILL_WAIT_MS = 1000;

uint32_t taskId(const TskLstNode& n)
{
    return static_cast<uint32_t>(n.lTaskId.load());
}

std::vector<std::shared_ptr<TskLstNode>> snapshot()
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    return s.list;
}

bool threadSuspended(const TskLstNode& n)
{
    plc::vm::VmContext* ctx = n.pCtx.load();
    int32_t id = n.lTaskId.load();
    return (ctx && ctx->suspendRequested()) || (id != -1 && tsk().multitask && SysTaskIsSuspended(uint32_t(id)));
}

// What a killed task still owes: it gives back the semaphores and mutexes
// of the OS pool that it holds, so that other tasks do not wait for ever.
void TskKillSignalHandler(const TskLstNode& n)
{
    RtsLogMessage("Enter  signal handler function, kill self %s!\n", n.tDesc.szName);
    uint32_t tid = SysGetCurrentThreadId();
    for (uint32_t i = 0; i < SYS_SEM_MAX; ++i) {
        uint32_t idx = SysSemFindByOwner(tid);
        if (idx == SYS_INVALID_HANDLE)
            break;
        int ok;
        if (SysSemGetKind(static_cast<uint32_t>(idx)) == SYS_SEM_KIND_MUTEX) {
            SYS_MUTEX m{idx};
            ok = SysMutexUnLock(&m);
        } else {
            ok = SysSemLeave(idx);
        }
        if (!ok) {
            RtsLogMessage("task %s: give back lock %lu error %lu\n", n.tDesc.szName, static_cast<unsigned long>(idx),
                          static_cast<unsigned long>(SysGetLastError()));
            break;
        }
    }
}

void TskIecTaskMain(std::shared_ptr<TskThreadState> st)
{
    TskSchedState& s = tsk();
    std::shared_ptr<TskLstNode> node = st->node;
    TskLstNode& n = *node;
    plc::vm::VmContext* ctx;
    {
        std::lock_guard<std::mutex> lock(st->m);
        ctx = st->ctx;
    }
    tskSetCurrent(&n);
    auto asked = [&] { return SysTaskAbortRequested() || ctx->abortRequested(); };
    bool started = false;
    while (!n.bDelete.load() && !asked()) {
        if (s.tasksStarted && n.lTaskId.load() != -1) {
            started = true;
            break;
        }
        SysTaskSleep(100);
    }
    if (started) {
        tskAskHook(PH_THREAD_START, reinterpret_cast<uintptr_t>(&n));
        n.bNotStarted = 0;
        n.bCreated = 1;
        n.bReadyReached = 0;
        n.bVisu = std::strcmp(n.tDesc.szName, "VISU_TASK") == 0 ? 1 : 0;
        if (n.tDesc.ulFlags & TSK_FLAG_WATCHDOG)
            TskArmWatchdog(taskId(n), true);
        while (!n.bDelete.load()) {
            // A suspension between cycles takes effect here.
            if (!SysTaskPoll())
                break;
            ++n.ulLoops;
            int step = tskAwaitStep(n, ctx);
            if (step < 0)
                break;
            n.bStepCycle = step > 0 ? 1 : 0;
            bool cycled = TskIecCycle(n, *ctx);
            if (step > 0) {
                n.bStepCycle = 0;
                tskStepDone(n);
            }
            if (!cycled)
                break;
            n.bReadyReached = 1;
            n.bCheckIecCycle = 1;
            if (n.bDelete.load())
                break;
            TskScheduler(1, &n);
            if (asked())
                break;
        }
    }
    if (asked())
        TskKillSignalHandler(n);
    n.bWdArmed = 0;
    n.bActive = 0;
    n.bCreated = 0;
    tskSetCurrent(nullptr);
    plc::vm::Vm* vm = CmGetVm();
    {
        std::lock_guard<std::mutex> lock(st->m);
        n.pCtx = nullptr;
        if (vm)
            vm->releaseTaskContext(st->ctx);
        st->ctx = nullptr;
        st->node.reset(); // the record no longer waits for this thread
        // Counted off before the end is announced, so that whoever waited for
        // the end finds the count without this thread.
        --s.liveThreads;
        st->ended = true;
        st->cv.notify_all();
    }
}

void taskEntry(void* pArg)
{
    // A task's sleeps end on time: the default timer slack of ordinary
    // threads (50 us) would be added to every cycle's wait.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    {
        auto* holder = static_cast<std::shared_ptr<TskThreadState>*>(pArg);
        std::shared_ptr<TskThreadState> st = std::move(*holder);
        delete holder;
        TskIecTaskMain(std::move(st));
    }
    SysTaskEndSelf();
}

// Runs fn(ctx, id) under the thread's lock while the thread has not ended.
template <class Fn>
bool withLiveThread(TskLstNode& n, Fn fn)
{
    std::shared_ptr<TskThreadState> st = n.pThread;
    if (!st)
        return false;
    std::lock_guard<std::mutex> lock(st->m);
    if (st->ended)
        return false;
    fn(st->ctx, n.lTaskId.load());
    return true;
}

bool waitThreadEnd(TskLstNode& n, uint32_t ms)
{
    std::shared_ptr<TskThreadState> st = n.pThread;
    if (!st)
        return true;
    std::unique_lock<std::mutex> lock(st->m);
    return st->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return st->ended; });
}

} // namespace

// ---------------------------------------------------------------------------

void tskSuspendThread(TskLstNode& n)
{
    withLiveThread(n, [&](plc::vm::VmContext* ctx, int32_t id) {
        if (ctx)
            ctx->requestSuspend();
        if (id != -1)
            SysTaskSuspend(static_cast<uint32_t>(id));
    });
}

void tskResumeThread(TskLstNode& n)
{
    withLiveThread(n, [&](plc::vm::VmContext* ctx, int32_t id) {
        if (ctx)
            ctx->resume();
        if (id != -1)
            SysTaskResume(static_cast<uint32_t>(id));
    });
}

void TskSuspendTask(TskLstNode* pNode)
{
    if (pNode && tsk().multitask)
        tskSuspendThread(*pNode);
}

void TskResumeTask(TskLstNode* pNode)
{
    if (pNode && tsk().multitask)
        tskResumeThread(*pNode);
}

uint32_t TskLiveThreadCount()
{
    return tsk().liveThreads;
}

void tskResetRecord(TskLstNode& n)
{
    for (TskU32* f : {&n.ulCycleCount, &n.ulInStart, &n.ulInEnd, &n.ulInTime, &n.ulInMax, &n.ulInMin, &n.ulOutStart,
                      &n.ulOutEnd, &n.ulOutTime, &n.ulOutMax, &n.ulOutMin, &n.ulCycleTime, &n.ulCycleMax,
                      &n.ulCycleSum, &n.ulTicks, &n.ulLoops, &n.ulCycleEntries, &n.ulSchedCalls, &n.ulLastSleep,
                      &n.ulSleeps, &n.ulEventLatch, &n.bDelete, &n.bWdArmed, &n.bVisu, &n.bSchedSuspended,
                      &n.bReleasePending, &n.bReleased, &n.ulAgedPriority, &n.ulCycleStart, &n.ulWdConsecutive,
                      &n.bReadyReached, &n.bCheckIecCycle, &n.bStopMarked, &n.ulTicksSinceRelease,
                      &n.ulLevelHookValue, &n.ulLateCycles, &n.ulMissedCycles})
        *f = 0;
    n.ullCycleStartNs = 0;
    n.ullDeadlineNs = 0;
    n.ullPeriodNs = 0;
    n.bActive = 0;
    n.bCreated = 0;
    n.lWdTotal = 0;
    n.sInCode = 0;
    n.ulCycleMin = 0xFFFFFFFFu;
    n.bFirstFreePass = 1;
    n.ulAgedPriority = n.tDesc.ulPriority;
    n.ulEvent = SYS_INVALID_HANDLE;
    n.ulSem = SYS_INVALID_HANDLE;
}

bool TskCreateTask(TskLstNode* pNode)
{
    std::shared_ptr<TskLstNode> sp = tskShared(pNode);
    if (!sp)
        return false;
    TskSchedState& s = tsk();
    TskLstNode& n = *sp;
    tskResetRecord(n);
    n.bNotStarted = 1;
    uint32_t p = s.tickPeriod ? s.tickPeriod.load() : 1000;
    uint32_t interval = n.tDesc.ulInterval;
    int32_t reload;
    if (interval >= p)
        reload = static_cast<int32_t>(interval / p);
    else
        reload = (n.tDesc.ulFlags & TSK_FLAG_FREERUN) ? static_cast<int32_t>(1000000 / p) : 1;
    n.lReload = reload;
    n.ulCountdown = static_cast<uint32_t>(reload);
    n.lWdTicks = static_cast<int32_t>(n.tDesc.ulWatchdogTime / p);
    n.uStatus = TSK_STATUS_STOPPED;
    n.sErrorReaction = TSK_REACT_CONTINUE;
    TskResetStatusVar(&n);

    if (s.multitask) {
        uint32_t flags = n.tDesc.ulFlags;
        if (flags & TSK_FLAG_EVENT_EDGE)
            n.ulEvent = SysEventCreate(n.tDesc.szName);
        if (flags & TSK_FLAG_EVENT_LEVEL) {
            tskAskHook(PH_LEVEL_TASK_SETUP, reinterpret_cast<uintptr_t>(&n));
            n.ulLevelHookValue = tskAskHook(PH_LEVEL_TASK_SEM, reinterpret_cast<uintptr_t>(&n));
            if (n.ulLevelHookValue.load() != 0)
                n.ulSem = SysSemCreate();
        }
        if (flags & (TSK_FLAG_EVENT_EDGE | TSK_FLAG_FREERUN))
            n.tDesc.ulInterval = 0;
        plc::vm::Vm* vm = CmGetVm();
        plc::vm::VmContext* ctx = vm ? vm->acquireTaskContext() : nullptr;
        if (!ctx) {
            RtsLogMessage("task %s: no VM context\n", n.tDesc.szName);
            return false;
        }
        ctx->clearAbort();
        ctx->taskNumber = static_cast<uint16_t>(n.tDesc.ulTaskNumber & 0xFFFF);
        ctx->owner = &n;
        auto st = std::make_shared<TskThreadState>();
        st->node = sp;
        st->ctx = ctx;
        n.pThread = st;
        n.pCtx = ctx;
        ++s.liveThreads;
        auto* arg = new std::shared_ptr<TskThreadState>(st);
        uint32_t id = SysTaskCreate(n.tDesc.szName, n.tDesc.ulPriority + TSK_OS_PRIORITY_OFFSET, 1, TSK_STACK_SIZE,
                                    n.tDesc.ulInterval, taskEntry, arg);
        if (id == SYS_INVALID_HANDLE) {
            delete arg;
            --s.liveThreads;
            n.pCtx = nullptr;
            n.pThread.reset();
            vm->releaseTaskContext(ctx);
            return false;
        }
        n.lTaskId = static_cast<int32_t>(id);
    } else {
        // One thread for all: the tick runs the first task's cycles itself.
        n.lTaskId = static_cast<int32_t>(s.timerId.load());
        n.ulEvent = SYS_INVALID_HANDLE;
        n.bCreated = 1;
        n.bNotStarted = 0;
    }
    IOItfTaskCreated(taskId(n), n.tDesc.szName);
    return true;
}

void TskStartAllTasks()
{
    TskSchedState& s = tsk();
    auto list = snapshot();
    if (list.empty() || s.tasksCreated)
        return;
    s.tasksCreated = true;
    s.codeEnabled = true;
    for (auto& sp : list)
        TskCreateTask(sp.get());
    s.tasksStarted = true;
}

void TskDeleteAllTasks()
{
    TskSchedState& s = tsk();
    s.tasksCreated = false;
    tskAskHook(PH_TASKS_DELETED, 0);
    s.codeEnabled = false;
    auto list = snapshot();
    for (auto& sp : list) {
        sp->bDelete = 1;
        sp->bWdArmed = 0;
        if (sp->bSchedSuspended.load())
            tskResumeThread(*sp);
    }
    s.tasksStarted = false;
    for (auto& sp : list)
        TskDeleteTask(sp.get());
}

void TskStopAllTasks()
{
    if (tsk().tasksCreated) {
        CtrlStopStep();
        TskDeleteAllTasks();
    }
}

void TskDeleteTask(TskLstNode* pNode)
{
    std::shared_ptr<TskLstNode> sp = tskShared(pNode);
    if (!sp)
        return;
    TskSchedState& s = tsk();
    TskLstNode& n = *sp;
    if (n.bSchedSuspended.exchange(0))
        tskResumeThread(n);
    if (n.lTaskId.load() == -1)
        return;
    if (n.bCreated.load() && !n.bActive.load()) {
        std::lock_guard<std::recursive_mutex> lock(s.listMutex);
        size_t pos = 0;
        while (pos < s.list.size() && s.list[pos].get() != &n)
            ++pos;
        TskReleaseTask(n, pos);
    }
    if (!s.multitask) {
        n.bCreated = 0;
        // The tick thread runs the code: stop it there if it is inside.
        plc::vm::Vm* vm = CmGetVm();
        if (n.sInCode.load() && vm)
            vm->context(plc::vm::kTickSlot).requestAbort();
        n.lTaskId = -1;
        return;
    }
    TskResetStatusVar(&n);
    BpStackClear(n.tDesc.ulTaskNumber);
    // A thread still waiting to start is ended as well, so that it cannot
    // linger with its VM context.
    std::shared_ptr<TskThreadState> st = n.pThread;
    bool alive = false;
    if (st) {
        std::lock_guard<std::mutex> lock(st->m);
        alive = !st->ended;
    }
    if (alive) {
        TskKillTask(taskId(n));
        waitThreadEnd(n, TSK_KILL_WAIT_MS);
    }
    if (st) {
        std::lock_guard<std::mutex> lock(st->m);
        if (st->ended)
            n.pThread.reset();
    }
    n.bCreated = 0;
    n.bActive = 0;
    n.bWdArmed = 0;
    n.bReleasePending = 0;
    n.bReleased = 0;
    n.lTaskId = -1;
    uint32_t ev = n.ulEvent.exchange(SYS_INVALID_HANDLE);
    if (ev != SYS_INVALID_HANDLE)
        SysEventDelete(ev);
    uint32_t sem = n.ulSem.exchange(SYS_INVALID_HANDLE);
    if (sem != SYS_INVALID_HANDLE)
        SysSemDelete(sem);
}

void TskKillTask(uint32_t ulTaskId)
{
    SysTaskSleep(10);
    TskLstNode* pNode = TskGetNodeById(ulTaskId);
    std::shared_ptr<TskLstNode> sp = tskShared(pNode);
    if (!sp)
        return;
    TskLstNode& n = *sp;
    char osName[SYS_TASK_NAME_LEN] = "";
    SysTaskRecord rec;
    if (SysTaskGetInfo(ulTaskId, &rec))
        std::memcpy(osName, rec.szName, sizeof osName);
    osName[SYS_TASK_NAME_LEN - 1] = '\0';
    // The OS layer numbers its task names: the record's name is their start.
    if (std::strncmp(osName, n.tDesc.szName, std::strlen(n.tDesc.szName)) != 0 || osName[0] == '\0') {
        RtsLogMessage("task %s is not run !\n", n.tDesc.szName);
        return;
    }
    if (n.uStatus.load() == TSK_STATUS_WATCHDOG)
        n.bWdArmed = 0;
    // The end request reaches the code at its next poll point, and a sleep or
    // wait of the OS layer at once.
    withLiveThread(n, [&](plc::vm::VmContext* ctx, int32_t) {
        if (ctx)
            ctx->requestAbort();
        SysTaskDestroy(ulTaskId);
    });
    if (!waitThreadEnd(n, TSK_KILL_WAIT_MS))
        RtsLogMessage("task %s did not stop\n", n.tDesc.szName);
    if (SysTaskNameExists(osName)) {
        uint32_t id = SYS_INVALID_HANDLE;
        for (uint32_t i = 0; i < SYS_TASK_MAX && id == SYS_INVALID_HANDLE; ++i) {
            SysTaskRecord r;
            if (SysTaskGetInfo(i, &r) && std::strcmp(r.szName, osName) == 0)
                id = i;
        }
        if (id != SYS_INVALID_HANDLE)
            SysTaskDestroyForce(id);
    }
}

// ---------------------------------------------------------------------------
// Waits

bool TskWaitTaskReady(TskLstNode* pNode, uint32_t ulMs)
{
    if (ulMs == 0)
        return true;
    std::shared_ptr<TskLstNode> sp = tskShared(pNode);
    if (!sp)
        return true;
    TskLstNode& n = *sp;
    uint32_t start = SysTimeGetMs();
    for (;;) {
        if (n.bDelete.load() || !n.bCreated.load() || n.uStatus.load() != TSK_STATUS_RUNNING || !n.bActive.load() ||
            n.bCheckIecCycle.load())
            return true;
        if (SysTimeGetMs() - start >= ulMs)
            break;
        SysTaskSleep(10);
    }
    RtsLogMessage("wait for task(%s) Ready timeout(%lu)\n", n.tDesc.szName, static_cast<unsigned long>(ulMs));
    n.bDelete = 1;
    TskKillTask(taskId(n));
    return false;
}

bool TskWaitAllReady(uint32_t ulMs)
{
    if (ulMs == 0)
        return true;
    auto list = snapshot();
    for (auto& sp : list)
        sp->bCheckIecCycle = 0;
    uint32_t start = SysTimeGetMs();
    SysTaskSleep(10);
    for (auto& sp : list) {
        TskLstNode& n = *sp;
        if (threadSuspended(n)) {
            if (n.lTaskId.load() != -1)
                TskKillTask(taskId(n));
            continue;
        }
        if (BpIsHalted(n.tDesc.ulTaskNumber))
            continue;
        uint32_t used = SysTimeGetMs() - start;
        if (used >= ulMs)
            return false;
        if (!TskWaitTaskReady(&n, ulMs - used))
            return false;
    }
    return true;
}

bool TskWaitAllCycleDone(uint32_t ulMs)
{
    TskSchedState& s = tsk();
    s.codeEnabled = false;
    // Called from a task's own code (the retain functions), the caller is
    // inside its cycle until the wait ends: it never waits for itself.
    const TskLstNode* self = tskCallerCycle();
    auto list = snapshot();
    for (auto& sp : list) {
        if (!sp->bActive.load())
            sp->bReadyReached = 1;
    }
    uint32_t start = SysTimeGetMs();
    for (;;) {
        bool inside = false;
        for (auto& sp : list) {
            if (sp.get() != self && sp->bCreated.load() && sp->bActive.load())
                inside = true;
        }
        if (!inside)
            return true;
        if (ulMs != 0 && SysTimeGetMs() - start >= ulMs)
            return false;
        SysTaskSleep(1);
    }
}

bool TskCheckIecCycle(bool bReset, uint32_t ulMs)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    if (bReset) {
        for (auto& sp : s.list)
            sp->bCheckIecCycle = 0;
        s.checkMarkMs = SysTimeGetMs();
        s.checkPos = 0;
    }
    for (; s.checkPos < s.list.size(); ++s.checkPos) {
        TskLstNode& n = *s.list[s.checkPos];
        if (threadSuspended(n) || n.bDelete.load() || !n.bCreated.load() ||
            n.uStatus.load() != TSK_STATUS_RUNNING || !n.bActive.load() || n.bCheckIecCycle.load())
            continue;
        uint32_t now = SysTimeGetMs();
        if (now - s.checkMarkMs < ulMs)
            return false;
        n.bCheckIecCycle = 1;
        n.bStopMarked = 1;
        s.checkMarkMs = now;
    }
    return true;
}
