// Program download and online change: the image arrives in blocks in the
// standby code area, is checked, relocated and resolved there while the
// active program keeps running, and becomes active at download done
// together with the task configuration, I/O lists and project information
// that came with it. A refused download leaves the running program as it is.
#include "RtsSrvDownload.h"

#include "CommChannel.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsNatives.h"
#include "RtsRetain.h"
#include "RtsSrv.h"
#include "RtsSrvVar.h"
#include "RtsSym.h"
#include "RtsUtil.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include <ctlproto/ByteIo.h>

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Image.h"
#include "plcvm/vm/Vm.h"

#include <cstring>
#include <string>

namespace isa = plc::isa;
namespace vmns = plc::vm;
namespace cs = ctlproto::service;

namespace {

const char* const SOURCE = "RtsSrvDownload";
constexpr uint32_t PH_DOWNLOAD_START = 41;
constexpr uint32_t PH_DOWNLOAD_DONE = 97;
constexpr uint32_t CYCLE_WAIT_MS = 1000;

struct DownloadState {
    int32_t kind = -1;        // 0x0202, 0x0203 or -1
    uint16_t blockError = 0;  // a refusal of a block, answered after the last one
    bool ignored = false;     // the customer layer refused the download
    bool pending = false;     // online change refused while a copy is in progress
    bool imageReady = false;  // checked, relocated and resolved in the standby area
    uint32_t received = 0;    // image bytes in the standby area
    uint32_t listOffset = 0;
};

DownloadState& dl()
{
    static DownloadState* s = new DownloadState();
    return *s;
}

void setReply(CommChannel* ch, uint16_t result)
{
    SrvSetResult(ch, result);
}

bool readHeader(vmns::RegionId area, uint32_t size, isa::ImageHeader& h)
{
    vmns::Vm* vm = CmGetVm();
    return vm && isa::readImageHeader(vm->memory().host(area), size, h);
}

void deleteIfPresent(const char* name)
{
    UtlDeleteIfPresent(name);
}

// The boot file that the file services wrote as DEFAULT.BAK replaces the
// boot project; without one the boot project stays.
void takeNewBootFile()
{
    uint32_t size = 0;
    if (!SysFileStat("DEFAULT.BAK", &size))
        return;
    deleteIfPresent("DEFAULT.PRG");
    SysFileRename("DEFAULT.BAK", "DEFAULT.PRG");
}

// The working copy of the boot file; the boot project itself stays.
void deleteWorkingCopy()
{
    std::string work;
    CstMakePath(CST_DIR_DDR, work, "DEFAULT.PRG");
    deleteIfPresent(work.c_str());
}

// The new image in the active area: code-init, entry points, externals.
bool bindNewImage(uint32_t imageSize)
{
    vmns::RegionId area = CmGetCodeRegion(CM_CODE_ACTIVE);
    isa::ImageHeader h;
    if (!readHeader(area, imageSize, h))
        return false;
    CmSetFunctionCount(h.functionCount);
    CmSetCodeUsed(imageSize);
    RtsLogMessage("\n --- 1 ----  exce  Code init \n");
    uint32_t fault = 0;
    if (!CtrlBindProgram(0, area, imageSize, &fault)) {
        RtsLogMessage("SRV:[file:%s, line:%u] code initialisation failed, exception %u\n", SOURCE,
                      static_cast<unsigned>(__LINE__), fault);
        return false;
    }
    CmBindCode();
    CtrlApplyResolvedPairs();
    CtrlRecordAreas();
    RtsKernel().ulProgramRetainSize = h.retainSize;
    return true;
}

void switchIo()
{
    if (!IoCfgIsDefined())
        return;
    if (!IOItfGetDownloadStatus())
        RtsLogMessage("\n IOItfGetDownloadStatus  is False!\n");
    else if (!IOItfSetConfigurationSwitch())
        RtsLogMessage("\n IOItfSetConfigurationSwitch  is False!\n");
    else if (!IOItfGetSwitchFinishStatus())
        RtsLogMessage("\n IOItfGetSwitchFinishStatus  is False!\n");
}

// A full download: the old program goes, the new one starts from its data
// initialisation (retain data restored when their trailer allows it).
uint16_t activateDownload()
{
    DownloadState& s = dl();
    TskStopAllTasks();
    RtsEndProgramObjects();
    SysCbQuiesceProgram();
    if (vmns::Vm* vm = CmGetVm())
        vm->unbindImage();
    CtrlSetProgramLoaded(0);
    CmSwapCodeAreas();
    if (!bindNewImage(s.received)) {
        CtrlUnloadProgram();
        return SRV_UNKNOWN;
    }
    CtrlSetProgramLoaded(1);
    RtsProcessHook(PH_PROGRAM_BOUND, 0);
    RtsLogMessage("\n --- 2 ----  exce  Data init \n");
    RtsProcessHook(PH_BEFORE_DATA_INIT, 0);
    vmns::Vm* vm = CmGetVm();
    CtrlWritePersistentList(vm->memory().host(CmGetCodeRegion(CM_CODE_ACTIVE)), s.received);
    bool restored = CtrlRetainRestore();
    uint32_t complete = 0;
    if (!CtrlInitData(restored ? 1 : 0, &complete)) {
        RtsLogMessage("SRV:[file:%s, line:%u] data initialisation failed\n", SOURCE, static_cast<unsigned>(__LINE__));
        CtrlUnloadProgram();
        return SRV_UNKNOWN;
    }
    CtrlWarmRestartComplete(complete);
    switchIo();
    TskChangeTasks();
    TskBindCode();
    TskStartAllTasks();
    TskEnableRelease();
    CtrlSetProgramLoadFinished(1);
    return SRV_OK;
}

// An online change: checked first, then the tasks are held between two
// cycles while the code areas change roles; the data stay as they are. What
// fails before the exchange leaves everything as it was.
uint16_t activateOnlineChange()
{
    DownloadState& s = dl();
    if (!TskCheckTaskUpdate()) {
        RtsLogMessage("task change part is error\n");
        return SRV_OC_IMPOSSIBLE;
    }
    vmns::Vm* vm = CmGetVm();
    const vmns::Vm::ActiveImage* old = vm ? vm->activeImage() : nullptr;
    const uint32_t oldSize = old ? old->size : 0;
    bool held = TskWaitAllCycleDone(CYCLE_WAIT_MS) && TskLockCode(CYCLE_WAIT_MS);
    if (!held) {
        RtsLogMessage("SRV:[file:%s, line:%u] tasks did not finish their cycle\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
        TskEnableRelease();
        return SRV_OC_IMPOSSIBLE;
    }
    CmSwapCodeAreas();
    bool bound = bindNewImage(s.received);
    if (!bound) {
        // Back to the old program: its code-init restores the tables.
        CmSwapCodeAreas();
        CtrlRestorePreviousResolution();
        bindNewImage(oldSize);
    }
    // Nothing under the gate takes the task list lock: the tick may hold it
    // while it waits for the gate in single-thread mode.
    TskUnlockCode();
    if (!bound) {
        TskBindCode();
        TskEnableRelease();
        return SRV_OC_IMPOSSIBLE;
    }
    switchIo();
    uint32_t priority = 0;
    uint32_t self = SysTaskGetCurrent();
    if (self != SYS_INVALID_HANDLE) {
        priority = SysTaskGetPriority(self);
        SysTaskSetPriority(self, 31);
    }
    bool changed = TskChangeTasks();
    if (self != SYS_INVALID_HANDLE)
        SysTaskSetPriority(self, priority);
    TskBindCode();
    TskEnableRelease();
    return changed ? SRV_OK : SRV_OC_IMPOSSIBLE;
}

} // namespace

void CtrlResetDownloadKind()
{
    DownloadState& s = dl();
    s.kind = -1;
    s.imageReady = false;
}

bool CtrlDownloadInProgress()
{
    return dl().kind != -1;
}

void SrvDownloadBlock(CommChannel* pChannel, CltAppl*)
{
    DownloadState& s = dl();
    const SrvRequest req = SrvGetRequest(pChannel);
    const uint16_t svc = req.usService;
    const uint8_t* data = req.pbyData;
    uint32_t len = req.ulLength;
    if (req.bFirstBlock) {
        s.blockError = 0;
        s.ignored = false;
        s.imageReady = false;
        s.received = 0;
        // A task configuration of an abandoned download does not carry over.
        TskDropPendingConfig();
        if (svc == cs::Download) {
            if (RtsProcessHook(PH_DOWNLOAD_START, 1) != 0) {
                CtrlLogError(25, 0, "Download refused", RTS_NO_TASK);
                s.ignored = true;
                return;
            }
            // The forces name places of the old program: they end here, so
            // that no later switch-on writes them into the new one.
            SrvReleaseGlobalForces();
            if (SrvGetGlobalForceMode())
                SrvSetGlobalForceMode(0);
            SysCbRaise(EVT_DOWNLOAD_STARTED, 1, 2);
            SymInit(false);
            deleteIfPresent("DOWNLOAD.SDB");
            // The old program's callbacks go; native ones stay.
            SysCbRemoveAll(false);
            CtrlLogError(0, 0, "", RTS_NO_TASK);
        } else {
            SymInit(false);
            deleteIfPresent("DOWNLOAD.SDB");
            if (RtsProcessHook(PH_DOWNLOAD_START, 0) != 0) {
                CtrlLogError(25, 0, "Online change refused", RTS_NO_TASK);
                s.ignored = true;
                return;
            }
            s.pending = false;
        }
        data += len >= 2 ? 2 : len;
        len -= len >= 2 ? 2 : len;
    }
    if (s.ignored || s.blockError)
        return;
    if (svc == cs::OnlineChange) {
        if (s.pending) {
            s.blockError = SRV_OC_PENDING;
            return;
        }
        if (RtsProcessHook(PH_DISABLE_ONLINE_CHANGE, 0) != 0) {
            s.blockError = SRV_OC_DISABLED;
            return;
        }
    }
    const uint64_t need = uint64_t(s.received) + len;
    if (need > CmGetCodeAreaSize(CM_CODE_STANDBY)) {
        bool grown = false;
        if (need <= UINT32_MAX - 4096) {
            if (svc == cs::Download) {
                TskStopAllTasks();
                RtsProcessHook(PH_CODE_SIZE_NEEDED, static_cast<uintptr_t>(need + 4096));
                grown = RtsKernel().settings.bCodeAndDataSizeDynamic &&
                        CmReallocCodeArea(CM_CODE_BOTH, static_cast<uint32_t>(need + 4096));
            } else {
                RtsProcessHook(PH_CODE_SIZE_NEEDED, static_cast<uintptr_t>(need));
                grown = RtsKernel().settings.bCodeAndDataSizeDynamic &&
                        CmReallocCodeArea(CM_CODE_STANDBY, static_cast<uint32_t>(need));
            }
        }
        if (!grown || need > CmGetCodeAreaSize(CM_CODE_STANDBY)) {
            s.blockError = SRV_CODE_TOO_SMALL;
            return;
        }
    }
    vmns::Vm* vm = CmGetVm();
    if (!vm || !len)
        return;
    std::memcpy(vm->memory().host(CmGetCodeRegion(CM_CODE_STANDBY)) + s.received, data, len);
    s.received += len;
}

void SrvDownload(CommChannel* pChannel, CltAppl*)
{
    DownloadState& s = dl();
    const uint16_t svc = SrvGetRequest(pChannel).usService;
    if (svc != cs::Download && svc != cs::OnlineChange) {
        RtsLogMessage("SRV:[file:%s, line:%u]  %u\n is invalid", SOURCE, static_cast<unsigned>(__LINE__), svc);
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    if (s.blockError) {
        if (s.blockError == SRV_OC_PENDING)
            s.pending = true;
        setReply(pChannel, s.blockError);
        return;
    }
    if (s.ignored) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    RtsLogMessage("SRV: %u\n", svc);
    s.kind = svc;
    s.imageReady = false;
    const vmns::RegionId area = CmGetCodeRegion(CM_CODE_STANDBY);
    vmns::Vm* vm = CmGetVm();
    isa::ImageHeader h;
    if (!vm || area == vmns::RegNone || !readHeader(area, s.received, h) || s.received < isa::kImageHeaderSize) {
        RtsLogMessage("SRV: [file = %s, line = %u] Program checksum failed at download ****\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
        setReply(pChannel, SRV_CHECKSUM);
        return;
    }
    const bool loaded = RtsKernel().byProgramLoaded != 0;
    if (svc == cs::OnlineChange) {
        if (RtsProcessHook(PH_DISABLE_ONLINE_CHANGE, 0) != 0) {
            RtsLogMessage("SRV: RtsProcessHook(PH_DISABLE_ONLINE_CHANGE, 0) is not support!\n");
            setReply(pChannel, SRV_OC_DISABLED);
            return;
        }
        // Nothing runs that could keep its data, or the tables do not match.
        if (!loaded || h.functionCount != CmGetFunctionCount()) {
            RtsLogMessage("SRV:[file:%s, line:%u] RtsProcessHook(PH_DISABLE_ONLINE_CHANGE, 0) is not support!\n",
                          SOURCE, static_cast<unsigned>(__LINE__));
            setReply(pChannel, SRV_OC_IMPOSSIBLE);
            return;
        }
    }
    const uint8_t* image = vm->memory().host(area);
    bool formatOk = h.magic == isa::kImageMagic && isa::isaSupported(h.isa);
    if (!formatOk || !CtrlImageChecksumOk(image, s.received)) {
        // Logged like the exception, but the running program is not halted
        // for an image that never ran.
        if (!formatOk)
            RtsLogMessage("**** ERROR: program image format 0x%08x/0x%08x not supported ****\n", h.magic, h.isa);
        CtrlLogError(19, 0, RtsExceptionText(19), RTS_NO_TASK);
        RtsLogMessage("SRV: [file = %s, line = %u] Program checksum failed at download ****\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
        setReply(pChannel, SRV_CHECKSUM);
        return;
    }
    if (h.dataNeeded > CmGetDataAreaSize()) {
        if (svc == cs::Download)
            TskStopAllTasks();
        RtsProcessHook(PH_DATA_SIZE_NEEDED, h.dataNeeded);
        if (!RtsKernel().settings.bCodeAndDataSizeDynamic || !CmReallocDataArea(h.dataNeeded)) {
            RtsLogMessage("SRV:[file:%s, line:%u] **** Program DataSize >  CmGetDataAreaSize() ****\n", SOURCE,
                          static_cast<unsigned>(__LINE__));
            setReply(pChannel, SRV_DATA_TOO_SMALL);
            return;
        }
    }
    bool retainError = false;
    int rel = CtrlRelocate(area, s.received, &s.listOffset, &retainError);
    if (rel != 0) {
        RtsLogMessage("SRV:[file:%s, line:%u] **** Relocate error! ****\n", SOURCE, static_cast<unsigned>(__LINE__));
        setReply(pChannel, static_cast<uint16_t>(rel));
        return;
    }
    const SrvReply reply = SrvGetReply(pChannel);
    uint32_t room = reply.ulCapacity > 2 ? reply.ulCapacity - 2 : 0;
    char* names = reinterpret_cast<char*>(reply.pbyData + 2);
    int res = CtrlResolveReferences(area, s.received, s.listOffset, names, &room);
    if (res != 0) {
        RtsLogMessage("SRV:[file:%s, line:%u] **** ResolveReferences error! ****\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
        ctlproto::putU16(reply.pbyData, static_cast<uint16_t>(res));
        SrvSetReplyLength(pChannel, 2 + room);
        return;
    }
    if (svc == cs::OnlineChange)
        SysCbRaise(EVT_DOWNLOAD_ACCEPTED, 1, 2);
    CtrlRetainWriteTrailer();
    s.imageReady = true;
    RtsLogMessage("SRV:[file:%s, line:%u] Program download finished\n", SOURCE, static_cast<unsigned>(__LINE__));
    setReply(pChannel, SRV_OK);
}

void SrvDownloadTaskCfg(CommChannel* pChannel, CltAppl*)
{
    if (dl().kind == -1) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    if (len < 10) {
        setReply(pChannel, SRV_OK);
        return;
    }
    RtsLogMessage("SRVSub: SERVICE_DOWNLOAD_TASKCFG\n");
    uint32_t n = ctlproto::getU32(req + 2);
    if (uint64_t(n) * 4 + 6 > len) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    if (n > TSK_EXPECTED_MAX)
        RtsLogMessage("\n  [file = %s, line = %u]SERVICE_DOWNLOAD_TASKCFG task update info num %ld, \n", SOURCE,
                      static_cast<unsigned>(__LINE__), static_cast<long>(n));
    std::vector<uint32_t> info;
    info.push_back(n);
    for (uint32_t i = 0; i < n; ++i)
        info.push_back(ctlproto::getU32(req + 6 + 4 * i));
    RtsLogMessage("SRVSub: Download Task Config\n");
    const uint32_t at = n * 4 + 6;
    if (!TskLoadTaskDesc(req + at, len - at)) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    TskSetUpdateInfo(info);
    TskSetDownloadKind(dl().kind == cs::OnlineChange ? 2 : 1);
    setReply(pChannel, SRV_OK);
}

void SrvDownloadIoDesc(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest req = SrvGetRequest(pChannel);
    const uint32_t len = req.ulLength;
    if (len == 2) {
        setReply(pChannel, SRV_OK);
        return;
    }
    // The I/O description follows the service number.
    if (len < 2 || !TskSetIoDesc(req.pbyData + 2, len - 2)) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    RtsProcessHook(PH_TASKS_CREATED, 0);
    RtsLogMessage("SRV: Download IO Config\n");
    setReply(pChannel, SRV_OK);
}

void SrvDownloadNetVar(CommChannel* pChannel, CltAppl*)
{
    setReply(pChannel, dl().kind == -1 ? SRV_UNKNOWN : SRV_OK);
}

void SrvDownloadPrjInfo(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    if (len < 6) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    CtrlProjectInfo info;
    info.ulIdentity = ctlproto::getU32(req + 2);
    uint32_t at = 6;
    for (std::string& text : info.texts) {
        uint32_t end = at;
        while (end < len && req[end] != 0)
            ++end;
        text.assign(reinterpret_cast<const char*>(req + at), end - at);
        at = end < len ? end + 1 : len;
    }
    CtrlSetProjectInfo(info);
    setReply(pChannel, SRV_OK);
}

void SrvDefineConfig(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest req = SrvGetRequest(pChannel);
    if (dl().kind == -1 || req.ulLength < 2) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    uint32_t mode = dl().kind == cs::OnlineChange ? 2 : 1;
    if (!CfgLoad(mode, req.pbyData + 2, req.ulLength - 2)) {
        setReply(pChannel, SRV_UNKNOWN);
        return;
    }
    IOItfConfigAll();
    RtsProcessHook(PH_IO_CONFIG_REPLACED, 0);
    IoCfgSetDefined(true);
    setReply(pChannel, SRV_OK);
}

void SrvDownLoadDone(CommChannel* pChannel, CltAppl*)
{
    DownloadState& s = dl();
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulLength < 3) {
        setReply(pChannel, SRV_REFUSED);
        return;
    }
    const uint8_t source = req.pbyData[2];
    CstProcessHook(PH_DOWNLOAD_DONE, 1);
    RtsLogMessage("SRV: SERVICE_DOWNLOAD_DONE Frome %d(0:memory 1:file)\n", source);
    uint16_t result = SRV_OK;
    if (source == 1) {
        takeNewBootFile();
        BpInit();
        TskDropPendingConfig();
        CtrlLoadBootProject(0);
    } else if (source == 0) {
        if (s.kind != -1 && s.imageReady) {
            result = s.kind == cs::Download ? activateDownload() : activateOnlineChange();
            if (result != SRV_OK)
                TskDropPendingConfig();
        } else if (s.kind != -1) {
            result = SRV_UNKNOWN;
        }
        takeNewBootFile();
    } else {
        RtsLogMessage("\n load project from error source \n");
    }
    bool powerOn = CstProcessHook(PH_POWER_ON, 0) != 0;
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    CstProcessHook(PH_RUN_STATE, powerOn ? 1 : 2);
    CtrlUpdateDataUsedLen();
    s.kind = -1;
    s.imageReady = false;
    CstProcessHook(PH_DOWNLOAD_DONE, 2);
    CstProcessHook(PH_DOWNLOAD_DONE, 3);
    RtsStop();
    deleteWorkingCopy();
    setReply(pChannel, result);
}
