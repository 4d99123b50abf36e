#pragma once

#include "plcvm/vm/Vm.h"

namespace plc::vm {

namespace fused {
struct LoopGroup;
struct CallHead;
union CallSlot;
}

struct Interpreter {
    // Runs from entry (an ENTER) with fp at fpStart and the register window
    // starting at regBase until the matching return, a fault or an abort.
    static CallResult run(Vm& vm, VmContext& ctx, const uint8_t* entry, uint32_t codeVm, const uint8_t* codeHost,
                          uint32_t fpStart, uint64_t* regBase);
    static int pollSlow(VmContext& ctx);
    // Runs call groups from `at` (in the list of call groups `groups`):
    // each one's inputs and argument up to its call's poll point and, when
    // no poll is due and the call reaches a standard block bound with its
    // body whose instance lies in the data area, the call and the outputs;
    // then the group that follows right after it, if any. 0: `at` ran whole
    // and the code goes on after it; 1: the CALLT of `at` goes on after its
    // poll point; 2: that poll point is due first.
    static int runCalls(Vm& vm, VmContext& ctx, const fused::CallSlot* groups, const fused::CallHead*& at, uint64_t* R,
                        uintptr_t dataBias, uint8_t* spH, uint32_t dsize);
    // Runs a loop group from its first instruction until the loop ends (0),
    // the context is aborted at the backward branch (-1) or an instruction
    // faults (the fault code; its image offset in faultAt).
    static int runLoop(const fused::LoopGroup& g, VmContext& ctx, uint64_t* R, uintptr_t dataBias, uint32_t& faultAt);
};

} // namespace plc::vm
