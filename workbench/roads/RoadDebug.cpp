// The sample debugged as a user debugs it: the debug mode on, compiled and
// simulated; a breakpoint from the breakpoint window and one from the ST
// editor's margin halt the task, the list, the marks, the status bar and
// the call stack say so, the step and run commands are offered and do
// their job; leaving the simulation takes the execution arrow away. And the
// way out while online: the workbench says why it cannot close, then leaves
// cleanly once offline.

#include "RoadSteps.h"

#include <iectextedit/CSTTextEdit.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CStation.h>

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

namespace {

using vp::road::Road;

const QStringList kOnline = {QStringLiteral("在线")};

QStringList online(const QString& item)
{
    return kOnline + QStringList{item};
}

CSTTextEdit* stText(QWidget* window)
{
    return window ? window->findChild<CSTTextEdit*>() : nullptr;
}

// The 1-based line of the ST text that holds the words.
int lineOf(CSTTextEdit* text, const QString& words)
{
    const QStringList lines = text->text().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(words))
            return i + 1;
    return -1;
}

QList<int> marks(CSTTextEdit* text)
{
    QList<int> lines;
    for (const auto& mark : text->breakpointMarks())
        lines << mark.first;
    return lines;
}

// The table of a bottom dock's window (the breakpoint list, the call stack).
QTableWidget* dockTable(Road& road, const QString& title)
{
    QDockWidget* dock = road.dock(title);
    return dock ? dock->findChild<QTableWidget*>() : nullptr;
}

QStringList rows(QTableWidget* table, int from = 1)
{
    QStringList out;
    if (!table)
        return out;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int c = from; c < table->columnCount(); ++c)
            cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
        out << cells.join(QLatin1Char(':'));
    }
    return out;
}

// The online values the editor shows at the end of the 1-based line.
QString lineValue(CSTTextEdit* text, int line)
{
    return text->lineValues().value(line);
}

// The run-state field of the status bar (the label that shows 运行, 停止,
// 错误 or the halt).
QString runState(Road& road)
{
    static const QStringList states = {QStringLiteral("运行"), QStringLiteral("停止"), QStringLiteral("错误"),
                                       QStringLiteral("断点")};
    for (QLabel* label : road.main()->statusBar()->findChildren<QLabel*>())
        if (states.contains(label->text()))
            return label->text();
    return QString();
}

// The line the top of the call stack shows (-1: an empty stack).
int stackLine(Road& road)
{
    QTableWidget* stack = dockTable(road, QStringLiteral("调用栈"));
    if (!stack || stack->rowCount() == 0 || !stack->item(0, 2))
        return -1;
    return stack->item(0, 2)->text().toInt();
}

