// The harness: value comparisons, the compile-message comparison, every
// branch's banner, the save, an expected compile failure over a project
// written by mkvlk, and the program itself, on the x86 road and on the ppc
// road against the real SoftPlcHost on 127.0.0.1 addressed as controller.

#include "Adapters.h"
#include "Harness.h"
#include "Script.h"

#include <base/Local8.h>
#include <iectextedit/CSTPOU.h>
#include <online/SimulatorLauncher.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using probe::CTestHarness;
using probe::CVar;

// GoogleTest allows one capture of standard output at a time, so run must not call captured again,
// nor ProbeProject::parse, which captures by itself. Results of run have to leave it through
// variables the lambda captures by reference.
std::string captured(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// --- value comparison -----------------------------------------------------------------------

struct CompareRow {
    // Printed beside a failed expectation to name the row; it takes no part in the comparison.
    const char* what;
    int typeCode;
    const char* expected;
    const char* read;
    bool equal;
    const char* message;  // "" when equal
};

// kCompare reads these codes, so they have to stay above it: namespace-scope objects of one file
// are initialised in the order of their definitions.
const int kInt = probe::typeCodeOf(vp::TypeId::Int);
const int kBool = probe::typeCodeOf(vp::TypeId::Bool);
const int kTime = probe::typeCodeOf(vp::TypeId::Time);
const int kString = probe::typeCodeOf(vp::TypeId::String);

// The messages are matched as whole strings, and their wording differs by type and by kind of
// difference, down to blanks and the place of "(expected)". On tolerances: 100.00001 and
// 100.000015 lie 0.000005 apart and count as equal for both real types, while the LREAL pair 1 and
// 1.001, 0.001 apart, does not.
const CompareRow kCompare[] = {
    {"real zero against a tiny read", probe::TypeCode::Real, "0", "0.0000005", true, ""},
    {"real of opposite sign", probe::TypeCode::Real, "5", "-5", false, "varname:V, 5 is not equal to -5\n"},
    {"real within the relative tolerance", probe::TypeCode::Real, "100.00001", "100.000015", true, ""},
    {"real apart", probe::TypeCode::Real, "1.5", "1.25", false, "varname:V, 1.5(expected) is not equal to 1.25\n"},
    {"real read as exponent", probe::TypeCode::Real, "0.0001", "1e-4", true, ""},
    {"lreal within the absolute tolerance", probe::TypeCode::LReal, "100.00001", "100.000015", true, ""},
    {"lreal of opposite sign", probe::TypeCode::LReal, "2", "-2", false, "varname:V, 2 is(expected) not equal to -2\n"},
    {"lreal apart", probe::TypeCode::LReal, "1", "1.001", false, "varname:V,1(expected) is not equal to 1.001\n"},
    {"lreal both zero", probe::TypeCode::LReal, "0", "0", true, ""},
    {"bool in another case", kBool, "true", "TRUE", true, ""},
    {"bool apart", kBool, "TRUE", "FALSE", false, "varname:V, TRUE(expected) is not equal to FALSE\n"},
    {"integer written with a sign", kInt, "+7", "7", true, ""},
    {"integer apart", kInt, "7", "8", false, "varname:V, 7(expected) is not equal to 8\n"},
    {"integer unreadable", kInt, "7", "", false, "varname:V, 7(expected) is not equal to \n"},
    {"time in another case", kTime, "t#50MS", "T#50ms", true, ""},
    {"string in another case", kString, "Hello", "HELLO", true, ""},
    {"expected text that does not suit", kInt, "abc", "1", false, "can't write abc to var V\n"},
};

class ValueComparison : public ::testing::TestWithParam<CompareRow> {};

TEST_P(ValueComparison, FollowsTheTypesTolerance)
{
    const CompareRow& row = GetParam();
    // The variable stands alone, without a loaded project. Its name V is the one the expected
    // messages carry, and the runtime value set next plays the part of what was read from the
    // target.
    CVar read(QStringLiteral("V"), row.typeCode, QStringLiteral("T"));
    read.setRTValue(row.read);
    bool equal = false;
    const std::string out = captured([&] { equal = CTestHarness::compareValue(row.expected, read); });
    EXPECT_EQ(equal, row.equal) << row.what;
    // Checked for equal rows too: their message is empty, so a comparison that succeeds must print
    // nothing.
    EXPECT_EQ(out, row.message) << row.what;
}

// Each table row becomes a test of its own, so one failing row does not keep the others from
// running.
INSTANTIATE_TEST_SUITE_P(Harness, ValueComparison, ::testing::ValuesIn(kCompare));

// --- compile messages -----------------------------------------------------------------------

// A compile's output as the compile window gets it: its start line, the
// messages, its summary.
void compileOutput(const std::vector<std::pair<bool, int>>& messages)
{
    // Two managers of the same class name work together here: the one in namespace probe collects,
    // while the global one routes the messages. The routing has to lie between startCollecting and
    // stopCollecting.
    probe::CDisplayInfoMgr* infos = probe::CDisplayInfoMgr::getInstance();
    infos->startCollecting();
    CDisplayInfo start;
    start.setErrorType(vp::DisplayKind::Information);
    start.setDisplayMsg(QStringLiteral("------ 开始编译：P ------"));
    ::CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, start);
    // Each POU's check and compile open with a heading of their own.
    for (const char* heading : {"------ 检查：SEQ ------", "------ 编译：SEQ ------"}) {
        CDisplayInfo line;
        line.setErrorType(vp::DisplayKind::Information);
        line.setDisplayMsg(QString::fromUtf8(heading));
        ::CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, line);
    }
    // The first half of a pair is the warning flag, the second the number: {true, 2502} stands for
    // W2502 and {false, 2501} for E2501.
    for (const auto& [warning, index] : messages) {
        CError e;
        e.SetWarning(warning);
        e.SetErrorIndex(index);
        CDisplayInfo info;
        info.setErrorType(0);
        info.setCError(e);
        ::CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, info);
    }
    // The summary has the same error type 0 as the real messages but sets a text and no number.
    // The row without messages expects a consistent result, so the comparison must not count this
    // entry as an error.
    CError summary;
    summary.SetErrorContent(QStringLiteral("编译完成：P - 0错误，0警告"));
    CDisplayInfo last;
    last.setErrorType(0);
    last.setCError(summary);
    ::CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, last);
    infos->stopCollecting();
}

