// mkvlk: the split of source text into units, the program's exit codes and
// "file:line: message" lines, the library and project files it writes, and
// the shipped standard library with the instance layouts the runtime reads.

#include "SourceUnits.h"

#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>
#include <libstore/CLibRecord.h>
#include <plcvm/isa/Natives.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one program run. The exit code stays -1 when the program did not start, did not
// finish in time or crashed, so such a run can't pass for the codes 0, 1 and 2 the tests expect.
struct MkvlkRun {
    int exitCode = -1;
    QString errors;
};

// Runs mkvlk as a separate process and blocks until it ends. The arguments go over as a list
// without a shell, so paths with spaces need no quoting. Standard output is not looked at; the
// tests read messages from standard error alone.
MkvlkRun runMkvlk(const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral(MKVLK_PROGRAM), args);
    MkvlkRun r;
    // False after 120 seconds and also when the program could not be started; the caller then gets
    // -1 and an empty message text.
    if (!p.waitForFinished(120000))
        return r;
    // QProcess gives a meaningful exit code for a normal exit only, so a crash is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Decoded with the locale's encoding. The checks for Chinese messages further down depend on
    // this matching what the program prints.
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Puts text as UTF-8 into the test's temporary folder and returns the full path, which is also the
// prefix expected in front of ":line:" in messages. An existing file of that name is replaced. The
// file is closed when f goes out of scope, so the contents are on disk before mkvlk is started.
QString write(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

}  // namespace

// Units with their kinds and lines; comments and strings never end a unit.
TEST(MkvlkUnits, SplitsUnitsAndNamesTheLineOfEachProblem)
{
    const QString good = QStringLiteral(
        "(* header END_PROGRAM *)\n"                                // 1
        "TYPE P : STRUCT x : INT; END_STRUCT END_TYPE\n"            // 2
        "VAR_GLOBAL G : DINT; END_VAR\n"                            // 3
        "// PROGRAM in a comment\n"                                 // 4
        "PROGRAM MAIN\n"                                            // 5
        "VAR S : STRING := 'END_PROGRAM'; END_VAR\n"                // 6
        "G := G + 1;\n"                                             // 7
        "END_PROGRAM\n"                                             // 8
        "FUNCTION F : INT\n"                                        // 9
        "F := 2;\n"                                                 // 10
        "END_FUNCTION\n");
    QList<mkvlk::SourceUnit> units;
    QList<mkvlk::SourceProblem> problems;
    ASSERT_TRUE(mkvlk::splitUnits(good, units, problems));
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units[0].kind, mkvlk::SourceUnit::Type);
    EXPECT_EQ(units[0].line, 2);
    EXPECT_EQ(units[1].kind, mkvlk::SourceUnit::Globals);
    EXPECT_EQ(units[2].kind, mkvlk::SourceUnit::Pou);
    EXPECT_EQ(units[2].line, 5);
    // The declaration runs from the header through the last END_VAR; the body is what follows up
    // to the closing keyword.
    EXPECT_TRUE(units[2].declaration.endsWith(QLatin1String("END_VAR")));
    // Trimmed because the body still carries the line break left over behind END_VAR.
    EXPECT_EQ(units[2].body.trimmed(), QStringLiteral("G := G + 1;"));
    EXPECT_EQ(units[2].bodyLine, 6);
    EXPECT_EQ(units[3].declaration, QStringLiteral("FUNCTION F : INT"));
    EXPECT_EQ(units[3].bodyLine, 9);

    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case bad[] = {
        {"PROGRAM A\nx := 1;\n", 1, "without END_PROGRAM"},
        {"\n\n(* open\n", 3, "not closed"},
        {"VAR_GLOBAL G : INT; END_VAR\nstray;\n", 2, "unexpected"},
        {"x := 'open\n", 1, "not closed"},
        {"PROGRAM A END_PROGRAM\n+\n", 2, "outside"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        // Emptied for each case so that problems[0] below belongs to this text and not to the one
        // before.
        problems.clear();
        EXPECT_FALSE(mkvlk::splitUnits(QString::fromUtf8(c.text), units, problems));
        // Must stop here when the list is empty, as the next checks index its first entry. Only
        // the first problem is compared; further ones are allowed.
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_TRUE(problems[0].text.contains(QLatin1String(c.says))) << problems[0].text.toStdString();
    }
}

