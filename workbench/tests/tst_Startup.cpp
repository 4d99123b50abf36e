// The program as a whole: started as a child process on the offscreen
// platform against a temporary installation.

#include "WorkbenchStartup.h"
#include "WorkbenchTestSupport.h"

#include <base/Crash.h>
#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildRun {
    int exitCode = -100;
    QString out;
    QString err;
    QString shot;
};

// commands: ids the smoke run triggers before its picture.
ChildRun runWorkbench(const vp::test::InstallFixture& install, const QStringList& args, const QString& shotName,
                      const QString& commands = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString supp = install.filePath(QStringLiteral("lsan.supp"));
    wbtest::writeFile(supp, "leak:libqoffscreen.so\nleak:QWindowSystemInterface::handleScreenAdded\n"
                            "leak:libfontconfig.so\nleak:libglib-2.0.so\n");
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=%1:fast_unwind_on_malloc=0").arg(supp));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VP_SCREEN_SCALE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VP_INSTALL_ROOT"), install.root());
    env.insert(QStringLiteral("VP_PROGRAM_DIR"), install.programDir());
    env.insert(QStringLiteral("VP_UI_HOST"), QStringLiteral("console"));
    ChildRun run;
    run.shot = install.filePath(shotName);
    env.insert(QStringLiteral("VP_WORKBENCH_SMOKE"), run.shot);
    if (!commands.isEmpty())
        env.insert(QStringLiteral("VP_WORKBENCH_SMOKE_COMMANDS"), commands);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(install.root());
    p.start(QStringLiteral(VP_BINARY_DIR "/bin/VireoplanV4"), args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -99;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Writes a small project (one global group, no POUs) as <dir>/<name>.vpk.
QString writeProject(const QString& dir, const QString& name)
{
    vp::test::ProjectBuilder builder;
    builder.project(name).group(QStringLiteral("GV_Group"), QStringLiteral("VAR_GLOBAL counter : INT; END_VAR"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".vpk"));
    vp::ProjectFile::write(path, *builder.station());
    return path;
}

}  // namespace

