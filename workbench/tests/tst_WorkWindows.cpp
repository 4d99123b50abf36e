// Work windows in the tabbed area over fake windows: opening and the
// registry, activation, the Window menu with more windows than it shows,
// the window selection dialog, renames, and every way of closing.

#include "CEditorMainWin.h"
#include "FakeWorkWins.h"
#include "WorkbenchTestSupport.h"
#include "ViewClicks.h"
#include "actions/CBaseAction.h"
#include "dialogs/DlgViewMenuWork.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "docks/CBPDebugWin.h"

#include <common/CBaseDockWin.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <iec/CEditor.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <varmodel/CDlgVarDetail.h>
#include <varmodel/CGlobalVarView.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Each test builds its own Windows, so registry, menu and factory counters start fresh. As a
// member of the derived struct, factory is constructed after the Workbench base and destroyed
// before it.
struct Windows : wbtest::Workbench {
    wbtest::FakeWorkWinFactory factory;

    QString name(int i) const { return QStringLiteral("G%1").arg(i); }
    // Variable-group windows G1..Gn (the factory makes one for any name).
    void open(int from, int to)
    {
        // Both ends are included: open(10, 10) opens just G10, and a from above to opens nothing.
        for (int i = from; i <= to; ++i)
            win->doNewWorkWin(name(i), 5);
        // Delivers events still queued by the openings, so that the checks after open() read the
        // settled state.
        QApplication::processEvents();
    }
    QMdiArea* area() const { return win->GetWorkArea(); }
    CWorkWin* current() const { return win->GetCurWorkWin(); }
    // Gives a null string when no window is current, so a comparison with a name fails in the
    // ordinary way and no null pointer is used.
    QString currentName() const { return current() ? current()->GetWorkWinName() : QString(); }
    // Reads the main window's entry list, not the menu. The list also holds the entries the menu
    // has no room for: with ten windows it gives ten titles, while the menu shows nine entries and
    // "其他窗口". The titles come back without their place numbers, so expectations use bare names.
    QStringList entryOrder() const
    {
        QStringList order;
        for (QAction* entry : win->GetWinMenuEntryList())
            order << WinMenuEntryTitle(entry->text());
        return order;
    }
};

// Builds the expected menu texts. The number is the place in the list counted from 1, not the
// number in the window's name: {"G2", "G3"} becomes "1 G2", "2 G3".
QStringList numbered(const QStringList& titles)
{
    QStringList texts;
    for (int i = 0; i < titles.size(); ++i)
        texts << QStringLiteral("%1 %2").arg(i + 1).arg(titles.at(i));
    return texts;
}

// Must spell the names as Windows::name() does, because the results are compared with windows made
// by open(): groups({1, 3}) gives "G1", "G3".
QStringList groups(std::initializer_list<int> numbers)
{
    QStringList names;
    for (const int n : numbers)
        names << QStringLiteral("G%1").arg(n);
    return names;
}

// Serves both as the item's visible text and as its key in the menu entry map, so the ampersand of
// the shortcut letter belongs to it. Unlike the window entries it carries no place number.
const QString kOther = QStringLiteral("其他窗口(&M)...");

}  // namespace

TEST(WorkWindows, OpeningRegistersShowsAndListsAWindowOnce)
{
    Windows f;
    f.win->doNewWorkWin(QStringLiteral("G1"), 5);
    ASSERT_EQ(f.factory.calls, 1);
    CWorkWin* g1 = f.win->FindRegisteredWorkWin(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->GetWorkWinName(), QStringLiteral("G1"));
    EXPECT_EQ(f.current(), g1);
    EXPECT_EQ(f.area()->activeSubWindow(), f.win->FindSubWindowByName(QStringLiteral("G1")));
    EXPECT_EQ(wbtest::journal().count(QStringLiteral("G1:load")), 1);
    // A new window starts out editable. isShown() is expected false although this window is the
    // active one, so it must not be read as "is in front".
    EXPECT_TRUE(g1->isEdited());
    EXPECT_FALSE(g1->isShown());
    // The opening state has to be over when doNewWorkWin returns, since a request made while a
    // window is being built is dropped.
    EXPECT_FALSE(f.win->IsOpeningWorkWin());
    auto* bar = f.area()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->expanding());
    EXPECT_EQ(f.windowMenuTexts(), QStringList{QStringLiteral("1 G1")});
    EXPECT_TRUE(f.win->GetWinMenuEntryMap().value(QStringLiteral("G1"))->isChecked());

    // Opening it again only brings it to the front.
    f.win->doNewWorkWin(QStringLiteral("G2"), 5);
    f.win->doNewWorkWin(QStringLiteral("G1"), 5);
    // Two calls for three requests: the second request for G1 finds the registered window and does
    // not reach the factory. The menu keeps the opening order, with G1 before G2, even though G1
    // was activated last.
    EXPECT_EQ(f.factory.calls, 2);
    EXPECT_EQ(f.currentName(), QStringLiteral("G1"));
    EXPECT_EQ(f.windowMenuTexts(), QStringList({QStringLiteral("1 G1"), QStringLiteral("2 G2")}));
    EXPECT_EQ(f.area()->subWindowList().size(), 2);

    // A type the factory does not make opens nothing.
    f.win->doNewWorkWin(QStringLiteral("Nothing"), 99);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(f.windowMenuTexts().size(), 2);
}

