// Tasks through the tree: new, edited and deleted tasks with their signals,
// the hardware's protocols following them, program entries removed, moved
// in by "追加", the lookups of the POU import; and the task dialog's rules.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/CTaskDlg.h"
#include "projecttree/ProTreeItems.h"

#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <testsupport/HwTestNodes.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>

using tctest::Bench;
using tctest::child;

namespace {

// Part of the question that both deleting tests answer, one with No and then Yes, the other with
// Yes.
const QString kConfirm = QStringLiteral("删除之后不可恢复");

// Flattens one emission into a line of text, so that a whole signal can be compared with one
// literal. Arguments are joined by single spaces and an empty one still takes its place: 1, the
// list T1, an empty old name and Fast become "1 [T1]  Fast" with two spaces, and an empty last
// argument leaves a trailing space.
QString call(const QList<QVariant>& args)
{
    QStringList parts;
    // A QList<QString> argument has no plain text of its own, so it is recognised by its meta-type
    // id and written as its elements in brackets, joined by commas.
    for (const QVariant& a : args)
        parts << (a.userType() == qMetaTypeId<QList<QString>>()
                      ? QLatin1Char('[') + QStringList(a.value<QList<QString>>()).join(QLatin1Char(',')) + QLatin1Char(']')
                      : a.toString());
    return parts.join(QLatin1Char(' '));
}

// Reads and empties the spy, so the next call reports only what was emitted since this one. A
// second call without new signals therefore gives an empty list.
QStringList calls(QSignalSpy& spy)
{
    QStringList list;
    // qAsConst picks the const iterators, so the loop cannot detach and copy the spy's list.
    for (const QList<QVariant>& args : qAsConst(spy))
        list << call(args);
    spy.clear();
    return list;
}

// Names of the station's variables in the group stored under the upper-case key TASKDIAGGROUP. A
// station without that group gives an empty list, just as an empty group does.
QStringList diagVars(CStation* s)
{
    QStringList names;
    if (const CGlobalVarContainer* g = s->GroupMap().value(QStringLiteral("TASKDIAGGROUP")))
        for (const CBaseDB* v : g->GetVarList())
            names << v->GetName();
    return names;
}

// A bench with the four announcements of the tree's dock recorded. The spies are initialised after
// the Bench base, which is what makes dock usable here; signals sent while the base is being built
// are not counted. The inherited constructors let a test pass a callback that changes the project
// first.
struct Tasks : Bench {
    QSignalSpy list{dock, &CProMgrDockWin::sendModifyTaskList};
    QSignalSpy task{dock, &CProMgrDockWin::sendTaskModify};
    QSignalSpy device{dock, &CProMgrDockWin::sendDeviceModify};
    QSignalSpy modified{dock, &CProMgrDockWin::sendProjectModified};
    using Bench::Bench;
};

}  // namespace

