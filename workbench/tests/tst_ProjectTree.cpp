// The project tree as built from the model: the fixture's outline (texts,
// node types, icons, colours), a library, the show-hidden-POUs option, the
// lookups and path helpers, items added later, and the refresh of used and
// locked POUs.

#include "ProjectTreeFixture.h"
#include "WorkbenchTestSupport.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeModel.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/CProTreeDelegate.h"
#include "projecttree/ProTreeItems.h"

#include <common/CTreeItem.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QModbusInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// The fixture project with a dock that has no tree yet: each test calls InitTreeModel itself,
// after its own changes to the project. Members are destroyed in reverse order, so the dock goes
// first, then the options, the project, and last the hardware container the station refers to.
struct Tree {
    vp::test::FakeDpContainer dp;
    vp::test::ProjectBuilder b;
    // Hidden POUs are not shown unless a test opens a further scope of its own.
    pttest::OptionsScope options{false};
    CProMgrDockWin dock{QStringLiteral("工程管理窗口"), nullptr};

    Tree() { pttest::buildFixture(b, dp); }
    // The body of a destructor runs before the members are destroyed, so station and container
    // both still exist when they are separated.
    ~Tree() { b.station()->SetBaseDpContainer(nullptr); }
    QString dump() const { return pttest::dumpTree(dock.Model()); }
    // Searches from the root and gives the first match. A program that is also listed in a task is
    // therefore found as the task's entry; FindPouItemIndex leads to the item below the blocks.
    QModelIndex find(const QString& name) const { return dock.FindItemByName(QModelIndex(), name); }
    CTreeItem* item(const QString& name) const { return dock.Model()->getItem(find(name)); }
};

// Two spaces per level, then the text, the node type in brackets, the icon and the colour. SEQ
// stands here twice, as type 17 in its task and as type 20 below the program root. Icon names add
// "lock" before "unused", so F1, which is both, has "texteditorlockunused" and is gray. HIDDEN1 is
// absent because the option is off.
const QString kFixtureOutline = QStringLiteral(
    "Demo [0] prgname black\n"
    "  任务配置 [15] taskcfg black\n"
    "    T1 [16] task black\n"
    "      MAIN(PRG) [17] texteditor black\n"
    "      SEQ(PRG) [17] sfc black\n"
    "        Act1(ACTION) [27] ld black\n"
    "  程序块 [18] program black\n"
    "    MAIN(PRG) [20] texteditor black\n"
    "    SEQ(PRG) [20] sfc black\n"
    "      Act1(ACTION) [27] ld black\n"
    "  功能块 [18] program black\n"
    "    Motors [19] folder black\n"
    "      Pumps [19] folder black\n"
    "        FB1(FB) [20] cfc black\n"
    "    FB2(FB) [20] ldunused gray\n"
    "  函数 [18] program black\n"
    "    F1(FUN) [20] texteditorlockunused gray\n"
    "  硬件配置 [11] device black\n"
    "  全局变量 [4] globalvar black\n"
    "    Grp1 [5] globalTable black\n"
    "    TaskDiagGroup [5] globalTable black\n"
    "  数据类型 [1] datatype black\n"
    "    Point [2] struct black\n"
    "    Color [2] enum black\n");

}  // namespace

