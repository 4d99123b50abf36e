// The script reader: tokens as the scanner cuts them, what the parser
// builds, every message it gives for a wrong script, and a fuzz table of
// damaged scripts that must be refused with a message, never a crash.

#include "Adapters.h"
#include "Script.h"
#include "ScriptState.h"

#include <projdata/CDisplayInfo.h>
#include <projdata/VpCodes.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using probe::CVar;
using probe::ScannedToken;
namespace token = probe::token;

// A project of globals I INT, R REAL, L LREAL, S STRING, A ARRAY[1..10] OF
// INT and ST a structure with the member b (ARRAY[1..3] OF INT); the POU
// MAIN with the variable N INT; every project path but "missing.vpk" loads.
class FakeBinder : public probe::ScriptBinder {
public:
    QStringList loaded;
    bool loadProject(const QString& path) override
    {
        // The path is noted before the verdict, so a refused project appears in the list too. It
        // is kept exactly as handed over, which lets a test compare it with the text of the
        // script.
        loaded << path;
        return path != QLatin1String("missing.vpk");
    }
    bool hasPou(const QString& name) override { return name == QLatin1String("MAIN"); }
    std::shared_ptr<CVar> findVar(const QString& pou, const QString& name) override
    {
        // The second half of each pair is the type name that subVar branches on and that the value
        // messages quote. ST carries the name POINT, so a lookup of its members has to test for
        // that word.
        static const std::map<QString, std::pair<int, QString>> globals = {
            {"I", {probe::typeCodeOf(vp::TypeId::Int), "INT"}},
            {"R", {probe::TypeCode::Real, "REAL"}},
            {"L", {probe::TypeCode::LReal, "LREAL"}},
            {"S", {probe::typeCodeOf(vp::TypeId::String), "STRING"}},
            {"A", {probe::typeCodeOf(vp::TypeId::Array), "ARRAY"}},
            {"ST", {probe::typeCodeOf(vp::TypeId::Struct), "POINT"}},
        };
        // MAIN is answered completely here: MAIN::Z gives null and does not fall back to a global.
        // Any other POU value goes on to the globals table, where names match with their case.
        if (pou == QLatin1String("MAIN"))
            return name == QLatin1String("N") ? std::make_shared<CVar>(name, vp::TypeId::Int, "INT") : nullptr;
        const auto it = globals.find(name);
        return it == globals.end() ? nullptr : std::make_shared<CVar>(name, it->second.first, it->second.second);
    }
    std::shared_ptr<CVar> subVar(CVar& var, const QString& name) override
    {
        // A path is resolved one step per call. For ::ST.b[2], ST gives b, which is of type ARRAY,
        // and b then gives [2].
        const bool array = var.getTypeName() == QLatin1String("ARRAY");
        if (array && name.startsWith('[')) {
            // The brackets are part of the name, so "[3]" is cut to "3". Text that is no number
            // converts to 0 and is refused by the lower bound below.
            const int n = name.mid(1, name.size() - 2).toInt();
            // The bound depends on the variable's name: b ends at 3 and any other array at 10. So
            // ::ST.b[4] is refused while ::A[4] would be found.
            const int top = var.getName() == QLatin1String("b") ? 3 : 10;
            return n >= 1 && n <= top ? std::make_shared<CVar>(name, vp::TypeId::Int, "INT") : nullptr;
        }
        // The member is typed as ARRAY so that an index after it takes the branch above. Any other
        // member name ends in null.
        if (var.getTypeName() == QLatin1String("POINT") && name == QLatin1String("b"))
            return std::make_shared<CVar>(name, probe::typeCodeOf(vp::TypeId::Array), "ARRAY");
        return nullptr;
    }
    QByteArray lexValue(const QByteArray& text, int typeCode) override
    {
        // Values go through the program's own lexer and not through a fake, so the rows about
        // wrong values test its real type and range rules.
        return probe::CVarLexer::lexVarValue(text, typeCode);
    }
};

// Result of one parse: the test case, null when the script was refused, and everything written to
// standard output meanwhile.
struct Parsed {
    probe::CTestCase* testCase = nullptr;
    std::string out;
};

