// The model's containers: name maps, time ids, output routing, operation
// log, the POU folder tree, tasks, breakpoints, authority and the swap of a
// whole model.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/NameKey.h>
#include <projdata/OperationLog.h>
#include <projdata/ProjectStream.h>
#include <projdata/ServiceContainers.h>

#include <testsupport/CraftedStreams.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ModelDump.h>
#include <testsupport/PouBytes.h>
#include <testsupport/ProjectBuilder.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using vp::test::ProjectBuilder;

// A POU class as an editor library registers it: by a static registrar.
class CRegisteredPOU : public CPOU {
};
// CPOUFactory::Create(7) in the PouClasses test must find this entry, made by static
// initialisation before the tests run. Number 8 has to stay free, since the same test checks that
// it is unknown and then registers it itself.
VP_REGISTER_POU_CLASS(7, CRegisteredPOU)

namespace {

// Fills the builder with one small project that several tests share and returns an empty string on
// success, or the builder's errors joined by line breaks. Callers compare the result with
// QString(), so a failed build prints its reasons in the test report instead of a bare false.
QString demoProject(ProjectBuilder& b)
{
    // The spellings and the order here are part of the expectations: Motor stands before Main,
    // which is the order NameList() is checked for, and the mixed case of Speed, Origin and Main
    // is what the lookups in other spellings are measured against.
    b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("Plant"), QStringLiteral("VAR_GLOBAL Speed : INT; Origin : Point; END_VAR"))
        .pou(QStringLiteral("FUNCTION_BLOCK Motor VAR_INPUT Start : BOOL; END_VAR VAR_OUTPUT Running : BOOL; END_VAR"),
             QStringLiteral("Running := Start;"))
        .pou(QStringLiteral("PROGRAM Main VAR m1 : Motor; n : INT; END_VAR"), QStringLiteral("m1(Start := TRUE);"),
             vp::PouLang::ST, QStringLiteral("Lines/Line1"))
        .task(QStringLiteral("Task1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
    return b.ok() ? QString() : b.errors().join(QLatin1Char('\n'));
}

}  // namespace

// Every name-keyed map of the model ignores letter case and surrounding blanks.
TEST(NameMaps, LookupsIgnoreCaseAndBlanks)
{
    // The static lookups of CAppGlobalFunc take no station argument, so they can work here only
    // because the builder's station is the one they look at. The builder therefore has to live as
    // long as they are used.
    ProjectBuilder b;
    ASSERT_EQ(demoProject(b), QString());
    CStation* st = b.station();

    const QStringList spellings = {QStringLiteral("main"), QStringLiteral(" MAIN "), QStringLiteral("mAiN\t")};
    for (const QString& name : spellings) {
        SCOPED_TRACE(name.toStdString());
        // Declared anew for each spelling, so that a hit of the previous round cannot hide a miss
        // in this one.
        CPOU* pou = nullptr;
        EXPECT_TRUE(st->POUs().Lookup(name, pou));
        ASSERT_NE(pou, nullptr);
        EXPECT_EQ(pou->GetPOUName(), QStringLiteral("Main"));
        EXPECT_NE(CAppGlobalFunc::LookupGlobalVarContainer(name), nullptr);  // the program's own group
        EXPECT_NE(st->FindPouTreeNode(name), nullptr);
        CBaseDB* n = nullptr;
        // The variable is declared as a lower-case n inside Main, so this adds the POU's own
        // variables to the maps checked with another case and blanks around the name.
        EXPECT_TRUE(pou->LookupGlobalVar(QStringLiteral(" N "), n));
    }
    EXPECT_NE(st->Tasks().GetCurrentTask(QStringLiteral(" task1 ")), nullptr);
    EXPECT_NE(st->UserTypes().LookupUserType(QStringLiteral(" point")), nullptr);
    EXPECT_NE(st->FBTypeMap().value(QStringLiteral("MOTOR")), nullptr);
    CBaseDB* speed = nullptr;
    EXPECT_TRUE(st->GetDBContainer().LookUp(QStringLiteral(" speed "), speed));
    // Display spellings are kept.
    EXPECT_EQ(st->POUs().NameList(), QStringList({QStringLiteral("Motor"), QStringLiteral("Main")}));
    EXPECT_EQ(speed->GetName(), QStringLiteral("Speed"));
    // Tree texts with their suffix and the old root name are found too.
    EXPECT_EQ(st->FindPouTreeNode(QStringLiteral("Main(PRG)")), st->FindPouTreeNode(QStringLiteral("MAIN")));
    EXPECT_EQ(st->FindPouTreeNode(QStringLiteral("程序块")), st->GetProgramRootNode());
    // A name that differs in more than case is not found.
    CPOU* none = nullptr;
    // The output pointer matters as much as the result: after a miss it must still be null, so a
    // caller that tests only the pointer is not misled.
    EXPECT_FALSE(st->POUs().Lookup(QStringLiteral("Main2"), none));
    EXPECT_EQ(none, nullptr);
}

// Paths are resolved part by part, and the variable handed back is that of the last part, not the
// one the path starts with. Each part ignores case like the name maps.
TEST(NameMaps, MemberPathsThroughGroupsAndPous)
{
    ProjectBuilder b;
    ASSERT_EQ(demoProject(b), QString());
    CBaseDB* v = nullptr;
    // Origin is a global of type Point, so the path goes from the global to the member y. The
    // group name Plant is not needed in it.
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("origin.Y"), v));
    EXPECT_EQ(v->GetName(), QStringLiteral("y"));
    // Three steps: the program Main, its instance m1 of Motor, then the output Running of that
    // block.
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("MAIN.m1.running"), v));
    EXPECT_EQ(v->GetName(), QStringLiteral("Running"));
    // A path may also start at the function block itself, without an instance of it.
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("motor.Start"), v));
    // The beginning of both failing paths exists and just the last part does not. The lookup must
    // then fail as a whole rather than return m1 or Origin.
    EXPECT_FALSE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Main.m1.nothing"), v));
    EXPECT_FALSE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Origin.z"), v));
    CGlobalVarContainer* main = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("Main"));
    // Within a POU's own group a name is accepted both with the POU in front and without it, as
    // the next check shows.
    ASSERT_TRUE(main->LookupVarByFullName(QStringLiteral("Main.m1.Start"), v));
    EXPECT_TRUE(main->LookupVarByFullName(QStringLiteral("n"), v));
}

