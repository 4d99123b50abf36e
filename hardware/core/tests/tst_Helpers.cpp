// The hardware helpers: kind codes, type names, texts, numbers, IPv4 texts
// and download parameter items from catalog definitions.
#include <testsupport/HwTestNodes.h>

#include <core/HWHelpers.h>
#include <modules/BusHeads.h>
#include <modules/DPModels.h>
#include <modules/PCBasedModels.h>
#include <ports/DPMaster.h>
#include <ports/PrivateProtocol.h>

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/ParamRecords.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <testsupport/InstallFixture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <cstring>

using namespace vp::test;

// Feeds the hardware helper functions fixed inputs, mostly as small tables whose failing row is
// printed, and compares the results. Most cases need nothing but plain values or nodes built on
// the spot. The parameter case builds its catalog definitions by hand through section(). The
// module text case needs a device library, so DeviceLibraryRoot writes one to disk, sets the
// global settings and drops the library singletons. It must exist before the first text is asked
// for.
TEST(Helpers, KindCodesAndNames)
{
    CTstIo io;
    // 999 stands for a node of no listed kind. A null pointer gets the same code and is not an
    // error.
    EXPECT_EQ(GetCCModuleType(&io), 999);
    EXPECT_EQ(GetCCModuleType(nullptr), 999);
    struct Row { int id; const char* name; };
    // Ids 0 and 12 share the name "BOOL", so a name cannot be turned back into one id. Ids without
    // a type, negative ones included, give an empty text.
    for (const Row& r : {Row{12, "BOOL"}, Row{0, "BOOL"}, Row{10, "INT"}, Row{29, "LWORD"}, Row{25, "ZO"},
                         Row{8, ""}, Row{21, ""}, Row{-3, ""}})
        EXPECT_EQ(HWGetIECTypeName(r.id), QString::fromLatin1(r.name)) << r.id;
    struct Baud { uint code; const char* text; };
    // The known codes are not one unbroken range: 5 is unknown, 11 is known, 12 is unknown again,
    // and 0x106 lies far above them.
    for (const Baud& b : {Baud{0, "9.60Kbps"}, Baud{5, "unknown"}, Baud{0x106, "1500.00Kbps"},
                          Baud{11, "45.45Kbps"}, Baud{12, "unknown"}})
        EXPECT_EQ(GetDPBaudRateName(b.code), QString::fromLatin1(b.text)) << b.code;
    CTstPort com1, com2;
    com1.init(QStringLiteral("COM1"));
    com2.init(QStringLiteral("COM2"));
    // Declared after the ports and the I/O node they hang on, so they are destroyed first. COM1
    // gives 101 and COM2 gives 102, that is 100 plus the port's number; a bus on a node that is no
    // port gives 0.
    CTstBus a(&com1), b(&com2), c(&io);
    EXPECT_EQ(GetParentComPortNo(&a), 101);
    EXPECT_EQ(GetParentComPortNo(&b), 102);
    EXPECT_EQ(GetParentComPortNo(&c), 0);
    // False becomes 1, not 0, so the result must not be tested as a truth value.
    EXPECT_EQ(FlagToCode12(true), 2);
    EXPECT_EQ(FlagToCode12(false), 1);
    EXPECT_EQ(HWSwap16(0x1234), 0x3412);
    EXPECT_EQ(HWSwap32(0x12345678), 0x78563412);
    EXPECT_EQ(HWMemAlignment(), 4);
    // Kinds 1 to 5 must survive the way to an IEC type and back; 0 and 6 are left out.
    for (uint kind = 0; kind < 7; ++kind)
        if (kind >= 1 && kind <= 5 && kind != 0)
            EXPECT_EQ(MapIECChannelType(ChannelKindToIECType(kind)), kind == 4 ? 4u : kind) << kind;
    EXPECT_EQ(MapIECChannelType(17), 0u);
}

// The record kind of the node classes there are; a derived class is
// tested before its base.
TEST(Helpers, KindCodesOfTheNodeClasses)
{
    struct Row {
        const char* what;
        QObject* node;
        quint16 code;
    };
    // The nodes have no parent and belong to this table alone; the loop below deletes each one
    // after its check.
    const Row rows[] = {
        {"DP master", new CDP_Master, 1},
        {"POWERLINK slave (a DP master)", new CPOWERLINK_Slave, 1},
        {"DP slave model", new CNX965, 2},
        {"DP slave", new CDPModule, 2},
        {"private protocol", new CPrivate_Protocol, 20},
        {"bus head", new CNX796C, 21},
        {"serial bus head", new CNX794C, 21},
        {"dual-Ethernet coupler", new CNX791C, 21},
        {"PC-based I/O module", new CNRModule, 23},
        {"PC-based I/O model", new CBQ_966, 23},
        {"a plain module", new CModule, 999},
        {"a plain protocol", new CProcotol, 999},
    };
    for (const Row& r : rows) {
        // EXPECT and not ASSERT: leaving the loop early would leak the nodes of the remaining
        // rows.
        EXPECT_EQ(GetCCModuleType(r.node), r.code) << r.what;
        delete r.node;
    }
}

