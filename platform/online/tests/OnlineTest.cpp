// The online container over the fake link: the state machine of simulation
// and controller, refused logins and time-outs, the service and arguments
// of every operation, busy flags, the order of its signals, monitoring, and
// its dialogs.

#include <plcvm/isa/TaskList.h>

#include <online/COnlineContainer.h>
#include <online/Services.h>


#include <base/Bytes.h>
#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <testsupport/FakeContainers.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/FakeLink.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using vp::test::FakeLink;
namespace Service = vp::online::Service;

namespace {

// Encodes the value in four little-endian bytes, the byte order used throughout the arguments and
// replies here: u32(0x12345678) gives 78 56 34 12. Joined with +, as in u32(1) + u32(2), it builds
// short argument blocks without a separate writer.
QByteArray u32(quint32 v)
{
    vp::ByteWriter w;
    w.u32le(v);
    return w.take();
}

// Descriptor of a data-area variable: area, offset, size (as the layout will give).
bool testAddress(CBaseDB* var, vp::online::VarAddress& out, QString&)
{
    // The size goes into the descriptor and so decides how many value bytes a request or reply
    // carries for this variable. An enumeration travels like an INT in two bytes. A string uses
    // its own capacity: s, declared STRING(10), is expected with 11 bytes in the read list of
    // DecodesRepliesIntoTheVariables.
    int size = 0;
    switch (var->GetTypeID()) {
    case vp::TypeId::Bool: size = 1; break;
    case vp::TypeId::Int: case vp::TypeId::Enum: size = 2; break;
    case vp::TypeId::Real: size = 4; break;
    case vp::TypeId::String: size = static_cast<CStringDB*>(var)->GetCapacity(); break;
    default: size = 4; break;
    }
    // The descriptor takes ten bytes: u16 area, u32 offset, u32 size. RefID and offset are read at
    // this moment, so a test has to set them before the container asks for the address. An INT at
    // offset 8 in Area::Memory becomes 3, 8, 2 and its force mark below becomes 6, 8, 1.
    vp::ByteWriter d;
    d.u16le(var->GetRefID()).u32le(quint32(var->GetOffset())).u32le(quint32(size));
    // The force mark repeats the variable's offset in Area::F with a length of one byte, whatever
    // the size of the variable. Force requests carry it after the value, and the tests compare it
    // byte by byte.
    vp::ByteWriter m;
    m.u16le(vp::Area::F).u32le(quint32(var->GetOffset())).u32le(1);
    out.descriptor = d.take();
    out.forceMark = m.take();
    out.size = size;
    // This builder accepts every variable and leaves the message argument alone. A test that needs
    // monitoring without addresses takes the builder away with SetAddressBuilder({}) instead.
    return true;
}

// Builds the body of a ReadVarList reply: a head of 14 bytes that carries the access level and the
// PLC state, then the entries without names or lengths. The entries therefore have to stand in the
// order of the defined read list, and their sizes have to match the types of its variables.
QByteArray readReply(quint16 access, quint16 plcState, const QList<QByteArray>& entries)
{
    vp::ByteWriter w;
    w.u16le(0).u16le(0x1111).u16le(access).u32le(0).u16le(1).u16le(plcState);
    for (const QByteArray& e : entries)
        w.bytes(e);
    return w.take();
}

// Puts the byte 1 before the value to mark the entry as readable. The opposite is a single zero
// byte with no value after it, as the tests write it with QByteArray(1, '\0'), so an unreadable
// variable makes the reply shorter.
QByteArray readable(const QByteArray& value)
{
    return QByteArray(1, '\1') + value;
}

using vp::test::GeneralOutput;

// Every signal of the container by name, in emission order.
struct SignalLog {
    // Tests compare this list as a whole, so a missing, additional or reordered signal makes them
    // fail.
    QStringList names;
    // Only signals emitted after construction are logged. Tests use this to choose where the
    // record begins: TimeoutEndsOnline creates its log after going online and so sees nothing but
    // the exit signal. The slots hold a pointer to this object, so it must stay where it was built
    // and must not be copied in its place.
    SignalLog(COnlineContainer* c)
    {
        // A generic lambda, because the signals differ in their member pointer types. The
        // connected slot takes no parameters, which Qt allows for a signal with any arguments;
        // those arguments are dropped and just the name is kept.
        const auto add = [this, c](auto signal, const char* name) {
            QObject::connect(c, signal, [this, name]() { names << QString::fromLatin1(name); });
        };
        add(&COnlineContainer::SignalRefreshOnlineValue, "RefreshOnlineValue");
        add(&COnlineContainer::SiganlProjectModify, "ProjectModify");
        add(&COnlineContainer::SignalRefreshBP, "RefreshBP");
        add(&COnlineContainer::SignalResetVarCollect, "ResetVarCollect");
        add(&COnlineContainer::SignalOnlineEntrance, "OnlineEntrance");
        add(&COnlineContainer::SignalOnlineExit, "OnlineExit");
        add(&COnlineContainer::SignalSimOnlineEntrance, "SimOnlineEntrance");
        add(&COnlineContainer::SignalSimOnlineExit, "SimOnlineExit");
        add(&COnlineContainer::SignalOnlineAccessChange, "AccessChange");
        add(&COnlineContainer::SiganlUnLockerMainFrame, "UnLocker");
        add(&COnlineContainer::SignalRunStatus, "RunStatus");
        add(&COnlineContainer::SignalStopStatus, "StopStatus");
        // This signal and the next are connected by hand to keep their argument in the logged
        // name. An access of 6 is logged as AccessStatusBar(6), so a wrong level shows up as a
        // wrong entry in the sequence.
        QObject::connect(c, &COnlineContainer::SignalOnlineAccessStatusBarChange,
                         [this](int a) { names << QStringLiteral("AccessStatusBar(%1)").arg(a); });
        QObject::connect(c, &COnlineContainer::SignalDownloadStatusChanged,
                         [this](int k) { names << QStringLiteral("DownloadStatus(%1)").arg(k); });
    }
};

// The common ground of the tests: a small project, a fake link and the container singleton joined
// to both. Much of what it touches is static or global, so the constructor sets that state and the
// destructor takes it back; two fixtures must not be alive at the same time.
struct Fixture {
    vp::test::ProjectBuilder builder;
    // Shared with the factory installed in the constructor, so the test scripts and inspects the
    // very link that the container talks through.
    std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
    vp::test::FakeCplContainer cpl;
    QTemporaryDir dir;
    // Points to the singleton and does not own it. It is valid from GetInstance in the constructor
    // until ReleaseInstance in the destructor.
    COnlineContainer* c = nullptr;

    // The order matters: the old instance is released first, then the link factory, address
    // builder and identity source are installed, and then the new instance is fetched. The
    // defaults describe a controller that runs exactly the compiled program, so a test states just
    // what differs from that.
    Fixture()
    {
        // The explicit value of Fault leaves a gap in the enumeration: Manual is 0, Auto is 1,
        // Fault is 7. EnumerationValuesByName relies on 2 and 3 having no name.
        builder.type(QStringLiteral("TYPE ModeE : (Manual, Auto, Fault := 7); END_TYPE"))
            .group(QStringLiteral("G"),
                   QStringLiteral("VAR_GLOBAL b : BOOL; i : INT; r : REAL; s : STRING(10); m : ModeE; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"))
            .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
        // The builder's errors are reported here, close to the cause; otherwise a mistake in the
        // project text would surface later as a missing variable or task.
        EXPECT_TRUE(builder.ok()) << builder.errors().join(QLatin1Char('\n')).toStdString();
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(FakeLink::factoryFor(link));
        COnlineContainer::SetAddressBuilder(testAddress);
        // The same number is given as the identity of the compiled image here and as the
        // controller's answer to ReadIdentity below. As long as both agree, IsProgramChanged is
        // false and variables may be monitored; tests for a foreign program replace the answer.
        COnlineContainer::SetImageIdentitySource([](quint32& id) {
            id = 0x12345678;
            return true;
        });
        link->reply(Service::ReadIdentity, FakeLink::ok(u32(0x12345678)));
        c = COnlineContainer::GetInstance();
        CStation* st = builder.station();
        st->SetBaseOnlineContainer(c);
        st->SetBaseCplContainer(&cpl);
        // The expected breakpoint and call stack bytes depend on these names: Main is sent as 4
        // and Helper as 8.
        cpl.pouNames = QStringList({QStringLiteral("Main"), QStringLiteral("Helper")});
        // The address packs one octet into each byte with the first octet on top: 0xC0 is 192,
        // 0xA8 is 168, 0x0A is 10 and 0x02 is 2. The host string expected at login is made from
        // these four numbers.
        st->CommDefaults().address = 0xC0A80A02;
        st->CommDefaults().port = 1200;
        // Differs from the controller's port, so that a connection opened to the wrong target is
        // noticed by its port number.
        st->SimulationPort() = 12345;
        // With debug mode off, going online sends no breakpoints and the cycle does not look for
        // halted tasks. Tests that want either switch it on before GoOnline.
        st->SetIsDebugMode(false);
        // Compiled outputs are looked up in this folder. It is empty at first, which lets
        // ControllerDownload begin with nothing to download.
        CAppGlobalFunc::SetProjectFileDir(dir.path());
        // The monitoring list and both download flags live in global state and would carry over
        // from the test before. Several tests expect a flag to be 0 until their own download sets
        // it.
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CAppGlobalFunc::SetDownloadProjectFlag(0);
        CAppGlobalFunc::SetSimDownloadProjectFlag(0);
    }
    // The container goes first, while the link and the project it works with still exist; after
    // that the static hooks are cleared so that the next test does not meet lambdas of this one.
    ~Fixture()
    {
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory({});
        COnlineContainer::SetAddressBuilder({});
        COnlineContainer::SetImageIdentitySource({});
        // The source installed by compiledImage captures this fixture, so it must not remain set
        // after the fixture is gone.
        COnlineContainer::SetCompiledImageSource({});
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CGlobalFunc::SetOptionsInfo(nullptr);
        // Members are destroyed in reverse order, so cpl goes before builder. Without this line
        // the station, which the builder owns, would be left with a pointer to a destroyed
        // container.
        builder.station()->SetBaseCplContainer(nullptr);
    }

