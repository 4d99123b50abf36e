// Run control: the PLC state machine with its start and stop, and the
// services that start, stop, reset and clear the controller and set its
// clock and time zone.
#include "CommChannel.h"
#include "RtsBp.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsErrLog.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "RtsSrvDownload.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include <ctlproto/ByteIo.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char* const SOURCE = "RtsRun";
constexpr uint32_t STOP_WAIT_MS = 10000;

struct RunState {
    std::mutex m;
    std::vector<uint8_t> stopCopy; // area 2 as it was at the stop
};

RunState& run()
{
    static RunState* s = new RunState();
    return *s;
}

void setReply(CommChannel* ch, uint16_t result)
{
    SrvSetResult(ch, result);
}

void printTime(const char* label, int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    RtsLogMessage("%s:%ld-%ld-%ld %ld:%ld:%ld\n", label, static_cast<long>(tm.tm_year + 1900),
                  static_cast<long>(tm.tm_mon + 1), static_cast<long>(tm.tm_mday), static_cast<long>(tm.tm_hour),
                  static_cast<long>(tm.tm_min), static_cast<long>(tm.tm_sec));
}

} // namespace

void CtrlSetState(uint8_t byState)
{
    uint8_t old = CtrlGetPlcState();
    if (byState == old || byState > 7)
        return;
    if (byState == RTS_PLC_STOPPED)
        TskSetWatchdogEnable(false);
    RtsProcessHook(PH_STATE_CHANGE, byState);
    if (RtsProcessHook(PH_REFUSE_STATE_CHANGE, byState) != 0)
        return;
    if (byState == RTS_PLC_STOPPED)
        RtsLogMessage("Program stopped\n");
    else if (byState == RTS_PLC_HALTED)
        RtsLogMessage("Halted on breakpoint\n");
    if (byState == RTS_PLC_RUNNING) {
        RtsErrLogEntry last{};
        if (old == RTS_PLC_STOPPED && CtrlGetLastError(&last) && last.ulCode != 0) {
            // The task that stopped the program with its error goes on.
            CtrlLogError(0, 0, "", RTS_NO_TASK);
            if (TskLstNode* n = last.ulTask != RTS_NO_TASK ? TskGetNodeById(last.ulTask) : nullptr) {
                TskArmWatchdog(last.ulTask, true);
                TskResumeTask(n);
                if (n->uStatus.load() == TSK_STATUS_WATCHDOG || n->uStatus.load() == TSK_STATUS_EXCEPTION)
                    n->uStatus = TSK_STATUS_RUNNING;
            }
        }
        TskSetWatchdogEnable(true);
        RunState& r = run();
        std::lock_guard<std::mutex> lock(r.m);
        if (!r.stopCopy.empty()) {
            uint32_t base = CmGetAreaBase(2);
            uint32_t size = std::min<uint32_t>(CmGetAreaSize(2), static_cast<uint32_t>(r.stopCopy.size()));
            if (uint8_t* p = base ? CmHostRange(base, size, true) : nullptr)
                std::memcpy(p, r.stopCopy.data(), size);
        }
        RtsLogMessage("Program running\n");
    }
    CtrlSetPlcStateRaw(byState);
    if (byState == RTS_PLC_RUNNING && old == RTS_PLC_STOPPED)
        SysCbRaise(EVT_START, 0, 2);
    RtsProcessHook(PH_STATE_CHANGED, byState);
}

