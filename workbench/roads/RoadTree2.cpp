// The project tree, the compile's windows and the simulation as a user meets
// them with the sample: what each shows without an editor open and after an
// error.

#include "RoadSteps.h"

#include <iectextedit/CSTTextEdit.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QBrush>
#include <QColor>
#include <QGraphicsView>
#include <QHeaderView>
#include <QDockWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

namespace {

using vp::road::Road;

// Builds the menu path that both road.menu and road.enabled take: the 在线 menu first, then the
// entry's text.
QStringList online(const QString& text)
{
    return {QStringLiteral("在线"), text};
}

// The editors open in the main window (their tabs' texts).
QStringList openEditors(Road& road)
{
    QStringList titles;
    // Hidden tab bars are passed over, and a tab counts only if its text holds (PRG) or (FB).
    for (QTabBar* bar : road.main()->findChildren<QTabBar*>())
        if (bar->isVisible())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).contains(QStringLiteral("(PRG)")) || bar->tabText(i).contains(QStringLiteral("(FB)")))
                    titles << bar->tabText(i);
    // A visible ST editor counts even when no tab text matched, so one open program can be listed
    // twice. The caller relies only on the list being empty or not.
    for (QsciScintilla* text : road.main()->findChildren<QsciScintilla*>())
        if (text->isVisible())
            titles << QStringLiteral("an ST text");
    return titles;
}

}  // namespace

// With no program window open nothing is monitored, yet the simulator's run
// state arrives: 运行 is offered after 仿真, starts the PLC, 停止 stops it.
VP_ROAD(run_without_editor)
{
    const QString compiled = roads::compile(road);
    // Only the first line of the compile's text is tested. The space before the 0 matters: "10 错误"
    // contains "0 错误" but not " 0 错误".
    road.require(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("the sample compiles:\n%1").arg(compiled));
    road.require(openEditors(road).isEmpty(),
                 QStringLiteral("no editor is open (%1)").arg(openEditors(road).join(QStringLiteral(", "))));
    // Registered before 仿真 is chosen, so that a message box raised on the way finds its answer
    // ready. A box with a 是 button gets 是, one without it gets 确定.
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road](QWidget* box) {
                      road.clickButton(box, road.button(box, QStringLiteral("是")) ? QStringLiteral("是")
                                                                                   : QStringLiteral("确定"));
                  },
                  true);
    road.menu(online(QStringLiteral("仿真")));
    road.waitUntil([&road] { return road.enabled(online(QStringLiteral("运行"))); },
                   QStringLiteral("online with the simulator and no editor open, 运行 is offered"));
    road.dropOptionalDialogs();
    road.shot(QStringLiteral("online"));
    road.menu(online(QStringLiteral("运行")));
    road.waitUntil([&road] { return road.enabled(online(QStringLiteral("停止"))); },
                   QStringLiteral("运行 starts the PLC: 停止 is offered"));
    // The wait above ends the first time 停止 is enabled. Four refreshes later both entries are
    // tested again, so a state that flips back once the PLC has been read fails here.
    road.waitRefresh(4);
    road.check(road.enabled(online(QStringLiteral("停止"))) && !road.enabled(online(QStringLiteral("运行"))),
               QStringLiteral("running and read, 停止 stays offered and 运行 not"));
    road.menu(online(QStringLiteral("停止")));
    road.waitUntil([&road] { return road.enabled(online(QStringLiteral("运行"))); },
                   QStringLiteral("停止 stops the PLC: 运行 is offered again"));
    road.menu(online(QStringLiteral("退出仿真")));
    // 文件 → 退出 being enabled is taken as the sign that the simulation has ended.
    road.waitUntil([&road] { return road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}); },
                   QStringLiteral("the simulation ends"));
}

namespace {

// The colour a tree row's text is drawn in.
QColor rowColour(const QModelIndex& row)
{
    // The role may hold a brush or a plain colour. A row without a foreground, or an invalid
    // index, gives an empty variant and so an invalid colour.
    const QVariant v = row.data(Qt::ForegroundRole);
    if (v.canConvert<QBrush>())
        return v.value<QBrush>().color();
    return v.value<QColor>();
}

// Only the exact colour Qt::gray counts, not other shades. An invalid row therefore reads as not
// grey, which is why a check for black has to make sure that the row exists.
bool grey(const QModelIndex& row)
{
    return rowColour(row) == QColor(Qt::gray);
}

}  // namespace

