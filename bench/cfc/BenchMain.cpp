// Routing every line of a chart of 500 boxes (about 1,000 lines, feedback
// lines and lines back around boxes among them) with
// ResetAllElementLineShape, what the editor runs after a zoom or a paste.
// The chart is built once, outside the timing.
#include "CfcBenchChart.h"
#include "QtBenchMain.h"

namespace {

const cfcbench::BenchChart* g_chart = nullptr;

void BM_RouteAllLines500Boxes(benchmark::State& state)
{
    if (!g_chart || !g_chart->pou) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    CCFCPOU* pou = g_chart->pou;
    for (auto _ : state) {
        pou->ResetAllElementLineShape();
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = g_chart->lines;
    state.counters["feedback"] = g_chart->feedbackLines;
    state.counters["backward"] = g_chart->backwardLines;
}
BENCHMARK(BM_RouteAllLines500Boxes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto chart = std::make_shared<cfcbench::BenchChart>(cfcbench::buildBenchChart());
        g_chart = chart.get();
        return std::shared_ptr<void>(chart);
    });
}
