// The Ethernet port classes: construction and defaults, the address and
// gateway rules with their texts, the catalog's protocol limit, the port
// entry, the project stream and the streams it refuses.
#include <testsupport/CompileErrors.h>
#include "PortTestSupport.h"

#include <testsupport/HwTestNodes.h>

#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <ports/EthernetPorts.h>
#include <ports/ModbusSlaveProtocols.h>

#include <ctlproto/Protocol.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

using namespace vp::test;

namespace {

using Errors = CompileErrors;

// Stand-ins under the class names some rules look for (the dual-Ethernet
// coupler, the POWERLINK coupler), used while the library has no class of
// that name: the rules go by class name only.
class CNX791C : public CModule {
    Q_OBJECT
public:
    explicit CNX791C(QObject* parent = nullptr) : CModule(parent) {}
};
// Derived from the coupler but not the coupler class itself.
class CNX791CT : public CNX791C {
    Q_OBJECT
public:
    explicit CNX791CT(QObject* parent = nullptr) : CNX791C(parent) {}
};
class CNX796C : public CModule {
    Q_OBJECT
public:
    explicit CNX796C(QObject* parent = nullptr) : CModule(parent) {}
};

// The library's class of that name when it has one, else the stand-in.
template <class StandIn>
QObject* createOrStandIn(QObject* parent)
{
    const char* name = StandIn::staticMetaObject.className();
    if (HWIsRegistered(name))
        return HWCreateObject(name, parent);
    return new StandIn(parent);
}

quint32 ip(const char* text)
{
    return IPv4StringToUInt(QString::fromLatin1(text));
}

// A station whose controller is of the test model "TSTETH" (ports 200 and
// 201, three protocols each in the catalog copy) or of a model the catalog
// does not know.
struct EthernetPorts : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        ASSERT_TRUE(addTestEthernetModel(install));
        registerTestNodes();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        cpu->setModuleName(QStringLiteral("TSTETH"));
        enter(cpu);
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CProtocolInfo::ReleaseInstance();
        CPortCfg::ReleaseInstance();
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    template <class T>
    T* make(CUnknown* parent)
    {
        auto* node = qobject_cast<T*>(HWCreateObject(T::staticMetaObject.className(), parent));
        if (node)
            enter(node);
        return node;
    }

    InstallFixture install;
    ScriptedUiHost ui;
    ProjectBuilder b;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
};

}  // namespace

TEST_F(EthernetPorts, ConstructionByClassName)
{
    struct Row {
        const char* cls;
        const char* name;     // object name and display name before "_<id>"
        bool numbered;        // display name "<name>_<id>" (else the name)
        const char* module;   // module and module file name
        uint portNo;
    };
    for (const Row& r : {Row{"CEthernet", "Ethernet", false, "Ethernet", 200},
                         Row{"CEthernet_PLC", "Ethernet", false, "Ethernet", 201},
                         Row{"CEthernet1", "Ethernet1", true, "Ethernet", 200},
                         Row{"CEthernet2", "Ethernet2", true, "Ethernet", 201}}) {
        std::unique_ptr<QObject> object(HWCreateObject(r.cls, nullptr));
        auto* port = qobject_cast<CEthernet*>(object.get());
        ASSERT_NE(port, nullptr) << r.cls;
        const QString full = QStringLiteral("%1_%2").arg(QLatin1String(r.name)).arg(port->ObjectID());
        EXPECT_EQ(port->objectName(), full) << r.cls;
        EXPECT_EQ(port->DisplayName(), r.numbered ? full : QString::fromLatin1(r.name)) << r.cls;
        EXPECT_EQ(port->getModuleName(), QLatin1String(r.module)) << r.cls;
        EXPECT_EQ(port->getModuleFileName(), QString::fromLatin1(r.module).toUpper()) << r.cls;
        EXPECT_EQ(port->getPortNo(), r.portNo) << r.cls;
        EXPECT_EQ(port->Type(), int(CUnknown::Port));
        EXPECT_EQ(port->m_ipConfigState, 0);
        EXPECT_EQ(port->m_ntpInterval, 10);
        EXPECT_EQ(port->m_ntpEnabled, 0);
        EXPECT_EQ(port->m_portBits, 0);
        EXPECT_FALSE(port->iFDelete());
        EXPECT_FALSE(port->isCanDelete());
        EXPECT_EQ(port->ntpPage(), nullptr);
        EXPECT_TRUE(port->getSubObjectList().isEmpty());  // no POWERLINK master without a CNX796C
    }
    EXPECT_EQ(qobject_cast<CEthernet1*>(HWCreateObject("CEthernet2", cpu)), nullptr);
    // Under a CNX796C a POWERLINK master may go on the port, also when the
    // factory makes it; under any other module not.
    std::unique_ptr<QObject> coupler(createOrStandIn<CNX796C>(nullptr));
    for (const char* cls : {"CEthernet", "CEthernet_PLC", "CEthernet1", "CEthernet2"}) {
        auto* port = qobject_cast<CEthernet*>(HWCreateObject(cls, coupler.get()));
        ASSERT_NE(port, nullptr) << cls;
        EXPECT_EQ(port->getSubObjectList(), QStringList{QStringLiteral("CPOWERLINK_Master")}) << cls;
    }
    std::unique_ptr<QObject> other(createOrStandIn<CNX791C>(nullptr));
    EXPECT_TRUE((new CEthernet(other.get()))->getSubObjectList().isEmpty());
}

