/*
 * Reads and writes the single fields of the AppState that app() returns, so code that goes through
 * CAppGlobalFunc shares one set of project, compile, download, online and library flags. Each
 * setter stores its value and stops there: it sends no signal, checks no range and leaves related
 * flags alone, so a caller that changes one state must also update the flags that depend on it.
 * ResetDocumentFlags puts the fields handled here back to their starting values in one step, and a
 * new field with accessors here needs a line there too.
 */
#include "AppState.h"

#include <projdata/CStation.h>

using vp::detail::app;

// Lives outside AppState, so ResetDocumentFlags leaves it as it is and whoever sets it has to
// clear it.
bool g_isCloseAllWorkWin = false;

quint8 CAppGlobalFunc::GetNewProjectFlag()
{
    return app().newProject;
}

void CAppGlobalFunc::SetNewProjectFlag(quint8 flag)
{
    app().newProject = flag;
}

// A separate field from newProject, despite the similar name: setting one does not change the
// other, and the reset clears both.
quint8 CAppGlobalFunc::GetIsNewProject()
{
    return app().isNewProject;
}

void CAppGlobalFunc::SetIsNewProject(quint8 flag)
{
    app().isNewProject = flag;
}

quint8 CAppGlobalFunc::GetModifiedProjectFlag()
{
    return app().modified;
}

void CAppGlobalFunc::SetModifiedProjectFlag(quint8 flag)
{
    app().modified = flag;
}

quint8 CAppGlobalFunc::GetCompileProjectFlag()
{
    return app().compiled;
}

// UpdateTypeChange calls this with 0 once a type has changed. The flag for the simulation compile
// is a field of its own and is not cleared by that call.
void CAppGlobalFunc::SetCompileProjectFlag(quint8 flag)
{
    app().compiled = flag;
}

quint8 CAppGlobalFunc::GetSimuCompileProjectFlag()
{
    return app().simuCompiled;
}

void CAppGlobalFunc::SetSimuCompileProjectFlag(quint8 flag)
{
    app().simuCompiled = flag;
}

quint8 CAppGlobalFunc::GetSimuCompileFlag()
{
    return app().simuCompiling;
}

void CAppGlobalFunc::SetSimuCompileFlag(quint8 flag)
{
    app().simuCompiling = flag;
}

quint8 CAppGlobalFunc::GetOnlineProjectFlag()
{
    return app().online;
}

void CAppGlobalFunc::SetOnlineProjectFlag(quint8 flag)
{
    app().online = flag;
}

quint8 CAppGlobalFunc::GetDownloadProjectFlag()
{
    return app().downloaded;
}

void CAppGlobalFunc::SetDownloadProjectFlag(quint8 flag)
{
    app().downloaded = flag;
}

quint8 CAppGlobalFunc::GetSimDownloadProjectFlag()
{
    return app().simDownloaded;
}

void CAppGlobalFunc::SetSimDownloadProjectFlag(quint8 flag)
{
    app().simDownloaded = flag;
}

quint8 CAppGlobalFunc::GetVPReadOnly()
{
    return app().readOnly;
}

void CAppGlobalFunc::SetVPReadOnly(quint8 flag)
{
    app().readOnly = flag;
}

quint8 CAppGlobalFunc::GetExistProjectFlag()
{
    return app().existProject;
}

void CAppGlobalFunc::SetExistProjectFlag(quint8 flag)
{
    app().existProject = flag;
}

quint8 CAppGlobalFunc::GetOnLineIdleFlag()
{
    return app().onlineIdle;
}

void CAppGlobalFunc::SetOnLineIdleFlag(quint8 flag)
{
    app().onlineIdle = flag;
}

quint8 CAppGlobalFunc::GetOnLineOnSimuFlag()
{
    return app().onSimu;
}

void CAppGlobalFunc::SetOnLineOnSimuFlag(quint8 flag)
{
    app().onSimu = flag;
}

