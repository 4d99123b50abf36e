/*
 * Schedules the simulated PLC tasks: a periodic tick counts the task records down, releases those
 * that are due and checks them for overruns, and each finished cycle comes back to wait for its
 * next release. Control enters through TskScheduler, with command 0 for a tick and 1 for the end
 * of a cycle; TskIecCycle runs the cycle itself. Both sides meet in the state behind tsk():
 * listMutex guards the list, codeGate holds off code changes during a cycle, and stepMutex serves
 * cycle stepping. TskInit comes first, then TskNewTaskList, then TskBindCode, which fills the
 * records of the current list.
 */
#include "TskInternal.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "SysCb.h"
#include "SysFile.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Image.h"
#include "plcvm/vm/Vm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using plc::isa::getU16;
using plc::isa::getU32;
using plc::isa::putU16;
using plc::isa::putU32;

namespace {

// Set per thread by tskSetCurrent, so lookups such as TskGetCurrentNode need no lock. It stays
// null in threads that never register, the tick thread included unless it is registered too.
thread_local TskLstNode* t_current = nullptr;
// The task whose cycle the tick runs in single-thread mode.
thread_local TskLstNode* t_tickCycle = nullptr;

// Number of ticks over which idle time is summed before the load percentage is worked out anew; a
// longer window gives a steadier but slower figure.
constexpr uint32_t LOAD_WINDOW_TICKS = 500;

// A record without a task holds -1, which turns into 0xFFFFFFFF here. Lookups by id therefore test
// for -1 first, or a search for that value would match such records.
uint32_t taskId(const TskLstNode& n)
{
    return static_cast<uint32_t>(n.lTaskId.load());
}

uint8_t plcState()
{
    return CtrlGetPlcState();
}

// The scheduler lock, only when the customer layer asks for one.
class SchedLock {
public:
    SchedLock()
    {
        // The lock counts as held only when the semaphore was really entered, so the destructor
        // does not give back a semaphore that this object failed to get.
        if (tsk().lockSem != SYS_INVALID_HANDLE)
            m_held = SysSemEnter(tsk().lockSem) != 0;
    }
    ~SchedLock()
    {
        if (m_held)
            SysSemLeave(tsk().lockSem);
    }
    // A copy would leave the same semaphore a second time when it is destroyed.
    SchedLock(const SchedLock&) = delete;
    SchedLock& operator=(const SchedLock&) = delete;

private:
    bool m_held = false;
};

// --- Event variable ------------------------------------------------------------

uint32_t TskReadEventVar(const TskLstNode& n)
{
    // A negative area means that the task has no event variable; it then reads as 0, as does an
    // area without a base or an address the host cannot reach. An event that cannot be read thus
    // never fires.
    if (n.tDesc.sEventArea < 0)
        return 0;
    uint32_t base = CmGetAreaBase(static_cast<uint32_t>(n.tDesc.sEventArea));
    if (base == 0)
        return 0;
    uint32_t off = n.tDesc.ulEventOffset;
    // With a non-zero kind the offset counts bytes and the whole byte is the value. With kind 0 it
    // counts bits: offset 19 reads byte 2 (19 / 8) and tests bit 3 (19 % 8), giving 0 or 1.
    if (n.tDesc.usEventKind != 0) {
        const uint8_t* p = CmHostRange(base + off, 1, false);
        return p ? *p : 0;
    }
    const uint8_t* p = CmHostRange(base + off / 8, 1, false);
    return p && ((*p >> (off % 8)) & 1) ? 1 : 0;
}

// Reports a change from zero to non-zero since the last call and stores the new value, so calling
// it uses the edge up: a second call with the variable still set returns false. The latch also
// decides in TskIecCycle whether an event task runs its code.
bool TskEventEdge(TskLstNode& n)
{
    if (!(n.tDesc.ulFlags & TSK_FLAG_EVENT_EDGE))
        return false;
    uint32_t value = TskReadEventVar(n);
    bool edge = n.ulEventLatch.load() == 0 && value != 0;
    n.ulEventLatch = value;
    return edge;
}

bool TskEventLevel(TskLstNode& n)
{
    if (!(n.tDesc.ulFlags & TSK_FLAG_EVENT_LEVEL))
        return false;
    // A set variable releases the task again and again, but for a task with a release event not
    // before its countdown has run out; this spaces the cycles by the reload value.
    bool level = TskReadEventVar(n) == 1 && (n.ulCountdown.load() == 0 || !tskHasEvent(n));
    n.ulEventLatch = level ? 1 : 0;
    return level;
}

// --- Readiness and release -----------------------------------------------------------

bool TskIsReady(TskLstNode& n)
{
    bool created = n.bCreated.load() != 0;
    // A task inside a cycle or not yet started is not ready, and its event variable is not sampled
    // either. If an edge variable rises during the cycle and is still set afterwards, the latch is
    // still 0 and the edge is found then; a pulse that ends within the cycle goes unseen.
    if ((n.bActive.load() && created) || (created && n.bNotStarted.load()))
        return false;
    uint32_t flags = n.tDesc.ulFlags;
    if (flags & TSK_FLAG_EVENT_LEVEL) {
        if (plcState() == RTS_PLC_STOPPED)
            return false;
        // A pending release is tested first and skips the sampling of the event, which leaves the
        // latch as it is.
        return n.bReleasePending.load() || TskEventLevel(n);
    }
    if (flags & TSK_FLAG_EVENT_EDGE) {
        if (plcState() == RTS_PLC_STOPPED)
            return false;
        return n.bReleasePending.load() || TskEventEdge(n);
    }
    if (n.tDesc.ulMode == 1 && tskAskHook(PH_TASK_CODE_ALLOWED, taskId(n)) == 0)
        return true;
    if (!tsk().multitask)
        return created;
    return created && (n.ulCountdown.load() == 0 || n.bReleasePending.load());
}

}  // namespace

void TskReleaseTask(TskLstNode& n, size_t position)
{
    TskSchedState& s = tsk();
    // Covers the whole release, so a TskSuspendAll from another thread takes effect between two
    // releases and not in the middle of one, provided the scheduler semaphore exists.
    SchedLock lock;
    if (!s.releaseEnabled) {
        // The release is remembered, not lost: while the mark stands, TskIsReady reports the task
        // ready, so a tick after TskResumeAll can release it.
        n.bReleasePending = 1;
        return;
    }
    if (!s.multitask) {
        n.ulCountdown = static_cast<uint32_t>(n.lReload.load());
        // In single-thread mode only the first task of the list runs, right here in the tick's own
        // VM context. The tick still holds listMutex meanwhile; because that mutex is recursive,
        // lookups made by the cycle on this thread do not block.
        if (position == 0 && CmGetVm()) {
            plc::vm::VmContext& ctx = CmGetVm()->context(plc::vm::kTickSlot);
            // The tick runs the cycle on the task's behalf; waits for the
            // end of all cycles must not wait for this one.
            t_tickCycle = &n;
            TskIecCycle(n, ctx);
            t_tickCycle = nullptr;
            ctx.clearAbort(); // a deletion ended this cycle, not the next one
            // No thread waits for a release here: the cycle is over when the
            // call returns, so the task is ready again at its next tick.
            n.bActive = 0;
        }
        return;
    }
    if (tskHasEvent(n)) {
        n.bReleasePending = 0;
        // Once released, the task starts again from its configured priority, so the advantage it
        // gained by waiting in TskSelectNext is spent.
        n.ulAgedPriority = n.tDesc.ulPriority;
        if (n.bSchedSuspended.load()) {
            n.bSchedSuspended = 0;
            tskResumeThread(n);
            // A resumed thread may have been stopped in the middle of a cycle and then just runs
            // on. The event is set as well only for a timed task that is between cycles and whose
            // countdown has run out; otherwise it would get an extra cycle.
            bool timed = n.tDesc.ulFlags & (TSK_FLAG_CYCLIC | TSK_FLAG_FREERUN);
            if (timed && !n.bActive.load() && n.ulCountdown.load() == 0)
                SysEventSet(n.ulEvent);
        } else {
            n.bReleased = 1;
            SysEventSet(n.ulEvent);
        }
    } else if (n.bSchedSuspended.load()) {
        // A task without a release event times itself; it only has to run on.
        n.bSchedSuspended = 0;
        tskResumeThread(n);
    }
    // The countdown is reloaded at the release and not at the end of the cycle, so the cycle's own
    // time is part of the interval.
    if (n.ulCountdown.load() == 0)
        n.ulCountdown = static_cast<uint32_t>(n.lReload.load());
}

