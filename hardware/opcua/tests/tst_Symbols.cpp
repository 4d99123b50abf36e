// The symbol table as the project changes: variables sent to OPC UA, the
// byte limit, changed variable groups, full compiles the model asks for,
// and the export of the published points.
#include "OpcuaTestSupport.h"
#include "NodeSetFile.h"

#include <opcua/COpcuaView.h>
#include <projdata/CPhysicalPointDB.h>
#include <testsupport/HwTestWorkbench.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace vp::test;

namespace {

struct Symbols : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        // Compiled: the controller's two ports as the catalog describes the
        // dual-Ethernet model, the converter and a server certificate.
        cpu->setModuleName(QStringLiteral("NX791C"));
        ASSERT_TRUE(addConverter());
        makeCertificate(certFolder(), QStringLiteral("server.der"), QStringLiteral("ServerCert"));
        b.group(QStringLiteral("Grp1"),
                QStringLiteral("VAR_GLOBAL Var1 : INT; Var2 : DINT; Big : LREAL; Text : STRING; END_VAR"))
            .group(QStringLiteral("Alarm"), QStringLiteral("VAR_GLOBAL Hot : BOOL; Cold : BOOL; END_VAR"));
        ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
        s = server(eth1);
        ASSERT_TRUE(s);
    }
    void send(const QList<QString>& entries) { CAppGlobalFunc::SendVarToOpcua(entries); }
    void compiled()
    {
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(s->NeedCompile());
        CAppGlobalFunc::SetCompileProjectFlag(1);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        output.lines.clear();  // what the compile said
    }
    bool compileAsked() const { return CAppGlobalFunc::GetCompileProjectFlag() == 0 && s->NeedCompile(); }
    void groupChanged(const QString& group) { CAppGlobalFunc::GlobalVarGroupChanged({group}); }

    COPCUA_Server* s = nullptr;
    OutputLines output;
};

}  // namespace