class ScriptReader : public ::testing::Test {
protected:
    // Parses text as <folder>/case.txt, with the path given as written.
    Parsed parse(const QByteArray& text)
    {
        QFile file(dir.filePath(QStringLiteral("case.txt")));
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one. WriteOnly truncates the file, so one test can call parse
        // many times without remains of a longer script.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the text to disk; the reader opens the file by its path and must find
        // all of it.
        file.close();
        // The encoded path needs a name of its own, because constData points into it during the
        // whole call.
        const QByteArray path = QFile::encodeName(file.fileName());
        // Capture starts just before the call and ends right after it, so only the reader's output
        // lands in out. Google Test allows one capture of standard output at a time, so a caller
        // must not have one open.
        testing::internal::CaptureStdout();
        Parsed p;
        p.testCase = probe::parseScriptFile(path.constData(), binder);
        p.out = testing::internal::GetCapturedStdout();
        return p;
    }
    std::string at(int line) const
    {
        return QDir(dir.path()).filePath(QStringLiteral("case.txt")).toStdString() + " line " + std::to_string(line) + ":";
    }

    QTemporaryDir dir;
    // Google Test builds a new fixture for each test, so the list of loaded paths starts empty.
    // Within one test it grows with every parse.
    FakeBinder binder;
};

// --- tokens ---------------------------------------------------------------------------------

struct TokenRow {
    const char* text;
    std::vector<std::pair<int, const char*>> tokens;  // token, text (null: none)
    const char* copied;                               // what reaches standard output
};

// Each row pairs a text with its tokens and with the characters that fit no token and are echoed.
// "LOAD ()" shows that the keyword needs its brackets directly behind it: with a blank between,
// LOAD is a plain ID and "()" is echoed. "007" yields the text "7". In the last row no line feed
// ends the comment, so it is not skipped: "//" is echoed and the word after it becomes an ID.
const TokenRow kTokens[] = {
    {"$load Load() LOAD() $LOAD", {{token::Load, nullptr}, {token::Load, nullptr}, {token::Load, nullptr}, {token::Load, nullptr}}, ""},
    {"LOAD ()", {{token::Id, "LOAD"}}, "()"},
    {"PRO_NAME $pro_name PRO_NAMEX", {{token::ProName, nullptr}, {token::ProName, nullptr}, {token::Id, "PRO_NAMEX"}}, ""},
    {"EXPCT_INFO EXPCT_INFO2", {{token::ExpctInfo, "EXPCT_INFO"}, {token::Id, "EXPCT_INFO2"}}, ""},
    {"+= :: . { } = : [ ]",
     {{token::Add, nullptr}, {token::Field, nullptr}, {token::Dot, nullptr}, {'{', "{"}, {'}', "}"}, {'=', "="},
      {':', ":"}, {'[', "["}, {']', "]"}},
     ""},
    {"COMPILE() $runtimepattern RUNTIMEPATTERN() $WRITE_VAR FORCE_VAR() $UNFORCE_VAR",
     {{token::Compile, nullptr}, {token::Runtime, nullptr}, {token::Runtime, nullptr}, {token::WriteVar, nullptr},
      {token::ForceVar, nullptr}, {token::UnforceVar, nullptr}},
     ""},
    {"READ_VAR() $READ_VAR EXPECTED_VAR() $EXPECTED_VAR CYCLE() $cycle",
     {{token::ReadVar, nullptr}, {token::ReadVar, nullptr}, {token::ReadVar, nullptr}, {token::ReadVar, nullptr},
      {token::CycleId, nullptr}, {token::CycleId, nullptr}},
     ""},
    {"$W $E $D $I $e", {{token::CmpRst, "W"}, {token::CmpRst, "E"}, {token::CmpRst, "D"}, {token::CmpRst, "I"}, {token::CmpRst, "e"}}, ""},
    {"\"T#5ms\" \"a+b-c./:[x]\\_#9\"", {{token::ConstStr, "T#5ms"}, {token::ConstStr, "a+b-c./:[x]\\_#9"}}, ""},
    {"\"a b\"", {{token::Id, "a"}, {token::Id, "b"}}, "\"\""},
    {"\"\" \"a,b\"", {{token::Id, "a"}, {token::Id, "b"}}, "\"\"\",\""},
    {"0 42 007", {{token::ConstVal, "0"}, {token::ConstVal, "42"}, {token::ConstVal, "7"}}, ""},
    {"a;;b ; \t", {{token::Id, "a"}, {token::Id, "b"}}, ""},
    {"_x1 x_2", {{token::Id, "_x1"}, {token::Id, "x_2"}}, ""},
    {"$ $X ( ) ,", {{token::Id, "X"}}, "$$(),"},
    {"a // comment $LOAD\nb", {{token::Id, "a"}, {token::Id, "b"}}, ""},
    {"a // last", {{token::Id, "a"}, {token::Id, "last"}}, "//"},
};

