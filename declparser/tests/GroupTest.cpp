// yyConverString2Group: VAR blocks, names, numbers, addresses, types,
// initial-value trees and comment association.

#include "DeclDump.h"

#include <gtest/gtest.h>

namespace {

// One table row: text goes to the parser, and groups is compared character for character with the
// dump. In tables run through expectDeclaration, groups holds just the part between the brackets
// of "G1/0[...]".
struct GroupCase
{
    const char* text;
    const char* groups;  // dumpGroups of the result
};

// Demands a clean success: result 0, nothing on standard error and the exact dump. The checks are
// EXPECT rather than ASSERT, so a mismatch still reaches the call that frees the groups.
void expectGroups(const GroupCase& c)
{
    SCOPED_TRACE(c.text);
    std::list<tagyyVarGroup*> groups;
    const Captured run = groupsOf(c.text, groups);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.stderrText, "");
    EXPECT_EQ(dumpGroups(groups), c.groups);
    // The list holds raw pointers, so its own destructor would not free the groups.
    yyFreeGroupList(groups);
}

// One declaration in a VAR block; the table gives the dumped variables.
void expectDeclaration(const GroupCase& c)
{
    // The blanks matter: without them VAR would run into the first name and be scanned as one
    // identifier. "v : INT;" becomes "VAR v : INT; END_VAR".
    const std::string text = std::string("VAR ") + c.text + " END_VAR";
    // The temporary string behind the second c_str() lives until the end of this full expression,
    // so the pointer is valid during the call. Keeping the GroupCase in a variable of its own
    // would leave that pointer dangling.
    expectGroups({text.c_str(), (std::string("G1/0[") + c.groups + "]").c_str()});
}

// A number and an address are written once after the names and apply to each name in that
// declaration: "a, b (5) AT %MW10" gives both a and b the 5 and the address. A written 0 differs
// from no number: "neg (0)" dumps as neg(0), while a plain x has no parentheses.
TEST(DeclGroups, VariablesNamesNumbersAndAddresses)
{
    const GroupCase cases[] = {
        {"VAR a, b (5) AT %MW10 : INT; END_VAR", "G1/0[a(5) AT %MW10 : INT; b(5) AT %MW10 : INT]"},
        {"VAR_INPUT x AT %IX0.1 : BOOL; y, z AT %qw2 : WORD; END_VAR",
         "G2/0[x AT %IX0.1 : BOOL; y AT %qw2 : WORD; z AT %qw2 : WORD]"},
        {"VAR m AT %MD4.2.1 : DWORD; END_VAR", "G1/0[m AT %MD4.2.1 : DWORD]"},
        // The number is kept in 16 bits.
        {"VAR big (70000) : INT; neg (0) : INT; END_VAR", "G1/0[big(4464) : INT; neg(0) : INT]"},
        // Keywords keep the case in which they were written.
        {"var x : int; end_var", "G1/0[x : int]"},
        {"VAR END_VAR", "G1/0[]"},
        {"VAR a : INT; END_VAR\nVAR_OUTPUT q : BOOL; END_VAR\r\nVAR_IN_OUT io : MyFb; END_VAR",
         "G1/0[a : INT] G3/0[q : BOOL] G4/0[io : MyFb]"},
        {"{flag off} VAR x : INT; {flag nowatch on} END_VAR", "G1/0[x : INT]"},
    };
    for (const GroupCase& c : cases)
        expectGroups(c);
}

