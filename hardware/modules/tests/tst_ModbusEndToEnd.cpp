// Modbus end to end: an NX776C whose Ethernet port runs a Modbus TCP master
// with ten commands to one slave at 192.168.1.10, and an RTU master on COM1
// with one device, made on their pages, compiled by the project compile
// into the CommConf image (written here from the record layouts; the boot
// file carries it), saved and reopened to the same bytes; a damaged stream
// is refused and leaves the open station as it was. Online on a simulator
// of its own: a program writes a command's output channel, the device's
// I/O map shows the value and, forced, its colour.
#include "StOnlineFixture.h"
#include "ModbusCommands.h"
#include "ModuleTestSupport.h"

#include <core/CCModule.h>
#include <core/HWHelpers.h>
#include <core/ModbusOrder.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <modules/ModbusSlave.h>
#include <online/SimulatorLauncher.h>
#include <plcvm/isa/BootFile.h>
#include <ports/ModbusMaster.h>
#include <ports/SerialPorts.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtEndian>

#include <memory>

using vp::test::LE;

namespace {

// Uses no Modbus channel: the TCP and RTU tests compile it only to get an image and a boot file.
// The online test builds its program itself, since it needs a channel name that exists only once
// the command does.
const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

// Looks at direct children only and compares the exact class name from the meta object, so an
// object of a derived class does not match. Without a hit it returns null, which callers have to
// check before they use the node.
CUnknown* childOfClass(CUnknown* node, const char* cls)
{
    for (CUnknown* child : node->ChildObjects())
        if (qstrcmp(child->metaObject()->className(), cls) == 0)
            return child;
    return nullptr;
}

// Reads an item's raw bytes into a zeroed 32-bit value, so on a little-endian host a shorter value
// is zero-extended: the WORD bytes 64 00 give 100. A missing item or one without a value gives 0,
// and of a value longer than four bytes only the first four count.
quint32 itemValue(const CModbusOrder* o, quint32 id)
{
    const _tagCCParam* item = o->itemById(id);
    quint32 v = 0;
    if (item && item->Value)
        std::memcpy(&v, item->Value, qMin<size_t>(item->ValueLength, sizeof v));
    return v;
}

// A command's 40-byte entry as the record's layout gives it, from the
// command's own values.
QByteArray entryOf(int index, const CModbusOrder* o)
{
    // The access kind decides which items hold the addresses. Kind 1 fills only the read pair and
    // kind 2 only the write pair, both taking the start from item 80004; the rest have separate
    // items for each side. The spec {23, 300, 3, 400, 2} is expected to give read 300/3 and write
    // 400/2. A side that is not used stays 0.
    const int kind = o->accessKind;
    quint16 readStart = 0, readLength = 0, writeStart = 0, writeLength = 0;
    if (kind == 1) {
        readStart = quint16(itemValue(o, 80004));
        // The length sits under one of two ids depending on the command, so both are tried and the
        // one present is taken. Asking itemById first keeps an absent id from overwriting the
        // length with 0.
        for (quint32 id : {80005u, 80006u})
            if (o->itemById(id))
                readLength = quint16(itemValue(o, id));
    } else if (kind == 2) {
        writeStart = quint16(itemValue(o, 80004));
        // Function codes 5 and 6 write a single element and may carry no length item, so their
        // length starts at 1. The loop below replaces it only when an item exists.
        writeLength = o->functionCode == 5 || o->functionCode == 6 ? 1 : 0;
        for (quint32 id : {80008u, 80009u})
            if (o->itemById(id))
                writeLength = quint16(itemValue(o, id));
    } else {
        readStart = quint16(itemValue(o, 80012));
        readLength = quint16(itemValue(o, 80011));
        writeStart = quint16(itemValue(o, 80013));
        writeLength = quint16(itemValue(o, 80010));
    }
    // The fields add up to 40 bytes: 16 up to and including item 80001, 6 up to the function code,
    // 9 for the read side with its closing 1, and 9 for the write side with its closing 2. The
    // offset of a side the command does not have is written as 0, whatever the command object
    // holds there.
    return LE().u8(quint8(index)).u8(0).u32(0).u16(0).u32(0).u16(0).u16(quint16(itemValue(o, 80001)))
        .u32(itemValue(o, 80002)).u8(quint8(itemValue(o, 80003))).u8(o->functionCode).u16(readStart).u16(readLength)
        .u32(kind == 2 ? 0 : quint32(o->inputOffset)).u8(1).u16(writeStart).u16(writeLength)
        .u32(kind == 1 ? 0 : quint32(o->outputOffset)).u8(2).b;
}

// Nine bytes: the area, the bit offset and the bit size. A node without diagnosis data gets 5 as
// its area, while offset and size are still taken from the node. Both record builders count these
// nine bytes in their fixed 47.
LE diagnosisOf(CUnknown* node)
{
    return LE().u8(node->getDiagnose() ? node->getDiagnose()->m_byArea : 5).u32(node->GetDiagBitOffset())
        .u32(node->GetDiagBitSize());
}

// A master's record: header, the task item, the data part, its one change
// entry (the device) and the trailer; the length field covers the device.
QByteArray masterRecord(CProcotol* m, quint16 type, quint16 serial, const QByteArray& data, const QByteArray& task,
                        CUnknown* device, int deviceBytes)
{
    // The task name is stored with its closing zero byte, and the length in front counts that
    // byte: "T1" is written with length 3, which makes the whole item 18 bytes.
    const QByteArray item = LE().u16(1).u32(10002).u16(1).u8(0).u16(8).u32(quint32(task.size() + 1)).raw(task).u8(0).b;
    // The length counts the record from its leading 'I', this field included. In the TCP test that
    // is 47 + 18 + 4 + 33 + 4 + 5 + 4 = 115 bytes, and the device's 485 are added, so the field
    // holds 600. The device's bytes themselves are not appended here; callers put them behind the
    // master's record.
    const quint32 own = quint32(47 + item.size() + 4 + data.size() + 4 + 5 + 4);
    LE r;
    r.u8('I').u32(own + quint32(deviceBytes)).u8('P').u32(m->ObjectID()).u16(200).u16(type).u16(serial).u8(0).u32(0)
        .u8(0).u32(0).u32(0).u32(0).u32(0).raw(diagnosisOf(m).b);
    r.raw(item).u32(quint32(data.size())).raw(data).u32(1).u32(device->ObjectID()).u8(1).u16(0).u16(1);
    return r.b;
}

QByteArray deviceRecord(CModule* d, quint16 type, const QByteArray& data)
{
    // Again counted from the leading 'I': 47 bytes of header, 2 + 4 in front of the data, and 4 +
    // 4 behind it. Ten commands make 424 data bytes and so a record of 485.
    const quint32 length = quint32(47 + 2 + 4 + data.size() + 4 + 4);
    LE r;
    r.u8('I').u32(length).u8('M').u32(d->ObjectID()).u16(0).u16(type).u16(0).u8(0).u32(0xFFFFFFFFu).u8(0).u32(0)
        .u32(0).u32(0).u32(0).raw(diagnosisOf(d).b);
    r.u16(0).u32(quint32(data.size())).raw(data).u32(0).u16(0).u16(0);
    return r.b;
}

// Gives each test an empty hardware container on the station of the online fixture, together with
// its own target sizes, a scripted UI and freshly read catalogs. Tests build the tree from the
// controller downwards, fill the device through its page, and compare what the compile or the
// stream yields with bytes put together by the helpers above.
class ModbusEndToEnd : public sttest::StOnline {
protected:
    void SetUp() override
    {
        sttest::StOnline::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the station is used.
        if (HasFatalFailure())
            return;
        CAppGlobalFunc::SetHWFileDir(QStringLiteral(VP_SOURCE_DIR "/hwcatalog/deploy/"));
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        // The catalog objects are singletons and may still hold what an earlier test read. They
        // are dropped after the directory, version and CPU mode are set, so that the next access
        // reads with these settings.
        releaseCatalog();
        previousTarget = CAppGlobalFunc::GetTrgCfgInfo();
        if (previousTarget)
            target = *previousTarget;
        // The areas are changed in a copy, which leaves the previous target's values alone. I, Q
        // and S get fixed sizes, while M is only ever raised: a larger value from the previous
        // target stays.
        target.m_areaI = 6000;
        target.m_areaQ = 6000;
        target.m_areaS = 16384;
        target.m_areaM = qMax<quint32>(target.m_areaM, 125072);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        ui = std::make_unique<vp::test::ScriptedUiHost>();
        plug();
    }
    void TearDown() override
    {
        // Undone from the inside out: the container goes while the target and the scripted UI are
        // still there, and the global target pointer is put back before the fixture, which holds
        // the copy, is destroyed.
        unplug();
        ui.reset();
        CAppGlobalFunc::SetTrgCfgInfo(previousTarget);
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCpuMode(QString());
        releaseCatalog();
        sttest::StOnline::TearDown();
    }
    static void releaseCatalog()
    {
        QHWCatalogContainer::ReleaseInstance();
        CDiagnoseCfg::ReleaseInstance();
        CStringTableSys::ReleaseInstance();
        CPortCfg::ReleaseInstance();
        QHwCommonCFG::ReleaseInstance();
        QHwDeviceInfos::ReleaseInstance();
        // The parser's file data is reached through the instance, so it has to be deleted before
        // the instance is released.
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();
        CHWLibTreeFileParser::ReleaseInstance();
    }
    void plug()
    {
        // Object ids restart with each container. The controller must come out as id 1, and a
        // reopened station must give the same ids for its bytes to match.
        CUnknown::SetGlobalID(0);
        hw = new QHWContainer(st());
        st()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
    }
    void unplug()
    {
        // The station lets go of the container before it is deleted, so it never holds a dangling
        // pointer. Deleting is also fine when hw is already null.
        st()->SetBaseDpContainer(nullptr);
        delete hw;
        hw = nullptr;
    }
    CUnknown* add(const QString& className, CUnknown* parent)
    {
        // addAModule gets a local copy of the name, as the parameter is const. An id of 0 means
        // the module was not added; this is only an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        QString name = className;
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        EXPECT_NE(id, 0u) << className.toStdString();
        return hw->getObjectByID(id);
    }
    CUnknown* controller()
    {
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        QString name;
        // Must be the first module added after plug(): the test expects id 1 and fetches the
        // controller by it.
        EXPECT_EQ(hw->dataContainer()->addAModule(name, 0), 1u);
        return hw->getObjectByID(1);
    }
    // The device's commands made on its page "指令".
    void addOnPage(CModbusSlave_TCP* d, const QList<vp::test::CommandSpec>& specs)
    {
        // Window and tabs live only for this call, while the commands stay in the device. The page
        // is opened first because the commands go through its table. The ASSERTs leave only this
        // function, hence the ASSERT_NO_FATAL_FAILURE around the calls.
        vp::test::TstMainWin win;
        QTabWidget tabs;
        ASSERT_TRUE(d->onOpenModule(&tabs));
        for (const vp::test::CommandSpec& spec : specs)
            ASSERT_TRUE(vp::test::addCommand(*d->commandTable(), d, spec)) << int(spec.code);
        tabs.setCurrentIndex(1);
        vp::test::saveScreenshot(&tabs, QStringLiteral("modbus_e2e_%1_commands").arg(d->getModuleName()));
    }
    QByteArray image()
    {
        uint length = 0;
        // The buffer is owned here and freed on return; the QByteArray takes its own copy. No data
        // gives an empty array.
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    QByteArray bootIoConfig()
    {
        plc::isa::BootFile boot;
        const QByteArray file = cpl.LastBootFile();
        std::string why;
        EXPECT_TRUE(plc::isa::readBootFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                           boot, &why))
            << why;
        // A deep copy, since the parsed boot file is a local that ends with this function.
        return QByteArray(reinterpret_cast<const char*>(boot.ioConfig.data()), int(boot.ioConfig.size()));
    }
    QByteArray saved()
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        hw->save(s);
        return bytes;
    }
    bool reopen(const QByteArray& bytes)
    {
        // The old container and its whole tree are deleted, so node pointers fetched before this
        // call are dangling afterwards. Tests go on with byte arrays they built earlier, not with
        // their master or device.
        unplug();
        plug();
        QDataStream s(bytes);
        return hw->load(s);
    }
    static QByteArray commConf(const QByteArray& records)
    {
        // The name takes 9 bytes with its closing zero; with 'I' and two 32-bit fields the head is
        // 18 bytes. Unlike in the records, the length here also counts what stands in front of the
        // 'I'.
        return LE().raw(QByteArray("CommConf", 9)).u8('I').u32(quint32(records.size() + 18)).u32(100).raw(records).b;
    }

