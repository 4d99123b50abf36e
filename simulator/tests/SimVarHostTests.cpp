// Variables, forces and files against the real SoftPlcHost over 127.0.0.1:
// variable lists, writes, the global force list, file transfer in blocks
// with the boot file through DEFAULT.BAK, reads, file information and the
// names that must not leave the simulator's folder.
#include "SimHostProgram.h"

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/ByteIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace simtest;

namespace {

// counter and free count every cycle; held counts unless its mark is set;
// spare and the bits are left alone.
const char* const VARS = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0xE5
.var    counter DINT area=0 offset=0
.var    free    DINT area=0 offset=4
.var    spare   DINT area=0 offset=8
.var    bits    BYTE area=0 offset=12
.var    held    DINT area=0 offset=16
.var    mark    BYTE area=0 offset=20
.func main regs=4
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        LDG.I32   r1, [free]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [free]
        LDG.U8    r2, [mark]
        JNZ       r2, done
        LDG.I32   r1, [held]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [held]
done:   RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

constexpr uint32_t IDENTITY = 0xE5;

// A force request body: u16 kind, u32 count, entries.
Bytes forceList(uint16_t kind, uint32_t count, const Bytes& entries)
{
    Bytes b;
    putU16(b, kind);
    putU32(b, count);
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
}

// Name record of 0x0301, 0x0303, 0x0308 and 0x0310.
Bytes nameRecord(const std::string& name)
{
    Bytes b;
    putU16(b, static_cast<uint16_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

// First block of 0x0305: more, kind, total, count, name, data.
Bytes writeStart(uint8_t more, uint8_t kind, const std::string& name, uint32_t total, const Bytes& data)
{
    Bytes b = request(0x0305);
    b.push_back(more);
    b.push_back(kind);
    putU32(b, total);
    putU32(b, static_cast<uint32_t>(data.size()));
    putU16(b, static_cast<uint16_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes writeCont(uint8_t more, const Bytes& data)
{
    Bytes b = request(0x0306);
    b.push_back(more);
    putU32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes readStart(uint8_t kind, const std::string& name)
{
    Bytes b = request(0x0309);
    b.push_back(kind);
    putU16(b, static_cast<uint16_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

// Sends a message in two blocks; the reply of the last.
std::optional<Bytes> twoBlocks(SimClient& c, const Bytes& first, const Bytes& second)
{
    uint8_t ack[12];
    if (!c.sendBlock(1, 0, first) || !c.readExact(ack, sizeof ack) || !c.sendBlock(2, 1, second))
        return std::nullopt;
    return c.readReply();
}

Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

class Online : public HostTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_sim.flashRoot() + "/custom");
        std::filesystem::create_directories(m_sim.flashRoot() + "/user");
    }
    void runProgram(SimClient& c, const Program& p)
    {
        ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
        ASSERT_EQ(call(c, 0x0407), 0);
    }
    std::string user(const std::string& name) const { return m_sim.flashRoot() + "/user/" + name; }
    std::string custom(const std::string& name) const { return m_sim.flashRoot() + "/custom/" + name; }

};

// The variables of VARS by their place in area 0.
const Bytes COUNTER = dataAreaDesc(0, 0, 4);
const Bytes FREE = dataAreaDesc(0, 4, 4);
const Bytes SPARE = dataAreaDesc(0, 8, 4);
const Bytes HELD = dataAreaDesc(0, 16, 4);
const Bytes MARK = dataAreaDesc(0, 20, 1);

} // namespace

TEST_F(Online, ReadListShowsTheCounterGrowAndWritesReachTheVariables)
{
    SimClient c;
    startAndLogin(c);
    EXPECT_EQ(call(c, 0x0402), 71) << "no program yet";
    Program p = assemble(VARS);
    runProgram(c, p);
    EXPECT_EQ(call(c, 0x0402), 51) << "no list defined";

    ASSERT_EQ(defineList(c, {COUNTER, SPARE, dataAreaDesc(0, 12 * 8 + 3, 0), dataAreaDesc(0, 0xFE, 4)}), 0);
    const std::vector<uint32_t> sizes = {4, 4, 1, 4};
    VarRead first = readList(c, sizes);
    ASSERT_EQ(first.result, 0);
    EXPECT_EQ(first.accessLevel, 6);
    EXPECT_EQ(first.plcState, 0) << "running";
    EXPECT_FALSE(first.values[3]) << "past the end of its area: u8 0 alone";
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 0) >= readValue(first, 0) + 10; }))
        << m_sim.log();

