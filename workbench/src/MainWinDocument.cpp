// The open document: opening by path, closing with the save question, the
// question before leaving, the window's close and drop events, saving and
// the save-as step, the recent list and the library auto-update's steps.

#include "CEditorMainWin.h"

#include "QRecentMenu.h"
#include "actions/CommandActions.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"
#include "workwin/CWorkWin.h"

#include <base/FileNoCase.h>
#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <compile/CCplContainer.h>
#include <corefunc/CoreFunc.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <libstore/CLibContainer.h>
#include <libstore/CLibTreeWidget.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <serialize/CVPSerialize.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <utility>

#include <cmath>

namespace {

const QString kProduct = QStringLiteral("VireoplanV4");

// Holds the replaceable disk check. It is created on first use and empty until setDiskProbe fills
// it; while it is empty CheckDiskSpace asks the real volume.
vp::frame::DiskProbe& diskProbe()
{
    static vp::frame::DiskProbe probe;
    return probe;
}

// Holds the replaceable wait between two steps of the library update; while it is empty
// ContinueLibUpdate sleeps for one second.
std::function<void()>& libUpdatePause()
{
    static std::function<void()> pause;
    return pause;
}

// 0 means idle. A missing station or online container also counts as idle, so it never blocks
// closing.
int onlineStateOf(CStation* station)
{
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    return online ? online->GetOnlineState() : 0;
}

bool isProject()
{
    return CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
}

// Null when there is no station or when its container is of another class; callers test the result
// before use.
CCplContainer* compileContainer(CStation* station)
{
    return station ? qobject_cast<CCplContainer*>(station->GetBaseCplContainer()) : nullptr;
}

// The document's file name ("Motors.vlk"): the key of a library in the
// update's lists.
QString documentFileName()
{
    return QFileInfo(CAppGlobalFunc::GetProjectFilePath()).fileName();
}

// Takes each name off the update's waiting list, ignoring case. With A.vlk, B.vlk, C.vlk waiting
// and b.vlk given, A.vlk and C.vlk remain.
void removeFromPending(const QStringList& names)
{
    QStringList* pending = CAppGlobalFunc::GetNeedUpdateLib();
    for (const QString& name : names)
        for (int i = 0; i < pending->size(); ++i)
            if (pending->at(i).compare(name, Qt::CaseInsensitive) == 0) {
                // One entry is removed per name, and the loop stops at once because the indexes
                // behind it have moved.
                pending->removeAt(i);
                break;
            }
}

// The map owns the lists it points to, so they are deleted before the entries that lead to them
// are dropped.
void clearDependMap()
{
    QMap<QString, QStringList*>* map = CAppGlobalFunc::GetLibDependMap();
    qDeleteAll(*map);
    map->clear();
}

}  // namespace

namespace vp::frame {

void setDiskProbe(DiskProbe probe)
{
    diskProbe() = std::move(probe);
}

void setLibUpdatePause(std::function<void()> pause)
{
    libUpdatePause() = std::move(pause);
}

}  // namespace vp::frame

// --- helpers --------------------------------------------------------------------------------

bool CheckProjectFileExists(const QString& path)
{
    if (CAppGlobalFunc::FileIsExist(path))
        return true;
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Warning;
    prompt.title = kProduct;
    prompt.text = QStringLiteral("读取工程文件错误！");
    prompt.buttons = vp::ui::Ok;
    vp::ui::host().message(prompt);
    return false;
}

void BackupProjectFolder()
{
    const QString sep = QDir::separator();
    QString folder = QDir::toNativeSeparators(CAppGlobalFunc::GetProjectFileDir());
    if (!folder.endsWith(sep))
        folder += sep;
    const QString backup = folder + QStringLiteral("bef") + sep;
    CAppGlobalFunc::CopyToFile(folder, backup);
    CAppGlobalFunc::CopyToFile(folder + QStringLiteral("pou") + sep, backup + QStringLiteral("pou") + sep);
}

// Puts the process-wide password digests and ids back to fixed starting values. CloseProject calls
// it so that the next document does not inherit those of the closed one.
void CEditorMainWin::ResetDocumentIdentity()
{
    unsigned char digest[16];
    CoreFunc::GetPassword128("", 0, digest);
    CAppGlobalFunc::SetEncrypt128(digest, 16);
    CAppGlobalFunc::SetEncryptReadOnly128(digest, 16);
    CAppGlobalFunc::SetProjectID(-1);
    CAppGlobalFunc::SetRuntimeID(-1);
}

bool CEditorMainWin::MakeProjectFolderOrWarn()
{
    const QString folder = CAppGlobalFunc::GetProjectFileDir().trimmed();
    // mkpath creates missing parent folders too, so the warning appears only when the whole path
    // cannot be made.
    if (QDir(folder).exists() || QDir().mkpath(folder))
        return true;
    vp::ui::information(this, QStringLiteral("提示"), QStringLiteral("创建工程文件夹失败！请重新选择路径！"));
    return false;
}

