// The OPC UA server node: the factory's list and the server it makes, the
// parameters of the catalog, the project stream (what it keeps and what it
// never writes), the text search, and what the hardware container and the
// parent compile ask of it.
#include "OpcuaTestSupport.h"

#include <core/CCModule.h>
#include <core/HWHelpers.h>

#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>

using namespace vp::test;

namespace {

struct Server : OpcuaStation {
    OpcuaSymbolRow* row(COPCUA_Server* s, const QString& group, const QString& name, qint8 type,
                        const QString& comment = QString())
    {
        auto* r = new OpcuaSymbolRow;
        r->groupName = group;
        r->varName = name;
        r->typeName = HWGetIECTypeName(type);
        r->typeId = quint8(type);
        r->comment = comment;
        r->writable = 1;
        r->area = 3;
        r->address = QStringLiteral("%MW2");
        EXPECT_TRUE(s->addSymbolRow(r));
        return r;
    }
    // A server as a project load makes it: not in the id map yet.
    COPCUA_Server* loose(CUnknown* port)
    {
        return qobject_cast<COPCUA_Server*>(HWCreateObject("COPCUA_Server", port));
    }
    QByteArray saved(CUnknown* node, int version = vp::SERILIZEVERSION)
    {
        vp::SerializeVersionScope scope(version);
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        node->save(s);
        return bytes;
    }
    bool loaded(CUnknown* node, const QByteArray& bytes, int version = vp::SERILIZEVERSION)
    {
        vp::SerializeVersionScope scope(version);
        QDataStream s(bytes);
        vp::prepareStream(s);
        node->load(s);
        return s.status() == QDataStream::Ok && s.atEnd();
    }
};

}  // namespace

// The product's classes in registration order; the server is one of them.
TEST_F(Server, FactoryListAndTheServerItMakes)
{
    const QList<QByteArray> expected = {
        "CNX776C", "CNX776CT6", "CNX771C", "CNX771CT6", "CNX775", "CNX765", "CNX750", "CNX752",
        "CEthernet", "CModbusTCP_Master", "CModbusTCP_Slave", "CModbusSlave_TCP", "CPCIE", "CPrivate_Protocol",
        "CNX796C", "CNX794C", "CPOWERLINK_Master", "CDP_Master", "CPOWERLINK_Slave", "CNX780C", "CDPModule",
        "CNX965", "CNX966", "CNX967", "CNX965C", "CNX966C", "CNX985", "CNX985C", "CNX996", "CNX065", "CNX066",
        "CNX067C", "CNX165", "CNX165C", "CNX265", "CNX265C", "CNX175", "CCOM", "CCOM1", "CCOM2", "CCOM3",
        "CModbusRTU_Master", "CModbusSlave_RTU", "CModbusRTU_Slave", "COPCUA_Server", "CNX709", "CNX776",
        "CNX767", "CNX760", "CNX762", "CNX784", "CNX784_Master", "CNX784_Slave", "CNX784_Free", "CNX997",
        "CNX163", "CNX185", "CNX275", "CNX161C", "CNX261C", "CNX186C", "CMoudelOption", "COtherDpModle",
        "CNX791C", "CEthernet1", "CEthernet2", "CNX783C", "CBY_656", "CBY_776", "CBY_766", "CBY_876", "CBY_066",
        "CBY_067", "CBY_076", "CBY_166", "CBY_966", "CBY_976", "CBY_266", "CBQ_656", "CBW_656", "CEIO",
        "CEIOBus_Master", "CNRModule", "CBQ_978", "CBQ_977", "CBQ_966", "CBQ_967", "CBQ_976", "CBQ_979",
        "CBQ_066", "CBQ_076", "CBW_977", "CBW_966", "CBW_967", "CBW_976", "CBW_979", "CBW_066", "CBW_076",
        "CEthernet_PLC", "CCanOpenPort", "CCANopenMaster", "CCanOpenSlave", "CKORWM8_NX779", "CKORWM8LINK_MAIN",
        "CKORWM8LINK_SLAVE", "CKORWM8_NX165C", "CKORWM8_NX265C", "CKORWM8_NX965C", "CKORWM8_NX966C",
        "CKORWM8_NX067C", "CKORWM8_NX175", "CKORWM8_NX794", "CNX965CT", "CNX966CT", "CNX067CT", "CNX165CT",
        "CNX265CT"};
    ASSERT_EQ(expected.size(), 117);
    EXPECT_EQ(HWProductClassNames(), expected);
    for (const QByteArray& name : HWRegisteredClasses())
        if (!name.startsWith("vp::test::"))
            EXPECT_TRUE(expected.contains(name)) << name.constData();
    ASSERT_TRUE(HWIsRegistered("COPCUA_Server"));

    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getModuleName(), QStringLiteral("OPCUA_Server"));
    EXPECT_EQ(s->objectName(), QStringLiteral("OPCUA_Server_%1").arg(s->ObjectID()));
    EXPECT_EQ(s->DisplayName(), s->objectName());
    EXPECT_EQ(s->getModuleFileName(), QStringLiteral("OPCUA_SERVER.INI"));
    EXPECT_EQ(s->Type(), int(CUnknown::Protocol));
    EXPECT_EQ(s->getProtocolType(), 26);
    EXPECT_EQ(GetCCModuleType(s), 26);
    EXPECT_EQ(s->getIPAddress(), QStringLiteral("1"));
    QString name = QStringLiteral("x");
    CUnknown* parent = nullptr;
    EXPECT_TRUE(s->addSubObject(name, parent));
    EXPECT_EQ(parent, nullptr);
    EXPECT_TRUE(s->serverActive());
    EXPECT_TRUE(s->isOPCUASupported());
    s->setServerActive(false);
    EXPECT_FALSE(s->isOPCUASupported());
    EXPECT_EQ(s->nextVarId(), 10000u);
    EXPECT_TRUE(s->groupConfigs().isEmpty());
    EXPECT_EQ(std::unique_ptr<QObject>(HWCreateObject("COPCUA_server", nullptr)), nullptr);
    EXPECT_EQ(ui.pending(), 0);  // the system supports OPC UA: no warning
}

