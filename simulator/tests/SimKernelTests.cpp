// The kernel started and ended in-process: start-up order, the TCP server
// and the ordered exit.
#include "LogCapture.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "SimTestSupport.h"
#include "SysFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace simtest;

TEST(RtsKernelInProcess, StartsServesAndExitsInOrder)
{
    TempDir tmp;
    fs::create_directories(tmp.path() + "/simrun/ffx0");
    SysSetSimRoot(tmp.path() + "/simrun");
    LogCapture log;
    uint16_t port = freePort();
    CstSetTcpPort(port);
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
    SysSetSimRoot("");
}
