// Connections: login, the connection tables, owner threads, time-outs.

#include "TestSupport.h"

#include "../src/CtlLinkTestSeam.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace testsupport;
using fake::getU16;
using fake::getU32;

namespace {

class Sessions : public FakeLinkTest
{
};

TEST_F(Sessions, TargetInformationLinesSerialAndKey)
{
    struct Case { QByteArray text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"A\nB\n", {"A", "B"}},
        {"HW: V1.2\nRTS: V1.0.9\ntrailing", {"HW: V1.2", "RTS: V1.0.9"}},
        {"no line feed", {}},
        // The character after a line feed goes into the next line unexamined.
        {"A\n\nB\n", {"A", "\nB"}},
        {QByteArray(120, 'x') + "\n", {std::string(99, 'x')}},
    };
    for (const Case& c : cases) {
        services().versionText = c.text;
        tagVersionInfo info{};
        bool locked = true;
        unsigned char serial[32] = {};
        unsigned char model[18] = {};
        ASSERT_EQ(QervGetVersion("127.0.0.1", peer.port(), &info, &locked, serial, model, QervCtlType4),
                  QervErr_Done);
        ASSERT_EQ(+info.iCount, static_cast<int>(c.lines.size())) << c.text.constData();
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(std::string(info.szVersion[i]), c.lines[i]);
        EXPECT_STREQ(reinterpret_cast<const char*>(serial), "VP-SN-0001");
        EXPECT_STREQ(reinterpret_cast<const char*>(model), "NX776C");
        EXPECT_FALSE(locked);
    }
    // Target information needs no login and ends with the link closed.
    EXPECT_EQ(services().services(), std::vector<quint16>(5, 0x0804));
}

TEST_F(Sessions, AtMostTwentyVersionLinesReachTheCaller)
{
    QByteArray text;
    for (int i = 0; i < 25; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    services().versionText = text;
    tagVersionInfo info{};
    bool locked = false;
    unsigned char serial[32], model[18];
    ASSERT_EQ(QervGetVersion("127.0.0.1", peer.port(), &info, &locked, serial, model, QervCtlType4), QervErr_Done);
    EXPECT_EQ(+info.iCount, 20);
    EXPECT_STREQ(info.szVersion[19], "line 19");
}

TEST_F(Sessions, LoginRequestCarriesModeAndIdentity)
{
    setenv("VP_CTLLINK_IDENTITY", "ABCDEFGHIJKLMNOP", 1);
    {
        Session s(peer, 1);
        ASSERT_EQ(s.result, QervErr_Done);
    }
    unsetenv("VP_CTLLINK_IDENTITY");
    const QByteArray login = services().lastRequest(0x0002);
    ASSERT_EQ(login.size(), 29);
    EXPECT_EQ(getU16(login, 2), 0);
    EXPECT_EQ(getU32(login, 4), 4u);     // application type
    EXPECT_EQ(getU32(login, 8), 1u);     // mode
    EXPECT_EQ(getU32(login, 12), 13u);   // identity length with its NUL
    EXPECT_EQ(login.mid(16), QByteArray("ABCDEFGHIJKL", 13));
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0002, 0x0101}));

    services().clearLog();
    Session anonymous(peer);
    ASSERT_EQ(anonymous.result, QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0002).mid(16), QByteArray(13, '\0'));
}

TEST_F(Sessions, ConnectRefusesBeforeAnyTraffic)
{
    struct Case { const char* address; short port; unsigned mode; int type; int expected; };
    const Case cases[] = {
        {"127.0.0.1", 0, 6, 5, QervErr_NotForType},
        {"127.0.0.1", 0, 3, 4, QervErr_BadMode},
        {"", 0, 6, 4, QervErr_BadAddress},
        {"127.0.0", 0, 6, 4, QervErr_BadAddress},
        {"localhost", 0, 6, 4, QervErr_BadAddress},
        {"127.0.0.1", -2, 6, 4, QervErr_BadAddress},
    };
    for (const Case& c : cases) {
        unsigned handle = 77;
        enOnlineAccess access = QervAccessNone;
        const short port = c.port ? c.port : peer.port();
        EXPECT_EQ(QervConnectController(handle, c.address, port, access, c.mode,
                                        static_cast<tagEmQervControllerType>(c.type)),
                  c.expected)
            << c.address;
        EXPECT_EQ(QervDisConnectController(handle), QervErr_UnknownHandle);
    }
    EXPECT_EQ(server().acceptedConnections(), 0);
}

