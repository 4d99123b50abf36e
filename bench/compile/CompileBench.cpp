// The project compile of a generated project of 1,000 ST POUs (check, code
// generation, link and the four output files): every POU anew, and after
// one program body changed (the change itself outside the timing).

#include "GeneratedProject.h"
#include "StProject.h"

#include "QtBenchMain.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Members are destroyed in reverse order, so the project goes before the temporary directory that
// its file path points into.
struct State {
    QTemporaryDir dir;
    compilebench::GeneratedProject generated = compilebench::generateProject(1000);
    vp::test::StProject project;
    bool ok = false;
};

State* g_state = nullptr;

// Skips with the first build error. value(0) yields an empty text when the list has none, where an
// index access would not be allowed.
bool ready(benchmark::State& state)
{
    if (g_state && g_state->ok)
        return true;
    state.SkipWithError(g_state ? g_state->project.errors.value(0).toStdString().c_str() : "no project");
    return false;
}

void BM_AllCompile(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        if (!g_state->project.compile(false, true)) {
            state.SkipWithError("compile errors");
            break;
        }
    }
}
BENCHMARK(BM_AllCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompileAfterOneBodyChanged(benchmark::State& state)
{
    if (!ready(state))
        return;
    // The last POU is a program, which changedBody needs because its added statement uses the
    // variable X.
    const compilebench::GeneratedPou& pou = g_state->generated.pous.last();
    auto* st = qobject_cast<CSTPOU*>(g_state->project.station()->POUs().Lookup(pou.name));
    int n = 0;
    // A full compile outside the timing gives the first timed compile a finished result to start
    // from.
    if (!st || !g_state->project.compile(false, true)) {
        state.SkipWithError("no project");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The rising n switches between adding 2 and adding 1, so the text differs from the one
        // compiled just before.
        st->setSTCode(compilebench::changedBody(pou, ++n));
        state.ResumeTiming();
        if (!g_state->project.compile(false, false)) {
            state.SkipWithError("compile errors");
            break;
        }
    }
}
BENCHMARK(BM_CompileAfterOneBodyChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto state = std::make_shared<State>();
        CAppGlobalFunc::SetProjectFilePath(state->dir.filePath(QStringLiteral("Bench.vpk")));
        state->ok = compilebench::buildInto(state->project, state->generated);
        // This raw pointer stays valid because the returned shared pointer is kept by
        // runQtBenchmarks until the benchmarks have ended. When buildInto failed, ok is false and
        // both benchmarks skip.
        g_state = state.get();
        return std::shared_ptr<void>(state, state.get());
    });
}
