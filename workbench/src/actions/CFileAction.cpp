// The File menu: open, close, save, save as, exit, and the two menu-state
// helpers the open, new and close paths apply.

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "dialogs/CDlgNewProject.h"
#include "projecttree/CProMgrDockWin.h"
#include "../docks/DockWindows.h"
#include "../workwin/CWorkWin.h"

#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <serialize/CVPSerialize.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

CEditorMainWin* mainWin()
{
    return vp::frame::FrameMainWin();
}

QAction* actionOf(int id)
{
    // Null when the frame has no action for the id, so callers test the result.
    return vp::frame::FrameAction(id);
}

void enableIds(std::initializer_list<int> ids, bool enable)
{
    // An id without an action is skipped, which lets the lists name commands that the menu does
    // not contain.
    for (const int id : ids)
        if (QAction* a = actionOf(id))
            a->setEnabled(enable);
}

void showOutputDock(CEditorMainWin* w)
{
    // The dock may be absent and is then skipped; its button is switched on in either case.
    if (QDockWidget* output = w->GetBottomDock(CEditorMainWin::kOutputDockTitle))
        output->show();
    w->SetDockButtonVisible(CEditorMainWin::kOutputDockTitle, true);
}

// The options remember the folder above the project's folder.
void rememberFolderAbove(const QString& projectFolder)
{
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo()) {
        // "D:/work/Pump/" is remembered as "D:/work", so the next open dialog starts where the
        // neighbouring projects are. At a root folder cdUp fails and the root itself is kept.
        QDir above(projectFolder);
        above.cdUp();
        options->SetLastOpenDir(above.absolutePath());
    }
}

// The name of a file up to its last "." (when that stands after the first
// character).
QString stemOf(const QString& fileName)
{
    // "Pump.v2.vpk" gives "Pump.v2". A name without a dot (-1) and one like ".vpk" (0) come back
    // whole, so a name that is not empty does not become empty.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool makeFolder(const QString& folder)
{
    // mkpath also creates the parent folders that do not exist yet.
    return QDir(folder).exists() || QDir().mkpath(folder);
}

void info(QWidget* parent, const QString& text)
{
    vp::ui::information(parent, QStringLiteral("提示"), text);
}

// Download user project: off after any change until the project is saved
// and compiled again.
void refreshUserProjectDownload()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const bool on = !station || (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project &&
                                 !CAppGlobalFunc::GetNewProjectFlag() && CAppGlobalFunc::GetCompileProjectFlag() == 1);
    enableIds({50100}, on);
}

}  // namespace

CFileAction* CFileAction::Instance()
{
    // Several CFileAction objects exist, one per File command; the one for 10100 serves as the
    // common entry. Null when that command has not been made.
    return qobject_cast<CFileAction*>(actionOf(10100));
}

bool CFileAction::IsProjectOpen()
{
    // The root item of the project tree decides, not the station, and a library counts as open
    // too. Code that asks this while a document is being built has to fill the tree first.
    CEditorMainWin* w = mainWin();
    return w && w->GetProMgrDockWin() && w->GetProMgrDockWin()->GetRootItem();
}

void CFileAction::onMenuSelect()
{
    // 10700 and 10800 also belong to this class in commandTable but have no handler, so their
    // clicks do nothing.
    switch (m_id) {
    case 10100: doNew(); break;
    case 10200: doOpen(); break;
    case 10300: doClose(); break;
    case 10400: doSave(); break;
    case 10500: doSaveAs(); break;
    case 10600: doPrint(); break;
    case 10900: doExit(); break;
    default: break;
    }
}

// doNew uses this one value for the library container and both controller lookups, so the three
// always agree on the version.
const QString CFileAction::kNewDocumentVersion = QStringLiteral("V3.1.6B1");