// A system without OPC UA support: every construction warns, the server
// counts as unsupported whatever its switch says, makes no converter run
// and is reported so to the container; a project saved on the other kind
// of system asks for a compile when it is read.
TEST_F(Server, WithoutOsSupport)
{
    COPCUA_Server::setOsSupportProbe([] { return false; });
    const QString warning = QStringLiteral("当前操作系统不支持OPCUA功能，OPCUA服务器配置不可用！");
    ui.expectMessage(warning, vp::ui::Ok).expectMessage(warning, vp::ui::Ok);
    COPCUA_Server* s = server(eth1);
    COPCUA_Server* t = server(eth2);
    ASSERT_TRUE(s && t);
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_EQ(ui.records().size(), 2);  // once per construction
    for (const auto& record : ui.records()) {
        EXPECT_EQ(record.title, QStringLiteral("VireoplanV4"));
        EXPECT_EQ(record.text, warning);
    }
    for (bool active : {true, false}) {
        s->setServerActive(active);
        EXPECT_FALSE(s->isOPCUASupported()) << active;
    }
    s->setServerActive(true);
    QString path = QStringLiteral("untouched");
    EXPECT_FALSE(s->CreateOpcuaBinFile(path));
    EXPECT_EQ(path, QStringLiteral("untouched"));
    EXPECT_TRUE(s->temporaryFolder().isEmpty());
    const QMap<QString, bool> list = hw->GetOPCUAList();
    EXPECT_FALSE(list.value(s->DisplayName(), true));
    EXPECT_FALSE(list.value(t->DisplayName(), true));

    // Saved here, read on a system with support: a compile is asked (the
    // project counts as changed); read again here: nothing is asked.
    const QByteArray bytes = saved(s);
    EXPECT_FALSE(s->savedOsSupport());
    struct Case {
        bool supportedWhenRead;
        int modified;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        COPCUA_Server::setOsSupportProbe(c.supportedWhenRead ? +[] { return true; } : +[] { return false; });
        ui.alwaysMessage(warning, vp::ui::Ok);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        std::unique_ptr<COPCUA_Server> u(qobject_cast<COPCUA_Server*>(HWCreateObject("COPCUA_Server", eth1)));
        ASSERT_TRUE(u);
        EXPECT_TRUE(loaded(u.get(), bytes));
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), c.modified) << c.supportedWhenRead;
        EXPECT_EQ(u->savedOsSupport(), c.supportedWhenRead);
    }
}