TEST(Startup, WithoutProjectShowsTheFrameWithoutStation)
{
    auto install = wbtest::makeInstall();
    const ChildRun run = runWorkbench(*install, {}, QStringLiteral("noproject.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("station=0"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("menus=8"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("title=VireoplanV4\n"))) << run.out.toStdString();
    // The fixture's configuration file was read (undo depth from it).
    EXPECT_TRUE(run.out.contains(QStringLiteral("undo=20")));
    QImage shot(run.shot);
    EXPECT_FALSE(shot.isNull());
    // No prompt was needed.
    EXPECT_FALSE(run.err.contains(QStringLiteral("警告")));
}

TEST(Startup, ProjectArgumentOpensItWithAWiredStation)
{
    auto install = wbtest::makeInstall();
    const QString path = writeProject(install->filePath(QStringLiteral("work/工程一")), QStringLiteral("工程一"));
    ASSERT_TRUE(QFile::exists(path));
    // Only the first argument counts.
    const ChildRun run = runWorkbench(*install, {path, QStringLiteral("/nonexistent/second.vpk")},
                                 QStringLiteral("project.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("station=1 lib=1 cpl=1 online=1"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("title=VireoplanV4 - 工程一.vpk"))) << run.out.toStdString();
    // The open took the project folder's backup copy.
    EXPECT_TRUE(QFile::exists(install->filePath(QStringLiteral("work/工程一/bef/工程一.vpk"))));
}

// The library dock's line of a smoke run: "<library> (<POU> <POU> ...)".
QString libraryDock(const ChildRun& run)
{
    const QRegularExpression line(QStringLiteral("^library dock:(.*)$"), QRegularExpression::MultilineOption);
    return line.match(run.out).captured(1).trimmed();
}

// The run command of the README: the sample the build writes opens with its
// ST program, and the library dock lists the library it references with
// its POUs.
TEST(Startup, TheSampleProjectOpens)
{
    auto install = wbtest::makeInstall();
    const QString sample = install->filePath(QStringLiteral("project/Sample/Sample.vpk"));
    const QStringList copies[] = {
        {QStringLiteral(VP_BINARY_DIR "/project/Sample/Sample.vpk"), sample},
        {QStringLiteral(VP_BINARY_DIR "/Library/Standard.vlk"), install->filePath(QStringLiteral("Library/Standard.vlk"))},
        {QStringLiteral(VP_BINARY_DIR "/Library/IEC SFC Functions.vlk"),
         install->filePath(QStringLiteral("Library/IEC SFC Functions.vlk"))},
    };
    for (const QStringList& copy : copies) {
        QDir().mkpath(QFileInfo(copy[1]).absolutePath());
        QFile::remove(copy[1]);
        ASSERT_TRUE(QFile::copy(copy[0], copy[1])) << copy[0].toStdString();
    }
    const ChildRun run = runWorkbench(*install, {sample}, QStringLiteral("sample.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("station=1 lib=1 cpl=1 online=1"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("title=VireoplanV4 - Sample.vpk\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("文件已损坏"))) << run.err.toStdString();
    const QString dock = libraryDock(run);
    EXPECT_TRUE(dock.startsWith(QStringLiteral("Standard.vlk ("))) << run.out.toStdString();
    EXPECT_TRUE(dock.contains(QStringLiteral(" TON "))) << dock.toStdString();
    QImage shot(run.shot);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VP_ARTIFACT_DIR));
    shot.save(QStringLiteral(VP_ARTIFACT_DIR "/workbench_StartupSample.png"));
}

// The README's run command goes on to compile and simulate the sample: the
// program as started installs the transport that reaches the simulator of
// its installation, and ends it again when it ends.
TEST(Startup, TheSampleCompilesAndSimulates)
{
    auto install = wbtest::makeInstall();
    const QString sample = install->filePath(QStringLiteral("project/Sample/Sample.vpk"));
    const QStringList copies[] = {
        {QStringLiteral(VP_BINARY_DIR "/project/Sample/Sample.vpk"), sample},
        {QStringLiteral(VP_BINARY_DIR "/Library/Standard.vlk"), install->filePath(QStringLiteral("Library/Standard.vlk"))},
        {QStringLiteral(VP_BINARY_DIR "/Library/IEC SFC Functions.vlk"),
         install->filePath(QStringLiteral("Library/IEC SFC Functions.vlk"))},
        {QStringLiteral(VP_BINARY_DIR "/Simulation/SoftPlcHost"),
         install->filePath(QStringLiteral("Simulation/SoftPlcHost"))},
    };
    for (const QStringList& copy : copies) {
        QDir().mkpath(QFileInfo(copy[1]).absolutePath());
        QFile::remove(copy[1]);
        ASSERT_TRUE(QFile::copy(copy[0], copy[1])) << copy[0].toStdString();
    }
    QFile::setPermissions(copies[2][1], QFile::permissions(copies[2][1]) | QFileDevice::ExeOwner);
    // The sample's controller compiles from the hardware catalog.
    ASSERT_TRUE(install->addSampleCatalog());
    // Compile, simulation, run.
    const ChildRun run = runWorkbench(*install, {sample}, QStringLiteral("simulation.png"),
                                      QStringLiteral("30000,50400,51200"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("compiled=1 state=2 title=VireoplanV4 - Sample.vpk\n")))
        << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(libraryDock(run).contains(QStringLiteral(" TON "))) << run.out.toStdString();
    QImage shot(run.shot);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VP_ARTIFACT_DIR));
    shot.save(QStringLiteral(VP_ARTIFACT_DIR "/workbench_StartupSampleSimulation.png"));
    // The compile's outputs are beside the sample, and no simulator outlived
    // the program.
    EXPECT_TRUE(QFile::exists(install->filePath(QStringLiteral("project/Sample/Sample.vp"))));
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), install->filePath(QStringLiteral("Simulation/SoftPlcHost"))});
    pgrep.waitForFinished(5000);
    EXPECT_TRUE(pgrep.readAllStandardOutput().trimmed().isEmpty());
}

