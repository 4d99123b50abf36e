// The VM address space: regions reserved once on the host, committed as they
// grow, never moved. Every address program code or a native uses goes
// through translate(); no host pointer is ever stored in VM memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plc::vm {

enum RegionId : uint8_t {
    RegSystem, RegCodeA, RegCodeB, RegData, RegRetain, RegRings, RegStacks, RegHeap, RegCount,
    RegNone = 0xFF,
};

enum Access : uint8_t { AccRead = 1, AccWrite = 2, AccReadWrite = 3 };

constexpr int kContextSlots = 32;
constexpr int kTaskSlots = 30;     // slots 0..29 belong to IEC tasks
constexpr int kTickSlot = 30;
constexpr int kServiceSlot = 31;
constexpr uint32_t kRingSize = 4096;

struct VmConfig {
    uint32_t systemBase = 0x00010000, systemSize = 4096, systemMax = 0x10000;
    uint32_t codeABase = 0x01000000, codeBBase = 0x03000000;
    uint32_t codeSize = 4u << 20, codeMax = 32u << 20;
    uint32_t dataBase = 0x08000000, dataSize = 24u << 20, dataMax = 128u << 20;
    uint32_t retainBase = 0x10000000, retainSize = 0, retainMax = 16u << 20;
    uint32_t ringBase = 0x11000000;
    uint32_t stackBase = 0x12000000, stackSlotSize = 1u << 20, stackSize = 256u << 10;
    uint32_t heapBase = 0x14000000, heapSize = 0, heapMax = 192u << 20;

    // Empty when the rules hold: bases multiples of 64 KiB and not below
    // 0x0001_0000, regions disjoint at their maximum sizes, all below 0x2000_0000.
    std::string validate() const;
    // A small address space for tests (same bases, little reserved).
    static VmConfig small();
};

class VmMemory {
public:
    // Reserves every region; nullptr with a reason when the configuration is
    // invalid or the host refuses the reservation.
    static std::unique_ptr<VmMemory> create(const VmConfig& cfg, std::string* error = nullptr);
    ~VmMemory();
    VmMemory(const VmMemory&) = delete;
    VmMemory& operator=(const VmMemory&) = delete;

    const VmConfig& config() const { return cfg_; }

    // Host pointer of [addr, addr + len) or nullptr (access violation): the
    // range must lie in the accessible part of one region and the access be
    // allowed there. Tagged addresses never translate.
    uint8_t* translate(uint32_t addr, uint32_t len, Access access) const;
    // Host pointer of addr and the bytes accessible from there to the end of
    // its region part; nullptr when addr itself is not accessible.
    uint8_t* span(uint32_t addr, Access access, uint32_t& available) const;

    uint32_t base(RegionId r) const { return regions_[r].base; }
    uint32_t size(RegionId r) const { return regions_[r].size.load(std::memory_order_acquire); }
    uint32_t maxSize(RegionId r) const { return regions_[r].max; }
    // Host base of a region for the loader and the runtime (never for program code).
    uint8_t* host(RegionId r) const { return regions_[r].host; }

    // Code areas: a smaller size is refused; growth commits in place.
    bool resizeCode(RegionId area, uint32_t newSize);
    // Data area, retain block, heap: growth commits in place, shrinking
    // releases the tail (its contents read as zero after a later growth).
    // A failed growth keeps the old size and contents.
    bool resize(RegionId r, uint32_t newSize);

    RegionId activeCode() const { return activeCode_.load() == 0 ? RegCodeA : RegCodeB; }
    RegionId standbyCode() const { return activeCode_.load() == 0 ? RegCodeB : RegCodeA; }
    void swapCodeAreas() { activeCode_.fetch_xor(1); }

    // Stack slot s: accessible VM range [stackLow(s), stackTop(s)).
    uint32_t stackTop(int slot) const { return cfg_.stackBase + uint32_t(slot + 1) * cfg_.stackSlotSize; }
    uint32_t stackLow(int slot) const { return stackTop(slot) - cfg_.stackSize; }
    uint32_t ring(int slot) const { return cfg_.ringBase + uint32_t(slot) * kRingSize; }

    // Data fast path of the interpreter.
    uint32_t dataBase() const { return regions_[RegData].base; }
    uint8_t* dataHost() const { return regions_[RegData].host; }

    // Test hook: the next growth fails as if the host refused to commit.
    void failNextCommitForTest() { failNextCommit_ = true; }

private:
    struct Region {
        uint32_t base = 0;
        uint32_t max = 0;       // reserved bytes
        std::atomic<uint32_t> size{0};
        uint32_t mapped = 0;    // bytes made accessible on the host (page multiple)
        uint8_t* host = nullptr;
        uint8_t access = 0;
    };

    explicit VmMemory(const VmConfig& cfg) : cfg_(cfg) {}
    bool reserve(RegionId id, uint32_t base, uint32_t max, uint32_t size, uint8_t access, std::string* error);
    bool commit(Region& r, uint32_t newSize);
    bool resizeLocked(RegionId id, uint32_t newSize);

    VmConfig cfg_;
    Region regions_[RegCount];
    uint8_t granule_[0x2000]; // region of each 64 KiB below 0x2000_0000
    std::atomic<int> activeCode_{0};
    mutable std::mutex growMutex_;
    bool failNextCommit_ = false;
};

} // namespace plc::vm
