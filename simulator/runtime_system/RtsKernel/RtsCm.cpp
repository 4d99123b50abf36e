/*
 * Owns the one virtual machine of the process and the bookkeeping around it. CmInit creates the VM
 * with minimal regions and grows them to the configured sizes. The area getters then reach the VM
 * through an atomic pointer, while changes and the bookkeeping go through one mutex. Once code is
 * in the active area, CmBindCode reads its image header and publishes the table addresses; a swap
 * leaves these addresses alone, so binding has to follow it. CmExit withdraws the pointer and then
 * frees the VM, or parks it while task threads still run.
 */
#include "RtsCm.h"

#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsNatives.h"
#include "TskMain.h"

#include "plcvm/isa/Image.h"
#include "plcvm/vm/Vm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using plc::vm::RegionId;

namespace {

struct CmState {
    // Guards every member except the two atomics, which are written under it but read without it.
    std::mutex mutex;
    std::unique_ptr<plc::vm::Vm> vm;
    std::atomic<plc::vm::Vm*> vmView{nullptr}; // read without the lock by the tick and task threads
    std::atomic<bool> standbyAbsent{false};    // online change disabled: no standby area
    std::vector<uint32_t> functionTable;
    uint32_t programFunctionTable = 0; // VM addresses
    uint32_t programSizeTable = 0;
    uint32_t codeUsed = 0;
    uint32_t areaBase[CM_AREA_COUNT] = {};
    uint32_t areaSize[CM_AREA_COUNT] = {};
};

CmState& cm()
{
    // Allocated once and not deleted, so threads that outlive main still find a valid object
    // during static destruction.
    static CmState* s = new CmState();
    return *s;
}

// VMs that could not be freed because a task thread still ran in them; they
// stay for the rest of the process rather than disappear under the thread.
std::vector<std::unique_ptr<plc::vm::Vm>>& parkedVms()
{
    static auto* v = new std::vector<std::unique_ptr<plc::vm::Vm>>();
    return *v;
}

bool onlineChangeDisabled()
{
    return RtsProcessHook(PH_DISABLE_ONLINE_CHANGE, 0) != 0;
}

RegionId activeRegion(plc::vm::Vm& vm)
{
    // Asked afresh at each use, because CmSwapCodeAreas exchanges the roles of the two regions.
    return vm.memory().activeCode();
}

RegionId standbyRegion(plc::vm::Vm& vm)
{
    return vm.memory().standbyCode();
}

// Grows one code area; a smaller size is refused.
bool growCode(plc::vm::Vm& vm, RegionId area, uint32_t size)
{
    // An equal size is not refused: it passes the check and goes on to resizeCode.
    plc::vm::VmMemory& mem = vm.memory();
    if (size < mem.size(area))
        return false;
    return mem.resizeCode(area, size);
}

} // namespace

int CmInit()
{
    // Can be called again while the VM exists: code areas that already have a size are kept, the
    // data area grows only if it is smaller than configured, and any program binding is dropped. A
    // failed growth returns 0 but leaves the VM in place, so a later call continues with it.
    const RtsCustomSettings& s = RtsKernel().settings;
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.vm) {
        plc::vm::VmConfig cfg;
        // Size 0 is what makes the check for an empty active area below succeed on a new VM, so
        // the code region gets its real size there.
        cfg.codeSize = 0;
        cfg.dataSize = 16;
        std::string error;
        c.vm = plc::vm::Vm::create(cfg, &error);
        if (!c.vm) {
            RtsLogMessage("CmInit: %s\n", error.c_str());
            return 0;
        }
        std::vector<std::string> missing = RtsBindNatives(*c.vm);
        if (!missing.empty())
            RtsLogMessage("CmInit: %zu natives without implementation\n", missing.size());
        // Published only after the natives are bound, so a reader without the lock does not meet a
        // VM that lacks them.
        c.vmView = c.vm.get();
        c.standbyAbsent = false;
    }
    plc::vm::VmMemory& mem = c.vm->memory();
    RegionId active = activeRegion(*c.vm);
    if (mem.size(active) == 0 && !growCode(*c.vm, active, s.ulSizeCode))
        return 0;
    RegionId standby = standbyRegion(*c.vm);
    // The hook is asked again on each call, so the standby area can appear or vanish between two
    // starts.
    c.standbyAbsent = onlineChangeDisabled();
    if (!c.standbyAbsent && mem.size(standby) == 0 && !growCode(*c.vm, standby, s.ulSizeCode))
        return 0;
    if (mem.size(plc::vm::RegData) < s.ulSizeData && !mem.resize(plc::vm::RegData, s.ulSizeData))
        return 0;
    c.programFunctionTable = 0;
    c.programSizeTable = 0;
    return 1;
}

