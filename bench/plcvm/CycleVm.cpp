/*
 * Assembles a listing, brings it up in a VM and runs its parts on a CycleData that lies in the
 * VM's memory. load binds the native library, runs code-init, resolves and patches the external
 * names, and then takes the task context that run uses for its calls. That context belongs to the
 * VM inside image_ and goes back to it in the destructor.
 */
#include "CycleVm.h"

#include "Harness.h"
#include "RtsLib.h"

#include <fstream>
#include <sstream>

namespace plcbench {

std::unique_ptr<CycleVm> CycleVm::load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        *error = "cannot read " + path;
        return nullptr;
    }
    std::unique_ptr<CycleVm> c(new CycleVm);
    // Loaded without code-init, so that the library is bound before the
    // external names are resolved.
    c->image_ = plctest::load(text.str(), plctest::LoadOptions{true, false, false});
    if (!c->image_->error.empty()) {
        *error = c->image_->error;
        return nullptr;
    }
    plc::vm::Vm& vm = *c->image_->vm;
    RtlBindIecNatives(vm);
    plc::vm::VmMemory& mem = vm.memory();
    const plc::vm::RegionId area = c->image_->area;
    const uint32_t size = static_cast<uint32_t>(c->image_->out.image.size());
    const auto init = vm.call(vm.context(plc::vm::kServiceSlot), mem.base(area) + c->image_->out.header.codeInit,
                              {mem.base(plc::vm::RegSystem), mem.base(area)});
    if (!init.ok()) {
        *error = "code-init fault " + std::to_string(init.code);
        return nullptr;
    }
    std::vector<plc::isa::Relocation> rel;
    size_t listOffset = 0;
    plc::isa::readRelocationTable(c->image_->out.image.data(), c->image_->out.image.size(),
                                  c->image_->out.header.relocTable, rel, listOffset);
    // The pairs are applied further down once res.code is 0, so code with unresolved names is not
    // patched; the names go into *error.
    const auto res = plc::vm::resolveExternals(vm, area, size, static_cast<uint32_t>(listOffset));
    if (res.code) {
        *error = "resolve 65";
        for (const auto& n : res.unresolved)
            *error += " " + n;
        return nullptr;
    }
    plc::vm::applyResolvedPairs(vm, area, res);

    c->task_ = vm.acquireTaskContext();
    if (!c->task_) {
        *error = "no task context";
        return nullptr;
    }
    // Same order as Part's values, which index entry_ in run.
    const char* const names[] = {"partA", "partB", "partC", "partD", "main"};
    for (int i = 0; i < 5; ++i)
        c->entry_[i] = c->image_->fn(names[i]);
    // The struct is laid over the address of `cycle`, so that variable must be the first of the
    // block.
    c->block_ = reinterpret_cast<CycleData*>(c->image_->host("cycle"));
    initBlock(*c->block_);
    return c;
}

// The body runs before image_ is destroyed, so the VM still exists here. task_ is null when load
// failed before acquiring it.
CycleVm::~CycleVm()
{
    if (task_)
        image_->vm->releaseTaskContext(task_);
}

bool CycleVm::run(Part part, uint32_t now)
{
    task_->tickCount.store(now, std::memory_order_relaxed);
    return image_->vm->call(*task_, entry_[static_cast<int>(part)]).ok();
}

} // namespace plcbench
