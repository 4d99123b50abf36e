// The channel tree view of the module pages: the names of the selected
// channel rows, the menu with its OPC UA lists, sending to a list, and the
// write dialog of a double click (offline, read-only, online).
#include "ModuleTestSupport.h"

#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <core/HWFactory.h>
#include <modules/CNRModule.h>
#include <modules/ChannelTree.h>
#include <modules/ModbusSlave.h>
#include <opcua/COPCUA_Server.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <base/Bytes.h>
#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/FakeLink.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTabWidget>

#include <memory>

using namespace vp::test;

// The OPC UA variable lists are the station's servers.
namespace {

// Columns of the channel tables of the module pages.
const QStringList kHeader{QStringLiteral("序号"), QStringLiteral("通道名称"), QStringLiteral("地址"),
                          QStringLiteral("类型"), QStringLiteral("初始值"), QStringLiteral("描述")};

QList<QStandardItem*> row(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (const QString& t : texts)
        items << new QStandardItem(t);
    return items;
}

QStringList texts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

struct ChannelTree : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        enter(cpu);
        port = new CTstPort(cpu);
        port->init(QStringLiteral("Ethernet"));
        enter(port);
        module = new CTstIo(cpu);
        module->init(QStringLiteral("BQ978"));
        enter(module);

        model = new QStandardItemModel;
        model->setHorizontalHeaderLabels(kHeader);
        group = new QStandardItem(QStringLiteral("输入通道"));
        model->appendRow(group);
        group->appendRow(row({"1", "M3_Ch_1", "%IX0.0", "BOOL", "FALSE", "Start"}));
        group->appendRow(row({"2", "M3_Ch_2", "%IX0.1", "BOOL", "FALSE", "Stop"}));
        group->appendRow(row({"3", "M3_Ch_3", "%ID4", "TIME", "T#0s", "Delay"}));
        group->appendRow(row({"4", "Spare", "%IX0.3", "BOOL", "FALSE", ""}));
        point(QStringLiteral("M3_CH_1"), 1);   // BOOL
        point(QStringLiteral("m3_ch_2"), 1);   // the row's case wins when sent
        point(QStringLiteral("M3_CH_3"), 33);  // a type OPC UA does not publish
        view = std::make_unique<CAutoExpandTreeView>(nullptr, module);
        view->setModel(model);
        view->resize(640, 260);
    }
    void TearDown() override
    {
        view.reset();
        delete model;
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::setOnlineAccess(0);
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    void point(const QString& name, qint8 type)
    {
        auto* p = new CPhysicalPointDB;
        p->SetName(name);
        p->SetTypeID(type);
        p->m_iModuleID = qint32(module->ObjectID());
        hw->GetPhyVars()->insert(name.toUpper(), p);
    }
    COPCUA_Server* server(const QString& name, bool supported)
    {
        auto* s = new COPCUA_Server(port);
        s->init(name);
        s->setServerActive(supported);  // a server switched off takes no variables
        enter(s);
        return s;
    }
    QModelIndex cell(int channel, int column) { return model->index(channel, column, group->index()); }
    void select(const QList<QModelIndex>& cells)
    {
        view->selectionModel()->clear();
        for (const QModelIndex& c : cells)
            view->selectionModel()->select(c, QItemSelectionModel::Select);
    }
    void mouse(QEvent::Type type, const QModelIndex& at)
    {
        const QPoint pos = view->visualRect(at).center();
        QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // A double click as the window system delivers it: press, release, the
    // double-click event, release.
    void doubleClick(const QModelIndex& at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
        secondClick(at);
    }
    // Only the double-click event and its release (no press before it).
    void secondClick(const QModelIndex& at)
    {
        mouse(QEvent::MouseButtonDblClick, at);
        mouse(QEvent::MouseButtonRelease, at);
    }

    InstallFixture install;  // the servers' certificate folder
    ProjectBuilder b;
    ScriptedUiHost ui;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstIo* module = nullptr;
    QStandardItemModel* model = nullptr;
    QStandardItem* group = nullptr;
    std::unique_ptr<CAutoExpandTreeView> view;
};

}  // namespace

