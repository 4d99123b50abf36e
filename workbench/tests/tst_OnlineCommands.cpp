// Download (50000) and Online (50300) to the controller at the station's
// address, the menus and status bar online, the access texts, resets and
// their interface lock, and the commands that need a connection.

#include "CEditorMainWin.h"
#include "CStatusBar.h"
#include "OnlineFixture.h"
#include "QRecentMenu.h"
#include "SimTestSupport.h"
#include "actions/CommandActions.h"
#include "docks/DockWindows.h"

#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <climits>

using wbtest::ControllerHost;
using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kCounter = {
    {QStringLiteral("PROGRAM Main\nVAR n : DINT; END_VAR"), QStringLiteral("n := n + 1;\n")}};

const QList<int> kOfflineOnly = {10100, 10200, 10400, 10500, 10900, 31300, 31400};
// Every command that stays off while online (those the menus offer).
const QList<int> kOfflineOnlyAll = {10100, 10200, 10400, 10500, 10800, 10900, 30700, 31300, 31400, 31000, 30820};
const QString kAccepted = QStringLiteral("->Accepting CLIENT");

COnlineContainer* online()
{
    return COnlineContainer::GetInstance();
}

QStringList syntaxTexts(CEditorMainWin* win)
{
    QStringList texts;
    CSyntaxCheckWin* syntax = win->GetSyntaxCheckWin();
    for (int i = 0; i < syntax->RowCount(); ++i)
        texts << syntax->RowText(i);
    return texts;
}

// A compiled project whose controller is 127.0.0.1 (outputs in place).
void compiledProject(OnlineBench& b, const QString& name)
{
    const QString file = b.openStProject(name, kCounter);
    OnlineBench::station()->CommDefaults().address = 0x7F000001u;
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    const QString stem = file.left(file.size() - 4);
    wbtest::writeFile(stem + QStringLiteral(".vp"), vp::test::intactBootFile());
    wbtest::writeFile(stem + QStringLiteral(".iec"), QByteArray("symbols"));
}

}  // namespace

// SoftPlcHost of the build tree serves as the controller at 127.0.0.1 over
// the transport the program installs.
TEST(OnlineCommands, UncompiledDownloadAndOnlineSayWhyAndSendNothing)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openStProject(QStringLiteral("Raw"), kCounter);
    controller.useForStation();
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    const int accepted = controller.count(kAccepted);
    b.trigger(50000);
    EXPECT_TRUE(syntaxTexts(b.win.get()).contains(QStringLiteral("工程编辑结束后未编译,请重新编译!")));
    b.trigger(50300);
    EXPECT_TRUE(syntaxTexts(b.win.get()).contains(QStringLiteral("工程编辑结束后未重新编译,无法直接在线!")));
    EXPECT_EQ(online()->GetOnlineState(), 0);
    // A connection would have been accepted by now.
    QThread::msleep(300);
    EXPECT_EQ(controller.count(kAccepted), accepted) << controller.log().toStdString();
    EXPECT_FALSE(controller.log().contains(QStringLiteral("FILE_WRITE"))) << controller.log().toStdString();
}