TEST(ProjectTree, BuildsTheFixtureOutlineAndDropsTaskEntriesWithoutPou)
{
    Tree t;
    // True stands for a project that is opened, false for a new one; the Modbus test below shows a
    // difference between the two.
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    // Comparing the whole dump also catches surplus items, a wrong order and a wrong level.
    EXPECT_EQ(t.dump(), kFixtureOutline);
    // The entry naming no POU is gone from the task; the hidden program's
    // entry stays.
    EXPECT_EQ(t.b.station()->Tasks().GetCurrentTask(QStringLiteral("T1"))->GetPouList(),
              QStringList({QStringLiteral("MAIN"), QStringLiteral("SEQ"), QStringLiteral("HIDDEN1")}));
    EXPECT_EQ(t.dock.Station(), t.b.station());
    EXPECT_EQ(t.dock.GetRootItem()->data(0, Qt::DisplayRole).toString(), QStringLiteral("Demo"));
    EXPECT_EQ(t.dock.GetHardwareItem()->data(0, Qt::DisplayRole).toString(), QStringLiteral("硬件配置"));

    // Item data: a task carries its task, a folder its path, POUs and
    // actions their language; texts are also edit and tool-tip texts.
    const QModelIndex task = t.find(QStringLiteral("T1"));
    // The item holds the pointer to the very task in the station, not a copy of it.
    EXPECT_EQ(task.data(vp::tree::DataRole).value<CTask*>(),
              t.b.station()->Tasks().GetCurrentTask(QStringLiteral("T1")));
    // Converted to upper case so that only the path counts, not the case in which it is stored.
    // The separator is a backslash followed by a slash, and it also stands in front of the first
    // part.
    EXPECT_EQ(t.find(QStringLiteral("Pumps")).data(vp::tree::DataRole).toString().toUpper(),
              QStringLiteral("\\/功能块\\/MOTORS\\/PUMPS"));
    const QModelIndex fb1 = t.find(QStringLiteral("FB1"));
    // The language is stored as a plain number, hence the cast of the enum for the comparison.
    EXPECT_EQ(fb1.data(vp::tree::DataRole).toInt(), int(vp::PouLang::CFC));
    EXPECT_EQ(fb1.data(Qt::ToolTipRole).toString(), QStringLiteral("FB1(FB)"));
    EXPECT_EQ(fb1.data(Qt::EditRole).toString(), QStringLiteral("FB1(FB)"));
    EXPECT_FALSE(t.find(QStringLiteral("数据类型")).data(vp::tree::DataRole).isValid());

    // The block roots are found by name in the folder tree.
    for (const char* block : {"程序块", "功能块", "函数"})
        EXPECT_NE(t.b.station()->PouTreeMap().value(QString::fromUtf8(block).toUpper()), nullptr) << block;

    // The dock as it docks in the main window, with the whole fixture.
    QMainWindow host;
    host.resize(320, 560);
    // The dock is a member of Tree but becomes a child of the host here; the parent must be taken
    // away again before the host goes out of scope.
    t.dock.setParent(&host);
    host.addDockWidget(Qt::LeftDockWidgetArea, &t.dock);
    host.show();
    // Lets the pending show and layout events run, otherwise the picture could be taken before the
    // dock has its place.
    QApplication::processEvents();
    t.dock.GetTreeView()->setCurrentIndex(fb1);
    EXPECT_FALSE(vp::test::saveScreenshot(&host, QStringLiteral("workbench_ProjectTreeDock")).isEmpty());
    // The host is declared after the tree and is destroyed first. It would delete a dock that is
    // still its child, and Tree would then destroy the same object a second time.
    t.dock.setParent(nullptr);
}

TEST(ProjectTree, HiddenProgramsFollowTheOption)
{
    struct Case {
        bool showHidden;
        bool shown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Tree t;
        // Opened after the scope inside Tree, so this value is in force for the round; it ends
        // first as well, which keeps the two scopes nested.
        pttest::OptionsScope option(c.showHidden);
        ASSERT_TRUE(t.dock.InitTreeModel(true));
        const QString text = t.dump();
        // The program has two places, type 17 in the task and type 20 below the program root, and
        // the option must govern both: one hit each or none.
        EXPECT_EQ(text.count(QStringLiteral("HIDDEN1(PRG) [17]")), c.shown ? 1 : 0) << c.showHidden;
        EXPECT_EQ(text.count(QStringLiteral("HIDDEN1(PRG) [20]")), c.shown ? 1 : 0) << c.showHidden;
        // Adding it later follows the option too.
        CTreeItem* added = t.dock.AddPouItem(t.dock.GetProgramItem(), QStringLiteral("HIDDEN1"),
                                             vp::PouType::Program, vp::PouLang::ST, false, false);
        // With the option off the call gives null instead of an item, so a caller has to check the
        // result.
        EXPECT_EQ(added != nullptr, c.shown);
    }
}

