// In-process tests of the online surface: the breakpoint table, the call
// stacks and their services, and the address descriptors of the variable
// services against a loaded boot project.
#include "SimBootFixture.h"
#include "SimHostProgram.h"
#include "SimLocalCall.h"
#include "SimProgram.h"

#include "CommChannel.h"
#include "RtsBp.h"
#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsLoader.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "RtsSrvVar.h"

#include <ctlproto/ByteIo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace simtest;

namespace {

// Builds a record with the task first; the other fields keep the defaults of BpRecord. With a hit
// count of 0 an enabled breakpoint answers 1 on each pass, not just once.
BpRecord record(int16_t task, int16_t pou, int16_t pos, uint32_t hit = 0)
{
    BpRecord r;
    r.sTask = task;
    r.sPou = pou;
    r.sPos = pos;
    r.ulHitCount = hit;
    return r;
}

// A set entry of 32 bytes.
void setEntry(Bytes& b, uint8_t kind, int16_t pou, int16_t pos, int16_t task, uint16_t hit, uint8_t enabled)
{
    // Ten bytes of fields and 22 zero bytes make up the 32. The order is kind, block, position,
    // task, so the task comes last, unlike in record() and in the entries of the delete and enable
    // services.
    b.push_back(kind);
    putU16(b, static_cast<uint16_t>(pou));
    putU16(b, static_cast<uint16_t>(pos));
    putU16(b, static_cast<uint16_t>(task));
    putU16(b, hit);
    b.push_back(enabled);
    b.insert(b.end(), 22, 0);
}

// The breakpoint functions take no table argument, so their state is shared by the whole process.
// It is cleared before and after each test, and no boot project is needed.
class Breakpoints : public ::testing::Test {
protected:
    void SetUp() override { BpInitAll(); }
    void TearDown() override { BpInitAll(); }
};

} // namespace

TEST_F(Breakpoints, AnEqualRecordReplacesTheOldOneWithItsHitCountAndEnabledFlag)
{
    ASSERT_EQ(BpAdd(record(1, 8, 3), true), 0);
    ASSERT_EQ(BpAdd(record(1, 8, 3, 2), false), 0);
    EXPECT_EQ(BpCount(), 1u);
    EXPECT_EQ(BpCheck(1, 8, 3), 0) << "the second entry disabled it";
    // Enabling leaves the stored hit count of 2 alone. The check made while the entry was disabled
    // does not count as a pass: two more are needed before the answer is 1.
    ASSERT_EQ(BpSetEnabled(1, 8, 3, BP_KIND_USER, true), 0);
    EXPECT_EQ(BpCheck(1, 8, 3), 0) << "first pass of a hit count of 2";
    EXPECT_EQ(BpCheck(1, 8, 3), 1);
}

TEST_F(Breakpoints, AHitCountOfThreeHaltsOnTheThirdPassOnly)
{
    ASSERT_EQ(BpAdd(record(2, 12, 5, 3), true), 0);
    std::vector<int> answers;
    for (int i = 0; i < 6; ++i)
        answers.push_back(BpCheck(2, 12, 5));
    // The count is reached once. It does not start over, so the sixth pass does not halt again,
    // and later passes leave the halt information of the third in place.
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 1, 0, 0, 0}));
    BpHaltInfo h;
    ASSERT_TRUE(BpGetHaltInfo(2, &h));
    EXPECT_EQ(h.ulHitCounter, 3u);
    EXPECT_EQ(h.usPou, 12);
    EXPECT_EQ(h.usPos, 5);
    EXPECT_EQ(h.byKind, BP_KIND_USER);
}

