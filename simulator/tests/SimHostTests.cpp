// SoftPlcHost as a process: start-up, the block transport, login, target
// information, the controller lock and the keep-alive watchdog, spoken to
// over 127.0.0.1 like the workbench does.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace simtest;

namespace {

constexpr size_t TARGET_INFO_SIZE = 888;
constexpr size_t BLOCK_AT = 220; // target-information block behind the record and its length word

std::string textAt(const Bytes& b, size_t at, size_t max)
{
    std::string s;
    for (size_t i = at; i < at + max && i < b.size() && b[i]; ++i)
        s += static_cast<char>(b[i]);
    return s;
}

// A logged-in client of a started simulator.
struct Session {
    SimClient client;
    Bytes targetInfo;

    std::string publicKey() const { return textAt(targetInfo, BLOCK_AT + 20, 100); }
    uint8_t lockByte() const { return targetInfo[BLOCK_AT + 18]; }

    bool readTargetInfo()
    {
        auto reply = client.call(request(0x0804));
        if (!reply || reply->size() != TARGET_INFO_SIZE)
            return false;
        targetInfo = *reply;
        return true;
    }
    int lock(uint16_t service, const std::string& code)
    {
        if (!readTargetInfo())
            return -1;
        auto reply = client.call(lockRequest(service, encryptLockCode(code, publicKey())));
        return reply && reply->size() == 2 ? getU16(*reply, 0) : -1;
    }
    int status(uint16_t service)
    {
        auto reply = client.call(request(service));
        return reply && reply->size() >= 2 ? getU16(*reply, 0) : -1;
    }
};

class SimHost : public ::testing::Test {
protected:
    std::unique_ptr<SimProcess> sim = std::make_unique<SimProcess>();

    void startSim()
    {
        ASSERT_TRUE(sim->start()) << sim->log();
    }
    void connect(SimClient& c)
    {
        ASSERT_TRUE(c.connect(sim->port()));
    }
};

} // namespace

TEST_F(SimHost, StartsReportsItsStepsAndCreatesTheControllerDirectories)
{
    startSim();
    ASSERT_TRUE(sim->waitForLog("Runtime system init done")) << sim->log();
    std::string log = sim->log();
    EXPECT_NE(log.find("g_port_num=" + std::to_string(sim->port()) + "\n"), std::string::npos);
    size_t last = 0;
    for (const char* step : {"CtrlInitRts entry", "SysInit:", "CstInit:", "SrvInit:", "CltInit:", "SysLibInit:",
                             "CmInit:", "TskInit:", "Runtime system init done"}) {
        size_t at = log.find(step, last);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
        last = at;
    }
    std::string okLine = std::string("SysInit:") + std::string(64 - 8, ' ') + "[  OK  ]\n";
    EXPECT_NE(log.find(okLine), std::string::npos);
    EXPECT_NE(log.find("No retain memory available"), std::string::npos);
    for (const char* dir : {"tervalis", "custom", "runtimesystem", "kernel", "user"}) {
        EXPECT_TRUE(fileExists(sim->flashRoot() + "/" + dir)) << dir;
        EXPECT_NE(log.find(std::string("/simrun/ffx0/") + dir + " is not exist,creat successful!"), std::string::npos);
    }
}

TEST(SimHostStart, PortArgumentKeepsItsLow16Bits)
{
    SimProcess sim;
    ASSERT_TRUE(sim.startWithArgs({"70000"}));
    EXPECT_TRUE(sim.waitForLog("g_port_num=4464\n")) << sim.log();
}

TEST(SimHostStart, WithoutFlashRootNoDirectoryIsCreated)
{
    SimProcess sim(false);
    ASSERT_TRUE(sim.start()) << sim.log();
    EXPECT_EQ(sim.countInLog("Creat "), 1u) << sim.log();
    EXPECT_TRUE(sim.waitForLog("/simrun/ffx0/tervalis Fail !"));
    EXPECT_FALSE(fileExists(sim.dir() + "/simrun/ffx0"));
}