    QHWContainer* hw = nullptr;
    // Registered globally by address, so it has to be a member that lives until TearDown has put
    // the previous pointer back.
    CTrgCfgInfo target;
    CTrgCfgInfo* previousTarget = nullptr;
    std::unique_ptr<vp::test::ScriptedUiHost> ui;
};

// Each entry is function code, read offset, read length, write offset, write length. The codes
// cover reads, single and multiple writes and the combined 23; code 3 comes twice, the second time
// with 125, the longest read the dialog allows.
const QList<vp::test::CommandSpec> kTenCommands = {
    {1, 0, 16}, {2, 100, 8}, {3, 0, 10}, {4, 200, 4}, {5, 0, 1, 10, 1},
    {6, 0, 1, 20, 1}, {15, 0, 1, 30, 12}, {16, 0, 1, 40, 6}, {23, 300, 3, 400, 2}, {3, 500, 125}};

}  // namespace

TEST_F(ModbusEndToEnd, TcpMasterWithTenCommandsDownToTheImage)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CUnknown* root = controller();
    ASSERT_TRUE(root);
    CUnknown* eth = childOfClass(root, "CEthernet");
    ASSERT_TRUE(eth);
    auto* master = qobject_cast<CModbusTCP_Master*>(add(QStringLiteral("CModbusTCP_Master"), eth));
    ASSERT_TRUE(master);
    master->setIECTaskName(QStringLiteral("T1"));
    // Set before the device is added, because the new device takes its address from the master, as
    // the check below shows.
    master->setCurDeviceAddress(QStringLiteral("192.168.1.10"));
    auto* d = qobject_cast<CModbusSlave_TCP*>(add(QStringLiteral("CModbusSlave_TCP"), master));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getModuleAddress(), QStringLiteral("192.168.1.10"));
    ASSERT_NO_FATAL_FAILURE(addOnPage(d, kTenCommands));
    ASSERT_EQ(d->orders().size(), 10);
    // One diagnosis block per command.
    ASSERT_TRUE(d->getDiagnose());
    EXPECT_EQ(d->getDiagnose()->m_iSize, 10);
    // Item 80002 holds a byte offset while the device's diagnosis offset counts bits, hence the
    // division by 8. Each command's block is one byte behind the one before: a device at bit 800
    // would give 100, 101 and so on.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(itemValue(d->orders().at(i), 80002), d->GetDiagBitOffset() / 8 + uint(i));

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    QByteArray data = LE().u32(0).u32(4096).u32(0).u32(0xC0A8010A).u8(1).u16(502).u32(0).u8(10).b;
    for (int i = 0; i < 10; ++i)
        data += entryOf(i, d->orders().at(i));
    ASSERT_EQ(data.size(), 24 + 10 * 40);
    const QByteArray devRec = deviceRecord(d, 11, data);
    EXPECT_EQ(d->keptDownloadBytes().toHex(), devRec.toHex());
    const QByteArray masterData =
        LE().u32(0).u8(2).u8(200).u32(8).u32(0).u32(0).u32(1000).u32(100).u8(0).u32(100).u16(0).b;
    const QByteArray masterRec = masterRecord(master, 10, 0, masterData, "T1", d, devRec.size());
    EXPECT_EQ(master->keptDownloadBytes().toHex(), masterRec.toHex());
    const QByteArray ctl = qobject_cast<CModule*>(root)->keptDownloadBytes();
    ASSERT_FALSE(ctl.isEmpty());
    // The length starts at byte 1, behind the 'I'. Lengths nest though the records lie one after
    // another: the controller's covers master and device, the master's covers the device.
    EXPECT_EQ(qFromLittleEndian<quint32>(ctl.constData() + 1), quint32(ctl.size() + masterRec.size() + devRec.size()));
    const QByteArray expected = commConf(ctl + masterRec + devRec);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // Saved and opened again: the same stream and the same image.
    const QByteArray stream = saved();
    // From here root, master and d belong to the deleted container; only the streams and the
    // expected bytes are used.
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());
}

