// Program download, online change, resets and run control against the real
// SoftPlcHost over 127.0.0.1. The programs report their variables
// themselves: every cycle they save their variable area with SAVERETAINS into
// a file the test reads.
#include "SimHostProgram.h"

#include "plcvm/asm/Assembler.h"
#include "plcvm/asm/ImageBuilder.h"
#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

using namespace simtest;

namespace {

// Two tasks: T1 counts c1 and saves the variable area, T2 counts c2.
const char* const TWO_TASKS = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xA1
.var    c1 DINT
.var    c2 DINT
.lit    out "/ffx0/user/vars.bin"
.extern SAVERETAINS
.func p1 regs=4 out=4
        LDG.I32   r1, [c1]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [c1]
        LDA       r2, out
        STA.X32   r2, 0
        CALLT     r0, SAVERETAINS
        RET0
.endf
.func p2 regs=4
        LDG.I32   r1, [c2]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [c2]
        RET0
.endf
.task T1 entry=p1 cyclic interval=10ms prio=1
.task T2 entry=p2 cyclic interval=T2IVms prio=2
)";

// A retain, a persistent and a plain counter, counted together.
const char* const KEEPING = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xB2
.var    r DINT keep=retain
.var    p DINT keep=persistent
.var    v DINT
.lit    out "/ffx0/user/vars.bin"
.extern SAVERETAINS
.func main regs=4 out=4
        LDG.I32   r1, [r]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [r]
        LDG.I32   r1, [p]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [p]
        LDG.I32   r1, [v]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [v]
        LDA       r2, out
        STA.X32   r2, 0
        CALLT     r0, SAVERETAINS
        RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

// Registers cb for the stop event in its first cycle; cb copies a file.
const char* const WITH_CALLBACK = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xC3
.var    registered DINT
.lit    src "/ffx0/user/marker.txt"
.lit    dst "/ffx0/user/callback.txt"
.extern SYSCALLBACKREGISTER
.extern FILECOPY
.func cb regs=4 args=4 out=8
        LDA       r2, dst
        STA.X32   r2, 0
        LDA       r3, src
        STA.X32   r3, 4
        CALLT     r0, FILECOPY
        RET0
.endf
.func main regs=4 out=8
        LDG.I32   r1, [registered]
        JNZ       r1, done
        LDI       r2, SLOT
        STA.X32   r2, 0
        LDI       r3, 2
        STA.X32   r3, 4
        CALLT     r1, SYSCALLBACKREGISTER
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [registered]
done:   RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

// Registers cb for the event after a reset in its first cycle, behind a flag
// that a warm reset initialises again; cb counts its calls in a plain
// variable, which the warm reset initialises too.
const char* const AFTER_RESET_CALLBACK = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xC5
.var    calls DINT
.var    registered DINT
.var    cycles DINT
.extern SYSCALLBACKREGISTER
.func cb regs=4 args=4
        LDG.I32   r1, [calls]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [calls]
        RET0
.endf
.func main regs=4 out=8
        LDG.I32   r1, [registered]
        JNZ       r1, counted
        LDI       r2, SLOT
        STA.X32   r2, 0
        LDI       r3, 4
        STA.X32   r3, 4
        CALLT     r1, SYSCALLBACKREGISTER
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [registered]
counted: LDG.I32  r1, [cycles]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [cycles]
        RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

// KEEPER calls the retain function on the file every 3 ms while WRITER, in
// another task, counts a up, waits 8 ms, sets b to the same value and counts
// in torn (area 0) each cycle whose a changed meanwhile: a saved copy with
// a != b, or a torn count, shows the retain function inside WRITER's cycle.
std::string retainRace(const std::string& function, const std::string& file)
{
    return R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xD4
.var    a DINT area=3 offset=0
.var    b DINT area=3 offset=4
.var    torn DINT area=0 offset=0
.var    cycles DINT area=0 offset=4
.lit    file "/ffx0/user/)" + file + R"("
.extern )" + function + R"(
.extern TIMEDELAYMS
.func keeper regs=4 out=4
        LDA       r2, file
        STA.X32   r2, 0
        CALLT     r0, )" + function + R"(
        RET0
.endf
.func writer regs=4 out=4
        LDG.I32   r1, [a]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [a]
        LDI       r2, 8
        STA.X32   r2, 0
        CALLT     r0, TIMEDELAYMS
        STG.X32   r1, [b]
        LDG.I32   r3, [a]
        JCC.EQ.S64 r3, r1, same
        INCG.I32  [torn], 1
same:   INCG.I32  [cycles], 1
        RET0
.endf
.task KEEPER entry=keeper cyclic interval=3ms prio=1
.task WRITER entry=writer cyclic interval=10ms prio=2
)";
}