// A point on the 1-based line: in the breakpoint margin, or in the text.
QPoint linePoint(CSTTextEdit* text, int line, bool margin)
{
    text->ensureLineVisible(line - 1);
    Road::settle();
    const long pos = text->positionFromLineIndex(line - 1, 0);
    const int y = int(text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) +
                  text->textHeight(line - 1) / 2;
    const int margins = text->marginWidth(CSTTextEdit::LineNumberMargin) + text->marginWidth(CSTTextEdit::BreakpointMargin);
    return QPoint(margin ? margins - text->marginWidth(CSTTextEdit::BreakpointMargin) / 2
                         : int(text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                  y);
}

void clickTool(Road& road, const QString& dockTitle, const QString& text)
{
    QDockWidget* dock = road.dock(dockTitle);
    road.require(dock && dock->isVisible(), QStringLiteral("the dock %1 is shown").arg(dockTitle));
    for (QToolBar* bar : dock->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == text) {
                road.require(action->isEnabled(), QStringLiteral("%1 of %2 is enabled").arg(text, dockTitle));
                QWidget* button = bar->widgetForAction(action);
                road.require(button != nullptr, QStringLiteral("%1 has its tool button").arg(text));
                road.click(button, button->rect().center());
                return;
            }
    road.abort(QStringLiteral("the dock %1 has no tool %2").arg(dockTitle, text));
}

// Chooses the command and waits for the debug task's next halt: the online
// layer reports each halt it reads (the line may be the one of the halt
// before, so the view alone cannot tell a new halt).
void commandToHalt(Road& road, const QString& item)
{
    int halts = 0;
    const QMetaObject::Connection c =
        QObject::connect(COnlineContainer::GetInstance(), &COnlineContainer::SignalRefreshBP, [&halts] {
            CStation* station = CAppGlobalFunc::GetStation();
            if (station && station->GetCurrentExeBP())
                ++halts;
        });
    road.menu(online(item));
    const bool halted = road.waitFor([&halts] { return halts > 0; });
    QObject::disconnect(c);
    road.require(halted, QStringLiteral("the debug task halts again after %1").arg(item));
}

// The task is halted at the line: the editor's arrow, the call stack, the
// status bar and the step commands all say so.
bool halted(Road& road, CSTTextEdit* text, int line)
{
    return text->executionLine() == line && stackLine(road) == line && runState(road) == QStringLiteral("断点") &&
           road.enabled(online(QStringLiteral("单步跳过"))) && road.enabled(online(QStringLiteral("运行到断点")));
}

QString haltState(Road& road, CSTTextEdit* text)
{
    return QStringLiteral("arrow %1, stack line %2, status \"%3\", 运行 %4, 单步跳过 %5, 单步跳出 %6, 运行到断点 %7")
        .arg(text->executionLine())
        .arg(stackLine(road))
        .arg(runState(road))
        .arg(road.enabled(online(QStringLiteral("运行"))))
        .arg(road.enabled(online(QStringLiteral("单步跳过"))))
        .arg(road.enabled(online(QStringLiteral("单步跳出"))))
        .arg(road.enabled(online(QStringLiteral("运行到断点"))));
}

void expectHalt(Road& road, CSTTextEdit* text, int line, const QString& what)
{
    const bool ok = road.waitFor([&] { return halted(road, text, line); });
    road.check(ok && road.enabled(online(QStringLiteral("运行"))) && road.enabled(online(QStringLiteral("单步跳出"))),
               QStringLiteral("%1 halts at line %2: %3").arg(what).arg(line).arg(haltState(road, text)));
}

void expectRunning(Road& road, CSTTextEdit* text, const QString& what)
{
    const bool ok = road.waitFor([&] {
        return text->executionLine() == 0 && runState(road) == QStringLiteral("运行") &&
               !road.enabled(online(QStringLiteral("单步跳过")));
    });
    road.check(ok, QStringLiteral("%1: the task runs on: %2").arg(what, haltState(road, text)));
}

// The debug mode on, compiled, simulated and running; Main's window.
CSTTextEdit* debugOnline(Road& road)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    CSTTextEdit* text = stText(main);
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    road.menu(online(QStringLiteral("调试模式")));
    road.waitUntil([&road] { return road.command(online(QStringLiteral("调试模式")))->isChecked(); },
                   QStringLiteral("the debug mode is on"));
    const QString compiled = roads::compile(road);
    road.check(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the sample compiles for debugging:\n%1").arg(compiled));
    roads::startSimulation(road);
    roads::openPou(road, QStringLiteral("Main"));
    road.waitUntil([&road] { return runState(road) == QStringLiteral("运行"); },
                   QStringLiteral("the status bar shows the program running"));
    return text;
}

}  // namespace

