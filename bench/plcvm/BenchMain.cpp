// plcvm_bench: the benchmark cycle on the VM, compiled from cycle.st (/St)
// and hand-written in cycle.pasm (/Vm), and natively, whole and by part,
// followed by the ratios VM / native. With --check-ratio=R it exits 1 when
// the whole-cycle ratio of the compiled cycle is R or more; --list prints
// the compiled cycle's listing instead.
#include "CycleData.h"
#include "CycleSt.h"
#include "CycleVm.h"

#include <QApplication>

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

// Indexed by the value of Part, so the order must follow that enum.
const char* const kPartNames[] = {"A_IntLoop", "B_RealLoop", "C_TonCtu", "D_Concat", "Cycle"};

std::unique_ptr<CycleRun> g_vm;
std::unique_ptr<CycleSt> g_st;

// Times one part on either VM program, since both are CycleRun objects. The task time starts at 1
// in each call and advances by one per iteration, as in runNative, so the timers see the same
// sequence of times.
void runOn(benchmark::State& state, CycleRun* vm, Part part)
{
    uint32_t now = 0;
    for (auto _ : state) {
        if (!vm->run(part, ++now)) {
            state.SkipWithError("VM fault");
            break;
        }
    }
}

// The native baseline for the ratios. Each call starts from a freshly initialised block and its
// own result ring, set up before the timed loop.
void runNative(benchmark::State& state, Part part)
{
    auto data = std::make_unique<CycleData>();
    initBlock(*data);
    NativeRing ring;
    CycleData* d = data.get();
    uint32_t now = 0;
    for (auto _ : state) {
        // Together with ClobberMemory below, this makes the compiler assume the block is read and
        // written elsewhere, so it can't drop the work whose results nobody uses.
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
    // Prints as usual, then stores the times by run_name, which has no aggregate suffix. The
    // median of BM_Cycle/St is therefore found under the same key as its single runs.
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
    // Prefers the median over a single run. Returns false and leaves t alone when the benchmark
    // was filtered out or failed.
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
    // A limit of 0 means that no ratio check was asked for.
    double limit = 0;
    bool list = false;
    std::vector<char*> args;
    std::string path = PLCVM_BENCH_CYCLE;
    std::string stPath = PLCVM_BENCH_CYCLE_ST;
    // Takes out this program's own options and keeps the rest, including argv[0], for the
    // benchmark library.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--check-ratio=", 14) == 0)
            limit = std::atof(argv[i] + 14);
        else if (std::strncmp(argv[i], "--cycle=", 8) == 0)
            path = argv[i] + 8;
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strncmp(argv[i], "--cycle-st=", 11) == 0)
            stPath = argv[i] + 11;
        else
            args.push_back(argv[i]);
    }
    // The compile of cycle.st runs workbench code: an application object on
    // the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown only the program name. QApplication keeps a reference to this count, so it must
    // live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::string error;
    g_vm = CycleVm::load(path, &error);
    // Loaded only after the first program succeeded, so error holds the message of the load that
    // failed.
    if (g_vm)
        g_st = CycleSt::load(stPath, &error);
    if (!g_vm || !g_st) {
        std::fprintf(stderr, "plcvm_bench: %s\n", error.c_str());
        return 2;
    }
    if (list) {
        std::fputs(g_st->listing().c_str(), stdout);
        return 0;
    }
    // Registers names such as BM_PartA_IntLoop/St and BM_Cycle/Native. The report loop below
    // builds the same names to look up the times, so both must change together.
    for (int p = 0; p < 5; ++p) {
        const Part part = static_cast<Part>(p);
        const std::string base = p == 4 ? "BM_Cycle" : std::string("BM_Part") + kPartNames[p];
        benchmark::RegisterBenchmark((base + "/St").c_str(), runOn, g_st.get(), part);
        benchmark::RegisterBenchmark((base + "/Vm").c_str(), runOn, g_vm.get(), part);
        benchmark::RegisterBenchmark((base + "/Native").c_str(), runNative, part);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double whole = 0;
    std::printf("\nVM / native (real time per iteration%s):\n", reporter.median.empty() ? "" : ", medians");
    std::printf("  %-22s %8s %8s\n", "", "cycle.st", "pasm");
    for (int p = 0; p < 5; ++p) {
        const std::string base = p == 4 ? "BM_Cycle" : std::string("BM_Part") + kPartNames[p];
        double st = 0, vm = 0, nat = 0;
        // Without a native time there is nothing to divide by, as when a filter left it out, so
        // the row is skipped.
        if (!reporter.time(base + "/Native", nat) || nat <= 0)
            continue;
        const bool haveSt = reporter.time(base + "/St", st);
        const bool haveVm = reporter.time(base + "/Vm", vm);
        if (!haveSt && !haveVm)
            continue;
        // A side that was not measured shows as 0.00. With 500 ns for St and 100 ns for native,
        // the column reads 5.00.
        std::printf("  %-22s %8.2f %8.2f\n", (p == 4 ? "whole cycle" : kPartNames[p]), haveSt ? st / nat : 0.0,
                    haveVm ? vm / nat : 0.0);
        if (p == 4 && haveSt)
            whole = st / nat;
    }
    benchmark::Shutdown();
    // Frees both programs while app still exists, instead of leaving them to static destruction
    // after main returns.
    g_st.reset();
    g_vm.reset();
    if (limit > 0) {
        // A requested check fails if the whole cycle was not measured, for example when a filter
        // selected only the parts.
        if (whole <= 0) {
            std::printf("whole-cycle ratio not measured\n");
            return 1;
        }
        std::printf("whole-cycle ratio of cycle.st %.2f, limit %.2f: %s\n", whole, limit, whole < limit ? "ok" : "too slow");
        // The limit itself is already too slow: with a limit of 5, a ratio of 4.99 exits 0 and 5
        // exits 1.
        return whole < limit ? 0 : 1;
    }
    return 0;
}
