// The I/O map of a Modbus slave device (its rows; online it runs in the
// hardware work window, workbench_workwin_tests), its per-command diagnosis
// (a block per command, the command's diagnosis address, the rebuild after
// a deletion) and its search.
#include "ModbusTestSupport.h"

#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>

#include <projdata/VarContainers.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QLineEdit>
#include <QTableView>

#include <cstring>

using namespace vp::test;

namespace {

quint32 diagAddress(const CModbusOrder* o)
{
    const _tagCCParam* item = o->itemById(80002);
    quint32 v = 0;
    if (item && item->Value)
        std::memcpy(&v, item->Value, qMin<size_t>(item->ValueLength, 4));
    return v;
}

class ModbusViews : public ModbusViewStation {
protected:
    QStringList groupVars(CModbusSlave_TCP* d)
    {
        QStringList names;
        if (CGlobalVarContainer* g = b.station()->GroupMap().value(d->getDiagVarGroupName().toUpper()))
            for (const CBaseDB* v : g->GetVarList())
                names << v->GetName() + QLatin1Char('@') + v->GetAddress();
        return names;
    }
};

}  // namespace

TEST_F(ModbusViews, ABlockOfDiagnosisPerCommand)
{
    writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"), diagnoseCfg(40, kStatus));
    CModbusSlave_TCP* d = deviceFive();
    ASSERT_EQ(d->ObjectID(), 5u);
    EXPECT_EQ(d->getDiagVarGroupName(), QStringLiteral("VP_D_MODBUSSLAVE_TCP_5"));
    EXPECT_EQ(groupVars(d), (QStringList{"STAT_5_1@%SB40", "STAT_5_2@%SB41"}));
    EXPECT_EQ(diagAddress(d->orders().at(0)), 40u);
    EXPECT_EQ(diagAddress(d->orders().at(1)), 41u);
    EXPECT_EQ(d->GetDiagBitOffset(), 40u * 8);
    EXPECT_EQ(d->GetDiagBitSize(), 16u);
    ASSERT_TRUE(d->getDiagnose());
    EXPECT_EQ(d->getDiagnose()->m_iSize, 2);
    EXPECT_EQ(d->getDiagnose()->m_listVars.at(1)->m_strComment, QStringLiteral("命令2"));
    // Its entries carry the addresses.
    const QByteArray rec = normalRecord(d);
    EXPECT_EQ(le32(rec, 47 + 2 + 4 + 24 + 16), 40u);
    EXPECT_EQ(le32(rec, 47 + 2 + 4 + 64 + 16), 41u);
    // Without commands: an empty group, no area.
    auto* none = device(tcpMaster(), QStringLiteral("10.0.0.9"));
    ASSERT_TRUE(none->getDiagnose());
    EXPECT_TRUE(groupVars(none).isEmpty());
    EXPECT_TRUE(b.station()->GroupMap().contains(none->getDiagVarGroupName()));
    EXPECT_EQ(none->GetDiagBitSize(), 0u);
    EXPECT_EQ(none->GetDiagBitOffset(), 0xFFFFFFFFu);
}

// An item is placed only inside the device's block, and the diagnosis
// address takes the bytes its item holds.
TEST_F(ModbusViews, ItemsStayInsideTheBlock)
{
    writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"),
                     diagnoseCfg(40, kStatus + "    <Var name=\"CODE_%1\" type=\"WORD\" comment=\"c%1\" init=\"0\" "
                                               "bits=\"16\"/>\n"));
    CModbusTCP_Master* m = tcpMaster();
    auto* d = qobject_cast<CModbusSlave_TCP*>(HWCreateObject("CModbusSlave_TCP", m));
    enter(d);
    d->AllocInOutMem();
    for (int i = 0; i < 2; ++i) {
        auto* o = new CModbusOrder(d);
        o->functionCode = 3;
        o->resizeItems(2);
        o->items[0].ParamId = 80002;
        const quint16 zero = 0;
        o->items[0].setValue(&zero, 2);  // two bytes only
        o->items[1].ParamId = 80004;
        d->orders().append(o);
    }
    d->CreateDiagnoseInfor();
    const QString id = QString::number(d->ObjectID());
    // Two bytes for two commands: each command's status; no code word runs
    // past the block.
    EXPECT_EQ(groupVars(d), (QStringList{QStringLiteral("STAT_%1_1@%SB40").arg(id), QStringLiteral("STAT_%1_2@%SB41").arg(id)}));
    EXPECT_EQ(diagAddress(d->orders().at(0)), 40u);
    EXPECT_EQ(diagAddress(d->orders().at(1)), 41u);
    EXPECT_EQ(d->orders().at(0)->items[0].ValueLength, 2u);
}