TEST(ProjectTree, ALibraryShowsItsFourRoots)
{
    vp::test::ProjectBuilder b;
    // LPRG is added on purpose: a library has no root for programs, so the outline below must not
    // show it anywhere.
    b.project(QStringLiteral("Lib1"), vp::ProjectType::Library)
        .pou(QStringLiteral("FUNCTION_BLOCK LFB VAR_INPUT x : BOOL; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM LPRG"), QString(), vp::PouLang::ST);
    ASSERT_TRUE(b.ok());
    CProMgrDockWin dock(QStringLiteral("工程管理窗口"), nullptr);
    ASSERT_TRUE(dock.InitTreeModel(true));
    EXPECT_EQ(pttest::dumpTree(dock.Model()), QStringLiteral("Lib1 [0] prgname black\n"
                                                             "  功能块 [18] program black\n"
                                                             "    LFB(FB) [20] texteditorunused gray\n"
                                                             "  函数 [18] program black\n"
                                                             "  全局变量 [4] globalvar black\n"
                                                             "  数据类型 [1] datatype black\n"));
    // Roots that a library lacks are reported as null, so code that works on every project type
    // must check these getters.
    EXPECT_EQ(dock.GetProgramItem(), nullptr);
    EXPECT_EQ(dock.GetTaskConfigItem(), nullptr);
    EXPECT_EQ(dock.GetHardwareItem(), nullptr);
}

TEST(ProjectTree, WithoutStationOnlyTheRootAndClearForgetsEverything)
{
    // No project is built in this test, so the root can take its text only from the global project
    // name.
    CAppGlobalFunc::SetProjectName(QStringLiteral("Nothing"));
    CProMgrDockWin dock(QStringLiteral("工程管理窗口"), nullptr);
    // The result tells whether there was a tree to clear: false before the first InitTreeModel,
    // true once, and false again afterwards.
    EXPECT_FALSE(dock.ClearTree());
    ASSERT_TRUE(dock.InitTreeModel(false));
    EXPECT_EQ(pttest::dumpTree(dock.Model()), QStringLiteral("Nothing [0] prgname black\n"));
    EXPECT_TRUE(dock.ClearTree());
    // After clearing, the model and the remembered items are null, so no pointer into the old tree
    // is handed out.
    EXPECT_EQ(dock.Model(), nullptr);
    EXPECT_EQ(dock.GetRootItem(), nullptr);
    EXPECT_EQ(dock.GetHardwareItem(), nullptr);
    EXPECT_FALSE(dock.ClearTree());
}

