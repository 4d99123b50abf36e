#pragma once
// Test fixtures of ControllerLink: the Qt application every test process
// needs, the controller peers a test can talk to, and a connected session.

#include <ctllink/ControllerLink.h>

#include "FakeServices.h"
#include "FakeTcpController.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

namespace testsupport {

// A controller a test talks to over TCP. The fake runs inside the test
// process; a live peer (the PLC runtime simulator, SimPeer.h) starts its
// program on a free port and prepares what the shared tests need.
class ControllerPeer
{
public:
    virtual ~ControllerPeer() = default;
    virtual std::string name() const = 0;
    virtual QByteArray host() const { return "127.0.0.1"; }
    virtual short port() const = 0;
    // Why the peer is not there to talk to; empty when it is.
    virtual std::string failure() const { return std::string(); }
    // Makes area 0 readable and writable (a live peer downloads a program).
    virtual bool prepareMemory() { return true; }
};

struct PeerKind
{
    std::string name;
    std::function<std::unique_ptr<ControllerPeer>()> make;
};
inline void PrintTo(const PeerKind& kind, std::ostream* os) { *os << kind.name; }

class FakePeer : public ControllerPeer
{
public:
    explicit FakePeer(int frameType = 4) : server(services, frameType) {}
    std::string name() const override { return "fake"; }
    short port() const override { return static_cast<short>(server.port()); }

    fake::FakeServices services;
    fake::FakeTcpController server;
};

// A connection for the length of a scope.
struct Session
{
    explicit Session(const ControllerPeer& peer, unsigned mode = 6, tagEmQervControllerType type = QervCtlType4)
    {
        const QByteArray host = peer.host();
        result = QervConnectController(handle, host.constData(), peer.port(), access, mode, type);
    }
    ~Session()
    {
        if (result == QervErr_Done)
            QervDisConnectController(handle);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    unsigned handle = 0;
    enOnlineAccess access = QervAccessNone;
    int result = -1;
};

// The target information of a peer, read through the shared connection.
struct TargetInfo
{
    explicit TargetInfo(const ControllerPeer& peer, tagEmQervControllerType type = QervCtlType4);
    std::string modelText() const { return reinterpret_cast<const char*>(model); }
    std::string serialText() const { return reinterpret_cast<const char*>(serial); }

    int result = -1;
    tagVersionInfo info{};
    bool locked = true;
    unsigned char serial[33] = {};  // the library fills 32, the last stays 0
    unsigned char model[19] = {};
};

// A fake controller and a session to it, for the tests that look at the bytes.
class FakeLinkTest : public ::testing::Test
{
protected:
    explicit FakeLinkTest(int frameType = 4) : peer(frameType) {}
    fake::FakeServices& services() { return peer.services; }
    fake::FakeTcpController& server() { return peer.server; }
    void TearDown() override;

    FakePeer peer;
    QTemporaryDir dir;
};

// A fake controller with a connection to it, the log cleared after login.
class ConnectedTest : public FakeLinkTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, QervErr_Done);
        services().clearLog();
    }
    Session session{peer};
};

QByteArray writeFile(const QTemporaryDir& dir, const QString& name, int size);
QByteArray readFile(const QByteArray& path);
QByteArray patterned(int size);

} // namespace testsupport