    // Searches group G for the exact name, including case. ADD_FAILURE records the error without
    // ending the test, so the caller receives null and goes on; pass only names that the
    // constructor's group declares.
    CBaseDB* var(const QString& name)
    {
        for (CBaseDB* v : builder.station()->GroupMap().value(QStringLiteral("G"))->GetVarList())
            if (v->GetName() == name)
                return v;
        ADD_FAILURE() << "no variable " << name.toStdString();
        return nullptr;
    }
    // Places the variable and registers it for monitoring. Area and offset are set before the
    // registration because the address builder reads them when the read list is built. The
    // reference number 1 stands for one watcher; DecodesRepliesIntoTheVariables sets it to 0 to
    // take the variable out again.
    void monitor(CBaseDB* v, int offset)
    {
        v->SetRefID(vp::Area::Memory);
        v->SetOffset(offset);
        v->SetOnlineRefNum(1);
        CAppGlobalFunc::AddOnlineVars2MonitorList(v);
    }
    // Writes the two files a download needs into the project folder. The boot file has to be
    // intact, since its checksum is examined before connecting, while the content of the symbol
    // file does not matter here. The files are closed at the end of each pass, so their bytes are
    // on disk before the test continues.
    void compiledOutputs()
    {
        const QByteArray boot = vp::test::intactBootFile();
        for (const char* ext : {".vp", ".iec"}) {
            QFile f(dir.filePath(QStringLiteral("Demo") + QLatin1String(ext)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QLatin1String(ext) == QLatin1String(".vp") ? boot : QByteArray("symbols"));
        }
    }
    // The compiled image the source gives: one task, an online change
    // against `base` when allowed.
    void compiledImage(bool onlineChange, quint32 base)
    {
        // Fills the image anew on each call but leaves refusal and ioConfig as they were. A test
        // that has set one of them keeps it after calling this again.
        compiledOutputs();
        // Equal to the number given by the identity source in the constructor, so this image
        // counts as the compiled program.
        image.identity = 0x12345678;
        image.image = QByteArray("IMAGE");
        image.taskList = taskList(1);
        image.ioDescription = QByteArray("IODESC");
        image.programInfo = QByteArray("INFO");
        image.onlineChange = onlineChange;
        image.baseIdentity = base;
        // One update code per task is required, and the task list above holds one task.
        // OnlineChangeAndItsRefusals makes the two counts differ on purpose to get a refusal.
        image.taskUpdates = {vp::online::TaskUpdate::Kept};
        // The source copies the member each time it is asked. A test may therefore change f.image
        // after this call and the next download or online change works with the edited image.
        COnlineContainer::SetCompiledImageSource([this](vp::online::CompiledImage& out, QString&) {
            out = image;
            return true;
        });
    }
    // Produces a real task list with the writer of the virtual machine's own library, holding
    // tasks named T0, T1 and so on. Tests append the same bytes to the expected arguments, so the
    // container has to pass the list on unchanged.
    static QByteArray taskList(int tasks)
    {
        std::vector<plc::isa::TaskDesc> list(static_cast<size_t>(tasks));
        for (int i = 0; i < tasks; ++i)
            list[size_t(i)].name = "T" + std::to_string(i);
        const plc::isa::Bytes bytes = plc::isa::writeTaskList(list);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    }
    vp::online::CompiledImage image;
    // Goes online and then forgets the recorded traffic, so later checks of services() do not
    // contain the identity read and the first read list. Replies set with reply() remain in force.
    // A failing ASSERT here leaves this helper, not the calling test.
    void online()
    {
        ASSERT_EQ(c->GoOnline(), 1);
        ASSERT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineController);
        link->clearRecords();
    }
};

}  // namespace

// Simulation: connecting (1), download, online (2), offline (0).
TEST(OnlineStates, SimulationWalksZeroOneTwoZero)
{
    Fixture f;
    // The files have to exist before DownloadProject, which refuses to begin when there is nothing
    // compiled.
    f.compiledOutputs();
    SignalLog log(f.c);

    // The state changes to 1 already here, before a connection exists. The full sequence is
    // connecting, ConnectSimulator, SetSimulationTarget, download and then GoOnline.
    f.c->SetSimulatorConnecting(true);
    EXPECT_EQ(f.c->GetOnlineState(), 1);
    ASSERT_TRUE(f.c->ConnectSimulator(500));
    ASSERT_EQ(f.link->connections.size(), 1);
    EXPECT_EQ(f.link->connections.first().host, QStringLiteral("127.0.0.1"));
    // The port comes from the station's simulation port, not from the communication defaults that
    // a controller login uses.
    EXPECT_EQ(f.link->connections.first().port, 12345);
    EXPECT_EQ(f.link->connections.first().timeoutMs, 500);
    f.c->SetSimulationTarget(true);
    EXPECT_TRUE(f.c->IsSimulationOnline());

    // Starts with a value that is no state, so the check below also fails when the running signal
    // never arrives.
    int stateWhileDownloading = -1;
    QObject::connect(f.c, &COnlineContainer::SignalDownloadStatusChanged, [&](int kind) {
        if (kind == COnlineContainer::DownloadRunning)
            stateWhileDownloading = f.c->GetOnlineState();
    });
    ASSERT_TRUE(f.c->DownloadProject());
    EXPECT_EQ(stateWhileDownloading, 1);
    const QString folder = CAppGlobalFunc::GetProjectFileDir();
    // The folder is put directly in front of the file name, so GetProjectFileDir has to end with a
    // separator. The boot file goes out as a download and the symbol file is written after it.
    EXPECT_EQ(f.link->transfers, QStringList({QStringLiteral("download %1Demo.vp").arg(folder),
                                              QStringLiteral("write %1Demo.iec -> DOWNLOAD.SDB").arg(folder)}));
    EXPECT_EQ(CAppGlobalFunc::GetSimDownloadProjectFlag(), 1);
    // Simulator and controller have separate download flags, and a download to one must not mark
    // the other as loaded.
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 0);
    EXPECT_EQ(f.c->GetDownloadProgress(), 100);
    // The simulator's connection stays open after the download and the state stays at 1, which
    // lets GoOnline continue on it. A controller download from offline ends at 0 instead.
    EXPECT_EQ(f.c->GetOnlineState(), 1);

    ASSERT_EQ(f.c->GoOnline(), 1);
    EXPECT_EQ(f.c->GetOnlineState(), 2);
    EXPECT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetOnLineOnSimuFlag(), 1);
    EXPECT_EQ(f.link->connections.size(), 1);  // the same connection goes online

    EXPECT_EQ(f.c->GoOffline(), 1);
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 0);
    EXPECT_EQ(f.link->disconnects, 1);
    // Leaving a second time reports 0 and has no effect: the log below contains a single exit.
    EXPECT_EQ(f.c->GoOffline(), 0);
    // Status 1 is a running download and 0 a finished one. The access level is announced before
    // the entrance, and the collected variables are reset before the exit, so a receiver of the
    // exit signal finds them already cleared.
    EXPECT_EQ(log.names, QStringList({"DownloadStatus(1)", "DownloadStatus(0)", "AccessStatusBar(6)",
                                      "SimOnlineEntrance", "ResetVarCollect", "SimOnlineExit"}));
}

// Controller: connecting (3) while the identity is read, online (4), offline (0).
TEST(OnlineStates, ControllerWalksZeroThreeFourZero)
{
    Fixture f;
    SignalLog log(f.c);
    QSignalSpy entrance(f.c, &COnlineContainer::SignalOnlineEntrance);
    QSignalSpy exit(f.c, &COnlineContainer::SignalOnlineExit);
    QList<int> statesSeen;
    // The callback runs during each request, which makes states visible that have already passed
    // when GoOnline returns. The first request sees 3 and the second sees 4.
    f.link->onRequest = [&](quint16) { statesSeen << f.c->GetOnlineState(); };

    EXPECT_EQ(f.c->GetOnlineState(), 0);
    ASSERT_EQ(f.c->GoOnline(), 1);
    // The identity is read while connecting; once online the (empty) read
    // list that carries the controller's state is defined.
    EXPECT_EQ(statesSeen, QList<int>({3, 4}));
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ReadIdentity, Service::DefineVarList}));
    EXPECT_EQ(f.c->GetOnlineState(), 4);
    ASSERT_EQ(f.link->connections.size(), 1);
    EXPECT_EQ(f.link->connections.first().host, QStringLiteral("192.168.10.2"));
    EXPECT_EQ(f.link->connections.first().port, 1200);
    // Access 6 is requested when no login mode has been set, and the fake link grants the same
    // level.
    EXPECT_EQ(f.link->connections.first().mode, 6);
    EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 6);
    EXPECT_FALSE(f.c->IsSimulationOnline());
    EXPECT_FALSE(f.c->IsProgramChanged());
    EXPECT_EQ(entrance.count(), 1);

    // Going offline also takes the access level back to 0, so nothing that reads the global level
    // still sees the rights of the ended session.
    EXPECT_EQ(f.c->GoOffline(), 1);
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 0);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(log.names, QStringList({"AccessStatusBar(6)", "OnlineEntrance", "ResetVarCollect", "OnlineExit"}));
}

