// The I/O driver interface: empty in the simulator, with a driver plugged in
// by the test where a behaviour needs one.
#include "SimProgram.h"

#include "SimLocalCall.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsModules.h"
#include "RtsSrv.h"

#include "ctlproto/Protocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

using namespace simtest;

namespace {

struct Calls {
    std::mutex m;
    std::vector<uint32_t> created; // task id * 16 + device
    std::vector<uint32_t> outputs; // task id * 16 + device
    uint8_t* outputBase = nullptr;
    std::atomic<int> timer{0};
    std::atomic<int> exits{0};
};

Calls& calls()
{
    static Calls c;
    return c;
}

IoDriverSlot fakeDriver()
{
    IoDriverSlot d;
    d.ulDriverId = 2200;
    d.ulDeviceCount = 2;
    d.pfTaskCreated = [](uint32_t dev, uint32_t id, const char*) {
        std::lock_guard<std::mutex> lock(calls().m);
        calls().created.push_back(id * 16 + dev);
    };
    d.pfWriteTaskOutputs = [](uint32_t id, uint32_t dev, uint8_t* out) {
        std::lock_guard<std::mutex> lock(calls().m);
        calls().outputs.push_back(id * 16 + dev);
        calls().outputBase = out;
    };
    d.pfTimer = [](uint32_t) -> uint32_t {
        ++calls().timer;
        return 5;
    };
    return d;
}

class IoItfTest : public KernelFixture {};

} // namespace

TEST_F(IoItfTest, WithoutDriversEverythingSucceedsAtOnce)
{
    EXPECT_EQ(IOItfGetDriverCount(), 0u);
    EXPECT_EQ(IOItfGetError(), 0u);
    uint32_t state = 7;
    EXPECT_EQ(IOItfGetPowerOnState(&state), 0u);
    EXPECT_EQ(IOItfRelocate(0x1234, 3), 0u);
    // No configuration defined: the switch sequence has nothing to do.
    EXPECT_TRUE(IOItfSwitchConfiguration());
    EXPECT_FALSE(m_log.has("IOItf:"));
    // Service 0x0208 defines one; download done then runs the sequence.
    EXPECT_TRUE(CfgLoad(1, nullptr, 0));
    EXPECT_TRUE(m_log.has("CfgLoad start\n") && m_log.has("CfgLoad finish\n"));
    IoCfgSetDefined(true);
    EXPECT_TRUE(IOItfSwitchConfiguration());
    EXPECT_TRUE(m_log.has("IOItf: Get download status finish Ret = 1 ulCostTime = 0ms"));
    EXPECT_TRUE(m_log.has("IOItf: Get Swtich config status finish ucRet = 1"));
    IoCfgSetDefined(false);
    EXPECT_EQ(IoCfgGetRoot()->children.size(), 0u);
    EXPECT_EQ(IoCfgFindById(IoCfgGetRoot(), 1), nullptr);
}

TEST_F(IoItfTest, DriverTimerAnswerInMsBecomesTicks)
{
    calls().timer = 0;
    ASSERT_EQ(IOItfRegister(fakeDriver()), 0);
    ASSERT_EQ(TskGetTickPeriod(), 1000u);
    // Called at once, then every 5 ticks.
    for (int i = 0; i < 11; ++i)
        IOItfTimerTick(1000 + i);
    EXPECT_EQ(calls().timer.load(), 3);
}

TEST_F(IoItfTest, DriverIsToldOfTasksAndGetsTheirOutputs)
{
    ASSERT_EQ(IOItfRegister(fakeDriver()), 0);
    std::string error;
    ASSERT_TRUE(loadProgram(".areas M=0x10 I=0x10 Q=0x40 V=0x40 G=0x10 S=0x40\n"
                            ".var q DINT area=2 offset=0\n"
                            ".func main regs=2\n INCG.I32 [q], 1\n RET0\n.endf\n"
                            ".task T1 entry=main cyclic interval=5ms\n",
                            m_prog, &error))
        << error;
    // The boot load created the tasks once already; this start tells the
    // driver again.
    {
        std::lock_guard<std::mutex> lock(calls().m);
        calls().created.clear();
        calls().outputs.clear();
    }
    TskStartAllTasks();
    uint32_t id = static_cast<uint32_t>(task().lTaskId.load());
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(calls().m);
            return calls().outputs.size() >= 4;
        },
        3000));
    TskStopAllTasks();
    std::lock_guard<std::mutex> lock(calls().m);
    EXPECT_EQ(calls().created, (std::vector<uint32_t>{id * 16, id * 16 + 1}));
    EXPECT_EQ(calls().outputs[0], id * 16);
    EXPECT_EQ(calls().outputs[1], id * 16 + 1);
    EXPECT_EQ(calls().outputBase, CmHostRange(CmGetAreaBase(2), 4, false));
}

TEST_F(IoItfTest, ExitKeepsTheTableWhenADriverRefuses)
{
    IoDriverSlot d = fakeDriver();
    d.pfExit = [](uint32_t) -> uint32_t { return ++calls().exits == 1 ? 0 : 1; };
    calls().exits = 0;
    ASSERT_EQ(IOItfRegister(d), 0);
    IOItfExit();
    EXPECT_EQ(IOItfGetDriverCount(), 1u);
    IOItfExit();
    EXPECT_EQ(IOItfGetDriverCount(), 0u);
}