TEST_F(Sessions, NothingListeningFailsWithinHalfASecond)
{
    unsigned handle = 0;
    enOnlineAccess access = QervAccessNone;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QervConnectController(handle, "127.0.0.1", static_cast<short>(fake::unusedPort()), access, 6,
                                    QervCtlType4),
              QervErr_LinkFailed);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(QervDisConnectController(handle), QervErr_UnknownHandle);
}

TEST_F(Sessions, LoginRepliesTheClientDoesNotAccept)
{
    auto reply216 = [](quint16 status, quint32 trailing, int size) {
        QByteArray r(size, '\0');
        std::memcpy(r.data(), fake::u16le(status).constData(), 2);
        std::memcpy(r.data() + 212, fake::u32le(trailing).constData(), 4);
        return r;
    };
    struct Case { QByteArray reply; int expected; };
    const Case cases[] = {
        {reply216(1000, 4, 220), QervErr_Done},
        {reply216(1000, 3, 220), QervErr_BadReply},
        {reply216(67, 0, 216), QervErr_BadReply},
        {reply216(1000, 0, 215).left(100), QervErr_BadReply},
        {fake::u16le(1000), QervErr_BadReply},
    };
    for (const Case& c : cases) {
        services().hook = [&](const QByteArray& req, QByteArray& reply) {
            if (getU16(req, 0) != 0x0002)
                return false;
            reply = c.reply;
            return true;
        };
        Session s(peer);
        EXPECT_EQ(s.result, c.expected) << c.reply.size();
    }
    EXPECT_EQ(server().acceptedConnections(), 5);
}

TEST_F(Sessions, HandlesDifferAndDisconnectForgetsThem)
{
    Session a(peer);
    Session b(peer);
    ASSERT_EQ(a.result, QervErr_Done);
    ASSERT_EQ(b.result, QervErr_Done);
    EXPECT_NE(a.handle, b.handle);
    EXPECT_EQ(QervDisConnectController(a.handle), QervErr_ConnectionDone);
    EXPECT_EQ(QervDisConnectController(a.handle), QervErr_UnknownHandle);
    a.result = -1;

    // A broken link still disconnects (the logout fails unreported).
    server().dropClients();
    EXPECT_EQ(QervDisConnectController(b.handle), QervErr_ConnectionDone);
    b.result = -1;
    EXPECT_EQ(QervStartController(b.handle, 0), QervErr_UnknownHandle);
}

// Threads that connect to one address at the same time still make at most
// four connections: a connect under way holds its place in the count.
TEST_F(Sessions, ConnectsFromManyThreadsAtOnceStopAtFour)
{
    constexpr int kThreads = 8;
    std::vector<int> results(kThreads, -1);
    std::vector<unsigned> handles(kThreads, 0);
    std::mutex m;
    std::condition_variable cv;
    int ready = 0;
    bool go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(m);
                ++ready;
                cv.notify_all();
                cv.wait(lock, [&] { return go; });
            }
            enOnlineAccess access = QervAccessNone;
            results[static_cast<size_t>(i)] =
                QervConnectController(handles[static_cast<size_t>(i)], "127.0.0.1", peer.port(), access, 6,
                                      QervCtlType4);
        });
    }
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return ready == kThreads; });
        go = true;
    }
    cv.notify_all();
    for (std::thread& t : threads)
        t.join();

    int made = 0;
    for (int i = 0; i < kThreads; ++i) {
        if (results[static_cast<size_t>(i)] == QervErr_Done) {
            ++made;
            EXPECT_EQ(QervDisConnectControllerCrossThread(handles[static_cast<size_t>(i)]), QervErr_ConnectionDone);
        } else {
            EXPECT_EQ(results[static_cast<size_t>(i)], QervErr_TooManyConnections);
        }
    }
    EXPECT_EQ(made, 4);
    // The places of the connects are free again.
    Session after(peer);
    EXPECT_EQ(after.result, QervErr_Done);
}