TEST(Helpers, NumberTexts)
{
    EXPECT_EQ(HexStringToDecString(QStringLiteral("16#FF")), QStringLiteral("255"));
    // Sixteen f digits are 2^64 - 1, the largest unsigned 64-bit value; a signed conversion would
    // overflow here.
    EXPECT_EQ(HexStringToDecString(QStringLiteral("ffffffffffffffff")), QStringLiteral("18446744073709551615"));
    // Unreadable text gives "0", so the result does not tell an error from a real zero.
    EXPECT_EQ(HexStringToDecString(QStringLiteral("zz")), QStringLiteral("0"));
    EXPECT_EQ(DecStringToHexString(QStringLiteral("255")), QStringLiteral("FF"));
    struct Radix { const char* text; int radix; quint64 value; };
    // A prefix counts only where it fits the radix: "0x1A" is 26 in radix 16 but 0 in radix 10. A
    // prefix without digits, as in "0x", is 0 as well.
    for (const Radix& r : {Radix{"2#101", 2, 5}, Radix{"16#1A", 16, 26}, Radix{"42", 10, 42}, Radix{"x", 10, 0},
                           Radix{"0x1A", 16, 26}, Radix{"0X1a", 16, 26}, Radix{"1A", 16, 26},
                           Radix{"0x1A", 10, 0}, Radix{"0x", 16, 0}})
        EXPECT_EQ(ParseRadixUInt64(QString::fromLatin1(r.text), r.radix), r.value) << r.text << " " << r.radix;
}

TEST(Helpers, IPv4Texts)
{
    struct Row { const char* text; bool ok; };
    for (const Row& r : {Row{"192.168.0.1", true}, Row{"0.0.0.0", true}, Row{"192.168.0", false},
                         Row{"192..0.1", false}, Row{"1.2.3.1234", false}, Row{"1234.2.3.4", false},
                         Row{"1.2.3.300", false}, Row{"300.2.3.4", false}, Row{"a.2.3.4", false}, Row{"", false},
                         Row{"1.2.3.4.", false}}) {
        // The 9s show whether a refused text wrote anything. "1.2.3.1234" fails at its last part
        // only, so a parser that stored each octet as it went would leave 1 in out[0].
        quint8 out[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseIPv4Octets(QString::fromLatin1(r.text), out), r.ok) << r.text;
        if (!r.ok)
            EXPECT_EQ(out[0], 9) << r.text;  // untouched when refused
    }
    quint8 out[4];
    // ASSERT, because the array is not initialised and must not be read if the parser refused the
    // text.
    ASSERT_TRUE(ParseIPv4Octets(QStringLiteral("192.168.0.1"), out));
    EXPECT_EQ(out[0], 192);
    EXPECT_EQ(out[3], 1);
    // The first octet is the highest byte: 192 is 0xC0, 168 is 0xA8, then 0x00 and 0x01.
    EXPECT_EQ(IPv4StringToUInt(QStringLiteral("192.168.0.1")), 0xC0A80001u);
    EXPECT_EQ(IPv4StringToUInt(QStringLiteral("nonsense")), 0u);
    EXPECT_EQ(IPv4ToString(0xC0A80001u), QStringLiteral("192.168.0.1"));
    for (const Row& r : {Row{"255.255.255.255", true}, Row{"255.255.254.0", true}, Row{"0.0.0.0", true},
                         Row{"255.0.255.0", false}, Row{"255.255.255.1", false}, Row{"x255.255.255.0", false}})
        EXPECT_EQ(IsValidSubnetMask(QString::fromLatin1(r.text)), r.ok) << r.text;
}

namespace {

// Gives a cleared definition with a fixed Id, which the test finds again as the item's ParamId.
// The caller fills in the part that fits the type and class.
tagCFG_PARAM_SECTION section(const char* type, quint8 kind)
{
    tagCFG_PARAM_SECTION s;
    std::memset(&s, 0, sizeof s);
    s.Id = 10002;
    // Copies at most one byte less than the field holds; the last byte keeps the zero from memset,
    // so the text stays terminated.
    std::strncpy(s.Type, type, sizeof s.Type - 1);
    s.Class = kind;
    return s;
}

}  // namespace

