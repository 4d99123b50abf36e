// The command dialogs: the attributes a catalog command gives the widgets,
// the two kinds of defaults, the trigger (cycle or variable, typed or
// chosen), the parameter dialog's length flag and its OK.
#include "ModbusTestSupport.h"
#include "TypedInput.h"

#include <testsupport/Screenshot.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace vp::test;

namespace {

class ModbusDialogs : public ModbusStation {
protected:
    CModbusSlave_TCP* dev()
    {
        if (!m_device)
            m_device = device(tcpMaster(), QStringLiteral("192.168.1.10"));
        return m_device;
    }
    tagMODBUS_DEVICE_PARAM* param() { return dev()->catalogDescription(); }
    void select(CDeviceAttributeWidget& d, quint8 code)
    {
        const QModelIndex at = d.orderIndex(commandName(param(), code));
        ASSERT_TRUE(at.isValid()) << int(code);
        d.SlotSelectInstructions(at);
    }
    // Typing into the trigger variable field, then confirming it with Return.
    static void type(CDeviceAttributeWidget& d, const QString& text) { typeAndConfirm(d.trigVarEdit(), text); }
    CModbusSlave_TCP* m_device = nullptr;
};

QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> hits = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? nullptr : hits.first();
}

}  // namespace

TEST_F(ModbusDialogs, TheCommandListAndItsAttributes)
{
    CDeviceAttributeWidget d(param(), false, nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("设备属性"));
    EXPECT_EQ(d.maximumCountEdit()->text(), QStringLiteral("128"));
    EXPECT_FALSE(d.maximumCountEdit()->isEnabled());
    d.setOrderCount(QStringLiteral("3"));
    EXPECT_EQ(d.currentCountEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.orderTree()->model()->rowCount(), 9);
    // Nothing chosen: every attribute off, getters "not set".
    EXPECT_EQ(d.getReadOffset(), -1);
    EXPECT_EQ(d.getWriteLength(), -1);
    EXPECT_EQ(d.getErrorHandlingValue(), 255);
    EXPECT_EQ(d.getParamByteCount(), -1);
    EXPECT_EQ(d.getOrderInfo(), nullptr);
    // Read holding registers: read offset and length, error handling,
    // cycle; no write side.
    select(d, 3);
    EXPECT_EQ(d.getOrderInfo()->FuncNO, 3);
    EXPECT_TRUE(d.readOffsetBox()->isEnabled());
    EXPECT_TRUE(d.readLengthBox()->isEnabled());
    EXPECT_FALSE(d.writeOffsetBox()->isEnabled());
    EXPECT_EQ(d.getWriteOffset(), -1);
    EXPECT_EQ(d.readLengthBox()->maximum(), 125);
    EXPECT_EQ(d.getReadLength(), 1);
    EXPECT_TRUE(d.errorHandlingBox()->isEnabled());
    EXPECT_EQ(d.getErrorHandlingText(), QStringLiteral("保持"));
    EXPECT_EQ(d.getErrorHandlingValue(), 0);
    EXPECT_EQ(d.getTrigTypeIndex(), 0);
    EXPECT_EQ(d.getCycleTime(), 100);
    // BYTE + WORD + DWORD + BYTE + WORD + WORD + BYTE.
    EXPECT_EQ(d.getParamByteCount(), 1 + 2 + 4 + 1 + 2 + 2 + 1);
    EXPECT_EQ(d.paramBytesLabel()->text(), QStringLiteral("13"));
    saveScreenshot(&d, QStringLiteral("modbus_device_attribute_dialog"));
    // Under a coupler the coupler maximum shows.
    CDeviceAttributeWidget c(param(), true, nullptr);
    EXPECT_EQ(c.maximumCountEdit()->text(), QStringLiteral("64"));
}

