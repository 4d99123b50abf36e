// The scan protocol and the scan page: request bytes, the checks every
// datagram passes, the device tree, and LED and station-name round trips with
// a responder on 127.0.0.1 (the page's adapter list and destination replaced,
// so that nothing is broadcast).

#include "IpScan.h"
#include "IpScanProtocol.h"
#include "ScanEnvironment.h"
#include "FakeServices.h"
#include "ToolTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>

using namespace tooltest;
using fake::u16le;
using fake::u32le;
using vptools::ScanAdapter;
using vptools::scanEnvironment;

namespace {

// --- datagrams written out by hand ---------------------------------------

QByteArray mac(quint8 a, quint8 b, quint8 c, quint8 d, quint8 e, quint8 f)
{
    const char bytes[6] = {char(a), char(b), char(c), char(d), char(e), char(f)};
    return QByteArray(bytes, 6);
}

QByteArray nameField(const QByteArray& name)
{
    return name.leftJustified(20, '\0', true);
}

QByteArray header(quint8 command, quint8 status, quint16 length, const QByteArray& name = QByteArray())
{
    return QByteArray("TVSCAN") + nameField(name) + u32le(7) + u16le(length) + char(command) + char(status);
}

QByteArray entry(const QByteArray& portMac, quint32 ip, quint32 mask, const QByteArray& extra = "wxyz")
{
    return portMac + u32le(ip) + u32le(mask) + extra;
}

struct Device
{
    QByteArray name;
    QByteArray port1, port2;  // entries
    QByteArray parent;
    QByteArray answer(quint16 length = 76) const
    {
        return header(21, 1, length, name) + port1 + port2 + parent;
    }
};

QByteArray commandAnswer(quint8 command, const QByteArray& portMac, quint8 result)
{
    return header(command, 1, 41) + portMac + char(result);
}

const QByteArray kCpuMac1 = mac(0x00, 0x1A, 0x2B, 0x0C, 0x0D, 0x0E);
const QByteArray kCpuMac2 = mac(0x00, 0x1A, 0x2B, 0x0C, 0x0D, 0x0F);
const Device kCpu{"CPU-A", entry(kCpuMac1, 0xC0A8010Au, 0xFFFFFF00u), entry(kCpuMac2, 0xC0A8020Au, 0xFFFFFF00u),
                  kCpuMac1};
Device card(int n)
{
    return {"CARD-" + QByteArray::number(n), entry(mac(0x02, 0, 0, 0, quint8(n), 1), 0xC0A80100u + quint32(n), 0xFFFFFF00u),
            entry(mac(0x02, 0, 0, 0, quint8(n), 2), 0xC0A80200u + quint32(n), 0xFFFFFF00u), kCpuMac2};
}

// --- request bytes ---------------------------------------------------------

TEST(ScanFrames, FindRequestIsTheBareHeader)
{
    const QByteArray f = findRequestBytes();
    ASSERT_EQ(f.size(), 34);
    EXPECT_EQ(f.left(6), QByteArray("TVSCAN"));
    EXPECT_EQ(f.mid(6, 20), QByteArray(20, '\0'));
    EXPECT_LE(qFromLittleEndian<quint32>(f.constData() + 26), 59u);
    EXPECT_EQ(f.mid(30, 2), u16le(34));
    EXPECT_EQ(f[32], char(21));
    EXPECT_EQ(f[33], char(0));
}

TEST(ScanFrames, LedAndStationNameRequests)
{
    const QByteArray name = stationNameField(QStringLiteral("plc-7"));
    EXPECT_EQ(name, nameField("plc-7"));
    const QByteArray led = IpScanFrame::InitLedCommand(reinterpret_cast<const quint8*>(kCpuMac1.constData()), 2,
                                                       name.constData());
    ASSERT_EQ(led.size(), 41);
    EXPECT_EQ(led.left(6), QByteArray("TVSCAN"));
    EXPECT_EQ(led.mid(6, 20), nameField("plc-7"));
    EXPECT_EQ(led.mid(30, 2), u16le(41));
    EXPECT_EQ(led[32], char(23));
    EXPECT_EQ(led[33], char(0));
    EXPECT_EQ(led.mid(34, 6), kCpuMac1);
    EXPECT_EQ(led[40], char(2));

    // Twenty characters fill the field without a terminator.
    const QByteArray full = stationNameField(QStringLiteral("ABCDEFGHIJ0123456789"));
    EXPECT_EQ(full, QByteArray("ABCDEFGHIJ0123456789"));
    IpScanPortEntry e;
    std::memcpy(&e, kCpu.port2.constData(), sizeof e);
    const QByteArray rename = IpScanFrame::InitStationNameCommand(e, full.constData());
    ASSERT_EQ(rename.size(), 52);
    EXPECT_EQ(rename.mid(6, 20), QByteArray("ABCDEFGHIJ0123456789"));
    EXPECT_EQ(rename.mid(30, 2), u16le(52));
    EXPECT_EQ(rename[32], char(22));
    EXPECT_EQ(rename.mid(34, 18), kCpu.port2) << "the entry goes back as the device sent it";
}

TEST(ScanFrames, PortEntryFieldsAndMacText)
{
    const QByteArray bytes = mac(0, 0x1A, 0x2B, 0x0C, 0x0D, 0x0E) + QByteArray("\x0A\x01\xA8\xC0", 4) + u32le(0xFFFFFF00u)
                             + QByteArray("abcd");
    const IpScanPortEntry e = portEntry(bytes);
    EXPECT_EQ(+e.ip, 0xC0A8010Au) << "192.168.1.10 travels as 0A 01 A8 C0";
    EXPECT_EQ(+e.mask, 0xFFFFFF00u);
    EXPECT_EQ(macText(bytes.left(6)), QStringLiteral("00:1A:2B:0C:0D:0E"));
}

// --- the checks ------------------------------------------------------------

TEST(ScanChecks, EveryRuleAsATable)
{
    const QHostAddress bound(QStringLiteral("192.168.1.5"));
    const QHostAddress device(QStringLiteral("192.168.1.77"));
    QByteArray badMagic = kCpu.answer();
    badMagic[3] = 'X';
    QByteArray ownFind = kCpu.answer();
    ownFind[33] = 0;
    struct Row { const char* what; QByteArray data; QHostAddress sender; ScanDatagram::Kind kind; };
    const Row rows[] = {
        {"find answer, 76", kCpu.answer(76), device, ScanDatagram::FindAnswer},
        {"length field 87 still two entries", kCpu.answer(87) + QByteArray(11, 'p'), device, ScanDatagram::FindAnswer},
        {"one entry (52)", kCpu.answer(52), device, ScanDatagram::Ignored},
        {"three entries (94)", kCpu.answer(94) + QByteArray(18, 'e'), device, ScanDatagram::Ignored},
        {"length field below 34", kCpu.answer(33), device, ScanDatagram::Ignored},
        {"length field 0", kCpu.answer(0), device, ScanDatagram::Ignored},
        {"33 bytes", kCpu.answer().left(33), device, ScanDatagram::Ignored},
        {"empty", QByteArray(), device, ScanDatagram::Ignored},
        {"one wrong magic byte", badMagic, device, ScanDatagram::Ignored},
        {"own request (status 0)", findRequestBytes(), bound, ScanDatagram::Ignored},
        {"own address, status 0", ownFind, bound, ScanDatagram::Ignored},
        {"own address, status 1", kCpu.answer(), bound, ScanDatagram::FindAnswer},
        {"status 0 from a device", ownFind, device, ScanDatagram::FindAnswer},
        {"find answer cut at 70", kCpu.answer().left(70), device, ScanDatagram::Ignored},
        {"find answer cut at 75", kCpu.answer().left(75), device, ScanDatagram::Ignored},
        {"LED answer", commandAnswer(23, kCpuMac1, 0), device, ScanDatagram::CommandAnswer},
        {"name answer", commandAnswer(22, kCpuMac1, 1), device, ScanDatagram::CommandAnswer},
        {"LED answer of 40 bytes", commandAnswer(23, kCpuMac1, 0).left(40), device, ScanDatagram::Ignored},
        {"name answer of 34 bytes", commandAnswer(22, kCpuMac1, 0).left(34), device, ScanDatagram::Ignored},
        {"unknown command 24", commandAnswer(24, kCpuMac1, 0), device, ScanDatagram::Ignored},
        {"unknown command 0", commandAnswer(0, kCpuMac1, 0), device, ScanDatagram::Ignored},
    };
    for (const Row& r : rows) {
        const ScanDatagram d = checkDatagram(r.data, r.sender, bound);
        EXPECT_EQ(d.kind, r.kind) << r.what << " (" << d.why << ")";
        if (d.kind == ScanDatagram::Ignored) {
            EXPECT_STRNE(d.why, "") << r.what;
        }
    }
    const ScanDatagram find = checkDatagram(kCpu.answer(87) + QByteArray(11, 'p'), device, bound);
    EXPECT_EQ(find.entries[0], kCpu.port1);
    EXPECT_EQ(find.entries[1], kCpu.port2);
    EXPECT_EQ(find.parentMac, kCpuMac1);
    EXPECT_EQ(find.stationName, QStringLiteral("CPU-A"));
    const ScanDatagram led = checkDatagram(commandAnswer(23, kCpuMac2, 5), device, bound);
    EXPECT_EQ(led.command, 23);
    EXPECT_EQ(led.mac, kCpuMac2);
    EXPECT_EQ(led.result, 5);
    // A name of twenty characters has no terminator.
    Device named = kCpu;
    named.name = "ABCDEFGHIJ0123456789";
    EXPECT_EQ(checkDatagram(named.answer(), device, bound).stationName, QStringLiteral("ABCDEFGHIJ0123456789"));
}

// Random and mutated datagrams: never a crash, never a read past the end
// (the sanitizers watch), and every dropped one says why.
TEST(ScanChecks, AnyDatagramIsCheckedSafely)
{
    std::mt19937 random(4000);
    const QHostAddress bound(QStringLiteral("10.0.0.1"));
    const QByteArray seeds[] = {kCpu.answer(), commandAnswer(23, kCpuMac1, 0), commandAnswer(22, kCpuMac2, 1),
                                findRequestBytes()};
    PromptRecorder prompts;
    IpScan page;
    for (int i = 0; i < 3000; ++i) {
        QByteArray data = seeds[i % 4];
        switch (random() % 4) {
        case 0:
            data.resize(static_cast<int>(random() % 120));
            break;
        case 1:
            for (int k = 0; k < 4; ++k)
                data[static_cast<int>(random() % static_cast<unsigned>(data.size()))] = char(random());
            break;
        case 2:
            data.truncate(static_cast<int>(random() % static_cast<unsigned>(data.size() + 1)));
            break;
        default:
            data = QByteArray(static_cast<int>(random() % 90), '\0');
            for (char& c : data)
                c = char(random());
            if (data.size() >= 6 && random() % 2)
                data.replace(0, 6, "TVSCAN");
            break;
        }
        const QHostAddress sender = random() % 3 ? QHostAddress(QStringLiteral("10.0.0.9")) : bound;
        const ScanDatagram d = checkDatagram(data, sender, bound);
        if (d.kind == ScanDatagram::Ignored) {
            ASSERT_STRNE(d.why, "") << data.toHex().toStdString();
        }
        page.OnDatagram(data, sender, 4000);
    }
}

// Anyone on the network may answer a search: a flood of distinct devices
// lists the first kMaxDevices and ignores the rest.
TEST(ScanChecks, TheDeviceListIsBounded)
{
    PromptRecorder prompts;
    IpScan page;
    auto* tree = page.findChild<QTreeWidget*>(QStringLiteral("treeWidget_cpu_found"));
    ASSERT_NE(tree, nullptr);
    const QHostAddress sender(QStringLiteral("10.0.0.9"));
    const int flood = IpScan::kMaxDevices + 500;
    for (int n = 0; n < flood; ++n) {
        const QByteArray own1 = mac(0x06, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 1);
        const QByteArray own2 = mac(0x06, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 2);
        const Device device{"D" + QByteArray::number(n), entry(own1, 0x0A000000u + quint32(n), 0xFF000000u),
                            entry(own2, 0x0B000000u + quint32(n), 0xFF000000u), own1};
        page.OnDatagram(device.answer(), sender, 4000);
    }
    EXPECT_EQ(tree->topLevelItemCount(), IpScan::kMaxDevices);
    EXPECT_EQ(tree->topLevelItem(IpScan::kMaxDevices - 1)->text(0),
              QStringLiteral("D%1").arg(IpScan::kMaxDevices - 1));
}

// --- the page --------------------------------------------------------------

// A UDP port the page can bind on every address. Taken below the system's
// ephemeral range: a port the system hands out for 0 is handed out again to
// the outgoing sockets of the suites running beside this one, which could
// take it between this probe and the page's bind.
quint16 freeUdpPort()
{
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint16 port = quint16(20000 + pick() % 12000);
        QUdpSocket probe;
        if (probe.bind(QHostAddress(QHostAddress::AnyIPv4), port))
            return port;
    }
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Answers the page's requests on 127.0.0.1, as devices would.
class Responder
{
public:
    Responder()
    {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                QByteArray data(static_cast<int>(socket.pendingDatagramSize()), '\0');
                QHostAddress from;
                quint16 port = 0;
                socket.readDatagram(data.data(), data.size(), &from, &port);
                received.push_back(data);
                senders.push_back(port);
                if (answer)
                    for (const QByteArray& reply : answer(data))
                        socket.writeDatagram(reply, from, port);
            }
        });
    }
    quint16 port() const { return socket.localPort(); }

    QUdpSocket socket;
    std::vector<QByteArray> received;
    std::vector<quint16> senders;
    std::function<std::vector<QByteArray>(const QByteArray&)> answer;
};

