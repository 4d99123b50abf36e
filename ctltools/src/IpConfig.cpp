#include "IpConfig.h"

#include "ControllerAccess.h"
#include "ControllerStates.h"
#include "IpAddrEdit.h"
#include "Prompts.h"
#include "Selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <new>

using namespace vptools;

namespace {

const char* const kTitle = "控制器操作";
const char* const kConnectTitle = "控制器连接";
constexpr int kFirstBoardSlot = 2;
constexpr int kLastSlot = 31;

QString title(const char* text) { return QString::fromUtf8(text); }

IpAddrEdit* addressRow(QGridLayout* grid, int row, const QString& caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    auto* edit = IpAddrEdit::formField(parent, QString::fromLatin1(name));
    edit->setEnabled(false);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(80, 25);
    return b;
}

} // namespace

IpConfig::IpConfig(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setUpRouteTables();
    QMetaObject::connectSlotsByName(this);
    m_mask[0]->linkedAddressEdit = m_ipAddr[0];
    m_mask[1]->linkedAddressEdit = m_ipAddr[1];
    if (currentControllerModel() == QLatin1String("BQ-656")) {
        // That model has ETHERNET1 only.
        m_ipCheck[1]->setEnabled(false);
        m_routeCheck[1]->setEnabled(false);
    }
    m_cbSlotID->addItem(QStringLiteral("本机"));
}

IpConfig::~IpConfig() = default;

