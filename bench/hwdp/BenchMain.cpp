// Two Profibus-DP figures: the compile of a DP master's subtree with 124
// NX965 slaves (every slave checked, both records of every node built, the
// master's record of all areas), and the fill of the channel table "通道" of
// a communication module with 1,024 bit channels in 64 sub-modules.
#include "DPBenchStation.h"
#include "QtBenchMain.h"

#include <modules/DPModuleOption.h>
#include <ports/DPMaster.h>

#include <QStandardItemModel>

namespace {

dpbench::Station* g_station = nullptr;

void BM_DPMasterCompile124Slaves(benchmark::State& state)
{
    for (auto _ : state) {
        if (dpbench::compileMaster(*g_station) != 0) {
            state.SkipWithError("the compile failed");
            return;
        }
    }
    state.counters["record_bytes"] = dpbench::master(*g_station)->GetConfigDataLen();
}
BENCHMARK(BM_DPMasterCompile124Slaves)->Unit(benchmark::kMillisecond);

void BM_DPChannelTable1024Bits(benchmark::State& state)
{
    CMoudelOption* m = dpbench::bitModule(*g_station);
    for (auto _ : state)
        m->refreshChannelTable();
    int rows = 0;
    for (int t = 0; t < m->channelModel()->rowCount(); ++t)
        rows += m->channelModel()->item(t)->rowCount();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DPChannelTable1024Bits)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        std::shared_ptr<dpbench::Station> station = dpbench::makeStation();
        g_station = station.get();
        return std::static_pointer_cast<void>(station);
    });
}
