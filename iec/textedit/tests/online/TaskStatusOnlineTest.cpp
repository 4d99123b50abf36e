// The diagnosis variables of a task, watched through the online container
// like any other variable, on the real SoftPlcHost: they show the fields of
// the status record the runtime writes after every cycle of the task.

#include "StOnlineFixture.h"

#include <projdata/CDisplayInfo.h>

#include <map>

namespace {

using namespace sttest;

class TaskStatusOnline : public StOnline {
public:
    // The task T1's diagnosis variables and the named globals, watched.
    void watchStatus(const QStringList& globals)
    {
        watched.clear();
        for (const char* field : kFields)
            watched.append({field, var(QStringLiteral("T1_") + QLatin1String(field))});
        for (const QString& g : globals)
            watched.append({g.toStdString(), var(g)});
        QList<CBaseDB*> vars;
        for (const auto& w : qAsConst(watched))
            vars << w.second;
        watch(vars);
    }
    // One read of everything watched: field (or global) -> number.
    std::map<std::string, qint64> read()
    {
        std::map<std::string, qint64> out;
        if (!c->RefreshOnlineValues())
            return out;
        for (const auto& [name, v] : qAsConst(watched))
            out[name] = v ? number(v->GetOnlineValue()) : LLONG_MIN;
        return out;
    }
    static qint64 number(const QString& text)
    {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? n : LLONG_MIN;
    }
    static std::string show(const std::map<std::string, qint64>& values)
    {
        std::string s;
        for (const auto& [name, value] : values)
            s += name + "=" + std::to_string(value) + " ";
        return s;
    }

    QList<std::pair<std::string, CBaseDB*>> watched;
    static constexpr const char* kFields[] = {"Status", "Reaction", "Count",   "Cycle",
                                              "MinCycle", "MaxCycle", "SumCycle"};
};

// Running: status 0 (running), reaction 1 (continue), a count that grows,
// cycle times of at least 1 ms with min <= last <= max and their sum.
// Stopped: status 1 and as many executed cycles as the program counted;
// stepped cycles count too.
TEST_F(TaskStatusOnline, RunningStoppedAndSteppedTaskShowsItsRecord)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}}));
    watchStatus({QStringLiteral("C")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(c->ReadListSize(), int(std::size(kFields)) + 1);
    ASSERT_TRUE(c->RunController());

    std::map<std::string, qint64> v;
    ASSERT_TRUE(waitFor([&] { return (v = read())["Count"] > 5; })) << show(v) << sim.process.log();
    EXPECT_EQ(v["Status"], 0) << show(v);
    EXPECT_EQ(v["Reaction"], 1) << show(v);
    EXPECT_GE(v["MinCycle"], 1) << show(v);
    EXPECT_LE(v["MinCycle"], v["Cycle"]) << show(v);
    EXPECT_LE(v["Cycle"], v["MaxCycle"]) << show(v);
    EXPECT_GE(v["SumCycle"], v["Count"] * v["MinCycle"]) << show(v);
    EXPECT_LE(v["SumCycle"], v["Count"] * v["MaxCycle"]) << show(v);
    const qint64 earlier = v["Count"];
    std::map<std::string, qint64> later;
    EXPECT_TRUE(waitFor([&] { return (later = read())["Count"] > earlier + 5; })) << show(later);
    EXPECT_GT(later["SumCycle"], v["SumCycle"]) << show(later);
    EXPECT_LE(later["MinCycle"], v["MinCycle"]) << show(later);
    EXPECT_GE(later["MaxCycle"], v["MaxCycle"]) << show(later);

    ASSERT_TRUE(c->StopController());
    EXPECT_TRUE(waitFor([&] { return (v = read())["Status"] == 1; })) << show(v);
    EXPECT_EQ(v["Count"], v["C"]) << "one executed cycle per count: " << show(v);
    ASSERT_EQ(stepCycles(5), 5);
    const std::map<std::string, qint64> stepped = read();
    EXPECT_EQ(stepped.at("Count"), v["Count"] + 5) << show(stepped);
    EXPECT_EQ(stepped.at("C"), stepped.at("Count")) << show(stepped);
}

// An index out of range without the array protection: the task stops with
// exception 257; its status reads 7 (exception) with the reaction the
// runtime chose, and the faulting cycle is no executed cycle.
TEST_F(TaskStatusOnline, FaultShowsTheExceptionStatus)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; BEFORE : INT; END_VAR",
                                   {{"PROGRAM MAIN", "BEFORE := BEFORE + 1;\nA[I] := 7;"}}}));
    watchStatus({QStringLiteral("BEFORE")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    std::map<std::string, qint64> v;
    EXPECT_TRUE(waitFor([&] { return (v = read())["Status"] == 7; })) << show(v) << sim.process.log();
    EXPECT_TRUE(sim.process.waitForLog("exception 257 in POU")) << sim.process.log();
    EXPECT_EQ(v["Reaction"], 2) << "the simulator's answer: suspend the task; " << show(v);
    EXPECT_GE(v["BEFORE"], 1) << show(v);
    EXPECT_EQ(v["Count"], 0) << "no cycle completed: " << show(v);
}

// The container's own look at the records: every task with its status and
// completed cycles (a faulting cycle is none), and, when the program stops
// because of it, one line in the output window that names the task.
TEST_F(TaskStatusOnline, AFaultIsReadFromTheRecordAndReportedWhenTheProgramStops)
{
    ASSERT_NO_FATAL_FAILURE(build({"VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; BEFORE : INT; END_VAR",
                                   {{"PROGRAM MAIN", "BEFORE := BEFORE + 1;\nA[I] := 7;"}}}));
    watchStatus({QStringLiteral("BEFORE")});
    QStringList output;
    QObject receiver;
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow, &receiver,
                     [&](CDisplayInfo& info) { output << info.getDispalyMsg(); });
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    QList<vp::online::TaskState> states;
    ASSERT_TRUE(c->ReadTaskStates(states));
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).task, QStringLiteral("T1"));
    EXPECT_FALSE(states.at(0).faulted()) << states.at(0).status;
    EXPECT_EQ(states.at(0).cycles, 0u);

    ASSERT_TRUE(c->RunController());
    const QString line = QStringLiteral("任务'T1'异常停止：程序执行异常（状态7）");
    EXPECT_TRUE(waitFor([&] {
        c->RefreshOnlineValues();
        return output.contains(line);
    })) << output.join('|').toStdString() << sim.process.log();
    EXPECT_EQ(output.count(line), 1);
    ASSERT_TRUE(c->ReadTaskStates(states));
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states.at(0).faulted());
    EXPECT_EQ(states.at(0).status, 7);
    EXPECT_EQ(states.at(0).cycles, 0u) << "no cycle ran to its end";
    // The watched values go on being read after the records were.
    EXPECT_GE(read()["BEFORE"], 1);
}

}  // namespace
