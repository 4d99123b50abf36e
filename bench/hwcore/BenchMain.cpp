// Compiling a station's hardware tree and taking the CommConf image, what
// the project compile does for the hardware before the link: a controller
// with one port, eight buses and 32 I/O modules on each (256 modules). One
// iteration is a full compile (every record built twice, normal and
// incremental, every change flag set) plus the image copy.
#include "QtBenchMain.h"

#include <testsupport/HwTestNodes.h>

#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>

#include <QLoggingCategory>

#include <memory>

namespace {

struct Station {
    vp::test::ProjectBuilder builder;
    QHWContainer* hw = nullptr;
};

Station* g_station = nullptr;

void BM_HWCompileAndImage256Modules(benchmark::State& state)
{
    QHWContainer* hw = g_station->hw;
    uint length = 0;
    for (auto _ : state) {
        uint errors = 0, warnings = 0;
        if (hw->HWCompile(1, errors, warnings) != 0 || errors) {
            state.SkipWithError("the compile failed");
            return;
        }
        std::unique_ptr<char[]> image(hw->HWGetDownloadData(length));
        if (!image) {
            state.SkipWithError("no image");
            return;
        }
        benchmark::DoNotOptimize(image.get());
    }
    state.counters["image_bytes"] = length;
    state.counters["modules"] = hw->dataContainer()->modules().size() - 10;
}
BENCHMARK(BM_HWCompileAndImage256Modules)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        vp::test::registerTestNodes();
        auto station = std::make_shared<Station>();
        g_station = station.get();
        QHWContainer* hw = new QHWContainer(station->builder.station());
        station->hw = hw;
        station->builder.station()->SetBaseDpContainer(hw);
        auto enter = [hw](CUnknown* n) {
            n->setFrameContainer(hw->frameContainer());
            hw->dataContainer()->addAModule(n->ObjectID(), n);
        };
        auto* cpu = new vp::test::CTstCpu;
        cpu->SetObjectID(1);
        enter(cpu);
        auto* port = new vp::test::CTstPort(cpu);
        enter(port);
        for (int b = 0; b < 8; ++b) {
            auto* bus = new vp::test::CTstBus(port);
            bus->setIECTaskName(QStringLiteral("Task1"));
            enter(bus);
            for (int m = 0; m < 32; ++m)
                enter(new vp::test::CTstIo(bus));
        }
        return std::static_pointer_cast<void>(station);
    });
}
