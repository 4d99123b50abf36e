// The sample online: marked forcible in its table, compiled, simulated and
// run; the values show in the ST editor's table, and a variable is written
// and forced from the editor.

#include "RoadSteps.h"

#include <iectextedit/CSTTextEdit.h>
#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <online/COnlineContainer.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMap>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeView>

namespace {

using vp::road::Road;

// Finds a column by its header text, so the roads don't depend on the column order. The match is
// exact and the first one wins; -1 means no such column, which the callers must handle before they
// build an index. The table must already have a model.
int columnTitled(QTreeView* table, const QString& title)
{
    QAbstractItemModel* model = table->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// Variables are looked up by the text of column 0, case-sensitively and among the top-level rows
// only. A missing row and a missing column both give an invalid index, so a caller needs just one
// isValid() test.
QModelIndex cell(QTreeView* table, const QString& variable, const QString& column)
{
    QAbstractItemModel* model = table->model();
    const int c = columnTitled(table, column);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == variable)
            return c < 0 ? QModelIndex() : model->index(row, c);
    return QModelIndex();
}

// Double click on the first place the word is assigned in the ST text.
void doubleClickWord(Road& road, QsciScintilla* text, const QString& word)
{
    // For Counter the text searched is "Counter :=", with exactly one space. Searching for the
    // bare word could stop at a place where the variable is only read.
    roads::doubleClickText(road, text, word + QStringLiteral(" :="));
}

using roads::inlineValue;
using roads::waitReads;

// Marks the variable forcible in the POU's table, compiles, simulates and
// runs the sample.
QWidget* goOnline(Road& road, const QString& variable)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    QTreeView* table = roads::variableTable(main);
    road.require(table != nullptr, QStringLiteral("Main shows its variable table"));
    const QModelIndex forcible = cell(table, variable, QStringLiteral("可强制"));
    road.require(forcible.isValid(), QStringLiteral("the table has a 可强制 column for %1").arg(variable));
    // visualRect answers in viewport coordinates for the current scroll position, so the cell must
    // be scrolled in and the view settled before the rectangle is taken.
    table->scrollTo(forcible);
    Road::settle();
    const QRect box = table->visualRect(forcible);
    // The check box sits at the cell's left edge and is about as wide as the row is high, so the
    // click goes half a row height in. With a cell starting at x = 300 and 20 pixels high, that is
    // x = 310; the middle of a wide cell would miss the box.
    road.click(table->viewport(), QPoint(box.left() + box.height() / 2, box.center().y()));
    // Waits for the model's check state, not just for the click, so that the compile below sees
    // the mark.
    road.waitUntil([forcible] { return forcible.data(Qt::CheckStateRole).toInt() == Qt::Checked; },
                   QStringLiteral("%1 is marked forcible by its check box").arg(variable));
    road.shot(QStringLiteral("forcible_marked"));

    const QString compiled = roads::compile(road);
    // Only the first line of the result holds the syntax check's counter. The space before the 0
    // matters: without it "10 错误" would pass as no error.
    road.check(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the sample compiles:\n%1").arg(compiled));
    roads::startSimulation(road);
    // Main is opened again once the simulation has started, and the callers read from this widget,
    // not from the one used for marking.
    return roads::openPou(road, QStringLiteral("Main"));
}

}  // namespace

VP_ROAD(online_tables)
{
    QWidget* main = goOnline(road, QStringLiteral("Counter"));
    QTreeView* table = roads::variableTable(main);
    road.require(table != nullptr, QStringLiteral("Main online shows its variable table"));
    // The index is found once and its data read anew at each poll, so the lambdas below see the
    // table's current text.
    const QModelIndex online = cell(table, QStringLiteral("Counter"), QStringLiteral("在线值"));
    road.require(online.isValid(), QStringLiteral("the table has an 在线值 column for Counter"));
    // Filled by the first wait and used by the second as the value to differ from: one value alone
    // would not show that the table keeps being refreshed.
    QString first;
    road.check(road.waitFor([&] {
        first = online.data().toString();
        return !first.isEmpty();
    }),
               QStringLiteral("Counter's online value shows in Main's table"));
    road.check(road.waitFor([&] { return !online.data().toString().isEmpty() && online.data().toString() != first; }),
               QStringLiteral("Counter's online value in the table changes (%1 → %2)").arg(first, online.data().toString()));
    road.shot(QStringLiteral("values_in_table"));
    roads::leaveSimulation(road);
}

