// Three Modbus figures: the check and compile of a TCP master's subtree of
// 1,000 commands (8 devices × 125, 10 channels each: every channel name
// and trigger checked, every record built), the opening of a 125-command
// table (its rows and its channel model of 1,250 channels), and the
// deletion of its first command (the 1,240 channels behind it and their
// rows renumbered).
#include "ModbusBenchStation.h"
#include "QtBenchMain.h"

#include <modules/ModbusSlave.h>
#include <ports/ModbusCommandTable.h>
#include <ports/ModbusMaster.h>

#include <QStandardItemModel>

namespace {

mbbench::Station* g_station = nullptr;

void BM_ModbusMasterCompile1000Commands(benchmark::State& state)
{
    for (auto _ : state) {
        if (mbbench::compileMaster(*g_station) != 0) {
            state.SkipWithError("the compile failed");
            return;
        }
    }
    state.counters["record_bytes"] = mbbench::master(*g_station)->GetConfigDataLen();
}
BENCHMARK(BM_ModbusMasterCompile1000Commands)->Unit(benchmark::kMillisecond);

void BM_ModbusTableOpen125Commands(benchmark::State& state)
{
    CModbusSlave_TCP* d = mbbench::tableDevice(*g_station);
    int rows = 0;
    for (auto _ : state) {
        CSlaveConfigWidget table(d->catalogDescription(), &d->orders(), d, nullptr);
        rows = table.tableModel()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ModbusTableOpen125Commands)->Unit(benchmark::kMillisecond);

void BM_ModbusDeleteFirstOf125Commands(benchmark::State& state)
{
    for (auto _ : state) {
        mbbench::deleteFirst(*g_station);
        state.PauseTiming();
        mbbench::addBack(*g_station);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ModbusDeleteFirstOf125Commands)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        std::shared_ptr<mbbench::Station> station = mbbench::makeStation();
        g_station = station.get();
        return std::static_pointer_cast<void>(station);
    });
}