TEST(WorkWindows, AnOpenRequestWhileAWindowIsBuiltIsDropped)
{
    Windows f;
    // The hook runs inside the factory call, so the request for Inner arrives while Outer is still
    // being built. The test on the name keeps the hook from asking again if it were ever called
    // for Inner.
    f.factory.hook = [&f](int, const QString& name) {
        if (name == QStringLiteral("Outer"))
            f.win->doNewWorkWin(QStringLiteral("Inner"), 5);
    };
    f.win->doNewWorkWin(QStringLiteral("Outer"), 5);
    // A count of 1 shows that the inner request was turned away before the factory. It is not kept
    // for later either: Inner is still not registered once the outer call has returned.
    EXPECT_EQ(f.factory.calls, 1);
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("Outer")), nullptr);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("Inner")), nullptr);
    EXPECT_FALSE(f.win->IsOpeningWorkWin());
}

TEST(WorkWindows, FindWorkWinIgnoresCaseWhereShowingDoesNot)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM MAIN VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    b.pou(QStringLiteral("FUNCTION_BLOCK Ramp VAR_INPUT a : INT; END_VAR"), QString(), vp::PouLang::LD);
    // Without a language argument the program opens in a CStWorkWin; the ladder block below has to
    // name its language to get a CLdWorkWin.
    f.win->doNewWorkWin(QStringLiteral("MAIN"), 20);
    f.win->doNewWorkWin(QStringLiteral("Ramp"), 20, vp::PouLang::LD);
    CWorkWin* main = f.win->FindRegisteredWorkWin(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->inherits("CStWorkWin"));
    EXPECT_TRUE(f.win->FindRegisteredWorkWin(QStringLiteral("Ramp"))->inherits("CLdWorkWin"));

    // FindWorkWin compares the type as well as the name: "main" finds MAIN under type 20 and
    // nothing under type 5.
    EXPECT_EQ(f.win->FindWorkWin(QStringLiteral("main"), 20), main);
    EXPECT_EQ(f.win->FindWorkWin(QStringLiteral("main"), 5), nullptr);
    // Ramp was opened last and is in front. That makes the next two steps telling: "main" must
    // leave it there, and "MAIN" must replace it.
    ASSERT_EQ(f.currentName(), QStringLiteral("Ramp"));
    f.win->doShowWorkWin(QStringLiteral("main"), 20);
    EXPECT_EQ(f.currentName(), QStringLiteral("Ramp"));
    f.win->doShowWorkWin(QStringLiteral("MAIN"), 20);
    EXPECT_EQ(f.currentName(), QStringLiteral("MAIN"));
    EXPECT_EQ(f.win->GetWorkWinList(), (QList<CWorkWin*>{main, f.win->FindRegisteredWorkWin(QStringLiteral("Ramp"))}));

    // The name maps hold one window of a name: a group window under the
    // open program's name is not made, the program's window comes forward.
    f.win->doShowWorkWin(QStringLiteral("Ramp"), 20);
    // Ramp has just been put in front again, so MAIN becoming current can only come from the
    // request below. The count is saved because the factory must not be called for it.
    const int made = f.factory.calls;
    f.win->doNewWorkWin(QStringLiteral("MAIN"), 5);
    EXPECT_EQ(f.factory.calls, made);
    EXPECT_EQ(f.currentName(), QStringLiteral("MAIN"));
    EXPECT_EQ(f.win->FindWorkWin(QStringLiteral("main"), 5), nullptr);
    EXPECT_EQ(f.win->FindWorkWin(QStringLiteral("main"), 20), main);
    EXPECT_EQ(f.area()->subWindowList().size(), 2);

    // A POU the station does not hold opens nothing.
    f.win->doNewWorkWin(QStringLiteral("Ghost"), 20);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("Ghost")), nullptr);
    // Closes the windows while the builder still exists. b is declared after f and therefore
    // destroyed first, so windows left open here would outlive it.
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, ActivationSwitchesTheWindowsTheDocksAndTheOnlineMonitoring)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QString());
    f.win->doNewWorkWin(QStringLiteral("G1"), 5);
    // isHidden() reports the dock's own state, whereas isVisible() would also depend on whether
    // the main window is on screen.
    EXPECT_TRUE(f.win->GetLibDock()->isHidden());
    EXPECT_FALSE(f.action(60600)->isEnabled());
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    EXPECT_FALSE(f.win->GetLibDock()->isHidden());
    EXPECT_TRUE(f.action(60600)->isEnabled());
    // G1 was current until Main opened, so it is now the previous window, and the check mark has
    // moved from its entry to Main's.
    EXPECT_EQ(f.win->GetPrevWorkWin(), f.win->FindRegisteredWorkWin(QStringLiteral("G1")));
    EXPECT_FALSE(f.win->GetWinMenuEntryMap().value(QStringLiteral("G1"))->isChecked());
    EXPECT_TRUE(f.win->GetWinMenuEntryMap().value(QStringLiteral("Main"))->isChecked());

    // Online view without editing: monitoring follows the visible window.
    f.win->SetWorkWinsEdited(false);
    f.win->SetWorkWinsShow(true);
    // Drops what the openings and the two mode changes wrote, so the comparison below sees the
    // entries of this one switch.
    wbtest::journal().clear();
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("G1")));
    // The whole journal is compared, so the order counts: the old window is deactivated before the
    // new one is activated, and the old one's monitoring is removed before the new one's is
    // collected.
    EXPECT_EQ(wbtest::journal(), QStringList({QStringLiteral("Main:inactive"), QStringLiteral("G1:active"),
                                              QStringLiteral("Main:remove"), QStringLiteral("G1:collect")}));
    f.win->SetWorkWinsEdited(true);
    f.win->SetWorkWinsShow(false);
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, WindowMenuKeepsNineEntriesWithTheActiveWindowAmongThem)
{
    Windows f;
    f.open(1, 9);
    // Nine windows just fit, so "其他窗口" must not be there yet.
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 2, 3, 4, 5, 6, 7, 8, 9})));

    // The tenth window: "其他窗口" comes, the new active window takes place 9.
    f.open(10, 10);
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 2, 3, 4, 5, 6, 7, 8, 10})) << kOther);
    // G10 is put in at place 9 and pushes G9 behind it. The first nine entries of this list are
    // the ones the menu shows.
    EXPECT_EQ(f.entryOrder(), groups({1, 2, 3, 4, 5, 6, 7, 8, 10, 9}));
    vp::test::saveScreenshot(f.win->GetWindowMenu(), QStringLiteral("workbench_WindowMenu"));

    f.open(11, 11);
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 2, 3, 4, 5, 6, 7, 8, 11})) << kOther);
    // The same step again: G11 goes in at place 9, and G10 and G9 each move back by one.
    EXPECT_EQ(f.entryOrder(), groups({1, 2, 3, 4, 5, 6, 7, 8, 11, 10, 9}));

    // A window whose entry is hidden, activated by its tab, takes place 9.
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("G9")));
    EXPECT_EQ(f.currentName(), QStringLiteral("G9"));
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 2, 3, 4, 5, 6, 7, 8, 9})) << kOther);
    // G9 is taken from the end, place 11, and put in at place 9. G11 and G10 keep their order
    // behind it, and places 1 to 8 do not move.
    EXPECT_EQ(f.entryOrder(), groups({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}));

    // Closing a hidden entry's window with eleven open changes no menu item.
    f.win->CloseWorkWinByName(QStringLiteral("G10"));
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 2, 3, 4, 5, 6, 7, 8, 9})) << kOther);
    // G10 was last, at place 11. Ten entries remain, still one more than the menu shows, so "其他窗口"
    // stays.
    EXPECT_EQ(f.entryOrder(), groups({1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));

    // Closing a listed window with ten open: no "其他窗口", the last one is 9.
    f.win->CloseWorkWinByName(QStringLiteral("G1"));
    // Nine entries are left and all fit. They are numbered afresh from 1, so G2 becomes "1 G2" and
    // G11, hidden until now, becomes "9 G11".
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({2, 3, 4, 5, 6, 7, 8, 9, 11})));
    EXPECT_FALSE(f.win->GetWinMenuEntryMap().contains(kOther));

    // A menu entry activates its window and leaves the keyboard there, not
    // with the widget that had it before the command.
    auto* entry = qobject_cast<CBaseAction*>(f.win->GetWinMenuEntryMap().value(QStringLiteral("G3")));
    ASSERT_NE(entry, nullptr);
    // Qt reports a focus widget only within the active window, so the main window has to be shown
    // and activated before the focus can be checked.
    f.win->show();
    QApplication::setActiveWindow(f.win.get());
    QWidget* tree = f.win->GetProMgrDockWin()->GetTreeView();
    tree->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Secures the starting point: if the tree did not have the focus here, the check after the
    // command would not show that the focus had moved.
    ASSERT_EQ(QApplication::focusWidget(), tree);
    entry->trigger();
    QApplication::processEvents();
    EXPECT_EQ(f.currentName(), QStringLiteral("G3"));
    EXPECT_TRUE(entry->isChecked());
    QWidget* g3 = f.win->FindSubWindowByName(QStringLiteral("G3"));
    // An ASSERT, because the next check uses the focus widget both in its condition and in its
    // failure message.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus may land on any widget inside the sub-window, so the test asks for an ancestor and
    // not for one particular widget.
    EXPECT_TRUE(g3->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();

    f.win->CloseAllWorkWins();
    EXPECT_TRUE(f.windowMenuTexts().isEmpty());
    EXPECT_TRUE(f.win->GetWinMenuEntryList().isEmpty());
}

