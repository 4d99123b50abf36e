// The frame's commands and the project's way through 文件: the simulation
// stays under the user's control; opening and making projects.

#include "RoadSteps.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabBar>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMessageBox>
#include <QTreeView>

namespace {

using vp::road::Road;

// Menu paths are lists read from the menu bar downwards, so this single entry is the head that
// command() extends.
QStringList onlineMenu()
{
    return {QStringLiteral("在线")};
}

QStringList command(const QString& text)
{
    return onlineMenu() << text;
}

}  // namespace

// The simulation runs with Main open, whose variables are read (the
// simulator then reports its state and the user's access with every read):
// 停止 stays offered until the user stops, then 运行 again.
VP_ROAD(run_stop)
{
    // Main's table reads Counter: with it open the simulator is read.
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    // The log comes back as one text, and the count of errors is looked for in its first line. The
    // space before the 0 matters: without it "10 错误" would pass as well.
    const QString compiled = roads::compile(road);
    road.require(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("the sample compiles:\n%1").arg(compiled));
    // This has to be in place before 仿真 is chosen, because the message boxes come up in answer to
    // that command.
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road](QWidget* box) {
                      // A question is answered with 是; a box that has no such button is taken as a
                      // notice and gets 确定.
                      road.clickButton(box, road.button(box, QStringLiteral("是")) ? QStringLiteral("是")
                                                                                   : QStringLiteral("确定"));
                  },
                  true);
    road.menu(command(QStringLiteral("仿真")));
    // Going online takes a while after the menu command, so 运行 may be chosen only once it is
    // enabled.
    road.waitUntil([&road] { return road.enabled(command(QStringLiteral("运行"))); },
                   QStringLiteral("the simulation is online and offers 运行"));
    road.dropOptionalDialogs();
    road.menu(command(QStringLiteral("运行")));
    road.waitUntil([&road] { return road.enabled(command(QStringLiteral("停止"))); },
                   QStringLiteral("running, the PLC offers 停止"));

    // The window is fetched again instead of reusing the pointer from before going online, so the
    // table and model below belong to the editor as it stands now.
    main = roads::openPou(road, QStringLiteral("Main"));
    QTreeView* table = roads::variableTable(main);
    road.require(table != nullptr, QStringLiteral("Main shows its variable table"));
    QAbstractItemModel* model = table->model();
    // The column is found by its heading, so its place in the table may change. It stays -1 when
    // no heading matches, which the requirement below catches before the index is used.
    int value = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("在线值"))
            value = c;
    road.require(value >= 0, QStringLiteral("Main's table has its 在线值 column"));
    // Looks the row up by name at each call, so added or moved rows do no harm. The result is
    // empty when there is no Counter row or it has no value yet. The lambda holds the bare model
    // pointer, so Main has to stay open while it is used.
    const auto counterValue = [model, value] {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == QStringLiteral("Counter"))
                return model->index(row, value).data().toString();
        return QString();
    };
    // May still be empty, and then the first value to arrive ends the wait. If it already reads
    // "5", the wait goes on until another non-empty value such as "6" shows.
    const QString first = counterValue();
    road.waitUntil([&] { return !counterValue().isEmpty() && counterValue() != first; },
                   QStringLiteral("the simulator's values arrive (Counter counts)"));
    // Each read reports the PLC's state anew and could switch the commands back, so several
    // refreshes pass before they are judged.
    road.waitRefresh(4);
    road.check(road.enabled(command(QStringLiteral("停止"))) && !road.enabled(command(QStringLiteral("运行"))),
               QStringLiteral("while the PLC runs and is read, 停止 stays offered and 运行 not"));
    road.shot(QStringLiteral("running"));
    // Asks for the command's state again, so that 停止 is not chosen while disabled. The simulation
    // is left below in either case.
    if (road.enabled(command(QStringLiteral("停止")))) {
        road.menu(command(QStringLiteral("停止")));
        road.waitUntil([&road] { return road.enabled(command(QStringLiteral("运行"))); },
                       QStringLiteral("stopped, the PLC offers 运行 again"));
        road.waitRefresh(4);
        road.check(road.enabled(command(QStringLiteral("运行"))) && !road.enabled(command(QStringLiteral("停止"))),
                   QStringLiteral("stopped and read, 运行 stays offered and 停止 not"));
    }
    // 退出 being enabled again is what marks the end of the simulation here.
    road.menu(command(QStringLiteral("退出仿真")));
    road.waitUntil([&road] { return road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}); },
                   QStringLiteral("the simulation ends"));
}

