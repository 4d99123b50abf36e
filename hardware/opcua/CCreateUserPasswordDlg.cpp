/*
 * Asks for a name and password, or for a password alone, with rows and checks chosen by the mode
 * bits. The constructor builds all rows; exec() has prepare() hide, move and preset them once and
 * then runs the dialog through the UI host. doAccept() tests the entries in a fixed order and
 * copies them into the members the caller reads only when all tests pass. A preset name and the
 * list of existing users therefore have to be given before exec().
 */
#include "opcua/CCreateUserPasswordDlg.h"

#include <common/UiHost.h>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

const char* const CCreateUserPasswordDlg::kRuleText = "密码规则：长度6~32字符，必须包含大小写字母、数字和特殊字符。";

namespace {

// The upper limit of the password rule is kept here: the fields take no more than 32 characters,
// while passesRule() tests only the lower limit of 6.
constexpr int kFieldLength = 32;
// Rows of the form (label and field), from the top.
constexpr int kNameRow = 20;
constexpr int kPasswordRow = 50;
constexpr int kConfirmRow = 80;
constexpr int kLabelX = 20;
constexpr int kFieldX = 95;
constexpr int kFieldWidth = 175;
constexpr int kRowHeight = 22;

void warn(const QString& text)
{
    vp::ui::warning(nullptr, QStringLiteral("警告"), text);
}

// clear() alone would give up the buffer with the characters still in it, so they are overwritten
// first.
void wipe(QString& text)
{
    text.fill(QLatin1Char('\0'));
    text.clear();
}

QLineEdit* field(QWidget* parent, int y, bool masked)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(kFieldX, y, kFieldWidth, kRowHeight);
    edit->setMaxLength(kFieldLength);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* label(QWidget* parent, const QString& text, int y)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(kLabelX, y, kFieldX - kLabelX - 5, kRowHeight);
    return l;
}

}  // namespace

CCreateUserPasswordDlg::CCreateUserPasswordDlg(QWidget* parent, int mode) : QDialog(parent), m_mode(mode)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(291, 183);
    m_nameLabel = label(this, QStringLiteral("用户名"), kNameRow);
    m_nameEdit = field(this, kNameRow, false);
    // Typing is limited to identifiers: "op_1" can be entered, "1op" cannot.
    m_nameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*")), m_nameEdit));
    m_passwordLabel = label(this, QStringLiteral("密码"), kPasswordRow);
    m_passwordEdit = field(this, kPasswordRow, true);
    m_confirmLabel = label(this, QStringLiteral("确认密码"), kConfirmRow);
    m_confirmEdit = field(this, kConfirmRow, true);
    m_ruleLabel = new QLabel(QString::fromUtf8(kRuleText), this);
    m_ruleLabel->setGeometry(kLabelX, 108, 251, 34);
    m_ruleLabel->setWordWrap(true);
    m_ruleLabel->setFont(QFont(QStringLiteral("Arial"), 9));
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setGeometry(110, 148, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setGeometry(195, 148, 75, 25);
    setTabOrder(m_nameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_confirmEdit);
    setTabOrder(m_confirmEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &CCreateUserPasswordDlg::doAccept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CCreateUserPasswordDlg::doReject);
}

// The fields are child widgets that the base class deletes after this body, so forget() can still
// reach them.
CCreateUserPasswordDlg::~CCreateUserPasswordDlg()
{
    forget();
}

void CCreateUserPasswordDlg::forget()
{
    wipe(m_password);
    for (QLineEdit* edit : {m_passwordEdit, m_confirmEdit})
        if (edit)
            edit->clear();
}

void CCreateUserPasswordDlg::setUserName(const QString& name)
{
    m_userName = name;
    m_nameEdit->setText(name);
}

void CCreateUserPasswordDlg::setUserList(const QStringList& names)
{
    m_userList = names;
}

