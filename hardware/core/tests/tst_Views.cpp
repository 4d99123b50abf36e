// A node's property window: one window per title, the page tests, the
// read-only switch, the diagnose page and the online registration that
// follows the visible page.
#include <testsupport/HwTestNodes.h>

#include <core/DiagnoseDelegates.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>
#include <testsupport/CompileErrors.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

using namespace vp::test;

namespace {

class MainWin : public CEditorMainWinBase {
public:
    MainWin()
    {
        area = new QMdiArea(this);
        setCentralWidget(area);
        resize(900, 500);
    }
    QMap<int, QAction*> GetActionMap() const override { return {}; }
    QMap<int, QAction*> GetEditActionMap() const override { return {}; }
    QMap<int, QAction*> GetToolBarActionMap(int) const override { return {}; }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return area; }
    bool IsEditAllowed() const override { return editAllowed; }
    QMdiArea* area = nullptr;
    bool editAllowed = true;
};

// A module with the three kinds of page: a plain one, the diagnose page and
// a channel page whose variables are the group "IO".
class CTstPaged : public CTstIo {
    Q_OBJECT
public:
    explicit CTstPaged(QObject* parent = nullptr) : CTstIo(parent) {}
    bool onOpenModule(QTabWidget* tabs, QString, int pageIndex) override
    {
        createTab(&tabs);
        if (!tabs)
            return false;
        auto* info = new QWidget(tabs);
        new QLineEdit(info);
        tabs->addTab(info, QStringLiteral("设备信息"));
        addDiagnoseView(tabs);
        channelPage = new QWidget(tabs);
        tabs->addTab(channelPage, QStringLiteral("通道"));
        connect(tabs, &QTabWidget::currentChanged, this, &CUnknown::onTabSheetChange);
        tabs->setCurrentIndex(qMax(pageIndex, 0));
        return true;
    }
    void addChannleVar() override
    {
        CGlobalVarContainer* io = CAppGlobalFunc::GetStation()->GroupMap().value(QStringLiteral("IO"));
        registerChannelVars(io->GetVarList(), channelPage);
    }
    QWidget* channelPage = nullptr;
};

// A hardware container whose OPC UA servers (name -> supported) a test
// chooses.
class OpcUaServersHw : public QHWContainer {
public:
    using QHWContainer::QHWContainer;
    QMap<QString, bool> GetOPCUAList() override { return servers; }
    QMap<QString, bool> servers;
};