// A refused or unanswered login leaves the container idle with a message and
// no signal; a read-only login asks for mode 1 and gets access 1.
TEST(OnlineStates, RefusedLoginStaysIdle)
{
    struct Case {
        const char* name;
        FakeLink::Result result;
        QString message;
    };
    // A refusal names the host it was sent to, while a missing answer gives the general time-out
    // text. The two results therefore stay distinguishable for the user.
    const QList<Case> cases = {
        {"refused", FakeLink::Result::Failed, QStringLiteral("登录控制器192.168.10.2失败")},
        {"no answer", FakeLink::Result::TimedOut, QStringLiteral("通讯超时，已退出在线！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so the second case cannot profit from state the first one
        // left.
        Fixture f;
        SignalLog log(f.c);
        GeneralOutput out;
        f.link->connectResult = c.result;
        EXPECT_EQ(f.c->GoOnline(), 0);
        EXPECT_EQ(f.c->GetOnlineState(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetOnLineIdleFlag(), 1);
        EXPECT_TRUE(out.contains(c.message)) << out.texts.join('\n').toStdString();
        EXPECT_TRUE(log.names.isEmpty());
        // The login fails before the identity is read, so not a single request reaches the link.
        EXPECT_TRUE(f.link->requests.isEmpty());
    }

    // The read-only login needs its own fixture, because those of the refused cases have ended
    // with their loop pass.
    Fixture f;
    f.c->SetLoginMode(vp::OnlineAccess::ReadOnly);
    // What the container asks for and what the link grants are set separately. The recorded mode
    // checks the first, the global access level and the status bar signal check the second.
    f.link->grantedAccess = vp::OnlineAccess::ReadOnly;
    QSignalSpy bar(f.c, &COnlineContainer::SignalOnlineAccessStatusBarChange);
    ASSERT_EQ(f.c->GoOnline(), 1);
    EXPECT_EQ(f.link->connections.first().mode, 1);
    EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 1);
    ASSERT_EQ(bar.count(), 1);
    EXPECT_EQ(bar.first().first().toInt(), 1);
}

// A request that times out ends the connection: offline, the message, the
// exit signal of the target.
TEST(OnlineStates, TimeoutEndsOnline)
{
    for (bool simulator : {false, true}) {
        SCOPED_TRACE(simulator ? "simulator" : "controller");
        Fixture f;
        // Registered before going online, so the first read list already holds the variable and a
        // read really has something to ask for.
        f.monitor(f.var(QStringLiteral("i")), 0);
        if (simulator) {
            ASSERT_TRUE(f.c->ConnectSimulator(500));
            f.c->SetSimulationTarget(true);
        }
        ASSERT_EQ(f.c->GoOnline(), 1);
        ASSERT_EQ(f.c->ReadListSize(), 1);
        // Created after GoOnline so that the entrance signals stay out and the exit is the whole
        // log.
        SignalLog log(f.c);
        GeneralOutput out;
        // The time-out applies to one request only. The second refresh below fails because the
        // container is offline, which the unchanged count of ReadVarList requests confirms.
        f.link->timeOutOnce(Service::ReadVarList);
        EXPECT_FALSE(f.c->RefreshOnlineValues());
        EXPECT_EQ(f.c->GetOnlineState(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 0);
        // The whole list is compared, so a second message for the same time-out would be an error.
        EXPECT_EQ(out.texts, QStringList({QStringLiteral("通讯超时，已退出在线！")}));
        EXPECT_EQ(log.names, QStringList({simulator ? "SimOnlineExit" : "OnlineExit"}));
        EXPECT_EQ(f.link->disconnects, 1);
        EXPECT_FALSE(f.c->RefreshOnlineValues());  // nothing is sent any more
        EXPECT_EQ(f.link->services().count(Service::ReadVarList), 1);
    }
}

// Each operation sends its service number with its arguments.
TEST(OnlineOperations, EachSendsItsService)
{
    Fixture f;
    CBaseDB* i = f.var(QStringLiteral("i"));
    CBaseDB* b = f.var(QStringLiteral("b"));
    // The two variables lie in different areas, 3 for i and 0 for b, so the expected bytes also
    // show that the area of each one is used.
    i->SetRefID(vp::Area::Memory);
    i->SetOffset(8);
    b->SetRefID(vp::Area::M);
    b->SetOffset(3);
    f.builder.breakpoint(QStringLiteral("Main"), 7);
    f.online();
    // Tasks are numbered by their place in the task list, as the link numbers them.
    const quint16 task = quint16(f.builder.station()->Tasks().GetTaskList().indexOf(
        f.builder.station()->Tasks().GetTaskList().first()));
    // A standing reply, because the four stepping cases and the call stack case all read it. Two
    // zero counts mean that there is nothing to show.
    f.link->reply(Service::CallStack, FakeLink::ok(QByteArray(4, '\0')));  // no call, no halted task

    vp::ByteWriter taskArg;
    taskArg.u16le(task);
    vp::ByteWriter stepped;  // the task cycles that ran
    // The reply holds 6 while the case asks for 3 cycles. The differing numbers show that
    // StepCycles returns what the controller reports and not its own argument.
    stepped.u32le(6);
    f.link->reply(Service::CycleStep, FakeLink::ok(stepped.data()));
    vp::ByteWriter steps;
    steps.u16le(3);
    vp::ByteWriter write;  // count, then descriptor and value per variable
    // Traced through: count 2; i with area 3, offset 8, size 2 and the value -2, sent as FE FF; b
    // with area 0, offset 3, size 1 and the value 1. The entries follow the order in which the
    // values were prepared.
    write.u32le(2).u16le(3).u32le(8).u32le(2).i16le(-2).u16le(0).u32le(3).u32le(1).u8(1);
    vp::ByteWriter force;  // kind 1: {variable, value, u32} {mark, 1}
    // After kind 1 and count 1 comes i as area 3, offset 8, size 2 with 300 as 2C 01, then a u32
    // of zero. The mark follows as area 6, offset 8, size 1 with the value 1.
    force.u16le(1).u32le(1).u16le(3).u32le(8).u32le(2).i16le(300).u32le(0).u16le(6).u32le(8).u32le(1).u8(1);
    vp::ByteWriter setBp;
    setBp.u16le(1).u8(0).u16le(4).u16le(12).u16le(task).u16le(0).u8(1).zeros(22);
    vp::ByteWriter deleteBp;
    // Deleting names the task before the POU and line, whereas setting puts the task after them.
    // The two layouts cannot be shared.
    deleteBp.u16le(1).u8(0).u16le(task).u16le(8).u16le(9);
    vp::ByteWriter enableBp;
    // Uses the same order as deleting, followed by a u16 that holds the new state; 0 switches the
    // breakpoint off.
    enableBp.u16le(1).u8(0).u16le(task).u16le(4).u16le(12).u16le(0);

    struct Case {
        const char* name;
        // The call is stored and run later in the loop. It captures the fixture and variables by
        // reference, so it acts on whatever the earlier cases have left behind.
        std::function<bool()> run;
        QList<quint16> services;
        QByteArray args;  // of the first service
    };
    const QList<Case> cases = {
        {"run", [&] { return f.c->RunController(); }, {Service::Start}, {}},
        {"stop", [&] { return f.c->StopController(); }, {Service::Stop}, {}},
        {"pause", [&] { return f.c->PauseTask(); }, {Service::Suspend}, {}},
        {"warm reset", [&] { return f.c->WarmReset(); }, {Service::WarmReset}, {}},
        {"cold reset", [&] { return f.c->ColdReset(); }, {Service::ColdReset}, {}},
        {"hot reset", [&] { return f.c->HotReset(); }, {Service::HotReset}, {}},
        {"write",
         [&] {
             // A write has two steps: values are checked and collected first, then WriteVars sends
             // all of them in one request. The && stops at the first refused value.
             return f.c->PrepareWriteValue(i, "-2") && f.c->PrepareWriteValue(b, "TRUE") && f.c->WriteVars(true, false);
         },
         {Service::WriteVar}, write.data()},
        {"force", [&] { return f.c->PrepareForceValue(i, "300") && f.c->ForceVars(true); }, {Service::ForceVariables},
         force.data()},
        {"release", [&] { return f.c->ReleaseAllVars(true); }, {Service::ReleaseVariables}, {}},
        {"step in", [&] { return f.c->SendDebugCommand(vp::DebugStep::StepIn, tagDebugBPRecord()); },
         {Service::StepIn, Service::CallStack}, taskArg.data()},
        {"step over", [&] { return f.c->SendDebugCommand(vp::DebugStep::StepOver, tagDebugBPRecord()); },
         {Service::StepOver, Service::CallStack}, taskArg.data()},
        {"step out", [&] { return f.c->SendDebugCommand(vp::DebugStep::StepOut, tagDebugBPRecord()); },
         {Service::StepOut, Service::CallStack}, taskArg.data()},
        {"run to breakpoint", [&] { return f.c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, tagDebugBPRecord()); },
         {Service::Continue, Service::CallStack}, taskArg.data()},
        {"call stack", [&] { return f.c->ReadCallStack(); }, {Service::CallStack}, taskArg.data()},
        {"step cycles", [&] { return f.c->StepCycles(3) == 6; }, {Service::CycleStep}, steps.data()},
        {"set breakpoint", [&] { return f.c->SetBreakPoint(QStringLiteral("main"), 12, true); },
         {Service::SetBreakpoints}, setBp.data()},
        {"delete breakpoint", [&] { return f.c->DeleteBreakPoint(QStringLiteral("Helper"), 9); },
         {Service::DeleteBreakpoints}, deleteBp.data()},
        {"disable breakpoint", [&] { return f.c->EnableBreakPoint(QStringLiteral("Main"), 12, false); },
         {Service::EnableBreakpoints}, enableBp.data()},
        {"disable all", [&] { f.c->BreakPointCommand(vp::BreakPointCommand::DisableAll, 0); return true; },
         {Service::DebugOff}, {}},
        {"enable all", [&] { f.c->BreakPointCommand(vp::BreakPointCommand::EnableAll, 0); return true; },
         {Service::DebugOn}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the services of earlier cases would be counted with those of this one.
        f.link->clearRecords();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(f.link->services(), c.services);
        // Taking first() of an empty list is not allowed. When no request was sent, the comparison
        // of the services above has already reported it.
        if (!f.link->requests.isEmpty()) {
            // Both sides are compared as hex text, so a failure prints readable bytes.
            EXPECT_EQ(f.link->requests.first().args.toHex().toStdString(), c.args.toHex().toStdString());
        }
        // No operation may drop the session or leave a busy state behind, and the next case
        // depends on that.
        EXPECT_EQ(f.c->GetOnlineState(), vp::OnlineState::OnlineController);
    }
    EXPECT_TRUE(i->HasMemberForced() == false);  // released again

    // Delete all removes what this session set: the breakpoint sent when
    // going online would be there too in debug mode; here the one set above.
    f.link->clearRecords();
    f.c->BreakPointCommand(vp::BreakPointCommand::DeleteAll, 0);
    vp::ByteWriter deleteAll;
    deleteAll.u16le(1).u8(0).u16le(task).u16le(4).u16le(12);
    ASSERT_EQ(f.link->services(), QList<quint16>({Service::DeleteBreakpoints}));
    EXPECT_EQ(f.link->requests.first().args, deleteAll.data());
}

// Breakpoints of the project go out when a debug session goes online.
TEST(OnlineOperations, DebugModeSendsTheUserBreakpoints)
{
    Fixture f;
    // The second breakpoint is disabled. It is sent all the same, so that the controller knows it
    // and it can be enabled later by its place.
    f.builder.breakpoint(QStringLiteral("Main"), 5).breakpoint(QStringLiteral("Main"), 9, false);
    // Has to come before GoOnline, because the breakpoints are sent as part of going online.
    f.builder.station()->SetIsDebugMode(true);
    ASSERT_EQ(f.c->GoOnline(), 1);
    // Tasks are numbered by their place in the task list, as the link numbers them.
    const quint16 task = quint16(f.builder.station()->Tasks().GetTaskList().indexOf(
        f.builder.station()->Tasks().GetTaskList().first()));
    vp::ByteWriter expected;
    // Both breakpoints travel in a single request: the count and two entries of 32 bytes, 66 bytes
    // in all. Apart from the line number, 5 or 9, the entries differ just in the enabled byte.
    expected.u16le(2);
    expected.u8(0).u16le(4).u16le(5).u16le(task).u16le(0).u8(1).zeros(22);
    expected.u8(0).u16le(4).u16le(9).u16le(task).u16le(0).u8(0).zeros(22);
    EXPECT_EQ(f.link->lastArgs(Service::SetBreakpoints), expected.data());
}

// While offline, clearing the controller opens a short session of its own.
TEST(OnlineOperations, OfflineOperationsUseAShortSession)
{
    Fixture f;
    int stateDuring = -1;
    f.link->onRequest = [&](quint16) { stateDuring = f.c->GetOnlineState(); };
    ASSERT_TRUE(f.c->ClearController());
    // The session has a busy state of its own, distinct from the connecting and online states, and
    // it is visible only while the request runs. Afterwards the container is back at 0.
    EXPECT_EQ(stateDuring, vp::online::BusyState::Session);
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ClearController}));
    EXPECT_EQ(f.link->requests.first().args, QByteArray(1, '\x02'));
    EXPECT_EQ(f.link->connections.size(), 1);
    EXPECT_EQ(f.link->disconnects, 1);
    EXPECT_EQ(f.c->GetOnlineState(), 0);

    // A refused request is reported and nothing stays open.
    GeneralOutput out;
    // The error applies to the next request only. Its number has to reappear in the message, which
    // is how the user learns the controller's code.
    f.link->replyOnce(Service::ClearController, FakeLink::error(67));
    EXPECT_FALSE(f.c->ClearController());
    EXPECT_TRUE(out.contains(QStringLiteral("清除控制器失败，错误码67")));
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    // The count includes the first session. Two disconnects for two calls show that a failed
    // operation closes its session just as a successful one does.
    EXPECT_EQ(f.link->disconnects, 2);
}