void CCreateUserPasswordDlg::prepare()
{
    // Once only, because the password row is moved relative to where it stands: a second run would
    // take it from 30 to 10.
    if (m_prepared)
        return;
    m_prepared = true;
    const bool confirm = m_mode & Confirmation;
    m_confirmLabel->setVisible(confirm);
    m_confirmEdit->setVisible(confirm);
    m_ruleLabel->setVisible(m_mode & PasswordRule);
    // PasswordOnly is asked before SetPassword because the import mode, 96, has both bits: it gets
    // the title for entering a password and keeps the row at 50. The export mode, 66, has only
    // SetPassword of the two, so its row moves to 30.
    if (m_mode & PasswordOnly) {
        m_nameLabel->hide();
        m_nameEdit->hide();
        setWindowTitle(QStringLiteral("输入密码"));
    } else if (m_mode & SetPassword) {
        m_nameLabel->hide();
        m_nameEdit->hide();
        setWindowTitle(QStringLiteral("设置密码"));
        m_passwordLabel->move(m_passwordLabel->x(), m_passwordLabel->y() - 20);
        m_passwordEdit->move(m_passwordEdit->x(), m_passwordEdit->y() - 20);
    } else if (m_mode & AddUser) {
        setWindowTitle(QStringLiteral("添加用户"));
    } else {
        setWindowTitle(QStringLiteral("修改密码"));
    }
    if (m_mode & AddUser)
        m_nameEdit->setFocus();
    else
        m_passwordEdit->setFocus();
    m_nameEdit->setText(m_userName);
    m_nameEdit->setEnabled(!(m_mode & NameFixed));
}

int CCreateUserPasswordDlg::exec()
{
    // The real host runs the modal loop through QDialog::exec(), which
    // comes back here.
    if (m_running)
        return QDialog::exec();
    prepare();
    // Without this flag exec() and the host would call each other without end.
    m_running = true;
    const int result = vp::ui::host().exec(this);
    m_running = false;
    return result == QDialog::Accepted ? 1 : 0;
}

// "Abc12!" passes with exactly 6 characters; "Abc123" fails because nothing in it falls outside
// digits and cased letters.
bool CCreateUserPasswordDlg::passesRule(const QString& text)
{
    if (text.size() < 6)
        return false;
    bool digit = false, lower = false, upper = false, other = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c.isLower())
            lower = true;
        else if (c.isUpper())
            upper = true;
        else
            other = true;
    }
    return digit && lower && upper && other;
}

void CCreateUserPasswordDlg::doAccept()
{
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty() && !(m_mode & SetPassword)) {
        warn(QStringLiteral("用户名不能为空！"));
        return;
    }
    // The list holds upper-cased names, so "Admin" is refused when "ADMIN" exists.
    if ((m_mode & UniqueName) && m_userList.contains(name.toUpper())) {
        warn(QStringLiteral("用户名重复！"));
        return;
    }
    QString password = m_passwordEdit->text();
    QString confirmation = m_confirmEdit->text();
    // Every way out below runs this. The fields themselves keep their text, so the user can
    // correct an entry after a warning.
    const auto clear = [&] {
        wipe(password);
        wipe(confirmation);
    };
    if ((m_mode & Confirmation) && password != confirmation) {
        clear();
        warn(QStringLiteral("两次输入的密码不一致！"));
        return;
    }
    // A bundle written without a password would hand out its private key.
    if ((m_mode & Confirmation) && (m_mode & SetPassword) && password.isEmpty()) {
        clear();
        warn(QStringLiteral("密码不能为空！"));
        return;
    }
    if ((m_mode & PasswordRule) && (!passesRule(password) || !passesRule(confirmation))) {
        clear();
        warn(QStringLiteral("密码复杂度不够！"));
        return;
    }
    m_userName = m_nameEdit->text();
    wipe(m_password);
    m_password = password;
    // QString copies share their text until one is changed, so wiping the local copy leaves
    // m_password intact.
    clear();
    accept();
}

void CCreateUserPasswordDlg::doReject()
{
    reject();
}