TEST_F(Sessions, OnlyTheOwnerThreadUsesAConnection)
{
    Session s(peer);
    ASSERT_EQ(s.result, QervErr_Done);
    const size_t before = services().requests().size();

    auto inThread = [](auto fn) {
        int result = -100;
        std::thread([&] { result = fn(); }).join();
        return result;
    };
    const unsigned h = s.handle;
    qint32 value = 0;
    tagControllerStatusInfo status{};
    EXPECT_EQ(inThread([&] { return QervReadVpVar(h, 0, 8, 4, &value); }), QervErr_NotOwner);
    EXPECT_EQ(inThread([&] { return QervWriteVpVar(h, 0, 8, 4, &value); }), QervErr_NotOwner);
    EXPECT_EQ(inThread([&] { return QervStartController(h, 0); }), QervErr_NotOwner);
    EXPECT_EQ(inThread([&] { return QervQueryControllerStatus(h, &status); }), QervErr_NotOwner);
    EXPECT_EQ(inThread([&] { return QervDisConnectController(h); }), QervErr_NotOwner);
    EXPECT_EQ(inThread([&] { return QervReleaseConnect(h); }), QervErr_NotOwner);
    // Exempt: progress (5: no transfer under way), cross-thread disconnect (below).
    unsigned percent = 0;
    EXPECT_EQ(inThread([&] { return QervGetTransferProcess(h, &percent); }), QervErr_Failed);
    EXPECT_EQ(services().requests().size(), before);

    // Capture moves the connection to another thread until it releases it.
    std::mutex m;
    std::condition_variable cv;
    int stage = 0;
    int capturedRead = -1, secondCapture = -1, released = -1;
    std::thread worker([&] {
        EXPECT_EQ(QervCaptureConnect(h), QervErr_ConnectionDone);
        qint32 v = 0;
        capturedRead = QervReadVpVar(h, 0, 8, 4, &v);
        {
            std::lock_guard<std::mutex> lock(m);
            stage = 1;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stage == 2; });
        released = QervReleaseConnect(h);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stage == 1; });
    }
    EXPECT_EQ(capturedRead, QervErr_Done);
    EXPECT_EQ(QervReadVpVar(h, 0, 8, 4, &value), QervErr_NotOwner);
    secondCapture = inThread([&] { return QervCaptureConnect(h); });
    {
        std::lock_guard<std::mutex> lock(m);
        stage = 2;
    }
    cv.notify_all();
    worker.join();
    EXPECT_EQ(secondCapture, QervErr_NotOwner);
    EXPECT_EQ(released, QervErr_ConnectionDone);
    EXPECT_EQ(QervReadVpVar(h, 0, 8, 4, &value), QervErr_Done);

    EXPECT_EQ(inThread([&] { return QervDisConnectControllerCrossThread(h); }), QervErr_ConnectionDone);
    s.result = -1;
    EXPECT_EQ(QervDisConnectController(h), QervErr_UnknownHandle);
    EXPECT_EQ(QervGetTransferProcess(h, &percent), QervErr_ProgressUnknownHandle);
}

TEST_F(Sessions, AStepDueLaterThanTheExchangeTimeOutGives25)
{
    ctllink::testseam::setExchangeTimeoutOverride(400);
    Session s(peer);
    ASSERT_EQ(s.result, QervErr_Done);
    qint32 value = 0;
    EXPECT_EQ(QervReadVpVar(s.handle, 0, 8, 4, &value), QervErr_Done);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(QervReadVpVar(s.handle, 0, 8, 4, &value), QervErr_StepTooLate);
    // Single exchanges do not look at the step clock.
    EXPECT_EQ(QervStartController(s.handle, 0), QervErr_Done);
}

