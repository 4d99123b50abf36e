// LD programs with boxes compiled with the back end and run: on the virtual
// machine with the task time stepped cycle by cycle, and booted by the real
// SoftPlcHost.

#include "LinkRunner.h"
#include "SimHostProgram.h"

#include "LDBoxTestSupport.h"

#include <plcvm/isa/SymbolFile.h>

#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One LD POU: its declaration and its rungs in the compact text; with an
// ST body instead, a POU in ST.
struct LdPou {
    const char* declaration;
    QStringList rungs;
    // Null selects LD. When set, build() takes the body from here and does not look at rungs, so
    // an ST entry leaves them empty.
    const char* st = nullptr;
};

// A project of LD POUs with one task "T1" running "MAIN", compiled and
// linked with the shipped standard library.
class LdProject {
public:
    // Works on state shared by the whole process: it resets the code generator's arena and
    // replaces the global options, and the destructor resets both again. Two projects alive at
    // once would therefore disturb each other, so a test keeps each one in its own scope.
    explicit LdProject(bool divisionProtection = false)
    {
        vp::xcg::Arena::reset();
        auto* options = new COptionsInfo;
        options->InitOptionsValue();
        options->SetIECDivProtect(divisionProtection);
        CGlobalFunc::SetOptionsInfo(options);
        builder.project(QStringLiteral("Demo"));
        // The station is given plain pointers to two members of this class; the destructor takes
        // them back before the members go.
        builder.station()->SetBaseCplContainer(&cpl);
        builder.station()->SetBaseLibContainer(&libs);
        libs.InitContainer(0, {}, 0);
        CAppGlobalFunc::SetProjectFilePath(QString());
        // Compile messages arrive through this signal. Warnings are left out, so a project that
        // compiles with warnings alone adds nothing to errors. The lambda captures this, which is
        // why the connection is kept and cut in the destructor.
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                      [this](CDisplayInfo& info) {
                                          const CError* e = info.getCError();
                                          if (e && !e->IsWarning())
                                              errors << e->GetErrorContent();
                                      });
    }
    // Undoes the constructor in an order that matters: no message may reach errors any more, then
    // the library is closed while the station still knows it, and only then does the station lose
    // its pointers to both containers.
    ~LdProject()
    {
        QObject::disconnect(connection);
        libs.ClosePrj();
        builder.station()->SetBaseLibContainer(nullptr);
        builder.station()->SetBaseCplContainer(nullptr);
        // The POUs outlive this loop, as the builder is destroyed after the destructor's body.
        // Their symbol maps are emptied before the arena is reset, so that they keep nothing from
        // the compile past that point.
        for (CPOU* p : builder.station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CGlobalFunc::SetOptionsInfo(nullptr);
    }
    // Adds everything in the order of dependence: library, types, globals, POU declarations,
    // bodies, task, then the compile. It is meant to be called once per project, since each call
    // adds to the same builder. On false, errors tells what went wrong.
    bool build(const char* globals, const std::vector<LdPou>& pous, const QStringList& types = {})
    {
        // Loaded first because declarations such as T1 : TON need the library's types.
        if (!libs.AddLib({QStringLiteral("Standard.vlk")})) {
            errors << QStringLiteral("Standard.vlk not loaded");
            return false;
        }
        for (const QString& t : types)
            builder.type(t);
        builder.group(QStringLiteral("GV_Group"), QString::fromUtf8(globals));
        // First pass: all the POUs are declared before any LD body is built. A rung can then call
        // a POU whatever its place in the list. For an ST entry the text is passed along here too;
        // for an LD entry st is null and gives an empty string.
        for (const LdPou& p : pous)
            builder.pou(QString::fromUtf8(p.declaration), QString::fromUtf8(p.st),
                        p.st ? vp::PouLang::ST : vp::PouLang::LD);
        for (const LdPou& p : pous) {
            if (p.st) {
                // The address difference is the entry's index in pous, and the same index is used
                // in the station's order. This holds because the station starts without POUs and
                // the first pass adds them one by one in list order: the second entry is found at
                // position 1.
                auto* st = qobject_cast<CSTPOU*>(builder.station()->POUs().InOrder().at(int(&p - &pous.front())));
                if (!st) {
                    errors << QStringLiteral("no ST POU");
                    return false;
                }
                st->setSTCode(QString::fromUtf8(p.st));
                continue;
            }
            auto* ld = qobject_cast<CLDPOU*>(builder.station()->POUs().InOrder().at(int(&p - &pous.front())));
            QString error;
            // buildBody runs only if the cast succeeded. When the POU is not an LD one, error
            // stays empty and the message ends after its colon.
            if (!ld || !ldtest::buildBody(ld, p.rungs, &error)) {
                errors << QStringLiteral("no LD body: ") + error;
                return false;
            }
        }
        // Both names are fixed points for the tests: each list of POUs has to declare a program
        // MAIN, and the run test calls the task by the entry name __task_T1.
        builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
        // The builder's calls above are not checked one by one; this single test covers types,
        // globals, declarations and the task before the compile starts.
        if (!builder.ok()) {
            errors << builder.errors();
            return false;
        }
        return cpl.CPLProjectCompile(builder.station(), 0, true);
    }
    // Reads a variable from the runner's memory by its name in the project's layout, so globals,
    // array elements such as DST[2], structure members and program variables such as MAIN.NEXT all
    // work alike.
    qint64 value(const linktest::Runner& run, const char* name) const
    {
        vp::Layout::Location where;
        // An unknown name gives a number that none of the cases expects, so a misspelt name shows
        // up as a failed comparison and not as a plausible 0.
        if (!builder.station()->DataLayout().locate(QString::fromUtf8(name), where))
            return -999999;
        // A variable with a bit position shares its byte with others, so only its own bit counts:
        // with bit 3 and a byte of 16#0A the result is 1, with bit 2 it is 0.
        if (where.bit >= 0)
            return (run.at<quint8>(where.dataOffset) >> where.bit) & 1;
        // Reads are signed, so a BYTE of 255 would come back as -1. Any size other than 1 or 2
        // reads the first four bytes, which is how the cases compare a STRING: 'OK' followed by
        // zero bytes reads as 16#4B4F, that is 'O' | 'K' << 8.
        switch (where.size) {
        case 1: return run.at<qint8>(where.dataOffset);
        case 2: return run.at<qint16>(where.dataOffset);
        default: return run.at<qint32>(where.dataOffset);
        }
    }

    // The order of the members counts: cpl is initialised from builder.station(), so builder has
    // to stand before it. Destruction runs the other way, and the station outlives both
    // containers.
    vp::test::ProjectBuilder builder;
    CCplContainer cpl{builder.station()};
    CLibContainer libs;
    QStringList errors;
    QMetaObject::Connection connection;
};

