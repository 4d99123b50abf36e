// GSD files read into device records: the key of a file, the two folders,
// re-parses, masters, the sizes' defaults, the parameter bytes with their
// constants and references, the value texts, the modules with their own
// parameter bytes and decoded configuration identifiers, and files that are
// refused.

#include "CatalogRoot.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// Writes small GSD texts to disk, has CGsd turn them into device records and checks the fields,
// byte arrays and module lists that result. GsdRoot supplies the folders and the container that
// holds the parser; its parse() writes a file and returns the record, which is also entered in
// GSDMap. Slave files with modules get a second record in the container's m_GsdModuleMap under the
// same key. The container is a singleton, so GsdRoot releases it before and after a test to keep
// records from leaking between tests.
const QString kSystem = QStringLiteral("PCBasedIO/");
// The second folder to be searched; a file of the same name in the system folder wins over one
// here.
const QString kImport = QStringLiteral("VP_Import/Other_GSDfiles/");

// Puts the header lines of a slave before the body, Station_Type=0 being the one that marks a
// slave. The body must end its own lines.
QByteArray slave(const QByteArray& body)
{
    return "#Profibus_DP\nVendor_Name=\"Test\"\nModel_Name=\"T1\"\nIdent_Number=0x1234\nStation_Type=0\n" + body;
}

// The base is built first and destroyed last, so the container is released while the CatalogRoot
// still exists. Records obtained through this object must not be used after it is gone.
struct GsdRoot : CatalogRoot {
    GsdRoot() { QHWCatalogContainer::ReleaseInstance(); }
    ~GsdRoot() { QHWCatalogContainer::ReleaseInstance(); }
    QHWCatalogContainer* container() const { return QHWCatalogContainer::getInstance(); }
    CGsd* gsd() const { return container()->m_pGsd; }
    // The file keeps the spelling it was given while the lookup uses capitals, so these tests also
    // rely on file names being matched in any case.
    tagDP_DEVICE_PARAM* parse(const QString& name, const QByteArray& text, const QString& folder = kSystem)
    {
        write(QStringLiteral("Target/HardWare/") + folder + name, text);
        return gsd()->GetGsdFilePara(name.toUpper());
    }
};

QByteArray bytes(const quint8* data, int count)
{
    // A null array gives an empty result, so a missing buffer shows up as a failed comparison
    // rather than a crash. The count must not exceed the buffer.
    return data ? QByteArray(reinterpret_cast<const char*>(data), count) : QByteArray();
}

