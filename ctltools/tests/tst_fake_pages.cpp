// The pages against ControllerLink's fake controller, for what the runtime
// simulator does not serve: the IP, route and slot services, the log read,
// changing state bytes and the upgrade refused while the program runs; and
// the loading jobs' end when the controller goes away in mid-transfer.

#include "AddRoute.h"
#include "ControlLock.h"
#include "ControlPSW.h"
#include "IpAddrEdit.h"
#include "IpConfig.h"
#include "LoadPages.h"
#include "ReadControllerInfo.h"
#include "Selection.h"
#include "TestSupport.h"
#include "ToolTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tooltest;
using fake::getU16;
using fake::getU32;
using fake::u16le;
using fake::u32le;

namespace {

// Runs the tool's pages against a fake controller inside the test process and compares three
// things: the prompts shown, what the page displays, and the requests the fake logged. FakeTool
// builds the main dialog on the fake's port; a test then scripts replies through answer() or the
// hook, clicks a page's button and reads the results. There is one hook at a time, so a new
// answer() replaces the one before. Loading jobs run beside the event loop, so their tests wait
// for the end of the job with run() or waitFor(). The builder functions at the top lay out reply
// records byte by byte as the pages expect them.
QByteArray ipRecord(quint32 a1, quint32 m1, quint32 g1, quint32 a2, quint32 m2, quint32 g2, quint32 code = 0)
{
    // Two leading bytes, then per port twelve address bytes and twelve filler bytes, then the
    // result code: 2 + 24 + 24 + 4 = 54. The second port starts at offset 26 and the code at 50.
    // The fillers are letters and not zeros, so a field read at a wrong offset shows up as a wrong
    // address.
    QByteArray r = QByteArray(2, 'r') + u32le(a1) + u32le(m1) + u32le(g1) + QByteArray(12, 'x') + u32le(a2) + u32le(m2)
                   + u32le(g2) + QByteArray(12, 'y') + u32le(code);
    EXPECT_EQ(r.size(), 54);
    return r;
}

// Builds one port's table: a count and room for 128 routes of twelve bytes, in the order
// destination, gateway, mask. The count is passed apart from the rows so that a test can claim
// more routes than the table holds.
QByteArray routeTable(const std::vector<std::array<quint32, 3>>& routes, quint32 count)
{
    QByteArray t = u32le(count);
    for (const auto& r : routes)
        t += u32le(r[0]) + u32le(r[1]) + u32le(r[2]);
    // Pads unused rows with zeros to the fixed size of 1540 bytes; whatever follows in the reply
    // is found by offset, not by the count.
    return t.leftJustified(4 + 1536, '\0');
}

// The state labels of the information page that a user sees.
std::vector<int> visibleStateRows(ReadControllerInfo* info)
{
    std::vector<int> rows;
    for (int i = 0; i < 12; ++i) {
        // isVisibleTo() tells whether the label would show if the page were shown, so the result
        // does not depend on which tab is in front.
        if (info->stateLabel(i)->isVisibleTo(info))
            rows.push_back(i);
    }
    return rows;
}

// A gate the fake's thread waits at until the test opens it.
class Gate
{
public:
    // Marks the gate as reached before blocking, so the test can tell that the fake is held here.
    // The wait is tied to m_open: a gate opened earlier lets the caller straight through, and it
    // stays open for later callers.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
    }
    // Returns at once, which lets waitFor() poll it while the event loop of the dialog keeps
    // running.
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reached = false;
    bool m_open = false;
};

