/*
 * Carries out common user actions in the workbench through its own menus, tree rows, dialogs and
 * keys, and reads back what it then shows. Where a command brings up a dialog, the answer is
 * registered with the Road first and the menu or row command is given after it. Most steps then
 * wait for a visible sign that the command took effect, such as the window title, a tree row or
 * the enabled state of a menu entry. Some answers are optional, and these are dropped at the end
 * of a step so that they do not reach a later dialog. The readers (tables, syntax lines, inline
 * values, chart elements) mostly answer empty or null when there is nothing to read.
 */
#include "RoadSteps.h"

#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCLogic.h>

#include <iectextedit/CSTTextEdit.h>
#include <online/COnlineContainer.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

namespace roads {

using vp::road::Road;

QString newProject(Road& road, const QString& name, const QStringList& controller)
{
    QString folder;
    // The handler runs only once the dialog shows, so it takes name and controller by value. It
    // writes the local folder by reference, and so it must have run before this function returns;
    // requireDialogsDone below sees to that.
    road.onDialog(Road::titled(QStringLiteral("新建")), [&road, &folder, name, controller](QWidget* dialog) {
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("leName"));
        auto* place = dialog->findChild<QLineEdit*>(QStringLiteral("lePostion"));
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
        road.require(nameEdit && place && tree, QStringLiteral("the new project dialog has its name, place and tree"));
        road.shot(QStringLiteral("new_project_dialog"), dialog);
        const QModelIndex row = road.itemRow(tree, controller);
        if (!row.isValid())
            road.abort(QStringLiteral("the new project dialog offers no %1; it lists:\n%2")
                           .arg(controller.join(QStringLiteral(" → ")), Road::dumpItems(tree)));
        road.clickItem(tree, row);
        road.click(nameEdit, nameEdit->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(name);
        // The place is read while the dialog is still up, because the button on the next line ends
        // it.
        folder = place->text();
        road.clickButton(dialog, QStringLiteral("确定"));
    });
    // A project open before is closed, without saving.
    if (road.main()->windowTitle() != QLatin1String("VireoplanV4")) {
        // The bare title compared above stands for no open project, the same sign closeProject
        // waits for. With a project open, the closing question must come, while the save question
        // below is optional (true), since it need not appear.
        road.onDialog(Road::messageContaining(QStringLiteral("关闭当前工程")),
                      [&road](QWidget* box) { road.clickButton(box, QStringLiteral("是")); });
        road.onDialog(Road::messageContaining(QStringLiteral("保存")),
                      [&road](QWidget* box) { road.clickButton(box, QStringLiteral("否")); }, true);
    }
    road.menu({QStringLiteral("文件"), QStringLiteral("新建")});
    road.waitUntil([&road, name] { return road.main()->windowTitle().contains(name); },
                   QStringLiteral("the new project %1 is open").arg(name));
    road.requireDialogsDone(QStringLiteral("the new project"));
    // The save answer may still be waiting unused; left in place it could say 否 to a later
    // question about saving.
    road.dropOptionalDialogs();
    // The project gets a folder of its own name: the place /work and the name Demo give
    // /work/Demo/Demo.vpk.
    return QDir(QDir::fromNativeSeparators(folder)).filePath(name + QLatin1Char('/') + name + QStringLiteral(".vpk"));
}

// Both row and item are paths from the top level down. Only the last part of item becomes the new
// tree row: adding {"A", "B"} below {"P", "Dev"} waits for {"P", "Dev", "B"}.
void addDevice(Road& road, const QStringList& row, const QStringList& item)
{
    // Any QDialog is accepted here, whatever its title, so no other dialog may come up between
    // this line and the add dialog.
    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
                  [&road, item](QWidget* dialog) {
                      QAbstractItemView* list = dialog->findChild<QAbstractItemView*>();
                      road.require(list != nullptr, QStringLiteral("the add dialog lists what can be added"));
                      const QModelIndex choice = road.itemRow(list, item);
                      if (!choice.isValid())
                          road.abort(QStringLiteral("the add dialog offers no %1; it lists:\n%2")
                                         .arg(item.join(QStringLiteral(" → ")), Road::dumpItems(list)));
                      road.clickItem(list, choice);
                      road.clickButton(dialog, QStringLiteral("确定"));
                  });
    road.rowMenu(road.requireRow(row), {QStringLiteral("添加")});
    road.requireDialogsDone(QStringLiteral("adding %1").arg(item.last()));
    road.waitUntil([&road, row, item] { return road.treeRow(row + QStringList{item.last()}).isValid(); },
                   QStringLiteral("%1 shows in the tree below %2").arg(item.last(), row.last()));
}

