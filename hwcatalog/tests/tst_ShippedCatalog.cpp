// The catalog that ships with the program, read through the catalog's own
// readers: every reference resolves, every placeholder has a text, every
// device of the library trees has a description, every controller a target
// file and its ports and limits.

#include "CatalogRoot.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <hwcatalog/QModbusInfo.h>

#include <base/IniFile.h>
#include <base/SettingsReader.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>

namespace {

const QString kVersion = QStringLiteral("V3.1.6B1");
// The order counts: leaves are gathered tree by tree, and the list of controllers expected further
// down follows it.
const char* const kTrees[] = {"NXLibTree.xml", "NVLibTree.xml", "NRLibTree.xml"};

struct Leaf {
    QString file;
    QString model;  // the text before '(' of the translated name
    bool controller = false;
};

// Walks the tree depth first, in document order, and appends the nodes that have no Node children.
// An empty group other than the two named below therefore counts as a device and would later be
// reported as lacking a description.
void collectLeaves(const QDomElement& element, const QString& file, QList<Leaf>& leaves)
{
    bool hasChildren = false;
    for (QDomElement n = element.firstChildElement(QStringLiteral("Node")); !n.isNull();
         n = n.nextSiblingElement(QStringLiteral("Node"))) {
        hasChildren = true;
        collectLeaves(n, file, leaves);
    }
    // Translated before the comparison, because the tree may hold a placeholder where the group
    // names below are plain text. A node without a Name element gives an empty text.
    const QString name =
        CStringTableSys::getInstance()->GetStringTableValue(element.firstChildElement(QStringLiteral("Name")).text());
    // The groups of imported devices are filled from the import folders.
    if (hasChildren || name == QString::fromUtf8("第三方DP设备") || name == QString::fromUtf8("第三方CANopen设备"))
        return;
    Leaf leaf;
    leaf.file = file;
    leaf.model = GetNameFromNodeComment(name);
    leaf.controller = element.firstChildElement(QStringLiteral("IsMainControl")).text().trimmed() == QLatin1String("1");
    leaves << leaf;
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failed open or parse the failure is recorded and a null element comes back.
// Only the first element below the document root is returned.
QDomElement treeTop(const CatalogRoot& root, const char* file)
{
    QFile f(root.hardware(QLatin1String(file)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&f)) << file;
    return doc.documentElement().firstChildElement();
}

QStringList ahcFiles(const CatalogRoot& root)
{
    return QDir(root.hardware(QStringLiteral("PCBasedIO"))).entryList({QStringLiteral("*.AHC")}, QDir::Files, QDir::Name);
}

}  // namespace

TEST(ShippedCatalog, EveryPlaceholderHasAText)
{
    CatalogRoot root;
    root.addSampleCatalog();
    const CStringTableSys* table = CStringTableSys::getInstance();
    // A match consumes both marks, so the closing '@' of one placeholder cannot open the next. The
    // slash admits keys that carry their group's name, such as "Group/Inner".
    const QRegularExpression marked(QStringLiteral("@([A-Za-z0-9_/]+)@"));
    int placeholders = 0;
    QDirIterator it(root.path(QStringLiteral("Target")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = marked.globalMatch(text); m.hasNext();) {
            // The table answers an unknown key with the key itself, so a result that differs from
            // the key proves an entry. It also means that an entry whose text equals its key would
            // fail here.
            const QString key = m.next().captured(1);
            ++placeholders;
            EXPECT_NE(table->GetStringTableValue(QLatin1Char('@') + key + QLatin1Char('@')), key)
                << qPrintable(it.fileName()) << ": @" << qPrintable(key) << "@";
        }
    }
    // Without this, an empty or absent Target folder would pass with nothing checked.
    EXPECT_GT(placeholders, 0);
    // The table itself: GBK, no text that the settings reader would take for a list.
    vp::SettingsReader settings(vp::TextEncoding::Gbk);
    ASSERT_TRUE(settings.load(root.path(QStringLiteral("config/String_Table_SYS_zh.ini"))));
    // An empty text differs from its key and would slip through the placeholder loop, so the
    // entries are checked for emptiness on their own.
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(settings.text(key).isEmpty()) << qPrintable(key);
    // The catalog's files are ASCII but the XML and the string table.
    QDirIterator files(root.path(QStringLiteral("Target")), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".xml")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The cast matters where char is signed: byte 0xE4 would be negative there and pass as
        // below 0x80.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            << qPrintable(path);
    }
}

