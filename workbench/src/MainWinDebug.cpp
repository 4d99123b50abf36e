// Breakpoints of text POUs and the stop of the debug task: the requests of
// the ST editors and the breakpoint window reach the ST POU (and, for the
// requests on every breakpoint, the online container); a stop opens the
// stopped POU and shows the line.

#include "CEditorMainWin.h"

#include "projecttree/CProMgrDockWin.h"
#include "CStatusBar.h"
#include "docks/CCallStackWin.h"
#include "docks/DockWindows.h"
#include "workwin/CWorkWin.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>

namespace {

bool isTextLanguage(quint8 language)
{
    return language == vp::PouLang::ST || language == vp::PouLang::IL;
}

// The ST POU a breakpoint of fullName belongs to: a text POU itself, or the
// ST action or transition "SFC.CHILD" of an SFC POU shown in the tree.
// exact: the POU is looked up under the name as given (its key is the
// upper-cased name), else under the upper-cased name.
CSTPOU* breakPointTarget(CStation* station, const QString& fullName, bool exact)
{
    if (!station)
        return nullptr;
    // "SFC1.ACT1" gives the POU name "SFC1"; a name without a dot is used whole.
    const int dot = fullName.indexOf(QLatin1Char('.'));
    const QString pouName = dot >= 0 ? fullName.left(dot) : fullName;
    // An exact request with a lower-case letter in the POU part ends here. The part after the dot
    // may have either case, as it is upper-cased for the action lookup.
    if (exact && pouName != pouName.toUpper())
        return nullptr;
    CPOU* pou = station->POUs().Lookup(pouName);
    if (!pou)
        return nullptr;
    if (isTextLanguage(pou->GetPOULanguage()))
        return dynamic_cast<CSTPOU*>(pou);
    if (pou->GetPOULanguage() != vp::PouLang::SFC)
        return nullptr;
    CPOU* child = nullptr;
    // The order of the tests matters: GetActionPOU fills child, which may still be null, and the
    // later tests dereference it.
    if (!pou->GetActionPOU(fullName.toUpper(), child) || !child || child->GetPOULanguage() != vp::PouLang::ST ||
        !pou->IsActionPOUInProManagerTree(child))
        return nullptr;
    return dynamic_cast<CSTPOU*>(child);
}

CSTEditorWin* stEditorOf(CWorkWin* win)
{
    if (!win || win->getWinType() != 20)
        return nullptr;
    auto* st = dynamic_cast<CSTPOU*>(win->getPou());
    return st ? st->Editor() : nullptr;
}

enum class AllOperation { Delete, Enable, Disable };

// Applies one operation to the station's user breakpoints: first record by record through the
// owning POU, then as one command to the online container when the project is online, and last it
// marks the project as modified. Records whose POU is not found are passed over. Having no station
// counts as success.
bool forAllUserBreakPoints(AllOperation operation)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    // A deletion takes the record out of the list being walked.
    const QList<_CBreakPointStruct*> records = *station->UserBPs().GetAllUserBreakPoint();
    for (_CBreakPointStruct* record : records) {
        CSTPOU* target = breakPointTarget(station, record->pou.toUpper(), false);
        if (!target)
            continue;
        switch (operation) {
        case AllOperation::Delete: target->DelBP(record, false); break;
        case AllOperation::Enable: target->EnableBP(record, false); break;
        case AllOperation::Disable: target->DisableBP(record, false); break;
        }
    }
    if (operation == AllOperation::Delete)
        station->UserBPs().ClearUserBPContainer(0);
    // The online container gets a single command for the whole set instead of one per breakpoint:
    // 2 deletes, 4 enables, 3 disables.
    if (CAppGlobalFunc::GetOnlineProjectFlag())
        if (CBaseOnlineContainer* online = station->GetBaseOnlineContainer())
            online->BreakPointCommand(operation == AllOperation::Delete   ? 2
                                      : operation == AllOperation::Enable ? 4
                                                                          : 3,
                                      0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    return true;
}

}  // namespace

// Unlike the other requests here, this one passes the POU name on as given, so "main" is refused
// while "MAIN" is looked up.
bool CEditorMainWin::AddNewBreakPoint(QString pouName, int line)
{
    CSTPOU* target = breakPointTarget(CAppGlobalFunc::GetStation(), pouName, true);
    return target && target->AddBP(line, 0);
}

bool CEditorMainWin::DelBreakPointOfPou(QString pouName, int line)
{
    CSTPOU* target = breakPointTarget(CAppGlobalFunc::GetStation(), pouName.toUpper(), false);
    return target && target->DelBP(line);
}

bool CEditorMainWin::SwitchBreakPointOfPou(QString pouName, int line)
{
    CSTPOU* target = breakPointTarget(CAppGlobalFunc::GetStation(), pouName.toUpper(), false);
    bool state = false;
    return target && target->SwitchBpState(line, state);
}