struct Views : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        CDiagnoseCfg::ReleaseInstance();
        b.group("IO", "VAR_GLOBAL c1 : BOOL; c2 : INT; END_VAR");
        ASSERT_TRUE(b.ok());
        hw = new OpcUaServersHw(b.station());
        b.station()->SetBaseDpContainer(hw);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 4096;
        hw->HWInitializeMemoryList();
        ASSERT_TRUE(CDiagnoseCfg::getInstance()->loadFromXml(
            "<DiagnoseCfg><Module key=\"NX765\" name=\"D\" version=\"1\" area=\"5\" size=\"8\" base=\"0\" end=\"1000\">"
            "<Var name=\"NX765_%1_Fault\" type=\"BOOL\" comment=\"本机故障\" init=\"FALSE\" bits=\"1\"/>"
            "<Var name=\"NX765_%1_Comm\" type=\"BOOL\" comment=\"通讯\" init=\"FALSE\" bits=\"1\"/>"
            "<Var name=\"NX765_%1_Code\" type=\"WORD\" comment=\"错误码\" init=\"0\" bits=\"14\"/>"
            "<Var name=\"NX765_%1_Count\" type=\"BYTE\" comment=\"次数\" init=\"0\" bits=\"8\"/>"
            "<Var name=\"NX765_%1_Load\" type=\"BYTE\" comment=\"负荷\" init=\"0\" bits=\"8\"/>"
            "<Var name=\"NX765_%1_Last\" type=\"DWORD\" comment=\"最后\" init=\"0\" bits=\"32\"/>"
            "</Module>"
            "<Module key=\"NX7S\" name=\"S\" version=\"1\" area=\"5\" size=\"8\" base=\"0\" end=\"1000\">"
            "<Var name=\"S_%1_On\" type=\"BOOL\" comment=\"开\" init=\"FALSE\" bits=\"8\"/>"
            "<Var name=\"S_%1_Txt\" type=\"STRING\" comment=\"文本\" init=\"\" bits=\"32\" strlen=\"4\"/>"
            "</Module></DiagnoseCfg>"));
        CAppGlobalFunc::SetMainFrmHwnd(&main);
        main.show();
        node = new CTstPaged;
        node->SetObjectID(3);
        node->init(QStringLiteral("NX765"));
        node->CreateDiagnoseInfor();
        ASSERT_NE(node->getDiagnose(), nullptr);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        delete node;
        qDeleteAll(main.area->subWindowList());
        CAppGlobalFunc::SetMainFrmHwnd(nullptr);
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CDiagnoseCfg::ReleaseInstance();
    }
    QTabWidget* open(CUnknown* n, int page = 0)
    {
        EXPECT_TRUE(n->onOpenModule(nullptr, QString(), page));
        QMdiSubWindow* w = main.area->activeSubWindow();
        return w ? qobject_cast<QTabWidget*>(w->widget()) : nullptr;
    }
    // Online reference counts of the diagnosis group and of the "IO" group.
    QList<int> counts()
    {
        QList<int> out;
        for (const char* g : {"VP_D_NX765_3", "IO"})
            for (CBaseDB* v : b.station()->GroupMap().value(QLatin1String(g))->GetVarList())
                out << v->GetOnlineRefNum();
        return out;
    }
    void goOnline(bool online)
    {
        main.editAllowed = !online;
        CAppGlobalFunc::SetOnlineProjectFlag(online ? 1 : 0);
    }

    ProjectBuilder b;
    CTrgCfgInfo target;
    OpcUaServersHw* hw = nullptr;  // no OPC UA server unless a test names some
    MainWin main;
    CTstPaged* node = nullptr;
};

// Closes the context menu that the next statement opens.
void closeNextPopup(bool* shown)
{
    QTimer::singleShot(0, [shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            *shown = true;
            popup->close();
        }
    });
}

// A right click in the view's viewport as the window system reports it: the
// context menu event there, which the view turns into its menu request.
void rightClick(QAbstractScrollArea* view, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
}

}  // namespace

