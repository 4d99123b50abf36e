/*
 * Keeps the tasks of a project: each CTask holds its run settings, its ordered program list and
 * the names and memory offset of its diagnostic variables. CTaskContainer owns the tasks and finds
 * them by name key, with m_ids recording the IDs in use. The diagnostic variables live in one
 * shared global group of the station; kDiagItems fixes their names, types and offsets, and
 * creation, lookup and the version check work from that table. Saving writes fields in a fixed
 * order that loading must repeat, and a loaded task enters the container through the same AddTask
 * checks as one handed in by a caller.
 */
#include <projdata/CTask.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <QDataStream>
#include <QSet>

#include <iterator>

namespace {

// Task, variable and type names in this code are compared through this key rather than as raw
// text.
QString key(const QString& name)
{
    return vp::nameKey(name);
}

const char* const kDiagGroup = "TaskDiagGroup";
// Must cover the last entry of kDiagItems: SumCycle is a four-byte UDINT at offset 20, so the
// record ends at 24. It is also the step between the slots of two tasks.
constexpr int kDiagRecordSize = 24;

// The status record the runtime writes after every measured cycle of a task
// (little-endian, times in ms); one variable per field, at the field's offset.
struct DiagItem {
    const char* suffix;
    const char* type;
    qint8 typeId;
    int offset;
    const char* comment;
};
// The order matters as well as the content: checkDiagnoseVersion compares m_diagVars with this
// table index by index. The %1 in each comment text is replaced by the task name.
constexpr DiagItem kDiagItems[] = {
    {"Status", "INT", vp::TypeId::Int, CTask::kDiagStatusOffset, "任务%1状态"},
    {"Reaction", "INT", vp::TypeId::Int, 2, "任务%1最后异常的错误响应"},
    {"Count", "UDINT", vp::TypeId::UDInt, CTask::kDiagCountOffset, "任务%1执行次数"},
    {"Cycle", "UDINT", vp::TypeId::UDInt, 8, "任务%1上次周期(ms)"},
    {"MinCycle", "UDINT", vp::TypeId::UDInt, 12, "任务%1最小周期(ms)"},
    {"MaxCycle", "UDINT", vp::TypeId::UDInt, 16, "任务%1最大周期(ms)"},
    {"SumCycle", "UDINT", vp::TypeId::UDInt, 20, "任务%1周期总和(ms)"},
};

// Task "Main" with suffix "Count" gives "Main_Count". Both arguments go into one arg call, so a
// "%2" inside a task name is not taken for a placeholder.
QString diagVarName(const QString& task, const DiagItem& item)
{
    return QStringLiteral("%1_%2").arg(task, QLatin1String(item.suffix));
}

// Returns null without a station. With create false a missing group also gives null, so mere
// queries and deletions do not bring the group into being.
CGlobalVarContainer* diagGroup(bool create)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return nullptr;
    CGlobalVarContainer* group = station->GetDBContainer().GroupMap().value(key(QLatin1String(kDiagGroup)));
    if (!group && create)
        group = CAppGlobalFunc::NewGlobalVarGroup(QLatin1String(kDiagGroup), true);
    return group;
}

}  // namespace

// --- CTask ---------------------------------------------------------------------------

void CTask::addPou(const QString& name, int pos)
{
    // A position outside the list means append. With three programs, position 3 inserts at the
    // end, and -1 or 7 end up there too.
    if (pos < 0 || pos > m_programs.size())
        m_programs.append(name);
    else
        m_programs.insert(pos, name);
}

// On a bad position name keeps its old value, so callers must test the result first.
bool CTask::takeAtPou(int pos, QString& name)
{
    if (pos < 0 || pos >= m_programs.size())
        return false;
    name = m_programs.takeAt(pos);
    return true;
}

bool CTask::movePou(int from, int to)
{
    if (from < 0 || from >= m_programs.size() || to < 0 || to >= m_programs.size() || from == to)
        return false;
    // The target is the index after the move: A, B, C with from 0 and to 2 becomes B, C, A. Equal
    // positions were refused above, so true means that the order changed.
    m_programs.move(from, to);
    return true;
}

void CTask::allocDiagMem()
{
    // The lowest free 24-byte slot among the other tasks' records.
    QSet<int> used;
    // Tasks with a negative offset hold no slot and are passed over, as is this task, which may
    // therefore get its own old slot again.
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const CTask* t : station->Tasks().GetTaskList())
            if (t != this && t->m_diagOffset >= 0)
                used.insert(t->m_diagOffset);
    int offset = 0;
    // With 0, 24 and 72 taken the search stops at 48. It ends because the set is finite.
    while (used.contains(offset))
        offset += kDiagRecordSize;
    m_diagOffset = offset;
}

