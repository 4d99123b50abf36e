/*
 * Keeps the breakpoint table, each task's step and halt state and each task's call stack, and
 * serves both the program code and the workbench services that use them. A task's thread asks
 * BpIsActiveBreakPoint, which consults the pending step and BpCheck; on 1 the program enters
 * BpDebugMonitor, which polls the halted flag until a step, a continue or a releasing reset clears
 * it. One mutex guards the table and the halt records, and each call stack has its own; where both
 * are held, the table lock is taken first. The step mode, step POU and halted flag are atomics, so
 * services can set them without the table lock.
 */
#include "RtsBp.h"

#include "CommChannel.h"
#include "RtsCm.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "SysOs.h"
#include "TskMain.h"

#include <ctlproto/ByteIo.h>

#include "plcvm/vm/Vm.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Eight task residues times eight POU residues times 256 position residues, 16384 in all. It must
// match the weights in bucketOf, whose largest result is 7 * 2048 + 7 * 256 + 255 = 16383.
constexpr uint32_t BUCKET_COUNT = 8 * 8 * 256;
// Lies outside the task range, so BpIsHalted answers false for it.
constexpr uint16_t NO_TASK = 0xFFFF;
// Marks a halt that has no table node behind it: a step halt, or a breakpoint that was removed or
// replaced since.
constexpr int32_t NO_NODE = -1;
constexpr uint32_t HALT_POLL_MS = 10;
// SrvBpStep waits this long before it replies. It is ten polls of the halted flag, which gives the
// released task time to leave its wait loop.
constexpr uint32_t STEP_SETTLE_MS = 100;

// One slot of the pool. Buckets name it by its index, so a slot must leave its bucket before it is
// freed.
struct Node {
    uint8_t inUse = 0;
    BpRecord rec;
    uint32_t enabled = 0;
    // Passes counted while the breakpoint is enabled; disabling and enabling again does not
    // restart the count.
    uint32_t pass = 0;
};

// The debug part of a task, reached by its task number. The step mode, the
// step POU and the halted flag are words the services and the task's thread
// share; the halt record belongs to the table lock.
struct TaskDebug {
    // 0 while no step is pending, otherwise the number of the step service that asked for it.
    std::atomic<int16_t> stepMode{0};
    // The POU in which a step over or step out may halt. BpDebugMonitor sets it as the task goes
    // on.
    std::atomic<int16_t> stepPou{0};
    // Set by the task itself when it starts waiting; clearing it from another thread is what lets
    // the task go on.
    std::atomic<uint32_t> halted{0};
    // Tells whether halt describes a real halt; a cleared record is all zeros and would otherwise
    // look like POU 0.
    uint32_t haltValid = 0;
    int32_t haltNode = NO_NODE;
    // A copy of the breakpoint's record, so the halt can still be reported after the breakpoint
    // itself has been removed.
    BpRecord halt;
    uint32_t extra[2] = {0, 0};
};

// The entries below length are the active calls, outermost first; what lies at or above length is
// stale.
struct CallStack {
    std::mutex m;
    uint16_t length = 0;
    BpStackEntry entries[BP_DEBUG_STACK_DEPTH_POU_CALL];
};

// The table is walked by every task at every code position and changed by
// the services, so both sides take its lock; a walk never sees a node being
// filled or freed.
struct BpState {
    std::mutex m;
    // Sized once and not grown, so slot indexes stay valid; with 16384 slots they fit the uint16_t
    // the buckets store.
    std::vector<Node> pool = std::vector<Node>(BP_MAX_BREAKPOINTS);
    std::vector<std::vector<uint16_t>> buckets = std::vector<std::vector<uint16_t>>(BUCKET_COUNT);
    uint32_t firstFree = 0; // no free node below this index
    // Counts the nodes linked into buckets. It is atomic so that BpCheck can see an empty table
    // without taking the lock.
    std::atomic<uint32_t> total{0};
    TaskDebug tasks[BP_DEBUG_MAX_TASK_NUM];
    CallStack stacks[BP_DEBUG_MAX_TASK_NUM];
};

BpState& bp()
{
    // Allocated on first use and not deleted, so task threads that outlive the static destructors
    // still find their state.
    static BpState* s = new BpState();
    return *s;
}

// The line number it logs is the one inside taskInRange, the same for every caller, so the
// function name is what tells the callers apart.
#define BP_WARN_TASK(fn) \
    RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: (usTskAtIndx < BP_DEBUG_MAX_TASK_NUM) failed.\n", \
                  static_cast<unsigned>(__LINE__), fn)

bool taskInRange(uint32_t task, const char* fn)
{
    if (task < BP_DEBUG_MAX_TASK_NUM)
        return true;
    BP_WARN_TASK(fn);
    return false;
}

