// Native thunks of the run-time library and their binding by row name. The
// VM has translated and checked every text, buffer and instance pointer
// before a thunk runs; a thunk reaches any further VM memory (the context's
// string ring, a STRMEMCPY destination) only through NativeCall::bytes.
#include "RtlInternal.h"

#include "RtsLog.h"
#include "SysOs.h"

#include "plcvm/vm/Vm.h"

#include <atomic>
#include <cmath>

using plc::vm::NativeCall;

namespace {

std::atomic<uint32_t (*)()> g_clock{nullptr};

uint64_t f32(float f) { return NativeCall::fromF32(f); }
uint64_t f64(double d) { return NativeCall::fromF64(d); }
uint64_t u32(uint32_t v) { return v; }
uint64_t i32(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// A missing text of the IEC set reads as the empty text.
const char* text(NativeCall& c, int i) { return c.text(i) ? c.text(i) : ""; }

// The calling task's tick count; outside a task the time is 0.
uint32_t taskNow(const plc::vm::VmContext& ctx)
{
    return ctx.slot() < plc::vm::kTaskSlots ? ctx.tickCount.load(std::memory_order_relaxed) : 0;
}
uint32_t taskNow(NativeCall& c) { return taskNow(c.ctx); }

// Instance pointer of a block; a null instance is an access violation, as a
// null dereference in program code is.
uint8_t* inst(NativeCall& c)
{
    uint8_t* p = c.ptr(0);
    if (!p)
        c.fault(plc::vm::FaultAccessViolation);
    return p;
}

// A text result in the next buffer of the calling context's ring. The text is
// made in a buffer of its own first, so an argument that lies in the ring
// buffer being reused is read whole before it is overwritten.
template <class Make>
uint64_t ringText(NativeCall& c, Make&& make)
{
    char tmp[kRtlRingText];
    make(tmp);
    const uint32_t vm = c.ctx.nextRingBuffer();
    uint8_t* host = c.bytes(vm, kRtlRingText, plc::vm::AccWrite);
    if (!host)
        return 0;
    std::memcpy(host, tmp, std::strlen(tmp) + 1);
    return vm;
}

// ---- arithmetic ------------------------------------------------------------------------

uint64_t realAdd(NativeCall& c) { return f32(float(double(c.f32(0)) + double(c.f32(1)))); }
uint64_t realSub(NativeCall& c) { return f32(float(double(c.f32(0)) - double(c.f32(1)))); }
uint64_t realMul(NativeCall& c) { return f32(float(double(c.f32(0)) * double(c.f32(1)))); }
uint64_t realDiv(NativeCall& c) { return f32(float(double(c.f32(0)) / double(c.f32(1)))); }
uint64_t realEq(NativeCall& c) { return c.f32(0) == c.f32(1); }
uint64_t realNe(NativeCall& c) { return c.f32(0) != c.f32(1); }
uint64_t realLt(NativeCall& c) { return c.f32(0) < c.f32(1); }
uint64_t realLe(NativeCall& c) { return c.f32(0) <= c.f32(1); }
uint64_t realGt(NativeCall& c) { return c.f32(0) > c.f32(1); }
uint64_t realGe(NativeCall& c) { return c.f32(0) >= c.f32(1); }
uint64_t realToLong(NativeCall& c) { return i32(RtlRealToLong(c.f32(0))); }
uint64_t realToDword(NativeCall& c) { return u32(RtlRealToDword(c.f32(0))); }
uint64_t floatToDword(NativeCall& c) { return u32(RtlFloatToDword(c.f32(0))); }
uint64_t realTrunc(NativeCall& c) { return i32(RtlRealTrunc(c.f32(0))); }
uint64_t longToReal(NativeCall& c) { return f32(float(c.i32(0))); }
uint64_t ulongToReal(NativeCall& c) { return f32(float(c.u32(0))); }

template <double (*F)(double)>
uint64_t lreal1(NativeCall& c) { return f64(F(c.f64(0))); }
template <double (*F)(double)>
uint64_t real1(NativeCall& c) { return f32(float(F(double(c.f32(0))))); }

double sinD(double x) { return std::sin(x); }
double cosD(double x) { return std::cos(x); }
double tanD(double x) { return std::tan(x); }
double asinD(double x) { return std::asin(x); }
double acosD(double x) { return std::acos(x); }
double atanD(double x) { return std::atan(x); }
double expD(double x) { return std::exp(x); }
double lnD(double x) { return std::log(x); }
double logD(double x) { return std::log10(x); }
double sqrtD(double x) { return std::sqrt(x); }
double absD(double x) { return std::fabs(x); }

uint64_t expt(NativeCall& c) { return f64(std::pow(c.f64(0), c.f64(1))); }
uint64_t floatExpt(NativeCall& c) { return f32(float(std::pow(double(c.f32(0)), double(c.f32(1))))); }
uint64_t floatPow(NativeCall& c) { return f32(RtlFloatPow(c.f32(0), c.i32(1))); }

uint64_t signedDiv(NativeCall& c)
{
    if (c.i32(1) == 0) {
        c.fault(plc::vm::FaultDivisionByZero);
        return 0;
    }
    return i32(RtlSignedDiv(c.i32(0), c.i32(1)));
}

uint64_t unsignedDiv(NativeCall& c)
{
    if (c.u32(1) == 0) {
        c.fault(plc::vm::FaultDivisionByZero);
        return 0;
    }
    return u32(c.u32(0) / c.u32(1));
}

uint64_t signedMod(NativeCall& c) { return i32(RtlSignedMod(c.i32(0), c.i32(1))); }
uint64_t unsignedMod(NativeCall& c) { return u32(RtlUnsignedMod(c.u32(0), c.u32(1))); }

uint64_t limit(NativeCall& c)
{
    return static_cast<uint64_t>(RtlLimit(int16_t(c.i32(0)), int16_t(c.i32(1)), int16_t(c.i32(2))));
}

// ---- conversions -------------------------------------------------------------------------

uint64_t simpleToString(NativeCall& c)
{
    if (!c.ptr(2))
        return 0;
    RtlSimpleToString(c.u32(0), c.u32(1), reinterpret_cast<char*>(c.ptr(2)), c.sig.args[2].size);
    return c.addr(2);
}

uint64_t simpleToString64(NativeCall& c)
{
    if (!c.ptr(2))
        return 0;
    RtlSimpleToString64(c.u64(0), c.u32(1), reinterpret_cast<char*>(c.ptr(2)), c.sig.args[2].size);
    return c.addr(2);
}

uint64_t stringToSimple(NativeCall& c) { return u32(RtlStringToSimple(c.text(0), c.u32(1))); }
uint64_t stringToSimple64(NativeCall& c) { return RtlStringToSimple64(c.text(0), c.u32(1)); }

uint64_t realToString(NativeCall& c)
{
    if (!c.ptr(2))
        return 0;
    RtlRealToString(c.f64(0), c.u32(1), reinterpret_cast<char*>(c.ptr(2)), c.sig.args[2].size);
    return c.addr(2);
}

uint64_t stringToReal(NativeCall& c) { return f64(RtlStringToReal(c.text(0), c.u32(1))); }
uint64_t stringToFloat(NativeCall& c) { return f32(float(RtlStringToReal(c.text(0), RTL_LREAL))); }

uint64_t floatToString(NativeCall& c)
{
    const float x = c.f32(0);
    return ringText(c, [&](char* out) { RtlFloatToString(x, out, kRtlRingText); });
}

// ---- IEC strings -------------------------------------------------------------------------

uint64_t concat(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlConcat(out, text(c, 0), text(c, 1)); });
}
uint64_t len(NativeCall& c) { return static_cast<uint64_t>(RtlLen(text(c, 0))); }
uint64_t left(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlLeft(out, text(c, 0), int16_t(c.i32(1))); });
}
uint64_t right(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlRight(out, text(c, 0), int16_t(c.i32(1))); });
}
uint64_t mid(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlMid(out, text(c, 0), int16_t(c.i32(1)), int16_t(c.i32(2))); });
}
uint64_t insert(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlInsert(out, text(c, 0), text(c, 1), int16_t(c.i32(2))); });
}
uint64_t del(NativeCall& c)
{
    return ringText(c, [&](char* out) { RtlDelete(out, text(c, 0), int16_t(c.i32(1)), int16_t(c.i32(2))); });
}
uint64_t replace(NativeCall& c)
{
    return ringText(c, [&](char* out) {
        RtlReplace(out, text(c, 0), text(c, 1), int16_t(c.i32(2)), int16_t(c.i32(3)));
    });
}
uint64_t find(NativeCall& c) { return static_cast<uint64_t>(RtlFind(text(c, 0), text(c, 1))); }

