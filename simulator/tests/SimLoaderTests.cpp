// Boot project loading, the loader's steps and the event and callback
// registry, in-process.
#include "SimBootFixture.h"
#include "SimProgram.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsLoader.h"
#include "RtsModules.h"
#include "SysCb.h"
#include "TskMain.h"

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Natives.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace simtest;
namespace isa = plc::isa;

namespace {

class Boot : public BootFixture {};

std::string withLines(const std::string& lines)
{
    return std::string(COUNTER_PASM) + lines + "\n";
}

} // namespace

TEST_F(Boot, CounterImageBootsFromTheCustomFolderAndRuns)
{
    BuiltProgram p = build(COUNTER_PASM);
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
    EXPECT_TRUE(m_log.has("Loading boot project...\n"));
    EXPECT_TRUE(m_log.has("...Boot project loaded\n"));
    EXPECT_TRUE(fileExists(root() + "/ddrdir/DEFAULT.PRG")) << "working copy";
    EXPECT_TRUE(fileExists(custom("DEFAULT.PRG")));
    EXPECT_EQ(RtsKernel().byProgramLoaded, 1);
    EXPECT_EQ(RtsKernel().byProgramLoadFinished, 1);

    // Code-init filled the function table; "memcpy" is bound to MEMCPY.
    EXPECT_EQ(CtrlGetFunctionPointer(p.slot("memcpy")), plc::vm::Vm::nativeId(isa::findNative("MEMCPY")));
    EXPECT_TRUE(vm().isFunctionStart(CtrlGetFunctionPointer(p.slot("main"))));
    EXPECT_EQ(CtrlGetProgramIdentity(), 0x1234u);
    EXPECT_EQ(CmGetAreaBase(0), p.address("counter"));
    EXPECT_EQ(CmGetAreaSize(0), 0x100u);
    ASSERT_EQ(TskGetCount(), 1u);
    EXPECT_NE(TskGetNode(0)->ulCodeEntry.load(), 0u);

    // Stopped after the load: the code does not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(p.i32("counter"), 0);
    CtrlSetState(RTS_PLC_RUNNING);
    EXPECT_TRUE(m_log.has("Program running\n"));
    ASSERT_TRUE(waitFor([&] { return p.i32("counter") >= 12; }, 5000)) << p.i32("counter");
    int32_t seen = p.i32("counter");
    EXPECT_TRUE(waitFor([&] { return p.i32("counter") > seen + 3; }, 5000));
}

TEST_F(Boot, WithoutBootFileNothingIsLoaded)
{
    EXPECT_FALSE(CtrlLoadBootProject(0));
    EXPECT_TRUE(logged(1, "Bootproject <DEFAULT.PRG> could not be opened!"));
    EXPECT_TRUE(m_log.has("**** No boot project loaded ****"));
    EXPECT_FALSE(CtrlLoadBootProject(1)) << "the no-boot flag loads nothing";
}

struct FailCase {
    const char* name;
    const char* lines;
    uint32_t code;
    const char* entry;
    const char* logText;
    bool corrupt; // renamed to CORRUPT.PRG instead of deleted
};