void IpConfig::buildForm()
{
    resize(927, 550);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    auto* left = new QVBoxLayout;
    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(10);
    slotRow->setContentsMargins(15, 0, 15, 0);
    auto* slotLabel = new QLabel(QStringLiteral("槽位号:"), this);
    slotLabel->setObjectName(QStringLiteral("labSlotID"));
    slotLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slotLabel->setFixedWidth(slotLabel->sizeHint().width());
    m_cbSlotID = new QComboBox(this);
    m_cbSlotID->setObjectName(QStringLiteral("cbSlotID"));
    m_btnFindSlotID = button(QStringLiteral("查找"), "btnFindSlotID", this);
    slotRow->addWidget(slotLabel);
    slotRow->addWidget(m_cbSlotID, 1);
    slotRow->addWidget(m_btnFindSlotID);
    left->addLayout(slotRow);

    auto* ipGroup = new QGroupBox(QStringLiteral("IP信息"), this);
    ipGroup->setObjectName(QStringLiteral("groupBox"));
    auto* ipGrid = new QGridLayout(ipGroup);
    ipGrid->setColumnStretch(0, 1);
    ipGrid->setColumnStretch(1, 4);
    const char* const checkNames[2] = {"IPCheckBox1", "IPCheckBox2"};
    const char* const addrNames[2] = {"IpAddr1", "IpAddr2"};
    const char* const maskNames[2] = {"Mask1", "Mask2"};
    const char* const gatewayNames[2] = {"GateWay1", "GateWay2"};
    for (int port = 0; port < 2; ++port) {
        const int row = port * 4;
        m_ipCheck[port] = new QCheckBox(port == 0 ? QStringLiteral("ETHERNET1") : QStringLiteral("ETHERNET2"), ipGroup);
        m_ipCheck[port]->setObjectName(QString::fromLatin1(checkNames[port]));
        ipGrid->addWidget(m_ipCheck[port], row, 0, 1, 2);
        m_ipAddr[port] = addressRow(ipGrid, row + 1, QStringLiteral("IP地址:"), addrNames[port], ipGroup);
        m_mask[port] = addressRow(ipGrid, row + 2, QStringLiteral("掩  码:"), maskNames[port], ipGroup);
        m_gateway[port] = addressRow(ipGrid, row + 3, QStringLiteral("默认网关:"), gatewayNames[port], ipGroup);
    }
    left->addWidget(ipGroup);

    auto* buttons = new QGridLayout;
    buttons->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    buttons->addWidget(button(QStringLiteral("IP读取"), "ReadIPBtn", this), 1, 2);
    buttons->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    buttons->addWidget(button(QStringLiteral("IP修改"), "SetIPBtn", this), 1, 4);
    buttons->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5);
    buttons->addWidget(button(QStringLiteral("路由读取"), "ReadRouteBtn", this), 2, 2);
    buttons->addWidget(button(QStringLiteral("路由修改"), "SetRouteBtn", this), 2, 4);
    left->addLayout(buttons);
    columns->addLayout(left, 1);

    auto* routeGroup = new QGroupBox(QStringLiteral("路由信息"), this);
    routeGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto* routeRows = new QVBoxLayout(routeGroup);
    for (int port = 0; port < 2; ++port) {
        auto* row = new QHBoxLayout;
        m_routeCheck[port] = new QCheckBox(routeGroup);
        m_routeCheck[port]->setObjectName(port == 0 ? QStringLiteral("RouCheckBox1") : QStringLiteral("RouCheckBox2"));
        auto* box = new QGroupBox(port == 0 ? QStringLiteral("ETHERNET1") : QStringLiteral("ETHERNET2"), routeGroup);
        auto* boxLayout = new QVBoxLayout(box);
        m_table[port] = new QTableWidget(box);
        m_table[port]->setObjectName(port == 0 ? QStringLiteral("tableWidget1") : QStringLiteral("tableWidget2"));
        boxLayout->addWidget(m_table[port]);
        row->addWidget(m_routeCheck[port]);
        row->addWidget(box, 1);
        routeRows->addLayout(row);
    }
    columns->addWidget(routeGroup, 2);

    m_msg = new QLineEdit(this);
    m_msg->setObjectName(QStringLiteral("IpConfigMsg"));
    m_msg->setReadOnly(true);
    m_msg->setFrame(false);
    outer->addWidget(m_msg);

    QWidget* order[] = {m_ipCheck[0],    m_ipAddr[0],  m_mask[0],
                        m_ipCheck[1],    m_ipAddr[1],  m_mask[1],
                        m_routeCheck[0], m_table[0],   m_routeCheck[1],
                        m_table[1],      findChild<QPushButton*>(QStringLiteral("ReadIPBtn")),
                        findChild<QPushButton*>(QStringLiteral("SetIPBtn")),
                        findChild<QPushButton*>(QStringLiteral("ReadRouteBtn")),
                        findChild<QPushButton*>(QStringLiteral("SetRouteBtn")), m_msg};
    for (std::size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool IpConfig::ensureSlotRecord()
{
    if (m_slot < 1 || m_slot > kLastSlot) {
        qDebug() << "slotID is invalid:" << m_slot;
        return false;
    }
    if (!m_records[m_slot]) {
        m_records[m_slot].reset(new (std::nothrow) SlotRecord);
        if (!m_records[m_slot])
            return false;
    }
    return true;
}

const SlotRecord* IpConfig::slotRecord(int slot) const
{
    return slot >= 0 && slot < 32 ? m_records[slot].get() : nullptr;
}

void IpConfig::setStatus(const QString& text)
{
    m_msg->setText(text);
}

void IpConfig::clearView()
{
    for (int port = 0; port < 2; ++port) {
        m_ipAddr[port]->setText(QStringLiteral("0.0.0.0"));
        m_mask[port]->setText(QStringLiteral("0.0.0.0"));
        m_gateway[port]->setText(QStringLiteral("0.0.0.0"));
        clearTable(m_table[port]);
        m_ipCheck[port]->setChecked(false);
        m_routeCheck[port]->setChecked(false);
    }
}

void IpConfig::showSlotRecord()
{
    if (m_slot < 1 || m_slot > kLastSlot) {
        qDebug() << "slotID is invalid:" << m_slot;
        return;
    }
    clearView();
    const SlotRecord* r = m_records[m_slot].get();
    if (!r)
        return;
    m_ipAddr[0]->setText(ipUIntToText(r->addr1));
    m_mask[0]->setText(ipUIntToText(r->mask1));
    m_gateway[0]->setText(ipUIntToText(r->gateway1));
    m_ipAddr[1]->setText(ipUIntToText(r->addr2));
    m_mask[1]->setText(ipUIntToText(r->mask2));
    m_gateway[1]->setText(ipUIntToText(r->gateway2));
    m_ipCheck[0]->setChecked(r->ipFlag1);
    m_ipCheck[1]->setChecked(r->ipFlag2);
    fillTable(m_table[0], r->routeCount1, r->routes1);
    fillTable(m_table[1], r->routeCount2, r->routes2);
    m_routeCheck[0]->setChecked(r->routeFlag1);
    m_routeCheck[1]->setChecked(r->routeFlag2);
}

QString IpConfig::resultCodeText(unsigned code)
{
    switch (code) {
    case 2: return QStringLiteral("网口1 IP地址不能与网口2 IP地址不能在同一网络段（子网）上！");
    case 3: return QStringLiteral("FLAG标记无效");
    case 4: return QStringLiteral("对750和752设置了Ethernet2");
    case 5: return QStringLiteral("无IP修改配置文件");
    case 6: return QStringLiteral("无ROUTE修改配置文件");
    case 7: return QStringLiteral("网口ROUTE冲突");
    case 8: return QStringLiteral("网口1 Route地址不合法！");
    case 9: return QStringLiteral("网口2 Route地址不合法！");
    case 10: return QStringLiteral("路由1设置错误");
    case 11: return QStringLiteral("路由2设置错误");
    case 12: return QStringLiteral("路由设置错误");
    case 13: return QStringLiteral("路由已经设置");
    case 14: return QStringLiteral("IEC运行中,设置IP错误");
    case 15: return QStringLiteral("控制器禁止设置IP");
    case 16: return QStringLiteral("读系统Ethernet1的IP信息错误");
    case 17: return QStringLiteral("IEC运行中,设置路由错误");
    case 18: return QStringLiteral("控制器禁止设置路由");
    case 32: return QStringLiteral("读文件的Ethernet1的IP信息错误");
    case 64: return QStringLiteral("写系统Ethernet1的IP信息错误");
    case 128: return QStringLiteral("写文件Ethernet1的IP信息错误");
    case 256: return QStringLiteral("读系统Ethernet2的IP信息错误");
    case 512: return QStringLiteral("读文件的Ethernet2的IP信息错误");
    case 2048: return QStringLiteral("写文件Ethernet2的IP信息错误");
    default: return QString();
    }
}

void IpConfig::showResultCode(unsigned code)
{
    const QString text = resultCodeText(code);
    if (!text.isEmpty())
        setStatus(text);
}

bool IpConfig::passSequence(VersionQuery& version, const QString& mismatchTitle)
{
    const SequenceCheck check = checkController(ControllerTarget::current(), &version);
    if (check == SequenceCheck::Passed)
        return true;
    message(check == SequenceCheck::WrongModel ? mismatchTitle : title(kTitle), sequenceText(check));
    return false;
}

// --- check boxes and slots ----------------------------------------------

void IpConfig::on_IPCheckBox1_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    m_ipAddr[0]->setEnabled(on);
    m_mask[0]->setEnabled(on);
    m_gateway[0]->setEnabled(on);
}