TEST(ShippedCatalog, ModuleDescriptionsResolveEveryReference)
{
    CatalogRoot root;
    root.addSampleCatalog();
    const QStringList files = ahcFiles(root);
    // The loop relies on this file: its branch is the one that loads the global information tested
    // afterwards.
    ASSERT_TRUE(files.contains(QStringLiteral("TRVHardCfg.AHC")));
    CModCFG cfg;
    for (const QString& file : files) {
        const QString path = root.hardware(QStringLiteral("PCBasedIO/") + file);
        // This file holds the global and root data rather than a module, and its reader takes the
        // folder, not the file path. It must not reach the module checks below.
        if (file == QLatin1String("TRVHardCfg.AHC")) {
            EXPECT_EQ(cfg.GetGlobalAndRootInfo(root.hardware(QStringLiteral("PCBasedIO/"))), 1);
            continue;
        }
        // Every module of its own file, found by its model name.
        const QString model = file.left(file.size() - 4);
        // The name is the file name less the four characters of ".AHC". All three readers report
        // success with 1; the library tree test below relies on SearchModInfo giving 2 for a model
        // without a description.
        EXPECT_EQ(cfg.SearchModInfo(model), 1) << qPrintable(file);
        EXPECT_EQ(cfg.SearchModlBasicInfo(model), 1) << qPrintable(file);
        EXPECT_EQ(cfg.GetAllModulesInfo(path), 1) << qPrintable(file);
        // Every section a line names exists.
        vp::SettingsReader settings;
        ASSERT_TRUE(settings.load(path));
        const QStringList groups = settings.childGroups();
        // Captures the name after "Section=" up to the next comma or the end of the line, without
        // the blanks around it: "Section= A , x" gives "A".
        const QRegularExpression sectionRef(QStringLiteral("Section=\\s*([^,]+?)\\s*(,|$)"));
        for (const QString& key : settings.allKeys()) {
            // The part after the last slash is the line's own name, the rest its group:
            // "Module1/Param2" gives "Param2".
            const QString name = key.section(QLatin1Char('/'), -1);
            const bool paramLine = name.startsWith(QLatin1String("Param"));
            // Channel lines count only in groups whose name begins with "Module", while parameter
            // lines count in whichever group they stand. The two kinds also point to different
            // sections: "Channel." and "Parameter." plus the name.
            const bool channelLine = name.startsWith(QLatin1String("Channel")) && key.startsWith(QLatin1String("Module"));
            if (!paramLine && !channelLine)
                continue;
            // The raw line is needed: these lines may contain commas, and the settings reader
            // takes such a text for a list and returns no text for it.
            const QString value = settings.raw(key);
            for (auto m = sectionRef.globalMatch(value); m.hasNext();) {
                const QString target = (channelLine ? QStringLiteral("Channel.") : QStringLiteral("Parameter.")) +
                                       m.next().captured(1);
                EXPECT_TRUE(groups.contains(target)) << qPrintable(file) << " " << qPrintable(key) << " -> "
                                                     << qPrintable(target);
            }
        }
    }
    // ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(cfg.m_pGlobalInfo, nullptr);
    EXPECT_EQ(cfg.m_pGlobalInfo->AddressMode, 1);
    // The readers found every line: no list dropped, every section with a
    // class, every channel complete.
    ASSERT_FALSE(cfg.m_ModCfgMap.isEmpty());
    // One cfg served all the files, so its map now holds the modules of the whole folder and is
    // checked in one pass.
    for (auto it = cfg.m_ModCfgMap.cbegin(); it != cfg.m_ModCfgMap.cend(); ++it) {
        const tagCFG_MOD_INFO* m = it.value();
        const QString name = it.key();
        EXPECT_GT(m->DescripLen, 0u) << qPrintable(name);
        EXPECT_NE(m->Class, 0) << qPrintable(name);
        for (int p = 0; p < m->ParamCount; ++p) {
            // Tested inside the loop, so a module with a parameter count of 0 is free to have no
            // array at all.
            ASSERT_NE(m->Params, nullptr) << qPrintable(name);
            EXPECT_GT(m->Params[p].SectionCount, 0u) << qPrintable(name);
            // A section with an empty type was referenced but not filled in.
            for (quint32 s = 0; s < m->Params[p].SectionCount; ++s)
                EXPECT_NE(m->Params[p].Sections[s].Type[0], '\0') << qPrintable(name) << " param " << p;
        }
        for (int c = 0; c < m->ChannelCount; ++c) {
            const tagMOD_CHAN_PARAM& ch = m->Channels[c];
            EXPECT_NE(ch.Type[0], '\0') << qPrintable(name) << " channel " << c;
            EXPECT_NE(ch.AdrType, 0) << qPrintable(name) << " channel " << c;
            EXPECT_GT(ch.CommentLen, 0u) << qPrintable(name) << " channel " << c;
        }
        // Only the part that fits the class is examined: Cpu for class 1, Module for class 2.
        // Modules of other classes get just the common checks above.
        if (m->Class == 1) {
            EXPECT_GT(m->Cpu.CpuParam.SubModCount, 0) << qPrintable(name);
            EXPECT_GT(m->Cpu.BackBoard_Load_Power5V, 0) << qPrintable(name);
        }
        if (m->Class == 2) {
            EXPECT_GT(m->Module.Consumption_Power5V, 0) << qPrintable(name);
        }
    }
    // The loop does not look at the protocol pointers, so one model that must have both is picked
    // by name. A missing model gives a null pointer and stops the test here.
    const tagCFG_MOD_INFO* gateway = cfg.m_ModCfgMap.value(QStringLiteral("BQ-076"));
    ASSERT_NE(gateway, nullptr);
    ASSERT_NE(gateway->Module.Source_Protocol, nullptr);
    ASSERT_NE(gateway->Module.Purpose_Protocol, nullptr);
}

