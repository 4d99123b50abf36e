#include "RtsErrLog.h"

#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "SysCb.h"
#include "SysOs.h"
#include "TskMain.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t PH_ERROR_LOGGED = 61;

struct ErrLog {
    std::mutex mutex;
    RtsErrLogEntry entries[RTS_ERRLOG_ENTRIES] = {};
    uint32_t newest = 0;  // slot of the newest entry
    uint32_t written = 0; // entries written, at most the ring size
};

ErrLog& errLog()
{
    static ErrLog* s = new ErrLog();
    return *s;
}

struct ExceptionInfo {
    uint32_t code;
    const char* text;
    uint32_t event;
};

const ExceptionInfo EXCEPTIONS[] = {
    {16, "Watchdog expired", 7},
    {17, "Hardware watchdog expired", 8},
    {18, "Bus error", 9},
    {19, "Program checksum failed", 0},
    {20, "Fieldbus error", 9},
    {21, "Error update IOs", 10},
    {22, "Cycletime exceeded", 6},
    {26, "Boot project not loaded due to RETAIN relocating errors", 0},
    {27, "Boot project corrupt and not loadable. Boot project file was deleted.!", 0},
    {80, "Illegal instruction", 11},
    {81, "Access violation", 12},
    {82, "Privileged instruction", 13},
    {83, "Page fault", 14},
    {84, "Stack overflow", 15},
    {85, "Invalid disposition", 0},
    {86, "Invalid handle", 0},
    {87, "Guard page", 0},
    {88, "Double fault", 0},
    {89, "Invalid opcode", 11},
    {256, "Datatype misalignment", 16},
    {257, "Array bounds exceeded", 17},
    {258, "Division by zero", 18},
    {259, "Overflow", 19},
    {336, "FPU: Unspecified error", 22},
    {337, "FPU: Denormal operand", 23},
    {338, "FPU: Division by zero", 24},
    {339, "FPU: Inexact result", 0},
    {340, "FPU: Invalid operation", 25},
    {341, "FPU: Overflow", 26},
    {342, "FPU: Stack check", 27},
    {343, "FPU: Underflow", 0},
};

const ExceptionInfo* findException(uint32_t code)
{
    for (const ExceptionInfo& e : EXCEPTIONS) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

} // namespace

uint32_t CtrlLogError(uint32_t ulCode, uint32_t ulValue, const char* pszMessage, uint32_t ulTask)
{
    ErrLog& log = errLog();
    RtsErrLogEntry entry{};
    entry.ulCode = ulCode;
    entry.ulTime = SysRtcGetTime();
    entry.ulValue = ulValue;
    std::snprintf(entry.szMessage, sizeof entry.szMessage, "%s", pszMessage ? pszMessage : "");
    entry.ulTask = ulTask;
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        slot = (log.newest + 1) % RTS_ERRLOG_ENTRIES;
        log.entries[slot] = entry;
    }
    RtsProcessHook(PH_ERROR_LOGGED, reinterpret_cast<uintptr_t>(&entry));
    std::lock_guard<std::mutex> lock(log.mutex);
    log.newest = slot;
    if (log.written < RTS_ERRLOG_ENTRIES)
        ++log.written;
    return slot;
}

bool CtrlGetLastError(RtsErrLogEntry* pEntry)
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!pEntry || log.written == 0)
        return false;
    *pEntry = log.entries[log.newest];
    return true;
}

std::vector<RtsErrLogEntry> CtrlGetErrorLog()
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<RtsErrLogEntry> out;
    for (uint32_t i = log.written; i > 0; --i)
        out.push_back(log.entries[(log.newest + RTS_ERRLOG_ENTRIES - (i - 1)) % RTS_ERRLOG_ENTRIES]);
    return out;
}

void CtrlClearErrorLog()
{
    ErrLog& log = errLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::memset(log.entries, 0, sizeof log.entries);
    log.newest = 0;
    log.written = 0;
}

const char* RtsExceptionText(uint32_t ulCode)
{
    const ExceptionInfo* e = findException(ulCode);
    return e ? e->text : "Unknown exception";
}

uint32_t RtsExceptionEvent(uint32_t ulCode)
{
    const ExceptionInfo* e = findException(ulCode);
    return e ? e->event : 0;
}

uint32_t RtsException(uint32_t ulTaskId, uint32_t ulCode, const char* pszMessage)
{
    TskLstNode* n = ulTaskId == RTS_NO_TASK ? nullptr : TskGetNodeById(ulTaskId);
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
    text = text.substr(0, RTS_ERRLOG_TEXT);
    if (!pszMessage) {
        uint32_t event = RtsExceptionEvent(ulCode);
        if (event)
            SysCbRaise(event, 0, 2);
    }
    text += std::string("\nTask = ") + (n ? n->tDesc.szName : "UNKNOWN");
    text = text.substr(0, RTS_ERRLOG_TEXT);
    RtsLogMessage("%s\n", text.c_str());
    CtrlLogError(ulCode, ulTaskId, text.c_str(), ulTaskId);
    return answer;
}
