// Text listings of images and objects.
#pragma once

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Encoding.h"

#include <string>

namespace plc::pasm {

// One instruction; branch and call targets are shown as image offsets when
// the instruction lies at image offset `at`.
std::string formatInsn(const isa::Insn& in, uint32_t at);
// Header, directory, functions, relocations and external list of an image.
std::string disassembleImage(const isa::Bytes& image);
// Header, code, fixups, symbols, literals, frame and debug positions of an object.
std::string disassembleObject(const isa::Bytes& object);
// Chooses by magic; a boot file is listed by its image.
std::string disassemble(const isa::Bytes& data, std::string* error);

} // namespace plc::pasm
