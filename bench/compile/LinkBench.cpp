// The object link and the image writer over 100 and 1,000 POUs compiled by
// the bytecode back end (the compile itself is outside the timing).

#include "LinkObjects.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LinkPous(benchmark::State& state)
{
    linkbench::ObjectSet set;
    if (!linkbench::makeObjects(int(state.range(0)), set)) {
        state.SkipWithError(set.error.c_str());
        return;
    }
    std::string error;
    for (auto _ : state) {
        plc::isa::ImageWriter::Output out;
        if (!linkbench::linkObjects(set, out, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(out.image.data());
    }
    state.counters["POUs/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LinkPous)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
