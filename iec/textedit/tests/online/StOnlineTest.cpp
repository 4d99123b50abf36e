// Projects of ST POUs, compiled and linked by the project compile with the
// shipped standard library (the build's Library folder), on the real
// SoftPlcHost on 127.0.0.1 through the online container over ControllerLink:
// variables watched at the places of the data layout, written and forced,
// cycles stepped one by one, ST lines debugged, bodies changed online, and
// online changes refused where the data area would not fit the new program.

#include "StOnlineFixture.h"

namespace {

using namespace sttest;

const Project kCounter{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

// The counter of a 10 ms task, downloaded as boot project on the simulation
// road (2) and to the simulator addressed as a controller (4): it counts
// while running; stopped, ten stepped cycles add exactly ten.
TEST_F(StOnline, CounterRunsAndStepsExactlyOnBothRoads)
{
    ASSERT_NO_FATAL_FAILURE(build(kCounter));
    watch({QStringLiteral("C")});
    for (const bool simulator : {true, false}) {
        SCOPED_TRACE(simulator ? "simulation" : "controller");
        if (simulator) {
            ASSERT_NO_FATAL_FAILURE(simulate([&] { return c->DownloadProject(); }));
        } else {
            c->SetSimulationTarget(false);
            ASSERT_TRUE(c->DownloadProject()) << sim.process.log();
            ASSERT_EQ(c->GoOnline(), 1);
            EXPECT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineController);
            EXPECT_FALSE(c->IsProgramChanged());
        }
        EXPECT_EQ(c->ReadListSize(), 1);
        ASSERT_TRUE(c->RunController());
        const qint64 first = number(QStringLiteral("C"));
        ASSERT_NE(first, LLONG_MIN) << sim.process.log();
        EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("C")) > first; })) << "the program runs";
        EXPECT_EQ(c->StepCycles(1), -1) << "no stepping while the program runs";
        ASSERT_TRUE(c->StopController());
        const qint64 stopped = number(QStringLiteral("C"));
        ASSERT_EQ(stepCycles(10), 10);
        EXPECT_EQ(number(QStringLiteral("C")), stopped + 10);
        EXPECT_EQ(c->GoOffline(), 1);
        EXPECT_EQ(c->GetOnlineState(), 0);
    }
}

// Downloaded to memory or as boot file, the program is the boot project
// after a restart of the simulator and runs (each road with a program of
// its own step).
TEST_F(StOnline, DownloadedProgramRunsAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 3;"}}}));
    watch({QStringLiteral("C")});
    for (const int step : {3, 5}) {
        const bool memory = step == 3;
        SCOPED_TRACE(memory ? "memory download" : "boot-file download");
        if (!memory) {
            ASSERT_NO_FATAL_FAILURE(setBody(QStringLiteral("MAIN"), "C := C + 5;"));
            ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(simulate([&] { return memory ? c->DownloadProjectToMemory() : c->DownloadProject(); }));
        c->GoOffline();
        ASSERT_TRUE(sim.restart()) << sim.process.log();
        useSimulatorPort();
        ASSERT_NO_FATAL_FAILURE(simulate([] { return true; }));
        ASSERT_TRUE(c->RunController());
        const qint64 first = number(QStringLiteral("C"));
        EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("C")) > first; })) << sim.process.log();
        ASSERT_TRUE(c->StopController());
        const qint64 stopped = number(QStringLiteral("C"));
        ASSERT_EQ(stepCycles(2), 2);
        EXPECT_EQ(number(QStringLiteral("C")), stopped + 2 * step);
        c->GoOffline();
    }
}

// Compiled programs stepped cycle by cycle after a memory download: after
// each group of cycles every watched variable shows the expected text (a
// null text: the number of the group).
struct Check {
    int cycles;
    std::vector<std::pair<const char*, const char*>> values;  // path, online text
};
struct SteppedCase {
    const char* what;
    Project project;
    std::vector<Check> checks;
    bool arrayProtection = false;
};

void PrintTo(const SteppedCase& k, std::ostream* out)
{
    *out << k.what;
}

std::vector<Check> fiveRounds()
{
    std::vector<Check> rounds;
    for (int i = 1; i <= 5; ++i)
        rounds.push_back({1, {{"P1.A.CV", nullptr}, {"P2.B.CV", nullptr}}});
    return rounds;
}