// The target-id check asks the drivers first: the first that answers gives
// the identity, the sub-identity and the reply's third value; without an
// answer the customer layer's identity 50 stands and the third value is 0.
// Target information carries a version line for each driver that gives one
// and says which one did not.
TEST_F(IoItfTest, DriversAnswerTheTargetIdAndGiveVersionLines)
{
    LocalCall call;
    // The second value is read from offset 5, over the target id's last byte.
    Bytes check;
    putU16(check, 0x0001);
    putU32(check, 0xFE345678);
    check.insert(check.end(), {0xCA, 0, 0});
    Bytes reply = call.run(SrvCheckTargetId, check);
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(getU32(reply, 2), ctlproto::target::targetIdAnswer(0xFE345678, 50, 0));
    EXPECT_EQ(getU32(reply, 6), 0u);

    IoDriverSlot silent; // answers nothing, gives no text
    ASSERT_EQ(IOItfRegister(silent), 0);
    IoDriverSlot d;
    d.pfCheckTargetId = [](uint32_t request, uint32_t* reply, uint32_t value) -> uint32_t {
        if (request != 0xFE345678 || value != 0xCAFE)
            return 0;
        reply[0] = 77;
        reply[1] = 3;
        reply[2] = 0xBEEF;
        return 1;
    };
    d.pfGetDriverText = [](uint32_t, char* text, uint32_t size) -> uint32_t {
        std::snprintf(text, size, "IO driver V2.1");
        return 1;
    };
    ASSERT_EQ(IOItfRegister(d), 1);
    reply = call.run(SrvCheckTargetId, check);
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(getU32(reply, 2), ctlproto::target::targetIdAnswer(0xFE345678, 77, 3));
    EXPECT_EQ(getU32(reply, 6), 0xBEEFu);
    // Without the second value the driver does not answer: the default.
    reply = call.run(SrvCheckTargetId, Bytes(check.begin(), check.begin() + 6));
    EXPECT_EQ(getU32(reply, 2), ctlproto::target::targetIdAnswer(0xFE345678, 50, 0));

    Bytes info;
    putU16(info, 0x0804);
    reply = call.run(SrvGetTargetInfo, info);
    const std::string text(reply.begin(), reply.end());
    EXPECT_NE(text.find("IO driver V2.1\nSN: "), std::string::npos);
    EXPECT_TRUE(m_log.has("SrvGetTargetInfo IOItfGetDrvierVersion err!\n"));
}

// The customer layer's answer to hook 2 (the I/O configuration was replaced)
// tells every device of every driver, with command 170 and value 1.
TEST_F(IoItfTest, ReplacedConfigurationIsToldToEveryDevice)
{
    static std::vector<std::vector<uint32_t>> told;
    told.clear();
    IoDriverSlot a;
    a.ulDeviceCount = 2;
    a.pfNotify = [](uint32_t dev, uint32_t code, uint32_t value) { told.push_back({0, dev, code, value}); };
    IoDriverSlot b;
    b.ulDeviceCount = 1;
    b.pfNotify = [](uint32_t dev, uint32_t code, uint32_t value) { told.push_back({1, dev, code, value}); };
    ASSERT_EQ(IOItfRegister(a), 0);
    ASSERT_EQ(IOItfRegister(b), 1);
    EXPECT_EQ(RtsProcessHook(PH_IO_CONFIG_REPLACED, 0), 1u);
    EXPECT_EQ(told, (std::vector<std::vector<uint32_t>>{{0, 0, 170, 1}, {0, 1, 170, 1}, {1, 0, 170, 1}}));
}

// A stop that clears area 2 (bClearOnStop) hands the cleared outputs to the
// drivers at once, on behalf of no task: a stopped program writes none.
TEST_F(IoItfTest, AStopThatClearsTheOutputsHandsThemToTheDrivers)
{
    static std::vector<std::pair<uint32_t, uint32_t>> handed; // task id, first output word
    handed.clear();
    IoDriverSlot d;
    d.ulDeviceCount = 1;
    d.pfWriteTaskOutputs = [](uint32_t id, uint32_t, uint8_t* out) {
        uint32_t word;
        std::memcpy(&word, out, sizeof word);
        handed.emplace_back(id, word);
    };
    ASSERT_EQ(IOItfRegister(d), 0);
    start(".areas M=0x10 I=0x10 Q=0x40 V=0x40 G=0x10 S=0x40\n"
          ".var q DINT area=2 offset=0\n"
          ".func main regs=2\n INCG.I32 [q], 1\n RET0\n.endf\n"
          ".task T1 entry=main cyclic interval=5ms\n");
    ASSERT_TRUE(waitFor([&] { return m_prog.i32("q") >= 2; }, 3000));
    TskStopAllTasks();
    m_prog.setI32("q", 0x01020304);
    handed.clear();

    RtsKernel().settings.bClearOnStop = 1;
    RtsKernel().settings.byClearValue = 0;
    RtsStop();
    EXPECT_EQ(m_prog.i32("q"), 0);
    EXPECT_EQ(handed, (std::vector<std::pair<uint32_t, uint32_t>>{{0xFFFFFFFFu, 0u}}));

    // Without the clearing a stop leaves the outputs to the tasks.
    RtsKernel().settings.bClearOnStop = 0;
    handed.clear();
    CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    RtsStop();
    EXPECT_TRUE(handed.empty());
}
