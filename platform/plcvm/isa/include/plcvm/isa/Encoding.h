// Instruction encoder and decoder.
#pragma once

#include "plcvm/isa/Opcodes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plc::isa {

struct Insn {
    uint8_t op = 0;
    uint8_t a = 0, b = 0, c = 0;
    uint32_t w[4] = {0, 0, 0, 0};

    bool operator==(const Insn& o) const;
    bool operator!=(const Insn& o) const { return !(*this == o); }
    // Length in bytes (first word plus operand words).
    size_t length() const { return 4u * (1u + opInfo(op).words); }
};

inline uint32_t word0(uint8_t op, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0)
{
    return uint32_t(op) | uint32_t(a) << 8 | uint32_t(b) << 16 | uint32_t(c) << 24;
}

// Appends the instruction's words; an invalid opcode appends only W0.
void encode(const Insn& in, std::vector<uint32_t>& out);
// Appends the instruction little-endian to a byte buffer.
void encode(const Insn& in, std::vector<uint8_t>& out);

enum class DecodeStatus { Ok, InvalidOpcode, Truncated };
// Decodes the instruction at byte offset off of code[0, size).
DecodeStatus decode(const uint8_t* code, size_t size, size_t off, Insn& out);

} // namespace plc::isa
