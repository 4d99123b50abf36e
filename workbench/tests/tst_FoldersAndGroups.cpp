// The folders an imported POU lands in (with the operation log's lines),
// and the global variable groups of the tree: items, new, delete.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "dialogs/CDlgAddGroup.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <common/CTreeItem.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using tctest::Bench;
using tctest::child;

// Drives the project tree's import and group commands through the dock window and checks the
// results in the tree items, the station's data, the operation log and the saved project. Each
// test makes its own Bench, but the steps inside a test build on one another: a folder made by one
// import is there for the next, and a group must be created before it can be deleted. Answers to
// dialogs and messages are queued on the Bench's ui before the command that asks for them. Signal
// spies are likewise attached before the commands they watch.
TEST(ImportFolders, PathsAreFoundMadeCutOrRefusedAndLogged)
{
    Bench t;
    CStation* s = t.b.station();
    CTreeItem* root = t.dock->GetFBItem();
    const QString rootName = QStringLiteral("功能块");
    const QString x40 = QString(40, QLatin1Char('X'));
    // An unusable path is logged with level 0 and the import goes on directly below the root; a
    // name conflict is logged with level 1 and makes the import fail.
    const QString invalid = QStringLiteral("103\t5\t0\tPOU '%1'的路径不合法，直接导入到“功能块”节点下！");
    const QString conflict = QStringLiteral("103\t5\t1\tPOU导入路径冲突，POU导入失败");
    struct Case {
        QString path;
        QString pou;
        QString folder;  // the path of the folder item given back; empty: none
        bool conflict;
        QStringList log;  // code, sub, level and text of the new lines
    };
    // The order of the rows matters, because they share one station. Row one makes DRIVES, which
    // later rows reuse, and the Drives/Sub row makes the folder that the last row's POU "sub"
    // collides with, whatever the letter case. An empty folder with an empty log means the root
    // was meant; an empty folder with a log line means the path was refused.
    const QList<Case> cases = {
        {QStringLiteral("\\/Drives"), QStringLiteral("FB9"), QStringLiteral("\\/功能块\\/DRIVES"), false, {}},
        {QStringLiteral("\\/drives"), QStringLiteral("FB10"), QStringLiteral("\\/功能块\\/DRIVES"), false, {}},
        {QStringLiteral("FB"), QStringLiteral("FB11"), QString(), false, {}},
        {QString(), QStringLiteral("FB11"), QString(), false, {}},
        {QStringLiteral("Drives"), QStringLiteral("FB12"), QString(), false, {invalid.arg(QStringLiteral("FB12"))}},
        // The exchange file's path starts with the block's own root.
        {QStringLiteral("\\/功能块"), QStringLiteral("FB13"), QString(), false, {}},
        {QStringLiteral("\\/功能块\\/Valves"), QStringLiteral("FB14"), QStringLiteral("\\/功能块\\/VALVES"), false, {}},
        {QStringLiteral("\\/Valves\\/功能块"), QStringLiteral("FB15"), QString(), false, {invalid.arg(QStringLiteral("FB15"))}},
        {QStringLiteral("\\/"), QStringLiteral("FB16"), QString(), false, {invalid.arg(QStringLiteral("FB16"))}},
        {QStringLiteral("\\/A\\/\\/B"), QStringLiteral("FB17"), QString(), false, {invalid.arg(QStringLiteral("FB17"))}},
        {QStringLiteral("\\/a:b"), QStringLiteral("FB18"), QString(), false, {invalid.arg(QStringLiteral("FB18"))}},
        {QStringLiteral("\\/") + x40, QStringLiteral("FB19"), QStringLiteral("\\/功能块\\/") + x40.left(32), false,
         {QStringLiteral("103\t5\t0\t文件夹%1的名字长度超过32个字节，进行截断处理！").arg(x40)}},
        {QStringLiteral("\\/Drives\\/Sub"), QStringLiteral("FB20"), QStringLiteral("\\/功能块\\/DRIVES\\/SUB"), false, {}},
        // A name some other node bears is replaced by a free one.
        {QStringLiteral("\\/Drives\\/Pumps"), QStringLiteral("FB21"), QStringLiteral("\\/功能块\\/DRIVES\\/NewFolder1"), false,
         {}},
        {QStringLiteral("\\/Motors\\/Pumps"), QStringLiteral("FB22"), QStringLiteral("\\/功能块\\/Motors\\/Pumps"), false, {}},
        // The target folder holds a folder named like the POU.
        {QStringLiteral("\\/Drives"), QStringLiteral("sub"), QString(), true, {conflict}},
    };
    for (const Case& c : cases) {
        // The log and the folder count grow from row to row, so both are taken afresh before each
        // call and only the difference is judged.
        const QStringList before = t.logLines();
        const int folders = s->FolderPathList().size();
        // Starts as true so that a successful call has to write false itself.
        bool failed = true;
        CTreeItem* item = t.dock->CreateImportFolders(c.path, c.pou, rootName, root, QStringLiteral("FB"), failed);
        const std::string what = (c.path + QLatin1Char(' ') + c.pou).toStdString();
        // A null item alone does not tell failure, since it also stands for an import directly
        // below the root; only this flag separates the two.
        EXPECT_EQ(failed, c.conflict) << what;
        // Both sides are put in upper case, so a folder may keep the spelling it was made with. A
        // null item counts as the empty path.
        EXPECT_EQ(item ? t.dock->GetItemFolderPath(item).toUpper() : QString(), c.folder.toUpper()) << what;
        if (item) {
            // The item and the node agree on the path.
            CPOUTreeNode* node = s->FindPouTreeNode(item->data(0, vp::tree::DataRole).toString());
            ASSERT_NE(node, nullptr) << what;
            EXPECT_EQ(node->GetType(), vp::TreeNodeType::Folder);
            EXPECT_EQ(node->GetNodeName(), item->data(0, Qt::DisplayRole).toString());
        }
        QStringList added;
        // Skips the lines that were there before, then drops the first tab-separated field, which
        // leaves code, sub, level and text to compare.
        for (const QString& line : t.logLines().mid(before.size()))
            added << line.section(QLatin1Char('\t'), 1);
        EXPECT_EQ(added, c.log) << what;
        // This row differs from the first only in letter case, so it must find the first row's
        // folder and leave the count as it was.
        if (c.path == QStringLiteral("\\/drives"))
            EXPECT_EQ(s->FolderPathList().size(), folders) << "reused, not made again";
    }
    // The folders made are in the saved project.
    EXPECT_EQ(t.roundTrip(nullptr), QString());
}

