// Damaged catalog files: every reader, given a shipped file cut short, with
// flipped or zero bytes, or with every number made huge or negative, neither
// crashes nor trips the sanitizers, and answers with one of its results.

#include "CatalogRoot.h"

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <hwcatalog/QModbusInfo.h>

#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <functional>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The variants of one file: cut short, bytes flipped, zero bytes, every
// number huge, negative or long.
QList<QByteArray> variants(const QByteArray& original, quint32 seed)
{
    QList<QByteArray> out;
    QRandomGenerator random(seed);
    for (int i = 1; i <= 8; ++i)
        out << original.left(original.size() * i / 9);
    for (int i = 0; i < 8; ++i) {
        QByteArray flipped = original;
        for (int n = 0; n < 1 + i * 4 && !flipped.isEmpty(); ++n)
            flipped[int(random.bounded(flipped.size()))] = char(random.bounded(256));
        out << flipped;
    }
    QByteArray zeros = original;
    for (int n = 0; n < 16 && !zeros.isEmpty(); ++n)
        zeros[int(random.bounded(zeros.size()))] = '\0';
    out << zeros;
    for (const char* number : {"2147483647", "-2147483648", "-1", "99999999999999999999", "0"}) {
        QString text = QString::fromLatin1(original);
        text.replace(QRegularExpression(QStringLiteral("\\b\\d+\\b")), QLatin1String(number));
        out << text.toLatin1();
    }
    out << QByteArray() << QByteArray(70000, 'x') << original + QByteArray(5000, ',');
    return out;
}

// The series whose library tree a file is.
QString seriesOf(const QString& treeFile)
{
    if (treeFile == QLatin1String("NRLibTree.xml"))
        return QStringLiteral("小型PLC系列");
    if (treeFile == QLatin1String("NVLibTree.xml"))
        return QStringLiteral("中型PLC系列");
    return QStringLiteral("大型PLC系列");
}

// Reads the library tree of a series afresh and walks every item as the
// hardware configuration does; the number of items.
int readLibraryTree(const QString& treeFile)
{
    CAppGlobalFunc::SetCpuMode(seriesOf(treeFile));
    CHWLibTreeFileParser* parser = CHWLibTreeFileParser::Instance();
    QStandardItemModel* model = parser->GetFileData();
    int items = 0;
    QList<QStandardItem*> open;
    for (int row = 0; row < model->rowCount(); ++row)
        open << model->item(row);
    while (!open.isEmpty()) {
        QStandardItem* item = open.takeLast();
        ++items;
        parser->GetRedundancyInfo(item->text());
        parser->GetPicName(item->text());
        for (int row = 0; row < item->rowCount(); ++row)
            open << item->child(row);
    }
    delete model;  // the view's, in the program
    CHWLibTreeFileParser::ReleaseInstance();
    CAppGlobalFunc::SetCpuMode(QString());
    return items;
}