TEST_F(Breakpoints, TaskNumbersEightApartShareABucketButNeverMatchEachOther)
{
    // Tasks 1 and 9 carry the same block and position, so only a comparison of the full task
    // number tells the entries apart. Removing one must leave the other working.
    ASSERT_EQ(BpAdd(record(1, 4, 7), true), 0);
    ASSERT_EQ(BpAdd(record(9, 4, 7), true), 0);
    EXPECT_EQ(BpCount(), 2u);
    EXPECT_EQ(BpCheck(9, 4, 7), 1);
    BpHaltInfo h;
    ASSERT_TRUE(BpGetHaltInfo(9, &h));
    EXPECT_EQ(h.usTask, 9);
    EXPECT_EQ(BpRemove(1, 4, 7, BP_KIND_USER), 0);
    EXPECT_EQ(BpCheck(1, 4, 7), 0);
    EXPECT_EQ(BpCheck(9, 4, 7), 1);
    // Removing what is no longer there answers 18, because the table still holds the entry of task
    // 9. With an empty table the delete service answers 0 instead, as the service test shows.
    EXPECT_EQ(BpRemove(1, 4, 7, BP_KIND_USER), 18);
    // Negative positions (the exit check) have a bucket too.
    ASSERT_EQ(BpAdd(record(0, 4, -1), true), 0);
    EXPECT_EQ(BpCheck(0, 4, -1), 1);
}

TEST_F(Breakpoints, RefusedRecordsAndAFullTableLeaveTheTableAsItWas)
{
    BpRecord kind2 = record(0, 4, 1);
    kind2.ulKind = 2;
    BpRecord reserved = record(0, 4, 1);
    reserved.sReserved = 10;
    // Three reasons for refusal, each with answer 40: a kind of 2, a reserved field that is not
    // accepted, and task 21, one above the highest task number of 20.
    for (const BpRecord& r : {kind2, reserved, record(21, 4, 1)})
        EXPECT_EQ(BpAdd(r, true), 40);
    EXPECT_EQ(BpCount(), 0u);
    // Each i gives its own pair of task and block, so no add replaces another. For example i = 110
    // gives task 5 and block 5, since 110 = 5 * 21 + 5; this is the entry removed further down.
    for (uint32_t i = 0; i < BP_MAX_BREAKPOINTS; ++i)
        ASSERT_EQ(BpAdd(record(static_cast<int16_t>(i % 21), static_cast<int16_t>(i / 21), 1), true), 0) << i;
    EXPECT_EQ(BpCount(), BP_MAX_BREAKPOINTS);
    EXPECT_EQ(BpAdd(record(0, 1000, 1), true), 40);
    EXPECT_EQ(BpAdd(record(0, 0, 1), true), 40) << "even one that would replace an equal record";
    EXPECT_EQ(BpCount(), BP_MAX_BREAKPOINTS);
    // A freed node is taken again.
    EXPECT_EQ(BpRemove(5, 5, 1, BP_KIND_USER), 0);
    EXPECT_EQ(BpAdd(record(0, 1000, 1), true), 0);
    EXPECT_EQ(BpCheck(0, 1000, 1), 1);
}

TEST_F(Breakpoints, CallStackPushOnAFullStackIsRefusedAndLeavesItUnchanged)
{
    // Operation 0 pushes and 1 pops. Each entry carries its index as its value, so the top can be
    // recognised after the refused push, whose own value is 1.
    for (uint32_t i = 0; i < BP_DEBUG_STACK_DEPTH_POU_CALL; ++i) {
        BpStackEntry e{static_cast<int16_t>(4 + 4 * (i % 50)), -1, 0x12000000u + i, i};
        ASSERT_EQ(BpOperationCallStack(3, e, 0), 0) << i;
    }
    EXPECT_EQ(BpOperationCallStack(3, BpStackEntry{8, -1, 1, 1}, 0), 40);
    EXPECT_EQ(BpDebugGetStackLength(3), BP_DEBUG_STACK_DEPTH_POU_CALL);
    BpStackEntry top;
    // Entries are numbered from 0 at the bottom, so the top of a full stack has the index depth -
    // 1.
    ASSERT_TRUE(BpDebugGetPouStackCallInfo(3, BP_DEBUG_STACK_DEPTH_POU_CALL - 1, &top));
    EXPECT_EQ(top.ulValue, BP_DEBUG_STACK_DEPTH_POU_CALL - 1);
    EXPECT_EQ(BpOperationCallStack(3, BpStackEntry{}, 1), 0);
    EXPECT_EQ(BpDebugGetStackLength(3), BP_DEBUG_STACK_DEPTH_POU_CALL - 1);
    EXPECT_EQ(BpOperationCallStack(3, BpStackEntry{}, 2), 40) << "unknown operation";
    EXPECT_EQ(BpOperationCallStack(21, BpStackEntry{}, 0), 40) << "task number above 20";
    EXPECT_EQ(BpOperationCallStack(0xFFFF, BpStackEntry{}, 0), 40) << "outside a task";
    // Popping an empty stack counts as success, and the length stays at 0 instead of wrapping
    // below it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BpOperationCallStack(4, BpStackEntry{}, 1), 0) << "a pop of an empty stack";
    EXPECT_EQ(BpDebugGetStackLength(4), 0u);
}