// Joins the main dialog and the fake controller. Derived classes that override SetUp() call this
// one first when they want the dialog built at once; PvModels leaves the call out because its
// configuration has to be written earlier.
class FakeTool : public ToolFixture
{
protected:
    void SetUp() override
    {
        buildDialog(peer.port());
        ASSERT_EQ(currentControllerIp(), QStringLiteral("127.0.0.1"));
    }
    void TearDown() override
    {
        // The dialog's teardown goes first, while the fake still answers. After that the hooks are
        // dropped, so none outlives the test that set it.
        ToolFixture::TearDown();
        peer.services.hook = nullptr;
        peer.services.onRequest = nullptr;
        peer.server.setRawReply(nullptr);
    }
    fake::FakeServices& services() { return peer.services; }
    // True when the log holds a request for this service. Where a test asks about one action, it
    // calls clearLog() before it, or an earlier request would count as well.
    bool sent(quint16 service) { return !services().lastRequest(service).isEmpty(); }
    // Answers one customer service with a record (status 0 first).
    void answer(quint16 service, const std::function<QByteArray(const QByteArray&)>& record)
    {
        // Replaces any hook set before. The service and the record function are captured by value
        // because the hook is called long after this method has returned. Returning false for
        // other services leaves them to the fake's own handling.
        services().hook = [service, record](const QByteArray& request, QByteArray& reply) {
            if (getU16(request, 0) != service)
                return false;
            reply = u16le(0) + record(request);
            return true;
        };
    }
    template <typename T>
    T* child(QWidget* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // As a member of the derived class this is destroyed before the members of ToolFixture,
    // m_dialog among them.
    testsupport::FakePeer peer;
};

// --- the network page ------------------------------------------------------

class IpPage : public FakeTool
{
protected:
    void SetUp() override
    {
        FakeTool::SetUp();
        showTab(2);
        ip = page<IpConfig>();
        ASSERT_NE(ip, nullptr);
        // Building the dialog and showing the tab may have left requests in the log; the tests'
        // sent() checks start from an empty one.
        services().clearLog();
    }
    IpAddrEdit* edit(const char* name) { return child<IpAddrEdit>(ip, name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(ip, name); }
    QTableWidget* table(int n) { return child<QTableWidget>(ip, n == 1 ? "tableWidget1" : "tableWidget2"); }
    QString status() { return child<QLineEdit>(ip, "IpConfigMsg")->text(); }
    void click(const char* name) { child<QPushButton>(ip, name)->click(); }
    // One string per row in column order: address, mask and gateway, joined by bars.
    QStringList rows(int n)
    {
        QStringList out;
        QTableWidget* t = table(n);
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text() + QLatin1Char('|')
                       + t->item(r, 2)->text();
        return out;
    }
    void setPort(int n, const char* addr, const char* mask, const char* gateway)
    {
        const QByteArray suffix = QByteArray::number(n);
        // Clicks only an unticked box, so repeated calls for the same port, as in the rule table,
        // do not switch it off again.
        if (!box("IPCheckBox" + suffix)->isChecked())
            box("IPCheckBox" + suffix)->click();
        // An address with an empty field: the editor takes only whole
        // addresses, so the field is emptied afterwards.
        QString text = QString::fromLatin1(addr);
        const bool emptyField = text.contains(QStringLiteral(".."));
        edit("IpAddr" + suffix)->setText(text.replace(QStringLiteral(".."), QStringLiteral(".1.")));
        if (emptyField)
            edit("IpAddr" + suffix)->part(1)->clear();
        edit("Mask" + suffix)->setText(QString::fromLatin1(mask));
        edit("GateWay" + suffix)->setText(QString::fromLatin1(gateway));
    }
    // A double click on a cell as the mouse makes it in the table's viewport:
    // press and release, then the second press that comes as the double
    // click, and its release.
    void doubleClickCell(QTableWidget* t, int row, int column)
    {
        const QModelIndex cell = t->model()->index(row, column);
        // A row such as number 127 lies outside the viewport at first; without scrolling, the
        // computed point would hit no cell.
        t->scrollTo(cell);
        const QPoint at = t->visualRect(cell).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Writes straight into the table, past the route dialog and its checks. The table takes
    // ownership of the items.
    void addRouteRow(int n, const QString& a, const QString& m, const QString& g)
    {
        QTableWidget* t = table(n);
        const int r = t->rowCount();
        t->insertRow(r);
        t->setItem(r, 0, newCenteredItem(a));
        t->setItem(r, 1, newCenteredItem(m));
        t->setItem(r, 2, newCenteredItem(g));
    }

    IpConfig* ip = nullptr;
};

// Goes through lookup, read, switching and a failed lookup in one test, because each step builds
// on the records that the earlier ones left behind.
TEST_F(IpPage, SlotsReadAndRememberedPerSlot)
{
    // The first word is a bit mask of slots: bits 2 and 3 give the entries "2" and "3" behind the
    // fixed first one. The second word is the result code, 0 for success.
    answer(0xFF09, [](const QByteArray&) { return QByteArray(2, '\0') + u32le((1u << 2) | (1u << 3)) + u32le(0); });
    click("btnFindSlotID");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("槽位信息查询成功！"));
    EXPECT_EQ(status(), QStringLiteral("槽位信息查询成功！"));
    auto* slotBox = child<QComboBox>(ip, "cbSlotID");
    ASSERT_EQ(slotBox->count(), 3);
    EXPECT_EQ(slotBox->itemText(0), QStringLiteral("本机"));
    EXPECT_EQ(slotBox->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(slotBox->itemText(2), QStringLiteral("3"));

    // Each slot answers with addresses of its own.
    answer(0xFF03, [](const QByteArray& request) {
        const quint32 slot = getU32(request, 2);
        return ipRecord(0xC0A80000u + slot, 0xFFFFFF00u, 0xC0A800FEu, 0x0A000000u + slot, 0xFF000000u, 0);
    });
    slotBox->setCurrentText(QStringLiteral("2"));
    EXPECT_EQ(ip->slotNumber(), 2);
    click("ReadIPBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("IP信息读取成功！"));
    EXPECT_EQ(status(), QStringLiteral("IP信息读取成功！"));
    EXPECT_EQ(edit("IpAddr1")->text(), QStringLiteral("192.168.0.2"));
    EXPECT_EQ(edit("Mask1")->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(edit("GateWay1")->text(), QStringLiteral("192.168.0.254"));
    EXPECT_EQ(edit("IpAddr2")->text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(edit("GateWay2")->text(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(box("IPCheckBox1")->isChecked()) << "a read leaves the boxes";
    EXPECT_EQ(getU32(services().lastRequest(0xFF03), 2), 2u);
    // Ticked after the read, to show that the state of the boxes is kept with the slot's
    // addresses.
    box("IPCheckBox2")->click();

    // The count is taken before switching back and forth; if it is unchanged afterwards, the
    // addresses came from the stored record.
    const size_t reads = services().services().size();
    slotBox->setCurrentText(QStringLiteral("本机"));
    // This slot was never read, so it shows zeros and unticked boxes.
    EXPECT_EQ(edit("IpAddr1")->text(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(box("IPCheckBox2")->isChecked());
    slotBox->setCurrentText(QStringLiteral("2"));
    EXPECT_EQ(edit("IpAddr1")->text(), QStringLiteral("192.168.0.2"));
    EXPECT_EQ(edit("IpAddr2")->text(), QStringLiteral("10.0.0.2"));
    EXPECT_TRUE(box("IPCheckBox2")->isChecked());
    EXPECT_TRUE(edit("IpAddr2")->isEnabled());
    EXPECT_EQ(services().services().size(), reads) << "no new read";

    // A failed lookup leaves "本机" alone; a code outside the table leaves the
    // failure text in the status line.
    answer(0xFF09, [](const QByteArray&) { return QByteArray(2, '\0') + u32le(0xC) + u32le(16); });
    click("btnFindSlotID");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("槽位信息查询失败！"));
    EXPECT_EQ(status(), QStringLiteral("读系统Ethernet1的IP信息错误"));
    EXPECT_EQ(slotBox->count(), 1);
    EXPECT_EQ(ip->slotRecord(2), nullptr) << "the lookup dropped the records";
}

TEST_F(IpPage, AFailedReadShowsTheResultCode)
{
    // The record carries six non-zero addresses along with the code 16. None of them may reach the
    // fields or a slot record: the code decides before the content is used.
    answer(0xFF03, [](const QByteArray&) { return ipRecord(1, 2, 3, 4, 5, 6, 16); });
    click("ReadIPBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("读取IP失败！"));
    EXPECT_EQ(status(), QStringLiteral("读系统Ethernet1的IP信息错误"));
    EXPECT_EQ(edit("IpAddr1")->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(ip->slotRecord(1), nullptr);
}

// The input rules, first failure wins; each failing row sends nothing.
TEST_F(IpPage, SetRulesAsATable)
{
    struct Row
    {
        const char* addr;
        const char* mask;
        const char* gateway;
        const char* text;        // null: passes the rules
        const char* firstAfter;  // the address's first field afterwards
    };
    const Row rows[] = {
        {"0.1.1.1", "255.0.0.0", "0.0.0.0", "ETHERNET1 IP地址第一段不能为0！", "0"},
        {"127.0.0.5", "255.0.0.0", "0.0.0.0",
         "ETHERNET1 以127开头的IP地址无效，因为这些地址是为环回地址保留的，请指定介于1-223之间的其他有效值！", "1"},
        {"230.1.1.1", "255.0.0.0", "0.0.0.0",
         "ETHERNET1 IP地址首段不是有效值，请指定一个介于1-223之间的其他有效值！", "223"},
        {"192.168.1.10", "255.255.255.255", "0.0.0.0", "ETHERNET1子网掩码不能为0.0.0.0 或255.255.255.255！", "192"},
        {"192.168.1.10", "0.0.0.0", "0.0.0.0", "ETHERNET1子网掩码不能为0.0.0.0 或255.255.255.255！", "192"},
        {"192.168.1.0", "255.255.0.0", "0.0.0.0",
         "ETHERNET1 IP地址与子网掩码组合无效，请输入有效的IP地址与子网掩码组合！", "192"},
        {"192.168.1.255", "255.255.0.0", "0.0.0.0",
         "ETHERNET1 IP地址与子网掩码组合无效，请输入有效的IP地址与子网掩码组合！", "192"},
        {"192.168.1.10", "255.0.255.0", "0.0.0.0", "ETHERNET1 掩码输入不正确！", "192"},
        {"192.168.1.10", "255.255.255.0", "0.1.1.1", "ETHERNET1 IP或网关设置不符合路由表设置规则，请重新设置！", "192"},
        {"192.168.1.10", "255.255.255.0", "192.168.2.1",
         "ETHERNET1 默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！", "192"},
        {"192.168.1.10", "255.255.255.0", "192.168.1.10", "ETHERNET1 默认网关不能与IP地址相同，请检查！", "192"},
        {"192.168.1.10", "255.255.255.0", "192.168.1.11", "ETHERNET1 默认网关不能比IP地址大1，请检查！", "192"},
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", nullptr, "192"},
        {"192.168.1.10", "255.255.255.0", "0.0.0.0", nullptr, "192"},
        {"10.0.0.10", "255.0.0.0", "10.0.0.11", "ETHERNET1 默认网关不能比IP地址大1，请检查！", "10"},
        {"192..1.10", "255.255.255.0", "0.0.0.0", "ETHERNET1 IP地址第一段不能为0！", "192"},
    };
    int index = 0;
    for (const Row& r : rows) {
        // Names the row by its index in a failure, since the loop checks many rows with the same
        // lines.
        SCOPED_TRACE(index++);
        prompts.clear();
        // The log is emptied per row, so a request sent by an accepted row is not blamed on a
        // refused one.
        services().clearLog();
        setPort(1, r.addr, r.mask, r.gateway);
        click("SetIPBtn");
        ASSERT_FALSE(prompts.records().empty());
        if (r.text) {
            EXPECT_EQ(prompts.lastText(), QString::fromUtf8(r.text));
            EXPECT_EQ(status(), QString::fromUtf8(r.text));
            EXPECT_FALSE(sent(0xFF04));
            EXPECT_FALSE(sent(0x0002)) << "no connection for a refused input";
        } else {
            EXPECT_EQ(prompts.lastText(), QStringLiteral("IP信息修改成功！"));
            // No hook is set in this test, so the accepted rows rely on the fake's own reply to
            // the set service.
            EXPECT_TRUE(sent(0xFF04));
        }
        EXPECT_EQ(edit("IpAddr1")->part(0)->text(), QString::fromLatin1(r.firstAfter));
    }
    // The second port's texts name it.
    box("IPCheckBox1")->click();
    setPort(2, "192.168.1.10", "255.255.255.0", "192.168.1.11");
    click("SetIPBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("ETHERNET2 默认网关不能比IP地址大1，请检查！"));
}

TEST_F(IpPage, SetSendsTheRecordAndStoresWhatWasSet)
{
    // The set reply has its result code behind 123 other bytes, unlike the read record, where it
    // follows at offset 50.
    answer(0xFF04, [](const QByteArray&) { return QByteArray(123, '\0') + u32le(0); });
    setPort(1, "192.168.1.10", "255.255.255.0", "192.168.1.1");
    setPort(2, "10.1.2.3", "255.0.0.0", "0.0.0.0");
    click("SetIPBtn");
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("IP信息修改成功！")});
    EXPECT_EQ(status(), QStringLiteral("IP信息修改成功！"));
    const QByteArray expected = u16le(0xFF04) + QByteArray(1, '\3') + u32le(0xC0A8010Au) + u32le(0xFFFFFF00u)
                                + u32le(0xC0A80101u) + u32le(0x0A010203u) + u32le(0xFF000000u) + u32le(0)
                                + QByteArray(8, '\0') + u32le(1);
    EXPECT_EQ(services().lastRequest(0xFF04).toHex(), expected.toHex());
    // No read has taken place, so this record can only stem from the set. It holds the values sent
    // and the state of both boxes.
    const SlotRecord* r = ip->slotRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->addr1, 0xC0A8010Au);
    EXPECT_EQ(r->gateway1, 0xC0A80101u);
    EXPECT_EQ(r->mask2, 0xFF000000u);
    EXPECT_TRUE(r->ipFlag1);
    EXPECT_TRUE(r->ipFlag2);

    // A controller that refuses with a code of the table; one outside it.
    struct Row { quint32 code; const char* status; };
    // The message box shows the same text for any refusal; the status line is where the code makes
    // a difference. 14 and 2048 have texts of their own, 99 has none and falls back to the general
    // one.
    const Row rows[] = {{14, "IEC运行中,设置IP错误"}, {2048, "写文件Ethernet2的IP信息错误"}, {99, "IP信息修改失败！"}};
    for (const Row& row : rows) {
        const quint32 code = row.code;
        answer(0xFF04, [code](const QByteArray&) { return QByteArray(123, '\0') + u32le(code); });
        click("SetIPBtn");
        EXPECT_EQ(prompts.lastText(), QStringLiteral("IP信息修改失败！"));
        EXPECT_EQ(status(), QString::fromUtf8(row.status));
    }
}

TEST_F(IpPage, SetRefusalsBeforeAndAtTheController)
{
    // No box is ticked. This refusal appears in the message box alone and leaves the status line
    // empty, unlike the input rules.
    click("SetIPBtn");
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("未选择需要设置的IP信息！")});
    EXPECT_TRUE(status().isEmpty());
    EXPECT_FALSE(sent(0x0002));

    prompts.clear();
    setPort(1, "192.168.1.10", "255.255.255.0", "0.0.0.0");
    setPort(2, "192.168.1.20", "255.255.255.0", "0.0.0.0");
    click("SetIPBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("ETHERNET1 与 ETHERNET2 的IP地址不能在同一网络段（子网）上！"));
    EXPECT_EQ(status(), prompts.lastText());
    EXPECT_FALSE(sent(0x0002));

    // With another mask on the second port the set goes ahead; another
    // client holds the controller.
    edit("Mask2")->setText(QStringLiteral("255.255.0.0"));
    // The login succeeds but grants less than full access, so the refusal comes after the
    // connection and before the set request.
    services().accessLevel = 2;
    click("SetIPBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("控制器已有一路连接，无法进行IP信息修改，请稍候重试！"));
    EXPECT_EQ(status(), prompts.lastText());
    EXPECT_FALSE(sent(0xFF04));
}

TEST_F(IpPage, RoutesReadInReplyOrder)
{
    answer(0xFF05, [](const QByteArray&) {
        // The reply gives the gateway before the mask, while the page's table shows the mask
        // before the gateway; the expected rows below have the two swapped accordingly.
        return routeTable({{0x0A000000u, 0xC0A80101u, 0xFF000000u},
                           {0xAC100000u, 0xC0A80102u, 0xFFFF0000u},
                           {0, 0xC0A80103u, 0}},
                          3)
               + routeTable({}, 0) + u32le(0);
    });
    // A leftover row in the second table, which the empty table in the reply has to remove.
    addRouteRow(2, QStringLiteral("1.0.0.0"), QStringLiteral("255.0.0.0"), QStringLiteral("0.0.0.0"));
    click("ReadRouteBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("路由信息读取成功！"));
    EXPECT_EQ(status(), QStringLiteral("路由信息读取成功！"));
    EXPECT_EQ(rows(1), (QStringList{QStringLiteral("10.0.0.0|255.0.0.0|192.168.1.1"),
                                    QStringLiteral("172.16.0.0|255.255.0.0|192.168.1.2"),
                                    QStringLiteral("0.0.0.0|0.0.0.0|192.168.1.3")}));
    EXPECT_TRUE(rows(2).isEmpty());
    const SlotRecord* r = ip->slotRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->routeCount1, 3u);
    EXPECT_EQ(r->routeCount2, 0u);

    box("IPCheckBox1")->click();
    box("RouCheckBox1")->click();
    EXPECT_TRUE(table(1)->isEnabled());
    showTab(2);
    shot(dialog(), QStringLiteral("tab3_network"));

    // A count beyond the table fails the read and changes nothing.
    answer(0xFF05, [](const QByteArray&) {
        // 129 is one more than the 128 rows a table has room for. The result code is 0, so the
        // count alone must make the read fail, and both the rows and the stored record keep their
        // old content.
        return routeTable({{0x0B000000u, 0xC0A80101u, 0xFF000000u}}, 129) + routeTable({}, 0) + u32le(0);
    });
    click("ReadRouteBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("路由信息读取失败！"));
    EXPECT_EQ(status(), QStringLiteral("路由信息读取失败！"));
    EXPECT_EQ(rows(1).size(), 3);
    EXPECT_EQ(ip->slotRecord(1)->routeCount1, 3u);
    // The unary plus makes a temporary value, so the comparison binds its reference to that and
    // not to the field inside the record.
    EXPECT_EQ(+ip->slotRecord(1)->routes1[0].uiDestination, 0x0A000000u);
}

TEST_F(IpPage, RouteWriteSendsTheCheckedTablesAnEmptyOneWithCountZero)
{
    answer(0xFF06, [](const QByteArray&) { return QByteArray(1, '\0') + u32le(0); });
    click("SetRouteBtn");
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("未选择需要设置的路由信息！")});
    EXPECT_FALSE(sent(0x0002));

    // Both tables are ticked but only the first gets rows. A ticked empty table is still sent,
    // which clears the routes in the request and does not leave the port out.
    box("RouCheckBox1")->click();
    box("RouCheckBox2")->click();
    addRouteRow(1, QStringLiteral("10.0.0.0"), QStringLiteral("255.0.0.0"), QStringLiteral("192.168.1.1"));
    addRouteRow(1, QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"), QStringLiteral("192.168.1.254"));
    click("SetRouteBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("路由信息设置成功！"));
    const QByteArray request = services().lastRequest(0xFF06);
    // The body is a flag byte, two tables of 4 + 1536 bytes and the slot number: 1 + 1540 + 1540 +
    // 4 = 3085, behind the two bytes of the service code.
    ASSERT_EQ(request.size(), 2 + 3085);
    const QByteArray body = request.mid(2);
    EXPECT_EQ(body[0], char(3));
    EXPECT_EQ(getU32(body, 1), 2u);
    EXPECT_EQ(body.mid(5, 24), u32le(0x0A000000u) + u32le(0xC0A80101u) + u32le(0xFF000000u) + u32le(0)
                                   + u32le(0xC0A801FEu) + u32le(0));
    // The unused rest of the table has to be zero, not leftover memory.
    EXPECT_EQ(body.mid(29, 1536 - 24), QByteArray(1536 - 24, '\0'));
    // The second table starts at 1 + 4 + 1536 = 1541, and the slot number at 1541 + 1540 = 3081.
    EXPECT_EQ(getU32(body, 1541), 0u) << "the empty second table goes with count 0";
    EXPECT_EQ(body.mid(1545, 1536), QByteArray(1536, '\0'));
    EXPECT_EQ(getU32(body, 3081), 1u);
    const SlotRecord* r = ip->slotRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->routeCount1, 2u);
    EXPECT_TRUE(r->routeFlag2);

    answer(0xFF06, [](const QByteArray&) { return QByteArray(1, '\0') + u32le(17); });
    click("SetRouteBtn");
    EXPECT_EQ(prompts.lastText(), QStringLiteral("路由信息设置失败！"));
    EXPECT_EQ(status(), QStringLiteral("IEC运行中,设置路由错误"));
}

TEST_F(IpPage, TheRouteMenuAddsEditsAndDeletes)
{
    box("RouCheckBox1")->click();
    QTableWidget* t = table(1);
    // Calls the menu's slot directly, which makes the first table the target of the insert and
    // remove actions. With no row to act on, removing is disabled.
    ip->on_tableWidget1_customContextMenuRequested(QPoint());
    EXPECT_EQ(ip->routeTarget(), t);
    EXPECT_FALSE(ip->removeAction()->isEnabled());

    // The handler has to be queued before the action is triggered, because the dialog is opened
    // and answered inside trigger(). The reference to the surrounding locals holds for the same
    // reason.
    prompts.answerDialog([&](QDialog* d) {
        auto* route = qobject_cast<vptools::AddRoute*>(d);
        EXPECT_NE(route, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加路由"));
        d->findChild<IpAddrEdit*>(QStringLiteral("IpAddr"))->setText(QStringLiteral("172.16.0.0"));
        // Entering the mask proposes the default of the address's class.
        d->findChild<IpAddrEdit*>(QStringLiteral("Mask"))->part(0)->setFocus();
        EXPECT_EQ(d->findChild<IpAddrEdit*>(QStringLiteral("Mask"))->text(), QStringLiteral("255.255.0.0"));
        d->findChild<IpAddrEdit*>(QStringLiteral("GateWay"))->setText(QStringLiteral("192.168.1.1"));
        shot(d, QStringLiteral("route_dialog"));
        d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return 0;
    });
    ip->insertAction()->trigger();
    // The row appears in the table's column order, with the mask proposed by the dialog in the
    // middle.
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("172.16.0.0|255.255.0.0|192.168.1.1")});

    // Cancelled: no row.
    prompts.answerDialog([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        return 0;
    });
    ip->insertAction()->trigger();
    EXPECT_EQ(t->rowCount(), 1);

    // A double click edits the row in place.
    prompts.answerDialog([](QDialog* d) {
        EXPECT_EQ(d->findChild<IpAddrEdit*>(QStringLiteral("IpAddr"))->text(), QStringLiteral("172.16.0.0"));
        EXPECT_EQ(d->findChild<IpAddrEdit*>(QStringLiteral("Mask"))->text(), QStringLiteral("255.255.0.0"));
        d->findChild<IpAddrEdit*>(QStringLiteral("GateWay"))->setText(QStringLiteral("192.168.1.9"));
        d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return 0;
    });
    // The click lands in the mask column: a double click edits the whole route, whichever cell it
    // hits. The row count stays at one because the row is changed and not added.
    doubleClickCell(t, 0, 1);
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("172.16.0.0|255.255.0.0|192.168.1.9")});

    t->setCurrentCell(0, 0);
    t->selectRow(0);
    EXPECT_TRUE(ip->removeAction()->isEnabled());
    ip->removeAction()->trigger();
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_FALSE(ip->removeAction()->isEnabled());

    // 128 rows: adding is refused, editing still works.
    for (int i = 0; i < 128; ++i)
        addRouteRow(1, QStringLiteral("10.%1.0.0").arg(i), QStringLiteral("255.255.0.0"), QStringLiteral("0.0.0.0"));
    prompts.clear();
    ip->insertAction()->trigger();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("单网口最多添加128条路由信息！")});
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("控制器操作"));
    EXPECT_EQ(t->rowCount(), 128);
    prompts.answerDialog([](QDialog* d) {
        d->findChild<IpAddrEdit*>(QStringLiteral("GateWay"))->setText(QStringLiteral("10.0.0.1"));
        d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return 0;
    });
    // Row 127 is the last one. Editing adds nothing, so the limit does not apply to it.
    doubleClickCell(t, 127, 0);
    EXPECT_EQ(t->item(127, 2)->text(), QStringLiteral("10.0.0.1"));
}

// Needs neither the main dialog nor a controller, so it runs without the fixture and installs a
// PromptRecorder of its own for its duration.
TEST(RouteDialog, InputChecksAsATable)
{
    struct Row { const char* a; const char* m; const char* g; const char* text; };
    const Row rows[] = {
        {"192.168.1.5", "255.255.255.0", "0.0.0.0", "子网掩码输入错误！"},
        {"192.168.1.0", "255.255.255.0", "192.168.0.1", nullptr},
        {"0.0.0.0", "0.0.0.0", "10.0.0.1", nullptr},
        {"0.0.0.0", "255.0.255.0", "0.0.0.0", "IP或网关设置不符合路由表设置规则，请重新设置！"},
        {"10.0.0.0", "255.0.0.0", "0.1.2.3", "IP或网关设置不符合路由表设置规则，请重新设置！"},
        {"10.0.0.0", "255.0.0.0", "0.0.0.0", nullptr},
        {"10.0.0.0", "255.0.0.0", "10.0.0.0", "网关输入不正确！"},
        {"0.0.0.0", "0.0.0.0", "0.0.0.0", nullptr},
        {"10.1.0.0", "255.0.0.0", "10.0.0.1", "子网掩码输入错误！"},
    };
    PromptRecorder prompts;
    for (const Row& r : rows) {
        prompts.clear();
        vptools::AddRoute dialog;
        dialog.setAddress(QString::fromLatin1(r.a));
        dialog.setMask(QString::fromLatin1(r.m));
        dialog.setGateway(QString::fromLatin1(r.g));
        // Shown without a nested event loop, so the click returns here and the dialog can be
        // inspected while it is still open.
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        if (r.text) {
            ASSERT_EQ(prompts.texts(), QStringList{QString::fromUtf8(r.text)}) << r.a << " " << r.m << " " << r.g;
            EXPECT_EQ(prompts.records().back().title, QStringLiteral("添加路由信息"));
            EXPECT_TRUE(dialog.isVisible()) << "stays open for correction";
        } else {
            EXPECT_TRUE(prompts.texts().isEmpty()) << r.a << " " << r.m << " " << r.g;
            EXPECT_EQ(dialog.result(), 1);
        }
        // Neither outcome may alter the input: a refused one is there to be corrected, an accepted
        // one is what the caller reads.
        EXPECT_EQ(dialog.address(), QString::fromLatin1(r.a));
        EXPECT_EQ(dialog.mask(), QString::fromLatin1(r.m));
        EXPECT_EQ(dialog.gateway(), QString::fromLatin1(r.g));
    }
}

// Rule 10 does not hold for the BQ and BW models; the BQ model has one port.
class PvModels : public FakeTool
{
protected:
    // Leaves out FakeTool::SetUp(), which would build the dialog. The configuration file has to be
    // in the program folder before that, so each test calls buildDialog() itself.
    void SetUp() override { writeConfig("[PLATFORMINFO]\nIndustry_Name=PV\n"); }
};

TEST_F(PvModels, GatewayPlusOneAndTheSecondPort)
{
    buildDialog(peer.port());
    // The fake has to report the model chosen in the dialog, or the model check would refuse
    // before the rule under test is reached.
    services().model = "BQ-656";
    showTab(2);
    IpConfig* ip = page<IpConfig>();
    EXPECT_FALSE(ip->findChild<QCheckBox*>(QStringLiteral("IPCheckBox2"))->isEnabled());
    EXPECT_FALSE(ip->findChild<QCheckBox*>(QStringLiteral("RouCheckBox2"))->isEnabled());
    ip->findChild<QCheckBox*>(QStringLiteral("IPCheckBox1"))->click();
    ip->findChild<IpAddrEdit*>(QStringLiteral("IpAddr1"))->setText(QStringLiteral("192.168.1.10"));
    ip->findChild<IpAddrEdit*>(QStringLiteral("Mask1"))->setText(QStringLiteral("255.255.255.0"));
    // This is the address plus one, the same input that the rule table above sees refused for the
    // default model.
    ip->findChild<IpAddrEdit*>(QStringLiteral("GateWay1"))->setText(QStringLiteral("192.168.1.11"));
    ip->findChild<QPushButton*>(QStringLiteral("SetIPBtn"))->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("IP信息修改成功！"));

    selectModel(QStringLiteral("BW-656"), peer.port());
    services().model = "BW-656";
    // The page is fetched again after each model change, and the earlier pointer is not used any
    // more.
    ip = page<IpConfig>();
    EXPECT_TRUE(ip->findChild<QCheckBox*>(QStringLiteral("IPCheckBox2"))->isEnabled());
    ip->findChild<QCheckBox*>(QStringLiteral("IPCheckBox2"))->click();
    ip->findChild<IpAddrEdit*>(QStringLiteral("IpAddr2"))->setText(QStringLiteral("10.0.0.10"));
    ip->findChild<IpAddrEdit*>(QStringLiteral("Mask2"))->setText(QStringLiteral("255.0.0.0"));
    ip->findChild<IpAddrEdit*>(QStringLiteral("GateWay2"))->setText(QStringLiteral("10.0.0.11"));
    ip->findChild<QPushButton*>(QStringLiteral("SetIPBtn"))->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("IP信息修改成功！"));

