#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsShmRam.h"
#include "RtsSrv.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include <ctlproto/ByteIo.h>

#include <mutex>

namespace {

std::mutex g_firmwareMutex;
std::string g_firmwareName;

bool oneOf(uint16_t svc, std::initializer_list<uint16_t> list)
{
    for (uint16_t s : list) {
        if (s == svc)
            return true;
    }
    return false;
}

} // namespace

void CstSetFirmwareName(const char* pszName)
{
    std::lock_guard<std::mutex> lock(g_firmwareMutex);
    g_firmwareName = pszName ? std::string(pszName).substr(0, 199) : std::string();
}

std::string CstGetFirmwareName()
{
    std::lock_guard<std::mutex> lock(g_firmwareMutex);
    return g_firmwareName;
}

bool CstServiceFilter(uint16_t usService, const CltAppl* pAppl)
{
    uint32_t key = 0;
    ShmReadElement(SHM_SYSTEM_AREA, CST_ELEM_KEY_SWITCH, &key);
    if (key == 1) {
        bool refused = usService == 0x0203 || usService == 0x0209 || (usService >= 0x0303 && usService <= 0x0308) ||
                       usService == 0x0403 || (usService >= 0x0405 && usService <= 0x040C) ||
                       oneOf(usService, {0x0801, 0x0803, 0x0805, 0x0806, 0x080B});
        if (refused) {
            RtsLogMessage("\n key mode is run, not support!\n");
            return true;
        }
    } else if (key == 2) {
        if ((usService == 0x0209 || usService == 0x0308) && CtrlGetPlcState() == RTS_PLC_RUNNING &&
            !CtrlDownloadInProgress()) {
            RtsLogMessage("\n SrvNo:%d is not allowed!\n", usService);
            return true;
        }
    } else if (key == 3) {
        if ((usService >= 0x0407 && usService <= 0x0409) || usService == 0x0803) {
            RtsLogMessage("\n key mode is prg, not support!\n");
            return true;
        }
    }
    if (pAppl && pAppl->ulAccessLevel == 1 && (usService == 0xFF04 || usService == 0xFF06)) {
        RtsLogMessage("\n VP is readonly, not support!\n");
        return true;
    }
    return false;
}

void CstServiceDone(uint16_t, const CltAppl*) {}

