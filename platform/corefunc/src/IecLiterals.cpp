/*
 * Turns the text of time, time-of-day, date and date-and-time literals into 32-bit values:
 * milliseconds for the first two, seconds since 1970-01-01 for the others. parseLiteral strips the
 * prefix that belongs to the requested type and hands a cursor to a body parser, which advances it
 * through readNumber. A date-and-time runs the date body and then the time-of-day body on the same
 * cursor. Sums that can pass 32 bits are formed in 64 bits and then compared with the limit.
 */
#include <corefunc/IecLiterals.h>

#include <cstring>

namespace vp::iec {

namespace {

constexpr std::uint64_t kMaxU32 = 0xFFFFFFFFull;

// Unlike std::isdigit, this accepts a negative char without undefined behaviour and ignores the
// locale.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads a run of digits of minDigits..maxDigits. The whole run is counted,
// only the allowed digits are accumulated.
bool readNumber(const char*& p, int minDigits, int maxDigits, unsigned& value)
{
    // A run that is too long still moves p to its end before the call fails. For "123" with
    // maxDigits 2, v is 12, count is 3 and the result is false.
    int count = 0;
    unsigned v = 0;
    while (isDigit(*p)) {
        if (count < maxDigits)
            v = v * 10 + static_cast<unsigned>(*p - '0');
        ++count;
        ++p;
    }
    value = v;
    return count >= minDigits && count <= maxDigits;
}

// The body after the first matching prefix, or null.
const char* afterPrefix(const char* text, const char* const* prefixes)
{
    // Matching is case-sensitive, so only the listed spellings pass: "TIME#" and "time#" do,
    // "Time#" doesn't. The null entry ends each table.
    for (; *prefixes; ++prefixes) {
        const std::size_t n = std::strlen(*prefixes);
        if (std::strncmp(text, *prefixes, n) == 0)
            return text + n;
    }
    return nullptr;
}

const char* const kTimePrefixes[] = {"T#", "t#", "TIME#", "time#", nullptr};
const char* const kTodPrefixes[] = {"TOD#", "tod#", "TIME_OF_DAY#", nullptr};
const char* const kDatePrefixes[] = {"D#", "d#", "DATE#", "date#", nullptr};
const char* const kDtPrefixes[] = {"DT#", "dt#", "DATE_AND_TIME#", "date_and_time#", nullptr};

}  // namespace

bool isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysOfMonth(unsigned year, unsigned month)
{
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table; 0 days tells the caller that there is no
    // such month.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Expects a date that the caller has checked: day 0 would wrap in the unsigned day - 1. Whole
// years, whole months and days are added up, so 1970-03-01 gives 31 + 28 + 0 = 59 days, or 5097600
// seconds.
std::uint64_t secondsOfDate(unsigned year, unsigned month, unsigned day)
{
    std::uint64_t days = 0;
    for (unsigned y = 1970; y < year; ++y)
        days += isLeapYear(y) ? 366 : 365;
    for (unsigned m = 1; m < month; ++m)
        days += daysOfMonth(year, m);
    days += day - 1;
    return days * 86400;
}

// On OutOfRange, ms still holds the sum modulo 2^32; on Invalid it is 0.
LiteralStatus parseTimeBody(const char*& p, std::uint32_t& ms)
{
    // Units in the order they must appear, with their factors.
    static const std::uint64_t kFactor[5] = {86400000, 3600000, 60000, 1000, 1};
    ms = 0;
    std::uint64_t sum = 0;
    int lastUnit = -1;
    bool any = false;
    while (*p) {
        unsigned digits = 0;
        const char* start = p;
        int count = 0;
        while (isDigit(start[count]))
            ++count;
        // The unit is looked up behind the digits before they are read, because it sets the digit
        // limit. "ms" must be tested before "m", or 5ms would be read as five minutes and a stray
        // s.
        int unit = -1;
        const char u = lower(start[count]);
        if (u == 'm' && lower(start[count + 1]) == 's')
            unit = 4;
        else if (u == 'd')
            unit = 0;
        else if (u == 'h')
            unit = 1;
        else if (u == 'm')
            unit = 2;
        else if (u == 's')
            unit = 3;
        // Units must strictly rise in index, which refuses a wrong order (30m1h) as well as a
        // repeat (1h1h). A number without a unit stays at -1.
        if (unit < 0 || unit <= lastUnit)
            return LiteralStatus::Invalid;
        if (!readNumber(p, 1, unit == 4 ? 3 : 2, digits))
            return LiteralStatus::Invalid;
        p += unit == 4 ? 2 : 1;
        // The factor makes the product 64-bit; the largest possible sum, 99d99h99m99s999ms, is
        // 8916039999.
        sum += digits * kFactor[unit];
        lastUnit = unit;
        any = true;
    }
    if (!any)
        return LiteralStatus::Invalid;
    ms = static_cast<std::uint32_t>(sum & kMaxU32);
    return sum > kMaxU32 ? LiteralStatus::OutOfRange : LiteralStatus::Ok;
}

LiteralStatus parseTimeOfDayBody(const char*& p, std::uint32_t& ms)
{
    ms = 0;
    unsigned h = 0, m = 0, s = 0, fraction = 0;
    if (!readNumber(p, 1, 2, h) || h > 23 || *p++ != ':')
        return LiteralStatus::Invalid;
    if (!readNumber(p, 1, 2, m) || m > 59)
        return LiteralStatus::Invalid;
    if (*p == ':') {
        ++p;
        if (!readNumber(p, 1, 2, s) || s > 59)
            return LiteralStatus::Invalid;
        if (*p == '.') {
            ++p;
            const char* start = p;
            if (!readNumber(p, 1, 3, fraction))
                return LiteralStatus::Invalid;
            // p - start is the digit count, 1 to 3 here, so .5 becomes 5 * 100 = 500 ms and .05
            // becomes 5 * 10 = 50 ms.
            static const unsigned kScale[4] = {0, 100, 10, 1};
            fraction *= kScale[p - start];
        }
    }
    if (*p != '\0')
        return LiteralStatus::Invalid;
    ms = h * 3600000u + m * 60000u + s * 1000u + fraction;
    return LiteralStatus::Ok;
}

// On success p rests on the NUL or the '-' behind the day. Year 2106 is let in because the 32-bit
// range ends within it, on 2106-02-07: later days of that year give OutOfRange, while 2107 gives
// Invalid.
LiteralStatus parseDateBody(const char*& p, std::uint32_t& seconds)
{
    seconds = 0;
    unsigned y = 0, m = 0, d = 0;
    if (!readNumber(p, 4, 4, y) || y < 1970 || y > 2106 || *p++ != '-')
        return LiteralStatus::Invalid;
    if (!readNumber(p, 1, 2, m) || m < 1 || m > 12 || *p++ != '-')
        return LiteralStatus::Invalid;
    if (!readNumber(p, 1, 2, d) || d < 1 || d > daysOfMonth(y, m))
        return LiteralStatus::Invalid;
    if (*p != '\0' && *p != '-')
        return LiteralStatus::Invalid;
    const std::uint64_t secs = secondsOfDate(y, m, d);
    if (secs > kMaxU32)
        return LiteralStatus::OutOfRange;
    seconds = static_cast<std::uint32_t>(secs);
    return LiteralStatus::Ok;
}

LiteralStatus parseLiteral(LiteralType type, const char* text, std::uint32_t& value)
{
    value = 0;
    if (!text)
        return LiteralStatus::Invalid;
    const char* p = nullptr;
    switch (type) {
    case LiteralType::Time:
        p = afterPrefix(text, kTimePrefixes);
        return p ? parseTimeBody(p, value) : LiteralStatus::Invalid;
    case LiteralType::TimeOfDay:
        p = afterPrefix(text, kTodPrefixes);
        return p ? parseTimeOfDayBody(p, value) : LiteralStatus::Invalid;
    case LiteralType::Date: {
        p = afterPrefix(text, kDatePrefixes);
        if (!p)
            return LiteralStatus::Invalid;
        const LiteralStatus status = parseDateBody(p, value);
        if (*p != '\0') {  // a lone date ends with the day
            value = 0;
            return LiteralStatus::Invalid;
        }
        return status;
    }
    case LiteralType::DateAndTime: {
        p = afterPrefix(text, kDtPrefixes);
        if (!p)
            return LiteralStatus::Invalid;
        std::uint32_t date = 0;
        std::uint32_t tod = 0;
        const LiteralStatus dateStatus = parseDateBody(p, date);
        if (dateStatus == LiteralStatus::Invalid || *p == '\0')
            return LiteralStatus::Invalid;
        ++p;  // the separator between date and time of day
        // The time is parsed before an out-of-range date is reported, so a malformed time gives
        // Invalid even then.
        if (parseTimeOfDayBody(p, tod) != LiteralStatus::Ok)
            return LiteralStatus::Invalid;
        if (dateStatus == LiteralStatus::OutOfRange)
            return LiteralStatus::OutOfRange;
        // Milliseconds are cut off, not rounded. 2106-02-07 is 4294944000; adding 06:28:16, which
        // is 23296 s, gives 4294967296, one above the limit.
        const std::uint64_t sum = std::uint64_t(date) + tod / 1000;
        if (sum > kMaxU32)
            return LiteralStatus::OutOfRange;
        value = static_cast<std::uint32_t>(sum);
        return LiteralStatus::Ok;
    }
    }
    return LiteralStatus::Invalid;
}

}  // namespace vp::iec
