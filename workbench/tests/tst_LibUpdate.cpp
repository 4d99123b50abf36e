// The library auto-update over libraries of the installation's library
// folder: Z is the base, A uses Z, B uses A, C uses B. Z was written after
// the others, so A, B and C are rebuilt in that order; their POUs compile or
// fail on demand.

#include "CEditorMainWin.h"
#include "WorkbenchTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <optional>

namespace {

// The factory creates the POUs without any link to the fixture, so they report through this static
// list. It outlives a single test, which is why the fixture empties it when it is built.
QStringList& compiled()
{
    static QStringList names;
    return names;
}

// "<POU> <library-changed marker of the open document>" at each compile.
QStringList& markedAtCompile()
{
    static QStringList marks;
    return marks;
}

// Compiles unless its body says "FAIL".
class CCompilingPOU : public vp::test::CStubPOU {
public:
    // Answers true for each POU, so that the body text alone decides how a compile ends.
    bool CheckPOUErrors() override { return true; }
    bool CompilePOU() override
    {
        // The name is recorded before the result is known, so a failing POU is listed too: with A
        // failing, the list is just "ABlock".
        compiled() << GetPOUName();
        if (CStation* station = CAppGlobalFunc::GetStation())
            markedAtCompile() << QStringLiteral("%1 %2").arg(GetPOUName()).arg(station->LibChanged());
        return !Body().contains(QStringLiteral("FAIL"));
    }
};

// Adds to the workbench a compiling ST class, a hook at the update's pauses and helpers that write
// dated libraries. The class registration and the hook are global, so both are put back when the
// fixture goes.
struct Update : wbtest::Workbench {
    QString project;
    int pauses = 0;
    std::function<void(int)> onPause;

    Update()
    {
        // The libraries are read back from disk during the update, and this registration is what
        // turns their ST POUs into CCompilingPOU objects.
        CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CCompilingPOU; });
        // The counter goes up before the callback runs, so the first pause is number 1. Tests use
        // that number to act at one exact point of the update.
        vp::frame::setLibUpdatePause([this] {
            ++pauses;
            if (onPause)
                onPause(pauses);
        });
        compiled().clear();
        markedAtCompile().clear();
    }
    ~Update()
    {
        // The hook holds this fixture's address and must be removed before the fixture is gone.
        // The plain stub classes then replace CCompilingPOU for the tests that follow.
        vp::frame::setLibUpdatePause({});
        vp::test::registerStubPouClasses(true);
    }
    QString libraryPath(const QString& name) const
    {
        return install->filePath(QStringLiteral("Library/%1.vlk").arg(name));
    }
    // A library with one function block, using another library.
    void writeLibrary(const QString& name, const QString& uses, const QString& body, const QDateTime& written)
    {
        // Writes "<name>.vlk" with one block called "<name>Block" and, if uses is not empty, a
        // reference to that other library's file. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        vp::test::ProjectBuilder b;
        b.project(name, vp::ProjectType::Library);
        b.pou(QStringLiteral("FUNCTION_BLOCK %1Block VAR_INPUT x : INT; END_VAR").arg(name), body);
        if (!uses.isEmpty())
            b.library(uses + QStringLiteral(".vlk"));
        QDir().mkpath(QFileInfo(libraryPath(name)).absolutePath());
        ASSERT_TRUE(vp::ProjectFile::write(libraryPath(name), *b.station(), true).ok());
        // Writing the file stamps it with the current time, so the wanted date has to be set
        // afterwards. The update compares these dates to find what is out of date.
        QFile file(libraryPath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Z newest; A, B and C older, each using the one before.
    void writeLibraries(const QString& failing = QString())
    {
        // With old at two days ago, Z is one day old and newer than A, which makes A due. B has
        // the same date as A, and C as B, so neither is older than the library it uses directly;
        // they join through the chain that starts at A.
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        auto bodyOf = [&failing](const QString& name) {
            return name == failing ? QStringLiteral("FAIL") : QStringLiteral("y := x;");
        };
        writeLibrary(QStringLiteral("Z"), QString(), bodyOf(QStringLiteral("Z")), old.addDays(1));
        writeLibrary(QStringLiteral("A"), QStringLiteral("Z"), bodyOf(QStringLiteral("A")), old);
        writeLibrary(QStringLiteral("B"), QStringLiteral("A"), bodyOf(QStringLiteral("B")), old);
        writeLibrary(QStringLiteral("C"), QStringLiteral("B"), bodyOf(QStringLiteral("C")), old);
    }
    void openProject()
    {
        QDir().mkpath(path(QStringLiteral("Plant")));
        project = path(QStringLiteral("Plant/Plant.vpk"));
        {
            // The builder is gone before the window opens the file, so the project under test
            // comes from disk and shares nothing with the builder's station.
            vp::test::ProjectBuilder b;
            b.project(QStringLiteral("Plant"));
            b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := 1;"));
            ASSERT_TRUE(vp::ProjectFile::write(project, *b.station(), false).ok());
        }
        ASSERT_TRUE(win->OpenProjectFile(project));
    }
    // trigger() returns when the command has run to its end. The expected messages must be queued
    // before this call, and the results can be checked right after it.
    void start() { action(31400)->trigger(); }
    // A new QFileInfo is made at each call, so the time comes from the disk and not from an
    // earlier cached value.
    QDateTime writtenAt(const QString& name) const { return QFileInfo(libraryPath(name)).lastModified(); }
};

const QString kConfirm = QStringLiteral("确定进行库自动更新吗？");

}  // namespace

