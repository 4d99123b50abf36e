// The workbench configuration file read while the main window is built.

#include "CEditorMainWin.h"
#include "WorkbenchTestSupport.h"

#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Resolved below the temporary installation, so what a test writes or removes here goes away with
// that installation.
QString iniPath(const vp::test::InstallFixture& install)
{
    return install.filePath(QStringLiteral("bin/VP_PLC_CombineLib.ini"));
}

// Constructing the window is what reads the configuration, so the file must be in its final state
// first: any earlier copy is removed, then the given bytes are written. A null `ini` means no file
// at all, while a pointer to empty bytes would ask for an empty file.
std::unique_ptr<CEditorMainWin> buildWithIni(vp::test::InstallFixture& install, const QByteArray* ini)
{
    QFile::remove(iniPath(install));
    if (ini)
        wbtest::writeFile(iniPath(install), *ini);
    return std::make_unique<CEditorMainWin>();
}

}  // namespace

TEST(CombineLibIni, MissingFileIsCreatedEmptyAndEveryDefaultApplies)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    // 7 differs from the default of 20, so the 20 expected below can only come from building the
    // window, not from a value that was already there.
    CAppGlobalFunc::SetMaxRedoUndoNum(7);
    auto w = buildWithIni(*install, nullptr);
    // The constructor leaves an empty file behind: the defaults are applied in memory and not
    // written back.
    EXPECT_TRUE(QFileInfo(iniPath(*install)).isFile());
    EXPECT_EQ(QFileInfo(iniPath(*install)).size(), 0);

    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 20);
    EXPECT_FALSE(CAppGlobalFunc::GetIsShowTZOption());
    EXPECT_FALSE(CAppGlobalFunc::GetWriteLog());
    EXPECT_FALSE(CAppGlobalFunc::GetToolMode());
    EXPECT_FALSE(CAppGlobalFunc::GetIsShowTZTool());
    EXPECT_FALSE(CAppGlobalFunc::GetIsShowQTWOption());
    EXPECT_FALSE(CAppGlobalFunc::GetQTWSupportVarForce());
    EXPECT_FALSE(CAppGlobalFunc::GetIsNewPrjOpen());

    // Two versions without descriptions share the empty key.
    EXPECT_EQ(w->CombineMap().keys(), QStringList{QString()});
    // The list keeps one entry per version, duplicates included, while the map folds equal
    // descriptions into one key. Two unnamed versions therefore give two list entries but a single
    // map key.
    EXPECT_EQ(w->CombineVersionList(), (QStringList{QString(), QString()}));
    // The key is a single space here, not the empty string that keys the version map, so looking
    // up QString() would miss this record.
    ASSERT_EQ(w->CpuSupportMap().keys(), QStringList{QStringLiteral(" ")});
    const QList<tagCpuSupportInfo*>* cpus = w->CpuSupportMap().value(QStringLiteral(" "));
    ASSERT_EQ(cpus->size(), 1);
    EXPECT_EQ(cpus->first()->cpuType, QStringLiteral(" "));
    EXPECT_EQ(cpus->first()->cpuId, 0);
    EXPECT_EQ(cpus->first()->writeRead, 0);
    EXPECT_EQ(cpus->first()->memoryOperate, 0);
    // Tools behave like versions: two unnamed ones share the empty key in the map but both stay in
    // the list. Their path defaults to a space, not to an empty text.
    EXPECT_EQ(w->TZToolsInfoMap().keys(), QStringList{QString()});
    EXPECT_EQ(w->TZToolsNameList(), (QStringList{QString(), QString()}));
    EXPECT_EQ(w->TZToolsInfoMap().value(QString())->pathAndName, QStringLiteral(" "));
    EXPECT_TRUE(w->IndustryInfoList().isEmpty());
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST(CombineLibIni, ValuesOfAFixtureFile)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    // The entries differ in how complete they are: descriptions 2 and 3 differ only in case,
    // version 2 names no CPU count, version 3 states a count of 0, and tool 1 lies beyond
    // ToolsNum=1.
    const QByteArray ini = R"([Setting]
IsShowTZOption=2
ArrayShowNum=300
IsWriteLog=1
IsToolMode=abc
IsShowTZTool=-1
IsShowQTWOption=2
IsQTWSupportVarForce=1
IsNewPrjOpen=1
ReDoUnDoNum=0

