// File/New: the new project dialog, the document in memory with its
// defaults, the first save, and the round trip through close and open.

#include "CEditorMainWin.h"
#include "OnlineFixture.h"
#include "WorkbenchStartup.h"
#include "actions/CommandActions.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/ProTreeItems.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CWorkWin.h"

#include <base/Crash.h>
#include <base/Paths.h>
#include <common/CTreeItem.h>
#include <core/CUnknown.h>
#include <hwcatalog/CStringTableSys.h>
#include <libstore/CLibTreeWidget.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <sfc/CSFCPOU.h>
#include <sfc/SFCTransition.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ModelDump.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using vp::test::ModelDump;
using wbtest::OnlineBench;

namespace {

// A crash of the workbench as it stands once its refresh has run: a child
// of this process raises a fatal signal with the crash handler armed; the
// exit code of the child.
int crashAfterTheRefresh(const OnlineBench& b)
{
    QSignalSpy tick(b.win->GetRefreshTimer(), &QTimer::timeout);
    if (!tick.wait(10000))
        return -1;
    if (!vp::frame::ArmCrashHandler())
        return -2;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::raise(SIGSEGV);
        ::_exit(93);
    }
    vp::crash::uninstall();
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -3;
    return WEXITSTATUS(status);
}

QStringList groupNames()
{
    QStringList names;
    if (CStation* s = CAppGlobalFunc::GetStation())
        for (CGlobalVarContainer* g : s->GroupList())
            names << g->GetGroupName();
    return names;
}

}  // namespace

TEST(NewProject, ProjectOfPlatformFourInMemoryWithItsDefaults)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4 - P.vpk*"));
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("P"));
    // A project keeps the program folder as its default path (where its
    // temporary operation log lives until the first save).
    EXPECT_EQ(CAppGlobalFunc::GetProjectDefPath(), CAppGlobalFunc::GetInstancePrjPath());
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), b.path(QStringLiteral("P/P.vpk")));
    EXPECT_EQ(CAppGlobalFunc::GetSoftWareVersionDescribe(), QStringLiteral("V3.1.6B1"));
    EXPECT_EQ(CAppGlobalFunc::GetMainControlName(), QStringLiteral("NX776C"));
    EXPECT_EQ(CAppGlobalFunc::GetCpuMode(), QString::fromUtf8("大型PLC系列"));
    EXPECT_EQ(CAppGlobalFunc::GetAppVersion(), 4);
    EXPECT_EQ(CAppGlobalFunc::GetPlatForm(), 257);
    // The controller's CPU, which the compile and a reopened document take.
    EXPECT_EQ(CAppGlobalFunc::GetCPUType(), vp::CpuType::Cpu0101);
    // The hardware catalog keeps the installation root as its root: after
    // File/New its files are found as before.
    EXPECT_EQ(CAppGlobalFunc::GetHWFileDir(), b.install->root() + QLatin1Char('/'));
    CStringTableSys::ReleaseInstance();
    EXPECT_EQ(CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@GRP_CPU@")),
              QString::fromUtf8("控制器"));
    EXPECT_TRUE(CAppGlobalFunc::GetIsNewProject());
    EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_TRUE(b.win->IsProjectModified());
    EXPECT_FALSE(QFile::exists(b.path(QStringLiteral("P/P.vpk"))));

    EXPECT_TRUE(groupNames().contains(QStringLiteral("GV_Group")));
    EXPECT_TRUE(groupNames().contains(QStringLiteral("TaskDiagGroup")));
    CTask* task = s->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetCycle(), 500000);
    EXPECT_EQ(task->GetType(), 0);
    // A controller whose name holds "NX776" starts its task without the watchdog.
    EXPECT_FALSE(task->IsWatchDogEnable());
    EXPECT_FALSE(task->GetDiagVarList().isEmpty());
    EXPECT_EQ(s->CommDefaults().port, 1200);
    EXPECT_EQ(s->CommDefaults().address, 0xC0A80001u);

    // "Main" is a ladder program made by the registered class.
    CPOU* main = s->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetPOUName(), QStringLiteral("Main"));
    EXPECT_EQ(main->GetPOULanguage(), vp::PouLang::LD);
    EXPECT_EQ(main->GetPOUType(), vp::PouType::Program);
    // The ladder class this program links, on its A0 page.
    EXPECT_TRUE(main->inherits("CLDPOU"));
    EXPECT_EQ(main->GetXMLPaperSize(), QStringLiteral("A0"));
    EXPECT_NE(s->FindPouTreeNode(QStringLiteral("Main")), nullptr);
    EXPECT_TRUE(groupNames().contains(QStringLiteral("Main")));

    // The tree shows the new project; compile and find are offered.
    ASSERT_NE(b.win->GetProMgrDockWin()->GetRootItem(), nullptr);
    EXPECT_EQ(b.win->GetProMgrDockWin()->GetRootItem()->data(0).toString(), QStringLiteral("P"));
    EXPECT_TRUE(b.action(30000)->isEnabled());
    EXPECT_TRUE(b.action(30100)->isEnabled());
    EXPECT_FALSE(b.action(50000)->isEnabled());
    EXPECT_TRUE(b.action(50400)->isEnabled());
    EXPECT_FALSE(b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->isHidden());
}