TEST_F(ModbusEndToEnd, RtuMasterOnCom1WithOneDevice)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CUnknown* root = controller();
    CUnknown* com1 = childOfClass(root, "CCOM1");
    ASSERT_TRUE(com1);
    auto* master = qobject_cast<CModbusRTU_Master*>(add(QStringLiteral("CModbusRTU_Master"), com1));
    ASSERT_TRUE(master);
    master->setIECTaskName(QStringLiteral("T1"));
    master->setCurDeviceAddress(QStringLiteral("7"));
    auto* d = qobject_cast<CModbusSlave_RTU*>(add(QStringLiteral("CModbusSlave_RTU"), master));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("7"));
    ASSERT_NO_FATAL_FAILURE(addOnPage(d, {{3, 0, 4}, {16, 0, 1, 8, 2}}));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    // The RTU head is 12 bytes and carries the station address 7 as one byte where TCP has address
    // and port. With two commands the data is 92 bytes.
    QByteArray data = LE().u32(0).u32(0).u8(7).u16(0).u8(2).b;
    for (int i = 0; i < 2; ++i)
        data += entryOf(i, d->orders().at(i));
    const QByteArray devRec = deviceRecord(d, 14, data);
    EXPECT_EQ(d->keptDownloadBytes().toHex(), devRec.toHex());
    const QByteArray masterData =
        LE().u32(0).u8(2).u8(101).u32(8).u32(0).u32(0).u8(0).u16(1000).u16(100).u16(0).u16(0).b;
    const QByteArray masterRec = masterRecord(master, 13, 101, masterData, "T1", d, devRec.size());
    EXPECT_EQ(master->keptDownloadBytes().toHex(), masterRec.toHex());
    const QByteArray ctl = qobject_cast<CModule*>(root)->keptDownloadBytes();
    const QByteArray expected = commConf(ctl + masterRec + devRec);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(image().toHex(), expected.toHex());
}

