/*
 * Lets the user enter a route's address, mask and gateway and accepts the dialog only when the
 * three fit together. The setters fill the entries beforehand, and the address given there decides
 * whether the route counts as new or edited. Finishing the address entry leads to
 * OnLineEditFinished, which may derive the mask from the first octet. OK copies the entries into
 * the members before checking them, so the getters should be read only after acceptance.
 */
#include "ports/RouteDialog.h"

#include "core/CIPInputWidget.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

AddRoute::AddRoute(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AddRoute"));
    // Equal minimum and maximum sizes keep the user from resizing the dialog, which the fixed
    // geometries below rely on.
    resize(310, 215);
    setMinimumSize(310, 215);
    setMaximumSize(310, 215);
    setSizeIncrement(0, 0);
    setBaseSize(0, 0);
    setWindowTitle(tr("添加路由"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QFont font(QStringLiteral("SimSun-ExtB"), 10);
    auto label = [&](const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(40, y, 54, 23);
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
    };
    label("label", tr("地 址:"), 30);
    label("label_2", tr("掩 码:"), 70);
    label("label_3", tr("网 关:"), 110);
    auto entry = [&](const char* name, int y) {
        auto* e = new CIPInputWidget(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(100, y, 166, 20);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    m_ipEdit = entry("IpAddr", 33);
    m_maskEdit = entry("Mask", 72);
    m_gatewayEdit = entry("GateWay", 110);
    m_ok = new QPushButton(tr("确定"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setGeometry(50, 160, 75, 23);
    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(180, 160, 75, 23);
    // A new route shows "0" in the gateway's first field.
    m_gatewayEdit->setIPAddress(QString());
    // The buttons are connected by hand. Their object names also match the on_..._clicked pattern,
    // so adding connectSlotsByName would run each slot twice per click.
    connect(m_ok, &QPushButton::clicked, this, &AddRoute::on_OKBtn_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &AddRoute::on_CancelBtn_clicked);
    for (CIPInputWidget* e : {m_ipEdit, m_maskEdit, m_gatewayEdit}) {
        connect(e, &QLineEdit::editingFinished, this, &AddRoute::OnLineEditFinished);
        connect(e, &CIPInputWidget::editsFocusOut, this, &AddRoute::OnLineEditFinished);
    }
}

AddRoute::~AddRoute() = default;

void AddRoute::setIpAddr(const QString& text)
{
    m_ipEdit->setIPAddress(text);
    // An empty text here means a new route to OnLineEditFinished.
    m_addressBeforeEditing = text;
}

void AddRoute::setMask(const QString& text)
{
    m_maskEdit->setIPAddress(text);
}

void AddRoute::setGateway(const QString& text)
{
    m_gatewayEdit->setIPAddress(text);
}

QString AddRoute::defaultMaskForFirstOctet(int firstOctet)
{
    if (firstOctet >= 1 && firstOctet <= 127)
        return QStringLiteral("255.0.0.0");
    if (firstOctet >= 128 && firstOctet <= 191)
        return QStringLiteral("255.255.0.0");
    if (firstOctet >= 192 && firstOctet <= 255)
        return QStringLiteral("255.255.255.0");
    // An empty or non-numeric octet converts to 0 and ends here; the empty result tells
    // OnLineEditFinished to fill in nothing.
    return QString();
}

void AddRoute::OnLineEditFinished()
{
    if (!sender() || sender()->objectName() != m_ipEdit->objectName())
        return;
    const int first = m_ipEdit->getOctetText(0).toInt();
    // For a new route the mask is looked at only when the first octet differs from the last one
    // handled, so two signals for one edit do the work once. The start value -1 makes even a first
    // 0 count as a change.
    if (m_addressBeforeEditing.isEmpty()) {
        if (first == m_lastFirstOctet)
            return;
        m_lastFirstOctet = first;
    } else if (m_ipEdit->getOctetText(0) == m_addressBeforeEditing.section(QLatin1Char('.'), 0, 0)) {
        return;
    }
    // One filled octet is enough to keep the user's mask.
    bool maskEmpty = true;
    for (int i = 0; i < 4; ++i)
        maskEmpty = maskEmpty && m_maskEdit->getOctetText(i).isEmpty();
    const QString fallback = defaultMaskForFirstOctet(first);
    if (maskEmpty && !fallback.isEmpty())
        m_maskEdit->setIPAddress(fallback);
    else
        m_maskEdit->setIPAddress(m_maskEdit->getIPAddress());
}

void AddRoute::refuse(const QString& text)
{
    HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"), text);
}

void AddRoute::on_OKBtn_clicked()
{
    m_ipAddr = m_ipEdit->getIPAddress();
    m_mask = m_maskEdit->getIPAddress();
    m_gateway = m_gatewayEdit->getIPAddress();
    const quint32 address = IPv4StringToUInt(m_ipAddr);
    const quint32 mask = IPv4StringToUInt(m_mask);
    if ((address & mask) != address) {
        refuse(QStringLiteral("IP或者掩码设置不符合路由规则，请检查！"));
        return;
    }
    if (!IsValidSubnetMask(m_mask)) {
        refuse(QStringLiteral("路由信息输入异常!"));
        return;
    }
    if (m_gateway != QLatin1String("0.0.0.0") && m_gatewayEdit->getOctetText(0).toInt() == 0) {
        refuse(QStringLiteral("路由信息输入异常!"));
        return;
    }
    accept();
}

void AddRoute::on_CancelBtn_clicked()
{
    reject();
}
