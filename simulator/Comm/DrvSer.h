// Serial block driver: the service protocol over a serial line, in blocks of
// at most 128 data bytes with an 8-byte header and an 8-bit checksum, each
// acknowledged by the other side.
#pragma once

#include <ctlproto/Protocol.h>

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t SER_DATA_ID = ctlproto::serial::kDataId;
constexpr uint16_t SER_ACK_ID = ctlproto::serial::kAckId;
constexpr uint16_t SER_ACK_OK = ctlproto::serial::kAckGoOn;
constexpr uint16_t SER_ACK_REPEAT = ctlproto::serial::kAckRepeat;
constexpr uint32_t SER_BLOCK_DATA = ctlproto::serial::kMaxData;
constexpr uint32_t SER_BLOCK_MAX = ctlproto::serial::kMaxBlock;
constexpr uint32_t SER_BYTE_TIMEOUT = 5000;

void SerDrvInit();
void SerDrvExit();
// "COM%d, %ld Bd, %s, %s Parity", or "No serial interface configured".
std::string SerDrvStatusText();

// The 8-bit sum of all bytes of a block with its checksum byte taken as 0.
uint8_t SerBlockChecksum(const uint8_t* pBlock, size_t size);
// A data block (header and data) with its checksum set.
size_t SerBuildDataBlock(uint8_t* pOut, uint16_t usBlock, bool bLast, const uint8_t* pData, uint16_t usLength);
