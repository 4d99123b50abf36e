// Symbols, retain data, task configurations of downloads, resets and the
// power-on state, in-process on a booted program.
#include "SimBootFixture.h"
#include "SimLocalCall.h"
#include "SimProgram.h"

#include "CstSram.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsErrLog.h"
#include "RtsLoader.h"
#include "RtsModules.h"
#include "RtsRetain.h"
#include "RtsSrvDownload.h"
#include "RtsSym.h"
#include "SysCb.h"
#include "TskMain.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/SymbolFile.h"
#include "plcvm/isa/TaskList.h"

#include <cstring>
#include <fstream>

using namespace simtest;
namespace isa = plc::isa;

namespace {

const char* const VARS_PASM = R"(
.areas   M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0x5150
.var     kept      DINT  keep=retain
.var     motor_out DINT  area=3 offset=16
.var     pump_out  DINT  area=3 offset=20
.var     secret    DINT  area=3 offset=24
.var     counter   DINT  area=0 offset=0
.func    main  regs=4
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        RET0
.endf
.func    other  regs=4
        RET0
.endf
.task    T1 entry=main cyclic interval=10ms prio=1
.task    T2 entry=other cyclic interval=20ms prio=2
)";

void writeBytes(const std::string& path, const isa::Bytes& b)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

isa::Bytes symbolFile(uint32_t identity, const std::string& extraName = "")
{
    isa::SymbolFile f;
    f.identity = identity;
    isa::SdbType dint;
    dint.typeClass = 4;
    dint.valueSize = 4;
    dint.name = "DINT";
    f.types.push_back(dint);
    auto var = [&](const std::string& name, const char* access, uint16_t area, uint32_t offset) {
        isa::SdbVariable v;
        v.type = 0;
        v.access = access;
        v.area = area;
        v.offset = offset;
        v.name = name;
        f.variables.push_back(v);
    };
    var("Motor_out", "rw", 3, 16);
    var("PUMP_OUT", "r", 3, 20);
    var("secret", "n", 3, 24);
    var("counter", "rw", 0, 0);
    var("MOTOR_OUT", "rw", 3, 24); // a second variable of an indexed name
    if (!extraName.empty())
        var(extraName, "rw", 3, 16);
    return isa::writeSymbolFile(f);
}

class State : public BootFixture {
protected:
    BuiltProgram boot()
    {
        BuiltProgram p = build(VARS_PASM);
        install(p.out.bootFile);
        EXPECT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
        return p;
    }
    SymValue dint(int32_t v)
    {
        SymValue s;
        s.ulSize = 4;
        s.data.resize(4);
        std::memcpy(s.data.data(), &v, 4);
        return s;
    }
    int32_t asInt(const SymValue& s)
    {
        int32_t v = 0;
        std::memcpy(&v, s.data.data(), 4);
        return v;
    }
};

} // namespace

