// The data block of the benchmark cycle: the layout cycle.pasm gives its
// variables in %M, with the standard block instances laid out as the
// compiler lays out TON and CTU.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plcbench {

struct TonInstance {
    uint8_t inMemory, pad0[3];
    uint32_t start;
    uint8_t in, pad1[3];
    uint32_t pt;
    uint8_t q, pad2[3];
    uint32_t et;
};

struct CtuInstance {
    uint8_t memory, cu, reset, pad0;
    int16_t pv;
    uint8_t q, pad1;
    int16_t cv;
};

struct CycleData {
    uint32_t cycle;
    int32_t acc, i, j;
    float y, k;
    uint32_t lenSum;
    int32_t errors;
    float a[1000];
    TonInstance ton[100];
    CtuInstance ctu[100];
    char s1[81], s2[81], s[81];
};

// The instance layouts of the run-time library.
static_assert(offsetof(TonInstance, start) == 4 && offsetof(TonInstance, in) == 8 && offsetof(TonInstance, pt) == 12 &&
                  offsetof(TonInstance, q) == 16 && offsetof(TonInstance, et) == 20 && sizeof(TonInstance) == 24,
              "TON layout");
static_assert(offsetof(CtuInstance, cu) == 1 && offsetof(CtuInstance, reset) == 2 && offsetof(CtuInstance, pv) == 4 &&
                  offsetof(CtuInstance, q) == 6 && offsetof(CtuInstance, cv) == 8 && sizeof(CtuInstance) == 10,
              "CTU layout");
// The variable places of cycle.pasm.
static_assert(offsetof(CycleData, acc) == 4 && offsetof(CycleData, i) == 8 && offsetof(CycleData, j) == 12 &&
                  offsetof(CycleData, y) == 16 && offsetof(CycleData, k) == 20 && offsetof(CycleData, lenSum) == 24 &&
                  offsetof(CycleData, errors) == 28 && offsetof(CycleData, a) == 32 &&
                  offsetof(CycleData, ton) == 4032 && offsetof(CycleData, ctu) == 6432 &&
                  offsetof(CycleData, s1) == 7432 && offsetof(CycleData, s2) == 7513 && offsetof(CycleData, s) == 7594,
              "cycle.pasm places");

// Bytes of the block that both runs write (the struct's tail padding excluded).
constexpr size_t kBlockBytes = offsetof(CycleData, s) + sizeof(CycleData::s);

// Initial values: k = 0.5, a[i] = (i mod 17) / 4, every TON with PT 3 ms,
// every CTU with PV 10, s1 and s2 two texts of 20 characters together.
void initBlock(CycleData& d);

// The result ring of the native run (the VM's is the task context's).
struct NativeRing {
    char buf[5][512];
    unsigned index = 0;
};

enum class Part { A, B, C, D, Cycle };

// The cycle in C++ on the same block, calling the same library bodies; `now`
// is the task time the timers see.
void nativePartA(CycleData* d);
void nativePartB(CycleData* d);
void nativePartC(CycleData* d, uint32_t now);
void nativePartD(CycleData* d, NativeRing& ring);
void nativeCycle(CycleData* d, uint32_t now, NativeRing& ring);

// A run of the cycle on the VM: the hand-written cycle.pasm (CycleVm) or
// the compiled cycle.st (CycleSt).
class CycleRun {
public:
    virtual ~CycleRun() = default;
    virtual CycleData* block() const = 0;
    // Runs one part or the whole cycle in the task context with the given
    // task time; false when the code faulted.
    virtual bool run(Part part, uint32_t now) = 0;
};

} // namespace plcbench
