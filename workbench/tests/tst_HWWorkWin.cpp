// The hardware work window over a stub node of the fake hardware tree:
// editable state, online refresh, and the jumps of find results and errors
// to a page, a row and a cell; the jump of a POWERLINK coupler's find hit
// to the channel cell it names; the channel pages of a POWERLINK coupler, a
// DP slave, a Modbus device, a CANopen slave and a PC-based module online in
// the window.

#include "workwin/CHWWorkWin.h"

#include "CanOpenTestSupport.h"
#include "ModbusTestSupport.h"
#include "PCBasedTestSupport.h"
#include "PowerlinkTestSupport.h"

#include <projdata/CPhysicalPointDB.h>
#include <projdata/Messages.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

namespace {

constexpr int kBothTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;

struct HwWindow {
    vp::test::HwTestTree hardware;
    vp::test::CTstPagedIo* node = nullptr;
    CHWWorkWin win{nullptr, QStringLiteral("NX771C")};

    HwWindow()
    {
        node = hardware.add<vp::test::CTstPagedIo>(hardware.bus);
        node->SetDisplayName(QStringLiteral("NX771C"));
        node->setModuleName(QStringLiteral("NX771C"));
        win.SetHWObject(node);
        win.resize(640, 480);
        win.show();
        QApplication::setActiveWindow(&win);
    }
    QWidget* page(int i) const { return win.tabWidget()->widget(i); }
    QTableView* table() const { return page(0)->findChild<QTableView*>(); }
    QTreeView* tree() const { return qobject_cast<QTreeView*>(page(1)); }
    CFind findAt(int page, int row, int column, const QString& module = QStringLiteral("nx771c")) const
    {
        CFind find;
        find.SetAncillaryInfo(module);
        find.GetElementPosition().SetHWElementID(qint32((quint32(quint16(page)) << 16) | node->ObjectID()));
        find.GetElementPosition().SetSTRowNOAndColumnNO(short(row), short(column));
        return find;
    }
};

}  // namespace

TEST(HWWorkWin, LoadBuildsTheNodesPagesAndFollowsItsTabs)
{
    HwWindow h;
    EXPECT_EQ(h.win.getWinType(), 22);
    EXPECT_TRUE(h.win.load());
    EXPECT_EQ(h.node->calls.first(), QStringLiteral("onOpenModule  -1"));
    ASSERT_EQ(h.win.tabWidget()->count(), 2);
    EXPECT_TRUE(h.win.tabWidget()->styleSheet().contains(QLatin1String("rgb(69, 187, 217)")));
    h.win.tabWidget()->setCurrentIndex(1);
    EXPECT_EQ(h.node->count(QStringLiteral("onTabSheetChange 1")), 1);
    EXPECT_TRUE(h.win.UpdateParmEnabled());
    EXPECT_EQ(h.node->calls.filter(QStringLiteral("UpdateParmEnabledSpecific")).size(), 2);
    EXPECT_EQ(h.win.GetSelectString(), QStringLiteral("Stub.Sel"));
    h.win.find(QStringLiteral("AI"), 1, 0, true);
    EXPECT_EQ(h.node->calls.last(), QStringLiteral("find AI 1 0 1"));
    vp::test::saveScreenshot(&h.win, QStringLiteral("workbench_workwin_hardware"));

    // Without a node nothing is built.
    CHWWorkWin bare(nullptr, QStringLiteral("X"));
    EXPECT_FALSE(bare.load());
    EXPECT_FALSE(bare.UpdateParmEnabled());
    EXPECT_TRUE(bare.GetSelectString().isEmpty());
}