namespace {

// Picks the task to release in priority-selection mode.
TskLstNode* TskSelectNext()
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    // Smaller numbers win in the comparisons below. Starting at 255 means that a task must be
    // below that value, by its priority or its aged priority, to be chosen.
    uint32_t best = 255;
    TskLstNode* chosen = nullptr;
    for (auto& sp : s.list) {
        TskLstNode& n = *sp;
        uint32_t prio = n.tDesc.ulPriority;
        if (TskIsReady(n) || n.bSchedSuspended.load()) {
            // Marks every candidate, not just the winner, so that those passed over are still
            // ready in the next pass even if their event edge has been used up.
            n.bReleasePending = 1;
            uint32_t aged = n.ulAgedPriority.load();
            if (prio < best) {
                best = prio;
                chosen = &n;
            } else if (prio == best) {
                if (aged < best) {
                    best = aged;
                    chosen = &n;
                } else if (aged > 0) {
                    n.ulAgedPriority = aged - 1;
                }
            } else {
                // Waiting lowers the aged priority by one per pass, so a low-ranking task is not
                // starved. With a task of priority 5 ahead of it in the list and ready in each
                // pass, a task of priority 8 falls to 7, 6, 5 and then 4, and wins the fourth pass
                // because 4 < 5.
                if (aged > 0)
                    n.ulAgedPriority = --aged;
                if (aged < best) {
                    best = aged;
                    chosen = &n;
                }
            }
        } else if (n.bActive.load() && prio < best) {
            best = prio;
        }
    }
    return chosen;
}

// Returns the list size when the record is not in the list. The caller must hold listMutex, since
// the position is worth nothing once the list changes.
size_t positionOf(const TskLstNode* p)
{
    TskSchedState& s = tsk();
    for (size_t i = 0; i < s.list.size(); ++i) {
        if (s.list[i].get() == p)
            return i;
    }
    return s.list.size();
}

// --- Watchdog ---------------------------------------------------------------------

void TskCheckWatchdog(TskLstNode& n)
{
    if (!n.bCreated.load() || !n.bWdArmed.load() || !(n.tDesc.ulFlags & TSK_FLAG_WATCHDOG) || !n.bActive.load())
        return;
    // A negative limit counts as 0; without the clamp the cast would turn it into a huge number
    // and the watchdog would not fire.
    if (n.ulTicksSinceRelease.load() < static_cast<uint32_t>(std::max<int32_t>(n.lWdTicks.load(), 0)))
        return;
    // Restarting the count makes one long cycle produce several overruns. With a limit of 50 ticks
    // and a sensitivity of 3 they fall at ticks 50, 100 and 150, and the third one raises the
    // exception.
    n.ulTicksSinceRelease = 0;
    // Tested before the increment, so the total counts only the overruns beyond the one that first
    // reached the sensitivity.
    if (n.ulWdConsecutive.load() >= n.tDesc.ulSensitivity)
        ++n.lWdTotal;
    uint32_t consecutive = ++n.ulWdConsecutive;
    if (consecutive < n.tDesc.ulSensitivity)
        return;
    uint32_t reaction = RtsException(taskId(n), TSK_ERROR_WATCHDOG, nullptr);
    if (reaction != static_cast<uint32_t>(TSK_REACT_SUSPEND) && reaction != static_cast<uint32_t>(TSK_REACT_STOP))
        return; // the software watchdog stays on
    n.bWdArmed = 0;
    // TskReleaseTask resumes a thread that carries this mark. Clearing it keeps the readiness
    // check that follows in the same tick from waking the task that is suspended here.
    n.bSchedSuspended = 0;
    if (tsk().multitask)
        tskSuspendThread(n);
    // A halt that does not succeed now is left to the tick, which tries again until RtsHaltTasks
    // reports success.
    if (reaction == static_cast<uint32_t>(TSK_REACT_STOP) && !RtsHaltTasks(0))
        tsk().stopPending = true;
}

// --- Trace ----------------------------------------------------------------------------

void traceCycle(TskLstNode& n, uint32_t start, uint32_t cycleTime)
{
    TskTrace* t = n.pTrace.get();
    if (!t)
        return;
    // The ring is written by the thread that runs the cycle and read by TskWriteSchedLog, hence
    // its own mutex. After the last slot the index wraps to 0 and the oldest entry is overwritten.
    std::lock_guard<std::mutex> lock(t->m);
    t->entries[t->ulWrite] = TskTrace::Entry{start, static_cast<int32_t>(cycleTime)};
    t->ulWrite = (t->ulWrite + 1) % TSK_TRACE_ENTRIES;
}

// --- Fault report ------------------------------------------------------------------------

// POU code and image offset of a VM code address of the active program.
void locateFault(uint32_t pc, uint32_t& pou, uint32_t& offset)
{
    // These defaults stand when the address lies outside the active image or its directory cannot
    // be read: the caller then logs the generated POU code with the raw address or the image
    // offset.
    pou = plc::isa::kGeneratedPou;
    offset = pc;
    plc::vm::Vm* vm = CmGetVm();
    const plc::vm::Vm::ActiveImage* img = vm ? vm->activeImage() : nullptr;
    if (!img || pc < img->base || pc - img->base >= img->size)
        return;
    offset = pc - img->base;
    plc::isa::ImageHeader h;
    std::vector<plc::isa::DirEntry> dir;
    if (!plc::isa::readImageHeader(img->host, img->size, h) ||
        !plc::isa::readDirectory(img->host, img->size, h.relocTable, dir))
        return;
    for (const plc::isa::DirEntry& e : dir) {
        // Subtracting after the first test keeps the range check free of overflow, which offset +
        // size could suffer.
        if (offset >= e.offset && offset - e.offset < e.size)
            pou = e.pouCode;
    }
}

void writeForces(bool bAfterCode)
{
    TskForceWriter w = tsk().forceWriter.load();
    if (w)
        w(bAfterCode);
}

// The status a stopped task shows: the fault (exception or watchdog) that
// stopped the program stays until the next start, so the status record
// tells which task stopped it and why.
void markStopped(TskLstNode& n)
{
    const int16_t status = n.uStatus.load();
    // Read and write are two steps, so a status set by another thread in between would be
    // replaced.
    if (status != TSK_STATUS_EXCEPTION && status != TSK_STATUS_WATCHDOG)
        n.uStatus = TSK_STATUS_STOPPED;
}

// A minimum of 0 means that no value has been taken yet, so the first value replaces it.
// TskIecCycle therefore rounds a measured cycle time of 0 up to 1.
void minMax(TskU32& minField, TskU32& maxField, uint32_t value)
{
    uint32_t mn = minField.load();
    if (mn == 0 || mn > value)
        minField = value;
    if (maxField.load() < value)
        maxField = value;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

TskSchedState& tsk()
{
    // Allocated once and not destroyed, so a timer or task thread still running while the process
    // ends does not meet a destroyed mutex.
    static TskSchedState* s = new TskSchedState();
    return *s;
}

uint32_t tskAskHook(uint32_t ulHook, uintptr_t ulArg)
{
    return RtsProcessHook(ulHook, ulArg);
}

bool tskHasEvent(const TskLstNode& n)
{
    return n.ulEvent.load() != SYS_INVALID_HANDLE;
}

// Turns a raw pointer into an owning one, and only if the record is still in the list. The pointer
// is compared but not followed, so a stale one gives null, unless a new record has taken the same
// address.
std::shared_ptr<TskLstNode> tskShared(const TskLstNode* pNode)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto& sp : s.list) {
        if (sp.get() == pNode)
            return sp;
    }
    return nullptr;
}

void TskSetForceWriter(TskForceWriter pfWriter)
{
    tsk().forceWriter = pfWriter;
}

