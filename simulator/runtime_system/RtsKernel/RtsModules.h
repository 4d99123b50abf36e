// Kernel modules that the start-up, the services and the scheduler call but
// that hold no program yet: program download and boot project, retain data
// and status, error log, run control, breakpoints and events. Until those
// parts of the runtime exist, these functions answer as a controller without
// a program does.
#pragma once

#include <cstdint>

// Project information downloaded with the program.
void CtrlClearProjectInfo();
void CtrlReleaseProjectInfo();
bool CtrlHasProjectInfo();

// Program state kept by the loader.
uint32_t CtrlGetProgramIdentity();
void CtrlUpdateFunctionPointers();
void CtrlAllocExternalRefs();
bool CtrlLoadBootProject(uint8_t byNoBootProject); // true when a program was loaded
void CtrlResetDownloadKind();
bool CtrlDownloadInProgress(); // a download or online-change download is under way

// Retain data, status file, error log, task supervision.
void CtrlClearTaskSupervision();
void CtrlClearErrorLog();
void CtrlEnableErrorCheck(bool bEnable);
bool CtrlLoadStatus();
void CtrlSaveStatus(uint8_t byState);
void CtrlStartRetainTask();
void CtrlDestroyRetainTask();
void CtrlSaveRetain();

// Supervision check after every scheduler tick and its interval (ms).
void CtrlErrorCheck();
void CtrlSetCheckInterval(uint32_t ulMs);

// Run control.
void CtrlStopPlc();
// The stop step that precedes the deletion of all task threads.
void CtrlStopStep();
// Stops the program from inside the task system without waiting: 1 when
// done, 0 when a task is still inside its cycle (the caller retries).
// With bKill the tasks marked by the stop check are ended.
int RtsHaltTasks(uint8_t byKill);

// Runtime exception of a task (the OS task id): asks the customer layer's
// handler, then sets the task's status (6 for a watchdog, else 7) and error
// reaction and logs the text. Returns the reaction: 1 continue, 2 suspend the
// task, 4 stop the program.
uint32_t RtsException(uint32_t ulTaskId, uint32_t ulCode, const char* pszMessage);
// The text of an exception code.
const char* RtsExceptionText(uint32_t ulCode);

// Breakpoints.
void BpInit();
bool BpIsHalted(uint32_t ulTaskNumber);
void BpStackClear(uint32_t ulTaskNumber);

// Symbols, events.
void SymExit();
void EvtExit();
void EvtRaiseSystemEvent(uint32_t ulEvent, uint32_t ulArg1 = 0, uint32_t ulArg2 = 0);