// The tree is freed, saved and shown recursively and a file with a node
// deeper than 64 levels is refused: an imported POU finds folders down to
// level 63 (itself at 64) and no deeper, and no folder is made at level 64.
TEST(ImportFolders, NoFolderLiesAsDeepAsTheTreeMayNest)
{
    Bench t;
    CStation* s = t.b.station();
    CTreeItem* root = t.dock->GetFBItem();
    const QString rootName = QStringLiteral("功能块");
    // Numbers the names from zero: chain(2) gives \/D0\/D1, and the last folder of chain(n) is
    // D(n-1). The names must differ from level to level, because a name that another node bears
    // would be replaced.
    auto chain = [](int folders) {
        QString path;
        for (int i = 0; i < folders; ++i)
            path += QStringLiteral("\\/D%1").arg(i);
        return path;
    };
    bool conflict = true;
    // With a limit of 64 this is 63, so the first import makes D0 to D62 and leaves level 64 free
    // for the POU.
    const int deepest = CPouFoderContainer::kMaxDepth - 1;
    CTreeItem* item = t.dock->CreateImportFolders(chain(deepest), QStringLiteral("FB30"), rootName, root,
                                                  QStringLiteral("FB"), conflict);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(conflict);
    CPOUTreeNode* node = s->FindPouTreeNode(t.dock->GetItemFolderPath(item));
    ASSERT_NE(node, nullptr);
    // A chain of n folders ends at depth n, so the last folder made has the depth asked for.
    EXPECT_EQ(node->GetDepth(), deepest);

    const QStringList before = t.logLines();
    // One level more than before: D0 to D62 exist already and only D63 would be new. The path is
    // refused for its depth, which is no conflict, so the POU still goes below the root.
    EXPECT_EQ(t.dock->CreateImportFolders(chain(deepest + 1), QStringLiteral("FB31"), rootName, root,
                                          QStringLiteral("FB"), conflict),
              nullptr);
    EXPECT_FALSE(conflict);
    QStringList added;
    for (const QString& line : t.logLines().mid(before.size()))
        added << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(added, QStringList{QStringLiteral("103\t5\t0\tPOU 'FB31'的路径不合法，直接导入到“功能块”节点下！")});
    // Looks for D63 below D62, the one folder that a refusal coming too late would have left
    // behind.
    EXPECT_EQ(s->FindPouTreeNode(t.dock->GetItemFolderPath(item) + QStringLiteral("\\/D%1").arg(deepest)), nullptr);

    // The new-folder command below the deepest folder says why and makes nothing.
    ASSERT_TRUE(t.select(QStringLiteral("D%1").arg(deepest - 1)));
    const int folders = s->FolderPathList().size();
    // Has to be queued before the command runs; that nothing is pending afterwards proves the
    // message was really shown.
    t.ui.expectMessage(QStringLiteral("文件夹已达63层，不能再新建文件夹！"), vp::ui::Ok);
    t.dock->doNewFolder();
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_EQ(s->FolderPathList().size(), folders);
    // The deepest project there is reads back.
    EXPECT_EQ(t.roundTrip(nullptr), QString());
}

