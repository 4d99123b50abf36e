// The library against the PLC runtime simulator, over 127.0.0.1 and over a
// serial line: the exports that the workbench's online layer calls from its
// GUI thread, a project download that then runs, the target information, the
// lock with a wrong code, the login identity as the controller's password,
// and the serial block driver.

// The assembler's headers come before any Qt header: Qt defines `emit`.
#include "SimHostProgram.h"

#include "SimPeer.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

using namespace testsupport;
using fake::u16le;

namespace {

constexpr unsigned kSerialHandle = 0xFFFFFFFFu;
constexpr auto kUserFiles = static_cast<tagEmQervTansFileType>(5);  // the controller's user folder

// The target-identity answer as the protocol note gives it: request r,
// identity 50, sub-identity 0, each split highest byte first.
quint32 targetIdAnswer(quint32 r)
{
    const quint32 t = 50, s = 0;
    auto byte = [](quint32 v, int i) { return (v >> (8 * (3 - i))) & 0xFFu; };
    const quint32 b0 = byte(r, 3) ^ byte(t, 0) ^ byte(s, 2) ^ 0x5Au;
    const quint32 b1 = byte(r, 0) ^ byte(t, 3) ^ byte(s, 1) ^ 0xC3u;
    const quint32 b2 = byte(r, 2) ^ byte(t, 1) ^ byte(s, 0) ^ 0x96u;
    const quint32 b3 = byte(r, 1) ^ byte(t, 2) ^ byte(s, 3) ^ 0x3Cu;
    return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

class Live : public ::testing::Test
{
protected:
    explicit Live(const std::string& config = std::string()) : sim(config) {}
    void SetUp() override
    {
        ASSERT_TRUE(sim.failure().empty()) << sim.failure();
        QervResetTransInfo();
    }
    QByteArray userFile(const char* name) const
    {
        return readFile(QByteArray::fromStdString(sim.flashRoot() + "/user/") + name);
    }
    bool logged(const std::string& text) { return sim.process().waitForLog(text, 5000); }
    size_t countInLog(const std::string& text) { return sim.process().countInLog(text); }

    SimPeer sim;
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// The exports of the online layer, each called from the GUI thread.

TEST_F(Live, ConnectControllerFromTheGuiThread)
{
    onGuiThread([&] {
        Session full(sim);
        ASSERT_EQ(full.result, QervErr_Done);
        EXPECT_NE(full.handle, 0u);
        EXPECT_EQ(full.access, QervAccessFull);
        EXPECT_TRUE(logged("SRV: Application logged in"));
        // Beside a connection that holds the rights, others only read.
        Session reader(sim, 1);
        ASSERT_EQ(reader.result, QervErr_Done);
        EXPECT_EQ(reader.access, QervAccessRead);
        unsigned handle = 1;
        enOnlineAccess access = QervAccessNone;
        EXPECT_EQ(QervConnectController(handle, "127.0.0.1", sim.port(), access, 2, QervCtlType4), QervErr_BadMode);
        EXPECT_EQ(handle, 0u);
    });
}

TEST_F(Live, DisConnectControllerFromTheGuiThreadLogsOut)
{
    onGuiThread([&] {
        auto first = std::make_unique<Session>(sim);
        ASSERT_EQ(first->result, QervErr_Done);
        const unsigned handle = first->handle;
        first->result = -1;  // disconnected here, not by the scope
        EXPECT_EQ(QervDisConnectController(handle), QervErr_ConnectionDone);
        EXPECT_TRUE(logged("SRV: Application logged out"));
        EXPECT_EQ(QervDisConnectController(handle), QervErr_UnknownHandle);
        // The rights went with the logout: the next connection gets them.
        Session next(sim);
        ASSERT_EQ(next.result, QervErr_Done);
        EXPECT_EQ(next.access, QervAccessFull);
    });
}

TEST_F(Live, WriteReadDataFromTheGuiThread)
{
    onGuiThread([&] {
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        const quint32 challenge = 0x12345678u;
        QByteArray request = u16le(0x0001) + fake::u32le(challenge);
        char reply[64] = {};
        unsigned length = sizeof reply;
        ASSERT_EQ(QervWriteReadData(s.handle, static_cast<unsigned>(request.size()), request.data(), length, reply),
                  QervErr_Done);
        ASSERT_EQ(length, 10u);
        const QByteArray answer(reply, 10);
        EXPECT_EQ(fake::getU16(answer, 0), 0);
        EXPECT_EQ(fake::getU32(answer, 2), targetIdAnswer(challenge));
        EXPECT_EQ(fake::getU32(answer, 6), 0u);

        // The reply is cut to the caller's length; an unknown service answers 50.
        QByteArray unknown = u16le(0x0050);
        length = 1;
        ASSERT_EQ(QervWriteReadData(s.handle, 2, unknown.data(), length, reply), QervErr_Done);
        EXPECT_EQ(length, 1u);
        length = sizeof reply;
        ASSERT_EQ(QervWriteReadData(s.handle, 2, unknown.data(), length, reply), QervErr_Done);
        EXPECT_EQ(QByteArray(reply, static_cast<int>(length)), u16le(50));
    });
}

TEST_F(Live, ProjectDownloadFromTheGuiThreadBootsTheProgramThatThenRuns)
{
    const QByteArray boot = buildBootFile(dir.path(), QStringLiteral("counter.prg"), kCounterProgram);
    ASSERT_FALSE(boot.isEmpty());
    onGuiThread([&] {
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        const QByteArray folder = (dir.path() + "/").toLocal8Bit();
        ASSERT_EQ(QervProjectDownload(s.handle, folder.constData(), "counter.prg"), QervErr_Done) << sim.process().log();
        EXPECT_TRUE(logged("SRV: SERVICE_CHECK_BOOT_FILE"));
        EXPECT_TRUE(logged("SRV: SERVICE_DOWNLOAD_DONE Frome 1(0:memory 1:file)"));
        EXPECT_EQ(readFile(QByteArray::fromStdString(sim.flashRoot() + "/custom/DEFAULT.PRG")), boot);
        unsigned percent = 0;
        ASSERT_EQ(QervGetTransferProcess(s.handle, &percent), QervErr_Done);
        EXPECT_EQ(percent, 100u);

        // Downloaded and stopped; started, the task counts.
        qint32 before = -1;
        ASSERT_EQ(QervReadVpVar(s.handle, 0, 0, 4, &before), QervErr_Done);
        ASSERT_EQ(QervStartController(s.handle, 0), QervErr_Done);
        qint32 now = before;
        EXPECT_TRUE(simtest::waitUntil([&] {
            return QervReadVpVar(s.handle, 0, 0, 4, &now) == QervErr_Done && now >= before + 3;
        })) << before << " -> " << now;
    });
}

TEST_F(Live, TransFileFromTheGuiThreadWritesEveryBlock)
{
    const QByteArray local = writeFile(dir, "data.bin", 40000);
    onGuiThread([&] {
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        // Login block field 32760: (32760 - 14) / 2 = 16373 bytes, less "data.bin" and its NUL.
        for (int transfer = 1; transfer <= 2; ++transfer) {
            ASSERT_EQ(QervTransFile(s.handle, local.constData(), "data.bin", kUserFiles), QervErr_Done);
            EXPECT_EQ(userFile("data.bin"), patterned(40000));
            EXPECT_EQ(countInLog("SRV: SERVICE_FILE_WRITE_START: \"data.bin\" 1 16364 5(totalsize:40000)"),
                      static_cast<size_t>(transfer)) << "the block size stays the same";
            EXPECT_EQ(countInLog("SRV: SERVICE_FILE_WRITE_CONT"), 2u * transfer);
        }
        EXPECT_TRUE(logged("SRV: LZS_FILE_TRANSFER_DONE, File=data.bin"));
    });
}

TEST_F(Live, GetTransferProcessFromTheGuiThreadFollowsAWorkersTransfer)
{
    const int size = 1024 * 1024;
    const QByteArray local = writeFile(dir, "big.bin", size);
    onGuiThread([&] {
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        unsigned percent = 0;
        EXPECT_EQ(QervGetTransferProcess(s.handle, &percent), QervErr_Failed);  // nothing under way
        EXPECT_EQ(QervGetTransferProcess(s.handle + 1, &percent), QervErr_ProgressUnknownHandle);

        // A worker takes the connection for the transfer, as the workbench's
        // loader does; a timer of the GUI thread asks for the progress.
        std::atomic<bool> finished{false};
        int transferred = -1;
        std::thread worker([&] {
            if (QervCaptureConnect(s.handle) == QervErr_ConnectionDone) {
                transferred = QervTransFile(s.handle, local.constData(), "big.bin", kUserFiles);
                QervReleaseConnect(s.handle);
            }
            finished = true;
        });
        std::vector<unsigned> seen;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool last = finished;  // then this poll comes after the last block
            unsigned p = 0;
            if (QervGetTransferProcess(s.handle, &p) == QervErr_Done)
                seen.push_back(p);
            if (last)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        worker.join();

        ASSERT_EQ(transferred, QervErr_Done);
        EXPECT_EQ(userFile("big.bin"), patterned(size));
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_LE(seen[i - 1], seen[i]);
        ASSERT_EQ(QervGetTransferProcess(s.handle, &percent), QervErr_Done);
        EXPECT_EQ(percent, 100u);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 100u);
        EXPECT_EQ(QervResetTransInfo(), QervErr_Done);
        EXPECT_EQ(QervGetTransferProcess(s.handle, &percent), QervErr_Failed);
    });
}

// ---------------------------------------------------------------------------

TEST_F(Live, TargetInformationLinesAndSerialNumber)
{
    const TargetInfo target(sim);
    ASSERT_EQ(target.result, QervErr_Done);
    EXPECT_EQ(target.modelText(), "NX776C");
    EXPECT_EQ(target.serialText(), "0000000000");
    EXPECT_FALSE(target.locked);
    std::vector<std::string> lines;
    for (int i = 0; i < target.info.iCount; ++i)
        lines.emplace_back(target.info.szVersion[i]);
    const std::vector<std::string> tail = {"RTS: V1.0.9", "SN: 0000000000", "ETH1 MAC: 00:55:7b:b5:7d:f7",
                                           "ETH2 MAC: 00:55:7b:b5:7d:f7"};
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
}

TEST_F(Live, LockRefusesAWrongUnlockCodeAndOpensForTheRightOne)
{
    auto isLocked = [&] {
        const TargetInfo target(sim);
        EXPECT_EQ(target.result, QervErr_Done);
        return target.locked;
    };
    ASSERT_FALSE(isLocked());
    enOnlineAccess access = QervAccessFull;
    ASSERT_EQ(QervPSWLock(true, "Lock-2024", "127.0.0.1", sim.port(), access), QervErr_Done);
    EXPECT_EQ(access, QervAccessNone);
    ASSERT_TRUE(isLocked());
    EXPECT_EQ(QervPSWLock(true, "Lock-2024", "127.0.0.1", sim.port(), access), QervErr_Failed);  // already locked

    {
        // Locked, the controller still takes logins but refuses their work.
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        EXPECT_EQ(QervStartController(s.handle, 0), QervErr_BadReply);
    }
    EXPECT_EQ(QervPSWLock(false, "Wrong-code", "127.0.0.1", sim.port(), access), QervErr_BadReply);
    EXPECT_TRUE(isLocked());
    // The controller tries no code for half a second after a wrong one.
    QThread::msleep(600);
    ASSERT_EQ(QervPSWLock(false, "Lock-2024", "127.0.0.1", sim.port(), access), QervErr_Done);
    EXPECT_FALSE(isLocked());
}

// The library's login identity is the password a controller with one
// configured asks of type-4 clients.
class LiveWithPassword : public Live
{
protected:
    LiveWithPassword()
        : Live("[PASSWORD]\r\nPWD=" + simtest::passwordSetting("VP-WB-CLIENT") + "\r\nLEVEL=0\r\n")
    {
    }
    void TearDown() override { qunsetenv("VP_CTLLINK_IDENTITY"); }
};

TEST_F(LiveWithPassword, TheIdentityIsTheLoginPassword)
{
    qputenv("VP_CTLLINK_IDENTITY", "VP-WB-CLIENT");
    {
        Session s(sim);
        ASSERT_EQ(s.result, QervErr_Done);
        EXPECT_EQ(s.access, QervAccessFull);
    }
    qputenv("VP_CTLLINK_IDENTITY", "VP-WB-OTHER");
    EXPECT_EQ(Session(sim).result, QervErr_BadReply);
    qunsetenv("VP_CTLLINK_IDENTITY");
    EXPECT_EQ(Session(sim).result, QervErr_BadReply);
}

// ---------------------------------------------------------------------------
// The serial block driver, configured on one slave of a pseudo-terminal
// bridge; the library opens the other.

// A base of its own, so that the bridge exists before the simulator opens
// its slave at start.
struct WithBridge
{
    PtyBridge bridge;
};

class LiveSerial : protected WithBridge, public Live
{
protected:
    LiveSerial() : Live(config(bridge)) {}
    static std::string config(const PtyBridge& b)
    {
        return "[RS232]\r\nPORT=1\r\nBAUDRATE=115200\r\nPARITY=0\r\nDEVICE=" + b.controllerSide() + "\r\n";
    }
    void SetUp() override
    {
        ASSERT_TRUE(bridge.ok());
        Live::SetUp();
        ASSERT_TRUE(logged("->RS232 SERVER started: COM1, 115200 Bd")) << sim.process().log();
        const QByteArray name = bridge.clientSide();
        ASSERT_LT(name.size(), static_cast<int>(sizeof line.szPortName));
        std::strncpy(line.szPortName, name.constData(), sizeof line.szPortName - 1);
        line.iBaudRate = QSerialPort::Baud115200;
        line.iDataBits = QSerialPort::Data8;
        line.iStopBits = QSerialPort::OneStop;
        line.iParity = QSerialPort::NoParity;
    }

    tagComConfig line{};
};

TEST_F(LiveSerial, LoginFileTransferAndLogoutOverTheLine)
{
    ASSERT_EQ(QervComConnectController(line, QervCtlType4), QervErr_Done);
    EXPECT_TRUE(logged("SRV: Application logged in"));
    const QByteArray local = writeFile(dir, "serial.bin", 3000);
    // The serial connection keeps its own file kind (0, no folder of the
    // controller's): the remote name carries the folder.
    ASSERT_EQ(QervTransFile(kSerialHandle, local.constData(), "/ffx0/user/serial.bin", kUserFiles), QervErr_Done);
    EXPECT_EQ(userFile("serial.bin"), patterned(3000));
    // Serial login block field 4992: (4992 - 14) / 2 = 2489 bytes, less the name and its NUL.
    EXPECT_TRUE(logged("SRV: SERVICE_FILE_WRITE_START: \"/ffx0/user/serial.bin\" 1 2467 0(totalsize:3000)"));
    EXPECT_TRUE(logged("SRV: SERVICE_FILE_WRITE_CONT"));
    ASSERT_EQ(QervComDisConnectController(), QervErr_Done);
    EXPECT_TRUE(logged("SRV: Application logged out"));
    EXPECT_EQ(QervComDisConnectController(), QervErr_UnknownHandle);
}

// The serial target information is offered for the older controller types
// only; the simulator answers in the layout of type 4, which their parser
// must refuse rather than misread.
TEST_F(LiveSerial, TargetInformationInAnotherLayoutIsRefused)
{
    for (tagEmQervControllerType type : {QervCtlType0, QervCtlType2}) {
        tagVersionInfo info{};
        bool locked = true;
        unsigned char serial[32] = {};
        EXPECT_EQ(QervComGetVersion(line, &info, &locked, serial, type), QervErr_BadReply) << type;
        EXPECT_EQ(+info.iCount, 0);
    }
}

} // namespace
