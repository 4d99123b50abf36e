// Program loader: relocation, verification, code initialisation, entry
// points, external references, data initialisation and the boot project.
//
// An image lies at the start of a code area of the VM. It is relocated
// against the data area, verified, made the VM's active image, its
// code-initialisation routine runs in the service context and fills the
// program entry block, the entry points are taken from there, and every
// external name is bound to a native of the signature table. Nothing of a
// program that fails on the way stays bound: every failure unloads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plc::vm {
enum RegionId : uint8_t;
struct CallResult;
}

constexpr uint32_t CTRL_RESOLVED_PAIRS_MAX = 200;

// Settings hooks asked by the loader.
enum CtrlLoaderHook : uint32_t {
    PH_TASKS_CREATED = 3,
    PH_DATA_INITIALISED = 4,
    PH_PROGRAM_BOUND = 8,
    PH_RESTORE_RETAIN = 60,
    PH_KEEP_FAILED_BOOT = 79,
    PH_COMPARE_SDB = 82,
    PH_BOOT_RESET = 83,
    PH_BOOT_ID = 86,
};

// Project information downloaded with the program.
struct CtrlProjectInfo {
    uint32_t ulIdentity = 0;
    std::string texts[5]; // project, project file, compile time, workbench version, controller model
};
void CtrlClearProjectInfo();
void CtrlReleaseProjectInfo();
bool CtrlHasProjectInfo();
void CtrlSetProjectInfo(const CtrlProjectInfo& info);
bool CtrlGetProjectInfo(CtrlProjectInfo* pInfo);

// The identity the program's identity entry answers, 0 without a program.
uint32_t CtrlGetProgramIdentity();

// 1. Relocation of the image at the start of a code area: 0, 60 or 63 and
// the image offset of the external reference list. The image is verified
// too; a refused image gives 60.
int CtrlRelocate(plc::vm::RegionId area, uint32_t ulImageSize, uint32_t* pulListOffset, bool* pbRetainError);
// 2. Code-initialisation routine with the entry block, then the entry points
// (CtrlUpdateFunctionPointers). False when the image cannot be bound or the
// routine faults (its code in *pulFault).
bool CtrlBindProgram(uint8_t byFlag, plc::vm::RegionId area, uint32_t ulImageSize, uint32_t* pulFault);
// 3. The external list against the customer, IEC and system tables: 0 or
// 65. The names not found are appended zero-terminated to pszNames (cut to
// the room *pulNamesLen gives; on return the bytes used). The pairs found
// are kept and written by CtrlApplyResolvedPairs.
int CtrlResolveReferences(plc::vm::RegionId area, uint32_t ulImageSize, uint32_t ulListOffset, char* pszNames,
                          uint32_t* pulNamesLen);
bool CtrlApplyResolvedPairs();
// Goes back to the resolution before the last CtrlResolveReferences.
void CtrlRestorePreviousResolution();
void CtrlAllocExternalRefs();

// Entry points of the active program from its entry block; cleared when no
// program is bound.
void CtrlUpdateFunctionPointers();
// Entry of the active function table (code address or native id); 0 when
// there is no table or the index is outside it.
uint32_t CtrlGetFunctionPointer(uint32_t ulIndex);
// Base address of a program area from the area-base entry, 0 for none.
uint32_t CtrlGetAreaBase(uint32_t ulArea);
// Records the bases and sizes of the program areas (CmSetAreaInfo).
void CtrlRecordAreas();

// Data initialisation (1 warm, 0 cold) and the warm-restart entries; false
// when the entry faults. The initialisation first drops the area-2 stop
// copy and, with basic I/O on, clears area 2 as a stop does; the high
// half of its entry's result is the value for the warm-restart-complete
// entry (0 when the entry faults).
bool CtrlInitData(uint8_t byWarm, uint32_t* pulWarmComplete = nullptr);
bool CtrlWarmRestartPrepare();
bool CtrlWarmRestartComplete(uint32_t ulValue);
// Resets of the loaded program: 0 warm, 1 cold, 2 hard, 3 hot.
uint32_t CtrlReset(uint32_t ulKind);

// Image checksum: true when the checksum word is 0 or matches.
bool CtrlImageChecksumOk(const uint8_t* pbyImage, uint32_t ulLength);

// Boot project DEFAULT.PRG; true when a program was loaded.
bool CtrlLoadBootProject(uint8_t byNoBootProject);
// Re-reads the parameter table of DEFAULT.PRG.
void CtrlUpdateDataUsedLen();
std::vector<uint32_t> CtrlGetParameters();

// Takes the loaded program away: tasks ended and freed, program callbacks
// removed, entry points and function table unbound, heap released.
void CtrlUnloadProgram();

// Runs program code of the active image in the service context.
plc::vm::CallResult CtrlCallProgram(uint32_t ulEntry, const std::vector<uint32_t>& args);
