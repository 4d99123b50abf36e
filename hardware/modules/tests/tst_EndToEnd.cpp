// A station's hardware from the controller down to the controller's memory:
// an NX776C with its serial ports and the Ethernet port's time
// synchronisation, a BQ-656 with its Ethernet port's address and routes.
// The CommConf image equals the one written here from the record layouts,
// stands in the compiled boot file's I/O section, goes to the simulator
// with the memory download, and comes back the same from the project stream;
// damaged streams are refused and leave the open tree.
#include "HwEndToEndSupport.h"

#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <modules/ControllerModules.h>
#include <modules/PCBasedModels.h>
#include <plcvm/isa/BootFile.h>
#include <ports/EthernetPorts.h>
#include <ports/SerialPorts.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>

#include <memory>

using vp::test::childOf;
using vp::test::LE;

namespace {

const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

class HardwareEndToEnd : public vp::test::HwEndToEnd {
protected:
    // The common record header of a controller: kind 'M', node id 1, port
    // 0xFFFF, type 0, 0xFFFF, 0, 0xFFFFFFFF.
    static LE controllerHead(quint32 length, quint32 id)
    {
        LE e;
        e.u8('I').u32(length).u8('M').u32(id).u16(0xFFFF).u16(0).u16(0xFFFF).u8(0).u32(0xFFFFFFFF);
        return e;
    }
};

}  // namespace

TEST_F(HardwareEndToEnd, NX776CWithSerialPortsAndTimeSynchronisation)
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
        p.insert(QStringLiteral("10038"), QStringLiteral("2"));
    };
    serial(com1, "19200");
    serial(com2, "38400");
    eth->m_ipConfigState = 0;
    eth->m_ntpEnabled = 1;
    eth->m_ntpServer[0] = 0xC0A80164;  // 192.168.1.100
    eth->m_ntpServer[1] = 0x0A000001;  // 10.0.0.1
    eth->m_ntpInterval = 60;
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    // The flag word's bit 0: nothing changed since the last download.
    auto expectedImage = [&](quint16 flags) {
        LE data;
        data.u32(0).u32(0).u16(flags).u32(3);
        data.u16(101).u8(0).u32(9).u8(0).u32(19200).u8(8).u8(0).u8(1).u8(2);
        data.u16(102).u8(0).u32(9).u8(0).u32(38400).u8(8).u8(0).u8(1).u8(2);
        data.u16(200).u8(0).u32(1).u8(0);
        data.u8(1).u32(0xC0A80164).u32(0x0A000001).u32(0).u32(0).u32(60);
        EXPECT_EQ(data.b.size(), 75);
        const quint32 length = 47 + 2 + 4 + 75 + 4 + 4;
        LE rec = controllerHead(length, 1);
        rec.zeros(17).raw(vp::test::diagnosisFields(root).b).u16(0).u32(75).raw(data.b).u32(0).u16(0).u16(0);
        return commConf(rec.b);
    };
    const QByteArray expected = expectedImage(0);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // The memory download takes the image along (the I/O configuration
    // service); compiled again after it, the controller is unchanged.
    ASSERT_NO_FATAL_FAILURE(downloadToPrivateSimulator());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray unchanged = expectedImage(1);
    EXPECT_EQ(bootIoConfig().toHex(), unchanged.toHex());

    // Saved and opened again: the same stream and, compiled, the same image.
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bootIoConfig().toHex(), unchanged.toHex());

    // A stream cut short is refused and the open tree stays.
    const QByteArray tree = treeBytes();
    QDataStream cut(stream.left(stream.size() - 20));
    EXPECT_FALSE(hw->load(cut));
    EXPECT_EQ(treeBytes(), tree);
}

