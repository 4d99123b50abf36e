// Task configurations of downloads and online changes: the task list and
// I/O lists are parsed when they arrive and applied at download done, either
// as a new task list or as per-task changes that leave the other tasks
// running.
#include "TskInternal.h"

#include "RtsLog.h"
#include "RtsModules.h"

#include "plcvm/isa/TaskList.h"

#include <cstring>
#include <mutex>

namespace isa = plc::isa;

namespace {

constexpr uint32_t TSK_OS_PRIORITY_OFFSET = 32;
// Time in milliseconds given to a task to become ready before it is deleted in an online change.
constexpr uint32_t TSK_DELETE_WAIT_MS = 3000;

// Holds what a download has delivered until it is applied. The mutex guards all members, and in
// and out have one entry per task, in the same order.
struct PendingConfig {
    std::mutex m;
    std::vector<TaskDesc> descs;
    bool haveIo = false;
    std::vector<std::vector<TskIoEntry>> in, out;
};

PendingConfig& pending()
{
    static PendingConfig* p = new PendingConfig();
    return *p;
}

// Hands out a copy, so callers can stop, change and create tasks without holding the mutex for
// that long.
std::vector<TaskDesc> parsedCopy()
{
    std::lock_guard<std::mutex> lock(pending().m);
    return pending().descs;
}

void applyPendingIo()
{
    PendingConfig& p = pending();
    std::lock_guard<std::mutex> lock(p.m);
    if (!p.haveIo)
        return;
    auto in = p.in, out = p.out;
    // Tasks without a description get empty lists, so each index up to the task count exists. With
    // 3 tasks and lists for 2, one empty pair is added.
    while (in.size() < TskGetCount()) {
        in.emplace_back();
        out.emplace_back();
    }
    TskSetIoLists(in, out);
    // Cleared after use, so a later change without new I/O data does not apply these lists again.
    p.haveIo = false;
}

// Reloads and watchdog ticks of a record from its descriptor.
void recomputeTicks(TskLstNode& n)
{
    // A tick period of 0 counts as 1000, which keeps the divisions below from dividing by zero.
    uint32_t p = tsk().tickPeriod ? tsk().tickPeriod.load() : 1000;
    uint32_t interval = n.tDesc.ulInterval;
    int32_t reload;
    // The division rounds down. With a period of 1000, an interval of 10000 gives 10 ticks and
    // 2500 gives 2. An interval of 500 gives 1 tick, or 1000 ticks for a free-running task.
    if (interval >= p)
        reload = static_cast<int32_t>(interval / p);
    else
        reload = (n.tDesc.ulFlags & TSK_FLAG_FREERUN) ? static_cast<int32_t>(1000000 / p) : 1;
    n.lReload = reload;
    // A shorter interval takes effect at once: with 80 ticks left and a new reload of 10, the
    // countdown drops to 10. A countdown that is already lower is left to run out.
    if (n.ulCountdown.load() > static_cast<uint32_t>(reload))
        n.ulCountdown = static_cast<uint32_t>(reload);
    n.lWdTicks = static_cast<int32_t>(n.tDesc.ulWatchdogTime / p);
}

void copyDesc(TaskDesc& to, const TaskDesc& from)
{
    to = from;
    // Forces a terminator, since the name is later searched for and printed as a C string.
    to.szName[TSK_NAME_LEN - 1] = '\0';
}

void removeNode(TskLstNode* node)
{
    TskSchedState& s = tsk();
    std::lock_guard<std::recursive_mutex> lock(s.listMutex);
    for (auto it = s.list.begin(); it != s.list.end(); ++it) {
        // Records are matched by address, not by name. Erasing drops the reference of the list, so
        // the record lives on only while someone else still shares it.
        if (it->get() == node) {
            s.list.erase(it);
            return;
        }
    }
    RtsLogMessage("task name %s is not in task list\n", node ? node->tDesc.szName : "");
}

} // namespace

