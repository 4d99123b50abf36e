// iec_parse_bench: the ST parser's check of a generated 10,000-line POU
// (yyparse, the whole analysis and tree), reported as lines per second.
#include "StBenchPou.h"

#include <iec/CIEC2STPOU.h>
#include <iec/CIECParse.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <testsupport/ProjectBuilder.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kLines = 10000;

void BM_ParseStPou(benchmark::State& state)
{
    auto project = iecbench::buildBenchProject();
    CIEC2STPOU* pou = project->ok() ? iecbench::benchPou(*project) : nullptr;
    if (!pou) {
        state.SkipWithError("the benchmark project was not built");
        return;
    }
    const QByteArray text = iecbench::benchText(kLines / iecbench::kBlockLines);
    for (auto _ : state) {
        // What a check leaves is cleared before the next one, as a compile
        // does, so that every check starts from the same model.
        state.PauseTiming();
        QByteArray copy = text;
        char* writable = copy.data();  // yyparse takes a writable text; the copy is not timed
        pou->ClearAllError();
        pou->ReleaseCrossRecordList();
        project->station()->GetCrossTable().RemovePOURecords(pou->GetPOUName());
        pou->GetInvokeArray().clear();
        state.ResumeTiming();
        CIECParse parse(pou);
        if (!parse.yyparse(writable)) {
            state.SkipWithError("the body did not parse without error");
            break;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseStPou)->Unit(benchmark::kMillisecond);

// The tokenizer alone over the same body: the part of the check that is
// not the parser's own.
void BM_TokenizeStPou(benchmark::State& state)
{
    const QByteArray text = iecbench::benchText(kLines / iecbench::kBlockLines);
    CVPFlexLexer lexer;
    for (auto _ : state) {
        QByteArray copy = text;
        tagLexicalTokenList* tokens = nullptr;
        lexer.GetTokenListForST(copy.data(), tokens);
        lexer.FreeTokenListMem(tokens);
    }
    state.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TokenizeStPou)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
