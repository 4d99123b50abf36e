// Two stations from the add dialogs to the compiled boot file: a BQ-656
// whose expansion-bus master carries three modules, and an NX776C that is a
// Modbus TCP slave on its Ethernet port and a Modbus RTU slave on COM1. The
// CommConf image equals the one written here from the record layouts and
// stands in the boot file's I/O section; saved and reopened, the stream and
// the image are the same; damaged streams are refused and leave the open
// tree.
#include "HwEndToEndSupport.h"
#include "SlaveTestSupport.h"

#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <modules/CNRModule.h>
#include <modules/PCBasedModels.h>
#include <plcvm/isa/BootFile.h>
#include <ports/EIOBusMaster.h>
#include <ports/EthernetPorts.h>
#include <ports/ModbusSlaveProtocols.h>
#include <ports/SerialPorts.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VpCodes.h>
#include <hwcatalog/CCParam.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>

#include <memory>

using vp::test::childOf;
using vp::test::LE;
using vp::test::ProtocolRecord;

namespace {

const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

// One channel entry of a module record.
struct Channel {
    quint32 typeCode;
    quint16 number;
    quint32 direction;  // 1 input, 2 output
    const char* type;
    quint32 bitOffset;
};

class PortsEndToEnd : public vp::test::HwEndToEnd {
protected:
    void prepareCatalog() override
    {
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("小型PLC系列"));
    }
    // The areas of the test controller's target file.
    void prepareTarget(CTrgCfgInfo& t) override
    {
        t.m_areaM = 131072;
        t.m_areaI = 8192;
        t.m_areaQ = 8192;
        t.m_areaS = 16384;
    }
    // The item of that text chosen in the dialog "添加" of the parent.
    template <typename T>
    T* addThroughDialog(CUnknown* parent, const QString& item)
    {
        ui->expectDialog(QStringLiteral("CAddObjectDialog"), vp::test::choose(item));
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        EXPECT_NE(id, 0u) << item.toStdString();
        return qobject_cast<T*>(hw->getObjectByID(id));
    }
    // A BQ-656 bound to T1 whose Ethernet port alone takes part, with an
    // expansion-bus master on its EIO port (through the dialog), bound to T1.
    void bq656WithBus(CBQ_656*& bq, CEIOBus_Master*& master)
    {
        ASSERT_NO_FATAL_FAILURE(define(kProject));
        bq = qobject_cast<CBQ_656*>(addController(QStringLiteral("BQ-656")));
        ASSERT_TRUE(bq);
        auto* eth = childOf<CEthernet_PLC>(bq);
        auto* eio = childOf<CEIO>(bq);
        ASSERT_TRUE(eth && eio);
        for (CUnknown* port : bq->ChildObjects())
            if (port != eth)
                port->getModuleParmeter().clear();
        bq->setTaskName(QStringLiteral("T1"));
        eth->m_ipConfigState = 0;
        master = addThroughDialog<CEIOBus_Master>(eio, QStringLiteral("EIOBus_Master"));
        ASSERT_TRUE(master);
        master->setIECTaskName(QStringLiteral("T1"));
    }
    // A PC-based module's record: header, its two items (the option or
    // number parameter and the 16-byte tag), the 17 data bytes with the
    // module address, no change entries, the channel entries.
    static QByteArray moduleRecord(CNRModule* m, quint32 id, quint8 firstItem, const QList<Channel>& channels)
    {
        LE body;
        body.u16(2);
        body.u32(1).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("BYTE")))).u32(1).u8(firstItem);
        body.u32(9).u16(2).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("CHAR")))).u32(16);
        body.raw(QByteArray("MODULE").leftJustified(16, '\0'));
        body.u32(17).u32(0).u32(0).u8(quint8(m->getModuleAddress().toUInt())).zeros(8);
        body.u32(0).u16(quint16(channels.size())).u16(0);
        for (const Channel& c : channels)
            body.u8('C').u32(c.typeCode).u16(c.number).u32(c.direction)
                .u16(quint16(HWGetEnumValueOfType(QLatin1String(c.type)))).u32(c.bitOffset).u16(0);
        LE head;
        head.u8('I').u32(quint32(47 + body.b.size())).u8('M').u32(id).u16(0xFFFF).u16(23).u16(0xFFFF).u8(0);
        head.u32(0xFFFFFFFF).u8(0).u32(quint32(m->inputBitOffset())).u32(quint32(m->inputBitSize()));
        head.u32(quint32(m->outputBitOffset())).u32(quint32(m->outputBitSize())).raw(vp::test::diagnosisFields(m).b);
        return head.b + body.b;
    }
    // Sixteen one-bit channels from a bit offset.
    static QList<Channel> bits(quint32 direction, quint32 from)
    {
        QList<Channel> list;
        for (quint16 i = 0; i < 16; ++i)
            list << Channel{i, quint16(i + 1), direction, "BOOL", from + i};
        return list;
    }
    // The controller record of a PC-based or NX776C controller: header (the
    // record kind 'M', port 0xFFFF, the 17 bytes at 21-37 of the kind),
    // items, data part, change entries and the protocols on its ports as
    // children.
    static QByteArray controllerRecord(CUnknown* root, quint32 id, const QByteArray& areas, const QByteArray& items,
                                       const QByteArray& data, const QByteArray& entries, quint16 children,
                                       quint32 below)
    {
        LE body;
        body.raw(items).u32(quint32(data.size())).raw(data).raw(entries).u16(0).u16(children);
        LE head;
        head.u8('I').u32(quint32(47 + body.b.size()) + below).u8('M').u32(id).u16(0xFFFF).u16(0).u16(0xFFFF).u8(0);
        head.u32(0xFFFFFFFF).raw(areas).raw(vp::test::diagnosisFields(root).b);
        return head.b + body.b;
    }
};

}  // namespace

