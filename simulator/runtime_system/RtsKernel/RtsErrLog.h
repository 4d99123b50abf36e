// Runtime exceptions and the error log: a ring of 50 entries kept in memory,
// newest last. Exceptions of tasks and of the loader are reported through
// RtsException, which asks the customer layer's handler, raises the event
// of the exception and writes the entry; other errors go straight into the
// log with CtrlLogError.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t RTS_ERRLOG_ENTRIES = 50;
constexpr uint32_t RTS_ERRLOG_TEXT = 80;
constexpr uint32_t RTS_NO_TASK = 0xFFFFFFFFu;

struct RtsErrLogEntry {
    uint32_t ulCode;  // 0: no error
    uint32_t ulTime;  // seconds since 1970 shifted by the time zone
    uint32_t ulValue;
    char szMessage[RTS_ERRLOG_TEXT];
    uint32_t ulTask;  // RTS_NO_TASK when none
};

// Writes the next entry (the message cut to 79 characters) and returns its slot.
uint32_t CtrlLogError(uint32_t ulCode, uint32_t ulValue, const char* pszMessage, uint32_t ulTask);
// The newest entry; false while the log is empty.
bool CtrlGetLastError(RtsErrLogEntry* pEntry);
// The entries written, oldest first (at most 50).
std::vector<RtsErrLogEntry> CtrlGetErrorLog();
void CtrlClearErrorLog();

// Runtime exception of a task (the OS task id, RTS_NO_TASK for none): asks
// the customer layer's handler; unless it answers 1 (continue) the task's
// status becomes 6 (watchdog) or 7 and its error reaction the answer, the
// event of the exception is raised and the error log gets the text with
// "\nTask = <name>". Returns the answer: 1 continue, 2 suspend, 4 stop.
uint32_t RtsException(uint32_t ulTaskId, uint32_t ulCode, const char* pszMessage);
// The text of an exception code and the system event it raises (0 none).
const char* RtsExceptionText(uint32_t ulCode);
uint32_t RtsExceptionEvent(uint32_t ulCode);

// --- Task supervision -------------------------------------------------------
// A table of up to 32 supervised tasks, each to show a sign of life once per
// period. No component of the simulator fills it; I/O drivers (and tests)
// may. The check runs after every scheduler tick while it is enabled.
constexpr uint32_t RTS_SUPERVISION_ENTRIES = 32;

// Empties the table and clears the watchdog error and the report counts.
void CtrlClearTaskSupervision();
void CtrlEnableErrorCheck(bool bEnable);
// Supervises a task (OS task id) with a period in ms; a task already in the
// table gets the new period. False when the table is full.
bool CtrlSuperviseTask(uint32_t ulTaskId, uint32_t ulPeriodMs);
// The task's sign of life for its current period.
void CtrlTaskAlive(uint32_t ulTaskId);
// After every tick: periods that passed without a sign of life count as
// misses ("ERR Task" lines, at most 10); more than 3 misses set the watchdog
// error. Once per check interval the hardware watchdog is retriggered unless
// the watchdog error stands or a stop after a watchdog is pending, which is
// reported as "Task watchdog err" instead (at most 10 lines).
void CtrlErrorCheck();
// The check interval, clamped to 100..1000 ms (the value in force is
// returned); restarts every entry's period and retriggers the watchdog.
uint32_t CtrlSetCheckInterval(uint32_t ulMs);
bool CtrlWatchdogError();
// How often the check retriggered the hardware watchdog (the simulator has
// none; the count shows that it would have been).
uint32_t CtrlWatchdogRetriggers();
