// A BQ-656 with a CANopen master on its CAN port and two slaves added by the
// add road (the dialog "添加" over the library's imported EDS device): the
// CommConf image equals the one written here from the record layouts, and
// the hardware saved and reopened gives the same stream and the same image.
#include "CanOpenTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <ports/EthernetPorts.h>
#include <testsupport/ScriptedUiHost.h>

#include <QFile>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

using namespace vp::test;

namespace {

constexpr quint16 kUnsigned8Class = 26;  // "LINT" of the data type 5
constexpr quint16 kBoolClass = 0;

struct CanOpenEndToEnd : CanOpenStation {
    ScriptedUiHost ui;
    void SetUp() override
    {
        CanOpenStation::SetUp();
        registerDemo();
        // The library lists the imported file; its description is the one
        // registered in code.
        const QString eds = install.filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave/DemoIO.eds"));
        QFile f(eds);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DeviceInfo]\nProductName=DemoIO\n");
    }
    // A slave through the master's dialog: the imported device, the proposed
    // node id.
    CCanOpenSlave* addSlave()
    {
        ui.expectDialog(QStringLiteral("CAddObjectDialog"),
                        [](QDialog* d) { return chooseInAddDialog(d, QStringLiteral("DemoIO")); });
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, master()->ObjectID());
        return qobject_cast<CCanOpenSlave*>(hw->getObjectByID(id));
    }
    QByteArray image()
    {
        uint length = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    QByteArray saved()
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        hw->save(s);
        return bytes;
    }
    // An empty hardware container in the station's.
    void freshContainer()
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CUnknown::SetGlobalID(0);
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
    }
    bool reopen(const QByteArray& bytes)
    {
        freshContainer();
        QDataStream s(bytes);
        vp::prepareStream(s);
        return hw->load(s);
    }
    static LE& sdo(LE& e, quint16 index, quint16 sub, quint16 type, quint8 size, quint32 value)
    {
        return e.u16(index).u16(sub).u16(type).u8(size).u32(value);
    }
    // The PDO's communication and mapping entries for mapped values
    // index << 16 | sub << 8 | bits.
    static void pdoEntries(LE& e, quint16 communication, quint16 mapping, quint32 cobId, const QList<quint32>& mapped)
    {
        sdo(e, communication, 1, 7, 32, cobId | 0x80000000u);
        sdo(e, mapping, 0, 5, 8, 0);
        quint16 k = 1;
        for (quint32 m : mapped)
            sdo(e, mapping, k++, 7, 32, m);
        sdo(e, mapping, 0, 5, 8, quint32(mapped.size()));
        sdo(e, communication, 2, 5, 8, 0xFF);
        sdo(e, communication, 3, 6, 16, 0);
        sdo(e, communication, 1, 7, 32, cobId);
    }
    // The head of a DemoIO slave's block: node id, rate code 7, device type,
    // the resolved EMCY COB-ID, time-out 1000.
    static LE head(quint32 node, quint16 sdos, quint16 pdos)
    {
        LE e;
        e.u32(0).u32(node).u8(1).u8(7).u32(0x00030191).u16(quint16(node)).u32(0).u32(0).u16(0).u32(0x80 + node);
        e.u16(1000).u16(sdos).u16(pdos);
        return e;
    }
    // The first entries of every DemoIO slave: producer 50, EMCY twice, the
    // master's consumer time 100.
    static void bootEntries(LE& e, quint32 node)
    {
        sdo(e, 0x1017, 0, 6, 16, 50);
        sdo(e, 0x1014, 0, 7, 32, 0x80000080u + node);
        sdo(e, 0x1014, 0, 7, 32, 0x80 + node);
        sdo(e, 0x1016, 0x80, 8, 32, node * 65536 + 100);
    }
    static LE diagnosis(CUnknown* node)
    {
        return LE().u8(node->getDiagnose() ? node->getDiagnose()->m_byArea : 5).u32(node->GetDiagBitOffset())
            .u32(node->GetDiagBitSize());
    }
    static QByteArray slaveRecord(CCanOpenSlave* s, const QByteArray& block)
    {
        LE r;
        r.u8('I').u32(quint32(47 + 2 + 4 + block.size() + 4 + 4)).u8('M').u32(s->ObjectID()).u16(0).u16(25).u16(0);
        r.u8(0).u32(s->getModuleAddress().toUInt()).u8(0);
        r.u32(s->GetInputBitOffset()).u32(s->GetInputBitSize()).u32(s->GetOutputBitOffset()).u32(s->GetOutputBitSize());
        r.raw(diagnosis(s).b).u16(0).u32(quint32(block.size())).raw(block).u32(0).u16(0).u16(0);
        return r.b;
    }
};

}  // namespace

