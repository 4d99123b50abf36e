#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsShmRam.h"
#include "RtsSrv.h"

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
// Their handlers join with the customer services; until then they are
// answered as unknown services.
namespace {

const SrvServiceEntry CUSTOM_TABLE[] = {
    {0xFF01, 0, nullptr, nullptr}, // read state
    {0xFF02, 0, nullptr, nullptr}, // clear status
    {0xFF03, 0, nullptr, nullptr},
    {0xFF04, 0, nullptr, nullptr},
    {0xFF05, 0, nullptr, nullptr},
    {0xFF06, 0, nullptr, nullptr},
    {0xFF07, 0, nullptr, nullptr}, // firmware upgrade
    {0xFF08, 0, nullptr, nullptr}, // firmware upgrade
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
