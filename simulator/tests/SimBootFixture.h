// The kernel parts that load and run a boot project in-process: OS layer,
// customer layer, event registry, code and data areas with all natives bound,
// scheduler; the simulator root in a temporary folder. Boot files are built
// by the assembler from .pasm text.
#pragma once

#include "LogCapture.h"
#include "RtsErrLog.h"
#include "SimTestSupport.h"

#include "plcvm/asm/ImageBuilder.h"
#include "plcvm/vm/Vm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace simtest {

struct BuiltProgram {
    std::unique_ptr<plc::pasm::ImageBuilder> builder;
    plc::pasm::ImageBuilder::Output out;
    uint32_t slot(const std::string& name) const { return *builder->slotOf(name); }
    uint32_t address(const std::string& name) const;
    int32_t i32(const std::string& name) const;
};

class BootFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Assembles the text (a failure fails the test).
    BuiltProgram build(const std::string& pasm);
    // Writes the boot file to simrun/ffx0/custom/DEFAULT.PRG.
    void install(const plc::isa::Bytes& bootFile);
    std::string custom(const std::string& name) const { return m_tmp->path() + "/simrun/ffx0/custom/" + name; }
    std::string root() const { return m_tmp->path() + "/simrun"; }
    // True when the error log holds an entry with that code whose text starts so.
    bool logged(uint32_t code, const std::string& text) const;
    plc::vm::Vm& vm();
    // Calls a native or program function in the service context.
    plc::vm::CallResult call(uint32_t address, const std::vector<uint32_t>& args);
    plc::vm::CallResult callNative(const std::string& name, const std::vector<uint32_t>& args);

    std::unique_ptr<TempDir> m_tmp;
    LogCapture m_log;
};

// The counter program: one cyclic task of 10 ms incrementing a DINT in %M,
// with a memcpy call while the counter is below 10.
extern const char* const COUNTER_PASM;

} // namespace simtest