TEST(HWWorkWin, SetEditedSwitchesEveryInputAndCellWidget)
{
    HwWindow h;
    ASSERT_TRUE(h.win.load());
    QWidget* p0 = h.page(0);
    auto* grid = p0->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    QWidget* cell = grid->cellWidget(0, 1);
    ASSERT_NE(cell, nullptr);
    const QList<QWidget*> inputs{p0->findChild<QPushButton*>(), p0->findChild<QSpinBox*>(),
                                 p0->findChild<QCheckBox*>(),   p0->findChild<QLineEdit*>(),
                                 cell};
    for (const bool editable : {false, true}) {
        h.win.setEdited(editable);
        EXPECT_EQ(h.node->calls.last(), editable ? QStringLiteral("setEdited true") : QStringLiteral("setEdited false"));
        for (QWidget* w : inputs)
            EXPECT_EQ(w->isEnabled(), editable) << w->metaObject()->className() << editable;
        const int triggers = editable ? kBothTriggers : 0;
        EXPECT_EQ(int(h.table()->editTriggers()), triggers);
        EXPECT_EQ(int(h.tree()->editTriggers()), triggers);
        EXPECT_EQ(int(grid->editTriggers()), triggers);
    }
}

TEST(HWWorkWin, OnlineRefreshWaitsForTheShowFlag)
{
    HwWindow h;
    h.win.refreshRTValue();
    EXPECT_EQ(h.node->count(QStringLiteral("RefreshOnlineValue")), 0);
    h.win.setShow(true);
    h.win.refreshRTValue();
    EXPECT_EQ(h.node->count(QStringLiteral("RefreshOnlineValue")), 1);
    h.win.showRTValueField(true);
    h.win.collectVarsForOnline();
    h.win.removeVarsFromOnlie();
    EXPECT_EQ(h.node->calls.mid(h.node->calls.size() - 4),
              QStringList({QStringLiteral("showOrHidePVField true"), QStringLiteral("RefreshOnlineValue"),
                           QStringLiteral("collectVarsForOnline"), QStringLiteral("removeVarsFromOnlie")}));
}

TEST(HWWorkWin, FindResultsAndErrorsSelectPageRowAndCell)
{
    HwWindow h;
    ASSERT_TRUE(h.win.load());
    h.win.tabWidget()->setCurrentIndex(0);
    // Pages outside, another node, another module: nothing changes.
    for (CFind find : {h.findAt(-1, 2, 1), h.findAt(2, 2, 1), h.findAt(1, 2, 1, QStringLiteral("NX700"))}) {
        h.win.LocateFindResult(&find);
        EXPECT_EQ(h.win.tabWidget()->currentIndex(), 0);
        EXPECT_FALSE(h.table()->currentIndex().isValid());
    }
    // The tree page: the item numbered by the row, found at any depth.
    CFind inTree = h.findAt(1, 4, 2);
    h.win.LocateFindResult(&inTree);
    EXPECT_EQ(h.win.tabWidget()->currentIndex(), 1);
    const QModelIndex current = h.tree()->currentIndex();
    EXPECT_EQ(current.data().toString(), QStringLiteral("值4"));
    EXPECT_EQ(current.parent().data().toString(), QStringLiteral("2"));
    // The table page: row and column as given.
    CFind inTable = h.findAt(0, 3, 2);
    h.win.LocateFindResult(&inTable);
    EXPECT_EQ(h.win.tabWidget()->currentIndex(), 0);
    EXPECT_EQ(h.table()->currentIndex().data().toString(), QStringLiteral("3,2"));
    vp::test::saveScreenshot(&h.win, QStringLiteral("workbench_workwin_hardware_located"));

    // An error of the node selects column 1 of its row; of another node,
    // nothing.
    for (const bool ours : {false, true}) {
        CError error;
        error.SetAuxiliaryInfo(ours ? QStringLiteral("nx771c") : QStringLiteral("NX700"));
        error.GetElementPosition().SetHWElementID(qint32(h.node->ObjectID()));
        error.GetElementPosition().SetSTRowNOAndColumnNO(4, 0);
        h.win.LocateError(&error);
        EXPECT_EQ(h.table()->currentIndex().data().toString(),
                  ours ? QStringLiteral("4,1") : QStringLiteral("3,2"));
    }
}

namespace {

// The hardware suites' station with a POWERLINK master and its couplers.
struct CouplerWindow : vp::test::PLPages {};

}  // namespace