// ---- standard blocks ---------------------------------------------------------------------

template <void (*F)(uint8_t*)>
uint64_t block(NativeCall& c)
{
    if (uint8_t* p = inst(c))
        F(p);
    return 0;
}

template <void (*F)(uint8_t*, uint32_t)>
uint64_t timer(NativeCall& c)
{
    if (uint8_t* p = inst(c))
        F(p, taskNow(c));
    return 0;
}

// The same blocks as the interpreter calls them with their bodies
// (Vm::bindBlock): the instance is never null there.
template <void (*F)(uint8_t*)>
void blockBody(uint8_t* p, plc::vm::VmContext&)
{
    F(p);
}

template <void (*F)(uint8_t*, uint32_t)>
void timerBody(uint8_t* p, plc::vm::VmContext& ctx)
{
    F(p, taskNow(ctx));
}

// Initialisation entries return their second argument.
template <void (*F)(uint8_t*)>
uint64_t init(NativeCall& c)
{
    if (uint8_t* p = inst(c))
        F(p);
    return c.u32(1);
}

uint64_t rtc(NativeCall& c)
{
    if (uint8_t* p = inst(c))
        RtlRtc(p, RtlClockMs());
    return 0;
}

uint64_t rtcInit(NativeCall& c)
{
    if (uint8_t* p = inst(c))
        RtlRtcInit(p, RtlClockMs());
    return c.u32(1);
}

