#pragma once

#include "plcvm/vm/Vm.h"

namespace plc::vm {

struct Interpreter {
    // Runs from entry (an ENTER) with fp at fpStart and the register window
    // starting at regBase until the matching return, a fault or an abort.
    static CallResult run(Vm& vm, VmContext& ctx, const uint8_t* entry, uint32_t codeVm, const uint8_t* codeHost,
                          uint32_t fpStart, uint64_t* regBase);
    static int pollSlow(VmContext& ctx);
};

} // namespace plc::vm