TEST_F(EthernetPorts, DefaultAddresses)
{
    auto* two = make<CEthernet1>(cpu);
    ASSERT_TRUE(two->AllocInOutMem());
    EXPECT_EQ(two->m_portAddr[0].ipAddress, ip("192.168.0.1"));
    EXPECT_EQ(two->m_portAddr[1].ipAddress, ip("192.168.1.1"));
    EXPECT_EQ(two->m_portAddr[0].subnetMask, ip("255.255.255.0"));
    EXPECT_EQ(two->m_portAddr[1].subnetMask, ip("255.255.255.0"));
    EXPECT_EQ(two->m_portBits, 3);
    EXPECT_EQ(two->m_portAddr[0].gateway, 0u);
    EXPECT_TRUE(two->getModuleParmeter().isEmpty());  // nothing from the catalog
    auto* plc = make<CEthernet_PLC>(cpu);
    ASSERT_TRUE(plc->AllocInOutMem());
    EXPECT_EQ(plc->m_portAddr[0].ipAddress, ip("192.168.0.1"));
    EXPECT_EQ(plc->m_portAddr[0].subnetMask, ip("255.255.255.0"));
    EXPECT_EQ(plc->m_portAddr[1].ipAddress, 0u);
    EXPECT_EQ(plc->m_portBits, 1);
    // The defaults pass the rules when the IP configuration is switched on.
    Errors errors;
    for (CEthernet* port : {static_cast<CEthernet*>(two), static_cast<CEthernet*>(plc)}) {
        port->m_ipConfigState = 2;
        EXPECT_TRUE(port->checkIPAddress());
        EXPECT_TRUE(port->checkGateway());
    }
    EXPECT_TRUE(errors.list.isEmpty());
}

