// A BQ-656 project with a CANopen master and two slaves made from EDS files
// (our example device and the real DS301 profile), their pages edited
// (objects added to PDOs through "PDO参数列表", a transmission type, the
// producer time, the SDO time-out, the master's consumer time), saved,
// reopened and compiled: the slaves' records in the boot file's I/O section
// carry the edited PDO entries and the SDO list.
#include "HwEndToEndSupport.h"

#include <fieldbus/canopen/CErrorControlView.h>
#include <fieldbus/canopen/CanOpenDevices.h>
#include <fieldbus/canopen/CanOpenHelpers.h>
#include <fieldbus/canopen/CanOpenLogicDevices.h>
#include <fieldbus/canopen/GeneralPropertiesView.h>
#include <fieldbus/canopen/PdoParameterListDialog.h>
#include <fieldbus/canopen/PdoParameterView.h>
#include <modules/CanOpenSlave.h>
#include <modules/PCBasedModels.h>
#include <ports/CANopenMaster.h>
#include <ports/EthernetPorts.h>
#include <ports/SerialPorts.h>
#include <testsupport/Screenshot.h>

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>

using vp::test::childOf;

namespace {

// The tests build one station, edit its slaves through their real pages and follow the result
// through the saved stream into the compiled bytes. station() creates the nodes, addObjects()
// drives the PDO dialog, and readBlock() turns a slave's kept record back into values that can be
// compared. Reopening replaces the open hardware, so the first test looks its slaves up again
// before it reads their records. The second test damages a saved stream and checks that a failed
// load leaves the open station as it was. The device registry is shared by the whole process and
// is therefore reset before and after a test.
const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};
const QString kFixtures = QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures");

// One entry of the SDO list, 11 bytes in the record: index, sub-index and type with 2 bytes each,
// size with 1 and value with 4.
struct Sdo {
    quint16 index, sub, type;
    quint8 size;
    quint32 value;
    // Needed by the entry-by-entry comparison and by QList::contains(); all five fields have to
    // match.
    bool operator==(const Sdo& o) const
    {
        return index == o.index && sub == o.sub && type == o.type && size == o.size && value == o.value;
    }
};

// Ten bytes in the record, of which two are not kept: position at 0, I/O type at 3, bit offset at
// 5, length in bits at 9.
struct Channel {
    quint8 position;
    quint16 ioType;
    quint32 bitOffset;
    quint8 length;
};

// A 10-byte head followed by its channels. Direction 1 is a PDO the slave receives (outputs), 2
// one it sends (inputs).
struct Pdo {
    quint8 direction;
    quint32 cobId;
    quint16 inhibit;
    quint8 type;
    QList<Channel> channels;
};

// The data block of a slave record, read back from its bytes.
struct Block {
    quint32 nodeId = 0;
    quint8 baud = 0;
    quint32 deviceType = 0, emcy = 0;
    quint16 sdoTimeout = 0;
    QList<Sdo> sdos;
    QList<Pdo> pdos;
};

