#pragma once
// A new folder of the POU tree: a name without blanks or path characters,
// free among the folder's siblings and in the whole POU tree.

#include <QDialog>
#include <QSet>
#include <QString>

class QLineEdit;
class QPushButton;

class CDlgNewFolder : public QDialog {
    Q_OBJECT
public:
    // usedNames: the upper-cased names of the items below the node where
    // the folder goes (not owned; must outlive the dialog).
    explicit CDlgNewFolder(const QSet<QString>* usedNames, QWidget* parent = nullptr);

    // The path of the parent folder ("\/"-separated) that the free-name
    // check puts before the name; empty: the name alone is checked.
    void SetParentPath(const QString& path) { m_strParentPath = path; }
    // The accepted name.
    QString GetFolderName() const { return m_strName; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QPushButton* OkButton() const { return m_okButton; }

public slots:
    void OnChangeStrFoldername(const QString& text);
    void OnOK();

private:
    QString m_strName;
    QString m_strParentPath;
    const QSet<QString>* m_usedNames;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
