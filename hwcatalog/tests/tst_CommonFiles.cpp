// The device tree configuration file (HWLibTree.cfg), the common hardware
// configuration (HWCommonCFG.ini) and the device information rows
// (HWSharedInfo.ini).

#include "CatalogRoot.h"

#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Runs the readers of the tree file, the common configuration and the device rows on small files
// written by the tests themselves. A test writes its file through a CatalogRoot first and takes
// the singleton afterwards, so that the instance meets the content just written. Records are then
// compared field by field or flattened to strings such as "A:0,B:1". To start again from a clean
// state, a test releases the instance or builds another CatalogRoot, because the tree reader adds
// to the items it already holds.
const QString kTreeFile = QStringLiteral("Target/HardWare/HWLibTree.cfg");

// The names and levels of the items read.
QStringList shape(const QCfgData* cfg)
{
    // The strings are copies, so a result can still be compared after the instance that held the
    // records has been released.
    QStringList out;
    for (const tagTreeDesc* item : cfg->Items())
        out << fieldText(item->Name, 256) + QLatin1Char(':') + QString::number(item->Level);
    return out;
}

}  // namespace

TEST(DeviceTreeFile, ReadingResultsAndItems)
{
    struct Row {
        const char* name;
        const char* file;  // null: no file
        int result;
        const char* items;  // "name:level" joined by ','
    };
    // Result 1 means no file, 2 an item count that is missing or 0, 3 the same for the level
    // count, and 4 an item that was refused. An item is refused when its level is missing, is not
    // below LevelNum, or lies more than one step below the item before it; the first item must
    // have level 0. Going back up by several steps is fine.
    const Row rows[] = {
        {"no file", nullptr, 1, ""},
        {"no item count", "[Lib_Tree]\nLevelNum=2\nName1=A\nLevel1=0\n", 2, ""},
        {"item count 0 with items", "[Lib_Tree]\nItemNum=0\nLevelNum=2\nName1=A\nLevel1=0\n", 2, ""},
        {"no level count", "[Lib_Tree]\nItemNum=1\nName1=A\nLevel1=0\n", 3, ""},
        {"level count 0", "[Lib_Tree]\nItemNum=1\nLevelNum=0\nName1=A\nLevel1=0\n", 3, ""},
        {"levels", "[Lib_Tree]\nItemNum=4\nLevelNum=3\nName1=A\nLevel1=0\nName2=B\nLevel2=1\nName3=C\nLevel3=0\n"
                   "Name4=D\nLevel4=2\n",
         0, "A:0,B:1,C:0,D:2"},
        {"level 1 first", "[Lib_Tree]\nItemNum=2\nLevelNum=2\nName1=B\nLevel1=1\nName2=A\nLevel2=0\n", 4, ""},
        {"level beyond the count", "[Lib_Tree]\nItemNum=2\nLevelNum=2\nName1=A\nLevel1=0\nName2=B\nLevel2=2\n", 4,
         "A:0"},
        {"level 2 without level 1", "[Lib_Tree]\nItemNum=2\nLevelNum=3\nName1=A\nLevel1=0\nName2=B\nLevel2=2\n", 4,
         "A:0"},
        {"no level", "[Lib_Tree]\nItemNum=1\nLevelNum=1\nName1=A\n", 4, ""},
        {"bad item stops", "[Lib_Tree]\nItemNum=3\nLevelNum=1\nName1=A\nLevel1=0\nName2=B\nLevel2=0\nLevel3=0\n", 4,
         "A:0,B:0"},
        {"huge level count", "[Lib_Tree]\nItemNum=1\nLevelNum=2147483647\nName1=A\nLevel1=0\n", 0, "A:0"},
        {"section in another case", "[lib_tree]\nitemnum=1\nlevelnum=1\nname1=a\nlevel1=0\n", 0, "a:0"},
    };
    for (const Row& r : rows) {
        // A fresh root per row keeps the items of one row out of the next, as reading appends.
        CatalogRoot root;
        if (r.file)
            root.write(kTreeFile, QByteArray(r.file));
        QCfgData* cfg = QCfgData::getInstance();
        EXPECT_EQ(cfg->Path().isEmpty(), r.file == nullptr) << r.name;
        EXPECT_EQ(cfg->ReadDevTreeCfg(), r.result) << r.name;
        // A refused item ends the reading but does not undo it: with result 4 the items before the
        // bad one stay in the list, as "A:0,B:0" shows.
        EXPECT_EQ(shape(cfg).join(QLatin1Char(',')), QString::fromLatin1(r.items)) << r.name;
    }
}

