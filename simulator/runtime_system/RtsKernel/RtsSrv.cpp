#include "RtsSrv.h"

#include "CommChannel.h"
#include "DrvSer.h"
#include "DrvTcp.h"
#include "PswMng.h"
#include "RtsBp.h"
#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrvDownload.h"
#include "RtsSrvFile.h"
#include "RtsSrvVar.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <atomic>
#include <vector>

namespace svc = ctlproto::service;

namespace {

// Size of the variable-list work buffer (that of the force buffer).
constexpr uint32_t VARLIST_WORK_SIZE = VAR_FORCE_BUFFER_SIZE;

// The protocol's service table, searched in this order. An entry without a
// handler would be answered as an unknown service.
const SrvServiceEntry SERVICE_TABLE[] = {
    {svc::CheckTargetId, 0, SrvCheckTargetId, nullptr},
    {svc::Login, 0, SrvLogin, nullptr},
    {svc::Logout, 0, SrvLogout, nullptr},
    {svc::ReadIdentity, 0, SrvReadIdentity, nullptr},
    {svc::Download, 0, SrvDownload, SrvDownloadBlock},
    {svc::OnlineChange, 0, SrvDownload, SrvDownloadBlock},
    {svc::DownloadTaskConfig, 0, SrvDownloadTaskCfg, nullptr},
    {svc::DownloadNetVars, 0, SrvDownloadNetVar, nullptr},
    {svc::DownloadIoDescription, 0, SrvDownloadIoDesc, nullptr},
    {svc::DownloadProjectInfo, 0, SrvDownloadPrjInfo, nullptr},
    {svc::DefineIoConfig, 0, SrvDefineConfig, nullptr},
    {svc::DownloadDone, 0, SrvDownLoadDone, nullptr},
    {svc::FileWriteStart, 0, SrvFileWriteDone, SrvFileWriteStart},
    {svc::FileWriteCont, 0, SrvFileWriteDone, SrvFileWriteCont},
    {svc::FileTransferDone, 0, SrvFileTransferDone, nullptr},
    {svc::CheckBootFile, 0, SrvCheckBootFile, nullptr},
    {svc::FileReadStart, 0, SrvFileReadStart, nullptr},
    {svc::FileReadCont, 0, SrvFileReadCont, nullptr},
    {svc::FileDir, 0, SrvFileDir, nullptr},
    {svc::FileReadInfo, 0, SrvFileReadInfo, nullptr},
    {svc::FileDelete, 0, SrvFileDelete, nullptr},
    {svc::DirDelete, 0, SrvFileDelete, nullptr},
    {svc::ClearController, 0, SrvClearController, nullptr},
    {svc::DefineVarList, 0, SrvDefineVarList, nullptr},
    {svc::ReadVarList, 0, SrvReadVarList, nullptr},
    {svc::WriteVar, 0, SrvWriteVar, nullptr},
    {svc::ReadForceList, 0, SrvReadForceList, nullptr},
    {svc::ForceVariables, 0, SrvForceVariables, nullptr},
    {svc::ReleaseVariables, 0, SrvReleaseVariables, nullptr},
    {svc::Start, 0, SrvStart, nullptr},
    {svc::Stop, 0, SrvStop, nullptr},
    {svc::Suspend, 0, SrvSuspend, nullptr},
    {svc::WarmReset, 0, SrvReset, nullptr},
    {svc::ColdReset, 0, SrvReset, nullptr},
    {svc::HotReset, 0, SrvReset, nullptr},
    {svc::UpgradeStart, 0, SrvDummy, nullptr},
    {svc::UpgradeDone, 0, SrvDummy, nullptr},
    {svc::TargetInfo, 0, SrvGetTargetInfo, nullptr},
    {svc::Lock, 0, SrvProcPsw, nullptr},
    {svc::Unlock, 0, SrvProcPsw, nullptr},
    {svc::SetClock, 0, SrvSetRtcTimeZone, nullptr},
    {svc::NoAction, 0, SrvNoAction, nullptr},
    {svc::SetBreakpoints, 0, SrvBpSetList, nullptr},
    {svc::DeleteBreakpoints, 0, SrvBpDeleteList, nullptr},
    {svc::ResetBreakpoints, 0, SrvBpReset, nullptr},
    {svc::StepIn, 0, SrvBpStep, nullptr},
    {svc::StepOver, 0, SrvBpStep, nullptr},
    {svc::StepOut, 0, SrvBpStep, nullptr},
    {svc::Continue, 0, SrvBpContinue, nullptr},
    {svc::DebugOn, 0, SrvDebugOn, nullptr},
    {svc::DebugOff, 0, SrvDebugOff, nullptr},
    {svc::EnableBreakpoints, 0, SrvBpEnableList, nullptr},
    {svc::CallStack, 0, SrvBpGetCallStack, nullptr},
};

struct SrvState {
    uint32_t dispatchSem = SYS_INVALID_HANDLE;
    bool dispatcherOpen = false;
    std::vector<uint8_t> varListWork;
    std::atomic<uint8_t> globalForceMode{0};
};

SrvState& srv()
{
    static SrvState* s = new SrvState();
    return *s;
}

bool lockExempt(uint16_t service)
{
    return service == svc::Logout || service == svc::TargetInfo || service == svc::Unlock;
}

bool openBeforeLogin(uint16_t service)
{
    return service == svc::CheckTargetId || service == svc::Login || service == svc::TargetInfo;
}

} // namespace