// The coupler's channel hit, as the find reports it, opens the channel tab
// in the coupler's window and selects the channel's cell of the field found,
// with and without a diagnosis page before the tab.
TEST_F(CouplerWindow, AChannelHitSelectsTheCellItWasFoundIn)
{
    for (const bool diagnosis : {false, true}) {
        SCOPED_TRACE(diagnosis ? "with a diagnosis page" : "without a diagnosis page");
        CNX780C* c = coupler(diagnosis ? QStringLiteral("3") : QStringLiteral("4"));
        ASSERT_NE(c, nullptr);
        if (diagnosis)
            c->CreateDiagnoseInfor(QString());
        CHWWorkWin window(nullptr, c->getModuleName());
        window.SetHWObject(c);
        window.resize(640, 480);
        window.show();
        ASSERT_TRUE(window.load());
        ASSERT_NE(c->channelView(), nullptr);
        QList<CFind> hits;
        const auto connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow,
                                                 [&hits](CDisplayInfo& info) {
                                                     if (CFind* f = info.getCFind())
                                                         hits << *f;
                                                 });
        const QPWChannel* w = c->channels().at(3);
        struct Row {
            QString text;
            int column;
        };
        for (const Row& row : {Row{w->name, 1}, Row{w->address, 3}}) {
            hits.clear();
            window.find(row.text, 1, 1, true);
            ASSERT_EQ(hits.size(), 1) << row.text.toStdString();
            window.tabWidget()->setCurrentIndex(0);
            c->channelView()->setCurrentIndex(QModelIndex());
            window.LocateFindResult(&hits.first());
            EXPECT_EQ(window.tabWidget()->currentWidget(), c->channelView());
            const QModelIndex at = c->channelView()->currentIndex();
            ASSERT_TRUE(at.isValid()) << row.text.toStdString();
            EXPECT_EQ(at.column(), row.column);
            EXPECT_EQ(at.sibling(at.row(), 0).data().toString(), QString::number(w->channelNo));
            EXPECT_EQ(at.data().toString(), row.text);
        }
        if (diagnosis)
            vp::test::saveScreenshot(&window, QStringLiteral("workbench_workwin_coupler_channel_located"));
        QObject::disconnect(connection);
    }
}

namespace {

// A module's channel page online: the module, the channels it registers,
// its channel view, the points' values as the online layer reads them, and
// what the rows show after the refresh and after going offline.
struct OnlinePage {
    std::function<CModule*()> make;
    int registered;
    std::function<QTreeView*(CModule*)> view;
    std::function<void(CModule*)> setValues;
    std::function<void(CModule*)> shown;
    // Still online, with the window: what else the main window or the user
    // does there (none when empty).
    std::function<void(CModule*, CHWWorkWin*)> online;
    // After going offline; the window is there for a last page change.
    std::function<void(CModule*, CHWWorkWin*)> hidden;
    const char* shot;
    QString title = QStringLiteral("通道");
    int column = 4;  // the online values
};

// The user's click on the tab of the page that holds the widget.
void showPageOf(QTabWidget* tabs, QWidget* widget)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) == widget || tabs->widget(i)->isAncestorOf(widget))
            tabs->setCurrentIndex(i);
}

CPhysicalPointDB* pointOf(QHWContainer* hw, const QString& channel)
{
    return hw->GetPhyVars()->value(channel.toUpper());
}

