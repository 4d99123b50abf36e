// The installation's diagnosis configuration, the OPC UA helpers of the
// application functions and the OPC UA type test.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CStation.h>

#include <common/OpcuaType.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

#include <base/Paths.h>


#include <gtest/gtest.h>

namespace {

// Checks how CDiagnoseCfg reads its XML, looks records up and refuses bad texts, then which
// variable types can be published over OPC UA and how names are sent there. CDiagnoseCfg is a
// single shared instance, so a guard object releases it at the start and at the end of each test
// that uses it, and no records pass from one test to the next. After that a test either loads its
// own text or lets the instance read the fixture's installed file.
struct ConfigReset {
    ConfigReset() { CDiagnoseCfg::ReleaseInstance(); }
    ~ConfigReset() { CDiagnoseCfg::ReleaseInstance(); }
};

// Spellings and gaps are part of the test data: a key and a type in lower case, a module without
// version or variables, and variables without comment or init.
const char kGood[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DiagnoseCfg>
  <Module key="nx765" name="NX765Diag" version="2.1" area="5" size="4" base="0" end="1000" partner="0">
    <Var name="NX765_%1_A_Local" type="bool" comment="本机 %1" init="FALSE" bits="1"/>
    <Var name="NX765_%1_W_Local" type="WORD" comment="" init="0" bits="16"/>
  </Module>
  <Module key="NoDiag" name="" area="255"/>
  <Module key="OtherDP" name="DPDiag" area="5" size="1" base="0" end="16384">
    <Var name="DP_%1_S" type="BYTE" bits="8"/>
  </Module>
</DiagnoseCfg>)";

}  // namespace

TEST(DiagnoseCfg, ReadsRecordsByKeyInAnyCase)
{
    ConfigReset reset;
    CDiagnoseCfg* cfg = CDiagnoseCfg::getInstance();
    QString why;
    ASSERT_TRUE(cfg->loadFromXml(kGood, &why)) << why.toStdString();
    EXPECT_EQ(cfg->count(), 3);
    const DIAGNOSEMODULE* r = cfg->getDiagnoseCfg(QStringLiteral("NX765"));
    ASSERT_NE(r, nullptr);
    // Compares pointers, not contents: blanks around the key and its case must lead to the very
    // same record.
    EXPECT_EQ(r, cfg->getDiagnoseCfg(QStringLiteral(" Nx765 ")));
    EXPECT_EQ(r->m_strVersion, QStringLiteral("2.1"));
    EXPECT_EQ(r->m_strName, QStringLiteral("NX765Diag"));
    EXPECT_EQ(r->m_byArea, 5);
    EXPECT_EQ(r->m_iSize, 4);
    EXPECT_EQ(r->m_iEndOffset, 1000);
    EXPECT_EQ(r->m_byPartnerFlag, 0);
    ASSERT_EQ(r->m_listVars.size(), 2);
    // The file says bool; type names are stored in capitals, while the comment keeps its %1
    // placeholder.
    EXPECT_EQ(r->m_listVars[0]->m_strTypeName, QStringLiteral("BOOL"));
    EXPECT_EQ(r->m_listVars[0]->m_strComment, QStringLiteral("本机 %1"));
    EXPECT_EQ(r->m_listVars[1]->m_iBitSize, 16);
    // A module with an empty name is still a record and must not be confused with an unknown key,
    // which gives null. Its missing version reads as 0.0.
    const DIAGNOSEMODULE* none = cfg->getDiagnoseCfg(QStringLiteral("NODIAG"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_byArea, 255);
    EXPECT_EQ(none->m_strVersion, QStringLiteral("0.0"));
    EXPECT_EQ(cfg->getDiagnoseCfg(QStringLiteral("NX766")), nullptr);
    // Another maker's slave: the template with its name and length.
    const DIAGNOSEMODULE* dp = cfg->getOtherDPDiagnoseCfg(QStringLiteral("ABC_0815"), 12);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->m_strName, QStringLiteral("ABC_0815"));
    EXPECT_EQ(dp->m_iSize, 12);
    EXPECT_EQ(dp->m_listVars.size(), 1);
    // The same name in another case, with the same length, returns the same object, so the
    // filled-in record is kept and not built anew for each call.
    EXPECT_EQ(dp, cfg->getOtherDPDiagnoseCfg(QStringLiteral("abc_0815"), 12));
    // A length of 0 gives null, even though this name was answered just before with length 12.
    EXPECT_EQ(cfg->getOtherDPDiagnoseCfg(QStringLiteral("ABC_0815"), 0), nullptr);
}

