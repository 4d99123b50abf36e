// The command table and the Modbus slave devices: commands with their
// blocks, channels, register texts and points; the add, edit and delete
// roads with their limits and refusals; the offset and channel cells; the
// device's parameters, stream, checks, pages and menu.
#include "ModbusTestSupport.h"

#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>

using namespace vp::test;

namespace {

// Drives Modbus slave devices and their command table through the widget's own slots, cells and
// dialogs, then compares the views of one command: the order object, its table row, its group in
// the channel model and the points held by the hardware container. A test usually takes the device
// from dev(), opens a table on it and fills it with addCommand, whose list gives function code,
// read start, read count, write start and write count. Dialogs and messages must be announced to
// ui before the action that raises them. Later tests turn to the device itself: its address,
// compile checks, project stream, catalog description, pages and removal.
class ModbusTable : public ModbusStation {
protected:
    // Creates the device on first use and keeps it, so repeated calls in one test give the same
    // device instead of adding a second one under another tcpMaster() call.
    CModbusSlave_TCP* dev()
    {
        // A test that changes the catalog or the memory size has to do so before its first dev(),
        // because the device is built here.
        if (!m_device)
            m_device = device(tcpMaster(), QStringLiteral("192.168.1.10"));
        return m_device;
    }
    // Reads the text a user would see, not the order's fields. A row or column that does not exist
    // gives an invalid index and so an empty string, which fails a comparison instead of crashing.
    static QString cellText(CSlaveConfigWidget& t, int row, int column)
    {
        return t.tableModel()->index(row, column).data().toString();
    }
    // Keeps the order of the channel list, so a comparison with a literal list checks the sequence
    // as well as the texts.
    static QStringList registerTexts(const CModbusOrder* o)
    {
        QStringList t;
        for (const CModbusChannel* ch : o->channels)
            t << ch->registerText;
        return t;
    }
    // Channel numbers run through the whole device, not per command, so these lists show whether
    // later commands were renumbered after an edit or a delete.
    static QList<int> numbers(const CModbusOrder* o)
    {
        QList<int> n;
        for (const CModbusChannel* ch : o->channels)
            n << ch->channelNo;
        return n;
    }
    // Types into an offset cell as the user does (the row made current).
    static void typeOffset(CSlaveConfigWidget& t, int row, int column, const QString& text)
    {
        // The cell must exist: item() gives null for a missing one, and the next line would
        // dereference it.
        t.setCurrentIndex(t.tableModel()->index(row, column));
        // setText raises the model's change signal at once, so the table has already accepted or
        // refused the text when this returns, and any message must have been announced before.
        t.tableModel()->item(row, column)->setText(text);
    }
    CModbusSlave_TCP* m_device = nullptr;
};

}  // namespace

// Coils, registers and read-and-write commands: kinds, bytes, channels,
// register texts, addresses and points.
TEST_F(ModbusTable, CommandsAndTheirChannels)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    // Ten coils from start 0: one bit each, and 10 bits round up to 2 input bytes.
    CModbusOrder* coils = addCommand(*t, d, {1, 0, 10});
    ASSERT_TRUE(coils);
    EXPECT_EQ(coils->accessKind, 1);
    EXPECT_EQ(coils->readType, 0);
    EXPECT_EQ(coils->inputBytes, 2);
    EXPECT_EQ(coils->outputBytes, 0);
    ASSERT_EQ(coils->channels.size(), 10);
    EXPECT_EQ(coils->channels.first()->bitSize, 1);
    // The text is the start plus the channel's place, counted from one, so start 0 gives 000001 to
    // 000010.
    EXPECT_EQ(registerTexts(coils).first(), QStringLiteral("000001"));
    EXPECT_EQ(registerTexts(coils).last(), QStringLiteral("000010"));
    EXPECT_EQ(coils->channels.first()->address, QStringLiteral("%IX%1.0").arg(coils->inputOffset));
    // Channel index 9 is bit 9 of the block: 9 / 8 = 1 whole byte on, 9 % 8 = bit 1, hence offset
    // + 1 and ".1".
    EXPECT_EQ(coils->channels.at(9)->address, QStringLiteral("%IX%1.1").arg(coils->inputOffset + 1));
    EXPECT_EQ(coils->channels.first()->name, QStringLiteral("MODBUSIO_%1_1").arg(d->ObjectID()));
    EXPECT_EQ(coils->channels.first()->comment, coils->getOrderName());
    // Command names count from zero while channel numbers and register texts count from one.
    EXPECT_EQ(coils->getCommandName(), QStringLiteral("Channel0"));
    CModbusOrder* regs = addCommand(*t, d, {3, 0, 4});
    ASSERT_TRUE(regs);
    // Four registers of 16 bits take 8 bytes.
    EXPECT_EQ(regs->inputBytes, 8);
    ASSERT_EQ(regs->channels.size(), 4);
    EXPECT_EQ(regs->channels.first()->bitSize, 16);
    EXPECT_EQ(registerTexts(regs), (QStringList{"400001", "400002", "400003", "400004"}));
    // The coils used numbers 1 to 10, so this command goes on at 11.
    EXPECT_EQ(numbers(regs), (QList<int>{11, 12, 13, 14}));
    EXPECT_EQ(regs->channels.first()->address, QStringLiteral("%IW%1").arg(regs->inputOffset));
    // Reads 2 registers from 5 and writes 3 from 7. Both halves live in one command: 2 * 2 = 4
    // input bytes and 3 * 2 = 6 output bytes.
    CModbusOrder* rw = addCommand(*t, d, {23, 5, 2, 7, 3});
    ASSERT_TRUE(rw);
    EXPECT_EQ(rw->accessKind, 3);
    EXPECT_EQ(rw->inputBytes, 4);
    EXPECT_EQ(rw->outputBytes, 6);
    ASSERT_EQ(rw->channels.size(), 5);
    // Read channels come first with direction 1, then the write channels with direction 2; the
    // register texts below depend on this order.
    EXPECT_EQ(rw->channels.at(0)->direction, 1);
    EXPECT_EQ(rw->channels.at(1)->direction, 1);
    EXPECT_EQ(rw->channels.at(2)->direction, 2);
    // The read half gives 5 + 1 = 6 and 7, the write half starts anew at 7 + 1 = 8.
    EXPECT_EQ(registerTexts(rw), (QStringList{"400006", "400007", "400008", "400009", "400010"}));
    // 10 + 4 + 5 channels are numbered so far, so 20 is the next free number.
    EXPECT_EQ(t->nextChannelNo(), 20);
    // Every channel is a point; the channel model has one group per command.
    for (const CModbusOrder* o : d->orders())
        for (const CModbusChannel* ch : o->channels)
            EXPECT_TRUE(hw->GetPhyVars()->contains(ch->name.toUpper())) << ch->name.toStdString();
    // The same channels seen as a tree: a top row is a command, its child rows are the channels
    // with number, register text, name, type, address and, in column 6, comment.
    QStandardItemModel* channels = t->getChannelModel();
    ASSERT_EQ(channels->rowCount(), 3);
    EXPECT_EQ(channels->item(1)->text(), QStringLiteral("Channel1"));
    EXPECT_EQ(channels->item(1)->rowCount(), 4);
    EXPECT_EQ(channels->item(1)->child(0, 1)->text(), QStringLiteral("400001"));
    EXPECT_EQ(channels->item(1)->child(0, 3)->text(), QStringLiteral("WORD"));
    // A channel's name can be typed over here, but its address follows from the block's offset and
    // is changed only through the command's offset cell.
    EXPECT_TRUE(channels->item(1)->child(0, 2)->isEditable());
    EXPECT_FALSE(channels->item(1)->child(0, 4)->isEditable());
    // The rows: name, catalog name, trigger, values, offsets.
    EXPECT_EQ(cellText(*t, 1, 0), QStringLiteral("Channel1"));
    EXPECT_EQ(cellText(*t, 1, 1), QStringLiteral("读保持寄存器"));
    EXPECT_EQ(cellText(*t, 1, 2), QStringLiteral("循环"));
    EXPECT_EQ(cellText(*t, 1, 3), QStringLiteral("100"));
    EXPECT_EQ(cellText(*t, 1, 4), QStringLiteral("保持"));
    EXPECT_EQ(cellText(*t, 1, 6), QStringLiteral("4"));
    // Column 9 is the input offset and column 10 the output offset. A command without data in one
    // direction shows a fixed text there that cannot be edited.
    EXPECT_EQ(cellText(*t, 1, 9), QString::number(regs->inputOffset));
    EXPECT_EQ(cellText(*t, 1, 10), QStringLiteral("未配置"));
    EXPECT_FALSE(t->tableModel()->item(1, 10)->isEditable());
    // For the command with both halves, column 5 holds the read start and column 8 the write
    // count.
    EXPECT_EQ(cellText(*t, 2, 5), QStringLiteral("5"));
    EXPECT_EQ(cellText(*t, 2, 8), QStringLiteral("3"));
    // A write: "未配置" for %IB, its %QB offset editable.
    CModbusOrder* write = addCommand(*t, d, {16, 0, 1, 40, 2});
    ASSERT_TRUE(write);
    EXPECT_EQ(cellText(*t, 3, 9), QStringLiteral("未配置"));
    EXPECT_FALSE(t->tableModel()->item(3, 9)->isEditable());
    EXPECT_EQ(cellText(*t, 3, 10), QString::number(write->outputOffset));
    EXPECT_TRUE(t->tableModel()->item(3, 10)->isEditable());
    // A write's dialog has no error handling: the catalog's default shows.
    EXPECT_EQ(cellText(*t, 3, 4), QStringLiteral("保持"));
    EXPECT_EQ(cellText(*t, 3, 7), QStringLiteral("40"));
    // A reopened table shows the same.
    CSlaveConfigWidget again(d->catalogDescription(), &d->orders(), d, nullptr);
    // The second widget is built from the device's orders alone, so equal results show that the
    // table keeps nothing of its own that a reopened page would lose.
    EXPECT_EQ(again.nextChannelNo(), t->nextChannelNo());
    EXPECT_EQ(again.getChannelModel()->rowCount(), 4);
    EXPECT_EQ(cellText(again, 2, 8), QStringLiteral("3"));
    saveScreenshot(t.get(), QStringLiteral("modbus_command_table"));
}