// Writes (5, 6, 15, 16) have no error handling even with the parameter.
TEST_F(ModbusDialogs, WritesHaveNoErrorHandling)
{
    CDeviceAttributeWidget d(param(), false, nullptr);
    for (quint8 code : {5, 6, 15, 16}) {
        select(d, code);
        ASSERT_TRUE(d.findOrderParam(QLatin1String(CDeviceAttributeWidget::kErrorKey))) << int(code);
        EXPECT_FALSE(d.errorHandlingBox()->isEnabled()) << int(code);
        EXPECT_EQ(d.errorHandlingBox()->count(), 0) << int(code);
        EXPECT_EQ(d.getErrorHandlingValue(), 255) << int(code);
        EXPECT_EQ(d.getErrorHandlingText(), QString());
        EXPECT_TRUE(d.writeOffsetBox()->isEnabled());
    }
    // Single writes have no length.
    select(d, 6);
    EXPECT_EQ(d.getWriteLength(), -1);
    select(d, 16);
    EXPECT_EQ(d.getWriteLength(), 1);
    EXPECT_EQ(d.findOrderParam(QString()), nullptr);
}

// The trigger mode's default is a value, the error handling's an entry
// number: entries A = 7 and B = 3 with the default 2.
TEST_F(ModbusDialogs, DefaultsByValueAndByEntryNumber)
{
    writeCatalogFile(QStringLiteral("ModbusTCP/ModbusSlave_TCP.ini"),
                     "[General1]\nName=ModbusSlave_TCP\nVersion=1\nStationType=0\n[OrderInfo]\nMaxOrderNum=4\n"
                     "[Parameters]\nParam1=Name=Timeout|Section=T\n"
                     "[Order.1]\nName=ReadRegs\nFuncNO=03\nParam1=Name=@50030@|Section=Mode\n"
                     "Param2=Name=@40126@|Section=Err\nParam3=Name=@40124@|Section=Cycle\n"
                     "[Order.2]\nName=Later\nFuncNO=03\nParam1=Name=@50030@|Section=Later\n"
                     "Param2=Name=@40124@|Section=Cycle\n"
                     "[Parameter.T]\nId=80020\nType=WORD\nClass=Simple\nMin=0\nMax=9\nDefault=1\n"
                     "[Parameter.Mode]\nId=80015\nType=BYTE\nClass=Symbolic\nSymbol1=A\nValue1=7\nSymbol2=B\nValue2=3\n"
                     "Default=2\n"
                     "[Parameter.Err]\nId=80003\nType=BYTE\nClass=Symbolic\nSymbol1=A\nValue1=7\nSymbol2=B\nValue2=3\n"
                     "Default=2\n"
                     "[Parameter.Later]\nId=80015\nType=BYTE\nClass=Symbolic\nSymbol1=C\nValue1=0\nSymbol2=E\n"
                     "Value2=1\nDefault=1\n"
                     "[Parameter.Cycle]\nId=80001\nType=WORD\nClass=Simple\nMin=1\nMax=500\nDefault=20\n");
    CModbusSlave_TCP* d0 = dev();
    ASSERT_TRUE(d0->catalogDescription());
    CDeviceAttributeWidget d(param(), false, nullptr);
    d.SlotSelectInstructions(d.orderIndex(QStringLiteral("ReadRegs")));
    EXPECT_EQ(d.trigTypeBox()->currentIndex(), -1);
    EXPECT_EQ(d.getTrigTypeIndex(), -1);
    EXPECT_EQ(d.getCycleTime(), -1);
    EXPECT_EQ(d.errorHandlingBox()->currentText(), QStringLiteral("B"));
    EXPECT_EQ(d.getErrorHandlingValue(), 3);
    // A default at the second item: a variable trigger, no cycle.
    d.SlotSelectInstructions(d.orderIndex(QStringLiteral("Later")));
    EXPECT_EQ(d.trigTypeBox()->currentIndex(), 1);
    EXPECT_FALSE(d.cycleTimeBox()->isEnabled());
    EXPECT_TRUE(d.cycleTimeBox()->text().isEmpty());
    EXPECT_TRUE(d.trigVarEdit()->isEnabled());
    EXPECT_TRUE(d.selectButton()->isEnabled());
    EXPECT_EQ(d.cycleLabel()->text(), QStringLiteral("触发变量："));
    EXPECT_EQ(d.getCycleTime(), -1);
    saveScreenshot(&d, QStringLiteral("modbus_device_attribute_variable_trigger"));
}

