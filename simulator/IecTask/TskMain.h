// IEC task scheduler: the task records, the 1 ms tick that releases and
// supervises the tasks, one thread per task that runs its cycles on the
// virtual CPU, and the operations that create, stop and wait for the tasks.
//
// Threads of the host cannot be suspended or killed from outside, so every
// suspension, kill and watchdog reaction is cooperative: the VM looks at its
// context's flag word at calls and backward branches, and the task's sleeps
// and waits look at the OS layer's end request. Even a task in an endless
// loop therefore stops.
#pragma once

#include <ctlproto/Protocol.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plc::vm {
class VmContext;
}

// Descriptor flags.
constexpr uint32_t TSK_FLAG_CYCLIC = 0x01;
constexpr uint32_t TSK_FLAG_EVENT_EDGE = 0x02;
constexpr uint32_t TSK_FLAG_FREERUN = 0x04;
constexpr uint32_t TSK_FLAG_EVENT_LEVEL = 0x08;
constexpr uint32_t TSK_FLAG_WATCHDOG = 0x10;

constexpr uint32_t TSK_DESC_SIZE = 84;      // downloaded descriptor
constexpr uint32_t TSK_DESC_FULL_SIZE = 89; // with the status-variable location
constexpr uint32_t TSK_NAME_LEN = 32;
constexpr uint32_t TSK_STATUS_RECORD_SIZE = 24;
constexpr uint32_t TSK_EXPECTED_MAX = 20;
constexpr uint32_t TSK_SYSTEM_INPUTS_MAX = 10;
constexpr uint32_t TSK_TRACE_ENTRIES = 100;
constexpr uint8_t TSK_AREA_NONE = 255;

// uStatus of a task.
constexpr int16_t TSK_STATUS_RUNNING = ctlproto::taskstatus::Running;
constexpr int16_t TSK_STATUS_STOPPED = ctlproto::taskstatus::Stopped;
constexpr int16_t TSK_STATUS_HALTED = ctlproto::taskstatus::Halted;
constexpr int16_t TSK_STATUS_WATCHDOG = ctlproto::taskstatus::Watchdog;
constexpr int16_t TSK_STATUS_EXCEPTION = ctlproto::taskstatus::Exception;

// Error reactions (answers of the exception handling).
constexpr int16_t TSK_REACT_CONTINUE = 1;
constexpr int16_t TSK_REACT_SUSPEND = 2;
constexpr int16_t TSK_REACT_STOP = 4;

constexpr uint32_t TSK_ERROR_WATCHDOG = 16;

// Settings hooks read by the scheduler.
enum TskHook : uint32_t {
    PH_TICK_US = 9,
    PH_TICK_PERIOD = 10,
    PH_SINGLE_THREAD = 19,
    PH_LEVEL_TASK_SETUP = 24,
    PH_TASKS_DELETED = 25,
    PH_CYCLE_START = 38,
    PH_CYCLE_END = 39,
    PH_THREAD_START = 42,
    PH_FREERUN_PAUSE = 52,
    PH_IO_OUTPUTS = 54,
    PH_LEVEL_TASK_SEM = 56,
    PH_OUTSIDE_TICK = 57,
    PH_NO_TIMER_AT_INIT = 58,
    PH_PRIORITY_SELECT = 62,
    PH_SCHED_TRACE = 63,
    PH_HW_WATCHDOG_KICK = 68,
    PH_HW_WATCHDOG_START = 69,
    PH_CODE_PHASE = 73,
    PH_SCHED_LOCK = 80,
    PH_TASK_CODE_ALLOWED = 94,
    PH_MODE1_RELEASE = 95,
    PH_MODE1_CYCLE_END = 96,
};

