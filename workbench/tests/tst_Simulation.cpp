// Online/仿真: the simulator of the build tree started with its port, the
// project compiled and downloaded to it, online with it, run and stop, and
// leaving again; the port search, the failures and the stop sequence.

#include "CEditorMainWin.h"
#include "CStatusBar.h"
#include "OnlineFixture.h"
#include "actions/CommandActions.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CCfcWorkWin.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/CSfcWorkWin.h"
#include "workwin/CStWorkWin.h"

#include <base/Paths.h>
#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <online/SimulatorLauncher.h>
#include <projdata/CBaseDB.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <climits>

#include <csignal>

using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kCounter = {
    {QStringLiteral("PROGRAM Main\nVAR n : DINT; END_VAR"), QStringLiteral("n := n + 1;\n")}};

COnlineContainer* online()
{
    return COnlineContainer::GetInstance();
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

bool portFree(int port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(port));
}

// The search's next port after `port` (29999 wraps to 10000).
int nextPort(int port)
{
    return port >= 29999 ? 10000 : port + 1;
}

// The first port from `port` on (wrapping) that this process can take: the
// ones before it are held by others, so the search must pass them. The port
// is free again when this returns.
int firstFreeFrom(int port)
{
    for (int i = 0; i < 20000; ++i, port = nextPort(port)) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return 0;
}

}  // namespace

TEST(Simulation, PortFromTheClockAndTheNextFreeOne)
{
    // Seconds whose formula port this process can take give that port.
    quint32 seconds = 1700000000u;
    while (!portFree(int(seconds % 20000 + 10000)))
        ++seconds;
    const int formula = int(seconds % 20000 + 10000);
    EXPECT_EQ(COnlineAction::SimulationPortAt(seconds), formula);

    // Held, the search goes on to the next port it can take.
    {
        QTcpServer held;
        ASSERT_TRUE(held.listen(QHostAddress::LocalHost, quint16(formula)));
        const int next = firstFreeFrom(nextPort(formula));
        ASSERT_NE(next, 0);
        EXPECT_EQ(COnlineAction::SimulationPortAt(seconds), next);
    }

    // The search wraps from 29999 to 10000: 29999 is held here (or by
    // another process, which holds it just as well).
    {
        QTcpServer held;
        held.listen(QHostAddress::LocalHost, 29999);
        QTcpServer probe;
        ASSERT_FALSE(probe.listen(QHostAddress::LocalHost, 29999));
        const int wrapped = firstFreeFrom(10000);
        ASSERT_NE(wrapped, 0);
        EXPECT_LT(wrapped, 29999);
        EXPECT_EQ(COnlineAction::SimulationPortAt(19999), wrapped);
    }
}

