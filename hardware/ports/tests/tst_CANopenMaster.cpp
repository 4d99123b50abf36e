// The CANopen master protocol: its logic device from the shipped master
// description (or the defaults without one), the proposed node ids, the
// device limit and the add dialog, the cyclic-task check, the data part and
// the record, the heartbeat map, the stream, its pages and its find.
#include "CanOpenTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <core/HWHelpers.h>
#include <fieldbus/canopen/CErrorControlView.h>
#include <fieldbus/canopen/GeneralPropertiesView.h>
#include <projdata/VarContainers.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>

using namespace vp::test;

namespace {

// Adds a scripted UI host and two helpers to the CANopen station. A test queues the dialogs and
// messages it expects before the call that raises them; ui.pending() at 0 afterwards shows that
// each queued one has come.
struct CanOpenMasterTest : CanOpenStation {
    ScriptedUiHost ui;
    // The data part of the master's normal record (behind the header, the
    // task item of "T10" and the data length).
    QByteArray dataPart()
    {
        // The length is put back to 0 before each build, because a test may build the record of
        // the same master many times and earlier calls leave their length behind.
        master()->SetConfigDataLen(0);
        EXPECT_EQ(master()->CreateDownLoadData(1, true), 0);
        const QByteArray record = master()->keptDownloadBytes();
        // The item's value (the task name) has its length after 9 bytes.
        const int at = 47 + 2 + 13 + int(le32(record, 47 + 2 + 9));
        // With "T10" the item's value is 4 bytes long (three letters and the closing zero), so at
        // is 47 + 2 + 13 + 4 = 66: the data length stands at 66 and the data begins at 70. A
        // longer task name moves both, which is why the length is read from the record instead of
        // being fixed.
        return record.mid(at + 4, int(le32(record, at)));
    }
    // The slave is built straight under the master with nothing but its address. This goes round
    // addSubObject and its device limit, so a test can put any number of slaves there without a
    // dialog.
    void plainSlave(const QString& nodeId)
    {
        auto* s = new CCanOpenSlave(master());
        s->setModuleAddress(nodeId);
    }
};

}  // namespace

// Pins what a new master takes over from the installed description file. The later tests lean on
// these values: the data part of an unchanged master is built from them.
TEST_F(CanOpenMasterTest, ANewMasterTakesTheShippedDescription)
{
    CCANopenMaster* m = master();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getModuleName(), QStringLiteral("CANopenMaster"));
    EXPECT_EQ(m->getModuleFileName(), QStringLiteral("CANOPENMASTER.INI"));
    // The module address and the node id are two different things: "1" here, and 127 (0x7F) in the
    // properties below. The master's own "1" does not count as taken when an id is proposed for a
    // slave.
    EXPECT_EQ(m->getModuleAddress(), QStringLiteral("1"));
    EXPECT_EQ(m->getProtocolType(), 24);
    ASSERT_TRUE(m->logicDevice());
    const CanOpenMasterLogicDevice& d = *m->logicDevice();
    EXPECT_EQ(d.deviceDescName, QStringLiteral("CANopenMaster"));
    EXPECT_EQ(d.properties.logicName, QStringLiteral("CANopenMaster"));
    EXPECT_EQ(d.properties.masterAddress, QStringLiteral("127"));
    EXPECT_EQ(d.properties.nodeId, QStringLiteral("0x7F"));
    EXPECT_EQ(d.properties.baudRate, QStringLiteral("500"));
    EXPECT_EQ(d.properties.syncCobId, QStringLiteral("0x40000080"));
    EXPECT_EQ(d.properties.communicationCyclePeriod, QStringLiteral("1"));
    EXPECT_EQ(d.properties.synchronousWindowLength, QStringLiteral("0"));
    // Index 0 is the highest bit of the start-up byte in the download record, so this default
    // alone gives 0x80 there, while index 7 gives 0x01.
    EXPECT_TRUE(d.properties.nmtStartup[0]);
    for (int bit = 1; bit < 8; ++bit)
        EXPECT_FALSE(d.properties.nmtStartup[bit]);
    EXPECT_EQ(d.parameterProductName, QStringLiteral("CANopenMaster"));
    EXPECT_EQ(d.ipAddress, QStringLiteral("192.168.0.5"));
    EXPECT_TRUE(d.heartbeatConsumers.isEmpty());
    EXPECT_EQ(GetCCModuleType(m), 24);
}

