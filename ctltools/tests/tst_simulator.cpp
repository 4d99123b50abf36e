// The dialog and its pages against the runtime simulator on 127.0.0.1: the
// connection test, the lock, a project download that then runs, a firmware
// image, the information page, the services the simulator does not have, a
// search it does not answer, and a download cut off by the simulator's end.

// The assembler's headers come before any Qt header: Qt defines `emit`.
#include "SimHostProgram.h"

#include "ControlLock.h"
#include "ControlPSW.h"
#include "IpAddrEdit.h"
#include "IpConfig.h"
#include "IpScan.h"
#include "LoadPages.h"
#include "ReadControllerInfo.h"
#include "ScanEnvironment.h"
#include "Selection.h"
#include "SimPeer.h"
#include "TestSupport.h"
#include "ToolTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include <thread>

using namespace tooltest;

namespace {

class SimTool : public ToolFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.failure().empty()) << sim.failure();
        buildDialog(sim.port());
    }
    QLabel* lockLabel() { return dialog()->findChild<QLabel*>(QStringLiteral("ControlLock")); }
    QPushButton* testButton() { return dialog()->findChild<QPushButton*>(QStringLiteral("TestBtn")); }
    template <typename T>
    T* child(QWidget* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Runs a loading job to its end.
    QStringList run(LoadPage* p, const char* button)
    {
        prompts.clear();
        p->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        EXPECT_FALSE(dialog()->isEnabled());
        EXPECT_TRUE(waitFor([&] { return !p->jobRunning(); }, 120000)) << "the job ends";
        EXPECT_TRUE(dialog()->isEnabled());
        return prompts.texts();
    }
    bool locked()
    {
        const testsupport::TargetInfo target(sim);
        EXPECT_EQ(target.result, QervErr_Done);
        return target.locked;
    }
    // Answers the code dialog: the code typed once or twice, then OK.
    void answerCode(const QString& code, bool expectLockMode, const QString& screenshot = QString())
    {
        prompts.answerDialog([=](QDialog* d) {
            auto* psw = qobject_cast<ControlPSW*>(d);
            EXPECT_NE(psw, nullptr);
            auto* again = d->findChild<QLineEdit*>(QStringLiteral("PSWEditAg"));
            EXPECT_EQ(!again->isHidden(), expectLockMode);
            typeInto(d->findChild<QLineEdit*>(QStringLiteral("PSWEdit")), code);
            if (!again->isHidden())
                typeInto(again, code);
            if (!screenshot.isEmpty())
                shot(d, screenshot);
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("OkBtn"));
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
            return 0;
        });
    }

    testsupport::SimPeer sim;
    QTemporaryDir dir;
};

TEST_F(SimTool, ConnectionTest)
{
    struct Step
    {
        const char* model;  // null: keep
        const char* address;
        bool closedPort;
        const char* text;
        const char* label;  // the lock label afterwards
    };
    const Step steps[] = {
        {nullptr, "127.0.0.1", false, "控制器连接成功！", "当前控制器没有加锁！"},
        {"NX771C", "127.0.0.1", false, "所选控制器类型不匹配！", "当前控制器没有加锁！"},
        {"NX776C", "127.0.0.1", true, "控制器连接失败！", ""},
        {nullptr, "127.0.0.1", false, "控制器连接成功！", "当前控制器没有加锁！"},
        {nullptr, "127..0.1", false, "控制器连接失败！", ""},
    };
    auto* address = dialog()->findChild<IpAddrEdit*>(QStringLiteral("CtrlIpAddr"));
    for (const Step& s : steps) {
        if (s.model)
            selectModel(QString::fromLatin1(s.model), sim.port());
        if (s.closedPort)
            setCurrentControllerPort(fake::unusedPort());
        else
            setCurrentControllerPort(sim.port());
        address->setText(QStringLiteral("127.0.0.1"));
        if (QByteArray(s.address) != "127.0.0.1")
            address->part(1)->clear();
        EXPECT_EQ(currentControllerIp(), QString::fromLatin1(s.address));
        prompts.clear();
        testButton()->click();
        ASSERT_EQ(prompts.texts(), QStringList{QString::fromUtf8(s.text)}) << s.address;
        EXPECT_EQ(prompts.records().back().title, QStringLiteral("控制器连接"));
        EXPECT_EQ(prompts.records().back().icon, QMessageBox::Warning);
        EXPECT_EQ(lockLabel()->text(), QString::fromUtf8(s.label)) << s.text;
    }
}