TEST(WorkWindows, SelectionDialogListsEveryWindowAndActivatesTheChosenOne)
{
    Windows f;
    f.open(1, 10);
    // Ten windows are the fewest that bring up "其他窗口". The number stays at ten throughout this
    // test, and the same action is triggered three times.
    QAction* other = f.win->GetWinMenuEntryMap().value(kOther);
    ASSERT_NE(other, nullptr);

    // The handler must be registered before the command is triggered, since it has to be waiting
    // when the dialog opens. It does its checks and closes the dialog from inside.
    f.ui.expectDialog(QStringLiteral("DlgViewMenuWork"), [](QDialog* d) {
        auto* dialog = qobject_cast<DlgViewMenuWork*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("选定窗口"));
        EXPECT_EQ(d->size(), QSize(406, 300));
        EXPECT_FALSE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("确定"));
        EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("取消"));
        QListWidget* list = dialog->ListWidget();
        QStringList titles;
        // The titles are read from the widget set on each row, not from the text of the list item.
        for (int i = 0; i < list->count(); ++i)
            titles << qobject_cast<QListAcionItem*>(list->itemWidget(list->item(i)))->Title();
        // The dialog follows the entry list and not the visible menu: G10 comes before G9, and G9
        // is offered although its own menu entry is hidden.
        EXPECT_EQ(titles, groups({1, 2, 3, 4, 5, 6, 7, 8, 10, 9}));
        vp::test::saveScreenshot(d, QStringLiteral("workbench_SelectWindowDialog"));
        // Rows count from 0, so row 2 is G3. The double click alone must close the dialog; no
        // button is pressed.
        wbtest::doubleClickItem(list, list->item(2));
        EXPECT_FALSE(d->isVisible());
        return int(QDialog::Accepted);
    });
    other->trigger();
    EXPECT_EQ(f.currentName(), QStringLiteral("G3"));

    // Cancel changes nothing; OK takes the current row.
    f.ui.expectDialog(QStringLiteral("DlgViewMenuWork"), [](QDialog* d) {
        auto* dialog = qobject_cast<DlgViewMenuWork*>(d);
        // Picks G1, which is not the current window. If Cancel activated the chosen row, G1 would
        // come forward and the check for G3 would fail.
        dialog->ListWidget()->setCurrentRow(0);
        dialog->CancelButton()->click();
        return int(QDialog::Rejected);
    });
    other->trigger();
    EXPECT_EQ(f.currentName(), QStringLiteral("G3"));
    f.ui.expectDialog(QStringLiteral("DlgViewMenuWork"), [](QDialog* d) {
        auto* dialog = qobject_cast<DlgViewMenuWork*>(d);
        // Row 9 is the last of the ten and holds G9. Activating G3 did not reorder the list,
        // because G3 already had a place among the first nine.
        dialog->ListWidget()->setCurrentRow(9);
        dialog->OkButton()->click();
        return int(QDialog::Accepted);
    });
    other->trigger();
    EXPECT_EQ(f.currentName(), QStringLiteral("G9"));
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, UserClosingATabAndCloseByNameGiveTheSameResult)
{
    Windows f;
    f.open(1, 3);
    // By the tab (the window's close event).
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("G2")));
    // closeActiveSubWindow() acts on whichever window is active, which is why G2 is activated
    // first.
    f.area()->closeActiveSubWindow();
    QApplication::processEvents();
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("G2")), nullptr);
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1, 3})));
    EXPECT_EQ(f.area()->subWindowList().size(), 2);
    ASSERT_NE(f.current(), nullptr);
    // The test does not fix which of G1 and G3 follows the closed window. It requires that the
    // main window and the area agree on the choice.
    EXPECT_EQ(f.area()->activeSubWindow(), f.win->FindSubWindowByName(f.currentName()));

    // By name: only the exact name.
    f.win->CloseWorkWinByName(QStringLiteral("g3"));
    // The name "g3" differs in case, so the call closed nothing. Closing is as strict as
    // doShowWorkWin and does not ignore case as FindWorkWin does.
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("G3")), nullptr);
    f.win->CloseWorkWinByName(QStringLiteral("G3"));
    QApplication::processEvents();
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("G3")), nullptr);
    EXPECT_EQ(f.windowMenuTexts(), numbered(groups({1})));
    EXPECT_EQ(f.currentName(), QStringLiteral("G1"));

    // The last one: Replace off, the library docks hidden.
    f.win->GetLibDock()->show();
    // The dock is shown and the command enabled by hand first. The group windows had already
    // hidden the dock, so without this the checks below could pass although closing the last tab
    // did nothing.
    f.action(20800)->setEnabled(true);
    f.win->CloseWorkWinByName(QStringLiteral("G1"));
    QApplication::processEvents();
    EXPECT_TRUE(f.area()->subWindowList().isEmpty());
    EXPECT_EQ(f.current(), nullptr);
    EXPECT_TRUE(f.win->GetLibDock()->isHidden());
    EXPECT_FALSE(f.action(20800)->isEnabled());
    EXPECT_TRUE(f.windowMenuTexts().isEmpty());
}