[COMBINELIBPath]
VP_PLC_Version_Num=3
VP_PLC_VersionDescribe1=V3.1.6B1
VP_PLC_VersionPath1=Target
VP_PLC_LibPath1=Library
VP_PLC_CFGTRGPath1=Target/Config/V3.1.6B1
VP_PLC_HardWarePath1=Target/HardWare
VP_TZ_SPPT_AXIS_ARR1=1
VP_PLC_SUPORT_CPU_NUM_Version1=2
Version1_CPU_TYPE1=XC-200
Version1_CPU_ID1=4097
Version1_CPU_SUPPORT_WRITE_READ1=-1
Version1_CPU_SUPPORT_ModbusTCP1=-1
Version1_CPU_SUPPORT_MEMORY_OPERATE1=0
Version1_CPU_TYPE2=XC-200B
Version1_CPU_ID2=4097
Version1_CPU_SUPPORT_WRITE_READ2=0
Version1_CPU_SUPPORT_MEMORY_OPERATE2=1
VP_PLC_VersionDescribe2=v9
VP_PLC_VersionPath2=first
VP_PLC_VersionDescribe3=V9
VP_PLC_VersionPath3=second
VP_PLC_SUPORT_CPU_NUM_Version3=0

[TZ_Tools]
ToolsNum=1
ToolPathAndName0=Tools/VPTools
ToolParameterTemplate0=1
ToolDisplayName0=61565
ToolPathAndName1=Tools/Other
ToolDisplayName1=61902

[PLATFORMINFO]
Industry_Num=2
Industry_Name1=通用
Industry_DefaultPlatIDLib1=257
Industry_Name2=运动
Industry_DefaultPlatVersion2=4
)";
    auto w = buildWithIni(*install, &ini);
    EXPECT_TRUE(ui.records().isEmpty());  // an undo depth of 0 is accepted silently
    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 0);
    EXPECT_TRUE(CAppGlobalFunc::GetIsShowTZOption());      // not 0
    EXPECT_FALSE(CAppGlobalFunc::GetIsShowQTWOption());    // only exactly 1
    EXPECT_TRUE(CAppGlobalFunc::GetQTWSupportVarForce());
    EXPECT_TRUE(CAppGlobalFunc::GetIsNewPrjOpen());
    EXPECT_TRUE(CAppGlobalFunc::GetWriteLog());
    EXPECT_FALSE(CAppGlobalFunc::GetToolMode());           // not a number: 0
    EXPECT_TRUE(CAppGlobalFunc::GetIsShowTZTool());        // -1 is not 0
    EXPECT_EQ(CAppGlobalFunc::GetArrayShowNum(), 300);

    EXPECT_EQ(w->CombineVersionList(),
              (QStringList{QStringLiteral("V3.1.6B1"), QStringLiteral("v9"), QStringLiteral("V9")}));
    ASSERT_TRUE(w->CombineMap().contains(QStringLiteral("V9")));
    // Under V9 the map must give the data of version 3 ("second"), not that of version 2
    // ("first"), whose description differs only in case.
    EXPECT_EQ(w->CombineMap().value(QStringLiteral("V9"))->versionPath, QStringLiteral("second"));
    EXPECT_EQ(w->CombineMap().value(QStringLiteral("V9"))->description, QStringLiteral("V9"));
    const tagCombineLibInfo* v1 = w->CombineMap().value(QStringLiteral("V3.1.6B1"));
    ASSERT_NE(v1, nullptr);
    EXPECT_TRUE(v1->axisArray);
    EXPECT_FALSE(v1->noDiv10);
    EXPECT_EQ(v1->cfgTrgPath, QStringLiteral("Target/Config/V3.1.6B1"));

    const QList<tagCpuSupportInfo*>* cpus = w->CpuSupportMap().value(QStringLiteral("V3.1.6B1"));
    ASSERT_NE(cpus, nullptr);
    ASSERT_EQ(cpus->size(), 2);
    EXPECT_EQ(cpus->at(0)->cpuId, 4097);
    EXPECT_EQ(cpus->at(0)->writeRead, 1);  // -1 counts for the write-read flag
    EXPECT_EQ(cpus->at(0)->modbusTcp, 0);  // but not for the others
    // A stated count of 0 still creates an entry for the version, with an empty list in it, so the
    // value can be dereferenced.
    EXPECT_TRUE(w->CpuSupportMap().value(QStringLiteral("V9"))->isEmpty());

    // Capability queries: the last CPU record of the platform decides.
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("v3.1.6b1"));
    CAppGlobalFunc::SetPlatForm(4097);
    // Both CPU records of this version have the ID 4097. The first sets write-read only, the
    // second memory operation only; as the last one decides, just one of the three queries is
    // true. The version was set in lower case, so the match with V3.1.6B1 ignores case.
    EXPECT_TRUE(w->IsCpuCapable(1));
    EXPECT_FALSE(w->IsCpuCapable(2));
    EXPECT_FALSE(w->IsCpuCapable(3));
    CAppGlobalFunc::SetPlatForm(1);
    // 1 is the ID of no CPU record, so the answer is false although the version is known. The
    // version V0 below is the opposite case: a known ID under an unknown version.
    EXPECT_FALSE(w->IsCpuCapable(1));
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("V0"));
    CAppGlobalFunc::SetPlatForm(4097);
    EXPECT_FALSE(w->IsCpuCapable(1));
    EXPECT_FALSE(w->IsCpuCapable(2));

    // Only tool 0 of one.
    EXPECT_EQ(w->TZToolsNameList(), QStringList{QStringLiteral("控制器操作")});
    const tagToolInfo* tool = w->TZToolsInfoMap().value(QStringLiteral("控制器操作"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->pathAndName, QStringLiteral("Tools/VPTools"));
    EXPECT_TRUE(tool->parameterTemplate);

    // Industries are numbered from 1 in the file, so Industry_Name1 is at index 0; tools are
    // numbered from 0.
    ASSERT_EQ(w->IndustryInfoList().size(), 2);
    EXPECT_EQ(w->IndustryInfoList().at(0)->name, QStringLiteral("通用"));
    EXPECT_EQ(w->IndustryInfoList().at(0)->defaultTrgLibId, 257);
    EXPECT_EQ(w->IndustryInfoList().at(1)->defaultVersion, 4);
    // These settings are static and outlive the window, so they are cleared for the tests that
    // follow in the same process.
    CAppGlobalFunc::SetSoftWareVersionDescribe(QString());
    CAppGlobalFunc::SetPlatForm(0);
}