class Tokens : public ::testing::TestWithParam<TokenRow> {};

TEST_P(Tokens, AreCutAsTheTableSays)
{
    const TokenRow& row = GetParam();
    testing::internal::CaptureStdout();
    const QList<ScannedToken> got = probe::scanText(row.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.copied);
    // This has to be an ASSERT: the loop indexes the scanned list with the positions of the row,
    // so a shorter list would be read past its end.
    ASSERT_EQ(size_t(got.size()), row.tokens.size()) << row.text;
    for (size_t i = 0; i < row.tokens.size(); ++i) {
        EXPECT_EQ(got.at(int(i)).token, row.tokens[i].first) << row.text << " #" << i;
        // A null text in the row leaves the token's text unchecked; only its kind counts then.
        if (row.tokens[i].second)
            EXPECT_EQ(got.at(int(i)).text.toStdString(), row.tokens[i].second) << row.text << " #" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Script, Tokens, ::testing::ValuesIn(kTokens));

TEST(ScriptTokens, LinesAreCountedByLineFeedsAndComments)
{
    // The capture only keeps the echo out of the test log; its content is dropped.
    testing::internal::CaptureStdout();
    const QList<ScannedToken> got = probe::scanText("a\nb // c\n\nd");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got.at(0).line, 1);
    EXPECT_EQ(got.at(1).line, 2);
    EXPECT_EQ(got.at(2).line, 4);
}

// --- what a good script gives ---------------------------------------------------------------

TEST_F(ScriptReader, AGoodScriptGivesItsRecords)
{
    // Both spellings of the keywords, with "$" and with "()", are mixed on purpose in one script,
    // and semicolons and a comment are strewn in. The second pattern has only its required
    // sections, all of them empty.
    const Parsed p = parse(R"(// a case
$LOAD {
    $PRO_NAME = "dir/Project.vpk";
    EXPCT_INFO = "first"
    EXPCT_INFO += "second"
}
$COMPILE { $E 1001 : 2 $w 02502 : 0 }
$RUNTIMEPATTERN {
    WRITE_VAR() { ::I = "5" MAIN::N = "-3" }
    FORCE_VAR() { ::A[3] = "7" }
    UNFORCE_VAR() { ::A[3] ::ST.b[2] }
    CYCLE() = 10
    EXPECTED_VAR() { ::R = "1.5" ::S = "Text" }
}
$RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 0 $READ_VAR { } }
)");
    ASSERT_NE(p.testCase, nullptr) << p.out;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(binder.loaded, QStringList{QStringLiteral("dir/Project.vpk")});
    EXPECT_EQ(p.testCase->projectName, QStringLiteral("dir/Project.vpk"));
    EXPECT_EQ(p.testCase->compileOnly, 0);
    ASSERT_EQ(p.testCase->expectedInfos.size(), 2);
    EXPECT_EQ(p.testCase->expectedInfos.at(1)->getDispalyMsg(), QStringLiteral("second"));
    ASSERT_NE(p.testCase->compileResults, nullptr);
    ASSERT_EQ(p.testCase->compileResults->size(), 2);
    // The key joins the letter as written with the number as a value: "$E 1001" gives E1001, while
    // "$w 02502" keeps the small w and loses the leading zero.
    EXPECT_EQ(p.testCase->compileResults->at(0)->key, QStringLiteral("E1001"));
    EXPECT_EQ(p.testCase->compileResults->at(0)->count, 2);
    EXPECT_EQ(p.testCase->compileResults->at(1)->key, QStringLiteral("w2502"));
    ASSERT_EQ(p.testCase->patterns.size(), 2);
    const probe::CRuntimePattern* first = p.testCase->patterns.at(0);
    ASSERT_NE(first->writeList, nullptr);
    EXPECT_EQ(first->writeList->size(), 2);
    // The variable carries the name of the last step of its path only: MAIN::N is N here, and
    // ::A[3] is "[3]" further down.
    EXPECT_EQ(first->writeList->at(1)->var->getName(), QStringLiteral("N"));
    EXPECT_EQ(first->writeList->at(1)->value, "-3");
    ASSERT_NE(first->forceList, nullptr);
    EXPECT_EQ(first->forceList->at(0)->var->getName(), QStringLiteral("[3]"));
    ASSERT_NE(first->releaseList, nullptr);
    EXPECT_EQ(first->releaseList->size(), 2);
    EXPECT_EQ(first->cycles, 10);
    ASSERT_NE(first->readList, nullptr);
    EXPECT_EQ(first->readList->at(1)->value, "Text");
    const probe::CRuntimePattern* second = p.testCase->patterns.at(1);
    // A section with empty braces leaves a null pointer, not an empty list, just like a section
    // that is left out. Code that walks these lists must test for null first.
    EXPECT_EQ(second->writeList, nullptr);
    EXPECT_EQ(second->forceList, nullptr);
    EXPECT_EQ(second->releaseList, nullptr);
    EXPECT_EQ(second->readList, nullptr);
    EXPECT_EQ(second->cycles, 0);
}

