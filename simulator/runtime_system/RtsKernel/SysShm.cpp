#include "SysShm.h"

#include "RtsLog.h"
#include "SysOs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/uio.h>
#include <unistd.h>

namespace {

struct ShmBlock {
    std::string name;
    uint8_t* memory;
    uint32_t physical;
    uint32_t size;
    uint32_t refCount;
};

// Used at start-up and by PLC code, which the scheduler serialises; the
// directory has no lock of its own.
std::vector<ShmBlock>& directory()
{
    static std::vector<ShmBlock>* d = new std::vector<ShmBlock>();
    return *d;
}

ShmBlock* findBlock(const void* memory)
{
    for (auto& b : directory()) {
        if (b.memory == memory)
            return &b;
    }
    return nullptr;
}

} // namespace

void* SysShmOpen(const char* pszName, uint32_t ulPhysical, uint32_t* pulSize)
{
    if (!pszName || !pulSize || *pulSize == 0)
        return nullptr;
    if (ulPhysical != 0) {
        RtsLogMessage("\t do not support phy convert to virl, tid=0x%x\r\n", SysGetCurrentThreadId());
        return nullptr;
    }
    auto* memory = static_cast<uint8_t*>(std::calloc(*pulSize, 1));
    if (!memory)
        return nullptr;
    directory().push_back(ShmBlock{pszName, memory, 0, *pulSize, 1});
    return memory;
}

int SysShmClose(void* pMemory)
{
    auto& dir = directory();
    for (size_t i = 0; i < dir.size(); ++i) {
        if (dir[i].memory != pMemory)
            continue;
        if (dir[i].physical) {
            RtsLogMessage("\t do not support S_SharedMemUnMap, tid=0x%x\r\n", SysGetCurrentThreadId());
            return 0;
        }
        if (dir[i].refCount >= 2) {
            --dir[i].refCount;
            return 0;
        }
        std::free(dir[i].memory);
        dir.erase(dir.begin() + static_cast<std::ptrdiff_t>(i));
        return 1;
    }
    return 0;
}

uint32_t SysShmRead(void* pMemory, uint32_t ulOffset, void* pDest, uint32_t ulLength)
{
    ShmBlock* b = findBlock(pMemory);
    if (!b || !pDest || ulLength == 0 || static_cast<uint64_t>(ulOffset) + ulLength > b->size)
        return 0;
    std::memcpy(pDest, b->memory + ulOffset, ulLength);
    return ulLength;
}

uint32_t SysShmWrite(void* pMemory, uint32_t ulOffset, const void* pSource, uint32_t ulLength)
{
    ShmBlock* b = findBlock(pMemory);
    if (!b || !pSource || ulLength == 0 || static_cast<uint64_t>(ulOffset) + ulLength > b->size)
        return 0;
    std::memcpy(b->memory + ulOffset, pSource, ulLength);
    return ulLength;
}

uint32_t SysShmBlockCount()
{
    return static_cast<uint32_t>(directory().size());
}

void* SysMemAlloc(uint32_t ulSize)
{
    return std::malloc(ulSize ? ulSize : 1);
}

void SysMemFree(void* pMemory, uint32_t)
{
    std::free(pMemory);
}

int SysMemIsReadable(const void* pMemory, uint32_t ulLength)
{
    if (!pMemory)
        return 0;
    // Reading our own memory through the kernel tells a readable range from an
    // unmapped one without touching it.
    char scratch[4096];
    const char* p = static_cast<const char*>(pMemory);
    while (ulLength > 0) {
        size_t n = ulLength < sizeof scratch ? ulLength : sizeof scratch;
        iovec local{scratch, n};
        iovec remote{const_cast<char*>(p), n};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(n))
            return 0;
        p += n;
        ulLength -= static_cast<uint32_t>(n);
    }
    return 1;
}

int32_t SysNotAvailable(...)
{
    return -1;
}

int32_t SysDummyTrue(...)
{
    return 1;
}
