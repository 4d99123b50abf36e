#pragma once
// Steps the workbench's roads share: what a user does often, by menus, tree
// rows, dialogs and keys.

#include <RoadDriver.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

class CSFCElement;
class QTabWidget;
class QTreeView;
class QWidget;
class QsciScintilla;

namespace roads {

// 文件 → 新建: the dialog's name, the controller row of its tree, 确定.
// Answers the new project's file path.
QString newProject(vp::road::Road& road, const QString& name, const QStringList& controller);
// The row's context menu 添加, the item of the add dialog's list, 确定.
void addDevice(vp::road::Road& road, const QStringList& row, const QStringList& item);
// 程序块 → 新增POU: a program of the language ("梯形图LD", "结构化文本ST",
// "连续功能图CFC", "顺序功能图SFC") with the dialog's defaults otherwise.
void newPou(vp::road::Road& road, const QString& name, const QString& language);
// Waits until the chart's in-place editor has the keyboard (what: the
// check's text), types the text over the old one and commits it with Enter.
void typeInPlace(vp::road::Road& road, QGraphicsView* chart, const QString& typed, const QString& what);
// The variable table a work window shows (null when it shows none).
QTreeView* variableTable(QWidget* window);
// The cell of the variable's row under the titled column of a variable
// table (invalid when the table has no such row or column).
QModelIndex variableCell(QTreeView* table, const QString& variable, const QString& title);
// Opens the POU from the tree's 程序块 (double click); waits for its window.
QWidget* openPou(vp::road::Road& road, const QString& pou);
// Opens the page of a hardware row (double click); waits for its window and
// answers its tabs.
QTabWidget* openHardwarePage(vp::road::Road& road, const QStringList& path);
// 文件 → 保存 (a save question is answered Yes).
void saveProject(vp::road::Road& road);
// 文件 → 关闭 (a save question, if any, is answered No: the road saved
// what it means to keep).
void closeProject(vp::road::Road& road);
// The next file dialog gets the path typed into its name field and Enter.
void onFileDialog(vp::road::Road& road, const QString& path);
// 文件 → 打开 with the file dialog's name field; waits for the title.
void openProject(vp::road::Road& road, const QString& path);
// 工程 → 编译; waits for the compile's end and answers the counters the
// syntax check shows ("0 错误 0 警告 …") with every message line.
QString compile(vp::road::Road& road);
// A question that may come on the way (a message box) is answered Yes, or
// OK when it has no Yes; the handler is optional (dropOptionalDialogs).
void answerQuestions(vp::road::Road& road);
// 在线 → 仿真 (a question on the way is answered Yes), then 运行 when the
// program does not run yet; waits until the simulation is online.
void startSimulation(vp::road::Road& road);
// 在线 → 退出仿真; waits until the workbench is offline.
void leaveSimulation(vp::road::Road& road);
// A drag with the left button from one point of the widget to another, in
// steps, as a hand moves the mouse.
void drag(vp::road::Road& road, QWidget* widget, const QPoint& from, const QPoint& to);
// The lines the syntax check window lists now.
QStringList syntaxLines(vp::road::Road& road);

// A double click on the first place the text stands in the ST text (one
// character into it).
void doubleClickText(vp::road::Road& road, QsciScintilla* text, const QString& what);
// The value the ST editor of the window shows inline for the variable
// ("Counter=75" gives 75); "" when it shows none.
QString inlineValue(QWidget* window, const QString& variable);
// Waits until the online container has read the values n times more (its
// signal after each read): what the editors show next comes from reads made
// after the step before, while the task ran on.
void waitReads(vp::road::Road& road, int n);

// The elements of the SFC chart the view shows, in flow order (read to find
// where to click).
QList<CSFCElement*> sfcElements(QGraphicsView* chart);

// The items of type T of the chart's scene, in stacking order.
template <typename T>
QList<T*> itemsOf(QGraphicsView* chart)
{
    QList<T*> found;
    if (chart && chart->scene())
        for (QGraphicsItem* item : chart->scene()->items(Qt::AscendingOrder))
            if (auto* t = dynamic_cast<T*>(item))
                found << t;
    return found;
}

}  // namespace roads
