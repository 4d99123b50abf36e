// The LD layout passes of a body of 999 networks (the editor's limit):
// CalcElementSize + CalcElementPosition, what every repaint of the editor
// runs after a change. The body is built once, outside the timing.
#include "LdBenchBody.h"
#include "QtBenchMain.h"

namespace {

CLDPOU* g_pou = nullptr;

void BM_LDLayout999Networks(benchmark::State& state)
{
    if (!g_pou) {
        state.SkipWithError("the body could not be built");
        return;
    }
    for (auto _ : state) {
        g_pou->CalcElementSize();
        g_pou->CalcElementPosition(5, 5);
        benchmark::DoNotOptimize(g_pou->Root()->GetRect());
    }
}
BENCHMARK(BM_LDLayout999Networks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto body = std::make_shared<ldbench::BenchBody>(ldbench::buildBenchBody());
        g_pou = body->pou;
        return std::shared_ptr<void>(body);
    });
}