TEST_F(SimHost, TargetInformationBeforeLogin)
{
    startSim();
    Session s;
    connect(s.client);
    ASSERT_TRUE(s.readTargetInfo());
    const Bytes& r = s.targetInfo;
    EXPECT_EQ(getU16(r, 0), 0);
    EXPECT_EQ(getU32(r, 12), 0x0CB0u); // feature bits
    EXPECT_EQ(getU16(r, 210), 0);      // marker of the target information
    EXPECT_EQ(textAt(r, 60, 32), "REWORKS");
    EXPECT_EQ(textAt(r, 92, 32), "5.1.2");
    EXPECT_EQ(getU32(r, 172), 32768u - 8u); // file block size
    EXPECT_EQ(getU32(r, 216), 668u);
    EXPECT_EQ(textAt(r, BLOCK_AT, 18), "NX776C");
    EXPECT_EQ(s.lockByte(), 0);
    std::string key = s.publicKey();
    EXPECT_EQ(r[BLOCK_AT + 19], key.size() + 1);
    EXPECT_NE(key.find(' '), std::string::npos);
    EXPECT_EQ(textAt(r, BLOCK_AT + 120, 32), "0000000000");
    uint32_t used = getU32(r, BLOCK_AT + 152);
    std::string area(r.begin() + BLOCK_AT + 156, r.begin() + BLOCK_AT + 156 + used);
    EXPECT_NE(area.find("RTS: V1.0.9\n"), std::string::npos);
    EXPECT_NE(area.find("SN: 0000000000\n"), std::string::npos);
    EXPECT_NE(area.find("ETH1 MAC: 00:55:7b:b5:7d:f7\nETH2 MAC: 00:55:7b:b5:7d:f7\n"), std::string::npos);
    EXPECT_TRUE(sim->waitForLog("SrvGetTargetInfo SysGetBootVer err!"));
}

TEST_F(SimHost, LoginLevelsByTypeAndMode)
{
    startSim();
    struct Case {
        uint32_t type, mode;
        int result, level;
    } cases[] = {
        {4, 6, 1000, 6}, // alone: full rights
        {4, 1, 1000, 1}, {1, 6, 1000, 2}, {2, 1, 1000, 2}, {3, 6, 1000, 5},
        {0, 6, 67, 0},   {5, 6, 300, 0},
    };
    for (const Case& c : cases) {
        SimClient client;
        connect(client);
        auto [result, level] = client.login(c.type, c.mode);
        EXPECT_EQ(result, c.result) << "type " << c.type << " mode " << c.mode;
        EXPECT_EQ(level, c.level) << "type " << c.type << " mode " << c.mode;
        auto out = client.call(request(0x0101));
        ASSERT_TRUE(out);
        EXPECT_EQ(getU16(*out, 0), c.result == 1000 ? 0 : 67);
    }
}

TEST_F(SimHost, SecondWriterGetsReadOnlyWhileTheFirstHoldsFullRights)
{
    startSim();
    SimClient first, second;
    connect(first);
    connect(second);
    EXPECT_EQ(first.login(4, 6), std::make_pair(1000, 6));
    EXPECT_EQ(second.login(4, 6), std::make_pair(1000, 1));
}

// A second login of type 4 on a connection keeps its full rights while no
// other application has more than reading; the application's own level does
// not count against it (else no type-4 login could ever be repeated).
TEST_F(SimHost, RepeatedTypeFourLoginIsRefusedOnlyForAnotherWriter)
{
    startSim();
    SimClient a, b;
    connect(a);
    connect(b);
    EXPECT_EQ(a.login(4, 6), std::make_pair(1000, 6));
    EXPECT_EQ(a.login(4, 6), std::make_pair(1000, 6)) << "alone: accepted again";
    EXPECT_EQ(b.login(3, 6), std::make_pair(1000, 5));
    EXPECT_EQ(a.login(4, 6).first, 67) << "another application writes";
}

