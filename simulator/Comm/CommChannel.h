// One connection of the service protocol (a TCP client or a serial port):
// its request and reply buffers, the state of the message being collected
// and the applications logged in over it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct CltAppl;

// The 12-byte TCP reply header is written in front of the payload.
constexpr uint32_t COMM_HEADER_ROOM = 12;
constexpr uint32_t COMM_CHANNEL_MAX = 24; // 20 TCP clients and the serial ports
// No message may announce more than this; a client that does is disconnected.
constexpr uint32_t COMM_MESSAGE_MAX = 32u * 1024u * 1024u;

struct CommChannel {
    uint8_t byInUse = 0;
    std::mutex applMutex;
    std::vector<CltAppl*> appls;
    uint32_t ulTaskId = 0xFFFFFFFFu;
    uint16_t usClientNo = 0;
    std::atomic<uint8_t> byReplyReady{0};

    std::vector<uint8_t> replyMem;
    uint8_t* pbyReply = nullptr;
    uint32_t ulReplyLen = 0;
    uint32_t ulReplyCap = 0;

    std::vector<uint8_t> requestMem;
    uint8_t* pbyRequest = nullptr;
    uint32_t ulRequestLen = 0; // data of the current block
    uint32_t ulRequestCap = 0;

    // The capacities the connection started with: a message may grow the
    // buffers, they shrink back to these once it is answered.
    uint32_t ulStartRequestCap = 0;
    uint32_t ulStartReplyCap = 0;
    // Bytes the headers of the message under way announced, all blocks.
    uint64_t ullAnnounced = 0;

    uint16_t usService = 0;
    uint32_t ulBlockCounter = 0; // 1 for the first block of a message
    uint8_t byLastBlock = 0;
    uint32_t ulCollected = 0;
    uint32_t ulMessageLen = 0;

    // Key slot chosen by the last target-information reply on this connection.
    uint8_t byPswKeySlot = 0;
};

// Takes a channel from the pool with buffers of the given capacities (the
// reply buffer gets the header room in addition); null when none is free or
// memory is short.
CommChannel* CommChannelAlloc(uint32_t ulRequestCap, uint32_t ulReplyCap);
void CommChannelFree(CommChannel* pChannel);
// Grows a buffer so that it holds at least ulLength bytes; contents kept.
bool CommChannelGrowRequest(CommChannel* pChannel, uint32_t ulLength);
bool CommChannelGrowReply(CommChannel* pChannel, uint32_t ulLength);
// Buffers grown beyond the starting capacities go back to them (their
// memory is given back).
void CommChannelShrink(CommChannel* pChannel);
// Visits every channel in use, under the pool's lock (fn must not allocate
// or free channels).
template <class Fn>
void CommChannelForEach(Fn fn);
void CommChannelLockPool();
void CommChannelUnlockPool();
CommChannel* CommChannelSlot(uint32_t ulIndex);

template <class Fn>
void CommChannelForEach(Fn fn)
{
    CommChannelLockPool();
    for (uint32_t i = 0; i < COMM_CHANNEL_MAX; ++i) {
        CommChannel* ch = CommChannelSlot(i);
        if (ch->byInUse)
            fn(ch);
    }
    CommChannelUnlockPool();
}
