/*
 * Checks how constant text is turned into a type and a value, and which types a constant may be
 * assigned to. The literal table goes through parse(), which reduces a result or its first error
 * to one string, so a row can state either outcome in the same way. Results depend on the selected
 * target, so a TargetScope has to be alive before the text is parsed. The locale test also changes
 * process-wide state, which CommaLocale restores on destruction. The remaining tests call the
 * string, digit, range and conversion helpers directly.
 */
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include "TargetScope.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

// "TYPE value" of an accepted constant, "!message" of the first error.
QString parse(const QString& text)
{
    CElementTextInfo r;
    CRecognizeData::RecognizeConst(&r, text);
    // The exclamation mark keeps an error apart from a value, so a refused literal cannot match a
    // row that expects a type.
    if (!r.IsTextAccept())
        return QLatin1Char('!') + r.GetErrorStringList().first();
    const CTextInfoConst* c = r.GetConstInfo();
    if (!c)
        return QStringLiteral("no detail");
    const QString name = c->type == DT_ZO ? QStringLiteral("ZO") : CIECDataTypeInfo::GetIECType(c->type);
    qint64 i = 0;
    double d = 0;
    // Seventeen significant digits tell any two doubles apart, so rounding shows in the expected
    // text: 1E39 prints as 9.9999999999999994e+38, and REAL#2.5E-3 shows the nearest float,
    // 0.0024999999441206455, instead of 0.0025.
    if (c->type == DT_REAL || c->type == DT_LREAL) {
        r.GetFloatRealConstValue(d);
        return name + QLatin1Char(' ') + QString::number(d, 'g', 17);
    }
    // These two are read unsigned because their upper half does not fit a qint64:
    // 18446744073709551615 would come out as -1.
    if (c->type == DT_ULINT || c->type == DT_LWORD)
        return name + QLatin1Char(' ') + QString::number(c->value.u64);
    // When the signed reader declines the constant, the 32-bit unsigned member is printed instead.
    if (r.GetIntergerConstValue(i))
        return name + QLatin1Char(' ') + QString::number(i);
    return name + QLatin1Char(' ') + QString::number(c->value.u32);
}

// Three different refusals are told apart. This one names no type, typeRange() quotes the type
// prefix as it was written ("T" and "TIME" give different texts), and invalid() quotes the whole
// literal. All begin with the mark that parse() puts before an error.
const QString kRange = QStringLiteral("!常量超出数据类型所能表示范围");
QString typeRange(const char* t)
{
    return QStringLiteral("!类型不匹配：常量超出类型'%1'取值范围").arg(QLatin1String(t));
}
QString invalid(const char* t)
{
    return QStringLiteral("!无效数据'%1'").arg(QString::fromUtf8(t));
}

struct Case {
    const char* text;
    QString target0;  // simulator, 64-bit integers
    QString target2;  // target 2 without 64-bit integers
};