// What the crash path tidies is what the main window listed for the open
// document: before the first save the temporary operation log moves into the
// project folder; once saved, the lock the workbench holds goes.
TEST(NewProject, ACrashTidiesWhatTheWindowListedForTheDocument)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("Crash"));
    ASSERT_NE(OnlineBench::station(), nullptr);
    const QString folder = CAppGlobalFunc::GetProjectFileDir();
    const QString log = CAppGlobalFunc::GetOperationLogPath();
    ASSERT_FALSE(log.isEmpty());
    ASSERT_NE(QDir::cleanPath(QFileInfo(log).absolutePath()), QDir::cleanPath(folder));
    if (!QFile::exists(log))
        CAppGlobalFunc::WriteOperationLog(QStringLiteral("新建工程"), 102, 5, 0);
    ASSERT_TRUE(QFile::exists(log));
    const QString moved = QDir(folder).filePath(QFileInfo(log).fileName());
    const QString dumps = vp::paths::dumpDir();

    EXPECT_EQ(crashAfterTheRefresh(b), vp::crash::kExitCode);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_EQ(QDir(dumps).entryList({QStringLiteral("*.dmp")}).size(), 1);

    b.trigger(10400);
    const QString lock = QDir(folder).filePath(QStringLiteral("vp.co"));
    ASSERT_TRUE(QFile::exists(lock));
    EXPECT_EQ(crashAfterTheRefresh(b), vp::crash::kExitCode);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(QDir(dumps).entryList({QStringLiteral("*.dmp")}).size(), 2);
}

TEST(NewProject, TheLadderMainOpensFromTheTreeInItsEditor)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    CProMgrDockWin* dock = b.win->GetProMgrDockWin();
    CProMgrTreeView* view = dock->GetTreeView();
    ASSERT_NE(view, nullptr);
    view->expandAll();
    const QModelIndex main = dock->FindItemByName(QModelIndex(), QStringLiteral("Main"));
    ASSERT_TRUE(main.isValid());
    view->scrollTo(main);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(main).center());
    CWorkWin* w = b.win->GetCurWorkWin();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits("CLdWorkWin"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main(PRG).ld"));
    ASSERT_NE(w->getEditor(), nullptr);
    EXPECT_TRUE(w->getPou()->inherits("CLDPOU"));
    vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_newproject_ld_main"));
}