TEST_F(Views, OneWindowPerTitleInAnyCase)
{
    QTabWidget* tabs = open(node);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(main.area->subWindowList().size(), 1);
    EXPECT_EQ(main.area->activeSubWindow()->windowTitle(), QStringLiteral("NX765_3"));
    EXPECT_TRUE(main.area->activeSubWindow()->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(main.area->tabsClosable());
    // Opening again brings the window up; no second one.
    QTabWidget* none = nullptr;
    node->createTab(&none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(main.area->subWindowList().size(), 1);
    // Another node whose name differs only in case is shown in that window.
    CTstPaged other;
    other.init(QStringLiteral("x"));
    other.SetDisplayName(QStringLiteral("nx765_3"));
    EXPECT_FALSE(other.onOpenModule(nullptr, QString(), 0));
    EXPECT_EQ(main.area->subWindowList().size(), 1);
    EXPECT_TRUE(other.isExistSubWindows());
    EXPECT_TRUE(other.getModuleViewVisible());
    // A third node gets its own window; the first one is then not active.
    CTstPaged third;
    third.init(QStringLiteral("NX766"));
    EXPECT_NE(open(&third), nullptr);
    EXPECT_EQ(main.area->subWindowList().size(), 2);
    EXPECT_EQ(node->getActiveTabSheet(), QString());
    EXPECT_TRUE(node->isExistSubWindows());  // made active again
    EXPECT_EQ(node->getActiveTabSheet(), QStringLiteral("设备信息"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(node->getActiveTabSheet(), QStringLiteral("诊断信息"));
    qDeleteAll(main.area->subWindowList());
    EXPECT_FALSE(node->getModuleViewVisible());
    EXPECT_FALSE(node->isExistSubWindows());
}

TEST_F(Views, SetSubEditedSwitchesTheEditingWidgets)
{
    QWidget page;
    auto* inner = new QWidget(&page);
    auto* button = new QPushButton(inner);
    auto* edit = new QLineEdit(&page);
    auto* combo = new QComboBox(inner);
    auto* check = new QCheckBox(&page);
    auto* tree = new QTreeView(inner);
    auto* table = new QTableWidget(1, 1, &page);
    auto* cell = new QLineEdit;
    table->setCellWidget(0, 0, cell);
    CUnknown::setSubEdited(&page, false);
    for (QWidget* w : QList<QWidget*>{button, edit, combo, check, cell})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(table->isEnabled());  // only its cells
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    CUnknown::setSubEdited(&page, true);
    for (QWidget* w : QList<QWidget*>{button, edit, combo, check, table})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    CUnknown::setSubEdited(nullptr, true);  // nothing
}

TEST_F(Views, OfflinePageChangesRegisterNothing)
{
    const QList<int> before = counts();
    QTabWidget* tabs = open(node);
    ASSERT_NE(tabs, nullptr);
    for (int page : {1, 2, 0, 1})
        tabs->setCurrentIndex(page);
    node->collectVarsForOnline();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(node->registeredDiagnoseVars(), 0);
    EXPECT_FALSE(tabs->property("OLDINDEX").isValid());
}

TEST_F(Views, OnlinePageChangesLeaveEveryCountWhereItWas)
{
    const QList<int> before = counts();
    QTabWidget* tabs = open(node);
    ASSERT_NE(tabs, nullptr);
    goOnline(true);
    tabs->setCurrentIndex(1);  // 诊断信息
    EXPECT_EQ(node->registeredDiagnoseVars(), 6);
    QList<int> diag = before;
    for (int i = 0; i < 6; ++i)
        ++diag[i];
    EXPECT_EQ(counts(), diag);
    // The work window's refresh asks again: nothing counts twice.
    node->RefreshOnlineValue();
    node->collectVarsForOnline();
    EXPECT_EQ(counts(), diag);
    tabs->setCurrentIndex(2);  // 通道
    QList<int> channels = before;
    ++channels[6];
    ++channels[7];
    EXPECT_EQ(counts(), channels);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(counts(), before);
    // Leaving the work window and coming back.
    tabs->setCurrentIndex(1);
    node->removeVarsFromOnlie();
    EXPECT_EQ(counts(), before);
    node->collectVarsForOnline();
    EXPECT_EQ(counts(), diag);
    // Offline page changes in between leave a stale remembered page; the
    // next online change still gives back what was registered.
    goOnline(false);
    node->removeVarsFromOnlie();
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    goOnline(true);
    node->collectVarsForOnline();
    EXPECT_EQ(counts(), diag);
    tabs->setCurrentIndex(2);
    EXPECT_EQ(counts(), channels);
    // The window closing gives back what its pages registered.
    qDeleteAll(main.area->subWindowList());
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(node->registeredChannelVars(), 0);
}

TEST_F(Views, DiagnosePageRows)
{
    QTabWidget* tabs = open(node, 1);
    ASSERT_NE(tabs, nullptr);
    QTableView* view = node->diagnoseView();
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    ASSERT_EQ(model->columnCount(), 7);
    ASSERT_EQ(model->rowCount(), 6);
    const QStringList headers{"变量名", "直接地址", "变量类型", "在线值", "初始值", "掉电保护", "变量说明"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("%SX0.0"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("%SW0"));
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(model->item(0, 6)->toolTip(), QStringLiteral("本机故障"));
    EXPECT_TRUE(view->isColumnHidden(3));  // offline: no online values
    // Offline the name's editor is a read-only line edit; online none opens.
    QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(0);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, model->index(0, 0)));
    ASSERT_NE(qobject_cast<QLineEdit*>(editor.get()), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(editor.get())->isReadOnly());
    EXPECT_EQ(delegate->createEditor(view->viewport(), option, model->index(0, 1)), nullptr);
    CReadOnlyDelegate other(nullptr, 1);
    std::unique_ptr<QWidget> second(other.createEditor(view->viewport(), option, model->index(0, 1)));
    EXPECT_NE(second, nullptr);

    // Selections: two cells of one row give one name; rows 5 and 2 come in
    // row order.
    QStringList* sent = nullptr;
    QList<QStringList> watched;
    QObject::connect(node, &CUnknown::sendVarListToWatchView, [&](QStringList* names) { watched << *names; sent = names; });
    auto select = [&](QList<QPair<int, int>> cells) {
        view->selectionModel()->clear();
        for (auto c : cells)
            view->selectionModel()->select(model->index(c.first, c.second), QItemSelectionModel::Select);
    };
    select({{0, 0}, {0, 3}});
    node->OnAddToWatchList();
    select({{5, 1}, {2, 0}});
    node->OnAddToWatchList();
    ASSERT_EQ(watched.size(), 2);
    EXPECT_EQ(watched[0], QStringList{"NX765_3_Fault"});
    EXPECT_EQ(watched[1], (QStringList{"NX765_3_Code", "NX765_3_Last"}));

    // OPC UA: an empty list disables the entry and leaves its submenu empty;
    // a right click outside any cell shows no menu.
    bool shown = false;
    closeNextPopup(&shown);
    rightClick(view, QPoint(5, view->viewport()->height() - 2));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(node->opcuaAction()->menu()->actions().isEmpty());
    select({{0, 0}});
    view->setCurrentIndex(model->index(0, 0));
    closeNextPopup(&shown);
    rightClick(view, view->visualRect(model->index(0, 0)).center());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(node->opcuaAction()->isEnabled());
    EXPECT_TRUE(node->copyNameAction()->isEnabled());
    node->onCopyVarName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("NX765_3_Fault"));
    // Publishing sends "<GROUP>,<NAME>" of the selected rows.
    QList<QList<QString>> published;
    QObject::connect(b.station(), &CStation::NotifySendVarToOpcua, [&](QList<QString> e) { published << e; });
    select({{3, 0}, {0, 2}});
    node->OnSendToOPCUAList();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0], (QList<QString>{"VP_D_NX765_3,NX765_3_FAULT", "VP_D_NX765_3,NX765_3_COUNT"}));

    // Online: the values column shows and refreshes; no editor opens.
    goOnline(true);
    node->showOrHidePVField(true);
    EXPECT_FALSE(view->isColumnHidden(3));
    EXPECT_TRUE(view->isColumnHidden(4));
    b.station()->GroupMap().value("VP_D_NX765_3")->FindVarByName("NX765_3_Code")->SetOnlineValue("16#0042");
    node->RefreshOnlineValue();
    EXPECT_EQ(model->index(2, 3).data().toString(), QStringLiteral("16#0042"));
    EXPECT_EQ(delegate->createEditor(view->viewport(), option, model->index(0, 0)), nullptr);
    saveScreenshot(&main, QStringLiteral("hw_diagnose_page_online"));
}

