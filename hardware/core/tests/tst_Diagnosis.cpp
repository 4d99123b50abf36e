// A node's diagnosis information: the group "VP_D_<model>_<id>", the %S
// addresses of its items, the partner copies of a redundant pair and the
// blocks the node claims in the diagnosis area.
#include <testsupport/HwTestNodes.h>

#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

using namespace vp::test;

namespace {

// One entry of the configuration text.
QString entry(const QString& key, int size, int end, int partner, const QString& vars, const QString& version = "1.0")
{
    return QStringLiteral("<Module key=\"%1\" name=\"%1_D\" version=\"%6\" area=\"5\" size=\"%2\" base=\"0\" "
                          "end=\"%3\" partner=\"%4\">%5</Module>")
        .arg(key, QString::number(size), QString::number(end), QString::number(partner), vars, version);
}

QString var(const QString& name, const QString& type, int bits, const QString& comment = QString(), int strLen = 0)
{
    // One pass: the names hold the placeholder %1 of the node id.
    return QStringLiteral("<Var name=\"%1\" type=\"%2\" comment=\"%3\" init=\"0\" bits=\"%4\" strlen=\"%5\"/>")
        .arg(name, type, comment, QString::number(bits), QString::number(strLen));
}

const QString kTwoBools = var("NX765_%1_A_Local", "BOOL", 1, "本机 %1 号A") + var("NX765_%1_B_Local", "BOOL", 1, "本机B");

struct Diagnosis : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        CDiagnoseCfg::ReleaseInstance();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 4096;
        hw->HWInitializeMemoryList();
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        port = new CTstPort(cpu);
        bus = new CTstBus(port);
        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus}) {
            n->setFrameContainer(hw->frameContainer());
            hw->dataContainer()->addAModule(n->ObjectID(), n);
        }
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CDiagnoseCfg::ReleaseInstance();
    }
    void configure(const QString& modules)
    {
        QString why;
        ASSERT_TRUE(CDiagnoseCfg::getInstance()->loadFromXml(
            QStringLiteral("<DiagnoseCfg>%1</DiagnoseCfg>").arg(modules).toUtf8(), &why))
            << why.toStdString();
    }
    // Claims a diagnosis block at a fixed place: its offset, -1 when taken.
    int claim(quint32 offset, quint32 size)
    {
        tagOffsetMemoryInfo r;
        r.ulSize = size;
        r.ulOffset = offset;
        return hw->AllocOffset(0, 0, &r, 5);
    }
    bool isFree(quint32 offset, quint32 size, quint8 area = 5)
    {
        QHWMemManager scratch;
        hw->GetQHWMemManager(scratch);
        tagOffsetMemoryInfo r;
        r.ulSize = size;
        r.ulOffset = offset;
        return QHWContainer::TryAlloc(scratch, &r, area) == int(offset);
    }
    // An I/O node of the model and id below the bus (not in the id map).
    CTstIo* io(const QString& model, uint id)
    {
        auto* n = new CTstIo(bus);
        n->SetObjectID(id);
        n->init(model);
        n->setFrameContainer(hw->frameContainer());
        return n;
    }
    // The model of an I/O node added by class name (the name without "C").
    static QString ioModel() { return QString::fromLatin1(CTstIo::staticMetaObject.className()).mid(1); }
    CGlobalVarContainer* group(const QString& name) { return b.station()->GroupMap().value(name.toUpper()); }
    QStringList addresses(const CUnknown* n)
    {
        QStringList out;
        for (const DIAGNOSEVARIABLE* v : n->getDiagnose()->m_listVars)
            out << v->m_strName + QLatin1Char('@') + v->m_strAddress;
        return out;
    }

    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstBus* bus = nullptr;
};

}  // namespace