VP_ROAD(online_values)
{
    QWidget* main = goOnline(road, QStringLiteral("Counter"));
    QString first;
    road.check(road.waitFor([&] {
        first = inlineValue(main, QStringLiteral("Counter"));
        return !first.isEmpty();
    }),
               QStringLiteral("Counter's value shows in the ST editor"));
    QString later;
    road.check(road.waitFor([&] {
        later = inlineValue(main, QStringLiteral("Counter"));
        // The empty test keeps a value that merely disappears from counting as a change.
        return !later.isEmpty() && later != first;
    }),
               QStringLiteral("Counter's value in the editor changes"));
    road.note(QStringLiteral("Counter %1 → %2").arg(first, later));
    road.shot(QStringLiteral("values_inline"));

    // Forced from the editor: a double click on the variable, the write
    // dialog's 强制 with a new value.
    road.onDialog([](QWidget* w) { return w->inherits("CDlgWriteVar"); }, [&road](QWidget* dialog) {
        road.shot(QStringLiteral("write_dialog"), dialog);
        // This handler has to be registered before the double click below, which opens the dialog
        // it works on.
        QAbstractButton* force = road.button(dialog, QStringLiteral("强制"));
        road.check(force && force->isEnabled(), QStringLiteral("the write dialog offers 强制 for a forcible variable"));
        auto* input = dialog->findChild<QLineEdit*>();
        road.require(input != nullptr, QStringLiteral("the write dialog has its value field"));
        // The click puts the keyboard in the field and Ctrl+A selects what it holds, so the typing
        // replaces it. Without the selection, 42 typed into a field holding 17 could give 1742.
        road.click(input, input->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(QStringLiteral("42"));
        road.require(input->text() == QStringLiteral("42"),
                     QStringLiteral("the write dialog's field holds the 42 typed (%1)").arg(input->text()));
        road.note(QStringLiteral("forcing 42"));
        // The button is tested again because the check above only reports; a missing or disabled
        // 强制 is then not clicked, and the dialog can still be closed.
        if (force && force->isEnabled())
            road.clickButton(dialog, QStringLiteral("强制"));
        road.note(QStringLiteral("forced; closing"));
        // 强制 may have closed the dialog already, so 关闭 is clicked only while it is still showing.
        if (dialog->isVisible())
            road.clickButton(dialog, QStringLiteral("关闭"));
    });
    doubleClickWord(road, main->findChild<QsciScintilla*>(), QStringLiteral("Counter"));
    // The values may be read only after the handler has finished, since the force is given inside
    // it.
    road.requireDialogsDone(QStringLiteral("the write dialog"));
    // Counter counts through 42 every second: only what is read after the
    // force counts.
    waitReads(road, 1);
    // This wait alone proves little, as a running Counter could pass through 42 by itself. The
    // second reading below tells a forced value from a passing one.
    const bool forced =
        road.waitFor([&] { return inlineValue(main, QStringLiteral("Counter")) == QStringLiteral("42"); });
    road.check(forced, QStringLiteral("Counter shows the forced 42 (%1)").arg(inlineValue(main, QStringLiteral("Counter"))));
    // Forced, it stays while the task runs on.
    waitReads(road, 5);
    // Read once, not polled: a poll would also accept a counter that happens to come by 42 again.
    const QString held = inlineValue(main, QStringLiteral("Counter"));
    road.check(held == QStringLiteral("42"), QStringLiteral("Counter stays at the forced 42 (%1)").arg(held));
    road.shot(QStringLiteral("forced"));
    roads::leaveSimulation(road);
}

namespace {

// The watch list, its dock brought to the front by its tab.
QTreeView* watchList(Road& road)
{
    QDockWidget* dock = road.dock(QStringLiteral("变量监视"));
    road.require(dock != nullptr, QStringLiteral("the main window has the watch dock"));
    // A dock tabbed behind another can count as visible while none of it is painted, so the
    // visible region is tested too.
    if (!dock->isVisible() || dock->visibleRegion().isEmpty()) {
        // The tab belongs to a tab bar of the main window, not to the dock, so all its tab bars
        // are searched for a visible tab with the dock's title.
        for (QTabBar* tabs : road.main()->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->tabText(i) == QStringLiteral("变量监视"))
                    road.click(tabs, tabs->tabRect(i).center());
    }
    road.waitUntil([dock] { return dock->isVisible() && !dock->visibleRegion().isEmpty(); },
                   QStringLiteral("the watch dock is in front"));
    // The view is recognised by its class name, which needs no header of the watch list here.
    for (QTreeView* view : dock->findChildren<QTreeView*>())
        if (view->inherits("CWatchView"))
            return view;
    // No value is returned after this line, so abort must not come back.
    road.abort(QStringLiteral("the watch dock holds no watch list"));
}

// Unlike cell(), this finds the name column by its title and ignores case, so "MAIN.COUNTER" also
// matches "Main.Counter". Without a name column the row index is invalid, its text is empty and no
// row matches.
QModelIndex watchCell(QTreeView* list, const QString& name, const QString& column)
{
    QAbstractItemModel* model = list->model();
    const int c = columnTitled(list, column);
    const int nameColumn = columnTitled(list, QStringLiteral("变量名"));
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, nameColumn).data().toString().compare(name, Qt::CaseInsensitive) == 0)
            return c < 0 ? QModelIndex() : model->index(row, c);
    return QModelIndex();
}

}  // namespace