const SteppedCase kStepped[] = {
    {"FbInstancesInTwoTasks",
     {"",
      {{"FUNCTION_BLOCK CNT VAR_OUTPUT CV : DINT; END_VAR", "CV := CV + 1;"},
       {"PROGRAM P1 VAR A : CNT; END_VAR", "A();"},
       {"PROGRAM P2 VAR B : CNT; END_VAR", "B();"}},
      {{"T1", 10, {"P1"}}, {"T2", 20, {"P2"}}}},
     fiveRounds()},
    {"TonOf100msIn10msTask",
     {"", {{"PROGRAM MAIN VAR T1 : TON; END_VAR", "T1(IN := TRUE, PT := T#100ms);"}}},
     {{10, {{"MAIN.T1.ET", "T#90ms"}, {"MAIN.T1.Q", "FALSE"}}},
      {1, {{"MAIN.T1.ET", "T#100ms"}, {"MAIN.T1.Q", "TRUE"}}}}},
    {"StringFunctionConcatOfChineseText",
     {"VAR_GLOBAL S : STRING(40); END_VAR",
      {{"FUNCTION GREET : STRING(40) VAR_INPUT W : STRING(20); END_VAR", "GREET := CONCAT('你好，', W);"},
       {"PROGRAM MAIN", "S := GREET('世界');"}}},
     {{1, {{"S", "你好，世界"}}}}},
    // An instance's in-out shows (and is) the caller's variable it points to.
    {"FbInOutShowsTheCallersValue",
     {"VAR_GLOBAL G : REAL := 0.75; END_VAR",
      {{"FUNCTION_BLOCK BUMP VAR_IN_OUT X : INT; R : REAL; END_VAR", "X := X + 1;\nR := R * 2.0;"},
       {"PROGRAM MAIN VAR B : BUMP; V : INT; END_VAR", "B(X := V, R := G);"}}},
     {{1, {{"MAIN.V", nullptr}, {"MAIN.B.X", nullptr}, {"G", "1.5"}, {"MAIN.B.R", "1.5"}}},
      {1, {{"MAIN.V", nullptr}, {"MAIN.B.X", nullptr}, {"G", "3"}, {"MAIN.B.R", "3"}}},
      {1, {{"MAIN.V", nullptr}, {"MAIN.B.X", nullptr}, {"G", "6"}, {"MAIN.B.R", "6"}}}}},
    {"ProtectedIndexOutOfRangeIsClamped",
     {"VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; AFTER : INT; END_VAR",
      {{"PROGRAM MAIN", "A[I] := 7;\nAFTER := AFTER + 1;"}}},
     {{1, {{"A[10]", "7"}, {"AFTER", "1"}}}},
     true},
};

class StSteppedCycles : public StOnline, public ::testing::WithParamInterface<SteppedCase> {};

TEST_P(StSteppedCycles, ShowTheProgramsValues)
{
    const SteppedCase& k = GetParam();
    options->SetIECArryProtect(k.arrayProtection);
    ASSERT_NO_FATAL_FAILURE(build(k.project));
    QStringList paths;
    for (const auto& [path, expected] : k.checks.front().values)
        paths << text(path);
    watch(paths);
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(c->ReadListSize(), paths.size());
    int round = 0;
    for (const Check& check : k.checks) {
        ++round;
        ASSERT_EQ(stepCycles(quint16(check.cycles)), check.cycles * taskCount()) << sim.process.log();
        for (const auto& [path, expected] : check.values)
            EXPECT_EQ(value(text(path)), expected ? text(expected) : QString::number(round))
                << path << " after step " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StSteppedCycles, ::testing::ValuesIn(kStepped),
                         [](const ::testing::TestParamInfo<SteppedCase>& info) { return std::string(info.param.what); });

// Values written while the program runs read back: elementary globals of
// four types, an FB member and an array element (the program uses them but
// does not assign them).
TEST_F(StOnline, WrittenValuesReadBack)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL GD : DINT; GB : BOOL; GR : REAL; GS : STRING(20); GA : ARRAY[1..5] OF INT;"
                                   " SUM : DINT; END_VAR",
                                   {{"FUNCTION_BLOCK ACC VAR K : INT; END_VAR VAR_OUTPUT CV : DINT; END_VAR",
                                     "CV := CV + K;"},
                                    {"PROGRAM MAIN VAR F : ACC; END_VAR",
                                     "F();\nIF GB THEN SUM := GD + GA[3] + LEN(GS); END_IF;"}}}));
    const struct {
        const char* path;
        const char* written;
        const char* read;
    } rows[] = {
        {"GD", "-123456", "-123456"}, {"GB", "TRUE", "TRUE"},        {"GR", "2.5", "2.5"},
        {"GS", "写入文本", "写入文本"}, {"MAIN.F.K", "7", "7"}, {"GA[3]", "42", "42"},
    };
    QStringList paths;
    for (const auto& row : rows)
        paths << text(row.path);
    watch(paths);
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    for (const auto& row : rows)
        ASSERT_TRUE(c->PrepareWriteValue(var(text(row.path)), text(row.written))) << row.path;
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    for (const auto& row : rows)
        EXPECT_EQ(value(text(row.path)), text(row.read)) << row.path;
    // The running program works with what was written.
    watch({QStringLiteral("SUM"), QStringLiteral("MAIN.F.CV")});
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("SUM")) == QStringLiteral("-123406"); }))
        << value(QStringLiteral("SUM")).toStdString();
    const qint64 cv = number(QStringLiteral("MAIN.F.CV"));
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("MAIN.F.CV")) >= cv + 7; }));
    EXPECT_EQ(number(QStringLiteral("MAIN.F.CV")) % 7, 0);
}