// The address and gateway rules of both kinds of port, one row per case:
// the first failing rule's index and its whole text (0: all pass).
TEST_F(EthernetPorts, AddressAndGatewayRules)
{
    struct Row {
        bool plc;
        const char* a1; const char* m1; const char* g1;
        const char* a2; const char* m2; const char* g2;
        int index;
        const char* text;
    };
    const char* m24 = "255.255.255.0";
    const Row rows[] = {
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "0.0.0.0", 0, ""},
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.0.1", m24, "0.0.0.0", 3672,
         "Ethernet 请检查网络配置,两个端口IP不允许相同"},
        {false, "0.0.0.0", m24, "0.0.0.0", "0.0.0.0", m24, "0.0.0.0", 3672,
         "Ethernet 请检查网络配置,两个端口IP不允许相同"},
        {false, "127.0.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "0.0.0.0", 3690,
         "Ethernet  Ethernet1中以127开头的IP地址无效，请指定介于1-223之间的其他有效值！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "127.1.1.1", m24, "0.0.0.0", 3690,
         "Ethernet  Ethernet2中以127开头的IP地址无效，请指定介于1-223之间的其他有效值！"},
        {false, "224.0.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "0.0.0.0", 3691,
         "Ethernet Ethernet1中224不是有效值，请指定一个介于1-223之间的其他有效值！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "240.0.0.1", m24, "0.0.0.0", 3691,
         "Ethernet Ethernet2中240不是有效值，请指定一个介于1-223之间的其他有效值！"},
        {false, "192.168.0.255", m24, "0.0.0.0", "192.168.1.1", m24, "0.0.0.0", 3692,
         "Ethernet Ethernet1的IP地址最后一位不可设置为0或255！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "0.0.0.0", m24, "0.0.0.0", 3692,
         "Ethernet Ethernet2的IP地址最后一位不可设置为0或255！"},
        // A first octet of 0 passes the first-octet rules.
        {false, "0.1.2.3", m24, "0.0.0.0", "192.168.1.1", m24, "0.0.0.0", 0, ""},
        {false, "192.168.0.1", m24, "192.168.5.1", "192.168.1.1", m24, "0.0.0.0", 3693,
         "Ethernet Ethernet1的默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "10.0.0.1", 3693,
         "Ethernet Ethernet2的默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！"},
        {false, "192.168.0.1", m24, "192.168.0.1", "192.168.1.1", m24, "0.0.0.0", 3694,
         "Ethernet Ethernet1的默认网关不能与IP地址相同，请检查！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "192.168.1.1", 3694,
         "Ethernet Ethernet2的默认网关不能与IP地址相同，请检查！"},
        {false, "10.0.0.5", m24, "10.0.0.6", "192.168.1.1", m24, "0.0.0.0", 3695,
         "Ethernet Ethernet1的默认网关不能比IP地址大1，请检查！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.1.1", m24, "192.168.1.2", 3695,
         "Ethernet Ethernet2的默认网关不能比IP地址大1，请检查！"},
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.0.2", m24, "0.0.0.0", 3696,
         "Ethernet ETHERNET1 与 ETHERNET2 的IP地址不能在同一子网内！"},
        // Masks that differ: the one-subnet rule is not tested.
        {false, "192.168.0.1", m24, "0.0.0.0", "192.168.0.2", "255.255.0.0", "0.0.0.0", 0, ""},
        {true, "192.168.0.1", m24, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0", 0, ""},
        {true, "127.0.0.1", m24, "0.0.0.0", "", "", "", 3690,
         "Ethernet 以127开头的IP地址无效，请指定介于1-223之间的其他有效值！"},
        {true, "224.0.0.1", m24, "0.0.0.0", "", "", "", 3691,
         "Ethernet 224不是有效值，请指定一个介于1-223之间的其他有效值！"},
        {true, "192.168.0.0", m24, "0.0.0.0", "", "", "", 3692, "Ethernet IP地址最后一位不可设置为0或255！"},
        {true, "0.1.2.3", "255.0.0.0", "0.0.0.0", "", "", "", 0, ""},
        {true, "192.168.0.1", m24, "192.168.1.1", "", "", "", 3693,
         "Ethernet 默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！"},
        {true, "192.168.0.1", m24, "192.168.0.1", "", "", "", 3694, "Ethernet 默认网关不能与IP地址相同，请检查！"},
        // The controller's port has no one-above rule, and its port 2 is
        // never looked at.
        {true, "10.0.0.5", m24, "10.0.0.6", "10.0.0.5", m24, "10.0.0.5", 0, ""},
        // An address 0.0.0.0 fails on its last octet before any gateway rule.
        {true, "0.0.0.0", m24, "0.0.0.0", "", "", "", 3692, "Ethernet IP地址最后一位不可设置为0或255！"},
    };
    for (const Row& r : rows) {
        std::unique_ptr<CEthernet> port(r.plc ? static_cast<CEthernet*>(new CEthernet_PLC(cpu)) : new CEthernet(cpu));
        const char* values[2][3] = {{r.a1, r.m1, r.g1}, {r.a2, r.m2, r.g2}};
        for (int i = 0; i < 2; ++i) {
            port->m_portAddr[i].ipAddress = ip(values[i][0]);
            port->m_portAddr[i].subnetMask = ip(values[i][1]);
            port->m_portAddr[i].gateway = ip(values[i][2]);
        }
        // With the IP configuration off every row passes.
        Errors off;
        EXPECT_TRUE(port->checkIPAddress() && port->checkGateway()) << r.a1;
        EXPECT_TRUE(off.list.isEmpty());
        port->m_ipConfigState = 2;
        Errors errors;
        const bool ok = port->checkIPAddress() && port->checkGateway();
        EXPECT_EQ(ok, r.index == 0) << r.a1 << " " << r.a2;
        if (r.index == 0) {
            EXPECT_TRUE(errors.list.isEmpty()) << r.a1;
            continue;
        }
        ASSERT_EQ(errors.list.size(), 1) << r.a1;
        EXPECT_EQ(errors.list[0].index, r.index) << r.a1 << " " << r.a2;
        EXPECT_EQ(errors.list[0].text, QString::fromUtf8(r.text)) << r.a1 << " " << r.a2;
        EXPECT_EQ(errors.list[0].node, port->ObjectID());
    }
}