TEST(Groups, ItemsFollowTheFlagsAndTheProjectKind)
{
    // Two library groups are needed, one with a variable and one with an empty declaration,
    // because the tree treats them differently.
    Bench t([](vp::test::ProjectBuilder& b) {
        b.group(QStringLiteral("LibG"), QStringLiteral("VAR_GLOBAL lg : INT; END_VAR"), vp::GroupFlag::Library)
            .group(QStringLiteral("LibE"), QString(), vp::GroupFlag::Library)
            .group(QStringLiteral("HwDiag"), QStringLiteral("VAR_GLOBAL hd : INT; END_VAR"), vp::GroupFlag::HwDiag)
            .group(QStringLiteral("Spec"), QStringLiteral("VAR_GLOBAL sp : INT; END_VAR"), vp::GroupFlag::Special);
    });
    // In an ordinary project the library groups and the hardware diagnosis group get no item,
    // while the special group does.
    EXPECT_EQ(t.rows(QStringLiteral("全局变量")),
              QStringList({QStringLiteral("Grp1"), QStringLiteral("TaskDiagGroup"), QStringLiteral("Spec")}));
    // In a library project LibG appears with its suffix, but the empty LibE and HwDiag stay
    // hidden. The tree has to be rebuilt before the rows show the new kind.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
    t.rebuild();
    EXPECT_EQ(t.rows(QStringLiteral("全局变量")), QStringList({QStringLiteral("Grp1"), QStringLiteral("TaskDiagGroup"),
                                                             QStringLiteral("LibG[LIB]"), QStringLiteral("Spec")}));
    // The project type is static and outlives this Bench, so it is put back for the tests that
    // follow.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
}