TEST(ConstParser, LiteralTableByTarget)
{
    // An untyped integer takes the narrowest type that holds it: 255 is a BYTE, 256 a WORD, 65536
    // a DWORD, while -1 is a SINT and -129 an INT. A sign before the type and one after it cancel,
    // so -INT#-5 is 5. Times count milliseconds (tod#01:00:00 is 3600000) and dates count seconds
    // from 1970-01-01 (one day is 86400). Without 64-bit integers 4294967296 becomes a REAL, and
    // 1E39 stays an LREAL on both targets because a float ends near 3.4e38.
    const Case cases[] = {
        {"0", "ZO 0", "ZO 0"},
        {"1", "ZO 1", "ZO 1"},
        {"2", "BYTE 2", "BYTE 2"},
        {"255", "BYTE 255", "BYTE 255"},
        {"256", "WORD 256", "WORD 256"},
        {"-1", "SINT -1", "SINT -1"},
        {"-129", "INT -129", "INT -129"},
        {"65536", "DWORD 65536", "DWORD 65536"},
        {"-40000", "DINT -40000", "DINT -40000"},
        {"4294967296", "LWORD 4294967296", "REAL 4294967296"},
        {"16#FF", "BYTE 255", "BYTE 255"},
        {"-16#7F", "SINT -127", "SINT -127"},
        {"2#1111_0000", "BYTE 240", "BYTE 240"},
        {"1_000", "WORD 1000", "WORD 1000"},
        {"1.5", "LREAL 1.5", "REAL 1.5"},
        {"1E39", "LREAL 9.9999999999999994e+38", "LREAL 9.9999999999999994e+38"},
        {"1E400", typeRange("LREAL"), typeRange("LREAL")},
        {"INT#32768", kRange, kRange},
        {"SINT#-129", kRange, kRange},
        {"UINT#-1", kRange, kRange},
        {"INT#16#7FFF", "INT 32767", "INT 32767"},
        {"INT#-5", "INT -5", "INT -5"},
        {"-INT#5", "INT -5", "INT -5"},
        {"-INT#-5", "INT 5", "INT 5"},
        {"DWORD#16#FFFF_FFFF", "DWORD 4294967295", "DWORD 4294967295"},
        {"REAL#1.5", "REAL 1.5", "REAL 1.5"},
        {"-REAL#1.5", "REAL -1.5", "REAL -1.5"},
        {"-REAL#-1.5", "REAL 1.5", "REAL 1.5"},
        {"-REAL#2.5E-3", "REAL -0.0024999999441206455", "REAL -0.0024999999441206455"},
        {"REAL#1E39", typeRange("REAL"), typeRange("REAL")},
        {"LREAL#1.0", "LREAL 1", invalid("LREAL#1.0")},
        {"LINT#5", "LINT 5", invalid("LINT#5")},
        {"LINT#-9223372036854775808", "LINT -9223372036854775808", invalid("LINT#-9223372036854775808")},
        {"ULINT#18446744073709551615", "ULINT 18446744073709551615", invalid("ULINT#18446744073709551615")},
        {"BOOL#1", "BOOL 1", "BOOL 1"},
        {"bool#false", "BOOL 0", "BOOL 0"},
        {"TRUE", "BOOL 1", "BOOL 1"},
        {"false", "BOOL 0", "BOOL 0"},
        {"T#1s", "TIME 1000", "TIME 1000"},
        {"t#1s", "TIME 1000", "TIME 1000"},
        {"Time#2s", "TIME 2000", "TIME 2000"},
        {"T#1q", typeRange("T"), typeRange("T")},
        {"TIME#1q", typeRange("TIME"), typeRange("TIME")},
        {"tod#01:00:00", "TOD 3600000", "TOD 3600000"},
        {"D#1970-01-02", "DATE 86400", "DATE 86400"},
        {"XYZ#5", invalid("XYZ#5"), invalid("XYZ#5")},
        // Literals that cannot be represented are refused, never read as 0.
        {"BOOL#5", invalid("BOOL#5"), invalid("BOOL#5")},
        {"INT#3#12", invalid("INT#3#12"), invalid("INT#3#12")},
        {"-3000000000", kRange, "REAL -3000000000"},
        {"-9223372036854775808", "LINT -9223372036854775808", "REAL -9.2233720368547758e+18"},
        {"-9223372036854775807", "LINT -9223372036854775807", "REAL -9.2233720368547758e+18"},
        {"abc", invalid("abc"), invalid("abc")},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends this scope before the next one starts, so the two target
            // settings do not overlap.
            iectest::TargetScope target(0, true);
            EXPECT_EQ(parse(QString::fromUtf8(c.text)), c.target0) << c.text << " on target 0";
        }
        iectest::TargetScope target(2, false);
        EXPECT_EQ(parse(QString::fromUtf8(c.text)), c.target2) << c.text << " on target 2";
    }
}

