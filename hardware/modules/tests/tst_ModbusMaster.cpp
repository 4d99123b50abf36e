// The Modbus masters: device limits (coupler, station, master), the
// proposed addresses and ranges, the data parts and records byte for byte,
// the coupler's volume limits, the page "设备参数" and the Ethernet port's
// protocol rules with the real masters on it.
#include "ModbusTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace vp::test;

namespace {

class ModbusMaster : public ModbusStation {
protected:
    // Devices placed below a master without the add road.
    static void fill(CProcotol* master, int n, const char* cls = "CModbusSlave_TCP")
    {
        for (int i = 0; i < n; ++i)
            HWCreateObject(cls, master);
    }
    // The add dialog answered with its leaf; its texts recorded.
    void acceptDialog(QStringList* tops = nullptr, QString* address = nullptr, QString* range = nullptr,
                      const QString& shot = QString())
    {
        ui->expectDialog(QStringLiteral("CAddObjectDialog"), [=](QDialog* d) {
            auto* dialog = static_cast<CAddObjectDialog*>(d);
            QAbstractItemModel* model = dialog->treeView()->model();
            const QModelIndex top = model->index(0, 0);
            if (tops)
                *tops << top.data().toString() << model->index(0, 0, top).data().toString();
            if (address) {
                if (auto* ip = dialog->findChild<CIPInputWidget*>(QStringLiteral("CDecorateModuleIPAddress_m_pAddressLe")))
                    *address = ip->getIPAddress();
                else if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("CDecorateModuleAddress_m_pAddressLe")))
                    *address = edit->text();
            }
            if (range)
                if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("CDecorateModuleAddrRange_m_pModuleAddrRange")))
                    *range = label->text();
            if (!shot.isEmpty())
                saveScreenshot(dialog, shot);
            dialog->treeView()->setCurrentIndex(model->index(0, 0, top));
            dialog->SlotOkBtn();
            return dialog->result();
        });
    }
    static QByteArray taskItem(const QByteArray& task)
    {
        return LE().u16(1).u32(10002).u16(1).u8(0).u16(8).u32(quint32(task.size() + 1)).raw(task).u8(0).b;
    }
    static QByteArray header(CProcotol* m, quint32 length, quint16 port, quint16 type, quint16 serial, quint32 address,
                             quint32 in = 0, quint32 out = 0)
    {
        const DIAGNOSEMODULE* d = m->getDiagnose();
        return LE().u8('I').u32(length).u8('P').u32(m->ObjectID()).u16(port).u16(type).u16(serial).u8(0).u32(address)
            .u8(0).u32(0).u32(in).u32(out).u32(0).u8(d ? d->m_byArea : 5).u32(m->GetDiagBitOffset())
            .u32(m->GetDiagBitSize()).b;
    }
};

}  // namespace

// Under a NX791C coupler the 64 TCP devices of all its Ethernet ports are
// the limit, even for a master that has none yet.
TEST_F(ModbusMaster, SixtyFourDevicesUnderTheCoupler)
{
    CNX791C* c = coupler();
    auto* eth1 = childOf<CEthernet1>(c);
    auto* eth2 = childOf<CEthernet2>(c);
    ASSERT_TRUE(eth1 && eth2);
    CModbusTCP_Master* a = tcpMaster(eth1);
    CModbusTCP_Master* b = tcpMaster(eth2);
    ASSERT_TRUE(a && b);
    fill(a, 32);
    fill(b, 31);
    auto* empty = qobject_cast<CModbusTCP_Master*>(HWCreateObject("CModbusTCP_Master", eth1));
    enter(empty);
    // 63 in all: one more passes (the dialog is offered).
    acceptDialog();
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(empty->addSubObject(name, parent));
    EXPECT_EQ(parent, empty);
    EXPECT_EQ(name, QStringLiteral("ModbusSlave_TCP"));
    fill(b, 1);
    ui->expectMessage(QStringLiteral("已达到最大设备数量64个，不允许添加设备！"), vp::ui::Ok);
    EXPECT_FALSE(empty->addSubObject(name, parent));
    EXPECT_EQ(ui->pending(), 0);
}

