// The replay test of one fuzz target (vp_add_fuzz_target): its corpus and
// deterministic mutations through the same entry as the libFuzzer program.
#include "FuzzReplay.h"

#include <gtest/gtest.h>

int VP_FUZZ_ENTRY(const uint8_t* data, size_t size);

TEST(FuzzReplay, VP_FUZZ_NAME)
{
    vpfuzz::replay(VP_FUZZ_CORPUS, VP_FUZZ_ENTRY, VP_FUZZ_MUTATIONS, VP_FUZZ_SEED);
}