TEST(Helpers, FillParamItemTypes)
{
    tagPARAM_SYMBOL_ITEM symbols[2] = {};
    std::strcpy(symbols[0].Text, "a");
    symbols[0].Value = 10;
    std::strcpy(symbols[1].Text, "b");
    symbols[1].Value = 20;
    char text[] = "hello";

    tagCFG_PARAM_SECTION value = section("INT", 0);
    value.Simple.Default = -2;
    tagCFG_PARAM_SECTION option = section("BYTE", 1);
    option.Symbolic.SymbolCount = 2;
    option.Symbolic.Symbols = symbols;
    // The default is the number of an option counted from 1, not a value: 2 picks symbols[1] and
    // therefore 20.
    option.Symbolic.Default = 2;
    // The copy points to the same two symbols; only its default differs, one past the last option.
    tagCFG_PARAM_SECTION outside = option;
    outside.Symbolic.Default = 3;
    tagCFG_PARAM_SECTION string = section("STRING", 0);
    string.String.Text = text;
    string.String.Length = 5;

    // Zeroed as a whole, so the fifth entry, which the loop leaves alone, has no sections and a
    // null pointer.
    tagCFG_PARAM params[5] = {};
    tagCFG_PARAM_SECTION* sections[4] = {&value, &option, &outside, &string};
    for (int i = 0; i < 4; ++i) {
        params[i].SectionCount = 1;
        params[i].Sections = sections[i];
    }
    // params[4]: no definition

    _tagCCParam items[5];
    // A missing array is answered with 1 before an item is touched, as the ItemNo of 0 below
    // shows.
    EXPECT_EQ(FillParamItemTypes(nullptr, params, 5), 1);
    EXPECT_EQ(FillParamItemTypes(items, nullptr, 5), 1);
    EXPECT_EQ(items[0].ItemNo, 0);
    EXPECT_EQ(FillParamItemTypes(items, params, 2), 0);
    // One parameter without a definition turns the result into 2, yet the items before it are
    // filled and checked below.
    EXPECT_EQ(FillParamItemTypes(items, params, 5), 2);

    EXPECT_EQ(items[0].ParamId, 10002u);
    EXPECT_EQ(items[0].ItemNo, 1);
    // The length is asserted first, since the copy below reads two bytes. An INT takes two, so -2
    // must come back whole through a qint16.
    ASSERT_EQ(items[0].ValueLength, 2u);
    qint16 v16 = 0;
    std::memcpy(&v16, items[0].Value, 2);
    EXPECT_EQ(v16, -2);
    ASSERT_EQ(items[1].ValueLength, 1u);
    EXPECT_EQ(items[1].Value[0], 20);  // the second option's value
    ASSERT_EQ(items[2].ValueLength, 1u);
    EXPECT_EQ(items[2].Value[0], 0);  // option 3 of 2: stays zero
    ASSERT_EQ(items[3].ValueLength, 5u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(items[3].Value), 5), QByteArray("hello"));
    // ValueLength counts the five letters without a terminator; the byte behind them is still
    // zero.
    EXPECT_EQ(items[3].Value[5], 0);
    EXPECT_EQ(items[4].ItemNo, 0);  // no definition: left as it was

    // A text that gives no length of its own takes its type's size.
    char word[] = "ab";
    // Here class 2 makes the value a text although the type is WORD; the "STRING" definition above
    // got there with class 0.
    tagCFG_PARAM_SECTION unsized = section("WORD", 2);
    unsized.String.Text = word;
    unsized.String.Length = 0;
    tagCFG_PARAM one = {};
    one.SectionCount = 1;
    one.Sections = &unsized;
    _tagCCParam item;
    EXPECT_EQ(FillParamItemTypes(&item, &one, 1), 0);
    // A WORD has two bytes, so both letters fit and the terminator is not part of the value.
    ASSERT_EQ(item.ValueLength, 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.Value), 2), QByteArray("ab"));
}

TEST(Helpers, IPv4ListAndTheWorkbenchWithoutAMainWindow)
{
    QList<int> parts;
    EXPECT_TRUE(SplitIPv4ToIntList(QStringLiteral("192.168.1.20"), parts));
    EXPECT_EQ(parts, (QList<int>{192, 168, 1, 20}));
    // Emptied so that the four entries counted below can come from the second call only.
    parts.clear();
    EXPECT_TRUE(SplitIPv4ToIntList(QStringLiteral("1.2"), parts));  // always four parts
    EXPECT_EQ(parts.size(), 4);
    // Without a main window the edit flag reads 1, while the window getters return null, which
    // callers have to expect.
    EXPECT_EQ(GetMainWinEditFlag(), 1);
    EXPECT_EQ(GetProMgrDockWin(), nullptr);
    EXPECT_EQ(GetMainWinMdiArea(), nullptr);
}

