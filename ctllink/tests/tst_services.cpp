// Single exchanges: run control, clock, controller state and settings, the
// firmware bracket, raw requests, and replies too short to hold their fields.

#include "TestSupport.h"

#include <cstring>

using namespace testsupport;
using fake::getU16;
using fake::getU32;

namespace {

class Services : public ConnectedTest
{
};

TEST_F(Services, ClockCarriesTheZoneInMinutesPlus1000)
{
    struct Case { int zone; int expected; quint32 code; };
    const Case cases[] = {{-5, QervErr_Done, 700}, {12, QervErr_Done, 1720}, {0, QervErr_Done, 1000},
                          {-12, QervErr_Done, 280}, {13, QervErr_Failed, 0}, {-13, QervErr_Failed, 0}};
    for (const Case& c : cases) {
        services().clearLog();
        EXPECT_EQ(QervSetControllerTime(session.handle, 1700000000u, c.zone), c.expected) << c.zone;
        const QByteArray request = services().lastRequest(0x080B);
        if (c.expected != QervErr_Done) {
            EXPECT_TRUE(request.isEmpty());
            continue;
        }
        ASSERT_EQ(request.size(), 14);
        EXPECT_EQ(getU32(request, 2), c.code);
        EXPECT_EQ(getU32(request, 6), 1700000000u);
        EXPECT_EQ(getU32(request, 10), 0u);
    }
}

TEST_F(Services, RunControlAndClear)
{
    EXPECT_EQ(QervStartController(session.handle, 3), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0407).toHex(), QByteArray("07040300"));
    EXPECT_EQ(QervStopController(session.handle, 1), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0408).toHex(), QByteArray("08040100"));
    EXPECT_EQ(QervClearController(session.handle, QervClearUser), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0801).toHex(), QByteArray("010805"));
    EXPECT_EQ(QervClearController(session.handle, static_cast<tagEmQervClearType>(3)), QervErr_NotForType);
    services().hook = [](const QByteArray& req, QByteArray& reply) {
        if (getU16(req, 0) != 0x0407)
            return false;
        reply = fake::u16le(50);
        return true;
    };
    EXPECT_EQ(QervStartController(session.handle, 0), QervErr_BadReply);
}

TEST_F(Services, ControllerRecordsTravelAsByteBlocks)
{
    tagControllerStatusInfo status{};
    ASSERT_EQ(QervQueryControllerStatus(session.handle, &status), QervErr_Done);
    EXPECT_EQ(status.ucLocal[0], 1);
    EXPECT_EQ(status.ucPartner[5], 12);

    tagClearControllerInfo clear{1, 1, {0, 0}};
    ASSERT_EQ(QervClearControllerStatus(session.handle, &clear), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0xFF02).toHex(), QByteArray("02ff01010000"));

    tagQueryIPInfo ip{};
    ASSERT_EQ(QervQueryControllerIP(session.handle, 3, &ip), QervErr_Done);
    EXPECT_EQ(+ip.uiEth1Addr, 0xC0A80001u);
    EXPECT_EQ(services().lastRequest(0xFF03).toHex(), QByteArray("03ff03000000"));

    tagSetIPInfo setIp{};
    setIp.ucPorts = 3;
    setIp.uiEth2Gateway = 0x0A0B0C0D;
    setIp.uiSlot = 1;
    tagSetIPResult ipResult{};
    ASSERT_EQ(QervSetControllerIP(session.handle, &setIp, &ipResult), QervErr_Done);
    const QByteArray setIpRequest = services().lastRequest(0xFF04);
    ASSERT_EQ(setIpRequest.size(), 2 + 37);
    EXPECT_EQ(getU32(setIpRequest, 2 + 21), 0x0A0B0C0Du);
    EXPECT_EQ(getU32(setIpRequest, 2 + 33), 1u);
    EXPECT_EQ(ipResult.ucReserved[0], 3);

    tagQueryRouteInfo routes{};
    ASSERT_EQ(QervQueryControllerRoute(session.handle, 1, &routes), QervErr_Done);
    EXPECT_EQ(+routes.uiEth1Count, 1u);
    EXPECT_EQ(+routes.stEth1[0].uiDestination, 0x0A000000u);

    tagSetRouteInfo setRoutes{};
    setRoutes.ucTables = 2;
    setRoutes.uiEth2Count = 1;
    setRoutes.stEth2[0].uiMask = 0xFFFFFF00u;
    tagSetRouteResult routeResult{};
    ASSERT_EQ(QervSetControllerRoute(session.handle, &setRoutes, &routeResult), QervErr_Done);
    const QByteArray setRouteRequest = services().lastRequest(0xFF06);
    ASSERT_EQ(setRouteRequest.size(), 2 + 3085);
    EXPECT_EQ(getU32(setRouteRequest, 2 + 1541), 1u);
    EXPECT_EQ(getU32(setRouteRequest, 2 + 1545 + 8), 0xFFFFFF00u);

    CommBoardQueryInfo boards{};
    ASSERT_EQ(QervQuerySlotPosition(session.handle, &boards), QervErr_Done);
    EXPECT_EQ(+boards.uiSlotBits, 0xCu);
    EXPECT_EQ(services().lastRequest(0xFF09).toHex(), QByteArray("09ff"));

    EXPECT_EQ(QervUpgradeStart(session.handle), QervErr_Done);
    EXPECT_EQ(QervUpgradeDone(session.handle), QervErr_Done);
    services().upgradeDoneStatus = 0x0151;
    EXPECT_EQ(QervUpgradeDone(session.handle), 0x51);
}