// A gateway 0.0.0.0 fails the equal-address rule only beside the address
// 0.0.0.0 (the address rules would stop such a port earlier).
TEST_F(EthernetPorts, ZeroGatewayEqualsOnlyAZeroAddress)
{
    for (bool plc : {false, true}) {
        std::unique_ptr<CEthernet> port(plc ? static_cast<CEthernet*>(new CEthernet_PLC(cpu)) : new CEthernet(cpu));
        port->m_ipConfigState = 2;
        port->m_portAddr[0].subnetMask = ip("255.255.255.0");
        port->m_portAddr[1].ipAddress = ip("192.168.1.1");
        port->m_portAddr[1].subnetMask = ip("255.255.255.0");
        Errors errors;
        EXPECT_FALSE(port->checkGateway()) << plc;
        ASSERT_EQ(errors.list.size(), 1);
        EXPECT_EQ(errors.list[0].index, 3694);
        EXPECT_EQ(errors.list[0].text, plc ? QStringLiteral("Ethernet 默认网关不能与IP地址相同，请检查！")
                                           : QStringLiteral("Ethernet Ethernet1的默认网关不能与IP地址相同，请检查！"));
        errors.list.clear();
        port->m_portAddr[0].ipAddress = ip("192.168.0.1");
        EXPECT_TRUE(port->checkGateway()) << plc;
        EXPECT_TRUE(errors.list.isEmpty());
    }
}

// The one-above rule does not apply below a BW-656 (when its class is there).
TEST_F(EthernetPorts, OneAboveGatewayAllowedUnderBW656)
{
    if (!HWIsRegistered("CBW_656"))
        GTEST_SKIP() << "CBW_656 is not registered in this build";
    std::unique_ptr<QObject> controller(HWCreateObject("CBW_656", nullptr));
    auto* port = new CEthernet(controller.get());
    port->m_ipConfigState = 2;
    port->m_portAddr[0].ipAddress = ip("10.0.0.5");
    port->m_portAddr[0].subnetMask = ip("255.255.255.0");
    port->m_portAddr[0].gateway = ip("10.0.0.6");
    port->m_portAddr[1].ipAddress = ip("192.168.1.1");
    port->m_portAddr[1].subnetMask = ip("255.255.255.0");
    EXPECT_TRUE(port->checkGateway());
}

TEST_F(EthernetPorts, SubnetHelpers)
{
    EXPECT_TRUE(CEthernet::isSameSubnet("192.168.0.1", "192.168.0.200", "255.255.255.0"));
    EXPECT_FALSE(CEthernet::isSameSubnet("192.168.0.1", "192.168.1.1", "255.255.255.0"));
    EXPECT_TRUE(CEthernet::isSameSubnet("192.168.0.1", "0.0.0.0", "0.0.0.0"));
    EXPECT_TRUE(CEthernet::isAddressPlusOne("10.0.0.5", "10.0.0.6"));
    EXPECT_FALSE(CEthernet::isAddressPlusOne("10.0.0.5", "10.0.1.6"));
    EXPECT_FALSE(CEthernet::isAddressPlusOne("10.0.0.255", "10.0.1.0"));
    EXPECT_FALSE(CEthernet::isSameSubnetIfSameMask("192.168.0.1", "192.168.0.2", "255.255.255.0", "255.255.0.0"));
    EXPECT_TRUE(CEthernet::isSameSubnetIfSameMask("192.168.0.1", "192.168.0.2", "255.255.255.0", "255.255.255.0"));
}

// Compile: the rules first, then the catalog's protocol limit of the port
// (three here; a fourth fails with 3704), a model the catalog does not
// know fails silently; success clears the mark.
TEST_F(EthernetPorts, CompileAndProtocolLimit)
{
    auto* port = make<CEthernet_PLC>(cpu);
    port->AllocInOutMem();
    for (int i = 0; i < 3; ++i) {
        auto* bus = new CTstBus(port);
        bus->init(QStringLiteral("ModbusTCP_Master"));
        enter(bus);
    }
    Errors errors;
    port->onProjectCompile(true);
    EXPECT_EQ(port->compile(1), 0);
    EXPECT_FALSE(port->NeedCompile());
    EXPECT_TRUE(port->checkProtocolLimit());
    auto* fourth = new CTstBus(port);
    fourth->init(QStringLiteral("ModbusTCP_Master"));
    enter(fourth);
    EXPECT_EQ(port->compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3704);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("TSTETH下Ethernet口协议个数超限，请检查！"));
    delete fourth;

    // A rule failure stops the compile before the children.
    errors.list.clear();
    port->m_ipConfigState = 2;
    port->m_portAddr[0].gateway = port->m_portAddr[0].ipAddress;
    EXPECT_EQ(port->compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3694);
    port->m_ipConfigState = 0;

    // No catalog entry for the model, or a port number the model lacks: the
    // compile fails without a message.
    errors.list.clear();
    cpu->setModuleName(QStringLiteral("NOSUCHMODEL"));
    EXPECT_EQ(port->compile(1), -1);
    cpu->setModuleName(QStringLiteral("TSTETH"));
    port->setPortNo(202);
    EXPECT_EQ(port->compile(1), -1);
    EXPECT_TRUE(errors.list.isEmpty());
}