    // One write request: spare, a bit, and entries that point nowhere.
    Bytes w;
    putU32(w, 5);
    auto entry = [&](const Bytes& desc, const Bytes& value) { w = cat({w, desc, value}); };
    entry(SPARE, le32(1234));
    entry(dataAreaDesc(0, 12 * 8 + 3, 0), {1});
    entry(composedDesc(0xFFFF, 4, le32(0x01000000)), le32(7)); // a code area
    entry(composedDesc(0xFFFF, 4, le32(0)), le32(7));           // the null guard
    entry(dataAreaDesc(0, 0xFE, 4), le32(7));                   // past the area
    Bytes before = *readList(c, sizes).values[1];
    EXPECT_EQ(call(c, 0x0403, w), 70) << "refused entries answer 70";
    VarRead after = readList(c, sizes);
    EXPECT_EQ(readValue(after, 1), 1234) << "the other entries are written";
    EXPECT_EQ(readValue(after, 2), 1);
    EXPECT_FALSE(after.values[3]);
    EXPECT_NE(Bytes(before), Bytes(*after.values[1]));

    Bytes ok;
    putU32(ok, 1);
    ok = cat({ok, dataAreaDesc(0, 12 * 8 + 3, 0), Bytes{0}});
    EXPECT_EQ(call(c, 0x0403, ok), 0);
    EXPECT_EQ(readValue(readList(c, sizes), 2), 0);
    Bytes truncated;
    putU32(truncated, 2);
    truncated = cat({truncated, SPARE, le32(5), SPARE, Bytes{1, 2}});
    EXPECT_EQ(call(c, 0x0403, truncated), 70) << "a value past the message";
}

TEST_F(Online, VariableListLimitsIdentityAndReplyOverflow)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(VARS);
    runProgram(c, p);

    // Limits count the whole message, service number included.
    Bytes justTooLong(30720 - 2 - 4, 0);
    Bytes longest(30719 - 2 - 4, 0);
    EXPECT_EQ(defineList(c, {}, justTooLong), 126);
    EXPECT_TRUE(m_sim.waitForLog("too long,  max size is 30720 !")) << m_sim.log();
    EXPECT_EQ(defineList(c, {}, longest), 0);
    EXPECT_EQ(readList(c, {}).result, 0);

    EXPECT_EQ(defineList(c, {COUNTER}, le32(IDENTITY + 1)), 0);
    EXPECT_EQ(readList(c, {4}).result, 72) << "defined for another program";
    EXPECT_EQ(defineList(c, {COUNTER}, le32(IDENTITY)), 0);
    EXPECT_EQ(readList(c, {4}).result, 0);

    // Seven values of 5000 bytes do not fit into one reply.
    std::vector<Bytes> big(7, composedDesc(0xFFFD, 5000, cat({le32(0), COUNTER})));
    EXPECT_EQ(defineList(c, big), 0);
    auto reply = c.call(request(0x0402));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{53, 0}));
    EXPECT_TRUE(m_sim.waitForLog("**** SRV_DATA_OVERFLOW ****")) << m_sim.log();

    EXPECT_EQ(defineList(c, {Bytes{1, 2, 3}}), 0);
    EXPECT_EQ(call(c, 0x0402), 40) << "a descriptor that cannot be parsed";
}

// Every cycle writes its number into 1,000 variables, one after the other,
// every millisecond, while four clients read lists that span the block.
TEST_F(Online, EveryListReplyHoldsTheValuesOfOneCycle)
{
    SimClient c;
    startAndLogin(c);
    runProgram(c, assemble(cycleBlockProgram("1ms")));
    struct Count {
        int replies = 0, failed = 0, mixed = 0;
    };
    std::vector<Count> counts(4);
    std::vector<std::thread> readers;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (size_t k = 0; k < counts.size(); ++k) {
        readers.emplace_back([&, k] {
            SimClient r;
            if (!r.connect(m_sim.port()) || r.login(4, 6).first != 1000) {
                counts[k].failed = -1;
                return;
            }
            std::vector<Bytes> descs;
            for (uint32_t j = 0; j < 100; ++j)
                descs.push_back(dataAreaDesc(0, 4 * ((uint32_t(k) + 10 * j) % 1000), 4));
            if (defineList(r, descs) != 0) {
                counts[k].failed = -1;
                return;
            }
            const std::vector<uint32_t> sizes(100, 4);
            while (std::chrono::steady_clock::now() < until) {
                VarRead v = readList(r, sizes);
                if (v.result != 0 || v.values.size() != 100) {
                    ++counts[k].failed;
                    continue;
                }
                ++counts[k].replies;
                for (size_t i = 1; i < 100; ++i) {
                    if (readValue(v, i) != readValue(v, 0)) {
                        ++counts[k].mixed;
                        break;
                    }
                }
            }
        });
    }
    for (std::thread& t : readers)
        t.join();
    for (size_t k = 0; k < counts.size(); ++k) {
        EXPECT_EQ(counts[k].failed, 0) << "client " << k;
        EXPECT_GT(counts[k].replies, 0) << "client " << k;
        EXPECT_EQ(counts[k].mixed, 0) << "client " << k << ": replies with values of two cycles";
    }
}