// 32 per master with a BQ-656 main control or on a coupler's port, else
// 32 in the whole station.
TEST_F(ModbusMaster, ThirtyTwoPerMasterOrPerStation)
{
    QString name;
    CUnknown* parent = nullptr;
    CModbusTCP_Master* first = tcpMaster();
    ASSERT_TRUE(first);
    for (int i = 0; i < 31; ++i)
        enter(qobject_cast<CUnknown*>(HWCreateObject("CModbusSlave_TCP", first)));
    auto* second = qobject_cast<CModbusTCP_Master*>(HWCreateObject("CModbusTCP_Master", first->parent()));
    enter(second);
    // Station-wide on a plain Ethernet port: 31 elsewhere, one more fits.
    acceptDialog();
    EXPECT_TRUE(second->addSubObject(name, parent));
    enter(qobject_cast<CUnknown*>(HWCreateObject("CModbusSlave_TCP", first)));
    ui->expectMessage(QStringLiteral("已达到最大设备数量32个"), vp::ui::Ok);
    EXPECT_FALSE(second->addSubObject(name, parent));
    // With BQ-656 the second master counts only its own.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("bq-656"));
    acceptDialog();
    EXPECT_TRUE(second->addSubObject(name, parent));
    fill(second, 32);
    ui->expectMessage(QStringLiteral("已达到最大设备数量32个"), vp::ui::Ok);
    EXPECT_FALSE(second->addSubObject(name, parent));
    // On a coupler's port the master counts its own too.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
    CModbusTCP_Master* onCoupler = tcpMaster(childOf<CEthernet1>(coupler()));
    fill(onCoupler, 31);
    acceptDialog();
    EXPECT_TRUE(onCoupler->addSubObject(name, parent));
    EXPECT_EQ(ui->pending(), 0);
}

TEST_F(ModbusMaster, RtuDeviceLimitAndAddressesAndDialog)
{
    CModbusRTU_Master* m = rtuMaster();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getModuleAddress(), QStringLiteral("1"));
    EXPECT_EQ(m->getCurDeviceAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("1"));
    QList<CUnknown*> devices;
    for (const char* a : {"1", "2", "4"}) {
        auto* d = qobject_cast<CUnknown*>(HWCreateObject("CModbusSlave_RTU", m));
        d->setModuleAddress(QLatin1String(a));
        devices << d;
    }
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("3"));
    uint low = 0, high = 0;
    m->getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 247u);
    // The dialog proposes 3 in the range 1~247 under "从站设备".
    QStringList tops;
    QString address, range;
    acceptDialog(&tops, &address, &range, QStringLiteral("modbus_rtu_master_add_dialog"));
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(m->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("ModbusSlave_RTU"));
    EXPECT_EQ(tops, (QStringList{QStringLiteral("从站设备"), QStringLiteral("ModbusSlave_RTU")}));
    EXPECT_EQ(address, QStringLiteral("3"));
    EXPECT_EQ(range, QStringLiteral("1~247"));
    EXPECT_EQ(m->getCurDeviceAddress(), QStringLiteral("3"));
    // Every station number taken: no proposal; 32 devices: no dialog.
    qDeleteAll(devices);
    for (int a = 1; a <= 247; ++a)
        qobject_cast<CUnknown*>(HWCreateObject("CModbusSlave_RTU", m))->setModuleAddress(QString::number(a));
    EXPECT_EQ(m->getIPAddress(), QString());
    ui->expectMessage(QStringLiteral("已达到最大设备数量32个，不允许添加设备！"), vp::ui::Ok);
    EXPECT_FALSE(m->addSubObject(name, parent));
    // Cancelled: nothing.
    auto* fresh = rtuMaster("CCOM2");
    ui->expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(fresh->addSubObject(name, parent));
}

TEST_F(ModbusMaster, TcpProposalAndDialog)
{
    CModbusTCP_Master* m = tcpMaster();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getModuleName(), QStringLiteral("ModbusTCP_Master"));
    EXPECT_EQ(m->getModuleFileName(), QStringLiteral("MODBUSTCP_MASTER.INI"));
    EXPECT_EQ(m->getProtocolType(), 10);
    EXPECT_EQ(GetCCModuleType(m), 10);
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("0.0.0.0"));
    uint low = 1, high = 0;
    m->getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 255u);
    QStringList tops;
    QString address, range = QStringLiteral("none");
    acceptDialog(&tops, &address, &range, QStringLiteral("modbus_tcp_master_add_dialog"));
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(m->addSubObject(name, parent));
    EXPECT_EQ(tops, (QStringList{QStringLiteral("通信设备"), QStringLiteral("ModbusSlave_TCP")}));
    EXPECT_EQ(address, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(range, QStringLiteral("none"));  // no address range on the IP form
    // The class factory knows both masters by their class names.
    for (const char* cls : {"CModbusTCP_Master", "CModbusRTU_Master"}) {
        std::unique_ptr<QObject> made(HWCreateObject(cls, nullptr));
        ASSERT_TRUE(made) << cls;
        EXPECT_STREQ(made->metaObject()->className(), cls);
        EXPECT_TRUE(HWProductClassNames().contains(cls));
    }
    std::unique_ptr<CModbusRTU_Master> rtu(new CModbusRTU_Master);
    EXPECT_EQ(rtu->getProtocolType(), 13);
    EXPECT_EQ(GetCCModuleType(rtu.get()), 13);
    EXPECT_EQ(rtu->getModuleFileName(), QStringLiteral("MODBUSRTU_MASTER.INI"));
}