// Ids are based on the clock in seconds but must stay unique, so an id asked for within the same
// second has to run ahead of the clock. If the last id is 1000 and the clock still says 1000, the
// next must be at least 1001.
TEST(TimeId, StrictlyIncreasesWithinOneSecond)
{
    // Read before the first id is taken, since otherwise the clock could pass on to the next
    // second in between. The check is "not less" because earlier calls may already have pushed the
    // ids ahead of the clock.
    const quint32 now = quint32(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    quint32 last = CAppGlobalFunc::GetCurTimeID();
    EXPECT_GE(last, now);
    // 200 calls normally take far less than a second, so an id that merely repeated the clock
    // would fail here almost at once.
    for (int i = 0; i < 200; ++i) {
        const quint32 next = CAppGlobalFunc::GetCurTimeID();
        ASSERT_GT(next, last);
        last = next;
    }
}

// Output of the model reaches the window's signal with its display mode.
TEST(OutputRouting, WindowsReachTheirSignals)
{
    // A copy of what a signal carried. The texts are copied while the slot runs, because the error
    // and find records belong to the caller and may be gone when the checks are made.
    struct Seen {
        int window;
        int mode;
        int kind;
        QString text;
        QString recordText;
    };
    QList<Seen> seen;
    CDisplayInfoMgr* mgr = CDisplayInfoMgr::getInstance();
    // Makes one slot per window. The list is captured by reference, so the three slots share it
    // and keep the overall order of arrival; the window number is captured by value, because the
    // parameter ends with this call.
    auto record = [&seen](int window) {
        return [&seen, window](CDisplayInfo& info) {
            // The record text comes from the error if there is one, else from the find hit, and
            // stays empty for plain text output. It is kept beside the shown message because the
            // two differ for errors.
            seen.append({window, info.getDisplayMode(), info.getErrorType(), info.getDispalyMsg(),
                         info.getCError() ? info.getCError()->GetErrorContent()
                                          : (info.getCFind() ? info.getCFind()->GetFindContent() : QString())});
        };
    };
    // The manager is a shared instance that outlives this test, while the slots refer to the local
    // list. The connections are collected so that they can be cut before that list goes away.
    QList<QMetaObject::Connection> connections;
    // Functor connections without a context object run directly inside the emitting call, so the
    // list is complete as soon as the output calls below return.
    connections << QObject::connect(mgr, &CDisplayInfoMgr::send2CompileInfoWindow, record(0));
    connections << QObject::connect(mgr, &CDisplayInfoMgr::send2GeneralOutputInfoWindow, record(1));
    connections << QObject::connect(mgr, &CDisplayInfoMgr::sendFindInfoWindow, record(2));

    CAppGlobalFunc::OutputInformation(QStringLiteral("check"), 0, true, true, vp::DisplayMode::Replace);
    // Called with the text alone to pin down the defaults: the general window, number 1, in Append
    // mode, as the second seen entry confirms.
    CAppGlobalFunc::OutputInformation(QStringLiteral("general"));
    CAppGlobalFunc::OutputInformation(QStringLiteral("last row"), 1, false, false, vp::DisplayMode::ReplaceLast);
    CAppGlobalFunc::OutputInformation(QStringLiteral("found"), 2);
    // Number 7 belongs to none of the three connected windows, so this call must leave no entry in
    // the list.
    CAppGlobalFunc::OutputInformation(QStringLiteral("nowhere"), 7);
    {
        auto* error = new CError;
        // The index selects the heading that is put before the shown text. The record itself keeps
        // its content without the heading, which is why text and recordText are compared
        // separately further down.
        error->SetErrorIndex(2501);
        error->SetErrorContent(QStringLiteral("标识符 'x' 未定义"));
        CAppGlobalFunc::OutputInformation(error);
        delete error;  // the caller keeps (and frees) its record
    }
    {
        // A record that carries its type text already shows it once.
        CError error;
        error.SetErrorIndex(2502);
        // The heading for 2502 already stands in this content, but after a section number and not
        // at the start. Comparing only the beginning would therefore add it a second time.
        error.SetErrorContent(QStringLiteral("0001节 类型错误：只有'BIT'和'BOOL'类型数据可以作为输入"));
        CAppGlobalFunc::OutputInformation(&error);
    }
    // The hit has two texts, and the one expected back is the find content n, not the description
    // Main.n.
    CFind find;
    find.SetDescription(QStringLiteral("Main.n"));
    find.SetFindContent(QStringLiteral("n"));
    CAppGlobalFunc::OutputInformation(&find);
    CAppGlobalFunc::OutputClearAll(1);
    for (const auto& c : connections)
        QObject::disconnect(c);

    // Nine calls were made and the one for window 7 arrives nowhere, which leaves eight. Entries 0
    // to 3 are the plain texts, 4 and 5 the errors, 6 is the find hit and 7 the clearing. The size
    // is asserted because the indexing below depends on it.
    ASSERT_EQ(seen.size(), 8);
    EXPECT_EQ(seen[0].window, 0);
    EXPECT_EQ(seen[0].mode, vp::DisplayMode::Replace);
    EXPECT_EQ(seen[1].window, 1);
    EXPECT_EQ(seen[1].mode, vp::DisplayMode::Append);
    EXPECT_EQ(seen[2].mode, vp::DisplayMode::ReplaceLast);
    EXPECT_EQ(seen[3].window, 2);
    EXPECT_EQ(seen[4].window, 0);
    EXPECT_EQ(seen[4].kind, vp::DisplayKind::Error);
    EXPECT_EQ(seen[4].text, QStringLiteral("标识符错误：标识符 'x' 未定义"));
    EXPECT_EQ(seen[4].recordText, QStringLiteral("标识符 'x' 未定义"));
    EXPECT_EQ(seen[5].text, QStringLiteral("0001节 类型错误：只有'BIT'和'BOOL'类型数据可以作为输入"));
    EXPECT_EQ(seen[6].window, 2);
    EXPECT_EQ(seen[6].kind, vp::DisplayKind::FindHit);
    EXPECT_EQ(seen[6].recordText, QStringLiteral("n"));
    EXPECT_EQ(seen[7].window, 1);
    EXPECT_EQ(seen[7].mode, vp::DisplayMode::Clear);
}

TEST(OutputRouting, ErrorHeadings)
{
    // Neighbouring numbers can belong to different kinds, as 2501 and 2502 do. The last two rows,
    // 2500 and 3400, have no kind and must give an empty heading rather than some default.
    const QList<QPair<int, QString>> table = {
        {2501, QStringLiteral("标识符错误：")}, {2502, QStringLiteral("类型错误：")},
        {2550, QStringLiteral("语义错误：")},   {2600, QStringLiteral("语法错误：")},
        {2799, QStringLiteral("警告：")},       {3000, QStringLiteral("检查错误：")},
        {3300, QStringLiteral("编译错误：")},   {3799, QStringLiteral("硬件配置错误：")},
        {2500, QString()},                      {3400, QString()},
    };
    for (const auto& row : table)
        EXPECT_EQ(CError::GetErrorTypeStringByIndex(row.first), row.second) << row.first;
}

// Two opens of a project give two groups of the operation log.
TEST(OperationLog, OpensMakeGroups)
{
    // A fresh folder guarantees that no older log exists, without which the count of exactly two
    // groups could not be relied on. The folder is deleted again when the object goes out of
    // scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProjectBuilder b;
    // Name, folder and flags are global settings, and the log path is derived from them: folder, a
    // slash, the project name and ".log".
    CAppGlobalFunc::SetProjectName(QStringLiteral("Plant"));
    CAppGlobalFunc::SetProjectFileDir(dir.path());
    CAppGlobalFunc::SetNewProjectFlag(0);
    ASSERT_EQ(CAppGlobalFunc::GetOperationLogPath(), dir.path() + QStringLiteral("/Plant.log"));

    // Entries belong to the group begun last. There is no call to end one: the next begin closes
    // it by opening another.
    CAppGlobalFunc::BeginOperationLogGroup();
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("导入POU Main"), vp::OpLog::CodeImport, vp::OpLog::SubWorkbench, 0);
    // The tab and the line break must each come back as a blank, so that one entry stays one line.
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("two\tlines\nin one"), vp::OpLog::CodeExport, 5, 1);
    CAppGlobalFunc::BeginOperationLogGroup();
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("second open"), vp::OpLog::CodeImport, 5, 0);

    QList<tagLogGroup> groups;
    int total = 0;
    CBaseOnlineContainer online;
    // No path is passed, so reading depends on the same global settings that the writing used.
    ASSERT_TRUE(online.GetLogGroups(groups, total));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(total, 2);  // groups, not the three entries
    // Asserted before the entries are indexed: the first group has to hold exactly the two texts
    // written between the two begin calls, in the order of writing.
    ASSERT_EQ(groups[0].count, 2);
    EXPECT_EQ(groups[0].entries[0].second, QStringLiteral("导入POU Main"));
    EXPECT_EQ(groups[0].entries[1].second, QStringLiteral("two lines in one"));
    EXPECT_EQ(groups[1].count, 1);
    EXPECT_GT(groups[0].entries[0].first, 0);

    // A never-saved project logs into its default path; a saved one with
    // changes (new-project flag set again) keeps logging in its folder.
    CAppGlobalFunc::SetNewProjectFlag(1);
    EXPECT_EQ(CAppGlobalFunc::GetOperationLogPath(), dir.path() + QStringLiteral("/Plant.log"));
    // This second flag is what switches to the default path. With the new-project flag alone, set
    // above, the path had not changed.
    CAppGlobalFunc::SetIsNewProject(1);
    CAppGlobalFunc::SetProjectDefPath(dir.path() + QStringLiteral("/def"));
    EXPECT_EQ(CAppGlobalFunc::GetOperationLogPath(), dir.path() + QStringLiteral("/def/Plant.log"));
    // Both flags are global and would outlive this test. The next one expects the log in the
    // project folder and would get the default path instead if they stayed set.
    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
}

