// The device catalog as a user meets it: the panel "设备库" of the sample and
// of new projects of each series, and what the add dialogs offer.

#include "RoadSteps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QDockWidget>
#include <QTreeView>

namespace {

using vp::road::Road;

// The rows of the panel "设备库", as the user sees them.
QString libraryRows(Road& road)
{
    QDockWidget* dock = road.dock(QStringLiteral("设备库"));
    road.require(dock != nullptr, QStringLiteral("the main window has the panel 设备库"));
    auto* tree = dock->widget() ? dock->widget()->findChild<QTreeView*>() : nullptr;
    road.require(tree != nullptr, QStringLiteral("the panel 设备库 shows a tree"));
    return Road::dumpItems(tree);
}

// 确定 and a double click on a category of the add dialog add nothing: the
// button stays grey and the dialog open; the dialog is then cancelled.
void categoryRefused(Road& road, const QStringList& row, const QStringList& category)
{
    const int before = road.requireRow(row).model()->rowCount(road.requireRow(row));
    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
                  [&road, category](QWidget* dialog) {
                      auto* list = dialog->findChild<QAbstractItemView*>();
                      road.require(list != nullptr, QStringLiteral("the add dialog lists what can be added"));
                      const QModelIndex choice = road.itemRow(list, category);
                      road.require(choice.isValid(), QStringLiteral("the add dialog lists %1").arg(category.last()));
                      road.clickItem(list, choice);
                      QAbstractButton* ok = road.button(dialog, QStringLiteral("确定"));
                      road.require(ok != nullptr, QStringLiteral("the add dialog has 确定"));
                      road.check(!ok->isEnabled(), QStringLiteral("确定 is grey on the category %1").arg(category.last()));
                      road.doubleClickItem(list, road.itemRow(list, category));
                      Road::settle();
                      road.check(dialog->isVisible(),
                                 QStringLiteral("a double click on the category %1 leaves the dialog open").arg(category.last()));
                      road.shot(QStringLiteral("add_category_") + category.last(), dialog);
                      road.clickButton(dialog, QStringLiteral("取消"));
                  });
    road.rowMenu(road.requireRow(row), {QStringLiteral("添加")});
    road.requireDialogsDone(QStringLiteral("the add dialog of %1").arg(row.last()));
    const QModelIndex parent = road.requireRow(row);
    road.check(parent.model()->rowCount(parent) == before,
               QStringLiteral("the category %1 added nothing below %2").arg(category.last(), row.last()));
}

}  // namespace

// New projects of the small and the large series: the panel lists the
// series' devices, and the add dialogs of a DP master, a Modbus master, the
// expansion bus and the controller offer devices that are then added; the
// small series' project opened again after the large series was chosen
// lists the small series' devices.
VP_ROAD(catalog)
{
    const QString bw = QStringLiteral("Bw");
    const QString bwFile = roads::newProject(road, bw, {QStringLiteral("小型PLC系列"), QStringLiteral("BW-656")});
    QString rows = libraryRows(road);
    road.shot(QStringLiteral("library_bw656"));
    road.check(rows.contains(QStringLiteral("BW-977")) && rows.contains(QStringLiteral("ModbusSlave_TCP")) &&
                   rows.contains(QStringLiteral("NX965C")),
               QStringLiteral("the panel 设备库 lists the BW-656's modules, Modbus and DP slaves:\n") + rows);
    const QStringList station = {bw, QStringLiteral("硬件配置"), QStringLiteral("BW-656")};
    const QStringList profibus = station + QStringList{QStringLiteral("Profibus")};
    roads::addDevice(road, profibus, {QStringLiteral("协议"), QStringLiteral("DP_Master")});
    const QStringList dp = profibus + QStringList{QStringLiteral("DP_Master")};
    categoryRefused(road, dp, {QStringLiteral("通信接口模块")});
    roads::addDevice(road, dp, {QStringLiteral("DP IO模块"), QStringLiteral("NX965C")});
    // The imported description file the catalog ships with.
    roads::addDevice(road, dp, {QStringLiteral("DP IO模块"), QStringLiteral("第三方DP设备"), QStringLiteral("BFDP32")});
    const QStringList eio = station + QStringList{QStringLiteral("EIO")};
    roads::addDevice(road, eio, {QStringLiteral("协议"), QStringLiteral("EIOBus_Master")});
    roads::addDevice(road, eio + QStringList{QStringLiteral("EIOBus_Master")},
                     {QStringLiteral("EIO模块"), QStringLiteral("本地I/O模块"), QStringLiteral("BW-977")});
    const QStringList com = station + QStringList{QStringLiteral("COM1")};
    roads::addDevice(road, com, {QStringLiteral("协议"), QStringLiteral("ModbusRTU_Master")});
    roads::addDevice(road, com + QStringList{QStringLiteral("ModbusRTU_Master")},
                     {QStringLiteral("从站设备"), QStringLiteral("ModbusSlave_RTU")});
    road.shot(QStringLiteral("hardware_bw656"));
    roads::saveProject(road);

    const QString nx = QStringLiteral("Nx");
    roads::newProject(road, nx, {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    rows = libraryRows(road);
    road.shot(QStringLiteral("library_nx776c"));
    road.check(rows.contains(QStringLiteral("NX796C")) && rows.contains(QStringLiteral("ModbusSlave_RTU")) &&
                   !rows.contains(QStringLiteral("BW-977")),
               QStringLiteral("the panel 设备库 lists the large series' devices:\n") + rows);
    const QStringList cpu = {nx, QStringLiteral("硬件配置"), QStringLiteral("NX776C")};
    categoryRefused(road, cpu, {QStringLiteral("通信设备")});
    roads::addDevice(road, cpu, {QStringLiteral("通信设备"), QStringLiteral("NX796C")});

    // The BW-656 project opened again after the large series was chosen last.
    roads::closeProject(road);
    roads::openProject(road, bwFile);
    rows = libraryRows(road);
    road.shot(QStringLiteral("library_bw656_reopened"));
    road.check(rows.contains(QStringLiteral("BW-977")) && !rows.contains(QStringLiteral("NX796C")),
               QStringLiteral("the panel 设备库 of the reopened BW-656 project lists the small series' devices:\n") + rows);
}

// The sample project, opened at start-up: the panel lists its controller's
// series.
VP_ROAD(catalog_sample)
{
    const QString rows = libraryRows(road);
    road.shot(QStringLiteral("library_sample"));
    road.check(rows.contains(QStringLiteral("NX776C")) && rows.contains(QStringLiteral("ModbusSlave_TCP")) &&
                   rows.contains(QStringLiteral("NX965C")),
               QStringLiteral("the panel 设备库 lists the sample's devices:\n") + rows);
}