void SrvInitDispatcher()
{
    SrvState& s = srv();
    // The dispatcher is held closed until the login configuration is read.
    s.dispatchSem = SysSemCreate();
    SysSemEnter(s.dispatchSem);
    s.dispatcherOpen = false;
    CtrlResetDownloadKind();
    s.globalForceMode = 0;
    SrvVarInit();
    s.varListWork.assign(VARLIST_WORK_SIZE, 0);
}

void SrvExitDispatcher()
{
    SrvState& s = srv();
    SrvVarExit();
    std::vector<uint8_t>().swap(s.varListWork);
    CtrlResetDownloadKind();
    if (s.dispatchSem != SYS_INVALID_HANDLE) {
        SysSemDelete(s.dispatchSem);
        s.dispatchSem = SYS_INVALID_HANDLE;
    }
}

void SrvInit()
{
    SrvInitDispatcher();
    SerDrvInit();
    DrvTcpStartServer(CstGetTcpSettings());
}

void SrvOpenDispatcher()
{
    SrvState& s = srv();
    if (!s.dispatcherOpen) {
        s.dispatcherOpen = true;
        SysSemLeave(s.dispatchSem);
    }
}

void SrvExit()
{
    SerDrvExit();
    DrvTcpStopServer();
    SrvExitDispatcher();
}

void SrvLockDispatcher()
{
    SysSemEnter(srv().dispatchSem);
}

void SrvUnlockDispatcher()
{
    SysSemLeave(srv().dispatchSem);
}

uint8_t SrvGetGlobalForceMode()
{
    return srv().globalForceMode;
}

void SrvSetGlobalForceMode(uint8_t byMode)
{
    srv().globalForceMode = byMode;
}

void SrvSetResult(CommChannel* pChannel, uint16_t usResult)
{
    ctlproto::putU16(pChannel->pbyReply, usResult);
    pChannel->ulReplyLen = 2;
}

SrvRequest SrvGetRequest(const CommChannel* pChannel)
{
    SrvRequest r;
    r.pbyData = pChannel->pbyRequest;
    r.ulLength = pChannel->ulRequestLen;
    r.ulMessageLength = pChannel->ulCollected != 0 ? pChannel->ulCollected : pChannel->ulMessageLen;
    r.usService = pChannel->usService;
    r.bFirstBlock = pChannel->ulBlockCounter == 1;
    r.bLastBlock = pChannel->byLastBlock != 0;
    return r;
}

SrvReply SrvGetReply(CommChannel* pChannel)
{
    SrvReply r;
    r.pbyData = pChannel->pbyReply;
    r.ulCapacity = pChannel->ulReplyCap;
    return r;
}

void SrvSetReplyLength(CommChannel* pChannel, uint32_t ulLength)
{
    pChannel->ulReplyLen = ulLength <= pChannel->ulReplyCap ? ulLength : pChannel->ulReplyCap;
}

uint32_t SrvRequestCapacity(const CommChannel* pChannel)
{
    return pChannel->ulStartRequestCap;
}

uint32_t SrvReplyCapacity(const CommChannel* pChannel)
{
    return pChannel->ulStartReplyCap;
}

uint8_t& SrvPswKeySlot(CommChannel* pChannel)
{
    return pChannel->byPswKeySlot;
}

const SrvServiceEntry* SrvFindService(uint16_t usService)
{
    for (const SrvServiceEntry& e : SERVICE_TABLE) {
        if (e.usService == usService)
            return &e;
    }
    return nullptr;
}

