// Breakpoints, stepping, the call stack and cycle stepping against the real
// SoftPlcHost over 127.0.0.1, with a program that makes the debug calls the
// code generator inserts: a position check at every position and at every
// exit, the call stack kept around the call of a function.
#include "SimHostProgram.h"

#include "plcvm/isa/Encoding.h"
#include "plcvm/isa/Opcodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace simtest;

namespace {

constexpr int16_t MAIN_POU = 8;
constexpr int16_t F_POU = 12;
constexpr uint32_t SECOND_VALUE = 0x77;

// IsActiveBreakPoint(pou, pos), and DebugMonitor when it answers 1.
std::string check(int pou, int pos)
{
    static int label = 0;
    std::string l = "go" + std::to_string(++label);
    return "        LDI r2, " + std::to_string(pou) + "\n        STA.X32 r2, 0\n        LDI r2, " + std::to_string(pos) +
           "\n        STA.X32 r2, 4\n        CALLT r3, IsActiveBreakPoint\n        JZ r3, " + l +
           "\n        LDI r2, 0\n        STA.X32 r2, 0\n        STA.X32 r2, 4\n        CALLT r0, DebugMonitor\n" + l +
           ":\n";
}

// OperationCallStack(pou, -1, frame, second, op): the frame is the callee's
// frame pointer, the caller's stack pointer at the call.
std::string callStack(int pou, bool push)
{
    std::string s = "        LDI r2, " + std::to_string(pou) + "\n        STA.X32 r2, 0\n        LDI r2, -1\n" +
                    "        STA.X32 r2, 4\n";
    s += push ? "        LEA.S r2, 0\n" : "        LDI r2, 0\n";
    s += "        STA.X32 r2, 8\n        LDI r2, " + std::to_string(push ? SECOND_VALUE : 0) +
         "\n        STA.X32 r2, 12\n        LDI r2, " + std::string(push ? "0" : "1") +
         "\n        STA.X32 r2, 16\n        CALLT r0, OperationCallStack\n";
    return s;
}

// main counts, calls f and checks positions 1 and 2 and its exit; f keeps
// count in a local, checks positions 1 and 2, counts inner between them.
std::string debugProgram()
{
    std::string f = ".func f regs=4 out=8 locals=4 code=" + std::to_string(F_POU) + "\n" +
                     "        LDG.I32 r1, [count]\n        STL.X32 r1, [fp-12]\n" + check(F_POU, 1) +
                     "        LDG.I32 r1, [inner]\n        ADDI.I32 r1, r1, 1\n        STG.X32 r1, [inner]\n" +
                     check(F_POU, 2) + check(F_POU, -1) + "        RET0\n.endf\n";
    std::string main = ".func main regs=4 out=20 code=" + std::to_string(MAIN_POU) + "\n" + check(MAIN_POU, 1) +
                       "        LDG.I32 r1, [count]\n        ADDI.I32 r1, r1, 1\n        STG.X32 r1, [count]\n" +
                       callStack(F_POU, true) + "        CALL r0, f\n" + callStack(F_POU, false) +
                       check(MAIN_POU, 2) + check(MAIN_POU, -1) + "        RET0\n.endf\n";
    return ".areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80\n.identity 0xD7\n"
           ".var count DINT area=0 offset=0\n.var inner DINT area=0 offset=4\n"
           ".extern IsActiveBreakPoint\n.extern DebugMonitor\n.extern OperationCallStack\n" +
           f + main + ".task T1 entry=main cyclic interval=10ms prio=1\n";
}

// Image offset of the instruction after the first CALL in a function.
uint32_t afterFirstCall(const Program& p, const std::string& function)
{
    const Bytes& img = p.out.image;
    size_t off = p.out.functionOffsets.at(function);
    plc::isa::Insn in;
    while (plc::isa::decode(img.data(), img.size(), off, in) == plc::isa::DecodeStatus::Ok) {
        if (in.op == plc::isa::op::CALL)
            return static_cast<uint32_t>(off + in.length());
        off += in.length();
    }
    return 0;
}

struct StackEntry {
    int16_t pou, pos;
    uint32_t frame, second, returnOffset;
};

struct HaltEntry {
    uint16_t task;
    uint8_t halted, kind;
    int16_t pou, pos;
    uint32_t hits;
};

struct CallStackReply {
    int result = -1;
    std::vector<StackEntry> stack;
    std::vector<HaltEntry> halts;
};

CallStackReply callStackOf(SimClient& c, uint16_t task)
{
    CallStackReply r;
    Bytes req = request(0x0414);
    putU16(req, task);
    auto reply = c.call(req);
    r.result = result(reply);
    if (r.result != 0 || reply->size() < 6)
        return r;
    const Bytes& b = *reply;
    uint16_t l = getU16(b, 2), h = getU16(b, 4);
    if (b.size() != 6u + 16u * l + 12u * h) {
        r.result = -2;
        return r;
    }
    size_t at = 6;
    for (uint16_t i = 0; i < l; ++i, at += 16)
        r.stack.push_back({static_cast<int16_t>(getU16(b, at)), static_cast<int16_t>(getU16(b, at + 2)),
                           getU32(b, at + 4), getU32(b, at + 8), getU32(b, at + 12)});
    for (uint16_t i = 0; i < h; ++i, at += 12)
        r.halts.push_back({getU16(b, at), b[at + 2], b[at + 3], static_cast<int16_t>(getU16(b, at + 4)),
                           static_cast<int16_t>(getU16(b, at + 6)), getU32(b, at + 8)});
    return r;
}

Bytes taskArg(uint16_t task)
{
    Bytes b;
    putU16(b, task);
    return b;
}

Bytes setBreakpoint(int16_t pou, int16_t pos, int16_t task, uint16_t hits)
{
    Bytes b;
    putU16(b, 1);
    b.push_back(0);
    putU16(b, static_cast<uint16_t>(pou));
    putU16(b, static_cast<uint16_t>(pos));
    putU16(b, static_cast<uint16_t>(task));
    putU16(b, hits);
    b.push_back(1);
    b.insert(b.end(), 22, 0);
    return b;
}

class Debug : public HostTest {
protected:
    void SetUp() override { std::filesystem::create_directories(m_sim.flashRoot() + "/custom"); }
    // Waits until task 0 is halted; its halt entry.
    std::optional<HaltEntry> waitHalt(SimClient& c)
    {
        std::optional<HaltEntry> h;
        waitUntil([&] {
            CallStackReply r = callStackOf(c, 0);
            if (r.result == 0 && r.halts.size() == 1)
                h = r.halts[0];
            return h.has_value();
        });
        return h;
    }
    // A step service; the place where the task halts next.
    std::optional<HaltEntry> step(SimClient& c, uint16_t service)
    {
        if (call(c, service, taskArg(0)) != 0)
            return std::nullopt;
        return waitHalt(c);
    }
};

bool at(const std::optional<HaltEntry>& h, int16_t pou, int16_t pos, uint8_t kind)
{
    return h && h->task == 0 && h->halted == 1 && h->pou == pou && h->pos == pos && h->kind == kind;
}

std::string where(const std::optional<HaltEntry>& h)
{
    return h ? "halted at " + std::to_string(h->pou) + "/" + std::to_string(h->pos) + " kind " +
                   std::to_string(h->kind)
             : std::string("not halted");
}

} // namespace

