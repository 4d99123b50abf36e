// Literal kinds, text kept byte-exact, and the signed constants of operand
// texts.

#include "TokenDump.h"

#include <corefunc/CoreFunc.h>

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

struct LiteralCase {
    const char* text;
    int kind;
};

// Each text is one constant token carrying the text as written.
const LiteralCase kLiterals[] = {
    // untyped integers, typed like bit strings by the analyser
    {"0", 3}, {"5", 3}, {"1_000", 3}, {"16#FF", 3}, {"16#ff", 3}, {"16#1E3", 3}, {"2#1010_0101", 3}, {"8#17", 3},
    {"4294967296", 3}, {"18446744073709551616", 3},
    // typed signed and unsigned integers
    {"SINT#5", 1}, {"INT#-5", 1}, {"int#16#7FFF", 1}, {"Dint#+7", 1}, {"LINT#5", 1}, {"USINT#255", 1},
    {"UINT#1", 1}, {"UDINT#2#1010", 1}, {"ULINT#8#17", 1}, {"INT#1_000", 1},
    // typed bit strings
    {"BYTE#255", 10}, {"WORD#16#FFFF", 10}, {"dword#16#FFFF_FFFF", 10}, {"LWORD#1", 10}, {"Byte#2#1", 10},
    // reals
    {"1.5", 2}, {"1.5E3", 2}, {"1e3", 2}, {"2.5E-3", 2}, {"1E+5", 2}, {"1_000.000_1", 2}, {"0.0", 2},
    {"REAL#1.5", 2}, {"LREAL#-1E300", 2}, {"real#2", 2}, {"lreal#1.0e-5", 2},
    // strings: quotes and $ escapes kept as written
    {"'abc'", 4}, {"''", 4}, {"'a$'b'", 4}, {"'$$'", 4}, {"'a$Nb$l$R$t$P'", 4}, {"'$'", 4}, {"'a$'", 4},
    {"'x // y (* z'", 4}, {"'\xD6\xD0\xCE\xC4'", 4}, {"'\x81\x40\xD5\x5C\x81\x7C\x81\x60'", 4},
    {"'\x80\xFF\x01'", 4},  // any byte but the quote and a line end
    // booleans
    {"TRUE", 5}, {"false", 5}, {"True", 5}, {"BOOL#0", 5}, {"BOOL#1", 5}, {"bool#TRUE", 5}, {"Bool#false", 5},
    // durations, dates, dates and times, times of day, in any case
    {"T#5s", 6}, {"t#1h30m", 6}, {"TIME#100ms", 6}, {"time#1d2h3m4s5ms", 6}, {"T#5x", 6}, {"T#-5s", 6},
    {"D#2024-02-29", 7}, {"date#1970-01-01", 7}, {"d#2024-13-01", 7},
    {"DT#1970-01-02-00:01:01", 8}, {"date_and_time#2024-02-29-23:59:59.999", 8}, {"dt#2024-1-1-1:2", 8},
    {"TOD#23:59:59.999", 9}, {"time_of_day#12:30", 9}, {"tod#1:2:3", 9},
};

}  // namespace

TEST(Literals, EachFormHasItsKind)
{
    for (const LiteralCase& c : kLiterals) {
        for (Entry entry : {Entry::ST, Entry::VarOrGraph}) {
            int result = -1;
            const auto toks = lex(c.text, &result, entry);
            ASSERT_EQ(toks.size(), 1u) << c.text;
            EXPECT_EQ(toks[0], (Tok{257, c.kind, c.text, 1}));
            EXPECT_EQ(result, 1) << c.text;
        }
    }
}

TEST(Literals, TimeAndDateTokensAreWhatCoreFuncReads)
{
    // The analyser hands the upper-cased token text to CoreFunc's literal
    // tests: the scanner must deliver exactly the literal, without what
    // follows.
    struct Case {
        const char* text;
        const char* literal;
        bool (*test)(const char*, quint32&);
    };
    const Case cases[] = {
        {"x := T#1h30m;", "T#1h30m", CoreFunc::IsTime},
        {"x := time#1d2h3m4s5ms;", "time#1d2h3m4s5ms", CoreFunc::IsTime},
        {"x := D#2024-02-29;", "D#2024-02-29", CoreFunc::IsDate},
        {"x := DT#1970-01-02-00:01:01;", "DT#1970-01-02-00:01:01", CoreFunc::IsDT},
        {"x := TOD#23:59:59.999;", "TOD#23:59:59.999", CoreFunc::IsTOD},
        {"x := time_of_day#12:30;", "time_of_day#12:30", CoreFunc::IsTOD},
    };
    for (const Case& c : cases) {
        const auto toks = lex(c.text);
        ASSERT_EQ(toks.size(), 4u) << c.text;
        EXPECT_EQ(toks[2].text, c.literal);
        quint32 value = 0;
        EXPECT_TRUE(c.test(QByteArray::fromStdString(toks[2].text).toUpper().constData(), value)) << c.text;
    }
}