TEST(DeviceTreeFile, FieldsAttributesAndLimits)
{
    CatalogRoot root;
    // Both texts are longer than their fields of 256 and 512 bytes, so the cut at the field's end
    // is exercised.
    const QByteArray longName(300, 'N');
    const QByteArray longDesc(600, 'D');
    root.write(kTreeFile, "[Lib_Tree]\nItemNum=3\nLevelNum=2\n"
                          "Name1=Top\nLevel1=0\nComment1=c1\nDesc1=d1\nPicName1=top.png\n"
                          "Name2=" + longName + "\nLevel2=1\nRedundancy2=1\nCompSlaveType2=300\nDesc2=" + longDesc +
                              "\nPicName2=" + longDesc + "\n"
                          "Name3=\\x4e2d\\x6587\nLevel3=1\nRedundancy3=-1\n");
    QCfgData* cfg = QCfgData::getInstance();
    ASSERT_EQ(cfg->ReadDevTreeCfg(), 0);
    ASSERT_EQ(cfg->Items().size(), 3);
    const tagTreeDesc* top = cfg->Items().at(0);
    EXPECT_EQ(top->NameLen, 3);
    EXPECT_EQ(fieldText(top->Comment, 256), QStringLiteral("c1"));
    EXPECT_EQ(top->CommentLen, 2);
    EXPECT_EQ(fieldText(top->Desc, 512), QStringLiteral("d1"));
    EXPECT_EQ(fieldText(top->PicName, 512), QStringLiteral("top.png"));
    // Without attributes the bytes of -4 and -5.
    EXPECT_EQ(top->Redundancy, 0xFC);
    // As an unsigned byte, -5 is 256 - 5 = 251, or 0xFB. A missing attribute therefore stays
    // distinct from a stored 0 or 1.
    EXPECT_EQ(top->CompSlaveType, 0xFB);

    // Texts are cut to their field, the lengths to what their field counts.
    const tagTreeDesc* big = cfg->Items().at(1);
    // One of the 256 bytes is kept for the closing zero, which leaves 255 of the 300 characters.
    EXPECT_EQ(big->NameLen, 255);
    EXPECT_EQ(fieldText(big->Name, 256), QString(255, QLatin1Char('N')));
    EXPECT_EQ(big->DescLen, 511);
    EXPECT_EQ(fieldText(big->PicName, 512).size(), 511);
    // The length stops at 255 although the field holds 511 characters, so PicNameLen must not be
    // used to measure a long picture name.
    EXPECT_EQ(big->PicNameLen, 255);
    EXPECT_EQ(big->Redundancy, 1);
    // The value wraps to one byte: 300 - 256 = 44.
    EXPECT_EQ(big->CompSlaveType, quint8(300));

    // Non-ASCII names are escaped in the file and local 8-bit in the record.
    const tagTreeDesc* chinese = cfg->Items().at(2);
    EXPECT_EQ(fieldText(chinese->Name, 256), QString::fromUtf8("中文"));
    // The length counts bytes of the local encoding, not characters: two characters of two bytes
    // each give 4.
    EXPECT_EQ(chinese->NameLen, 4);
    // An explicit -1 becomes 0xFF and can be told from a missing attribute, which is 0xFC.
    EXPECT_EQ(chinese->Redundancy, 0xFF);

    // Reading again appends the items once more.
    EXPECT_EQ(cfg->ReadDevTreeCfg(), 0);
    // The second pass adds its 3 items to the 3 already there; a caller that wants a fresh list
    // has to release the instance first.
    EXPECT_EQ(cfg->Items().size(), 6);
}