TEST(ProjectTree, FindsItemsByNameAndFolders)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    // A program: first its entry in the task, below the blocks its POU item.
    for (const char* name : {"MAIN(PRG)", "main", "Main"})
        EXPECT_EQ(t.find(QLatin1String(name)).data(vp::tree::NodeTypeRole).toInt(), vp::NodeType::TaskProgram)
            << name;
    // The same names now have to lead past the task branch; functions, blocks and actions are
    // found as well.
    for (const char* name : {"MAIN(PRG)", "main", "fb1(FB)", "F1", "act1"}) {
        const QModelIndex i = t.dock.FindPouItemIndex(QLatin1String(name));
        ASSERT_TRUE(i.isValid()) << name;
        EXPECT_NE(i.data(vp::tree::NodeTypeRole).toInt(), vp::NodeType::TaskProgram) << name;
    }
    // T1 exists in the tree but is a task, and this lookup accepts POU items only.
    EXPECT_FALSE(t.dock.FindPouItemIndex(QStringLiteral("T1")).isValid());
    EXPECT_FALSE(t.find(QStringLiteral("nothing")).isValid());

    struct PathCase {
        const char* item;
        const char* path;
    };
    // Folders and block roots give their full path with a leading separator. For anything else the
    // item's own text comes back, so FB1 yields "FB1(FB)" and not the path of the folder it lies
    // in.
    for (const PathCase c : {PathCase{"Pumps", "\\/功能块\\/Motors\\/Pumps"}, PathCase{"Motors", "\\/功能块\\/Motors"},
                             PathCase{"功能块", "\\/功能块"}, PathCase{"程序块", "\\/程序块"},
                             PathCase{"函数", "\\/函数"}, PathCase{"FB1", "FB1(FB)"}, PathCase{"T1", "T1"}})
        EXPECT_EQ(t.dock.GetItemFolderPath(t.item(QString::fromUtf8(c.item))), QString::fromUtf8(c.path)) << c.item;

    CTreeItem* root = t.dock.GetRootItem();
    // Mode 1 looks for a folder, and its full path must fit too. The name is compared without
    // regard to case, as "pumps" shows.
    EXPECT_EQ(t.dock.FindFolderItem(root, QStringLiteral("pumps"), 1, QStringLiteral("\\/功能块\\/Motors\\/Pumps")),
              t.item(QStringLiteral("Pumps")));
    // The right name alone is not enough in mode 1: an empty path fits no folder.
    EXPECT_EQ(t.dock.FindFolderItem(root, QStringLiteral("Pumps"), 1, QString()), nullptr);
    // In mode 0 a POU is found by its name, and the empty path does not matter.
    EXPECT_EQ(t.dock.FindFolderItem(root, QStringLiteral("fb1"), 0, QString()), t.item(QStringLiteral("FB1")));
    // Mode 0 never gives a folder.
    EXPECT_EQ(t.dock.FindFolderItem(t.item(QStringLiteral("Motors")), QStringLiteral("Motors"), 0, QString()),
              nullptr);

    CPOUTreeNode* fbRoot = t.b.station()->GetFBRootNode();
    // The name has to be passed in upper case: "MOTORS" is found, "Motors" is not, although the
    // folder is spelled that way in the tree.
    EXPECT_TRUE(CProMgrDockWin::HasChildFolder(fbRoot, QStringLiteral("MOTORS")));
    EXPECT_FALSE(CProMgrDockWin::HasChildFolder(fbRoot, QStringLiteral("Motors")));
    // FB2 does lie below this root, but it is a POU and not a folder.
    EXPECT_FALSE(CProMgrDockWin::HasChildFolder(fbRoot, QStringLiteral("FB2")));
}

TEST(ProjectTree, NewFolderNamesSkipEveryTreeNode)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    EXPECT_EQ(t.dock.MakeNewFolderName(1), QStringLiteral("NewFolder1"));
    // The folder goes into the project only; the dock's tree is not built anew. That the next name
    // is NewFolder2 shows that the station's nodes are searched, not the visible items.
    t.b.folder(QString::fromUtf8(vp::BlockRoot::Programs), QStringLiteral("NewFolder1"));
    EXPECT_EQ(t.dock.MakeNewFolderName(1), QStringLiteral("NewFolder2"));
    // The argument is the number to start from. The search does not go back to a lower free
    // number, so 7 stays 7 although 2 is free.
    EXPECT_EQ(t.dock.MakeNewFolderName(7), QStringLiteral("NewFolder7"));
}

