#pragma once
// The return type of a new function, picked from the project's simple
// types (elementary types and enumerations).

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QListWidget;

class CReturnTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReturnTypeDlg(QWidget* parent = nullptr);

    // Makes the first type of exactly that name current (and gives the list
    // the focus); nothing for an empty name or one not listed.
    void SelectType(const QString& typeName);
    // The type chosen on accept; "BOOL" until then.
    QString GetReturnType() const { return m_type; }
    QListWidget* TypeList() const { return m_typeList; }

public slots:
    void doAccepted();

private:
    void FillTypeList();

    QString m_type = QStringLiteral("BOOL");
    QListWidget* m_categoryList = nullptr;
    QListWidget* m_typeList = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