// The task descriptor: 84 downloaded bytes and the 5 bytes that locate the
// task's status variable.
struct TaskDesc {
    uint32_t ulFlags;
    uint32_t ulPriority;     // 0 highest; OS priority = priority + 32
    uint32_t ulWord8;        // kept, not used
    uint32_t ulInterval;     // us, cyclic tasks
    uint32_t ulWatchdogTime; // us
    uint32_t ulSensitivity;  // consecutive overruns before the watchdog reacts
    int16_t sEventArea;      // data area of the event variable
    uint16_t usEventKind;    // 0: a bit, the offset counts bits; else a byte
    uint32_t ulEventOffset;
    uint32_t ulWord32;       // kept, not used
    uint32_t ulEntryIndex;   // index into the program's task entry table
    char szName[TSK_NAME_LEN];
    uint32_t ulMode;         // 1: the customer layer is asked (hooks 95, 96)
    uint32_t ulWord76;       // kept, not used
    uint32_t ulTaskNumber;   // low 16 bits: key of breakpoints and call stacks
    uint8_t byStatusArea;    // 255: no status variable
    uint16_t usStatusOffset;
    uint16_t usStatusSize;   // 0: no status variable
};

// Reads a descriptor (84 bytes, and the status location when 89 are given);
// false when fewer than 84 bytes are given.
bool TskReadTaskDesc(const uint8_t* pbyData, size_t size, TaskDesc* pDesc);

// One entry of a task's input or output list: size 0 is one bit and the
// offset counts bits.
struct TskIoEntry {
    uint32_t ulOffset;
    uint32_t ulSize;
};

struct TskThreadState;
struct TskTrace;

using TskU32 = std::atomic<uint32_t>;
using TskI32 = std::atomic<int32_t>;
using TskI16 = std::atomic<int16_t>;

// Runtime record of one task. The fields that the tick, the task's thread and
// the services share are atomic words; each has one writer per phase.
struct TskLstNode {
    uint8_t byValid = 0;
    TskI32 lTaskId{-1}; // OS task index, -1 without a thread
    TaskDesc tDesc{};
    uint32_t ulInputCount = 0;
    uint32_t ulOutputCount = 0;
    std::vector<TskIoEntry> ioEntries; // inputs first
    TskU32 ulCodeEntry{0};             // VM address of the task's cycle function, 0 none

    // Statistics, milliseconds.
    TskU32 ulCycleCount{0};
    TskU32 ulInStart{0}, ulInEnd{0}, ulInTime{0}, ulInMax{0}, ulInMin{0};
    TskU32 ulOutStart{0}, ulOutEnd{0}, ulOutTime{0}, ulOutMax{0}, ulOutMin{0};
    TskU32 ulCycleTime{0}, ulCycleMin{0}, ulCycleMax{0}, ulCycleSum{0};

    TskI16 uStatus{TSK_STATUS_STOPPED};
    TskI16 sErrorReaction{TSK_REACT_CONTINUE};
    TskI16 sInCode{0};

    // Counters.
    TskU32 ulTicks{0};       // ticks while the program runs
    TskU32 ulLoops{0};       // passes of the thread loop
    TskU32 ulCycleEntries{0};
    TskU32 ulSchedCalls{0};
    TskU32 ulLastSleep{0};   // ms
    TskU32 ulSleeps{0};

    TskU32 ulEventLatch{0};  // last event value (edge) or level result

    TskI32 bActive{0};       // released and inside a cycle
    TskU32 bDelete{0};
    TskU32 bWdArmed{0};
    TskU32 bVisu{0};
    TskU32 bSchedSuspended{0};
    TskU32 bReleasePending{0};
    TskU32 bReleased{0};
    TskU32 bFirstFreePass{0};
    TskU32 ulAgedPriority{0};

    TskU32 ulCycleStart{0};  // ms
    TskI32 lWdTicks{0};
    TskU32 ulWdConsecutive{0};
    TskU32 bReadyReached{0};
    TskU32 bCheckIecCycle{0};
    TskI32 bCreated{0};
    TskU32 bNotStarted{0};   // its ticks are not counted yet
    TskI32 lWdTotal{0};
    TskU32 bStopMarked{0};

    TskU32 ulCountdown{0};   // ticks until the next release
    TskI32 lReload{0};       // ticks per interval
    TskU32 ulTicksSinceRelease{0};
    TskU32 ulEvent{0xFFFFFFFFu}; // release event, -1 none
    TskU32 ulLevelHookValue{0};
    TskU32 ulSem{0xFFFFFFFFu};

