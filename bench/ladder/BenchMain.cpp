// The LD layout passes of a body of 999 networks (the editor's limit):
// CalcElementSize + CalcElementPosition, what every repaint of the editor
// runs after a change; an insertion; opening the editor window on it. The
// body is built once, outside the timing.
#include "LdBenchBody.h"
#include "QtBenchMain.h"

#include <ladder/CLDEditorWin.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>

#include <QPixmap>

#include <memory>
#include <testsupport/ScriptedUiHost.h>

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

// One contact inserted to the right of the first contact of the last
// network, with the relation pass and the size test of the insertion, then
// both layout passes: what the editor runs for one insert command. The
// last network is full, so the tail network is refused at the 999 limit
// (its warning answered); the contact is deleted again outside the timing.
void BM_LDInsertIntoLastNetwork(benchmark::State& state)
{
    CLDPOU* pou = g_pou;
    if (!pou) {
        state.SkipWithError("the body could not be built");
        return;
    }
    vp::test::ScriptedUiHost ui;
    ui.alwaysMessage(QString::fromUtf8("网络节点不能超过999个!"), vp::ui::Ok);
    const int cap = CAppGlobalFunc::GetMaxRedoUndoNum();
    CAppGlobalFunc::SetMaxRedoUndoNum(10);
    const CLDElement* last = pou->GetElement(pou->Root()->GetChildID(pou->Root()->ChildCount() - 1));
    const CLDElement* assign = pou->GetElement(last->GetChildID(0));
    const CLDElement* series = pou->GetElement(assign->GetChildID(0));
    const int first = series->GetChildID(0);
    for (auto _ : state) {
        state.PauseTiming();
        pou->ClearChosenData(false);
        pou->Selection() = {first};
        pou->SetCurrentElement(pou->GetElement(first));
        pou->SetChosenPart(1);
        pou->PasteList() = {pou->CreateElement(LDContact)->GetID()};
        state.ResumeTiming();
        const bool ok = pou->AddTotal(1);
        pou->CalcElementSize();
        pou->CalcElementPosition(5, 5);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("the insertion was refused");
        pou->DeleteElement(false);
        state.ResumeTiming();
    }
    CAppGlobalFunc::SetMaxRedoUndoNum(cap);
}
BENCHMARK(BM_LDInsertIntoLastNetwork)->Unit(benchmark::kMillisecond);

// Opening the LD editor window on the 999-network body and closing it:
// the variable table, the view and its scene with every element's item,
// the first layout, the first paint of the diagram, then the window freed.
void BM_LDEditorWinOpen999Networks(benchmark::State& state)
{
    CLDPOU* pou = g_pou;
    if (!pou) {
        state.SkipWithError("the body could not be built");
        return;
    }
    for (auto _ : state) {
        auto win = std::make_unique<CLDEditorWin>(pou, nullptr);
        win->resize(1000, 720);
        win->show();
        QPixmap painted = win->getLdView()->grab();
        benchmark::DoNotOptimize(painted);
        win.reset();
    }
}
BENCHMARK(BM_LDEditorWinOpen999Networks)->Unit(benchmark::kMillisecond);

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
