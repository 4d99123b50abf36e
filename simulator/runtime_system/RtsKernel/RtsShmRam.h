// Memory blocks "Glb_RAM": a header of block records and three blocks; block 1
// is the system area, read and written as 32-bit elements.
#pragma once

#include <cstdint>

constexpr uint32_t SHM_SYSTEM_AREA = 1;

uint8_t* ShmGetRam();
uint32_t ShmGetHeaderSize();
uint32_t ShmGetBlockCount();
void ShmGetBlockSizes(uint32_t aulSizes[3]);
uint32_t ShmGetTotalSize();
void ShmInitBlockInfo(uint8_t* pRam, uint32_t ulOwner);
// 4 on success; 0 when the element lies outside the block.
uint32_t ShmReadElement(uint32_t ulBlock, uint32_t ulElement, uint32_t* pulValue);
uint32_t ShmWriteElement(uint32_t ulBlock, uint32_t ulElement, uint32_t ulValue);