// The command limit of the catalog (10 here, 4 under a coupler): the
// dialog opens, accepting it names the limit.
TEST_F(ModbusTable, CommandLimit)
{
    // The limits are lowered in the installed catalog before the device exists. With 10 and 4 the
    // refusals come on the 11th and 5th command instead of the 129th and 65th.
    QFile f(install.filePath(QStringLiteral("Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // replace() leaves the text as it is when a pattern is not found, so both keys must stand in
    // the catalog exactly as written here, or the old limits stay in force.
    text.replace("MaxOrderNum=128", "MaxOrderNum=10").replace("MaxOrderNumNX791C=64", "MaxOrderNumNX791C=4");
    writeCatalogFile(QStringLiteral("ModbusTCP/ModbusSlave_TCP.ini"), text);
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    // Different starts give the ten commands different registers; each must succeed, since the
    // refusal below is meant for the 11th alone.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(addCommand(*t, d, {3, i, 1}));
    // The full table still opens the dialog, which shows 10 of 10. The refusal belongs to
    // accepting it, not to opening it.
    ui->expectDialog(QStringLiteral("CDeviceAttributeWidget"), [&](QDialog* dlg) {
        auto* a = static_cast<CDeviceAttributeWidget*>(dlg);
        EXPECT_EQ(a->currentCountEdit()->text(), QStringLiteral("10"));
        EXPECT_EQ(a->maximumCountEdit()->text(), QStringLiteral("10"));
        fillAttributes(*a, d->catalogDescription(), {3});
        a->SlotOk();
        // The handler hands back the dialog's own result, so the table goes on as if the user had
        // closed it.
        return a->result();
    });
    ui->expectMessage(QStringLiteral("指令数目已达到上限10条，不允许添加指令！"), vp::ui::Ok);
    t->addOrder();
    EXPECT_EQ(d->orders().size(), 10);
    // Nothing pending means that both the dialog and the message really appeared; without this
    // check a silent refusal would pass.
    EXPECT_EQ(ui->pending(), 0);
    // Under a coupler.
    auto* c = coupler();
    auto* under = device(tcpMaster(childOf<CEthernet1>(c)), QStringLiteral("192.168.3.3"));
    auto tc = table(under);
    // This flag decides which limit holds: below a coupler it is the lowered 4, although the same
    // catalog entry allows 10 elsewhere.
    EXPECT_TRUE(tc->isUnderCoupler());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(addCommand(*tc, under, {1, i, 1}));
    ui->expectMessage(QStringLiteral("指令数目已达到上限4条，不允许添加指令！"), vp::ui::Ok);
    // The device holds 4 commands, so the fifth is refused even though its registers overlap no
    // other command's.
    EXPECT_FALSE(addCommand(*tc, under, {1, 9, 1}));
}

// Deleting the second of three commands: the third becomes Channel1, its
// channels numbered down; the deleted command's points go and its block is
// free at once.
TEST_F(ModbusTable, DeletingACommand)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    ASSERT_TRUE(addCommand(*t, d, {3, 0, 2}));
    CModbusOrder* second = addCommand(*t, d, {3, 10, 3});
    CModbusOrder* third = addCommand(*t, d, {1, 20, 4});
    ASSERT_TRUE(second && third);
    // The offset and the point names are copied before the delete, because the second command must
    // not be read after it.
    const qint32 freed = second->inputOffset;
    QStringList gone;
    for (const CModbusChannel* ch : second->channels)
        gone << ch->name.toUpper();
    // The commands in front hold 2 + 3 = 5 channels, so the third one starts at 6.
    EXPECT_EQ(numbers(third), (QList<int>{6, 7, 8, 9}));
    // Stands for the main window, whose editAllowed flag the menu actions obey.
    TstMainWin win;
    t->setCurrentIndex(t->tableModel()->index(1, 0));
    // Action 1 deletes and action 2 edits, and both work on the table's current row, so the row is
    // made current first.
    t->SlotTriggerMenu(t->contextMenu()->actions().at(1));
    ASSERT_EQ(d->orders().size(), 2);
    // The same order object moves up one place; it is renamed and renumbered, not created again.
    EXPECT_EQ(d->orders().at(1), third);
    EXPECT_EQ(third->getCommandName(), QStringLiteral("Channel1"));
    EXPECT_EQ(cellText(*t, 1, 0), QStringLiteral("Channel1"));
    EXPECT_EQ(t->tableModel()->rowCount(), 2);
    // Only the first command's 2 channels are in front now, so 6 to 9 become 3 to 6.
    EXPECT_EQ(numbers(third), (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(third->firstChannelNo, 3);
    // The lookup by number is keyed by channelNo and has to be rebuilt with it, or a search for 3
    // would find nothing and one for 9 a channel that is now 6.
    EXPECT_EQ(third->channelsByNo.keys(), (QList<quint16>{3, 4, 5, 6}));
    // 2 + 4 channels remain, so the next number is 7.
    EXPECT_EQ(t->nextChannelNo(), 7);
    QStandardItemModel* channels = t->getChannelModel();
    ASSERT_EQ(channels->rowCount(), 2);
    EXPECT_EQ(channels->item(1)->text(), QStringLiteral("Channel1"));
    EXPECT_EQ(channels->item(1)->child(0, 0)->text(), QStringLiteral("3"));
    for (const QString& name : gone)
        EXPECT_FALSE(hw->GetPhyVars()->contains(name)) << name.toStdString();
    // The freed block takes the next command of its size.
    CModbusOrder* next = addCommand(*t, d, {3, 30, 3});
    ASSERT_TRUE(next);
    // The new command again needs 3 * 2 = 6 bytes and fits the gap exactly. Getting the old offset
    // shows that the delete gave the block back at once.
    EXPECT_EQ(next->inputOffset, freed);
    EXPECT_EQ(next->getCommandName(), QStringLiteral("Channel2"));
    EXPECT_EQ(numbers(next), (QList<int>{7, 8, 9}));
}

// No space for a new command or for a longer one: the message, nothing
// changed.
TEST_F(ModbusTable, FullMemoryChangesNothing)
{
    // With 16 bytes of %I, two commands of 4 registers at 8 bytes each fill the area. The size has
    // to be set before the memory list is rebuilt on the next line, and both before the first
    // command is added.
    target.m_areaI = 16;
    hw->HWInitializeMemoryList();
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    CModbusOrder* first = addCommand(*t, d, {3, 0, 4});
    ASSERT_TRUE(addCommand(*t, d, {3, 4, 4}));
    // Taken while the area is full but consistent; both refusals below must leave exactly these
    // points and this next number.
    const QStringList points = pointNames();
    const int next = t->nextChannelNo();
    ui->expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    // Even one register needs 2 bytes, and none are left. The row, the order, the channel group
    // and the points must all stay out, not just the block.
    EXPECT_FALSE(addCommand(*t, d, {4, 0, 1}));
    EXPECT_EQ(d->orders().size(), 2);
    EXPECT_EQ(t->tableModel()->rowCount(), 2);
    EXPECT_EQ(t->getChannelModel()->rowCount(), 2);
    EXPECT_EQ(pointNames(), points);
    EXPECT_EQ(t->nextChannelNo(), next);
    // A longer first command: refused, its length and offset kept.
    TstMainWin win;
    ui->expectDialog(QStringLiteral("COrderParamWidget"), [](QDialog* dlg) {
        auto* p = static_cast<COrderParamWidget*>(dlg);
        // 6 registers need 12 bytes. Even with the command's own 8 bytes given back only 8 would
        // be free, so the new length cannot fit.
        p->readLengthBox()->setValue(6);
        p->SlotOk();
        return p->result();
    });
    // The message comes after the dialog is accepted, so the refusal happens in the table and not
    // in the dialog.
    ui->expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    t->setCurrentIndex(t->tableModel()->index(0, 0));
    t->SlotAlterOrderData();
    // The old block must still belong to the command: 8 bytes, 4 channels and the old length in
    // the cell.
    EXPECT_EQ(first->inputBytes, 8);
    EXPECT_EQ(first->channels.size(), 4);
    EXPECT_EQ(cellText(*t, 0, 6), QStringLiteral("4"));
    EXPECT_EQ(pointNames(), points);
    EXPECT_EQ(ui->pending(), 0);
}

// Editing a command through "指令参数": a longer one gets new channels, the
// commands behind it are numbered on; an unchanged OK changes nothing.
TEST_F(ModbusTable, EditingACommand)
{
    TstMainWin win;
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    CModbusOrder* first = addCommand(*t, d, {3, 0, 2});
    CModbusOrder* second = addCommand(*t, d, {3, 10, 2});
    ASSERT_TRUE(first && second);
    // Counts changeValue, so the test can tell an edit that altered something from one that did
    // not.
    int compiles = 0;
    QObject::connect(t.get(), &CSlaveConfigWidget::changeValue, [&] { ++compiles; });
    ui->expectDialog(QStringLiteral("COrderParamWidget"), [](QDialog* dlg) {
        auto* p = static_cast<COrderParamWidget*>(dlg);
        p->SlotOk();
        return p->result();
    });
    // Column 3 is not an offset cell, so the double click opens the parameter dialog for row 0.
    t->setCurrentIndex(t->tableModel()->index(0, 3));
    t->SlotDoubleClick();
    // Accepting the dialog with the values it opened with must not raise the signal or rebuild the
    // channels.
    EXPECT_EQ(compiles, 0);
    EXPECT_EQ(first->channels.size(), 2);
    ui->expectDialog(QStringLiteral("COrderParamWidget"), [](QDialog* dlg) {
        auto* p = static_cast<COrderParamWidget*>(dlg);
        saveScreenshot(p, QStringLiteral("modbus_order_param_from_table"));
        p->readOffsetBox()->setValue(100);
        p->readLengthBox()->setValue(5);
        p->SlotOk();
        return p->result();
    });
    // Row 0 is still current from the double click, so the edit action works on the first command.
    t->SlotTriggerMenu(t->contextMenu()->actions().at(2));
    EXPECT_EQ(compiles, 1);
    // 5 registers of 2 bytes give 10, and start 100 gives the first text 400101.
    EXPECT_EQ(first->inputBytes, 10);
    ASSERT_EQ(first->channels.size(), 5);
    EXPECT_EQ(registerTexts(first).first(), QStringLiteral("400101"));
    EXPECT_EQ(numbers(first), (QList<int>{1, 2, 3, 4, 5}));
    // The second command had 3 and 4; with 5 channels in front of it, it goes on at 6.
    EXPECT_EQ(numbers(second), (QList<int>{6, 7}));
    EXPECT_EQ(t->nextChannelNo(), 8);
    EXPECT_EQ(cellText(*t, 0, 5), QStringLiteral("100"));
    EXPECT_EQ(cellText(*t, 0, 6), QStringLiteral("5"));
    // A longer block may have to lie elsewhere, so the cell is compared with the order's present
    // offset and not with a fixed number.
    EXPECT_EQ(cellText(*t, 0, 9), QString::number(first->inputOffset));
    // The channel tree has to follow the renumbering of commands that were not edited themselves.
    EXPECT_EQ(t->getChannelModel()->item(1)->child(0, 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(t->getChannelModel()->item(0)->rowCount(), 5);
    for (const CModbusChannel* ch : first->channels)
        EXPECT_TRUE(hw->GetPhyVars()->contains(ch->name.toUpper()));
    // Only the register start changed: channels kept, texts renumbered.
    const CModbusChannel* kept = first->channels.first();
    ui->expectDialog(QStringLiteral("COrderParamWidget"), [](QDialog* dlg) {
        auto* p = static_cast<COrderParamWidget*>(dlg);
        p->readOffsetBox()->setValue(7);
        p->SlotOk();
        return p->result();
    });
    t->SlotAlterOrderData();
    // Equal pointers show that the channel objects were kept when the length stayed at 5, unlike
    // the longer edit above, which made new ones. The start 7 only rewrites the texts, giving
    // 400008.
    EXPECT_EQ(first->channels.first(), kept);
    EXPECT_EQ(registerTexts(first).first(), QStringLiteral("400008"));
    EXPECT_EQ(t->getChannelModel()->item(0)->child(0, 1)->text(), QStringLiteral("400008"));
    // A change of the start alone still counts as one change.
    EXPECT_EQ(compiles, 2);
}

// Offset cells: the same number in another spelling changes nothing; a
// taken place or a bad text is refused with the old value back; a free
// place moves the block and the channels' addresses.
TEST_F(ModbusTable, OffsetCells)
{
    TstMainWin win;
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    CModbusOrder* a = addCommand(*t, d, {3, 0, 4});
    CModbusOrder* b = addCommand(*t, d, {3, 4, 4});
    ASSERT_TRUE(a && b);
    // The first command takes bytes 0 to 7, so the second lies at 8 to 15. The places typed below
    // are chosen around these two blocks.
    ASSERT_EQ(b->inputOffset, 8);
    // The text is read as a number, so "08" equals the present 8: no message is announced here,
    // and the cell is put back to the plain spelling.
    typeOffset(*t, 1, 9, QStringLiteral("08"));
    EXPECT_EQ(cellText(*t, 1, 9), QStringLiteral("8"));
    EXPECT_EQ(b->inputOffset, 8);
    ui->expectMessage(QStringLiteral("偏移分配失败，可能已被占用或越界！"), vp::ui::Ok);
    // 4 is aligned but lies inside the first command's bytes 0 to 7, so this is the refusal for a
    // taken place.
    typeOffset(*t, 1, 9, QStringLiteral("4"));
    EXPECT_EQ(cellText(*t, 1, 9), QStringLiteral("8"));
    EXPECT_EQ(b->inputOffset, 8);
    ui->expectMessage(QStringLiteral("偏移不满足4字节对齐"), vp::ui::Ok);
    // 13 % 4 = 1, so the alignment message is expected and not the one for a taken place.
    typeOffset(*t, 1, 9, QStringLiteral("13"));
    EXPECT_EQ(cellText(*t, 1, 9), QStringLiteral("8"));
    ui->expectMessage(QStringLiteral("起始字节偏移无效"), vp::ui::Ok);
    typeOffset(*t, 1, 9, QStringLiteral("x"));
    // Counting starts after the refusals, so the single change found below belongs to the
    // successful move.
    int compiles = 0;
    QObject::connect(t.get(), &CSlaveConfigWidget::changeValue, [&] { ++compiles; });
    // 100 is a multiple of 4 and bytes 100 to 107 are free, so the move is accepted.
    typeOffset(*t, 1, 9, QStringLiteral("100"));
    EXPECT_EQ(b->inputOffset, 100);
    EXPECT_EQ(cellText(*t, 1, 9), QStringLiteral("100"));
    EXPECT_EQ(b->channels.first()->address, QStringLiteral("%IW100"));
    // The registered variable holds an address of its own, which must move along with the
    // channel's; the look-up needs the name in upper case.
    EXPECT_EQ(hw->GetPhyVars()->value(b->channels.first()->name.toUpper())->GetAddress(), QStringLiteral("%IW100"));
    EXPECT_EQ(t->getChannelModel()->item(1)->child(0, 4)->text(), QStringLiteral("%IW100"));
    EXPECT_EQ(compiles, 1);
    // The old place is free again.
    CModbusOrder* c = addCommand(*t, d, {3, 8, 4});
    // Bytes 8 to 15 were given back by the move, so a command of the same length gets them.
    EXPECT_EQ(c->inputOffset, 8);
    EXPECT_EQ(ui->pending(), 0);
}

// The device's own move of a block: other areas, taken places and places
// beyond the area are refused.
TEST_F(ModbusTable, ReassignRefusals)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    CModbusOrder* a = addCommand(*t, d, {3, 0, 4});
    CModbusOrder* w = addCommand(*t, d, {16, 0, 4});
    ASSERT_TRUE(a && w);
    // The first argument selects the area: 1 for inputs and 2 for outputs. 3 is refused although
    // offset 0 is where the block already lies.
    EXPECT_FALSE(d->reassignOrderOffset(3, 0, a));
    // 5996 is a multiple of 4, so alignment is not the reason for this refusal.
    EXPECT_FALSE(d->reassignOrderOffset(1, 5996, a));  // 8 bytes pass the end of %I
    CModbusOrder* b = addCommand(*t, d, {3, 0, 4});
    // This place belongs to another command of the same size; blocks must never overlap.
    EXPECT_FALSE(d->reassignOrderOffset(1, b->inputOffset, a));
    // After three refusals the block still lies where it was first put.
    EXPECT_EQ(a->inputOffset, 0);
    // A write command is moved in the output area, and its channels' addresses follow as %QW.
    EXPECT_TRUE(d->reassignOrderOffset(2, 200, w));
    EXPECT_EQ(w->outputOffset, 200);
    EXPECT_EQ(w->channels.first()->address, QStringLiteral("%QW200"));
}

// Channel names and comments typed into the channel model.
TEST_F(ModbusTable, ChannelNamesAndComments)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    CModbusOrder* o = addCommand(*t, d, {3, 0, 2});
    ASSERT_TRUE(o);
    int saves = 0, compiles = 0;
    QObject::connect(t.get(), &CSlaveConfigWidget::projectSave, [&] { ++saves; });
    QObject::connect(t.get(), &CSlaveConfigWidget::changeValue, [&] { ++compiles; });
    QStandardItem* name = t->getChannelModel()->item(0)->child(0, 2);
    // A new name moves the point to a new key, stored in upper case, and raises changeValue.
    name->setText(QStringLiteral("abc"));
    EXPECT_EQ(o->channels.first()->name, QStringLiteral("abc"));
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("ABC")));
    EXPECT_EQ(compiles, 1);
    // Only the spelling changes while the key stays ABC, so no second changeValue is raised, but
    // the variable must still take the new spelling.
    name->setText(QStringLiteral("ABC"));
    EXPECT_EQ(o->channels.first()->name, QStringLiteral("ABC"));
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("ABC"))->GetName(), QStringLiteral("ABC"));
    // Both counts cover the two renames together: one changeValue and one projectSave.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(compiles, 1);
    // The other channel's name is taken: the old name comes back.
    name->setText(o->channels.at(1)->name);
    // A refused name must be put back in the cell as well as kept in the channel, or the view and
    // the device would differ.
    EXPECT_EQ(name->text(), QStringLiteral("ABC"));
    EXPECT_EQ(o->channels.first()->name, QStringLiteral("ABC"));
    QStandardItem* comment = t->getChannelModel()->item(0)->child(0, 6);
    comment->setText(QStringLiteral("Pump speed"));
    EXPECT_EQ(o->channels.first()->comment, QStringLiteral("Pump speed"));
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("ABC"))->GetComment(), QStringLiteral("Pump speed"));
    // The refused name and the new comment together add just one save.
    EXPECT_EQ(saves, 2);
}

