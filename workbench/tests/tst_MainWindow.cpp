// The main window built in-process: frame, docks and side bars, status bar,
// the View, Window and Help commands, the global keys and the station
// wiring.

#include "CEditorApplication.h"
#include "CEditorMainWin.h"
#include "CStatusBar.h"
#include "CToolBar.h"
#include "FrameHelpers.h"
#include "WorkbenchTestSupport.h"
#include "docks/CComInfoWin.h"
#include "docks/CSyntaxCheckWin.h"
#include "projecttree/CProMgrDockWin.h"
#include "workwin/CWorkWin.h"

#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CFrameLocker.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QTabBar>

namespace {

// A complete main window over a temporary installation. The window is declared last, so it is
// destroyed first, while the installation and the scripted message host are still there for its
// shutdown.
struct Frame {
    std::unique_ptr<vp::test::InstallFixture> install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    std::unique_ptr<CEditorMainWin> win;

    Frame()
    {
        // The keyboard's real lock keys would make the status bar differ from machine to machine.
        // The override with all keys off is set before the window exists, because the window reads
        // them while it starts.
        vp::ui::setLockKeysOverride(vp::ui::LockKeys{});
        win = std::make_unique<CEditorMainWin>();
        CAppGlobalFunc::SetMainFrmHwnd(win.get());
        win->show();
        QApplication::processEvents();
    }
    // The override is global. Without this, the next test would still see the lock keys this one
    // set.
    ~Frame() { vp::ui::setLockKeysOverride(std::nullopt); }

    // Gives null for an id the window does not know, so tests that are not sure of an id check the
    // pointer first.
    QAction* action(int id) const { return win->GetActionMap().value(id, nullptr); }
    CBaseDockWin* bottom(const QString& title) const { return win->GetBottomDock(title); }
};

// The title of the right tab in front ("库管理器" or "设备库").
QString frontRightTab(const CEditorMainWin& w)
{
    // The tab bars that QMainWindow makes for its docks are recognised here by a tab's text. The
    // result is empty while no device library dock is tabbed on the right.
    for (const QTabBar* bar : w.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QStringLiteral("设备库"))
                return bar->tabText(bar->currentIndex());
    return QString();
}

// Goes through the title bar's own hide button, as a user would. That route also shows the dock's
// side-bar button, while the plain hide() used elsewhere in these tests just hides the widget.
void clickHide(QDockWidget* dock)
{
    auto* base = qobject_cast<CBaseDockWin*>(dock);
    ASSERT_NE(base, nullptr);
    base->hideButton()->click();
    QApplication::processEvents();
}

}  // namespace

