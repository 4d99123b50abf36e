// The frame as a user first meets it: the main window's size, the language
// tool bars that come and go with the editors, the Chinese texts of Qt's own
// dialogs and of the ST editor's menu, and the dialogs and docks a user reads.

#include "RoadSteps.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

using vp::road::Road;

// The tool bars of the main window's top area that a user sees, by title,
// with the number of buttons each shows.
QStringList visibleLanguageBars(Road& road)
{
    // Entries have the form "title:buttons", such as "ST工具栏:2". Searching direct children leaves
    // out tool bars that sit inside editor windows, and the general bar is skipped by its object
    // name.
    QStringList bars;
    for (QToolBar* bar : road.main()->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || road.main()->toolBarArea(bar) != Qt::TopToolBarArea ||
            bar->objectName() == QLatin1String("mainToolBar"))
            continue;
        // Buttons without a default action are not counted, which leaves out the arrow a tool bar
        // shows when it is too narrow. Buttons pushed behind that arrow are hidden, so the number
        // also falls when a bar does not fit.
        int buttons = 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->isVisible() && button->defaultAction())
                ++buttons;
        bars << QStringLiteral("%1:%2").arg(bar->windowTitle()).arg(buttons);
    }
    // findChildren() does not give the order on screen, so sorting makes the list comparable with
    // a fixed one.
    bars.sort();
    return bars;
}

// Compares the whole list after a refresh, so a bar too many fails just like one missing or one
// with another number of buttons. An empty list means that no language bar may show; a list of
// several must be given in sorted order.
void expectBars(Road& road, const QString& after, const QStringList& expected)
{
    road.waitRefresh();
    const QStringList bars = visibleLanguageBars(road);
    road.check(bars == expected, QStringLiteral("after %1 the tool bars %2 show (shown: %3)")
                                     .arg(after, expected.isEmpty() ? QStringLiteral("none") : expected.join(' '),
                                          bars.isEmpty() ? QStringLiteral("none") : bars.join(' ')));
}

// Searches at any depth and takes hidden bars too, unlike visibleLanguageBars(). The first bar
// with the title is answered, or null when there is none, which the caller has to test.
QToolBar* bar(Road& road, const QString& title)
{
    for (QToolBar* b : road.main()->findChildren<QToolBar*>())
        if (b->windowTitle() == title)
            return b;
    return nullptr;
}

// Each button of the bar shows a picture of its own: drawn (ink in it), and
// no two buttons alike.
void expectIcons(Road& road, const QString& title)
{
    QToolBar* b = bar(road, title);
    road.require(b != nullptr, QStringLiteral("the main window has the tool bar %1").arg(title));
    QStringList missing;
    QHash<QByteArray, QString> seen;
    for (QAction* action : b->actions()) {
        // The icon is drawn at the size the bar uses, so the picture judged is the one the user
        // gets.
        const QImage image = action->icon().pixmap(b->iconSize()).toImage();
        // A pixel counts as ink when its alpha is above 64 of 255, so faint edges do not make a
        // picture. An action without an icon gives a null image; the loops do not run and the
        // count stays 0.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 64)
                    ++ink;
        // The bytes are copied, since the image ends with this round while the key lives on in
        // seen. The match is exact: two pictures that differ in one pixel count as different.
        const QByteArray key(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        // Emptiness is tested first, so two blank buttons are both reported as empty and not as
        // copies of each other.
        if (ink < 8)
            missing << action->text() + QStringLiteral(" (empty)");
        else if (seen.contains(key))
            missing << action->text() + QStringLiteral(" (as ") + seen.value(key) + QLatin1Char(')');
        // A repeated key takes the newer name: with A, B and C alike, B is reported as A and C as
        // B.
        seen.insert(key, action->text());
    }
    road.check(missing.isEmpty(), QStringLiteral("every button of %1 has a picture of its own: %2")
                                      .arg(title, missing.join(QStringLiteral(", "))));
    road.shot(title, b);
}

}  // namespace

