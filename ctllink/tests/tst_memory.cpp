// Reading and writing controller memory by data type, bit and block.

#include "TestSupport.h"

#include <cstring>

using namespace testsupport;
using fake::getU16;
using fake::getU32;

namespace {

class Memory : public ConnectedTest
{
};

TEST_F(Memory, DintRequestsUseTheTypeFourDescriptor)
{
    qint32 value = 0x01020304;
    ASSERT_EQ(QervWriteVpVar(session.handle, 0, 8, 4, &value), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0403).toHex(),
              QByteArray("0304" "01000000" "0000" "08000000" "04000000" "04030201"));
    EXPECT_EQ(services().memory(0, 8, 4).toHex(), QByteArray("04030201"));

    services().setMemory(0, 8, QByteArray::fromHex("feffffff"));
    qint32 read = 0;
    ASSERT_EQ(QervReadVpVar(session.handle, 0, 8, 4, &read), QervErr_Done);
    EXPECT_EQ(read, -2);
    EXPECT_EQ(services().lastRequest(0x0401).toHex(), QByteArray("0104" "01000000" "0000" "08000000" "04000000"));
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0403, 0x0401, 0x0402}));
}

TEST_F(Memory, DataTypesDecideSizeAlignmentAndAdmission)
{
    struct Case { int type; unsigned offset; int expected; int bytes; };
    const Case cases[] = {
        {0, 3, QervErr_Done, 1},     {2, 5, QervErr_Done, 1},      {14, 1, QervErr_Done, 1},
        {1, 2, QervErr_Done, 2},     {1, 3, QervErr_BadDataType, 0}, {16, 6, QervErr_Done, 2},
        {4, 12, QervErr_Done, 4},    {4, 6, QervErr_BadDataType, 0}, {13, 16, QervErr_Done, 4},
        {6, 20, QervErr_Done, 4},    {22, 4, QervErr_Done, 8},     {27, 24, QervErr_Done, 8},
        {7, 0, QervErr_NullArgument, 0},  {12, 0, QervErr_NullArgument, 0}, {26, 0, QervErr_NullArgument, 0},
        {8, 0, QervErr_NullArgument, 0},  {40, 0, QervErr_BadDataType, 0},  {-1, 0, QervErr_BadDataType, 0},
    };
    for (const Case& c : cases) {
        services().setMemory(3, static_cast<int>(c.offset), QByteArray::fromHex("a1b2c3d4e5f60718"));
        unsigned char out[8];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(QervReadVpVar(session.handle, 3, c.offset, static_cast<char>(c.type), out), c.expected)
            << "type " << c.type;
        if (c.expected == QervErr_Done) {
            EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), c.bytes),
                      QByteArray::fromHex("a1b2c3d4e5f60718").left(c.bytes)) << "type " << c.type;
            EXPECT_EQ(out[c.bytes == 8 ? 7 : c.bytes], c.bytes == 8 ? 0x18 : 0xEE) << "type " << c.type;
        }
    }
    EXPECT_EQ(QervReadVpVar(session.handle, 3, 0, 4, nullptr), QervErr_RequestNotBuilt);
}

TEST_F(Memory, BitsAddressByteTimesEightPlusBit)
{
    unsigned char on = 1;
    ASSERT_EQ(QervWritVPBitVar(session.handle, 1, 2, 3, &on), QervErr_Done);
    const QByteArray request = services().lastRequest(0x0403);
    EXPECT_EQ(getU32(request, 8), 19u);   // bit offset
    EXPECT_EQ(getU32(request, 12), 0u);   // size 0: one bit
    EXPECT_EQ(request.size(), 17);        // one value byte
    EXPECT_EQ(services().memory(1, 2, 1).toHex(), QByteArray("08"));
    unsigned char bit = 9;
    ASSERT_EQ(QervReadVpBitVar(session.handle, 1, 2, 3, &bit), QervErr_Done);
    EXPECT_EQ(bit, 1);
    ASSERT_EQ(QervReadVpBitVar(session.handle, 1, 2, 4, &bit), QervErr_Done);
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(QervWritVPBitVar(session.handle, 1, 2, 8, &on), QervErr_BadDataType);
}

TEST_F(Memory, BlocksLongerThanOneAccessAreCut)
{
    const QByteArray data = patterned(63489);
    QByteArray in = data;
    ASSERT_EQ(QervWriteVpBuffVar(session.handle, 0, 100, static_cast<unsigned>(in.size()), in.data()),
              QervErr_Done);
    std::vector<QByteArray> writes;
    for (const QByteArray& r : services().requests()) {
        if (getU16(r, 0) == 0x0403)
            writes.push_back(r);
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(getU32(writes[0], 8), 100u);
    EXPECT_EQ(getU32(writes[0], 12), 63488u);
    EXPECT_EQ(getU32(writes[1], 8), 100u + 63488u);
    EXPECT_EQ(getU32(writes[1], 12), 1u);
    EXPECT_EQ(services().memory(0, 100, data.size()), data);

    QByteArray out(data.size(), '\0');
    ASSERT_EQ(QervReadVpBuffVar(session.handle, 0, 100, static_cast<unsigned>(out.size()), out.data()),
              QervErr_Done);
    EXPECT_EQ(out, data);
    EXPECT_EQ(QervWriteVpBuffVar(session.handle, 0, 0, 4, nullptr), QervErr_NullArgument);
    EXPECT_EQ(QervWriteVpBuffVar(session.handle, 0, 0, 0, in.data()), QervErr_NullArgument);
}

TEST_F(Memory, ReadRepliesMustHoldTheValue)
{
    const QByteArray good = QByteArray::fromHex("0000" "1111" "0600" "00000000" "0100" "0100" "01" "2a000000");
    struct Case { QByteArray reply; int expected; };
    const Case cases[] = {
        {good, QervErr_Done},
        {good.left(17), QervErr_BadReply},          // value cut short
        {good.left(15), QervErr_BadReply},
        {fake::u16le(51), QervErr_BadReply},        // status
        {QByteArray(good).replace(14, 1, "\0", 1), QervErr_BadReply},   // value not readable
        {QByteArray(good).replace(10, 2, "\0\0", 2), QervErr_BadReply},  // no state words
    };
    for (const Case& c : cases) {
        services().hook = [&](const QByteArray& req, QByteArray& reply) {
            if (getU16(req, 0) != 0x0402)
                return false;
            reply = c.reply;
            return true;
        };
        qint32 value = 0;
        EXPECT_EQ(QervReadVpVar(session.handle, 0, 8, 4, &value), c.expected) << c.reply.toHex().constData();
        if (c.expected == QervErr_Done) {
            EXPECT_EQ(value, 42);
        }
    }
}

class TypeZeroMemory : public FakeLinkTest
{
protected:
    TypeZeroMemory() : FakeLinkTest(0) { services().layout = 0; }
};

TEST_F(TypeZeroMemory, LongValuesNeedEightByteAlignment)
{
    Session s(peer, 6, QervCtlType0);
    ASSERT_EQ(s.result, QervErr_Done);
    double value = 0;
    EXPECT_EQ(QervReadVpVar(s.handle, 0, 4, 22, &value), QervErr_BadDataType);
    services().clearLog();
    qint16 v = 5;
    EXPECT_EQ(QervWriteVpVar(s.handle, 2, 6, 1, &v), QervErr_Done);
    // Types 0 and 2 use 16-bit count and size fields.
    EXPECT_EQ(services().lastRequest(0x0403).toHex(), QByteArray("0304" "0100" "0200" "06000000" "0200" "0500"));
}

} // namespace