TEST_F(Server, ParameterValues)
{
    COPCUA_Server* s = server(eth1);
    auto& p = s->getModuleParmeter();
    EXPECT_EQ(s->getParamValue(QStringLiteral("10102")), QStringLiteral("4840"));  // the catalog's default
    p.insert(QStringLiteral("10102"), QStringLiteral("5000"));
    EXPECT_EQ(s->getParamValue(QStringLiteral("10102")), QStringLiteral("5000"));
    p.insert(QStringLiteral("10103"), QString());
    EXPECT_EQ(s->getParamValue(QStringLiteral("10103")), QStringLiteral("10"));    // empty: the default
    // A combo box stores an option's index; its value is the option's name.
    EXPECT_EQ(s->getParamValue(QStringLiteral("10109")), QStringLiteral("10"));    // default index 1
    p.insert(QStringLiteral("10109"), QStringLiteral("2"));
    EXPECT_EQ(s->getParamValue(QStringLiteral("10109")), QStringLiteral("20"));
    p.insert(QStringLiteral("10109"), QStringLiteral("7"));
    EXPECT_EQ(s->getParamValue(QStringLiteral("10109")), QString());
    EXPECT_EQ(s->getParamValue(QStringLiteral("10110")), QString());  // no definition
    // A controller the catalog lacks: no definitions.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NONE"));
    CPortCfg::ReleaseInstance();
    EXPECT_EQ(s->getParamValue(QStringLiteral("10102")), QString());
}

TEST_F(Server, StreamRoundTripWithoutTheKeptRecord)
{
    COPCUA_Server* s = server(eth2);
    s->setServerActive(false);
    row(s, QStringLiteral("Motor"), QStringLiteral("Speed"), vp::TypeId::Int, QStringLiteral("rpm"));
    row(s, QStringLiteral("ALARM"), QStringLiteral("Hot"), vp::TypeId::Bool)->writable = 0;
    row(s, QStringLiteral("Motor"), QStringLiteral("Count"), vp::TypeId::DInt)->area = 5;
    s->securityData()->addUser(QStringLiteral("bob"), QStringLiteral("pw"));
    s->securityData()->setAppName(QStringLiteral("MyServer"));
    s->getModuleParmeter().insert(QStringLiteral("10102"), QStringLiteral("4841"));
    // The kept record holds the private key: it never goes into the project.
    const QByteArray secret("-----BEGIN PRIVATE KEY----- secret bytes");
    s->setDownloadBuffer(qstrdup(secret.constData()), uint(secret.size()));
    const QByteArray bytes = saved(s);
    EXPECT_FALSE(bytes.contains(secret));
    EXPECT_EQ(s->keptDownloadBytes(), secret);  // still the compile's
    EXPECT_TRUE(s->savedOsSupport());

    CAppGlobalFunc::SetCompileProjectFlag(1);
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    COPCUA_Server* t = loose(eth1);
    ASSERT_TRUE(loaded(t, bytes));
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);   // the record must be built again
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);  // the project did not change
    EXPECT_TRUE(t->NeedCompile());
    EXPECT_TRUE(t->keptDownloadBytes().isEmpty());
    EXPECT_FALSE(t->serverActive());
    EXPECT_EQ(t->symbolKeys(), (QStringList{QStringLiteral("MOTOR,SPEED"), QStringLiteral("ALARM,HOT"),
                                            QStringLiteral("MOTOR,COUNT")}));
    const OpcuaSymbolRow* hot = t->symbolRows().value(QStringLiteral("ALARM")).value(QStringLiteral("HOT"));
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->groupName, QStringLiteral("ALARM"));
    EXPECT_EQ(hot->writable, 0);
    EXPECT_EQ(hot->typeName, QStringLiteral("BOOL"));
    const OpcuaSymbolRow* speed = t->symbolRows().value(QStringLiteral("MOTOR")).value(QStringLiteral("SPEED"));
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->comment, QStringLiteral("rpm"));
    EXPECT_EQ(speed->address, QStringLiteral("%MW2"));
    EXPECT_EQ(speed->typeId, 1);
    EXPECT_EQ(t->symbolRows().value(QStringLiteral("MOTOR")).value(QStringLiteral("COUNT"))->area, 5u);
    EXPECT_TRUE(t->securityData()->passwordMatches(QStringLiteral("bob"), QStringLiteral("pw")));
    EXPECT_EQ(t->securityData()->getAppName(), QStringLiteral("MyServer"));
    EXPECT_EQ(t->getParamValue(QStringLiteral("10102")), QStringLiteral("4841"));
    EXPECT_EQ(t->DisplayName(), s->DisplayName());
    // Written again: the same bytes.
    EXPECT_EQ(saved(t), bytes);
}