TEST(ProjectTree, CollectsFolderContentsAndPaths)
{
    Tree t;
    // FB3 lies directly in Motors, FB1 one level deeper in Pumps, so the collection has to cover
    // both levels.
    t.b.pou(QStringLiteral("FUNCTION_BLOCK FB3 VAR_INPUT z : BOOL; END_VAR"), QString(), vp::PouLang::ST,
            QStringLiteral("Motors"))
        .folder(QString::fromUtf8(vp::BlockRoot::Functions), QStringLiteral("Empty"));
    ASSERT_TRUE(t.b.ok());
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    const QModelIndex motors = t.find(QStringLiteral("Motors"));
    const QModelIndex pumps = t.find(QStringLiteral("Pumps"));

    QModelIndexList folders, pous;
    t.dock.CollectFolderContents(motors, folders, pous);
    // A subfolder comes before the folder that contains it, and the starting folder is last.
    // Whoever removes them in this order does not meet a child whose parent has already gone.
    EXPECT_EQ(folders, QModelIndexList({pumps, motors}));
    EXPECT_EQ(pous, QModelIndexList({t.find(QStringLiteral("FB1")), t.find(QStringLiteral("FB3"))}));
    folders.clear();
    pous.clear();
    const QModelIndex empty = t.find(QStringLiteral("Empty"));
    t.dock.CollectFolderContents(empty, folders, pous);
    // An empty folder still yields itself, so it is not lost to a caller that works through the
    // list.
    EXPECT_EQ(folders, QModelIndexList({empty}));
    EXPECT_TRUE(pous.isEmpty());
    folders.clear();
    t.dock.CollectFolderContents(QModelIndex(), folders, pous);
    EXPECT_TRUE(folders.isEmpty());

    QStringList path;
    t.dock.CollectItemPath(pumps, path);
    // Runs from the item upwards. A folder's path stops at its block root, while the task's path
    // below goes on to the project item "Demo".
    EXPECT_EQ(path, QStringList({QStringLiteral("Pumps"), QStringLiteral("Motors"), QStringLiteral("功能块")}));
    path.clear();
    t.dock.CollectItemPath(t.find(QStringLiteral("T1")), path);
    EXPECT_EQ(path, QStringList({QStringLiteral("T1"), QStringLiteral("任务配置"), QStringLiteral("Demo")}));

    struct SplitCase {
        const char* path;
        QStringList segments;
    };
    // A path must begin with the separator, otherwise it gives no segments at all. What follows
    // each separator is a segment, even when it is empty: the separator alone gives one empty
    // segment, and a trailing one adds an empty segment after "A".
    for (const SplitCase& c :
         {SplitCase{"\\/程序块\\/Motors\\/Pumps", {QStringLiteral("程序块"), QStringLiteral("Motors"), QStringLiteral("Pumps")}},
          SplitCase{"\\/", {QString()}}, SplitCase{"Motors\\/Pumps", {}},
          SplitCase{"\\/A\\/", {QStringLiteral("A"), QString()}}}) {
        // The list starts with an old entry to prove that it is replaced, also when the path is
        // refused and the result is empty.
        QStringList segments{QStringLiteral("stale")};
        CProMgrDockWin::SplitFolderPath(QString::fromUtf8(c.path), segments);
        EXPECT_EQ(segments, c.segments) << c.path;
    }
}