void IpConfig::on_IPCheckBox2_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    m_ipAddr[1]->setEnabled(on);
    m_mask[1]->setEnabled(on);
    m_gateway[1]->setEnabled(on);
}

void IpConfig::on_IPCheckBox1_clicked(bool checked)
{
    if (ensureSlotRecord())
        m_records[m_slot]->ipFlag1 = checked;
}

void IpConfig::on_IPCheckBox2_clicked(bool checked)
{
    if (ensureSlotRecord())
        m_records[m_slot]->ipFlag2 = checked;
}

void IpConfig::on_cbSlotID_currentTextChanged(const QString& text)
{
    const bool local = text == QStringLiteral("本机");
    bool ok = false;
    const unsigned number = local ? 1u : text.toUInt(&ok, 10);
    m_slot = static_cast<std::uint8_t>(local || ok ? number : 0u);
    showSlotRecord();
}

void IpConfig::on_btnFindSlotID_clicked()
{
    clearView();
    for (auto& record : m_records)
        record.reset();
    m_cbSlotID->clear();
    m_cbSlotID->addItem(QStringLiteral("本机"));
    setStatus(QString());

    VersionQuery version;
    if (!passSequence(version, title(kConnectTitle)))
        return;
    runService(kReadMode, {QStringLiteral("槽位信息查询成功！"), QStringLiteral("槽位信息查询失败！"), QString()},
               [&](unsigned handle, unsigned& code) {
                   CommBoardQueryInfo info{};
                   const int done = QervQuerySlotPosition(handle, &info);
                   code = info.uiResult;
                   if (done != QervErr_Done || code != 0)
                       return false;
                   const unsigned bits = info.uiSlotBits;
                   for (int n = kFirstBoardSlot; n <= kLastSlot; ++n) {
                       if (bits & (1u << n))
                           m_cbSlotID->addItem(QString::number(n));
                   }
                   return true;
               });
}

