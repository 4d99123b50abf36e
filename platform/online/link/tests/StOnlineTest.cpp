// Projects of ST POUs, compiled and linked by the project compile with the
// shipped standard library (the build's Library folder), on the real
// SoftPlcHost on 127.0.0.1 through the online container over ControllerLink:
// variables watched at the places of the data layout, written and forced,
// cycles stepped one by one, ST lines debugged, bodies changed online, and
// online changes refused where the data area would not fit the new program.

#include "LinkTestSupport.h"

#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>
#include <online/Services.h>
#include <online/link/CtlLinkBackend.h>

#include <base/Bytes.h>
#include <ctllink/ControllerLink.h>
#include <ctlproto/Protocol.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>
#include <xcg/XcgApi.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using linktest::waitFor;
using vp::test::GeneralOutput;

struct Pou {
    const char* declaration;
    const char* body;
};

struct Task {
    const char* name;
    int intervalMs;
    std::vector<const char*> programs;
};

// Globals (group "GV_Group"), POUs in order and the tasks.
struct Project {
    const char* globals;
    std::vector<Pou> pous;
    std::vector<Task> tasks = {{"T1", 10, {"MAIN"}}};
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A project "Demo" in a temporary folder, compiled for the simulator by the
// compile container; the online container over the real link, its
// addresses from the data layout, the program identity and the memory image
// from the compile container; SoftPlcHost in a folder of its own.
class StOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        vp::test::registerStubPouClasses(false);
        options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
        CAppGlobalFunc::SetProjectFileDir(dir.path());
        CAppGlobalFunc::SetProjectFilePath(dir.filePath(QStringLiteral("Demo.vpj")));
        st()->SetBaseCplContainer(&cpl);
        st()->SetBaseLibContainer(&libs);
        libs.InitContainer(0, {}, 0);
        ASSERT_TRUE(libs.AddLib({QStringLiteral("Standard.vlk")}));
        compileOutput = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                         [this](CDisplayInfo& info) {
                                             const CError* e = info.getCError();
                                             if (e && !e->IsWarning())
                                                 errors << e->GetErrorContent();
                                         });

        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(vp::online::ctlLinkFactory());
        COnlineContainer::SetAddressBuilder({});
        COnlineContainer::SetImageIdentitySource([this](quint32& id) {
            id = cpl.LastImageIdentity();
            return id != 0;
        });
        COnlineContainer::SetCompiledImageSource([this](vp::online::CompiledImage& out, QString& why) {
            if (!cpl.LastMemorySections(out.image, out.taskList, out.ioDescription, out.programInfo, out.ioConfig)) {
                why = QStringLiteral("没有编译");
                return false;
            }
            out.identity = cpl.LastImageIdentity();
            out.onlineChange = cpl.LastLinkAllowsOnlineChange();
            out.baseIdentity = cpl.LastBaseIdentity();
            out.taskUpdates = cpl.LastTaskUpdateCodes();
            out.refusal = cpl.LastOnlineChangeRefusal();
            return true;
        });
        c = COnlineContainer::GetInstance();
        st()->SetBaseOnlineContainer(c);
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CAppGlobalFunc::SetDownloadProjectFlag(0);
        CAppGlobalFunc::SetSimDownloadProjectFlag(0);
        ASSERT_TRUE(sim.start()) << sim.process.log();
        useSimulatorPort();
        c->SetConnectTimeOut(5000);
    }
    void TearDown() override
    {
        linktest::releaseOnline();
        QObject::disconnect(compileOutput);
        libs.ClosePrj();
        st()->SetBaseLibContainer(nullptr);
        st()->SetBaseCplContainer(nullptr);
        for (CPOU* p : st()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CGlobalFunc::SetOptionsInfo(nullptr);
    }

    CStation* st() { return builder.station(); }
    void useSimulatorPort()
    {
        st()->SimulationPort() = sim.port;
        st()->CommDefaults().address = 0x7F000001;
        st()->CommDefaults().port = sim.port;
    }

    // Enters the project's globals, POUs and tasks.
    void define(const Project& p)
    {
        if (p.globals && *p.globals)
            builder.group(QStringLiteral("GV_Group"), text(p.globals));
        for (const Pou& pou : p.pous) {
            builder.pou(text(pou.declaration), QString(), vp::PouLang::ST);
            setBody(st()->POUs().InOrder().last()->GetPOUName(), pou.body);
        }
        for (const Task& t : p.tasks) {
            QStringList programs;
            for (const char* name : t.programs)
                programs << text(name);
            builder.task(text(t.name), vp::TaskType::Cyclic, t.intervalMs * 1000, programs);
        }
        ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    }
    void setBody(const QString& pou, const char* body)
    {
        auto* st = qobject_cast<CSTPOU*>(this->st()->POUs().Lookup(pou));
        ASSERT_NE(st, nullptr) << pou.toStdString();
        st->setSTCode(text(body));
    }
    // Compiles for the simulator (a debug compile when asked); the outputs
    // are then Demo.vp, Demo.iec, Demo.tmp and Demo.map in the folder.
    bool compile(bool debug = false)
    {
        errors.clear();
        st()->SetIsDebugMode(debug);
        return cpl.CPLProjectCompile(st(), 0, true);
    }
    void build(const Project& p, bool debug = false)
    {
        ASSERT_NO_FATAL_FAILURE(define(p));
        ASSERT_TRUE(compile(debug)) << errors.join('\n').toStdString();
    }

    // A variable by its path: a global, or "PROGRAM.VAR", either followed by
    // members and elements (".X", "[3]").
    CBaseDB* var(const QString& path)
    {
        const int cut = path.indexOf(QRegularExpression(QStringLiteral("[.\\[]")));
        const QString head = cut < 0 ? path : path.left(cut);
        QString rest = cut < 0 ? QString() : path.mid(cut);
        CBaseDB* v = nullptr;
        if (CGlobalVarContainer* prg = st()->GetDBContainer().LookupPRGVarContainer(head)) {
            const int next = rest.indexOf(QRegularExpression(QStringLiteral("[.\\[]")), 1);
            const QString name = rest.mid(1, next < 0 ? -1 : next - 1);
            rest = next < 0 ? QString() : rest.mid(next);
            v = prg->FindVarByName(name);
        } else if (CGlobalVarContainer* g = st()->GroupMap().value(QStringLiteral("GV_GROUP"))) {
            v = g->FindVarByName(head);
        }
        if (v && !rest.isEmpty()) {
            CBaseDB* m = nullptr;
            v = vp::lookupMemberPath(v, rest, m) ? m : nullptr;
        }
        EXPECT_NE(v, nullptr) << "no variable " << path.toStdString();
        return v;
    }
    void watch(CBaseDB* v)
    {
        if (!v)
            return;
        v->SetOnlineRefNum(1);
        CAppGlobalFunc::AddOnlineVars2MonitorList(v);
    }
    void watch(const QStringList& paths)
    {
        for (const QString& p : paths)
            watch(var(p));
        c->RebuildReadList();
    }
    // The online text of a watched variable after one more read ("<none>"
    // when the read failed).
    QString value(CBaseDB* v)
    {
        if (!v || !c->RefreshOnlineValues())
            return QStringLiteral("<none>");
        return v->GetOnlineValue();
    }
    QString value(const QString& path) { return value(var(path)); }
    qint64 number(const QString& path)
    {
        bool ok = false;
        const qint64 n = value(path).toLongLong(&ok);
        return ok ? n : LLONG_MIN;
    }

    // Simulation: connected (1), downloaded by `download`, online (2).
    void simulate(const std::function<bool()>& download) { linktest::simulate(c, sim, download); }
    void simulateMemoryDownload()
    {
        simulate([&] { return c->DownloadProjectToMemory(); });
    }

    // Runs n cycles of every task of the stopped program; the task cycles
    // that ran, -1 on failure.
    int stepCycles(quint16 n) { return c->StepCycles(n); }
    int taskCount() { return st()->Tasks().GetTaskList().size(); }

    // Halted at pou:line within ms (the call stack read anew each time).
    bool haltedAt(const QString& pou, int line, int ms = 1000)
    {
        return waitFor(
            [&] {
                if (!c->ReadCallStack())
                    return false;
                const CBreakPoint* at = st()->GetCurrentExeBP();
                return at && at->GetPouName().compare(pou, Qt::CaseInsensitive) == 0 && at->GetLineNum() == quint16(line);
            },
            ms);
    }
    std::string where()
    {
        const CBreakPoint* at = st()->GetCurrentExeBP();
        std::string s = at ? at->GetPouName().toStdString() + ":" + std::to_string(qint16(at->GetLineNum())) : "running";
        for (const tagCallStackEntry& e : CAppGlobalFunc::GetCallStackEntries())
            s += " [" + e.pouName.toStdString() + ":" + std::to_string(qint16(e.line)) + " " +
                 e.instanceName.toStdString() + "]";
        return s;
    }

    vp::test::ProjectBuilder builder;
    CCplContainer cpl{builder.station()};
    CLibContainer libs;
    COptionsInfo* options = nullptr;
    QStringList errors;
    QMetaObject::Connection compileOutput;
    QTemporaryDir dir;
    COnlineContainer* c = nullptr;
    linktest::Simulator sim;
};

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
        QThread::msleep(200);
        EXPECT_GT(number(QStringLiteral("C")), first);
        ASSERT_TRUE(c->StopController());
        const qint64 stopped = number(QStringLiteral("C"));
        ASSERT_EQ(stepCycles(10), 10);
        EXPECT_EQ(number(QStringLiteral("C")), stopped + 10);
        EXPECT_EQ(c->GoOffline(), 1);
        EXPECT_EQ(c->GetOnlineState(), 0);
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

}  // namespace