class Download : public HostTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_sim.flashRoot() + "/custom");
        std::filesystem::create_directories(m_sim.flashRoot() + "/user");
        writeFile(m_sim.flashRoot() + "/user/marker.txt", "called");
    }
    // The program's saved variable (DINT at the index); waits for a whole file.
    int32_t var(int index)
    {
        const std::string path = m_sim.flashRoot() + "/user/vars.bin";
        for (int i = 0; i < 500; ++i) {
            std::string s = fileExists(path) ? readFile(path) : std::string();
            if (s.size() >= size_t(4 * index + 4)) {
                Bytes b(s.begin(), s.end());
                return static_cast<int32_t>(getU32(b, 4 * index));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // The first value of the variable that differs from the given one.
    int32_t nextValue(int index, int32_t old)
    {
        int32_t v = old;
        waitUntil([&] { return (v = var(index)) != old; });
        return v;
    }
    // Three saved variables of one file, read together.
    std::vector<int32_t> vars3()
    {
        const std::string path = m_sim.flashRoot() + "/user/vars.bin";
        for (int i = 0; i < 500; ++i) {
            std::string s = fileExists(path) ? readFile(path) : std::string();
            if (s.size() >= 12) {
                Bytes b(s.begin(), s.end());
                return {static_cast<int32_t>(getU32(b, 0)), static_cast<int32_t>(getU32(b, 4)),
                        static_cast<int32_t>(getU32(b, 8))};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {-1, -1, -1};
    }
};

} // namespace

TEST_F(Download, MemoryDownloadInTwoBlocksThenStartRunsTheProgram)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(TWO_TASKS, "T2IV", "20");
    EXPECT_EQ(download(c, p), ALL_OK) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("SRV: SERVICE_DOWNLOAD_DONE Frome 0(0:memory 1:file)\n"));
    EXPECT_EQ(m_sim.countInLog("Program running\n"), 0u) << "download done leaves the program stopped";
    EXPECT_EQ(call(c, 0x0407), 0);
    ASSERT_TRUE(m_sim.waitForLog("Program running\n")) << m_sim.log();
    int32_t first = var(0);
    ASSERT_GT(first, 0) << m_sim.log();
    EXPECT_TRUE(waitUntil([&] { return var(0) >= first + 20 && var(1) > 0; })) << m_sim.log();

    EXPECT_EQ(call(c, 0x0408), 0);
    EXPECT_TRUE(m_sim.waitForLog("Program stopped\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int32_t stopped = var(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(var(0), stopped) << "a stopped program does not count";
}

TEST_F(Download, MalformedAndMisplacedRequestsGetTheirReplies)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(TWO_TASKS, "T2IV", "20");
    Program badSum = assemble(std::string(TWO_TASKS) + ".checksum 0x1234\n", "T2IV", "20");
    Bytes badParam = p.out.taskList;
    // The first status parameter entry claims 6 bytes instead of 5.
    for (size_t i = 0; i + 4 < badParam.size(); ++i) {
        if (getU16(badParam, i) == 0x0106) {
            badParam[i + 6] = 6;
            break;
        }
    }
    struct Case {
        const char* what;
        uint16_t svc;
        Bytes args;
        int expected;
    };
    const Case before[] = {
        {"task configuration outside a download", 0x0204, taskConfig(p.out.taskList, {1, 1}), 50},
        {"network variables outside a download", 0x0206, {}, 50},
        {"I/O configuration outside a download", 0x0208, {1, 2, 3}, 50},
        {"2-byte I/O description", 0x0205, {}, 0},
        {"empty I/O description", 0x0205, {1, 0, 0, 0, 8, 0, 0, 0}, 0},
        {"short project information", 0x0207, {1}, 40},
        {"download done without source", 0x0209, {}, 40},
        {"download done from an unknown source", 0x0209, {7}, 0},
        {"start without a program", 0x0407, {}, 50},
        {"warm reset without a program", 0x040A, {}, 50},
        {"cold reset without a program", 0x040B, {}, 50},
        {"hot reset without a program", 0x040C, {}, 50},
        {"suspend", 0x0409, {}, 0},
        {"no action", 0x040D, {}, 0},
        {"clear with flag 4", 0x0801, {4}, 40},
        {"clear without flag", 0x0801, {}, 40},
        {"clear the user folder", 0x0801, {5}, 0},
        {"short clock request", 0x080B, {1, 2}, 40},
    };
    for (const Case& k : before)
        EXPECT_EQ(call(c, k.svc, k.args), k.expected) << k.what;

    Bytes zone;
    putU32(zone, 1480);
    putU32(zone, 1700000000);
    putU32(zone, 0);
    EXPECT_EQ(call(c, 0x080B, zone), 0);
    EXPECT_TRUE(m_sim.waitForLog("After:stTimeZone.tz_minuteswest=480\n")) << m_sim.log();

    EXPECT_EQ(result(sendImage(c, 0x0202, badSum.out.image)), 66) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("Program checksum failed at download")) << m_sim.log();
    EXPECT_EQ(result(sendImage(c, 0x0203, p.out.image)), 68) << "online change without a running program";
    ASSERT_EQ(result(sendImage(c, 0x0202, p.out.image)), 0) << m_sim.log();
    EXPECT_EQ(call(c, 0x0204, {1, 0, 0, 0}), 0) << "shorter than 10 bytes";
    EXPECT_EQ(call(c, 0x0204, taskConfig(badParam, {1, 1})), 40);
    EXPECT_EQ(call(c, 0x0204, {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0}), 40) << "codes beyond the message";
    EXPECT_EQ(call(c, 0x0206, {}), 0);
    EXPECT_EQ(call(c, 0x0204, taskConfig(p.out.taskList, {1, 1})), 0);
    EXPECT_EQ(call(c, 0x0205, {1, 1, 0, 0, 8, 0, 0, 0}), 40) << "truncated task block";
    EXPECT_EQ(call(c, 0x0205, p.out.ioDescription), 0);
    EXPECT_EQ(call(c, 0x0209, {0}), 0);
    EXPECT_EQ(call(c, 0x0407), 0);
    EXPECT_TRUE(waitUntil([&] { return var(0) > 5; })) << m_sim.log();
    auto info = c.call(request(0x0804));
    ASSERT_TRUE(info) << "the simulator still serves";
}

// The reply of the image's last block: an image whose checksum word is 0 is
// taken unchecked; one with externals that no table knows answers 65 and
// the names, each with its terminator, in the order of the image's list.
TEST_F(Download, ImageRepliesForAnUncheckedImageAndForUnknownExternals)
{
    SimClient c;
    startAndLogin(c);
    struct Case {
        const char* what;
        std::string lines;
        Bytes reply;
    } cases[] = {
        {"checksum word 0", ".checksum 0\n", Bytes{0, 0}},
        {"two unknown externals", ".extern NoSuchFn\n.extern AlsoMissing\n",
         cat({Bytes{65, 0}, Bytes{'N', 'o', 'S', 'u', 'c', 'h', 'F', 'n', 0},
              Bytes{'A', 'l', 's', 'o', 'M', 'i', 's', 's', 'i', 'n', 'g', 0}})},
    };
    for (const Case& k : cases) {
        Program p = assemble(std::string(TWO_TASKS) + k.lines, "T2IV", "20");
        auto reply = sendImage(c, 0x0202, p.out.image);
        ASSERT_TRUE(reply) << k.what;
        EXPECT_EQ(*reply, k.reply) << k.what;
    }
    EXPECT_TRUE(m_sim.waitForLog("**** Unresolved reference: AlsoMissing ****")) << m_sim.log();
}

TEST_F(Download, OnlineChangeOfOneTaskIntervalKeepsTheOtherTaskAndTheValues)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(TWO_TASKS, "T2IV", "20");
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    ASSERT_TRUE(waitUntil([&] { return var(0) >= 50; })) << m_sim.log();

    // A failed online change (codes for another task count) changes nothing.
    Program slower = assemble(TWO_TASKS, "T2IV", "100");
    std::vector<int> refused = download(c, slower, 0x0203, {2});
    EXPECT_EQ(refused[0], 0);
    EXPECT_EQ(refused[4], 68) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    int32_t before = var(0);
    EXPECT_TRUE(waitUntil([&] { return var(0) >= before + 20; })) << "the program runs on: " << m_sim.log();

    // An image whose code initialisation faults is taken back after the
    // exchange: the old program runs on with its values.
    Program faulting = assemble(std::string(TWO_TASKS) + R"(
.func __codeinit regs=4 args=8
        LDI       r1, 7
        LDI       r2, 0
        DIV.I32   r3, r1, r2
        RET0
.endf
)",
                                "T2IV", "20");
    std::vector<int> faulted = download(c, faulting, 0x0203, {2, 2});
    EXPECT_EQ(faulted[0], 0);
    EXPECT_EQ(faulted[4], 68) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("code initialisation failed, exception 258")) << m_sim.log();
    int32_t kept = var(0);
    ASSERT_EQ(call(c, 0x0407), 0);
    EXPECT_GT(nextValue(0, kept), kept) << "the old program runs on with its values: " << m_sim.log();

    int32_t c1 = var(0), c2 = var(1);
    ASSERT_EQ(download(c, slower, 0x0203, {2, 2}), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    EXPECT_GT(nextValue(0, c1), c1) << "the values were kept: " << m_sim.log();
    EXPECT_GT(nextValue(1, c2), c2);
    int32_t a1 = var(0), a2 = var(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int32_t d1 = var(0) - a1, d2 = var(1) - a2;
    ASSERT_GT(d2, 0);
    // T1 every 10 ms, T2 now every 100 ms instead of 20 ms.
    EXPECT_GE(d1, 4 * d2) << d1 << " " << d2;
    EXPECT_EQ(m_sim.countInLog("task no  change!"), 0u);
}

TEST_F(Download, CallbackOfTheOldProgramIsGoneAfterANewDownload)
{
    SimClient c;
    startAndLogin(c);
    Program probe = assemble(WITH_CALLBACK, "SLOT", "0");
    Program withCb = assemble(WITH_CALLBACK, "SLOT", std::to_string(probe.slot("cb")));
    const std::string called = m_sim.flashRoot() + "/user/callback.txt";
    ASSERT_EQ(download(c, withCb), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(call(c, 0x0408), 0);
    ASSERT_TRUE(waitUntil([&] { return fileExists(called); })) << "the stop event called the callback";
    std::filesystem::remove(called);

    Program plain = assemble(TWO_TASKS, "T2IV", "20");
    ASSERT_EQ(download(c, plain), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    ASSERT_TRUE(waitUntil([&] { return var(0) > 5; })) << m_sim.log();
    ASSERT_EQ(call(c, 0x0408), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fileExists(called));
}

TEST_F(Download, DownloadedBootFileSurvivesARestartStoppedOrRunning)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(TWO_TASKS, "T2IV", "20");
    // What the file services leave: the boot file written as DEFAULT.BAK.
    writeFile(m_sim.flashRoot() + "/custom/DEFAULT.BAK", std::string(p.out.bootFile.begin(), p.out.bootFile.end()));
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    EXPECT_TRUE(fileExists(m_sim.flashRoot() + "/custom/DEFAULT.PRG")) << "the boot project stays";
    EXPECT_FALSE(fileExists(m_sim.flashRoot() + "/custom/DEFAULT.BAK"));
    EXPECT_FALSE(fileExists(m_sim.dir() + "/simrun/ddrdir/DEFAULT.PRG")) << "only the working copy goes";
    c.close();

    // DEFAULT.STS holding 1 (stopped when the runtime ended) keeps it stopped.
    m_sim.stop();
    writeFile(m_sim.flashRoot() + "/custom/DEFAULT.STS", std::string(1, '\x01'));
    SimClient c2;
    startAndLogin(c2);
    ASSERT_TRUE(m_sim.waitForLog("...Boot project loaded\n")) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("Power on set IEC STOP")) << m_sim.log();
    EXPECT_EQ(m_sim.countInLog("Program running\n"), 0u);
    ASSERT_EQ(call(c2, 0x0407), 0) << "the boot project is loaded";
    ASSERT_TRUE(waitUntil([&] { return var(0) > 5; })) << m_sim.log();
    c2.close();

    // Without the file it runs at once.
    m_sim.stop();
    std::filesystem::remove(m_sim.flashRoot() + "/custom/DEFAULT.STS");
    std::filesystem::remove(m_sim.flashRoot() + "/user/vars.bin");
    ASSERT_TRUE(m_sim.start()) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("Power on set IEC RUN")) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("Program running\n")) << m_sim.log();
    EXPECT_TRUE(waitUntil([&] { return var(0) > 5; })) << m_sim.log();
}