quint8 CAppGlobalFunc::GetStepInStrikeFlag()
{
    return app().stepIn;
}

void CAppGlobalFunc::SetStepInStrikeFlag(quint8 flag)
{
    app().stepIn = flag;
}

quint8 CAppGlobalFunc::GetAllForceVarFlag()
{
    return app().allForce;
}

void CAppGlobalFunc::SetAllForceVarFlag(quint8 flag)
{
    app().allForce = flag;
}

quint8 CAppGlobalFunc::GetCancelOLChangeOK()
{
    return app().cancelOLChange;
}

void CAppGlobalFunc::SetCancelOLChangeOK(quint8 flag)
{
    app().cancelOLChange = flag;
}

quint8 CAppGlobalFunc::GetIsOnOk()
{
    return app().isOnOk;
}

void CAppGlobalFunc::SetIsOnOk(quint8 flag)
{
    app().isOnOk = flag;
}

quint8 CAppGlobalFunc::GetTaskChanged()
{
    return app().taskChanged;
}

void CAppGlobalFunc::SetTaskChanged(quint8 flag)
{
    app().taskChanged = flag;
}

bool CAppGlobalFunc::IsSaveFinish()
{
    return app().saveFinish;
}

void CAppGlobalFunc::SetSaveFinish(bool value)
{
    app().saveFinish = value;
}

bool CAppGlobalFunc::IsLibAutoUpdata()
{
    return app().libAutoUpdate;
}

void CAppGlobalFunc::SetLibAutoUpdata(bool value)
{
    app().libAutoUpdate = value;
}

bool CAppGlobalFunc::IsPlatFormChange()
{
    return app().platformChange;
}

void CAppGlobalFunc::SetPlatFormChange(bool value)
{
    app().platformChange = value;
}

bool CAppGlobalFunc::IsEnableBPCtrl()
{
    return app().enableBPCtrl;
}

void CAppGlobalFunc::SetEnableBPCtrl(bool value)
{
    app().enableBPCtrl = value;
}

bool CAppGlobalFunc::IsOLSwitchOK()
{
    return app().olSwitchOK;
}

void CAppGlobalFunc::SetOLSwitchOK(bool value)
{
    app().olSwitchOK = value;
}

bool CAppGlobalFunc::IsCompiledByConsole()
{
    return app().compiledByConsole;
}

void CAppGlobalFunc::SetCompiledByConsole(bool value)
{
    app().compiledByConsole = value;
}

bool CAppGlobalFunc::getProjectOrLibOpenState()
{
    return app().openState;
}

void CAppGlobalFunc::setProjectOrLibOpenState(bool open)
{
    app().openState = open;
}

// An int level rather than a yes/no flag; it is 0 after a reset.
int CAppGlobalFunc::getOnlineAccess()
{
    return app().onlineAccess;
}

void CAppGlobalFunc::setOnlineAccess(int access)
{
    app().onlineAccess = access;
}

// Works on the fields directly through one reference, so no listener is told; callers that show
// these states must refresh them on their own.
void CAppGlobalFunc::ResetDocumentFlags()
{
    vp::detail::AppState& s = app();
    s.newProject = s.isNewProject = s.modified = s.compiled = s.simuCompiled = s.simuCompiling = 0;
    s.online = s.downloaded = s.simDownloaded = s.readOnly = s.existProject = 0;
    // True is the resting state here, unlike the other bool flags: with no save under way, the
    // last one counts as finished.
    s.saveFinish = true;
    s.openState = false;
    // The one number flag that starts at 1, so it must stay out of the chained assignments to 0.
    s.onlineIdle = 1;
    s.onlineAccess = 0;
    s.onSimu = s.stepIn = s.allForce = s.cancelOLChange = s.isOnOk = s.taskChanged = 0;
    s.libAutoUpdate = s.platformChange = s.enableBPCtrl = s.olSwitchOK = s.compiledByConsole = false;
}