    // The controller of another model: the model check's own title.
    services().model = "BY-656";
    ip->findChild<QPushButton*>(QStringLiteral("ReadIPBtn"))->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("所选控制器类型不匹配！"));
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("控制器连接"));
}

// The BQ and BW models have no state rows and run no monitoring; BY, like
// the other models without a layout of their own, shows both groups whole.
TEST_F(PvModels, InformationPageRowsByModel)
{
    buildDialog(peer.port());
    // One row per model: the state labels expected to be visible, and whether the page keeps a
    // session open for monitoring after a read.
    const struct {
        const char* model;
        std::vector<int> rows;
        bool monitors;
    } models[] = {
        {"BQ-656", {}, false},
        {"BW-656", {}, false},
        {"BY-656", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        selectModel(QString::fromLatin1(m.model), peer.port());
        services().model = m.model;
        auto* info = page<ReadControllerInfo>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(visibleStateRows(info), m.rows);
        services().clearLog();
        prompts.clear();
        info->findChild<QPushButton*>(QStringLiteral("ReadInfoBtn"))->click();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("读取控制器信息成功！")});
        // Timer, session and button go together: a monitoring page has its timer running, holds a
        // session handle and hides the read button. Otherwise the three are the other way round
        // and the logout has already been sent.
        EXPECT_EQ(info->monitorTimer()->isActive(), m.monitors);
        EXPECT_EQ(info->sessionHandle() != 0, m.monitors);
        EXPECT_EQ(info->findChild<QPushButton*>(QStringLiteral("ReadInfoBtn"))->isHidden(), m.monitors);
        if (!m.monitors) {
            EXPECT_TRUE(sent(0x0101)) << "the session closed at once";
        }
        // Ends a running monitoring, so that the next row starts without a timer or session of
        // this one.
        info->findChild<QPushButton*>(QStringLiteral("StopBtn"))->click();
    }
}