// A project name from a file never leads the log out of its folder.
TEST(OperationLog, NameCannotLeaveTheFolder)
{
    QTemporaryDir dir;
    ProjectBuilder b;
    CAppGlobalFunc::SetProjectFileDir(dir.path());
    // Joined to the folder unchanged, this name would point two levels above it.
    CAppGlobalFunc::SetProjectName(QStringLiteral("../../escape"));
    const QString path = CAppGlobalFunc::GetOperationLogPath();
    EXPECT_TRUE(path.startsWith(dir.path() + QLatin1Char('/')));
    // What follows the folder and its slash must be a plain file name. Together with the check of
    // the beginning this shows that the log lies directly in the folder, whatever the separators
    // in the name were turned into.
    EXPECT_FALSE(path.mid(dir.path().size() + 1).contains(QLatin1Char('/')));
}

// A rename has to reach three places: the node itself, the paths under which its descendants are
// found, and the path stored in each POU below. The checks go through them in this order.
TEST(FolderTree, RenameFolderMovesThePathsBelow)
{
    ProjectBuilder b;
    b.folder(QStringLiteral("程序块"), QStringLiteral("Motors/Pumps"))
        .pou(QStringLiteral("PROGRAM P1"), QString(), vp::PouLang::ST, QStringLiteral("Motors/Pumps"));
    ASSERT_TRUE(b.ok());
    CPouFoderContainer& folders = b.station()->PouFolders();
    // Taken from the class rather than written out, so the expected paths follow the separator the
    // tree uses. A path starts with a separator, followed by the name of the block root.
    const QString sep = CPOUTreeNode::PathSeparator();
    const QString motors = sep + QStringLiteral("程序块") + sep + QStringLiteral("Motors");
    // The path is looked up with a lower-case last part, so paths ignore case just as names do.
    ASSERT_NE(folders.FindNode(motors + sep + QStringLiteral("pumps")), nullptr);
    // A POU's path is that of the folder it lies in and does not include its own name.
    EXPECT_EQ(b.pouNamed(QStringLiteral("P1"))->GetPOUPath(), motors + sep + QStringLiteral("Pumps"));

    // The new name comes first, then the old one, then the path of the folder. The result is 0 for
    // done, 1 if no such node exists and 2 if the new name is taken; the calls further down give
    // the other two.
    EXPECT_EQ(folders.ModNodeName(QStringLiteral("Drives"), QStringLiteral("Motors"), motors), 0);
    const QString drives = sep + QStringLiteral("程序块") + sep + QStringLiteral("DRIVES");
    EXPECT_EQ(folders.FindNode(motors), nullptr);
    ASSERT_NE(folders.FindNode(drives), nullptr);
    // The folder was looked up as DRIVES, yet it keeps the spelling given in the rename.
    EXPECT_EQ(folders.FindNode(drives)->GetNodeName(), QStringLiteral("Drives"));
    CPOUTreeNode* pumps = folders.FindNode(drives + sep + QStringLiteral("Pumps"));
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->GetNodePath(), drives + sep + QStringLiteral("Pumps"));
    EXPECT_TRUE(folders.FolderPathList().contains(drives + sep + QStringLiteral("Pumps")));
    // The POU stores its path itself, so updating only the tree would leave P1 pointing to a
    // folder that no longer exists.
    EXPECT_EQ(b.pouNamed(QStringLiteral("P1"))->GetPOUPath(), sep + QStringLiteral("程序块") + sep +
                                                                  QStringLiteral("Drives") + sep + QStringLiteral("Pumps"));

    // A POU node by its name; a taken name is refused.
    b.pou(QStringLiteral("PROGRAM P2"), QString());
    // With an empty path the node is found by its name. P2 exists already, so P1 must keep its
    // name; the next call could not find it otherwise.
    EXPECT_EQ(folders.ModNodeName(QStringLiteral("P2"), QStringLiteral("P1"), QString()), 2);
    EXPECT_EQ(folders.ModNodeName(QStringLiteral("Q1"), QStringLiteral("p1"), QString()), 0);
    EXPECT_NE(folders.FindNode(QStringLiteral("Q1")), nullptr);
    EXPECT_EQ(folders.ModNodeName(QStringLiteral("X"), QStringLiteral("nothing"), QString()), 1);

    // Removing a folder takes its subtree and keys along; roots stay.
    EXPECT_TRUE(folders.RemoveNode(drives));
    // Q1 is the former P1 and lies in Pumps, two levels below the removed folder, so it must go
    // although it was not named in the call.
    EXPECT_EQ(folders.FindNode(QStringLiteral("Q1")), nullptr);
    EXPECT_FALSE(folders.KeyList().contains(QStringLiteral("Q1")));
    EXPECT_FALSE(folders.RemoveNode(QStringLiteral("程序块")));
}

