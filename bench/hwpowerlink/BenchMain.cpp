// Opening a POWERLINK master with 100 couplers (100 XDD imports) and
// generating its concise configuration (goal: < 1 s together).
#include "PowerlinkBenchNetwork.h"
#include "QtBenchMain.h"

namespace {

void BM_PowerlinkOpen100CouplersAndGenerate(benchmark::State& state)
{
    plbench::Result r;
    for (auto _ : state) {
        r = plbench::openAndGenerate(100);
        if (r.code != 0) {
            state.SkipWithError("the generation failed");
            return;
        }
    }
    state.counters["cdc_bytes"] = double(r.cdcBytes);
}
BENCHMARK(BM_PowerlinkOpen100CouplersAndGenerate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv);
}
