// Natives of the customer and system tables as program code calls them
// (through the VM with VM addresses), the customer services' filter and the
// firmware upgrade, in-process.
#include "SimBootFixture.h"

#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsLoader.h"
#include "RtsShmRam.h"
#include "RtsSrv.h"
#include "SysOs.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Natives.h"

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

using namespace simtest;
namespace isa = plc::isa;

namespace {

// Gives each test a 64 KiB scratch block in the program's data area, seen from two sides: m_base
// is the address a native receives, m_host is the host pointer to the same bytes. Tests prepare
// records and texts through m_host, pass m_base plus an offset, and read the results back through
// m_host.
class Natives : public BootFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the data area address and the host range
        // below are taken from the memory it leaves in place.
        BootFixture::SetUp();
        m_base = CmGetDataArea() + 0x10000;
        m_host = CmHostRange(m_base, 0x10000, true);
        ASSERT_NE(m_host, nullptr);
    }
    // Puts a text at an offset of the scratch block; its VM address.
    uint32_t text(uint32_t offset, const std::string& s)
    {
        // The terminating zero is copied too. Nothing here keeps texts apart, so callers choose
        // offsets with enough room, such as 0 and 0x400 with the result at 0x800.
        std::memcpy(m_host + offset, s.c_str(), s.size() + 1);
        return m_base + offset;
    }
    std::string textAt(uint32_t offset) const { return reinterpret_cast<const char*>(m_host + offset); }
    // A fault is recorded as a failure but the value is still returned, so the test runs on. Tests
    // that expect a fault use callNative directly and compare its code.
    uint64_t rv(const std::string& name, const std::vector<uint32_t>& args)
    {
        plc::vm::CallResult r = callNative(name, args);
        EXPECT_TRUE(r.ok()) << name << " fault " << r.code;
        return r.rv;
    }
    uint32_t m_base = 0;
    uint8_t* m_host = nullptr;
};

} // namespace

TEST_F(Natives, EveryCustomerAndSystemRowIsBound)
{
    const auto& rows = isa::nativeSignatures();
    // nameTableRows yields row numbers into the signature list, while the VM reports unbound
    // natives by name, so the two are matched through the name of each row.
    std::set<std::string> unbound;
    for (const std::string& n : vm().unboundNatives())
        unbound.insert(n);
    EXPECT_EQ(isa::nameTableRows(isa::NativeTable::System).size(), 151u);
    for (isa::NativeTable t : {isa::NativeTable::Customer, isa::NativeTable::System})
        for (int row : isa::nameTableRows(t))
            EXPECT_EQ(unbound.count(rows[size_t(row)].name), 0u) << rows[size_t(row)].name;
    EXPECT_EQ(unbound.count("SysTimeGetMs"), 0u);
}

// One call of a string native: the texts go first, then the numbers, then a result buffer if the
// signature ends in one. A null b is left out of the argument list; a null out means that the
// buffer is not compared.
struct StrCase {
    const char* fn;
    const char* a;
    const char* b; // second text, or null
    std::vector<int32_t> nums;
    // Compared over the full 64 bits, so a negative answer must arrive sign-extended: STRCMP of
    // "a" and "b" gives -1 with all 64 bits set.
    uint64_t result;
    const char* out; // result buffer, or null when the function has none
};

