// The run-time library that compiled programs call by name: REAL helpers,
// mathematics, integer division, numeric and text conversions, time and date
// literals, the IEC and system string functions and the standard function
// blocks. Program code reaches these only through the VM's native thunks, so
// every pointer they get has been translated and checked.
#pragma once

#include <cstdint>

namespace plc::vm {
class Vm;
class VmContext;
} // namespace plc::vm

// Binds every row of the IEC library table that this library implements (all
// but the four debug calls, which belong to the breakpoint module). Call once
// after the VM is created, before any image is resolved.
void RtlBindIecNatives(plc::vm::Vm& vm);

// Binds the system-table string functions (STRMEMCPY, STRCMP, STR_LEN ...
// STR_FIND): their bodies live here with the IEC string set.
void RtlBindSystemStringNatives(plc::vm::Vm& vm);

// Optional per-context hygiene: clears the five result buffers of a context's
// string ring, so that a task that takes over a context never reads texts of
// the previous owner. Text results need nothing else per context: the ring
// and its index belong to the context.
void RtlClearRing(plc::vm::VmContext& ctx);

// Millisecond clock of RTC, RTCinit and Gettime (the OS layer's clock unless
// a test replaces it; nullptr restores it).
void RtlSetClockForTest(uint32_t (*clock)());

// ---- Host-level entry points ---------------------------------------------------------
// The same bodies the natives run, on host memory; the benchmark's native
// reference calls them directly.

constexpr uint32_t kRtlRingText = 512; // bytes of one IEC result buffer (511 characters)

// Standard blocks on an instance laid out as the compiler lays them out;
// nowMs is the calling task's tick count.
void RtlTon(uint8_t* inst, uint32_t nowMs);
void RtlCtu(uint8_t* inst);
// IEC string functions writing into a result buffer of kRtlRingText bytes.
void RtlConcat(char* out, const char* s1, const char* s2);
int16_t RtlLen(const char* s);
