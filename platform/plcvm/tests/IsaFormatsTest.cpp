// Encoder/decoder and the binary formats: round trips, and byte-exact
// fixtures where the layout is fixed.
#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Encoding.h"
#include "plcvm/isa/Image.h"
#include "plcvm/isa/Pvmo.h"
#include "plcvm/isa/SymbolFile.h"
#include "plcvm/isa/TaskList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <zlib.h>

using namespace plc::isa;

TEST(Encoding, EveryOpcodeRoundTrips)
{
    std::mt19937 rng(7);
    int valid = 0;
    for (int op = 0; op < 256; ++op) {
        if (!opValid(static_cast<uint8_t>(op)))
            continue;
        ++valid;
        for (int k = 0; k < 20; ++k) {
            Insn in;
            in.op = static_cast<uint8_t>(op);
            in.a = static_cast<uint8_t>(rng());
            in.b = static_cast<uint8_t>(rng());
            in.c = static_cast<uint8_t>(rng());
            for (uint32_t& w : in.w)
                w = rng();
            std::vector<uint8_t> bytes;
            encode(in, bytes);
            ASSERT_EQ(bytes.size(), in.length()) << opInfo(in.op).name;
            Insn out;
            ASSERT_EQ(decode(bytes.data(), bytes.size(), 0, out), DecodeStatus::Ok);
            EXPECT_EQ(out, in) << opInfo(in.op).name;
            if (bytes.size() > 4) {
                EXPECT_EQ(decode(bytes.data(), bytes.size() - 4, 0, out), DecodeStatus::Truncated);
            }
        }
        EXPECT_EQ(opByName(opInfo(static_cast<uint8_t>(op)).name), op);
    }
    EXPECT_EQ(valid, 219);
}

TEST(Encoding, UnlistedOpcodesAreInvalid)
{
    std::set<int> invalid = {0x0E, 0x0F, 0x8F, 0xA7, 0xD6, 0xD7, 0xF7};
    for (int i = 0x56; i <= 0x5F; ++i) // 0x55 is STR.BIT (ISA 1.1)
        invalid.insert(i);
    for (int i = 0x82; i <= 0x87; ++i)
        invalid.insert(i);
    for (int i = 0xB2; i <= 0xB7; ++i)
        invalid.insert(i);
    for (int i = 0xED; i <= 0xEF; ++i)
        invalid.insert(i);
    for (int i = 0xFB; i <= 0xFF; ++i)
        invalid.insert(i);
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(opValid(static_cast<uint8_t>(op)), !invalid.count(op)) << std::hex << op;
    const uint8_t bytes[] = {0x0E, 1, 2, 3};
    Insn in;
    EXPECT_EQ(decode(bytes, 4, 0, in), DecodeStatus::InvalidOpcode);
}

TEST(Encoding, MemoryOpcodeNumbering)
{
    EXPECT_STREQ(opInfo(0x10).name, "LDG.I8");
    EXPECT_STREQ(opInfo(0x37).name, "LDX.B1");
    EXPECT_STREQ(opInfo(0x38).name, "STG.X8");
    EXPECT_STREQ(opInfo(0x50).name, "STX.B1");
    EXPECT_EQ(opInfo(ldOp(ModeX, LdU32)).words, 4);
    EXPECT_EQ(opInfo(stOp(ModeR, StX64)).width, 8);
    EXPECT_STREQ(opInfo(0xE7 + CcGE).name, "JCCG.GE.I32");
    EXPECT_STREQ(opInfo(0xC9).name, "CMP.GE.F32");
    EXPECT_EQ(bitAddr(0x1000, 13), 0x1001u | (5u << 29));
    EXPECT_EQ(bitAddr(0x1000 | (6u << 29), 3), 0x1001u | (1u << 29));
}

TEST(ImageFormat, RelocationTableIsByteExact)
{
    Bytes t = writeRelocationTable({{1, 0x14}, {2, 0x20}, {1, 0x10}, {1, 0x10008}, {1, 0x10}});
    const Bytes want = {0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x14, 0x00, // high 0, 2 entries
                        0x01, 0x00, 0x01, 0x00, 0x08, 0x00,             // high 1, 1 entry
                        0xFE, 0xFF,                                     // next kind
                        0x00, 0x00, 0x01, 0x00, 0x20, 0x00,             // kind 2
                        0xFF, 0xFF};
    EXPECT_EQ(t, want);
    std::vector<Relocation> back;
    size_t end = 0;
    ASSERT_TRUE(readRelocationTable(t.data(), t.size(), 0, back, end));
    EXPECT_EQ(end, t.size());
    std::vector<Relocation> expect = {{1, 0x10}, {1, 0x14}, {1, 0x10008}, {2, 0x20}};
    EXPECT_EQ(back, expect);
    EXPECT_FALSE(readRelocationTable(t.data(), t.size() - 1, 0, back, end)) << "terminator missing";
}