TEST_F(Natives, SystemStringFunctions)
{
    const std::string t200(200, 'x'), t64(64, 'a'), t65(65, 'b');
    // Numbers are a count and then a position counted from 1: STR_MID {2, 3} takes "CD". A
    // negative count deletes backwards, so {-2, 4} removes "BC" before the D. STR_REPLACE {3, 2}
    // swaps "BCD" for "XY". Texts end at 128 characters: a length of 200 reads as 128, 64 + 64
    // still joins, and 64 + 65 answers 0 with an empty result. An insert behind the end answers 0
    // and returns the first text as it was.
    const StrCase cases[] = {
        {"STR_LEN", t200.c_str(), nullptr, {}, 128, nullptr},
        {"STR_LEFT", "ABCDEF", nullptr, {2}, 1, "AB"},
        {"STR_RIGHT", "ABCDEF", nullptr, {2}, 1, "EF"},
        {"STR_MID", "ABCDEF", nullptr, {2, 3}, 1, "CD"},
        {"STR_MID", "ABCDEF", nullptr, {2, 0}, 0, ""},
        {"STR_DELETE", "ABCDEF", nullptr, {-2, 4}, 1, "ADEF"},
        {"STR_DELETE", "ABCDEF", nullptr, {2, 1}, 1, "CDEF"},
        {"STR_REPLACE", "ABCDEF", "XY", {3, 2}, 1, "AXYEF"},
        {"STR_INSERT", "ABC", "XY", {3}, 1, "ABCXY"},
        {"STR_INSERT", "ABC", "XY", {4}, 0, "ABC"},
        {"STR_CONCAT", t64.c_str(), t64.c_str(), {}, 1, nullptr},
        {"STR_CONCAT", t64.c_str(), t65.c_str(), {}, 0, ""},
        {"STR_FIND", "ABCABC", "BC", {}, 2, nullptr},
        {"STR_FIND", "ABCABC", "", {}, 0, nullptr},
        {"STRCMP", "a", "b", {}, uint64_t(-1), nullptr},
        {"STRCMP", "b", "b", {}, 0, nullptr},
    };
    for (const StrCase& c : cases) {
        // The buffer is filled with non-zero bytes before each case, so neither the previous
        // result nor a missing terminator can pass for a correct answer.
        std::memset(m_host + 0x800, 0x55, 200);
        std::vector<uint32_t> args{text(0, c.a)};
        if (c.b)
            args.push_back(text(0x400, c.b));
        for (int32_t n : c.nums)
            args.push_back(static_cast<uint32_t>(n));
        // The signature table decides whether a result buffer is passed, not the out column:
        // STR_CONCAT of two 64-character texts gets a buffer although its out is null.
        const auto& sig = isa::nativeSignatures()[size_t(isa::nativeRow(c.fn))];
        if (sig.args.back().kind == isa::ArgKind::Buf)
            args.push_back(m_base + 0x800);
        EXPECT_EQ(rv(c.fn, args), c.result) << c.fn << " " << c.a;
        if (c.out)
            EXPECT_EQ(textAt(0x800), c.out) << c.fn << " " << c.a;
    }
    // Repeats the longest join that succeeds, this time comparing the text, which the table row
    // leaves open.
    EXPECT_EQ(rv("STR_CONCAT", {text(0, t64), text(0x400, t64), m_base + 0x800}), 1u);
    EXPECT_EQ(textAt(0x800), t64 + t64);
    // The buffer still holds 128 letters from the join above, so reading back "ab" shows that a
    // terminator was written after the two copied bytes.
    EXPECT_EQ(rv("STRMEMCPY", {m_base + 0x800, text(0, "abcdef"), 2}), 2u);
    EXPECT_EQ(textAt(0x800), "ab");
    // A text that runs to the end of its region faults; nothing is read past it.
    uint32_t end = CmGetDataArea() + CmGetDataAreaSize();
    // The last four bytes of the data area get no zero, so the search for the terminator has to
    // stop at the region's end with fault 81.
    std::memset(CmHostRange(end - 4, 4, true), 'z', 4);
    EXPECT_EQ(callNative("STR_LEN", {end - 4}).code, 81u);
}

