// The pages of a CANopen slave: the four tabs, the I/O-mapping tree (its
// headers, rows, renames, comments; online it runs in the hardware work
// window, workbench_workwin_tests), the general page's node id, pages that
// outlive their node, and the slave's part of the find.
#include "CanOpenTestSupport.h"
#include "TypedInput.h"

#include <fieldbus/canopen/GeneralPropertiesView.h>
#include <fieldbus/canopen/PdoParameterView.h>
#include <modules/ChannelTree.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using namespace vp::test;

namespace {

struct CanOpenPages : CanOpenStation {
    ScriptedUiHost ui;
    std::unique_ptr<QTabWidget> tabs;
    void SetUp() override
    {
        CanOpenStation::SetUp();
        registerDemo();
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(800, 500);
    }
    void TearDown() override
    {
        tabs.reset();
        CanOpenStation::TearDown();
    }
    // The page of that index on screen.
    void shot(int index, const QString& name)
    {
        tabs->show();
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        saveScreenshot(tabs.get(), name);
    }
    QStringList titles() const
    {
        QStringList t;
        for (int i = 0; i < tabs->count(); ++i)
            t << tabs->tabText(i);
        return t;
    }
    static QStringList headers(QStandardItemModel* model)
    {
        QStringList h;
        for (int c = 0; c < model->columnCount(); ++c)
            h << model->headerData(c, Qt::Horizontal).toString();
        return h;
    }
};

const QStringList kHeaders{QStringLiteral("通道编号"), QStringLiteral("MODBUS地址"), QStringLiteral("通道名称"),
                           QStringLiteral("通道类型"), QStringLiteral("通道地址"), QStringLiteral("在线值"),
                           QStringLiteral("通道说明")};

}  // namespace

TEST_F(CanOpenPages, ASlaveOpensItsFourPages)
{
    CCanOpenSlave* s = configured();
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("通用属性"), QStringLiteral("PDO参数"), QStringLiteral("从站I/O映射"),
                                     QStringLiteral("诊断信息")}));
    const char* const shots[] = {"canopen_slave_general", "canopen_slave_pdo", "canopen_slave_io_map",
                                 "canopen_slave_diagnosis"};
    for (int i = 0; i < tabs->count(); ++i)
        shot(i, QLatin1String(shots[i]));
    ASSERT_TRUE(s->channelView() && s->generalView() && s->pdoView());
    QStandardItemModel* model = s->channelModel();
    EXPECT_EQ(headers(model), kHeaders);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0)->text(), QStringLiteral("RPDO1"));
    ASSERT_EQ(model->item(0)->rowCount(), 2);
    QStandardItem* top = model->item(0);
    const CModbusChannel* first = s->channel(1);
    EXPECT_EQ(top->child(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(top->child(0, 2)->text(), first->name);
    EXPECT_EQ(top->child(0, 3)->text(), QStringLiteral("BYTE"));
    EXPECT_EQ(top->child(0, 4)->text(), first->address);
    EXPECT_EQ(top->child(0, 6)->text(), QStringLiteral("Output 1"));
    EXPECT_EQ(model->item(1)->child(0, 3)->text(), QStringLiteral("WORD"));
    // The channel actions of the tree take the name from the name column.
    EXPECT_EQ(s->channelView()->nameColumn(), 2);
    s->channelView()->selectionModel()->select(top->child(1, 0)->index(),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(s->channelView()->selectedVarNames(), QStringList{s->channel(2)->name});
    // The Modbus column is hidden, the online column too while editing is allowed.
    EXPECT_TRUE(s->channelView()->isColumnHidden(1));
    EXPECT_TRUE(s->channelView()->isColumnHidden(5));
    // The PDO page shows the enabled PDOs; a selected one its COB-ID.
    PdoParameterView* pdo = s->pdoView();
    ASSERT_EQ(pdo->tree()->topLevelItemCount(), 2);
    pdo->tree()->setCurrentItem(pdo->tree()->topLevelItem(1));
    EXPECT_EQ(pdo->cobIdField()->text(), QStringLiteral("0x185"));
    // A type outside the synchronous ones shows 1 and the slave needs a compile.
    EXPECT_EQ(pdo->transmissionTypeBox()->value(), 1);
    EXPECT_EQ(s->logicDevice()->pdoMappings.at(1).communication.transmissionType, QStringLiteral("1"));
}

TEST_F(CanOpenPages, AllPdosDisabledShowsTheSevenHeadersAlone)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance off = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"), false);
    off.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    setPdos(s, {off});
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    QStandardItemModel* model = s->channelModel();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(headers(model), kHeaders);
    shot(2, QStringLiteral("canopen_slave_io_map_empty"));
}

TEST_F(CanOpenPages, AChannelRebuildFillsTheOpenPageAgain)
{
    CCanOpenSlave* s = configured();
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"));
    for (int i = 1; i <= 3; ++i)
        tpdo.subObjects << entryOf(QStringLiteral("6000"), QString::number(i), 8);
    setPdos(s, {tpdo});
    QStandardItemModel* model = s->channelModel();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->item(0)->text(), QStringLiteral("TPDO1"));
    EXPECT_EQ(model->item(0)->rowCount(), 3);
    EXPECT_EQ(headers(model), kHeaders);
    EXPECT_TRUE(s->channelView()->isColumnHidden(1));
}