TEST(LibUpdate, RebuildsEachLibraryInOrderAndReopensTheProject)
{
    Update f;
    f.writeLibraries();
    f.openProject();
    // The station is closed and read again during the update, so the comparison uses a text dump
    // of its content and not the pointer.
    const QString before = vp::test::ModelDump::dump(*CAppGlobalFunc::GetStation());
    const QDateTime old = f.writtenAt(QStringLiteral("A"));

    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(compiled(), QStringList({QStringLiteral("ABlock"), QStringLiteral("BBlock"), QStringLiteral("CBlock")}));
    // One pause before each of A, B and C, and one before the project is opened again: 3 + 1 = 4.
    EXPECT_EQ(f.pauses, 4);
    for (const char* name : {"A", "B", "C"})
        EXPECT_GT(f.writtenAt(QString::fromLatin1(name)), old) << name;
    // Z was dated one day back and uses nothing, so it must still be more than an hour old. A
    // rewrite would have given it the present time.
    EXPECT_LT(f.writtenAt(QStringLiteral("Z")), QDateTime::currentDateTime().addSecs(-3600));

    // Back where it started.
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_EQ(vp::test::ModelDump::firstDifference(before, vp::test::ModelDump::dump(*CAppGlobalFunc::GetStation())),
              QString());
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    // The flag, the phase, the list of due libraries, the dependency map and the remembered
    // project path are shared state. Anything left in them would leak into the next update or the
    // next ordinary open.
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    EXPECT_EQ(f.win->GetLibUpdatePhase(), 0);
    EXPECT_TRUE(CAppGlobalFunc::GetNeedUpdateLib()->isEmpty());
    EXPECT_TRUE(CAppGlobalFunc::GetLibDependMap()->isEmpty());
    EXPECT_TRUE(CAppGlobalFunc::GetLibUpdatePrjPath().isEmpty());
}

// Each library the update opens is marked changed by the libraries it uses
// before it is compiled and written; the project opened again afterwards is
// not marked.
TEST(LibUpdate, EachRebuiltLibraryIsCompiledWithTheLibraryChangedMarker)
{
    Update f;
    f.writeLibraries();
    f.openProject();
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(markedAtCompile(),
              QStringList({QStringLiteral("ABlock 1"), QStringLiteral("BBlock 1"), QStringLiteral("CBlock 1")}));
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_EQ(CAppGlobalFunc::GetStation()->LibChanged(), 0);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
}

