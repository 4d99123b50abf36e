// yyConverString2Type: structures, enumerations, aliases and subranges.

#include "DeclDump.h"

#include <gtest/gtest.h>

namespace {

struct TypeRun
{
    int result = -1;
    std::string stderrText;
    std::string type;
};

TypeRun runType(const char* text)
{
    yyAliasType stale;
    yyType* type = &stale;  // every call sets the out pointer
    TypeRun run;
    testing::internal::CaptureStderr();
    run.result = yyConverString2Type(text, type);
    run.stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(type, &stale);
    if (type == &stale)
        type = nullptr;
    run.type = dumpType(type);
    yyFreeType(type);
    EXPECT_EQ(type, nullptr);
    return run;
}

TEST(DeclTypes, Definitions)
{
    const struct
    {
        const char* text;
        const char* type;
    } cases[] = {
        {"TYPE point : STRUCT x : INT; (* cx *) y (* ly *) : REAL := 1.5; (* cy *) END_STRUCT END_TYPE",
         "point STRUCT[x : INT comment=< cx >; y : REAL := (1*1.5) lead=< ly > comment=< cy >]"},
        {"TYPE s : STRUCT a, b AT %MW2 : ARRAY[0..1] OF BOOL := 2(TRUE); END_STRUCT END_TYPE",
         "s STRUCT[a AT %MW2 : ARRAY[0..1] OF BOOL := (2*(1*TRUE)); b AT %MW2 : ARRAY[0..1] OF BOOL := (2*(1*TRUE))]"},
        {"TYPE empty : STRUCT END_STRUCT END_TYPE", "empty STRUCT[]"},
        // An item's comment follows the item's name; after ":= value" or
        // before the closing parenthesis it is not captured.
        {"TYPE color : (red, green (* g *), blue := 5, cyan (* c *), magenta := 16#FF); END_TYPE",
         "color ENUM[red, green comment=< g >, blue := 5, cyan comment=< c >, magenta := 16#FF]"},
        {"TYPE e : (a := 1 (* lost *), b (* lost too *)); END_TYPE", "e ENUM[a := 1, b]"},
        {"TYPE e : (only); END_TYPE", "e ENUM[only]"},
        {"TYPE myint : INT; END_TYPE", "myint ALIAS[INT]"},
        {"TYPE names : ARRAY[1..5] OF STRING(20); END_TYPE", "names ALIAS[ARRAY[1..5] OF STRING(20)]"},
        {"TYPE p : POINTER TO point; END_TYPE", "p ALIAS[POINTER TO point]"},
        {"TYPE other : point; END_TYPE", "other ALIAS[point]"},
        {"TYPE range : INT(0..100); END_TYPE", "range SUBRANGE[INT 0..100]"},
        {"TYPE r : MyInt(-5..16#FF); END_TYPE", "r SUBRANGE[MyInt -5..16]"},
        {"TYPE r : DINT(INT#5..+70000); END_TYPE", "r SUBRANGE[DINT 0..70000]"},
        {"type r : sint(-128..127); end_type", "r SUBRANGE[sint -128..127]"},
        // An empty definition is accepted and gives no type.
        {"TYPE t : END_TYPE", "null"},
        // Not a type definition: accepted, no type; the groups are freed.
        {"VAR a : INT; END_VAR", "null"},
        {"PROGRAM p VAR a : INT; END_VAR", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypeRun run = runType(c.text);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.stderrText, "");
        EXPECT_EQ(run.type, c.type);
    }
}

TEST(DeclTypes, FormsAndDynamicTypes)
{
    const struct
    {
        const char* text;
        std::uint8_t form;
    } cases[] = {
        {"TYPE t : STRUCT a : INT; END_STRUCT END_TYPE", declparser::kFormStruct},
        {"TYPE t : (a); END_TYPE", declparser::kFormEnum},
        {"TYPE t : INT; END_TYPE", declparser::kFormAlias},
        {"TYPE t : INT(1..2); END_TYPE", declparser::kFormSubrange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        yyType* type = nullptr;
        ASSERT_EQ(yyConverString2Type(c.text, type), 0);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->name, "t");
        EXPECT_EQ(type->form, c.form);
        switch (c.form) {
        case declparser::kFormStruct: EXPECT_NE(dynamic_cast<yyStructType*>(type), nullptr); break;
        case declparser::kFormEnum: EXPECT_NE(dynamic_cast<yyEnumType*>(type), nullptr); break;
        case declparser::kFormAlias: EXPECT_NE(dynamic_cast<yyAliasType*>(type), nullptr); break;
        default: EXPECT_NE(dynamic_cast<yySubrangeType*>(type), nullptr); break;
        }
        yyFreeType(type);
    }
}

TEST(DeclTypes, FailureGivesNoType)
{
    TypeRun run = runType("TYPE t : STRUCT a : INT END_STRUCT END_TYPE");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.stderrText, "syntax error, unexpected END_STRUCT, expecting ';'\n");
    EXPECT_EQ(run.type, "null");

    // The definition was complete; the text after it is not.
    run = runType("TYPE t : INT; END_TYPE VAR");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.stderrText, "syntax error, unexpected BEGIN_VAR, expecting $end\n");
    EXPECT_EQ(run.type, "null");
}

}  // namespace