// The controller download runs in its own busy state and ends idle.
TEST(OnlineOperations, ControllerDownload)
{
    Fixture f;
    int stateWhileRunning = -1;
    QObject::connect(f.c, &COnlineContainer::SignalDownloadStatusChanged, [&](int kind) {
        if (kind == COnlineContainer::DownloadRunning)
            stateWhileRunning = f.c->GetOnlineState();
    });
    GeneralOutput out;
    QSignalSpy status(f.c, &COnlineContainer::SignalDownloadStatusChanged);
    // The failure is found before a connection is opened, so the status goes straight to failed
    // without a running signal in front.
    EXPECT_FALSE(f.c->DownloadProject());  // nothing compiled to download
    EXPECT_TRUE(out.contains(QStringLiteral("没有可下载的编译结果")));
    EXPECT_TRUE(f.link->connections.isEmpty());
    ASSERT_EQ(status.count(), 1);
    // takeFirst also removes the entry from the spy, so this failure is not counted in the checks
    // that follow.
    EXPECT_EQ(status.takeFirst().first().toInt(), int(COnlineContainer::DownloadFailed));

    f.compiledOutputs();
    ASSERT_TRUE(f.c->DownloadProject());
    EXPECT_EQ(stateWhileRunning, vp::online::BusyState::Downloading);
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1);
    EXPECT_EQ(f.link->disconnects, 1);

    // This time the failure comes during the transfer. The running signal has already been sent,
    // so two signals are expected, and the second of them reports the failure.
    f.link->downloadResult = FakeLink::Result::Failed;
    status.clear();
    EXPECT_FALSE(f.c->DownloadProject());
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).first().toInt(), int(COnlineContainer::DownloadFailed));
}

// A request marks the container busy (not idle) while it runs; the cyclic
// read waits for it instead of interleaving.
TEST(OnlineOperations, BusyWhileARequestRuns)
{
    Fixture f;
    f.monitor(f.var(QStringLiteral("i")), 0);
    // The first read list is defined here and its record cleared, so the list of services at the
    // end contains just what happens from now on.
    f.online();
    bool busy = false;
    int idle = -1;
    // The flags are taken for Start alone; otherwise a later request would overwrite what was seen
    // during it.
    f.link->onRequest = [&](quint16 service) {
        if (service == Service::Start) {
            busy = f.c->IsOnlineBusy();
            idle = CAppGlobalFunc::GetOnLineIdleFlag();
        }
    };
    EXPECT_FALSE(f.c->IsOnlineBusy());
    // The delay is longer than two watch cycles, so the cyclic read falls due while Start is still
    // waiting. At a cycle of 500 ms the delay is 1100 ms. The exact list of services at the end
    // shows that no read slipped in between.
    f.link->delay(Service::Start, f.c->WatchCycle() * 2 + 100);
    ASSERT_TRUE(f.c->RunController());
    EXPECT_TRUE(busy);
    EXPECT_EQ(idle, 0);
    EXPECT_FALSE(f.c->IsOnlineBusy());
    // Being busy with an ordinary request and being busy with an online change are reported
    // separately.
    EXPECT_FALSE(f.c->IsOnlineChangeBusy());
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::Start}));
}

// Registered variables are defined as the read list; replies are decoded by
// type into the variables; a change of registrations rebuilds the list.
TEST(OnlineMonitoring, DecodesRepliesIntoTheVariables)
{
    Fixture f;
    CBaseDB* b = f.var(QStringLiteral("b"));
    CBaseDB* i = f.var(QStringLiteral("i"));
    CBaseDB* r = f.var(QStringLiteral("r"));
    CBaseDB* s = f.var(QStringLiteral("s"));
    f.monitor(b, 0);
    f.monitor(i, 2);
    f.monitor(r, 4);
    f.monitor(s, 8);
    ASSERT_EQ(f.c->GoOnline(), 1);

    vp::ByteWriter define;
    // The count is followed by ten bytes per variable in the order of registration. The string
    // asks for 11 bytes, which the text in the reply has to fill.
    define.u32le(4);
    define.u16le(3).u32le(0).u32le(1).u16le(3).u32le(2).u32le(2).u16le(3).u32le(4).u32le(4).u16le(3).u32le(8).u32le(11);
    EXPECT_EQ(f.link->lastArgs(Service::DefineVarList), define.data());

    vp::ByteWriter value;
    value.f32le(3.5f);
    // The seven zero bytes pad the text to the 11 bytes of s, so the two characters take up four
    // bytes in the local encoding. The decoder must end the text at the first zero byte; otherwise
    // the shown value would contain the padding.
    QByteArray text = vp::local8::encode(QStringLiteral("温度")) + QByteArray(7, '\0');
    // The entries follow the order b, i, r, s of the definition. The bytes 2E FB are 0xFB2E in
    // little-endian order, which read as a signed 16-bit number is 64302 - 65536 = -1234.
    f.link->replyOnce(Service::ReadVarList,
                      readReply(6, 0,
                                {readable(QByteArray(1, '\1')), readable(QByteArray::fromHex("2efb")),
                                 readable(value.data()), readable(text)}));
    QSignalSpy refreshed(f.c, &COnlineContainer::SignalRefreshOnlineValue);
    QSignalSpy running(f.c, &COnlineContainer::SignalRunStatus);
    ASSERT_TRUE(f.c->RefreshOnlineValues());
    EXPECT_EQ(b->GetOnlineValue(), QStringLiteral("TRUE"));
    EXPECT_EQ(i->GetOnlineValue(), QStringLiteral("-1234"));
    EXPECT_EQ(r->GetOnlineValue(), QStringLiteral("3.5"));
    EXPECT_EQ(s->GetOnlineValue(), QStringLiteral("温度"));
    // One read gives one refresh signal although four variables received values, so a view
    // repaints once per cycle.
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(running.count(), 1);

    // One variable leaves the watch: the list is defined again without it;
    // an entry the controller cannot read shows no value.
    i->SetOnlineRefNum(0);
    // The variable leaves the global list first. The two change notices after it make the
    // container build the read list again, and its size goes from 4 to 3.
    CAppGlobalFunc::UpdateOnlineVars2MonitorList(i);
    CAppGlobalFunc::SetMonitorVarChange(1);
    CAppGlobalFunc::SetMonitorVarChange(2);
    EXPECT_EQ(f.c->ReadListSize(), 3);
    // The arguments start with the count, so reading one u32 is enough to see that the controller
    // was given the shorter list too.
    vp::ByteReader defined(f.link->lastArgs(Service::DefineVarList));
    EXPECT_EQ(defined.u32le(), 3u);
    // The lone zero byte is the entry of b. Its former value TRUE must be replaced by an empty
    // text, because an old value left standing would look current, and r behind it must still be
    // found at the right place.
    f.link->replyOnce(Service::ReadVarList,
                      readReply(6, 0, {QByteArray(1, '\0'), readable(value.data()), readable(text)}));
    ASSERT_TRUE(f.c->RefreshOnlineValues());
    EXPECT_EQ(b->GetOnlineValue(), QString());
    EXPECT_EQ(r->GetOnlineValue(), QStringLiteral("3.5"));

    // The cycle reads by itself at the watch cycle.
    f.link->clearRecords();
    // A standing reply, since several cycles may run before the wait ends and all of them need an
    // answer that fits the list.
    f.link->reply(Service::ReadVarList, readReply(6, 0, {readable(QByteArray(1, '\0')), readable(value.data()), readable(text)}));
    // From here on the test reads nothing itself; the wait runs the event loop in which the
    // container's timer can fire.
    QSignalSpy cycled(f.c, &COnlineContainer::SignalRefreshOnlineValue);
    // Bounded by the event, not by the machine's load: a busy machine may
    // take several cycles to run the timer.
    EXPECT_TRUE(cycled.wait(f.c->WatchCycle() * 40));
    EXPECT_EQ(b->GetOnlineValue(), QStringLiteral("FALSE"));
    EXPECT_TRUE(f.link->services().contains(Service::ReadVarList));
}

// A halted program is noticed by the read: the call stack is read into the
// station and the stop is marked.
TEST(OnlineMonitoring, HaltReadsTheCallStack)
{
    Fixture f;
    f.monitor(f.var(QStringLiteral("i")), 0);
    ASSERT_EQ(f.c->GoOnline(), 1);
    // Tasks are numbered by their place in the task list, as the link numbers them.
    const quint16 task = quint16(f.builder.station()->Tasks().GetTaskList().indexOf(
        f.builder.station()->Tasks().GetTaskList().first()));
    vp::ByteWriter stack;
    stack.u16le(1).u16le(1);                                      // one call, one halted task
    stack.u16le(4).u16le(17).u32le(0x100).u32le(0x2000).u32le(64);  // Main, line 17
    stack.u16le(task).u8(1).u8(0).u16le(4).u16le(17).u32le(3);
    // Set before the read that reports the halt, since the container asks for the call stack
    // within that same refresh.
    f.link->reply(Service::CallStack, FakeLink::ok(stack.data()));
    // The state 2 in place of 0 tells the container that the program has stopped. The value entry
    // still has to match the single INT being watched.
    f.link->replyOnce(Service::ReadVarList, readReply(6, 2, {readable(QByteArray(2, '\0'))}));
    QSignalSpy refreshBP(f.c, &COnlineContainer::SignalRefreshBP);
    ASSERT_TRUE(f.c->RefreshOnlineValues());
    ASSERT_EQ(refreshBP.count(), 1);
    CStation* st = f.builder.station();
    // Without this ASSERT a missing breakpoint record would be dereferenced in the checks that
    // follow.
    ASSERT_NE(st->GetCurrentExeBP(), nullptr);
    EXPECT_EQ(st->GetCurrentExeBP()->GetPouIndex(), 4);
    EXPECT_EQ(st->GetCurrentExeBP()->GetLineNum(), 17);
    EXPECT_EQ(st->GetCurrentExeBP()->GetPouName(), QStringLiteral("Main"));
    EXPECT_EQ(st->GetCurrentExeBP()->GetExeCount(), 3);
    ASSERT_EQ(st->CallStackList().size(), 1);
    // The word w0 packs the POU into its lower half and the line into its upper half: 4 + 17 *
    // 65536 = 1114116, or 0x00110004.
    EXPECT_EQ(st->CallStackList().first().w0, 4u | (17u << 16));
    // The value 0x2000 is the second of the three u32 fields in the call record, and w3 is where
    // it ends up.
    EXPECT_EQ(st->CallStackList().first().w3, 0x2000u);
    // The same stack is also kept globally with its POU number turned into a name, so it can be
    // shown without a lookup.
    ASSERT_EQ(CAppGlobalFunc::GetCallStackEntries().size(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetCallStackEntries().first().pouName, QStringLiteral("Main"));

    // Still halted at the next read: the stack is not read again.
    f.link->replyOnce(Service::ReadVarList, readReply(6, 2, {readable(QByteArray(2, '\0'))}));
    ASSERT_TRUE(f.c->RefreshOnlineValues());
    // Signalling again at each read would make the views jump to the halted line every cycle, so
    // the halt is announced once.
    EXPECT_EQ(refreshBP.count(), 1);
}

// A task waiting at a breakpoint leaves the PLC state "running" (the
// target's other tasks run on): in debug mode, while breakpoints are set or
// a step is on its way, the cycle reads the call stack, even with nothing
// watched; a reply without a halt changes nothing; once halted it is not
// read again; no look without debug mode or breakpoints.
TEST(OnlineMonitoring, CycleFindsAHaltedTaskWhileThePlcRuns)
{
    struct Case {
        const char* what;
        bool debug;
        bool breakpoint;
        bool lookExpected;
    };
    // Each of the two conditions is taken away once. A look is expected in the first row alone,
    // where both are met.
    const Case cases[] = {{"debug mode with a breakpoint", true, true, true},
                          {"debug mode without breakpoints", true, false, false},
                          {"no debug mode", false, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f;
        CStation* st = f.builder.station();
        st->SetIsDebugMode(k.debug);
        if (k.breakpoint)
            st->UserBPs().AddUserBreakPoint(QStringLiteral("Main"), 17, true);
        // Set before going online so that every cyclic read finds a fitting answer: state running
        // and no entries, because nothing is watched.
        f.link->reply(Service::ReadVarList, readReply(6, 0, {}));
        vp::ByteWriter running;
        running.u16le(0).u16le(0);  // no call, no halted task
        f.link->reply(Service::CallStack, FakeLink::ok(running.data()));
        ASSERT_EQ(f.c->GoOnline(), 1);
        ASSERT_EQ(f.c->ReadListSize(), 0);
        QSignalSpy refreshBP(f.c, &COnlineContainer::SignalRefreshBP);
        // Counts the call stack requests since the fixture was built. The records are not cleared
        // in this test, so the number can only grow.
        const auto looks = [&] { return f.link->services().count(Service::CallStack); };
        // A look is awaited as long as a loaded machine needs; no look is
        // checked after two cycles.
        if (k.lookExpected) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return looks() >= 1; }, f.c->WatchCycle() * 40)) << looks();
        } else {
            // That nothing happens cannot be awaited as an event, so the test lets a fixed time
            // pass. It must be longer than a cycle, or the check would succeed before the timer
            // had a chance to run.
            QTest::qWait(f.c->WatchCycle() * 2 + 100);
            EXPECT_EQ(looks(), 0);
        }
        EXPECT_EQ(refreshBP.count(), 0);
        EXPECT_EQ(st->GetCurrentExeBP(), nullptr);
        // Without a look there is no halt to find, so the rest applies to the first case only.
        if (!k.lookExpected)
            continue;

        vp::ByteWriter halted;
        halted.u16le(1).u16le(1);
        halted.u16le(4).u16le(17).u32le(0x100).u32le(0).u32le(64);
        halted.u16le(0).u8(1).u8(0).u16le(4).u16le(17).u32le(1);
        // Replaces the standing reply with no halt. The next look of the cycle receives this one,
        // without any call from the test.
        f.link->reply(Service::CallStack, FakeLink::ok(halted.data()));
        ASSERT_TRUE(refreshBP.wait(f.c->WatchCycle() * 40));
        ASSERT_NE(st->GetCurrentExeBP(), nullptr);
        EXPECT_EQ(st->GetCurrentExeBP()->GetLineNum(), 17);
        EXPECT_EQ(st->CallStackList().size(), 1);
        // The number of looks before the halt depends on how fast the machine is, so the test
        // compares with the count at this point and not with a fixed number.
        const int atHalt = looks();
        QTest::qWait(f.c->WatchCycle() * 2 + 100);
        EXPECT_EQ(looks(), atHalt) << "halted: not read again";
        EXPECT_EQ(refreshBP.count(), 1);
    }
}