// Decodes the fields byte by byte at fixed offsets, since some, such as the status offset at byte
// 85, are not aligned. The result is built in a local copy, so a failed call leaves *pDesc
// untouched.
bool TskReadTaskDesc(const uint8_t* p, size_t size, TaskDesc* pDesc)
{
    if (!p || !pDesc || size < TSK_DESC_SIZE)
        return false;
    TaskDesc d{};
    d.ulFlags = getU32(p + 0);
    d.ulPriority = getU32(p + 4);
    d.ulWord8 = getU32(p + 8);
    d.ulInterval = getU32(p + 12);
    d.ulWatchdogTime = getU32(p + 16);
    d.ulSensitivity = getU32(p + 20);
    d.sEventArea = static_cast<int16_t>(getU16(p + 24));
    d.usEventKind = getU16(p + 26);
    d.ulEventOffset = getU32(p + 28);
    d.ulWord32 = getU32(p + 32);
    d.ulEntryIndex = getU32(p + 36);
    std::memcpy(d.szName, p + 40, TSK_NAME_LEN - 1);
    d.szName[TSK_NAME_LEN - 1] = '\0';
    d.ulMode = getU32(p + 72);
    d.ulWord76 = getU32(p + 76);
    d.ulTaskNumber = getU32(p + 80);
    // The short form of the descriptor has no status fields. This value marks the absence, and
    // statusTarget then writes no record.
    d.byStatusArea = TSK_AREA_NONE;
    if (size >= TSK_DESC_FULL_SIZE) {
        d.byStatusArea = p[84];
        d.usStatusOffset = getU16(p + 85);
        d.usStatusSize = getU16(p + 87);
    }
    *pDesc = d;
    return true;
}

// ---------------------------------------------------------------------------
// Start and end

namespace {

void loadTaskBody(void* pArg)
{
    // The creator passes a heap copy of the shared pointer. Taking it over and deleting it at once
    // leaves this thread with its own reference, so the control block outlives stopLoadTask even
    // if that gives up waiting.
    std::shared_ptr<TskLoadCtl> ctl(*static_cast<std::shared_ptr<TskLoadCtl>*>(pArg));
    delete static_cast<std::shared_ptr<TskLoadCtl>*>(pArg);
    while (!ctl->exit.load()) {
        if (!SysEventWait(ctl->event, SYS_WAIT_FOREVER)) {
            if (SysTaskAbortRequested())
                break;
            continue;
        }
        // The moment this task gets to run marks the start of idle time; the next tick counts from
        // here to its own time. The wake time is stored before woken is set, because the tick
        // reads it only after seeing woken.
        ctl->wakeMs = SysTimeGetMs();
        ctl->eventPending = false;
        ctl->woken = true;
    }
    RtsLogMessage("LoadCheckTask exit\n");
    // Tells stopLoadTask that the event is no longer in use, so this must come after the last
    // wait.
    ctl->ended = true;
    // Dropped by hand, so that giving up the reference does not depend on the next call returning
    // and the locals being destroyed.
    ctl.reset();
    SysTaskEndSelf();
}

bool startLoadTask()
{
    auto ctl = std::make_shared<TskLoadCtl>();
    ctl->event = SysEventCreate("evtPlcLoad");
    if (ctl->event == SYS_INVALID_HANDLE)
        return false;
    auto* arg = new std::shared_ptr<TskLoadCtl>(ctl);
    if (SysTaskCreate("tPlcLoad", 255, 0, 16384, 0, loadTaskBody, arg) == SYS_INVALID_HANDLE) {
        // No thread took over the argument, so it is freed here together with the event.
        delete arg;
        SysEventDelete(ctl->event);
        return false;
    }
    tsk().load = ctl;
    return true;
}

void stopLoadTask()
{
    std::shared_ptr<TskLoadCtl> ctl = tsk().load;
    if (!ctl)
        return;
    RtsLogMessage("Try to exit LoadCheckTask...\n");
    // The flag must be set before the event: the thread tests it after waking and would otherwise
    // go back to waiting.
    ctl->exit = true;
    SysEventSet(ctl->event);
    for (int i = 0; i < 100 && !ctl->ended.load(); ++i)
        SysTaskSleep(10);
    // After about one second without an answer the event is left alone, since the thread may still
    // be waiting on it.
    if (ctl->ended.load())
        SysEventDelete(ctl->event);
    tsk().load.reset();
}

// Leaves out what has a lifetime of its own: the scheduler semaphore, the load task, the software
// watchdog switch and the initialised and exited flags. TskInit and TskExit deal with those
// themselves.
void resetState()
{
    TskSchedState& s = tsk();
    s.tickPeriod = 1000;
    s.timerId = SYS_INVALID_HANDLE;
    s.tickCounter = 0;
    s.releaseEnabled = false;
    s.exiting = false;
    s.tasksStarted = false;
    s.multitask = true;
    s.hwWatchdog = false;
    s.stopPending = false;
    s.ioErrorHandled = false;
    s.codeEnabled = false;
    s.tasksCreated = false;
    s.outsideTick = false;
    s.prioMode = false;
    s.trace = false;
    s.ioOutputs = true;
    s.freePauseRead = false;
    s.freePause = 10;
    s.hwCountdown = 0;
    s.idleSumUs = 0;
    s.loadTicks = 0;
    s.loadPercent = 0;
    s.haveLastTick = false;
    s.downloadKind = 0;
}

// The system record belongs to no task and stays outside the list, with id -1 and no event or
// status area. TskNewTaskList fills its input entries afterwards, so it has to be cleared before
// that.
void clearSystemRecord()
{
    TskLstNode& sys = tsk().sysNode;
    sys.byValid = 1;
    sys.lTaskId = -1;
    sys.tDesc = TaskDesc{};
    sys.tDesc.byStatusArea = TSK_AREA_NONE;
    sys.tDesc.sEventArea = -1;
    sys.uStatus = TSK_STATUS_STOPPED;
    sys.ulInputCount = 0;
    sys.ulOutputCount = 0;
    sys.ioEntries.clear();
}

} // namespace

int TskInit()
{
    TskSchedState& s = tsk();
    if (s.initialised)
        TskExit(); // a second start must not leave the first timer running
    resetState();
    s.exited = false;
    s.swWatchdog = RtsKernel().settings.bWatchdogEnable != 0;
    // Must be set before TskStartCtrlTimer, which starts no timer while releases are off. The same
    // holds for outsideTick, which tells it that the tick is supplied from elsewhere.
    s.releaseEnabled = true;

    s.ioOutputs = tskAskHook(PH_IO_OUTPUTS, 0) != 0;
    s.outsideTick = tskAskHook(PH_OUTSIDE_TICK, reinterpret_cast<uintptr_t>(&TskTimerTick)) != 0;
    s.prioMode = tskAskHook(PH_PRIORITY_SELECT, 0) != 0;
    s.trace = tskAskHook(PH_SCHED_TRACE, 0) != 0;
    if (tskAskHook(PH_SCHED_LOCK, 0) != 0)
        s.lockSem = SysSemCreate();
    bool noTimer = tskAskHook(PH_NO_TIMER_AT_INIT, 0) != 0;
    s.multitask = tskAskHook(PH_SINGLE_THREAD, 0) == 0;
    uint32_t us = 1000;
    tskAskHook(PH_TICK_US, reinterpret_cast<uintptr_t>(&us));
    uint32_t period = 1000;
    // The hook may fill in the period but must also return non-zero for it to count; a period of 0
    // is refused because later code divides by it.
    if (tskAskHook(PH_TICK_PERIOD, reinterpret_cast<uintptr_t>(&period)) == 0 || period == 0)
        period = 1000;
    s.tickPeriod = period;

    if (!startLoadTask())
        RtsLogMessage("TskInit: no load-check task\n");
    if (!noTimer)
        TskStartCtrlTimer(period);

    RtsCustomSettings& cfg = RtsKernel().settings;
    // The configuration is consulted only when the settings give no interval. Each value is
    // preloaded with the current setting, so it stands if the lookup writes nothing.
    if (cfg.ulWatchdogInterval == 0) {
        int32_t v = static_cast<int32_t>(cfg.ulWatchdogInterval);
        RtsGetConfigInt("WATCHDOG", "INTERVAL", &v);
        cfg.ulWatchdogInterval = static_cast<uint32_t>(v);
        v = static_cast<int32_t>(cfg.ulWatchdogCycleTime);
        RtsGetConfigInt("WATCHDOG", "CYCLETIME", &v);
        cfg.ulWatchdogCycleTime = static_cast<uint32_t>(v);
        v = static_cast<int32_t>(cfg.ulWatchdogMultiplier);
        RtsGetConfigInt("WATCHDOG", "MULTIPLIER", &v);
        cfg.ulWatchdogMultiplier = static_cast<uint32_t>(v);
    }
    if (cfg.ulWatchdogInterval != 0) {
        tskAskHook(PH_HW_WATCHDOG_START, cfg.ulWatchdogInterval);
        s.hwWatchdog = true;
    }
    clearSystemRecord();
    s.updateInfo.assign(1 + TSK_EXPECTED_MAX, 0);
    s.initialised = true;
    return 1;
}

