/*
 * Serves the block protocol on one serial port. A task gathers bytes into blocks, collects request
 * data in a CommChannel, hands it to the dispatcher and sends the reply back block by block. The
 * channel's byReplyReady sets the direction: while it is clear, blocks are taken as requests, and
 * while it is set, as the peer's polls or acknowledgements. While the task runs, it alone works on
 * the receive and reply fields, so these have no lock. SerDrvExit waits for the task to end before
 * it frees the port.
 */
#include "DrvSer.h"

#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsSrv.h"
#include "SysCom.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t SER_WRITE_TIMEOUT = 2000;

struct SerialPort {
    uint32_t port = 0;
    uint32_t baud = 0;
    uint8_t stopBits = 0;
    uint8_t parity = 0;
    uint32_t rxCapacity = 5000;
    uint32_t txCapacity = 5000;
    uint32_t periodMs = 10;
    int32_t handle = -1;
    std::atomic<bool> running{false};
    // Set by the task as its last use of the port; SerDrvExit frees the port only once it has seen
    // this.
    std::atomic<bool> ended{true};
    uint32_t task = SYS_INVALID_HANDLE;
    CommChannel* ch = nullptr;

    // Receive state.
    uint8_t rx[SER_BLOCK_MAX] = {};
    uint32_t rxLen = 0;
    uint32_t lastByte = 0;
    // Request collection.
    uint16_t expected = 1;
    uint32_t naks = 0;
    // Bytes in the request buffer not yet dispatched. A dispatch in the middle of a message sets
    // it to 0, while the expected block number runs on.
    uint32_t collected = 0;
    // Reply sending.
    uint32_t replyBlocks = 0;
    uint32_t current = 0; // reply block last sent, 0 before the first
    uint32_t retries = 0;
};

struct SerState {
    std::mutex m;
    SerialPort* port = nullptr;
    std::string status = "No serial interface configured";
};

SerState& ser()
{
    static SerState* s = new SerState();
    return *s;
}

const char* stopText(uint8_t code)
{
    switch (code) {
    case 0: return "1 StopBit";
    case 1: return "1.5 StopBits";
    case 2: return "2 StopBits";
    default: return "- StopBit";
    }
}

const char* parityText(uint8_t code)
{
    switch (code) {
    case 0: return "NO";
    case 1: return "ODD";
    case 2: return "EVEN";
    default: return "INVALID";
    }
}

void sendAck(SerialPort& p, uint16_t code, uint16_t block)
{
    uint8_t ack[ctlproto::serial::kAckSize];
    ctlproto::serial::buildAck(ack, code, block);
    SysComWrite(p.handle, ack, sizeof ack, SER_WRITE_TIMEOUT);
}

void sendReplyBlock(SerialPort& p, uint32_t index)
{
    CommChannel* ch = p.ch;
    // Blocks count from 1. With 128 data bytes per block, block 3 of a 300-byte reply starts at
    // offset 256 and carries 44 bytes.
    uint32_t offset = (index - 1) * SER_BLOCK_DATA;
    uint32_t len = ch->ulReplyLen - offset;
    if (len > SER_BLOCK_DATA)
        len = SER_BLOCK_DATA;
    uint8_t block[SER_BLOCK_MAX];
    size_t n = SerBuildDataBlock(block, static_cast<uint16_t>(index), index == p.replyBlocks, ch->pbyReply + offset,
                                 static_cast<uint16_t>(len));
    SysComWrite(p.handle, block, static_cast<uint32_t>(n), SER_WRITE_TIMEOUT);
    p.current = index;
}

void resetCollection(SerialPort& p)
{
    p.expected = 1;
    p.naks = 0;
    p.collected = 0;
}

// Dispatches the collected data as one block of the message.
void dispatch(SerialPort& p, bool last)
{
    CommChannel* ch = p.ch;
    ch->ulRequestLen = p.collected;
    ch->byLastBlock = last ? 1 : 0;
    SrvDispatch(ch, 0);
    ++ch->ulBlockCounter;
    p.collected = 0;
    if (last) {
        ch->ulBlockCounter = 1;
        ch->byReplyReady = 1; // a reply goes back for every message
        // Rounds up: 300 bytes at 128 per block make 3 blocks. An empty reply still gets one
        // block, so that the peer has something to acknowledge.
        p.replyBlocks = (ch->ulReplyLen + SER_BLOCK_DATA - 1) / SER_BLOCK_DATA;
        if (p.replyBlocks == 0)
            p.replyBlocks = 1;
        // Nothing is sent yet; 0 makes the peer's next block trigger reply block 1.
        p.current = 0;
        p.retries = 0;
    }
}

