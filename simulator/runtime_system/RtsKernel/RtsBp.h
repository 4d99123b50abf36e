// Breakpoints, stepping and the call stacks of the IEC tasks.
//
// Program code compiled for debugging asks IsActiveBreakPoint at every code
// position and calls DebugMonitor when the answer is 1; DebugMonitor holds
// the task until a service steps or continues it. OperationCallStack keeps a
// call stack per task around every POU call. Tasks are known here by their
// task number (0..20), the key the workbench uses as well.
#pragma once

#include <cstdint>

namespace plc::vm {
class Vm;
class VmContext;
} // namespace plc::vm

struct CommChannel;
struct CltAppl;

constexpr uint32_t BP_DEBUG_MAX_TASK_NUM = 21;
constexpr uint32_t BP_DEBUG_STACK_DEPTH_POU_CALL = 1024;
constexpr uint32_t BP_MAX_BREAKPOINTS = 16384;

constexpr uint32_t BP_KIND_USER = 0; // set by the workbench
constexpr uint32_t BP_KIND_STEP = 1; // halt produced by a step

// Step modes are the numbers of the step services.
constexpr int16_t BP_STEP_IN = 0x0415;
constexpr int16_t BP_STEP_OUT = 0x0416;
constexpr int16_t BP_STEP_OVER = 0x0417;

struct BpRecord {
    int16_t sTask = 0;
    int16_t sReserved = 0;
    int16_t sPou = 0;
    int16_t sPos = 0;
    uint32_t ulHitCount = 0;   // 0 or 1: every pass; n: the n-th pass only
    uint32_t ulHitCounter = 0; // passes counted when it halted
    uint32_t ulKind = BP_KIND_USER;
    uint32_t aulReserved[2] = {0, 0};
};

struct BpStackEntry {
    int16_t sPou = 0;
    int16_t sPos = 0;
    uint32_t ulFrame = 0; // VM address of the callee's frame
    uint32_t ulValue = 0; // second value of the caller, kept only
};

// One halted task as the call-stack service reports it.
struct BpHaltInfo {
    uint16_t usTask = 0;
    uint8_t byHalted = 0;
    uint8_t byKind = 0;
    uint16_t usPou = 0;
    uint16_t usPos = 0;
    uint32_t ulHitCounter = 0;
};

// Runtime start: no breakpoints, no task state, empty call stacks.
void BpInitAll();
// Every task's step mode and halt record cleared and its call stack emptied;
// with bRelease halted tasks run on.
void BpResetTaskDebug(bool bRelease);
// Reset with the flag of the reset service, then every breakpoint removed.
void BpResetAll(bool bRelease);
void BpEnableAll(bool bOn);

// Table operations: 0, or 40 (refused, table full), 18 (not found).
uint16_t BpAdd(const BpRecord& record, bool bEnabled);
uint16_t BpRemove(int16_t sTask, int16_t sPou, int16_t sPos, uint32_t ulKind);
uint16_t BpSetEnabled(int16_t sTask, int16_t sPou, int16_t sPos, uint32_t ulKind, bool bEnabled);
uint32_t BpCount();
// 1 when an enabled breakpoint of the task at that position halts now.
int BpCheck(uint16_t usTask, int16_t sPou, int16_t sPos);

// What program code calls (ctx may be null in tests: sleeps then use the OS).
uint8_t BpIsActiveBreakPoint(uint16_t usTask, int16_t sPou, int16_t sPos, plc::vm::VmContext* pCtx);
void BpDebugMonitor(uint16_t usTask, plc::vm::VmContext* pCtx);
// Operation 0 pushes, 1 pops; 0 on success, 40 on failure.
uint8_t BpOperationCallStack(uint16_t usTask, const BpStackEntry& entry, uint32_t ulOperation);

uint32_t BpDebugGetStackLength(uint32_t ulTask);
// Entry by index, 0 the outermost.
bool BpDebugGetPouStackCallInfo(uint32_t ulTask, uint32_t ulIndex, BpStackEntry* pOut);
// Frame of the innermost call of that POU while the task is halted; 0 none.
uint32_t BpGetPouFrame(uint32_t ulTask, int16_t sPou);
bool BpGetHaltInfo(uint32_t ulTask, BpHaltInfo* pOut);
int16_t BpGetStepMode(uint32_t ulTask);
// Task number of the calling IEC task thread, 0xFFFF elsewhere.
uint32_t BpGetCurTaskNumber();

// Binds IsActiveBreakPoint, DebugMonitor, DebugPrint and OperationCallStack.
void BpBindNatives(plc::vm::Vm& vm);

// Services 0x040E to 0x0418.
void SrvBpSetList(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpDeleteList(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpReset(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpEnableList(CommChannel* pChannel, CltAppl* pAppl);
void SrvDebugOn(CommChannel* pChannel, CltAppl* pAppl);
void SrvDebugOff(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpGetCallStack(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpStep(CommChannel* pChannel, CltAppl* pAppl);
void SrvBpContinue(CommChannel* pChannel, CltAppl* pAppl);