struct InfoRow {
    const char* infos;
    // The texts that must remain, in order, once all assignments of the row have been applied.
    std::vector<const char*> kept;
};

TEST_F(ScriptReader, ExpectedInformationsWithEqualsStartAListAndWithPlusEqualsAdd)
{
    // "+=" also works when there is no list yet, and "=" drops everything gathered before it. In
    // the third row a and b are collected, "=" throws them away and starts with c, and d is added,
    // which leaves c and d.
    const InfoRow rows[] = {
        {R"(EXPCT_INFO = "a" EXPCT_INFO = "b")", {"b"}},
        {R"(EXPCT_INFO = "a" EXPCT_INFO += "b")", {"a", "b"}},
        {R"(EXPCT_INFO += "a" EXPCT_INFO += "b" EXPCT_INFO = "c" EXPCT_INFO += "d")", {"c", "d"}},
        {"", {}},
    };
    for (const InfoRow& row : rows) {
        const Parsed p = parse(QByteArray("$LOAD { $PRO_NAME = \"p.vpk\" ") + row.infos +
                               " } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { } }");
        ASSERT_NE(p.testCase, nullptr) << row.infos << p.out;
        // The records are pointers, so their texts are copied out to be compared by value, and to
        // be printed readably on a mismatch.
        std::vector<std::string> got;
        for (CDisplayInfo* info : p.testCase->expectedInfos)
            got.push_back(info->getDispalyMsg().toStdString());
        EXPECT_EQ(got, std::vector<std::string>(row.kept.begin(), row.kept.end())) << row.infos;
    }
}

// A record that cannot be had is reported at its line; the parse goes on to
// the end, but gives no test case.
TEST_F(ScriptReader, ARecordThatCannotBeHadIsReportedAndGivesNoTestCase)
{
    const QByteArray script = "$LOAD { $PRO_NAME = \"p.vpk\" }\n$COMPILE { $E 2501 : 1 }\n"
                              "$RUNTIMEPATTERN { $WRITE_VAR { ::I = \"5\" } $CYCLE = 1 $READ_VAR { } }\n";
    // The same script must pass first; this proves that the refusal below comes from the failed
    // record alone.
    ASSERT_NE(parse(script).testCase, nullptr);
    probe::script::state().failRecordIn = 0;  // the first record: the compile result
    const Parsed p = parse(script);
    // The switch lives in state shared by the whole process. It is set back before any check, so
    // that later parses get their records again.
    probe::script::state().failRecordIn = -1;
    EXPECT_EQ(p.testCase, nullptr);
    EXPECT_EQ(p.out, at(2) + "Fatal Error,Memory Alloc Failed!\n");
}

// --- what a wrong script says ---------------------------------------------------------------

struct ErrorRow {
    // Also becomes the test's name, with every character but letters and digits turned into an
    // underscore. Two rows must therefore still differ after that change.
    const char* what;
    const char* script;
    int line;
    const char* message;  // after "<path> line <n>:"
    // The default lets a row leave this out when nothing is echoed. In the row with a blank in the
    // path, the opening quote fits no token and so comes out ahead of the message.
    const char* before = "";  // characters the scanner copied first
};