// Tells whether the project's volume has room for the next save and reports a shortage itself, so
// callers just stop on false. The flag chooses between a warning and an information box, not
// whether a message appears.
bool CEditorMainWin::CheckDiskSpace(bool warning)
{
    const QString folder = CAppGlobalFunc::GetProjectFileDir();
    const qint64 need = CAppGlobalFunc::GetSaveNeedDiskSpace();
    QString volume;
    bool enough = false;
    if (diskProbe()) {
        enough = diskProbe()(folder, need, volume);
    } else {
        enough = CAppGlobalFunc::IsDiskSpaceSufficient(folder, need);
        QFileInfo at(folder);
        // The project folder may not exist yet, and QStorageInfo needs an existing path. The loop
        // climbs to the nearest existing parent, from D:/new/a to D:/new to D:/, and ends at the
        // root, whose parent is itself.
        while (!at.exists() && at.absolutePath() != at.absoluteFilePath())
            at = QFileInfo(at.absolutePath());
        volume = QStorageInfo(at.absoluteFilePath()).rootPath();
    }
    if (enough)
        return true;
    // The message names the room this save needs, in whole megabytes.
    const qint64 megabytes = (need + (qint64(1) << 20) - 1) >> 20;
    // The size was rounded up: a need of 1 byte is shown as 1 MB, and 1048577 bytes as 2 MB.
    const QString text = QStringLiteral("%1盘空间不足%2MB，将无法保存，请手动清理！").arg(volume).arg(megabytes);
    if (warning)
        vp::ui::warning(this, QStringLiteral("警告"), text);
    else
        vp::ui::information(this, QStringLiteral("提示"), text);
    return false;
}

// Compiles the open library and records the outcome in the compile flag. An empty library or a
// missing compile container gives false without compiling, so false does not always mean an error
// in the code.
bool CEditorMainWin::CompileLibrary()
{
    CStation* station = CAppGlobalFunc::GetStation();
    CCplContainer* cpl = compileContainer(station);
    bool compiled = false;
    if (cpl && !IsLibraryEmpty())
        compiled = cpl->CPLProjectCompile(station, CAppGlobalFunc::GetCPUType(), true, false);
    CAppGlobalFunc::SetCompileProjectFlag(compiled ? 1 : 0);
    return compiled;
}

// --- opening --------------------------------------------------------------------------------

bool CEditorMainWin::OpenProjectFile(const QString& path)
{
    CFileAction::ShowWorkbenchDocks(this);
    if (path.isEmpty())
        return false;
    // The containers must exist before the serializer reads the document into them.
    InitialContainer();
    CVPSerialize serializer;
    // Success is exactly 1. On any other result the partly built station is deleted again, so a
    // failed open leaves no document behind.
    if (serializer.OpenSpecPathVpk(path) != 1) {
        SetActionsEnabled({31000}, false);
        DeleteStationAndContainers();
        return false;
    }
    if (!CAppGlobalFunc::GetStation())
        return false;
    FinishDocumentOpen(false);
    return true;
}

void CEditorMainWin::LoadDocumentLibraries()
{
    // The file names only the libraries the document references: they are
    // loaded into the frame's container (a library that cannot be loaded is
    // reported in the output window), which the library dock shows.
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // The container is created on demand. The dock is refreshed even if that fails and then shows
    // an empty tree.
    CLibContainer* lib = CAppGlobalFunc::GetLibContainer();
    if (!lib) {
        InitialContainer();
        lib = CAppGlobalFunc::GetLibContainer();
    }
    QStringList names;
    for (const tagLibReference& ref : station->LibraryRefs())
        names << ref.fileName;
    // The first argument tells the kind of document: 0 for a project, 1 for a library.
    if (lib)
        lib->InitContainer(isProject() ? 0 : 1, names, 0);
    RefreshLibraryDock();
}

void CEditorMainWin::RefreshLibraryDock()
{
    if (!m_libTree)
        return;
    if (CLibContainer* lib = CAppGlobalFunc::GetLibContainer())
        m_libTree->setContainer(lib);
    else
        m_libTree->initLibTree();
}

