// Name table, arithmetic, numeric and text conversions, time and date literals.
#include "RtlTestVm.h"

#include "RtlInternal.h"
#include "RtsLog.h"

#include "LiteralCases.h"

#include <climits>
#include <cmath>

using namespace rtltest;
using plc::isa::NativeTable;

namespace {

// The IEC library table in its order, with the two 64-bit conversions
// appended after the debug calls.
const char* const kIecNames[] = {
    "real_add", "real_sub", "real_mul", "real_div", "real_eq", "real_ne", "real_lt", "real_le", "real_gt",
    "real_ge", "real_to_long", "real_to_dword", "long_to_real", "ulong_to_real", "SIN", "COS", "TAN", "ACOS",
    "ASIN", "ATAN", "EXP", "EXPT", "LN", "LOG", "ABS", "SQRT", "CONCAT", "CTD", "CTD_DINT", "CTD_UDINT",
    "CTDinit", "CTU", "CTU_DINT", "CTU_UDINT", "CTUinit", "CTUD", "CTUD_DINT", "CTUD_UDINT", "CTUDinit",
    "DELETE", "F_TRIG", "F_TRIGinit", "FIND", "INSERT", "LEFT", "LEN", "LIMIT", "MID", "R_TRIG", "R_TRIGinit",
    "REPLACE", "RIGHT", "RS", "RSinit", "SEMA", "SEMAinit", "SR", "SRinit", "TOF", "TOFinit", "TON", "TONinit",
    "TP", "TPinit", "TONR", "TONRinit", "RTC", "RTCinit", "STRING_TO_REAL", "REAL_TO_STRING",
    "STRING_TO_SIMPLE", "SIMPLE_TO_STRING", "signed_div", "unsigned_div", "real_trunc", "signed_mod",
    "unsigned_mod", "float_tan", "float_sin", "float_cos", "float_atan", "float_asin", "float_acos", "float_ln",
    "float_log", "float_exp", "float_expt", "float_sqrt", "float_abs", "FloatPow", "float_to_string",
    "string_to_float", "float_to_dword", "Gettime", "IsActiveBreakPoint", "DebugMonitor", "DebugPrint",
    "OperationCallStack", "STRING_TO_SIMPLE_64", "SIMPLE_TO_STRING_64",
};

const char* const kDebugCalls[] = {"IsActiveBreakPoint", "DebugMonitor", "DebugPrint", "OperationCallStack"};

bool isDebugCall(const std::string& n)
{
    for (const char* d : kDebugCalls)
        if (n == d)
            return true;
    return false;
}

} // namespace

TEST(RtlTable, IecRowsInOrderAndAllButTheDebugCallsBound)
{
    const auto& rows = plc::isa::nativeSignatures();
    const std::vector<int> iec = plc::isa::nameTableRows(NativeTable::Iec);
    ASSERT_EQ(iec.size(), std::size(kIecNames));
    TestVm t;
    for (size_t i = 0; i < iec.size(); ++i) {
        const auto& r = rows[iec[i]];
        EXPECT_EQ(r.name, kIecNames[i]);
        EXPECT_EQ(r.position, i) << r.name;
        EXPECT_EQ(t.vm().isBound(iec[i]), !isDebugCall(r.name)) << r.name;
    }
    // The string rows of the system table are bound by their own call; no
    // customer row is touched.
    for (const char* n : {"STRMEMCPY", "STRCMP", "STR_LEN", "STR_REPLACE", "STR_FIND"})
        EXPECT_TRUE(t.vm().isBound(plc::isa::nativeRow(n))) << n;
    for (int r : plc::isa::nameTableRows(NativeTable::Customer))
        EXPECT_FALSE(t.vm().isBound(r)) << rows[r].name;
    EXPECT_FALSE(t.vm().isBound(plc::isa::nativeRow("MEMCPY")));
}