uint64_t getTime(NativeCall&) { return RtlClockMs(); }

// ---- system strings -----------------------------------------------------------------------

char* buf(NativeCall& c, int i) { return reinterpret_cast<char*>(c.ptr(i)); }

uint64_t strMemCpy(NativeCall& c)
{
    const uint32_t n = c.u32(2);
    char* dst = nullptr;
    if (c.addr(0)) {
        if (n == 0xFFFFFFFFu) {
            c.fault(plc::vm::FaultAccessViolation);
            return 0;
        }
        dst = reinterpret_cast<char*>(c.bytes(c.addr(0), n + 1, plc::vm::AccWrite));
        if (!dst)
            return 0;
    }
    return SysLibStrMemCpy(dst, c.text(1), n);
}

uint64_t strCmp(NativeCall& c) { return i32(SysLibStrCmp(c.text(0), c.text(1))); }
uint64_t strLen(NativeCall& c) { return SysLibStrLen(c.text(0)); }
uint64_t strLeft(NativeCall& c) { return SysLibStrLeft(c.text(0), int16_t(c.i32(1)), buf(c, 2)); }
uint64_t strRight(NativeCall& c) { return SysLibStrRight(c.text(0), int16_t(c.i32(1)), buf(c, 2)); }
uint64_t strConcat(NativeCall& c) { return SysLibStrConcat(c.text(0), c.text(1), buf(c, 2)); }
uint64_t strDelete(NativeCall& c)
{
    return SysLibStrDelete(c.text(0), int16_t(c.i32(1)), int16_t(c.i32(2)), buf(c, 3));
}
uint64_t strInsert(NativeCall& c) { return SysLibStrInsert(c.text(0), c.text(1), int16_t(c.i32(2)), buf(c, 3)); }
uint64_t strMid(NativeCall& c) { return SysLibStrMid(c.text(0), int16_t(c.i32(1)), int16_t(c.i32(2)), buf(c, 3)); }
uint64_t strReplace(NativeCall& c)
{
    return SysLibStrReplace(c.text(0), c.text(1), int16_t(c.i32(2)), int16_t(c.i32(3)), buf(c, 4));
}
uint64_t strFind(NativeCall& c) { return SysLibStrFind(c.text(0), c.text(1)); }

struct Entry {
    const char* name;
    plc::vm::NativeFn fn;
    plc::vm::BlockFn body = nullptr; // a standard block's body (bindBlock)
};

// A standard block's row: its native and its body.
template <void (*F)(uint8_t*)>
constexpr Entry blockEntry(const char* name)
{
    return {name, block<F>, blockBody<F>};
}
template <void (*F)(uint8_t*, uint32_t)>
constexpr Entry blockEntry(const char* name)
{
    return {name, timer<F>, timerBody<F>};
}

