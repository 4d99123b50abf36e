// Conversions between numbers and text: SIMPLE_TO_STRING / STRING_TO_SIMPLE
// with their type codes, REAL bits to and from text in 32-bit integer
// arithmetic, and REAL / LREAL to and from text in double precision.
#include "RtlInternal.h"

#include "RtsUtil.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

void RtlOut::putUnsigned(uint64_t v, int minDigits)
{
    char digits[24];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (k < minDigits && k < int(sizeof digits))
        digits[k++] = '0';
    while (k)
        put(digits[--k]);
}

namespace {

bool isSignedCode(uint32_t code)
{
    return code == RTL_INT || code == RTL_DINT || code == RTL_SINT || code == RTL_LINT;
}

bool isUnsignedCode(uint32_t code)
{
    switch (code) {
    case RTL_BYTE: case RTL_WORD: case RTL_DWORD: case RTL_USINT: case RTL_UINT: case RTL_UDINT:
    case RTL_ULINT: case RTL_LWORD:
        return true;
    default:
        return false;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Trimmed copy of a text (blanks and tabs at both ends). The program's text
// is never changed: the customer library trims the copy.
std::string trimmed(const char* text)
{
    std::string copy(text);
    char* b = CBB_StrTrimLeft(&copy[0]);
    CBB_StrTrimRight(b);
    return std::string(b);
}

bool equalsNoCase(const std::string& s, const char* word)
{
    size_t n = std::strlen(word);
    if (s.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (CBB_ToLower(s[i]) != word[i])
            return false;
    }
    return true;
}

// Integer text: optional sign, optional 16# / 8# / 2# prefix, digits that
// accumulate modulo 2^64 (the 32-bit callers keep the low word). In bases 2
// and 8 the characters 0..9 count as digits and one beyond the base adds 0; in
// base 10 a '.' followed only by digits ends the number.
bool parseInteger(const std::string& s, bool allowMinus, uint64_t& value)
{
    value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        if (negative && !allowMinus)
            return false;
        ++i;
    }
    unsigned base = 10;
    if (s.compare(i, 3, "16#") == 0) {
        base = 16;
        i += 3;
    } else if (s.compare(i, 2, "8#") == 0) {
        base = 8;
        i += 2;
    } else if (s.compare(i, 2, "2#") == 0) {
        base = 2;
        i += 2;
    }
    if (i >= s.size())
        return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (CBB_StrIsNumChar(&c, base))
            d = CBB_StrGetNumCharValue(&c, base); // 0 for a digit beyond the base
        else if (base == 10 && c == '.') {
            for (size_t k = i + 1; k < s.size(); ++k)
                if (!isDigit(s[k]))
                    return false;
            break;
        } else
            return false;
        if (d >= base)
            d = 0;
        v = v * base + d;
    }
    value = negative ? 0 - v : v;
    return true;
}

void putSigned(RtlOut& out, int64_t v)
{
    if (v < 0) {
        out.put('-');
        out.putUnsigned(0 - static_cast<uint64_t>(v));
    } else
        out.putUnsigned(static_cast<uint64_t>(v));
}

// "e" or "E", an optional sign and digits at p: false when the digits are
// missing or more than maxDigits. Values beyond 99999 are kept at that.
bool readExponent(const char*& p, int maxDigits, long& exponent)
{
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long x = 0;
    int n = 0;
    for (; isDigit(*p); ++p, ++n) {
        if (n >= maxDigits)
            return false;
        if (x < 100000)
            x = x * 10 + (*p - '0');
    }
    exponent = negative ? -x : x;
    return n > 0;
}

// Text of a 32-bit value for the codes that have a text form of their own;
// false for plain integer codes.
bool formatSpecial(uint32_t value, uint32_t code, RtlOut& out)
{
    switch (code) {
    case RTL_BOOL: out.put(value == 1 ? "TRUE" : "FALSE"); return true;
    case RTL_REAL: RtlFmtRealBits(value, out); return true;
    case RTL_TIME: out.put("T#"); RtlFmtTime(value, out); return true;
    case RTL_DATE: out.put("D#"); HelpConvertDate(value, out); return true;
    case RTL_TOD: out.put("TOD#"); RtlFmtTimeOfDay(value, out); return true;
    case RTL_DT: out.put("DT#"); RtlFmtDateAndTime(value, out); return true;
    default: return false;
    }
}

// Value of a text for the codes with a literal form of their own.
bool parseSpecial(const std::string& s, uint32_t code, uint32_t& value)
{
    switch (code) {
    case RTL_BOOL: value = equalsNoCase(s, "true") ? 1 : 0; return true;
    case RTL_REAL: value = RtlParseRealBits(s.c_str()); return true;
    case RTL_TIME: value = RtlParseTime(s.c_str()); return true;
    case RTL_DATE: value = RtlParseDate(s.c_str()); return true;
    case RTL_TOD: value = RtlParseTimeOfDay(s.c_str()); return true;
    case RTL_DT: value = RtlParseDateAndTime(s.c_str()); return true;
    default: return false;
    }
}

} // namespace

