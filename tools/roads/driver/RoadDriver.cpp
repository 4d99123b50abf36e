/*
 * Runs a scripted user session, a road, inside the workbench's own process. A startup hook waits
 * until the main window is ready, looks up the function named by VP_ROAD in a registry and calls
 * it with a Road, whose methods find menus, rows and dialogs and send them mouse and key events. A
 * dialog that runs its own event loop blocks the click that opened it, so its handler must be
 * queued with onDialog or onPopup before that click; a shared event filter then starts it from
 * inside that loop. check counts a failure and goes on, while require and abort write a failing
 * verdict and end the process. finish writes the verdict and leaves through the File menu.
 */
#include "RoadDriver.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace vp::road {

namespace {

// A local static is built at first use, so Registrar objects constructed during static
// initialisation can add to it whatever the order of the source files.
std::map<QString, RoadFn>& registry()
{
    static std::map<QString, RoadFn> roads;
    return roads;
}

// Reduces a menu or button text to the words a road writes. "打开(&O)...\tCtrl+O" loses the
// shortcut, then "(&O)", then the dots, and ends as "打开".
QString plain(QString text)
{
    // Menu texts carry their mnemonic and sometimes a shortcut after a tab.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // Must come before single ampersands are removed, or "(&O)" would become "(O)" and stay in the
    // text.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    // Trailing blanks would hide the dots from the test below. The second trim takes a blank that
    // stood before them, as in "Open ...".
    text = text.trimmed();
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    else if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

// One step of a tree path names a row by its text, by the text before a
// kind suffix ("Main" for "Main(PRG)"), or by the name before the number a
// new device gets ("EIOBus_Master" for "EIOBus_Master_12").
bool rowMatches(const QString& shown, const QString& step)
{
    if (shown == step || shown.startsWith(step + QLatin1Char('(')))
        return true;
    if (!shown.startsWith(step + QLatin1Char('_')))
        return false;
    // The rest after the underscore must be a whole number. Step "Task" takes "Task_1" but not
    // "Task_old", and step "EIOBus" does not take "EIOBus_Master_12", because "Master_12" is no
    // number.
    bool number = false;
    shown.mid(step.size() + 1).toInt(&number);
    return number;
}

// A window a road expects. An optional one may stay away: dialogsDone does not count it and
// dropOptionalDialogs removes it.
struct PendingDialog {
    WidgetMatch match;
    DialogHandler handler;
    bool optional = false;
};

// Watches windows being shown: a window a handler waits for gets it once its
// own event loop runs; a modal dialog nobody expected ends the road, since
// the script would otherwise wait inside its loop for ever.
class DialogWatcher : public QObject {
public:
    // Tried in the order of registration. The first entry that matches a shown window is taken out
    // and used once.
    QList<PendingDialog> pending;
    // Context menus have no matcher: the first handler in the queue gets the next menu shown.
    QList<DialogHandler> popups;
    // While this is null, unexpected dialogs are left alone, which finish relies on.
    Road* road = nullptr;

    // Each path returns false, so the filter watches the Show event and the widget still receives
    // it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The widget check is what makes the static_cast below valid, since the application's
        // filter sees events of objects of other kinds too.
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (widget->isWindow() && qobject_cast<QMenu*>(widget) && !popups.isEmpty()) {
            const DialogHandler handler = popups.takeFirst();
            QPointer<QWidget> guarded(widget);
            // Show arrives before the menu's exec() enters its loop. A timer of zero fires once
            // that loop runs, when the handler can click and wait. The guard covers a menu that is
            // gone by then.
            QTimer::singleShot(0, widget, [handler, guarded] {
                if (guarded)
                    handler(guarded.data());
            });
            return false;
        }
        // Menus nobody queued for, tool tips and popups such as a combo box list are no dialogs.
        // They must neither use up a pending entry nor end the road.
        if (!widget->isWindow() || qobject_cast<QMenu*>(widget) || widget->windowType() == Qt::ToolTip ||
            widget->windowType() == Qt::Popup)
            return false;
        for (int i = 0; i < pending.size(); ++i) {
            if (!pending.at(i).match(widget))
                continue;
            // Taken out before the handler runs, so showing the window again does not run it twice
            // and the handler can register further dialogs itself.
            const DialogHandler handler = pending.takeAt(i).handler;
            QPointer<QWidget> guarded(widget);
            QTimer::singleShot(0, widget, [handler, guarded] {
                if (guarded)
                    handler(guarded.data());
            });
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(widget);
        // A modeless dialog does not block the script, and a progress dialog belongs to work under
        // way, so both may appear unannounced.
        if (road && dialog && dialog->isModal() && !qobject_cast<QProgressDialog*>(dialog)) {
            QPointer<QWidget> guarded(widget);
            Road* r = road;
            // Deferred like the handlers, so a dialog already destroyed does not end the road, and
            // the picture abort takes shows one that is up.
            QTimer::singleShot(0, widget, [r, guarded] {
                if (guarded)
                    r->abort(QStringLiteral("an unexpected dialog \"%1\": %2")
                                 .arg(guarded->windowTitle(), Road::widgetTexts(guarded)));
            });
        }
        return false;
    }
};

// Made at first use, when qApp exists, and kept until the process ends. As a filter on the
// application it sees the Show events of every window in the GUI thread.
DialogWatcher* watcher()
{
    static DialogWatcher* w = nullptr;
    if (!w) {
        w = new DialogWatcher;
        qApp->installEventFilter(w);
    }
    return w;
}

// Opens the report once, for appending, so several runs can share one file. When VP_ROAD_REPORT is
// unset or cannot be opened, the lines go to stderr.
QFile* reportFile()
{
    static QFile* file = nullptr;
    if (!file) {
        file = new QFile(qEnvironmentVariable("VP_ROAD_REPORT"));
        if (file->fileName().isEmpty() || !file->open(QIODevice::Append | QIODevice::Text))
            file->open(stderr, QIODevice::WriteOnly | QIODevice::Text);
    }
    return file;
}

QMainWindow* findMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            if (main->inherits("CEditorMainWin"))
                return main;
    return nullptr;
}

// The road starts once the program's own event loop runs with its main
// window shown and the project of its command line open.
void startWhenReady()
{
    const QString name = qEnvironmentVariable("VP_ROAD");
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, name] {
        QMainWindow* main = findMainWindow();
        // loopLevel counts running event loops. A timer fired by a processEvents call during
        // startup still sees 0 and waits for the next poll.
        if (!main || !main->isVisible() || QThread::currentThread()->loopLevel() < 1)
            return;
        const QStringList args = QCoreApplication::arguments();
        // With a project on the command line, the window title must show its file name. Without
        // arguments there is nothing to wait for.
        if (args.size() > 1 && !main->windowTitle().contains(QFileInfo(args.at(1)).fileName()))
            return;
        // Must come before the road runs: the road's own waits process events, and a timer still
        // running would start a second road in there.
        poll->stop();
        poll->deleteLater();
        // What a window manager does with a window that asks to be
        // maximized (the road's X server runs none).
        if (main->windowState() & Qt::WindowMaximized)
            main->setGeometry(main->screen()->availableGeometry());
        // Goes on after the time limit even if the size was not reached, as the result is not
        // checked.
        QTest::qWaitFor([main] { return main->geometry() == main->screen()->availableGeometry() ||
                                        !(main->windowState() & Qt::WindowMaximized); },
                        Road::kPatience);
        // Not deleted here: the handler that finish queues uses the road after this function's
        // last call has begun.
        auto* road = new Road(name, qEnvironmentVariable("VP_ROAD_TAG"));
        // From here on an unexpected modal dialog ends the road.
        watcher()->road = road;
        const auto found = registry().find(name);
        // abort does not return, so found is a real entry when it is called below.
        if (found == registry().end())
            road->abort(QStringLiteral("no road named \"%1\"").arg(name));
        road->note(QStringLiteral("screen: logical dpi %1, device pixel ratio %2")
                       .arg(QGuiApplication::primaryScreen()->logicalDotsPerInch())
                       .arg(QGuiApplication::primaryScreen()->devicePixelRatio()));
        // The road runs to its end inside this timer callback. The program gets to handle its
        // other events while the road waits or settles.
        found->second(*road);
        road->finish();
    });
    poll->start(50);
}

}  // namespace