TEST_F(Download, WarmResetKeepsRetainDataColdResetKeepsPersistentOnes)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(KEEPING);
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    ASSERT_TRUE(waitUntil([&] { return var(2) >= 30; })) << m_sim.log();

    struct Step {
        uint16_t svc;
        bool retainKept, persistentKept;
    };
    for (const Step& s : {Step{0x040A, true, true}, Step{0x040B, false, true}}) {
        ASSERT_EQ(call(c, 0x0408), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<int32_t> at = vars3(); // r, p, v
        ASSERT_EQ(call(c, s.svc), 0) << m_sim.log();
        ASSERT_EQ(call(c, 0x0407), 0);
        ASSERT_TRUE(waitUntil([&] { return vars3()[2] >= 5 && vars3()[2] < at[2]; })) << m_sim.log();
        std::vector<int32_t> now = vars3();
        int32_t k = now[2]; // cycles since the reset: v started again
        EXPECT_EQ(now[0], s.retainKept ? at[0] + k : k) << std::hex << s.svc;
        EXPECT_EQ(now[1], s.persistentKept ? at[1] + k : k) << std::hex << s.svc;
        ASSERT_EQ(call(c, 0x0408), 0);
        ASSERT_EQ(call(c, 0x0407), 0);
        ASSERT_TRUE(waitUntil([&] { return vars3()[2] >= 30; }));
    }
    EXPECT_TRUE(m_sim.waitForLog("Warm reset performed"));
    EXPECT_TRUE(m_sim.waitForLog("Cold reset performed"));
}