TEST(RtlTable, SignaturesOfTheIecRows)
{
    // Argument letters as in the signature table: f F32, d F64, i I32, u U32,
    // h I16, t text, B buffer, n instance, L U64.
    struct Sig {
        const char* name;
        const char* args;
        plc::isa::ResultKind result;
    };
    using R = plc::isa::ResultKind;
    const Sig kSigs[] = {
        {"real_add", "ff", R::F32},       {"real_eq", "ff", R::U8},          {"real_to_long", "f", R::I32},
        {"real_to_dword", "f", R::U32},    {"ulong_to_real", "u", R::F32},    {"EXPT", "dd", R::F64},
        {"CONCAT", "tt", R::Addr},         {"LEN", "t", R::I16},              {"LIMIT", "hhh", R::I16},
        {"MID", "thh", R::Addr},           {"INSERT", "tth", R::Addr},        {"DELETE", "thh", R::Addr},
        {"REPLACE", "tthh", R::Addr},      {"FIND", "tt", R::I16},            {"TONinit", "nu", R::U32},
        {"STRING_TO_REAL", "tu", R::F64},  {"REAL_TO_STRING", "duB", R::Addr}, {"SIMPLE_TO_STRING", "uuB", R::Addr},
        {"STRING_TO_SIMPLE", "tu", R::U32}, {"signed_div", "ii", R::I32},     {"FloatPow", "fi", R::F32},
        {"float_to_string", "f", R::Addr}, {"string_to_float", "t", R::F32}, {"Gettime", "", R::U32},
        {"STRING_TO_SIMPLE_64", "tu", R::U64}, {"SIMPLE_TO_STRING_64", "LuB", R::Addr},
    };
    auto letter = [](plc::isa::ArgKind k) {
        switch (k) {
        case plc::isa::ArgKind::F32: return 'f';
        case plc::isa::ArgKind::F64: return 'd';
        case plc::isa::ArgKind::I32: return 'i';
        case plc::isa::ArgKind::U32: return 'u';
        case plc::isa::ArgKind::I16: return 'h';
        case plc::isa::ArgKind::Text: return 't';
        case plc::isa::ArgKind::Buf: return 'B';
        case plc::isa::ArgKind::Inst: return 'n';
        case plc::isa::ArgKind::U64: return 'L';
        default: return '?';
        }
    };
    for (const Sig& s : kSigs) {
        const auto& row = plc::isa::nativeSignatures()[plc::isa::nativeRow(s.name)];
        std::string got;
        for (const auto& a : row.args)
            got += letter(a.kind);
        EXPECT_EQ(got, s.args) << s.name;
        EXPECT_EQ(row.result, s.result) << s.name;
    }
}

// ---- arithmetic ----------------------------------------------------------------------------