TEST_F(Natives, MemoryFunctionsStayInsideTheProgramMemory)
{
    std::memcpy(m_host, "\x01\x02\x03\x04", 4);
    std::memcpy(m_host + 8, "\x01\x02\x09\x04", 4);
    // The third byte decides, 3 against 9, and the answer is just the sign: -1 one way round and 1
    // the other.
    EXPECT_EQ(rv("MEMCMP", {m_base, m_base + 8, 4}), uint64_t(-1));
    EXPECT_EQ(rv("MEMCMP", {m_base + 8, m_base, 4}), 1u);
    EXPECT_EQ(rv("MEMCMP", {m_base, m_base, 4}), 0u);
    // A length of 3 is refused with 0 and a length of 4 is accepted with 1, yet the bytes stay in
    // their order in both cases.
    EXPECT_EQ(rv("MEMSWAP", {m_base, 3, 1}), 0u);
    EXPECT_EQ(rv("MEMSWAP", {m_base, 4, 1}), 1u);
    EXPECT_EQ(std::memcmp(m_host, "\x01\x02\x03\x04", 4), 0) << "MEMSWAP leaves the data";
    EXPECT_EQ(rv("MEMCPY", {m_base + 16, m_base, 4}), m_base + 16);
    EXPECT_EQ(std::memcmp(m_host + 16, m_host, 4), 0);
    // Only the low byte of the fill value counts: 0x1AB stores 0xAB. Byte 19 is the last of the
    // four bytes from 16 on.
    EXPECT_EQ(rv("MEMSET", {m_base + 16, 0x1AB, 4}), m_base + 16);
    EXPECT_EQ(m_host[19], 0xAB);
    // Source and destination overlap by three bytes. A plain ascending byte copy would spread the
    // first byte over the whole target, so the check needs a copy that respects overlap.
    EXPECT_EQ(rv("MEMMOVE", {m_base + 1, m_base, 4}), m_base + 1);
    EXPECT_EQ(std::memcmp(m_host + 1, "\x01\x02\x03\x04", 4), 0);
    // Host memory and code are out of reach.
    EXPECT_EQ(callNative("MEMCPY", {0x100, m_base, 4}).code, 81u);
    EXPECT_EQ(callNative("MEMSET", {CmGetCodeArea(), 0, 4}).code, 81u);
    EXPECT_EQ(callNative("PORTOUT", {CmGetCodeArea(), 1}).code, 81u);
    EXPECT_EQ(rv("PORTOUTW", {m_base + 32, 0xBEEF}), 1u);
    EXPECT_EQ(rv("PORTINW", {m_base + 32}), 0xBEEFu);

    uint32_t a = static_cast<uint32_t>(rv("MEMALLOC", {100}));
    uint32_t b = static_cast<uint32_t>(rv("MEMALLOC", {100}));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // The second block must start behind the 100 bytes of the first, so the fill of block a below
    // cannot reach block b.
    EXPECT_GE(b, a + 100);
    EXPECT_EQ(rv("MEMSET", {a, 7, 100}), a);
    EXPECT_EQ(rv("MEMFREE", {a, 100}), 1u);
    EXPECT_EQ(rv("MEMFREE", {a, 100}), 0u) << "freed twice";
    // 64 bytes fit into the 100 just given back, so the allocator must answer with the old address
    // a instead of taking room behind b.
    EXPECT_EQ(rv("MEMALLOC", {64}), a) << "freed room is used again";
    EXPECT_EQ(rv("MEMALLOC", {0}), 0u);
}

TEST_F(Natives, RecordsAndProjectInformation)
{
    // The record is 4 bytes of identity and five texts of 256 bytes: 4 + 5 * 256 = 1284. Without
    // project information the call answers 0 but still clears the record up to its last byte,
    // 1283.
    std::memset(m_host, 0x77, 1284);
    EXPECT_EQ(rv("SYSGETPROJECTINFO", {m_base}), 0u);
    EXPECT_EQ(m_host[1283], 0);
    CtrlProjectInfo info;
    info.ulIdentity = 0x42;
    info.texts[0] = "Plant";
    info.texts[4] = "NX776C";
    CtrlSetProjectInfo(info);
    EXPECT_EQ(rv("SYSGETPROJECTINFO", {m_base}), 1u);
    EXPECT_EQ(isa::getU32(m_host), 0x42u);
    EXPECT_EQ(textAt(4), "Plant");
    EXPECT_EQ(textAt(4 + 4 * 256), "NX776C");
    // One byte more than the 20-byte record is filled, so byte 20 shows that the clearing stops at
    // the record's end. The second argument comes back as the return value.
    std::memset(m_host, 0x77, 21);
    EXPECT_EQ(rv("DIRECTORY_INFOinit", {m_base, 9}), 9u);
    EXPECT_EQ(m_host[19], 0);
    EXPECT_EQ(m_host[20], 0x77);
    EXPECT_EQ(rv("SOCKADDRESSINIT", {0, 5}), 5u) << "without record";
    EXPECT_EQ(rv("SYSIECGETFCTPOINTER", {1}), 0u) << "no program";
    EXPECT_EQ(rv("FILEOPEN", {text(0, "x.txt"), text(16, "w")}), 0u);
    EXPECT_EQ(rv("COMOPEN", {}), uint64_t(-1));
}