// --- the information page --------------------------------------------------

class InfoPage : public FakeTool
{
protected:
    void SetUp() override
    {
        FakeTool::SetUp();
        info = page<ReadControllerInfo>();
        ASSERT_NE(info, nullptr);
    }
    // Sets the reply for the polls and waits until one timeout has been handled. The hook stays in
    // place, so later polls get the same twelve bytes until the next call replaces them.
    void pollWith(const QByteArray& twelve)
    {
        answer(0xFF01, [twelve](const QByteArray&) { return twelve; });
        ASSERT_TRUE(waitForTimeout(info->monitorTimer()));
    }
    QStringList labels()
    {
        QStringList out;
        for (int i = 0; i < 12; ++i)
            out << info->stateLabel(i)->text();
        return out;
    }

    ReadControllerInfo* info = nullptr;
};

TEST_F(InfoPage, ChangedStateBytesRewriteOnlyTheirLabels)
{
    selectModel(QStringLiteral("NX771C"), peer.port());
    services().model = "NX771C";
    // The model change comes first and the page is fetched after it; the pointer taken in SetUp()
    // belongs to the model before.
    info = page<ReadControllerInfo>();
    child<QPushButton>(info, "ReadInfoBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("读取控制器信息成功！"));
    ASSERT_NE(info->sessionHandle(), 0u);
    EXPECT_TRUE(info->monitorTimer()->isActive());

    // One byte per label, six for each of two controllers. The length is given explicitly, so the
    // array does not depend on a terminating zero.
    pollWith(QByteArray("\x0A\x02\x01\x01\x01\x01\x09\x02\x02\x02\x02\x03", 12));
    EXPECT_EQ(labels(), (QStringList{"主机", "双机", "A机", "第一路", "正在运行", "RUN", "从机", "双机", "B机", "第二路",
                                     "已停止", "PRG"}));
    EXPECT_TRUE(child<QPushButton>(info, "ClearErrBtn")->isHidden());
    // Overwrites the labels by hand. Any label the page writes again loses its mark, and that
    // reveals which ones it touched.
    for (int i = 0; i < 12; ++i)
        info->stateLabel(i)->setText(QStringLiteral("mark"));
    // Bytes 0 and 4 differ from the poll before (0x0A to 0x0B and 1 to 3), so just these two
    // labels are rewritten and the other ten keep the mark.
    pollWith(QByteArray("\x0B\x02\x01\x01\x03\x01\x09\x02\x02\x02\x02\x03", 12));
    EXPECT_EQ(labels(), (QStringList{"不合格主机", "mark", "mark", "mark", "已暂停", "mark", "mark", "mark", "mark",
                                     "mark", "mark", "mark"}));
    EXPECT_FALSE(child<QPushButton>(info, "ClearErrBtn")->isHidden()) << "11 offers the clearing";
    // Byte 0 goes back to 0x0A, which must hide the clearing button again and restore the text.
    pollWith(QByteArray("\x0A\x02\x01\x01\x03\x01\x09\x02\x02\x02\x02\x03", 12));
    EXPECT_TRUE(child<QPushButton>(info, "ClearErrBtn")->isHidden());
    EXPECT_EQ(info->stateLabel(0)->text(), QStringLiteral("主机"));

    // A failed poll ends the monitoring without a message.
    prompts.clear();
    services().hook = [](const QByteArray& request, QByteArray& reply) {
        if (getU16(request, 0) != 0xFF01)
            return false;
        reply = u16le(5);
        return true;
    };
    // Kept before the failing poll, because the page sets its handle to 0 when the monitoring
    // ends. The library is asked about the old handle below.
    const unsigned handle = info->sessionHandle();
    ASSERT_TRUE(waitForTimeout(info->monitorTimer()));
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_FALSE(info->monitorTimer()->isActive());
    EXPECT_EQ(info->sessionHandle(), 0u);
    EXPECT_FALSE(child<QPushButton>(info, "ReadInfoBtn")->isHidden());
    EXPECT_TRUE(child<QPushButton>(info, "StopBtn")->isHidden());
    EXPECT_EQ(labels(), QVector<QString>(12, QStringLiteral("未知态")).toList());
    unsigned percent = 0;
    // The page forgetting its handle would not prove that the session ended; the library no longer
    // knowing it does.
    EXPECT_EQ(QervGetTransferProcess(handle, &percent), QervErr_ProgressUnknownHandle) << "the session is closed";
}

TEST_F(InfoPage, StateRowsOfTheNxModels)
{
    EXPECT_EQ(visibleStateRows(info), (std::vector<int>{4, 5})) << "NX776C: run state and key switch";
    EXPECT_TRUE(child<QWidget>(info, "SlaveCtrlStatus")->isHidden());
    selectModel(QStringLiteral("NX771C"), peer.port());
    info = page<ReadControllerInfo>();
    EXPECT_EQ(visibleStateRows(info), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    selectModel(QStringLiteral("NX776CT6"), peer.port());
    info = page<ReadControllerInfo>();
    EXPECT_EQ(visibleStateRows(info), (std::vector<int>{4, 5}));
}

TEST_F(InfoPage, ALockedControllerThatRefusesTheLogin)
{
    // The version query works without a login and still fills the list. The state polls need a
    // session, and the refused login prevents that, so the success message carries the hint about
    // the lock.
    services().setLocked(true, "123456");
    services().hook = [](const QByteArray& request, QByteArray& reply) {
        if (getU16(request, 0) != 0x0002)
            return false;
        reply = u16le(50);
        return true;
    };
    child<QPushButton>(info, "ReadInfoBtn")->click();
    EXPECT_EQ(prompts.lastText(),
              QStringLiteral("读取控制器信息成功！当前控制器已加锁，读取控制器状态失败，请解锁后重试！"));
    EXPECT_EQ(info->sessionHandle(), 0u);
    EXPECT_FALSE(info->monitorTimer()->isActive());
    auto* list = child<QListWidget>(info, "CtrlInfoList");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("RTS: V1.0.9"));

    // The clearing refuses a locked controller; unlocked, a refused login.
    child<QPushButton>(info, "ClearErrBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前控制器已加锁，请解锁后重试！"));
    services().setLocked(false, QByteArray());
    child<QPushButton>(info, "ClearErrBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("登录控制器失败！"));
    services().hook = nullptr;
    child<QPushButton>(info, "ClearErrBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("故障清除成功！"));
    EXPECT_EQ(services().lastRequest(0xFF02), u16le(0xFF02) + QByteArray("\x01\x01\x00\x00", 4));
}

TEST_F(InfoPage, AModelChangeStopsTheMonitoringFirst)
{
    child<QPushButton>(info, "ReadInfoBtn")->click();
    // Taken while the monitoring runs; after the model change it is the only way left to ask about
    // that session.
    const unsigned handle = info->sessionHandle();
    ASSERT_NE(handle, 0u);
    // The version texts come as GBK.
    EXPECT_EQ(child<QListWidget>(info, "CtrlInfoList")->item(0)->text(), QStringLiteral("HW: V1.2"));
    // Emptied after the read, so the logout found below was caused by the model change.
    services().clearLog();
    selectModel(QStringLiteral("NX771C"), peer.port());
    unsigned percent = 0;
    EXPECT_EQ(QervGetTransferProcess(handle, &percent), QervErr_ProgressUnknownHandle);
    EXPECT_TRUE(sent(0x0101)) << "the session logged out";
}

TEST_F(InfoPage, VersionLinesAreGbk)
{
    // In GBK the two characters take two bytes each; read in another code they would come out as
    // different text. The closing line break must not add an empty third entry.
    services().versionText = QByteArray("RTS: V2.0\n") + QByteArray("\xB0\xE6\xB1\xBE: A\n");  // 版本
    child<QPushButton>(info, "ReadInfoBtn")->click();
    auto* list = child<QListWidget>(info, "CtrlInfoList");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("版本: A"));
    child<QPushButton>(info, "StopBtn")->click();
}

// --- the lock page ---------------------------------------------------------

class LockPage : public FakeTool
{
protected:
    void SetUp() override
    {
        FakeTool::SetUp();
        showTab(1);
        lock = page<ControlLock>();
        ASSERT_NE(lock, nullptr);
        services().clearLog();
    }
    // Answers the code dialog with the code (twice in lock mode), then OK.
    void answerCode(const QString& code)
    {
        // Runs inside the click that opens the code dialog, so it has to be queued before
        // clickLock(). The code is captured by value because this method has returned by then.
        prompts.answerDialog([code](QDialog* d) {
            typeInto(d->findChild<QLineEdit*>(QStringLiteral("PSWEdit")), code);
            auto* again = d->findChild<QLineEdit*>(QStringLiteral("PSWEditAg"));
            // The repeat field is hidden when the dialog does not ask for the code twice; typing
            // into it is then skipped.
            if (!again->isHidden())
                typeInto(again, code);
            d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            return 0;
        });
    }
    QString clickLock()
    {
        // Clears the records, not the queued answers, so a handler queued by answerCode() is still
        // there for the click.
        prompts.clear();
        lock->findChild<QPushButton*>(QStringLiteral("CtrlLock"))->click();
        return prompts.lastText();
    }
    QString lockLabel() { return dialog()->findChild<QLabel*>(QStringLiteral("ControlLock"))->text(); }

    ControlLock* lock = nullptr;
};

// A refused lock names its reason only for the results that have one; the
// lock label stays as it was.
TEST_F(LockPage, RefusalsAndTheirReasons)
{
    // Another connection holds the controller: the lock's login grants less
    // than full access (31).
    services().accessLevel = 2;
    answerCode(QStringLiteral("135790"));
    EXPECT_EQ(clickLock(), QStringLiteral("控制器加锁失败，控制器已有一路连接"));
    EXPECT_EQ(prompts.records().back().icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("控制器操作"));
    EXPECT_FALSE(sent(0x0805));
    // Back to full access, so that the next refusal has the lock as its only cause.
    services().accessLevel = 6;

    // Locked by another client between the page's query and its lock: the
    // library refuses to lock a locked controller (5), a result without a
    // reason of its own.
    std::atomic<int> queries{0};
    services().onRequest = [&](quint16 service) {
        if (service == 0x0804 && ++queries == 2)
            services().setLocked(true, "246801");
    };
    answerCode(QStringLiteral("135790"));
    EXPECT_EQ(clickLock(), QStringLiteral("控制器加锁失败"));
    services().onRequest = nullptr;
    // The library gave up before sending the lock request, so the other client's code stays in
    // force.
    EXPECT_FALSE(sent(0x0805));
    EXPECT_TRUE(lockLabel().isEmpty());

    // A controller of another model opens no code dialog.
    services().setLocked(false, QByteArray());
    services().model = "NX771C";
    services().clearLog();
    // No answer is queued for this click. If a code dialog did open, the recorder would fail the
    // test.
    EXPECT_EQ(clickLock(), QStringLiteral("所选控制器类型不匹配！"));
    EXPECT_EQ(prompts.records().size(), 1u);
    EXPECT_FALSE(prompts.pending());
    EXPECT_TRUE(services().lastRequest(0x0002).isEmpty()) << "no login";
}

// --- loading pages against the fake -----------------------------------------

class Loading : public FakeTool
{
protected:
    // Brings the tab to the front, finds its page by type and fills in the path without going
    // through the file dialog.
    template <typename Page>
    Page* open(int tabIndex, const QString& path)
    {
        showTab(tabIndex);
        auto* p = page<Page>();
        EXPECT_NE(p, nullptr);
        p->pathField()->setText(path);
        return p;
    }
    // Runs a job to its end; the texts of its messages.
    QStringList run(LoadPage* p, const char* button)
    {
        prompts.clear();
        p->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        EXPECT_FALSE(dialog()->isEnabled()) << "disabled from the click on";
        EXPECT_TRUE(waitFor([&] { return !p->jobRunning(); }));
        EXPECT_TRUE(dialog()->isEnabled());
        for (const PromptRecord& r : prompts.records()) {
            if (r.kind == vptools::PromptKind::Message) {
                // The dialog may be enabled again only after the last message, or a user could
                // start something else while the job still reports. Questions are left out because
                // they come before the job starts.
                EXPECT_FALSE(r.dialogEnabled) << r.text.toStdString();
            }
        }
        return prompts.texts();
    }
    QString writeLocal(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so the content is complete on disk before a
        // job opens the path.
        f.write(content);
        return path;
    }
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so that a temporary file left behind by a job is noticed.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QByteArray fileText(const QString& path) const
    {
        QFile f(path);
        // A marker instead of an empty array, so that a missing file and an empty one do not look
        // alike.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(Loading, LogReadIntoAFolder)
{
    const QByteArray log = testsupport::patterned(2500);
    services().files["/log/NXRTS.log"] = log;
    LogLoad* p = open<LogLoad>(5, dir.path());
    EXPECT_EQ(run(p, "pushButton"), QStringList{QStringLiteral("读取日志文件成功！")});
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("读取日志文件成功！"));
    // The controller's NXRTS.log is stored under the fixed local name RTS.log.
    EXPECT_EQ(fileText(dir.filePath(QStringLiteral("RTS.log"))), log);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("RTS.log")});
    const QByteArray start = services().lastRequest(0x0309);
    // The controller path stands at offset 67. It has 14 characters, so the 15 compared bytes
    // include the terminating zero.
    EXPECT_EQ(start.mid(67, 15), QByteArray("/log/NXRTS.log", 15));
    EXPECT_EQ(start[2], char(4)) << "file kind of the log";
    EXPECT_TRUE(p->progressBar()->isHidden());
    shot(dialog(), QStringLiteral("tab6_log_read"));

    // "否" keeps the file and starts nothing.
    writeLocal(QStringLiteral("RTS.log"), "old log");
    services().clearLog();
    prompts.clear();
    prompts.answerQuestion(false);
    p->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].kind, vptools::PromptKind::Question);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("备份路径下已经存在备份文件，是否覆盖，请确认！"));
    EXPECT_FALSE(p->jobRunning());
    // The question is asked before any contact, so declining it leaves the fake without a single
    // request.
    EXPECT_TRUE(services().services().empty());
    EXPECT_EQ(fileText(dir.filePath(QStringLiteral("RTS.log"))), QByteArray("old log"));

    // "是" replaces it.
    prompts.answerQuestion(true);
    // run() clears the records but not the queue, so the "yes" above still answers its question.
    // The texts now include that question, which is why only the last one is compared.
    QStringList texts = run(p, "pushButton");
    EXPECT_EQ(texts.last(), QStringLiteral("读取日志文件成功！"));
    EXPECT_EQ(fileText(dir.filePath(QStringLiteral("RTS.log"))), log);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("RTS.log")});
}