int TskExit()
{
    TskSchedState& s = tsk();
    // The exchange lets just one caller through, so repeated or concurrent calls return at once
    // until TskInit clears the flag.
    if (s.exited.exchange(true))
        return 1;
    TskStopAllTasks();
    if (s.trace)
        TskWriteSchedLog();
    s.exiting = true;
    uint32_t timer = s.timerId.exchange(SYS_INVALID_HANDLE);
    if (timer != SYS_INVALID_HANDLE)
        SysTimerStop(timer);
    // Follows the timer stop and frees the records before the semaphore goes, because releases and
    // TskSuspendAll use that semaphore.
    TskFreeTaskList();
    if (s.lockSem != SYS_INVALID_HANDLE) {
        SysSemDelete(s.lockSem);
        s.lockSem = SYS_INVALID_HANDLE;
    }
    resetState();
    s.swWatchdog = RtsKernel().settings.bWatchdogEnable != 0;
    stopLoadTask();
    s.updateInfo.clear();
    s.initialised = false;
    return 1;
}

// ---------------------------------------------------------------------------
// Task list

bool TskNewTaskList(const TaskDesc* pDescs, uint32_t ulCount)
{
    TskSchedState& s = tsk();
    // The tasks of the old list are deleted before its records are replaced.
    if (s.tasksCreated)
        TskDeleteAllTasks();
    std::vector<std::shared_ptr<TskLstNode>> list;
    clearSystemRecord();
    for (uint32_t i = 0; i < ulCount; ++i) {
        auto n = std::make_shared<TskLstNode>();
        n->byValid = 1;
        n->tDesc = pDescs[i];
        n->tDesc.szName[TSK_NAME_LEN - 1] = '\0';
        if (s.trace)
            n->pTrace = std::make_unique<TskTrace>();
        const TaskDesc& d = n->tDesc;
        TskLstNode& sys = s.sysNode;
        // Edge variables in area 1 are also entered as system inputs, up to the maximum; kind 0 is
        // stored as 0 and every other kind as 1. Tasks beyond the limit keep their event but get
        // no entry.
        if ((d.ulFlags & TSK_FLAG_EVENT_EDGE) && d.sEventArea == 1 && sys.ulInputCount < TSK_SYSTEM_INPUTS_MAX) {
            sys.ioEntries.push_back(TskIoEntry{d.ulEventOffset, d.usEventKind == 0 ? 0u : 1u});
            ++sys.ulInputCount;
        }
        list.push_back(std::move(n));
    }
    // Declared after the local list, so it is released first: the old records swapped out below
    // are destroyed without the lock held.
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    s.list.swap(list);
    return true;
}

bool TskSetIoLists(const std::vector<std::vector<TskIoEntry>>& inputs,
                   const std::vector<std::vector<TskIoEntry>>& outputs)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    // Checked before anything is changed, so a call with too few lists leaves all records as they
    // were. Surplus lists are ignored.
    if (inputs.size() < s.list.size() || outputs.size() < s.list.size())
        return false;
    for (size_t i = 0; i < s.list.size(); ++i) {
        TskLstNode& n = *s.list[i];
        n.ioEntries = inputs[i];
        // Inputs and outputs share one vector, inputs first. The two counts below are what tells
        // them apart, so they must match this order.
        n.ioEntries.insert(n.ioEntries.end(), outputs[i].begin(), outputs[i].end());
        n.ulInputCount = static_cast<uint32_t>(inputs[i].size());
        n.ulOutputCount = static_cast<uint32_t>(outputs[i].size());
    }
    return true;
}

void TskFreeTaskList()
{
    TskSchedState& s = tsk();
    if (s.tasksCreated)
        TskDeleteAllTasks();
    // Takes over the records so that their destruction happens after the inner block has given up
    // the lock.
    std::vector<std::shared_ptr<TskLstNode>> old;
    {
        std::lock_guard<std::recursive_mutex> lock(s.listMutex);
        old.swap(s.list);
    }
    clearSystemRecord();
}

const TskLstNode* TskGetSystemNode()
{
    return &tsk().sysNode;
}

uint32_t TskBindCode()
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    plc::vm::Vm* vm = CmGetVm();
    uint32_t ft = CmGetProgramFunctionTable();
    uint32_t tet = 0;
    uint32_t count = 0;
    if (vm && vm->activeImage() && ft) {
        const uint8_t* eb = vm->systemPage() + plc::vm::kEntryBlockOffset;
        tet = getU32(eb + 0);
        count = getU16(eb + 4);
    }
    uint32_t bound = 0;
    for (auto& sp : s.list) {
        TskLstNode& n = *sp;
        // Cleared first, so a task that cannot be bound keeps no entry from an earlier program.
        // TskIecCycle skips the call while this is 0.
        n.ulCodeEntry = 0;
        if (!tet)
            continue;
        uint32_t index = n.tDesc.ulEntryIndex;
        // The address is found in two steps: the entry index selects a 16-bit slot, and the slot
        // selects a 32-bit address in the function table. Index 3 reads the slot at tet + 6; if
        // that holds 12, the address comes from ft + 48. An address that is no function start is
        // refused.
        const uint8_t* slotP = index < count ? CmHostRange(tet + 2 * index, 2, false) : nullptr;
        uint32_t slot = slotP ? getU16(slotP) : 0;
        const uint8_t* entryP = slotP ? CmHostRange(ft + 4 * slot, 4, false) : nullptr;
        uint32_t entry = entryP ? getU32(entryP) : 0;
        if (!entryP || !vm->isFunctionStart(entry)) {
            RtsLogMessage("task %s: no code entry (index %u)\n", n.tDesc.szName, index);
            continue;
        }
        n.ulCodeEntry = entry;
        ++bound;
    }
    return bound;
}

bool TskSetCodeEntry(uint32_t ulIndex, uint32_t ulVmAddress)
{
    TskLstNode* n = TskGetNode(ulIndex);
    plc::vm::Vm* vm = CmGetVm();
    // Address 0 is accepted and unbinds the task; any other must be the start of a function.
    if (!n || !vm || (ulVmAddress != 0 && !vm->isFunctionStart(ulVmAddress)))
        return false;
    n->ulCodeEntry = ulVmAddress;
    return true;
}

// ---------------------------------------------------------------------------
// Timer and tick

uint32_t TskStartCtrlTimer(uint32_t ulPeriodUs)
{
    TskSchedState& s = tsk();
    if (ulPeriodUs == 0)
        return s.tickPeriod;
    s.tickPeriod = ulPeriodUs;
    // The id is exchanged before the stop, so two callers cannot both stop the same timer, and a
    // restart does not leave two timers ticking.
    uint32_t old = s.timerId.exchange(SYS_INVALID_HANDLE);
    if (old != SYS_INVALID_HANDLE)
        SysTimerStop(old);
    if (!s.outsideTick && s.releaseEnabled) {
        // The timer of the OS layer fires every millisecond whatever the period.
        s.timerId = SysTimerStart("CtrlTask", 0, 1, TskTimerTick, 0);
    }
    CtrlSetCheckInterval(500);
    return ulPeriodUs;
}

uint32_t TskGetTickPeriod()
{
    return tsk().tickPeriod;
}

uint32_t TskGetLoad()
{
    return tsk().loadPercent;
}

void TskTimerTick(uint32_t)
{
    TskSchedState& s = tsk();
    // Callbacks raised by the tick run in the tick thread's VM context.
    plc::vm::Vm* vm = CmGetVm();
    SysCbSetThreadContext(vm ? &vm->context(plc::vm::kTickSlot) : nullptr);
    if (!s.exiting) {
        ++s.tickCounter;
        TskScheduler(0, nullptr);
    }
    CtrlErrorCheck();
}