// The page in the module's hardware work window, as the main window runs
// the window: opened while online it shows the online column, the user's
// change to the channel page registers the channels, the main window's
// refresh writes their values into the rows, leaving online gives them back
// and hides the column again.
void runOnlinePage(vp::test::TstMainWin* main, QHWContainer* hw, const OnlinePage& page)
{
    CModule* node = page.make();
    ASSERT_NE(node, nullptr);
    // Online: the main window allows no edit; it opens the node's window as
    // it opens every hardware window.
    main->editAllowed = false;
    auto* window = new CHWWorkWin(nullptr, node->DisplayName());
    window->SetHWObject(node);
    ASSERT_TRUE(window->ShowObjectPages(-1));
    window->setEdited(false);
    window->setShow(true);
    // The sub-window takes the work window's title, the node's display
    // name, by which the node's page tests find it.
    QMdiSubWindow* sub = main->area->addSubWindow(window);
    ASSERT_EQ(sub->windowTitle(), node->DisplayName());
    sub->resize(760, 520);
    sub->show();
    main->area->setActiveSubWindow(sub);
    window->showRTValueField(true);
    QTreeView* view = page.view(node);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isColumnHidden(page.column));

    // The user opens the channel page.
    showPageOf(window->tabWidget(), view);
    ASSERT_EQ(node->getActiveTabSheet(), page.title);
    EXPECT_EQ(node->registeredChannelVars(), page.registered);
    const QList<CPhysicalPointDB*> points = hw->GetPhyVars()->values();
    int watched = 0;
    for (const CPhysicalPointDB* p : points)
        watched += p->GetOnlineRefNum() == 1 ? 1 : 0;
    EXPECT_EQ(watched, page.registered);

    // The online layer has read the values; the main window refreshes.
    page.setValues(node);
    window->refreshRTValue();
    page.shown(node);
    vp::test::saveScreenshot(window->tabWidget(), QLatin1String(page.shot));
    if (page.online)
        page.online(node, window);

    // Offline again: the registrations go back, the column hides.
    window->removeVarsFromOnlie();
    for (const CPhysicalPointDB* p : points)
        EXPECT_EQ(p->GetOnlineRefNum(), 0) << p->GetName().toStdString();
    window->showRTValueField(false);
    EXPECT_TRUE(view->isColumnHidden(page.column));
    page.hidden(node, window);
    delete sub;
    main->editAllowed = true;
}

// The hardware suites' station with a DP master and its slaves.
struct DPSlaveWindow : vp::test::DPStation {
    vp::test::ScriptedUiHost ui;
    std::unique_ptr<vp::test::TstMainWin> win;
    void SetUp() override
    {
        DPStation::SetUp();
        win = std::make_unique<vp::test::TstMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        DPStation::TearDown();
    }
};

// The hardware suites' station with Modbus masters and their devices.
struct ModbusDeviceWindow : vp::test::ModbusViewStation {
    std::unique_ptr<vp::test::TstMainWin> win;
    void SetUp() override
    {
        ModbusViewStation::SetUp();
        win = std::make_unique<vp::test::TstMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        ModbusViewStation::TearDown();
    }
};

// The hardware suites' station with a CANopen master and its slaves.
struct CanOpenSlaveWindow : vp::test::CanOpenStation {
    vp::test::ScriptedUiHost ui;
    std::unique_ptr<vp::test::TstMainWin> win;
    void SetUp() override
    {
        CanOpenStation::SetUp();
        registerDemo();
        win = std::make_unique<vp::test::TstMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        CanOpenStation::TearDown();
    }
};

// The hardware suites' station with the PC-based test layout.
struct PCBasedWindow : vp::test::PCBasedStation {
    std::unique_ptr<vp::test::TstMainWin> win;
    void SetUp() override
    {
        PCBasedStation::SetUp();
        win = std::make_unique<vp::test::TstMainWin>();
    }
    void TearDown() override
    {
        win.reset();
        PCBasedStation::TearDown();
    }
};

}  // namespace

TEST_F(CouplerWindow, TheChannelPageOnline)
{
    runOnlinePage(win, hw,
                  {[this]() -> CModule* { return coupler(QStringLiteral("3")); }, 5,
                   [](CModule* m) -> QTreeView* { return static_cast<CNX780C*>(m)->channelView(); },
                   [this](CModule* m) {
                       auto* c = static_cast<CNX780C*>(m);
                       CPhysicalPointDB* word = pointOf(hw, c->channels().at(3)->name);
                       word->SetOnlineValue(QStringLiteral("12"));
                       word->SetDebugVar(true);
                       word->SetDebugValue(QStringLiteral("34"));
                       CPhysicalPointDB* manual = pointOf(hw, c->channels().at(0)->name);
                       manual->SetOnlineValue(QStringLiteral("TRUE"));
                       manual->SetManu(true);
                   },
                   [](CModule* m) {
                       QStandardItem* group = static_cast<CNX780C*>(m)->channelModel()->item(0);
                       EXPECT_EQ(group->child(3, 4)->text(), QStringLiteral("12<34>"));
                       EXPECT_EQ(group->child(3, 4)->foreground().color(), QColor(0, 192, 192));
                       EXPECT_EQ(group->child(0, 4)->text(), QStringLiteral("TRUE"));
                       EXPECT_EQ(group->child(0, 1)->foreground().color(), COptionsInfo::GetClrManualVar());
                   },
                   {},
                   [](CModule* m, CHWWorkWin*) {
                       QStandardItem* group = static_cast<CNX780C*>(m)->channelModel()->item(0);
                       EXPECT_EQ(group->child(3, 4)->foreground().color(), QColor(Qt::black));
                       EXPECT_EQ(group->child(0, 1)->foreground().color(), QColor(Qt::black));
                   },
                   "powerlink_coupler_online"});
}