// Builds the frame around a station that has just been read. The controller data and libraries
// come first, then what only projects have, then the tree, flags, title and menus, which rely on
// them. fromOpenCommand is false when OpenProjectFile is the caller.
void CEditorMainWin::FinishDocumentOpen(bool fromOpenCommand)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // The limits, areas and compile settings are those of the opened
    // document's controller, not of the one read last (or the defaults).
    ReadTrgFile();
    LoadDocumentLibraries();
    const bool project = isProject();
    CBaseDPContainer* dp = station->GetBaseDpContainer();
    if (project) {
        // Done before the steps below can change or save anything.
        BackupProjectFolder();
        if (CCplContainer* cpl = compileContainer(station))
            cpl->SetArraySize();
        station->GetDBContainer().UsedRecipeMemory();
        if (dp)
            dp->HWUpdateOnPrjOpen();
        CAppGlobalFunc::UpdataAddrMap(true);
        // The device library is the one of the controller's series: an
        // opened project brings its controller, not the series chosen last.
        const QString series = CHWLibTreeFileParser::SeriesOfController(CAppGlobalFunc::GetMainControlName());
        if (!series.isEmpty())
            CAppGlobalFunc::SetCpuMode(series);
        CreateDeviceLibDock();
    }
    // Libraries opened one after another by the auto-update do not rebuild the project tree. When
    // the update ends, its flag is cleared before the starting document is reopened, so the tree
    // is built for that one.
    if (m_proMgrDock && (fromOpenCommand || !CAppGlobalFunc::IsLibAutoUpdata()))
        m_proMgrDock->InitTreeModel(true);
    onRegProjectPath(CAppGlobalFunc::GetProjectFilePath());
    if (m_proMgrDock)
        m_proMgrDock->raise();
    SetUndoRedoEnabled(false, false);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetNewProjectFlag(0);
    // Changed libraries make the fresh document count as modified. Both marks are needed, since
    // closeEvent reads m_modified while CloseProject reads the global flag, and they are set
    // before the title so that it gets its "*".
    if (station->LibChanged()) {
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        m_modified = true;
    }
    UpdateFrameTitle();
    if (project && dp)
        dp->GetHWOptionsInfo();

    CAppGlobalFunc::StoreVarToTemp();
    // Turns minutes into milliseconds: a setting of 5 starts the timer with 300000.
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        RestartAutoSaveTimer(int(options->GetAutoSaveTime()) * 60000);
    if (project && !fromOpenCommand) {
        CAppGlobalFunc::UpdataAddrMap(true);
        if (dp)
            dp->CreateNX784Channel();
    }
    ApplyOpenMenuState(fromOpenCommand);
    if (m_watchWin)
        m_watchWin->LoadWatchGroup();
    station->setProjectOrLibOpenState(true);
    // A project written in debug mode comes back with its breakpoints.
    onProjectOpenStateChanged(true);
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo()) {
        // Remembers the folder that contains the project folder: D:/work for a project in
        // D:/work/Motors. The next open dialog can then start among its neighbours.
        QDir above(CAppGlobalFunc::GetProjectFileDir());
        above.cdUp();
        options->SetLastOpenDir(above.absolutePath());
    }
    UpdateCrashTidyFiles();
}

// Builds titles such as "VireoplanV4 - Motors.vlk*". The "*" has to stay the last character,
// because CloseProject and SaveProject test for it and cut it off there.
void CEditorMainWin::UpdateFrameTitle()
{
    if (!CAppGlobalFunc::GetStation()) {
        setWindowTitle(kProduct);
        return;
    }
    const QString prefix = CAppGlobalFunc::GetVPReadOnly() == 1 ? tr("Vireoplan_ReadOnly - ") : tr("VireoplanV4 - ");
    QString mark = isProject() ? QStringLiteral(".vpk") : QStringLiteral(".vlk");
    if (CAppGlobalFunc::GetModifiedProjectFlag())
        mark += QLatin1Char('*');
    setWindowTitle(prefix + CAppGlobalFunc::GetProjectName() + mark);
}

// Sets the menus and the watch dock for the kind of document now open. A project gains actions and
// shows the watch dock; a library loses the listed actions and hides it.
void CEditorMainWin::ApplyOpenMenuState(bool fromOpenCommand)
{
    const bool project = isProject();
    if (project)
        SetActionsEnabled({60700, 40900, 40700, 41100}, true);
    if (fromOpenCommand)
        SetActionsEnabled({60200}, true);
    else
        SetActionsEnabled({60200, 20700}, true);
    SetScale(120300);
    SetFileGroupEnabled(true);
    SetEditGroupEnabled(false);
    SetProjectGroupEnabled(true);
    if (CFileAction::Instance()) {
        CFileAction::SetCompileOnlineActionsEnabled(true);
        CFileAction::SetFindActionEnabled(true);
    }
    COnlineAction::SetOnlineAccessMenus(0);
    QWidget* watch = GetBottomDock(kWatchDockTitle);
    if (project) {
        if (watch)
            watch->show();
    } else {
        // The actions a library cannot use are switched off after the groups were switched on, so
        // that these calls have the last word.
        if (fromOpenCommand)
            SetActionsEnabled({52400, 51700, 50800, 50500, 50200, 50100, 30100, 41100, 40700}, false);
        else
            SetActionsEnabled({31000, 52400, 51700, 50800, 50500, 50200, 50100, 30100, 41100, 40700}, false);
        if (watch)
            watch->hide();
    }
}

// --- closing --------------------------------------------------------------------------------

void CEditorMainWin::DecideLibUpdatePhase(bool answeredYes)
{
    // Phase 0 means undecided. The first close during an update settles it: 1 if the user chose to
    // save and the update began from a library, otherwise 2. Later closes keep that value until
    // the update ends and sets 0 again.
    if (!CAppGlobalFunc::IsLibAutoUpdata() || m_libUpdatePhase != 0)
        return;
    m_libUpdatePhase = answeredYes && m_libUpdateWasLib ? 1 : 2;
}