TEST(MainWindow, FrameStartsMaximizedWithDocksBarsAndNoStation)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VireoplanV4"));
    // The state is a set of flags, so the maximized bit is tested alone; other bits may be set as
    // well.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // Also where the desktop does not maximize it, the window takes the
    // screen's free area (not Qt's default two thirds).
    EXPECT_EQ(w.normalGeometry().size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(CAppGlobalFunc::GetStation(), nullptr);

    ASSERT_NE(w.GetProMgrDockWin(), nullptr);
    EXPECT_EQ(w.dockWidgetArea(w.GetProMgrDockWin()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(w.GetProMgrDockWin()->windowTitle(), QStringLiteral("工程管理窗口"));
    ASSERT_NE(w.GetLibDock(), nullptr);
    EXPECT_EQ(w.dockWidgetArea(w.GetLibDock()), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.GetLibDock()->allowedAreas(), Qt::RightDockWidgetArea);

    const QStringList bottomTitles = {QStringLiteral("语法检查"), QStringLiteral("输出窗口"), QStringLiteral("断点调试"),
                                      QStringLiteral("调用栈"), QStringLiteral("查找结果"), QStringLiteral("变量监视")};
    for (const QString& title : bottomTitles) {
        CBaseDockWin* dock = f.bottom(title);
        ASSERT_NE(dock, nullptr) << title.toStdString();
        EXPECT_EQ(w.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        EXPECT_EQ(dock->allowedAreas(), Qt::BottomDockWidgetArea);
        // The two debugging docks exist from the start but stay hidden; the other four bottom
        // docks are shown.
        const bool hiddenAtStart = title == QStringLiteral("断点调试") || title == QStringLiteral("调用栈");
        EXPECT_EQ(dock->isHidden(), hiddenAtStart) << title.toStdString();
        // Every bottom dock has a hidden side-bar button.
        ASSERT_NE(w.GetBottomButton(title), nullptr);
        EXPECT_FALSE(w.GetBottomButton(title)->isVisible());
    }
    const QList<QDockWidget*> tabbed = w.tabifiedDockWidgets(f.bottom(QStringLiteral("语法检查")));
    // Qt leaves out the dock that is asked about, so six docks in one tab group give 5. The hidden
    // debugging docks count too.
    EXPECT_EQ(tabbed.size(), 5);
    // An exact comparison: Qt's default also animates the docks, and that option has to be off.
    EXPECT_EQ(w.dockOptions(), QMainWindow::AllowTabbedDocks);

    EXPECT_TRUE(w.GetLeftSideBar()->isHidden());
    EXPECT_TRUE(w.GetBottomSideBar()->isHidden());
    EXPECT_FALSE(w.GetLeftSideBar()->isMovable());
    EXPECT_FALSE(w.GetBottomSideBar()->isFloatable());

    auto* area = qobject_cast<QMdiArea*>(w.centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(area->tabsClosable());
    EXPECT_EQ(w.GetMainToolBar()->windowTitle(), QStringLiteral("主工具栏"));
    EXPECT_EQ(w.toolBarArea(w.GetMainToolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(w.statusBar(), w.GetStatusBar());
    EXPECT_TRUE(w.GetRefreshTimer()->isActive());
    // The interval is in milliseconds, so the refresh runs five times a second.
    EXPECT_EQ(w.GetRefreshTimer()->interval(), 200);

    // An empty path means that no picture was saved, and here that counts as a failure.
    EXPECT_FALSE(vp::test::saveScreenshot(&w, QStringLiteral("workbench_MainWindow")).isEmpty());
}

TEST(MainWindow, HidingBottomDocksUsesTheBottomSideBar)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    QDockWidget* output = f.bottom(QStringLiteral("输出窗口"));
    QDockWidget* find = f.bottom(QStringLiteral("查找结果"));
    clickHide(output);
    EXPECT_TRUE(output->isHidden());
    EXPECT_FALSE(w.GetBottomSideBar()->isHidden());
    EXPECT_TRUE(w.GetBottomButton(QStringLiteral("输出窗口"))->isVisible());
    // The argument selects the side whose buttons are looked at: with just a bottom button
    // showing, 8 gives true and 1 gives false.
    EXPECT_TRUE(w.IsAnyDockButtonVisible(8));
    EXPECT_FALSE(w.IsAnyDockButtonVisible(1));
    // The View command's check mark follows the dock.
    EXPECT_FALSE(f.action(60501)->isChecked());

    // With a second dock hidden as well, restoring the first one must leave the side bar in place
    // for the other's button.
    clickHide(find);
    w.doButtomShow(QStringLiteral("输出窗口"));
    QApplication::processEvents();
    EXPECT_FALSE(output->isHidden());
    EXPECT_FALSE(w.GetBottomButton(QStringLiteral("输出窗口"))->isVisible());
    // The other button keeps the side bar.
    EXPECT_FALSE(w.GetBottomSideBar()->isHidden());
    EXPECT_TRUE(w.GetBottomButton(QStringLiteral("查找结果"))->isVisible());

    // The side-bar button itself restores its dock.
    auto* button = qobject_cast<QToolButton*>(
        w.GetBottomSideBar()->widgetForAction(w.GetBottomButton(QStringLiteral("查找结果"))));
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    EXPECT_FALSE(find->isHidden());
    // The last button has gone, and the empty bar goes with it.
    EXPECT_TRUE(w.GetBottomSideBar()->isHidden());
    EXPECT_TRUE(f.action(60502)->isChecked());

    // An unknown title is ignored and does not bring up an empty side bar.
    w.doButtomShow(QStringLiteral("no such dock"));  // nothing
    EXPECT_TRUE(w.GetBottomSideBar()->isHidden());
}

TEST(MainWindow, HidingTheLibraryDockShowsTheLeftButtonWhichBringsTheProjectDock)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    // The library dock sits on the right but has no side bar there: hiding it shows the left bar
    // and its single button.
    clickHide(w.GetLibDock());
    EXPECT_TRUE(w.GetLibDock()->isHidden());
    EXPECT_FALSE(w.GetLeftSideBar()->isHidden());
    ASSERT_NE(w.GetLeftButton(), nullptr);
    EXPECT_TRUE(w.GetLeftButton()->isVisible());
    EXPECT_FALSE(f.action(60600)->isChecked());

    // The side bar's button brings the project dock back.
    w.GetProMgrDockWin()->hide();
    auto* button = qobject_cast<QToolButton*>(w.GetLeftSideBar()->widgetForAction(w.GetLeftButton()));
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    EXPECT_FALSE(w.GetProMgrDockWin()->isHidden());
    EXPECT_FALSE(w.GetLeftButton()->isVisible());
    EXPECT_TRUE(w.GetLeftSideBar()->isHidden());
    // The button serves the project dock. The library dock stays hidden although the button and
    // the bar are gone, so its View command is then the way back.
    EXPECT_TRUE(w.GetLibDock()->isHidden());

    // A hidden dock is never reopened for the type of a work window.
    w.ShowDockForType(2);
    EXPECT_TRUE(w.GetLibDock()->isHidden());
}

TEST(MainWindow, PopupMenuListsDocksAndToolBarsButNotSideBarsOrDebugDocks)
{
    {
        // Shown only over the menu bar, a tool bar or a dock's title, never
        // over a dock's contents or the work area.
        Frame f;
        CEditorMainWin& w = *f.win;
        QApplication::setActiveWindow(&w);
        CBaseDockWin* output = f.bottom(QStringLiteral("输出窗口"));
        // The bottom docks share one tab group. The output dock must be in front, or its title bar
        // and contents would not be what lies at the points used below.
        output->raise();
        QApplication::processEvents();
        ASSERT_NE(output->titleBarWidget(), nullptr);
        const struct {
            QWidget* target;
            bool shown;
        } rows[] = {{w.menuBar(), true},        {w.GetMainToolBar(), true}, {output->titleBarWidget(), true},
                    {output->widget(), false}, {w.GetWorkArea(), false}};
        for (const auto& r : rows) {
            // The event goes to the main window with the centre of the target as its position, so
            // the window itself has to work out what is under that point.
            const QPoint global = r.target->mapToGlobal(r.target->rect().center());
            QContextMenuEvent event(QContextMenuEvent::Mouse, w.mapFromGlobal(global), global);
            QApplication::sendEvent(&w, &event);
            QApplication::processEvents();
            QWidget* popup = QApplication::activePopupWidget();
            EXPECT_EQ(popup != nullptr, r.shown) << r.target->metaObject()->className();
            // A popup left open would be found again by the next row and make a place without a
            // menu look wrong.
            if (popup)
                popup->close();
            QApplication::processEvents();
        }
    }
    Frame f;
    // createPopupMenu() hands the menu to its caller, so the test has to delete it.
    std::unique_ptr<QMenu> menu(f.win->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The first two texts are the titles of the side bars. They and the debugging docks are
    // controlled by the program, so the user's menu must not offer them.
    for (const char* gone : {"leftbar", "buttombar", "调用栈", "断点调试"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
    for (const char* kept : {"工程管理窗口", "库管理器", "语法检查", "输出窗口", "查找结果", "变量监视", "主工具栏"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(kept))) << kept;
}

TEST(MainWindow, StatusBarFieldsAndSetters)
{
    Frame f;
    CStatusBar* bar = f.win->GetStatusBar();
    EXPECT_EQ(bar->helpField()->text(), QStringLiteral("如需帮助,请按F1键"));
    EXPECT_EQ(bar->onlineField()->text(), QStringLiteral("离线"));
    EXPECT_EQ(bar->capsField()->text(), QStringLiteral("小写"));
    EXPECT_EQ(bar->numField()->text(), QString());
    EXPECT_EQ(bar->scrollField()->text(), QString());
    EXPECT_EQ(bar->runStateField()->text(), QString());
    // The widths are checked after the texts: an empty label would shrink to nothing if its width
    // were not fixed.
    EXPECT_EQ(bar->onlineField()->width(), 40);
    // Lock keys off: empty fields that keep their width.
    EXPECT_EQ(bar->numField()->width(), 40);
    EXPECT_EQ(bar->scrollField()->width(), 40);
    EXPECT_EQ(bar->accessField()->minimumWidth(), 80);
    EXPECT_EQ(bar->runStateField()->minimumWidth(), 60);

    // The state numbers are not continuous: 4 has a text, while 3 is unknown and leaves the field
    // empty just as -1 does.
    const struct {
        int state;
        const char* text;
    } runStates[] = {{0, "停止"}, {1, "运行"}, {2, "错误"}, {4, "断点"}, {3, ""}, {-1, ""}};
    for (const auto& r : runStates) {
        bar->SetRunState(r.state);
        EXPECT_EQ(bar->runStateField()->text(), QString::fromUtf8(r.text)) << r.state;
    }

    // The longer address comes first, so the second call has to make the field narrower. A minimum
    // width that only ever grew would fail here.
    bar->SetControllerIpText(QStringLiteral("当前控制器IP：192.168.100.200"));
    const int wide = bar->controllerIpField()->minimumWidth();
    bar->SetControllerIpText(QStringLiteral("当前控制器IP：1.2.3.4"));
    const int narrow = bar->controllerIpField()->minimumWidth();
    EXPECT_GT(wide, narrow);
    // The expected width is the text's width in the field's own font plus 40, worked out again for
    // each address.
    EXPECT_EQ(narrow, QFontMetrics(bar->controllerIpField()->font())
                              .boundingRect(QStringLiteral("当前控制器IP：1.2.3.4"))
                              .width() + 40);
    bar->SetOnlineText(QStringLiteral("仿真"));
    EXPECT_EQ(bar->onlineField()->text(), QStringLiteral("仿真"));
    bar->SetAccessText(QStringLiteral("读写"));
    EXPECT_EQ(bar->accessField()->text(), QStringLiteral("读写"));

    // Reactivation reads the lock keys anew and clears a run state.
    bar->SetRunState(1);
    vp::ui::setLockKeysOverride(vp::ui::LockKeys{true, true, true});
    f.win->UpdateLockKeyStates();
    EXPECT_EQ(bar->capsField()->text(), QStringLiteral("大写"));
    EXPECT_EQ(bar->numField()->text(), QStringLiteral("数字"));
    EXPECT_EQ(bar->scrollField()->text(), QStringLiteral("滚动"));
    EXPECT_EQ(bar->runStateField()->text(), QString());

    // Releasing a lock key refreshes only its own indicator.
    vp::ui::setLockKeysOverride(vp::ui::LockKeys{false, true, true});
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
    QApplication::sendEvent(f.win.get(), &release);
    EXPECT_EQ(bar->capsField()->text(), QStringLiteral("小写"));
}

TEST(MainWindow, ViewCommandsFollowTheirCheckMarks)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    // The targets are taken from this window, so the table is valid no longer than f. Each row
    // pairs a View command with the widget it shows and hides.
    const struct {
        int id;
        QWidget* target;
    } cases[] = {
        {60400, w.GetProMgrDockWin()},
        {60600, w.GetLibDock()},
        {60457, w.GetMainToolBar()},
        {60800, w.GetStatusBar()},
        {60500, f.bottom(QStringLiteral("语法检查"))},
        {60501, f.bottom(QStringLiteral("输出窗口"))},
        {60502, f.bottom(QStringLiteral("查找结果"))},
        {60503, f.bottom(QStringLiteral("变量监视"))},
    };
    for (const auto& c : cases) {
        QAction* a = f.action(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        ASSERT_TRUE(a->isCheckable()) << c.id;
        EXPECT_TRUE(a->isChecked()) << c.id;
        // trigger() first flips the check mark and then runs the command, so the command sees the
        // new state: unchecked hides, checked shows.
        a->trigger();  // unchecks
        QApplication::processEvents();
        EXPECT_TRUE(c.target->isHidden()) << c.id;
        a->trigger();  // checks again
        QApplication::processEvents();
        EXPECT_FALSE(c.target->isHidden()) << c.id;
        EXPECT_TRUE(a->isChecked()) << c.id;
    }

    // Checking the output command after a hide by the title bar also takes
    // its side-bar button away.
    QDockWidget* output = f.bottom(QStringLiteral("输出窗口"));
    clickHide(output);
    ASSERT_TRUE(w.GetBottomButton(QStringLiteral("输出窗口"))->isVisible());
    // The hide button had unchecked this command, so one trigger checks it again and shows the
    // dock.
    f.action(60501)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(output->isHidden());
    EXPECT_FALSE(w.GetBottomButton(QStringLiteral("输出窗口"))->isVisible());
    EXPECT_TRUE(w.GetBottomSideBar()->isHidden());

    // Without a device library dock its command does nothing.
    ASSERT_NE(f.action(60700), nullptr);
    // The command exists from the start, but the dock behind it is created later, by
    // CreateDeviceLibDock(). Until then the command stays disabled.
    EXPECT_FALSE(f.action(60700)->isEnabled());
    EXPECT_EQ(w.GetDeviceLibDock(), nullptr);
}

// A dock shown by its side-bar button checks its View command and takes the
// focus; a POU editor that had the focus gets it back. (A View command
// itself gives the focus back to the widget that had it, as every command
// does.)
TEST(MainWindow, AShownDockTakesTheFocusUnlessAPouEditorHadIt)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    // Qt gives the keyboard focus to widgets of the active window, so without this the focus
    // checks below would have nothing to find.
    QApplication::setActiveWindow(&w);
    QDockWidget* syntax = f.bottom(QStringLiteral("语法检查"));
    QAction* command = f.action(60500);
    ASSERT_TRUE(syntax && command);
    // Describes the focused widget for a failure message: its window title, else its class name,
    // or "none" when nothing has the focus.
    const auto focusText = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? (focus->windowTitle().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                       : focus->windowTitle())
                             .toStdString()
                     : std::string("none");
    };
    // The focus usually lands on a child of the dock, so the dock counts as focused when it is the
    // focus widget or one of its ancestors.
    const auto focusInside = [](QWidget* widget) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    };
    const auto showByButton = [&] {
        auto* button = qobject_cast<QToolButton*>(
            w.GetBottomSideBar()->widgetForAction(w.GetBottomButton(QStringLiteral("语法检查"))));
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::processEvents();
    };

    // First round: no POU editor is open, so nothing holds the focus back and the shown dock takes
    // it.
    clickHide(syntax);
    EXPECT_FALSE(command->isChecked());
    showByButton();
    EXPECT_FALSE(syntax->isHidden());
    EXPECT_TRUE(command->isChecked());
    EXPECT_TRUE(focusInside(syntax)) << focusText();
    vp::test::saveScreenshot(&w, QStringLiteral("main_window_shown_dock_focus"));

    // Second round: the same dock is shown while the editor of Main has the focus.
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    w.doNewWorkWin(QStringLiteral("Main"), 20);
    CWorkWin* main = w.FindRegisteredWorkWin(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    main->setFocusInEditor();
    QApplication::processEvents();
    ASSERT_TRUE(main->hasFocusInEditor());
    clickHide(syntax);
    // Hiding the dock must not move the focus, or the check after the button click would start
    // from the wrong state.
    ASSERT_TRUE(main->hasFocusInEditor());
    showByButton();
    EXPECT_TRUE(command->isChecked());
    EXPECT_FALSE(syntax->isHidden());
    EXPECT_TRUE(main->hasFocusInEditor()) << focusText();
    EXPECT_FALSE(focusInside(syntax));
    // The builder was declared after the frame and is destroyed before it. The work window shows
    // one of its POUs and so has to be closed first.
    w.CloseAllWorkWins();
}

TEST(MainWindow, WindowCommandsArrangeAndCloseTheWorkWindows)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    QMdiArea* area = w.GetWorkArea();
    auto* work = new CWorkWin;
    work->setWinName(QStringLiteral("Main"));
    // The guarded pointers become null when their objects are deleted, so the test can tell a
    // deleted window from one that is just closed or hidden.
    QPointer<CWorkWin> workGuard = work;
    QMdiSubWindow* sub = area->addSubWindow(work);
    // The window was added to the area directly, so it has to be registered by hand before it can
    // be found by name. The plain window below is left unregistered on purpose of comparison.
    w.RegisterWorkWin(QStringLiteral("Main"), work, sub);
    QPointer<QMdiSubWindow> plain = area->addSubWindow(new QLabel(QStringLiteral("其他")));
    sub->show();
    plain->show();
    EXPECT_TRUE(w.HasOpenWorkWin());
    EXPECT_EQ(w.FindSubWindowByName(QStringLiteral("Main")), sub);

    // trigger() does nothing on a disabled action, so the arranging commands are enabled by hand
    // before they are run.
    f.action(60000)->setEnabled(true);
    f.action(60000)->trigger();
    f.action(60100)->setEnabled(true);
    f.action(60100)->trigger();
    // Arranging moves windows and must neither close nor add one.
    EXPECT_EQ(area->subWindowList().size(), 2);

    f.action(60200)->setEnabled(true);
    // Enabled beforehand, so that the disabled state found afterwards is the work of the close
    // command.
    f.action(20800)->setEnabled(true);
    f.action(60200)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(f.action(20800)->isEnabled());
    // The area is empty: the command closes the unregistered label window along with the
    // registered one.
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(workGuard.isNull());
    EXPECT_TRUE(plain.isNull());
    EXPECT_FALSE(w.HasOpenWorkWin());
    EXPECT_EQ(w.FindSubWindowByName(QStringLiteral("Main")), nullptr);
}

TEST(MainWindow, HelpCommandsOpenTheManualOrWarnAndShowAbout)
{
    Frame f;
    QList<QUrl> opened;
    // Replaces the system's opener, so no browser starts and the address can be checked. The
    // opener is global and refers to a local list, so it is reset before the test ends.
    vp::frame::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });

    // The installation has no manual yet, so the command warns and opens nothing.
    f.ui.expectMessage(QStringLiteral("帮助文件不存在！"), vp::ui::Ok);
    f.action(70000)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(f.ui.pending(), 0);

    const QString manual = vp::frame::UserManualPath();
    // The file is created at the path the program itself looks at. The same command now opens it
    // as a local file address and shows no warning.
    ASSERT_TRUE(wbtest::writeFile(manual, "<html></html>"));
    f.action(70000)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(manual));

    // The handler runs in place of the user while the dialog is shown. It returns a value, and
    // GoogleTest's ASSERT macros need a void function, so it uses EXPECT and tests the pointers
    // itself.
    f.ui.expectDialog(QStringLiteral("about"), [](QDialog* d) {
        EXPECT_EQ(d->size(), QSize(363, 159));
        // Qt may add a "?" button to a dialog's title bar; this one must not have it.
        EXPECT_FALSE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("OkButton"));
        EXPECT_NE(ok, nullptr);
        EXPECT_EQ(ok ? ok->text() : QString(), QStringLiteral("确定"));
        for (const char* name : {"img_lab", "icon_lab", "txt_lab"}) {
            auto* label = d->findChild<QLabel*>(QString::fromLatin1(name));
            EXPECT_NE(label, nullptr) << name;
        }
        auto* img = d->findChild<QLabel*>(QStringLiteral("img_lab"));
        EXPECT_EQ(img ? img->geometry() : QRect(), QRect(10, 10, 331, 61));
        EXPECT_FALSE(img && img->pixmap() && img->pixmap()->isNull());
        vp::test::saveScreenshot(d, QStringLiteral("workbench_AboutDialog"));
        if (ok)
            ok->click();
        // The click alone must have closed the dialog, before the handler hands back its result.
        EXPECT_FALSE(d->isVisible());
        return int(QDialog::Rejected);
    });
    f.action(70300)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    vp::frame::setUrlOpener({});
}

