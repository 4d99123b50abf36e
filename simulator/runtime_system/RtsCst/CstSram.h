// Emulation of the controller's battery-backed SRAM: one block "Glb_SRAM" of
// 512 KiB with a header and seven areas, each guarded by a descriptor with a
// CRC-32. It is formatted at every start, so it keeps data only within a run.
#pragma once

#include <cstdint>

constexpr uint32_t SRAM_IMAGE_SIZE = 0x80000;
constexpr uint16_t SRAM_MAGIC = 0xEEAE;
constexpr uint32_t SRAM_AREA_COUNT = 7;
constexpr uint32_t SRAM_HEADER_SIZE = 4 + 16 * SRAM_AREA_COUNT;
constexpr uint8_t SRAM_SIGN_WRITTEN = 'U';

enum SramArea : uint8_t {
    SRAM_PROJECTID = 0,
    SRAM_FORCEVARLIST = 1,
    SRAM_RETAIN = 2,
    SRAM_STAT = 3,
    SRAM_TIMEZONE = 4,
    SRAM_M_AREA = 5,
    SRAM_CRC = 6,
};

int32_t SramInit();
int32_t SramAreaWrite(uint8_t ucType, const void* pSource, uint32_t ulLength, uint32_t ulOffset);
int32_t SramAreaRead(uint8_t ucType, void* pDest, uint32_t ulLength, uint32_t ulOffset);
int32_t SramSaveRetain(uint32_t ulIgnored, const void* pData, uint32_t ulLength);
int32_t SramRestoreRetain(uint32_t ulIgnored, void* pBuffer, uint32_t ulLength);
int32_t SramSaveMArea(const void* pData, uint32_t ulLength, uint32_t ulOffset);
int32_t SramRestoreMArea(void* pBuffer, uint32_t ulLength, uint32_t ulOffset);
int32_t SramGetOffsetofArea(uint8_t ucType);
int32_t SramGetAreaLen(uint8_t ucType);
int32_t SramAreaGetHeader(uint8_t ucType, uint32_t* pulLength, uint8_t* pucSign);
int32_t SramAreaSetHeader(uint8_t ucType, uint8_t ucMode, uint32_t ulIgnored, uint8_t ucSign);
uint32_t SramReadWrite(uint32_t ulDirection, uint32_t ulOffset, void* pMemory, uint32_t ulLength);
// The image itself (for tests and the kernel's retain paths); null before SramInit.
uint8_t* SramImage();