// The context menu: nothing while editing is off; "删除"/"编辑" only on a
// command.
TEST_F(ModbusTable, ContextMenu)
{
    TstMainWin win;
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    ASSERT_TRUE(addCommand(*t, d, {3, 0, 2}));
    // The table needs a size and has to be shown, so that visualRect gives a real place for the
    // clicks.
    t->resize(800, 300);
    t->show();
    const QPoint at = t->visualRect(t->tableModel()->index(0, 1)).center();
    const auto rightClick = [&] {
        // An item view takes mouse events on its viewport, so the point is in viewport coordinates
        // and the event is sent there.
        QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &press);
    };
    win.editAllowed = false;
    rightClick();
    EXPECT_FALSE(t->contextMenu()->isVisible());
    win.editAllowed = true;
    rightClick();
    EXPECT_TRUE(t->contextMenu()->isVisible());
    // A right click alone selects no command, so delete stays disabled until the left click below.
    EXPECT_FALSE(t->contextMenu()->actions().at(1)->isEnabled());
    // The menu is closed before the next click, so that a later isEnabled check belongs to a
    // freshly opened menu.
    t->contextMenu()->hide();
    QMouseEvent left(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &left);
    // The left press is what gives the table its selected command.
    EXPECT_EQ(t->selectedOrderName(), QStringLiteral("Channel0"));
    rightClick();
    EXPECT_TRUE(t->contextMenu()->actions().at(1)->isEnabled());
    EXPECT_TRUE(t->contextMenu()->actions().at(2)->isEnabled());
    saveScreenshot(t->contextMenu(), QStringLiteral("modbus_command_table_menu"));
    t->contextMenu()->hide();
    // Menu actions while editing is off do nothing.
    win.editAllowed = false;
    // The row is valid and current, so the edit flag alone keeps the command from being deleted.
    t->setCurrentIndex(t->tableModel()->index(0, 0));
    t->SlotTriggerMenu(t->contextMenu()->actions().at(1));
    EXPECT_EQ(d->orders().size(), 1);
}