namespace {

// Before a document closes for another: the library docks go when a
// window without a library view is the current one.
void hideLibDocksForCurrent(CEditorMainWin* w)
{
    // Without a current window, or with one of another type, the docks and their two commands stay
    // as they are.
    CWorkWin* current = w->GetCurWorkWin();
    if (!current)
        return;
    const int type = current->getWinType();
    if (type != 28 && type != 29 && type != 2 && type != 5)
        return;
    for (QWidget* dock : {static_cast<QWidget*>(w->GetLibDock()), static_cast<QWidget*>(w->GetDeviceLibDock())})
        if (dock)
            dock->hide();
    w->SetActionsEnabled({60600, 60700}, false);
}

}  // namespace

void vp::frame::CreateDefaultTask(CStation* station, const QString& controller)
{
    // When no task can be created, an existing "Task1" is looked up and gets the same settings.
    // With neither, the station keeps no default task.
    CTask* task = station->Tasks().CreateMCTask(QStringLiteral("Task1"));
    if (!task)
        task = station->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    if (!task)
        return;
    task->SetType(0);
    task->SetCycle(500000);
    // The first two names must match in full but in either case, so "bw-656" counts and "BW-656X"
    // does not. The third may stand anywhere in the name but is case-sensitive. These controllers
    // get the task with its watchdog off.
    const bool fastSeries = controller.compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0 ||
                            controller.compare(QLatin1String("BQ-656"), Qt::CaseInsensitive) == 0 ||
                            controller.contains(QLatin1String("NX776"));
    task->SetWatchDogEnable(!fastSeries);
    task->allocDiagMem();
    task->createDiagVars();
}

bool CFileAction::CreateDefaultProgram(const QString& name, quint8 language)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // The limit is tested before anything is created: with a maximum of 100 and 100 blocks
    // present, the new one is refused. Without target data there is no limit test.
    if (target && station->POUs().Count() >= int(target->m_maxPOUs)) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Warning;
        prompt.title = QStringLiteral("警告");
        prompt.text = QStringLiteral("POU数目超过上限!");
        prompt.buttons = vp::ui::Ok;
        vp::ui::host().message(prompt);
        return false;
    }
    // A name already in the tree is refused without a message.
    if (station->FindPouTreeNode(name))
        return false;
    // Picks the parent node: the Programs root by default, the main program node for "Main" when
    // there is one, and again the Programs root on platforms 2 and 4. So "Main" goes below the
    // main program node on platform 3, but below the Programs root on platform 4.
    CPOUTreeNode* father = station->FindPouTreeNode(QString::fromUtf8(vp::BlockRoot::Programs));
    if (name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 && station->GetMainProgramNode())
        father = station->GetMainProgramNode();
    const quint8 platform = CAppGlobalFunc::GetAppVersion();
    if (platform == 2 || platform == 4)
        father = station->FindPouTreeNode(QString::fromUtf8(vp::BlockRoot::Programs));

    CPOU* pou = nullptr;
    // Another language leaves pou null and ends in the same message as a class that is not
    // registered.
    if (language == vp::PouLang::LD || language == vp::PouLang::ST || language == vp::PouLang::IL)
        pou = CPOUFactory::Create(language);
    if (!pou) {
        // The ladder editor registers its POU class; a build without it makes
        // the project without the program and says so.
        CAppGlobalFunc::OutputInformation(
            QStringLiteral("没有可用的%1POU类，新工程中未创建程序“%2”")
                .arg(language == vp::PouLang::LD ? QStringLiteral("梯形图") : QStringLiteral("文本"), name),
            vp::OutputWindow::General, true, false, vp::DisplayMode::Append);
        return false;
    }
    if (language == vp::PouLang::LD)
        pou->SetPagesize(QStringLiteral("A0"));
    // The name, type and language are set before Add, so the container receives a block that can
    // already be identified.
    pou->SetPOUName(name);
    pou->SetPOUType(vp::PouType::Program);
    pou->SetPOULanguage(language);
    pou->SetPOUDesc(QString());
    pou->SetPOUByName(QString());
    pou->GetLocalVarContainer()->SetOwnerPOU(pou);
    // Until Add succeeds the block belongs to this function, which must delete it on refusal. The
    // tree node, box entry and variable group follow only after success, so a refused block leaves
    // no trace in them.
    if (!station->POUs().Add(pou)) {
        delete pou;
        return false;
    }
    pou->SetPOUChanged(true);
    station->AddPouTreeNode(name, father);
    if (language == vp::PouLang::LD)
        pou->SetLDOptionInfo();
    CPOU::UpdatePouBox(name, QString(), QString(), 1);
    CAppGlobalFunc::NewGlobalVarGroup(name, false);
    // The new block makes the document modified and an earlier compile result out of date.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    return true;
}