// The casts to unsigned keep negative numbers in range: position -1 becomes 65535 and gives
// residue 255. Task 9, POU 10, position 300 gives 1 * 2048 + 2 * 256 + 44 = 2604. Different
// breakpoints can share a bucket, so callers must still compare the full key.
uint32_t bucketOf(int16_t task, int16_t pou, int16_t pos)
{
    return (static_cast<uint16_t>(task) % 8u) * 2048u + (static_cast<uint16_t>(pou) % 8u) * 256u +
           static_cast<uint16_t>(pos) % 256u;
}

// The kind belongs to the key, so two breakpoints of different kinds can stand at the same
// position.
bool sameBreakpoint(const BpRecord& a, int16_t task, int16_t pou, int16_t pos, uint32_t kind)
{
    return a.sTask == task && a.sPou == pou && a.sPos == pos && a.ulKind == kind;
}

// The caller holds the table lock and has already taken the index out of its bucket. Lowering
// firstFree keeps the rule that no free slot lies below it.
void freeNode(BpState& s, uint16_t index)
{
    s.pool[index] = Node();
    if (index < s.firstFree)
        s.firstFree = index;
}

// The caller holds the lock. Index into the bucket of a breakpoint, or -1.
int findInBucket(BpState& s, const std::vector<uint16_t>& bucket, int16_t task, int16_t pou, int16_t pos,
                 uint32_t kind)
{
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (sameBreakpoint(s.pool[bucket[i]].rec, task, pou, pos, kind))
            return static_cast<int>(i);
    }
    return -1;
}

// The caller holds the table lock. The halted flag is left alone, so clearing the record does not
// release a waiting task.
void clearHaltRecord(TaskDebug& d)
{
    d.haltValid = 0;
    d.haltNode = NO_NODE;
    d.halt = BpRecord();
}

bool stackEmpty(uint32_t task)
{
    CallStack& st = bp().stacks[task];
    std::lock_guard<std::mutex> lock(st.m);
    return st.length == 0;
}

// Resetting the length is enough, because readers go no further than length.
void clearStack(uint32_t task)
{
    CallStack& st = bp().stacks[task];
    std::lock_guard<std::mutex> lock(st.m);
    st.length = 0;
}

void sleepInTask(plc::vm::VmContext* ctx, uint32_t ms)
{
    if (ctx)
        ctx->sleepMs(ms);
    else
        SysTaskSleep(ms);
}

} // namespace

// ---------------------------------------------------------------------------
// Table

void BpInitAll()
{
    BpResetAll(true);
}

void BpResetTaskDebug(bool bRelease)
{
    BpState& s = bp();
    for (uint32_t t = 0; t < BP_DEBUG_MAX_TASK_NUM; ++t) {
        TaskDebug& d = s.tasks[t];
        {
            // The table lock is dropped again before clearStack takes the stack's lock, so other
            // tasks can check breakpoints between two rounds.
            std::lock_guard<std::mutex> lock(s.m);
            d.stepMode = 0;
            d.stepPou = 0;
            clearHaltRecord(d);
            d.extra[0] = d.extra[1] = 0;
        }
        // The record is cleared before the flag. A task that wakes up now finds no valid halt in
        // BpDebugMonitor and leaves the step POU at 0 instead of deriving a new one.
        if (bRelease)
            d.halted = 0;
        clearStack(t);
    }
}

// Without bRelease just the table is emptied: halted tasks go on waiting and keep their halt
// record, step mode and call stack.
void BpResetAll(bool bRelease)
{
    if (bRelease)
        BpResetTaskDebug(true);
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    for (auto& b : s.buckets)
        b.clear();
    for (uint32_t i = 0; i < BP_MAX_BREAKPOINTS; ++i)
        s.pool[i] = Node();
    s.firstFree = 0;
    s.total = 0;
    // All slots are free now, so a remembered index would point at nothing or, later, at an
    // unrelated breakpoint.
    for (TaskDebug& d : s.tasks)
        d.haltNode = NO_NODE;
}

// Goes through the buckets rather than the pool, so it touches linked nodes alone. Pass counts are
// kept.
void BpEnableAll(bool bOn)
{
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    for (auto& b : s.buckets) {
        for (uint16_t i : b)
            s.pool[i].enabled = bOn ? 1 : 0;
    }
}