class ScanPage : public ToolFixture
{
protected:
    ScanPage() : saved(scanEnvironment())
    {
        localPort = freeUdpPort();
        vptools::ScanEnvironment& env = scanEnvironment();
        env.adapters = [] {
            return QList<ScanAdapter>{
                {QStringLiteral("Loopback test adapter"), 77, true, {QHostAddress(QHostAddress::LocalHost)}},
                {QStringLiteral("Unplugged test adapter"), 78, false, {QHostAddress(QHostAddress::LocalHost)}},
            };
        };
        env.destination = QHostAddress(QHostAddress::LocalHost);
        env.destinationPort = responder.port();
        env.localPort = localPort;
        env.searchMs = 60000;
        // The round trips never wait for a tick; the countdown test ticks by
        // hand.
        env.countdownTickMs = 600000;
    }
    ~ScanPage() override { scanEnvironment() = saved; }

    void SetUp() override
    {
        buildDialog(1200);
        showTab(6);
        scan = page<IpScan>();
        ASSERT_NE(scan, nullptr);
        adapters = scan->findChild<QComboBox*>(QStringLiteral("comboBox_network_adapter"));
        tree = scan->findChild<QTreeWidget*>(QStringLiteral("treeWidget_cpu_found"));
        find = scan->findChild<QPushButton*>(QStringLiteral("btn_find_cpu"));
        led = scan->findChild<QPushButton*>(QStringLiteral("btn_station_led"));
        edit = scan->findChild<QPushButton*>(QStringLiteral("btn_station_edit"));
        cancel = scan->findChild<QPushButton*>(QStringLiteral("btn_station_edit_cancel"));
        name = scan->findChild<QLineEdit*>(QStringLiteral("lineEdit_station_name"));
    }
    QLineEdit* line(const char* objectName) const
    {
        return scan->findChild<QLineEdit*>(QString::fromLatin1(objectName));
    }
    // The tree as text: one line per item, indented by depth.
    QStringList treeText() const
    {
        QStringList out;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return out;
    }
    // Searches; the responder answers the find request with `answers`, the
    // last of which marks the end.
    void search(const std::vector<QByteArray>& answers, int expectedTopLevel)
    {
        responder.answer = [answers](const QByteArray& request) {
            return request.size() == 34 && request[32] == char(21) ? answers : std::vector<QByteArray>{};
        };
        adapters->setCurrentIndex(1);
        find->click();
        EXPECT_EQ(find->text(), QStringLiteral("停止"));
        EXPECT_EQ(scan->scanState(), 1);
        ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() == expectedTopLevel && tree->topLevelItem(expectedTopLevel - 1)->text(0) == QStringLiteral("LAST"); }))
            << treeText().join(QLatin1Char('\n')).toStdString();
        find->click();  // stops the search, without the end message
        EXPECT_EQ(find->text(), QStringLiteral("查找 CPU"));
        EXPECT_EQ(scan->scanState(), 0);
        EXPECT_FALSE(scan->searchTimer()->isActive());
    }
    QTreeWidgetItem* portOf(const QString& ip) const
    {
        const QList<QTreeWidgetItem*> hits = tree->findItems(ip, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.first();
    }

    vptools::ScanEnvironment saved;
    Responder responder;
    quint16 localPort = 0;
    IpScan* scan = nullptr;
    QComboBox* adapters = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* find = nullptr;
    QPushButton* led = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* cancel = nullptr;
    QLineEdit* name = nullptr;
};