// Creates a document in a fixed order: close the old one, ask for the settings, store the paths
// and the controller, build the station and its default content, fill the tree, then set the
// menus. Later steps read what earlier ones stored in CAppGlobalFunc, so moving a step can make it
// work with the previous document's values.
void CFileAction::doNew()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    ShowWorkbenchDocks(w);
    if (IsProjectOpen()) {
        hideLibDocksForCurrent(w);
        if (vp::ui::question(w, QStringLiteral("请确认"), QStringLiteral("已经有工程打开，是否要关闭当前工程")) !=
            vp::ui::Yes)
            return;
        // A document whose save failed stays open: nothing new then.
        if (CloseCurrentProject(false) != 0)
            return;
        // The dialog below can still be cancelled. The menus therefore change to the state without
        // a document right after the close and do not wait for the new one.
        if (!CAppGlobalFunc::GetStation()) {
            SetCompileOnlineActionsEnabled(false);
            SetFindActionEnabled(false);
            w->SetReplaceEnabled(false);
            w->SetActionsEnabled({60200, 41100, 40700, 60700}, false);
            w->SetModifiedMark(false);
            if (CWatchWin* watch = w->GetWatchWin())
                watch->RemoveAllVars();
        }
    }

    CDlgNewProject dialog(w);
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    // Stored early because the default task and the parent node of the "Main" program depend on
    // the platform read back through GetAppVersion.
    CAppGlobalFunc::SetAppVersion(dialog.getPlatformType());
    CAppGlobalFunc::SetCpuMode(dialog.GetPlatformGroupName());
    const bool project = dialog.GetProjectKind() == 1;
    const QString version = kNewDocumentVersion;
    QString controller;
    if (project) {
        controller = dialog.GetPlatformName();
        w->CreateDeviceLibDock();
    } else {
        // A library takes its controller from the first industry record.
        if (w->IndustryInfoList().isEmpty()) {
            vp::ui::Prompt prompt;
            prompt.icon = vp::ui::Icon::Warning;
            prompt.title = QStringLiteral("警告");
            prompt.text = QStringLiteral("未配置行业信息，无法新建库！");
            prompt.buttons = vp::ui::Ok;
            prompt.parent = w;
            vp::ui::host().message(prompt);
            return;
        }
        controller = CAppGlobalFunc::GetCPUNameThroughID(quint16(w->IndustryInfoList().first()->defaultTrgLibId),
                                                          version);
    }
    if (!project)
        w->SetLibKind(quint8(dialog.GetLibKind()));

    w->AttachLibContainer(dialog.GetFileName(), project ? vp::ProjectType::Project : vp::ProjectType::Library,
                          version, controller);
    CAppGlobalFunc::SetMainControlName(controller);
    // The folder is stored with its closing separator, and paths are formed by plain joining.
    // doSaveAs relies on this when it builds oldFolder + oldName + extension.
    const QString folder = dialog.GetProjectPath() + QDir::separator();
    CAppGlobalFunc::SetProjectFileDir(folder);
    CAppGlobalFunc::SetProjectFilePath(folder + dialog.GetFileName());
    // "Pump.vpk" gives the project name "Pump".
    CAppGlobalFunc::SetProjectName(stemOf(dialog.GetFileName()));
    w->ReadTrgFile();
    const tagCtrlTarget target = CAppGlobalFunc::GetCtrlTargetCfg(controller, version);
    CAppGlobalFunc::SetPlatForm(target.platform);
    // The document keeps its controller's CPU: the compile takes a document
    // without one for the simulator's.
    CAppGlobalFunc::SetCPUType(target.cpuType);
    CStation* station = CAppGlobalFunc::GetStation();
    if (target.valid && target.debug == 0 && station) {
        station->SetIsDebugMode(false);
        if (QAction* debug = actionOf(50500))
            debug->setChecked(station->GetIsDebugMode());
    }
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        options->SetDirLib(CAppGlobalFunc::GetLibRefPath());
    // The hardware catalog keeps the installation root as its root folder
    // (it appends "Target/HardWare" itself); the version's hardware folder
    // is GetHardWareRefPath.
    w->ReadCfgFile();
    CLibContainer* lib = CAppGlobalFunc::GetLibContainer();
    if (lib) {
        lib->Clear();
        lib->InitContainer(0, QStringList(), 0);
    }
    // The library folder from the options wins. When it is empty, the folder is formed beside the
    // path that GetInstancePrjPath gives.
    QString libFolder;
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        libFolder = options->GetDirLib();
    if (!libFolder.isEmpty())
        libFolder += QDir::separator();
    else
        libFolder = QFileInfo(CAppGlobalFunc::GetInstancePrjPath()).absolutePath() + QDir::separator() +
                    QObject::tr("Library\\");
    // A library's default folder is the library folder; a project keeps the
    // one it had (the program folder), where its temporary operation log
    // lives until the first save.
    if (!project)
        CAppGlobalFunc::SetProjectDefPath(libFolder);
    // A new document is never read-only, whatever the previous one was.
    CAppGlobalFunc::SetVPReadOnly(0);
    w->CreateNewProjectStation();
    // Fetched again because CreateNewProjectStation has just run; the pointer read earlier may not
    // be the station of the new document.
    station = CAppGlobalFunc::GetStation();
    CBaseDPContainer* dp = station->GetBaseDpContainer();

    // A library gets none of this block: no default libraries, variable groups, task or program.
    if (project) {
        if (lib)
            if (const CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo()) {
                QMap<QString, QString> loaded;
                QMap<QString, QString> failed;
                // The project references them: saved and opened again, it
                // has its libraries back.
                lib->AddLib(info->m_defaultLibraries, loaded, failed, true, false);
            }
        if (dp)
            dp->HWUpdateOnPrjOpen();
        const QString generalGroup = QStringLiteral("GV_Group");
        // The group is created only if the check accepts its name.
        if (CCheckIdentifierName().CheckForGlobalGroup(generalGroup))
            CAppGlobalFunc::NewGlobalVarGroup(generalGroup, true);
        CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("TaskDiagGroup"), true);
        if (dp)
            dp->HWInitializeMemoryList();
        // Only platform 4 starts with a default task; the "Main" ladder program is tried on every
        // platform. If it is refused, the project is still created, just without it.
        if (CAppGlobalFunc::GetAppVersion() == 4)
            vp::frame::CreateDefaultTask(station, controller);
        CreateDefaultProgram(QStringLiteral("Main"), vp::PouLang::LD);
    }
    if (dp) {
        dp->GetHWOptionsInfo();
        if (project)
            dp->CreateNX784Channel();
    }
    // The tree is filled after the default content exists and before the menus are set, because
    // SetCompileOnlineActionsEnabled asks IsProjectOpen, which looks at the root item.
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->InitTreeModel(false);
    w->SetModifiedMark(true);
    w->UpdateFrameTitle();

    SetCompileOnlineActionsEnabled(project);
    SetFindActionEnabled(true);
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->raise();
    if (project)
        w->SetActionsEnabled({60700, 40900, 41100, 40700}, true);
    w->SetActionsEnabled({60200}, true);
    w->SetScale(120300);
    w->SetFileGroupEnabled(true);
    w->SetEditGroupEnabled(false);
    w->SetProjectGroupEnabled(true);
    COnlineAction::SetOnlineAccessMenus(0);
    QWidget* watchDock = w->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    if (!project) {
        // Follows the group calls above, which may have switched some of these commands on, so
        // that the library's restrictions have the last word over them.
        w->SetActionsEnabled({60503, 52400, 51700, 50800, 50500, 50200, 50100, 30100, 41100, 40700}, false);
        if (watchDock)
            watchDock->hide();
    } else if (watchDock) {
        watchDock->show();
    }
    if (CWatchWin* watch = w->GetWatchWin())
        watch->LoadWatchGroup();
    // Reported as open only now, when the station, tree and menus are complete.
    station->setProjectOrLibOpenState(true);
    w->onProjectOpenStateChanged(true);
    w->RefreshLibraryDock();
    w->UpdateCrashTidyFiles();
}