TEST(DeclGroups, EveryBlockKindAndQualifier)
{
    // The kind numbers skip 5, so a kind cannot be derived from its position in this table.
    const struct
    {
        const char* keyword;
        int kind;
    } blocks[] = {{"VAR", 1},        {"VAR_INPUT", 2},  {"VAR_OUTPUT", 3}, {"VAR_IN_OUT", 4},
                  {"VAR_GLOBAL", 6}, {"VAR_CONFIG", 7}, {"VAR_ACCESS", 8}};
    // Qualifiers are bits joined in whatever order they are written: RETAIN 1, PERSISTENT 2,
    // CONSTANT 4, EXTERNAL 8. "CONSTANT RETAIN EXTERNAL" is therefore 4 + 1 + 8 = 13.
    const struct
    {
        const char* qualifiers;
        int bits;
    } qualifiers[] = {{"", 0},
                      {"RETAIN", declparser::kPropRetain},
                      {"PERSISTENT", declparser::kPropPersistent},
                      {"CONSTANT", declparser::kPropConstant},
                      {"EXTERNAL", declparser::kPropExternal},
                      {"retain persistent", 3},
                      {"CONSTANT RETAIN EXTERNAL", 13},
                      {"RETAIN PERSISTENT CONSTANT EXTERNAL", 15}};
    // Crosses the seven block kinds with the eight qualifier sets, 56 texts in all, so that no
    // qualifier depends on the kind of block it stands in.
    for (const auto& block : blocks) {
        for (const auto& qualifier : qualifiers) {
            const std::string text =
                std::string(block.keyword) + " " + qualifier.qualifiers + " v : INT; END_VAR";
            // For example, VAR_GLOBAL with "retain persistent" expects "G6/3[v : INT]".
            const std::string expected =
                "G" + std::to_string(block.kind) + "/" + std::to_string(qualifier.bits) + "[v : INT]";
            expectGroups({text.c_str(), expected.c_str()});
        }
    }
}

// The type text is rebuilt from tokens, not copied from the input. Blanks inside array bounds
// disappear and ARRAY, OF, POINTER and TO come out in capitals, while type names keep their case:
// "array [ -5 .. 5 ] of real" gives "ARRAY[-5..5] OF real". The brackets around a STRING length
// are kept as written, even when the two differ.
TEST(DeclGroups, TypeTexts)
{
    const GroupCase cases[] = {
        {"v : INT;", "v : INT"},
        {"v : STRING;", "v : STRING"},
        {"v : STRING(10);", "v : STRING(10)"},
        {"v : STRING[10];", "v : STRING[10]"},
        {"v : STRING(10];", "v : STRING(10]"},
        {"v : STRING[10);", "v : STRING[10)"},
        {"v : wstring(16#20);", "v : wstring(16#20)"},
        {"v : ARRAY[1..10,0..2] OF REAL;", "v : ARRAY[1..10,0..2] OF REAL"},
        {"v : array [ -5 .. 5 ] of real;", "v : ARRAY[-5..5] OF real"},
        {"v : ARRAY[0..1] OF ARRAY[1..2] OF STRING(8);", "v : ARRAY[0..1] OF ARRAY[1..2] OF STRING(8)"},
        {"v : ARRAY[1..2] OF INT(0..5);", "v : ARRAY[1..2] OF INT(0..5)"},
        {"v : POINTER TO INT;", "v : POINTER TO INT"},
        {"v : pointer to ARRAY[1..3] OF MyStruct;", "v : POINTER TO ARRAY[1..3] OF MyStruct"},
        {"v : INT(0..100);", "v : INT(0..100)"},
        {"v : DINT(-10..16#FF);", "v : DINT(-10..16#FF)"},
        {"v : TIME(T#1s..T#2s);", "v : TIME(T#1s..T#2s)"},
        {"v : MyFb;", "v : MyFb"},
    };
    for (const GroupCase& c : cases)
        expectDeclaration(c);
}

