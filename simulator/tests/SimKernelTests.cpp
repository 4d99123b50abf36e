// The kernel started and ended in-process: start-up order, the TCP server
// and the ordered exit.
#include "CommChannel.h"
#include "DrvTcp.h"
#include "LogCapture.h"
#include "RtsCst.h"
#include "RtsClt.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsSrv.h"
#include "SimLocalCall.h"
#include "SimProgram.h"
#include "SimTestSupport.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace simtest;

namespace {

// The simulator root in a temporary folder and a free port for the kernel.
struct KernelRoot {
    TempDir tmp;
    uint16_t port = freePort();
    KernelRoot()
    {
        fs::create_directories(tmp.path() + "/simrun/ffx0");
        SysSetSimRoot(tmp.path() + "/simrun");
        CstSetTcpPort(port);
    }
    ~KernelRoot() { SysSetSimRoot(""); }
};

} // namespace

TEST(RtsKernelInProcess, StartsServesAndExitsInOrder)
{
    KernelRoot root;
    const uint16_t port = root.port;
    LogCapture log;
    ASSERT_EQ(RtsStart(), 1);
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED);
    EXPECT_EQ(RtsKernel().settings.ulSizeCode, 0x400000u);
    // This controller has no retain memory: none is reserved.
    EXPECT_EQ(RtsKernel().settings.sRetainSaveType, 0u);
    EXPECT_EQ(RtsKernel().settings.ulSizeRetain, 0u);
    EXPECT_EQ(RtsKernel().settings.pbyMemoryRetain, nullptr);
    EXPECT_TRUE(log.has("No retain memory available\n"));
    EXPECT_STREQ(RtsGetConfigFileName(), "QervRTS.cfg");

    SimClient client;
    bool connected = false;
    for (int i = 0; i < 200 && !connected; ++i) {
        connected = client.connect(port);
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(connected);
    EXPECT_EQ(client.login(4, 6), std::make_pair(1000, 6));

    // The exit stops the PLC as the stop service does: event 2 is raised.
    static std::atomic<int> stops{0};
    stops = 0;
    ASSERT_TRUE(SysCbAdd([](uint32_t, uint32_t, uint32_t) { ++stops; }, 0, 2));
    ASSERT_EQ(CtrlExitRts(), 1);
    EXPECT_EQ(stops.load(), 1);
    EXPECT_TRUE(client.closedByPeer(3000));
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_EXITED);
    std::string text = log.text();
    size_t last = 0;
    for (const char* step : {"CtrlExitRts entry", "SysExitCommunications:", "TskExit:", "CtrlSaveStatus:",
                             "DestroyRetainTask:", "SymExit:", "CfgExit:", "SrvExit:", "CmExit:", "CltExit:",
                             "SysExit:", "UtlGarbageCollector exit:", "Runtime system exit done"}) {
        size_t at = text.find(step, last);
        ASSERT_NE(at, std::string::npos) << step;
        last = at;
    }
    EXPECT_NE(text.find("<-TCPIP SERVER terminated"), std::string::npos);
    SimClient late;
    EXPECT_FALSE(late.connect(port, 0));
}

// A message larger than a connection's starting capacity grows its buffers
// for that message only: once the reply is out they are back at the start.
TEST(RtsKernelInProcess, BuffersGrownByAMessageShrinkBackAfterIt)
{
    KernelRoot root;
    LogCapture log;
    ASSERT_EQ(RtsStart(), 1);
    SimClient client;
    ASSERT_TRUE(client.connect(root.port));
    ASSERT_EQ(client.login(4, 6), std::make_pair(1000, 6));
    Bytes define = request(0x0401);
    define.resize(200000, 0);
    auto reply = client.call(define);
    ASSERT_TRUE(reply);
    EXPECT_EQ(getU16(*reply, 0), 126) << "a variable list that long is refused";
    // The next message is served after the first one ended: read the
    // connection's capacities once its reply is back.
    reply = client.call(request(0x0804));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 888u);
    std::vector<std::pair<uint32_t, uint32_t>> caps;
    CommChannelForEach([&](CommChannel* ch) { caps.emplace_back(ch->ulRequestCap, ch->ulReplyCap); });
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].first, 32768u);
    EXPECT_EQ(caps[0].second, 32768u);
    ASSERT_EQ(CtrlExitRts(), 1);
}