TEST_F(Debug, BreakpointWithHitCountStepsCallStackAndContinue)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(debugProgram());
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    const Bytes count = dataAreaDesc(0, 0, 4), inner = dataAreaDesc(0, 4, 4);
    // f's local at fp - 12, in the frame of f's innermost call of task 0.
    Bytes local;
    putU16(local, 0xF000);
    putU32(local, static_cast<uint32_t>(-12));
    putU32(local, 4);
    putU16(local, F_POU);
    ASSERT_EQ(defineList(c, {count, inner, local}), 0);
    const std::vector<uint32_t> sizes = {4, 4, 4};
    VarRead start = readList(c, sizes);
    ASSERT_EQ(start.result, 0);
    EXPECT_FALSE(start.values[2]) << "no frame while the task runs freely";

    Bytes set = request(0x040E, setBreakpoint(F_POU, 1, 0, 3));
    auto setReply = c.call(set);
    ASSERT_TRUE(setReply);
    EXPECT_EQ(*setReply, (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(call(c, 0x0407), 0);

    // Third pass of f's position 1: two cycles have counted inner.
    std::optional<HaltEntry> h = waitHalt(c);
    ASSERT_TRUE(h) << m_sim.log();
    EXPECT_TRUE(at(h, F_POU, 1, 0)) << where(h);
    EXPECT_EQ(h->hits, 3u);
    CallStackReply cs = callStackOf(c, 0);
    ASSERT_EQ(cs.stack.size(), 1u);
    EXPECT_EQ(cs.stack[0].pou, F_POU);
    EXPECT_EQ(cs.stack[0].pos, 1) << "the innermost call follows the position";
    EXPECT_EQ(cs.stack[0].second, SECOND_VALUE);
    EXPECT_NE(cs.stack[0].frame, 0u);
    EXPECT_EQ(cs.stack[0].returnOffset, afterFirstCall(p, "main")) << "image offset after the CALL of f";
    VarRead halted = readList(c, sizes);
    EXPECT_EQ(readValue(halted, 1), readValue(start, 1) + 2);
    EXPECT_EQ(readValue(halted, 2), readValue(halted, 0)) << "f's local through its frame";
    int64_t countAtHalt = readValue(halted, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(readValue(readList(c, sizes), 0), countAtHalt) << "the task waits";

    // Over stays in f, out stops at f's exit, in goes on to main.
    h = step(c, 0x0417);
    EXPECT_TRUE(at(h, F_POU, 2, 1)) << where(h);
    EXPECT_EQ(h->hits, 0u);
    EXPECT_EQ(readValue(readList(c, sizes), 1), readValue(start, 1) + 3);
    h = step(c, 0x0416);
    EXPECT_TRUE(at(h, F_POU, -1, 1)) << where(h);
    h = step(c, 0x0415);
    EXPECT_TRUE(at(h, MAIN_POU, 2, 1)) << where(h);
    EXPECT_TRUE(callStackOf(c, 0).stack.empty());
    EXPECT_FALSE(readList(c, sizes).values[2]) << "f has no frame now";
    // Main's exit with an empty call stack does not stop: the next cycle does.
    h = step(c, 0x0415);
    EXPECT_TRUE(at(h, MAIN_POU, 1, 1)) << where(h);
    EXPECT_EQ(readValue(readList(c, sizes), 0), countAtHalt);
    // Over a call: f runs whole (its breakpoint is past its third pass).
    int64_t innerBefore = readValue(readList(c, sizes), 1);
    h = step(c, 0x0417);
    EXPECT_TRUE(at(h, MAIN_POU, 2, 1)) << where(h);
    EXPECT_EQ(readValue(readList(c, sizes), 1), innerBefore + 1);
    h = step(c, 0x0415);
    EXPECT_TRUE(at(h, MAIN_POU, 1, 1)) << where(h);
    h = step(c, 0x0415);
    EXPECT_TRUE(at(h, F_POU, 1, 1)) << where(h);
    cs = callStackOf(c, 0);
    ASSERT_EQ(cs.stack.size(), 1u);
    EXPECT_EQ(cs.stack[0].returnOffset, afterFirstCall(p, "main"));

    EXPECT_EQ(call(c, 0x0418, taskArg(0)), 0);
    EXPECT_TRUE(waitUntil([&] { return callStackOf(c, 0).halts.empty(); }));
    int64_t now = readValue(readList(c, sizes), 0);
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 0) > now + 5; })) << "runs on";

    struct Case {
        const char* what;
        uint16_t svc;
        Bytes args;
        int expected;
    } cases[] = {
        {"call stack of an unknown task", 0x0414, taskArg(5), 20},
        {"continue of an unknown task", 0x0418, taskArg(5), 20},
        {"step of an unknown task", 0x0415, taskArg(5), 12},
        {"call stack without a task number", 0x0414, {}, 40},
    };
    for (const Case& k : cases)
        EXPECT_EQ(call(c, k.svc, k.args), k.expected) << k.what;
    ASSERT_EQ(call(c, 0x0408), 0);
    // The task takes the stop at its next release; from then on it refuses.
    EXPECT_TRUE(waitUntil([&] { return call(c, 0x0417, taskArg(0)) == 12; })) << "a stopped task does not step";
    EXPECT_TRUE(m_sim.waitForLog("Err: Task Not Run")) << m_sim.log();
}

