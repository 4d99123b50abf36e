#pragma once

#include "plcvm/vm/Vm.h"

namespace plc::vm {

namespace fused {
struct LoopGroup;
}

struct Interpreter {
    // Runs from entry (an ENTER) with fp at fpStart and the register window
    // starting at regBase until the matching return, a fault or an abort.
    static CallResult run(Vm& vm, VmContext& ctx, const uint8_t* entry, uint32_t codeVm, const uint8_t* codeHost,
                          uint32_t fpStart, uint64_t* regBase);
    static int pollSlow(VmContext& ctx);
    // Runs a loop group from its first instruction until the loop ends (0),
    // the context is aborted at the backward branch (-1) or an instruction
    // faults (the fault code; its image offset in faultAt).
    static int runLoop(const fused::LoopGroup& g, VmContext& ctx, uint64_t* R, uintptr_t dataBias, uint32_t& faultAt);
};

} // namespace plc::vm