// A BOOL and an INT the program assigns, forced for three stepped cycles,
// keep the forced values, and the program reads them; released, one cycle
// gives the program's values.
TEST_F(StOnline, ForcedValuesHoldUntilReleased)
{
    ASSERT_NO_FATAL_FAILURE(define({"VAR_GLOBAL B : BOOL; N : INT; SEEN : INT; END_VAR",
                                    {{"PROGRAM MAIN", "B := TRUE;\nN := N + 1;\nSEEN := N;"}}}));
    // Marked forcible in the variable table: the compile guards their
    // assignments with their force marks.
    var(QStringLiteral("B"))->SetNeedForce(true);
    var(QStringLiteral("N"))->SetNeedForce(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    watch({QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("SEEN")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(2), 2);
    EXPECT_EQ(value(QStringLiteral("B")), QStringLiteral("TRUE"));
    EXPECT_EQ(value(QStringLiteral("N")), QStringLiteral("2"));

    ASSERT_TRUE(c->PrepareForceValue(var(QStringLiteral("B")), QStringLiteral("FALSE")));
    ASSERT_TRUE(c->PrepareForceValue(var(QStringLiteral("N")), QStringLiteral("77")));
    ASSERT_TRUE(c->ForceVars(true)) << sim.process.log();
    EXPECT_EQ(c->ForcedVarNames().join(' ').toStdString(), "B N");
    ASSERT_EQ(stepCycles(3), 3);
    EXPECT_EQ(value(QStringLiteral("B")), QStringLiteral("FALSE"));
    EXPECT_EQ(value(QStringLiteral("N")), QStringLiteral("77"));
    EXPECT_EQ(value(QStringLiteral("SEEN")), QStringLiteral("77")) << "the program reads the forced value";

    ASSERT_TRUE(c->ReleaseAllVars(true));
    EXPECT_TRUE(c->ForcedVarNames().isEmpty());
    ASSERT_EQ(stepCycles(1), 1);
    EXPECT_EQ(value(QStringLiteral("B")), QStringLiteral("TRUE"));
    EXPECT_EQ(value(QStringLiteral("N")), QStringLiteral("78"));
}

// A debug compile halted at a breakpoint in MAIN: step over goes to the
// next line, step in on an FB call to the FB's first line with the call
// stack naming the instance, step out to the FB's exit; without the
// breakpoint, continue runs on.
TEST_F(StOnline, BreakpointHaltsAndStepsThroughAnFbCall)
{
    ASSERT_NO_FATAL_FAILURE(build({"",
                                   {{"FUNCTION_BLOCK ADDER VAR_INPUT X : DINT; END_VAR VAR_OUTPUT Y : DINT; END_VAR",
                                     "Y := X + 1;\nY := Y * 2;"},
                                    {"PROGRAM MAIN VAR FB1 : ADDER; A : DINT; B : DINT; END_VAR",
                                     "A := A + 1;\nB := A;\nFB1(X := A);\nB := FB1.Y;"}}},
                                  true));
    ASSERT_TRUE(st()->UserBPs().AddUserBreakPoint(QStringLiteral("MAIN"), 2));
    watch({QStringLiteral("MAIN.A")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(haltedAt(QStringLiteral("MAIN"), 2)) << where() << sim.process.log();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(value(QStringLiteral("MAIN.A")), QStringLiteral("1")) << "halted in the first cycle";

    const tagDebugBPRecord none{};
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::StepOver, none));
    ASSERT_TRUE(haltedAt(QStringLiteral("MAIN"), 3)) << where();
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::StepIn, none));
    ASSERT_TRUE(haltedAt(QStringLiteral("ADDER"), 1)) << where();
    const QList<tagCallStackEntry>& stack = CAppGlobalFunc::GetCallStackEntries();
    ASSERT_EQ(stack.size(), 2) << where();
    // Innermost first: the FB with its instance, then MAIN at the call.
    EXPECT_EQ(stack.at(0).pouName.toUpper(), QStringLiteral("ADDER")) << where();
    EXPECT_EQ(stack.at(0).line, 1) << where();
    EXPECT_EQ(stack.at(0).instanceName, QStringLiteral("MAIN.FB1")) << where();
    EXPECT_EQ(stack.at(1).pouName.toUpper(), QStringLiteral("MAIN")) << where();
    EXPECT_EQ(stack.at(1).line, 3) << where();
    EXPECT_EQ(CAppGlobalFunc::GetStackTopFBInsName(), QStringLiteral("MAIN.FB1"));
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::StepOut, none));
    ASSERT_TRUE(haltedAt(QStringLiteral("ADDER"), 0xFFFF)) << where();

    c->BreakPointCommand(vp::BreakPointCommand::DeleteAll, 0);
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, none));
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("MAIN.A")) > 5; })) << where();
    ASSERT_TRUE(c->ReadCallStack());
    EXPECT_EQ(st()->GetCurrentExeBP(), nullptr) << where();
}

