#pragma once
// The serial link: requests cut into 0xAAAA blocks of at most 128 data bytes,
// each acknowledged by the controller; the reply comes back in blocks of the
// same layout, which the link acknowledges.
//
// Two threads share the line and take turns: WriteThreadImp writes every
// frame (request blocks, acknowledgements, polls), ReadThreadImp reads every
// answer. The port is opened, used and closed inside the writer's thread,
// which never runs an event loop, so no notifier of the port object fires in
// another thread.

#include <ctllink/ControllerLink.h>

#include <ctlproto/Protocol.h>

#include <QByteArray>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace ctllink {

constexpr quint16 kSerialBlockMarker = ctlproto::serial::kDataId;
constexpr quint16 kSerialAckMarker = ctlproto::serial::kAckId;
constexpr quint16 kSerialAckGoOn = ctlproto::serial::kAckGoOn;
constexpr quint16 kSerialAckRepeat = ctlproto::serial::kAckRepeat;

// Number of blocks of a request of n bytes.
int serialBlockCount(int n);
// Block `number` (from 1) of a request: header, checksum and data.
QByteArray buildSerialBlock(const QByteArray& request, int number);
// Sum modulo 256 of all bytes of a block with the checksum byte counted as 0.
quint8 serialChecksum(const QByteArray& block);
QByteArray buildSerialAck(quint16 code, quint16 number);

class SerialLink;

class WriteThreadImp : public QThread
{
public:
    explicit WriteThreadImp(SerialLink& link) : m_link(link) {}
protected:
    void run() override;
private:
    SerialLink& m_link;
};

class ReadThreadImp : public QThread
{
public:
    explicit ReadThreadImp(SerialLink& link) : m_link(link) {}
protected:
    void run() override;
private:
    SerialLink& m_link;
};

class SerialLink
{
public:
    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    void setConfig(const tagComConfig& config) { m_config = config; }
    int open();                                   // 1 or -1
    int sendRequest(const char* data, int len);   // len or -1
    void setWaitTime(int ms);                     // how long the first reply block may take
    bool waitReply(int ms);
    int readReply(char* buffer, int capacity);
    QByteArray readReplyBytes(int capacity);
    int close();                                  // 1
    bool isOpen();

private:
    friend class WriteThreadImp;
    friend class ReadThreadImp;

    enum class Turn { Writer, Reader };
    enum class Phase { Idle, Request, Reply, Closing };
    enum class ReplyState { Pending, Complete, Failed };

    void writerMain();
    void readerMain();
    void endLink(std::unique_lock<std::mutex>& lock);
    bool writeAll(const QByteArray& frame);
    int readExact(char* dst, int count, int timeoutMs);
    void pauseAndFlush();
    void readerRequestTurn(std::unique_lock<std::mutex>& lock);
    void readerReplyTurn(std::unique_lock<std::mutex>& lock);
    bool askRepeat(quint16 number);

    tagComConfig m_config{};
    WriteThreadImp m_writer;
    ReadThreadImp m_reader;

    std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    std::condition_variable m_replyChanged;
    bool m_running = false;
    int m_openResult = 0;          // 0 not yet known, 1 open, -1 failed
    bool m_readerDone = true;
    int m_fd = -1;
    Turn m_turn = Turn::Writer;
    Phase m_phase = Phase::Idle;
    bool m_newRequest = false;
    QByteArray m_request;
    int m_blockNumber = 0;
    int m_blockCount = 0;
    bool m_repeatLast = false;
    int m_frameRepeats = 2;
    int m_requestRepeats = 2;
    QByteArray m_lastFrame;
    quint16 m_ackCode = kSerialAckGoOn;
    quint16 m_ackNumber = 0;
    int m_expectedReplyBlock = 1;
    bool m_lastReplyBlock = false;
    int m_firstReplyWaitMs = 3000;
    QByteArray m_reply;
    ReplyState m_replyState = ReplyState::Failed;
};

} // namespace ctllink