// Creates a task through the dialog, then compares the stored task, its tree item and the signals,
// and finally tries again at the target's limit. A dialog's handler is registered before the
// command because the dialog runs inside doNewTask(): the task is looked up right after that call
// returns.
TEST(TaskCommands, NewTaskWithItsSignalsAndTheLimit)
{
    Tasks t;
    CStation* s = t.b.station();
    ASSERT_TRUE(t.select(QStringLiteral("T1")));
    t.ui.expectDialog(QStringLiteral("CNewTaskDlg"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新建任务"));
        auto* ok = child<QPushButton>(d, "ok");
        // A new task starts without a usable name, so OK is disabled until one is typed.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(child<QSpinBox>(d, "levelcomboBox")->value(), 31);
        pttest::typeInto(child<QLineEdit>(d, "taskNameLine"), QStringLiteral("Fast"));
        EXPECT_TRUE(ok->isEnabled());
        // The dialog's times are stored multiplied by 1000: 20 typed here becomes a cycle of
        // 20000, and 100 for the watchdog becomes 100000. Priority and sensitivity are stored as
        // typed.
        child<QSpinBox>(d, "runCycleSpinBox")->setValue(20);
        child<QSpinBox>(d, "levelcomboBox")->setValue(5);
        child<QCheckBox>(d, "checkBox")->setChecked(true);
        child<QSpinBox>(d, "watchspinBox")->setValue(100);
        child<QSpinBox>(d, "watchspinBox_2")->setValue(3);
        tctest::shoot(d, "workbench_NewTaskDialog");
        ok->click();
        return QDialog::Accepted;
    });
    t.dock->doNewTask();
    CTask* fast = s->Tasks().GetCurrentTask(QStringLiteral("Fast"));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->GetType(), vp::TaskType::Cyclic);
    EXPECT_EQ(fast->GetCycle(), 20000);
    EXPECT_EQ(fast->GetPriority(), 5);
    EXPECT_TRUE(fast->IsWatchDogEnable());
    EXPECT_EQ(fast->GetWatchDogTime(), 100000);
    EXPECT_EQ(fast->GetWatchDogSensitivity(), 3);
    EXPECT_EQ(fast->GetFlag(), 1);
    // The new task needs an ID that is neither zero nor T1's, and the station's ID map must lead
    // from it to the name.
    EXPECT_NE(fast->GetID(), 0);
    EXPECT_NE(fast->GetID(), s->Tasks().GetCurrentTask(QStringLiteral("T1"))->GetID());
    EXPECT_EQ(s->Tasks().GetIDMap().value(fast->GetID()), QStringLiteral("Fast"));
    // The group must hold as many names containing "Fast_" as the task has diagnosis variables.
    // The check that the task's own list is not empty keeps this from passing as zero equals zero.
    EXPECT_EQ(diagVars(s).filter(QStringLiteral("Fast_")).size(), fast->GetDiagVarList().size());
    EXPECT_FALSE(fast->GetDiagVarList().isEmpty());
    // Its item: the last task, current, with the task as data.
    EXPECT_EQ(t.rows(QStringLiteral("任务配置")), QStringList({QStringLiteral("T1"), QStringLiteral("Fast")}));
    EXPECT_EQ(t.view->currentIndex().data(vp::tree::DataRole).value<CTask*>(), fast);
    // The arguments are the kind of change (1 new, 2 deleted, 3 renamed), the task names as they
    // were before the change, the old name and the new one. Fast is therefore missing from the
    // bracketed list, and the old name is empty.
    EXPECT_EQ(calls(t.list), QStringList{QStringLiteral("1 [T1]  Fast")});
    EXPECT_EQ(calls(t.task), QStringList{QStringLiteral("1 Fast")});
    EXPECT_EQ(t.modified.size(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetTaskChanged(), 1);

    // At the target's limit: the box, never the dialog.
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // The target's settings are reached through a global, so the limit is kept and put back for
    // the tests that follow. Setting it to the present number of tasks, 2, makes the next new task
    // one too many.
    const quint16 limit = target->m_maxTasks;
    target->m_maxTasks = quint16(s->Tasks().GetTaskList().size());
    t.ui.expectMessage(QStringLiteral("任务个数超限"), vp::ui::Ok);
    t.dock->doNewTask();
    target->m_maxTasks = limit;
    EXPECT_EQ(s->Tasks().GetTaskList().size(), 2);

    EXPECT_EQ(t.savedDifference(), QString());
}

