#include "SerialLink.h"

#include "LinkSettings.h"
#include "Wire.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ctllink {

namespace {

constexpr int kLineWaitMs = 1000;        // an acknowledgement or a further reply block
constexpr int kClosingAckWaitMs = 300;   // the controller's own acknowledgement after the last block
constexpr int kRepeatPauseMs = 100;
constexpr int kPollSliceMs = 50;         // how often a blocked read looks at the stop flag

} // namespace

int serialBlockCount(int n)
{
    return n <= 0 ? 0 : (n + kSerialBlockData - 1) / kSerialBlockData;
}

quint8 serialChecksum(const QByteArray& block)
{
    return ctlproto::serialBlockSum(reinterpret_cast<const uint8_t*>(block.constData()),
                                    static_cast<size_t>(block.size()));
}

QByteArray buildSerialBlock(const QByteArray& request, int number)
{
    const int count = serialBlockCount(request.size());
    if (number < 1 || number > count)
        return QByteArray();
    const bool last = number == count;
    const int offset = (number - 1) * kSerialBlockData;
    const int length = last ? request.size() - offset : kSerialBlockData;
    QByteArray block(static_cast<int>(ctlproto::serial::kHeaderSize) + length, '\0');
    ctlproto::serial::buildBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<uint16_t>(number), last,
                                 reinterpret_cast<const uint8_t*>(request.constData()) + offset,
                                 static_cast<uint16_t>(length));
    return block;
}

QByteArray buildSerialAck(quint16 code, quint16 number)
{
    QByteArray ack(static_cast<int>(ctlproto::serial::kAckSize), '\0');
    ctlproto::serial::buildAck(reinterpret_cast<uint8_t*>(ack.data()), code, number);
    return ack;
}

void WriteThreadImp::run() { m_link.writerMain(); }
void ReadThreadImp::run() { m_link.readerMain(); }

SerialLink::SerialLink() : m_writer(*this), m_reader(*this) {}

SerialLink::~SerialLink() { close(); }

int SerialLink::open()
{
    close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply.clear();
        m_running = true;
        m_openResult = 0;
        m_readerDone = false;
        m_turn = Turn::Writer;
        m_phase = Phase::Idle;
        m_newRequest = false;
        m_replyState = ReplyState::Failed;
    }
    m_writer.start();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_turnChanged.wait(lock, [this] { return m_openResult != 0; });
    if (m_openResult < 0) {
        lock.unlock();
        m_writer.wait();
        return -1;
    }
    lock.unlock();
    m_reader.start();
    return 1;
}

int SerialLink::sendRequest(const char* data, int len)
{
    if (!data || len < 1 || len > kSerialMaxRequest)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return -1;
    m_request = QByteArray(data, len);
    m_newRequest = true;
    m_requestRepeats = 2;
    m_reply.clear();
    m_replyState = ReplyState::Pending;
    m_turnChanged.notify_all();
    return len;
}

void SerialLink::setWaitTime(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstReplyWaitMs = ms;
}

bool SerialLink::waitReply(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_replyChanged.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return m_replyState != ReplyState::Pending; });
    return m_replyState == ReplyState::Complete;
}

int SerialLink::readReply(char* buffer, int capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int n = qMin(capacity, m_reply.size());
    if (n > 0)
        std::memcpy(buffer, m_reply.constData(), static_cast<size_t>(n));
    return n;
}

QByteArray SerialLink::readReplyBytes(int capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reply.left(capacity);
}

int SerialLink::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_turnChanged.notify_all();
    }
    m_reader.wait();
    m_writer.wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_replyState == ReplyState::Pending)
        m_replyState = ReplyState::Failed;
    m_replyChanged.notify_all();
    return 1;
}

bool SerialLink::isOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && m_openResult == 1;
}

void SerialLink::endLink(std::unique_lock<std::mutex>&)
{
    m_running = false;
    if (m_replyState == ReplyState::Pending)
        m_replyState = ReplyState::Failed;
    m_turnChanged.notify_all();
    m_replyChanged.notify_all();
}

bool SerialLink::writeAll(const QByteArray& frame)
{
    const QDeadlineTimer deadline(kLineWaitMs);
    int done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(m_fd, frame.constData() + done, static_cast<size_t>(frame.size() - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, kPollSliceMs);
    }
    return true;
}

int SerialLink::readExact(char* dst, int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    int got = 0;
    while (got < count) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_running)
                break;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(qMin<qint64>(left, kPollSliceMs)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(m_fd, dst + got, static_cast<size_t>(count - got));
        if (n > 0)
            got += static_cast<int>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return got;
}

void SerialLink::pauseAndFlush()
{
    QThread::msleep(kRepeatPauseMs);
    ::tcflush(m_fd, TCIOFLUSH);
}