// The first trigger item: a cycle of 100, no variable field; the cycle
// counts only while the trigger mode is cyclic.
TEST_F(ModbusDialogs, CycleOrVariableTrigger)
{
    CDeviceAttributeWidget d(param(), false, nullptr);
    select(d, 1);
    EXPECT_EQ(d.trigTypeBox()->currentIndex(), 0);
    EXPECT_TRUE(d.cycleTimeBox()->isEnabled());
    EXPECT_EQ(d.cycleTimeBox()->value(), 100);
    EXPECT_FALSE(d.trigVarEdit()->isEnabled());
    EXPECT_EQ(d.cycleLabel()->text(), QStringLiteral("周期时间："));
    d.cycleTimeBox()->setValue(250);
    EXPECT_EQ(d.getCycleTime(), 250);
    d.trigTypeBox()->setCurrentIndex(1);
    EXPECT_EQ(d.getCycleTime(), -1);
    EXPECT_TRUE(d.trigVarEdit()->isEnabled());
    EXPECT_FALSE(d.cycleTimeBox()->isVisibleTo(&d));
    EXPECT_EQ(d.getTrigTypeText(), QStringLiteral("上升沿触发"));
    d.trigTypeBox()->setCurrentIndex(0);
    EXPECT_EQ(d.getCycleTime(), 250);
}

// A typed trigger: a BOOL channel variable, global or "program.variable"
// (any case) is taken; a program variable alone, a WORD channel and an
// unknown name are refused and the last valid text comes back.
TEST_F(ModbusDialogs, TypedTriggerVariables)
{
    b.group(QStringLiteral("Prg1"), QStringLiteral("VAR_GLOBAL x : BOOL; n : INT; END_VAR"), vp::GroupFlag::Program);
    b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL G1 : BOOL; W1 : WORD; END_VAR"));
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    auto* word = new CPhysicalPointDB(nullptr);
    word->SetName(QStringLiteral("ChWord"));
    word->SetType(QStringLiteral("WORD"));
    hw->GetPhyVars()->insert(QStringLiteral("CHWORD"), word);
    auto* bit = new CPhysicalPointDB(nullptr);
    bit->SetName(QStringLiteral("ChBit"));
    bit->SetType(QStringLiteral("BOOL"));
    hw->GetPhyVars()->insert(QStringLiteral("CHBIT"), bit);
    // A WORD channel named like the BOOL global G1: the check falls through
    // to the groups, which take "g1".
    auto* shadow = new CPhysicalPointDB(nullptr);
    shadow->SetName(QStringLiteral("G1"));
    shadow->SetType(QStringLiteral("WORD"));
    hw->GetPhyVars()->insert(QStringLiteral("G1"), shadow);

    CDeviceAttributeWidget d(param(), false, nullptr);
    select(d, 3);
    d.trigTypeBox()->setCurrentIndex(1);
    d.setWindowModified(false);
    type(d, QStringLiteral("pRG1.X"));
    EXPECT_EQ(d.getTrigVarText(), QStringLiteral("pRG1.X"));
    EXPECT_EQ(d.lastValidTrigVar(), QStringLiteral("pRG1.X"));
    EXPECT_TRUE(d.isWindowModified());
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {{"g1", true},     {"chbit", true},   {"x", false},         {"ChWord", false},
                          {"W1", false},    {"Prg1.n", false}, {"nothing", false},   {"prg1.x", true}};
    for (const Case& c : cases) {
        const QString before = d.lastValidTrigVar();
        if (!c.taken)
            ui->expectMessage(QStringLiteral("触发变量无效，请重新输入或选择！"), vp::ui::Ok);
        type(d, QLatin1String(c.text));
        EXPECT_EQ(d.getTrigVarText(), c.taken ? QLatin1String(c.text) : before) << c.text;
        EXPECT_EQ(ui->pending(), 0) << c.text;
    }
    // Not typed by the user: nothing is checked.
    d.trigVarEdit()->setText(QStringLiteral("nothing"));
    QTest::keyClick(d.trigVarEdit(), Qt::Key_Return);
    EXPECT_EQ(d.getTrigVarText(), QStringLiteral("nothing"));
}

