// String functions. The IEC set writes results of up to 511 characters into a
// result buffer; the system set works on texts of at most 128 characters and
// writes into the caller's buffer of 129 bytes. Every read stops at the end
// of the text it was given, whatever the positions and counts say.
#include "RtlInternal.h"

#include "RtsLog.h"

#include <algorithm>

namespace {

constexpr size_t kIecMax = kRtlRingText - 1;

// Characters [from, from + count) of s (0-based), clipped to s.
void putRange(RtlOut& out, const char* s, size_t len, long from, long count)
{
    if (from < 0) {
        count += from;
        from = 0;
    }
    if (count <= 0 || size_t(from) >= len)
        return;
    const size_t n = std::min(size_t(count), len - size_t(from));
    out.put(s + from, n);
}

// Length of s, or max + 1 when it is longer than max: never reads further.
size_t boundedLen(const char* s, size_t max)
{
    return strnlen(s, max + 1);
}

// Position and length normalisation of DELETE, REPLACE and their system forms
// (1-based p, n characters, L the text's length). DELETE does not move the
// start for a negative n.
void normalise(long& n, long& p, long L, bool moveNegative)
{
    if (moveNegative && n < 0) {
        p += n;
        n = -n;
    }
    if (p < 1) {
        n = n + p - 1;
        p = 1;
    }
    if (L < p + n)
        n = L - p + 1;
}

} // namespace

// ---- IEC set ------------------------------------------------------------------------------

void RtlConcat(char* out, const char* s1, const char* s2)
{
    RtlOut o(out, kRtlRingText);
    o.put(s1, kIecMax);
    o.put(s2, kIecMax);
}

int16_t RtlLen(const char* s)
{
    return s ? static_cast<int16_t>(std::strlen(s)) : 0;
}

void RtlLeft(char* out, const char* s, int16_t n)
{
    RtlOut o(out, kRtlRingText);
    if (n >= 0)
        putRange(o, s, std::strlen(s), 0, n);
}

void RtlRight(char* out, const char* s, int16_t n)
{
    RtlOut o(out, kRtlRingText);
    if (n < 0)
        return;
    const size_t L = std::strlen(s);
    const size_t k = std::min(size_t(n), L);
    o.put(s + L - k, k);
}

void RtlMid(char* out, const char* s, int16_t n, int16_t p)
{
    RtlOut o(out, kRtlRingText);
    const long L = long(std::strlen(s));
    if (p > 0 && n > 0 && long(n) + p > 1 && L >= p)
        putRange(o, s, size_t(L), p - 1, n);
}

void RtlInsert(char* out, const char* s1, const char* s2, int16_t p)
{
    RtlOut o(out, kRtlRingText);
    const size_t L = std::strlen(s1);
    if (p < 0)
        return; // nothing copied: empty
    putRange(o, s1, L, 0, p);
    if (size_t(p) <= L) {
        o.put(s2, kIecMax);
        o.put(s1 + p, kIecMax);
    }
}

void RtlDelete(char* out, const char* s, int16_t n16, int16_t p16)
{
    RtlOut o(out, kRtlRingText);
    const long L = long(std::strlen(s));
    long n = n16, p = p16;
    if (p >= 512 || n <= 0) {
        o.put(s, kIecMax);
        return;
    }
    putRange(o, s, size_t(L), 0, p - 1);
    normalise(n, p, L, false);
    if (p <= L && n > 0)
        putRange(o, s, size_t(L), p - 1 + n, L);
}

void RtlReplace(char* out, const char* s1, const char* s2, int16_t n16, int16_t p16)
{
    RtlOut o(out, kRtlRingText);
    const long L = long(std::strlen(s1));
    long n = n16, p = p16;
    normalise(n, p, L, true);
    putRange(o, s1, size_t(L), 0, p - 1);
    if (n >= 0) {
        o.put(s2, kIecMax);
        putRange(o, s1, size_t(L), p - 1 + n, L);
    }
}

int16_t RtlFind(const char* s1, const char* s2)
{
    const char* hit = std::strstr(s1, s2);
    return hit ? static_cast<int16_t>(hit - s1 + 1) : 0;
}

// ---- System set ---------------------------------------------------------------------------

namespace {

// Argument checks of the system set: one text (pcStr) or two (pcStr1,
// pcStr2), then the result buffer (pcResult).
bool checkTexts(const char* fun, const char* s1, const char* s2, bool two)
{
    if (!s1) {
        if (two)
            RTL_CHECK_WARN(fun, (NULL != pcStr1));
        else
            RTL_CHECK_WARN(fun, (NULL != pcStr));
        return false;
    }
    if (two && !s2) {
        RTL_CHECK_WARN(fun, (NULL != pcStr2));
        return false;
    }
    return true;
}

bool checkArgs(const char* fun, const char* s1, const char* s2, const char* dst, bool two)
{
    if (!checkTexts(fun, s1, s2, two))
        return false;
    if (!dst) {
        RTL_CHECK_WARN(fun, (NULL != pcResult));
        return false;
    }
    return true;
}

struct SysOut : RtlOut {
    explicit SysOut(char* dst) : RtlOut(dst, kRtlSysStrMax + 1) {}
};

// The text's length and the normalised range of STR_DELETE and STR_REPLACE;
// false for an empty text or one above 128 characters.
struct SysRange {
    size_t len;
    long L, n, p;
};

bool sysRange(const char* s, int16_t n, int16_t p, SysRange& r)
{
    r.len = boundedLen(s, kRtlSysStrMax);
    if (r.len == 0 || r.len > kRtlSysStrMax)
        return false;
    r.L = long(r.len);
    r.n = n;
    r.p = p;
    normalise(r.n, r.p, r.L, true);
    return true;
}

} // namespace

