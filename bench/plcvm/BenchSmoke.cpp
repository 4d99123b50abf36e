// The VM runs of the cycle, hand-written (cycle.pasm) and compiled from
// Structured Text by the project compile (cycle.st, its places checked
// against the symbol file), leave data blocks byte-identical to the native
// reference's: after the 3 cycles of the smoke check, and over enough
// cycles for the timers and counters to switch.
#include "CycleData.h"
#include "CycleSt.h"
#include "CycleVm.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plcbench;

namespace {

size_t firstDifference(const CycleData& a, const CycleData& b)
{
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < kBlockBytes; ++i)
        if (x[i] != y[i])
            return i;
    return kBlockBytes;
}

void runBoth(int cycles, CycleRun& vm, CycleData& native, NativeRing& ring)
{
    for (int n = 0; n < cycles; ++n) {
        const uint32_t now = native.cycle;
        ASSERT_TRUE(vm.run(Part::Cycle, now)) << "cycle " << n;
        nativeCycle(&native, now, ring);
    }
}

enum class Source { Pasm, St };

class BenchSmoke : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        std::string error;
        if (GetParam() == Source::Pasm)
            vm = CycleVm::load(std::string(VP_TEST_SOURCE_DIR) + "/cycle.pasm", &error);
        else
            vm = CycleSt::load(std::string(VP_TEST_SOURCE_DIR) + "/cycle.st", &error);
        ASSERT_TRUE(vm) << error;
        initBlock(native);
        ASSERT_EQ(firstDifference(*vm->block(), native), kBlockBytes) << "initial blocks";
    }
    std::unique_ptr<CycleRun> vm;
    CycleData native;
    NativeRing ring;
};

} // namespace

TEST_P(BenchSmoke, ThreeCyclesGiveTheSameBlock)
{
    runBoth(3, *vm, native, ring);
    EXPECT_EQ(firstDifference(*vm->block(), native), kBlockBytes);
    EXPECT_EQ(native.cycle, 3u);
    EXPECT_NE(native.acc, 0);
    EXPECT_EQ(native.lenSum, 3u * 100 * 20);
    EXPECT_EQ(native.errors, 0);
}

TEST_P(BenchSmoke, BlocksStayEqualWhileTimersAndCountersSwitch)
{
    for (int round = 0; round < 8; ++round) {
        runBoth(5, *vm, native, ring);
        ASSERT_EQ(firstDifference(*vm->block(), native), kBlockBytes) << "after " << native.cycle << " cycles";
    }
    int tonQ = 0, ctuQ = 0;
    for (int j = 0; j < 100; ++j) {
        tonQ += native.ton[j].q;
        ctuQ += native.ctu[j].q;
    }
    EXPECT_GT(tonQ, 0) << "some timers ran out";
    EXPECT_LT(tonQ, 100) << "and some did not";
    EXPECT_EQ(ctuQ, 100) << "20 rising edges reached PV 10 everywhere";
}

INSTANTIATE_TEST_SUITE_P(Cycle, BenchSmoke, ::testing::Values(Source::Pasm, Source::St),
                         [](const ::testing::TestParamInfo<Source>& info) {
                             return info.param == Source::Pasm ? std::string("Pasm") : std::string("St");
                         });
