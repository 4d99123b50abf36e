// softplc_clock_bench: the task clock. The simulator kernel runs in-process
// (the scheduler, its tick thread and the task threads of SoftPlcHost, as
// the in-process task tests start them) with one 1 ms cyclic task whose code
// first calls TIMEGETUS. For the run that native is bound to a recorder of
// the host's steady clock (the simulator's own TIMEGETUS counts in whole
// milliseconds), so every cycle's start is known to the microsecond. After
// the run (60 s unless --seconds says otherwise) it reports the mean period
// (first to last start over the cycles between, the first second left out),
// the period error (start-to-start time minus 1 ms) as median, 99th
// percentile and maximum of its magnitude, the periods of 1.5 ms or more and
// the cycles they left out (a period of 2 ms or more holds the cycles that
// fell into it), and the scheduler's own counts of late cycles and missed
// due times. With --smoke it exits 1 only when fewer than half of the
// expected cycles ran; the figures never fail it.
#include "SimProgram.h"

#include "plcvm/vm/Vm.h"
#include "RtsCm.h"
#include "TskMain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kProgram = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.extern TIMEGETUS
.func main regs=2
        CALLT       r1, TIMEGETUS
        RET0
.endf
.task T1 entry=main cyclic interval=1ms prio=1
)";

std::vector<int64_t> g_starts;   // ns of the steady clock
std::vector<uint32_t> g_missed;  // the task's missed due times at each start
std::atomic<size_t> g_count{0};

uint64_t recordStart(plc::vm::NativeCall&)
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const size_t i = g_count.load(std::memory_order_relaxed);
    if (i < g_starts.size()) {
        g_starts[i] = now;
        const TskLstNode* n = TskGetCurrentNode();
        g_missed[i] = n ? n->ulMissedCycles.load() : 0;
        g_count.store(i + 1, std::memory_order_release);
    }
    return uint64_t(now / 1000);
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * double(v.size() - 1);
    return v[size_t(std::lround(pos))];
}

// The kernel around one run, as the in-process task tests set it up.
class ClockRun : public simtest::KernelFixture {
public:
    uint32_t late = 0, missed = 0; // the scheduler's counts
    void TestBody() override {}
    bool run(double seconds)
    {
        SetUp();
        if (!CmGetVm() || !CmGetVm()->bindNative("TIMEGETUS", recordStart))
            return false;
        start(kProgram);
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
        TskLstNode& t = task();
        late = t.ulLateCycles.load();
        missed = t.ulMissedCycles.load();
        TearDown();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    double seconds = 60;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::atof(argv[i] + 10);
        else if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
    }
    g_starts.assign(size_t(seconds * 1000 * 1.2) + 1000, 0);
    g_missed.assign(g_starts.size(), 0);
    ClockRun run;
    if (!run.run(seconds)) {
        std::fprintf(stderr, "softplc_clock_bench: the kernel did not start\n");
        return 2;
    }
    const size_t n = g_count.load(std::memory_order_acquire);
    // The first second is the start-up; the error is measured after it.
    const size_t skip = n > 2000 ? 1000 : 0;
    std::vector<double> err;
    uint64_t late = 0, missed = 0;
    double longest = 0;
    for (size_t i = skip + 1; i < n; ++i) {
        const double period = double(g_starts[i] - g_starts[i - 1]) / 1000.0; // us
        longest = std::max(longest, period);
        err.push_back(std::fabs(period - 1000.0));
        if (period >= 1500)
            ++late;
        if (period >= 2000)
            missed += uint64_t(std::lround(period / 1000.0)) - 1;
    }
    std::printf("cycles run %zu in %.1f s (expected about %.0f); periods measured %zu\n", n, seconds,
                seconds * 1000, err.size());
    if (n > skip + 1) {
        const double span = double(g_starts[n - 1] - g_starts[skip]) / 1000.0;
        const size_t periods = n - 1 - skip;
        const uint32_t missedIn = g_missed[n - 1] - g_missed[skip];
        std::printf("mean period %.4f us (first to last start over the %zu periods run); over the due times "
                    "(%u missed ones included) %.4f us\n",
                    span / double(periods), periods, missedIn, span / double(periods + missedIn));
    }
    std::printf("period error |start-to-start - 1 ms|: median %.1f us, p99 %.1f us, max %.1f us "
                "(longest period %.1f us)\n",
                quantile(err, 0.5), quantile(err, 0.99), quantile(err, 1.0), longest);
    // Where the periods lie, in steps of 100 us up to 3 ms.
    std::vector<uint64_t> hist(31, 0);
    for (size_t i = skip + 1; i < n; ++i)
        ++hist[std::min<size_t>(30, size_t((g_starts[i] - g_starts[i - 1]) / 100000))];
    std::printf("periods by 100 us:");
    for (size_t b = 0; b < hist.size(); ++b)
        if (hist[b])
            std::printf(" %s%.1f ms: %llu", b == 30 ? ">=" : "", double(b) / 10, static_cast<unsigned long long>(hist[b]));
    std::printf("\n");
    std::printf("periods >= 1.5 ms: %llu; cycles left out (in periods >= 2 ms): %llu\n",
                static_cast<unsigned long long>(late), static_cast<unsigned long long>(missed));
    std::printf("scheduler: %u cycles late (ended after the next due time), %u due times missed\n", run.late,
                run.missed);
    if (smoke && double(n) < seconds * 1000 / 2)
        return 1;
    return 0;
}