const Entry kIec[] = {
    {"real_add", realAdd}, {"real_sub", realSub}, {"real_mul", realMul}, {"real_div", realDiv},
    {"real_eq", realEq}, {"real_ne", realNe}, {"real_lt", realLt}, {"real_le", realLe}, {"real_gt", realGt},
    {"real_ge", realGe}, {"real_to_long", realToLong}, {"real_to_dword", realToDword},
    {"long_to_real", longToReal}, {"ulong_to_real", ulongToReal},
    {"SIN", lreal1<sinD>}, {"COS", lreal1<cosD>}, {"TAN", lreal1<tanD>}, {"ACOS", lreal1<acosD>},
    {"ASIN", lreal1<asinD>}, {"ATAN", lreal1<atanD>}, {"EXP", lreal1<expD>}, {"EXPT", expt},
    {"LN", lreal1<lnD>}, {"LOG", lreal1<logD>}, {"ABS", lreal1<absD>}, {"SQRT", lreal1<sqrtD>},
    {"CONCAT", concat},
    blockEntry<RtlCtd>("CTD"), blockEntry<RtlCtdDint>("CTD_DINT"), blockEntry<RtlCtdUdint>("CTD_UDINT"),
    {"CTDinit", init<RtlCtuInit>},
    blockEntry<RtlCtu>("CTU"), blockEntry<RtlCtuDint>("CTU_DINT"), blockEntry<RtlCtuUdint>("CTU_UDINT"),
    {"CTUinit", init<RtlCtuInit>},
    blockEntry<RtlCtud>("CTUD"), blockEntry<RtlCtudDint>("CTUD_DINT"), blockEntry<RtlCtudUdint>("CTUD_UDINT"),
    {"CTUDinit", init<RtlCtudInit>},
    {"DELETE", del}, blockEntry<RtlFTrig>("F_TRIG"), {"F_TRIGinit", init<RtlFTrigInit>}, {"FIND", find},
    {"INSERT", insert}, {"LEFT", left}, {"LEN", len}, {"LIMIT", limit}, {"MID", mid},
    blockEntry<RtlRTrig>("R_TRIG"), {"R_TRIGinit", init<RtlRTrigInit>}, {"REPLACE", replace}, {"RIGHT", right},
    blockEntry<RtlRs>("RS"), {"RSinit", init<RtlRsInit>}, blockEntry<RtlSema>("SEMA"), {"SEMAinit", init<RtlSemaInit>},
    blockEntry<RtlSr>("SR"), {"SRinit", init<RtlRsInit>},
    blockEntry<RtlTof>("TOF"), {"TOFinit", init<RtlTonInit>}, blockEntry<RtlTon>("TON"), {"TONinit", init<RtlTonInit>},
    blockEntry<RtlTp>("TP"), {"TPinit", init<RtlTpInit>}, blockEntry<RtlTonr>("TONR"), {"TONRinit", init<RtlTonrInit>},
    {"RTC", rtc}, {"RTCinit", rtcInit},
    {"STRING_TO_REAL", stringToReal}, {"REAL_TO_STRING", realToString}, {"STRING_TO_SIMPLE", stringToSimple},
    {"SIMPLE_TO_STRING", simpleToString},
    {"signed_div", signedDiv}, {"unsigned_div", unsignedDiv}, {"real_trunc", realTrunc},
    {"signed_mod", signedMod}, {"unsigned_mod", unsignedMod},
    {"float_tan", real1<tanD>}, {"float_sin", real1<sinD>}, {"float_cos", real1<cosD>},
    {"float_atan", real1<atanD>}, {"float_asin", real1<asinD>}, {"float_acos", real1<acosD>},
    {"float_ln", real1<lnD>}, {"float_log", real1<logD>}, {"float_exp", real1<expD>}, {"float_expt", floatExpt},
    {"float_sqrt", real1<sqrtD>}, {"float_abs", real1<absD>}, {"FloatPow", floatPow},
    {"float_to_string", floatToString}, {"string_to_float", stringToFloat}, {"float_to_dword", floatToDword},
    {"Gettime", getTime},
    {"STRING_TO_SIMPLE_64", stringToSimple64}, {"SIMPLE_TO_STRING_64", simpleToString64},
};

const Entry kSystemStrings[] = {
    {"STRMEMCPY", strMemCpy}, {"STRCMP", strCmp}, {"STR_LEN", strLen}, {"STR_LEFT", strLeft},
    {"STR_RIGHT", strRight}, {"STR_CONCAT", strConcat}, {"STR_DELETE", strDelete}, {"STR_INSERT", strInsert},
    {"STR_MID", strMid}, {"STR_REPLACE", strReplace}, {"STR_FIND", strFind},
};

template <size_t N>
void bindAll(plc::vm::Vm& vm, const Entry (&entries)[N])
{
    for (const Entry& e : entries)
        if (e.body ? !vm.bindBlock(e.name, e.fn, e.body) : !vm.bindNative(e.name, e.fn))
            RtsLogMessage("RTL: no native row %s\n", e.name);
}

} // namespace

uint32_t RtlClockMs()
{
    uint32_t (*clock)() = g_clock.load(std::memory_order_relaxed);
    return clock ? clock() : SysTimeGetMs();
}

void RtlSetClockForTest(uint32_t (*clock)()) { g_clock.store(clock); }

void RtlBindIecNatives(plc::vm::Vm& vm) { bindAll(vm, kIec); }

void RtlBindSystemStringNatives(plc::vm::Vm& vm) { bindAll(vm, kSystemStrings); }

void RtlClearRing(plc::vm::VmContext& ctx)
{
    if (uint8_t* p = ctx.vm().memory().translate(ctx.ringAddress(), 5 * kRtlRingText, plc::vm::AccWrite))
        std::memset(p, 0, 5 * kRtlRingText);
}