void IpConfig::on_ReadIPBtn_clicked()
{
    setStatus(QString());
    VersionQuery version;
    if (!passSequence(version, title(kConnectTitle)))
        return;
    runService(kReadMode, {QStringLiteral("IP信息读取成功！"), QStringLiteral("读取IP失败！"), QString()},
               [&](unsigned handle, unsigned& code) {
                   tagQueryIPInfo info{};
                   const int done = QervQueryControllerIP(handle, m_slot, &info);
                   code = info.uiResult;
                   if (done != QervErr_Done || code != 0)
                       return false;
                   m_ipAddr[0]->setText(ipUIntToText(info.uiEth1Addr));
                   m_mask[0]->setText(ipUIntToText(info.uiEth1Mask));
                   m_gateway[0]->setText(ipUIntToText(info.uiEth1Gateway));
                   m_ipAddr[1]->setText(ipUIntToText(info.uiEth2Addr));
                   m_mask[1]->setText(ipUIntToText(info.uiEth2Mask));
                   m_gateway[1]->setText(ipUIntToText(info.uiEth2Gateway));
                   storeReadIp(info);
                   return true;
               });
}

QString IpConfig::checkPort(int port, const VersionQuery& version)
{
    const QString name = port == 0 ? QStringLiteral("ETHERNET1") : QStringLiteral("ETHERNET2");
    IpAddrEdit* addr = m_ipAddr[port];
    IpAddrEdit* maskEdit = m_mask[port];
    IpAddrEdit* gw = m_gateway[port];
    const std::uint32_t a = ipTextToUInt(addr->text());
    const std::uint32_t m = ipTextToUInt(maskEdit->text());
    const std::uint32_t g = ipTextToUInt(gw->text());

    if (a == 0 || addr->firstOctet() == 0)
        return name + QStringLiteral(" IP地址第一段不能为0！");
    if (addr->firstOctet() == 127) {
        addr->setFirstOctet(QStringLiteral("1"));
        return name + QStringLiteral(" 以127开头的IP地址无效，因为这些地址是为环回地址保留的，请指定介于1-223之间的其他有效值！");
    }
    if (addr->firstOctet() > 223) {
        addr->setFirstOctet(QStringLiteral("223"));
        return name + QStringLiteral(" IP地址首段不是有效值，请指定一个介于1-223之间的其他有效值！");
    }
    if (m == 0 || m == 0xFFFFFFFFu)
        return name + QStringLiteral("子网掩码不能为0.0.0.0 或255.255.255.255！");
    if (addr->lastOctet() == 0 || addr->lastOctet() == 255)
        return name + QStringLiteral(" IP地址与子网掩码组合无效，请输入有效的IP地址与子网掩码组合！");
    if (maskEdit->firstOctet() == 0 || !isValidNetmask(maskEdit->text()))
        return name + QStringLiteral(" 掩码输入不正确！");
    if (g != 0 && gw->firstOctet() == 0)
        return name + QStringLiteral(" IP或网关设置不符合路由表设置规则，请重新设置！");
    if (g != 0 && (g & m) != (a & m))
        return name + QStringLiteral(" 默认网关不在由IP地址和子网掩码定义的同一网段（子网）上，请检查！");
    if (g == a)
        return name + QStringLiteral(" 默认网关不能与IP地址相同，请检查！");
    if (!isBqBwModel(version.modelText().constData()) && g != 0 && gw->lastOctet() == addr->lastOctet() + 1)
        return name + QStringLiteral(" 默认网关不能比IP地址大1，请检查！");
    return QString();
}