const Device kLast{"LAST", entry(mac(0x0E, 1, 1, 1, 1, 1), 0x0A000001u, 0xFF000000u),
                   entry(mac(0x0E, 1, 1, 1, 1, 2), 0x0B000001u, 0xFF000000u), mac(0x0E, 1, 1, 1, 1, 1)};

TEST_F(ScanPage, AdapterListAndTheFindButton)
{
    auto* model = qobject_cast<QStandardItemModel*>(adapters->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->item(0)->text(),
              QStringLiteral("- - - - - - - - - - - - - - - - - -  请选择网络接口 - - - - - - - - - - - - - - - - - - "));
    EXPECT_EQ(model->item(1)->text(), QStringLiteral("Loopback test adapter"));
    EXPECT_EQ(model->item(1)->toolTip(), QStringLiteral("Loopback test adapter"));
    EXPECT_EQ(model->item(2)->data(Qt::UserRole + 1).toUInt(), 78u);
    EXPECT_FALSE(find->isEnabled());
    EXPECT_FALSE(led->isEnabled());
    EXPECT_FALSE(line("lineEdit_mac_address")->isEnabled());
    EXPECT_TRUE(line("lineEdit_mac_address")->isReadOnly());
    adapters->setCurrentIndex(1);
    EXPECT_TRUE(find->isEnabled());
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("x")}));
    adapters->setCurrentIndex(0);
    EXPECT_FALSE(find->isEnabled());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ScanPage, CardsBeforeTheirCpuAreMergedAndDuplicatesIgnored)
{
    Device swapped = kCpu;
    std::swap(swapped.port1, swapped.port2);
    search({card(1).answer(), card(2).answer(), card(3).answer(), kCpu.answer(), swapped.answer(), card(2).answer(),
            card(4).answer(), kLast.answer()},
           2);
    EXPECT_EQ(responder.received.size(), 1u);
    EXPECT_EQ(responder.senders.front(), localPort);
    EXPECT_EQ(treeText(), (QStringList{
                              QStringLiteral("CPU-A"),
                              QStringLiteral("  192.168.1.10"),
                              QStringLiteral("  192.168.2.10"),
                              QStringLiteral("  CARD-1"),
                              QStringLiteral("    192.168.1.1"),
                              QStringLiteral("    192.168.2.1"),
                              QStringLiteral("  CARD-2"),
                              QStringLiteral("    192.168.1.2"),
                              QStringLiteral("    192.168.2.2"),
                              QStringLiteral("  CARD-3"),
                              QStringLiteral("    192.168.1.3"),
                              QStringLiteral("    192.168.2.3"),
                              QStringLiteral("  CARD-4"),
                              QStringLiteral("    192.168.1.4"),
                              QStringLiteral("    192.168.2.4"),
                              QStringLiteral("LAST"),
                              QStringLiteral("  10.0.0.1"),
                              QStringLiteral("  11.0.0.1"),
                          }))
        << treeText().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();

    // A port shows its fields; a device clears them.
    tree->setCurrentItem(portOf(QStringLiteral("192.168.1.10")));
    EXPECT_EQ(line("lineEdit_mac_address")->text(), QStringLiteral("00:1A:2B:0C:0D:0E"));
    EXPECT_EQ(line("lineEdit_ip_address")->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(line("lineEdit_net_mask")->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(name->text(), QStringLiteral("CPU-A"));
    EXPECT_TRUE(led->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    shot(dialog(), QStringLiteral("tab7_ip_scan"));
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(line("lineEdit_mac_address")->text().isEmpty());
    EXPECT_FALSE(led->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
}

// Devices answer by broadcast, which a socket bound to one address does not
// get: the page listens on the any-address too, and counts an answer that
// reaches both once.
TEST_F(ScanPage, AnswersToAnotherLocalAddressArriveOnce)
{
    responder.answer = [](const QByteArray&) { return std::vector<QByteArray>{}; };
    adapters->setCurrentIndex(1);
    find->click();
    ASSERT_TRUE(waitFor([&] { return !responder.received.empty(); }));
    QUdpSocket device;
    device.writeDatagram(kCpu.answer(), QHostAddress(QStringLiteral("127.0.0.2")), localPort);
    device.writeDatagram(kCpu.answer(), QHostAddress(QHostAddress::LocalHost), localPort);
    device.writeDatagram(kLast.answer(), QHostAddress(QStringLiteral("127.0.0.2")), localPort);
    ASSERT_TRUE(waitFor([&] { return tree->topLevelItemCount() == 2; })) << treeText().join(QLatin1Char('\n')).toStdString();
    settle();
    EXPECT_EQ(treeText().first(), QStringLiteral("CPU-A"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    find->click();
}

TEST_F(ScanPage, ACardWhoseCpuIsKnownGoesUnderIt)
{
    search({kCpu.answer(), card(5).answer(), kLast.answer()}, 2);
    EXPECT_EQ(treeText().mid(0, 6), (QStringList{QStringLiteral("CPU-A"), QStringLiteral("  192.168.1.10"),
                                                 QStringLiteral("  192.168.2.10"), QStringLiteral("  CARD-5"),
                                                 QStringLiteral("    192.168.1.5"), QStringLiteral("    192.168.2.5")}));
}

TEST_F(ScanPage, LedStartAndStopRoundTrip)
{
    search({kCpu.answer(), kLast.answer()}, 2);
    responder.answer = [](const QByteArray& request) {
        if (request.size() != 41 || request[32] != char(23))
            return std::vector<QByteArray>{};
        const QByteArray port = request.mid(34, 6);
        // The same port answers twice; only the first answer counts.
        return std::vector<QByteArray>{commandAnswer(23, port, 0), commandAnswer(23, port, 0)};
    };
    tree->setCurrentItem(portOf(QStringLiteral("192.168.2.10")));
    led->click();
    ASSERT_TRUE(waitFor([&] { return prompts.texts().contains(QStringLiteral("LED指示灯开始闪烁！")); }));
    ASSERT_EQ(responder.received.size(), 2u);
    const QByteArray start = responder.received.back();
    EXPECT_EQ(start.mid(34, 6), kCpuMac2);
    EXPECT_EQ(start[40], char(2));
    EXPECT_EQ(start.mid(6, 20), nameField("CPU-A"));
    EXPECT_EQ(led->text(), QStringLiteral("熄灭(30)"));
    EXPECT_TRUE(led->isEnabled());
    EXPECT_TRUE(scan->countdownTimer()->isActive());
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("提示"));
    EXPECT_EQ(prompts.records().back().icon, QMessageBox::Information);

    led->click();
    ASSERT_TRUE(waitFor([&] { return prompts.texts().contains(QStringLiteral("LED指示灯已熄灭！")); }));
    EXPECT_EQ(responder.received.back()[40], char(0));
    EXPECT_EQ(led->text(), QStringLiteral("闪烁指示灯"));
    EXPECT_FALSE(scan->countdownTimer()->isActive());
    settle();
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("LED指示灯开始闪烁！"), QStringLiteral("LED指示灯已熄灭！")}))
        << "the repeated answers were ignored";
}

TEST_F(ScanPage, RenameRoundTrip)
{
    search({kCpu.answer(), kLast.answer()}, 2);
    responder.answer = [](const QByteArray& request) {
        if (request.size() != 52 || request[32] != char(22))
            return std::vector<QByteArray>{};
        return std::vector<QByteArray>{commandAnswer(22, request.mid(34, 6), 0)};
    };
    tree->setCurrentItem(portOf(QStringLiteral("192.168.1.10")));
    edit->click();
    EXPECT_EQ(edit->text(), QStringLiteral("下发"));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(led->isEnabled());
    EXPECT_FALSE(name->isReadOnly());
    name->selectAll();
    typeInto(name, QStringLiteral("Line_2 cpu.B-01xxxxxxxxxxxxxx"));
    EXPECT_EQ(name->text(), QStringLiteral("Line2cpu.B-01xxxxxxx")) << "only letters, digits, - and ., at most 20";
    edit->click();
    ASSERT_TRUE(waitFor([&] { return prompts.texts().contains(QStringLiteral("设置站名成功！")); }));
    const QByteArray request = responder.received.back();
    EXPECT_EQ(request.mid(6, 20), QByteArray("Line2cpu.B-01xxxxxxx"));
    EXPECT_EQ(request.mid(34, 18), kCpu.port1) << "the entry exactly as the device sent it";
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Line2cpu.B-01xxxxxxx"));
    EXPECT_EQ(edit->text(), QStringLiteral("下发")) << "the page stays in the edit mode";
    EXPECT_FALSE(scan->countdownTimer()->isActive());

    // Cancel goes back to the saved name.
    name->setText(QStringLiteral("other"));
    cancel->click();
    EXPECT_EQ(name->text(), QStringLiteral("Line2cpu.B-01xxxxxxx"));
    EXPECT_EQ(edit->text(), QStringLiteral("编辑"));
    // An empty name is refused before anything is sent.
    edit->click();
    name->clear();
    const size_t sent = responder.received.size();
    edit->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("站名不能为空！"));
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("警告"));
    EXPECT_EQ(name->text(), QStringLiteral("Line2cpu.B-01xxxxxxx"));
    settle();
    EXPECT_EQ(responder.received.size(), sent);
}