TEST(DiagnoseCfg, RefusedTextsSayWhyAndKeepWhatWasRead)
{
    ConfigReset reset;
    CDiagnoseCfg* cfg = CDiagnoseCfg::getInstance();
    ASSERT_TRUE(cfg->loadFromXml(kGood));
    // Broken XML or a wrong root element refuses the whole text. In a well-formed text a bad
    // module is left out, also when only one of its variables is bad, and unknown elements are
    // skipped. The keys A and a are one key, so that row counts 1 and not 2.
    struct Row {
        const char* xml;
        bool accepted;
        int count;  // records after an accepted text
    } rows[] = {
        {"", false, 0},
        {"not xml at all", false, 0},
        {"<Other/>", false, 0},
        {"<DiagnoseCfg><Module key=\"A\" area=\"5\"", false, 0},
        {"<DiagnoseCfg><Module key=\"A\" area=\"5\"></Var></DiagnoseCfg>", false, 0},
        {"\xff\xfe<", false, 0},
        {"<DiagnoseCfg/>", true, 0},
        {"<DiagnoseCfg><Module area=\"5\"/></DiagnoseCfg>", true, 0},                        // no key
        {"<DiagnoseCfg><Module key=\"A\" area=\"x\"/></DiagnoseCfg>", true, 0},              // not a number
        {"<DiagnoseCfg><Module key=\"A\" area=\"256\"/></DiagnoseCfg>", true, 0},            // out of range
        {"<DiagnoseCfg><Module key=\"A\" size=\"99999999999\"/></DiagnoseCfg>", true, 0},    // out of range
        {"<DiagnoseCfg><Module key=\"A\"><Var type=\"BOOL\"/></Module></DiagnoseCfg>", true, 0},  // no name
        {"<DiagnoseCfg><Module key=\"A\"><Var name=\"v\" type=\"BOOL\" bits=\"-1\"/></Module></DiagnoseCfg>", true, 0},
        {"<DiagnoseCfg><Junk/><Module key=\"A\"><Junk/></Module><Module key=\"B\"/></DiagnoseCfg>", true, 2},
        {"<DiagnoseCfg><Module key=\"A\" size=\"1\"/><Module key=\"a\" size=\"2\"/></DiagnoseCfg>", true, 1},
    };
    for (const Row& row : rows) {
        // Each row starts again from the three good records. A refused text must then leave 3,
        // while an accepted one replaces them: the empty root element takes the count from 3 to 0.
        ASSERT_TRUE(cfg->loadFromXml(kGood));
        QString why;
        const bool ok = cfg->loadFromXml(QByteArray(row.xml), &why);
        EXPECT_EQ(ok, row.accepted) << row.xml;
        if (!ok) {
            EXPECT_FALSE(why.isEmpty()) << row.xml;
            EXPECT_EQ(cfg->count(), 3) << row.xml;  // the earlier configuration stays
        } else {
            EXPECT_EQ(cfg->count(), row.count) << row.xml;
        }
    }
    ASSERT_TRUE(cfg->loadFromXml("<DiagnoseCfg><Module key=\"A\" size=\"1\"/><Module key=\"a\" size=\"2\"/></DiagnoseCfg>"));
    EXPECT_EQ(cfg->getDiagnoseCfg(QStringLiteral("A"))->m_iSize, 2);  // the later entry of a key holds
}

