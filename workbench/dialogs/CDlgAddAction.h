#pragma once
// A new action of an SFC POU: its name, checked against the POU's actions
// and the project as it is typed. Actions are written in LD; the other
// language buttons are shown disabled.

#include "CVPGlobal.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgAddAction : public QDialog {
    Q_OBJECT
public:
    // Without a parent the dialog belongs to the main window.
    explicit CDlgAddAction(QWidget* parent = nullptr);

    static bool IsActionNameValid(const QString& fatherPou, const QString& actionName)
    {
        return IsValidActionName(fatherPou, actionName);
    }

    // Set by the caller before the dialog runs: the SFC POU's name.
    QString m_strFatherPouName;
    // The name field's text, kept on every change.
    QString m_strActionName;
    QString m_strDesc;
    quint8 m_byLanguage = 0;
    quint8 m_byPouType = 4;

    QLineEdit* NameEdit() const { return m_nameEdit; }

public slots:
    virtual bool OnInitDialog();
    void OnOK();
    void OnActionLd();
    void OnActionSt();
    void OnActionCfc();
    void OnChangeActionName(const QString& name);

private:
    QLineEdit* m_nameEdit = nullptr;
    QRadioButton* m_cfcButton = nullptr;
    QRadioButton* m_ldButton = nullptr;
    QRadioButton* m_stButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