TEST_F(ChannelTree, ShownExpandedWithOneNamePerRow)
{
    view->show();
    EXPECT_TRUE(view->isExpanded(group->index()));
    saveScreenshot(view.get(), QStringLiteral("hw_channel_tree"));
    EXPECT_EQ(view->nameColumn(), 1);
    EXPECT_EQ(view->descriptionColumn(), 5);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(view->hasMouseTracking());

    // Name, address and value of one channel: one name.
    QList<QStringList> watched;
    QObject::connect(view.get(), &CAutoExpandTreeView::sendVarListToWatchView,
                     [&](QStringList* names) { watched << *names; });
    select({cell(1, 1), cell(1, 2), cell(1, 4)});
    EXPECT_EQ(view->selectedVarNames(), QStringList{QStringLiteral("M3_Ch_2")});
    view->OnAddToWatchList();
    ASSERT_EQ(watched.size(), 1);
    EXPECT_EQ(watched[0], QStringList{QStringLiteral("M3_Ch_2")});
    view->onCopyVarName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("M3_Ch_2"));

    // Only group rows: no names, no menu, nothing sent.
    select({group->index(), model->index(0, 2)});
    EXPECT_TRUE(view->selectedVarNames().isEmpty());
    EXPECT_EQ(view->createChannelMenu(), nullptr);
    view->OnAddToWatchList();
    EXPECT_EQ(watched.size(), 1);

    // On the I/O map of a Modbus TCP slave device the name is column 2, the
    // description column 6.
    CModbusSlave_TCP slave;
    CModbusSlave_RTU rtu;
    CAutoExpandTreeView modbus(nullptr, &slave);
    EXPECT_EQ(CAutoExpandTreeView(nullptr, &rtu).nameColumn(), 2);
    EXPECT_EQ(modbus.nameColumn(), 2);
    EXPECT_EQ(modbus.descriptionColumn(), 6);
    CAutoExpandTreeView loose(nullptr, nullptr);
    EXPECT_EQ(loose.nameColumn(), 1);
}

TEST_F(ChannelTree, MenuWithTheOpcUaLists)
{
    const QString off = QStringLiteral(" (off)");
    select({cell(0, 1)});
    std::unique_ptr<QMenu> menu(view->createChannelMenu());
    ASSERT_TRUE(menu);
    // No OPC UA list: the entry is off and its submenu empty.
    EXPECT_EQ(texts(menu.get()), (QStringList{"复制变量名", "-", "添加监视", "-", "添加到OPCUA" + off}));
    EXPECT_TRUE(menu->actions().last()->menu()->actions().isEmpty());

    server(QStringLiteral("OPCUA_Server"), true);
    server(QStringLiteral("OPCUA_Old"), false);
    menu.reset(view->createChannelMenu());
    EXPECT_EQ(texts(menu.get()), (QStringList{"复制变量名", "-", "添加监视", "-", "添加到OPCUA"}));
    QMenu* sub = menu->actions().last()->menu();
    EXPECT_EQ(texts(sub), (QStringList{"OPCUA_Old_" + QString::number(hw->dataContainer()->modules().lastKey()) + off,
                                       "OPCUA_Server_" + QString::number(hw->dataContainer()->modules().lastKey() - 1)}));
    menu->popup(view->mapToGlobal(view->visualRect(cell(0, 1)).center()));
    sub->popup(menu->mapToGlobal(menu->actionGeometry(menu->actions().last()).topRight()));
    saveScreenshot(menu.get(), QStringLiteral("hw_channel_tree_menu"));
    saveScreenshot(sub, QStringLiteral("hw_channel_tree_menu_opcua"));
    sub->close();
    menu->close();

    // A point OPC UA does not publish, or a name that is no point: off.
    select({cell(2, 1)});
    menu.reset(view->createChannelMenu());
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    select({cell(3, 1)});
    menu.reset(view->createChannelMenu());
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    // Two names: publishable with a list; one name only copies.
    select({cell(0, 1), cell(3, 1)});
    menu.reset(view->createChannelMenu());
    EXPECT_EQ(texts(menu.get()), (QStringList{"复制变量名" + off, "-", "添加监视", "-", "添加到OPCUA"}));
    // Online: nothing is sent to a list.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    menu.reset(view->createChannelMenu());
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    CAppGlobalFunc::SetOnlineProjectFlag(0);

    // One name without a hardware container: no menu.
    b.station()->SetBaseDpContainer(nullptr);
    select({cell(0, 1)});
    EXPECT_EQ(view->createChannelMenu(), nullptr);
    b.station()->SetBaseDpContainer(hw);
}