uint32_t SysLibStrMemCpy(char* dst, const char* src, uint32_t n)
{
    if (!dst) {
        RTL_CHECK_WARN(__func__, (NULL != pcDst));
        return 0;
    }
    if (!src) {
        RTL_CHECK_WARN(__func__, (NULL != pcSrc));
        return 0;
    }
    // n bytes and a NUL; a shorter source is not read past its end: the rest
    // of the n bytes is filled with zeros.
    const size_t len = std::min<size_t>(std::strlen(src), n);
    std::memcpy(dst, src, len);
    std::memset(dst + len, 0, size_t(n) - len + 1);
    return n;
}

int32_t SysLibStrCmp(const char* a, const char* b)
{
    if (!checkTexts(__func__, a, b, true))
        return 0;
    const int r = std::strcmp(a, b); // compares as unsigned char
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

uint32_t SysLibStrLen(const char* s)
{
    if (!checkTexts(__func__, s, nullptr, false))
        return 0;
    return uint32_t(std::min(boundedLen(s, kRtlSysStrMax), kRtlSysStrMax));
}

namespace {

// The first (left) or last min(n, L) characters; fails without writing.
bool sysEnd(const char* fun, const char* s, int16_t n, char* dst, bool left)
{
    if (!checkArgs(fun, s, nullptr, dst, false))
        return false;
    const size_t L = boundedLen(s, kRtlSysStrMax);
    if (n <= 0 || L > kRtlSysStrMax)
        return false;
    SysOut o(dst);
    const size_t k = std::min(size_t(n), L);
    o.put(left ? s : s + L - k, k);
    return true;
}

} // namespace

bool SysLibStrLeft(const char* s, int16_t n, char* dst) { return sysEnd(__func__, s, n, dst, true); }
bool SysLibStrRight(const char* s, int16_t n, char* dst) { return sysEnd(__func__, s, n, dst, false); }

bool SysLibStrConcat(const char* s1, const char* s2, char* dst)
{
    if (!checkArgs(__func__, s1, s2, dst, true))
        return false;
    const size_t L1 = boundedLen(s1, kRtlSysStrMax), L2 = boundedLen(s2, kRtlSysStrMax);
    SysOut o(dst);
    if (L1 + L2 < 1 || L1 + L2 > kRtlSysStrMax)
        return false;
    o.put(s1, L1);
    o.put(s2, L2);
    return true;
}

bool SysLibStrDelete(const char* s, int16_t n16, int16_t p16, char* dst)
{
    if (!checkArgs(__func__, s, nullptr, dst, false))
        return false;
    SysOut o(dst);
    SysRange r;
    if (!sysRange(s, n16, p16, r))
        return false;
    if (r.L < r.p || r.n < 1) {
        o.put(s, r.len);
        return true;
    }
    putRange(o, s, r.len, 0, r.p - 1);
    putRange(o, s, r.len, r.p - 1 + r.n, r.L);
    return true;
}

bool SysLibStrInsert(const char* s1, const char* s2, int16_t p, char* dst)
{
    if (!checkArgs(__func__, s1, s2, dst, true))
        return false;
    const size_t L1 = boundedLen(s1, kRtlSysStrMax), L2 = boundedLen(s2, kRtlSysStrMax);
    SysOut o(dst);
    if (L1 + L2 < 1 || L1 + L2 > kRtlSysStrMax)
        return false;
    if (p < 0 || size_t(p) > L1) {
        o.put(s1, L1);
        return false;
    }
    o.put(s1, size_t(p));
    o.put(s2, L2);
    o.put(s1 + p, L1 - size_t(p));
    return true;
}

bool SysLibStrMid(const char* s, int16_t n, int16_t p, char* dst)
{
    if (!checkArgs(__func__, s, nullptr, dst, false))
        return false;
    const size_t len = boundedLen(s, kRtlSysStrMax);
    SysOut o(dst);
    const long L = long(len);
    if (n <= 0 || p <= 0 || len == 0 || len > kRtlSysStrMax || p - 1 > L)
        return false;
    putRange(o, s, len, p - 1, std::min<long>(n, L - p + 1));
    return true;
}

bool SysLibStrReplace(const char* s1, const char* s2, int16_t n16, int16_t p16, char* dst)
{
    if (!checkArgs(__func__, s1, s2, dst, true))
        return false;
    SysOut o(dst);
    SysRange r;
    if (!sysRange(s1, n16, p16, r))
        return false;
    if (r.n < 0) {
        o.put(s1, r.len);
        return true;
    }
    // The writer stops at 128 characters: s2 as far as it fits, then the tail.
    putRange(o, s1, r.len, 0, r.p - 1);
    o.put(s2, kRtlSysStrMax);
    putRange(o, s1, r.len, r.p - 1 + r.n, r.L);
    return true;
}

uint16_t SysLibStrFind(const char* s1, const char* s2)
{
    if (!checkTexts(__func__, s1, s2, true))
        return 0;
    if (!*s1 || !*s2)
        return 0;
    const char* hit = std::strstr(s1, s2);
    return hit ? static_cast<uint16_t>(hit - s1 + 1) : 0;
}

void RtlWarn(unsigned line, const char* fun, const char* cond)
{
    RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: %s failed.\n", line, fun, cond);
}