TEST_F(Natives, TaskInformationAndFileCopy)
{
    // The probe task sleeps for 300 ms and then ends itself, so it is still there when TASKGETINFO
    // asks for it.
    uint32_t self = SysTaskCreate("probe", 10, 0, 0, 0, [](void*) { SysTaskSleep(300); SysTaskEndSelf(); }, nullptr);
    ASSERT_NE(self, SYS_INVALID_HANDLE);
    EXPECT_EQ(rv("TASKGETINFO", {self, m_base}), 1u);
    EXPECT_EQ(isa::getU32(m_host + 4), self);
    // A prefix test: rfind with start position 0 can only match at the beginning, so whatever
    // follows "probe" in the name field is accepted.
    EXPECT_EQ(textAt(14).rfind("probe", 0), 0u);
    EXPECT_EQ(rv("TASKGETINFO", {99, m_base}), 0u);

    writeFile(root() + "/ffx0/user/source.txt", std::string(3000, 'q'));
    // The destination is the first argument and the source the second; the answer is the number of
    // bytes copied, 0 on failure. The paths lead into the directory root() on the host, where the
    // test reads the copy.
    EXPECT_EQ(rv("FILECOPY", {text(0, "\\ffx0\\user\\copy.txt"), text(64, "\\ffx0\\user\\source.txt")}), 3000u);
    EXPECT_EQ(readFile(root() + "/ffx0/user/copy.txt"), std::string(3000, 'q'));
    EXPECT_EQ(rv("FILECOPY", {text(0, "\\ffx0\\user\\c2.txt"), text(64, "\\ffx0\\user\\none.txt")}), 0u);
    EXPECT_EQ(rv("FILECOPY", {text(0, "..\\escape.txt"), text(64, "\\ffx0\\user\\source.txt")}), 0u);
    EXPECT_EQ(rv("FILEGETSIZE", {text(0, "\\ffx0\\user\\copy.txt")}), 3000u);
    // Waits longer than the probe task's 300 ms, so that it has ended before the fixture is taken
    // down.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
}

// ---------------------------------------------------------------------------
// Customer library

TEST_F(Natives, MoveBlockInsideTheMarkerArea)
{
    // Area 0 becomes the first 0x1000 bytes of the scratch block. The offsets given to MOVE_BLOCK
    // count from there, and the instance record at 0x2000 lies outside, so no move can overwrite
    // it.
    CmSetAreaInfo(0, m_base, 0x1000);
    uint8_t* inst = m_host + 0x2000;
    const uint32_t instVm = m_base + 0x2000;
    for (int i = 0; i < 1024; ++i)
        m_host[i] = static_cast<uint8_t>(i * 7);
    // Fills the instance record: source offset at 0, count at 4, destination offset at 8, unit at
    // 12. Byte 13 is the done flag and byte 14 the error. Done starts as 0xEE, so a 0 or 1 found
    // there afterwards was written by the call.
    auto move = [&](uint32_t src, uint8_t count, uint32_t dst, uint8_t unit) {
        std::memset(inst, 0, 15);
        isa::putU32(inst, src);
        inst[4] = count;
        isa::putU32(inst + 8, dst);
        inst[12] = unit;
        inst[13] = 0xEE;
        EXPECT_EQ(rv("MOVE_BLOCK", {instVm}), instVm);
    };
    // Unit 2 means four bytes, so 255 * 4 = 1020 bytes move. Source byte 1020 is 1020 * 7 mod 256
    // = 228, not zero, so one byte too many would show in the check of the byte behind.
    move(0, 255, 0x800, 2);
    EXPECT_EQ(inst[13], 1);
    EXPECT_EQ(inst[14], 0);
    EXPECT_EQ(std::memcmp(m_host + 0x800, m_host, 1020), 0);
    EXPECT_EQ(m_host[0x800 + 1020], 0) << "1020 bytes, no more";
    move(0, 1, 0x10, 3);
    EXPECT_EQ(inst[13], 0);
    EXPECT_EQ(inst[14], 3);
    // Two bytes from 0xFFF end at 0x1001, one past the area. Error 1 names the source; the next
    // call does the same to the destination and gets error 2.
    move(0xFFF, 2, 0, 0);
    EXPECT_EQ(inst[14], 1);
    move(0, 2, 0xFFF, 0);
    EXPECT_EQ(inst[14], 2);
    // Overlapping ranges move as if copied through a buffer.
    for (int i = 0; i < 8; ++i)
        m_host[0x100 + i] = static_cast<uint8_t>(i + 1);
    // Four units of two bytes move from 0x100 to 0x102, overlapping by six bytes. Copying upwards
    // in place would repeat 1, 2 instead of giving the sequence expected below.
    move(0x100, 4, 0x102, 1);
    const uint8_t want[] = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(m_host + 0x100, want, sizeof want), 0);
}

