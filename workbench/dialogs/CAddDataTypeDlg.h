#pragma once
// A new user data type: structure or enumeration and its name, checked as
// it is typed.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
// The dialog's form.
class AddDTDlg {
public:
    QGroupBox* groupBox = nullptr;
    QRadioButton* structButton = nullptr;
    QRadioButton* enumButton = nullptr;
    QLabel* label = nullptr;
    QLineEdit* nameLine = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* pushButton_2 = nullptr;

    void setupUi(QDialog* dialog);
};
}  // namespace Ui

class CAddDataTypeDlg : public QDialog, public Ui::AddDTDlg {
    Q_OBJECT
public:
    explicit CAddDataTypeDlg(QWidget* parent = nullptr);

    QString GetTypeName() const { return m_strTypeName; }

    QString m_strTypeName;
    bool m_bIsEnum = false;

public slots:
    void doTextChanged(const QString& text);
    void doAccept();
};
