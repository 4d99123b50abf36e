/*
 * Records runtime errors in a ring and watches whether tasks still report in. RtsException is the
 * way in for a fault: it lets the handlers decide, marks the task, may raise a system event and
 * then writes the text through CtrlLogError. Supervision works on its own state: tasks are entered
 * with a period, report through CtrlTaskAlive, and CtrlErrorCheck, which has to be called
 * regularly, counts the periods without a report. Too many of them latch a watchdog error that
 * holds back further retriggers until CtrlClearTaskSupervision.
 */
#include "RtsErrLog.h"

#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "SysCb.h"
#include "SysOs.h"
#include "TskMain.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t PH_ERROR_LOGGED = 61;

// A ring in which new entries overwrite the oldest. After a clear, newest is 0 although slot 0 is
// empty, so written, not newest, tells whether there is anything to read.
struct ErrLog {
    std::mutex mutex;
    RtsErrLogEntry entries[RTS_ERRLOG_ENTRIES] = {};
    uint32_t newest = 0;  // slot of the newest entry
    uint32_t written = 0; // entries written, at most the ring size
};

ErrLog& errLog()
{
    static ErrLog* s = new ErrLog();
    return *s;
}

struct ExceptionInfo {
    uint32_t code;
    const char* text;
    // System event to raise for the code; 0 means that RtsException raises none.
    uint32_t event;
};

const ExceptionInfo EXCEPTIONS[] = {
    {16, "Watchdog expired", 7},
    {17, "Hardware watchdog expired", 8},
    {18, "Bus error", 9},
    {19, "Program checksum failed", 0},
    {20, "Fieldbus error", 9},
    {21, "Error update IOs", 10},
    {22, "Cycletime exceeded", 6},
    {26, "Boot project not loaded due to RETAIN relocating errors", 0},
    {27, "Boot project corrupt and not loadable. Boot project file was deleted.!", 0},
    {80, "Illegal instruction", 11},
    {81, "Access violation", 12},
    {82, "Privileged instruction", 13},
    {83, "Page fault", 14},
    {84, "Stack overflow", 15},
    {85, "Invalid disposition", 0},
    {86, "Invalid handle", 0},
    {87, "Guard page", 0},
    {88, "Double fault", 0},
    {89, "Invalid opcode", 11},
    {256, "Datatype misalignment", 16},
    {257, "Array bounds exceeded", 17},
    {258, "Division by zero", 18},
    {259, "Overflow", 19},
    {336, "FPU: Unspecified error", 22},
    {337, "FPU: Denormal operand", 23},
    {338, "FPU: Division by zero", 24},
    {339, "FPU: Inexact result", 0},
    {340, "FPU: Invalid operation", 25},
    {341, "FPU: Overflow", 26},
    {342, "FPU: Stack check", 27},
    {343, "FPU: Underflow", 0},
};

const ExceptionInfo* findException(uint32_t code)
{
    // The first match wins, so a code must appear only once in the table.
    for (const ExceptionInfo& e : EXCEPTIONS) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

} // namespace

uint32_t CtrlLogError(uint32_t ulCode, uint32_t ulValue, const char* pszMessage, uint32_t ulTask)
{
    ErrLog& log = errLog();
    RtsErrLogEntry entry{};
    entry.ulCode = ulCode;
    entry.ulTime = SysRtcGetTime();
    entry.ulValue = ulValue;
    std::snprintf(entry.szMessage, sizeof entry.szMessage, "%s", pszMessage ? pszMessage : "");
    entry.ulTask = ulTask;
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        // The slot after the newest, wrapping from the last one to 0. The first entry after a
        // clear therefore goes to slot 1.
        slot = (log.newest + 1) % RTS_ERRLOG_ENTRIES;
        log.entries[slot] = entry;
    }
    // Called without the lock, because the mutex is not recursive and a hook that reads the log
    // would block on it. The pointer refers to the local entry and is valid only during the call.
    // Until the hook returns, CtrlGetLastError still delivers the previous entry.
    RtsProcessHook(PH_ERROR_LOGGED, reinterpret_cast<uintptr_t>(&entry));
    std::lock_guard<std::mutex> lock(log.mutex);
    log.newest = slot;
    if (log.written < RTS_ERRLOG_ENTRIES)
        ++log.written;
    return slot;
}

bool CtrlGetLastError(RtsErrLogEntry* pEntry)
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!pEntry || log.written == 0)
        return false;
    *pEntry = log.entries[log.newest];
    return true;
}

std::vector<RtsErrLogEntry> CtrlGetErrorLog()
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<RtsErrLogEntry> out;
    // Delivers the oldest entry first. With newest and written both 3, i runs 3, 2, 1 and picks
    // slots 1, 2 and 3. Adding the ring size before the subtraction keeps the unsigned index from
    // wrapping below 0.
    for (uint32_t i = log.written; i > 0; --i)
        out.push_back(log.entries[(log.newest + RTS_ERRLOG_ENTRIES - (i - 1)) % RTS_ERRLOG_ENTRIES]);
    return out;
}

void CtrlClearErrorLog()
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::memset(log.entries, 0, sizeof log.entries);
    log.newest = 0;
    log.written = 0;
}