TEST(Literals, NumbersNextToOtherTokens)
{
    const auto kinds = [](const std::string& text) {
        std::vector<std::pair<int, int>> out;
        for (const Tok& t : lex(text))
            out.push_back({t.code, t.kind});
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(kinds("x := 5;"), (V{{256, 0}, {259, 0}, {257, 3}, {';', 0}}));
    EXPECT_EQ(kinds("1..5"), (V{{257, 3}, {268, 0}, {257, 3}}));
    EXPECT_EQ(kinds("a[1.5]"), (V{{256, 0}, {'[', 0}, {257, 2}, {']', 0}}));
    EXPECT_EQ(kinds("1.5.2"), (V{{257, 2}, {'.', 0}, {257, 3}}));
    EXPECT_EQ(kinds("2-1"), (V{{257, 3}, {'-', 0}, {257, 3}}));
    EXPECT_EQ(kinds("a-5"), (V{{256, 0}, {'-', 0}, {257, 3}}));
    EXPECT_EQ(kinds("1E5+1"), (V{{257, 2}, {'+', 0}, {257, 3}}));
    EXPECT_EQ(kinds("T#5s>T#1s"), (V{{257, 6}, {'>', 0}, {257, 6}}));
    EXPECT_EQ(kinds("TRUE&FALSE"), (V{{257, 5}, {'&', 0}, {257, 5}}));
    EXPECT_EQ(kinds("'a''b'"), (V{{257, 4}, {257, 4}}));
    EXPECT_EQ(kinds("TIME"), (V{{256, 0}}));
}

TEST(Literals, LeadingSignJoinsTheConstantOfAnOperandText)
{
    expectLists({
        {"-5", {{257, 3, "-5", 1}}},
        {"+5", {{257, 3, "+5", 1}}},
        {"  -16#7F ", {{257, 3, "-16#7F", 1}}},
        {"-INT#5", {{257, 1, "-INT#5", 1}}},
        {"-INT#-5", {{257, 1, "-INT#-5", 1}}},
        {"-BYTE#1", {{257, 10, "-BYTE#1", 1}}},
        {"-1.5E3", {{257, 2, "-1.5E3", 1}}},
        {"-REAL#2.5E-3", {{257, 2, "-REAL#2.5E-3", 1}}},
        {"-5 6", {{257, 3, "-5", 1}, {257, 3, "6", 1}}},
        {"\n-5", {{257, 3, "-5", 2}}},
        // no join: a gap, a second sign, a non-number, or not the first token
        {"- 5", {{'-', 0, "-", 1}, {257, 3, "5", 1}}},
        {"--5", {{'-', 0, "-", 1}, {'-', 0, "-", 1}, {257, 3, "5", 1}}},
        {"-x", {{'-', 0, "-", 1}, {256, 0, "x", 1}}},
        {"-T#5s", {{'-', 0, "-", 1}, {257, 6, "T#5s", 1}}},
        {"-TRUE", {{'-', 0, "-", 1}, {257, 5, "TRUE", 1}}},
        {"-'a'", {{'-', 0, "-", 1}, {257, 4, "'a'", 1}}},
        {"a-5", {{256, 0, "a", 1}, {'-', 0, "-", 1}, {257, 3, "5", 1}}},
        {"-", {{'-', 0, "-", 1}}},
    }, 1, Entry::VarOrGraph);
    // An ST body keeps the sign apart: the parser decides between a negative
    // literal and a subtraction.
    expectLists({{"-5", {{'-', 0, "-", 1}, {257, 3, "5", 1}}},
                 {"-INT#5", {{'-', 0, "-", 1}, {257, 1, "INT#5", 1}}}}, 1);
}

TEST(Literals, GbkStringsKeptByteExact)
{
    // "中文" and characters whose second byte is an ASCII character ('@',
    // '\', '|', '`'), next to escapes and across tokens.
    const std::string literal = "'\xD6\xD0\xCE\xC4$N\x81\x40\xD5\x5C\x81\x7C$''";
    const std::string text = "s := " + literal + "; (* \xD6\xD0 *) t := 'x';";
    int result = -1;
    const auto toks = lex(text, &result);
    ASSERT_EQ(toks.size(), 8u);
    EXPECT_EQ(toks[2], (Tok{257, 4, literal, 1}));
    EXPECT_EQ(toks[6], (Tok{257, 4, "'x'", 1}));
    EXPECT_EQ(result, 1);
}