// A description without object 1006 leaves the communication cycle period
// at its default "1"; the objects it has give their defaults.
TEST_F(CanOpenMasterTest, ADescriptionWithoutACyclePeriodKeepsTheDefault)
{
    const QString path = install.filePath(QStringLiteral("Target/HardWare/CANOpen/CANopenMaster.ini"));
    QFile ini(path);
    // Truncating matters: the shipped file is replaced as a whole, so none of its other objects,
    // 1006 among them, is left to supply a value.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[DeviceInfo]\nProductName=CANopenMaster\nAddr=127\n[1005]\nDefaultValue=0x81\n"
              "[1007]\nDefaultValue=4\n");
    ini.close();
    // The registry is reset after the file is rewritten and before the master is made. In another
    // order the master could still be given a description that was read from the old file.
    CanOpenDeviceRegistry::instance()->reset();
    CCANopenMaster* m = master();
    ASSERT_TRUE(m && m->logicDevice());
    EXPECT_EQ(m->logicDevice()->properties.communicationCyclePeriod, QStringLiteral("1"));
    // Both values differ from those of the shipped description (0x40000080 and 0), so they can
    // only come from the file written above.
    EXPECT_EQ(m->logicDevice()->properties.syncCobId, QStringLiteral("0x81"));
    EXPECT_EQ(m->logicDevice()->properties.synchronousWindowLength, QStringLiteral("4"));
}

TEST_F(CanOpenMasterTest, WithoutADescriptionTheMasterWorksWithTheDefaults)
{
    // The file has to be gone before the master is created, since the master takes its description
    // while it is being set up.
    ASSERT_TRUE(QFile::remove(install.filePath(QStringLiteral("Target/HardWare/CANOpen/CANopenMaster.ini"))));
    auto* m = new CCANopenMaster(canPort());
    enter(m);
    // AllocInOutMem reports the missing description by returning false, but the master still has a
    // logic device filled with defaults. The empty deviceDescName is what tells this state from a
    // master with a description.
    EXPECT_FALSE(m->AllocInOutMem());
    ASSERT_TRUE(m->logicDevice());
    EXPECT_EQ(m->logicDevice()->properties.nodeId, QStringLiteral("0x7F"));
    EXPECT_TRUE(m->logicDevice()->deviceDescName.isEmpty());
    // Its stream reads back, its record is built.
    const QByteArray bytes = streamOf(m);
    CCANopenMaster again;
    QDataStream in(bytes);
    vp::prepareStream(in);
    again.load(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // An Ok status alone would also fit a load that stops early. Being at the end shows that load
    // reads exactly what save wrote, and saving again must give the same bytes.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(streamOf(&again), bytes);
    // A task is set before the build because the record carries the task's name and takes the
    // cycle time from it.
    m->setIECTaskName(QStringLiteral("T10"));
    EXPECT_EQ(m->CreateDownLoadData(1, true), 0);
    EXPECT_FALSE(m->keptDownloadBytes().isEmpty());
}

TEST_F(CanOpenMasterTest, TheProposedNodeIdIsTheSmallestFreeOne)
{
    CCANopenMaster* m = master();
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("1"));
    // Ids 1, 2 and 4 leave a gap at 3. The proposal has to fill that gap and not go on after the
    // highest id, which would give 5.
    for (const char* id : {"1", "2", "4"})
        plainSlave(QLatin1String(id));
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("3"));
    // Id 4 is skipped because it exists already. With 1 and 2 from above, the loop completes the
    // whole range from 1 to 126.
    for (int id = 3; id <= 126; ++id)
        if (id != 4)
            plainSlave(QString::number(id));
    // When the range is used up the proposal is an empty string. 127 is not offered although no
    // slave holds it, as the range for slaves ends at 126.
    EXPECT_EQ(m->getIPAddress(), QString());
    uint low = 0, high = 0;
    m->getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 126u);
}

