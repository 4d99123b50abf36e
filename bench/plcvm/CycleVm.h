// cycle.pasm loaded into a VM with the run-time library bound, run cycle by
// cycle outside the scheduler (vm.call of the task entry and of each part).
#pragma once

#include "CycleData.h"

#include <memory>
#include <string>

namespace plctest {
struct Loaded;
}
namespace plc::vm {
class VmContext;
}

namespace plcbench {

class CycleVm : public CycleRun {
public:
    // Assembles cycle.pasm from `path`, loads, binds and initialises it;
    // nullptr with the failed step in *error.
    static std::unique_ptr<CycleVm> load(const std::string& path, std::string* error);
    ~CycleVm() override;

    CycleData* block() const override { return block_; }
    bool run(Part part, uint32_t now) override;

private:
    CycleVm() = default;
    std::unique_ptr<plctest::Loaded> image_;
    plc::vm::VmContext* task_ = nullptr;
    CycleData* block_ = nullptr;
    uint32_t entry_[5] = {};
};

} // namespace plcbench