void CTask::createDiagVars()
{
    CGlobalVarContainer* group = diagGroup(true);
    if (!group)
        return;
    // m_diagVars holds the names under which the variables were created, which may carry an
    // earlier task name. They have to be removed by these stored names before the list is refilled
    // from m_name.
    for (const QString& name : qAsConst(m_diagVars))
        group->RemoveVar(name, true);
    m_diagVars.clear();
    for (const DiagItem& item : kDiagItems) {
        const QString name = diagVarName(m_name, item);
        auto* var = new CBaseDB(name, QLatin1String(item.type), item.typeId);
        var->SetAccess(true);
        var->SetComment(QString::fromUtf8(item.comment).arg(m_name));
        var->SetInitValue(QStringLiteral("0"));
        var->SetRefID(vp::Area::S);
        // A name is recorded once the group has accepted the variable. A refused one leaves the
        // list shorter than kDiagItems, which checkDiagnoseVersion then reports as incomplete.
        if (group->AddCommonVar(var, true))
            m_diagVars.append(name);
    }
}

void CTask::modDiagVarsDesc()
{
    // A task without diagnostic variables stays without them: neither the group nor the variables
    // are created here, they are only rebuilt where they exist.
    CGlobalVarContainer* group = diagGroup(false);
    if (!group || m_diagVars.isEmpty())
        return;
    // The variables follow the task's (new) name and the current record.
    createDiagVars();
}

// Returns 1 with the record's place in area S, or 0 with the three outputs untouched when the task
// has no diagnostic variables.
int CTask::getDiagInfor(int& offset, int& size, int& area) const
{
    if (m_diagVars.isEmpty())
        return 0;
    offset = m_diagOffset;
    size = kDiagRecordSize;
    area = vp::Area::S;
    return 1;
}

// Gives the offset inside the record, not in the area; the task's own m_diagOffset is not added.
// For task "Main" the name "Main_Cycle" yields 8, and a name outside the table yields -1.
int CTask::diagVarOffset(const QString& name) const
{
    const QString k = key(name);
    for (const DiagItem& item : kDiagItems)
        if (key(diagVarName(m_name, item)) == k)
            return item.offset;
    return -1;
}

// True means that there is nothing to update, either because the set matches or because the task
// has none. False is returned even after a successful rebuild, so it tells the caller that the old
// set was outdated.
bool CTask::checkDiagnoseVersion(bool remake)
{
    // Projects saved with another set (an earlier list of six UDINT words in
    // µs) would show misplaced values: names and types must be the record's.
    CGlobalVarContainer* group = diagGroup(false);
    // The size test comes first and guards the kDiagItems[i] access in the loop, which stops at
    // the first mismatch.
    bool complete = group && m_diagVars.size() == int(std::size(kDiagItems));
    for (int i = 0; complete && i < m_diagVars.size(); ++i) {
        const CBaseDB* var = key(m_diagVars.at(i)) == key(diagVarName(m_name, kDiagItems[i]))
                                 ? group->FindVarByName(m_diagVars.at(i))
                                 : nullptr;
        complete = var && var->GetTypeID() == kDiagItems[i].typeId &&
                   key(var->GetType()) == key(QLatin1String(kDiagItems[i].type));
    }
    if (complete || m_diagVars.isEmpty())
        return true;
    if (remake)
        createDiagVars();
    return false;
}

// Copies identity as well: name, ID and diagnostic slot are the source's afterwards. A container
// that holds the source would refuse the copy in AddTask until both name and ID are changed.
void CTask::taskCopy(const CTask* o)
{
    if (!o || o == this)
        return;
    m_name = o->m_name;
    m_type = o->m_type;
    m_flag = o->m_flag;
    m_cycle = o->m_cycle;
    m_innerEvent = o->m_innerEvent;
    m_id = o->m_id;
    m_priority = o->m_priority;
    m_watchdogTime = o->m_watchdogTime;
    m_watchdogEnabled = o->m_watchdogEnabled;
    m_redundancy = o->m_redundancy;
    m_sensitivity = o->m_sensitivity;
    m_programs = o->m_programs;
    m_diagVars = o->m_diagVars;
    m_diagOffset = o->m_diagOffset;
}

// True means different, and a null task counts as different. The diagnostic names and offset are
// left out, so a change in those alone is not seen as a change of the task.
bool CTask::taskCompare(const CTask* o) const
{
    if (!o)
        return true;
    return m_name != o->m_name || m_type != o->m_type || m_flag != o->m_flag || m_cycle != o->m_cycle ||
           m_innerEvent != o->m_innerEvent || m_id != o->m_id || m_priority != o->m_priority ||
           m_watchdogTime != o->m_watchdogTime || m_watchdogEnabled != o->m_watchdogEnabled ||
           m_redundancy != o->m_redundancy || m_sensitivity != o->m_sensitivity || m_programs != o->m_programs;
}

// The field order and widths are the stored format, and load reads them back one for one. The
// flags go out as one byte each, and the offset as a fixed 32-bit value.
void CTask::save(QDataStream& s) const
{
    s << m_name << m_type << m_flag << m_cycle << m_innerEvent << m_id << m_priority << m_watchdogTime
      << quint8(m_watchdogEnabled ? 1 : 0) << quint8(m_redundancy ? 1 : 0) << m_sensitivity << m_programs
      << m_diagVars << qint32(m_diagOffset);
}