TEST_F(Views, NoDiagnosisNoPage)
{
    CTstPaged plain;
    plain.init(QStringLiteral("PLAIN"));
    QTabWidget* tabs = open(&plain);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(plain.diagnoseView(), nullptr);
    EXPECT_EQ(plain.getCurrentSelectText(), QString());
    plain.showOrHidePVField(true);  // nothing to show
}

TEST(ComboCommit, OnlyAComboSenderIsCommitted)
{
    QStyledItemDelegate delegate;
    QComboBox combo;
    QLineEdit edit;
    int commits = 0, closes = 0;
    QObject::connect(&delegate, &QAbstractItemDelegate::commitData, [&](QWidget* w) { commits += w == &combo; });
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, [&](QWidget*, auto hint) {
        ++closes;
        EXPECT_EQ(hint, QAbstractItemDelegate::NoHint);
    });
    vp::hw::commitComboEditor(&delegate, &combo);
    vp::hw::commitComboEditor(&delegate, &edit);
    vp::hw::commitComboEditor(&delegate, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(closes, 1);
}


// The OPC UA entries of the diagnose menu: the submenu is the servers'
// list again on every right click (also outside a cell, where no menu
// shows); the entry is on offline for several rows, or for one row whose
// variable OPC UA can publish; publishing sends only such variables.
TEST_F(Views, OpcUaEntriesFollowTheServersAndTheRows)
{
    CTstPaged node2;
    node2.SetObjectID(4);
    node2.init(QStringLiteral("NX7S"));
    node2.CreateDiagnoseInfor();
    ASSERT_NE(node2.getDiagnose(), nullptr);
    ASSERT_NE(open(&node2, 1), nullptr);
    QTableView* view = node2.diagnoseView();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 2);  // a BOOL and a STRING

    hw->servers = {{QStringLiteral("OPCUA_Server_9"), true}, {QStringLiteral("OPCUA_Server_10"), false}};
    auto submenu = [&] {
        QStringList out;
        for (QAction* a : node2.opcuaAction()->menu()->actions())
            out << a->text() + (a->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
        return out;
    };
    const QStringList entries{QStringLiteral("OPCUA_Server_10-"), QStringLiteral("OPCUA_Server_9+")};
    bool shown = false;
    closeNextPopup(&shown);
    rightClick(view, QPoint(5, view->viewport()->height() - 2));
    EXPECT_FALSE(shown);
    EXPECT_EQ(submenu(), entries);
    // A second click builds the list again, not on top of the first.
    closeNextPopup(&shown);
    rightClick(view, QPoint(5, view->viewport()->height() - 2));
    EXPECT_EQ(submenu(), entries);

    auto clickWith = [&](QList<int> rows) {
        view->selectionModel()->clear();
        view->selectionModel()->setCurrentIndex(model->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
        for (int r : rows)
            view->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select);
        shown = false;
        closeNextPopup(&shown);
        rightClick(view, view->visualRect(model->index(rows.first(), 0)).center());
        EXPECT_TRUE(shown);
        return std::make_pair(node2.opcuaAction()->isEnabled(), node2.copyNameAction()->isEnabled());
    };
    struct Row {
        QList<int> rows;
        bool online;
        bool publish;
        bool copy;
    } rows[] = {
        {{0}, false, true, true},       // BOOL
        {{1}, false, false, true},      // STRING: OPC UA cannot publish it
        {{0, 1}, false, true, false},   // several rows
        {{0}, true, false, true},       // online
    };
    for (const Row& row : rows) {
        CAppGlobalFunc::SetOnlineProjectFlag(row.online ? 1 : 0);
        const auto state = clickWith(row.rows);
        EXPECT_EQ(state.first, row.publish) << row.rows.size() << row.online;
        EXPECT_EQ(state.second, row.copy) << row.rows.size() << row.online;
    }
    CAppGlobalFunc::SetOnlineProjectFlag(0);

    // Publishing both rows sends the BOOL only.
    QList<QList<QString>> published;
    QObject::connect(b.station(), &CStation::NotifySendVarToOpcua, [&](QList<QString> e) { published << e; });
    view->selectionModel()->clear();
    for (int r : {0, 1})
        view->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select);
    node2.OnSendToOPCUAList();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0], QList<QString>{QStringLiteral("VP_D_NX7S_4,S_4_ON")});
    // Only the STRING: nothing is sent.
    view->selectionModel()->clear();
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    node2.OnSendToOPCUAList();
    EXPECT_EQ(published.size(), 1);
    hw->servers.clear();
    qDeleteAll(main.area->subWindowList());
}

#include "tst_Views.moc"

// The project-state slots the pages call: a compile mark (also on a node not
// given its frame container yet: the station's container counts it) and a
// save mark, each with the flag given.
TEST_F(Views, ProjectStateSlots)
{
    // Compiled below a controller of the station, as every node is.
    auto* cpu = new CTstCpu;
    cpu->setFrameContainer(hw->frameContainer());
    hw->dataContainer()->addAModule(cpu->ObjectID(), cpu);
    node->setParent(cpu);
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(node->NeedCompile());
    node->setParent(nullptr);
    const uint before = hw->dataContainer()->logicChanges();
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    CAppGlobalFunc::SetCompileProjectFlag(1);
    node->onProjectCompile(true);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_TRUE(node->NeedCompile());
    EXPECT_EQ(hw->dataContainer()->logicChanges(), before + 1);
    node->onProjectChange(false);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
    node->onProjectChange();
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    node->onProjectCompile(false);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
}