TEST(DeviceTreeFile, SavedFileReadsBackTheSameItems)
{
    CatalogRoot root;
    // The foreign group and the comment line stand before the tree's own group to show that saving
    // leaves them alone. The values cover an escaped character, an unquoted comma, outer blanks, a
    // quoted comma and a leading '@'.
    root.write(kTreeFile, "; kept\n[Other]\nKey=1\n[Lib_Tree]\nItemNum=2\nLevelNum=2\n"
                          "Name1=Top\nLevel1=0\nComment1=\\x6ce8\nDesc1=one, two\nPicName1= pic \n"
                          "Name2=\"Leaf, quoted\"\nLevel2=1\nRedundancy2=1\nCompSlaveType2=2\nDesc2=@d@\n");
    QCfgData* cfg = QCfgData::getInstance();
    ASSERT_EQ(cfg->ReadDevTreeCfg(), 0);
    const QStringList before = shape(cfg);
    ASSERT_EQ(cfg->SaveDevTreeData(), 0);
    // Without this release the second read would append to the old items and give 4 instead of 2.
    QCfgData::ReleaseInstance();
    QCfgData* again = QCfgData::getInstance();
    ASSERT_EQ(again->ReadDevTreeCfg(), 0);
    EXPECT_EQ(shape(again), before);
    ASSERT_EQ(again->Items().size(), 2);
    EXPECT_EQ(fieldText(again->Items().at(0)->Name, 256), QStringLiteral("Top"));
    EXPECT_EQ(fieldText(again->Items().at(0)->Desc, 512), QString());  // an unquoted comma makes a list: no text
    EXPECT_EQ(fieldText(again->Items().at(0)->Comment, 256), QString::fromUtf8("注"));
    // Quotes keep the comma as part of the text, and saving has to write the value so that this
    // still holds.
    EXPECT_EQ(fieldText(again->Items().at(1)->Name, 256), QStringLiteral("Leaf, quoted"));
    // The blanks around the unquoted value are dropped on reading.
    EXPECT_EQ(fieldText(again->Items().at(0)->PicName, 512), QStringLiteral("pic"));
    // The attribute was absent in the first file, and its default byte survives the round trip.
    EXPECT_EQ(again->Items().at(0)->Redundancy, 0xFC);
    EXPECT_EQ(again->Items().at(1)->CompSlaveType, 2);
    EXPECT_EQ(fieldText(again->Items().at(1)->Desc, 512), QStringLiteral("@d@"));
    QFile saved(root.path(kTreeFile));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("; kept\n[Other]\nKey=1\n")) << bytes.constData();

    // The newer root takes over from the one above, so the instance fetched next finds no tree
    // file.
    CatalogRoot empty;
    EXPECT_EQ(QCfgData::getInstance()->SaveDevTreeData(), 1);  // no file to write to
}

