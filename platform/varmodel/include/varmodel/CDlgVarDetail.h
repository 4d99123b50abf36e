#pragma once
// The details of a structured variable (array, structure or function-block
// instance): a tree of its members with type and online value. Opened
// without blocking by LookupDetail; one dialog per variable path, raised
// again when it is asked for a second time.

#include <QDialog>
#include <QString>

class CBaseDB;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgVarDetail : public QDialog {
    Q_OBJECT
public:
    CDlgVarDetail(CBaseDB* var, const QString& pouName, const QString& text, QWidget* parent = nullptr);
    ~CDlgVarDetail() override;

    // Shows the details of var (types 9 array, 11 structure, 24 instance;
    // others are ignored). The dialog deletes itself when closed.
    static CDlgVarDetail* LookupDetail(CBaseDB* var, QWidget* mainWin, const QString& pouName, const QString& text);
    // The dialogs open now.
    static QList<CDlgVarDetail*> OpenDialogs();

    // "<POU>.<text>": the key of the dialog.
    QString GetWndName() const { return m_name; }
    // Re-reads the online values of the members.
    void refreshRtValue();
    QTreeWidget* tree() const { return m_tree; }

private:
    void fill(QTreeWidgetItem* parent, CBaseDB* var, int depth);

    CBaseDB* m_var = nullptr;
    QString m_name;
    QTreeWidget* m_tree = nullptr;
};