// Three edits of one task, each starting from what the last one left: T1 stays T1, then becomes
// t1, then Slow. The order matters, because the later expectations name the spelling stored by the
// step before.
TEST(TaskCommands, EditCarriesTheNameAndTheDebugTaskAndAnUnchangedOkChangesNothing)
{
    Tasks t;
    CStation* s = t.b.station();
    s->DebugTaskName() = QStringLiteral("T1");
    // Connected before the first edit, so it may collect announcements from all three; the check
    // at the end looks at the last one.
    QSignalSpy groups(s, &CStation::notifyGlobalVarGroupChanged);
    ASSERT_TRUE(t.select(QStringLiteral("T1")));

    // OK without a change: nothing changed, nothing announced.
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    t.ui.expectDialog(QStringLiteral("CEditTaskDlg"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("任务配置"));
        EXPECT_EQ(child<QLineEdit>(d, "taskNameLine")->text(), QStringLiteral("T1"));
        EXPECT_EQ(child<QSpinBox>(d, "runCycleSpinBox")->value(), 10);
        // The task's own name must not count as already taken, or an edit that leaves the name
        // alone could never be confirmed.
        EXPECT_TRUE(child<QPushButton>(d, "ok")->isEnabled());
        tctest::shoot(d, "workbench_EditTaskDialog");
        child<QPushButton>(d, "ok")->click();
        return QDialog::Accepted;
    });
    t.dock->doEditTask();
    // The flag was set to 0 just before the dialog, so a 0 here shows that this OK left it alone.
    EXPECT_EQ(t.modified.size(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);

    // Another letter case only: the stored name and the item change, no
    // rename is announced, the diagnosis variables stay.
    const QStringList diagBefore = diagVars(s);
    t.ui.expectDialog(QStringLiteral("CEditTaskDlg"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "taskNameLine"), QStringLiteral("t1"));
        EXPECT_TRUE(child<QPushButton>(d, "ok")->isEnabled());
        child<QPushButton>(d, "ok")->click();
        return QDialog::Accepted;
    });
    t.dock->doEditTask();
    // Read by position and not through GetCurrentTask(), so that the stored spelling itself is
    // compared.
    EXPECT_EQ(s->Tasks().GetTaskList().first()->GetName(), QStringLiteral("t1"));
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("t1"));
    EXPECT_TRUE(calls(t.list).isEmpty());
    EXPECT_EQ(diagVars(s), diagBefore);
    EXPECT_EQ(t.modified.size(), 1);
    // Empties the count, which the change of letter case brought to 1.
    t.modified.clear();

    // A new name: announced, the diagnosis variables and the debug task
    // follow.
    s->DebugTaskName() = QStringLiteral("t1");
    t.ui.expectDialog(QStringLiteral("CEditTaskDlg"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "taskNameLine"), QStringLiteral("Slow"));
        child<QSpinBox>(d, "runCycleSpinBox")->setValue(50);
        child<QPushButton>(d, "ok")->click();
        return QDialog::Accepted;
    });
    t.dock->doEditTask();
    // From here the lookup goes by the new name; the assertion stops the test before a null task
    // would be used.
    CTask* slow = s->Tasks().GetCurrentTask(QStringLiteral("Slow"));
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->GetCycle(), 50000);
    // The list again holds the names before the change, so it shows t1 and not Slow.
    EXPECT_EQ(calls(t.list), QStringList{QStringLiteral("3 [t1] t1 Slow")});
    EXPECT_EQ(calls(t.task), QStringList{QStringLiteral("3 Slow")});
    EXPECT_EQ(s->DebugTaskName(), QStringLiteral("Slow"));
    // Both halves are needed: no variable may keep the old prefix, and the new prefix must appear
    // once for each variable of the task.
    EXPECT_TRUE(diagVars(s).filter(QStringLiteral("t1_")).isEmpty());
    EXPECT_EQ(diagVars(s).filter(QStringLiteral("Slow_")).size(), slow->GetDiagVarList().size());
    // The announcement carries the group's name in mixed case, while diagVars() finds the group
    // under an upper-case key.
    EXPECT_EQ(groups.takeLast().at(0).value<QList<QString>>(), QList<QString>{QStringLiteral("TaskDiagGroup")});
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Slow"));
    // The ID map must follow the rename, or a lookup by ID would still give t1.
    EXPECT_EQ(s->Tasks().GetIDMap().value(slow->GetID()), QStringLiteral("Slow"));

    EXPECT_EQ(t.savedDifference(), QString());
}

// Answers the question first with No and then with Yes on the same selected task. The No step must
// leave T1 in place, since the Yes step has nothing to delete otherwise.
TEST(TaskCommands, DeleteAsksAndAnnouncesAndClearsTheDebugTask)
{
    Tasks t;
    CStation* s = t.b.station();
    s->DebugTaskName() = QStringLiteral("T1");
    ASSERT_TRUE(t.select(QStringLiteral("T1")));
    // No: nothing removed, still announced as a possible change.
    t.ui.expectMessage(kConfirm, vp::ui::No);
    t.dock->doDelTask();
    EXPECT_NE(s->Tasks().GetCurrentTask(QStringLiteral("T1")), nullptr);
    EXPECT_EQ(t.modified.size(), 1);
    // The task list is announced only for a real deletion, although the project was already
    // reported as modified.
    EXPECT_TRUE(calls(t.list).isEmpty());

    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelTask();
    EXPECT_EQ(s->Tasks().GetCurrentTask(QStringLiteral("T1")), nullptr);
    EXPECT_TRUE(t.rows(QStringLiteral("任务配置")).isEmpty());
    // The new name is empty for a deletion, which leaves the space at the end. T1 is still in the
    // brackets because they show the state before the change.
    EXPECT_EQ(calls(t.list), QStringList{QStringLiteral("2 [T1] T1 ")});
    EXPECT_EQ(calls(t.task), QStringList{QStringLiteral("2 T1")});
    // The bool argument is turned into the word true by QVariant.
    EXPECT_EQ(calls(t.device), QStringList{QStringLiteral("Demo true")});
    // The debug task was T1; its name must be emptied, or it would go on naming a task that no
    // longer exists.
    EXPECT_EQ(s->DebugTaskName(), QString());
    EXPECT_TRUE(diagVars(s).filter(QStringLiteral("T1_")).isEmpty());

    EXPECT_EQ(t.savedDifference(), QString());
}