TEST_F(SimHost, RefusedLoginLeavesTheClientLoggedOut)
{
    startSim();
    Session s;
    connect(s.client);
    // A login whose (last) block holds less than the service number counts
    // as type 0: refused with level 0.
    ASSERT_TRUE(s.client.sendBlock(1, 0, request(0x0002)));
    uint8_t ack[12];
    ASSERT_TRUE(s.client.readExact(ack, sizeof ack));
    ASSERT_TRUE(s.client.sendBlock(2, 1, Bytes{0x04}));
    auto reply = s.client.readReply();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 216u);
    EXPECT_EQ(getU16(*reply, 0), 67);
    EXPECT_EQ(getU16(*reply, 2), 0);
    EXPECT_EQ(s.status(0x0201), 67);
    EXPECT_TRUE(sim->waitForLog("VP not login, But Recv Msg 513"));
}

// Applications idle for more than 5 s are logged out by the next login that
// is accepted, never by a refused one: anybody who reaches the port could
// otherwise end every idle session. The simulator has no clock to hold, so
// the test idles 5.3 s once, for both halves.
TEST_F(SimHost, OnlyAnAcceptedLoginLogsOutIdleClients)
{
    startSim();
    Session a, c, refused, accepted;
    connect(a.client);
    connect(c.client);
    ASSERT_EQ(a.client.login(3, 6), std::make_pair(1000, 5));
    ASSERT_EQ(c.client.login(4, 1), std::make_pair(1000, 1));
    EXPECT_EQ(a.status(0x0201), 0);
    EXPECT_EQ(c.status(0x0201), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5300));

    connect(refused.client);
    EXPECT_EQ(refused.client.login(0, 6).first, 67);
    EXPECT_EQ(refused.client.login(5, 6).first, 300);
    EXPECT_EQ(a.status(0x0201), 0) << "a refused login logged out an idle client";

    // A is active again; C has been idle all along.
    connect(accepted.client);
    EXPECT_EQ(accepted.client.login(4, 1).first, 1000);
    EXPECT_EQ(c.status(0x0201), 67);
    EXPECT_EQ(a.status(0x0201), 0);
}

TEST_F(SimHost, ServicesNeedLoginAndAccessLevel)
{
    startSim();
    Session s;
    connect(s.client);
    EXPECT_EQ(s.status(0x0407), 67); // start before login
    EXPECT_EQ(s.client.login(4, 1), std::make_pair(1000, 1));
    struct Case {
        uint16_t service;
        int result;
    } cases[] = {
        {0x0201, 0},  // read identity
        {0x0402, 71}, // reading needs level 1; there is no program to read
        {0x0050, 50}, // never in the table
        {0x0403, 67}, // writing variables needs 2
        {0x0209, 67}, // download done needs 3
        {0x0303, 67}, // file delete needs 3
        {0x080B, 67}, // clock needs 3
        {0x0806, 67}, // unlock needs 3
        {0xFF08, 67}, // firmware upgrade needs 3
        {0x040E, 67}, // breakpoints need 2
        {0x0701, 0},  // no action
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.status(c.service), c.result) << std::hex << c.service;
    auto identity = s.client.call(request(0x0201));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->size(), 8u);
    EXPECT_TRUE(sim->waitForLog("SRV: * Unknown 50 *"));
}

TEST_F(SimHost, CheckTargetIdReadsOnlyWhatWasSent)
{
    startSim();
    SimClient c;
    connect(c);
    Bytes six = request(0x0001);
    putU32(six, 0x12345678);
    auto full = c.call(six);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->size(), 10u);
    EXPECT_EQ(getU16(*full, 0), 0);
    Bytes seven = six;
    seven.push_back(0x55);
    auto reply7 = c.call(seven);
    ASSERT_TRUE(reply7);
    EXPECT_EQ(*reply7, *full);
    auto shortReply = c.call(Bytes{0x01, 0x00, 0x78, 0x56});
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(*shortReply, (Bytes{40, 0}));
}