TEST(ImageFormat, ExternalListAndHeader)
{
    std::vector<ExternalRef> refs = {{"memcpy", 70}, {"TON", 0x1234}};
    Bytes b = writeExternalList(refs);
    const Bytes want = {'m', 'e', 'm', 'c', 'p', 'y', 0, 70, 0, 'T', 'O', 'N', 0, 0x34, 0x12, 0xFF, 0xFF};
    EXPECT_EQ(b, want);
    std::vector<ExternalRef> back;
    size_t end = 0;
    ASSERT_TRUE(readExternalList(b.data(), b.size(), 0, back, end));
    EXPECT_EQ(back, refs);
    EXPECT_FALSE(readExternalList(b.data(), 5, 0, back, end));

    ImageHeader h;
    h.codeInit = 0x58;
    h.functionTable = 0x200;
    h.sizeTable = 0x300;
    h.relocTable = 0x400;
    h.dataNeeded = 0x500;
    h.retainSize = 4;
    h.checksum = 0xABCD;
    h.functionCount = 64;
    h.hasPersistent = 1;
    h.persistentOffset = 0x480;
    uint8_t raw[48];
    writeImageHeader(raw, h);
    EXPECT_EQ(getU32(raw), 0x4D564C50u);
    EXPECT_EQ(getU32(raw + 4), 0x00010000u);
    EXPECT_EQ(getU32(raw + 24), 0x500u);
    EXPECT_EQ(getU32(raw + 44), 0x480u);
    ImageHeader back2;
    ASSERT_TRUE(readImageHeader(raw, 48, back2));
    EXPECT_EQ(back2.persistentOffset, 0x480u);
    EXPECT_FALSE(readImageHeader(raw, 47, back2));
    EXPECT_TRUE(isaSupported(0x00010000)) << "images of ISA 1.0 still load";
    EXPECT_TRUE(isaSupported(0x00010001));
    EXPECT_FALSE(isaSupported(0x00010002)) << "a newer minor";
    EXPECT_FALSE(isaSupported(0x00020000));
}

TEST(ImageFormat, ChecksumIgnoresMagicAndItsOwnWord)
{
    Bytes img(64, 0);
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<uint8_t>(i);
    uint32_t sum = 0;
    for (size_t i = 0; i < img.size(); ++i)
        if (i >= 4 && !(i >= 32 && i < 36))
            sum += img[i];
    EXPECT_EQ(imageChecksum(img.data(), img.size()), sum);
    img[0] = img[33] = 0xFF;
    EXPECT_EQ(imageChecksum(img.data(), img.size()), sum);
}

TEST(ImageFormat, DirectoryChecks)
{
    ByteWriter w;
    w.zeros(48);
    writeDirectory(w, {{88, 16, 4, 0, 7}, {104, 16, 0xFFFF, 1, kNoSlot}});
    w.zeros(32);
    Bytes img = w.take();
    std::vector<DirEntry> dir;
    std::string err;
    ASSERT_TRUE(readDirectory(img.data(), img.size(), 120, dir, &err)) << err;
    EXPECT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].slot, 7u);
    EXPECT_FALSE(readDirectory(img.data(), img.size(), 116, dir, &err)) << "beyond the code proper";
    putU32(img.data() + 56 + 16, 96); // second function overlaps the first
    EXPECT_FALSE(readDirectory(img.data(), img.size(), 120, dir, &err));
    EXPECT_EQ(err, "functions overlap");
}

