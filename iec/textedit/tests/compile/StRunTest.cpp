// ST source to memory: projects of ST POUs compiled by the project compile,
// linked, and run cycle by cycle on the virtual machine with the run-time
// library bound, and booted by the real simulator; the standard library
// comes from the build's Library folder.

#include "LinkRunner.h"
#include "StProject.h"
#include "SimHostProgram.h"

#include <plcvm/asm/Disassembler.h>
#include <plcvm/isa/Natives.h>
#include <plcvm/isa/SymbolFile.h>

#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Layout.h>
#include <projdata/VarContainers.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>
#include <xcg/XcgApi.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

struct Pou {
    const char* declaration;
    const char* body;
};

struct Expect {
    const char* variable;  // qualified name
    qint64 value;
};

struct Case {
    const char* what;
    const char* globals;
    std::vector<Pou> pous;
    int cycles;
    std::vector<Expect> expect;
    int timeStep = 10;  // ms of task time per cycle
    bool divisionProtection = false;
    bool arrayProtection = false;
    quint32 fault = 0;  // the fault code the last cycle ends with (0: none)
    const char* types = nullptr;  // "TYPE ... END_TYPE" declared before the globals
};

using vp::test::ProtectionScope;

// Compiles and links a project of ST POUs with one task "T1" running
// "MAIN"; the compile's error texts when it fails.
class StCaseProject : public vp::test::StProject {
public:
    bool addST(const Pou& p)
    {
        return addPou(QString::fromUtf8(p.declaration), QString::fromUtf8(p.body));
    }

    // prepare: called on the built model right before the compile.
    bool build(const Case& c, const QString& library = QStringLiteral("Standard.vlk"), bool debug = false,
               const std::function<void(CStation*)>& prepare = {})
    {
        station()->SetIsDebugMode(debug);
        if (!addLibrary(library))
            return false;
        if (c.types && *c.types)
            addTypes(QString::fromUtf8(c.types));
        if (c.globals && *c.globals)
            addGlobals(QString::fromUtf8(c.globals));
        for (const Pou& p : c.pous)
            if (!addST(p))
                return false;
        addTask(QStringLiteral("T1"), 10000, {QStringLiteral("MAIN")});
        if (!builder.ok()) {
            errors << builder.errors();
            return false;
        }
        if (prepare)
            prepare(station());
        return compile(debug);
    }
};

quint32 offsetOf(CStation* station, const char* name)
{
    vp::Layout::Location where;
    QString why;
    EXPECT_TRUE(station->DataLayout().locate(QString::fromUtf8(name), where, &why)) << name << why.toStdString();
    return where.dataOffset;
}

qint64 valueOf(const linktest::Runner& run, CStation* station, const char* name)
{
    return vp::test::locatedValue(run, station, QString::fromUtf8(name));
}

}  // namespace