TEST_F(Breakpoints, ResetWithFlagZeroKeepsHaltedTasksHaltedWithFlagOneTheyRunOn)
{
    ASSERT_EQ(BpAdd(record(3, 8, 2), true), 0);
    ASSERT_EQ(BpIsActiveBreakPoint(3, 8, 2, nullptr), 1);
    std::atomic<bool> released{false};
    // The thread plays the halted task: it stays in BpDebugMonitor until it is let go, and sets
    // the flag only after returning. The flag is atomic because the test thread polls it.
    std::thread task([&] {
        BpDebugMonitor(3, nullptr);
        released = true;
    });
    ASSERT_TRUE(waitFor([] { return BpIsHalted(3); }, 5000));
    BpResetAll(false);
    EXPECT_EQ(BpCount(), 0u);
    // Gives a thread that was wrongly let go time to set its flag; checking at once could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(BpIsHalted(3));
    EXPECT_FALSE(released.load());
    BpResetAll(true);
    EXPECT_TRUE(waitFor([&] { return released.load(); }, 5000));
    task.join();
    EXPECT_FALSE(BpIsHalted(3));
}

TEST_F(Breakpoints, ServiceRequestsAreCheckedForLengthCountAndEntries)
{
    LocalCall c;
    // Puts the entry count and the entries behind the request head. Service number and count are
    // the four bytes that a set list has besides 32 for each entry.
    auto list = [](uint16_t svc, uint16_t count, const Bytes& entries) {
        Bytes b = request(svc);
        putU16(b, count);
        b.insert(b.end(), entries.begin(), entries.end());
        return b;
    };
    // Position 1 is used by the lists "one" and "minusOne", positions 2 to 4 by "three". The
    // delete cases can therefore ask later which entries of the refused list were set.
    Bytes one, three, minusOne;
    setEntry(one, 0, 8, 1, 0, 0, 1);
    setEntry(three, 0, 8, 2, 0, 0, 1);
    setEntry(three, 1, 8, 3, 0, 0, 1); // kind 1 is not for the workbench
    setEntry(three, 0, 8, 4, 0, 0, 1);
    setEntry(minusOne, 0, 8, 1, -1, 0, 1);

    // This breakpoint stays in the table for the cases below: it makes a missing entry answer 18
    // instead of 0, and it is the one switched off by "enable: off".
    Bytes setReply = c.run(SrvBpSetList, list(0x040E, 1, one));
    EXPECT_EQ(setReply, (Bytes{0, 0, 0, 0})) << "four bytes: result and two zero bytes";
    // The cases run in order and build on one another. The list "three" fails at its second entry,
    // but the first stays set: deleting position 2 answers 0, while position 4, behind the bad
    // entry, was never set and answers 18.
    struct Case {
        const char* what;
        SrvHandler handler;
        // A delete entry has 7 bytes: kind, task, block, position. An enable entry adds a 16-bit
        // flag, 9 bytes in all. With a count of 16384 the length check passes and the first
        // all-zero entry is not found, hence 18; one entry more is refused with 40 before that.
        Bytes payload;
        int expected;
    } cases[] = {
        {"set: count 0", SrvBpSetList, list(0x040E, 0, {}), 0},
        {"set: length not count x 32 + 4", SrvBpSetList, list(0x040E, 2, one), 40},
        {"set: first task -1", SrvBpSetList, list(0x040E, 1, minusOne), 40},
        {"set: second entry of kind 1", SrvBpSetList, list(0x040E, 3, three), 40},
        {"delete: length", SrvBpDeleteList, list(0x040F, 1, Bytes(6, 0)), 40},
        {"delete: first task -1", SrvBpDeleteList, list(0x040F, 1, {0, 0xFF, 0xFF, 8, 0, 1, 0}), 40},
        {"delete: missing", SrvBpDeleteList, list(0x040F, 1, {0, 0, 0, 8, 0, 9, 0}), 18},
        {"delete: kept first entry of the refused list", SrvBpDeleteList, list(0x040F, 1, {0, 0, 0, 8, 0, 2, 0}),
         0},
        {"delete: never set after the refusal", SrvBpDeleteList, list(0x040F, 1, {0, 0, 0, 8, 0, 4, 0}), 18},
        {"enable: task -1", SrvBpEnableList, list(0x0411, 1, {0, 0xFF, 0xFF, 8, 0, 1, 0, 1, 0}), 20},
        {"enable: missing", SrvBpEnableList, list(0x0411, 1, {0, 0, 0, 8, 0, 7, 0, 1, 0}), 18},
        {"enable: length", SrvBpEnableList, list(0x0411, 1, Bytes(8, 0)), 40},
        {"enable: off", SrvBpEnableList, list(0x0411, 1, {0, 0, 0, 8, 0, 1, 0, 0, 0}), 0},
        {"enable: a count above the communication buffer size", SrvBpEnableList,
         list(0x0411, 16385, Bytes(16385 * 9, 0)), 40},
        {"enable: a count of the buffer size passes to the entries", SrvBpEnableList,
         list(0x0411, 16384, Bytes(16384 * 9, 0)), 18},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.result(k.handler, k.payload), k.expected) << k.what;
    EXPECT_EQ(BpCheck(0, 8, 1), 0) << "disabled by the last case";
    // The service switches the disabled breakpoint back on, so the same check now answers 1.
    EXPECT_EQ(c.result(SrvDebugOn, request(0x0412)), 0);
    EXPECT_EQ(BpCheck(0, 8, 1), 1);
    Bytes reset = request(0x0410);
    putU16(reset, 0);
    EXPECT_EQ(c.result(SrvBpReset, reset), 0);
    EXPECT_EQ(BpCount(), 0u);
    EXPECT_EQ(c.result(SrvBpDeleteList, list(0x040F, 1, {0, 0, 0, 8, 0, 1, 0})), 0)
        << "with no breakpoints at all a removal answers 0";
}