// The type follows the sign that is left after both are applied: "--5" is 5 and a BYTE, "-+5" is
// -5 and a SINT.
TEST(ConstParser, DoubleSignsOfUntypedLiterals)
{
    iectest::TargetScope target(0);
    CElementTextInfo r;
    ASSERT_TRUE(CRecognizeData::ParseBaseConst(&r, QStringLiteral("--5"), 10));
    EXPECT_EQ(r.GetIECType(), DT_BYTE);
    qint64 v = 0;
    r.GetIntergerConstValue(v);
    EXPECT_EQ(v, 5);
    CElementTextInfo s;
    ASSERT_TRUE(CRecognizeData::ParseBaseConst(&s, QStringLiteral("-+5"), 10));
    EXPECT_EQ(s.GetIECType(), DT_SINT);
    // v still holds 5 from the first literal, so reading -5 proves that this call wrote it.
    s.GetIntergerConstValue(v);
    EXPECT_EQ(v, -5);
}

// A numeric locale with a decimal comma: the machine's German one (the setup
// script provides it), else one that localedef builds into a temporary
// folder found through LOCPATH. Everything is put back on destruction.
class CommaLocale {
public:
    CommaLocale()
    {
        // A null name only asks for the current setting. The answer is copied into a string
        // because later setlocale calls may overwrite the buffer it points to.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = old ? old : "C";
        // Systems spell the same locale differently, so the names are tried in turn and the first
        // one that works ends the search.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (use(name))
                return;
        }
        // mkdtemp() writes the generated name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char dir[] = "/tmp/vp_locale_XXXXXX";
        if (!::mkdtemp(dir))
            return;
        m_dir = dir;
        const std::string cmd = "localedef -i de_DE -f UTF-8 " + m_dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", m_dir.c_str(), 1);
            // LOCPATH has to be set before this call, since the C library looks there for the
            // locale while loading it.
            use("de_DE.UTF-8");
        }
    }
    ~CommaLocale()
    {
        // The old locale is put back before the folder with the built one is deleted.
        std::setlocale(LC_NUMERIC, m_saved.c_str());
        if (!m_dir.empty()) {
            ::unsetenv("LOCPATH");
            std::filesystem::remove_all(m_dir);
        }
    }
    bool active() const { return m_active; }

private:
    bool use(const char* name)
    {
        // A locale that loads but writes a point would prove nothing, so the separator is checked
        // too. A failed attempt sets the flag back to false.
        m_active = std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',';
        return m_active;
    }
    std::string m_saved;
    std::string m_dir;
    bool m_active = false;
};

TEST(ConstParser, RealsDoNotFollowTheProcessLocale)
{
    iectest::TargetScope target(0);
    CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no German locale and no localedef to build one (tools/setup.sh installs both)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    // Confirms that the comma is really in force. Otherwise the checks below would pass even for a
    // parser that follows the locale; such a parser would stop at the point in "1.5" and read 1.
    ASSERT_STREQ(printed, "1,5") << "the C library now writes a decimal comma";
    EXPECT_EQ(parse(QStringLiteral("1.5")), QStringLiteral("LREAL 1.5"));
    EXPECT_EQ(parse(QStringLiteral("REAL#2.25")), QStringLiteral("REAL 2.25"));
    EXPECT_EQ(parse(QStringLiteral("-REAL#2.5E-3")), QStringLiteral("REAL -0.0024999999441206455"));
}