namespace {

// An installation of its own with a device library: a module that supports
// redundant pairs and, in the group of other makers' DP devices, one
// imported GSD file. The library singletons are released before and after.
struct DeviceLibraryRoot {
    // The install member is constructed before this body runs, so write() already has its folder.
    // Releasing first keeps a library loaded by an earlier test from answering for this one.
    DeviceLibraryRoot()
    {
        release();
        CAppGlobalFunc::SetHWFileDir(QString());
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("中型PLC系列"));
        // The name holds two texts: "TST-IO" is what a module is matched by, and the part in
        // brackets comes back as its description.
        write(QStringLiteral("Target/HardWare/NVLibTree.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LibTree><Node><Name>Series</Name>\n"
              " <Node><Name>TST-IO(test module)</Name><Redundancy>1</Redundancy></Node>\n"
              " <Node><Name>第三方DP设备</Name></Node>\n</Node></LibTree>\n");
        // The module "TSTDP" finds this file by its base name in any case; the Model_Name "S"
        // plays no part.
        write(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/tstdp.gsd"),
              "#Profibus_DP\nModel_Name=\"S\"\nStation_Type=0\n");
    }
    ~DeviceLibraryRoot()
    {
        release();
        CAppGlobalFunc::SetCpuMode(QString());
    }
    // ASSERT_TRUE leaves only this function, so after a failed write the constructor still goes
    // on.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        const QString target = install.filePath(relative);
        // QFile creates the file but not the folders above it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(target);
        file.write(bytes);
    }
    static void release()
    {
        // The data is reached through the instance, so it has to be deleted before the instance is
        // released.
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();  // the library view's, in the program
        CHWLibTreeFileParser::ReleaseInstance();
        QHWCatalogContainer::ReleaseInstance();
    }
    vp::test::InstallFixture install;
};

}  // namespace

TEST(Helpers, ModuleInfoTexts)
{
    DeviceLibraryRoot root;
    ASSERT_TRUE(root.install.isValid());
    CTstIo io;
    io.setModuleName(QStringLiteral("TST-IO"));
    io.setModuleAddress(QStringLiteral("7"));
    CTstPort port;
    CTstIo dp;
    // Same class as io; only the name ties this node to the imported file.
    dp.setModuleName(QStringLiteral("TSTDP"));
    struct Row { CUnknown* node; const char* key; QString text; };
    // Keys are compared without regard to case, outer spaces or an inner tab: " sys_dn " and
    // "SYS_\tMT" both hit.
    const Row rows[] = {
        {&io, " sys_dn ", QStringLiteral("7")},
        {&io, "SYS_\tMT", QStringLiteral("TST-IO")},
        {&io, "SYS_Name", io.getModuleFileName()},
        {&io, "SYS_Des", QStringLiteral("test module")},
        {&io, "SYS_SUPPORT_REDUN", QStringLiteral("是")},
        {&dp, "SYS_SUPPORT_REDUN", QStringLiteral("否")},
        // the pair flag belongs to DP modules: a module of another class is never "是"
        {&io, "SYS_REDUN", QStringLiteral("否")},
        // another maker's DP device shows its imported GSD file; others their own file name
        {&dp, "sys_gsdname", QStringLiteral("tstdp.gsd")},
        {&io, "SYS_GSDName", io.getModuleFileName()},
        // the address and diagnosis rows belong to DP modules, couplers and bus heads
        {&io, "SYS_InputAddr", QString()},
        {&port, "SYS_InputAddr", QString()},
        {&io, "SYS_OutputAddr", QString()},
        {&io, "SYS_DiagAddr", QString()},
        {&io, "SYS_DiagSize", QString()},
        {&io, "SYS_Vendor", QString()},
        {&io, "SYS_MT_DES", QString()},
        {&io, "SYS_Revision", QString()},
        {&io, "no such key", QString()},
        {nullptr, "SYS_MT", QString()},
    };
    // An unknown key or a null node gives an empty text. QString compares null and empty as equal,
    // so either passes.
    for (const Row& r : rows)
        EXPECT_EQ(GetModuleInfoText(r.node, QString::fromUtf8(r.key)), r.text)
            << r.key << " of " << (r.node ? qPrintable(r.node->getModuleName()) : "null");
}