// The choice dialog: channel variables by node, globals by group, program
// variables as "group.name"; groups cannot be confirmed.
TEST_F(ModbusDialogs, ChoosingTheTriggerVariable)
{
    b.group(QStringLiteral("Prg1"), QStringLiteral("VAR_GLOBAL x : BOOL; n : INT; END_VAR"), vp::GroupFlag::Program);
    b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL G1 : BOOL; W1 : WORD; END_VAR"));
    b.group(QStringLiteral("NoBools"), QStringLiteral("VAR_GLOBAL W2 : WORD; END_VAR"));
    CModbusSlave_TCP* d0 = dev();
    auto t = table(d0);
    ASSERT_TRUE(addCommand(*t, d0, {1, 0, 2}));
    CDeviceAttributeWidget d(param(), false, nullptr);
    select(d, 3);
    d.trigTypeBox()->setCurrentIndex(1);
    CSelectTriggerVarDialog choice(&d);
    QTreeWidget* tree = choice.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("通道变量"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("全局变量"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("PRG局部变量"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), d0->DisplayName());
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 2);
    EXPECT_EQ(findItem(tree, QStringLiteral("NoBools")), nullptr);
    EXPECT_EQ(findItem(tree, QStringLiteral("W1")), nullptr);
    saveScreenshot(&choice, QStringLiteral("modbus_select_trigger_var"));
    const auto pick = [&](QTreeWidgetItem* item) {
        tree->setCurrentItem(item);
        choice.onCellClick(tree->currentIndex());
        return choice.getSelectedVar();
    };
    EXPECT_EQ(pick(findItem(tree, QStringLiteral("G1"))), QStringLiteral("G1"));
    EXPECT_TRUE(choice.okButton()->isEnabled());
    EXPECT_EQ(pick(findItem(tree, QStringLiteral("x"))), QStringLiteral("Prg1.x"));
    const QString channel = d0->orders().first()->channels.first()->name;
    EXPECT_EQ(pick(findItem(tree, channel)), channel);
    EXPECT_EQ(pick(tree->topLevelItem(1)), QString());
    EXPECT_FALSE(choice.okButton()->isEnabled());
    EXPECT_EQ(pick(findItem(tree, QStringLiteral("GV"))), QString());
    EXPECT_FALSE(choice.okButton()->isEnabled());
    // Chosen through "选择": the field takes it, the last valid text stays.
    ui->expectDialog(QStringLiteral("CSelectTriggerVarDialog"), [&](QDialog* dlg) {
        auto* c = static_cast<CSelectTriggerVarDialog*>(dlg);
        c->tree()->setCurrentItem(findItem(c->tree(), QStringLiteral("x")));
        return int(QDialog::Accepted);
    });
    d.setWindowModified(false);
    d.SlotSelectTriggerVar();
    EXPECT_EQ(d.getTrigVarText(), QStringLiteral("Prg1.x"));
    EXPECT_TRUE(d.isWindowModified());
    EXPECT_EQ(d.lastValidTrigVar(), QString());
}

