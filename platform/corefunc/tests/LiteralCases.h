#pragma once
// Time and date literal cases: text, whether it is well formed, and its
// 32-bit value. Plain C++ so that the runtime's string conversions can be
// checked against the same table as the compiler's literal tests.
//
// status Ok: the value; Invalid: value 0; OutOfRange: well formed but above
// 32 bits: the compiler refuses it, the runtime's modular TIME sum gives the
// value listed (0 for the date types).

#include <corefunc/IecLiterals.h>

#include <cstdint>

namespace vp::iec::cases {

struct LiteralCase {
    LiteralType type;
    const char* text;
    LiteralStatus status;
    std::uint32_t value;
};

constexpr LiteralType T = LiteralType::Time;
constexpr LiteralType D = LiteralType::Date;
constexpr LiteralType TOD = LiteralType::TimeOfDay;
constexpr LiteralType DT = LiteralType::DateAndTime;
constexpr LiteralStatus Ok = LiteralStatus::Ok;
constexpr LiteralStatus Bad = LiteralStatus::Invalid;
constexpr LiteralStatus Range = LiteralStatus::OutOfRange;

const LiteralCase kLiteralCases[] = {
    // TIME
    {T, "T#1d2h3m4s5ms", Ok, 93784005},
    {T, "T#1h30m", Ok, 5400000},
    {T, "T#90m", Ok, 5400000},
    {T, "t#5s", Ok, 5000},
    {T, "TIME#5S", Ok, 5000},
    {T, "time#1D", Ok, 86400000},
    {T, "T#0ms", Ok, 0},
    {T, "T#999ms", Ok, 999},
    {T, "T#1M5MS", Ok, 60005},
    {T, "T#49d17h2m47s295ms", Ok, 4294967295u},
    {T, "T#49d17h2m47s296ms", Range, 0},
    {T, "T#99d", Range, 4258632704u},  // 8553600000 mod 2^32
    {T, "T#30m1h", Bad, 0},
    {T, "T#1h1h", Bad, 0},
    {T, "T#123s", Bad, 0},
    {T, "T#1000ms", Bad, 0},
    {T, "T#1.5s", Bad, 0},
    {T, "T#-5s", Bad, 0},
    {T, "T#5", Bad, 0},
    {T, "T#5x", Bad, 0},
    {T, "T#", Bad, 0},
    {T, "T#1s ", Bad, 0},
    {T, "T#1_0s", Bad, 0},
    {T, "Time#1s", Bad, 0},
    {T, "TOD#1:00", Bad, 0},
    {T, "5s", Bad, 0},
    // TIME_OF_DAY
    {TOD, "TOD#23:59:59.999", Ok, 86399999},
    {TOD, "TOD#7:05", Ok, 25500000},
    {TOD, "TOD#12:34:56.5", Ok, 45296500},
    {TOD, "TOD#12:34:56.05", Ok, 45296050},
    {TOD, "tod#0:0:0", Ok, 0},
    {TOD, "TIME_OF_DAY#1:02:03", Ok, 3723000},
    {TOD, "TOD#24:00", Bad, 0},
    {TOD, "TOD#12:60", Bad, 0},
    {TOD, "TOD#12:00:60", Bad, 0},
    {TOD, "TOD#12", Bad, 0},
    {TOD, "TOD#12:00:00.1234", Bad, 0},
    {TOD, "TOD#12:00:00.", Bad, 0},
    {TOD, "TOD#123:00", Bad, 0},
    {TOD, "TOD#12:00x", Bad, 0},
    {TOD, "time_of_day#1:00", Bad, 0},
    // DATE
    {D, "D#1970-01-01", Ok, 0},
    {D, "D#1970-01-02", Ok, 86400},
    {D, "DATE#2024-02-29", Ok, 1709164800},
    {D, "d#2000-3-1", Ok, 951868800},
    {D, "date#2023-12-31", Ok, 1703980800},
    {D, "D#2106-02-07", Ok, 4294944000u},
    {D, "D#2106-02-08", Range, 0},
    {D, "D#2106-12-01", Range, 0},
    {D, "D#2107-01-01", Bad, 0},
    {D, "D#1969-12-31", Bad, 0},
    {D, "D#2023-02-29", Bad, 0},
    {D, "D#2024-04-31", Bad, 0},
    {D, "D#2024-13-01", Bad, 0},
    {D, "D#2024-00-10", Bad, 0},
    {D, "D#24-01-01", Bad, 0},
    {D, "D#2024-01-01-", Bad, 0},
    {D, "D#2024-001-01", Bad, 0},
    {D, "Date#2024-01-01", Bad, 0},
    // DATE_AND_TIME
    {DT, "DT#1970-01-02-00:01:01", Ok, 86461},
    {DT, "DT#1970-01-01-00:00:00", Ok, 0},
    {DT, "DATE_AND_TIME#2024-02-29-12:00:00.999", Ok, 1709208000},
    {DT, "dt#2000-01-01-0:0", Ok, 946684800},
    {DT, "DT#2106-02-07-06:28:15", Ok, 4294967295u},
    {DT, "DT#2106-02-07-06:28:16", Range, 0},
    {DT, "DT#2106-02-08-00:00", Range, 0},
    {DT, "DT#2024-01-01", Bad, 0},
    {DT, "DT#2024-01-01-", Bad, 0},
    {DT, "DT#2024-01-01-25:00", Bad, 0},
    {DT, "DT#2024-01-01T12:00", Bad, 0},
    {DT, "D#2024-01-01-12:00", Bad, 0},
};

}  // namespace vp::iec::cases