// Fills a free slot first and then unlinks an equal older breakpoint, so a replacement starts with
// a pass count of 0. The limit of 20 for the task is the last task number, BP_DEBUG_MAX_TASK_NUM -
// 1.
uint16_t BpAdd(const BpRecord& record, bool bEnabled)
{
    if (record.ulKind > BP_KIND_STEP || record.sReserved > 9 || record.sTask > 20)
        return SRV_REFUSED;
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    // The table is full also when the new record would only replace an
    // equal one: the check comes first.
    if (s.total.load() >= BP_MAX_BREAKPOINTS)
        return SRV_REFUSED;
    uint32_t index = s.firstFree;
    while (index < BP_MAX_BREAKPOINTS && s.pool[index].inUse)
        ++index;
    // Not reached as long as total equals the number of slots in use, since total was just found
    // below the limit.
    if (index >= BP_MAX_BREAKPOINTS) {
        RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: NULL != pNewNode failed.\n", static_cast<unsigned>(__LINE__),
                      "BpAdd");
        return SRV_REFUSED;
    }
    // Every slot up to and including index is in use now, so the search can start behind it next
    // time.
    s.firstFree = index + 1;
    Node& n = s.pool[index];
    n.inUse = 1;
    n.pass = 0;
    n.rec = record;
    n.enabled = bEnabled ? 1 : 0;

    std::vector<uint16_t>& bucket = s.buckets[bucketOf(record.sTask, record.sPou, record.sPos)];
    // The new index is not in the bucket yet, so this search can find just an older equal
    // breakpoint and not the one being added.
    int old = findInBucket(s, bucket, record.sTask, record.sPou, record.sPos, record.ulKind);
    if (old >= 0) {
        uint16_t oldIndex = bucket[static_cast<size_t>(old)];
        bucket.erase(bucket.begin() + old);
        // A task halted at the old node keeps its copied record but must forget the index, which
        // the next BpAdd may hand out again.
        for (TaskDebug& d : s.tasks) {
            if (d.haltNode == oldIndex)
                d.haltNode = NO_NODE;
        }
        // This may pull firstFree back: with firstFree 5 and the old node in slot 2, the new one
        // takes slot 5, firstFree becomes 6 and then 2.
        freeNode(s, oldIndex);
        --s.total;
    }
    bucket.push_back(static_cast<uint16_t>(index));
    ++s.total;
    return SRV_OK;
}

// With an empty table the answer is SRV_OK whatever the key; SRV_BP_NOT_FOUND is given just when
// other breakpoints exist.
uint16_t BpRemove(int16_t sTask, int16_t sPou, int16_t sPos, uint32_t ulKind)
{
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    if (s.total.load() == 0)
        return SRV_OK;
    std::vector<uint16_t>& bucket = s.buckets[bucketOf(sTask, sPou, sPos)];
    int at = findInBucket(s, bucket, sTask, sPou, sPos, ulKind);
    if (at < 0)
        return SRV_BP_NOT_FOUND;
    uint16_t index = bucket[static_cast<size_t>(at)];
    bucket.erase(bucket.begin() + at);
    for (TaskDebug& d : s.tasks) {
        if (d.haltNode == index)
            d.haltNode = NO_NODE;
    }
    freeNode(s, index);
    --s.total;
    return SRV_OK;
}

// Follows the same rule as BpRemove for an empty table. The pass count is not touched, so a hit
// count goes on from where it stood.
uint16_t BpSetEnabled(int16_t sTask, int16_t sPou, int16_t sPos, uint32_t ulKind, bool bEnabled)
{
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    if (s.total.load() == 0)
        return SRV_OK;
    std::vector<uint16_t>& bucket = s.buckets[bucketOf(sTask, sPou, sPos)];
    int at = findInBucket(s, bucket, sTask, sPou, sPos, ulKind);
    if (at < 0)
        return SRV_BP_NOT_FOUND;
    s.pool[bucket[static_cast<size_t>(at)]].enabled = bEnabled ? 1 : 0;
    return SRV_OK;
}

uint32_t BpCount()
{
    return bp().total.load();
}