TEST_F(ChannelTree, SendingToAnOpcUaList)
{
    QList<QList<QString>> published;
    QObject::connect(b.station(), &CStation::NotifySendVarToOpcua, [&](QList<QString> e) { published << e; });
    select({cell(1, 1), cell(1, 3), cell(0, 1), cell(2, 1), cell(3, 1), group->index()});
    view->OnSendToOPCUAList();
    ASSERT_EQ(published.size(), 1);
    const QString node = module->objectName();
    EXPECT_EQ(published[0], (QList<QString>{node + ",M3_Ch_2", node + ",M3_Ch_1"}));
    // The points follow the rows: name and comment.
    CPhysicalPointDB* p = hw->GetPhyVars()->value(QStringLiteral("M3_CH_2"));
    EXPECT_EQ(p->GetName(), QStringLiteral("M3_Ch_2"));
    EXPECT_EQ(p->GetComment(), QStringLiteral("Stop"));
    // Nothing publishable: nothing sent.
    select({cell(2, 1), cell(3, 1)});
    view->OnSendToOPCUAList();
    EXPECT_EQ(published.size(), 1);
}

TEST_F(ChannelTree, WriteDialogOnlyOnlineAndOncePerPress)
{
    view->show();
    TstMainWin win;
    // Offline (editing allowed): no dialog on a channel row.
    doubleClick(cell(0, 1));
    EXPECT_EQ(ui.records().size(), 0);
    // A group row: no dialog, and it stays expanded.
    win.editAllowed = false;
    doubleClick(group->index());
    EXPECT_TRUE(view->isExpanded(group->index()));
    EXPECT_EQ(ui.records().size(), 0);

    // Online with read-only access: the box, nothing else.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    CAppGlobalFunc::setOnlineAccess(1);
    ui.expectMessage(QStringLiteral("当前连接为只读权限，无法进行此操作！"), vp::ui::Ok);
    doubleClick(cell(0, 1));
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("提示"));

    // Online, editing not allowed: the write dialog of the row's point.
    CAppGlobalFunc::setOnlineAccess(2);
    CBaseDB* shown = nullptr;
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
        shown = static_cast<CDlgWriteVar*>(d)->variable();
        saveScreenshot(d, QStringLiteral("hw_channel_tree_write_dialog"));
        return int(QDialog::Rejected);
    });
    doubleClick(cell(0, 2));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(shown, hw->GetPhyVars()->value(QStringLiteral("M3_CH_1")));
    EXPECT_FALSE(view->writeAllowed());
    // Closed: a double click that comes without a press opens nothing.
    const int seen = ui.records().size();
    secondClick(cell(0, 2));
    EXPECT_EQ(ui.records().size(), seen);
    // After a press it does again; a row without a point opens none.
    mouse(QEvent::MouseButtonPress, cell(0, 1));
    EXPECT_TRUE(view->writeAllowed());
    doubleClick(cell(3, 1));
    EXPECT_EQ(ui.records().size(), seen);
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [](QDialog*) { return int(QDialog::Accepted); });
    doubleClick(cell(1, 1));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(view->writeAllowed());
}

namespace {

// The channel page of a PC-based I/O module of the sample catalog.
struct ChannelTreePCBased : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        registerTestNodes();
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        enter(cpu);
        port = new CTstPort(cpu);
        port->init(QStringLiteral("Ethernet"));
        enter(port);
        module = qobject_cast<CNRModule*>(HWCreateObject("CBQ_978", cpu));
        ASSERT_TRUE(module);
        module->init(module->getModuleName());
        module->setModuleFileName();
        enter(module);
        module->AllocInOutMem();
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::setOnlineAccess(0);
        ModuleStation::TearDown();
    }
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CNRModule* module = nullptr;
    ScriptedUiHost ui;
};

}  // namespace