// ---------------------------------------------------------------------------
// Descriptors

namespace {

// a, b and flags have fixed offsets in area 0, so descriptors can name them by number. The others
// are placed by the builder in area 3 and are reached through var3(). The program's only function
// returns at once, so the values set by the fixture stay.
const char* const VARS_PASM = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0x77
.var    a    DINT area=0 offset=0
.var    b    DINT area=0 offset=4
.var    flags BYTE area=0 offset=8
.var    arr  ARRAY[0..3] OF INT
.var    grid ARRAY[0..2] OF DINT
.var    idx  INT
.var    ptr  DWORD
.func main regs=2
        RET0
.endf
.task T1 entry=main cyclic interval=100ms prio=1
)";

// Loads the small project above and gives its variables known values, which the expected bytes in
// the tests are taken from. The boot file must be installed before the load, and the load must
// succeed before a variable can be addressed.
class Descriptors : public BootFixture {
protected:
    void SetUp() override
    {
        BootFixture::SetUp();
        prog = build(VARS_PASM);
        install(prog.out.bootFile);
        ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
        put("a", 0x11223344);
        put("b", 0x55667788);
        // put() stores four bytes, two more than an INT holds. So idx is written before ptr, arr
        // and grid, and whatever its upper half touches among these gets its proper value
        // afterwards.
        put("idx", 2);
        put("ptr", prog.address("b"));
        uint8_t* arr = CmHostRange(prog.address("arr"), 8, true);
        // Only the low byte of each two-byte element is written, giving 100 to 103; grid below
        // gets 200 to 202 in steps of four bytes. A result thus tells which element was read.
        for (int i = 0; i < 4; ++i)
            arr[2 * i] = static_cast<uint8_t>(100 + i);
        uint8_t* grid = CmHostRange(prog.address("grid"), 12, true);
        for (int i = 0; i < 3; ++i)
            grid[4 * i] = static_cast<uint8_t>(200 + i);
        *CmHostRange(prog.address("flags"), 1, true) = 0x02;
    }
    void put(const std::string& name, uint32_t v)
    {
        uint8_t* p = CmHostRange(prog.address(name), 4, true);
        ASSERT_NE(p, nullptr);
        std::memcpy(p, &v, 4);
    }
    // Area and offset of a variable of area 3.
    Bytes var3(const std::string& name, uint32_t size) const
    {
        // The builder counts from the start of the data area, a descriptor from the start of its
        // area, so the start of area 3 is subtracted. The size is the caller's choice and need not
        // match the variable.
        return dataAreaDesc(3, *prog.builder->dataOffset(name) - prog.out.areaStart[3], size);
    }
    BuiltProgram prog;
};

} // namespace