TEST_F(SimHost, LoginWithPasswordRunningPastTheRequestIsRefused)
{
    startSim();
    SimClient c;
    connect(c);
    Bytes req;
    putU32(req, 2);
    putU32(req, 4);
    putU32(req, 6);
    putU32(req, 100); // announces 100 password bytes, sends 3
    req.insert(req.end(), {'a', 'b', 'c'});
    auto reply = c.call(req);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 216u);
    EXPECT_EQ(getU16(*reply, 0), 40);
    EXPECT_EQ(getU16(*reply, 2), 0);
}

TEST_F(SimHost, MultiBlockRequestIsAcknowledgedAndAnsweredOnTheLastBlock)
{
    startSim();
    SimClient c;
    connect(c);
    ASSERT_TRUE(c.sendBlock(1, 0, request(0x0804)));
    uint8_t ack[12];
    ASSERT_TRUE(c.readExact(ack, sizeof ack));
    Bytes a(ack, ack + 12);
    EXPECT_EQ(getU16(a, 0), 0x5555);
    EXPECT_EQ(getU16(a, 2), 1);
    EXPECT_EQ(getU32(a, 4), 0u);
    EXPECT_EQ(getU32(a, 8), 4u);
    ASSERT_TRUE(c.sendBlock(2, 0, Bytes(100, 0xEE)));
    ASSERT_TRUE(c.readExact(ack, sizeof ack));
    EXPECT_EQ(getU16(Bytes(ack, ack + 12), 2), 2);
    ASSERT_TRUE(c.sendBlock(3, 1, Bytes(10, 0xEE)));
    auto reply = c.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), TARGET_INFO_SIZE);
}

TEST_F(SimHost, BlockArrivingInPiecesIsDispatchedWhole)
{
    startSim();
    SimClient c;
    connect(c);
    Bytes payload = loginRequest(4, 1);
    Bytes frame;
    putU16(frame, 0xBBBB);
    putU16(frame, 1);
    putU32(frame, static_cast<uint32_t>(payload.size()));
    putU32(frame, 1);
    frame.insert(frame.end(), payload.begin(), payload.end());
    for (size_t at = 0; at < frame.size(); at += 5) {
        ASSERT_TRUE(c.sendRaw(frame.data() + at, std::min<size_t>(5, frame.size() - at)));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    auto reply = c.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(getU16(*reply, 0), 1000);
    EXPECT_EQ(getU16(*reply, 2), 1);
}

TEST_F(SimHost, MalformedBlocksEndTheConnection)
{
    startSim();
    {
        SimClient c;
        connect(c);
        Bytes frame;
        putU16(frame, 0x1234);
        putU16(frame, 1);
        putU32(frame, 0);
        putU32(frame, 1);
        ASSERT_TRUE(c.sendRaw(frame.data(), frame.size()));
        EXPECT_TRUE(c.closedByPeer());
        EXPECT_TRUE(sim->waitForLog("Wrong Header-Identity=0x1234"));
    }
    {
        SimClient c;
        connect(c);
        Bytes frame;
        putU16(frame, 0xAAAA);
        putU16(frame, 1);
        putU32(frame, 0);
        putU32(frame, 1);
        ASSERT_TRUE(c.sendRaw(frame.data(), frame.size()));
        EXPECT_TRUE(c.closedByPeer());
        EXPECT_TRUE(sim->waitForLog("Wrong TCP/IP Driver in Tervalis used!"));
        EXPECT_TRUE(sim->waitForLog("Wrong Header-Identity=0xaaaa"));
    }
    {
        SimClient c;
        connect(c);
        Bytes frame;
        putU16(frame, 0xBBBB);
        putU16(frame, 1);
        putU32(frame, 100);
        putU32(frame, 1);
        frame.insert(frame.end(), 50, 0x11);
        ASSERT_TRUE(c.sendRaw(frame.data(), frame.size()));
        c.shutdownWrite();
        EXPECT_TRUE(c.closedByPeer());
        EXPECT_TRUE(sim->waitForLog("Only 50 Bytes of 100 could be read."));
    }
    {
        SimClient c;
        connect(c);
        uint8_t half[6] = {0xBB, 0xBB, 1, 0, 4, 0};
        ASSERT_TRUE(c.sendRaw(half, sizeof half));
        c.shutdownWrite();
        EXPECT_TRUE(c.closedByPeer());
        EXPECT_TRUE(sim->waitForLog("recv header size = 6"));
    }
    // The server goes on serving.
    SimClient after;
    connect(after);
    auto reply = after.call(request(0x0804));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), TARGET_INFO_SIZE);
}