TEST_F(PortsEndToEnd, BQ656ExpansionBusOfThreeModules)
{
    CBQ_656* bq = nullptr;
    CEIOBus_Master* master = nullptr;
    ASSERT_NO_FATAL_FAILURE(bq656WithBus(bq, master));
    auto* in16 = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-978"));
    auto* out16 = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-977"));
    auto* counter = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-979"));
    ASSERT_TRUE(in16 && out16 && counter);
    EXPECT_EQ(counter->getModuleAddress(), QStringLiteral("3"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    const quint32 cin = quint32(counter->inputBitOffset());
    const QByteArray m1 = moduleRecord(in16, 978, 2, bits(1, quint32(in16->inputBitOffset())));
    const QByteArray m2 = moduleRecord(out16, 977, 0, bits(2, quint32(out16->outputBitOffset())));
    const QByteArray m3 = moduleRecord(counter, 979, 0,
                                       {{0, 1, 1, "DWORD", cin}, {1, 2, 1, "DWORD", cin + 32},
                                        {2, 3, 2, "WORD", quint32(counter->outputBitOffset())}});
    ProtocolRecord bus;
    bus.node = master;
    bus.type = 22;
    bus.serial = 105;
    bus.inputBits = 16 + 64;
    bus.outputBits = 16 + 32;
    bus.data = LE().u32(0).u8(2).u8(1).u32(8).u32(0).u32(0).u16(3).zeros(8).b;
    bus.changeEntries = vp::test::changeEntries({{in16->ObjectID(), 1}, {out16->ObjectID(), 1}, {counter->ObjectID(), 1}});
    bus.children = 3;
    bus.extraLength = quint32(m1.size() + m2.size() + m3.size());
    const QByteArray busBytes = bus.bytes();

    LE data;
    data.u32(0).u32(0).u16(0).u32(1);
    data.u16(201).u8(0).u32(1).u8(0);
    data.u8(0).u32(3).raw(QByteArray("T1", 3));
    LE items;
    items.u16(2);
    items.u32(1).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("WORD")))).u32(2).u16(2);
    items.u32(9).u16(2).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("CHAR")))).u32(16);
    items.raw(QByteArray("MODULE").leftJustified(16, '\0'));
    const QByteArray below = busBytes + m1 + m2 + m3;
    // No areas of its own: offsets 0xFFFFFFFF, sizes 0.
    const QByteArray areas = LE().u8(0).u32(0xFFFFFFFF).u32(0).u32(0xFFFFFFFF).u32(0).b;
    const QByteArray controller = controllerRecord(bq, 656, areas, items.b, data.b,
                                                   vp::test::changeEntries({{master->ObjectID(), 1}}), 1,
                                                   quint32(below.size()));
    const QByteArray expected = commConf(controller + below);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // Saved and opened again: the same stream and, compiled, the same image;
    // the next module gets the number after the highest.
    const uint masterId = master->ObjectID();
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());
    auto* again = qobject_cast<CEIOBus_Master*>(hw->getObjectByID(masterId));
    ASSERT_TRUE(again);
    master = again;
    auto* fourth = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-066"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->getModuleAddress(), QStringLiteral("4"));

    // A cut stream is refused and the open tree stays.
    const QByteArray tree = treeBytes();
    QDataStream cut(stream.left(stream.size() - 20));
    EXPECT_FALSE(hw->load(cut));
    EXPECT_EQ(treeBytes(), tree);
    EXPECT_EQ(ui->pending(), 0);
}

