#include "CstSram.h"
#include "RtsCst.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsShmRam.h"
#include "SysFile.h"
#include "SysOs.h"

#include "RtsCm.h"
#include "RtsModules.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Controller directories, created in this order below the root.
const char* const CONTROLLER_DIRS[] = {"/ffx0/tervalis", "/ffx0/custom", "/ffx0/runtimesystem", "/ffx0/kernel",
                                       "/ffx0/user"};

bool canOpen(const char* pszPath)
{
    SYS_FILE f = SysFileOpen(pszPath, "r");
    if (!f)
        return false;
    SysFileClose(f);
    return true;
}

void copyText(uintptr_t ulArg, const char* text)
{
    if (ulArg)
        std::strcpy(reinterpret_cast<char*>(ulArg), text);
}

// Replaced hook answers, stored plus one: 0 keeps the layer's own answer. The
// hooks are asked several times per task cycle, so the table is read without
// a lock.
constexpr uint32_t HOOK_TABLE_SIZE = 128;
std::atomic<int64_t> g_hookAnswer[HOOK_TABLE_SIZE];
std::atomic<bool> g_anyHookAnswer{false};

std::mutex g_exceptionMutex;
std::function<uint32_t(uint32_t, uint32_t)> g_exceptionAnswer;

// Area 5 (system: diagnosis and task status records) is kept across every
// reset but the hot one; a warm reset keeps the first bytes of the marker
// area through the retain emulation's marker area.
constexpr uint32_t CST_KEPT_MARKERS = 4000;
std::mutex g_resetMutex;
std::vector<uint8_t> g_area5Copy;

uint8_t* areaHost(uint32_t area, uint32_t* size)
{
    uint32_t base = CmGetAreaBase(area);
    *size = CmGetAreaSize(area);
    return base && *size ? CmHostRange(base, *size, true) : nullptr;
}

} // namespace

void CstResetSaveArea(uint32_t ulKind)
{
    if (ulKind == 3)
        return;
    std::lock_guard<std::mutex> lock(g_resetMutex);
    uint32_t size = 0;
    uint8_t* p = areaHost(5, &size);
    g_area5Copy.assign(p ? p : nullptr, p ? p + size : nullptr);
    if (ulKind == 0) {
        uint8_t* m = areaHost(0, &size);
        if (m)
            SramSaveMArea(m, std::min(size, CST_KEPT_MARKERS), 0);
    }
}

void CstResetRestoreArea(uint32_t ulKind)
{
    if (ulKind == 3)
        return;
    std::lock_guard<std::mutex> lock(g_resetMutex);
    uint32_t size = 0;
    uint8_t* p = areaHost(5, &size);
    if (p && !g_area5Copy.empty())
        std::memcpy(p, g_area5Copy.data(), std::min<size_t>(size, g_area5Copy.size()));
    std::vector<uint8_t>().swap(g_area5Copy);
    if (ulKind == 0) {
        uint8_t* m = areaHost(0, &size);
        if (m)
            SramRestoreMArea(m, std::min(size, CST_KEPT_MARKERS), 0);
    }
}

void CstSetHookAnswer(uint32_t ulHook, uint32_t ulAnswer)
{
    if (ulHook >= HOOK_TABLE_SIZE)
        return;
    g_hookAnswer[ulHook] = int64_t(ulAnswer) + 1;
    g_anyHookAnswer = true;
}

void CstSetExceptionAnswer(std::function<uint32_t(uint32_t, uint32_t)> answer)
{
    std::lock_guard<std::mutex> lock(g_exceptionMutex);
    g_exceptionAnswer = std::move(answer);
}

void CstClearAnswers()
{
    for (auto& a : g_hookAnswer)
        a = 0;
    std::lock_guard<std::mutex> lock(g_exceptionMutex);
    g_exceptionAnswer = nullptr;
}

uint32_t CstExceptionHandler(uint32_t ulTaskHandle, uint32_t ulException)
{
    std::function<uint32_t(uint32_t, uint32_t)> answer;
    {
        std::lock_guard<std::mutex> lock(g_exceptionMutex);
        answer = g_exceptionAnswer;
    }
    if (answer)
        return answer(ulTaskHandle, ulException);
    RtsLogMessage("[CstExceptionHandler]ulTaskHandle = 0x%08lx, ulExceptionNumber = 0x%08lx\r\n",
                  static_cast<unsigned long>(ulTaskHandle), static_cast<unsigned long>(ulException));
    return RtsHaltTasks(0) ? 2 : 1;
}

int RtsCstInit()
{
    std::string root = SysGetSimRoot();
    for (const char* dir : CONTROLLER_DIRS) {
        std::string path = root + dir;
        std::error_code ec;
        if (fs::is_directory(path, ec))
            continue;
        if (::mkdir(path.c_str(), 0777) != 0) {
            RtsLogMessage("[file = %s, line = %u], Creat %s Fail !\n", "RtsCstInit", static_cast<unsigned>(__LINE__),
                          path.c_str());
            return 0;
        }
        RtsLogMessage("[file = %s, line = %u], Dir:%s is not exist,creat successful!\n", "RtsCstInit",
                      static_cast<unsigned>(__LINE__), path.c_str());
    }
    return 1;
}