// Grey rows are the POUs that nothing calls: the sample's programs all run
// in Task1 and are black; a new program in no task is grey. A long name
// stands whole, the tree scrolling sideways when it is wider than the dock.
VP_ROAD(tree_called)
{
    // The first row's text is the project's name, which heads the path of every row looked up
    // below.
    const QString project = road.rowTexts().value(0);
    const QStringList pous{project, QStringLiteral("程序块")};
    for (const char* name : {"Main(PRG)", "SEQ(PRG)", "LampCtl(PRG)", "Scaler(PRG)"}) {
        const QModelIndex row = road.requireRow(pous + QStringList{QString::fromUtf8(name)});
        road.check(!grey(row), QStringLiteral("%1 runs in Task1 and is drawn black (%2)")
                                   .arg(QString::fromUtf8(name), rowColour(row).name()));
    }
    // treeRow can give an invalid index, and that would pass for black, hence the isValid test
    // beside the colour.
    const QModelIndex action = road.treeRow(pous + QStringList{QStringLiteral("SEQ(PRG)"), QStringLiteral("FillAct(ACTION)")});
    road.check(action.isValid() && !grey(action), QStringLiteral("SEQ's action FillAct runs with its chart (black)"));

    const QString longName = QStringLiteral("SideScrollingProgramWithLongNm");
    roads::newPou(road, longName, QStringLiteral("结构化文本ST"));
    road.waitUntil([&] { return road.treeRow(pous + QStringList{longName + QStringLiteral("(PRG)")}).isValid(); },
                   QStringLiteral("the new program is listed under 程序块"));
    const QModelIndex spare = road.treeRow(pous + QStringList{longName + QStringLiteral("(PRG)")});
    road.check(grey(spare), QStringLiteral("the new program, in no task, is drawn grey (%1)").arg(rowColour(spare).name()));
    roads::compile(road);
    // The rows are looked up afresh after the compile, because a plain QModelIndex must not be
    // kept across changes of its model.
    const QModelIndex main = road.requireRow(pous + QStringList{QStringLiteral("Main(PRG)")});
    road.check(!grey(main), QStringLiteral("after a compile Main is still black"));
    road.check(grey(road.treeRow(pous + QStringList{longName + QStringLiteral("(PRG)")})),
               QStringLiteral("after a compile the program in no task is still grey"));

    QTreeView* tree = road.projectTree();
    const QModelIndex longRow = road.treeRow(pous + QStringList{longName + QStringLiteral("(PRG)")});
    // visualRect is empty for a row under a collapsed parent, and its position depends on the
    // scrolling, so the row is brought into view and the window settled before measuring.
    tree->scrollTo(longRow);
    Road::settle();
    const QRect rect = tree->visualRect(longRow);
    // The row's rectangle starts after the tree's indentation, so only the icon and the text are
    // added up: a 16 pixel icon and a 210 pixel name need 226.
    const int needed = tree->iconSize().width() + tree->fontMetrics().horizontalAdvance(longRow.data().toString());
    road.check(rect.width() >= needed, QStringLiteral("the long name has room to stand whole (%1 of %2 pixels)")
                                           .arg(rect.width())
                                           .arg(needed));
    const int right = tree->header()->length();
    road.note(QStringLiteral("the column is %1 pixels wide, the view %2").arg(right).arg(tree->viewport()->width()));
    // Either the column fits or the scroll bar has a range: a 300 pixel column in a 220 pixel view
    // passes only with a maximum above 0.
    road.check(right <= tree->viewport()->width() || tree->horizontalScrollBar()->maximum() > 0,
               QStringLiteral("a column wider than the view scrolls sideways"));
    road.clickRow(main);
    road.shot(QStringLiteral("tree"), road.dock(QStringLiteral("工程管理窗口")));
}

// An ST error: the editor marks its line after the compile, the syntax
// window's row jumps to it (the cursor on that line).
VP_ROAD(st_error_marks)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    CSTTextEdit* text = main ? main->findChild<CSTTextEdit*>() : nullptr;
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    // The click puts the keyboard in the text and Ctrl+End goes behind its last character, so the
    // faulty line is added without changing the code before it.
    road.click(text->viewport(), text->viewport()->rect().center());
    road.key(Qt::Key_End, Qt::ControlModifier);
    road.type(QStringLiteral("\nCounter := ;"));
    int last = 0, column = 0;
    text->getCursorPosition(&last, &column);
    const int errorLine = last + 1;
    const QString compiled = roads::compile(road);
    road.note(compiled);
    road.check(!compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the compile reports the error"));
    road.waitUntil([&] { return text->errorLines().contains(errorLine); },
                   QStringLiteral("the ST editor marks line %1 as an error").arg(errorLine));
    road.shot(QStringLiteral("marked"), main);

    // The message row of Main's check, double clicked.
    QTableWidget* table = nullptr;
    // The table is recognised by its class name at run time, so its header isn't needed here.
    for (QTableWidget* t : road.main()->findChildren<QTableWidget*>())
        if (t->inherits("CSyntaxTableWidget"))
            table = t;
    road.require(table != nullptr, QStringLiteral("the syntax check window"));
    int row = -1;
    bool inMain = false;
    // A row containing 检查 is a heading and decides whether the rows below belong to Main. The
    // first row with text under Main's heading is taken: with that heading in row 0 and a message
    // in row 1, row becomes 1 and the loop ends. A missing item reads as empty and is skipped.
    for (int r = 0; r < table->rowCount() && row < 0; ++r) {
        const QString line = table->item(r, 0) ? table->item(r, 0)->text() : QString();
        if (line.contains(QStringLiteral("检查")))
            inMain = line.contains(QStringLiteral("Main"));
        else if (inMain && !line.isEmpty())
            row = r;
    }
    road.require(row >= 0, QStringLiteral("the syntax window lists Main's error:\n%1").arg(roads::syntaxLines(road).join('\n')));
    // Typing left the cursor on the faulty line, so without this move the wait below would succeed
    // with no jump at all.
    text->setCursorPosition(0, 0);
    // The click point is in viewport coordinates, so the row is scrolled into view before its
    // rectangle is read.
    table->scrollToItem(table->item(row, 0));
    // A user's double click: its first click selects the row.
    const QPoint at = table->visualItemRect(table->item(row, 0)).center();
    road.click(table->viewport(), at);
    road.doubleClick(table->viewport(), at);
    road.waitUntil(
        [&] {
            int line = 0, index = 0;
            text->getCursorPosition(&line, &index);
            return line + 1 == errorLine;
        },
        QStringLiteral("the double click on the error row puts the cursor on line %1").arg(errorLine));
    road.check(text->errorLines().contains(errorLine), QStringLiteral("the error line stays marked after the jump"));
    road.shot(QStringLiteral("jumped"));
}