const char* RtsExceptionText(uint32_t ulCode)
{
    const ExceptionInfo* e = findException(ulCode);
    return e ? e->text : "Unknown exception";
}

uint32_t RtsExceptionEvent(uint32_t ulCode)
{
    const ExceptionInfo* e = findException(ulCode);
    return e ? e->event : 0;
}

// Returns the reaction chosen by the handlers. The customer layer is asked first, and the system
// handler only if that answers 0. Answer 1 ends the matter at once: no event and no log entry. Any
// other answer is stored in the task as its error reaction.
uint32_t RtsException(uint32_t ulTaskId, uint32_t ulCode, const char* pszMessage)
{
    TskLstNode* n = ulTaskId == RTS_NO_TASK ? nullptr : TskGetNodeById(ulTaskId);
    // Set before the handlers run, so they already see the watchdog status; it also stays when
    // they answer 1.
    if (n && ulCode == TSK_ERROR_WATCHDOG)
        n->uStatus = TSK_STATUS_WATCHDOG;
    uint32_t answer = CstExceptionHandler(ulTaskId, ulCode);
    if (answer == 0)
        answer = static_cast<uint32_t>(SysExceptionHandler(ulTaskId, ulCode));
    if (answer == 1)
        return 1;
    if (n) {
        n->uStatus = ulCode == TSK_ERROR_WATCHDOG ? TSK_STATUS_WATCHDOG : TSK_STATUS_EXCEPTION;
        n->sErrorReaction = static_cast<int16_t>(answer);
    }
    std::string text = pszMessage ? pszMessage : RtsExceptionText(ulCode);
    text = text.substr(0, RTS_ERRLOG_TEXT);
    // The event belongs to the standard text only; a caller with its own message gets the log
    // entry but no event. Code 258, for example, logs "Division by zero" and raises event 18,
    // while code 19 has event 0 and raises none.
    if (!pszMessage) {
        uint32_t event = RtsExceptionEvent(ulCode);
        if (event)
            SysCbRaise(event, 0, 2);
    }
    text += std::string("\nTask = ") + (n ? n->tDesc.szName : "UNKNOWN");
    // Cut a second time because the task line was appended after the first cut; a long message
    // leaves room for only part of that line, or none.
    text = text.substr(0, RTS_ERRLOG_TEXT);
    RtsLogMessage("%s\n", text.c_str());
    CtrlLogError(ulCode, ulTaskId, text.c_str(), ulTaskId);
    return answer;
}

// ---------------------------------------------------------------------------
// Task supervision

namespace {

// The error comes when the count exceeds this value, so on the fourth miss in a row. A silent task
// with a period of 100 ms is reported after about 400 ms if the check runs often enough.
constexpr uint32_t SUPERVISION_MISSES_MAX = 3;
// Limits each of the two kinds of log line separately, until CtrlClearTaskSupervision resets the
// counters.
constexpr uint32_t SUPERVISION_LINES_MAX = 10;

struct SupervisedTask {
    bool bActive = false;
    // Set by CtrlTaskAlive and taken back by CtrlErrorCheck, so the task has to report again in
    // each period.
    bool bAlive = false;
    uint32_t ulTaskId = 0;
    uint32_t ulPeriodMs = 0;
    uint32_t ulLastCheck = 0;
    uint32_t ulMisses = 0;
};

// The mutex guards the plain members. The atomics can be read without it, as CtrlErrorCheck does
// with enabled and CtrlWatchdogError with the error flag.
struct Supervision {
    std::mutex mutex;
    SupervisedTask tasks[RTS_SUPERVISION_ENTRIES];
    std::atomic<bool> enabled{false};
    std::atomic<bool> watchdogError{false};
    uint32_t errorTask = RTS_NO_TASK;
    uint32_t intervalMs = 500;
    uint32_t lastInterval = 0;
    uint32_t missLines = 0;
    uint32_t errorLines = 0;
    std::atomic<uint32_t> retriggers{0};
};

Supervision& supervision()
{
    static Supervision* s = new Supervision();
    return *s;
}

std::string taskName(uint32_t taskId)
{
    const TaskDesc* d = taskId == RTS_NO_TASK ? nullptr : TskGetDescById(taskId);
    // strnlen bounds the read to the array, so a name that fills it without a terminating zero is
    // still copied correctly.
    return d ? std::string(d->szName, strnlen(d->szName, sizeof d->szName)) : std::string("UNKNOWN");
}

// The OS layer of the simulator has no hardware watchdog: a retrigger is
// only counted.
void retrigger(Supervision& s)
{
    ++s.retriggers;
}

// The task a pending stop after a watchdog came from, RTS_NO_TASK when none.
uint32_t watchdogTask()
{
    for (uint32_t i = 0; i < TskGetCount(); ++i) {
        TskLstNode* n = TskGetNode(i);
        // Nodes with task id -1 are passed over, as that value cannot name a task.
        if (n && n->uStatus.load() == TSK_STATUS_WATCHDOG && n->lTaskId.load() != -1)
            return static_cast<uint32_t>(n->lTaskId.load());
    }
    return RTS_NO_TASK;
}

} // namespace