class BootFails : public BootFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(BootFails, LeavesNoProgramBound)
{
    const FailCase& c = GetParam();
    BuiltProgram p = build(withLines(c.lines));
    install(p.out.bootFile);
    EXPECT_FALSE(CtrlLoadBootProject(0));
    EXPECT_TRUE(logged(c.code, c.entry)) << m_log.text();
    EXPECT_TRUE(m_log.has(c.logText)) << m_log.text();
    EXPECT_EQ(fileExists(custom("CORRUPT.PRG")), c.corrupt);
    EXPECT_FALSE(fileExists(custom("DEFAULT.PRG")));
    if (!c.corrupt)
        EXPECT_TRUE(logged(27, "Boot project corrupt and not loadable."));
    // Nothing of the program stays bound.
    EXPECT_EQ(RtsKernel().byProgramLoaded, 0);
    EXPECT_EQ(vm().activeImage(), nullptr);
    EXPECT_EQ(TskGetCount(), 0u);
    EXPECT_EQ(CtrlGetFunctionPointer(1), 0u);
    EXPECT_EQ(CmGetAreaBase(0), 0u);
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootFails,
    ::testing::Values(
        FailCase{"Unresolved", ".extern NoSuchFn", 24, "Unresolved external references at loading bootproject!",
                 "**** Unresolved reference: NoSuchFn ****", false},
        FailCase{"RelocationPastTheCodeArea", ".reloc at=0x3FFFFD", 24, "relocate of default.prg error!",
                 "*** Reloc variable failed ***", false},
        FailCase{"WrongImageChecksum", ".checksum 0x12345678", 1, "checksum of program area error!",
                 "Program checksum failed", false},
        FailCase{"ForeignImageFormat", ".magic 0x11111111", 1, "checksum of program area error!",
                 "program image format 0x11111111", false},
        FailCase{"BootFileCrc", ".bootcrc 0x1234", 19, "CalCrc of DEFAULT.PRG failed (could be corrupt)!",
                 "**** ERROR: Checksum of bootproject failed ****", true},
        FailCase{"VersionZero", ".bootversion 0", 27, "Boot project corrupt", "**** No boot project loaded ****",
                 false},
        FailCase{"RetainWithoutRetainBlock", ".raw offset=28 word=16\n.reloc kind=2 at=0x100000", 26,
                 "Boot project not loaded due to RETAIN", "retain size exceeded", false}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

TEST_F(Boot, ChecksumZeroAndEmptyRetainRelocationLoad)
{
    // Checksum word 0 is not tested; a retain relocation without retain data
    // and without retain block leaves its target as it is.
    BuiltProgram p = build(withLines(".checksum 0\n.reloc kind=2 at=0x100000"));
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
    const uint8_t* target = vm().memory().host(CmGetCodeRegion(CM_CODE_ACTIVE)) + 0x100000;
    EXPECT_EQ(isa::getU32(target), 0u);
    EXPECT_EQ(isa::getU32(target + 4), 0u);
    EXPECT_FALSE(logged(19, ""));
}

TEST_F(Boot, BytesAfterTheBootHeaderAreZerosAndIgnored)
{
    BuiltProgram p = build(COUNTER_PASM);
    isa::Bytes file = p.out.bootFile;
    const uint32_t h = isa::bootHeaderLength(isa::getU32(file.data()));
    for (uint32_t i = h; i < h + 16; ++i)
        EXPECT_EQ(file[i], 0) << i;
    std::memset(file.data() + h, 0xA5, 16);
    isa::putU32(file.data() + 20, isa::bootFileCrc(file.data(), file.size()));
    install(file);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();

    // A damaged boot file after it: the loaded program goes, nothing of the new one stays.
    BuiltProgram bad = build(withLines(".extern NoSuchFn"));
    install(bad.out.bootFile);
    EXPECT_FALSE(CtrlLoadBootProject(0));
    EXPECT_EQ(vm().activeImage(), nullptr);
    EXPECT_EQ(TskGetCount(), 0u);
    EXPECT_EQ(CtrlGetProgramIdentity(), 0u);
}

TEST_F(Boot, LoaderStepsGiveTheUnresolvedNames)
{
    BuiltProgram p = build(withLines(".extern NoSuchFn\n.extern MEMSET"));
    plc::vm::RegionId area = CmGetCodeRegion(CM_CODE_ACTIVE);
    std::memcpy(vm().memory().host(area), p.out.image.data(), p.out.image.size());
    const uint32_t size = static_cast<uint32_t>(p.out.image.size());
    uint32_t list = 0;
    bool retain = true;
    ASSERT_EQ(CtrlRelocate(area, size, &list, &retain), 0);
    EXPECT_FALSE(retain);
    uint32_t fault = 1;
    ASSERT_TRUE(CtrlBindProgram(0, area, size, &fault));
    EXPECT_EQ(fault, 0u);
    char names[6];
    uint32_t len = sizeof names;
    EXPECT_EQ(CtrlResolveReferences(area, size, list, names, &len), 65);
    EXPECT_EQ(len, 6u) << "cut to the room given";
    EXPECT_STREQ(names, "NoSuc");
    char all[64];
    len = sizeof all;
    EXPECT_EQ(CtrlResolveReferences(area, size, list, all, &len), 65);
    EXPECT_EQ(std::string(all, len), std::string("NoSuchFn", 9));
    ASSERT_TRUE(CtrlApplyResolvedPairs());
    EXPECT_EQ(CtrlGetFunctionPointer(p.slot("MEMSET")), plc::vm::Vm::nativeId(isa::findNative("memset")));
    EXPECT_EQ(CtrlGetFunctionPointer(p.slot("NoSuchFn")), isa::kNativeNothing) << "empty slot preset";
    CtrlUnloadProgram();
}

TEST_F(Boot, TwoHundredResolvedPairsLoadTheNextFails)
{
    // Every row of every table is bound for this case, the IEC rows to a stand-in.
    for (int row : isa::nameTableRows(isa::NativeTable::Iec))
        if (!vm().isBound(row))
            vm().bindNative(row, [](plc::vm::NativeCall&) -> uint64_t { return 0; });
    std::vector<std::string> names;
    for (isa::NativeTable t : {isa::NativeTable::Customer, isa::NativeTable::Iec, isa::NativeTable::System})
        for (int row : isa::nameTableRows(t))
            names.push_back(isa::nativeSignatures()[size_t(row)].name);
    ASSERT_GE(names.size(), 201u);
    for (size_t count : {size_t(200), size_t(201)}) {
        std::string text = ".areas M=0x10 I=0x10 Q=0x10 V=0x10 G=0x10 S=0x10\n";
        for (size_t i = 0; i < count; ++i)
            text += ".extern " + names[i] + "\n";
        text += ".func main regs=2\n RET0\n.endf\n.task T1 entry=main cyclic interval=10ms\n";
        BuiltProgram p = build(text);
        install(p.out.bootFile);
        m_log.clear();
        EXPECT_EQ(CtrlLoadBootProject(0), count == 200) << count;
        EXPECT_EQ(m_log.has("Extlib parse  error, extlib func overflow 201"), count == 201) << m_log.text();
        CtrlUnloadProgram();
    }
}

// ---------------------------------------------------------------------------
// Event and callback registry

namespace {

std::mutex g_seenMutex;
std::vector<uint32_t> g_seen;

void recordEvent(uint32_t event, uint32_t a, uint32_t b)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_seen.push_back(event * 10000 + a * 100 + b);
}

void recordOther(uint32_t event, uint32_t, uint32_t)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_seen.push_back(event);
}

std::vector<uint32_t> takeSeen()
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    std::vector<uint32_t> out;
    out.swap(g_seen);
    return out;
}

} // namespace