void TskSetUpdateInfo(const std::vector<uint32_t>& info)
{
    // Element 0 is the number of tasks, followed by one operation code for each task in the order
    // of the parsed list.
    tsk().updateInfo = info;
}

bool TskParseTaskDesc(const uint8_t* pbyList, size_t size, std::vector<TaskDesc>* pDescs)
{
    isa::TaskListResult list = isa::readTaskList(pbyList, size);
    for (const std::string& line : list.log)
        RtsLogMessage("%s\n", line.c_str());
    std::vector<TaskDesc> descs;
    bool ok = list.ok;
    for (const isa::TaskDesc& t : list.tasks) {
        // Each task is written out in its full form and read back by TskReadTaskDesc, so that
        // reader alone fills the runtime descriptor.
        isa::Bytes full = isa::writeTaskDescFull(t);
        TaskDesc d{};
        ok = ok && TskReadTaskDesc(full.data(), full.size(), &d);
        descs.push_back(d);
    }
    if (!ok) {
        RtsLogMessage("**** ERROR: Loading TaskDesc Failure ****\n");
        return false;
    }
    // The output is touched only after complete success. A null pointer turns the call into a mere
    // check of the list.
    if (pDescs)
        *pDescs = std::move(descs);
    return true;
}

bool TskLoadTaskDesc(const uint8_t* pbyList, size_t size)
{
    std::vector<TaskDesc> descs;
    // Parsing happens before the lock is taken, and a list that fails leaves the previously stored
    // one in place.
    if (!TskParseTaskDesc(pbyList, size, &descs))
        return false;
    PendingConfig& p = pending();
    std::lock_guard<std::mutex> lock(p.m);
    p.descs = std::move(descs);
    return true;
}

uint32_t TskGetParsedCount()
{
    std::lock_guard<std::mutex> lock(pending().m);
    return static_cast<uint32_t>(pending().descs.size());
}

bool TskSetIoDesc(const uint8_t* pbyData, size_t size)
{
    std::vector<isa::TaskIo> tasks;
    if (!isa::readIoDescription(pbyData, size, tasks))
        return false;
    PendingConfig& p = pending();
    std::lock_guard<std::mutex> lock(p.m);
    // The task list has to be loaded first, because the count is checked against it. For 3 parsed
    // tasks, 2 descriptions are refused while 3 or more are accepted. A refusal leaves the stored
    // lists as they were.
    if (tasks.size() < p.descs.size())
        return false;
    p.in.clear();
    p.out.clear();
    for (const isa::TaskIo& t : tasks) {
        p.in.emplace_back();
        p.out.emplace_back();
        for (const isa::IoEntry& e : t.inputs)
            p.in.back().push_back(TskIoEntry{e.offset, e.size});
        for (const isa::IoEntry& e : t.outputs)
            p.out.back().push_back(TskIoEntry{e.offset, e.size});
    }
    p.haveIo = true;
    return true;
}

void TskDropPendingConfig()
{
    PendingConfig& p = pending();
    std::lock_guard<std::mutex> lock(p.m);
    p.descs.clear();
    p.in.clear();
    p.out.clear();
    p.haveIo = false;
    // Without a download kind, TskChangeTasks leaves existing tasks as they are.
    tsk().downloadKind = 0;
}

// Checks an online change without altering anything, so it can be refused before a task is
// touched. Other download kinds and an empty task list pass, because TskChangeTasks does not go by
// the codes then.
bool TskCheckTaskUpdate()
{
    if (TskGetDownloadKind() != 2 || TskGetCount() == 0)
        return true;
    std::vector<TaskDesc> descs = parsedCopy();
    const std::vector<uint32_t>& info = TskGetUpdateInfo();
    uint32_t n = info.empty() ? 0 : info[0];
    if (n != descs.size() || info.size() < 1 + size_t(n))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t code = info[1 + i];
        // An inserted task need not exist yet, while the other operations need a task of that name
        // in the present list.
        if (code == TSK_OP_INSERT)
            continue;
        if (code > TSK_OP_UPDATE || !TskFindByName(descs[i].szName))
            return false;
    }
    return true;
}