// Ends the update without reopening anything: the waiting list, the path to return to and the
// dependency lists all go. CloseProject calls it when the user cancels the save question.
void CEditorMainWin::AbandonLibUpdate()
{
    CAppGlobalFunc::SetLibAutoUpdata(false);
    if (CLibContainer* lib = CAppGlobalFunc::GetLibContainer())
        lib->setAutoUpdateFlag(false);
    CAppGlobalFunc::GetNeedUpdateLib()->clear();
    CAppGlobalFunc::SetLibUpdatePrjPath(QString());
    clearDependMap();
    m_libUpdatePhase = 0;
}

// Closes the document after offering to save it. Returns 0 when it is closed, 1 when it stays open
// (online, cancelled or not saved) and 3 when the project folder cannot be created. allowCancel
// decides whether the question has a way out.
int CEditorMainWin::CloseProject(bool allowCancel)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (onlineStateOf(station) != 0) {
        vp::ui::information(this, QStringLiteral("提示"), QStringLiteral("%1处于非空闲状态,不能关闭!").arg(kProduct));
        return 1;
    }
    // Sent before the modified flag is read, so that a change a listener commits at this moment
    // still counts.
    emit NotifyStopEdit();
    const bool project = isProject();

    // The question is asked only for a changed document that may be written and has no save still
    // running.
    if (CAppGlobalFunc::GetModifiedProjectFlag() && CAppGlobalFunc::GetVPReadOnly() != 1 &&
        CAppGlobalFunc::IsSaveFinish()) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Question;
        prompt.title = QStringLiteral("请确认");
        prompt.text = project ? QStringLiteral("是否保存工程？") : QStringLiteral("是否保存库？");
        prompt.parent = this;
        if (allowCancel) {
            prompt.buttons = vp::ui::Yes | vp::ui::No | vp::ui::Cancel;
        } else {
            // One of the two answers must be given: no close button.
            prompt.buttons = vp::ui::Yes | vp::ui::No;
            prompt.flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        }
        const int answer = vp::ui::host().message(prompt);
        const bool isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
        if (answer == vp::ui::Yes) {
            if (project) {
                const QString folder = CAppGlobalFunc::GetProjectFileDir().trimmed();
                if (!QDir(folder).exists() && !QDir().mkpath(folder))
                    return 3;
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (project)
                StopOnlineSession();
            // Must come before SaveProject, which reads the phase to know whether it is handling
            // one of the waiting libraries.
            DecideLibUpdatePhase(true);
            const bool saved = SaveProject();
            // Restored straight after the save, ahead of every return below, so the wait cursor
            // cannot stay on.
            QApplication::restoreOverrideCursor();
            if (!saved) {
                if (!CAppGlobalFunc::GetStation())
                    return 0;  // the library update closed it itself
                // Nothing of the document is lost: it stays open, marked as
                // changed.
                CAppGlobalFunc::SetModifiedProjectFlag(1);
                m_modified = true;
                // The title may already end in "*"; a second one would survive the next save,
                // which cuts off a single character.
                if (!windowTitle().endsWith(QLatin1Char('*')))
                    setWindowTitle(windowTitle() + QLatin1Char('*'));
                return 1;
            }
            // A save during the update can close the document through a nested CloseProject. The
            // local station pointer must then not be used again, and the clean-up below has
            // already run.
            if (!CAppGlobalFunc::GetStation())
                return 0;
            CloseProjectWindows();
        } else if (answer == vp::ui::No) {
            m_modified = false;
            DecideLibUpdatePhase(false);
            if (project)
                StopOnlineSession();
            if (CCplContainer* cpl = compileContainer(station))
                cpl->CPLSaveCreateDiskFile(station, 0);
            CloseProjectWindows();
            // A new project that is discarded has no further use for its temporary logs, so they
            // are deleted too.
            if (project && isNew) {
                CAppGlobalFunc::DelCurProjTempLogFiles();
                QFile::remove(CAppGlobalFunc::GetProjectDefPath() + CAppGlobalFunc::GetProjectName() +
                              QStringLiteral(".log"));
            }
        } else {
            // Cancelling the close also cancels the update that asked for it; otherwise the update
            // would go on with this document still open.
            if (CAppGlobalFunc::IsLibAutoUpdata())
                AbandonLibUpdate();
            return 1;
        }
    } else if (!CAppGlobalFunc::GetModifiedProjectFlag()) {
        // Nothing to save, so nothing is asked, and a running update continues as after the answer
        // No.
        DecideLibUpdatePhase(false);
        if (project)
            StopOnlineSession();
        CloseProjectWindows();
    } else {
        // Read-only, or a save that has not finished: no question; the
        // windows still go before the model they show. A library update
        // that closes the document here runs on as one that asked nothing.
        DecideLibUpdatePhase(false);
        CloseProjectWindows();
    }

    if (project) {
        // The document was closed in an orderly way, so its auto-save copy is no longer needed.
        CAppGlobalFunc::DeleteAutoSaveFile(CAppGlobalFunc::GetProjectFileDir());
        if (CCplContainer* cpl = compileContainer(station))
            cpl->CloseProjectToDeleteArray();
        if (CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr)
            online->OnProjectClose();
    }

    // The station and the listeners are told while the station still exists; it is deleted further
    // down.
    if (station)
        station->setProjectOrLibOpenState(false);
    onProjectOpenStateChanged(false);
    CAppGlobalFunc::SetProjectName(QString());
    if (CLibContainer* lib = CAppGlobalFunc::GetLibContainer())
        lib->ClosePrj();
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetDownloadProjectFlag(0);
    // Read-only belongs to the document that was opened so: the next one
    // (File/New in particular) must still ask before it is discarded.
    CAppGlobalFunc::SetVPReadOnly(0);
    if (CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo())
        info->m_selected = -1;
    ResetDocumentIdentity();

    // From here on the local station pointer is no longer valid, so the rest works on global state
    // and widgets only.
    DeleteStationAndContainers();

    CGlobalFunc::SetZoomRatio(1.0);
    StopAutoSaveTimer();
    // A save flag left unfinished would make the next changed document close without its question,
    // because the check at the top requires a finished save.
    if (!CAppGlobalFunc::IsSaveFinish())
        CAppGlobalFunc::SetSaveFinish(true);

    SetFileGroupEnabled(false);
    SetEditGroupEnabled(false);
    SetProjectGroupEnabled(false);
    COnlineAction::SetOnlineAccessMenus(0);
    if (CFileAction::Instance()) {
        CFileAction::SetCompileOnlineActionsEnabled(false);
        CFileAction::SetFindActionEnabled(false);
    }
    SetReplaceEnabled(false);
    SetActionsEnabled({60700, 40900, 40700, 41100, 60200}, false);

    m_modified = false;
    if (m_watchWin)
        m_watchWin->RemoveAllVars();
    // The debugging windows belong to the project that was open: their
    // tabs go with it, and their View entries are unchecked.
    for (const auto& [title, id] : {std::pair<QString, int>{kBreakPointDockTitle, 50800},
                                    std::pair<QString, int>{kCallStackDockTitle, 52900}}) {
        if (CBaseDockWin* dock = m_bottomDockMap.value(title, nullptr))
            dock->hide();
        if (QAction* action = m_actionMap.value(id, nullptr))
            action->setChecked(false);
    }
    return 0;
}