// The program's callback of the event after a reset is called once by every
// reset, however many came before: the reset stands in for the program's
// registration while the program's data are initialised, and the program
// registers again afterwards. A hot reset keeps the data, the program's flag
// among them, and so keeps the callback registered for the next reset.
TEST_F(Download, EveryResetCallsTheProgramsAfterResetCallbackOnce)
{
    SimClient c;
    startAndLogin(c);
    Program probe = assemble(AFTER_RESET_CALLBACK, "SLOT", "0");
    Program p = assemble(AFTER_RESET_CALLBACK, "SLOT", std::to_string(probe.slot("cb")));
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    // calls, registered, cycles
    const auto values = [&] {
        std::vector<int64_t> v;
        if (defineList(c, {dataAreaDesc(3, p.areaOffset("calls", 3), 4),
                           dataAreaDesc(3, p.areaOffset("registered", 3), 4),
                           dataAreaDesc(3, p.areaOffset("cycles", 3), 4)}) != 0)
            return v;
        const VarRead r = readList(c, {4, 4, 4});
        for (size_t i = 0; r.result == 0 && i < 3; ++i)
            v.push_back(readValue(r, i));
        return v;
    };
    struct Step {
        uint16_t svc;
        int64_t calls;  // after the reset
    };
    int64_t cycles = 0;
    for (const Step& s : {Step{0x040A, 1}, Step{0x040A, 1}, Step{0x040C, 2}, Step{0x040A, 1}}) {
        SCOPED_TRACE(s.svc == 0x040C ? "hot reset" : "warm reset");
        // The program has run since the last reset, and registered.
        ASSERT_EQ(call(c, 0x0407), 0);
        ASSERT_TRUE(waitUntil([&] {
            const std::vector<int64_t> v = values();
            return v.size() == 3 && v[1] != 0 && v[2] > cycles + 1;
        })) << m_sim.log();
        ASSERT_EQ(call(c, 0x0408), 0);
        ASSERT_EQ(call(c, s.svc), 0) << m_sim.log();
        const std::vector<int64_t> after = values();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0], s.calls);
        cycles = after[2];
    }
}

