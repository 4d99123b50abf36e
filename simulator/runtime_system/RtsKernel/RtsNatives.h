// Native functions of the runtime that program code binds by name: every
// row of the customer and system tables and the internal rows is bound to
// its implementation when the VM is created. The IEC library rows belong to
// the run-time library (runtime_system/RtsLib); when that library is built
// in, its registration entry binds them in the same step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plc::vm {
class Vm;
class NativeCall;
}

struct RtsNativeBinding {
    const char* name;
    uint64_t (*fn)(plc::vm::NativeCall& call);
};
// Binds each entry to the row of its name (a name without row is logged).
void RtsBindTable(plc::vm::Vm& vm, const RtsNativeBinding* pFirst, size_t count);

// Binds all rows the runtime has implementations for; the names of the rows
// still unbound afterwards.
std::vector<std::string> RtsBindNatives(plc::vm::Vm& vm);
void RtsBindSystemNatives(plc::vm::Vm& vm);
void CstBindCustomerNatives(plc::vm::Vm& vm);

// Native id of the millisecond clock (entry block word 56).
uint32_t RtsMsClockNativeId();

// What the program created through the system table and what goes with it:
// its tasks are ended, heap blocks and shared-memory blocks released.
void RtsEndProgramObjects();
// VM heap of MEMALLOC: a VM address, 0 when refused.
uint32_t RtsHeapAlloc(uint32_t ulSize);
bool RtsHeapFree(uint32_t ulAddress);