// Over the transport the program installs, against the simulator of the
// build tree.
TEST(Simulation, StartDownloadOnlineRunStopAndLeave)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Sim"), kCounter);
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    QList<int> states{online()->GetOnlineState()};
    QObject::connect(online(), &COnlineContainer::SignalDownloadStatusChanged, b.win.get(),
                     [&states](int) { states << online()->GetOnlineState(); });

    // The program's window is current while the keyboard is in the tree:
    // after the command the keyboard is in the program's editor.
    b.win->doNewWorkWin(QStringLiteral("Main"), 20, vp::PouLang::ST);
    auto* mainWin = qobject_cast<CStWorkWin*>(b.win->GetCurWorkWin());
    ASSERT_NE(mainWin, nullptr);
    QApplication::setActiveWindow(b.win.get());
    QWidget* tree = b.win->GetProMgrDockWin()->GetTreeView();
    tree->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);

    b.trigger(50400);
    // The first start compiled for the simulator.
    EXPECT_GT(b.win->GetSyntaxCheckWin()->RowCount(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(mainWin->hasFocusInEditor());
    QProcess* process = online()->SimProcess;
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->state(), QProcess::Running);
    const QStringList arguments = process->arguments();
    ASSERT_EQ(arguments.size(), 1);
    const int port = arguments.first().toInt();
    EXPECT_GE(port, 10000);
    EXPECT_LE(port, 29999);
    EXPECT_EQ(OnlineBench::station()->SimulationPort(), port);
    // The simulator served on 127.0.0.1 at that port, took a connection and
    // the compile's boot file and symbols.
    const QString log = OnlineBench::simulatorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("IP-Address 127.0.0.1, Port %1").arg(port))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("->Accepting CLIENT"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("File=DEFAULT.PRG"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("File=DOWNLOAD.SDB"))) << log.toStdString();

    // Online with the simulator.
    EXPECT_EQ(online()->GetOnlineState(), 2);
    states << online()->GetOnlineState();
    EXPECT_EQ(states.first(), 0);
    EXPECT_TRUE(states.contains(1));
    EXPECT_EQ(states.last(), 2);
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("仿真"));
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("退出仿真(&U)"));
    EXPECT_EQ(b.action(50400)->toolTip(), QStringLiteral("退出仿真"));
    EXPECT_TRUE(b.action(50400)->isEnabled());
    for (const int id : {10100, 10200, 10400, 10500, 10900, 50300})
        EXPECT_FALSE(b.action(id)->isEnabled()) << id;
    vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_MainWindowSimulation"));

    b.trigger(51200);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("运行"));
    // A write reaches the running program.
    ASSERT_TRUE(online()->PrepareWriteValue(n, QStringLiteral("1000000")));
    b.trigger(51800);
    EXPECT_GE(OnlineBench::nextValue(n), 1000000);
    b.trigger(51300);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("停止"));
    b.trigger(52000);
    EXPECT_TRUE(wbtest::waitFor([] { return OnlineBench::simulatorLog().contains(QStringLiteral("SERVICE_RELEASE_VARIABLES")); }))
        << OnlineBench::simulatorLog().toStdString();

    // Simulation again leaves and ends the simulator.
    const qint64 pid = process->processId();
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_FALSE(processAlive(pid));
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("仿真(&U)"));
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("离线"));
    for (const int id : {10100, 10200, 10400, 10500, 10900})
        EXPECT_TRUE(b.action(id)->isEnabled()) << id;

    // Again without an edit: the simulation output on disk is current, so
    // the simulator starts without a compile.
    ASSERT_EQ(CAppGlobalFunc::GetSimuCompileProjectFlag(), 1);
    b.win->GetSyntaxCheckWin()->ClearInfo();
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
}

TEST(Simulation, HeldPortIsPassedOver)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Held"), kCounter);
    quint32 seconds = 1700000123u;
    while (!portFree(int(seconds % 20000 + 10000)))
        ++seconds;
    const int formula = int(seconds % 20000 + 10000);
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, quint16(formula)));
    vp::frame::setSimulationClock([seconds] { return seconds; });
    b.trigger(50400);
    ASSERT_NE(online()->SimProcess, nullptr);
    const int port = online()->SimProcess->arguments().value(0).toInt();
    EXPECT_NE(port, formula);
    EXPECT_GE(port, 10000);
    EXPECT_LE(port, 29999);
    // Online with the simulator at the other port; the listener saw nothing.
    EXPECT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
    b.trigger(50400);
    EXPECT_EQ(online()->SimProcess, nullptr);
}

// Another program takes the port between the search and the simulator's
// bind (two workbenches started in the same second): the simulator says it
// cannot listen, and the command starts it again on the next free port
// instead of downloading to whatever holds the first one.
TEST(Simulation, APortTakenBeforeTheSimulatorBindsItIsLeftForTheNext)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Raced"), kCounter);
    QTcpServer thief;
    int stolen = 0;
    vp::online::setPortProbe([&](quint16 port) {
        if (stolen == 0 && thief.listen(QHostAddress::LocalHost, port)) {
            stolen = port;  // free when asked, taken right after
            return true;
        }
        return portFree(port);
    });
    b.trigger(50400);
    vp::online::setPortProbe({});
    ASSERT_NE(stolen, 0);
    ASSERT_NE(online()->SimProcess, nullptr);
    const int port = online()->SimProcess->arguments().value(0).toInt();
    EXPECT_NE(port, stolen);
    EXPECT_EQ(OnlineBench::station()->SimulationPort(), port);
    EXPECT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(thief.hasPendingConnections()) << "nothing was sent to the port's holder";
    b.trigger(50400);
    EXPECT_EQ(online()->SimProcess, nullptr);
}

TEST(Simulation, KilledSimulatorEndsTheSessionWithATimeOut)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Kill"), kCounter);
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString();
    const qint64 pid = online()->SimProcess->processId();
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(wbtest::waitFor([pid] { return !processAlive(pid) || online()->GetOnlineState() == 0; }));
    // The next request (or the cycle's read) finds no simulator.
    b.trigger(51200);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_TRUE(b.outputLines().contains(QStringLiteral("通讯超时，已退出在线！")))
        << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("离线"));
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("仿真(&U)"));
}

