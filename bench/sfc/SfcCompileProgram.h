#pragma once
// The program the SFC compile benchmark checks and compiles: the SFC
// program "SEQ" of 500 steps with inline ST conditions, one N action block
// per step over 50 ST actions, and an alternative and a parallel divergence
// every seven steps, ending in a jump to the initial step. It lives in the
// SFC run tests' project (shipped standard and SFC libraries, task "T1"
// over SEQ), so it can also run on the virtual machine.

#include "SFCRunSupport.h"

#include <memory>

namespace sfcbench {

constexpr int kCompileSteps = 500;
constexpr int kCompileActions = 50;

struct CompileProgram {
    std::unique_ptr<sfcrun::SfcProject> project;
    int steps = 0;
    int transitions = 0;
    int actions = 0;
    int branchBlocks = 0;
};

// Builds the program; project is null when it could not be made.
CompileProgram buildCompileProgram(int steps = kCompileSteps, int actions = kCompileActions);

// The project compile of everything (check, code generation, link); true
// when it passed.
bool compileAll(sfcrun::SfcProject& project);

}  // namespace sfcbench