// Two Modbus TCP slaves with one TCP port: the second is reported, on
// itself; empty values never conflict; other protocols are not looked at.
TEST_F(EthernetPorts, ModbusSlavePortsConflict)
{
    auto* port = make<CEthernet>(cpu);
    QList<CUnknown*> slaves;
    for (int i = 0; i < 3; ++i)
        slaves << new CModbusTCP_Slave(port);
    auto* master = new CTstBus(port);
    master->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    Errors errors;
    EXPECT_TRUE(port->checkModbusSlavePorts());  // empty values never conflict
    slaves[0]->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    slaves[2]->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    EXPECT_FALSE(port->checkModbusSlavePorts());
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3697);
    EXPECT_EQ(errors.list[0].text,
              QStringLiteral("模块%1 端口已经被使用，请重新设置！").arg(slaves[2]->DisplayName()));
    EXPECT_EQ(errors.list[0].node, slaves[2]->ObjectID());
    slaves[2]->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("503");
    errors.list.clear();
    EXPECT_TRUE(port->checkModbusSlavePorts());
    EXPECT_TRUE(errors.list.isEmpty());
}

TEST_F(EthernetPorts, CountChildProtocols)
{
    auto* port = make<CEthernet>(cpu);
    EXPECT_EQ(CountChildProtocols(port), 0);
    new CTstBus(port);
    new CTstBus(port);
    new CTstIo(port);  // not a protocol
    EXPECT_EQ(CountChildProtocols(port), 2);
    EXPECT_EQ(CountChildProtocols(nullptr), 0);
}

// The port entry: the mode byte only while the IP configuration is off;
// else the sets of the ports in use (port 2 never on the controller's port).
TEST_F(EthernetPorts, PortEntry)
{
    auto* plc = make<CEthernet_PLC>(cpu);
    plc->AllocInOutMem();
    plc->m_portAddr[0].routes.append(new StaticRoute{ip("10.1.0.0"), ip("255.255.0.0"), ip("192.168.0.254")});
    tagPortDnLoadInfo entry;
    EXPECT_EQ(plc->FillEthernetPortDnLoadInfo(true, entry), 8);
    EXPECT_EQ(entry.bytes(true), QByteArray::fromHex("00c9" "00" "00000001" "00"));

    plc->m_ipConfigState = 2;
    plc->m_portBits = 3;  // the second set is never written for this class
    plc->m_portAddr[0].gateway = ip("192.168.0.254");
    EXPECT_EQ(plc->FillEthernetPortDnLoadInfo(true, entry), 7 + 1 + 17 + 12);
    EXPECT_EQ(entry.bytes(true), QByteArray::fromHex("00c9" "01" "0000001e"
                                                     "01" "01" "c0a80001" "ffffff00" "c0a800fe" "00000001"
                                                     "0a010000" "ffff0000" "c0a800fe"));
    plc->FillEthernetPortDnLoadInfo(false, entry);
    EXPECT_EQ(entry.bytes(false).left(7), QByteArray::fromHex("c900" "01" "1e000000"));
    EXPECT_EQ(entry.bytes(false).mid(9, 4), QByteArray::fromHex("0100a8c0"));

    auto* two = make<CEthernet>(cpu);
    two->AllocInOutMem();
    two->m_ipConfigState = 2;
    EXPECT_EQ(two->FillEthernetPortDnLoadInfo(true, entry), 7 + 1 + 17 + 17);
    EXPECT_EQ(entry.byEntry, 2);
    EXPECT_EQ(entry.payload.mid(18, 5), QByteArray::fromHex("02" "c0a80101"));
    two->m_portBits = 2;
    EXPECT_EQ(two->FillEthernetPortDnLoadInfo(true, entry), 7 + 1 + 17);
    EXPECT_EQ(entry.payload.left(2), QByteArray::fromHex("0102"));
    // The controller records read the time synchronisation by name.
    two->m_ntpEnabled = 1;
    two->m_ntpServer[1] = ip("10.0.0.2");
    two->m_ntpInterval = 60;
    QVariantList sync;
    ASSERT_TRUE(QMetaObject::invokeMethod(two, "timeSyncValues", Qt::DirectConnection, Q_RETURN_ARG(QVariantList, sync)));
    EXPECT_EQ(sync, (QVariantList{1u, 0u, ip("10.0.0.2"), 0u, 0u, 60}));
    two->m_ipConfigState = 5;  // any other state passes unchanged
    two->FillEthernetPortDnLoadInfo(true, entry);
    EXPECT_EQ(entry.payload.left(1), QByteArray::fromHex("05"));
}