    // The clock of a cyclic task that times itself: cycle n is due at the
    // first cycle's start + n x interval on the monotonic clock. The task's
    // thread alone uses these three (its record is reset before the thread
    // starts); a deadline of 0 starts the clock again at the next cycle.
    uint64_t ullCycleStartNs = 0;
    uint64_t ullDeadlineNs = 0; // when the running cycle was due
    uint64_t ullPeriodNs = 0;
    // Overruns of that clock: cycles that ended after the next cycle was due
    // (late), and the due times that passed without a cycle (missed; the next
    // cycle waits for the first due time still ahead).
    TskU32 ulLateCycles{0};
    TskU32 ulMissedCycles{0};

    // Cycle stepping.
    TskU32 bStepGrant{0};
    TskU32 bStepCycle{0};
    TskU32 ulStepDone{0};

    std::unique_ptr<TskTrace> pTrace;
    // The thread that runs this task and its VM context.
    std::shared_ptr<TskThreadState> pThread;
    std::atomic<plc::vm::VmContext*> pCtx{nullptr};
};

// Writes the forced values into the data areas around a task's code: once
// before it (bAfterCode false) and once after it. Installed by the force
// services; none by default.
typedef void (*TskForceWriter)(bool bAfterCode);
void TskSetForceWriter(TskForceWriter pfWriter);

// --- Start and end ---------------------------------------------------------------
int TskInit();
int TskExit();

// --- Task list ---------------------------------------------------------------------
// Replaces the task list by records filled from the descriptors (the threads
// of the old list must be deleted first); I/O lists per task may follow.
bool TskNewTaskList(const TaskDesc* pDescs, uint32_t ulCount);
bool TskSetIoLists(const std::vector<std::vector<TskIoEntry>>& inputs,
                   const std::vector<std::vector<TskIoEntry>>& outputs);
void TskFreeTaskList();
const TskLstNode* TskGetSystemNode();
// Code entries from the program's task entry table; without a program the
// entries are cleared. Returns the number of tasks bound.
uint32_t TskBindCode();
// Binds one task to a function of the active program (false when the
// address is not a function start).
bool TskSetCodeEntry(uint32_t ulIndex, uint32_t ulVmAddress);

// --- Threads ----------------------------------------------------------------------
bool TskCreateTask(TskLstNode* pNode);
void TskStartAllTasks();
void TskStopAllTasks();
void TskDeleteAllTasks();
void TskDeleteTask(TskLstNode* pNode);
void TskKillTask(uint32_t ulTaskId);
// Suspends or resumes a task's thread at its next poll point or sleep.
void TskSuspendTask(TskLstNode* pNode);
void TskResumeTask(TskLstNode* pNode);
uint32_t TskLiveThreadCount();

// --- Scheduler ----------------------------------------------------------------------
void TskScheduler(uint32_t ulCommand, TskLstNode* pNode);
void TskTimerTick(uint32_t ulTimerId);
uint32_t TskStartCtrlTimer(uint32_t ulPeriodUs);
uint32_t TskGetTickPeriod();
uint32_t TskGetLoad();
void TskSuspendAll();
void TskResumeAll();
void TskEnableRelease();
// Whether task code may run now (cleared by TskWaitAllCycleDone and when tasks go).
bool TskCodeEnabled();
void TskMarkHalted();
// A stop that a watchdog reaction asked for and that is not done yet.
bool TskStopPending();
// Area 2 to the I/O drivers (when hook 54 lets outputs go there), with the
// record's task id; the stop passes the system record after clearing area 2.
void TskWriteOutputs(const TskLstNode* pNode);
void TskWriteStatusVar(const TskLstNode* pNode);
void TskResetStatusVar(const TskLstNode* pNode);
void TskWriteSchedLog();