// Runs the reader of a file once more from scratch.
void readAgain(const CatalogRoot& root, const QString& relative)
{
    CatalogRoot::releaseAll();
    QHWCatalogContainer::ReleaseInstance();
    const QString name = relative.section(QLatin1Char('/'), -1);
    if (relative.endsWith(QLatin1String("String_Table_SYS_zh.ini"))) {
        CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@CPU_NX776C@"));
    } else if (name == QLatin1String("HWLibTree.cfg")) {
        const int result = QCfgData::getInstance()->ReadDevTreeCfg();
        EXPECT_TRUE(result >= 0 && result <= 4) << result;
        if (result == 0) {
            EXPECT_EQ(QCfgData::getInstance()->SaveDevTreeData(), 0);
        }
    } else if (name == QLatin1String("HWCommonCFG.ini")) {
        QHwCommonCFG::getInstance()->getCFGItem(QStringLiteral("thirdPart"), QStringLiteral("DEVICECLASS"));
    } else if (name == QLatin1String("HWSharedInfo.ini")) {
        for (const tagHWDevInfoItem* row : QHwDeviceInfos::getInstance()->getDeviceInfo(QStringLiteral("NX965C")))
            EXPECT_TRUE(row->Kind == 0 || row->Kind == 1);
    } else if (name == QLatin1String("ProtocolInfo.ini")) {
        CProtocolInfo::getInstance()->GetCommnuMaxNum(QStringLiteral("NX776C"), QStringLiteral("CModbusSlave_TCP"));
    } else if (name == QLatin1String("PortCfg.xml")) {
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        if (const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(QStringLiteral("COM1"))) {
            EXPECT_EQ(cfg->strName, QStringLiteral("COM1"));
        }
    } else if (name.endsWith(QLatin1String(".AHC"))) {
        CModCFG cfg;
        const QString model = name.left(name.size() - 4);
        const char search = cfg.SearchModInfo(model);
        EXPECT_TRUE(search == 1 || search == 2) << int(search);
        const char all = cfg.GetAllModulesInfo(root.path(relative));
        EXPECT_TRUE(all >= 1 && all <= 3) << int(all);
        cfg.SearchModlBasicInfo(model);
        cfg.GetGlobalAndRootInfo(root.hardware(QStringLiteral("PCBasedIO/")));
        // Walk everything the records hold, as the configuration does.
        for (tagCFG_MOD_INFO* m : qAsConst(cfg.m_ModCfgMap)) {
            const qint32 value = -1;
            _tagCCParam item;
            item.setValue(&value, sizeof value);
            for (int p = 0; m->Params && p < m->ParamCount; ++p)
                for (quint32 s = 0; s < m->Params[p].SectionCount; ++s)
                    GetSymbolicString(m->Params[p], int(s), item);
            for (int c = 0; m->Channels && c < m->ChannelCount; ++c)
                for (int p = 0; m->Channels[c].Params && p < m->Channels[c].ParamCount; ++p)
                    GetSymbolicString(m->Channels[c].Params[p], item);
            for (int s = 0; m->Class == 1 && m->Cpu.CpuParam.SubMods && s < m->Cpu.CpuParam.SubModCount; ++s)
                EXPECT_LE(m->Cpu.CpuParam.SubMods[s].Class, 3);
        }
    } else if (name == QLatin1String("ModuleChannel.ini")) {
        // Every channel and child module a record counts is there (the
        // sanitizer sees an array shorter than its count), names end in zero.
        const QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
        for (const tagModInfo* m : qAsConst(c->m_ModChannelMap)) {
            for (int j = 0; j < m->ChildModNum; ++j)
                EXPECT_GE(int(m->ChildMod[j]) + int(m->ChildModChNum[j]), 0);
            for (int k = 0; m->Channels && k < m->ChannelNum; ++k)
                EXPECT_EQ(m->Channels[k].Name[32], '\0');
            EXPECT_EQ(m->Name[32], '\0');
            EXPECT_EQ(c->GetModChannelInfo(QString::fromLatin1(m->Name).toLower()), m);
        }
    } else if (name.endsWith(QLatin1String("LibTree.xml"))) {
        readLibraryTree(name);
    } else if (name.startsWith(QLatin1String("ModbusSlave_"))) {
        QModbusInfo info;
        info.FillModbusInfoToMap();
        info.FillModbusInfoToMap();
        for (const tagMODBUS_DEVICE_PARAM* d : qAsConst(info.m_ModbusMap)) {
            const qint16 value = 1;
            _tagCCParam item;
            item.setValue(&value, sizeof value);
            for (int o = 0; d->Slave.Orders && o < d->Slave.OrderCount; ++o)
                for (int p = 0; d->Slave.Orders[o].Params && p < d->Slave.Orders[o].ParamCount; ++p)
                    GetSymbolicString(d->Slave.Orders[o].Params[p], item);
        }
    }
}

}  // namespace

TEST(DamagedFiles, EveryReaderSurvivesDamagedVariantsOfTheShippedFiles)
{
    CatalogRoot root;
    root.addSampleCatalog();
    QStringList files{QStringLiteral("config/String_Table_SYS_zh.ini")};
    for (const char* file : {"HWLibTree.cfg", "HWCommonCFG.ini", "HWSharedInfo.ini", "ProtocolInfo.ini", "PortCfg.xml",
                             "ModbusTCP/ModbusSlave_TCP.ini", "ModbusRTU/ModbusSlave_RTU.ini", "ModuleChannel.ini",
                             "NRLibTree.xml", "NVLibTree.xml", "NXLibTree.xml"})
        files << QStringLiteral("Target/HardWare/") + QLatin1String(file);
    for (const QString& ahc : QDir(root.hardware(QStringLiteral("PCBasedIO"))).entryList({QStringLiteral("*.AHC")}))
        files << QStringLiteral("Target/HardWare/PCBasedIO/") + ahc;
    quint32 seed = 54;
    for (const QString& file : qAsConst(files)) {
        const QByteArray original = readAll(root.path(file));
        ASSERT_FALSE(original.isEmpty()) << qPrintable(file);
        int n = 0;
        for (const QByteArray& variant : variants(original, seed++)) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1, variant %2").arg(file).arg(n++)));
            root.write(file, variant);
            readAgain(root, file);
        }
        root.write(file, original);
    }
}