TEST_F(Descriptors, EveryKindResolvesThroughTheVmOrReadsAsNotReadable)
{
    const uint32_t D = CmGetDataArea();
    const uint32_t codeBase = CmGetCodeArea();
    struct Case {
        // Size 0 in a data-area descriptor makes the offset a bit number: 8 * 8 + 1 = 65 is bit 1
        // of byte 8, and flags holds 0x02, so it reads 1. The bit case over a variable counts from
        // that variable's first byte and may leave it: bit 65 over a reaches the same bit.
        const char* what;
        // In a pointer descriptor the head field is the offset and the first u32 of the body the
        // value size: offset 2 and size 2 through ptr give the upper half of b, 0x66 and 0x55.
        // Kind 0xFFFD has them the other way round, with the size in the head.
        Bytes desc;
        // False covers descriptors that are well formed but lead nowhere: past an area, through a
        // null pointer, or into the frame of a task that is not halted. These must still parse.
        bool readable;
        // Array offsets are the index minus the lower bound, times a byte stride. Index 3 with
        // lower bound 1 in grid gives 2 * 4 = 8, the element 202. With two dimensions the first
        // stride is given, 4, and the last is the element size, 2: indices 1 and 1 give 4 + 2 = 6,
        // the element 103.
        Bytes value;
    } cases[] = {
        {"data area DINT", dataAreaDesc(0, 0, 4), true, {0x44, 0x33, 0x22, 0x11}},
        {"data area bit 1 of byte 8", dataAreaDesc(0, 8 * 8 + 1, 0), true, {1}},
        {"data area bit 0 of byte 8", dataAreaDesc(0, 8 * 8, 0), true, {0}},
        {"data area past its area", dataAreaDesc(0, 0xFE, 4), false, {}},
        {"data area bit past its area", dataAreaDesc(0, 0x100 * 8, 0), false, {}},
        {"area without a base", dataAreaDesc(9, 0, 4), false, {}},
        {"absolute VM address", composedDesc(0xFFFF, 4, le32(prog.address("b"))), true, {0x88, 0x77, 0x66, 0x55}},
        {"absolute address 0", composedDesc(0xFFFF, 4, le32(0)), false, {}},
        {"absolute past the data area", composedDesc(0xFFFF, 4, le32(D + CmGetDataAreaSize() - 2)), false, {}},
        {"absolute code is readable", composedDesc(0xFFFF, 4, le32(codeBase)), true,
         Bytes(prog.out.image.begin(), prog.out.image.begin() + 4)},
        {"immediate", composedDesc(0xFFFE, 2, {0xAB, 0xCD}), true, {0xAB, 0xCD}},
        {"offset over a data-area variable", composedDesc(0xFFFD, 4, cat({le32(4), dataAreaDesc(0, 0, 4)})), true,
         {0x88, 0x77, 0x66, 0x55}},
        {"pointer", composedDesc(0xFFFC, 0, cat({le32(4), var3("ptr", 4)})), true, {0x88, 0x77, 0x66, 0x55}},
        {"pointer plus offset", composedDesc(0xFFFC, 2, cat({le32(2), var3("ptr", 4)})), true, {0x66, 0x55}},
        {"pointer of a null", composedDesc(0xFFFC, 0, cat({le32(4), dataAreaDesc(1, 0, 4)})), false, {}},
        {"bit 65 over a variable", composedDesc(0xFFFB, 0, cat({le16(65), dataAreaDesc(0, 0, 4)})), true, {1}},
        {"array with an immediate index", composedDesc(0xFFF9, 2,
                                                    cat({le16(1), le32(0), var3("arr", 8),
                                                         composedDesc(0xFFFE, 2, le16(2))})),
         true, {102, 0}},
        {"array with a variable index", composedDesc(0xFFF9, 2, cat({le16(1), le32(0), var3("arr", 8), var3("idx", 2)})),
         true, {102, 0}},
        {"array with a lower bound of 1", composedDesc(0xFFF9, 4,
                                                   cat({le16(1), le32(1), var3("grid", 12),
                                                        composedDesc(0xFFFE, 1, {3})})),
         true, {202, 0, 0, 0}},
        {"two dimensions", composedDesc(0xFFF9, 2,
                                    cat({le16(2), le32(4), le32(0), le32(0), var3("arr", 8),
                                         composedDesc(0xFFFE, 1, {1}), composedDesc(0xFFFE, 1, {1})})),
         true, {103, 0}},
        {"array index far below", composedDesc(0xFFF9, 2,
                                           cat({le16(1), le32(0), var3("arr", 8),
                                                composedDesc(0xFFFE, 4, le32(0xFFF00000))})),
         false, {}},
        {"array index of three bytes", composedDesc(0xFFF9, 2,
                                                cat({le16(1), le32(0), var3("arr", 8),
                                                     composedDesc(0xFFFE, 3, {1, 0, 0})})),
         false, {}},
        {"four dimensions", composedDesc(0xFFF9, 2, cat({le16(4), Bytes(40, 0)})), false, {}},
        {"a frame of a task that is not halted", cat({le16(0xF000), le32(0xFFFFFFF4), le32(4), le16(8)}), false,
         {}},
        {"an unknown composed kind", composedDesc(0xFF10, 4, le32(0)), false, {}},
    };
    for (const Case& k : cases) {
        Bytes d = k.desc;
        // With a byte behind the descriptor, the length used must come from the descriptor itself
        // and not from the end of the buffer. A list of entries depends on this to find the next
        // one.
        d.push_back(0x5A); // what follows is not part of it
        size_t used = 0;
        VarTarget t;
        ASSERT_TRUE(VarParseDescriptor(d.data(), d.size(), &used, &t, true)) << k.what;
        EXPECT_EQ(used, k.desc.size()) << k.what;
        uint8_t value[16] = {};
        // The order matters: the size is compared with the 16-byte buffer before VarReadTarget may
        // write into it, and neither is asked for an unresolved target.
        bool read = t.bResolved && t.valueBytes() <= sizeof value && VarReadTarget(t, value);
        EXPECT_EQ(read, k.readable) << k.what;
        if (read && k.readable)
            EXPECT_EQ(Bytes(value, value + t.valueBytes()), k.value) << k.what;
    }
}

