/*
 * Runs the shared literal table through parseLiteral and through the four CoreFunc tests, then
 * checks the body parsers and the calendar on their own.
 */
#include "LiteralCases.h"

#include <corefunc/CoreFunc.h>

#include <gtest/gtest.h>

using namespace vp::iec;

TEST(IecLiterals, TableThroughTheParser)
{
    for (const cases::LiteralCase& c : cases::kLiteralCases) {
        // No case expects 12345, so a call that leaves value unwritten fails, also for refused
        // text.
        std::uint32_t value = 12345;
        EXPECT_EQ(parseLiteral(c.type, c.text, value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(IecLiterals, CoreFuncTestsAcceptOnlyWellFormedValuesInRange)
{
    using Test = bool (*)(const char*, quint32&);
    const Test tests[] = {&CoreFunc::IsTime, &CoreFunc::IsDate, &CoreFunc::IsTOD, &CoreFunc::IsDT};
    for (const cases::LiteralCase& c : cases::kLiteralCases) {
        quint32 value = 777;
        // The enumerator serves as index, so the order of tests must follow the numeric order of
        // LiteralType.
        const bool ok = tests[static_cast<int>(c.type)](c.text, value);
        EXPECT_EQ(ok, c.status == LiteralStatus::Ok) << c.text;
        // Unlike parseLiteral, these tests give 0 for a TIME above 32 bits, so T#99d yields 0 and
        // not 4258632704.
        EXPECT_EQ(value, ok ? c.value : 0u) << c.text;
    }
}

TEST(IecLiterals, EachTestRefusesTheOtherKinds)
{
    quint32 v = 0;
    EXPECT_FALSE(CoreFunc::IsTime("D#2024-01-01", v));
    EXPECT_FALSE(CoreFunc::IsDate("DT#2024-01-01-00:00", v));
    EXPECT_FALSE(CoreFunc::IsTOD("T#1s", v));
    EXPECT_FALSE(CoreFunc::IsDT("TOD#1:00", v));
    EXPECT_FALSE(CoreFunc::IsTime(nullptr, v));
}

TEST(IecLiterals, BodiesAtACursor)
{
    const char* text = "2024-03-05-07:08";
    const char* p = text;
    std::uint32_t secs = 0;
    ASSERT_EQ(parseDateBody(p, secs), LiteralStatus::Ok);
    EXPECT_EQ(secs, 1709596800u);
    EXPECT_EQ(p, text + 10);  // stops before the '-' that may follow
    // Steps over the '-' as parseLiteral does between date and time of day.
    ++p;
    std::uint32_t ms = 0;
    ASSERT_EQ(parseTimeOfDayBody(p, ms), LiteralStatus::Ok);
    EXPECT_EQ(ms, 7 * 3600000u + 8 * 60000u);
    EXPECT_EQ(*p, '\0');
}

TEST(IecLiterals, Calendar)
{
    struct Case {
        unsigned year, month, days;
    };
    // 2000 is a leap year as a multiple of 400; 2100, a multiple of 100 only, is not.
    const Case cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
                          {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(daysOfMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}