QString text(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

QString items(const tagModuleCfgInfo& info)
{
    // An entry reads (Kind,InUnit,OutUnit,InLen,OutLen); a module without an item list gives an
    // empty string.
    QStringList out;
    if (info.Items)
        for (const tagModuleCfgItem* i : *info.Items)
            out << QStringLiteral("(%1,%2,%3,%4,%5)").arg(i->Kind).arg(i->InUnit).arg(i->OutUnit).arg(i->InLen).arg(
                       i->OutLen);
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(GsdFiles, IdentificationAndKey)
{
    GsdRoot root;
    // The base name has 40 characters, 8 more than the key keeps.
    const QString longName = QString(40, QLatin1Char('q')) + QStringLiteral(".gsd");
    tagDP_DEVICE_PARAM* r = root.parse(longName,
                                       slave("Revision=\"V2\"\n9.6_supp=1\n12M_supp=1\nMaxTsdr_12M=800\n"
                                             "Slave_Family=3@TR\nMax_User_Prm_Data_Len=0\n"
                                             "Max_MPS_Length=70000\nTrdy_9.6=5\n"));
    ASSERT_TRUE(r);
    // The key is in capitals and its base name is cut to 32 characters, with the extension put
    // back after the cut. The file itself was still found by its full name.
    EXPECT_EQ(root.gsd()->GSDMap.keys(), QStringList{QString(32, QLatin1Char('Q')) + QStringLiteral(".GSD")});
    EXPECT_EQ(text(r->Vendor_Name, 33), QStringLiteral("Test"));
    EXPECT_EQ(text(r->Model_Name, 33), QStringLiteral("T1"));
    EXPECT_EQ(text(r->Revision, 33), QStringLiteral("V2"));
    EXPECT_EQ(r->Ident_Number, 0x1234);
    // The speed arrays share one index: 0 stands for 9.6 and 10 for 12M, so MaxTsdr_12M lands in
    // MaxTsdr[10].
    EXPECT_EQ(r->BaudSupp[0], 1);
    EXPECT_EQ(r->BaudSupp[10], 1);
    EXPECT_EQ(r->BaudSupp[5], 0);
    EXPECT_EQ(r->MaxTsdr[10], 800);
    // Master keywords in a slave file land in the master part only.
    EXPECT_EQ(r->Max_MPS_Length, 70000u);
    EXPECT_EQ(r->Trdy[0], 5);
    // A length of zero leaves the pointer null, so code that uses the bytes has to check for it.
    EXPECT_EQ(r->User_Prm_Data, nullptr);
    EXPECT_EQ(r->User_Prm_Data_Len, 0u);
    EXPECT_EQ(r->ModuleNum, 0);
    EXPECT_EQ(root.gsd()->GetGsdFilePara(QStringLiteral("MISSING.GSD")), nullptr);
}

TEST(GsdFiles, SystemFolderFirstAndAnyCase)
{
    GsdRoot root;
    // Both folders hold a file of this name in different spellings, and the Revision text tells
    // which one was read.
    root.write(QStringLiteral("Target/HardWare/") + kImport + QStringLiteral("Dual.gsd"),
               slave("Revision=\"import\"\n"));
    root.write(QStringLiteral("Target/HardWare/") + kSystem + QStringLiteral("dual.GSD"), slave("Revision=\"system\"\n"));
    tagDP_DEVICE_PARAM* r = root.gsd()->GetGsdFilePara(QStringLiteral("DUAL.GSD"));
    ASSERT_TRUE(r);
    EXPECT_EQ(text(r->Revision, 33), QStringLiteral("system"));
    // Only in the import folder.
    root.write(QStringLiteral("Target/HardWare/") + kImport + QStringLiteral("other.gsd"), slave("Revision=\"o\"\n"));
    r = root.gsd()->GetGsdFilePara(QStringLiteral("OTHER.GSD"));
    ASSERT_TRUE(r);
    EXPECT_EQ(text(r->Revision, 33), QStringLiteral("o"));
}

TEST(GsdFiles, ReparseKeepsEarlierRecordReadable)
{
    GsdRoot root;
    const QByteArray file = slave("User_Prm_Data_Len=2\nUser_Prm_Data=7,8\nPrmText=1\nText(0)=\"off\"\nEndPrmText\n"
                                  "Module=\"M\" 0x10\nEndModule\n");
    tagDP_DEVICE_PARAM* first = root.parse(QStringLiteral("re.gsd"), file);
    ASSERT_TRUE(first);
    // The module configuration is kept by the container under the same key as the device record.
    const tagDP_MODULE_CFG* cfg = root.container()->m_GsdModuleMap.value(QStringLiteral("RE.GSD"));
    ASSERT_TRUE(cfg);
    // The pointer is fetched before the second parse, which puts a new configuration in the map.
    const tagModuleCfgInfo* firstInfos = cfg->CfgInfos;
    tagDP_DEVICE_PARAM* second = root.gsd()->GetGsdFilePara(QStringLiteral("RE.GSD"));
    ASSERT_TRUE(second);
    // Asking again parses the file again, even when it has not changed. The map then points to the
    // newest record, and older pointers keep the older values.
    EXPECT_NE(first, second);
    EXPECT_EQ(root.gsd()->GSDMap.value(QStringLiteral("RE.GSD")), second);
    // The first record and its module configuration are still readable
    // (the sanitizer reports any use after free).
    EXPECT_EQ(bytes(first->User_Prm_Data, 2), QByteArray("\x07\x08", 2));
    EXPECT_EQ(text(first->PrmTexts[0].Texts[0].Text, 33), QStringLiteral("off"));
    EXPECT_EQ(text(firstInfos[0].Name, 71), QStringLiteral("M"));
    // The low four bits of an identifier hold the length minus one, so 0x10 is one byte of input.
    EXPECT_EQ(firstInfos[0].InLen, 1);
    // ClearGSDMap retires too.
    root.container()->ClearGSDMap();
    // Clearing empties the map without freeing the records, so pointers held elsewhere stay usable
    // until the container is released.
    EXPECT_TRUE(root.gsd()->GSDMap.isEmpty());
    EXPECT_EQ(second->Ident_Number, 0x1234);
    EXPECT_EQ(text(second->Modules[0].Name, 71), QStringLiteral("M"));
}

TEST(GsdFiles, MasterFileHasNoSlaveArrays)
{
    GsdRoot root;
    tagDP_DEVICE_PARAM* r = root.parse(QStringLiteral("master.gsd"),
                                       "#Profibus_DP\nModel_Name=\"M\"\nStation_Type=1\nMax_Slaves_supp=124\n"
                                       "Download_supp=1\nTsdi_12M=70\nPrmText=1\nText(0)=\"a\"\nEndPrmText\n"
                                       "Module=\"X\" 0x10\nEndModule\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Station_Type, 1);
    EXPECT_EQ(r->Max_Slaves_supp, 124);
    EXPECT_EQ(r->Download_supp, 1);
    // The file does contain a text block and a module, but for a master both are left out: the
    // pointers are null and the counts zero.
    EXPECT_EQ(r->PrmTexts, nullptr);
    EXPECT_EQ(r->PrmTextNum, 0);
    EXPECT_EQ(r->Modules, nullptr);
    EXPECT_EQ(r->ModuleNum, 0);
    // With no entry here, a lookup of the module configuration by this key gives null.
    EXPECT_FALSE(root.container()->m_GsdModuleMap.contains(QStringLiteral("MASTER.GSD")));
}

TEST(GsdFiles, SizeDefaults)
{
    GsdRoot root;
    // Without the three sizes but with a module: the largest values.
    tagDP_DEVICE_PARAM* r = root.parse(QStringLiteral("s1.gsd"), slave("Module=\"M\" 0x10\nEndModule\n"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Max_Module, 244);
    EXPECT_EQ(r->Max_Input_Len, 244);
    EXPECT_EQ(r->Max_Output_Len, 244);
    // The sum of both lengths: 244 + 244 = 488.
    EXPECT_EQ(r->Max_Data_Len, 488);
    r = root.parse(QStringLiteral("s2.gsd"),
                   slave("Max_Module=0\nMax_Input_Len=10\nMax_Output_Len=20\nModule=\"M\" 0x10\nEndModule\n"));
    ASSERT_TRUE(r);
    // A stated 0 is not taken as a limit of no modules but becomes 255.
    EXPECT_EQ(r->Max_Module, 255);
    EXPECT_EQ(r->Max_Data_Len, 30);
    // No blocks at all: 255 and zero lengths; the constants are not applied.
    r = root.parse(QStringLiteral("s3.gsd"), slave("User_Prm_Data_Len=2\nExt_User_Prm_Data_Const(0)=5,6\n"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Max_Module, 255);
    EXPECT_EQ(r->Max_Input_Len, 0);
    EXPECT_EQ(r->Max_Output_Len, 0);
    EXPECT_EQ(r->Max_Data_Len, 0);
    // The two bytes exist because the length was stated, but 5 and 6 do not reach them as the file
    // has no block.
    EXPECT_EQ(bytes(r->User_Prm_Data, 2), QByteArray(2, '\0'));
    r = root.parse(QStringLiteral("s4.gsd"), slave("Max_Data_Len=50\nMax_Input_Len=10\n"));
    ASSERT_TRUE(r);
    // A stated value is kept and not replaced by the sum of the input and output lengths.
    EXPECT_EQ(r->Max_Data_Len, 50);
}

TEST(GsdFiles, ConstantsGiveTheParameterLength)
{
    GsdRoot root;
    tagDP_DEVICE_PARAM* r = root.parse(
        QStringLiteral("c.gsd"),
        slave("ExtUserPrmData=1 \"P\"\nUnsigned8 0 0-3\nEndExtUserPrmData\n"
              "Ext_User_Prm_Data_Const(0)=0x01,0x02,0x03\nExt_User_Prm_Data_Const(5)=0x0A,0x0B\n"));
    ASSERT_TRUE(r);
    // With no stated length, the constant that reaches furthest sets it: offset 5 plus 2 bytes
    // gives 7. The gap at bytes 3 and 4 stays zero.
    EXPECT_EQ(r->User_Prm_Data_Len, 7u);
    // Eight bytes are compared for a length of 7, so the buffer has to be at least one byte longer
    // than its length.
    EXPECT_EQ(bytes(r->User_Prm_Data, 8), QByteArray("\x01\x02\x03\x00\x00\x0A\x0B\x00", 8));
    // This adds up the constants' own bytes, 3 + 2 = 5, and so differs from the length when there
    // are gaps.
    EXPECT_EQ(r->ExtUserPrmConstLen, 5);
    EXPECT_EQ(r->Max_User_Prm_Data_Len, 7u);

    // A constant beyond the length is not written but counts.
    r = root.parse(QStringLiteral("c2.gsd"),
                   slave("User_Prm_Data_Len=3\nExtUserPrmData=1 \"P\"\nUnsigned8 0 0-3\nEndExtUserPrmData\n"
                         "Ext_User_Prm_Data_Const(2)=0x0A,0x0B\nExt_User_Prm_Data_Const(0)=0x01\n"));
    ASSERT_TRUE(r);
    // The first constant needs bytes 2 and 3 of a 3-byte array, so it is skipped whole; not even
    // its first byte, 0x0A, is written.
    EXPECT_EQ(bytes(r->User_Prm_Data, 3), QByteArray("\x01\x00\x00", 3));
    // The skipped constant still adds its 2 bytes to the 1 of the other.
    EXPECT_EQ(r->ExtUserPrmConstLen, 3);
}

TEST(GsdFiles, ReferencesWriteTheirDefaults)
{
    GsdRoot root;
    tagDP_DEVICE_PARAM* r = root.parse(
        QStringLiteral("r.gsd"),
        slave("PrmText=1\nText(0)=\"off\"\nText(1)=\"on\"\nEndPrmText\n"
              "ExtUserPrmData=1 \"Switch\"\nBit(2) 1 0-1\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
              "ExtUserPrmData=2 \"Word\"\nUnsigned16 0x1234 0-65535\nEndExtUserPrmData\n"
              "ExtUserPrmData=3 \"Area\"\nBitArea(4-6) 5 0-7\nEndExtUserPrmData\n"
              "ExtUserPrmData=4 \"Long\"\nUnsigned32 0x11223344 0-0x7FFFFFFF\nEndExtUserPrmData\n"
              "User_Prm_Data_Len=6\n"
              "Ext_User_Prm_Data_Ref(0)=1\nExt_User_Prm_Data_Ref(0)=3\nExt_User_Prm_Data_Ref(1)=2\n"
              "Ext_User_Prm_Data_Ref(3)=9\n"
              // a 32-bit default at the last byte would write past the bytes
              "Ext_User_Prm_Data_Ref(5)=4\n"
              "Ext_User_Prm_Data_Ref(6)=1\n"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->User_Prm_Data_Len, 6u);
    // Byte 0 joins two defaults: bit 2 set gives 0x04, and 5 shifted to bits 4-6 gives 0x50,
    // together 0x54. The word follows at bytes 1 and 2, high byte first. The seventh byte is
    // beyond the length and shows that nothing spilled over.
    EXPECT_EQ(bytes(r->User_Prm_Data, 7).toHex(), QByteArray("541234000000" "00"));
    // References that write nothing are still listed, so the count follows the file and not the
    // bytes filled.
    ASSERT_EQ(r->ExtUserPrmDataRefNum, 6);
    EXPECT_EQ(r->ExtUserPrmDataRefs[3].RefNumber, 9u);  // no such block: nothing written
    EXPECT_EQ(r->ExtUserPrmDataRefs[5].Offset, 6u);
    // Offset 6 equals the length, so it is the first position outside. The entry keeps its offset
    // but its number is set to 0, unlike the unknown block 9 above, which keeps its number.
    EXPECT_EQ(r->ExtUserPrmDataRefs[5].RefNumber, 0u);  // outside the bytes
    ASSERT_EQ(r->ExtUserPrmDataNum, 4);
    EXPECT_EQ(r->ExtUserPrmDatas[0].Number, 1);
    EXPECT_EQ(text(r->ExtUserPrmDatas[0].Name, 33), QStringLiteral("Switch"));
    // The type line is kept as text, as it stands in the file.
    EXPECT_EQ(text(r->ExtUserPrmDatas[0].TypeLine, 132), QStringLiteral("Bit(2) 1 0-1"));
    EXPECT_EQ(r->ExtUserPrmDatas[0].PrmTextRef, 1);
    // -1 marks a block without a text reference, since 0 could be a block number.
    EXPECT_EQ(r->ExtUserPrmDatas[1].PrmTextRef, -1);
    ASSERT_EQ(r->PrmTextNum, 1);
    EXPECT_EQ(r->PrmTexts[0].Number, 1);
    ASSERT_EQ(r->PrmTexts[0].TextNum, 2);
    EXPECT_EQ(r->PrmTexts[0].Texts[1].Value, 1);
    EXPECT_EQ(text(r->PrmTexts[0].Texts[1].Text, 33), QStringLiteral("on"));

    // A 32-bit default fits at the last four bytes.
    r = root.parse(QStringLiteral("r2.gsd"),
                   slave("ExtUserPrmData=4 \"Long\"\nUnsigned32 0x11223344 0-0x7FFFFFFF\nEndExtUserPrmData\n"
                         "User_Prm_Data_Len=5\nExt_User_Prm_Data_Ref(1)=4\n"));
    ASSERT_TRUE(r);
    // Offset 1 plus 4 bytes ends exactly at the length of 5, so the default is written in full.
    EXPECT_EQ(bytes(r->User_Prm_Data, 5).toHex(), QByteArray("0011223344"));

    // The block number ends at a tab as at a blank; a block whose number is
    // not set apart takes the number of the block before it, and a reference
    // finds the first block of its number.
    r = root.parse(QStringLiteral("r3.gsd"),
                   slave("ExtUserPrmData=5\t\"Tab\"\nUnsigned8 7 0-9\nEndExtUserPrmData\n"
                         "ExtUserPrmData=6\"Glued\"\nUnsigned8 8 0-9\nEndExtUserPrmData\n"
                         "User_Prm_Data_Len=2\nExt_User_Prm_Data_Ref(0)=5\nExt_User_Prm_Data_Ref(1)=6\n"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->ExtUserPrmDataNum, 2);
    EXPECT_EQ(r->ExtUserPrmDatas[0].Number, 5);
    EXPECT_EQ(text(r->ExtUserPrmDatas[0].Name, 33), QStringLiteral("Tab"));
    EXPECT_EQ(r->ExtUserPrmDatas[1].Number, 5);
    EXPECT_EQ(text(r->ExtUserPrmDatas[1].Name, 33), QStringLiteral("Glued"));
    // Reference 5 finds the "Tab" block and writes its 7. No block carries number 6, because
    // "Glued" was filed under 5, so byte 1 stays 0.
    EXPECT_EQ(bytes(r->User_Prm_Data, 2).toHex(), QByteArray("0700"));
}

TEST(GsdFiles, PrmTextSpellings)
{
    GsdRoot root;
    // The keyword is accepted in lower case, in capitals or with a leading capital, but not in
    // other mixtures. The index may be decimal or hexadecimal.
    const struct {
        const char* line;
        int count;
    } cases[] = {{"Text(0)=\"a\"", 1}, {"TEXT(0)=\"a\"", 1}, {"text(0)=\"a\"", 1}, {"tExt(0)=\"a\"", 0},
                 {"Text(0x10)=\"a\"", 1}};
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("p%1.gsd").arg(n++);
        tagDP_DEVICE_PARAM* r =
            root.parse(name, slave(QByteArray("PrmText=1\n") + c.line + "\nEndPrmText\n"));
        ASSERT_TRUE(r) << c.line;
        ASSERT_EQ(r->PrmTextNum, 1) << c.line;
        EXPECT_EQ(r->PrmTexts[0].TextNum, c.count) << c.line;
        // A block without a recognised text still counts as a block, but its Texts pointer is
        // null.
        EXPECT_EQ(r->PrmTexts[0].Texts == nullptr, c.count == 0) << c.line;
    }
    // P4 is the fifth case, whose index 0x10 is 16.
    tagDP_DEVICE_PARAM* r = root.gsd()->GSDMap.value(QStringLiteral("P4.GSD"));
    ASSERT_TRUE(r && r->PrmTexts[0].Texts);
    EXPECT_EQ(r->PrmTexts[0].Texts[0].Value, 16);
}

TEST(GsdFiles, ModuleConfigurations)
{
    GsdRoot root;
    const QByteArray longName(80, 'n');
    tagDP_DEVICE_PARAM* r = root.parse(
        QStringLiteral("mod.gsd"),
        slave("Modular_Station=1\n"
              "ExtUserPrmData=7 \"W\"\nUnsigned16 0x1234 0-65535\nEndExtUserPrmData\n"
              "Module=\"Both\" 0x13, 0x23\nEndModule\n"
              "Module=\"Word\" 0x50\nEndModule\n"
              "Module=\"Special\" 0xC1,0x41,0x03,0x07,0x10\nEndModule\n"
              "Module=\"Free\" 0x00,0x20\nEndModule\n"
              "Module=\"" + longName + "\" 0x10\nEndModule\n"
              "Module=\"Prm3\" 0x10\nExt_Module_Prm_Data_Len=4\nExt_User_Prm_Data_Const(2)=1,2,3\nEndModule\n"
              "Module=\"Prm2\" 0x10\nExt_Module_Prm_Data_Len=4\nExt_User_Prm_Data_Const(2)=1,2\nEndModule\n"
              "Module=\"Ref16\" 0x10\nExt_Module_Prm_Data_Len=4\nExt_User_Prm_Data_Ref(1)=7\n"
              "Ext_User_Prm_Data_Ref(3)=7\nEndModule\n"
              "Module=\"a=b\" 0x10\nEndModule\n"
              "Module=\"Open\" 0x20\nExt_Module_Prm_Data_Len=1\n"));
    ASSERT_TRUE(r);
    // The last block has no EndModule and is counted all the same.
    ASSERT_EQ(r->ModuleNum, 10);
    const tagDP_MODULE_CFG* cfg = root.container()->m_GsdModuleMap.value(QStringLiteral("MOD.GSD"));
    ASSERT_TRUE(cfg);
    ASSERT_EQ(cfg->ModuleNum, 10);
    EXPECT_EQ(text(cfg->Name, 33), QStringLiteral("MOD.GSD"));
    // The configurations run parallel to r->Modules: the same index means the same module.
    const tagModuleCfgInfo* info = cfg->CfgInfos;

    EXPECT_EQ(bytes(r->Modules[0].CfgData, r->Modules[0].CfgLen).toHex(), QByteArray("1323"));
    // 3 joins input (1) and output (2). In 0x13 and 0x23 the upper half gives the direction and
    // the lower half, 3, means 4 bytes.
    EXPECT_EQ(info[0].IoKind, 3);
    EXPECT_EQ(info[0].InLen, 4);
    EXPECT_EQ(info[0].OutLen, 4);
    EXPECT_EQ(info[0].InUnit, 2);
    EXPECT_EQ(info[0].OutUnit, 2);
    // Input and output units are added: 4 + 4 = 8.
    EXPECT_EQ(info[0].UnitNum, 8);
    EXPECT_EQ(items(info[0]), QStringLiteral("(1,2,0,4,0) (2,0,2,0,4)"));

    EXPECT_EQ(items(info[1]), QStringLiteral("(1,3,0,2,0)"));
    // 0x50 is one word of input, so there is 1 unit although the length is 2 bytes; unit 3 is a
    // word and unit 2 a byte.
    EXPECT_EQ(info[1].UnitNum, 1);
    EXPECT_EQ(info[1].InUnit, 3);

    // 0xC1 with its length bytes and a data byte, then 0x10 decoded after it.
    EXPECT_EQ(items(info[2]), QStringLiteral("(3,2,3,4,4) (1,2,0,1,0)"));

    // 0x00 is an empty slot and makes no item; 0x20 is one byte of output.
    EXPECT_EQ(items(info[3]), QStringLiteral("(2,0,2,0,1)"));
    unsigned in = 0;
    unsigned out = 0;
    root.gsd()->GetModuleInOutMaxSize(&r->Modules[3], in, out);
    EXPECT_EQ(in, 0u);
    EXPECT_EQ(out, 1u);
    // The sizes are added to what the variables already hold: out is 1 from the call before and
    // grows by 4 to 5. A caller that wants the size of a single module must set both to 0 first.
    root.gsd()->GetModuleInOutMaxSize(&r->Modules[0], in, out);
    EXPECT_EQ(in, 4u);
    EXPECT_EQ(out, 5u);

    // The field of 71 bytes takes 70 characters and the closing zero.
    EXPECT_EQ(text(r->Modules[4].Name, 71), QString(70, QLatin1Char('n')));
    EXPECT_EQ(text(info[4].Name, 71), QString(70, QLatin1Char('n')));

    // Three bytes from offset 2 would end at 5, beyond the length of 4, so none of them is
    // written.
    EXPECT_EQ(bytes(r->Modules[5].PrmData, 4).toHex(), QByteArray("00000000"));
    // Two bytes from offset 2 end exactly at 4 and fit.
    EXPECT_EQ(bytes(r->Modules[6].PrmData, 4).toHex(), QByteArray("00000102"));
    // The 16-bit default at bytes 1-2, most significant first; the one at
    // byte 3 would not fit and is not written.
    EXPECT_EQ(bytes(r->Modules[7].PrmData, 4).toHex(), QByteArray("00123400"));
    // The reference at byte 3 is listed although its default was not written.
    ASSERT_EQ(r->Modules[7].RefNum, 2);
    EXPECT_EQ(r->Modules[7].Refs[0].Offset, 1u);
    EXPECT_EQ(r->Modules[7].Refs[0].RefNumber, 7u);

    // The value ends at the second '=': the name is cut there.
    EXPECT_EQ(text(r->Modules[8].Name, 71), QString());
    // A block without EndModule runs to the end of the file.
    EXPECT_EQ(text(r->Modules[9].Name, 71), QStringLiteral("Open"));
    // The lines after an unclosed module still belong to it, so its length is read.
    EXPECT_EQ(r->Modules[9].PrmLen, 1u);
}

TEST(GsdFiles, ParseHoldsTheWorkbenchBusyAndRefusesReentry)
{
    GsdRoot root;
    root.write(QStringLiteral("Target/HardWare/") + kSystem + QStringLiteral("busy.gsd"), slave("Max_Module=3\n"));
    root.write(QStringLiteral("Target/HardWare/") + kSystem + QStringLiteral("other.gsd"), slave("Max_Module=4\n"));
    bool seen = false;
    bool busy = false;
    // Starts as a value that is not null, so the null found at the end proves that the nested call
    // ran and was refused.
    tagDP_DEVICE_PARAM* nested = reinterpret_cast<tagDP_DEVICE_PARAM*>(1);
    CGsd* gsd = root.gsd();
    // The test runs no event loop of its own, so the timer can fire only if the parser handles
    // events while it works. The lambda captures locals by reference and must run before the test
    // ends.
    QTimer::singleShot(0, [&] {
        seen = true;
        busy = CAppGlobalFunc::IsUiBusy();
        nested = gsd->GetGsdFilePara(QStringLiteral("OTHER.GSD"));
    });
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
    tagDP_DEVICE_PARAM* r = gsd->GetGsdFilePara(QStringLiteral("BUSY.GSD"));
    ASSERT_TRUE(r);
    // The outer parse finishes with its own values, undisturbed by the refused call.
    EXPECT_EQ(r->Max_Module, 3);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(busy);
    EXPECT_EQ(nested, nullptr);
    // Both the busy state and the parsing flag have to be reset when the parse ends, or later
    // requests would be refused as well.
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
    EXPECT_FALSE(gsd->IsParsing());
    // Afterwards the other file parses.
    EXPECT_TRUE(gsd->GetGsdFilePara(QStringLiteral("OTHER.GSD")));
}