TEST_F(SimTool, LockAndUnlock)
{
    showTab(1);
    auto* lockPage = page<ControlLock>();
    ASSERT_NE(lockPage, nullptr);
    QPushButton* lockButton = child<QPushButton>(lockPage, "CtrlLock");

    // Cancelled: nothing sent, no message.
    prompts.answerDialog([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        return 0;
    });
    lockButton->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].kind, vptools::PromptKind::Dialog);
    EXPECT_FALSE(locked());

    prompts.clear();
    answerCode(QStringLiteral("20240611"), true, QStringLiteral("lock_code_dialog_lock_mode"));
    lockButton->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("控制器加锁成功！"));
    EXPECT_EQ(prompts.records().back().icon, QMessageBox::Information);
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("控制器操作"));
    EXPECT_EQ(lockLabel()->text(), QStringLiteral("当前控制器已经加锁！"));
    EXPECT_TRUE(locked());
    shot(dialog(), QStringLiteral("tab2_lock"));

    // A page operation refuses the locked controller.
    showTab(2);
    child<QPushButton>(page<IpConfig>(), "ReadIPBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前控制器已加锁，请解锁后重试！"));
    // The test shows the lock.
    testButton()->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("控制器连接成功！"));
    EXPECT_EQ(lockLabel()->text(), QStringLiteral("当前控制器已经加锁！"));

    // A wrong code is refused and the controller stays locked.
    answerCode(QStringLiteral("999999"), false, QStringLiteral("lock_code_dialog_unlock_mode"));
    lockButton->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("控制器解锁失败"));
    EXPECT_EQ(prompts.records().back().icon, QMessageBox::Warning);
    EXPECT_TRUE(locked());
    EXPECT_EQ(lockLabel()->text(), QStringLiteral("当前控制器已经加锁！"));
    // The controller takes no code for half a second after a wrong one.
    QThread::msleep(600);
    answerCode(QStringLiteral("20240611"), false);
    lockButton->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("控制器解锁成功！"));
    EXPECT_EQ(lockLabel()->text(), QStringLiteral("当前控制器没有加锁！"));
    EXPECT_FALSE(locked());
    // The code never reached the simulator's log.
    EXPECT_EQ(sim.process().log().find("20240611"), std::string::npos);

    // An unreachable controller: the page's own text.
    setCurrentControllerPort(fake::unusedPort());
    lockButton->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("请确认以太网连接正常！"));
}

TEST_F(SimTool, ProjectDownloadThatThenRuns)
{
    const QByteArray boot = testsupport::buildBootFile(dir.path(), QStringLiteral("counter.vp"),
                                                       testsupport::kCounterProgram);
    ASSERT_FALSE(boot.isEmpty());
    showTab(3);
    auto* p = page<PrgLoad>();
    prompts.answerFile(dir.filePath(QStringLiteral("counter.vp")));
    child<QPushButton>(p, "FileFindBtn")->click();
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("选择工程文件"));
    EXPECT_EQ(p->pathField()->text(), dir.filePath(QStringLiteral("counter.vp")));
    EXPECT_EQ(p->pathField()->cursorPosition(), 0);

    std::vector<int> progress;
    QObject::connect(p->progressBar(), &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("工程升级成功！")}) << sim.process().log();
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("工程升级成功！"));
    ASSERT_FALSE(progress.empty());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 100), progress.end());
    EXPECT_TRUE(p->progressBar()->isHidden());
    EXPECT_EQ(testsupport::readFile(QByteArray::fromStdString(sim.flashRoot() + "/custom/DEFAULT.PRG")), boot);
    shot(dialog(), QStringLiteral("tab4_project_download"));

    // Started, the downloaded program counts.
    {
        testsupport::Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        ASSERT_EQ(QervStartController(s.handle, 0), QervErr_Done);
        qint32 first = 0, now = 0;
        ASSERT_EQ(QervReadVpVar(s.handle, 0, 0, 4, &first), QervErr_Done);
        EXPECT_TRUE(waitFor([&] { return QervReadVpVar(s.handle, 0, 0, 4, &now) == QervErr_Done && now >= first + 3; }))
            << first << " -> " << now;
        ASSERT_EQ(QervStopController(s.handle, 0), QervErr_Done);

        // While this client holds the rights, a download is refused in the
        // status line only.
        EXPECT_TRUE(run(p, "TansBtn").isEmpty());
        EXPECT_EQ(p->statusLine()->text(), QStringLiteral("控制器已有一路连接，无法进行工程升级，请稍候重试！"));
    }
}

TEST_F(SimTool, FirmwareImage)
{
    const QString image = dir.filePath(QStringLiteral("x_release.bin"));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::patterned(70000));
    }
    showTab(4);
    auto* p = page<RTSLoad>();
    prompts.answerFile(image);
    child<QPushButton>(p, "FileFindBtn")->click();
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("选择固件文件"));
    EXPECT_EQ(run(p, "TansBtn"), QStringList{QStringLiteral("固件升级文件传输成功，控制器开始升级，过程中请勿断电！")})
        << sim.process().log();
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("固件升级文件传输成功，控制器开始升级，过程中请勿断电！"));
    shot(dialog(), QStringLiteral("tab5_firmware"));
    const QString conf = QString::fromStdString(sim.process().dir()) + QStringLiteral("/simrun/ddrdir/mcs.conf");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(conf); })) << sim.process().log();
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("x_release.bin"));
}