TEST_F(ChannelTreePCBased, TheChannelPageIsTheChannelTree)
{
    TstMainWin win;
    QTabWidget tabs;
    tabs.resize(900, 520);
    ASSERT_TRUE(module->onOpenModule(&tabs, QString(), -1));
    auto* view = qobject_cast<CAutoExpandTreeView*>(module->channelTreeView());
    ASSERT_TRUE(view);
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    ASSERT_TRUE(model);
    QStandardItem* top = model->item(0);
    ASSERT_TRUE(top);
    ASSERT_GE(top->rowCount(), 2);
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.widget(i)->isAncestorOf(view)) {
            tabs.setCurrentIndex(i);
            tabs.show();
            saveScreenshot(&tabs, QStringLiteral("hw_channel_tree_pcbased"));
        }
    EXPECT_TRUE(view->isExpanded(top->index()));
    EXPECT_EQ(view->nameColumn(), 1);

    // The name, type and address cells of one channel give its name once.
    const QString first = top->child(0, 1)->text();
    view->selectionModel()->clear();
    for (int column : {1, 2, 3})
        view->selectionModel()->select(top->child(0, column)->index(), QItemSelectionModel::Select);
    EXPECT_EQ(view->selectedVarNames(), QStringList{first});
    // The module's row alone: no names, no menu.
    view->selectionModel()->clear();
    view->selectionModel()->select(top->index(), QItemSelectionModel::Select);
    EXPECT_EQ(view->createChannelMenu(), nullptr);

    // The station's OPC UA server is the submenu's list.
    auto* server = new COPCUA_Server(port);
    server->init(QStringLiteral("OPCUA_Server"));
    enter(server);
    view->selectionModel()->clear();
    view->selectionModel()->select(top->child(1, 1)->index(), QItemSelectionModel::Select);
    std::unique_ptr<QMenu> menu(view->createChannelMenu());
    ASSERT_TRUE(menu);
    QMenu* sub = menu->actions().last()->menu();
    ASSERT_TRUE(sub);
    EXPECT_EQ(texts(sub), QStringList{server->DisplayName()});

    // Offline: a double click edits, it never writes; online read-only: the box.
    const QPoint at = view->visualRect(top->child(0, 1)->index()).center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(ui.records().isEmpty());
    win.editAllowed = false;
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    CAppGlobalFunc::setOnlineAccess(1);
    ui.expectMessage(QStringLiteral("当前连接为只读权限，无法进行此操作！"), vp::ui::Ok);
    QMouseEvent again(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &again);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().size(), 1);
}

namespace {

// The same module's pages with the workbench online on a controller that
// FakeLink plays: read-only and writing logins, the channel values.
struct ChannelTreeOnline : ChannelTreePCBased {
    void SetUp() override
    {
        ChannelTreePCBased::SetUp();
        if (HasFatalFailure())
            return;
        b.station()->SetBaseCplContainer(&cpl);
        COnlineContainer::SetImageIdentitySource([](quint32& id) {
            id = 7;
            return true;
        });
        // Every variable is read under its own name, one byte each (BOOL).
        COnlineContainer::SetAddressBuilder([](CBaseDB* var, vp::online::VarAddress& out, QString&) {
            out.descriptor = var->GetName().toUpper().toLatin1();
            out.size = 1;
            return true;
        });
        b.station()->CommDefaults().address = 0xC0A80A02;
        b.station()->CommDefaults().port = 1200;
        win.resize(900, 520);
        win.show();
    }
    void TearDown() override
    {
        win.area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        goOffline();
        COnlineContainer::SetLinkFactory({});
        COnlineContainer::SetImageIdentitySource({});
        COnlineContainer::SetAddressBuilder({});
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        b.station()->SetBaseCplContainer(nullptr);
        ChannelTreePCBased::TearDown();
    }
    // Logs in with the access level the controller grants (1 read only).
    void goOnline(int access)
    {
        goOffline();
        link->grantedAccess = access;
        COnlineContainer::SetLinkFactory(FakeLink::factoryFor(link));
        vp::ByteWriter identity;
        identity.u32le(7);
        link->reply(vp::online::Service::ReadIdentity, FakeLink::ok(identity.take()));
        online = COnlineContainer::GetInstance();
        b.station()->SetBaseOnlineContainer(online);
        ASSERT_EQ(online->GoOnline(), 1);
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        win.editAllowed = false;
    }
    void goOffline()
    {
        if (online) {
            online->GoOffline();
            b.station()->SetBaseOnlineContainer(nullptr);
            COnlineContainer::ReleaseInstance();
            online = nullptr;
        }
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        win.editAllowed = true;
    }
    // The module's pages in their own window, the channel page current.
    QTabWidget* openChannelPage()
    {
        if (!module->onOpenModule(nullptr, QString(), -1))
            return nullptr;
        QMdiSubWindow* sub = win.area->activeSubWindow();
        auto* tabs = sub ? qobject_cast<QTabWidget*>(sub->widget()) : nullptr;
        if (!tabs)
            return nullptr;
        // What the hardware work window connects.
        QObject::connect(tabs, &QTabWidget::currentChanged, module, &CUnknown::onTabSheetChange);
        tabs->setCurrentIndex(2);
        return tabs;
    }
    void doubleClick(QTreeView* view, const QModelIndex& at)
    {
        const QPoint pos = view->visualRect(at).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
    }
    // The controller's answer to the next read of the list: one BOOL per
    // entry, true for the names given.
    void serve(const QStringList& on)
    {
        vp::ByteWriter w;
        w.u16le(0x1111);
        w.u16le(0);
        w.u32le(0);
        w.u16le(0);
        for (CBaseDB* var : CAppGlobalFunc::GetOnlineMonitorList()) {
            w.u8(1);
            w.u8(on.contains(var->GetName().toUpper()) ? 1 : 0);
        }
        link->reply(vp::online::Service::ReadVarList, FakeLink::ok(w.take()));
    }