TEST_F(Diagnosis, ItemsGetTheirAddressesInTheNodesGroup)
{
    configure(entry("NX765", 4, 1000, 1, kTwoBools));
    ASSERT_EQ(claim(0, 12), 0);
    CTstIo* n = io("NX765", 3);
    n->CreateDiagnoseInfor();
    ASSERT_NE(n->getDiagnose(), nullptr);
    EXPECT_EQ(n->getDiagVarGroupName(), QStringLiteral("VP_D_NX765_3"));
    EXPECT_EQ(n->GetDiagBitOffset(), 12u * 8);
    EXPECT_EQ(n->GetDiagBitSize(), 32u);
    // The controller has no diagnosis copy: no partner copies.
    EXPECT_EQ(n->getPartnerFlag(), 0);
    EXPECT_EQ(addresses(n), (QStringList{"NX765_3_A_Local@%SX12.0", "NX765_3_B_Local@%SX12.1"}));
    EXPECT_EQ(n->getDiagnose()->m_listVars[0]->m_strComment, QStringLiteral("本机 3 号A"));
    CGlobalVarContainer* g = group("VP_D_NX765_3");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGroupName(), QStringLiteral("VP_D_NX765_3"));
    EXPECT_EQ(g->GetGroupFlag(), 4);
    ASSERT_EQ(g->GetVarList().size(), 2);
    const CBaseDB* a = g->GetVarList()[0];
    EXPECT_EQ(a->GetAddress(), QStringLiteral("%SX12.0"));
    EXPECT_EQ(a->GetTypeID(), 12);
    EXPECT_EQ(a->GetOffset(), 96);  // a BOOL's offset is in bits
    EXPECT_EQ(a->GetRefID(), 5);
    EXPECT_TRUE(a->GetAccess());
    EXPECT_FALSE(isFree(12, 1));
    EXPECT_TRUE(n->CUnknown::checkDiagnoseVersion());

    // Freed: the block comes back, the group goes, the copy stays.
    n->FreeDialogMem();
    EXPECT_TRUE(isFree(12, 4));
    EXPECT_EQ(group("VP_D_NX765_3"), nullptr);
    EXPECT_EQ(n->GetDiagBitOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(n->GetDiagBitSize(), 0u);
    EXPECT_NE(n->getDiagnose(), nullptr);
    n->FreeDialogMem();  // twice changes nothing
    EXPECT_TRUE(isFree(12, 4));
}

TEST_F(Diagnosis, PartnerCopiesSitAThousandBytesHigherAndAreClaimed)
{
    configure(entry("TST-CPU", 4, 1000, 1, var("CPU_Run_Local", "BOOL", 8, "本机运行")) +
              entry("NX765", 4, 1000, 0, kTwoBools) + entry("NX999", 4, 999, 1, kTwoBools));
    cpu->CreateDiagnoseInfor();
    ASSERT_NE(cpu->getDiagnose(), nullptr);
    EXPECT_EQ(cpu->getPartnerFlag(), 1);
    EXPECT_EQ(addresses(cpu), (QStringList{"CPU_Run_Local@%SX0.0", "CPU_Run_Remote@%SX1000.0"}));
    EXPECT_EQ(cpu->getDiagnose()->m_listVars[1]->m_strComment, QStringLiteral("对方机运行"));
    ASSERT_EQ(claim(4, 8), 4);

    CTstIo* n = io("NX765", 3);
    n->CreateDiagnoseInfor();
    EXPECT_EQ(n->getPartnerFlag(), 1);  // the controller's copy decides, not the module's own flag
    EXPECT_EQ(addresses(n), (QStringList{"NX765_3_A_Local@%SX12.0", "NX765_3_A_Remote@%SX1012.0",
                                         "NX765_3_B_Local@%SX12.1", "NX765_3_B_Remote@%SX1012.1"}));
    CGlobalVarContainer* g = group("VP_D_NX765_3");
    ASSERT_NE(g, nullptr);
    const CBaseDB* remote = g->FindVarByName(QStringLiteral("NX765_3_A_Remote"));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetAddress(), QStringLiteral("%SX1012.0"));
    EXPECT_EQ(remote->GetComment(), QStringLiteral("对方机 3 号A"));
    EXPECT_EQ(remote->GetOffset(), 1012 * 8);
    // The partner block is the node's: nobody else is placed there.
    EXPECT_FALSE(isFree(1012, 1));
    EXPECT_FALSE(isFree(1015, 1));
    EXPECT_TRUE(isFree(1016, 1));
    // The memory lists made again claim both blocks.
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    EXPECT_FALSE(isFree(1012, 1));
    EXPECT_FALSE(isFree(12, 1));
    // Freeing gives both back.
    n->FreeDialogMem();
    EXPECT_TRUE(isFree(1012, 4));
    EXPECT_TRUE(isFree(12, 4));

    // A range that does not end at 1000 never has partner copies.
    CTstIo* other = io("NX999", 40);
    other->CreateDiagnoseInfor();
    EXPECT_EQ(other->getDiagnose()->m_listVars.size(), 2);
    EXPECT_TRUE(isFree(other->GetDiagBitOffset() / 8 + 1000, 4));
}