TEST_F(CanOpenMasterTest, ThirtyTwoSlavesAtMost)
{
    CCANopenMaster* m = master();
    // With 31 slaves present the limit is not reached yet, so this row of slaves sits exactly one
    // below the point where the answer changes.
    for (int id = 1; id <= 31; ++id)
        plainSlave(QString::number(id));
    // The 32nd may still come: the dialog opens.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_FALSE(m->addSubObject(name, parent));
    // The parent is filled in even though the dialog was cancelled. A caller must go by the return
    // value and not by the parent to know whether a device was chosen.
    EXPECT_EQ(parent, m);
    EXPECT_EQ(ui.pending(), 0);
    plainSlave(QStringLiteral("32"));
    // At 32 slaves the count is checked ahead of the dialog: the message is the one thing queued
    // here, and no dialog follows it.
    ui.expectMessage(QStringLiteral("已达到最大设备数量32个，不允许添加设备！"), vp::ui::Ok);
    EXPECT_FALSE(m->addSubObject(name, parent));
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(CanOpenMasterTest, TheAddDialogOffersTheImportedDevices)
{
    // The file must be in the import folder before the dialog opens. It holds just an empty
    // section, so the name "DemoIO" shown in the tree comes from the file name.
    QFile eds(install.filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave/DemoIO.eds")));
    ASSERT_TRUE(eds.open(QIODevice::WriteOnly));
    eds.write("[DeviceInfo]\n");
    eds.close();
    CCANopenMaster* m = master();
    QStringList rows;
    QString address;
    // The handler runs inside addSubObject while the dialog is open. It copies the texts into rows
    // and address, because the dialog's widgets are not to be used once the call has returned.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        QAbstractItemModel* model = dialog->treeView()->model();
        // The recursive wildcard match with -1 for the number of hits walks the tree from its
        // first row. Parents come before their children, which gives the order group, subgroup,
        // device checked below.
        const QModelIndexList all =
            model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("*"), -1, Qt::MatchWildcard | Qt::MatchRecursive);
        for (const QModelIndex& i : all)
            rows << i.data().toString();
        // The bar closes each text, so that the later check for "1|" needs a text that ends in 1.
        // A proposal of "10" would not pass, nor would the range label "1~126".
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (!edit->text().isEmpty())
                address += edit->text() + QLatin1Char('|');
        for (QLabel* label : dialog->findChildren<QLabel*>())
            address += label->text() + QLatin1Char('|');
        dialog->treeView()->expandAll();
        dialog->resize(450, 500);
        saveScreenshot(dialog, QStringLiteral("canopen_master_add_dialog"));
        return chooseInAddDialog(d, QStringLiteral("DemoIO"));
    });
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(m->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("DemoIO"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("CANopen设备"), QStringLiteral("第三方CANopen设备"), QStringLiteral("DemoIO")}));
    EXPECT_TRUE(address.contains(QStringLiteral("1|"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("1~126"))) << address.toStdString();
}

