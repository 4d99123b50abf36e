// The OPC UA server's parameter block: the fixed part field by field in both
// byte orders, the download blocks behind it, the application name's bound.
#include <ports/OpcUaBlock.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A record as the server node fills it: settings 1..11 numbered so that
// every offset shows which field landed there.
tagOpcuaServerParam numbered()
{
    // The numbers follow the array index and not their own order: 20000 stands at index 3, and
    // 10108 comes before 10107. Two swapped fields would therefore be noticed.
    tagOpcuaServerParam p;
    p.port = 201;
    const qint32 settings[] = {10102, 10103, 10104, 20000, 10105, 10106, 10108, 10107, 10109, 0, 0};
    std::copy(std::begin(settings), std::end(settings), p.settings);
    return p;
}

// Reads a signed 32-bit value at a byte offset. The offset need not be aligned, which matters
// because the values begin at 6.
qint32 at(const QByteArray& bytes, int offset, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<qint32>(bytes.constData() + offset)
                     : qFromLittleEndian<qint32>(bytes.constData() + offset);
}

}  // namespace

TEST(OpcUaBlock, FixedPartFieldByField)
{
    tagOpcuaServerParam p = numbered();
    SetOpcuaApplicationName(p, QStringLiteral("VP_Server"));
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The buffer is 50 bytes longer than the block and filled with a pattern, so a write past
        // the end can be seen at byte 150.
        QByteArray out(200, '\x55');
        ASSERT_EQ(WriteOpcuaServerParamBlock(p, bigEndian, out.data()), 150u);
        EXPECT_EQ(OpcuaServerParamBlockSize(p), 150u);
        // The first six bytes are the same in both orders: the leading four are zero, and 02 and
        // c9, which is port 201, are single bytes.
        EXPECT_EQ(out.left(6).toHex(' '), QByteArray("00 00 00 00 02 c9"));
        struct Row {
            int offset;
            // The settings begin at 18 with four bytes each, so index 3 lies at 18 + 12 = 30 and
            // index 10 at 58. The block count follows at 62, the 64-byte name at 66 and 20 zero
            // bytes at 130, which ends at 150.
            qint32 value;
        } rows[] = {{6, 8},      {10, 0},     {14, 0},     {18, 10102}, {22, 10103}, {26, 10104},
                    {30, 20000}, {34, 10105}, {38, 10106}, {42, 10108}, {46, 10107}, {50, 10109},
                    {54, 0},     {58, 0},     {62, 0}};
        for (const Row& r : rows)
            EXPECT_EQ(at(out, r.offset, bigEndian), r.value) << "offset " << r.offset;
        EXPECT_EQ(out.mid(66, 64), QByteArray("VP_Server").leftJustified(64, '\0'));
        EXPECT_EQ(out.mid(130, 20), QByteArray(20, '\0'));
        EXPECT_EQ(out.at(150), '\x55');  // nothing past the block
    }
    QByteArray big(150, '\0');
    WriteOpcuaServerParamBlock(p, true, big.data());
    // 20000 is 0x4E20. Looking at the raw bytes here does not rely on the helper at(), which turns
    // the order itself.
    EXPECT_EQ(big.mid(30, 4).toHex(' '), QByteArray("00 00 4e 20"));
    QByteArray little(150, '\0');
    WriteOpcuaServerParamBlock(p, false, little.data());
    EXPECT_EQ(little.mid(30, 4).toHex(' '), QByteArray("20 4e 00 00"));
}

// A server on Ethernet2 with only parameter 10102 (4840) set, no blocks,
// little-endian: the whole block byte by byte.
TEST(OpcUaBlock, ServerOnEthernet2WithOnlyItsPort)
{
    tagOpcuaServerParam p;
    p.port = 201;
    p.settings[0] = 4840;
    p.settings[3] = 20000;
    QByteArray out(150, '\x55');
    ASSERT_EQ(WriteOpcuaServerParamBlock(p, false, out.data()), 150u);
    QByteArray expected = QByteArray::fromHex("00000000" "02" "c9" "08000000" "00000000" "00000000"
                                              "e8120000" "00000000" "00000000" "204e0000");
    // The 34 bytes above end with setting 3, and the other 116 must be zero. The buffer started as
    // 0x55, so the writer has to clear them itself.
    expected += QByteArray(150 - expected.size(), '\0');
    EXPECT_EQ(out.toHex(' '), expected.toHex(' '));
}

