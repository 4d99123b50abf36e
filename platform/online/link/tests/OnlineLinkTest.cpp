// The online container over ControllerLink against the real SoftPlcHost on
// 127.0.0.1: the simulation road and the controller road, boot-file and
// memory downloads, monitoring, writes and forces, online change and its
// refusals, a damaged boot file and a frozen simulator. Programs come from
// the assembler; their variables are watched through descriptors of their
// places.

// The assembler's headers come before any Qt header: Qt defines `emit`.
#include "SimHostProgram.h"
#include "LinkTestSupport.h"

#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>
#include <online/Services.h>
#include <online/link/CtlLinkBackend.h>

#include <base/Bytes.h>
#include <ctllink/ControllerLink.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/ProjectBuilder.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr quint32 kIdentity = 0x5A17;

// A cyclic task of 10 ms adds STEP to counter; held counts unless mark is
// set (the program's own test of the mark, as compiled code tests a force
// mark); spare is left alone.
std::string counterProgram(int step, quint32 identity, const char* extraTask = "")
{
    std::string text = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity IDENT
.var    counter DINT area=0 offset=0
.var    spare   DINT area=0 offset=8
.var    held    DINT area=0 offset=16
.var    mark    BYTE area=0 offset=20
.func main regs=4
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, STEP
        STG.X32   r1, [counter]
        LDG.U8    r2, [mark]
        JNZ       r2, done
        LDG.I32   r1, [held]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [held]
done:   RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";
    text.replace(text.find("IDENT"), 5, std::to_string(identity));
    text.replace(text.find("STEP"), 4, std::to_string(step));
    return text + extraTask;
}

using linktest::Simulator;
using linktest::waitFor;
using linktest::waitStopped;
using vp::test::GeneralOutput;

