// Programs dragged into tasks and task entries moved between them (drag
// data only from this tree's own drag), the hardware branch over the fake
// hardware container, and the project property window.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeModel.h"
#include "projecttree/CProMgrTreeView.h"

#include <core/CUnknown.h>
#include <core/HWLibTree.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ModelDump.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

using tctest::Bench;

namespace {

// Adds a second task, T2, whose list holds just P2, next to the fixture's T1 with MAIN, SEQ and
// HIDDEN1. The drag tests pass this function to Bench, and their expected lists rest on exactly
// these contents.
void twoTasks(vp::test::ProjectBuilder& b)
{
    b.pou(QStringLiteral("PROGRAM P2"), QString(), vp::PouLang::ST)
        .task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("P2")});
}

// Reads the list from the station and not from the tree, so programs without a row, such as
// HIDDEN1, are included. Compare it with rows(), which gives what the tree shows. The task must
// exist, because the result of the lookup is dereferenced at once.
QStringList programsOf(const Bench& t, const char* task)
{
    return t.b.station()->Tasks().GetCurrentTask(QLatin1String(task))->GetPouList();
}

// Asks the model for drag data the way a view does when a drag starts. The caller owns the result,
// and it is null when the model lets nothing be dragged, so tests check it before use.
std::unique_ptr<QMimeData> dragOf(Bench& t, const QModelIndex& index)
{
    return std::unique_ptr<QMimeData>(t.dock->Model()->mimeData({index}));
}

}  // namespace