// A protocol of the station's hardware bound to a task follows it when the
// tree renames or deletes the task: its binding and its open page's
// selector, as the tree tells every node.
TEST(TaskCommands, AProtocolFollowsARenamedAndADeletedTask)
{
    Tasks t;
    CStation* s = t.b.station();
    vp::test::registerTestNodes();
    // A small hardware tree is built on the bench's station: a CPU, a port below it and a bus
    // below the port. The bus is the node bound to T1, and all of them have to be registered in
    // the container's data to take part.
    QHWContainer hw(s);
    auto* cpu = new vp::test::CTstCpu;
    auto* port = new vp::test::CTstPort(cpu);
    auto* bus = new vp::test::CTstBus(port);
    bus->taskRule = true;
    bus->setIECTaskName(QStringLiteral("T1"));
    // The list's element type brings the three different node classes to CUnknown*, so one loop
    // can give each its frame container and register it under its object ID.
    for (CUnknown* n : QList<CUnknown*>{cpu, port, bus}) {
        n->setFrameContainer(hw.frameContainer());
        hw.dataContainer()->addAModule(n->ObjectID(), n);
    }
    QTabWidget tabs;
    // The page is opened before the rename, so the checks below are on a selector already on
    // screen that has to be refreshed, not on one filled afterwards.
    ASSERT_TRUE(bus->onOpenModule(&tabs, QString(), -1));
    auto* box = tabs.widget(0)->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("T1"));

    ASSERT_TRUE(t.select(QStringLiteral("T1")));
    t.ui.expectDialog(QStringLiteral("CEditTaskDlg"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "taskNameLine"), QStringLiteral("Slow"));
        child<QPushButton>(d, "ok")->click();
        return QDialog::Accepted;
    });
    t.dock->doEditTask();
    ASSERT_NE(s->Tasks().GetCurrentTask(QStringLiteral("Slow")), nullptr);
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Slow"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Slow"));
    // The old name must be gone from the choices too; otherwise the page would still offer a task
    // that does not exist.
    EXPECT_EQ(box->findText(QStringLiteral("T1")), -1);

    ASSERT_TRUE(t.select(QStringLiteral("Slow")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelTask();
    // A deleted task leaves the binding at the text "No Task", in the node as well as in its open
    // page.
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("No Task"));
    EXPECT_EQ(box->currentText(), QStringLiteral("No Task"));
    EXPECT_EQ(box->findText(QStringLiteral("Slow")), -1);
}