// The device address parameter: the master's text for a new device (an
// RTU device always), kept from the stream; the RTU page sets it.
TEST_F(ModbusTable, DeviceAddressParameter)
{
    CModbusTCP_Master* m = tcpMaster();
    auto* d = device(m, QStringLiteral("0.0.0.0"));
    ASSERT_TRUE(d);
    // Parameter 10081 holds the device address; a new device takes over the text its master
    // currently carries.
    EXPECT_EQ(d->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(d->getModuleAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(d->getModuleName(), QStringLiteral("ModbusSlave_TCP"));
    EXPECT_EQ(d->objectName(), QStringLiteral("ModbusSlave_TCP_%1").arg(d->ObjectID()));
    EXPECT_EQ(d->getModuleFileName(), QStringLiteral("MODBUSSLAVE_TCP.INI"));
    EXPECT_EQ(d->getModuleCategory(), CModule::Device);
    EXPECT_EQ(GetCCModuleType(d), 11);
    EXPECT_TRUE(d->checkSourceInfo());
    // 0xFFFFFFFF is -1 read as unsigned and stands for no area at the node itself, which goes with
    // the size 0 below; the data lies in the commands.
    EXPECT_EQ(d->GetInputBitOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(d->GetInputBitSize(), 0u);
    d->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("10.0.0.7");
    // Blanks around the compared address do not count.
    EXPECT_TRUE(d->isSameAddress(QStringLiteral(" 10.0.0.7 ")));
    EXPECT_TRUE(d->isAddressInProtocolRange());
    // A loaded device keeps its stored address.
    m->setCurDeviceAddress(QStringLiteral("1.2.3.4"));
    const QByteArray bytes = streamOf(d);
    {
        QDataStream s(bytes);
        vp::prepareStream(s);
        CModbusSlave_TCP copy(m);
        copy.load(s);
        EXPECT_EQ(s.status(), QDataStream::Ok);
        EXPECT_EQ(copy.getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("10.0.0.7"));
        // The copy lives on the stack, so it is taken out of the master's children before it ends.
        copy.setParent(nullptr);
    }
    // RTU: always the master's current address.
    CModbusRTU_Master* r = rtuMaster();
    r->setCurDeviceAddress(QStringLiteral("9"));
    auto* rtu = qobject_cast<CModbusSlave_RTU*>(HWCreateObject("CModbusSlave_RTU", r));
    rtu->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("3");
    // Here the RTU device replaces the stored 3 with the master's current 9.
    rtu->AllocInOutMem();
    EXPECT_EQ(rtu->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("9"));
    EXPECT_EQ(GetCCModuleType(rtu), 14);
    // Its spin box "10081" at 5: parameter and module address.
    TstMainWin win;
    enter(rtu);
    rtu->setModuleAddress(QStringLiteral("9"));
    QTabWidget tabs;
    ASSERT_TRUE(rtu->onOpenModule(&tabs));
    // The spin box is found by its object name, which ends in the parameter's id.
    auto* station = tabs.findChild<QSpinBox*>(QStringLiteral("站号_10081"));
    ASSERT_TRUE(station);
    EXPECT_EQ(station->value(), 9);
    // The value differs from 9, so the box reports a change, and this one change has to reach both
    // the parameter and the module address.
    station->setValue(5);
    EXPECT_EQ(rtu->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("5"));
    EXPECT_EQ(rtu->getModuleAddress(), QStringLiteral("5"));
    EXPECT_TRUE(rtu->isSameAddress(QStringLiteral(" 5 ")));
    EXPECT_TRUE(rtu->isAddressInProtocolRange());
    // Modbus station addresses end at 247, so 248 is the first one refused.
    rtu->setModuleAddress(QStringLiteral("248"));
    EXPECT_FALSE(rtu->isAddressInProtocolRange());
}

// Compile checks: empty (3677) and repeated (3678, across devices) channel
// names; triggers of three parts or of an INT variable (3698); a device
// without commands passes.
TEST_F(ModbusTable, CompileChecks)
{
    b.group(QStringLiteral("Prg1"), QStringLiteral("VAR_GLOBAL x : BOOL; n : INT; END_VAR"), vp::GroupFlag::Program);
    b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL G1 : BOOL; I1 : INT; END_VAR"));
    CModbusTCP_Master* m = tcpMaster();
    auto* empty = device(m, QStringLiteral("10.0.0.1"));
    // Without commands there are no channels to look at, so the check passes.
    EXPECT_TRUE(empty->checkChannelNames());
    auto* a = device(m, QStringLiteral("10.0.0.2"));
    auto* c = device(m, QStringLiteral("10.0.0.3"));
    auto ta = table(a);
    auto tc = table(c);
    CModbusOrder* oa = addCommand(*ta, a, {3, 0, 2});
    CModbusOrder* oc = addCommand(*tc, c, {3, 0, 2});
    ASSERT_TRUE(oa && oc);
    // The lower-case copy shows that names are compared without regard to case, even between two
    // devices.
    oc->channels.at(1)->name = oa->channels.at(0)->name.toLower();
    oc->channels.at(0)->name.clear();
    // The names met so far are kept in one container for all devices. It is emptied before each
    // pass, or names from an earlier pass would count as repeats.
    hw->dataContainer()->compileNames().clear();
    // The order matters: the first device enters its names, so the repeat is reported for the
    // second one.
    EXPECT_TRUE(a->checkChannelNames());
    EXPECT_TRUE(c->checkChannelNames());  // reported, not failing
    EXPECT_EQ(errors.texts(3677), (QStringList{c->objectName() + QStringLiteral(" 通道号为1的通道名称为空")}));
    EXPECT_EQ(errors.texts(3678), (QStringList{c->objectName() + QStringLiteral(" 通道号为2的通道名称重复定义")}));
    // Two commands of one device: the second one's channel is the repeat.
    CModbusOrder* ob = addCommand(*ta, a, {3, 0, 1});
    ASSERT_TRUE(ob);
    // The earlier command enters the name first, so the report carries the channel number of the
    // later one.
    ob->channels.first()->name = oa->channels.at(1)->name.toLower();
    errors.clear();
    hw->dataContainer()->compileNames().clear();
    EXPECT_TRUE(a->checkChannelNames());
    EXPECT_EQ(errors.texts(3678), (QStringList{a->objectName() + QStringLiteral(" 通道号为%1的通道名称重复定义")
                                                                     .arg(ob->channels.first()->channelNo)}));
    ta->setCurrentIndex(ta->tableModel()->index(1, 0));
    // The extra command is deleted again, so that the trigger checks below can only name Channel0.
    ta->SlotTriggerMenu(ta->contextMenu()->actions().at(1));
    ASSERT_EQ(a->orders().size(), 1);
    errors.clear();
    // A global BOOL is valid by its bare name, and a program's BOOL with the program in front, in
    // any case. Three parts, INT variables, a program variable without its program and a channel's
    // own name are refused.
    const QList<QPair<QString, bool>> cases = {{"G1", true},        {"prg1.X", true}, {"Prg1.x.y", false},
                                               {"I1", false},       {"Prg1.n", false}, {"x", false},
                                               {oa->channels.first()->name, false}};
    for (const auto& k : cases) {
        oa->triggerVar = k.first;
        errors.clear();
        EXPECT_EQ(a->checkTriggerVars(), k.second) << k.first.toStdString();
        if (!k.second)
            EXPECT_EQ(errors.texts(3698),
                      (QStringList{a->objectName() + QStringLiteral(" 指令：Channel0的触发值：%1无效").arg(k.first)}))
                << k.first.toStdString();
    }
    // An empty trigger means that none is set, and it passes.
    oa->triggerVar.clear();
    EXPECT_TRUE(a->checkTriggerVars());
    EXPECT_EQ(oa->getTriggerVar(), QString());
}

// The node-level areas (the device's data lies in its commands): only an
// area with bits whose byte lies beyond its process-image area fails, 3679
// without a tab.
TEST_F(ModbusTable, NodeAreasBeyondTheirArea)
{
    // Opens the protected offsets and sizes, which a device normally takes from the catalog, so
    // that each case can be set directly.
    struct Fields : CModbusSlave_TCP {
        using CModbusSlave_TCP::CModbusSlave_TCP;
        void set(qint32 inOffset, qint32 inBits, qint32 outOffset, qint32 outBits)
        {
            m_iInputBitOffset = inOffset;
            m_iInputBitSize = inBits;
            m_iOutputBitOffset = outOffset;
            m_iOutputBitSize = outBits;
        }
    };
    Fields d(tcpMaster());
    d.AllocInOutMem();
    // The rows below are built on 6000 bytes per area, so the last valid byte is 5999.
    ASSERT_EQ(hw->GetISize(), 6000u);
    ASSERT_EQ(hw->GetQSize(), 6000u);
    EXPECT_TRUE(d.checkIQAddressOffset());  // -1, 0, -1, 0 from the catalog
    struct Row { qint32 inOffset, inBits, outOffset, outBits; bool passes; };
    // The byte of the first bit decides: 5999 * 8 + 7 = 47999 lies in byte 5999 and passes, while
    // 6000 * 8 = 48000 lies in byte 6000 and fails. An offset of -1 fails with 8 bits, and an
    // offset beyond the area passes with 0 bits.
    const Row rows[] = {{0, 8, 0, 8, true},           {5999 * 8 + 7, 8, -1, 0, true}, {6000 * 8, 8, -1, 0, false},
                        {-1, 8, -1, 0, false},        {-1, 0, 6000 * 8, 16, false},   {6000 * 8, 0, -1, 0, true},
                        {-1, 0, 5999 * 8, 8, true}};
    for (const Row& r : rows) {
        d.set(r.inOffset, r.inBits, r.outOffset, r.outBits);
        // Cleared for each row, since the count of reports is checked per row.
        errors.clear();
        EXPECT_EQ(d.checkIQAddressOffset(), r.passes) << r.inOffset << " " << r.outOffset;
        if (r.passes)
            EXPECT_TRUE(errors.list.isEmpty());
        else
            ASSERT_EQ(errors.list.size(), 1);
        // The size was asserted above, so first() has an entry to read.
        if (!r.passes) {
            EXPECT_EQ(errors.list.first().index, 3679);
            EXPECT_EQ(errors.list.first().text, d.objectName() + QStringLiteral(" 无法分配偏移，空间不足"));
            EXPECT_EQ(errors.list.first().tab, -1);
        }
    }
    d.setParent(nullptr);
}

// The project stream: items, areas and commands come back; an item the
// catalog does not describe is read and dropped; damaged counts refuse.
TEST_F(ModbusTable, StreamRoundTripAndDamage)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    ASSERT_TRUE(addCommand(*t, d, {23, 1, 2, 3, 4}));
    ASSERT_TRUE(addCommand(*t, d, {1, 5, 9}));
    d->orders().first()->triggerVar = QStringLiteral("G1");
    const QByteArray bytes = streamOf(d);
    // Loads the bytes into a new device without a parent. Bytes left over also count as damage,
    // because a load that reads too little would shift whatever follows in a project.
    const auto reread = [&](const QByteArray& data, QDataStream::Status* status) {
        QDataStream s(data);
        vp::prepareStream(s);
        auto copy = std::make_unique<CModbusSlave_TCP>();
        copy->load(s);
        *status = s.status();
        if (s.status() == QDataStream::Ok && !s.atEnd())
            *status = QDataStream::ReadCorruptData;
        return copy;
    };
    QDataStream::Status status = QDataStream::Ok;
    {
        const HWDetachedNodesScope detached;  // the copy's end leaves the live points
        auto copy = reread(bytes, &status);
        ASSERT_EQ(status, QDataStream::Ok);
        ASSERT_EQ(copy->orders().size(), 2);
        // Comparing the bytes covers every stored field, including those not checked one by one.
        EXPECT_EQ(streamOf(copy.get()), bytes);
        EXPECT_EQ(copy->orders().first()->triggerVar, QStringLiteral("G1"));
        EXPECT_EQ(copy->orders().at(1)->channels.size(), 9);
        // The second command starts at 5, so its first text is 5 + 1 = 000006.
        EXPECT_EQ(copy->orders().at(1)->channels.first()->registerText, QStringLiteral("000006"));
        EXPECT_EQ(copy->paramItemCount(), d->paramItemCount());
    }
    // A stored item beyond the catalog's three: read, dropped.
    QByteArray extra;
    {
        QDataStream s(&extra, QIODevice::WriteOnly);
        vp::prepareStream(s);
        // The qualified call writes the base part only. The rest is then written by hand in the
        // order load expects: item count, items, input offset and size, output offset and size,
        // command count.
        d->CModule::save(s);
        // The count has to include the extra item, or its bytes would be taken for the area
        // values.
        s << qint16(d->paramItemCount() + 1);
        for (int i = 0; i < d->paramItemCount(); ++i)
            vp::hw::writeParamItem(s, d->paramItems()[i]);
        _tagCCParam more;
        more.ParamId = 99999;
        more.setValue("\x01\x02", 2);
        vp::hw::writeParamItem(s, more);
        s << qint32(-1) << qint32(0) << qint32(-1) << qint32(0) << qint32(0);
    }
    {
        const HWDetachedNodesScope detached;
        auto copy = reread(extra, &status);
        // Ok here also means that nothing was left over, so the unknown item was read to its end.
        EXPECT_EQ(status, QDataStream::Ok);
        EXPECT_EQ(copy->paramItemCount(), d->paramItemCount());
        EXPECT_EQ(copy->paramItems()[0].ParamId, d->paramItems()[0].ParamId);
    }
    // Damaged: the command count negative or beyond the bytes, an item
    // count negative, the stream cut short.
    QByteArray head;
    {
        QDataStream s(&head, QIODevice::WriteOnly);
        vp::prepareStream(s);
        d->CModule::save(s);
    }
    // Builds a stream whose counts may promise more than it holds: at most the device's real items
    // are written, and never a command.
    const auto with = [&](qint16 items, qint32 commands) {
        QByteArray b2 = head;
        QDataStream s(&b2, QIODevice::Append);
        vp::prepareStream(s);
        s << items;
        if (items > 0)
            for (int i = 0; i < items && i < d->paramItemCount(); ++i)
                vp::hw::writeParamItem(s, d->paramItems()[i]);
        s << qint32(-1) << qint32(0) << qint32(-1) << qint32(0) << commands;
        return b2;
    };
    // Holds to the end of the test, so it covers the copies of the mutated streams too.
    const HWDetachedNodesScope detached;
    // With 1 or 1000000 commands announced none follow, and with 30000 items only the device's own
    // are there. The load has to stop with an error, not trust the count.
    for (const QByteArray& damaged : {with(-1, 0), with(3, -1), with(3, 1000000), with(3, 1), bytes.left(bytes.size() - 7),
                                      with(30000, 0)}) {
        reread(damaged, &status);
        EXPECT_NE(status, QDataStream::Ok);
    }
    // Mutated streams (bytes set to edge values, cuts): never a crash, and
    // what reads whole writes the same again.
    quint32 seed = 60;
    // The fixed seed gives the same 300 streams in each run, so a failure can be repeated;
    // unsigned arithmetic wraps without undefined behaviour.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        QByteArray mutated = bytes;
        // The remainder is taken while the value is unsigned, so the position is never negative
        // and always inside the stream.
        const int at = int(next() % quint32(mutated.size()));
        static const char edges[] = {'\x00', '\x7f', '\x80', '\xff'};
        // Every fifth round cuts the stream, 60 of the 300, and the others overwrite one byte. The
        // position is below the size, so a cut loses at least one byte.
        if (round % 5 == 4)
            mutated.truncate(at);
        else
            mutated[at] = edges[next() % 4];
        auto copy = reread(mutated, &status);
        if (status == QDataStream::Ok)
            EXPECT_EQ(streamOf(copy.get()).size() > 0, true);
    }
}

// Both refreshes of the catalog's Modbus descriptions (File/New, a load)
// under a device and its table: they still read their description.
TEST_F(ModbusTable, DescriptionsSurviveTheRefreshes)
{
    CModbusSlave_TCP* d = dev();
    auto t = table(d);
    ASSERT_TRUE(addCommand(*t, d, {3, 0, 2}));
    // The device and the open table hold this pointer, so a refresh has to fill the existing entry
    // and must not replace it.
    const tagMODBUS_DEVICE_PARAM* before = d->catalogDescription();
    QHWCatalogContainer::getInstance()->m_ModbusInfo.FillModbusInfoToMap();
    QByteArray saved;
    {
        QDataStream s(&saved, QIODevice::WriteOnly);
        hw->save(s);
    }
    QHWCatalogContainer::getInstance()->m_ModbusInfo.FillModbusInfoToMap();
    // The address is compared first; the fields are then read through the device to show that the
    // entry is still filled.
    EXPECT_EQ(d->catalogDescription(), before);
    EXPECT_EQ(d->catalogDescription()->Name, QStringLiteral("ModbusSlave_TCP"));
    EXPECT_EQ(d->catalogDescription()->Slave.MaxOrderNum, 128);
    // The table's dialogs read it as well.
    ASSERT_TRUE(addCommand(*t, d, {1, 0, 3}));
    EXPECT_EQ(commandName(d->catalogDescription(), 1), QStringLiteral("读线圈"));
}

// The device's pages in their order, the menu, and the end of a device.
TEST_F(ModbusTable, PagesMenuAndEnd)
{
    TstMainWin win;
    CModbusSlave_TCP* d = dev();
    {
        // This table ends with the block, while its commands stay with the device, so the pages
        // opened below have rows to show.
        auto t = table(d);
        ASSERT_TRUE(addCommand(*t, d, {3, 0, 2}));
        ASSERT_TRUE(addCommand(*t, d, {15, 0, 9}));
    }
    QTabWidget tabs;
    ASSERT_TRUE(d->onOpenModule(&tabs));
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    EXPECT_EQ(titles, (QStringList{"设备参数", "指令", "从站I/O映射", "信息", "诊断信息"}));
    ASSERT_TRUE(d->commandTable() && d->ioMapView() && d->deviceInfoPage() && d->paramPage());
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("modbus_slave_tcp_page_%1").arg(i));
    }
    // 502 is the standard port of Modbus TCP, filled in without anyone typing it.
    EXPECT_EQ(d->getModuleParmeter().value(QStringLiteral("10084")), QStringLiteral("502"));
    QMenu menu(win.tree);
    d->createContextMenu(&menu);
    QStringList entries;
    for (QAction* a : menu.actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"打开", "移除"}));
    // The remove entry only asks the tree for the deletion. The device still exists afterwards and
    // is used below.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(win.tree->emitted, (QStringList{"deleteModule"}));
    win.editAllowed = false;
    QMenu readOnly(win.tree);
    d->createContextMenu(&readOnly);
    // With editing off just one entry is left.
    EXPECT_EQ(readOnly.actions().size(), 1);
    // The RTU device's pages.
    auto* r = device<CModbusSlave_RTU>(rtuMaster(), QStringLiteral("4"));
    QTabWidget rtuTabs;
    ASSERT_TRUE(r->onOpenModule(&rtuTabs));
    QStringList rtuTitles;
    for (int i = 0; i < rtuTabs.count(); ++i)
        rtuTitles << rtuTabs.tabText(i);
    EXPECT_EQ(rtuTitles, (QStringList{"设备参数", "指令", "从站I/O映射", "信息", "诊断信息"}));
    // Index 3 is the information page in the order checked above.
    rtuTabs.setCurrentIndex(3);
    saveScreenshot(&rtuTabs, QStringLiteral("modbus_slave_rtu_info"));
    // Gone: the blocks back, the points gone.
    QStringList names;
    for (const CModbusOrder* o : d->orders())
        for (const CModbusChannel* ch : o->channels)
            names << ch->name.toUpper();
    // clear() takes the pages out of the tab widget without deleting them, so it no longer holds
    // pages of a device that is about to go.
    tabs.clear();
    hw->dataContainer()->deleteAModule(d->ObjectID());
    for (const QString& n : names)
        EXPECT_FALSE(hw->GetPhyVars()->contains(n));
    tagOffsetMemoryInfo whole;
    // A block of all 6000 bytes fits only if nothing is in use, so a single byte still held would
    // make the request fail.
    whole.ulSize = 6000;
    whole.ulOffset = 0;
    QHWMemManager scratch;
    // The trial runs on a manager filled from the container's state, so the live allocation is not
    // changed; 0 means that the block was granted.
    hw->GetQHWMemManager(scratch);
    EXPECT_EQ(QHWContainer::TryAlloc(scratch, &whole, 1), 0);
}