TEST(TreeDrag, ProgramsGoIntoTasksAndEntriesMove)
{
    Bench t(twoTasks);
    CProMgrTreeModel* m = t.dock->Model();
    // The drops below insert and remove rows. Persistent indexes follow their items through that,
    // while plain ones must not be kept across such a change.
    const QPersistentModelIndex t1 = t.at(QStringLiteral("T1"));
    const QPersistentModelIndex t2 = t.at(QStringLiteral("T2"));
    // MAIN onto T1 at row 0, then onto the task item itself (the end).
    std::unique_ptr<QMimeData> main = dragOf(t, t.dock->FindPouItemIndex(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    // A program dragged out of the blocks is accepted as a copy and refused as a move: entering a
    // task must not take it away from the blocks.
    EXPECT_TRUE(m->canDropMimeData(main.get(), Qt::CopyAction, 0, 0, t1));
    EXPECT_FALSE(m->canDropMimeData(main.get(), Qt::MoveAction, 0, 0, t1));
    // Row 0 inserts in front of the first entry; row -1 is Qt's way of saying that the drop hit
    // the item itself, which appends. From MAIN SEQ HIDDEN1 the first drop makes MAIN MAIN SEQ
    // HIDDEN1 and the second adds MAIN behind HIDDEN1.
    ASSERT_TRUE(m->dropMimeData(main.get(), Qt::CopyAction, 0, 0, t1));
    ASSERT_TRUE(m->dropMimeData(main.get(), Qt::CopyAction, -1, 0, t1));
    // The hidden program keeps its place behind the shown ones.
    EXPECT_EQ(programsOf(t, "T1"), QStringList({"MAIN", "MAIN", "SEQ", "HIDDEN1", "MAIN"}));
    // The tree has four rows for five programs. From here on row numbers and list positions differ
    // behind HIDDEN1: row 3 is the program at position 4.
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList({"MAIN(PRG)", "MAIN(PRG)", "SEQ(PRG)", "MAIN(PRG)"}));
    // The copies added task entries and no second item among the blocks.
    EXPECT_EQ(t.rows(QStringLiteral("程序块")).count(QStringLiteral("MAIN(PRG)")), 1);
    EXPECT_EQ(t.savedDifference(), QString());

    // A function block carries only its name: no task takes it.
    std::unique_ptr<QMimeData> fb = dragOf(t, t.dock->FindPouItemIndex(QStringLiteral("FB2")));
    ASSERT_NE(fb, nullptr);
    // The single format tells the model that this is not a program. The data comes from the tree's
    // own drag, so the refusal below is owed to the kind of POU and not to the origin of the data.
    EXPECT_EQ(fb->formats(), QStringList{QStringLiteral("prgmgrdragdrop/fb_fun_pou_name")});
    EXPECT_FALSE(m->canDropMimeData(fb.get(), Qt::CopyAction, 0, 0, t1));
    EXPECT_FALSE(m->dropMimeData(fb.get(), Qt::CopyAction, 0, 0, t1));

    // Moves of T1's entries (rows: MAIN MAIN SEQ MAIN): onto the same row or
    // the next one nothing changes.
    auto move = [&](int from, const QPersistentModelIndex& task, int row) {
        // Follows a drag through the view: make the entry current, take its data, clear the move
        // flag, drop, then finish with the resulting action. The source is looked up anew on each
        // call, because earlier moves shift the rows.
        const QModelIndex source = m->index(from, 0, t1);
        t.view->setCurrentIndex(source);
        std::unique_ptr<QMimeData> data = dragOf(t, source);
        if (!data)
            return false;
        // Cleared before the drop, so that a move completed by an earlier call cannot be taken for
        // this one.
        m->SetMoveCompleted(false);
        const bool dropped = m->dropMimeData(data.get(), Qt::MoveAction, row, 0, task);
        // A refused drop is finished as IgnoreAction, so the view is not told of a move that did
        // not take place.
        t.view->FinishDrag(dropped ? Qt::MoveAction : Qt::IgnoreAction);
        return dropped;
    };
    // Both the project and the tree are kept, since a refused move could still disturb either of
    // them.
    const QString before = t.model();
    const QString beforeTree = t.tree();
    // A target row is the gap in front of that row, counted before the entry is taken out. For SEQ
    // in row 2, gap 2 lies directly before it and gap 3 directly behind it, so both leave the
    // order as it is and the drop returns false.
    EXPECT_FALSE(move(2, t1, 2));
    EXPECT_FALSE(move(2, t1, 3));
    EXPECT_EQ(t.model(), before);
    EXPECT_EQ(t.tree(), beforeTree);
    // SEQ to the top of T1, then the last MAIN over to T2's end.
    ASSERT_TRUE(move(2, t1, 0));
    // SEQ went from position 2 to the front, and the two MAIN entries moved down by one. HIDDEN1
    // still stands before the last MAIN.
    EXPECT_EQ(programsOf(t, "T1"), QStringList({"SEQ", "MAIN", "MAIN", "HIDDEN1", "MAIN"}));
    // Row 3 stands for the MAIN at position 4, because HIDDEN1 at position 3 has no row. Using the
    // row number as a list position would take HIDDEN1 out of the task instead.
    ASSERT_TRUE(move(3, t2, -1));
    EXPECT_EQ(programsOf(t, "T1"), QStringList({"SEQ", "MAIN", "MAIN", "HIDDEN1"}));
    EXPECT_EQ(programsOf(t, "T2"), QStringList({"P2", "MAIN"}));
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList({"SEQ(PRG)", "MAIN(PRG)", "MAIN(PRG)"}));
    EXPECT_EQ(t.rows(QStringLiteral("T2")), QStringList({"P2(PRG)", "MAIN(PRG)"}));
    EXPECT_EQ(t.savedDifference(), QString());

    // Online nothing drags.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    EXPECT_EQ(dragOf(t, t.dock->FindPouItemIndex(QStringLiteral("MAIN"))), nullptr);
    // The flag is static state shared by the whole test program, so it is put back before the next
    // test runs.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

// Drag data counts only if it is the very object the model made and its payload fits the item it
// names. Each attempt here breaks one of these conditions; a single comparison with the snapshots
// afterwards shows that none of them changed the project or the tree.
TEST(TreeDrag, ForgedAndForeignDragDataIsRefused)
{
    Bench t(twoTasks);
    CProMgrTreeModel* m = t.dock->Model();
    const QModelIndex t1 = t.at(QStringLiteral("T1"));
    const QString before = t.model();
    const QString beforeTree = t.tree();
    std::unique_ptr<QMimeData> own = dragOf(t, t.dock->FindPouItemIndex(QStringLiteral("MAIN")));
    ASSERT_NE(own, nullptr);
    const QString format = QStringLiteral("prgmgrdragdrop/prg_pou_index");
    // Kept so that it can be taken apart for the forgeries and put back for the last drop.
    const QByteArray genuine = own->data(format);

    // The same bytes from another process (another mime-data object).
    QMimeData foreign;
    // All formats are copied with their bytes, which leaves the identity of the object as the
    // difference the model can refuse it for.
    for (const QString& f : own->formats())
        foreign.setData(f, own->data(f));
    EXPECT_FALSE(m->canDropMimeData(&foreign, Qt::CopyAction, 0, 0, t1));
    EXPECT_FALSE(m->dropMimeData(&foreign, Qt::CopyAction, 0, 0, t1));

    // Forged payloads in the model's own drag data: an address no item
    // has, a row that is not the item's, a short payload.
    auto payload = [](qint32 row, qint32 column, quint64 address) {
        // Writes the payload in the layout that is read back below: row, column, address. With
        // QDataStream these take 4, 4 and 8 bytes, 16 in all.
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << row << column << address;
        return bytes;
    };
    // The genuine values are read first, so that a forged payload can be wrong in one field while
    // the others stay right.
    QDataStream in(genuine);
    qint32 row = 0, column = 0;
    quint64 address = 0;
    in >> row >> column >> address;
    for (const QByteArray& forged : {payload(row, column, 0xDEADBEEF0ull), payload(row + 1, column, address),
                                     payload(row, 1, address), genuine.left(6), QByteArray()}) {
        // Replaces the bytes inside the model's own object. The check of the origin therefore
        // passes, and the payload has to be what fails. Cutting to 6 bytes leaves the whole row
        // and half of the column.
        own->setData(format, forged);
        // The drop is called without asking canDropMimeData first, so it has to check the payload
        // itself and cannot rely on an earlier question.
        EXPECT_FALSE(m->dropMimeData(own.get(), Qt::CopyAction, 0, 0, t1));
    }
    EXPECT_EQ(t.model(), before);
    EXPECT_EQ(t.tree(), beforeTree);
    // With the genuine bytes back, the same object is accepted. This shows that the refusals came
    // from the payloads and that the failed attempts did not use the drag up.
    own->setData(format, genuine);
    EXPECT_TRUE(m->dropMimeData(own.get(), Qt::CopyAction, 0, 0, t1));
}

// A drop whose task item the tree cannot take an entry under (an index of
// another model showing a task of the project) changes nothing: the task
// lists are put back as they were and the drop reports failure.
TEST(TreeDrag, ADropTheTreeCannotTakePutsTheTaskListsBack)
{
    Bench t(twoTasks);
    CProMgrTreeModel* m = t.dock->Model();
    const QPersistentModelIndex t1 = t.at(QStringLiteral("T1"));
    QStandardItemModel elsewhere;
    // The items carry the names and the node type of the project's tasks, so a lookup by name
    // finds a real task, while the index belongs to a model the project tree cannot insert into.
    for (const char* name : {"T1", "T2"}) {
        auto* item = new QStandardItem(QLatin1String(name));
        item->setData(vp::NodeType::Task, vp::ItemRole::NodeType);
        elsewhere.appendRow(item);
    }
    const QModelIndex foreignT1 = elsewhere.index(0, 0);
    const QModelIndex foreignT2 = elsewhere.index(1, 0);
    // QStandardItem serves its text under the edit role too. If it did not, the drops below could
    // fail for want of a name and prove nothing about putting the lists back.
    ASSERT_EQ(foreignT2.data(Qt::EditRole).toString(), QStringLiteral("T2"));

    const QString before = t.model();
    const QString beforeTree = t.tree();
    // Starts at 0, so that the check at the end shows whether one of these failed drops marked the
    // project as modified.
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    // T1's rows: MAIN SEQ (HIDDEN1 is not shown).
    struct Row {
        const char* what;
        int from;  // a T1 row moved, or -1: MAIN copied from the blocks
        QModelIndex task;
        int row;
    };
    // T2 holds one program, so rows -1, 0 and 1 stand for appending, the front and the place
    // behind P2. Within T1, MAIN from row 0 to row 2 would give SEQ MAIN. Each case would change a
    // list if the drop went through, so a list left unrestored shows up.
    const Row rows[] = {
        {"move to T2's end", 0, foreignT2, -1},
        {"move to T2's top", 1, foreignT2, 0},
        {"move behind T2's entry", 0, foreignT2, 1},
        {"move within T1", 0, foreignT1, 2},
        {"move to T1's end", 1, foreignT1, -1},
        {"copy into T1", -1, foreignT1, 0},
        {"copy to T2's end", -1, foreignT2, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The cases share one project: each starts from the state the previous one had to restore,
        // so the rows taken from T1 still mean MAIN in row 0 and SEQ in row 1.
        const QModelIndex source =
            r.from < 0 ? t.dock->FindPouItemIndex(QStringLiteral("MAIN")) : m->index(r.from, 0, t1);
        t.view->setCurrentIndex(source);
        std::unique_ptr<QMimeData> data = dragOf(t, source);
        ASSERT_NE(data, nullptr);
        const Qt::DropAction action = r.from < 0 ? Qt::CopyAction : Qt::MoveAction;
        m->SetMoveCompleted(false);
        EXPECT_FALSE(m->dropMimeData(data.get(), action, r.row, 0, r.task));
        t.view->FinishDrag(Qt::IgnoreAction);
        // The flag cleared before the drop must still be clear, since a move that failed must not
        // count as done.
        EXPECT_FALSE(m->IsMoveCompleted());
        // Both lists are checked, because a move touches the task it leaves as well as the one it
        // enters. HIDDEN1 must be back in its place too, although no row shows it.
        EXPECT_EQ(programsOf(t, "T1"), QStringList({"MAIN", "SEQ", "HIDDEN1"}));
        EXPECT_EQ(programsOf(t, "T2"), QStringList{QStringLiteral("P2")});
        EXPECT_EQ(vp::test::ModelDump::firstDifference(before, t.model()), QString());
        EXPECT_EQ(t.tree(), beforeTree);
    }
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
}

namespace {

// A node as the hardware configuration makes it: its own menu entries,
// which emit the tree view's signals.
class MenuNode : public CUnknown {
    Q_OBJECT
public:
    // The parent gives the node its place in the hardware: the tests create it below another node
    // and expect its item there.
    explicit MenuNode(QObject* parent) : CUnknown(parent) {}
    void createContextMenu(QMenu* menu) override
    {
        // The menu must have the view as its parent, since the entries are connected to signals of
        // menu->parent(). The string form of connect lets the node do this without knowing the
        // type of the view. The order matters as well: the test triggers 0 to open, 1 to add and 3
        // to export.
        QObject* view = menu->parent();
        connect(menu->addAction(QStringLiteral("打开")), SIGNAL(triggered()), view, SIGNAL(openObject()));
        connect(menu->addAction(QStringLiteral("添加")), SIGNAL(triggered()), view, SIGNAL(addModule()));
        connect(menu->addAction(QStringLiteral("移除")), SIGNAL(triggered()), view, SIGNAL(deleteModule()));
        connect(menu->addAction(QStringLiteral("导出点")), SIGNAL(triggered()), view,
                SIGNAL(exportSelectedOPCUAPoint()));
    }
};

// Tells the fake container which models it knows and which default children each brings. NX771C
// brings ETHERNET, COM1 and COM2, and ETHERNET in turn MBTCP. Children such as CH1 have no entry
// of their own and can still be created.
void catalogue(vp::test::FakeDpContainer& dp)
{
    dp.catalogue.insert(QStringLiteral("NX771C"),
                        {22, true, {QStringLiteral("ETHERNET"), QStringLiteral("COM1"), QStringLiteral("COM2")}});
    dp.catalogue.insert(QStringLiteral("ETHERNET"), {23, true, {QStringLiteral("MBTCP")}});
    dp.catalogue.insert(QStringLiteral("COM1"), {23, true, {QStringLiteral("MBRTU")}});
    dp.catalogue.insert(QStringLiteral("MBTCP"), {24, true, {}});
    dp.catalogue.insert(QStringLiteral("DI16"), {22, true, {QStringLiteral("CH1"), QStringLiteral("CH2")}});
}

// Cuts the hardware part out of the dumped tree, from the line of the hardware root up to the line
// of the global variables. This relies on the variables' root following the hardware. The text
// keeps its last line break, so expected texts end with one.
QString hardwareOutline(const Bench& t)
{
    const QString all = t.tree();
    const int from = all.indexOf(QStringLiteral("  硬件配置"));
    const int to = all.indexOf(QStringLiteral("  全局变量"));
    return all.mid(from, to - from);
}

}  // namespace

TEST(TreeHardware, NewProjectGetsItsRootDeviceWithTheEthernetPortOnly)
{
    Bench t;
    catalogue(t.dp);
    // The catalogue has to be filled before this call, because building the tree of a new project
    // creates the root device and its default children from it.
    ASSERT_TRUE(t.dock->InitTreeModel(false));
    EXPECT_EQ(hardwareOutline(t), QStringLiteral("  硬件配置 [11] device black\n"
                                                 "    NX771C [22] prgname black\n"
                                                 "      ETHERNET [22] prgname black\n"
                                                 "        MBTCP [22] prgname black\n"));
    // COM1 and COM2 exist in the container without items.
    EXPECT_EQ(t.dp.GetObjectName(4), QStringLiteral("COM1"));
    // COM2 follows COM1 directly, with ids 5 and 4, so COM1's own default child MBRTU got no id
    // between them.
    EXPECT_EQ(t.dp.GetObjectName(5), QStringLiteral("COM2"));
    ASSERT_NE(t.dp.getObjectByID(1), nullptr);
    EXPECT_EQ(t.dp.getObjectByID(1)->getModuleName(), QStringLiteral("NX771C"));
    t.view->expandAll();
    tctest::shoot(t.dock, "workbench_ProjectTreeHardware");
}

TEST(TreeHardware, OtherRootsGiveEveryDefaultChildAnItemUntilOneIsRefused)
{
    Bench u;
    catalogue(u.dp);
    // With DI16 as the root both of its default children are due for items. CH2 is refused by the
    // container, so the outline ends with CH1, and InitTreeModel still reports success.
    u.dp.rootModel = QStringLiteral("DI16");
    u.dp.refusedModels = QStringList{QStringLiteral("CH2")};
    ASSERT_TRUE(u.dock->InitTreeModel(false));
    EXPECT_EQ(hardwareOutline(u), QStringLiteral("  硬件配置 [11] device black\n"
                                                 "    DI16 [22] prgname black\n"
                                                 "      CH1 [22] prgname black\n"));
}

TEST(TreeHardware, OpenedProjectShowsItsTreeAndTheModuleCommandsWork)
{
    Bench t;
    catalogue(t.dp);
    // Here the nodes exist before the tree, as in a project read from a file. A node with a
    // display name shows that name, PLC, and one without shows its model, as ETHERNET does.
    CUnknown* root = t.dp.addNode(0, QStringLiteral("NX771C"), QStringLiteral("PLC"));
    CUnknown* eth = t.dp.addNode(root->ObjectID(), QStringLiteral("ETHERNET"));
    t.dp.addNode(eth->ObjectID(), QStringLiteral("MBTCP"));
    CUnknown* com = t.dp.addNode(root->ObjectID(), QStringLiteral("COM1"));
    t.dp.addNode(com->ObjectID(), QStringLiteral("MBRTU"));
    CUnknown* bus = t.dp.addNode(root->ObjectID(), QStringLiteral("BUS"));
    // An invisible node gets no item and its children move up to the next shown one: IO1 appears
    // directly below PLC. COM1 is left out differently, together with its child MBRTU.
    bus->setIsVisable(false);
    auto* io = new MenuNode(bus);
    // The node is made by hand and not by addNode, so it needs an id of its own, away from those
    // the container gives out.
    io->SetObjectID(99);
    io->SetDisplayName(QStringLiteral("IO1"));
    io->setModuleName(QStringLiteral("IO"));
    t.rebuild();
    EXPECT_EQ(hardwareOutline(t), QStringLiteral("  硬件配置 [11] device black\n"
                                                 "    PLC [22] prgname black\n"
                                                 "      ETHERNET [22] prgname black\n"
                                                 "        MBTCP [22] prgname black\n"
                                                 "      IO1 [22] prgname black\n"));

    // The node's menu entries reach the dock's commands.
    ASSERT_TRUE(t.select(QStringLiteral("IO1")));
    std::unique_ptr<QMenu> menu(t.view->CreateContextMenu(t.view->currentIndex()));
    ASSERT_NE(menu, nullptr);
    // The four entries are the node's own; the view adds none to them.
    ASSERT_EQ(menu->actions().size(), 4);
    QSignalSpy opened(t.view, &CProMgrTreeView::openObject);
    menu->actions().at(0)->trigger();
    EXPECT_EQ(opened.size(), 1);
    menu->actions().at(3)->trigger();
    EXPECT_EQ(t.dp.exported, QStringList{QStringLiteral("IO1")});

    // Add: the container lets the parent choose; the module brings its
    // default children.
    t.dp.chosenModules = QStringList{QStringLiteral("DI16")};
    QSignalSpy modified(t.dock, &CProMgrDockWin::sendPublicModified);
    // The menu was built earlier, but its entries just emit signals of the view. The dock then
    // works on the current item, so IO1 must still be selected here.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(t.rows(QStringLiteral("IO1")), QStringList{QStringLiteral("DI16")});
    EXPECT_EQ(t.rows(QStringLiteral("DI16")), QStringList({"CH1", "CH2"}));
    // One signal for the whole addition, although three items were created.
    EXPECT_EQ(modified.size(), 1);
    // Nothing chosen: nothing added.
    ASSERT_TRUE(t.select(QStringLiteral("IO1")));
    // chosenModules is not filled again: the earlier choice served for one request, so this one
    // comes back empty.
    t.dock->doAddModule();
    EXPECT_EQ(t.rows(QStringLiteral("IO1")), QStringList{QStringLiteral("DI16")});

    // Delete answered "否" changes nothing; "是" removes node and item.
    ASSERT_TRUE(t.select(QStringLiteral("DI16")));
    // The id is read while the item exists. Afterwards it is the means to ask the container
    // whether the node itself is gone, apart from the item.
    const uint di = t.view->currentIndex().data(vp::ItemRole::Data).toUInt();
    // The answer has to be queued before the command, because the question is put while
    // doDeleteModule is still running.
    t.ui.expectMessage(QStringLiteral("DI16将要被删除，是否继续？"), vp::ui::No);
    t.dock->doDeleteModule();
    EXPECT_NE(t.dp.getObjectByID(di), nullptr);
    EXPECT_EQ(t.rows(QStringLiteral("IO1")), QStringList{QStringLiteral("DI16")});
    t.ui.expectMessage(QStringLiteral("DI16将要被删除，是否继续？"), vp::ui::Yes);
    t.dock->doDeleteModule();
    EXPECT_EQ(t.dp.getObjectByID(di), nullptr);
    EXPECT_TRUE(t.rows(QStringLiteral("IO1")).isEmpty());
}

// Device drags that name no device of the library (this workbench has no
// catalog: every name is foreign here) and broken ones: the tree refuses
// them as they enter. A drop that reaches the dock on a row that takes
// nothing says so and adds nothing.
TEST(TreeHardware, DeviceDragsTheTreeCannotTakeChangeNothing)
{
    Bench t;
    catalogue(t.dp);
    CUnknown* root = t.dp.addNode(0, QStringLiteral("NX771C"), QStringLiteral("PLC"));
    auto* io = new MenuNode(root);
    io->SetObjectID(99);
    io->SetDisplayName(QStringLiteral("IO1"));
    io->setModuleName(QStringLiteral("IO"));
    t.rebuild();
    // The row must be expanded, in a shown window and scrolled into view before its rectangle is
    // asked for; a row inside a collapsed item has an empty one, and the event would hit no item.
    t.view->expandAll();
    t.win->show();
    const QModelIndex row = t.at(QStringLiteral("IO1"));
    ASSERT_TRUE(row.isValid());
    t.view->scrollTo(row);
    const QPoint at = t.view->visualRect(row).center();
    const QString before = t.tree();
    QSignalSpy dropped(t.view, &CProMgrTreeView::dropDevice);
    for (const QByteArray& payload : {QByteArray("DI16"), QByteArray("\xC0\x80", 2), QByteArray()}) {
        QMimeData data;
        data.setData(QLatin1String(kHWDeviceMimeType), payload);
        // Refused at the entry, the drag gets no moves and no drop here.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Item views get their drag events through the viewport, whose coordinates visualRect also
        // uses.
        QApplication::sendEvent(t.view->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << payload.toStdString();
    }
    QApplication::processEvents();
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_FALSE(t.view->TakesDevice(row, QStringLiteral("DI16")));
    // The dock's own check: a node whose add request offers nothing, and a
    // row that is no hardware at all.
    t.ui.expectMessage(QStringLiteral("DI16不能添加到IO1！"), vp::ui::Ok);
    // Emitting the signal directly goes round the view's refusal, so the dock has to decide for
    // itself. The expected message is queued beforehand.
    emit t.view->dropDevice(QStringLiteral("DI16"), row);
    const QModelIndex task = t.at(QStringLiteral("T1"));
    ASSERT_TRUE(task.isValid());
    t.ui.expectMessage(QStringLiteral("DI16不能添加到%1！").arg(task.data().toString()), vp::ui::Ok);
    emit t.view->dropDevice(QStringLiteral("DI16"), task);
    // Both queued messages were used, so each of the two drops was answered.
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_EQ(t.tree(), before);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
}

TEST(TreeHardware, ClosingADeviceViewClosesTheFirstWindowOfItsName)
{
    Bench t;
    catalogue(t.dp);
    CUnknown* root = t.dp.addNode(0, QStringLiteral("NX771C"), QStringLiteral("PLC"));
    QMdiArea* area = t.win->GetWorkArea();
    ASSERT_NE(area, nullptr);
    // A QPointer turns null when its window is deleted, so the checks after closing can ask about
    // a window that may no longer exist.
    QPointer<QMdiSubWindow> first = area->addSubWindow(new QWidget);
    first->setWindowTitle(QStringLiteral("plc"));
    QPointer<QMdiSubWindow> second = area->addSubWindow(new QWidget);
    second->setWindowTitle(QStringLiteral("PLC"));
    first->show();
    second->show();
    first->setAttribute(Qt::WA_DeleteOnClose);
    // The signal carries the id alone; the name to look for comes from the node, PLC. The
    // comparison ignores case, so "plc" matches, and the search stops there although "PLC" fits as
    // well.
    emit t.view->closeDevView(root->ObjectID());
    QApplication::processEvents();
    // Depending on whether the deletion has been carried out yet, the window is gone or merely
    // hidden. Both count as closed.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    delete second;
}

TEST(ProjectProperties, RowsShowTheTargetsFigures)
{
    Bench t;
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    // The target is shared by the whole program and is overwritten below, so a copy is kept to
    // restore it from.
    const CTrgCfgInfo saved = *target;
    // "工程属性" of the project's own item, as the user opens it.
    const auto openFromMenu = [&t] {
        std::unique_ptr<QMenu> menu(t.view->CreateContextMenu(t.view->model()->index(0, 0)));
        // An ASSERT inside the lambda leaves just the lambda. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("工程属性"))
                entry = a;
        ASSERT_NE(entry, nullptr) << wbtest::menuTexts(menu.get()).join(QLatin1Char('|')).toStdString();
        entry->trigger();
    };
    struct Case {
        quint16 cpu;
        quint32 area;
        const char* cpuText;
        const char* data;
    };
    // The data size is the sum of the six areas: 6 * 1024 = 6144. In the second case 6 *
    // 4294967295 = 25769803770 does not fit into 32 bits, where it would wrap to 4294967290, so
    // the sum must be formed in 64 bits. A CPU type without a known name leaves its field empty.
    const Case cases[] = {
        {0x0201, 1024, "Cortex A9", "6144(Bytes)"},
        {0x0777, 0xFFFFFFFFu, "", "25769803770(Bytes)"},
    };
    for (const Case& c : cases) {
        target->Target().cpuType = c.cpu;
        target->m_areaM = target->m_areaI = target->m_areaQ = target->m_areaS = target->m_areaN =
            target->m_areaR = c.area;
        target->m_codeArea = 4096;
        target->m_maxPOUs = 512;
        // Windows of an earlier pass may still be children of the dock after closing. Taking the
        // old ones out of the new list leaves the window opened by this pass.
        const QList<QWidget*> before = t.dock->findChildren<QWidget*>(QStringLiteral("ProjectPropertyWindow"));
        ASSERT_NO_FATAL_FAILURE(openFromMenu());
        QList<QWidget*> windows = t.dock->findChildren<QWidget*>(QStringLiteral("ProjectPropertyWindow"));
        for (QWidget* w : before)
            windows.removeAll(w);
        ASSERT_EQ(windows.size(), 1);
        QWidget* w = windows.first();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("工程属性"));
        EXPECT_EQ(w->size(), QSize(480, 360));
        auto* form = qobject_cast<QFormLayout*>(w->layout());
        ASSERT_NE(form, nullptr);
        QStringList rows;
        for (int r = 0; r < form->rowCount(); ++r) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
            auto* field = qobject_cast<QLineEdit*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
            // Each row must be a label with a line edit; checking both here keeps the next lines
            // from using a null pointer.
            ASSERT_TRUE(label && field);
            EXPECT_TRUE(field->isReadOnly());
            rows << label->text() + field->text();
        }
        const QString area = QStringLiteral("%1(Bytes)").arg(c.area);
        // The order of the rows is part of the check, including R before N at the end.
        EXPECT_EQ(rows, QStringList({QStringLiteral("工程名称：Demo"), QStringLiteral("代码区大小：4096(Bytes)"),
                                     QStringLiteral("数据区大小：") + QLatin1String(c.data),
                                     QStringLiteral("CPU类型：") + QLatin1String(c.cpuText),
                                     QStringLiteral("最大POU数：512"), QStringLiteral("M区：") + area,
                                     QStringLiteral("I区：") + area, QStringLiteral("Q区：") + area,
                                     QStringLiteral("S区：") + area, QStringLiteral("R区：") + area,
                                     QStringLiteral("N区：") + area}));
        if (c.cpu == 0x0201)
            EXPECT_FALSE(vp::test::saveScreenshot(w, QStringLiteral("workbench_ProjectPropertyWindow")).isEmpty());
        w->close();
        QApplication::processEvents();
    }
    *target = saved;
    // Without a target configuration the slot shows nothing and leaves no
    // window behind.
    const int before = t.dock->findChildren<QWidget*>(QStringLiteral("ProjectPropertyWindow")).size();
    // The menu entry is still offered without a target; it is the command behind it that must do
    // nothing. The pointer is put back before the result is checked, so later tests find a target
    // again.
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    ASSERT_NO_FATAL_FAILURE(openFromMenu());
    CAppGlobalFunc::SetTrgCfgInfo(target);
    EXPECT_EQ(t.dock->findChildren<QWidget*>(QStringLiteral("ProjectPropertyWindow")).size(), before);
}

#include "tst_TreeDragHardware.moc"
