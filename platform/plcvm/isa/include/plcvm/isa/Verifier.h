// Load-time verifier: after it accepted an image the interpreter trusts the
// static operands (frame, absolute and instance offsets, branch targets,
// register numbers) and checks only addresses computed at run time.
#pragma once

#include "plcvm/isa/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

struct VerifyLimits {
    uint32_t dataBase = 0;      // D: VM address of data offset 0
    uint32_t dataSize = 0;      // data memory the image needs (header word 24)
    uint32_t functionCount = 0; // function-table slots (header word 36)
};

struct VerifyResult {
    bool ok = true;
    uint32_t function = 0; // directory index
    uint32_t offset = 0;   // image offset of the offending instruction
    std::string message;
    // "**** VM verify: function %u offset 0x%x: %s ****"
    std::string logLine() const;
};

// Verifies the functions listed in dir against the rules of the instruction set.
VerifyResult verifyFunctions(const uint8_t* image, size_t size, const std::vector<DirEntry>& dir,
                             const VerifyLimits& limits);

// Reads header and directory of a relocated image and verifies them and every function.
VerifyResult verifyImage(const uint8_t* image, size_t size, uint32_t dataBase);

} // namespace plc::isa
