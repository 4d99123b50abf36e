// Frames and blocks on the wire, without a peer.

#include "../src/OnlineOutPutContainer.h"
#include "../src/SerialLink.h"
#include "../src/TcpFrames.h"
#include "FakeServices.h"

#include <ctllink/ControllerLink.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

using namespace ctllink;
using fake::getU16;
using fake::getU32;

namespace {

quint32 referenceCheck(const QByteArray& bytes)
{
    const QByteArray all = QByteArray(24, '\0') + bytes;
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(all.constData()),
                                      static_cast<uInt>(all.size())));
}

TEST(TcpFrames, RequestFramesByControllerType)
{
    const QByteArray payload("\x04\x08\x2a", 3);
    const QByteArray t4 = buildTcpRequestFrame(4, payload);
    EXPECT_EQ(t4.toHex(), QByteArray("bbbb01000300000001000000" "04082a"));

    const QByteArray t1 = buildTcpRequestFrame(1, payload);
    EXPECT_EQ(t1.toHex(), QByteArray("bbbb03000000" "04082a"));

    for (int type : {0, 2}) {
        const QByteArray t0 = buildTcpRequestFrame(type, payload);
        ASSERT_EQ(t0.size(), 8 + 3 + 4);
        EXPECT_EQ(t0.left(11).toHex(), QByteArray("bbbb030000000100" "04082a"));
        EXPECT_EQ(getU32(t0, 11), referenceCheck(t0.left(11)));
    }
    EXPECT_TRUE(buildTcpRequestFrame(3, payload).isEmpty());
    EXPECT_TRUE(buildTcpRequestFrame(5, payload).isEmpty());
}

TEST(TcpFrames, ReplyHeadersAreReadOnlyWhenWhole)
{
    struct Case { int type; QByteArray chunk; TcpReplyHeader::Verdict verdict; int header; qint64 length; };
    const Case cases[] = {
        {4, QByteArray::fromHex("55550100070000000100000041"), TcpReplyHeader::Valid, 12, 7},
        {4, QByteArray::fromHex("5555010007000000010000"), TcpReplyHeader::Drop, 0, 0},        // 11 bytes
        {4, QByteArray::fromHex("bbbb0100070000000100000041"), TcpReplyHeader::Drop, 0, 0},    // wrong marker
        {0, QByteArray::fromHex("55550a0000000000"), TcpReplyHeader::Valid, 8, 10},
        {2, QByteArray::fromHex("55550a00000000"), TcpReplyHeader::Drop, 0, 0},
        {1, QByteArray::fromHex("555505000000"), TcpReplyHeader::Valid, 6, 5},
        {3, QByteArray::fromHex("55550500000000000000000000"), TcpReplyHeader::Unsupported, 0, 0},
        {5, QByteArray::fromHex("5555"), TcpReplyHeader::Unsupported, 0, 0},
    };
    for (const Case& c : cases) {
        const TcpReplyHeader h = parseTcpReplyHeader(c.type, c.chunk);
        EXPECT_EQ(h.verdict, c.verdict) << c.type << " " << c.chunk.toHex().constData();
        EXPECT_EQ(h.headerLength, c.header);
        EXPECT_EQ(h.payloadLength, c.length);
    }
}

TEST(TcpFrames, TypeZeroCheckCatchesOneFlippedBit)
{
    QByteArray frame = fake::u16le(0x5555) + fake::u32le(7) + fake::u16le(0) + QByteArray("abc");
    frame.append(fake::u32le(referenceCheck(frame)));
    EXPECT_TRUE(tcpReplyCheckMatches(frame));
    QByteArray flipped = frame;
    flipped[9] = static_cast<char>(flipped[9] ^ 0x10);
    EXPECT_FALSE(tcpReplyCheckMatches(flipped));
    EXPECT_FALSE(tcpReplyCheckMatches(QByteArray("abc")));
}

TEST(SerialBlocks, RequestsAreCutIntoBlocksOf128)
{
    struct Case { int size; std::vector<int> lengths; };
    const Case cases[] = {{1, {1}}, {128, {128}}, {129, {128, 1}}, {256, {128, 128}}, {300, {128, 128, 44}}};
    for (const Case& c : cases) {
        const QByteArray request = QByteArray(c.size, 'r');
        const int count = serialBlockCount(c.size);
        ASSERT_EQ(count, static_cast<int>(c.lengths.size())) << c.size;
        for (int n = 1; n <= count; ++n) {
            const QByteArray block = buildSerialBlock(request, n);
            EXPECT_EQ(getU16(block, 0), 0xAAAA);
            EXPECT_EQ(getU16(block, 2), c.lengths[static_cast<size_t>(n - 1)]) << c.size << " block " << n;
            EXPECT_EQ(getU16(block, 4), n);
            EXPECT_EQ(block[7], n == count ? 1 : 0);
            EXPECT_EQ(block.size(), 8 + c.lengths[static_cast<size_t>(n - 1)]);
            EXPECT_EQ(static_cast<quint8>(block[6]), serialChecksum(block));
        }
        EXPECT_TRUE(buildSerialBlock(request, count + 1).isEmpty());
    }
}

TEST(SerialBlocks, ChecksumIsTheByteSumWithoutItself)
{
    const QByteArray block = buildSerialBlock(QByteArray(1, '\0'), 1);
    EXPECT_EQ(block.toHex(), QByteArray("aaaa0100010057" "0100"));
    EXPECT_EQ(buildSerialAck(10, 3).toHex(), QByteArray("55550a000300"));
}

TEST(Addresses, DottedFourOctetsAndPortsUpTo32767)
{
    struct Case { const char* address; int port; bool ok; };
    const Case cases[] = {
        {"127.0.0.1", 1200, true},    {"255.255.255.255", 32767, true}, {"192.168.001.010", 1, true},
        {"256.1.1.1", 1200, false},   {"1.2.3", 1200, false},           {" 1.2.3.4", 1200, false},
        {"1.2.3.4 ", 1200, false},    {"a.b.c.d", 1200, false},         {"", 1200, false},
        {"1.2.3.4", static_cast<short>(40000), false},  // a short port above 32767 is negative
        {"1.2.3.4", -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnlineOutPutContainer::CheckAddress(QString::fromLatin1(c.address), c.port), c.ok) << c.address;
}

TEST(ByteOrder, HelpersReverseTheBytes)
{
    EXPECT_EQ(Endiantrans16(0x1234), 0x3412);
    EXPECT_EQ(Endiantrans32(0x12345678u), 0x78563412u);
    EXPECT_EQ(Endiantrans32f(Endiantrans32f(1.5f)), 1.5f);
    float f = 1.0f;  // 0x3F800000
    const float swapped = Endiantrans32f(f);
    quint32 bits;
    std::memcpy(&bits, &swapped, 4);
    EXPECT_EQ(bits, 0x0000803Fu);
    EXPECT_EQ(Endiantrans64(Endiantrans64(-2.25)), -2.25);
    double one = 1.0;  // 0x3FF0000000000000
    const double d = Endiantrans64(one);
    quint64 dbits;
    std::memcpy(&dbits, &d, 8);
    EXPECT_EQ(dbits, 0xF03Full);
}

} // namespace