TEST(OnlineCommands, DownloadOnlineAndLeave)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openStProject(QStringLiteral("Ctl"), kCounter);
    controller.useForStation();
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    b.trigger(50000);
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1)
        << b.outputLines().join(QLatin1Char('|')).toStdString() << controller.log().toStdString();
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("File=DOWNLOAD.SDB"))) << controller.log().toStdString();
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_TRUE(b.action(50300)->isEnabled());
    EXPECT_TRUE(b.action(50000)->isEnabled());

    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("在线"));
    EXPECT_EQ(b.win->GetStatusBar()->controllerIpField()->text(), QStringLiteral("当前控制器IP：127.0.0.1"));
    EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), QStringLiteral("读写"));
    EXPECT_EQ(b.action(50300)->text(), QStringLiteral("退出在线(&O)"));
    EXPECT_EQ(b.action(50300)->toolTip(), QStringLiteral("退出在线(Ctrl+F8)"));
    int offered = 0;
    for (const int id : kOfflineOnlyAll)
        if (QAction* a = b.action(id)) {
            ++offered;
            EXPECT_FALSE(a->isEnabled()) << id;
        }
    EXPECT_GE(offered, kOfflineOnly.size());
    EXPECT_FALSE(b.win->GetRecentMenu()->menuAction()->isEnabled());
    // The downloaded program runs on the controller.
    b.trigger(51200);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("运行"));
    // The online layer's watch cycle brings the values.
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000)) << controller.log().toStdString();
    // A warm reset: the controller's answer unlocks the interface.
    b.trigger(51400);
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("SERVICE_RESET"))) << controller.log().toStdString();
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
    EXPECT_FALSE(static_cast<COnlineAction*>(b.action(51400))->UnlockTimer()->isActive());
    EXPECT_EQ(online()->GetOnlineState(), 4);
    // Compile changes nothing while online.
    b.win->GetSyntaxCheckWin()->ClearInfo();
    b.trigger(30000);
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);

    // Online again leaves.
    b.trigger(50300);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("离线"));
    EXPECT_EQ(b.win->GetStatusBar()->controllerIpField()->text(), QString());
    EXPECT_EQ(b.action(50300)->text(), QStringLiteral("在线(&O)"));
    for (const int id : kOfflineOnlyAll) {
        if (QAction* a = b.action(id)) {
            EXPECT_TRUE(a->isEnabled()) << id;
        }
    }
    EXPECT_TRUE(b.win->GetRecentMenu()->menuAction()->isEnabled());

    // The access the controller grants: read-only on request, restricted
    // while another programming client is logged in read-only.
    struct Access {
        const char* what;
        int loginMode;
        bool otherReader;
        QString text;
    };
    const Access accesses[] = {{"read-only login", 1, false, QStringLiteral("只读")},
                               {"beside a reader", 6, true, QStringLiteral("受限")},
                               {"alone", 6, false, QStringLiteral("读写")}};
    for (const Access& a : accesses) {
        SCOPED_TRACE(a.what);
        simtest::SimClient reader;
        if (a.otherReader) {
            ASSERT_TRUE(reader.connect(controller.port()));
            // Logged in (1000) read-only (1).
            ASSERT_EQ(reader.login(4, 1), std::make_pair(1000, 1));
        }
        online()->SetLoginMode(a.loginMode);
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), a.text);
        b.trigger(50300);
        EXPECT_EQ(online()->GetOnlineState(), 0);
        // Offline nothing is granted.
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), QString());
    }
}

TEST(OnlineCommands, AccessTexts)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Acc"), kCounter);
    const QList<QPair<int, QString>> cases = {
        {1, QStringLiteral("只读")}, {2, QStringLiteral("受限")}, {6, QStringLiteral("读写")}, {3, QString()}};
    for (const auto& c : cases) {
        emit online()->SignalOnlineAccessStatusBarChange(c.first);
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), c.second) << c.first;
    }
}

TEST(OnlineCommands, ResetLocksUntilTheSignalOrTheTimeOut)
{
    OnlineBench b;
    b.useFakeLink();
    compiledProject(b, QStringLiteral("Rst"));
    b.trigger(50000);
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4);

    // The container's signal unlocks.
    bool lockedDuringReset = false;
    b.link->onRequest = [&](quint16 service) {
        if (service == vp::online::Service::WarmReset)
            lockedDuringReset = CAppGlobalFunc::IsUILocked() && !b.win->isEnabled();
    };
    b.trigger(51400);
    EXPECT_TRUE(lockedDuringReset);
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
    EXPECT_FALSE(static_cast<COnlineAction*>(b.action(51400))->UnlockTimer()->isActive());

    // A reset whose end never comes in time: the time-out unlocks.
    online()->SetConnectTimeOut(300);
    bool unlockedByTimeOut = false;
    b.link->onRequest = [&](quint16 service) {
        if (service == vp::online::Service::ColdReset)
            unlockedByTimeOut = wbtest::waitFor([] { return !CAppGlobalFunc::IsUILocked(); }, 5000);
    };
    b.trigger(51500);
    EXPECT_TRUE(unlockedByTimeOut);
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
}