// Walks through one editor of each language and expects exactly that language's bar each time,
// then takes the editors away again, first by their tabs and then with the project. The numbers
// after the titles are the buttons of each bar, so adding a button means changing them here.
VP_ROAD(frame_toolbars)
{
    QScreen* screen = road.main()->screen();
    // These sizes are noted to help read a failure, since the button counts depend on the window's
    // width; nothing is checked with them.
    road.note(QStringLiteral("main window %1x%2, normal %3x%4, screen %5x%6")
                  .arg(road.main()->width())
                  .arg(road.main()->height())
                  .arg(road.main()->normalGeometry().width())
                  .arg(road.main()->normalGeometry().height())
                  .arg(screen->availableGeometry().width())
                  .arg(screen->availableGeometry().height()));
    // Has to come before the first POU is opened: it shows that the bars are hidden until an
    // editor needs them.
    expectBars(road, QStringLiteral("the start"), {});

    roads::openPou(road, QStringLiteral("Main"));
    expectBars(road, QStringLiteral("opening Main (ST)"), {QStringLiteral("ST工具栏:2")});
    expectIcons(road, QStringLiteral("ST工具栏"));
    roads::openPou(road, QStringLiteral("SEQ"));
    expectBars(road, QStringLiteral("opening SEQ (SFC)"), {QStringLiteral("SFC工具栏:8")});
    expectIcons(road, QStringLiteral("SFC工具栏"));
    roads::openPou(road, QStringLiteral("LampCtl"));
    expectBars(road, QStringLiteral("opening LampCtl (LD)"), {QStringLiteral("LD工具栏:13")});
    expectIcons(road, QStringLiteral("LD工具栏"));
    roads::openPou(road, QStringLiteral("Scaler"));
    expectBars(road, QStringLiteral("opening Scaler (CFC)"), {QStringLiteral("CFC工具栏:11")});
    expectIcons(road, QStringLiteral("CFC工具栏"));
    road.shot(QStringLiteral("four_editors"));
    // Back to Main by its tab.
    roads::openPou(road, QStringLiteral("Main"));
    // All four editors are still open here, so this shows that the bars follow the editor in front
    // and not the set of open ones.
    expectBars(road, QStringLiteral("going back to Main"), {QStringLiteral("ST工具栏:2")});

    // Each editor closed by its tab's close button, the active one first.
    QTabBar* tabs = nullptr;
    // Docks that share a place have a tab bar in the main window as well; the one for editors is
    // told apart by its QMdiArea parent.
    for (QTabBar* t : road.main()->findChildren<QTabBar*>())
        if (t->parentWidget() && t->parentWidget()->inherits("QMdiArea"))
            tabs = t;
    road.require(tabs != nullptr, QStringLiteral("the editors have tabs"));
    // Each round must take one tab away: the wait below requires the count to fall, so the loop
    // ends after as many rounds as there are tabs.
    while (tabs->count() > 0) {
        const int count = tabs->count();
        const QString title = tabs->tabText(tabs->currentIndex());
        // tabButton() gives null when the style puts close buttons on the left, so the requirement
        // stands before the click.
        QWidget* close = tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide);
        road.require(close != nullptr, QStringLiteral("the tab %1 has its close button").arg(title));
        road.click(close, close->rect().center());
        road.waitUntil([tabs, count] { return tabs->count() < count; }, QStringLiteral("%1 closes").arg(title));
        road.waitRefresh();
        // After the last editor there is no current tab to name, so the note is left out.
        if (tabs->count() > 0)
            road.note(QStringLiteral("after closing %1: %2 in front, bars %3")
                          .arg(title, tabs->tabText(tabs->currentIndex()), visibleLanguageBars(road).join(' ')));
    }
    expectBars(road, QStringLiteral("closing every editor by its tab"), {});
    road.shot(QStringLiteral("no_editor"));

    // An editor open when the project closes.
    roads::openPou(road, QStringLiteral("LampCtl"));
    // The bar must be showing before the project closes, or the check after it would prove
    // nothing.
    expectBars(road, QStringLiteral("opening LampCtl again"), {QStringLiteral("LD工具栏:13")});
    roads::closeProject(road);
    expectBars(road, QStringLiteral("closing the project"), {});
}

