#pragma once
// Sets, changes or removes the read-write password of the project (without
// a POU) or of one POU. Only the 16-byte digest of a password is kept; the
// digest of the empty password means "no password". A password that is set
// is changed or removed only after the old one was typed right; a removal is
// the right old password with both new fields empty. Lengths are counted in
// bytes of the local 8-bit code page (6 to 12).

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class CPOU;

class DlgSetEncrypt : public QDialog {
    Q_OBJECT
public:
    explicit DlgSetEncrypt(CPOU* pou = nullptr, QWidget* parent = nullptr);
    ~DlgSetEncrypt() override;

    // 1 the project's password, 2 the POU's.
    int Mode() const { return m_mode; }
    QLineEdit* OldEdit() const { return m_old; }
    QLineEdit* NewEdit() const { return m_new; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QPushButton* OkButton() const { return m_ok; }

    // The typed passwords leave the fields whenever the dialog ends.
    void done(int result) override;

public slots:
    void on_btn_ok_clicked_process();
    void on_btn_cancel_clicked_process();

private:
    QByteArray CurrentDigest() const;
    void StoreDigest(const unsigned char* digest);
    void InitFocus();
    bool CheckInput();
    void ApplyInput();
    // A warning box of the check; the focus goes to the field to correct.
    void Refuse(const QString& text, QLineEdit* focus);

    int m_mode = 1;
    QPointer<CPOU> m_pou;
    bool m_removal = false;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_tip = nullptr;
};