void RtsStop()
{
    BpEnableAll(false);
    BpResetTaskDebug(true);
    CtrlSetState(RTS_PLC_STOPPED);
    CstProcessHook(PH_RUN_STATE, 2);
    if (!TskWaitAllReady(STOP_WAIT_MS))
        RtsLogMessage("\n [file=%s, line=%u] wait for task lists Ready timeout\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
    SysCbRaise(EVT_STOP, 0, 2);
    CtrlArea2StopHandling(true);
}

void CtrlArea2StopHandling(bool bTakeCopy)
{
    const RtsCustomSettings& cfg = RtsKernel().settings;
    RunState& r = run();
    {
        std::lock_guard<std::mutex> lock(r.m);
        r.stopCopy.clear();
        uint32_t base = CmGetAreaBase(2), size = CmGetAreaSize(2);
        uint8_t* p = base && size ? CmHostRange(base, size, true) : nullptr;
        if (!p)
            return;
        if (bTakeCopy && cfg.bKeepStopCopy)
            r.stopCopy.assign(p, p + size);
        if (!cfg.bClearOnStop)
            return;
        std::memset(p, cfg.byClearValue ? 0xFF : 0x00, size);
    }
    // The cleared outputs reach the I/O at once: no task cycle writes them
    // while the program is stopped.
    TskWriteOutputs(TskGetSystemNode());
}

void RtsRun()
{
    BpEnableAll(true);
    CtrlSetState(RTS_PLC_RUNNING);
    CstProcessHook(PH_RUN_STATE, 1);
    RtsKernel().byCycleHalt = 0;
}

void CtrlDropStopCopy()
{
    RunState& r = run();
    std::lock_guard<std::mutex> lock(r.m);
    r.stopCopy.clear();
}

void SrvStart(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_START\n");
    if (!RtsKernel().byProgramLoaded) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    RtsRun();
    CstProcessHook(PH_RUN_STATE, 3);
    setReply(pChannel, SRV_OK);
}

void SrvStop(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_STOP\n");
    RtsStop();
    CstProcessHook(PH_RUN_STATE, 4);
    setReply(pChannel, SRV_OK);
}

void SrvSuspend(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_SUSPEND\n");
    setReply(pChannel, SRV_OK);
}

void SrvReset(CommChannel* pChannel, CltAppl*)
{
    const uint16_t service = SrvGetRequest(pChannel).usService;
    uint32_t kind = service == ctlproto::service::WarmReset ? 0 : service == ctlproto::service::ColdReset ? 1 : 3;
    RtsLogMessage("SRV: SERVICE_RESET, %u\n", kind);
    if (!RtsKernel().byProgramLoaded) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    CtrlReset(kind);
    setReply(pChannel, SRV_OK);
}

void SrvNoAction(CommChannel* pChannel, CltAppl*)
{
    setReply(pChannel, SRV_OK);
}

void SrvClearController(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_CLEAR_CONTROLLER \n");
    setReply(pChannel, SRV_REFUSED);
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulLength < 3)
        return;
    uint8_t flag = req.pbyData[2];
    const char* dir = nullptr;
    if (flag == 2 || flag == 3) {
        TskStopAllTasks();
        CtrlSetProgramLoaded(0);
        CstProcessHook(PH_RUN_STATE, 0);
        dir = "\\ffx0\\custom";
    } else if (flag == 5) {
        dir = "\\ffx0\\user";
    } else {
        RtsLogMessage("ERROR:Unknown ucFlag = %u!\n", flag);
        return;
    }
    RtsLogMessage("Flag:%u, Clear Path is %s\n", flag, dir);
    // The OS layer reports directories as not openable, so the directory is
    // only created.
    RtsLogMessage("Info:%s not exist, Creat it and Return Ok...\n", dir);
    SysDirCreate(dir);
    setReply(pChannel, SRV_OK);
}

void SrvSetRtcTimeZone(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulLength < 10) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    const int32_t zone = static_cast<int32_t>(ctlproto::getU32(req.pbyData + 2)) - 1000;
    const uint32_t when = ctlproto::getU32(req.pbyData + 6);
    RtsLogMessage("SrvSetRtcTimeZone: %lx,SrvSetRtcTime: %lx\n", static_cast<unsigned long>(static_cast<uint32_t>(zone)),
                  static_cast<unsigned long>(when));
    SysTimeZone tz{};
    SysGetTimeZone(&tz);
    RtsLogMessage("before:stTimeZone.tz_minuteswest=%ld\n", static_cast<long>(tz.lMinutesWest));
    printTime("before", SysRtcGetTime());
    SysTimeZone set{zone, 0};
    if (!SysSetTimeZone(&set)) {
        setReply(pChannel, SRV_CLOCK_ERROR);
        return;
    }
    printTime("SetTime", when);
    setReply(pChannel, SRV_OK);
    RtsLogMessage("SrvSetRtcTime OK! %lx\n", static_cast<unsigned long>(when + uint32_t(zone) * 60));
    SysGetTimeZone(&tz);
    RtsLogMessage("After:stTimeZone.tz_minuteswest=%ld\n", static_cast<long>(tz.lMinutesWest));
    printTime("after", SysRtcGetTime());
}