TEST_F(Diagnosis, NoPlaceForThePartnerBlockFailsLikeAFullArea)
{
    configure(entry("TST-CPU", 4, 1000, 1, var("CPU_Run_Local", "BOOL", 8)) + entry("NX765", 4, 1000, 0, kTwoBools));
    cpu->CreateDiagnoseInfor();
    ASSERT_EQ(claim(1004, 4), 1004);  // where the next module's partner copies would go
    CTstIo* n = io("NX765", 3);
    try {
        n->CreateDiagnoseInfor();
        FAIL() << "no exception";
    } catch (const QString& text) {
        EXPECT_EQ(text, QStringLiteral("call AllocDiagMem() assigned Diagnoset memroy failue."));
    }
    EXPECT_TRUE(isFree(4, 4));  // the own block is not kept either
    EXPECT_EQ(n->getDiagnose(), nullptr);
}

TEST_F(Diagnosis, AFullAreaMakesTheAdditionFail)
{
    const QString model = ioModel();
    configure(entry(model, 4, 4096, 0, var("IO_%1_A", "BOOL", 1)));
    ASSERT_EQ(claim(0, 4096), 0);
    ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("[%1]的诊断信息地址分配失败,无法添加模块").arg(model), vp::ui::Ok);
    QString name = QString::fromLatin1(CTstIo::staticMetaObject.className());
    const int groups = b.station()->GroupList().size();
    EXPECT_EQ(hw->addObject(name, bus->ObjectID()), 0u);
    EXPECT_EQ(bus->getSonSize(), 0);
    // The group made before the refusal is gone with the node.
    EXPECT_EQ(b.station()->GroupList().size(), groups);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("错误"));
}

TEST_F(Diagnosis, AddingAndRemovingAModuleTakesAndReturnsItsBlock)
{
    configure(entry(ioModel(), 4, 1000, 0, var("IO_%1_A", "BOOL", 1) + var("IO_%1_W", "WORD", 16)));
    QString name = QString::fromLatin1(CTstIo::staticMetaObject.className());
    const uint id = hw->addObject(name, bus->ObjectID());
    ASSERT_NE(id, 0u);
    CUnknown* n = hw->getObjectByID(id);
    const QString groupName = QStringLiteral("VP_D_%1_%2").arg(ioModel().toUpper()).arg(id);
    EXPECT_EQ(n->getDiagVarGroupName(), groupName);
    ASSERT_NE(group(groupName), nullptr);
    EXPECT_FALSE(isFree(0, 4));
    EXPECT_TRUE(hw->removeObject(id));
    EXPECT_TRUE(isFree(0, 4));
    EXPECT_EQ(group(groupName), nullptr);
}

// An item of a type outside the table keeps its place in both counters: the
// partner of every item stays 1000 bytes above it. The partner flag is the
// controller's even where the range gives no partner copies.
TEST_F(Diagnosis, AnUnknownTypeKeepsThePartnerCopiesInStep)
{
    configure(entry("TST-CPU", 4, 1000, 1, var("CPU_Run_Local", "BOOL", 8)) +
              entry("NX765", 4, 1000, 0, var("A_Local", "BOOL", 1) + var("X_Local", "LREAL", 8) +
                                              var("W_Local", "WORD", 16)) +
              entry("NX999", 4, 999, 0, var("A_Local", "BOOL", 1)));
    cpu->CreateDiagnoseInfor();
    ASSERT_EQ(claim(4, 8), 4);
    CTstIo* n = io("NX765", 3);
    n->CreateDiagnoseInfor();
    EXPECT_EQ(addresses(n), (QStringList{"A_Local@%SX12.0", "A_Remote@%SX1012.0", "X_Local@Error", "X_Remote@Error",
                                         "W_Local@%SW13", "W_Remote@%SW1013"}));
    CTstIo* other = io("NX999", 4);
    other->CreateDiagnoseInfor();
    EXPECT_EQ(other->getPartnerFlag(), 1);
    EXPECT_EQ(addresses(other).size(), 1);
}