TEST_F(SimHost, OversizedMessageIsRefusedBeforeAnyBufferGrows)
{
    startSim();
    SimClient c;
    connect(c);
    Bytes head;
    putU16(head, 0xBBBB);
    putU16(head, 1);
    putU32(head, 32u * 1024u * 1024u + 1u);
    putU32(head, 1);
    ASSERT_TRUE(c.sendRaw(head.data(), head.size()));
    EXPECT_TRUE(c.closedByPeer(2000));
    EXPECT_TRUE(sim->waitForLog("exceeds the limit of 33554432 bytes"));

    // Blocks that together pass the limit end the connection too (logged
    // in: before the login no block may be larger than the starting capacity).
    SimClient d;
    connect(d);
    ASSERT_EQ(d.login(4, 6).first, 1000);
    Bytes block(1u << 20, 0);
    block[0] = 0x04;
    block[1] = 0x08;
    bool closed = false;
    for (uint16_t n = 1; n <= 40 && !closed; ++n) {
        if (!d.sendBlock(n, 0, block)) {
            closed = true;
            break;
        }
        uint8_t ack[12];
        closed = !d.readExact(ack, sizeof ack, 5000);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(sim->countInLog("exceeds the limit"), 2u);
}

TEST_F(SimHost, TwentyClientsAreServedTheTwentyFirstIsRefused)
{
    startSim();
    std::vector<std::unique_ptr<SimClient>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<SimClient>());
        ASSERT_TRUE(clients.back()->connect(sim->port()));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim->countInLog("->Accepting CLIENT") < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(sim->countInLog("->Accepting CLIENT"), 20u);
    SimClient extra;
    ASSERT_TRUE(extra.connect(sim->port()));
    EXPECT_TRUE(extra.closedByPeer());
    EXPECT_TRUE(sim->waitForLog("TCP/IP SERVER: Maximum number of connected clients reached"));
    for (auto& c : clients) {
        auto reply = c->call(request(0x0804));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->size(), TARGET_INFO_SIZE);
    }
    // A place that becomes free is taken again.
    clients.front()->close();
    ASSERT_TRUE(sim->waitForLog("<-Socket closed of CLIENT"));
    SimClient again;
    ASSERT_TRUE(again.connect(sim->port()));
    auto reply = again.call(request(0x0804));
    ASSERT_TRUE(reply);
}

TEST_F(SimHost, ConnectionsComeAndGoWithoutUsingUpTasks)
{
    startSim();
    // More connections, one after the other, than the task pool has slots.
    for (int i = 0; i < 110; ++i) {
        SimClient c;
        ASSERT_TRUE(c.connect(sim->port())) << i;
        auto reply = c.call(request(0x0804));
        ASSERT_TRUE(reply) << i;
        c.close();
        ASSERT_TRUE(sim->waitForLog("<-Socket closed of CLIENT " + std::to_string(i + 1) + ":")) << i;
    }
}

