// The keyword tables. Shared by the keyword tests of CoreFunc and by the ST
// scanner; extend a table here, never in a copy.

#include <corefunc/Keywords.h>

#include <cstring>

namespace vp::keywords {

namespace {

const char* const kTypeWords[] = {
    "BOOL",  "BYTE",  "WORD",  "DWORD",       "LWORD", "SINT",          "USINT",  "INT",
    "UINT",  "DINT",  "UDINT", "LINT",        "ULINT", "REAL",          "LREAL",  "TIME",
    "DATE",  "TOD",   "DT",    "TIME_OF_DAY", "DATE_AND_TIME", "STRING", "ARRAY", "POINTER",
    "REF",   "BIT",
};

// Operators, and the standard functions that the compiler translates itself
// (a user name equal to one of them could never be called).
const char* const kOperatorWords[] = {
    "AND",   "OR",   "XOR",  "NOT",  "MOD",  "ABS",  "SIZEOF", "MAX", "MIN", "MUX", "SEL",
    "LIMIT", "SHL",  "SHR",  "ROL",  "ROR",  "SQRT", "SIN",    "COS", "TAN", "ASIN", "ACOS",
    "ATAN",  "EXP",  "LOG",  "LN",   "EXPT", "ADR",  "VAL",    "ADD", "SUB", "MUL", "DIV",
    "MOVE",  "GT",   "GE",   "EQ",   "LE",   "LT",   "NE",
};

const char* const kBaseWords[] = {
    "IF",  "THEN",  "ELSE",  "ELSIF",     "END_IF", "CASE",   "OF",         "END_CASE", "FOR",  "TO",
    "BY",  "DO",    "END_FOR", "WHILE",   "END_WHILE", "REPEAT", "UNTIL",   "END_REPEAT", "EXIT", "RETURN",
};

const char* const kOtherWords[] = {
    "VAR",           "VAR_INPUT",      "VAR_OUTPUT",        "VAR_IN_OUT",     "VAR_GLOBAL",
    "VAR_EXTERNAL",  "VAR_TEMP",       "VAR_CONFIG",        "VAR_ACCESS",     "END_VAR",
    "CONSTANT",      "RETAIN",         "NON_RETAIN",        "PERSISTENT",     "AT",
    "TYPE",          "END_TYPE",       "STRUCT",            "END_STRUCT",     "FUNCTION",
    "END_FUNCTION",  "FUNCTION_BLOCK", "END_FUNCTION_BLOCK", "PROGRAM",       "END_PROGRAM",
    "ACTION",        "END_ACTION",     "TRANSITION",        "END_TRANSITION", "CONFIGURATION",
    "END_CONFIGURATION", "RESOURCE",   "END_RESOURCE",      "R_EDGE",         "F_EDGE",
};

const char* const kConversionTypes[] = {
    "BOOL", "BYTE",  "WORD", "DWORD", "LWORD", "SINT", "USINT", "INT",  "UINT", "DINT",
    "UDINT", "LINT", "ULINT", "REAL", "LREAL", "TIME", "DATE",  "TOD",  "DT",   "STRING",
};

template <int N>
Table tableOf(const char* const (&words)[N])
{
    return Table{words, N};
}

bool equalsIgnoringCase(const char* word, const char* text, int len)
{
    for (int i = 0; i < len; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (word[i] == '\0' || word[i] != c)
            return false;
    }
    return word[len] == '\0';
}

bool inTable(const Table& table, const char* text, int len)
{
    for (int i = 0; i < table.count; ++i) {
        if (equalsIgnoringCase(table.words[i], text, len))
            return true;
    }
    return false;
}

}  // namespace

Table typeKeywords()
{
    return tableOf(kTypeWords);
}

Table operatorKeywords()
{
    return tableOf(kOperatorWords);
}

Table baseKeywords()
{
    return tableOf(kBaseWords);
}

Table otherKeywords()
{
    return tableOf(kOtherWords);
}

Table conversionTypeNames()
{
    return tableOf(kConversionTypes);
}

Kind classify(const char* text, int len)
{
    if (!text)
        return Kind::None;
    // Never look past the NUL, nor past len bytes when len is given.
    len = static_cast<int>(len < 0 ? std::strlen(text) : ::strnlen(text, static_cast<std::size_t>(len)));
    if (len == 0)
        return Kind::None;
    for (int i = 0; i < len; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return Kind::None;
    }
    if (inTable(typeKeywords(), text, len))
        return Kind::Type;
    if (inTable(operatorKeywords(), text, len))
        return Kind::Operator;
    if (inTable(baseKeywords(), text, len))
        return Kind::Base;
    if (inTable(otherKeywords(), text, len))
        return Kind::Other;
    return Kind::None;
}

}  // namespace vp::keywords
