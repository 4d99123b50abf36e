#pragma once
// The properties of a variable (Shift+F2, "变量属性"): where it is declared,
// its type, address, initial value, comment, KKS and online value, and for
// a structure, array or function block instance the tree of its members
// with their types and online values. ShowVarInfo finds the variable by the
// text of the editor in the POU's scope and shows the dialog through the UI
// seam.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <projdata/CBaseDB.h>
class CPOU;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgVarShow : public QDialog {
    Q_OBJECT
public:
    explicit CDlgVarShow(QWidget* parent = nullptr);

    // Finds name ("x", "pt.x", "fb1", "MAIN.x") in the POU's scope, fills
    // the dialog and shows it; false (nothing shown) when the text names no
    // variable. The third argument is not used.
    bool ShowVarInfo(const QString& name, CPOU* pou, void* reserved);
    // Fills the dialog without showing it; false when nothing was found.
    bool Fill(const QString& name, CPOU* pou);

    CBaseDB* variable() const { return m_var.data(); }
    // The text of a property row ("名称", "类型", "作用域", "地址", "初始值",
    // "注释", "KKS", "在线值"); empty for an unknown row.
    QString property(const QString& label) const;
    QTreeWidget* memberTree() const { return m_members; }

public slots:
    void refreshValue();

private:
    QPointer<CBaseDB> m_var;
    QList<QPair<QString, QLabel*>> m_rows;
    QTreeWidget* m_members = nullptr;
    QList<QPair<QTreeWidgetItem*, QPointer<CBaseDB>>> m_items;
};