TEST(WorkWindows, WalksSurviveAWindowThatClosesAnother)
{
    Windows f;
    f.open(1, 3);
    // The cast is unchecked and relies on the fake factory making a FakeGVarWorkWin for a type 5
    // name.
    auto* first = static_cast<FakeGVarWorkWin*>(f.win->FindRegisteredWorkWin(QStringLiteral("G1")));
    // Runs during the refresh's walk over the windows and closes the two that are still to come.
    first->onUpdate = [&f] {
        f.win->CloseWorkWinByName(QStringLiteral("G2"));
        f.win->CloseWorkWinByName(QStringLiteral("G3"));
    };
    wbtest::journal().clear();
    f.win->RefreshAllVarView();
    QApplication::processEvents();
    // G2 and G3 must not be updated after they were closed, so the walk may not go on using
    // windows it noted at its start without checking that they still exist.
    EXPECT_EQ(wbtest::journal().filter(QStringLiteral(":update")), QStringList{QStringLiteral("G1:update")});
    EXPECT_EQ(f.win->RegisteredWorkWinNames(), QStringList{QStringLiteral("G1")});
    // Two more walks over what is left: they must cope with the registry after the closings, where
    // G1 stands alone.
    f.win->SetWorkWinsEdited(false);
    f.win->SetWorkWinsEdited(true);
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, RenamesKeepRegistryAndMenuInStep)
{
    Windows f;
    f.open(1, 2);
    // The old name comes first here. The registry key, the window's own name and the key of the
    // menu entry all change together.
    f.win->RenameWorkWin(QStringLiteral("G1"), QStringLiteral("Motors"));
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("Motors")), nullptr);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("G1")), nullptr);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("Motors"))->GetWorkWinName(), QStringLiteral("Motors"));
    EXPECT_TRUE(f.win->GetWinMenuEntryMap().contains(QStringLiteral("Motors")));
    f.win->RenameWorkWin(QStringLiteral("Nobody"), QStringLiteral("X"));  // nothing

    // The project tree's rename keeps the entry under its old key.
    f.win->doModifyPouWorKWinName(QStringLiteral("Pumps"), QStringLiteral("G2"));
    // This call takes the new name first and the old one second, the reverse of RenameWorkWin.
    // Afterwards the window is found as "Pumps", while its menu entry is still found as "G2".
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("Pumps")), nullptr);
    EXPECT_TRUE(f.win->GetWinMenuEntryMap().contains(QStringLiteral("G2")));

    // A device rename moves every listed window to the new prefix.
    f.win->doNewWorkWin(QStringLiteral("CPU1.Prog"), 5);
    f.win->doNewWorkWin(QStringLiteral("CPU1.Aux"), 5);
    // The arguments are the names, the new device, then the old one. What counts in a listed name
    // is the part after its last dot: "X.Y.Prog" moves CPU1.Prog to CPU2.Prog, and plain "Aux"
    // moves CPU1.Aux to CPU2.Aux.
    f.win->doModifyDeviceName({QStringLiteral("X.Y.Prog"), QStringLiteral("Aux")}, QStringLiteral("CPU2"),
                              QStringLiteral("CPU1"));
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("CPU2.Prog")), nullptr);
    EXPECT_NE(f.win->FindRegisteredWorkWin(QStringLiteral("CPU2.Aux")), nullptr);
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("CPU1.Prog")), nullptr);

    // Entry texts keep their numbers.
    f.win->UpdateWinMenuEntryText(QStringLiteral("Motors"), QStringLiteral("Motors (2)"));
    // The entry is looked up by key, and the key stays "Motors" when the text changes. The number
    // 1 is the place this window has held since it was opened as G1.
    EXPECT_EQ(f.win->GetWinMenuEntryMap().value(QStringLiteral("Motors"))->text(), QStringLiteral("1 Motors (2)"));
    // Renumbering has to keep the title now shown; rebuilding the text from the key would turn
    // "Motors (2)" back into "Motors".
    f.win->RenumberWinMenuEntries();
    EXPECT_EQ(f.win->GetWinMenuEntryMap().value(QStringLiteral("Motors"))->text(), QStringLiteral("1 Motors (2)"));
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, TitlesOfPousAndTheirChildren)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Seq VAR x : INT; END_VAR"), QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT a : INT; END_VAR"), QString())
        .pou(QStringLiteral("FUNCTION Fn : INT VAR_INPUT a : INT; END_VAR"), QString())
        .child(QStringLiteral("Seq"), QStringLiteral("ACT1"), vp::PouType::Action, vp::PouLang::ST, QString())
        .child(QStringLiteral("Seq"), QStringLiteral("T1"), vp::PouType::Transition, vp::PouLang::ST, QString());
    // The builder gathers its errors, so a declaration that does not parse stops the test here
    // with its message and not later at a null POU.
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CPOU* seq = b.pouNamed(QStringLiteral("Seq"));
    // The child may be filed under its qualified or its bare name, so both are tried before the
    // test gives up.
    CPOU* action = seq->GetChildPOUMap().Lookup(QStringLiteral("Seq.ACT1"));
    if (!action)
        action = seq->GetChildPOUMap().Lookup(QStringLiteral("ACT1"));
    ASSERT_NE(action, nullptr);
    // Besides the titles with a type suffix, the table covers two cases that give an empty title:
    // the second child of Seq, which is the transition T1, and a null POU.
    const struct {
        CPOU* pou;
        const char* title;
    } titles[] = {
        {seq, "Seq(PRG)"},
        {b.pouNamed(QStringLiteral("Fb")), "Fb(FB)"},
        {b.pouNamed(QStringLiteral("Fn")), "Fn(FUN)"},
        {action, "ACT1(ACTION)"},
        {seq->GetChildPOUMap().InOrder().value(1), ""},
        {nullptr, ""},
    };
    for (const auto& t : titles)
        EXPECT_EQ(GetPouTitle(t.pou), QString::fromUtf8(t.title)) << t.title;
    // The text is cut at the first opening bracket, so "A(B)(C)" gives "A" and not "A(B)". A
    // bracket at the very start cuts nothing, and "(PRG)" comes back whole.
    const struct {
        const char* text;
        const char* stripped;
    } suffixes[] = {{"MAIN(PRG)", "MAIN"}, {"(PRG)", "(PRG)"}, {"A(B)(C)", "A"}, {"Plain", "Plain"}, {"", ""}};
    for (const auto& s : suffixes)
        EXPECT_EQ(RemoveTypeSuffix(QString::fromUtf8(s.text)), QString::fromUtf8(s.stripped)) << s.text;

    // Only windows of actions and transitions take a title from the editor.
    f.win->doNewWorkWin(QStringLiteral("Seq"), 20, vp::PouLang::SFC);
    const QString before = f.win->FindRegisteredWorkWin(QStringLiteral("Seq"))->windowTitle();
    // The window title is the POU's title followed by an ending for its language.
    EXPECT_EQ(before, QStringLiteral("Seq(PRG).sfc"));
    // Seq is a program, so the title offered here must be ignored.
    f.win->doUpdateWorkWinTitle(QStringLiteral("Seq"), QStringLiteral("Seq[inst]"));
    EXPECT_EQ(f.win->FindRegisteredWorkWin(QStringLiteral("Seq"))->windowTitle(), before);
    f.win->CloseAllWorkWins();
}