// Finds the record to learn its present state, asks for the opposite, and sets enabled only after
// the change has succeeded; on false the caller's variable is untouched.
bool CEditorMainWin::SwitchBreakPointOfPou(QString pouName, int line, bool& enabled)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CSTPOU* target = breakPointTarget(station, pouName.toUpper(), false);
    // qBound holds the line in the 16-bit range before the cast: 70000 becomes 65535 and -1
    // becomes 0 instead of wrapping round to another line.
    const _CBreakPointStruct* bp =
        target ? station->UserBPs().Find(target->BreakpointOwnerName(), quint16(qBound(0, line, 0xFFFF))) : nullptr;
    if (!bp)
        return false;
    const bool wanted = bp->enabled == 0;
    // An open editor switches through its own window so that its margin
    // shows the new state.
    CSTEditorWin* editor = target->Editor();
    const bool done = editor ? (wanted ? editor->doEditorEnableBP(line) : editor->doEditorDisableBP(line)) != 0
                             : target->SetBPState(line, wanted);
    if (!done)
        return false;
    enabled = wanted;
    return true;
}

// Sets the state in an open editor first, then in the POU. The window map is asked with the name
// as given, the POU list with the upper-cased one. The result comes from the POU alone, so no
// window needs to be open.
bool CEditorMainWin::EnableBreakPointOfPou(QString pouName, int line)
{
    if (CSTEditorWin* editor = stEditorOf(m_workWinMap.value(pouName, nullptr)))
        editor->doEditorEnableBP(line);
    CStation* station = CAppGlobalFunc::GetStation();
    auto* st = station ? dynamic_cast<CSTPOU*>(station->POUs().Lookup(pouName.toUpper())) : nullptr;
    return st && st->SetBPState(line, true);
}

bool CEditorMainWin::DisableBreakPointOfPou(QString pouName, int line)
{
    if (CSTEditorWin* editor = stEditorOf(m_workWinMap.value(pouName, nullptr)))
        editor->doEditorDisableBP(line);
    CStation* station = CAppGlobalFunc::GetStation();
    auto* st = station ? dynamic_cast<CSTPOU*>(station->POUs().Lookup(pouName.toUpper())) : nullptr;
    return st && st->SetBPState(line, false);
}

bool CEditorMainWin::DelAllUserBreakPoints()
{
    return forAllUserBreakPoints(AllOperation::Delete);
}

bool CEditorMainWin::EnableAllUserBreakPoints()
{
    return forAllUserBreakPoints(AllOperation::Enable);
}

bool CEditorMainWin::DisableAllUserBreakPoints()
{
    return forAllUserBreakPoints(AllOperation::Disable);
}

void CEditorMainWin::setBPDebugWindowEnable(bool enable)
{
    if (!m_bpWin)
        return;
    // The window's own enabled state tells whether a change is due, so repeated calls do nothing.
    // The list is refreshed first so that the window becomes usable with current breakpoints.
    if (enable && !m_bpWin->isEnabled()) {
        m_bpWin->RefreshBreakPointList();
        m_bpWin->SetDebugEnable(true);
    } else if (!enable && m_bpWin->isEnabled()) {
        m_bpWin->SetDebugEnable(false);
    }
}

void CEditorMainWin::doRefreshBPDebugWin()
{
    if (m_bpWin)
        m_bpWin->RefreshBreakPointList();
}

// Takes the execution arrow out of the editor of the POU named in m_bpArrowPouName. The name
// itself stays; OnBreakPointRefresh is what changes it.
void CEditorMainWin::ClearBreakPointArrow()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || m_bpArrowPouName.isEmpty())
        return;
    if (auto* st = dynamic_cast<CSTPOU*>(station->POUs().Lookup(m_bpArrowPouName)))
        if (CSTEditorWin* editor = st->Editor())
            editor->clearBPExeArrow();
}

void CEditorMainWin::RefreshCrossReference()
{
    for (CWorkWin* w : GetWorkWinList())
        if (w->getWinType() == 29)
            w->OnUpdate();
}