// One compile and the COMPILE section it is held against: messages go through compileOutput,
// expected becomes the section's entries, and out is the exact text the comparison prints.
struct CompileInfoRow {
    const char* what;
    std::vector<std::pair<bool, int>> messages;  // warning?, number
    std::vector<std::pair<const char*, int>> expected;
    // True passes a null list to the harness, which is how the script reader marks an empty
    // section; expected is then not used.
    bool emptySection;
    bool consistent;
    const char* out;
};

const char kConsistent[] = "succeed:expected results and real ones are consistent.\n";
const char kInconsistent[] = "failed:expected results and real ones are not consistent.\n";

// An empty section asks for a compile without errors or warnings, and the unexpected ones are
// listed. With entries, just the named keys count: W7 beside a matching E2501 changes nothing. The
// key e02501 matches E2501, so neither the letter's case nor a leading zero matters. D0 expects 2
// for one error plus one warning, which also shows that the start line, headings and summary are
// left out of the count.
const CompileInfoRow kCompileInfo[] = {
    {"empty section, no message", {}, {}, true, true, kConsistent},
    {"empty section against one warning: it is listed", {{true, 2502}}, {}, true, false,
     "failed:expected results and real ones are not consistent.\n  W2502 \n"},
    {"listed error and warning", {{false, 2501}, {false, 2501}, {true, 2502}}, {{"E2501", 2}, {"W2502", 1}}, false, true,
     kConsistent},
    {"key rebuilt from letter and number", {{false, 2501}}, {{"e02501", 1}}, false, true, kConsistent},
    {"count differs", {{false, 2501}}, {{"E2501", 2}}, false, false, kInconsistent},
    {"unlisted messages are not checked", {{false, 2501}, {true, 7}}, {{"E2501", 1}}, false, true, kConsistent},
    {"D counts every error and warning", {{false, 2501}, {true, 7}}, {{"D0", 2}}, false, true, kConsistent},
    {"an empty entry", {}, {{"", 0}}, false, false, "failed:can't get expected results.\n"},
};