TEST(OnlineCommands, CommandsThatNeedOrRefuseAConnection)
{
    OnlineBench b;
    b.useFakeLink();
    compiledProject(b, QStringLiteral("Cmd"));
    // Offline: write, force, release all and the forced list send nothing.
    for (const int id : {51800, 51900, 52000, 52100, 51200, 51300})
        b.trigger(id);
    EXPECT_TRUE(b.link->requests.isEmpty());
    // Clear controller works offline over a short connection.
    b.ui.alwaysMessage(QString(), vp::ui::Yes);
    b.trigger(51700);
    EXPECT_TRUE(b.link->services().contains(vp::online::Service::ClearController));
    b.trigger(50000);
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4);
    b.link->clearRecords();
    b.trigger(51700);
    EXPECT_FALSE(b.link->services().contains(vp::online::Service::ClearController));
    b.trigger(52000);
    EXPECT_TRUE(b.link->services().contains(vp::online::Service::ReleaseVariables));
    // SOE: nothing online; offline a failure is reported.
    b.trigger(53100);
    b.trigger(50300);
    b.trigger(53100);
    EXPECT_TRUE(b.outputLines().contains(QStringLiteral("SOE信息读取失败"))) << b.outputLines().join(QLatin1Char('|')).toStdString();
    // Pause keeps no click.
    ASSERT_NE(b.action(53000), nullptr);
    b.link->clearRecords();
    b.action(53000)->setEnabled(true);
    b.trigger(53000);
    EXPECT_TRUE(b.link->requests.isEmpty());
}

// A project compiled and downloaded in one session is recognised in the
// next: the controller's program is the one on disk, so Online shows its
// values without another download.
TEST(OnlineCommands, ADownloadOfAnEarlierSessionIsRecognised)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    QString file;
    QTemporaryDir keep;
    {
        OnlineBench b;
        file = b.openStProject(QStringLiteral("Again"), kCounter);
        controller.useForStation();
        b.trigger(30000);
        ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
        b.trigger(50000);
        ASSERT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1) << b.outputLines().join(QLatin1Char('|')).toStdString();
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 4);
        b.trigger(51200);
        b.trigger(50300);
        // The project folder outlives the session's work folder.
        const QString folder = QFileInfo(file).absolutePath();
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (name != QLatin1String("vp.co"))  // the session's lock
                QFile::copy(QDir(folder).filePath(name), keep.filePath(name));
        file = keep.filePath(QFileInfo(file).fileName());
    }
    OnlineBench b;
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    controller.useForStation();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    // The compile of an unchanged model gives the same program.
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    const int downloads = controller.count(QStringLiteral("File=DEFAULT.PRG"));
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000));
    EXPECT_EQ(controller.count(QStringLiteral("File=DEFAULT.PRG")), downloads) << "nothing downloaded again";
    b.trigger(50300);
}

// A task whose code faults stops the simulated program: the output window
// names the task and why (its status record), the status bar's run state
// shows the error. A stop the user asks for reports no fault.
TEST(OnlineCommands, AFaultingTaskIsReportedWhenTheProgramStops)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Fault"),
                    {{QStringLiteral("PROGRAM Main\nVAR n : DINT; d : DINT; q : DINT; arm : BOOL; END_VAR"),
                      QStringLiteral("n := n + 1;\nIF arm THEN\nq := 100 / d;\nEND_IF;\n")}});
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    CBaseDB* arm = b.watch(QStringLiteral("Main"), QStringLiteral("arm"));
    ASSERT_TRUE(n && arm);
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                                             << OnlineBench::simulatorLog().toStdString();
    auto runState = [&] { return b.win->GetStatusBar()->runStateField()->text(); };
    const QString fault = QStringLiteral("任务'Task1'异常停止：程序执行异常（状态7）");

    // Running, then stopped by the user: no fault.
    b.trigger(51200);
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000));
    b.trigger(51300);
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("停止"); }));
    EXPECT_FALSE(b.outputLines().join(QLatin1Char('|')).contains(QStringLiteral("异常停止")))
        << b.outputLines().join(QLatin1Char('|')).toStdString();

    // Running again, then the division by zero: the task's fault is said once.
    b.trigger(51200);
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("运行"); }));
    ASSERT_TRUE(online()->PrepareWriteValue(arm, QStringLiteral("TRUE")));
    ASSERT_TRUE(online()->WriteVars(true, false));
    EXPECT_TRUE(wbtest::waitFor([&] { return b.outputLines().contains(fault); }, 30000))
        << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n" << OnlineBench::simulatorLog().toStdString();
    EXPECT_EQ(b.outputLines().count(fault), 1) << b.outputLines().join(QLatin1Char('|')).toStdString();
    // The run state: the error, not a plain stop.
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("错误"); })) << runState().toStdString();
    EXPECT_TRUE(OnlineBench::simulatorLog().contains(QStringLiteral("exception 258 in POU")))
        << OnlineBench::simulatorLog().toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_online_TaskFault")).isEmpty());
}