TEST_F(Boot, NativeCallbacksByEventNumber)
{
    // The scheduler ticks once tasks run.
    BuiltProgram p = build(COUNTER_PASM);
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0));
    takeSeen();
    // Number 0 receives every event, ticks included.
    ASSERT_TRUE(SysCbAdd(recordEvent, 0, 0));
    ASSERT_TRUE(waitFor([] {
        for (uint32_t v : takeSeen())
            if (v == 32 * 10000 + 17 * 100 + 2)
                return true;
        return false;
    }, 2000));
    ASSERT_TRUE(SysCbRemoveNative(recordEvent, 0));
    takeSeen();

    // Twice registered: called twice; one unregistration removes one.
    ASSERT_TRUE(SysCbAdd(recordOther, 0, 7));
    ASSERT_TRUE(SysCbAdd(recordOther, 0, 7));
    EXPECT_EQ(SysCbRaise(7, 0, 2), 1);
    EXPECT_EQ(takeSeen(), (std::vector<uint32_t>{7, 7}));
    EXPECT_TRUE(SysCbRemoveNative(recordOther, 7));
    SysCbRaise(7, 0, 2);
    EXPECT_EQ(takeSeen(), (std::vector<uint32_t>{7}));

    // 2001 is refused and ignored.
    EXPECT_FALSE(SysCbAdd(recordOther, 0, 2001));
    EXPECT_EQ(SysCbRaise(2001, 0, 2), 0);

    // The program's callbacks go, native ones stay.
    SysCbRemoveAll(false);
    EXPECT_EQ(SysCbCount(7), 1u);

    // The event-4 callbacks set aside around a reset come back once.
    SysCbList* copy = SysCbCopyEvent(4);
    EXPECT_EQ(copy, nullptr) << "nothing registered for 4";
    ASSERT_TRUE(SysCbAdd(recordOther, 0, 4));
    copy = SysCbCopyEvent(4);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(SysCbHasEvent(copy));
    SysCbUnregisterList(copy);
    EXPECT_FALSE(SysCbHasEvent(copy));
    SysCbRegisterList(copy, true);
    EXPECT_EQ(SysCbCount(4), 1u);
    SysCbRemoveAll(true);
    EXPECT_EQ(SysCbCount(7), 0u);
}

