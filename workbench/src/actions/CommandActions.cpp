/*
 * Runs the commands of the View, Window and Help menus and provides the lookups of the main window
 * and of its actions by id. A triggered command enters through onMenuSelect, which picks the
 * handler by the object's m_id. The dock and bar handlers fetch their widget from the main window
 * and show, raise, hide or close it by the command's check mark, mostly through three small
 * helpers. No window or dock pointer is kept between commands: the window is looked up again each
 * time, and the View and Window handlers test it for null before they use it.
 */
#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "../CStatusBar.h"
#include "../CToolBar.h"
#include "../FrameHelpers.h"
#include "../about.h"
#include "dialogs/DlgViewMenuWork.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QUrl>

CEditorMainWin* vp::frame::FrameMainWin()
{
    // Starting from null gives callers a defined result to test when GetEditorMainWin sets
    // nothing.
    CEditorMainWin* w = nullptr;
    GetEditorMainWin(w);
    return w;
}

QAction* vp::frame::FrameAction(int id)
{
    CEditorMainWin* w = FrameMainWin();
    return w ? w->GetActionMap().value(id, nullptr) : nullptr;
}

namespace {

CEditorMainWin* mainWin()
{
    return vp::frame::FrameMainWin();
}

// The dock follows the check mark: shown when checked, hidden otherwise.
void showOrHide(QWidget* target, bool checked)
{
    if (target)
        target->setVisible(checked);
}

// Shown and brought to the front when checked, closed otherwise.
void showRaiseOrClose(QDockWidget* dock, bool checked)
{
    if (!dock)
        return;
    if (checked) {
        dock->show();
        dock->raise();
    } else {
        dock->close();
    }
}

// Shown together with the end of its side-bar button when checked, closed
// otherwise.
void showWithButtonOrClose(CEditorMainWin* w, QDockWidget* dock, bool checked)
{
    if (!dock)
        return;
    if (checked) {
        dock->show();
        // The side-bar button is addressed by the dock's window title. Closing the dock does not
        // touch the button here.
        w->SetDockButtonVisible(dock->windowTitle(), true);
    } else {
        dock->close();
    }
}

}  // namespace

// --- View ----------------------------------------------------------------------------------

void CViewAction::onMenuSelect()
{
    // An id without a case does nothing. 60404, 60405 and 61300 have one, but their handlers are
    // empty.
    switch (m_id) {
    case 60400: doProjectMngWin(); break;
    case 60404: doReferView(); break;
    case 60405: doAlarmView(); break;
    case 60457: doMainToolBar(); break;
    case 60500: doSyntaxView(); break;
    case 60501: doOutputView(); break;
    case 60502: doSearchView(); break;
    case 60503: doWatchView(); break;
    case 60600: doLibMngWin(); break;
    case 60700: doDevMngWin(); break;
    case 60800: doStatusBar(); break;
    case 60900: doProTreeView(); break;
    case 61000: doLibMgrView(); break;
    case 61300: doOpenDebugView(); break;
    case 61500: doDevLibView(); break;
    case 61600: doWorkView(); break;
    case 61700: doOtherWorkView(); break;
    default: break;
    }
}

void CViewAction::doProjectMngWin()
{
    if (CEditorMainWin* w = mainWin())
        showOrHide(w->GetProMgrDockWin(), isChecked());
}

// The reference and alarm docks are never created in this workbench.
void CViewAction::doReferView() {}
void CViewAction::doAlarmView() {}
void CViewAction::doOpenDebugView() {}

void CViewAction::doMainToolBar()
{
    if (CEditorMainWin* w = mainWin())
        showOrHide(w->GetMainToolBar(), isChecked());
}

void CViewAction::doSyntaxView()
{
    if (CEditorMainWin* w = mainWin())
        showRaiseOrClose(w->GetBottomDock(CEditorMainWin::kSyntaxDockTitle), isChecked());
}

void CViewAction::doOutputView()
{
    if (CEditorMainWin* w = mainWin())
        showWithButtonOrClose(w, w->GetBottomDock(CEditorMainWin::kOutputDockTitle), isChecked());
}