// No variable is monitored without addresses or with another program in
// the controller; each says why, once. The read list defined holds no
// variable (it is there for the controller's state alone).
TEST(OnlineMonitoring, NoReadListWithoutAddressesOrTheCompiledProgram)
{
    // Searches the recorded requests for a read list whose leading count is not zero. Empty lists
    // are accepted because they serve to fetch the controller's state.
    const auto noVariableDefined = [](const FakeLink& link) {
        for (const auto& request : link.requests)
            if (request.service == Service::DefineVarList && vp::ByteReader(request.args).u32le() != 0)
                return false;
        return true;
    };
    {
        Fixture f;
        // Undoes what the fixture has installed; it has to happen before GoOnline, which builds
        // the first read list.
        COnlineContainer::SetAddressBuilder({});
        f.monitor(f.var(QStringLiteral("i")), 0);
        GeneralOutput out;
        ASSERT_EQ(f.c->GoOnline(), 1);
        // Forces another attempt to build the list. The single text expected below shows that the
        // reason is not repeated with each attempt.
        CAppGlobalFunc::SetMonitorVarChange(2);
        EXPECT_EQ(f.c->ReadListSize(), 0);
        EXPECT_TRUE(noVariableDefined(*f.link));
        EXPECT_EQ(out.texts.size(), 1);
        EXPECT_TRUE(out.contains(QStringLiteral("没有数据布局"))) << out.texts.join('\n').toStdString();
    }
    {
        Fixture f;
        // Replaces the fixture's matching identity by a foreign one. The addresses of the compiled
        // program would point at other data there, so reading values by them has to be refused.
        f.link->reply(Service::ReadIdentity, FakeLink::ok(u32(0x0BADF00D)));
        f.monitor(f.var(QStringLiteral("i")), 0);
        GeneralOutput out;
        ASSERT_EQ(f.c->GoOnline(), 1);
        EXPECT_TRUE(f.c->IsProgramChanged());
        EXPECT_TRUE(out.contains(QStringLiteral("不一致")));
        EXPECT_EQ(f.c->ReadListSize(), 0);
        EXPECT_TRUE(noVariableDefined(*f.link));
    }
}

// With nothing to monitor (no editor open, or another program in the
// controller) the controller's run state and access still arrive: an empty
// read list is defined and read at every cycle, so 运行 and 停止 follow it.
TEST(OnlineMonitoring, StateAndAccessWithoutVariables)
{
    for (const bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "another program" : "no variable");
        Fixture f;
        if (otherProgram) {
            f.link->reply(Service::ReadIdentity, FakeLink::ok(u32(0x0BADF00D)));
            f.monitor(f.var(QStringLiteral("i")), 0);
        }
        ASSERT_EQ(f.c->GoOnline(), 1);
        // Four zero bytes: a count of 0 and no descriptors. The list is sent although it is empty,
        // because without a defined list there would be no cyclic reply to take the state from.
        EXPECT_EQ(f.link->lastArgs(Service::DefineVarList), u32(0));
        QSignalSpy stopped(f.c, &COnlineContainer::SignalStopStatus);
        QSignalSpy running(f.c, &COnlineContainer::SignalRunStatus);
        QSignalSpy access(f.c, &COnlineContainer::SignalOnlineAccessChange);
        // The reply changes two things at once, the access level from 6 to 1 and the state to
        // stopped. The spies are created before it so that neither signal is missed.
        f.link->reply(Service::ReadVarList, readReply(1, vp::online::PlcState::Stopped, {}));
        EXPECT_TRUE(stopped.wait(f.c->WatchCycle() * 40));
        EXPECT_EQ(access.count(), 1);
        EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 1);
        // The way back shows that state and access follow each reply and are not fixed at the
        // first change.
        f.link->reply(Service::ReadVarList, readReply(6, vp::online::PlcState::Running, {}));
        EXPECT_TRUE(running.wait(f.c->WatchCycle() * 40));
        EXPECT_EQ(CAppGlobalFunc::getOnlineAccess(), 6);
        EXPECT_EQ(f.c->ReadListSize(), 0);
    }
}

// Closing the project leaves online and forgets prepared values.
TEST(OnlineStates, ProjectCloseLeavesOnline)
{
    Fixture f;
    f.online();
    QSignalSpy exit(f.c, &COnlineContainer::SignalOnlineExit);
    // Called while the session is still open, so closing the project has to perform the whole exit
    // with its signal.
    f.c->OnProjectClose();
    EXPECT_EQ(f.c->GetOnlineState(), 0);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_TRUE(f.c->ForcedVarNames().isEmpty());
}

// The operation log groups come from the base implementation.
TEST(OnlineLog, LogGroupsOfTheOperationLog)
{
    Fixture f;
    CAppGlobalFunc::BeginOperationLogGroup();
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("第一"), 102, 5, 0);
    CAppGlobalFunc::BeginOperationLogGroup();
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("第二"), 102, 5, 0);
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("第三"), 102, 5, 0);
    QList<tagLogGroup> groups;
    int total = 0;
    ASSERT_TRUE(f.c->GetLogGroups(groups, total));
    // The first group holds one entry and the second two, and the groups come back in the order in
    // which they were begun.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(1).count, 2);
    EXPECT_EQ(groups.at(1).entries.last().second, QStringLiteral("第三"));
}

// The communication settings change the station's address and port and the
// container's time-out and login mode; a wrong address keeps the dialog open.
TEST(OnlineDialogs, CommunicationSetting)
{
    Fixture f;
    vp::test::ScriptedUiHost ui;
    QSignalSpy modified(f.c, &COnlineContainer::SiganlProjectModify);
    // The script is only registered here. It runs when ShowCommunicationSetting opens a dialog of
    // this name, and its return value stands for the dialog's result.
    ui.expectDialog(QStringLiteral("CDlgCommSetting"), [](QDialog* d) {
        // The first octet is above 255, so the text has four parts but is no valid address.
        d->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QStringLiteral("300.1.1.1"));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("error"))->isVisible());
        vp::test::saveScreenshot(d, QStringLiteral("online_CDlgCommSetting_error"));
        return int(QDialog::Rejected);
    });
    f.c->ShowCommunicationSetting();
    // The rejected input must not reach the station, not even in part, and the project must not
    // count as modified.
    EXPECT_EQ(f.builder.station()->CommDefaults().address, 0xC0A80A02u);
    EXPECT_EQ(modified.count(), 0);

    ui.expectDialog(QStringLiteral("CDlgCommSetting"), [](QDialog* d) {
        // The dialog is filled from the station, so after the rejected attempt it shows the old
        // address again.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("address"))->text(), QStringLiteral("192.168.10.2"));
        d->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QStringLiteral("10.0.0.7"));
        d->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(5000);
        d->findChild<QSpinBox*>(QStringLiteral("timeout"))->setValue(2500);
        // The second entry of the list is the read-only login, which the container reports as mode
        // 1.
        d->findChild<QComboBox*>(QStringLiteral("access"))->setCurrentIndex(1);
        vp::test::saveScreenshot(d, QStringLiteral("online_CDlgCommSetting"));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Accepted);
    });
    f.c->ShowCommunicationSetting();
    // Packed as in the fixture: 10 is 0x0A in the top byte and 7 is the lowest byte. The time-out
    // and the login mode below are kept by the container and not by the station.
    EXPECT_EQ(f.builder.station()->CommDefaults().address, 0x0A000007u);
    EXPECT_EQ(f.builder.station()->CommDefaults().port, 5000);
    EXPECT_EQ(f.c->GetConnectTimeOut(), 2500);
    EXPECT_EQ(f.c->GetLoginMode(), 1);
    // Four fields were changed but the project is reported as modified once, and the rejected
    // dialog before did not count.
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);

    // The next login has to use the new address and time-out; the settings are read when
    // connecting, so the container need not be created again.
    ASSERT_EQ(f.c->GoOnline(), 1);
    EXPECT_EQ(f.link->connections.last().host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(f.link->connections.last().timeoutMs, 2500);
}

