// The Project menu: compile (30000) and all compile (30100), the operation
// log (31000) and cross reference (31100) windows, variable export (30300),
// POU export (30500), the project password (31300) and the library
// auto-update (31400). The other Project commands come with their handlers.

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "dialogs/CDlgExportInfo.h"
#include "projecttree/CProMgrDockWin.h"
#include "../docks/DockWindows.h"
#include "dialogs/DlgSetEncrypt.h"
#include "dialogs/ExportVarDlg.h"

#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <sharedinfo/CDlgSeconDaryConfirm.h>

namespace {

const QString kTitle = QStringLiteral("库自动更新");

void restoreModified(bool modified)
{
    CAppGlobalFunc::SetModifiedProjectFlag(modified ? 1 : 0);
}

const QString kOperationLog = QStringLiteral("操作日志");

CCplContainer* compileContainer(CStation* station)
{
    return station ? qobject_cast<CCplContainer*>(station->GetBaseCplContainer()) : nullptr;
}

// The online layer is idle (no station counts as idle).
bool onlineIdle(CStation* station)
{
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    return !online || online->GetOnlineState() == 0;
}

void setActionEnabled(const QMap<int, QAction*>& actions, int id, bool enabled)
{
    if (QAction* a = actions.value(id, nullptr))
        a->setEnabled(enabled);
}

void afterCompile(CEditorMainWin* w, bool allCompile)
{
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->RefreshTreeItems();
    CProjectAction::ApplyCompileMenuState(allCompile);
}

}  // namespace

void CProjectAction::ApplyCompileMenuState(bool allCompile)
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    const QMap<int, QAction*> actions = w->GetActionMap();
    CStation* station = CAppGlobalFunc::GetStation();
    const bool compiled = CAppGlobalFunc::GetCompileProjectFlag() == 1;
    const bool project = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
    if (!compiled) {
        setActionEnabled(actions, 50000, false);
        setActionEnabled(actions, 31100, false);
    } else if (project) {
        setActionEnabled(actions, 50000, true);
        setActionEnabled(actions, 31100, true);
    }
    const bool debug = station && station->GetIsDebugMode();
    if (compiled && debug) {
        setActionEnabled(actions, 50800, true);
        QWidget* bpDock = w->GetBottomDock(CEditorMainWin::kBreakPointDockTitle);
        if (bpDock && bpDock->isVisible())
            w->setBPDebugWindowEnable(true);
    } else {
        setActionEnabled(actions, 50800, false);
    }
    if (allCompile)
        setActionEnabled(actions, 50300, false);
    setActionEnabled(actions, 52900, false);
    setActionEnabled(actions, 50100,
               vp::frame::UserProjectDownloadRule(station != nullptr, CAppGlobalFunc::GetNewProjectFlag() != 0,
                                                  compiled) &&
                   (!station || project));
}

void CProjectAction::showSyntaxWin()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    if (QDockWidget* dock = w->GetBottomDock(CEditorMainWin::kSyntaxDockTitle)) {
        dock->show();
        w->SetDockButtonVisible(CEditorMainWin::kSyntaxDockTitle, true);
        dock->raise();
    }
}

void CProjectAction::doCompile()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    w->setFocus(Qt::OtherFocusReason);
    w->EnableEditActions(false);
    w->CloseWorkWinByName(kOperationLog);
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !CFileAction::IsProjectOpen())
        return;
    if (onlineIdle(station)) {
        CCplContainer* cpl = compileContainer(station);
        if (!cpl)
            return;
        if (CAppGlobalFunc::GetCompileProjectFlag() == 1 && cpl->CPLGetDiskFile(station, vp::CplTarget::Controller)) {
            // Nothing changed since the output was written.
            CAppGlobalFunc::OutputClearAll(vp::OutputWindow::SyntaxCheck);
            CError summary;
            summary.SetErrorContent(
                QStringLiteral("编译完成：%1 - %2错误，%3警告").arg(CAppGlobalFunc::GetProjectName()).arg(0).arg(0));
            summary.SetWarning(true);
            CAppGlobalFunc::OutputInformation(&summary);
            return;
        }
        const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
        const bool fullMode = !target || target->Target().compileMode == 0;
        if (cpl->CPLProjectCompile(station, CAppGlobalFunc::GetCPUType(), fullMode, false))
            CAppGlobalFunc::SetLastPlatForm(CAppGlobalFunc::GetPlatForm());
        afterCompile(w, false);
    }
    w->RefreshCrossReference();
    showSyntaxWin();
}

void CProjectAction::doAllCompile()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    w->setFocus(Qt::OtherFocusReason);
    w->CloseWorkWinByName(kOperationLog);
    CDlgSeconDaryConfirm confirm(nullptr);
    confirm.SetDlgTitle(QStringLiteral("全编译确认"));
    confirm.SetTipInfo(QStringLiteral("工程将进行全编译，全编译将引起初始化下装，请慎重！"));
    confirm.OnInitDialog();
    if (vp::ui::host().exec(&confirm) == 0)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !onlineIdle(station))
        return;
    CCplContainer* cpl = compileContainer(station);
    if (!cpl)
        return;
    if (cpl->CPLProjectCompile(station, CAppGlobalFunc::GetCPUType(), true, false))
        CAppGlobalFunc::SetLastPlatForm(CAppGlobalFunc::GetPlatForm());
    afterCompile(w, true);
    w->RefreshCrossReference();
    showSyntaxWin();
}

void CProjectAction::doViewOperatorLog()
{
    CEditorMainWin* w = nullptr;
    if (GetEditorMainWin(w) && CAppGlobalFunc::GetStation())
        w->doNewWorkWin(kOperationLog, 28, 2);
}

void CProjectAction::doCrossReference()
{
    CEditorMainWin* w = nullptr;
    if (GetEditorMainWin(w) && CAppGlobalFunc::GetStation())
        w->doNewWorkWin(QStringLiteral("查看交叉引用表"), 29, 2);
}

void CProjectAction::onMenuSelect()
{
    if (m_id == 30000)
        doCompile();
    else if (m_id == 30100)
        doAllCompile();
    else if (m_id == 31000)
        doViewOperatorLog();
    else if (m_id == 31100)
        doCrossReference();
    else if (m_id == 30300)
        doExportVar();
    else if (m_id == 30500)
        doExportPou();
    else if (m_id == 31300)
        doAuthSetting();
    else if (m_id == 31400)
        doLibUpdate();
    else if (m_id == 30400)
        doImportPou();
    else if (m_id == 30410)
        doBatchImportSamplePro();
    else if (m_id == 30200)
        doImportVar();
    else if (m_id == 30810 || m_id == 30820)
        doImportDeviceFile();
    else if (m_id == 30700)
        doOption();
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
