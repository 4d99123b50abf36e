#include "FuzzDecl.h"

#include <declparser/DeclParser.h>

#include <list>

int FuzzDeclaration(const uint8_t* data, size_t size)
{
    // The conversions take C strings: the text ends at the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();

    yyType* type = nullptr;
    yyConverString2Type(c, type);
    yyFreeType(type);

    std::list<tagyyVarGroup*> groups;
    yyConverString2Group(c, groups);
    yyFreeGroupList(groups);

    yyPOUInfo* pou = nullptr;
    yyConverString2POU(c, groups, pou);
    yyFreeGroupList(groups);
    yyFreePOUInfo(pou);

    std::list<int> flags;
    yyGetTagCompileFlags(c, flags);
    return 0;
}

namespace declfuzz {

std::vector<std::string> seeds()
{
    return {
        "VAR a, b (5) AT %MW10 : INT; END_VAR",
        "VAR_INPUT x AT %IX0.1 : BOOL; y, z AT %qw2 : WORD; END_VAR\nVAR_OUTPUT q : BOOL := TRUE; END_VAR",
        "VAR_GLOBAL RETAIN g : ARRAY[1..10, 0..2] OF REAL := [3(1.5), 2(0.0)]; END_VAR\nVAR_GLOBAL CONSTANT k : "
        "INT := 16#7F; END_VAR",
        "VAR s : STRING(20) := 'abc$N'; w : WSTRING; t : TIME := T#1h2m3s; d : DATE := D#2024-01-31; END_VAR",
        "VAR p : POINTER TO INT; r : REFERENCE TO BOOL; fb : TON; pt : Point := (x := 1, y := -2); END_VAR",
        "PROGRAM Main\nVAR n : DINT; END_VAR\nVAR_TEMP tmp : LREAL; END_VAR",
        "FUNCTION_BLOCK Counter\nVAR_INPUT IN : BOOL; END_VAR\nVAR_OUTPUT OUT : BOOL; END_VAR\nVAR_IN_OUT io : INT; "
        "END_VAR\nVAR cnt : INT; END_VAR",
        "FUNCTION f : STRING(10)\nVAR_INPUT v : INT; END_VAR (* 注释 *)",
        "TYPE Point : STRUCT x : INT; y : INT := 5; END_STRUCT END_TYPE",
        "TYPE Colour : (Red, Green := 5, Blue) END_TYPE",
        "TYPE Small : INT (0..100) := 50; END_TYPE",
        "TYPE Alias : ARRAY[0..3] OF BYTE; END_TYPE",
        "VAR a : INT; END_VAR\nVAR_GLOBAL b : INT; END_VAR\nVAR_GLOBAL PERSISTENT c : INT; END_VAR",
        "VAR a : ; b : INT := ; END_VAR",
    };
}

} // namespace declfuzz