// Halted at a breakpoint in a function, its local and its input read
// through stack descriptors of the debug task; running, they have no value.
TEST_F(StOnline, FunctionLocalsReadWhileHalted)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL X : DINT; Y : DINT; END_VAR",
                                   {{"FUNCTION TWICE : DINT VAR_INPUT V : DINT; END_VAR VAR T : DINT; END_VAR",
                                     "T := V * 2;\nTWICE := T;"},
                                    {"PROGRAM MAIN", "X := X + 1;\nY := TWICE(X);"}}},
                                  true));
    CPOU* twice = st()->POUs().Lookup(QStringLiteral("TWICE"));
    ASSERT_NE(twice, nullptr);
    CBaseDB* t = nullptr;
    CBaseDB* v = nullptr;
    ASSERT_TRUE(twice->LookupLocalVar(QStringLiteral("T"), t));
    ASSERT_TRUE(twice->LookupLocalVar(QStringLiteral("V"), v));
    vp::online::VarAddress at;
    QString why;
    ASSERT_TRUE(COnlineContainer::BuildVarAddress(t, at, why)) << why.toStdString();
    EXPECT_EQ(quint8(at.descriptor.at(1)), 0xF0) << "a stack descriptor";
    watch(t);
    watch(v);
    watch({QStringLiteral("X")});
    ASSERT_TRUE(st()->UserBPs().AddUserBreakPoint(QStringLiteral("TWICE"), 2));
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(c->ReadListSize(), 3);
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(haltedAt(QStringLiteral("TWICE"), 2)) << where() << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("X")), QStringLiteral("1"));
    EXPECT_EQ(value(v), QStringLiteral("1"));
    EXPECT_EQ(value(t), QStringLiteral("2"));
    const tagDebugBPRecord none{};
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, none));
    ASSERT_TRUE(haltedAt(QStringLiteral("TWICE"), 2)) << where();
    EXPECT_EQ(value(t), QStringLiteral("4")) << "the next cycle's frame";

    c->BreakPointCommand(vp::BreakPointCommand::DeleteAll, 0);
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, none));
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("X")) > 5; })) << where();
    EXPECT_EQ(value(t), QString()) << "no value while running";
    EXPECT_EQ(value(v), QString());
}

