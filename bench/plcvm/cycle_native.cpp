// Native reference of cycle.pasm: the same statements on the same block.
// Built with -fno-tree-vectorize: the VM runs scalar code, so the reference
// measures scalar native code, not the vectoriser.
#include "CycleData.h"

#include "RtsLib.h"

#include <cstring>

namespace plcbench {

void initBlock(CycleData& d)
{
    std::memset(&d, 0, sizeof d);
    d.k = 0.5f;
    for (int i = 0; i < 1000; ++i)
        d.a[i] = float(i % 17) * 0.25f;
    for (TonInstance& t : d.ton)
        t.pt = 3;
    for (CtuInstance& c : d.ctu)
        c.pv = 10;
    std::strcpy(d.s1, "Vireoplan");
    std::strcpy(d.s2, "-cycle-text");
}

void nativePartA(CycleData* d)
{
    for (d->i = 1; d->i <= 2000; ++d->i) {
        d->acc = d->acc + d->i * 3 - d->acc / 7 % 13;
        if (d->acc > 1000000)
            d->acc = 0;
    }
}

void nativePartB(CycleData* d)
{
    for (d->i = 0; d->i <= 999; ++d->i) {
        d->y = d->y * 0.999f + d->a[d->i] * d->k;
        d->a[d->i] = d->y;
    }
}

void nativePartC(CycleData* d, uint32_t now)
{
    for (d->j = 0; d->j <= 99; ++d->j) {
        const uint32_t t = d->cycle + uint32_t(d->j);
        d->ton[d->j].in = (t & 4) != 0;
        RtlTon(reinterpret_cast<uint8_t*>(&d->ton[d->j]), now);
        d->ctu[d->j].cu = t & 1;
        RtlCtu(reinterpret_cast<uint8_t*>(&d->ctu[d->j]));
    }
}

void nativePartD(CycleData* d, NativeRing& ring)
{
    for (d->j = 0; d->j <= 99; ++d->j) {
        char* r = ring.buf[ring.index = (ring.index + 1) % 5];
        RtlConcat(r, d->s1, d->s2);
        // s := result, cut to the 80 characters of s.
        size_t n = strnlen(r, 80);
        std::memcpy(d->s, r, n);
        d->s[n] = 0;
        const int16_t len = RtlLen(d->s);
        d->lenSum += uint32_t(len);
        if (len != 20)
            ++d->errors;
    }
}

void nativeCycle(CycleData* d, uint32_t now, NativeRing& ring)
{
    ++d->cycle;
    nativePartA(d);
    nativePartB(d);
    nativePartC(d, now);
    nativePartD(d, ring);
}

} // namespace plcbench
