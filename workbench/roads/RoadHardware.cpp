// Hardware as a user builds it: a controller with its ports, a protocol and
// a module; saved and opened again, the tree is the same.

#include "RoadSteps.h"

#include <QTreeView>

VP_ROAD(hardware_reopen)
{
    const QString name = QStringLiteral("Hw");
    const QString file = roads::newProject(road, name, {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    const QStringList eio = {name, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("EIO")};
    roads::addDevice(road, eio, {QStringLiteral("协议"), QStringLiteral("EIOBus_Master")});
    roads::addDevice(road, eio + QStringList{QStringLiteral("EIOBus_Master")},
                     {QStringLiteral("EIO模块"), QStringLiteral("本地I/O模块"), QStringLiteral("BQ-978")});
    roads::addDevice(road, {name, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("COM1")},
                     {QStringLiteral("协议"), QStringLiteral("ModbusRTU_Master")});
    const QString before = vp::road::Road::dumpItems(road.projectTree());
    road.shot(QStringLiteral("hardware_built"));
    roads::saveProject(road);
    roads::closeProject(road);
    roads::openProject(road, file);
    // Every level opened again, as the user looks at it.
    road.requireRow(eio + QStringList{QStringLiteral("EIOBus_Master"), QStringLiteral("BQ-978")});
    road.requireRow({name, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("COM1"),
                     QStringLiteral("ModbusRTU_Master")});
    const QString after = vp::road::Road::dumpItems(road.projectTree());
    road.shot(QStringLiteral("hardware_reopened"));
    road.check(after == before, QStringLiteral("the hardware tree is the same after reopening:\n%1\n--- before:\n%2")
                                    .arg(after, before));
}