// The values in b count only when the result is true, as a failure can come after some fields are
// filled. Entries are appended to the lists, so b has to be a fresh Block.
bool readBlock(const QByteArray& record, Block& b)
{
    // 47-byte header, the item count (0), the data length, the data.
    if (record.size() < 53)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(record.constData());
    // Items would stand between the count and the data length and move everything behind them, so
    // a record that has any is refused.
    if (qFromLittleEndian<quint16>(p + 47) != 0)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(p + 49);
    // The fixed part of the data is 36 bytes and ends with the two counts at 32 and 34; anything
    // shorter has no counts to read.
    if (53 + length > quint32(record.size()) || length < 36)
        return false;
    const uchar* d = p + 53;
    b.nodeId = qFromLittleEndian<quint32>(d + 4);
    b.baud = d[9];
    b.deviceType = qFromLittleEndian<quint32>(d + 10);
    b.emcy = qFromLittleEndian<quint32>(d + 26);
    b.sdoTimeout = qFromLittleEndian<quint16>(d + 30);
    const quint16 sdos = qFromLittleEndian<quint16>(d + 32);
    const quint16 pdos = qFromLittleEndian<quint16>(d + 34);
    quint32 at = 36;
    // The position moves on in the loop header, so after the last entry it stands on the first
    // PDO. With 19 entries that is 36 + 19 * 11 = 245.
    for (quint16 i = 0; i < sdos; ++i, at += 11) {
        if (at + 11 > length)
            return false;
        b.sdos << Sdo{qFromLittleEndian<quint16>(d + at), qFromLittleEndian<quint16>(d + at + 2),
                      qFromLittleEndian<quint16>(d + at + 4), d[at + 6], qFromLittleEndian<quint32>(d + at + 7)};
    }
    for (quint16 i = 0; i < pdos; ++i) {
        if (at + 10 > length)
            return false;
        Pdo pdo{d[at], qFromLittleEndian<quint32>(d + at + 1), qFromLittleEndian<quint16>(d + at + 6), d[at + 8], {}};
        const quint8 n = d[at + 9];
        at += 10;
        // Channels follow their own PDO's head directly, so the next PDO's position is known only
        // after these have been read.
        for (quint8 k = 0; k < n; ++k, at += 10) {
            if (at + 10 > length)
                return false;
            pdo.channels << Channel{d[at], qFromLittleEndian<quint16>(d + at + 3), qFromLittleEndian<quint32>(d + at + 5),
                                    d[at + 9]};
        }
        b.pdos << pdo;
    }
    // The counts must use up the data exactly. For the example device that is 245, plus 20 for a
    // PDO with one channel and 30 for one with two, together 295.
    return at == length;
}