// Statements and expressions of ST compute what they say, cycle by cycle.
TEST(StRun, ProgramsComputeTheirValues)
{
    const std::vector<Case> cases = {
        {"x := x + 1 for ten cycles", "VAR_GLOBAL X : DINT; END_VAR",
         {{"PROGRAM MAIN", "X := X + 1;"}}, 10, {{"X", 10}}},
        {"IF / ELSIF / ELSE", "VAR_GLOBAL A : INT; B : INT; C : INT; END_VAR",
         {{"PROGRAM MAIN VAR N : INT; END_VAR",
           "N := N + 1;\nIF N = 1 THEN A := 1; ELSIF N = 2 THEN B := 2; ELSE C := C + 1; END_IF;"}},
         4, {{"A", 1}, {"B", 2}, {"C", 2}}},
        {"CASE with lists and ranges", "VAR_GLOBAL R : INT; S : INT; END_VAR",
         {{"PROGRAM MAIN VAR I : INT; END_VAR",
           "FOR I := 0 TO 9 DO\nCASE I OF\n1, 3: R := R + 1;\n5..7: S := S + 10;\nELSE S := S + 100;\nEND_CASE;\n"
           "END_FOR;"}},
         1, {{"R", 2}, {"S", 530}}},
        {"FOR BY -1 to a variable end, EXIT", "VAR_GLOBAL SUM : DINT; LAST : DINT; END_VAR",
         {{"PROGRAM MAIN VAR I : DINT; E : DINT := 3; END_VAR",
           "SUM := 0;\nFOR I := 10 TO E BY -1 DO\nSUM := SUM + I;\nIF I = 5 THEN EXIT; END_IF;\nEND_FOR;\n"
           "LAST := I;"}},
         1, {{"SUM", 45}, {"LAST", 5}}},
        {"WHILE and REPEAT", "VAR_GLOBAL W : INT; P : INT; END_VAR",
         {{"PROGRAM MAIN VAR K : INT; END_VAR",
           "K := 0;\nWHILE K < 7 DO K := K + 1; W := W + 1; END_WHILE;\n"
           "REPEAT P := P + 2; UNTIL P >= 9 END_REPEAT;"}},
         1, {{"W", 7}, {"P", 10}}},
        {"function block state across cycles", "VAR_GLOBAL OUT : INT; END_VAR",
         {{"FUNCTION_BLOCK COUNTER VAR_INPUT STEP : INT; END_VAR VAR_OUTPUT CV : INT; END_VAR",
           "CV := CV + STEP;"},
          {"PROGRAM MAIN VAR C1 : COUNTER; END_VAR", "C1(STEP := 3);\nOUT := C1.CV;"}},
         5, {{"OUT", 15}}},
        {"a program's inputs and outputs are its variables, with their declared values",
         "VAR_GLOBAL X : DINT; END_VAR",
         {{"PROGRAM MAIN VAR_INPUT AIN : DINT := 21; END_VAR VAR_OUTPUT AOUT : DINT; END_VAR VAR K : DINT; END_VAR",
           "K := K + 1;\nAOUT := AIN * 2 + K;\nAIN := AIN + 1;\nX := AOUT;"}},
         2, {{"MAIN.AIN", 23}, {"MAIN.AOUT", 46}, {"MAIN.K", 2}, {"X", 46}}},
        {"functions with RETURN", "VAR_GLOBAL F : DINT; END_VAR",
         {{"FUNCTION CLAMP10 : DINT VAR_INPUT V : DINT; END_VAR",
           "CLAMP10 := V;\nIF V > 10 THEN CLAMP10 := 10; RETURN; END_IF;\nCLAMP10 := V * 2;"},
          {"PROGRAM MAIN", "F := CLAMP10(3) + CLAMP10(50);"}},
         1, {{"F", 16}}},
        {"MUX, LIMIT, MAX, SHL, ROL, promotion", "VAR_GLOBAL M : INT; L : INT; X : INT; H : BYTE; RO : BYTE; D : DINT; END_VAR",
         {{"PROGRAM MAIN VAR I : INT := 30000; END_VAR",
           "M := MUX(1, 10, 20, 30);\nL := LIMIT(0, 55, 50);\nX := MAX(3, 9);\nH := SHL(BYTE#16#81, 1);\n"
           "RO := ROL(BYTE#16#81, 1);\nD := INT_TO_DINT(I) * 2;"}},
         1, {{"M", 20}, {"L", 50}, {"X", 9}, {"H", 2}, {"RO", 3}, {"D", 60000}}},
        {"a protected division by zero takes the guard's result", "VAR_GLOBAL Q : DINT; Z : DINT; END_VAR",
         {{"PROGRAM MAIN", "Q := 10 / Z;"}}, 1, {{"Q", 10}}, 10, true},
        {"an unprotected division by zero faults 258", "VAR_GLOBAL Q : DINT; Z : DINT; END_VAR",
         {{"PROGRAM MAIN", "Q := 10 / Z;"}}, 1, {}, 10, false, false, 258},
        {"array protection clamps the index", "VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; END_VAR",
         {{"PROGRAM MAIN", "A[I] := 7;"}}, 1, {{"A[10]", 7}}, 10, false, true},
        {"an unprotected index 11 of [0..10] faults 257",
         "VAR_GLOBAL A : ARRAY[0..10] OF INT; I : INT := 11; AFTER : INT; END_VAR",
         {{"PROGRAM MAIN", "A[I] := 7;"}}, 1, {{"AFTER", 0}}, 10, false, false, 257},
        {"a TON runs on the task time", "VAR_GLOBAL DONE : BOOL; ET : TIME; END_VAR",
         {{"PROGRAM MAIN VAR T1 : TON; END_VAR", "T1(IN := TRUE, PT := T#50ms);\nDONE := T1.Q;\nET := T1.ET;"}},
         4, {{"DONE", 0}, {"ET", 30}}},
        {"a TON keeps its declared PT", "VAR_GLOBAL DONE : BOOL; PT : TIME; END_VAR",
         {{"PROGRAM MAIN VAR T1 : TON := (PT := T#50ms); END_VAR", "T1(IN := TRUE);\nDONE := T1.Q;\nPT := T1.PT;"}},
         6, {{"DONE", 1}, {"PT", 50}}},
        {"members start with their type's declared values", "VAR_GLOBAL R : INT; S : INT; END_VAR",
         {{"FUNCTION_BLOCK CNT VAR C : INT := 100; END_VAR VAR_OUTPUT OUT : INT; END_VAR", "C := C + 1;\nOUT := C;"},
          {"PROGRAM MAIN VAR K : CNT; L : CNT := (C := 7); END_VAR", "K();\nL();\nR := K.OUT;\nS := L.OUT;"}},
         1, {{"R", 101}, {"S", 8}}},
        {"a located marker keeps its declared value", "VAR_GLOBAL SRC AT %MD0 : DINT := 4711; COPY : DINT; END_VAR",
         {{"PROGRAM MAIN", "COPY := SRC;"}}, 1, {{"SRC", 4711}, {"COPY", 4711}}},
        {"integers against literals of other types, at the edges",
         "VAR_GLOBAL A : BOOL; B : BOOL; C : BOOL; D : BOOL; E : BOOL; F : BOOL; G : BOOL; H : BOOL;"
         " N : DINT; M : DINT; U : UDINT; V : UDINT; P : DINT; Q : DWORD; END_VAR",
         {{"PROGRAM MAIN VAR X : DINT := 1000000; Y : DINT := 16777217; W : UDINT := 4000000000; S : SINT := -5;"
           " Z : DINT := -2147483648; END_VAR",
           "A := X > 999999;\nB := X >= 1000001;\nC := Y = 16777217;\nD := W > 3999999999;\nE := S < -4;\n"
           "F := Z < -2147483647;\nG := Y > 16777216.0;\nH := X <> 1000000;\n"
           "IF X > 999999 THEN N := N + 1; END_IF;\nIF Z <= -2147483648 THEN N := N + 10; END_IF;\n"
           "IF W > 4000000000 THEN N := N + 100; END_IF;\n"
           "M := X * 3 - 7;\nU := 4294967295;\nU := U + 1;\nV := 0;\nV := V - 1;\nP := Z - 1;\n"
           "Q := DINT_TO_DWORD(X) AND 16#F0;"}},
         1, {{"A", 1}, {"B", 0}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"G", 1}, {"H", 0}, {"N", 11},
             {"M", 2999993}, {"U", 0}, {"V", -1}, {"P", 2147483647}, {"Q", 0x40}}},
        {"loop variables changed in the body, nested, left by EXIT, indexing",
         "VAR_GLOBAL I : DINT; J : DINT; K : DINT; N : DINT; S : DINT; E : DINT; A : ARRAY[0..3] OF DINT;"
         " T : DINT; END_VAR",
         {{"PROGRAM MAIN",
           "FOR I := 0 TO 10 DO\nI := I + 1;\nN := N + 1;\nEND_FOR;\n"
           "FOR E := 1 TO 3 DO\nFOR J := 1 TO 3 DO\nS := S + E * J;\nEND_FOR;\nEND_FOR;\n"
           "WHILE K < 5 DO\nK := K + 2;\nIF K = 4 THEN EXIT; END_IF;\nEND_WHILE;\n"
           "FOR J := 3 TO 0 BY -1 DO\nA[J] := J * 10 + A[3 - J];\nEND_FOR;\nT := A[0] + A[1] * 100;"}},
         1, {{"I", 12}, {"N", 6}, {"S", 36}, {"E", 4}, {"K", 4}, {"J", -1}, {"T", 30 + 100 * 30}}},
        {"a loop variable in a register beside BIT elements reached through computed addresses",
         "VAR_GLOBAL K : DINT; END_VAR",
         {{"FUNCTION_BLOCK BITS VAR B : ARRAY[0..15] OF BIT; END_VAR",
           "B[1] := TRUE;\nB[9] := TRUE;\nWHILE K < 2 DO\nB[K * 8] := TRUE;\nK := K + 1;\nEND_WHILE;"},
          {"PROGRAM MAIN VAR F1 : BITS; END_VAR", "F1();"}},
         1, {{"MAIN.F1.B[0]", 1}, {"MAIN.F1.B[1]", 1}, {"MAIN.F1.B[8]", 1}, {"MAIN.F1.B[9]", 1}, {"K", 2}}},
        {"a located loop variable written through its direct address",
         "VAR_GLOBAL K AT %MD4 : DINT; N : DINT; END_VAR",
         {{"PROGRAM MAIN", "WHILE K < 5 DO\n%MD4 := 100;\nN := N + 1;\nIF N >= 3 THEN EXIT; END_IF;\nEND_WHILE;"}},
         1, {{"K", 100}, {"N", 1}}},
        {"CONCAT results cut by the destination or by the result buffer",
         "VAR_GLOBAL A : STRING(70); L : STRING(200); M : STRING(10); NL : INT; NM : INT; END_VAR",
         {{"PROGRAM MAIN",
           "A := '0123456789012345678901234567890123456789012345678901234567890123456789';\n"
           "L := CONCAT(A, A);\nM := CONCAT(A, A);\nNL := LEN(L);\nNM := LEN(M);"}},
         1, {{"NL", 80}, {"NM", 10}}},
        {"a TON done after its time", "VAR_GLOBAL DONE : BOOL; END_VAR",
         {{"PROGRAM MAIN VAR T1 : TON; END_VAR", "T1(IN := TRUE, PT := T#50ms);\nDONE := T1.Q;"}},
         7, {{"DONE", 1}}},
        {"REAL to DINT rounds half away from zero",
         "VAR_GLOBAL R1 : REAL := 2.5; R2 : REAL := -2.5; R3 : REAL := 1.49; R4 : REAL := -1.5; R5 : LREAL := 0.5;"
         " D1 : DINT; D2 : DINT; D3 : DINT; D4 : DINT; D5 : DINT; END_VAR",
         {{"PROGRAM MAIN", "D1 := REAL_TO_DINT(R1);\nD2 := REAL_TO_DINT(R2);\nD3 := REAL_TO_DINT(R3);\n"
                           "D4 := REAL_TO_DINT(R4);\nD5 := LREAL_TO_DINT(R5);"}},
         1, {{"D1", 3}, {"D2", -3}, {"D3", 1}, {"D4", -2}, {"D5", 1}}},
        {"BIT members of a structure and of an instance", "VAR_GLOBAL F : FLAGS; K : INT; END_VAR",
         {{"FUNCTION_BLOCK BF VAR_OUTPUT Q0 : BIT; Q1 : BIT; Q2 : BIT; END_VAR", "Q1 := TRUE;\nQ0 := FALSE;"},
          {"PROGRAM MAIN VAR B1 : BF; END_VAR",
           "F.B := TRUE;\nF.A := FALSE;\nB1();\nIF B1.Q1 THEN K := 1; END_IF;\nIF B1.Q0 OR B1.Q2 THEN K := K + 10; END_IF;\n"
           "IF F.B AND NOT F.A THEN K := K + 100; END_IF;"}},
         1, {{"F.A", 0}, {"F.B", 1}, {"F.C", 0}, {"MAIN.B1.Q0", 0}, {"MAIN.B1.Q1", 1}, {"MAIN.B1.Q2", 0}, {"K", 101}},
         10, false, false, 0, "TYPE FLAGS : STRUCT A : BIT; B : BIT; C : BIT; END_STRUCT END_TYPE"},
        {"BIT array elements beside each other", "VAR_GLOBAL BA : ARRAY[0..15] OF BIT; I : INT := 8; J : INT; END_VAR",
         {{"PROGRAM MAIN", "BA[1] := TRUE;\nBA[9] := TRUE;\nBA[I] := TRUE;\nBA[0] := TRUE;\nBA[0] := FALSE;\n"
                           "IF BA[I] THEN J := J + 1; END_IF;\nIF BA[0] THEN J := J + 10; END_IF;\n"
                           "IF BA[I + 1] THEN J := J + 100; END_IF;"}},
         1, {{"BA[0]", 0}, {"BA[1]", 1}, {"BA[2]", 0}, {"BA[8]", 1}, {"BA[9]", 1}, {"J", 101}}},
        {"BIT and BOOL globals located at marker bits",
         "VAR_GLOBAL L0 AT %MX0.8 : BIT; L2 AT %MX0.10 : BIT; LB AT %MX0.12 : BOOL; MB AT %MB1 : BYTE := 16#C2;"
         " B0 AT %MX0.0 : BOOL; MB0 AT %MB0 : BYTE := 16#F0; K : INT; END_VAR",
         {{"PROGRAM MAIN", "L0 := TRUE;\nL2 := TRUE;\nLB := TRUE;\nL0 := FALSE;\nB0 := TRUE;\n"
                           "IF L2 AND LB AND NOT L0 AND B0 THEN K := 1; END_IF;\nB0 := FALSE;\n"
                           "IF B0 THEN K := 10; END_IF;"}},
         1, {{"MB", qint8(0xD6)}, {"MB0", qint8(0xF0)}, {"K", 1}}},
        {"%MX bits inside their marker byte (bit 16w + b)",
         "VAR_GLOBAL MB AT %MB1 : BYTE := 16#82; K : INT; L : INT; END_VAR",
         {{"PROGRAM MAIN", "%MX0.10 := TRUE;\n%MX0.15 := FALSE;\n%MX0.8 := TRUE;\n"
                           "IF %MX0.9 AND %MX0.10 AND %MX0.8 THEN K := 1; END_IF;\n"
                           "%MX0.9 := FALSE;\nIF NOT %MX0.8 THEN L := 1; END_IF;"}},
         1, {{"MB", 0x05}, {"K", 1}, {"L", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtectionScope protection(c.divisionProtection, c.arrayProtection);
        StCaseProject project;
        ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
        linktest::Runner run;
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        for (int cycle = 0; cycle + 1 < c.cycles; ++cycle)
            ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, uint32_t(cycle * c.timeStep))) << run.error;
        const bool last = run.call(QStringLiteral("__task_T1"), {}, uint32_t((c.cycles - 1) * c.timeStep));
        if (c.fault)
            EXPECT_EQ(run.error, "__task_T1 faults " + std::to_string(c.fault));
        else
            ASSERT_TRUE(last) << run.error;
        for (const Expect& e : c.expect)
            EXPECT_EQ(valueOf(run, project.builder.station(), e.variable), e.value) << e.variable;
    }
}

// A compile that is not a full one keeps the objects of unchanged POUs and
// links what a full compile of the same project links; a change of the
// settings or of the data layout compiles everything again.
TEST(StRun, ACompileAfterAChangeLinksWhatAFullCompileLinks)
{
    struct Change {
        const char* what;
        std::function<void(StCaseProject&)> apply;
        qint64 y;  // Y after one cycle
        // A new variable is initialised by the first link after it came,
        // not by the next one.
        bool sameAsFull = true;
    };
    std::unique_ptr<ProtectionScope> protection;
    auto body = [](StCaseProject& p, const char* pou, const char* text) {
        auto* st = qobject_cast<CSTPOU*>(p.station()->POUs().Lookup(QString::fromLatin1(pou)));
        ASSERT_NE(st, nullptr);
        st->setSTCode(QString::fromLatin1(text));
    };
    const Change changes[] = {
        {"the program's body", [&](StCaseProject& p) { body(p, "MAIN", "Y := TWICE(X) + 1;"); }, 15},
        {"the body of the function it calls", [&](StCaseProject& p) { body(p, "TWICE", "TWICE := V * 3;"); }, 21},
        {"debug code on", [](StCaseProject& p) { p.station()->SetIsDebugMode(true); }, 14},
        {"array protection on", [&](StCaseProject&) { protection.reset(); protection.reset(new ProtectionScope(false, true)); },
         14},
        {"the program renamed",
         [](StCaseProject& p) {
             CPOU* main = p.station()->POUs().Lookup(QStringLiteral("MAIN"));
             ASSERT_NE(main, nullptr);
             main->SetPOUName(QStringLiteral("MAIN2"));
             p.station()->POUs().Rename(QStringLiteral("MAIN"), QStringLiteral("MAIN2"));
             for (CTask* task : p.station()->Tasks().GetTaskList())
                 task->GetPouList().replaceInStrings(QStringLiteral("MAIN"), QStringLiteral("MAIN2"));
         },
         14},
        {"a global variable added",
         [](StCaseProject& p) { p.builder.group(QStringLiteral("GV_More"), QStringLiteral("VAR_GLOBAL Z : DINT; END_VAR")); },
         14, false},
    };
    const Case c{"kept objects", "VAR_GLOBAL X : DINT := 7; Y : DINT; A : ARRAY[0..3] OF DINT; END_VAR",
                 {{"FUNCTION TWICE : DINT VAR_INPUT V : DINT; END_VAR", "TWICE := V * 2;"},
                  {"FUNCTION UNUSED : DINT VAR_INPUT V : DINT; END_VAR", "UNUSED := V;"},
                  {"PROGRAM MAIN", "Y := TWICE(X);\nA[Y MOD 4] := Y;"}},
                 1,
                 {}};
    auto linked = [](StCaseProject& p) {
        QByteArray image, taskList, ioDescription, programInfo, ioConfig;
        EXPECT_TRUE(p.cpl.LastMemorySections(image, taskList, ioDescription, programInfo, ioConfig));
        return QList<QByteArray>{image, taskList, p.cpl.LastSymbolFile(), p.cpl.LastLinkMap().toUtf8()};
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        protection.reset();
        protection.reset(new ProtectionScope(false, false));
        StCaseProject project;
        ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
        const QList<QByteArray> before = linked(project);
        change.apply(project);
        const bool debug = project.station()->GetIsDebugMode();
        // Objects of another layout would make the link fail.
        ASSERT_TRUE(project.compile(debug, false)) << project.errors.join('\n').toStdString();
        const QList<QByteArray> kept = linked(project);
        EXPECT_NE(kept, before);
        linktest::Runner run;
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        EXPECT_EQ(valueOf(run, project.station(), "Y"), change.y);
        ASSERT_TRUE(project.compile(debug, true)) << project.errors.join('\n').toStdString();
        if (change.sameAsFull) {
            EXPECT_EQ(linked(project), kept);
        }
    }
}

