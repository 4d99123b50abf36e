// The chart of 500 steps with two action rows each and 140 divergences:
// the layout walk the root flow runs on every paint (CSFCFlow::Layout
// through CSFCPOU::UpdatePOU), one paint of the scene for a view over the
// chart's top (the root flow lays out and draws the whole chart, clipped to
// the view), its save and its load. The chart is built once, outside the
// timing.
#include "SfcBenchChart.h"
#include "QtBenchMain.h"

#include "SFCTestSupport.h"

#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCView.h>

#include <projdata/CAppGlobalFunc.h>

#include <QApplication>
#include <QDataStream>
#include <QPixmap>

namespace {

const sfcbench::BenchChart* g_chart = nullptr;

bool ready(benchmark::State& state)
{
    if (g_chart && g_chart->pou)
        return true;
    state.SkipWithError("the chart could not be built");
    return false;
}

void counters(benchmark::State& state)
{
    state.counters["steps"] = g_chart->steps;
    state.counters["transitions"] = g_chart->transitions;
    state.counters["rows"] = g_chart->rows;
}

void BM_SfcLayout500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        g_chart->pou->UpdatePOU();
        benchmark::ClobberMemory();
    }
    counters(state);
}
BENCHMARK(BM_SfcLayout500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcPaint500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    QImage image;
    for (auto _ : state) {
        sfcbench::paintChart(g_chart->pou, image, sfcbench::viewArea());
        benchmark::ClobberMemory();
    }
    counters(state);
}
BENCHMARK(BM_SfcPaint500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcSave500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    QByteArray bytes;
    for (auto _ : state) {
        bytes = sfctest::saveBytes(g_chart->pou);
        benchmark::DoNotOptimize(bytes.data());
    }
    counters(state);
    state.counters["bytes"] = bytes.size();
}
BENCHMARK(BM_SfcSave500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcLoad500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    const QByteArray bytes = sfctest::saveBytes(g_chart->pou);
    for (auto _ : state) {
        CSFCPOU copy;
        if (!sfctest::loadBytes(&copy, bytes)) {
            state.SkipWithError("the chart does not read back");
            return;
        }
        benchmark::ClobberMemory();
    }
    counters(state);
    state.counters["bytes"] = bytes.size();
}
BENCHMARK(BM_SfcLoad500Steps)->Unit(benchmark::kMillisecond);

// One verb on the chart, layout included, then its undo (also with the
// layout): the verb is timed in one benchmark, the undo in the other.
void editBench(benchmark::State& state, sfcbench::Edit edit, bool timeUndo)
{
    if (!ready(state))
        return;
    CSFCPOU* pou = g_chart->pou;
    CAppGlobalFunc::SetMaxRedoUndoNum(100);
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = sfcbench::prepareEdit(pou, edit);
        if (!timeUndo)
            state.ResumeTiming();
        const bool done = prepared && sfcbench::runEdit(pou, edit);
        if (!timeUndo)
            state.PauseTiming();
        if (!done) {
            state.SkipWithError("the edit found no place");
            state.ResumeTiming();
            return;
        }
        if (timeUndo)
            state.ResumeTiming();
        pou->Undo();
        if (!timeUndo)
            state.ResumeTiming();
        benchmark::ClobberMemory();
    }
    pou->FlushRedoCmdList();
    counters(state);
}

void BM_SfcInsertStep500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::InsertStep, false);
}
BENCHMARK(BM_SfcInsertStep500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcInsertStepUndo500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::InsertStep, true);
}
BENCHMARK(BM_SfcInsertStepUndo500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcDeleteRun500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::DeleteRun, false);
}
BENCHMARK(BM_SfcDeleteRun500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcDeleteRunUndo500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::DeleteRun, true);
}
BENCHMARK(BM_SfcDeleteRunUndo500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcPaste20Blocks500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::Paste20, false);
}
BENCHMARK(BM_SfcPaste20Blocks500Steps)->Unit(benchmark::kMillisecond);

void BM_SfcPaste20BlocksUndo500Steps(benchmark::State& state)
{
    editBench(state, sfcbench::Edit::Paste20, true);
}
BENCHMARK(BM_SfcPaste20BlocksUndo500Steps)->Unit(benchmark::kMillisecond);

// The editor window opened on the chart: window, panes, view, scene, the
// chart's layout and the first paint of the view's area (1200 x 900).
void BM_SfcEditorOpen500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        auto* win = new CSFCEditorWin(g_chart->pou);
        win->resize(1200, 1100);
        win->show();
        QPixmap first = win->getSFCView()->viewport()->grab();
        benchmark::DoNotOptimize(first.cacheKey());
        state.PauseTiming();
        delete win;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    counters(state);
}
BENCHMARK(BM_SfcEditorOpen500Steps)->Unit(benchmark::kMillisecond);

// One full repaint of the open editor's chart area.
void BM_SfcEditorRepaint500Steps(benchmark::State& state)
{
    if (!ready(state))
        return;
    CSFCEditorWin win(g_chart->pou);
    win.resize(1200, 1100);
    win.show();
    QWidget* viewport = win.getSFCView()->viewport();
    QPixmap image(viewport->size());
    for (auto _ : state) {
        viewport->render(&image);
        benchmark::ClobberMemory();
    }
    counters(state);
}
BENCHMARK(BM_SfcEditorRepaint500Steps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto chart = std::make_shared<sfcbench::BenchChart>(sfcbench::buildBenchChart());
        g_chart = chart.get();
        return std::shared_ptr<void>(chart);
    });
}