// A project made with 新建 and saved is offered under 最近工程列表 at once.
VP_ROAD(recent_new)
{
    // The returned path of the project file is what the recent list is searched for.
    const QString file = roads::newProject(road, QStringLiteral("Recent1"),
                                           {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    roads::saveProject(road);
    QAction* recent = road.command({QStringLiteral("文件"), QStringLiteral("最近工程列表")});
    road.require(recent && recent->menu(), QStringLiteral("文件 has its 最近工程列表"));
    QStringList entries;
    // iconText() is the action's text without mnemonic ampersands unless one was set apart. Both
    // sides are brought to forward slashes, so "C:\p\Recent1" and "C:/p/Recent1" count as the same
    // path.
    for (QAction* entry : recent->menu()->actions())
        entries << QDir::fromNativeSeparators(entry->iconText());
    road.check(entries.contains(QDir::fromNativeSeparators(file)),
               QStringLiteral("最近工程列表 offers the saved %1; it lists:\n%2").arg(file, entries.join(QLatin1Char('\n'))));
}

// Started as a user starts it, the program keeps its debug texts to itself.
VP_ROAD(quiet_start)
{
    // The default category is the one plain qDebug() and qWarning() write to; named categories are
    // not covered. Qt's logging rules in the environment act on it too, so a run that turns debug
    // output on there fails here.
    road.check(!QLoggingCategory::defaultCategory()->isDebugEnabled(),
               QStringLiteral("the program's debug output is off unless asked for"));
    // Without this second half, a program that silences its whole log would pass.
    road.check(QLoggingCategory::defaultCategory()->isWarningEnabled(),
               QStringLiteral("warnings still reach the log"));
}

namespace {

// QIcon has no comparison of its own, so the icon is drawn at 16x16 and the pixels are compared. A
// row without an icon gives a null image.
QImage rowIcon(const QModelIndex& row)
{
    return row.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

}  // namespace

// The SFC actions under 程序块 carry their names, and their icons stay those
// of their languages after a compile (the same as under the task).
VP_ROAD(tree_actions)
{
    // The root row's text heads each path below. With an empty tree value(0) gives an empty string
    // instead of failing, and the missing rows are then reported by the checks.
    const QString project = road.rowTexts().value(0);
    const QStringList underPous{project, QStringLiteral("程序块"), QStringLiteral("SEQ(PRG)")};
    const QStringList underTask{project, QStringLiteral("任务配置"), QStringLiteral("Task1"), QStringLiteral("SEQ(PRG)")};
    const QStringList actions{QStringLiteral("FillAct(ACTION)"), QStringLiteral("LampAct(ACTION)")};
    for (int pass = 0; pass < 2; ++pass) {
        const QString when = pass == 0 ? QStringLiteral("as opened") : QStringLiteral("after a compile");
        for (const QString& action : actions) {
            // Both rows are looked up anew in each pass: a QModelIndex is not meant to be kept,
            // and the compile between the passes may change the tree.
            const QModelIndex listed = road.treeRow(underPous + QStringList{action});
            const QModelIndex tasked = road.treeRow(underTask + QStringList{action});
            road.check(listed.isValid(), QStringLiteral("%1: 程序块 lists %2 under SEQ; it lists:\n%3")
                                             .arg(when, action, road.dumpTree()));
            // Icons are compared when both rows exist; an action missing under 程序块 has already
            // been reported above.
            if (listed.isValid() && tasked.isValid())
                road.check(rowIcon(listed) == rowIcon(tasked),
                           QStringLiteral("%1: %2 has the icon of its language under 程序块 as under Task1").arg(when, action));
        }
        if (pass == 0)
            roads::compile(road);
    }
    road.shot(QStringLiteral("tree"));
}

// The interface speaks Chinese: Qt's own texts come from its Chinese
// catalog, and the ST editor's context menu is Chinese too.
VP_ROAD(chinese_texts)
{
    // The ":/" prefix means the catalog is built into the program, so it does not hang on
    // translations installed with Qt.
    road.check(QFile::exists(QStringLiteral(":/qt_zh_CN.qm")), QStringLiteral("the program holds :/qt_zh_CN"));
    // translate() hands the source text back when no installed translator knows it, so reading
    // "Open" again means the catalog is not in use.
    const QString open = QCoreApplication::translate("QFileDialog", "Open");
    road.check(open != QLatin1String("Open") && !open.isEmpty(),
               QStringLiteral("Qt's file dialog speaks Chinese (\"Open\" reads \"%1\")").arg(open));

    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    QsciScintilla* text = main ? main->findChild<QsciScintilla*>() : nullptr;
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    // The editor pops its menu up without a loop of its own: it is read
    // when it shows, whenever that is.
    QStringList items;
    bool shown = false;
    // Set before the click, since the menu may come up at once. The handler writes to locals by
    // reference, which is why the road waits for shown before it reads items.
    road.onPopup([&road, &items, &shown](QWidget*) {
        items = road.popupTexts(true);
        shown = true;
    });
    const QPoint at = text->viewport()->rect().center();
    road.click(text->viewport(), at, Qt::RightButton);
    // The event is sent outright, with the point in both viewport and screen coordinates, so the
    // menu does not depend on the platform making one from the right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, text->viewport()->mapToGlobal(at));
    QApplication::sendEvent(text->viewport(), &event);
    road.waitUntil([&shown] { return shown; }, QStringLiteral("the ST editor's context menu comes up"));
    road.note(QStringLiteral("the ST editor's menu: ") + items.join(QStringLiteral(", ")));
    QStringList english;
    for (const QString& item : items)
        for (const char* word : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            if (item.contains(QLatin1String(word)))
                english << item;
    // An empty list holds no English words either, so the menu must also have yielded some texts.
    road.check(!items.isEmpty() && english.isEmpty(),
               QStringLiteral("the ST editor's context menu is Chinese (English: %1)").arg(english.join(QStringLiteral(", "))));
}

// The first compile of the sample: every POU checked and compiled once in
// the log, the ST ones (Main, the action FillAct) included.
VP_ROAD(compile_log)
{
    const QStringList lines = roads::compile(road).split(QLatin1Char('\n'));
    road.note(QStringLiteral("the compile's log:\n%1").arg(lines.join(QLatin1Char('\n'))));
    QMap<QString, int> checked;
    // Accepts the full-width and the ASCII colon and takes the name up to the next space: "检查：
    // SEQ.FillAct" counts for "SEQ.FillAct" and not for "SEQ".
    const QRegularExpression check(QStringLiteral("检查[：:]\\s*(\\S+)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = check.match(line);
        if (m.hasMatch())
            ++checked[m.captured(1)];
    }
    // Asking for exactly one catches both faults: a POU never checked gives 0, one checked twice
    // gives 2.
    for (const char* pou : {"Main", "SEQ", "SEQ.FillAct", "SEQ.LampAct", "LampCtl", "Scaler"})
        road.check(checked.value(QLatin1String(pou)) == 1,
                   QStringLiteral("the log lists the check of %1 once (%2 times)")
                       .arg(QLatin1String(pou))
                       .arg(checked.value(QLatin1String(pou))));
}

// The project tree's current row follows the editor tab the user brings up.
VP_ROAD(tree_follows_tab)
{
    // LampCtl is opened last, so that the first click below, on Main's tab, is a real change of
    // editor.
    for (const char* pou : {"Main", "SEQ", "LampCtl"})
        roads::openPou(road, QString::fromUtf8(pou));
    QTabBar* tabs = nullptr;
    // The main window may hold other tab bars, so the right one is known by its Main tab. A prefix
    // is compared, which lets the tab's text carry more after the name.
    for (QTabBar* bar : road.main()->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).startsWith(QStringLiteral("Main(PRG)")) && bar->isVisible())
                tabs = bar;
    road.require(tabs != nullptr, QStringLiteral("the editors stand in tabs"));
    for (const char* pou : {"Main", "SEQ"}) {
        const QString name = QString::fromUtf8(pou);
        int tab = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(name + QStringLiteral("(PRG)")))
                tab = i;
        road.require(tab >= 0, QStringLiteral("%1 has its tab").arg(name));
        road.click(tabs, tabs->tabRect(tab).center());
        // The tree is read after the editor has come up; read straight after the click, it could
        // still show the previous row.
        road.waitUntil([&road, name] { return road.activeWorkTitle().startsWith(name); },
                       QStringLiteral("the tab brings %1 up").arg(name));
        // Without a current row the index is invalid and its text empty, which fails the check and
        // shows as "".
        const QString current = road.projectTree()->currentIndex().data().toString();
        road.check(current == name + QStringLiteral("(PRG)"),
                   QStringLiteral("the tree's current row follows to %1 (it is \"%2\")").arg(name, current));
    }
}
