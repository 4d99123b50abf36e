// Locking and unlocking with a lock code: the sequence of services, the
// request bytes and the cipher text the controller decodes.

#include "TestSupport.h"

#include <cstring>

using namespace testsupport;
using fake::getU16;
using fake::getU32;

namespace {

class Lock : public FakeLinkTest
{
protected:
    int version()
    {
        tagVersionInfo info{};
        bool locked = false;
        unsigned char serial[32], model[18];
        return QervGetVersion("127.0.0.1", peer.port(), &info, &locked, serial, model, QervCtlType4);
    }
    int lock(bool on, const char* code)
    {
        return QervPSWLock(on, code, "127.0.0.1", peer.port(), access);
    }
    enOnlineAccess access = QervAccessRead;
};

TEST_F(Lock, LockRequestHoldsTheCipherTextTheControllerDecodes)
{
    ASSERT_EQ(version(), QervErr_Done);
    services().clearLog();
    ASSERT_EQ(lock(true, "A1b2C3d4"), QervErr_Done);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002, 0x0804, 0x0805, 0x0101}));
    const QByteArray request = services().lastRequest(0x0805);
    ASSERT_EQ(request.size(), 410);
    const quint32 length = getU32(request, 2);
    const QByteArray cipher = request.mid(6, static_cast<int>(length));
    EXPECT_EQ(request.mid(6 + static_cast<int>(length)), QByteArray(404 - static_cast<int>(length), '\0'));
    EXPECT_EQ(cipher.count('+'), 8);  // one block per character
    EXPECT_EQ(fake::decodeLockText(cipher, fake::kPrivateKey), QByteArray("A1b2C3d4"));
    EXPECT_TRUE(services().locked());
    EXPECT_EQ(access, QervAccessNone);

    services().clearLog();
    ASSERT_EQ(lock(false, "A1b2C3d4"), QervErr_Done);
    const QByteArray unlock = services().lastRequest(0x0806);
    ASSERT_EQ(unlock.size(), 206);
    EXPECT_EQ(fake::decodeLockText(unlock.mid(6, static_cast<int>(getU32(unlock, 2))), fake::kPrivateKey),
              QByteArray("A1b2C3d4"));
    EXPECT_FALSE(services().locked());
}

TEST_F(Lock, TheKeyComesFromTheTargetInformationOfTheSequence)
{
    // Another key pair than the one the first target information named.
    ASSERT_EQ(version(), QervErr_Done);
    services().publicKey = "5 171371";
    services().privateKey = "34109 171371";
    ASSERT_EQ(lock(true, "code-16-chars-xx"), QervErr_Done);
    EXPECT_EQ(services().lastDecodedCode(), QByteArray("code-16-chars-xx"));
}

TEST_F(Lock, LockingALockedControllerStopsBeforeTheLockRequest)
{
    services().setLocked(true, "123456");
    ASSERT_EQ(version(), QervErr_Done);
    services().clearLog();
    EXPECT_EQ(lock(true, "123456"), QervErr_Failed);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002, 0x0804}));

    services().setLocked(false, QByteArray());
    services().clearLog();
    EXPECT_EQ(lock(false, "123456"), QervErr_Failed);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002, 0x0804}));
}

TEST_F(Lock, ControllerRefusalsAndAccess)
{
    ASSERT_EQ(version(), QervErr_Done);
    EXPECT_EQ(lock(true, "12345"), QervErr_BadReply);        // too short: the controller answers 25
    EXPECT_FALSE(services().locked());
    ASSERT_EQ(lock(true, "123456"), QervErr_Done);
    EXPECT_EQ(lock(false, "654321"), QervErr_BadReply);      // wrong code: 27
    EXPECT_TRUE(services().locked());
    EXPECT_EQ(lock(true, nullptr), QervErr_NullArgument);

    services().accessLevel = 1;
    services().clearLog();
    EXPECT_EQ(lock(false, "123456"), QervErr_NotOwner);      // access below 6
    EXPECT_EQ(access, QervAccessRead);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002}));
}

TEST_F(Lock, AKeyThatCannotEncryptTheCodeFails)
{
    services().publicKey = "3 100";   // 'z' is not below the modulus
    ASSERT_EQ(version(), QervErr_Done);
    services().clearLog();
    EXPECT_EQ(lock(true, "zzzzzz"), QervErr_Failed);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002, 0x0804}));
}

TEST_F(Lock, OnlyTypeFourControllersLock)
{
    // The lock keeps the type of the shared connection's last use: make it 0.
    tagComConfig nowhere{};
    std::strncpy(nowhere.szPortName, "nonexist", sizeof nowhere.szPortName - 1);
    tagVersionInfo info{};
    bool locked = false;
    unsigned char serial[32];
    ASSERT_EQ(QervComGetVersion(nowhere, &info, &locked, serial, QervCtlType0), QervErr_LinkFailed);
    services().clearLog();
    EXPECT_EQ(lock(true, "123456"), QervErr_Failed);
    EXPECT_TRUE(services().requests().empty());
    EXPECT_EQ(QervPSWLock(true, "123456", "300.0.0.1", peer.port(), access), QervErr_BadAddress);
}

} // namespace