TEST_F(Natives, RandDrawsAtMostOncePerPeriod)
{
    uint8_t* inst = m_host + 0x3000;
    const uint32_t instVm = m_base + 0x3000;
    std::memset(inst, 0, 24);
    // Byte 12 switches the block on, the u32 at 16 is the period in milliseconds, and the drawn
    // value appears at byte 2. With this input the first draw is a fixed number, which the test
    // can name.
    inst[12] = 1;
    isa::putU16(inst + 14, 1);
    isa::putU32(inst + 16, 1000);
    rv("RAND", {instVm});
    EXPECT_EQ(isa::getU16(inst + 2), 15902);
    EXPECT_EQ(inst[20], 1);
    rv("RAND", {instVm});
    EXPECT_EQ(isa::getU16(inst + 2), 15902) << "the period has not passed";

    isa::putU32(inst + 16, 40);
    std::set<uint16_t> values;
    int changes = 0;
    uint16_t last = isa::getU16(inst + 2);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        rv("RAND", {instVm});
        if (isa::getU16(inst + 2) != last) {
            ++changes;
            last = isa::getU16(inst + 2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // 400 ms hold ten periods of 40 ms, and one more draw may fall on the edge, hence at most 11.
    // The low lower bound leaves room for a slow host and for equal values in a row, which do not
    // count as changes.
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 11);
    inst[12] = 0;
    rv("RAND", {instVm});
    EXPECT_EQ(inst[0], 0);
    EXPECT_EQ(inst[20], 0);
}

TEST_F(Natives, ModuleCallsActOnTheRisingEdge)
{
    uint8_t* inst = m_host + 0x4000;
    const uint32_t instVm = m_base + 0x4000;
    // GetCpuVern: runtime version 1.0.9, no boot version in the simulator.
    std::memset(inst, 0, 24);
    inst[2] = 1;
    rv("GetCpuVern", {instVm});
    EXPECT_EQ(inst[0], 1);
    // The version is packed one byte per number: 1.0.9 becomes 0x01, 0x00, 0x09.
    EXPECT_EQ(isa::getU32(inst + 8), 0x010009u);
    EXPECT_EQ(inst[4], 1);
    EXPECT_TRUE(m_log.has("RTS Vern: 1.0.9,len =3\n"));

    // CheckLED on slot 1 sets the LED mode element, back to 0 when execute falls.
    std::memset(inst, 0, 8);
    inst[2] = 1;
    inst[3] = 1;
    isa::putU16(inst + 4, 5);
    rv("CheckLED", {instVm});
    uint32_t led = 0;
    ShmReadElement(SHM_SYSTEM_AREA, 1045, &led);
    EXPECT_EQ(led, 5u);
    EXPECT_EQ(inst[6], 1);
    EXPECT_EQ(inst[7], 0);
    // The mode changes while execute stays 1. Without a new rising edge the element must keep the
    // 5 of the first call.
    isa::putU16(inst + 4, 6);
    rv("CheckLED", {instVm});
    ShmReadElement(SHM_SYSTEM_AREA, 1045, &led);
    EXPECT_EQ(led, 5u) << "acts once while execute stays";
    inst[2] = 0;
    rv("CheckLED", {instVm});
    ShmReadElement(SHM_SYSTEM_AREA, 1045, &led);
    EXPECT_EQ(led, 0u);
    EXPECT_EQ(inst[0], 0);
    // Execute 0 on slot 1 sets the element back on every call, also for a
    // block that never ran.
    std::memset(inst, 0, 8);
    inst[3] = 1;
    // The element is set directly, so the 0 read afterwards can only come from the call itself.
    ShmWriteElement(SHM_SYSTEM_AREA, 1045, 5);
    rv("CheckLED", {instVm});
    ShmReadElement(SHM_SYSTEM_AREA, 1045, &led);
    EXPECT_EQ(led, 0u);
    EXPECT_TRUE(m_log.has("start checkLed,led_mod:5\n"));
    EXPECT_EQ(inst[0], 0);
    EXPECT_EQ(inst[6], 0);

    // SetModuleSN takes its text from the marker area.
    CmSetAreaInfo(0, m_base, 0x1000);
    std::memcpy(m_host + 0x20, "SN-4711", 8);
    // The whole record is cleared before each call, including byte 0, which follows execute. Each
    // call therefore counts as a new rising edge.
    auto setSerial = [&](uint32_t offset) {
        std::memset(inst, 0, 11);
        inst[2] = 1;
        inst[3] = 1;
        isa::putU32(inst + 4, offset);
        inst[8] = 7;
        rv("SetModuleSN", {instVm});
    };
    setSerial(0x20);
    EXPECT_EQ(inst[9], 1);
    EXPECT_EQ(inst[10], 0);
    char sn[32] = {};
    EXPECT_EQ(CstReadSerialNumber(sn, sizeof sn), 1);
    EXPECT_STREQ(sn, "SN-4711");
    // 0xFFE plus seven bytes ends at 0x1005, past the area of 0x1000, so the text is refused with
    // error 3.
    setSerial(0xFFE);
    EXPECT_EQ(inst[10], 3);

    EXPECT_EQ(rv("DIVIDE_BY_0", {}), 0u);
    uint32_t div = 0;
    ShmReadElement(SHM_SYSTEM_AREA, 1031, &div);
    EXPECT_EQ(div, 1u);
    EXPECT_EQ(rv("Get_TIME", {}), 0u) << "outside an IEC task";
    EXPECT_EQ(rv("OUTPUT_BIT", {0x1234}), 0x1234u);
    EXPECT_EQ(rv("GetDpsInAndOutAddr", {}), 1u);
    EXPECT_EQ(callNative("MOVE_BLOCK", {0}).code, 0u) << "a missing instance is reported, not a fault";
    EXPECT_TRUE(m_log.has("[FUN]:CstMoveBlock Warning: NULL != pstInst failed."));
}

TEST(CstSplitNumbers, GroupsBetweenSeparators)
{
    uint8_t out[4] = {};
    uint32_t n = 0;
    CstSplitNumbers("1.0.9", '.', out, &n, 4);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 9);
    // The count starts afresh with each call, giving 2 here after 3 before. A group above 255
    // keeps its low byte: 300 is stored as 44.
    CstSplitNumbers("12.300", '.', out, &n, 4);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[1], static_cast<uint8_t>(300));
}