namespace {

void tick()
{
    TskSchedState& s = tsk();
    RtsCustomSettings& cfg = RtsKernel().settings;
    if (s.hwWatchdog) {
        // The kick comes when the count is 0, and the count is then reloaded. An interval of 100
        // with a period of 1000 gives 100 * 1000 / 1000 = 100 ticks between kicks. If the division
        // yields 0, each tick kicks.
        if (s.hwCountdown.load() == 0) {
            tskAskHook(PH_HW_WATCHDOG_KICK, 0);
            uint32_t p = s.tickPeriod;
            s.hwCountdown = p == 0 ? 1 : static_cast<uint32_t>(uint64_t(cfg.ulWatchdogInterval) * 1000 / p);
        }
        if (s.hwCountdown.load() != 0)
            --s.hwCountdown;
    }
    // Up to here the tick serves only the hardware watchdog, which needs its kicks even when no
    // task runs.
    if (!s.tasksStarted)
        return;
    if (s.stopPending && RtsHaltTasks(0))
        s.stopPending = false;
    if (!s.ioErrorHandled) {
        if (IOItfGetError() != 0) {
            // Set before the shutdown starts, so an error that persists does not start another one
            // at each tick.
            s.ioErrorHandled = true;
            CtrlStartShutdownTask();
        }
    }
    if (plcState() != RTS_PLC_RUNNING)
        EvtRaiseSystemEvent(30, 17, 2);
    EvtRaiseSystemEvent(32, 17, 2);
    IOItfTimerTick(SysTimeGetMs());
    if (s.exiting)
        return;

    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    bool running = plcState() == RTS_PLC_RUNNING;
    uint32_t elapsed = 1;
    // In this mode a cycle runs inside the tick and can delay the next one, so real milliseconds
    // are counted instead of calls. The first tick has nothing to compare with and counts as 1.
    if (!s.multitask) {
        uint32_t now = SysTimeGetMs();
        if (s.haveLastTick)
            elapsed = now - s.lastTickMs;
        s.lastTickMs = now;
        s.haveLastTick = true;
    }
    for (auto& sp : s.list) {
        TskLstNode& n = *sp;
        if (running) {
            uint32_t ticks = ++n.ulTicks;
            plc::vm::VmContext* ctx = n.pCtx.load();
            // The tick count is passed on only while the context still names this record as its
            // owner, so another task's count is not overwritten.
            if (ctx && ctx->owner == &n)
                ctx->tickCount = ticks;
        }
        if (n.bDelete.load() || n.bNotStarted.load())
            continue;
        if (s.multitask) {
            if (n.ulCountdown.load() != 0)
                --n.ulCountdown;
            ++n.ulTicksSinceRelease;
        } else if (n.ulCountdown.load() >= elapsed) {
            n.ulCountdown -= elapsed;
            n.ulTicksSinceRelease += elapsed;
        }
    }

    if (!s.prioMode) {
        for (size_t i = 0; i < s.list.size(); ++i) {
            TskLstNode& n = *s.list[i];
            if (s.swWatchdog)
                TskCheckWatchdog(n);
            if (TskIsReady(n) || n.bSchedSuspended.load())
                TskReleaseTask(n, i);
        }
    } else {
        TskLstNode* chosen = TskSelectNext();
        if (chosen)
            TskReleaseTask(*chosen, positionOf(chosen));
        for (auto& sp : s.list) {
            TskLstNode& n = *sp;
            if (s.swWatchdog)
                TskCheckWatchdog(n);
            if (chosen && &n != chosen && n.bActive.load() && !n.bSchedSuspended.load() &&
                n.tDesc.ulPriority < chosen->tDesc.ulPriority) {
                n.bSchedSuspended = 1;
                n.bReleasePending = 1;
                tskSuspendThread(n);
            }
        }
    }

    std::shared_ptr<TskLoadCtl> load = s.load;
    if (load) {
        if (load->woken.load()) {
            uint64_t nowUs = uint64_t(SysTimeGetMs()) * 1000;
            uint64_t wakeUs = uint64_t(load->wakeMs.load()) * 1000;
            // Time from the load task's wake-up to this tick counts as idle. Over 500 ticks of
            // 1000 us the window is 500000 us; 400000 us of idle time make 80 percent, so the load
            // is 20. The cap at 100 keeps the subtraction from wrapping below zero.
            if (nowUs >= wakeUs)
                s.idleSumUs += nowUs - wakeUs;
            if (s.loadTicks >= LOAD_WINDOW_TICKS) {
                uint64_t window = uint64_t(s.loadTicks) * s.tickPeriod;
                uint64_t idle = window ? s.idleSumUs * 100 / window : 100;
                if (idle > 100)
                    idle = 100;
                s.loadPercent = static_cast<uint32_t>(100 - idle);
                s.idleSumUs = 0;
                s.loadTicks = 0;
            }
        }
        ++s.loadTicks;
        load->woken = false;
        // One pending wake-up is enough; more would only pile up in the event.
        if (!load->eventPending.exchange(true))
            SysEventSet(load->event);
    }
}

// The clock of a cyclic task that times itself: cycle n is due at the first
// cycle's start + n x interval (at least 1 ms) on the monotonic clock, so
// neither the cycle's own time nor a late wake-up moves the later cycles.
// Returns when the next cycle is due: the first due time still ahead of now.
// Due times that passed meanwhile are not run afterwards (no burst of
// catch-up cycles): each counts as missed, and the cycle that let them pass
// counts as late.
uint64_t nextDueTime(TskLstNode& n, uint64_t now)
{
    // The interval is in microseconds and is raised to at least 1000 before it becomes
    // nanoseconds.
    const uint64_t period = uint64_t(std::max<uint32_t>(n.tDesc.ulInterval, 1000)) * 1000u;
    // A deadline of 0 is how endOfCycle asks for a fresh start of the clock, after event waits and
    // cycle stepping.
    if (n.ullDeadlineNs == 0 || n.ullPeriodNs != period) {
        // The first cycle, or an online change gave a new interval.
        n.ullDeadlineNs = n.ullCycleStartNs;
        n.ullPeriodNs = period;
    }
    uint64_t due = n.ullDeadlineNs + period;
    if (now >= due) {
        // With a period of 10 ms, a first start at 0 and now at 34 ms, the due time is 10. Then
        // passed = 24 / 10 + 1 = 3 cycles are missed and the next is due at 40. One late cycle is
        // counted, not three. The result is always later than now.
        const uint64_t passed = (now - due) / period + 1;
        ++n.ulLateCycles;
        n.ulMissedCycles += static_cast<uint32_t>(std::min<uint64_t>(passed, UINT32_MAX));
        due += passed * period;
    }
    n.ullDeadlineNs = due;
    return due;
}

void endOfCycle(TskLstNode& n)
{
    TskSchedState& s = tsk();
    ++n.ulSchedCalls;
    if (!s.tasksStarted)
        return;
    // A finished cycle frees the way for another task, so in priority mode the next one is chosen
    // at once instead of at the next tick.
    if (s.prioMode) {
        TskLstNode* chosen = TskSelectNext();
        if (chosen) {
            std::lock_guard<std::recursive_mutex> lock(s.listMutex);
            TskReleaseTask(*chosen, positionOf(chosen));
        }
    }
    if (n.bDelete.load())
        return;
    if (s.stepMode.load()) {
        // Cycle stepping releases the next cycle, not time or events; the
        // clock starts again with the first cycle after it.
        n.bActive = 0;
        n.ullDeadlineNs = 0;
        return;
    }
    uint32_t flags = n.tDesc.ulFlags;
    uint32_t id = taskId(n);
    // Waiting on the event makes sense only while something ticks and sets it. Without a timer or
    // an outside tick the wait could last forever, so the task then times itself by sleeping.
    bool waitEvent = tskHasEvent(n) && (s.timerId.load() != SYS_INVALID_HANDLE || s.outsideTick);
    auto clearOverruns = [&] {
        // The overrun total is cleared only after a cycle without a single overrun. It has to be
        // evaluated before ulWdConsecutive is reset further down, or a cycle with overruns would
        // look like one without.
        if (n.ulTicksSinceRelease.load() < static_cast<uint32_t>(std::max<int32_t>(n.lWdTicks.load(), 0)) &&
            n.ulWdConsecutive.load() == 0)
            n.lWdTotal = 0;
    };
    if (flags & (TSK_FLAG_CYCLIC | TSK_FLAG_EVENT_EDGE)) {
        // Marks the task as between cycles, so the tick may release it again and the watchdog
        // leaves it alone. It must be cleared before the wait, or TskIsReady would refuse the
        // release waited for.
        n.bActive = 0;
        clearOverruns();
        if (waitEvent) {
            n.ullDeadlineNs = 0;
            SysEventWait(n.ulEvent, SYS_WAIT_FOREVER);
        } else {
            uint64_t now = SysTimeGetNs();
            const uint64_t due = nextDueTime(n, now);
            if (tskAskHook(PH_TASK_CODE_ALLOWED, id) != 0) {
                // Rounded up to whole milliseconds for display: 1200000 ns are shown as 2. The
                // subtraction cannot wrap, since nextDueTime returns a time after now.
                n.ulLastSleep = static_cast<uint32_t>((due - now + 999999u) / 1000000u);
                ++n.ulSleeps;
                SysTaskSleepUntil(due);
            } else {
                // In steps of at most 1 ms towards the due time, leaving early
                // when the customer layer lets the task go on.
                while (now < due && !SysTaskAbortRequested()) {
                    SysTaskSleepUntil(std::min<uint64_t>(due, now + 1000000u));
                    if ((n.tDesc.ulMode == 1 && tskAskHook(PH_MODE1_RELEASE, id) != 0) ||
                        tskAskHook(PH_TASK_CODE_ALLOWED, id) != 0)
                        break;
                    now = SysTimeGetNs();
                }
            }
            n.ulCountdown = static_cast<uint32_t>(n.lReload.load());
        }
        n.ulWdConsecutive = 0;
    } else if (flags & (TSK_FLAG_FREERUN | TSK_FLAG_EVENT_LEVEL)) {
        clearOverruns();
        if (!s.freePauseRead.exchange(true)) {
            uint32_t pause = tskAskHook(PH_FREERUN_PAUSE, 0);
            s.freePause = pause == 0 ? 10 : pause;
        }
        uint32_t pause = s.freePause;
        n.bActive = 0;
        uint32_t d = SysTimeGetMs() - n.ulCycleStart.load();
        // The pause grows with the cycle so that long cycles leave time for others: with a pause
        // of 10, a cycle of 250 ms is followed by 25 ms. The first pass uses the plain pause.
        uint32_t e = n.bFirstFreePass.exchange(0) ? pause : std::max(pause, d / 10);
        uint32_t p = s.tickPeriod ? s.tickPeriod.load() : 1000;
        // Pause and cycle time are added because the countdown runs from the release. With d =
        // 250, e = 25 and a period of 1000 the reload is 275 ticks.
        n.lReload = static_cast<int32_t>(uint64_t(d + e) * 1000 / p);
        if (waitEvent) {
            SysEventWait(n.ulEvent, SYS_WAIT_FOREVER);
        } else {
            n.ulLastSleep = e;
            ++n.ulSleeps;
            SysTaskSleep(e);
        }
        n.ulWdConsecutive = 0;
    } else {
        SysTaskSleep(10);
    }
    // The wait is over and the next cycle begins: the watchdog count starts from 0, so the time
    // spent waiting is not taken for an overrun.
    n.ulTicksSinceRelease = 0;
    n.bActive = 1;
    n.bReleased = 0;
    if (flags & TSK_FLAG_EVENT_LEVEL)
        n.bReleasePending = 0;
}

} // namespace