VP_ROAD(online_debug)
{
    CSTTextEdit* text = debugOnline(road);
    const int count = lineOf(text, QStringLiteral("Counter := Counter + 1"));
    const int inner = lineOf(text, QStringLiteral("IF Counter >= Threshold"));
    const int laps = lineOf(text, QStringLiteral("Laps := Laps + 1"));
    road.require(count > 0 && inner > 0 && laps > 0, QStringLiteral("Main's statements are where the road looks"));

    // The breakpoint window's 新建: Main, the counting line.
    road.menu(online(QStringLiteral("断点调试窗口")));
    road.waitUntil([&road] { return road.dock(QStringLiteral("断点调试")) && road.dock(QStringLiteral("断点调试"))->isVisible(); },
                   QStringLiteral("the breakpoint window shows"));
    road.onDialog(Road::titled(QStringLiteral("新建断点")), [&road, count](QWidget* dialog) {
        const QList<QListWidget*> lists = dialog->findChildren<QListWidget*>();
        road.require(lists.size() == 2, QStringLiteral("the new breakpoint dialog lists POUs and places"));
        QListWidget* pous = lists.at(0);
        QListWidget* places = lists.at(1);
        const QList<QListWidgetItem*> main = pous->findItems(QStringLiteral("Main"), Qt::MatchExactly);
        road.require(!main.isEmpty(), QStringLiteral("the dialog offers Main"));
        road.clickItem(pous, pous->model()->index(pous->row(main.first()), 0));
        const QString place = QStringLiteral("行 %1").arg(count);
        road.waitUntil([places, place] { return !places->findItems(place, Qt::MatchExactly).isEmpty(); },
                       QStringLiteral("the dialog offers %1 of Main").arg(place));
        road.clickItem(places, places->model()->index(places->row(places->findItems(place, Qt::MatchExactly).first()), 0));
        road.shot(QStringLiteral("new_breakpoint"), dialog);
        road.clickButton(dialog, QStringLiteral("确定"));
    });
    clickTool(road, QStringLiteral("断点调试"), QStringLiteral("新建"));
    road.requireDialogsDone(QStringLiteral("the new breakpoint dialog"));
    QTableWidget* list = dockTable(road, QStringLiteral("断点调试"));
    const QString row = QStringLiteral("Main:%1").arg(count);
    road.check(road.waitFor([&] { return rows(list).contains(row); }),
               QStringLiteral("the breakpoint window lists %1 (%2)").arg(row, rows(list).join(QLatin1Char(' '))));
    road.check(marks(text).contains(count), QStringLiteral("Main's margin marks line %1").arg(count));
    expectHalt(road, text, count, QStringLiteral("the breakpoint of the window"));
    road.shot(QStringLiteral("halted_window_breakpoint"));

    // Step over: the next statement, then on through the END_IFs; every
    // halt names a real line of Main.
    commandToHalt(road, QStringLiteral("单步跳过"));
    expectHalt(road, text, inner, QStringLiteral("a step over"));
    const int lines = text->lines();
    for (int step = 0; step < 3; ++step) {
        commandToHalt(road, QStringLiteral("单步跳过"));
        road.waitFor([&] { return runState(road) == QStringLiteral("断点") && stackLine(road) > 0; });
        const int at = stackLine(road);
        road.check(at >= 1 && at <= lines && text->executionLine() == at,
                   QStringLiteral("step over %1 halts at a line of Main: %2").arg(step + 2).arg(haltState(road, text)));
    }
    road.shot(QStringLiteral("stepped"));

    // 运行到断点: round again to the counting line.
    commandToHalt(road, QStringLiteral("运行到断点"));
    expectHalt(road, text, count, QStringLiteral("run to the breakpoint"));

    // Step out: Main runs to its end and halts there, at a real line.
    commandToHalt(road, QStringLiteral("单步跳出"));
    road.waitFor([&] { return runState(road) == QStringLiteral("断点") && stackLine(road) > 0; });
    road.check(stackLine(road) >= 1 && stackLine(road) <= lines && text->executionLine() == stackLine(road),
               QStringLiteral("a step out halts at a line of Main: %1").arg(haltState(road, text)));
    commandToHalt(road, QStringLiteral("运行到断点"));
    expectHalt(road, text, count, QStringLiteral("run to the breakpoint after the step out"));

    // The window's breakpoint deleted; 运行 lets the task run on.
    road.onDialog(Road::messageContaining(QStringLiteral("确定清除所有断点")),
                  [&road](QWidget* box) { road.clickButton(box, QStringLiteral("是")); });
    clickTool(road, QStringLiteral("断点调试"), QStringLiteral("全部删除"));
    road.requireDialogsDone(QStringLiteral("the question before deleting every breakpoint"));
    road.check(road.waitFor([&] { return list->rowCount() == 0 && marks(text).isEmpty(); }),
               QStringLiteral("no breakpoint is left in the list or the margin"));
    road.menu(online(QStringLiteral("运行")));
    expectRunning(road, text, QStringLiteral("运行 after deleting the breakpoint"));

    // A breakpoint by a click into Main's margin.
    road.click(text->viewport(), linePoint(text, laps, true));
    const QString marginRow = QStringLiteral("Main:%1").arg(laps);
    road.check(road.waitFor([&] { return rows(list).contains(marginRow) && marks(text).contains(laps); }),
               QStringLiteral("the margin's breakpoint is marked and listed (%1)").arg(rows(list).join(QLatin1Char(' '))));
    expectHalt(road, text, laps, QStringLiteral("the breakpoint of the margin"));
    road.shot(QStringLiteral("halted_margin_breakpoint"));
    // Run continues: back at the same breakpoint a round later, one lap on.
    const QString lapsBefore = lineValue(text, laps);
    commandToHalt(road, QStringLiteral("运行"));
    expectHalt(road, text, laps, QStringLiteral("运行 from the margin's breakpoint"));
    road.check(road.waitFor([&] { return !lineValue(text, laps).isEmpty() && lineValue(text, laps) != lapsBefore; }),
               QStringLiteral("运行 went round once: Laps %1 → %2").arg(lapsBefore, lineValue(text, laps)));

    roads::leaveSimulation(road);
    road.check(text->executionLine() == 0 && stackLine(road) < 0 && runState(road).isEmpty(),
               QStringLiteral("offline, no execution arrow, no call stack, no run state: %1").arg(haltState(road, text)));
    road.shot(QStringLiteral("offline"));
}