// A complete block while a reply waits: the peer polls or acknowledges.
void driveSender(SerialPort& p, const uint8_t* block)
{
    CommChannel* ch = p.ch;
    if (p.current == 0) {
        sendReplyBlock(p, 1);
        return;
    }
    uint16_t ident = ctlproto::getU16(block);
    uint16_t code = ctlproto::getU16(block + 2);
    uint16_t number = ctlproto::getU16(block + 4);
    // Only an acknowledgement that names the block last sent moves the reply on; anything else
    // counts as a failed try and repeats that block.
    if (ident == SER_ACK_ID && code == SER_ACK_OK && number == p.current) {
        p.retries = 0;
        if (p.current >= p.replyBlocks) {
            // The closing acknowledgement carries block number 0. Clearing byReplyReady then lets
            // the next block be taken as a request.
            sendAck(p, SER_ACK_OK, 0);
            ch->byReplyReady = 0;
            p.current = 0;
        } else {
            sendReplyBlock(p, p.current + 1);
        }
        return;
    }
    // Tries 1 to 3 send the block again; the fourth failure gives up the reply.
    if (++p.retries > 3) {
        RtsLogMessage("**** RS232 ERROR: Trying 3 times to write data without success ****\n");
        ch->byReplyReady = 0;
        p.current = 0;
        return;
    }
    sendReplyBlock(p, p.current);
}

void requestBlock(SerialPort& p, const uint8_t* block, uint32_t size)
{
    uint16_t ident = ctlproto::getU16(block);
    uint16_t len = ctlproto::getU16(block + 2);
    uint16_t number = ctlproto::getU16(block + 4);
    // The block has 8 bytes in front of its data, with the checksum in byte 6 and the last-block
    // flag in byte 7. A length of 128 must therefore come as 136 bytes.
    bool valid = ident == SER_DATA_ID && len <= SER_BLOCK_DATA && size == len + 8u && number == p.expected;
    if (valid && SerBlockChecksum(block, size) != block[6]) {
        RtsLogMessage("**** SERDRV ERROR: Checksum failed ****\n");
        valid = false;
    }
    if (!valid) {
        // Names the block that is still wanted. After the fourth bad block in a row the collected
        // data is dropped and block 1 is expected again.
        sendAck(p, SER_ACK_REPEAT, p.expected);
        if (++p.naks > 3) {
            RtsLogMessage("**** SERDRV ERROR: Sending data three times without acknowledge ****\n");
            resetCollection(p);
            p.ch->ulBlockCounter = 1;
        }
        return;
    }
    CommChannel* ch = p.ch;
    if (p.expected == 1)
        ch->ulBlockCounter = 1;
    // Makes room by passing on what is there as a block that is not the last. With a capacity of
    // 5000 and 128 bytes each, 39 blocks fill 4992 bytes, so the fortieth causes this.
    if (p.collected + len > ch->ulRequestCap)
        dispatch(p, false);
    std::memcpy(ch->pbyRequest + p.collected, block + 8, len);
    p.collected += len;
    // The block is acknowledged before the final dispatch, so the peer does not wait for the
    // service to finish.
    sendAck(p, SER_ACK_OK, number);
    ++p.expected;
    p.naks = 0;
    if (block[7] == 1) {
        dispatch(p, true);
        resetCollection(p);
    }
}

void handleBlock(SerialPort& p)
{
    if (p.ch->byReplyReady)
        driveSender(p, p.rx);
    else
        requestBlock(p, p.rx, p.rxLen);
    p.rxLen = 0;
}

// Size of the block in the receive buffer once its first 6 bytes are in.
uint32_t expectedSize(const SerialPort& p)
{
    // 0 means that the size is not known yet. A data block holds its length within these first 6
    // bytes; other blocks are complete with them.
    if (p.rxLen < 6)
        return 0;
    if (ctlproto::getU16(p.rx) == SER_DATA_ID)
        return ctlproto::getU16(p.rx + 2) + 8u;
    return 6;
}

void closeApplications(SerialPort& p)
{
    SrvLockDispatcher();
    CltChannelClosed(p.ch);
    SrvUnlockDispatcher();
    // Drops a waiting reply too, so the next block is read as a new request.
    p.ch->byReplyReady = 0;
    p.ch->ulBlockCounter = 1;
    p.ch->ulReplyLen = 0;
}