class CompileInfo : public ::testing::TestWithParam<CompileInfoRow> {};

TEST_P(CompileInfo, IsComparedWithTheCompileSection)
{
    const CompileInfoRow& row = GetParam();
    compileOutput(row.messages);
    probe::CTestCase testCase;
    QList<probe::tagCompileResult*> results;
    // Sized once before the loop, because results holds pointers into this vector and growing it
    // would move the elements away from under them.
    std::vector<probe::tagCompileResult> storage(row.expected.size());
    for (size_t i = 0; i < row.expected.size(); ++i) {
        storage[i].key = QString::fromLatin1(row.expected[i].first);
        storage[i].count = row.expected[i].second;
        results << &storage[i];
    }
    testCase.compileResults = row.emptySection ? nullptr : &results;
    CTestHarness* harness = CTestHarness::getInstance();
    harness->setTestCase(&testCase);
    bool consistent = false;
    EXPECT_EQ(captured([&] { consistent = harness->compareCompileInfo(); }), row.out) << row.what;
    EXPECT_EQ(consistent, row.consistent) << row.what;
    // The harness keeps the raw pointer, and testCase is a local of this test. Setting null
    // removes that pointer and also sets up the next check, where a missing test case gives the
    // arguments error.
    harness->setTestCase(nullptr);
    EXPECT_EQ(captured([&] { harness->compareCompileInfo(); }), "failed:arguments error.\n");
    // Ends the singleton so that the next row starts with a new harness; the harness pointer above
    // must not be used after this.
    CTestHarness::destroyInstance();
}

INSTANTIATE_TEST_SUITE_P(Harness, CompileInfo, ::testing::ValuesIn(kCompileInfo));

// --- projects written by mkvlk --------------------------------------------------------------