// The data parts as the wire has them: defaults, a parameter, the ports.
TEST_F(ModbusMaster, DataPartsAndHeaders)
{
    CModbusTCP_Master* m = tcpMaster();
    ASSERT_TRUE(m);
    m->getModuleParmeter().clear();
    const QByteArray tcpData = LE().u32(0).u8(2).u8(200).u32(8).u32(0).u32(0).u32(1000).u32(100).u8(0).u32(100).u16(0).b;
    ASSERT_EQ(tcpData.size(), 33);
    const QByteArray item = taskItem("MainTask");
    const quint32 own = 47 + quint32(item.size()) + 4 + 33 + 4 + 4;
    EXPECT_EQ(hex(normalRecord(m)), hex(LE().raw(header(m, own, 200, 10, 0, 0)).raw(item).u32(33).raw(tcpData)
                                            .u32(0).u16(0).u16(0).b));
    // A compare record: no item block, no change entries, to the device
    // information.
    const QByteArray shortData = LE().u32(0).u8(2).u8(200).u32(1000).u32(100).u8(0).u32(100).u16(0).b;
    const quint32 shortOwn = 47 + quint32(item.size()) + 4 + 21 + 4;
    EXPECT_EQ(hex(compareRecord(m)), hex(LE().raw(header(m, shortOwn, 200, 10, 0, 0)).raw(item).u32(21).raw(shortData)
                                             .u16(0).u16(0).b));
    m->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("500");
    const QByteArray rec = normalRecord(m);
    const int data = 47 + item.size() + 4;
    EXPECT_EQ(le32(rec, data + 18), 500u);
    // On the second Ethernet port of a coupler: 201 in the header, 200 in
    // the data, the coupler's address.
    CNX791C* c = coupler();
    CModbusTCP_Master* second = tcpMaster(childOf<CEthernet2>(c));
    const QByteArray r2 = normalRecord(second);
    EXPECT_EQ(r2.mid(10, 2), LE().u16(201).b);
    EXPECT_EQ(le32(r2, 17), 3u);
    EXPECT_EQ(quint8(r2.at(data + 5)), 200);
    // The RTU master: 27 data bytes, the serial port in the data and, for
    // COM1 and COM2 only, in the header.
    CModbusRTU_Master* com2 = rtuMaster("CCOM2");
    com2->getModuleParmeter().clear();
    const QByteArray rtuData =
        LE().u32(0).u8(2).u8(102).u32(8).u32(0).u32(0).u8(0).u16(1000).u16(100).u16(0).u16(0).b;
    ASSERT_EQ(rtuData.size(), 27);
    const quint32 rtuOwn = 47 + quint32(item.size()) + 4 + 27 + 4 + 4;
    EXPECT_EQ(hex(normalRecord(com2)), hex(LE().raw(header(com2, rtuOwn, 200, 13, 102, 0)).raw(item).u32(27)
                                               .raw(rtuData).u32(0).u16(0).u16(0).b));
    auto* nx776 = qobject_cast<CModule*>(HWCreateObject("CNX776", nullptr));
    enter(nx776);
    nx776->AllocInOutMem();
    auto* com3 = qobject_cast<CModbusRTU_Master*>(HWCreateObject("CModbusRTU_Master", childOfClass(nx776, "CCOM3")));
    enter(com3);
    const QByteArray r3 = normalRecord(com3);
    EXPECT_EQ(r3.mid(14, 2), LE().u16(0).b);
    const int noTask = 47 + 2 + 13 + int(le32(r3, 47 + 2 + 9)) + 4;  // "No Task"
    EXPECT_EQ(quint8(r3.at(noTask + 5)), 102);
    CModbusRTU_Master* com1 = rtuMaster("CCOM1");
    com1->getModuleParmeter()[QStringLiteral("10085")] = QStringLiteral("1");
    const QByteArray r1 = normalRecord(com1);
    EXPECT_EQ(r1.mid(14, 2), LE().u16(101).b);
    EXPECT_EQ(quint8(r1.at(data + 5)), 101);
    EXPECT_EQ(quint8(r1.at(data + 18)), 1);
    delete nx776;
}