// The stream after the node fields, byte by byte as the format gives it;
// the controller's port writes its first record only.
TEST_F(EthernetPorts, StreamLayoutAndRoundTrip)
{
    auto* port = make<CEthernet>(cpu);
    port->AllocInOutMem();
    port->m_portAddr[0].gateway = ip("192.168.0.254");
    port->m_portAddr[0].routes.append(new StaticRoute{ip("10.1.0.0"), ip("255.255.0.0"), ip("192.168.0.9")});
    port->m_portAddr[1].routes.append(new StaticRoute{1, 2, 3});
    port->m_portAddr[1].routes.append(new StaticRoute{4, 5, 6});
    port->m_ipConfigState = 2;
    port->m_ntpEnabled = 1;
    port->m_ntpServer[0] = ip("192.168.0.100");
    port->m_ntpServer[3] = ip("10.0.0.1");
    port->m_ntpInterval = 60;
    auto* bus = new CTstBus(port);
    bus->init(QStringLiteral("ModbusTCP_Master"));

    QByteArray bytes, base;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        port->save(s);
        QDataStream b(&base, QIODevice::WriteOnly);
        vp::prepareStream(b);
        port->CUnknown::save(b);
    }
    const QByteArray expected = QByteArray::fromHex(
        "c0a80001" "ffffff00" "c0a800fe" "00000001" "0a010000" "ffff0000" "c0a80009"
        "c0a80101" "ffffff00" "00000000" "00000002" "00000001" "00000002" "00000003" "00000004" "00000005"
        "00000006"
        "02" "03" "01"
        "c0a80064" "00000000" "00000000" "0a000001" "0000003c"
        "00000001");  // one child follows
    EXPECT_EQ(bytes.mid(base.size(), expected.size()), expected);

    std::unique_ptr<CEthernet> copy(new CEthernet);
    {
        QDataStream s(bytes);
        vp::prepareStream(s);
        copy->load(s);
        EXPECT_EQ(s.status(), QDataStream::Ok);
        EXPECT_TRUE(s.atEnd());
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->m_portAddr[i].ipAddress, port->m_portAddr[i].ipAddress);
        EXPECT_EQ(copy->m_portAddr[i].subnetMask, port->m_portAddr[i].subnetMask);
        EXPECT_EQ(copy->m_portAddr[i].gateway, port->m_portAddr[i].gateway);
        ASSERT_EQ(copy->m_portAddr[i].routes.size(), port->m_portAddr[i].routes.size());
        for (int r = 0; r < port->m_portAddr[i].routes.size(); ++r) {
            EXPECT_EQ(copy->m_portAddr[i].routes[r]->destination, port->m_portAddr[i].routes[r]->destination);
            EXPECT_EQ(copy->m_portAddr[i].routes[r]->mask, port->m_portAddr[i].routes[r]->mask);
            EXPECT_EQ(copy->m_portAddr[i].routes[r]->gateway, port->m_portAddr[i].routes[r]->gateway);
        }
    }
    EXPECT_EQ(copy->m_ipConfigState, 2);
    EXPECT_EQ(copy->m_portBits, 3);
    EXPECT_EQ(copy->m_ntpEnabled, 1);
    EXPECT_EQ(copy->m_ntpServer[0], ip("192.168.0.100"));
    EXPECT_EQ(copy->m_ntpServer[3], ip("10.0.0.1"));
    EXPECT_EQ(copy->m_ntpInterval, 60);
    EXPECT_EQ(CountChildProtocols(copy.get()), 1);

    // The controller's port: port 1 only; port 2 stays at its defaults.
    auto* plc = make<CEthernet_PLC>(cpu);
    plc->AllocInOutMem();
    plc->m_portAddr[0].routes.append(new StaticRoute{7, 8, 9});
    plc->m_portAddr[1].ipAddress = ip("1.2.3.4");  // never written
    QByteArray plcBytes, plcBase;
    {
        QDataStream s(&plcBytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        plc->save(s);
        QDataStream b(&plcBase, QIODevice::WriteOnly);
        vp::prepareStream(b);
        plc->CUnknown::save(b);
    }
    EXPECT_EQ(plcBytes.mid(plcBase.size()),
              QByteArray::fromHex("c0a80001" "ffffff00" "00000000" "00000001" "00000007" "00000008" "00000009"
                                  "00" "01" "00" "00000000" "00000000" "00000000" "00000000" "0000000a"
                                  "00000000"));
    std::unique_ptr<CEthernet_PLC> plcCopy(new CEthernet_PLC);
    QDataStream s(plcBytes);
    vp::prepareStream(s);
    plcCopy->load(s);
    EXPECT_EQ(s.status(), QDataStream::Ok);
    ASSERT_EQ(plcCopy->m_portAddr[0].routes.size(), 1);
    EXPECT_EQ(plcCopy->m_portAddr[0].routes[0]->gateway, 9u);
    EXPECT_EQ(plcCopy->m_portAddr[1].ipAddress, 0u);
    EXPECT_TRUE(plcCopy->m_portAddr[1].routes.isEmpty());
}

