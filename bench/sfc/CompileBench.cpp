// The project compile of a generated SFC program of 500 steps (inline ST
// conditions, an N block per step over 50 ST actions, 140 divergences):
// the check of the chart and its actions, the code of the 50 actions and of
// the chart's body, and the link, everything compiled anew each time. The
// program is built once, outside the timing.
#include "SfcCompileProgram.h"
#include "QtBenchMain.h"

namespace {

sfcbench::CompileProgram* g_program = nullptr;

void BM_SfcCheckAndCompile500Steps(benchmark::State& state)
{
    if (!g_program || !g_program->project) {
        state.SkipWithError("the program could not be built");
        return;
    }
    for (auto _ : state) {
        if (!sfcbench::compileAll(*g_program->project)) {
            state.SkipWithError("the compile failed");
            return;
        }
    }
    state.counters["steps"] = g_program->steps;
    state.counters["transitions"] = g_program->transitions;
    state.counters["actions"] = g_program->actions;
}
BENCHMARK(BM_SfcCheckAndCompile500Steps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto program = std::make_shared<sfcbench::CompileProgram>(sfcbench::buildCompileProgram());
        g_program = program.get();
        return std::shared_ptr<void>(program);
    });
}
