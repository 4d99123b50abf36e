#pragma once
// A new global variable group: its name, checked as it is typed.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLineEdit;

class CDlgAddGroup : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddGroup(QWidget* parent = nullptr);

    // The last text that passed the check.
    QString m_strGroupName;

    QLineEdit* lineEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

public slots:
    void on_lineEdit_textChanged(const QString& text);
};