// After a download the compiled records and channel points are the state
// the next compile compares to: compiled again unchanged, the controller
// and its modules are unchanged and no channel variable counts as changed.
// A module changed after the download is changed again.
TEST_F(PortsEndToEnd, ADownloadMakesTheCompiledStateTheOneTheNextCompileComparesTo)
{
    CBQ_656* bq = nullptr;
    CEIOBus_Master* master = nullptr;
    ASSERT_NO_FATAL_FAILURE(bq656WithBus(bq, master));
    auto* in16 = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-978"));
    auto* out16 = addThroughDialog<CNRModule>(master, QStringLiteral("BQ-977"));
    ASSERT_TRUE(in16 && out16);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bq->ChgFlgAddDnLoad(), 1);
    EXPECT_TRUE(hw->versionPoints().isEmpty());

    ASSERT_NO_FATAL_FAILURE(downloadToPrivateSimulator());
    // What the download records changes no compiled byte: the outputs on
    // disk are still this project's (the target runs them).
    EXPECT_TRUE(cpl.CPLGetDiskFile(st(), vp::CplTarget::Either));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(hw->versionPoints().size(), hw->GetPhyVars()->size());
    EXPECT_FALSE(hw->versionPoints().isEmpty());
    for (const CPhysicalPointDB* point : qAsConst(*hw->GetPhyVars()))
        EXPECT_NE(point->m_iState, 2) << point->GetName().toStdString();
    EXPECT_EQ(hw->m_pointsChanged, 0);
    for (CUnknown* node : {static_cast<CUnknown*>(bq), static_cast<CUnknown*>(master),
                           static_cast<CUnknown*>(in16), static_cast<CUnknown*>(out16)})
        EXPECT_EQ(node->ChgFlgAddDnLoad(), 0) << node->DisplayName().toStdString();

    // A changed parameter of one module changes that module and its parents.
    _tagCCParam* item = in16->getParamItems().first();
    ASSERT_TRUE(item && item->Value && item->ValueLength == 1);
    item->Value[0] = quint8(item->Value[0] ^ 1);
    in16->onProjectCompile(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(in16->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(out16->ChgFlgAddDnLoad(), 0);
    EXPECT_EQ(master->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(bq->ChgFlgAddDnLoad(), 2);
    for (const CPhysicalPointDB* point : qAsConst(*hw->GetPhyVars()))
        EXPECT_EQ(point->m_iState == 2, point->m_iModuleID == int(in16->ObjectID()))
            << point->GetName().toStdString();
}

TEST_F(PortsEndToEnd, NX776CAsModbusTcpAndRtuSlave)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CUnknown* root = addController(QStringLiteral("NX776C"));
    ASSERT_TRUE(root && root->inherits("CNX776C"));
    auto* com1 = childOf<CCOM1>(root);
    auto* com2 = childOf<CCOM2>(root);
    auto* eth = childOf<CEthernet>(root);
    ASSERT_TRUE(com1 && com2 && eth);
    auto serial = [](CUnknown* port, const char* baud) {
        auto& p = port->getModuleParmeter();
        p.clear();
        p.insert(QStringLiteral("10089"), QLatin1String(baud));
        p.insert(QStringLiteral("10005"), QStringLiteral("8"));
        p.insert(QStringLiteral("10040"), QStringLiteral("0"));
        p.insert(QStringLiteral("10042"), QStringLiteral("1"));
        p.insert(QStringLiteral("10038"), QStringLiteral("0"));
    };
    serial(com1, "19200");
    serial(com2, "38400");
    eth->m_ipConfigState = 0;
    auto* rtu = addThroughDialog<CModbusRTU_Slave>(com1, QStringLiteral("ModbusRTU_Slave"));
    auto* tcp = addThroughDialog<CModbusTCP_Slave>(eth, QStringLiteral("ModbusTCP_Slave"));
    ASSERT_TRUE(rtu && tcp);
    rtu->setIECTaskName(QStringLiteral("T1"));
    tcp->setIECTaskName(QStringLiteral("T1"));
    rtu->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("3");
    tcp->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("1502");
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    const QByteArray tables = vp::test::readHexFixture(QStringLiteral("modbus_tcp_slave_data_new.hex")).mid(31);
    ASSERT_EQ(tables.size(), 120);
    ProtocolRecord onCom1;
    onCom1.node = rtu;
    onCom1.type = 15;
    onCom1.serial = 101;
    onCom1.data = LE().u32(0).u8(2).u8(101).u32(8).u32(0).u32(0).u8(3).u16(0).u8(0).raw(tables).b;
    ProtocolRecord onEthernet;
    onEthernet.node = tcp;
    onEthernet.type = 12;
    onEthernet.data = LE().u32(0).u8(2).u8(200).u32(8).u32(0).u32(0).u8(1).u16(1502).u32(0).u32(0).u8(5).u8(0)
                          .raw(tables).b;
    const QByteArray slaves = onCom1.bytes() + onEthernet.bytes();

    LE data;
    data.u32(0).u32(0).u16(0).u32(3);
    data.u16(101).u8(0).u32(9).u8(0).u32(19200).u8(8).u8(0).u8(1).u8(0);
    data.u16(102).u8(0).u32(9).u8(0).u32(38400).u8(8).u8(0).u8(1).u8(0);
    data.u16(200).u8(0).u32(1).u8(0);
    data.u8(0);
    const QByteArray controller =
        controllerRecord(root, 1, QByteArray(17, '\0'), LE().u16(0).b, data.b,
                         vp::test::changeEntries({{rtu->ObjectID(), 1}, {tcp->ObjectID(), 1}}), 2,
                         quint32(slaves.size()));
    const QByteArray expected = commConf(controller + slaves);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // Saved, opened again and compiled: the same stream and image.
    const uint tcpId = tcp->ObjectID();
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    auto* tcpAgain = qobject_cast<CModbusTCP_Slave*>(hw->getObjectByID(tcpId));
    ASSERT_TRUE(tcpAgain);
    EXPECT_EQ(tcpAgain->accessSpaces()[3].units[1].iPointCount, 62536);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // A damaged table (a negative unit count) refuses the open: the tree
    // stays, and so does the image of its last compile.
    const QByteArray tree = treeBytes();
    QByteArray damaged = stream;
    const QByteArray head = QByteArray::fromHex("0102" "00000000" "02");
    ASSERT_EQ(damaged.count(head), 2);
    damaged[damaged.lastIndexOf(head) + 1] = char(-1);
    QDataStream s(damaged);
    EXPECT_FALSE(hw->load(s));
    EXPECT_EQ(treeBytes(), tree);
    EXPECT_EQ(ui->pending(), 0);
}
