// Services of the main window for the commands, docks and editor
// libraries; the station and its service containers; the open of a
// document by path; the crash path's tidy list.

#include "CEditorMainWin.h"

#include "CToolBar.h"
#include "WorkbenchStartup.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/CWorkWin.h"

#include <base/Crash.h>
#include <base/FileNoCase.h>
#include <common/CBaseDockWin.h>
#include <compile/CCplContainer.h>
#include <core/QHWContainer.h>
#include <libstore/CLibContainer.h>
#include <iec/CEditor.h>
#include <libstore/CLibTreeWidget.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/CVPSerialize.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

// --- work windows ---------------------------------------------------------------------------

void CEditorMainWin::ForEachWorkWin(const std::function<void(CWorkWin*)>& visit) const
{
    // Works on a copy of the list, since a visit may close windows and so change the map. QPointer
    // turns null when its window is deleted, which the loop below tests before each call.
    QList<QPointer<CWorkWin>> windows;
    for (CWorkWin* w : qAsConst(m_workWinMap))
        windows << QPointer<CWorkWin>(w);
    // A window closed while an earlier one was asked is left alone.
    for (const QPointer<CWorkWin>& w : windows)
        if (w && !w->isClosing())
            visit(w);
}

void CEditorMainWin::SetWorkWinsEdited(bool edited)
{
    // Stored before the windows are told, so the member already holds the new value while
    // setEdited runs.
    m_editAllowed = edited;
    ForEachWorkWin([edited](CWorkWin* w) { w->setEdited(edited); });
}

void CEditorMainWin::SetWorkWinsShow(bool show)
{
    m_onlineView = show;
    ForEachWorkWin([show](CWorkWin* w) { w->setShow(show); });
}

bool CEditorMainWin::HasOpenWorkWin() const
{
    // Asks the tabbed area and not the registry, so windows that were not registered count too.
    // Without an area the answer is false.
    return m_mdiArea && !m_mdiArea->subWindowList().isEmpty();
}

void CEditorMainWin::SaveAllWorkWins()
{
    if (!m_mdiArea)
        return;
    // Takes the windows from the tabbed area, so unregistered ones are saved as well. A subwindow
    // holding something other than a CWorkWin enters the list as null and is skipped; so is a
    // window that goes away while an earlier one is saved.
    QList<QPointer<CWorkWin>> windows;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        windows << QPointer<CWorkWin>(qobject_cast<CWorkWin*>(sub->widget()));
    for (const QPointer<CWorkWin>& w : windows)
        if (w && !w->isClosing())
            w->save();
}

void CEditorMainWin::RegisterWorkWin(const QString& name, CWorkWin* win, QMdiSubWindow* sub)
{
    // Both maps use the same key, so a name leads to the window and to its frame alike.
    m_subWinMap.insert(name, sub);
    m_workWinMap.insert(name, win);
}

QMdiSubWindow* CEditorMainWin::FindSubWindow(const QString& name, int type) const
{
    if (!m_mdiArea)
        return nullptr;
    // The tree asks with its node types: a task's program entry (17) and an
    // SFC action (27) open POU windows (20).
    const int wanted = (type == vp::NodeType::TaskProgram || type == vp::NodeType::SfcAction) ? 20 : type;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        auto* w = qobject_cast<CWorkWin*>(sub->widget());
        // Type and name must both match, as windows of different types may bear the same name. The
        // name is compared with regard to case.
        if (w && w->getWinType() == wanted && w->GetWorkWinName() == name)
            return sub;
    }
    return nullptr;
}

// Returns whether the window is open. With activate false it is a pure query and leaves the active
// window and both window pointers alone.
bool CEditorMainWin::ShowWorkWinByName(const QString& name, int type, bool activate)
{
    QMdiSubWindow* sub = FindSubWindow(name, type);
    if (!sub)
        return false;
    if (activate) {
        m_mdiArea->setActiveSubWindow(sub);
        // Has to come before the next line, which overwrites the window being left.
        m_prevWorkWin = m_curWorkWin;
        m_curWorkWin = qobject_cast<CWorkWin*>(sub->widget());
    }
    return true;
}

QWidget* CEditorMainWin::FindOpenLibWidget() const
{
    // The library manager is not in the registry: the tabbed area's windows
    // in creation order.
    for (CWorkWin* w : GetWorkWinList())
        if (QWidget* lib = w->getLibWidget())
            return lib;
    return nullptr;
}

