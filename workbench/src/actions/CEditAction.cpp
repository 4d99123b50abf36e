// The Edit menu, the zoom items and the Tools menu.

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "../docks/CDlgFind.h"
#include "../docks/CDlgReplace.h"
#include "../docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"

#include <base/Paths.h>
#include <common/UiHost.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CTransFileDlg.h>

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

namespace {

CEditorMainWin* mainWin()
{
    // Asked for on each call and not kept. The result can be null, so the handlers test it before
    // use.
    return vp::frame::FrameMainWin();
}

// The tree view when it holds the keyboard focus.
CProMgrTreeView* focusedTreeView(CEditorMainWin* win)
{
    // The caller passes a main window that is not null. Without a dock or a tree view the answer
    // is null, the same as for a tree without the focus.
    CProMgrDockWin* dock = win->GetProMgrDockWin();
    CProMgrTreeView* view = dock ? dock->GetTreeView() : nullptr;
    return view && view->hasFocus() ? view : nullptr;
}

// The watch list when the watch window holds the keyboard focus.
QObject* focusedWatchView(CEditorMainWin* win)
{
    CWatchWin* watch = win->GetWatchWin();
    if (!watch || !watch->HasFocus())
        return nullptr;
    // Without a registered list the watch window itself is returned, and callWatch then looks for
    // the slot on that object.
    QObject* view = CAppGlobalFunc::GetWatchView();
    return view ? view : watch;
}

// Runs a slot of the watch list by name: the list brings its own
// clipboard operations, and a list without them does nothing.
void callWatch(QObject* view, const char* slot)
{
    // The name is completed to a signature before the lookup: "onCut" becomes "onCut()". Looking
    // first avoids the warning Qt prints when invokeMethod finds no such method. The direct
    // connection makes the call finish before this function returns.
    if (view->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(slot) + "()").constData()) >= 0)
        QMetaObject::invokeMethod(view, slot, Qt::DirectConnection);
}

}  // namespace

// --- Edit ---------------------------------------------------------------------------------------

void CEditAction::onMenuSelect()
{
    // An id needs both an entry in commandTable, which picks this class, and a case here, which
    // picks the handler.
    switch (m_id) {
    case 20100: doUndo(); break;
    case 20200: doRedo(); break;
    case 20300: doCut(); break;
    case 20400: doCopy(); break;
    case 20500: doPaste(); break;
    case 20600: doDel(); break;
    case 20700: doFind(); break;
    case 20800: doReplace(); break;
    case 20900: doInputAssist(); break;
    case 21000: doScale(); break;
    default: break;
    }
}

void CEditAction::doUndo()
{
    // Undo and redo do not look at the keyboard focus; they go straight to the current work
    // window.
    CEditorMainWin* win = mainWin();
    if (win && win->GetCurWorkWin())
        win->GetCurWorkWin()->undo();
}

void CEditAction::doRedo()
{
    CEditorMainWin* win = mainWin();
    if (win && win->GetCurWorkWin())
        win->GetCurWorkWin()->redo();
}

void CEditAction::doCut()
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    if (QObject* watch = focusedWatchView(win))
        callWatch(watch, "onCut");
    else if (win->GetCurWorkWin())
        win->GetCurWorkWin()->cut();
}

void CEditAction::doCopy()
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    // The focus picks one target: the project tree first, then the watch list, and the current
    // work window when neither has the focus. Paste and delete use the same order.
    if (CProMgrTreeView* tree = focusedTreeView(win))
        tree->CopyCurrentItem();
    else if (QObject* watch = focusedWatchView(win))
        callWatch(watch, "onCopy");
    else if (win->GetCurWorkWin())
        win->GetCurWorkWin()->copy();
}

void CEditAction::doPaste()
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    if (CProMgrTreeView* tree = focusedTreeView(win))
        tree->PasteToCurrentItem();
    else if (QObject* watch = focusedWatchView(win))
        callWatch(watch, "onPaste");
    else if (win->GetCurWorkWin())
        win->GetCurWorkWin()->paste();
}

