// Bodies of the run-time library on host memory, shared by the native thunks
// (RtlBind.cpp), the tests and the benchmark's native reference.
#pragma once

#include "RtsLib.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// "[LINE]:%04u [FUN]:%s Warning: <cond> failed." with the library's own
// function name, which is not always the C++ name.
#define RTL_CHECK_WARN(fun, cond) RtlWarn(__LINE__, fun, #cond)
void RtlWarn(unsigned line, const char* fun, const char* cond);

uint32_t RtlClockMs();

// ---- Little-endian fields of an instance -----------------------------------------------

inline uint32_t RtlGetU32(const uint8_t* p, size_t off)
{
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
inline void RtlPutU32(uint8_t* p, size_t off, uint32_t v) { std::memcpy(p + off, &v, 4); }
inline uint16_t RtlGetU16(const uint8_t* p, size_t off)
{
    uint16_t v;
    std::memcpy(&v, p + off, 2);
    return v;
}
inline void RtlPutU16(uint8_t* p, size_t off, uint16_t v) { std::memcpy(p + off, &v, 2); }

// ---- Arithmetic and conversions ----------------------------------------------------------

// Truncation toward zero to 64 bits; NaN gives 0, values outside the range
// saturate (the rule of the VM's float-to-integer conversions).
int64_t RtlTruncToI64(double x);
int32_t RtlRealToLong(float x);
uint32_t RtlRealToDword(float x);
uint32_t RtlFloatToDword(float x);
int32_t RtlRealTrunc(float x);
float RtlFloatPow(float x, int32_t n);
int32_t RtlSignedMod(int32_t a, int32_t b);
uint32_t RtlUnsignedMod(uint32_t a, uint32_t b);
int32_t RtlSignedDiv(int32_t a, int32_t b); // b != 0; the smallest value / -1 wraps
int16_t RtlLimit(int16_t mn, int16_t in, int16_t mx);

// Simple type codes of the text conversions.
enum RtlTypeCode : uint32_t {
    RTL_BOOL = 0, RTL_INT = 1, RTL_BYTE = 2, RTL_WORD = 3, RTL_DINT = 4, RTL_DWORD = 5, RTL_REAL = 6, RTL_TIME = 7,
    RTL_SINT = 14, RTL_USINT = 15, RTL_UINT = 16, RTL_UDINT = 17, RTL_DATE = 18, RTL_TOD = 19, RTL_DT = 20,
    RTL_LREAL = 22, RTL_LINT = 27, RTL_ULINT = 28, RTL_LWORD = 29,
};

// Text results: the writers stop at cap - 1 characters and always end with NUL.
struct RtlOut {
    char* p;
    size_t cap;
    size_t n = 0;
    RtlOut(char* buf, size_t capacity) : p(buf), cap(capacity) { if (cap) p[0] = 0; }
    void put(char c)
    {
        if (n + 1 < cap) {
            p[n++] = c;
            p[n] = 0;
        }
    }
    void put(const char* s) { while (*s) put(*s++); }
    void put(const char* s, size_t len) { for (size_t i = 0; i < len && s[i]; ++i) put(s[i]); }
    void putUnsigned(uint64_t v, int minDigits = 1);
};

void RtlSimpleToString(uint32_t value, uint32_t code, char* out, size_t cap);
void RtlSimpleToString64(uint64_t value, uint32_t code, char* out, size_t cap);
uint32_t RtlStringToSimple(const char* text, uint32_t code);
uint64_t RtlStringToSimple64(const char* text, uint32_t code);
void RtlFmtRealBits(uint32_t bits, RtlOut& out);
uint32_t RtlParseRealBits(const char* text);
double RtlStringToReal(const char* text, uint32_t code);
void RtlRealToString(double x, uint32_t code, char* out, size_t cap);
void RtlFloatToString(float x, char* out, size_t cap);

// ---- Time and date literals ------------------------------------------------------------------

uint32_t RtlParseTime(const char* text);
uint32_t RtlParseTimeOfDay(const char* text);
uint32_t RtlParseDate(const char* text);
uint32_t RtlParseDateAndTime(const char* text);
void RtlFmtTime(uint32_t ms, RtlOut& out);
void RtlFmtTimeOfDay(uint32_t ms, RtlOut& out);
void HelpConvertDate(uint32_t seconds, RtlOut& out);
void RtlFmtDateAndTime(uint32_t seconds, RtlOut& out);

// ---- IEC string set (results of up to 511 characters in a kRtlRingText buffer) ----------------

void RtlLeft(char* out, const char* s, int16_t n);
void RtlRight(char* out, const char* s, int16_t n);
void RtlMid(char* out, const char* s, int16_t n, int16_t p);
void RtlInsert(char* out, const char* s1, const char* s2, int16_t p);
void RtlDelete(char* out, const char* s, int16_t n, int16_t p);
void RtlReplace(char* out, const char* s1, const char* s2, int16_t n, int16_t p);
int16_t RtlFind(const char* s1, const char* s2);

// ---- System string set (texts of at most 128 characters, result buffers of 129 bytes) -------

constexpr size_t kRtlSysStrMax = 128;
uint32_t SysLibStrMemCpy(char* dst, const char* src, uint32_t n);
int32_t SysLibStrCmp(const char* a, const char* b);
uint32_t SysLibStrLen(const char* s);
bool SysLibStrLeft(const char* s, int16_t n, char* dst);
bool SysLibStrRight(const char* s, int16_t n, char* dst);
bool SysLibStrConcat(const char* s1, const char* s2, char* dst);
bool SysLibStrDelete(const char* s, int16_t n, int16_t p, char* dst);
bool SysLibStrInsert(const char* s1, const char* s2, int16_t p, char* dst);
bool SysLibStrMid(const char* s, int16_t n, int16_t p, char* dst);
bool SysLibStrReplace(const char* s1, const char* s2, int16_t n, int16_t p, char* dst);
uint16_t SysLibStrFind(const char* s1, const char* s2);

// ---- Standard function blocks (instances as laid out by the compiler) ------------------------

void RtlCtd(uint8_t* inst);
void RtlCtdDint(uint8_t* inst);
void RtlCtdUdint(uint8_t* inst);
void RtlCtuDint(uint8_t* inst);
void RtlCtuUdint(uint8_t* inst);
void RtlCtud(uint8_t* inst);
void RtlCtudDint(uint8_t* inst);
void RtlCtudUdint(uint8_t* inst);
void RtlRTrig(uint8_t* inst);
void RtlFTrig(uint8_t* inst);
void RtlRs(uint8_t* inst);
void RtlSr(uint8_t* inst);
void RtlSema(uint8_t* inst);
void RtlTof(uint8_t* inst, uint32_t nowMs);
void RtlTp(uint8_t* inst, uint32_t nowMs);
void RtlTonr(uint8_t* inst, uint32_t nowMs);
void RtlRtc(uint8_t* inst, uint32_t clockMs);

void RtlCtuInit(uint8_t* inst);   // also CTDinit
void RtlCtudInit(uint8_t* inst);
void RtlRTrigInit(uint8_t* inst);
void RtlFTrigInit(uint8_t* inst);
void RtlRsInit(uint8_t* inst);    // also SRinit
void RtlSemaInit(uint8_t* inst);
void RtlTonInit(uint8_t* inst);   // also TOFinit
void RtlTpInit(uint8_t* inst);
void RtlTonrInit(uint8_t* inst);
void RtlRtcInit(uint8_t* inst, uint32_t clockMs);