// An index out of range without the array protection: exception 257 in
// the task's status record and in the error log, the program stopped.
TEST_F(StOnline, UnprotectedIndexOutOfRangeStopsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; BEFORE : INT; AFTER : INT; END_VAR",
                                   {{"PROGRAM MAIN", "BEFORE := BEFORE + 1;\nA[I] := 7;\nAFTER := AFTER + 1;"}}}));
    // The task's status: the first word of its status record in area 5.
    int offset = 0, size = 0, area = 0;
    CTask* task = st()->Tasks().GetCurrentTask(QStringLiteral("T1"));
    ASSERT_TRUE(task && task->getDiagInfor(offset, size, area));
    CBaseDB status(QStringLiteral("T1 status"), QStringLiteral("INT"), vp::TypeId::Int);
    COnlineContainer::SetAddressBuilder([&](CBaseDB* var, vp::online::VarAddress& out, QString& error) {
        if (var != &status)
            return vp::online::layoutAddress(var, out, error);
        out.descriptor = vp::online::dataAreaDescriptor(quint16(area), quint32(offset), 2);
        out.size = 2;
        return true;
    });
    watch(&status);
    watch({QStringLiteral("BEFORE"), QStringLiteral("AFTER")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    int stops = 0;
    QObject::connect(c, &COnlineContainer::SignalStopStatus, c, [&] { ++stops; });
    ASSERT_TRUE(c->RunController());
    EXPECT_TRUE(waitFor([&] { return value(&status) == QStringLiteral("7"); })) << value(&status).toStdString();
    EXPECT_TRUE(sim.process.waitForLog("exception 257 in POU")) << sim.process.log();
    EXPECT_TRUE(sim.process.waitForLog("Array bounds exceeded\nTask = T1")) << sim.process.log();
    EXPECT_TRUE(waitFor([&] {
        value(&status);
        return stops > 0;
    })) << "the program stopped";
    EXPECT_EQ(value(QStringLiteral("AFTER")), QStringLiteral("0")) << "the faulting statement never completes";
    // The task may start one more cycle while the handler halts it, none after.
    const QString before = value(QStringLiteral("BEFORE"));
    QThread::msleep(100);
    EXPECT_EQ(value(QStringLiteral("BEFORE")), before) << "no cycle after the stop";
    EXPECT_EQ(value(&status), QStringLiteral("7")) << "the status keeps the exception while stopped";
}

// Edited and compiled, not downloaded: going online says the program
// changed and watches nothing.
TEST_F(StOnline, ProgramChangedIsReportedAndNotWatched)
{
    ASSERT_NO_FATAL_FAILURE(build(kCounter));
    watch({QStringLiteral("C")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    EXPECT_EQ(c->ReadListSize(), 1);
    EXPECT_EQ(c->GoOffline(), 1);

    ASSERT_NO_FATAL_FAILURE(setBody(QStringLiteral("MAIN"), "C := C + 2;"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    GeneralOutput out;
    ASSERT_EQ(c->GoOnline(), 1);
    EXPECT_TRUE(c->IsProgramChanged());
    EXPECT_TRUE(out.contains(QStringLiteral("不一致"))) << out.texts.join('\n').toStdString();
    EXPECT_EQ(c->ReadListSize(), 0) << "nothing monitored";
    // The empty list is still read: its answer carries the controller's run
    // state and access, no value.
    EXPECT_TRUE(c->RefreshOnlineValues());
    EXPECT_EQ(c->ReadListSize(), 0);
}

// The body changed to count by 2 goes in by online change: the counter goes
// on from its value by 2, and after a restart the boot project is the new
// program.
TEST_F(StOnline, OnlineChangeOfABodyKeepsTheValues)
{
    ASSERT_NO_FATAL_FAILURE(build(kCounter));
    watch({QStringLiteral("C")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("C")) > 10; })) << sim.process.log();
    ASSERT_TRUE(c->StopController());
    const qint64 kept = number(QStringLiteral("C"));

    ASSERT_NO_FATAL_FAILURE(setBody(QStringLiteral("MAIN"), "C := C + 2;"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    QString why;
    ASSERT_TRUE(c->CanOnlineChange(&why)) << why.toStdString();
    ASSERT_TRUE(c->OnlineChange()) << sim.process.log();
    EXPECT_EQ(sim.process.countInLog("SRV: 515"), 1u) << "the image went as an online change";
    EXPECT_FALSE(c->IsProgramChanged());
    EXPECT_EQ(c->ReadListSize(), 1);
    EXPECT_EQ(number(QStringLiteral("C")), kept);
    ASSERT_EQ(stepCycles(5), 5);
    EXPECT_EQ(number(QStringLiteral("C")), kept + 10);
    ASSERT_TRUE(c->RunController());
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("C")) > kept + 20; }));
    c->GoOffline();

    ASSERT_TRUE(sim.restart()) << sim.process.log();
    useSimulatorPort();
    ASSERT_NO_FATAL_FAILURE(simulate([] { return true; }));
    ASSERT_TRUE(c->StopController());
    const qint64 booted = number(QStringLiteral("C"));
    ASSERT_EQ(stepCycles(3), 3);
    EXPECT_EQ(number(QStringLiteral("C")), booted + 6) << "the boot project counts by 2";
}

// Changes of the layout or the task set against a running counter: a new
// variable goes in with its declared value; a retyped variable or a new
// task is refused with the message before anything is sent, and the old
// program runs on.
struct LayoutChange {
    const char* what;
    std::function<void(StOnline&)> edit;
    const char* refusal;  // null: the change goes in
};

class StLayoutChange : public StOnline, public ::testing::WithParamInterface<LayoutChange> {};

void PrintTo(const LayoutChange& k, std::ostream* out)
{
    *out << k.what;
}

const LayoutChange kLayoutChanges[] = {
    {"VariableAdded",
     [](StOnline& t) {
         t.builder.group(QStringLiteral("GV_More"), QStringLiteral("VAR_GLOBAL D : DINT := 42; END_VAR"));
         t.setBody(QStringLiteral("MAIN"), "C := C + D;");
     },
     nullptr},
    {"TypeOfCChanged",
     [](StOnline& t) {
         CGlobalVarContainer* g = t.st()->GroupMap().value(QStringLiteral("GV_GROUP"));
         g->RemoveVar(QStringLiteral("C"), true);
         int error = 0;
         g->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("C"), QStringLiteral("LINT"), error));
     },
     "类型"},
    {"TaskAdded",
     [](StOnline& t) {
         t.builder.pou(QStringLiteral("PROGRAM AUX"), QString(), vp::PouLang::ST);
         t.setBody(QStringLiteral("AUX"), "C := C + 100;");
         t.builder.task(QStringLiteral("T2"), vp::TaskType::Cyclic, 20000, {QStringLiteral("AUX")});
     },
     "任务"},
};