// In the dump each value reads repeat*content, and a value without a repeat count gets 1. The
// outer parentheses are the list of the root, so even a single value is a child: 5 becomes (1*5).
// Struct members print as name:(values).
TEST(DeclGroups, InitialValueTrees)
{
    // In "2(3(1)), 4" the counts nest: 2 * 3 + 1 = 7 values, as many as ARRAY[1..7] holds. The
    // parser does not compare the two numbers, though: the last row gives 2 * 2 + 1 = 5 structs to
    // an array of four and is accepted.
    const GroupCase cases[] = {
        {"x : INT := 5;", "x : INT := (1*5)"},
        {"x : INT := -16#1F;", "x : INT := (1*-16#1F)"},
        {"x : REAL := -1.5e3;", "x : REAL := (1*-1.5e3)"},
        {"x : BOOL := TRUE;", "x : BOOL := (1*TRUE)"},
        {"x : TIME := T#1d2h3m4s5ms;", "x : TIME := (1*T#1d2h3m4s5ms)"},
        {"x : DT := DT#2024-01-31-12:00:00;", "x : DT := (1*DT#2024-01-31-12:00:00)"},
        {"x : STRING := 'it$'s';", "x : STRING := (1*'it$'s')"},
        {"x : Color := red;", "x : Color := (1*red)"},
        {"a, b : INT := 7;", "a : INT := (1*7); b : INT := (1*7)"},
        {"a : ARRAY[1..3] OF INT := 1, 2, 3;", "a : ARRAY[1..3] OF INT := (1*1,1*2,1*3)"},
        {"a : ARRAY[1..3] OF INT := 3(0);", "a : ARRAY[1..3] OF INT := (3*(1*0))"},
        {"a : ARRAY[1..7] OF INT := 2(3(1)), 4;", "a : ARRAY[1..7] OF INT := (2*(3*(1*1)),1*4)"},
        {"s : T := (x := 1, y := 2);", "s : T := (1*(x:(1*1),y:(1*2)))"},
        // Unnamed values after a member belong to that member.
        {"s : T := (x := 1, 2, 3);", "s : T := (1*(x:(1*1,1*2,1*3)))"},
        {"s : T := (x := 1, 2(5));", "s : T := (1*(x:(1*1,2*(1*5))))"},
        {"s : T := (p := (x := 1), q := 'a');", "s : T := (1*(p:(1*(x:(1*1))),q:(1*'a')))"},
        {"s : T := (arr := 3(0), n := 1);", "s : T := (1*(arr:(3*(1*0)),n:(1*1)))"},
        {"a : ARRAY[1..4] OF T := 2((x := 1), (x := 2)), (x := 3);",
         "a : ARRAY[1..4] OF T := (2*(1*(x:(1*1)),1*(x:(1*2))),1*(x:(1*3)))"},
    };
    for (const GroupCase& c : cases)
        expectDeclaration(c);
}

// Where a comment stands decides its owner. After the ';' it belongs to the declaration just
// ended, so "ta" goes to a although b follows it. A comment on a declaration with several names is
// given to each of them.
TEST(DeclGroups, CommentAssociation)
{
    // A later trailing comment replaces an earlier one, so "one" then "two" leaves "two". Just the
    // outer comment marks are removed; blanks, line breaks and nested marks stay in the text.
    const GroupCase cases[] = {
        // Lead comments: after the names (or the number), before AT or ':'.
        {"a (* lead *) : INT;", "a : INT lead=< lead >"},
        {"a (3) (* lead *) AT %MB1 : BYTE;", "a(3) AT %MB1 : BYTE lead=< lead >"},
        {"a (* lead *) AT %MB1 : BYTE;", "a AT %MB1 : BYTE lead=< lead >"},
        {"a, b (* both *) : INT;", "a : INT lead=< both >; b : INT lead=< both >"},
        // Trailing comments: after the ';', up to the next name or END_VAR.
        {"a : INT; (* ta *) b : INT; (* tb *)", "a : INT comment=< ta >; b : INT comment=< tb >"},
        {"a, b : INT := 1; (* both *)", "a : INT := (1*1) comment=< both >; b : INT := (1*1) comment=< both >"},
        {"a : INT; (* one *) (* two *)", "a : INT comment=< two >"},
        {"a : INT; (* a (* b *) c *)", "a : INT comment=< a (* b *) c >"},
        {"a : INT; (* 温度\n   二行 *)", "a : INT comment=< 温度\n   二行 >"},
        {"a (* l *) : INT; (* t *)", "a : INT lead=< l > comment=< t >"},
        // Not captured: before the first name, inside the type, after ":=".
        {"(* none *) a : INT;", "a : INT"},
        {"a : INT (* none *);", "a : INT"},
        {"a : ARRAY[1..2] (* none *) OF INT;", "a : ARRAY[1..2] OF INT"},
        {"a : INT := (* none *) 1 (* none *);", "a : INT := (1*1)"},
        // A type name ends a lead comment: it belongs to no one.
        {"a : (* none *) INT;", "a : INT"},
    };
    for (const GroupCase& c : cases)
        expectDeclaration(c);

    // A comment between blocks belongs to neither.
    expectGroups({"VAR a : INT; END_VAR (* between *) VAR b : INT; END_VAR", "G1/0[a : INT] G1/0[b : INT]"});
}

