/*
 * Keeps a fixed set of connection records in one shared pool and manages the memory behind their
 * request and reply buffers. A slot is claimed under the pool's mutex, may grow for a large
 * message, shrinks back afterwards and is emptied when freed. The raw buffer pointers point into
 * the vectors, so code that resizes or replaces a vector has to set them again. Growing and
 * shrinking take no lock and are left to the channel's user.
 */
#include "CommChannel.h"

#include <new>

namespace {

struct ChannelPool {
    std::mutex m;
    CommChannel channels[COMM_CHANNEL_MAX];
};

ChannelPool& pool()
{
    static ChannelPool* p = new ChannelPool();
    return *p;
}

void resetState(CommChannel* ch)
{
    ch->ulTaskId = 0xFFFFFFFFu;
    ch->usClientNo = 0;
    ch->byReplyReady = 0;
    ch->ulReplyLen = 0;
    ch->ulRequestLen = 0;
    ch->usService = 0;
    ch->ulBlockCounter = 0;
    ch->byLastBlock = 0;
    ch->ulCollected = 0;
    ch->ulMessageLen = 0;
    ch->ullAnnounced = 0;
    ch->byPswKeySlot = 0;
}

// A buffer of exactly n bytes in place of a larger one.
bool renew(std::vector<uint8_t>& mem, size_t n)
{
    try {
        // Swapping in a new vector gives the old memory back, which assign or resize would not.
        // The allocation comes before the swap, so a failure leaves mem as it was.
        std::vector<uint8_t>(n, 0).swap(mem);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

CommChannel* CommChannelAlloc(uint32_t ulRequestCap, uint32_t ulReplyCap)
{
    ChannelPool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    for (auto& ch : p.channels) {
        if (ch.byInUse)
            continue;
        try {
            ch.requestMem.assign(ulRequestCap, 0);
            // The payload starts behind the header room: a capacity of 5000 takes 5012 bytes.
            ch.replyMem.assign(static_cast<size_t>(ulReplyCap) + COMM_HEADER_ROOM, 0);
        } catch (const std::bad_alloc&) {
            ch.requestMem.clear();
            ch.replyMem.clear();
            return nullptr;
        }
        resetState(&ch);
        ch.pbyRequest = ch.requestMem.data();
        ch.ulRequestCap = ulRequestCap;
        ch.pbyReply = ch.replyMem.data() + COMM_HEADER_ROOM;
        ch.ulReplyCap = ulReplyCap;
        ch.ulStartRequestCap = ulRequestCap;
        ch.ulStartReplyCap = ulReplyCap;
        ch.byInUse = 1;
        return &ch;
    }
    return nullptr;
}

void CommChannelFree(CommChannel* pChannel)
{
    if (!pChannel)
        return;
    std::lock_guard<std::mutex> lock(pool().m);
    // clear() would keep the capacity; the swap with an empty vector releases it.
    std::vector<uint8_t>().swap(pChannel->requestMem);
    std::vector<uint8_t>().swap(pChannel->replyMem);
    pChannel->pbyRequest = nullptr;
    pChannel->pbyReply = nullptr;
    pChannel->ulRequestCap = 0;
    pChannel->ulReplyCap = 0;
    pChannel->ulStartRequestCap = 0;
    pChannel->ulStartReplyCap = 0;
    resetState(pChannel);
    pChannel->byInUse = 0;
}

bool CommChannelGrowRequest(CommChannel* pChannel, uint32_t ulLength)
{
    if (ulLength <= pChannel->ulRequestCap)
        return true;
    try {
        // If resize throws, the old contents and pointer stay valid. If it succeeds, the storage
        // may have moved.
        pChannel->requestMem.resize(ulLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pChannel->pbyRequest = pChannel->requestMem.data();
    pChannel->ulRequestCap = ulLength;
    return true;
}

bool CommChannelGrowReply(CommChannel* pChannel, uint32_t ulLength)
{
    if (ulLength <= pChannel->ulReplyCap)
        return true;
    try {
        pChannel->replyMem.resize(static_cast<size_t>(ulLength) + COMM_HEADER_ROOM);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pChannel->pbyReply = pChannel->replyMem.data() + COMM_HEADER_ROOM;
    pChannel->ulReplyCap = ulLength;
    return true;
}

void CommChannelShrink(CommChannel* pChannel)
{
    // The contents are lost here, hence the length of 0. If renew fails, the larger buffer simply
    // stays in use.
    if (pChannel->ulRequestCap > pChannel->ulStartRequestCap &&
        renew(pChannel->requestMem, pChannel->ulStartRequestCap)) {
        pChannel->pbyRequest = pChannel->requestMem.data();
        pChannel->ulRequestCap = pChannel->ulStartRequestCap;
        pChannel->ulRequestLen = 0;
    }
    if (pChannel->ulReplyCap > pChannel->ulStartReplyCap &&
        renew(pChannel->replyMem, static_cast<size_t>(pChannel->ulStartReplyCap) + COMM_HEADER_ROOM)) {
        pChannel->pbyReply = pChannel->replyMem.data() + COMM_HEADER_ROOM;
        pChannel->ulReplyCap = pChannel->ulStartReplyCap;
        pChannel->ulReplyLen = 0;
    }
}

void CommChannelLockPool()
{
    pool().m.lock();
}

void CommChannelUnlockPool()
{
    pool().m.unlock();
}

CommChannel* CommChannelSlot(uint32_t ulIndex)
{
    // The index must be below COMM_CHANNEL_MAX.
    return &pool().channels[ulIndex];
}
