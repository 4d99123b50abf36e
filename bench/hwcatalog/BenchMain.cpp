// Reading a GSD file of 1,000 modules, each with its own parameter bytes (a
// constant and three references), what the hardware configuration asks for
// when a modular slave of another maker is added. Three passes over the
// file and the event-loop call per line and statement are included. The
// file is written once into a temporary catalog root, outside the timing;
// each iteration reads it with a fresh catalog container.
#include "GsdBenchFile.h"
#include "QtBenchMain.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <projdata/CAppGlobalFunc.h>

#include <QTemporaryDir>

#include <memory>

namespace {

const QString kFile = QStringLiteral("BIGSLAVE.GSD");

void BM_ParseGsd1000Modules(benchmark::State& state)
{
    int modules = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<QHWCatalogContainer>();
        state.ResumeTiming();
        const tagDP_DEVICE_PARAM* record = container->m_pGsd->GetGsdFilePara(kFile);
        if (!record) {
            state.SkipWithError("the file was refused");
            return;
        }
        modules = record->ModuleNum;
        benchmark::DoNotOptimize(record);
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
    state.counters["modules"] = modules;
}
BENCHMARK(BM_ParseGsd1000Modules)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        // A catalog root of its own holding only the benchmark's file.
        auto root = std::make_shared<QTemporaryDir>();
        CAppGlobalFunc::SetHWFileDir(root->path());
        gsdbench::writeGsdFile(kFile, gsdbench::buildGsdText());
        return std::static_pointer_cast<void>(root);
    });
}
