#include "RtsModules.h"

#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "SysOs.h"
#include "TskMain.h"

#include <atomic>
#include <string>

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

void CtrlErrorCheck() {}
void CtrlSetCheckInterval(uint32_t) {}

void CtrlStopPlc()
{
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
}

void CtrlStopStep()
{
    CtrlStopPlc();
}

int RtsHaltTasks(uint8_t byKill)
{
    // The stop check goes on where it stopped until it has passed all tasks.
    static std::atomic<bool> checking{false};
    bool reset = !checking.exchange(true);
    if (!TskCheckIecCycle(reset, 10000))
        return 0;
    checking = false;
    for (uint32_t i = 0; i < TskGetCount(); ++i) {
        TskLstNode* n = TskGetNode(i);
        if (!n || n->sStatus.load() != TSK_STATUS_RUNNING || !n->bStopMarked.exchange(0))
            continue;
        if (byKill && n->lTaskId.load() != -1)
            TskKillTask(static_cast<uint32_t>(n->lTaskId.load()));
    }
    CtrlStopPlc();
    return 1;
}

const char* RtsExceptionText(uint32_t ulCode)
{
    switch (ulCode) {
    case 16: return "Watchdog expired";
    case 17: return "Hardware watchdog expired";
    case 18: return "Bus error";
    case 19: return "Program checksum failed";
    case 20: return "Fieldbus error";
    case 21: return "Error update IOs";
    case 22: return "Cycletime exceeded";
    case 26: return "Boot project not loaded due to RETAIN relocating errors";
    case 27: return "Boot project corrupt and not loadable. Boot project file was deleted.!";
    case 80: return "Illegal instruction";
    case 81: return "Access violation";
    case 82: return "Privileged instruction";
    case 83: return "Page fault";
    case 84: return "Stack overflow";
    case 85: return "Invalid disposition";
    case 86: return "Invalid handle";
    case 87: return "Guard page";
    case 88: return "Double fault";
    case 89: return "Invalid opcode";
    case 256: return "Datatype misalignment";
    case 257: return "Array bounds exceeded";
    case 258: return "Division by zero";
    case 259: return "Overflow";
    case 336: return "FPU: Unspecified error";
    case 337: return "FPU: Denormal operand";
    case 338: return "FPU: Division by zero";
    case 339: return "FPU: Inexact result";
    case 340: return "FPU: Invalid operation";
    case 341: return "FPU: Overflow";
    case 342: return "FPU: Stack check";
    case 343: return "FPU: Underflow";
    default: return "Unknown exception";
    }
}

uint32_t RtsException(uint32_t ulTaskId, uint32_t ulCode, const char* pszMessage)
{
    constexpr size_t TEXT_MAX = 80;
    TskLstNode* n = TskGetNodeById(ulTaskId);
    if (n && ulCode == TSK_ERROR_WATCHDOG)
        n->sStatus = TSK_STATUS_WATCHDOG;
    uint32_t answer = CstExceptionHandler(ulTaskId, ulCode);
    if (answer == 0)
        answer = static_cast<uint32_t>(SysExceptionHandler(ulTaskId, ulCode));
    if (answer == 1)
        return 1;
    if (n) {
        n->sStatus = ulCode == TSK_ERROR_WATCHDOG ? TSK_STATUS_WATCHDOG : TSK_STATUS_EXCEPTION;
        n->sErrorReaction = static_cast<int16_t>(answer);
    }
    std::string text = pszMessage ? pszMessage : RtsExceptionText(ulCode);
    text = text.substr(0, TEXT_MAX);
    text += std::string("\nTask = ") + (n ? n->tDesc.szName : "UNKNOWN");
    text = text.substr(0, TEXT_MAX);
    RtsLogMessage("%s\n", text.c_str());
    return answer;
}

void BpInit() {}

bool BpIsHalted(uint32_t)
{
    return false;
}

void BpStackClear(uint32_t) {}

void SymExit() {}
void EvtExit() {}
void EvtRaiseSystemEvent(uint32_t, uint32_t, uint32_t) {}