TEST_F(Diagnosis, AddressRows)
{
    configure(entry("NX765", 20, 1000, 0,
                    var("B1", "BOOL", 1) + var("W", "WORD", 16) + var("Y", "BYTE", 8) + var("S", "SINT", 8) +
                        var("D", "DWORD", 32) + var("T", "TIME", 32) + var("STR", "STRING", 32, "", 4) +
                        var("X", "LREAL", 8)));
    ASSERT_EQ(claim(0, 12), 0);
    CTstIo* n = io("NX765", 3);
    n->CreateDiagnoseInfor();
    // A WORD after a BOOL of one bit shares the BOOL's byte.
    EXPECT_EQ(addresses(n), (QStringList{"B1@%SX12.0", "W@%SW12", "Y@%SB14", "S@%SB15", "D@%SD16", "T@%SMD20",
                                         "STR@%SB24", "X@Error"}));
    CGlobalVarContainer* g = group("VP_D_NX765_3");
    ASSERT_NE(g, nullptr);
    struct Row {
        const char* name;
        int typeId;
        int offset;
        int size;
    } rows[] = {{"W", 3, 12, 2}, {"Y", 2, 14, 1}, {"S", 14, 15, 1}, {"D", 5, 16, 4}, {"STR", 8, 24, 4}, {"X", 37, 28, 0}};
    for (const Row& row : rows) {
        const CBaseDB* v = g->FindVarByName(QLatin1String(row.name));
        ASSERT_NE(v, nullptr) << row.name;
        EXPECT_EQ(v->GetTypeID(), row.typeId) << row.name;
        EXPECT_EQ(v->GetOffset(), row.offset) << row.name;
        EXPECT_EQ(v->GetSize(), row.size) << row.name;
    }
    EXPECT_TRUE(g->FindVarByName(QStringLiteral("STR"))->inherits("CStringDB"));
}

TEST_F(Diagnosis, ItemsOnlyWithinTheBlock)
{
    // A BYTE after a BOOL would end past the 1-byte block: it is not placed
    // (nor anything after it), though it starts inside.
    configure(entry("NX765", 1, 1000, 0, var("A", "BOOL", 1) + var("Y", "BYTE", 8) + var("Z", "BOOL", 1)));
    CTstIo* n = io("NX765", 3);
    n->CreateDiagnoseInfor();
    EXPECT_EQ(addresses(n), (QStringList{"A@%SX0.0"}));
    EXPECT_EQ(group("VP_D_NX765_3")->GetVarList().size(), 1);
}