TEST(PvmoFormat, RoundTripAndRejections)
{
    PvmoObject o;
    o.flags = PvmoFlagDebug | PvmoFlagExitChecks;
    o.layoutStamp = 0x11223344;
    o.pouType = 1;
    o.pouCode = 12;
    o.name = "FB_MOTOR";
    o.code = {0xF0, 4, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0xF6, 0, 0, 0};
    o.symbols = {{SymData, 3, "PRG.X"}, {SymExternal, 0, "TON"}, {SymPou, 0, "FB_MOTOR"}};
    o.literals = {{'a', 'b', 0}, {0}};
    o.fixups = {{4, FixData, 0, 8}, {8, FixLit, 1, 0}, {12, FixDabs, 0, 0x40}, {16, FixSlot, 1, 0}};
    o.frame.paramBytes = 4;
    o.frame.localsSize = 8;
    o.frame.outgoingBytes = 20;
    o.frame.nregs = 4;
    o.frame.params = {{"THIS", 0, 4, 7}};
    o.frame.locals = {{"T1", -12, 4, 3}, {"S", -16, 4, 14}};
    o.debug = {{0, -1, 2}, {16, 3, 1}};
    Bytes b = writePvmo(o);
    EXPECT_EQ(getU32(b.data()), 0x4F4D5650u);
    EXPECT_EQ(getU32(b.data() + 24), 7u) << "section count";
    PvmoObject back;
    std::string err;
    ASSERT_TRUE(readPvmo(b, back, &err)) << err;
    EXPECT_EQ(back, o);

    Bytes bad = b;
    bad.resize(20);
    EXPECT_FALSE(readPvmo(bad, back, &err));
    o.fixups.push_back({100, FixData, 0, 0});
    EXPECT_FALSE(readPvmo(writePvmo(o), back, &err));
    EXPECT_EQ(err, "fixup outside the code");
    o.fixups.back() = {0, FixLit, 5, 0};
    EXPECT_FALSE(readPvmo(writePvmo(o), back, &err));
    EXPECT_EQ(err, "fixup reference out of range");
    o.fixups.pop_back();
    bad = writePvmo(o);
    putU32(bad.data() + 28 + 4, static_cast<uint32_t>(bad.size())); // code section past the end
    EXPECT_FALSE(readPvmo(bad, back, &err));
}

TEST(BootFileFormat, LayoutCrcAndRoundTrip)
{
    BootFile f;
    f.image = {1, 2, 3, 4, 5, 6, 7, 8};
    f.taskConfig = {0x50, 9, 9};
    f.ioDescription = {1, 0, 0, 0, 8, 0, 0, 0};
    f.programInfo = {0xAA, 0xBB};
    f.parameterTable = writeParameterTable({0x100, 0x40});
    Bytes b = writeBootFile(f);
    ASSERT_EQ(b.size(), 56 + 8 + 3 + 8 + f.parameterTable.size() + 2);
    EXPECT_EQ(getU32(b.data() + 0), 4u);
    EXPECT_EQ(getU32(b.data() + 4), 8u);
    EXPECT_EQ(getU32(b.data() + 8), 3u);
    EXPECT_EQ(getU32(b.data() + 12), 0u);
    EXPECT_EQ(getU32(b.data() + 16), 0u);
    EXPECT_EQ(getU32(b.data() + 24), 8u);
    EXPECT_EQ(getU32(b.data() + 28), 2u);
    EXPECT_EQ(getU32(b.data() + 32), 56u + 8 + 3 + 8) << "parameter table after the I/O description";
    EXPECT_EQ(getU32(b.data() + 36), f.parameterTable.size());
    for (int i = 40; i < 56; ++i)
        EXPECT_EQ(b[i], 0);
    EXPECT_EQ(b[56], 1) << "image at H + 16";
    EXPECT_EQ(b[b.size() - 2], 0xAA) << "program information last";

    Bytes zeroed = b;
    putU32(zeroed.data() + 20, 0);
    Bytes withPrefix(24, 0);
    withPrefix.insert(withPrefix.end(), zeroed.begin(), zeroed.end());
    const uint32_t crc = static_cast<uint32_t>(::crc32(0, withPrefix.data(), static_cast<uInt>(withPrefix.size())));
    EXPECT_EQ(getU32(b.data() + 20), crc);
    EXPECT_EQ(bootFileCrc(b.data(), b.size()), crc);

    BootFile back;
    std::string err;
    ASSERT_TRUE(readBootFile(b, back, &err)) << err;
    EXPECT_EQ(back.image, f.image);
    EXPECT_EQ(back.taskConfig, f.taskConfig);
    EXPECT_EQ(back.ioDescription, f.ioDescription);
    EXPECT_EQ(back.programInfo, f.programInfo);
    EXPECT_EQ(back.parameterTable, f.parameterTable);
    EXPECT_EQ(back.storedCrc, crc);
    std::vector<uint32_t> params;
    ASSERT_TRUE(readParameterTable(back.parameterTable.data(), back.parameterTable.size(), params));
    EXPECT_EQ(params, (std::vector<uint32_t>{0x100, 0x40}));

    Bytes cut = b;
    cut.resize(60);
    EXPECT_FALSE(readBootFile(cut, back, &err));
    Bytes v0 = b;
    putU32(v0.data(), 0);
    EXPECT_FALSE(readBootFile(v0, back, &err));

    f.version = 1; // header of 28 bytes, sections at 44, no parameter table
    Bytes b1 = writeBootFile(f);
    EXPECT_EQ(b1[44], 1);
    ASSERT_TRUE(readBootFile(b1, back, &err)) << err;
    EXPECT_EQ(back.image, f.image);
    EXPECT_TRUE(back.programInfo.empty());
}

