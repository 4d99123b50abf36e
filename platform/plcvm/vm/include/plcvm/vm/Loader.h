// Loader steps that work on VM memory: relocation, verification, binding
// and the resolution of external names.
#pragma once

#include "plcvm/isa/Image.h"
#include "plcvm/isa/Verifier.h"
#include "plcvm/vm/Vm.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plc::vm {

struct RelocateParams {
    uint32_t retainBase = 0;      // VM address of the retain block (0 = none)
    uint32_t retainSize = 0;      // ulSizeRetain
    uint32_t retainSaveType = 0;  // sRetainSaveType
    // Kinds 3 and above are offered to I/O drivers; none accepting fails.
    std::function<bool(uint32_t kind, uint32_t vmTarget)> driver;
};

struct RelocateResult {
    int code = 0;                    // 0, 60 or 63
    uint32_t externalListOffset = 0; // image offset after the table's terminator
    bool retainError = false;
    std::vector<std::string> log;
};

// Relocates the image at the start of a code area: kind 1 adds the data base,
// kind 2 the retain base. Every target must lie inside the code area.
RelocateResult relocateImage(VmMemory& mem, RegionId area, uint32_t imageSize, const RelocateParams& params);

// Verifies the relocated image against the VM's data base; on success the
// result is ok and the directory is returned for bindImage.
isa::VerifyResult verifyLoadedImage(VmMemory& mem, RegionId area, uint32_t imageSize,
                                    std::vector<isa::DirEntry>* directory = nullptr);

// Verified image -> active image of the VM (CALLT/CALLR/vm.call targets).
bool bindLoadedImage(Vm& vm, RegionId area, uint32_t imageSize, std::string* error = nullptr);

struct ResolveResult {
    int code = 0;                                      // 0 or 65
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (slot, native id)
    std::vector<std::string> unresolved;
    std::vector<std::string> log;
};

constexpr size_t kMaxResolvedPairs = 200;

// Resolves the external list at image offset listOffset against the bound
// natives (customer, IEC, system table, letter case ignored). Empty slots are
// preset to the do-nothing native; the pairs are written by applyResolvedPairs.
ResolveResult resolveExternals(Vm& vm, RegionId area, uint32_t imageSize, uint32_t listOffset);
// Writes the recorded pairs into the function table (after code-init).
bool applyResolvedPairs(Vm& vm, RegionId area, const ResolveResult& r);

} // namespace plc::vm
