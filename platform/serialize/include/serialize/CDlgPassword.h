#pragma once
// Asks for the read-write password of a protected POU. Run it through the
// UI seam (vp::ui::host().exec, or Ask); the result is 1 (Accepted) only
// after the right password, compared with the POU's stored digest. Three
// wrong entries end the dialog with 0. The typed text is never logged, is
// wiped from the dialog's own buffers right after the check, and only the
// digest comparison sees it.
//
// On acceptance the POU counts as unlocked for this session and writable
// (read-write password); the project model records the confirmation
// (CAppGlobalFunc::SetIsOnOk(1)); any other end records 0.

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class CPOU;

class CDlgPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAttempts = 3;

    explicit CDlgPassword(CPOU* pou, QWidget* parent = nullptr);

    // Builds the dialog for the POU and runs it through the UI seam.
    static int Ask(CPOU* pou, QWidget* parent = nullptr);

    QLineEdit* passwordEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    int attemptsLeft() const { return kAttempts - m_failed; }

    void done(int result) override;

private slots:
    void onOk();

private:
    QPointer<CPOU> m_pou;
    int m_failed = 0;
    bool m_verified = false;  // the right password was entered
    QLabel* m_prompt = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
