// The OPC UA server's compile: the node set handed to the converter (read
// by a spy that stands in front of the real converter), the group and
// variable records, the converter's failures, the checks with their errors,
// the temporary folder, and what the parent's compile does with a server.
#include "OpcuaTestSupport.h"
#include "AddressSpace.h"
#include "NodeSetFile.h"

#include <core/CCModule.h>

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <QTemporaryDir>

using namespace vp::test;

namespace {

struct Compile : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        ASSERT_TRUE(spy.isValid());
        ASSERT_TRUE(addConverter());
        makeCertificate(certFolder(), QStringLiteral("server.der"), QStringLiteral("ServerCert"));
        b.group(QStringLiteral("Motor"),
                QStringLiteral("VAR_GLOBAL Speed : INT; Delay : TIME; Ptr : POINTER TO INT; Gone : BOOL; END_VAR"))
            .group(QStringLiteral("ALARM"), QStringLiteral("VAR_GLOBAL Hot : BOOL; Level : REAL; END_VAR"));
        ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
        int offset = 0;
        for (const char* g : {"Motor", "ALARM"})
            for (CBaseDB* v : b.station()->GroupMap().value(QString::fromLatin1(g).toUpper())->GetVarList())
                v->SetOffset(offset += 4);
        s = server(eth1);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->securityData()->getServerCertName(), QStringLiteral("ServerCert"));
    }
    // Puts a script in front of the converter that keeps a copy of what it
    // is handed and its command line.
    void spyOnConverter()
    {
        const QString folder = install.filePath(QStringLiteral("nsetconv"));
        ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/nsetconv"), folder + QStringLiteral("/nsetconv.real")));
        script(QStringLiteral("#!/bin/sh\n"
                              "for last; do :; done\n"
                              "cp \"$last\" '%1/handed.xml'\n"
                              "printf '%s\\n' \"$@\" > '%1/args.txt'\n"
                              "exec \"$(dirname \"$0\")/nsetconv.real\" \"$@\"\n")
                   .arg(spy.path()));
    }
    void script(const QString& text)
    {
        const QString path = install.filePath(QStringLiteral("nsetconv/nsetconv"));
        QFile::remove(path);
        ASSERT_TRUE(writeFile(path, text.toUtf8()));
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    }
    void publish(const QList<QString>& entries)
    {
        CAppGlobalFunc::SendVarToOpcua(entries);
    }
    QString handed() const { return spy.filePath(QStringLiteral("handed.xml")); }
    QStringList args() const
    {
        return QString::fromUtf8(fileBytes(spy.filePath(QStringLiteral("args.txt")))).split('\n', Qt::SkipEmptyParts);
    }
    // The address space of the kept record (block 1).
    bool space(vp::nsetconv::AddressSpace& out)
    {
        const QByteArray record = s->keptDownloadBytes();
        const int items = 47 + 2 + 13 + int(le32(record, 47 + 2 + 9));
        const int block1 = items + 4 + 150;
        if (record.size() < block1 + 12 || le32(record, block1) != 1)
            return false;
        return vp::nsetconv::decode(record.mid(block1 + 12, int(le32(record, block1 + 4))), out);
    }
    int compileServer()
    {
        return s->compile(1);
    }

    QTemporaryDir spy;
    COPCUA_Server* s = nullptr;
    CompileErrors errors;
    OutputLines output;
};

QStringList nodeNames(const ParsedNodeSet& set)
{
    QStringList out;
    for (const QString& id : set.order)
        out << id + "=" + set.nodes.at(id).displayName;
    return out;
}

}  // namespace