TEST(NewProject, WithoutALadderClassNoMainAndTheOutputSaysSo)
{
    CPOUFactory::Unregister(vp::PouLang::LD);
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->POUs().Lookup(QStringLiteral("MAIN")), nullptr);
    EXPECT_FALSE(groupNames().contains(QStringLiteral("Main")));
    EXPECT_TRUE(b.outputLines().contains(QStringLiteral("没有可用的梯形图POU类，新工程中未创建程序“Main”")))
        << b.outputLines().join(QLatin1Char('|')).toStdString();
    // The rest of the project is there.
    EXPECT_NE(s->Tasks().GetCurrentTask(QStringLiteral("Task1")), nullptr);
    vp::test::registerStubPouClasses();
}

TEST(NewProject, SaveCloseOpenGivesTheSameModel)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    ASSERT_NE(OnlineBench::station(), nullptr);
    // The first save writes the document through the save-as step.
    b.trigger(10400);
    const QString file = b.path(QStringLiteral("P/P.vpk"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4 - P.vpk"));
    EXPECT_FALSE(CAppGlobalFunc::GetIsNewProject());
    const QString beforeClose = ModelDump::dump(*OnlineBench::station());
    b.trigger(10300);
    ASSERT_EQ(OnlineBench::station(), nullptr);
    CAppGlobalFunc::SetCPUType(0);
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    ASSERT_NE(OnlineBench::station(), nullptr);
    EXPECT_EQ(ModelDump::firstDifference(beforeClose, ModelDump::dump(*OnlineBench::station())), QString());
    EXPECT_EQ(CAppGlobalFunc::GetCPUType(), vp::CpuType::Cpu0101);
}

// The library dock lists the document's libraries with their POUs after
// File/New and after every open; the new project references its default
// libraries, so they come back with it.
TEST(NewProject, TheLibraryDockFollowsNewSaveCloseAndOpen)
{
    vp::test::registerStubPouClasses();
    OnlineBench b([](vp::test::InstallFixture& install) {
        const QString to = install.filePath(QStringLiteral("Library/Standard.vlk"));
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Library/Standard.vlk"), to));
    });
    CLibTreeWidget* dock = b.win->GetLibTreeWidget();
    ASSERT_NE(dock, nullptr);
    auto listed = [dock]() {
        QStringList libraries;
        for (int i = 0; i < dock->topLevelItemCount(); ++i)
            libraries << dock->topLevelItem(i)->text(0);
        return libraries;
    };
    b.newDocument(QStringLiteral("P"));
    ASSERT_NE(OnlineBench::station(), nullptr);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Standard.vlk")});
    EXPECT_NE(dock->findPouItem(QStringLiteral("TON")), nullptr);
    ASSERT_EQ(OnlineBench::station()->LibraryRefs().size(), 1);
    EXPECT_EQ(OnlineBench::station()->LibraryRefs().first().fileName, QStringLiteral("Standard.vlk"));

    b.trigger(10400);
    const QString file = b.path(QStringLiteral("P/P.vpk"));
    ASSERT_TRUE(QFile::exists(file));
    b.trigger(10300);
    ASSERT_EQ(OnlineBench::station(), nullptr);
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Standard.vlk")});
    EXPECT_NE(dock->findPouItem(QStringLiteral("TON")), nullptr);
    vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_library_dock_after_open"));
}

TEST(NewProject, NewWhileADocumentIsOpenAsksFirst)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    ASSERT_NE(OnlineBench::station(), nullptr);
    // "否" keeps the open document.
    b.ui.expectMessage(QStringLiteral("已经有工程打开，是否要关闭当前工程"), vp::ui::No);
    b.trigger(10100);
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("P"));
    // "是", then "否" to the save question; a cancelled dialog leaves no document.
    b.ui.expectMessage(QStringLiteral("已经有工程打开，是否要关闭当前工程"), vp::ui::Yes)
        .expectMessage(QStringLiteral("是否保存工程"), vp::ui::No)
        .expectDialog(QStringLiteral("CDlgNewProject"), [](QDialog*) { return int(QDialog::Rejected); });
    b.trigger(10100);
    EXPECT_EQ(OnlineBench::station(), nullptr);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4"));
    EXPECT_FALSE(b.action(30000)->isEnabled());

    // A library open: the same question, and "否" keeps the library.
    b.newDocument(QStringLiteral("L"), true);
    ASSERT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
    b.ui.expectMessage(QStringLiteral("已经有工程打开，是否要关闭当前工程"), vp::ui::No);
    b.trigger(10100);
    EXPECT_EQ(b.ui.pending(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("L"));
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4 - L.vlk*"));
}

