// Kernel modules that the start-up, the services and the scheduler call:
// retain data and status, run control, breakpoints, symbols and events. The
// parts whose full form comes later answer here in a first form.
#pragma once

#include "RtsErrLog.h"
#include "RtsLoader.h"

#include <cstdint>

void CtrlResetDownloadKind();
bool CtrlDownloadInProgress(); // a download or online-change download is under way
// persist.dat from the persistent-variable list of an image (deleted when it
// has none or the list cannot be read).
void CtrlWritePersistentList(const uint8_t* pbyImage, uint32_t ulSize);

// Retain data, status file.
// Power-on state of a loaded boot project: runs or stops the program.
bool CtrlLoadStatus();
void CtrlSaveStatus(uint8_t byState);
void CtrlStartRetainTask();
void CtrlDestroyRetainTask();
void CtrlSaveRetain();

// Run control. CtrlSetState changes the PLC state with its hooks, log
// lines and start event.
void CtrlSetState(uint8_t byState);
// Stops the program: state 1, the tasks at a ready point, event 2, the
// stop handling of area 2. RtsRun lets it run.
void RtsStop();
void RtsRun();
void CtrlDropStopCopy();
// Area 2 as a stop leaves it: the stop copy dropped and, with bTakeCopy,
// taken anew when bKeepStopCopy is set; the area cleared when bClearOnStop
// is.
void CtrlArea2StopHandling(bool bTakeCopy);
void CtrlStopPlc();
// The stop step that precedes the deletion of all task threads.
void CtrlStopStep();
// Stops the program from inside the task system without waiting: 1 when
// done, 0 when a task is still inside its cycle (the caller retries).
// With bKill the tasks marked by the stop check are ended.
int RtsHaltTasks(uint8_t byKill);

// Breakpoints (RtsBp): all removed and every task's debug state cleared;
// a task halted at a breakpoint; its call stack emptied.
void BpInit();
bool BpIsHalted(uint32_t ulTaskNumber);
void BpStackClear(uint32_t ulTaskNumber);

// Events.
void EvtExit();
void EvtRaiseSystemEvent(uint32_t ulEvent, uint32_t ulArg1 = 0, uint32_t ulArg2 = 0);