// Writes the document before it is left. A new one goes through the save-as call of its kind and
// others are written in place; any result but 0 counts as success.
bool CEditorMainWin::SaveBeforeLeave()
{
    CVPSerialize serializer;
    const bool isNew = CAppGlobalFunc::GetNewProjectFlag() != 0;
    if (isProject())
        return (isNew ? serializer.SaveasVpk() : serializer.SavePrj()) != 0;
    // The library is compiled before it is written, whatever it holds.
    CStation* station = CAppGlobalFunc::GetStation();
    CCplContainer* cpl = compileContainer(station);
    const bool compiled = cpl && cpl->CPLProjectCompile(station, CAppGlobalFunc::GetCPUType(), true, false);
    // The compile result is only recorded: a library that does not compile is still written.
    CAppGlobalFunc::SetCompileProjectFlag(compiled ? 1 : 0);
    return (isNew ? serializer.SaveasVlk() : serializer.SaveLib()) != 0;
}

// Asks about saving and then closes the document. Returns 0 when none is open any more, 1 when the
// user cancels or the save fails, and 2 when the close itself left the document open.
int CEditorMainWin::AskSaveBeforeLeave()
{
    if (!CAppGlobalFunc::GetStation())
        return 0;
    const bool project = isProject();
    // A new document is asked about even if unchanged. An existing one must be changed and not
    // read-only.
    if (CAppGlobalFunc::GetNewProjectFlag() ||
        (CAppGlobalFunc::GetModifiedProjectFlag() && CAppGlobalFunc::GetVPReadOnly() != 1)) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Question;
        prompt.title = QStringLiteral("请确认");
        prompt.text = project ? QStringLiteral("是否保存当前工程?") : QStringLiteral("是否保存当前库?");
        prompt.buttons = vp::ui::Yes | vp::ui::No | vp::ui::Cancel;
        const int answer = vp::ui::host().message(prompt);
        if (answer == vp::ui::Yes) {
            if (!MakeProjectFolderOrWarn())
                return 1;
            // A failed write keeps the document open as it was.
            if (!SaveBeforeLeave())
                return 1;
            // Cleared so that CloseDocument does not ask the same question again. The answer No
            // clears it below for the same reason, and the changes are then dropped.
            CAppGlobalFunc::SetModifiedProjectFlag(0);
        } else if (answer == vp::ui::No) {
            if (project && CAppGlobalFunc::GetNewProjectFlag()) {
                CAppGlobalFunc::DelCurProjTempLogFiles();
                QFile::remove(CAppGlobalFunc::GetProjectDefPath() + CAppGlobalFunc::GetProjectName() +
                              QStringLiteral(".log"));
            }
            CAppGlobalFunc::SetModifiedProjectFlag(0);
        } else {
            return 1;
        }
    }
    CFileAction::CloseDocument();
    return CAppGlobalFunc::GetStation() ? 2 : 0;
}