void RtlSimpleToString(uint32_t value, uint32_t code, char* buf, size_t cap)
{
    RtlOut out(buf, cap);
    if (formatSpecial(value, code, out))
        return;
    if (isSignedCode(code))
        putSigned(out, static_cast<int32_t>(value));
    else
        out.putUnsigned(value);
}

void RtlSimpleToString64(uint64_t value, uint32_t code, char* buf, size_t cap)
{
    RtlOut out(buf, cap);
    if (formatSpecial(static_cast<uint32_t>(value), code, out))
        return;
    if (isSignedCode(code))
        putSigned(out, static_cast<int64_t>(value));
    else
        out.putUnsigned(value);
}

uint32_t RtlStringToSimple(const char* text, uint32_t code)
{
    return static_cast<uint32_t>(RtlStringToSimple64(text, code));
}

uint64_t RtlStringToSimple64(const char* text, uint32_t code)
{
    if (!text) {
        RTL_CHECK_WARN("string_to_simple", (NULL != pcStr));
        return 0;
    }
    const std::string s = trimmed(text);
    if (s.empty())
        return 0;
    uint32_t special = 0;
    if (parseSpecial(s, code, special))
        return special;
    if (!isSignedCode(code) && !isUnsignedCode(code))
        return 0;
    uint64_t v = 0;
    if (!parseInteger(s, isSignedCode(code), v))
        return 0;
    return v;
}

// ---- REAL bits in integer arithmetic ------------------------------------------------------

void RtlFmtRealBits(uint32_t bits, RtlOut& out)
{
    if ((bits & 0x7FFFFFFFu) == 0) {
        out.put(bits ? "-0" : "0");
        return;
    }
    const bool negative = bits >> 31;
    const uint32_t exp = (bits >> 23) & 0xFF;
    if (exp == 0xFF) {
        // No number: the digit loop below would print a huge value.
        out.put((bits & 0x7FFFFF) ? "nan" : negative ? "-inf" : "inf");
        return;
    }
    uint32_t m = bits & 0x7FFFFF;
    int be; // value = m * 2^be
    if (exp) {
        m |= 0x800000;
        be = int(exp) - 150;
    } else
        be = -149;
    int e = 0; // value = m * 2^be * 10^e
    // (m + 5) / 10 without the carry out of 32 bits.
    auto tenth = [](uint32_t v) { return v / 10 + (v % 10 >= 5 ? 1 : 0); };
    while (be > 0) {
        if (m >= 0x80000000u) {
            m = tenth(m);
            ++e;
        } else {
            m <<= 1;
            --be;
        }
    }
    while (be < 0) {
        if (m < 429496729u) {
            m *= 10;
            --e;
        } else {
            m >>= 1;
            ++be;
        }
    }
    while (m > 999999) {
        m = tenth(m);
        ++e;
    }
    char d[7];
    std::snprintf(d, sizeof d, "%06u", m);
    if (negative)
        out.put('-');
    if (e > 0 || e < -5) {
        out.put(d[0]);
        out.put('.');
        out.put(d + 1);
        out.put('e');
        const int x = e + 5;
        if (x < 0)
            out.put('-');
        out.putUnsigned(static_cast<uint64_t>(x < 0 ? -x : x), 2);
    } else {
        const int k = -e;
        out.put(d, size_t(6 - k));
        out.put('.');
        out.put(d + 6 - k);
    }
}