TEST_F(CanOpenEndToEnd, ABQ656WithACanOpenMasterAndTwoSlaves)
{
    CBQ_656* bq = controller();
    ASSERT_TRUE(bq);
    CEthernet_PLC* eth = nullptr;
    for (CUnknown* port : bq->ChildObjects()) {
        if (auto* e = qobject_cast<CEthernet_PLC*>(port))
            eth = e;
        else
            port->getModuleParmeter().clear();
    }
    ASSERT_TRUE(eth);
    eth->m_ipConfigState = 0;
    CCANopenMaster* m = master();
    ASSERT_TRUE(m && m->logicDevice());
    CCanOpenSlave* s1 = addSlave();
    CCanOpenSlave* s2 = addSlave();
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(s1->getModuleAddress(), QStringLiteral("1"));
    EXPECT_EQ(s2->getModuleAddress(), QStringLiteral("2"));
    EXPECT_EQ(s1->getModuleName(), QStringLiteral("DemoIO"));
    EXPECT_TRUE(s1->getModuleFileName().endsWith(QStringLiteral("VP_IMPORT/CANOPENSLAVE/DEMOIO.EDS")));

    PdoMappingInstance r1 = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x201"));
    r1.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8) << entryOf(QStringLiteral("6200"), QStringLiteral("2"), 8);
    PdoMappingInstance t1 = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x181"));
    t1.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8)
                  << entryOf(QStringLiteral("2000"), QStringLiteral("1"), 1, QStringLiteral("0x0001"));
    setPdos(s1, {r1, t1});
    PdoMappingInstance t2 = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x182"));
    for (int i = 1; i <= 4; ++i)
        t2.subObjects << entryOf(QStringLiteral("6000"), QString::number(i), 8);
    setPdos(s2, {t2});
    ASSERT_EQ(s1->GetInputBitOffset(), 0u);
    ASSERT_EQ(s1->GetOutputBitOffset(), 0u);
    ASSERT_EQ(s2->GetInputBitOffset(), 32u);

    Reported reported;
    ASSERT_EQ(compile(1), 0) << (reported.errors.isEmpty() ? "" : reported.errors.first().text.toStdString());

    // Slave 1: RPDO1 outputs at bytes 0 and 1; TPDO1 input byte 0 and the
    // packed bit %IX1.0.
    LE b1 = head(1, 20, 2);
    bootEntries(b1, 1);
    pdoEntries(b1, 0x1400, 0x1600, 0x201, {0x62000108, 0x62000208});
    pdoEntries(b1, 0x1800, 0x1A00, 0x181, {0x60000108, 0x20000101});
    b1.u8(1).u32(0x201).u8(0).u16(0).u8(0xFF).u8(2);
    b1.u8(1).u16(0).u16(kUnsigned8Class).u32(0).u8(8).u8(2).u16(0).u16(kUnsigned8Class).u32(8).u8(8);
    b1.u8(2).u32(0x181).u8(0).u16(0).u8(0xFF).u8(2);
    b1.u8(1).u16(0).u16(kUnsigned8Class).u32(0).u8(8).u8(2).u16(0).u16(kBoolClass).u32(8).u8(1);
    ASSERT_EQ(b1.b.size(), 36 + 20 * 11 + 30 + 30);
    EXPECT_EQ(s1->channel(4)->address, QStringLiteral("%IX1.0"));
    // Slave 2: TPDO1 inputs at bytes 4 to 7.
    LE b2 = head(2, 14, 1);
    bootEntries(b2, 2);
    pdoEntries(b2, 0x1800, 0x1A00, 0x182, {0x60000108, 0x60000208, 0x60000308, 0x60000408});
    b2.u8(2).u32(0x182).u8(0).u16(0).u8(0xFF).u8(4);
    for (quint8 k = 1; k <= 4; ++k)
        b2.u8(k).u16(0).u16(kUnsigned8Class).u32(8u * (3u + k)).u8(8);
    ASSERT_EQ(b2.b.size(), 36 + 14 * 11 + 10 + 40);
    const QByteArray slave1 = slaveRecord(s1, b1.b);
    const QByteArray slave2 = slaveRecord(s2, b2.b);

    // The master: its task item, its 34-byte data part (node id 127, NMT
    // 0x80, 500 kbit/s, 10 ms, window 0, SYNC 0x40000080), both slaves
    // new in a full compile.
    LE md;
    md.u32(0).u8(2).u8(106).u32(8).u32(0).u32(0).u16(127).u8(0x80).u8(7).u32(10000).u32(0).u32(0x40000080);
    ASSERT_EQ(md.b.size(), 34);
    const quint32 masterOwn = 47 + 2 + 13 + 4 + 4 + 34 + 4 + 10 + 4;
    LE mr;
    mr.u8('I').u32(masterOwn + quint32(slave1.size() + slave2.size())).u8('P').u32(m->ObjectID());
    mr.u16(106).u16(24).u16(106).u8(0).u32(127).u8(0).u32(0).u32(64).u32(0).u32(32).raw(diagnosis(m).b);
    mr.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(4).raw(QByteArray("T10", 4));
    mr.u32(34).raw(md.b).u32(2).u32(s1->ObjectID()).u8(1).u32(s2->ObjectID()).u8(1).u16(0).u16(2);
    ASSERT_EQ(quint32(mr.b.size()), masterOwn);

    // The controller: its items, one port entry (the Ethernet port without
    // its IP configuration), no time synchronisation, the task, the master
    // new in a full compile.
    LE cd;
    cd.u32(0).u32(0).u16(0).u32(1).u16(201).u8(0).u32(1).u8(0).u8(0).u32(4).raw(QByteArray("T10", 4));
    LE items;
    items.u16(2);
    items.u32(1).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("WORD")))).u32(2).u16(2);
    items.u32(9).u16(2).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("CHAR")))).u32(16);
    items.raw(QByteArray("MODULE").leftJustified(16, '\0'));
    const quint32 controllerOwn = quint32(47 + items.b.size() + 4 + cd.b.size() + 4 + 5 + 4);
    LE cr;
    cr.u8('I').u32(controllerOwn + quint32(mr.b.size() + slave1.size() + slave2.size())).u8('M').u32(656);
    cr.u16(0xFFFF).u16(0).u16(0xFFFF).u8(0).u32(0xFFFFFFFF).u8(0).u32(0xFFFFFFFF).u32(0).u32(0xFFFFFFFF).u32(0);
    cr.raw(diagnosis(bq).b).raw(items.b).u32(quint32(cd.b.size())).raw(cd.b).u32(1).u32(m->ObjectID()).u8(1);
    cr.u16(0).u16(1);
    ASSERT_EQ(quint32(cr.b.size()), controllerOwn);

    const QByteArray records = cr.b + mr.b + slave1 + slave2;
    const QByteArray expected =
        LE().raw(QByteArray("CommConf", 9)).u8('I').u32(quint32(records.size() + 18)).u32(100).raw(records).b;
    EXPECT_EQ(image().toHex(), expected.toHex());

    // Saved and opened again: the same stream and, compiled, the same image.
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved().toHex(), stream.toHex());
    Reported again;
    ASSERT_EQ(compile(1), 0) << (again.errors.isEmpty() ? "" : again.errors.first().text.toStdString());
    EXPECT_EQ(image().toHex(), expected.toHex());
}

