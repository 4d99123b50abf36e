#pragma once
// A controller at the far end of a pseudo-terminal, speaking the serial block
// driver: 0xAAAA request blocks acknowledged with code 10 (20 asks for a
// repetition), the reply sent block by block on the client's polls and
// acknowledgements, closed by the driver's own acknowledgement (10, block 0).

#include "FakeServices.h"

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

class FakeSerialPeer
{
public:
    explicit FakeSerialPeer(FakeServices& services);
    ~FakeSerialPeer();
    FakeSerialPeer(const FakeSerialPeer&) = delete;
    FakeSerialPeer& operator=(const FakeSerialPeer&) = delete;

    // The slave side as a port name below /dev ("pts/N").
    QByteArray portName() const { return m_portName; }

    // Faults to show that the client repeats.
    std::atomic<int> nackRequestBlocks{0};     // answer this many valid request blocks with 20
    std::atomic<int> corruptReplyBlocks{0};    // send this many reply blocks with a wrong checksum

    // Lengths of the request blocks that arrived, in order.
    std::vector<int> requestBlockLengths();

private:
    void run();
    void process();
    void sendReplyBlock(int number, bool corrupt);

    FakeServices& m_services;
    int m_master = -1;
    QByteArray m_portName;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    QByteArray m_in;
    QByteArray m_request;
    int m_expected = 1;
    QByteArray m_reply;
    bool m_replyReady = false;
    int m_sent = 0;
    std::mutex m_logMutex;
    std::vector<int> m_blockLengths;
};

} // namespace fake
