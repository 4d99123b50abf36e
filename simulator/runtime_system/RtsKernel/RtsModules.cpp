#include "RtsModules.h"

#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsIoItf.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include <atomic>
#include <string>

// Parts of the kernel whose full form comes later answer here in their first
// form: power-on state, run state changes, the stop steps.

bool CtrlLoadStatus()
{
    const char* const func = "CtrlLoadStatus";
    uint32_t driverState = 0;
    uint8_t state = RTS_PLC_RUNNING;
    uint8_t hookState = 0xFF;
    if (IOItfGetPowerOnState(&driverState)) {
        state = driverState ? RTS_PLC_RUNNING : RTS_PLC_STOPPED;
    } else if (RtsProcessHook(PH_POWER_ON_STATE, reinterpret_cast<uintptr_t>(&hookState)) != 0) {
        state = hookState;
    } else if (SYS_FILE f = SysFileOpen("DEFAULT.STS", "r")) {
        uint8_t stored = 0;
        if (SysFileRead(f, &stored, 1) == 1 && (stored == 1 || stored == 255))
            state = RTS_PLC_STOPPED;
        SysFileClose(f);
    }
    RtsLogMessage("[%s][%04u]Power on set IEC %s\r\n", func, static_cast<unsigned>(__LINE__),
                  state == RTS_PLC_RUNNING ? "RUN" : "STOP");
    if (state == RTS_PLC_RUNNING)
        CtrlSetState(RTS_PLC_RUNNING);
    else
        RtsStop();
    return state == RTS_PLC_RUNNING;
}

void CtrlStopPlc()
{
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
}

void CtrlStopStep()
{
    CtrlStopPlc();
}

namespace {

// The trace line of each stage of a halt (the incomplete stop check, which
// the tick retries, prints nothing).
void traceStage(unsigned line)
{
    RtsLogMessage("\n\n------+++++++ file=%s,  line=%u +++++------\n", "RtsModules", line);
}

} // namespace

int RtsHaltTasks(uint8_t byKill)
{
    // The stop check goes on where it stopped until it has passed all tasks.
    static std::atomic<bool> checking{false};
    bool reset = !checking.exchange(true);
    if (!TskCheckIecCycle(reset, 10000))
        return 0;
    checking = false;
    traceStage(__LINE__);
    for (uint32_t i = 0; i < TskGetCount(); ++i) {
        TskLstNode* n = TskGetNode(i);
        if (!n || n->uStatus.load() != TSK_STATUS_RUNNING || !n->bStopMarked.exchange(0))
            continue;
        if (byKill && n->lTaskId.load() != -1)
            TskKillTask(static_cast<uint32_t>(n->lTaskId.load()));
    }
    traceStage(__LINE__);
    CtrlSetState(RTS_PLC_STOPPED);
    CstProcessHook(PH_RUN_STATE, 2);
    traceStage(__LINE__);
    return 1;
}

void EvtExit()
{
    SysCbExit();
}

void EvtRaiseSystemEvent(uint32_t ulEvent, uint32_t ulArg1, uint32_t ulArg2)
{
    SysCbRaise(ulEvent, ulArg1, ulArg2);
}