// A version-56 stream has no security block: the constructor's defaults stay.
TEST_F(Server, Version56WithoutSecurityBlock)
{
    COPCUA_Server* s = server(eth1);
    row(s, QStringLiteral("G"), QStringLiteral("V"), vp::TypeId::Int);
    s->securityData()->setAppName(QStringLiteral("Saved"));
    QByteArray bytes = saved(s, 56);
    // Without the security block (it is written last before the children).
    QByteArray security;
    {
        QDataStream w(&security, QIODevice::WriteOnly);
        vp::prepareStream(w);
        s->securityData()->save(w);
    }
    const int at = bytes.lastIndexOf(security);
    ASSERT_GT(at, 0);
    bytes.remove(at, security.size());
    COPCUA_Server* t = loose(eth2);
    const QString defaults = t->securityData()->getAppName();
    ASSERT_TRUE(loaded(t, bytes, 56));
    EXPECT_EQ(t->securityData()->getAppName(), defaults);
    EXPECT_EQ(t->symbolKeys(), QStringList{QStringLiteral("G,V")});
}

// Damaged records: refused (the stream marked), never a crash, no row of a
// key read twice.
TEST_F(Server, DamagedStreams)
{
    COPCUA_Server* s = server(eth1);
    row(s, QStringLiteral("G"), QStringLiteral("A"), vp::TypeId::Int);
    row(s, QStringLiteral("G"), QStringLiteral("B"), vp::TypeId::Int);
    const QByteArray bytes = saved(s);
    for (int cut = 1; cut < bytes.size(); cut += 7) {
        COPCUA_Server* t = loose(eth2);
        EXPECT_FALSE(loaded(t, bytes.left(cut))) << cut;
        for (const QString& key : t->symbolKeys()) {
            const int comma = key.indexOf(',');
            EXPECT_TRUE(t->symbolRows().value(key.left(comma)).contains(key.mid(comma + 1)));
        }
        delete t;
    }
    // Two rows of one key: one row, one key.
    COPCUA_Server* u = server(eth2);
    u->symbolKeys().clear();
    row(u, QStringLiteral("G"), QStringLiteral("A"), vp::TypeId::Int);
    auto* twin = new OpcuaSymbolRow(*u->symbolRows()[QStringLiteral("G")][QStringLiteral("A")]);
    u->symbolRows()[QStringLiteral("G")].insert(QStringLiteral("A2"), twin);  // saved under the first key again
    u->symbolKeys() << QStringLiteral("G,A");
    COPCUA_Server* v = loose(eth1);
    ASSERT_TRUE(loaded(v, saved(u)));
    EXPECT_EQ(v->symbolKeys(), QStringList{QStringLiteral("G,A")});
    EXPECT_EQ(v->symbolRows().value(QStringLiteral("G")).size(), 1);
}

