// Standard function blocks on their instances. The offsets are the fixed
// instance layouts the compiler uses for these blocks; inputs are bytes that
// count as true when not 0, outputs are written as 0 or 1.
#include "RtlInternal.h"

#include <cstring>

namespace {

inline bool on(const uint8_t* p, size_t off) { return p[off] != 0; }
inline void set(uint8_t* p, size_t off, bool v) { p[off] = v ? 1 : 0; }

inline int16_t getI16(const uint8_t* p, size_t off) { return static_cast<int16_t>(RtlGetU16(p, off)); }
inline void putI16(uint8_t* p, size_t off, int16_t v) { RtlPutU16(p, off, static_cast<uint16_t>(v)); }
inline int32_t getI32(const uint8_t* p, size_t off) { return static_cast<int32_t>(RtlGetU32(p, off)); }
inline void putI32(uint8_t* p, size_t off, int32_t v) { RtlPutU32(p, off, static_cast<uint32_t>(v)); }

// Counter value types: 16-bit, DINT and UDINT forms share the logic.
struct Int16Counter {
    using V = int16_t;
    static V get(const uint8_t* p, size_t o) { return getI16(p, o); }
    static void put(uint8_t* p, size_t o, V v) { putI16(p, o, v); }
    static constexpr V kMin = -32768, kMax = 32767;
    static bool atZero(V v) { return v <= 0; }
};
struct DintCounter {
    using V = int32_t;
    static V get(const uint8_t* p, size_t o) { return getI32(p, o); }
    static void put(uint8_t* p, size_t o, V v) { putI32(p, o, v); }
    static constexpr V kMin = INT32_MIN, kMax = INT32_MAX;
    static bool atZero(V v) { return v <= 0; }
};
struct UdintCounter {
    using V = uint32_t;
    static V get(const uint8_t* p, size_t o) { return RtlGetU32(p, o); }
    static void put(uint8_t* p, size_t o, V v) { RtlPutU32(p, o, v); }
    static constexpr V kMin = 0, kMax = 0xFFFFFFFFu;
    static bool atZero(V v) { return v == 0; }
};

// Offsets of the down and up counters: 0 edge memory, 1 CD/CU, 2 LOAD/RESET.
struct CtOffsets {
    size_t pv, q, cv;
};
constexpr CtOffsets kCt16{4, 6, 8};
constexpr CtOffsets kCt32{4, 8, 12};

template <class C>
void ctd(uint8_t* p, const CtOffsets& o)
{
    typename C::V cv = C::get(p, o.cv);
    if (on(p, 2))
        cv = C::get(p, o.pv);
    else if (on(p, 1) && !on(p, 0) && cv > C::kMin)
        --cv;
    C::put(p, o.cv, cv);
    set(p, o.q, C::atZero(cv));
    p[0] = p[1];
}

template <class C>
void ctu(uint8_t* p, const CtOffsets& o)
{
    typename C::V cv = C::get(p, o.cv);
    if (on(p, 2))
        cv = 0;
    else if (on(p, 1) && !on(p, 0) && cv < C::kMax)
        ++cv;
    C::put(p, o.cv, cv);
    set(p, o.q, cv >= C::get(p, o.pv));
    p[0] = p[1];
}

// Up-down counters: 0 CU memory, 1 CD memory, 2 CU, 3 CD, 4 RESET, 5 LOAD.
struct CtudOffsets {
    size_t pv, qu, qd, cv;
};
constexpr CtudOffsets kCtud16{6, 8, 9, 10};
constexpr CtudOffsets kCtud32{8, 12, 13, 16};

template <class C>
void ctud(uint8_t* p, const CtudOffsets& o)
{
    typename C::V cv = C::get(p, o.cv);
    if (on(p, 4))
        cv = 0;
    else if (on(p, 5))
        cv = C::get(p, o.pv);
    else {
        if (on(p, 2) && !on(p, 0) && cv < C::kMax)
            ++cv;
        if (on(p, 3) && !on(p, 1) && cv > C::kMin)
            --cv;
    }
    C::put(p, o.cv, cv);
    set(p, o.qu, cv >= C::get(p, o.pv));
    set(p, o.qd, C::atZero(cv));
    p[0] = p[2];
    p[1] = p[3];
}

} // namespace