// The rebuild after a deletion: one block less, the area given back first.
TEST_F(ModbusViews, RebuildAfterADeletion)
{
    writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"), diagnoseCfg(40, kStatus));
    TstMainWin win;
    CModbusSlave_TCP* d = deviceFive();
    QTabWidget tabs;
    ASSERT_TRUE(d->onOpenModule(&tabs));
    QTableView* diag = d->diagnoseView();
    ASSERT_TRUE(diag);
    EXPECT_EQ(diag->model()->rowCount(), 2);
    CSlaveConfigWidget* t = d->commandTable();
    t->setCurrentIndex(t->tableModel()->index(0, 0));
    t->SlotTriggerMenu(t->contextMenu()->actions().at(1));
    ASSERT_EQ(d->orders().size(), 1);
    EXPECT_EQ(groupVars(d), (QStringList{"STAT_5_1@%SB40"}));
    EXPECT_EQ(diagAddress(d->orders().first()), 40u);
    EXPECT_EQ(diag->model()->rowCount(), 1);
    EXPECT_EQ(diag->model()->index(0, 1).data().toString(), QStringLiteral("%SB40"));
    EXPECT_EQ(diag->model()->index(0, 5).data().toString(), QStringLiteral("FALSE"));
    // Added again: two blocks from byte 40.
    ASSERT_TRUE(addCommand(*t, d, {4, 0, 1}));
    EXPECT_EQ(groupVars(d), (QStringList{"STAT_5_1@%SB40", "STAT_5_2@%SB41"}));
    EXPECT_EQ(diag->model()->rowCount(), 2);
    tabs.setCurrentIndex(tabs.count() - 1);
    saveScreenshot(&tabs, QStringLiteral("modbus_slave_diagnosis"));
}

// The search: channels by name, address and comment (the cell by the same
// order), then the diagnosis variables.
TEST_F(ModbusViews, Search)
{
    writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"), diagnoseCfg(40, kStatus));
    CModbusSlave_TCP* d = deviceFive();
    Reported reported;
    d->find(QStringLiteral("%IW"), 0, 0, true);
    ASSERT_EQ(reported.hits.size(), 2);
    const CModbusChannel* first = d->orders().at(0)->channels.first();
    EXPECT_EQ(reported.hits.at(0).description, QStringLiteral("%1 第1通道 %2").arg(d->DisplayName(), first->name));
    EXPECT_EQ(reported.hits.at(0).column, 4);
    EXPECT_EQ(reported.hits.at(0).row, 1);
    EXPECT_EQ(reported.hits.at(0).page, 2);
    EXPECT_EQ(reported.hits.at(0).node, 5);
    reported.hits.clear();
    d->find(first->name.toLower(), 1, 0, true);  // the whole name, any case
    ASSERT_EQ(reported.hits.size(), 1);
    EXPECT_EQ(reported.hits.at(0).column, 2);
    reported.hits.clear();
    d->find(first->name.toLower(), 1, 1, true);  // case-sensitive: none
    EXPECT_TRUE(reported.hits.isEmpty());
    d->find(QStringLiteral("读线圈"), 1, 0, true);  // the comment, exactly
    ASSERT_EQ(reported.hits.size(), 9);
    EXPECT_EQ(reported.hits.at(0).column, 6);
    reported.hits.clear();
    d->find(QStringLiteral("STAT_5_2"), 1, 0, true);
    ASSERT_EQ(reported.hits.size(), 1);
    EXPECT_EQ(reported.hits.at(0).description, QStringLiteral("%1 STAT_5_2").arg(d->DisplayName()));
    EXPECT_EQ(reported.hits.at(0).page, 4);
    EXPECT_EQ(reported.hits.at(0).column, 0);
    reported.hits.clear();
    d->find(QStringLiteral("%SB4"), 0, 0, true);
    ASSERT_EQ(reported.hits.size(), 2);
    EXPECT_EQ(reported.hits.at(1).column, 1);
}

// The selected text of the cell being edited: the I/O map's in-place
// editor (a channel name), else the diagnose page's.
TEST_F(ModbusViews, SelectedTextOfTheCellBeingEdited)
{
    writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"), diagnoseCfg(40, kStatus));
    TstMainWin win;
    CModbusSlave_TCP* d = deviceFive();
    QTabWidget tabs;
    tabs.resize(900, 600);
    ASSERT_TRUE(d->onOpenModule(&tabs));
    tabs.show();
    tabs.setCurrentWidget(d->ioMapView());
    EXPECT_EQ(d->getCurrentSelectText(), QString());  // nothing edited
    const QModelIndex name = d->commandTable()->getChannelModel()->item(0)->child(0, 2)->index();
    d->ioMapView()->setCurrentIndex(name);
    d->ioMapView()->edit(name);
    auto* editor = d->ioMapView()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setSelection(0, 8);
    EXPECT_EQ(d->getCurrentSelectText(), name.data().toString().left(8));
}