TEST(NewProject, LibraryHasNoMainNoGroupsAndNoCompileCommands)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("L"), true);
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4 - L.vlk*"));
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
    // A library's default path is the library folder.
    EXPECT_NE(CAppGlobalFunc::GetProjectDefPath(), CAppGlobalFunc::GetInstancePrjPath());
    EXPECT_EQ(CAppGlobalFunc::GetProjectDefPath(), CGlobalFunc::GetOptionsInfo()->GetDirLib() + QDir::separator());
    EXPECT_EQ(CAppGlobalFunc::GetAppVersion(), 4);
    EXPECT_EQ(b.win->GetLibKind(), 3);
    // The controller of the first industry record.
    EXPECT_EQ(CAppGlobalFunc::GetMainControlName(), QStringLiteral("NX776C"));
    EXPECT_EQ(s->POUs().Count(), 0);
    EXPECT_TRUE(groupNames().isEmpty()) << groupNames().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(s->Tasks().GetTaskList().isEmpty());
    EXPECT_TRUE(b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->isHidden());
    // A library compiles (its save does too), but has no full compile,
    // download, simulation or debugging.
    for (const int id : {30100, 50000, 50300, 50400, 50500, 50100})
        EXPECT_FALSE(b.action(id)->isEnabled()) << id;
}

TEST(NewProject, LibraryWithoutIndustryRecordIsRefused)
{
    OnlineBench b([](vp::test::InstallFixture& install) {
        const QString ini = install.filePath(QStringLiteral("bin/VP_PLC_CombineLib.ini"));
        QByteArray text = wbtest::readFile(ini);
        text.replace("Industry_Num=1", "Industry_Num=0");
        wbtest::writeFile(ini, text);
    });
    b.ui.alwaysMessage(QStringLiteral("未配置行业信息，无法新建库！"), vp::ui::Ok);
    b.newDocument(QStringLiteral("L"), true);
    EXPECT_TRUE(b.ui.messageTexts().contains(QStringLiteral("未配置行业信息，无法新建库！")));
    EXPECT_EQ(OnlineBench::station(), nullptr);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4"));
}

TEST(NewProject, AtThePouLimitNoMain)
{
    vp::test::registerStubPouClasses();
    OnlineBench b([](vp::test::InstallFixture& install) {
        const QString target = install.filePath(QStringLiteral("Target/Config/V3.1.6B1/NX776C.ini"));
        QByteArray text = wbtest::readFile(target);
        text.replace("MaxPOUs=1024", "MaxPOUs=0");
        wbtest::writeFile(target, text);
    });
    b.ui.alwaysMessage(QStringLiteral("POU数目超过上限!"), vp::ui::Ok);
    b.newDocument(QStringLiteral("P"));
    EXPECT_EQ(b.ui.messageTexts().count(QStringLiteral("POU数目超过上限!")), 1);
    ASSERT_NE(OnlineBench::station(), nullptr);
    EXPECT_EQ(OnlineBench::station()->POUs().Lookup(QStringLiteral("MAIN")), nullptr);
    // A second call finds the limit too.
    EXPECT_FALSE(CFileAction::CreateDefaultProgram(QStringLiteral("Main"), vp::PouLang::LD));
}