TEST_F(CanOpenMasterTest, ALibraryDeviceWithoutADescriptionFileIsRefused)
{
    // A device of the library's own (not imported): its item names no file.
    const QString tree = install.filePath(QStringLiteral("Target/HardWare/NRLibTree.xml"));
    QFile file(tree);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // The picture tag of the CANopen group marks the place for the new node: text put right behind
    // it becomes a child of that group.
    const QByteArray group("<PicName>canopen.png</PicName>");
    // QByteArray::replace does nothing when the text is not found. This check makes a changed
    // library file fail here and not later, at a device missing from the dialog.
    ASSERT_TRUE(xml.contains(group));
    // The node names CCANopenMaster as owner, so the dialog of this master offers it. It has no
    // element for a description file, and that is the case under test.
    xml.replace(group, group + "<Node><Name>CO-PLAIN</Name><IsMainControl>0</IsMainControl>"
                               "<Owner>CCANopenMaster</Owner></Node>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();
    CCANopenMaster* m = master();
    ui.expectDialog(QStringLiteral("CAddObjectDialog"),
                    [](QDialog* d) { return chooseInAddDialog(d, QStringLiteral("CO-PLAIN")); });
    // The refusal comes after the choice: the dialog lists the device and accepts it, then
    // addSubObject shows the message and returns false.
    ui.expectMessage(QStringLiteral("无效的设备！"), vp::ui::Ok);
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_FALSE(m->addSubObject(name, parent));
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(CanOpenMasterTest, OnlyACyclicTaskCompiles)
{
    CCANopenMaster* m = master();
    // The kind 2 is not a cyclic one, so the task exists and can be linked but the protocol's
    // check turns it down. An unknown name would test something else.
    b.task(QStringLiteral("Event1"), 2, 10000, {});
    m->setIECTaskName(QStringLiteral("Event1"));
    // Each compile gets its own Reported, so that the number of errors checked after it belongs to
    // that compile alone.
    Reported reported;
    EXPECT_EQ(m->compile(1), -1);
    ASSERT_EQ(reported.errors.size(), 1);
    EXPECT_EQ(reported.errors.at(0).index, 3671);
    EXPECT_EQ(reported.errors.at(0).text,
              m->objectName() + QStringLiteral(" CANopen协议必须关联周期型任务，请修改Event1的任务类型或重新选择关联任务!"));
    // "No Task" is refused by the protocol's own check, with its own text.
    m->setIECTaskName(QStringLiteral("No Task"));
    Reported none;
    EXPECT_EQ(m->compile(1), -1);
    ASSERT_EQ(none.errors.size(), 1);
    EXPECT_EQ(none.errors.at(0).index, 3671);
    // Both refusals share the index 3671, so only the text can tell them apart. Without a task
    // there is no task type to complain about.
    EXPECT_FALSE(none.errors.at(0).text.contains(QStringLiteral("周期型任务")));
    m->setIECTaskName(QStringLiteral("T10"));
    Reported fine;
    EXPECT_EQ(m->compile(1), 0);
    EXPECT_TRUE(fine.errors.isEmpty());
}

TEST_F(CanOpenMasterTest, TheDataPartCarriesTheSettings)
{
    CCANopenMaster* m = master();
    CanOpenMasterDeviceProperties& p = m->logicDevice()->properties;
    // One step of the table: set changes the settings, the other fields are the values then
    // expected in the data part, in the order in which they are written there.
    struct Case {
        const char* what;
        std::function<void()> set;
        quint16 node;
        quint8 nmt;
        quint8 baud;
        quint32 period;
        quint32 window;
        quint32 sync;
    };
    // The steps build on each other, as nothing is put back between them; a new row must allow for
    // what the rows before it left. The cycle text is read as hexadecimal: "10" means 16 cycles,
    // and 16 * 10000 µs gives 160000. Unreadable texts fall back to 127, one cycle, window 0 and
    // baud code 7. The row without a task comes last because it unlinks "T10" from then on.
    const Case cases[] = {
        {"defaults, 10 ms", [] {}, 127, 0x80, 7, 10000, 0, 0x40000080},
        {"Bit7 alone", [&] { p.nmtStartup[0] = false; p.nmtStartup[7] = true; }, 127, 0x01, 7, 10000, 0, 0x40000080},
        {"Bit0 and Bit7", [&] { p.nmtStartup[0] = true; }, 127, 0x81, 7, 10000, 0, 0x40000080},
        {"1005 0x80", [&] { p.syncCobId = QStringLiteral("0x80"); }, 127, 0x81, 7, 10000, 0, 0x80},
        {"1005 empty", [&] { p.syncCobId.clear(); }, 127, 0x81, 7, 10000, 0, 0x40000080},
        {"1006 10 is 16 cycles", [&] { p.communicationCyclePeriod = QStringLiteral("10"); }, 127, 0x81, 7, 160000, 0,
         0x40000080},
        {"1007 0x20, 1000 kbit/s", [&] { p.synchronousWindowLength = QStringLiteral("0x20"); p.baudRate = QStringLiteral("1000"); },
         127, 0x81, 9, 160000, 0x20, 0x40000080},
        {"unreadable texts", [&] { p.nodeId = QStringLiteral("x"); p.communicationCyclePeriod = QStringLiteral("?");
                                   p.synchronousWindowLength = QStringLiteral("?"); p.baudRate = QStringLiteral("9600"); },
         127, 0x81, 7, 10000, 0, 0x40000080},
        {"no task: 50 ms", [&] { m->setIECTaskName(QStringLiteral("Gone")); }, 127, 0x81, 7, 50000, 0, 0x40000080},
    };
    for (const Case& c : cases) {
        c.set();
        LE e;
        // The first 18 bytes are fixed, with the 8 as the length of an item block that has no
        // items. The settings take 2 + 1 + 1 + 4 + 4 + 4 = 16 bytes more, which makes the 34 bytes
        // of a normal record.
        e.u32(0).u8(2).u8(106).u32(8).u32(0).u32(0).u16(c.node).u8(c.nmt).u8(c.baud).u32(c.period).u32(c.window).u32(c.sync);
        EXPECT_EQ(dataPart().toHex().toStdString(), e.b.toHex().toStdString()) << c.what;
    }
}

TEST_F(CanOpenMasterTest, TheRecordSumsItsSlavesAndGoesWhereItBelongs)
{
    registerDemo();
    CCANopenMaster* m = master();
    // Builds the normal record anew and compares its start, up to and including the data length,
    // with a hand-written one. An ASSERT in a lambda leaves only the lambda, so the test itself
    // goes on after a failure here.
    auto expectHead = [&](quint32 in, quint32 out) {
        m->SetConfigDataLen(0);
        ASSERT_EQ(m->CreateDownLoadData(1, true), 0);
        const QByteArray r = m->keptDownloadBytes();
        LE e;
        // The header is 47 bytes long and its second field is the size of the whole record, taken
        // from the record itself. The sums of input and output bits follow at the offsets 26 and
        // 34.
        e.u8('I').u32(quint32(r.size())).u8('P').u32(m->ObjectID()).u16(106).u16(24).u16(106).u8(0).u32(127).u8(0);
        e.u32(0).u32(in).u32(0).u32(out).u8(5).u32(0xFFFFFFFF).u32(0);
        // The explicit size 4 takes in the closing zero of "T10", matching the value length of 4
        // written just before it.
        e.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(4).raw(QByteArray("T10", 4)).u32(34);
        EXPECT_EQ(r.left(e.b.size()).toHex(), e.b.toHex());
        EXPECT_EQ(r.size(), 47 + 2 + 13 + 4 + 4 + 34 + 4 + 4);
    };
    expectHead(0, 0);
    CCanOpenSlave* a = slave(QStringLiteral("1"));
    CCanOpenSlave* c = slave(QStringLiteral("2"));
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x181"));
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x201"));
    // Five entries of 8 bits make 40 bits, chosen to lie just above 32 so that rounding shows in
    // the sum.
    for (int i = 1; i <= 5; ++i)
        rpdo.subObjects << entryOf(QStringLiteral("6200"), QString::number(i), 8);
    setPdos(a, {tpdo});
    setPdos(c, {rpdo, tpdo});
    // Bits are rounded up to full 32 for each slave before they are added. Two slaves with an
    // 8-bit TPDO give 32 + 32 = 64 input bits, where rounding the sum of 16 would give 32. The 40
    // bits of the RPDO count as 64 output bits.
    expectHead(32 + 32, 64);

    // The compare record: a 22-byte data part, in the container's map, the
    // kept record untouched.
    const QByteArray kept = m->keptDownloadBytes();
    ASSERT_EQ(m->CreateDownLoadData(1, false), 0);
    EXPECT_EQ(m->keptDownloadBytes(), kept);
    ASSERT_TRUE(hw->currentDevInfos().value(m->ObjectID()));
    const QByteArray compare = hw->currentDevInfos().value(m->ObjectID())->data;
    const int at = 47 + 2 + 13 + 4;
    EXPECT_EQ(le32(compare, at), 22u);
    LE e;
    // The same data part without the item block: 12 bytes (the block length and the two words
    // after it) are left out, so 34 becomes 22.
    e.u32(0).u8(2).u8(106).u16(127).u8(0x80).u8(7).u32(10000).u32(0).u32(0x40000080);
    EXPECT_EQ(compare.mid(at + 4, 22).toHex(), e.b.toHex());
    EXPECT_EQ(compare.size(), at + 4 + 22 + 4);
}

TEST_F(CanOpenMasterTest, SlavesEnterAndLeaveTheHeartbeatMap)
{
    registerDemo();
    CCANopenMaster* m = master();
    // A reference to the live map, so each later check sees the current state and the test can
    // change an entry directly.
    QMap<QString, int>& map = m->logicDevice()->heartbeatConsumers;
    CCanOpenSlave* s = slave(QStringLiteral("3"));
    // Entering the slave is enough to add its node id with the default time of 100.
    EXPECT_EQ(map, (QMap<QString, int>{{QStringLiteral("3"), 100}}));
    map[QStringLiteral("3")] = 400;
    // An id that is a key already is set back to 100.
    m->addHeartbeatConsumer(QStringLiteral("3"));
    EXPECT_EQ(map.value(QStringLiteral("3")), 100);
    hw->dataContainer()->deleteAModule(s->ObjectID());
    EXPECT_TRUE(map.isEmpty());
    // Removing an id that has no entry is allowed and changes nothing.
    m->removeHeartbeatConsumer(QStringLiteral("9"));
    EXPECT_TRUE(map.isEmpty());
}

TEST_F(CanOpenMasterTest, TheStreamKeepsTheLogicDeviceAndTheSlaves)
{
    registerDemo();
    CCANopenMaster* m = master();
    slave(QStringLiteral("12"));
    slave(QStringLiteral("3"));
    CanOpenMasterDeviceProperties& p = m->logicDevice()->properties;
    // The values set here differ from the defaults ("500" and false), so finding them after the
    // load proves that they went through the stream.
    p.baudRate = QStringLiteral("250");
    p.nmtStartup[5] = true;
    const QByteArray bytes = streamOf(m);
    auto* again = new CCANopenMaster(canPort());
    QDataStream in(bytes);
    vp::prepareStream(in);
    again->load(in);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    ASSERT_TRUE(again->logicDevice());
    EXPECT_EQ(again->logicDevice()->properties.baudRate, QStringLiteral("250"));
    EXPECT_TRUE(again->logicDevice()->properties.nmtStartup[5]);
    // The keys are texts and sort as texts: "12" stands before "3".
    EXPECT_EQ(again->logicDevice()->heartbeatConsumers.keys(), (QStringList{QStringLiteral("12"), QStringLiteral("3")}));
    EXPECT_EQ(again->ChildObjects().size(), 2);
    EXPECT_EQ(streamOf(again), bytes);
    // The copy was made under the same port as the first master. It is deleted here so that the
    // port has one master again.
    delete again;
    // The stream is cut after 0, 5, 10 and so on bytes. Wherever it ends, load has to leave a
    // status other than Ok, as that is how a caller learns that the tree is incomplete.
    for (int cut = 0; cut < bytes.size(); cut += 5) {
        CCANopenMaster partial;
        QDataStream part(bytes.left(cut));
        vp::prepareStream(part);
        partial.load(part);
        EXPECT_NE(part.status(), QDataStream::Ok) << cut;
    }
}

TEST_F(CanOpenMasterTest, ThePagesOfTheMaster)
{
    registerDemo();
    CCANopenMaster* m = master();
    slave(QStringLiteral("10"));
    slave(QStringLiteral("2"));
    slave(QStringLiteral("3"));
    QTabWidget tabs;
    tabs.resize(700, 400);
    ASSERT_TRUE(m->onOpenModule(&tabs));
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("设备参数"), QStringLiteral("通用属性"), QStringLiteral("错误控制")}));
    tabs.show();
    // The picture names follow the order of the tabs, so a new page needs a name at the same
    // position.
    const char* const shots[] = {"canopen_master_parameters", "canopen_master_general", "canopen_master_error_control"};
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        QApplication::processEvents();
        saveScreenshot(&tabs, QLatin1String(shots[i]));
    }
    // The task row.
    auto* task = tabs.widget(0)->findChild<QComboBox*>();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->currentText(), QStringLiteral("T10"));
    // The general page: the rate into the logic device, the fields read-only.
    GeneralPropertiesView* general = m->generalPropertiesView();
    ASSERT_TRUE(general);
    // A compile without errors clears the need to compile. Without this step the flag could still
    // be set from before, and the check after the change would prove nothing.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    general->baudRateBox()->setCurrentText(QStringLiteral("125"));
    EXPECT_EQ(m->logicDevice()->properties.baudRate, QStringLiteral("125"));
    EXPECT_TRUE(m->NeedCompile());
    // The error control page: rows by node id, a changed time stored.
    CErrorControlView* errors = m->errorControlView();
    ASSERT_TRUE(errors);
    QTableWidget* table = errors->table();
    ASSERT_EQ(table->rowCount(), 3);
    // The rows sort by number, 2, 3, 10, although the map below them sorts its text keys as 10, 2,
    // 3. The row is therefore not the position in the map.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("10"));
    auto* time = qobject_cast<QSpinBox*>(table->cellWidget(2, 1));
    ASSERT_TRUE(time);
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    // 250 differs from the 100 the slave got on entering; QSpinBox signals only a real change, so
    // setting the same value would store nothing and set no flag.
    time->setValue(250);
    EXPECT_EQ(m->logicDevice()->heartbeatConsumers.value(QStringLiteral("10")), 250);
    EXPECT_TRUE(m->NeedCompile());
    // A slave that comes shows on the open page.
    slave(QStringLiteral("4"));
    EXPECT_EQ(errors->table()->rowCount(), 4);
    // Edit permission reaches the general page while the pages are open.
    m->setEdited(false);
}

