// REAL helpers, rounding conversions, integer division and LIMIT.
#include "RtlInternal.h"

#include <cmath>
#include <limits>

int64_t RtlTruncToI64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

namespace {

// x + 0.5 (x - 0.5 below zero), rounded to REAL: so 0.49999997 gives 1, as the
// controller's conversion does.
float roundAway(float x)
{
    return x < 0 ? x - 0.5f : x + 0.5f;
}

} // namespace

int32_t RtlRealToLong(float x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(RtlTruncToI64(roundAway(x))));
}

uint32_t RtlRealToDword(float x)
{
    return static_cast<uint32_t>(RtlTruncToI64(roundAway(x)));
}

uint32_t RtlFloatToDword(float x)
{
    return static_cast<uint32_t>(RtlTruncToI64(x + 0.5f));
}

int32_t RtlRealTrunc(float x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(RtlTruncToI64(x)));
}

float RtlFloatPow(float x, int32_t n)
{
    float r = 1.0f;
    const bool inverse = n < 0;
    uint32_t count = inverse ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    for (uint32_t i = 0; i < count; ++i) {
        r = inverse ? r / x : r * x;
        // Once the product is 0, infinite or NaN, or x is +-1, further steps
        // cannot change it (apart from the sign for -1): stop early.
        if (r == 0.0f || std::isinf(r) || std::isnan(r))
            break;
        if (x == 1.0f)
            break;
        if (x == -1.0f) {
            if ((count - i - 1) % 2)
                r = -r;
            break;
        }
    }
    return r;
}

int32_t RtlSignedDiv(int32_t a, int32_t b)
{
    if (b == -1)
        return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

int32_t RtlSignedMod(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

uint32_t RtlUnsignedMod(uint32_t a, uint32_t b)
{
    return b ? a % b : 0;
}

int16_t RtlLimit(int16_t mn, int16_t in, int16_t mx)
{
    const int16_t lower = in > mn ? in : mn;
    return mx < lower ? mx : lower;
}