TEST_F(CanOpenPages, RenamesAndCommentsOnTheMappingPage)
{
    CCanOpenSlave* s = configured();
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    QStandardItem* top = s->channelModel()->item(0);
    const QString original = s->channel(1)->name;
    // Another letter case: saved, no compile.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(s->NeedCompile());
    top->child(0, 2)->setText(original.toLower());
    EXPECT_EQ(s->channel(1)->name, original.toLower());
    EXPECT_FALSE(s->NeedCompile());
    EXPECT_TRUE(hw->GetPhyVars()->contains(original.toUpper()));
    // A new name: the point moves and the slave needs a compile.
    top->child(0, 2)->setText(QStringLiteral("Valve_A"));
    EXPECT_EQ(s->channel(1)->name, QStringLiteral("Valve_A"));
    EXPECT_TRUE(s->NeedCompile());
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("VALVE_A")));
    EXPECT_FALSE(hw->GetPhyVars()->contains(original.toUpper()));
    // The name of another channel variable is refused without a word.
    const QString other = s->channel(2)->name;
    top->child(0, 2)->setText(other);
    EXPECT_EQ(s->channel(1)->name, QStringLiteral("Valve_A"));
    EXPECT_EQ(top->child(0, 2)->text(), QStringLiteral("Valve_A"));
    // A comment goes to the channel and its point.
    top->child(0, 6)->setText(QStringLiteral("main valve"));
    EXPECT_EQ(s->channel(1)->comment, QStringLiteral("main valve"));
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("VALVE_A"))->GetComment(), QStringLiteral("main valve"));
}

TEST_F(CanOpenPages, TheGeneralPageRefusesATakenNodeIdAndTakesAFreeOne)
{
    CCanOpenSlave* s = configured();
    slave(QStringLiteral("6"));
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    GeneralPropertiesView* general = s->generalView();
    QSpinBox* id = general->nodeIdBox();
    ui.expectMessage(QStringLiteral("从站ID'6'已经被使用，已恢复设置！"), vp::ui::Ok);
    typeAndConfirm(id, 6);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(id->value(), 5);
    EXPECT_EQ(s->getModuleAddress(), QStringLiteral("5"));
    // A free id: stored, the heartbeat entry moves, the COB-IDs follow it.
    typeAndConfirm(id, 7);
    EXPECT_EQ(s->getModuleAddress(), QStringLiteral("7"));
    EXPECT_EQ(s->logicDevice()->properties.nodeId, QStringLiteral("7"));
    EXPECT_EQ(master()->logicDevice()->heartbeatConsumers.keys(), (QStringList{QStringLiteral("6"), QStringLiteral("7")}));
    EXPECT_EQ(s->logicDevice()->pdoMappings.at(0).communication.cobId, QStringLiteral("0x207"));
    EXPECT_EQ(s->logicDevice()->pdoMappings.at(1).communication.cobId, QStringLiteral("0x187"));
    EXPECT_TRUE(s->logicDevice()->pdoMappings.at(1).valid);
    // The producer time and the SDO time-out go to the logic device.
    general->producerTimeBox()->setValue(120);
    general->sdoTimeoutBox()->setValue(3000);
    EXPECT_EQ(s->logicDevice()->properties.heartbeatProducerTime, 120);
    EXPECT_EQ(s->logicDevice()->sdoTimeout, 3000);
}

TEST_F(CanOpenPages, PagesThatOutliveTheirSlaveTouchNothing)
{
    CCanOpenSlave* s = configured();
    ASSERT_TRUE(s->onOpenModule(tabs.get()));
    QPointer<GeneralPropertiesView> general = s->generalView();
    QPointer<PdoParameterView> pdo = s->pdoView();
    hw->dataContainer()->deleteAModule(s->ObjectID());
    ASSERT_TRUE(general && pdo);
    general->producerTimeBox()->setValue(77);
    general->sdoTimeoutBox()->setValue(4000);
    typeAndConfirm(general->nodeIdBox(), 9);
    pdo->tree()->setCurrentItem(pdo->tree()->topLevelItem(0));
    pdo->transmissionTypeBox()->setValue(5);

    // And a closed page is not reached by the slave.
    CCanOpenSlave* other = configured(QStringLiteral("8"));
    ASSERT_TRUE(other->onOpenModule(tabs.get()));
    tabs.reset();
    EXPECT_FALSE(other->channelView());
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x188"));
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    setPdos(other, {tpdo});
    other->setEdited(false);
    other->showOrHidePVField(true);
    other->refreshChannleVar();
    EXPECT_EQ(other->channels().size(), 1);
}

TEST_F(CanOpenPages, TheFindReportsEveryMatchingColumnOfEveryChannel)
{
    CCanOpenSlave* s = configured();
    s->channel(2)->comment = QStringLiteral("a canopen output");
    Reported reported;
    s->find(QStringLiteral("CANOPEN"), 0, 0, true);
    QStringList channelHits;
    int diagnosis = 0;
    for (const Reported::Hit& hit : reported.hits) {
        if (hit.page == 2)
            channelHits << QStringLiteral("%1:%2").arg(hit.row).arg(hit.column);
        else if (hit.page == 3)
            ++diagnosis;
        EXPECT_EQ(hit.node, int(s->ObjectID()));
    }
    // Name hits (1) for all three channels, the second also by its comment (5).
    EXPECT_EQ(channelHits, (QStringList{QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("2:5"),
                                        QStringLiteral("3:1")}));
    EXPECT_EQ(reported.finds.first(), QStringLiteral("%1 第1通道 %2").arg(s->DisplayName(), s->channel(1)->name));
    // The diagnosis variables "CANopen_<id>_..." match by their names.
    EXPECT_GT(diagnosis, 0);
    // An exact search for an address finds that channel alone.
    Reported exact;
    s->find(s->channel(3)->address, 1, 0, true);
    ASSERT_EQ(exact.hits.size(), 1);
    EXPECT_EQ(exact.hits.first().row, 3);
    EXPECT_EQ(exact.hits.first().column, 3);
}
