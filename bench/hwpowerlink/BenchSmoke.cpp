// The benchmark's network is what it claims: 100 controlled nodes imported
// from the shipped description and a concise configuration generated
// without an error. CI runs this once; no timing.
#include "PowerlinkBenchNetwork.h"

#include <gtest/gtest.h>

TEST(PowerlinkBench, HundredCouplersOpenAndGenerate)
{
    const plbench::Result r = plbench::openAndGenerate(100);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.nodes, 101);
    EXPECT_GT(r.cdcBytes, 100u * 100u);
}