TEST(BootFileFormat, ParameterTableAndProgramInfoBytes)
{
    Bytes p = writeParameterTable({7, 9});
    const Bytes want = {0, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 28, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(p, want);
    std::vector<uint32_t> v;
    EXPECT_FALSE(readParameterTable(p.data(), 28, v)) << "value outside the table";

    ProgramInfo info{0x01020304, "proj", "proj.vpk", "2024-01-02 03:04:05", "4.0.0", "模型"};
    Bytes b = writeProgramInfo(info);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[4], 'p');
    ProgramInfo back;
    ASSERT_TRUE(readProgramInfo(b.data(), b.size(), back));
    EXPECT_EQ(back, info);
    EXPECT_FALSE(readProgramInfo(b.data(), b.size() - 1, back));
}

TEST(TaskListFormat, DescriptorBytesAndListRoundTrip)
{
    TaskDesc t;
    t.flags = TaskCyclic | TaskWatchdog;
    t.priority = 3;
    t.intervalUs = 10000;
    t.watchdogUs = 50000;
    t.sensitivity = 2;
    t.eventArea = -1;
    t.entryIndex = 1;
    t.name = "A_VERY_LONG_TASK_NAME_OF_MORE_THAN_31";
    t.number = 1;
    t.statusArea = 5;
    t.statusOffset = 24;
    t.statusSize = 24;
    Bytes full = writeTaskDescFull(t);
    ASSERT_EQ(full.size(), kTaskDescFull);
    EXPECT_EQ(getU32(full.data() + 0), 0x11u);
    EXPECT_EQ(getU32(full.data() + 12), 10000u);
    EXPECT_EQ(getU16(full.data() + 24), 0xFFFFu);
    EXPECT_EQ(getU32(full.data() + 36), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data() + 40)), t.name.substr(0, 31));
    EXPECT_EQ(full[71], 0);
    EXPECT_EQ(getU32(full.data() + 80), 1u);
    EXPECT_EQ(full[84], 5);
    EXPECT_EQ(getU16(full.data() + 85), 24u);

    TaskDesc u = t;
    u.name = "T2";
    u.flags = TaskEventEdge;
    u.eventArea = 0;
    u.eventOffset = 17;
    u.statusArea = 255;
    u.statusSize = 0;
    u.statusOffset = 0;
    Bytes list = writeTaskList({t, u});
    const size_t n = 4 + 4 + 12 + 2 * 105;
    ASSERT_EQ(list.size(), n);
    EXPECT_EQ(getU16(list.data()), 1u);
    EXPECT_EQ(getU16(list.data() + 2), n);
    EXPECT_EQ(getU16(list.data() + 4), 0x0100u);
    EXPECT_EQ(getU16(list.data() + 6), n - 4);
    EXPECT_EQ(getU16(list.data() + 8), 0x0101u);
    EXPECT_EQ(getU32(list.data() + 12), 2u);
    EXPECT_EQ(getU16(list.data() + 20), 0x0103u);
    EXPECT_EQ(getU16(list.data() + 22), 105u);
    EXPECT_EQ(getU16(list.data() + 24), 0x0105u);
    EXPECT_EQ(getU16(list.data() + 26), 88u);
    EXPECT_EQ(getU16(list.data() + 112), 0x0106u);
    EXPECT_EQ(getU16(list.data() + 114), 13u);

    TaskListResult r = readTaskList(list.data(), list.size());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.tasks.size(), 2u);
    TaskDesc tc = t;
    tc.name = t.name.substr(0, 31);
    EXPECT_EQ(r.tasks[0], tc);
    EXPECT_EQ(r.tasks[1], u);
}