// The control dialog's buttons run the operations.
TEST(OnlineDialogs, ControlAndForcedList)
{
    Fixture f;
    CBaseDB* i = f.var(QStringLiteral("i"));
    f.online();
    vp::test::ScriptedUiHost ui;
    QSignalSpy run(f.c, &COnlineContainer::SignalRunStatus);
    QSignalSpy stop(f.c, &COnlineContainer::SignalStopStatus);
    QSignalSpy unlock(f.c, &COnlineContainer::SiganlUnLockerMainFrame);
    ui.expectDialog(QStringLiteral("CDlgControl"), [](QDialog* d) {
        vp::test::saveScreenshot(d, QStringLiteral("online_CDlgControl"));
        // The clicks go out in this order, and the requests below have to arrive in the same one.
        // The cold reset adds neither a run nor a stop signal, which the two counts of 1 confirm.
        for (const char* name : {"run", "stop", "cold"})
            d->findChild<QPushButton*>(QString::fromLatin1(name))->click();
        d->findChild<QPushButton*>(QStringLiteral("close"))->click();
        return int(QDialog::Rejected);
    });
    f.c->ShowControl();
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::Start, Service::Stop, Service::ColdReset}));
    EXPECT_EQ(run.count(), 1);
    EXPECT_EQ(stop.count(), 1);
    // The main window is released once for the whole dialog, not after each of its operations.
    EXPECT_EQ(unlock.count(), 1);

    // The value is prepared and then sent, as in a write. HasMemberForced turns true only through
    // the second step.
    ASSERT_TRUE(f.c->PrepareForceValue(i, QStringLiteral("42")));
    ASSERT_TRUE(f.c->ForceVars(true));
    EXPECT_TRUE(i->HasMemberForced());
    ui.expectDialog(QStringLiteral("CDlgForceVarList"), [](QDialog* d) {
        auto* table = d->findChild<QTableWidget*>(QStringLiteral("table"));
        EXPECT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("i"));
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("42"));
        vp::test::saveScreenshot(d, QStringLiteral("online_CDlgForceVarList"));
        return int(QDialog::Rejected);
    });
    f.link->clearRecords();
    f.c->ShowForceVarList();
    // Opening the list asks the target for its forces, even though the container already knows the
    // names of those it has set itself.
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ReadForceList}));
}

// The options decide the watch cycle and the number base of the values.
TEST(OnlineMonitoring, FollowsTheOptions)
{
    Fixture f;
    auto* options = new COptionsInfo;
    // Fills in the defaults first; calling it after the two setters would overwrite the values
    // under test.
    options->InitOptionsValue();
    options->SetOptionsWatchcycle(250);
    options->SetOnLineValueSys(vp::NumberBase::Hexadecimal);
    CGlobalFunc::SetOptionsInfo(options);
    CBaseDB* i = f.var(QStringLiteral("i"));
    f.monitor(i, 2);
    ASSERT_EQ(f.c->GoOnline(), 1);
    EXPECT_EQ(f.c->WatchCycle(), 250);
    f.link->reply(Service::ReadVarList, readReply(6, 0, {readable(QByteArray::fromHex("2efb"))}));
    ASSERT_TRUE(f.c->RefreshOnlineValues());
    // The bytes are the same as in the decimal test, where they read as -1234. The hexadecimal
    // form shows the 16 bits as they are, without a sign.
    EXPECT_EQ(i->GetOnlineValue(), QStringLiteral("16#FB2E"));

    options->SetOptionsWatchcycle(0);  // a broken value never reads without pause
    // The options are consulted at each call, so the change takes effect in the running session.
    // Zero would make the timer fire without pause, hence the fallback to 500, which also applies
    // when no options exist.
    EXPECT_EQ(f.c->WatchCycle(), 500);
    CGlobalFunc::SetOptionsInfo(nullptr);
    EXPECT_EQ(f.c->WatchCycle(), 500);
}

// User project and user files travel by file transfer, over a short
// session while offline; a cancelled file dialog sends nothing.
TEST(OnlineOperations, FileTransfers)
{
    Fixture f;
    vp::test::ScriptedUiHost ui;
    const QString project = f.dir.filePath(QStringLiteral("Demo.vpk"));
    // Only the path is set and no file exists yet, which is the situation of a project that was
    // never saved.
    CAppGlobalFunc::SetProjectFilePath(project);
    const QString local = f.dir.filePath(QStringLiteral("recipe.csv"));
    const QString upload = f.dir.filePath(QStringLiteral("up.vpk"));
    const QString read = f.dir.filePath(QStringLiteral("log.txt"));
    GeneralOutput out;
    EXPECT_FALSE(f.c->DownloadUserProject());  // never saved
    EXPECT_TRUE(out.contains(QStringLiteral("工程文件不存在")));
    // Creates the two files that will be sent. Their content is irrelevant, as the link records
    // just the names.
    for (const QString& path : {project, local}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // The answers are queued in the order in which the calls below ask for them. The last one is
    // an empty selection, which stands for a cancelled dialog.
    ui.expectFile(QStringLiteral("上传用户工程"), {upload})
        .expectText(QStringLiteral("读取用户文件"), QStringLiteral("log.txt"))
        .expectFile(QStringLiteral("保存用户文件"), {read})
        .expectFile(QStringLiteral("上传用户工程"), {});
    EXPECT_TRUE(f.c->DownloadUserProject());
    EXPECT_TRUE(f.c->UploadUserProject());
    EXPECT_TRUE(f.c->SendUserFile(local, 0, 5));
    EXPECT_TRUE(f.c->ReadUserFile());
    EXPECT_FALSE(f.c->UploadUserProject());
    // A user file is stored under its bare name, without the local folder, while the project has a
    // fixed name on the target. Upload and download of the project must use the same one.
    EXPECT_EQ(f.link->transfers,
              QStringList({QStringLiteral("write %1 -> USERPRJ.VPK").arg(project),
                           QStringLiteral("read USERPRJ.VPK -> %1").arg(upload),
                           QStringLiteral("write %1 -> recipe.csv").arg(local),
                           QStringLiteral("read log.txt -> %1").arg(read)}));
    // Four successful operations give four sessions. The missing project file and the cancelled
    // dialog end before a connection is opened.
    EXPECT_EQ(f.link->connections.size(), 4);
    EXPECT_EQ(f.link->disconnects, 4);
    EXPECT_TRUE(QFile::exists(read));
    EXPECT_EQ(f.c->GetOnlineState(), 0);

    f.link->fileResult = FakeLink::Result::Failed;
    EXPECT_FALSE(f.c->SendUserFile(local, 0, 5));
    EXPECT_TRUE(out.contains(QStringLiteral("发送用户文件失败")));
    EXPECT_FALSE(f.c->ReadSoeInfo());
}

// The memory download: the boot file as DEFAULT.PRG first, then image, task
// configuration with an update code per task, I/O description, program
// information, download done from memory, and the symbol file last.
TEST(OnlineMemoryDownload, SendsTheSectionsInOrder)
{
    Fixture f;
    f.compiledImage(false, 0);
    // The memory download is sent over the simulator's connection here, so these three steps have
    // to come first, as in SimulationWalksZeroOneTwoZero.
    f.c->SetSimulatorConnecting(true);
    ASSERT_TRUE(f.c->ConnectSimulator(500));
    f.c->SetSimulationTarget(true);
    QList<int> kinds;
    QObject::connect(f.c, &COnlineContainer::SignalDownloadStatusChanged, [&](int k) { kinds << k; });
    ASSERT_TRUE(f.c->DownloadProjectToMemory());
    const QString folder = CAppGlobalFunc::GetProjectFileDir();
    // The boot file is written as a plain file under a fixed name, not with the download transfer
    // that DownloadProject uses. The image itself then goes by requests.
    EXPECT_EQ(f.link->transfers, QStringList({QStringLiteral("write %1Demo.vp -> DEFAULT.PRG").arg(folder),
                                              QStringLiteral("write %1Demo.iec -> DOWNLOAD.SDB").arg(folder)}));
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::Download, Service::DownloadTaskConfig,
                                                  Service::DownloadIoDescription, Service::DownloadProjectInfo,
                                                  Service::DownloadDone}));
    EXPECT_EQ(f.link->lastArgs(Service::Download), QByteArray("IMAGE"));
    // Task count 1, then the update code 1 for that task, then the task list. The image marks the
    // task as kept, yet a full download sends 1; in an online change the same image gives 2.
    EXPECT_EQ(f.link->lastArgs(Service::DownloadTaskConfig), u32(1) + u32(1) + Fixture::taskList(1));
    EXPECT_EQ(f.link->lastArgs(Service::DownloadIoDescription), QByteArray("IODESC"));
    EXPECT_EQ(f.link->lastArgs(Service::DownloadProjectInfo), QByteArray("INFO"));
    EXPECT_EQ(f.link->lastArgs(Service::DownloadDone), QByteArray(1, '\0'));
    EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadRunning, COnlineContainer::DownloadFinished}));
    EXPECT_EQ(CAppGlobalFunc::GetSimDownloadProjectFlag(), 1);

    // An I/O configuration goes with 0x0208 before download done; a refused
    // step fails the download.
    f.link->clearRecords();
    // The image source copies f.image at each request, so this addition is part of the next
    // download without installing the source again.
    f.image.ioConfig = QByteArray("CFG");
    // The step refused is in the middle of the sequence. Download done must then be left out,
    // because it would tell the controller that an incomplete program is ready.
    f.link->replyOnce(Service::DownloadIoDescription, FakeLink::error(40));
    kinds.clear();
    EXPECT_FALSE(f.c->DownloadProjectToMemory());
    EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadRunning, COnlineContainer::DownloadFailed}));
    EXPECT_FALSE(f.link->services().contains(Service::DownloadDone));
    f.link->clearRecords();
    // The error was used up by the attempt before, so the same call now runs through and the
    // sequence begins again from its first section.
    ASSERT_TRUE(f.c->DownloadProjectToMemory());
    // mid(4) skips the image, task configuration, I/O description and program information, whose
    // order has been checked above.
    EXPECT_EQ(f.link->services().mid(4), QList<quint16>({Service::DefineIoConfig, Service::DownloadDone}));
    EXPECT_EQ(f.link->lastArgs(Service::DefineIoConfig), QByteArray("CFG"));
}

