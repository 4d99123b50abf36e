// I/O driver interface: the only road from the runtime to field I/O. A
// driver fills a slot of callbacks; every runtime operation walks the used
// slots and calls what a driver offers. The simulator registers no driver,
// so every operation completes at once and the outputs go nowhere, but a
// controller build (and the tests) can plug drivers in with IOItfRegister.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t IOITF_SLOT_MAX = 5;
constexpr uint32_t IOITF_DRIVER_ID_MASK = 0xFFF;
constexpr uint32_t IOITF_CONFIG_DRIVER_MIN = 2199; // ids above take part in the configuration
constexpr uint16_t IOITF_STATUS_BUSY = 0x3333;     // download status: not finished
constexpr uint32_t IOITF_SWITCH_VALUE = 0x5555;
constexpr uint32_t IOITF_RETAIN_KIND = 3;
constexpr uint32_t IOITF_NOTIFY_CONFIG = 170; // notify command: the I/O configuration was replaced
constexpr uint32_t IOCFG_HEADER_SIZE = 20;
constexpr uint32_t IOCFG_INFO_SIZE = 44;

// Callbacks of one driver; null = not offered. Per-device callbacks are
// called once for every device 0..ulDeviceCount-1.
struct IoDriverSlot {
    uint32_t ulDriverId = 0;
    int32_t lTimerCountdown = 0; // ticks until the timer callback is due
    uint32_t ulDeviceCount = 0;

    uint32_t (*pfExit)(uint32_t ulSlot) = nullptr;
    uint32_t (*pfGetDriverText)(uint32_t ulSlot, char* pszText, uint32_t ulSize) = nullptr;
    uint32_t (*pfConfigRoot)(uint32_t ulSlot) = nullptr;
    void (*pfWriteTaskOutputs)(uint32_t ulTaskId, uint32_t ulDevice, uint8_t* pbyOutputs) = nullptr;
    uint32_t (*pfProcessHook)(uint32_t ulHook, uintptr_t ulArg) = nullptr;
    uint32_t (*pfGetPowerOnState)(uint32_t* pulState) = nullptr;
    uint32_t (*pfGetSwitchFinishStatus)(uint32_t ulDevice, uint16_t* pusStatus, uint32_t ulPhase) = nullptr;
    uint32_t (*pfSetConfigurationSwitch)(uint32_t ulDevice, uint32_t ulValue) = nullptr;
    void (*pfNotify)(uint32_t ulDevice, uint32_t ulCode, uint32_t ulValue) = nullptr;
    uint32_t (*pfGetDownloadStatus)(uint32_t ulDevice, uint16_t* pusStatus) = nullptr;
    void (*pfTaskCreated)(uint32_t ulDevice, uint32_t ulTaskId, const char* pszName) = nullptr;
    uint32_t (*pfCheckTargetId)(uint32_t ulRequest, uint32_t* pulReply, uint32_t ulValue) = nullptr;
    uint32_t (*pfClaimRetain)() = nullptr;
    uint32_t (*pfSaveRetain)(uint32_t ulDevice, uint32_t ulKind, const uint8_t* pbyData, uint32_t ulSize) = nullptr;
    uint32_t (*pfRestoreRetain)(uint32_t ulDevice, uint32_t ulKind, uint8_t* pbyData, uint32_t ulSize) = nullptr;
    uint32_t (*pfTimer)(uint32_t ulMs) = nullptr; // answers the next interval in ms
    uint32_t (*pfGetAreaSize)(uint32_t ulArea, uint32_t* pulSize) = nullptr;
    uint32_t (*pfRelocate)(uint32_t ulAddress, uint32_t ulSegment) = nullptr;
    uint32_t (*pfGetError)(uint32_t* pulCode) = nullptr;
};

// Takes the next free slot; its index, or -1 when all are used.
int32_t IOItfRegister(const IoDriverSlot& slot);
uint32_t IOItfGetDriverCount();

// Runtime exit: every driver's exit callback (a zero answer stops the walk
// and keeps the table), then the table is cleared.
void IOItfExit();
// Runtime exit: a driver that claims the retain memory clears the retain
// block, its size and the two settings words after it.
void IOItfClaimRetain();

uint32_t IOItfGetDriverText(uint32_t ulSlot, char* pszText, uint32_t ulSize);
void IOItfTaskCreated(uint32_t ulTaskId, const char* pszName);
void IOItfWriteTaskOutputs(uint32_t ulTaskId, uint8_t* pbyOutputs);
void IOItfProcessHook(uint32_t ulHook, uintptr_t ulArg);
// Service 0x0001: the drivers are asked with the request's target id and
// its second value; pulReply points to three words the answering driver
// fills (identity, sub-identity, the reply's third value). The first
// non-zero driver answer; 0 lets the customer layer answer.
uint32_t IOItfCheckTargetId(uint32_t ulRequest, uint32_t* pulReply, uint32_t ulValue);
uint32_t IOItfSaveRetain(const uint8_t* pbyData, uint32_t ulSize);
uint32_t IOItfRestoreRetain(uint8_t* pbyData, uint32_t ulSize);
// Runs the driver timers; called on every scheduler tick.
void IOItfTimerTick(uint32_t ulMs);
uint32_t IOItfGetAreaSize(uint32_t ulArea, uint32_t* pulSize);
// 0 when no driver accepts the relocation.
uint32_t IOItfRelocate(uint32_t ulAddress, uint32_t ulSegment);
uint32_t IOItfGetPowerOnState(uint32_t* pulState);
// The error code a driver reports, 0 when none.
uint32_t IOItfGetError();
void IOItfNotify(uint32_t ulCode, uint32_t ulValue);
uint32_t IOItfGetDownloadStatus();
uint32_t IOItfSetConfigurationSwitch();
uint32_t IOItfGetSwitchFinishStatus();
// Download done and boot load: the three steps above when a configuration
// was defined; a false step is logged. True when all steps succeeded.
bool IOItfSwitchConfiguration();
uint32_t IOItf(uint32_t ulDriver);
uint32_t IOItfConfigAll();

// Configuration tree that drivers read. The simulator does not parse the
// downloaded configuration, so the tree stays empty.
struct IoCfgNode {
    uint32_t ulModuleId = 0;
    uint16_t usTag = 0;
    uint32_t ulKey2 = 0;
    std::vector<IoCfgNode> children;
    struct Change {
        uint32_t ulModuleId;
        uint32_t ulKind; // 1 or 2: changed
    };
    std::vector<Change> changes;
};

const IoCfgNode* IoCfgGetRoot();
const IoCfgNode* IoCfgFindById(const IoCfgNode* pNode, uint32_t ulModuleId);
const IoCfgNode* IoCfgFindByKey(const IoCfgNode* pNode, uint32_t ulKey);
const uint8_t* IoCfgGetHeader();
const uint8_t* IoCfgGetInfo();
bool IoCfgIsLoaded();
void IoCfgSetDefined(bool bDefined);
bool IoCfgIsDefined();
// Accepts a downloaded configuration (1 download, 2 online change).
bool CfgLoad(uint32_t ulKind, const uint8_t* pbyData, uint32_t ulLength);
void IoCfgRelease();
void IoCfgReset();
void IoCfgClear();