TEST_F(ScanPage, UnansweredCommandsCountDownToTheWarning)
{
    search({kCpu.answer(), kLast.answer()}, 2);
    responder.answer = nullptr;
    // The page's own countdown timer ticks, quickly; each tick's text is
    // taken right after the page's handler has run.
    scanEnvironment().countdownTickMs = 1;
    QStringList editTexts, ledTexts;
    QObject::connect(scan->countdownTimer(), &QTimer::timeout, scan, [&] {
        editTexts << edit->text();
        ledTexts << led->text();
    });
    QStringList counts;
    for (int left = 29; left >= 1; --left)
        counts << QStringLiteral("下发(%1)").arg(left);

    tree->setCurrentItem(portOf(QStringLiteral("192.168.1.10")));
    edit->click();
    edit->click();
    EXPECT_EQ(edit->text(), QStringLiteral("下发(30)"));
    EXPECT_TRUE(scan->countdownTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return !prompts.texts().isEmpty(); }));
    EXPECT_EQ(editTexts, counts + QStringList{QStringLiteral("下发")});
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("通信失败，请检查网络连接！")});
    EXPECT_FALSE(scan->countdownTimer()->isActive());

    prompts.clear();
    editTexts.clear();
    ledTexts.clear();
    cancel->click();
    led->click();
    EXPECT_TRUE(scan->countdownTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return !prompts.texts().isEmpty(); }));
    counts.replaceInStrings(QStringLiteral("下发"), QStringLiteral("闪烁"));
    EXPECT_EQ(ledTexts, counts + QStringList{QStringLiteral("闪烁指示灯")});
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("通信失败，请检查网络连接！")});
    EXPECT_FALSE(scan->countdownTimer()->isActive());
}