// Drops the name from the current and previous window pointers only; the two maps and the window
// itself are not touched. The name is read from the windows, so they must still exist when this
// runs.
void CEditorMainWin::ForgetWorkWin(const QString& name)
{
    if (m_prevWorkWin && m_prevWorkWin->GetWorkWinName() == name)
        m_prevWorkWin = nullptr;
    if (m_curWorkWin && m_curWorkWin->GetWorkWinName() == name)
        m_curWorkWin = nullptr;
}

void CEditorMainWin::ActivateWorkWin(CWorkWin* win, bool active)
{
    if (!win)
        return;
    win->setActived(active);
    // A POU window's editor follows its window.
    if (win->getWinType() == 20)
        if (CEditor* editor = win->getEditor())
            editor->setActived(active);
}

void CEditorMainWin::RememberEditorFocus()
{
    if (!m_curWorkWin)
        return;
    // Only a flag is kept, not the window: RestoreEditorFocus gives the focus to whichever window
    // is current by then. With no current window the earlier value stays.
    m_editorFocus = m_curWorkWin->inherits("CPouWorkWin") && m_curWorkWin->hasFocusInEditor();
}

void CEditorMainWin::RestoreEditorFocus()
{
    if (!m_editorFocus || !m_curWorkWin)
        return;
    if (m_curWorkWin->inherits("CPouWorkWin"))
        m_curWorkWin->setFocusInEditor();
    // The flag serves once. It is spent even if the current window is not a CPouWorkWin, but kept
    // while there is no current window at all.
    m_editorFocus = false;
}

void CEditorMainWin::SyncTaskDiagGroup()
{
    CWorkWin* w = m_workWinMap.value(QStringLiteral("TaskDiagGroup"), nullptr);
    // The name alone is not enough: a window of another type registered under it is left alone.
    if (w && w->getWinType() == 5)
        w->varSynchron();
}

// --- library, station and containers ---------------------------------------------------------

bool CEditorMainWin::IsLibraryEmpty()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    if (station->POUs().Count() > 0)
        return false;
    if (station->ProjectTypeList().isEmpty() && CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library) {
        // Cleared first, so that the message stands alone in the output.
        CAppGlobalFunc::OutputClearAll(0, true);
        CAppGlobalFunc::OutputInformation(QStringLiteral("POU或数据类型不能为空，请检查！"), 0, true, false, 1);
        return true;
    }
    return false;
}

namespace {

// A station made here is registered at once, so later callers get the same one and not a second.
CStation* stationOrNew()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station) {
        station = new CStation;
        CAppGlobalFunc::SetStation(station);
    }
    return station;
}

// The process's library container; made on first use (it lives as long as
// the main window: one container serves every document the frame opens).
CLibContainer* libContainerOf(CEditorMainWin* mainWin, CLibTreeWidget* tree)
{
    CLibContainer* lib = CAppGlobalFunc::GetLibContainer();
    if (!lib) {
        lib = new CLibContainer(mainWin);
        CAppGlobalFunc::SetLibContainer(lib);
        // Connected only when the container is made. Doing it on each call would run the slot
        // several times for one signal. The string form is checked at run time, so renaming the
        // slot breaks it without a build error.
        QObject::connect(lib, SIGNAL(libCloseProject()), mainWin, SLOT(onLibNotifyCloseProject()));
        if (tree)
            tree->setContainer(lib);
    }
    return lib;
}

}  // namespace

// Fills in only the compile, online and hardware containers that the station lacks, so it can be
// called again without losing what they hold. CreateNewProjectStation differs: it replaces the
// compile container each time.
void CEditorMainWin::InitialContainer()
{
    CStation* station = stationOrNew();
    CAppGlobalFunc::GetdbStringTable();

    station->SetBaseLibContainer(libContainerOf(this, m_libTree));

    if (!station->GetBaseCplContainer()) {
        auto* cpl = new CCplContainer(station);
        station->SetBaseCplContainer(cpl);
        cpl->InitialData();
    }
    if (!station->GetBaseOnlineContainer())
        station->SetBaseOnlineContainer(COnlineContainer::GetInstance());
    // The station's hardware lives in its hardware container; the project
    // file feeds it the hardware section before the model is swapped in.
    if (!station->GetBaseDpContainer()) {
        auto* hardware = new QHWContainer(station);
        hardware->setApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        station->SetBaseDpContainer(hardware);
    }
    FollowDeclarations(station);
}

