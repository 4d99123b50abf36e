#include "RtsIoItf.h"

#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "SysOs.h"
#include "TskMain.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Slots are filled before the count grows, so that the tick, which only
// reads the count, never sees a half-written slot.
struct IoItfState {
    std::mutex mutex;
    IoDriverSlot slots[IOITF_SLOT_MAX];
    std::atomic<uint32_t> count{0};
    uint32_t tickFactor = 0; // ticks per ms (p <= 1000) or ms per tick divisor, set at the first timer call
    bool tickMultiply = true;

    IoCfgNode root;
    uint8_t header[IOCFG_HEADER_SIZE] = {};
    uint8_t info[IOCFG_INFO_SIZE] = {};
    bool loaded = false;
    bool defined = false;
    uint32_t freedBlocks = 0;
};

IoItfState& io()
{
    static IoItfState* s = new IoItfState();
    return *s;
}

uint32_t usedSlots()
{
    return io().count.load(std::memory_order_acquire);
}

IoDriverSlot& slotAt(uint32_t i)
{
    return io().slots[i];
}

// Calls fn(slot index, slot, device) for every device of every driver that
// offers the callback; fn answers false to end the walk. False when ended.
template <class Callback, class Fn>
bool forEachDevice(Callback IoDriverSlot::*callback, Fn fn)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        const IoDriverSlot& d = slotAt(i);
        if (!(d.*callback))
            continue;
        for (uint32_t dev = 0; dev < d.ulDeviceCount; ++dev) {
            if (!fn(i, d, dev))
                return false;
        }
    }
    return true;
}

} // namespace

int32_t IOItfRegister(const IoDriverSlot& slot)
{
    IoItfState& s = io();
    std::lock_guard<std::mutex> lock(s.mutex);
    uint32_t n = s.count.load();
    if (n >= IOITF_SLOT_MAX)
        return -1;
    s.slots[n] = slot;
    s.count.store(n + 1, std::memory_order_release);
    return static_cast<int32_t>(n);
}

uint32_t IOItfGetDriverCount()
{
    return usedSlots();
}

void IOItfExit()
{
    IoItfState& s = io();
    std::lock_guard<std::mutex> lock(s.mutex);
    uint32_t n = s.count.load();
    for (uint32_t i = 0; i < n; ++i) {
        if (s.slots[i].pfExit && s.slots[i].pfExit(i) == 0)
            return;
    }
    s.count.store(0, std::memory_order_release);
    for (auto& slot : s.slots)
        slot = IoDriverSlot();
    s.tickFactor = 0;
    s.tickMultiply = true;
}

void IOItfClaimRetain()
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (slotAt(i).pfClaimRetain && slotAt(i).pfClaimRetain() != 0) {
            RtsCustomSettings& s = RtsKernel().settings;
            s.pbyMemoryRetain = nullptr;
            s.ulSizeRetain = 0;
            s.ulRetainCycleTime = 0;
            s.sRetainSaveType = 0;
        }
    }
}

uint32_t IOItfGetDriverText(uint32_t ulSlot, char* pszText, uint32_t ulSize)
{
    if (ulSlot >= usedSlots() || !slotAt(ulSlot).pfGetDriverText || !pszText || ulSize == 0)
        return 0;
    return slotAt(ulSlot).pfGetDriverText(ulSlot, pszText, ulSize) == 1 ? 1 : 0;
}

void IOItfTaskCreated(uint32_t ulTaskId, const char* pszName)
{
    forEachDevice(&IoDriverSlot::pfTaskCreated, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        d.pfTaskCreated(dev, ulTaskId, pszName);
        return true;
    });
}

void IOItfWriteTaskOutputs(uint32_t ulTaskId, uint8_t* pbyOutputs)
{
    forEachDevice(&IoDriverSlot::pfWriteTaskOutputs, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        d.pfWriteTaskOutputs(ulTaskId, dev, pbyOutputs);
        return true;
    });
}