void CEditAction::doDel()
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    if (CProMgrTreeView* tree = focusedTreeView(win))
        tree->DeleteCurrentItem();
    else if (QObject* watch = focusedWatchView(win))
        callWatch(watch, "onDelete");
    else if (win->GetCurWorkWin())
        win->GetCurWorkWin()->del();
}

void CEditAction::doInputAssist()
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    // The watch list's name edit needs no open work window.
    CWorkWin* cur = win->GetCurWorkWin();
    // Read once, before F2Help can move the focus, so that both tests below judge the place the
    // user was in. A null focus matches neither.
    QWidget* focus = win->focusWidget();
    if (cur && focus && (focus == cur->focusWidget() || focus->inherits("CMemberListCtrl")))
        cur->F2Help();
    // This is a separate test, not an else branch, so the watch list is served even when no work
    // window is open. The two slots run in this order, and one the list does not have is skipped.
    if (QObject* view = CAppGlobalFunc::GetWatchView()) {
        auto* watchWidget = qobject_cast<QWidget*>(view);
        if (watchWidget && focus && focus == watchWidget->focusWidget()) {
            callWatch(view, "ApplyInputAssistText");
            callWatch(view, "OnHelpManager");
        }
    }
}

namespace {

QPointer<CDlgFind>& findDialog()
{
    // Find and Replace are separate command objects, so the pointer is static and not a member. It
    // turns null by itself when the dialog is deleted.
    static QPointer<CDlgFind> dialog;
    return dialog;
}

QPointer<CDlgReplace>& replaceDialog()
{
    static QPointer<CDlgReplace> dialog;
    return dialog;
}

}  // namespace

QDialog* CEditAction::FindDialog()
{
    return findDialog().data();
}

QDialog* CEditAction::ReplaceDialog()
{
    return replaceDialog().data();
}

// Opens the dialog of a pointer (made once, with the main window as parent,
// reset and shown again on every call) with the active view's selected text.
template <class Dialog>
Dialog* CEditAction::OpenFindReplace(QPointer<Dialog>& dialog)
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return nullptr;
    // Taken before the dialog is shown, while the view is still the one the user worked in.
    const QString selected = win->GetSelectedTextOfCurrentView();
    win->SendOnLingMsgToCurView();
    // Noted before the dialog is created; afterwards the pointer could no longer tell a new dialog
    // from a living one.
    const bool made = !dialog;
    if (made) {
        dialog = new Dialog(nullptr);
        CAppGlobalFunc::setDialogParent(dialog.data(), win, false);
        connect(dialog.data(), &Dialog::dialogDestoyed, this, &CEditAction::onDialogDestoryed);
        // The signal belongs to the main window, which outlives the dialogs. UniqueConnection
        // keeps repeated openings from stacking the same connection.
        connect(win, &CEditorMainWin::doCloseFindReplaceDlg, this, &CEditAction::doCloseFindReplaceDlg,
                Qt::UniqueConnection);
    }
    // Closing deletes the dialog, which clears the QPointer, and the next call makes a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->InitDialog();
    dialog->show();
    dialog->SetFindString(selected);
    // Only a newly made dialog is returned, so a caller can connect its signals once per dialog.
    // Null therefore also means that a living dialog was shown again.
    return made ? dialog.data() : nullptr;
}

void CEditAction::doFind()
{
    OpenFindReplace(findDialog());
}

void CEditAction::doReplace()
{
    CDlgReplace* made = OpenFindReplace(replaceDialog());
    CEditorMainWin* win = mainWin();
    // A second Replace on a living dialog gets null above and skips this; otherwise each window
    // change would reach the dialog twice.
    if (made && win && win->GetWorkArea())
        connect(win->GetWorkArea(), &QMdiArea::subWindowActivated, made, &CDlgReplace::OnSubWindowActivated);
}