TEST(ShippedCatalog, ModbusSlavesWithTheirInstructions)
{
    CatalogRoot root;
    root.addSampleCatalog();
    QModbusInfo info;
    QStringList files = info.GetModbusFilePath();
    EXPECT_EQ(info.ReadModbusFilesToMap(files), 1);
    // Exactly these two; a further slave file in the catalog has to be added to the list.
    EXPECT_EQ(info.m_ModbusMap.keys(), (QStringList{"ModbusSlave_RTU", "ModbusSlave_TCP"}));
    for (const tagMODBUS_DEVICE_PARAM* d : info.m_ModbusMap) {
        EXPECT_EQ(d->StationType, 0);
        EXPECT_GT(d->Slave.MaxOrderNum, 0);
        EXPECT_GT(d->Slave.ParamCount, 0) << qPrintable(d->Name);
        // Both sets start empty for each device, so one slave cannot make up for what the other
        // lacks.
        QSet<int> ids;
        QSet<int> functions;
        // Checks one parameter list and adds its section ids to the device's set. It serves the
        // slave's own parameters and those of each instruction. A failing ASSERT leaves only this
        // lambda, and the test carries on with the next list.
        const auto sections = [&](const tagCFG_PARAM* list, int count) {
            for (int p = 0; p < count; ++p) {
                ASSERT_GT(list[p].SectionCount, 0u) << qPrintable(d->Name);
                for (quint32 s = 0; s < list[p].SectionCount; ++s) {
                    EXPECT_NE(list[p].Sections[s].Type[0], '\0') << qPrintable(d->Name);
                    EXPECT_NE(list[p].Name[0], '\0') << qPrintable(d->Name);
                    ids.insert(list[p].Sections[s].Id);
                }
            }
        };
        sections(d->Slave.Params, d->Slave.ParamCount);
        for (int o = 0; o < d->Slave.OrderCount; ++o) {
            const tagMODBUS_ORDER_PARAM& order = d->Slave.Orders[o];
            EXPECT_NE(order.Name[0], '\0');
            EXPECT_GT(order.ParamCount, 0);
            // Several instructions may share a function code; the set keeps one of each, so the
            // comparison below is about coverage, not about the number of instructions.
            functions.insert(order.FuncNO);
            sections(order.Params, order.ParamCount);
        }
        // Read, write and read-write instructions, with every instruction parameter id.
        EXPECT_EQ(functions, (QSet<int>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0F, 0x10, 0x17}));
        // An id counts wherever it was found, among the slave's own parameters or in an
        // instruction.
        for (int id = 80001; id <= 80015; ++id)
            EXPECT_TRUE(ids.contains(id)) << qPrintable(d->Name) << " " << id;
    }
}