TEST_F(Loading, LogReadRefusals)
{
    LogLoad* p = open<LogLoad>(5, QString());
    p->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("请选择正确的文件路径！")});
    EXPECT_FALSE(p->jobRunning());

    // A "RTS.log" that cannot be replaced stops the read before any contact.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("RTS.log")));
    p->pathField()->setText(dir.path());
    prompts.clear();
    services().clearLog();
    prompts.answerQuestion(true);
    p->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("文件删除失败！"));
    EXPECT_FALSE(p->jobRunning());
    EXPECT_TRUE(services().services().empty());

    // The folder dialog fills the path field.
    prompts.answerFile(QStringLiteral("/some/folder"));
    p->findChild<QPushButton*>(QStringLiteral("PathFindBtn"))->click();
    EXPECT_EQ(p->pathField()->text(), QStringLiteral("/some/folder"));
    EXPECT_EQ(prompts.records().back().kind, vptools::PromptKind::Folder);
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("选择保存路径"));
}

TEST_F(Loading, ALogReadCutOffKeepsTheOldLog)
{
    services().files["/log/NXRTS.log"] = testsupport::patterned(5000);
    // With 1000 bytes per block the log of 5000 needs several, so the connection breaks with part
    // of the file already received.
    services().readChunk = 1000;
    std::thread closer;
    peer.server.setRawReply([&](quint16 service, std::vector<QByteArray>&) {
        if (service != 0x030A)
            return false;
        // No reply to the second block: the controller goes away instead.
        closer = std::thread([&] { peer.server.dropClients(); });
        return true;
    });
    writeLocal(QStringLiteral("RTS.log"), "old log");
    LogLoad* p = open<LogLoad>(5, dir.path());
    // Catches the handle while the session is open. The direct connection runs the lambda in the
    // thread that emits the signal, at that moment; after run() the session is already over.
    unsigned handle = 0;
    QObject::connect(p->worker(), &LoadThread::StartTimer, p->worker(), [&] { handle = p->sessionHandle(); },
                     Qt::DirectConnection);
    prompts.answerQuestion(true);
    const QStringList texts = run(p, "pushButton");
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the checks. It is not joinable if the second block was never asked for.
    if (closer.joinable())
        closer.join();
    EXPECT_EQ(texts.last(), QStringLiteral("读取日志文件失败！"));
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("读取日志文件失败！"));
    // The user had agreed to the overwrite, yet the old log may go only when a complete new one is
    // there to take its place.
    EXPECT_EQ(fileText(dir.filePath(QStringLiteral("RTS.log"))), QByteArray("old log"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("RTS.log")}) << "no temporary file is left";
    ASSERT_NE(handle, 0u);
    unsigned percent = 0;
    EXPECT_EQ(QervGetTransferProcess(handle, &percent), QervErr_ProgressUnknownHandle) << "the session is closed";
}

