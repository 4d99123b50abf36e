// State shared by the scheduler and the task threads.
#pragma once

#include "TskMain.h"

#include "SysOs.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace plc::vm {
class Vm;
}

// The host side of one task thread. The thread holds it (and through it its
// record) until it ends, so that neither the record nor the VM context can
// go away under a thread that is still running.
struct TskThreadState {
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::shared_ptr<TskLstNode> node;
    plc::vm::VmContext* ctx = nullptr;
};

// Trace ring of one task: cycle start (ms) and cycle time (ms).
struct TskTrace {
    struct Entry {
        uint32_t ulValue;
        int32_t lValue;
    };
    std::mutex m;
    Entry entries[TSK_TRACE_ENTRIES] = {};
    uint32_t ulWrite = 0;
};

struct TskLoadCtl {
    std::atomic<bool> exit{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> woken{false};
    std::atomic<bool> eventPending{false};
    std::atomic<uint32_t> wakeMs{0};
    uint32_t event = SYS_INVALID_HANDLE;
};

struct TskSchedState {
    std::recursive_mutex listMutex;
    std::vector<std::shared_ptr<TskLstNode>> list;
    TskLstNode sysNode;

    TskU32 tickPeriod{1000};
    TskU32 timerId{SYS_INVALID_HANDLE};
    TskU32 tickCounter{0};
    std::atomic<bool> initialised{false};
    std::atomic<bool> exited{false};
    std::atomic<bool> releaseEnabled{false};
    std::atomic<bool> exiting{false};
    std::atomic<bool> tasksStarted{false};
    std::atomic<bool> multitask{true};
    std::atomic<bool> hwWatchdog{false};
    std::atomic<bool> stopPending{false};
    std::atomic<bool> ioErrorHandled{false};
    std::atomic<bool> codeEnabled{false};
    std::atomic<bool> tasksCreated{false};
    std::atomic<bool> swWatchdog{false};
    std::atomic<bool> outsideTick{false};
    std::atomic<bool> prioMode{false};
    std::atomic<bool> trace{false};
    std::atomic<bool> ioOutputs{true};
    std::atomic<bool> freePauseRead{false};
    TskU32 freePause{10};
    TskU32 hwCountdown{0};
    uint32_t lockSem = SYS_INVALID_HANDLE;

    // Load measurement (tick side).
    std::shared_ptr<TskLoadCtl> load;
    uint64_t idleSumUs = 0;
    uint32_t loadTicks = 0;
    TskU32 loadPercent{0};

    // Single-thread mode time accounting.
    uint32_t lastTickMs = 0;
    bool haveLastTick = false;

    // Stop check: where it goes on and when it last marked a task.
    uint32_t checkPos = 0;
    uint32_t checkMarkMs = 0;

    // Task code runs under the shared side; download done takes the
    // exclusive side while the code areas change roles.
    std::shared_timed_mutex codeGate;
    TskU32 downloadKind{0};
    std::vector<uint32_t> updateInfo;
    std::atomic<TskForceWriter> forceWriter{nullptr};
    TskU32 liveThreads{0};

    // Cycle stepping: while on, a task runs a cycle only when the stepping
    // service grants one (bStepGrant) and reports it done (ulStepDone).
    std::atomic<bool> stepMode{false};
    std::mutex stepMutex;
    std::condition_variable stepCv;
};

TskSchedState& tsk();

// Suspension and resumption of a task's thread (VM context and OS task).
void tskSuspendThread(TskLstNode& n);
void tskResumeThread(TskLstNode& n);
// One cycle of a task; false when the thread was asked to end meanwhile.
bool TskIecCycle(TskLstNode& n, plc::vm::VmContext& ctx);
// Resets the counters and marks of a record before its thread is created.
void tskResetRecord(TskLstNode& n);
bool tskHasEvent(const TskLstNode& n);
// Releases a task (position in the list, for the single-thread mode).
void TskReleaseTask(TskLstNode& n, size_t position);
std::shared_ptr<TskLstNode> tskShared(const TskLstNode* pNode);
uint32_t tskAskHook(uint32_t ulHook, uintptr_t ulArg);
// Marks the calling thread as the thread of a task (null: of none).
void tskSetCurrent(TskLstNode* pNode);
// The task whose cycle the calling thread runs (its own task thread, or the
// tick in single-thread mode); none elsewhere.
const TskLstNode* tskCallerCycle();
// In a task thread before each cycle: 1 when cycle stepping granted one, 0
// when no stepping is on (or it ended), -1 when the thread is to end.
int tskAwaitStep(TskLstNode& n, plc::vm::VmContext* pCtx);
// Reports a granted cycle done.
void tskStepDone(TskLstNode& n);