// First shows that a tree written by save reads back, then feeds load a hand-made section whose
// nodes name each other as father. Without the first half, a load that refuses everything would
// pass as well.
TEST(FolderTree, ATreeWithACycleDoesNotReadBack)
{
    CPouFoderContainer folders;
    folders.AddFolder(QStringLiteral("A"), folders.GetProgramRoot());
    QByteArray bytes;
    {
        // The inner block ends the writing stream before its bytes are used. Writer and reader
        // both go through prepareStream, since the two must agree on the stream settings to
        // understand each other.
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        folders.save(s);
    }
    CPouFoderContainer copy;
    {
        QDataStream s(bytes);
        vp::prepareStream(s);
        ASSERT_TRUE(copy.load(s));
    }
    EXPECT_NE(copy.FindNode(folders.GetProgramRoot()->GetNodePath() + CPOUTreeNode::PathSeparator() +
                            QStringLiteral("A")),
              nullptr);
    // A node whose father comes after it would close a cycle.
    QByteArray crafted;
    {
        QDataStream s(&crafted, QIODevice::WriteOnly);
        vp::prepareStream(s);
        // After two empty lists comes the number of nodes, 2. Each node ends with the index of its
        // father: node 0 names 1 and node 1 names 0, so following the fathers would go 0, 1, 0
        // without an end.
        s << QStringList() << QStringList() << qint32(2);
        s << QString() << QStringLiteral("程序块") << QString() << qint32(1) << qint32(1);  // father = itself + 1
        s << QString() << QStringLiteral("x") << QString() << qint32(1) << qint32(0);
        s << qint32(-1);
    }
    CPouFoderContainer refused;
    QDataStream s(crafted);
    vp::prepareStream(s);
    EXPECT_FALSE(refused.load(s));
    // The container made its roots when it was constructed, and a refused load must not take them
    // away.
    EXPECT_NE(refused.GetProgramRoot(), nullptr);  // unchanged
}

