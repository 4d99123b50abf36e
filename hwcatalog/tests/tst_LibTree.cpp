// The device library tree: the library-tree file of the controller series
// with the imported DP and CANopen devices, and its look-ups.

#include "CatalogRoot.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

const QString kDp = QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/");
const QString kCan = QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave/");
const QByteArray kSlave = "#Profibus_DP\nModel_Name=\"S\"\nStation_Type=0\n";

const char kTree[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LibTree><Node><Name>Series</Name>\n"
    " <Node><Name>dev1(CPU)</Name><Redundancy>1</Redundancy><PicName>d.png</PicName><Owner>CCpu</Owner>"
    "<Comment>@C1@</Comment></Node>\n"
    " <Node><Name>DEV10</Name><Redundancy>255</Redundancy><Comment>plain</Comment></Node>\n"
    " <Node><Name>Big</Name><Redundancy>300</Redundancy></Node>\n"
    " <Node><Name>Bad</Name><Redundancy>x</Redundancy></Node>\n"
    " <Node><Name>None</Name><Other>1</Other></Node>\n"
    " <Node><Name>第三方DP设备</Name></Node>\n"
    " <Node><Name>第三方CANopen设备</Name></Node>\n"
    "</Node><Node><Name>Ignored second</Name></Node></LibTree>\n";

struct TreeRoot : CatalogRoot {
    TreeRoot()
    {
        release();
        CAppGlobalFunc::SetCpuMode(QStringLiteral("中型PLC系列"));
        write(QStringLiteral("config/String_Table_SYS_zh.ini"),
              vp::local8::encode(QString::fromUtf8("[General]\nC1=中央处理器\n")));
        write(QStringLiteral("Target/HardWare/NVLibTree.xml"), kTree);
    }
    ~TreeRoot()
    {
        release();
        CAppGlobalFunc::SetCpuMode(QString());
    }
    static void release()
    {
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();  // the view's, in the program
        CHWLibTreeFileParser::ReleaseInstance();
        QHWCatalogContainer::ReleaseInstance();
        CStringTableSys::ReleaseInstance();
    }
};

QStringList children(const QStandardItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->rowCount(); ++i)
        out << item->child(i)->text();
    return out;
}

SDevLibItemData data(const QStandardItem* item)
{
    return item->data(CHWLibTreeFileParser::kItemDataRole).value<SDevLibItemData>();
}

}  // namespace

TEST(LibTree, SeriesFileAndItems)
{
    TreeRoot root;
    CHWLibTreeFileParser* p = CHWLibTreeFileParser::Instance();
    QStandardItemModel* model = p->GetFileData();
    ASSERT_EQ(model->rowCount(), 1);
    QStandardItem* top = model->item(0);
    EXPECT_EQ(top->text(), QStringLiteral("Series"));
    EXPECT_EQ(children(top), (QStringList{"dev1(CPU)", "DEV10", "Big", "Bad", "None", QString::fromUtf8("第三方DP设备"),
                                          QString::fromUtf8("第三方CANopen设备")}));
    const QStandardItem* dev1 = top->child(0);
    EXPECT_FALSE(dev1->isEditable());
    EXPECT_EQ(data(dev1).strComment, QString::fromUtf8("中央处理器"));
    EXPECT_EQ(data(dev1).strPicName, QStringLiteral("d.png"));
    EXPECT_EQ(dev1->data(CHWLibTreeFileParser::kOwnerRole).toString(), QStringLiteral("CCpu"));
    EXPECT_EQ(data(top->child(1)).strComment, QStringLiteral("plain"));

    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("DEV1")), 1);
    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("DEV10")), -1);  // 255
    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("Big")), 44);    // 300 in 8 bits
    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("Bad")), 0);
    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("None")), -1);
    EXPECT_EQ(p->GetRedundancyInfo(QStringLiteral("Missing")), 0);
    EXPECT_EQ(p->GetPicName(QStringLiteral("dev1(CPU)")), QStringLiteral("d.png"));

    EXPECT_EQ(p->VagueFindItem(QStringLiteral("dev10")), nullptr);
    EXPECT_EQ(p->VagueFindItem(QStringLiteral("DEV10")), top->child(1));
    EXPECT_EQ(p->AccurateFindItem(QStringLiteral("dev")).size(), 2);
    EXPECT_TRUE(p->HWVagueFindItem(QStringLiteral("DEV1")));
    EXPECT_FALSE(p->HWVagueFindItem(QStringLiteral("DEV")));

    // update reads again into the same model.
    p->update();
    EXPECT_EQ(p->GetFileData(), model);
    ASSERT_EQ(model->rowCount(), 1);
    top = model->item(0);

    // The children of an item copied under another, with theirs.
    QStandardItem target;
    p->CreateSubNode(&target, top);
    EXPECT_EQ(children(&target), children(top));
}