// Online change: 0x0203 with the update codes, busy while it runs, the read
// list defined anew; refusals send nothing but the identity read.
TEST(OnlineMemoryDownload, OnlineChangeAndItsRefusals)
{
    Fixture f;
    // The compiled image has the identity 0x12345678 and was made against 0x0BA5E. The controller
    // is said to run that base, which is the condition for an online change.
    f.compiledImage(true, 0x0BA5E);
    f.link->reply(Service::ReadIdentity, FakeLink::ok(u32(0x0BA5E)));
    f.monitor(f.var(QStringLiteral("i")), 0);
    f.online();
    EXPECT_FALSE(f.c->IsOnlineChangeBusy());
    QList<bool> busy;
    // One entry is recorded per request of the change, so a gap in the busy flag between two steps
    // would show up as false.
    f.link->onRequest = [&](quint16 service) {
        if (service != Service::DefineVarList)  // the read list follows the change
            busy << f.c->IsOnlineChangeBusy();
    };
    ASSERT_TRUE(f.c->OnlineChange());
    EXPECT_FALSE(f.c->IsOnlineChangeBusy());
    EXPECT_FALSE(busy.contains(false)) << "busy during every request of the change";
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ReadIdentity, Service::OnlineChange,
                                                  Service::DownloadTaskConfig, Service::DownloadIoDescription,
                                                  Service::DownloadProjectInfo, Service::DownloadDone,
                                                  Service::DefineVarList}));
    // The code 2 tells the controller that the task is kept, in contrast to the 1 sent by a full
    // download.
    EXPECT_EQ(f.link->lastArgs(Service::DownloadTaskConfig), u32(1) + u32(2) + Fixture::taskList(1));
    // The container now takes the new program as the running one, although the fake link still
    // answers with the old identity. That old answer is also what lets the cases below reach their
    // own refusal.
    EXPECT_FALSE(f.c->IsProgramChanged());
    // The callback refers to the local list and would go on recording during the refusals.
    f.link->onRequest = nullptr;

    struct Case {
        const char* name;
        std::function<void()> edit;
        QString message;
    };
    // Each case alters one condition of an image that would otherwise be accepted, so its message
    // can be traced to that condition. The last case differs from the running identity by one:
    // 0x0BA5F against 0x0BA5E.
    const QList<Case> cases = {
        {"the compile refuses", [&] { f.image.onlineChange = false; }, QStringLiteral("变量布局、函数数目或任务已改变")},
        {"the compile says why",
         [&] {
             f.image.onlineChange = false;
             f.image.refusal = QStringLiteral("变量c的类型已改变");
         },
         QStringLiteral("变量c的类型已改变")},
        {"a new task", [&] { f.image.taskUpdates = {vp::online::TaskUpdate::New}; }, QStringLiteral("任务已改变")},
        {"codes and tasks differ",
         [&] { f.image.taskUpdates = {vp::online::TaskUpdate::Kept, vp::online::TaskUpdate::Kept}; },
         QStringLiteral("任务已改变")},
        {"no base", [&] { f.image.baseIdentity = 0; }, QStringLiteral("不知道编译结果所替换的程序")},
        {"another base", [&] { f.image.baseIdentity = 0x0BA5F; }, QStringLiteral("不是此次修改的基础")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Restores the acceptable image before each edit, since the cases change the same member.
        // The refusal text set in the second case stays, but the later images allow the change and
        // are refused for other reasons.
        f.compiledImage(true, 0x0BA5E);
        k.edit();
        f.link->clearRecords();
        GeneralOutput out;
        EXPECT_FALSE(f.c->OnlineChange());
        EXPECT_TRUE(out.contains(k.message)) << out.texts.join('\n').toStdString();
        // Whatever the reason, the message also has to tell the user the way out, a full download.
        EXPECT_TRUE(out.contains(QStringLiteral("请完整下载")));
        EXPECT_TRUE(f.link->transfers.isEmpty());
        // The number of identity reads is left open; a refusal found from the image alone needs
        // none.
        for (quint16 s : f.link->services())
            EXPECT_EQ(s, Service::ReadIdentity) << "only the identity is read";
        EXPECT_EQ(f.c->GetOnlineState(), vp::OnlineState::OnlineController);
        EXPECT_FALSE(f.c->IsOnlineChangeBusy());
    }

    // Offline there is nothing to change.
    f.compiledImage(true, 0x0BA5E);
    // The image is acceptable again at this point, so being offline is the one remaining reason
    // for the refusal.
    f.c->GoOffline();
    f.link->clearRecords();
    QString why;
    EXPECT_FALSE(f.c->CanOnlineChange(&why));
    EXPECT_FALSE(f.c->OnlineChange());
    EXPECT_TRUE(f.link->requests.isEmpty());
}

// A download to a target that runs the program the last link was made
// against asks the chooser how; elsewhere it downloads in full unasked.
// An online change sends the image by 0x0203 and keeps the boot project
// download out; a refused one offers only the full download, with the
// compile's reason; a cancel sends nothing.
TEST(OnlineMemoryDownload, DownloadAsksHowWhenTheTargetRunsTheBase)
{
    using vp::online::DownloadWay;
    struct Case {
        const char* name;
        bool allowed;
        QString refusal;
        quint32 running;  // the target's identity
        DownloadWay answer;
        // The first tells whether the chooser is called at all, the second whether the offer it
        // receives allows the online change.
        bool asked, offered;
        QString reason;  // of the offer
        // The expected outcome: image sent by online change, boot project downloaded, result of
        // the call. The first two are never both true, and a cancel leaves all three false.
        bool changed, full, ok;
    };
    const QString retyped = QStringLiteral("变量c的类型已改变");
    // Two rows answer OnlineChange where it is not possible: in one the offer rules it out, in the
    // other the chooser is not called. Both have to end in a full download, so the answer alone
    // never decides.
    const QList<Case> cases = {
        {"online change chosen", true, QString(), 0x0BA5E, DownloadWay::OnlineChange, true, true, QString(), true,
         false, true},
        {"full download chosen", true, QString(), 0x0BA5E, DownloadWay::Full, true, true, QString(), false, true, true},
        {"the compile refuses", false, retyped, 0x0BA5E, DownloadWay::Full, true, false, retyped, false, true, true},
        {"a refused change is never sent", false, retyped, 0x0BA5E, DownloadWay::OnlineChange, true, false, retyped,
         false, true, true},
        {"cancelled", true, QString(), 0x0BA5E, DownloadWay::Cancel, true, true, QString(), false, false, false},
        {"another program runs", true, QString(), 0x0BA5F, DownloadWay::OnlineChange, false, false, QString(), false,
         true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        f.compiledImage(k.allowed, 0x0BA5E);
        f.image.refusal = k.refusal;
        f.link->reply(Service::ReadIdentity, FakeLink::ok(u32(k.running)));
        QList<vp::online::DownloadOffer> offers;
        QList<int> kinds;
        QObject::connect(f.c, &COnlineContainer::SignalDownloadStatusChanged, [&](int kind) { kinds << kind; });
        // The chooser runs after the connection is open and the identity is read, because the
        // offer depends on what the target runs. The container stays in its downloading state
        // while it waits for the answer.
        const bool ok = f.c->DownloadProject([&](const vp::online::DownloadOffer& offer) {
            offers << offer;
            EXPECT_EQ(f.c->GetOnlineState(), vp::online::BusyState::Downloading) << "asked on the open connection";
            return k.answer;
        });
        EXPECT_EQ(ok, k.ok);
        // Stops the test before first() is taken from an empty list.
        ASSERT_EQ(offers.size(), k.asked ? 1 : 0);
        if (k.asked) {
            EXPECT_EQ(offers.first().onlineChange, k.offered);
            EXPECT_EQ(offers.first().refusal, k.reason);
        }
        EXPECT_EQ(f.link->services().contains(Service::OnlineChange), k.changed) << "the image by online change";
        // The service that sends an image to memory in full belongs to DownloadProjectToMemory.
        // The full way here goes by the boot file, so it must not appear in any row.
        EXPECT_FALSE(f.link->services().contains(Service::Download));
        // The link records a boot download as a line beginning with "download " and plain files
        // with "write ", so the filter counts the boot downloads and leaves the symbol file out.
        const bool bootDownload = f.link->transfers.filter(QStringLiteral("download ")).size() == 1;
        EXPECT_EQ(bootDownload, k.full) << f.link->transfers.join(QLatin1Char('\n')).toStdString();
        if (k.changed)
            EXPECT_EQ(f.link->lastArgs(Service::DownloadTaskConfig), u32(1) + u32(2) + Fixture::taskList(1))
                << "the tasks kept";
        // The running signal is sent after the choice has been made. A cancel therefore reports
        // failed alone, while the other rows report running and finished.
        if (k.ok)
            EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadRunning, COnlineContainer::DownloadFinished}));
        else
            EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadFailed}));
        EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), k.ok ? 1 : 0);
        EXPECT_EQ(f.c->GetOnlineState(), 0);
        // The connection was open for the question, so it has to be closed after a cancel as well.
        EXPECT_EQ(f.link->disconnects, 1);
    }
}

// A boot file whose checksum does not match is refused before connecting.
TEST(OnlineMemoryDownload, DamagedBootFileSendsNothing)
{
    Fixture f;
    f.compiledOutputs();
    QFile vp(f.dir.filePath(QStringLiteral("Demo.vp")));
    // Opened for reading and writing so that the content survives; with WriteOnly the file would
    // be truncated and would fail for its length and not for the changed byte.
    ASSERT_TRUE(vp.open(QIODevice::ReadWrite));
    vp.seek(40);
    vp.write("\x01", 1);
    // The byte has to be on disk before DownloadProject reads the file.
    vp.close();
    QList<int> kinds;
    QObject::connect(f.c, &COnlineContainer::SignalDownloadStatusChanged, [&](int k) { kinds << k; });
    GeneralOutput out;
    EXPECT_FALSE(f.c->DownloadProject());
    // The damage is found before anything starts, so no running signal comes first, just as when
    // the files are missing.
    EXPECT_EQ(kinds, QList<int>({COnlineContainer::DownloadFailed}));
    EXPECT_TRUE(out.contains(QStringLiteral("已损坏")));
    EXPECT_TRUE(f.link->connections.isEmpty());
    EXPECT_TRUE(f.link->transfers.isEmpty());
}

namespace {

// Releasing some forced variables sends the rest of the force list; the last
// release releases all; a refused request keeps the list as it was.
TEST(OnlineOperations, ReleaseOfChosenForces)
{
    Fixture f;
    CBaseDB* i = f.var(QStringLiteral("i"));
    CBaseDB* b = f.var(QStringLiteral("b"));
    // Only the offsets are set here. The expected request below names Area::Memory, so the
    // variables are already in that area when the builder has made them.
    i->SetOffset(2);
    b->SetOffset(0);
    EXPECT_FALSE(f.c->ReleaseVars({i})) << "offline";
    ASSERT_EQ(f.c->GoOnline(), 1);
    ASSERT_TRUE(f.c->PrepareForceValue(i, QStringLiteral("300")) && f.c->PrepareForceValue(b, QStringLiteral("TRUE")));
    ASSERT_TRUE(f.c->ForceVars(true));

    // Releasing one of two forces is sent as a new force request, so this is the service that has
    // to fail.
    f.link->replyOnce(Service::ForceVariables, FakeLink::error(70));
    EXPECT_FALSE(f.c->ReleaseVars({i}));
    // The controller still forces both variables after a refusal. If i were dropped from the list
    // here, the next request would release it without notice.
    EXPECT_EQ(f.c->ForcedVarNames(), QStringList({QStringLiteral("i"), QStringLiteral("b")}));

    f.link->clearRecords();
    ASSERT_TRUE(f.c->ReleaseVars({i}));
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ForceVariables}));
    // The request replaces the whole force list of the controller. It holds what is to remain: b
    // at offset 0 with size 1 and the value 1, a u32 of zero, then its mark at the same offset in
    // Area::F.
    vp::ByteWriter rest;
    rest.u16le(1).u32le(1);
    rest.u16le(vp::Area::Memory).u32le(0).u32le(1).u8(1).u32le(0);
    rest.u16le(vp::Area::F).u32le(0).u32le(1).u8(1);
    EXPECT_EQ(f.link->lastArgs(Service::ForceVariables).toHex().toStdString(), rest.data().toHex().toStdString());
    EXPECT_EQ(f.c->ForcedVarNames(), QStringList({QStringLiteral("b")}));
    // The flag on the variable has to follow the list, off for the released one and still on for
    // the other.
    EXPECT_FALSE(i->GetManu());
    EXPECT_TRUE(b->GetManu());

    f.link->clearRecords();
    ASSERT_TRUE(f.c->ReleaseVars({b}));
    // With nothing left to keep, a release of everything is sent and not a force request with an
    // empty list.
    EXPECT_EQ(f.link->services(), QList<quint16>({Service::ReleaseVariables}));
    EXPECT_TRUE(f.c->ForcedVarNames().isEmpty());
    EXPECT_FALSE(b->GetManu());
}