void CFileAction::ShowWorkbenchDocks(CEditorMainWin* w)
{
    if (!w)
        return;
    const QList<QWidget*> docks = {w->GetBottomDock(CEditorMainWin::kOutputDockTitle),
                                   w->GetBottomDock(CEditorMainWin::kWatchDockTitle),
                                   w->GetBottomDock(CEditorMainWin::kFindDockTitle), w->GetLibDock(),
                                   w->GetBottomDock(CEditorMainWin::kSyntaxDockTitle), w->GetProMgrDockWin()};
    // An entry may be null when its dock does not exist. isHidden is true for an explicitly hidden
    // dock only, so one that is merely covered or has a hidden parent is left alone.
    for (QWidget* dock : docks)
        if (dock && dock->isHidden())
            dock->show();
}

int CFileAction::CloseCurrentProject(bool allowCancel)
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return 1;
    // 0 means closed; another result is handed on and the document's windows stay open. Callers
    // must not start a new document unless they get 0.
    const int result = w->CloseProject(allowCancel);
    if (result != 0)
        return result;
    w->CloseProjectWindows();
    w->SetUndoRedoEnabled(false, false);
    return 0;
}

// Sets the compile and online commands from the argument together with the present document. It
// reads the compile flag, the project type, the tree and the check mark of 50500, so these have to
// be up to date before the call.
void CFileAction::SetCompileOnlineActionsEnabled(bool enable)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const bool compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    const bool project = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
    enableIds({30000, 30100}, enable);
    // These three commands need a station with a compiled project. For a compiled library neither
    // branch applies and they keep their present state.
    if (!station || !compiled)
        enableIds({50000, 50300, 31100}, false);
    else if (project)
        enableIds({50000, 50300, 31100}, true);
    enableIds({50100}, station && (project || CAppGlobalFunc::GetNewProjectFlag() ||
                                    CAppGlobalFunc::GetCompileProjectFlag() != 1));
    const bool open = IsProjectOpen();
    // 50400 needs both the argument and an open document, while 40900 follows the open document
    // alone, whatever the argument says.
    enableIds({50400}, enable && open);
    enableIds({40900}, open);
    enableIds({50500}, enable);
    QAction* debug = actionOf(50500);
    // These follow the check mark of 50500. With that command unchecked or not in the menu they
    // are off even when enable is true.
    enableIds({50600, 50700, 50800, 50900, 51000, 51100}, enable && debug && debug->isChecked());
    enableIds({50200, 51200, 51300, 51400, 51500, 51600, 51700, 51800, 51900, 52000, 52100, 52400, 52600, 53000},
               enable);
}

