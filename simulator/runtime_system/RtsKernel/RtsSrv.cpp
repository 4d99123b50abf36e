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
#include "RtsWire.h"
#include "SysOs.h"

#include <vector>

namespace {

// Size of the variable-list work buffer (that of the force buffer).
constexpr uint32_t VARLIST_WORK_SIZE = VAR_FORCE_BUFFER_SIZE;

// The protocol's service table, searched in this order. An entry without a
// handler would be answered as an unknown service.
const SrvServiceEntry SERVICE_TABLE[] = {
    {0x0001, 0, SrvCheckTargetId, nullptr},
    {0x0002, 0, SrvLogin, nullptr},
    {0x0101, 0, SrvLogout, nullptr},
    {0x0201, 0, SrvReadIdentity, nullptr},
    {0x0202, 0, SrvDownload, SrvDownloadBlock},
    {0x0203, 0, SrvDownload, SrvDownloadBlock},
    {0x0204, 0, SrvDownloadTaskCfg, nullptr},
    {0x0206, 0, SrvDownloadNetVar, nullptr},
    {0x0205, 0, SrvDownloadIoDesc, nullptr},
    {0x0207, 0, SrvDownloadPrjInfo, nullptr},
    {0x0208, 0, SrvDefineConfig, nullptr},
    {0x0209, 0, SrvDownLoadDone, nullptr},
    {0x0305, 0, SrvFileWriteDone, SrvFileWriteStart},
    {0x0306, 0, SrvFileWriteDone, SrvFileWriteCont},
    {0x0307, 0, SrvFileTransferDone, nullptr},
    {0x0308, 0, SrvCheckBootFile, nullptr},
    {0x0309, 0, SrvFileReadStart, nullptr},
    {0x030A, 0, SrvFileReadCont, nullptr},
    {0x0301, 0, SrvFileDir, nullptr},
    {0x0310, 0, SrvFileReadInfo, nullptr},
    {0x0303, 0, SrvFileDelete, nullptr},
    {0x0304, 0, SrvFileDelete, nullptr},
    {0x0801, 0, SrvClearController, nullptr},
    {0x0401, 0, SrvDefineVarList, nullptr},
    {0x0402, 0, SrvReadVarList, nullptr},
    {0x0403, 0, SrvWriteVar, nullptr},
    {0x0404, 0, SrvReadForceList, nullptr},
    {0x0405, 0, SrvForceVariables, nullptr},
    {0x0406, 0, SrvReleaseVariables, nullptr},
    {0x0407, 0, SrvStart, nullptr},
    {0x0408, 0, SrvStop, nullptr},
    {0x0409, 0, SrvSuspend, nullptr},
    {0x040A, 0, SrvReset, nullptr},
    {0x040B, 0, SrvReset, nullptr},
    {0x040C, 0, SrvReset, nullptr},
    {0x0701, 0, SrvDummy, nullptr},
    {0x0702, 0, SrvDummy, nullptr},
    {0x0804, 0, SrvGetTargetInfo, nullptr},
    {0x0805, 0, SrvProcPsw, nullptr},
    {0x0806, 0, SrvProcPsw, nullptr},
    {0x080B, 0, SrvSetRtcTimeZone, nullptr},
    {0x040D, 0, SrvNoAction, nullptr},
    {0x040E, 0, SrvBpSetList, nullptr},
    {0x040F, 0, SrvBpDeleteList, nullptr},
    {0x0410, 0, SrvBpReset, nullptr},
    {0x0415, 0, SrvBpStep, nullptr},
    {0x0417, 0, SrvBpStep, nullptr},
    {0x0416, 0, SrvBpStep, nullptr},
    {0x0418, 0, SrvBpContinue, nullptr},
    {0x0412, 0, SrvDebugOn, nullptr},
    {0x0413, 0, SrvDebugOff, nullptr},
    {0x0411, 0, SrvBpEnableList, nullptr},
    {0x0414, 0, SrvBpGetCallStack, nullptr},
};

struct SrvState {
    uint32_t dispatchSem = SYS_INVALID_HANDLE;
    bool dispatcherOpen = false;
    std::vector<uint8_t> varListWork;
    uint8_t globalForceMode = 0;
};

SrvState& srv()
{
    static SrvState* s = new SrvState();
    return *s;
}

bool lockExempt(uint16_t svc)
{
    return svc == 0x0101 || svc == 0x0804 || svc == 0x0806;
}

bool openBeforeLogin(uint16_t svc)
{
    return svc == 0x0001 || svc == 0x0002 || svc == 0x0804;
}

} // namespace

void SrvInit()
{
    SrvState& s = srv();
    // The dispatcher is held closed until the login configuration is read.
    s.dispatchSem = SysSemCreate();
    SysSemEnter(s.dispatchSem);
    s.dispatcherOpen = false;
    SerDrvInit();
    DrvTcpStartServer(CstGetTcpSettings());
    CtrlResetDownloadKind();
    s.globalForceMode = 0;
    SrvVarInit();
    s.varListWork.assign(VARLIST_WORK_SIZE, 0);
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
    SrvState& s = srv();
    SerDrvExit();
    DrvTcpStopServer();
    SrvVarExit();
    std::vector<uint8_t>().swap(s.varListWork);
    CtrlResetDownloadKind();
    if (s.dispatchSem != SYS_INVALID_HANDLE) {
        SysSemDelete(s.dispatchSem);
        s.dispatchSem = SYS_INVALID_HANDLE;
    }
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
    WirePutU16(pChannel->pbyReply, usResult);
    pChannel->ulReplyLen = 2;
}

uint32_t SrvMessageLength(const CommChannel* pChannel)
{
    return pChannel->ulMessageLen < pChannel->ulRequestLen ? pChannel->ulMessageLen : pChannel->ulRequestLen;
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
    const SrvServiceEntry* e = SrvFindService(pChannel->usService);
    if (e && e->pfBlockHandler)
        e->pfBlockHandler(pChannel, pAppl);
    pChannel->ulCollected += pChannel->ulRequestLen;
    if (!pChannel->byLastBlock)
        return 1;
    if (pChannel->ulMessageLen == 0 || pChannel->ulMessageLen > pChannel->ulCollected)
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
        pChannel->usService = pChannel->ulRequestLen >= 2 ? WireGetU16(pChannel->pbyRequest) : 0;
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