TEST_F(SimTool, InformationPage)
{
    auto* info = page<ReadControllerInfo>();
    ASSERT_NE(info, nullptr);
    // Only the run and key rows for this model.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(info->stateLabel(i)->isVisibleTo(info), i == 4 || i == 5) << i;
    EXPECT_TRUE(child<QGroupBox>(info, "SlaveCtrlStatus")->isHidden());

    child<QPushButton>(info, "ReadInfoBtn")->click();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("读取控制器信息成功！")});
    auto* list = child<QListWidget>(info, "CtrlInfoList");
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("RTS: V1.0.9"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("SN: 0000000000")));
    EXPECT_NE(info->sessionHandle(), 0u);
    EXPECT_TRUE(info->monitorTimer()->isActive());
    EXPECT_TRUE(child<QPushButton>(info, "ReadInfoBtn")->isHidden());
    EXPECT_FALSE(child<QPushButton>(info, "StopBtn")->isHidden());
    ASSERT_TRUE(waitForTimeout(info->monitorTimer()));
    EXPECT_EQ(info->stateLabel(4)->text(), QStringLiteral("未知态"));
    EXPECT_NE(info->sessionHandle(), 0u) << "the poll succeeded";
    shot(dialog(), QStringLiteral("tab1_information"));

    const unsigned handle = info->sessionHandle();
    child<QPushButton>(info, "StopBtn")->click();
    EXPECT_EQ(info->sessionHandle(), 0u);
    unsigned percent = 0;
    EXPECT_EQ(QervGetTransferProcess(handle, &percent), QervErr_ProgressUnknownHandle);
    EXPECT_FALSE(child<QPushButton>(info, "ReadInfoBtn")->isHidden());
    child<QPushButton>(info, "ClearErrBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("故障清除成功！"));
    EXPECT_TRUE(sim.process().waitForLog("CLEAR_CONTROLLER_STATUS!"));
}

TEST_F(SimTool, ServicesTheSimulatorDoesNotHave)
{
    showTab(2);
    auto* ip = page<IpConfig>();
    child<QPushButton>(ip, "ReadIPBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("读取IP失败！"));
    EXPECT_EQ(child<QLineEdit>(ip, "IpConfigMsg")->text(), QStringLiteral("读取IP失败！"));
    child<QPushButton>(ip, "ReadRouteBtn")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("路由信息读取失败！"));
    child<QPushButton>(ip, "btnFindSlotID")->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("槽位信息查询失败！"));
}

TEST_F(SimTool, ASearchNobodyAnswers)
{
    const vptools::ScanEnvironment saved = vptools::scanEnvironment();
    vptools::ScanEnvironment& env = vptools::scanEnvironment();
    env.adapters = [] {
        return QList<vptools::ScanAdapter>{{QStringLiteral("Loopback"), 1, true, {QHostAddress(QHostAddress::LocalHost)}}};
    };
    env.destination = QHostAddress(QHostAddress::LocalHost);
    env.destinationPort = static_cast<quint16>(sim.port());
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    env.localPort = probe.localPort();
    probe.close();
    env.searchMs = 100;
    selectModel(QStringLiteral("NX771C"), sim.port());  // the pages again, with the adapter above
    auto* scan = page<IpScan>();
    child<QComboBox>(scan, "comboBox_network_adapter")->setCurrentIndex(1);
    child<QPushButton>(scan, "btn_find_cpu")->click();
    const bool ended = waitFor([&] { return !prompts.records().empty(); });
    vptools::scanEnvironment() = saved;
    ASSERT_TRUE(ended);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("扫描完成！")});
    EXPECT_EQ(child<QTreeWidget>(scan, "treeWidget_cpu_found")->topLevelItemCount(), 0);
}

TEST_F(SimTool, TheSimulatorEndsDuringALargeDownload)
{
    const QString project = dir.filePath(QStringLiteral("large.vp"));
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::patterned(24 * 1024 * 1024));
    }
    showTab(3);
    auto* p = page<PrgLoad>();
    p->pathField()->setText(project);
    unsigned handle = 0;
    std::thread killer;
    QObject::connect(
        p->worker(), &LoadThread::StartTimer, p->worker(),
        [&] {
            handle = p->sessionHandle();
            killer = std::thread([&] {
                sim.process().waitForLog("SERVICE_FILE_WRITE_CONT", 60000);
                sim.process().stop();
            });
        },
        Qt::DirectConnection);
    const QStringList texts = run(p, "TansBtn");
    if (killer.joinable())
        killer.join();
    EXPECT_EQ(texts, QStringList{QStringLiteral("工程升级失败！")});
    EXPECT_EQ(p->statusLine()->text(), QStringLiteral("工程升级失败！"));
    EXPECT_TRUE(p->progressBar()->isHidden());
    ASSERT_NE(handle, 0u);
    unsigned percent = 0;
    EXPECT_EQ(QervGetTransferProcess(handle, &percent), QervErr_ProgressUnknownHandle) << "the session is closed";
}

} // namespace