// A copy of the fixture project (Probe.vpk: globals I, R, L, S, T, A, P of the
// structure POINT with X and B[1..3], the program MAIN with N) with a script.
class ProbeProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test works on its own copy, so it may overwrite or delete the project without
        // touching the fixture.
        ASSERT_TRUE(QFile::copy(QStringLiteral(PROBE_FIXTURE_DIR "/Probe.vpk"), dir.filePath(QStringLiteral("Probe.vpk"))));
    }
    // Runs before the members are destroyed, so the harness is gone before the temporary folder is
    // removed.
    void TearDown() override { CTestHarness::destroyInstance(); }

    QByteArray script(const QByteArray& compile, const QByteArray& patterns)
    {
        return "$LOAD { $PRO_NAME = \"Probe.vpk\" }\n$COMPILE { " + compile + " }\n" + patterns;
    }
    // Writes the text to case.txt beside the project and reads it as a script, which also loads
    // the project. Each call frees the records of the one before, so a test case from an earlier
    // call must not be used any more.
    probe::CTestCase* parse(const QByteArray& text, std::string* out = nullptr)
    {
        QFile file(dir.filePath(QStringLiteral("case.txt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing writes out the buffered text; the parser opens the file by name and would
        // otherwise find it incomplete.
        file.close();
        probe::CTestCase* testCase = nullptr;
        const std::string said = captured([&] {
            testCase = probe::parseScriptFile(QFile::encodeName(file.fileName()).constData(), binder);
        });
        if (out)
            *out = said;
        return testCase;
    }
    std::string at(int line) { return dir.filePath(QStringLiteral("case.txt")).toStdString() + " line " + std::to_string(line) + ":"; }

    QTemporaryDir dir;
    probe::ProjectBinder binder;
};

// The smallest runtime section, with empty lists and one cycle, for tests whose subject lies
// elsewhere.
const char kOnePattern[] = "$RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { } }";

TEST_F(ProbeProject, PathsResolveInTheLoadedProjectOrSayWhatIsMissing)
{
    struct Row {
        const char* path;
        const char* value;
        const char* message;  // null: resolves
    };
    const Row rows[] = {
        {"::I", "1", nullptr},
        {"MAIN::N", "1", nullptr},
        {"::P.X", "1", nullptr},
        {"::P.B[3]", "1", nullptr},
        {"::A[10]", "1", nullptr},
        {"::S", "abc", nullptr},
        {"::T", "T#1s", nullptr},
        {"NOPOU::N", "1", "pou NOPOU not found"},
        {"::NOVAR", "1", "var NOVAR not found"},
        {"MAIN::I", "1", "var I not found"},
        {"::P.Y", "1", "var Y not found\n"},
        {"::P.B[4]", "1", "var B[4] not found\n"},
        {"::A[0]", "1", "var A[0] not found\n"},
        {"::I", "1.5", "var value error:expected var type is INT,but not 1.5\n"},
        {"::T", "5", "var value error:expected var type is TIME,but not 5\n"},
    };
    for (const Row& row : rows) {
        std::string out;
        const QByteArray patterns = QByteArray("$RUNTIMEPATTERN { $WRITE_VAR { ") + row.path + " = \"" + row.value +
                                    "\" } $CYCLE = 1 $READ_VAR { } }";
        probe::CTestCase* testCase = parse(script("", patterns), &out);
        if (!row.message) {
            ASSERT_NE(testCase, nullptr) << row.path << out;
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(testCase, nullptr) << row.path;
            // The whole output is compared, so a path that fails must give one message and no
            // further ones that follow from it.
            EXPECT_EQ(out, at(3) + row.message) << row.path;
        }
    }
}

TEST_F(ProbeProject, AnExpectedCompileFailurePassesWithoutGoingOnline)
{
    struct Row {
        const char* compile;
        bool passed;
        const char* verdict;
    };
    // The changed body gives error 2501 once. A section that expects it once passes, one that
    // expects it twice fails in the comparison, and an empty section makes the failed compile
    // itself the verdict.
    const Row rows[] = {
        {"$E 2501 : 1", true, "successful to compare compile-information\r\n\n========success:Probe.vpk=======\n"},
        {"$E 2501 : 2", false, "fail to compare compile-information\r\n\n========failed:Probe.vpk=======\n"},
        {"", false, "fail to compile project\n\n========failed:Probe.vpk=======\n"},
    };
    for (const Row& row : rows) {
        // Parsing again loads the project anew for each row, so the body can be replaced only
        // after this call.
        probe::CTestCase* testCase = parse(script(row.compile, kOnePattern));
        ASSERT_NE(testCase, nullptr);
        // A body that names what the project does not declare.
        auto* main = qobject_cast<CSTPOU*>(probe::CPOUFinder(QStringLiteral("MAIN")).getPOUObject());
        ASSERT_NE(main, nullptr);
        main->setSTCode(QStringLiteral("N := UNDECLARED + 1;"));
        // Starts as the opposite of what the row expects, so the check below cannot pass on the
        // initial value.
        bool passed = !row.passed;
        const std::string out = captured([&] { passed = CTestHarness::getInstance()->runTestCase(testCase, probe::Target::X86); });
        EXPECT_EQ(passed, row.passed) << row.compile;
        EXPECT_NE(out.find(row.verdict), std::string::npos) << out;
        // Neither the passing nor the failing rows may print anything about going online, which
        // shows that the run ended before that step.
        EXPECT_EQ(out.find("online"), std::string::npos) << out;
    }
}

// Decided: a save that fails ends with the failure banner, never the
// success one.
TEST_F(ProbeProject, SaveWritesTheProjectBackAndAFailedSaveFails)
{
    probe::CTestCase* testCase = parse(script("", kOnePattern));
    ASSERT_NE(testCase, nullptr);
    const QString path = dir.filePath(QStringLiteral("Probe.vpk"));
    // The project is already in memory after the parse. With the file removed, its presence after
    // the run can come only from the save.
    QFile::remove(path);
    bool passed = false;
    std::string out = captured([&] { passed = CTestHarness::getInstance()->runTestCase(testCase, probe::Target::Save); });
    EXPECT_TRUE(passed) << out;
    // The exact text also shows that the save target prints nothing of a compile or of going
    // online.
    EXPECT_EQ(out, "======testcase=======\nproject name:Probe.vpk\n\n========success:Probe.vpk=======\n");
    EXPECT_TRUE(QFile::exists(path)) << "saved back where it was loaded from";

    // Loads the file the first half has just saved, so this step also needs the written project to
    // be readable.
    testCase = parse(script("", kOnePattern));
    ASSERT_NE(testCase, nullptr);
    // The folder is gone: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    out = captured([&] { passed = CTestHarness::getInstance()->runTestCase(testCase, probe::Target::Save); });
    EXPECT_FALSE(passed);
    EXPECT_EQ(out, "======testcase=======\nproject name:Probe.vpk\nfail to save project\n\n========failed:Probe.vpk=======\n");
}

TEST(HarnessBanner, WithoutATestCaseTheBannerNamesNoProject)
{
    bool passed = true;
    // A null test case must be turned down with a message and the failure banner, with "no
    // project" in place of the project's name.
    const std::string out = captured([&] { passed = CTestHarness::getInstance()->runTestCase(nullptr, probe::Target::X86); });
    CTestHarness::destroyInstance();
    EXPECT_FALSE(passed);
    EXPECT_EQ(out, "argument error.\n\n========failed:no project=======\n");
}

TEST(HarnessTargets, WordsMapToTargets)
{
    // The targets are written as plain numbers, so a changed Target constant fails here. "arm" and
    // the empty word fall back to 0, the x86 target.
    const std::pair<const char*, int> rows[] = {{"x86", 0}, {"X86", 0}, {"ppc", 1}, {"PPC", 1},
                                                {"save", 3}, {"Save", 3}, {"arm", 0}, {"", 0}};
    for (const auto& [word, target] : rows)
        EXPECT_EQ(probe::targetOf(QString::fromLatin1(word)), target) << word;
}

// --- the program ----------------------------------------------------------------------------

struct ProbeRun {
    // Stays -1 when the program did not end in time or crashed, which keeps both apart from the
    // exit codes 0, 1 and 2.
    int code = -1;
    QByteArray out;
};

ProbeRun runProbe(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PROBE_PROGRAM), args);
    ProbeRun r;
    // Also false when the program could not be started. After a kill the second wait lets the
    // process end before the QProcess object is destroyed; the result then has code -1 and no
    // output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
}

