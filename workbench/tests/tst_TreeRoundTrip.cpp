// A series of tree commands as a user gives them, then the project saved,
// read back into a fresh station and its tree built anew: the same model,
// the same tree.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "dialogs/CDlgAddGroup.h"
#include "dialogs/DlgSetEncrypt.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using tctest::Bench;
using tctest::child;

namespace {

// Fills the named line edit and clicks the named button, so the dialog runs its own checks on the
// name before it closes. Meant for the callbacks of expectDialog, which run while the dialog is
// open.
void typeAndOk(QDialog* d, const char* field, const QString& text, const char* ok)
{
    pttest::typeInto(child<QLineEdit>(d, field), text);
    child<QPushButton>(d, ok)->click();
}

}  // namespace

// The steps build on one another and share one project: later ones select items that earlier ones
// created. Each dialog or message is queued before the command that opens it, since the command
// does not return until it has been answered.
TEST(TreeRoundTrip, ASeriesOfCommandsIsSavedAsTheTreeShowsIt)
{
    Bench t;
    const QString confirm = QStringLiteral("删除之后不可恢复");

    // A folder with a new function block in it.
    ASSERT_TRUE(t.select(QStringLiteral("功能块")));
    t.ui.expectDialog(QStringLiteral("CDlgNewFolder"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "folderName"), QStringLiteral("Valves"));
        // The button is taken by position, the first one among the dialog's children.
        d->findChildren<QPushButton*>().value(0)->click();
        return QDialog::Accepted;
    });
    t.dock->doNewFolder();
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        child<QRadioButton>(d, "sfcRBtn")->click();
        typeAndOk(d, "pouName", QStringLiteral("Valve"), "okBtn");
        return QDialog::Accepted;
    });
    // No selection comes before this command: it relies on the new folder having become the
    // current item, which puts Valve inside Valves.
    t.dock->doNewPou();

    // A program, a task, the program appended to it.
    ASSERT_TRUE(t.select(QStringLiteral("程序块")));
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        child<QRadioButton>(d, "stRBtn")->click();
        typeAndOk(d, "pouName", QStringLiteral("Filler"), "okBtn");
        return QDialog::Accepted;
    });
    t.dock->doNewPou();
    ASSERT_TRUE(t.select(QStringLiteral("任务配置")));
    t.ui.expectDialog(QStringLiteral("CNewTaskDlg"), [](QDialog* d) {
        typeAndOk(d, "taskNameLine", QStringLiteral("Fast"), "ok");
        return QDialog::Accepted;
    });
    t.dock->doNewTask();
    ASSERT_TRUE(t.select(QStringLiteral("Filler")));
    std::unique_ptr<QMenu> menu(t.view->CreateContextMenu(t.view->currentIndex()));
    // The first entry of a program's menu is a submenu of tasks. Its last entry is Fast, the task
    // created last, so triggering it appends Filler there.
    QMenu* append = menu->actions().first()->menu();
    ASSERT_NE(append, nullptr);
    append->actions().last()->trigger();

    // A rename, a deletion, a group, a move, a password.
    ASSERT_TRUE(t.select(QStringLiteral("MAIN")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "LENew"), QStringLiteral("Main2"));
        child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        return QDialog::Accepted;
    });
    // The entry below T1 has to follow the new name as well; the rows checked at the end show
    // Main2 there.
    t.dock->doReName();
    ASSERT_TRUE(t.select(QStringLiteral("FB2")));
    t.ui.expectMessage(confirm, vp::ui::Yes);
    t.dock->doDelPou();
    ASSERT_TRUE(t.select(QStringLiteral("全局变量")));
    t.ui.expectDialog(QStringLiteral("CDlgAddGroup"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgAddGroup*>(d);
        pttest::typeInto(dialog->lineEdit, QStringLiteral("Plant"));
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        return QDialog::Accepted;
    });
    t.dock->doAddGlobalVar();
    // The path picks the entry below the task and not the block of that name. Moving it up turns
    // the order MAIN, SEQ (MAIN now being Main2) into SEQ, Main2.
    ASSERT_TRUE(t.select(QStringLiteral("T1/SEQ")));
    t.dock->doUpPou();
    ASSERT_TRUE(t.select(QStringLiteral("Valve")));
    t.ui.expectDialog(QStringLiteral("DlgSetEncrypt"), [](QDialog* d) {
        auto* dialog = qobject_cast<DlgSetEncrypt*>(d);
        dialog->NewEdit()->setText(QStringLiteral("valve1"));
        dialog->ConfirmEdit()->setText(QStringLiteral("valve1"));
        dialog->OkButton()->click();
        // Passes on how the dialog ended by itself, so a password it did not take is not reported
        // as accepted.
        return dialog->result();
    });
    t.ui.expectMessage(QStringLiteral("密码已更新！"), vp::ui::Ok);
    t.dock->doPouAuthSetting();

    const QString tree = t.tree();
    // The leading blanks give the depth: 4 for an item below a root, 6 for one inside a folder or
    // a task. So Valve must lie in a folder and Filler in a task. The lines are matched as parts
    // of the dump, and Main2's leaves the end of its line open.
    for (const char* line : {"    Valves [19] folder", "      Valve(FB) [20] sfclock", "    Fast [16] task",
                             "      Filler(PRG) [17] texteditor", "    Main2(PRG) [20]", "    Plant [5] globalTable"})
        EXPECT_TRUE(tree.contains(QString::fromUtf8(line))) << line << "\n" << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("FB2(FB)")));
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList({QStringLiteral("SEQ(PRG)"), QStringLiteral("Main2(PRG)")}));
    t.view->expandAll();
    tctest::shoot(t.dock, "workbench_ProjectTreeAfterCommands");

    // Comes last so that the saved project holds the result of all the commands above.
    EXPECT_EQ(t.savedDifference(), QString());
}