// Follows the program lists of two tasks through removing, appending and renaming. The steps build
// on each other: T2 is emptied first, so that its two appended SEQ entries are the whole list
// later, and T1 loses SEQ but keeps MAIN.
TEST(TaskCommands, ProgramEntriesAreRemovedAppendedAndFound)
{
    // T2 names the program as "main" while T1 has it as MAIN, which gives the later steps an entry
    // in another letter case.
    Tasks t([](vp::test::ProjectBuilder& b) {
        b.task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("main")});
    });
    CStation* s = t.b.station();
    CTask* t1 = s->Tasks().GetCurrentTask(QStringLiteral("T1"));
    CTask* t2 = s->Tasks().GetCurrentTask(QStringLiteral("T2"));

    // Lookups of the import.
    const QModelIndexList found = t.dock->FindTasksOfProgram(QStringLiteral("Main"));
    // The search was for "Main", a spelling neither task uses, so finding both T1 and T2 shows
    // that letter case is ignored.
    QStringList names;
    for (const QModelIndex& i : found)
        names << i.data(Qt::DisplayRole).toString();
    EXPECT_EQ(names, QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_TRUE(t.dock->FindTasksOfProgram(QStringLiteral("FB1")).isEmpty());

    // Removing an entry, without a question; one written in another letter
    // case goes too.
    ASSERT_TRUE(t.select(QStringLiteral("T2/MAIN")));
    t.dock->doDelTaskPou();
    EXPECT_TRUE(t2->GetPouList().isEmpty());
    EXPECT_TRUE(t.rows(QStringLiteral("T2")).isEmpty());
    EXPECT_EQ(t.modified.size(), 1);
    // Removing SEQ must take out that entry alone and keep the others in their order.
    ASSERT_TRUE(t.select(QStringLiteral("T1/SEQ")));
    t.dock->doDelTaskPou();
    EXPECT_EQ(t1->GetPouList(), QStringList({QStringLiteral("MAIN"), QStringLiteral("HIDDEN1")}));

    // "追加": the program's submenu lists every task; an entry appends the
    // program (twice is twice) and selects it; an SFC program brings its
    // actions.
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    // The caller owns the menu it gets, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(t.view->CreateContextMenu(t.view->currentIndex()));
    QMenu* append = menu->actions().first()->menu();
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("追加"));
    EXPECT_EQ(wbtest::menuTexts(append), QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
    // The same menu is used twice, although the first trigger has already moved the selection to
    // the new entry below T2. Index 1 is T2 in the submenu, and both rounds must append SEQ. The
    // spy is emptied each round, so each append has to announce exactly one change.
    for (int i = 0; i < 2; ++i) {
        t.modified.clear();
        append->actions().at(1)->trigger();
        EXPECT_EQ(t.modified.size(), 1);
        EXPECT_EQ(t.view->currentIndex().parent().data(Qt::DisplayRole).toString(), QStringLiteral("T2"));
    }
    EXPECT_EQ(t2->GetPouList(), QStringList({QStringLiteral("SEQ"), QStringLiteral("SEQ")}));
    // The task's list keeps the bare name SEQ, while the tree row shows it with its kind as
    // "SEQ(PRG)".
    EXPECT_EQ(t.rows(QStringLiteral("T2")), QStringList({QStringLiteral("SEQ(PRG)"), QStringLiteral("SEQ(PRG)")}));
    EXPECT_EQ(t.rows(QStringLiteral("T2/SEQ")), QStringList{QStringLiteral("Act1(ACTION)")});
    // A function block has no "追加".
    ASSERT_TRUE(t.select(QStringLiteral("FB1")));
    // This deletes the earlier menu; its submenu, held in append, must not be used from here on.
    menu.reset(t.view->CreateContextMenu(t.view->currentIndex()));
    EXPECT_FALSE(wbtest::menuTexts(menu.get()).contains(QStringLiteral("追加")));

    // Below a second project root, "追加" lists that root's tasks only.
    {
        QAbstractItemModel* m = t.view->model();
        const int row = m->rowCount();
        // The second root is made by hand in the model: a row at the end, given a text and the
        // node type that marks it as a project root.
        ASSERT_TRUE(m->insertRow(row));
        const QModelIndex other = m->index(row, 0);
        m->setData(other, QStringLiteral("Other"), Qt::DisplayRole);
        m->setData(other, vp::NodeType::ProjectRoot, vp::tree::NodeTypeRole);
        const QModelIndex config =
            t.view->AppendTreeItem(vp::NodeType::TaskConfig, QStringLiteral("任务配置"), other, QVariant(), -1);
        ASSERT_TRUE(config.isValid());
        // T9 is only a tree row, with no CTask as its data and none in the station. Its appearance
        // in the submenu shows that the entries come from the rows below the program's own root
        // and not from the station's task list.
        ASSERT_TRUE(t.view->AppendTreeItem(vp::NodeType::Task, QStringLiteral("T9"), config, QVariant(), -1).isValid());
        const QModelIndex program = t.view->AppendTreeItem(vp::NodeType::Pou, QStringLiteral("SEQ(PRG)"), other,
                                                           int(vp::PouLang::SFC), -1);
        ASSERT_TRUE(program.isValid());
        // The menu is asked for by index without selecting the program first; the index passed
        // decides which root is searched.
        std::unique_ptr<QMenu> own(t.view->CreateContextMenu(program));
        ASSERT_FALSE(own->actions().isEmpty());
        ASSERT_EQ(own->actions().first()->text(), QStringLiteral("追加"));
        EXPECT_EQ(wbtest::menuTexts(own->actions().first()->menu()), QStringList{QStringLiteral("T9")});
        // Takes the second root away again, with everything below it, before the later lookups in
        // the tree.
        m->removeRow(other.row());
    }

    // The import's append keeps the selection.
    ASSERT_TRUE(t.select(QStringLiteral("Grp1")));
    t.view->AddProgramToTask(QStringLiteral("MAIN"), t.at(QStringLiteral("T1")), vp::PouLang::ST);
    // T1 already had MAIN as its first entry and now has it as its last one too, so a repeated
    // program is kept here as well.
    EXPECT_EQ(t1->GetPouList().last(), QStringLiteral("MAIN"));
    // Unlike "追加", which moves to the new entry, this call must leave Grp1 current.
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Grp1"));

    // A program's entries take its title again (the first entry of each
    // task that names it exactly).
    const QModelIndex entry = t.at(QStringLiteral("T1/MAIN"));
    // QModelIndex::model() returns a const pointer, and writing the text needs a mutable one.
    vp::tree::SetItemTexts(const_cast<QAbstractItemModel*>(entry.model()), entry, QStringLiteral("stale(PRG)"));
    t.dock->UpdateTaskPOU(QStringLiteral("main"));
    // The row is found by the text it shows. With "stale(PRG)" neither "main" nor "MAIN" reaches
    // it, although the task's list still has MAIN in that place; once it reads "main(PRG)", the
    // call with MAIN matches it regardless of letter case and writes "MAIN(PRG)".
    EXPECT_EQ(t.rows(QStringLiteral("T1")).first(), QStringLiteral("stale(PRG)"));
    t.dock->UpdateTaskPOU(QStringLiteral("MAIN"));
    EXPECT_EQ(t.rows(QStringLiteral("T1")).first(), QStringLiteral("stale(PRG)"));
    vp::tree::SetItemTexts(const_cast<QAbstractItemModel*>(entry.model()), entry, QStringLiteral("main(PRG)"));
    t.dock->UpdateTaskPOU(QStringLiteral("MAIN"));
    EXPECT_EQ(t.rows(QStringLiteral("T1")).first(), QStringLiteral("MAIN(PRG)"));
    // Callers reach it by its name, through the meta-object.
    vp::tree::SetItemTexts(const_cast<QAbstractItemModel*>(entry.model()), entry, QStringLiteral("main(PRG)"));
    // invokeMethod() returns false when no invokable method has this name and a QString parameter,
    // so a rename or a changed signature shows up here and not when compiling.
    EXPECT_TRUE(QMetaObject::invokeMethod(t.dock, "UpdateTaskPOU", Q_ARG(QString, QStringLiteral("MAIN"))));
    EXPECT_EQ(t.rows(QStringLiteral("T1")).first(), QStringLiteral("MAIN(PRG)"));

    // Removing a POU from the tasks takes every entry of it, in any case.
    t2->GetPouList() << QStringLiteral("seq");
    // T2's list is now SEQ, SEQ and seq, the last one added directly and without a tree row. All
    // three must go, so the removal cannot depend on the rows alone.
    t.dock->RemovePouFromTasks(QStringLiteral("SEQ"));
    EXPECT_TRUE(t2->GetPouList().isEmpty());

    t.rebuild();
    EXPECT_EQ(t.savedDifference(), QString());
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

// Holds a task dialog that is never executed: the tests work its widgets, click OK and read
// result(). The dialogs are created without a parent, so this unique_ptr is what deletes them.
struct Dialog {
    std::unique_ptr<CTaskDlg> d;
    explicit Dialog(CTaskDlg* dialog) : d(dialog) {}
    template <typename W>
    W* w(const char* name) const { return child<W>(d.get(), name); }
    // Chooses a type by the code stored with the combo box entry, not by its position, so the
    // order of the entries does not matter to the tests.
    void type(int code) { w<QComboBox>("taskTypeComboBox")->setCurrentIndex(w<QComboBox>("taskTypeComboBox")->findData(code)); }
};

}  // namespace