// A project "Demo" with the program's variables as globals, its compiled
// outputs in a temporary folder, the container over the real link.
class OnlineLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder.group(QStringLiteral("G"),
                      QStringLiteral("VAR_GLOBAL counter : DINT; spare : DINT; held : DINT; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"))
            .task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
        ASSERT_TRUE(builder.ok()) << builder.errors().join(QLatin1Char('\n')).toStdString();
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(vp::online::ctlLinkFactory());
        COnlineContainer::SetAddressBuilder([this](CBaseDB* var, vp::online::VarAddress& out, QString& error) {
            return address(var, out, error);
        });
        COnlineContainer::SetImageIdentitySource([this](quint32& id) {
            id = compiled.identity;
            return id != 0;
        });
        COnlineContainer::SetCompiledImageSource([this](vp::online::CompiledImage& out, QString& why) {
            if (compiled.identity == 0) {
                why = QStringLiteral("没有编译");
                return false;
            }
            out = compiled;
            return true;
        });
        c = COnlineContainer::GetInstance();
        CStation* st = builder.station();
        st->SetBaseOnlineContainer(c);
        st->SetBaseCplContainer(&cpl);
        st->SetIsDebugMode(false);
        CAppGlobalFunc::SetProjectFileDir(dir.path());
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CAppGlobalFunc::SetDownloadProjectFlag(0);
        CAppGlobalFunc::SetSimDownloadProjectFlag(0);
        ASSERT_TRUE(sim.start()) << sim.process.log();
        st->SimulationPort() = sim.port;
        st->CommDefaults().address = 0x7F000001;
        st->CommDefaults().port = sim.port;
        // Generous on a loaded machine; the frozen-simulator test sets its own.
        c->SetConnectTimeOut(5000);
    }
    void TearDown() override
    {
        linktest::releaseOnline();
        builder.station()->SetBaseCplContainer(nullptr);
    }

    // Assembles the program and writes Demo.vp and Demo.iec; the compiled
    // image then is this one.
    simtest::Program compile(const std::string& pasm, bool onlineChange = false, quint32 base = 0)
    {
        simtest::Program p = simtest::assemble(pasm);
        const auto write = [&](const char* ext, const plc::isa::Bytes& bytes) {
            QFile f(dir.filePath(QStringLiteral("Demo") + QLatin1String(ext)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        };
        write(".vp", p.out.bootFile);
        write(".iec", p.out.symbolFile);
        const auto qbytes = [](const plc::isa::Bytes& b) {
            return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
        };
        vp::online::CompiledImage image;
        image.image = qbytes(p.out.image);
        image.taskList = qbytes(p.out.taskList);
        image.ioDescription = qbytes(p.out.ioDescription);
        image.programInfo = qbytes(p.out.programInfo);
        // The program information starts with the identity.
        vp::ByteReader info(image.programInfo);
        image.identity = info.u32le();
        image.onlineChange = onlineChange;
        image.baseIdentity = base;
        const int tasks = vp::online::taskCount(image.taskList);
        for (int i = 0; i < tasks; ++i)
            image.taskUpdates << vp::online::TaskUpdate::Kept;
        compiled = image;
        places.clear();
        for (const char* name : {"counter", "spare", "held", "mark"})
            places[name] = p.areaOffset(name, 0);
        return p;
    }

    bool address(CBaseDB* var, vp::online::VarAddress& out, QString& error)
    {
        const std::string name = var->GetName().toStdString();
        if (!places.count(name)) {
            error = QStringLiteral("no place");
            return false;
        }
        out.descriptor = vp::online::dataAreaDescriptor(0, places[name], 4);
        // The program tests its own mark byte instead of the force-mark area.
        out.forceMark = vp::online::dataAreaDescriptor(0, places["mark"], 1);
        out.size = 4;
        return true;
    }

    CBaseDB* var(const QString& name)
    {
        for (CBaseDB* v : builder.station()->GroupMap().value(QStringLiteral("G"))->GetVarList())
            if (v->GetName() == name)
                return v;
        ADD_FAILURE() << "no variable " << name.toStdString();
        return nullptr;
    }
    void monitor(const QString& name)
    {
        CBaseDB* v = var(name);
        v->SetOnlineRefNum(1);
        CAppGlobalFunc::AddOnlineVars2MonitorList(v);
    }
    // The value of a watched variable after one more read; LLONG_MIN when none.
    qint64 value(const QString& name)
    {
        if (!c->RefreshOnlineValues())
            return LLONG_MIN;
        bool ok = false;
        const qint64 v = var(name)->GetOnlineValue().toLongLong(&ok);
        return ok ? v : LLONG_MIN;
    }
    // Simulation: connected (1), downloaded by `download`, online (2).
    void simulate(const std::function<bool()>& download) { linktest::simulate(c, sim, download); }

    vp::test::ProjectBuilder builder;
    vp::test::FakeCplContainer cpl;
    QTemporaryDir dir;
    COnlineContainer* c = nullptr;
    Simulator sim;
    vp::online::CompiledImage compiled;
    std::map<std::string, quint32> places;
};

// Boot-file download on the simulation road: run, the counter increases;
// write; a kind-1 force holds, the release gives the program its variable
// back; stop.
TEST_F(OnlineLink, SimulationRoadRunsWatchesWritesAndForces)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    monitor(QStringLiteral("spare"));
    monitor(QStringLiteral("held"));
    simulate([&] { return c->DownloadProject(); });
    EXPECT_EQ(CAppGlobalFunc::GetSimDownloadProjectFlag(), 1);
    EXPECT_EQ(c->ReadListSize(), 3);

    ASSERT_TRUE(c->RunController());
    const qint64 first = value(QStringLiteral("counter"));
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > first; })) << sim.process.log();

    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("spare")), QStringLiteral("4711")));
    ASSERT_TRUE(c->WriteVars(true, false));
    EXPECT_EQ(value(QStringLiteral("spare")), 4711);

    ASSERT_TRUE(c->PrepareForceValue(var(QStringLiteral("held")), QStringLiteral("500")));
    ASSERT_TRUE(c->ForceVars(true));
    const qint64 c0 = value(QStringLiteral("counter"));
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) >= c0 + 3; })) << "three cycles";
    EXPECT_EQ(value(QStringLiteral("held")), 500);
    ASSERT_TRUE(c->ReleaseAllVars(true));
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("held")) > 500; })) << "the program's value returns";

    ASSERT_TRUE(c->StopController());
    EXPECT_EQ(c->GoOffline(), 1);
    EXPECT_EQ(c->GetOnlineState(), 0);
}