// A variable of an enumeration takes the names of its values (alone, with
// the type, any case) and the numbers of its values, and shows the name of
// the value it holds (the number when the enumeration has no such value).
TEST(OnlineOperations, EnumerationValuesByName)
{
    Fixture f;
    CBaseDB* m = f.var(QStringLiteral("m"));
    ASSERT_EQ(m->GetTypeID(), vp::TypeId::Enum);
    f.monitor(m, 6);
    ASSERT_EQ(f.c->GoOnline(), 1);
    struct Case {
        const char* text;
        const char* bytes;  // hex, "" refused
    };
    // A number is accepted when the enumeration has that value: 7 is Fault, but 2 falls into the
    // gap between Auto and Fault. A name with a foreign type in front is refused even though Auto
    // itself exists.
    const Case cases[] = {
        {"Auto", "0100"}, {"auto", "0100"}, {"ModeE#Fault", "0700"}, {"MODEE#manual", "0000"},
        {"7", "0700"},    {"1", "0100"},    {"2", ""},               {"Idle", ""},
        {"Other#Auto", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.link->clearRecords();
        GeneralOutput out;
        const bool taken = f.c->PrepareWriteValue(m, QString::fromUtf8(c.text));
        // The expected bytes double as the flag: a row whose text is empty is one that has to be
        // refused.
        ASSERT_EQ(taken, *c.bytes != 0);
        if (!taken) {
            // The message has to begin the complaint with the name of the variable, so that the
            // user can tell which of several values was wrong.
            EXPECT_TRUE(out.contains(QStringLiteral("m：")));
            continue;
        }
        ASSERT_TRUE(f.c->WriteVars(false, false));
        vp::ByteReader r(f.link->lastArgs(Service::WriteVar));
        EXPECT_EQ(r.u32le(), 1u);
        // Leaves out the four bytes of the count. The entry is a descriptor of ten bytes and then
        // the value, so its last two bytes are the number: Fault arrives as 07 00.
        const QByteArray entry = f.link->lastArgs(Service::WriteVar).mid(4);
        EXPECT_EQ(entry.right(2).toHex(), QByteArray(c.bytes));
    }
    const struct {
        const char* bytes;
        const char* shown;
    } reads[] = {{"0100", "Auto"}, {"0700", "Fault"}, {"0000", "Manual"}, {"0300", "3"}, {"ffff", "-1"}};
    // Values without a name are shown as signed numbers: 03 00 gives 3 and FF FF gives -1,
    // although no such value could be entered.
    for (const auto& read : reads) {
        SCOPED_TRACE(read.bytes);
        f.link->replyOnce(Service::ReadVarList, readReply(6, 0, {readable(QByteArray::fromHex(read.bytes))}));
        ASSERT_TRUE(f.c->RefreshOnlineValues());
        EXPECT_EQ(m->GetOnlineValue(), QString::fromUtf8(read.shown));
    }
}

// Presets wait for the menu's Write and Force: the dialog's own write and
// force leave them; Write sends them with the prepared values and uses them
// up; Force adds those of forcible variables to the force list (the others
// stay preset, said); a refused force keeps the list and the presets.
TEST(OnlineOperations, PresetsForTheMenuWriteAndForce)
{
    Fixture f;
    CBaseDB* i = f.var(QStringLiteral("i"));
    CBaseDB* b = f.var(QStringLiteral("b"));
    CBaseDB* m = f.var(QStringLiteral("m"));
    i->SetOffset(2);
    b->SetOffset(0);
    m->SetOffset(6);
    // These two variables may be forced from presets and i may not. The mark concerns presets; a
    // value prepared with PrepareForceValue is forced without it, as the i of
    // ReleaseOfChosenForces shows.
    b->SetNeedForce(true);
    m->SetNeedForce(true);
    ASSERT_EQ(f.c->GoOnline(), 1);
    {
        GeneralOutput out;
        // A preset is checked when it is entered, not when it is sent, so a wrong name is reported
        // while the user can still correct it.
        EXPECT_FALSE(f.c->PresetValue(m, QStringLiteral("Idle")));
        EXPECT_TRUE(out.contains(QStringLiteral("不是ModeE类型的值")));
    }
    ASSERT_TRUE(f.c->PresetValue(m, QStringLiteral("Fault")));
    ASSERT_TRUE(f.c->PresetValue(m, QStringLiteral("Auto")));  // replaces Fault
    ASSERT_TRUE(f.c->PresetValue(i, QStringLiteral("300")));
    EXPECT_EQ(f.c->PresetValueOf(m), QStringLiteral("Auto"));

    // The dialog's write: only its own value.
    ASSERT_TRUE(f.c->PrepareWriteValue(b, QStringLiteral("TRUE")));
    // The first argument decides whether presets take part: false is the dialog's write and true
    // is the menu's.
    ASSERT_TRUE(f.c->WriteVars(false, false));
    EXPECT_EQ(vp::ByteReader(f.link->lastArgs(Service::WriteVar)).u32le(), 1u);
    EXPECT_EQ(f.c->PresetValueOf(m), QStringLiteral("Auto"));

    // The menu's write: every preset, once.
    f.link->clearRecords();
    ASSERT_TRUE(f.c->WriteVars(true, false));
    // Two entries in the order of presetting: m at offset 6 with 1 for Auto, then i at offset 2
    // with 300. The value of b is missing because the dialog's write has already used it.
    vp::ByteWriter written;
    written.u32le(2);
    written.u16le(vp::Area::Memory).u32le(6).u32le(2).u16le(1);
    written.u16le(vp::Area::Memory).u32le(2).u32le(2).u16le(300);
    EXPECT_EQ(f.link->lastArgs(Service::WriteVar).toHex().toStdString(), written.data().toHex().toStdString());
    EXPECT_EQ(f.c->PresetValueOf(m), QString());
    {
        GeneralOutput out;
        // The second write proves that the presets were used up: there is nothing left, and the
        // call fails with a message and sends nothing.
        EXPECT_FALSE(f.c->WriteVars(true, false));
        EXPECT_TRUE(out.contains(QStringLiteral("没有要写入的变量值")));
    }

    // The menu's force: the forcible presets join the force list.
    ASSERT_TRUE(f.c->PresetValue(m, QStringLiteral("Fault")));
    ASSERT_TRUE(f.c->PresetValue(i, QStringLiteral("5")));
    f.link->replyOnce(Service::ForceVariables, FakeLink::error(70));
    EXPECT_FALSE(f.c->ForceVars(true));
    // A refused force must leave both sides as they were: no name joins the forced list and the
    // presets remain for another attempt.
    EXPECT_TRUE(f.c->ForcedVarNames().isEmpty());
    EXPECT_EQ(f.c->PresetValueOf(m), QStringLiteral("Fault"));
    f.link->clearRecords();
    GeneralOutput out;
    // Succeeds although i had to be left out. The skipped variable is reported in the output and
    // keeps its preset, so its value is not lost.
    ASSERT_TRUE(f.c->ForceVars(true));
    EXPECT_EQ(f.c->ForcedVarNames(), QStringList({QStringLiteral("m")}));
    EXPECT_TRUE(out.contains(QStringLiteral("i：变量没有设置为可强制")));
    EXPECT_TRUE(m->GetManu());
    EXPECT_EQ(f.c->PresetValueOf(m), QString());
    EXPECT_EQ(f.c->PresetValueOf(i), QStringLiteral("5"));
    vp::ByteReader forced(f.link->lastArgs(Service::ForceVariables));
    // The kind comes first and then the number of variables. A count of 1 shows that i is absent
    // from the request as well as from the list.
    EXPECT_EQ(forced.u16le(), 1u);
    EXPECT_EQ(forced.u32le(), 1u);
    // The dialog's force of b keeps i preset, and m forced.
    ASSERT_TRUE(f.c->PrepareForceValue(b, QStringLiteral("TRUE")));
    // Forces add up: the new request has to contain m again beside b, because the controller takes
    // the list as a whole.
    ASSERT_TRUE(f.c->ForceVars(false));
    EXPECT_EQ(f.c->ForcedVarNames(), QStringList({QStringLiteral("m"), QStringLiteral("b")}));
    EXPECT_EQ(f.c->PresetValueOf(i), QStringLiteral("5"));
    // An empty value takes a preset back.
    ASSERT_TRUE(f.c->PresetValue(i, QString()));
    EXPECT_EQ(f.c->PresetValueOf(i), QString());
}

// One read of a list of chosen variables: numbers in decimal, "" for what
// the target cannot read; a reply that does not fit fails; the monitoring
// list is defined again afterwards.
TEST(OnlineOperations, OneReadOfChosenVariables)
{
    Fixture f;
    CBaseDB* i = f.var(QStringLiteral("i"));
    CBaseDB* r = f.var(QStringLiteral("r"));
    CBaseDB* b = f.var(QStringLiteral("b"));
    QStringList values;
    EXPECT_FALSE(f.c->ReadVarValues({i}, values)) << "offline";
    // Only b is monitored. The variables read below are not registered, so the read needs a list
    // of its own for a moment.
    f.monitor(b, 0);
    i->SetOffset(2);
    r->SetOffset(4);
    ASSERT_EQ(f.c->GoOnline(), 1);
    // Kept as bytes, so that the check at the end shows the same list restored and not just one of
    // the same length.
    const QByteArray monitorList = f.link->lastArgs(Service::DefineVarList);

    vp::ByteWriter real;
    real.f32le(-0.25f);
    struct Row {
        const char* what;
        QByteArray reply;
        bool ok;
        QStringList values;
    };
    // The state 2 in these replies says that the program is halted; chosen variables must be
    // readable then too. The last row lacks the entry for r, and a list that fits only in part
    // must not be taken as a result.
    const Row rows[] = {
        {"both readable", readReply(6, 2, {readable(QByteArray::fromHex("2efb")), readable(real.data())}), true,
         {QStringLiteral("-1234"), QStringLiteral("-0.25")}},
        {"one unreadable", readReply(6, 2, {QByteArray(1, '\0'), readable(real.data())}), true,
         {QString(), QStringLiteral("-0.25")}},
        {"reply too short", readReply(6, 2, {readable(QByteArray::fromHex("2efb"))}), false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        f.link->clearRecords();
        f.link->replyOnce(Service::ReadVarList, row.reply);
        EXPECT_EQ(f.c->ReadVarValues({i, r}, values), row.ok);
        if (row.ok)
            EXPECT_EQ(values, row.values);
        const QList<quint16> services = f.link->services();
        // At least three and not exactly three: the first two and the last request are fixed,
        // while others may come between them.
        ASSERT_GE(services.size(), 3);
        EXPECT_EQ(services.mid(0, 2), QList<quint16>({Service::DefineVarList, Service::ReadVarList}));
        vp::ByteReader defined(f.link->requests.first().args);
        EXPECT_EQ(defined.u32le(), 2u);
        EXPECT_EQ(services.last(), Service::DefineVarList);
        // Applies to the failing row as well. If the monitoring list were not defined again, the
        // next cyclic reply would hold i and r and would be decoded into b.
        EXPECT_EQ(f.link->lastArgs(Service::DefineVarList), monitorList);
    }
}

}  // namespace