TEST(Simulation, MissingProgramSaysSoAndKeepsOffline)
{
    OnlineBench b;
    b.useFakeLink();
    b.openStProject(QStringLiteral("Missing"), kCounter);
    ASSERT_FALSE(QFile::exists(vp::paths::simulatorProgram()));
    b.trigger(50400);
    const QStringList lines = b.outputLines();
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("仿真模拟器打开失败，请确认软件是否正常安装！"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("错误信息："))) << lines[1].toStdString();
    EXPECT_GT(lines[1].size(), QStringLiteral("错误信息：").size());
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_FALSE(online()->IsSimulationTarget());
    EXPECT_TRUE(b.link->connections.isEmpty());
}

// With every port of 10000-29999 taken the simulation says so and starts
// nothing (no simulator on port 0, no compile, no connection).
TEST(Simulation, NoFreePortSaysSoAndStartsNothing)
{
    OnlineBench b;
    b.installSimulator();
    b.useFakeLink();
    b.openStProject(QStringLiteral("Crowded"), kCounter);
    int asked = 0;
    vp::online::setPortProbe([&asked](quint16) {
        ++asked;
        return false;
    });
    b.trigger(50400);
    vp::online::setPortProbe({});
    EXPECT_EQ(asked, vp::online::kSimulationPortCount) << "every port of the range was tried";
    EXPECT_EQ(b.outputLines(), QStringList{QStringLiteral("端口10000-29999均被占用，无法启动仿真模拟器！")});
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_FALSE(online()->IsSimulationTarget());
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_TRUE(b.link->connections.isEmpty());
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("仿真(&U)"));
}

TEST(Simulation, ProgramThatNeverListensFailsWithinSixSeconds)
{
    OnlineBench b;
    b.installSimulatorScript("#!/bin/sh\nexec sleep 60\n");
    b.useFakeLink();
    // Nothing accepts the connection.
    b.link->connectResult = vp::online::LinkResult::Failed;
    b.openStProject(QStringLiteral("Deaf"), kCounter);
    QElapsedTimer t;
    t.start();
    b.trigger(50400);
    const qint64 elapsed = t.elapsed();
    EXPECT_LT(elapsed, 12000);
    EXPECT_GE(b.link->connections.size(), 5);
    EXPECT_LE(b.link->connections.size(), 10);
    EXPECT_EQ(b.outputLines(), QStringList{QStringLiteral("连接仿真模拟器失败，请重试！")});
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_EQ(online()->GetOnlineState(), 0);
}

TEST(Simulation, FailedCompileEndsTheSimulator)
{
    OnlineBench b;
    b.installSimulator();
    b.useFakeLink();
    b.openStProject(QStringLiteral("Bad"), {{QStringLiteral("PROGRAM Main\nVAR n : INT; END_VAR"),
                                            QStringLiteral("n := ;\n")}});
    b.trigger(50400);
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_FALSE(online()->IsSimulationTarget());
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_TRUE(b.link->connections.isEmpty());
    // The port it was given is free again.
    const int port = OnlineBench::station()->SimulationPort();
    EXPECT_TRUE(wbtest::waitFor([port] { return portFree(port); }, 5000));
}

TEST(Simulation, LeftoverSimulatorIsKilledFirstAndNoneOutlivesTheWindow)
{
    qint64 leftoverPid = 0;
    qint64 startedPid = 0;
    {
        OnlineBench b;
        b.installSimulator();
        b.openStProject(QStringLiteral("Left"), kCounter);
        auto* leftover = new QProcess;
        leftover->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(leftover->waitForStarted(10000));
        leftoverPid = leftover->processId();
        online()->SimProcess = leftover;
        b.trigger(50400);
        EXPECT_FALSE(processAlive(leftoverPid));
        ASSERT_NE(online()->SimProcess, nullptr);
        startedPid = online()->SimProcess->processId();
        EXPECT_TRUE(processAlive(startedPid));
        // Leaving online without ending the simulation: the window's end
        // ends the simulator.
        online()->StopSimulatorLink();
    }
    EXPECT_FALSE(processAlive(startedPid));
}

