// Opening a chart of 2,000 elements in the CFC editor window offscreen: the
// window with its pane and view, the scene filled, the sheet fitted, every
// element laid out and every line routed on first showing. The chart is the
// check-and-compile chart, built once outside the timing.
#include "CfcBenchChart.h"

#include <cfc/CCFCEditorWin.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_OpenEditorWindow2000Elements(benchmark::State& state)
{
    // Kept until the process ends: its project must not outlive the
    // application object's teardown order.
    static const cfcbench::CompileChart& chart = *new cfcbench::CompileChart(cfcbench::buildCompileChart());
    if (!chart.pou) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    for (auto _ : state) {
        auto win = std::make_unique<CCFCEditorWin>(chart.pou);
        win->resize(1200, 900);
        win->show();
        benchmark::DoNotOptimize(win.get());
        state.PauseTiming();
        win.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = double(chart.pou->Elements().size());
}
BENCHMARK(BM_OpenEditorWindow2000Elements)->Unit(benchmark::kMillisecond);

}  // namespace