TEST_F(DPSlaveWindow, TheChannelPageOnline)
{
    runOnlinePage(win.get(), hw,
                  {[this]() -> CModule* {
                       CDPModule* m = slave("CNX965C", QStringLiteral("2"));
                       m->CreateDiagnoseInfor(QString());
                       return m;
                   },
                   16, [](CModule* m) -> QTreeView* { return static_cast<CDPModule*>(m)->channelView(); },
                   [this](CModule* m) {
                       CPhysicalPointDB* bit = pointOf(hw, static_cast<CDPModule*>(m)->channelMap().value(2)->name);
                       bit->SetOnlineValue(QStringLiteral("TRUE"));
                       bit->SetManu(true);
                   },
                   [](CModule* m) {
                       QStandardItem* value = static_cast<CDPModule*>(m)->channelModel()->item(0)->child(1, 4);
                       EXPECT_EQ(value->text(), QStringLiteral("TRUE"));
                       EXPECT_EQ(value->foreground().color(), COptionsInfo::GetClrManualVar());
                   },
                   {},
                   [](CModule* m, CHWWorkWin*) {
                       QStandardItem* value = static_cast<CDPModule*>(m)->channelModel()->item(0)->child(1, 4);
                       EXPECT_EQ(value->foreground().color(), QColor(Qt::black));
                   },
                   "dp_channels_online"});
}

// The I/O map of a Modbus device: forced and debug values in colour, the
// marks of the rows, black again once offline; another page takes no values.
TEST_F(ModbusDeviceWindow, TheChannelPageOnline)
{
    const auto pointsOf = [this](CModule* m) {
        const CModbusOrder* regs = static_cast<CModbusSlave_TCP*>(m)->orders().at(0);
        return QPair<CPhysicalPointDB*, CPhysicalPointDB*>{pointOf(hw, regs->channels.at(0)->name),
                                                           pointOf(hw, regs->channels.at(1)->name)};
    };
    const auto group = [](CModule* m) {
        return static_cast<CModbusSlave_TCP*>(m)->commandTable()->getChannelModel()->item(0);
    };
    OnlinePage page{[this]() -> CModule* {
                        writeCatalogFile(QStringLiteral("DiagnoseCfg.xml"), vp::test::diagnoseCfg(40, vp::test::kStatus));
                        return deviceFive();
                    },
                    11, [](CModule* m) -> QTreeView* { return static_cast<CModbusSlave_TCP*>(m)->ioMapView(); },
                    [&](CModule* m) {
                        const auto [forced, debug] = pointsOf(m);
                        forced->SetOnlineValue(QStringLiteral("12"));
                        forced->SetManu(true);
                        debug->SetOnlineValue(QStringLiteral("1"));
                        debug->SetDebugVar(true);
                        debug->SetDebugValue(QStringLiteral("0"));
                        auto* d = static_cast<CModbusSlave_TCP*>(m);
                        d->ioMapView()->resize(900, 600);
                        d->ioMapView()->expandAll();
                    },
                    [&](CModule* m) {
                        auto* d = static_cast<CModbusSlave_TCP*>(m);
                        QStandardItemModel* model = d->commandTable()->getChannelModel();
                        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("MODBUS地址"));
                        EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("在线值"));
                        QStandardItem* g = group(m);
                        EXPECT_EQ(g->child(0, 5)->text(), QStringLiteral("12"));
                        EXPECT_EQ(g->child(0, 2)->foreground().color(), COptionsInfo::GetClrManualVar());
                        EXPECT_EQ(g->child(1, 5)->text(), QStringLiteral("1<0>"));
                        EXPECT_EQ(g->child(1, 5)->foreground().color(), QColor(0, 192, 192));
                        EXPECT_EQ(d->markedRows().value(pointsOf(m).second->GetName().toUpper()), 1);
                        EXPECT_TRUE(d->refreshIOMapValue(g->child(0, 0)->index()));
                        EXPECT_FALSE(d->refreshIOMapValue(g->child(1, 0)->index()));
                        EXPECT_FALSE(d->refreshIOMapValue(QModelIndex()));
                    },
                    {},
                    [&](CModule* m, CHWWorkWin* window) {
                        auto* d = static_cast<CModbusSlave_TCP*>(m);
                        QStandardItem* g = group(m);
                        EXPECT_EQ(g->child(0, 2)->foreground().color(), QColor(0, 0, 0));
                        EXPECT_EQ(g->child(1, 5)->foreground().color(), QColor(0, 0, 0));
                        EXPECT_EQ(d->markedRows().value(pointsOf(m).second->GetName().toUpper()), 0);
                        g->child(1, 2)->setForeground(QColor(1, 2, 3));
                        window->showRTValueField(false);  // nothing marked: nothing changes
                        EXPECT_EQ(g->child(1, 2)->foreground().color(), QColor(1, 2, 3));
                        // Another page: no refresh.
                        window->tabWidget()->setCurrentIndex(0);
                        pointsOf(m).first->SetOnlineValue(QStringLiteral("13"));
                        window->refreshRTValue();
                        EXPECT_EQ(g->child(0, 5)->text(), QStringLiteral("12"));
                        EXPECT_EQ(d->registeredChannelVars(), 0);
                    },
                    "modbus_slave_io_map_online", QStringLiteral("从站I/O映射"), 5};
    runOnlinePage(win.get(), hw, page);
}

