// What every controller peer must answer the same way: the fake controller
// and the PLC runtime simulator.

#include "SimPeer.h"
#include "TestSupport.h"

#include <cstring>

using namespace testsupport;

namespace {

class PeerTest : public ::testing::TestWithParam<PeerKind>
{
protected:
    void SetUp() override
    {
        peer = GetParam().make();
        ASSERT_TRUE(peer->failure().empty()) << peer->failure();
    }
    std::unique_ptr<ControllerPeer> peer;
};

TEST_P(PeerTest, TargetInformationNamesTheModel)
{
    const TargetInfo target(*peer);
    ASSERT_EQ(target.result, QervErr_Done);
    EXPECT_EQ(target.modelText(), "NX776C");
    EXPECT_FALSE(target.locked);
    EXPECT_GE(+target.info.iCount, 1);
    EXPECT_LE(+target.info.iCount, 20);
    EXPECT_GT(std::strlen(target.info.szVersion[0]), 0u);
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
    // The table is keyed by the address text as written: the same address
    // with a leading zero is another key, and its connection is made.
    if (peer->host() == "127.0.0.1") {
        unsigned handle = 0;
        enOnlineAccess access = QervAccessNone;
        EXPECT_EQ(QervConnectController(handle, "127.0.0.01", peer->port(), access, 6, QervCtlType4), QervErr_Done);
        EXPECT_EQ(QervDisConnectController(handle), QervErr_ConnectionDone);
    }
    open.pop_back();
    Session again(*peer);
    EXPECT_EQ(again.result, QervErr_Done);
}

TEST_P(PeerTest, LockAndUnlockWithALockCode)
{
    ASSERT_EQ(TargetInfo(*peer).result, QervErr_Done);
    const QByteArray host = peer->host();
    enOnlineAccess access = QervAccessNone;
    ASSERT_EQ(QervPSWLock(true, "Lock-2024", host.constData(), peer->port(), access), QervErr_Done);
    EXPECT_EQ(access, QervAccessNone);  // the lock sequence ends with a logout
    const TargetInfo locked(*peer);
    ASSERT_EQ(locked.result, QervErr_Done);
    EXPECT_TRUE(locked.locked);
    EXPECT_EQ(QervPSWLock(false, "Lock-2024", host.constData(), peer->port(), access), QervErr_Done);
    const TargetInfo unlocked(*peer);
    ASSERT_EQ(unlocked.result, QervErr_Done);
    EXPECT_FALSE(unlocked.locked);
}

std::string peerName(const ::testing::TestParamInfo<PeerKind>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Peers, PeerTest,
                         ::testing::Values(PeerKind{"Fake", [] { return std::make_unique<FakePeer>(); }},
                                           PeerKind{"SoftPlcHost", [] { return std::make_unique<SimPeer>(); }}),
                         peerName);

} // namespace
