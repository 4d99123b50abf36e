// A CANopen network as a user builds it on a new BQ-656 project: EDS files
// imported through the Project menu, the CAN port's CANopen master and the
// imported slaves added through the tree's menus and dialogs, one compile,
// then the slaves' PDO pages.

#include "RoadSteps.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using vp::road::Road;

// 工程 → 导入设备描述文件 → 导入EDS文件, the file named in the dialog, the
// message of the import answered.
void importEds(Road& road, const QString& path)
{
    road.onDialog([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&road, path](QWidget* dialog) {
                      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      road.require(name, QStringLiteral("the file dialog has its name field"));
                      road.click(name, name->rect().center());
                      road.key(Qt::Key_A, Qt::ControlModifier);
                      road.type(path);
                      road.key(Qt::Key_Return);
                  });
    QString said;
    road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&road, &said](QWidget* box) {
                      said = Road::widgetTexts(box);
                      road.clickButton(box, QStringLiteral("确定"));
                  });
    road.menu({QStringLiteral("工程"), QStringLiteral("导入设备描述文件"), QStringLiteral("导入EDS文件")});
    road.requireDialogsDone(QStringLiteral("the EDS import"));
    road.require(said.contains(QStringLiteral("导入完成")), QStringLiteral("the EDS file is imported: ") + said);
}

// The PDO rows the slave's page "PDO参数" lists (clicked to the front).
QStringList pdoRows(Road& road, const QStringList& slave)
{
    QTabWidget* tabs = roads::openHardwarePage(road, slave);
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("PDO参数"))
            page = i;
    road.require(page >= 0, QStringLiteral("%1 has the page PDO参数").arg(slave.last()));
    road.click(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
    road.waitUntil([tabs, page] { return tabs->currentIndex() == page; },
                   QStringLiteral("the page PDO参数 of %1 comes to the front").arg(slave.last()));
    auto* tree = tabs->widget(page)->findChild<QTreeWidget*>();
    road.require(tree != nullptr, QStringLiteral("the page PDO参数 shows its tree"));
    road.shot(QStringLiteral("pdo_page_") + slave.last());
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0);
    return rows;
}

}  // namespace

// CAN → CANopenMaster → slaves of the DS301 profile (a real EDS file) and
// of the example device on a new BQ-656 project, each with the defaults the
// program gives it: the first compile passes. The PDO pages list the PDOs
// each file has in use (COB-ID bit 31 clear): the example device's RPDO1
// and TPDO1 (its TPDO2 is 0x80000280); none of the profile's, whose eight
// defaults all have bit 31 set (0x8... for the RPDOs, 0xC... for the TPDOs).
VP_ROAD(canopen_defaults)
{
    const QString name = QStringLiteral("Can");
    roads::newProject(road, name, {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    importEds(road, QStringLiteral(VP_ROAD_CANOPEN_FIXTURES "/DS301_profile.eds"));
    importEds(road, QStringLiteral(VP_ROAD_CANOPEN_FIXTURES "/VP_ExampleIO.eds"));
    const QStringList can = {name, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("CAN")};
    roads::addDevice(road, can, {QStringLiteral("协议"), QStringLiteral("CANopenMaster")});
    const QStringList master = can + QStringList{QStringLiteral("CANopenMaster")};
    const QString other = QStringLiteral("第三方CANopen设备");
    roads::addDevice(road, master, {QStringLiteral("CANopen设备"), other, QStringLiteral("DS301_profile")});
    roads::addDevice(road, master, {QStringLiteral("CANopen设备"), other, QStringLiteral("VP_ExampleIO")});
    road.shot(QStringLiteral("canopen_built"));
    const QString result = roads::compile(road);
    road.shot(QStringLiteral("canopen_compiled"));
    road.check(result.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")) &&
                   !result.contains(QStringLiteral("硬件配置错误")),
               QStringLiteral("the first compile passes with the defaults:\n") + result);

    const QStringList example = pdoRows(road, master + QStringList{QStringLiteral("VP_ExampleIO")});
    road.check(example == QStringList({QStringLiteral("RPDO1"), QStringLiteral("TPDO1")}),
               QStringLiteral("the example device's PDO page lists RPDO1 and TPDO1: ") + example.join(QLatin1Char(' ')));
    const QStringList profile = pdoRows(road, master + QStringList{QStringLiteral("DS301_profile")});
    road.check(profile.isEmpty(),
               QStringLiteral("the DS301 profile's PDO page lists none of its PDOs out of use: ") +
                   profile.join(QLatin1Char(' ')));
}