// The controller, its CAN port's master and a slave from the dialog, each
// with only what the add road gives it, under the project's one task at
// each cycle: the controller and the master take the task, the slave's
// heartbeat times fit it, and the first compile passes.
TEST_F(CanOpenEndToEnd, WhatTheAddRoadGivesCompilesAtOnce)
{
    struct Row {
        int cycleMs;
        int producer;
        int consumer;
    } rows[] = {{10, 50, 100}, {500, 500, 1000}, {60, 60, 120}};
    CTask* task = b.station()->Tasks().GetCurrentTask(QStringLiteral("T10"));
    ASSERT_TRUE(task);
    for (const Row& row : rows) {
        task->SetCycle(row.cycleMs * 1000);
        freshContainer();
        QString name;
        auto* bq = qobject_cast<CBQ_656*>(hw->getObjectByID(hw->dataContainer()->addAModule(name, 0)));
        ASSERT_TRUE(bq);
        EXPECT_EQ(bq->taskName(), QStringLiteral("T10"));
        CCanOpenPort* port = nullptr;
        for (CUnknown* child : bq->ChildObjects())
            if (!port)
                port = qobject_cast<CCanOpenPort*>(child);
        ASSERT_TRUE(port);
        name = QStringLiteral("CCANopenMaster");
        auto* m = qobject_cast<CCANopenMaster*>(hw->getObjectByID(hw->dataContainer()->addAModule(name, port->ObjectID())));
        ASSERT_TRUE(m && m->logicDevice());
        EXPECT_EQ(m->getIECTaskName(), QStringLiteral("T10"));
        CCanOpenSlave* s = addSlave();
        ASSERT_TRUE(s && s->logicDevice());
        EXPECT_EQ(s->logicDevice()->properties.heartbeatProducerTime, row.producer) << row.cycleMs;
        EXPECT_EQ(m->logicDevice()->heartbeatConsumers.value(s->getModuleAddress()), row.consumer) << row.cycleMs;
        Reported reported;
        EXPECT_EQ(compile(0), 0) << row.cycleMs << " ms: "
                                 << (reported.errors.isEmpty() ? "" : reported.errors.first().text.toStdString());
        EXPECT_TRUE(reported.errors.isEmpty());
    }
}