TEST(LibUpdate, AFailedCompileAnsweredYesSkipsTheLibrariesThatUseIt)
{
    Update f;
    // Puts "FAIL" into ABlock's body, so A opens normally and fails at its compile.
    f.writeLibraries(QStringLiteral("A"));
    f.openProject();
    // The contents are kept as bytes, so even a rewrite that leaves the date alone would be
    // noticed.
    const QByteArray b = wbtest::readFile(f.libraryPath(QStringLiteral("B")));
    const QByteArray c = wbtest::readFile(f.libraryPath(QStringLiteral("C")));

    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    // The question names the failed library together with those that depend on it, directly as B
    // does or through another as C does.
    f.ui.expectMessage(QStringLiteral("库自动更新过程中编译A.vlk失败，将导致A.vlk, B.vlk, C.vlk不能被自动更新，是否继续更新？"),
                       vp::ui::Yes);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(compiled(), QStringList{QStringLiteral("ABlock")});
    EXPECT_EQ(wbtest::readFile(f.libraryPath(QStringLiteral("B"))), b);
    EXPECT_EQ(wbtest::readFile(f.libraryPath(QStringLiteral("C"))), c);
    // One pause before A and one before the project. The skipped B and C have none.
    EXPECT_EQ(f.pauses, 2);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
}

TEST(LibUpdate, AnOpenFailureAnsweredNoReopensTheProjectAtOnce)
{
    Update f;
    f.writeLibraries();
    f.openProject();
    // A is damaged after the update chose it.
    f.onPause = [&f](int pause) {
        if (pause == 1)
            wbtest::writeFile(f.libraryPath(QStringLiteral("A")), "damaged");
    };
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    // Two messages come in this order: opening the file reports the damage, then the update asks
    // whether to go on.
    f.ui.expectMessage(QStringLiteral("文件已损坏，无法打开！"), vp::ui::Ok);
    f.ui.expectMessage(QStringLiteral("库自动更新过程中打开A.vlk异常，将导致A.vlk, B.vlk, C.vlk不能被自动更新"), vp::ui::No);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    // Only the pause before A took place. After this "否" the project is opened without a further
    // pause, unlike after a failed compile or write.
    EXPECT_EQ(f.pauses, 1);
    EXPECT_TRUE(compiled().isEmpty());
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    EXPECT_TRUE(CAppGlobalFunc::GetNeedUpdateLib()->isEmpty());
}

TEST(LibUpdate, NothingToUpdateLeavesTheDocumentAsItWas)
{
    Update f;
    // The dates are the other way round here: Z is two days old and A one day, so A is already
    // newer than the library it uses.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    f.writeLibrary(QStringLiteral("Z"), QString(), QStringLiteral("y := x;"), old);
    f.writeLibrary(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("y := x;"), old.addDays(1));
    f.openProject();
    // The change makes the command ask about saving, and gives the flag and the title's mark
    // something to lose if the document were closed on the way.
    f.win->doProjectModified();
    const QString title = f.win->windowTitle();

    // The project is saved first when asked to be.
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    // "否" declines the save but does not cancel the command, which goes on to look for libraries.
    f.ui.expectMessage(QStringLiteral("是否保存当前工程？"), vp::ui::No);
    f.ui.expectMessage(QStringLiteral("没有发现需要自动更新的库！"), vp::ui::Ok);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(f.win->windowTitle(), title);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_EQ(f.pauses, 0);

    // Anything but "是" to the first question ends the command.
    f.ui.expectMessage(kConfirm, vp::ui::No);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
}

// A save of the open project that fails before the update: the update does
// not start and the project stays open with its changes.
TEST(LibUpdate, AFailedSaveBeforeTheUpdateKeepsTheProject)
{
    Update f;
    f.writeLibraries();
    f.openProject();
    f.win->doProjectModified();
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    f.ui.expectMessage(QStringLiteral("是否保存当前工程？"), vp::ui::Yes);
    f.ui.expectMessage(QStringLiteral("文件保存失败！"), vp::ui::Ok);
    {
        // The limit covers the command alone. It makes the save fail and is lifted before the
        // checks and the fixture's own cleanup touch files.
        wbtest::FileSizeLimit limit;
        f.start();
    }
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(f.pauses, 0);
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    // The flag and the star in the title are still there, so the failed save was not taken for a
    // successful one.
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_TRUE(f.win->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_TRUE(compiled().isEmpty());
}

// A document never written has no file to go back to: the update ends with
// nothing open.
TEST(LibUpdate, ANeverSavedDocumentIsNotReopened)
{
    Update f;
    f.writeLibraries();
    f.newProjectInMemory(QStringLiteral("Neu"));
    ASSERT_TRUE(CAppGlobalFunc::GetIsNewProject());

    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    // The save is declined, so no Neu.vpk comes into being, and the update has no file to return
    // to when it ends.
    f.ui.expectMessage(QStringLiteral("是否保存当前工程？"), vp::ui::No);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(compiled(), QStringList({QStringLiteral("ABlock"), QStringLiteral("BBlock"), QStringLiteral("CBlock")}));
    EXPECT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("Neu/Neu.vpk"))));
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    EXPECT_EQ(f.win->GetLibUpdatePhase(), 0);
}