TEST(DiagnoseCfg, TheShippedFileHasTheSampleModels)
{
    vp::test::InstallFixture install;
    ASSERT_TRUE(install.addSampleCatalog());
    // Created after the catalog is in place, so the next getInstance() starts afresh and finds the
    // sample file. Locals are destroyed in reverse order, so the instance is also released before
    // the fixture goes away.
    ConfigReset reset;
    EXPECT_EQ(CDiagnoseCfg::configFile(), install.root() + QStringLiteral("/Target/HardWare/DiagnoseCfg.xml"));
    CDiagnoseCfg* cfg = CDiagnoseCfg::getInstance();
    for (const char* key : {"NX765", "NX776", "NX776C", "NX771C", "BQ-656", "NX794C", "NX776C_ModbusTCP_Master",
                            "NX776C_DP_Master", "ModbusTCP_Master", "CANopenSlave", "OtherDP"}) {
        const DIAGNOSEMODULE* r = cfg->getDiagnoseCfg(QLatin1String(key));
        // Ends the test at a missing key, since the lines below dereference the record.
        ASSERT_NE(r, nullptr) << key;
        EXPECT_FALSE(r->m_strName.isEmpty()) << key;
        EXPECT_EQ(r->m_byArea, 5) << key;
        int bits = 0;
        for (const DIAGNOSEVARIABLE* v : r->m_listVars)
            bits += v->m_iBitSize;
        // The size is in bytes and the variables count in bits: a block of size 4 has room for 32
        // bits.
        EXPECT_LE(bits, r->m_iSize * 8) << key;  // every item fits the block
        EXPECT_GT(bits, 0) << key;
    }
    EXPECT_EQ(cfg->getDiagnoseCfg(QStringLiteral("NX776"))->m_byPartnerFlag, 1);  // the redundant controller
}

TEST(OpcuaHelpers, TypesListsAndCertificateFolder)
{
    struct Row {
        qint8 typeId;
        bool publishable;
    } rows[] = {{0, true},   {1, true},   {6, true},   {7, true},   {8, false},  {9, false},
                {10, true},  {12, true},  {13, false}, {14, true},  {20, true},  {21, false},
                {22, true},  {23, false}, {26, false}, {27, true},  {29, true},  {30, false},
                {37, false}, {-1, false}};
    for (const Row& row : rows) {
        // The type text is the same X in every row, so only the type id can decide the result.
        CBaseDB var(QStringLiteral("V"), QStringLiteral("X"), row.typeId);
        EXPECT_EQ(isOpcuaType(&var), row.publishable) << int(row.typeId);
    }
    EXPECT_FALSE(isOpcuaType(nullptr));

    vp::test::InstallFixture install;
    EXPECT_EQ(CAppGlobalFunc::GetOPCUACertPath(), install.root() + QStringLiteral("/Target/HardWare/OPCUA/Certificate/"));

    vp::test::ProjectBuilder b;
    EXPECT_TRUE(CAppGlobalFunc::GetOPCUANameList().isEmpty());  // no hardware, no server
    QList<QList<QString>> sent;
    // Without a receiver object Qt calls the lambda directly during the emit, so sent can be
    // checked right after each call.
    QObject::connect(b.station(), &CStation::NotifySendVarToOpcua, [&](QList<QString> e) { sent << e; });
    // An empty list must not raise the signal at all, while the call below with one entry must
    // raise it exactly once.
    CAppGlobalFunc::SendVarToOpcua({});
    EXPECT_TRUE(sent.isEmpty());
    CAppGlobalFunc::SendVarToOpcua({QStringLiteral("VP_D_NX765_3,A")});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), QList<QString>{QStringLiteral("VP_D_NX765_3,A")});
}
