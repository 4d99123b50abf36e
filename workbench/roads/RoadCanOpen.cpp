// A CANopen network as a user builds it on a new BQ-656 project: EDS files
// imported through the Project menu, the CAN port's CANopen master and the
// imported slaves added through the tree's menus and dialogs, one compile,
// then the slaves' PDO pages.

#include "RoadSteps.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using vp::road::Road;

// 工程 → 导入设备描述文件 → 导入EDS文件, the file named in the dialog, the
// message of the import answered.
void importEds(Road& road, const QString& path)
{
    roads::onFileDialog(road, path);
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

// The page of the node's window with that tab text, clicked to the front.
QWidget* openTab(Road& road, const QStringList& node, const QString& tab)
{
    QTabWidget* tabs = roads::openHardwarePage(road, node);
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tab)
            page = i;
    road.require(page >= 0, QStringLiteral("%1 has the page %2").arg(node.last(), tab));
    road.click(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
    road.waitUntil([tabs, page] { return tabs->currentIndex() == page; },
                   QStringLiteral("the page %1 of %2 comes to the front").arg(tab, node.last()));
    return tabs->widget(page);
}

// A new value typed into the spin box (all of its text replaced, Enter).
void typeInto(Road& road, QSpinBox* spin, int value)
{
    QWidget* field = spin->findChild<QLineEdit*>();
    road.click(field ? field : spin, (field ? field : spin)->rect().center());
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(QString::number(value));
    road.key(Qt::Key_Return);
    road.waitUntil([spin, value] { return spin->value() == value; },
                   QStringLiteral("the spin box shows %1").arg(value));
}

// The PDO rows the slave's page "PDO参数" lists (clicked to the front).
QStringList pdoRows(Road& road, const QStringList& slave)
{
    auto* tree = openTab(road, slave, QStringLiteral("PDO参数"))->findChild<QTreeWidget*>();
    road.require(tree != nullptr, QStringLiteral("the page PDO参数 shows its tree"));
    road.shot(QStringLiteral("pdo_page_") + slave.last());
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0);
    return rows;
}

const QString kProject = QStringLiteral("Can");

QStringList canOpenMaster()
{
    return {kProject, QStringLiteral("硬件配置"), QStringLiteral("BQ-656"), QStringLiteral("CAN"),
            QStringLiteral("CANopenMaster")};
}

// A new BQ-656 project (its task of 500 ms), the two EDS files imported,
// the CAN port's CANopen master and one slave of each file added through
// the tree's menus, nothing set by hand.
void buildNetwork(Road& road)
{
    roads::newProject(road, kProject, {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    importEds(road, QStringLiteral(VP_ROAD_CANOPEN_FIXTURES "/DS301_profile.eds"));
    importEds(road, QStringLiteral(VP_ROAD_CANOPEN_FIXTURES "/VP_ExampleIO.eds"));
    const QStringList master = canOpenMaster();
    roads::addDevice(road, master.mid(0, 4), {QStringLiteral("协议"), QStringLiteral("CANopenMaster")});
    const QString other = QStringLiteral("第三方CANopen设备");
    roads::addDevice(road, master, {QStringLiteral("CANopen设备"), other, QStringLiteral("DS301_profile")});
    roads::addDevice(road, master, {QStringLiteral("CANopen设备"), other, QStringLiteral("VP_ExampleIO")});
    road.shot(QStringLiteral("canopen_built"));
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
    buildNetwork(road);
    const QStringList master = canOpenMaster();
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

// Both heartbeat times of one slave made too short for the task of 500 ms
// through its pages (the slave's producer time 100 ms on 通用属性, the
// master's consumer time for it 100 ms on 错误控制): one compile reports
// both faults.
VP_ROAD(canopen_two_errors)
{
    buildNetwork(road);
    const QStringList slave = canOpenMaster() + QStringList{QStringLiteral("VP_ExampleIO")};
    QWidget* general = openTab(road, slave, QStringLiteral("通用属性"));
    QSpinBox* producer = nullptr;
    for (auto* spin : general->findChildren<QSpinBox*>())
        if (spin->minimum() == 1 && spin->maximum() == 65535)
            producer = spin;
    road.require(producer != nullptr, QStringLiteral("the page 通用属性 has the spin box 心跳报文发送周期"));
    typeInto(road, producer, 100);
    road.shot(QStringLiteral("producer_100"));

    auto* table = openTab(road, canOpenMaster(), QStringLiteral("错误控制"))->findChild<QTableWidget*>();
    road.require(table && table->rowCount() == 2, QStringLiteral("the page 错误控制 lists the two slaves"));
    // The example device is the second slave: its node id is the larger.
    auto* consumer = qobject_cast<QSpinBox*>(table->cellWidget(1, 1));
    road.require(consumer != nullptr, QStringLiteral("the second slave's row has its consumer time"));
    typeInto(road, consumer, 100);
    road.shot(QStringLiteral("consumer_100"));

    const QString result = roads::compile(road);
    road.shot(QStringLiteral("two_errors_compiled"));
    // The slave's object name is its model and its node number
    // ("VP_ExampleIO_9").
    const auto reports = [&result](const QString& tail) {
        for (const QString& line : result.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("从站设备[VP_ExampleIO")) && line.contains(QStringLiteral("]") + tail))
                return true;
        return false;
    };
    road.check(reports(QStringLiteral("的心跳报文发送周期必须大于等于IEC任务周期")) &&
                   reports(QStringLiteral("的主站心跳报文检测周期必须至少大于等于从站心跳报文发送周期一个IEC任务周期")),
               QStringLiteral("one compile reports both heartbeat faults:\n") + result);
    road.check(result.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("2 错误")),
               QStringLiteral("the compile counts two errors:\n") + result);
}