TEST(WorkWindows, LibraryGroupWindowsOfALibraryAreReadOnly)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.project(QStringLiteral("Lib"), vp::ProjectType::Library);
    f.win->doNewWorkWin(QStringLiteral("Base.vlk"), 5);
    // The ending is compared with regard to case: "Base.vlk" becomes read-only and "Base.VLK"
    // stays editable. The registry tells the two apart as well, otherwise the second request would
    // have brought the first window forward.
    f.win->doNewWorkWin(QStringLiteral("Base.VLK"), 5);
    CWorkWin* lower = f.win->FindRegisteredWorkWin(QStringLiteral("Base.vlk"));
    CWorkWin* upper = f.win->FindRegisteredWorkWin(QStringLiteral("Base.VLK"));
    ASSERT_TRUE(lower && upper);
    EXPECT_FALSE(lower->isEdited());
    EXPECT_TRUE(lower->isProjected());
    // The variable view must not offer its context menu in the read-only window.
    EXPECT_EQ(lower->getGVarView()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(upper->isEdited());
    EXPECT_FALSE(upper->isProjected());
    f.win->CloseAllWorkWins();
    b.project(QStringLiteral("Demo"));
}

TEST(WorkWindows, LibraryManagerIsOneWindowOutsideTheRegistry)
{
    Windows f;
    f.win->doOpenLibWorkWin(QStringLiteral("LIMIT"), nullptr);
    f.win->doOpenLibWorkWin(QStringLiteral("SEL"), nullptr);
    // The second call finds the open library manager and reuses it; the name it asks for is handed
    // to the same window, as the list of opened names shows.
    EXPECT_EQ(f.factory.calls, 1);
    // Searched among the sub-windows by title and type, because the library manager is not in the
    // registry.
    QMdiSubWindow* sub = f.win->FindSubWindow(QStringLiteral("库管理器"), 26);
    ASSERT_NE(sub, nullptr);
    auto* libWin = qobject_cast<FakeLibWorkWin*>(sub->widget());
    ASSERT_NE(libWin, nullptr);
    EXPECT_EQ(libWin->lib()->opened, QStringList({QStringLiteral("LIMIT"), QStringLiteral("SEL")}));
    EXPECT_TRUE(f.win->RegisteredWorkWinNames().isEmpty());
    // Although unregistered, the window has a numbered menu entry, and CloseWorkWinByName below
    // must remove both window and entry.
    EXPECT_EQ(f.windowMenuTexts(), QStringList{QStringLiteral("1 库管理器")});
    f.win->CloseWorkWinByName(QStringLiteral("库管理器"));
    QApplication::processEvents();
    EXPECT_EQ(f.win->FindSubWindow(QStringLiteral("库管理器"), 26), nullptr);
    EXPECT_TRUE(f.windowMenuTexts().isEmpty());
}