TEST_F(Sessions, AMissingReplyClosesTheLink)
{
    ctllink::testseam::setReplyWaitOverride(1000);
    Session s(peer);
    ASSERT_EQ(s.result, QervErr_Done);
    server().setRawReply([](quint16 service, std::vector<QByteArray>&) { return service == 0x0407; });
    EXPECT_EQ(QervStartController(s.handle, 0), QervErr_Failed);
    server().setRawReply(nullptr);
    qint32 value = 0;
    EXPECT_EQ(QervReadVpVar(s.handle, 0, 8, 4, &value), QervErr_LinkFailed);  // multi-step exchange
    EXPECT_EQ(QervStopController(s.handle, 0), QervErr_Failed);              // single exchange
}

TEST_F(Sessions, TheReplyWaitSettingBoundsEveryRequest)
{
    // The setting, not the seam: a type-4 request gives up after the
    // configured wait instead of the type's 20 s, and 0 restores the type's.
    ASSERT_EQ(QervSetReplyWait(700), QervErr_Done);
    Session s(peer);
    ASSERT_EQ(s.result, QervErr_Done);
    server().setRawReply([](quint16 service, std::vector<QByteArray>&) { return service == 0x0407; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QervStartController(s.handle, 0), QervErr_Failed);
    const qint64 took = clock.elapsed();
    server().setRawReply(nullptr);
    QervSetReplyWait(0);
    EXPECT_GE(took, 600);
    EXPECT_LT(took, 10000);
}

TEST_F(Sessions, TypeThreeWritesNothingOnTcpAndEndsByTheWait)
{
    ctllink::testseam::setReplyWaitOverride(300);
    Session s(peer, 6, QervCtlType3);
    EXPECT_EQ(s.result, QervErr_Failed);
    EXPECT_EQ(server().acceptedConnections(), 1);
    EXPECT_TRUE(services().requests().empty());
}

TEST_F(Sessions, ReplyFramingOnTheWire)
{
    ctllink::testseam::setReplyWaitOverride(800);
    Session s(peer);
    ASSERT_EQ(s.result, QervErr_Done);
    const QByteArray ok = fake::replyFrame4(fake::u16le(0));
    struct Case { std::vector<QByteArray> segments; int expected; };
    const Case cases[] = {
        {{ok.left(12), ok.mid(12)}, QervErr_Done},                        // header, then payload
        {{ok.left(5), ok.mid(5)}, QervErr_Failed},                        // header cut: dropped, time-out
        {{fake::replyFrame4(fake::u16le(0) + "xx", 2)}, QervErr_Failed},  // longer than announced
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QervDisConnectController(s.handle), QervErr_ConnectionDone);
        s.result = QervConnectController(s.handle, "127.0.0.1", peer.port(), s.access, 6, QervCtlType4);
        ASSERT_EQ(s.result, QervErr_Done);
        server().setRawReply([&](quint16 service, std::vector<QByteArray>& segments) {
            if (service != 0x0407)
                return false;
            segments = c.segments;
            return true;
        });
        EXPECT_EQ(QervStartController(s.handle, 0), c.expected) << c.segments.size();
        server().setRawReply(nullptr);
    }

    // A reply longer than its length field wakes the caller with the error
    // at once, not when its reply wait runs out.
    ctllink::testseam::setReplyWaitOverride(15000);
    ASSERT_EQ(QervDisConnectController(s.handle), QervErr_ConnectionDone);
    s.result = QervConnectController(s.handle, "127.0.0.1", peer.port(), s.access, 6, QervCtlType4);
    ASSERT_EQ(s.result, QervErr_Done);
    server().setRawReply([](quint16 service, std::vector<QByteArray>& segments) {
        if (service != 0x0407)
            return false;
        segments = {fake::replyFrame4(fake::u16le(0) + "xx", 2)};
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QervStartController(s.handle, 0), QervErr_Failed);
    EXPECT_LT(clock.elapsed(), 10000) << "woken by the error, not by the wait";
    server().setRawReply(nullptr);
}

class TypeZeroSessions : public FakeLinkTest
{
protected:
    TypeZeroSessions() : FakeLinkTest(0) { services().layout = 0; }
};

TEST_F(TypeZeroSessions, CheckedFramesAndTheOlderLayouts)
{
    // A type-4 controller asked first through the shared connection: its
    // model must not reach the caller of the older layout, which has none.
    FakePeer four;
    four.services.model = "NX771C";
    ASSERT_EQ(TargetInfo(four).result, QervErr_Done);

    tagVersionInfo info{};
    bool locked = true;
    unsigned char serial[32] = {};
    unsigned char model[19] = {};
    ASSERT_EQ(QervGetVersion("127.0.0.1", peer.port(), &info, &locked, serial, model, QervCtlType0), QervErr_Done);
    EXPECT_EQ(+info.iCount, 3);
    EXPECT_STREQ(info.szVersion[2], "RTS: V1.0.9");
    EXPECT_STREQ(reinterpret_cast<const char*>(serial), "VP-SN-0001");
    EXPECT_STREQ(reinterpret_cast<const char*>(model), "") << "the older layout carries no model";
    EXPECT_FALSE(locked);

    Session s(peer, 6, QervCtlType0);
    ASSERT_EQ(s.result, QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0402).toHex(), QByteArray("0204060000000000000000000000"));
    EXPECT_EQ(s.access, QervAccessNone);  // the older logins grant no level
    EXPECT_EQ(QervStartController(s.handle, 1), QervErr_Done);

    // A reply whose check does not match fails like a missing one.
    ctllink::testseam::setReplyWaitOverride(400);
    server().setRawReply([](quint16 service, std::vector<QByteArray>& segments) {
        if (service != 0x0408)
            return false;
        QByteArray frame = fake::u16le(0x5555) + fake::u32le(6) + fake::u16le(0) + fake::u16le(0);
        frame += fake::u32le(0xDEADBEEF);
        segments = {frame};
        return true;
    });
    EXPECT_EQ(QervStopController(s.handle, 1), QervErr_Failed);
}

} // namespace

