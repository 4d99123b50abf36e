#include "RtsModules.h"

#include "RtsCtrl.h"

// A controller without a program: nothing to load, keep or release.

void CtrlClearProjectInfo() {}
void CtrlReleaseProjectInfo() {}
bool CtrlHasProjectInfo()
{
    return false;
}

uint32_t CtrlGetProgramIdentity()
{
    return 0;
}

void CtrlUpdateFunctionPointers() {}
void CtrlAllocExternalRefs() {}

bool CtrlLoadBootProject(uint8_t)
{
    return false;
}

void CtrlResetDownloadKind() {}

bool CtrlDownloadInProgress()
{
    return false;
}

void CtrlClearTaskSupervision() {}
void CtrlClearErrorLog() {}
void CtrlEnableErrorCheck(bool) {}

bool CtrlLoadStatus()
{
    return false;
}

void CtrlSaveStatus(uint8_t) {}
void CtrlStartRetainTask() {}
void CtrlDestroyRetainTask() {}
void CtrlSaveRetain() {}

void CtrlStopPlc()
{
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
}

void BpInit() {}

int CmInit()
{
    return 1;
}

int CmExit()
{
    return 1;
}

void CmResizeCodeAreas(uint32_t) {}
void CmResizeDataArea(uint32_t) {}

void SymExit() {}
void EvtExit() {}
void EvtRaiseSystemEvent(uint32_t) {}
void IOItfProcessHook(uint32_t, uintptr_t) {}
void IOItfExitRetain() {}
void IOItfExit() {}