// A variable added to the watch list by its context menu and its name typed
// in (F2 on the new row's name); online its value shows there, and a double click on the value writes
// and forces it.
VP_ROAD(watch_values)
{
    const QString name = QStringLiteral("Main.Counter");
    QTreeView* list = watchList(road);
    // The old row count is also the new row's index: with 3 rows before, the added one is row 3.
    // This relies on 增加变量 appending at the end.
    const int rowsBefore = list->model()->rowCount();
    // The menu is opened 5 pixels above the viewport's lower edge, which in a short list is the
    // empty space below the rows.
    road.contextMenu(list->viewport(), QPoint(list->viewport()->width() / 2, list->viewport()->height() - 5),
                     {QStringLiteral("增加变量")});
    road.waitUntil([list, rowsBefore] { return list->model()->rowCount() == rowsBefore + 1; },
                   QStringLiteral("增加变量 adds a row to the watch list"));
    const QModelIndex fresh = list->model()->index(rowsBefore, columnTitled(list, QStringLiteral("变量名")));
    // The name cell chosen, F2 opens it for editing.
    road.clickItem(list, fresh);
    road.key(Qt::Key_F2);
    // Typing goes to whatever has the keyboard, so the road goes on only when a line edit inside
    // the list has the focus. Otherwise the name would be typed somewhere else.
    if (!road.waitFor([list] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                                      list->isAncestorOf(QApplication::focusWidget()); }))
        road.abort(QStringLiteral("the new row's name (column %1) opens for editing; the keyboard is at %2, the rows: %3")
                       .arg(fresh.column())
                       .arg(QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) : QString())
                       .arg(Road::dumpItems(list)));
    road.type(name);
    road.key(Qt::Key_Return);
    // Looking the row up by its name shows that Return has committed the text to the model, not
    // just closed the editor.
    road.waitUntil([&] { return watchCell(list, name, QStringLiteral("变量名")).isValid(); },
                   QStringLiteral("the watch list holds %1").arg(name));
    road.shot(QStringLiteral("watch_added"));

    goOnline(road, QStringLiteral("Counter"));
    // Going online opens Main and may leave another dock in front, so the list is fetched again,
    // which also brings its tab forward.
    list = watchList(road);
    QString first;
    road.check(road.waitFor([&] {
        // The cell is looked up at each poll. While the row or column is missing, the invalid
        // index gives an empty text, and the wait simply goes on.
        first = watchCell(list, name, QStringLiteral("在线值")).data().toString();
        return !first.isEmpty();
    }),
               QStringLiteral("%1's online value shows in the watch list").arg(name));

    road.onDialog([](QWidget* w) { return w->inherits("CDlgWriteVar"); }, [&road](QWidget* dialog) {
        road.shot(QStringLiteral("watch_write_dialog"), dialog);
        QAbstractButton* force = road.button(dialog, QStringLiteral("强制"));
        road.check(force && force->isEnabled(), QStringLiteral("the watch list's write dialog offers 强制"));
        auto* input = dialog->findChild<QLineEdit*>();
        road.require(input != nullptr, QStringLiteral("the write dialog has its value field"));
        road.click(input, input->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(QStringLiteral("7"));
        road.require(input->text() == QStringLiteral("7"),
                     QStringLiteral("the write dialog's field holds the 7 typed (%1)").arg(input->text()));
        if (force && force->isEnabled())
            road.clickButton(dialog, QStringLiteral("强制"));
        if (dialog->isVisible())
            road.clickButton(dialog, QStringLiteral("关闭"));
    });
    road.doubleClickItem(list, watchCell(list, name, QStringLiteral("在线值")));
    road.requireDialogsDone(QStringLiteral("the watch list's write dialog"));
    // Takes a fresh index at each call, so no index is kept across updates of the list.
    const auto watched = [&] { return watchCell(list, name, QStringLiteral("在线值")).data().toString(); };
    waitReads(road, 1);
    const bool forced = road.waitFor([&] { return watched() == QStringLiteral("7"); });
    road.check(forced, QStringLiteral("%1 shows the forced 7 in the watch list (%2)").arg(name, watched()));
    waitReads(road, 5);
    // As in the editor, one reading after five more reads tells a held 7 from one that only passed
    // by.
    const QString held = watchCell(list, name, QStringLiteral("在线值")).data().toString();
    road.check(held == QStringLiteral("7"), QStringLiteral("%1 stays at the forced 7 in the watch list (%2)").arg(name, held));
    road.shot(QStringLiteral("watch_forced"));
    roads::leaveSimulation(road);
}