TEST(MainWindow, GlobalKeysOpenTheManualAndSwallowF7)
{
    Frame f;
    int opens = 0;
    vp::frame::setUrlOpener([&opens](const QUrl&) {
        ++opens;
        return true;
    });
    // With the manual in place F1 can open it, so a row that expects no opening is not satisfied
    // merely because the file is absent.
    ASSERT_TRUE(wbtest::writeFile(vp::frame::UserManualPath(), "<html></html>"));

    // Force (51900) and Write (51800) count their runs.
    QAction* force = f.action(51900);
    QAction* write = f.action(51800);
    ASSERT_NE(force, nullptr);
    ASSERT_NE(write, nullptr);
    int forced = 0;
    int written = 0;
    QObject::connect(force, &QAction::triggered, [&forced] { ++forced; });
    QObject::connect(write, &QAction::triggered, [&written] { ++written; });

    // F1 acts on release with or without modifiers. F7 acts on press: alone it runs Force, and
    // with Ctrl it runs Write even if Shift or Alt is held too. F7 with just Shift or Alt is
    // passed on.
    const struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        bool enabled;  // Force and Write enabled
        bool taken;
        int opens;
        int forced;
        int written;
    } cases[] = {
        {QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, true, true, 1, 0, 0},
        {QEvent::KeyRelease, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier, true, true, 1, 0, 0},
        {QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, true, false, 0, 0, 0},
        {QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, true, true, 0, 1, 0},
        {QEvent::KeyPress, Qt::Key_F7, Qt::ControlModifier, true, true, 0, 0, 1},
        {QEvent::KeyPress, Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier, true, true, 0, 0, 1},
        {QEvent::KeyPress, Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier, true, true, 0, 0, 1},
        // Disabled (offline): the key is swallowed all the same.
        {QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, false, true, 0, 0, 0},
        {QEvent::KeyPress, Qt::Key_F7, Qt::ControlModifier, false, true, 0, 0, 0},
        {QEvent::KeyPress, Qt::Key_F7, Qt::ShiftModifier, true, false, 0, 0, 0},
        {QEvent::KeyPress, Qt::Key_F7, Qt::AltModifier, true, false, 0, 0, 0},
        {QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The counters start from zero in each row, so the table holds the effect of a single key
        // and not a running total.
        opens = 0;
        forced = 0;
        written = 0;
        force->setEnabled(c.enabled);
        write->setEnabled(c.enabled);
        QKeyEvent event(c.type, c.key, c.mods);
        // Starts as false, so a true value must have been set by the handler. It is checked just
        // for the keys that were taken.
        bool result = false;
        EXPECT_EQ(CEditorApplication::HandleGlobalKey(&event, f.win.get(), &result), c.taken) << c.key << c.mods;
        EXPECT_EQ(opens, c.opens) << c.key << c.mods;
        EXPECT_EQ(forced, c.forced) << c.key << c.mods;
        EXPECT_EQ(written, c.written) << c.key << c.mods;
        if (c.taken)
            EXPECT_TRUE(result);
    }
    // The opener refers to the local counter and would outlive it if it were not reset here.
    vp::frame::setUrlOpener({});
}

