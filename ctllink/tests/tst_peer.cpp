// What every controller peer must answer the same way. The fake controller
// runs them now; a live peer is one more factory in the instantiation below.

#include "TestSupport.h"

#include <cstring>

using namespace testsupport;

namespace {

class PeerTest : public ::testing::TestWithParam<PeerKind>
{
protected:
    void SetUp() override { peer = GetParam().make(); }
    std::unique_ptr<ControllerPeer> peer;
};

TEST_P(PeerTest, TargetInformationNamesTheModel)
{
    tagVersionInfo info{};
    bool locked = true;
    unsigned char serial[32] = {};
    unsigned char model[18] = {};
    const QByteArray host = peer->host();
    ASSERT_EQ(QervGetVersion(host.constData(), peer->port(), &info, &locked, serial, model, QervCtlType4),
              QervErr_Done);
    EXPECT_STREQ(reinterpret_cast<const char*>(model), "NX776C");
    EXPECT_FALSE(locked);
    EXPECT_GE(+info.iCount, 1);
    EXPECT_LE(+info.iCount, 20);
    EXPECT_GT(std::strlen(info.szVersion[0]), 0u);
}

TEST_P(PeerTest, ConnectsWithFullAccess)
{
    Session s(*peer);
    ASSERT_EQ(s.result, QervErr_Done);
    EXPECT_NE(s.handle, 0u);
    EXPECT_EQ(s.access, QervAccessFull);
}

TEST_P(PeerTest, DintWrittenAtAreaZeroOffsetEightReadsBack)
{
    ASSERT_TRUE(peer->prepareMemory());
    Session s(*peer);
    ASSERT_EQ(s.result, QervErr_Done);
    for (qint32 value : {0x11223344, -7}) {
        qint32 in = value;
        ASSERT_EQ(QervWriteVpVar(s.handle, 0, 8, 4, &in), QervErr_Done);
        qint32 out = 0;
        ASSERT_EQ(QervReadVpVar(s.handle, 0, 8, 4, &out), QervErr_Done);
        EXPECT_EQ(out, value);
    }
}

TEST_P(PeerTest, FifthConnectionToOneAddressIsRefused)
{
    std::vector<std::unique_ptr<Session>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<Session>(*peer));
        ASSERT_EQ(open.back()->result, QervErr_Done) << i;
    }
    Session fifth(*peer);
    EXPECT_EQ(fifth.result, QervErr_TooManyConnections);
    open.pop_back();
    Session again(*peer);
    EXPECT_EQ(again.result, QervErr_Done);
}

TEST_P(PeerTest, LockAndUnlockWithALockCode)
{
    tagVersionInfo info{};
    bool locked = false;
    unsigned char serial[32] = {};
    unsigned char model[18] = {};
    const QByteArray host = peer->host();
    ASSERT_EQ(QervGetVersion(host.constData(), peer->port(), &info, &locked, serial, model, QervCtlType4),
              QervErr_Done);
    enOnlineAccess access = QervAccessNone;
    ASSERT_EQ(QervPSWLock(true, "Lock-2024", host.constData(), peer->port(), access), QervErr_Done);
    EXPECT_EQ(access, QervAccessNone);  // the lock sequence ends with a logout
    ASSERT_EQ(QervGetVersion(host.constData(), peer->port(), &info, &locked, serial, model, QervCtlType4),
              QervErr_Done);
    EXPECT_TRUE(locked);
    EXPECT_EQ(QervPSWLock(false, "Lock-2024", host.constData(), peer->port(), access), QervErr_Done);
    ASSERT_EQ(QervGetVersion(host.constData(), peer->port(), &info, &locked, serial, model, QervCtlType4),
              QervErr_Done);
    EXPECT_FALSE(locked);
}

std::string peerName(const ::testing::TestParamInfo<PeerKind>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Peers, PeerTest,
                         ::testing::Values(PeerKind{"Fake", [] { return std::make_unique<FakePeer>(); }}),
                         peerName);

} // namespace
