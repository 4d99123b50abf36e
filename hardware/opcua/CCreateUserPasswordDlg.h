#pragma once
// The small dialog that asks for a user name and a password, a password with
// its confirmation, or a password alone: adding an OPC UA user, changing a
// user's password, the password of a PKCS#12 bundle to write or to open. The
// mode, an or of the ModeBit values, decides the rows, the title and the
// checks. The caller reads the accepted name and password once after exec()
// answered 1; the dialog keeps them only in memory and clears them when it
// goes. It writes neither to any file, log or stream.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

class CCreateUserPasswordDlg : public QDialog {
    Q_OBJECT
public:
    enum ModeBit {
        PasswordRule = 1,     // the rule text is shown and both fields must satisfy it
        Confirmation = 2,     // the confirmation row; both fields must be equal
        AddUser = 4,          // title "添加用户", focus on the name
        NameFixed = 8,        // the name field is disabled (it shows the preset name)
        UniqueName = 16,      // the name must not be one of the existing users
        PasswordOnly = 32,    // no name row, title "输入密码"
        SetPassword = 64,     // no name row, title "设置密码", password row 20 pixels up; no name needed
    };
    // The modes in use.
    static constexpr int kAddUserMode = PasswordRule | Confirmation | AddUser | UniqueName;  // 23
    static constexpr int kChangePasswordMode = PasswordRule | Confirmation | NameFixed;      // 11
    static constexpr int kExportPasswordMode = Confirmation | SetPassword;                   // 66
    static constexpr int kImportPasswordMode = PasswordOnly | SetPassword;                   // 96

    static const char* const kRuleText;

    CCreateUserPasswordDlg(QWidget* parent, int mode);
    ~CCreateUserPasswordDlg() override;

    // The name shown in the name field (with NameFixed).
    void setUserName(const QString& name);
    // The existing user names, upper-cased (with UniqueName).
    void setUserList(const QStringList& names);
    // Prepares the rows for the mode and runs the dialog through the UI
    // seam; 1 when it was accepted, else 0.
    int exec() override;
    // The accepted entries (empty before the dialog was accepted).
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    int mode() const { return m_mode; }

    // At least 6 characters with a digit, a lower-case and an upper-case
    // letter and a character that is none of these (Unicode properties: a
    // Chinese character is such a character).
    static bool passesRule(const QString& text);

    QLineEdit* userNameEdit() const { return m_nameEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLineEdit* confirmEdit() const { return m_confirmEdit; }
    QLabel* userNameLabel() const { return m_nameLabel; }
    QLabel* passwordLabel() const { return m_passwordLabel; }
    QLabel* confirmLabel() const { return m_confirmLabel; }
    QLabel* ruleLabel() const { return m_ruleLabel; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    // "确定": the checks in order; a failure shows its warning and the
    // dialog stays open.
    void doAccept();
    // "取消".
    void doReject();

private:
    void prepare();
    void forget();

    int m_mode = 0;
    QString m_userName;
    QString m_password;
    QStringList m_userList;
    bool m_prepared = false;
    bool m_running = false;

    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLineEdit* m_confirmEdit = nullptr;
    QLabel* m_ruleLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