// Counts a pass for each matching enabled node until one halts, and copies that node's record into
// the task's halt record under the same lock. The kind is not compared, so user and step
// breakpoints both halt.
int BpCheck(uint16_t usTask, int16_t sPou, int16_t sPos)
{
    BpState& s = bp();
    // Keeps the cost of a code position to one atomic read while no breakpoint exists.
    if (s.total.load(std::memory_order_relaxed) == 0)
        return 0;
    int16_t task = static_cast<int16_t>(usTask);
    std::lock_guard<std::mutex> lock(s.m);
    for (uint16_t index : s.buckets[bucketOf(task, sPou, sPos)]) {
        Node& n = s.pool[index];
        // The bucket also holds other keys with the same residues. A disabled breakpoint is
        // skipped before the count, so its passes are not counted.
        if (n.rec.sTask != task || n.rec.sPou != sPou || n.rec.sPos != sPos || !n.enabled)
            continue;
        ++n.pass;
        // With a hit count of 3, passes 1 and 2 go on, pass 3 halts, and pass 4 and later go on
        // again. With 0 or 1 the test is skipped and each pass halts.
        if (n.rec.ulHitCount >= 2 && n.rec.ulHitCount != n.pass)
            continue;
        // Stored before the copy below, so the halt record carries the pass at which the task
        // stopped.
        n.rec.ulHitCounter = n.pass;
        if (usTask < BP_DEBUG_MAX_TASK_NUM) {
            TaskDebug& d = s.tasks[usTask];
            d.halt = n.rec;
            d.haltValid = 1;
            d.haltNode = index;
        }
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// What program code calls

uint8_t BpIsActiveBreakPoint(uint16_t usTask, int16_t sPou, int16_t sPos, plc::vm::VmContext* pCtx)
{
    // Decides whether the task halts here and records why, but does not wait: the halted flag is
    // set in BpDebugMonitor, which the program calls after an answer of 1. A task number out of
    // range can still match a breakpoint but has no step state, stack or halt record.
    BpState& s = bp();
    const bool known = usTask < BP_DEBUG_MAX_TASK_NUM;
    TaskDebug* d = known ? &s.tasks[usTask] : nullptr;
    const int16_t mode = d ? d->stepMode.load() : 0;
    // A call with position -1 stands for no code position. A step can halt on it just while the
    // call stack still has an entry.
    const bool atPosition = sPos != -1;
    bool stepHalt = false;
    int answer;
    // Step in halts at the next position in whatever POU it lies. BpCheck is not asked here, so
    // breakpoints count no pass at this position.
    if (mode == BP_STEP_IN) {
        answer = atPosition || !stackEmpty(usTask) ? 1 : 0;
        stepHalt = answer == 1;
    } else {
        answer = BpCheck(usTask, sPou, sPos);
        // Breakpoints come first; a step over or out is considered when none halted, and just in
        // the step POU. Stepping over a call from POU 12 to POU 30 runs through the positions of
        // 30 and halts at the next one in 12.
        if (answer == 0 && d && sPou == d->stepPou.load()) {
            if (mode == BP_STEP_OUT && !atPosition) {
                if (!stackEmpty(usTask)) {
                    answer = 1;
                    stepHalt = true;
                } else {
                    // There is no caller left to step out to, so the step ends here and the task
                    // runs on freely.
                    d->stepMode = 0;
                    d->stepPou = 0;
                }
            } else if (mode == BP_STEP_OVER && (atPosition || !stackEmpty(usTask))) {
                answer = 1;
                stepHalt = true;
            }
        }
    }
    if (known) {
        // The innermost call of this POU follows the position reached.
        CallStack& st = s.stacks[usTask];
        // Done whether or not the task halts, so the call stack service can show where each caller
        // stands. The POU is compared so that a position is not written into another POU's entry.
        std::lock_guard<std::mutex> lock(st.m);
        if (st.length > 0 && st.entries[st.length - 1].sPou == sPou)
            st.entries[st.length - 1].sPos = sPos;
    }
    if (answer != 1)
        return 0;
    if (d) {
        std::lock_guard<std::mutex> lock(s.m);
        // Any halt ends the pending step, also when a breakpoint stopped the task before the step
        // was complete.
        d->stepMode = 0;
        d->stepPou = 0;
        // For a breakpoint BpCheck has already filled the record. A step has no table node, so its
        // record is made up here, with a hit counter of 0.
        if (stepHalt) {
            d->halt = BpRecord();
            d->halt.sTask = static_cast<int16_t>(usTask);
            d->halt.sPou = sPou;
            d->halt.sPos = sPos;
            d->halt.ulKind = BP_KIND_STEP;
            d->haltValid = 1;
            d->haltNode = NO_NODE;
        }
    }
    sleepInTask(pCtx, HALT_POLL_MS);
    return 1;
}

// Holds the calling task in a polling loop and then prepares the next step by working out the step
// POU. It runs on the task's own thread; services reach it through the halted flag.
void BpDebugMonitor(uint16_t usTask, plc::vm::VmContext* pCtx)
{
    if (usTask >= BP_DEBUG_MAX_TASK_NUM)
        return;
    BpState& s = bp();
    TaskDebug& d = s.tasks[usTask];
    // A halted task is not overrunning its cycle: its watchdog rests while it
    // waits and starts afresh when it goes on.
    TskLstNode* node = TskGetCurrentNode();
    // If the calling thread belongs to another task or to none, no watchdog is touched.
    if (node && (node->tDesc.ulTaskNumber & 0xFFFF) != usTask)
        node = nullptr;
    // The exchange disarms the watchdog and remembers whether it was armed, so one that was off is
    // not switched on after the halt.
    const bool watchdog = node && node->bWdArmed.exchange(0) != 0;
    d.halted = 1;
    bool aborted = false;
    while (d.halted.load()) {
        if (node)
            node->bFirstFreePass = 1;
        if (pCtx) {
            // A false result means the sleep was broken off because the task is to end; waiting
            // for a service to clear the flag would then block that.
            if (!pCtx->sleepMs(HALT_POLL_MS)) {
                aborted = true;
                break;
            }
        } else {
            SysTaskSleep(HALT_POLL_MS);
        }
    }
    // The counters are cleared before arming, or the time from before the halt would count against
    // the cycle that now goes on.
    if (node && watchdog && !aborted) {
        node->ulTicksSinceRelease = 0;
        node->ulWdConsecutive = 0;
        node->bWdArmed = 1;
    }
    std::lock_guard<std::mutex> lock(s.m);
    if (aborted) {
        // The task is being ended: it waits no more.
        d.halted = 0;
        clearHaltRecord(d);
        return;
    }
    // Finds the POU in which the next step over or out may halt. Normally that is the POU of the
    // halt; for a halt without a position it is the innermost one on the stack. A halt in POU 30
    // at -1 with POU 12 on top gives 12.
    int16_t pou = 0;
    if (d.haltValid) {
        pou = d.halt.sPou;
        if (static_cast<uint16_t>(d.halt.sPos) == 0xFFFF) {
            CallStack& st = s.stacks[usTask];
            std::lock_guard<std::mutex> sl(st.m);
            if (st.length > 0)
                pou = st.entries[st.length - 1].sPou;
        }
    }
    // 0 means that no halt was recorded, for instance after a releasing reset, and the step POU
    // stays as it is.
    if (pou != 0)
        d.stepPou = pou;
    // Cleared just now, because the record serves BpGetHaltInfo while the task waits and the step
    // POU is derived from it above.
    clearHaltRecord(d);
}

uint8_t BpOperationCallStack(uint16_t usTask, const BpStackEntry& entry, uint32_t ulOperation)
{
    if (!taskInRange(usTask, "BpOperationCallStack"))
        return SRV_REFUSED;
    CallStack& st = bp().stacks[usTask];
    std::lock_guard<std::mutex> lock(st.m);
    if (ulOperation == 0) {
        if (st.length >= BP_DEBUG_STACK_DEPTH_POU_CALL) {
            RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: (usIndex < BP_DEBUG_STACK_DEPTH_POU_CALL) failed.\n",
                          static_cast<unsigned>(__LINE__), "BpDebugGetNode");
            return SRV_REFUSED;
        }
        st.entries[st.length++] = entry;
        return 0;
    }
    if (ulOperation == 1) {
        // A pop from an empty stack succeeds: a reset can empty the stack while calls are still
        // active, and their returns arrive here afterwards.
        if (st.length > 0)
            --st.length;
        return 0;
    }
    return SRV_REFUSED;
}

uint32_t BpDebugGetStackLength(uint32_t ulTask)
{
    if (!taskInRange(ulTask, "BpDebugGetStackLength"))
        return 0;
    CallStack& st = bp().stacks[ulTask];
    std::lock_guard<std::mutex> lock(st.m);
    return st.length;
}

bool BpDebugGetPouStackCallInfo(uint32_t ulTask, uint32_t ulIndex, BpStackEntry* pOut)
{
    if (!taskInRange(ulTask, "BpDebugGetPouStackCallInfo"))
        return false;
    if (!pOut) {
        RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: (NULL != pRetInfo) failed.\n", static_cast<unsigned>(__LINE__),
                      "BpDebugGetPouStackCallInfo");
        return false;
    }
    CallStack& st = bp().stacks[ulTask];
    std::lock_guard<std::mutex> lock(st.m);
    if (ulIndex >= BP_DEBUG_STACK_DEPTH_POU_CALL || ulIndex >= st.length) {
        RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: (usIndex < BP_DEBUG_STACK_DEPTH_POU_CALL) failed.\n",
                      static_cast<unsigned>(__LINE__), "BpDebugGetPouStackCallInfo");
        return false;
    }
    *pOut = st.entries[ulIndex];
    return true;
}