uint32_t RtlParseRealBits(const char* text)
{
    const char* p = text;
    uint32_t sign = 0;
    if (*p == '-') {
        sign = 0x80000000u;
        ++p;
    }
    uint32_t m = 0;
    int e10 = 0;
    int digits = 0;
    bool any = false;
    // At most 16 digits count. A digit that would carry the mantissa past 32
    // bits is not added; an integer-part digit then raises the exponent.
    auto take = [&](char c, bool fraction) {
        any = true;
        if (digits >= 16)
            return;
        ++digits;
        const uint32_t d = uint32_t(c - '0');
        if (m <= (0xFFFFFFFFu - d) / 10) {
            m = m * 10 + d;
            if (fraction)
                --e10;
        } else if (!fraction)
            ++e10;
    };
    for (; isDigit(*p); ++p)
        take(*p, false);
    if (*p == '.') {
        ++p;
        for (; isDigit(*p); ++p)
            take(*p, true);
    }
    if (!any)
        return 0;
    if (*p == 'e' || *p == 'E') {
        long x = 0;
        if (!readExponent(p, 3, x))
            return 0;
        e10 += int(x);
    }
    if (*p)
        return 0;
    if (m == 0)
        return 0;
    int e2 = 0;
    for (; e10 > 0; --e10) {
        while (m > 429496729u) {
            m >>= 1;
            ++e2;
        }
        m *= 10;
    }
    for (; e10 < 0; ++e10) {
        while (m < 0x7FFFFFFFu) {
            m <<= 1;
            --e2;
        }
        m /= 10;
    }
    while (m > 0xFFFFFF) {
        m >>= 1;
        ++e2;
    }
    while (m < 0x800000) {
        m <<= 1;
        --e2;
    }
    const int field = e2 + 23 + 127;
    if (field >= 255)
        return sign | 0x7F800000u; // beyond REAL: infinity, never a wrapped exponent
    if (field <= 0)
        return 0;
    return sign | (m & 0x7FFFFF) | (uint32_t(field) << 23);
}

// ---- REAL and LREAL in double precision ----------------------------------------------------------

namespace {

constexpr double kMinReal = 1.1754939304327482e-38;
constexpr double kMinLreal = 2.2250738585072e-308;

// Up to 15 significant digits of a positive finite value and the decimal
// exponent of the first one (rounded at the fifteenth digit).
int iPowerExp(double m, char digits[16])
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", m);
    int k = 0;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (isDigit(*p) && k < 15)
            digits[k++] = *p;
    while (k < 15)
        digits[k++] = '0';
    digits[15] = 0;
    const char* e = std::strchr(buf, 'e');
    return e ? std::atoi(e + 1) : 0;
}

// Fraction digits from position `from` until `precision` digits are written in
// all; a run of zeros that reaches the end or is at least as long as the
// precision left ends the text. The '.' comes before the first digit written
// unless the caller wrote it already.
void RtlFmtFraction(RtlOut& out, const char* digits, int from, int written, int precision, bool dotWritten)
{
    for (int i = from; i < 15 && written < precision; ++i) {
        if (digits[i] == '0') {
            int run = 0;
            while (i + run < 15 && digits[i + run] == '0')
                ++run;
            if (i + run >= 15 || run >= precision - written)
                return;
        }
        if (!dotWritten) {
            out.put('.');
            dotWritten = true;
        }
        out.put(digits[i]);
        ++written;
    }
}

