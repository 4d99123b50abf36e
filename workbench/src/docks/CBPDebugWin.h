#pragma once
// "断点调试": the user breakpoints of the project's ST code (ST and IL POUs,
// ST actions of SFC POUs) with a tool bar to add, delete, go to, switch,
// delete all, enable all and disable all. The main window carries each
// change out on the ST POU; the window is usable only in debug mode with a
// compiled, writable project, else a red notice says why.

#include <QList>
#include <QTableWidget>
#include <QWidget>

class QAction;
class QLabel;
class CEditorMainWin;
class QToolBar;

namespace vp::dock {
// The look the breakpoint and call-stack tables share.
extern const char* const kDebugTableStyle;
extern const char* const kDebugHeaderStyle;
// The text wrapped so that Qt shows a tool tip anew for cells with equal
// text: " text\x7f" and "\x7ftext " alternate (firstForm flips), then
// shortened as every tool tip is.
QString AlternateToolTip(const QString& text, bool& firstForm);
// Whole-row single selection, no grid, no editing, the shared look.
void SetUpDebugTable(QTableWidget* table, const QStringList& headers);
}  // namespace vp::dock

class CBPTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit CBPTableWidget(QWidget* parent = nullptr);
    int LastDoubleClickedRow() const { return m_doubleClickedRow; }
    // The tool tip as the last cell entered got it (the wrapping alternates).
    static QString LastToolTip();

signals:
    void doubleClickRow(int row);

public slots:
    void doShowToolTip(int row, int col);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_doubleClickedRow = -1;
};

class CBPDebugWin : public QWidget {
    Q_OBJECT
public:
    enum ActionIndex { New = 0, Delete, GoTo, Switch, DeleteAll, EnableAll, DisableAll };

    // The main window is not the parent; the dock adopts the window.
    explicit CBPDebugWin(QWidget* mainWin = nullptr);

    void RefreshBreakPointList();
    void ClearBreakPointList();
    // Shows the notice when disabled, then enables or disables the window.
    void SetDebugEnable(bool enable);
    void UpdateActionState();

    CBPTableWidget* Table() const { return m_table; }
    QAction* Action(ActionIndex index) const { return m_actions.value(index, nullptr); }
    QLabel* Notice() const { return m_notice; }
    int EnabledCount() const { return m_enabledCount; }

public slots:
    void AddBreakPoint();
    void DelBreakPoint();
    void GoBreakPoint();
    void doBreakPointStatus();
    void DelAllBreakPoint();
    void doAllBreakPointEnable();
    void doAllBreakPointDisable();
    void doSelectChange();
    void doDoubleClickRow(int row);

private:
    // "权限不足！" at the restricted online access level; true when refused.
    bool RefuseWithoutAccess();
    bool SelectedBreakPoint(int& row, QString& pou, int& line) const;
    // The access check, the selected breakpoint and the main window.
    bool SelectedEdit(int& row, QString& pou, int& line, CEditorMainWin*& win);
    // An operation on every breakpoint, then the table anew.
    void RunOnAll(bool (CEditorMainWin::*operation)());

    CBPTableWidget* m_table = nullptr;
    QToolBar* m_toolBar = nullptr;
    QList<QAction*> m_actions;
    QLabel* m_notice = nullptr;
    int m_enabledCount = 0;
};
