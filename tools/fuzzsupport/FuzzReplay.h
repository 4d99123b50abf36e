#pragma once
// The replay of a fuzz target in a test: every input of its checked-in
// corpus (seeds and what the fuzzer found), then deterministic mutations of
// them, then an empty input, each through the target's entry, which answers
// 0. A fault shows as a sanitizer report that ends the run.

#include "FuzzCorpus.h"

#include <string>

namespace vpfuzz {

// At least minInputs files are expected in the corpus folder.
void replay(const std::string& corpusFolder, Target target, size_t mutations, uint64_t seed, size_t minInputs = 10);

} // namespace vpfuzz
