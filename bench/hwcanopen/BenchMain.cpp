// Two CANopen figures: reading an EDS of 2,000 objects (about 6,000
// sections) into a document, and building the candidate tree of a transmit
// PDO for "PDO参数列表" from it (every index of 1000h-1FFEh, 2000h-5FFEh and
// 6000h-9FFEh looked up, about 36,860 look-ups). Together below 100 ms.
#include "EdsBenchFile.h"
#include "QtBenchMain.h"

#include <fieldbus/canopen/CanOpenHelpers.h>
#include <fieldbus/canopen/EdsReader.h>
#include <fieldbus/canopen/PdoParameterListDialog.h>

#include <QTemporaryDir>

namespace {

QString g_path;

void BM_ParseEds2000Objects(benchmark::State& state)
{
    int objects = 0;
    for (auto _ : state) {
        std::unique_ptr<EdsDocument> eds = ParseEdsFile(g_path);
        if (!eds) {
            state.SkipWithError("the file was not read");
            return;
        }
        objects = eds->objects.size();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_ParseEds2000Objects)->Unit(benchmark::kMillisecond);

void BM_ReadIniSectionsOnly(benchmark::State& state)
{
    int sections = 0;
    for (auto _ : state)
        sections = ReadIniSections(g_path).size();
    state.counters["sections"] = sections;
}
BENCHMARK(BM_ReadIniSectionsOnly)->Unit(benchmark::kMillisecond);

void BM_TpdoCandidateTree(benchmark::State& state)
{
    const std::unique_ptr<EdsDocument> eds = ParseEdsFile(g_path);
    if (!eds) {
        state.SkipWithError("the file was not read");
        return;
    }
    int areas = 0;
    for (auto _ : state) {
        const PdoMappingObject tree = BuildPdoCandidateTree(*eds, true);
        areas = tree.subObjects.size();
    }
    state.counters["areas"] = areas;
}
BENCHMARK(BM_TpdoCandidateTree)->Unit(benchmark::kMillisecond);

void BM_ParseEdsAndTpdoCandidates(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<EdsDocument> eds = ParseEdsFile(g_path);
        if (!eds) {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(BuildPdoCandidateTree(*eds, true));
    }
}
BENCHMARK(BM_ParseEdsAndTpdoCandidates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto dir = std::make_shared<QTemporaryDir>();
        g_path = canopenbench::writeEdsFile(dir->path());
        return std::static_pointer_cast<void>(dir);
    });
}
