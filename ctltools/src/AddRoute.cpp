#include "AddRoute.h"

#include "ControllerStates.h"
#include "IpAddrEdit.h"
#include "Prompts.h"
#include "ToolStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>

using namespace vptools;

namespace {

IpAddrEdit* editorRow(QVBoxLayout* outer, const QString& caption, const char* name, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    auto* edit = IpAddrEdit::formField(parent, QString::fromLatin1(name));
    edit->setFrameShape(QFrame::StyledPanel);
    row->addWidget(label, 1);
    row->addWidget(edit, 4);
    outer->addLayout(row);
    return edit;
}

void addSpacer(QVBoxLayout* outer)
{
    outer->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

} // namespace

namespace vptools {

AddRoute::AddRoute(QWidget* parent) : QDialog(parent)
{
    setFixedSize(400, 300);
    setWindowIcon(toolIcon());
    setStyleSheet(dialogStyleSheet());
    setWindowTitle(QStringLiteral("添加路由"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setResult(0);

    auto* outer = new QVBoxLayout(this);
    addSpacer(outer);
    m_addressEdit = editorRow(outer, QStringLiteral("地 址:"), "IpAddr", this);
    addSpacer(outer);
    m_maskEdit = editorRow(outer, QStringLiteral("掩 码:"), "Mask", this);
    addSpacer(outer);
    m_gatewayEdit = editorRow(outer, QStringLiteral("网 关:"), "GateWay", this);
    addSpacer(outer);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setMinimumSize(80, 25);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setMinimumSize(80, 25);
    buttons->addStretch(1);
    buttons->addWidget(ok, 1);
    buttons->addStretch(2);
    buttons->addWidget(cancel, 1);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    outer->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_maskEdit->linkedAddressEdit = m_addressEdit;
    QMetaObject::connectSlotsByName(this);
}

void AddRoute::setAddress(const QString& text) { m_addressEdit->setText(text); }
void AddRoute::setMask(const QString& text) { m_maskEdit->setText(text); }
void AddRoute::setGateway(const QString& text) { m_gatewayEdit->setText(text); }

void AddRoute::on_OKBtn_clicked()
{
    m_address = m_addressEdit->text();
    m_mask = m_maskEdit->text();
    m_gateway = m_gatewayEdit->text();
    const std::uint32_t a = ipTextToUInt(m_address);
    const std::uint32_t m = ipTextToUInt(m_mask);
    const std::uint32_t g = ipTextToUInt(m_gateway);

    QString failed;
    if ((a & m) != a)
        failed = QStringLiteral("子网掩码输入错误！");
    else if (!isValidNetmask(m_mask) || (g != 0 && m_gatewayEdit->firstOctet() == 0))
        failed = QStringLiteral("IP或网关设置不符合路由表设置规则，请重新设置！");
    else if (a != 0 && g != 0 && a == g)
        failed = QStringLiteral("网关输入不正确！");
    if (!failed.isEmpty()) {
        message(QStringLiteral("添加路由信息"), failed);
        return;
    }
    done(1);
}

void AddRoute::on_CancelBtn_clicked()
{
    done(0);
}

} // namespace vptools