void CFileAction::SetFindActionEnabled(bool enable)
{
    enableIds({20700}, enable);
}

// Closes the open document after a question, asks for a file and loads it. The menus are not set
// here; after a successful load the main window's FinishDocumentOpen takes over.
void CFileAction::doOpen()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    ShowWorkbenchDocks(w);
    if (IsProjectOpen()) {
        hideLibDocksForCurrent(w);
        const bool library = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library;
        const int answer = vp::ui::question(w, QStringLiteral("请确认"),
                                            library ? QStringLiteral("已经有库打开，是否要关闭当前库")
                                                    : QStringLiteral("已经有工程打开，是否要关闭当前工程"));
        if (answer != vp::ui::Yes)
            return;
        // A document whose save failed stays open: nothing else opens then.
        if (CloseCurrentProject(false) != 0)
            return;
    }
    QString start;
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        start = options->GetLastOpenDir();
    // Without a remembered folder the dialog starts in "project" below the program's path.
    if (start.isEmpty())
        start = CAppGlobalFunc::getPlcPath() + QDir::separator() + QStringLiteral("project");
    const QStringList files = CAppGlobalFunc::gFileDialog(w, QStringLiteral("打开工程文件"), start, QString(),
                                                          QStringLiteral("All Project Files(*.vpk *.vlk)"), 0);
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // The containers are prepared before the serializer fills them. Any result but 1 counts as
    // failure, and whatever was loaded until then is removed, so no half-read document stays
    // behind.
    w->InitialContainer();
    CVPSerialize serializer;
    if (serializer.OpenProject(files.first()) != 1) {
        w->DeleteStationAndContainers();
        return;
    }
    w->FinishDocumentOpen(true);
}

