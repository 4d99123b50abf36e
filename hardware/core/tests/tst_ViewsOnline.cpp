// A node's property window online, on the real online container over a
// scripted link: the visible page's variables go into the controller's
// read list, their values into the page's rows, and every registration is
// given back on a page change and when the window closes.
#include <testsupport/HwTestNodes.h>

#include <core/Channels.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>

#include <base/Bytes.h>
#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/FakeLink.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace vp::test;

// An I/O module with the pages "设备信息", "诊断信息" and "通道"; the
// channel page lists its two channels' points (name, address, online value)
// and refreshes their values as a module's channel page does.
class CTstOnlineIo : public CTstIo {
    Q_OBJECT
public:
    explicit CTstOnlineIo(QObject* parent = nullptr) : CTstIo(parent) {}
    ~CTstOnlineIo() override { qDeleteAll(channels); }
    bool onOpenModule(QTabWidget* tabs, QString, int pageIndex) override
    {
        // The address is passed so that createTab can supply a tab widget when the caller has
        // none, as the test does with nullptr; without one the module does not open.
        createTab(&tabs);
        if (!tabs)
            return false;
        tabs->addTab(new QWidget(tabs), QStringLiteral("设备信息"));
        addDiagnoseView(tabs);
        channelView = new QTableView(tabs);
        auto* model = new QStandardItemModel(0, 3, channelView);
        for (QDPChannel* ch : channels)
            model->appendRow({new QStandardItem(ch->name), new QStandardItem(ch->address), new QStandardItem});
        channelView->setModel(model);
        tabs->addTab(channelView, QStringLiteral("通道"));
        // Connected after the pages are added, so the index change from the first addTab on a
        // fresh tab widget does not reach onTabSheetChange. Opening at page 2 runs the handler
        // with all three pages in place; a negative index becomes 0.
        connect(tabs, &QTabWidget::currentChanged, this, &CUnknown::onTabSheetChange);
        tabs->setCurrentIndex(qMax(pageIndex, 0));
        return true;
    }
    // Looks the points up by upper-cased channel name and returns them in channel order, which the
    // view's rows share. Callers dereference the entries, so each channel needs its physical point
    // first.
    QList<CBaseDB*> channelVars() const
    {
        QList<CBaseDB*> vars;
        for (QDPChannel* ch : channels)
            vars << GetCurHWContainer()->GetPhyVars()->value(ch->name.toUpper());
        return vars;
    }
    void addChannleVar() override { registerChannelVars(channelVars(), channelView); }
    void refreshChannleVar() override
    {
        // channelView is a QPointer and turns null once the view is deleted. The page check leaves
        // hidden rows at their last values.
        if (!channelView || getActiveTabSheet() != QStringLiteral("通道"))
            return;
        auto* model = static_cast<QStandardItemModel*>(channelView->model());
        const QList<CBaseDB*> vars = channelVars();
        for (int row = 0; row < vars.size(); ++row)
            model->setData(model->index(row, 2), vars[row]->GetOnlineValue());
    }
    QList<QDPChannel*> channels;
    QPointer<QTableView> channelView;
};

namespace {

// Builds a small project with one NX765 node, three diagnosis variables and two channel points,
// then goes online over a FakeLink. A test starts online, with the link's records cleared.
struct ViewsOnline : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        b.task(QStringLiteral("Task1"), 0, 10000, {});
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        b.station()->SetBaseCplContainer(&cpl);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 4096;
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        hw->HWInitializeMemoryList();
        CDiagnoseCfg::ReleaseInstance();
        // The bits add up to 1 + 15 + 16 = 32, the 4 bytes given as size. In the variable names %1
        // ends up as the node's object ID, which the test relies on when it serves values.
        ASSERT_TRUE(CDiagnoseCfg::getInstance()->loadFromXml(
            "<DiagnoseCfg><Module key=\"NX765\" name=\"D\" version=\"1\" area=\"5\" size=\"4\" base=\"0\" end=\"999\">"
            "<Var name=\"NX765_%1_Fault\" type=\"BOOL\" comment=\"故障\" init=\"FALSE\" bits=\"1\"/>"
            "<Var name=\"NX765_%1_Comm\" type=\"BOOL\" comment=\"通讯\" init=\"FALSE\" bits=\"15\"/>"
            "<Var name=\"NX765_%1_Code\" type=\"WORD\" comment=\"错误码\" init=\"0\" bits=\"16\"/>"
            "</Module></DiagnoseCfg>"));
        node = new CTstOnlineIo;
        node->init(QStringLiteral("NX765"));
        node->setFrameContainer(hw->frameContainer());
        node->AllocInOutMem();
        node->CreateDiagnoseInfor();
        ASSERT_NE(node->getDiagnose(), nullptr);
        struct { const char* name; int type; int dir; } rows[] = {{"Valve", 12, 2}, {"Level", 1, 1}};
        // Valve has type 12 and direction 2, so it gets setIECAddress(2, 1, 3); Level has type 1
        // and direction 1 and gets (1, 0, 0).
        for (const auto& r : rows) {
            auto* ch = new QDPChannel(node);
            ch->name = QString::fromLatin1(r.name);
            ch->typeId = r.type;
            ch->setIECAddress(r.dir, r.dir == 1 ? 0 : 1, r.type == 12 ? 3 : 0);
            ASSERT_EQ(ch->CreatePhysicalPoint(*hw->GetPhyVars()), 0);
            node->channels << ch;
        }
        diagGroup = b.station()->GroupMap().value(node->getDiagVarGroupName());
        ASSERT_NE(diagGroup, nullptr);
        win.resize(900, 500);
        win.show();

