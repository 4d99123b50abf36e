// The channel of a PC-based I/O module: names, addresses, items, stream
// and point.
#include <core/PLCChannel.h>

#include <hwcatalog/ParamRecords.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDataStream>

#include <cstring>

// Hands out the channel class's static counter limit by reference, so a test can lower it. The
// limit is shared by all channels, so a changed value stays until it is put back.
struct PLCChannelTestAccess {
    static quint32& limit() { return CPLCChannel::s_nameCounterLimit; }
};

namespace {

// Sets the application version for one block. The old value is read in the initializer list,
// before the body overwrites it, and the destructor restores it even when a failed ASSERT leaves
// the test early.
struct AppVersionScope {
    explicit AppVersionScope(quint8 v) : old(CAppGlobalFunc::GetAppVersion()) { CAppGlobalFunc::SetAppVersion(v); }
    ~AppVersionScope() { CAppGlobalFunc::SetAppVersion(old); }
    quint8 old;
};

// Makes a catalog record with just the fields these tests need. The memset matters for the text
// too: strncpy copies at most size - 1 characters, so the last byte stays zero and ends the
// string. WrapSize 77 is there to be recognised in extValue.
tagMOD_CHAN_PARAM description(const char* type, char dir, qint32 code = 1001)
{
    tagMOD_CHAN_PARAM d;
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.Type, type, sizeof d.Type - 1);
    d.AdrType = quint16(dir);
    d.Id = code;
    d.WrapSize = 77;
    return d;
}

}  // namespace

TEST(PLCChannel, NamesAfterTheModule)
{
    vp::test::ProjectBuilder b;
    b.group("G", "VAR_GLOBAL M2_CH_3 : INT; M2_CH_1 : INT; END_VAR");
    ASSERT_TRUE(b.ok());
    CPLCChannel ch;
    // The arguments are channel, then module: 4 and 2 give M2_CH_4, which is free.
    ch.makeDefaultVarName(4, 2);
    EXPECT_EQ(ch.name, QStringLiteral("M2_CH_4"));
    // Taken: the counter replaces the channel number.
    b.station()->GetCrossTable().ClearFlaggedNames();
    // M2_CH_3 is taken, so the counter tries numbers from 1: M2_CH_1 is taken as well, M2_CH_2 is
    // free. M2_CH_0 would also be free, so the result shows that the count does not begin at 0.
    ch.makeDefaultVarName(3, 2);
    EXPECT_EQ(ch.name, QStringLiteral("M2_CH_2"));
    EXPECT_EQ(b.station()->GetCrossTable().FlaggedNames(), QStringList{"M2_CH_4"});  // the old name's users
    // Version 2 numbers from 0.
    {
        AppVersionScope v2(2);
        // The lower-case type and direction show that both are read without regard to case: "word"
        // becomes WORD and 'q' becomes 2. Just the name counts from 0 here; channelNo keeps the 3
        // it was given.
        tagMOD_CHAN_PARAM d = description("word", 'q', 1087);
        CPLCChannel two;
        ASSERT_TRUE(two.initFromConfig(&d, 3, 5));
        EXPECT_EQ(two.name, QStringLiteral("M5_CH_2"));
        EXPECT_EQ(two.typeName, QStringLiteral("WORD"));
        EXPECT_EQ(two.direction, 2);
        EXPECT_EQ(two.channelNo, 3);
        EXPECT_EQ(two.extValue, 77);
        EXPECT_TRUE(two.isSpecialChannel());
    }
    // Same code 1087 as above, but for a BOOL: the channel is not special, and the 77 of the
    // record is not taken over.
    tagMOD_CHAN_PARAM d = description("BOOL", 'I', 1087);
    CPLCChannel one;
    ASSERT_TRUE(one.initFromConfig(&d, 3, 5));
    EXPECT_EQ(one.name, QStringLiteral("M5_CH_3"));
    EXPECT_EQ(one.value, QStringLiteral("FALSE"));
    EXPECT_EQ(one.extValue, 0);
    EXPECT_FALSE(one.isSpecialChannel());
    EXPECT_FALSE(one.initFromConfig(nullptr, 1, 1));
    // No free name at all: a warning and "???".
    vp::test::ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("自动生成通道变量名失败，请自行修改！"), vp::ui::Ok);
    // With the limit at 1 the search has no number left to offer, since M2_CH_3 and M2_CH_1 are
    // both in the group.
    PLCChannelTestAccess::limit() = 1;
    CPLCChannel none;
    none.makeDefaultVarName(3, 2);
    // Put back before the checks, so that a failing ASSERT cannot leave the lowered limit to later
    // tests.
    PLCChannelTestAccess::limit() = 0xFFFFFFFFu;
    EXPECT_EQ(none.name, QStringLiteral("???"));
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("警告"));
}

