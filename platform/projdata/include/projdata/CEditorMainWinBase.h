#pragma once
// What the libraries may call on the workbench's main window. The main
// window (an executable) implements it; the libraries reach it through
// CAppGlobalFunc::GetMainWin(). Slots the libraries reach by name keep their
// signatures in the workbench: doTabBarClosePage(QString),
// doUpdateWorkWinTitle(QString,QString), doSFCCloseSubWorkWin(QString),
// OnOpenPOUView(CPOU*), AddNewBreakPoint, ShowPouDetail, doRefreshBPDebugWin,
// doCloseTab, doUpdatePOUViewTitle, UpdateFrameTitle.

#include <QMainWindow>
#include <QMap>

class QAction;
class QMdiArea;

class CEditorMainWinBase : public QMainWindow {
    Q_OBJECT
public:
    explicit CEditorMainWinBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CEditorMainWinBase() override;

    // Every menu action by command id.
    virtual QMap<int, QAction*> GetActionMap() const = 0;
    // The edit menu actions (20100..21000).
    virtual QMap<int, QAction*> GetEditActionMap() const = 0;
    // The tool bar of a language: LD 80000.., CFC 90100.., SFC 100100.., ST 110100...
    virtual QMap<int, QAction*> GetToolBarActionMap(int language) const = 0;
    // The project tree dock (its signals are connected by name).
    virtual QObject* GetProMgrDock() const = 0;
    virtual QMdiArea* GetWorkArea() const = 0;
    virtual bool IsEditAllowed() const = 0;
};