TEST(ProjectTree, ItemsAddedLaterKeepExpansionAndSelection)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    CProMgrTreeView* view = t.dock.GetTreeView();
    const QModelIndex motors = t.find(QStringLiteral("Motors"));
    view->collapse(motors);
    view->setCurrentIndex(t.find(QStringLiteral("FB2")));

    t.b.pou(QStringLiteral("FUNCTION_BLOCK FB4 VAR_INPUT z : BOOL; END_VAR"), QString(), vp::PouLang::LD);
    CTreeItem* added = t.dock.AddPouItem(t.dock.GetFBItem(), QStringLiteral("FB4"), vp::PouType::FunctionBlock,
                                         vp::PouLang::LD, false, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data(0, Qt::DisplayRole).toString(), QStringLiteral("FB4(FB)"));
    // Adding below a given parent must not move the user's selection to the new item.
    EXPECT_EQ(view->currentIndex(), t.find(QStringLiteral("FB2")));
    EXPECT_TRUE(view->isExpanded(t.find(QStringLiteral("功能块"))));

    // Languages outside the five give nothing; a null parent gives nothing.
    EXPECT_EQ(t.dock.AddPouItem(t.dock.GetFBItem(), QStringLiteral("FB4"), vp::PouType::FunctionBlock, 5, false,
                                false),
              nullptr);
    // Without a parent AddTreeItem does nothing, in contrast to AddPouItem with an action further
    // down.
    EXPECT_EQ(t.dock.AddTreeItem(nullptr, vp::NodeType::Pou, QStringLiteral("X"), 0), nullptr);
    // An invalid data is not stored.
    CTreeItem* plain = t.dock.AddTreeItem(t.dock.GetRootItem(), vp::NodeType::GlobalVarGroup,
                                          QStringLiteral("G9"), QVariant());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->data(0, vp::tree::DataRole).isValid());

    // The view: a POU appended while a POU is current goes beside it; an
    // action (without parent item, below the current item) goes below.
    const QModelIndex mainPou = t.dock.FindPouItemIndex(QStringLiteral("MAIN"));
    view->setCurrentIndex(mainPou);
    // The node type decides the place: a POU does not go below another POU, so the new item gets
    // the parent of MAIN. The view then makes it the current item.
    const QModelIndex sibling = view->AppendToCurrentItem(vp::NodeType::Pou, QStringLiteral("P2(PRG)"), 2);
    EXPECT_EQ(sibling.parent(), mainPou.parent());
    EXPECT_EQ(view->currentIndex(), sibling);
    const QModelIndex seq = t.dock.FindPouItemIndex(QStringLiteral("SEQ"));
    // Collapsed first, so that the check for expansion below can hold only if adding the action
    // opened the branch.
    view->collapse(seq);
    view->setCurrentIndex(seq);
    // With a null parent the action goes below the current item, so the caller must have selected
    // the POU that owns it.
    CTreeItem* action = t.dock.AddPouItem(nullptr, QStringLiteral("Act2"), vp::PouType::Action, vp::PouLang::LD,
                                          false, false);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->parent(), t.dock.Model()->getItem(seq));
    EXPECT_EQ(action->data(0, Qt::DisplayRole).toString(), QStringLiteral("Act2(ACTION)"));
    EXPECT_TRUE(view->isExpanded(seq));
    // The selection stays on the owner here, unlike after AppendToCurrentItem, which moves it to
    // the new item.
    EXPECT_EQ(view->currentIndex(), seq);
}

TEST(ProjectTree, RefreshTurnsANewlyCalledPouBlackAndALockedOneLocked)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    struct Case {
        const char* was;
        const char* now;
        const char* name;
    };
    t.b.pouNamed(QStringLiteral("FB2"))->SetPOUCalled(1);
    t.b.protect(QStringLiteral("FB1"), QStringLiteral("pw"));
    // The action is used only while both it and its SFC POU are called.
    t.b.pouNamed(QStringLiteral("SEQ"))->SetPOUCalled(0);
    // Taken after the POUs were changed but before the refresh. The old texts still being there
    // shows that the tree does not follow the project by itself.
    const QString before = t.dump();
    t.dock.RefreshTreeItems();
    const QString after = t.dump();
    // Each pair differs only in icon and colour. Locking adds "lock" to FB1's icon and leaves it
    // black; not being called adds "unused" and turns the item gray. Act1 becomes gray only
    // because SEQ is no longer called.
    for (const Case c : {Case{"    FB2(FB) [20] ldunused gray", "    FB2(FB) [20] ld black", "FB2"},
                         Case{"        FB1(FB) [20] cfc black", "        FB1(FB) [20] cfclock black", "FB1"},
                         Case{"      Act1(ACTION) [27] ld black", "      Act1(ACTION) [27] ldunused gray", "Act1"},
                         Case{"    SEQ(PRG) [20] sfc black", "    SEQ(PRG) [20] sfcunused gray", "SEQ"}}) {
        EXPECT_TRUE(before.contains(QLatin1String(c.was))) << c.name;
        EXPECT_TRUE(after.contains(QLatin1String(c.now))) << c.name;
    }
    // One item refreshed alone leaves the others.
    t.b.pouNamed(QStringLiteral("SEQ"))->SetPOUCalled(1);
    // Only the branch below the given item is refreshed. SEQ is called again, so its task entry is
    // black, while the item of the same POU below the blocks keeps the gray of the earlier
    // refresh.
    t.dock.RefreshTreeItems(t.dock.GetTaskConfigItem());
    EXPECT_TRUE(t.dump().contains(QStringLiteral("      SEQ(PRG) [17] sfc black")));
    EXPECT_TRUE(t.dump().contains(QStringLiteral("    SEQ(PRG) [20] sfcunused gray")));
}

