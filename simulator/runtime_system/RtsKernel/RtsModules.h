// Kernel modules that the start-up and the services call but that hold no
// program yet: program download and boot project, code and data memory,
// retain data and status, error log, breakpoints, events and I/O drivers.
// Until those parts of the runtime exist, these functions answer as a
// controller without a program does.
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

// Run control.
void CtrlStopPlc();

// Breakpoints.
void BpInit();

// Code and data memory.
int CmInit();
int CmExit();
void CmResizeCodeAreas(uint32_t ulSize);
void CmResizeDataArea(uint32_t ulSize);

// Symbols, events, I/O drivers.
void SymExit();
void EvtExit();
void EvtRaiseSystemEvent(uint32_t ulEvent);
void IOItfProcessHook(uint32_t ulHook, uintptr_t ulArg);
void IOItfExitRetain();
void IOItfExit();

// Scheduler.
int TskInit();
int TskExit();
