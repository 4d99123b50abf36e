// Code and data memory of the runtime: the two code areas (active and
// standby), the data area and the function table of the active program.
//
// All three areas are regions of the one virtual CPU of the process, so the
// runtime owns the VM here. The regions are reserved once and grow in place:
// a growth while tasks run never moves their memory, and a growth the host
// refuses leaves the old size and contents (and the running program) as they
// were. Addresses handed around are VM addresses; host pointers come only
// from the VM's address translation.
#pragma once

#include <cstdint>
#include <mutex>

namespace plc::vm {
class Vm;
enum RegionId : uint8_t;
} // namespace plc::vm

constexpr uint32_t CM_AREA_COUNT = 8;           // program areas 0..7 inside the data area
constexpr uint32_t CM_FUNCTION_TABLE_DEFAULT = 512;

// Which area CmReallocCodeArea grows.
constexpr uint32_t CM_CODE_ACTIVE = 0;
constexpr uint32_t CM_CODE_STANDBY = 1;
constexpr uint32_t CM_CODE_BOTH = 2;

// Creates the VM and its areas when missing (sizes from the settings record;
// no standby area when online change is disabled), then binds the code.
int CmInit();
// Frees the areas, the VM and the function table copy.
int CmExit();

// The VM of the process; null outside CmInit..CmExit.
plc::vm::Vm* CmGetVm();

// 1 on success, 0 when refused (smaller code size, beyond the maximum) or
// when the host has no memory; a refused growth changes nothing.
int CmReallocCodeArea(uint32_t ulWhich, uint32_t ulSize);
int CmReallocDataArea(uint32_t ulSize);

// Runtime copy of the function table; count 0 gives 512 entries.
void CmSetFunctionCount(uint32_t ulCount);
uint32_t CmGetFunctionCount();
uint32_t* CmGetFunctionTable();

// Function table and size table of the active program (VM addresses from
// its header), 0 while no program is bound.
uint32_t CmGetProgramFunctionTable();
uint32_t CmGetProgramSizeTable();

// VM base addresses and sizes; the standby area reads 0 while absent.
uint32_t CmGetCodeArea();
uint32_t CmGetStandbyCodeArea();
uint32_t CmGetCodeAreaSize(uint32_t ulWhich); // 0 active, 1 standby, other 0
plc::vm::RegionId CmGetCodeRegion(uint32_t ulWhich);
uint32_t CmGetDataArea();
uint32_t CmGetDataAreaSize();
void CmSetCodeUsed(uint32_t ulSize); // 0 is ignored
uint32_t CmGetCodeUsed();

// Exchanges active and standby area; 0 when there is no standby area.
int CmSwapCodeAreas();
// Takes the function and size table of the program in the active area.
int CmBindCode();
// Forgets them again (no program bound).
void CmUnbindCode();

// Runtime calls into program code in the service context (31) hold this
// lock: the loader, download done, resets and callbacks raised outside task
// and tick threads.
std::recursive_mutex& CmServiceContextMutex();

// Program areas (%M, %I, %Q, variables, temporaries, %S, force marks, link
// area) as VM base and size inside the data area; recorded by the loader.
void CmSetAreaInfo(uint32_t ulArea, uint32_t ulBase, uint32_t ulSize);
uint32_t CmGetAreaBase(uint32_t ulArea); // 0 = no such area
uint32_t CmGetAreaSize(uint32_t ulArea);
void CmClearAreaInfo();

// Host view of [ulAddr, ulAddr + ulLen) of the VM for runtime code (never
// for program code); null when the range is not accessible.
uint8_t* CmHostRange(uint32_t ulAddr, uint32_t ulLen, bool bWrite);