TEST_F(Server, TextSearchOfTheSymbolTable)
{
    COPCUA_Server* s = server(eth1);
    row(s, QStringLiteral("LineA"), QStringLiteral("Speed"), vp::TypeId::Int, QStringLiteral("Line speed"));
    row(s, QStringLiteral("LineA"), QStringLiteral("Hot"), vp::TypeId::Bool);
    row(s, QStringLiteral("Other"), QStringLiteral("Motor"), vp::TypeId::Bool);
    row(s, QStringLiteral("LineA"), QStringLiteral("Cold"), vp::TypeId::Bool, QStringLiteral("x"));
    QStringList hits;
    QList<CElementPosition> positions;
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, b.station(),
                     [&](CDisplayInfo& info) {
                         if (CFind* f = info.getCFind()) {
                             hits << f->GetDescription() + QLatin1Char('|') + f->GetFindContent();
                             positions << f->GetElementPosition();
                         }
                     });
    b.station()->FindHitCount() = 0;
    s->find(QStringLiteral("linea"), 0, 0, true);
    EXPECT_EQ(hits, (QStringList{QStringLiteral("序号:1,列号:3|Speed"), QStringLiteral("序号:2,列号:3|Hot"),
                                 QStringLiteral("序号:4,列号:3|Cold")}));
    EXPECT_EQ(b.station()->FindHitCount(), 3);
    ASSERT_EQ(positions.size(), 3);
    short r = 0, c = 0;
    positions.at(2).GetSTRowNOAndColumnNO(r, c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(positions.at(2).GetHWNodeID(), quint16(s->ObjectID()));
    EXPECT_EQ(positions.at(2).GetHWPage(), 1);
    hits.clear();
    s->find(QStringLiteral("Speed"), 1, 1, true);  // whole word, exact case: the name, not "Line speed"
    EXPECT_EQ(hits, (QStringList{QStringLiteral("序号:1,列号:2|Speed")}));
    hits.clear();
    s->find(QStringLiteral("speed"), 0, 0, true);
    EXPECT_EQ(hits, (QStringList{QStringLiteral("序号:1,列号:2|Speed"), QStringLiteral("序号:1,列号:6|Speed")}));
}

// The container's questions, and the parent compile's skip of a server that
// is switched off.
TEST_F(Server, WhatTheContainerAsks)
{
    COPCUA_Server* a = server(eth1);
    COPCUA_Server* b2 = server(eth2);
    b2->setServerActive(false);
    const QMap<QString, bool> list = hw->GetOPCUAList();
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.value(a->DisplayName()));
    EXPECT_FALSE(list.value(b2->DisplayName(), true));
    EXPECT_EQ(CAppGlobalFunc::GetOPCUANameList(), list);
    a->securityData()->setServerCertName(QStringLiteral("S1"));
    a->securityData()->addTrustedClientCert(QStringLiteral("C1"));
    b2->securityData()->setServerCertName(QStringLiteral("S1"));
    EXPECT_EQ(hw->GetUsedCertList(), (QStringList{QStringLiteral("S1"), QStringLiteral("C1"), QStringLiteral("S1")}));
    // The export of a node that is no server does nothing (no main window
    // either: nothing is asked).
    hw->OnExportSelectedOPCUAPoint(eth1);
    hw->OnExportSelectedOPCUAPoint(a);
    EXPECT_EQ(ui.pending(), 0);

    // The parent's walk leaves out the server that is off: its record is not
    // in the image and it does not count.
    a->setDownloadBuffer(qstrdup("A"), 1);
    b2->setDownloadBuffer(qstrdup("B"), 1);
    char buffer[8] = {};
    char* position = buffer;
    EXPECT_EQ(eth2->appendDownloadData(position), kDownloadDataOk);
    EXPECT_EQ(position, buffer);
    EXPECT_EQ(eth1->appendDownloadData(position), kDownloadDataOk);
    EXPECT_EQ(QByteArray(buffer, int(position - buffer)), QByteArray("A"));
}