TEST(TaskListFormat, RefusalsAndWarnings)
{
    TaskDesc t;
    t.name = "T";
    Bytes list = writeTaskList({t});
    Bytes bad = list;
    putU16(bad.data() + 6, getU16(bad.data() + 6) - 1);
    TaskListResult r = readTaskList(bad.data(), bad.size());
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log[0], "Check task length failed, TskTotalLen = 125,  TskListLen = 120");

    bad = list;
    putU16(bad.data() + 4 + 4 + 12 + 4 + 88 + 6, 6); // parameter entry length 6
    r = readTaskList(bad.data(), bad.size());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log.back(), "Task Cfg param is error!");

    bad = list;
    putU32(bad.data() + 12, 25);
    r = readTaskList(bad.data(), bad.size());
    EXPECT_TRUE(r.ok) << "more than 20 tasks is a warning";
    EXPECT_EQ(r.tasks.size(), 25u);
    EXPECT_EQ(r.tasks[0].name, "T");
    EXPECT_EQ(r.tasks[1].name, "");

    Bytes svc = writeTaskService({1, 1}, list);
    EXPECT_EQ(getU16(svc.data()), 0x0204u);
    EXPECT_EQ(getU32(svc.data() + 2), 2u);
    EXPECT_EQ(svc.size(), 2 + 4 + 8 + list.size());
}

TEST(IoDescriptionFormat, RoundTrip)
{
    std::vector<TaskIo> io(2);
    io[0].inputs = {{0, 4}, {17, 0}};
    io[1].outputs = {{2, 2}};
    Bytes b = writeIoDescription(io);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(getU32(b.data() + 4), b.size());
    EXPECT_EQ(b.size(), 8u + 8 + 16 + 8 + 8);
    std::vector<TaskIo> back;
    ASSERT_TRUE(readIoDescription(b.data(), b.size(), back));
    EXPECT_EQ(back, io);
    EXPECT_FALSE(readIoDescription(b.data(), b.size() - 1, back));
}

TEST(SymbolFileFormat, RoundTripAndHeaderBytes)
{
    SymbolFile f;
    f.identity = 0xDEADBEEF;
    auto type = [](uint32_t cls, uint32_t size, const char* name) {
        SdbType t;
        t.typeClass = cls;
        t.valueSize = size;
        t.name = name;
        return t;
    };
    f.types = {type(4, 4, "DINT"), type(12, 0, "BIT"), type(8, 11, "STRING(10)")};
    SdbType arr;
    arr.typeClass = SdbArray;
    arr.valueSize = 16;
    arr.name = "ARRAY[1..4] OF DINT";
    arr.elementType = 0;
    arr.bounds = {{1, 4}};
    f.types.push_back(arr);
    SdbType fb;
    fb.typeClass = SdbStruct;
    fb.valueSize = 24;
    fb.name = "TON";
    fb.extra = 1;
    f.types.push_back(fb);
    f.variables = {{0, "rw", 0, 0, "COUNTER"}, {1, "r", 3, 13, "PRG.FLAG"}, {3, "n", 4, 16, "PRG.TMP"},
                   {4, "rw", 3, 40, "PRG.T1"}};
    Bytes b = writeSymbolFile(f);
    EXPECT_EQ(getU32(b.data()), 1u);
    EXPECT_EQ(getU32(b.data() + 4), 16u);
    EXPECT_EQ(getU32(b.data() + 8), 1u);
    EXPECT_EQ(getU32(b.data() + 12), 0xDEADBEEFu);
    EXPECT_EQ(getU32(b.data() + 16), 2u);
    EXPECT_EQ(getU32(b.data() + 28), 5u);
    // First type entry: {4, size, class, value size, u16 name length, name}.
    EXPECT_EQ(getU32(b.data() + 32), 4u);
    EXPECT_EQ(getU32(b.data() + 36), 18u + 5);
    EXPECT_EQ(getU16(b.data() + 48), 5u);
    SymbolFile back;
    std::string err;
    ASSERT_TRUE(readSymbolFile(b, back, &err)) << err;
    EXPECT_EQ(back.identity, f.identity);
    EXPECT_EQ(back.types, f.types);
    EXPECT_EQ(back.variables, f.variables);

    Bytes bad = b;
    putU32(bad.data() + 8, 2);
    EXPECT_FALSE(readSymbolFile(bad, back, &err)) << "version 2";
    bad = b;
    bad.resize(b.size() - 3);
    EXPECT_FALSE(readSymbolFile(bad, back, &err));
}
