// SoftPlcHost against clients that do not play by the rules: messages whose
// last block is short, connections that announce large blocks before they
// log in, and where the server listens.
#include "SimHostProgram.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace simtest;

namespace {

Bytes header(uint16_t block, uint32_t length, uint32_t flags)
{
    Bytes h;
    putU16(h, 0xBBBB);
    putU16(h, block);
    putU32(h, length);
    putU32(h, flags);
    return h;
}

// Resident memory of a process in KiB, 0 when unknown.
long residentKiB(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The local IPv4 address the port listens on ("127.0.0.1", "0.0.0.0"), or
// empty when it does not listen.
std::string listeningAddress(uint16_t port)
{
    std::ifstream f("/proc/net/tcp");
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string slot, local, remote, state;
        in >> slot >> local >> remote >> state;
        unsigned addr = 0, p = 0;
        if (state != "0A" || std::sscanf(local.c_str(), "%8X:%4X", &addr, &p) != 2 || p != port)
            continue;
        in_addr a{};
        a.s_addr = addr; // the kernel prints the address as it lies in memory
        return inet_ntoa(a);
    }
    return {};
}

// A non-loopback IPv4 address of this machine, empty when there is none.
std::string otherLocalAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if ((ntohl(a->sin_addr.s_addr) >> 24) != 127)
            found = inet_ntoa(a->sin_addr);
    }
    freeifaddrs(list);
    return found;
}

bool connectsTo(const std::string& address, uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class SimHardening : public ::testing::Test {
protected:
    std::unique_ptr<SimProcess> sim = std::make_unique<SimProcess>();

    void startSim() { ASSERT_TRUE(sim->start()) << sim->log(); }
    void loggedIn(SimClient& c)
    {
        ASSERT_TRUE(c.connect(sim->port()));
        ASSERT_EQ(c.login(4, 6), std::make_pair(1000, 6));
    }
    // A message of two blocks: the first as given, the last one short. The
    // answer's result, -1 when there is none.
    int twoBlocks(SimClient& c, const Bytes& first, const Bytes& last)
    {
        if (!c.sendBlock(1, 0, first))
            return -1;
        uint8_t ack[12];
        if (!c.readExact(ack, sizeof ack) || getU32(Bytes(ack, ack + 12), 8) != 4)
            return -1;
        if (!c.sendBlock(2, 1, last))
            return -1;
        auto reply = c.readReply();
        return reply && reply->size() >= 2 ? getU16(*reply, 0) : -1;
    }
};

} // namespace

// A service of several blocks runs on its last block's data only: a last
// block too short for the request's fields is malformed, whatever the
// earlier blocks held.
TEST_F(SimHardening, HandlersReadOnlyTheLastBlockOfAMessage)
{
    startSim();
    SimClient c;
    loggedIn(c);
    struct Case {
        const char* what;
        Bytes first;
    } cases[] = {
        {"download done with a source byte in the first block", Bytes{0x09, 0x02, 0x07}},
        {"clock and zone in the first block", cat({le16(0x080B), le32(1000 + 60), le32(1700000000), le32(0)})},
        {"clear status flags in the first block", Bytes{0x02, 0xFF, 1, 1}},
        {"clear controller flag in the first block", Bytes{0x01, 0x08, 5}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(twoBlocks(c, k.first, Bytes{0x00}), 40) << k.what;

    // Project information whose first block fills the buffer without a NUL:
    // the texts must not be looked for behind the last block.
    Bytes big = cat({le16(0x0207), le32(7)});
    big.resize(70000, 'x');
    EXPECT_EQ(twoBlocks(c, big, Bytes{0x00}), 40);
    // The server is still there and answers.
    EXPECT_EQ(c.login(4, 1).first, 1000);
}

// Before a successful login a block may not be larger than a connection's
// starting capacity; such a connection ends at once.
TEST_F(SimHardening, LargeBlocksBeforeLoginEndTheConnection)
{
    startSim();
    SimClient c;
    ASSERT_TRUE(c.connect(sim->port()));
    Bytes h = header(1, 32768 + 1, 1);
    ASSERT_TRUE(c.sendRaw(h.data(), h.size()));
    EXPECT_TRUE(c.closedByPeer(2000));
    EXPECT_TRUE(sim->waitForLog("**** SOCKET ERROR: Not enough receive memory ****"));

    // A block of exactly the capacity is taken; after the login so is a larger one.
    SimClient d;
    ASSERT_TRUE(d.connect(sim->port()));
    Bytes target = request(0x0804);
    target.resize(32768, 0);
    auto reply = d.call(target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 888u);
    ASSERT_EQ(d.login(4, 6), std::make_pair(1000, 6));
    Bytes define = request(0x0401);
    define.resize(30000, 0);
    reply = d.call(define);
    ASSERT_TRUE(reply);
    EXPECT_EQ(getU16(*reply, 0), 0);
}

// Twenty connections that announce large blocks without logging in, or
// send half a block, hold little memory together.
TEST_F(SimHardening, TwentyHostileConnectionsHoldLittleMemory)
{
    startSim();
    {
        SimClient probe;
        ASSERT_TRUE(probe.connect(sim->port()));
        ASSERT_TRUE(probe.call(request(0x0804)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = residentKiB(sim->pid());
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<SimClient>> clients;
    for (int i = 0; i < 20; ++i) {
        auto c = std::make_unique<SimClient>();
        ASSERT_TRUE(c->connect(sim->port()));
        // Half of them announce 30 MiB, the others a block of the starting
        // capacity; all send a few bytes of it and stop.
        Bytes h = header(1, i % 2 ? 30u << 20 : 32768u, 1);
        h.resize(h.size() + 1000, 0x11);
        ASSERT_TRUE(c->sendRaw(h.data(), h.size()));
        clients.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long after = residentKiB(sim->pid());
    EXPECT_LT(after - before, 64L * 1024) << "KiB grown: " << after - before;
}

// Without a setting the server listens on the loopback address only; the
// key "BINDADDRESS" of section "TCPSERVER" names another one.
TEST(SimHostBind, ListensOnLoopbackUnlessTheConfigurationNamesAnAddress)
{
    const std::string other = otherLocalAddress();
    struct Case {
        const char* config;
        const char* listens;
        bool reachableFromOutside;
    } cases[] = {
        {"", "127.0.0.1", false},
        {"[TCPSERVER]\nBINDADDRESS=0.0.0.0\n", "0.0.0.0", true},
        {"[TCPSERVER]\nBINDADDRESS=not.an.address\n", "127.0.0.1", false},
    };
    for (const Case& k : cases) {
        SimProcess sim;
        if (k.config[0])
            sim.writeConfig(k.config);
        ASSERT_TRUE(sim.start()) << sim.log();
        SimClient c;
        ASSERT_TRUE(c.connect(sim.port())) << k.config;
        EXPECT_EQ(listeningAddress(sim.port()), k.listens) << k.config;
        if (!other.empty()) {
            EXPECT_EQ(connectsTo(other, sim.port()), k.reachableFromOutside) << k.config << other;
        }
        if (std::string(k.config).find("not.an") != std::string::npos) {
            EXPECT_TRUE(sim.waitForLog("BINDADDRESS \"not.an.address\" is no IPv4 address")) << sim.log();
        }
    }
}

// The workbench stays connected without traffic while it monitors nothing:
// waiting for the next header has no time limit.
TEST_F(SimHardening, IdleConnectionOutlivesTheBlockTimeOut)
{
    startSim();
    SimClient c;
    loggedIn(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(11000));
    auto reply = c.call(request(0x0804));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 888u);
}