// Two groups Motor and ALARM: ALARM is group 1 and comes first, its first
// variable is 10000; TIME is UInt32; a POINTER row and a row whose variable
// is gone stay in the table but are not handed over; the file validates.
TEST_F(Compile, HandedNodeSetAndRecords)
{
    spyOnConverter();
    CAppGlobalFunc::SetProjectID(7);
    publish({QStringLiteral("Motor,Speed"), QStringLiteral("Motor,DELAY"), QStringLiteral("Motor,Gone"),
             QStringLiteral("ALARM,Hot"), QStringLiteral("ALARM,Level")});
    // A POINTER row (as a project saved earlier may hold one).
    CBaseDB* ptr = var(QStringLiteral("Motor"), QStringLiteral("Ptr"));
    ptr->SetPublish(true);
    auto* pointerRow = new OpcuaSymbolRow(ptr, QStringLiteral("Motor"));
    ASSERT_TRUE(s->addSymbolRow(pointerRow));
    // The variable of a row goes away.
    var(QStringLiteral("Motor"), QStringLiteral("Gone"))->SetPublish(false);
    ASSERT_EQ(s->symbolKeys().size(), 6);

    ASSERT_EQ(compileServer(), 0) << (errors.list.isEmpty() ? "" : errors.list.first().text.toStdString());
    EXPECT_TRUE(errors.list.isEmpty());
    EXPECT_EQ(s->symbolKeys().size(), 6);  // the table is not changed by the compile
    EXPECT_TRUE(s->groupConfigs().isEmpty());

    const QString errorsOfSchema = schemaErrors(handed());
    EXPECT_TRUE(errorsOfSchema.isEmpty()) << errorsOfSchema.toStdString();
    const ParsedNodeSet set = parseNodeSet(handed());
    ASSERT_TRUE(set.error.isEmpty()) << set.error.toStdString();
    EXPECT_EQ(nodeNames(set), (QStringList{"ns=2;i=1=ALARM", "ns=2;i=2=Motor", "ns=2;i=10000=Hot",
                                           "ns=2;i=10001=Level", "ns=2;i=10002=Delay", "ns=2;i=10003=Speed",
                                           "ns=2;i=4294967295=PLC"}));
    EXPECT_EQ(set.nodes.at("ns=2;i=10002").dataType, QStringLiteral("i=7"));  // TIME as UInt32
    EXPECT_EQ(set.nodes.at("ns=2;i=10000").dataType, QStringLiteral("i=1"));
    EXPECT_EQ(set.nodes.at("ns=2;i=10003").accessLevel, QStringLiteral("3"));
    EXPECT_EQ(set.models.size(), 1u);

    // The command line, the file names of project 7, and the binary.
    const QStringList a = args();
    ASSERT_EQ(a.size(), 7);
    EXPECT_EQ(a.mid(0, 3), (QStringList{"-i2", "-a", "-o"}));
    const QString folder = QFileInfo(a.at(3)).absolutePath();
    EXPECT_EQ(QFileInfo(a.at(3)).fileName(), QStringLiteral("BinTmp_7_x2b.bin"));
    EXPECT_EQ(a.at(4), folder + QStringLiteral("/Opc.Ua.NodeSet2.xml"));
    EXPECT_EQ(a.at(5), folder + QStringLiteral("/Tervalis.Plc.NodeSet2.xml"));
    EXPECT_EQ(a.at(6), folder + QStringLiteral("/BinTmp_7_plcdata.xml"));
    // The record took the binary; the compile's folder is gone with it.
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(s->temporaryFolder().isEmpty());
    vp::nsetconv::AddressSpace binary;
    ASSERT_TRUE(space(binary));
    ASSERT_EQ(binary.nodes.size(), 7u);
    EXPECT_EQ(binary.nodes[4].id, 10002u);
    EXPECT_EQ(binary.nodes[4].address, quint32(var(QStringLiteral("Motor"), QStringLiteral("Delay"))->GetOffset()));
    EXPECT_EQ(binary.nodes[4].area, 3);
    EXPECT_TRUE(output.lines.contains(QStringLiteral("正在编译：生成OPCUA配置信息...")));

    // A second compile gives the same node set.
    const QByteArray first = fileBytes(handed());
    ASSERT_EQ(compileServer(), 0);
    EXPECT_EQ(fileBytes(handed()), first);
}

