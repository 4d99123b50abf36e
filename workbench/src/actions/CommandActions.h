#pragma once
// Command classes of the File, Project, Online, View, Window and Help menus.

#include "CBaseAction.h"

#include "../MenuRules.h"

class CEditorMainWin;

class CFileAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

    // Shows each hidden dock of: output, watch, find results, library tree,
    // syntax check, project tree.
    static void ShowWorkbenchDocks(CEditorMainWin* mainWin);
    // CloseProject and, when it closed, the window teardown; its result.
    static int CloseCurrentProject(bool allowCancel);
    // What Close does: the document closes (with its save question) and the
    // menus follow.
    static void CloseDocument();
    static void SetCompileOnlineActionsEnabled(bool enable);
    static void SetFindActionEnabled(bool enable);
    // The File command object of the main window (id 10100), through which
    // the open and close paths reach these helpers.
    static CFileAction* Instance();
    // A project or library is open: the project tree has its root item.
    static bool IsProjectOpen();

public slots:
    void onMenuSelect() override;
    void doNew();
    void doOpen();
    void doClose();
    void doSave();
    void doSaveAs();
    void doPrint() {}
    void doPrintPreview() {}
    void doExit();
};

class CProjectAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doLibUpdate();
    // The project's read-write password (DlgSetEncrypt without a POU).
    void doAuthSetting();
    // 30300: ExportVarDlg; 30500: CDlgExportInfo (both modal, results
    // ignored).
    void doExportVar();
    void doExportPou();
};

// The states of the online and debug commands when the workbench goes
// online or offline, when the controller reports run or stop, and for an
// online kind. The commands themselves come with the online handlers.
class COnlineAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

    // event: 50300 online, 50400 simulation (online or offline by the
    // document's online flag), 51200 run report, 51300 stop report.
    static void SwitchOnlineMenus(int event);
    // kind: 0 offline, 2 simulator, 4 controller.
    static void SetOnlineAccessMenus(int kind);

public slots:
    void onMenuSelect() override;
    // 50700: DialogDebugTask, then the call stack is read again.
    void doSetDebugTask();
};

class CViewAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doProjectMngWin();
    void doReferView();
    void doAlarmView();
    void doMainToolBar();
    void doSyntaxView();
    void doOutputView();
    void doSearchView();
    void doWatchView();
    void doLibMngWin();
    void doDevMngWin();
    void doStatusBar();
    void doProTreeView();
    void doLibMgrView();
    void doDevLibView();
    void doOpenDebugView();
    // Window-menu entries: the entry's window; the window selection.
    void doWorkWinEntry();
    void doSelectWorkWin();
    // Tool bars and views this workbench does not have.
    void doOnlineToolBar() {}
    void doCFCToolBar() {}
    void doSFCToolBar() {}
    void doLDToolBar() {}
    void doToolBoxView() {}
    void doSTToolBar() {}
    void doLogicView() {}
    void doStartPage() {}
};

class CWindowAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doCascade();
    void doTile();
    void closeAllWin();
    void closeWin() {}
};

class CHelpAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doVPHelp();
    void doAbout();
};