// The memory download: the image runs after Run, and the boot file sent
// before it is the boot project after a restart.
TEST_F(OnlineLink, MemoryDownloadRunsAndBecomesTheBootProject)
{
    compile(counterProgram(3, kIdentity));
    monitor(QStringLiteral("counter"));
    simulate([&] { return c->DownloadProjectToMemory(); });
    ASSERT_TRUE(c->RunController());
    qint64 before = value(QStringLiteral("counter"));
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > before; })) << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("counter")) % 3, 0) << "the downloaded program counts by 3";
    EXPECT_TRUE(sim.process.waitForLog("LZS_FILE_TRANSFER_DONE, File=DOWNLOAD.SDB")) << "the symbol file follows";
    c->GoOffline();

    ASSERT_TRUE(sim.restart()) << sim.process.log();
    builder.station()->SimulationPort() = sim.port;
    simulate([&] { return true; });
    ASSERT_TRUE(c->RunController());
    before = value(QStringLiteral("counter"));
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > before; })) << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("counter")) % 3, 0);
}

// Online change: the counter goes on from its value by the new step, and
// after a restart the boot project is the new program.
TEST_F(OnlineLink, OnlineChangeKeepsTheValuesAndReplacesTheBootProject)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    simulate([&] { return c->DownloadProjectToMemory(); });
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > 20; })) << sim.process.log();
    ASSERT_TRUE(c->StopController());
    const qint64 kept = value(QStringLiteral("counter"));

    compile(counterProgram(2, kIdentity + 1), true, kIdentity);
    EXPECT_TRUE(c->CanOnlineChange());
    ASSERT_TRUE(c->OnlineChange()) << sim.process.log();
    EXPECT_EQ(sim.process.countInLog("SRV: 515"), 1u) << "the image went as an online change";
    EXPECT_FALSE(c->IsOnlineChangeBusy());
    EXPECT_EQ(c->ReadListSize(), 1) << "the read list is defined anew";
    EXPECT_EQ(value(QStringLiteral("counter")), kept) << "the data area is kept";
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > kept + 10; }));
    EXPECT_EQ((value(QStringLiteral("counter")) - kept) % 2, 0) << "counts on by 2";
    c->GoOffline();

    ASSERT_TRUE(sim.restart()) << sim.process.log();
    builder.station()->SimulationPort() = sim.port;
    simulate([&] { return true; });
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > 10; })) << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("counter")) % 2, 0) << "the boot project is the changed program";
}

// Refusals before anything is sent: the compile says no, a task set that is
// not kept, a target that runs another program than the base. The running
// program stays as it was.
TEST_F(OnlineLink, OnlineChangeRefusedLeavesTheProgramRunning)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    simulate([&] { return c->DownloadProjectToMemory(); });
    ASSERT_TRUE(c->RunController());

    struct Case {
        const char* name;
        std::function<void()> edit;
        QString message;
    };
    const QList<Case> cases = {
        {"the compile refuses",
         [&] {
             compile(counterProgram(2, kIdentity + 1), false, kIdentity);
             compiled.refusal = QStringLiteral("变量counter的类型已改变");
         },
         QStringLiteral("变量counter的类型已改变")},
        {"a task added",
         [&] {
             compile(counterProgram(2, kIdentity + 1, ".task T2 entry=main cyclic interval=20ms prio=2\n"), true,
                     kIdentity);
             compiled.taskUpdates.last() = vp::online::TaskUpdate::New;
         },
         QStringLiteral("任务已改变")},
        {"another base", [&] { compile(counterProgram(2, kIdentity + 1), true, kIdentity + 7); },
         QStringLiteral("不是此次修改的基础")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t downloads = sim.process.countInLog("SRV: 515") + sim.process.countInLog("SRV: 514");
        k.edit();
        GeneralOutput out;
        EXPECT_FALSE(c->OnlineChange());
        EXPECT_TRUE(out.contains(k.message)) << out.texts.join('\n').toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("请完整下载"))) << out.texts.join('\n').toStdString();
        EXPECT_EQ(sim.process.countInLog("SRV: 515") + sim.process.countInLog("SRV: 514"), downloads)
            << "no image was sent";
        EXPECT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineSimulator);
        const qint64 v = value(QStringLiteral("counter"));
        EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > v; })) << "the old program runs";
    }
}