        // Online: every variable is read under its own name, BOOL one byte,
        // INT and WORD two.
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(FakeLink::factoryFor(link));
        COnlineContainer::SetImageIdentitySource([](quint32& id) {
            id = 7;
            return true;
        });
        COnlineContainer::SetAddressBuilder([](CBaseDB* var, vp::online::VarAddress& out, QString&) {
            out.descriptor = var->GetName().toUpper().toLatin1();
            out.size = var->GetTypeID() == 12 || var->GetTypeID() == 0 ? 1 : 2;
            return true;
        });
        vp::ByteWriter identity;
        identity.u32le(7);
        // The reply is queued before GoOnline asks for it, and carries the same 7 that the
        // identity source above returns.
        link->reply(vp::online::Service::ReadIdentity, FakeLink::ok(identity.take()));
        online = COnlineContainer::GetInstance();
        b.station()->SetBaseOnlineContainer(online);
        b.station()->CommDefaults().address = 0xC0A80A02;
        b.station()->CommDefaults().port = 1200;
        ASSERT_EQ(online->GoOnline(), 1);
        win.editAllowed = false;
        // Drops what going online recorded, so the service check in the test sees traffic caused
        // by the page change.
        link->clearRecords();
    }
    void TearDown() override
    {
        // Windows go first, while the node and the online container still exist, because closing a
        // page gives its registrations back. The deferred deletions are delivered by hand, as no
        // event loop runs here.
        win.area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        online->GoOffline();
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory({});
        COnlineContainer::SetImageIdentitySource({});
        COnlineContainer::SetAddressBuilder({});
        b.station()->SetBaseOnlineContainer(nullptr);
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        // The node is deleted while hw, whose frame container it was given, still exists; the
        // station drops its pointer to hw before hw is deleted.
        delete node;
        b.station()->SetBaseCplContainer(nullptr);
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CDiagnoseCfg::ReleaseInstance();
    }
    // The controller's answer to the next read of the list: one value per
    // entry, in the list's order, by its name.
    void serve(const QMap<QString, int>& values)
    {
        // The answer is 10 fixed bytes, then for each entry a byte of 1 and the value. The three
        // diagnosis variables take 2 + 2 + 3 bytes, 17 in total; Valve and Level take 2 + 3, 15 in
        // total.
        vp::ByteWriter w;
        w.u16le(0x1111);
        w.u16le(0);
        w.u32le(0);
        w.u16le(0);
        const QByteArray args = link->lastArgs(vp::online::Service::DefineVarList);
        for (const QByteArray& name : readList()) {
            w.u8(1);
            // A name missing from the map is served as 0, so the test can leave Comm out and
            // expect FALSE.
            const int v = values.value(QString::fromLatin1(name));
            // These widths must match the sizes the address builder gave in SetUp, or the entries
            // after a mismatch would be read from the wrong bytes.
            if (name == "VALVE" || name.endsWith("FAULT") || name.endsWith("COMM"))
                w.u8(quint8(v));
            else
                w.u16le(quint16(v));
        }
        link->reply(vp::online::Service::ReadVarList, FakeLink::ok(w.take()));
    }
    // The names of the list last defined on the controller, in order.
    QList<QByteArray> readList() const
    {
        // Built from the project-side monitor list, with names upper-cased as the address builder
        // does, so they match the keys given to serve().
        QList<QByteArray> names;
        for (CBaseDB* var : CAppGlobalFunc::GetOnlineMonitorList())
            names << var->GetName().toUpper().toLatin1();
        return names;
    }
    // Registration counts in a fixed order: the three diagnosis variables, then Valve and Level.
    // {1, 1, 1, 0, 0} means the diagnosis page holds its variables and the channels are free.
    QList<int> counts() const
    {
        QList<int> out;
        for (CBaseDB* var : diagGroup->GetVarList())
            out << var->GetOnlineRefNum();
        for (CBaseDB* var : node->channelVars())
            out << var->GetOnlineRefNum();
        return out;
    }
    // Clicks the tab itself, so the change takes the same route as a user's. A failed ASSERT_EQ
    // leaves just this helper; the calling test goes on.
    void click(QTabWidget* tabs, int index)
    {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    QString cell(QTableView* view, int row, int column) const
    {
        return view->model()->index(row, column).data().toString();
    }

    // Declared first and so destroyed last: the project outlives the window and the containers
    // below.
    ProjectBuilder b;
    FakeCplContainer cpl;
    CTrgCfgInfo target;
    TstMainWin win;
    QHWContainer* hw = nullptr;
    CTstOnlineIo* node = nullptr;
    CGlobalVarContainer* diagGroup = nullptr;
    std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
    COnlineContainer* online = nullptr;
};

}  // namespace