// First the names that enable OK, then a table of settings checked when OK is clicked, and last
// the redundancy of an edited task. T1 is made redundant at the start because the last table row
// and the final part rely on it.
TEST(TaskDialog, TheNameRuleAndTheChecksOfOk)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        b.station()->Tasks().GetCurrentTask(QStringLiteral("T1"))->SetRedundancy(true);
    });
    const QString watchdog = QStringLiteral("看门狗时间不能小于任务周期！");
    const QString notBit = QStringLiteral("地址必须是位型的地址格式！");
    const QString notFound = QStringLiteral("变量未找到！");

    // Names.
    {
        Dialog n(new CNewTaskDlg(nullptr));
        auto* ok = n.w<QPushButton>("ok");
        EXPECT_FALSE(ok->isEnabled());
        // Names that are refused for different reasons. MAIN is a program of the project, t1
        // differs from the task T1 only in letter case, CON is a reserved device name on Windows
        // and IF a keyword of Structured Text.
        for (const char* name : {"MAIN", "t1", "Grp1", "Point", "CON", "IF", "gv", "green"}) {
            pttest::typeInto(n.w<QLineEdit>("taskNameLine"), QLatin1String(name));
            EXPECT_FALSE(ok->isEnabled()) << name;
        }
        pttest::typeInto(n.w<QLineEdit>("taskNameLine"), QStringLiteral("Fast"));
        EXPECT_TRUE(ok->isEnabled());
        // The edit dialog knows which task it belongs to, so t1 is accepted here although the
        // new-task dialog refused it just above.
        Dialog e(new CEditTaskDlg(QStringLiteral("T1"), nullptr));
        pttest::typeInto(e.w<QLineEdit>("taskNameLine"), QStringLiteral("t1"));
        EXPECT_TRUE(e.w<QPushButton>("ok")->isEnabled());
        // An emptied name is refused on OK.
        e.w<QLineEdit>("taskNameLine")->setText(QString());
        t.ui.expectMessage(QStringLiteral("请输入任务名称！"), vp::ui::Ok);
        // click() does nothing on a disabled button, so the message expected here also shows that
        // OK is still enabled after setText() emptied the field.
        e.w<QPushButton>("ok")->click();
        EXPECT_NE(e.d->result(), QDialog::Accepted);
    }

    // One row of settings and its outcome. Cycle and watchdog are the numbers put into the spin
    // boxes and count for cyclic tasks only; the zeros in the other rows are never entered.
    struct Case {
        int type;
        bool watchdogOn;
        int cycle;
        int watchdogMs;
        const char* variable;
        bool redundancy;
        QString message;  // empty: accepted
    };
    // The watchdog is compared only when it is on, and only a smaller value fails: 50 against a
    // cycle of 100 is refused, 100 against 100 passes. An address must name a bit, in either
    // letter case: %mx1.7 passes, %MW10 is an address but not of a bit, and %ZZ1 is no address at
    // all. Names may stand alone or behind their group or program, as in Grp1.gv and MAIN.n. An
    // empty variable is refused for Event and State, each with its own text.
    const QList<Case> cases = {
        {vp::TaskType::Cyclic, true, 100, 50, "", false, watchdog},
        {vp::TaskType::Cyclic, false, 100, 50, "", false, QString()},
        {vp::TaskType::Cyclic, true, 100, 100, "", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "%MX0.0", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "%mx1.7", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "%MW10", false, notBit},
        {vp::TaskType::Event, false, 0, 0, "%ZZ1", false, QStringLiteral("%ZZ1地址非法！")},
        {vp::TaskType::Event, false, 0, 0, "nosuch", false, notFound},
        {vp::TaskType::Event, false, 0, 0, "gv", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "Grp1.gv", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "MAIN.n", false, QString()},
        {vp::TaskType::Event, false, 0, 0, "Grp1.nosuch", false, notFound},
        {vp::TaskType::Event, false, 0, 0, "", false, QStringLiteral("事件变量名不能为空！")},
        {vp::TaskType::State, false, 0, 0, "", false, QStringLiteral("状态变量名不能为空！")},
        {vp::TaskType::FreeRunning, false, 0, 0, "", false, QString()},
        // Only one task may be redundant: T1 already is.
        {vp::TaskType::Cyclic, false, 10, 0, "", true, QStringLiteral("任务T1的冗余属性已经被设置！")},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each row, so neither a result nor a setting is carried over from the
        // row before.
        Dialog n(new CNewTaskDlg(nullptr));
        pttest::typeInto(n.w<QLineEdit>("taskNameLine"), QStringLiteral("Fast"));
        // The type has to be set before the variable is filled in below, because a change to a
        // triggered type replaces the field's text with the remembered name.
        n.d->SetTaskType(c.type);
        if (c.type == vp::TaskType::Cyclic) {
            n.w<QSpinBox>("runCycleSpinBox")->setValue(c.cycle);
            n.d->SetWatchDogEnable(c.watchdogOn);
            n.w<QSpinBox>("watchspinBox")->setValue(c.watchdogMs);
        }
        n.w<QLineEdit>("EventVarName")->setText(QLatin1String(c.variable));
        // A triggered task's box is off; a loaded one may still be set.
        n.d->SetRedundancy(c.redundancy);
        // Only a refused row may bring up a message, so nothing is registered for the accepted
        // ones.
        if (!c.message.isEmpty())
            t.ui.expectMessage(c.message, vp::ui::Ok);
        n.w<QPushButton>("ok")->click();
        EXPECT_EQ(n.d->result() == QDialog::Accepted, c.message.isEmpty()) << c.type << " " << c.variable;
        // Checks that the expected message really came; one left over would otherwise be met by a
        // later row.
        EXPECT_EQ(t.ui.pending(), 0) << c.type << " " << c.variable;
    }
    // Editing the redundant task itself keeps its redundancy allowed, but
    // not for a triggered type (the box of a loaded task may still be set).
    Dialog e(new CEditTaskDlg(QStringLiteral("T1"), nullptr));
    // The name is set before the type, so the switch to Event fills the field with a variable that
    // exists. The redundancy rule is then what is left to refuse the dialog.
    e.d->SetEventVarName(QStringLiteral("gv"));
    e.d->SetTaskType(vp::TaskType::Event);
    e.d->SetRedundancy(true);
    // The box is disabled for a triggered type, yet SetRedundancy() can still tick it from code;
    // that is why OK has to check the combination itself.
    EXPECT_FALSE(e.w<QCheckBox>("checkRedundancy")->isEnabled());
    t.ui.expectMessage(QStringLiteral("冗余任务类型不能为事件触发！"), vp::ui::Ok);
    e.w<QPushButton>("ok")->click();
    EXPECT_NE(e.d->result(), QDialog::Accepted);
    // Back to a cyclic type in the same dialog, OK is accepted: T1 being redundant already does
    // not count against T1 itself.
    e.type(vp::TaskType::Cyclic);
    e.d->SetRedundancy(true);
    e.w<QPushButton>("ok")->click();
    EXPECT_EQ(e.d->result(), QDialog::Accepted);
}