// The I/O map of a CANopen slave: values in the colour of forced and debug
// points, black again once offline.
TEST_F(CanOpenSlaveWindow, TheChannelPageOnline)
{
    OnlinePage page{[this]() -> CModule* { return configured(); }, 3,
                    [](CModule* m) -> QTreeView* { return static_cast<CCanOpenSlave*>(m)->channelView(); },
                    [this](CModule* m) {
                        auto* s = static_cast<CCanOpenSlave*>(m);
                        CPhysicalPointDB* forced = pointOf(hw, s->channel(1)->name);
                        forced->SetOnlineValue(QStringLiteral("TRUE"));
                        forced->SetManu(true);
                        CPhysicalPointDB* debug = pointOf(hw, s->channel(3)->name);
                        debug->SetOnlineValue(QStringLiteral("7"));
                        debug->SetDebugVar(true);
                        debug->SetDebugValue(QStringLiteral("9"));
                    },
                    [](CModule* m) {
                        QStandardItemModel* model = static_cast<CCanOpenSlave*>(m)->channelModel();
                        QStandardItem* outputs = model->item(0);
                        EXPECT_EQ(outputs->child(0, 5)->text(), QStringLiteral("TRUE"));
                        EXPECT_EQ(outputs->child(0, 2)->foreground().color(), COptionsInfo::GetClrManualVar());
                        EXPECT_EQ(outputs->child(0, 5)->foreground().color(), COptionsInfo::GetClrManualVar());
                        QStandardItem* inputs = model->item(1);
                        EXPECT_EQ(inputs->child(0, 5)->text(), QStringLiteral("7<9>"));
                        EXPECT_EQ(inputs->child(0, 5)->foreground().color(), QColor(0, 192, 192));
                    },
                    {},
                    [](CModule* m, CHWWorkWin*) {
                        QStandardItemModel* model = static_cast<CCanOpenSlave*>(m)->channelModel();
                        EXPECT_EQ(model->item(0)->child(0, 2)->foreground().color(), QColor(0, 0, 0, 255));
                        EXPECT_EQ(model->item(0)->child(0, 5)->foreground().color(), QColor(0, 0, 0, 255));
                        EXPECT_EQ(model->item(1)->child(0, 5)->foreground().color(), QColor(0, 0, 0, 255));
                    },
                    "canopen_slave_io_map_online", QStringLiteral("从站I/O映射"), 5};
    runOnlinePage(win.get(), hw, page);
}