TEST(ProjectTree, ProgramsDragAndTasksTakeDropsOnlyOffline)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    CProMgrTreeModel* model = t.dock.Model();
    struct Case {
        const char* item;
        Qt::ItemFlags offline;
    };
    // What remains of each item when the project is online: it can be selected, but nothing can be
    // dragged or dropped.
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (const bool online : {false, true}) {
        CAppGlobalFunc::SetOnlineProjectFlag(online ? 1 : 0);
        // MAIN is found as the task's entry, FB1 as a POU item, and both can be dragged; only the
        // task takes drops. Folders, actions and the project root do neither.
        for (const Case c : {Case{"T1", plain | Qt::ItemIsDropEnabled}, Case{"MAIN", plain | Qt::ItemIsDragEnabled},
                             Case{"FB1", plain | Qt::ItemIsDragEnabled}, Case{"Motors", plain}, Case{"Act1", plain},
                             Case{"Demo", plain}}) {
            const QModelIndex i = t.find(QLatin1String(c.item));
            EXPECT_EQ(model->flags(i), online ? plain : c.offline) << c.item << online;
            EXPECT_FALSE(model->flags(i) & Qt::ItemIsEditable) << c.item;
        }
    }
    // The flag is global and would otherwise keep the items locked in the checks and tests that
    // follow.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(model->supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    // A program carries its index and its name; data the model did not
    // make is never dropped.
    std::unique_ptr<QMimeData> drag(model->mimeData({t.dock.FindPouItemIndex(QStringLiteral("MAIN"))}));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->formats(), QStringList({QStringLiteral("prgmgrdragdrop/prg_pou_index"),
                                             QStringLiteral("prgmgrdragdrop/fb_fun_pou_name")}));
    // The name is passed without the "(PRG)" that the item shows.
    EXPECT_EQ(drag->data(QStringLiteral("prgmgrdragdrop/fb_fun_pou_name")), QByteArray("MAIN"));
    QMimeData foreign;
    // This is the format that Qt's own item models use, so a drag from some other view would look
    // like this.
    foreign.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("x"));
    EXPECT_FALSE(model->dropMimeData(&foreign, Qt::MoveAction, 0, 0, t.find(QStringLiteral("T1"))));
}

TEST(ProjectTree, DelegateTellsTheOldTextOfAnEdit)
{
    Tree t;
    ASSERT_TRUE(t.dock.InitTreeModel(true));
    auto* delegate = qobject_cast<CProTreeDelegate*>(t.dock.GetTreeView()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex folder = t.find(QStringLiteral("Motors"));
    // Connected before the edit; the signal is the delegate's own, not the model's, and its second
    // argument is the old text.
    QSignalSpy changed(delegate, &CProTreeDelegate::dataChanged);
    QLineEdit editor;
    editor.setText(QStringLiteral("Drives"));
    // Called directly, without opening an editor in the view. The delegate must read the old text
    // before it writes the new one, since afterwards the model only knows "Drives".
    delegate->setModelData(&editor, t.dock.Model(), folder);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("Motors"));
    EXPECT_EQ(folder.data(Qt::DisplayRole).toString(), QStringLiteral("Drives"));
}

