// Routing every line of a chart of 500 boxes (about 1,000 lines, feedback
// lines and lines back around boxes among them) with
// ResetAllElementLineShape, what the editor runs after a zoom or a paste.
// Checking and compiling a chart of 2,000 elements (500 operator boxes in
// chains with their inputs and outputs), what a build does for a CFC POU
// after an edit. The charts are built once, outside the timing.
#include "CfcBenchChart.h"
#include "QtBenchMain.h"

namespace {

const cfcbench::BenchChart* g_chart = nullptr;
const cfcbench::CompileChart* g_compileChart = nullptr;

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

void BM_CheckAndCompile2000Elements(benchmark::State& state)
{
    if (!g_compileChart || !g_compileChart->pou) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    CCFCPOU* pou = g_compileChart->pou;
    for (auto _ : state) {
        state.PauseTiming();
        cfcbench::forgetCompile(pou);
        state.ResumeTiming();
        if (!cfcbench::checkAndCompile(pou)) {
            state.SkipWithError("the chart does not compile");
            return;
        }
    }
    state.counters["elements"] = pou->Elements().size();
    state.counters["boxes"] = g_compileChart->boxes;
}
BENCHMARK(BM_CheckAndCompile2000Elements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        struct Charts {
            cfcbench::BenchChart route = cfcbench::buildBenchChart();
            cfcbench::CompileChart compile = cfcbench::buildCompileChart();
        };
        auto charts = std::make_shared<Charts>();
        g_chart = &charts->route;
        g_compileChart = &charts->compile;
        return std::shared_ptr<void>(charts);
    });
}
