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
