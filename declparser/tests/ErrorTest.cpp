// Syntax-error messages, result codes, the parser's stack limits, and that a
// failed conversion leaves nothing behind for the next one.

#include "DeclDump.h"

#include <gtest/gtest.h>

namespace {

TEST(DeclErrors, Messages)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "syntax error, unexpected $end, expecting POU_TYPE or TYPE or BEGIN_VAR"},
        {"   (* only a comment *)\n", "syntax error, unexpected $end, expecting POU_TYPE or TYPE or BEGIN_VAR"},
        {"VAR IF END_VAR", "syntax error, unexpected KEYWORD, expecting IDENTIFY or END_VAR"},
        {"VAR end_repeat END_VAR", "syntax error, unexpected KEYWORD, expecting IDENTIFY or END_VAR"},
        {"VAR { END_VAR", "syntax error, unexpected $undefined, expecting IDENTIFY or END_VAR"},
        {"{FLAG OFF} VAR END_VAR", "syntax error, unexpected $undefined, expecting POU_TYPE or TYPE or BEGIN_VAR"},
        {"VAR x = 1; END_VAR", "syntax error, unexpected $undefined, expecting ':'"},
        {"VAR x : INT END_VAR", "syntax error, unexpected END_VAR, expecting ';'"},
        {"VAR x : INT := T#5s3m; END_VAR", "syntax error, unexpected IDENTIFY, expecting ';'"},
        {"VAR x : STRING(a); END_VAR", "syntax error, unexpected IDENTIFY, expecting NUM or SN_CONSTANT or UN_CONSTANT"},
        {"VAR x, : INT; END_VAR", "syntax error, unexpected ':', expecting IDENTIFY"},
        {"VAR x AT IX0 : BOOL; END_VAR", "syntax error, unexpected IDENTIFY, expecting ADDRESS"},
        {"VAR x AT %I0.1 : BOOL; END_VAR", "syntax error, unexpected $undefined, expecting ADDRESS"},
        {"VAR x (a) : INT; END_VAR", "syntax error, unexpected IDENTIFY, expecting NUM"},
        {"VAR x : INT; END_VAR END_VAR", "syntax error, unexpected END_VAR, expecting $end"},
        {"PROGRAM VAR END_VAR", "syntax error, unexpected BEGIN_VAR, expecting IDENTIFY"},
        {"PROGRAM p TYPE", "syntax error, unexpected TYPE, expecting BEGIN_VAR"},
        {"TYPE t : (a, b) END_TYPE", "syntax error, unexpected END_TYPE, expecting ';'"},
        {"TYPE t : (a := ) ; END_TYPE", "syntax error, unexpected ')'"},
        // Five or more expected tokens: only the unexpected one is named.
        {"VAR x : END_VAR", "syntax error, unexpected END_VAR"},
        {"VAR x : INT := ; END_VAR", "syntax error, unexpected ';'"},
        // Rejected initial value: its own message only.
        {"VAR s : T := (1, x := 2); END_VAR", "Erroneous Initial value"},
        {"VAR s : T := (x := (2, y := 1)); END_VAR", "Erroneous Initial value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::list<tagyyVarGroup*> groups;
        const Captured run = groupsOf(c.text, groups);
        EXPECT_EQ(run.result, declparser::kResultSyntaxError);
        EXPECT_EQ(run.stderrText, std::string(c.message) + "\n");
        yyFreeGroupList(groups);
    }
}

// A syntax error is reported at the line of the token the parser met there:
// lines count from 1, comments and strings over several lines included.
TEST(DeclErrors, LineOfTheError)
{
    const struct
    {
        const char* text;
        int line;
    } cases[] = {
        {"VAR x : INT END_VAR", 1},
        {"PROGRAM p\nVAR\n  x : INT := ;\nEND_VAR", 3},
        {"VAR\n(* a\ncomment *)\n  s : STRING := 'two\nlines';\n  y : INT\nEND_VAR", 7},
        {"VAR\n  MX : DWORD := 16#FFFF_FFFF;\n  B : BYTE := 16#_FF;\nEND_VAR", 3},
        {"VAR\n  x : INT;\n", 2},  // at the end: the last token read
        {"TYPE t :\n(a, b)\nEND_TYPE", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::list<tagyyVarGroup*> groups;
        const Captured run = groupsOf(c.text, groups);
        EXPECT_EQ(run.result, declparser::kResultSyntaxError);
        EXPECT_EQ(yyGetLastErrorLine(), c.line);
        yyFreeGroupList(groups);
    }
    // A conversion without error has no error line.
    std::list<tagyyVarGroup*> groups;
    EXPECT_EQ(groupsOf("VAR\n  MX : DWORD := 16#FFFF_FFFF;\nEND_VAR", groups).result, declparser::kResultOk);
    EXPECT_EQ(yyGetLastErrorLine(), 0);
    yyFreeGroupList(groups);
}

std::string nested(int depth, const char* leaf)
{
    std::string text = "VAR a : T := ";
    for (int i = 0; i < depth; ++i)
        text += "2(";
    text += leaf;
    text.append(static_cast<std::size_t>(depth), ')');
    return text + "; END_VAR";
}

int depthOf(const yyInitValue& root)
{
    int depth = 0;
    for (const yyInitValue* node = &root; !node->children.empty(); node = node->children.front())
        ++depth;
    return depth;
}

TEST(DeclErrors, StackGrowsAndHasALimit)
{
    // Deeper than the parser's first stack: it grows.
    std::list<tagyyVarGroup*> groups;
    Captured run = groupsOf(nested(300, "1").c_str(), groups);
    EXPECT_EQ(run.result, declparser::kResultOk);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(depthOf(groups.front()->variables.front()->initValue), 301);
    yyFreeGroupList(groups);

    // Very deep trees are built, copied and freed without recursion.
    run = groupsOf(nested(30000, "1").c_str(), groups);
    EXPECT_EQ(run.result, declparser::kResultOk);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(depthOf(groups.front()->variables.front()->initValue), 30001);
    yyFreeGroupList(groups);

    // Past the limit the parser gives up with result 2.
    run = groupsOf(nested(60000, "1").c_str(), groups);
    EXPECT_EQ(run.result, declparser::kResultFatal);
    EXPECT_EQ(run.stderrText, "memory exhausted\n");
    EXPECT_TRUE(groups.empty());
}

TEST(DeclErrors, FailedConversionLeavesCleanState)
{
    // Each text fails in a different scanner or parser state, holding owned
    // values on the stack; the conversion after it must start afresh.
    const char* failing[] = {
        "VAR a : INT; (* open comment (* nested",
        "VAR s : STRING := 'open string $",
        "PROGRAM p (* pc *) VAR a (* lead",
        "TYPE e : (a, b (* c *)",
        "TYPE s : STRUCT a : INT; (* ca *) b : ARRAY[1..2] OF INT := 2(",
        "VAR a, b (3) AT %MW1 : T := (x := 2((y := 'q'), (y := 'r')), z := 1",
        "VAR s : T := (1, x := 2); (* c *) END_VAR",
        "FUNCTION f : POINTER TO ARRAY[1..2,3..4] OF STRING(5",
        "VAR a : INT; (* ta *)",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        std::list<tagyyVarGroup*> groups;
        yyPOUInfo* pou = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(yyConverString2POU(text, groups, pou), declparser::kResultSyntaxError);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        yyFreeGroupList(groups);
        yyFreePOUInfo(pou);
        expectCleanConversion();
    }
}

}  // namespace