// Safe to call for a station already followed: UniqueConnection refuses a second identical
// connection. When InitialContainer and CreateNewProjectStation both run on one station, each
// signal still reaches its slot once. This works with member function pointers but not with
// lambdas.
void CEditorMainWin::FollowDeclarations(CStation* station)
{
    if (!station)
        return;
    connect(station, &CStation::notifyTypeChanged, this, &CEditorMainWin::onDeclaredTypesChanged,
            Qt::UniqueConnection);
    connect(station, &CStation::notifyGlobalVarGroupChanged, this, &CEditorMainWin::onDeclaredGroupsChanged,
            Qt::UniqueConnection);
}

// Reuses the registered station if there is one, gives it a fresh compile container and sets the
// project flags to those of a new, unsaved project.
void CEditorMainWin::CreateNewProjectStation()
{
    CStation* station = stationOrNew();
    // A station just made has no container yet; deleting null does nothing.
    delete station->GetBaseCplContainer();
    auto* cpl = new CCplContainer(station);
    station->SetBaseCplContainer(cpl);
    cpl->InitialData();
    // Reads the project type set before this call, for example by AttachLibContainer. Setting the
    // type afterwards would come too late for the array size.
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project)
        cpl->SetArraySize();
    station->SetBaseOnlineContainer(COnlineContainer::GetInstance());
    // A new project's hardware container starts empty: the project tree adds
    // the controller as the root device when it builds its hardware items.
    if (!station->GetBaseDpContainer()) {
        auto* hardware = new QHWContainer(station);
        hardware->setApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        station->SetBaseDpContainer(hardware);
    }
    station->SetCommDefaultsForPlatform(CAppGlobalFunc::GetAppVersion());
    FollowDeclarations(station);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    // The project starts out as modified and new, with nothing compiled or downloaded. The cleared
    // compile flag also keeps onProjectOpenStateChanged from enabling the breakpoint action.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetNewProjectFlag(1);
    CAppGlobalFunc::SetIsNewProject(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetDownloadProjectFlag(0);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetSerilizeVersion(vp::SERILIZEVERSION);
    CAppGlobalFunc::SetPrjTargetVersion(CAppGlobalFunc::GetTargetVersionFromTrgFile());
    CAppGlobalFunc::SetPrjHardWareVersion(CAppGlobalFunc::GetHardWareVersionFromTrgFile());
    // Without an options object the station keeps its own setting.
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        station->setIsAfterDownloadInitMAreaAddVar(options->IsAfterDownloadInitMAreaAddVar());
}

bool CEditorMainWin::AttachLibContainer(const QString& projectName, int projectType, const QString& softwareVersion,
                                        const QString& targetDescription)
{
    CStation* station = stationOrNew();
    station->SetBaseLibContainer(libContainerOf(this, m_libTree));
    CAppGlobalFunc::SetProjectName(projectName);
    // The cast keeps only the low 8 bits, so the type must lie in 0 to 255; 256 would arrive as 0.
    CAppGlobalFunc::SetProjectType(quint8(projectType));
    station->TargetDescription() = targetDescription;
    CAppGlobalFunc::SetSoftWareVersionDescribe(softwareVersion);
    return true;
}

// Takes the station apart from the inside out: compile container, hardware container, folder lock,
// then the station. The library container is not deleted, as it serves the next document too.
// Without a station nothing is done, not even the refresh of the crash list.
void CEditorMainWin::DeleteStationAndContainers()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    CBaseCplContainer* cpl = station->GetBaseCplContainer();
    // Detached before it is deleted, so code run by the destructor does not find the dying
    // container through the station. The hardware container below is handled in the same way.
    station->SetBaseCplContainer(nullptr);
    delete cpl;
    CBaseDPContainer* dp = station->GetBaseDpContainer();
    if (dp) {
        // The detail dialogs are closed while the hardware container still exists.
        CAppGlobalFunc::CloseAllDetailDialog();
        station->SetBaseDpContainer(nullptr);
        delete dp;
    }
    station->UnlockProjectFolder();
    // Cleared before the delete, so that GetStation gives null while the destructor runs.
    CAppGlobalFunc::SetStation(nullptr);
    delete station;
    if (m_proMgrDock)
        m_proMgrDock->ResetStation();
    // Comes last, so the list is rebuilt for the state without a station.
    UpdateCrashTidyFiles();
}

// Returns 0 when there was a configuration object to read into and 1 when there was none. The 0
// does not tell how the read itself went.
char CEditorMainWin::ReadTrgFile()
{
    if (CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo()) {
        info->ReadTrgFile();
        return 0;
    }
    return 1;
}