// Strings and numbers are read straight into the members, so after a false result the task may be
// half filled. The container's load deletes such a task.
bool CTask::load(QDataStream& s)
{
    quint8 watchdog = 0, redundancy = 0;
    qint32 diagOffset = -1;
    s >> m_name >> m_type >> m_flag >> m_cycle >> m_innerEvent >> m_id >> m_priority >> m_watchdogTime >> watchdog >>
        redundancy >> m_sensitivity;
    // The lists were written as a count followed by the strings. Reading them by hand lets
    // readCount check the count before the loop relies on it.
    for (QStringList* list : {&m_programs, &m_diagVars}) {
        list->clear();
        qint32 n = 0;
        if (!vp::readCount(s, n, 4))
            return false;
        for (qint32 i = 0; i < n; ++i) {
            QString name;
            s >> name;
            list->append(name);
        }
    }
    s >> diagOffset;
    if (s.status() != QDataStream::Ok)
        return false;
    // The stream can be intact and its content still unusable: a name with an empty key could
    // never be found, and the type must lie between Cyclic and FreeRunning.
    if (key(m_name).isEmpty() || m_type < vp::TaskType::Cyclic || m_type > vp::TaskType::FreeRunning) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    m_watchdogEnabled = watchdog != 0;
    m_redundancy = redundancy != 0;
    m_diagOffset = diagOffset;
    return true;
}

// --- CTaskContainer --------------------------------------------------------------------

CTaskContainer::~CTaskContainer()
{
    Clear();
}

// The container owns its tasks, so pointers obtained from it dangle after this call.
void CTaskContainer::Clear()
{
    qDeleteAll(m_tasks);
    m_tasks.clear();
    m_ids.clear();
}

CTask* CTaskContainer::GetCurrentTask(const QString& name) const
{
    const QString k = key(name);
    for (CTask* task : m_tasks)
        if (key(task->GetName()) == k)
            return task;
    return nullptr;
}

// Returns the lowest free ID from 1 up, or 0 when none is left. IDs 1, 2 and 4 in use give 3.
quint16 CTaskContainer::GetAnIdleID() const
{
    QSet<quint16> used;
    for (const CTask* task : m_tasks)
        used.insert(task->GetID());
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
        used.insert(it.key());
    // The counter is wider than the ID on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (quint32 id = 1; id <= 0xFFFF; ++id)
        if (!used.contains(quint16(id)))
            return quint16(id);
    return 0;
}

QList<QString> CTaskContainer::getTaskNameList() const
{
    QList<QString> names;
    for (const CTask* task : m_tasks)
        names.append(task->GetName());
    return names;
}

bool CTaskContainer::DeleteTaskByName(const QString& name)
{
    CTask* task = GetCurrentTask(name);
    if (!task)
        return false;
    // The variable names are read from the task, so this has to happen before the task is deleted.
    if (CGlobalVarContainer* group = diagGroup(false))
        for (const QString& var : task->GetDiagVarList())
            group->RemoveVar(var, true);
    m_ids.remove(task->GetID());
    m_tasks.removeAll(task);
    delete task;
    return true;
}

// Null means an empty name, a name already taken or no free ID. The returned task belongs to the
// container.
CTask* CTaskContainer::CreateMCTask(const QString& name)
{
    if (key(name).isEmpty() || GetCurrentTask(name))
        return nullptr;
    const quint16 id = GetAnIdleID();
    if (id == 0)
        return nullptr;
    auto* task = new CTask;
    task->SetName(name.trimmed());
    task->SetID(id);
    m_tasks.append(task);
    m_ids.insert(id, task->GetName());
    return task;
}

// Takes ownership only when it returns true; after false the caller still has to delete the task.
// Name key and ID must both be new here, and ID 0 is reserved for "none".
bool CTaskContainer::AddTask(CTask* task)
{
    if (!task || key(task->GetName()).isEmpty() || GetCurrentTask(task->GetName()) || task->GetID() == 0)
        return false;
    for (const CTask* t : qAsConst(m_tasks))
        if (t->GetID() == task->GetID())
            return false;
    m_tasks.append(task);
    m_ids.insert(task->GetID(), task->GetName());
    return true;
}

void CTaskContainer::save(QDataStream& s) const
{
    s << qint32(m_tasks.size());
    for (const CTask* task : m_tasks)
        task->save(s);
}

// Existing tasks are dropped before anything is read. After a failure the tasks read so far
// remain, and the stream is marked corrupt even if the cause was a duplicate name or ID.
bool CTaskContainer::load(QDataStream& s)
{
    Clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, 40))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        auto* task = new CTask;
        if (!task->load(s) || !AddTask(task)) {
            delete task;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return true;
}

void CTaskContainer::swap(CTaskContainer& other)
{
    m_tasks.swap(other.m_tasks);
    m_ids.swap(other.m_ids);
}
