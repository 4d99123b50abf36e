// Test helpers: assemble a .pasm text, load it into a small VM the way the
// runtime does (copy, relocate, verify, bind, code-init, resolve) and call
// its functions.
#pragma once

#include "plcvm/asm/Assembler.h"
#include "plcvm/vm/Loader.h"
#include "plcvm/vm/Vm.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plctest {

struct Loaded {
    std::unique_ptr<plc::vm::Vm> vm;
    plc::pasm::ImageBuilder builder;
    plc::pasm::ImageBuilder::Output out;
    std::string error; // empty when loaded
    plc::vm::RegionId area = plc::vm::RegCodeA;

    uint32_t fn(const std::string& name) const;          // VM address of a function
    uint32_t data(const std::string& name) const;        // VM address of a variable or literal
    uint8_t* host(const std::string& name) const;        // host pointer of a variable
    plc::vm::CallResult call(const std::string& name, std::initializer_list<uint32_t> args = {}, int slot = 0);
};

struct LoadOptions {
    bool verify = true;
    bool codeInit = true;
    bool bindDefaultNatives = true;
    // Further natives bound before the image is loaded (name, function).
    std::vector<std::pair<std::string, plc::vm::NativeFn>> natives;
    // Binds further natives (a run-time library, blocks with their bodies)
    // after those.
    std::function<void(plc::vm::Vm&)> bind;
};

// Loads the text; on failure `error` names the step.
std::unique_ptr<Loaded> load(const std::string& pasm, const LoadOptions& opt = {});

// Loads an image into a code area the way the runtime does: copy, relocate,
// verify, bind, then (with opt.codeInit) code-init and the external names
// against the natives bound so far. False with the failed step in `error`.
bool loadImage(plc::vm::Vm& vm, plc::vm::RegionId area, const plc::isa::Bytes& image, const LoadOptions& opt,
               std::string* error);

// A native call as text: "Name(1,-1,...)" (16-bit signed arguments signed).
std::string nativeCallText(plc::vm::NativeCall& call);

// Wraps a body into ".func f regs=8 args=16" with r1 = u64 at [fp+0] and
// r2 = u64 at [fp+8], and runs f(a, b).
plc::vm::CallResult runBinary(const std::string& body, uint64_t a, uint64_t b, std::string* error = nullptr);

inline uint32_t lo(uint64_t v) { return static_cast<uint32_t>(v); }
inline uint32_t hi(uint64_t v) { return static_cast<uint32_t>(v >> 32); }
uint64_t f32bits(float f);
uint64_t f64bits(double d);

} // namespace plctest