TEST_F(SimHost, LockAndUnlockRoundTrip)
{
    startSim();
    Session s;
    connect(s.client);
    ASSERT_EQ(s.client.login(4, 6), std::make_pair(1000, 6));
    EXPECT_EQ(s.lock(0x0805, "12345"), 25); // too short
    EXPECT_EQ(s.lock(0x0805, "Lock-Code-16char"), 0);
    EXPECT_EQ(s.lock(0x0805, "another1"), 202); // only unlock gets through now

    std::string record = readFile(sim->flashRoot() + "/runtimesystem/psw.ini");
    ASSERT_EQ(record.size(), 24u);
    EXPECT_EQ(getU32(Bytes(record.begin(), record.end()), 4), 16u);
    EXPECT_EQ(record.find("Lock-Code"), std::string::npos);

    ASSERT_TRUE(s.readTargetInfo());
    EXPECT_EQ(s.lockByte(), 1);
    EXPECT_EQ(s.status(0x0201), 202); // locked
    EXPECT_EQ(s.lock(0x0806, "wrong-code"), 27);
    // Straight after a wrong code even the right one waits.
    EXPECT_EQ(s.lock(0x0806, "Lock-Code-16char"), 27);
    EXPECT_TRUE(fileExists(sim->flashRoot() + "/runtimesystem/psw.ini"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(s.lock(0x0806, "Lock-Code-16char"), 0);
    EXPECT_FALSE(fileExists(sim->flashRoot() + "/runtimesystem/psw.ini"));
    EXPECT_EQ(s.status(0x0201), 0);
    EXPECT_EQ(s.lock(0x0806, "Lock-Code-16char"), 23);
    EXPECT_TRUE(sim->waitForLog("UnLockController \n"));
}

TEST_F(SimHost, UnlockWithoutDataIsAnError)
{
    startSim();
    Session s;
    connect(s.client);
    ASSERT_EQ(s.client.login(4, 6), std::make_pair(1000, 6));
    ASSERT_EQ(s.lock(0x0805, "abcdefgh"), 0);
    EXPECT_EQ(s.status(0x0806), 40);
    ASSERT_TRUE(s.readTargetInfo());
    EXPECT_EQ(s.lockByte(), 1);
}

// A lock request without data answers like one whose data does not
// decrypt (24); once the controller is locked the dispatcher answers 202
// before the lock is asked (its 22 is checked in-process).
TEST_F(SimHost, LockWithoutDataIsADecryptFailure)
{
    startSim();
    Session s;
    connect(s.client);
    ASSERT_EQ(s.client.login(4, 6), std::make_pair(1000, 6));
    EXPECT_EQ(s.status(0x0805), 24);
    ASSERT_TRUE(s.readTargetInfo());
    EXPECT_EQ(s.lockByte(), 0);
    ASSERT_EQ(s.lock(0x0805, "abcdefgh"), 0);
    EXPECT_EQ(s.status(0x0805), 202);
}

TEST(SimHostLock, LockSurvivesRestartButNotATamperedRecord)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start());
    {
        Session s;
        ASSERT_TRUE(s.client.connect(sim.port()));
        ASSERT_EQ(s.client.login(4, 6), std::make_pair(1000, 6));
        ASSERT_EQ(s.lock(0x0805, "persist-me"), 0);
    }
    sim.stop();
    ASSERT_TRUE(sim.start());
    {
        Session s;
        ASSERT_TRUE(s.client.connect(sim.port()));
        ASSERT_TRUE(s.readTargetInfo());
        EXPECT_EQ(s.lockByte(), 1);
    }
    sim.stop();
    std::string path = sim.flashRoot() + "/runtimesystem/psw.ini";
    std::string record = readFile(path);
    record[12] ^= 0x01;
    writeFile(path, record);
    ASSERT_TRUE(sim.start());
    Session s;
    ASSERT_TRUE(s.client.connect(sim.port()));
    ASSERT_TRUE(s.readTargetInfo());
    EXPECT_EQ(s.lockByte(), 0);
}

