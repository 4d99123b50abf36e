// Routing every line of a chart of 500 boxes (about 1,000 lines, feedback
// lines and lines back around boxes among them) with
// ResetAllElementLineShape, what the editor runs after a zoom or a paste.
// Checking and compiling a chart of 2,000 elements (500 operator boxes in
// chains with their inputs and outputs), what a build does for a CFC POU
// after an edit. Ordering charts of 2,000 elements by data flow (chains,
// feedback loops, a lattice) and sorting the compile's order list. The
// charts are built once, outside the timing.
#include "CfcBenchChart.h"
#include "QtBenchMain.h"

#include <cfc/CFCCommands.h>

namespace {

const cfcbench::BenchChart* g_chart = nullptr;
const cfcbench::CompileChart* g_compileChart = nullptr;
const cfcbench::OrderChart* g_orderCharts[3] = {nullptr, nullptr, nullptr};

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

// The sort by data flow of a whole chart (what the order verb runs), from
// orders in reverse creation order each time.
void BM_DataflowSort2000Elements(benchmark::State& state)
{
    const cfcbench::OrderChart* chart = g_orderCharts[state.range(0)];
    if (!chart || !chart->pou) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    CCFCPOU* pou = chart->pou;
    for (auto _ : state) {
        state.PauseTiming();
        cfcbench::scrambleOrders(pou);
        state.ResumeTiming();
        CSortByDataFlowCmd cmd;
        cmd.ResetCmd();
        cmd.RecordOrders(pou);
        cmd.Redo(pou);
        benchmark::ClobberMemory();
    }
    state.counters["elements"] = pou->Elements().size();
    state.counters["boxes"] = chart->boxes;
    state.counters["lines"] = chart->lines;
}
BENCHMARK(BM_DataflowSort2000Elements)
    ->ArgName("shape")
    ->Arg(int(cfcbench::OrderShape::Chains))
    ->Arg(int(cfcbench::OrderShape::FeedbackLoops))
    ->Arg(int(cfcbench::OrderShape::Lattice))
    ->Unit(benchmark::kMillisecond);

// The compile's order list: (id, order) of every executed element sorted by
// order.
void BM_CompileOrder2000Elements(benchmark::State& state)
{
    const cfcbench::OrderChart* chart = g_orderCharts[int(cfcbench::OrderShape::Lattice)];
    if (!chart || !chart->pou) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    cfcbench::scrambleOrders(chart->pou);
    QList<CCFCElementIDAndExecuteOrder*> list;
    for (auto _ : state) {
        chart->pou->SortCFCExecute(list);
        benchmark::ClobberMemory();
    }
    state.counters["executed"] = list.size();
    qDeleteAll(list);
}
BENCHMARK(BM_CompileOrder2000Elements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        struct Charts {
            cfcbench::BenchChart route = cfcbench::buildBenchChart();
            cfcbench::CompileChart compile = cfcbench::buildCompileChart();
            cfcbench::OrderChart chains = cfcbench::buildOrderChart(cfcbench::OrderShape::Chains);
            cfcbench::OrderChart loops = cfcbench::buildOrderChart(cfcbench::OrderShape::FeedbackLoops);
            cfcbench::OrderChart lattice = cfcbench::buildOrderChart(cfcbench::OrderShape::Lattice);
        };
        auto charts = std::make_shared<Charts>();
        g_chart = &charts->route;
        g_compileChart = &charts->compile;
        g_orderCharts[0] = &charts->chains;
        g_orderCharts[1] = &charts->loops;
        g_orderCharts[2] = &charts->lattice;
        return std::shared_ptr<void>(charts);
    });
}