TEST_F(Compile, EmptyTableStillRunsTheConverter)
{
    spyOnConverter();
    ASSERT_EQ(compileServer(), 0);
    const ParsedNodeSet set = parseNodeSet(handed());
    EXPECT_EQ(set.order, std::vector<QString>{QStringLiteral("ns=2;i=4294967295")});
    vp::nsetconv::AddressSpace binary;
    ASSERT_TRUE(space(binary));
    EXPECT_EQ(binary.nodes.size(), 1u);
}

// The converter that does not come back, is not there, or writes nothing:
// 3707, and no file of the run is left.
TEST_F(Compile, ConverterFailures)
{
    const QString text = QStringLiteral("权限不够，调用外部程序生成Bin文件失败，请用系统管理员身份运行VP并重新编译。");
    publish({QStringLiteral("Motor,Speed")});
    struct Case {
        const char* what;
        const char* script;  // null: no converter
    };
    const Case cases[] = {
        {"slow", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/slow.txt\"\nexec sleep 30\n"},
        {"missing", nullptr},
        {"writes nothing", "#!/bin/sh\nexit 0\n"},
        {"refuses", "#!/bin/sh\nexit 2\n"},
    };
    COPCUA_Server::setConverterTimings({5000, 20, 20, 5});
    for (const Case& c : cases) {
        if (c.script)
            script(QString::fromLatin1(c.script));
        else
            QFile::remove(install.filePath(QStringLiteral("nsetconv/nsetconv")));
        errors.list.clear();
        EXPECT_EQ(compileServer(), -1) << c.what;
        ASSERT_EQ(errors.list.size(), 1) << c.what;
        EXPECT_EQ(errors.list.first().index, 3707) << c.what;
        EXPECT_EQ(errors.list.first().text, text) << c.what;
        EXPECT_EQ(errors.list.first().node, quint16(s->ObjectID()));
        EXPECT_TRUE(s->temporaryFolder().isEmpty()) << c.what;
    }
    // The slow one was stopped and its folder (with the node set) is gone.
    const QStringList slowArgs =
        QString::fromUtf8(fileBytes(install.filePath(QStringLiteral("nsetconv/slow.txt")))).split(' ');
    ASSERT_EQ(slowArgs.size(), 7);
    EXPECT_FALSE(QFile::exists(slowArgs.at(6).trimmed()));
    EXPECT_FALSE(QDir(QFileInfo(slowArgs.at(3)).absolutePath()).exists());
    // A node set of the installation that cannot be copied.
    ASSERT_TRUE(addConverter());
    QFile::remove(install.filePath(QStringLiteral("nsetconv/Tervalis.Plc.NodeSet2.xml")));
    errors.list.clear();
    EXPECT_EQ(compileServer(), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3707);
}

