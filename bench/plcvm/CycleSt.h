// cycle.st compiled by the project compile (ST check, code generator, link)
// and its boot file run on a VM with the run-time library bound, cycle by
// cycle outside the scheduler (vm.call of the task entry and of each
// part's program).
#pragma once

#include "CycleData.h"

#include <memory>
#include <string>

namespace linktest {
struct Runner;
}

namespace plcbench {

class CycleSt : public CycleRun {
public:
    // Compiles cycle.st from `path` (array protection off), loads the boot
    // file, runs the data initialisation and writes initBlock into the
    // block. Fails when the compile reports an error or when a variable of
    // the symbol file does not lie where CycleData has it; nullptr with the
    // reason in *error. Needs a Qt application object.
    static std::unique_ptr<CycleSt> load(const std::string& path, std::string* error);
    ~CycleSt() override;

    CycleData* block() const override { return block_; }
    bool run(Part part, uint32_t now) override;
    // The compiled program's listing (directory, functions), for reading
    // what the code generator made of the cycle.
    std::string listing() const;

private:
    CycleSt() = default;
    std::unique_ptr<linktest::Runner> runner_;
    CycleData* block_ = nullptr;
    uint32_t entry_[5] = {};
    std::string bootFile_;
};

} // namespace plcbench