TEST_F(Descriptors, MalformedDescriptorsAreRefused)
{
    // Twelve offset descriptors wrapped around a valid one. Each length is right, so it is the
    // depth of nesting that the parser has to refuse.
    Bytes deep = dataAreaDesc(0, 0, 4);
    for (int i = 0; i < 12; ++i)
        deep = composedDesc(0xFFFD, 4, cat({le32(0), deep}));
    // These break the structure, so parsing itself fails, unlike a target out of range, which
    // parses and stays unresolved. A composed head is 8 bytes: kind, length and a u32. A length of
    // 4 is below that, and 40 is more than the 12 bytes present.
    struct Case {
        const char* what;
        Bytes desc;
    } cases[] = {
        {"short data-area descriptor", Bytes(8, 0)},
        {"short stack descriptor", cat({le16(0xF001), Bytes(8, 0)})},
        {"kind between stack and composed", cat({le16(0xF100), Bytes(10, 0)})},
        {"composed length below its head", cat({le16(0xFFFF), le16(4), le32(4), le32(0)})},
        {"composed length past the end", cat({le16(0xFFFF), le16(40), le32(4), le32(0)})},
        {"immediate shorter than its size", composedDesc(0xFFFE, 4, {1, 2})},
        {"nested descriptor past its container", composedDesc(0xFFFD, 4, cat({le32(0), Bytes(4, 0)}))},
        {"nesting without end", deep},
    };
    for (const Case& k : cases) {
        size_t used = 0;
        VarTarget t;
        EXPECT_FALSE(VarParseDescriptor(k.desc.data(), k.desc.size(), &used, &t, true)) << k.what;
    }
}