class CanOpenBootEndToEnd : public vp::test::HwEndToEnd {
protected:
    // The registry is a single instance, so descriptions left by an earlier test would otherwise
    // still be there.
    void prepareCatalog() override
    {
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("小型PLC系列"));
        CanOpenDeviceRegistry::instance()->reset();
    }
    // The registry is emptied last, so whatever the base class does while tearing down still finds
    // the device descriptions.
    void TearDown() override
    {
        vp::test::HwEndToEnd::TearDown();
        CanOpenDeviceRegistry::instance()->reset();
    }
    // A slave made from an EDS file as the add road makes it.
    CCanOpenSlave* slave(CCANopenMaster* m, const QString& file, const QString& nodeId)
    {
        const QString path = eds.filePath(file);
        // QFile::copy() does not overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(kFixtures + QLatin1Char('/') + file, path));
        auto* s = new CCanOpenSlave(m);
        s->init(QFileInfo(file).completeBaseName());
        // The slave refers to the copy in the temporary directory, not to the fixture itself.
        s->setDeviceDescName(path);
        s->setModuleAddress(nodeId);
        s->setFrameContainer(hw->frameContainer());
        // The slave is entered in the container under its object ID before its memory is allocated
        // and its diagnosis created.
        hw->dataContainer()->addAModule(s->ObjectID(), s);
        EXPECT_TRUE(s->AllocInOutMem());
        s->CreateDiagnoseInfor();
        return s;
    }
    // The BQ-656 with its CANopen master (task T1) and the two slaves from
    // the EDS files: the example device as node 5, the DS301 profile as 6.
    void station(CCANopenMaster*& m, CCanOpenSlave*& io, CCanOpenSlave*& profile)
    {
        // Fatal assertions leave just this function and require it to return void. That is why the
        // nodes come back through references and the callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(eds.isValid());
        ASSERT_NO_FATAL_FAILURE(define(kProject));
        auto* bq = qobject_cast<CBQ_656*>(addController(QStringLiteral("BQ-656")));
        ASSERT_TRUE(bq);
        auto* eth = childOf<CEthernet_PLC>(bq);
        ASSERT_TRUE(eth);
        // The parameters of the other ports are emptied, the CAN port's among them; the Ethernet
        // port keeps its own.
        for (CUnknown* port : bq->ChildObjects())
            if (port != eth)
                port->getModuleParmeter().clear();
        bq->setTaskName(QStringLiteral("T1"));
        eth->m_ipConfigState = 0;
        auto* can = childOf<CCanOpenPort>(bq);
        ASSERT_TRUE(can);
        m = qobject_cast<CCANopenMaster*>(add(QStringLiteral("CCANopenMaster"), can));
        ASSERT_TRUE(m && m->logicDevice());
        // The master runs in the same task as the controller.
        m->setIECTaskName(QStringLiteral("T1"));
        io = slave(m, QStringLiteral("VP_ExampleIO.eds"), QStringLiteral("5"));
        profile = slave(m, QStringLiteral("DS301_profile.eds"), QStringLiteral("6"));
        ASSERT_TRUE(io->logicDevice() && profile->logicDevice());
    }
    // Adds the candidates at the given paths (area, object[, sub-index]) to
    // the PDO row through the dialog "PDO参数列表".
    void addObjects(PdoParameterView* page, int pdoRow, const QList<QStringList>& paths, const QString& shot)
    {
        // pdoRow counts the PDOs shown on the page, here 0 for RPDO1 and 1 for TPDO1. The row is
        // made current first because the dialog's objects go to the selected PDO.
        QTreeWidgetItem* row = page->tree()->topLevelItem(pdoRow);
        ASSERT_TRUE(row);
        page->tree()->setCurrentItem(row);
        // The answer is prepared before OnAddParam(), which opens the dialog and runs it. The
        // captured references are still alive then, and the pending count of 0 at the end shows
        // that the dialog did appear.
        ui->expectDialog(QStringLiteral("PdoParameterListDialog"), [&](QDialog* d) {
            auto* dialog = qobject_cast<PdoParameterListDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            for (const QStringList& path : paths) {
                QTreeWidgetItem* at = nullptr;
                // Goes down one tree level per path element. For "Standardized Area", "6200", "1"
                // the area and the object are matched in column 0 and the sub-index in column 1;
                // the first match on a level is taken.
                for (int depth = 0; depth < path.size(); ++depth) {
                    const int n = at ? at->childCount() : dialog->tree()->topLevelItemCount();
                    QTreeWidgetItem* next = nullptr;
                    for (int i = 0; i < n && !next; ++i) {
                        QTreeWidgetItem* c = at ? at->child(i) : dialog->tree()->topLevelItem(i);
                        if (c->text(depth == 2 ? 1 : 0) == path.at(depth))
                            next = c;
                    }
                    at = next;
                    if (!at)
                        break;
                }
                // A path that is not found fails the test but does not stop the remaining paths.
                EXPECT_TRUE(at) << path.join('/').toStdString();
                if (!at)
                    continue;
                dialog->tree()->setCurrentItem(at);
                dialog->addButton()->click();
            }
            vp::test::saveScreenshot(dialog, shot);
            // The add button has already put the objects into the PDO, so they stay although the
            // dialog is closed as rejected.
            return int(QDialog::Rejected);
        });
        page->OnAddParam();
        EXPECT_EQ(ui->pending(), 0);
    }

    // Holds the copies of the EDS files the slaves point to. As a member it outlives TearDown()
    // and is deleted with the fixture.
    QTemporaryDir eds;
};

}  // namespace