// Writers with a null destination write nothing; an item is 14 bytes.
TEST_F(ModbusMaster, Writers)
{
    tagModbusMasterTcpData tcp;
    tagModbusMasterRtuData rtu;
    tagDnLoadItem item{1, 2, 3, 4, 5};
    EXPECT_EQ(WriteModbusMasterTcpData(tcp, false, nullptr, true), 0u);
    EXPECT_EQ(WriteModbusMasterRtuData(rtu, false, nullptr, true), 0u);
    EXPECT_EQ(WriteDnLoadItem(item, false, nullptr), 0);
    char out[14];
    ASSERT_EQ(WriteDnLoadItem(item, true, out), 14);
    EXPECT_EQ(QByteArray(out, 14).toHex(), QByteArray("0102000000030000000400000005"));
    ASSERT_EQ(WriteDnLoadItem(item, false, out), 14);
    EXPECT_EQ(QByteArray(out, 14).toHex(), QByteArray("0102030000000400000005000000"));
    char big[33];
    ASSERT_EQ(WriteModbusMasterTcpData(tcp, true, big, true), 33u);
    EXPECT_EQ(QByteArray(big + 18, 4).toHex(), QByteArray("000003e8"));
    // A data part that names items writes them after the block.
    char with[64] = {};
    tcp.itemBlockLength = 9;
    tcp.items = &item;
    EXPECT_EQ(WriteModbusMasterTcpData(tcp, false, with, true), 47u);
    char head[64];
    EXPECT_EQ(WriteProtocolDataHead(head, false, 2, 200, true, &item, 1), 32);
    EXPECT_EQ(QByteArray(head, 32), QByteArray(with, 32));
    EXPECT_EQ(WriteProtocolDataHead(head, false, 2, 200, false), 6);
}

// Under a coupler the commands' bytes meet the catalog's limits (3679, the
// input side first); limits of 0 or none let everything pass.
TEST_F(ModbusMaster, CouplerVolumeLimits)
{
    CModbusTCP_Master* plain = tcpMaster();
    CNX791C* c = coupler();
    CModbusTCP_Master* m = tcpMaster(childOf<CEthernet1>(c));
    ASSERT_TRUE(plain && m);
    auto* d = qobject_cast<CModbusSlave_TCP*>(HWCreateObject("CModbusSlave_TCP", m));
    auto* rtu = qobject_cast<CModbusSlave_TCP*>(HWCreateObject("CModbusSlave_RTU", m));
    const auto order = [](CModbusSlave_TCP* device, qint16 in, qint16 out) {
        auto* o = new CModbusOrder(device);
        o->inputBytes = in;
        o->outputBytes = out;
        device->orders().append(o);
    };
    order(d, 100, 4000);
    order(rtu, 1, 0);
    writeCatalogFile(QStringLiteral("HWCommonCFG.ini"),
                     "[IOLimitByteSize]\nModbusTCP_Master_input=100\nModbusTCP_Master_output=0\n");
    EXPECT_FALSE(m->checkIQAddressOffset());
    ASSERT_EQ(errors.texts(3679).size(), 1);
    EXPECT_EQ(errors.texts(3679).first(),
              QStringLiteral("超出%1输入区最大限制（100字节），请检查！").arg(m->DisplayName()));
    // Not under a coupler: never checked.
    EXPECT_TRUE(plain->checkIQAddressOffset());
    errors.clear();
    writeCatalogFile(QStringLiteral("HWCommonCFG.ini"),
                     "[IOLimitByteSize]\nModbusTCP_Master_input=101\nModbusTCP_Master_output=3999\n");
    EXPECT_FALSE(m->checkIQAddressOffset());
    EXPECT_EQ(errors.texts(3679), (QStringList{QStringLiteral("超出%1输出区最大限制（3999字节），请检查！").arg(m->DisplayName())}));
    errors.clear();
    writeCatalogFile(QStringLiteral("HWCommonCFG.ini"), "[thirdPart]\nDEVICECLASS=COtherDpModle\n");
    EXPECT_TRUE(m->checkIQAddressOffset());
    EXPECT_TRUE(errors.list.isEmpty());
}

