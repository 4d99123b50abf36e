// Every command a user always needs (New, Open, Save, Compile, Simulation,
// Exit, About) stays enabled after each action that opens a page of its own.

#include <RoadDriver.h>

#include <QDockWidget>
#include <QMainWindow>

namespace {

void expectCommandsEnabled(vp::road::Road& road, const QString& after)
{
    road.waitRefresh();
    const QStringList grey = road.greyEssentials();
    road.check(grey.isEmpty(), QStringLiteral("after %1 every command stays enabled (grey: %2)")
                                   .arg(after, grey.join(QStringLiteral(", "))));
}

}  // namespace

VP_ROAD(commands_group)
{
    expectCommandsEnabled(road, QStringLiteral("the start"));
    road.doubleClickRow(road.requireRow({QStringLiteral("Sample"), QStringLiteral("全局变量"),
                                         QStringLiteral("TaskDiagGroup")}));
    road.waitUntil([&road] { return road.activeWorkTitle().contains(QStringLiteral("TaskDiagGroup")); },
                   QStringLiteral("the group TaskDiagGroup opens"));
    road.shot(QStringLiteral("TaskDiagGroup"));
    expectCommandsEnabled(road, QStringLiteral("opening TaskDiagGroup"));
    QDockWidget* library = road.dock(QStringLiteral("库管理器"));
    road.check(library && library->isVisible(), QStringLiteral("the library dock stays after opening TaskDiagGroup"));
}