// The channel page of a PC-based module: debug and forced values in colour;
// the channels registered once, only while their page is the current one.
TEST_F(PCBasedWindow, TheChannelPageOnline)
{
    struct Cell {
        int row;
        QString value;
        QColor colour;
    };
    const QList<Cell> cells{{0, QStringLiteral("TRUE<FALSE>"), QColor(0, 192, 192)},
                            {2, QStringLiteral("77"), COptionsInfo::GetClrManualVar()},
                            {3, QStringLiteral("5"), QColor(Qt::black)}};
    const auto point = [this](CModule* m, quint16 no) {
        return pointOf(hw, static_cast<CNRModule*>(m)->channels().value(no)->name);
    };
    const auto top = [](CModule* m) {
        return qobject_cast<QStandardItemModel*>(static_cast<CNRModule*>(m)->channelTreeView()->model())->item(0);
    };
    OnlinePage page{
        [this]() -> CModule* {
            CUnknown* bus = busMaster();
            return bus ? module(QStringLiteral("TST-LAYOUT"), bus) : nullptr;
        },
        6, [](CModule* m) -> QTreeView* { return static_cast<CNRModule*>(m)->channelTreeView(); },
        [&](CModule* m) {
            CPhysicalPointDB* debug = point(m, 1);
            debug->SetDebugVar(true);
            debug->SetOnlineValue(QStringLiteral("TRUE"));
            debug->SetDebugValue(QStringLiteral("FALSE"));
            CPhysicalPointDB* manual = point(m, 3);
            manual->SetManu(true);
            manual->SetOnlineValue(QStringLiteral("77"));
            point(m, 4)->SetOnlineValue(QStringLiteral("5"));
        },
        [&](CModule* m) {
            for (const Cell& c : cells) {
                EXPECT_EQ(top(m)->child(c.row, 4)->text(), c.value) << c.row;
                EXPECT_EQ(top(m)->child(c.row, 1)->foreground().color(), c.colour) << c.row;
                EXPECT_EQ(top(m)->child(c.row, 4)->foreground().color(), c.colour) << c.row;
            }
        },
        [&](CModule* m, CHWWorkWin* window) {
            auto* module = static_cast<CNRModule*>(m);
            for (const CPLCChannel* c : module->channels())
                EXPECT_EQ(point(m, c->channelNo)->GetOnlineRefNum(), 1) << c->name.toStdString();
            // Activated again by the main window: registered once.
            window->collectVarsForOnline();
            EXPECT_EQ(module->registeredChannelVars(), 6);
            EXPECT_EQ(point(m, 1)->GetOnlineRefNum(), 1);
            // Another page is the current one: nothing registered, the values
            // stay as they are.
            window->tabWidget()->setCurrentIndex(0);
            EXPECT_EQ(module->registeredChannelVars(), 0);
            point(m, 3)->SetOnlineValue(QStringLiteral("78"));
            window->refreshRTValue();
            EXPECT_EQ(top(m)->child(2, 4)->text(), QStringLiteral("77"));
            window->collectVarsForOnline();
            EXPECT_EQ(module->registeredChannelVars(), 0);
            showPageOf(window->tabWidget(), module->channelTreeView());
            EXPECT_EQ(module->registeredChannelVars(), 6);
        },
        [&](CModule* m, CHWWorkWin* window) {
            for (const Cell& c : cells) {
                EXPECT_EQ(top(m)->child(c.row, 1)->foreground().color(), QColor(Qt::black)) << c.row;
                EXPECT_EQ(top(m)->child(c.row, 4)->foreground().color(), QColor(Qt::black)) << c.row;
            }
            window->showRTValueField(true);
            EXPECT_FALSE(static_cast<CNRModule*>(m)->channelTreeView()->isColumnHidden(4));
        },
        "pcbased_channels_online", QStringLiteral("通道参数信息")};
    runOnlinePage(win.get(), hw, page);
}