int SrvCollectBlocks(CommChannel* pChannel, CltAppl* pAppl)
{
    if (pChannel->ulBlockCounter == 1) {
        pChannel->ulCollected = 0;
        pChannel->ulMessageLen = 0;
    }
    // A block handler sees the message's length up to and with its block.
    pChannel->ulCollected += pChannel->ulRequestLen;
    const SrvServiceEntry* e = SrvFindService(pChannel->usService);
    if (e && e->pfBlockHandler)
        e->pfBlockHandler(pChannel, pAppl);
    if (!pChannel->byLastBlock)
        return 1;
    pChannel->ulMessageLen = pChannel->ulCollected;
    pChannel->ulCollected = 0;
    return 0;
}

void SrvDispatch(CommChannel* pChannel, uint32_t ulApplId)
{
    SrvState& s = srv();
    SysSemEnter(s.dispatchSem);

    SrvSetResult(pChannel, SRV_OK);
    CltAppl* appl = CltFindAppl(pChannel, ulApplId);
    if (pChannel->ulBlockCounter == 1)
        pChannel->usService = pChannel->ulRequestLen >= 2 ? ctlproto::getU16(pChannel->pbyRequest) : 0;
    uint16_t svc = pChannel->usService;
    SrvServiceCall call{pChannel, svc, appl};

    if (RtsProcessHook(PH_BEFORE_SERVICE, reinterpret_cast<uintptr_t>(&call)) != 0) {
        SrvSetResult(pChannel, SRV_REFUSED);
        SysSemLeave(s.dispatchSem);
        return;
    }
    if (CstServiceFilter(svc, appl)) {
        SrvSetResult(pChannel, SRV_ACCESS_DENIED);
        CstServiceDone(svc, appl);
        SysSemLeave(s.dispatchSem);
        return;
    }
    if (appl->byLoggedIn) {
        if (PswIsLocked() == 1 && !lockExempt(svc)) {
            SrvSetResult(pChannel, SRV_LOCKED);
            pChannel->byReplyReady = 1;
            SysSemLeave(s.dispatchSem);
            return;
        }
        if (!CltCheckAccessRights(svc, appl)) {
            RtsLogMessage("\n[file=%s, line=%u]CltCheckAccessRights (cur:%d)  fail, But Recv Msg %u !\n", "RtsSrv",
                          static_cast<unsigned>(__LINE__), static_cast<int>(appl->ulAccessLevel), svc);
            SrvSetResult(pChannel, SRV_ACCESS_DENIED);
            pChannel->byReplyReady = 1;
            RtsProcessHook(PH_AFTER_SERVICE, reinterpret_cast<uintptr_t>(&call));
            SysSemLeave(s.dispatchSem);
            return;
        }
    } else if (!openBeforeLogin(svc)) {
        RtsLogMessage("\n[file=%s, line=%u]VP not login, But Recv Msg %u !", "RtsSrv", static_cast<unsigned>(__LINE__),
                      svc);
        SrvSetResult(pChannel, SRV_ACCESS_DENIED);
        pChannel->byReplyReady = 1;
        RtsProcessHook(PH_AFTER_SERVICE, reinterpret_cast<uintptr_t>(&call));
        SysSemLeave(s.dispatchSem);
        return;
    }

    if (SrvCollectBlocks(pChannel, appl) == 1) {
        SysSemLeave(s.dispatchSem);
        return;
    }

    const SrvServiceEntry* custom = CstFindCustomService(svc);
    const SrvServiceEntry* entry = custom && custom->pfHandler ? custom : SrvFindService(svc);
    if (entry && entry->pfHandler) {
        entry->pfHandler(pChannel, appl);
    } else {
        RtsLogMessage("SRV: * Unknown %x *\n", svc);
        SrvSetResult(pChannel, SRV_UNKNOWN);
    }
    pChannel->byReplyReady = 1;
    // The logout service may have removed the record.
    std::vector<CltAppl*> still;
    {
        std::lock_guard<std::mutex> lock(pChannel->applMutex);
        still = pChannel->appls;
    }
    call.pAppl = nullptr;
    for (CltAppl* a : still) {
        if (a == appl) {
            a->ulLastActivity = SysTimeGetMs();
            call.pAppl = a;
        }
    }
    CstServiceDone(svc, call.pAppl);
    RtsProcessHook(PH_AFTER_SERVICE, reinterpret_cast<uintptr_t>(&call));
    SysSemLeave(s.dispatchSem);
}