// Brings the windows in line with the debug task. At a stop it opens the stopped text POU and
// moves the arrow there; without a stop it clears the call stack, the instance names and the
// arrows. Outside debug mode it does nothing.
void CEditorMainWin::OnBreakPointRefresh()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !station->GetIsDebugMode())
        return;
    ShowHaltState(station->GetCurrentExeBP() != nullptr);
    if (CBreakPoint* stop = station->GetCurrentExeBP()) {
        // Only a POU code names a POU: 4 for the first, then every fourth.
        const quint16 code = stop->GetPouIndex();
        // Codes 4, 8 and 12 pass; 5, 6 and 7 do not. Codes below 4 need their own test, since 0
        // would pass the second one: (0 - 4) % 4 is 0.
        if (code < 4 || (code - 4) % 4 != 0)
            return;
        QString name;
        CAppGlobalFunc::GetPouNameByPouIndex(code, name);
        name = name.toUpper();
        // "SFC1.ACT1" is cut to "SFC1", so a stop in an action is handled under its owner, and the
        // language test below returns early for an SFC owner.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.left(dot);
        CPOU* pou = name.isEmpty() ? nullptr : station->POUs().Lookup(name);
        if (!pou || pou->GetPOUName().toUpper() != name) {
            // A library POU: it is looked up but not shown.
            if (auto* lib = qobject_cast<CLibContainer*>(station->GetBaseLibContainer())) {
                QString libFile;
                CPOU* libPou = nullptr;
                lib->GetPOUAndLibName(name, libFile, libPou);
            }
            return;
        }
        if (m_callStackWin)
            m_callStackWin->RefreshCallStack();
        CAppGlobalFunc::UpdateCallStackList();
        // The instance name is read from the top of the call stack, so the stack has to be updated
        // first. A function block is then told which of its instances has stopped.
        const QString instance = CAppGlobalFunc::GetStackTopFBInsName();
        if (!isTextLanguage(pou->GetPOULanguage()))
            return;
        if (pou->GetPOUType() == vp::PouType::FunctionBlock)
            pou->SetFBInstanceName(instance);
        // The window is the POU's own (its name as the tree opens it).
        const QString windowName = pou->GetPOUName();
        doNewWorkWin(windowName, 20, vp::PouLang::ST);
        // The old arrow goes before m_bpArrowPouName is overwritten, because ClearBreakPointArrow
        // finds the editor by that name.
        if (m_bpArrowPouName != name)
            ClearBreakPointArrow();
        m_bpArrowPouName = name;
        if (m_workWinMap.contains(windowName))
            if (auto* st = dynamic_cast<CSTPOU*>(pou))
                if (CSTEditorWin* editor = st->Editor())
                    editor->GoToCurrentExePos(vp::dock::ShownLine(name, stop->GetLineNum()));
        return;
    }
    if (m_callStackWin)
        m_callStackWin->ClearCallStack();
    station->CallStackList().clear();
    for (const QString& key : m_workWinMap.keys()) {
        CWorkWin* w = m_workWinMap.value(key, nullptr);
        if (!w || w->getWinType() != 20)
            continue;
        CPOU* pou = w->getPou();
        if (pou && isTextLanguage(pou->GetPOULanguage()) && pou->GetPOUType() == vp::PouType::FunctionBlock)
            pou->SetFBInstanceName(QString());
        w->setWinName(w->GetWorkWinName());
        if (CSTEditorWin* editor = stEditorOf(w))
            editor->clearBPExeArrow();
    }
    m_bpArrowPouName.clear();
}

void CEditorMainWin::ShowHaltState(bool halted)
{
    // While the debug task waits at a breakpoint the status bar says so and
    // 运行 lets it run on; once it runs again the program is running (a stop
    // of the program reports itself).
    if (!m_statusBar || !CAppGlobalFunc::GetOnlineProjectFlag())
        return;
    if (halted) {
        m_statusBar->SetRunState(4);
        // Read-only access runs nothing.
        SetActionsEnabled({51200}, CAppGlobalFunc::getOnlineAccess() != 1);
    } else if (m_statusBar->RunState() == 4) {
        // Only the halted state 4 is turned back into 1, so a run state set for another reason is
        // left alone.
        m_statusBar->SetRunState(1);
        SetActionsEnabled({51200}, false);
    }
}

// Opens the POU from the project or from a library. False means no station or a connection still
// being made. True does not promise a window, since a name found nowhere gives it too.
bool CEditorMainWin::ShowPouDetail(QString pouName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    CBaseOnlineContainer* online = station->GetBaseOnlineContainer();
    const int state = online ? online->GetOnlineState() : 0;
    if (state == vp::OnlineState::ConnectingSimulator || state == vp::OnlineState::ConnectingController)
        return false;
    const QString name = pouName.toUpper();
    CPOU* pou = station->POUs().Lookup(name);
    auto showFromLibraries = [this, &name] {
        if (CLibContainer* all = CAppGlobalFunc::GetLibContainer())
            if (CPOU* found = all->FindPOUFromLib(name))
                doOpenLibWorkWin(name, found);
    };
    if (!pou) {
        // While online, the station's own library container is asked first, and the POU has to
        // count as a user function block type; otherwise the application's library container is
        // searched.
        if (state == vp::OnlineState::OnlineController || state == vp::OnlineState::OnlineSimulator) {
            if (auto* lib = qobject_cast<CLibContainer*>(station->GetBaseLibContainer())) {
                QString libFile;
                CPOU* libPou = nullptr;
                if (lib->GetPOUAndLibName(name, libFile, libPou) && libPou &&
                    CAppGlobalFunc::IsUserFBTypeInLibrary(name) == 1) {
                    doOpenLibWorkWin(name, libPou);
                    return true;
                }
            }
        }
        showFromLibraries();
        return true;
    }
    // A POU whose own name differs from the looked-up name is opened as a library window instead
    // of through the project tree.
    if (pou->GetPOUName().compare(name, Qt::CaseInsensitive) == 0) {
        if (m_proMgrDock)
            m_proMgrDock->OpenPou(pou);
        return true;
    }
    doOpenLibWorkWin(name, pou);
    return true;
}