namespace {

// The values LampCtl's diagram shows: operand → the value drawn beside it.
QMap<QString, QString> diagramValues(Road& road)
{
    // Stays empty when the active chart is no ladder view or has no POU, so a caller that polls
    // treats a diagram not yet ready like one without values.
    QMap<QString, QString> out;
    auto* view = qobject_cast<CLDView*>(road.activeChart());
    CLDPOU* pou = view ? view->GetPOU() : nullptr;
    if (!pou)
        return out;
    // Detached operands are left out. The map is keyed by the operand's text, so one drawn several
    // times gives a single entry, with the value of the last.
    for (CLDElement* e : pou->Elements())
        if (auto* operand = qobject_cast<CLDOperandElement*>(e); operand && !operand->IsDetached())
            out[operand->GetText()] = operand->OnlineValue(pou);
    return out;
}

}  // namespace

// The sample simulated and run by its keys (Ctrl+F8, F5) before any editor
// is open; LampCtl opened then shows its values in its diagram and table.
VP_ROAD(online_ld_opened)
{
    roads::answerQuestions(road);
    // With no editor open, the click into the project tree gives the main window's keys a widget
    // to arrive at.
    road.click(road.projectTree()->viewport(), QPoint(5, 5));
    road.key(Qt::Key_F8, Qt::ControlModifier);
    // F5 may be pressed only once 运行 is enabled; pressed earlier, it would find nothing to run.
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}); },
                   QStringLiteral("Ctrl+F8: the simulation is online and can be run"));
    road.dropOptionalDialogs();
    road.key(Qt::Key_F5);
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("停止")}); },
                   QStringLiteral("F5: the program runs"));

    // Opened only now, with the program already running, so the editor has to pick up the values
    // without having seen the start.
    QWidget* lamp = roads::openPou(road, QStringLiteral("LampCtl"));
    QTreeView* table = roads::variableTable(lamp);
    road.require(table != nullptr, QStringLiteral("LampCtl shows its variable table"));
    const QModelIndex online = cell(table, QStringLiteral("Lamp"), QStringLiteral("在线值"));
    road.require(online.isValid(), QStringLiteral("LampCtl's table has an 在线值 cell for Lamp"));
    road.check(road.waitFor([&] { return online.data().toString() == QStringLiteral("TRUE"); }),
               QStringLiteral("LampCtl's table shows Lamp = TRUE (shows \"%1\")").arg(online.data().toString()));
    QMap<QString, QString> shown;
    const bool values = road.waitFor([&] {
        shown = diagramValues(road);
        // A missing operand gives an empty string, which equals neither TRUE nor FALSE, so Stop
        // has to be really drawn as FALSE to pass.
        return shown.value(QStringLiteral("Run")) == QStringLiteral("TRUE") &&
               shown.value(QStringLiteral("Stop")) == QStringLiteral("FALSE") &&
               shown.value(QStringLiteral("Lamp")) == QStringLiteral("TRUE");
    });
    // The last values polled are listed for the message in key order, for example "Lamp=TRUE
    // Run=TRUE Stop=FALSE".
    QStringList seen;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        seen << it.key() + QLatin1Char('=') + it.value();
    road.check(values, QStringLiteral("LampCtl's diagram shows Run = TRUE, Stop = FALSE, Lamp = TRUE (shows %1)")
                           .arg(seen.join(QLatin1Char(' '))));
    road.shot(QStringLiteral("lampctl_online"));
    roads::leaveSimulation(road);
}