// A message with a selector other than 0 goes to the handlers registered in
// the event and callback registry for its kind, in their order, with the
// selector and the application id; none takes it: reply 50.
TEST(RtsKernelInProcess, RegisteredChannelHandlersTakeTheirMessages)
{
    static std::vector<std::vector<uint32_t>> seen;
    seen.clear();
    CommMsgHandler declines = [](uint32_t selector, uintptr_t arg, const uint8_t*, uint32_t length, uint8_t*,
                                 uint32_t*) {
        seen.push_back({0, selector, static_cast<uint32_t>(arg), length});
        return false;
    };
    CommMsgHandler takes = [](uint32_t selector, uintptr_t arg, const uint8_t* request, uint32_t length,
                              uint8_t* reply, uint32_t* replyLen) {
        seen.push_back({1, selector, static_cast<uint32_t>(arg), length});
        reply[0] = request[0];
        reply[1] = 0x77;
        *replyLen = 2;
        return true;
    };
    ASSERT_TRUE(CommRegisterHandler(7, declines));
    ASSERT_TRUE(CommRegisterHandler(7, takes));

    CommChannel ch;
    Bytes req{0x42, 1, 2}, rep(64, 0);
    ch.pbyRequest = req.data();
    ch.ulRequestLen = static_cast<uint32_t>(req.size());
    ch.pbyReply = rep.data();
    ch.ulReplyCap = static_cast<uint32_t>(rep.size());
    EXPECT_TRUE(CommProcessMessage(7, 3, 9, &ch));
    EXPECT_EQ(seen, (std::vector<std::vector<uint32_t>>{{0, 3, 9, 3}, {1, 3, 9, 3}}));
    ASSERT_EQ(ch.ulReplyLen, 2u);
    EXPECT_EQ(rep[0], 0x42);
    EXPECT_EQ(rep[1], 0x77);

    EXPECT_FALSE(CommProcessMessage(8, 3, 9, &ch)) << "nothing registered for kind 8";
    EXPECT_EQ(ch.ulReplyLen, 2u);
    EXPECT_EQ(getU16(rep, 0), 50);

    EXPECT_TRUE(CommUnregisterHandler(takes));
    EXPECT_TRUE(CommUnregisterHandler(declines));
    EXPECT_FALSE(CommProcessMessage(7, 3, 9, &ch));
    EXPECT_EQ(getU16(rep, 0), 50);
}

// A login that is accepted lets a PLC halted on a breakpoint run again; a
// refused one leaves it halted.
TEST(LoginService, AnAcceptedLoginResumesAHaltedPlc)
{
    SysInit();
    CltInit();
    struct Case {
        uint32_t type, mode;
        int result;
        uint8_t state;
    } cases[] = {
        {0, 6, 67, RTS_PLC_HALTED},   // refused: no rights for type 0
        {5, 6, 300, RTS_PLC_HALTED},  // refused: no such type
        {4, 1, 1000, RTS_PLC_RUNNING},
    };
    for (const Case& c : cases) {
        CtrlSetPlcStateRaw(RTS_PLC_HALTED);
        LocalCall call;
        EXPECT_EQ(call.result(SrvLogin, loginRequest(c.type, c.mode)), c.result) << c.type;
        EXPECT_EQ(CtrlGetPlcState(), c.state) << c.type;
        CltLogout(&call.appl);
    }
    CltExit();
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
}

// An I/O driver that reports an error makes the scheduler start the task
// ShutdownTask, once: it asks hook 59 with 0 (answered 0 here), runs the
// ordered exit and asks hook 59 with 1. A later request starts no second
// task. The driver refuses its first exit, so that it is still there to see
// the second hook call.
TEST(RtsKernelInProcess, AnIoErrorShutsTheRuntimeDownOnce)
{
    struct Seen {
        std::mutex m;
        std::vector<uintptr_t> shutdownHooks;
        std::atomic<int> errorReports{0};
        std::atomic<int> exits{0};
    };
    static Seen seen;
    seen.shutdownHooks.clear();
    seen.errorReports = 0;
    seen.exits = 0;
    KernelRoot root;
    LogCapture log;
    ASSERT_EQ(RtsStart(), 1);
    SimProgram program;
    std::string error;
    ASSERT_TRUE(loadProgram(".areas M=0x10 I=0x10 Q=0x40 V=0x40 G=0x10 S=0x40\n"
                            ".var q DINT area=2 offset=0\n"
                            ".func main regs=2\n INCG.I32 [q], 1\n RET0\n.endf\n"
                            ".task T1 entry=main cyclic interval=5ms\n",
                            program, &error))
        << error;
    IoDriverSlot driver;
    driver.pfGetError = [](uint32_t* code) -> uint32_t {
        ++seen.errorReports;
        *code = 17;
        return 1;
    };
    driver.pfProcessHook = [](uint32_t hook, uintptr_t arg) -> uint32_t {
        if (hook == PH_SHUTDOWN) {
            std::lock_guard<std::mutex> lock(seen.m);
            seen.shutdownHooks.push_back(arg);
        }
        return 0;
    };
    driver.pfExit = [](uint32_t) -> uint32_t { return ++seen.exits == 1 ? 0 : 1; };
    ASSERT_EQ(IOItfRegister(driver), 0);
    TskStartAllTasks();
    const auto hooks = [] {
        std::lock_guard<std::mutex> lock(seen.m);
        return seen.shutdownHooks;
    };
    EXPECT_TRUE(waitFor([&] { return hooks().size() >= 2; }, 60000)) << log.text();
    EXPECT_EQ(hooks(), (std::vector<uintptr_t>{0, 1}));
    EXPECT_GE(seen.errorReports.load(), 1);
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_EXITED);
    EXPECT_EQ(CtrlStartShutdownTask(), SYS_INVALID_HANDLE);
    const std::string text = log.text();
    size_t last = 0;
    for (const char* step : {"CtrlExitRts entry", "TskExit:", "IOItfExit:", "Runtime system exit done"}) {
        size_t at = text.find(step, last);
        ASSERT_NE(at, std::string::npos) << step << "\n" << text;
        last = at;
    }
    size_t entries = 0;
    for (size_t at = text.find("CtrlExitRts entry"); at != std::string::npos; at = text.find("CtrlExitRts entry", at + 1))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(hooks().size(), 2u);
    IOItfExit();
    EXPECT_EQ(IOItfGetDriverCount(), 0u);
}