void newPou(Road& road, const QString& name, const QString& language)
{
    road.onDialog(Road::titled(QStringLiteral("新增POU")), [&road, name, language](QWidget* dialog) {
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("pouName"));
        road.require(nameEdit != nullptr, QStringLiteral("the new POU dialog has its name field"));
        road.click(nameEdit, nameEdit->rect().center());
        // Selects the default name, so that the typed one replaces it instead of being added to
        // it.
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(name);
        QAbstractButton* choice = road.button(dialog, language);
        road.require(choice != nullptr, QStringLiteral("the new POU dialog offers %1").arg(language));
        road.click(choice, choice->rect().center());
        road.shot(QStringLiteral("new_pou_") + name, dialog);
        road.clickButton(dialog, QStringLiteral("确定"));
    });
    // The first row of the tree is the project itself, and paths to its POUs start there.
    const QString project = road.rowTexts().value(0);
    road.rowMenu(road.requireRow({project, QStringLiteral("程序块")}), {QStringLiteral("新增POU")});
    road.requireDialogsDone(QStringLiteral("the new POU ") + name);
    road.waitUntil([&road, project, name] { return road.treeRow({project, QStringLiteral("程序块"), name}).isValid(); },
                   QStringLiteral("the new POU %1 shows in the tree").arg(name));
}

void typeInPlace(vp::road::Road& road, QGraphicsView* chart, const QString& typed, const QString& what)
{
    // The keys below name no widget, so they go wherever the focus is. The wait therefore asks for
    // a visible text editor that has the focus and lies inside this very chart; an editor
    // elsewhere in the workbench does not count.
    road.waitUntil(
        [chart] {
            auto* editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
            return editor && chart->isAncestorOf(editor) && editor->isVisible();
        },
        what);
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(typed);
    road.key(Qt::Key_Return);
}

// The class is matched by its name through the meta-object, so its header is not needed. Hidden
// tables are passed over, and a null window gives null.
QTreeView* variableTable(QWidget* window)
{
    if (window)
        for (QTreeView* view : window->findChildren<QTreeView*>())
            if (view->inherits("CVarBaseView") && view->isVisible())
                return view;
    return nullptr;
}

// Finds the column by its header text and the row by the variable's name in column 0, the first
// match winning in both. With the title over column 4 and the variable in row 2, the answer is
// index (2, 4). A hidden column is found as well, so a caller who wants what the user sees must
// check for that.
QModelIndex variableCell(QTreeView* table, const QString& variable, const QString& title)
{
    QAbstractItemModel* model = table ? table->model() : nullptr;
    if (!model)
        return QModelIndex();
    int column = -1;
    for (int c = 0; c < model->columnCount() && column < 0; ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    // An unknown title leaves column at -1, which keeps this loop from running at all.
    for (int row = 0; column >= 0 && row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == variable)
            return model->index(row, column);
    return QModelIndex();
}

QWidget* openPou(Road& road, const QString& pou)
{
    const QString project = road.rowTexts().value(0);
    road.doubleClickRow(road.requireRow({project, QStringLiteral("程序块"), pou}));
    // Only the start of the title is compared, so anything the window adds after the POU's name
    // does no harm.
    road.waitUntil([&road, pou] { return road.activeWorkTitle().startsWith(pou); },
                   QStringLiteral("the POU %1 opens in its window").arg(pou));
    Road::settle();
    return road.activeWorkWindow();
}

QTabWidget* openHardwarePage(Road& road, const QStringList& path)
{
    road.doubleClickRow(road.requireRow(path));
    QTabWidget* tabs = nullptr;
    road.waitUntil(
        [&road, &tabs] {
            QWidget* win = road.activeWorkWindow();
            // Set afresh at each poll, so a tab widget of the window that was active before is
            // never kept.
            tabs = win && win->inherits("CHWWorkWin") ? win->findChild<QTabWidget*>() : nullptr;
            return tabs && tabs->isVisible();
        },
        QStringLiteral("the page of %1 opens").arg(path.last()));
    Road::settle();
    return tabs;
}

void saveProject(Road& road)
{
    road.menu({QStringLiteral("文件"), QStringLiteral("保存")});
    // A trailing * marks unsaved changes; a title without one passes the wait at once.
    road.waitUntil([&road] { return !road.main()->windowTitle().endsWith(QLatin1Char('*')); },
                   QStringLiteral("the project is saved (no * in the title)"));
}

void closeProject(Road& road)
{
    // This matches every message box, not just the save question, which is why an unused answer
    // has to be dropped at the end.
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road](QWidget* box) { road.clickButton(box, QStringLiteral("否")); }, true);
    road.menu({QStringLiteral("文件"), QStringLiteral("关闭")});
    road.waitUntil([&road] { return road.main()->windowTitle() == QLatin1String("VireoplanV4"); },
                   QStringLiteral("the project is closed"));
    road.dropOptionalDialogs();
}