TEST(CommonConfiguration, GroupsIgnoreCaseKeysDoNot)
{
    CatalogRoot root;
    // In the file the nested key reads a\b, and it is asked for below as "a/b".
    root.write(QStringLiteral("Target/HardWare/HWCommonCFG.ini"),
               "[lowergroup]\nKey=v1\n[thirdPart]\nDEVICECLASS=COtherDpModle\n[IOLimitByteSize]\n"
               "ModbusTCP_Master_input=4096\n[Sub]\na\\b=nested\nlist=a,b\nquoted=\"x;y\"\n");
    const QHwCommonCFG* cfg = QHwCommonCFG::getInstance();
    struct Row {
        const char* group;
        const char* key;
        const char* value;
    };
    // Each group is found in another case, while a key in another case gives an empty text, the
    // same answer as for a missing key or group. An unquoted comma also yields an empty text; a
    // quoted separator stays in the value.
    const Row rows[] = {
        {"LOWERGROUP", "Key", "v1"},
        {"lowergroup", "key", ""},
        {"thirdPart", "DEVICECLASS", "COtherDpModle"},
        {"THIRDPART", "DeviceClass", ""},
        {"IOLIMITBYTESIZE", "ModbusTCP_Master_input", "4096"},
        {"IOLimitByteSize", "ModbusTCP_Master_output", ""},
        {"Sub", "a/b", "nested"},
        {"Sub", "list", ""},
        {"Sub", "quoted", "x;y"},
        {"missing", "Key", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cfg->getCFGItem(QLatin1String(r.group), QLatin1String(r.key)), QLatin1String(r.value))
            << r.group << "/" << r.key;

    CatalogRoot none;
    EXPECT_EQ(QHwCommonCFG::getInstance()->getCFGItem(QStringLiteral("thirdPart"), QStringLiteral("DEVICECLASS")),
              QString());
}

TEST(DeviceInformation, RowsPerDeviceAndDefault)
{
    CatalogRoot root;
    // The table is written in the local 8-bit encoding, not UTF-8, because it holds Chinese texts.
    // The device file refers to its entries as @NAME@, and a value joins its parts with '|'.
    root.write(QStringLiteral("config/String_Table_SYS_zh.ini"),
               vp::local8::encode(QString::fromUtf8("[General]\nR_MT=型号|SYS_MT\nR_DN=站号|SYS_DN\n"
                                                    "C_V=厂商|T\nC_THREE=a|b|c\nR_BAD=x|y|z\n")));
    // Dev1 has gaps on purpose: Ref1 is counted but absent, Const1 is empty, Const2 has no bar,
    // and Const4 lies beyond the count of 4, which covers Const0 to Const3.
    root.write(QStringLiteral("Target/HardWare/HWSharedInfo.ini"),
               "[Default]\nParaRefNum=1\nRef0=@R_MT@\nParaConstNum=1\nConst0=@C_V@\n"
               "[Dev1]\nParaRefNum=2\nRef0=@R_DN@\nParaConstNum=4\nConst0=@C_THREE@\nConst1=\nConst2=NoBar\n"
               "Const3=Cap|Val\nConst4=Beyond|Count\n"
               "[Dev2]\nParaRefNum=1\nRef0=@R_BAD@\nRef1=x|y\n"
               "[Dev3]\nParaConstNum=2\nConst0=@C_MISSING@\nConst1=|\n");
    const QHwDeviceInfos* infos = QHwDeviceInfos::getInstance();
    // A row becomes "Kind:Caption:Value:RefKey:Style", where Kind 1 is a reference row and 0 a
    // constant one.
    const auto rows = [&](const char* device) {
        QStringList out;
        for (const tagHWDevInfoItem* r : infos->getDeviceInfo(QLatin1String(device)))
            out << QStringLiteral("%1:%2:%3:%4:%5").arg(r->Kind).arg(r->Caption, r->Value, r->RefKey).arg(r->Style);
        return out;
    };
    // Reference rows in key order, then constant rows; a missing reference
    // key still gives its (empty) row.
    EXPECT_EQ(rows("dev1"), (QStringList{QString::fromUtf8("1:站号::SYS_DN:0"), QStringLiteral("1::::0"),
                                         QStringLiteral("0:a:b::0"), QStringLiteral("0:Cap:Val::0")}));
    // Three parts are too many for a reference, so its row comes out empty, whereas the three-part
    // constant of Dev1 keeps its first two parts. Ref1 is beyond the count of 1.
    EXPECT_EQ(rows("DEV2"), (QStringList{QStringLiteral("1::::0")}));
    // A constant needs a bar to make a row: the unresolved name makes none, the lone "|" makes an
    // empty one.
    EXPECT_EQ(rows("Dev3"), (QStringList{QStringLiteral("0::::0")}));
    // A device without a group of its own gets the rows of the Default group.
    EXPECT_EQ(rows("unknown"), (QStringList{QString::fromUtf8("1:型号::SYS_MT:0"), QString::fromUtf8("0:厂商:T::0")}));
    // The rows stay the catalog's.
    EXPECT_EQ(infos->getDeviceInfo(QStringLiteral("Dev1")).first(), infos->getDeviceInfo(QStringLiteral("DEV1")).first());

    root.write(QStringLiteral("Target/HardWare/HWSharedInfo.ini"), "[Dev1]\nParaRefNum=1\nRef0=@R_DN@\n");
    // The rows are held by the instance, so the rewritten file shows up only after a release. The
    // pointer taken earlier must not be used from here on.
    QHwDeviceInfos::ReleaseInstance();
    // The new file has no Default group, so an unknown device now gets an empty list.
    EXPECT_TRUE(QHwDeviceInfos::getInstance()->getDeviceInfo(QStringLiteral("other")).isEmpty());
    EXPECT_EQ(QHwDeviceInfos::getInstance()->getDeviceInfo(QStringLiteral("dev1")).size(), 1);
}