// A dollar sign starts an escape, and its letter may be in either case: $N is a line feed, $t a
// tab, $$ a dollar and $' a quote. '$$$'' therefore gives $'. An unknown escape such as $x refuses
// the literal, and so does a missing quote at either end.
TEST(ConstParser, StringLiterals)
{
    struct S {
        const char* text;
        bool ok;
        const char* value;
    };
    const S cases[] = {
        {"'a$Nb'", true, "a\nb"}, {"'a$xb'", false, ""}, {"'$'", false, ""},  {"''", true, ""},
        {"'x$'", true, "x$"},     {"'$$$''", true, "$'"}, {"'it's'", true, "it's"}, {"'a$t$R$l$p'", true, "a\t\r\n\f"},
        {"a", false, ""},         {"'abc", false, ""},
    };
    for (const S& c : cases) {
        // The check rewrites its argument to the unescaped content without the outer quotes, so
        // each row needs its own copy. The content is compared for accepted texts only.
        QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(CRecognizeData::IsValidStringConst(t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, QString::fromUtf8(c.value)) << c.text;
        }
    }
    CElementTextInfo r;
    EXPECT_TRUE(CRecognizeData::ParseStringConst(&r, QStringLiteral("'中文'")));
    EXPECT_EQ(r.GetTextType(), TextType::StringConst);
    EXPECT_EQ(r.GetInnerDataInfo()->GetData(), QStringLiteral("中文"));
    // The third argument turns strings off for the rest of the test, so the literal that must be
    // accepted comes before it.
    iectest::TargetScope noString(0, true, false);
    CElementTextInfo refused;
    EXPECT_FALSE(CRecognizeData::ParseStringConst(&refused, QStringLiteral("'a'")));
    EXPECT_EQ(refused.GetErrorStringList(), QStringList{QStringLiteral("无效字符串常量")});
}

// "ff" is 15 * 16 + 15 = 255 and "101" in base 2 is 4 + 1 = 5. Digits may be in either case, and
// base 10 also takes a fraction.
TEST(ConstParser, BasedDigitValue)
{
    EXPECT_DOUBLE_EQ(CRecognizeData::GetDecimalValue(QStringLiteral("ff"), 16), 255);
    EXPECT_DOUBLE_EQ(CRecognizeData::GetDecimalValue(QStringLiteral("-FF"), 16), -255);
    EXPECT_DOUBLE_EQ(CRecognizeData::GetDecimalValue(QStringLiteral("101"), 2), 5);
    EXPECT_DOUBLE_EQ(CRecognizeData::GetDecimalValue(QStringLiteral("2.5"), 10), 2.5);
    EXPECT_DOUBLE_EQ(CRecognizeData::GetDecimalValue(QStringLiteral("17"), 7), 0);
}