// A caller's object holds the argument layout of its callee: when the
// callee's inputs change, the caller is checked again, and a call that no
// longer fits is an error rather than a kept object passing a number where
// a text is read.
TEST(StRun, ACallerIsCheckedAgainWhenItsCalleeChangesItsInputs)
{
    const Case c{"kept objects", "VAR_GLOBAL X : DINT := 7; Y : DINT; END_VAR",
                 {{"FUNCTION TWICE : DINT VAR_INPUT V : DINT; END_VAR", "TWICE := V * 2;"},
                  {"PROGRAM MAIN", "Y := TWICE(X);"}},
                 1,
                 {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
    auto* twice = qobject_cast<CSTPOU*>(project.station()->POUs().Lookup(QStringLiteral("TWICE")));
    ASSERT_NE(twice, nullptr);
    int err = 0;
    CBaseDB* text = CAppGlobalFunc::MakeVars(QStringLiteral("V"), QStringLiteral("STRING"), err);
    ASSERT_NE(text, nullptr) << err;
    twice->GetLocalVarContainer()->RemoveVar(QStringLiteral("V"), true);
    ASSERT_TRUE(twice->GetLocalVarContainer()->AddVar(text, vp::VarKind::Input));
    twice->setSTCode(QStringLiteral("TWICE := INT_TO_DINT(LEN(V));"));
    project.errors.clear();
    EXPECT_FALSE(project.compile(false, false));
    EXPECT_EQ(project.cpl.LastErrorCount(), 1) << project.errors.join('\n').toStdString();
}

// The model's variable of a qualified name ("G", "PRG.V").
CBaseDB* modelVariable(CStation* station, const QString& qualified)
{
    const int dot = qualified.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? qualified : qualified.mid(dot + 1);
    for (CGlobalVarContainer* group : station->GroupList()) {
        if (dot >= 0 && group->GetGroupName().compare(qualified.left(dot), Qt::CaseInsensitive) != 0)
            continue;
        for (CBaseDB* v : group->GetVarList())
            if (v->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return v;
    }
    return nullptr;
}

// An index outside its array, wherever the array lives: without array
// protection the task faults 257 before anything is written and the
// variable beside the array keeps its value; with protection the index is
// clamped to the nearest bound. IX holds the index the program uses.
TEST(StRun, ArrayIndexOutsideItsArrayFaultsOrClamps)
{
    const char* types = "TYPE REC : STRUCT A : ARRAY[0..3] OF INT; NB : INT; END_STRUCT END_TYPE";
    const char* holder =
        "FUNCTION_BLOCK HOLDER VAR_INPUT I : INT; END_VAR VAR A : ARRAY[0..3] OF INT; NB : INT; R : REC;"
        " P : ARRAY[1..3] OF REC; B : ARRAY[0..9] OF BIT; NBB : BIT; END_VAR";
    struct Row {
        const char* what;
        std::vector<Pou> pous;
        int index;
        std::vector<Expect> clamped;  // with protection
        std::vector<Expect> untouched;  // without protection, after the fault
        const char* forced = nullptr;   // a variable marked for forcing (its guard reads the element's mark)
    };
    const std::vector<Row> rows = {
        {"an array of a function block's own instance",
         {{holder, "A[I] := 7;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1(I := IX);"}},
         4, {{"MAIN.F1.A[3]", 7}, {"MAIN.F1.NB", 0}}, {{"MAIN.F1.NB", 0}}},
        {"below the lower bound in an instance",
         {{holder, "A[I] := 7;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1(I := IX);"}},
         -1, {{"MAIN.F1.A[0]", 7}, {"MAIN.F1.I", -1}}, {{"MAIN.F1.I", -1}, {"MAIN.F1.A[0]", 0}}},
        {"an array in a structure of an instance",
         {{holder, "R.A[I] := 7;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1(I := IX);"}},
         4, {{"MAIN.F1.R.A[3]", 7}, {"MAIN.F1.R.NB", 0}}, {{"MAIN.F1.R.NB", 0}}},
        {"a member of an array of structures in an instance",
         {{holder, "P[I].NB := 7;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1(I := IX);"}},
         4, {{"MAIN.F1.P[3].NB", 7}, {"MAIN.F1.B[0]", 0}}, {{"MAIN.F1.B[0]", 0}}},
        {"a BIT array of an instance",
         {{holder, "B[I] := TRUE;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1(I := IX);"}},
         10, {{"MAIN.F1.B[9]", 1}, {"MAIN.F1.NBB", 0}}, {{"MAIN.F1.NBB", 0}}},
        {"an instance's array reached from the program",
         {{holder, "NB := NB;"}, {"PROGRAM MAIN VAR F1 : HOLDER; END_VAR", "F1.A[IX] := 7;"}},
         4, {{"MAIN.F1.A[3]", 7}, {"MAIN.F1.NB", 0}}, {{"MAIN.F1.NB", 0}}},
        {"an array in a global structure",
         {{"PROGRAM MAIN", "GS.A[IX] := 7;"}},
         4, {{"GS.A[3]", 7}, {"GS.NB", 0}}, {{"GS.NB", 0}}},
        {"a function's local array",
         {{"FUNCTION PUT : INT VAR_INPUT I : INT; END_VAR VAR A : ARRAY[0..3] OF INT; NB : INT; END_VAR",
           "NB := 5;\nA[I] := 7;\nPUT := A[3] * 10 + NB;"},
          {"PROGRAM MAIN", "OUT := PUT(IX);"}},
         4, {{"OUT", 75}}, {{"OUT", 0}}},
        {"a function's array input",
         {{"FUNCTION GET : INT VAR_INPUT V : ARRAY[0..3] OF INT; I : INT; END_VAR", "GET := V[I];"},
          {"PROGRAM MAIN", "GA[3] := 9;\nOUT := GET(GA, IX);"}},
         4, {{"OUT", 9}}, {{"OUT", 0}}},
        {"a function's in-out array",
         {{"FUNCTION PUTIO : INT VAR_INPUT I : INT; END_VAR VAR_IN_OUT V : ARRAY[0..3] OF INT; END_VAR",
           "V[I] := 7;\nPUTIO := V[3];"},
          {"PROGRAM MAIN", "OUT := PUTIO(IX, GA);"}},
         4, {{"GA[3]", 7}, {"OUT", 7}}, {{"OUT", 0}}},
        {"an element of a global array marked for forcing",
         {{"PROGRAM MAIN", "GA[IX] := 7;"}},
         4, {{"GA[3]", 7}, {"OUT", 0}}, {{"OUT", 0}}, "GA"},
    };
    for (const Row& row : rows) {
        for (const bool protect : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (protect ? ", protected" : ", unprotected"));
            const std::string globals = "VAR_GLOBAL IX : INT := " + std::to_string(row.index) +
                                        "; GS : REC; GA : ARRAY[0..3] OF INT; OUT : INT; END_VAR";
            Case c{row.what, globals.c_str(), row.pous, 1, protect ? row.clamped : row.untouched,
                   10, false, protect, protect ? 0u : 257u, types};
            ProtectionScope protection(false, protect);
            StCaseProject project;
            ASSERT_TRUE(project.build(c, QStringLiteral("Standard.vlk"), false,
                                      [&](CStation* station) {
                                          if (!row.forced)
                                              return;
                                          CBaseDB* v = modelVariable(station, QString::fromUtf8(row.forced));
                                          ASSERT_NE(v, nullptr);
                                          v->SetNeedForce(true);
                                      }))
                << project.errors.join('\n').toStdString();
            linktest::Runner run;
            ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
            const bool ok = run.call(QStringLiteral("__task_T1"));
            if (c.fault)
                EXPECT_EQ(run.error, "__task_T1 faults " + std::to_string(c.fault));
            else
                EXPECT_TRUE(ok) << run.error;
            for (const Expect& e : c.expect)
                EXPECT_EQ(valueOf(run, project.builder.station(), e.variable), e.value) << e.variable;
        }
    }
}

// A variable marked for forcing is assigned by the program only while its
// force mark is clear: with the mark set it keeps the value it was forced
// to, against the program's assignment.
TEST(StRun, ForcedVariableKeepsItsValue)
{
    struct Row {
        const char* what;
        const char* forced;  // qualified name of the forced variable
        const char* body;
        qint64 forcedValue;  // what the variable holds, forced
        qint64 assigned;     // what the variable holds after a cycle from the forced value, not forced
    };
    const Row rows[] = {
        {"a DINT global", "X", "X := 5;", 42, 5},
        {"a program variable", "MAIN.V", "V := 5;\nCOPY := V;", 42, 5},
        {"a BOOL global", "FLAG", "FLAG := FALSE;", 1, 0},
        {"a BIT global", "BT", "BT := FALSE;", 1, 0},
        // Read-modify-write forms the generator fuses into one instruction.
        {"a DINT global counted up", "X", "X := X + 1;", 42, 43},
        {"a DINT global counted down", "X", "X := X - 1;", 42, 41},
        {"a DINT global plus an INT literal", "X", "X := X + INT#3;", 42, 45},
        {"a DINT global plus another", "X", "X := X + K;", 42, 49},
        {"a DINT program variable counted up", "MAIN.V", "V := V + 1;\nCOPY := V;", 42, 43},
        {"an INT global counted up", "N", "N := N + 1;", 500, 501},
        {"an INT global counted down", "N", "N := N - SINT#2;", 500, 498},
        {"a DWORD global counted up", "W", "W := W + 1;", 42, 43},
    };
    for (const Row& row : rows) {
        for (const bool marked : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (marked ? ", forced" : ", not forced"));
            const Case c{row.what, "VAR_GLOBAL X : DINT; FLAG : BOOL; BT : BIT; COPY : DINT; N : INT; W : DWORD; K : DINT := 7; END_VAR",
                         {{"PROGRAM MAIN VAR V : DINT; END_VAR", row.body}}, 1, {}};
            StCaseProject project;
            const QString forced = QString::fromUtf8(row.forced);
            ASSERT_TRUE(project.build(c, QStringLiteral("Standard.vlk"), false,
                                      [&](CStation* station) {
                                          CBaseDB* v = modelVariable(station, forced);
                                          ASSERT_NE(v, nullptr);
                                          v->SetNeedForce(true);
                                      }))
                << project.errors.join('\n').toStdString();
            CStation* station = project.builder.station();
            vp::Layout::Location where;
            ASSERT_TRUE(station->DataLayout().locate(forced, where));
            const quint32 markAt = where.dataOffset + station->DataLayout().totalSize();
            linktest::Runner run;
            ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
            // The forced value and its mark, as the online layer writes them.
            if (where.size == 4)
                run.put<qint32>(where.dataOffset, qint32(row.forcedValue));
            else if (where.size == 2)
                run.put<qint16>(where.dataOffset, qint16(row.forcedValue));
            else
                run.put<quint8>(where.dataOffset, quint8(row.forcedValue));
            run.put<quint8>(markAt, marked ? 0xFF : 0);
            ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
            EXPECT_EQ(valueOf(run, station, row.forced), marked ? row.forcedValue : row.assigned);
            if (forced == QLatin1String("MAIN.V"))
                EXPECT_EQ(valueOf(run, station, "COPY"), marked ? row.forcedValue : row.assigned);
        }
    }
}

// What the code generator refuses reaches the compile's messages as the
// POU's error, with its number and text: a frame above 64 KiB is a stack
// overflow (3302), an expression nested deeper than the generator follows
// is an internal error naming the POU (3300 with the text of 3366).
TEST(StRun, GeneratorLimitsAreReportedWithTheirMessages)
{
    std::string deep = "X := X";
    for (int i = 0; i < vp::xcg::kMaxNesting + 10; ++i)
        deep += " + 1";
    deep += ";";
    const struct {
        const char* what;
        std::vector<Pou> pous;
        int index;
        const char* text;
    } rows[] = {
        {"a function's frame above 64 KiB",
         {{"FUNCTION BIG : DINT VAR_INPUT I : DINT; END_VAR VAR A : ARRAY[0..20000] OF DINT; END_VAR",
           "A[I] := 1;\nBIG := A[0];"},
          {"PROGRAM MAIN", "X := BIG(1);"}},
         3302, "栈溢出"},
        {"an expression nested too deep",
         {{"PROGRAM MAIN", deep.c_str()}},
         3300,
         "在编译'MAIN'时，发生一个软件内部错误，请试着简化'MAIN'中的复杂语句后再次编译；如果该问题仍然存在，请联系厂商解决！"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StCaseProject project;
        EXPECT_FALSE(project.build(Case{row.what, "VAR_GLOBAL X : DINT; END_VAR", row.pous, 1, {}}));
        ASSERT_EQ(project.errors.size(), 2) << project.errors.join('\n').toStdString();
        EXPECT_EQ(project.errorIndexes.at(0), row.index);
        EXPECT_EQ(project.errors.at(0), QString::fromUtf8(row.text));
        EXPECT_EQ(project.errors.at(1), QStringLiteral("编译完成：Demo - 1错误，0警告"));
        EXPECT_TRUE(project.cpl.LastBootFile().isEmpty());
    }
}

// A library document compiles its POUs into objects but links nothing: no
// boot file, no memory image, no output next to the document, and the
// output queries say so.
TEST(StRun, LibraryDocumentCompilesButLinksNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StCaseProject project;
    project.builder.project(QStringLiteral("Demo"), vp::ProjectType::Library);
    CAppGlobalFunc::SetProjectFilePath(dir.path() + QStringLiteral("/Demo.vpk"));
    ASSERT_TRUE(project.libs.AddLib({QStringLiteral("Standard.vlk")}));
    ASSERT_TRUE(project.addST({"FUNCTION_BLOCK ACC VAR_INPUT IN : DINT; END_VAR VAR_OUTPUT SUM : DINT; END_VAR",
                               "SUM := SUM + TWICE(IN);"}));
    ASSERT_TRUE(project.addST({"FUNCTION TWICE : DINT VAR_INPUT V : DINT; END_VAR", "TWICE := V * 2;"}));
    CStation* station = project.builder.station();
    const bool ok = project.cpl.CPLProjectCompile(station, 0, true);
    project.builder.project(QStringLiteral("Demo"));
    CAppGlobalFunc::SetProjectFilePath(QString());
    ASSERT_TRUE(ok) << project.errors.join('\n').toStdString();
    EXPECT_TRUE(project.errors.isEmpty()) << project.errors.join('\n').toStdString();
    for (const char* name : {"ACC", "TWICE"}) {
        CPOU* pou = station->POUs().Lookup(QString::fromUtf8(name));
        ASSERT_NE(pou, nullptr) << name;
        EXPECT_FALSE(pou->GetX86ObjMemFile()->isEmpty()) << name;
    }
    EXPECT_TRUE(project.cpl.LastBootFile().isEmpty());
    EXPECT_EQ(project.cpl.CPLGetTmpMemFile(), 0);
    EXPECT_FALSE(project.cpl.CPLGetDiskFile(station, vp::CplTarget::Either));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << QDir(dir.path()).entryList().join(' ').toStdString();
}

// A user function with outputs, called from ST: the call names the inputs
// and in-outs, each output goes to a scratch place of the calling POU's
// frame. The function writes its outputs and reads them back through the
// addresses it gets (inputs, in-outs, outputs, the STRING result last), so
// its result shows where they went; the in-out reaches its variable, and
// nothing beside the call's places changes.
TEST(StRun, UserFunctionOutputsGoToTheCallersScratch)
{
    const char* split =
        "FUNCTION SPLIT : DINT VAR_INPUT V : DINT; END_VAR VAR_IN_OUT TOTAL : DINT; END_VAR"
        " VAR_OUTPUT HI : DINT; LO : DINT; END_VAR";
    const char* splitBody = "HI := V / 100;\nLO := V MOD 100;\nTOTAL := TOTAL + HI;\nSPLIT := HI * 1000 + LO;";
    const char* label =
        "FUNCTION LABEL : STRING(10) VAR_INPUT N : INT; END_VAR VAR_OUTPUT WIDTH : INT; END_VAR";
    const char* labelBody = "WIDTH := N * 2;\nLABEL := CONCAT('n=', INT_TO_STRING(WIDTH));";
    const struct {
        const char* what;
        std::vector<Pou> pous;
        std::vector<Expect> expect;
        const char* text;  // expected in S, when set
    } rows[] = {
        {"from a program, twice in one statement",
         {{split, splitBody}, {"PROGRAM MAIN", "R := SPLIT(1234, SUM) + SPLIT(567, SUM);"}},
         {{"R", 12034 + 5067}, {"SUM", 17}, {"GUARD", 77}}},
        {"from a function block",
         {{split, splitBody},
          {"FUNCTION_BLOCK USER VAR_OUTPUT Q : DINT; END_VAR VAR K : DINT := 3; END_VAR", "Q := SPLIT(4321, SUM) + K;"},
          {"PROGRAM MAIN VAR U1 : USER; END_VAR", "U1();\nR := U1.Q;"}},
         {{"R", 43021 + 3}, {"SUM", 43}, {"GUARD", 77}}},
        {"from another function",
         {{split, splitBody},
          {"FUNCTION OUTER : DINT VAR_INPUT X : DINT; END_VAR VAR T : DINT := 5; END_VAR",
           "OUTER := SPLIT(X, T) + T;"},
          {"PROGRAM MAIN", "R := OUTER(250);"}},
         {{"R", 2050 + 7}, {"SUM", 0}, {"GUARD", 77}}},
        {"a STRING function with an output",
         {{label, labelBody}, {"PROGRAM MAIN", "S := LABEL(21);"}},
         {{"GUARD", 77}},
         "n=42"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Case c{row.what, "VAR_GLOBAL R : DINT; SUM : DINT; S : STRING(10); GUARD : DINT := 77; END_VAR",
                     row.pous, 1, row.expect};
        StCaseProject project;
        ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
        linktest::Runner run;
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        for (const Expect& e : c.expect)
            EXPECT_EQ(valueOf(run, project.builder.station(), e.variable), e.value) << e.variable;
        if (row.text)
            EXPECT_STREQ(run.text(offsetOf(project.builder.station(), "S")), row.text);
    }
}

// BIT outputs of a function block share a byte, and so do their force
// marks: a forced BIT keeps its value while the BITs beside it, forceable
// but not forced, follow the block's assignments, also bit 0 of the byte.
TEST(StRun, ForcedBitMemberLeavesItsNeighbourFree)
{
    const Case c{"bit members",
                 "",
                 {{"FUNCTION_BLOCK BF VAR_OUTPUT Q0 : BIT; Q1 : BIT; Q2 : BIT; END_VAR", "Q0 := TRUE;\nQ1 := FALSE;\nQ2 := TRUE;"},
                  {"PROGRAM MAIN VAR B1 : BF; END_VAR", "B1();"}},
                 1,
                 {}};
    for (const char* forced : {"Q1", "Q0"}) {
        SCOPED_TRACE(forced);
        StCaseProject project;
        ASSERT_TRUE(project.build(c, QStringLiteral("Standard.vlk"), false,
                                  [&](CStation* station) {
                                      CPOU* bf = station->POUs().Lookup(QStringLiteral("BF"));
                                      ASSERT_NE(bf, nullptr);
                                      // All three can be forced: each assignment has its guard.
                                      for (CBaseDB* q : bf->GetLocalVarContainer()->m_outputs)
                                          q->SetNeedForce(true);
                                  }))
            << project.errors.join('\n').toStdString();
        CStation* station = project.builder.station();
        const std::string member = std::string("MAIN.B1.") + forced;
        vp::Layout::Location where;
        ASSERT_TRUE(station->DataLayout().locate(QString::fromStdString(member), where));
        ASSERT_GE(where.bit, 0);
        linktest::Runner run;
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        // Forced to the opposite of what the block assigns.
        const bool forcedValue = std::string(forced) == "Q1";
        const quint8 bit = quint8(1u << where.bit);
        run.put<quint8>(where.dataOffset, forcedValue ? bit : 0);
        run.put<quint8>(where.dataOffset + station->DataLayout().totalSize(), bit);
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        EXPECT_EQ(valueOf(run, station, member.c_str()), forcedValue ? 1 : 0);
        for (const char* other : {"Q0", "Q1", "Q2"}) {
            if (std::string(other) == forced)
                continue;
            EXPECT_EQ(valueOf(run, station, (std::string("MAIN.B1.") + other).c_str()), std::string(other) == "Q1" ? 0 : 1)
                << other;
        }
    }
}

// Declared values written with underscores between digits, based or not,
// are the values the program starts with, and equal the same literals of a
// body.
TEST(StRun, UnderscoredDeclaredValuesAreTheStartValues)
{
    const Case c{"underscores",
                 "VAR_GLOBAL MX : DWORD := 16#FFFF_FFFF; B8 : BYTE := 2#1000_0001; O8 : BYTE := 8#7_7;"
                 " K : DINT := -1_000; R : REAL := 1_000.25; OK : BOOL; END_VAR",
                 {{"PROGRAM MAIN",
                   "OK := MX = 16#FFFF_FFFF AND B8 = 2#1000_0001 AND O8 = 8#7_7 AND K = -1_000;"}},
                 1, {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
    CStation* station = project.builder.station();
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    EXPECT_EQ(run.at<quint32>(offsetOf(station, "MX")), 0xFFFFFFFFu);
    EXPECT_EQ(run.at<quint8>(offsetOf(station, "B8")), 0x81);
    EXPECT_EQ(run.at<quint8>(offsetOf(station, "O8")), 077);
    EXPECT_EQ(run.at<qint32>(offsetOf(station, "K")), -1000);
    EXPECT_FLOAT_EQ(run.at<float>(offsetOf(station, "R")), 1000.25f);
    EXPECT_EQ(valueOf(run, station, "OK"), 1);
}

// A function block's in-outs are passed by reference: what the block does
// to one it does to the caller's variable, for every kind of type, each
// call (also passed on to another block's in-out), and the variables
// beside the caller's, beside the instance and beside the slot keep their
// values (an array in-out was once copied whole over what follows the slot).
TEST(StRun, FunctionBlockInOutsReachTheCallersVariables)
{
    struct Row {
        const char* what;
        const char* type;     // of the in-out and of the caller's variable V
        const char* init;     // V's declared value
        const char* body;     // the block's body, on X
        int cycles;
        std::function<void(const linktest::Runner&, CStation*)> check;
    };
    auto offset = [](CStation* station, const char* name) { return offsetOf(station, name); };
    const std::vector<Row> rows = {
        {"INT", "INT", " := 5", "X := X + 1;", 3,
         [&](const linktest::Runner& run, CStation* st) { EXPECT_EQ(run.at<qint16>(offset(st, "V")), 8); }},
        {"BOOL", "BOOL", "", "X := NOT X;", 3,
         [&](const linktest::Runner& run, CStation* st) { EXPECT_EQ(run.at<quint8>(offset(st, "V")), 1); }},
        {"REAL", "REAL", " := 1.5", "X := X * 2.0;", 2,
         [&](const linktest::Runner& run, CStation* st) { EXPECT_FLOAT_EQ(run.at<float>(offset(st, "V")), 6.0f); }},
        {"STRING", "STRING(20)", " := 'a'", "X := CONCAT(X, 'b');", 2,
         [&](const linktest::Runner& run, CStation* st) { EXPECT_STREQ(run.text(offset(st, "V")), "abb"); }},
        {"a structure", "PT", "", "X.A := X.A + 1;\nX.B := X.B + 0.5;", 2,
         [&](const linktest::Runner& run, CStation* st) {
             EXPECT_EQ(run.at<qint16>(offset(st, "V.A")), 2);
             EXPECT_FLOAT_EQ(run.at<float>(offset(st, "V.B")), 1.0f);
         }},
        {"an array of 100 REAL", "ARRAY[0..99] OF REAL", "",
         "FOR I := 0 TO 99 DO\nX[I] := X[I] + INT_TO_REAL(I);\nEND_FOR;", 2,
         [&](const linktest::Runner& run, CStation* st) {
             EXPECT_FLOAT_EQ(run.at<float>(offset(st, "V[0]")), 0.0f);
             EXPECT_FLOAT_EQ(run.at<float>(offset(st, "V[1]")), 2.0f);
             EXPECT_FLOAT_EQ(run.at<float>(offset(st, "V[99]")), 198.0f);
         }},
    };
    for (const Row& row : rows) {
        for (const bool through : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (through ? ", passed on by another block" : ""));
            const std::string globals = std::string("VAR_GLOBAL BEFORE : DINT := 11; V : ") + row.type + row.init +
                                        "; AFTER : DINT := 22; END_VAR";
            const std::string inner = std::string("FUNCTION_BLOCK BUMP VAR_INPUT K : DINT; END_VAR VAR_IN_OUT X : ") +
                                      row.type + "; END_VAR VAR I : INT; END_VAR VAR_OUTPUT Q : DINT; END_VAR";
            const std::string innerBody = std::string(row.body) + "\nQ := K;";
            const std::string outer = std::string("FUNCTION_BLOCK PASS VAR_IN_OUT X : ") + row.type +
                                      "; END_VAR VAR B : BUMP; END_VAR VAR_OUTPUT Q : DINT; END_VAR";
            std::vector<Pou> pous = {{inner.c_str(), innerBody.c_str()}};
            if (through) {
                pous.push_back({outer.c_str(), "B(K := 44, X := X);\nQ := B.Q;"});
                pous.push_back({"PROGRAM MAIN VAR B : PASS; NEXT : DINT := 33; END_VAR", "B(X := V);"});
            } else {
                pous.push_back({"PROGRAM MAIN VAR B : BUMP; NEXT : DINT := 33; END_VAR", "B(K := 44, X := V);"});
            }
            const Case c{row.what, globals.c_str(), pous, row.cycles, {},
                         10, false, false, 0, "TYPE PT : STRUCT A : INT; B : REAL; END_STRUCT END_TYPE"};
            StCaseProject project;
            ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
            CStation* station = project.builder.station();
            linktest::Runner run;
            ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
            for (int i = 0; i < row.cycles; ++i)
                ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, quint32(10 * i))) << run.error;
            row.check(run, station);
            EXPECT_EQ(valueOf(run, station, "BEFORE"), 11);
            EXPECT_EQ(valueOf(run, station, "AFTER"), 22);
            EXPECT_EQ(valueOf(run, station, "MAIN.NEXT"), 33);
            EXPECT_EQ(valueOf(run, station, "MAIN.B.Q"), 44);
        }
    }
}

// An in-out takes the address of a variable: a literal or an expression
// passed to a block's in-out is refused at its line; a variable, an element
// and a member are taken.
TEST(StRun, FunctionBlockInOutWantsAVariable)
{
    const char* bump = "FUNCTION_BLOCK BUMP VAR_IN_OUT X : INT; END_VAR";
    const struct {
        const char* what;
        const char* body;
        int line;  // of the refusal; 0: compiles
    } rows[] = {
        {"a literal", "N := 1;\nB(X := 5);", 2},
        {"an expression", "N := 1;\nN := 2;\nB(X := N + 1);", 3},
        {"a function's result", "B(X := ABS(N));", 1},
        {"a constant", "B(X := LIMIT_N);", 1},
        {"a variable, an element, a member", "B(X := N);\nB(X := A[1]);\nB(X := S.A);", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Case c{row.what,
                     "VAR_GLOBAL N : INT; A : ARRAY[0..3] OF INT; S : PT; END_VAR "
                     "VAR_GLOBAL CONSTANT LIMIT_N : INT := 3; END_VAR",
                     {{bump, "X := X + 1;"}, {"PROGRAM MAIN VAR B : BUMP; END_VAR", row.body}},
                     1, {}, 10, false, false, 0, "TYPE PT : STRUCT A : INT; B : REAL; END_STRUCT END_TYPE"};
        StCaseProject project;
        const bool built = project.build(c);
        if (row.line == 0) {
            EXPECT_TRUE(built) << project.errors.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(built);
        ASSERT_GE(project.errors.size(), 2) << project.errors.join('\n').toStdString();
        EXPECT_EQ(project.errorIndexes.at(0), 2502);
        EXPECT_TRUE(project.errors.at(0).contains(QStringLiteral("函数'in_out'参数不能为只读数据")))
            << project.errors.at(0).toStdString();
        EXPECT_EQ(project.errorRows.at(0), row.line);
    }
}

// A block's in-out is the caller's variable only inside the block's call:
// read or written through the instance anywhere else (an element, a member,
// its address, through a program's instance) it is refused at its line
// with the recogniser's "无效数据" text, as a temporary of another program
// is. Bound in the call, the same blocks compile and run: the inner block
// reads and writes the caller's array, its output reaches the outer
// block's, and the statements after the calls run.
TEST(StRun, FunctionBlockInOutIsReachedOnlyInItsCall)
{
    const char* types = "TYPE REC : STRUCT A : INT; B : REAL; END_STRUCT END_TYPE";
    const Pou sumUp{"FUNCTION_BLOCK SUMUP VAR_IN_OUT PT : ARRAY[1..3] OF INT; R : REC; X : INT; END_VAR "
                    "VAR_OUTPUT S : INT; END_VAR",
                    "S := PT[1] + PT[2] + PT[3] + R.A + X;\nPT[1] := PT[1] + 1;"};
    const char* outer = "FUNCTION_BLOCK OUTER VAR_IN_OUT PT : ARRAY[1..3] OF INT; END_VAR "
                        "VAR_OUTPUT TOTAL : INT; END_VAR VAR NB : SUMUP; R : REC; X : INT; P : POINTER TO INT; END_VAR";
    const struct {
        const char* what;
        const char* body;  // of OUTER
        std::vector<std::pair<int, const char*>> refused;  // line, path
    } rows[] = {
        {"set and read back outside the call",
         "NB.PT := PT;\nNB(R := R, X := X);\nPT := NB.PT;\nTOTAL := NB.S;", {{1, "NB.PT"}, {3, "NB.PT"}}},
        {"an element read", "NB(PT := PT, R := R, X := X);\nTOTAL := NB.PT[2];", {{2, "NB.PT"}}},
        {"an element written", "NB.PT[1] := 5;\nNB(PT := PT, R := R, X := X);", {{1, "NB.PT"}}},
        {"a member of a structure in-out", "NB(PT := PT, R := R, X := X);\nX := NB.R.A;", {{2, "NB.R"}}},
        {"a scalar in-out", "X := 1;\nNB.X := X;", {{2, "NB.X"}}},
        {"its address", "P := ADR(NB.X);", {{1, "NB.X"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Case c{row.what, "", {sumUp, {outer, row.body}, {"PROGRAM MAIN VAR A : ARRAY[1..3] OF INT; O : OUTER; END_VAR", "O(PT := A);"}},
                     1, {}, 10, false, false, 0, types};
        StCaseProject project;
        EXPECT_FALSE(project.build(c));
        QList<std::pair<int, QString>> seen;
        for (int i = 0; i < project.errorIndexes.size(); ++i)
            if (project.errorIndexes.at(i) == 2501)
                seen << std::make_pair(project.errorRows.at(i), project.errors.at(i));
        ASSERT_EQ(seen.size(), int(row.refused.size())) << project.errors.join('\n').toStdString();
        for (size_t i = 0; i < row.refused.size(); ++i) {
            EXPECT_EQ(seen.at(int(i)).first, row.refused[i].first);
            EXPECT_TRUE(seen.at(int(i)).second.contains(QStringLiteral("无效数据'%1'").arg(QLatin1String(row.refused[i].second))))
                << seen.at(int(i)).second.toStdString();
        }
        EXPECT_EQ(project.errorPositions.value(0).GetPOUName(), QStringLiteral("OUTER"));
    }

    // From a program, through a program-qualified instance path.
    {
        const Case c{"program path", "", {sumUp, {outer, "NB(PT := PT, R := R, X := X);\nTOTAL := NB.S;"},
                                           {"PROGRAM MAIN VAR A : ARRAY[1..3] OF INT; O : OUTER; N : INT; END_VAR",
                                            "O(PT := A);"},
                                           {"PROGRAM OTHER VAR N : INT; END_VAR", "N := MAIN.O.NB.X;"}},
                     1, {}, 10, false, false, 0, types};
        StCaseProject project;
        EXPECT_FALSE(project.build(c));
        ASSERT_FALSE(project.errors.isEmpty());
        EXPECT_EQ(project.errorIndexes.at(0), 2501);
        EXPECT_EQ(project.errorRows.at(0), 1);
        EXPECT_TRUE(project.errors.at(0).contains(QStringLiteral("无效数据'MAIN.O.NB.X'"))) << project.errors.at(0).toStdString();
    }

    // Bound in the calls: compiled and run.
    const Case bound{"bound in the call", "VAR_GLOBAL A : ARRAY[1..3] OF INT; T : INT; AFTER : INT; END_VAR",
                     {sumUp,
                      {outer, "R.A := 10;\nX := 100;\nNB(PT := PT, R := R, X := X);\nTOTAL := NB.S;"},
                      {"PROGRAM MAIN VAR O : OUTER; END_VAR", "O(PT := A);\nT := O.TOTAL;\nAFTER := AFTER + 1;"}},
                     3, {}, 10, false, false, 0, types};
    StCaseProject project;
    ASSERT_TRUE(project.build(bound)) << project.errors.join('\n').toStdString();
    CStation* station = project.builder.station();
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    const quint32 a = offsetOf(station, "A");
    run.put<qint16>(a, 1);
    run.put<qint16>(a + 2, 2);
    run.put<qint16>(a + 4, 3);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, quint32(10 * (cycle - 1)))) << run.error;
        // A[1] grows by one a cycle: cycle n sums n + 2 + 3 and the 110 of R.A and X.
        EXPECT_EQ(valueOf(run, station, "T"), cycle + 5 + 110) << cycle;
        EXPECT_EQ(valueOf(run, station, "A[1]"), cycle + 1) << cycle;
        EXPECT_EQ(valueOf(run, station, "A[3]"), 3) << cycle;
        EXPECT_EQ(valueOf(run, station, "AFTER"), cycle) << cycle;
        EXPECT_EQ(valueOf(run, station, "MAIN.O.TOTAL"), cycle + 5 + 110) << cycle;
    }
}

// A forced variable passed to an in-out keeps its value: the block's
// assignment through the in-out tests the mark of the caller's variable.
TEST(StRun, ForcedVariableKeepsItsValueThroughAnInOut)
{
    const Case c{"forced through an in-out", "VAR_GLOBAL V : INT; W : INT; END_VAR",
                 {{"FUNCTION_BLOCK BUMP VAR_IN_OUT X : INT; END_VAR", "X := X + 1;"},
                  {"PROGRAM MAIN VAR B : BUMP; C : BUMP; END_VAR", "B(X := V);\nC(X := W);"}},
                 1, {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c, QStringLiteral("Standard.vlk"), false,
                              [&](CStation* station) {
                                  CPOU* bump = station->POUs().Lookup(QStringLiteral("BUMP"));
                                  ASSERT_NE(bump, nullptr);
                                  bump->GetLocalVarContainer()->m_inOuts.first()->SetNeedForce(true);
                              }))
        << project.errors.join('\n').toStdString();
    CStation* station = project.builder.station();
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    const quint32 v = offsetOf(station, "V");
    run.put<qint16>(v, 500);
    run.put<quint8>(v + station->DataLayout().totalSize(), 1);  // V's force mark
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, 10)) << run.error;
    EXPECT_EQ(valueOf(run, station, "V"), 500);
    EXPECT_EQ(valueOf(run, station, "W"), 2);
}

// STRING function results reach the caller, CONCAT results are bounded by
// the destination; the empty constant empties a STRING and is an argument.
TEST(StRun, StringResultsReachTheirDestination)
{
    const Case c{"strings",
                 "VAR_GLOBAL S : STRING(10); T : STRING(20); N : INT; E : STRING(10) := 'xy'; F : STRING := 'zw'; "
                 "END_VAR",
                 {{"FUNCTION GREET : STRING(10) VAR_INPUT W : STRING(10); END_VAR",
                   "GREET := CONCAT('hi ', W);\nRETURN;"},
                  {"PROGRAM MAIN",
                   "S := GREET('you');\nT := CONCAT(S, '0123456789abcdef');\nN := LEN(T);\nE := '';\nF := GREET('');"}},
                 1, {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    EXPECT_STREQ(run.text(offsetOf(project.builder.station(), "S")), "hi you");
    EXPECT_STREQ(run.text(offsetOf(project.builder.station(), "T")), "hi you0123456789abcd");
    EXPECT_EQ(valueOf(run, project.builder.station(), "N"), 20);
    EXPECT_STREQ(run.text(offsetOf(project.builder.station(), "E")), "");
    EXPECT_STREQ(run.text(offsetOf(project.builder.station(), "F")), "hi ");
}

// The controller's own blocks as the shipped standard library declares
// them: every member at the byte the runtime reads and writes, and each
// instance at least as large as the runtime's native entry says.
TEST(StRun, ShippedCustomerBlocksHaveTheRuntimeLayout)
{
    const struct {
        const char* fb;
        const char* offsets;
    } rows[] = {
        {"GetComModuleVern", "Done:0 Execute:2 Slot:3 Success:4 ErrCode:5"},
        {"SetModuleSN", "Done:0 Execute:2 Slot:3 Offset:4 Len:8 Success:9 ErrCode:10"},
        {"CheckLED", "Done:0 Execute:2 Slot:3 Mode:4 Success:6 Error:7"},
        {"StopClearWDG", "Done:0 Execute:2 Slot:3 Success:4"},
        {"GetCpuVern", "Done:0 Execute:2 Success:3 Error:4 RtsVern:8 BootVern:20"},
        {"MOVE_BLOCK", "Src:0 Count:4 Dst:8 Unit:12 Done:13 Error:14"},
        {"RAND", "Started:0 Value:2 LastDraw:4 PeriodInForce:8 Enable:12 Seed:14 Period:16 Valid:20 State:22"},
    };
    QString instances;
    for (const auto& row : rows)
        instances += QStringLiteral("I_%1 : %1; ").arg(QString::fromLatin1(row.fb));
    const std::string declaration = "PROGRAM MAIN VAR " + instances.toStdString() + "END_VAR";
    const Case c{"instances", "", {{declaration.c_str(), "I_RAND(Enable := FALSE);"}}, 0, {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fb);
        for (const QString& pair : QString::fromLatin1(row.offsets).split(QLatin1Char(' '))) {
            const QStringList p = pair.split(QLatin1Char(':'));
            EXPECT_EQ(vp::Layout::dirMemberOffset(QString::fromLatin1(row.fb), p.at(0)), p.at(1).toInt())
                << p.at(0).toStdString();
        }
        const int native = plc::isa::findNative(row.fb);
        ASSERT_GE(native, 0);
        const plc::isa::NativeSignature& sig = plc::isa::nativeSignatures()[size_t(native)];
        ASSERT_EQ(sig.args.size(), 1u);
        EXPECT_GE(vp::Layout::typeSize(QString::fromLatin1(row.fb)), int(sig.args[0].size));
    }
}

// The back end's code for one small ST program, byte for byte as plcdis
// lists it: a change of the generated code shows as a diff of the listing.
// The fixture is edited by hand after checking the new code.
TEST(StRun, GoldenListingOfASmallProgram)
{
    const Case c{"listing", "VAR_GLOBAL DONE : BOOL; END_VAR",
                 {{"PROGRAM MAIN VAR T1 : TON; N : INT; END_VAR",
                   "N := N + 1;\nIF N > 10 THEN N := 0; END_IF;\nT1(IN := N > 5, PT := T#20ms);\nDONE := T1.Q;"}},
                 1,
                 {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
    CPOU* main = project.builder.station()->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    const QByteArray& object = main->GetX86ObjMemFile()->bytes();
    const std::string listing = plc::pasm::disassembleObject(plc::isa::Bytes(object.begin(), object.end()));
    std::ifstream in(std::string(VP_TEST_SOURCE_DIR) + "/data/main_st.dis", std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(listing, golden);
}

// The SFC library's action control, one case per qualifier group, compiled
// from the library's source with the project: inputs per cycle, Q per cycle
// (10 ms of task time a cycle, T = 30 ms).
TEST(StRun, ActionControlFollowsItsQualifiers)
{
    struct Step {
        std::map<std::string, bool> inputs;
        bool q;
    };
    struct QualifierCase {
        const char* what;
        std::vector<Step> steps;
    };
    const QualifierCase cases[] = {
        {"N: active while its step is", {{{{"GN", true}}, true}, {{{"GN", true}}, true}, {{{"GN", false}}, false}}},
        {"S and R: stored until reset",
         {{{{"GS", true}}, true}, {{{"GS", false}}, true}, {{{"GR", true}}, false}, {{{"GR", false}}, false}}},
        {"P: one cycle on the rising edge", {{{{"GP", true}}, true}, {{{"GP", true}}, false}, {{{"GP", true}}, false}}},
        {"L: limited to T",
         {{{{"GL", true}}, true}, {{}, true}, {{}, true}, {{}, false}, {{{"GL", false}}, false}}},
        {"D: delayed by T", {{{{"GD", true}}, false}, {{}, false}, {{}, false}, {{}, true}, {{{"GD", false}}, false}}},
    };
    const Case project{"action control",
                       "VAR_GLOBAL GN : BOOL; GS : BOOL; GR : BOOL; GP : BOOL; GL : BOOL; GD : BOOL; GQ : BOOL; END_VAR",
                       {{"PROGRAM MAIN VAR AC : SFCActionControlBlock; END_VAR",
                         "AC(N := GN, S0 := GS, R0 := GR, P := GP, L := GL, D := GD, T := T#30ms);\nGQ := AC.Q;"}},
                       0,
                       {}};
    for (const QualifierCase& c : cases) {
        SCOPED_TRACE(c.what);
        StCaseProject p;
        ASSERT_TRUE(p.build(project, QStringLiteral("IEC SFC Functions.vlk"))) << p.errors.join('\n').toStdString();
        linktest::Runner run;
        ASSERT_TRUE(run.load(p.cpl.LastBootFile(), p.cpl.LastLinkMap())) << run.error;
        CStation* station = p.builder.station();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            for (const auto& [name, value] : c.steps[i].inputs)
                run.put<quint8>(offsetOf(station, name.c_str()), value ? 1 : 0);
            ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, uint32_t(10 * i))) << run.error;
            EXPECT_EQ(valueOf(run, station, "GQ"), c.steps[i].q ? 1 : 0) << "cycle " << i;
        }
    }
}

// The real SoftPlcHost boots a compiled boot file from its flash folder and
// runs it: a counter read through the place the symbol file gives keeps
// increasing, under the identity the symbol file carries.
class CompiledBoot : public simtest::HostTest {
protected:
    // Builds the project, boots its boot file from the flash folder, logs
    // in and defines the list of the named globals (4 bytes each) under the
    // identity of the symbol file.
    void boot(const Case& c, const std::vector<std::string>& names, simtest::SimClient& client)
    {
        StCaseProject project;
        ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
        bootCompiled(project, names, client);
    }

    // The same for a project compiled already.
    void bootCompiled(StCaseProject& project, const std::vector<std::string>& names, simtest::SimClient& client)
    {
        const QByteArray bootFile = project.cpl.LastBootFile();
        plc::isa::SymbolFile sdb;
        std::string why;
        ASSERT_TRUE(plc::isa::readSymbolFile(linktest::bytesOf(project.cpl.LastSymbolFile()), sdb, &why)) << why;
        std::vector<plc::isa::Bytes> descriptors;
        for (const std::string& name : names) {
            const plc::isa::SdbVariable* found = nullptr;
            for (const plc::isa::SdbVariable& v : sdb.variables)
                if (v.name == name)
                    found = &v;
            ASSERT_NE(found, nullptr) << name;
            descriptors.push_back(simtest::dataAreaDesc(found->area, found->offset, 4));
        }
        std::filesystem::create_directories(m_sim.flashRoot() + "/custom");
        {
            std::ofstream out(m_sim.flashRoot() + "/custom/DEFAULT.PRG", std::ios::binary);
            out.write(bootFile.constData(), bootFile.size());
        }
        startAndLogin(client);
        ASSERT_TRUE(m_sim.waitForLog("...Boot project loaded\n")) << m_sim.log();
        EXPECT_EQ(m_sim.countInLog("load DEFAULT.PRG error!"), 0u) << m_sim.log();
        ASSERT_EQ(simtest::defineList(client, descriptors, simtest::le32(sdb.identity)), 0);
    }
};

TEST_F(CompiledBoot, SoftPlcHostBootsACompiledBootFile)
{
    const Case c{"counter", "VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}, 0, {}};
    simtest::SimClient client;
    ASSERT_NO_FATAL_FAILURE(boot(c, {"C"}, client));
    const int64_t first = simtest::readValue(simtest::readList(client, {4}), 0);
    ASSERT_GE(first, 0) << m_sim.log();
    EXPECT_TRUE(simtest::waitUntil(
        [&] { return simtest::readValue(simtest::readList(client, {4}), 0) >= first + 10; }))
        << m_sim.log();
}

// Two cyclic tasks toggle their own BIT of one shared byte (bit 0, which
// has no bit tag, and bit 1) 100,000 times each, each counting the times it
// found its bit not as it had left it; a third task counts the toggles of
// both. A BIT store used to read, change and write the whole byte, so a
// store of bit 0 could put back the old bit 1 the other task had just
// changed (three runs of four lost 1 to 1,179 toggles of bit 1). Now every
// BIT store is one atomic operation on the byte, and no toggle is lost.
TEST_F(CompiledBoot, NeighbouringBitsOfTwoTasksLoseNoStore)
{
    const char* types = "TYPE FLAGS : STRUCT B0 : BIT; B1 : BIT; B2 : BIT; END_STRUCT END_TYPE";
    const char* globals = "VAR_GLOBAL F : FLAGS; MA : BIT; MB : BIT; NA : DINT; NB : DINT; LOSTA : DINT; LOSTB : DINT;"
                          " TOTAL : DINT; END_VAR";
    auto toggler = [](const char* bit, const char* mine, const char* n, const char* lost) {
        return QStringLiteral("IF %3 < 100000 THEN\n"
                              "  FOR K := 1 TO 10000 DO\n"
                              "    IF F.%1 <> %2 THEN %4 := %4 + 1; END_IF;\n"
                              "    %2 := NOT %2;\n"
                              "    F.%1 := %2;\n"
                              "  END_FOR;\n"
                              "  %3 := %3 + 10000;\n"
                              "END_IF;")
            .arg(QString::fromUtf8(bit), QString::fromUtf8(mine), QString::fromUtf8(n), QString::fromUtf8(lost));
    };
    StCaseProject project;
    ASSERT_TRUE(project.addLibrary(QStringLiteral("Standard.vlk"))) << project.errors.join('\n').toStdString();
    project.addTypes(QString::fromUtf8(types));
    project.addGlobals(QString::fromUtf8(globals));
    ASSERT_TRUE(project.addPou(QStringLiteral("PROGRAM PA VAR K : DINT; END_VAR"), toggler("B0", "MA", "NA", "LOSTA")));
    ASSERT_TRUE(project.addPou(QStringLiteral("PROGRAM PB VAR K : DINT; END_VAR"), toggler("B1", "MB", "NB", "LOSTB")));
    ASSERT_TRUE(project.addPou(QStringLiteral("PROGRAM PC"), QStringLiteral("TOTAL := NA + NB;")));
    project.addTask(QStringLiteral("TA"), 2000, {QStringLiteral("PA")});
    project.addTask(QStringLiteral("TB"), 2000, {QStringLiteral("PB")});
    project.addTask(QStringLiteral("TC"), 10000, {QStringLiteral("PC")});
    ASSERT_TRUE(project.compile()) << project.errors.join('\n').toStdString();
    vp::Layout::Location b0, b1;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("F.B0"), b0));
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("F.B1"), b1));
    ASSERT_EQ(b0.dataOffset, b1.dataOffset) << "one byte";
    ASSERT_EQ(b0.bit, 0);
    ASSERT_EQ(b1.bit, 1);

    simtest::SimClient client;
    ASSERT_NO_FATAL_FAILURE(bootCompiled(project, {"NA", "NB", "LOSTA", "LOSTB", "TOTAL"}, client));
    std::vector<int64_t> v(5, -1);
    const bool done = simtest::waitUntil(
        [&] {
            const auto r = simtest::readList(client, {4, 4, 4, 4, 4});
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = simtest::readValue(r, i);
            return v[4] >= 200000;
        },
        60000);
    ASSERT_TRUE(done) << ::testing::PrintToString(v) << m_sim.log();
    EXPECT_EQ(v[0], 100000);
    EXPECT_EQ(v[1], 100000);
    EXPECT_EQ(v[2], 0) << "toggles of bit 0 lost";
    EXPECT_EQ(v[3], 0) << "toggles of bit 1 lost";
}

// The controller's own blocks of the standard library run on the runtime's
// implementations: RAND draws from seed 1 at once, the CPU version block
// fills the runtime version and reports the missing boot version, the
// block move copies inside the marker area, and OUTPUT_BIT passes its
// argument through.
TEST_F(CompiledBoot, CustomerBlocksRunOnTheRuntime)
{
    const Case c{"customer blocks",
                 "VAR_GLOBAL R : DINT; VERN : UDINT; VERR : DINT; MOVED : DINT; MERR : DINT; OBIT : DINT;"
                 " SRC AT %MD0 : DINT; DST AT %MD2 : DINT; END_VAR",
                 {{"PROGRAM MAIN VAR R1 : RAND; V1 : GetCpuVern; M1 : MOVE_BLOCK; END_VAR",
                   "R1(Enable := TRUE, Seed := 1, Period := 100000);\nR := WORD_TO_DINT(R1.State);\n"
                   "V1(Execute := TRUE);\nVERN := V1.RtsVern;\nVERR := BOOL_TO_DINT(V1.Error);\n"
                   "SRC := 4711;\nM1(Src := 0, Count := 1, Dst := 8, Unit := 2);\nMOVED := DST;\nMERR := BYTE_TO_DINT(M1.Error);\n"
                   "OBIT := BOOL_TO_DINT(OUTPUT_BIT(TRUE));"}},
                 0,
                 {}};
    simtest::SimClient client;
    ASSERT_NO_FATAL_FAILURE(boot(c, {"R", "VERN", "VERR", "MOVED", "MERR", "OBIT"}, client));
    const std::vector<int64_t> expected = {15902, 0x010009, 1, 4711, 0, 1};
    std::vector<int64_t> seen;
    EXPECT_TRUE(simtest::waitUntil([&] {
        const auto r = simtest::readList(client, std::vector<uint32_t>(expected.size(), 4));
        seen.clear();
        for (size_t i = 0; i < expected.size(); ++i)
            seen.push_back(simtest::readValue(r, i));
        return seen == expected;
    })) << ::testing::PrintToString(seen) << m_sim.log();
}

// A function called as a statement keeps its return type whatever its first
// argument is: a STRING function called with a literal (`MS(5);`) used to be
// typed BOOL, so the call passed no result address and the compile failed.
// Each function adds its argument to its own counter and, for STRING,
// writes a result longer than its argument; nothing beside the counters
// changes.
namespace {
const char* const kStatementCallGlobals =
    "VAR_GLOBAL C1 : DINT; C2 : DINT; C3 : DINT; C4 : DINT; C5 : DINT; C6 : DINT; C7 : DINT; C8 : DINT;"
    " C9 : DINT; CYC : DINT; GUARD : DINT := 77; END_VAR";
struct StatementCallRow {
    const char* what;
    const char* declaration;
    const char* body;
    const char* call;
    const char* counter;
    qint64 perCycle;
};
const StatementCallRow kStatementCallRows[] = {
    {"STRING F(5);", "FUNCTION FS1 : STRING(20) VAR_INPUT N : INT; END_VAR", "FS1 := 'abcdefghijklmnop';\nC1 := C1 + N;",
     "FS1(5);", "C1", 5},
    {"STRING F(m);", "FUNCTION FS2 : STRING(20) VAR_INPUT N : INT; END_VAR", "FS2 := 'abcdefghijklmnop';\nC2 := C2 + N;",
     "FS2(M);", "C2", 3},
    {"STRING F(TRUE);", "FUNCTION FS3 : STRING(20) VAR_INPUT B : BOOL; END_VAR",
     "FS3 := 'abcdefghijklmnop';\nIF B THEN C3 := C3 + 1; END_IF;", "FS3(TRUE);", "C3", 1},
    {"INT F(5);", "FUNCTION FI1 : INT VAR_INPUT N : INT; END_VAR", "FI1 := N * 2;\nC4 := C4 + N;", "FI1(5);", "C4", 5},
    {"INT F(m);", "FUNCTION FI2 : INT VAR_INPUT N : INT; END_VAR", "FI2 := N * 2;\nC5 := C5 + N;", "FI2(M);", "C5", 3},
    {"INT F(TRUE);", "FUNCTION FI3 : INT VAR_INPUT B : BOOL; END_VAR", "FI3 := 1;\nIF B THEN C6 := C6 + 1; END_IF;",
     "FI3(TRUE);", "C6", 1},
    {"BOOL F(5);", "FUNCTION FB1 : BOOL VAR_INPUT N : INT; END_VAR", "FB1 := N > 0;\nC7 := C7 + N;", "FB1(5);", "C7", 5},
    {"BOOL F(m);", "FUNCTION FB2 : BOOL VAR_INPUT N : INT; END_VAR", "FB2 := N > 0;\nC8 := C8 + N;", "FB2(M);", "C8", 3},
    {"BOOL F(TRUE);", "FUNCTION FB3 : BOOL VAR_INPUT B : BOOL; END_VAR", "FB3 := B;\nIF B THEN C9 := C9 + 1; END_IF;",
     "FB3(TRUE);", "C9", 1},
};
}  // namespace

TEST(StRun, FunctionsCalledAsStatementsKeepTheirReturnType)
{
    for (const StatementCallRow& row : kStatementCallRows) {
        SCOPED_TRACE(row.what);
        const Case c{row.what, kStatementCallGlobals,
                     {{row.declaration, row.body}, {"PROGRAM MAIN VAR M : INT := 3; END_VAR", row.call}}, 1, {}};
        StCaseProject project;
        ASSERT_TRUE(project.build(c)) << project.errors.join('\n').toStdString();
        linktest::Runner run;
        ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        CStation* station = project.builder.station();
        EXPECT_EQ(valueOf(run, station, row.counter), 2 * row.perCycle);
        EXPECT_EQ(valueOf(run, station, "GUARD"), 77);
    }
}

// All nine statement calls in one program, run by the real simulator: each
// counter grows by its argument every cycle.
TEST_F(CompiledBoot, FunctionsCalledAsStatementsRunOnTheSimulator)
{
    std::vector<Pou> pous;
    QByteArray calls;
    std::vector<std::string> names;
    for (const StatementCallRow& row : kStatementCallRows) {
        pous.push_back({row.declaration, row.body});
        calls += row.call;
        calls += '\n';
        names.push_back(row.counter);
    }
    calls += "CYC := CYC + 1;";
    names.push_back("CYC");
    names.push_back("GUARD");
    pous.push_back({"PROGRAM MAIN VAR M : INT := 3; END_VAR", calls.constData()});
    const Case c{"statement calls", kStatementCallGlobals, pous, 0, {}};
    simtest::SimClient client;
    ASSERT_NO_FATAL_FAILURE(boot(c, names, client));
    std::vector<int64_t> seen;
    const bool consistent = simtest::waitUntil([&] {
        const auto r = simtest::readList(client, std::vector<uint32_t>(names.size(), 4));
        seen.clear();
        for (size_t i = 0; i < names.size(); ++i)
            seen.push_back(simtest::readValue(r, i));
        const int64_t cycles = seen[names.size() - 2];
        if (cycles < 3 || seen.back() != 77)
            return false;
        for (size_t i = 0; i < std::size(kStatementCallRows); ++i)
            if (seen[i] != cycles * kStatementCallRows[i].perCycle)
                return false;
        return true;
    });
    EXPECT_TRUE(consistent) << ::testing::PrintToString(seen) << m_sim.log();
}

// A debug compile asks for a breakpoint at every statement line of the
// program, records the program's call on the call stack in the task entry
// and around a function call, and checks for a step out before returning.
TEST(StRun, DebugCompileCallsTheDebugFunctions)
{
    const Case c{"debug", "VAR_GLOBAL X : DINT; END_VAR",
                 {{"FUNCTION TWICE : DINT VAR_INPUT V : DINT; END_VAR", "TWICE := V * 2;"},
                  {"PROGRAM MAIN", "X := X + 1;\nX := TWICE(X);"}},
                 1,
                 {}};
    StCaseProject project;
    ASSERT_TRUE(project.build(c, QStringLiteral("Standard.vlk"), true)) << project.errors.join('\n').toStdString();
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    run.recordDebugCalls();
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    EXPECT_EQ(valueOf(run, project.builder.station(), "X"), 2);

    const int main = project.cpl.GetPOUIndex(QStringLiteral("MAIN"));
    const int twice = project.cpl.GetPOUIndex(QStringLiteral("TWICE"));
    auto has = [&](const std::string& prefix) {
        for (const std::string& call : run.debugCalls)
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    std::string all;
    for (const std::string& call : run.debugCalls)
        all += call + "\n";
    EXPECT_TRUE(has("IsActiveBreakPoint(" + std::to_string(main) + ",1)")) << all;
    EXPECT_TRUE(has("IsActiveBreakPoint(" + std::to_string(main) + ",2)")) << all;
    EXPECT_TRUE(has("IsActiveBreakPoint(" + std::to_string(main) + ",-1)")) << all;  // the step-out check
    EXPECT_TRUE(has("OperationCallStack(" + std::to_string(main) + ",-1,")) << all;   // the task entry's record
    EXPECT_TRUE(has("OperationCallStack(" + std::to_string(twice) + ",-1,")) << all;  // the function call's
}

// A variable, instance or POU named like a type, function block, function
// or operator is refused at its declaration: the identifier error with the
// text the declaration dialog gives for a name in use, at the row of the
// table that declares it (the program's group, a POU section, a global
// group), and nothing is compiled.
TEST(StRun, NamesOfTypesBlocksFunctionsAndOperatorsAreRefusedWhereDeclared)
{
    const struct {
        const char* what;
        const char* globals;
        std::vector<Pou> pous;
        const char* text;
        char moduleType;
        const char* module;
        const char* sub;
        int row;
        int kind;
    } rows[] = {
        {"an instance named like its type", "VAR_GLOBAL X : DINT; END_VAR",
         {{"PROGRAM MAIN VAR n : INT; tOn : TON; END_VAR", "tOn(IN := TRUE, PT := T#1s);\nX := 1;"}},
         "变量名“tOn”已被使用！", vp::ModuleType::GroupVar, "MAIN", "tOn", 2, 3},
        {"a variable named like an operator", "VAR_GLOBAL X : DINT; END_VAR",
         {{"PROGRAM MAIN VAR add : INT; END_VAR", "add := 1;\nX := add;"}},
         "变量名“add”已被使用！", vp::ModuleType::GroupVar, "MAIN", "add", 1, 3},
        {"a global named like an operator", "VAR_GLOBAL X : DINT; SUB : INT; END_VAR",
         {{"PROGRAM MAIN", "X := 1;\nSUB := 2;"}},
         "变量名“SUB”已被使用！", vp::ModuleType::GlobalVar, "GV_Group", "SUB", 2, 0},
        {"a POU named like a library function", "VAR_GLOBAL X : DINT; END_VAR",
         {{"FUNCTION CONCAT : DINT VAR_INPUT A : DINT; END_VAR", "CONCAT := A;"}, {"PROGRAM MAIN", "X := 1;"}},
         "POU名“CONCAT”已被使用！", vp::ModuleType::STText, "CONCAT", "", -1, -1},
        {"an input named like a function block of the project", "VAR_GLOBAL X : DINT; END_VAR",
         {{"FUNCTION_BLOCK Counter VAR_INPUT step : INT; END_VAR", "step := step + 1;"},
          {"FUNCTION Twice : DINT VAR_INPUT a : DINT; counter : INT; END_VAR", "Twice := a * 2;"},
          {"PROGRAM MAIN", "X := Twice(1, 2);"}},
         "变量名“counter”已被使用！", vp::ModuleType::LocalVar, "Twice", "counter", 2, 0},
        {"a local named like a conversion", "VAR_GLOBAL X : DINT; END_VAR",
         {{"FUNCTION_BLOCK Fb VAR int_to_real : INT; END_VAR", "int_to_real := 1;"}, {"PROGRAM MAIN VAR f : Fb; END_VAR", "X := 1;"}},
         "变量名“int_to_real”已被使用！", vp::ModuleType::LocalVar, "Fb", "int_to_real", 1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StCaseProject project;
        EXPECT_FALSE(project.build(Case{row.what, row.globals, row.pous, 1, {}}));
        ASSERT_EQ(project.errors.size(), 2) << project.errors.join('\n').toStdString();
        EXPECT_EQ(project.errorIndexes.at(0), 2501);
        EXPECT_EQ(project.errors.at(0), QString::fromUtf8(row.text));
        const CElementPosition& at = project.errorPositions.at(0);
        EXPECT_EQ(int(at.GetModuleType()), int(row.moduleType));
        EXPECT_EQ(at.GetModuleName(), QString::fromUtf8(row.module));
        EXPECT_EQ(at.GetSubName(), QString::fromUtf8(row.sub));
        EXPECT_EQ(at.GetValue1(), row.row);
        EXPECT_EQ(at.GetValue3(), row.kind);
        EXPECT_EQ(project.errors.at(1), QStringLiteral("编译完成：Demo - 1错误，0警告"));
        EXPECT_TRUE(project.cpl.LastBootFile().isEmpty());
    }

    // Names that only resemble them pass.
    StCaseProject clean;
    EXPECT_TRUE(clean.build(Case{"near names", "VAR_GLOBAL X : DINT; SUB1 : INT; END_VAR",
                                 {{"PROGRAM MAIN VAR tOn1 : TON; adder : INT; END_VAR",
                                   "tOn1(IN := TRUE, PT := T#1s);\nadder := SUB1;\nX := adder;"}},
                                 1, {}}))
        << clean.errors.join('\n').toStdString();
}