// A route count below 0 or above 128, or a record cut short, refuses the
// whole tree: the container keeps the tree it had. 128 routes load.
TEST_F(EthernetPorts, DamagedRouteCountsRefuseTheTree)
{
    auto* port = make<CEthernet_PLC>(cpu);
    port->m_portAddr[0].ipAddress = ip("10.20.30.40");
    port->m_portAddr[0].subnetMask = ip("255.255.255.0");
    port->m_portAddr[0].gateway = ip("10.20.30.1");
    for (int i = 0; i < ctlproto::kMaxStaticRoutes; ++i)
        port->m_portAddr[0].routes.append(new StaticRoute{quint32(i), 0xFFFFFFFFu, 0});
    QHWDataContainer* data = hw->dataContainer();
    const QByteArray good = data->saveBytes();
    ASSERT_FALSE(good.isEmpty());
    const int at = good.indexOf(QByteArray::fromHex("0a141e28" "ffffff00" "0a141e01")) + 12;
    ASSERT_GE(at, 12);
    ASSERT_EQ(qFromBigEndian<qint32>(good.constData() + at), 128);

    // 128 routes come back whole.
    ASSERT_EQ(data->loadBytes(good), 0);
    auto* loaded = data->root()->findChild<CEthernet_PLC*>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_portAddr[0].routes.size(), 128);
    CUnknown* root = data->root();

    auto withCount = [&](qint32 count) {
        QByteArray bytes = good;
        qToBigEndian(count, bytes.data() + at);
        return bytes;
    };
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"count -1", withCount(-1)},
        {"count 129", withCount(129)},
        {"count 0x7fffffff", withCount(0x7FFFFFFF)},
        {"cut in the routes", good.left(at + 4 + 12 * 50 + 5)},
        {"cut in the count", good.left(at + 2)},
        {"cut before the NTP block", good.left(at + 4 + 12 * 128 + 2)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(data->loadBytes(r.bytes), -1) << r.what;
        EXPECT_EQ(data->root(), root) << r.what;
        EXPECT_EQ(loaded->m_portAddr[0].routes.size(), 128) << r.what;
    }

    // One route more than the maximum is refused by the node alone too, and
    // the node keeps its routes.
    QByteArray one;
    {
        QDataStream s(&one, QIODevice::WriteOnly);
        vp::prepareStream(s);
        loaded->save(s);
    }
    const int nodeAt = one.indexOf(QByteArray::fromHex("0a141e28" "ffffff00" "0a141e01")) + 12;
    qToBigEndian(qint32(129), one.data() + nodeAt);
    QDataStream s(one);
    vp::prepareStream(s);
    std::unique_ptr<CEthernet_PLC> fresh(new CEthernet_PLC);
    fresh->m_portAddr[0].routes.append(new StaticRoute{1, 1, 1});
    fresh->load(s);
    EXPECT_NE(s.status(), QDataStream::Ok);
    EXPECT_EQ(fresh->m_portAddr[0].routes.size(), 1);
}

