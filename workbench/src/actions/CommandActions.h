#pragma once
// Command classes of the View, Window and Help menus.

#include "CBaseAction.h"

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
