// plcvm_bench: the benchmark cycle on the VM and natively, whole and by part,
// followed by the ratios VM / native. With --check-ratio=R it exits 1 when the
// whole-cycle ratio is R or more.
#include "CycleData.h"
#include "CycleVm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace plcbench;

namespace {

const char* const kPartNames[] = {"A_IntLoop", "B_RealLoop", "C_TonCtu", "D_Concat", "Cycle"};

std::unique_ptr<CycleVm> g_vm;

void runVm(benchmark::State& state, Part part)
{
    uint32_t now = 0;
    for (auto _ : state) {
        if (!g_vm->run(part, ++now)) {
            state.SkipWithError("VM fault");
            break;
        }
    }
}

void runNative(benchmark::State& state, Part part)
{
    auto data = std::make_unique<CycleData>();
    initBlock(*data);
    NativeRing ring;
    CycleData* d = data.get();
    uint32_t now = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d);
        ++now;
        switch (part) {
        case Part::A: nativePartA(d); break;
        case Part::B: nativePartB(d); break;
        case Part::C: nativePartC(d, now); break;
        case Part::D: nativePartD(d, ring); break;
        case Part::Cycle: nativeCycle(d, now, ring); break;
        }
        benchmark::ClobberMemory();
    }
}

// Keeps the real time per iteration of every benchmark: the median when
// repetitions were asked for (--benchmark_repetitions), else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                single[name] = r.GetAdjustedRealTime();
        }
    }
    bool time(const std::string& name, double& t) const
    {
        auto m = median.find(name);
        if (m != median.end()) {
            t = m->second;
            return true;
        }
        auto s = single.find(name);
        if (s != single.end()) {
            t = s->second;
            return true;
        }
        return false;
    }
    std::map<std::string, double> median, single;
};

} // namespace

int main(int argc, char** argv)
{
    double limit = 0;
    std::vector<char*> args;
    std::string path = PLCVM_BENCH_CYCLE;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--check-ratio=", 14) == 0)
            limit = std::atof(argv[i] + 14);
        else if (std::strncmp(argv[i], "--cycle=", 8) == 0)
            path = argv[i] + 8;
        else
            args.push_back(argv[i]);
    }
    std::string error;
    g_vm = CycleVm::load(path, &error);
    if (!g_vm) {
        std::fprintf(stderr, "plcvm_bench: %s\n", error.c_str());
        return 2;
    }
    for (int p = 0; p < 5; ++p) {
        const Part part = static_cast<Part>(p);
        const std::string base = p == 4 ? "BM_Cycle" : std::string("BM_Part") + kPartNames[p];
        benchmark::RegisterBenchmark((base + "/Vm").c_str(), runVm, part);
        benchmark::RegisterBenchmark((base + "/Native").c_str(), runNative, part);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double whole = 0;
    std::printf("\nVM / native (real time per iteration%s):\n", reporter.median.empty() ? "" : ", medians");
    for (int p = 0; p < 5; ++p) {
        const std::string base = p == 4 ? "BM_Cycle" : std::string("BM_Part") + kPartNames[p];
        double vm = 0, nat = 0;
        if (!reporter.time(base + "/Vm", vm) || !reporter.time(base + "/Native", nat) || nat <= 0)
            continue;
        const double ratio = vm / nat;
        std::printf("  %-22s %8.2f\n", (p == 4 ? "whole cycle" : kPartNames[p]), ratio);
        if (p == 4)
            whole = ratio;
    }
    benchmark::Shutdown();
    g_vm.reset();
    if (limit > 0) {
        if (whole <= 0) {
            std::printf("whole-cycle ratio not measured\n");
            return 1;
        }
        std::printf("whole-cycle ratio %.2f, limit %.2f: %s\n", whole, limit, whole < limit ? "ok" : "too slow");
        return whole < limit ? 0 : 1;
    }
    return 0;
}