bool TskChangeTasks()
{
    TskSchedState& s = tsk();
    uint32_t kind = s.downloadKind;
    bool ok = true;
    // A full download replaces the list. An online change without any existing task is treated the
    // same way, as there is nothing to compare with.
    if (kind == 1 || TskGetCount() == 0) {
        std::vector<TaskDesc> descs = parsedCopy();
        TskStopAllTasks();
        TskFreeTaskList();
        TskNewTaskList(descs.data(), static_cast<uint32_t>(descs.size()));
        // The new list must exist by now, because the I/O lists are filled up to its task count.
        // Code is bound next, and the tasks start last, when all of this is in place.
        applyPendingIo();
        TskBindCode();
        TskStartAllTasks();
    } else if (kind == 0) {
        RtsLogMessage("task no  change!\n");
        applyPendingIo();
        return true;
    } else {
        std::vector<uint32_t> info = TskGetUpdateInfo();
        std::vector<uint32_t> codes;
        // The announced count is limited to the codes present: a count of 5 followed by 2 codes
        // yields 2. TskUpdateTaskDesc then compares that number with the parsed list.
        if (!info.empty())
            codes.assign(info.begin() + 1, info.begin() + 1 + std::min<size_t>(info[0], info.size() - 1));
        ok = TskUpdateTaskDesc(codes);
        if (!ok)
            RtsLogMessage("task change part is error\n");
        // Runs after a failed change too, so the pending lists are not carried into the next one.
        applyPendingIo();
    }
    s.downloadKind = 0;
    return ok;
}

// Code number i belongs to parsed descriptor number i, and the steps run in that order. Some
// errors return at once and others only make the result false; steps already taken stay in effect
// in both cases.
bool TskUpdateTaskDesc(const std::vector<uint32_t>& codes)
{
    TskSchedState& s = tsk();
    std::vector<TaskDesc> descs = parsedCopy();
    if (codes.size() != descs.size()) {
        RtsLogMessage("task desc update is error, head num(%lu),but parse num is %lu \n",
                      static_cast<unsigned long>(codes.size()), static_cast<unsigned long>(descs.size()));
        return false;
    }
    bool result = true;
    std::shared_ptr<TskLstNode> kept;
    for (size_t i = 0; i < codes.size(); ++i) {
        const TaskDesc& d = descs[i];
        switch (codes[i]) {
        case TSK_OP_DELETE: {
            TskLstNode* node = TskFindByName(d.szName);
            if (!node) {
                RtsLogMessage("index(%lu), task name(%s) delete error\n", static_cast<unsigned long>(i), d.szName);
                return false;
            }
            TskWaitTaskReady(node, TSK_DELETE_WAIT_MS);
            node->bDelete = 1;
            TskDeleteTask(node);
            // In a delete directly followed by an insert, the record stays in the list and keeps
            // its position. Replacing task A by B this way puts B where A was.
            if (i + 1 < codes.size() && codes[i + 1] == TSK_OP_INSERT) {
                // The next insert takes this record over.
                kept = tskShared(node);
            } else {
                removeNode(node);
            }
            break;
        }
        case TSK_OP_INSERT: {
            std::shared_ptr<TskLstNode> node = kept;
            kept.reset();
            if (node) {
                // A record that is taken over must have neither a task id nor a thread left, or
                // its descriptor would change under a running task.
                if (node->lTaskId.load() != -1 || node->pThread) {
                    RtsLogMessage("index(%lu), task name(%s) insert  error, ptTskLstNode is NULL!\n",
                                  static_cast<unsigned long>(i), d.szName);
                    return false;
                }
                copyDesc(node->tDesc, d);
            } else {
                node = std::make_shared<TskLstNode>();
                node->byValid = 1;
                copyDesc(node->tDesc, d);
                // The lock covers the insertion alone and is released before the code is bound and
                // the task created.
                std::lock_guard<std::recursive_mutex> lock(s.listMutex);
                s.list.push_back(node);
            }
            TskBindCode();
            TskCreateTask(node.get());
            break;
        }
        case TSK_OP_UPDATE: {
            uint32_t r = TskUpdateNode(d);
            // Result 1 means that the old thread is gone and the caller has to create a new one.
            // With 0 the task simply goes on, and 255 stands for an unknown task.
            if (r == 1) {
                TskCreateTask(TskFindByName(d.szName));
            } else if (r == 255) {
                result = false;
            }
            break;
        }
        default:
            RtsLogMessage("index(%lu), task opreation code(%lu) is error\n", static_cast<unsigned long>(i),
                          static_cast<unsigned long>(codes[i]));
            result = false;
            break;
        }
    }
    // When the last task is gone, the state goes back to having no tasks, and the next
    // TskChangeTasks builds a new list.
    if (TskGetCount() == 0) {
        s.tasksCreated = false;
        s.tasksStarted = false;
        tskAskHook(PH_TASKS_DELETED, 0);
        s.codeEnabled = false;
    }
    return result;
}