TEST_F(Debug, StopReleasesAHaltedTaskAndResetRemovesTheBreakpoints)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(debugProgram());
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    ASSERT_EQ(defineList(c, {dataAreaDesc(0, 0, 4)}), 0);
    ASSERT_EQ(call(c, 0x040E, setBreakpoint(MAIN_POU, 2, 0, 0)), 0);
    ASSERT_EQ(call(c, 0x0407), 0);
    ASSERT_TRUE(waitHalt(c)) << m_sim.log();
    // A stop releases the task and switches the breakpoints off...
    ASSERT_EQ(call(c, 0x0408), 0);
    EXPECT_TRUE(callStackOf(c, 0).halts.empty());
    // ...a start switches them on again.
    ASSERT_EQ(call(c, 0x0407), 0);
    std::optional<HaltEntry> h = waitHalt(c);
    EXPECT_TRUE(at(h, MAIN_POU, 2, 0)) << where(h);
    // Reset with flag 0 removes the breakpoints but keeps the task halted.
    EXPECT_EQ(call(c, 0x0410, taskArg(0)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callStackOf(c, 0).halts.size(), 1u);
    EXPECT_EQ(call(c, 0x0418, taskArg(0)), 0);
    int64_t now = readValue(readList(c, {4}), 0);
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, {4}), 0) > now + 5; })) << "no breakpoint left";
    EXPECT_TRUE(callStackOf(c, 0).halts.empty());
}

