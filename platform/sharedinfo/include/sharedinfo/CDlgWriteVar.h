#pragma once
// The write-value dialog of the online views: the full name of a scalar
// variable and the value to write. OK hands name and value to the writer
// the online part of the workbench installs; a value the writer refuses
// keeps the dialog open with the reason.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgWriteVar : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWriteVar(QWidget* parent = nullptr);

    void setFullVarName(const QString& name);
    QString fullVarName() const { return m_name; }

    QLineEdit* ValueEdit() const { return m_value; }
    QLabel* Reason() const { return m_reason; }

    // Writes value to the variable of fullName once; false with the reason
    // in error.
    using Writer = std::function<bool(const QString& fullName, const QString& value, QString& error)>;
    static void SetWriter(Writer writer);

public slots:
    void OnOK();

private:
    QString m_name;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_reason = nullptr;
};