TEST_F(Symbols, SendingVariables)
{
    compiled();
    send({QStringLiteral("Grp1,Var1")});
    EXPECT_EQ(s->symbolKeys(), QStringList{QStringLiteral("GRP1,VAR1")});
    EXPECT_EQ(output.lines, (QStringList{"<clear>", QStringLiteral("变量Grp1.Var1添加到OPCUA成功！")}));
    EXPECT_TRUE(compileAsked());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    const OpcuaSymbolRow* row = s->symbolRows().value(QStringLiteral("GRP1")).value(QStringLiteral("VAR1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->groupName, QStringLiteral("Grp1"));  // as sent
    EXPECT_EQ(row->typeName, QStringLiteral("INT"));
    EXPECT_EQ(row->writable, 1);

    // The same again, and in other letter cases: no row, no success text.
    compiled();
    output.lines.clear();
    send({QStringLiteral("Grp1,Var1")});
    send({QStringLiteral("grp1,var1")});
    EXPECT_EQ(s->symbolKeys().size(), 1);
    EXPECT_EQ(output.lines, (QStringList{"<clear>", "<clear>"}));
    EXPECT_FALSE(compileAsked());

    // Entries without a variable, of unknown or unpublishable variables, and
    // one entry twice in one list.
    output.lines.clear();
    send({QStringLiteral("Grp1"), QStringLiteral("Grp1,"), QStringLiteral("Grp1,None"), QStringLiteral("None,Var1"),
          QStringLiteral("Grp1,Text"), QStringLiteral("ALARM,HOT"), QStringLiteral("ALARM,HOT")});
    EXPECT_EQ(s->symbolKeys(), (QStringList{QStringLiteral("GRP1,VAR1"), QStringLiteral("ALARM,HOT")}));
    EXPECT_EQ(output.lines, (QStringList{"<clear>", QStringLiteral("变量ALARM.Hot添加到OPCUA成功！")}));

    // A second server gets the same entries too (every server listens).
    COPCUA_Server* other = server(eth2);
    send({QStringLiteral("Alarm,Cold")});
    EXPECT_TRUE(other->symbolRows().value(QStringLiteral("ALARM")).contains(QStringLiteral("COLD")));
    EXPECT_TRUE(s->symbolRows().value(QStringLiteral("ALARM")).contains(QStringLiteral("COLD")));
}

// Channel points of the hardware are published under their node's object
// name, as the module pages send them.
TEST_F(Symbols, ChannelPointsUnderTheirNode)
{
    auto* io = new CTstIo(cpu);
    enter(io);
    auto* point = new CPhysicalPointDB;
    point->SetName(QStringLiteral("M3_Ch_1"));
    point->SetType(QStringLiteral("BOOL"));
    point->SetTypeID(vp::TypeId::Bool);
    point->SetRefID(1);
    point->m_iModuleID = qint32(io->ObjectID());
    hw->GetPhyVars()->insert(QStringLiteral("M3_CH_1"), point);
    auto* text = new CPhysicalPointDB;
    text->SetName(QStringLiteral("M3_Ch_2"));
    text->SetType(QStringLiteral("STRING"));
    text->SetTypeID(vp::TypeId::String);
    text->m_iModuleID = qint32(io->ObjectID());
    hw->GetPhyVars()->insert(QStringLiteral("M3_CH_2"), text);

    send({io->objectName() + QStringLiteral(",M3_Ch_1"), io->objectName() + QStringLiteral(",M3_Ch_2"),
          QStringLiteral("OTHER_9,M3_Ch_1")});
    EXPECT_TRUE(point->GetPublish());
    EXPECT_FALSE(text->GetPublish());  // no type OPC UA publishes
    const QString key = MakeOpcuaSymbolKey(io->objectName(), QStringLiteral("M3_Ch_1"));
    EXPECT_EQ(s->symbolKeys(), QStringList{key});
    const OpcuaSymbolRow* row = s->symbolRows().value(io->objectName().toUpper()).value(QStringLiteral("M3_CH_1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->groupName, io->objectName());
    EXPECT_EQ(row->area, 1u);
    EXPECT_EQ(row->writable, 1);
}

// New rows that would pass the limit are dropped all together, with the
// limit the server has in the text.
TEST_F(Symbols, ByteLimitOfNewRows)
{
    QFile ini(install.filePath(QStringLiteral("Target/HardWare/HWCommonCFG.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[OpcuaSymbleSize]\nsizeLimt=12\n");
    ini.close();
    QHwCommonCFG::ReleaseInstance();
    COPCUA_Server* small = server(eth2);
    s->setServerActive(false);  // only the small one is asked here
    send({QStringLiteral("Grp1,Var1"), QStringLiteral("Grp1,Var2")});  // 2 + 4
    EXPECT_EQ(small->symbolKeys().size(), 2);
    output.lines.clear();
    send({QStringLiteral("Grp1,Big"), QStringLiteral("Alarm,Hot")});  // 6 + 8 + 1 > 12
    EXPECT_EQ(small->symbolKeys().size(), 2);
    EXPECT_TRUE(output.lines.contains(QStringLiteral("已配置OPCUA变量的字节总数超过12字节，请重新配置！")));
    output.lines.clear();
    send({QStringLiteral("Alarm,Hot"), QStringLiteral("Alarm,Cold")});  // 8 + 2
    EXPECT_EQ(small->symbolKeys().size(), 4);
}

TEST_F(Symbols, ChangedGroups)
{
    send({QStringLiteral("Grp1,Var1"), QStringLiteral("Grp1,Var2"), QStringLiteral("Alarm,Hot"),
          QStringLiteral("Alarm,Cold")});
    COpcuaView view(nullptr, s);
    view.setEdited(true);
    ASSERT_EQ(view.treeModel()->rowCount(), 4);

    // Only the comment: the row follows, no compile is asked.
    compiled();
    var(QStringLiteral("Grp1"), QStringLiteral("Var1"))->SetComment(QStringLiteral("new comment"));
    groupChanged(QStringLiteral("Grp1"));
    EXPECT_EQ(s->symbolRows().value(QStringLiteral("GRP1")).value(QStringLiteral("VAR1"))->comment,
              QStringLiteral("new comment"));
    EXPECT_EQ(view.treeModel()->index(0, COpcuaView::CommentColumn).data().toString(), QStringLiteral("new comment"));
    EXPECT_FALSE(compileAsked());
    EXPECT_FALSE(s->compileTimer().isActive());

    // The address: a compile at once and one more from the timer.
    var(QStringLiteral("Grp1"), QStringLiteral("Var1"))->SetAddress(QStringLiteral("%MW4"));
    groupChanged(QStringLiteral("grp1"));
    EXPECT_TRUE(compileAsked());
    EXPECT_TRUE(s->compileTimer().isActive());
    compiled();
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->compileTimer().isActive());
    EXPECT_TRUE(compileAsked());

    // A read-only choice survives a type change; the system area makes a
    // row read-only.
    OpcuaSymbolRow* var2 = s->symbolRows()[QStringLiteral("GRP1")][QStringLiteral("VAR2")];
    var2->writable = 0;
    var(QStringLiteral("Grp1"), QStringLiteral("Var2"))->SetType(QStringLiteral("UDINT"));
    var(QStringLiteral("Grp1"), QStringLiteral("Var2"))->SetTypeID(vp::TypeId::UDInt);
    groupChanged(QStringLiteral("Grp1"));
    EXPECT_EQ(var2->typeName, QStringLiteral("UDINT"));
    EXPECT_EQ(var2->writable, 0);
    OpcuaSymbolRow* var1 = s->symbolRows()[QStringLiteral("GRP1")][QStringLiteral("VAR1")];
    ASSERT_EQ(var1->writable, 1);
    var(QStringLiteral("Grp1"), QStringLiteral("Var1"))->SetRefID(5);
    groupChanged(QStringLiteral("Grp1"));
    EXPECT_EQ(var1->writable, 0);
    EXPECT_EQ(var1->area, 5u);
    EXPECT_EQ(view.treeModel()->index(0, COpcuaView::AccessColumn).data().toString(), QStringLiteral("只读"));

    // A variable that is no longer published leaves the table and the view.
    var(QStringLiteral("Grp1"), QStringLiteral("Var2"))->SetPublish(false);
    compiled();
    groupChanged(QStringLiteral("Grp1"));
    EXPECT_EQ(s->symbolKeys(), (QStringList{QStringLiteral("GRP1,VAR1"), QStringLiteral("ALARM,HOT"),
                                            QStringLiteral("ALARM,COLD")}));
    EXPECT_EQ(view.treeModel()->rowCount(), 3);
    EXPECT_EQ(view.rowMap().value(QStringLiteral("ALARM,COLD")), 2);
    EXPECT_EQ(view.treeModel()->index(2, 0).data().toString(), QStringLiteral("0003"));
    EXPECT_TRUE(compileAsked());

    // Every published variable of a group gone: its rows and its key go.
    for (const char* name : {"Hot", "Cold"})
        var(QStringLiteral("Alarm"), QString::fromLatin1(name))->SetPublish(false);
    groupChanged(QStringLiteral("Alarm"));
    EXPECT_FALSE(s->symbolRows().contains(QStringLiteral("ALARM")));
    EXPECT_EQ(s->symbolKeys(), QStringList{QStringLiteral("GRP1,VAR1")});
    EXPECT_EQ(view.treeModel()->rowCount(), 1);

    // A group the table does not hold changes nothing; a server that is off
    // asks no compile.
    compiled();
    groupChanged(QStringLiteral("Other"));
    EXPECT_FALSE(compileAsked());
    s->setServerActive(false);
    var(QStringLiteral("Grp1"), QStringLiteral("Var1"))->SetAddress(QStringLiteral("%MW8"));
    groupChanged(QStringLiteral("Grp1"));
    EXPECT_FALSE(compileAsked());
    EXPECT_EQ(s->symbolRows().value(QStringLiteral("GRP1")).value(QStringLiteral("VAR1"))->address,
              QStringLiteral("%MW8"));
}

TEST_F(Symbols, FullCompileForAPublishedVariable)
{
    send({QStringLiteral("Grp1,Var1")});
    compiled();
    b.station()->ClearPrjFullCompile();
    s->SetOpcUaAllCompile(QStringLiteral("grp1"), var(QStringLiteral("Alarm"), QStringLiteral("Hot")));
    s->SetOpcUaAllCompile(QString(), var(QStringLiteral("Grp1"), QStringLiteral("Var1")));
    s->SetOpcUaAllCompile(QStringLiteral("Grp1"), nullptr);
    EXPECT_FALSE(b.station()->GetPrjFullCompile());
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    s->SetOpcUaAllCompile(QStringLiteral("grp1"), var(QStringLiteral("Grp1"), QStringLiteral("Var1")));
    EXPECT_TRUE(b.station()->GetPrjFullCompile());
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
}

TEST_F(Symbols, ExportOfThePublishedPoints)
{
    send({QStringLiteral("Grp1,Var1"), QStringLiteral("Alarm,Hot")});
    s->exportSelectedPointsXml();  // no main window: nothing asked
    EXPECT_TRUE(ui.records().isEmpty());

    TstMainWin win;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
    CAppGlobalFunc::SetProjectFileDir(dir.path());
    const QString path = dir.filePath(QStringLiteral("points.xml"));
    ui.expectFile(QStringLiteral("导出选中点表XML"), {path});
    output.lines.clear();
    hw->OnExportSelectedOPCUAPoint(s);
    ASSERT_EQ(ui.records().size(), 1);
    const vp::ui::FileRequest request = ui.records().first().request;
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.dir, CAppGlobalFunc::GetProjectFileDir());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Demo_\\d{14}$")).match(request.proposedName).hasMatch())
        << request.proposedName.toStdString();
    EXPECT_EQ(request.filter, QStringLiteral("xml Files (*.xml) (*.xml)"));  // "desc|pattern||" as the dialogs take it
    EXPECT_EQ(output.lines, (QStringList{"<clear>", QStringLiteral("文件【%1】导出成功").arg(path)}));
    EXPECT_TRUE(schemaErrors(path).isEmpty()) << schemaErrors(path).toStdString();
    const ParsedNodeSet set = parseNodeSet(path);
    EXPECT_EQ(set.nodes.size(), 5u);  // two groups, two variables, the root

    // An existing file: "否" keeps it.
    const QByteArray before = fileBytes(path);
    ui.expectFile(QStringLiteral("导出选中点表XML"), {path})
        .expectMessage(QStringLiteral("文件【%1】已存在，是否覆盖？").arg(path), vp::ui::No);
    output.lines.clear();
    writeFile(path, "kept");
    s->exportSelectedPointsXml();
    EXPECT_EQ(fileBytes(path), QByteArray("kept"));
    EXPECT_EQ(output.lines, (QStringList{"<clear>", QStringLiteral("文件【%1】取消导出！").arg(path)}));
    // "是" replaces it.
    ui.expectFile(QStringLiteral("导出选中点表XML"), {path})
        .expectMessage(QStringLiteral("是否覆盖"), vp::ui::Yes);
    s->exportSelectedPointsXml();
    EXPECT_EQ(fileBytes(path), before);
    // Cancelled: nothing; a folder that is not there: the failure text.
    ui.expectFile(QStringLiteral("导出选中点表XML"), {});
    output.lines.clear();
    s->exportSelectedPointsXml();
    EXPECT_TRUE(output.lines.isEmpty());
    const QString nowhere = dir.filePath(QStringLiteral("no/such/points.xml"));
    ui.expectFile(QStringLiteral("导出选中点表XML"), {nowhere});
    s->exportSelectedPointsXml();
    EXPECT_EQ(output.lines, (QStringList{"<clear>", QStringLiteral("文件【%1】导出失败").arg(nowhere)}));
    EXPECT_EQ(ui.pending(), 0);
}