TEST_F(Download, DownloadDoneFromFileLoadsTheWrittenBootFile)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(TWO_TASKS, "T2IV", "20");
    writeFile(m_sim.flashRoot() + "/custom/DEFAULT.BAK", std::string(p.out.bootFile.begin(), p.out.bootFile.end()));
    EXPECT_EQ(call(c, 0x0209, {1}), 0);
    EXPECT_TRUE(m_sim.waitForLog("SRV: SERVICE_DOWNLOAD_DONE Frome 1(0:memory 1:file)\n"));
    ASSERT_TRUE(m_sim.waitForLog("...Boot project loaded\n")) << m_sim.log();
    EXPECT_TRUE(fileExists(m_sim.flashRoot() + "/custom/DEFAULT.PRG"));
    EXPECT_FALSE(fileExists(m_sim.flashRoot() + "/custom/DEFAULT.BAK"));
    ASSERT_EQ(call(c, 0x0407), 0);
    EXPECT_TRUE(waitUntil([&] { return var(0) > 5; })) << m_sim.log();
}

// 0x0201 carries the project information that came with the program, and
// the login record counts the loaded program's entry points.
TEST_F(Download, ReadIdentityGivesTheProjectInformationAndLoginCountsEntryPoints)
{
    SimClient c;
    startAndLogin(c);
    auto bare = c.call(request(0x0201));
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, cat({le16(0), le32(0), le16(0)})) << "no program, no project information: 8 bytes";
    auto record = c.call(loginRequest(4, 1));
    ASSERT_TRUE(record && record->size() >= 36);
    EXPECT_EQ(getU32(*record, 32), 0u) << "no program, no entry points";

    Program p = assemble(TWO_TASKS, "T2IV", "20");
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    auto identity = c.call(request(0x0201));
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity, cat({le16(0), le32(0xA1), projectInfo(0xA1), le16(0)}));

    plc::isa::ImageHeader h;
    ASSERT_TRUE(plc::isa::readImageHeader(p.out.image.data(), p.out.image.size(), h));
    record = c.call(loginRequest(4, 1));
    ASSERT_TRUE(record && record->size() >= 36);
    EXPECT_EQ(getU32(*record, 32), h.functionCount);
    EXPECT_GT(h.functionCount, 0u);
}

