// Every command a user always needs (New, Open, Save, Compile, Simulation,
// Exit, About) stays enabled after each action that opens a page or an
// editor of its own: the periodic refresh must leave them as they were.

#include "RoadSteps.h"

#include <sfc/SFCTransition.h>

#include <QApplication>
#include <QDockWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

using vp::road::Road;

// Reads the commands' state once, after a refresh, and fails with the names of the grey ones. The
// text in after completes the message, so callers pass a phrase such as "the start".
void expectCommandsEnabled(Road& road, const QString& after)
{
    // The wait has to come before the reading: a command that the next refresh would turn grey
    // still looks enabled right after the action, and the check would pass too early.
    road.waitRefresh();
    const QStringList grey = road.greyEssentials();
    road.check(grey.isEmpty(), QStringLiteral("after %1 every command stays enabled (grey: %2)")
                                   .arg(after, grey.join(QStringLiteral(", "))));
}

// Takes the first element that casts to a transition, in the order sfcElements lists them. A chart
// without one gives nullptr, so the caller has to test the result before using it.
CSFCTransition* firstTransition(QGraphicsView* chart)
{
    for (CSFCElement* e : roads::sfcElements(chart))
        if (auto* t = qobject_cast<CSFCTransition*>(e))
            return t;
    return nullptr;
}

}  // namespace

VP_ROAD(commands_editors)
{
    // A baseline before anything is opened: a command that is grey from the start is reported here
    // and not blamed on the first page.
    expectCommandsEnabled(road, QStringLiteral("the start"));

    // The task diagnosis group: a protected table.
    road.doubleClickRow(road.requireRow({QStringLiteral("Sample"), QStringLiteral("全局变量"),
                                         QStringLiteral("TaskDiagGroup")}));
    // activeWorkWindow below takes whatever window is in front, so the title must show the group
    // first; otherwise the click could land in another page.
    road.waitUntil([&road] { return road.activeWorkTitle().contains(QStringLiteral("TaskDiagGroup")); },
                   QStringLiteral("the group TaskDiagGroup opens"));
    QWidget* group = road.activeWorkWindow();
    road.click(group, group->rect().center());
    road.shot(QStringLiteral("TaskDiagGroup"));
    expectCommandsEnabled(road, QStringLiteral("opening TaskDiagGroup and clicking into it"));
    // A variable window hides the library dock; a POU window shows it again.
    roads::openPou(road, QStringLiteral("Main"));
    QDockWidget* library = road.dock(QStringLiteral("库管理器"));
    // The result of this wait is dropped on purpose: the check after it reads the dock again and
    // reports. Both test the pointer too, since the dock may not be found.
    road.waitFor([library] { return library && library->isVisible(); });
    road.check(library && library->isVisible(), QStringLiteral("the library dock is back with a POU window"));

    // An SFC transition renamed in place, ended with Enter.
    roads::openPou(road, QStringLiteral("SEQ"));
    QGraphicsView* chart = road.activeChart();
    road.require(chart != nullptr, QStringLiteral("SEQ shows its chart"));
    CSFCTransition* transition = firstTransition(chart);
    road.require(transition != nullptr, QStringLiteral("SEQ has a transition"));
    // Kept before the edit, because both the typed text and the expected result are built from it.
    const QString before = transition->GetTransText();
    const QPoint at = chart->mapFromScene(transition->GetTextRect().center());
    road.click(chart->viewport(), chart->mapFromScene(transition->sceneBoundingRect().center()));
    road.doubleClick(chart->viewport(), at);
    QTextEdit* editor = nullptr;
    // The keys below name no widget, so the editor must have the focus before they are sent. A
    // focused QTextEdit outside the chart does not count.
    road.waitUntil(
        [chart, &editor] {
            editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
            return editor && chart->isAncestorOf(editor);
        },
        QStringLiteral("the transition's text opens for editing in place"));
    // Selects the old text so that typing replaces it: a transition reading X becomes X OR FALSE,
    // without a second X left over.
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(before + QStringLiteral(" OR FALSE"));
    road.shot(QStringLiteral("transition_editing"));
    road.key(Qt::Key_Return);
    // Waits for any change, not for the expected text: a wrong result then ends the wait at once,
    // and the exact comparison below shows what it reads.
    road.waitFor([transition, before] { return transition->GetTransText() != before; }, 20000);
    road.check(transition->GetTransText() == before + QStringLiteral(" OR FALSE"),
               QStringLiteral("the transition reads \"%1\" after Enter").arg(transition->GetTransText()));
    expectCommandsEnabled(road, QStringLiteral("renaming a transition in place and pressing Enter"));
}