// Only registers the answer, so it must be called before the command that opens the dialog, as
// openProject does.
void onFileDialog(Road& road, const QString& path)
{
    road.onDialog([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&road, path](QWidget* dialog) {
                      // This is the object name of the name field inside Qt's own file dialog; a
                      // native system dialog has no such child widget.
                      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      road.require(name, QStringLiteral("the file dialog has its name field"));
                      road.click(name, name->rect().center());
                      road.key(Qt::Key_A, Qt::ControlModifier);
                      road.type(path);
                      road.key(Qt::Key_Return);
                  });
}

void openProject(Road& road, const QString& path)
{
    onFileDialog(road, path);
    road.menu({QStringLiteral("文件"), QStringLiteral("打开")});
    // The title is searched for the file name alone: /work/Demo/Demo.vpk waits for Demo.vpk.
    const QString file = QFileInfo(path).fileName();
    road.waitUntil([&road, file] { return road.main()->windowTitle().contains(file); },
                   QStringLiteral("the project %1 is open again").arg(file));
    road.requireDialogsDone(QStringLiteral("the open"));
}

QStringList syntaxLines(Road& road)
{
    QStringList lines;
    for (QTableWidget* table : road.main()->findChildren<QTableWidget*>())
        if (table->inherits("CSyntaxTableWidget"))
            for (int row = 0; row < table->rowCount(); ++row) {
                QStringList cells;
                // A cell that was never filled has no item and is skipped without leaving a gap:
                // "a", nothing, "b" gives "a | b".
                for (int column = 0; column < table->columnCount(); ++column)
                    if (table->item(row, column))
                        cells << table->item(row, column)->text();
                lines << cells.join(QStringLiteral(" | "));
            }
    return lines;
}

void doubleClickText(Road& road, QsciScintilla* text, const QString& what)
{
    road.require(text != nullptr, QStringLiteral("an ST text to double click in"));
    int line = -1;
    int index = -1;
    const QStringList lines = text->text().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && line < 0; ++i) {
        const int at = lines.at(i).indexOf(what);
        if (at >= 0) {
            line = i;
            index = at;
        }
    }
    road.require(line >= 0, QStringLiteral("the ST text holds %1").arg(what));
    // Must come before the point is asked for, because the coordinates depend on how the text is
    // scrolled.
    text->ensureLineVisible(line);
    // Turns line and character index into Scintilla's byte position. For Counter in "x :=
    // Counter;" the index is 5, so the click goes to 6, inside the word and not on its edge.
    const long pos = text->positionFromLineIndex(line, index + 1);
    const int x = int(text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
    // Scintilla answers the top of the line; half the font height more puts the click in the
    // middle of it.
    const int y = int(text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) +
                  text->fontMetrics().height() / 2;
    road.doubleClick(text->viewport(), QPoint(x, y));
}

QString inlineValue(QWidget* window, const QString& variable)
{
    auto* text = window ? window->findChild<CSTTextEdit*>() : nullptr;
    if (!text)
        return QString();
    // The word boundary keeps MyCounter=3 from answering for Counter, and the value runs up to the
    // next blank: "Counter=75 Level=3" gives 75.
    const QRegularExpression value(QStringLiteral("\\b%1=(\\S+)").arg(variable));
    for (const QString& line : text->lineValues()) {
        const QRegularExpressionMatch m = value.match(line);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}

void waitReads(Road& road, int n)
{
    COnlineContainer* online = COnlineContainer::GetInstance();
    road.require(online != nullptr, QStringLiteral("the online container"));
    int seen = 0;
    const QMetaObject::Connection counting =
        QObject::connect(online, &COnlineContainer::SignalRefreshOnlineValue, [&seen] { ++seen; });
    const bool read = road.waitFor([&seen, n] { return seen >= n; });
    // The connected lambda refers to the local seen, so the connection has to end before this
    // function can be left, also when the require below fails.
    QObject::disconnect(counting);
    road.require(read, QStringLiteral("the online values are read %1 times more").arg(n));
}

QString compile(Road& road)
{
    road.menu({QStringLiteral("工程"), QStringLiteral("编译")});
    Road::settle();
    road.waitRefresh(1);
    QString counters;
    // The label is known only by holding both words; if several do, the last one found wins.
    for (QLabel* label : road.main()->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("错误")) && label->text().contains(QStringLiteral("警告")))
            counters = label->text();
    // The counters always take the first line, even when empty, and callers such as tables_online
    // read them from there.
    return counters + QLatin1Char('\n') + syntaxLines(road).join(QLatin1Char('\n'));
}