// The tree is freed, saved and shown recursively: no node lies deeper than
// 64 levels below its block root, neither read nor made.
TEST(FolderTree, NoNodeLiesDeeperThanTheLimit)
{
    const struct {
        const char* what;
        int depth;
        bool reads;
    } rows[] = {
        {"at the limit", CPouFoderContainer::kMaxDepth, true},
        {"one deeper", CPouFoderContainer::kMaxDepth + 1, false},
        {"a hundred thousand deep", 100000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CPouFoderContainer folders;
        // This folder is a marker in the other root. The section that is read holds a chain below
        // the program root, so a successful load replaces the marker and leaves no son here, while
        // a refused one must leave exactly this one.
        folders.AddFolder(QStringLiteral("Kept"), folders.GetFBRoot());
        const QByteArray bytes = vp::test::folderChainSection(row.depth);
        QDataStream s(bytes);
        vp::prepareStream(s);
        EXPECT_EQ(folders.load(s), row.reads);
        EXPECT_EQ(folders.GetFBRoot()->GetSonList().size(), row.reads ? 0 : 1) << "a refused tree changes nothing";
        if (row.reads) {
            const CPOUTreeNode* node = folders.GetProgramRoot();
            // Each node of the chain has at most one son, so following the first son ends at the
            // deepest node.
            while (!node->GetSonList().isEmpty())
                node = node->GetSonList().first();
            EXPECT_EQ(node->GetDepth(), CPouFoderContainer::kMaxDepth);
        }
    }
    // A folder is made down to one level above the limit, so that a POU in
    // it still lies within.
    CPouFoderContainer folders;
    CPOUTreeNode* father = folders.GetProgramRoot();
    int made = 0;
    // Adding returns null once the limit is reached, which ends the loop. With a limit of 64,
    // folders D0 to D62 are made, 63 in all: D0 has depth 1 and D62 depth 63, so a POU in D62 has
    // depth 64.
    while (CPOUTreeNode* folder = folders.AddFolder(QStringLiteral("D%1").arg(made), father)) {
        father = folder;
        ++made;
    }
    EXPECT_EQ(made, CPouFoderContainer::kMaxDepth - 1);
    ASSERT_NE(folders.AddPouNode(QStringLiteral("Deepest"), father), nullptr);
    EXPECT_EQ(folders.FindNode(QStringLiteral("Deepest"))->GetDepth(), CPouFoderContainer::kMaxDepth);
    // Saving the deepest tree that can be made and loading it again shows that both sides count
    // the limit alike. If they differed by one, a project could be saved but not opened again.
    const QByteArray bytes = vp::test::streamBytes([&folders](QDataStream& s) { folders.save(s); });
    CPouFoderContainer copy;
    QDataStream s(bytes);
    vp::prepareStream(s);
    EXPECT_TRUE(copy.load(s)) << "what was made reads back";
}

// Follows tasks through their numbering, the order of their POUs, copying, and the diagnosis
// variables that have to keep step with the task's name and its deletion.
TEST(Tasks, IdsOrderAndDiagnosis)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM A"), QString())
        .pou(QStringLiteral("PROGRAM B"), QString())
        .pou(QStringLiteral("PROGRAM C"), QString())
        .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 1000, {QStringLiteral("A"), QStringLiteral("B"),
                                                                  QStringLiteral("C")})
        .task(QStringLiteral("Slow"), vp::TaskType::Cyclic, 100000, {});
    ASSERT_TRUE(b.ok());
    CTaskContainer& tasks = b.station()->Tasks();
    EXPECT_EQ(tasks.GetCurrentTask(QStringLiteral("Fast"))->GetID(), 1);
    EXPECT_EQ(tasks.GetCurrentTask(QStringLiteral("Slow"))->GetID(), 2);
    ASSERT_TRUE(tasks.DeleteTaskByName(QStringLiteral("FAST")));
    // Deleting Fast freed 1 while Slow still has 2, and the smallest free number is handed out,
    // not the one after the highest.
    EXPECT_EQ(tasks.GetAnIdleID(), 1);
    // An id handed out directly is never given again.
    tasks.GetCurrentTask(QStringLiteral("Slow"))->SetID(1);
    // With the map emptied, only the task itself still shows that 1 is in use. The search must
    // therefore look at the tasks as well as at the map; 2 is free because Slow has just given it
    // up.
    tasks.GetIDMap().clear();
    EXPECT_EQ(tasks.GetAnIdleID(), 2);

    CTask* t = b.station()->Tasks().CreateMCTask(QStringLiteral("T3"));
    ASSERT_NE(t, nullptr);
    for (const QString& p : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        t->addPou(p);
    // The target index counts after the POU is taken out: A, B, C without A is B, C, and inserting
    // at 2 gives B, C, A.
    EXPECT_TRUE(t->movePou(0, 2));
    EXPECT_EQ(t->GetPouList(), QStringList({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    // A move onto its own place reports false, and so does the target 3 in the next call, as a
    // list of three ends at index 2.
    EXPECT_FALSE(t->movePou(1, 1));
    EXPECT_FALSE(t->movePou(0, 3));
    QString taken;
    // Index 1 of B, C, A is C, so the POU handed back follows the order after the move.
    EXPECT_TRUE(t->takeAtPou(1, taken));
    EXPECT_EQ(taken, QStringLiteral("C"));

    CTask copy;
    copy.taskCopy(t);
    // The comparison tells whether the tasks differ: false right after the copy, and true once the
    // priority is changed.
    EXPECT_FALSE(copy.taskCompare(t));
    copy.SetPriority(3);
    EXPECT_TRUE(copy.taskCompare(t));

    // Diagnosis variables of a task live in TaskDiagGroup and follow a rename.
    t->allocDiagMem();
    // The variables are named after the task, as in T3_Cycle. That is why a rename of the task has
    // to be carried over to them.
    t->createDiagVars();
    CGlobalVarContainer* diag = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("TaskDiagGroup"));
    ASSERT_NE(diag, nullptr);
    EXPECT_EQ(diag->GetGroupFlag(), vp::GroupFlag::Common);
    EXPECT_NE(diag->FindVarByName(QStringLiteral("T3_Cycle")), nullptr);
    int offset = 0, size = 0, area = 0;
    EXPECT_EQ(t->getDiagInfor(offset, size, area), 1);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(area, vp::Area::S);
    t->SetName(QStringLiteral("T4"));
    // The new name set on the task is brought into the group by this call. The variable must then
    // be found under T4 alone, with no leftover under T3.
    t->modDiagVarsDesc();
    EXPECT_EQ(diag->FindVarByName(QStringLiteral("T3_Cycle")), nullptr);
    EXPECT_NE(diag->FindVarByName(QStringLiteral("T4_Cycle")), nullptr);
    // Deletion through the container must also clear the group. The group itself stays, so the
    // pointer to it can still be asked.
    EXPECT_TRUE(tasks.DeleteTaskByName(QStringLiteral("T4")));
    EXPECT_EQ(diag->FindVarByName(QStringLiteral("T4_Cycle")), nullptr);
}

TEST(BreakPoints, UserBreakPointsFollowPous)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main"), QString())
        .child(QStringLiteral("Main"), QStringLiteral("Act1"), vp::PouType::Action, vp::PouLang::ST, QString())
        .breakpoint(QStringLiteral("Main"), 3)
        .breakpoint(QStringLiteral("Main.Act1"), 1)
        .breakpoint(QStringLiteral("Gone"), 2);
    CUserBPContainer& bps = b.station()->UserBPs();
    EXPECT_FALSE(bps.AddUserBreakPoint(QStringLiteral("MAIN"), 3));
    // The update takes the old name and the new one. It also drops the breakpoint on Gone, which
    // is no POU either, so the list ends up empty and not just without those of Main.
    bps.UpdateUserBPContainer(QStringLiteral("Main"), QStringLiteral("Main2"));
    ASSERT_EQ(bps.GetAllUserBreakPoint()->size(), 0);  // Main2 is no POU of the station
    b.breakpoint(QStringLiteral("Main"), 3).breakpoint(QStringLiteral("Main.Act1"), 1);
    // Naming the parent is enough: the breakpoint of its action Main.Act1 goes with it.
    CAppGlobalFunc::RemovePouBreakPoint(QStringLiteral("main"));
    EXPECT_TRUE(bps.GetAllUserBreakPoint()->isEmpty());

    vp::test::FakeCplContainer cpl;
    cpl.pouNames = QStringList{QStringLiteral("Main"), QStringLiteral("Motor")};
    b.station()->SetBaseCplContainer(&cpl);
    // This form takes the position in the compiler's name list, counted from 0, so 1 is Motor.
    EXPECT_EQ(CAppGlobalFunc::GetPouNameByPouIndex(1), QStringLiteral("Motor"));
    QString name;
    // The form with an output name uses another numbering: 4 stands for the first name of the
    // list, and 8 for the second, as the call stack below shows. 3 matches no POU and gives false.
    EXPECT_TRUE(CAppGlobalFunc::GetPouNameByPouIndex(quint16(4), name));
    EXPECT_EQ(name, QStringLiteral("Main"));
    EXPECT_FALSE(CAppGlobalFunc::GetPouNameByPouIndex(quint16(3), name));
    b.station()->CallStackList() = {{quint32(8) | (quint32(17) << 16), 0, 0, 0}};
    CAppGlobalFunc::UpdateCallStackList();
    ASSERT_EQ(CAppGlobalFunc::GetCallStackEntries().size(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCallStackEntries()[0].pouName, QStringLiteral("Motor"));
    EXPECT_EQ(CAppGlobalFunc::GetCallStackEntries()[0].line, 17);
    // The fake is declared after the builder and thus destroyed before it, so the station has to
    // let go of the pointer first.
    b.station()->SetBaseCplContainer(nullptr);
}

// An action has no password of its own here and follows its parent: it is closed while Secret is
// locked and opens when the password is marked as entered on Secret.
TEST(Authority, ProtectedPouNeedsItsPassword)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("FUNCTION_BLOCK Secret"), QString())
        .child(QStringLiteral("Secret"), QStringLiteral("A1"), vp::PouType::Action, vp::PouLang::ST, QString())
        .pou(QStringLiteral("FUNCTION_BLOCK Open"), QString())
        .protect(QStringLiteral("Secret"), QStringLiteral("geheim12"));
    CPOU* secret = b.pouNamed(QStringLiteral("Secret"));
    CPOU* action = b.pouNamed(QStringLiteral("Secret.A1"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(secret->hasRreadWritePasswd());
    EXPECT_FALSE(b.pouNamed(QStringLiteral("Open"))->hasRreadWritePasswd());
    EXPECT_FALSE(CAppGlobalFunc::IsPOUEditAuthority(secret));
    EXPECT_FALSE(CAppGlobalFunc::IsPOUExportAuthority(action));
    EXPECT_TRUE(CAppGlobalFunc::IsPOUEditAuthority(b.pouNamed(QStringLiteral("Open"))));
    secret->SetPasswordEntered(true);
    EXPECT_TRUE(CAppGlobalFunc::IsPOUEditAuthority(action));
    // A digest of the wrong size is no protection at all, never a half one.
    const uchar shortDigest[4] = {1, 2, 3, 4};
    secret->SetPOURWEncrypt128(shortDigest, 4);
    EXPECT_FALSE(secret->hasRreadWritePasswd());
}

// The swap exchanges the model and leaves the plugged containers alone.
TEST(Station, SwapModelKeepsContainers)
{
    ProjectBuilder b;
    ASSERT_EQ(demoProject(b), QString());
    vp::test::FakeDpContainer dp;
    vp::test::FakeCplContainer cpl;
    b.station()->SetBaseDpContainer(&dp);
    b.station()->SetBaseCplContainer(&cpl);
    // Inserted before the dump is taken, so the channel is part of the model that changes places.
    b.station()->SpecialChannelMap().insert(QStringLiteral("%IW4"), QStringLiteral("M3_Ch_3"));
    // The dump turns the whole model into text, so that a single comparison covers its contents
    // after each swap.
    const QString before = vp::test::ModelDump::dump(*b.station());

    CStation other;
    b.station()->SwapModel(other);
    // The special channels belong to the model's hardware.
    EXPECT_TRUE(b.station()->SpecialChannelMap().isEmpty());
    EXPECT_EQ(other.SpecialChannelMap().value(QStringLiteral("%IW4")), QStringLiteral("M3_Ch_3"));
    EXPECT_EQ(b.station()->GetBaseDpContainer(), &dp);
    EXPECT_EQ(b.station()->GetBaseCplContainer(), &cpl);
    EXPECT_EQ(other.GetBaseDpContainer(), nullptr);
    // The station now holds what was in the new, empty one, which shows a true exchange and not a
    // copy.
    EXPECT_TRUE(b.station()->POUs().NameList().isEmpty());
    EXPECT_EQ(vp::test::ModelDump::dump(other), before);
    // A second swap must undo the first completely, so nothing may be lost or left behind on the
    // way.
    b.station()->SwapModel(other);
    EXPECT_EQ(vp::test::ModelDump::dump(*b.station()), before);
    b.station()->ClearModel();
    EXPECT_TRUE(b.station()->GroupList().isEmpty());
    EXPECT_TRUE(b.station()->SpecialChannelMap().isEmpty());
    // A cleared model is not wholly empty: one watch group with this default name remains.
    EXPECT_EQ(b.station()->WatchGroupNames(), QStringList{QStringLiteral("Group1")});
}

TEST(Station, CommDefaultsByPlatform)
{
    CStation st;
    const struct {
        quint8 platform;
        quint16 port;
        quint32 address;
        quint8 link;
    } table[] = {{1, 502, 0xC0A80128, 1}, {2, 1200, 0xC0A800FA, 0}, {4, 1200, 0xC0A80001, 0},
                 {3, 1200, 0x80000F00, 0}, {7, 1200, 0x8000000C, 0}};
    for (const auto& row : table) {
        // One station serves all rows, so each call has to overwrite what the previous platform
        // left. The link, for example, must fall from 1 back to 0 between the first two rows.
        st.SetCommDefaultsForPlatform(row.platform);
        // The cast makes a failure print the platform as a number; a quint8 would be written as a
        // character.
        EXPECT_EQ(st.CommDefaults().port, row.port) << int(row.platform);
        EXPECT_EQ(st.CommDefaults().address, row.address) << int(row.platform);
        EXPECT_EQ(st.CommDefaults().link, row.link) << int(row.platform);
        EXPECT_EQ(st.CommDefaults().extra, 1);
    }
}

TEST(PouClasses, RegistryCreatesByLanguage)
{
    // The caller owns the POU that the factory makes, hence the smart pointer.
    std::unique_ptr<CPOU> pou(CPOUFactory::Create(7));
    ASSERT_NE(pou, nullptr);
    EXPECT_NE(dynamic_cast<CRegisteredPOU*>(pou.get()), nullptr);
    // CRegisteredPOU sets no language in its body, so the number has to come from the way it is
    // registered and created.
    EXPECT_EQ(pou->GetPOULanguage(), 7);
    // An unknown language gives null and not a plain CPOU as a fallback, so callers have to check
    // the result.
    EXPECT_EQ(CPOUFactory::Create(8), nullptr);
    CPOUFactory::Register(8, []() -> CPOU* { return new CPOU; });
    EXPECT_TRUE(CPOUFactory::IsRegistered(8));
    // The registry is global. If the entry stayed, the check above that 8 is unknown would fail
    // when the test is repeated in the same process.
    CPOUFactory::Unregister(8);
    EXPECT_FALSE(CPOUFactory::IsRegistered(8));
}

// The monitor list holds a variable while its online reference count is
// above 0, once, in registration order; a deleted variable drops out.
TEST(Monitoring, RegistrationFollowsTheReferenceCount)
{
    // The list is shared by the whole process, so it is emptied first and again at the end, before
    // the local variables it points to are destroyed.
    CAppGlobalFunc::ClearOnlineMonitorVar();
    CBaseDB a(QStringLiteral("a"), QStringLiteral("INT"), vp::TypeId::Int);
    CBaseDB b(QStringLiteral("b"), QStringLiteral("INT"), vp::TypeId::Int);
    // On the heap, unlike the other two, so that it can be deleted while it is still listed.
    auto* c = new CBaseDB(QStringLiteral("c"), QStringLiteral("INT"), vp::TypeId::Int);
    CAppGlobalFunc::AddOnlineVars2MonitorList(&a);  // count 0: not listed
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineMonitorList().isEmpty());
    // Registered as b, a, c on purpose: a list sorted by name would give a, b, c and be told apart
    // from one in registration order.
    for (CBaseDB* v : {&b, &a, c}) {
        v->SetOnlineRefNum(1);
        CAppGlobalFunc::AddOnlineVars2MonitorList(v);
    }
    CAppGlobalFunc::AddOnlineVars2MonitorList(&a);
    EXPECT_EQ(CAppGlobalFunc::GetOnlineMonitorList(), QList<CBaseDB*>({&b, &a, c}));

    a.SetOnlineRefNum(2);
    // The update drops a variable only when its count has reached 0. With a count of 2 it stays,
    // while b is taken out two lines further down.
    CAppGlobalFunc::UpdateOnlineVars2MonitorList(&a);  // still counted elsewhere
    b.SetOnlineRefNum(0);
    CAppGlobalFunc::UpdateOnlineVars2MonitorList(&b);
    // No update call follows for c, so its destructor has to take it off the list. Otherwise the
    // list would keep a pointer to freed memory.
    delete c;
    EXPECT_EQ(CAppGlobalFunc::GetOnlineMonitorList(), QList<CBaseDB*>({&a}));
    CAppGlobalFunc::ClearOnlineMonitorVar();
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineMonitorList().isEmpty());
}