// Many groups of the largest count: every group is bounded by the keys it
// has and the whole file by the rows a page can show, so a small file never
// becomes millions of rows.
TEST(DamagedFiles, ManyGroupsOfHugeCountsMakeFewRows)
{
    struct Case {
        int groups;
        int refsPerGroup;
        int rowsPerGroup;  // of the first group
        int total;
    };
    const Case cases[] = {
        {400, 0, 1, 400},          // ParaRefNum alone: one key, one row
        {400, 3, 4, 400 * 4},      // three Ref keys and the count: four rows
        {20000, 3, 4, 0xFFFF},     // more than a page shows in all: cut there
    };
    for (const Case& c : cases) {
        QByteArray file;
        for (int g = 0; g < c.groups; ++g) {
            file += "[D" + QByteArray::number(g) + "]\nParaRefNum=65535\n";
            for (int r = 0; r < c.refsPerGroup; ++r)
                file += "Ref" + QByteArray::number(r) + "=a|b\n";
        }
        CatalogRoot root;
        root.write(QStringLiteral("Target/HardWare/HWSharedInfo.ini"), file);
        QHwDeviceInfos::ReleaseInstance();
        const QHwDeviceInfos* infos = QHwDeviceInfos::getInstance();
        EXPECT_EQ(infos->getDeviceInfo(QStringLiteral("D0")).size(), c.rowsPerGroup) << c.groups;
        int total = 0;
        for (int g = 0; g < c.groups; ++g)
            total += infos->getDeviceInfo(QStringLiteral("D%1").arg(g)).size();
        EXPECT_EQ(total, c.total) << c.groups;
        QHwDeviceInfos::ReleaseInstance();
    }
}

TEST(DamagedFiles, HugeCountsCostNothing)
{
    CatalogRoot root;
    root.write(QStringLiteral("Target/HardWare/HWSharedInfo.ini"),
               "[Dev]\nParaRefNum=2147483647\nRef0=a|b\nParaConstNum=2147483647\nConst0=c|d\n");
    root.write(QStringLiteral("Target/HardWare/ProtocolInfo.ini"),
               "[ControlInfo]\nsize=2147483647\n1\\control=NX\n1\\Commun\\size=2147483647\n1\\Commun\\1\\Name=D\n"
               "1\\Commun\\1\\MaxNum=3\n");
    root.write(QStringLiteral("Target/HardWare/HWLibTree.cfg"),
               "[Lib_Tree]\nItemNum=2147483647\nLevelNum=2147483647\nName1=A\nLevel1=0\n");
    // A group makes no more reference rows than it has keys: its four keys
    // give Ref0's row and three empty ones, then the constant row.
    EXPECT_EQ(QHwDeviceInfos::getInstance()->getDeviceInfo(QStringLiteral("Dev")).size(), 4 + 1);
    EXPECT_EQ(CProtocolInfo::getInstance()->GetCommnuMaxNum(QStringLiteral("NX"), QStringLiteral("D")), 3);
    EXPECT_EQ(QCfgData::getInstance()->ReadDevTreeCfg(), 4);
    EXPECT_EQ(QCfgData::getInstance()->Items().size(), 1);
    // A count far beyond the groups of the file reads the groups there are.
    root.write(QStringLiteral("Target/HardWare/ModuleChannel.ini"),
               "[Common1]\nCount=2147483647\n[Mod1]\nName=A\nGsdName=A.GSD\nChannelNum=0\nChildModNum=0\n"
               "[mod3]\nName=C\nGsdName=C.GSD\nChannelNum=0\nChildModNum=0\n"
               "[Mod04]\nName=D\nGsdName=D.GSD\nChannelNum=0\nChildModNum=0\n");
    QHWCatalogContainer::ReleaseInstance();
    EXPECT_EQ(QHWCatalogContainer::getInstance()->m_ModChannelMap.keys(), (QStringList{"A", "C"}));
    QHWCatalogContainer::ReleaseInstance();
}

// XML nested deeper than a DOM tree can be built, read and freed with: the
// file is refused as a file that is no XML is, nothing crashes.
TEST(DamagedFiles, DeeplyNestedXmlIsRefused)
{
    const auto nested = [](const QByteArray& open, const QByteArray& inner, const QByteArray& close, int depth) {
        QByteArray xml = open;
        for (int i = 0; i < depth; ++i)
            xml += inner;
        for (int i = 0; i < depth; ++i)
            xml += "</Module>";
        return xml + close;
    };
    struct Row {
        int depth;
        bool read;
    };
    for (const Row& r : {Row{50, true}, Row{100000, false}}) {
        SCOPED_TRACE(r.depth);
        CatalogRoot root;
        QByteArray tree = "<LibTree><Node><Name>Top</Name>";
        for (int i = 0; i < r.depth; ++i)
            tree += "<Node><Name>n</Name>";
        for (int i = 0; i < r.depth; ++i)
            tree += "</Node>";
        root.write(QStringLiteral("Target/HardWare/NVLibTree.xml"), tree + "</Node></LibTree>");
        EXPECT_EQ(readLibraryTree(QStringLiteral("NVLibTree.xml")), r.read ? r.depth + 1 : 0);

        root.write(QStringLiteral("Target/HardWare/PortCfg.xml"),
                   nested("<root><Controller CtrlName=\"NX\"><Module Name=\"COM1\">",
                          "<Module Type=\"x\"><Item Name=\"a\" Type=\"QSpinBox\" Id=\"1\"/>",
                          "</Module></Controller></root>", r.depth));
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX"));
        const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(QStringLiteral("COM1"));
        EXPECT_EQ(cfg != nullptr, r.read);
        if (cfg) {
            EXPECT_EQ(cfg->lstItem.size(), r.depth);
        }
    }
}
