// Operating-system layer of the runtime kernel: tasks, events, semaphores,
// mutexes, signals, the 1 ms timer and the clocks.
//
// Every object lives in a fixed pool created by SysInit; handles are pool
// indices, never host handles, because the same functions are offered to PLC
// code and every index that comes in is checked against its pool. Failures
// are a return value plus one console line; nothing here ends the process.
//
// Host threads cannot be killed or suspended safely from outside, so ending
// and suspending a task is cooperative: SysTaskDestroy and SysSendSignal ask
// the thread to stop, SysTaskSuspend asks it to wait; the thread notices at
// its next wait, sleep or SysTaskPoll.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t SYS_TASK_MAX = 100;
constexpr uint32_t SYS_TASK_NAME_LEN = 80;
constexpr uint32_t SYS_EVENT_MAX = 20;
constexpr uint32_t SYS_SEM_MAX = 300;
constexpr uint32_t SYS_SEM_RESERVED = 20; // kept back from IEC tasks
constexpr uint32_t SYS_SEM_COUNT_MAX = 1024;
constexpr uint32_t SYS_INVALID_HANDLE = 0xFFFFFFFFu;
// Time-out value of SysEventWait that waits without limit.
constexpr uint32_t SYS_WAIT_FOREVER = 0xFFFFFFFFu;

constexpr uint8_t SYS_SEM_KIND_MUTEX = 0;
constexpr uint8_t SYS_SEM_KIND_SEM = 1;

typedef void (*SYS_TASK_ENTRY)(void* pArg);
typedef void (*SYS_TIMER_CALLBACK)(uint32_t ulTimerId);
typedef void (*SYS_SIGNAL_HANDLER)(int iSignal);

// Slot of the task pool, as the task information query copies it out.
struct SysTaskRecord {
    uint32_t ulThreadId;  // 0: slot without a thread
    uint32_t ulIndex;     // slot index, -1 after release
    int32_t lReserved;    // -1
    int16_t sReserved;    // -1 after release
    char szName[SYS_TASK_NAME_LEN];
    uint32_t ulSuspended;
    uint8_t byIecTask;    // created with priority 32..63 on processor 1
    uint8_t byInUse;
    uint32_t ulCycle;
    uint32_t ulPriority;
};

// Caller-owned mutex handle: the pool index, -1 while not created.
struct SYS_MUTEX {
    uint32_t ulIndex;
};

struct SysTimeZone {
    int32_t lMinutesWest;
    int32_t lDaylight;
};

struct SysUs64 {
    uint32_t ulLow;
    uint32_t ulHigh;
};

// Calendar fields as the C runtime gives them.
struct SysTm {
    int32_t tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};

// Start and end.
int SysInit();
int SysExit();
int SysIsInitialised();
int SysHasFeature(uint32_t ulFeature);

// Tasks.
uint32_t SysTaskCreate(const char* pszName, uint32_t ulPriority, uint8_t byProcessor,
                       uint32_t ulStackSize, uint32_t ulCycle, SYS_TASK_ENTRY pfEntry, void* pArg);
