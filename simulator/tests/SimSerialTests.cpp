// The serial block driver of a started SoftPlcHost, spoken to over a
// pseudo-terminal pair.
#include "DrvSer.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace simtest;

namespace {

class Pty {
public:
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_slave = ptsname(m_master);
        termios t;
        if (m_master >= 0 && tcgetattr(m_master, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
        }
    }
    ~Pty()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    const std::string& slave() const { return m_slave; }

    bool write(const Bytes& b) { return ::write(m_master, b.data(), b.size()) == static_cast<ssize_t>(b.size()); }
    bool read(uint8_t* out, size_t n, int timeoutMs = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t got = 0;
        while (got < n) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            pollfd p{m_master, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return false;
            ssize_t r = ::read(m_master, out + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    Bytes readAck()
    {
        uint8_t ack[6];
        return read(ack, 6) ? Bytes(ack, ack + 6) : Bytes();
    }
    // A reply block: header, then its data.
    bool readBlock(Bytes& header, Bytes& data)
    {
        uint8_t h[8];
        if (!read(h, 8))
            return false;
        header.assign(h, h + 8);
        data.resize(getU16(header, 2));
        return data.empty() || read(data.data(), data.size());
    }

private:
    int m_master = -1;
    std::string m_slave;
};

Bytes ack(uint16_t code, uint16_t block)
{
    Bytes b;
    putU16(b, 0x5555);
    putU16(b, code);
    putU16(b, block);
    return b;
}

Bytes dataBlock(uint16_t number, bool last, const Bytes& data)
{
    Bytes b(8 + data.size());
    SerBuildDataBlock(b.data(), number, last, data.data(), static_cast<uint16_t>(data.size()));
    return b;
}

class SerialHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slave().empty());
        sim.writeConfig("[RS232]\r\nPORT=1\r\nBAUDRATE=19200\r\nPARITY=2\r\nDEVICE=" + pty.slave() + "\r\n");
        ASSERT_TRUE(sim.start()) << sim.log();
        ASSERT_TRUE(sim.waitForLog("->RS232 SERVER started: COM1, 19200 Bd, 1 StopBit, EVEN Parity")) << sim.log();
    }

    // Sends a request in blocks of at most 128 bytes and collects the reply.
    Bytes exchange(const Bytes& request)
    {
        uint16_t number = 1;
        for (size_t at = 0; at < request.size(); at += 128, ++number) {
            Bytes part(request.begin() + at, request.begin() + std::min(request.size(), at + 128));
            EXPECT_TRUE(pty.write(dataBlock(number, at + 128 >= request.size(), part)));
            EXPECT_EQ(pty.readAck(), ack(10, number));
        }
        EXPECT_TRUE(pty.write(ack(10, 0))); // the poll that fetches the first reply block
        Bytes reply;
        for (uint16_t expected = 1;; ++expected) {
            Bytes header, data;
            if (!pty.readBlock(header, data)) {
                ADD_FAILURE() << "reply block " << expected;
                return reply;
            }
            EXPECT_EQ(getU16(header, 0), 0xAAAA);
            EXPECT_EQ(getU16(header, 4), expected);
            Bytes whole = header;
            whole.insert(whole.end(), data.begin(), data.end());
            EXPECT_EQ(header[6], SerBlockChecksum(whole.data(), whole.size()));
            reply.insert(reply.end(), data.begin(), data.end());
            EXPECT_TRUE(pty.write(ack(10, expected)));
            if (header[7] == 1)
                break;
        }
        EXPECT_EQ(pty.readAck(), ack(10, 0));
        return reply;
    }

    Pty pty;
    SimProcess sim;
};

} // namespace

TEST(SerialBlocks, ChecksumIsTheByteSumWithoutItsOwnByte)
{
    const uint8_t data[3] = {1, 2, 250};
    uint8_t block[11];
    ASSERT_EQ(SerBuildDataBlock(block, 2, true, data, 3), 11u);
    uint8_t expected = static_cast<uint8_t>(0xAA + 0xAA + 3 + 0 + 2 + 0 + 1 + 1 + 2 + 250);
    EXPECT_EQ(block[6], expected);
    EXPECT_EQ(block[7], 1);
}

TEST_F(SerialHost, TargetInformationInBlocksOf128Bytes)
{
    Bytes reply = exchange(request(0x0804));
    ASSERT_EQ(reply.size(), 888u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[220]), 6), "NX776C");
}

TEST_F(SerialHost, LoginOverTheSerialLine)
{
    Bytes reply = exchange(loginRequest(4, 1));
    ASSERT_EQ(reply.size(), 216u);
    EXPECT_EQ(getU16(reply, 0), 1000);
    EXPECT_EQ(getU16(reply, 2), 1);
    EXPECT_EQ(getU32(reply, 16), 5000u); // request capacity of the serial channel
    Bytes identity = exchange(request(0x0201));
    EXPECT_EQ(identity.size(), 8u);
    EXPECT_EQ(getU16(identity, 0), 0);
}

TEST_F(SerialHost, BadBlocksAreAskedForAgain)
{
    Bytes block = dataBlock(1, true, request(0x0804));
    block[6] ^= 0xFF;
    ASSERT_TRUE(pty.write(block));
    EXPECT_EQ(pty.readAck(), ack(20, 1));
    EXPECT_TRUE(sim.waitForLog("**** SERDRV ERROR: Checksum failed ****"));
    ASSERT_TRUE(pty.write(dataBlock(2, true, request(0x0804)))); // wrong number
    EXPECT_EQ(pty.readAck(), ack(20, 1));
    // The right block is taken after all.
    Bytes reply = exchange(request(0x0804));
    EXPECT_EQ(reply.size(), 888u);
}