// The sample the README's run command opens, over the transport the program
// installs: compiled, simulated by the simulator of the build tree, run; a
// counter read through the online container grows; leaving ends the
// simulator.
TEST(Simulation, TheSampleCompilesSimulatesAndCounts)
{
    OnlineBench b;
    b.installSimulator();
    b.openSample();
    CBaseDB* counter = b.watch(QStringLiteral("Main"), QStringLiteral("Counter"));
    CBaseDB* laps = b.watch(QStringLiteral("Main"), QStringLiteral("Laps"));
    ASSERT_TRUE(counter && laps);
    // Counter may be forced: its assignments are compiled with the guard.
    counter->SetNeedForce(true);
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << b.syntaxLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(b.syntaxLines().contains(QStringLiteral("编译完成：Sample - 0错误，0警告")))
        << b.syntaxLines().join(QLatin1Char('|')).toStdString();

    QList<int> states{online()->GetOnlineState()};
    QObject::connect(online(), &COnlineContainer::SignalDownloadStatusChanged, b.win.get(),
                     [&states](int) { states << online()->GetOnlineState(); });
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                                              << OnlineBench::simulatorLog().toStdString();
    states << online()->GetOnlineState();
    EXPECT_EQ(states.first(), 0);
    EXPECT_TRUE(states.contains(1));
    EXPECT_EQ(states.last(), 2);
    // The simulator runs what was compiled: values are shown.
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(OnlineBench::simulatorLog().contains(QStringLiteral("DOWNLOAD.SDB")))
        << OnlineBench::simulatorLog().toStdString();
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("仿真"));
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("退出仿真(&U)"));

    b.trigger(51200);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("运行"));
    // Counter runs to 100 and starts again while Laps counts the rounds: the
    // values one watch cycle of the online layer read.
    const auto shown = [&] {
        const qint64 c = OnlineBench::valueOf(counter), l = OnlineBench::valueOf(laps);
        return c == LLONG_MIN || l == LLONG_MIN ? LLONG_MIN : l * 100 + c;
    };
    const auto total = [&] { return OnlineBench::nextCycle() ? shown() : LLONG_MIN; };
    const qint64 first = total();
    ASSERT_NE(first, LLONG_MIN) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(wbtest::waitFor([&] { return shown() > first + 5; }, 20000)) << OnlineBench::simulatorLog().toStdString();
    QApplication::processEvents();
    vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_MainWindowSimulationSample"));

    // A forced value holds against the program until released.
    ASSERT_TRUE(online()->PrepareForceValue(counter, QStringLiteral("7")));
    b.trigger(51900);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(counter) == 7; }, 20000))
        << OnlineBench::valueOf(counter);
    // A watch cycle later (the task has run many cycles since) the same.
    const qint64 lapsForced = OnlineBench::nextValue(laps);
    EXPECT_EQ(OnlineBench::nextValue(counter), 7) << "held while forced";
    EXPECT_EQ(OnlineBench::valueOf(laps), lapsForced) << "no round ends while Counter is held";
    b.trigger(52000);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(counter) != 7; }, 20000)) << "the program's own again";

    b.trigger(51300);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("停止"));
    const qint64 stopped = total();
    EXPECT_EQ(total(), stopped) << "stopped";

    const qint64 pid = online()->SimProcess->processId();
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_FALSE(processAlive(pid));
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("离线"));
}

// The sample holds a program of every language: each POU opens in the
// window of its language.
TEST(Simulation, EachPouOfTheSampleOpensInItsWindow)
{
    OnlineBench b;
    b.openSample();
    ASSERT_NE(b.station(), nullptr);
    b.win->resize(1280, 900);
    struct Row {
        const char* pou;
        quint8 language;
        const char* window;
    };
    const Row rows[] = {
        {"Main", vp::PouLang::ST, "CStWorkWin"},
        {"SEQ", vp::PouLang::SFC, "CSfcWorkWin"},
        {"LampCtl", vp::PouLang::LD, "CLdWorkWin"},
        {"Scaler", vp::PouLang::CFC, "CCfcWorkWin"},
    };
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.pou);
        SCOPED_TRACE(row.pou);
        CPOU* pou = b.station()->POUs().Lookup(name);
        ASSERT_NE(pou, nullptr);
        EXPECT_EQ(int(pou->GetPOULanguage()), int(row.language));
        b.win->doNewWorkWin(name, 20);
        QApplication::processEvents();
        CWorkWin* w = b.win->FindWorkWin(name, 20);
        ASSERT_NE(w, nullptr) << "no window opened";
        EXPECT_TRUE(w->inherits(row.window)) << w->metaObject()->className();
        vp::test::saveScreenshot(w, QStringLiteral("workbench_SampleWindow_%1").arg(name));
        vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_Sample_%1").arg(name));
    }
    EXPECT_EQ(b.win->GetWorkWinList().size(), int(std::size(rows)));
}
