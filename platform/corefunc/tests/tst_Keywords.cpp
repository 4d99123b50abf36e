/*
 * Checks how words are sorted into type, operator, base and other keywords, both through the
 * CoreFunc predicates and directly through vp::keywords. Fixed case lists pin down the predicates,
 * the symbol check and the conversion names. The keyword tables themselves then feed a larger
 * sweep, in which classify, which uses a hash index, must agree with a plain search over the same
 * tables. A word added to one of the four tables is therefore swept without a change here.
 */
#include <corefunc/CoreFunc.h>
#include <corefunc/Keywords.h>

#include <base/Local8.h>

#include <QSet>

#include <gtest/gtest.h>

TEST(Keywords, FourTablesAnyCase)
{
    enum K { None, Type, Op, Base, Other };
    struct Case {
        const char* text;
        K kind;
    };
    const Case cases[] = {
        {"INT", Type},         {"int", Type},        {"Time_Of_Day", Type}, {"ARRAY", Type},
        {"STRING", Type},      {"POINTER", Type},    {"REF", Type},         {"TOD", Type},
        {"AND", Op},           {"mod", Op},          {"NOT", Op},           {"SQRT", Op},
        {"Limit", Op},         {"ADR", Op},          {"IF", Base},          {"end_repeat", Base},
        {"ELSIF", Base},       {"OF", Base},         {"VAR", Other},        {"Var_In_Out", Other},
        {"END_PROGRAM", Other}, {"FUNCTION_BLOCK", Other}, {"RETAIN", Other}, {"Motor", None},
        {"INTEGER", None},     {"IN", None},         {"", None},            {"TRUE", None},
        {"LEN", None},  // string functions are library POUs with ordinary names
    };
    // All four predicates run on each word, so a word must be accepted by its own class and
    // refused by the other three; a None word must be refused by all four.
    for (const Case& c : cases) {
        EXPECT_EQ(CoreFunc::IsTypeKeyWord(c.text), c.kind == Type) << c.text;
        EXPECT_EQ(CoreFunc::IsOPKeyWord(c.text), c.kind == Op) << c.text;
        EXPECT_EQ(CoreFunc::IsBaseKeyWord(c.text), c.kind == Base) << c.text;
        EXPECT_EQ(CoreFunc::IsOtherKeyWord(c.text), c.kind == Other) << c.text;
    }
}

// classify raises its input to upper case and compares bytes, so a table word with a lower-case
// letter could never be found. The index keeps the first class of a repeated word, which would
// leave the later entry without effect. conversionTypeNames() has no place in this check, as its
// words also stand in the type table.
TEST(Keywords, TablesAreUpperCaseAndDisjoint)
{
    const vp::keywords::Table tables[] = {vp::keywords::typeKeywords(), vp::keywords::operatorKeywords(),
                                          vp::keywords::baseKeywords(), vp::keywords::otherKeywords()};
    // Shared by all four tables, so it catches a word repeated within one table as well as across
    // two.
    QSet<QByteArray> seen;
    for (const auto& t : tables) {
        for (int i = 0; i < t.count; ++i) {
            const QByteArray w(t.words[i]);
            EXPECT_EQ(w, w.toUpper());
            EXPECT_FALSE(seen.contains(w)) << w.constData() << " is in two tables";
            seen.insert(w);
        }
    }
}