void CEditAction::onDialogDestoryed(int dlgIndex)
{
    // Index 0 is the Find dialog and 1 the Replace dialog. Another index clears neither pointer,
    // but the focus still goes back.
    if (dlgIndex == 0)
        findDialog() = nullptr;
    else if (dlgIndex == 1)
        replaceDialog() = nullptr;
    // The keyboard goes back to the editor that had it when Find or Replace
    // was opened.
    if (CEditorMainWin* win = mainWin())
        win->RestoreEditorFocus();
}

void CEditAction::doCloseFindReplaceDlg()
{
    if (CDlgFind* dialog = findDialog().data())
        dialog->close();
    if (CDlgReplace* dialog = replaceDialog().data())
        dialog->close();
}

void CEditAction::doScale()
{
    if (CEditorMainWin* win = mainWin())
        win->ShowScaleMenu();
}

// --- zoom ---------------------------------------------------------------------------------------

double CScaleAction::FactorOf(int id)
{
    // An id outside the four gives the present ratio, so storing the result changes nothing.
    switch (id) {
    case 120100: return 0.2;
    case 120200: return 0.5;
    case 120300: return 1.0;
    case 120400: return 2.0;
    default: return CGlobalFunc::GetZoomRatio();
    }
}

void CScaleAction::onMenuSelect()
{
    doActionScale();
}

void CScaleAction::doActionScale()
{
    setChecked(true);
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    // The chosen scale is passed on whatever window is current, while the zoom ratio changes for a
    // CLdWorkWin alone. With 120200 and such a window, SetScale gets 120200 and the ratio becomes
    // 0.5; with another window the ratio keeps its value.
    win->SetScale(m_id);
    CWorkWin* cur = win->GetCurWorkWin();
    if (!cur || !cur->inherits("CLdWorkWin"))
        return;
    // Stored before LDViewZoom runs, because that slot takes no argument and cannot be handed the
    // ratio.
    CGlobalFunc::SetZoomRatio(float(FactorOf(m_id)));
    // The LD POU class brings the zoom of its view.
    if (CPOU* pou = cur->getPou())
        if (pou->metaObject()->indexOfMethod("LDViewZoom()") >= 0)
            QMetaObject::invokeMethod(pou, "LDViewZoom", Qt::DirectConnection);
}

// --- Tools --------------------------------------------------------------------------------------

QString CToolAction::AssistantToolPath()
{
    return vp::paths::toolsProgram();
}

void CToolAction::onMenuSelect()
{
    // The table gives this class more ids than these three; the others, such as 40100, do nothing
    // on a click.
    switch (m_id) {
    case 40700: doSendUserFile(); break;
    case 41100: doReadUserFile(); break;
    case 40900: doOpenAssitantTool(); break;
    default: break;
    }
}

void CToolAction::doOpenAssitantTool()
{
    const QString path = AssistantToolPath();
    const QFileInfo info(path);
    // A path that does not exist, a folder and a file without execute permission all end in the
    // message below. The tool starts with its own folder as the working folder.
    if (info.isFile() && info.isExecutable()) {
        // The tool runs on its own: no arguments, nothing kept of it.
        QProcess::startDetached(path, QStringList(), info.absolutePath());
        return;
    }
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Info;
    prompt.title = QStringLiteral("错误");
    prompt.text = QStringLiteral("辅助工具不存在！");
    prompt.buttons = vp::ui::Ok;
    vp::ui::host().message(prompt);
}

void CToolAction::doSendUserFile()
{
    CTransFileDlg dialog;
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    // Reached only after the dialog was accepted. Without an online container the command ends
    // quietly.
    if (COnlineContainer* online = COnlineContainer::GetInstance())
        online->SendUserFile(dialog.GetFilePath(), dialog.GetTransOption(), 5);
}

void CToolAction::doReadUserFile()
{
    if (COnlineContainer* online = COnlineContainer::GetInstance())
        online->ReadUserFile();
}
