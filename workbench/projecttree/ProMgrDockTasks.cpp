// Tasks in the project tree: new, edit and delete through the task dialog,
// program entries removed and moved, and the lookups the POU commands and
// the POU import use. Task changes are announced to the hardware
// configuration (sendModifyTaskList) and the main window.

#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "CTaskDlg.h"
#include "ProTreeItems.h"

#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>

namespace {

namespace NT = vp::NodeType;

// The new, edit and delete commands for tasks share these flags. Moving or removing a program
// inside a task sets just the project and compile flags itself, so the task flag stays for changes
// to the tasks themselves.
void markTasksChanged()
{
    CAppGlobalFunc::SetTaskChanged(1);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

}  // namespace

// The index into the returned list is the tree row, the value is the position in the task's
// program list. With programs A, B (hidden) and C the result is [0, 2], so row 1 stands for list
// entry 2. Tree rows must pass through this list before they are used on GetPouList().
QList<int> CProMgrDockWin::VisibleTaskEntries(const CTask* task) const
{
    return vp::tree::ShownTaskEntries(task);
}

// --- new, edit, delete ----------------------------------------------------------------------------

void CProMgrDockWin::doNewTask()
{
    CStation* station = CAppGlobalFunc::GetStation();
    // An ID of 0 means none is left. With m_maxTasks at 8 the ninth task is refused; without
    // target information the ID alone sets the limit.
    if (!station || !m_view || !m_model)
        return;
    CTaskContainer& tasks = station->Tasks();
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // A new task needs room in the target and an identifier no task uses.
    if ((target && tasks.GetTaskList().size() >= target->m_maxTasks) || tasks.GetAnIdleID() == 0) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("任务个数超限"));
        return;
    }
    // Over the main window (centred on it), not at the screen's corner.
    CNewTaskDlg dialog(m_view->window());
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    // Read before AddTask, because the signal below hands its receivers the list as it was without
    // the new task.
    const QList<QString> before = tasks.getTaskNameList();
    const QString name = dialog.GetTaskName();
    const int type = dialog.GetTaskType();

    auto* task = new CTask;
    task->SetName(name);
    task->SetType(type);
    task->SetFlag(1);
    // State and event tasks are started by a variable, so they get its name; the other types get a
    // cycle time.
    if (type == vp::TaskType::State || type == vp::TaskType::Event)
        task->SetInnerEvent(dialog.GetEventVarName());
    else
        task->SetCycle(dialog.GetCycle());
    // The priority is kept in one byte: the mask drops higher bits, so 256 would be stored as 0.
    task->SetPriority(quint8(dialog.GetPriority() & 0xFF));
    task->SetWatchDogTime(dialog.GetWatchDogTime());
    task->SetRedundancy(dialog.IsRedundancy());
    task->SetWatchDogEnable(dialog.IsWatchDogEnable());
    task->SetID(tasks.GetAnIdleID());
    // A refused task still belongs to this method and is deleted here, before any tree item, flag
    // or signal refers to it. Once accepted, the container holds it.
    if (!tasks.AddTask(task)) {
        delete task;
        return;
    }
    // Diagnostic memory and variables come after the successful add, so a refused task has none to
    // give back.
    task->allocDiagMem();
    task->createDiagVars();
    task->SetWatchDogSensitivity(dialog.GetWatchDogSensitivity());

    // The new item goes below the task configuration node. With a task selected its parent is
    // tried, and if the result is still not that node, the node is searched from the top.
    QModelIndex parent = m_view->currentIndex();
    if (parent.data(vp::tree::NodeTypeRole).toInt() == NT::Task)
        parent = parent.parent();
    if (parent.data(vp::tree::NodeTypeRole).toInt() != NT::TaskConfig)
        parent = m_view->FindTopItemByType(NT::TaskConfig);
    // The item carries the task pointer as its data, so the pointer must stay valid for as long as
    // the item uses it.
    const QModelIndex added = m_view->AppendTreeItem(NT::Task, name, parent, QVariant::fromValue(task));
    if (added.isValid())
        m_view->expand(added);
    markTasksChanged();
    // The first argument tells the kind of change: 1 new, 2 deleted, 3 renamed. The old name is
    // empty for a new task and the new name is empty for a deleted one.
    emit sendModifyTaskList(1, before, QString(), name);
    emit sendTaskModify(1, name);
    emit sendProjectModified();
}

