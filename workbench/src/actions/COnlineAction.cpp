// The states of the online and debug commands when the workbench goes online
// or offline and for an online kind: the rules of MenuRules applied to the
// main window's actions.

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "../QRecentMenu.h"
#include "dialogs/DialogDebugTask.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <common/UiHost.h>

#include <QMenu>

namespace {

bool checkedAction(const QMap<int, QAction*>& actions, int id)
{
    QAction* a = actions.value(id, nullptr);
    return a && a->isChecked();
}

int onlineState()
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    return online ? online->GetOnlineState() : 0;
}

}  // namespace

void COnlineAction::SwitchOnlineMenus(int event)
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    const QMap<int, QAction*> actions = w->GetActionMap();
    for (const int id : {50300, 30000, 50000, 51200})
        if (!actions.value(id, nullptr))
            return;

    vp::frame::OnlineSwitchState s;
    s.projectOnline = CAppGlobalFunc::GetOnlineProjectFlag() != 0;
    s.station = CAppGlobalFunc::GetStation() != nullptr;
    s.compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    s.downloaded = CAppGlobalFunc::GetDownloadProjectFlag() != 0;
    s.isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
    s.projectType = CAppGlobalFunc::GetProjectType();
    s.state = onlineState();
    s.debugChecked = checkedAction(actions, 50500);
    s.workWinOpen = w->GetCurWorkWin() != nullptr;
    vp::frame::OnlineSwitchResult r = vp::frame::SwitchOnlineMenusRule(event, s);

    // The device imports change only as a pair.
    if (!actions.value(30810, nullptr) || !actions.value(30820, nullptr)) {
        r.changes.remove(30810);
        r.changes.remove(30820);
    }
    if (r.changes.contains(vp::frame::kRecentMenuId)) {
        if (QRecentMenu* recent = w->GetRecentMenu())
            recent->menuAction()->setEnabled(*r.changes.value(vp::frame::kRecentMenuId).enabled);
        r.changes.remove(vp::frame::kRecentMenuId);
    }
    // Cut, copy, paste, delete and the input assistant go through the
    // frame's list switch.
    QList<int> editIds;
    for (const int id : {20300, 20400, 20500, 20600, 20900})
        if (r.changes.contains(id)) {
            editIds << id;
            r.changes.remove(id);
        }
    if (!editIds.isEmpty())
        w->SetActionsEnabled(editIds, false);
    for (auto it = r.changes.cbegin(); it != r.changes.cend(); ++it)
        if (QAction* a = actions.value(it.key(), nullptr)) {
            if (it->enabled)
                a->setEnabled(*it->enabled);
            if (it->checked)
                a->setChecked(*it->checked);
        }
    if (r.refreshUndoRedo)
        w->RefreshUndoRedo();
    if (!r.closingSteps)
        return;
    w->SetWorkWinsEdited(r.edited);
    w->SetWorkWinsShow(r.show);
    w->SetEditorToolBarsEnabled(r.edited);
}

void COnlineAction::SetOnlineAccessMenus(int kind)
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    const QMap<int, QAction*> actions = w->GetActionMap();
    CStation* station = CAppGlobalFunc::GetStation();
    vp::frame::OnlineAccessState s;
    s.station = station != nullptr;
    s.compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    s.downloaded = CAppGlobalFunc::GetDownloadProjectFlag() != 0;
    s.isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
    s.projectType = CAppGlobalFunc::GetProjectType();
    s.access = CAppGlobalFunc::getOnlineAccess();
    s.debugChecked = checkedAction(actions, 50500);
    s.debugMode = station && station->GetIsDebugMode();
    const vp::frame::ActionChanges changes = vp::frame::SetOnlineAccessMenusRule(kind, s);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (QAction* a = actions.value(it.key(), nullptr)) {
            if (it->enabled)
                a->setEnabled(*it->enabled);
            if (it->checked)
                a->setChecked(*it->checked);
        }
}

void COnlineAction::onMenuSelect()
{
    if (m_id == 50700)
        doSetDebugTask();
}

void COnlineAction::doSetDebugTask()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    DialogDebugTask dialog(w);
    vp::ui::host().exec(&dialog);
    CAppGlobalFunc::UpdateCallStackList();
}