void RtlCtd(uint8_t* p) { ctd<Int16Counter>(p, kCt16); }
void RtlCtdDint(uint8_t* p) { ctd<DintCounter>(p, kCt32); }
void RtlCtdUdint(uint8_t* p) { ctd<UdintCounter>(p, kCt32); }
void RtlCtu(uint8_t* p) { ctu<Int16Counter>(p, kCt16); }
void RtlCtuDint(uint8_t* p) { ctu<DintCounter>(p, kCt32); }
void RtlCtuUdint(uint8_t* p) { ctu<UdintCounter>(p, kCt32); }
void RtlCtud(uint8_t* p) { ctud<Int16Counter>(p, kCtud16); }
void RtlCtudDint(uint8_t* p) { ctud<DintCounter>(p, kCtud32); }
void RtlCtudUdint(uint8_t* p) { ctud<UdintCounter>(p, kCtud32); }

// 0 memory, 1 CLK, 2 Q.
void RtlRTrig(uint8_t* p)
{
    set(p, 2, on(p, 1) && !on(p, 0));
    set(p, 0, on(p, 1));
}

// The memory holds NOT CLK of the previous call.
void RtlFTrig(uint8_t* p)
{
    set(p, 2, !on(p, 1) && !on(p, 0));
    set(p, 0, !on(p, 1));
}

// RS: 0 SET, 1 RESET1, 2 Q1. SR: 0 SET1, 1 RESET, 2 Q1.
void RtlRs(uint8_t* p) { set(p, 2, !on(p, 1) && (on(p, 0) || on(p, 2))); }
void RtlSr(uint8_t* p) { set(p, 2, on(p, 0) || (!on(p, 1) && on(p, 2))); }

// 0 X, 1 CLAIM, 2 RELEASE, 3 BUSY.
void RtlSema(uint8_t* p)
{
    set(p, 3, on(p, 0));
    if (on(p, 1))
        set(p, 0, true);
    else if (on(p, 2)) {
        set(p, 3, false);
        set(p, 0, false);
    }
}

// TON and TOF: 0 IN memory, 4 start, 8 IN, 12 PT, 16 Q, 20 ET. The delay
// runs while IN is true (TON) or false (TOF) and ends with Q true (TON) or
// false (TOF).
namespace {

void delayTimer(uint8_t* p, uint32_t now, bool onDelay)
{
    const bool in = on(p, 8);
    const bool active = in == onDelay;
    const bool wasActive = on(p, 0) == onDelay;
    const uint32_t pt = RtlGetU32(p, 12);
    if (active && !wasActive) {
        RtlPutU32(p, 4, now);
        if (pt == 0) {
            // TON: Q at once; TOF: Q falls on the next call.
            set(p, 16, true);
            RtlPutU32(p, 20, pt);
            set(p, 0, in);
            return;
        }
    }
    if (!active) {
        set(p, 16, !onDelay);
        RtlPutU32(p, 20, 0);
    } else if (on(p, 16) != onDelay) {
        uint32_t et = now - RtlGetU32(p, 4);
        if (et >= pt) {
            set(p, 16, onDelay);
            et = pt;
        }
        RtlPutU32(p, 20, et);
    }
    set(p, 0, in);
}

} // namespace

void RtlTon(uint8_t* p, uint32_t now) { delayTimer(p, now, true); }
void RtlTof(uint8_t* p, uint32_t now) { delayTimer(p, now, false); }