// Works on dialogs that are never shown. Limits, type changes and the visible rows are read
// straight from the widgets, while two global settings, the target's shortest cycle and the
// controller's name, are changed around them.
TEST(TaskDialog, RangesTypesAndTheRedundancyRow)
{
    Bench t;
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    const quint16 minimum = target->m_minTaskCycle;
    // Chosen so that it is not a whole number of thousands: 2500 / 1000 gives a smallest value of
    // 2 in both spin boxes, as the fraction is dropped. It must be set before the dialog is
    // created, and it is put back after the block because the target is global.
    target->m_minTaskCycle = 2500;
    {
        Dialog n(new CNewTaskDlg(nullptr));
        EXPECT_EQ(n.w<QSpinBox>("runCycleSpinBox")->minimum(), 2);
        EXPECT_EQ(n.w<QSpinBox>("watchspinBox")->minimum(), 2);
        EXPECT_EQ(n.w<QSpinBox>("runCycleSpinBox")->maximum(), 60000);
        EXPECT_EQ(n.w<QSpinBox>("watchspinBox_2")->maximum(), 6);
        EXPECT_EQ(n.w<QSpinBox>("runCycleSpinBox")->value(), 50);
        EXPECT_EQ(n.w<QSpinBox>("watchspinBox")->value(), 500);
        EXPECT_FALSE(n.w<QSpinBox>("watchspinBox")->isEnabled());
        n.d->SetWatchDogEnable(true);
        EXPECT_TRUE(n.w<QSpinBox>("watchspinBox")->isEnabled());
        EXPECT_TRUE(n.w<QSpinBox>("watchspinBox_2")->isEnabled());

        // The variable remembered comes back with a triggered type; what was
        // typed in between is dropped.
        n.d->SetEventVarName(QStringLiteral("gv"));
        n.type(vp::TaskType::Event);
        EXPECT_EQ(n.w<QLineEdit>("EventVarName")->text(), QStringLiteral("gv"));
        EXPECT_EQ(n.w<QLabel>("LabelEventVarName")->text(), QStringLiteral("事件变量名："));
        // isHidden() is used and not isVisible(), because children of a dialog that was never
        // shown are all invisible; isHidden() tells whether the widget itself was hidden.
        EXPECT_TRUE(n.w<QSpinBox>("runCycleSpinBox")->isHidden());
        EXPECT_FALSE(n.w<QCheckBox>("checkRedundancy")->isEnabled());
        // This text goes into the field only. SetEventVarName() is what changes the remembered
        // name, so "typed" is lost on the way through Cyclic, and State brings back gv.
        n.w<QLineEdit>("EventVarName")->setText(QStringLiteral("typed"));
        n.type(vp::TaskType::Cyclic);
        EXPECT_TRUE(n.w<QLineEdit>("EventVarName")->isHidden());
        EXPECT_TRUE(n.w<QCheckBox>("checkRedundancy")->isEnabled());
        n.type(vp::TaskType::State);
        EXPECT_EQ(n.w<QLineEdit>("EventVarName")->text(), QStringLiteral("gv"));
        // Event and State share the field and the remembered name; just the label changes.
        EXPECT_EQ(n.w<QLabel>("LabelEventVarName")->text(), QStringLiteral("状态变量名："));
        n.type(vp::TaskType::FreeRunning);
        EXPECT_TRUE(n.w<QLineEdit>("EventVarName")->isHidden());
        EXPECT_TRUE(n.w<QSpinBox>("runCycleSpinBox")->isHidden());
        EXPECT_EQ(n.d->GetTaskType(), vp::TaskType::FreeRunning);
        // A code that belongs to no type selects Cyclic, even though the dialog stood at
        // FreeRunning.
        n.d->SetTaskType(9);
        EXPECT_EQ(n.d->GetTaskType(), vp::TaskType::Cyclic);
    }
    target->m_minTaskCycle = minimum;

    // A controller name and whether the redundancy row is to be offered for it.
    struct Row {
        const char* controller;
        bool shown;
    };
    for (const Row r : {Row{"XC-200", true}, Row{"NX776A", false}, Row{"BW-656", false}, Row{"bq-656", false}}) {
        // The name is set before the dialog is created, so each row of the table gets a dialog
        // built for its own controller.
        CAppGlobalFunc::SetMainControlName(QLatin1String(r.controller));
        Dialog n(new CNewTaskDlg(nullptr));
        // Box and label have to appear and disappear together, so both are compared with the same
        // flag.
        EXPECT_EQ(!n.w<QCheckBox>("checkRedundancy")->isHidden(), r.shown) << r.controller;
        EXPECT_EQ(!n.w<QLabel>("taskRedundancy")->isHidden(), r.shown) << r.controller;
    }
    // The controller's name is global too; it is emptied so that the last one from the table does
    // not decide what later dialogs show.
    CAppGlobalFunc::SetMainControlName(QString());
}
