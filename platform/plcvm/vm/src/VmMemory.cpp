#include "plcvm/vm/VmMemory.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace plc::vm {
namespace {

constexpr uint32_t kGranuleShift = 16;
constexpr uint64_t kSpaceEnd = 0x20000000u;

uint32_t pageSize()
{
    static const uint32_t p = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    return p;
}

uint64_t roundUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

} // namespace

VmConfig VmConfig::small()
{
    VmConfig c;
    c.codeSize = 256u << 10;
    c.codeMax = 1u << 20;
    c.dataSize = 256u << 10;
    c.dataMax = 4u << 20;
    c.retainMax = 64u << 10;
    c.stackSize = 64u << 10;
    c.heapMax = 1u << 20;
    return c;
}

std::string VmConfig::validate() const
{
    struct R {
        const char* name;
        uint64_t base, max;
    } rs[] = {
        {"system page", systemBase, systemMax},
        {"code area A", codeABase, codeMax},
        {"code area B", codeBBase, codeMax},
        {"data area", dataBase, dataMax},
        {"retain block", retainBase, retainMax},
        {"string rings", ringBase, uint64_t(kContextSlots) * kRingSize},
        {"stacks", stackBase, uint64_t(kContextSlots) * stackSlotSize},
        {"heap", heapBase, heapMax},
    };
    if (systemSize > systemMax || codeSize > codeMax || dataSize > dataMax || retainSize > retainMax ||
        heapSize > heapMax)
        return "initial size above the maximum";
    if (stackSize == 0 || stackSize > stackSlotSize || stackSize % 4096 || stackSlotSize % 0x10000)
        return "stack size not a page multiple inside the stack slot";
    if (dataSize < 16 || systemSize < 4096)
        return "data area or system page too small";
    for (const R& r : rs) {
        if (r.base % 0x10000)
            return std::string(r.name) + " base not a multiple of 64 KiB";
        if (r.base < 0x10000)
            return std::string(r.name) + " base below 0x0001_0000";
        if (r.base + r.max > kSpaceEnd)
            return std::string(r.name) + " reaches the bit-tag bits";
    }
    for (const R& a : rs)
        for (const R& b : rs)
            if (&a != &b && a.max && b.max && a.base < b.base + b.max && b.base < a.base + a.max)
                return std::string(a.name) + " overlaps " + b.name;
    return {};
}

std::unique_ptr<VmMemory> VmMemory::create(const VmConfig& cfg, std::string* error)
{
    std::string why = cfg.validate();
    if (!why.empty()) {
        if (error)
            *error = why;
        return nullptr;
    }
    std::unique_ptr<VmMemory> m(new VmMemory(cfg));
    std::memset(m->granule_, RegNone, sizeof m->granule_);
    const uint32_t ringsSize = kContextSlots * kRingSize;
    const uint32_t stacksSize = kContextSlots * cfg.stackSlotSize;
    if (!m->reserve(RegSystem, cfg.systemBase, cfg.systemMax, cfg.systemSize, AccReadWrite, error) ||
        !m->reserve(RegCodeA, cfg.codeABase, cfg.codeMax, cfg.codeSize, AccRead, error) ||
        !m->reserve(RegCodeB, cfg.codeBBase, cfg.codeMax, cfg.codeSize, AccRead, error) ||
        !m->reserve(RegData, cfg.dataBase, cfg.dataMax, cfg.dataSize, AccReadWrite, error) ||
        !m->reserve(RegRetain, cfg.retainBase, cfg.retainMax, cfg.retainSize, AccReadWrite, error) ||
        !m->reserve(RegRings, cfg.ringBase, ringsSize, ringsSize, AccReadWrite, error) ||
        !m->reserve(RegStacks, cfg.stackBase, stacksSize, 0, AccReadWrite, error) ||
        !m->reserve(RegHeap, cfg.heapBase, cfg.heapMax, cfg.heapSize, AccReadWrite, error))
        return nullptr;
    // Stacks: only the top stackSize bytes of each slot are memory.
    Region& st = m->regions_[RegStacks];
    for (int s = 0; s < kContextSlots; ++s) {
        uint8_t* lo = st.host + (m->stackLow(s) - st.base);
        if (mprotect(lo, cfg.stackSize, PROT_READ | PROT_WRITE) != 0) {
            if (error)
                *error = "cannot commit the stacks";
            return nullptr;
        }
    }
    st.size.store(stacksSize);
    return m;
}