void CFileAction::doClose()
{
    CloseDocument();
}

void CFileAction::CloseDocument()
{
    CEditorMainWin* w = mainWin();
    if (!w || !w->GetProMgrDockWin() || !IsProjectOpen())
        return;
    // The user may cancel here. The return value is not needed, because a station that still
    // exists afterwards shows that the document stayed open, and its menus must then stay as they
    // are.
    CloseCurrentProject(true);
    if (CAppGlobalFunc::GetStation())
        return;
    // From here on there is no document: commands that need one go off and the watch list is
    // emptied, since its variables belonged to the closed document.
    SetCompileOnlineActionsEnabled(false);
    SetFindActionEnabled(false);
    enableIds({21000, 31000}, false);
    w->SetReplaceEnabled(false);
    w->SetActionsEnabled({60700, 40700, 41100, 60200}, false);
    w->SetModifiedMark(false);
    if (CWatchWin* watch = w->GetWatchWin())
        watch->RemoveAllVars();
}

void CFileAction::doSave()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    // Gives the keyboard to the window itself, so a field inside it loses the focus before
    // anything is written.
    if (CWorkWin* current = w->GetCurWorkWin())
        if (current->inherits("CCfcWorkWin"))
            current->setFocus(Qt::OtherFocusReason);
    const QString folder = CAppGlobalFunc::GetProjectFileDir().trimmed();
    // The folder may have been deleted since the last save. It is made again first, and if that
    // fails the save stops with a message.
    if (!makeFolder(folder)) {
        info(w, QStringLiteral("创建工程文件夹失败！请重新选择路径！"));
        return;
    }
    if (!IsProjectOpen())
        return;
    showOutputDock(w);
    // Cleared before SaveProject, so what the window shows afterwards comes from this save.
    if (CComInfoWin* output = w->GetOutputWin())
        output->clear();
    w->SaveProject();
    // Has to follow the save, because it reads the flags that describe the new state of the
    // project.
    refreshUserProjectDownload();
    rememberFolderAbove(CAppGlobalFunc::GetProjectFileDir());
}