TEST(RtlMath, ValuesThroughTheThunks)
{
    TestVm t;
    struct Case {
        const char* name;
        std::initializer_list<uint64_t> args;
        uint64_t expected;
    };
    const auto I = [](int64_t v) { return static_cast<uint64_t>(v); };
    const Case kCases[] = {
        {"real_to_long", {bits(-2.5f)}, I(-3)},
        {"real_to_long", {bits(2.5f)}, 3},
        {"real_to_long", {bits(0.49999997f)}, 1},
        {"real_to_long", {bits(-0.4f)}, 0},
        {"real_to_dword", {bits(3.5f)}, 4},
        {"real_to_dword", {bits(-1.5f)}, 0xFFFFFFFEu},
        {"float_to_dword", {bits(2.4f)}, 2},
        {"real_trunc", {bits(-2.7f)}, I(-2)},
        {"real_trunc", {bits(1e20f)}, I(-1)},  // saturated to 64 bits, low word kept
        {"real_to_long", {bits(std::nanf(""))}, 0},
        {"signed_mod", {I(-7), 3}, I(-1)},
        {"signed_mod", {7, 0}, 0},
        {"signed_mod", {0x80000000u, 0xFFFFFFFFu}, 0},
        {"unsigned_mod", {7, 0}, 0},
        {"unsigned_mod", {0xFFFFFFFFu, 10}, 5},
        {"signed_div", {I(-7), 2}, I(-3)},
        {"signed_div", {0x80000000u, 0xFFFFFFFFu}, I(INT32_MIN)},
        {"unsigned_div", {0xFFFFFFFFu, 2}, 0x7FFFFFFFu},
        {"LIMIT", {0, 120, 100}, 100},
        {"LIMIT", {I(-5), I(-9), 100}, I(-5)},
        {"LIMIT", {0, 50, 100}, 50},
        {"real_eq", {bits(1.5f), bits(1.5f)}, 1},
        {"real_lt", {bits(1.5f), bits(1.0f)}, 0},
        {"real_ge", {bits(1.5f), bits(1.0f)}, 1},
        {"real_ne", {bits(std::nanf("")), bits(std::nanf(""))}, 1},
        {"real_add", {bits(0.1f), bits(0.2f)}, bits(0.1f + 0.2f)},
        {"real_div", {bits(1.0f), bits(3.0f)}, bits(1.0f / 3.0f)},
        {"long_to_real", {I(-3)}, bits(-3.0f)},
        {"ulong_to_real", {0xFFFFFFFFu}, bits(4294967296.0f)},
        {"FloatPow", {bits(2.0f), I(-2)}, bits(0.25f)},
        {"FloatPow", {bits(0.0f), 0}, bits(1.0f)},
        {"FloatPow", {bits(3.0f), 3}, bits(27.0f)},
        {"FloatPow", {bits(-1.0f), I(INT32_MIN)}, bits(1.0f)},
        {"FloatPow", {bits(-1.0f), 2147483647}, bits(-1.0f)},
        {"float_sqrt", {bits(2.0f)}, bits(float(std::sqrt(2.0)))},
        {"float_expt", {bits(2.0f), bits(0.5f)}, bits(float(std::sqrt(2.0)))},
        {"float_abs", {bits(-2.0f)}, bits(2.0f)},
        {"SQRT", {bits(2.0)}, bits(std::sqrt(2.0))},
        {"LOG", {bits(1000.0)}, bits(3.0)},
        {"LN", {bits(-1.0)}, bits(std::log(-1.0))},
        {"EXPT", {bits(2.0), bits(10.0)}, bits(1024.0)},
        {"ABS", {bits(-0.5)}, bits(0.5)},
        {"ATAN", {bits(1.0)}, bits(std::atan(1.0))},
    };
    for (const Case& c : kCases) {
        uint64_t r = t.rv(c.name, c.args);
        const auto& sig = plc::isa::nativeSignatures()[plc::isa::nativeRow(c.name)];
        if (sig.result == plc::isa::ResultKind::F32 && std::isnan(asF32(r)) && std::isnan(asF32(c.expected)))
            continue;
        if (sig.result == plc::isa::ResultKind::F64 && std::isnan(asF64(r)) && std::isnan(asF64(c.expected)))
            continue;
        if (sig.result == plc::isa::ResultKind::I32 || sig.result == plc::isa::ResultKind::I16)
            EXPECT_EQ(int64_t(r), int64_t(c.expected)) << c.name;
        else
            EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(RtlMath, DivisionByZeroIsTheTasksException)
{
    TestVm t;
    for (const char* fn : {"signed_div", "unsigned_div"}) {
        const plc::vm::CallResult r = t.call(fn, {5, 0});
        EXPECT_EQ(r.status, plc::vm::CallResult::Fault) << fn;
        EXPECT_EQ(r.code, 258u) << fn;
    }
}

// ---- SIMPLE_TO_STRING / STRING_TO_SIMPLE -------------------------------------------------------

TEST(RtlConv, SimpleToString)
{
    TestVm t;
    struct Case {
        uint32_t value, code;
        const char* text;
    };
    const Case kCases[] = {
        {0xFFFFFFFFu, 1, "-1"},
        {0xFFFFFFFFu, 5, "4294967295"},
        {0x80000000u, 4, "-2147483648"},
        {0xFFFFFF85u, 14, "-123"},
        {0, 0, "FALSE"},
        {1, 0, "TRUE"},
        {2, 0, "FALSE"},
        {0, 2, "0"},
        {42, 99, "42"},
        {86461, 20, "DT#1970-01-02-00:01:01"},
        {93784005, 7, "T#1d2h3m4s5ms"},
        {3723004, 7, "T#1h2m3s4ms"},
        {60000, 7, "T#1m"},
        {0, 7, "T#0ms"},
        {86399999, 19, "TOD#23:59:59.999"},
        {45296500, 19, "TOD#12:34:56.500"},
        {0, 19, "TOD#00:00:00"},
        {86400, 18, "D#1970-01-02"},
        {1709164800, 18, "D#2024-02-29"},
        {4294967295u, 20, "DT#2106-02-07-06:28:15"},
        {0x3FC00000u, 6, "1.50000"},
        {0x42F6E979u, 6, "123.456"},
        {0xC2F6E979u, 6, "-123.456"},
        {0x49742400u, 6, "1.00000e06"},
        {0x3A83126Fu, 6, "1.00000e-03"},
        {0x47F12000u, 6, "123456."},
        {0, 6, "0"},
        {0x7F800000u, 6, "inf"},
    };
    const uint32_t buf = t.alloc(81);
    for (const Case& c : kCases) {
        EXPECT_EQ(t.textOf("SIMPLE_TO_STRING", {c.value, c.code, buf}), c.text) << c.value << " code " << c.code;
    }
    EXPECT_EQ(t.rv("SIMPLE_TO_STRING", {1, 1, 0}), 0u) << "no buffer gives null";
    EXPECT_EQ(t.textOf("SIMPLE_TO_STRING_64", {0xFFFFFFFFFFFFFFFFull, 27, buf}), "-1");
    EXPECT_EQ(t.textOf("SIMPLE_TO_STRING_64", {0xFFFFFFFFFFFFFFFFull, 28, buf}), "18446744073709551615");
    EXPECT_EQ(t.textOf("SIMPLE_TO_STRING_64", {86461, 20, buf}), "DT#1970-01-02-00:01:01");
}

TEST(RtlConv, StringToSimple)
{
    TestVm t;
    struct Case {
        const char* text;
        uint32_t code, value;
    };
    const Case kCases[] = {
        {"16#1F", 2, 31},
        {"16#ff", 5, 255},
        {"-5", 1, 0xFFFFFFFBu},
        {"-5", 5, 0},
        {"+7", 5, 7},
        {"1.5", 4, 1},
        {"1.", 4, 1},
        {"1.5x", 4, 0},
        {"1x", 4, 0},
        {" \tTRUE  ", 0, 1},
        {"tRuE", 0, 1},
        {"yes", 0, 0},
        {"2#1011", 3, 11},
        {"2#102", 3, 4},  // a digit beyond the base counts as 0
        {"8#17", 3, 15},
        {"8#19", 3, 8},
        {"4294967297", 17, 1},  // modulo 2^32
        {"", 4, 0},
        {"   ", 4, 0},
        {"16#", 5, 0},
        {"5", 21, 0},  // unknown code
        {"T#1h30m", 7, 5400000},
        {"  TOD#7:05 ", 19, 25500000},
        {"D#2023-02-29", 18, 0},
        {"DT#1970-01-02-00:01:01", 20, 86461},
        {"1.5", 6, 0x3FC00000u},
        {"-123.456", 6, 0xC2F6E978u},  // shifted-out bits are dropped, not rounded
        {"1e3", 6, 0x447A0000u},
        {"1.5x", 6, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(t.rv("STRING_TO_SIMPLE", {t.text(c.text), c.code}), c.value) << '"' << c.text << "\" code " << c.code;

    EXPECT_EQ(t.rv("STRING_TO_SIMPLE_64", {t.text("-5"), 27}), 0xFFFFFFFFFFFFFFFBull);
    EXPECT_EQ(t.rv("STRING_TO_SIMPLE_64", {t.text("18446744073709551615"), 28}), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(t.rv("STRING_TO_SIMPLE_64", {t.text("16#123456789A"), 29}), 0x123456789Aull);

    // The program's text stays as it was (no trim in place).
    const uint32_t padded = t.text(" 12 ");
    EXPECT_EQ(t.rv("STRING_TO_SIMPLE", {padded, 4}), 12u);
    EXPECT_STREQ(t.str(padded), " 12 ");

    std::vector<std::string> log;
    RtsLogSetCapture([&](const std::string& s) { log.push_back(s); });
    EXPECT_EQ(t.rv("STRING_TO_SIMPLE", {0, 4}), 0u);
    RtsLogSetCapture({});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[FUN]:string_to_simple Warning: (NULL != pcStr) failed."), std::string::npos) << log[0];
}

TEST(RtlConv, LiteralTableRoundTrips)
{
    using namespace vp::iec::cases;
    TestVm t;
    const uint32_t buf = t.alloc(81);
    auto code = [](vp::iec::LiteralType type) -> uint32_t {
        switch (type) {
        case vp::iec::LiteralType::Time: return 7;
        case vp::iec::LiteralType::Date: return 18;
        case vp::iec::LiteralType::TimeOfDay: return 19;
        case vp::iec::LiteralType::DateAndTime: return 20;
        }
        return 0;
    };
    for (const LiteralCase& c : kLiteralCases) {
        // Ill-formed texts give 0; a well-formed one out of 32 bits gives the
        // modular TIME sum or 0 for the date types, as the table lists.
        uint32_t expected = c.status == Bad ? 0 : c.value;
        if (std::string(c.text) == "T#1s ")
            expected = 1000; // the conversion trims blanks first

        EXPECT_EQ(t.rv("STRING_TO_SIMPLE", {t.text(c.text), code(c.type)}), expected) << c.text;
        if (c.status != Ok)
            continue;
        // The produced text reads back as the same value.
        const std::string produced = t.textOf("SIMPLE_TO_STRING", {c.value, code(c.type), buf});
        EXPECT_EQ(t.rv("STRING_TO_SIMPLE", {t.text(produced), code(c.type)}), c.value) << c.text << " -> " << produced;
    }
}

// ---- REAL and LREAL text -------------------------------------------------------------------------

TEST(RtlConv, RealBitsTextRoundTripKeepsSixDigits)
{
    // Parse the six-digit text of a REAL again: within one unit of the sixth digit.
    for (float f : {1.0f, 3.14159265f, -2.5e-7f, 6.02214e23f, 2e-38f, 3.4e38f, 0.1f, 999999.0f}) {
        char text[40];
        RtlSimpleToString(uint32_t(bits(f)), 6, text, sizeof text);
        const float back = asF32(RtlParseRealBits(text));
        EXPECT_NEAR(back, f, std::fabs(f) * 1e-5) << text;
    }
    EXPECT_EQ(RtlParseRealBits("0"), 0u);
    EXPECT_EQ(RtlParseRealBits("1e1000"), 0u) << "more than three exponent digits";
    EXPECT_EQ(RtlParseRealBits("1e99"), 0x7F800000u) << "beyond REAL: infinity";
    EXPECT_EQ(RtlParseRealBits("-1e-99"), 0u);
    // More digits than 32 bits hold: the leading ones count, not a wrapped sum.
    EXPECT_NEAR(asF32(RtlParseRealBits("12345678901234")), 12345678901234.0f, 1e7f);
    EXPECT_NEAR(asF32(RtlParseRealBits("0.12345678901234")), 0.12345678901234f, 1e-7f);
}

TEST(RtlConv, RealToStringAndBack)
{
    TestVm t;
    const uint32_t buf = t.alloc(81);
    struct Case {
        double x;
        uint32_t code;
        const char* text;
    };
    const Case kCases[] = {
        {1.5, 22, "1.5"},
        {2.0, 22, "2"},
        {-0.25, 22, "-2.5e-1"},
        {123456.789, 22, "123456.789"},
        {1e20, 22, "1e20"},
        {1.5e-5, 22, "1.5e-5"},
        {double(1.1f), 6, "1.1"},
        {100.0, 6, "100"},
        {double(3.14159265f), 6, "3.141592"}, // seven digits, cut after the move
        {1e-40, 6, "0.0"},
        {1e-310, 22, "0.0"},
        {0.0, 22, "0.0"},
        {1.0 / 3.0, 22, "3.33333333333333e-1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(t.textOf("REAL_TO_STRING", {bits(c.x), c.code, buf}), c.text) << c.x;

    struct Back {
        const char* text;
        uint32_t code;
        double value;
    };
    const Back kBack[] = {
        {"1.5", 22, 1.5},     {" -2.5e-1 ", 22, -0.25}, {"+3", 22, 3.0}, {"1e3", 22, 1000.0}, {"1.5x", 22, 0},
        {"1e3x", 22, 0},      {"1.", 22, 1.0},          {".", 22, 0},    {"", 22, 0},         {"1e-39", 6, 0},
        {"1e-39", 22, 1e-39}, {"1e-320", 22, 0},         {"e5", 22, 0},
    };
    for (const Back& b : kBack)
        EXPECT_NEAR(asF64(t.rv("STRING_TO_REAL", {t.text(b.text), b.code})), b.value, std::fabs(b.value) * 1e-12)
            << b.text;
    EXPECT_EQ(asF32(t.rv("string_to_float", {t.text("0.1")})), 0.1f);
}

TEST(RtlConv, FloatToStringUsesTheRing)
{
    TestVm t;
    struct Case {
        float x;
        const char* text;
    };
    const Case kCases[] = {
        {1.5f, "1.5"}, {2.0f, "2."}, {-0.5f, "-5.e-1"}, {0.0f, "0.0"}, {123.456f, "123.456"}, {1e20f, "1.e20"},
    };
    for (const Case& c : kCases) {
        const uint64_t a = t.rv("float_to_string", {bits(c.x)});
        EXPECT_EQ(a & ~0xFFFull, t.vm().memory().ring(0)) << "text in the calling context's ring";
        EXPECT_STREQ(t.str(uint32_t(a)), c.text) << c.x;
    }
}
