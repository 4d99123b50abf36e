// The serial link over a pseudo-terminal pair, with a fake controller on the
// master side speaking 0xAAAA blocks.

#include "TestSupport.h"

#include "FakeSerialPeer.h"
#include "../src/CtlLinkTestSeam.h"
#include "../src/SerialLink.h"

#include <QSerialPort>

#include <cstring>

using namespace testsupport;
using fake::getU16;

namespace {

class Serial : public ::testing::Test
{
protected:
    Serial() : line(services)
    {
        std::strncpy(config.szPortName, line.portName().constData(), sizeof config.szPortName - 1);
        config.iBaudRate = QSerialPort::Baud115200;
        config.iDataBits = QSerialPort::Data8;
        config.iStopBits = QSerialPort::OneStop;
        config.iParity = QSerialPort::NoParity;
    }
    void TearDown() override { ctllink::testseam::setReplyWaitOverride(0); }

    fake::FakeServices services;
    fake::FakeSerialPeer line;
    tagComConfig config{};
    QTemporaryDir dir;
};

TEST_F(Serial, PortNameFitsTheRecord)
{
    ASSERT_LT(line.portName().size(), 10);
}

TEST_F(Serial, ConnectTransferAndDisconnect)
{
    ASSERT_EQ(QervComConnectController(config, QervCtlType4), QervErr_Done);
    EXPECT_EQ(services.services(), std::vector<quint16>{0x0002});
    EXPECT_EQ(line.requestBlockLengths(), std::vector<int>{29});

    // 300 bytes to "DEFAULT.PRG": one start block of 14 + 12 + 300 bytes, cut into 128-byte line blocks.
    const QByteArray local = writeFile(dir, "app.bin", 300);
    ASSERT_EQ(QervTransFile(0xFFFFFFFFu, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Done);
    EXPECT_EQ(services.files.value("DEFAULT.PRG"), patterned(300));
    EXPECT_EQ(line.requestBlockLengths(), (std::vector<int>{29, 128, 128, 70, 14}));

    ASSERT_EQ(QervComDisConnectController(), QervErr_Done);
    EXPECT_EQ(services.services().back(), 0x0101);
    EXPECT_EQ(QervComDisConnectController(), QervErr_UnknownHandle);
    EXPECT_EQ(QervTransFile(0xFFFFFFFFu, local.constData(), "DEFAULT.PRG", QervFileKindProject),
              QervErr_UnknownHandle);
}

TEST_F(Serial, TargetInformationOverTheLine)
{
    services.layout = 0;
    tagVersionInfo info{};
    bool locked = true;
    unsigned char serial[32] = {};
    ASSERT_EQ(QervComGetVersion(config, &info, &locked, serial, QervCtlType0), QervErr_Done);
    EXPECT_EQ(+info.iCount, 3);
    EXPECT_STREQ(info.szVersion[0], "HW: V1.2");
    EXPECT_STREQ(reinterpret_cast<const char*>(serial), "VP-SN-0001");
    EXPECT_FALSE(locked);
    EXPECT_EQ(QervComGetVersion(config, &info, &locked, serial, QervCtlType4), QervErr_NotForType);
}

TEST_F(Serial, RefusedAndDamagedBlocksAreRepeated)
{
    line.nackRequestBlocks = 1;
    line.corruptReplyBlocks = 1;
    ASSERT_EQ(QervComConnectController(config, QervCtlType4), QervErr_Done);
    line.nackRequestBlocks = 2;
    line.corruptReplyBlocks = 2;
    tagVersionInfo info{};
    const QByteArray local = writeFile(dir, "app.bin", 200);
    EXPECT_EQ(QervTransFile(0xFFFFFFFFu, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Done);
    EXPECT_EQ(services.files.value("DEFAULT.PRG"), patterned(200));
    EXPECT_EQ(QervComDisConnectController(), QervErr_Done);
    (void)info;
}

TEST_F(Serial, APortThatDoesNotOpenGives9)
{
    tagComConfig bad = config;
    std::strncpy(bad.szPortName, "nonexist", sizeof bad.szPortName - 1);
    EXPECT_EQ(QervComConnectController(bad, QervCtlType4), QervErr_LinkFailed);
    EXPECT_EQ(QervComDisConnectController(), QervErr_UnknownHandle);
}

TEST_F(Serial, ASilentLineEndsByTheWait)
{
    ctllink::testseam::setReplyWaitOverride(1500);
    services.hook = [](const QByteArray&, QByteArray&) { return false; };
    line.nackRequestBlocks = 100;  // never takes a block: the link gives up
    EXPECT_EQ(QervComConnectController(config, QervCtlType4), QervErr_Failed);
}

TEST_F(Serial, RequestSizesTheLinkTakes)
{
    ctllink::SerialLink link;
    link.setConfig(config);
    EXPECT_EQ(link.sendRequest("x", 1), -1);  // not open
    ASSERT_EQ(link.open(), 1);
    const QByteArray huge(26214401, 'h');
    EXPECT_EQ(link.sendRequest(huge.constData(), huge.size()), -1);
    EXPECT_EQ(link.sendRequest(huge.constData(), 0), -1);
    EXPECT_EQ(link.close(), 1);
}

} // namespace