// "设备参数" stores the catalog's defaults; a change is stored and marks
// the compile; "信息" has the fixed rows.
TEST_F(ModbusMaster, PagesAndParameters)
{
    TstMainWin win;
    CModbusTCP_Master* m = tcpMaster();
    ASSERT_TRUE(m);
    m->getModuleParmeter().clear();
    m->getModuleParmeter()[QStringLiteral("10082")] = QStringLiteral("250");
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    ASSERT_GE(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("设备参数"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("信息"));
    const QMap<QString, QString>& p = m->getModuleParmeter();
    EXPECT_EQ(p.value(QStringLiteral("10081")), QStringLiteral("1000"));
    EXPECT_EQ(p.value(QStringLiteral("10082")), QStringLiteral("250"));  // kept
    EXPECT_EQ(p.value(QStringLiteral("10083")), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("10084")), QStringLiteral("100"));
    auto* timeout = tabs.widget(0)->findChild<QSpinBox*>(QStringLiteral("响应超时(ms)_10081"));
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->value(), 1000);
    EXPECT_EQ(timeout->property("ObjectID").toString(), QStringLiteral("10081"));
    auto* poll = tabs.widget(0)->findChild<QSpinBox*>(QStringLiteral("轮询间隔(ms)_10082"));
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->value(), 250);
    auto* shortLink = tabs.widget(0)->findChild<QRadioButton*>(QStringLiteral("连接方式_10083_2"));
    ASSERT_TRUE(shortLink);
    EXPECT_TRUE(tabs.widget(0)->findChild<QRadioButton*>(QStringLiteral("连接方式_10083_1"))->isChecked());
    EXPECT_TRUE(tabs.widget(0)->findChild<QComboBox*>());  // the task row
    CAppGlobalFunc::SetCompileProjectFlag(1);
    timeout->setValue(2000);
    EXPECT_EQ(p.value(QStringLiteral("10081")), QStringLiteral("2000"));
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    shortLink->click();
    EXPECT_EQ(p.value(QStringLiteral("10083")), QStringLiteral("1"));
    saveScreenshot(&tabs, QStringLiteral("modbus_tcp_master_params"));
    tabs.setCurrentIndex(1);
    saveScreenshot(&tabs, QStringLiteral("modbus_tcp_master_info"));
    QStringList rows;
    for (QLabel* label : tabs.widget(1)->findChildren<QLabel*>())
        rows << label->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("Modbus TCP主协议")));
    EXPECT_TRUE(rows.contains(QStringLiteral("通过以太网作为Modbus主站工作的设备")));
    // The RTU master's page: five parameters, its own texts.
    CModbusRTU_Master* r = rtuMaster();
    QTabWidget rtuTabs;
    ASSERT_TRUE(r->onOpenModule(&rtuTabs));
    for (const char* id : {"10081", "10082", "10083", "10084", "10085"})
        EXPECT_TRUE(r->getModuleParmeter().contains(QLatin1String(id))) << id;
    QStringList rtuRows;
    for (QLabel* label : rtuTabs.widget(1)->findChildren<QLabel*>())
        rtuRows << label->text();
    EXPECT_TRUE(rtuRows.contains(QStringLiteral("作为Modbus RTU主站工作的设备")));
    saveScreenshot(&rtuTabs, QStringLiteral("modbus_rtu_master_params"));
    // Without a catalog entry there is no parameter page.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NOSUCH"));
    CPortCfg::ReleaseInstance();
    QTabWidget none;
    ASSERT_TRUE(m->onOpenModule(&none));
    EXPECT_EQ(none.tabText(0), QStringLiteral("信息"));
}