void CEditorMainWin::closeEvent(QCloseEvent* event)
{
    // The options are saved first, so they are kept even if closing is refused below.
    CVPSerialize serializer;
    serializer.SaveOptions();
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && CAppGlobalFunc::IsOnPrintPreview())
        return;
    if (onlineStateOf(station) != 0) {
        vp::ui::information(this, QStringLiteral("提示"), QStringLiteral("%1处于非空闲状态,不能关闭!").arg(kProduct));
        event->ignore();
        return;
    }
    // m_modified goes with the "*" in the title. If it is set, the question also covers documents
    // that are new.
    if (m_modified) {
        if (AskSaveBeforeLeave() != 0) {
            event->ignore();
            return;
        }
    } else if (station && isProject()) {
        // Only the model may carry the change (no "*"): its close still
        // asks, and "取消" there keeps the window and the document.
        CFileAction::CloseDocument();
        if (CAppGlobalFunc::GetStation()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

// Opens a single .vpk or .vlk file dropped from another program. Several files, other types and
// drags from inside the application are refused before the open document is touched.
void CEditorMainWin::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (event->source() || !data || data->urls().size() != 1) {
        event->ignore();
        return;
    }
    QString path = data->urls().first().toLocalFile();
    path.remove(QStringLiteral("file:///"));
    // The last four characters are compared without case, so D:/work/Motors.VPK is accepted as
    // well.
    const QString extension = path.right(4);
    if (extension.compare(QLatin1String(".vpk"), Qt::CaseInsensitive) != 0 &&
        extension.compare(QLatin1String(".vlk"), Qt::CaseInsensitive) != 0) {
        event->ignore();
        return;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    // Refused while the open project is online, and when the dropped file is the one already open.
    // Separators are made alike first, so D:/a.vpk and D:\a.vpk are the same file on Windows.
    if (station && ((CAppGlobalFunc::GetExistProjectFlag() && onlineStateOf(station) != 0) ||
                    QDir::toNativeSeparators(CAppGlobalFunc::GetProjectFilePath()) == QDir::toNativeSeparators(path))) {
        event->ignore();
        return;
    }
    // Accepted before the question, so the drop counts as handled even if the user then keeps the
    // current document.
    event->acceptProposedAction();
    if (AskSaveBeforeLeave() != 0)
        return;
    if (OpenProjectFile(path))
        ApplyOpenMenuState(false);
}

// --- saving ---------------------------------------------------------------------------------

void CEditorMainWin::AskLibUpdateContinue(const QString& firstLine, const QString& library)
{
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Question;
    prompt.title = QStringLiteral("请确认");
    // firstLine carries a %1 for the failed library. The second sentence names those that can then
    // no longer be updated.
    prompt.text = firstLine.arg(library) + QStringLiteral("将导致%1不能被自动更新，是否继续更新？")
                                               .arg(CAppGlobalFunc::GetAutoUpdataFailSeq(library));
    prompt.buttons = vp::ui::Yes | vp::ui::No;
    if (vp::ui::host().message(prompt) == vp::ui::Yes) {
        // Yes carries on without the libraries that use the failed one. The map is keyed by
        // trimmed capitals, so "Motors.vlk" is looked up as "MOTORS.VLK".
        if (QStringList* users = CAppGlobalFunc::GetLibDependMap()->value(library.trimmed().toUpper(), nullptr))
            removeFromPending(*users);
    } else {
        // No empties the waiting list, so the next ContinueLibUpdate finds nothing to do and
        // finishes.
        CAppGlobalFunc::GetNeedUpdateLib()->clear();
    }
}

// Saves the open document along one of three paths: a new one through CompleteSaveAs, an unchanged
// one only if a save is pending, a changed one after the editors' content is collected. During a
// library update it may also close the document, so callers must fetch the station again.
bool CEditorMainWin::SaveProject()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    station->Saving() = 1;
    const quint8 type = CAppGlobalFunc::GetProjectType();
    // Read once at the start, because the nested CloseProject calls below change the global state.
    const bool updating = CAppGlobalFunc::IsLibAutoUpdata();

    bool written = false;
    if (CAppGlobalFunc::GetNewProjectFlag()) {
        if (!CompleteSaveAs()) {
            CAppGlobalFunc::SetSaveFinish(true);
            return false;
        }
        // A new document's first file is one the user opens again.
        onRegProjectPath(CAppGlobalFunc::GetProjectFilePath());
    } else if (!CAppGlobalFunc::GetModifiedProjectFlag()) {
        // Outside an update an unchanged document ends here. During one it goes on to the closing
        // step below without being written.
        if (!updating) {
            if (!station->PendingSave())
                return true;
            if (!CheckDiskSpace(false))
                return false;
            CVPSerialize serializer;
            if (!serializer.SavePrj())
                return false;
            station->PendingSave() = 0;
            return true;
        }
    } else {
        // The editors hand their content to the model first; the serializer would otherwise write
        // the state before the last edits.
        SaveAllWorkWins();
        CVPSerialize serializer;
        if (type == vp::ProjectType::Project) {
            if (!CheckDiskSpace(false) || !serializer.SavePrj())
                return false;
        } else if (type == vp::ProjectType::Library) {
            const QString library = documentFileName();
            // A failed compile stops the save only for a library the update is working through. In
            // ordinary use the library is written anyway.
            if (!CompileLibrary() && updating && m_libUpdatePhase == 2) {
                AskLibUpdateContinue(QStringLiteral("库自动更新过程中编译%1失败，"), library);
                // Cleared before CloseProject, which would otherwise ask whether to save the
                // library that has just failed.
                CAppGlobalFunc::SetModifiedProjectFlag(0);
                CAppGlobalFunc::UpdateFrameTitle();
                CloseProject(true);
                return false;
            }
            if (QDockWidget* output = GetBottomDock(kOutputDockTitle))
                output->show();
            // The output dock is on screen now, so its button leaves the bottom bar.
            SetDockButtonVisible(kOutputDockTitle, true);
            if (!CheckDiskSpace(true))
                return false;
            if (!serializer.SaveLib()) {
                // During the update a write error leads to the question whether to go on, and the
                // library is closed; otherwise a message is enough and the document stays open.
                if (updating && m_libUpdatePhase == 2) {
                    AskLibUpdateContinue(QStringLiteral("库自动更新过程中因文件属性保存%1失败，"), library);
                    CAppGlobalFunc::SetModifiedProjectFlag(0);
                    CAppGlobalFunc::UpdateFrameTitle();
                    CloseProject(true);
                } else {
                    vp::ui::information(this, QStringLiteral("提示"),
                                        QStringLiteral("%1库文件保存失败!").arg(CAppGlobalFunc::GetProjectName()));
                }
                return false;
            }
        }
        written = true;
    }
    if (written) {
        CAppGlobalFunc::SetNewProjectFlag(0);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
    }

    // A library of the update is closed as soon as it is done, which leaves room for
    // ContinueLibUpdate to open the next one.
    if (type == vp::ProjectType::Library && updating && m_libUpdatePhase == 2) {
        CloseProject(true);
        CloseProjectWindows();
        return true;
    }
    // Window mark, global flag and the "*" in the title go together; if one stayed behind, the
    // user would be asked about changes already saved.
    m_modified = false;
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    const QString title = windowTitle();
    if (title.endsWith(QLatin1Char('*')))
        setWindowTitle(title.left(title.size() - 1));
    return true;
}

// Gives a new document its first file; SaveProject uses it for that. A project without the new
// flag is not written here: its auto-save file is removed and the folder lock renewed.
bool CEditorMainWin::CompleteSaveAs()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    station->Saving() = 1;
    // The editors' content goes into the model first: a changed document
    // reaches its file through here too.
    SaveAllWorkWins();
    CVPSerialize serializer;
    if (isProject()) {
        SyncPousWithVariables();
        if (CAppGlobalFunc::GetNewProjectFlag()) {
            if (!serializer.SaveasVpk())
                return false;
        } else {
            CAppGlobalFunc::DeleteAutoSaveFile(CAppGlobalFunc::GetProjectFileDir());
        }
        // The lock follows the document to its folder.
        station->UnlockProjectFolder();
        station->LockProjectFolder(CAppGlobalFunc::GetProjectFileDir());
    } else {
        // Only a changed library is compiled, and the result does not stop the save.
        if (CAppGlobalFunc::GetModifiedProjectFlag())
            CompileLibrary();
        if (QDockWidget* output = GetBottomDock(kOutputDockTitle))
            output->show();
        SetDockButtonVisible(kOutputDockTitle, true);
        if (!serializer.SaveasVlk())
            return false;
    }
    station->Saving() = 0;
    UpdateCrashTidyFiles();
    return true;
}