TEST_F(Online, ForceHoldsValuesAcrossCyclesUntilReleased)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(VARS);
    runProgram(c, p);
    const std::vector<uint32_t> sizes = {4, 4, 4, 1};
    ASSERT_EQ(defineList(c, {COUNTER, FREE, HELD, MARK}), 0);

    // Kind 0: written before and after every cycle.
    Bytes list0 = forceList(0, 1, cat({FREE, le32(1000), le32(0)}));
    EXPECT_EQ(call(c, 0x0405, list0), 0) << m_sim.log();
    int64_t start = readValue(readList(c, sizes), 0);
    // The force acts from the next cycle on; a busy machine may take a while
    // to run it.
    for (int i = 0; i < 300 && readValue(readList(c, sizes), 0) < start + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // A read may fall between the code and the write after it.
        int64_t v = readValue(readList(c, sizes), 1);
        EXPECT_TRUE(v == 1000 || v == 1001) << v;
    }
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 0) >= start + 5; })) << "the cycles went on";
    auto forceRead = c.call(request(0x0404));
    ASSERT_TRUE(forceRead);
    EXPECT_EQ(*forceRead, cat({Bytes{0, 0}, request(0x0405, list0)}));

    EXPECT_EQ(call(c, 0x0406), 0);
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 1) > 1010; })) << "free counts on";
    EXPECT_EQ(*c.call(request(0x0404)), (Bytes{0, 0})) << "nothing stored after the release";

    // Kind 1: the variable and its mark; the program leaves a marked
    // variable alone, and the release clears the mark.
    Bytes list1 = forceList(1, 1, cat({HELD, le32(500), le32(0), MARK, Bytes{1}}));
    EXPECT_EQ(call(c, 0x0405, list1), 0);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        VarRead r = readList(c, sizes);
        EXPECT_EQ(readValue(r, 2), 500);
        EXPECT_EQ(readValue(r, 3), 1);
    }
    EXPECT_EQ(call(c, 0x0406), 0);
    VarRead released = readList(c, sizes);
    EXPECT_EQ(readValue(released, 3), 0) << "the mark is cleared";
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 2) > 505; })) << "held counts on from 500";

    // An entry without memory behind it refuses the list: nothing is forced.
    Bytes bad = forceList(0, 2, cat({FREE, le32(7), le32(0), composedDesc(0xFFFF, 4, le32(0x10)), le32(7), le32(0)}));
    int64_t before = readValue(readList(c, sizes), 1);
    EXPECT_EQ(call(c, 0x0405, bad), 70);
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c, sizes), 1) > before + 5; })) << "free is not held";

    // Stopped, the list is applied at once.
    ASSERT_EQ(call(c, 0x0408), 0);
    EXPECT_EQ(call(c, 0x0405, forceList(0, 1, cat({SPARE, le32(77), le32(0)}))), 0);
    ASSERT_EQ(defineList(c, {SPARE}), 0);
    EXPECT_EQ(readValue(readList(c, {4}), 0), 77);

    EXPECT_EQ(call(c, 0x0405, Bytes(17409 - 2, 0)), 53);
    EXPECT_TRUE(m_sim.waitForLog("Force var list is too long 17409")) << m_sim.log();
}