TEST(Groups, NewAndDeletedGroups)
{
    Bench t;
    CStation* s = t.b.station();
    QSignalSpy windows(t.dock, &CProMgrDockWin::sendNewWorkWin);
    QSignalSpy closed(t.dock, &CProMgrDockWin::sendDelGlobalWin);
    QSignalSpy modified(t.dock, &CProMgrDockWin::sendProjectModified);
    QSignalSpy changed(s, &CStation::notifyGlobalVarGroupChanged);

    // New: blanks around the name go.
    ASSERT_TRUE(t.select(QStringLiteral("全局变量")));
    t.ui.expectDialog(QStringLiteral("CDlgAddGroup"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgAddGroup*>(d);
        pttest::typeInto(dialog->lineEdit, QStringLiteral("G1"));
        // Set after the typing, so the blanks are in the name the dialog holds when OK is clicked.
        // Finding the group under G1 afterwards shows that they were removed later than the edit
        // field.
        dialog->m_strGroupName = QStringLiteral("  G1  ");
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        return QDialog::Accepted;
    });
    t.dock->doAddGlobalVar();
    CGlobalVarContainer* g1 = s->GroupMap().value(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->GetGroupName(), QStringLiteral("G1"));
    EXPECT_EQ(g1->GetGroupFlag(), vp::GroupFlag::Common);
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("G1"));
    ASSERT_EQ(windows.size(), 1);
    // Taking the signal out of the spy also checks all its arguments at once: the group's name and
    // two numbers.
    EXPECT_EQ(windows.takeFirst(), (QList<QVariant>{QStringLiteral("G1"), 5, 2}));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("G1")));
    EXPECT_EQ(modified.size(), 1);
    EXPECT_EQ(t.savedDifference(), QString());

    // The task diagnosis group is never deleted, in any letter case of its
    // name: nothing is asked.
    CGlobalVarContainer* diagnosis = s->GroupMap().value(QStringLiteral("TASKDIAGGROUP"));
    ASSERT_NE(diagnosis, nullptr);
    for (const char* name : {"TaskDiagGroup", "taskdiaggroup"}) {
        diagnosis->SetGroupName(QLatin1String(name));
        // The items take their text from the group when the tree is built; without this the
        // selection by the new spelling would find nothing.
        t.rebuild();
        ASSERT_TRUE(t.select(QLatin1String(name))) << name;
        t.dock->doDelGlobalVar();
        EXPECT_EQ(s->GroupMap().value(QStringLiteral("TASKDIAGGROUP")), diagnosis) << name;
        EXPECT_TRUE(t.rows(QStringLiteral("全局变量")).contains(QLatin1String(name))) << name;
    }
    // The original spelling returns before the saved project is compared at the end of the test.
    diagnosis->SetGroupName(QStringLiteral("TaskDiagGroup"));
    t.rebuild();

    // No, then yes.
    ASSERT_TRUE(t.select(QStringLiteral("G1")));
    t.ui.expectMessage(QStringLiteral("确定删除全局变量组G1?"), vp::ui::No);
    t.dock->doDelGlobalVar();
    EXPECT_NE(s->GroupMap().value(QStringLiteral("G1")), nullptr);
    // Creating the group already counted as a modification, so the spy and the flag are reset to
    // see what the deletion alone does.
    modified.clear();
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    t.ui.expectMessage(QStringLiteral("确定删除全局变量组G1?"), vp::ui::Yes);
    t.dock->doDelGlobalVar();
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("G1")), nullptr);
    EXPECT_FALSE(t.rows(QStringLiteral("全局变量")).contains(QStringLiteral("G1")));
    EXPECT_EQ(closed.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("G1")});
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("G1")));
    // Takes the last notification, because earlier steps may have left others in the spy.
    EXPECT_EQ(changed.takeLast().at(0).value<QList<QString>>(), QList<QString>{QStringLiteral("G1")});
    // A deletion is a change to save like any other.
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(modified.size(), 1);
    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(Groups, DeletedByNameTheirVariablesAreMarkedForTheCrossReferences)
{
    Bench t;
    CStation* s = t.b.station();
    // Empties the list first, so that the names found below come from these deletions alone.
    s->GetCrossTable().ClearFlaggedNames();
    // The three calls cover blanks around the name, another letter case and an unknown name, which
    // is passed over. No answer is queued here, unlike for doDelGlobalVar.
    t.dock->DeleteGlobalVarGroup(QStringLiteral(" MAIN "));
    t.dock->DeleteGlobalVarGroup(QStringLiteral("grp1"));
    t.dock->DeleteGlobalVarGroup(QStringLiteral("NoSuchGroup"));
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("MAIN")), nullptr);
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("GRP1")), nullptr);
    // The names stand in the order of deletion. The variable of MAIN is flagged with its group as
    // prefix, the one of Grp1 by its bare name.
    EXPECT_EQ(s->GetCrossTable().FlaggedNames(), QStringList({QStringLiteral("MAIN.N"), QStringLiteral("GV")}));
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
}
