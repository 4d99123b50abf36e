// The benchmark's file reads completely: every module with its identifiers,
// its parameter bytes (constant and references written in) and its decoded
// configuration. CI runs this once.
#include "GsdBenchFile.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/InstallFixture.h>

#include <gtest/gtest.h>

TEST(HwCatalogBenchSmoke, TheLargeGsdFileReadsCompletely)
{
    vp::test::InstallFixture install;
    ASSERT_TRUE(install.isValid());
    CAppGlobalFunc::SetHWFileDir(QString());
    ASSERT_TRUE(gsdbench::writeGsdFile(QStringLiteral("BIGSLAVE.GSD"), gsdbench::buildGsdText()));
    QHWCatalogContainer container;
    const tagDP_DEVICE_PARAM* r = container.m_pGsd->GetGsdFilePara(QStringLiteral("BIGSLAVE.GSD"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Ident_Number, 0x7A11);
    ASSERT_EQ(r->ModuleNum, gsdbench::kModules);
    EXPECT_EQ(r->PrmTextNum, 4);
    EXPECT_EQ(r->ExtUserPrmDataNum, 4);
    ASSERT_EQ(r->User_Prm_Data_Len, 6u);
    // Bit 0 and bits 4-6 (3) in byte 0, 2 in byte 1, 0x1234 in bytes 2-3.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r->User_Prm_Data), 6).toHex(), QByteArray("310212340000"));
    const tagDP_MODULE_CFG* cfg = container.m_GsdModuleMap.value(QStringLiteral("BIGSLAVE.GSD"));
    ASSERT_NE(cfg, nullptr);
    ASSERT_EQ(cfg->ModuleNum, gsdbench::kModules);
    for (int m = 0; m < gsdbench::kModules; ++m) {
        const tagMODULE& module = r->Modules[m];
        ASSERT_EQ(module.PrmLen, 4u) << m;
        // Constant 0x01, bits 4-6 = 3 in byte 0, 2 in byte 1, 0x1234 at 2-3.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(module.PrmData), 4).toHex(), QByteArray("31021234")) << m;
        EXPECT_EQ(module.RefNum, 3) << m;
        EXPECT_TRUE(cfg->CfgInfos[m].Items && !cfg->CfgInfos[m].Items->isEmpty()) << m;
    }
}
