#pragma once
// The batch watch dialog: a start direct address and a number of
// variables. OK checks that the run is well formed, at most 100 words
// long (1600 bits, 200 bytes, 50 double words, 25 long words) and that the
// address after it is valid; refusals are said in a message box and keep the dialog open.
// Runs are consecutive as the project reads direct addresses
// (CAppGlobalFunc::DirectAddressRun).

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class CDlgAddBatchVar : public QDialog {
    Q_OBJECT
public:
    // Without a parent the dialog belongs to the main window.
    explicit CDlgAddBatchVar(QWidget* parent = nullptr);

    // Read by the caller after an accepted run: the start address (upper
    // case) and the number of variables; the address after the run.
    QString m_strStartAddr;
    int m_nCount = 0;
    QString m_strNextAddr;

    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* CountEdit() const { return m_count; }

public slots:
    virtual bool OnInitDialog();
    // OnInitDialog, then the modal run; 1 when accepted.
    virtual int DoModal();
    void OnOK();

private:
    QLineEdit* m_address = nullptr;
    QLineEdit* m_count = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