TEST(SimHostKeys, LockUsesTheKeyOfItsOwnConnection)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start());
    Session a, b;
    ASSERT_TRUE(a.client.connect(sim.port()));
    ASSERT_TRUE(b.client.connect(sim.port()));
    ASSERT_EQ(a.client.login(4, 6), std::make_pair(1000, 6));
    ASSERT_TRUE(a.readTargetInfo());
    std::string cipher = encryptLockCode("own-key-code", a.publicKey());
    // Another connection's target information draws a key anew; wait until
    // it drew a different one.
    bool differs = false;
    for (int i = 0; i < 60 && !differs; ++i) {
        ASSERT_TRUE(b.readTargetInfo());
        differs = b.publicKey() != a.publicKey();
        if (!differs)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(differs);
    auto reply = a.client.call(lockRequest(0x0805, cipher));
    ASSERT_TRUE(reply);
    EXPECT_EQ(getU16(*reply, 0), 0);
    EXPECT_EQ(a.lock(0x0806, "own-key-code"), 0);
}

TEST(SimHostPassword, EveryLoginAboveReadOnlyNeedsTheConfiguredPassword)
{
    SimProcess sim;
    sim.writeConfig("[PASSWORD]\r\nPWD=" + passwordSetting("s3cret!") + "\r\nLEVEL=0\r\n");
    ASSERT_TRUE(sim.start());
    std::string wrong = "guess";
    std::string right = "s3cret!";
    struct Case {
        uint32_t type, mode;
        const std::string* password;
        int result, level;
    } cases[] = {
        {3, 6, nullptr, 73, 0}, {1, 6, nullptr, 73, 0}, {1, 6, &wrong, 74, 0},
        {4, 1, nullptr, 73, 0}, {3, 6, &right, 1000, 5}, {4, 6, &right, 1000, 6},
    };
    for (const Case& c : cases) {
        Session s;
        ASSERT_TRUE(s.client.connect(sim.port()));
        EXPECT_EQ(s.client.login(c.type, c.mode, c.password), std::make_pair(c.result, c.level))
            << "type " << c.type;
        EXPECT_EQ(s.status(0x0201), c.result == 1000 ? 0 : 67) << "type " << c.type;
        s.status(0x0101);
    }
    EXPECT_EQ(sim.log().find("s3cret!"), std::string::npos);
}

TEST(SimHostPassword, ClearPasswordSettingIsReplacedByItsDigest)
{
    SimProcess sim;
    std::string legacy = legacyPasswordSetting("old-pass");
    sim.writeConfig("[PASSWORD]\r\nPWD=" + legacy + "\r\n");
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(sim.waitForLog("password setting replaced by its salted digest"));
    std::string config = readFile(sim.flashRoot() + "/QervRTS.cfg");
    EXPECT_EQ(config.find(legacy), std::string::npos);
    EXPECT_NE(config.find("[PASSWORD]\r\nPWD="), std::string::npos);
    SimClient c;
    ASSERT_TRUE(c.connect(sim.port()));
    std::string pass = "old-pass";
    EXPECT_EQ(c.login(4, 6, &pass), std::make_pair(1000, 6));

    // The rewritten setting serves the next start as it is.
    c.close();
    sim.stop();
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(readFile(sim.flashRoot() + "/QervRTS.cfg"), config);
    SimClient d;
    ASSERT_TRUE(d.connect(sim.port()));
    EXPECT_EQ(d.login(4, 6, &pass), std::make_pair(1000, 6));
}

TEST(SimHostKeepAlive, EndsTheSimulatorAfterTheConfiguredSilence)
{
    SimProcess sim;
    sim.writeConfig("[TCPSERVER]\r\nKEEPALIVE=1500\r\n");
    ASSERT_TRUE(sim.start());
    SimClient c;
    ASSERT_TRUE(c.connect(sim.port()));
    // Requests keep it alive.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(c.call(request(0x0804)));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    EXPECT_EQ(sim.countInLog("FATAL ERROR"), 0u);
    EXPECT_EQ(sim.waitExit(6000), 0);
    EXPECT_NE(sim.log().find("FATAL ERROR: VP No Response over 1500(MS), Exit SIMRUN now..."), std::string::npos);
}
