#pragma once
// The declaration parser under the fuzzer: the input, as a NUL-terminated
// text (GBK, as its callers hand it over), goes through each of the four
// conversions; what they give is freed. Answers 0; a fault is a sanitizer
// report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzDeclaration(const uint8_t* data, size_t size);

namespace declfuzz {

std::vector<std::string> seeds();

} // namespace declfuzz