uint32_t TskUpdateNode(const TaskDesc& desc)
{
    TskLstNode* node = TskFindByName(desc.szName);
    // The shared reference keeps the record alive for the rest of this method, even if it leaves
    // the list meanwhile.
    std::shared_ptr<TskLstNode> sp = tskShared(node);
    if (!sp)
        return 255;
    TskLstNode& n = *sp;
    TaskDesc& t = n.tDesc;
    if (t.ulFlags == desc.ulFlags && t.sEventArea == desc.sEventArea && t.usEventKind == desc.usEventKind &&
        t.ulEventOffset == desc.ulEventOffset) {
        // Same kind of release: the thread goes on with the new parameters.
        bool freeOrEvent = t.ulFlags & (TSK_FLAG_EVENT_EDGE | TSK_FLAG_FREERUN);
        // Event and free-running tasks store interval 0. recomputeTicks then gives free-running
        // tasks 1000000 divided by the period and the others 1.
        t.ulInterval = freeOrEvent ? 0 : desc.ulInterval;
        // The comparison needs the old priority, so it comes before the assignment below. The
        // system call is made for an existing task in multitask mode; priority 5 is passed as 37.
        if (t.ulPriority != desc.ulPriority && n.lTaskId.load() != -1 && tsk().multitask)
            SysTaskSetPriority(static_cast<uint32_t>(n.lTaskId.load()), desc.ulPriority + TSK_OS_PRIORITY_OFFSET);
        t.ulPriority = desc.ulPriority;
        t.ulWord8 = desc.ulWord8;
        t.ulWatchdogTime = desc.ulWatchdogTime;
        t.ulSensitivity = desc.ulSensitivity;
        t.ulWord32 = desc.ulWord32;
        t.ulEntryIndex = desc.ulEntryIndex;
        t.ulMode = desc.ulMode;
        t.ulWord76 = desc.ulWord76;
        t.ulTaskNumber = desc.ulTaskNumber;
        t.byStatusArea = desc.byStatusArea;
        t.usStatusOffset = desc.usStatusOffset;
        t.usStatusSize = desc.usStatusSize;
        // Works from the descriptor, so the new interval and watchdog time must already be stored.
        recomputeTicks(n);
        TskBindCode();
        return 0;
    }
    n.bDelete = 1;
    // The old task is deleted before the descriptor is overwritten, so it does not run with a
    // mixture of old and new release settings.
    TskDeleteTask(&n);
    copyDesc(n.tDesc, desc);
    TskBindCode();
    return 1;
}