void IOItfProcessHook(uint32_t ulHook, uintptr_t ulArg)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (slotAt(i).pfProcessHook)
            slotAt(i).pfProcessHook(ulHook, ulArg);
    }
}

uint32_t IOItfCheckTargetId(uint32_t ulRequest, uint32_t* pulReply, uint32_t ulValue)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (!slotAt(i).pfCheckTargetId)
            continue;
        uint32_t answer = slotAt(i).pfCheckTargetId(ulRequest, pulReply, ulValue);
        if (answer != 0)
            return answer;
    }
    return 0;
}

uint32_t IOItfSaveRetain(const uint8_t* pbyData, uint32_t ulSize)
{
    bool all = forEachDevice(&IoDriverSlot::pfSaveRetain, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        return d.pfSaveRetain(dev, IOITF_RETAIN_KIND, pbyData, ulSize) == 0;
    });
    return all ? 0 : 1;
}

uint32_t IOItfRestoreRetain(uint8_t* pbyData, uint32_t ulSize)
{
    bool all = forEachDevice(&IoDriverSlot::pfRestoreRetain, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        return d.pfRestoreRetain(dev, IOITF_RETAIN_KIND, pbyData, ulSize) == 0;
    });
    return all ? 0 : 1;
}

void IOItfTimerTick(uint32_t ulMs)
{
    uint32_t n = usedSlots();
    if (n == 0)
        return;
    IoItfState& s = io();
    if (s.tickFactor == 0) {
        uint32_t p = TskGetTickPeriod();
        if (p == 0)
            p = 1000;
        s.tickMultiply = p <= 1000;
        s.tickFactor = s.tickMultiply ? 1000 / p : p / 1000;
        if (s.tickFactor == 0)
            s.tickFactor = 1;
    }
    for (uint32_t i = 0; i < n; ++i) {
        IoDriverSlot& d = slotAt(i);
        if (d.lTimerCountdown != 0)
            --d.lTimerCountdown;
        if (d.pfTimer && d.lTimerCountdown == 0) {
            uint32_t ms = d.pfTimer(ulMs);
            uint32_t ticks = s.tickMultiply ? ms * s.tickFactor : ms / s.tickFactor;
            d.lTimerCountdown = static_cast<int32_t>(ticks);
        }
    }
}

uint32_t IOItfGetAreaSize(uint32_t ulArea, uint32_t* pulSize)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (slotAt(i).pfGetAreaSize && slotAt(i).pfGetAreaSize(ulArea, pulSize) == 1)
            return 1;
    }
    return 0;
}

uint32_t IOItfRelocate(uint32_t ulAddress, uint32_t ulSegment)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (slotAt(i).pfRelocate && slotAt(i).pfRelocate(ulAddress, ulSegment) != 0)
            return 1;
    }
    return 0;
}

uint32_t IOItfGetPowerOnState(uint32_t* pulState)
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if (slotAt(i).pfGetPowerOnState && slotAt(i).pfGetPowerOnState(pulState) == 1)
            return 1;
    }
    return 0;
}

uint32_t IOItfGetError()
{
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t code = 0;
        if (slotAt(i).pfGetError && slotAt(i).pfGetError(&code) != 0 && code != 0)
            return code;
    }
    return 0;
}

void IOItfNotify(uint32_t ulCode, uint32_t ulValue)
{
    forEachDevice(&IoDriverSlot::pfNotify, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        d.pfNotify(dev, ulCode, ulValue);
        return true;
    });
}