void TskScheduler(uint32_t ulCommand, TskLstNode* pNode)
{
    if (ulCommand == 0) {
        tick();
    } else if (ulCommand == 1 && pNode) {
        endOfCycle(*pNode);
    } else {
        RtsLogMessage("**** Unknown schedule command ****\n");
    }
}

// ---------------------------------------------------------------------------
// One cycle

bool TskIecCycle(TskLstNode& n, plc::vm::VmContext& ctx)
{
    TskSchedState& s = tsk();
    uint32_t id = taskId(n);
    // A cycle granted by cycle stepping runs as if the program ran.
    const bool stepped = n.bStepCycle.load() != 0;
    auto state = [&] { return stepped ? RTS_PLC_RUNNING : plcState(); };
    n.ullCycleStartNs = SysTimeGetNs();
    uint32_t start = static_cast<uint32_t>(n.ullCycleStartNs / 1000000u);
    n.ulCycleStart = start;
    tskAskHook(PH_CYCLE_START, id);
    ++n.ulCycleEntries;
    bool aborted = false;
    uint32_t flags = n.tDesc.ulFlags;
    bool eventTask = flags & (TSK_FLAG_EVENT_EDGE | TSK_FLAG_EVENT_LEVEL);
    // Event tasks run their code only if the latch is set, so a thread woken for another reason
    // passes through with the hooks alone.
    bool runs = (flags & (TSK_FLAG_CYCLIC | TSK_FLAG_FREERUN)) || (eventTask && n.ulEventLatch.load() != 0);
    // Held until the return, so TskLockCode gets the exclusive side only when no cycle is in
    // progress. Many tasks can share it at the same time.
    std::shared_lock<std::shared_timed_mutex> gate(s.codeGate);
    if (s.codeEnabled && runs) {
        if (state() == RTS_PLC_RUNNING && !n.bActive.load())
            n.bActive = 1;
        n.ulInStart = SysTimeGetMs();
        n.ulInEnd = SysTimeGetMs(); // the simulator has no inputs to read
        EvtRaiseSystemEvent(28, 18, 4);
        tskAskHook(PH_CODE_PHASE, 1);
        writeForces(false);
        if (state() == RTS_PLC_STOPPED) {
            EvtRaiseSystemEvent(35, 18, 4);
            markStopped(n);
        } else {
            n.uStatus = TSK_STATUS_RUNNING;
            n.sErrorReaction = TSK_REACT_CONTINUE;
            uint32_t entry = n.ulCodeEntry.load();
            plc::vm::Vm* vm = CmGetVm();
            if (entry && vm && tskAskHook(PH_TASK_CODE_ALLOWED, id) != 0) {
                n.sInCode = 1;
                plc::vm::CallResult r = vm->call(ctx, entry);
                n.sInCode = 0;
                if (r.status == plc::vm::CallResult::Ok) {
                    ++n.ulCycleCount;
                    // Forced values are written again after the code, as the program may have
                    // overwritten them. This happens only when the call ended normally.
                    writeForces(true);
                } else if (r.status == plc::vm::CallResult::Aborted) {
                    aborted = true;
                } else {
                    uint32_t pou, offset;
                    locateFault(r.pc, pou, offset);
                    RtsLogMessage("exception %u in POU %u at +0x%x\n", r.code, pou, offset);
                    BpStackClear(n.tDesc.ulTaskNumber);
                    RtsException(id, r.code, nullptr);
                }
            }
        }
        tskAskHook(PH_CODE_PHASE, 0);
        // An aborted cycle writes no outputs, times or status record and skips the end hooks.
        // False tells the caller that the cycle was cut short.
        if (aborted)
            return false;
        if (state() == RTS_PLC_STOPPED)
            markStopped(n);
        if (n.tDesc.ulMode == 1)
            tskAskHook(PH_MODE1_CYCLE_END, id);
        EvtRaiseSystemEvent(29, 18, 4);
        n.ulOutStart = SysTimeGetMs();
        TskWriteOutputs(&n);
        n.ulOutEnd = SysTimeGetMs();

        uint32_t ct = SysTimeGetMs() - start;
        if (state() == RTS_PLC_STOPPED) {
            ct = 0;
        } else {
            // Keeps 0 free as the mark for no value yet in minMax. Cycles of a stopped program are
            // recorded as 0 and left out of minimum and maximum.
            if (ct == 0)
                ct = 1;
            minMax(n.ulCycleMin, n.ulCycleMax, ct);
        }
        n.ulCycleTime = ct;
        n.ulInTime = n.ulInEnd - n.ulInStart;
        minMax(n.ulInMin, n.ulInMax, n.ulInTime);
        n.ulOutTime = n.ulOutEnd - n.ulOutStart;
        minMax(n.ulOutMin, n.ulOutMax, n.ulOutTime);
        n.ulCycleSum += ct;
        traceCycle(n, start, ct);
        TskWriteStatusVar(&n);
    }
    tskAskHook(PH_CYCLE_END, id);
    return true;
}

