#include "CstSram.h"

#include "RtsLog.h"
#include "RtsUtil.h"
#include "SysOs.h"
#include "SysShm.h"

#include <ctlproto/ByteIo.h>

#include <cstring>

namespace {

const char* const AREA_NAMES[SRAM_AREA_COUNT] = {"SRAM_PROJECTID", "SRAM_FORCEVARLIST", "SRAM_RETAIN", "SRAM_STAT",
                                                 "SRAM_TIMEZONE", "SRAM_M_AREA", "SRAM_CRC"};
const uint32_t AREA_LENGTHS[SRAM_AREA_COUNT] = {4, 0x4400, 0x20000, 1024, 32, 8192, 40};

struct Descriptor {
    uint8_t type;
    uint8_t sign;
    uint32_t offset;
    uint32_t length;
    uint32_t crc;
};

struct Header {
    uint16_t magic;
    uint16_t count;
    Descriptor areas[SRAM_AREA_COUNT];
};

uint8_t* g_image = nullptr;
Header g_header{}; // the copy beside the image

void encodeDescriptor(const Descriptor& d, uint8_t out[16])
{
    std::memset(out, 0, 16);
    out[0] = d.type;
    out[1] = d.sign;
    ctlproto::putU32(out + 4, d.offset);
    ctlproto::putU32(out + 8, d.length);
    ctlproto::putU32(out + 12, d.crc);
}

Descriptor decodeDescriptor(const uint8_t in[16])
{
    return Descriptor{in[0], in[1], ctlproto::getU32(in + 4), ctlproto::getU32(in + 8), ctlproto::getU32(in + 12)};
}

uint32_t descriptorCrc(const Descriptor& d)
{
    uint8_t raw[16];
    encodeDescriptor(d, raw);
    return Calculator_Crc32(0, raw, 12);
}

// Writes descriptor t of the header copy (with a fresh CRC) into the image.
int32_t SramWriteHeader(uint8_t t)
{
    if (t >= SRAM_AREA_COUNT || !g_image)
        return -1;
    Descriptor& d = g_header.areas[t];
    d.crc = descriptorCrc(d);
    uint8_t raw[16];
    encodeDescriptor(d, raw);
    return SramReadWrite(0, 4 + 16u * t, raw, 16) == 16 ? 0 : -1;
}

bool SramCheckHeader()
{
    for (uint32_t t = 0; t < SRAM_AREA_COUNT; ++t) {
        uint32_t crc = descriptorCrc(g_header.areas[t]);
        if (crc != g_header.areas[t].crc) {
            RtsLogMessage("[Err]SramCheckHeader uiCRC=0x%lx!\n", static_cast<unsigned long>(crc));
            return false;
        }
    }
    return true;
}

void SramWriteCRC(uint8_t t)
{
    if (t >= SRAM_AREA_COUNT) {
        RtsLogMessage("[Err]SramWriteCRC ucType=%u!\n", t);
        return;
    }
    const Descriptor& d = g_header.areas[t];
    uint32_t crc = Calculator_Crc32(0, g_image + d.offset, d.length);
    uint8_t raw[4];
    ctlproto::putU32(raw, crc);
    SramReadWrite(0, g_header.areas[SRAM_CRC].offset + 4u * t, raw, 4);
}

int32_t SramFirstUse()
{
    std::memset(&g_header, 0, sizeof g_header);
    g_header.magic = SRAM_MAGIC;
    g_header.count = SRAM_AREA_COUNT;
    uint8_t head[4];
    ctlproto::putU16(head, g_header.magic);
    ctlproto::putU16(head + 2, g_header.count);
    SramReadWrite(0, 0, head, 4);
    uint32_t offset = SRAM_HEADER_SIZE;
    for (uint8_t t = 0; t < SRAM_AREA_COUNT; ++t) {
        g_header.areas[t] = Descriptor{t, 0, offset, AREA_LENGTHS[t], 0};
        offset += AREA_LENGTHS[t];
        if (SramWriteHeader(t) != 0) {
            RtsLogMessage("[Err]SramFirstUse-SramWriteHeader!\n");
            return -1;
        }
    }
    uint8_t ten[4];
    ctlproto::putU32(ten, 10);
    if (SramAreaWrite(SRAM_STAT, ten, 4, 16) < 0) {
        RtsLogMessage("[Err]SramFirstUse-SramAreaWrite!\n");
        return -1;
    }
    return 0;
}

// Cuts a transfer at the end of the area; -1 when the offset lies beyond it.
bool clampToArea(uint32_t areaLen, uint32_t offset, uint32_t& length)
{
    if (offset > areaLen)
        return false;
    if (static_cast<uint64_t>(offset) + length > areaLen)
        length = areaLen - offset;
    return true;
}

} // namespace