// A failed library of an auto-update takes the pending libraries that use
// it along; the others are still rebuilt.
TEST(LibraryUpdate, FailureNamesTheLibraryAndItsPendingUsers)
{
    // Both pointers lead to shared containers that are filled in place here and must be left empty
    // for later use.
    QStringList* pending = CAppGlobalFunc::GetNeedUpdateLib();
    QMap<QString, QStringList*>* users = CAppGlobalFunc::GetLibDependMap();
    *pending = QStringList{QStringLiteral("B.vlk"), QStringLiteral("X.vlk"), QStringLiteral("C.vlk")};
    // The key is the library used, in upper case, and the list holds the libraries that use it. If
    // A fails, B and C go with it; C also uses B but is named once. X has no entry and stands
    // alone.
    users->insert(QStringLiteral("A.VLK"), new QStringList{QStringLiteral("B.vlk"), QStringLiteral("C.vlk")});
    users->insert(QStringLiteral("B.VLK"), new QStringList{QStringLiteral("C.vlk")});
    const struct {
        const char* failed;
        const char* expected;
    } cases[] = {
        {"A.vlk", "A.vlk, B.vlk, C.vlk"},
        {"a.VLK", "a.VLK, B.vlk, C.vlk"},
        {"B.vlk", "B.vlk, C.vlk"},
        {"X.vlk", "X.vlk"},
    };
    // The failed library is named in the spelling of the call, as the a.VLK case shows, although
    // its users are found under the upper-case key.
    for (const auto& c : cases)
        EXPECT_EQ(CAppGlobalFunc::GetAutoUpdataFailSeq(QString::fromUtf8(c.failed)), QString::fromUtf8(c.expected))
            << c.failed;
    pending->clear();
    // The map holds plain pointers, so clearing it alone would not free the lists. Deleting must
    // come first and clearing right after, as the pointers are dangling in between.
    qDeleteAll(*users);
    users->clear();
}