TEST_F(Diagnosis, ConfigurationKeysAndVersions)
{
    configure(entry("TST-CPU_TSTBUS", 4, 1000, 0, var("Own", "BOOL", 1), "2.0") +
              entry("TSTBUS", 4, 1000, 0, var("Plain", "BOOL", 1)) +
              QStringLiteral("<Module key=\"OFF\" name=\"x\" area=\"255\"/><Module key=\"NONAME\" area=\"5\" size=\"4\"/>"));
    // A protocol asks "<module>_<protocol>" first.
    bus->CreateDiagnoseInfor();
    ASSERT_NE(bus->getDiagnose(), nullptr);
    EXPECT_EQ(bus->getDiagnose()->m_strName, QStringLiteral("TST-CPU_TSTBUS_D"));
    EXPECT_TRUE(bus->CUnknown::checkDiagnoseVersion());
    bus->getDiagnose()->m_strVersion = QStringLiteral("1.0");
    EXPECT_FALSE(bus->CUnknown::checkDiagnoseVersion());
    // No configuration, or one that gives no diagnosis (area 255, no name):
    // no diagnosis, and the version check passes.
    for (const char* model : {"UNKNOWN", "OFF", "NONAME"}) {
        CTstIo* n = io(QLatin1String(model), 50);
        n->CreateDiagnoseInfor();
        EXPECT_EQ(n->getDiagnose(), nullptr) << model;
        EXPECT_TRUE(n->getDiagVarGroupName().isEmpty()) << model;
        EXPECT_TRUE(n->CUnknown::checkDiagnoseVersion()) << model;
        delete n;
    }
    // A node whose type has a configuration but which has no copy fails it.
    CTstIo* none = io("TSTBUS", 60);
    EXPECT_FALSE(none->CUnknown::checkDiagnoseVersion());
    // The key argument replaces the model.
    CTstIo* keyed = io("UNKNOWN", 61);
    keyed->CreateDiagnoseInfor(QStringLiteral("TSTBUS"));
    ASSERT_NE(keyed->getDiagnose(), nullptr);
    EXPECT_EQ(keyed->getDiagVarGroupName(), QStringLiteral("VP_D_UNKNOWN_61"));
}

TEST_F(Diagnosis, ASeededRunOfAddsAndDeletesKeepsTheBlocksApart)
{
    target.m_areaI = 4096;
    target.m_areaQ = 4096;
    hw->HWInitializeMemoryList();
    configure(entry("TST-CPU", 8, 1000, 1, var("CPU_Run_Local", "BOOL", 8)) +
              entry(ioModel(), 12, 1000, 0, var("IO_%1_A_Local", "BOOL", 1) + var("IO_%1_W_Local", "WORD", 16)));
    cpu->CreateDiagnoseInfor();  // partner copies on: every block has a twin
    ASSERT_TRUE(cpu->getDiagnose());
    quint32 seed = 20261218;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    QList<uint> live;
    const QString name0 = QString::fromLatin1(CTstIo::staticMetaObject.className());
    for (int step = 0; step < 120; ++step) {
        if (live.isEmpty() || next() % 3 != 0) {
            QString name = name0;
            const uint id = hw->addObject(name, bus->ObjectID());
            if (id)
                live << id;
        } else {
            const uint id = live.takeAt(int(next() % uint(live.size())));
            ASSERT_TRUE(hw->removeObject(id));
            ASSERT_EQ(group(QStringLiteral("VP_D_%1_%2").arg(ioModel().toUpper()).arg(id)), nullptr);
        }
        // Own blocks and partner blocks: inside [0, 1000) and [1000, 2000), pairwise apart, all claimed.
        QList<QPair<uint, uint>> blocks{{cpu->GetDiagBitOffset() / 8, 8}, {cpu->GetDiagBitOffset() / 8 + 1000, 8}};
        for (uint id : live) {
            CUnknown* n = hw->getObjectByID(id);
            ASSERT_NE(n, nullptr);
            const uint at = n->GetDiagBitOffset() / 8;
            ASSERT_NE(n->GetDiagBitOffset(), 0xFFFFFFFFu);
            ASSERT_LE(at + 12, 1000u);
            blocks << qMakePair(at, 12u) << qMakePair(at + 1000, 12u);
        }
        for (int i = 0; i < blocks.size(); ++i) {
            ASSERT_FALSE(isFree(blocks[i].first, 1)) << step;
            for (int j = i + 1; j < blocks.size(); ++j)
                ASSERT_TRUE(blocks[i].first + blocks[i].second <= blocks[j].first ||
                            blocks[j].first + blocks[j].second <= blocks[i].first)
                    << step << " " << blocks[i].first << " " << blocks[j].first;
        }
    }
    EXPECT_GT(live.size(), 10);
    // The lists made again hold the same places.
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    for (uint id : live)
        EXPECT_FALSE(isFree(hw->getObjectByID(id)->GetDiagBitOffset() / 8 + 1000, 1));
}