void answerQuestions(Road& road)
{
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road](QWidget* box) {
                      road.note(QStringLiteral("question: ") + Road::widgetTexts(box));
                      road.clickButton(box, road.button(box, QStringLiteral("是")) ? QStringLiteral("是")
                                                                                   : QStringLiteral("确定"));
                  },
                  true);
}

void startSimulation(Road& road)
{
    answerQuestions(road);
    road.menu({QStringLiteral("在线"), QStringLiteral("仿真")});
    // Either command being enabled means online: 运行 while the program stands still, 停止 while it
    // runs. This is waitFor and not waitUntil, so that the simulator's log can be noted before the
    // road is aborted.
    if (!road.waitFor([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}) ||
                                       road.enabled({QStringLiteral("在线"), QStringLiteral("停止")}); })) {
        // What the simulator said, for the report.
        COnlineContainer* online = COnlineContainer::GetInstance();
        if (online && online->SimProcess)
            road.note(QStringLiteral("simulator: ") +
                      QString::fromLocal8Bit(online->SimProcess->property("simulatorLog").toByteArray()).right(3000));
        road.abort(QStringLiteral("the simulation is online"));
    }
    road.dropOptionalDialogs();
    // Skipped when the program already runs.
    if (road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}))
        road.menu({QStringLiteral("在线"), QStringLiteral("运行")});
    road.shot(QStringLiteral("online"));
}

void drag(Road& road, QWidget* widget, const QPoint& from, const QPoint& to)
{
    road.require(widget && widget->isVisible(), QStringLiteral("a visible widget to drag on"));
    QTest::mouseMove(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: from (0, 0)
        // to (80, 40) the points run (10, 5), (20, 10) and so on to (80, 40).
        const QPoint at = from + (to - from) * i / steps;
        // No button changes during a move, but the left one is reported as held; without that a
        // widget would see plain hovering, not a drag.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        QApplication::sendEvent(widget, &move);
        Road::settle();
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    Road::settle();
}

void leaveSimulation(Road& road)
{
    road.menu({QStringLiteral("在线"), QStringLiteral("退出仿真")});
    // The reverse of the test in startSimulation, with 文件 → 退出 enabled as a further condition.
    road.waitUntil([&road] { return !road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}) &&
                                    !road.enabled({QStringLiteral("在线"), QStringLiteral("停止")}) &&
                                    road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}); },
                   QStringLiteral("the simulation ends and the workbench is offline"));
}

namespace {

// Declared ahead because the two overloads call each other: a block holds flows, and a flow holds
// blocks.
void collect(const CSFCFlow* flow, QList<CSFCElement*>& out);

// Depth first: the block's own element comes before those of its flows, which gives the list its
// flow order.
void collect(const CSFCLogicBlock* block, QList<CSFCElement*>& out)
{
    if (!block)
        return;
    if (block->GetElement())
        out << block->GetElement();
    for (const CSFCFlow* flow : *block->GetFlowList())
        collect(flow, out);
}

void collect(const CSFCFlow* flow, QList<CSFCElement*>& out)
{
    if (!flow)
        return;
    if (flow->GetElement())
        out << flow->GetElement();
    // A flow without a block list adds just its own element.
    if (flow->GetBlockList())
        for (const CSFCLogicBlock* block : *flow->GetBlockList())
            collect(block, out);
}

}  // namespace

// Answers the chart's own elements, not copies, so the pointers must not be deleted or kept beyond
// the chart. A null view, or one that is no SFC chart, fails the cast and gives an empty list.
QList<CSFCElement*> sfcElements(QGraphicsView* chart)
{
    QList<CSFCElement*> elements;
    auto* view = dynamic_cast<CSFCView*>(chart);
    CSFCPOU* pou = view ? view->GetPOU() : nullptr;
    if (pou)
        collect(pou->GetSFCFlow(), elements);
    return elements;
}

}  // namespace roads