TEST_F(Descriptors, WritesGoOnlyWhereTheVmAllowsThem)
{
    // Parses a descriptor for the write checks. It uses EXPECT because a fatal ASSERT cannot stand
    // in a function that returns a value.
    auto target = [](const Bytes& d) {
        size_t used = 0;
        VarTarget t;
        EXPECT_TRUE(VarParseDescriptor(d.data(), d.size(), &used, &t, true));
        return t;
    };
    const uint8_t one = 1, zero = 0;
    const uint8_t word[4] = {1, 2, 3, 4};
    // flags starts as 0x02. Setting bit 3 gives 0x0A, and clearing bit 1 afterwards gives 0x08, so
    // each write must change its own bit and keep the rest of the byte.
    VarTarget bit3 = target(dataAreaDesc(0, 8 * 8 + 3, 0));
    EXPECT_TRUE(VarWriteTarget(bit3, &one));
    EXPECT_EQ(*CmHostRange(prog.address("flags"), 1, false), 0x0A) << "the other bits stay";
    EXPECT_TRUE(VarWriteTarget(target(dataAreaDesc(0, 8 * 8 + 1, 0)), &zero));
    EXPECT_EQ(*CmHostRange(prog.address("flags"), 1, false), 0x08);
    // The bytes 1, 2, 3, 4 are stored lowest first, which reads back as 0x04030201.
    EXPECT_TRUE(VarWriteTarget(target(dataAreaDesc(0, 0, 4)), word));
    EXPECT_EQ(prog.i32("a"), 0x04030201);

    // The first bytes of the loaded image are kept for comparison, so the test shows that the
    // refused write changed nothing, beyond returning false.
    const Bytes image4(prog.out.image.begin(), prog.out.image.begin() + 4);
    EXPECT_FALSE(VarWriteTarget(target(composedDesc(0xFFFF, 4, le32(CmGetCodeArea()))), word)) << "code is read-only";
    EXPECT_EQ(Bytes(CmHostRange(CmGetCodeArea(), 4, false), CmHostRange(CmGetCodeArea(), 4, false) + 4), image4);
    EXPECT_FALSE(VarWriteTarget(target(composedDesc(0xFFFF, 4, le32(0x100))), word)) << "null guard";
    EXPECT_FALSE(VarWriteTarget(target(composedDesc(0xFFFE, 4, le32(7))), word)) << "an immediate";
    EXPECT_FALSE(VarWriteTarget(target(dataAreaDesc(0, 0xFE, 4)), word)) << "past the area";
    EXPECT_FALSE(VarWriteTarget(target(composedDesc(0xFFFF, 4, le32(0x20000000))), word)) << "beyond every region";
}

// A pointer is read as exactly four bytes: an inner descriptor of any other
// size leaves the entry unresolved instead of copying more than a pointer.
TEST_F(Descriptors, APointerIsReadAsExactlyFourBytes)
{
    // Only the inner descriptor, the place the pointer is read from, varies; the value size stays
    // 4. The oversized rows, up to a whole area, would overrun the room for a pointer if their own
    // size governed the copy.
    struct Case {
        const char* what;
        Bytes inner;
        bool readable;
    } cases[] = {
        {"four bytes", var3("ptr", 4), true},
        {"eight bytes", dataAreaDesc(0, 0, 8), false},
        {"a whole area", dataAreaDesc(3, 0, CmGetAreaSize(3)), false},
        {"two bytes", var3("ptr", 2), false},
        {"a bit", dataAreaDesc(0, 0, 0), false},
        {"an immediate of eight bytes", composedDesc(0xFFFE, 8, cat({le32(4), le32(0)})), false},
    };
    for (const Case& k : cases) {
        const Bytes d = composedDesc(0xFFFC, 0, cat({le32(4), k.inner}));
        size_t used = 0;
        VarTarget t;
        ASSERT_TRUE(VarParseDescriptor(d.data(), d.size(), &used, &t, true)) << k.what;
        // An unresolved entry still reports its full length, so the entry after it in a list can
        // be found.
        EXPECT_EQ(used, d.size()) << k.what;
        EXPECT_EQ(t.bResolved, k.readable) << k.what;
    }
}

