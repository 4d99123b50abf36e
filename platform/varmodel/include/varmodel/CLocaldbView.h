#pragma once
// The local variable view of a function block or function (and, read-only,
// of a library POU): four variable tables in a tab widget, 0 inputs,
// 1 outputs, 2 in-outs, 3 internals. Editors put paneWidget() (the tab
// widget) into their splitter; the view may also be used as a widget itself.
//
// The third constructor argument hides column 2 (初始值) of the tables.

#include <varmodel/CVarBaseView.h>

#include <QPointer>
#include <QWidget>

class QAction;
class QTabWidget;
class CElementPosition;
class CPOU;

class CLocaldbView : public QWidget {
    Q_OBJECT
public:
    enum Table { Inputs = 0, Outputs = 1, InOuts = 2, Internals = 3, TableCount = 4 };

    CLocaldbView(CPOU* pou, QWidget* parent, bool hideColumn2 = false);
    ~CLocaldbView() override;

    CPOU* pou() const { return m_pou; }
    // Table i (0..3), null outside.
    CVarBaseView* table(int i) const;
    QTabWidget* tabWidget() const;
    QWidget* paneWidget() const;
    // The table shown.
    int currentTable() const;
    // Whether table i (any table for -1) has the keyboard focus.
    bool getCurvarViewIsFocus(int table = -1) const;

    void setShow(bool show);
    void setEdited(bool edited);
    void setProtected(bool on);
    void load();
    void refreshRTValue();
    void showRTValueField(bool show);
    void setActived(bool active) { m_active = active; }
    bool isActived() const { return m_active; }

    // Selects the row of a variable: kind = table 0..3, any other value
    // searches all four; the table is brought to the front.
    bool LocateVar(const QString& name, uchar kind);
    bool LocateRow(CElementPosition* position);
    bool LocateAllRow(CElementPosition* position);
    // Over the current table, then the following ones.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode);
    // The current table's operations.
    QString getSelectText();
    void undo();
    void redo();
    void getUndoRedoFlag(bool& canUndo, bool& canRedo);
    void updateEditMenuByActionId(int id, QAction* action);

    // The table of a declaration section (vp::VarKind), -1 for others.
    static int tableOfKind(int varKind);
    static int kindOfTable(int table);

private:
    CPOU* m_pou;
    QPointer<QTabWidget> m_tabs;
    QList<QPointer<CVarBaseView>> m_tables;
    bool m_active = false;
};