TEST_F(CanOpenMasterTest, TheFindReportsTheCommentBeforeTheName)
{
    CCANopenMaster* m = master();
    // A diagnosis group of the master with one variable whose name and
    // comment hold the text.
    auto* group = new CGlobalVarContainer;
    const QString name = QStringLiteral("VP_D_CANOPENMASTER_%1").arg(m->ObjectID());
    group->SetGroupName(name);
    group->SetGroupFlag(4);
    ASSERT_TRUE(b.station()->GetDBContainer().AddGroup(group));
    auto* var = new CBaseDB;
    var->SetName(QStringLiteral("BusFault"));
    var->SetComment(QStringLiteral("bus fault of the master"));
    ASSERT_TRUE(group->AddCommonVar(var));
    // The master finds its diagnosis variables through the group's name, so this must be the very
    // name under which the group was added to the station.
    m->setDiagVarGroupName(name);
    Reported reported;
    m->find(QStringLiteral("fault"), 0, 0, true);
    ASSERT_EQ(reported.hits.size(), 2);
    EXPECT_EQ(reported.hits.at(0).column, 6);
    EXPECT_EQ(reported.hits.at(1).column, 0);
    EXPECT_EQ(reported.hits.at(0).description, QStringLiteral("%1 BusFault").arg(m->DisplayName()));
    EXPECT_EQ(reported.hits.at(0).page, 3);
    // Both hits stand under key 0, the row of the variable, in the same order in which they were
    // reported.
    EXPECT_EQ(m->findHitsMap().values(0), (QList<int>{6, 0}));
    EXPECT_EQ(reported.hits.at(0).content, QStringLiteral("BusFault")) << "the variable, as the module's own find";

    // Whole word and letter case hold for every column: "BusFault" is the
    // name, and the comment that holds it in other letters is no hit.
    var->SetComment(QStringLiteral("busfault x"));
    // Whole word compares the complete text of a field: "busfault" does not hit the comment
    // "busfault x" with it, though the word stands there by itself. With letter case alone it hits
    // this comment (column 6) but not the name "BusFault".
    const struct {
        const char* text;
        char wholeWord;
        char caseSensitive;
        QList<int> columns;  // as reported: comment, address, name
    } rows[] = {
        {"BusFault", 1, 1, {0}},
        {"busfault", 1, 1, {}},
        {"busfault", 0, 0, {6, 0}},
        {"busfault", 0, 1, {6}},
        {"Bus", 1, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // A new collector for each row keeps the hits of the previous search out of the
        // comparison.
        Reported again;
        m->find(QString::fromLatin1(row.text), row.wholeWord, row.caseSensitive, true);
        QList<int> columns;
        for (const auto& h : again.hits)
            columns << h.column;
        EXPECT_EQ(columns, row.columns);
    }
}
