#include "FakeSerialPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace fake {

namespace {

quint8 checksum(const QByteArray& block)
{
    unsigned sum = 0;
    for (int i = 0; i < block.size(); ++i) {
        if (i != 6)
            sum += static_cast<quint8>(block[i]);
    }
    return static_cast<quint8>(sum);
}

} // namespace

FakeSerialPeer::FakeSerialPeer(FakeServices& services) : m_services(services)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    termios t{};
    ::tcgetattr(m_master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_master, TCSANOW, &t);
    const QByteArray slave(::ptsname(m_master));
    m_portName = slave.startsWith("/dev/") ? slave.mid(5) : slave;
    m_thread = std::thread([this] { run(); });
}

FakeSerialPeer::~FakeSerialPeer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_master);
}

std::vector<int> FakeSerialPeer::requestBlockLengths()
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_blockLengths;
}

void FakeSerialPeer::run()
{
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char chunk[512];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0) {
            // The slave side is closed (EIO): nobody is on the line now.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        m_in.append(chunk, static_cast<int>(n));
        process();
    }
}

void FakeSerialPeer::sendReplyBlock(int number, bool corrupt)
{
    const int count = qMax(1, (m_reply.size() + 127) / 128);
    const int offset = (number - 1) * 128;
    const int length = qMin(128, m_reply.size() - offset);
    QByteArray block = u16le(0xAAAA) + u16le(static_cast<quint16>(length)) + u16le(static_cast<quint16>(number));
    block.append('\0');
    block.append(number == count ? '\1' : '\0');
    block.append(m_reply.mid(offset, length));
    block[6] = static_cast<char>(checksum(block) + (corrupt ? 1 : 0));
    (void)::write(m_master, block.constData(), static_cast<size_t>(block.size()));
}

void FakeSerialPeer::process()
{
    for (;;) {
        while (!m_in.isEmpty() && static_cast<quint8>(m_in[0]) != 0x55 && static_cast<quint8>(m_in[0]) != 0xAA)
            m_in.remove(0, 1);
        if (m_in.size() < 6)
            return;
        const quint16 marker = getU16(m_in, 0);
        const int size = marker == 0xAAAA ? 8 + getU16(m_in, 2) : 6;
        if (m_in.size() < size)
            return;
        const QByteArray block = m_in.left(size);
        m_in.remove(0, size);

        if (m_replyReady) {
            // Any frame polls for the first reply block; later ones acknowledge.
            const int count = qMax(1, (m_reply.size() + 127) / 128);
            const quint16 code = getU16(block, 2);
            const quint16 number = getU16(block, 4);
            if (m_sent == 0) {
                m_sent = 1;
            } else if (marker == 0x5555 && code == 10 && number == m_sent) {
                if (m_sent == count) {
                    const QByteArray ack = u16le(0x5555) + u16le(10) + u16le(0);
                    (void)::write(m_master, ack.constData(), 6);
                    m_replyReady = false;
                    continue;
                }
                ++m_sent;
            }
            bool corrupt = false;
            if (corruptReplyBlocks.load() > 0) {
                --corruptReplyBlocks;
                corrupt = true;
            }
            sendReplyBlock(m_sent, corrupt);
            continue;
        }

        const bool valid = marker == 0xAAAA && getU16(block, 2) <= 128 && getU16(block, 4) == m_expected
            && checksum(block) == static_cast<quint8>(block[6]);
        if (!valid || nackRequestBlocks.load() > 0) {
            if (valid)
                --nackRequestBlocks;
            const QByteArray nack = u16le(0x5555) + u16le(20) + u16le(static_cast<quint16>(m_expected));
            (void)::write(m_master, nack.constData(), 6);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_blockLengths.push_back(getU16(block, 2));
        }
        if (m_expected == 1)
            m_request.clear();
        m_request.append(block.mid(8));
        const QByteArray ack = u16le(0x5555) + u16le(10) + u16le(static_cast<quint16>(m_expected));
        (void)::write(m_master, ack.constData(), 6);
        ++m_expected;
        if (block[7] == 1) {
            m_reply = m_services.handle(m_request);
            m_replyReady = true;
            m_sent = 0;
            m_expected = 1;
        }
    }
}

} // namespace fake