// Opens page 0, clicks through pages 1, 2, 0 and 1, then stops, starts and closes, checking the
// reference counts after each click. Values are served on pages 1 and 2, where the list has three
// and two entries.
TEST_F(ViewsOnline, ThePagesRowsFollowTheControllerAndGiveBackWhatTheyRegistered)
{
    const QList<int> idle = counts();
    EXPECT_EQ(idle, (QList<int>{0, 0, 0, 0, 0}));
    ASSERT_TRUE(node->onOpenModule(nullptr, QString(), 0));
    auto* tabs = qobject_cast<QTabWidget*>(win.area->activeSubWindow()->widget());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    QTableView* diag = tabs->widget(1)->findChild<QTableView*>();
    ASSERT_NE(diag, nullptr);
    EXPECT_FALSE(diag->isColumnHidden(3));  // online: the value column shows

    // "诊断信息": its three variables on the controller's list.
    click(tabs, 1);
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 0, 0}));
    EXPECT_TRUE(link->services().contains(vp::online::Service::DefineVarList));
    EXPECT_EQ(online->ReadListSize(), 3);
    const QString id = QString::number(node->ObjectID());
    // 513 is 0x0201, sent as the bytes 01 02; a swapped byte order would show 258.
    serve({{QStringLiteral("NX765_%1_FAULT").arg(id), 1}, {QStringLiteral("NX765_%1_CODE").arg(id), 513}});
    // Two steps: RefreshOnlineValues takes the queued answer into the variables, then
    // RefreshOnlineValue copies them into the visible page's rows.
    ASSERT_TRUE(online->RefreshOnlineValues());
    node->RefreshOnlineValue();  // what the hardware work window does on each refresh
    EXPECT_EQ(cell(diag, 0, 3), QStringLiteral("TRUE"));
    EXPECT_EQ(cell(diag, 1, 3), QStringLiteral("FALSE"));
    EXPECT_EQ(cell(diag, 2, 3), QStringLiteral("513"));
    // The rows carry the values only: no colour of their own.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column) {
            EXPECT_FALSE(diag->model()->index(row, column).data(Qt::ForegroundRole).isValid()) << row << column;
            EXPECT_FALSE(diag->model()->index(row, column).data(Qt::BackgroundRole).isValid()) << row << column;
        }
    QApplication::processEvents();
    saveScreenshot(&win, QStringLiteral("hw_diagnose_page_fakelink_online"));

    // "通道": the diagnosis variables leave the list, the channels come.
    click(tabs, 2);
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(readList(), (QList<QByteArray>{"VALVE", "LEVEL"}));
    EXPECT_EQ(online->ReadListSize(), 2);
    serve({{QStringLiteral("VALVE"), 1}, {QStringLiteral("LEVEL"), 40}});
    ASSERT_TRUE(online->RefreshOnlineValues());
    node->RefreshOnlineValue();
    EXPECT_EQ(cell(node->channelView, 0, 2), QStringLiteral("TRUE"));
    EXPECT_EQ(cell(node->channelView, 1, 2), QStringLiteral("40"));
    // The diagnose rows are not refreshed while their page is hidden.
    EXPECT_EQ(cell(diag, 2, 3), QStringLiteral("513"));

    // A page without variables, and back: every count where it was.
    click(tabs, 0);
    EXPECT_EQ(counts(), idle);
    EXPECT_EQ(online->ReadListSize(), 0);
    // Coming back must give counts of 1 again, not 2, since leaving the page gave the earlier
    // registration back.
    click(tabs, 1);
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 0, 0}));

    // The hardware work window's stop and start.
    node->removeVarsFromOnlie();
    EXPECT_EQ(counts(), idle);
    node->collectVarsForOnline();
    node->collectVarsForOnline();  // registered once
    EXPECT_EQ(counts(), (QList<int>{1, 1, 1, 0, 0}));

    // Closing the window gives back what the page holds.
    win.area->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(counts(), idle);
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineMonitorList().isEmpty());
    EXPECT_EQ(online->ReadListSize(), 0);
}

#include "tst_ViewsOnline.moc"