// The rows mix names that are already keys with names that need trimming, upper-casing or both.
// Blanks inside a name stay: a line break before "A B" and a blank after it are removed, the one
// between is kept.
TEST(NameKeys, TrimmedUpperCaseAndAlreadyKeysUntouched)
{
    struct Case {
        const char* name;  // UTF-8
        const char* key;
    };
    const Case cases[] = {
        {"MOTOR", "MOTOR"},     {"Motor", "MOTOR"},     {"motor_1", "MOTOR_1"}, {" MOTOR", "MOTOR"},
        {"MOTOR\t", "MOTOR"},   {"\nA B ", "A B"},      {"A B", "A B"},         {"", ""},
        {"_X.Y[1]", "_X.Y[1]"}, {"äbc", "ÄBC"},         {"电机a", "电机A"},     {"ÄBC", "ÄBC"},
        {"  ", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(vp::nameKey(name), QString::fromUtf8(c.key)) << c.name;
        // The first check compares with the table, this one with the plain definition of a key. A
        // faster path for names that need no change must therefore not give a different result.
        EXPECT_EQ(vp::nameKey(name), name.trimmed().toUpper()) << c.name;
    }
    EXPECT_TRUE(vp::nameKey(QString()).isEmpty());
}

// The same record is filed twice, by POU and by variable. Adding and removing have to keep both
// maps in step, and a key goes when its last record does.
TEST(CrossTable, RecordsByPouAndVariableAndTheirRemoval)
{
    CCrossTable table;
    auto record = [](const char* var) {
        auto* r = new CCrossRecord;
        r->SetVarName(QString::fromLatin1(var));
        return r;
    };
    // The POU's name in any spelling files under one key.
    table.AddRecord(QStringLiteral("Main"), record("A"));
    table.AddRecord(QStringLiteral("MAIN"), record("b"));
    table.AddRecord(QStringLiteral("Other"), record("a"));
    table.AddRecord(QStringLiteral(" main "), record("A"));
    ASSERT_EQ(table.ByPOU().keys(), (QStringList{"MAIN", "OTHER"}));
    // MAIN collects the records A, b and A from three spellings of the POU. The variable A also
    // gets three, but different ones: two from MAIN and one from OTHER.
    EXPECT_EQ(table.ByPOU().value("MAIN")->size(), 3);
    ASSERT_EQ(table.ByVariable().keys(), (QStringList{"A", "B"}));
    EXPECT_EQ(table.ByVariable().value("A")->size(), 3);

    table.RemovePOURecords(QStringLiteral("main"));
    EXPECT_EQ(table.ByPOU().keys(), QStringList{"OTHER"});
    // Variables only MAIN used go; the others keep the records of other POUs.
    ASSERT_EQ(table.ByVariable().keys(), QStringList{"A"});
    ASSERT_EQ(table.ByVariable().value("A")->size(), 1);
    // Both maps hold the same object and not a copy, so a removal that misses one of them would
    // leave a pointer to a record the other has given up.
    EXPECT_EQ(table.ByVariable().value("A")->first(), table.ByPOU().value("OTHER")->first());
    table.RemovePOURecords(QStringLiteral("Nothing"));
    EXPECT_EQ(table.ByPOU().size(), 1);

    // Adding after the removal shows that a POU whose key has gone can be filed again.
    table.AddRecord(QStringLiteral("Main"), record("c"));
    EXPECT_EQ(table.ByPOU().keys(), (QStringList{"MAIN", "OTHER"}));
    EXPECT_EQ(table.ByVariable().value("C")->size(), 1);
}

// Adding a list in one call must leave the same keys and the same order within each key as adding
// its records singly. The input therefore mixes repeats, changes of case and an empty name.
TEST(CrossTable, RecordsAddedTogetherAreFiledAsOneByOne)
{
    const char* const vars[] = {"A", "b", "A", "c", "B", "a", ""};
    auto records = [&vars] {
        QList<CCrossRecord*> list;
        for (const char* var : vars) {
            auto* r = new CCrossRecord;
            r->SetVarName(QString::fromLatin1(var));
            // The position in the list, 0 to 6, serves as a mark that makes the order visible
            // later. It is read before the append, so the first record gets 0.
            r->SetPinIndex(int(list.size()));
            list << r;
        }
        return list;
    };
    // Keys and, per key, the order of the records (by their pin index).
    auto shape = [](const QMap<QString, QList<CCrossRecord*>*>& map) {
        QStringList out;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QStringList order;
            for (const CCrossRecord* r : *it.value())
                order << QString::number(r->GetPinIndex());
            out << it.key() + QLatin1Char(':') + order.join(QLatin1Char(','));
        }
        return out;
    };
    CCrossTable single;
    CCrossTable together;
    // Each table starts with a record of another POU that has no variable name, so the later
    // records join a list that is already there.
    single.AddRecord(QStringLiteral("Other"), new CCrossRecord);
    together.AddRecord(QStringLiteral("Other"), new CCrossRecord);
    for (CCrossRecord* r : records())
        single.AddRecord(QStringLiteral("Main"), r);
    together.AddRecords(QStringLiteral("Main"), records());
    // An empty list must change nothing, neither adding records nor disturbing those of Main.
    together.AddRecords(QStringLiteral("Main"), {});
    EXPECT_EQ(shape(together.ByPOU()), shape(single.ByPOU()));
    EXPECT_EQ(shape(together.ByVariable()), shape(single.ByVariable()));
    // Written out because two equal results could both be wrong. Under the empty name, 0 is the
    // record of Other and 6 the last one of Main; A, A and a give 0, 2 and 5, b and B give 1 and
    // 4, and c gives 3.
    EXPECT_EQ(shape(together.ByVariable()), (QStringList{":0,6", "A:0,2,5", "B:1,4", "C:3"}));
}
