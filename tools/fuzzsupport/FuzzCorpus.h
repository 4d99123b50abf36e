#pragma once
// The corpus of a fuzz target and the deterministic mutations its replay
// test runs in every build: the same inputs on every run and every machine.
// No Qt: the simulator's targets use it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vpfuzz {

using Bytes = std::vector<uint8_t>;
using Target = int (*)(const uint8_t* data, size_t size);

// Every regular file of the folder, in the order of their names.
std::vector<Bytes> readCorpus(const std::string& folder);

// splitmix64.
struct Random {
    uint64_t state;
    uint64_t next();
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// One to three of: a bit flipped, a byte or a little-endian u16/u32 field
// set to a value on the edge of lengths, counts and offsets, bytes removed
// or put in, the input cut short, or the tail of another input spliced on.
Bytes mutate(const Bytes& input, const std::vector<Bytes>& all, Random& rnd);

} // namespace vpfuzz