// A is the timer's input and its output Q drives the coil Y. With A TRUE from the first cycle at 0
// ms, Y is still FALSE at 50 ms and TRUE at 150 ms, as the 100 ms have then passed.
const LdPou kTonMain{"PROGRAM MAIN VAR T1 : TON; END_VAR",
                     {QStringLiteral("A <TON:T1 ~EN IN PT=T#100ms | ~ENO Q ET=> => Y")}};

// A function written in LD with an output of its own: O := 3 P, SPLIT := P + 1.
const LdPou kSplit{"FUNCTION SPLIT : INT VAR_INPUT P : INT; END_VAR VAR_OUTPUT O : INT; END_VAR VAR E : BOOL; END_VAR",
                   {QStringLiteral("<MUL IN0=P IN1=3 | OUT=O> => E"),
                    QStringLiteral("<ADD IN0=P IN1=1 | OUT=SPLIT> => E")}};

}  // namespace

// Rungs with boxes compute what they say, with the task time stepped.
TEST(LdRun, RungsWithBoxesRunOnTheTaskTime)
{
    // One cycle of the task and the values expected right after it. The steps of a case run on the
    // same loaded program, so state carries over: STEPPER's COUNT is 1, 2 and 3 after three
    // cycles.
    struct Step {
        // Absolute, not the time since the previous step; a case lists its steps in rising order.
        uint32_t now;  // ms of task time
        std::vector<std::pair<const char*, qint64>> expect;
    };
    // Filled by position. The last two fields have defaults, so a case without them ends after its
    // steps, while one that needs types must also spell out the flag before them.
    struct Case {
        const char* what;
        const char* globals;
        std::vector<LdPou> pous;
        std::vector<Step> steps;
        bool divisionProtection = false;
        QStringList types = {};
    };
    // Expected values follow from the rungs. SPLIT with P = 21 gives O = 63 and SPLIT = 22; nested
    // in an ADD, its first output O feeds the pin, so QS = 63 + 1 = 64 while QF still gets 22. In
    // the EN case 5 > 1 enables the MUL, 1 * 3 = 3, and the ADD gives 5 + 3 = 8 in the same cycle.
    // Neighbours such as BEFORE, AFTER and MAIN.NEXT are there to show a write that goes past its
    // target. The protected DIV by 0 is expected to leave the dividend, 10.
    const Case cases[] = {
        {"A -> TON (PT := T#100ms) -> Y", "VAR_GLOBAL A : BOOL := TRUE; Y : BOOL; END_VAR", {kTonMain},
         {{0, {{"Y", 0}}}, {50, {{"Y", 0}}}, {150, {{"Y", 1}}}}},
        {"an ADD box y := a + b", "VAR_GLOBAL AA : INT := 20; BB : INT := 22; YY : INT; D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN", {QStringLiteral("<ADD IN0=AA IN1=BB | OUT=YY> => D0")}}},
         {{0, {{"YY", 42}}}}},
        {"a function block written in LD called from an LD program",
         "VAR_GLOBAL GO : BOOL := TRUE; DONE : BOOL; COUNT : INT; END_VAR",
         {{"FUNCTION_BLOCK STEPPER VAR_INPUT RUN : BOOL; END_VAR VAR_OUTPUT Q : BOOL; N : INT; END_VAR",
           {QStringLiteral("RUN => Q"), QStringLiteral("RUN => MOV(<ADD IN0=N IN1=1 | OUT=> -> N)")}},
          {"PROGRAM MAIN VAR S1 : STEPPER; END_VAR",
           {QStringLiteral("GO <STEPPER:S1 ~EN RUN | ~ENO Q N=COUNT> => DONE")}}},
         {{0, {{"DONE", 1}, {"COUNT", 1}}}, {10, {{"COUNT", 2}}}, {20, {{"COUNT", 3}}}}},
        {"a function block's in-out is the caller's variable (block and caller in LD)",
         "VAR_GLOBAL GO : BOOL := TRUE; BEFORE : INT := 11; V : INT := 5; AFTER : INT := 22; DONE : BOOL; END_VAR",
         {{"FUNCTION_BLOCK BUMPLD VAR_INPUT RUN : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
           "VAR_IN_OUT X : INT; END_VAR",
           {QStringLiteral("RUN => Q"), QStringLiteral("RUN => MOV(<ADD IN0=X IN1=1 | OUT=> -> X)")}},
          {"PROGRAM MAIN VAR B1 : BUMPLD; NEXT : INT := 33; END_VAR",
           {QStringLiteral("GO <BUMPLD:B1 ~EN RUN X=V | ~ENO Q X=V> => DONE")}}},
         {{0, {{"V", 6}, {"DONE", 1}}},
          {10, {{"V", 7}}},
          {20, {{"V", 8}, {"BEFORE", 11}, {"AFTER", 22}, {"MAIN.NEXT", 33}}}}},
        {"a program box writes the called program's inputs and reads its outputs",
         "VAR_GLOBAL GO : BOOL := TRUE; BASE : INT := 20; TWICE : INT; DONE : BOOL; END_VAR",
         {{"PROGRAM SUBPRG VAR_INPUT RUN : BOOL; V : INT; END_VAR VAR_OUTPUT Q : BOOL; W : INT; END_VAR",
           {QStringLiteral("RUN => Q"), QStringLiteral("RUN => MOV(<ADD IN0=V IN1=V | OUT=> -> W)")}},
          {"PROGRAM MAIN", {QStringLiteral("GO <SUBPRG ~EN RUN V=BASE | ~ENO Q W=TWICE> => DONE")}}},
         {{0, {{"SUBPRG.V", 20}, {"SUBPRG.W", 40}, {"TWICE", 40}, {"SUBPRG.Q", 1}, {"DONE", 1}}}}},
        {"ADR of an array, then VAL of the pointer into another array",
         "VAR_GLOBAL SRC : ARRAY[0..3] OF INT; DST : ARRAY[0..3] OF INT; PA : POINTER TO ARRAY[0..3] OF INT;"
         " D0 : BOOL; D1 : BOOL; D2 : BOOL; END_VAR",
         {{"PROGRAM MAIN",
           {QStringLiteral("MOV(7 -> SRC[2]) => D0"), QStringLiteral("<ADR IN=SRC | OUT=PA> => D1"),
            QStringLiteral("<VAL IN=PA | OUT=DST> => D2")}}},
         {{0, {{"DST[0]", 0}, {"DST[2]", 7}, {"D2", 1}}}}},
        {"a function written in LD with an output of its own, called from LD",
         "VAR_GLOBAL N : INT := 21; QF : INT; QO : INT; D0 : BOOL; END_VAR",
         {kSplit,
          {"PROGRAM MAIN", {QStringLiteral("<SPLIT P=N | SPLIT=QF O=QO> => D0")}}},
         {{0, {{"QF", 22}, {"QO", 63}, {"D0", 1}}}}},
        {"a nested function's first output feeds the outer pin, its result pin still assigns",
         "VAR_GLOBAL N : INT := 21; QF : INT; QS : INT; D0 : BOOL; END_VAR",
         {kSplit,
          {"PROGRAM MAIN", {QStringLiteral("<ADD IN0=<SPLIT P=N | SPLIT=QF O=> IN1=1 | OUT=QS> => D0")}}},
         {{0, {{"QF", 22}, {"QS", 64}, {"D0", 1}}}}},
        {"an ST function with two outputs of their own types, called from LD",
         "VAR_GLOBAL N : INT := 21; QF : INT; QO : DINT; QB : BOOL; D0 : BOOL; END_VAR",
         {{"FUNCTION TRIPLE : INT VAR_INPUT P : INT; END_VAR VAR_OUTPUT O : DINT; BIG : BOOL; END_VAR",
           {},
           "O := INT_TO_DINT(P) * 100000; BIG := P > 20; TRIPLE := P * 3;"},
          {"PROGRAM MAIN VAR AFTER : INT; END_VAR",
           {QStringLiteral("<TRIPLE P=N | BIG=QB O=QO TRIPLE=QF> => D0"), QStringLiteral("D0 => MOV(7 -> AFTER)")}}},
         {{0, {{"QF", 63}, {"QO", 2100000}, {"QB", 1}, {"D0", 1}, {"MAIN.AFTER", 7}}}}},
        {"an ST function's STRING output is copied into the caller's string",
         "VAR_GLOBAL N : INT := 21; QF : INT; QS : STRING; D0 : BOOL; END_VAR",
         {{"FUNCTION NAMED : INT VAR_INPUT P : INT; END_VAR VAR_OUTPUT S : STRING; END_VAR",
           {},
           "S := 'OK'; NAMED := P;"},
          {"PROGRAM MAIN", {QStringLiteral("<NAMED P=N | S=QS NAMED=QF> => D0")}}},
         {{0, {{"QF", 21}, {"QS", 'O' | 'K' << 8}, {"D0", 1}}}}},
        {"assignment elements copy STRINGs into their targets, the empty constant too",
         "VAR_GLOBAL GO : BOOL := TRUE; QS : STRING; QE : STRING := 'X'; D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN", {QStringLiteral("GO => MOV('OK' -> QS)"), QStringLiteral("GO => MOV('' -> QE)")}}},
         {{0, {{"QS", 'O' | 'K' << 8}, {"QE", 0}}}}},
        {"an assignment element and a MOVE box copy an array",
         "VAR_GLOBAL GO : BOOL := TRUE; AA : ARRAY[0..3] OF INT; AB : ARRAY[0..3] OF INT; AC : ARRAY[0..3] OF INT;"
         " D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN",
           {QStringLiteral("GO => MOV(1 -> AA[0])"), QStringLiteral("GO => MOV(4 -> AA[3])"),
            QStringLiteral("GO => MOV(AA -> AB)"), QStringLiteral("<MOVE IN=AA | OUT=AC> => D0")}}},
         {{0, {{"AB[0]", 1}, {"AB[1]", 0}, {"AB[3]", 4}, {"AC[0]", 1}, {"AC[3]", 4}, {"D0", 1}}}}},
        {"an assignment element and a MOVE box copy a structure",
         "VAR_GLOBAL GO : BOOL := TRUE; S1 : PairT; S2 : PairT; S3 : PairT; D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN",
           {QStringLiteral("GO => MOV(7 -> S2.X)"), QStringLiteral("GO => MOV(100000 -> S2.Y)"),
            QStringLiteral("GO => MOV(S2 -> S1)"), QStringLiteral("<MOVE IN=S2 | OUT=S3> => D0")}}},
         {{0, {{"S1.X", 7}, {"S1.Y", 100000}, {"S3.X", 7}, {"S3.Y", 100000}, {"D0", 1}}}},
         false,
         {QStringLiteral("TYPE PairT : STRUCT X : INT; Y : DINT; END_STRUCT END_TYPE")}},
        {"arrays of a function block's instance and a function's frame are copied",
         "VAR_GLOBAL GO : BOOL := TRUE; N : INT := 21; COUNT : INT; COUNT2 : INT; QF : INT; DONE : BOOL; D0 : BOOL;"
         " END_VAR",
         {{"FUNCTION_BLOCK COPIER VAR_INPUT RUN : BOOL; END_VAR VAR_OUTPUT Q : BOOL; M1 : INT; M2 : INT; END_VAR "
           "VAR AA : ARRAY[0..3] OF INT; AB : ARRAY[0..3] OF INT; AC : ARRAY[0..3] OF INT; END_VAR",
           {QStringLiteral("RUN => MOV(4 -> AA[3])"), QStringLiteral("RUN => MOV(AA -> AB)"),
            QStringLiteral("<MOVE IN=AB | OUT=AC> => Q"), QStringLiteral("RUN => MOV(AB[3] -> M1)"),
            QStringLiteral("RUN => MOV(AC[3] -> M2)")}},
          {"FUNCTION PASS : INT VAR_INPUT P : INT; END_VAR VAR AA : ARRAY[0..3] OF INT; AB : ARRAY[0..3] OF INT;"
           " AC : ARRAY[0..3] OF INT; E : BOOL; END_VAR",
           {QStringLiteral("<MOVE IN=P | OUT=AA[2]> => E"), QStringLiteral("<MOVE IN=AA | OUT=AB> => E"),
            QStringLiteral("E => MOV(AB -> AC)"), QStringLiteral("<MOVE IN=AC[2] | OUT=PASS> => E")}},
          {"PROGRAM MAIN VAR F1 : COPIER; END_VAR",
           {QStringLiteral("GO <COPIER:F1 ~EN RUN | ~ENO Q M1=COUNT M2=COUNT2> => DONE"),
            QStringLiteral("<PASS P=N | PASS=QF> => D0")}}},
         {{0, {{"COUNT", 4}, {"COUNT2", 4}, {"QF", 21}}}}},
        {"members of elements of arrays of structures are written and read, a function's too",
         "VAR_GLOBAL GO : BOOL := TRUE; SA : ARRAY[0..1] OF PairT; SB : PairT; N : INT; QF : INT; D0 : BOOL; D1 : BOOL;"
         " END_VAR",
         {{"FUNCTION PICK : INT VAR_INPUT P : INT; END_VAR VAR LA : ARRAY[1..2] OF PairT; E : BOOL; END_VAR",
           {QStringLiteral("<MOVE IN=P | OUT=LA[2].X> => E"), QStringLiteral("<MOVE IN=LA[2].X | OUT=PICK> => E")}},
          {"PROGRAM MAIN",
           {QStringLiteral("GO => MOV(7 -> SA[1].X)"), QStringLiteral("<MOVE IN=100000 | OUT=SA[1].Y> => D0"),
            QStringLiteral("GO => MOV(SA[1].X -> N)"), QStringLiteral("GO => MOV(SA[1] -> SB)"),
            QStringLiteral("<PICK P=5 | PICK=QF> => D1")}}},
         {{0, {{"SA[1].X", 7}, {"SA[1].Y", 100000}, {"SA[0].X", 0}, {"N", 7}, {"SB.X", 7}, {"SB.Y", 100000},
               {"QF", 5}}}},
         false,
         {QStringLiteral("TYPE PairT : STRUCT X : INT; Y : DINT; END_STRUCT END_TYPE")}},
        {"a nested box enabled by the box linked into its EN pin runs in the cycle that enables it",
         "VAR_GLOBAL IA : INT := 5; IB : INT := 1; IC : INT; D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN",
           {QStringLiteral("<ADD IN0=IA IN1=<MUL EN=<GT IN0=IA IN1=IB | OUT=> IN0=IB IN1=3 | OUT=> | OUT=IC> => D0")}}},
         {{0, {{"IC", 8}, {"D0", 1}}}}},
        {"DIV by a variable 0 with divide protection runs on",
         "VAR_GLOBAL TEN : INT := 10; ZERO : INT; Q : INT; AFTER : INT; D0 : BOOL; END_VAR",
         {{"PROGRAM MAIN",
           {QStringLiteral("<DIV IN0=TEN IN1=ZERO | OUT=Q> => D0"), QStringLiteral("D0 => MOV(7 -> AFTER)")}}},
         {{0, {{"Q", 10}, {"AFTER", 7}}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project for each case, destroyed at the end of the pass, so no POU, type or option
        // reaches the next case.
        LdProject project(c.divisionProtection);
        ASSERT_TRUE(project.build(c.globals, c.pous, c.types)) << project.errors.join('\n').toStdString();
        linktest::Runner run;
        // The boot file and the link map must come from the same compile, as the map is what lets
        // the runner find entries by name.
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        for (const Step& s : c.steps) {
            // Runs the task once with its time set to s.now. No real time passes, which makes the
            // timer case exact and quick. A failed call ends the whole test, whereas a wrong value
            // below only marks it and lets the other comparisons go on.
            ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, s.now)) << run.error;
            for (const auto& [name, value] : s.expect)
                EXPECT_EQ(project.value(run, name), value) << name << " at " << s.now << " ms";
        }
    }
}