// --- recent projects ------------------------------------------------------------------------

void SaveRecentList()
{
    // Without a main window there is no list to write, and the stored one is left alone.
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    QStringList list = w->GetRecentList();
    // The last argument sets the direction: true writes the list, false, as in onRegProjectPath,
    // reads it.
    CAppGlobalFunc::DealRecentProList(RecentListPath(), list, true);
}

// Moves a path to the top of the recent list. The list is first read back from its file, so
// entries stored there since the last read are kept.
void CEditorMainWin::onRegProjectPath(QString projectPath)
{
    QString path = projectPath;
    // A drive letter is kept in capitals, so that one file is one entry.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        path = path.left(1).toUpper() + path.mid(1);
    const QString forward = vp::normalizePath(path);
    m_recentList.clear();
    CAppGlobalFunc::DealRecentProList(RecentListPath(), m_recentList, false);
    // An older entry for the same file is removed before the length is checked. With ten entries,
    // a known path leaves nine and nothing is lost, while a new path pushes out the last one. The
    // list never grows past ten here.
    for (int i = 0; i < m_recentList.size(); ++i)
        if (m_recentList.at(i).compare(forward, Qt::CaseInsensitive) == 0) {
            m_recentList.removeAt(i);
            break;
        }
    if (m_recentList.size() >= 10)
        m_recentList.removeLast();
    m_recentList.prepend(forward);
    // Stored before the signal, so listeners that read either the list or its file see the new
    // order.
    SaveRecentList();
    emit updateRecentProList();
}