// The library docks follow the type of the activated window: data types,
// groups, the operation log and the cross reference hide them (and their
// View commands), every other window shows them; the last tab closed hides
// every language tool bar.
TEST(WorkWindows, ActivationByTypeShowsOrHidesTheLibraryDocksAndTheLastTabTheLanguageBars)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    // The device library dock has to be created before the loop below asks for its state.
    f.win->CreateDeviceLibDock();
    f.win->doNewWorkWin(QStringLiteral("T1"), 2);
    f.win->doNewWorkWin(QStringLiteral("G1"), 5);
    f.win->doNewWorkWin(QStringLiteral("操作日志"), 28);
    f.win->doNewWorkWin(QStringLiteral("查看交叉引用表"), 29);
    f.win->doNewWorkWin(QStringLiteral("CPU"), 22);
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    QApplication::processEvents();

    // Main is in front at the start, so the docks are showing. From there each row expects the
    // opposite of the row before it, and a switch that left the docks alone would fail at once.
    const struct {
        const char* name;
        bool docks;
    } rows[] = {
        {"T1", false}, {"Main", true}, {"G1", false}, {"CPU", true}, {"操作日志", false}, {"Main", true},
        {"查看交叉引用表", false},
    };
    for (const auto& r : rows) {
        const QString name = QString::fromUtf8(r.name);
        f.area()->setActiveSubWindow(f.win->FindSubWindowByName(name));
        QApplication::processEvents();
        // An ASSERT, because the dock checks mean nothing if the wrong window is in front.
        ASSERT_EQ(f.currentName(), name);
        EXPECT_EQ(f.win->GetLibDock()->isHidden(), !r.docks) << r.name;
        EXPECT_EQ(f.win->GetDeviceLibDock()->isHidden(), !r.docks) << r.name;
        EXPECT_EQ(f.action(60600)->isEnabled(), r.docks) << r.name;
        EXPECT_EQ(f.action(60700)->isEnabled(), r.docks) << r.name;
    }

    // The text window shows its language's bar; none is left once the last
    // tab has gone.
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("Main")));
    QApplication::processEvents();
    auto* stBar = f.win->findChild<QToolBar*>(QStringLiteral("ST工具栏"));
    ASSERT_NE(stBar, nullptr);
    EXPECT_FALSE(stBar->isHidden());
    for (const QString& name : f.win->RegisteredWorkWinNames())
        f.win->CloseWorkWinByName(name);
    QApplication::processEvents();
    ASSERT_TRUE(f.area()->subWindowList().isEmpty());
    // All four bars are checked, though the text window's bar is the one seen showing above:
    // closing the last tab must leave none of them, whichever language was open.
    for (const char* title : {"ST工具栏", "LD工具栏", "CFC工具栏", "SFC工具栏"}) {
        auto* bar = f.win->findChild<QToolBar*>(QString::fromUtf8(title));
        ASSERT_NE(bar, nullptr) << title;
        EXPECT_TRUE(bar->isHidden()) << title;
    }
    EXPECT_EQ(f.current(), nullptr);
}