TEST_F(Loading, FirmwareResultsAsATable)
{
    const QString image = writeLocal(QStringLiteral("nx_release.bin"), testsupport::patterned(3000));
    // The three codes are the fake's status replies at the start of the transfer, at its end and
    // at the end of the upgrade. A row sets at most one of them, so the texts belong to that step.
    struct Row { quint16 writeStart; quint16 writeEnd; quint16 upgradeDone; const char* message; const char* status; };
    // 81, 80 and 113 have texts of their own, 7 and 55 fall back to the general one. For 80 and
    // 113 the reason stands in the status line while the message box stays general; 81 shows its
    // reason in both.
    const Row rows[] = {
        {0, 0, 0, "固件升级文件传输成功，控制器开始升级，过程中请勿断电！",
         "固件升级文件传输成功，控制器开始升级，过程中请勿断电！"},
        {0, 0, 81, "IEC正在运行，无法进行固件升级！", "IEC正在运行，无法进行固件升级！"},
        {0, 0, 7, "固件文件传输失败！", "固件升级文件传输失败！"},
        {0, 80, 0, "固件文件传输失败！", "固件和控制器不匹配！"},
        {113, 0, 0, "固件文件传输失败！", "控制器已有一路连接，请断开后再重新升级！"},
        {55, 0, 0, "固件文件传输失败！", "固件升级文件传输失败！"},
    };
    RTSLoad* p = open<RTSLoad>(4, image);
    // The rows share one page, so they also show that a run replaces the status line left by the
    // one before.
    for (const Row& r : rows) {
        services().writeStartStatus = r.writeStart;
        services().writeEndStatus = r.writeEnd;
        services().upgradeDoneStatus = r.upgradeDone;
        EXPECT_EQ(run(p, "TansBtn"), QStringList{QString::fromUtf8(r.message)}) << r.status;
        EXPECT_EQ(p->statusLine()->text(), QString::fromUtf8(r.status));
    }
    // The folder is not sent. The name has 14 characters, so the 15 bytes compared include the
    // terminating zero.
    EXPECT_EQ(services().lastRequest(0x0305).mid(14, 15), QByteArray("nx_release.bin", 15)) << "the bare name";
    EXPECT_EQ(services().lastRequest(0x0305)[3], char(1)) << "file kind of a firmware image";

    // The upgrade refused at its start: no transfer, the status line empty.
    services().hook = [](const QByteArray& request, QByteArray& reply) {
        if (getU16(request, 0) != 0xFF07)
            return false;
        reply = u16le(9);
        return true;
    };
    services().clearLog();
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("固件升级文件传输失败！")});
    EXPECT_TRUE(p->statusLine()->text().isEmpty());
    EXPECT_FALSE(sent(0x0305));
    EXPECT_TRUE(sent(0x0101)) << "the session logged out";
}