TEST(OpcUaBlock, DownloadBlocksFollowTheFixedPart)
{
    const QByteArray six("\x01\x02\x03\x04\x05\x06", 6);
    const QByteArray three("abc");
    // p.blocks will point at this local array, which therefore has to live until the last write.
    const tagOpcuaDownloadBlock blocks[] = {MakeOpcuaDownloadBlock(1, six), MakeOpcuaDownloadBlock(5, three)};
    tagOpcuaServerParam p = numbered();
    p.port = 200;
    p.blockCount = 2;
    p.blocks = blocks;
    // A download block is 12 bytes of head and its payload: 150 + (12 + 6) + (12 + 3) = 183.
    EXPECT_EQ(OpcuaServerParamBlockSize(p), 183u);
    QByteArray out(183, '\0');
    ASSERT_EQ(WriteOpcuaServerParamBlock(p, false, out.data()), 183u);  // 150 + 18 + 15 = 33 after the fixed part
    EXPECT_EQ(out.at(5), char(200));
    EXPECT_EQ(at(out, 62, false), 2);
    const QByteArray tail = out.mid(150);
    // Each block is number, length, checksum and payload, with no padding between blocks: the
    // second begins right after the six bytes of the first. The checksums are taken from the
    // blocks, so only their place and byte order are tested here.
    EXPECT_EQ(tail.toHex(' '),
              QByteArray("01 00 00 00 06 00 00 00 ") +
                  [&] {
                      QByteArray crc(4, '\0');
                      qToLittleEndian(blocks[0].crc, crc.data());
                      return crc.toHex(' ');
                  }() +
                  " 01 02 03 04 05 06 05 00 00 00 03 00 00 00 " +
                  [&] {
                      QByteArray crc(4, '\0');
                      qToLittleEndian(blocks[1].crc, crc.data());
                      return crc.toHex(' ');
                  }() +
                  " 61 62 63");
    // One block alone, big-endian: 12 + its payload.
    QByteArray one(15, '\0');
    ASSERT_EQ(WriteOpcuaDownloadBlock(blocks[1], true, one.data()), 15u);
    EXPECT_EQ(one.left(8).toHex(' '), QByteArray("00 00 00 05 00 00 00 03"));
    EXPECT_EQ(qFromBigEndian<quint32>(one.constData() + 8), blocks[1].crc);
}

TEST(OpcUaBlock, CrcIsZlibs)
{
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits, so another
    // polynomial or start value would fail here. Empty data gives 0.
    EXPECT_EQ(MakeOpcuaDownloadBlock(3, QByteArray("123456789")).crc, 0xCBF43926u);
    EXPECT_EQ(MakeOpcuaDownloadBlock(3, QByteArray()).crc, 0u);
}

TEST(OpcUaBlock, NullDestinationWritesNothing)
{
    const tagOpcuaServerParam p = numbered();
    // The result is 0 and not the needed size, for which OpcuaServerParamBlockSize() is there.
    EXPECT_EQ(WriteOpcuaServerParamBlock(p, false, nullptr), 0u);
    EXPECT_EQ(WriteOpcuaDownloadBlock(tagOpcuaDownloadBlock{}, true, nullptr), 0u);
}

TEST(OpcUaBlock, ApplicationNameIsCutBetweenCharactersAndZeroPadded)
{
    const QString zhong = QStringLiteral("中");  // three UTF-8 bytes
    // The field has 64 bytes and the last stays zero, so 63 are left for text. One "a" and 21
    // three-byte characters make 64 bytes: the last character is dropped whole, and 1 + 20 * 3 =
    // 61 bytes remain.
    struct Row {
        QString name;
        QByteArray expected;
    } rows[] = {
        {QStringLiteral("Server"), "Server"},
        {QString(63, QLatin1Char('a')), QByteArray(63, 'a')},
        {QString(70, QLatin1Char('b')), QByteArray(63, 'b')},  // 64 would leave no terminator
        {zhong.repeated(21), zhong.repeated(21).toUtf8()},     // exactly 63 bytes
        {QStringLiteral("a") + zhong.repeated(21), (QStringLiteral("a") + zhong.repeated(20)).toUtf8()},
        {QString(), QByteArray()},
    };
    for (const Row& r : rows) {
        tagOpcuaServerParam p;
        // The field is filled with 'x' first, so leftovers of an earlier, longer name would show
        // if the rest were not zeroed.
        std::memset(p.applicationName, 'x', sizeof p.applicationName);
        SetOpcuaApplicationName(p, r.name);
        // The length is given explicitly so that the bytes after the first zero are compared too.
        const QByteArray field(p.applicationName, sizeof p.applicationName);
        EXPECT_EQ(field, r.expected.leftJustified(64, '\0')) << r.name.toStdString();
    }
}