int CstMakePath(uint32_t ulKind, std::string& buffer, const char* pszName)
{
    std::string root = SysGetSimRoot();
    std::string name = pszName ? pszName : "";
    std::string dir;
    switch (ulKind) {
    case CST_DIR_DDR:
        SysGetRootDir(3, dir); // created when missing
        if (dir.empty())
            dir = root + "/ddrdir";
        buffer = dir + "/" + name;
        return 1;
    case CST_DIR_CUSTOM:
    case CST_DIR_CUSTOM2:
    case CST_DIR_CUSTOM3:
        dir = root + "/ffx0/custom";
        break;
    case CST_DIR_KERNEL_LOG:
        buffer = root + "/ffx0/kernel/NX776C_logmsg.bin";
        return 1;
    case CST_DIR_USER:
        dir = root + "/ffx0/user";
        break;
    case CST_DIR_TERVALIS:
        dir = root + "/ffx0/tervalis";
        break;
    case CST_DIR_RUNTIMESYSTEM:
        dir = root + "/ffx0/runtimesystem";
        break;
    case CST_DIR_KERNEL:
        dir = root + "/ffx0/kernel";
        break;
    default:
        buffer += name;
        return 1;
    }
    buffer = dir + "/" + name;
    return 1;
}

int CstInit(RtsCustomSettings* pSettings)
{
    RtsCstInit();
    SysTaskBindCpu(1);
    // The start-up thread holds no task slot, so this request has no effect.
    SysTaskSetPriority(SysTaskGetCurrent(), 80);
    if (pSettings) {
        std::memset(pSettings, 0, sizeof *pSettings);
        pSettings->bWatchdogEnable = 1;
        pSettings->ulWatchdogInterval = 0;
        pSettings->ulWatchdogCycleTime = 200;
        pSettings->ulWatchdogMultiplier = 1;
        pSettings->ulEventCycleTime = 5;
        pSettings->sFileSystem = 3;
        pSettings->bBasicIO = 1;
        pSettings->ulSizeInput = 4096;
        pSettings->ulSizeOutput = 4096;
        pSettings->ulSizeMemory = 4096;
        pSettings->ulSizeCode = CstProcessHook(PH_CODE_SIZE, 0);
        pSettings->ulSizeData = CstProcessHook(PH_DATA_SIZE, 0);
        pSettings->bCodeAndDataSizeDynamic = 1;
        pSettings->bNoBootProject = CstProcessHook(PH_NO_BOOT_PROJECT, 0) ? 1 : 0;
    }
    ShmGetRam();
    SramInit();
    return 1;
}

uint32_t CstProcessHook(uint32_t ulHook, uintptr_t ulArg)
{
    if (g_anyHookAnswer.load() && ulHook < HOOK_TABLE_SIZE) {
        int64_t replaced = g_hookAnswer[ulHook].load();
        if (replaced > 0)
            return static_cast<uint32_t>(replaced - 1);
    }
    switch (ulHook) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 38:
    case 39:
    case 54:
    case 81:
    case 91:
    case 92:
    case 94:
    case 98:
        return 1;
    case PH_IO_CONFIG_REPLACED:
        // Every instance of every I/O driver hears of the new configuration.
        IOItfNotify(IOITF_NOTIFY_CONFIG, 1);
        return 1;
    case PH_BEFORE_DATA_INIT:
        // The module blocks keep their edge state in their instances (the
        // done byte), which the data initialisation clears: nothing of their
        // own is left to clear.
        return 1;
    case PH_BEFORE_RESET:
        CstResetSaveArea(static_cast<uint32_t>(ulArg));
        return 1;
    case PH_AFTER_RESET:
        CstResetRestoreArea(static_cast<uint32_t>(ulArg));
        return 1;
    case PH_CODE_SIZE:
        return 0x400000;
    case PH_DATA_SIZE:
        return 0x1800000;
    case PH_FLASH_ROOT:
        copyText(ulArg, SysGetFlashRootName());
        return 1;
    case PH_NO_BOOT_PROJECT:
        return canOpen("nobootproject") ? 1 : 0;
    case PH_CONFIG_FILE_NAME: {
        if (canOpen("/sdcard/QervRTS_SD.cfg")) {
            copyText(ulArg, "/sdcard/QervRTS_SD.cfg");
            return 1;
        }
        std::string flash = std::string("\\ffx0\\tervalis") + "\\QervRTS_Flash.cfg";
        if (canOpen(flash.c_str())) {
            copyText(ulArg, flash.c_str());
            return 1;
        }
        return 0;
    }
    case PH_BEFORE_SERVICE:
        return 0;
    case 71:
        if (ulArg) {
            uint32_t all = 0xFFFF;
            std::memcpy(reinterpret_cast<void*>(ulArg), &all, sizeof all);
        }
        return 1;
    case PH_POWER_ON: {
        uint32_t value = 0;
        ShmReadElement(SHM_SYSTEM_AREA, CST_ELEM_POWER_ON, &value);
        return value == 0 ? 1 : 0;
    }
    case PH_FILE_WRITE_START:
        CstSetFirmwareName(reinterpret_cast<const char*>(ulArg));
        return 0;
    default:
        return 0;
    }
}

int CstExit()
{
    return 1;
}

int CstIOExit()
{
    return 1;
}
