// The catalog container: channel layouts of the DP models, module and power
// look-ups, Modbus and GSD devices by name; the shipped DP models against
// their GSD files, and a public GSD file of another maker.

#include "CatalogRoot.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

namespace {

struct ContainerRoot : CatalogRoot {
    ContainerRoot() { QHWCatalogContainer::ReleaseInstance(); }
    ~ContainerRoot() { QHWCatalogContainer::ReleaseInstance(); }
    void channels(const QByteArray& ini) const { write(QStringLiteral("Target/HardWare/ModuleChannel.ini"), ini); }
};

QString text(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

QString describe(const tagModInfo* m)
{
    if (!m)
        return QStringLiteral("null");
    QStringList children;
    for (int j = 0; j < m->ChildModNum; ++j)
        children << QStringLiteral("%1/%2").arg(m->ChildMod[j]).arg(m->ChildModChNum[j]);
    QStringList channels;
    for (int k = 0; m->Channels && k < m->ChannelNum; ++k)
        channels << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(text(m->Channels[k].Name, 33))
                        .arg(m->Channels[k].DataType)
                        .arg(m->Channels[k].IOType)
                        .arg(m->Channels[k].ByteOffset)
                        .arg(m->Channels[k].BitOffset);
    return QStringLiteral("%1 %2 [%3] %4:%5")
        .arg(text(m->Name, 33), text(m->GsdName, 33), children.join(QLatin1Char(' ')))
        .arg(m->ChannelNum)
        .arg(channels.join(QLatin1Char(' ')));
}

}  // namespace

TEST(CatalogContainer, ChannelFileEdgeCases)
{
    {
        ContainerRoot root;  // no file
        QHWCatalogContainer c;
        EXPECT_TRUE(c.m_ModChannelMap.isEmpty());
        EXPECT_EQ(c.ReadModChannelInfoToMap(), 1);
    }
    for (const char* count : {"", "Count=0\n", "Count=-2\n"}) {
        ContainerRoot root;
        root.channels(QByteArray("[Common1]\n") + count + "[Mod1]\nName=A\nGsdName=A.GSD\nChannelNum=0\nChildModNum=0\n");
        QHWCatalogContainer c;
        EXPECT_EQ(c.ReadModChannelInfoToMap(), 0) << count;
        EXPECT_TRUE(c.m_ModChannelMap.isEmpty()) << count;
    }
    ContainerRoot root;
    root.channels("[Common1]\nCount=9\n"
                  "[Mod1]\nName=Dp1\nGsdName=DP1.GSD\nChannelNum=2\nChildModNum=2\nChildMod1=1\nChildModChNum1=2\n"
                  "ChildMod2=3\nChildMod3=9\nCh1=DI0|0|1|0|0\nCh2=AI0|4|1|2|0\nCh3=XX|0|1|0|0\n"
                  "[Mod2]\nName=\nGsdName=X.GSD\nChannelNum=0\nChildModNum=0\n"
                  "[Mod3]\nName=NoGsd\nChannelNum=0\nChildModNum=0\n"
                  "[Mod4]\nName=NegCh\nGsdName=N.GSD\nChannelNum=-1\nChildModNum=0\n"
                  "[Mod5]\nName=BadCh\nGsdName=B.GSD\nChannelNum=1\nChildModNum=0\nCh1=A|0|1|0\n"
                  "[Mod6]\nName=NegChild\nGsdName=C.GSD\nChannelNum=0\nChildModNum=1\nChildMod1=-1\n"
                  "[Mod7]\nName=Empty\nGsdName=E.GSD\nChannelNum=0\nChildModNum=0\n"
                  "[Mod8]\nName=twice\nGsdName=T1.GSD\nChannelNum=0\nChildModNum=0\n"
                  "[Mod9]\nName=TWICE\nGsdName=T2.GSD\nChannelNum=0\nChildModNum=0\n");
    QHWCatalogContainer c;
    EXPECT_EQ(c.m_ModChannelMap.keys(), (QStringList{"DP1", "EMPTY", "TWICE"}));
    // Lower case finds it; the record keeps the file's case; children and
    // channels only up to their counts; a missing child count is 0.
    EXPECT_EQ(describe(c.GetModChannelInfo(QStringLiteral("dp1"))),
              QStringLiteral("Dp1 DP1.GSD [1/2 3/0] 2:DI0|0|1|0|0 AI0|4|1|2|0"));
    const tagModInfo* empty = c.GetModChannelInfo(QStringLiteral("Empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Channels, nullptr);
    EXPECT_EQ(text(c.GetModChannelInfo(QStringLiteral("twice"))->GsdName, 33), QStringLiteral("T2.GSD"));
    EXPECT_EQ(c.GetModChannelInfo(QStringLiteral("BadCh")), nullptr);

    // ReadChannelValue: null record, no channels.
    tagModInfo* none = nullptr;
    EXPECT_EQ(c.ReadChannelValue(root.hardware(QStringLiteral("ModuleChannel.ini")), QStringLiteral("Mod1"), none), 1);
    tagModInfo zero;
    tagModInfo* zp = &zero;
    EXPECT_EQ(c.ReadChannelValue(root.hardware(QStringLiteral("ModuleChannel.ini")), QStringLiteral("Mod1"), zp), 2);
}

TEST(CatalogContainer, ModulesAndPowerByClass)
{
    ContainerRoot root;
    root.addSampleCatalog();
    root.copyFixture(QStringLiteral("ahc/CPU-X.AHC"), QStringLiteral("Target/HardWare/PCBasedIO/CPU-X.AHC"));
    QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
    EXPECT_EQ(c, QHWCatalogContainer::getInstance());
    EXPECT_EQ(c->LookUpPLCInfo(QStringLiteral("CPU-X")), nullptr);  // reads no file
    ASSERT_TRUE(c->GetPLCInfo(QStringLiteral("CPU-X")));
    EXPECT_EQ(c->LookUpPLCInfo(QStringLiteral("cpu-x")), c->GetPLCInfo(QStringLiteral("CPU-X")));
    unsigned v = 99;
    c->FindPLCModPowConsum5V(QStringLiteral("CPU-X"), v);
    EXPECT_EQ(v, 2000u);  // a CPU's backplane load
    c->FindPLCModPowConsum24V(QStringLiteral("CPU-X"), v);
    EXPECT_EQ(v, 0u);
    c->FindPLCModPowConsum5V(QStringLiteral("bq-066"), v);
    EXPECT_EQ(v, 70u);  // an expansion module's consumption
    v = 99;
    c->FindPLCModPowConsum24V(QStringLiteral("BQ-066"), v);
    EXPECT_EQ(v, 0u);
    v = 99;
    c->FindPLCModPowConsum5V(QStringLiteral("NO-SUCH"), v);
    EXPECT_EQ(v, 0u);
    v = 99;
    c->FindPLCModPowConsum24V(QStringLiteral("NO-SUCH"), v);
    EXPECT_EQ(v, 0u);
}

TEST(CatalogContainer, ModbusAndGsdByName)
{
    ContainerRoot root;
    root.write(QStringLiteral("Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini"),
               "[General1]\nName=Dev\nVersion=tcp\nStationType=0\n");
    root.write(QStringLiteral("Target/HardWare/PCBasedIO/Slave7.gsd"),
               "#Profibus_DP\nModel_Name=\"S7\"\nStation_Type=0\nDPV1_Slave=1\n");
    QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
    EXPECT_EQ(c->GetModbusData(QStringLiteral("Dev")), nullptr);  // not filled yet
    c->m_ModbusInfo.FillModbusInfoToMap();
    EXPECT_TRUE(c->GetModbusData(QStringLiteral("  Dev ")));
    EXPECT_EQ(c->GetModbusData(QStringLiteral("dev")), nullptr);
    EXPECT_EQ(c->GetModbusData(QString()), nullptr);

    EXPECT_EQ(c->GetGSDNameByModuleName(QStringLiteral("slave7")), QString());
    EXPECT_FALSE(c->IsDefinedInGSDFileForModuleType(QStringLiteral("SLAVE7.GSD"), QStringLiteral("DPV1_Slave")));
    tagDP_DEVICE_PARAM* r = c->GetGSDData(QStringLiteral("slave7.gsd"));
    ASSERT_TRUE(r);
    EXPECT_EQ(c->GetGSDData(QStringLiteral("SLAVE7.GSD")), r);  // parsed once
    EXPECT_EQ(c->GetGSDNameByModuleName(QStringLiteral("slave7")), QStringLiteral("SLAVE7.GSD"));
    EXPECT_TRUE(c->IsDefinedInGSDFileForModuleType(QStringLiteral("SLAVE7.GSD"), QStringLiteral("DPV1_Slave")));
    EXPECT_FALSE(c->IsDefinedInGSDFileForModuleType(QStringLiteral("SLAVE7.GSD"), QStringLiteral("Fail_Safe")));
    EXPECT_EQ(c->GetGSDData(QStringLiteral("none.gsd")), nullptr);

    c->ClearGSDMap();
    EXPECT_EQ(r->DPV1_Slave, 1);  // still readable
    EXPECT_EQ(c->GetGSDNameByModuleName(QStringLiteral("slave7")), QString());
    EXPECT_FALSE(c->IsDefinedInGSDFileForModuleType(QStringLiteral("SLAVE7.GSD"), QStringLiteral("DPV1_Slave")));
    tagDP_DEVICE_PARAM* again = c->GetGSDData(QStringLiteral("SLAVE7.GSD"));
    ASSERT_TRUE(again);
    EXPECT_NE(again, r);
    EXPECT_TRUE(c->IsDefinedInGSDFileForModuleType(QStringLiteral("SLAVE7.GSD"), QStringLiteral("DPV1_Slave")));
    EXPECT_EQ(r->DPV1_Slave, 1);

    // Names longer than 32 characters are looked up under the key their
    // parse filed them under, so they are found like short ones and parsed
    // once.
    for (const int base : {30, 40}) {
        const QString name = QString(base, QLatin1Char('L')) + QStringLiteral(".GSD");
        root.write(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/") + name.toLower(),
                   "#Profibus_DP\nModel_Name=\"Long\"\nStation_Type=0\nFail_Safe=1\n");
        const tagDP_DEVICE_PARAM* parsed = c->GetGSDData(name);
        ASSERT_TRUE(parsed) << base;
        EXPECT_EQ(c->GetGSDData(name), parsed) << base;  // parsed once
        EXPECT_TRUE(c->IsDefinedInGSDFileForModuleType(name, QStringLiteral("Fail_Safe"))) << base;
        EXPECT_FALSE(c->IsDefinedInGSDFileForModuleType(name, QStringLiteral("DPV1_Slave"))) << base;
    }

    // A Modbus refresh keeps the records handed out before readable and
    // offers what the files say now.
    root.write(QStringLiteral("Target/HardWare/ModbusRTU/ModbusSlave_RTU.ini"),
               "[General1]\nName=New\nVersion=rtu\nStationType=0\n");
    c->m_ModbusInfo.FillModbusInfoToMap();
    EXPECT_TRUE(c->GetModbusData(QStringLiteral("New")));
    EXPECT_TRUE(c->GetModbusData(QStringLiteral("Dev")));
}

TEST(CatalogContainer, BaseRecordsOfBothFolders)
{
    ContainerRoot root;
    const QByteArray a = "#Profibus_DP\nModel_Name=\"SysA\"\nStation_Type=0\n";
    root.write(QStringLiteral("Target/HardWare/PCBasedIO/dup.gsd"), a);
    root.write(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/DUP.gse"),
               "#Profibus_DP\nModel_Name=\"Imp\"\nStation_Type=0\n");
    root.write(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/only.gsd"),
               "#Profibus_DP\nModel_Name=\"Only\"\nStation_Type=1\n");
    root.write(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/note.txt"), a);
    CGsd* gsd = QHWCatalogContainer::getInstance()->m_pGsd;
    gsd->SearchDirectory(QStringLiteral("Target/HardWare/PCBasedIO"),
                         QStringLiteral("Target\\HardWare\\VP_Import\\Other_GSDfiles"));
    EXPECT_EQ(gsd->GSDBaseMap.keys(), (QStringList{"DUP", "ONLY"}));
    EXPECT_EQ(gsd->GSDBaseMap.value(QStringLiteral("DUP"))->ModelName, QStringLiteral("SysA"));
    EXPECT_EQ(gsd->GSDBaseMap.value(QStringLiteral("ONLY"))->StationType, 1);
    // Without the first folder nothing is scanned.
    gsd->SearchDirectory(QStringLiteral("Target/HardWare/Missing"),
                         QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles"));
    EXPECT_TRUE(gsd->GSDBaseMap.isEmpty());
}

TEST(CatalogContainer, ShippedDpModelsMatchTheirGsdFiles)
{
    ContainerRoot root;
    root.addSampleCatalog();
    QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
    ASSERT_FALSE(c->m_ModChannelMap.isEmpty());
    for (const tagModInfo* m : qAsConst(c->m_ModChannelMap)) {
        const QString gsdName = text(m->GsdName, 33);
        const tagDP_DEVICE_PARAM* r = c->GetGSDData(gsdName);
        ASSERT_TRUE(r) << qPrintable(gsdName);
        EXPECT_EQ(r->Station_Type, 0) << qPrintable(gsdName);
        const tagDP_MODULE_CFG* cfg = c->m_GsdModuleMap.value(CGsd::GsdMapKey(gsdName));
        ASSERT_TRUE(cfg) << qPrintable(gsdName);
        int channels = 0;
        for (int j = 0; j < m->ChildModNum; ++j) {
            EXPECT_GE(m->ChildMod[j], 1) << qPrintable(gsdName);
            EXPECT_LE(m->ChildMod[j], r->ModuleNum) << qPrintable(gsdName);
            channels += m->ChildModChNum[j];
        }
        EXPECT_EQ(channels, m->ChannelNum) << qPrintable(gsdName);
    }
    // Every GSD file of the catalog parses; the master is the bus master.
    const QDir dir(root.hardware(QStringLiteral("PCBasedIO")));
    for (const QString& file : dir.entryList({QStringLiteral("*.GSD")}, QDir::Files))
        EXPECT_TRUE(c->GetGSDData(file)) << qPrintable(file);
    const tagDP_DEVICE_PARAM* master = c->GetGSDData(QStringLiteral("RJ676.GSD"));
    ASSERT_TRUE(master);
    EXPECT_NE(master->Station_Type, 0);
}

// profirust_mock.gsd: the GSD file of profirust's gsd-parser tests (see
// fixtures/profirust_mock.gsd.origin).
TEST(CatalogContainer, PublicGsdFileOfAnotherMaker)
{
    ContainerRoot root;
    root.copyFixture(QStringLiteral("profirust_mock.gsd"),
                     QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/profirust_mock.gsd"));
    QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
    const tagDP_DEVICE_PARAM* r = c->GetGSDData(QStringLiteral("profirust_mock.gsd"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Ident_Number, 0x1337);
    EXPECT_EQ(text(r->Vendor_Name, 33), QStringLiteral("profirust contributors"));
    EXPECT_EQ(text(r->Model_Name, 33), QStringLiteral("FROBNICATOR"));
    EXPECT_EQ(r->Pins_24V, 2);
    EXPECT_EQ(r->Fail_Safe, 1);
    EXPECT_EQ(r->Max_Module, 244);
    EXPECT_EQ(r->Max_Data_Len, 488);  // commented out in the file
    EXPECT_EQ(r->MaxTsdr[10], 200);
    EXPECT_EQ(r->BaudSupp[2], 0);  // 31.25 not supported
    EXPECT_EQ(r->User_Prm_Data_Len, 10u);
    EXPECT_EQ(r->Max_User_Prm_Data_Len, 15u);
    ASSERT_EQ(r->PrmTextNum, 2);
    EXPECT_EQ(r->PrmTexts[1].TextNum, 4);
    EXPECT_EQ(text(r->PrmTexts[1].Texts[3].Text, 33), QStringLiteral("Value 4"));
    ASSERT_EQ(r->ExtUserPrmDataNum, 3);
    EXPECT_EQ(text(r->ExtUserPrmDatas[2].Name, 33), QStringLiteral("Peripheral Setting Int"));
    EXPECT_EQ(text(r->ExtUserPrmDatas[1].TypeLine, 132), QStringLiteral("BitArea(1-2) 0 0-3"));
    EXPECT_EQ(r->ExtUserPrmDatas[1].PrmTextRef, 2);
    EXPECT_EQ(r->ExtUserPrmDatas[2].PrmTextRef, -1);
    // The twelve constants do not fit the ten parameter bytes: counted, not
    // written. Both references at byte 5 lie inside and keep their numbers.
    EXPECT_EQ(r->ExtUserPrmConstLen, 12);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r->User_Prm_Data), 11).toHex(), QByteArray(22, '0'));
    ASSERT_EQ(r->ExtUserPrmDataRefNum, 2);
    EXPECT_EQ(r->ExtUserPrmDataRefs[0].Offset, 5u);
    EXPECT_EQ(r->ExtUserPrmDataRefs[0].RefNumber, 1u);
    EXPECT_EQ(r->ExtUserPrmDataRefs[1].RefNumber, 2u);
    ASSERT_EQ(r->ModuleNum, 2);
    EXPECT_EQ(text(r->Modules[0].Name, 71), QStringLiteral("FROBNICATOR 1 byte + 16 word I/O"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r->Modules[0].CfgData), r->Modules[0].CfgLen).toHex(),
              QByteArray("30ff"));
    EXPECT_EQ(r->Modules[1].PrmLen, 3u);
    ASSERT_EQ(r->Modules[1].RefNum, 2);
    EXPECT_EQ(r->Modules[1].Refs[1].Offset, 1u);
    EXPECT_EQ(r->Modules[1].Refs[1].RefNumber, 2u);
    EXPECT_EQ(r->Modules[0].RefNum, 0);
    // Constant 0x05 then the two references at byte 1: bit 0 default 0 and
    // bits 1-2 default 0.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r->Modules[1].PrmData), 3).toHex(), QByteArray("050000"));
    const tagDP_MODULE_CFG* cfg = c->m_GsdModuleMap.value(QStringLiteral("PROFIRUST_MOCK.GSD"));
    ASSERT_TRUE(cfg);
    ASSERT_EQ(cfg->ModuleNum, 2);
    // 0x30: one input and output byte; 0xFF: 16 input and output words.
    EXPECT_EQ(cfg->CfgInfos[0].IoKind, 3);
    EXPECT_EQ(cfg->CfgInfos[0].InLen, 33);
    EXPECT_EQ(cfg->CfgInfos[0].OutLen, 33);
}