// The dialog is filled from the task, and the task is written only after OK. A rename is announced
// first on its own; then the comparison with the snapshot decides whether the project counts as
// modified.
void CProMgrDockWin::doEditTask()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    // The index is persistent because the dialog runs its own event loop, during which rows may
    // shift; the item's text is set through it at the end.
    const QPersistentModelIndex current = m_view->currentIndex();
    const QString name = current.data(Qt::DisplayRole).toString();
    CTask* task = station->Tasks().GetCurrentTask(name);
    if (!current.isValid() || !task)
        return;
    CEditTaskDlg dialog(name, m_view->window());
    const QList<QString> before = station->Tasks().getTaskNameList();
    // The lists are values: the snapshot shares nothing with the task, and
    // an OK without a change is no change.
    CTask snapshot;
    snapshot.taskCopy(task);

    dialog.SetEventVarName(task->GetInnerEvent());
    dialog.SetTaskType(task->GetType());
    dialog.SetCycle(task->GetCycle());
    dialog.SetWatchDogTime(task->GetWatchDogTime());
    dialog.SetPriority(task->GetPriority());
    dialog.SetRedundancy(task->IsRedundancy());
    dialog.SetWatchDogEnable(task->IsWatchDogEnable());
    dialog.SetWatchDogSensitivity(task->GetWatchDogSensitivity());
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;

    const QString oldName = task->GetName();
    const QString newName = dialog.GetTaskName();
    const int type = dialog.GetTaskType();
    task->SetName(newName);
    task->SetType(type);
    task->SetFlag(1);
    task->SetPriority(quint8(dialog.GetPriority() & 0xFF));
    // Only the field that belongs to the chosen type is written. A cyclic task turned into an
    // event task keeps its old cycle time.
    if (type == vp::TaskType::Cyclic)
        task->SetCycle(dialog.GetCycle());
    else if (type == vp::TaskType::State || type == vp::TaskType::Event)
        task->SetInnerEvent(dialog.GetEventVarName());
    task->SetWatchDogEnable(dialog.IsWatchDogEnable());
    // With the watchdog switched off, time and sensitivity keep their former values, and the
    // dialog offers them again at the next edit.
    if (dialog.IsWatchDogEnable()) {
        task->SetWatchDogTime(dialog.GetWatchDogTime());
        task->SetWatchDogSensitivity(dialog.GetWatchDogSensitivity());
    }
    task->SetRedundancy(dialog.IsRedundancy());

    // A change of letter case alone is not a rename here: "Main" to "MAIN" skips this block and is
    // left to the comparison below.
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0) {
        task->modDiagVarsDesc();
        station->Tasks().GetIDMap().insert(task->GetID(), newName);
        emit sendModifyTaskList(3, before, oldName, newName);
        emit sendTaskModify(3, newName);
        // The debugger's task is remembered by name, so the name has to follow the rename or it
        // would point to no task.
        if (station->DebugTaskName() == oldName)
            station->DebugTaskName() = newName;
        CAppGlobalFunc::GlobalVarGroupChanged(QStringList{QStringLiteral("TaskDiagGroup")});
    }
    // A true result stands for a difference from the snapshot, which was filled before the setters
    // ran.
    if (task->taskCompare(&snapshot)) {
        markTasksChanged();
        vp::tree::SetItemTexts(m_model, current, newName);
        emit sendProjectModified();
    }
}

void CProMgrDockWin::doDelTask()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    if (vp::tree::ConfirmDelete(vp::tree::DeleteQuestion())) {
        // The list of names and the task's name are read before the removal, since afterwards the
        // row and the task are gone and the signals still need both.
        const QList<QString> before = station->Tasks().getTaskNameList();
        const QString name = m_view->currentIndex().data(Qt::DisplayRole).toString();
        if (RemoveCurrentItemOfType(NT::Task)) {
            markTasksChanged();
            emit sendModifyTaskList(2, before, name, QString());
            emit sendDeviceModify(CAppGlobalFunc::GetProjectName(), true);
            emit sendTaskModify(2, name);
        }
        if (station->DebugTaskName() == name)
            station->DebugTaskName().clear();
    }
    emit sendProjectModified();
}

// Takes the program out of the task without a question; the POU itself stays in the project. The
// flags and the signal are set by the removal.
void CProMgrDockWin::doDelTaskPou()
{
    RemoveCurrentItemOfType(NT::TaskProgram);
}

// --- removal by node type ----------------------------------------------------------------------