// Each radio row of "设备参数" is a group of its own and shows the stored
// option, whatever the default: a stored value before the default's option,
// and a second row of radio buttons on the same page.
TEST_F(ModbusMaster, RadioRowsShowTheStoredOptionEachInItsOwnGroup)
{
    QFile f(install.filePath(QStringLiteral("Target/HardWare/PortCfg.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QByteArray radio = "<Item Name=\"连接方式\" Type=\"QRadioButton\" Id=\"10083\" defaultValue=\"0\"";
    ASSERT_TRUE(text.contains(radio));
    text.replace(radio, "<Item Name=\"断线处理\" Type=\"QRadioButton\" Id=\"10089\" defaultValue=\"0\" MinValue=\"\" "
                        "MaxValue=\"\"><option Name=\"保持\" Value=\"0\"/><option Name=\"清零\" Value=\"1\"/></Item>"
                        "<Item Name=\"连接方式\" Type=\"QRadioButton\" Id=\"10083\" defaultValue=\"1\"");
    writeCatalogFile(QStringLiteral("PortCfg.xml"), text);
    TstMainWin win;
    CModbusTCP_Master* m = tcpMaster();
    ASSERT_TRUE(m);
    m->getModuleParmeter().clear();
    m->getModuleParmeter()[QStringLiteral("10083")] = QStringLiteral("0");
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    const auto button = [&](const char* name) {
        return tabs.widget(0)->findChild<QRadioButton*>(QString::fromUtf8(name));
    };
    struct Row {
        const char* name;
        bool checked;
    } rows[] = {{"连接方式_10083_1", true}, {"连接方式_10083_2", false}, {"断线处理_10089_1", true},
                {"断线处理_10089_2", false}};
    for (const Row& r : rows) {
        ASSERT_TRUE(button(r.name)) << r.name;
        EXPECT_EQ(button(r.name)->isChecked(), r.checked) << r.name;
    }
    EXPECT_EQ(m->getModuleParmeter().value(QStringLiteral("10083")), QStringLiteral("0"));
    EXPECT_EQ(m->getModuleParmeter().value(QStringLiteral("10089")), QStringLiteral("0"));
    // A click in one row leaves the other row's choice.
    button("断线处理_10089_2")->click();
    EXPECT_TRUE(button("连接方式_10083_1")->isChecked());
    EXPECT_FALSE(button("断线处理_10089_1")->isChecked());
    EXPECT_EQ(m->getModuleParmeter().value(QStringLiteral("10089")), QStringLiteral("1"));
    EXPECT_EQ(m->getModuleParmeter().value(QStringLiteral("10083")), QStringLiteral("0"));
    saveScreenshot(&tabs, QStringLiteral("modbus_tcp_master_two_radio_rows"));
}

// The masters are protocols of the Ethernet port: a fifth one passes the
// NX776C's limit (3704); their parameter "10087" is not the slaves' port.
TEST_F(ModbusMaster, EthernetPortRulesWithMasters)
{
    auto* eth = qobject_cast<CEthernet*>(childOfClass(controller(), "CEthernet"));
    ASSERT_TRUE(eth);
    for (int i = 0; i < 4; ++i) {
        auto* m = qobject_cast<CModbusTCP_Master*>(HWCreateObject("CModbusTCP_Master", eth));
        enter(m);
        m->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    }
    EXPECT_TRUE(eth->checkProtocolLimit());
    EXPECT_TRUE(eth->checkModbusSlavePorts());
    enter(qobject_cast<CUnknown*>(HWCreateObject("CModbusTCP_Master", eth)));
    EXPECT_FALSE(eth->checkProtocolLimit());
    ASSERT_EQ(errors.texts(3704).size(), 1);
    EXPECT_EQ(errors.texts(3704).first(), QStringLiteral("NX776C下Ethernet口协议个数超限，请检查！"));
}

// The project stream: the protocol's fields, then the devices.
TEST_F(ModbusMaster, StreamKeepsTheDevices)
{
    CModbusTCP_Master* m = tcpMaster();
    auto* d = device(m, QStringLiteral("192.168.1.10"));
    ASSERT_TRUE(d);
    m->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("777");
    const QByteArray bytes = streamOf(m);
    QDataStream s(bytes);
    vp::prepareStream(s);
    // Not entered in the id map: the master it was saved from holds the ids.
    CModbusTCP_Master copy;
    EXPECT_EQ(copy.load(s), 0);
    EXPECT_EQ(s.status(), QDataStream::Ok);
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(copy.getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("777"));
    EXPECT_EQ(copy.getIECTaskName(), QStringLiteral("MainTask"));
    ASSERT_EQ(copy.ChildObjects().size(), 1);
    EXPECT_STREQ(copy.ChildObjects().first()->metaObject()->className(), "CModbusSlave_TCP");
}