// Offline, a breakpoint set by F9 or the margin is kept for the next
// download when the debug mode is on; without it the workbench says why.
VP_ROAD(offline_breakpoints)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    CSTTextEdit* text = stText(main);
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    const int count = lineOf(text, QStringLiteral("Counter := Counter + 1"));
    road.require(count > 0, QStringLiteral("Main counts"));
    road.click(text->viewport(), linePoint(text, count, false));
    road.require(road.waitFor([text, count] {
        int line = 0, index = 0;
        text->getCursorPosition(&line, &index);
        return line == count - 1;
    }),
                 QStringLiteral("the cursor stands on line %1").arg(count));

    // Without the debug mode: a message tells why.
    QString told;
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road, &told](QWidget* box) {
                      told = Road::widgetTexts(box);
                      road.shot(QStringLiteral("why_no_breakpoint"), box);
                      road.clickButton(box, QStringLiteral("确定"));
                  });
    road.key(Qt::Key_F9);
    road.requireDialogsDone(QStringLiteral("F9 without the debug mode"));
    road.check(told.contains(QStringLiteral("调试模式")) && marks(text).isEmpty(),
               QStringLiteral("F9 without the debug mode says why no breakpoint: %1").arg(told));

    // In the debug mode: F9 sets a mark, F9 again takes it away, a margin
    // click sets it; the list shows it once the window is opened.
    road.menu(online(QStringLiteral("调试模式")));
    road.waitUntil([&road] { return road.command(online(QStringLiteral("调试模式")))->isChecked(); },
                   QStringLiteral("the debug mode is on"));
    road.click(text->viewport(), linePoint(text, count, false));
    road.key(Qt::Key_F9);
    road.check(road.waitFor([&] { return marks(text) == QList<int>{count}; }),
               QStringLiteral("F9 marks line %1 offline in the debug mode").arg(count));
    road.key(Qt::Key_F9);
    road.check(road.waitFor([&] { return marks(text).isEmpty(); }), QStringLiteral("F9 again takes the mark away"));
    road.click(text->viewport(), linePoint(text, count, true));
    road.check(road.waitFor([&] { return marks(text) == QList<int>{count}; }),
               QStringLiteral("a margin click marks line %1 offline in the debug mode").arg(count));
    road.menu(online(QStringLiteral("断点调试窗口")));
    QTableWidget* list = dockTable(road, QStringLiteral("断点调试"));
    road.check(road.waitFor([&] { return rows(list) == QStringList{QStringLiteral("Main:%1").arg(count)}; }),
               QStringLiteral("the breakpoint window lists the offline breakpoint (%1)").arg(rows(list).join(QLatin1Char(' '))));
    road.shot(QStringLiteral("offline_marks"));
}

VP_ROAD(exit_online)
{
    roads::openPou(road, QStringLiteral("Main"));
    roads::compile(road);
    roads::startSimulation(road);
    road.check(!road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}),
               QStringLiteral("文件 → 退出 is offered only offline"));
    // The window's close button while online: the workbench says why it
    // stays.
    QString told;
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road, &told](QWidget* box) {
                      told = Road::widgetTexts(box);
                      road.clickButton(box, QStringLiteral("确定"));
                  });
    // What a window manager does with a click on the close button.
    road.main()->close();
    road.requireDialogsDone(QStringLiteral("closing while online"));
    road.check(told.contains(QStringLiteral("不能关闭")) && road.main()->isVisible(),
               QStringLiteral("closing while online is refused with a reason: %1").arg(told));
    roads::leaveSimulation(road);
    // finish() leaves through 文件 → 退出; the runner checks a clean exit.
}