// The interface is Chinese also where Qt and QScintilla draw it: the ST
// editor's context menu and Qt's own file dialog.
VP_ROAD(frame_chinese)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    auto* text = main ? main->findChild<QsciScintilla*>() : nullptr;
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    road.click(text->viewport(), text->viewport()->rect().center());
    // With an empty path no entry is chosen; the call is used for the texts it returns.
    const QStringList items = road.contextMenu(text->viewport(), text->viewport()->rect().center(), {});
    QStringList english;
    for (const QString& item : items)
        for (const char* word : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select"})
            if (item.contains(QLatin1String(word)))
                english << item;
    // Two known Chinese entries are asked for as well, because an empty menu would also be free of
    // English words.
    road.check(english.isEmpty() && items.join(' ').contains(QStringLiteral("撤销")) &&
                   items.join(' ').contains(QStringLiteral("全选")),
               QStringLiteral("the ST editor's menu is Chinese: %1").arg(items.join(QStringLiteral(", "))));

    roads::closeProject(road);
    QString texts;
    // Registered before 打开 is chosen. The texts are copied out before 取消 is clicked, since the
    // checks run when the dialog is done with.
    road.onDialog([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&road, &texts](QWidget* dialog) {
                      road.shot(QStringLiteral("file_dialog"), dialog);
                      texts = Road::widgetTexts(dialog);
                      // Visible labels are added to what widgetTexts() gives, so that the caption
                      // "File name" would be found. A text taken twice does no harm, as the checks
                      // look for words inside the whole.
                      for (QLabel* label : dialog->findChildren<QLabel*>())
                          if (label->isVisible())
                              texts += QLatin1Char(' ') + label->text();
                      road.clickButton(dialog, QStringLiteral("取消"));
                  });
    road.menu({QStringLiteral("文件"), QStringLiteral("打开")});
    // Makes sure the handler ran, so that texts is not judged before the dialog has been read.
    road.requireDialogsDone(QStringLiteral("the file dialog"));
    road.check(texts.contains(QStringLiteral("取消")) && !texts.contains(QStringLiteral("Cancel")) &&
                   !texts.contains(QStringLiteral("File name")),
               QStringLiteral("the file dialog speaks Chinese: %1").arg(texts));
}

namespace {

// Opens the menu of the menu bar with the mouse and answers it (open).
QMenu* openMenuBarMenu(Road& road, const QString& title)
{
    QMenuBar* bar = road.main()->menuBar();
    // The title is compared as a prefix, so "视图" also finds an entry written "视图(&V)". Entries
    // without a menu are passed over.
    for (QAction* action : bar->actions())
        if (action->text().startsWith(title) && action->menu()) {
            // actionGeometry() is in the menu bar's own coordinates, so the click goes to the bar
            // and not to the main window.
            road.click(bar, bar->actionGeometry(action).center());
            QMenu* menu = action->menu();
            road.waitUntil([menu] { return menu->isVisible(); }, QStringLiteral("the menu %1 opens").arg(title));
            Road::settle();
            return menu;
        }
    // Callers use the answer without a null test, so this path must not come back to them.
    road.abort(QStringLiteral("the menu bar has no %1").arg(title));
}

// Finds a field through the label tied to it as its buddy. The label's text must match exactly, so
// a colon or an ampersand added to it loses the field. The answer is null when no label fits or
// when the buddy is not a QLineEdit.
QLineEdit* fieldOfLabel(QWidget* page, const QString& text)
{
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == text && label->buddy())
            return qobject_cast<QLineEdit*>(label->buddy());
    return nullptr;
}

}  // namespace