// ---------------------------------------------------------------------------
// Outputs

void TskWriteOutputs(const TskLstNode* pNode)
{
    uint32_t base = CmGetAreaBase(2);
    // Nothing is written without a record or an output area, or when the hook asked in TskInit
    // turned outputs off.
    if (!pNode || base == 0 || !tsk().ioOutputs)
        return;
    uint8_t* host = CmHostRange(base, CmGetAreaSize(2), true);
    if (host)
        IOItfWriteTaskOutputs(static_cast<uint32_t>(pNode->lTaskId.load()), host);
}

// ---------------------------------------------------------------------------
// Status variable

namespace {

uint8_t* statusTarget(const TskLstNode* pNode)
{
    const TaskDesc& d = pNode->tDesc;
    if (d.byStatusArea == TSK_AREA_NONE || d.usStatusSize == 0)
        return nullptr;
    uint32_t base = CmGetAreaBase(d.byStatusArea);
    // The record goes only where all of its bytes lie inside the area.
    if (base == 0 || uint64_t(d.usStatusOffset) + TSK_STATUS_RECORD_SIZE > CmGetAreaSize(d.byStatusArea))
        return nullptr;
    return CmHostRange(base + d.usStatusOffset, TSK_STATUS_RECORD_SIZE, true);
}

} // namespace

void TskWriteStatusVar(const TskLstNode* pNode)
{
    if (!pNode)
        return;
    uint8_t* p = statusTarget(pNode);
    if (!p)
        return;
    // Put together in a local buffer and copied in one go: two 16-bit values, then five 32-bit
    // counters from offset 4 on. The order is the layout that the PLC program sees, so it must not
    // change.
    uint8_t rec[TSK_STATUS_RECORD_SIZE];
    putU16(rec + 0, static_cast<uint16_t>(pNode->uStatus.load()));
    putU16(rec + 2, static_cast<uint16_t>(pNode->sErrorReaction.load()));
    putU32(rec + 4, pNode->ulCycleCount);
    putU32(rec + 8, pNode->ulCycleTime);
    putU32(rec + 12, pNode->ulCycleMin);
    putU32(rec + 16, pNode->ulCycleMax);
    putU32(rec + 20, pNode->ulCycleSum);
    std::memcpy(p, rec, sizeof rec);
}

void TskResetStatusVar(const TskLstNode* pNode)
{
    if (!pNode)
        return;
    uint8_t* p = statusTarget(pNode);
    if (!p)
        return;
    uint8_t rec[TSK_STATUS_RECORD_SIZE] = {};
    // Status and reaction read as -1 when taken as signed 16-bit values, while the counters are 0;
    // this sets a reset record apart from one written by a cycle.
    putU16(rec + 0, 0xFFFF);
    putU16(rec + 2, 0xFFFF);
    std::memcpy(p, rec, sizeof rec);
}

// ---------------------------------------------------------------------------
// Control

void TskSuspendAll()
{
    SchedLock lock;
    tsk().releaseEnabled = false;
}

// Releases held back in the meantime are marked pending in their records, so following ticks carry
// them out without any action here.
void TskResumeAll()
{
    SchedLock lock;
    tsk().releaseEnabled = true;
}

void TskEnableRelease()
{
    // Opens the code section of TskIecCycle. This is separate from releaseEnabled: before this
    // call tasks can be released, but their cycles run only the hooks.
    tsk().codeEnabled = true;
}

bool TskCodeEnabled()
{
    return tsk().codeEnabled.load();
}

bool TskStopPending()
{
    return tsk().stopPending.load();
}

void TskMarkHalted()
{
    if (plcState() != RTS_PLC_RUNNING)
        return;
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto& sp : s.list) {
        TskLstNode& n = *sp;
        // Only a running status becomes halted, so a fault status stays visible, and the record in
        // the PLC's memory is rewritten at once since a halted task does not reach the end of its
        // cycle.
        if (n.uStatus.load() == TSK_STATUS_RUNNING && BpIsHalted(n.tDesc.ulTaskNumber)) {
            n.uStatus = TSK_STATUS_HALTED;
            TskWriteStatusVar(&n);
        }
    }
}

void TskWriteSchedLog()
{
    TskSchedState& s = tsk();
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> lock(s.listMutex);
        for (auto& sp : s.list) {
            TskLstNode& n = *sp;
            if (!n.pTrace)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "Task=<%s>, Priority=%ld, Interval=%ld us, Flags=0x%08x\r\n",
                          n.tDesc.szName, static_cast<long>(n.tDesc.ulPriority),
                          static_cast<long>(n.tDesc.ulInterval), n.tDesc.ulFlags);
            text += line;
            std::lock_guard<std::mutex> tl(n.pTrace->m);
            for (uint32_t i = 0; i < TSK_TRACE_ENTRIES; ++i) {
                // ulWrite points to the oldest slot, so reading from there lists the entries in
                // time order. Slots with start time 0 have not been used and are skipped.
                const TskTrace::Entry& e = n.pTrace->entries[(n.pTrace->ulWrite + i) % TSK_TRACE_ENTRIES];
                if (e.ulValue == 0)
                    continue;
                std::snprintf(line, sizeof line, "%lu, %ld\r\n", static_cast<unsigned long>(e.ulValue),
                              static_cast<long>(e.lValue));
                text += line;
            }
        }
    }
    // The text is gathered under the locks and written after they are released, so slow file
    // access does not hold up the tick.
    SYS_FILE f = SysFileOpen("TskSched.log", "wb");
    if (!f)
        return;
    SysFileWrite(f, text.data(), static_cast<uint32_t>(text.size()));
    SysFileClose(f);
}

// ---------------------------------------------------------------------------
// Lookups

TskLstNode* TskGetNode(uint32_t ulIndex)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    // The pointer does not own the record; it is good only while the list or another holder keeps
    // it. Use tskShared where the record must outlive a list change.
    return ulIndex < s.list.size() ? s.list[ulIndex].get() : nullptr;
}

TskLstNode* TskGetNodeById(uint32_t ulTaskId)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto& sp : s.list) {
        if (sp->lTaskId.load() != -1 && taskId(*sp) == ulTaskId)
            return sp.get();
    }
    return nullptr;
}

int32_t TskGetIndexById(uint32_t ulTaskId)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (size_t i = 0; i < s.list.size(); ++i) {
        if (s.list[i]->lTaskId.load() != -1 && taskId(*s.list[i]) == ulTaskId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TskGetTaskId(uint32_t ulIndex)
{
    TskLstNode* n = TskGetNode(ulIndex);
    return n ? n->lTaskId.load() : -1;
}

TskLstNode* TskFindByName(const char* pszName)
{
    if (!pszName)
        return nullptr;
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto& sp : s.list) {
        if (std::strcmp(sp->tDesc.szName, pszName) == 0)
            return sp.get();
    }
    return nullptr;
}

int32_t TskGetTaskIdByName(const char* pszName)
{
    TskLstNode* n = TskFindByName(pszName);
    return n ? n->lTaskId.load() : -1;
}

TskLstNode* TskFindByNumber(uint32_t ulNumber)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto& sp : s.list) {
        // Only the low 16 bits are compared, so 0x10003 finds the task with number 3. The first
        // match in list order wins.
        if ((sp->tDesc.ulTaskNumber & 0xFFFF) == (ulNumber & 0xFFFF))
            return sp.get();
    }
    return nullptr;
}

const TaskDesc* TskGetDescById(uint32_t ulTaskId)
{
    TskLstNode* n = TskGetNodeById(ulTaskId);
    return n ? &n->tDesc : nullptr;
}

uint32_t TskGetCount()
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    return static_cast<uint32_t>(s.list.size());
}

TskLstNode* TskGetCurrentNode()
{
    return t_current;
}

const TskLstNode* tskCallerCycle()
{
    // Unlike TskGetCurrentNode this also finds the task whose cycle the tick runs in single-thread
    // mode, so code that waits for all cycles to end can leave out its own.
    return t_current ? t_current : t_tickCycle;
}

// Set by the task thread for its own lookups.
void tskSetCurrent(TskLstNode* pNode)
{
    t_current = pNode;
}