    TstMainWin win;
    FakeCplContainer cpl;
    std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
    COnlineContainer* online = nullptr;
};

}  // namespace

TEST_F(ChannelTreeOnline, NoWriteDialogOfflineOrReadOnlyTheDialogWhenWriting)
{
    QTabWidget* tabs = openChannelPage();
    ASSERT_TRUE(tabs);
    auto* view = qobject_cast<CAutoExpandTreeView*>(module->channelTreeView());
    ASSERT_TRUE(view);
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    QStandardItem* top = model->item(0);
    const QModelIndex first = top->child(0, 3)->index();
    const QString name = top->child(0, 1)->text();

    // Offline: a double click never writes.
    doubleClick(view, first);
    EXPECT_TRUE(ui.records().isEmpty());

    // Logged in read-only: the box, and nothing else.
    ASSERT_NO_FATAL_FAILURE(goOnline(1));
    EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 1);
    ui.expectMessage(QStringLiteral("当前连接为只读权限，无法进行此操作！"), vp::ui::Ok);
    doubleClick(view, first);
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
    // The access is checked before the row: a group row gets the box too,
    // and never a dialog.
    ui.expectMessage(QStringLiteral("当前连接为只读权限，无法进行此操作！"), vp::ui::Ok);
    doubleClick(view, top->index());
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().size(), 2);

    // Logged in to write: the write dialog of the row's point.
    ASSERT_NO_FATAL_FAILURE(goOnline(6));
    CBaseDB* shown = nullptr;
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
        shown = static_cast<CDlgWriteVar*>(d)->variable();
        saveScreenshot(d, QStringLiteral("hw_channel_tree_pcbased_write_dialog"));
        return int(QDialog::Rejected);
    });
    doubleClick(view, first);
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, hw->GetPhyVars()->value(name.toUpper()));
}

TEST_F(ChannelTreeOnline, TheChannelPageShowsTheControllersValues)
{
    ASSERT_NO_FATAL_FAILURE(goOnline(6));
    QTabWidget* tabs = openChannelPage();
    ASSERT_TRUE(tabs);
    QTreeView* view = module->channelTreeView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isColumnHidden(4));  // online: the value column shows
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    QStandardItem* top = model->item(0);
    // The channel page registered its channels' points on the controller.
    ASSERT_EQ(CAppGlobalFunc::GetOnlineMonitorList().size(), top->rowCount());
    EXPECT_EQ(online->ReadListSize(), top->rowCount());
    const QString second = top->child(1, 1)->text().toUpper();
    serve({second});
    ASSERT_TRUE(online->RefreshOnlineValues());
    module->RefreshOnlineValue();  // what the hardware work window does on each refresh
    EXPECT_EQ(top->child(0, 4)->text(), QStringLiteral("FALSE"));
    EXPECT_EQ(top->child(1, 4)->text(), QStringLiteral("TRUE"));
    QApplication::processEvents();
    saveScreenshot(win.area->activeSubWindow(), QStringLiteral("hw_channel_tree_pcbased_online"));

    // Another page: the channels leave the list.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(online->ReadListSize(), 0);
}