// OK: a variable trigger needs its variable, a cycle its time, a command
// must be chosen; an unchanged dialog rejects.
TEST_F(ModbusDialogs, OkChecks)
{
    CDeviceAttributeWidget none(param(), false, nullptr);
    none.setWindowModified(true);
    ui->expectMessage(QStringLiteral("请选择要添加的指令！"), vp::ui::Ok);
    none.SlotOk();
    EXPECT_EQ(none.result(), 0);
    CDeviceAttributeWidget d(param(), false, nullptr);
    select(d, 3);
    d.setWindowModified(true);
    d.trigTypeBox()->setCurrentIndex(2);
    ui->expectMessage(QStringLiteral("触发变量无效，请重新选择！"), vp::ui::Ok);
    d.SlotOk();
    d.trigTypeBox()->setCurrentIndex(0);
    d.cycleTimeBox()->clear();
    ui->expectMessage(QStringLiteral("触发周期无效，请重新设置！"), vp::ui::Ok);
    d.SlotOk();
    EXPECT_EQ(ui->pending(), 0);
    d.cycleTimeBox()->setValue(50);
    d.SlotOk();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    CDeviceAttributeWidget same(param(), false, nullptr);
    select(same, 3);
    same.SlotOk();
    EXPECT_EQ(same.result(), int(QDialog::Rejected));
}

// The parameter dialog of an existing command: filled from the row without
// counting as a change; only a changed length sets the flag; OK without a
// change rejects.
TEST_F(ModbusDialogs, ParameterDialogOfACommand)
{
    CModbusSlave_TCP* d0 = dev();
    auto t = table(d0);
    CModbusOrder* order = addCommand(*t, d0, {23, 10, 4, 20, 3});
    ASSERT_TRUE(order);
    COrderParamWidget p(param(), order, nullptr);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("指令参数"));
    EXPECT_EQ(p.titleLabel()->text(), order->getOrderName());
    EXPECT_EQ(p.currentOrder(), order->getOrderName());
    t->setCurrentIndex(t->tableModel()->index(0, 0));
    t->fillDialogFromRow(&p);
    p.connectDataChange();
    ModbusOrderParam before;
    p.getOrderParam(before);
    EXPECT_EQ(before.readOffset, 10u);
    EXPECT_EQ(before.readLength, 4);
    EXPECT_EQ(before.writeOffset, 20u);
    EXPECT_EQ(before.writeLength, 3u);
    EXPECT_EQ(before.cycleTime, 100u);
    EXPECT_STREQ(before.trigType, vp::local8::encode(QStringLiteral("循环")).constData());
    EXPECT_FALSE(p.isWindowModified());
    EXPECT_FALSE(p.isLengthChanged());
    saveScreenshot(&p, QStringLiteral("modbus_order_param_dialog"));
    p.SlotOk();
    EXPECT_EQ(p.result(), int(QDialog::Rejected));
    p.readOffsetBox()->setValue(11);
    EXPECT_TRUE(p.isWindowModified());
    EXPECT_FALSE(p.isLengthChanged());
    p.writeLengthBox()->setValue(5);
    EXPECT_TRUE(p.isLengthChanged());
    p.writeLengthBox()->setValue(3);
    EXPECT_FALSE(p.isLengthChanged());
    p.readLengthBox()->setValue(6);
    EXPECT_TRUE(p.isLengthChanged());
    ModbusOrderParam after;
    p.getOrderParam(after);
    EXPECT_FALSE(SameOrderDialogValues(before, after));
    EXPECT_TRUE(SameOrderDialogValues(before, before));
    p.SlotOk();
    EXPECT_EQ(p.result(), int(QDialog::Accepted));
    // A command the catalog no longer names: nothing to edit.
    order->accessText = QStringLiteral("Gone");
    COrderParamWidget gone(param(), order, nullptr);
    EXPECT_EQ(gone.currentOrder(), QString());
    EXPECT_FALSE(gone.readOffsetBox()->isEnabled());
    EXPECT_FALSE(gone.trigTypeBox()->isEnabled());
    gone.setWindowModified(true);
    ui->expectMessage(QStringLiteral("请选择要添加的指令！"), vp::ui::Ok);
    gone.SlotOk();
}
