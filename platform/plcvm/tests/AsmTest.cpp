// Assembler -> image -> disassembler golden cases, the fault directives and
// the two programs.
#include "Harness.h"

#include "plcvm/asm/Disassembler.h"
#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Pvmo.h"
#include "plcvm/isa/SymbolFile.h"
#include "plcvm/isa/TaskList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace plc;

namespace {

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string data(const std::string& name) { return std::string(VP_TEST_SOURCE_DIR) + "/data/" + name; }

// Assembles and builds in one step. Without an error pointer a failure fails the running test;
// with one, the text goes to the caller, and the string is left untouched when the build succeeds.
pasm::ImageBuilder::Output build(const std::string& text, std::string* error = nullptr)
{
    pasm::ImageBuilder b;
    pasm::ImageBuilder::Output o;
    std::string err;
    if (!pasm::assemble(text, b, &err) || !b.build(o, &err)) {
        if (error)
            *error = err;
        else
            ADD_FAILURE() << err;
    }
    return o;
}

// A fresh directory for one test, deleted with its contents when the object goes out of scope,
// also when an ASSERT leaves the test early.
struct TempDir {
    std::string path;
    TempDir()
    {
        // Has to be a writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/plcvm_asm_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

} // namespace

TEST(Assembler, GoldenDisassembly)
{
    for (const char* name : {"counter", "modes"}) {
        auto o = build(slurp(data(std::string(name) + ".pasm")));
        EXPECT_EQ(pasm::disassembleImage(o.image), slurp(data(std::string(name) + ".dis"))) << name;
        // The golden images pass the verifier as the loader runs it.
        auto l = plctest::load(slurp(data(std::string(name) + ".pasm")));
        EXPECT_TRUE(l->error.empty()) << name << ": " << l->error;
    }
}

TEST(Assembler, CompanionFilesOfTheCounterImage)
{
    auto o = build(slurp(data("counter.pasm")));
    isa::BootFile bf;
    std::string err;
    ASSERT_TRUE(isa::readBootFile(o.bootFile, bf, &err)) << err;
    EXPECT_EQ(bf.version, 4u);
    EXPECT_EQ(bf.image, o.image);
    // The stored CRC is compared with one computed anew over the whole boot file.
    EXPECT_EQ(bf.storedCrc, isa::bootFileCrc(o.bootFile.data(), o.bootFile.size()));
    ASSERT_FALSE(bf.taskConfig.empty());
    EXPECT_EQ(bf.taskConfig[0], 0x50);
    // The task list begins after the leading byte tested above, hence the + 1 and - 1.
    auto tl = isa::readTaskList(bf.taskConfig.data() + 1, bf.taskConfig.size() - 1);
    ASSERT_TRUE(tl.ok);
    ASSERT_EQ(tl.tasks.size(), 1u);
    const isa::TaskDesc& t = tl.tasks[0];
    EXPECT_EQ(t.name, "T1");
    EXPECT_EQ(t.flags, isa::TaskCyclic | isa::TaskWatchdog);
    EXPECT_EQ(t.intervalUs, 10000u);
    EXPECT_EQ(t.watchdogUs, 50000u);
    EXPECT_EQ(t.sensitivity, 3u);
    EXPECT_EQ(t.priority, 1u);
    EXPECT_EQ(t.statusArea, 5);
    EXPECT_EQ(t.statusSize, 24u);
    std::vector<uint32_t> params;
    ASSERT_TRUE(isa::readParameterTable(bf.parameterTable.data(), bf.parameterTable.size(), params));
    ASSERT_EQ(params.size(), 8u);
    EXPECT_EQ(params[0], 0x100u);
    EXPECT_EQ(params[6], o.T) << "area 6 measures T";
    EXPECT_EQ(params[7], 4096u);
    EXPECT_EQ(o.L, 2 * o.T);
    isa::ProgramInfo info;
    ASSERT_TRUE(isa::readProgramInfo(bf.programInfo.data(), bf.programInfo.size(), info));
    EXPECT_EQ(info.identity, 0x1234u);
    isa::SymbolFile sdb;
    ASSERT_TRUE(isa::readSymbolFile(o.symbolFile, sdb, &err)) << err;
    EXPECT_EQ(sdb.identity, 0x1234u);
    ASSERT_EQ(sdb.variables.size(), 2u);
    EXPECT_EQ(sdb.variables[0].name, "counter");
    EXPECT_EQ(sdb.variables[0].area, 0);
    // A variable holds an index into the type table, so its type's name and size are looked up
    // through it.
    EXPECT_EQ(sdb.types[sdb.variables[1].type].name, "STRING(10)");
    // Ten characters take 11 bytes, one more than the declared length.
    EXPECT_EQ(sdb.types[sdb.variables[1].type].valueSize, 11u);
    EXPECT_EQ(isa::imageChecksum(o.image.data(), o.image.size()), o.header.checksum);
}

// These directives let a source produce deliberately wrong images. Each forced value is read back
// from the built bytes to show that the builder wrote it instead of its own.
TEST(Assembler, FaultDirectives)
{
    const std::string f = ".func f regs=1\n RET0\n.endf\n";
    auto o = build(f + ".checksum 0\n.magic 0x1\n.isa 0x20000\n.slots 3\n.bootversion 2\n.bootcrc 0x77\n.identity 9\n");
    isa::ImageHeader h;
    ASSERT_TRUE(isa::readImageHeader(o.image.data(), o.image.size(), h));
    EXPECT_EQ(h.checksum, 0u);
    EXPECT_EQ(h.magic, 1u);
    EXPECT_EQ(h.isa, 0x20000u);
    EXPECT_EQ(h.functionCount, 3u);
    // In the boot file the version is the first word and the CRC is the word at byte 20.
    EXPECT_EQ(isa::getU32(o.bootFile.data()), 2u);
    EXPECT_EQ(isa::getU32(o.bootFile.data() + 20), 0x77u);
    o = build(f + ".raw offset=28 word=16\n");
    ASSERT_TRUE(isa::readImageHeader(o.image.data(), o.image.size(), h));
    // Byte 28 of the image is where the header keeps retainSize, so the raw word 16 comes back
    // through that field.
    EXPECT_EQ(h.retainSize, 16u);
    EXPECT_EQ(h.checksum, isa::imageChecksum(o.image.data(), o.image.size())) << "raw words come before the checksum";
    o = build(f + ".reloc kind=2 at=0x40\n.extern NoSuchFn\n");
    std::vector<isa::Relocation> rel;
    size_t end = 0;
    ASSERT_TRUE(isa::readRelocationTable(o.image.data(), o.image.size(), h.relocTable, rel, end));
    // The forced entry is looked for at the back, as the table may also hold relocations the
    // builder made itself.
    EXPECT_EQ(rel.back(), (isa::Relocation{2, 0x40}));
    std::vector<isa::ExternalRef> ext;
    // The external list follows the relocation table. The end that the relocation reader left is
    // passed in as the start here, and the same variable then receives the end of the list.
    ASSERT_TRUE(isa::readExternalList(o.image.data(), o.image.size(), end, ext, end));
    ASSERT_EQ(ext.size(), 1u);
    EXPECT_EQ(ext[0].name, "NoSuchFn");
}

// Errors come from two stages. What assemble finds while reading carries a line number; names that
// may be defined further down are resolved in build, whose messages give the function instead.
TEST(Assembler, ErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {".func f\n FOO r1\n.endf\n", "line 2: unknown mnemonic FOO"},
        {".func f\n ADD.I32 r1, r2\n.endf\n", "line 2: ADD.I32 takes 3 operands"},
        {".func f\n LDG.I32 r1, [fp+4]\n.endf\n", "line 2: G mode takes [symbol+offset]"},
        {".func f\n MOV r1, x3\n.endf\n", "line 2: not a register: x3"},
        {"LDI r1, 1\n", "line 1: instruction outside a function"},
        {".func f\n", "line 1: .func without .endf"},
        {".var v FOO\n", "line 1: unknown type FOO"},
        {".var v DINT area=0 offset=0x100\n", "line 1: variable v does not fit into its area"},
        {".bogus\n", "line 1: unknown directive .bogus"},
        {".func f\n x: NOP\n x: NOP\n.endf\n", "line 3: label defined twice"},
        {".task T entry=f sometimes\n", "line 1: unknown task word sometimes"},
    };
    for (const auto& c : cases) {
        // A new builder for each case, so that nothing left by a failed source can affect the next
        // one.
        pasm::ImageBuilder b;
        std::string err;
        EXPECT_FALSE(pasm::assemble(c.text, b, &err)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
    // One string serves the three builds. If one of them wrongly succeeded, the text of the one
    // before would stay and the comparison would fail.
    std::string err;
    build(".func f\n JMP nowhere\n.endf\n", &err);
    EXPECT_EQ(err, "unknown label nowhere in f");
    build(".func f\n CALL r0, g\n.endf\n", &err);
    EXPECT_EQ(err, "unknown function g in f");
    build(".func f\n LDG.I32 r1, [nothing]\n.endf\n", &err);
    EXPECT_EQ(err, "unknown data symbol nothing in f");
}

TEST(Assembler, TaskEventsAndLayout)
{
    auto o = build(".var m1 BYTE area=0 offset=5\n.var v1 DINT\n.var v2 BYTE\n.var v3 DINT\n"
                   ".func p regs=1\n RET0\n.endf\n"
                   ".task A entry=p event event=%MX2.9\n.task B entry=p state event=%QB3\n.task C entry=p freerun\n");
    auto tl = isa::readTaskList(o.taskList.data(), o.taskList.size());
    ASSERT_TRUE(tl.ok);
    ASSERT_EQ(tl.tasks.size(), 3u);
    EXPECT_EQ(tl.tasks[0].flags, isa::TaskEventEdge);
    EXPECT_EQ(tl.tasks[0].eventKind, 0);
    // Word 2, bit 9 gives 2 * 16 + 9 = 41.
    EXPECT_EQ(tl.tasks[0].eventOffset, 41u) << "bits count in 16-bit words";
    EXPECT_EQ(tl.tasks[1].eventArea, 2);
    EXPECT_EQ(tl.tasks[1].eventKind, 1);
    EXPECT_EQ(tl.tasks[2].flags, isa::TaskFreeRunning);
    EXPECT_EQ(tl.tasks[2].entryIndex, 2u);
    EXPECT_EQ(tl.tasks[2].number, 2u);
    // Areas start on 16-byte boundaries after the 16-byte null guard.
    EXPECT_EQ(o.areaStart[0], 16u);
    for (int a = 1; a < 8; ++a)
        EXPECT_EQ(o.areaStart[a] % 16, 0u);
    // Built by hand because the helper returns just the output, while dataOffset has to be asked
    // of the builder itself after the build.
    pasm::ImageBuilder b;
    std::string err;
    ASSERT_TRUE(pasm::assemble(".var v1 DINT\n.var v2 BYTE\n.var v3 DINT\n", b, &err));
    pasm::ImageBuilder::Output o2;
    ASSERT_TRUE(b.build(o2, &err));
    EXPECT_EQ(*b.dataOffset("v2") - *b.dataOffset("v1"), 4u);
    // The BYTE at 4 ends at 5, and three bytes of padding bring the next DINT to 8.
    EXPECT_EQ(*b.dataOffset("v3") - *b.dataOffset("v1"), 8u) << "DINT aligned to 4";
}

// Runs the two real programs through the shell and compares the files they write, byte for byte,
// with what the same source gives when built in this process.
TEST(Programs, PlcasmAndPlcdis)
{
    TempDir dir;
    const std::string out = dir.path + "/DEFAULT.PRG";
    // Paths are put in single quotes so that a space in the source or build directory doesn't
    // split an argument.
    const std::string cmd = std::string(PLCASM_PATH) + " '" + data("counter.pasm") + "' -o '" + out + "' --image '" +
                            dir.path + "/x.img' --sdb '" + dir.path + "/DOWNLOAD.SDB' --tasks '" + dir.path +
                            "/t.bin' --iodesc '" + dir.path + "/i.bin'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto o = build(slurp(data("counter.pasm")));
    const std::string boot = slurp(out);
    EXPECT_EQ(isa::Bytes(boot.begin(), boot.end()), o.bootFile);
    const std::string sdb = slurp(dir.path + "/DOWNLOAD.SDB");
    EXPECT_EQ(isa::Bytes(sdb.begin(), sdb.end()), o.symbolFile);
    const std::string tasks = slurp(dir.path + "/t.bin");
    EXPECT_EQ(isa::Bytes(tasks.begin(), tasks.end()), o.taskList);
    // Just checked to exist and hold something; its contents aren't compared.
    EXPECT_FALSE(slurp(dir.path + "/i.bin").empty());

    const std::string listing = dir.path + "/list.txt";
    ASSERT_EQ(std::system((std::string(PLCDIS_PATH) + " '" + out + "' > '" + listing + "'").c_str()), 0);
    EXPECT_EQ(slurp(listing), slurp(data("counter.dis"))) << "a boot file is listed by its image";

    // Objects are listed with their fixups.
    isa::PvmoObject obj;
    obj.name = "MAIN";
    obj.code = {0xF0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 1, 0, 0, 0, 0, 0, 0, 0xF6, 0, 0, 0};
    obj.symbols = {{isa::SymData, 3, "MAIN.X"}};
    // The fixup at offset 20 refers to symbol 0 with 4 added, which the listing below shows as
    // "0x14 DATA MAIN.X +4".
    obj.fixups = {{20, isa::FixData, 0, 4}};
    isa::Bytes ob = isa::writePvmo(obj);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the disassembler is started.
    std::ofstream(dir.path + "/o.bin", std::ios::binary).write(reinterpret_cast<const char*>(ob.data()), ob.size());
    ASSERT_EQ(std::system((std::string(PLCDIS_PATH) + " '" + dir.path + "/o.bin' > '" + listing + "'").c_str()), 0);
    const std::string text = slurp(listing);
    EXPECT_NE(text.find("LDIZ r1, 0x0"), std::string::npos) << text;
    EXPECT_NE(text.find("0x14 DATA MAIN.X +4"), std::string::npos) << text;

    // A missing source must give a nonzero exit status. The program's error output is dropped to
    // keep it out of the test log.
    EXPECT_NE(std::system((std::string(PLCASM_PATH) + " '" + dir.path + "/missing.pasm' -o '" + out + "' 2>/dev/null").c_str()), 0);
}