uint8_t* SramImage()
{
    return g_image;
}

uint32_t SramReadWrite(uint32_t ulDirection, uint32_t ulOffset, void* pMemory, uint32_t ulLength)
{
    if (ulLength == 0 || !g_image || !pMemory || static_cast<uint64_t>(ulOffset) + ulLength > SRAM_IMAGE_SIZE)
        return 0;
    if (ulDirection == 1)
        std::memcpy(pMemory, g_image + ulOffset, ulLength);
    else
        std::memcpy(g_image + ulOffset, pMemory, ulLength);
    return ulLength;
}

namespace {

// The block "Glb_SRAM", zeroed: every start formats the emulated SRAM.
bool SramMapImage()
{
    if (!g_image) {
        uint32_t size = SRAM_IMAGE_SIZE;
        g_image = static_cast<uint8_t*>(SysShmOpen("Glb_SRAM", 0, &size));
    }
    if (!g_image)
        return false;
    RtsLogMessage("SRAM init to zero!\n");
    std::memset(g_image, 0, SRAM_IMAGE_SIZE);
    return true;
}

void SramDumpHeader()
{
    RtsLogMessage(" g_pSramPhyAddr is: 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(g_image)));
    RtsLogMessage(" The header of sram is:\n");
    for (uint32_t t = 0; t < SRAM_AREA_COUNT; ++t) {
        const Descriptor& d = g_header.areas[t];
        RtsLogMessage("%s(%u): bOK=%02xH  len=%-8lu offset=%lu\n", AREA_NAMES[t], t, d.sign,
                      static_cast<unsigned long>(d.length), static_cast<unsigned long>(d.offset));
    }
}

} // namespace

int32_t SramInit()
{
    if (!SramMapImage()) {
        RtsLogMessage("[Err]SRAM Addr Map Failed.........!!\r\n");
        return 255;
    }
    RtsLogMessage(" SRAM Addr Map ok.........!!\r\n");
    uint8_t raw[SRAM_HEADER_SIZE];
    if (SramReadWrite(1, 0, raw, sizeof raw) != sizeof raw) {
        RtsLogMessage("[Err]SramInit-SramReadWrite!\n");
        return -1;
    }
    g_header.magic = ctlproto::getU16(raw);
    g_header.count = ctlproto::getU16(raw + 2);
    for (uint32_t t = 0; t < SRAM_AREA_COUNT; ++t)
        g_header.areas[t] = decodeDescriptor(raw + 4 + 16 * t);
    int32_t rc = 0;
    if (g_header.magic != SRAM_MAGIC) {
        RtsLogMessage(" pHeader->usHeader = %x\n", g_header.magic);
        rc = SramFirstUse();
    } else if (!SramCheckHeader()) {
        RtsLogMessage(" FC error:SramFirstUse()\n");
        rc = SramFirstUse();
    }
    if (rc != 0) {
        RtsLogMessage("[Err]SramInit-SramFirstUse!\n");
        return -1;
    }
    SramDumpHeader();
    return 0;
}

int32_t SramGetOffsetofArea(uint8_t ucType)
{
    if (ucType >= SRAM_AREA_COUNT) {
        RtsLogMessage("[Err]SramGetOffsetofArea ucType=%u!\n", ucType);
        return -1;
    }
    return static_cast<int32_t>(g_header.areas[ucType].offset);
}

int32_t SramGetAreaLen(uint8_t ucType)
{
    if (ucType >= SRAM_AREA_COUNT)
        return -1;
    if (ucType + 1u < SRAM_AREA_COUNT)
        return static_cast<int32_t>(g_header.areas[ucType + 1].offset - g_header.areas[ucType].offset);
    return static_cast<int32_t>(g_header.areas[ucType].length);
}

int32_t SramAreaGetHeader(uint8_t ucType, uint32_t* pulLength, uint8_t* pucSign)
{
    if (ucType >= SRAM_AREA_COUNT) {
        RtsLogMessage("[Err]SramAreaGetHeader ucType=%u!\n", ucType);
        return -1;
    }
    if (pulLength)
        *pulLength = g_header.areas[ucType].length;
    if (pucSign)
        *pucSign = g_header.areas[ucType].sign;
    return 0;
}

int32_t SramAreaSetHeader(uint8_t ucType, uint8_t ucMode, uint32_t, uint8_t ucSign)
{
    if (ucMode > 2 || ucType >= SRAM_AREA_COUNT) {
        RtsLogMessage("[Err]SramAreaGetHeader ucSign=%u ucType=%u!\n", ucSign, ucType);
        return -1;
    }
    if (ucMode == 1 || ucMode == 2)
        g_header.areas[ucType].sign = ucSign;
    return SramWriteHeader(ucType);
}

int32_t SramAreaWrite(uint8_t ucType, const void* pSource, uint32_t ulLength, uint32_t ulOffset)
{
    if (ucType >= SRAM_AREA_COUNT || !pSource || !g_image)
        return -1;
    if (ucType == SRAM_PROJECTID)
        RtsLogMessage("\n\n~~~Save ProjectID=%u~~~\n\n", *static_cast<const uint8_t*>(pSource));
    uint32_t areaLen = static_cast<uint32_t>(SramGetAreaLen(ucType));
    if (!clampToArea(areaLen, ulOffset, ulLength)) {
        RtsLogMessage("[Err]SRAM_ACCESS_OVERFLOW!\n");
        return -1;
    }
    const Descriptor& d = g_header.areas[ucType];
    if (ulLength > 0 &&
        SramReadWrite(0, d.offset + ulOffset, const_cast<void*>(pSource), ulLength) != ulLength) {
        RtsLogMessage("[Err]SRAM_WRITE_FAIL!\n");
        return -1;
    }
    if (SramAreaSetHeader(ucType, 1, 0, SRAM_SIGN_WRITTEN) != 0) {
        RtsLogMessage("[Err]SramAreaWrite-SramAreaSetHeader!\n");
        return -1;
    }
    if (ucType == SRAM_PROJECTID || ucType == SRAM_STAT || ucType == SRAM_TIMEZONE)
        SramWriteCRC(ucType);
    return static_cast<int32_t>(ulLength);
}

int32_t SramAreaRead(uint8_t ucType, void* pDest, uint32_t ulLength, uint32_t ulOffset)
{
    if (ucType >= SRAM_AREA_COUNT || !pDest || !g_image)
        return -1;
    const Descriptor& d = g_header.areas[ucType];
    if (d.sign != SRAM_SIGN_WRITTEN) {
        RtsLogMessage("[Err]SRAM_AREA_HEADER != OK area:%u offset:%lu value:%u\n", ucType,
                      static_cast<unsigned long>(ulOffset), d.sign);
        return -1;
    }
    if (!clampToArea(d.length, ulOffset, ulLength)) {
        RtsLogMessage("[Err]area:%lu:  Offset %lu > AreaLen %lu\n", static_cast<unsigned long>(ucType),
                      static_cast<unsigned long>(ulOffset), static_cast<unsigned long>(d.length));
        return -1;
    }
    if (ulLength > 0 && SramReadWrite(1, d.offset + ulOffset, pDest, ulLength) != ulLength) {
        RtsLogMessage("[Err]iLen!=iResultLen\n");
        return -1;
    }
    return static_cast<int32_t>(ulLength);
}

int32_t SramSaveRetain(uint32_t, const void* pData, uint32_t ulLength)
{
    // An image longer than the area would be cut, and with its tail the
    // identity trailer the restore checks: it is not written, and the save
    // fails instead of reporting a cut image as saved.
    if (ulLength > static_cast<uint32_t>(SramGetAreaLen(SRAM_RETAIN))) {
        RtsLogMessage("[Err]SRAM_ACCESS_OVERFLOW!\n");
        return -1;
    }
    if (SramAreaWrite(SRAM_RETAIN, pData, ulLength, 0) != static_cast<int32_t>(ulLength))
        return -1;
    uint8_t now[4];
    ctlproto::putU32(now, SysTimeGetMs());
    SramAreaWrite(SRAM_TIMEZONE, now, 4, 0);
    return 0;
}

int32_t SramRestoreRetain(uint32_t, void* pBuffer, uint32_t ulLength)
{
    return SramAreaRead(SRAM_RETAIN, pBuffer, ulLength, 0);
}

int32_t SramSaveMArea(const void* pData, uint32_t ulLength, uint32_t ulOffset)
{
    return SramAreaWrite(SRAM_M_AREA, pData, ulLength, ulOffset);
}

int32_t SramRestoreMArea(void* pBuffer, uint32_t ulLength, uint32_t ulOffset)
{
    return SramAreaRead(SRAM_M_AREA, pBuffer, ulLength, ulOffset);
}
