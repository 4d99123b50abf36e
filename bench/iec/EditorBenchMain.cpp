// iec_editor_bench: the ST editor's open of a generated 10,000-line POU with
// every line coloured, the check and compile of that POU as a user's
// compile runs them, and the code generator's entrance alone over its tree.
#include "StEditorBench.h"

#include <xcg/XcgApi.h>

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kLines = 10000;

void BM_EditorOpenAndStyle(benchmark::State& state)
{
    iecbench::EditorBenchProject project(kLines);
    if (!project.error().isEmpty()) {
        state.SkipWithError(qPrintable(project.error()));
        return;
    }
    for (auto _ : state) {
        CSTEditorWin win(project.bench());
        win.load();
        win.getSTWin()->colouriseAll();
        benchmark::DoNotOptimize(win.getSTWin()->lines());
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EditorOpenAndStyle)->Unit(benchmark::kMillisecond);

void BM_CheckAndCompile(benchmark::State& state)
{
    iecbench::EditorBenchProject project(kLines);
    if (!project.error().isEmpty()) {
        state.SkipWithError(qPrintable(project.error()));
        return;
    }
    QString why;
    for (auto _ : state) {
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
        // The body is checked, built and lowered in full; its code is above
        // the 512 KiB one POU may have, which the entrance says at the end.
        if (!project.checkAndCompile(project.bench(), &why) &&
            vp::xcg::LastEntrance().result != vp::xcg::result::CodeTooLarge) {
            state.SkipWithError(qPrintable(why));
            break;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckAndCompile)->Unit(benchmark::kMillisecond);

// The code generator's share of the above: the entrance alone (tree check,
// frame, lowering, object) over the tree the compile built, taken again
// from the arena, which keeps it until the next reset.
void BM_CodeGenerator(benchmark::State& state)
{
    iecbench::EditorBenchProject project(kLines);
    if (!project.error().isEmpty()) {
        state.SkipWithError(qPrintable(project.error()));
        return;
    }
    tagXcgParameter* params = nullptr;
    tagXcgTreeNode* root = nullptr;
    vp::xcg::SetEntranceHook([&](const vp::xcg::EntranceRecord&, const tagXcgParameter* p, const tagXcgTreeNode* r) {
        params = const_cast<tagXcgParameter*>(p);
        root = const_cast<tagXcgTreeNode*>(r);
    });
    project.reset();
    QString why;
    project.checkAndCompile(project.bench(), &why);
    vp::xcg::SetEntranceHook({});
    if (!root) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    CObjMemFile file;
    int result = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = XcgEntrance(params, root, &file, 0));
    if (result != vp::xcg::result::Ok && result != vp::xcg::result::CodeTooLarge)
        state.SkipWithError(qPrintable(XcgLastError()));
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CodeGenerator)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
