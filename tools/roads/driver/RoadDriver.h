#pragma once
// The driver of the user roads: loaded into the real program (LD_PRELOAD by
// the road runner), it waits for the main window of the program's own
// start-up and then plays one road, a script of real input events on the
// live widgets: mouse presses on menus, tree rows and charts, keys into the
// widget that has the keyboard. It reads widget state to find where to click
// and to judge what the user sees, never calls a command's slot.
//
// A road is a function registered with VP_ROAD(name); the runner names the
// road to play in VP_ROAD. Failures are written to the report file the
// runner reads (VP_ROAD_REPORT); pictures go to VP_ROAD_ARTIFACTS.

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QAbstractButton;
class QAbstractItemView;
class QDockWidget;
class QGraphicsView;
class QMainWindow;
class QMenu;
class QTreeView;
class QWidget;

namespace vp::road {

class Road;
using RoadFn = void (*)(Road&);

// Called when the program's application object is made (the driver's
// start-up function): plays the road VP_ROAD names, if any.
void startRoads();

struct Registrar {
    Registrar(const char* name, RoadFn fn);
};

// What a dialog handler gets: the window that was shown.
using DialogHandler = std::function<void(QWidget* dialog)>;
using WidgetMatch = std::function<bool(QWidget* window)>;

class Road {
public:
    Road(const QString& name, const QString& tag);

    const QString& name() const { return m_name; }
    // The configuration the runner started the program with ("p96_s1").
    const QString& tag() const { return m_tag; }
    // The folder of this run's own files (a temporary folder).
    QString workDir() const;
    // The installation folder the program runs from (a copy).
    QString installDir() const;

    QMainWindow* main() const;

    // --- judging ---
    // Records the check; a failed one is written with a picture of the
    // window. Answers ok.
    bool check(bool ok, const QString& what);
    // A failed requirement ends the road at once (the report says where).
    void require(bool ok, const QString& what);
    void note(const QString& text);
    // A picture of the widget (default: the main window) in the artifacts.
    QString shot(const QString& label, QWidget* widget = nullptr);
    int failures() const { return m_failures; }

    // --- waiting (for state, never for a time) ---
    bool waitFor(const std::function<bool()>& done, int timeoutMs = kPatience);
    // As waitFor, a failure ends the road.
    void waitUntil(const std::function<bool()>& done, const QString& what, int timeoutMs = kPatience);
    // Lets posted events run (a layout, a repaint) without waiting for time.
    static void settle();
    // Waits for the main window's periodic refresh (its timer) to run the
    // given number of times: what it decides is then what the user sees.
    void waitRefresh(int ticks = 2);

    // --- menus of the main window, by their visible texts ---
    QAction* command(const QStringList& path) const;
    bool enabled(const QStringList& path) const;
    // Opens the menus with the mouse and clicks the item: it must be enabled.
    void menu(const QStringList& path);
    // The main window's menu bar commands that are disabled, among those a
    // user always needs (New, Open, Save, Compile, Simulation, Exit, About).
    QStringList greyEssentials() const;
    // Clicks an item of a context menu that is open now.
    void chooseInPopup(const QString& text);
    // The items of the menu open now ("text" or "text [grey]"), which the
    // Escape key then closes.
    QStringList popupTexts(bool close = true);
    // Runs the handler on the next menu that pops up (a context menu runs
    // its own event loop).
    void onPopup(const DialogHandler& handler);

    // --- the project tree ---
    QTreeView* projectTree() const;
    // The row of the path of visible texts, each level opened on the way
    // (by the arrow key, as a user does); invalid when a step is missing.
    QModelIndex treeRow(const QStringList& path);
    QModelIndex requireRow(const QStringList& path);
    void clickRow(const QModelIndex& row);
    void doubleClickRow(const QModelIndex& row);
    // The context menu of the row, then its item by text (submenus by path;
    // an empty path closes the menu with Escape). Answers the menu's items
    // ("text", "text [grey]").
    QStringList rowMenu(const QModelIndex& row, const QStringList& itemPath);
    // The same for a context menu of any widget at a point of it.
    QStringList contextMenu(QWidget* widget, const QPoint& pos, const QStringList& itemPath);
    QStringList rowTexts(const QModelIndex& parent = QModelIndex()) const;
    QString dumpTree() const;
    // The same on any item view (a dialog's tree or list).
    QModelIndex itemRow(QAbstractItemView* view, const QStringList& path);
    void clickItem(QAbstractItemView* view, const QModelIndex& row);
    void doubleClickItem(QAbstractItemView* view, const QModelIndex& row);
    static QString dumpItems(QAbstractItemView* view);

    // --- windows and dialogs ---
    // Runs the handler on the next shown top-level window that matches, once
    // its own event loop runs. Any modal dialog shown with no handler waiting
    // fails the road (its texts go into the report).
    // An optional handler does not count for dialogsDone: a question that
    // comes only in some states.
    void onDialog(const WidgetMatch& match, const DialogHandler& handler, bool optional = false);
    void dropOptionalDialogs();
    static WidgetMatch titled(const QString& title);
    static WidgetMatch messageContaining(const QString& text);
    // Every handler that was set has run.
    bool dialogsDone() const;
    void requireDialogsDone(const QString& what);
    static QString widgetTexts(QWidget* window);
    QWidget* activeWorkWindow() const;
    QString activeWorkTitle() const;
    QDockWidget* dock(const QString& title) const;

    // --- input ---
    void click(QWidget* widget, const QPoint& pos, int button = 1, int modifiers = 0);
    void doubleClick(QWidget* widget, const QPoint& pos);
    void clickButton(QWidget* window, const QString& text);
    QAbstractButton* button(QWidget* window, const QString& text) const;
    // Keys to the widget that has the keyboard now.
    void type(const QString& text);
    void key(int key, int modifiers = 0);

    // --- graphic editors ---
    // The chart view of the active work window (null for a text editor).
    QGraphicsView* activeChart() const;
    // Items' bounding rectangle in the view's viewport coordinates.
    static QRect chartOnScreen(QGraphicsView* view);
    // Non-background pixels drawn inside the rectangle of the viewport.
    static int inkPixels(QWidget* viewport, const QRect& area);

    // The road's end: writes the verdict and leaves the program through its
    // File menu (answering the save question with No).
    void finish();
    // Ends the program now with a failure (after the report is written).
    [[noreturn]] void abort(const QString& why);

    static constexpr int kPatience = 180000;

private:
    void report(const QString& line);
    QString m_name;
    QString m_tag;
    int m_failures = 0;
    int m_checks = 0;
    int m_shots = 0;
};

}  // namespace vp::road

#define VP_ROAD(id)                                                          \
    static void vpRoad_##id(vp::road::Road& road);                           \
    static const vp::road::Registrar vpRoadRegistrar_##id(#id, vpRoad_##id); \
    static void vpRoad_##id(vp::road::Road& road)
