// The variable tables beside the editors while the sample runs in the
// simulation: the 在线值 column of every language's table shows the values
// the PLC has, and loses them when the simulation ends.

#include "RoadSteps.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QColor>
#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeView>

namespace {

using vp::road::Road;

// The value the user reads in the table: nothing while the column is hidden.
QString shownValue(QTreeView* table, const QModelIndex& cell)
{
    if (!table || !cell.isValid() || table->isColumnHidden(cell.column()))
        return QString();
    return cell.data().toString();
}

struct Row {
    const char* pou;
    const char* variable;
    // The value the table must show; empty: any value, which must change.
    const char* value;
};

// One POU of each language, a variable its own chart or text shows only
// in part (SEQ's Level lives in an action) or in full.
const Row kRows[] = {
    {"Main", "Counter", ""},
    {"SEQ", "On", "TRUE"},
    {"Scaler", "Scaled", "42"},
    {"LampCtl", "Lamp", "TRUE"},
};

}  // namespace

VP_ROAD(tables_online)
{
    // Every POU is opened offline first: its table has no values.
    for (const Row& row : kRows)
        roads::openPou(road, QString::fromUtf8(row.pou));

    const QString compiled = roads::compile(road);
    road.require(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("the sample compiles:\n%1").arg(compiled));
    roads::answerQuestions(road);
    road.menu({QStringLiteral("在线"), QStringLiteral("仿真")});
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}); },
                   QStringLiteral("the simulation is online and can be run"));
    road.dropOptionalDialogs();
    road.menu({QStringLiteral("在线"), QStringLiteral("运行")});

    for (const Row& row : kRows) {
        const QString pou = QString::fromUtf8(row.pou);
        const QString variable = QString::fromUtf8(row.variable);
        const QString wanted = QString::fromUtf8(row.value);
        QTreeView* table = roads::variableTable(roads::openPou(road, pou));
        road.require(table != nullptr, QStringLiteral("%1 shows its variable table").arg(pou));
        const QModelIndex cell = roads::variableCell(table, variable, QStringLiteral("在线值"));
        road.require(cell.isValid(), QStringLiteral("%1's table has an 在线值 cell for %2").arg(pou, variable));
        QString first;
        const bool shows = road.waitFor([&] {
            first = shownValue(table, cell);
            return wanted.isEmpty() ? !first.isEmpty() : first == wanted;
        });
        road.check(shows, QStringLiteral("%1's table shows %2 = %3 (shows \"%4\")")
                              .arg(pou, variable, wanted.isEmpty() ? QStringLiteral("a value") : wanted, first));
        if (shows && wanted.isEmpty())
            road.check(road.waitFor([&] {
                const QString now = shownValue(table, cell);
                return !now.isEmpty() && now != first;
            }),
                       QStringLiteral("%1's table follows %2 as it changes (from %3)").arg(pou, variable, first));
        road.shot(QStringLiteral("online_") + pou);
    }

    road.menu({QStringLiteral("在线"), QStringLiteral("退出仿真")});
    road.waitUntil([&road] { return !road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}) &&
                                    !road.enabled({QStringLiteral("在线"), QStringLiteral("停止")}) &&
                                    road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}); },
                   QStringLiteral("the simulation ends"));
    road.waitRefresh(2);
    for (const Row& row : kRows) {
        const QString pou = QString::fromUtf8(row.pou);
        QTreeView* table = roads::variableTable(roads::openPou(road, pou));
        const QModelIndex cell = roads::variableCell(table, QString::fromUtf8(row.variable), QStringLiteral("在线值"));
        road.check(shownValue(table, cell).isEmpty(),
                   QStringLiteral("offline, %1's table shows no value for %2 (shows \"%3\")")
                       .arg(pou, QString::fromUtf8(row.variable), shownValue(table, cell)));
    }
    road.shot(QStringLiteral("offline"));
}

// The watch list: a name typed in place that the project does not declare
// is kept but marked, and the status bar says why; a declared one is not.
VP_ROAD(watch_unknown)
{
    struct Entry {
        const char* name;
        bool known;
    };
    const Entry entries[] = {{"Nonexistent.Foo", false}, {"Main.Counter", true}, {"%MW10", true}};

    QDockWidget* dock = road.dock(QStringLiteral("变量监视"));
    road.require(dock != nullptr, QStringLiteral("the main window has its watch dock"));
    // The docks below share a tab bar: its tab brings the watch list up.
    for (QTabBar* tabs : road.main()->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count() && !dock->visibleRegion().isEmpty() == false; ++i)
            if (tabs->tabText(i) == QStringLiteral("变量监视") && tabs->isVisible())
                road.click(tabs, tabs->tabRect(i).center());
    road.waitUntil([dock] { return dock->isVisible() && !dock->visibleRegion().isEmpty(); },
                   QStringLiteral("the watch dock shows"));
    QTreeView* watch = nullptr;
    for (QTreeView* view : dock->findChildren<QTreeView*>())
        if (view->inherits("CWatchView"))
            watch = view;
    road.require(watch != nullptr, QStringLiteral("the watch dock holds the watch list"));
    QAbstractItemModel* model = watch->model();
    for (const Entry& entry : entries) {
        const QString name = QString::fromUtf8(entry.name);
        const int row = model->rowCount();
        road.contextMenu(watch->viewport(), QPoint(20, watch->viewport()->height() - 5), {QStringLiteral("增加变量")});
        road.waitUntil([model, row] { return model->rowCount() == row + 1; },
                       QStringLiteral("增加变量 adds a row for %1").arg(name));
        const QModelIndex cell = model->index(row, 1);
        watch->scrollTo(cell);
        Road::settle();
        road.click(watch->viewport(), watch->visualRect(cell).center());
        road.waitUntil([watch, cell] { return watch->currentIndex() == cell; },
                       QStringLiteral("the click makes the name cell of %1 current").arg(name));
        road.doubleClick(watch->viewport(), watch->visualRect(cell).center());
        road.waitUntil([watch] {
            for (QLineEdit* editor : watch->viewport()->findChildren<QLineEdit*>())
                if (editor->isVisible())
                    return true;
            return false;
        },
                       QStringLiteral("the name cell of %1 opens its editor").arg(name));
        road.type(name);
        road.key(Qt::Key_Return);
        road.waitUntil([model, row, name] { return model->index(row, 1).data().toString() == name; },
                       QStringLiteral("the row takes the name %1").arg(name));
        const QModelIndex named = model->index(row, 1);
        const bool marked = named.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red) &&
                            named.data(Qt::ToolTipRole).toString().contains(name);
        const QString status = road.main()->statusBar()->currentMessage();
        if (entry.known) {
            road.check(!marked, QStringLiteral("the declared %1 is not marked unknown").arg(name));
        } else {
            road.check(marked, QStringLiteral("the unknown %1 is marked, with its reason at the mouse (%2)")
                                   .arg(name, named.data(Qt::ToolTipRole).toString()));
            road.check(status.contains(name), QStringLiteral("the status bar names the unknown %1 (\"%2\")").arg(name, status));
        }
    }
    // The names stand whole in their column.
    const int nameWidth = watch->columnWidth(1);
    road.check(nameWidth > watch->fontMetrics().horizontalAdvance(QStringLiteral("Nonexistent.Foo")) + 20 &&
                   nameWidth > watch->columnWidth(0),
               QStringLiteral("the name column (%1) holds the names").arg(nameWidth));
    road.shot(QStringLiteral("watch_list"), dock);
}