TEST_F(Compile, ChecksAndTheirErrors)
{
    // Too many bytes: 3705 with the limit the server has.
    QFile ini(install.filePath(QStringLiteral("Target/HardWare/HWCommonCFG.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[OpcuaSymbleSize]\nsizeLimt=2\n");
    ini.close();
    QHwCommonCFG::ReleaseInstance();
    COPCUA_Server* small = server(eth2);
    ASSERT_EQ(small->symbolSizeLimit(), 2u);
    small->addSymbolRow(new OpcuaSymbolRow(var(QStringLiteral("Motor"), QStringLiteral("Speed")), QStringLiteral("Motor")));
    small->addSymbolRow(new OpcuaSymbolRow(var(QStringLiteral("ALARM"), QStringLiteral("Hot")), QStringLiteral("ALARM")));
    EXPECT_EQ(small->compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3705);
    EXPECT_EQ(errors.list.first().text, small->objectName() + QStringLiteral(" 已配置OPCUA变量的字节总数超过2字节，请重新配置！"));

    // User authentication without users.
    errors.list.clear();
    s->securityData()->setUserAuth(true);
    EXPECT_EQ(compileServer(), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3706);
    EXPECT_EQ(errors.list.first().text, QStringLiteral("启用用户名和密码认证模式至少需要添加1条用户信息，请添加！"));
    EXPECT_TRUE(s->temporaryFolder().isEmpty());
    s->securityData()->addUser(QStringLiteral("op"), QStringLiteral("pw"));
    // No server certificate.
    errors.list.clear();
    s->securityData()->setServerCertName(QString());
    EXPECT_EQ(compileServer(), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3706);
    EXPECT_EQ(errors.list.first().text, QStringLiteral("OPCUA_Server未配置服务器证书，请添加！"));
    // The IEC task check comes first and reports itself.
    errors.list.clear();
    s->setIECTaskName(QStringLiteral("No Task"));
    EXPECT_EQ(compileServer(), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3671);
    // A server that is switched off makes no binary.
    s->setIECTaskName(QStringLiteral("Task1"));
    s->securityData()->setServerCertName(QStringLiteral("ServerCert"));
    s->setServerActive(false);
    QString path;
    EXPECT_FALSE(s->CreateOpcuaBinFile(path));
    s->setServerActive(true);
    errors.list.clear();
    EXPECT_EQ(compileServer(), 0);
    EXPECT_TRUE(errors.list.isEmpty());
}

// The parent's compile: a server that is off is neither compiled nor
// counted; a record the writer refuses is reported as 3675.
TEST_F(Compile, ThroughTheParent)
{
    struct Refusing : COPCUA_Server {
        using COPCUA_Server::COPCUA_Server;
        char* BuildDownloadBuffer(bool, quint32, _tagCCModule*, quint8) override { return nullptr; }
    };
    const uint protocols = uint(eth1->getSonSizeByName("CProcotol"));
    s->setServerActive(false);
    EXPECT_EQ(eth1->compile(1), 0);
    EXPECT_TRUE(s->keptDownloadBytes().isEmpty());
    EXPECT_EQ(eth1->GetConfigDataLen(), 0u);
    EXPECT_EQ(eth1->GetSubRecordCount(), protocols - 1);  // the server's record does not follow the port's
    s->setServerActive(true);
    EXPECT_EQ(eth1->compile(1), 0);
    EXPECT_FALSE(s->keptDownloadBytes().isEmpty());
    EXPECT_EQ(eth1->GetConfigDataLen(), quint32(s->keptDownloadBytes().size()));
    EXPECT_EQ(eth1->GetSubRecordCount(), protocols);

    auto* refusing = new Refusing(eth2);
    enter(refusing);
    refusing->setIECTaskName(QStringLiteral("Task1"));
    errors.list.clear();
    EXPECT_EQ(refusing->compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list.first().index, 3675);
    EXPECT_EQ(errors.list.first().text, QStringLiteral("OPCUA_Server 生成下装信息出错"));
}

// The controller's count of the records that follow its own (the protocols
// on its ports) leaves out a server that is off, as the image leaves out the
// server's record; for every controller, not only the NX791C.
TEST_F(Compile, TheControllersRecordCountLeavesOutAServerThatIsOff)
{
    // The controller with the server's port only (the second port is not
    // configured for a compile here).
    eth2->setParent(nullptr);
    const uint protocols = uint(eth1->getSonSizeByName("CProcotol"));
    ASSERT_GE(protocols, 1u);
    s->setServerActive(false);
    EXPECT_EQ(cpu->CUnknown::compile(1), 0);
    EXPECT_EQ(cpu->GetSubRecordCount(), protocols - 1);
    s->setServerActive(true);
    EXPECT_EQ(cpu->CUnknown::compile(1), 0);
    EXPECT_EQ(cpu->GetSubRecordCount(), protocols);
    eth2->setParent(cpu);
}

TEST(CompileRecords, TypeMapping)
{
    struct Row {
        quint8 id;
        quint32 type;
    };
    for (const Row& r : {Row{0, 6}, Row{1, 1}, Row{2, 3}, Row{3, 4}, Row{4, 2}, Row{5, 5}, Row{6, 8}, Row{7, 5},
                         Row{10, 1}, Row{12, 7}, Row{14, 0}, Row{15, 3}, Row{16, 4}, Row{17, 5}, Row{18, 5}, Row{19, 5},
                         Row{20, 5}, Row{22, 9}, Row{27, 10}, Row{28, 11}, Row{29, 11}, Row{8, 12}, Row{9, 12},
                         Row{11, 12}, Row{13, 12}, Row{21, 12}, Row{23, 12}, Row{24, 12}, Row{25, 12}, Row{37, 12},
                         Row{255, 12}})
        EXPECT_EQ(COPCUA_Server::MapIECTypeToPlcDataType(r.id), r.type) << int(r.id);
}

TEST_F(Compile, GroupAndVariableRecords)
{
    CBaseDB* speed = var(QStringLiteral("Motor"), QStringLiteral("Speed"));
    CBaseDB* ptr = var(QStringLiteral("Motor"), QStringLiteral("Ptr"));
    OpcuaSymbolRow row(speed, QStringLiteral("Motor"));
    EXPECT_FALSE(s->FillVarConfig(QStringLiteral("Motor"), nullptr, &row));
    EXPECT_FALSE(s->FillVarConfig(QStringLiteral("Motor"), speed, nullptr));
    // Through a run: ids from 1 and 10000, the records emptied afterwards.
    QTemporaryDir dir;
    publish({QStringLiteral("Motor,Speed"), QStringLiteral("ALARM,Hot")});
    const QString folder = dir.path() + QLatin1Char('/');
    // An earlier file of the name is replaced; one that cannot go stops the run.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("points.xml"), "old"));
    ASSERT_TRUE(s->CollectOpcUaGroups(folder, QStringLiteral("points.xml"), false));
    EXPECT_TRUE(s->groupConfigs().isEmpty());
    EXPECT_EQ(s->nextGroupId(), 3u);
    EXPECT_EQ(s->nextVarId(), 10002u);
    EXPECT_TRUE(schemaErrors(folder + QStringLiteral("points.xml")).isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("blocked.xml/inside")));
    EXPECT_FALSE(s->CollectOpcUaGroups(folder, QStringLiteral("blocked.xml"), false));
    EXPECT_TRUE(s->groupConfigs().isEmpty());
    // The records themselves: a POINTER has no type the generator takes.
    OpcuaSymbolRow pointerRow(ptr, QStringLiteral("Motor"));
    EXPECT_FALSE(s->FillVarConfig(QStringLiteral("Motor"), ptr, &pointerRow));
    ASSERT_EQ(s->groupConfigs().size(), 1);
    const VpGroupConfig* g = s->groupConfigs().value(QStringLiteral("Motor"));
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->name, "Motor");
    EXPECT_EQ(g->parentId, 0u);
    ASSERT_EQ(g->variables.size(), 1u);
    const VpVarConfig* v = g->variables.front();
    EXPECT_EQ(v->type, 12u);
    EXPECT_EQ(v->groupId, g->id);
    EXPECT_STREQ(v->name, "Ptr");
    // The same variable again is the same record, refilled.
    row.writable = 0;
    EXPECT_TRUE(s->FillVarConfig(QStringLiteral("Motor"), speed, &row));
    EXPECT_TRUE(s->FillVarConfig(QStringLiteral("Motor"), speed, &row));
    EXPECT_EQ(g->variables.size(), 2u);
    const VpVarConfig* w = g->variables.back();
    EXPECT_EQ(w->type, 1u);
    EXPECT_EQ(w->writable, 0u);
    EXPECT_EQ(w->area, 3u);
    EXPECT_EQ(w->addr, quint32(speed->GetOffset()));
}