// --- Waits ------------------------------------------------------------------------
bool TskWaitTaskReady(TskLstNode* pNode, uint32_t ulMs);
bool TskWaitAllReady(uint32_t ulMs);
// Disables task code and waits until no other task is inside its cycle; the
// task whose cycle the caller runs is not waited for. Code stays disabled.
bool TskWaitAllCycleDone(uint32_t ulMs);
bool TskCheckIecCycle(bool bReset, uint32_t ulMs);

// --- Lookups ----------------------------------------------------------------------
TskLstNode* TskGetNode(uint32_t ulIndex);
TskLstNode* TskGetNodeById(uint32_t ulTaskId);
int32_t TskGetIndexById(uint32_t ulTaskId);
int32_t TskGetTaskId(uint32_t ulIndex);
int32_t TskGetTaskIdByName(const char* pszName);
TskLstNode* TskFindByName(const char* pszName);
TskLstNode* TskFindByNumber(uint32_t ulNumber);
const TaskDesc* TskGetDescById(uint32_t ulTaskId);
uint32_t TskGetCount();
uint32_t TskGetTickCount(); // of the calling task, 0 outside a task
// The record of the calling task thread, null elsewhere.
TskLstNode* TskGetCurrentNode();

// --- Watchdog ---------------------------------------------------------------------
bool TskGetWatchdogEnable();
void TskSetWatchdogEnable(bool bOn);
void TskArmWatchdog(uint32_t ulTaskId, bool bOn);
bool TskGetWatchdogArmed(uint32_t ulTaskId);
// The kernel no longer clears (kicks) the hardware watchdog.
void TskStopWatchdogClearing();

// Cycle stepping of a stopped program: n rounds, each running one cycle of
// every task in list order in its own thread as if the program ran, its tick
// counter advanced by its interval first (event tasks only when their event
// fires); each cycle is waited for. Releases by time stop meanwhile. Result
// 0 (50 in single-thread mode) and the cycles run in *pulRan.
uint16_t TskStepCycles(uint32_t ulRounds, uint32_t* pulRan);

// Holds every task between two cycles (false when a cycle did not end within
// the time); TskUnlockCode lets them go on.
bool TskLockCode(uint32_t ulMs);
void TskUnlockCode();

// --- Task configuration downloads ---------------------------------------------------
void TskSetDownloadKind(uint32_t ulKind); // 0 none, 1 download, 2 online change
uint32_t TskGetDownloadKind();
// Per-task operation codes of an online change: a count and the codes.
std::vector<uint32_t>& TskGetUpdateInfo();
void TskSetUpdateInfo(const std::vector<uint32_t>& info);

// Operation codes of an online change.
constexpr uint32_t TSK_OP_DELETE = 0;
constexpr uint32_t TSK_OP_INSERT = 1;
constexpr uint32_t TSK_OP_UPDATE = 2;

// Parses a task list (u16 kind, u16 total length, the elements) into
// descriptors; false when it is refused ("**** ERROR: Loading TaskDesc
// Failure ****"). A count of 0 gives an empty list.
bool TskParseTaskDesc(const uint8_t* pbyList, size_t size, std::vector<TaskDesc>* pDescs);
// A downloaded task configuration: parsed and kept until download done
// applies it; the running task list is not touched before.
bool TskLoadTaskDesc(const uint8_t* pbyList, size_t size);
uint32_t TskGetParsedCount();
// I/O lists of a downloaded I/O description (8-byte head, then per task the
// counts and entries), kept for download done; false when it holds fewer
// task blocks than the parsed list has tasks.
bool TskSetIoDesc(const uint8_t* pbyData, size_t size);
// Forgets a task configuration and I/O lists that no download done took.
void TskDropPendingConfig();
// Checks the operation codes of an online change against the parsed list
// and the running tasks, changing nothing: a change that would fail half
// way is refused before it starts.
bool TskCheckTaskUpdate();
// Task part of download done: rebuilds the list after a download (or when
// there are no tasks), applies the operation codes after an online change.
bool TskChangeTasks();
bool TskUpdateTaskDesc(const std::vector<uint32_t>& codes);
// 0 changed in place, 1 rebuilt (create it again), 255 no such task.
uint32_t TskUpdateNode(const TaskDesc& desc);
