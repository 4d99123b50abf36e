#include "DlgSetEncrypt.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDigest = CoreFunc::kPasswordDigestSize;

QLineEdit* passwordField(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(180, 20);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(12);
    return edit;
}

int byteLength(const QString& text)
{
    return vp::local8::byteLength(text);
}

const unsigned char* bytesOf(const QByteArray& digest)
{
    return reinterpret_cast<const unsigned char*>(digest.constData());
}

}  // namespace

DlgSetEncrypt::DlgSetEncrypt(CPOU* pou, QWidget* parent) : QDialog(parent), m_mode(pou ? 2 : 1), m_pou(pou)
{
    setObjectName(QStringLiteral("DlgSetEncrypt"));
    setWindowTitle(m_mode == 1 ? QStringLiteral("工程权限设置") : QStringLiteral("POU权限设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* group = new QGroupBox(QStringLiteral("读写密码"), this);
    m_old = passwordField("line_edit_old_value", group);
    m_new = passwordField("line_edit_new_value", group);
    m_confirm = passwordField("line_edit_confirm_value", group);
    auto* fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("旧密码"), group), 0, 0);
    fields->addWidget(m_old, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("新密码"), group), 1, 0);
    fields->addWidget(m_new, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("确认密码"), group), 2, 0);
    fields->addWidget(m_confirm, 2, 1);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btn_ok"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btn_cancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(group);
    row->addLayout(buttons);
    m_tip = new QLabel(QStringLiteral("提示：请使用6～12位长度的密码。"), this);
    m_tip->setObjectName(QStringLiteral("tip"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_tip);

    connect(m_ok, &QPushButton::clicked, this, &DlgSetEncrypt::on_btn_ok_clicked_process);
    connect(m_cancel, &QPushButton::clicked, this, &DlgSetEncrypt::on_btn_cancel_clicked_process);
    setFixedSize(408, 194);
    InitFocus();
}

DlgSetEncrypt::~DlgSetEncrypt() = default;

QByteArray DlgSetEncrypt::CurrentDigest() const
{
    if (m_mode == 2)
        return m_pou ? m_pou->GetPOURWEncrypt128() : QByteArray();
    return CAppGlobalFunc::GetEncrypt128();
}

void DlgSetEncrypt::StoreDigest(const unsigned char* digest)
{
    if (m_mode == 2) {
        if (m_pou)
            m_pou->SetPOURWEncrypt128(digest, kDigest);
    } else {
        CAppGlobalFunc::SetEncrypt128(digest, kDigest);
    }
}

void DlgSetEncrypt::InitFocus()
{
    const QByteArray digest = CurrentDigest();
    const bool none = digest.size() != kDigest || CoreFunc::isEncrypt128FromEmptyPasswd(bytesOf(digest), kDigest);
    m_old->setEnabled(!none);
    (none ? m_new : m_old)->setFocus();
}

void DlgSetEncrypt::Refuse(const QString& text, QLineEdit* focus)
{
    vp::ui::warning(this, QStringLiteral("提示"), text);
    focus->setFocus();
}

bool DlgSetEncrypt::CheckInput()
{
    m_removal = false;
    const QString oldText = m_old->text();
    const QString newText = m_new->text();
    const QString confirm = m_confirm->text();
    const QByteArray digest = CurrentDigest();
    const bool isSet = digest.size() == kDigest && !CoreFunc::isEncrypt128FromEmptyPasswd(bytesOf(digest), kDigest);
    if (isSet) {
        if (!oldText.isEmpty()) {
            if (!CoreFunc::checkPasswdWithEncrypt128(vp::local8::encode(oldText).constData(), bytesOf(digest), kDigest)) {
                Refuse(QStringLiteral("读写旧密码输入错误！"), m_old);
                return false;
            }
            m_removal = newText.isEmpty() && confirm.isEmpty();
        } else if (!newText.isEmpty() || !confirm.isEmpty()) {
            Refuse(QStringLiteral("请输入工程现有读写密码！"), m_old);
            return false;
        }
    }
    if (newText != confirm) {
        Refuse(QStringLiteral("两次输入的读写新密码不一致，请重新输入！"), m_new);
        return false;
    }
    const int length = byteLength(newText);
    if (!newText.isEmpty() && (length < 6 || length > 12)) {
        Refuse(QStringLiteral("输入的读写新密码长度必须在6--12位之间！"), m_new);
        return false;
    }
    if (newText.isEmpty() && !m_removal)
        return true;
    vp::ui::information(this, QStringLiteral("提示"), QStringLiteral("密码已更新！"));
    m_new->setFocus();
    return true;
}

void DlgSetEncrypt::ApplyInput()
{
    const QString newText = m_new->text();
    const int length = byteLength(newText);
    unsigned char digest[kDigest] = {};
    if (!newText.isEmpty() && length >= 6 && length <= 12) {
        const QByteArray bytes = vp::local8::encode(newText);
        CoreFunc::GetPassword128(bytes.constData(), bytes.size(), digest);
    } else if (!(newText.isEmpty() && m_removal)) {
        return;
    } else {
        CoreFunc::GetPassword128("", 0, digest);
    }
    StoreDigest(digest);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

void DlgSetEncrypt::on_btn_ok_clicked_process()
{
    if (!CheckInput())
        return;
    ApplyInput();
    accept();
}

void DlgSetEncrypt::on_btn_cancel_clicked_process()
{
    reject();
}

void DlgSetEncrypt::done(int result)
{
    for (QLineEdit* field : {m_old, m_new, m_confirm}) {
        field->clear();
        field->setModified(false);
    }
    QDialog::done(result);
}
