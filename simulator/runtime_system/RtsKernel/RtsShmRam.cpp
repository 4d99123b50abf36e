#include "RtsShmRam.h"

#include "RtsLog.h"
#include "SysShm.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t HEADER_SIZE = 1024;
constexpr uint32_t RECORD_SIZE = 48;
constexpr uint32_t BLOCK_SIZES[3] = {4096, 16384, 16384};

std::atomic<uint8_t*> g_ram{nullptr};
std::mutex g_createMutex;

void putU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

uint32_t getU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Address of element e of block b, or null when it lies outside the block.
uint8_t* elementAddress(uint32_t ulBlock, uint32_t ulElement)
{
    uint8_t* ram = ShmGetRam();
    if (!ram || ulBlock >= 3)
        return nullptr;
    uint32_t offset = getU32(ram + RECORD_SIZE * ulBlock);
    uint32_t size = getU32(ram + RECORD_SIZE * ulBlock + 4);
    if (static_cast<uint64_t>(ulElement) * 4 + 4 > size)
        return nullptr;
    return ram + offset + ulElement * 4;
}

} // namespace

uint32_t ShmGetHeaderSize()
{
    return HEADER_SIZE;
}

uint32_t ShmGetBlockCount()
{
    return 3;
}

void ShmGetBlockSizes(uint32_t aulSizes[3])
{
    for (int i = 0; i < 3; ++i)
        aulSizes[i] = BLOCK_SIZES[i];
}

uint32_t ShmGetTotalSize()
{
    uint32_t sizes[3];
    ShmGetBlockSizes(sizes);
    return ShmGetHeaderSize() + sizes[0] + sizes[1] + sizes[2];
}

void ShmInitBlockInfo(uint8_t* pRam, uint32_t ulOwner)
{
    if (!pRam) {
        RtsLogMessage("ShmInitBlockInfo NULL!!\r\n");
        return;
    }
    uint32_t offset = HEADER_SIZE;
    for (uint32_t b = 0; b < 3; ++b) {
        uint8_t* rec = pRam + RECORD_SIZE * b;
        std::memset(rec, 0, RECORD_SIZE);
        putU32(rec, offset);
        putU32(rec + 4, BLOCK_SIZES[b]);
        putU32(rec + 8, ulOwner);
        putU32(rec + 12, ulOwner);
        offset += BLOCK_SIZES[b];
    }
}

uint8_t* ShmGetRam()
{
    uint8_t* ram = g_ram.load();
    if (ram)
        return ram;
    std::lock_guard<std::mutex> lock(g_createMutex);
    if (!g_ram.load()) {
        uint32_t size = ShmGetTotalSize();
        ram = static_cast<uint8_t*>(SysShmOpen("Glb_RAM", 0, &size));
        if (ram) {
            std::memset(ram, 0, size);
            ShmInitBlockInfo(ram, 0xFFFFFFFFu);
        } else {
            ShmInitBlockInfo(nullptr, 0xFFFFFFFFu);
        }
        g_ram.store(ram);
    }
    return g_ram.load();
}

uint32_t ShmReadElement(uint32_t ulBlock, uint32_t ulElement, uint32_t* pulValue)
{
    uint8_t* p = elementAddress(ulBlock, ulElement);
    if (!p || !pulValue)
        return 0;
    *pulValue = getU32(p);
    return 4;
}

uint32_t ShmWriteElement(uint32_t ulBlock, uint32_t ulElement, uint32_t ulValue)
{
    uint8_t* p = elementAddress(ulBlock, ulElement);
    if (!p)
        return 0;
    putU32(p, ulValue);
    return 4;
}
