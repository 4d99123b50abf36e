// The station's hardware container: adding nodes, memory lists, the
// hardware section in the project file.
#include "support/TestNodes.h"

#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vp::test;

namespace {

struct Container : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        EXPECT_EQ(hw->HWInitializeMemoryList(), 2);  // no target configuration
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        EXPECT_EQ(hw->HWInitializeMemoryList(), 1);  // areas set up, no controller yet
        CAppGlobalFunc::SetUiBusy(false);
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    }
    // A controller root with a port and a bus under it.
    uint buildRoot()
    {
        auto* cpu = new CTstCpu;
        cpu->SetObjectID(1);
        auto* port = new CTstPort(cpu);
        auto* bus = new CTstBus(port);
        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus}) {
            n->setFrameContainer(hw->frameContainer());
            hw->dataContainer()->addAModule(n->ObjectID(), n);
        }
        return bus->ObjectID();
    }
    QString ioClass() const { return QString::fromLatin1(CTstIo::staticMetaObject.className()); }

    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
};

}  // namespace

TEST_F(Container, AddRows)
{
    ScriptedUiHost ui;
    // No controller model: nothing, the name stays.
    CAppGlobalFunc::SetMainControlName(QString());
    QString name = QStringLiteral("keep");
    EXPECT_EQ(hw->addObject(name, 0), 0u);
    EXPECT_EQ(name, QStringLiteral("keep"));
    // A controller model without a class: the name is emptied.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX-7 76"));
    name.clear();
    EXPECT_EQ(hw->addObject(name, 0), 0u);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(hw->getObjectByID(1), nullptr);

    const uint bus = buildRoot();
    // Unknown parent.
    name = ioClass();
    EXPECT_EQ(hw->addObject(name, 999), 0u);
    EXPECT_TRUE(name.isEmpty());
    // Unknown class.
    name = QStringLiteral("CNX_776");
    EXPECT_EQ(hw->addObject(name, bus), 0u);
    EXPECT_TRUE(name.isEmpty());
    // A module under the bus: placed, named, registered.
    name = ioClass();
    const uint id = hw->addObject(name, bus);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(name, ioClass().mid(1));
    auto* io = qobject_cast<CTstIo*>(hw->getObjectByID(id));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->GetInputBitOffset(), 0u);
    EXPECT_EQ(io->GetOutputBitOffset(), 0u);
    EXPECT_EQ(io->getModuleAddress(), QStringLiteral("0"));
    EXPECT_EQ(hw->GetObjectName(id), io->DisplayName());
    hw->onRename(id, QStringLiteral("IO_A"));
    EXPECT_EQ(hw->GetObjectName(id), QStringLiteral("IO_A"));
    EXPECT_TRUE(hw->IsUsedForDescName(QStringLiteral("IO_a")));
    EXPECT_TRUE(hw->removeObject(id));
    EXPECT_EQ(hw->getObjectByID(id), nullptr);
    EXPECT_FALSE(hw->removeObject(id));
}

TEST_F(Container, AThrownPlacementIsReportedAndUndone)
{
    const uint bus = buildRoot();
    tagOffsetMemoryInfo all;
    all.ulSize = 64;
    ASSERT_EQ(hw->AllocOffset(0, 0, &all, 1), 0);  // the input area is full
    const int before = hw->dataContainer()->modules().size();
    ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    QString name = ioClass();
    EXPECT_EQ(hw->addObject(name, bus), 0u);
    EXPECT_EQ(name, ioClass().mid(1));  // the model stays
    EXPECT_EQ(hw->dataContainer()->modules().size(), before);
    EXPECT_EQ(hw->getObjectByID(bus)->getSonSize(), 0);
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("错误"));
}

TEST_F(Container, MemoryListsClaimTheNodesPlaces)
{
    EXPECT_EQ(hw->HWInitializeMemoryList(), 1);  // no controller
    const uint bus = buildRoot();
    QString name = ioClass();
    const uint a = hw->addObject(name, bus);
    name = ioClass();
    const uint c = hw->addObject(name, bus);
    ASSERT_NE(c, 0u);
    auto* second = qobject_cast<CTstIo*>(hw->getObjectByID(c));
    EXPECT_EQ(second->GetInputBitOffset(), 4u * 8);
    // Memory set up again: both modules claim their places.
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    QHWMemManager scratch;
    hw->GetQHWMemManager(scratch);
    tagOffsetMemoryInfo r;
    r.ulSize = 4;
    EXPECT_EQ(QHWContainer::TryAlloc(scratch, &r, 1), 8);
    r = tagOffsetMemoryInfo();
    r.ulSize = 2;
    r.ulOffset = 0;
    EXPECT_EQ(QHWContainer::TryAlloc(scratch, &r, 2), -1);  // the first module's outputs
    Q_UNUSED(a)
}

TEST_F(Container, IECTypeSizes)
{
    struct Row { int code; bool ok; int size; };
    for (const Row& r : {Row{12, true, 0}, Row{0, true, 1}, Row{3, true, 2}, Row{6, true, 4}, Row{29, true, 8},
                         Row{8, false, 77}, Row{-1, false, 77}}) {
        int size = 77;
        EXPECT_EQ(QHWContainer::GetMemorySizeOfIECType(size, r.code), r.ok) << r.code;
        EXPECT_EQ(size, r.size) << r.code;
    }
}

TEST_F(Container, SectionRoundTripsThroughTheProjectFile)
{
    const uint bus = buildRoot();
    QString name = ioClass();
    ASSERT_NE(hw->addObject(name, bus), 0u);
    auto* info = new tagHWDevInfo;
    info->data = QByteArray("\x01\x02", 2);
    info->values = {7, -1};
    hw->currentDevInfos().insert(5, info);
    hw->UpdateHWInfoForVersion();

    QByteArray section;
    {
        QDataStream s(&section, QIODevice::WriteOnly);
        vp::prepareStream(s);
        hw->save(s);
        hw->SaveVersionAddCompile(s);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hw.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(file, *b.station()).ok());

    CStation reread;
    auto* other = new QHWContainer(&reread);
    reread.SetBaseDpContainer(other);
    ASSERT_TRUE(vp::ProjectFile::read(file, reread).ok());
    QByteArray again;
    {
        QDataStream s(&again, QIODevice::WriteOnly);
        vp::prepareStream(s);
        other->save(s);
        other->SaveVersionAddCompile(s);
    }
    EXPECT_EQ(again, section);
    EXPECT_EQ(other->versionDevInfos().value(5)->values, (QList<qint32>{7, -1}));
    EXPECT_EQ(other->dataContainer()->modules().size(), 4);
    reread.SetBaseDpContainer(nullptr);
    delete other;
}