TEST_F(ScanPage, AnAdapterThatIsNotUpFailsTheSearch)
{
    adapters->setCurrentIndex(2);
    find->click();
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("通讯失败！")});
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("查找CPU"));
    EXPECT_EQ(find->text(), QStringLiteral("查找 CPU"));
    EXPECT_EQ(scan->scanState(), 0);
    settle();
    EXPECT_TRUE(responder.received.empty());
}

TEST_F(ScanPage, AnAddressInUseStopsTheSearch)
{
    // An exclusive socket on the page's address and port: the page's shared
    // bind fails.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(localPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    QProgressBar* bar = scan->findChild<QProgressBar*>(QStringLiteral("progressBar_scan_state"));
    int stateAtMessage = -1;
    QString styleAtMessage;
    int valueAtMessage = -1;
    prompts.onPrompt = [&](const vptools::Prompt&) {
        stateAtMessage = scan->scanState();
        styleAtMessage = bar->styleSheet();
        valueAtMessage = bar->value();
    };
    adapters->setCurrentIndex(1);
    find->click();
    EXPECT_TRUE(waitFor([&] { return !prompts.records().empty(); }));
    ::close(fd);
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("地址已经被使用！")});
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("警告"));
    EXPECT_EQ(stateAtMessage, 2);
    EXPECT_EQ(valueAtMessage, 100);
    EXPECT_TRUE(styleAtMessage.contains(QStringLiteral("crimson")));
    EXPECT_EQ(scan->scanState(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(scan->searchTimer()->isActive()) << "no end message follows";
    EXPECT_EQ(find->text(), QStringLiteral("查找 CPU"));
    EXPECT_TRUE(responder.received.empty());
}

TEST_F(ScanPage, ASearchWithoutAnswersEndsByItsTimer)
{
    scanEnvironment().searchMs = 50;
    adapters->setCurrentIndex(1);
    find->click();
    ASSERT_TRUE(waitFor([&] { return !prompts.records().empty() && !responder.received.empty(); }));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("扫描完成！")});
    EXPECT_EQ(prompts.records().back().icon, QMessageBox::Information);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(find->text(), QStringLiteral("查找 CPU"));
    EXPECT_EQ(responder.received.size(), 1u);
}

} // namespace
