// Runs assembled programs in the simulator kernel in-process: the kernel
// parts a program needs (code and data areas, scheduler) around each test,
// and a loader that installs a .pasm program as the boot project and loads
// it with the kernel's boot loader.
#pragma once

#include "LogCapture.h"
#include "SimTestSupport.h"
#include "TskMain.h"

#include "plcvm/asm/ImageBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace simtest {

struct SimProgram {
    plc::pasm::ImageBuilder builder;
    plc::pasm::ImageBuilder::Output out;

    uint32_t data(const std::string& name) const;  // VM address of a variable
    uint8_t* host(const std::string& name) const;  // its host bytes
    int32_t i32(const std::string& name) const;
    void setI32(const std::string& name, int32_t value) const;
};

// Assembles the program and loads it as the boot project (the boot loader
// binds it, initialises its data and builds its task list); its tasks are
// left stopped. False with the failed step or error-log text in *error.
bool loadProgram(const std::string& pasm, SimProgram& program, std::string* error);

// Polls until pred holds or the time is up; the last answer of pred.
bool waitFor(const std::function<bool()>& pred, int timeoutMs);

// The kernel with code and data areas, a bound sleep native (TIMEDELAYMS) and
// the scheduler, the PLC running; everything ended again after the test.
class KernelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the program and creates and starts its tasks.
    void start(const std::string& pasm);
    TskLstNode& task(uint32_t index = 0);

    std::unique_ptr<TempDir> m_tmp;
    LogCapture m_log;
    SimProgram m_prog;
};

} // namespace simtest