uint32_t IOItfGetDownloadStatus()
{
    uint32_t start = SysTimeGetMs();
    uint32_t result = 0;
    for (uint32_t pass = 0; pass < 1000; ++pass) {
        bool allDone = true;
        forEachDevice(&IoDriverSlot::pfGetDownloadStatus, [&](uint32_t i, const IoDriverSlot& d, uint32_t dev) {
            uint16_t status = 0xAAAA;
            if (d.pfGetDownloadStatus(dev, &status) == 0) {
                RtsLogMessage("IOItf: Get download status iDrv = %ld iDev = %ld error\n", static_cast<long>(i),
                              static_cast<long>(dev));
                allDone = false;
            } else if (status == IOITF_STATUS_BUSY) {
                if (pass == 999)
                    RtsLogMessage("IOItf: Get download status iDrv = %ld iDev = %ld usStatus 0x%04x timeout\n",
                                  static_cast<long>(i), static_cast<long>(dev), status);
                allDone = false;
            }
            return true;
        });
        if (allDone) {
            result = 1;
            break;
        }
        SysTaskSleep(2);
    }
    RtsLogMessage("IOItf: Get download status finish Ret = %u ulCostTime = %lums\n", result,
                  static_cast<unsigned long>(SysTimeGetMs() - start));
    return result;
}

uint32_t IOItfSetConfigurationSwitch()
{
    uint32_t result = 1;
    forEachDevice(&IoDriverSlot::pfSetConfigurationSwitch, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        if (d.pfSetConfigurationSwitch(dev, IOITF_SWITCH_VALUE) != 1)
            result = 0;
        return true;
    });
    return result;
}

uint32_t IOItfGetSwitchFinishStatus()
{
    uint32_t result = 0;
    for (uint32_t pass = 0; pass < 100; ++pass) {
        bool allDone = true;
        forEachDevice(&IoDriverSlot::pfGetSwitchFinishStatus, [&](uint32_t i, const IoDriverSlot& d, uint32_t dev) {
            uint16_t status = 0;
            if (d.pfGetSwitchFinishStatus(dev, &status, 0) == 0) {
                RtsLogMessage("IOItf: Get Swtich config status iDrv = %ld iDev = %ld error\n", static_cast<long>(i),
                              static_cast<long>(dev));
                allDone = false;
            } else if (status == 0) {
                if (pass == 99)
                    RtsLogMessage("IOItf: Get Swtich config status iDrv = %ld iDev = %ld timeout\n",
                                  static_cast<long>(i), static_cast<long>(dev));
                allDone = false;
            }
            return true;
        });
        if (allDone) {
            result = 1;
            RtsLogMessage("IOItf: Get Swtich config status finish ucRet = %ld\n", static_cast<long>(result));
            break;
        }
        SysTaskSleep(2);
    }
    forEachDevice(&IoDriverSlot::pfGetSwitchFinishStatus, [&](uint32_t, const IoDriverSlot& d, uint32_t dev) {
        uint16_t status = 0;
        d.pfGetSwitchFinishStatus(dev, &status, 1);
        return true;
    });
    return result;
}

bool IOItfSwitchConfiguration()
{
    if (!IoCfgIsDefined())
        return true;
    bool ok = true;
    if (!IOItfGetDownloadStatus()) {
        RtsLogMessage("IOItfGetDownloadStatus  is False!\n");
        ok = false;
    }
    if (!IOItfSetConfigurationSwitch()) {
        RtsLogMessage("IOItfSetConfigurationSwitch  is False!\n");
        ok = false;
    }
    if (!IOItfGetSwitchFinishStatus()) {
        RtsLogMessage("IOItfGetSwitchFinishStatus  is False!\n");
        ok = false;
    }
    return ok;
}

namespace {

uint32_t changeKind(const IoCfgNode& owner, uint32_t ulModuleId)
{
    for (const IoCfgNode::Change& c : owner.changes) {
        if (c.ulModuleId == ulModuleId)
            return c.ulKind;
    }
    return 0;
}

bool isModbus(uint16_t usTag)
{
    return CstProcessHook(101, usTag) == 1;
}

} // namespace