TEST(LibTree, ImportedDevices)
{
    TreeRoot root;
    root.write(kDp + QStringLiteral("abc.gsd"), kSlave);
    root.write(kDp + QStringLiteral("Abc(1).gsd"), kSlave);
    root.write(kDp + QStringLiteral("x.txt"), kSlave);
    root.write(kDp + QStringLiteral("RJ676.gsd"), kSlave);
    root.write(kDp + QStringLiteral("my.dev.GSE"), kSlave);
    root.write(kDp + QString(33, QLatin1Char('L')) + QStringLiteral(".gsd"), kSlave);
    root.write(kDp + QString::fromUtf8("a，b.gsd"), kSlave);
    root.write(kDp + QStringLiteral("pa.gsd"), kSlave + "Slave_Family=12 ; PA\n");
    root.write(kDp + QStringLiteral("fam3.gsd"), kSlave + "Slave_Family=3\n");
    root.write(kDp + QStringLiteral("master.gsd"), "#Profibus_DP\nModel_Name=\"M\"\nStation_Type=1\n");
    root.write(kDp + QStringLiteral("dev1.gsd"), kSlave);  // clashes with dev1(CPU)
    root.write(kCan + QStringLiteral("slaveA.rev.eds"), "x");
    root.write(kCan + QStringLiteral("other.bin"), "x");
    CHWLibTreeFileParser* p = CHWLibTreeFileParser::Instance();
    const QStandardItem* top = p->GetFileData()->item(0);
    ASSERT_TRUE(top);
    const QStandardItem* dp = top->child(5);
    EXPECT_EQ(children(dp), (QStringList{"ABC", "FAM3", "MY.DEV"}));
    const SDevLibItemData abc = data(dp->child(0));
    EXPECT_EQ(abc.strName, QStringLiteral("abc"));
    EXPECT_EQ(abc.cRedundancy, 0);
    EXPECT_TRUE(abc.strFilePath.endsWith(QStringLiteral("abc.gsd")));
    EXPECT_EQ(children(top->child(6)), (QStringList{"other", "slaveA"}));

    // A name that only the DP group itself holds is no clash.
    EXPECT_FALSE(p->HWVagueFindItem(QStringLiteral("ABC")));
    EXPECT_FALSE(p->checkDpFileIsValid(root.path(kDp + QStringLiteral("dev1.gsd"))));
    EXPECT_EQ(CHWLibTreeFileParser::CheckIsGSDFile(QStringLiteral("a.gsg")), 1);
}

TEST(LibTree, EmptyModelWithoutTheSeriesFile)
{
    {
        TreeRoot root;
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));  // NXLibTree.xml missing
        EXPECT_EQ(CHWLibTreeFileParser::Instance()->GetFileData()->rowCount(), 0);
    }
    {
        TreeRoot root;
        CAppGlobalFunc::SetAppVersion(3);
        EXPECT_EQ(CHWLibTreeFileParser::Instance()->GetFileData()->rowCount(), 0);
    }
    // A file whose document element has no child element is a malformed
    // one: no top-level item either.
    for (const char* text : {"<LibTree/>", "<LibTree>text only</LibTree>"}) {
        TreeRoot root;
        root.write(QStringLiteral("Target/HardWare/NVLibTree.xml"), QByteArray(text));
        EXPECT_EQ(CHWLibTreeFileParser::Instance()->GetFileData()->rowCount(), 0) << text;
    }
}

TEST(LibTree, TheSeriesOfTheProjectsController)
{
    const char small[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LibTree><Node><Name>Small</Name>\n"
        " <Node><Name>Group</Name><IsMainControl>0</IsMainControl>\n"
        "  <Node><Name>CPUA(小型)</Name><IsMainControl>1</IsMainControl></Node>\n"
        "  <Node><Name>CPUB</Name><IsMainControl>0</IsMainControl></Node>\n"
        "  <Node><IsMainControl>1</IsMainControl><Name>CPUC</Name></Node>\n"
        " </Node></Node></LibTree>\n";
    struct Row {
        const char* caption;
        const char* controller;
        const char* top;  // the top item read, empty for none
    } rows[] = {
        {"", "CPUA", "Small"},  // no caption: the controller's series
        {"", "cpua", "Small"},
        {"其他", "CPUA", "Small"},
        {"中型PLC系列", "CPUA", "Series"},  // the caption decides
        {"大型PLC系列", "CPUA", ""},        // its file missing
        {"", "CPUB", ""},                   // not a controller
        {"", "CPUC", "Small"},              // the mark before the name
        {"", "", ""},
        {"", "OTHER", ""},
    };
    for (const Row& row : rows) {
        TreeRoot root;
        root.write(QStringLiteral("Target/HardWare/NRLibTree.xml"), small);
        CAppGlobalFunc::SetCpuMode(QString::fromUtf8(row.caption));
        CAppGlobalFunc::SetMainControlName(QString::fromUtf8(row.controller));
        QStandardItemModel* model = CHWLibTreeFileParser::Instance()->GetFileData();
        const QString top = model->rowCount() ? model->item(0)->text() : QString();
        EXPECT_EQ(top, QString::fromUtf8(row.top)) << row.caption << " " << row.controller;
        EXPECT_EQ(CHWLibTreeFileParser::SeriesOfController(QString::fromUtf8(row.controller)),
                  QString::fromUtf8(row.controller).compare(QLatin1String("CPUB"), Qt::CaseInsensitive) != 0 &&
                          QString::fromUtf8(row.controller).startsWith(QLatin1String("CPU"), Qt::CaseInsensitive)
                      ? QStringLiteral("小型PLC系列")
                      : QString())
            << row.controller;
        CAppGlobalFunc::SetMainControlName(QString());
    }
}