TEST_F(Download, SaveRetainsCopiesNoOtherTaskInTheMiddleOfItsCycle)
{
    SimClient c;
    startAndLogin(c);
    ASSERT_EQ(download(c, assemble(retainRace("SAVERETAINS", "vars.bin"))), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    const std::string path = m_sim.flashRoot() + "/user/vars.bin";
    int whole = 0, torn = 0;
    for (int i = 0; i < 400 && whole < 60; ++i) {
        std::string s = fileExists(path) ? readFile(path) : std::string();
        if (s.size() == 0x100 + 12) { // a file being rewritten reads shorter
            Bytes b(s.begin(), s.end());
            if (getU32(b, 0) != getU32(b, 4))
                ++torn;
            else if (getU32(b, 0) > 0)
                ++whole;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(whole, 20) << m_sim.log();
    EXPECT_EQ(torn, 0) << "saved while the writer was between a and b";
}

TEST_F(Download, RestoreRetainsChangesNoOtherTaskInTheMiddleOfItsCycle)
{
    writeFile(m_sim.flashRoot() + "/user/zero.bin", std::string(4, '\0'));
    SimClient c;
    startAndLogin(c);
    ASSERT_EQ(download(c, assemble(retainRace("RESTORERETAINS", "zero.bin"))), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    ASSERT_EQ(defineList(c, {dataAreaDesc(0, 0, 4), dataAreaDesc(0, 4, 4)}), 0);
    VarRead r;
    EXPECT_TRUE(waitUntil([&] { return readValue(r = readList(c, {4, 4}), 1) >= 40; })) << m_sim.log();
    EXPECT_EQ(readValue(r, 0), 0) << "a restore changed a inside the writer's cycle";
}
