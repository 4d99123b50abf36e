/*
 * Runs a target over its corpus, seeded mutations and an empty input, expecting 0 each time.
 */
#include "FuzzReplay.h"

#include <gtest/gtest.h>

namespace vpfuzz {

void replay(const std::string& corpusFolder, Target target, size_t mutations, uint64_t seed, size_t minInputs)
{
    const std::vector<Bytes> inputs = readCorpus(corpusFolder);
    // A failed assertion returns here, so with minInputs above 0 the modulo below never divides by
    // zero.
    ASSERT_GE(inputs.size(), minInputs) << "the corpus in " << corpusFolder;
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(target(inputs[i].data(), inputs[i].size()), 0) << "corpus input " << i;
    Random rnd{seed};
    for (size_t i = 0; i < mutations; ++i) {
        const Bytes in = mutate(inputs[i % inputs.size()], inputs, rnd);
        EXPECT_EQ(target(in.data(), in.size()), 0) << "mutation " << i;
    }
    EXPECT_EQ(target(nullptr, 0), 0) << "an empty input";
}

} // namespace vpfuzz
