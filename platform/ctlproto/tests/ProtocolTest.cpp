// The shared block layouts and records: headers written and read back,
// serial blocks with their sum, and the record offsets both sides rely on.
#include <ctlproto/Protocol.h>

#include <gtest/gtest.h>

using namespace ctlproto;

TEST(Protocol, TcpHeadersAreTwelveLittleEndianBytes)
{
    uint8_t raw[tcp::kHeaderSize];
    tcp::writeHeader(raw, tcp::requestHeader(0x01020304));
    EXPECT_EQ(Bytes(raw, raw + 12), (Bytes{0xBB, 0xBB, 1, 0, 4, 3, 2, 1, 1, 0, 0, 0}));
    tcp::writeHeader(raw, tcp::ackHeader(7));
    EXPECT_EQ(Bytes(raw, raw + 12), (Bytes{0x55, 0x55, 7, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
    tcp::writeHeader(raw, tcp::replyHeader(9));
    const tcp::BlockHeader back = tcp::readHeader(raw);
    EXPECT_EQ(back.ident, tcp::kReplyId);
    EXPECT_EQ(back.block, 1);
    EXPECT_EQ(back.length, 9u);
    EXPECT_EQ(back.flags, 1u);
}

TEST(Protocol, SerialBlocksCarryTheirSumAndLastFlag)
{
    const uint8_t data[3] = {0x10, 0x20, 0x30};
    uint8_t block[serial::kMaxBlock];
    ASSERT_EQ(serial::buildBlock(block, 2, true, data, 3), 11u);
    EXPECT_EQ(getU16(block), serial::kDataId);
    EXPECT_EQ(getU16(block + 2), 3);
    EXPECT_EQ(getU16(block + 4), 2);
    EXPECT_EQ(block[serial::kLastOffset], 1);
    EXPECT_EQ(block[serial::kSumOffset], serialBlockSum(block, 11));
    uint8_t ack[serial::kAckSize];
    serial::buildAck(ack, serial::kAckRepeat, 5);
    EXPECT_EQ(Bytes(ack, ack + 6), (Bytes{0x55, 0x55, 20, 0, 5, 0}));
}

TEST(Protocol, RecordOffsetsFitTheirRecords)
{
    static_assert(login::kTrailingLengthOffset + 4 == login::kRecordSize, "the trailing length ends the record");
    static_assert(target::kReplySize == 888, "record, length word and block");
    static_assert(target::kTextOffset + target::kTextSize == target::kBlockSize, "the text area ends the block");
    static_assert(target::kKeyTextOffset + target::kKeyTextSize == target::kSerialOffset, "key text then serial");
    static_assert(login::kVendorOffset + login::kTextFieldSize == login::kTargetBlockOffset, "texts then settings");
    EXPECT_EQ(frameCheck("", 0), zeroSeed());
}

TEST(Protocol, TargetIdAnswerMixesOneByteOfEachValueWithItsConstant)
{
    EXPECT_EQ(target::targetIdAnswer(0, 0, 0), 0x5AC3963Cu);
    // Request 0x11223344, identity 50, sub-identity 0: bytes (r3^t0^s2^5A, r0^t3^s1^C3, r2^t1^s0^96, r1^t2^s3^3C).
    EXPECT_EQ(target::targetIdAnswer(0x11223344u, 50, 0),
              (uint32_t(0x44 ^ 0x5A) << 24) | (uint32_t(0x11 ^ 50 ^ 0xC3) << 16) | (uint32_t(0x33 ^ 0x96) << 8) |
                  uint32_t(0x22 ^ 0x3C));
}