char CEditorMainWin::ReadTrgFile(int)
{
    // The argument is ignored; both forms do the same.
    return ReadTrgFile();
}

void CEditorMainWin::RestartAutoSaveTimer(int ms)
{
    // The running countdown is dropped, and the new interval counts from this call.
    m_autoSaveTimer.stop();
    m_autoSaveTimer.start(ms);
}

void CEditorMainWin::StopAutoSaveTimer()
{
    m_autoSaveTimer.stop();
}

// False means only that the station has no online container. No station counts as nothing to stop
// and gives true, and so does any state of the container, whether or not GoOffline was called.
bool CEditorMainWin::StopOnlineSession()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    CBaseOnlineContainer* online = station->GetBaseOnlineContainer();
    if (!online)
        return false;
    const int state = online->GetOnlineState();
    // Only in these two states is there something to take offline; in the others the container is
    // left as it is.
    if (state == 4 || state == 2)
        if (auto* container = qobject_cast<COnlineContainer*>(online))
            container->GoOffline();
    return true;
}

void CEditorMainWin::ClearOutputWhenModified()
{
    if (m_modified && m_comInfoWin)
        m_comInfoWin->clear();
}

QString CEditorMainWin::GetToolDisplayName(int displayId)
{
    switch (displayId) {
    case 61565: return QStringLiteral("控制器操作");
    case 61902: return QStringLiteral("WQZ控制器操作");
    case 61935: return QStringLiteral("NR控制器操作");
    // An id without a name gives an empty string.
    default: return QString();
    }
}

// --- relays --------------------------------------------------------------------------------

void CEditorMainWin::onVarNotifyIECUpdate()
{
    // Only LD and ST windows take part; other windows ignore the update.
    if (m_curWorkWin && (m_curWorkWin->inherits("CLdWorkWin") || m_curWorkWin->inherits("CStWorkWin")))
        if (CPOU* pou = m_curWorkWin->getPou())
            pou->UpdateForSyncWithVar();
}

namespace {

// The POU and its children (actions, transitions), which hold boxes too.
QList<CPOU*> withChildren(CPOU* pou)
{
    // The POU itself comes first, then its direct children; children of children are not followed.
    QList<CPOU*> all{pou};
    all += pou->GetChildPOUMap().InOrder();
    return all;
}

// The boxes of every instance among vars follow its declaration, in the POUs.
void refreshInstanceBoxes(const QList<CBaseDB*>& vars, const QList<CPOU*>& pous)
{
    // Each function block instance is offered to each POU and its children: 2 instances and 3 POUs
    // with one child each make 12 calls. Variables that are not instances are skipped.
    for (const CBaseDB* var : vars)
        if (qobject_cast<const CFunctionBlockDB*>(var))
            for (CPOU* pou : pous)
                for (CPOU* p : withChildren(pou))
                    p->UpdataBoxToFBVar(var->GetName());
}

}  // namespace

void CEditorMainWin::onDeclaredTypesChanged(QStringList upperNames)
{
    // A block's or function's locals changed (or a type they are built on):
    // its calls are rebuilt for the interface as it is now, and the
    // instances it declares itself lay their boxes out again.
    CStation* station = CAppGlobalFunc::GetStation();
    // A late signal from a station that has since been replaced is ignored. A direct call is
    // ignored as well, since sender() is null outside a signal.
    if (!station || sender() != station)
        return;
    for (const QString& name : qAsConst(upperNames)) {
        CPOU* pou = station->POUs().Lookup(name);
        // The list may hold names that are no POU's, such as those of data types; they are passed
        // over.
        if (!pou)
            continue;
        // Takes the POU's own name, not the upper-case key it was looked up by.
        CPOU::UpdatePouBox(pou->GetPOUName(), QString(), QString(), 1);
        // Only the POU that declares the locals, with its children, can hold boxes of these
        // instances, so the others are not searched.
        if (CLocalVarContainer* locals = pou->GetLocalVarContainer())
            refreshInstanceBoxes(locals->AllVars(), {pou});
    }
}