TEST(NewProject, CommunicationDefaultsPerPlatformType)
{
    OnlineBench b;
    struct Case {
        quint8 type;
        quint16 port;
        quint32 address;
        quint8 link;
        quint8 versionByte;
    };
    const Case cases[] = {
        {1, 502, 0xC0A80128u, 1, 1}, {2, 1200, 0xC0A800FAu, 0, 0}, {3, 1200, 0x80000F00u, 0, 0},
        {4, 1200, 0xC0A80001u, 0, 0}, {5, 1200, 0x8000000Cu, 0, 0}, {0, 1200, 0x8000000Cu, 0, 0},
    };
    for (const Case& c : cases) {
        CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
        CAppGlobalFunc::SetAppVersion(c.type);
        b.win->CreateNewProjectStation();
        CStation* s = OnlineBench::station();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->CommDefaults().port, c.port) << int(c.type);
        EXPECT_EQ(s->CommDefaults().address, c.address) << int(c.type);
        EXPECT_EQ(s->CommDefaults().link, c.link) << int(c.type);
        EXPECT_EQ(s->CommDefaults().versionByte, c.versionByte) << int(c.type);
        EXPECT_EQ(s->CommDefaults().extra, 1) << int(c.type);
        EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 1);
    }
    b.win->DeleteStationAndContainers();
}

TEST(NewProject, TaskWatchdogFlagByControllerName)
{
    // "NX776" counts only as written; "BW-656" and "BQ-656" in any case.
    struct Case {
        const char* controller;
        bool watchdog;
    };
    const Case cases[] = {{"XC-200", true}, {"NX776-2", false}, {"nx776", true},
                          {"bw-656", false}, {"BQ-656", false}, {"BW-6560", true}};
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        s->Tasks().DeleteTaskByName(QStringLiteral("Task1"));
        vp::frame::CreateDefaultTask(s, QString::fromUtf8(c.controller));
        CTask* task = s->Tasks().GetCurrentTask(QStringLiteral("Task1"));
        ASSERT_NE(task, nullptr) << c.controller;
        EXPECT_EQ(task->IsWatchDogEnable(), c.watchdog) << c.controller;
        EXPECT_EQ(task->GetCycle(), 500000);
    }
}

// A read-only document leaves nothing behind: the project File/New makes
// next is an ordinary one whose close asks before anything is discarded.
TEST(NewProject, AfterAReadOnlyProjectTheNewOneAsksBeforeItCloses)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    b.newDocument(QStringLiteral("P"));
    b.trigger(10400);
    const QString file = b.path(QStringLiteral("P/P.vpk"));
    ASSERT_TRUE(QFile::exists(file));
    b.trigger(10300);
    ASSERT_EQ(OnlineBench::station(), nullptr);

    // Another workbench holds the folder: the project opens read-only.
    QLockFile other(b.path(QStringLiteral("P/vp.co")));
    ASSERT_TRUE(other.tryLock(0));
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    ASSERT_EQ(CAppGlobalFunc::GetVPReadOnly(), 1);
    b.trigger(10300);
    ASSERT_EQ(OnlineBench::station(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetVPReadOnly(), 0);

    b.newDocument(QStringLiteral("Q"));
    ASSERT_NE(OnlineBench::station(), nullptr);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("VireoplanV4 - Q.vpk*"));
    CProMgrDockWin* dock = b.win->GetProMgrDockWin();
    const QModelIndex programs = dock->FindItemByName(QModelIndex(), QStringLiteral("程序块"));
    ASSERT_TRUE(programs.isValid());
    dock->GetTreeView()->setCurrentIndex(programs);
    b.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("pouName"))->setText(QStringLiteral("Added"));
        d->findChild<QRadioButton*>(QStringLiteral("stRBtn"))->click();
        d->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
        return d->result();
    });
    dock->doNewPou();
    ASSERT_NE(OnlineBench::station()->POUs().Lookup(QStringLiteral("ADDED")), nullptr);

    // The question comes; "取消" keeps the document with its POU.
    b.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::Cancel);
    b.trigger(10300);
    EXPECT_EQ(b.ui.pending(), 0);
    ASSERT_NE(OnlineBench::station(), nullptr);
    EXPECT_NE(OnlineBench::station()->POUs().Lookup(QStringLiteral("ADDED")), nullptr);
    b.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::No);
    b.trigger(10300);
    EXPECT_EQ(b.ui.pending(), 0);
    EXPECT_EQ(OnlineBench::station(), nullptr);
}