TEST(ProbeProgram, UsageAndRejectedScriptsExitWithOneAndNoBanner)
{
    const QByteArray usage = "usage: CompilerProbe target <testcase-filename>\n";
    // None, one and three arguments: the program takes exactly two, the target word and the
    // script.
    for (const QStringList& args : {QStringList{}, QStringList{"x86"}, QStringList{"x86", "a", "b"}}) {
        const ProbeRun r = runProbe(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, usage);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("$LOAD { $PRO_NAME = \"none.vpk\" }\n");
    file.close();
    const ProbeRun r = runProbe({QStringLiteral("x86"), path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.toStdString(), path.toStdString() + " line 1:project none.vpk load error\n");
}

// A script that cannot be read (a folder) is a fatal scanner error: flex's
// message on standard error and exit code 2.
TEST(ProbeProgram, AFatalScannerErrorExitsWithTwo)
{
    QTemporaryDir dir;
    // Started directly and not through runProbe, because the message is on standard error and
    // ProbeRun keeps standard output alone.
    QProcess p;
    // On Linux a folder can be opened for reading and fails at the first read. The open check of
    // parseScriptFile therefore passes, and the error arises inside the scanner.
    p.start(QStringLiteral(PROBE_PROGRAM), {QStringLiteral("x86"), dir.path()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("input in flex scanner failed\n"));
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
}

// A library is compiled only: the case passes after the comparison without
// going online.
TEST(ProbeProgram, ALibraryIsCompiledOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROBE_FIXTURE_DIR "/ProbeLib.vlk"), dir.filePath(QStringLiteral("ProbeLib.vlk"))));
    QFile file(dir.filePath(QStringLiteral("case.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script does hold a runtime pattern, yet the expected output has no line about it: for a
    // library the verdict comes right after the comparison.
    file.write("$LOAD { $PRO_NAME = \"ProbeLib.vlk\" } $COMPILE { }\n$RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { } }\n");
    file.close();
    const ProbeRun r = runProbe({QStringLiteral("x86"), file.fileName()});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "======testcase=======\nproject name:ProbeLib.vlk\n"
              "succeed:expected results and real ones are consistent.\ncompare compile info end\n"
              "successful to compile, and successful to compare compile-info\r\n\n========success:ProbeLib.vlk=======\n");
}

// The ppc road: compiled for the controller, cleared, downloaded, online at
// the address VP_PROBE_CONTROLLER gives, on a simulator of its own; any
// other word runs on the simulator as x86 does.
TEST(ProbeProgram, RunsOnTheControllerRoadAndOnTheSimulatorRoad)
{
    vp::online::PrivateSimulator controller;
    ASSERT_TRUE(controller.start(QStringLiteral(PROBE_SIMULATOR))) << controller.error().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The simulator's port is known only once it has started, so the address is put together here
    // and handed to the program through its environment.
    env.insert(QStringLiteral("VP_PROBE_CONTROLLER"), QStringLiteral("127.0.0.1:%1").arg(controller.port()));
    const QString script = QStringLiteral(PROBE_CASES_DIR "/ppc/case.txt");
    // "arm" maps to target 0, so the second round takes the simulator road although the
    // controller's address is set in the same environment.
    for (const char* word : {"ppc", "arm"}) {
        const ProbeRun r = runProbe({QString::fromLatin1(word), script}, env);
        EXPECT_EQ(r.code, 0) << word << "\n" << r.out.toStdString() << controller.log().toStdString();
        EXPECT_TRUE(r.out.contains("successful to run 3 cycle at runtimePattern 0\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith("\n========success:Ppc.vpk=======\n")) << r.out.toStdString();
    }
    controller.stop();
    // Port 1 of the local machine normally has no listener, so the connection fails at once and
    // the run ends with the clearing of the controller, before any download.
    env.insert(QStringLiteral("VP_PROBE_CONTROLLER"), QStringLiteral("127.0.0.1:1"));
    const ProbeRun refused = runProbe({QStringLiteral("ppc"), script}, env);
    EXPECT_EQ(refused.code, 1);
    // Texts of the runner are GBK on standard output.
    // The reason follows the verdict, in the online layer's words.
    EXPECT_TRUE(refused.out.endsWith(vp::local8::encode(QStringLiteral("清空工程器失败\n  清除控制器失败：无法连接控制器\n")) +
                                     "fail to online project\n\n========failed:Ppc.vpk=======\n"))
        << refused.out.toStdString();
}

// A task whose code faults on the controller road, where no console of a
// simulator of its own is at hand: the pattern that steps it fails with the
// task's status record as the reason, also when the exception handling has
// not answered yet (the cycle then simply did not run to its end).
TEST(ProbeProgram, AFaultingTaskFailsItsPatternOnTheControllerRoad)
{
    vp::online::PrivateSimulator controller;
    ASSERT_TRUE(controller.start(QStringLiteral(PROBE_SIMULATOR))) << controller.error().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VP_PROBE_CONTROLLER"), QStringLiteral("127.0.0.1:%1").arg(controller.port()));
    const ProbeRun r = runProbe({QStringLiteral("ppc"), QStringLiteral(PROBE_CASES_DIR "/task_fault/case.txt")}, env);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    // Pattern 0 still completes its 2 cycles; the fault shows up while pattern 1 is stepped. The
    // text is matched across the line break, so the task's reason has to follow the failed step
    // directly.
    EXPECT_TRUE(r.out.contains("successful to run 2 cycle at runtimePattern 0\nfail to step!\n  task T1: "))
        << r.out.toStdString() << controller.log().toStdString();
    // Either text is accepted, because it depends on timing whether the status is read before or
    // after the exception has been recorded.
    EXPECT_TRUE(r.out.contains("  task T1: the cycle did not run to its end (status ") ||
                r.out.contains("  task T1: status 7 (exception)\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("fail to run 3 cycle at runtimePattern 1\n\n========failed:Fault.vpk=======\n"))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("simulator:")) << "no console of its own on this road: " << r.out.toStdString();
}

// A copy of a project under another file name keeps the name it was saved
// under inside ("Twin"). The runner names the document after the file, as
// the workbench's open does, so it downloads what its own compile wrote and
// never a program an earlier compile left under the recorded name.
TEST(ProbeProgram, ARenamedCopyRunsItsOwnProgram)
{
    QTemporaryDir dir;
    // Writes case.txt for the named project with n as the value expected of MAIN::N after one
    // cycle. The file closes when the lambda returns, so its text is complete before the program
    // starts.
    auto script = [&](const char* project, const char* n) {
        QFile file(dir.filePath(QStringLiteral("case.txt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("$LOAD { $PRO_NAME = \"") + project + "\" } $COMPILE { }\n"
                   "$RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { MAIN::N = \"" + n + "\" } }\n");
        return file.fileName();
    };
    // Twin.vp of the folder: the first program (N := 1).
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROBE_FIXTURE_DIR "/twin_one/Twin.vpk"), dir.filePath(QStringLiteral("Twin.vpk"))));
    const ProbeRun first = runProbe({QStringLiteral("x86"), script("Twin.vpk", "1")});
    ASSERT_EQ(first.code, 0) << first.out.toStdString();
    // The test means something only if this output exists. Copy.vpk carries the inner name Twin,
    // so a runner that went by that name would download Twin.vp and read N as 1.
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Twin.vp"))));
    // The second program (N := 2), saved as "Twin" too, copied as Copy.vpk.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROBE_FIXTURE_DIR "/twin_two/Twin.vpk"), dir.filePath(QStringLiteral("Copy.vpk"))));
    // Twin.vp is still in the folder during this run. Reading 2 shows that the program came from
    // Copy.vpk's own compile.
    const ProbeRun copy = runProbe({QStringLiteral("x86"), script("Copy.vpk", "2")});
    EXPECT_EQ(copy.code, 0) << copy.out.toStdString();
    EXPECT_TRUE(copy.out.endsWith("\n========success:Copy.vpk=======\n")) << copy.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Copy.vp"))));
    // A copy with no earlier outputs beside it runs as well.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Twin.vp"))));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Copy.vp"))));
    const ProbeRun alone = runProbe({QStringLiteral("x86"), script("Copy.vpk", "2")});
    EXPECT_EQ(alone.code, 0) << alone.out.toStdString();
}

// Without a simulator in the installation the case fails on going online.
TEST(ProbeProgram, AMissingSimulatorFailsGoingOnline)
{
    QTemporaryDir root;
    for (const char* name : {"Ppc.vpk", "case.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(PROBE_CASES_DIR "/ppc/") + QLatin1String(name), root.filePath(QLatin1String(name))));
    // Libraries are found beside the project too.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Library/Standard.vlk"), root.filePath(QStringLiteral("Standard.vlk"))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the installation at the temporary folder, which holds the project, the script and the
    // library but no Simulation folder. The compile can therefore succeed, and the run fails where
    // the simulator is to be started.
    env.insert(QStringLiteral("VP_INSTALL_ROOT"), root.path());
    const ProbeRun r = runProbe({QStringLiteral("x86"), root.filePath(QStringLiteral("case.txt"))}, env);
    EXPECT_EQ(r.code, 1);
    // The verdict, then why: the simulator program that is not there.
    const QByteArray reason = "  cannot copy " + QFile::encodeName(root.filePath(QStringLiteral("Simulation/SoftPlcHost"))) +
                              " into a folder of its own\n";
    // Matched from "begin to online project" to the end, which fixes the order: first the failed
    // start, then its indented reason, then the verdict and the banner.
    EXPECT_TRUE(r.out.endsWith("begin to online project\nfailed to startsimulate .\n" + reason +
                               "fail to online project\n\n========failed:Ppc.vpk=======\n"))
        << r.out.toStdString();
}

}  // namespace