void CtrlClearTaskSupervision()
{
    Supervision& s = supervision();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (SupervisedTask& t : s.tasks)
        t = SupervisedTask();
    // The one place that lifts a latched watchdog error. The enable flag, the check interval and
    // the retrigger count are left as they are.
    s.watchdogError = false;
    s.errorTask = RTS_NO_TASK;
    s.missLines = 0;
    s.errorLines = 0;
    s.lastInterval = SysTimeGetMs();
}

void CtrlEnableErrorCheck(bool bEnable)
{
    supervision().enabled = bEnable;
}

bool CtrlSuperviseTask(uint32_t ulTaskId, uint32_t ulPeriodMs)
{
    Supervision& s = supervision();
    std::lock_guard<std::mutex> lock(s.mutex);
    SupervisedTask* slot = nullptr;
    for (SupervisedTask& t : s.tasks) {
        // An existing entry of the task wins over a free slot found earlier: with slot 0 free and
        // the task in slot 1, slot 1 is reused. So a task does not get two entries, and
        // registering it again restarts its count.
        if (t.bActive && t.ulTaskId == ulTaskId) {
            slot = &t;
            break;
        }
        if (!t.bActive && !slot)
            slot = &t;
    }
    if (!slot)
        return false;
    *slot = SupervisedTask();
    slot->bActive = true;
    slot->ulTaskId = ulTaskId;
    // Period 0 is raised to 1 ms, since the check would otherwise count a miss on every call.
    slot->ulPeriodMs = ulPeriodMs ? ulPeriodMs : 1;
    slot->ulLastCheck = SysTimeGetMs();
    return true;
}

void CtrlTaskAlive(uint32_t ulTaskId)
{
    Supervision& s = supervision();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (SupervisedTask& t : s.tasks) {
        if (t.bActive && t.ulTaskId == ulTaskId)
            t.bAlive = true;
    }
}

// Scans the tasks on each call, but decides about the retrigger at most once per interval. A
// pending stop holds the retrigger back just as a watchdog error does.
void CtrlErrorCheck()
{
    Supervision& s = supervision();
    if (!s.enabled.load())
        return;
    const uint32_t now = SysTimeGetMs();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (SupervisedTask& t : s.tasks) {
        if (s.watchdogError.load())
            break; // the scan stops at the error
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 it gives 32.
        if (!t.bActive || now - t.ulLastCheck < t.ulPeriodMs)
            continue;
        t.ulLastCheck = now;
        // One report in the period is enough and wipes earlier misses, so only misses in a row add
        // up.
        if (t.bAlive) {
            t.bAlive = false;
            t.ulMisses = 0;
            continue;
        }
        ++t.ulMisses;
        if (s.missLines < SUPERVISION_LINES_MAX) {
            ++s.missLines;
            RtsLogMessage("[file = %s, line = %u] ERR Task,ErrCnt:%d,TaskId:%ld, TaskName:%s\r\n", "RtsErrLog",
                          static_cast<unsigned>(__LINE__), static_cast<int>(t.ulMisses), static_cast<long>(t.ulTaskId),
                          taskName(t.ulTaskId).c_str());
        }
        if (t.ulMisses > SUPERVISION_MISSES_MAX) {
            s.watchdogError = true;
            s.errorTask = t.ulTaskId;
        }
    }
    if (now - s.lastInterval < s.intervalMs)
        return;
    s.lastInterval = now;
    const bool haltRequest = TskStopPending();
    if (!s.watchdogError.load() && !haltRequest) {
        retrigger(s);
        return;
    }
    if (s.errorLines < SUPERVISION_LINES_MAX) {
        ++s.errorLines;
        // The latched error names its own task; for a mere stop request the task is looked up by
        // its watchdog status and may be none, which prints as -1 and UNKNOWN.
        const uint32_t task = s.watchdogError.load() ? s.errorTask : watchdogTask();
        RtsLogMessage("[file = %s, line = %u]Task watchdog err, TaskId:%ld, TaskName:%s\r\n", "RtsErrLog",
                      static_cast<unsigned>(__LINE__), task == RTS_NO_TASK ? -1L : static_cast<long>(task),
                      taskName(task).c_str());
    }
}

uint32_t CtrlSetCheckInterval(uint32_t ulMs)
{
    Supervision& s = supervision();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Clamped to 100..1000 ms: 50 becomes 100 and 5000 becomes 1000. The value in force is
    // returned.
    s.intervalMs = ulMs < 100 ? 100 : ulMs > 1000 ? 1000 : ulMs;
    const uint32_t now = SysTimeGetMs();
    // Restarting the periods here gives every task a full period before its next check; misses
    // already counted remain.
    for (SupervisedTask& t : s.tasks)
        t.ulLastCheck = now;
    s.lastInterval = now;
    retrigger(s);
    return s.intervalMs;
}

bool CtrlWatchdogError()
{
    // Stays true once set, even if the task reports again, until the supervision is cleared.
    return supervision().watchdogError.load();
}

uint32_t CtrlWatchdogRetriggers()
{
    return supervision().retriggers.load();
}