// The shipped target file names the SFC library among the defaults: a new
// project loads it, and a new SFC program made from the project tree checks
// on its initial chart: only its placeholder condition is reported.
TEST(NewProject, TheDeployedTargetLoadsTheSfcLibraryAndANewChartChecks)
{
    vp::test::registerStubPouClasses();
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
    OnlineBench b([](vp::test::InstallFixture& install) {
        for (const QString& file : {QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}) {
            const QString to = install.filePath(QStringLiteral("Library/") + file);
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Library/") + file, to)) << file.toStdString();
        }
    });
    b.newDocument(QStringLiteral("P"));
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->m_defaultLibraries.contains(CSFCPOU::SFCLibraryFileName()))
        << target->m_defaultLibraries.join(QLatin1Char(',')).toStdString();
    ASSERT_NE(s->GetBaseLibContainer(), nullptr);
    EXPECT_TRUE(s->GetBaseLibContainer()->LoadedLibraries().contains(CSFCPOU::SFCLibraryFileName().toUpper()));
    EXPECT_TRUE(CSFCPOU::IsSFCLibraryLoaded());
    QStringList referenced;
    for (const auto& ref : s->LibraryRefs())
        referenced << ref.fileName;
    EXPECT_EQ(referenced, (QStringList{QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}));

    // The new POU goes under the programs.
    ASSERT_NO_FATAL_FAILURE(b.newProgramFromTree(QStringLiteral("Sequence"), QStringLiteral("sfcRBtn")));
    auto* chart = qobject_cast<CSFCPOU*>(s->POUs().Lookup(QStringLiteral("SEQUENCE")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetElementMap().size(), 3);
    // The library is there: the only finding is the initial transition
    // "Trans1", which names no variable yet.
    QStringList errors;
    EXPECT_FALSE(chart->CheckPOUErrors());
    for (const CError* e : chart->GetErrorList())
        errors << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("2501 ")));
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("需要一个布尔表达式"))) << errors.first().toStdString();
    // With a condition the chart checks clean and has its temporaries.
    qobject_cast<CSFCTransition*>(chart->GetElementMap().value(2))->SetTransText(QStringLiteral("TRUE"));
    EXPECT_TRUE(chart->CheckPOUErrors());
    EXPECT_TRUE(chart->GetErrorList().isEmpty());
    EXPECT_TRUE(chart->GetPOUTempVarMap().contains(QStringLiteral("VP__TIME")));
    EXPECT_TRUE(chart->GetPOUTempVarMap().contains(QStringLiteral("INITSTEP")));
}

namespace {

// A hardware subtree: class, display name and children, one node a line.
QString hardwareDump(const CUnknown* node, int depth = 0)
{
    if (!node)
        return QString();
    QString out = QString(depth * 2, QLatin1Char(' ')) + QLatin1String(node->metaObject()->className()) +
                  QLatin1Char(' ') + node->DisplayName() + QLatin1Char('\n');
    for (CUnknown* child : const_cast<CUnknown*>(node)->ChildObjects())
        out += hardwareDump(child, depth + 1);
    return out;
}

// The project tree's items below "硬件配置": text and node id, one a line.
QString hardwareItems(QAbstractItemModel* model, const QModelIndex& parent = QModelIndex(), int depth = -1)
{
    QString out;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString text = index.data().toString();
        if (depth < 0) {
            out += hardwareItems(model, index, text == QStringLiteral("硬件配置") ? 0 : -1);
            continue;
        }
        out += QString(depth * 2, QLatin1Char(' ')) + text + QLatin1Char(' ') +
               index.data(vp::tree::DataRole).toString() + QLatin1Char('\n');
        out += hardwareItems(model, index, depth + 1);
    }
    return out;
}

}  // namespace