TEST(ConstChecks, AssignableByConstant)
{
    iectest::TargetScope target(0);
    struct C {
        const char* text;
        int type;
        bool ok;
    };
    // The value decides, not just the literal's own type: 16#FFFF is 65535, too large for INT but
    // right for WORD, and DWORD#5 fits LINT. Negative values are refused for unsigned types. TIME
    // and DATE want a literal of their own kind, so a plain 5 is no TIME. A string target accepts
    // even "anything", which is no constant.
    const C cases[] = {
        {"300", DT_INT, true},      {"300", DT_BYTE, false},     {"-1", DT_UINT, false},   {"-1", DT_INT, true},
        {"1", DT_BOOL, true},       {"2", DT_BOOL, false},       {"16#FFFF", DT_INT, false}, {"16#FFFF", DT_WORD, true},
        {"INT#-1", DT_DWORD, false}, {"1.5", DT_REAL, true},     {"1E39", DT_REAL, false}, {"1E39", DT_LREAL, true},
        {"anything", DT_STRING, true}, {"5", DT_ARRAY, false},  {"T#1s", DT_TIME, true},  {"5", DT_TIME, false},
        {"-128", DT_SINT, true},    {"200", DT_SINT, false},     {"-5", DT_DINT, true},   {"4294967295", DT_DINT, false},
        {"4294967295", DT_UDINT, true}, {"LINT#-1", DT_ULINT, false}, {"LWORD#16#FFFFFFFFFFFFFFFF", DT_LINT, false},
        {"DWORD#5", DT_LINT, true}, {"TRUE", DT_BIT, true},      {"5", DT_ENUM, true},     {"1.5", DT_DINT, false},
        {"D#1970-01-01", DT_DATE, true}, {"T#1s", DT_DATE, false},
    };
    for (const C& c : cases)
        EXPECT_EQ(CRecognizeData::CanTypeIsAssignedByConst(QString::fromUtf8(c.text), c.type), c.ok)
            << c.text << " to " << c.type;

    short i16 = 7;
    EXPECT_FALSE(CRecognizeData::IntConstStringToSINT(QStringLiteral("40000"), i16));
    // A refused conversion leaves the output as it was, here 7.
    EXPECT_EQ(i16, 7);
    EXPECT_TRUE(CRecognizeData::IntConstStringToSINT(QStringLiteral("-300"), i16));
    EXPECT_EQ(i16, -300);
    signed char i8 = 0;
    EXPECT_TRUE(CRecognizeData::SintConstStringToCHAR(QStringLiteral("127"), i8));
    EXPECT_EQ(i8, 127);
    float f = 0;
    EXPECT_TRUE(CRecognizeData::RealConstStringToFLOAT(QStringLiteral("DINT#-7"), f));
    EXPECT_FLOAT_EQ(f, -7.0f);
    double d = 0;
    EXPECT_TRUE(CRecognizeData::LRealConstStringToDOUBLE(QStringLiteral("LWORD#16#FFFFFFFFFFFFFFFF"), d));
    // All 64 bits set is about 1.845e19 when read unsigned; a signed reading would give -1 and
    // fail here.
    EXPECT_GT(d, 1.8e19);
    quint32 t = 0;
    EXPECT_TRUE(CRecognizeData::TimeConstStringToDWORD(QStringLiteral("T#2s"), t));
    EXPECT_EQ(t, 2000u);
    EXPECT_FALSE(CRecognizeData::TODConstStringToDWORD(QString(), t));
}

TEST(ConstChecks, ValueRangesAndDigits)
{
    // This overload takes a number instead of text, so only the value can decide. 3e9 is above
    // DINT's 2147483647, and 1e39 is above the float limit of about 3.4e38 while 1e38 is below it.
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(40000, DT_INT));
    EXPECT_TRUE(CRecognizeData::CanTypeBeAssignedByConst(70000, DT_INT));
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(-1, DT_BYTE));
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(3e9, DT_DINT));
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(-5, DT_UDINT));
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(1e39, DT_REAL));
    EXPECT_TRUE(CRecognizeData::CanTypeBeAssignedByConst(1e38, DT_REAL));
    EXPECT_FALSE(CRecognizeData::CanTypeBeAssignedByConst(200, DT_SINT));
    EXPECT_TRUE(CRecognizeData::CanTypeBeAssignedByConst(200, DT_STRING));

    EXPECT_TRUE(CRecognizeData::DoesLRealExceedReal(1e39));
    // Only too large a magnitude counts as exceeding; a value near the bottom of the float range
    // does not.
    EXPECT_FALSE(CRecognizeData::DoesLRealExceedReal(1e-45));
    EXPECT_FALSE(CRecognizeData::DoesLRealExceedReal(0));
    EXPECT_TRUE(CRecognizeData::DoesLRealExceedRange(INFINITY));
    EXPECT_FALSE(CRecognizeData::DoesLRealExceedRange(1e300));

    EXPECT_EQ(CRecognizeData::GetValidDigitsByRealString(QStringLiteral("0.0500")), 4);
    EXPECT_EQ(CRecognizeData::GetValidDigitsByRealString(QStringLiteral("120")), 3);
    // A leading minus gives 0 and an empty text gives -1, so the two cases can be told apart.
    EXPECT_EQ(CRecognizeData::GetValidDigitsByRealString(QStringLiteral("-1.5")), 0);
    EXPECT_EQ(CRecognizeData::GetValidDigitsByRealString(QString()), -1);
}

}  // namespace
