// Module description files (.AHC): module records with their parameter and
// channel definitions, CPU sub-module tables, gateways, the global settings
// and the basic index. Fixtures: fixtures/ahc, one edge case per key.

#include "CatalogRoot.h"

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A catalog root whose module folder holds the fixtures.
struct ModuleFolder : CatalogRoot {
    ModuleFolder()
    {
        for (const char* file : {"EDGE.AHC", "CPU-X.AHC", "CPU-U.AHC", "SEQ.AHC", "NR9.AHC", "SHORT.AHC"})
            copyFixture(QStringLiteral("ahc/") + QLatin1String(file),
                        QStringLiteral("Target/HardWare/PCBasedIO/") + QLatin1String(file));
    }
    QString file(const char* name) const { return hardware(QStringLiteral("PCBasedIO/") + QLatin1String(name)); }
};

}  // namespace

TEST(ModuleFiles, GeneralPartOfAModuleRecord)
{
    ModuleFolder folder;
    CModCFG cfg;
    EXPECT_TRUE(cfg.UpdateModCfgMap());
    ASSERT_EQ(cfg.ReadModInfo(folder.file("EDGE.AHC"), QStringLiteral("Module")), 1);
    EXPECT_FALSE(cfg.UpdateModCfgMap());
    const tagCFG_MOD_INFO* m = cfg.m_ModCfgMap.value(QStringLiteral("EDGE-MAIN"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(fieldText(m->Name, 260), QStringLiteral("EDGE-MAIN"));
    EXPECT_EQ(QByteArray(m->Descrip), QByteArray("D"));  // "@D@" through the string table (none here)
    EXPECT_EQ(m->DescripLen, 1u);
    EXPECT_EQ(m->Id, 0);  // negative
    EXPECT_EQ(fieldText(m->SymbolicNames, 33), QStringLiteral("SYM"));
    EXPECT_EQ(m->IdEditable, 1);   // "yes"
    EXPECT_EQ(m->AdrEditable, 0);  // "true" is no "Yes"
    EXPECT_EQ(m->Class, 2);        // "moduleclass"
    EXPECT_EQ(m->CreateBitChannels, 1);
    EXPECT_EQ(m->InputSize, 16);  // "0x10"
    EXPECT_EQ(m->OutputSize, 0);
    EXPECT_EQ(m->DiagnosisSize, 0);
    EXPECT_EQ(m->Module.Size, 4);
    EXPECT_EQ(m->Module.Consumption_Power5V, 120);
    EXPECT_EQ(m->Module.Consumption_Power24V, 0);
    EXPECT_EQ(m->Module.Source_Protocol, nullptr);  // only a gateway section has protocols

    // A module already known is left as it is.
    EXPECT_EQ(cfg.ReadModInfo(folder.file("EDGE.AHC"), QStringLiteral("Module")), 0);
    EXPECT_EQ(cfg.m_ModCfgMap.value(QStringLiteral("EDGE-MAIN")), m);
    // A section without a name, or a file the document cannot load, fails.
    EXPECT_EQ(cfg.ReadModInfo(folder.file("SEQ.AHC"), QStringLiteral("Module.B")), 2);
    EXPECT_EQ(cfg.ReadModInfo(folder.file("NONE.AHC"), QStringLiteral("Module")), 2);
}

TEST(ModuleFiles, ParameterDefinitions)
{
    ModuleFolder folder;
    CModCFG cfg;
    ASSERT_EQ(cfg.ReadModInfo(folder.file("EDGE.AHC"), QStringLiteral("Module")), 1);
    const tagCFG_MOD_INFO* m = cfg.m_ModCfgMap.value(QStringLiteral("EDGE-MAIN"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(describeParams(m->Params, m->ParamCount),
              (QStringList{
                  // a name marker and two sections, blanks around the second name
                  QStringLiteral("P:3,UNSIGNED8,c0,r1,0..10/5;4,UNSIGNED8,c1,r0,[Off=0 On=1]/1"),
                  // a section marker only; a String of 4 from a 7-character default
                  QStringLiteral(":5,CHAR,c2,r1,'ABCD'/4"),
                  // "symbolic" in lower case is no Symbolic: numbers are read
                  QStringLiteral("Lower:-1,UNSIGNED8,c0,r1,1..2/2"),
                  // type STRING in any case ends the section: Class 0, no values
                  QStringLiteral("StrType:6,string,c0,r0,0..0/0"),
                  QStringLiteral("Sym3:-1,,c1,r1,[A=1 B=-1]/3"),
                  QStringLiteral("SymNeg:-1,,c1,r1,[A=1]/1"),
                  // no Class: only the id and the type
                  QStringLiteral("NoClass:7,INT,c0,r0,0..0/0"),
                  QStringLiteral("Short:-1,,c2,r1,'AB'/4"),
                  // an empty symbol drops the symbol table
                  QStringLiteral("EmptySym:-1,,c1,r1,[]/0"),
              }));
    const tagCFG_PARAM_SECTION& str = m->Params[1].Sections[0];
    EXPECT_EQ(QByteArray(str.String.Text, 5), QByteArray("ABCD\0", 5));
    const tagCFG_PARAM_SECTION& shortStr = m->Params[7].Sections[0];
    EXPECT_EQ(QByteArray(shortStr.String.Text, 5), QByteArray("AB\0\0\0", 5));
    EXPECT_EQ(m->Params[0].Sections[1].defaultValue(), 1);
    EXPECT_EQ(m->Params[0].Sections[0].defaultValue(), 5);

    // Configured values shown by those definitions.
    const auto show = [&](int param, int section, const QByteArray& bytes) {
        _tagCCParam value;
        value.setValue(bytes.constData(), quint32(bytes.size()));
        return GetSymbolicString(m->Params[param], section, value);
    };
    EXPECT_EQ(show(0, 1, QByteArray(1, char(1))), QStringLiteral("On"));
    EXPECT_EQ(show(0, 0, QByteArray(1, char(7))), QStringLiteral("7"));
    EXPECT_EQ(show(1, 0, QByteArray("TAG1")), QStringLiteral("TAG1"));

    // Params 1 and 3 only (two keys): the second line is empty and the whole
    // list goes; a count key raises the count the same way.
    for (const char* section : {"Module.Gaps", "Module.CountKey"}) {
        ASSERT_EQ(cfg.ReadModInfo(folder.file("EDGE.AHC"), QLatin1String(section)), 1) << section;
    }
    const tagCFG_MOD_INFO* gaps = cfg.m_ModCfgMap.value(QStringLiteral("GAPS"));
    ASSERT_NE(gaps, nullptr);
    EXPECT_EQ(gaps->ParamCount, 0);
    EXPECT_EQ(gaps->Params, nullptr);
    EXPECT_EQ(gaps->ChannelCount, 0);
    EXPECT_EQ(gaps->Channels, nullptr);
    EXPECT_EQ(gaps->Class, 3);
    const tagCFG_MOD_INFO* countKey = cfg.m_ModCfgMap.value(QStringLiteral("COUNTKEY"));
    ASSERT_NE(countKey, nullptr);
    EXPECT_EQ(countKey->ParamCount, 0);
    EXPECT_EQ(countKey->Class, 0);  // "Module" is no class word
}

TEST(ModuleFiles, ChannelDefinitions)
{
    for (const int edition : {4, 2}) {
        ModuleFolder folder;
        CAppGlobalFunc::SetAppVersion(quint8(edition));
        CModCFG cfg;
        ASSERT_EQ(cfg.ReadModInfo(folder.file("EDGE.AHC"), QStringLiteral("Module")), 1);
        const tagCFG_MOD_INFO* m = cfg.m_ModCfgMap.value(QStringLiteral("EDGE-MAIN"));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->ChannelCount, 5);
        QStringList channels;
        for (int i = 0; i < m->ChannelCount; ++i) {
            const tagMOD_CHAN_PARAM& c = m->Channels[i];
            channels << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(fieldText(c.Name, 33), c.Comment ? QString::fromLatin1(c.Comment) : QStringLiteral("null"))
                            .arg(c.CommentLen)
                            .arg(c.Id)
                            .arg(c.AdrType ? QString(QChar(c.AdrType)) : QString())
                            .arg(fieldText(c.Type, 33), c.Class ? QString(QChar(c.Class)) : QString())
                            .arg(c.WrapSize)
                     + QLatin1Char('|') + describeParams(c.Params, c.ParamCount).join(QLatin1Char(';'));
        }
        // The wrap size is read in the motion edition only (a missing key reads -1 there).
        const QString w = edition == 2 ? QStringLiteral("-1") : QStringLiteral("0");
        EXPECT_EQ(channels,
                  (QStringList{
                      QStringLiteral("IN0|CMT|3|0|I|BOOL|D|%1|Filter:3,UNSIGNED8,c0,r1,0..10/5;"
                                     "Mode :4,UNSIGNED8,c1,r0,[Off=0 On=1]/1").arg(w),
                      // the name marker before the section marker: no name
                      QStringLiteral("|null|0|1|I|BOOL|D|%1|").arg(w),
                      // Id -1: the channel keeps nothing of its section; the comment keeps its commas
                      QStringLiteral("BAD|a,b,c|5|0||||0|"),
                      // an empty Id reads as 0; a parameter line without a name drops the list
                      QStringLiteral("E||0|0|Q|WORD|A|%1|").arg(w),
                      QStringLiteral("W|null|0|4|I|INT|A|%1|Range:4,UNSIGNED8,c1,r0,[Off=0 On=1]/1")
                          .arg(edition == 2 ? QStringLiteral("16") : QStringLiteral("0")),
                  }))
            << edition;
    }
}

TEST(ModuleFiles, ClassPartsCpuSubModulesAndGateways)
{
    ModuleFolder folder;
    CModCFG cfg;
    // Looked for in the caller's letter case, found in any.
    EXPECT_EQ(cfg.SearchModInfo(QStringLiteral("cpu-x")), 1);
    EXPECT_EQ(cfg.SearchModInfo(QStringLiteral("CPU-X")), 0);
    const tagCFG_MOD_INFO* cpu = cfg.m_ModCfgMap.value(QStringLiteral("CPU-X"));
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->Class, 1);
    EXPECT_EQ(cpu->Cpu.BackBoard_Load_Power5V, 2000);
    EXPECT_EQ(cpu->Cpu.BackBoard_Load_Power24V, 0);
    EXPECT_EQ(cpu->Cpu.BackBoard_Load_Power5V_NRX0375, 0x20);
    EXPECT_EQ(cpu->Cpu.BackBoard_Load_Power24V_NRX0375, 0);
    EXPECT_EQ(cpu->Cpu.PlatForm_Type, 3);
    ASSERT_EQ(cpu->Cpu.CpuParam.SubModCount, 4);
    QStringList subMods;
    for (int i = 0; i < cpu->Cpu.CpuParam.SubModCount; ++i)
        subMods << QStringLiteral("%1/%2").arg(cpu->Cpu.CpuParam.SubMods[i].Type).arg(cpu->Cpu.CpuParam.SubMods[i].Class);
    EXPECT_EQ(subMods, (QStringList{"1/3", "2/2", "0/0", "0/1"}));

    // Unquoted sub-module lines read as lists, that is as empty texts: no table.
    EXPECT_EQ(cfg.SearchModInfo(QStringLiteral("CPU-U")), 1);
    const tagCFG_MOD_INFO* unquoted = cfg.m_ModCfgMap.value(QStringLiteral("CPU-U"));
    ASSERT_NE(unquoted, nullptr);
    EXPECT_EQ(unquoted->Cpu.CpuParam.SubModCount, 0);
    EXPECT_EQ(unquoted->Cpu.CpuParam.SubMods, nullptr);

    // A module whose name contains the searched one is taken, under its own name.
    EXPECT_EQ(cfg.SearchModInfo(QStringLiteral("nr9")), 1);
    const tagCFG_MOD_INFO* plus = cfg.m_ModCfgMap.value(QStringLiteral("XNR9-PLUS"));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->Module.Consumption_Power5V, 55);
    EXPECT_EQ(plus->Module.Consumption_Power24V, 11);
    EXPECT_EQ(cfg.SearchModInfo(QStringLiteral("missing")), 2);
    QString section;
    QString name;
    EXPECT_FALSE(cfg.IsModExistInCFGFILE(QStringLiteral("OTHER"), section, folder.file("NR9.AHC"), name));
    EXPECT_EQ(name, QStringLiteral("XNR9-PLUS"));

    // Gateways: the protocol lists only in the section "Module.Ext_GATEWAY".
    ASSERT_EQ(cfg.GetAllModulesInfo(folder.file("EDGE.AHC")), 1);
    const tagCFG_MOD_INFO* gw = cfg.m_ModCfgMap.value(QStringLiteral("GW"));
    ASSERT_NE(gw, nullptr);
    ASSERT_NE(gw->Module.Source_Protocol, nullptr);
    EXPECT_EQ(*gw->Module.Source_Protocol, (QStringList{"ModbusTCP_Slave", "ModbusRTU_Slave"}));
    EXPECT_EQ(gw->Module.Purpose_Protocol, nullptr);
    const tagCFG_MOD_INFO* plain = cfg.m_ModCfgMap.value(QStringLiteral("PLAINGW"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Class, 3);
    EXPECT_EQ(plain->Module.Source_Protocol, nullptr);
    // A second reading of the file changes no record.
    EXPECT_EQ(cfg.GetAllModulesInfo(folder.file("EDGE.AHC")), 1);
    EXPECT_EQ(cfg.m_ModCfgMap.value(QStringLiteral("GW")), gw);
}

TEST(ModuleFiles, SectionsInSortedOrderAndGlobalSettings)
{
    ModuleFolder folder;
    CModCFG cfg;
    EXPECT_EQ(cfg.FillSectionList(folder.file("SEQ.AHC")),
              (QStringList{"GlobalSettings", "Module.A", "Module.B", "Module.C"}));
    // The section without a name stops the reading; the one before stays.
    EXPECT_EQ(cfg.GetAllModulesInfo(folder.file("SEQ.AHC")), 2);
    EXPECT_TRUE(cfg.m_ModCfgMap.contains(QStringLiteral("MODA")));
    EXPECT_FALSE(cfg.m_ModCfgMap.contains(QStringLiteral("MODC")));
    ASSERT_NE(cfg.m_pGlobalInfo, nullptr);
    EXPECT_EQ(cfg.m_pGlobalInfo->AddressMode, 0);  // "id" is no "Id"
    EXPECT_EQ(cfg.m_pGlobalInfo->StartDiagnosis, 0);
    EXPECT_EQ(cfg.GetAllModulesInfo(folder.file("NONE.AHC")), 3);

    for (const int edition : {4, 2}) {
        CAppGlobalFunc::SetAppVersion(quint8(edition));
        CModCFG global;
        ASSERT_EQ(global.GetAllModulesInfo(folder.file("CPU-X.AHC")), 1);
        ASSERT_NE(global.m_pGlobalInfo, nullptr);
        EXPECT_EQ(global.m_pGlobalInfo->AddressMode, 1);
        EXPECT_EQ(global.m_pGlobalInfo->StartInput, 0);
        EXPECT_EQ(global.m_pGlobalInfo->StartOutput, 16);
        EXPECT_EQ(global.m_pGlobalInfo->StartDiagnosis, edition == 2 ? 200 : 100);
    }
    // A negative diagnosis start for the motion edition does not replace the other one.
    CModCFG seq;
    seq.GetAllModulesInfo(folder.file("SEQ.AHC"));
    ASSERT_NE(seq.m_pGlobalInfo, nullptr);
    EXPECT_EQ(seq.m_pGlobalInfo->StartDiagnosis, 0);

    CAppGlobalFunc::SetAppVersion(4);
    folder.copyFixture(QStringLiteral("ahc/TRVHardCfg.AHC"), QStringLiteral("root/trvhardcfg.ahc"));
    CModCFG root;
    EXPECT_EQ(root.GetGlobalAndRootInfo(folder.path(QStringLiteral("root/"))), 1);
    ASSERT_NE(root.m_pGlobalInfo, nullptr);
    EXPECT_EQ(root.m_pGlobalInfo->StartInput, 8);
    EXPECT_TRUE(root.m_ModCfgMap.contains(QStringLiteral("ROOT")));
    EXPECT_EQ(root.GetGlobalAndRootInfo(folder.path(QStringLiteral("nowhere/"))), 3);
}

TEST(ModuleFiles, BasicIndexFromTheModuleFolder)
{
    ModuleFolder folder;
    CModCFG cfg;
    // The index reads the module folder of the description files.
    EXPECT_EQ(cfg.SearchModlBasicInfo(QStringLiteral("edge")), 1);
    const tagMOD_BASIC_INFO* main = cfg.m_ModBasicMap.value(QStringLiteral("EDGE-MAIN"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fieldText(main->Vendor_Name, 33), QStringLiteral("Maker"));
    EXPECT_EQ(fieldText(main->Model_Name, 33), QStringLiteral("EDGE"));
    EXPECT_EQ(fieldText(main->Revision, 33), QString());  // the blank line was the third one
    EXPECT_EQ(main->Class, 0);                       // class words compare with case here
    ASSERT_NE(cfg.m_ModBasicMap.value(QStringLiteral("GW")), nullptr);
    EXPECT_EQ(cfg.m_ModBasicMap.value(QStringLiteral("GW"))->Class, 3);
    EXPECT_EQ(cfg.m_ModBasicMap.value(QStringLiteral("PLAINGW"))->Class, 0);

    EXPECT_EQ(cfg.SearchModlBasicInfo(QStringLiteral("short")), 1);
    EXPECT_EQ(cfg.SearchModlBasicInfo(QStringLiteral("Short")), 0);
    EXPECT_EQ(fieldText(cfg.m_ModBasicMap.value(QStringLiteral("SHORT"))->Vendor_Name, 33), QString());
    EXPECT_EQ(cfg.ReadModBasicInfo(folder.file("SEQ.AHC")), 2);
    EXPECT_TRUE(cfg.m_ModBasicMap.contains(QStringLiteral("MODA")));
    // A file that cannot be read is a failure, not a success.
    EXPECT_EQ(cfg.ReadModBasicInfo(folder.file("NONE.AHC")), 0);
    EXPECT_EQ(cfg.SearchModlBasicInfo(QStringLiteral("none")), 2);
}

TEST(ModuleFiles, FreeingFunctions)
{
    CModCFG cfg;
    EXPECT_EQ(cfg.DeleteGeneralParam(nullptr), 0);
    EXPECT_EQ(cfg.DeleteCPUSepecParam(nullptr), 0);
    EXPECT_EQ(cfg.DeleteCPUSepecParam(new tagCPU_SUBMOD_INFO[2]()), 1);
    tagCFG_PARAM param = {};
    param.SectionCount = 2;
    param.Sections = new tagCFG_PARAM_SECTION[2]();
    param.Sections[0].Class = 1;
    param.Sections[0].Symbolic.SymbolCount = 1;
    param.Sections[0].Symbolic.Symbols = new tagPARAM_SYMBOL_ITEM[1]();
    param.Sections[1].Class = 2;
    param.Sections[1].String.Length = 3;
    param.Sections[1].String.Text = new char[4]();
    EXPECT_EQ(cfg.DeleteMODorCHParamInfo(param), 1);
    EXPECT_EQ(param.Sections, nullptr);
    EXPECT_EQ(param.SectionCount, 0u);
    CModCFG::DeleteMODorCHParamInfoEx(param);  // twice is harmless
}
