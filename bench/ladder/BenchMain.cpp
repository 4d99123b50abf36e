// The LD layout passes of a body of 999 networks (the editor's limit):
// CalcElementSize + CalcElementPosition, what every repaint of the editor
// runs after a change. The body is built once, outside the timing.
#include "LdBenchBody.h"
#include "QtBenchMain.h"

namespace {

CLDPOU* g_pou = nullptr;
CLDPOU* g_boxed = nullptr;

void layOut(benchmark::State& state, CLDPOU* pou)
{
    if (!pou) {
        state.SkipWithError("the body could not be built");
        return;
    }
    for (auto _ : state) {
        pou->CalcElementSize();
        pou->CalcElementPosition(5, 5);
        benchmark::DoNotOptimize(pou->Root()->GetRect());
    }
}

void BM_LDLayout999Networks(benchmark::State& state)
{
    layOut(state, g_pou);
}
BENCHMARK(BM_LDLayout999Networks)->Unit(benchmark::kMillisecond);

// The same networks, each with a TON box whose PT pin nests an ADD box.
void BM_LDLayout999NetworksWithBoxes(benchmark::State& state)
{
    layOut(state, g_boxed);
}
BENCHMARK(BM_LDLayout999NetworksWithBoxes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        struct Bodies {
            ldbench::BenchBody plain = ldbench::buildBenchBody();
            ldbench::BenchBody boxed = ldbench::buildBenchBody(ldbench::kNetworks, ldbench::Boxes::TonWithNestedAdd);
        };
        auto bodies = std::make_shared<Bodies>();
        g_pou = bodies->plain.pou;
        g_boxed = bodies->boxed.pou;
        return std::shared_ptr<void>(bodies);
    });
}