// A text window sets up its breakpoint marks once it is registered; the
// editor of a POU window is activated and deactivated with its window.
TEST(WorkWindows, TextWindowsMarkTheirBreakpointsAndEditorsFollowTheirWindow)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    b.pou(QStringLiteral("PROGRAM Rung VAR a : BOOL; END_VAR"), QString(), vp::PouLang::LD);
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    // The journal is counted, not just searched, so marks set up twice would be noticed. Opening
    // Main again further down must leave the count at 1.
    EXPECT_EQ(wbtest::journal().count(QStringLiteral("Main:InitBP")), 1);
    f.win->doNewWorkWin(QStringLiteral("Rung"), 20, vp::PouLang::LD);
    EXPECT_FALSE(wbtest::journal().contains(QStringLiteral("Rung:InitBP")));
    // Opening Main again only brings it to the front.
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    EXPECT_EQ(wbtest::journal().count(QStringLiteral("Main:InitBP")), 1);

    CWorkWin* main = f.win->FindRegisteredWorkWin(QStringLiteral("Main"));
    CWorkWin* rung = f.win->FindRegisteredWorkWin(QStringLiteral("Rung"));
    ASSERT_TRUE(main && rung);
    ASSERT_NE(rung->getEditor(), nullptr);
    ASSERT_NE(main->getEditor(), nullptr);
    // Main was brought forward last, so this is a real change of window, and the step back to Main
    // checks the other direction.
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("Rung")));
    QApplication::processEvents();
    EXPECT_TRUE(rung->getEditor()->getActived());
    // Both editors are checked after each switch, since activating one without deactivating the
    // other would leave two active.
    EXPECT_FALSE(main->getEditor()->getActived());
    f.area()->setActiveSubWindow(f.win->FindSubWindowByName(QStringLiteral("Main")));
    QApplication::processEvents();
    EXPECT_FALSE(rung->getEditor()->getActived());
    EXPECT_TRUE(main->getEditor()->getActived());
    f.win->CloseAllWorkWins();
}

