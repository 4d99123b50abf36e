// softplc_var_bench: the variable service of a running SoftPlcHost over
// 127.0.0.1. A program of 1,000 DINTs in a 10 ms cyclic task writes the
// cycle's number into all of them; clients read lists of 100 of them
// (0x0401 once, then 0x0402 in a loop), first one client alone, then eight
// at once. Reported: replies and values per second, replies lost (no reply
// or a result other than 0) and replies that are not consistent (the 100
// values not all of one cycle). Exits 1 when a reply was lost or
// inconsistent, so the short run (--seconds=0.5) is a smoke test.
#include "SimHostProgram.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace simtest;

namespace {

constexpr int kVariables = 1000;
constexpr int kPerList = 100;


struct ClientResult {
    uint64_t replies = 0;
    uint64_t lost = 0;
    uint64_t inconsistent = 0;
    bool setupFailed = false;
};

// One client: its own connection and login, a list of 100 variables spread
// over the block (client k starts at variable k), read until `until`.
void runClient(uint16_t port, int k, std::chrono::steady_clock::time_point until, ClientResult& out)
{
    SimClient c;
    if (!c.connect(port) || c.login(4, 6).first != 1000) {
        out.setupFailed = true;
        return;
    }
    std::vector<Bytes> descs;
    std::vector<uint32_t> sizes;
    for (int j = 0; j < kPerList; ++j) {
        descs.push_back(dataAreaDesc(0, uint32_t(4 * ((k + j * (kVariables / kPerList)) % kVariables)), 4));
        sizes.push_back(4);
    }
    if (defineList(c, descs) != 0) {
        out.setupFailed = true;
        return;
    }
    while (std::chrono::steady_clock::now() < until) {
        VarRead r = readList(c, sizes);
        if (r.result != 0 || r.values.size() != size_t(kPerList)) {
            ++out.lost;
            continue;
        }
        ++out.replies;
        const int64_t first = readValue(r, 0);
        for (size_t i = 1; i < r.values.size(); ++i) {
            if (readValue(r, i) != first) {
                ++out.inconsistent;
                break;
            }
        }
    }
}

bool measure(uint16_t port, int clients, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::microseconds(int64_t(seconds * 1e6));
    std::vector<ClientResult> results(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k)
        threads.emplace_back(runClient, port, k, until, std::ref(results[size_t(k)]));
    for (std::thread& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ClientResult sum;
    for (const ClientResult& r : results) {
        sum.replies += r.replies;
        sum.lost += r.lost;
        sum.inconsistent += r.inconsistent;
        sum.setupFailed = sum.setupFailed || r.setupFailed;
    }
    std::printf("%d client%s: %llu replies in %.2f s = %.0f replies/s, %.0f values/s; lost %llu, inconsistent %llu%s\n",
                clients, clients == 1 ? "" : "s", static_cast<unsigned long long>(sum.replies), elapsed,
                double(sum.replies) / elapsed, double(sum.replies) * kPerList / elapsed,
                static_cast<unsigned long long>(sum.lost), static_cast<unsigned long long>(sum.inconsistent),
                sum.setupFailed ? "; a client could not connect, log in or define its list" : "");
    std::fflush(stdout);
    return !sum.setupFailed && sum.lost == 0 && sum.inconsistent == 0 && sum.replies > 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::atof(argv[i] + 10);
    }
    SimProcess sim;
    if (!sim.start() || !sim.waitForLog("Runtime system init done")) {
        std::fprintf(stderr, "softplc_var_bench: SoftPlcHost did not start\n%s\n", sim.log().c_str());
        return 2;
    }
    SimClient c;
    if (!c.connect(sim.port()) || c.login(4, 6).first != 1000) {
        std::fprintf(stderr, "softplc_var_bench: no login\n");
        return 2;
    }
    Program p = assemble(cycleBlockProgram("10ms", 0x2101));
    if (download(c, p) != ALL_OK || call(c, 0x0407) != 0) {
        std::fprintf(stderr, "softplc_var_bench: download or start failed\n%s\n", sim.log().c_str());
        return 2;
    }
    // The first cycles have run once the counter moves.
    if (defineList(c, {dataAreaDesc(0, 4000, 4)}) != 0 ||
        !waitUntil([&] { return readValue(readList(c, {4}), 0) > 2; })) {
        std::fprintf(stderr, "softplc_var_bench: the task does not run\n%s\n", sim.log().c_str());
        return 2;
    }
    bool ok = measure(sim.port(), 1, seconds);
    ok = measure(sim.port(), 8, seconds) && ok;
    return ok ? 0 : 1;
}