TEST(PLCChannel, AddressesFromTheOffset)
{
    vp::test::ProjectBuilder b;
    struct Row {
        int direction;
        const char* type;
        int offset;
        const char* address;
    } rows[] = {{1, "BOOL", 21, "%IX2.5"}, {2, "WORD", 32, "%QW4"}, {1, "BYTE", 8, "%IB1"},  {2, "DINT", 64, "%QD8"},
                {1, "LREAL", 0, ""},       {3, "WORD", 0, ""},      {0, "BOOL", 0, ""}};
    for (const Row& r : rows) {
        CPLCChannel ch;
        ch.direction = r.direction;
        ch.typeName = QLatin1String(r.type);
        EXPECT_TRUE(ch.setBitOffset(r.offset));
        EXPECT_EQ(ch.address, QLatin1String(r.address)) << r.type;
        EXPECT_EQ(ch.bitOffset, r.offset);
    }
    // A move flags the users of the name and of the old address.
    CPLCChannel ch;
    ch.name = QStringLiteral("M1_CH_1");
    ch.direction = 1;
    ch.typeName = QStringLiteral("WORD");
    // The first placing gives %IW4 and is not what is tested, so the flagged names are cleared
    // before the move to 48 / 8 = 6.
    ch.setBitOffset(32);
    b.station()->GetCrossTable().ClearFlaggedNames();
    ch.setBitOffset(48);
    EXPECT_EQ(ch.address, QStringLiteral("%IW6"));
    EXPECT_EQ(b.station()->GetCrossTable().FlaggedNames(), (QStringList{"M1_CH_1", "%IW4"}));
    b.station()->GetCrossTable().ClearFlaggedNames();
    ch.setBitOffset(48);  // same place: nothing
    EXPECT_TRUE(b.station()->GetCrossTable().FlaggedNames().isEmpty());
    // The module classes' name of the same operation.
    EXPECT_TRUE(ch.UpdateAddressAndVar(64));
    EXPECT_EQ(ch.address, QStringLiteral("%IW8"));
    EXPECT_EQ(ch.bitOffset, 64);
}

