#include "RtsRetain.h"

#include "CstSram.h"
#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLoader.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include "plcvm/isa/ByteIo.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace isa = plc::isa;

namespace {

const char* const SOURCE = "RtsRetain";
constexpr uint32_t RETAIN_TASK_PRIORITY = 64;
constexpr uint32_t RETAIN_READY_WAIT_MS = 30000;

// Area 3 of the loaded program is the retain memory when it lies in the data
// area; otherwise the customer layer's block is.
bool retainInData(uint8_t** host, uint32_t* size)
{
    uint32_t base = CmGetAreaBase(3);
    uint32_t len = CmGetAreaSize(3);
    uint32_t low = CmGetDataArea(), high = low + CmGetDataAreaSize();
    if (!base || base < low || base >= high || !len)
        return false;
    *host = CmHostRange(base, len, true);
    *size = len;
    return *host != nullptr;
}

struct RetainTask {
    std::atomic<uint32_t> id{SYS_INVALID_HANDLE};
    std::atomic<bool> exit{false};
};

RetainTask& retainTask()
{
    static RetainTask* t = new RetainTask();
    return *t;
}

void retainTaskBody(void*)
{
    RetainTask& t = retainTask();
    while (!t.exit && !SysTaskAbortRequested()) {
        if (CtrlGetPlcState() == RTS_PLC_RUNNING && RtsKernel().byProgramLoaded &&
            TskWaitAllReady(RETAIN_READY_WAIT_MS))
            CtrlRetainSave();
        uint32_t period = RtsKernel().settings.ulRetainCycleTime;
        SysTaskSleep(period ? period : 1000);
    }
    SysTaskEndSelf();
}

} // namespace

void CtrlRetainMakeTrailer(uint8_t* t, uint32_t ulIdentity)
{
    isa::putU32(t, ulIdentity);
    for (int i = 0; i < 4; ++i)
        t[4 + i] = static_cast<uint8_t>(ulIdentity >> (8 * (3 - i)));
    isa::putU32(t + 8, RTS_RETAIN_MARKER);
}

bool CtrlRetainTrailerMarked(const uint8_t* t, uint32_t* pulIdentity, bool* pbMirrored)
{
    if (isa::getU32(t + 8) != RTS_RETAIN_MARKER)
        return false;
    const uint32_t id = isa::getU32(t);
    bool mirrored = true;
    for (int i = 0; i < 4; ++i)
        mirrored = mirrored && t[4 + i] == static_cast<uint8_t>(id >> (8 * (3 - i)));
    *pulIdentity = id;
    *pbMirrored = mirrored;
    return true;
}

bool CtrlRetainCheckTrailer(const uint8_t* pbyData, uint32_t ulLength)
{
    uint8_t* host = nullptr;
    uint32_t size = 0;
    if (!pbyData || (!retainInData(&host, &size) && !RtsKernel().settings.pbyMemoryRetain))
        return true;
    uint32_t id = 0;
    bool mirrored = false;
    if (!CtrlRetainTrailerMarked(pbyData + ulLength, &id, &mirrored) || id == 0)
        return true;
    if (!mirrored) {
        // A marker with a broken mirror is a damaged trailer, not a missing one.
        RtsLogMessage("[file = %s, line = %u], retain trailer damaged (0x%08x)!\n", SOURCE,
                      static_cast<unsigned>(__LINE__), id);
        return false;
    }
    return id == CtrlGetProgramIdentity();
}

void CtrlRetainWriteTrailer()
{
    uint8_t* host = nullptr;
    uint32_t size = 0;
    RtsCustomSettings& cfg = RtsKernel().settings;
    if (retainInData(&host, &size) || !cfg.pbyMemoryRetain)
        return;
    CtrlRetainMakeTrailer(cfg.pbyMemoryRetain + cfg.ulSizeRetain, CtrlGetProgramIdentity());
}

bool CtrlRetainSave()
{
    uint8_t* host = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> buf;
    if (retainInData(&host, &size)) {
        buf.assign(host, host + size);
        buf.resize(size + RTS_RETAIN_TRAILER);
        CtrlRetainMakeTrailer(buf.data() + size, CtrlGetProgramIdentity());
    } else {
        RtsCustomSettings& cfg = RtsKernel().settings;
        if (!cfg.pbyMemoryRetain)
            return false;
        buf.assign(cfg.pbyMemoryRetain, cfg.pbyMemoryRetain + cfg.ulSizeRetain + RTS_RETAIN_TRAILER);
    }
    if (IOItfSaveRetain(buf.data(), static_cast<uint32_t>(buf.size())))
        return true;
    return SramSaveRetain(0, buf.data(), static_cast<uint32_t>(buf.size())) == 0;
}

bool CtrlRetainRestore()
{
    uint8_t* host = nullptr;
    uint32_t size = 0;
    if (!retainInData(&host, &size)) {
        RtsCustomSettings& cfg = RtsKernel().settings;
        if (!cfg.pbyMemoryRetain)
            return false;
        uint32_t n = cfg.ulSizeRetain + RTS_RETAIN_TRAILER;
        return IOItfRestoreRetain(cfg.pbyMemoryRetain, n) ||
               SramRestoreRetain(0, cfg.pbyMemoryRetain, n) == static_cast<int32_t>(n);
    }
    std::vector<uint8_t> buf(size + RTS_RETAIN_TRAILER, 0);
    const uint32_t n = static_cast<uint32_t>(buf.size());
    bool read = IOItfRestoreRetain(buf.data(), n) || SramRestoreRetain(0, buf.data(), n) == static_cast<int32_t>(n);
    if (!read) {
        RtsLogMessage("[file = %s, line = %u], RetainRestor error!\n", SOURCE, static_cast<unsigned>(__LINE__));
        return false;
    }
    if (!CtrlRetainCheckTrailer(buf.data(), size)) {
        RtsLogMessage("[file = %s, line = %u], RetainRestor checkId error!\n", SOURCE, static_cast<unsigned>(__LINE__));
        return false;
    }
    std::memcpy(host, buf.data(), size);
    RtsLogMessage("[file = %s, line = %u], RetainRestor OK!\n", SOURCE, static_cast<unsigned>(__LINE__));
    return true;
}

void CtrlSaveStatus(uint8_t byState)
{
    SYS_FILE f = SysFileOpen("DEFAULT.STS", "w");
    if (!f)
        return;
    SysFileWrite(f, &byState, 1);
    SysFileClose(f);
}

void CtrlStartRetainTask()
{
    RetainTask& t = retainTask();
    if (t.id != SYS_INVALID_HANDLE)
        return;
    t.exit = false;
    t.id = SysTaskCreate("tRetainTask", RETAIN_TASK_PRIORITY, 0, 16384, 0, retainTaskBody, nullptr);
}

void CtrlDestroyRetainTask()
{
    RetainTask& t = retainTask();
    uint32_t id = t.id.exchange(SYS_INVALID_HANDLE);
    if (id == SYS_INVALID_HANDLE)
        return;
    t.exit = true;
    SysTaskDestroy(id);
    for (int i = 0; i < 200 && SysTaskNameExists("tRetainTask"); ++i)
        SysTaskSleep(10);
}

void CtrlSaveRetain()
{
    if (RtsKernel().byProgramLoaded)
        CtrlRetainSave();
}