void IpConfig::on_SetIPBtn_clicked()
{
    setStatus(QString());
    VersionQuery version;
    if (!passSequence(version, title(kConnectTitle)))
        return;

    tagSetIPInfo info{};
    for (int port = 0; port < 2; ++port) {
        if (!m_ipCheck[port]->isChecked())
            continue;
        info.ucPorts = static_cast<std::uint8_t>(info.ucPorts + (port == 0 ? 1 : 2));
        const QString failed = checkPort(port, version);
        if (!failed.isEmpty()) {
            setStatus(failed);
            message(title(kTitle), failed);
            return;
        }
        const std::uint32_t a = ipTextToUInt(m_ipAddr[port]->text());
        const std::uint32_t m = ipTextToUInt(m_mask[port]->text());
        const std::uint32_t g = ipTextToUInt(m_gateway[port]->text());
        if (port == 0) {
            info.uiEth1Addr = a;
            info.uiEth1Mask = m;
            info.uiEth1Gateway = g;
        } else {
            info.uiEth2Addr = a;
            info.uiEth2Mask = m;
            info.uiEth2Gateway = g;
        }
    }
    if (info.ucPorts == 0) {
        message(title(kTitle), QStringLiteral("未选择需要设置的IP信息！"));
        return;
    }
    const std::uint32_t mask1 = info.uiEth1Mask, mask2 = info.uiEth2Mask;
    if (info.ucPorts == 3 && mask1 == mask2 && (info.uiEth1Addr & mask1) == (info.uiEth2Addr & mask2)) {
        const QString text = QStringLiteral("ETHERNET1 与 ETHERNET2 的IP地址不能在同一网络段（子网）上！");
        setStatus(text);
        message(title(kTitle), text);
        return;
    }

    runService(kChangeMode,
               {QStringLiteral("IP信息修改成功！"), QStringLiteral("IP信息修改失败！"),
                QStringLiteral("控制器已有一路连接，无法进行IP信息修改，请稍候重试！")},
               [&](unsigned handle, unsigned& code) {
                   info.uiSlot = m_slot;
                   tagSetIPResult reply{};
                   const int done = QervSetControllerIP(handle, &info, &reply);
                   code = reply.uiResult;
                   if (done != QervErr_Done || code != 0)
                       return false;
                   storeSetIp(info);
                   return true;
               });
}

void IpConfig::runService(unsigned mode, const ServiceTexts& texts,
                          const std::function<bool(unsigned handle, unsigned& code)>& call)
{
    QString result;
    {
        ControllerSession session(ControllerTarget::current(), mode);
        if (!session.connected()) {
            result = loginFailedText();
        } else if (mode == kChangeMode && !session.fullAccess()) {
            result = texts.refused;
            setStatus(result);
        } else {
            unsigned code = 0;
            const bool done = call(session.handle(), code);
            result = done ? texts.done : texts.failed;
            setStatus(result);
            if (!done && code != 0)
                showResultCode(code);
        }
    }
    message(title(kTitle), result);
}

void IpConfig::storeReadIp(const tagQueryIPInfo& info)
{
    if (!ensureSlotRecord())
        return;
    SlotRecord& r = *m_records[m_slot];
    r.addr1 = info.uiEth1Addr;
    r.mask1 = info.uiEth1Mask;
    r.gateway1 = info.uiEth1Gateway;
    r.addr2 = info.uiEth2Addr;
    r.mask2 = info.uiEth2Mask;
    r.gateway2 = info.uiEth2Gateway;
}

void IpConfig::storeSetIp(const tagSetIPInfo& info)
{
    if (!ensureSlotRecord())
        return;
    SlotRecord& r = *m_records[m_slot];
    if (info.ucPorts & 1) {
        r.addr1 = info.uiEth1Addr;
        r.mask1 = info.uiEth1Mask;
        r.gateway1 = info.uiEth1Gateway;
    }
    if (info.ucPorts & 2) {
        r.addr2 = info.uiEth2Addr;
        r.mask2 = info.uiEth2Mask;
        r.gateway2 = info.uiEth2Gateway;
    }
}