// Saves the document under a new name. The new paths go into the global state first, because the
// serializer calls take no path, and the old ones are kept so that a failed write can put them
// back. Title, tree and menus change only after the file is written.
void CFileAction::doSaveAs()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    showOutputDock(w);
    CStation* station = CAppGlobalFunc::GetStation();
    if (!IsProjectOpen() || !station)
        return;

    const QString oldFolder = CAppGlobalFunc::GetProjectFileDir();
    const QString oldName = CAppGlobalFunc::GetProjectName();
    const QString oldPath = CAppGlobalFunc::GetProjectFilePath();
    const quint8 oldSaving = station->Saving();
    const bool library = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library;
    const QString filter = library ? QStringLiteral("Vireoplan Library Files (*.vlk)|*.vlk||")
                                   : QStringLiteral("Vireoplan Project Files (*.vpk)|*.vpk||");
    const QString extension = library ? QStringLiteral(".vlk") : QStringLiteral(".vpk");

    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:|*?\"<> ]"));
    QString suggestion = oldName;
    QString path;
    QString fileName;
    // Repeats until the name is accepted or the dialog is cancelled. A refused name is offered
    // again for correction; "Pump 2.vpk", for example, contains a space and comes back as "Pump
    // 2".
    for (;;) {
        const QStringList files = CAppGlobalFunc::gFileDialog(w, QStringLiteral("另存为"), oldFolder,
                                                              suggestion + extension, filter, 1);
        if (files.isEmpty() || files.first().isEmpty())
            return;
        path = files.first();
        // The name may be typed without an extension: "Pump2" becomes "Pump2.vpk" for a project.
        if (!path.endsWith(extension))
            path += extension;
        const QFileInfo chosen(path);
        fileName = chosen.fileName();
        if (fileName.contains(forbidden)) {
            suggestion = stemOf(fileName);
            continue;
        }
        if (!chosen.absoluteDir().exists())
            continue;
        if (!CAppGlobalFunc::isProjectNameValid(fileName, true)) {
            suggestion = stemOf(fileName);
            continue;
        }
        break;
    }

    // For a project, "D:/work/Pump2.vpk" gives the name "Pump2" and the folder "D:/work/Pump2/",
    // so the file becomes "D:/work/Pump2/Pump2.vpk". A library stays directly in the chosen
    // folder.
    const QString newName = stemOf(fileName);
    const QString chosenFolder = QFileInfo(path).absolutePath();
    QString newFolder = chosenFolder + QLatin1Char('/');
    bool madeFolder = false;
    if (!library) {
        // Each project in a folder of its own.
        newFolder += newName + QLatin1Char('/');
        // An existing folder is refused, so a project is not mixed with other files and the
        // cleanup after a failure deals only with a folder made here.
        if (QFileInfo::exists(newFolder)) {
            info(w, QStringLiteral("存在与工程同名的文件夹！请更换保存名称或选择其他路径！"));
            return;
        }
        if (!QDir().mkpath(newFolder)) {
            info(w, QStringLiteral("创建工程文件夹失败！请选择其他路径！"));
            return;
        }
        madeFolder = true;
    }

    CAppGlobalFunc::SetProjectFilePath(newFolder + fileName);
    CAppGlobalFunc::SetProjectFileDir(newFolder);
    CAppGlobalFunc::SetProjectName(newName);
    // Saving() returns a reference, so this writes into the station itself; the earlier value is
    // put back if the write fails.
    station->Saving() = 1;

    CVPSerialize serializer;
    bool written = false;
    if (library) {
        // A modified library is compiled first. An empty one is not compiled and, like one with
        // errors, gets the flag 0, but the library is saved in each case.
        if (CAppGlobalFunc::GetModifiedProjectFlag()) {
            auto* cpl = qobject_cast<CCplContainer*>(station->GetBaseCplContainer());
            const bool compiled = cpl && !w->IsLibraryEmpty() &&
                                  cpl->CPLProjectCompile(station, CAppGlobalFunc::GetCPUType(), true, false);
            CAppGlobalFunc::SetCompileProjectFlag(compiled ? 1 : 0);
        }
        written = serializer.SaveasVlk() != 0;
    } else if (!CAppGlobalFunc::GetIsNewProject()) {
        auto* cpl = qobject_cast<CCplContainer*>(station->GetBaseCplContainer());
        // Asked before the save, so the answer describes the state the old files belong to.
        const bool tempImage = cpl && cpl->CPLGetTmpMemFile() > 0;
        written = serializer.SaveasVpk() != 0;
        if (written) {
            QStringList extensions;
            // The compile files are copied only when there is no temporary memory file; otherwise
            // just the log goes along.
            if (!tempImage)
                extensions << QStringLiteral(".vp") << QStringLiteral(".iec") << QStringLiteral(".tmp");
            extensions << QStringLiteral(".log");
            for (const QString& ext : qAsConst(extensions)) {
                // The files take the new name on the way: "D:/work/Pump/Pump.iec" becomes
                // "D:/work/Pump2/Pump2.iec". A file that does not exist is skipped. The target is
                // removed first because QFile::copy does not overwrite.
                const QString from = oldFolder + oldName + ext;
                const QString to = newFolder + newName + ext;
                if (QFile::exists(from)) {
                    QFile::remove(to);
                    QFile::copy(from, to);
                }
            }
            // Deleted only after the project is on disk in its new place.
            CAppGlobalFunc::DeleteAutoSaveFile(oldFolder);
        }
    } else {
        written = serializer.SaveasVpk() != 0;
    }
    if (!written) {
        // The serializer said why; the document stays where it was.
        CAppGlobalFunc::SetProjectFilePath(oldPath);
        CAppGlobalFunc::SetProjectFileDir(oldFolder);
        CAppGlobalFunc::SetProjectName(oldName);
        station->Saving() = oldSaving;
        // rmdir removes an empty folder only, so one that already holds a file stays. A library's
        // folder was chosen by the user and is not touched.
        if (madeFolder)
            QDir().rmdir(newFolder);
        return;
    }
    // Everything is on disk under the new name.
    CAppGlobalFunc::SetModifiedProjectFlag(0);

    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->RenameRootItem(newName);
    w->setWindowTitle(QObject::tr("VireoplanV4 - ") + newName + extension);
    w->SetModifiedMark(false);
    w->SetFileGroupEnabled(true);
    w->SetEditGroupEnabled(false);
    w->SetProjectGroupEnabled(true);
    // Called after the modified flag is cleared, so the download command reflects the saved state.
    refreshUserProjectDownload();
    if (library)
        w->SetActionsEnabled({40700, 41100, 30100, 50100, 50200, 50500, 50800, 51700, 52400}, false);

    // By now the save itself has succeeded; a failure here only brings a message about temporary
    // files and undoes nothing.
    if (!w->CompleteSaveAs())
        info(nullptr, QStringLiteral("临时文件未删除！"));
    rememberFolderAbove(newFolder);
}

void CFileAction::doExit()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    // A modified document is settled by its own question, and a result other than 0 cancels the
    // exit. An unmodified project goes through the normal close instead, while an unmodified
    // library goes straight on to the end.
    if (w->IsProjectModified()) {
        if (w->AskSaveBeforeLeave() != 0)
            return;
    } else if (CAppGlobalFunc::GetStation() && CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project) {
        doClose();
        // A change only the model carries still asks in the close: "取消"
        // there (or a save that failed) keeps the document, and the
        // workbench with it.
        if (CAppGlobalFunc::GetStation())
            return;
    }
    // Reached only when nothing held the exit back. The options are written before quit, which
    // ends the event loop but still returns here, so the rest of the click handling runs before
    // the program leaves.
    CVPSerialize serializer;
    serializer.SaveOptions();
    QCoreApplication::quit();
}

void CFileAction::doPrint()
{
    if (CEditorMainWin* w = vp::frame::FrameMainWin())
        w->PrintCurrentWorkWin();
}