// ---------------------------------------------------------------------------
// Service filter and firmware upgrade

TEST_F(Natives, KeySwitchFilter)
{
    CltAppl reader{};
    reader.ulAccessLevel = 1;
    CltAppl writer{};
    writer.ulAccessLevel = 3;
    struct Row {
        uint32_t key;
        uint16_t service;
        const CltAppl* appl;
        bool refused;
    };
    // Position 1 lets 0x0401 and 0x0804 pass and refuses the other three; position 3 refuses
    // 0x0408 but not 0x0403. At position 0 the access level decides: level 1 may not use 0xFF04
    // but may use 0xFF03.
    const Row rows[] = {
        {1, 0x0401, &writer, false}, {1, 0x0403, &writer, true},  {1, 0x0209, &writer, true},
        {1, 0x080B, &writer, true},  {1, 0x0804, &writer, false}, {3, 0x0408, &writer, true},
        {3, 0x0403, &writer, false}, {2, 0x0209, &writer, false}, {0, 0xFF04, &reader, true},
        {0, 0xFF03, &reader, false}, {0, 0xFF06, &writer, false},
    };
    for (const Row& r : rows) {
        ShmWriteElement(SHM_SYSTEM_AREA, 1027, r.key);
        EXPECT_EQ(CstServiceFilter(r.service, r.appl), r.refused) << r.key << " " << std::hex << r.service;
    }
    // Position 2 refuses download done while the program runs.
    ShmWriteElement(SHM_SYSTEM_AREA, 1027, 2);
    // Only the state value is changed; no program is started. The same service and client passed
    // at position 2 in the table above, so the refusal comes from the running state. 521 in the
    // log is 0x0209 in decimal.
    CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    EXPECT_TRUE(CstServiceFilter(0x0209, &writer));
    EXPECT_TRUE(m_log.has("\n SrvNo:521 is not allowed!\n"));
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    ShmWriteElement(SHM_SYSTEM_AREA, 1027, 0);
}