TEST_F(Loading, ProjectDownloadRefusedWhileAnotherClientHoldsTheController)
{
    const QString project = writeLocal(QStringLiteral("plant.vp"), testsupport::patterned(900));
    services().accessLevel = 2;
    PrgLoad* p = open<PrgLoad>(3, project);
    // This refusal appears in the status line alone, unlike a locked controller or a wrong model,
    // which bring up a message box.
    EXPECT_TRUE(run(p, "TansBtn").isEmpty()) << "no message box";
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("控制器已有一路连接，无法进行工程升级，请稍候重试！"));
    EXPECT_FALSE(sent(0x0305));

    // An empty path starts nothing.
    p->pathField()->clear();
    prompts.clear();
    p->findChild<QPushButton*>(QStringLiteral("TansBtn"))->click();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("请选择正确的工程文件！")});
    EXPECT_TRUE(p->statusLine()->text().isEmpty());
    EXPECT_TRUE(dialog()->isEnabled());
}

// A file travels whole in memory: a project above 64 MiB or a firmware
// image above the largest file ControllerLink moves is refused with a
// message before any controller is asked.
TEST_F(Loading, FilesBeyondTheirCapStartNothing)
{
    // Makes a file of the given size without writing its content: four bytes, then a resize. The
    // size check is all that should look at it.
    auto sparse = [&](const QString& name, qint64 size) {
        const QString path = writeLocal(name, QByteArray("head"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.resize(size));  // sparse: the size is what counts
        return path;
    };
    const struct {
        const char* what;
        int tab;
        QString path;
        const char* message;
    } rows[] = {
        {"project one byte beyond 64 MiB", 3, sparse(QStringLiteral("big.vp"), (qint64(64) << 20) + 1),
         "工程文件超过64MB，无法升级！"},
        {"firmware one byte beyond 1 GiB", 4, sparse(QStringLiteral("big.bin"), kQervMaxTransferBytes + 1),
         "固件文件超过1024MB，无法升级！"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        services().clearLog();
        // The two branches have different page types, so both are cast to their common base to
        // give the conditional operator one type.
        LoadPage* p = row.tab == 3 ? static_cast<LoadPage*>(open<PrgLoad>(3, row.path))
                                   : static_cast<LoadPage*>(open<RTSLoad>(4, row.path));
        prompts.clear();
        p->findChild<QPushButton*>(QStringLiteral("TansBtn"))->click();
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(row.message)});
        EXPECT_FALSE(p->jobRunning());
        EXPECT_TRUE(dialog()->isEnabled());
        EXPECT_TRUE(services().requests().empty()) << "no controller was asked";
    }
}