TEST_F(CanOpenBootEndToEnd, AMasterAndTwoEdsSlavesDownToTheBootFile)
{
    CCANopenMaster* m = nullptr;
    CCanOpenSlave* io = nullptr;
    CCanOpenSlave* profile = nullptr;
    ASSERT_NO_FATAL_FAILURE(station(m, io, profile));
    // The EMCY COB-ID is already resolved for the node: 0x80 + 5.
    EXPECT_EQ(io->logicDevice()->properties.emcyCobId, QStringLiteral("0x85"));
    EXPECT_EQ(profile->logicDevice()->pdoMappings.size(), 8);

    {
        // The tab widget has its own block, so this page is gone before the next node's page is
        // opened and the station saved.
        QTabWidget tabs;
        tabs.resize(800, 500);
        ASSERT_TRUE(io->onOpenModule(&tabs));
        PdoParameterView* pdo = io->pdoView();
        ASSERT_TRUE(pdo);
        ASSERT_EQ(pdo->tree()->topLevelItemCount(), 2);  // RPDO1, TPDO1
        addObjects(pdo, 0, {{"Standardized Area", "6200", "1"}}, QStringLiteral("canopen_e2e_rpdo_list"));
        addObjects(pdo, 1, {{"Standardized Area", "6000", "1"}, {"Standardized Area", "6401", "1"}},
                   QStringLiteral("canopen_e2e_tpdo_list"));
        // The transmission type belongs to the selected PDO, so TPDO1 is selected before the value
        // is set.
        pdo->tree()->setCurrentItem(pdo->tree()->topLevelItem(1));
        pdo->transmissionTypeBox()->setValue(10);
        GeneralPropertiesView* general = io->generalView();
        general->producerTimeBox()->setValue(20);
        general->sdoTimeoutBox()->setValue(1500);
        tabs.show();
        tabs.setCurrentIndex(1);
        QApplication::processEvents();
        vp::test::saveScreenshot(&tabs, QStringLiteral("canopen_e2e_slave_pdo"));
    }
    {
        QTabWidget tabs;
        ASSERT_TRUE(profile->onOpenModule(&tabs));
        // None of the profile's PDOs is in use: every COB-ID default has bit
        // 31 set (0x8... for the RPDOs, 0xC... for the TPDOs).
        EXPECT_EQ(profile->pdoView()->tree()->topLevelItemCount(), 0);
    }
    {
        QTabWidget tabs;
        ASSERT_TRUE(m->onOpenModule(&tabs));
        auto* heartbeat = tabs.findChild<CErrorControlView*>();
        ASSERT_TRUE(heartbeat);
        ASSERT_EQ(heartbeat->table()->rowCount(), 2);
        // Row 0 belongs to node 5, as the value stored under that key confirms below; the spin box
        // sits in column 1.
        auto* spin = qobject_cast<QSpinBox*>(heartbeat->table()->cellWidget(0, 1));
        ASSERT_TRUE(spin);
        spin->setValue(200);
    }
    EXPECT_EQ(m->logicDevice()->heartbeatConsumers.value(QStringLiteral("5")), 200);
    // A device parameter with a configured value goes into the SDO list.
    DeviceParameterObject& communication = io->logicDevice()->deviceParameters[0];
    ASSERT_EQ(communication.indexText, QStringLiteral("Communication Area"));
    DeviceParameterObject* producer = nullptr;
    for (const PdoMappingObjectRef& object : communication.subObjects)
        if (object->indexText == QLatin1String("1017"))
            producer = dynamic_cast<DeviceParameterObject*>(object.data());
    ASSERT_TRUE(producer);
    // Set before saving, so it also has to survive the stream. It does not replace the producer
    // time from the page: the SDO list carries both, first 0x64 and then 20.
    producer->value = QStringLiteral("0x64");

    // Saving, loading and saving again must give the same bytes. From here on the nodes in m, io
    // and profile are no longer used.
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray boot = bootIoConfig();
    EXPECT_EQ(boot.toHex(), image().toHex());

    QList<CCanOpenSlave*> slaves;
    for (CUnknown* node : hw->dataContainer()->modules())
        if (auto* s = qobject_cast<CCanOpenSlave*>(node))
            slaves << s;
    ASSERT_EQ(slaves.size(), 2);
    // Addresses are compared as text, which is enough for "5" and "6"; "10" would come before "5".
    std::sort(slaves.begin(), slaves.end(),
              [](CCanOpenSlave* a, CCanOpenSlave* b) { return a->getModuleAddress() < b->getModuleAddress(); });

    // The example device.
    const QByteArray ioRecord = slaves.at(0)->keptDownloadBytes();
    ASSERT_GE(boot.indexOf(ioRecord), 0);
    Block b;
    ASSERT_TRUE(readBlock(ioRecord, b));
    EXPECT_EQ(b.nodeId, 5u);
    EXPECT_EQ(b.baud, 7);
    EXPECT_EQ(b.deviceType, 0x000F0191u);
    EXPECT_EQ(b.emcy, 0x85u);
    EXPECT_EQ(b.sdoTimeout, 1500);
    // The order counts. A PDO is switched off by bit 31 of its COB-ID and its mapping count set to
    // 0 before the mapping is written; the COB-ID without that bit comes last and switches it on
    // again. A mapping value is index, sub-index and bit length: 0x64010110 is object 0x6401,
    // sub-index 1, 0x10 = 16 bits. The first two rows address the same object with sizes 2 and 16,
    // compared just as the record has them.
    const QList<Sdo> want{
        {0x1017, 0, 6, 2, 0x64},                   // the configured parameter
        {0x1017, 0, 6, 16, 20},                    // producer time
        {0x1014, 0, 7, 32, 0x80000085u},           // EMCY off, then on
        {0x1014, 0, 7, 32, 0x85},
        {0x1016, 0x80, 8, 32, (5u << 16) | 200},   // the master's consumer time
        {0x1400, 1, 7, 32, 0x80000205u},           // RPDO1
        {0x1600, 0, 5, 8, 0},
        {0x1600, 1, 7, 32, 0x62000108},
        {0x1600, 0, 5, 8, 1},
        {0x1400, 2, 5, 8, 1},
        {0x1400, 1, 7, 32, 0x205},
        {0x1800, 1, 7, 32, 0x80000185u},           // TPDO1
        {0x1A00, 0, 5, 8, 0},
        {0x1A00, 1, 7, 32, 0x60000108},
        {0x1A00, 2, 7, 32, 0x64010110},
        {0x1A00, 0, 5, 8, 2},
        {0x1800, 2, 5, 8, 10},
        {0x1800, 3, 6, 16, 0x10},
        {0x1800, 1, 7, 32, 0x185},
    };
    // Fatal, because the loop below reads both lists with the same index.
    ASSERT_EQ(b.sdos.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_TRUE(b.sdos.at(i) == want.at(i)) << i << " index " << std::hex << b.sdos.at(i).index << " sub "
                                                 << b.sdos.at(i).sub << " value " << b.sdos.at(i).value;
    ASSERT_EQ(b.pdos.size(), 2);
    EXPECT_EQ(b.pdos.at(0).direction, 1);
    // 0x200 + node 5; the sending PDO further down has 0x180 + 5.
    EXPECT_EQ(b.pdos.at(0).cobId, 0x205u);
    EXPECT_EQ(b.pdos.at(0).type, 1);
    ASSERT_EQ(b.pdos.at(0).channels.size(), 1);
    EXPECT_EQ(b.pdos.at(0).channels.at(0).length, 8);
    EXPECT_EQ(b.pdos.at(0).channels.at(0).bitOffset, slaves.at(0)->GetOutputBitOffset());
    EXPECT_EQ(b.pdos.at(1).direction, 2);
    EXPECT_EQ(b.pdos.at(1).cobId, 0x185u);
    EXPECT_EQ(b.pdos.at(1).inhibit, 0x10);
    EXPECT_EQ(b.pdos.at(1).type, 10);
    ASSERT_EQ(b.pdos.at(1).channels.size(), 2);
    EXPECT_EQ(b.pdos.at(1).channels.at(0).bitOffset, slaves.at(0)->GetInputBitOffset());
    EXPECT_EQ(b.pdos.at(1).channels.at(1).length, 16);
    // The first channel takes bits 0 to 7, yet the second starts at 16 and not at 8: a 16-bit
    // value begins on a word boundary.
    EXPECT_EQ(b.pdos.at(1).channels.at(1).bitOffset, slaves.at(0)->GetInputBitOffset() + 16);
    EXPECT_EQ(b.pdos.at(1).channels.at(1).ioType, quint16(CanOpenHelper::typeClassFromString(QStringLiteral("0x0003"))));

    // The DS301 profile: no PDO in use, so no PDO record and no PDO entry.
    const QByteArray profileRecord = slaves.at(1)->keptDownloadBytes();
    ASSERT_GE(boot.indexOf(profileRecord), 0);
    Block p;
    ASSERT_TRUE(readBlock(profileRecord, p));
    EXPECT_EQ(p.nodeId, 6u);
    EXPECT_EQ(p.emcy, 0x86u);
    EXPECT_TRUE(p.pdos.isEmpty());
    // 0x1400 to 0x1BFF holds the communication and mapping objects of all PDOs, so an entry in
    // this range would mean that an unused PDO was configured.
    for (const Sdo& sdo : p.sdos)
        EXPECT_TRUE(sdo.index < 0x1400 || sdo.index > 0x1BFF) << std::hex << sdo.index;
    // The producer time of 50 was not edited here; on the other slave the page changed it to 20.
    EXPECT_TRUE(p.sdos.contains(Sdo{0x1017, 0, 6, 16, 50}));
}

TEST_F(CanOpenBootEndToEnd, DamagedCanOpenRecordsLeaveTheOpenStation)
{
    CCANopenMaster* m = nullptr;
    CCanOpenSlave* io = nullptr;
    CCanOpenSlave* profile = nullptr;
    ASSERT_NO_FATAL_FAILURE(station(m, io, profile));
    {
        QTabWidget tabs;
        ASSERT_TRUE(io->onOpenModule(&tabs));
        // One mapped object gives RPDO1 the entry count 1, which is looked for in the stream
        // below.
        addObjects(io->pdoView(), 0, {{"Standardized Area", "6200", "1"}}, QStringLiteral("canopen_e2e_damage_list"));
    }
    const QByteArray stream = saved();
    // What the node with ID 1 saves while the station is intact; after each failed load it must
    // save the same again.
    QByteArray tree;
    {
        QDataStream s(&tree, QIODevice::WriteOnly);
        hw->getObjectByID(1)->save(s);
    }
    // Gives a text as QDataStream writes it, with its length in front, so a search hits the stored
    // field and not just the same letters inside a longer text.
    auto text = [](const QString& t) {
        QByteArray b;
        QDataStream s(&b, QIODevice::WriteOnly);
        s << t;
        return b;
    };
    // RPDO1's entry count: behind its label, its class tag and three null
    // texts.
    const int label = stream.indexOf(text(QStringLiteral("RPDO1")));
    ASSERT_GE(label, 0);
    const QByteArray tag = text(QStringLiteral("PdoMappingInstance"));
    // A null QString is stored as a 4-byte marker without characters, so three of them make up the
    // 12 bytes between the tag and the count.
    const int count = stream.indexOf(tag, label) + tag.size() + 12;
    // Confirms that the computed position really is the count before it is overwritten; the number
    // is stored with its high byte first.
    ASSERT_EQ(stream.mid(count, 4).toHex(), QByteArray("00000001"));
    QList<QByteArray> damaged;
    // All three counts are far beyond the single entry present: the largest positive 32-bit
    // number, all bits set (-1 if read as signed) and 1048576.
    for (const char* bytes : {"7fffffff", "ffffffff", "00100000"}) {
        QByteArray b = stream;
        b.replace(count, 4, QByteArray::fromHex(bytes));
        damaged << b;
    }
    // Three cut streams as well: one ends in the middle of the 4-byte count, one 36 bytes behind
    // it and one right before the RPDO1 label.
    damaged << stream.left(count + 2) << stream.left(count + 40) << stream.left(label);
    for (const QByteArray& bytes : damaged) {
        QDataStream s(bytes);
        // Loaded into the open hardware without a fresh container, one damaged stream after the
        // other, so anything a failed load left behind would show in the comparison.
        EXPECT_FALSE(hw->load(s));
        QByteArray now;
        QDataStream t(&now, QIODevice::WriteOnly);
        hw->getObjectByID(1)->save(t);
        EXPECT_EQ(now, tree);
    }
    // The undamaged stream still opens.
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
}