TEST(MainWindow, SetActionsEnabledHandlesKnownAndUnknownIds)
{
    Frame f;
    QAction* device = f.action(60700);
    ASSERT_NE(device, nullptr);
    // 12345 belongs to no command. It is skipped and does not keep the known id beside it from
    // being enabled.
    f.win->SetActionsEnabled({60700, 12345}, true);
    EXPECT_TRUE(device->isEnabled());
    // Checked by hand first, because disabling this command must also clear its check mark.
    device->setChecked(true);
    f.win->SetActionsEnabled({60700}, false);
    EXPECT_FALSE(device->isEnabled());
    EXPECT_FALSE(device->isChecked());
    // The user-file transfers stay off whatever is asked.
    for (const int id : {40700, 41100}) {
        ASSERT_NE(f.action(id), nullptr) << id;
        // Enabled behind the function's back, so the test shows that the call turns them off even
        // though it asks for true.
        f.action(id)->setEnabled(true);
    }
    f.win->SetActionsEnabled({40700, 41100}, true);
    EXPECT_FALSE(f.action(40700)->isEnabled());
    EXPECT_FALSE(f.action(41100)->isEnabled());
}

// One language tool bar at a time: the second text language shares the ST
// bar; an unknown language hides them all; online the bar is shown disabled.
TEST(MainWindow, LanguageToolBarFollowsTheLanguage)
{
    Frame f;
    const char* titles[] = {"LD工具栏", "CFC工具栏", "ST工具栏", "SFC工具栏"};
    // Each row starts from the bar that the row before left visible. The last one comes after a
    // language that hides them all, so an online project also has to bring its bar back.
    const struct {
        int language;
        bool online;
        const char* shown;  // nullptr: none
    } rows[] = {
        {0, false, "LD工具栏"}, {1, false, "CFC工具栏"}, {2, false, "ST工具栏"}, {3, false, "SFC工具栏"},
        {4, false, "ST工具栏"}, {-1, false, nullptr},    {5, false, nullptr},    {4, true, "ST工具栏"},
    };
    for (const auto& r : rows) {
        CAppGlobalFunc::SetOnlineProjectFlag(r.online ? 1 : 0);
        f.win->SwitchLanguageToolBar(r.language);
        for (const char* title : titles) {
            auto* bar = f.win->findChild<QToolBar*>(QString::fromUtf8(title));
            ASSERT_NE(bar, nullptr) << title;
            // One side is a QByteArray so that the texts are compared; two plain char pointers
            // would compare by address.
            const bool shown = r.shown && QByteArray(title) == r.shown;
            EXPECT_EQ(!bar->isHidden(), shown) << r.language << " " << title;
            // A hidden bar is disabled as well, so it is enabled exactly when it is the chosen one
            // and the project is offline. For language 4 online, the ST bar is shown but disabled.
            EXPECT_EQ(bar->isEnabled(), shown && !r.online) << r.language << " " << title;
        }
    }
    // The online flag is shared by the whole program and would reach the next test.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

TEST(MainWindow, StationIsWiredOnDemandWithItsServiceContainers)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    EXPECT_TRUE(w.StopOnlineSession());  // nothing to leave without a station
    // Without a station there is nothing to look through, and the answer is that the library is
    // empty.
    EXPECT_TRUE(w.IsLibraryEmpty());

    w.InitialContainer();
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    // The station hands out base-class pointers. The casts check that the real library and compile
    // services were attached; a wrong type would give null.
    auto* lib = qobject_cast<CLibContainer*>(station->GetBaseLibContainer());
    auto* cpl = qobject_cast<CCplContainer*>(station->GetBaseCplContainer());
    EXPECT_NE(lib, nullptr);
    // The global accessor and the station must lead to the same container, or the two routes would
    // show different libraries.
    EXPECT_EQ(lib, CAppGlobalFunc::GetLibContainer());
    EXPECT_NE(cpl, nullptr);
    EXPECT_EQ(station->GetBaseOnlineContainer(), COnlineContainer::GetInstance());

    // A second call keeps every container in place.
    w.InitialContainer();
    EXPECT_EQ(CAppGlobalFunc::GetStation(), station);
    EXPECT_EQ(station->GetBaseLibContainer(), lib);
    EXPECT_EQ(station->GetBaseCplContainer(), cpl);
    EXPECT_TRUE(w.StopOnlineSession());

    // Attaching sets the name, type, target and version on the station that is already there and
    // does not create another one.
    EXPECT_TRUE(w.AttachLibContainer(QStringLiteral("Lib1.vlk"), 1, QStringLiteral("V3.1.6B1"),
                                     QStringLiteral("XC-200")));
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("Lib1.vlk"));
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), 1);
    EXPECT_EQ(station->TargetDescription(), QStringLiteral("XC-200"));
    EXPECT_EQ(CAppGlobalFunc::GetSoftWareVersionDescribe(), QStringLiteral("V3.1.6B1"));

    // An empty library is refused with a message in the syntax-check output;
    // one data type is enough, and then no message is written.
    CSyntaxCheckWin* syntax = w.GetSyntaxCheckWin();
    ASSERT_NE(syntax, nullptr);
    // Joins the rows of the output into one text, so the message can be looked for wherever it
    // stands.
    const auto syntaxText = [syntax] {
        QStringList rows;
        for (int i = 0; i < syntax->RowCount(); ++i)
            rows << syntax->RowText(i);
        return rows.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(w.IsLibraryEmpty());
    // Pending events are handled before the rows are read, so a message that travels through the
    // event queue has arrived by then.
    QApplication::processEvents();
    EXPECT_TRUE(syntaxText().contains(QStringLiteral("POU或数据类型不能为空，请检查！"))) << syntaxText().toStdString();
    // Emptied so that the row count of 0 below shows that the second check wrote nothing.
    syntax->ClearInfo();
    // A null entry is enough because the check needs the list not to be empty and does not look
    // into its entries.
    station->ProjectTypeList().append(nullptr);
    EXPECT_FALSE(w.IsLibraryEmpty());
    QApplication::processEvents();
    EXPECT_EQ(syntax->RowCount(), 0) << syntaxText().toStdString();
    // The null entry is removed before the next steps go through the station's types.
    station->ProjectTypeList().clear();

    // The attach above left the type at 1, and the new project is to be created with type 0.
    CAppGlobalFunc::SetProjectType(0);
    w.CreateNewProjectStation();
    // Creating a project reuses the station that is present. It sets the flags of a new, unsaved
    // document and clears the compiled one.
    EXPECT_EQ(CAppGlobalFunc::GetStation(), station);
    EXPECT_NE(station->GetBaseCplContainer(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetIsNewProject(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);

    // A change marks the title once.
    w.doProjectModified();
    w.doProjectModified();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VireoplanV4*"));
    EXPECT_TRUE(w.IsProjectModified());

    EXPECT_EQ(w.ReadTrgFile(), 0);
    EXPECT_EQ(CEditorMainWin::GetToolDisplayName(61565), QStringLiteral("控制器操作"));
    EXPECT_EQ(CEditorMainWin::GetToolDisplayName(61902), QStringLiteral("WQZ控制器操作"));
    EXPECT_EQ(CEditorMainWin::GetToolDisplayName(61935), QStringLiteral("NR控制器操作"));
    // An id that belongs to no tool gives an empty name.
    EXPECT_EQ(CEditorMainWin::GetToolDisplayName(1), QString());
    // These flags are global. Left set, they would make the following test begin with a new and
    // changed project.
    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    // The window releases the station it wired when it goes.
}

TEST(MainWindow, UserInputIsDroppedWhileBusy)
{
    Frame f;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QPaintEvent paint(QRect(0, 0, 1, 1));
    QTimerEvent timer(1);
    QEvent close(QEvent::Close);
    // Pairs an event with whether it counts as user input. Painting, timers and closing do not
    // count, so they still get through while the program is busy, and a null event is accepted as
    // no input.
    struct Case {
        QEvent* event;
        bool input;
    };
    const Case cases[] = {{&key, true}, {&press, true}, {&wheel, true}, {&paint, false}, {&timer, false},
                          {&close, false}, {nullptr, false}};
    ASSERT_FALSE(CAppGlobalFunc::IsUiBusy());
    for (const Case& c : cases) {
        EXPECT_EQ(CEditorApplication::IsUserInputEvent(c.event), c.input);
        // While nothing is locked no event is dropped, input or not.
        EXPECT_FALSE(CEditorApplication::DropsEvent(c.event));
    }
    {
        // The locker marks the interface busy for as long as it exists. The block ends its life,
        // and the last check makes sure that the mark is gone with it.
        CFrameLocker locker(f.win.get());
        EXPECT_TRUE(CAppGlobalFunc::IsUiBusy());
        for (const Case& c : cases)
            EXPECT_EQ(CEditorApplication::DropsEvent(c.event), c.input);
    }
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
}

// The right dock that belongs to the type of an opened window comes to the
// front of the two right tabs; a dock already in front, or a type without a
// dock, changes nothing.
TEST(MainWindow, TheRightTabFollowsTheTypeOfTheOpenedWindow)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    // The main window does not create this dock by itself. Without it there would be no second tab
    // on the right to switch to.
    w.CreateDeviceLibDock();
    QApplication::processEvents();
    QDockWidget* lib = w.GetLibDock();
    QDockWidget* device = w.GetDeviceLibDock();
    ASSERT_TRUE(lib && device);
    ASSERT_TRUE(w.tabifiedDockWidgets(lib).contains(device));
    // Sets a known start with the library in front, so the first row, type 22, has to change the
    // tab to pass.
    lib->raise();
    QApplication::processEvents();
    ASSERT_EQ(frontRightTab(w), QStringLiteral("库管理器"));

    // The order matters, since each row starts from the tab left by the one before. Type 2 brings
    // the library back after 22, 28 then leaves it there, and 5 brings it back again after 23, 24
    // and 29 kept the device tab in front.
    const struct {
        int type;
        bool deviceInFront;
    } rows[] = {
        {22, true}, {2, false}, {28, false}, {2, false}, {23, true}, {24, true}, {29, true},
        {5, false}, {24, true}, {20, false}, {1, false}, {30, false},
    };
    for (const auto& r : rows) {
        w.ShowDockForType(r.type);
        QApplication::processEvents();
        EXPECT_EQ(frontRightTab(w), r.deviceInFront ? QStringLiteral("设备库") : QStringLiteral("库管理器")) << r.type;
    }
}

// The general refresh: nothing without a station; with the output window
// focused only Find stays on among the edit commands.
TEST(MainWindow, RefreshOfTheEditCommandsByTheFocusedPart)
{
    Frame f;
    CEditorMainWin& w = *f.win;
    const QList<int> edit = {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900};
    // Run before each refresh, so that any command found disabled was turned off by the refresh
    // and not earlier.
    auto enableAll = [&] {
        for (const int id : edit)
            f.action(id)->setEnabled(true);
    };
    enableAll();
    // No station exists yet, so the refresh leaves the commands as they were.
    w.doMenuStateRefresh();
    for (const int id : edit)
        EXPECT_TRUE(f.action(id)->isEnabled()) << id;

    // From here on a station exists, and the refresh goes by the widget that has the focus.
    w.InitialContainer();
    w.SetEditGroupEnabled(true);
    enableAll();
    QApplication::setActiveWindow(&w);
    w.GetOutputWin()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // If the focus did not arrive, the refresh would be judging another part of the window and the
    // checks below would mean nothing.
    ASSERT_TRUE(w.GetOutputWin()->hasFocus());
    w.doMenuStateRefresh();
    // 20700 is the Find command; the other eight must be off while the output window has the
    // focus.
    for (const int id : edit)
        EXPECT_EQ(f.action(id)->isEnabled(), id == 20700) << id;
}