TEST_F(HardwareEndToEnd, BQ656WithAddressesAndRoutes)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CUnknown* root = addController(QStringLiteral("BQ-656"));
    auto* bq = qobject_cast<CBQ_656*>(root);
    ASSERT_TRUE(bq);
    auto* eth = childOf<CEthernet_PLC>(bq);
    ASSERT_TRUE(eth);
    // Only the Ethernet port takes part: the others without parameters.
    for (CUnknown* port : bq->ChildObjects())
        if (port != eth)
            port->getModuleParmeter().clear();
    bq->setTaskName(QStringLiteral("T1"));
    eth->m_ipConfigState = 2;
    eth->m_portBits = 1;
    eth->m_portAddr[0].ipAddress = 0xC0A80001;
    eth->m_portAddr[0].subnetMask = 0xFFFFFF00;
    eth->m_portAddr[0].gateway = 0xC0A800FE;
    auto setRoutes = [&](int n) {
        eth->m_portAddr[0].clearRoutes();
        for (int i = 0; i < n; ++i)
            eth->m_portAddr[0].routes.append(
                new StaticRoute{0x0A0A0000u + (quint32(i) << 8), 0xFFFFFF00u, 0xC0A800FEu});
    };
    auto expectedImage = [&](int n, quint16 flags = 0) {
        LE entry;
        entry.u8(1).u8(1).u32(0xC0A80001).u32(0xFFFFFF00).u32(0xC0A800FE).u32(quint32(n));
        for (int i = 0; i < n; ++i)
            entry.u32(0x0A0A0000u + (quint32(i) << 8)).u32(0xFFFFFF00u).u32(0xC0A800FEu);
        LE data;
        data.u32(0).u32(0).u16(flags).u32(1);
        data.u16(201).u8(1).u32(quint32(entry.b.size())).raw(entry.b);
        data.u8(0).u32(3).raw(QByteArray("T1", 3));
        // BusCycle (WORD, 2) and ModuleTag (16 bytes "MODULE") of BQ-656.AHC.
        LE items;
        items.u16(2);
        items.u32(1).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("WORD")))).u32(2).u16(2);
        items.u32(9).u16(2).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("CHAR")))).u32(16);
        items.raw(QByteArray("MODULE").leftJustified(16, '\0'));
        const quint32 length = quint32(47 + items.b.size() + 4 + data.b.size() + 4 + 4);
        LE rec;
        rec.u8('I').u32(length).u8('M').u32(656).u16(0xFFFF).u16(0).u16(0xFFFF).u8(0).u32(0xFFFFFFFF).u8(0);
        rec.u32(0xFFFFFFFF).u32(0).u32(0xFFFFFFFF).u32(0).raw(vp::test::diagnosisFields(bq).b);
        rec.raw(items.b).u32(quint32(data.b.size())).raw(data.b).u32(0).u16(0).u16(0);
        return commConf(rec.b);
    };

    setRoutes(3);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(image().toHex(), expectedImage(3).toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expectedImage(3).toHex());

    setRoutes(128);
    eth->onProjectCompile(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray expected = expectedImage(128);
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    ASSERT_NO_FATAL_FAILURE(downloadToPrivateSimulator());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray unchanged = expectedImage(128, 1);
    EXPECT_EQ(bootIoConfig().toHex(), unchanged.toHex());

    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    auto* again = qobject_cast<CBQ_656*>(hw->getObjectByID(1));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->taskName(), QStringLiteral("T1"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bootIoConfig().toHex(), unchanged.toHex());

    // A route count above the maximum is refused, the open tree stays (the
    // node counter may have moved on: ids are never given twice).
    const QByteArray tree = treeBytes();
    QByteArray damaged = stream;
    // The count (128) before the first route (10.10.0.0).
    const QByteArray count = QByteArray::fromHex("000000800A0A0000");
    ASSERT_EQ(damaged.count(count), 1);
    damaged.replace(damaged.indexOf(count), 4, QByteArray::fromHex("00000081"));
    QDataStream s(damaged);
    EXPECT_FALSE(hw->load(s));
    EXPECT_EQ(treeBytes(), tree);
}
