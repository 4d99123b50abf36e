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

// Longer than every word of the tables: a longer text is never a keyword.
constexpr int kMaxWordLength = 32;

// Every word of the four tables in one open-addressing hash table, so that
// a word is classified with one hash and usually one comparison: the
// scanner asks for every identifier it reads.
class KeywordIndex {
public:
    KeywordIndex()
    {
        add(kTypeWords, Kind::Type);
        add(kOperatorWords, Kind::Operator);
        add(kBaseWords, Kind::Base);
        add(kOtherWords, Kind::Other);
    }

    // upper: len bytes, ASCII upper case.
    Kind find(const char* upper, int len) const
    {
        for (unsigned i = hashOf(upper, len) & kMask;; i = (i + 1) & kMask) {
            const Slot& s = m_slots[i];
            if (!s.word)
                return Kind::None;
            if (s.length == len && std::memcmp(s.word, upper, static_cast<std::size_t>(len)) == 0)
                return s.kind;
        }
    }

private:
    static constexpr unsigned kSlots = 512;  // a power of two, about four times the words
    static constexpr unsigned kMask = kSlots - 1;

    struct Slot {
        const char* word = nullptr;
        int length = 0;
        Kind kind = Kind::None;
    };

    // FNV-1a.
    static unsigned hashOf(const char* bytes, int len)
    {
        unsigned h = 2166136261u;
        for (int i = 0; i < len; ++i) {
            h ^= static_cast<unsigned char>(bytes[i]);
            h *= 16777619u;
        }
        return h;
    }

    template <int N>
    void add(const char* const (&words)[N], Kind kind)
    {
        for (const char* word : words) {
            const int len = static_cast<int>(std::strlen(word));
            unsigned i = hashOf(word, len) & kMask;
            while (m_slots[i].word) {
                // A word in two tables keeps the class of the first, as the
                // tables were searched in this order.
                if (m_slots[i].length == len && std::memcmp(m_slots[i].word, word, std::size_t(len)) == 0)
                    break;
                i = (i + 1) & kMask;
            }
            if (!m_slots[i].word)
                m_slots[i] = Slot{word, len, kind};
        }
    }

    Slot m_slots[kSlots];
};

const KeywordIndex& keywordIndex()
{
    static const KeywordIndex index;
    return index;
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
    char upper[kMaxWordLength];
    int n = 0;
    for (; len < 0 || n < len; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (c == 0)
            break;
        // Text with bytes outside ASCII, and text longer than every word, is no keyword.
        if (c >= 0x80 || n == kMaxWordLength)
            return Kind::None;
        upper[n] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    if (n == 0)
        return Kind::None;
    return keywordIndex().find(upper, n);
}

}  // namespace vp::keywords
