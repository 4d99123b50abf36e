// The .pasm text form: directives and instructions that ImageBuilder turns
// into an image and its companion files.
#pragma once

#include "plcvm/asm/ImageBuilder.h"

#include <string>

namespace plc::pasm {

// Feeds the text into the builder. On failure error reads "line N: reason".
bool assemble(const std::string& text, ImageBuilder& builder, std::string* error);
bool assembleFile(const std::string& path, ImageBuilder& builder, std::string* error);

} // namespace plc::pasm