TEST(PLCChannel, StreamItemsAndPoint)
{
    vp::test::ProjectBuilder b;
    CPLCChannel ch;
    ch.name = QStringLiteral("M1_CH_2");
    ch.typeCode = 1002;
    ch.channelNo = 2;
    ch.typeName = QStringLiteral("BOOL");
    ch.value = QStringLiteral("FALSE");
    ch.comment = QStringLiteral("急停");
    ch.direction = 1;
    // Comes after the type and the direction because the address is formed from them: bit 9 of a
    // BOOL input is %IX1.1.
    ch.setBitOffset(9);
    ch.gapBits = 3;
    ch.itemCount = 2;
    ch.items.reset(new _tagCCParam[2]);
    ch.items[0].ParamId = 500;
    const quint16 v = 0x1234;
    ch.items[0].setValue(&v, 2);
    ch.items[1].ParamId = 501;
    // The caller provides the room, one entry for each of the channel's items.
    _tagCCParam out[2];
    EXPECT_EQ(ch.FillDnLoadParamItems(out), 2 + 13 + 13);
    EXPECT_EQ(out[1].ItemNo, 2);
    EXPECT_EQ(out[0].ValueLength, 2u);
    EXPECT_NE(out[0].Value, ch.items[0].Value);  // a copy
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        ch.save(s);
    }
    CPLCChannel back;
    {
        QDataStream s(bytes);
        back.load(s);
        // Good status and end of data together show that load takes exactly the bytes that save
        // wrote, neither more nor fewer.
        EXPECT_EQ(s.status(), QDataStream::Ok);
        EXPECT_TRUE(s.atEnd());
    }
    EXPECT_EQ(back.address, QStringLiteral("%IX1.1"));
    EXPECT_EQ(back.gapBits, 3);
    EXPECT_EQ(back.comment, QStringLiteral("急停"));
    ASSERT_EQ(back.itemCount, 2);
    EXPECT_EQ(back.items[0].ValueLength, 2u);
    // Version 16 streams have no gap field.
    {
        QByteArray old;
        QDataStream w(&old, QIODevice::WriteOnly);
        // Written by hand in the order of the old form, ending with an item count of 0. A reader
        // that still expected the gap field would run past the end and spoil the status.
        w << ch.name << ch.typeCode << ch.channelNo << ch.typeName << ch.value << ch.comment << ch.address
          << ch.direction << ch.bitOffset << qint16(0);
        vp::SerializeVersionScope scope(16);
        QDataStream r(old);
        CPLCChannel legacy;
        legacy.load(r);
        EXPECT_EQ(r.status(), QDataStream::Ok);
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(legacy.gapBits, 0);
    }
    // Every cut stream reads without a crash.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        // Goes from an empty stream to one byte short of the whole. Nothing is compared: getting
        // through load and through the destructor of a half-filled channel is the test.
        QDataStream s(bytes.left(cut));
        CPLCChannel part;
        part.load(s);
    }
    // The point: made once, by name, with the channel's place.
    PhysicalPointMap points;
    EXPECT_TRUE(back.CreatePhysicalPoint(points, 12));
    CPhysicalPointDB* p = points.value(QStringLiteral("M1_CH_2"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_iModuleID, 12);
    EXPECT_EQ(p->GetOffset(), 9);  // a BOOL's offset in bits
    EXPECT_EQ(p->GetTypeID(), 12);
    EXPECT_TRUE(p->GetAccess());
    EXPECT_EQ(p->GetAddress(), QStringLiteral("%IX1.1"));
    back.comment = QStringLiteral("changed");
    // The call reports success for a name already in the map, but adds nothing and does not take
    // over the new comment.
    EXPECT_TRUE(back.CreatePhysicalPoint(points, 12));
    EXPECT_EQ(points.size(), 1);
    EXPECT_EQ(p->GetComment(), QStringLiteral("急停"));  // an existing point stays
    // The map holds plain pointers and the test frees the points itself. Clearing afterwards
    // matters twice: no dangling entries remain, and the next call has to make a new point instead
    // of keeping the old one with its old force setting.
    qDeleteAll(points);
    points.clear();

    // On the controllers that force, the point follows the target's force
    // support; without a target configuration, a fresh one's (forcing on).
    const quint16 cpu = CAppGlobalFunc::GetCPUType();
    CAppGlobalFunc::SetCPUType(2);
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    EXPECT_TRUE(back.CreatePhysicalPoint(points, 12));
    EXPECT_TRUE(points.value(QStringLiteral("M1_CH_2"))->GetNeedForce());
    qDeleteAll(points);
    points.clear();
    CTrgCfgInfo target;
    target.m_supportForce = 0;
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    EXPECT_TRUE(back.CreatePhysicalPoint(points, 12));
    EXPECT_FALSE(points.value(QStringLiteral("M1_CH_2"))->GetNeedForce());
    // The global pointer refers to a local object, so it is reset before that object goes out of
    // scope.
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    CAppGlobalFunc::SetCPUType(cpu);
    qDeleteAll(points);
}