// Searches from the innermost call outwards, so a POU that is active more than once gives the
// frame of its latest call. A running task is refused because it could leave the frame before the
// caller uses the address.
uint32_t BpGetPouFrame(uint32_t ulTask, int16_t sPou)
{
    if (!BpIsHalted(ulTask))
        return 0;
    CallStack& st = bp().stacks[ulTask];
    std::lock_guard<std::mutex> lock(st.m);
    for (uint32_t i = st.length; i > 0; --i) {
        if (st.entries[i - 1].sPou == sPou)
            return st.entries[i - 1].ulFrame;
    }
    return 0;
}

// Also succeeds for a task that is not halted; byHalted tells the two apart. The lock keeps the
// fields of one halt together.
bool BpGetHaltInfo(uint32_t ulTask, BpHaltInfo* pOut)
{
    if (ulTask >= BP_DEBUG_MAX_TASK_NUM || !pOut)
        return false;
    BpState& s = bp();
    std::lock_guard<std::mutex> lock(s.m);
    const TaskDebug& d = s.tasks[ulTask];
    pOut->usTask = static_cast<uint16_t>(d.halt.sTask);
    pOut->byHalted = static_cast<uint8_t>(d.halted.load());
    pOut->byKind = static_cast<uint8_t>(d.halt.ulKind);
    pOut->usPou = static_cast<uint16_t>(d.halt.sPou);
    pOut->usPos = static_cast<uint16_t>(d.halt.sPos);
    pOut->ulHitCounter = d.halt.ulHitCounter;
    return true;
}

