/*
 * Loads a corpus into memory and derives altered inputs from it. Files are read in sorted order
 * and each random choice comes from the caller's Random, so the same corpus and seed give the same
 * inputs. The generator's state moves with each draw: adding, dropping or reordering a draw in the
 * mutation code changes that input and the ones made after it.
 */
#include "FuzzCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace vpfuzz {

std::vector<Bytes> readCorpus(const std::string& folder)
{
    // A directory is listed in no defined order, hence the sort below. A folder that cannot be
    // opened sets the error code instead of throwing and gives an empty result.
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(folder), error)) {
        if (e.is_regular_file())
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> inputs;
    for (const fs::path& p : files) {
        std::ifstream f(p, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return inputs;
}

uint64_t Random::next()
{
    // Unsigned overflow wraps, and the odd step takes the state through all 2^64 values before it
    // repeats.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

// Values that sit on the edges of lengths, counts, sizes and offsets.
const uint32_t EDGES[] = {0, 1, 2, 3, 4, 7, 8, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                          32768, 32769, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFCu, 0xFFFFFFFFu};

} // namespace

Bytes mutate(const Bytes& input, const std::vector<Bytes>& all, Random& rnd)
{
    // `all` must hold at least one input because the splice case indexes it; `input` itself may be
    // empty.
    Bytes b = input;
    const size_t steps = 1 + rnd.below(3);
    for (size_t s = 0; s < steps; ++s) {
        const uint32_t edge = EDGES[rnd.below(sizeof EDGES / sizeof EDGES[0])];
        switch (rnd.below(8)) {
        case 0: // one bit
            if (!b.empty())
                b[rnd.below(b.size())] ^= static_cast<uint8_t>(1u << rnd.below(8));
            break;
        case 1: // one byte on an edge
            if (!b.empty())
                b[rnd.below(b.size())] = static_cast<uint8_t>(edge);
            break;
        case 2: // a u16 field on an edge
            if (b.size() >= 2) {
                // The bound leaves room for at + 1: with 2 bytes, at is 0, and edge 0x7FFF is
                // stored as FF 7F.
                size_t at = rnd.below(b.size() - 1);
                b[at] = static_cast<uint8_t>(edge);
                b[at + 1] = static_cast<uint8_t>(edge >> 8);
            }
            break;
        case 3: // a u32 field on an edge
            if (b.size() >= 4) {
                size_t at = rnd.below(b.size() - 3);
                for (int i = 0; i < 4; ++i)
                    b[at + i] = static_cast<uint8_t>(edge >> (8 * i));
            }
            break;
        case 4: { // bytes removed
            if (b.empty())
                break;
            size_t at = rnd.below(b.size());
            // At least one byte goes, but none past the end: with 10 bytes, at 7 and a draw of 5,
            // min(3, 6) removes 3.
            size_t n = std::min(b.size() - at, 1 + rnd.below(8));
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            break;
        }
        case 5: { // bytes put in
            // size + 1 lets the new bytes go behind the last one, so an empty input can grow too.
            size_t at = rnd.below(b.size() + 1);
            Bytes more(1 + rnd.below(8));
            for (uint8_t& v : more)
                v = static_cast<uint8_t>(rnd.next());
            b.insert(b.begin() + static_cast<long>(at), more.begin(), more.end());
            break;
        }
        case 6: // cut short
            b.resize(rnd.below(b.size() + 1));
            break;
        default: { // the tail of another input
            const Bytes& other = all[rnd.below(all.size())];
            if (other.empty())
                break;
            size_t from = rnd.below(other.size());
            b.resize(rnd.below(b.size() + 1));
            b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        }
    }
    return b;
}

} // namespace vpfuzz