TEST_F(Boot, ProgramCallbackForEvent32RunsEveryTick)
{
    const char* text = R"(
.areas M=0x10 I=0x10 Q=0x10 V=0x40 G=0x10 S=0x10
.var ticks DINT area=3
.var lastEvent DINT area=3
.var lastA DINT area=3
.var registered DINT area=3
.extern SYSCALLBACKREGISTER
.func cb regs=4 args=4
    LDL.U32  r1, [fp+0]
    LDR.U32  r2, [r1+0]
    STG.X32  r2, [lastEvent]
    LDR.U32  r2, [r1+4]
    STG.X32  r2, [lastA]
    LDG.I32  r3, [ticks]
    ADDI.I32 r3, r3, 1
    STG.X32  r3, [ticks]
    RET0
.endf
.func main regs=4 out=8
    LDG.I32  r1, [registered]
    JNZ      r1, done
    LDI      r2, SLOT
    STA.X32  r2, 0
    LDI      r3, 32
    STA.X32  r3, 4
    CALLT    r1, SYSCALLBACKREGISTER
    ADDI.I32 r1, r1, 1
    STG.X32  r1, [registered]
done: RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";
    std::string source = text;
    BuiltProgram probe = build(std::string(source).replace(source.find("SLOT"), 4, "0"));
    source.replace(source.find("SLOT"), 4, std::to_string(probe.slot("cb")));
    BuiltProgram p = build(source);
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
    ASSERT_TRUE(SysCbAdd(recordOther, 0, 32));
    CtrlSetState(RTS_PLC_RUNNING);
    ASSERT_TRUE(waitFor([&] { return p.i32("registered") != 0; }, 3000));
    EXPECT_EQ(p.i32("registered"), 2) << "SYSCALLBACKREGISTER answered TRUE";
    EXPECT_EQ(SysCbCount(32), 2u);
    ASSERT_TRUE(waitFor([&] { return p.i32("ticks") > 0; }, 3000));
    // One call per 1 ms tick: a hundred come as soon as the machine lets the
    // timer run, and never more than the milliseconds that passed.
    const auto start = std::chrono::steady_clock::now();
    const int32_t before = p.i32("ticks");
    EXPECT_TRUE(waitFor([&] { return p.i32("ticks") - before > 100; }, 20000)) << p.i32("ticks") - before;
    const int32_t during = p.i32("ticks") - before;
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(during, passed + 20) << "at most one call per tick";
    EXPECT_EQ(p.i32("lastEvent"), 32);
    EXPECT_EQ(p.i32("lastA"), 17);

    // The program goes: its callback with it, the native one stays.
    CtrlUnloadProgram();
    EXPECT_EQ(SysCbCount(32), 1u);
    SysCbRemoveNative(recordOther, 32);
}

TEST_F(Boot, RegistrationNeedsAFunctionOfTheActiveTable)
{
    EXPECT_FALSE(SysCbRegisterIec(1, 32)) << "no program";
    BuiltProgram p = build(COUNTER_PASM);
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0));
    EXPECT_TRUE(SysCbRegisterIec(p.slot("main"), 1));
    EXPECT_FALSE(SysCbRegisterIec(100000, 1));
    EXPECT_FALSE(SysCbUnregisterIec(p.slot("main"), 2001));
    EXPECT_FALSE(SysCbUnregisterIec(p.slot("main"), 2));
    EXPECT_TRUE(SysCbUnregisterIec(p.slot("main"), 1));
    EXPECT_FALSE(SysCbUnregisterIec(p.slot("main"), 1));
}