// A read-only project with a change closes without a question; the update
// still closes each library before it opens the next one, and the project
// comes back at the end.
TEST(LibUpdate, AReadOnlyChangedProjectClosesWithoutAQuestionAndEachLibraryCloses)
{
    Update f;
    f.writeLibraries();
    QDir().mkpath(f.path(QStringLiteral("Plant")));
    // Holding the lock file in the project's folder makes the later open read-only. The folder
    // must exist before the lock is taken, and the lock before the project is opened. It is held
    // until the test ends.
    QLockFile other(f.path(QStringLiteral("Plant/vp.co")));
    ASSERT_TRUE(other.tryLock(0));
    f.openProject();
    ASSERT_EQ(CAppGlobalFunc::GetVPReadOnly(), 1);
    f.win->doProjectModified();
    QStringList openAtPause;
    // Notes at each pause which file is open, or "-" for none. Four "-" entries show that the
    // project and each library were closed before the next file was opened.
    f.onPause = [&openAtPause](int) {
        openAtPause << (CAppGlobalFunc::GetStation() ? QFileInfo(CAppGlobalFunc::GetProjectFilePath()).fileName()
                                                     : QStringLiteral("-"));
    };

    // The confirmation is the single message scripted although the project is marked changed,
    // since a read-only project gets no question about saving.
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    f.start();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(compiled(), QStringList({QStringLiteral("ABlock"), QStringLiteral("BBlock"), QStringLiteral("CBlock")}));
    EXPECT_EQ(openAtPause, QStringList({QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    EXPECT_EQ(f.win->GetLibUpdatePhase(), 0);
}

// A library whose write fails: "否" ends the update, the libraries after it
// stay as they were and the project is open again.
TEST(LibUpdate, AFailedWriteAnsweredNoStopsTheUpdate)
{
    Update f;
    f.writeLibraries();
    f.openProject();
    const QByteArray a = wbtest::readFile(f.libraryPath(QStringLiteral("A")));
    const QByteArray b = wbtest::readFile(f.libraryPath(QStringLiteral("B")));
    // An optional lets the hook turn the limit on and off. It is on from pause 1, before A is
    // opened, so A can be read and compiled but not written, and off from pause 2, before the
    // project is opened again.
    std::optional<wbtest::FileSizeLimit> limit;
    f.onPause = [&limit](int pause) {
        if (pause == 1)
            limit.emplace();
        else
            limit.reset();
    };
    f.ui.expectMessage(kConfirm, vp::ui::Yes);
    // This message may appear any number of times; the test does not fix how often the write is
    // tried.
    f.ui.alwaysMessage(QStringLiteral("文件保存失败！"), vp::ui::Ok);
    f.ui.expectMessage(
        QStringLiteral("库自动更新过程中因文件属性保存A.vlk失败，将导致A.vlk, B.vlk, C.vlk不能被自动更新，是否继续更新？"),
        vp::ui::No);
    f.start();
    // Lifts the limit even if a second pause never came, so the rest of the test and the cleanup
    // can write files again.
    limit.reset();
    EXPECT_EQ(f.ui.pending(), 0);
    // A was compiled, so the update got as far as the write; B was not started.
    EXPECT_EQ(compiled(), QStringList{QStringLiteral("ABlock")});
    // The failed write leaves the old library byte for byte, with no shortened file in its place.
    EXPECT_EQ(wbtest::readFile(f.libraryPath(QStringLiteral("A"))), a);
    EXPECT_EQ(wbtest::readFile(f.libraryPath(QStringLiteral("B"))), b);
    EXPECT_EQ(f.pauses, 2);
    ASSERT_NE(CAppGlobalFunc::GetStation(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.project);
    EXPECT_FALSE(CAppGlobalFunc::IsLibAutoUpdata());
    EXPECT_TRUE(CAppGlobalFunc::GetNeedUpdateLib()->isEmpty());
}