// A source with an error gives exit 1 and "file:line: message"; nothing is
// written. A clean library writes a .vlk that reads back with its POUs.
TEST(MkvlkProgram, ErrorsGiveTheirLineAndCleanSourcesWriteALibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = write(dir, QStringLiteral("bad.st"),
                              QStringLiteral("FUNCTION_BLOCK FB1\nVAR_INPUT A : DINT; END_VAR\n"
                                             "A := A +;\nEND_FUNCTION_BLOCK\n"));
    // Both runs with an output use this path: the failing one must leave it absent, and the clean
    // one then creates it.
    const QString out = dir.filePath(QStringLiteral("Lib.vlk"));
    MkvlkRun r = runMkvlk({bad, QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    // The message repeats the path as it was given on the command line, so the full path can be
    // searched for.
    EXPECT_TRUE(r.errors.contains(bad + QStringLiteral(":3:"))) << r.errors.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    // A wrong command line has its own exit code 2, apart from 1 for errors in the source; the
    // source given here has an error as well, but the missing -o decides.
    EXPECT_EQ(runMkvlk({bad}).exitCode, 2);  // no output named

    const QString good = write(dir, QStringLiteral("good.st"),
                               QStringLiteral("TYPE PT2 : STRUCT x : INT; y : INT; END_STRUCT END_TYPE\n"
                                              "FUNCTION_BLOCK FB1\nVAR_INPUT A : DINT; END_VAR\n"
                                              "VAR_OUTPUT Q : DINT; END_VAR\nQ := A + 1;\nEND_FUNCTION_BLOCK\n"
                                              "FUNCTION TWICE : DINT\nVAR_INPUT X : DINT; END_VAR\n"
                                              "TWICE := X * 2;\nEND_FUNCTION\n"));
    r = runMkvlk({good, QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Read back through the project code's own reader, so the test covers what a user of the
    // library gets and not just that a file exists.
    CLibRecord record;
    const vp::ProjectFile::Result read = vp::ProjectFile::readLibrary(out, record);
    ASSERT_TRUE(read.ok()) << read.message.toStdString() << read.detail.toStdString();
    EXPECT_NE(record.LookupPOU(QStringLiteral("FB1")), nullptr);
    EXPECT_NE(record.LookupPOU(QStringLiteral("TWICE")), nullptr);
    EXPECT_EQ(record.Types().size(), 1);
}

// A project gets its tasks, the group "GV_Group" and the reference to the
// standard library.
TEST(MkvlkProgram, ProjectsGetTasksGroupsAndTheStandardLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = write(dir, QStringLiteral("p.st"),
                              QStringLiteral("VAR_GLOBAL C : DINT; END_VAR\n"
                                             "PROGRAM MAIN\nVAR N : INT; END_VAR\nC := C + 1;\nEND_PROGRAM\n"
                                             "PROGRAM AUX\nN2 := 1;\nEND_PROGRAM\n"));
    const QString out = dir.filePath(QStringLiteral("P.vpk"));
    // AUX uses an undeclared N2: its body is kept as written, the problem named.
    MkvlkRun r = runMkvlk({QStringLiteral("--project"), QStringLiteral("--task"), QStringLiteral("T1:10:MAIN"), src,
                   QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(src + QStringLiteral(":7: warning:"))) << r.errors.toStdString();
    EXPECT_TRUE(QFile::exists(out));

    // Replaces the source under the same name, so src stays valid; the next run then writes over
    // the P.vpk of the first one.
    write(dir, QStringLiteral("p.st"),
          QStringLiteral("VAR_GLOBAL C : DINT; END_VAR\n"
                         "PROGRAM MAIN\nVAR N : INT; END_VAR\nC := C + 1;\nEND_PROGRAM\n"
                         "PROGRAM AUX\nC := 0;\nEND_PROGRAM\n"));
    // The option --task may be repeated, a task may list several programs separated by commas, and
    // one program, here AUX, may be in two tasks.
    r = runMkvlk({QStringLiteral("--project"), QStringLiteral("--debug"), QStringLiteral("--task"),
               QStringLiteral("T1:10:MAIN,AUX"), QStringLiteral("--task"), QStringLiteral("T2:50:AUX"), src,
               QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();

    vp::test::ProjectBuilder builder;
    CStation* station = builder.station();
    const vp::ProjectFile::Result read = vp::ProjectFile::read(out, *station);
    ASSERT_TRUE(read.ok()) << read.message.toStdString() << read.detail.toStdString();
    ASSERT_EQ(station->Tasks().GetTaskList().size(), 2);
    // The programs must keep the order of the command line.
    EXPECT_EQ(station->Tasks().GetTaskList()[0]->GetPouList(), (QStringList{"MAIN", "AUX"}));
    // The option gives the cycle in milliseconds and the project holds a thousand units for each:
    // 10 becomes 10000.
    EXPECT_EQ(station->Tasks().GetTaskList()[0]->GetCycle(), 10000);
    EXPECT_TRUE(station->GetIsDebugMode());
    ASSERT_EQ(station->LibraryRefs().size(), 1);
    EXPECT_EQ(station->LibraryRefs()[0].fileName, QStringLiteral("Standard.vlk"));
    bool group = false;
    // An earlier hit is kept by the "or", so the group may stand at any place in the list.
    for (CGlobalVarContainer* g : station->GroupList())
        group = group || g->GetGroupName() == QLatin1String("GV_Group");
    EXPECT_TRUE(group);
    EXPECT_NE(station->POUs().Lookup(QStringLiteral("AUX")), nullptr);
}

namespace {

// The numbered error records of a compile of the project at path, as the
// compile window gets them: number, POU and line of the POU's text.
struct CompileError {
    int number;
    QString pou;
    int line;
};

// Loads the project into a fresh station, gives it library and compile containers, compiles, and
// collects the errors by listening to the signal meant for the compile window. The result of the
// compile goes to compiled, which is false with an empty list when the file does not read.
// Everything set up globally is undone before the return, so that tests can follow one another in
// the same process.
QList<CompileError> compileErrors(const QString& path, bool& compiled)
{
    QList<CompileError> found;
    vp::test::ProjectBuilder builder;
    CStation* station = builder.station();
    // Set before the first return, so the caller never sees its own starting value.
    compiled = false;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *station);
    EXPECT_TRUE(read.ok()) << read.message.toStdString() << read.detail.toStdString();
    if (!read.ok())
        return found;
    // Process-wide setting, cleared again at the end of this function.
    CAppGlobalFunc::SetProjectFilePath(path);
    CLibContainer libs;
    CCplContainer cpl(station);
    // The station gets plain pointers to two local objects. They have to be taken back below
    // before these locals are destroyed, which happens before builder goes.
    station->SetBaseLibContainer(&libs);
    station->SetBaseCplContainer(&cpl);
    libs.InitContainer(0, {}, 0);
    // The libraries come from the references mkvlk wrote into the project, so a missing or wrong
    // reference shows up in this compile too.
    QStringList names;
    for (const tagLibReference& ref : station->LibraryRefs())
        names << ref.fileName;
    EXPECT_TRUE(libs.AddLib(names));
    // The manager is a single shared instance and the lambda holds a reference to the local list.
    // The connection must be cut before the return, or a later message would write into a list
    // that is gone.
    const QMetaObject::Connection connection =
        QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                         [&found](CDisplayInfo& info) {
                             const CError* e = info.getCError();
                             // The summary comes as a record without number.
                             if (!e || e->IsWarning() || e->GetErrorIndex() == 0)
                                 return;
                             // The row counts within the POU's text and not within the source file
                             // mkvlk read.
                             short row = 0, column = 0;
                             e->GetElementPosition().GetSTRowNOAndColumnNO(row, column);
                             found << CompileError{e->GetErrorIndex(), e->GetElementPosition().GetModuleName(), row};
                         });
    compiled = cpl.CPLProjectCompile(station, 0, true);
    QObject::disconnect(connection);
    libs.ClosePrj();
    // Taken back in the reverse order of setting, while both containers still exist.
    station->SetBaseCplContainer(nullptr);
    station->SetBaseLibContainer(nullptr);
    // The symbol maps are emptied before the arena is reset, so no POU carries compile results
    // across the reset.
    for (CPOU* p : station->POUs().InOrder())
        p->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
    CAppGlobalFunc::SetProjectFilePath(QString());
    return found;
}

}  // namespace

// A project stops only on its structure: a body that does not check is
// written as it stands and its compile reports the body's error at its POU
// and line; declarations, framing and tasks that are wrong stop mkvlk with
// their line and nothing is written.
TEST(MkvlkProgram, ProjectsKeepBodiesThatDoNotCheckAndStopOnStructure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("P.vpk"));
    const QString src = write(dir, QStringLiteral("body.st"),
                              QStringLiteral("VAR_GLOBAL A : INT; END_VAR\n"       // 1
                                             "PROGRAM MAIN\n"                      // 2
                                             "VAR N : INT; END_VAR\n"              // 3
                                             "N := 1;\n"                           // 4
                                             "A := UNKNOWN_NAME + N;\n"            // 5
                                             "END_PROGRAM\n"));
    const MkvlkRun r = runMkvlk({QStringLiteral("--project"), QStringLiteral("--task"), QStringLiteral("T1:10:MAIN"),
                                 src, QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(src + QStringLiteral(":5: warning:"))) << r.errors.toStdString();
    // Starts as true, so the check for false proves that the compile has set it.
    bool compiled = true;
    const QList<CompileError> errors = compileErrors(out, compiled);
    EXPECT_FALSE(compiled);
    // Readable list of all errors, printed only if their count is wrong.
    QStringList seen;
    for (const CompileError& e : errors)
        seen << QStringLiteral("%1 %2:%3").arg(e.number).arg(e.pou).arg(e.line);
    ASSERT_EQ(errors.size(), 1) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors[0].number, 2501);
    EXPECT_EQ(errors[0].pou, QStringLiteral("MAIN"));
    EXPECT_EQ(errors[0].line, 3);  // the body starts with the rest of the END_VAR line
    // The loop below checks that no output appears at this same path, so the good project has to
    // go first.
    ASSERT_TRUE(QFile::remove(out));

    struct Case {
        const char* what;
        const char* text;
        const char* task;
        const char* says;  // after the source's path, or the whole text for --task
    };
    const Case structure[] = {
        {"a declaration that does not parse, at its own line",
         "PROGRAM MAIN\nVAR N : ; END_VAR\nN := UNKNOWN_NAME;\nEND_PROGRAM\n", "T1:10:MAIN", ":2:"},
        {"a broken declaration on line 3",
         "VAR_GLOBAL\n  A : INT;\n  B : DWORD := 16#_FF;\nEND_VAR\nPROGRAM MAIN\nEND_PROGRAM\n", "T1:10:MAIN",
         ":3:"},
        {"a broken type on line 4",
         "PROGRAM MAIN\nEND_PROGRAM\nTYPE P :\nSTRUCT x : INT END_STRUCT\nEND_TYPE\n", "T1:10:MAIN", ":4:"},
        {"a POU without its end", "PROGRAM MAIN\nN := UNKNOWN_NAME;\n", "T1:10:MAIN", ":1:"},
        {"text between units", "PROGRAM MAIN\nEND_PROGRAM\nstray;\n", "T1:10:MAIN", ":3:"},
        {"a POU declared twice", "PROGRAM MAIN\nEND_PROGRAM\nPROGRAM MAIN\nEND_PROGRAM\n", "T1:10:MAIN", ":3:"},
        {"a task of no program", "PROGRAM MAIN\nX := 1;\nEND_PROGRAM\n", "T1:10:NOPE", "--task:1: no program NOPE"},
        {"a task that is no NAME:MS:PRG", "PROGRAM MAIN\nEND_PROGRAM\n", "T1:0:MAIN", "--task:1:"},
        // Names the check refuses, at the line that declares them.
        {"an instance named like its block", "PROGRAM MAIN\nVAR\n  n : INT;\n  tOn : TON;\nEND_VAR\nn := 1;\nEND_PROGRAM\n",
         "T1:10:MAIN", ":4: 变量名“tOn”已被使用！"},
        {"a global named like an operator",
         "VAR_GLOBAL\n  A : INT;\n  Sub : INT;\nEND_VAR\nPROGRAM MAIN\nA := 1;\nEND_PROGRAM\n", "T1:10:MAIN",
         ":3: 变量名“Sub”已被使用！"},
        {"a POU named like a library function",
         "PROGRAM MAIN\nEND_PROGRAM\nFUNCTION Concat : INT\nVAR_INPUT a : INT; END_VAR\nConcat := a;\nEND_FUNCTION\n",
         "T1:10:MAIN", ":3: POU名“Concat”已被使用！"},
    };
    for (const Case& c : structure) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten in each round, so the path in the messages stays the same for
        // all cases.
        const QString path = write(dir, QStringLiteral("structure.st"), QString::fromUtf8(c.text));
        const MkvlkRun bad = runMkvlk({QStringLiteral("--project"), QStringLiteral("--task"),
                                       QString::fromUtf8(c.task), path, QStringLiteral("-o"), out});
        EXPECT_EQ(bad.exitCode, 1) << bad.errors.toStdString();
        const QString says = QString::fromUtf8(c.says);
        // Texts that begin with a colon belong to the source and are searched behind its path, as
        // in "structure.st:2:". The others, those of --task, are searched as they stand.
        EXPECT_TRUE(bad.errors.contains(says.startsWith(QLatin1Char(':')) ? path + says : says))
            << bad.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A declaration whose comment holds "@forcible" is marked forcible (its
// assignments get the force guard); based literals with underscores are
// declared values like in a body.
TEST(MkvlkProgram, ForcibleAttributeAndUnderscoredLiterals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The marks differ on purpose: upper and lower case, with and without spaces, and with more
    // words behind. The one after N stands in front of M on the same line and must count for N,
    // the declaration it follows. H has a comment without the mark.
    const QString src = write(dir, QStringLiteral("f.st"),
                              QStringLiteral("VAR_GLOBAL\n"
                                             "  G : INT; (* @forcible *)\n"
                                             "  H : INT; (* free *)\n"
                                             "  MX : DWORD := 16#FFFF_FFFF;\n"
                                             "  B8 : BYTE := 2#1000_0001;\n"
                                             "  O8 : BYTE := 8#7_7;\n"
                                             "  OK : BOOL;\n"
                                             "END_VAR\n"
                                             "FUNCTION_BLOCK FB1\nVAR_OUTPUT Q : INT; (* @FORCIBLE, the output *) END_VAR\n"
                                             "Q := Q + 1;\nEND_FUNCTION_BLOCK\n"
                                             "PROGRAM MAIN\nVAR N : INT; (*@forcible*) M : INT; F : FB1; END_VAR\n"
                                             "N := N + 1;\nM := M + 1;\nF();\nOK := MX = 16#FFFF_FFFF;\nEND_PROGRAM\n"));
    const QString out = dir.filePath(QStringLiteral("F.vpk"));
    const MkvlkRun r = runMkvlk({QStringLiteral("--project"), QStringLiteral("--task"), QStringLiteral("T1:10:MAIN"),
                                 src, QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The program compares MX with the same underscored literal, so a missing warning shows that
    // declaration and body both accept it.
    EXPECT_FALSE(r.errors.contains(QStringLiteral("warning"))) << r.errors.toStdString();

    vp::test::ProjectBuilder builder;
    CStation* station = builder.station();
    const vp::ProjectFile::Result read = vp::ProjectFile::read(out, *station);
    ASSERT_TRUE(read.ok()) << read.message.toStdString() << read.detail.toStdString();
    // Keyed by group and variable name, as in "GV_Group.G". The locals of a program are in this
    // list too, under the program's name, which gives "MAIN.N"; the output of FB1 is looked up
    // through its POU instead.
    QMap<QString, CBaseDB*> vars;
    for (CGlobalVarContainer* g : station->GroupList())
        for (CBaseDB* v : g->GetVarList())
            vars.insert(g->GetGroupName() + QLatin1Char('.') + v->GetName(), v);
    CPOU* fb = station->POUs().Lookup(QStringLiteral("FB1"));
    ASSERT_NE(fb, nullptr);
    // Has to hold before first() is called, which needs a list that is not empty.
    ASSERT_EQ(fb->GetLocalVarContainer()->m_outputs.size(), 1);
    EXPECT_TRUE(fb->GetLocalVarContainer()->m_outputs.first()->GetNeedForce());
    // The starting value is compared as text: it keeps its base and underscores as written, and is
    // empty where none was declared.
    const struct {
        const char* name;
        bool forcible;
        const char* init;
    } expected[] = {
        {"GV_Group.G", true, ""},          {"GV_Group.H", false, ""},
        {"GV_Group.MX", false, "16#FFFF_FFFF"}, {"GV_Group.B8", false, "2#1000_0001"},
        {"GV_Group.O8", false, "8#7_7"},   {"MAIN.N", true, ""},
        {"MAIN.M", false, ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        // A name that is not in the map gives a null pointer, which the next check catches.
        CBaseDB* v = vars.value(QString::fromLatin1(e.name));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetNeedForce(), e.forcible);
        EXPECT_EQ(v->GetInitValue(), QString::fromLatin1(e.init));
    }
}

// The shipped standard library holds every block and string function the
// runtime implements under the POU's name, so calls become runtime calls.
TEST(ShippedLibraries, StandardLibraryNamesOnlyRuntimeBlocks)
{
    CLibRecord record;
    const QString path = QStringLiteral(VP_BUILT_LIBRARY_DIR "/Standard.vlk");
    const vp::ProjectFile::Result read = vp::ProjectFile::readLibrary(path, record);
    ASSERT_TRUE(read.ok()) << read.message.toStdString() << read.detail.toStdString();
    // Looked up as spelled here in both the library and the runtime's table. A new block has to be
    // added to this list as well, or the count at the end fails.
    const char* expected[] = {"CTU",    "CTD",  "CTU_DINT", "CTD_DINT", "CTU_UDINT", "CTD_UDINT", "CTUD",
                              "CTUD_DINT", "CTUD_UDINT", "R_TRIG", "F_TRIG", "RS", "SR", "SEMA", "TON", "TOF",
                              "TP", "TONR", "RTC", "Gettime", "LEN", "CONCAT", "LEFT", "RIGHT", "MID", "INSERT",
                              "DELETE", "REPLACE", "FIND", "DIVIDE_BY_0", "Get_TIME", "OUTPUT_BIT",
                              "GetDpsInAndOutAddr", "GetDpsID", "GetMoudleID", "MOVE_BLOCK", "RAND", "GetComModuleVern",
                              "SetModuleSN", "CheckLED", "StopClearWDG", "GetCpuVern"};
    for (const char* name : expected) {
        SCOPED_TRACE(name);
        EXPECT_NE(record.LookupPOU(QString::fromLatin1(name)), nullptr);
        // A negative result means that the runtime has no function of this name.
        EXPECT_GE(plc::isa::findNative(name), 0);
    }
    // The loop shows that every name listed is there; equal counts then show that the library
    // holds nothing beyond them.
    EXPECT_EQ(record.POUs().size(), int(std::size(expected)));
}