int SysTaskDestroy(uint32_t ulIndex);
int SysTaskDestroyForce(uint32_t ulIndex);
int SysTaskEnd(uint32_t ulIgnored, uint32_t ulIndex);
// Ends the calling task with SysTaskEnd when it still holds its slot, so that
// finished system tasks give their slots back; returns otherwise.
void SysTaskEndSelf();
int SysTaskSuspend(uint32_t ulIndex);
int SysTaskResume(uint32_t ulIndex);
int SysTaskIsSuspended(uint32_t ulIndex);
void SysTaskSleep(uint32_t ulMs);
// Sleeps until the monotonic clock (SysTimeGetNs) reaches ullDeadlineNs: an
// absolute deadline, so the wake-up does not move by the time the caller
// spent before the call. A task's sleep ends early when the task is asked to
// end, and a suspension takes effect when it is over, as with SysTaskSleep.
void SysTaskSleepUntil(uint64_t ullDeadlineNs);
uint32_t SysTaskGetCurrent();
const char* SysTaskGetCurrentName(); // null outside a task; valid while the slot lives
uint32_t SysTaskGetThreadId(uint32_t ulIndex);
int SysTaskGetInfo(uint32_t ulIndex, SysTaskRecord* pRecord);
int SysGetTskName(uint32_t ulIndex, char* pszBuffer); // buffer of SYS_TASK_NAME_LEN bytes
int SysTaskNameExists(const char* pszName);
int SysTaskIsIec(uint32_t ulIndex);
int SysTaskSetPriority(uint32_t ulIndex, uint32_t ulPriority);
uint8_t SysTaskGetPriority(uint32_t ulIndex);
int SysTaskPriorityToNative(int32_t lPriority);
int SysTaskBindCpu(uint32_t ulProcessor);
int SysFreeTaskBuf(uint32_t ulIndex);
uint32_t SysCallFunction(uint32_t (*pfFunction)());
int SysExceptionHandler(uint32_t ulTask, uint32_t ulException);
uint32_t SysGetCurrentThreadId();

// Cooperative control of the calling thread: true once its task was asked to
// end. SysTaskPoll also waits here while the task is suspended.
bool SysTaskAbortRequested();
bool SysTaskPoll();

// Events.
uint32_t SysEventCreate(const char* pszName);
int SysEventDelete(uint32_t ulEvent);
int SysEventSet(uint32_t ulEvent);
int SysEventWait(uint32_t ulEvent, uint32_t ulTimeoutMs);

// Semaphores and mutexes.
uint32_t SysAllocSemBuf();
int SysFreeSemBuf(uint32_t ulIndex);
uint32_t SysSemCreate();
int SysSemDelete(uint32_t ulIndex);
int SysSemEnter(uint32_t ulIndex);
int SysSemLeave(uint32_t ulIndex);
int SysSemIsOwner(uint32_t ulIndex);
uint32_t SysSemFindByOwner(uint32_t ulThreadId);
int SysSemGetKind(uint32_t ulIndex); // 1 semaphore, 0 mutex, -1 not in use
uint32_t SysSemUsedCount();
int SysMutexCreate(SYS_MUTEX* pMutex);
int SysMutexLock(SYS_MUTEX* pMutex, int32_t lTimeoutMs);
int SysMutexUnLock(SYS_MUTEX* pMutex);

// Signals.
int SysSignal(int32_t lNumber, SYS_SIGNAL_HANDLER pfHandler);
int SysSendSignal(uint32_t ulThreadId, int32_t lNumber);

// Timer: always ticks every 1 ms.
uint32_t SysTimerStart(const char* pszName, uint32_t ulIgnored, uint32_t ulPeriodMs,
                       SYS_TIMER_CALLBACK pfCallback, uint32_t ulIgnored2);
int SysTimerStop(uint32_t ulTimerId);

// Clocks and calendar.
void SysTimeMarkStart();
uint32_t SysTimeGetMs();
// The monotonic clock in nanoseconds (the clock SysTimeGetMs counts in ms).
uint64_t SysTimeGetNs();
uint32_t SysTimeGetUs();
int SysTimeGetUs64(SysUs64* pValue);
uint32_t SysTimeGetTickCount();
void SysTimeDelayMs(uint32_t ulMs);
uint32_t SysRtcGetTime();
uint8_t SysRtcCheckBattery();
int SysSetTimeZone(const SysTimeZone* pZone);
int SysGetTimeZone(SysTimeZone* pZone);
int SysMakeSecToTm(uint32_t ulSeconds, SysTm* pTm);
uint32_t SysGetLastError();
uint32_t SysGetCommBufferSize();
uint32_t SysCfgGetValue(const char* pszSection, const char* pszKey, void* pOut);