TEST_F(State, SymbolsByNameAndDirectAddress)
{
    writeBytes(custom("BOOT.SDB"), symbolFile(0x5150));
    BuiltProgram p = boot();
    ASSERT_TRUE(SymIsReady()) << m_log.text();
    EXPECT_TRUE(fileExists(custom("DOWNLOAD.SDB"))) << "BOOT.SDB became the download symbol file";

    SymVarDesc d;
    ASSERT_TRUE(SymFindVar("motor_OUT", &d));
    EXPECT_EQ(d.name, "Motor_out") << "the first of two equal names is indexed";
    EXPECT_EQ(d.sArea, 3);
    EXPECT_EQ(d.ulOffset, 16u);
    EXPECT_EQ(d.typeName, "DINT");
    EXPECT_EQ(SymGetAddress(d), p.address("motor_out"));
    SymValue w = dint(77);
    ASSERT_TRUE(SymWriteVar("Motor_out", &w));
    EXPECT_EQ(p.i32("motor_out"), 77);

    SymValue v = dint(0);
    EXPECT_TRUE(SymReadVar("pump_out", &v)) << "read-only variables read";
    w = dint(5);
    EXPECT_FALSE(SymWriteVar("pump_out", &w)) << "but are not written";
    EXPECT_FALSE(SymReadVar("secret", &v));
    ASSERT_TRUE(SymFindByAddress(3, 20, &d));
    EXPECT_EQ(d.name, "PUMP_OUT");

    struct Direct {
        const char* text;
        bool ok;
        int16_t area;
        uint32_t offset, size;
    };
    const Direct cases[] = {
        {"%MD0", true, 0, 0, 4},   {"%MW10", true, 0, 20, 2}, {"%QB4", true, 2, 4, 1},  {"%ID2", true, 1, 8, 4},
        {"%IX3.9", true, 1, 57, 0}, {"%QX2.3", true, 2, 35, 0}, {"%QX2.16", false, 0, 0, 0}, {"%MB5x", false, 0, 0, 0},
        {"%MW", false, 0, 0, 0},   {"%ZW1", false, 0, 0, 0},  {"%MX3", false, 0, 0, 0},
    };
    for (const Direct& c : cases) {
        SymVarDesc a;
        ASSERT_EQ(SymFindVar(c.text, &a), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(a.sArea, c.area) << c.text;
        EXPECT_EQ(a.ulOffset, c.offset) << c.text;
        EXPECT_EQ(a.ulSize, c.size) << c.text;
    }
    // %IX3.9 is bit 1 of input byte 7.
    ASSERT_TRUE(SymFindVar("%IX3.9", &d));
    EXPECT_EQ(SymGetAddress(d), CmGetAreaBase(1) + 7);
    // A bit of the marker area through its direct address.
    SymValue bit;
    bit.ulSize = 1;
    bit.data = {1};
    ASSERT_TRUE(SymWriteVar("%MX0.3", &bit));
    EXPECT_EQ(p.i32("counter"), 8);
    ASSERT_TRUE(SymReadVar("%MD0", &v));
    EXPECT_EQ(asInt(v), 8);

    EXPECT_EQ(SymFindVars("*_OUT", -1, -1).vars.size(), 3u);
    ASSERT_EQ(SymFindVars("MOT*", -1, -1).vars.size(), 2u);
    EXPECT_EQ(SymFindVars("MOT*", -1, -1).vars[0].name, "Motor_out");
    EXPECT_EQ(SymFindVars("*OUT*", -1, -1).vars.size(), 0u);
    EXPECT_EQ(SymFindVars("*a_very_long_suffix_OUT", -1, -1).vars.size(), 0u);
    EXPECT_EQ(SymFindVars(nullptr, 0, -1).vars.size(), 1u);

    SymVarList list;
    ASSERT_TRUE(SymDefineVarList({"Motor_out", "secret", "pump_out"}, &list));
    EXPECT_EQ(SymReadVarList(&list), 0);
    EXPECT_NE(list.values[0].ulTime, 0u);
    EXPECT_EQ(asInt(list.values[0]), 77);
    EXPECT_EQ(list.values[2].ulTime, 0u) << "nothing after the first failure";
    EXPECT_FALSE(SymDefineVarList({"Motor_out", "nosuch"}, &list));
}

TEST_F(State, SymbolFileOfAnotherProgramIsNotUsedAndSymbolsSdbComesFirst)
{
    writeBytes(custom("BOOT.SDB"), symbolFile(0x9999));
    boot();
    EXPECT_FALSE(SymIsReady());
    SymVarDesc d;
    EXPECT_FALSE(SymFindVar("Motor_out", &d));
    EXPECT_TRUE(SymFindVar("%MD0", &d)) << "direct addresses need no table";

    writeBytes(custom("DOWNLOAD.SDB"), symbolFile(0x5150));
    writeBytes(custom("Symbols.sdb"), symbolFile(0x5150, "only_in_symbols"));
    EXPECT_TRUE(SymIsReady()) << "a symbol interface that is on loads again when asked";
    EXPECT_TRUE(SymFindVar("only_in_symbols", &d));
    SymInit(false);
    EXPECT_FALSE(SymIsReady());
    EXPECT_FALSE(SymFindVar("Motor_out", &d));
}

TEST_F(State, RetainTrailerIsCheckedBeforeRetainDataAreRestored)
{
    BuiltProgram p = boot();
    const uint32_t size = CmGetAreaSize(3);
    ASSERT_GT(size, 0u);
    struct Case {
        const char* what;
        uint32_t identity;
        bool marker, brokenMirror, accepted;
    };
    const Case cases[] = {
        {"no marker", 0x1111, false, false, true},
        {"identity 0", 0, true, false, true},
        {"this program", 0x5150, true, false, true},
        {"another program", 0x1111, true, false, false},
        {"damaged mirror", 0x5150, true, true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(size + 12, 0);
        CtrlRetainMakeTrailer(buf.data() + size, c.identity);
        if (!c.marker)
            isa::putU32(buf.data() + size + 8, 0);
        if (c.brokenMirror)
            buf[size + 5] ^= 0xFF;
        EXPECT_EQ(CtrlRetainCheckTrailer(buf.data(), size), c.accepted) << c.what;
    }
    EXPECT_TRUE(m_log.has("retain trailer damaged"));

    m_log.clear();
    EXPECT_FALSE(CtrlRetainRestore()) << "nothing saved yet";
    EXPECT_TRUE(m_log.has("RetainRestor error!"));

    uint8_t* kept = CmHostRange(p.address("kept"), 4, true);
    ASSERT_NE(kept, nullptr);
    isa::putU32(kept, 4242);
    ASSERT_TRUE(CtrlRetainSave());
    isa::putU32(kept, 1);
    ASSERT_TRUE(CtrlRetainRestore());
    EXPECT_TRUE(m_log.has("RetainRestor OK!"));
    EXPECT_EQ(p.i32("kept"), 4242);

    // The saved trailer with a broken mirror: refused, the data stay.
    uint8_t* sram = SramImage() + SramGetOffsetofArea(SRAM_RETAIN);
    sram[size + 6] ^= 0x5A;
    isa::putU32(kept, 7);
    EXPECT_FALSE(CtrlRetainRestore());
    EXPECT_TRUE(m_log.has("RetainRestor checkId error!"));
    EXPECT_EQ(p.i32("kept"), 7);
}

// Retain data that do not fit into the retain memory with their trailer are
// not saved: a cut copy would lose its tail and the identity the restore
// checks.
TEST_F(State, RetainDataLargerThanTheRetainMemoryAreNotSaved)
{
    BuiltProgram p = build(".areas M=0x100 I=0x40 Q=0x40 V=0x20000 G=0x100 S=0x80\n"
                           ".var kept DINT area=3 offset=0\n"
                           ".func main regs=2\n RET0\n.endf\n"
                           ".task T1 entry=main cyclic interval=10ms prio=1\n");
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
    ASSERT_EQ(CmGetAreaSize(3), 0x20000u);
    EXPECT_FALSE(CtrlRetainSave());
    EXPECT_FALSE(CtrlRetainRestore());
    EXPECT_TRUE(m_log.has("RetainRestor error!"));
}

TEST_F(State, TaskListsOfDownloads)
{
    std::vector<isa::TaskDesc> tasks(2);
    tasks[0].name = "A";
    tasks[0].flags = isa::TaskCyclic;
    tasks[0].intervalUs = 10000;
    tasks[1].name = "B";
    tasks[1].flags = isa::TaskCyclic;
    tasks[1].intervalUs = 20000;
    tasks[1].entryIndex = 1;
    isa::Bytes list = isa::writeTaskList(tasks);

    std::vector<TaskDesc> out;
    ASSERT_TRUE(TskParseTaskDesc(list.data(), list.size(), &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_STREQ(out[1].szName, "B");
    EXPECT_EQ(out[1].ulInterval, 20000u);

    // The count element says 25: accepted with a warning, tasks beyond it empty.
    isa::Bytes many = list;
    for (size_t i = 0; i + 8 < many.size(); ++i) {
        if (isa::getU16(many.data() + i) == 0x0101) {
            isa::putU32(many.data() + i + 4, 25);
            break;
        }
    }
    m_log.clear();
    ASSERT_TRUE(TskParseTaskDesc(many.data(), many.size(), &out));
    EXPECT_EQ(out.size(), 25u);
    EXPECT_STREQ(out[1].szName, "B");
    EXPECT_EQ(out[2].szName[0], '\0');
    EXPECT_TRUE(m_log.has("above 20"));

    isa::Bytes badParam = list;
    for (size_t i = 0; i + 8 < badParam.size(); ++i) {
        if (isa::getU16(badParam.data() + i) == 0x0106) {
            badParam[i + 6] = 6;
            break;
        }
    }
    EXPECT_FALSE(TskParseTaskDesc(badParam.data(), badParam.size(), &out));
    EXPECT_TRUE(m_log.has("Task Cfg param is error!"));
    EXPECT_TRUE(m_log.has("**** ERROR: Loading TaskDesc Failure ****"));
    isa::Bytes badTotal = list;
    isa::putU16(badTotal.data() + 2, static_cast<uint16_t>(list.size() + 4));
    EXPECT_FALSE(TskParseTaskDesc(badTotal.data(), badTotal.size(), &out));
}

TEST_F(State, OnlineTaskChangeReplacesATaskInItsRecordAndRefusesWrongCounts)
{
    BuiltProgram p = boot();
    ASSERT_EQ(TskGetCount(), 2u);
    const TskLstNode* t1 = TskGetNode(0);

    std::vector<isa::TaskDesc> tasks(2);
    tasks[0].name = "T1"; // the task to delete
    tasks[0].flags = isa::TaskCyclic;
    tasks[1].name = "T9"; // inserted in its place, running main
    tasks[1].flags = isa::TaskCyclic;
    tasks[1].intervalUs = 5000;
    tasks[1].entryIndex = 0;
    isa::Bytes list = isa::writeTaskList(tasks);
    ASSERT_TRUE(TskLoadTaskDesc(list.data(), list.size()));

    TskSetDownloadKind(2);
    TskSetUpdateInfo({1, 2});
    EXPECT_FALSE(TskCheckTaskUpdate()) << "one code for two tasks";
    EXPECT_FALSE(TskChangeTasks());
    EXPECT_TRUE(m_log.has("task desc update is error"));
    EXPECT_EQ(TskGetCount(), 2u);
    EXPECT_STREQ(TskGetNode(0)->tDesc.szName, "T1");

    TskSetDownloadKind(2);
    TskSetUpdateInfo({2, 0, 1});
    ASSERT_TRUE(TskCheckTaskUpdate());
    ASSERT_TRUE(TskChangeTasks()) << m_log.text();
    ASSERT_EQ(TskGetCount(), 2u);
    EXPECT_EQ(TskGetNode(0), t1) << "the record was reused";
    EXPECT_STREQ(TskGetNode(0)->tDesc.szName, "T9");
    EXPECT_NE(TskGetNode(0)->ulCodeEntry.load(), 0u);
    EXPECT_EQ(TskGetDownloadKind(), 0u);

    CtrlSetState(RTS_PLC_RUNNING);
    EXPECT_TRUE(waitFor([&] { return p.i32("counter") > 5; }, 5000)) << "T9 runs main";
}

TEST_F(State, HardResetDeletesTheProgramFiles)
{
    boot();
    const char* files[] = {"DEFAULT.PRG", "DEFAULT.CHK", "DEFAULT.STS", "persist.dat", "retain.bin",
                           "source.dat", "DOWNLOAD.SDB", "BOOT.SDB", "visual.bin"};
    for (const char* f : files)
        writeFile(custom(f), "x");
    EXPECT_EQ(CtrlReset(2), 1u);
    for (const char* f : files)
        EXPECT_FALSE(fileExists(custom(f))) << f;
    EXPECT_EQ(RtsKernel().byProgramLoaded, 0);
    EXPECT_EQ(TskGetCount(), 0u);
    EXPECT_TRUE(m_log.has("Hard reset performed"));
    EXPECT_EQ(CtrlReset(0), 0u) << "nothing to reset";
}

// A stop copy of area 2 (bKeepStopCopy) taken before a reset is dropped by
// the data initialisation: the next start keeps the fresh initial value
// instead of writing the old one back.
TEST_F(State, DataInitialisationDropsTheStopCopy)
{
    RtsKernel().settings.bKeepStopCopy = 1;
    BuiltProgram p = build(".areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80\n"
                           ".var out DINT area=2 offset=0 init=7\n"
                           ".func main regs=2\n RET0\n.endf\n"
                           ".task T1 entry=main cyclic interval=10ms prio=1\n");
    install(p.out.bootFile);
    ASSERT_TRUE(CtrlLoadBootProject(0)) << m_log.text();
    ASSERT_EQ(p.i32("out"), 7);
    for (uint32_t kind : {1u, 0u}) {
        SCOPED_TRACE(kind == 1 ? "cold reset" : "warm reset");
        const int32_t old = 99;
        uint8_t* at = CmHostRange(p.address("out"), 4, true);
        ASSERT_NE(at, nullptr);
        std::memcpy(at, &old, 4);
        RtsStop();
        CtrlReset(kind);
        if (kind == 1)
            ASSERT_EQ(p.i32("out"), 7);
        std::memcpy(CmHostRange(p.address("out"), 4, true), "\x05\0\0\0", 4);
        CtrlSetState(RTS_PLC_RUNNING);
        EXPECT_EQ(p.i32("out"), 5) << "the copy taken at the stop came back";
    }
}

TEST_F(State, PowerOnStateFollowsDefaultSts)
{
    boot();
    struct Case {
        const char* content;
        bool runs;
    };
    for (const Case& c : {Case{"\x01", false}, Case{"\xff", false}, Case{"\x00", true}, Case{nullptr, true}}) {
        if (c.content)
            writeFile(custom("DEFAULT.STS"), std::string(c.content, 1));
        else
            std::remove(custom("DEFAULT.STS").c_str());
        CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
        EXPECT_EQ(CtrlLoadStatus(), c.runs);
        EXPECT_EQ(CtrlGetPlcState(), c.runs ? RTS_PLC_RUNNING : RTS_PLC_STOPPED);
    }
    CtrlSaveStatus(RTS_PLC_STOPPED);
    EXPECT_EQ(readFile(custom("DEFAULT.STS")), std::string(1, '\x01'));
}

TEST_F(State, ErrorLogKeepsTheNewestFiftyEntries)
{
    for (uint32_t i = 1; i <= 51; ++i)
        CtrlLogError(i, i, std::string(100, 'x').c_str(), RTS_NO_TASK);
    std::vector<RtsErrLogEntry> log = CtrlGetErrorLog();
    ASSERT_EQ(log.size(), 50u);
    EXPECT_EQ(log.front().ulCode, 2u) << "the first entry was overwritten";
    EXPECT_EQ(log.back().ulCode, 51u);
    EXPECT_EQ(std::strlen(log.back().szMessage), 79u);
}

// An exception's text is cut to 80 characters before the task's name is put
// behind it, so a long message leaves no room for it; a short one gets
// "\nTask = " and the name ("UNKNOWN" without a task). The error-log entry
// keeps 79 characters and its terminator.
TEST_F(State, ExceptionTextsAreCutToEightyCharacters)
{
    CstSetExceptionAnswer([](uint32_t, uint32_t) { return 2u; });
    const std::string longText = std::string(80, 'a') + "TAIL";
    EXPECT_EQ(RtsException(RTS_NO_TASK, 81, longText.c_str()), 2u);
    EXPECT_TRUE(m_log.has(std::string(80, 'a') + "\n"));
    EXPECT_FALSE(m_log.has("TAIL"));
    RtsErrLogEntry last{};
    ASSERT_TRUE(CtrlGetLastError(&last));
    EXPECT_EQ(last.ulCode, 81u);
    EXPECT_EQ(std::string(last.szMessage), std::string(79, 'a'));

    EXPECT_EQ(RtsException(RTS_NO_TASK, 258, nullptr), 2u);
    ASSERT_TRUE(CtrlGetLastError(&last));
    EXPECT_EQ(std::string(last.szMessage), "Division by zero\nTask = UNKNOWN");
}

// A second stop finds the program stopped already: the state stays, but the
// stop event is raised again and the answer is 0.
TEST_F(State, ASecondStopRaisesTheStopEventAgain)
{
    boot();
    static int stops;
    stops = 0;
    ASSERT_TRUE(SysCbAdd([](uint32_t, uint32_t, uint32_t) { ++stops; }, 0, EVT_STOP));
    auto stoppedLines = [&] {
        const std::string text = m_log.text();
        size_t n = 0;
        for (size_t at = text.find("Program stopped\n"); at != std::string::npos;
             at = text.find("Program stopped\n", at + 1))
            ++n;
        return n;
    };
    LocalCall c;
    EXPECT_EQ(c.result(SrvStart, request(0x0407)), 0);
    ASSERT_EQ(CtrlGetPlcState(), RTS_PLC_RUNNING);
    EXPECT_EQ(c.result(SrvStop, request(0x0408)), 0);
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED);
    EXPECT_EQ(stoppedLines(), 1u);
    EXPECT_EQ(c.result(SrvStop, request(0x0408)), 0);
    EXPECT_EQ(CtrlGetPlcState(), RTS_PLC_STOPPED);
    EXPECT_EQ(stoppedLines(), 1u) << "no second state change";
    EXPECT_EQ(stops, 2);
}

// Hooks 5 and 6 keep area 5 across a reset (the first 4000 bytes of %M too
// for a warm one), except for the hot reset (kind 3), which takes no copy
// and puts nothing back.
TEST_F(State, ResetHooksKeepAreaFiveExceptForAHotReset)
{
    boot();
    ASSERT_NE(CmGetAreaBase(5), 0u);
    uint8_t* area5 = CmHostRange(CmGetAreaBase(5), 4, true);
    ASSERT_NE(area5, nullptr);
    struct Case {
        uint32_t kind;
        uint8_t after;
    } cases[] = {{0, 0x11}, {1, 0x11}, {3, 0x22}};
    for (const Case& c : cases) {
        area5[0] = 0x11;
        EXPECT_EQ(CstProcessHook(PH_BEFORE_RESET, c.kind), 1u);
        area5[0] = 0x22;
        EXPECT_EQ(CstProcessHook(PH_AFTER_RESET, c.kind), 1u);
        EXPECT_EQ(area5[0], c.after) << "reset kind " << c.kind;
    }
}