// TP: 0 start, 4 IN, 8 PT, 12 Q, 16 ET. A pulse starts only from ET = 0, so
// IN must have been false after a pulse before the next one.
void RtlTp(uint8_t* p, uint32_t now)
{
    const bool in = on(p, 4);
    const uint32_t pt = RtlGetU32(p, 8);
    if (on(p, 12)) {
        const uint32_t et = now - RtlGetU32(p, 0);
        if (et >= pt) {
            set(p, 12, false);
            RtlPutU32(p, 16, in ? pt : 0);
        } else
            RtlPutU32(p, 16, et);
    } else if (!in) {
        RtlPutU32(p, 16, 0);
    } else if (RtlGetU32(p, 16) == 0) {
        RtlPutU32(p, 0, now);
        set(p, 12, pt != 0);
        RtlPutU32(p, 16, 0);
    }
}

// TONR: 0 start, 4 IN memory, 8 accumulated, 12 IN, 16 PT, 20 RESET, 21 Q, 24 ET.
void RtlTonr(uint8_t* p, uint32_t now)
{
    if (on(p, 20)) {
        RtlPutU32(p, 24, 0);
        set(p, 21, false);
        RtlPutU32(p, 0, 0);
        set(p, 4, false);
        RtlPutU32(p, 8, 0);
        return;
    }
    const bool in = on(p, 12);
    const uint32_t pt = RtlGetU32(p, 16);
    if (in && !on(p, 4)) {
        RtlPutU32(p, 0, now);
        set(p, 4, true);
        if (pt == 0) {
            set(p, 21, true);
            RtlPutU32(p, 24, pt);
        }
    }
    if (on(p, 21))
        return; // stays true until RESET
    if (in) {
        uint32_t et = RtlGetU32(p, 8) + (now - RtlGetU32(p, 0));
        if (et >= pt) {
            set(p, 21, true);
            et = pt;
        }
        RtlPutU32(p, 24, et);
    } else {
        RtlPutU32(p, 8, RtlGetU32(p, 24));
        set(p, 4, false);
    }
}

// RTC: 0 EN memory, 4 offset, 8 EN, 12 PDT, 16 Q, 20 CDT (seconds).
void RtlRtc(uint8_t* p, uint32_t clockMs)
{
    const uint32_t secs = clockMs / 1000;
    const bool en = on(p, 8);
    if (en) {
        if (!on(p, 0)) {
            set(p, 16, true);
            RtlPutU32(p, 4, secs - RtlGetU32(p, 12));
            RtlPutU32(p, 20, RtlGetU32(p, 12));
        } else
            RtlPutU32(p, 20, secs - RtlGetU32(p, 4));
    } else {
        set(p, 16, false);
        RtlPutU32(p, 20, 0);
    }
    set(p, 0, en);
}

// ---- Initialisation entries ---------------------------------------------------------------

void RtlCtuInit(uint8_t* p)
{
    p[0] = p[1] = p[2] = p[6] = 0;
    RtlPutU16(p, 4, 0);
    RtlPutU16(p, 8, 0);
}

void RtlCtudInit(uint8_t* p) { std::memset(p, 0, 12); }
void RtlRTrigInit(uint8_t* p) { std::memset(p, 0, 3); }

void RtlFTrigInit(uint8_t* p)
{
    p[0] = 1;
    p[1] = 1;
    p[2] = 0;
}

void RtlRsInit(uint8_t* p) { std::memset(p, 0, 3); }
void RtlSemaInit(uint8_t* p) { std::memset(p, 0, 4); }
void RtlTonInit(uint8_t* p) { std::memset(p, 0, 24); }
void RtlTpInit(uint8_t* p) { std::memset(p, 0, 20); }
void RtlTonrInit(uint8_t* p) { std::memset(p, 0, 28); }

void RtlRtcInit(uint8_t* p, uint32_t clockMs)
{
    std::memset(p, 0, 24);
    RtlPutU32(p, 12, clockMs / 1000);
}