// The digits in fixed form when 0 <= E < fixedBelow, else one digit and an
// exponent; `dot` writes the '.' after the leading digits in any case.
void putDecimal(RtlOut& out, const char* digits, int E, int precision, int fixedBelow, bool dot)
{
    const bool fixed = E >= 0 && E < fixedBelow;
    const int lead = fixed ? E + 1 : 1;
    out.put(digits, size_t(lead));
    if (dot)
        out.put('.');
    RtlFmtFraction(out, digits, lead, lead, precision, dot);
    if (!fixed) {
        out.put('e');
        if (E < 0)
            out.put('-');
        out.putUnsigned(static_cast<uint64_t>(E < 0 ? -E : E));
    }
}

bool putNonFinite(double x, RtlOut& out)
{
    if (std::isnan(x))
        out.put("nan");
    else if (std::isinf(x))
        out.put(x < 0 ? "-inf" : "inf");
    else
        return false;
    return true;
}

} // namespace

double RtlStringToReal(const char* text, uint32_t code)
{
    if (!text)
        return 0;
    const std::string s = trimmed(text);
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    double v = 0;
    bool any = false;
    for (; isDigit(*p); ++p, any = true)
        v = v * 10 + (*p - '0');
    if (*p == '.') {
        ++p;
        double scale = 0.1;
        for (; isDigit(*p); ++p, any = true) {
            v += (*p - '0') * scale;
            scale *= 0.1;
        }
    }
    if (!any)
        return 0;
    if (*p == 'e' || *p == 'E') {
        long x = 0;
        if (!readExponent(p, INT_MAX, x))
            return 0;
        // Repeated steps by ten; beyond infinity or zero nothing changes.
        for (long i = 0; i < std::labs(x) && v != 0 && !std::isinf(v); ++i)
            v = x < 0 ? v / 10 : v * 10;
    }
    if (*p)
        return 0;
    if (std::fabs(v) < (code == RTL_REAL ? kMinReal : kMinLreal))
        return 0;
    return negative ? -v : v;
}

void RtlRealToString(double x, uint32_t code, char* buf, size_t cap)
{
    RtlOut out(buf, cap);
    if (putNonFinite(x, out))
        return;
    const int precision = code == RTL_REAL ? 7 : 15;
    if (std::fabs(x) < (code == RTL_REAL ? kMinReal : kMinLreal)) {
        out.put("0.0");
        return;
    }
    if (code == RTL_REAL) {
        // Half a unit of the eighth significant digit away from zero.
        const int q = static_cast<int>(std::trunc(std::log10(std::fabs(x))));
        const double scale = std::pow(10.0, 7 - q);
        const double moved = (x * scale + (x >= 0 ? 0.5 : -0.5)) / scale;
        if (std::isfinite(moved))
            x = moved;
    }
    if (x < 0)
        out.put('-');
    char d[16];
    const int E = iPowerExp(std::fabs(x), d);
    putDecimal(out, d, E, precision, precision, false);
}

void RtlFloatToString(float f, char* buf, size_t cap)
{
    RtlOut out(buf, cap);
    double x = f;
    if (putNonFinite(x, out))
        return;
    if (x != 0) {
        // Seven significant digits.
        const int q = static_cast<int>(std::trunc(std::log10(std::fabs(x))));
        const double scale = std::pow(10.0, 6 - q);
        const double r = std::trunc(x * scale + (x >= 0 ? 0.5 : -0.5)) / scale;
        if (std::isfinite(r))
            x = r;
    }
    if (x == 0) {
        out.put("0.0");
        return;
    }
    if (x < 0)
        out.put('-');
    char d[16];
    const int E = iPowerExp(std::fabs(x), d);
    putDecimal(out, d, E, 15, 14, true);
}
