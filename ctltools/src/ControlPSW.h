#pragma once
// The code dialog of the lock page: asks a lock code of 6 to 16 digits twice
// (lock mode) or an unlock code once (unlock mode).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class ControlPSW : public QDialog
{
    Q_OBJECT
public:
    explicit ControlPSW(QWidget* parent = nullptr);
    ~ControlPSW() override;

    void setLockMode(bool lock);
    QString code() const { return m_code; }
    // Overwrites the accepted code and both fields: the code is a secret.
    void clearCode();

public slots:
    void on_OkBtn_clicked();
    void on_CancelBtn_clicked();
    void on_PSWEdit_textEdited(const QString& text);
    void on_PSWEditAg_textEdited(const QString& text);

private:
    bool codesAgree() const;

    QLabel* m_prompt = nullptr;
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_code1 = nullptr;
    QLabel* m_againLabel = nullptr;
    QLineEdit* m_code2 = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_code;
};