TEST_F(Services, NullRecordsAreRefusedBeforeTheHandle)
{
    const unsigned unknown = session.handle + 1;
    tagSetIPResult ipResult{};
    tagSetRouteResult routeResult{};
    EXPECT_EQ(QervQueryControllerIP(unknown, 1, nullptr), QervErr_NullArgument);
    EXPECT_EQ(QervSetControllerIP(unknown, nullptr, &ipResult), QervErr_NullArgument);
    EXPECT_EQ(QervQueryControllerRoute(unknown, 1, nullptr), QervErr_NullArgument);
    EXPECT_EQ(QervSetControllerRoute(unknown, nullptr, &routeResult), QervErr_NullArgument);
    EXPECT_EQ(QervQueryControllerStatus(unknown, nullptr), QervErr_NullArgument);
    EXPECT_EQ(QervClearControllerStatus(unknown, nullptr), QervErr_NullArgument);
    EXPECT_EQ(QervQuerySlotPosition(unknown, nullptr), QervErr_NullArgument);
    tagControllerStatusInfo status{};
    EXPECT_EQ(QervQueryControllerStatus(unknown, &status), QervErr_UnknownHandle);
    EXPECT_TRUE(services().requests().empty());
}

TEST_F(Services, RawRequestsAndReplies)
{
    unsigned char request[] = {0x07, 0x04, 0x00, 0x00};
    unsigned char reply[8] = {};
    unsigned length = sizeof reply;
    ASSERT_EQ(QervWriteReadData(session.handle, sizeof request, request, length, reply), QervErr_Done);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(services().lastRequest(0x0407).toHex(), QByteArray("07040000"));

    length = 1;  // the reply is cut to what the caller can take
    unsigned char status[] = {0x01, 0xFF};
    ASSERT_EQ(QervWriteReadData(session.handle, sizeof status, status, length, reply), QervErr_Done);
    EXPECT_EQ(length, 1u);

    services().hook = [](const QByteArray& req, QByteArray& r) {
        if (getU16(req, 0) != 0x0407)
            return false;
        r.clear();
        return true;
    };
    length = sizeof reply;
    EXPECT_EQ(QervWriteReadData(session.handle, sizeof request, request, length, reply), QervErr_BadReply);
    EXPECT_EQ(length, 0u);
    length = 8;
    EXPECT_EQ(QervWriteReadData(session.handle, 0, request, length, reply), QervErr_NullArgument);
    EXPECT_EQ(QervWriteReadData(session.handle, 4, nullptr, length, reply), QervErr_NullArgument);
}

// Every reply field is read only after checking that the reply holds it.
TEST_F(Services, ShortOrHostileRepliesGiveErrorCodes)
{
    auto targetReply = [](quint32 trailing, quint32 textLength, int cut) {
        QByteArray r(216 + 4 + 668, '\0');
        std::memcpy(r.data() + 212, fake::u32le(trailing).constData(), 4);
        std::memcpy(r.data() + 220 + 152, fake::u32le(textLength).constData(), 4);
        return cut > 0 ? r.left(cut) : r;
    };
    struct Case { const char* what; quint16 service; QByteArray reply; std::function<int()> call; };
    tagControllerStatusInfo status{};
    tagQueryIPInfo ip{};
    tagQueryRouteInfo route{};
    CommBoardQueryInfo boards{};
    const unsigned h = session.handle;
    tagVersionInfo info{};
    bool locked = false;
    unsigned char serial[32], model[18];
    const short port = peer.port();
    auto version = [&] { return int(QervGetVersion("127.0.0.1", port, &info, &locked, serial, model, QervCtlType4)); };
    const Case cases[] = {
        {"target ok", 0x0804, targetReply(0, 10, 0), version},
        {"target trailing data beyond reply", 0x0804, targetReply(0x7FFFFFF0, 0, 0), version},
        {"target trailing data wraps", 0x0804, targetReply(0xFFFFFFFF, 0, 0), version},
        {"target text over 512", 0x0804, targetReply(0, 600, 0), version},
        {"target text beyond reply", 0x0804, targetReply(0, 100, 220 + 156 + 50), version},
        {"target block cut", 0x0804, targetReply(0, 0, 300), version},
        {"target only status", 0x0804, fake::u16le(0), version},
        {"target status", 0x0804, fake::u16le(5) + targetReply(0, 0, 0).mid(2), version},
        {"status short", 0xFF01, fake::u16le(0) + QByteArray(5, '\1'), [&] { return int(QervQueryControllerStatus(h, &status)); }},
        {"ip short", 0xFF03, fake::u16le(0), [&] { return int(QervQueryControllerIP(h, 1, &ip)); }},
        {"ip status", 0xFF03, fake::u16le(9) + QByteArray(54, '\0'), [&] { return int(QervQueryControllerIP(h, 1, &ip)); }},
        {"route short", 0xFF05, fake::u16le(0) + QByteArray(3000, '\0'), [&] { return int(QervQueryControllerRoute(h, 1, &route)); }},
        {"slot short", 0xFF09, fake::u16le(0) + QByteArray(9, '\0'), [&] { return int(QervQuerySlotPosition(h, &boards)); }},
        {"upgrade done one byte", 0xFF08, QByteArray(1, '\0'), [&] { return int(QervUpgradeDone(h)); }},
        {"start one byte", 0x0407, QByteArray(1, '\0'), [&] { return int(QervStartController(h, 0)); }},
    };
    for (const Case& c : cases) {
        services().hook = [&](const QByteArray& req, QByteArray& reply) {
            if (getU16(req, 0) != c.service)
                return false;
            reply = c.reply;
            return true;
        };
        EXPECT_EQ(c.call(), std::string(c.what) == "target ok" ? QervErr_Done : QervErr_BadReply) << c.what;
    }
    EXPECT_EQ(+ip.uiEth1Addr, 0u);
}

} // namespace