void startRoads()
{
    // Programs the workbench starts (the simulator) run without the driver.
    qunsetenv("LD_PRELOAD");
    // The preload variable is cleared before this test, so it is gone for child processes even
    // when no road is asked for. A program without a QApplication has no windows to drive.
    if (qEnvironmentVariableIsEmpty("VP_ROAD") || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The startup hook runs while the application object is still being set up, so the work is put
    // off until events are processed.
    QTimer::singleShot(0, qApp, [] { startWhenReady(); });
}

Registrar::Registrar(const char* name, RoadFn fn)
{
    // Registering a name again replaces the earlier function.
    registry()[QString::fromUtf8(name)] = fn;
}

Road::Road(const QString& name, const QString& tag) : m_name(name), m_tag(tag) {}

QString Road::workDir() const
{
    return qEnvironmentVariable("VP_ROAD_WORK");
}

QString Road::installDir() const
{
    // The program's folder is one below the installation, so /opt/x/bin gives /opt/x.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

QMainWindow* Road::main() const
{
    return findMainWindow();
}

// Flushed line by line, so the report is complete up to the last step if the program crashes.
void Road::report(const QString& line)
{
    QFile* f = reportFile();
    f->write(line.toUtf8() + '\n');
    f->flush();
}

// Counts and reports, and lets the road go on after a failure. The result is returned so a road
// can leave out steps that depend on it.
bool Road::check(bool ok, const QString& what)
{
    ++m_checks;
    if (ok) {
        report(QStringLiteral("ok: ") + what);
        return true;
    }
    ++m_failures;
    // The picture is taken first, since the report line names it.
    const QString picture = shot(QStringLiteral("failed"));
    report(QStringLiteral("FAIL: %1 (picture %2)").arg(what, QFileInfo(picture).fileName()));
    return false;
}

// Does not return when ok is false, so callers may use what they required on the next line. It
// does not add to the count of checks.
void Road::require(bool ok, const QString& what)
{
    if (!ok)
        abort(what);
}

void Road::note(const QString& text)
{
    report(QStringLiteral("note: ") + text);
}

// Saves a picture and returns its path, or an empty string when there is no window to take.
QString Road::shot(const QString& label, QWidget* widget)
{
    // A modal dialog is what the user would be looking at, so it goes before the main window.
    if (!widget)
        widget = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : main();
    if (!widget)
        return QString();
    QString dir = qEnvironmentVariable("VP_ROAD_ARTIFACTS");
    if (dir.isEmpty())
        dir = workDir();
    QDir().mkpath(dir);
    QString safe = label;
    // Labels become part of a file name, so "a b/c" turns into "a_b_c".
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_\\-]")), QStringLiteral("_"));
    // The running number keeps the pictures in order and apart when a label repeats: the second
    // one labelled "end" has "02_end" in its name.
    const QString file = QDir(dir).filePath(QStringLiteral("road_%1_%2_%3_%4.png")
                                                .arg(m_name, m_tag)
                                                .arg(++m_shots, 2, 10, QLatin1Char('0'))
                                                .arg(safe));
    widget->grab().save(file, "PNG");
    return file;
}

// Processes events while it polls, so the program's timers and painting go on. done is called
// repeatedly, and false means the time ran out.
bool Road::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

void Road::waitUntil(const std::function<bool()>& done, const QString& what, int timeoutMs)
{
    require(waitFor(done, timeoutMs), what);
}

void Road::settle()
{
    // Handling one event often posts others, such as a layout that asks for a repaint. Three
    // rounds take those in without waiting for an idle moment that a program with running timers
    // may not reach.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Road::waitRefresh(int ticks)
{
    QMainWindow* w = main();
    require(w != nullptr, QStringLiteral("the main window for its refresh"));
    QList<QTimer*> timers;
    // Takes the window's own repeating timers, leaving out single shots and the timers of child
    // widgets.
    for (QTimer* t : w->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->isActive() && !t->isSingleShot())
            timers << t;
    require(!timers.isEmpty(), QStringLiteral("the main window has a running refresh timer"));
    int seen = 0;
    QList<QMetaObject::Connection> connections;
    for (QTimer* t : timers)
        connections << QObject::connect(t, &QTimer::timeout, [&seen] { ++seen; });
    // The timeouts of all timers are added up: with two timers and ticks 3 the wait ends at 6.
    const bool ok = waitFor([&seen, ticks, n = timers.size()] { return seen >= ticks * n; });
    // The lambdas hold a reference to the local seen and have no context object, so they must be
    // disconnected before this function returns.
    for (const auto& c : connections)
        QObject::disconnect(c);
    require(ok, QStringLiteral("the main window's refresh runs"));
}

// --- menus --------------------------------------------------------------------------------

QAction* Road::command(const QStringList& path) const
{
    QMainWindow* w = main();
    if (!w || path.isEmpty())
        return nullptr;
    // Follows the path one menu level per step, reading the actions without opening anything. An
    // empty path or an unknown step gives null.
    QList<QAction*> actions = w->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (!a->isSeparator() && plain(a->text()) == step) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        // An item without a submenu leaves nothing to search, so a path that goes on below it ends
        // in null.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

bool Road::enabled(const QStringList& path) const
{
    // Reads the state as it is now, without opening the menu. A missing item counts as not
    // enabled.
    QAction* a = command(path);
    return a && a->isEnabled();
}

void Road::menu(const QStringList& path)
{
    QMainWindow* w = main();
    // The path needs a menu and at least one item in it.
    require(w && path.size() >= 2, QStringLiteral("a menu path ") + path.join(QStringLiteral(" → ")));
    QMenuBar* bar = w->menuBar();
    QAction* top = command(path.mid(0, 1));
    require(top && top->menu(), QStringLiteral("the menu \"%1\" exists").arg(path.first()));
    QMenu* open = top->menu();
    click(bar, bar->actionGeometry(top).center());
    waitUntil([open] { return open->isVisible(); }, QStringLiteral("the menu \"%1\" opens").arg(path.first()));
    for (int i = 1; i < path.size(); ++i) {
        // Looked up again at each level, after the parent has opened, so items that a menu adds or
        // greys on opening are seen as they are then. For {"文件", "退出"} the loop runs once, with
        // the whole path.
        QAction* item = command(path.mid(0, i + 1));
        require(item && item->isVisible(), QStringLiteral("the item %1 exists").arg(path.mid(0, i + 1).join(" → ")));
        require(item->isEnabled(), QStringLiteral("the item %1 is enabled").arg(path.mid(0, i + 1).join(" → ")));
        if (item->menu()) {
            QMenu* sub = item->menu();
            click(open, open->actionGeometry(item).center());
            // The submenu's item positions are needed in the next round, so it must be on screen
            // first.
            waitUntil([sub] { return sub->isVisible(); },
                      QStringLiteral("the submenu %1 opens").arg(path.mid(0, i + 1).join(" → ")));
            open = sub;
        } else {
            // The click is delivered at once. If the action runs a modal dialog, this call returns
            // after that dialog has closed, so its handler must already be queued.
            click(open, open->actionGeometry(item).center());
        }
    }
}

void Road::chooseInPopup(const QString& text)
{
    QMenu* popup = nullptr;
    waitFor([&popup] {
        popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return popup != nullptr;
    });
    require(popup, QStringLiteral("a context menu is open for \"%1\"").arg(text));
    for (QAction* a : popup->actions())
        if (!a->isSeparator() && plain(a->text()) == text) {
            require(a->isEnabled(), QStringLiteral("the context menu item \"%1\" is enabled").arg(text));
            if (QMenu* sub = a->menu()) {
                click(popup, popup->actionGeometry(a).center());
                // The active popup is the one opened last, so after this wait the next call works
                // in the submenu.
                waitUntil([sub] { return sub->isVisible(); }, QStringLiteral("the submenu \"%1\" opens").arg(text));
            } else {
                click(popup, popup->actionGeometry(a).center());
            }
            return;
        }
    // Names what the menu does offer, so the report shows whether the text or the menu was the
    // wrong one.
    QStringList offered;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            offered << plain(a->text());
    abort(QStringLiteral("the context menu has no \"%1\" (it offers: %2)").arg(text, offered.join(", ")));
}

// Lists the visible items, with " [grey]" after disabled ones. No popup within the wait gives an
// empty list instead of ending the road.
QStringList Road::popupTexts(bool close)
{
    QMenu* popup = nullptr;
    waitFor([&popup] {
        popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return popup != nullptr;
    });
    QStringList texts;
    if (!popup)
        return texts;
    for (QAction* a : popup->actions())
        if (!a->isSeparator() && a->isVisible())
            texts << plain(a->text()) + (a->isEnabled() ? QString() : QStringLiteral(" [grey]"));
    if (close) {
        // An open popup takes the mouse and keys, so the method waits until it is gone before the
        // road goes on.
        QTest::keyClick(popup, Qt::Key_Escape);
        waitFor([] { return QApplication::activePopupWidget() == nullptr; });
    }
    return texts;
}

// Returns the basic commands a user could not reach now, such as "文件→新建", with " (missing)" for
// those not found. An empty list means all are available.
QStringList Road::greyEssentials() const
{
    static const QList<QStringList> essentials = {
        {QStringLiteral("文件"), QStringLiteral("新建")},     {QStringLiteral("文件"), QStringLiteral("打开")},
        {QStringLiteral("文件"), QStringLiteral("保存")},     {QStringLiteral("文件"), QStringLiteral("退出")},
        {QStringLiteral("工程"), QStringLiteral("编译")},     {QStringLiteral("在线"), QStringLiteral("仿真")},
        {QStringLiteral("帮助"), QStringLiteral("关于VireoplanV4")},
    };
    QStringList grey;
    QMainWindow* w = main();
    // A disabled window or menu bar leaves its actions' own flags as they were, so it is checked
    // apart and then makes each command count as grey.
    const bool windowEnabled = w && w->isEnabled() && w->menuBar()->isEnabled();
    for (const QStringList& path : essentials) {
        QAction* a = command(path);
        if (!a || !a->isEnabled() || !windowEnabled)
            grey << path.join(QStringLiteral("→")) + (a ? QString() : QStringLiteral(" (missing)"));
    }
    return grey;
}

// --- the project tree -----------------------------------------------------------------------

QTreeView* Road::projectTree() const
{
    QMainWindow* w = main();
    if (!w)
        return nullptr;
    // Found by class name, as the main window is.
    for (QTreeView* view : w->findChildren<QTreeView*>())
        if (view->inherits("CProMgrTreeView"))
            return view;
    return nullptr;
}

QModelIndex Road::treeRow(const QStringList& path)
{
    return itemRow(projectTree(), path);
}

// Walks down from the root and returns the row for the last step, or an invalid index when a step
// has no match. The index is a plain QModelIndex, so use it before the model changes.
QModelIndex Road::itemRow(QAbstractItemView* view, const QStringList& path)
{
    if (!view || !view->model())
        return QModelIndex();
    QAbstractItemModel* model = view->model();
    auto* tree = qobject_cast<QTreeView*>(view);
    QModelIndex parent;
    for (int level = 0; level < path.size(); ++level) {
        // Rows above the target are opened, the target itself is not. Views other than trees skip
        // this.
        if (parent.isValid() && tree && !tree->isExpanded(parent)) {
            // Opened as a user does: the row selected, the right arrow.
            clickItem(view, parent);
            // The key goes to the widget with the focus, which the click before it has given to
            // the view.
            key(Qt::Key_Right);
            // A row with children opens; one without never does.
            if (model->hasChildren(parent))
                waitFor([tree, parent] { return tree->isExpanded(parent); });
        }
        QModelIndex found;
        // The first row in model order that fits in any of rowMatches' ways is taken.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (rowMatches(child.data(Qt::DisplayRole).toString(), path.at(level))) {
                found = child;
                break;
            }
        }
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    // An empty path leaves the root here, an invalid index, which callers take as no row.
    view->scrollTo(parent);
    settle();
    return parent;
}

void Road::clickItem(QAbstractItemView* view, const QModelIndex& row)
{
    require(view && row.isValid(), QStringLiteral("a row to click"));
    // visualRect gives viewport coordinates, so the row must be scrolled into view, and the
    // scrolling handled, before its centre can be clicked.
    view->scrollTo(row);
    settle();
    click(view->viewport(), view->visualRect(row).center());
}

void Road::doubleClickItem(QAbstractItemView* view, const QModelIndex& row)
{
    require(view && row.isValid(), QStringLiteral("a row to open"));
    view->scrollTo(row);
    settle();
    doubleClick(view->viewport(), view->visualRect(row).center());
}

QString Road::dumpItems(QAbstractItemView* view)
{
    if (!view || !view->model())
        return QStringLiteral("(no view)");
    QString out;
    // Held in a std::function so that it can call itself. It reads the model, not the screen, so
    // collapsed rows are listed too, two blanks deeper per level.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex child = view->model()->index(row, 0, parent);
            out += QString(depth * 2, QLatin1Char(' ')) + child.data(Qt::DisplayRole).toString() + QLatin1Char('\n');
            walk(child, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return out;
}

QModelIndex Road::requireRow(const QStringList& path)
{
    const QModelIndex row = treeRow(path);
    // The dump in the message shows what the tree held when the row was not found.
    if (!row.isValid())
        abort(QStringLiteral("the tree has no row %1; it shows:\n%2").arg(path.join(" → "), dumpTree()));
    return row;
}

void Road::clickRow(const QModelIndex& row)
{
    clickItem(projectTree(), row);
}

void Road::doubleClickRow(const QModelIndex& row)
{
    doubleClickItem(projectTree(), row);
}

QStringList Road::rowMenu(const QModelIndex& row, const QStringList& itemPath)
{
    QTreeView* view = projectTree();
    require(view && row.isValid(), QStringLiteral("a tree row for its context menu"));
    // Selects the row first, as many menus depend on the selection. It also scrolls, so the
    // position computed on the next line is on screen.
    clickRow(row);
    return contextMenu(view->viewport(), view->visualRect(row).center(), itemPath);
}

QStringList Road::contextMenu(QWidget* widget, const QPoint& at, const QStringList& itemPath)
{
    QStringList texts;
    bool shown = false;
    // Queued before the click because a menu's exec() holds up the event call below until it
    // closes. The references to texts and shown are valid because the handler runs within that
    // time.
    onPopup([this, &texts, &shown, itemPath](QWidget*) {
        shown = true;
        // With no path the texts are read and the menu closed. With a path it stays open for the
        // choices.
        texts = popupTexts(itemPath.isEmpty());
        for (const QString& item : itemPath)
            chooseInPopup(item);
    });
    // The right button as a window system delivers it: press, release, then
    // the context-menu event.
    click(widget, at, Qt::RightButton);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    // Marks the event as coming from the window system, so code that asks spontaneous() treats it
    // as the user's.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(widget, &event);
    if (!shown) {
        // The unused handler must go, or it would take the next menu shown.
        watcher()->popups.clear();
        if (itemPath.isEmpty())
            return {QStringLiteral("(no menu)")};
        abort(QStringLiteral("no context menu came up for %1").arg(itemPath.join(QStringLiteral(" → "))));
    }
    return texts;
}

void Road::onPopup(const DialogHandler& handler)
{
    watcher()->popups.append(handler);
}

// Lists the direct children of a row, or the top rows for an invalid index, without opening
// anything.
QStringList Road::rowTexts(const QModelIndex& parent) const
{
    QStringList texts;
    QTreeView* view = projectTree();
    if (!view || !view->model())
        return texts;
    for (int row = 0; row < view->model()->rowCount(parent); ++row)
        texts << view->model()->index(row, 0, parent).data(Qt::DisplayRole).toString();
    return texts;
}

QString Road::dumpTree() const
{
    return dumpItems(projectTree());
}

// --- windows and dialogs ---------------------------------------------------------------------

void Road::onDialog(const WidgetMatch& match, const DialogHandler& handler, bool optional)
{
    watcher()->pending.append({match, handler, optional});
}

void Road::dropOptionalDialogs()
{
    auto& pending = watcher()->pending;
    // Goes backwards, so removing an entry does not shift those still to be looked at.
    for (int i = pending.size() - 1; i >= 0; --i)
        if (pending.at(i).optional)
            pending.removeAt(i);
}

WidgetMatch Road::titled(const QString& title)
{
    // The title is compared as it is when the window is shown; one set later does not match.
    return [title](QWidget* w) { return w->windowTitle() == title; };
}

WidgetMatch Road::messageContaining(const QString& text)
{
    return [text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && (box->text().contains(text) || box->informativeText().contains(text));
    };
}

// An entry leaves the list when its window is shown, so true means that each expected window came,
// not that its handler has finished.
bool Road::dialogsDone() const
{
    for (const PendingDialog& d : watcher()->pending)
        if (!d.optional)
            return false;
    return true;
}

void Road::requireDialogsDone(const QString& what)
{
    if (!dialogsDone())
        abort(QStringLiteral("%1: an expected dialog never came").arg(what));
}

// Gives one line for the report, such as "Save changes? [是] [否]", with empty parts left out.
QString Road::widgetTexts(QWidget* window)
{
    QStringList texts;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        texts << box->text() << box->informativeText();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts << QStringLiteral("[%1]").arg(plain(b->text()));
    texts.removeAll(QString());
    return texts.join(QStringLiteral(" "));
}

QWidget* Road::activeWorkWindow() const
{
    QMainWindow* w = main();
    QMdiArea* area = w ? w->findChild<QMdiArea*>() : nullptr;
    // The area has no active window while the main window is not the active one. currentSubWindow
    // then still names the one in front.
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub && area && !area->subWindowList().isEmpty())
        sub = area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

QString Road::activeWorkTitle() const
{
    QWidget* win = activeWorkWindow();
    if (!win)
        return QString();
    // The title may belong to the frame around the widget, so the parents are searched for that
    // frame.
    QWidget* sub = win->parentWidget();
    while (sub && !qobject_cast<QMdiSubWindow*>(sub))
        sub = sub->parentWidget();
    return sub ? sub->windowTitle() : win->windowTitle();
}

QDockWidget* Road::dock(const QString& title) const
{
    QMainWindow* w = main();
    if (!w)
        return nullptr;
    for (QDockWidget* d : w->findChildren<QDockWidget*>())
        if (d->windowTitle() == title)
            return d;
    return nullptr;
}

// --- input ------------------------------------------------------------------------------------

namespace {

// What a real pointer could reach: nothing behind a modal dialog.
bool reachable(QWidget* widget)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return true;
    // parentWidget crosses window borders, so a window opened with the modal dialog as its parent
    // counts as inside it.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == modal)
            return true;
    // A popup menu opened from within the dialog is reachable too.
    return qobject_cast<QMenu*>(widget->window()) != nullptr;
}

// A click into a window that is not the active one activates it first, as
// the window manager does (the road's X server runs none). The keys that
// follow go to the active window's focus: the click waits until the server
// has made the window active (false when it never did).
bool activate(QWidget* widget)
{
    QWidget* window = widget->window();
    // Menus and popups do not become the active window, so waiting for that would use up the whole
    // time limit.
    if (window->isActiveWindow() || qobject_cast<QMenu*>(window) || window->windowType() == Qt::Popup)
        return true;
    window->activateWindow();
    return QTest::qWaitFor([window] { return window->isActiveWindow(); }, Road::kPatience);
}

}  // namespace

void Road::click(QWidget* widget, const QPoint& pos, int button, int modifiers)
{
    require(widget && widget->isVisible(), QStringLiteral("a visible widget to click"));
    // Must come before activate, which would otherwise bring a blocked window forward. The message
    // is built even when the check holds, so a missing modal window has to be handled in it.
    require(reachable(widget), QStringLiteral("the click target \"%1\" is not behind the modal window \"%2\"")
                                   .arg(widget->objectName(), QApplication::activeModalWidget()
                                                                  ? QApplication::activeModalWidget()->windowTitle()
                                                                  : QString()));
    // Only a note, since the click itself still reaches the widget. It explains keys that later go
    // astray.
    if (!activate(widget))
        note(QStringLiteral("the window \"%1\" did not become active for a click").arg(widget->window()->windowTitle()));
    // The pointer moves first, as a real one would, so hover effects such as a highlighted menu
    // item are in place.
    QTest::mouseMove(widget, pos);
    QTest::mouseClick(widget, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), pos);
}

void Road::doubleClick(QWidget* widget, const QPoint& pos)
{
    require(widget && widget->isVisible(), QStringLiteral("a visible widget to double click"));
    require(reachable(widget), QStringLiteral("the double click target is not behind a modal window"));
    if (!activate(widget))
        note(QStringLiteral("the window \"%1\" did not become active for a double click")
                 .arg(widget->window()->windowTitle()));
    QTest::mouseMove(widget, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

QAbstractButton* Road::button(QWidget* window, const QString& text) const
{
    if (!window)
        return nullptr;
    // The text on the button goes first. The table below serves message boxes whose buttons carry
    // other words, so "是" also finds a button shown as "Yes".
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && plain(b->text()) == text)
            return b;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // The message boxes' standard buttons in Qt's own words.
        static const QHash<QString, QMessageBox::StandardButton> standard = {
            {QStringLiteral("是"), QMessageBox::Yes},       {QStringLiteral("否"), QMessageBox::No},
            {QStringLiteral("确定"), QMessageBox::Ok},      {QStringLiteral("取消"), QMessageBox::Cancel},
            {QStringLiteral("保存"), QMessageBox::Save},    {QStringLiteral("不保存"), QMessageBox::Discard},
        };
        if (standard.contains(text))
            return box->button(standard.value(text));
    }
    return nullptr;
}

void Road::clickButton(QWidget* window, const QString& text)
{
    QAbstractButton* b = button(window, text);
    // The message lists the window's texts and buttons, which shows whether the wrong window came
    // up.
    if (!b)
        abort(QStringLiteral("the window \"%1\" has no button \"%2\" (%3)")
                  .arg(window ? window->windowTitle() : QString(), text, window ? widgetTexts(window) : QString()));
    require(b->isEnabled(), QStringLiteral("the button \"%1\" of \"%2\" is enabled").arg(text, window->windowTitle()));
    click(b, b->rect().center());
}

void Road::type(const QString& text)
{
    for (const QChar c : text) {
        // Asked for again before each character, because a key can move the focus, for example
        // when it opens a cell editor.
        QWidget* target = QApplication::focusWidget();
        require(target, QStringLiteral("a widget has the keyboard to type \"%1\"").arg(text));
        // Printable ASCII goes out as real key clicks and a line break as Return. Other
        // characters, such as Chinese ones, have no key code here and are sent as text with an
        // unknown key.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            QTest::keyClick(target, char(c.unicode()));
        else if (c == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Road::key(int k, int modifiers)
{
    QWidget* target = QApplication::focusWidget();
    // With no focus widget the active window gets the key, so shortcuts still work.
    if (!target)
        target = QApplication::activeWindow();
    require(target, QStringLiteral("a widget has the keyboard for a key"));
    QTest::keyClick(target, Qt::Key(k), Qt::KeyboardModifiers(modifiers));
}

// --- graphic editors ----------------------------------------------------------------------------

QGraphicsView* Road::activeChart() const
{
    QWidget* win = activeWorkWindow();
    if (!win)
        return nullptr;
    QGraphicsView* best = nullptr;
    // An editor window can hold several views; the largest visible one by area is taken as the
    // chart.
    for (QGraphicsView* v : win->findChildren<QGraphicsView*>())
        if (v->isVisible() && (!best || v->width() * v->height() > best->width() * best->height()))
            best = v;
    return best;
}

// Gives the box around the visible top-level items in viewport coordinates. It can reach beyond
// the viewport when the chart is larger or scrolled.
QRect Road::chartOnScreen(QGraphicsView* view)
{
    QRectF scene;
    if (!view || !view->scene())
        return QRect();
    for (QGraphicsItem* item : view->scene()->items())
        if (item->isVisible() && !item->parentItem())
            scene = scene.united(item->sceneBoundingRect());
    return view->mapFromScene(scene).boundingRect();
}

int Road::inkPixels(QWidget* viewport, const QRect& area)
{
    const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    // The area is in logical units, the picture in device pixels. With a ratio of 2, an area of
    // 100 by 50 at (10, 10) becomes 200 by 100 at (20, 20).
    const QRect pixels(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                       QSize(int(area.width() * ratio), int(area.height() * ratio)));
    // Keeps the loops inside the picture. An area wholly outside it gives 0.
    const QRect inside = pixels.intersected(image.rect());
    // The background is the colour most pixels have.
    QHash<QRgb, int> counts;
    // Every third pixel in both directions, about a ninth of them, is enough to find the commonest
    // colour.
    for (int y = inside.top(); y <= inside.bottom(); y += 3)
        for (int x = inside.left(); x <= inside.right(); x += 3)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Compares brightness: on white (255) a pixel counts from grey 194 downwards. Faint
            // grid lines and soft edges stay out, and so does a colour as bright as the
            // background.
            if (qAbs(qGray(p) - qGray(background)) > 60)
                ++ink;
        }
    return ink;
}

// --- the end ------------------------------------------------------------------------------------

void Road::finish()
{
    // The result is written before the exit is tried, because the process ends during the menu
    // click below.
    report(QStringLiteral("road %1 %2: %3 checks, %4 failed").arg(m_name, m_tag).arg(m_checks).arg(m_failures));
    report(m_failures ? QStringLiteral("verdict: fail") : QStringLiteral("verdict: pass"));
    shot(QStringLiteral("end"));
    // Out through the File menu; a question about unsaved changes is
    // answered No, so the files stay as the road left them.
    onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
             [this](QWidget* box) {
                 // A question offers No; a box that merely informs has OK to close it.
                 if (button(box, QStringLiteral("否")))
                     clickButton(box, QStringLiteral("否"));
                 else
                     clickButton(box, QStringLiteral("确定"));
             });
    // The verdict is out, so a further dialog during the exit must not end the process as a
    // failure.
    watcher()->road = nullptr;
    menu({QStringLiteral("文件"), QStringLiteral("退出")});
}

// Writes the failure and the closing lines, then ends the process with code 1. It does not return,
// which require and its callers count on.
void Road::abort(const QString& why)
{
    ++m_failures;
    // shot does not call require or abort, so a failing picture cannot lead back here.
    const QString picture = shot(QStringLiteral("aborted"));
    report(QStringLiteral("FAIL: %1 (picture %2)").arg(why, QFileInfo(picture).fileName()));
    report(QStringLiteral("road %1 %2: %3 checks, %4 failed").arg(m_name, m_tag).arg(m_checks).arg(m_failures));
    report(QStringLiteral("verdict: fail"));
    reportFile()->flush();
    std::fflush(nullptr);
    // The road may be deep inside nested dialog loops that cannot be unwound from here. _Exit
    // skips destructors and exit handlers, which is why the report and the C streams are flushed
    // by hand first.
    std::_Exit(1);
}

}  // namespace vp::road

// The macro below builds an identifier from the function's name, so it needs a plain name without
// a namespace.
static void vpStartRoads()
{
    vp::road::startRoads();
}
// Registers the hook while the library is loaded; Qt calls it when the application object is
// created.
Q_COREAPP_STARTUP_FUNCTION(vpStartRoads)