// Opens an entry of the recent list, closing the current document first if the project tree shows
// one. Choosing the file that is already open does nothing.
void CEditorMainWin::OpenRecentProject(const QString& path)
{
    if (!m_proMgrDock)
        return;
    if (m_proMgrDock->GetRootItem()) {
        if (QDir::toNativeSeparators(CAppGlobalFunc::GetProjectFilePath()) == QDir::toNativeSeparators(path))
            return;
        const bool library = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library;
        if (vp::ui::question(this, QStringLiteral("请确认"),
                             library ? QStringLiteral("已经有库打开，是否要关闭当前库")
                                     : QStringLiteral("已经有工程打开，是否要关闭当前工程")) != vp::ui::Yes)
            return;
        // The user has just agreed to close, so the save question comes without Cancel. Any result
        // but 0 means the document is still open, and nothing new may be loaded over it.
        if (CloseProject(false) != 0)
            return;
        CloseProjectWindows();
        SetUndoRedoEnabled(false, false);
    }
    if (!CheckProjectFileExists(path))
        return;
    OpenProjectFile(path);
}

// --- library auto-update --------------------------------------------------------------------

void CEditorMainWin::ContinueLibUpdate()
{
    // Each call handles one waiting library and then calls itself for the next. It ends because
    // every pass takes one entry off the list, and an empty list leads to finish.
    if (!CAppGlobalFunc::IsLibAutoUpdata())
        return;
    if (libUpdatePause())
        libUpdatePause()();
    else
        QThread::sleep(1);

    // This is the shared list itself, not a copy: the answers given in AskLibUpdateContinue
    // shorten it between two passes.
    QStringList* pending = CAppGlobalFunc::GetNeedUpdateLib();
    auto finish = [this] {
        m_libUpdatePhase = 0;
        // Switched off before the starting document is reopened, so that it opens normally and
        // gets its project tree. The return path is cleared only after it has been used.
        CAppGlobalFunc::SetLibAutoUpdata(false);
        if (CLibContainer* lib = CAppGlobalFunc::GetLibContainer())
            lib->setAutoUpdateFlag(false);
        CAppGlobalFunc::GetNeedUpdateLib()->clear();
        const QString back = CAppGlobalFunc::GetLibUpdatePrjPath();
        if (!back.isEmpty())
            OpenProjectFile(back);
        CAppGlobalFunc::SetLibUpdatePrjPath(QString());
        clearDependMap();
    };
    if (pending->isEmpty()) {
        CloseProjectWindows();
        finish();
        return;
    }
    // Taken off the list before it is opened, so a library that fails is not tried again.
    const QString library = pending->takeFirst();
    const QString file = CAppGlobalFunc::GetPrivateLibFilePath(library);
    if (OpenProjectFile(file)) {
        // It is on the list because what it uses changed: it is rebuilt and
        // written whatever its own flags say.
        OnUpdataLibChanged(0);
        // Without these marks SaveProject would treat the library as unchanged and write nothing.
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        m_modified = true;
        // The result is not needed here: if compiling or writing fails in phase 2, SaveProject has
        // already asked the user and adjusted the list.
        SaveProject();
        ContinueLibUpdate();
        return;
    }
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Question;
    prompt.title = QStringLiteral("请确认");
    prompt.text = QStringLiteral("库自动更新过程中打开%1异常，").arg(library) +
                  QStringLiteral("将导致%1不能被自动更新，是否继续更新？").arg(CAppGlobalFunc::GetAutoUpdataFailSeq(library));
    prompt.buttons = vp::ui::Yes | vp::ui::No;
    if (vp::ui::host().message(prompt) == vp::ui::Yes) {
        ReleaseProject();
        // The users of the failed library are skipped as well. If B fails with C and D waiting and
        // C uses B, only D is left.
        if (QStringList* users = CAppGlobalFunc::GetLibDependMap()->value(library.trimmed().toUpper(), nullptr))
            removeFromPending(*users);
        ContinueLibUpdate();
        return;
    }
    // On No the remaining libraries are left as they are; finish empties the list and returns to
    // the document the update started from, if one was noted.
    ReleaseProject();
    finish();
}