// The real SoftPlcHost boots the compiled TON rung: Y turns TRUE once the
// timer has run out.
class LdBoot : public simtest::HostTest {};

// Takes the same rung as the first case above through the host's own start: compile, put the boot
// file where the host loads it from, start, then read Y over the link until it changes.
TEST_F(LdBoot, SoftPlcHostRunsTheTonRung)
{
    LdProject project;
    ASSERT_TRUE(project.build("VAR_GLOBAL A : BOOL := TRUE; Y : BOOL; END_VAR", {kTonMain}))
        << project.errors.join('\n').toStdString();
    plc::isa::SymbolFile sdb;
    std::string why;
    ASSERT_TRUE(plc::isa::readSymbolFile(linktest::bytesOf(project.cpl.LastSymbolFile()), sdb, &why)) << why;
    // Points into sdb.variables, so sdb has to stay unchanged while y is in use. The name is
    // compared exactly, including case.
    const plc::isa::SdbVariable* y = nullptr;
    for (const plc::isa::SdbVariable& v : sdb.variables)
        if (v.name == "Y")
            y = &v;
    ASSERT_NE(y, nullptr);
    // An output stream creates the file but not its directory, so the directory has to exist
    // first.
    std::filesystem::create_directories(m_sim.flashRoot() + "/custom");
    {
        // The block closes the stream, and with it writes out the last bytes, before the host is
        // started below. The host finds the project only if the complete file is there by then.
        const QByteArray bootFile = project.cpl.LastBootFile();
        std::ofstream out(m_sim.flashRoot() + "/custom/DEFAULT.PRG", std::ios::binary);
        out.write(bootFile.constData(), bootFile.size());
    }
    simtest::SimClient client;
    startAndLogin(client);
    // Waiting for this line keeps the read list from being defined before the program it refers to
    // is loaded.
    ASSERT_TRUE(m_sim.waitForLog("...Boot project loaded\n")) << m_sim.log();
    // The entry gives Y by area and offset, one byte long. The identity comes from the symbol file
    // of the same compile as the boot file, which ties these offsets to the program that is
    // running.
    ASSERT_EQ(simtest::defineList(client, {simtest::dataAreaDesc(y->area, y->offset, 1)}, simtest::le32(sdb.identity)),
              0);
    // Here the timer runs on the host's clock, so Y is polled and not read once. Only the lowest
    // bit is compared. As Y starts FALSE and A is TRUE from the start, a 1 means the timer has run
    // out.
    EXPECT_TRUE(simtest::waitUntil([&] { return (simtest::readValue(simtest::readList(client, {1}), 0) & 1) == 1; }))
        << m_sim.log();
}