void CEditorMainWin::onDeclaredGroupsChanged(QList<QString> groups)
{
    // A program's own group is its interface: its calls are rebuilt. The
    // instances a group declares lay out their boxes again, in the program
    // for its own group, everywhere for a global group.
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || sender() != station)
        return;
    for (const QString& name : qAsConst(groups)) {
        const CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(name);
        if (!group)
            continue;
        QList<CPOU*> pous;
        if (group->GetGroupFlag() == vp::GroupFlag::Program) {
            // POUs are looked up by their upper-case name, while the group is looked up by the
            // name as it came.
            CPOU* program = station->POUs().Lookup(name.toUpper());
            // A program group whose program is not found is skipped whole, instances included.
            if (!program)
                continue;
            CPOU::UpdatePouBox(program->GetPOUName(), QString(), QString(), 1);
            pous << program;
        } else {
            pous = station->POUs().InOrder();
        }
        refreshInstanceBoxes(group->GetVarList(), pous);
    }
}

void CEditorMainWin::OnUpdataLibChanged(int type)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Type 0 only marks the station as having a changed library. Any other type brings the type
    // view, the user breakpoints and the POU of the current window up to date at once.
    if (type == 0) {
        station->LibChanged() = 1;
        return;
    }
    CGlobalFunc::UpdateTypeViewForLib();
    station->UserBPs().UpdateUserBPContainer();
    onVarNotifyIECUpdate();
}

void CEditorMainWin::doRefreshForLibChanged()
{
    if (m_proMgrDock)
        m_proMgrDock->InitTreeModel(true);
}

void CEditorMainWin::OnResetVarCollect()
{
    if (!m_curWorkWin || m_curWorkWin->getWinType() != 20)
        return;
    CPOU* pou = m_curWorkWin->getPou();
    // Only function blocks and functions reset the monitored variables; for a program nothing is
    // cleared.
    if (pou && (pou->GetPOUType() == vp::PouType::FunctionBlock || pou->GetPOUType() == vp::PouType::Function)) {
        CAppGlobalFunc::SetMonitorVarChange(1);
        // The clearing stands between the two marks, so the order of these calls matters.
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CAppGlobalFunc::SetMonitorVarChange(2);
    }
}

void CEditorMainWin::SendOnLingMsgToCurView()
{
    if (m_curWorkWin)
        m_curWorkWin->OnStopEdit();
}

void CEditorMainWin::OnOpenPOUView(CPOU* pou)
{
    if (m_proMgrDock)
        m_proMgrDock->OpenPou(pou);
}

void CEditorMainWin::onMouseDoubleItemText(QString text)
{
    // A library element double-clicked in the library tree goes into the
    // LD diagram of the current window.
    if (auto* ld = qobject_cast<CLdWorkWin*>(m_curWorkWin))
        ld->OnLibItemDoubleClicked(text);
}

void CEditorMainWin::doTaskModify(int, QString)
{
    // Neither argument is used: whichever task changed, the whole window is synchronised.
    SyncTaskDiagGroup();
}

void CEditorMainWin::onProjectOpenStateChanged(bool opened)
{
    QAction* bpAction = m_actionMap.value(50800, nullptr);
    CStation* station = CAppGlobalFunc::GetStation();
    // Enables the breakpoint action only for an opened, writable, compiled project whose station
    // is in debug mode. In all other cases, closing included, it returns without disabling
    // anything.
    if (!opened || !bpAction || !station || CAppGlobalFunc::GetVPReadOnly() == 1 ||
        CAppGlobalFunc::GetCompileProjectFlag() != 1 || !station->GetIsDebugMode())
        return;
    bpAction->setEnabled(true);
    // A list that is already enabled is not rebuilt. Otherwise it is refreshed first, so it is up
    // to date when it becomes usable.
    if (m_bpWin && !m_bpWin->isEnabled()) {
        m_bpWin->RefreshBreakPointList();
        m_bpWin->SetDebugEnable(true);
    }
}

void CEditorMainWin::doAutoSave()
{
    // Saving is explicit: the auto-save interval only paces this timer.
}

// --- crash path -----------------------------------------------------------------------------

void CEditorMainWin::UpdateCrashTidyFiles()
{
    QStringList remove;
    QVector<QPair<QString, QString>> moves;
    vp::frame::CrashTidyLists(remove, moves);
    // Both lists go into one text for comparison: removing a and b and moving c to d gives "a",
    // "b" and "c>d" on lines of their own.
    QString key = remove.join(QLatin1Char('\n'));
    for (const auto& move : qAsConst(moves))
        key += QLatin1Char('\n') + move.first + QLatin1Char('>') + move.second;
    // The crash handler is given new lists only when they differ from the last ones handed over,
    // so this can be called often at little cost.
    if (key == m_crashTidyKey)
        return;
    m_crashTidyKey = key;
    vp::crash::setTidyFiles(remove, moves);
}