// Stepped cycles of a stopped program: the program's own assignment to a
// forced variable it does not guard lasts only until the step ends; the
// stopped program then shows the forced value again, read at once, and a
// release keeps that value.
TEST_F(Online, SteppedCyclesEndWithTheForcedValues)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(VARS);
    runProgram(c, p);
    ASSERT_EQ(call(c, 0x0408), 0);
    const std::vector<uint32_t> sizes = {4, 4};
    ASSERT_EQ(defineList(c, {COUNTER, FREE}), 0);
    auto step = [&] {
        Bytes args;
        putU16(args, 1);
        auto reply = c.call(request(0xFF10, args));
        return reply && reply->size() == 6 && getU16(*reply, 0) == 0 && getU32(*reply, 2) == 1;
    };
    // free counts without looking at a mark; the mark is the spare byte.
    const Bytes unusedMark = dataAreaDesc(0, 12, 1);
    ASSERT_EQ(call(c, 0x0405, forceList(1, 1, cat({FREE, le32(1000), le32(0), unusedMark, Bytes{1}}))), 0);
    const int64_t counted = readValue(readList(c, sizes), 0);
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(step()) << m_sim.log();
        VarRead r = readList(c, sizes);
        EXPECT_EQ(readValue(r, 0), counted + i) << "one cycle a step";
        EXPECT_EQ(readValue(r, 1), 1000) << "after step " << i;
    }
    ASSERT_EQ(call(c, 0x0406), 0);
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    EXPECT_EQ(readValue(readList(c, sizes), 1), 1002) << "released at the forced value";
}

TEST_F(Online, ForcesEndWithAColdResetAndWithANewDownload)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(VARS);
    runProgram(c, p);
    ASSERT_EQ(defineList(c, {FREE}), 0);
    Bytes list = request(0x0405, forceList(0, 1, cat({FREE, le32(3000), le32(0)})));
    auto freeValue = [&] { return readValue(readList(c, {4}), 0); };

    ASSERT_EQ(result(c.call(list)), 0);
    ASSERT_TRUE(waitUntil([&] { return freeValue() == 3000; }));
    ASSERT_EQ(call(c, 0x0408), 0);
    ASSERT_EQ(call(c, 0x040B), 0) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    EXPECT_EQ(*c.call(request(0x0404)), (Bytes{0, 0})) << "released by the cold reset";
    EXPECT_TRUE(waitUntil([&] { int64_t v = freeValue(); return v > 5 && v < 3000; })) << "counts from 0 again";

    // A new program does not inherit the forces of the old one, also when
    // global forcing is switched on again afterwards.
    ASSERT_EQ(result(c.call(list)), 0);
    ASSERT_TRUE(waitUntil([&] { return freeValue() == 3000; }));
    ASSERT_EQ(download(c, p), ALL_OK) << m_sim.log();
    ASSERT_EQ(call(c, 0x0407), 0);
    EXPECT_EQ(*c.call(request(0x0404)), (Bytes{0, 0}));
    EXPECT_TRUE(waitUntil([&] { int64_t v = freeValue(); return v > 5 && v < 3000; })) << m_sim.log();
}

