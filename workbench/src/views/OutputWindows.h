#pragma once
// Contents of the six bottom docks: syntax check, output, find results,
// breakpoints, call stack and variable watch. The output windows follow the
// project model's output routing (windows 0, 1 and 2); the debugging views
// fill themselves once the online layer delivers their data.

#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

class QAction;

class CDisplayInfo;
class CError;

// "语法检查": the check and compile messages (output window 0).
class CSyntaxCheckWin : public QTreeWidget {
    Q_OBJECT
public:
    CSyntaxCheckWin(QWidget* parent, QWidget* mainWin);
    // The message list has the focus and a current row.
    bool HasSelectedItem() const;
    void ClearInfo();
    int errorCount() const { return m_errors; }
    int warningCount() const { return m_warnings; }
    // The message of a row as the compiler wrote it; false for a plain text
    // row or a row outside the list.
    bool ErrorOfRow(int row, CError& error) const;
    int RowCount() const { return topLevelItemCount(); }

signals:
    void sendErrorInfo(QString pouName, QString subName, int v1, int v2, int v3);

private:
    void onDisplay(CDisplayInfo& info);
    int m_errors = 0;
    int m_warnings = 0;
};

// "输出窗口": the general output (output window 1).
class CComInfoWin : public QTextEdit {
    Q_OBJECT
public:
    CComInfoWin(QWidget* parent, QWidget* mainWin);

private:
    void onDisplay(CDisplayInfo& info);
};

// "查找结果": the find hits (output window 2).
class CFindInfoWin : public QTreeWidget {
    Q_OBJECT
public:
    CFindInfoWin(QWidget* parent, QWidget* mainWin);
    void doClear();
    bool hasFocusedChild() const;

private:
    void onDisplay(CDisplayInfo& info);
};

// "断点调试": the user breakpoints (disabled until the debug mode is on).
class CBPDebugWin : public QTableWidget {
    Q_OBJECT
public:
    CBPDebugWin(QWidget* parent, QWidget* mainWin);
    void SetDebugEnable(bool enable) { setEnabled(enable); }
    // Refills the table from the station's user breakpoints.
    void RefreshBreakPointList();
    // Empties the table and disables the window.
    void ClearBreakPointList();
};

// "调用栈": the call stack at the current stop.
class CCallStackWin : public QTableWidget {
    Q_OBJECT
public:
    CCallStackWin(QWidget* parent, QWidget* mainWin);
    // Decodes the station's call stack and lists it (POU, line, instance).
    void RefreshCallStack();
    void ClearCallStack();
};

// "变量监视": the watch list.
class CWatchWin : public QTreeWidget {
    Q_OBJECT
public:
    CWatchWin(QWidget* parent, QWidget* mainWin);
    // The watch list or one of its children has the keyboard focus.
    bool HasFocus() const;
    // An edit command's state while the list has the focus: the list is
    // not edited yet, so only Find applies.
    void UpdateMenuState(int id, QAction* action);
    // Makes sure the station has the default group "Group1" and lists its
    // variables.
    void LoadWatchGroup();
    void RemoveAllVars();
    void SetOnlineState(bool online) { m_online = online; }
    bool IsOnline() const { return m_online; }
    void RefreshOnlineValue() {}

private:
    bool m_online = false;
};