// The controller model's own services, searched before the kernel's table.
namespace {

constexpr uint32_t ELEM_IEC_RUNNING = 775;
constexpr uint32_t ELEM_UPGRADE = 1044;
constexpr uint32_t FIRMWARE_PATH_MAX = 200;

uint8_t elementByte(uint32_t element)
{
    uint32_t v = 0;
    ShmReadElement(SHM_SYSTEM_AREA, element, &v);
    return static_cast<uint8_t>(v);
}

// The platform's firmware switch: nothing to switch in the simulator.
bool switchFirmware()
{
    return true;
}

void CstUpgradeTask(void*)
{
    CstUpgradeFirmware();
    SysTaskEndSelf();
}

void CstSrvReadState(CommChannel* ch, CltAppl*)
{
    static const uint32_t ELEMENTS[] = {1185, 1186, 1187, 1034, 775, 1027, 1188, 1189, 1190, 1036, 1033, 1028};
    ctlproto::SpanWriter w = SrvGetReply(ch).writer();
    w.u16(SRV_OK);
    for (uint32_t e : ELEMENTS)
        w.u8(elementByte(e));
    SrvSetReplyLength(ch, static_cast<uint32_t>(w.size()));
}

void CstSrvClearStatus(CommChannel* ch, CltAppl*)
{
    const SrvRequest req = SrvGetRequest(ch);
    uint8_t status = req.ulLength > 2 ? req.pbyData[2] : 0;
    uint8_t command = req.ulLength > 3 ? req.pbyData[3] : 0;
    if (status == 1 && command == 1) {
        RtsLogMessage("CLEAR_CONTROLLER_STATUS!\r\n");
        SrvSetResult(ch, SRV_OK);
        return;
    }
    RtsLogMessage("[ERR]SRV ucStatusFlag = %u, ucCmdFlag = %u\r\n", status, command);
    SrvSetResult(ch, SRV_REFUSED);
}

void CstSrvUpgradeFW(CommChannel* ch, CltAppl*)
{
    SrvSetResult(ch, SRV_OK);
    if (SrvGetRequest(ch).usService != ctlproto::service::CustomUpgradeDone)
        return;
    RtsLogMessage("VPSRV:SRVNO_UPGRADE_FW\n");
    if (elementByte(ELEM_IEC_RUNNING) == 1) {
        RtsLogMessage("IEC is run, not allow update frimware!\r\n");
        SrvSetResult(ch, 81);
        return;
    }
    if (SysTaskCreate("UpgradeFW", 96, 0, 0x4000, 0, CstUpgradeTask, nullptr) == SYS_INVALID_HANDLE)
        RtsLogMessage("\n\r[UpgradeFW ERR] Task Creat Fail\n\r");
}

// Cycle stepping for the compiler verification runner: {u16 service, u16 n}
// runs n cycles of every task of the stopped program; the reply carries the
// number of cycles that ran.
void CstSrvCycleStep(CommChannel* ch, CltAppl*)
{
    uint32_t ran = 0;
    uint16_t result;
    const SrvRequest req = SrvGetRequest(ch);
    if (req.ulLength < 4)
        result = SRV_REFUSED;
    else if (CtrlGetPlcState() != RTS_PLC_STOPPED)
        result = SRV_TASK_NOT_RUNNING;
    else
        result = TskStepCycles(ctlproto::getU16(req.pbyData + 2), &ran);
    ctlproto::SpanWriter w = SrvGetReply(ch).writer();
    w.u16(result).u32(ran);
    SrvSetReplyLength(ch, static_cast<uint32_t>(w.size()));
}

namespace cs = ctlproto::service;
const SrvServiceEntry CUSTOM_TABLE[] = {
    {cs::CustomQueryStatus, 0, CstSrvReadState, nullptr},
    {cs::CustomClearStatus, 0, CstSrvClearStatus, nullptr},
    {cs::CustomQueryIp, 0, SrvDummy, nullptr},
    {cs::CustomSetIp, 0, SrvDummy, nullptr},
    {cs::CustomQueryRoute, 0, SrvDummy, nullptr},
    {cs::CustomSetRoute, 0, SrvDummy, nullptr},
    {cs::CustomUpgradeStart, 0, CstSrvUpgradeFW, nullptr},
    {cs::CustomUpgradeDone, 0, CstSrvUpgradeFW, nullptr},
    {cs::CustomCycleStep, 0, CstSrvCycleStep, nullptr},
};

} // namespace

const SrvServiceEntry* CstFindCustomService(uint16_t usService)
{
    for (const SrvServiceEntry& e : CUSTOM_TABLE) {
        if (e.usService == usService)
            return &e;
    }
    return nullptr;
}

bool CstWriteVersionFile(const std::string& candidate)
{
    std::string path;
    CstMakePath(CST_DIR_DDR, path, "mcs.conf");
    uint32_t size = 0;
    if (SysFileStat(path.c_str(), &size))
        SysFileDelete(path.c_str());
    SYS_FILE f = SysFileOpen(path.c_str(), "w");
    if (!f)
        return false;
    RtsLogMessage("\n\rversion: %s\n\r", candidate.c_str());
    uint32_t len = static_cast<uint32_t>(candidate.size()) + 1;
    bool whole = SysFileWrite(f, candidate.c_str(), len) == len;
    SysFileClose(f);
    return whole;
}

void CstUpgradeFirmware()
{
    std::string candidate = CstGetFirmwareName();
    std::string ddr;
    CstMakePath(CST_DIR_DDR, ddr, "");
    if (candidate.empty() || candidate.size() + ddr.size() >= FIRMWARE_PATH_MAX) {
        RtsLogMessage("\n\rFirmware is Invalid\n\r");
        return;
    }
    if (candidate.find("_release") == std::string::npos) {
        RtsLogMessage("\n\rFirmware is not release,cannot update\n\r");
        return;
    }
    if (CstWriteVersionFile(candidate)) {
        ShmWriteElement(SHM_SYSTEM_AREA, ELEM_UPGRADE, 1);
        switchFirmware();
        ShmWriteElement(SHM_SYSTEM_AREA, ELEM_UPGRADE, 0);
    }
}