TEST_F(Online, BootFileWrittenInBlocksIsCheckedLoadedAndRunsAfterARestart)
{
    SimClient c;
    startAndLogin(c);
    Program p = assemble(VARS);
    const Bytes& boot = p.out.bootFile;
    ASSERT_GT(boot.size(), 300u);

    // Message 1 in two blocks (more messages follow), message 2 the rest,
    // also in two blocks.
    size_t a = boot.size() / 3, b = 2 * boot.size() / 3, d = 5 * boot.size() / 6;
    auto first = twoBlocks(c, writeStart(1, 2, "DEFAULT.PRG", static_cast<uint32_t>(boot.size()),
                                         Bytes(boot.begin(), boot.begin() + static_cast<long>(a))),
                           Bytes(boot.begin() + static_cast<long>(a), boot.begin() + static_cast<long>(b)));
    EXPECT_EQ(result(first), 0) << m_sim.log();
    const Bytes cont(boot.begin() + static_cast<long>(b), boot.begin() + static_cast<long>(d));
    auto second = twoBlocks(c, writeCont(0, cont), Bytes(boot.begin() + static_cast<long>(d), boot.end()));
    EXPECT_EQ(result(second), 0) << m_sim.log();
    ASSERT_TRUE(fileExists(custom("DEFAULT.BAK")));
    EXPECT_FALSE(fileExists(custom("DEFAULT.PRG"))) << "kept aside until the download is done";
    std::string bak = readFile(custom("DEFAULT.BAK"));
    EXPECT_EQ(Bytes(bak.begin(), bak.end()), boot);

    Bytes done = request(0x0307);
    done.insert(done.end(), {'D', 'E', 'F', 'A', 'U', 'L', 'T', '.', 'P', 'R', 'G', 0});
    EXPECT_EQ(result(c.call(done)), 0);
    EXPECT_TRUE(m_sim.waitForLog("SRV: LZS_FILE_TRANSFER_DONE, File=DEFAULT.PRG")) << m_sim.log();
    // Every block of a continuation is logged, its later ones as well.
    {
        const std::string log = m_sim.log(), line = "SRV: SERVICE_FILE_WRITE_CONT\n";
        size_t lines = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size()))
            ++lines;
        EXPECT_EQ(lines, 2u) << log;
    }

    writeFile(custom("CORRUPT.PRG"), "old");
    auto check = c.call(request(0x0308, nameRecord("DEFAULT.PRG")));
    ASSERT_TRUE(check);
    ASSERT_EQ(check->size(), 6u);
    EXPECT_EQ(getU16(*check, 0), 0) << m_sim.log();
    EXPECT_EQ(getU32(*check, 2), plc::isa::getU32(boot.data() + 20)) << "the CRC stored in the file";
    EXPECT_FALSE(fileExists(custom("CORRUPT.PRG")));

    EXPECT_EQ(call(c, 0x0209, {1}), 0) << m_sim.log();
    EXPECT_TRUE(fileExists(custom("DEFAULT.PRG")));
    EXPECT_FALSE(fileExists(custom("DEFAULT.BAK")));
    c.close();

    m_sim.stop();
    SimClient c2;
    startAndLogin(c2);
    ASSERT_TRUE(m_sim.waitForLog("...Boot project loaded\n")) << m_sim.log();
    ASSERT_EQ(defineList(c2, {COUNTER}), 0);
    int64_t v = readValue(readList(c2, {4}), 0);
    EXPECT_TRUE(waitUntil([&] { return readValue(readList(c2, {4}), 0) > v + 5; })) << m_sim.log();

    // A damaged DEFAULT.BAK is refused, and CORRUPT.PRG goes all the same.
    Bytes damaged = boot;
    damaged[damaged.size() / 2] ^= 0xFF;
    writeFile(custom("DEFAULT.BAK"), std::string(damaged.begin(), damaged.end()));
    writeFile(custom("CORRUPT.PRG"), "old");
    auto refused = c2.call(request(0x0308, nameRecord("DEFAULT.PRG")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (Bytes{80, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(fileExists(custom("CORRUPT.PRG")));
    auto other = c2.call(request(0x0308, nameRecord("OTHER.PRG")));
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST_F(Online, FilesAreReadInBlocksDescribedAndDeleted)
{
    SimClient c;
    startAndLogin(c);
    // The block size comes with the first reply; a file of exactly two
    // blocks ends with "more" 0 on its second block.
    Bytes probe = pattern(10, 1);
    writeFile(user("probe.bin"), std::string(probe.begin(), probe.end()));
    auto small = c.call(readStart(5, "probe.bin"));
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, cat({Bytes{0, 0, 0, 0}, le32(10), probe}));
    auto first = c.call(readStart(5, "probe.bin"));
    ASSERT_TRUE(first);
    EXPECT_EQ(call(c, 0x030A), 80) << "the read ended with its last block";

    Bytes content = pattern(70000, 3);
    writeFile(user("data.bin"), std::string(content.begin(), content.end()));
    auto block = c.call(readStart(5, "data.bin"));
    ASSERT_TRUE(block && block->size() > 8);
    const uint32_t blockSize = getU32(*block, 4);
    ASSERT_GT(blockSize, 1000u);
    ASSERT_LT(blockSize, 35000u);
    Bytes got;
    for (int i = 0; i < 10 && block && getU16(*block, 0) == 0; ++i) {
        got.insert(got.end(), block->begin() + 8, block->end());
        if (getU16(*block, 2) == 0)
            break;
        block = c.call(request(0x030A));
    }
    EXPECT_EQ(got, content);

    Bytes exact = pattern(2 * blockSize, 9);
    writeFile(user("exact.bin"), std::string(exact.begin(), exact.end()));
    auto b1 = c.call(readStart(5, "exact.bin"));
    auto b2 = c.call(request(0x030A));
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(getU16(*b1, 2), 1);
    EXPECT_EQ(getU16(*b2, 2), 0) << "the last full block says no more";
    EXPECT_EQ(getU32(*b2, 4), blockSize);

    auto missing = c.call(readStart(5, "none.bin"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, (Bytes{122, 0, 0, 0, 0, 0, 0, 0}));

    auto info = c.call(request(0x0310, nameRecord("\\ffx0\\user\\probe.bin")));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->size(), 22u);
    EXPECT_EQ(getU16(*info, 0), 0);
    EXPECT_EQ(getU32(*info, 2), 10u);
    uint32_t sum = 0;
    for (uint8_t x : probe)
        sum += x;
    EXPECT_EQ(getU32(*info, 6), sum);
    EXPECT_GT(getU32(*info, 18), 1600000000u) << "modification time";
    writeFile(user("empty.bin"), "");
    for (const char* name : {"/ffx0/user/empty.bin", "/ffx0/user/none.bin"}) {
        auto r = c.call(request(0x0310, nameRecord(name)));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, cat({Bytes{80, 0}, Bytes(20, 0)})) << name;
    }

    auto dir = c.call(request(0x0301, nameRecord("/ffx0/user")));
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, (Bytes{80, 0, 0, 0})) << "directories cannot be listed";

    EXPECT_EQ(call(c, 0x0303, nameRecord("/ffx0/user/probe.bin")), 0);
    EXPECT_FALSE(fileExists(user("probe.bin")));
    EXPECT_EQ(call(c, 0x0304, nameRecord("/ffx0/user/probe.bin")), 80);

    writeFile(m_sim.flashRoot() + "/config.dat", "");
    Bytes configDone = request(0x0307);
    configDone.insert(configDone.end(), {'c', 'o', 'n', 'f', 'i', 'g', '.', 'd', 'a', 't', 0});
    EXPECT_EQ(result(c.call(configDone)), 50) << "an empty config.dat";
}

TEST_F(Online, NamesNeverReachOutsideSimrunAndShortWritesFail)
{
    SimClient c;
    startAndLogin(c);
    const std::string outside = m_sim.dir() + "/escape.txt";
    const Bytes data = {'x', 'y'};
    struct Case {
        uint8_t kind;
        std::string name;
    } cases[] = {
        {5, "../../../escape.txt"}, {5, "..\\..\\..\\escape.txt"}, {0, "../escape.txt"},
        {0, "C:\\escape.txt"},      {0, outside},                  {2, "/../../escape.txt"},
        {1, "../escape.txt"},
    };
    for (const Case& k : cases) {
        auto r = c.call(writeStart(0, k.kind, k.name, 2, data));
        ASSERT_TRUE(r) << k.name;
        EXPECT_FALSE(fileExists(outside)) << k.name;
        EXPECT_FALSE(fileExists(m_sim.dir() + "/simrun/escape.txt")) << k.name;
        EXPECT_FALSE(fileExists(std::filesystem::path(m_sim.dir()).parent_path().string() + "/escape.txt"))
            << k.name;
    }
    // Reading and deleting the program itself from outside simrun is refused.
    const std::string program = "../../SoftPlcHost";
    auto read = c.call(readStart(5, program));
    ASSERT_TRUE(read);
    EXPECT_NE(getU16(*read, 0), 0);
    EXPECT_EQ(read->size(), 8u);
    EXPECT_EQ(call(c, 0x0303, nameRecord("../SoftPlcHost")), 80);
    EXPECT_EQ(call(c, 0x0303, nameRecord("/ffx0/../../SoftPlcHost")), 80);
    EXPECT_TRUE(fileExists(m_sim.dir() + "/SoftPlcHost"));

    // A device that takes no bytes: the write answers 80 and the partial
    // file goes.
    ASSERT_EQ(::symlink("/dev/full", user("full.bin").c_str()), 0);
    auto full = c.call(writeStart(0, 5, "full.bin", 5000, pattern(5000, 1)));
    EXPECT_EQ(result(full), 80) << m_sim.log();
    EXPECT_TRUE(m_sim.waitForLog("SRV: Cannot write file:")) << m_sim.log();
    EXPECT_FALSE(std::filesystem::is_symlink(user("full.bin")));

    // A continuation without a started file, and a good small file.
    EXPECT_EQ(result(c.call(writeCont(0, data))), 80);
    EXPECT_EQ(result(c.call(writeStart(0, 5, "ok.txt", 2, data))), 0);
    EXPECT_EQ(readFile(user("ok.txt")), "xy");
}