// Every controller the new project dialog offers, made through File/New,
// saved and opened again: its ports exist once (the ones it made when it
// was placed, each with its tree item), the same tree comes back with the
// same items, and a protocol added to a port is on that port again.
TEST(NewProject, EveryOfferedControllerReopensAsItWasMade)
{
    vp::test::registerStubPouClasses();
    OnlineBench b;
    const QStringList controllers = b.offeredControllers();
    ASSERT_FALSE(controllers.isEmpty());
    int n = 0;
    for (const QString& controller : controllers) {
        SCOPED_TRACE(controller.toStdString());
        const QString name = QStringLiteral("H%1").arg(++n);
        b.newDocument(name, false, controller);
        CStation* s = OnlineBench::station();
        ASSERT_NE(s, nullptr);
        CBaseDPContainer* dp = s->GetBaseDpContainer();
        ASSERT_NE(dp, nullptr);
        CUnknown* root = dp->getObjectByID(1);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getModuleName(), controller);
        // Each port of the model once.
        QStringList classes;
        for (CUnknown* child : root->ChildObjects())
            classes << QLatin1String(child->metaObject()->className());
        for (const QString& port : root->getSubObjectList())
            EXPECT_LE(classes.count(port), 1) << port.toStdString();
        // A protocol on the controller's first Ethernet port.
        for (CUnknown* child : root->ChildObjects())
            if (child->inherits("CEthernet")) {
                QString protocol = QStringLiteral("CModbusTCP_Master");
                EXPECT_NE(dp->addObject(protocol, child->ObjectID()), 0u);
                break;
            }
        if (controller.compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0)
            for (CUnknown* child : root->ChildObjects())
                if (qstrcmp(child->metaObject()->className(), "CCOM") == 0)
                    EXPECT_EQ(child->DisplayName(), QStringLiteral("Profibus"));
        QAbstractItemModel* model = b.win->GetProMgrDockWin()->GetTreeView()->model();
        const QString tree = hardwareDump(root);
        // The new tree has an item for every node the tree shows, the
        // protocol not yet (it was added past the tree).
        const QString itemsNew = hardwareItems(model);
        EXPECT_FALSE(itemsNew.isEmpty());
        b.trigger(10400);
        const QString file = b.path(name + QLatin1Char('/') + name + QStringLiteral(".vpk"));
        ASSERT_TRUE(QFile::exists(file));
        b.trigger(10300);
        ASSERT_EQ(OnlineBench::station(), nullptr);
        ASSERT_TRUE(b.win->OpenProjectFile(file));
        s = OnlineBench::station();
        ASSERT_NE(s, nullptr);
        CUnknown* again = s->GetBaseDpContainer()->getObjectByID(1);
        EXPECT_EQ(hardwareDump(again), tree);
        // Reopened, the tree shows what the new one showed, and the protocol
        // under its port.
        QStringList reopened = hardwareItems(b.win->GetProMgrDockWin()->GetTreeView()->model()).split(QLatin1Char('\n'));
        QStringList made = itemsNew.split(QLatin1Char('\n'));
        QStringList protocols;
        for (const QString& line : qAsConst(reopened))
            if (line.contains(QLatin1String("ModbusTCP_Master")))
                protocols << line;
        EXPECT_EQ(protocols.size(), tree.count(QLatin1String("CModbusTCP_Master"))) << reopened.join('\n').toStdString();
        for (const QString& line : qAsConst(protocols))
            reopened.removeOne(line);
        EXPECT_EQ(reopened.join(QLatin1Char('\n')), made.join(QLatin1Char('\n')));
        if (n == 1)
            vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_new_controller_reopened"));
        b.trigger(10300);
    }
}