int16_t BpGetStepMode(uint32_t ulTask)
{
    return ulTask < BP_DEBUG_MAX_TASK_NUM ? bp().tasks[ulTask].stepMode.load() : 0;
}

uint32_t BpGetCurTaskNumber()
{
    TskLstNode* n = TskGetCurrentNode();
    return n ? (n->tDesc.ulTaskNumber & 0xFFFF) : NO_TASK;
}

// The interface that RtsModules.h gives the scheduler and the services.
void BpInit()
{
    BpInitAll();
}

bool BpIsHalted(uint32_t ulTaskNumber)
{
    return ulTaskNumber < BP_DEBUG_MAX_TASK_NUM && bp().tasks[ulTaskNumber].halted.load() != 0;
}

void BpStackClear(uint32_t ulTaskNumber)
{
    if (ulTaskNumber < BP_DEBUG_MAX_TASK_NUM)
        clearStack(ulTaskNumber);
}

// ---------------------------------------------------------------------------
// Natives

namespace {

using plc::vm::NativeCall;

uint64_t nativeIsActiveBreakPoint(NativeCall& c)
{
    return BpIsActiveBreakPoint(c.ctx.taskNumber, static_cast<int16_t>(c.i32(0)), static_cast<int16_t>(c.i32(1)),
                                &c.ctx);
}

uint64_t nativeDebugMonitor(NativeCall& c)
{
    // The frame address and size the code passes are not needed.
    BpDebugMonitor(c.ctx.taskNumber, &c.ctx);
    return 0;
}

uint64_t nativeDebugPrint(NativeCall&)
{
    return 0;
}

uint64_t nativeOperationCallStack(NativeCall& c)
{
    // The arguments are POU, position, frame, value and operation, in that order. They are all
    // read for a pop too, which then ignores the entry.
    BpStackEntry e;
    e.sPou = static_cast<int16_t>(c.i32(0));
    e.sPos = static_cast<int16_t>(c.i32(1));
    e.ulFrame = c.addr(2);
    e.ulValue = c.u32(3);
    return BpOperationCallStack(c.ctx.taskNumber, e, c.u32(4));
}

} // namespace

void BpBindNatives(plc::vm::Vm& vm)
{
    vm.bindNative("IsActiveBreakPoint", nativeIsActiveBreakPoint);
    vm.bindNative("DebugMonitor", nativeDebugMonitor);
    vm.bindNative("DebugPrint", nativeDebugPrint);
    vm.bindNative("OperationCallStack", nativeOperationCallStack);
}

// ---------------------------------------------------------------------------
// Services

namespace {

int16_t i16At(const uint8_t* p)
{
    return static_cast<int16_t>(ctlproto::getU16(p));
}

// The task number of a request {u16 service, u16 task}; a shorter request
// is answered 40.
bool taskRequest(CommChannel* ch, uint16_t* task)
{
    const SrvRequest req = SrvGetRequest(ch);
    if (req.ulLength < 4) {
        SrvSetResult(ch, SRV_REFUSED);
        return false;
    }
    *task = ctlproto::getU16(req.pbyData + 2);
    return true;
}

// The byte offset of a return address in the code area that holds it.
uint32_t returnOffset(uint32_t frame)
{
    // The return address is read from the four bytes just below the frame, so a frame below 4
    // would wrap around. 0 is the answer whenever no offset can be found.
    if (frame == 0 || frame < 4)
        return 0;
    const uint8_t* p = CmHostRange(frame - 4, 4, false);
    if (!p)
        return 0;
    uint32_t ret = ctlproto::getU32(p);
    plc::vm::Vm* vm = CmGetVm();
    if (!vm)
        return 0;
    for (plc::vm::RegionId r : {plc::vm::RegCodeA, plc::vm::RegCodeB}) {
        uint32_t base = vm->memory().base(r), size = vm->memory().size(r);
        // Comparing the difference with the size avoids an overflow of base + size. With base
        // 0x1000 and size 0x200, the address 0x1010 gives offset 0x10.
        if (ret >= base && ret - base < size)
            return ret - base;
    }
    return 0;
}

// The breakpoint-list services take at most as many entries as the OS
// layer's communication buffer size.
bool listCountFits(uint32_t count)
{
    return count <= SysGetCommBufferSize();
}

} // namespace

