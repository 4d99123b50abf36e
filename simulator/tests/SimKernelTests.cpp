// The kernel started and ended in-process: start-up order, the TCP server
// and the ordered exit.
#include "CommChannel.h"
#include "LogCapture.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "SimTestSupport.h"
#include "SysFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

    ASSERT_EQ(CtrlExitRts(), 1);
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