void serialTask(void* arg)
{
    SerialPort& p = *static_cast<SerialPort*>(arg);
    while (p.running.load() && !SysTaskAbortRequested()) {
        SysTaskSleep(p.periodMs);
        for (;;) {
            uint32_t want = expectedSize(p);
            if (want > SER_BLOCK_MAX) {
                // A data block can hold no more than 128 bytes.
                sendAck(p, SER_ACK_REPEAT, p.expected);
                p.rxLen = 0;
                continue;
            }
            // Asks only for what the current block still lacks, first 6 bytes and then the rest. A
            // block with 10 data bytes is read as 6 + 12, and no byte of the next block is taken.
            uint32_t room = (want ? want : 6) - p.rxLen;
            uint8_t fresh[SER_BLOCK_MAX];
            int32_t n = SysComRead(p.handle, fresh, room);
            if (n <= 0)
                break;
            p.lastByte = SysTimeGetMs();
            for (int32_t i = 0; i < n; ++i) {
                if (p.rxLen == 0 && fresh[i] != 0x55 && fresh[i] != 0xAA)
                    continue; // a block starts with 0x55 or 0xAA
                p.rx[p.rxLen++] = fresh[i];
            }
            want = expectedSize(p);
            if (want && want <= SER_BLOCK_MAX && p.rxLen == want)
                handleBlock(p);
        }
        // Only a block that was begun can time out; a quiet line between blocks closes no
        // applications.
        if (p.rxLen > 0 && SysTimeGetMs() - p.lastByte > SER_BYTE_TIMEOUT) {
            sendAck(p, SER_ACK_REPEAT, p.expected);
            p.rxLen = 0;
            resetCollection(p);
            closeApplications(p);
        }
    }
    // From here on SerDrvExit may free the port, so the task must not touch p again.
    p.ended = true;
    SysTaskEndSelf();
}

} // namespace

uint8_t SerBlockChecksum(const uint8_t* pBlock, size_t size)
{
    return ctlproto::serialBlockSum(pBlock, size);
}

size_t SerBuildDataBlock(uint8_t* pOut, uint16_t usBlock, bool bLast, const uint8_t* pData, uint16_t usLength)
{
    return ctlproto::serial::buildBlock(pOut, usBlock, bLast, pData, usLength);
}

std::string SerDrvStatusText()
{
    std::lock_guard<std::mutex> lock(ser().m);
    return ser().status;
}

void SerDrvInit()
{
    SerState& s = ser();
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.status = "No serial interface configured";
    }
    uint32_t portNo = CstGetSerialPort();
    if (portNo == 0)
        return;
    int32_t baud = 0;
    // Without a port number or a baud rate the driver stays off, and the status keeps its default
    // text.
    if (!RtsGetConfigInt("RS232", "BAUDRATE", &baud) || baud == 0)
        return;
    int32_t stop = 0, parity = 0;
    RtsGetConfigInt("RS232", "STOPBITS", &stop);
    RtsGetConfigInt("RS232", "PARITY", &parity);
    char device[128] = {};
    RtsGetConfigString("RS232", "DEVICE", device, sizeof device);

    auto* p = new SerialPort();
    p->port = portNo;
    p->baud = static_cast<uint32_t>(baud);
    p->stopBits = static_cast<uint8_t>(stop);
    p->parity = static_cast<uint8_t>(parity);
    p->handle = SysComOpen(portNo, device);
    if (p->handle < 0) {
        RtsLogMessage("RS232: **** SerComOpen failed: Port=%u ****\n", portNo);
        delete p;
        return;
    }
    SysComSettings settings{p->baud, p->stopBits, p->parity};
    if (!SysComSetSettings(p->handle, &settings))
        RtsLogMessage("RS232: **** SysComSetSettings failed ****\n");
    p->ch = CommChannelAlloc(p->rxCapacity, p->txCapacity);
    if (!p->ch) {
        SysComClose(p->handle);
        delete p;
        return;
    }
    p->ch->ulBlockCounter = 1;
    p->running = true;
    // Both flags are set before the task exists: it would leave its loop at once if running were
    // still false, and a later write to ended could cover up its own true.
    p->ended = false;
    p->task = SysTaskCreate("tSerDrv0", 65, 0, 16384, 0, serialTask, p);
    if (p->task == SYS_INVALID_HANDLE) {
        RtsLogMessage("**** RS232 ERROR: Creating RS232 task failed. ****\n");
        CommChannelFree(p->ch);
        SysComClose(p->handle);
        delete p;
        return;
    }
    char status[128];
    std::snprintf(status, sizeof status, "COM%d, %ld Bd, %s, %s Parity", static_cast<int>(portNo),
                  static_cast<long>(baud), stopText(p->stopBits), parityText(p->parity));
    // The port is published only once the task is running, so the error paths above have nothing
    // to take back from the shared state.
    std::lock_guard<std::mutex> lock(s.m);
    s.status = status;
    s.port = p;
    RtsLogMessage("->RS232 SERVER started: %s\n", status);
}

void SerDrvExit()
{
    SerState& s = ser();
    SerialPort* p;
    {
        std::lock_guard<std::mutex> lock(s.m);
        p = s.port;
        // Taking the port out under the lock makes a second call find null and return.
        s.port = nullptr;
    }
    if (!p)
        return;
    p->running = false;
    // Waits up to 50 times 100 ms, so about 5 seconds.
    for (int i = 0; i < 50 && !p->ended.load(); ++i)
        SysTaskSleep(100);
    if (!p->ended.load()) {
        SysTaskDestroy(p->task);
        return; // the task still uses the port; it stays until the process ends
    }
    // The applications are closed while the channel still exists; after that the channel, the
    // handle and the port go.
    closeApplications(*p);
    CommChannelFree(p->ch);
    SysComClose(p->handle);
    delete p;
}