TEST_F(Loading, TheDialogStaysDisabledWhileAJobPreparesAndACloseWaitsForItsEnd)
{
    Gate gate;
    // Holds the fake at the query that precedes the session. The job is then stuck in its
    // preparation for as long as the test needs, with no timing involved.
    services().onRequest = [&](quint16 service) {
        if (service == 0x0804)
            gate.wait();
    };
    const QString image = writeLocal(QStringLiteral("fw_release.bin"), testsupport::patterned(100));
    RTSLoad* p = open<RTSLoad>(4, image);
    p->findChild<QPushButton*>(QStringLiteral("TansBtn"))->click();
    // Before this the job may not have reached the controller yet, and the checks below would not
    // be about the preparing phase.
    ASSERT_TRUE(waitFor([&] { return gate.reached(); }));
    // Preparing: the version query waits at the controller.
    EXPECT_TRUE(p->jobRunning());
    EXPECT_FALSE(dialog()->isEnabled());
    EXPECT_FALSE(dialog()->findChild<QComboBox*>(QStringLiteral("ControlType"))->isEnabled());
    // The job took its copy of the selection at the click: a change now does
    // not reach it.
    setCurrentControllerIp(QStringLiteral("127.0.0.99"));
    // Nothing listens on this port and the model is another one. A job that read the selection
    // again would fail, so the success message at the end proves that it used its copy.
    setCurrentControllerPort(fake::unusedPort());
    setCurrentControllerModel(QStringLiteral("NX771C"));
    dialog()->close();
    // Gives the close request time to take effect if it were not held back; the visibility check
    // would otherwise prove little.
    settle();
    EXPECT_TRUE(dialog()->isVisible()) << "the close waits for the job";
    services().onRequest = nullptr;
    gate.open();
    // No second close() is issued: the dialog goes away by itself once the job has ended.
    ASSERT_TRUE(waitFor([&] { return !dialog()->isVisible(); }));
    EXPECT_FALSE(p->jobRunning());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("固件升级文件传输成功，控制器开始升级，过程中请勿断电！")});
}

// Takes the steps before a transfer in their order: lock, model, login and finally the connection
// itself. Each has its own text, and none leaves anything in the status line after a refused
// login.
TEST_F(Loading, PreambleEndsWithoutASession)
{
    const QString project = writeLocal(QStringLiteral("plant.vp"), testsupport::patterned(900));
    PrgLoad* p = open<PrgLoad>(3, project);
    services().setLocked(true, "123456");
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("当前控制器已加锁，请解锁后重试！")});
    services().setLocked(false, QByteArray());
    services().model = "NX771C";
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("所选控制器类型不匹配！")});
    EXPECT_FALSE(sent(0x0002)) << "no session was opened";
    // Matches the selection again, so that the job gets past the model check and reaches the login
    // that the hook refuses.
    services().model = "NX776C";
    services().hook = [](const QByteArray& request, QByteArray& reply) {
        if (getU16(request, 0) != 0x0002)
            return false;
        reply = u16le(50);
        return true;
    };
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("登录控制器失败！")});
    EXPECT_TRUE(p->statusLine()->text().isEmpty());
    // With no controller reachable there is no specific reason to name, and the general failure
    // text appears.
    setCurrentControllerPort(fake::unusedPort());
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("工程升级失败！")});
}

// Every loading page refuses a locked controller before its session, and
// starts nothing without a path.
TEST_F(Loading, EveryPageRefusesALockedControllerAndAnEmptyPath)
{
    const QString project = writeLocal(QStringLiteral("plant.vp"), testsupport::patterned(900));
    const QString image = writeLocal(QStringLiteral("fw.bin"), testsupport::patterned(900));
    const struct {
        int tab;
        QString path;
        const char* button;
        const char* emptyText;
    } pages[] = {
        {5, dir.path(), "pushButton", "请选择正确的文件路径！"},
        {3, project, "TansBtn", "请选择正确的工程文件！"},
        {4, image, "TansBtn", "请选择正确的固件升级文件！"},
    };
    for (const auto& row : pages) {
        SCOPED_TRACE(row.tab);
        showTab(row.tab);
        // The cast to the common base lets one loop serve the three page types; the tab index
        // picks the page.
        auto* p = qobject_cast<LoadPage*>(tab(row.tab));
        ASSERT_NE(p, nullptr);
        p->pathField()->setText(row.path);
        services().setLocked(true, "123456");
        services().clearLog();
        EXPECT_EQ(run(p, row.button), QStringList{QStringLiteral("当前控制器已加锁，请解锁后重试！")});
        EXPECT_FALSE(sent(0x0002)) << "no session was opened";
        // Unlocked before the path is emptied, so that the second refusal can only come from the
        // missing path.
        services().setLocked(false, QByteArray());

        p->pathField()->clear();
        prompts.clear();
        p->findChild<QPushButton*>(QString::fromLatin1(row.button))->click();
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(row.emptyText)});
        EXPECT_FALSE(p->jobRunning());
    }
}

// File names reach ControllerLink in the local 8-bit code, by which the
// library opens them: a name the locale's code holds travels whole, also
// when that code is not UTF-8.
TEST_F(Loading, FileNamesTravelInTheLocalCode)
{
    const QString folder = dir.filePath(QStringLiteral("Anlage-\u00e9"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = folder + QStringLiteral("/plant.vp");
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::patterned(900));
    }
    // The names are turned into bytes before the codec is switched; these are the bytes under
    // which folder and file exist on disk.
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray projectBytes = QFile::encodeName(project);
    services().files["/log/NXRTS.log"] = "log text";

    // The same bytes as a program sees them whose locale code is Latin-1.
    QTextCodec* const before = QTextCodec::codecForLocale();
    // Latin-1 maps each byte to one character, so decoding and encoding again gives the same
    // bytes. In a UTF-8 file name the accented letter is the two bytes C3 A9 and shows as two
    // characters here, but still leads to the same file.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    PrgLoad* prg = open<PrgLoad>(3, QFile::decodeName(projectBytes));
    const QStringList download = run(prg, "TansBtn");
    LogLoad* log = open<LogLoad>(5, QFile::decodeName(folderBytes));
    const QStringList logRead = run(log, "pushButton");
    // The codec applies to the whole process, so it is put back before the checks, whose own file
    // access uses the original names.
    QTextCodec::setCodecForLocale(before);

    EXPECT_EQ(download, QStringList{QStringLiteral("工程升级成功！")});
    EXPECT_EQ(services().lastRequest(0x0305).size(), 14 + 12 + 500) << "the file was read and sent";
    EXPECT_EQ(logRead, QStringList{QStringLiteral("读取日志文件成功！")});
    EXPECT_EQ(fileText(folder + QStringLiteral("/RTS.log")), QByteArray("log text"));
}

} // namespace