TEST(Keywords, IecKeyWordsWithLength)
{
    struct Case {
        const char* text;
        int len;
        bool keyword;
    };
    // A length of -1 reads up to the NUL, and a length beyond the text, as in "IF" with 10, stops
    // there too. "IFX" is a keyword with length 2, where only IF counts, but not with 3. TRUE and
    // FALSE count as keywords here although none of the four tables holds them.
    const Case cases[] = {
        {"while", 5, true},   {"TRUE", 4, true},   {"false", -1, true}, {"AND", -1, true},
        {"IFX", 2, true},     {"IFX", 3, false},   {"IF", 10, true},    {"Motor", 5, false},
        {"INT_TO_REAL", -1, false}, {"", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreFunc::IsIECKeyWords(c.text, c.len), c.keyword) << c.text << "/" << c.len;
    EXPECT_FALSE(CoreFunc::IsIECKeyWords(nullptr, 3));
    // GBK text is never a keyword, whatever length the caller counts.
    const QByteArray gbk = vp::local8::encode(QString::fromUtf8("如果"));
    // Two bytes cover just the first of the two characters.
    EXPECT_FALSE(CoreFunc::IsIECKeyWords(gbk.constData(), 2));
}

TEST(Keywords, ValidSymbols)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Repeated and leading underscores are accepted, a leading digit is not. Keywords are refused
    // in any letter case, and so are TRUE and FALSE.
    const Case cases[] = {
        {"Motor1", true},  {"_x", true},      {"a__b", true},   {"A", true},     {"Pump_Speed_2", true},
        {"1abc", false},   {"", false},       {"a b", false},   {"a-b", false},  {"a.b", false},
        {"IF", false},     {"true", false},   {"Var", false},   {"int", false},  {"mod", false},
        {"ÿ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreFunc::IsValidSymbol(c.text), c.valid) << c.text;
    EXPECT_FALSE(CoreFunc::IsValidSymbol(nullptr));
    const QByteArray chinese = vp::local8::encode(QString::fromUtf8("电机"));
    EXPECT_FALSE(CoreFunc::IsValidSymbol(chinese.constData()));
}

TEST(Keywords, ConversionKeywords)
{
    struct Case {
        const char* name;
        const char* result;  // null: not a conversion
    };
    // A conversion is source, _TO_ and target, with two different names from the conversion list;
    // the result is the target in upper case. TIME_OF_DAY is a type keyword but not in that list,
    // so TIME_OF_DAY_TO_DT is refused. TRUNC is the one name without _TO_, and it gives DINT.
    const Case cases[] = {
        {"INT_TO_REAL", "REAL"},   {"int_to_real", "REAL"}, {"Dword_To_Time", "TIME"},
        {"BOOL_TO_STRING", "STRING"}, {"DT_TO_TOD", "TOD"},  {"TOD_TO_DT", "DT"},
        {"LWORD_TO_ULINT", "ULINT"}, {"STRING_TO_LREAL", "LREAL"}, {"TRUNC", "DINT"},
        {"trunc", "DINT"},         {"INT_TO_INT", nullptr},  {"INT_TO_FOO", nullptr},
        {"FOO_TO_INT", nullptr},   {"INT_TO_", nullptr},     {"_TO_INT", nullptr},
        {"INTTOREAL", nullptr},    {"INT_TO_REAL_X", nullptr}, {"TIME_OF_DAY_TO_DT", nullptr},
        {"TRUNCATE", nullptr},     {"", nullptr},
    };
    for (const Case& c : cases) {
        const bool expected = c.result != nullptr;
        EXPECT_EQ(CoreFunc::IsConvertFunKeyWord(c.name, int(strlen(c.name))), expected) << c.name;
        EXPECT_EQ(CoreFunc::IsConvertFunKeyWord(QString::fromLatin1(c.name)), expected) << c.name;
        // The preset text shows that a refused name clears type instead of leaving the caller's
        // old value in it.
        QString type = "stale";
        EXPECT_EQ(CoreFunc::IsConvertFunKeyWordAndType(c.name, type), expected) << c.name;
        EXPECT_EQ(type, expected ? QString(c.result) : QString()) << c.name;
    }
    // The length bounds the name.
    EXPECT_TRUE(CoreFunc::IsConvertFunKeyWord("INT_TO_REALxyz", 11));
    EXPECT_FALSE(CoreFunc::IsConvertFunKeyWord(nullptr, 3));
}

namespace {

// The classification as the tables define it: the first table holding the
// word, compared without regard to ASCII case; a reference for the index.
vp::keywords::Kind classifyBySearch(const QByteArray& text)
{
    using vp::keywords::Kind;
    // The order matches the one in which the index adds its tables, so both would give a word
    // found in two tables the same class.
    const std::pair<vp::keywords::Table, Kind> tables[] = {
        {vp::keywords::typeKeywords(), Kind::Type},
        {vp::keywords::operatorKeywords(), Kind::Operator},
        {vp::keywords::baseKeywords(), Kind::Base},
        {vp::keywords::otherKeywords(), Kind::Other},
    };
    // The comparison covers the whole length of both arrays, so "INTX" doesn't match INT.
    for (const auto& t : tables)
        for (int i = 0; i < t.first.count; ++i)
            if (text.toUpper() == QByteArray(t.first.words[i]))
                return t.second;
    return Kind::None;
}

}  // namespace

// Expected values come from classifyBySearch and not from a fixed None, because a near miss can be
// a keyword itself: ULINT without its first letter is LINT.
TEST(Keywords, ClassifyMatchesTheTablesInEveryCaseAndNearMisses)
{
    const vp::keywords::Table tables[] = {vp::keywords::typeKeywords(), vp::keywords::operatorKeywords(),
                                          vp::keywords::baseKeywords(), vp::keywords::otherKeywords()};
    QList<QByteArray> texts;
    for (const auto& t : tables) {
        for (int i = 0; i < t.count; ++i) {
            const QByteArray w(t.words[i]);
            // Lowers every second byte from the first on, so WHILE becomes wHiLe.
            QByteArray alternating = w;
            for (int k = 0; k < alternating.size(); k += 2)
                alternating[k] = char(QChar::toLower(uint(uchar(alternating[k]))));
            texts << w << w.toLower() << alternating;
            // Near misses: one byte more, less or changed, and a prefix.
            texts << w + "X" << w + "_" << "X" + w << w.left(w.size() - 1) << w.mid(1);
            // The last byte moves on by one, INT to INU; Z goes back to Y so that the result stays
            // a letter.
            QByteArray changed = w;
            changed[changed.size() - 1] = changed.back() == 'Z' ? 'Y' : char(changed.back() + 1);
            texts << changed << w + '\x80' << w + ' ';
        }
    }
    // The 40 letters exceed the 32-byte buffer in classify, which must give up before writing past
    // its end.
    texts << "" << "_" << "X" << "IN" << "TRUE" << "FALSE" << "LEN" << "Motor" << QByteArray(40, 'A')
          << "END_CONFIGURATION_" << "VAR_IN_OUT_X";
    for (const QByteArray& text : texts) {
        // The first call finds the end by the NUL, the second by the length; both must agree with
        // the search.
        EXPECT_EQ(vp::keywords::classify(text.constData()), classifyBySearch(text)) << text.constData();
        EXPECT_EQ(vp::keywords::classify(text.constData(), text.size()), classifyBySearch(text)) << text.constData();
    }
    // The length bounds the word, the NUL ends it.
    EXPECT_EQ(vp::keywords::classify("ANDY", 3), vp::keywords::Kind::Operator);
    EXPECT_EQ(vp::keywords::classify("IF\0X", 4), vp::keywords::Kind::Base);
    // Zero is a real length, unlike a negative one: no byte is read, and an empty word is None.
    EXPECT_EQ(vp::keywords::classify("ELSE", 0), vp::keywords::Kind::None);
    EXPECT_EQ(vp::keywords::classify(nullptr, 3), vp::keywords::Kind::None);
    // A keyword followed by a byte outside ASCII within the length is no keyword.
    EXPECT_EQ(vp::keywords::classify("INT\xB5", 4), vp::keywords::Kind::None);
}