uint32_t TskGetTickCount()
{
    return t_current ? t_current->ulTicks.load() : 0;
}

// ---------------------------------------------------------------------------
// Watchdog

bool TskGetWatchdogEnable()
{
    return tsk().swWatchdog;
}

void TskSetWatchdogEnable(bool bOn)
{
    // When the settings disable the watchdog, the call is ignored, for switching off as well as
    // on.
    if (RtsKernel().settings.bWatchdogEnable)
        tsk().swWatchdog = bOn;
}

void TskArmWatchdog(uint32_t ulTaskId, bool bOn)
{
    TskLstNode* n = TskGetNodeById(ulTaskId);
    if (!n || !(n->tDesc.ulFlags & TSK_FLAG_WATCHDOG))
        return;
    // Arming starts with a fresh overrun total; disarming keeps it readable.
    if (bOn)
        n->lWdTotal = 0;
    n->bWdArmed = bOn ? 1 : 0;
}

void TskStopWatchdogClearing()
{
    tsk().hwWatchdog = false;
}

bool TskGetWatchdogArmed(uint32_t ulTaskId)
{
    TskLstNode* n = TskGetNodeById(ulTaskId);
    return n && n->bWdArmed.load();
}

// ---------------------------------------------------------------------------
// Task configuration downloads

bool TskLockCode(uint32_t ulMs)
{
    // Waits up to the given time for the running cycles to finish. After true, new cycles are held
    // at the gate until the same thread calls TskUnlockCode; after false it must not be called.
    return tsk().codeGate.try_lock_for(std::chrono::milliseconds(ulMs));
}

void TskUnlockCode()
{
    tsk().codeGate.unlock();
}

void TskSetDownloadKind(uint32_t ulKind)
{
    tsk().downloadKind = ulKind;
}

uint32_t TskGetDownloadKind()
{
    return tsk().downloadKind;
}

std::vector<uint32_t>& TskGetUpdateInfo()
{
    // Hands out the shared vector itself without a lock. TskInit sizes it to 1 + TSK_EXPECTED_MAX
    // entries and TskExit empties it, so the size holds only in between.
    return tsk().updateInfo;
}

// ---------------------------------------------------------------------------
// Cycle stepping

int tskAwaitStep(TskLstNode& n, plc::vm::VmContext* pCtx)
{
    TskSchedState& s = tsk();
    if (!s.stepMode.load())
        return 0;
    std::unique_lock<std::mutex> lock(s.stepMutex);
    for (;;) {
        // The grant is taken before the mode is tested, so a cycle granted just before stepping
        // ends still runs. The exchange makes sure that one grant gives one cycle.
        if (n.bStepGrant.exchange(0))
            return 1;
        if (!s.stepMode.load())
            return 0;
        if (n.bDelete.load() || SysTaskAbortRequested() || (pCtx && pCtx->abortRequested()))
            return -1;
        // Deletion and abort requests are polled, so the wait is limited to 10 ms even if nobody
        // notifies.
        s.stepCv.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void tskStepDone(TskLstNode& n)
{
    TskSchedState& s = tsk();
    {
        // Counting under the mutex means that stepOne cannot miss the notification between its
        // test and its wait.
        std::lock_guard<std::mutex> lock(s.stepMutex);
        ++n.ulStepDone;
    }
    s.stepCv.notify_all();
}

namespace {

constexpr uint32_t STEP_WAIT_EXTRA_MS = 5000;

// Whether an event task's event fires for a stepped cycle; other tasks
// always run.
bool stepReleases(TskLstNode& n)
{
    uint32_t flags = n.tDesc.ulFlags;
    if (flags & TSK_FLAG_EVENT_EDGE)
        return TskEventEdge(n);
    if (flags & TSK_FLAG_EVENT_LEVEL)
        return TskEventLevel(n);
    return true;
}

// The task's time goes on by one interval (free-running tasks 1 ms).
void stepTicks(TskLstNode& n)
{
    TskSchedState& s = tsk();
    uint32_t period = s.tickPeriod ? s.tickPeriod.load() : 1000;
    uint32_t interval = (n.tDesc.ulFlags & TSK_FLAG_FREERUN) ? 1000 : n.tDesc.ulInterval;
    // An interval of 10000 us with a period of 1000 us advances the task by 10 ticks. At least one
    // tick is added even when the interval is shorter than the period, so time moves with each
    // step.
    uint32_t ticks = n.ulTicks += std::max<uint32_t>(interval / period, 1);
    plc::vm::VmContext* ctx = n.pCtx.load();
    if (ctx && ctx->owner == &n)
        ctx->tickCount = ticks;
}

// A thread that will run no more cycles (one that has not started yet will).
bool threadGone(const TskLstNode& n)
{
    if (n.bDelete.load() || n.lTaskId.load() == -1)
        return true;
    // The local shared pointer keeps the thread state and its mutex alive while they are looked at
    // here.
    std::shared_ptr<TskThreadState> st = n.pThread;
    if (!st)
        return true;
    std::lock_guard<std::mutex> lock(st->m);
    return st->ended;
}

// Grants one cycle and waits for it: false when it did not run (the thread
// ended, the task halted at a breakpoint, or the time ran out).
bool stepOne(TskLstNode& n)
{
    TskSchedState& s = tsk();
    // The task gets its own interval plus the extra time: an interval of 20000 us gives 20 + 5000
    // = 5020 ms.
    uint32_t limit = n.tDesc.ulInterval / 1000 + STEP_WAIT_EXTRA_MS;
    uint32_t start = SysTimeGetMs();
    std::unique_lock<std::mutex> lock(s.stepMutex);
    // Read before the grant is given, while the mutex is held, so a cycle that ends at once is
    // still seen as a change.
    uint32_t before = n.ulStepDone.load();
    n.bStepGrant = 1;
    s.stepCv.notify_all();
    lock.unlock();
    // A task that waits for its event between cycles is woken.
    uint32_t ev = n.ulEvent.load();
    if (ev != SYS_INVALID_HANDLE)
        SysEventSet(ev);
    lock.lock();
    for (;;) {
        if (n.ulStepDone.load() != before)
            return true;
        if (threadGone(n) || BpIsHalted(n.tDesc.ulTaskNumber & 0xFFFF) || SysTimeGetMs() - start >= limit)
            break;
        s.stepCv.wait_for(lock, std::chrono::milliseconds(10));
    }
    // An unused grant is withdrawn, so the task does not run a cycle later that has already been
    // reported as not run.
    n.bStepGrant = 0;
    return false;
}

} // namespace

uint16_t TskStepCycles(uint32_t ulRounds, uint32_t* pulRan)
{
    TskSchedState& s = tsk();
    *pulRan = 0;
    // Stepping needs a thread per task to hand grants to, which single-thread mode does not have;
    // the count is already 0 at this point.
    if (!s.multitask)
        return 50;
    {
        std::lock_guard<std::mutex> lock(s.stepMutex);
        s.stepMode = true;
    }
    bool stopped = false;
    for (uint32_t round = 0; round < ulRounds && !stopped; ++round) {
        std::vector<std::shared_ptr<TskLstNode>> list;
        {
            std::lock_guard<std::recursive_mutex> lock(s.listMutex);
            // The copied pointers keep the records alive without holding listMutex, which the tick
            // needs while a step is being waited for.
            list = s.list;
        }
        for (auto& sp : list) {
            TskLstNode& n = *sp;
            if (threadGone(n) || !n.pCtx.load() || !stepReleases(n))
                continue;
            stepTicks(n);
            // Tasks are stepped one after another in list order. The first that fails to finish
            // ends all rounds, and *pulRan counts the cycles finished so far, not rounds.
            if (!stepOne(n)) {
                stopped = true;
                break;
            }
            ++*pulRan;
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.stepMutex);
        // Cleared under the mutex and announced below, so threads waiting in tskAwaitStep return 0
        // and go back to normal scheduling.
        s.stepMode = false;
    }
    s.stepCv.notify_all();
    // The program is stopped again, and a stopped program holds the forced
    // values (a force request applies them at once). Left to the stopped
    // tasks' next pass, what a read right after the step sees, and what a
    // release keeps, would depend on whether that pass came first.
    writeForces(false);
    return 0;
}