VmMemory::~VmMemory()
{
    for (Region& r : regions_)
        if (r.host)
            munmap(r.host, r.max);
}

bool VmMemory::reserve(RegionId id, uint32_t base, uint32_t max, uint32_t size, uint8_t access, std::string* error)
{
    Region& r = regions_[id];
    r.base = base;
    r.max = static_cast<uint32_t>(roundUp(max, pageSize()));
    r.access = access;
    if (r.max == 0)
        return true;
    void* p = mmap(nullptr, r.max, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        if (error)
            *error = "cannot reserve the VM address space";
        return false;
    }
    r.host = static_cast<uint8_t*>(p);
    for (uint64_t g = base >> kGranuleShift; g < (uint64_t(base) + max + 0xFFFF) >> kGranuleShift; ++g)
        granule_[g] = id;
    if (!commit(r, size)) {
        if (error)
            *error = "cannot commit the initial VM memory";
        return false;
    }
    r.size.store(size);
    return true;
}

bool VmMemory::commit(Region& r, uint32_t newSize)
{
    uint64_t want = roundUp(newSize, pageSize());
    if (want > r.max)
        return false;
    if (want <= r.mapped)
        return true;
    if (failNextCommit_) {
        failNextCommit_ = false;
        return false;
    }
    if (mprotect(r.host + r.mapped, want - r.mapped, PROT_READ | PROT_WRITE) != 0)
        return false;
    r.mapped = static_cast<uint32_t>(want);
    return true;
}

bool VmMemory::resizeLocked(RegionId id, uint32_t newSize)
{
    Region& r = regions_[id];
    uint32_t old = r.size.load();
    if (newSize > old) {
        if (!commit(r, newSize))
            return false; // old size and contents stay
        r.size.store(newSize, std::memory_order_release);
        return true;
    }
    r.size.store(newSize, std::memory_order_release);
    // Release the tail but keep it mapped: a thread that still holds the old
    // size reads zeros instead of touching an unmapped page.
    uint64_t keep = roundUp(newSize, pageSize());
    if (keep < old)
        std::memset(r.host + newSize, 0, keep - newSize);
    else
        std::memset(r.host + newSize, 0, old - newSize);
    if (keep < r.mapped)
        madvise(r.host + keep, r.mapped - keep, MADV_DONTNEED);
    return true;
}

bool VmMemory::resizeCode(RegionId area, uint32_t newSize)
{
    if (area != RegCodeA && area != RegCodeB)
        return false;
    std::lock_guard<std::mutex> lk(growMutex_);
    if (newSize < regions_[area].size.load())
        return false;
    return resizeLocked(area, newSize);
}

bool VmMemory::resize(RegionId id, uint32_t newSize)
{
    if (id != RegData && id != RegRetain && id != RegHeap && id != RegSystem)
        return false;
    std::lock_guard<std::mutex> lk(growMutex_);
    if (id == RegData && newSize < 16)
        return false;
    return resizeLocked(id, newSize);
}

uint8_t* VmMemory::span(uint32_t addr, Access access, uint32_t& available) const
{
    available = 0;
    if (addr >= kSpaceEnd)
        return nullptr;
    uint8_t id = granule_[addr >> kGranuleShift];
    if (id == RegNone)
        return nullptr;
    const Region& r = regions_[id];
    if ((r.access & access) != access || addr < r.base)
        return nullptr;
    uint32_t off = addr - r.base;
    uint32_t end;
    if (id == RegStacks) {
        uint32_t slotEnd = (off / cfg_.stackSlotSize + 1) * cfg_.stackSlotSize;
        if (off < slotEnd - cfg_.stackSize)
            return nullptr;
        end = slotEnd;
    } else {
        end = r.size.load(std::memory_order_acquire);
    }
    if (off >= end)
        return nullptr;
    available = end - off;
    return r.host + off;
}

uint8_t* VmMemory::translate(uint32_t addr, uint32_t len, Access access) const
{
    uint32_t avail;
    uint8_t* p = span(addr, access, avail);
    if (!p) {
        // An empty range at the very end of a region is still inside it.
        if (len == 0 && addr > 0 && addr < kSpaceEnd) {
            uint8_t* q = span(addr - 1, access, avail);
            if (q && avail == 1)
                return q + 1;
        }
        return nullptr;
    }
    return len <= avail ? p : nullptr;
}

} // namespace plc::vm