TEST(ProjectTree, NewProjectReadsTheModbusFilesAgain)
{
    vp::test::InstallFixture install;
    ASSERT_TRUE(install.isValid());
    CAppGlobalFunc::SetHWFileDir(QString());
    // The container keeps what it has read for the whole process, so it is dropped here and the
    // next access starts from this test's installation.
    QHWCatalogContainer::ReleaseInstance();
    const QString file = install.filePath(QStringLiteral("Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Writes the file anew with a fixed head and the given instruction sections. An ASSERT may
    // stand in the lambda because it returns nothing.
    const auto writeSlave = [&file](const QByteArray& order) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[General1]\nName=Dev\nVersion=tcp\nStationType=0\n[OrderInfo]\nMaxOrderNum=9\n" + order);
    };
    // Returns -1 for an unknown device, which keeps it apart from a device without instructions,
    // where the count is 0. The container is asked each time, so no old record is reused.
    const auto orders = [] {
        const tagMODBUS_DEVICE_PARAM* d = QHWCatalogContainer::getInstance()->GetModbusData(QStringLiteral("Dev"));
        return d ? int(d->Slave.OrderCount) : -1;
    };
    writeSlave("[Order.1]\nName=Read\nFuncNO=3\n");
    {
        Tree t;
        ASSERT_TRUE(t.dock.InitTreeModel(false));
        // One [Order.n] section was written, and the count is 1 although MaxOrderNum says 9: the
        // sections count, not that entry.
        EXPECT_EQ(orders(), 1);
    }
    // An instruction added between two File/New is offered by the second.
    const tagMODBUS_DEVICE_PARAM* before = QHWCatalogContainer::getInstance()->GetModbusData(QStringLiteral("Dev"));
    writeSlave("[Order.1]\nName=Read\nFuncNO=3\n[Order.2]\nName=Write\nFuncNO=6\n");
    {
        Tree t;
        ASSERT_TRUE(t.dock.InitTreeModel(false));
        EXPECT_EQ(orders(), 2);
    }
    // Opening a saved project reads nothing.
    writeSlave("");
    {
        Tree t;
        ASSERT_TRUE(t.dock.InitTreeModel(true));
        EXPECT_EQ(orders(), 2);
    }
    ASSERT_TRUE(before);
    EXPECT_EQ(before->Slave.OrderCount, 1);  // retired, still readable
    // Drops the device of this test's files, so that later tests do not find it in the shared
    // container.
    QHWCatalogContainer::ReleaseInstance();
}

namespace {

// A hardware configuration whose new root device brings a variable group.
class GroupMakingDevice : public vp::test::FakeDpContainer {
public:
    // Lets the fake create the object first and then adds the group DevIO, but only for a
    // top-level object, with parent 0, that really got an id. Objects below a device, failed calls
    // and a missing station add nothing.
    uint addObject(QString& model, uint parent) override
    {
        const uint id = FakeDpContainer::addObject(model, parent);
        CStation* station = CAppGlobalFunc::GetStation();
        if (id && parent == 0 && station)
            station->GetDBContainer().AddGroup(new CGlobalVarContainer(QStringLiteral("DevIO"), vp::GroupFlag::Common));
        // The fake's id is passed on unchanged, so the caller sees no difference from the plain
        // container.
        return id;
    }
};

}  // namespace

TEST(ProjectTree, TheGroupsANewProjectsDeviceBringsAreListed)
{
    // The Tree helper has a plain fake as its container, so its parts are set up by hand here, in
    // the same order: the container first, so that it is destroyed last.
    GroupMakingDevice dp;
    vp::test::ProjectBuilder b;
    pttest::OptionsScope options{false};
    pttest::buildFixture(b, dp);
    CProMgrDockWin dock(QStringLiteral("工程管理窗口"), nullptr);
    // The group comes into being during this call, when the new project gets its device. It can be
    // listed only if the branch of the global variables is filled after that.
    ASSERT_TRUE(dock.InitTreeModel(false));
    const QModelIndex group = dock.FindItemByName(QModelIndex(), QStringLiteral("DevIO"));
    ASSERT_TRUE(group.isValid());
    EXPECT_EQ(group.data(vp::tree::NodeTypeRole).toInt(), vp::NodeType::GlobalVarGroup);
    EXPECT_EQ(group.parent().data(Qt::DisplayRole).toString(), QStringLiteral("全局变量"));
    // Does what ~Tree does elsewhere: the station lets go of the container while both still exist.
    b.station()->SetBaseDpContainer(nullptr);
}