// The steps run in a fixed order: those that name Sample's rows come before the new project Ua is
// made, after which the tree's paths start with Ua. Both dialogs are cancelled, so the later steps
// find the project unchanged by them.
VP_ROAD(frame_dialogs)
{
    // The window fills the screen also where no one maximizes it.
    const QRect free = road.main()->screen()->availableGeometry();
    // normalGeometry() is the size the window has when not maximized, so a maximized window cannot
    // hide a small size of its own.
    road.check(road.main()->normalGeometry().size() == free.size(),
               QStringLiteral("the main window's own size is the screen's free area (%1x%2 on %3x%4)")
                   .arg(road.main()->normalGeometry().width())
                   .arg(road.main()->normalGeometry().height())
                   .arg(free.width())
                   .arg(free.height()));

    // 编辑任务 opens over the middle of the main window.
    road.onDialog(Road::titled(QStringLiteral("任务配置")), [&road](QWidget* dialog) {
        // Both centres are in screen coordinates. The tolerance is a twentieth of the main window:
        // at 1920x1080 the dialog may be 96 pixels off sideways and 54 up or down.
        const QPoint offset = dialog->frameGeometry().center() - road.main()->frameGeometry().center();
        // Qt allows for a guessed window frame where no window manager
        // tells the real one: a few pixels off the middle.
        road.check(qAbs(offset.x()) <= road.main()->width() / 20 && qAbs(offset.y()) <= road.main()->height() / 20,
                   QStringLiteral("the task dialog is centred on the main window (off by %1,%2)")
                       .arg(offset.x())
                       .arg(offset.y()));
        road.shot(QStringLiteral("task_dialog"));
        road.clickButton(dialog, QStringLiteral("取消"));
    });
    road.rowMenu(road.requireRow({QStringLiteral("Sample"), QStringLiteral("任务配置"), QStringLiteral("Task1")}),
                 {QStringLiteral("编辑任务")});
    road.requireDialogsDone(QStringLiteral("编辑任务"));

    // 全部编译 asks first, its warning on one line.
    road.onDialog(Road::titled(QStringLiteral("全编译确认")), [&road](QWidget* dialog) {
        auto* tip = dialog->findChild<QLabel*>(QStringLiteral("tip"));
        road.require(tip != nullptr, QStringLiteral("the confirmation shows its tip"));
        // heightForWidth() tells how high the text gets when wrapped at the label's present width.
        // With a line spacing of 16, one line needs about 16 and passes, while two need about 32,
        // which is no longer below the limit.
        road.check(tip->text().endsWith(QStringLiteral("请慎重！")) &&
                       tip->heightForWidth(tip->width()) < 2 * tip->fontMetrics().lineSpacing(),
                   QStringLiteral("the warning \"%1\" reads on one line (%2 pixels high)")
                       .arg(tip->text())
                       .arg(tip->heightForWidth(tip->width())));
        road.shot(QStringLiteral("full_compile_confirmation"), dialog);
        // Cancelled, because the question is what is examined and the full compile is not wanted.
        road.clickButton(dialog, QStringLiteral("取消"));
    });
    road.menu({QStringLiteral("工程"), QStringLiteral("全部编译")});
    road.requireDialogsDone(QStringLiteral("全部编译"));

    // The watch list is read by its names.
    QDockWidget* watch = road.dock(QStringLiteral("变量监视"));
    road.require(watch != nullptr, QStringLiteral("the main window has the watch list"));
    // A dock that shares its place with others may lie behind them and is then not visible, so it
    // is brought to the front before the wait.
    watch->raise();
    auto* list = watch->findChild<QTreeView*>(QStringLiteral("watchView"));
    road.require(list != nullptr, QStringLiteral("the watch dock holds its list"));
    road.waitUntil([list] { return list->isVisible(); }, QStringLiteral("the watch list shows"));
    // Section 1 holds the names. It must fit the sample name in the list's own font and be no
    // narrower than section 2: at 180 pixels, with 160 needed, it still fails beside a neighbour
    // of 200.
    const int name = list->header()->sectionSize(1);
    const int wanted = list->fontMetrics().horizontalAdvance(QStringLiteral("Main.Timer1.Counter.ET"));
    road.check(name >= wanted && name >= list->header()->sectionSize(2),
               QStringLiteral("the watch list's name column holds a full name (%1 pixels, a name needs %2)")
                   .arg(name)
                   .arg(wanted));
    road.shot(QStringLiteral("watch_list"));

    // The View menu shows each dock's state by its check mark.
    QMenu* view = openMenuBarMenu(road, QStringLiteral("视图"));
    QStringList hidden;
    // Some styles draw an entry's icon in the place of its check mark. An entry passes when it has
    // no icon or when the icon is kept out of menus.
    for (QAction* action : view->actions())
        if (action->isCheckable() && !action->icon().isNull() && action->isIconVisibleInMenu())
            hidden << action->text();
    road.check(hidden.isEmpty(), QStringLiteral("every View entry shows its check mark (icons instead: %1)")
                                     .arg(hidden.join(QStringLiteral(", "))));
    road.shot(QStringLiteral("view_menu"), view);
    // Called here to close the menu, its texts being unused. An open popup would take the mouse
    // clicks meant for the next steps, hence the wait after it.
    road.popupTexts(true);
    road.waitUntil([view] { return !view->isVisible(); }, QStringLiteral("the View menu closes"));

    // The OPC UA server's application name takes the width its page gives
    // its editors (150 pixels).
    const QString ua = QStringLiteral("Ua");
    roads::newProject(road, ua, {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    const QStringList ethernet = {ua, QStringLiteral("硬件配置"), QStringLiteral("NX776C"), QStringLiteral("Ethernet")};
    roads::addDevice(road, ethernet, {QStringLiteral("协议"), QStringLiteral("OPCUA_Server")});
    road.doubleClickRow(road.requireRow(ethernet + QStringList{QStringLiteral("OPCUA_Server")}));
    // Set anew at each poll of the wait below, since the page may come up late and another window
    // may be active until then. After the wait it points to the visible field of the last poll.
    QLineEdit* appName = nullptr;
    road.waitUntil(
        [&road, &appName] {
            QWidget* win = road.activeWorkWindow();
            appName = win ? fieldOfLabel(win, QStringLiteral("应用程序名称")) : nullptr;
            return appName && appName->isVisible();
        },
        QStringLiteral("the OPC UA server's page shows 应用程序名称"));
    // Lets the page's layout finish, because the width read next is not final before that.
    Road::settle();
    // The larger bound decides: with a size hint of 170 the field needs 170 pixels, with one of
    // 120 it needs 150.
    road.check(appName->width() >= 150 && appName->width() >= appName->sizeHint().width(),
               QStringLiteral("the field 应用程序名称 is %1 pixels wide").arg(appName->width()));
    road.shot(QStringLiteral("opcua_parameters"));
}

namespace {

// Covers docks that share a place as well, since the main window shows those with tab bars of its
// own. Hidden bars are passed over because they may keep old texts.
bool tabShown(Road& road, const QString& text)
{
    for (QTabBar* tabs : road.main()->findChildren<QTabBar*>())
        if (tabs->isVisible())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == text)
                    return true;
    return false;
}

}  // namespace

// The breakpoint window opened while debugging the simulation goes away
// with the project.
VP_ROAD(frame_breakpoints)
{
    // 调试模式 is chosen first, then the sample is compiled, then the simulation started; the
    // breakpoint window is waited for once that is online.
    road.require(road.enabled({QStringLiteral("在线"), QStringLiteral("调试模式")}),
                 QStringLiteral("调试模式 is offered for the sample"));
    road.menu({QStringLiteral("在线"), QStringLiteral("调试模式")});
    road.require(roads::compile(road).contains(QStringLiteral(" 0 错误")), QStringLiteral("the sample compiles"));
    // Whatever the simulation asks on its way is confirmed.
    const auto confirm = [&road](QWidget* box) {
        // 确定 is preferred and 是 is the fallback, so a box that has just one of the two is answered
        // either way.
        road.clickButton(box, road.button(box, QStringLiteral("确定")) ? QStringLiteral("确定") : QStringLiteral("是"));
    };
    // Has to be registered before 仿真, which brings the boxes up.
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }, confirm, true);
    road.menu({QStringLiteral("在线"), QStringLiteral("仿真")});
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("断点调试窗口")}); },
                   QStringLiteral("the simulation is online and offers the breakpoint window"));
    road.dropOptionalDialogs();
    road.menu({QStringLiteral("在线"), QStringLiteral("断点调试窗口")});
    // The pointer is used again after the project has closed, so closing must hide this dock and
    // not delete it.
    QDockWidget* breakpoints = road.dock(QStringLiteral("断点调试"));
    road.require(breakpoints != nullptr, QStringLiteral("the main window has the breakpoint window"));
    road.waitUntil([breakpoints] { return breakpoints->isVisible(); }, QStringLiteral("the breakpoint window shows"));
    road.shot(QStringLiteral("breakpoints_online"));

    road.menu({QStringLiteral("在线"), QStringLiteral("退出仿真")});
    // Two commands are asked for: 关闭, which the next step needs, and 仿真, which shows that the
    // simulation can be started again.
    road.waitUntil([&road] { return road.enabled({QStringLiteral("文件"), QStringLiteral("关闭")}) &&
                                    road.enabled({QStringLiteral("在线"), QStringLiteral("仿真")}); },
                   QStringLiteral("the simulation ends"));
    roads::closeProject(road);
    road.waitRefresh();
    // isVisible() is also false for a dock that merely lies behind another one. Its tab would
    // still be there then, so both tests together tell a closed window from a covered one.
    road.check(!breakpoints->isVisible() && !tabShown(road, QStringLiteral("断点调试")),
               QStringLiteral("the breakpoint window and its tab are gone with the project"));
    // The menu entry keeps a check mark of its own, so it is tested apart from the dock it stands
    // for.
    road.check(!road.command({QStringLiteral("在线"), QStringLiteral("断点调试窗口")})->isChecked(),
               QStringLiteral("断点调试窗口 is unchecked after the close"));
    road.shot(QStringLiteral("closed"));
}