void CViewAction::doSearchView()
{
    if (CEditorMainWin* w = mainWin())
        showWithButtonOrClose(w, w->GetBottomDock(CEditorMainWin::kFindDockTitle), isChecked());
}

void CViewAction::doWatchView()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    QDockWidget* dock = w->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    if (!dock)
        return;
    if (isChecked()) {
        dock->show();
        dock->raise();
    } else {
        // Hidden, not closed as the other bottom docks are: hide() sends the dock no close event.
        dock->hide();
    }
}

void CViewAction::doLibMngWin()
{
    if (CEditorMainWin* w = mainWin())
        showOrHide(w->GetLibDock(), isChecked());
}

void CViewAction::doDevMngWin()
{
    if (CEditorMainWin* w = mainWin())
        showOrHide(w->GetDeviceLibDock(), isChecked());
}

void CViewAction::doStatusBar()
{
    if (CEditorMainWin* w = mainWin())
        showOrHide(w->GetStatusBar(), isChecked());
}

void CViewAction::doProTreeView()
{
    // The same dock as in doProjectMngWin, but this command also turns on the side-bar button and
    // closes the dock instead of hiding it.
    if (CEditorMainWin* w = mainWin())
        showWithButtonOrClose(w, w->GetProMgrDockWin(), isChecked());
}

void CViewAction::doLibMgrView()
{
    if (CEditorMainWin* w = mainWin())
        showWithButtonOrClose(w, w->GetLibDock(), isChecked());
}

void CViewAction::doDevLibView()
{
    if (CEditorMainWin* w = mainWin())
        showWithButtonOrClose(w, w->GetDeviceLibDock(), isChecked());
}

void CViewAction::doWorkView()
{
    // Picking an entry that is already checked clears its mark. It is set again first, so a window
    // entry stays checked however often it is picked.
    if (!isChecked())
        setChecked(true);
    if (CEditorMainWin* w = mainWin())
        w->clickViewWorkMenu(this);
}

void CViewAction::doOtherWorkView()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    DlgViewMenuWork dialog(w);
    // The string form of connect is matched at run time, so both signatures must be spelt as
    // declared. The dialog lives on the stack, so the connection ends with it when this method
    // returns.
    QObject::connect(&dialog, SIGNAL(sendCurSelectWork(CBaseAction*)), w, SLOT(clickViewWorkMenu(CBaseAction*)));
    dialog.SetActionList(w->GetWinMenuEntryList());
    vp::ui::host().exec(&dialog);
}

// --- Window --------------------------------------------------------------------------------

void CWindowAction::onMenuSelect()
{
    switch (m_id) {
    case 60000: doCascade(); break;
    case 60100: doTile(); break;
    case 60200: closeAllWin(); break;
    default: break;
    }
}

void CWindowAction::doCascade()
{
    if (CEditorMainWin* w = mainWin())
        if (QMdiArea* area = w->GetWorkArea())
            area->cascadeSubWindows();
}

void CWindowAction::doTile()
{
    if (CEditorMainWin* w = mainWin())
        if (QMdiArea* area = w->GetWorkArea())
            area->tileSubWindows();
}

void CWindowAction::closeAllWin()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    w->CloseAllWorkWins();
    w->CloseAllSubWindows();
    // With the work windows closed, Replace (20800) has nothing to work on. The lookup gives null
    // when the window has no such command, and then nothing is disabled.
    if (QAction* replace = w->GetActionMap().value(20800, nullptr))
        replace->setEnabled(false);
}

// --- Help ----------------------------------------------------------------------------------

void CHelpAction::onMenuSelect()
{
    switch (m_id) {
    case 70000: doVPHelp(); break;
    case 70300: doAbout(); break;
    default: break;
    }
}

void CHelpAction::doVPHelp()
{
    OpenUserManual();
}

void CHelpAction::doAbout()
{
    about dialog(mainWin());
    dialog.setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    vp::ui::host().exec(&dialog);
}