// The request is a 4-byte head with the count at 2, then 32 bytes per breakpoint: a byte that must
// be 0, POU at 1, position at 3, task at 5, hit count at 7 and the enable byte at 9. Two
// breakpoints make 68 bytes. The delete and enable lists use another order, with the task first.
void SrvBpSetList(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    uint16_t result = SRV_OK;
    uint16_t count = len >= 4 ? ctlproto::getU16(req + 2) : 0;
    if (len < 4) {
        result = SRV_REFUSED;
    } else if (count != 0) {
        if (!listCountFits(count) || len != uint32_t(count) * 32 + 4 || i16At(req + 4 + 5) == -1) {
            result = SRV_REFUSED;
        } else {
            // Stops at the first failure; breakpoints added before it stay in the table.
            for (uint32_t i = 0; i < count && result == SRV_OK; ++i) {
                const uint8_t* e = req + 4 + 32 * i;
                if (e[0] != 0) {
                    result = SRV_REFUSED;
                    break;
                }
                BpRecord r;
                r.sPou = i16At(e + 1);
                r.sPos = i16At(e + 3);
                r.sTask = i16At(e + 5);
                r.ulHitCount = ctlproto::getU16(e + 7);
                r.ulKind = BP_KIND_USER;
                result = BpAdd(r, e[9] != 0);
            }
        }
    }
    // The reply is four bytes in every case, the result and a zero word, also when the request was
    // refused.
    ctlproto::SpanWriter w = SrvGetReply(pChannel).writer();
    w.u16(result).u16(0);
    SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
}

// Entries are 7 bytes: kind, task at 1, POU at 3, position at 5, so three of them make 25 bytes
// with the head. The first one not found ends the loop; those before it stay removed.
void SrvBpDeleteList(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    uint16_t count = len >= 4 ? ctlproto::getU16(req + 2) : 0;
    if (len < 4 || !listCountFits(count) || len != uint32_t(count) * 7 + 4 ||
        (count > 0 && i16At(req + 4 + 1) == -1)) {
        SrvSetResult(pChannel, SRV_REFUSED);
        return;
    }
    uint16_t result = SRV_OK;
    for (uint32_t i = 0; i < count && result == SRV_OK; ++i) {
        const uint8_t* e = req + 4 + 7 * i;
        result = BpRemove(i16At(e + 1), i16At(e + 3), i16At(e + 5), e[0]);
    }
    SrvSetResult(pChannel, result);
}

void SrvBpReset(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    // A request without the flag counts as flag 0: the breakpoints go, but halted tasks stay
    // halted.
    uint16_t flag = request.ulLength >= 4 ? ctlproto::getU16(request.pbyData + 2) : 0;
    BpResetAll(flag != 0);
    SrvSetResult(pChannel, SRV_OK);
}

// Entries are 9 bytes: kind, task at 1, POU at 3, position at 5 and the enable word at 7. Changes
// made before a failing entry remain.
void SrvBpEnableList(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    uint16_t count = len >= 4 ? ctlproto::getU16(req + 2) : 0;
    if (len < 4 || !listCountFits(count) || len != uint32_t(count) * 9 + 4) {
        SrvSetResult(pChannel, SRV_REFUSED);
        return;
    }
    uint16_t result = SRV_OK;
    for (uint32_t i = 0; i < count && result == SRV_OK; ++i) {
        const uint8_t* e = req + 4 + 9 * i;
        int16_t task = i16At(e + 1);
        if (task == -1) {
            result = SRV_TASK_NOT_FOUND;
            break;
        }
        result = BpSetEnabled(task, i16At(e + 3), i16At(e + 5), e[0], i16At(e + 7) != 0);
    }
    SrvSetResult(pChannel, result);
}

void SrvDebugOn(CommChannel* pChannel, CltAppl*)
{
    BpEnableAll(true);
    SrvSetResult(pChannel, SRV_OK);
}

