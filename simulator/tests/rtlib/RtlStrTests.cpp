// IEC string set with its result ring, and the system STR_* set.
#include "RtlTestVm.h"

#include "RtlInternal.h"
#include "RtsLog.h"

using namespace rtltest;

namespace {

constexpr uint64_t N(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

struct IecCase {
    const char* fn;
    const char* s1;
    const char* s2; // nullptr: the function takes one text
    int a, b;       // the numeric arguments in signature order (unused ones 0)
    const char* result;
};

} // namespace

TEST(RtlIecStrings, Results)
{
    const IecCase kCases[] = {
        {"CONCAT", "AB", "CD", 0, 0, "ABCD"},
        {"CONCAT", "", "", 0, 0, ""},
        {"LEFT", "ABCDEF", nullptr, 2, 0, "AB"},
        {"LEFT", "ABC", nullptr, 9, 0, "ABC"},
        {"LEFT", "ABC", nullptr, -1, 0, ""},
        {"RIGHT", "ABCDEF", nullptr, 2, 0, "EF"},
        {"RIGHT", "ABC", nullptr, 9, 0, "ABC"},
        {"RIGHT", "ABC", nullptr, -1, 0, ""},
        {"MID", "ABCDEF", nullptr, 2, 3, "CD"},
        {"MID", "ABCDEF", nullptr, 2, 0, ""},
        {"MID", "ABCDEF", nullptr, 9, 5, "EF"},
        {"MID", "ABCDEF", nullptr, 1, 7, ""},
        {"MID", "ABCDEF", nullptr, 0, 2, ""},
        {"INSERT", "ABC", "XY", 3, 0, "ABCXY"},
        {"INSERT", "ABC", "XY", 4, 0, "ABC"},
        {"INSERT", "ABC", "XY", 0, 0, "XYABC"},
        {"INSERT", "ABC", "XY", 1, 0, "AXYBC"},
        {"INSERT", "ABC", "XY", -1, 0, ""},
        {"DELETE", "ABCDEF", nullptr, 2, 2, "ADEF"},
        {"DELETE", "ABCDEF", nullptr, -2, 4, "ABCDEF"},
        {"DELETE", "ABCDEF", nullptr, 2, 512, "ABCDEF"},
        {"DELETE", "ABCDEF", nullptr, 9, 5, "ABCD"},
        {"DELETE", "ABCDEF", nullptr, 2, 9, "ABCDEF"},
        {"DELETE", "ABCDEF", nullptr, 3, 0, "CDEF"},
        {"DELETE", "ABC", nullptr, 1, 0, ""},
        {"REPLACE", "ABCDEF", "XY", 3, 2, "AXYEF"},
        {"REPLACE", "ABCDEF", "XY", -2, 4, "AXYDEF"},
        {"REPLACE", "ABCDEF", "XY", 0, 1, "XYABCDEF"},
        {"REPLACE", "ABCDEF", "XY", 9, 5, "ABCDXY"},
        {"REPLACE", "ABCDEF", "XY", 2, 9, "ABCDEF"},
        {"REPLACE", "ABCDEF", "", 6, 1, ""},
    };
    TestVm t;
    for (const IecCase& c : kCases) {
        const std::string name = c.fn;
        std::string got;
        if (name == "CONCAT")
            got = t.textOf(c.fn, {t.text(c.s1), t.text(c.s2)});
        else if (name == "LEFT" || name == "RIGHT")
            got = t.textOf(c.fn, {t.text(c.s1), N(c.a)});
        else if (name == "MID" || name == "DELETE")
            got = t.textOf(c.fn, {t.text(c.s1), N(c.a), N(c.b)});
        else if (name == "INSERT")
            got = t.textOf(c.fn, {t.text(c.s1), t.text(c.s2), N(c.a)});
        else
            got = t.textOf(c.fn, {t.text(c.s1), t.text(c.s2), N(c.a), N(c.b)});
        EXPECT_EQ(got, c.result) << c.fn << "(" << c.s1 << ", " << (c.s2 ? c.s2 : "") << ", " << c.a << ", " << c.b
                                 << ")";
    }
    EXPECT_EQ(int16_t(t.rv("LEN", {t.text("")})), 0);
    EXPECT_EQ(int16_t(t.rv("LEN", {t.text("ABCDE")})), 5);
    EXPECT_EQ(int16_t(t.rv("FIND", {t.text("ABCABC"), t.text("BC")})), 2);
    EXPECT_EQ(int16_t(t.rv("FIND", {t.text("ABCABC"), t.text("")})), 1);
    EXPECT_EQ(int16_t(t.rv("FIND", {t.text("ABCABC"), t.text("X")})), 0);
    EXPECT_EQ(int16_t(t.rv("LEN", {0})), 0) << "a missing text reads as empty";
}

TEST(RtlIecStrings, ResultsAreCutTo511Characters)
{
    TestVm t;
    const std::string a(400, 'a'), b(400, 'b');
    const std::string cat = t.textOf("CONCAT", {t.text(a), t.text(b)});
    EXPECT_EQ(cat, a + std::string(111, 'b'));
    const std::string big(700, 'x');
    EXPECT_EQ(t.textOf("LEFT", {t.text(big), 600}).size(), 511u);
    EXPECT_EQ(t.textOf("INSERT", {t.text(a), t.text(b), 10}).size(), 511u);
    EXPECT_EQ(t.textOf("REPLACE", {t.text(a), t.text(b), 1, 1}).size(), 511u);
    EXPECT_EQ(int16_t(t.rv("LEN", {t.text(big)})), 700) << "LEN counts the whole text";
}

TEST(RtlIecStrings, SixConcatsReuseTheFirstRingBuffer)
{
    TestVm t;
    const uint32_t a = t.text("A"), b = t.text("B");
    std::vector<uint32_t> results;
    for (int i = 0; i < 6; ++i)
        results.push_back(uint32_t(t.rv("CONCAT", {a, b})));
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_NE(results[i], results[j]);
    EXPECT_EQ(results[5], results[0]) << "the sixth result takes the first buffer";
    // A result stays valid for five further results only.
    const uint32_t kept = uint32_t(t.rv("CONCAT", {t.text("keep"), t.text("me")}));
    for (int i = 0; i < 4; ++i)
        t.rv("LEFT", {a, 1});
    EXPECT_STREQ(t.str(kept), "keepme");
    t.rv("RIGHT", {b, 1});
    EXPECT_STREQ(t.str(kept), "B");
}

TEST(RtlIecStrings, RingsBelongToTheirContext)
{
    TestVm t;
    const uint32_t x = t.text("X"), y = t.text("Y");
    const uint32_t r0 = uint32_t(t.rv("CONCAT", {x, x}, 0));
    const uint32_t r1 = uint32_t(t.rv("CONCAT", {y, y}, 1));
    EXPECT_EQ(r0 & ~0xFFFu, t.vm().memory().ring(0));
    EXPECT_EQ(r1 & ~0xFFFu, t.vm().memory().ring(1));
    // Five more results in context 1 leave context 0's text alone.
    for (int i = 0; i < 5; ++i)
        t.rv("CONCAT", {y, x}, 1);
    EXPECT_STREQ(t.str(r0), "XX");

    RtlClearRing(t.ctx(0));
    EXPECT_STREQ(t.str(r0), "");
}

TEST(RtlIecStrings, AnArgumentInTheReusedBufferIsReadBeforeTheWrite)
{
    TestVm t;
    const uint32_t first = uint32_t(t.rv("CONCAT", {t.text("abc"), t.text("def")}));
    for (int i = 0; i < 4; ++i)
        t.rv("LEFT", {first, 1});
    // The next result goes into `first`'s buffer while `first` is an argument.
    const uint32_t again = uint32_t(t.rv("CONCAT", {first, first}));
    EXPECT_EQ(again, first);
    EXPECT_STREQ(t.str(again), "abcdefabcdef");
}

TEST(RtlIecStrings, ReadsStopAtTheEndOfAShortText)
{
    // A two-character text in the last bytes of the data area: positions and
    // counts far beyond it never read further (ASan would see it on the host).
    TestVm t;
    plc::vm::VmMemory& mem = t.vm().memory();
    const uint32_t end = mem.dataBase() + mem.size(plc::vm::RegData);
    const uint32_t s = end - 3;
    std::memcpy(t.host(s, 3), "AB", 3);
    EXPECT_EQ(t.textOf("MID", {s, 400, 2}), "B");
    EXPECT_EQ(t.textOf("DELETE", {s, 1, 1}), "B");
    EXPECT_EQ(t.textOf("REPLACE", {s, s, 300, 2}), "AAB");
    EXPECT_EQ(t.textOf("RIGHT", {s, 500}), "AB");
    EXPECT_EQ(int16_t(t.rv("FIND", {s, t.text("ABC")})), 0);
    const uint32_t dst = t.alloc(129);
    EXPECT_EQ(t.rv("STR_MID", {s, 100, 1, dst}), 1u);
    EXPECT_STREQ(t.str(dst), "AB");
    EXPECT_EQ(t.rv("STR_REPLACE", {s, s, 100, 1, dst}), 1u);
    EXPECT_STREQ(t.str(dst), "AB");
}

// ---- system set --------------------------------------------------------------------------------

TEST(RtlSystemStrings, Results)
{
    TestVm t;
    const uint32_t dst = t.alloc(129);
    struct Case {
        const char* fn;
        const char* s1;
        const char* s2;
        int a, b;
        bool ok;
        const char* result;
    };
    const std::string s64(64, 'a'), s65(65, 'b'), s200(200, 'c');
    const Case kCases[] = {
        {"STR_LEFT", "ABCDEF", nullptr, 2, 0, true, "AB"},
        {"STR_LEFT", "ABC", nullptr, 9, 0, true, "ABC"},
        {"STR_RIGHT", "ABCDEF", nullptr, 2, 0, true, "EF"},
        {"STR_CONCAT", "AB", "CD", 0, 0, true, "ABCD"},
        {"STR_CONCAT", s64.c_str(), s64.c_str(), 0, 0, true, nullptr},
        {"STR_CONCAT", s64.c_str(), s65.c_str(), 0, 0, false, ""},
        {"STR_CONCAT", "", "", 0, 0, false, ""},
        {"STR_DELETE", "ABCDEF", nullptr, -2, 4, true, "ADEF"},
        {"STR_DELETE", "ABCDEF", nullptr, 2, 2, true, "ADEF"},
        {"STR_DELETE", "ABCDEF", nullptr, 2, 1, true, "CDEF"},
        {"STR_DELETE", "ABCDEF", nullptr, 2, 9, true, "ABCDEF"},
        {"STR_DELETE", "", nullptr, 2, 1, false, ""},
        {"STR_DELETE", s200.c_str(), nullptr, 2, 1, false, ""},
        {"STR_INSERT", "ABC", "XY", 1, 0, true, "AXYBC"},
        {"STR_INSERT", "ABC", "XY", 3, 0, true, "ABCXY"},
        {"STR_INSERT", "ABC", "XY", 4, 0, false, "ABC"},
        {"STR_INSERT", "ABC", "XY", -1, 0, false, "ABC"},
        {"STR_INSERT", s64.c_str(), s65.c_str(), 1, 0, false, ""},
        {"STR_MID", "ABCDEF", nullptr, 2, 3, true, "CD"},
        {"STR_MID", "ABCDEF", nullptr, 9, 5, true, "EF"},
        {"STR_MID", "ABCDEF", nullptr, 2, 7, true, ""},
        {"STR_MID", "ABCDEF", nullptr, 2, 8, false, ""},
        {"STR_MID", "ABCDEF", nullptr, 0, 1, false, ""},
        {"STR_REPLACE", "ABCDEF", "XY", 3, 2, true, "AXYEF"},
        {"STR_REPLACE", "ABCDEF", "XY", 2, 1, true, "XYCDEF"},
        {"STR_REPLACE", "ABCDEF", "XY", -2, 4, true, "AXYDEF"},
        {"STR_REPLACE", "", "XY", 1, 1, false, ""},
    };
    for (const Case& c : kCases) {
        std::memset(t.host(dst, 129), '#', 128);
        t.host(dst)[128] = 0;
        const std::string name = c.fn;
        uint64_t r;
        if (name == "STR_LEFT" || name == "STR_RIGHT")
            r = t.rv(c.fn, {t.text(c.s1), N(c.a), dst});
        else if (name == "STR_CONCAT")
            r = t.rv(c.fn, {t.text(c.s1), t.text(c.s2), dst});
        else if (name == "STR_DELETE" || name == "STR_MID")
            r = t.rv(c.fn, {t.text(c.s1), N(c.a), N(c.b), dst});
        else if (name == "STR_INSERT")
            r = t.rv(c.fn, {t.text(c.s1), t.text(c.s2), N(c.a), dst});
        else
            r = t.rv(c.fn, {t.text(c.s1), t.text(c.s2), N(c.a), N(c.b), dst});
        EXPECT_EQ(r != 0, c.ok) << c.fn << "(" << c.s1 << ", " << c.a << ", " << c.b << ")";
        const std::string expected = c.result ? c.result : std::string(c.s1) + c.s2;
        EXPECT_EQ(std::string(t.str(dst)), expected) << c.fn << "(" << c.s1 << ", " << c.a << ", " << c.b << ")";
    }

    // Failures that write nothing.
    std::memcpy(t.host(dst, 5), "keep", 5);
    EXPECT_EQ(t.rv("STR_LEFT", {t.text("ABC"), 0, dst}), 0u);
    EXPECT_EQ(t.rv("STR_RIGHT", {t.text(s200), 3, dst}), 0u);
    EXPECT_STREQ(t.str(dst), "keep");

    EXPECT_EQ(t.rv("STR_LEN", {t.text(s200)}), 128u);
    EXPECT_EQ(t.rv("STR_LEN", {t.text("abc")}), 3u);
    EXPECT_EQ(t.rv("STR_FIND", {t.text("ABCABC"), t.text("CA")}), 3u);
    EXPECT_EQ(t.rv("STR_FIND", {t.text("ABCABC"), t.text("")}), 0u);
    EXPECT_EQ(t.rv("STR_FIND", {t.text(""), t.text("A")}), 0u);
    EXPECT_EQ(int32_t(t.rv("STRCMP", {t.text("abc"), t.text("abd")})), -1);
    EXPECT_EQ(int32_t(t.rv("STRCMP", {t.text("\xE4"), t.text("a")})), 1) << "bytes compare unsigned";
    EXPECT_EQ(int32_t(t.rv("STRCMP", {t.text("x"), t.text("x")})), 0);
}

TEST(RtlSystemStrings, ReplaceKeepsWithin128Characters)
{
    TestVm t;
    const uint32_t dst = t.alloc(129);
    const std::string s1(100, 'a'), s2(100, 'b');
    EXPECT_EQ(t.rv("STR_REPLACE", {t.text(s1), t.text(s2), 10, 50, dst}), 1u);
    EXPECT_EQ(std::string(t.str(dst)), std::string(49, 'a') + std::string(79, 'b'));
}

TEST(RtlSystemStrings, StrMemCpyNeverReadsPastAShorterSource)
{
    TestVm t;
    const uint32_t dst = t.alloc(32);
    std::memset(t.host(dst, 32), '#', 32);
    plc::vm::VmMemory& mem = t.vm().memory();
    const uint32_t end = mem.dataBase() + mem.size(plc::vm::RegData);
    const uint32_t src = end - 4;
    std::memcpy(t.host(src, 4), "abc", 4);
    EXPECT_EQ(t.rv("STRMEMCPY", {dst, src, 10}), 10u);
    const uint8_t* d = t.host(dst, 12);
    EXPECT_EQ(std::memcmp(d, "abc\0\0\0\0\0\0\0\0#", 12), 0);
    EXPECT_EQ(t.rv("STRMEMCPY", {dst, t.text("hello"), 2}), 2u);
    EXPECT_STREQ(t.str(dst), "he");
    // The destination must hold n + 1 bytes.
    EXPECT_EQ(t.call("STRMEMCPY", {end - 4, t.text("x"), 4}).code, 81u);
    EXPECT_EQ(t.call("STRMEMCPY", {dst, t.text("x"), 0xFFFFFFFFu}).code, 81u);
}

TEST(RtlSystemStrings, MissingArgumentsAreReportedAndNothingIsWritten)
{
    TestVm t;
    std::vector<std::string> log;
    RtsLogSetCapture([&](const std::string& s) { log.push_back(s); });
    const uint32_t dst = t.alloc(129);
    std::memcpy(t.host(dst, 5), "keep", 5);
    struct Case {
        const char* fn;
        std::initializer_list<uint64_t> args;
        const char* message;
    };
    const uint32_t a = t.text("abc");
    const Case kCases[] = {
        {"STR_LEFT", {0, 1, dst}, "[FUN]:SysLibStrLeft Warning: (NULL != pcStr) failed."},
        {"STR_CONCAT", {a, 0, dst}, "[FUN]:SysLibStrConcat Warning: (NULL != pcStr2) failed."},
        {"STR_MID", {a, 1, 1, 0}, "[FUN]:SysLibStrMid Warning: (NULL != pcResult) failed."},
        {"STRMEMCPY", {0, a, 1}, "[FUN]:SysLibStrMemCpy Warning: (NULL != pcDst) failed."},
        {"STRMEMCPY", {dst, 0, 1}, "[FUN]:SysLibStrMemCpy Warning: (NULL != pcSrc) failed."},
        {"STRCMP", {0, a}, "[FUN]:SysLibStrCmp Warning: (NULL != pcStr1) failed."},
    };
    for (const Case& c : kCases) {
        log.clear();
        EXPECT_EQ(t.rv(c.fn, c.args), 0u) << c.fn;
        ASSERT_EQ(log.size(), 1u) << c.fn;
        EXPECT_NE(log[0].find(c.message), std::string::npos) << log[0];
        EXPECT_EQ(log[0].rfind("[LINE]:", 0), 0u) << log[0];
    }
    RtsLogSetCapture({});
    EXPECT_STREQ(t.str(dst), "keep");
}
