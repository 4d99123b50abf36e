// The Ethernet ports' pages: the NTP tab "时间同步", the information tab,
// the IP and route page of the controller's port, the context menu and the
// edit state of the open NTP tab.
#include "ports/EthernetPorts.h"

#include "core/CIPInputWidget.h"
#include "core/HWHelpers.h"
#include "ports/IpRoutePage.h"
#include "ports/SerialPorts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that ties each NTP control to its setting: 0 is the group's switch,
// 1 to 4 the servers, 5 the interval. createNtpPage writes it and onNtpParameterChanged reads it,
// so both must agree on the numbers.
const char kObjectId[] = "ObjectID";

}  // namespace

void CEthernet::createContextMenu(QMenu* menu)
{
    HWAddPortOpenAddMenu(menu);
}

void CEthernet::setEdited(bool edited)
{
    // m_ntpPage is a QPointer and turns null when the page is deleted, so a closed view is skipped
    // here.
    if (getModuleViewVisible() && m_ntpPage)
        m_ntpPage->setEnabled(edited);
}

void CEthernet::createDeviceInfoPage(QTabWidget* tabs, const QString& name)
{
    Q_UNUSED(name)
    HWAddNodeInfoTab(tabs, QStringLiteral("Ethernet"), QStringLiteral("端口"), QStringLiteral("Ethernet"));
}

void CEthernet::createNtpPage(QTabWidget* tabs)
{
    if (!tabs)
        return;
    auto* page = new QWidget;
    m_ntpPage = page;
    auto* group = new QGroupBox(QStringLiteral("通过NTP服务器启动同步时间"), page);
    group->setProperty(kObjectId, 0);
    auto* inner = new QWidget(group);
    auto* form = new QFormLayout(inner);
    form->setContentsMargins(6, 6, 6, 6);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    CIPInputWidget* servers[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto* entry = new CIPInputWidget(inner);
        entry->setObjectName(QStringLiteral("NtpServer%1").arg(i + 1));
        entry->setProperty(kObjectId, i + 1);
        // A server stored as 0 keeps this text, because the fill loop further down skips zero
        // addresses.
        entry->setIPAddress(QStringLiteral("0.0.0.0"));
        entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        form->addRow(QStringLiteral("服务器%1：").arg(i + 1), entry);
        servers[i] = entry;
    }
    auto* interval = new QSpinBox(inner);
    interval->setObjectName(QStringLiteral("NtpInterval"));
    interval->setProperty(kObjectId, 5);
    // The range has to be set before the value, since QSpinBox clamps to its current range and its
    // default maximum is 99.
    interval->setRange(10, 86400);
    interval->setValue(10);
    interval->setMaximumWidth(interval->sizeHint().width());
    form->addRow(QStringLiteral("更新间隔(秒)："), interval);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(inner);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabs->addTab(page, QStringLiteral("时间同步"));

    // Making a group box checkable also checks it, so the stored switch is applied afterwards.
    // While it is unchecked, Qt disables the server and interval fields inside it.
    group->setCheckable(true);
    group->setChecked(m_ntpEnabled == 1);
    interval->setValue(m_ntpInterval);
    for (int i = 0; i < 4; ++i)
        if (m_ntpServer[i] != 0)
            servers[i]->setIPAddress(IPv4ToString(m_ntpServer[i]));

    // Only now: filling the page changes nothing.
    connect(group, &QGroupBox::toggled, this, &CEthernet::onNtpParameterChanged);
    // QOverload picks the int form of the signal; the slot takes no argument and reads the value
    // back from the sender.
    connect(interval, QOverload<int>::of(&QSpinBox::valueChanged), this, &CEthernet::onNtpParameterChanged);
    for (CIPInputWidget* entry : servers)
        connect(entry, &QLineEdit::textChanged, this, &CEthernet::onNtpParameterChanged);
    // Covers a page opened without edit rights; later changes of the edit state arrive through
    // setEdited.
    if (!getIsEdit())
        page->setEnabled(false);
}

void CEthernet::onNtpParameterChanged()
{
    // sender() is null when the slot is called directly instead of by a signal, and nothing is
    // changed then.
    QObject* from = sender();
    if (!from)
        return;
    // A missing property also converts to 0, the number of the switch, so ok is needed to tell the
    // two apart.
    bool ok = false;
    const int id = from->property(kObjectId).toInt(&ok);
    if (!ok)
        return;
    // Works on copies and replaces just the value of the sending control. Every early return below
    // therefore leaves the members untouched.
    quint8 enabled = m_ntpEnabled;
    quint32 servers[4] = {m_ntpServer[0], m_ntpServer[1], m_ntpServer[2], m_ntpServer[3]};
    qint32 interval = m_ntpInterval;
    if (id == 0) {
        auto* group = qobject_cast<QGroupBox*>(from);
        if (!group)
            return;
        enabled = group->isChecked() ? 1 : 0;
    } else if (id >= 1 && id <= 4) {
        auto* entry = qobject_cast<CIPInputWidget*>(from);
        if (!entry)
            return;
        // Server fields are numbered from 1 and the array from 0: id 3 writes servers[2]. This
        // runs at each change of the text, not just when the entry is finished.
        servers[id - 1] = IPv4StringToUInt(entry->getIPAddress());
    } else if (id == 5) {
        auto* box = qobject_cast<QSpinBox*>(from);
        if (!box)
            return;
        interval = box->value();
    } else {
        return;
    }
    m_ntpEnabled = enabled;
    for (int i = 0; i < 4; ++i)
        m_ntpServer[i] = servers[i];
    m_ntpInterval = interval;
    onProjectCompile(true);
}

void CEthernet_PLC::createIpConfigPage(QTabWidget* tabs)
{
    if (!tabs)
        return;
    auto* page = new CIpConfigSignal(tabs);
    tabs->addTab(page, QStringLiteral("参数配置"));
    // The port must be set before loadFromPort, which takes no argument and reads from the port
    // bound here.
    page->setPort(this);
    page->loadFromPort();
}

bool CEthernet::openPages(QTabWidget* tabs, QString pageName, int pages)
{
    if (pageName.isEmpty())
        pageName = getModuleName();
    // createTab receives the address of the pointer and may set it, so the null test comes after
    // the call.
    createTab(&tabs);
    if (!tabs)
        return false;
    // The cast makes the IpPage bit harmless on other port classes: they simply get no such tab.
    if (pages & IpPage)
        if (auto* plc = qobject_cast<CEthernet_PLC*>(this))
            plc->createIpConfigPage(tabs);
    if (pages & NtpPage)
        createNtpPage(tabs);
    createDeviceInfoPage(tabs, pageName);
    // Applied last, when the tabs asked for have been added.
    setSubEdited(tabs, getIsEdit());
    return true;
}

bool CEthernet::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    return openPages(tabs, pageName, NtpPage);
}

bool CEthernet_PLC::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    return openPages(tabs, pageName, IpPage | NtpPage);
}

bool CEthernet1::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    // With 0 neither page bit is set, so openPages adds the information tab alone.
    Q_UNUSED(pageIndex)
    return openPages(tabs, pageName, 0);
}

bool CEthernet2::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    return openPages(tabs, pageName, 0);
}
