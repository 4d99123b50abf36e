#pragma once
// IEC time and date literals: syntax and 32-bit encodings, shared by the
// compiler's literal tests (CoreFunc::IsTime ...) and the runtime's string
// conversions. Plain C++ without Qt, so that the runtime can build the same
// code.
//
// Encodings (all unsigned 32-bit):
//   TIME         milliseconds                       T#1d2h3m4s5ms
//   TIME_OF_DAY  milliseconds since midnight        TOD#23:59:59.999
//   DATE         seconds since 1970-01-01           D#2024-02-29
//   DATE_AND_TIME seconds since 1970-01-01          DT#1970-01-02-00:01:01
// Prefixes are compared exactly: T# t# TIME# time#, TOD# tod# TIME_OF_DAY#,
// D# d# DATE# date#, DT# dt# DATE_AND_TIME# date_and_time#.

#include <cstdint>

namespace vp::iec {

enum class LiteralType { Time, Date, TimeOfDay, DateAndTime };

enum class LiteralStatus {
    Ok,          // well formed, value in range
    Invalid,     // not such a literal
    OutOfRange,  // well formed, but the value does not fit 32 bits; value =
                 // the sum modulo 2^32 for TIME, 0 for the others
};

// Parses a whole literal, prefix included. value is 0 unless the status is
// Ok or OutOfRange. A null text is Invalid.
LiteralStatus parseLiteral(LiteralType type, const char* text, std::uint32_t& value);

// Bodies (text after the prefix) at a cursor, which they advance.
// Date: YYYY-M-D with the year 1970..2106, followed by the end or '-' (the
// cursor stops before that '-'). OutOfRange when the date's seconds pass
// 2^32 - 1 (from 2106-02-08 on).
LiteralStatus parseDateBody(const char*& cursor, std::uint32_t& seconds);
// Time of day: H:M[:S[.f]] up to the end of the text.
LiteralStatus parseTimeOfDayBody(const char*& cursor, std::uint32_t& ms);
// Duration: components d h m s ms, in this order, each at most once.
LiteralStatus parseTimeBody(const char*& cursor, std::uint32_t& ms);

bool isLeapYear(unsigned year);
unsigned daysOfMonth(unsigned year, unsigned month);  // 0 for a month outside 1..12
// Seconds from 1970-01-01 to the start of the given day (no range check).
std::uint64_t secondsOfDate(unsigned year, unsigned month, unsigned day);

}  // namespace vp::iec