// A boot file with one byte flipped is refused before anything is sent; the
// old program runs on.
TEST_F(OnlineLink, DamagedBootFileIsRefused)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    simulate([&] { return c->DownloadProject(); });
    ASSERT_TRUE(c->RunController());
    c->GoOffline();
    c->SetSimulationTarget(false);

    QFile vp(dir.filePath(QStringLiteral("Demo.vp")));
    ASSERT_TRUE(vp.open(QIODevice::ReadWrite));
    QByteArray bytes = vp.readAll();
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
    vp.seek(0);
    vp.write(bytes);
    vp.close();
    QList<int> kinds;
    QObject::connect(c, &COnlineContainer::SignalDownloadStatusChanged, c, [&](int k) { kinds << k; });
    GeneralOutput out;
    EXPECT_FALSE(c->DownloadProject());
    EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadFailed}));
    EXPECT_TRUE(out.contains(QStringLiteral("已损坏"))) << out.texts.join('\n').toStdString();

    ASSERT_EQ(c->GoOnline(), 1);
    EXPECT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineController);
    const qint64 v = value(QStringLiteral("counter"));
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > v; })) << "the old program runs";
}

// A frozen simulator: the next request ends online within the time-out and
// a second, with the message and the exit signal.
TEST_F(OnlineLink, FrozenSimulatorEndsOnlineWithinTheTimeout)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    simulate([&] { return c->DownloadProject(); });
    ASSERT_TRUE(c->RunController());
    c->SetConnectTimeOut(1500);
    int exits = 0;
    QObject::connect(c, &COnlineContainer::SignalSimOnlineExit, c, [&] { ++exits; });
    GeneralOutput out;
    ASSERT_EQ(::kill(sim.process.pid(), SIGSTOP), 0);
    ASSERT_TRUE(waitStopped(sim.process.pid()));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(c->RefreshOnlineValues());
    const qint64 took = clock.elapsed();
    ::kill(sim.process.pid(), SIGCONT);
    EXPECT_LT(took, 1500 + 1000);
    EXPECT_EQ(c->GetOnlineState(), 0);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(out.contains(QStringLiteral("通讯超时，已退出在线！"))) << out.texts.join('\n').toStdString();
}

// The simulator addressed as a controller at 127.0.0.1: controller download,
// online (4), run, the counter increases; a program the project did not
// compile is reported and not watched.
TEST_F(OnlineLink, SimulatorAsAController)
{
    compile(counterProgram(1, kIdentity));
    monitor(QStringLiteral("counter"));
    c->SetSimulationTarget(false);
    ASSERT_TRUE(c->DownloadProject()) << sim.process.log();
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1);
    EXPECT_EQ(c->GetOnlineState(), 0);
    ASSERT_EQ(c->GoOnline(), 1);
    EXPECT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineController);
    ASSERT_TRUE(c->RunController());
    const qint64 first = value(QStringLiteral("counter"));
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("counter")) > first; }));
    c->GoOffline();

    // Edited and compiled, not downloaded.
    compile(counterProgram(2, kIdentity + 1));
    GeneralOutput out;
    ASSERT_EQ(c->GoOnline(), 1);
    EXPECT_TRUE(c->IsProgramChanged());
    EXPECT_TRUE(out.contains(QStringLiteral("不一致"))) << out.texts.join('\n').toStdString();
    EXPECT_EQ(c->ReadListSize(), 0) << "nothing monitored";
}

// Files: a user file written and read back through the target's layout; a
// missing one fails and leaves no local file.
TEST_F(OnlineLink, UserFilesRoundTrip)
{
    vp::online::CtlLinkBackend link;
    int access = 0;
    ASSERT_EQ(link.connect(QStringLiteral("127.0.0.1"), sim.port, 6, access, 5000), vp::online::LinkResult::Ok);
    EXPECT_EQ(access, 6);
    QByteArray content;
    for (int i = 0; i < 100000; ++i)
        content.append(char(i * 7));
    const QString local = dir.filePath(QStringLiteral("user.bin"));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ASSERT_EQ(link.writeFile(local, QStringLiteral("user.bin"), 5000), vp::online::LinkResult::Ok);
    const QString back = dir.filePath(QStringLiteral("back.bin"));
    ASSERT_EQ(link.readFile(QStringLiteral("user.bin"), back, 5000), vp::online::LinkResult::Ok);
    QFile b(back);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), content);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    EXPECT_EQ(link.readFile(QStringLiteral("nothere.bin"), missing, 5000), vp::online::LinkResult::Failed);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(link.isConnected());
    link.disconnect();
    EXPECT_FALSE(link.isConnected());
}

}  // namespace