// Through the dispatcher, as a message of a connection: a service the key
// switch refuses is answered with 67 before it reaches its handler, a
// service it lets pass reaches its handler.
TEST_F(Natives, TheDispatcherAnswersAKeySwitchRefusalWith67)
{
    SrvInitDispatcher();
    SrvOpenDispatcher();
    CommChannel* ch = CommChannelAlloc(256, 256);
    ASSERT_NE(ch, nullptr);
    // The number 7 is also passed to SrvDispatch, so the login and access level set here belong to
    // the client whose messages are sent below.
    CltAppl* appl = CltFindAppl(ch, 7);
    appl->byLoggedIn = 1;
    appl->ulAccessLevel = 3;
    // Sends the service number and four zero bytes as a complete message: block counter 1 and last
    // block set. The first two bytes of the reply are the result.
    const auto send = [ch](uint16_t service) {
        isa::putU16(ch->pbyRequest, service);
        isa::putU32(ch->pbyRequest + 2, 0);
        ch->ulRequestLen = 6;
        ch->ulBlockCounter = 1;
        ch->byLastBlock = 1;
        SrvDispatch(ch, 7);
        return int(isa::getU16(ch->pbyReply));
    };
    const struct {
        uint32_t key;
        uint16_t service;
        bool refused;
    } rows[] = {{1, 0x0403, true}, {1, 0x0209, true}, {1, 0x0401, false}, {3, 0x0403, false}};
    for (const auto& r : rows) {
        ShmWriteElement(SHM_SYSTEM_AREA, 1027, r.key);
        const int result = send(r.service);
        // A refusal has one exact answer. For a service that passes, the handler may still reject
        // this bare six-byte request with a code of its own, so the test only rules out 67.
        if (r.refused)
            EXPECT_EQ(result, 67) << r.key << " " << std::hex << r.service;
        else
            EXPECT_NE(result, 67) << r.key << " " << std::hex << r.service;
    }
    EXPECT_TRUE(m_log.has("key mode is run, not support!"));
    ShmWriteElement(SHM_SYSTEM_AREA, 1027, 0);
    // The client table hears of the closing while the channel still exists; freeing comes after,
    // and the dispatcher goes last.
    CltChannelClosed(ch);
    CommChannelFree(ch);
    SrvExitDispatcher();
}

TEST_F(Natives, FirmwareUpgradeWritesTheReleaseCandidate)
{
    CstSetFirmwareName("\\ffx0\\user\\nx776c_v2_release.bin");
    CstUpgradeFirmware();
    std::string conf = readFile(root() + "/ddrdir/mcs.conf");
    // The file holds the name and its terminating zero. The zero is appended as a character,
    // because a string built from a literal alone would end before it.
    EXPECT_EQ(conf, std::string("\\ffx0\\user\\nx776c_v2_release.bin") + '\0');
    uint32_t busy = 7;
    ShmReadElement(SHM_SYSTEM_AREA, 1044, &busy);
    EXPECT_EQ(busy, 0u);

    // The file of the accepted upgrade is removed, so its absence after the debug image shows that
    // a refused name writes nothing.
    std::remove((root() + "/ddrdir/mcs.conf").c_str());
    CstSetFirmwareName("\\ffx0\\user\\nx776c_v2_debug.bin");
    CstUpgradeFirmware();
    EXPECT_TRUE(m_log.has("\n\rFirmware is not release,cannot update\n\r"));
    EXPECT_FALSE(fileExists(root() + "/ddrdir/mcs.conf"));
    CstSetFirmwareName("");
    CstUpgradeFirmware();
    EXPECT_TRUE(m_log.has("\n\rFirmware is Invalid\n\r"));
}