VP_ROAD(commands_hardware)
{
    const QString name = QStringLiteral("Eio");
    roads::newProject(road, name, {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    // Tree paths start at the project's name. A device's own path is its parent's plus its name,
    // and leads to a row only once the device has been added.
    const QStringList eio = {name, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("EIO")};
    roads::addDevice(road, eio, {QStringLiteral("协议"), QStringLiteral("EIOBus_Master")});
    const QStringList master = eio + QStringList{QStringLiteral("EIOBus_Master")};
    QTabWidget* masterPage = roads::openHardwarePage(road, master);
    road.click(masterPage, masterPage->rect().center());
    road.shot(QStringLiteral("EIOBus_master_page"));
    expectCommandsEnabled(road, QStringLiteral("opening the EIOBus master's page"));
    roads::addDevice(road, master, {QStringLiteral("EIO模块"), QStringLiteral("本地I/O模块"), QStringLiteral("BQ-978")});
    QTabWidget* module = roads::openHardwarePage(road, master + QStringList{QStringLiteral("BQ-978")});
    road.click(module, module->rect().center());
    road.shot(QStringLiteral("BQ-978_page"));
    expectCommandsEnabled(road, QStringLiteral("opening the BQ-978 module's page"));

    const QString second = QStringLiteral("Ua");
    roads::newProject(road, second, {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    const QStringList ethernet = {second, QStringLiteral("硬件配置"), QStringLiteral("NX776C"),
                                  QStringLiteral("Ethernet")};
    roads::addDevice(road, ethernet, {QStringLiteral("协议"), QStringLiteral("OPCUA_Server")});
    QTabWidget* server = roads::openHardwarePage(road, ethernet + QStringList{QStringLiteral("OPCUA_Server")});
    // -1 stands for "not found", as 0 is a valid tab. The tab is looked up by its title, so its
    // position may change.
    int symbols = -1;
    for (int i = 0; i < server->count(); ++i)
        if (server->tabText(i) == QStringLiteral("OPCUA_Server符号配置"))
            symbols = i;
    road.require(symbols >= 0, QStringLiteral("the OPC UA server has the tab OPCUA_Server符号配置"));
    // tabRect is in the tab bar's coordinates, so the click goes to the bar and not to the tab
    // widget.
    road.click(server->tabBar(), server->tabBar()->tabRect(symbols).center());
    road.waitUntil([server, symbols] { return server->currentIndex() == symbols; },
                   QStringLiteral("the symbol tab comes to the front"));
    road.shot(QStringLiteral("OPCUA_symbols"));
    expectCommandsEnabled(road, QStringLiteral("clicking the tab OPCUA_Server符号配置"));
}

// The sample is an NX776C project: its hardware configuration holds the
// controller with the ports a new NX776C project gets, the controller's and
// the Ethernet port's context menus work, and the sample still compiles
// with a protocol added there.
VP_ROAD(sample_hardware)
{
    // The name is read from the tree's first row; value(0) gives an empty text if there is no row,
    // where at(0) would be out of range.
    const QString project = road.rowTexts().value(0);
    const QStringList hardware = {project, QStringLiteral("硬件配置")};
    const QModelIndex controller = road.treeRow(hardware + QStringList{QStringLiteral("NX776C")});
    road.require(controller.isValid(), QStringLiteral("the sample's 硬件配置 holds the NX776C:\n") + road.dumpTree());
    const QStringList ports = road.rowTexts(controller);
    // The lists are compared whole: an extra port, a missing one or another order fails.
    road.check(ports == QStringList({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("Ethernet")}),
               QStringLiteral("the NX776C has its ports COM1, COM2 and Ethernet: ") + ports.join(QLatin1Char(' ')));
    // The empty path names no item to choose; only the returned item texts matter here. The
    // controller's index is used before the device is added, since a plain model index need not
    // survive a change of the tree.
    const QStringList items = road.rowMenu(controller, {});
    road.check(!items.isEmpty(), QStringLiteral("the NX776C has a context menu: ") + items.join(QStringLiteral(", ")));
    road.shot(QStringLiteral("sample_hardware"));

    const QStringList ethernet = hardware + QStringList{QStringLiteral("NX776C"), QStringLiteral("Ethernet")};
    roads::addDevice(road, ethernet, {QStringLiteral("协议"), QStringLiteral("OPCUA_Server")});
    // Called only for its demand that the row exists, so that the compilation below really
    // includes the server.
    road.requireRow(ethernet + QStringList{QStringLiteral("OPCUA_Server")});
    const QString result = roads::compile(road);
    road.shot(QStringLiteral("sample_hardware_compiled"));
    // Only the first line of the result is searched. The space before the 0 matters: "10 错误"
    // contains "0 错误" but not " 0 错误".
    road.check(result.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the sample with an OPC UA server on its Ethernet port compiles:\n") + result);
}
