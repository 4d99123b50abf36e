// Packers of the protocol records of login and target information: field by
// field into the packed little-endian wire layout and back.
#pragma once

#include <ctlproto/Protocol.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Login request: u32 service word, u32 type, u32 mode, u32 length n, n bytes
// of password and its terminating zero.
struct RtsLoginText {
    uint8_t byService;
    uint8_t abyReserved[3];
    uint32_t ulType;
    uint32_t ulMode;
    uint32_t ulLength;
    std::string text; // up to the first zero byte
};

// Bytes consumed (17 + n, 16 when n is 0); 0 when the request is too short.
size_t UtlUnpackLoginText(const uint8_t* pData, size_t size, RtsLoginText* pOut);

struct RtsTargetBlock {
    uint32_t ulSizeRetain;
    uint32_t ulRetainCycleTime;
    uint16_t sRetainSaveType;
    uint32_t ulFileNumberOfBlocks;
    uint32_t ulFileBlockSize;
    uint32_t ulWatchdogInterval;
    uint32_t ulWatchdogCycleTime;
    uint16_t sFileSystem;
    uint8_t byIECBasePriority;
    uint8_t bBasicIO;
    uint32_t aulSizes[5];
    uint16_t usDynamic;
    uint16_t usMarker;
    uint32_t ulDataLength;
    const uint8_t* pData;
};

struct RtsLoginReply {
    uint16_t usResult;
    uint16_t usAccessLevel;
    uint32_t ulOne;
    uint32_t ulZero;
    uint32_t ulFeatures;
    uint32_t aulValues[11];
    char szOsName[32];
    char szOsVersion[32];
    char szVendor[32];
    RtsTargetBlock target;
};

constexpr size_t RTS_LOGIN_REPLY_SIZE = ctlproto::login::kRecordSize; // with an empty trailing block
constexpr size_t RTS_TARGET_BLOCK_SIZE = ctlproto::login::kRecordSize - ctlproto::login::kTargetBlockOffset;

// Bytes produced; 0 when the buffer is too small.
size_t UtlPackTargetBlock(const RtsTargetBlock& block, uint8_t* pOut, size_t capacity);
size_t UtlPackLoginReply(const RtsLoginReply& reply, uint8_t* pOut, size_t capacity);