int CmExit()
{
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.vm) {
        // A task thread that did not stop still runs in the VM: give it a
        // moment, then keep the VM alive instead of freeing memory it uses.
        for (int i = 0; i < 100 && TskLiveThreadCount() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above lasts about one second at most (100 rounds of 10 ms). If threads remain,
        // ownership moves to the parked list, which leaves c.vm empty and turns the reset below
        // into a no-op.
        if (TskLiveThreadCount() != 0) {
            RtsLogMessage("CmExit: %u task thread(s) still running, program memory kept\n", TskLiveThreadCount());
            parkedVms().push_back(std::move(c.vm));
        }
        // Withdrawn before the reset, so that CmGetVm stops handing out the pointer before the VM
        // is destroyed.
        c.vmView = nullptr;
        c.vm.reset();
    }
    c.functionTable.clear();
    c.functionTable.shrink_to_fit();
    c.programFunctionTable = 0;
    c.programSizeTable = 0;
    c.codeUsed = 0;
    c.standbyAbsent = false;
    std::memset(c.areaBase, 0, sizeof c.areaBase);
    std::memset(c.areaSize, 0, sizeof c.areaSize);
    return 1;
}

plc::vm::Vm* CmGetVm()
{
    return cm().vmView.load();
}

int CmReallocCodeArea(uint32_t ulWhich, uint32_t ulSize)
{
    RtsLogMessage("Realloc code area %u new size %ld\n", ulWhich, static_cast<long>(ulSize));
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    // This check leaves only 0, 1 and 2 for ulWhich, so at least one of the two branches below
    // runs.
    if (!c.vm || ulWhich > CM_CODE_BOTH)
        return 0;
    if (ulWhich == CM_CODE_ACTIVE || ulWhich == CM_CODE_BOTH) {
        if (!growCode(*c.vm, activeRegion(*c.vm), ulSize))
            return 0;
    }
    if (ulWhich == CM_CODE_STANDBY || ulWhich == CM_CODE_BOTH) {
        c.standbyAbsent = onlineChangeDisabled();
        // A missing standby area counts as success, so a request for both areas succeeds with the
        // active one alone.
        if (c.standbyAbsent)
            return 1;
        if (!growCode(*c.vm, standbyRegion(*c.vm), ulSize))
            return 0;
    }
    return 1;
}

int CmReallocDataArea(uint32_t ulSize)
{
    RtsLogMessage("Realloc data area new size %ld\n", static_cast<long>(ulSize));
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.vm)
        return 0;
    return c.vm->memory().resize(plc::vm::RegData, ulSize) ? 1 : 0;
}

void CmSetFunctionCount(uint32_t ulCount)
{
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Count 0 skips this shortcut and selects the default of 512 entries. Otherwise a changed
    // count keeps the entries that still fit and fills new ones with 0; the vector may move, so a
    // pointer from CmGetFunctionTable must be fetched again afterwards.
    if (ulCount != 0 && ulCount == c.functionTable.size())
        return;
    c.functionTable.resize(ulCount == 0 ? CM_FUNCTION_TABLE_DEFAULT : ulCount, 0);
    c.functionTable.shrink_to_fit();
}

uint32_t CmGetFunctionCount()
{
    std::lock_guard<std::mutex> lock(cm().mutex);
    return static_cast<uint32_t>(cm().functionTable.size());
}

uint32_t* CmGetFunctionTable()
{
    // The lock covers fetching the pointer, not the use of the table through it.
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().functionTable.empty() ? nullptr : cm().functionTable.data();
}

uint32_t CmGetProgramFunctionTable()
{
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().programFunctionTable;
}

uint32_t CmGetProgramSizeTable()
{
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().programSizeTable;
}

uint32_t CmGetCodeArea()
{
    plc::vm::Vm* vm = CmGetVm();
    return vm ? vm->memory().base(activeRegion(*vm)) : 0;
}

uint32_t CmGetStandbyCodeArea()
{
    plc::vm::Vm* vm = CmGetVm();
    if (!vm || cm().standbyAbsent)
        return 0;
    return vm->memory().base(standbyRegion(*vm));
}

uint32_t CmGetCodeAreaSize(uint32_t ulWhich)
{
    plc::vm::Vm* vm = CmGetVm();
    if (!vm)
        return 0;
    if (ulWhich == CM_CODE_ACTIVE)
        return vm->memory().size(activeRegion(*vm));
    if (ulWhich == CM_CODE_STANDBY)
        return cm().standbyAbsent ? 0 : vm->memory().size(standbyRegion(*vm));
    return 0;
}