uint32_t IOItf(uint32_t ulDriver)
{
    if (ulDriver >= usedSlots() || !slotAt(ulDriver).pfConfigRoot)
        return 0;
    uint32_t rootOk = slotAt(ulDriver).pfConfigRoot(ulDriver) == 1 ? 1 : 0;
    const IoCfgNode& root = io().root;
    long drv = static_cast<long>(ulDriver);
    RtsLogMessage("IOItf: Root have %u submodule\n", static_cast<unsigned>(root.children.size()));
    for (const IoCfgNode& m : root.children) {
        unsigned long id = m.ulModuleId;
        RtsLogMessage("IOItf: Suboot(PCIemaster or Modbus) module ID=%lu Tag=%u drv=%ld\n", id, m.usTag, drv);
        if (isModbus(m.usTag)) {
            uint32_t kind = changeKind(root, m.ulModuleId);
            if (kind == 1 || kind == 2)
                RtsLogMessage("IOItf: Modbus Modbus ID=%lu Tag = %u drv =%ld change\n", id, m.usTag, drv);
            else
                RtsLogMessage("IOItf: Modbus module iD=%lu Tag = %u drv =%ld no change\n", id, m.usTag, drv);
            continue;
        }
        RtsLogMessage("IOItf: PCIe master module iD=%lu Tag = %u drv =%ld need driver\n", id, m.usTag, drv);
        for (const IoCfgNode& child : m.children) {
            unsigned long cid = child.ulModuleId;
            RtsLogMessage("IOItf: PCIe slave module iD=%lu Tag = %u drv =%ld\n", cid, child.usTag, drv);
            if (!isModbus(child.usTag))
                continue;
            uint32_t kind = changeKind(m, child.ulModuleId);
            if (kind == 1 || kind == 2)
                RtsLogMessage("IOItf: Modbus Modbus ID=%lu Tag = %u drv =%ld change\n", cid, child.usTag, drv);
            else
                RtsLogMessage("IOItf: Modbus module iD=%lu Tag = %u drv =%ld no change\n", cid, child.usTag, drv);
        }
    }
    return rootOk;
}

uint32_t IOItfConfigAll()
{
    if (!IoCfgIsLoaded())
        return 0;
    uint32_t ok = 1;
    uint32_t n = usedSlots();
    for (uint32_t i = 0; i < n; ++i) {
        if ((slotAt(i).ulDriverId & IOITF_DRIVER_ID_MASK) > IOITF_CONFIG_DRIVER_MIN && !IOItf(i))
            ok = 0;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Configuration tree

const IoCfgNode* IoCfgGetRoot()
{
    return &io().root;
}

const IoCfgNode* IoCfgFindById(const IoCfgNode* pNode, uint32_t ulModuleId)
{
    if (!pNode)
        return nullptr;
    for (const IoCfgNode& c : pNode->children) {
        if (c.ulModuleId == ulModuleId)
            return &c;
    }
    return nullptr;
}

const IoCfgNode* IoCfgFindByKey(const IoCfgNode* pNode, uint32_t ulKey)
{
    if (!pNode)
        return nullptr;
    for (const IoCfgNode& c : pNode->children) {
        if (c.ulKey2 == ulKey)
            return &c;
    }
    return nullptr;
}

const uint8_t* IoCfgGetHeader()
{
    return io().header;
}

const uint8_t* IoCfgGetInfo()
{
    return io().info;
}

bool IoCfgIsLoaded()
{
    std::lock_guard<std::mutex> lock(io().mutex);
    return io().loaded;
}

void IoCfgSetDefined(bool bDefined)
{
    std::lock_guard<std::mutex> lock(io().mutex);
    io().defined = bDefined;
}

bool IoCfgIsDefined()
{
    std::lock_guard<std::mutex> lock(io().mutex);
    return io().defined;
}

bool CfgLoad(uint32_t, const uint8_t*, uint32_t)
{
    // The simulator has no drivers that would read the configuration.
    RtsLogMessage("CfgLoad start\n");
    RtsLogMessage("CfgLoad finish\n");
    return true;
}

void IoCfgClear()
{
    IoItfState& s = io();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.root.children.empty() || !s.root.changes.empty())
        ++s.freedBlocks;
    s.root = IoCfgNode();
    std::memset(s.header, 0, sizeof s.header);
    std::memset(s.info, 0, sizeof s.info);
    s.loaded = false;
}

void IoCfgRelease()
{
    IoCfgClear();
}

void IoCfgReset()
{
    IoCfgClear();
    CstProcessHook(103, 0);
}
