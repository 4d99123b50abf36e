// softplc_clock_bench: the task clock of a running SoftPlcHost. A 1 ms
// cyclic task stores TIMEGETUS at the start of its code in a ring of 65,536
// entries; after the run (60 s unless --seconds says otherwise) the PLC is
// stopped and the ring read over 0x0402. Reported: the period error
// (start-to-start time minus 1 ms) as median, 99th percentile and maximum of
// its magnitude, the cycles that started late (a period of 1.5 ms or more)
// and the cycles missed (periods of 2 ms or more count the cycles that fell
// into them). With --smoke it exits 1 only when fewer than half of the
// expected cycles ran; otherwise it never fails.
#include "SimHostProgram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace simtest;

namespace {

constexpr uint32_t kRing = 65536;
constexpr uint32_t kChunk = 4096; // bytes per descriptor
constexpr uint32_t kPerRead = 6;  // descriptors per list (under the reply's capacity)

const char* const kProgram = R"(
.areas M=0x40100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0x2102
.extern TIMEGETUS
.var    n       DINT area=0 offset=0
.var    t       ARRAY[0..65535] OF UDINT area=0 offset=16
.func main regs=4
        CALLT       r1, TIMEGETUS
        LDG.I32     r2, [n]
        ANDI        r3, r2, 65535
        STX.X32     r1, [t + r3*4 - 0 ; 262144]
        ADDI.I32    r2, r2, 1
        STG.X32     r2, [n]
        RET0
.endf
.task T1 entry=main cyclic interval=1ms prio=1
)";

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(q * double(v.size()))) - (q > 0 ? 1 : 0));
    return v[i];
}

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
    seconds = std::min(seconds, double(kRing) / 1000.0 - 1);
    SimProcess sim;
    if (!sim.start() || !sim.waitForLog("Runtime system init done")) {
        std::fprintf(stderr, "softplc_clock_bench: SoftPlcHost did not start\n%s\n", sim.log().c_str());
        return 2;
    }
    SimClient c;
    if (!c.connect(sim.port()) || c.login(4, 6).first != 1000) {
        std::fprintf(stderr, "softplc_clock_bench: no login\n");
        return 2;
    }
    Program p = assemble(kProgram);
    if (download(c, p) != ALL_OK || call(c, 0x0407) != 0) {
        std::fprintf(stderr, "softplc_clock_bench: download or start failed\n%s\n", sim.log().c_str());
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
    if (call(c, 0x0408) != 0) {
        std::fprintf(stderr, "softplc_clock_bench: stop failed\n");
        return 2;
    }
    if (defineList(c, {dataAreaDesc(0, 0, 4)}) != 0) {
        std::fprintf(stderr, "softplc_clock_bench: no list\n");
        return 2;
    }
    const int64_t count = readValue(readList(c, {4}), 0);
    if (count < 2) {
        std::fprintf(stderr, "softplc_clock_bench: the task did not run (%lld cycles)\n", static_cast<long long>(count));
        return 2;
    }
    // The ring, read in lists of six 4 KiB pieces.
    std::vector<uint32_t> ring(kRing);
    for (uint32_t at = 0; at < kRing * 4; at += kChunk * kPerRead) {
        std::vector<Bytes> descs;
        std::vector<uint32_t> sizes;
        for (uint32_t k = 0; k < kPerRead && at + k * kChunk < kRing * 4; ++k) {
            descs.push_back(dataAreaDesc(0, 16 + at + k * kChunk, kChunk));
            sizes.push_back(kChunk);
        }
        if (defineList(c, descs) != 0) {
            std::fprintf(stderr, "softplc_clock_bench: no list for the ring\n");
            return 2;
        }
        VarRead r = readList(c, sizes);
        if (r.result != 0) {
            std::fprintf(stderr, "softplc_clock_bench: ring read answered %d\n", r.result);
            return 2;
        }
        for (size_t k = 0; k < r.values.size(); ++k) {
            if (!r.values[k] || r.values[k]->size() != kChunk) {
                std::fprintf(stderr, "softplc_clock_bench: ring piece not readable\n");
                return 2;
            }
            std::memcpy(reinterpret_cast<uint8_t*>(ring.data()) + at + k * kChunk, r.values[k]->data(), kChunk);
        }
    }
    const uint64_t n = uint64_t(std::min<int64_t>(count, kRing));
    // The first second is the start-up; the error is measured after it.
    const uint64_t skip = n > 2000 ? 1000 : 0;
    std::vector<double> err;
    uint64_t late = 0, missed = 0;
    double maxPeriod = 0;
    for (uint64_t i = skip + 1; i < n; ++i) {
        const double period = double(uint32_t(ring[i] - ring[i - 1]));
        maxPeriod = std::max(maxPeriod, period);
        err.push_back(std::fabs(period - 1000.0));
        if (period >= 1500)
            ++late;
        if (period >= 2000)
            missed += uint64_t(period / 1000.0 + 0.5) - 1;
    }
    std::printf("cycles run %lld in %.1f s (expected about %.0f); periods measured %zu\n",
                static_cast<long long>(count), seconds, seconds * 1000, err.size());
    std::printf("period error |start-to-start - 1 ms|: median %.1f us, p99 %.1f us, max %.1f us (longest period %.1f us)\n",
                percentile(err, 0.5), percentile(err, 0.99), percentile(err, 1.0), maxPeriod);
    std::printf("late starts (period >= 1.5 ms): %llu; missed cycles (in periods >= 2 ms): %llu\n",
                static_cast<unsigned long long>(late), static_cast<unsigned long long>(missed));
    if (smoke && double(count) < seconds * 1000 / 2)
        return 1;
    return 0;
}