// Breakpoints stay in the table with their pass counts and SrvDebugOn brings them back. A pending
// step and a halted task are not affected.
void SrvDebugOff(CommChannel* pChannel, CltAppl*)
{
    BpEnableAll(false);
    SrvSetResult(pChannel, SRV_OK);
}

void SrvBpGetCallStack(CommChannel* pChannel, CltAppl*)
{
    uint16_t task = 0;
    if (!taskRequest(pChannel, &task))
        return;
    if (!TskFindByNumber(task)) {
        SrvSetResult(pChannel, SRV_TASK_NOT_FOUND);
        return;
    }
    // The reply lists the halts of all tasks, not just of the task whose stack was asked for.
    std::vector<BpHaltInfo> halts;
    for (uint32_t i = 0; i < TskGetCount(); ++i) {
        TskLstNode* n = TskGetNode(i);
        uint32_t number = n ? (n->tDesc.ulTaskNumber & 0xFFFF) : NO_TASK;
        BpHaltInfo h;
        if (!n || !BpIsHalted(number) || !BpGetHaltInfo(number, &h))
            continue;
        if (halts.size() >= BP_DEBUG_MAX_TASK_NUM) {
            SrvSetResult(pChannel, SRV_BP_NOT_FOUND);
            return;
        }
        halts.push_back(h);
    }
    std::vector<BpStackEntry> stack;
    // The stack is copied in reverse, innermost call first, and the lock is released before the
    // addresses are looked up and the reply is written.
    if (task < BP_DEBUG_MAX_TASK_NUM) {
        CallStack& st = bp().stacks[task];
        std::lock_guard<std::mutex> lock(st.m);
        for (uint32_t i = st.length; i > 0; --i)
            stack.push_back(st.entries[i - 1]);
    }
    // A head of 6 bytes, 16 bytes per call and 12 per halt: two calls and one halted task make 6 +
    // 32 + 12 = 50 bytes.
    ctlproto::SpanWriter w = SrvGetReply(pChannel).writer();
    w.u16(SRV_OK).u16(static_cast<uint16_t>(stack.size())).u16(static_cast<uint16_t>(halts.size()));
    for (const BpStackEntry& e : stack) {
        w.u16(static_cast<uint16_t>(e.sPou)).u16(static_cast<uint16_t>(e.sPos)).u32(e.ulFrame).u32(e.ulValue);
        w.u32(returnOffset(e.ulFrame));
    }
    for (const BpHaltInfo& h : halts)
        w.u16(h.usTask).u8(h.byHalted).u8(h.byKind).u16(h.usPou).u16(h.usPos).u32(h.ulHitCounter);
    // The writer ran out of room, so an error answer takes the place of the incomplete reply.
    if (!w.ok()) {
        SrvSetResult(pChannel, SRV_BP_NOT_FOUND);
        return;
    }
    SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
}

void SrvBpStep(CommChannel* pChannel, CltAppl*)
{
    uint16_t task = 0;
    if (!taskRequest(pChannel, &task))
        return;
    TskLstNode* n = TskFindByNumber(task);
    if (!n || task >= BP_DEBUG_MAX_TASK_NUM) {
        RtsLogMessage("Tsk Indx%d is not found\n", static_cast<int>(task));
        SrvSetResult(pChannel, SRV_TASK_NOT_RUNNING);
        return;
    }
    int16_t status = n->uStatus.load();
    if (status != TSK_STATUS_RUNNING && status != TSK_STATUS_HALTED) {
        RtsLogMessage("Err: Task Not Run\n");
        SrvSetResult(pChannel, SRV_TASK_NOT_RUNNING);
        return;
    }
    TaskDebug& d = bp().tasks[task];
    // The step constants equal the service numbers, so the number is stored as the mode. It must
    // be set before halted is cleared, or the task could run past its next position with no step
    // pending.
    d.stepMode = static_cast<int16_t>(SrvGetRequest(pChannel).usService);
    d.halted = 0;
    SysTaskSleep(STEP_SETTLE_MS);
    SrvSetResult(pChannel, SRV_OK);
}

void SrvBpContinue(CommChannel* pChannel, CltAppl*)
{
    uint16_t task = 0;
    if (!taskRequest(pChannel, &task))
        return;
    if (!TskFindByNumber(task) || task >= BP_DEBUG_MAX_TASK_NUM) {
        SrvSetResult(pChannel, SRV_TASK_NOT_FOUND);
        return;
    }
    // No step mode needs clearing here, since the halt itself already set it to 0.
    bp().tasks[task].halted = 0;
    SrvSetResult(pChannel, SRV_OK);
}