// The online refresh reaches the open detail dialogs of the station.
TEST(WorkWindows, OnlineRefreshReachesTheDetailDialogs)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL arr : ARRAY[0..1] OF INT; END_VAR"));
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CGlobalVarContainer* group = b.station()->GroupMap().value(QStringLiteral("GV"), nullptr);
    ASSERT_NE(group, nullptr);
    CBaseDB* arr = group->FindVarByName(QStringLiteral("arr"));
    auto* array = qobject_cast<CArrayDB*>(arr);
    ASSERT_NE(array, nullptr);
    ASSERT_GE(array->GetMemberCount(), 1);
    // Set before the dialog is built, so the first check shows the value the dialog read while
    // filling its tree; column 2 holds the online value.
    array->GetChild(0)->SetOnlineValue(QStringLiteral("1"));
    CDlgVarDetail dialog(arr, QStringLiteral("GV"), QStringLiteral("arr"));
    CAppGlobalFunc::RegisterDetailDialog(&dialog, dialog.GetWndName());
    QTreeWidgetItem* top = dialog.tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    ASSERT_GE(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(2), QStringLiteral("1"));

    // The value a read brought, then the online container's signal that
    // ends every read: the main window takes it to the dialogs.
    array->GetChild(0)->SetOnlineValue(QStringLiteral("42"));
    // Changing the value and sending the signal are separate steps, as in a real read. The test
    // expects the new text after the signal.
    emit COnlineContainer::GetInstance()->SignalRefreshOnlineValue();
    // The top item is fetched again because a refresh may rebuild the tree, and the pointer from
    // before would then be stale.
    top = dialog.tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    ASSERT_GE(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(2), QStringLiteral("42"));
    // The dialog is a local object registered by its address. It must be taken off the station's
    // list before it goes out of scope, or the list would keep a pointer to a destroyed dialog.
    b.station()->DetailDialogs().clear();
}

// A project opened compiled in debug mode brings its breakpoints into the
// breakpoint window, which it enables.
TEST(WorkWindows, AnOpenedDebugProjectFillsTheBreakpointWindow)
{
    Windows f;
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;\nx := 2;\n"))
        .breakpoint(QStringLiteral("MAIN"), 2);
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CBPDebugWin* bp = f.win->GetBPDebugWin();
    ASSERT_NE(bp, nullptr);
    // The window is disabled here and command 50800 below, so the enabled state found afterwards
    // must come from onProjectOpenStateChanged.
    bp->SetDebugEnable(false);
    // Debug mode, the compile flag and the read-only flag describe the opened project and have to
    // be set before the state change is reported.
    b.station()->SetIsDebugMode(true);
    CAppGlobalFunc::SetCompileProjectFlag(1);
    CAppGlobalFunc::SetVPReadOnly(0);
    f.action(50800)->setEnabled(false);
    f.win->onProjectOpenStateChanged(true);
    EXPECT_TRUE(f.action(50800)->isEnabled());
    EXPECT_TRUE(bp->isEnabled());
    // One row for the single breakpoint, which was given for "MAIN" although the program is
    // declared as "Main".
    EXPECT_EQ(bp->Table()->rowCount(), 1);
    // The flag is set through a static function and outlasts this test's objects, so it is put
    // back for the tests that follow.
    CAppGlobalFunc::SetCompileProjectFlag(0);
}