TEST(CombineLibIni, NegativeUndoDepthIsRefusedWithAMessage)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    // Must be queued before the window is built, because the message appears during construction.
    ui.expectMessage(QStringLiteral("撤销恢复次数不合法，取默认值20次"), vp::ui::Ok);
    const QByteArray ini = "[Setting]\nReDoUnDoNum=-1\n";
    auto w = buildWithIni(*install, &ini);
    // The limit lies between 0, which the fixture file above gets accepted, and -1, which falls
    // back to 20.
    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 20);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
}

TEST(CombineLibIni, FileThatCannotBeOpenedReadsNothing)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    QFile::remove(iniPath(*install));
    // mkpath fails where a plain file of that name exists, hence the removal first. A folder
    // cannot be opened as a file even by a user whom file permissions would not stop.
    ASSERT_TRUE(QDir().mkpath(iniPath(*install)));  // a folder in the file's place
    CAppGlobalFunc::SetMaxRedoUndoNum(7);
    CEditorMainWin w;
    // A file that cannot be opened leaves the old depth of 7 alone, whereas a missing file resets
    // it to 20.
    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 7);
    EXPECT_TRUE(w.CombineMap().isEmpty());
    EXPECT_TRUE(w.CpuSupportMap().isEmpty());
    EXPECT_TRUE(w.TZToolsNameList().isEmpty());
    EXPECT_FALSE(w.ReadCombineLibIni());
    CAppGlobalFunc::SetMaxRedoUndoNum(20);
}

TEST(CombineLibIni, TargetConfigurationReloadChoosesTheArialFont)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    CEditorMainWin w;
    w.InitialContainer();
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("V3.1.6B1"));
    CAppGlobalFunc::SetMainControlName(QStringLiteral("XC-200"));
    // The result is false although the font is set all the same, so false does not mean that
    // nothing was changed.
    EXPECT_FALSE(w.ReadCfgFile());
    const tagFont font = CAppGlobalFunc::GetViewFont();
    EXPECT_EQ(font.face, QStringLiteral("arial"));
    EXPECT_EQ(font.size, 12);  // at scale 1
    EXPECT_EQ(font.weight, 700);
    // The size follows the screen scale, rounded: 12 at 1.25 gives 15.
    const QByteArray scale = qgetenv("VP_SCREEN_SCALE");
    qputenv("VP_SCREEN_SCALE", "1.25");
    w.ReadCfgFile();
    EXPECT_EQ(CAppGlobalFunc::GetViewFont().size, 15);
    // 12 * 1.1 = 13.2, which rounds to 13.
    qputenv("VP_SCREEN_SCALE", "1.1");
    w.ReadCfgFile();
    EXPECT_EQ(CAppGlobalFunc::GetViewFont().size, 13);
    qputenv("VP_SCREEN_SCALE", scale);

    // Without a target file: Arial 15, 400.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NOSUCH"));
    w.ReadCfgFile();
    // The size cannot tell this fallback from the target's font, which also came to 15 at scale
    // 1.25; the capital A and the weight of 400 instead of 700 do.
    EXPECT_EQ(CAppGlobalFunc::GetViewFont().face, QStringLiteral("Arial"));
    EXPECT_EQ(CAppGlobalFunc::GetViewFont().size, 15);
    EXPECT_EQ(CAppGlobalFunc::GetViewFont().weight, 400);
    CAppGlobalFunc::SetSoftWareVersionDescribe(QString());
    CAppGlobalFunc::SetMainControlName(QString());
}
