// yyConverString2POU: headers, return types, header comments, and what is
// handed out when the text fails.

#include "DeclDump.h"

#include <gtest/gtest.h>

namespace {

// Holds plain strings, so the parser's records can be freed before the result is checked. The
// initial -1 matches none of the results expected here.
struct PouRun
{
    int result = -1;
    std::string stderrText;
    std::string pou;     // "kind name : returnType comment=<..>" or "null"
    std::string groups;  // dumpGroups
};

// Runs one conversion, turns the header and groups into text, then frees both. The dump has to
// come before the freeing, as the strings are built from the records.
PouRun runPou(const char* text)
{
    std::list<tagyyVarGroup*> groups;
    // Its address serves as a marker: if pou still points here after the call, the parser did not
    // set it.
    yyPOUInfo stale;
    yyPOUInfo* pou = &stale;  // every call sets the out pointer
    PouRun run;
    // The capture encloses just the conversion, so output from the later checks does not mix with
    // the parser's messages.
    testing::internal::CaptureStderr();
    run.result = yyConverString2POU(text, groups, pou);
    run.stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(pou, &stale);
    // Prevents the stack object from reaching yyFreePOUInfo below; the EXPECT above has already
    // recorded the failure.
    if (pou == &stale)
        pou = nullptr;
    if (pou) {
        // Kind is 0 for PROGRAM, 1 for FUNCTION_BLOCK and 2 for FUNCTION. Return type and comment
        // are added when not empty, so an expected "0 main" also proves that both are empty.
        run.pou = std::to_string(pou->kind) + " " + pou->name;
        if (!pou->returnType.empty())
            run.pou += " : " + pou->returnType;
        if (!pou->comment.empty())
            run.pou += " comment=<" + pou->comment + ">";
    } else {
        run.pou = "null";
    }
    run.groups = dumpGroups(groups);
    yyFreePOUInfo(pou);
    yyFreeGroupList(groups);
    return run;
}

TEST(DeclPou, Headers)
{
    // The header comment follows the name, or the return type of a function, and precedes the
    // first block. Once VAR has been read, a comment after a name is that variable's lead comment.
    const struct
    {
        const char* text;
        const char* pou;
        const char* groups;
    } cases[] = {
        {"PROGRAM main VAR x : INT; END_VAR", "0 main", "G1/0[x : INT]"},
        {"FUNCTION_BLOCK fb (* c *) VAR END_VAR", "1 fb comment=< c >", "G1/0[]"},
        {"FUNCTION f : INT VAR_INPUT a, b : INT; END_VAR", "2 f : INT", "G2/0[a : INT; b : INT]"},
        {"FUNCTION f : ARRAY[1..2] OF STRING(20) (* names *)\nVAR_INPUT i : INT; END_VAR",
         "2 f : ARRAY[1..2] OF STRING(20) comment=< names >", "G2/0[i : INT]"},
        {"function f : pointer to MyType VAR END_VAR", "2 f : POINTER TO MyType", "G1/0[]"},
        {"FUNCTION f : INT(0..9) VAR END_VAR", "2 f : INT(0..9)", "G1/0[]"},
        {"PROGRAM p (* a (* b *) c *) VAR END_VAR", "0 p comment=< a (* b *) c >", "G1/0[]"},
        // The header comment and the first lead comment are kept apart.
        {"PROGRAM p (* pc *)\nVAR x (* xl *) : INT; (* xc *) END_VAR",
         "0 p comment=< pc >", "G1/0[x : INT lead=< xl > comment=< xc >]"},
        {"FUNCTION_BLOCK motor\n"
         "VAR_INPUT start : BOOL; (* go *) speed : INT := 100; END_VAR\n"
         "VAR_OUTPUT running : BOOL; END_VAR\n"
         "VAR RETAIN hours : UDINT; END_VAR",
         "1 motor", "G2/0[start : BOOL comment=< go >; speed : INT := (1*100)] G3/0[running : BOOL] G1/1[hours : UDINT]"},
        // No header: the groups alone, the header null.
        {"VAR a : INT; END_VAR", "null", "G1/0[a : INT]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PouRun run = runPou(c.text);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.stderrText, "");
        EXPECT_EQ(run.pou, c.pou);
        EXPECT_EQ(run.groups, c.groups);
    }
}

TEST(DeclPou, FailureHandsOverCompleteHeaderAndFinishedGroups)
{
    // The ';' after "a : INT" is missing. The header was complete before the block began, so it is
    // handed out, while the unfinished block gives no group.
    PouRun run = runPou("PROGRAM p VAR a : INT END_VAR");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.pou, "0 p");
    EXPECT_EQ(run.groups, "");

    // The list "(1, x := 2)" starts with an unnamed value and then names a member. This has a
    // message of its own instead of the usual syntax error text; the earlier VAR_INPUT block is
    // still delivered.
    run = runPou("FUNCTION f : INT (* c *) VAR_INPUT a : INT; END_VAR VAR b : INT := (1, x := 2); END_VAR");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.stderrText, "Erroneous Initial value\n");
    EXPECT_EQ(run.pou, "2 f : INT comment=< c >");
    EXPECT_EQ(run.groups, "G2/0[a : INT]");

    // An incomplete header is not handed out.
    run = runPou("FUNCTION f : VAR END_VAR");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.pou, "null");

    // A type definition in the text is freed; no header, no groups.
    run = runPou("TYPE t : STRUCT a : INT; END_STRUCT END_TYPE");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.pou, "null");
    EXPECT_EQ(run.groups, "");
}

}  // namespace