// A damaged stream (a count out of range, a cut) is refused; the open
// station keeps its tree, its channel variables and its blocks.
TEST_F(ModbusEndToEnd, DamagedStreamsLeaveTheOpenStation)
{
    CUnknown* root = controller();
    auto* master = qobject_cast<CModbusTCP_Master*>(add(QStringLiteral("CModbusTCP_Master"), childOfClass(root, "CEthernet")));
    master->setIECTaskName(QStringLiteral("T1"));
    master->setCurDeviceAddress(QStringLiteral("192.168.1.10"));
    auto* d = qobject_cast<CModbusSlave_TCP*>(add(QStringLiteral("CModbusSlave_TCP"), master));
    ASSERT_NO_FATAL_FAILURE(addOnPage(d, {{3, 0, 4}, {1, 0, 8}}));
    const uint device = d->ObjectID();
    const QByteArray stream = saved();
    QByteArray tree;
    {
        QDataStream s(&tree, QIODevice::WriteOnly);
        root->save(s);
    }
    const QStringList points = hw->GetPhyVars()->keys();
    // The device's command count (2) behind its four area values.
    QByteArray marker;
    {
        QDataStream s(&marker, QIODevice::WriteOnly);
        // QDataStream writes these as five big-endian 32-bit numbers, 20 bytes in all, so the
        // count starts 16 bytes in. The marker must occur exactly once, or the damage below could
        // hit some other field.
        s << qint32(-1) << qint32(0) << qint32(-1) << qint32(0) << qint32(2);
    }
    ASSERT_EQ(stream.count(marker), 1);
    const int at = stream.indexOf(marker) + 16;
    QList<QByteArray> damaged;
    // Overwrites the four count bytes in place, so the rest of the stream and its length stay as
    // they were.
    for (qint32 count : {-1, 100000}) {
        QByteArray b = stream;
        QByteArray n;
        QDataStream s(&n, QIODevice::WriteOnly);
        s << count;
        b.replace(at, 4, n);
        damaged << b;
    }
    damaged << stream.left(stream.size() - 40);  // the points cut short
    damaged << stream.left(at + 60);             // inside the first command
    for (const QByteArray& bytes : damaged) {
        QDataStream s(bytes);
        EXPECT_FALSE(hw->load(s));
        QByteArray now;
        QDataStream t(&now, QIODevice::WriteOnly);
        // The controller is fetched by id on each round, since a refused load may have rebuilt the
        // tree and the pointer in root may no longer be valid.
        hw->getObjectByID(1)->save(t);
        EXPECT_EQ(now, tree);
        EXPECT_EQ(hw->GetPhyVars()->keys(), points);
    }
    // The open device's blocks are still taken: a new command goes behind.
    // (A refusal after the tree was read brings the tree back from its
    // bytes: the device is asked for by its id.)
    auto* live = qobject_cast<CModbusSlave_TCP*>(hw->getObjectByID(device));
    ASSERT_TRUE(live);
    CSlaveConfigWidget table(live->catalogDescription(), &live->orders(), live, nullptr);
    CModbusOrder* next = vp::test::addCommand(table, live, {3, 0, 2});
    ASSERT_TRUE(next);
    for (int i = 0; i < 2; ++i) {
        const CModbusOrder* o = live->orders().at(i);
        // Two blocks are apart when one ends at or before the start of the other. Against a block
        // of 8 bytes at 100, a new one may start at 108 or end at 100. Stopping at 2 keeps the new
        // command from being compared with itself.
        EXPECT_TRUE(next->inputOffset >= o->inputOffset + o->inputBytes ||
                    next->inputOffset + next->inputBytes <= o->inputOffset);
    }
}