// Sizes of a force entry are summed in 64 bits: an entry whose size and
// skipped word would wrap a 32-bit sum cannot be parsed, and nothing after
// it is applied.
TEST_F(Descriptors, AForceEntryWhoseSizeWrapsIsNotParsed)
{
    ASSERT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED) << "a stopped program gets forces at once";
    // A pointer entry that claims 0xFFFFFFFC bytes: with its u32 after the
    // value, a 32-bit sum wraps to 0 and the next entry would be read from
    // where its value should be.
    const Bytes huge = composedDesc(0xFFFC, 0, cat({le32(0xFFFFFFFCu), var3("ptr", 4)}));
    // A force list of two entries. The first has no value bytes, so what follows it is directly
    // the second entry, a complete one that would write a if the parser ever got there. The u32
    // after each value is skipped.
    const Bytes list = cat({le16(0x0405), le16(0), le32(2), huge, dataAreaDesc(0, 0, 4), le32(0x0BADF00D), le32(0)});
    LocalCall c;
    EXPECT_EQ(c.result(SrvForceVariables, list), 70);
    EXPECT_EQ(prog.i32("a"), 0x11223344) << "the entry behind the broken one is not written";
    // Forces are kept outside this test's own objects, so they are released before it ends.
    SrvReleaseGlobalForces();
}

// Index values of 8 bytes are signed 64-bit numbers: an element offset that
// does not fit (a product or sum past 64 bits, found by fuzzing) leaves the
// entry unresolved instead of wrapping.
TEST_F(Descriptors, ArrayOffsetsThatDoNotFitAreUnresolved)
{
    // Builds an immediate index of eight bytes, low word first.
    auto index64 = [](uint64_t v) { return composedDesc(0xFFFE, 8, cat({le32(static_cast<uint32_t>(v)),
                                                                        le32(static_cast<uint32_t>(v >> 32))})); };
    struct Case {
        // 0x7FFFFFFFFFFFFFFF times a stride of 2^30 overflows at once, and the smallest 64-bit
        // number minus 5 falls below the range. In the two-dimension case each product, 2^32 *
        // 2^30 = 2^62, still fits, but their sum of 2^63 does not, so the addition needs its own
        // check.
        const char* what;
        Bytes desc;
        // Index 2^32 times 2 is 2^33: it fits 64 bits, but cut to 32 it would become 0 and wrongly
        // hit the first element. The last case resolves because the lower bound 0xFFFFFFFF is read
        // as -1: index 0 becomes 0 - (-1) = 1, byte offset 2, inside arr.
        bool readable;
    } cases[] = {
        {"index times stride past 64 bits", composedDesc(0xFFF9, 0x40000000,
                                                       cat({le16(1), le32(0), var3("arr", 8),
                                                            index64(0x7FFFFFFFFFFFFFFFull)})),
         false},
        {"index minus lower bound past 64 bits", composedDesc(0xFFF9, 2,
                                                            cat({le16(1), le32(5), var3("arr", 8),
                                                                 index64(0x8000000000000000ull)})),
         false},
        {"two dimensions summing past 64 bits", composedDesc(0xFFF9, 0x40000000,
                                                           cat({le16(2), le32(0x40000000), le32(0), le32(0),
                                                                var3("arr", 8), index64(0x100000000ull),
                                                                index64(0x100000000ull)})),
         false},
        {"an offset beyond 32 bits", composedDesc(0xFFF9, 2,
                                                cat({le16(1), le32(0), var3("arr", 8), index64(0x100000000ull)})),
         false},
        {"a negative index that lands inside", composedDesc(0xFFF9, 2,
                                                          cat({le16(1), le32(0xFFFFFFFFu), var3("arr", 8),
                                                               index64(0)})),
         true},
    };
    for (const Case& k : cases) {
        size_t used = 0;
        VarTarget t;
        // Overflow concerns the value, not the structure, so parsing must succeed; only bResolved
        // tells the cases apart.
        ASSERT_TRUE(VarParseDescriptor(k.desc.data(), k.desc.size(), &used, &t, true)) << k.what;
        EXPECT_EQ(t.bResolved, k.readable) << k.what;
    }
}