TEST_F(Debug, CycleSteppingRunsExactlyTheCyclesAskedFor)
{
    SimClient c;
    startAndLogin(c);
    const char* const TWO = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xC5
.var c1 DINT area=0 offset=0
.var t1 DINT area=0 offset=4
.var c2 DINT area=0 offset=8
.var t2 DINT area=0 offset=12
.extern Get_TIME
.func p1 regs=4
        LDG.I32 r1, [c1]
        ADDI.I32 r1, r1, 1
        STG.X32 r1, [c1]
        CALLT r1, Get_TIME
        STG.X32 r1, [t1]
        RET0
.endf
.func p2 regs=4
        LDG.I32 r1, [c2]
        ADDI.I32 r1, r1, 1
        STG.X32 r1, [c2]
        CALLT r1, Get_TIME
        STG.X32 r1, [t2]
        RET0
.endf
.task T1 entry=p1 cyclic interval=10ms prio=1
.task T2 entry=p2 cyclic interval=20ms prio=2
)";
    Program p = assemble(TWO);
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    ASSERT_EQ(defineList(c, {dataAreaDesc(0, 0, 4), dataAreaDesc(0, 4, 4), dataAreaDesc(0, 8, 4),
                             dataAreaDesc(0, 12, 4)}),
              0);
    auto values = [&] {
        VarRead r = readList(c, {4, 4, 4, 4});
        return std::vector<int64_t>{readValue(r, 0), readValue(r, 1), readValue(r, 2), readValue(r, 3)};
    };
    auto stepCycles = [&](uint16_t n) -> std::optional<Bytes> {
        Bytes args;
        putU16(args, n);
        return c.call(request(0xFF10, args));
    };
    EXPECT_EQ(values(), (std::vector<int64_t>{0, 0, 0, 0}));
    auto five = stepCycles(5);
    ASSERT_TRUE(five);
    ASSERT_EQ(five->size(), 6u);
    EXPECT_EQ(getU16(*five, 0), 0);
    EXPECT_EQ(getU32(*five, 2), 10u) << "five cycles of each task";
    // Each cycle's time went on by the task's interval.
    EXPECT_EQ(values(), (std::vector<int64_t>{5, 50, 5, 100}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(values(), (std::vector<int64_t>{5, 50, 5, 100})) << "nothing runs between steps";
    auto three = stepCycles(3);
    ASSERT_TRUE(three);
    EXPECT_EQ(getU32(*three, 2), 6u);
    EXPECT_EQ(values(), (std::vector<int64_t>{8, 80, 8, 160}));

    auto shortRequest = c.call(request(0xFF10));
    ASSERT_TRUE(shortRequest);
    EXPECT_EQ(*shortRequest, (Bytes{40, 0, 0, 0, 0, 0}));
    ASSERT_EQ(call(c, 0x0407), 0);
    auto running = stepCycles(1);
    ASSERT_TRUE(running);
    EXPECT_EQ(*running, (Bytes{12, 0, 0, 0, 0, 0}));
    ASSERT_EQ(call(c, 0x0408), 0);
}