void SerialLink::writerMain()
{
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(m_config.szPortName,
                                            static_cast<int>(strnlen(m_config.szPortName,
                                                                     sizeof m_config.szPortName))));
    port.setReadBufferSize(kSerialReadBufferSize);
    const bool opened = port.open(QIODevice::ReadWrite)
        && port.setBaudRate(m_config.iBaudRate, QSerialPort::AllDirections)
        && port.setDataBits(static_cast<QSerialPort::DataBits>(m_config.iDataBits))
        && port.setParity(static_cast<QSerialPort::Parity>(m_config.iParity))
        && port.setStopBits(static_cast<QSerialPort::StopBits>(m_config.iStopBits));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!opened) {
            m_openResult = -1;
            m_running = false;
            m_readerDone = true;
            m_turnChanged.notify_all();
            return;
        }
        m_fd = static_cast<int>(port.handle());
        ::tcflush(m_fd, TCIOFLUSH);
        m_openResult = 1;
        m_turnChanged.notify_all();
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_turnChanged.wait(lock, [this] {
            return !m_running || (m_turn == Turn::Writer && (m_phase != Phase::Idle || m_newRequest));
        });
        if (!m_running)
            break;
        if (m_phase == Phase::Idle) {
            m_newRequest = false;
            m_phase = Phase::Request;
            m_blockNumber = 1;
            m_blockCount = serialBlockCount(m_request.size());
            m_frameRepeats = 2;
            m_repeatLast = false;
        }
        QByteArray frame;
        if (m_phase == Phase::Request)
            frame = m_repeatLast ? m_lastFrame : buildSerialBlock(m_request, m_blockNumber);
        else
            frame = buildSerialAck(m_ackCode, m_ackNumber);
        m_repeatLast = false;
        m_lastFrame = frame;
        lock.unlock();
        const bool written = writeAll(frame);
        lock.lock();
        if (!written) {
            endLink(lock);
            break;
        }
        if (m_phase == Phase::Reply && m_lastReplyBlock && m_ackCode == kSerialAckGoOn)
            m_phase = Phase::Closing;
        m_turn = Turn::Reader;
        m_turnChanged.notify_all();
    }
    m_turnChanged.wait(lock, [this] { return m_readerDone; });
    m_fd = -1;
    lock.unlock();
    port.close();
}

bool SerialLink::askRepeat(quint16 number)
{
    if (m_frameRepeats <= 0)
        return false;
    --m_frameRepeats;
    m_ackCode = kSerialAckRepeat;
    m_ackNumber = number;
    return true;
}

void SerialLink::readerRequestTurn(std::unique_lock<std::mutex>& lock)
{
    const int number = m_blockNumber;
    lock.unlock();
    char raw[6];
    const int got = readExact(raw, 6, kLineWaitMs);
    lock.lock();
    if (!m_running)
        return;
    const QByteArray ack(raw, got);
    wire::Reader r(ack);
    const bool goOn = got == 6 && r.u16(0) == kSerialAckMarker && r.u16(2) == kSerialAckGoOn
        && r.u16(4) == number;
    if (goOn) {
        m_frameRepeats = 2;
        if (number >= m_blockCount) {
            // Any frame serves the controller as the poll for the first reply block.
            m_phase = Phase::Reply;
            m_reply.clear();
            m_expectedReplyBlock = 1;
            m_lastReplyBlock = false;
            m_ackCode = kSerialAckGoOn;
            m_ackNumber = 0;
        } else {
            ++m_blockNumber;
        }
        return;
    }
    if (m_frameRepeats > 0) {
        --m_frameRepeats;
        m_repeatLast = true;
    } else if (m_requestRepeats > 0) {
        --m_requestRepeats;
        m_blockNumber = 1;
        m_frameRepeats = 2;
    } else {
        endLink(lock);
        return;
    }
    lock.unlock();
    pauseAndFlush();
    lock.lock();
}

void SerialLink::readerReplyTurn(std::unique_lock<std::mutex>& lock)
{
    const int expected = m_expectedReplyBlock;
    const int wait = (expected == 1 && m_ackNumber == 0) ? m_firstReplyWaitMs : kLineWaitMs;
    lock.unlock();
    char head[8];
    char data[kSerialBlockData];
    int length = 0;
    bool valid = false;
    quint16 number = 0;
    bool last = false;
    if (readExact(head, 8, wait) == 8) {
        const QByteArray h(head, 8);
        wire::Reader r(h);
        length = r.u16(2);
        number = r.u16(4);
        last = r.u8(7) == 1;
        if (r.u16(0) == kSerialBlockMarker && length <= kSerialBlockData
            && readExact(data, length, kLineWaitMs) == length) {
            QByteArray block = h;
            block.append(data, length);
            valid = serialChecksum(block) == static_cast<quint8>(head[6]);
        }
    }
    lock.lock();
    if (!m_running)
        return;
    if (valid && number == expected) {
        if (m_reply.size() + length > kSerialMaxRequest) {
            endLink(lock);
            return;
        }
        m_reply.append(data, length);
        m_ackCode = kSerialAckGoOn;
        m_ackNumber = number;
        m_expectedReplyBlock = expected + 1;
        m_lastReplyBlock = last;
        m_frameRepeats = 2;
        return;
    }
    if (valid && number + 1 == expected) {
        // Our acknowledgement went astray: the controller sent the block again.
        m_ackCode = kSerialAckGoOn;
        m_ackNumber = number;
        return;
    }
    if (!askRepeat(static_cast<quint16>(expected))) {
        endLink(lock);
        return;
    }
    lock.unlock();
    pauseAndFlush();
    lock.lock();
}

void SerialLink::readerMain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_turnChanged.wait(lock, [this] { return !m_running || m_turn == Turn::Reader; });
        if (!m_running)
            break;
        switch (m_phase) {
        case Phase::Request:
            readerRequestTurn(lock);
            break;
        case Phase::Reply:
            readerReplyTurn(lock);
            break;
        case Phase::Closing: {
            lock.unlock();
            char ack[6];
            readExact(ack, 6, kClosingAckWaitMs);
            lock.lock();
            m_phase = Phase::Idle;
            m_replyState = ReplyState::Complete;
            m_replyChanged.notify_all();
            break;
        }
        case Phase::Idle:
            break;
        }
        if (!m_running)
            break;
        m_turn = Turn::Writer;
        m_turnChanged.notify_all();
    }
    m_readerDone = true;
    m_turnChanged.notify_all();
}

} // namespace ctllink
