/*
 * Asks for one POU's password in a modal prompt. The OK button takes the text out of the field,
 * encodes it and compares it with the digest stored in the POU; a match marks the POU as unlocked
 * and writable before the dialog accepts, and a third miss rejects. Accepting, rejecting and
 * Cancel all end in done(), which decides the final result and reports it to the project model.
 */
#include <serialize/CDlgPassword.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>

#include <corefunc/CoreFunc.h>

#include <base/Local8.h>

#include <common/UiHost.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Overwrites a buffer this code alone holds before it is released.
void wipe(QByteArray& bytes)
{
    // A shared buffer is detached first so that another holder's text is not touched. The fill has
    // to come before clear(), which only lets go of the memory.
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    bytes.fill('\0');
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text.detach();
    text.fill(QChar(0));
    text.clear();
}

}  // namespace

CDlgPassword::CDlgPassword(CPOU* pou, QWidget* parent)
    : QDialog(parent)
    , m_pou(pou)
{
    setObjectName(QStringLiteral("CDlgPassword"));
    setWindowTitle(QStringLiteral("输入密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    // A null POU gives a prompt without a name; the dialog still opens, but onOk() then counts
    // each entry as wrong.
    m_prompt = new QLabel(QStringLiteral("POU %1 已加密，请输入密码！").arg(pou ? pou->GetPOUName() : QString()), this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("line_edit_password"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(12);
    m_edit->setMinimumWidth(180);
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btn_ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(m_ok, &QPushButton::clicked, this, &CDlgPassword::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(m_prompt, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    grid->addWidget(m_edit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_edit->setFocus(Qt::OtherFocusReason);
}

int CDlgPassword::Ask(CPOU* pou, QWidget* parent)
{
    CDlgPassword dialog(pou, parent);
    return vp::ui::host().exec(&dialog);
}

void CDlgPassword::onOk()
{
    // The text leaves the field at once; setText also drops the field's
    // undo history, which holds every typed character.
    QString typed = m_edit->text();
    m_edit->setText(QString());
    QByteArray bytes = vp::local8::encode(typed);
    wipe(typed);

    bool right = false;
    if (m_pou) {
        const QByteArray digest = m_pou->GetPOURWEncrypt128();
        // The size is tested first because the comparison gets a bare pointer and a fixed length;
        // a digest of another size, such as an empty one, counts as a wrong password.
        right = digest.size() == CoreFunc::kPasswordDigestSize &&
                CoreFunc::checkPasswdWithEncrypt128(bytes.constData(),
                                                    reinterpret_cast<const unsigned char*>(digest.constData()),
                                                    CoreFunc::kPasswordDigestSize);
    }
    // Wiped before any message box or accept() runs, so the bytes do not outlive the check while a
    // dialog is open.
    wipe(bytes);

    if (right) {
        // Must be set before accept(): done() turns an Accepted without it into Rejected.
        m_verified = true;
        m_pou->SetPasswordEntered(true);
        m_pou->SetPOUReadOnlyOrRW(0);
        accept();
        return;
    }
    // With kAttempts at 3, the first miss reports 2 entries left, the second 1, and the third ends
    // the dialog. A POU deleted while the dialog is open also lands here, since m_pou is then
    // null.
    ++m_failed;
    if (m_failed >= kAttempts) {
        vp::ui::warning(this, QString(), QStringLiteral("密码错误次数过多，无法打开！"));
        reject();
        return;
    }
    vp::ui::warning(this, QString(), QStringLiteral("密码错误，还可以输入%1次！").arg(attemptsLeft()));
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CDlgPassword::done(int result)
{
    // Whatever ends the dialog (buttons, Esc, the window's close button, a
    // host that answers for the user) leaves nothing typed behind and tells
    // the model whether it was confirmed.
    m_edit->setText(QString());
    // Accepted alone is not enough: a host that answers 1 without a checked password still ends
    // with 0.
    const bool accepted = result == QDialog::Accepted && m_verified && m_pou;
    CAppGlobalFunc::SetIsOnOk(accepted ? 1 : 0);
    QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
}