// Adds, deletes and start offset moves of I/O modules in a seeded order: the
// input, output and diagnosis blocks of the live nodes never overlap, stay
// inside their areas and are claimed; the lists made again hold them all.
TEST_F(Diagnosis, ASeededRunWithOffsetMovesKeepsIOAndDiagnosisBlocksApart)
{
    target.m_areaI = 256;
    target.m_areaQ = 256;
    target.m_maxByteOffset = 256;
    hw->HWInitializeMemoryList();
    configure(entry(ioModel(), 12, 1000, 0, var("IO_%1_A_Local", "BOOL", 1) + var("IO_%1_W_Local", "WORD", 16)));
    quint32 seed = 57;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto freeIn = [this](quint8 area, quint32 offset, quint32 size) { return isFree(offset, size, area); };
    // A move as a module that can move does it.
    auto move = [](CTstIo* n, char area, uint offset) { return n->moveBlock(area, offset); };
    ScriptedUiHost ui;
    ui.alwaysMessage(QString(), vp::ui::Ok);  // an add into a full area is refused
    QList<uint> live;
    const QString name0 = QString::fromLatin1(CTstIo::staticMetaObject.className());
    int moved = 0;
    for (int step = 0; step < 150; ++step) {
        const uint roll = next() % 6;
        if (live.isEmpty() || roll < 3) {
            QString name = name0;
            if (const uint id = hw->addObject(name, bus->ObjectID()))
                live << id;
        } else if (roll == 3) {
            const uint id = live.takeAt(int(next() % uint(live.size())));
            ASSERT_TRUE(hw->removeObject(id));
            ASSERT_EQ(hw->HWInitializeMemoryList(), 0);  // as the tree does after a removal
        } else {
            auto* n = qobject_cast<CTstIo*>(hw->getObjectByID(live.at(int(next() % uint(live.size())))));
            ASSERT_NE(n, nullptr);
            const char area = char(1 + next() % 2);
            uint offset = 0;
            QString why;
            // Typed offsets: the start of the area up to one past its end.
            const QString typed = QString::number((next() % 66) * 4);
            if (n->checkStartOffsetInput(area, typed, &offset, &why))
                moved += move(n, area, offset) ? 1 : 0;
            else
                EXPECT_EQ(why, QStringLiteral("超出最大256字节偏移,请重新输入！")) << typed.toStdString();
        }
        struct Block { quint8 area; uint at; uint size; };
        QList<Block> blocks;
        for (uint id : live) {
            auto* n = qobject_cast<CTstIo*>(hw->getObjectByID(id));
            ASSERT_NE(n, nullptr);
            ASSERT_NE(n->inputBitOffset, 0xFFFFFFFFu);
            ASSERT_NE(n->outputBitOffset, 0xFFFFFFFFu);
            ASSERT_NE(n->GetDiagBitOffset(), 0xFFFFFFFFu);
            blocks << Block{1, n->inputBitOffset / 8, n->inputBytes} << Block{2, n->outputBitOffset / 8, n->outputBytes}
                   << Block{5, n->GetDiagBitOffset() / 8, 12};
        }
        for (int i = 0; i < blocks.size(); ++i) {
            const Block& a = blocks[i];
            ASSERT_LE(a.at + a.size, a.area == 5 ? 1000u : 256u) << step;
            ASSERT_FALSE(freeIn(a.area, a.at, 1)) << step;
            for (int j = i + 1; j < blocks.size(); ++j) {
                const Block& c = blocks[j];
                if (a.area == c.area)
                    ASSERT_TRUE(a.at + a.size <= c.at || c.at + c.size <= a.at)
                        << step << " area " << int(a.area) << ": " << a.at << " " << c.at;
            }
        }
    }
    EXPECT_GT(live.size(), 10);
    EXPECT_GT(moved, 5);
    // The lists made again from the nodes hold the same places.
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    for (uint id : live) {
        auto* n = qobject_cast<CTstIo*>(hw->getObjectByID(id));
        EXPECT_FALSE(freeIn(1, n->inputBitOffset / 8, 1));
        EXPECT_FALSE(freeIn(2, n->outputBitOffset / 8, 1));
        EXPECT_FALSE(freeIn(5, n->GetDiagBitOffset() / 8, 1));
    }
}