// A project file whose port holds more routes than the maximum is not
// opened, and the project that was open stays as it was.
TEST_F(EthernetPorts, ProjectWithTooManyRoutesIsNotOpened)
{
    auto* port = make<CEthernet_PLC>(cpu);
    port->AllocInOutMem();
    for (int i = 0; i < ctlproto::kMaxStaticRoutes; ++i)
        port->m_portAddr[0].routes.append(new StaticRoute{quint32(i) << 8, 0xFFFFFF00u, 0});
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vpk"));
    const QString bad = dir.filePath(QStringLiteral("bad.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(good, *b.station()).ok());
    // Only a damaged file holds one route more.
    port->m_portAddr[0].routes.append(new StaticRoute{0x0A000000u, 0xFF000000u, 0});
    ASSERT_TRUE(vp::ProjectFile::write(bad, *b.station()).ok());

    CStation open;
    auto* other = new QHWContainer(&open);
    open.SetBaseDpContainer(other);
    ASSERT_TRUE(vp::ProjectFile::read(good, open).ok());
    auto* loaded = other->dataContainer()->root()->findChild<CEthernet_PLC*>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_portAddr[0].routes.size(), ctlproto::kMaxStaticRoutes);
    const QByteArray before = other->dataContainer()->saveBytes();

    const vp::ProjectFile::Result refused = vp::ProjectFile::read(bad, open);
    EXPECT_EQ(refused.status, vp::ProjectFile::Status::Corrupted);
    // The same tree (put back from its own bytes), with its 128 routes.
    EXPECT_EQ(other->dataContainer()->saveBytes(), before);
    loaded = other->dataContainer()->root()->findChild<CEthernet_PLC*>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_portAddr[0].routes.size(), ctlproto::kMaxStaticRoutes);
    open.SetBaseDpContainer(nullptr);
    delete other;
}

// Every cut of a saved port's stream is refused without harm, and a stream
// of random bytes never crashes the reader: it is read or refused.
TEST_F(EthernetPorts, CutAndNoisyStreamsAreRefused)
{
    auto* port = make<CEthernet>(cpu);
    port->AllocInOutMem();
    port->m_portAddr[1].routes.append(new StaticRoute{1, 2, 3});
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        port->save(s);
    }
    for (int n = 0; n < bytes.size(); ++n) {
        QDataStream s(bytes.left(n));
        vp::prepareStream(s);
        CEthernet copy;
        copy.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << n;
        EXPECT_LE(copy.m_portAddr[0].routes.size() + copy.m_portAddr[1].routes.size(), 1) << n;
    }
    quint32 seed = 58;
    for (int round = 0; round < 200; ++round) {
        QByteArray noise = bytes;
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1103515245u + 12345u;
            noise[int(seed % uint(noise.size()))] = char(seed >> 16);
        }
        QDataStream s(noise);
        vp::prepareStream(s);
        CEthernet copy;
        copy.load(s);
        EXPECT_LE(copy.m_portAddr[0].routes.size(), ctlproto::kMaxStaticRoutes);
        EXPECT_LE(copy.m_portAddr[1].routes.size(), ctlproto::kMaxStaticRoutes);
    }
}

// On a dual-Ethernet coupler (when its class is there) the protocols of
// both ports count against the catalog maximum of the port name.
TEST_F(EthernetPorts, ProtocolCountOnTheDualEthernetCoupler)
{
    // Any other parent: false without a message.
    auto* plain = make<CEthernet>(cpu);
    EXPECT_FALSE(plain->checkProtocolCount());
    QFile ini(install.filePath(QStringLiteral("Target/HardWare/ProtocolInfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[TSTCOUPLER]\nPortID1=200\nPortID1_Protocol_MAX=2\nPortID1_Protocol1=10|2\n");
    ini.close();
    CProtocolInfo::ReleaseInstance();
    std::unique_ptr<QObject> object(createOrStandIn<CNX791C>(nullptr));
    auto* coupler = qobject_cast<CUnknown*>(object.get());
    ASSERT_NE(coupler, nullptr);
    coupler->setModuleName(QStringLiteral("TSTCOUPLER"));
    for (CUnknown* child : coupler->ChildObjects())
        delete child;
    auto* one = new CEthernet1(coupler);
    auto* two = new CEthernet2(coupler);
    EXPECT_TRUE(one->checkProtocolCount());
    new CTstBus(two);
    EXPECT_TRUE(one->checkProtocolCount());
    new CTstBus(one);
    ui.expectMessage(QStringLiteral("已达到最大协议数量2，不允许添加协议！"), vp::ui::Ok);
    EXPECT_FALSE(two->checkProtocolCount());
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("提示"));

    // A model the catalog lacks, or a class derived from the coupler: false
    // without a message.
    const int boxes = ui.records().size();
    coupler->setModuleName(QStringLiteral("NOSUCHMODEL"));
    EXPECT_FALSE(one->checkProtocolCount());
    CNX791CT derived;
    derived.setModuleName(QStringLiteral("TSTCOUPLER"));
    EXPECT_FALSE((new CEthernet1(&derived))->checkProtocolCount());
    EXPECT_EQ(ui.records().size(), boxes);
}

#include "tst_EthernetPorts.moc"