RegionId CmGetCodeRegion(uint32_t ulWhich)
{
    plc::vm::Vm* vm = CmGetVm();
    // Anything above CM_CODE_STANDBY is refused here, CM_CODE_BOTH included, because it names no
    // single region.
    if (!vm || ulWhich > CM_CODE_STANDBY || (ulWhich == CM_CODE_STANDBY && cm().standbyAbsent))
        return plc::vm::RegNone;
    return ulWhich == CM_CODE_ACTIVE ? activeRegion(*vm) : standbyRegion(*vm);
}

uint32_t CmGetDataArea()
{
    plc::vm::Vm* vm = CmGetVm();
    return vm ? vm->memory().dataBase() : 0;
}

uint32_t CmGetDataAreaSize()
{
    plc::vm::Vm* vm = CmGetVm();
    return vm ? vm->memory().size(plc::vm::RegData) : 0;
}

void CmSetCodeUsed(uint32_t ulSize)
{
    // Ignoring 0 keeps the last known size; only CmExit sets it back to 0.
    if (ulSize == 0)
        return;
    std::lock_guard<std::mutex> lock(cm().mutex);
    cm().codeUsed = ulSize;
}

uint32_t CmGetCodeUsed()
{
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().codeUsed;
}

int CmSwapCodeAreas()
{
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.vm || c.standbyAbsent)
        return 0;
    // Only the roles change here. The function and size table addresses still belong to the
    // previously bound program until CmBindCode runs.
    c.vm->memory().swapCodeAreas();
    return 1;
}

int CmBindCode()
{
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Cleared before any check, so a failed bind leaves no program bound instead of the addresses
    // of the former one.
    c.programFunctionTable = 0;
    c.programSizeTable = 0;
    if (!c.vm)
        return 0;
    plc::vm::VmMemory& mem = c.vm->memory();
    RegionId area = activeRegion(*c.vm);
    plc::isa::ImageHeader h;
    if (!plc::isa::readImageHeader(mem.host(area), mem.size(area), h) || h.magic != plc::isa::kImageMagic)
        return 0;
    // The header holds offsets into the data area, not into the code area. With a data base of
    // 0x10000 and a header value of 0x40, the published address is 0x10040.
    c.programFunctionTable = mem.dataBase() + h.functionTable;
    c.programSizeTable = mem.dataBase() + h.sizeTable;
    return 1;
}

void CmUnbindCode()
{
    CmState& c = cm();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.programFunctionTable = 0;
    c.programSizeTable = 0;
}

std::recursive_mutex& CmServiceContextMutex()
{
    // Recursive, so a service that already holds the lock can enter program code again on the same
    // thread.
    static std::recursive_mutex* m = new std::recursive_mutex();
    return *m;
}

void CmSetAreaInfo(uint32_t ulArea, uint32_t ulBase, uint32_t ulSize)
{
    if (ulArea >= CM_AREA_COUNT)
        return;
    std::lock_guard<std::mutex> lock(cm().mutex);
    cm().areaBase[ulArea] = ulBase;
    // Base 0 means that the area does not exist, so its size is forced to 0 as well: base 0 with
    // size 64 is stored as 0 and 0.
    cm().areaSize[ulArea] = ulBase ? ulSize : 0;
}

uint32_t CmGetAreaBase(uint32_t ulArea)
{
    if (ulArea >= CM_AREA_COUNT)
        return 0;
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().areaBase[ulArea];
}

uint32_t CmGetAreaSize(uint32_t ulArea)
{
    if (ulArea >= CM_AREA_COUNT)
        return 0;
    std::lock_guard<std::mutex> lock(cm().mutex);
    return cm().areaSize[ulArea];
}

void CmClearAreaInfo()
{
    std::lock_guard<std::mutex> lock(cm().mutex);
    std::memset(cm().areaBase, 0, sizeof cm().areaBase);
    std::memset(cm().areaSize, 0, sizeof cm().areaSize);
}

uint8_t* CmHostRange(uint32_t ulAddr, uint32_t ulLen, bool bWrite)
{
    plc::vm::Vm* vm = CmGetVm();
    if (!vm)
        return nullptr;
    // The VM checks the range against the requested access, so asking for write access can fail on
    // a range that may be read.
    return vm->memory().translate(ulAddr, ulLen, bWrite ? plc::vm::AccReadWrite : plc::vm::AccRead);
}