namespace {

class TypeTwoSessions : public FakeLinkTest
{
protected:
    TypeTwoSessions() : FakeLinkTest(2) { services().layout = 2; }
};

TEST_F(TypeTwoSessions, ExportsFilterByControllerType)
{
    Session s(peer, 6, QervCtlType2);
    ASSERT_EQ(s.result, QervErr_Done);
    services().clearLog();
    const unsigned h = s.handle;
    qint32 value = 0;
    unsigned char raw[2] = {1, 2};
    unsigned rawLength = 2;
    tagQueryRouteInfo route{};
    const std::pair<const char*, int> refused[] = {
        {"clock zone 13", QervSetControllerTime(h, 0, 13)},
        {"clock zone 12", QervSetControllerTime(h, 0, 12)},
        {"start", QervStartController(h, 0)},
        {"clear", QervClearController(h, QervClearCustom)},
        {"read file", QervReadFile(h, "A", "B", QervFileKindProject)},
        {"download", QervProjectDownload(h, "A", "B")},
        {"file info", QervGetFileInfo(h, "A", "B")},
        {"delete", QervDeleteFile(h, "/A")},
        {"route", QervQueryControllerRoute(h, 1, &route)},
        {"raw", QervWriteReadData(h, 2, raw, rawLength, raw)},
        {"memory", QervReadVpVar(h, 0, 8, 4, &value)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.second, std::string(r.first) == "clock zone 13" ? QervErr_Failed : QervErr_NotForType) << r.first;
    EXPECT_TRUE(services().requests().empty());

    // Status is offered on type 2, with the service number of the older controllers.
    tagControllerStatusInfo status{};
    EXPECT_EQ(QervQueryControllerStatus(h, &status), QervErr_BadReply);  // the fake does not know 0x0802
    EXPECT_EQ(services().services(), std::vector<quint16>{0x0802});
}

} // namespace