bool CProMgrDockWin::RemoveCurrentItemOfType(int nodeType)
{
    // The caller names the node type and must make sure that the current item is of that type; it
    // is not compared here. The project data is changed first, the tree row goes last, and false
    // means that the row was left in place.
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model || !station)
        return false;
    // The item of the start: the removals may make another item current.
    const QPersistentModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    bool removed = false;
    switch (nodeType) {
    case NT::Task:
        station->Tasks().DeleteTaskByName(current.data(Qt::DisplayRole).toString());
        removed = true;
        break;
    case NT::TaskProgram: {
        // Program rows show a type suffix, as in "Main(PRG)", while the task's list holds the bare
        // name.
        const QString taskName = RemoveTypeSuffix(current.parent().data(Qt::DisplayRole).toString());
        const QString program = RemoveTypeSuffix(current.data(Qt::DisplayRole).toString());
        CTask* task = taskName.isEmpty() || program.isEmpty() ? nullptr : station->Tasks().GetCurrentTask(taskName);
        if (task) {
            // The entry of this row (hidden programs have none), else the
            // first of that name; a name in another letter case still names
            // the program.
            QStringList& list = task->GetPouList();
            const QList<int> rows = VisibleTaskEntries(task);
            // A row without a shown entry gives -1 instead of an index out of range. Going by row
            // matters when a program is listed twice: with [A, B, A] and row 2, position 2 is
            // removed and not the first A.
            int at = rows.value(current.row(), -1);
            if (at < 0 || list.at(at).compare(program, Qt::CaseInsensitive) != 0)
                at = list.indexOf(program);
            // Runs only if the two searches before it found nothing, and ends at the first match
            // because "at" is part of the loop's condition.
            for (int i = 0; at < 0 && i < list.size(); ++i)
                if (list.at(i).compare(program, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at >= 0)
                list.removeAt(at);
        }
        // The row is removed even if no list entry matched, so that the tree does not keep a
        // program the task does not have.
        removed = true;
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        CAppGlobalFunc::SetCompileProjectFlag(0);
        emit sendProjectModified();
        break;
    }
    case NT::PouFolder: removed = DeleteFolderItem(current); break;
    case NT::Pou: removed = DeletePouItem(current); break;
    case NT::SfcAction: removed = DeleteActionItem(current); break;
    default: return false;
    }
    // The persistent index turns invalid if one of the deletions above already took the row away,
    // which prevents a neighbour from being removed in its place.
    if (removed && current.isValid())
        m_model->removeRow(current.row(), current.parent());
    return removed;
}

// --- lookups the POU commands and the import use ------------------------------------------------

QModelIndexList CProMgrDockWin::FindTasksOfProgram(const QString& programName) const
{
    // The search goes over the tree's rows, so a program the tree does not show is not found. The
    // indexes are plain ones and must be used before the model changes.
    QModelIndexList tasks;
    const QModelIndex config = m_view ? m_view->FindTopItemByType(NT::TaskConfig) : QModelIndex();
    if (!m_model || !config.isValid())
        return tasks;
    for (int t = 0; t < m_model->rowCount(config); ++t) {
        const QModelIndex task = m_model->index(t, 0, config);
        for (int row = 0; row < m_model->rowCount(task); ++row) {
            const QString text = m_model->index(row, 0, task).data(Qt::DisplayRole).toString();
            if (RemoveTypeSuffix(text).compare(programName, Qt::CaseInsensitive) == 0) {
                // One hit is enough: a task that runs the program twice is still returned once.
                tasks.append(task);
                break;
            }
        }
    }
    return tasks;
}

// Changes the program lists only. Tree rows, project flags and signals are left to the caller, and
// the name must come without a type suffix.
void CProMgrDockWin::RemovePouFromTasks(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Every entry that names the POU goes, in whatever letter case it was
    // written: none may name a POU that is gone.
    for (CTask* task : station->Tasks().GetTaskList()) {
        QStringList& list = task->GetPouList();
        // Counting down keeps the positions still to be visited unchanged when an entry is
        // removed.
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
                list.removeAt(i);
    }
}

// --- program order --------------------------------------------------------------------------------

void CProMgrDockWin::doUpPou()
{
    MovePouInTask(-1);
}

void CProMgrDockWin::doDownPou()
{
    MovePouInTask(+1);
}

// A step of -1 moves the program up, +1 down. The task's list is changed first and the tree
// follows only if that succeeded, so both keep the same order.
void CProMgrDockWin::MovePouInTask(int step)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model || !CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const QModelIndex parent = current.parent();
    // The first program cannot go up, the last not down.
    if ((step < 0 && row <= 0) || (step > 0 && row >= m_model->rowCount(parent) - 1))
        return;
    CTask* task = station->Tasks().GetCurrentTask(RemoveTypeSuffix(parent.data(Qt::DisplayRole).toString()));
    if (!task)
        return;
    // Rows are the entries the tree shows; hidden programs keep their place
    // between them. The model's move puts the entry at the place of its
    // shown neighbour.
    const QList<int> rows = VisibleTaskEntries(task);
    // With programs A, B (hidden) and C the rows are [0, 2]; moving C up from row 1 calls
    // movePou(2, 0). The lower bound of row + step was checked above.
    if (row + step >= rows.size() || row >= rows.size() || !task->movePou(rows.at(row), rows.at(row + step)))
        return;
    // Both branches lift the lower row over the upper one. Moving row 2 down is done by moving row
    // 3 before row 2, since in Qt's numbering a move of row 2 to place 3 under the same parent
    // changes nothing.
    if (step < 0)
        m_view->moveRows(parent, row, row, parent, row - 1);
    else
        m_view->moveRows(parent, row + 1, row + 1, parent, row);
    m_view->update(parent);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    emit sendProjectModified();
}
