// SoftPlcHost as a process with a boot project that plcasm wrote: the
// program loads at start, runs, and leaves files behind as its counter
// passes 20 and 40; the customer services answer over TCP.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace simtest;

namespace {

const char* const FILE_COUNTER_PASM = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80
.var    counter DINT area=0 offset=0
.lit    src    "/ffx0/user/marker.txt"
.lit    first  "/ffx0/user/reached20.txt"
.lit    second "/ffx0/user/reached40.txt"
.extern FILECOPY
.func main regs=4 out=8
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        JCCI.EQ.S64 r1, 20, copy1
        JCCI.EQ.S64 r1, 40, copy2
        RET0
copy1:  LDA       r2, first
        JMP       copy
copy2:  LDA       r2, second
copy:   STA.X32   r2, 0
        LDA       r3, src
        STA.X32   r3, 4
        CALLT     r0, FILECOPY
        RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

int status(SimClient& c, const Bytes& payload)
{
    auto reply = c.call(payload);
    return reply && reply->size() >= 2 ? getU16(*reply, 0) : -1;
}

} // namespace

TEST(SimHostBoot, BootsTheDefaultPrgThatPlcasmWroteAndRunsIt)
{
    SimProcess sim;
    std::filesystem::create_directories(sim.flashRoot() + "/custom");
    std::filesystem::create_directories(sim.flashRoot() + "/user");
    writeFile(sim.dir() + "/prog.pasm", FILE_COUNTER_PASM);
    writeFile(sim.flashRoot() + "/user/marker.txt", "counted");
    std::string cmd = std::string(PLCASM_PATH) + " " + sim.dir() + "/prog.pasm -o " + sim.flashRoot() +
                      "/custom/DEFAULT.PRG";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    ASSERT_TRUE(sim.start()) << sim.log();
    ASSERT_TRUE(sim.waitForLog("...Boot project loaded\n")) << sim.log();
    EXPECT_TRUE(sim.waitForLog("Power on set IEC RUN")) << sim.log();
    EXPECT_TRUE(sim.waitForLog("Program running\n")) << sim.log();
    EXPECT_TRUE(sim.waitForLog("Runtime system init done")) << sim.log();
    EXPECT_EQ(sim.countInLog("load DEFAULT.PRG error!"), 0u);

    const std::string first = sim.flashRoot() + "/user/reached20.txt";
    const std::string second = sim.flashRoot() + "/user/reached40.txt";
    // The program creates the file before it writes it.
    for (int i = 0; i < 1000 && readFile(second) != "counted"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fileExists(first)) << sim.log();
    ASSERT_TRUE(fileExists(second)) << sim.log();
    EXPECT_EQ(readFile(second), "counted");
    EXPECT_LE(std::filesystem::last_write_time(first), std::filesystem::last_write_time(second));
}

TEST(SimHostBoot, CustomServices)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.log();
    SimClient c;
    ASSERT_TRUE(c.connect(sim.port()));
    ASSERT_EQ(c.login(4, 6).first, 1000);

    auto state = c.call(request(0xFF01));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->size(), 14u);
    EXPECT_EQ(getU16(*state, 0), 0);
    EXPECT_EQ(status(c, request(0xFF02, {1, 1})), 0);
    EXPECT_EQ(status(c, request(0xFF02, {1, 0})), 40);
    EXPECT_TRUE(sim.waitForLog("[ERR]SRV ucStatusFlag = 1, ucCmdFlag = 0\r\n"));
    EXPECT_EQ(status(c, request(0xFF03)), 0);
    EXPECT_EQ(status(c, request(0xFF07)), 0);
    EXPECT_EQ(status(c, request(0xFF08)), 0);
    EXPECT_TRUE(sim.waitForLog("VPSRV:SRVNO_UPGRADE_FW\n"));
    EXPECT_TRUE(sim.waitForLog("Firmware is Invalid")) << "no file was written before";
}