TEST(Startup, UnreadableProjectArgumentLeavesNoStation)
{
    auto install = wbtest::makeInstall();
    const QString broken = install->filePath(QStringLiteral("work/broken.vpk"));
    wbtest::writeFile(broken, "not a project");
    const ChildRun run = runWorkbench(*install, {broken}, QStringLiteral("broken.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("station=0"))) << run.out.toStdString();
    // The serializer's own message went through the prompt seam.
    EXPECT_TRUE(run.err.contains(QStringLiteral("文件已损坏"))) << run.err.toStdString();
}

// A stored options file the reader refuses gives the default options and a
// workbench that runs as usual.
TEST(Startup, DamagedOptionsFileStartsWithTheDefaults)
{
    auto install = wbtest::makeInstall();
    const QString options = QDir(install->programDir()).filePath(QStringLiteral("options.ini"));
    ASSERT_TRUE(wbtest::writeFile(options, QByteArray("[Options]\nwatchCycle=500\n\0\x01garbage", 34)));
    const ChildRun run = runWorkbench(*install, {}, QStringLiteral("options.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("VireoplanV4 started:"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("station=0"))) << run.out.toStdString();
    EXPECT_FALSE(QImage(run.shot).isNull());
}

TEST(Startup, MissingMenuDefinitionWarnsAndEndsWithMinusOne)
{
    auto install = wbtest::makeInstall(false);
    const ChildRun run = runWorkbench(*install, {}, QStringLiteral("nomenu.png"));
    EXPECT_EQ(run.exitCode, 255);  // -1 as a process exit status
    EXPECT_TRUE(run.err.contains(QStringLiteral("警告: 菜单文件不存在！\n请检查菜单文件是否存在！")))
        << run.err.toStdString();
    // No window was shown, so no smoke line and no picture.
    EXPECT_FALSE(run.out.contains(QStringLiteral("started")));
    EXPECT_FALSE(QFile::exists(run.shot));
}

// A crash with a new, never saved project open: a dump under DMP, the lock
// file removed, the temporary log moved into the project folder, and a
// failure exit code.
TEST(Startup, CrashWritesDumpTidiesProjectAndFails)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    const QString prj = root + QStringLiteral("/prj/");
    const QString def = root + QStringLiteral("/bin/");
    QDir().mkpath(prj);
    QDir().mkpath(def);

    const pid_t pid = ::fork();
    if (pid == 0) {
        vp::paths::setInstallRoot(root);
        vp::paths::setProgramDir(root + QStringLiteral("/bin"));
        auto* station = new CStation;
        CAppGlobalFunc::SetStation(station);
        CAppGlobalFunc::SetProjectType(0);
        CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
        CAppGlobalFunc::SetProjectDefPath(def);
        CAppGlobalFunc::SetProjectFileDir(prj);
        CAppGlobalFunc::SetNewProjectFlag(1);
        CAppGlobalFunc::SetIsNewProject(1);
        if (!station->LockProjectFolder(prj))
            ::_exit(90);
        if (!wbtest::writeFile(def + QStringLiteral("Demo.log"), "temporary log\n"))
            ::_exit(91);
        QStringList remove;
        QVector<QPair<QString, QString>> moves;
        vp::frame::CrashTidyLists(remove, moves);
        if (!vp::frame::ArmCrashHandler())
            ::_exit(92);
        vp::crash::setTidyFiles(remove, moves);
        ::raise(SIGSEGV);
        ::_exit(93);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), vp::crash::kExitCode);
    EXPECT_NE(WEXITSTATUS(status), 0);

    const QStringList dumps = QDir(root + QStringLiteral("/bin/DMP")).entryList({QStringLiteral("*.dmp")});
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_%1\\.dmp$").arg(pid)).match(dumps.first()).hasMatch())
        << dumps.first().toStdString();
    EXPECT_FALSE(QFile::exists(prj + QStringLiteral("vp.co")));
    EXPECT_FALSE(QFile::exists(def + QStringLiteral("Demo.log")));
    EXPECT_TRUE(QFile::exists(prj + QStringLiteral("Demo.log")));
}

// The tidy list names only what belongs to the open document.
TEST(Startup, CrashTidyListsFollowTheDocument)
{
    QTemporaryDir tmp;
    const QString prj = tmp.path() + QStringLiteral("/prj/");
    QDir().mkpath(prj);
    QStringList remove;
    QVector<QPair<QString, QString>> moves;

    CAppGlobalFunc::SetStation(nullptr);
    vp::frame::CrashTidyLists(remove, moves);
    EXPECT_TRUE(remove.isEmpty());
    EXPECT_TRUE(moves.isEmpty());

    CStation station;
    CAppGlobalFunc::SetStation(&station);
    CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
    CAppGlobalFunc::SetProjectFileDir(prj);
    CAppGlobalFunc::SetProjectDefPath(tmp.path() + QStringLiteral("/def/"));

    // A library: nothing, whatever its flags.
    CAppGlobalFunc::SetProjectType(1);
    CAppGlobalFunc::SetNewProjectFlag(1);
    ASSERT_TRUE(station.LockProjectFolder(prj));
    vp::frame::CrashTidyLists(remove, moves);
    EXPECT_TRUE(remove.isEmpty());
    EXPECT_TRUE(moves.isEmpty());

    // A saved project: only its lock.
    CAppGlobalFunc::SetProjectType(0);
    CAppGlobalFunc::SetNewProjectFlag(0);
    vp::frame::CrashTidyLists(remove, moves);
    EXPECT_EQ(remove, QStringList{prj + QStringLiteral("vp.co")});
    EXPECT_TRUE(moves.isEmpty());

    // A lock held by someone else is left alone.
    station.UnlockProjectFolder();
    vp::frame::CrashTidyLists(remove, moves);
    EXPECT_TRUE(remove.isEmpty());

    // A saved project with changes keeps its log in its folder.
    CAppGlobalFunc::SetNewProjectFlag(1);
    vp::frame::CrashTidyLists(remove, moves);
    EXPECT_TRUE(moves.isEmpty());

    // A never-written project: its temporary log moves into the project
    // folder.
    CAppGlobalFunc::SetIsNewProject(1);
    vp::frame::CrashTidyLists(remove, moves);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first().first, tmp.path() + QStringLiteral("/def/Demo.log"));
    EXPECT_EQ(moves.first().second, prj + QStringLiteral("Demo.log"));

    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
    CAppGlobalFunc::SetStation(nullptr);
}