// Online on a simulator of its own: the program writes a command's output
// channel; the I/O map's row shows it, forced in the forced colour.
TEST_F(ModbusEndToEnd, AProgramWritesACommandsOutputAndTheIOMapShowsIt)
{
    CUnknown* root = controller();
    auto* master = qobject_cast<CModbusTCP_Master*>(add(QStringLiteral("CModbusTCP_Master"), childOfClass(root, "CEthernet")));
    master->setIECTaskName(QStringLiteral("T1"));
    master->setCurDeviceAddress(QStringLiteral("192.168.1.10"));
    auto* d = qobject_cast<CModbusSlave_TCP*>(add(QStringLiteral("CModbusSlave_TCP"), master));
    ASSERT_NO_FATAL_FAILURE(addOnPage(d, {{16, 0, 1, 0, 2}}));
    const CModbusChannel* out = d->orders().first()->channels.first();
    ASSERT_EQ(out->direction, 2);
    // The text is kept in a named variable because the project is given its c_str(), which must
    // stay valid during define().
    const std::string body = QStringLiteral("C := C + 1;\n%1 := 42;").arg(out->name).toStdString();
    ASSERT_NO_FATAL_FAILURE(define({"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", body.c_str()}}}));
    // Forcible: the compile guards the program's assignment with its mark.
    CPhysicalPointDB* point = hw->GetPhyVars()->value(out->name.toUpper());
    ASSERT_TRUE(point);
    point->SetNeedForce(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    vp::online::PrivateSimulator own;
    ASSERT_TRUE(own.start(QStringLiteral(SOFTPLCHOST_PATH))) << own.error().toStdString();
    // Port and address are set before connecting, so that the connection goes to this test's
    // simulator; 0x7F000001 is 127.0.0.1.
    st()->SimulationPort() = own.port();
    st()->CommDefaults().address = 0x7F000001;
    st()->CommDefaults().port = quint16(own.port());
    c->SetSimulatorConnecting(true);
    ASSERT_TRUE(c->ConnectSimulator(3000)) << own.log().toStdString();
    c->SetSimulationTarget(true);
    ASSERT_TRUE(c->DownloadProjectToMemory()) << own.log().toStdString();
    ASSERT_EQ(c->GoOnline(), 1);
    ASSERT_TRUE(c->RunController());

    vp::test::TstMainWin win;
    win.editAllowed = false;
    win.resize(1200, 900);
    win.show();
    ASSERT_TRUE(d->onOpenModule());
    QApplication::processEvents();
    // A tab page's parent is the stacked widget inside QTabWidget, and that one's parent is the
    // QTabWidget itself, hence two steps up.
    auto* tabs = qobject_cast<QTabWidget*>(d->ioMapView()->parentWidget()->parentWidget());
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(d->ioMapView());
    ASSERT_EQ(d->getActiveTabSheet(), QStringLiteral("从站I/O映射"));
    d->addChannleVar();
    // The page's registration is announced: the container reads its
    // channels from then on.
    ASSERT_EQ(d->registeredChannelVars(), 2);
    // The value arrives only after the controller has run and been read, so each attempt refreshes
    // before it compares.
    EXPECT_TRUE(sttest::waitFor([&] {
        c->RefreshOnlineValues();
        return point->GetOnlineValue() == QStringLiteral("42");
    })) << point->GetOnlineValue().toStdString() << own.log().toStdString();
    d->refreshChannleVar();
    // The first command's first channel, value column. The item is kept and read again after
    // forcing, so refreshChannleVar() has to update the row in place and not rebuild it.
    QStandardItem* value = d->commandTable()->getChannelModel()->item(0)->child(0, 5);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), QStringLiteral("42"));
    // Forced: the value, in the forced colour.
    ASSERT_TRUE(c->PrepareForceValue(point, QStringLiteral("7")));
    ASSERT_TRUE(c->ForceVars(false));
    EXPECT_TRUE(sttest::waitFor([&] {
        c->RefreshOnlineValues();
        return point->GetOnlineValue() == QStringLiteral("7");
    })) << point->GetOnlineValue().toStdString();
    d->refreshChannleVar();
    EXPECT_EQ(value->text(), QStringLiteral("7"));
    EXPECT_EQ(value->foreground().color(), COptionsInfo::GetClrManualVar());
    EXPECT_EQ(d->commandTable()->getChannelModel()->item(0)->child(0, 2)->foreground().color(),
              COptionsInfo::GetClrManualVar());
    vp::test::saveScreenshot(tabs, QStringLiteral("modbus_io_map_simulator"));
    // Forces are released and the controller stopped while the private simulator is still running;
    // it ends with the local variable when the test returns.
    c->ReleaseAllVars(false);
    ASSERT_TRUE(c->StopController());
    c->GoOffline();
    useSimulatorPort();
}