TEST_P(StLayoutChange, GoesInOrIsRefusedBeforeSending)
{
    const LayoutChange& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(build(kCounter));
    watch({QStringLiteral("C")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(3), 3);
    ASSERT_EQ(number(QStringLiteral("C")), 3);

    k.edit(*this);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const size_t sent = sim.process.countInLog("SRV: 515") + sim.process.countInLog("SRV: 514");
    GeneralOutput out;
    if (!k.refusal) {
        ASSERT_TRUE(c->OnlineChange()) << out.texts.join('\n').toStdString() << sim.process.log();
        watch({QStringLiteral("D")});
        EXPECT_EQ(value(QStringLiteral("D")), QStringLiteral("42")) << "initialised by the change";
        EXPECT_EQ(number(QStringLiteral("C")), 3) << "kept";
        ASSERT_EQ(stepCycles(1), 1);
        EXPECT_EQ(number(QStringLiteral("C")), 45);
        return;
    }
    EXPECT_FALSE(c->CanOnlineChange());
    EXPECT_FALSE(c->OnlineChange());
    EXPECT_TRUE(out.contains(QStringLiteral("请完整下载"))) << out.texts.join('\n').toStdString();
    EXPECT_TRUE(out.contains(text(k.refusal))) << out.texts.join('\n').toStdString();
    EXPECT_EQ(sim.process.countInLog("SRV: 515") + sim.process.countInLog("SRV: 514"), sent) << "nothing sent";
    EXPECT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineSimulator);
    // The old program, with the old places, runs on.
    ASSERT_EQ(c->StepCycles(1), 1);
    c->GoOffline();
}

INSTANTIATE_TEST_SUITE_P(Edits, StLayoutChange, ::testing::ValuesIn(kLayoutChanges),
                         [](const ::testing::TestParamInfo<LayoutChange>& info) { return std::string(info.param.what); });

}  // namespace