TEST(DeclGroups, ListLeftAloneWithoutGroups)
{
    // This group lives on the stack, so the list holding it must not be passed to yyFreeGroupList
    // in this test.
    tagyyVarGroup mine;
    std::list<tagyyVarGroup*> groups{&mine};
    // A type definition produces no group: accepted, the list unchanged.
    Captured run = groupsOf("TYPE t : INT; END_TYPE", groups);
    EXPECT_EQ(run.result, 0);
    // One element that is still &mine rules out both clearing and appending. The size check is an
    // ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front(), &mine);
    // So does a text that fails before any END_VAR.
    run = groupsOf("", groups);
    // Empty text is a failure, not an empty success, yet the caller's list is kept just as for the
    // accepted type definition.
    EXPECT_EQ(run.result, 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front(), &mine);
}

TEST(DeclGroups, ListReplacedNotFreedWhenGroupsFound)
{
    tagyyVarGroup mine;
    std::list<tagyyVarGroup*> groups{&mine};
    // The old pointer is dropped from the list without being deleted, so a caller that owns
    // earlier groups must keep another way to reach them.
    const Captured run = groupsOf("VAR_GLOBAL g : INT; END_VAR", groups);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(dumpGroups(groups), "G6/0[g : INT]");
    yyFreeGroupList(groups);
    EXPECT_TRUE(groups.empty());
    // `mine` is still ours and intact (its destructor runs at scope end).
    EXPECT_EQ(mine.kind, 0);
}

// A group counts as finished at its END_VAR. The first block has reached its own, so it is handed
// over although the result is 1. The second fails at END_VAR because the ';' after "c : INT" is
// missing, and the whole block is left out, including b, whose declaration was complete.
TEST(DeclGroups, FailureHandsOverFinishedGroups)
{
    std::list<tagyyVarGroup*> groups;
    const Captured run = groupsOf(
        "VAR a : INT; END_VAR VAR_INPUT b : INT := (x := 1, y := 2(3)); c : INT END_VAR", groups);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.stderrText, "syntax error, unexpected END_VAR, expecting ';'\n");
    EXPECT_EQ(dumpGroups(groups), "G1/0[a : INT]");
    yyFreeGroupList(groups);
}

// Tokens longer than a scanner buffer (comments, quoted strings) are read
// whole.
TEST(DeclGroups, TokensOfAnyLength)
{
    // Together with its two blanks this comment is 40002 characters long, and it appears twice,
    // once as lead and once as trailing comment.
    const std::string comment(40000, 'c');
    const std::string quoted = "'" + std::string(20000, 'q') + "'";
    const std::string text =
        "VAR a (* " + comment + " *) : STRING(30000) := " + quoted + "; (* " + comment + " *) END_VAR";
    // The fields are compared directly here, without the dump, so each long token is checked on
    // its own.
    std::list<tagyyVarGroup*> groups;
    const Captured run = groupsOf(text.c_str(), groups);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.stderrText, "");
    ASSERT_EQ(groups.size(), 1u);
    // Both size checks are ASSERTs because the front() calls below need an element.
    ASSERT_EQ(groups.front()->variables.size(), 1u);
    const yyVarInfo* a = groups.front()->variables.front();
    EXPECT_EQ(a->leadComment, " " + comment + " ");
    EXPECT_EQ(a->comment, " " + comment + " ");
    ASSERT_EQ(a->initValue.children.size(), 1u);
    // Unlike comments, which lose their marks, a quoted string keeps its quotes: 20002 characters
    // for 20000 letters.
    EXPECT_EQ(a->initValue.children.front()->value, quoted);
    yyFreeGroupList(groups);
}

}  // namespace
