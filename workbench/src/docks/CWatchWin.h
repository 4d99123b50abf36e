#pragma once
// "变量监视": the content of the watch dock. It makes its watch view known
// to the workbench (CAppGlobalFunc::SetWatchView) and gives the main window
// its entry points: online and offline, the value refresh, the focus test
// that routes Edit commands to the list and the Edit-menu states.

#include <QWidget>

class QAction;
class CWatchView;

class CWatchWin : public QWidget {
    Q_OBJECT
public:
    explicit CWatchWin(QWidget* mainWin = nullptr);
    ~CWatchWin() override;

    CWatchView* GetWatchView() const { return m_view; }
    void SetOnlineState(bool online);
    void RefreshOnlineValue();
    // The view or its open line editor has the keyboard focus.
    bool HasFocus() const;
    void UpdateMenuState(int id, QAction* action);

    // The main window's project calls, passed to the view.
    void LoadWatchGroup();
    void RemoveAllVars();

private:
    CWatchView* m_view = nullptr;
};