TEST(ShippedCatalog, LibraryTreesControllersAndTheirDescriptions)
{
    CatalogRoot root;
    root.addSampleCatalog();
    // What describes a device: its module file, its channel layout, its
    // Modbus file, its information rows or (a controller) its target file.
    vp::SettingsReader channels;
    ASSERT_TRUE(channels.load(root.hardware(QStringLiteral("ModuleChannel.ini"))));
    QSet<QString> channelModels;
    // Names are stored upper-cased and the leaf's model is upper-cased for the lookup, so this
    // source matches in any case. The Modbus map is asked with the model exactly as written.
    for (const QString& group : channels.childGroups())
        if (group.startsWith(QLatin1String("Mod")))
            channelModels.insert(channels.text(group + QStringLiteral("/Name")).toUpper());
    QModbusInfo modbus;
    modbus.FillModbusInfoToMap();
    CModCFG modules;
    // The workbench configuration that ships with the program places the
    // target files of its software versions.
    vp::IniFile combine;
    // Read from the source tree, not from the test's catalog root.
    ASSERT_TRUE(combine.load(QStringLiteral(VP_SOURCE_DIR "/workbench/deploy/bin/VP_PLC_CombineLib.ini")));
    // The combine map is shared static state. It is emptied before filling so that no earlier
    // entries mix in, and it must be filled before the first GetCtrlTargetCfg() below.
    CAppGlobalFunc::DelCombineMap();
    CAppGlobalFunc::FillSysLibInfo(combine);

    QList<Leaf> leaves;
    for (const char* file : kTrees)
        collectLeaves(treeTop(root, file), QLatin1String(file), leaves);
    ASSERT_FALSE(leaves.isEmpty());
    QStringList controllers;
    for (const Leaf& leaf : leaves) {
        const tagCtrlTarget target = CAppGlobalFunc::GetCtrlTargetCfg(leaf.model, kVersion);
        if (leaf.controller) {
            controllers << leaf.model;
            EXPECT_TRUE(target.valid) << qPrintable(leaf.model);
            EXPECT_EQ(target.name, leaf.model);
            // The way back: the CPU type found through the name must itself lead to a name in the
            // same version.
            EXPECT_EQ(CAppGlobalFunc::GetCPUNameThroughID(target.cpuType, kVersion).isEmpty(), false);
        }
        // One source is enough, and the later ones are asked only if the earlier ones have
        // nothing. A SearchModInfo() result other than 2 counts as described.
        const bool described = leaf.controller || modules.SearchModInfo(leaf.model) != 2 ||
                               channelModels.contains(leaf.model.toUpper()) ||
                               modbus.m_ModbusMap.contains(leaf.model) ||
                               !QHwDeviceInfos::getInstance()->getDeviceInfo(leaf.model).isEmpty();
        EXPECT_TRUE(described) << qPrintable(leaf.file) << ": " << qPrintable(leaf.model);
        // The string table replaces a text only when it begins and ends with '@'. A mark left in
        // the model shows a placeholder that was never translated.
        EXPECT_FALSE(leaf.model.contains(QLatin1Char('@'))) << qPrintable(leaf.model);
    }
    // The order is that of the trees and of the nodes within them. A controller added to a tree
    // must be added here at the same place.
    EXPECT_EQ(controllers, (QStringList{"NX776C", "NX776", "NX767", "NX771C", "NX765", "NX750", "NX752", "BQ-656",
                                        "BW-656"}));
    // The controllers and the defaults the workbench configuration names are
    // controllers of the catalog.
    EXPECT_EQ(CAppGlobalFunc::GetCPUNameThroughID(
                  quint16(combine.valueIn(QStringLiteral("PLATFORMINFO"), QStringLiteral("Industry_DefaultPlatIDLib1")).toInt()),
                  kVersion),
              QStringLiteral("NX776C"));
    for (const char* key : {"Industry_DefaultPlatTrgLib1", "Industry_DefaultPlatTrgPrj1"})
        EXPECT_TRUE(controllers.contains(combine.valueIn(QStringLiteral("PLATFORMINFO"), QLatin1String(key)))) << key;
    // Entries are numbered from 1, with type and id paired by number: Version2_CPU_TYPE1 goes with
    // Version2_CPU_ID1. A count that is absent or no number reads as 0, and the loop then checks
    // nothing.
    for (int i = 1; i <= combine.valueIn(QStringLiteral("COMBINELIBPath"), QStringLiteral("VP_PLC_SUPORT_CPU_NUM_Version2")).toInt(); ++i) {
        const QString name =
            combine.valueIn(QStringLiteral("COMBINELIBPath"), QStringLiteral("Version2_CPU_TYPE%1").arg(i));
        const int id = combine.valueIn(QStringLiteral("COMBINELIBPath"), QStringLiteral("Version2_CPU_ID%1").arg(i)).toInt();
        EXPECT_TRUE(controllers.contains(name)) << qPrintable(name);
        EXPECT_EQ(CAppGlobalFunc::GetCtrlTargetCfg(name, kVersion).platform, id) << qPrintable(name);
    }
    // Emptied only now, because the target lookups above need it; nothing of it remains for later
    // tests.
    CAppGlobalFunc::DelCombineMap();

    // Each controller: its ports and protocols with their limits, and the
    // pages of its serial ports and Modbus objects.
    const CProtocolInfo* protocols = CProtocolInfo::getInstance();
    const QMap<int, QString>& ports = protocols->GetNXPortInfo().mapPort;
    const QMap<int, QString>& kinds = protocols->GetProtocolInfo().mapProtocol;
    // A letter first, then letters, digits or underscores. Both the port names and the protocol
    // names must fit.
    const QRegularExpression className(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    for (const QString& name : ports.values() + kinds.values())
        EXPECT_TRUE(className.match(name).hasMatch()) << qPrintable(name);
    EXPECT_EQ(ports.value(101), QStringLiteral("COM1"));
    for (const QString& controller : qAsConst(controllers)) {
        // constFind() tells a missing section from an empty one and spares the copy of all its
        // records that value() would make.
        const auto section = protocols->GetCommunInfo().mapCommun.constFind(controller);
        ASSERT_NE(section, protocols->GetCommunInfo().mapCommun.cend()) << qPrintable(controller);
        EXPECT_FALSE(section->mapPortLimit.isEmpty()) << qPrintable(controller);
        for (auto port = section->mapPortLimit.cbegin(); port != section->mapPortLimit.cend(); ++port) {
            // The limits refer to ports and protocols by number alone, so each number must also
            // occur in the general tables.
            EXPECT_TRUE(ports.contains(port.key())) << qPrintable(controller) << " port " << port.key();
            EXPECT_GT(port.value()->nProtocolMax, 0);
            for (const int protocol : port.value()->mapProtocolMax.keys())
                EXPECT_TRUE(kinds.contains(protocol)) << qPrintable(controller) << " protocol " << protocol;
        }
        // The limit is stored under the name with the leading C, while the page of the same object
        // below goes without it. Names compare exactly, so the two cannot be exchanged.
        EXPECT_GT(protocols->GetCommnuMaxNum(controller, QStringLiteral("CModbusSlave_TCP")), 0);

        // Pages are looked up under the main controller, so it has to be set before the first
        // getPortCfg() of each pass.
        CAppGlobalFunc::SetMainControlName(controller);
        for (const char* page : {"COM1", "ModbusTCP_Slave", "ModbusRTU_Slave", "ModbusSlave_TCP", "ModbusSlave_RTU",
                                 "ModbusTCP_Master", "ModbusRTU_Master", "Ethernet"}) {
            const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(QLatin1String(page));
            ASSERT_NE(cfg, nullptr) << qPrintable(controller) << " " << page;
            for (const _StParamItem* item : cfg->lstItem) {
                EXPECT_FALSE(item->strId.isEmpty());
                // With options present, the default is an index into them, not a value: "2" needs
                // at least three options. A default that is no number reads as 0 and passes.
                if (!item->lstOption.isEmpty()) {
                    const int def = item->strDefaultValue.toInt();
                    EXPECT_TRUE(def >= 0 && def < item->lstOption.size())
                        << qPrintable(controller) << " " << page << " " << qPrintable(item->strName);
                }
            }
        }
    }
}

TEST(ShippedCatalog, CommonFilesRead)
{
    CatalogRoot root;
    root.addSampleCatalog();
    QCfgData* tree = QCfgData::getInstance();
    // Success is 0 here, unlike the module and Modbus readers above, which return 1.
    EXPECT_EQ(tree->ReadDevTreeCfg(), 0);
    EXPECT_EQ(tree->Items().size(), tree->ItemCount());
    EXPECT_EQ(QHwCommonCFG::getInstance()->getCFGItem(QStringLiteral("thirdPart"), QStringLiteral("DEVICECLASS")),
              QStringLiteral("COtherDpModle"));
    EXPECT_EQ(QHwCommonCFG::getInstance()->getCFGItem(QStringLiteral("IOLIMITBYTESIZE"),
                                                      QStringLiteral("ModbusTCP_Master_input")),
              QStringLiteral("4096"));
    // Every row of every device has its caption and its value or reference.
    for (const char* device : {"Default", "NX965C", "NX796C", "ModbusSlave_TCP", "BQ-656", "NX776C"}) {
        const QList<tagHWDevInfoItem*> rows = QHwDeviceInfos::getInstance()->getDeviceInfo(QLatin1String(device));
        EXPECT_FALSE(rows.isEmpty()) << device;
        for (const tagHWDevInfoItem* row : rows) {
            EXPECT_FALSE(row->Caption.isEmpty()) << device;
            // Comparing the two flags for inequality demands that exactly one is empty: a row has
            // either a value or a reference, never both and never neither. Kind must agree, 0 for
            // a value and 1 for a reference.
            EXPECT_NE(row->Value.isEmpty(), row->RefKey.isEmpty()) << device << " " << qPrintable(row->Caption);
            EXPECT_EQ(row->Kind, row->RefKey.isEmpty() ? 0 : 1);
        }
    }
    // The channel layout of the DP models (five parts per channel, the child
    // modules' channels adding up).
    vp::SettingsReader channels;
    ASSERT_TRUE(channels.load(root.hardware(QStringLiteral("ModuleChannel.ini"))));
    // The default of -1 makes a missing count fail the next check, just as a count of 0 does.
    const int count = channels.number(QStringLiteral("Common1/Count"), -1);
    ASSERT_GT(count, 0);
    for (int i = 1; i <= count; ++i) {
        const QString g = QStringLiteral("Mod%1/").arg(i);
        EXPECT_FALSE(channels.text(g + QStringLiteral("GsdName")).isEmpty()) << i;
        const int n = channels.number(g + QStringLiteral("ChannelNum"), -1);
        const int children = channels.number(g + QStringLiteral("ChildModNum"), -1);
        ASSERT_GT(n, 0);
        ASSERT_GT(children, 0);
        int sum = 0;
        for (int j = 1; j <= children; ++j) {
            EXPECT_GT(channels.number(g + QStringLiteral("ChildMod%1").arg(j), -1), 0);
            // A missing entry lowers the sum by one instead of counting as 0, so it shows up
            // against the total. Two child modules with 4 channels each must belong to a
            // ChannelNum of 8.
            sum += channels.number(g + QStringLiteral("ChildModChNum%1").arg(j), -1);
        }
        EXPECT_EQ(sum, n) << i;
        // Empty parts count as well, so five parts means exactly four bars in the line.
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(channels.text(g + QStringLiteral("Ch%1").arg(k)).trimmed().split(QLatin1Char('|')).size(), 5)
                << i << " " << k;
    }
}

// Every controller the new-project dialog offers: its project's library is
// the one of its series, and each add request its protocols lead to finds
// devices in it (the groups the masters' add dialogs list).
TEST(ShippedCatalog, EveryControllersAddDialogsOfferDevices)
{
    CatalogRoot root;
    root.addSampleCatalog();
    // Pairs a protocol number with a group that must offer devices when the controller supports
    // that protocol. A protocol may appear in several rows, as 1 does.
    struct Need {
        int protocol;  // 0: every controller
        const char* group;
    } needs[] = {
        {0, "Modbus从站设备"}, {1, "DP IO模块"}, {1, "通信接口模块"}, {20, "通信设备"}, {22, "EIO模块"},
    };
    // Gathered once, before the loop. A leaf holds plain strings, so the list survives the
    // releases made in each pass.
    QList<Leaf> leaves;
    for (const char* file : kTrees)
        collectLeaves(treeTop(root, file), QLatin1String(file), leaves);
    int controllers = 0;
    for (const Leaf& leaf : leaves) {
        if (!leaf.controller)
            continue;
        ++controllers;
        CatalogRoot::releaseAll();
        CAppGlobalFunc::SetCpuMode(QString());
        CAppGlobalFunc::SetMainControlName(leaf.model);
        // Released after the controller's name is set, so that the next Instance() is created with
        // that name already in place.
        CHWLibTreeFileParser::ReleaseInstance();
        CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance();
        // The test owns the model. It has to outlive the search and the walk below and is freed at
        // the end of the pass, after the library instance.
        std::unique_ptr<QStandardItemModel> model(library->GetFileData());  // the panel's, in the program
        EXPECT_GT(model->rowCount(), 0) << leaf.model.toStdString();
        // 0 is put in by hand so that the row meant for every controller passes the same test as
        // the others. A controller without a limit section gives an empty map and keeps this one
        // entry.
        QSet<int> protocols{0};
        const tagPortLimitMap ports = CProtocolInfo::getInstance()->GetCommunInfo().mapCommun.value(leaf.model);
        for (const tagPortLimit* port : ports.mapPortLimit)
            for (auto it = port->mapProtocolMax.constBegin(); it != port->mapProtocolMax.constEnd(); ++it)
                protocols.insert(it.key());
        for (const Need& need : needs) {
            // A controller whose ports list 1 and 20 is checked for the rows 0, 1 and 20; the row
            // for 22 is skipped.
            if (!protocols.contains(need.protocol))
                continue;
            // The result may be null. It still enters the list, the inner loop's test of item
            // skips it, and the device count of 0 then reports the missing group.
            const QStandardItem* group = library->VagueFindItem(QString::fromUtf8(need.group));
            // A device: a leaf below the group that is not a group of imported devices.
            QList<const QStandardItem*> open{group};
            int devices = 0;
            // Works breadth first: items are taken from the front, and children that have children
            // of their own are put at the back. Groups of imported devices may be empty and would
            // then look like leaves, so their name prefix keeps them out of the count.
            while (!open.isEmpty()) {
                const QStandardItem* item = open.takeFirst();
                for (int row = 0; item && row < item->rowCount(); ++row) {
                    const QStandardItem* child = item->child(row);
                    if (child->hasChildren())
                        open << child;
                    else if (!child->text().startsWith(QString::fromUtf8("第三方")))
                        ++devices;
                }
            }
            EXPECT_GT(devices, 0) << leaf.model.toStdString() << " " << need.group;
        }
        // Clears the controller before the library is released, so no pass leaves its choice
        // behind.
        CAppGlobalFunc::SetMainControlName(QString());
        CHWLibTreeFileParser::ReleaseInstance();
        model.reset();
    }
    // Nine is the number of controllers the library tree test names. It also fails when no leaf
    // was read and the loop had nothing to check.
    EXPECT_GE(controllers, 9);
}
