// The Project menu: variable export (30300), POU export (30500), the
// project password (31300) and the library auto-update (31400). The other
// Project commands come with their handlers.

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "dialogs/CDlgExportInfo.h"
#include "dialogs/DlgSetEncrypt.h"
#include "dialogs/ExportVarDlg.h"

#include <common/UiHost.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

namespace {

const QString kTitle = QStringLiteral("库自动更新");

void restoreModified(bool modified)
{
    CAppGlobalFunc::SetModifiedProjectFlag(modified ? 1 : 0);
}

}  // namespace

void CProjectAction::onMenuSelect()
{
    if (m_id == 30300)
        doExportVar();
    else if (m_id == 30500)
        doExportPou();
    else if (m_id == 31300)
        doAuthSetting();
    else if (m_id == 31400)
        doLibUpdate();
}

void CProjectAction::doExportVar()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    ExportVarDlg dialog(w);
    CAppGlobalFunc::setDialogParent(&dialog, w);
    vp::ui::host().exec(&dialog);
}

void CProjectAction::doExportPou()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    CDlgExportInfo dialog(w);
    vp::ui::host().exec(&dialog);
}

void CProjectAction::doAuthSetting()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    DlgSetEncrypt dialog(nullptr, nullptr);
    vp::ui::host().exec(&dialog);
}

void CProjectAction::doLibUpdate()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    if (vp::ui::question(nullptr, kTitle, QStringLiteral("确定进行库自动更新吗？"), vp::ui::Yes | vp::ui::No) !=
        vp::ui::Yes)
        return;
    CAppGlobalFunc::SetPRGRefLibPath(CAppGlobalFunc::GetLibRefPath());

    const bool project = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
    bool modified = CAppGlobalFunc::GetModifiedProjectFlag() != 0;
    if (modified && CAppGlobalFunc::GetVPReadOnly() != 1 && CAppGlobalFunc::IsSaveFinish() &&
        !CAppGlobalFunc::IsFacView()) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Question;
        prompt.title = kTitle;
        prompt.text = project ? QStringLiteral("是否保存当前工程？") : QStringLiteral("是否保存当前库？");
        prompt.buttons = vp::ui::Yes | vp::ui::No | vp::ui::Cancel;
        const int answer = vp::ui::host().message(prompt);
        if (answer == vp::ui::Cancel)
            return;
        if (project)
            w->StopOnlineSession();
        if (answer == vp::ui::Yes) {
            if (!w->SaveProject()) {
                restoreModified(modified);
                CAppGlobalFunc::SetSaveFinish(true);
                return;
            }
            modified = false;
        } else {
            CAppGlobalFunc::SetModifiedProjectFlag(0);
        }
    }

    auto clearDependants = [] {
        QMap<QString, QStringList*>* dependants = CAppGlobalFunc::GetLibDependMap();
        qDeleteAll(*dependants);
        dependants->clear();
    };
    auto* lib = CAppGlobalFunc::GetLibContainer();
    if (!lib || !lib->CollectAutoUpdateLibName()) {
        clearDependants();
        restoreModified(modified);
        return;
    }
    if (CAppGlobalFunc::GetNeedUpdateLib()->isEmpty()) {
        vp::ui::information(nullptr, kTitle, QStringLiteral("没有发现需要自动更新的库！"));
        clearDependants();
        restoreModified(modified);
        return;
    }

    CAppGlobalFunc::SetLibAutoUpdata(true);
    CAppGlobalFunc::SetLibUpdatePrjPath(CAppGlobalFunc::GetIsNewProject() ? QString()
                                                                           : CAppGlobalFunc::GetProjectFilePath());
    CAppGlobalFunc::SetLibAutoUpdataName(CAppGlobalFunc::GetProjectTargetName());
    w->SetLibUpdateWasLibrary(!project);
    if (CAppGlobalFunc::GetStation() && w->CloseProject(true) != 0) {
        // The document stays open (busy, cancelled or its save failed): the
        // update does not start.
        w->AbandonLibUpdate();
        return;
    }
    w->CloseProjectWindows();
    w->ContinueLibUpdate();
}
