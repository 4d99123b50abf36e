// The scanner alone: which token each piece of text becomes.

#include "DeclGrammar.h"
#include "DeclState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace declparser::detail;

namespace {

const char* const kTokenNames[] = {
    "IDENTIFY", "NUM", "BASETYPE", "STRING", "POU_TYPE", "STRTOKEN", "AT", "RANGE", "ASSIGN",
    "ADDRESS", "KEYWORD", "ARRAY", "OF", "POINTER", "TO", "TYPE", "END_TYPE", "STRUCT",
    "END_STRUCT", "BEGIN_VAR", "END_VAR", "GROUP_PROPERTY", "SN_CONSTANT", "UN_CONSTANT",
    "R_CONSTANT", "B_CONSTANT", "T_CONSTANT"};

bool carriesText(int token)
{
    switch (token) {
    case IDENTIFY: case NUM: case BASETYPE: case STRING: case STRTOKEN: case ADDRESS:
    case SN_CONSTANT: case UN_CONSTANT: case R_CONSTANT: case B_CONSTANT: case T_CONSTANT:
        return true;
    default:
        return false;
    }
}

bool carriesNumber(int token)
{
    return token == POU_TYPE || token == BEGIN_VAR || token == GROUP_PROPERTY;
}

// "NAME:text", "NAME=number", "NAME" or 'c' / #code for character tokens.
std::string scanAll(const std::string& text)
{
    resetScanState();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    buffer.push_back('\0');
    scanBegin(buffer.data(), buffer.size());
    std::string out;
    while (int token = yylex()) {
        out += out.empty() ? "" : " ";
        if (token >= IDENTIFY && token <= T_CONSTANT) {
            out += kTokenNames[token - IDENTIFY];
            if (carriesText(token)) {
                out += ":" + *yylval.text;
                delete yylval.text;
            } else if (carriesNumber(token)) {
                out += "=" + std::to_string(yylval.num);
            }
        } else if (token > ' ' && token < 127) {
            out += std::string("'") + static_cast<char>(token) + "'";
        } else {
            out += "#" + std::to_string(token);
        }
    }
    scanEnd();
    resetScanState();
    return out;
}

TEST(DeclScanner, Tokens)
{
    const struct
    {
        const char* text;
        const char* tokens;
    } cases[] = {
        // Time and date literals.
        {"T#", "T_CONSTANT:T#"},
        {"T#1d2h3m4s5ms t#1.5s TIME#100ms", "T_CONSTANT:T#1d2h3m4s5ms T_CONSTANT:t#1.5s T_CONSTANT:TIME#100ms"},
        {"T#5s3m", "T_CONSTANT:T#5s IDENTIFY:3m"},
        {"TOD#12:30:00.5 TIME_OF_DAY#1:2:3", "T_CONSTANT:TOD#12:30:00.5 T_CONSTANT:TIME_OF_DAY#1:2:3"},
        {"D#2024-01-31 date#2024-1-1", "T_CONSTANT:D#2024-01-31 T_CONSTANT:date#2024-1-1"},
        {"DT#2024-01-31-12:00:00 DATE_AND_TIME#1-2-3-4:5:6.7",
         "T_CONSTANT:DT#2024-01-31-12:00:00 T_CONSTANT:DATE_AND_TIME#1-2-3-4:5:6.7"},
        // Numbers: plain digits are NUM, based literals unsigned unless signed.
        {"123 0 1", "NUM:123 NUM:0 NUM:1"},
        {"16#ff 8#17 2#1010", "UN_CONSTANT:16#ff UN_CONSTANT:8#17 UN_CONSTANT:2#1010"},
        {"-16#ff INT#16#ff DINT#-5 +7 -8#17", "SN_CONSTANT:-16#ff SN_CONSTANT:INT#16#ff SN_CONSTANT:DINT#-5 SN_CONSTANT:+7 SN_CONSTANT:-8#17"},
        {"UINT#2#1010 uint#2#1010 SINT#2#1", "UN_CONSTANT:UINT#2#1010 UN_CONSTANT:uint#2#1010 UN_CONSTANT:SINT#2#1"},
        {"BYTE#255 WORD#16#FFFF LWORD#2#01 UDINT#8#7", "UN_CONSTANT:BYTE#255 UN_CONSTANT:WORD#16#FFFF UN_CONSTANT:LWORD#2#01 UN_CONSTANT:UDINT#8#7"},
        {"-1.5e3 1.5 REAL#-2 2E10", "R_CONSTANT:-1.5e3 R_CONSTANT:1.5 R_CONSTANT:REAL#-2 R_CONSTANT:2E10"},
        {"TRUE false BOOL#1", "B_CONSTANT:TRUE B_CONSTANT:false B_CONSTANT:BOOL#1"},
        {"1..10", "NUM:1 RANGE NUM:10"},
        // One underscore between digits, as in the ST body: based literals,
        // integers and reals; a NUM stays digits only.
        {"16#FFFF_FFFF 2#1000_0001 8#7_7", "UN_CONSTANT:16#FFFF_FFFF UN_CONSTANT:2#1000_0001 UN_CONSTANT:8#7_7"},
        {"DWORD#16#FF_FF INT#-1_000 -16#7F_FF", "UN_CONSTANT:DWORD#16#FF_FF SN_CONSTANT:INT#-1_000 SN_CONSTANT:-16#7F_FF"},
        {"1_000 -1_000 1_000.5 REAL#1_0.2_5", "UN_CONSTANT:1_000 SN_CONSTANT:-1_000 R_CONSTANT:1_000.5 R_CONSTANT:REAL#1_0.2_5"},
        // An underscore not between two digits ends the literal.
        {"16#FF_ 16#_FF 2#1__0", "UN_CONSTANT:16#FF IDENTIFY:_ NUM:16 '#' IDENTIFY:_FF UN_CONSTANT:2#1 IDENTIFY:__0"},
        {"1_000abc", "IDENTIFY:1_000abc"},
        // Identifiers: digits followed by letters, keywords followed by more.
        {"1abc VARX var_external VAR_TEMP _x", "IDENTIFY:1abc IDENTIFY:VARX IDENTIFY:var_external IDENTIFY:VAR_TEMP IDENTIFY:_x"},
        // Keywords in any case.
        {"END_REPEAT end_repeat If", "KEYWORD KEYWORD KEYWORD"},
        {"PROGRAM function_block Function", "POU_TYPE=0 POU_TYPE=1 POU_TYPE=2"},
        {"VAR VAR_INPUT VAR_OUTPUT VAR_IN_OUT VAR_GLOBAL VAR_CONFIG VAR_ACCESS",
         "BEGIN_VAR=1 BEGIN_VAR=2 BEGIN_VAR=3 BEGIN_VAR=4 BEGIN_VAR=6 BEGIN_VAR=7 BEGIN_VAR=8"},
        {"RETAIN persistent CONSTANT EXTERNAL", "GROUP_PROPERTY=1 GROUP_PROPERTY=2 GROUP_PROPERTY=4 GROUP_PROPERTY=8"},
        {"END_VAR AT STRUCT END_STRUCT TYPE END_TYPE ARRAY OF POINTER TO",
         "END_VAR AT STRUCT END_STRUCT TYPE END_TYPE ARRAY OF POINTER TO"},
        {"BOOL time Tod LREAL", "BASETYPE:BOOL BASETYPE:time BASETYPE:Tod BASETYPE:LREAL"},
        {"STRING wstring", "STRING:STRING STRING:wstring"},
        // Addresses.
        {"%IX0.1 %qw2 %MD10.2.3 %SB4", "ADDRESS:%IX0.1 ADDRESS:%qw2 ADDRESS:%MD10.2.3 ADDRESS:%SB4"},
        {"%I0.1", "'%' IDENTIFY:I0 '.' NUM:1"},
        // Strings keep their quotes and escapes.
        {"'it$'s'", "STRTOKEN:'it$'s'"},
        {"'a$$b' 'x' ''", "STRTOKEN:'a$$b' STRTOKEN:'x' STRTOKEN:''"},
        {"'two\nlines'", "STRTOKEN:'two\nlines'"},
        // A comment opener wins a tie with a string run of exactly "(*".
        {"'(*' x *) y", "IDENTIFY:y"},
        // Comments and pragmas vanish; pragmas only in lower case.
        {"(* a (* b *) c *)y", "IDENTIFY:y"},
        {"{flag nowatch on}{flag   off}x", "IDENTIFY:x"},
        {"{FLAG OFF}", "'{' IDENTIFY:FLAG IDENTIFY:OFF '}'"},
        // Other characters are tokens of their own, bytes above 127 too.
        {"a := b; [c] = #", "IDENTIFY:a ASSIGN IDENTIFY:b ';' '[' IDENTIFY:c ']' '=' '#'"},
        {"\xC3\xA9", "#195 #169"},
        // Unfinished comments and strings end the input.
        {"x (* open", "IDENTIFY:x"},
        {"x 'open", "IDENTIFY:x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scanAll(c.text), c.tokens);
    }
}

TEST(DeclScanner, LeadingIntSkipsUnderscoresBetweenDigits)
{
    EXPECT_EQ(leadingInt("1_000"), 1000);
    EXPECT_EQ(leadingInt("-2_5"), -25);
    EXPECT_EQ(leadingInt("1__0"), 1);
    EXPECT_EQ(leadingInt("16#FF"), 16);
    EXPECT_EQ(leadingInt("INT#5"), 0);
    EXPECT_EQ(leadingInt("7_"), 7);
}

}  // namespace
