// The layout forwarders, the target flags and the small helpers.

#include <sharedinfo/CCFGInfo.h>
#include <sharedinfo/CGlobalFunc.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Layout.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <cmath>

using vp::test::ProjectBuilder;

TEST(LayoutForwarders, AnswerWhatTheLayoutAnswers)
{
    ProjectBuilder b;
    CTrgCfgInfo cfg;
    cfg.m_areaM = 256;
    cfg.m_areaI = 64;
    CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    b.type(QStringLiteral("TYPE Pt : STRUCT on : BIT; x : INT; a : ARRAY[0..3] OF BIT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT i : BOOL; p : Pt; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();

    EXPECT_EQ(CGlobalFunc::GetTypeSize(QStringLiteral("Pt")), 6);
    EXPECT_EQ(CGlobalFunc::GetTypeSize(QStringLiteral("STRING(20)")), 21);
    EXPECT_EQ(CGlobalFunc::GetTypeSize(QStringLiteral("Fb")), 8);
    EXPECT_EQ(CGlobalFunc::GetTypeSize(QStringLiteral("REF")), -1);
    EXPECT_EQ(CGlobalFunc::GetMemberOffset(QStringLiteral("Fb"), QStringLiteral("a.p.x")), 4);
    EXPECT_EQ(CGlobalFunc::GetMemberOffset(QStringLiteral("Fb"), QStringLiteral("fb1.p.on")), 16);    // bits
    EXPECT_EQ(CGlobalFunc::GetMemberOffset(QStringLiteral("Fb"), QStringLiteral("fb1.p.a[3]")), 51);  // bits
    EXPECT_EQ(CGlobalFunc::GetMemberOffset(QStringLiteral("Fb"), QStringLiteral("a.q")), -1);
    EXPECT_EQ(CGlobalFunc::GetDirMemberOffset(QStringLiteral("Pt"), QStringLiteral("x")), 2);
    EXPECT_EQ(CGlobalFunc::GetDirMemberOffset(QStringLiteral("Pt"), QStringLiteral("on")), 0);
    EXPECT_EQ(CGlobalFunc::GetDirMemberOffset(QStringLiteral("Pt"), QString()), -1);

    const vp::Layout& l = vp::Layout::current();
    const quint32 t = CGlobalFunc::GetDataAreaTotalSize();
    EXPECT_EQ(t, l.totalSize());
    EXPECT_EQ(CGlobalFunc::GetDirectVarOffset(vp::Area::M, 10), 26);
    EXPECT_EQ(CGlobalFunc::GetDirectVarOffset(vp::Area::M, 256), -1);
    EXPECT_EQ(CGlobalFunc::GetDirectVarOffset(vp::Area::I, 0), int(l.areaStart(vp::Area::I)));
    EXPECT_EQ(CGlobalFunc::GetDirectVarOffset(vp::Area::Memory, 0), -1);
    EXPECT_EQ(CGlobalFunc::GetVarForceFlagAddress(vp::Area::M, 10, false), 26 + t);
    EXPECT_EQ(CGlobalFunc::GetVarForceFlagAddress(vp::Area::M, 300, false), 0xFFFFFFFFu);

    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("Color"), QStringLiteral("green")), 5);
    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("color"), QStringLiteral("COLOR#Blue")), 6);
    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("Color"), QStringLiteral("Red")), 0);
    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("Color"), QStringLiteral("Pt#Red")), -1);
    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("Color"), QStringLiteral("Purple")), -1);
    EXPECT_EQ(CGlobalFunc::GetEnumIntValue(QStringLiteral("Nope"), QStringLiteral("Red")), -1);
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
}

TEST(TargetFlags, FollowTheTargetConfiguration)
{
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    const CTrgCfgInfo defaults;
    EXPECT_EQ(CCFGInfo::GetSupportLReal(), defaults.m_supportLReal);
    EXPECT_EQ(CCFGInfo::GetSupportForce(), defaults.m_supportForce);
    CTrgCfgInfo cfg;
    cfg.m_supportLReal = false;
    cfg.m_supportForce = 1;
    cfg.m_supportDirectForce = true;
    cfg.m_boxEN.insert(QStringLiteral("TON"), 1);
    cfg.m_boxEN.insert(QStringLiteral("MOVE"), 3);
    cfg.m_boxEN.insert(QStringLiteral("ODD"), 7);
    CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    EXPECT_FALSE(CCFGInfo::GetSupportLReal());
    EXPECT_EQ(CCFGInfo::GetSupportForce(), 1);
    EXPECT_TRUE(CCFGInfo::GetSupportDirectForce());
    EXPECT_EQ(CCFGInfo::GetBoxENFlag(QStringLiteral("ton")), 1);
    EXPECT_EQ(CCFGInfo::GetBoxENFlag(QStringLiteral(" MOVE ")), 3);
    EXPECT_EQ(CCFGInfo::GetBoxENFlag(QStringLiteral("ODD")), 0);  // not a known flag: show both
    EXPECT_EQ(CCFGInfo::GetBoxENFlag(QStringLiteral("ADD")), 0);
    cfg.m_supportForce = 2;
    EXPECT_EQ(CCFGInfo::GetSupportForce(), 2);
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
}

TEST(SmallHelpers, DecodeQStringAndRound)
{
    QStringList parts;
    EXPECT_TRUE(CGlobalFunc::DecodeQString(QStringLiteral("a::b:"), parts, QLatin1Char(':')));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_TRUE(CGlobalFunc::DecodeQString(QStringLiteral("abc"), parts, QLatin1Char(':')));
    EXPECT_EQ(parts, QStringList{QStringLiteral("abc")});
    EXPECT_FALSE(CGlobalFunc::DecodeQString(QString(), parts, QLatin1Char(':')));
    EXPECT_TRUE(parts.isEmpty());

    const struct {
        double in;
        int out;
    } rows[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-1.49, -1}, {-2.5, -3},
                {1e12, 2147483647}, {-1e12, -2147483647 - 1}, {std::nan(""), 0}};
    for (const auto& row : rows)
        EXPECT_EQ(CGlobalFunc::Round(row.in), row.out) << row.in;
}