const char kHead[] = "$LOAD { $PRO_NAME = \"p.vpk\" }\n$COMPILE { }\n";

const ErrorRow kErrors[] = {
    {"missing runtime pattern", "$LOAD { $PRO_NAME = \"p.vpk\" }\n$COMPILE { }\n", 3,
     "syntax error, unexpected $end, expecting RUNTIME"},
    // The parse stops at the ID, before the scanner reaches "()".
    {"keyword with a blank before ()", "LOAD () { }", 1, "syntax error, unexpected ID, expecting LOAD"},
    {"sections out of order", "$COMPILE { }", 1, "syntax error, unexpected COMPILE, expecting LOAD"},
    {"no project name", "$LOAD { }", 1, "syntax error, unexpected '}', expecting PRO_NAME"},
    {"project name without quotes", "$LOAD { $PRO_NAME = p }", 1, "syntax error, unexpected ID, expecting CONST_STR"},
    {"blank in a project path", "$LOAD { $PRO_NAME = \"my p.vpk\" }", 1,
     "syntax error, unexpected ID, expecting CONST_STR", "\""},
    {"cycle before write", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $CYCLE = 1 }", 1,
     "syntax error, unexpected CYCLE_ID, expecting WRITE_VAR"},
    {"five tokens possible after a write", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { } }",
     1, "syntax error, unexpected '}', expecting FORCE_VAR or UNFORCE_VAR or CYCLE_ID"},
    // With default reductions a release list after a variable expects no more than three tokens.
    {"value in a release list", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { } $UNFORCE_VAR { ::I = }",
     1, "syntax error, unexpected '=', expecting FIELD or ID or '}'"},
    {"compile result without count", "$LOAD { $PRO_NAME = \"p.vpk\" }\n$COMPILE { $E 1001 }", 2,
     "syntax error, unexpected '}', expecting ':'"},
    {"project that does not load", "$LOAD { $PRO_NAME = \"missing.vpk\"\n}", 2, "project missing.vpk load error\n"},
    {"unknown POU", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { NOPOU::N = \"1\" } }", 1,
     "pou NOPOU not found"},
    {"unknown global", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::Z = \"1\" } }", 1,
     "var Z not found"},
    {"unknown POU variable", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { MAIN::Z = \"1\" } }",
     1, "var Z not found"},
    {"unknown member", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::ST.c = \"1\" } }", 1,
     "var c not found\n"},
    {"element outside", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::ST.b[4] = \"1\" } }",
     1, "var b[4] not found\n"},
    {"value of another type", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::I = \"T#5ms\" } }",
     1, "var value error:expected var type is INT,but not T#5ms\n"},
    {"integer out of range", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1\n$READ_VAR { ::I = \"40000\" } }",
     2, "var value error:expected var type is INT,but not 40000\n"},
    {"value for a whole array", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::A = \"1\" } }",
     1, "var value error:expected var type is ARRAY,but not 1\n"},
    {"comment on the last line", "$LOAD { $PRO_NAME = \"p.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { } }\n// end",
     2, "syntax error, unexpected ID, expecting $end", "//"},
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class ScriptErrors : public ScriptReader, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(ScriptErrors, AreReportedWithPathAndLineAndGiveNoTestCase)
{
    const ErrorRow& row = GetParam();
    const Parsed p = parse(row.script);
    EXPECT_EQ(p.testCase, nullptr);
    // Comparing the whole output also proves that nothing follows the first message.
    EXPECT_EQ(p.out, row.before + at(row.line) + row.message);
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptErrors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorRow>& info) {
                             // Google Test accepts only letters, digits and underscores in a test
                             // name. "before ()" ends as "before___", as the blank and both
                             // brackets are replaced. The cast keeps negative char values away
                             // from isalnum, for which they are undefined.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(ScriptFiles, AMissingPathOrFileIsSaidSo)
{
    FakeBinder binder;
    testing::internal::CaptureStdout();
    // A null path has its own message, distinct from that of a file that cannot be opened. Neither
    // carries a line number, since no text was read.
    EXPECT_EQ(probe::parseScriptFile(nullptr, binder), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning : No script file!\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe::parseScriptFile("/nonexistent/case.txt", binder), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file /nonexistent/case.txt open failed\n");
}

TEST_F(ScriptReader, ProjectPathsAreTakenFromTheScriptsFolderAndTheFolderIsRestored)
{
    const QString before = QDir::currentPath();
    QString seen;
    struct Probe : FakeBinder {
        // A local class cannot use the local variables of the function around it, so the result is
        // passed out through this pointer.
        QString* seen;
        bool loadProject(const QString& path) override
        {
            *seen = QDir::currentPath();
            // The base class still decides, so the project counts as loaded and the parse runs on
            // to its end.
            return FakeBinder::loadProject(path);
        }
    } probeBinder;
    // Must be set before the parse, because loadProject writes through the pointer without a test.
    probeBinder.seen = &seen;
    // The file is written by hand here because parse would hand over the fixture's own binder and
    // not the probing one.
    QFile file(dir.filePath(QStringLiteral("case.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kHead);
    file.write("$RUNTIMEPATTERN { $WRITE_VAR { } $CYCLE = 1 $READ_VAR { } }");
    file.close();
    testing::internal::CaptureStdout();
    EXPECT_NE(probe::parseScriptFile(QFile::encodeName(file.fileName()).constData(), probeBinder), nullptr);
    testing::internal::GetCapturedStdout();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, and then the two spellings differ.
    EXPECT_EQ(QDir(seen).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), before);
}

// --- fuzz -----------------------------------------------------------------------------------

// Every cut and many random changes of a good script: the reader either
// gives a test case or says where the script is wrong; it never crashes.
TEST_F(ScriptReader, DamagedScriptsAreRefusedWithAMessage)
{
    // The script uses every section, so that the cuts and changes below hit each part of the
    // grammar.
    const QByteArray good = QByteArray(kHead) +
                            "$RUNTIMEPATTERN {\n $WRITE_VAR { ::I = \"5\" MAIN::N = \"-3\" }\n"
                            " $FORCE_VAR { ::A[3] = \"7\" }\n $UNFORCE_VAR { ::ST.b[2] }\n $CYCLE = 10\n"
                            " $READ_VAR { ::R = \"1.5\" ::S = \"Text\" ::L = \"2\" }\n}\n";
    std::vector<QByteArray> damaged;
    // The cuts run from the empty file up to the script without its last character. That character
    // is only a line feed, so a cut text need not be wrong.
    for (int cut = 0; cut < good.size(); ++cut)
        damaged.push_back(good.left(cut));
    // The fixed seed gives the same damaged scripts on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    // Mostly characters that mean something to the scanner, to reach deep into the grammar, plus
    // two bytes outside ASCII.
    const QByteArray alphabet("{}[]=:;.\"$+/\n \t,()#0123456789ABZabz_\x80\xff");
    for (int i = 0; i < 400; ++i) {
        QByteArray s = good;
        const int changes = 1 + random.bounded(4);
        for (int k = 0; k < changes; ++k) {
            // The position is drawn anew for each change, since the length may have changed. The
            // text cannot run empty: four changes remove at most 20 bytes.
            const int at = random.bounded(s.size());
            switch (random.bounded(3)) {
            case 0: s[at] = alphabet.at(random.bounded(alphabet.size())); break;
            // Takes out one to five bytes; near the end, remove stops at the last byte.
            case 1: s.remove(at, 1 + random.bounded(5)); break;
            default: s.insert(at, alphabet.at(random.bounded(alphabet.size()))); break;
            }
        }
        damaged.push_back(s);
    }
    // Extremes of size: a long run of opening braces, and below it a list of 5000 assignments,
    // made by replacing each blank with one of them.
    damaged.push_back(QByteArray(100000, '{'));
    damaged.push_back(QByteArray(kHead) + "$RUNTIMEPATTERN { $WRITE_VAR { " + QByteArray(5000, ' ').replace(" ", "::I = \"1\" ") + "} $CYCLE = 1 $READ_VAR { } }");
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // yield an empty script.
    damaged.push_back(QByteArray("\0\0\0", 3));
    for (const QByteArray& text : damaged) {
        const Parsed p = parse(text);
        // Damage can leave a script valid, so a test case is accepted as well. Only a refusal must
        // name a line, whatever the rest of its message says.
        if (!p.testCase)
            EXPECT_NE(p.out.find(" line "), std::string::npos) << "no message for:\n" << text.toStdString();
    }
}

}  // namespace
