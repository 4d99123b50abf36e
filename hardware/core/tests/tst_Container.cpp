// The station's hardware container: adding nodes, memory lists, the
// hardware section in the project file.
#include <testsupport/HwTestNodes.h>

#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vp::test;

namespace {

// Each test gets a fresh station with a new container attached. The fixture owns the container,
// and the station only holds a pointer to it. b and target are members, so they are still alive
// when TearDown deletes hw.
struct Container : ::testing::Test {
    void SetUp() override
    {
        // The node classes have to be registered before any test asks addObject for one by its
        // class name.
        registerTestNodes();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        EXPECT_EQ(hw->HWInitializeMemoryList(), 2);  // no target configuration
        // The global keeps a pointer to the fixture's target, so the three area sizes set below
        // take effect without setting it again. TearDown clears the pointer before the member goes
        // away.
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        EXPECT_EQ(hw->HWInitializeMemoryList(), 1);  // areas set up, no controller yet
        // The busy flag is global, so it is put to a known state here. The test of a failed
        // placement later checks that it is off.
        CAppGlobalFunc::SetUiBusy(false);
    }
    void TearDown() override
    {
        // The station is detached first, so that it never points to a deleted container.
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        // The controller model is global too. Left set, it would carry over into the next test and
        // change what addObject does there.
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    }
    // A controller root with a port and a bus under it.
    uint buildRoot()
    {
        // The nodes are built by hand instead of through addObject. Each one therefore needs the
        // two steps addObject would otherwise cover: a frame container, and an entry in the id map
        // under its own id. Only the controller's id is fixed at 1. Callers use the returned bus
        // id and assume no number for it.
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
    // The full class name, with its leading "C", is what addObject takes. After a successful
    // addition the caller's string holds the same name without the "C", which is the model.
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
    // With parent id 0 the result depends on the globally set controller model. Other tests leave
    // that model empty and can still add modules under a bus. The return value 0 means that
    // nothing was added.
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
    // 999 is not in the id map. The class name is valid here, so the refusal comes from the parent
    // alone.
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
    // Offsets are kept in bits and counted separately for inputs and outputs, so the first module
    // starts at 0 in both areas.
    EXPECT_EQ(io->GetInputBitOffset(), 0u);
    EXPECT_EQ(io->GetOutputBitOffset(), 0u);
    EXPECT_EQ(io->getModuleAddress(), QStringLiteral("0"));
    EXPECT_EQ(hw->GetObjectName(id), io->DisplayName());
    hw->onRename(id, QStringLiteral("IO_A"));
    EXPECT_EQ(hw->GetObjectName(id), QStringLiteral("IO_A"));
    // The name in use is "IO_A" and the query is "IO_a": names are compared without regard to
    // case.
    EXPECT_TRUE(hw->IsUsedForDescName(QStringLiteral("IO_a")));
    EXPECT_TRUE(hw->removeObject(id));
    EXPECT_EQ(hw->getObjectByID(id), nullptr);
    // The id left the map with the first removal, so a second one finds nothing and returns false.
    EXPECT_FALSE(hw->removeObject(id));
}

TEST_F(Container, AThrownPlacementIsReportedAndUndone)
{
    const uint bus = buildRoot();
    tagOffsetMemoryInfo all;
    all.ulSize = 64;
    // Area 1 is the input area. A request for 64 bytes equals m_areaI, so it is placed at offset 0
    // and leaves no byte for a module.
    ASSERT_EQ(hw->AllocOffset(0, 0, &all, 1), 0);  // the input area is full
    const int before = hw->dataContainer()->modules().size();
    ScriptedUiHost ui;
    // The message appears while addObject is running, so it must be scripted before the call.
    ui.expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    QString name = ioClass();
    EXPECT_EQ(hw->addObject(name, bus), 0u);
    // The name was already changed to the model when the placement failed, and it is not emptied
    // afterwards. An unknown parent or class, in contrast, empties it.
    EXPECT_EQ(name, ioClass().mid(1));  // the model stays
    EXPECT_EQ(hw->dataContainer()->modules().size(), before);
    // The node must be gone from both places that could hold it: the id map, whose size is
    // compared above, and the list of the bus's children.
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
    // The first module takes input bytes 0 to 3, so the second starts at byte 4, which is bit 32.
    EXPECT_EQ(second->GetInputBitOffset(), 4u * 8);
    // Memory set up again: both modules claim their places.
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    QHWMemManager scratch;
    // The trial requests below run against this scratch manager, so they claim nothing in the
    // container itself.
    hw->GetQHWMemManager(scratch);
    tagOffsetMemoryInfo r;
    r.ulSize = 4;
    // A record with its default offset asks for any free place. The two modules hold input bytes 0
    // to 3 and 4 to 7, so the first gap of 4 bytes starts at 8.
    EXPECT_EQ(QHWContainer::TryAlloc(scratch, &r, 1), 8);
    // A fresh record keeps the first request's data out of the second. With ulOffset set, only
    // that exact place will do, and -1 says it is taken.
    r = tagOffsetMemoryInfo();
    r.ulSize = 2;
    r.ulOffset = 0;
    EXPECT_EQ(QHWContainer::TryAlloc(scratch, &r, 2), -1);  // the first module's outputs
    Q_UNUSED(a)
}

TEST_F(Container, IECTypeSizes)
{
    struct Row { int code; bool ok; int size; };
    // Code 12 is BOOL: it is accepted, but with size 0. Codes 8 (STRING) and -1 are refused, and
    // the 77 put in beforehand shows that a refused code leaves the size argument untouched.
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
    // The container's maps hold plain pointers, so the information is created on the heap and
    // handed over here.
    hw->currentDevInfos().insert(5, info);
    auto* point = new CPhysicalPointDB;
    point->SetName(QStringLiteral("Valve1"));
    point->SetType(QStringLiteral("BOOL"));
    point->SetTypeID(12);
    point->SetAddress(QStringLiteral("%QX0.1"));
    point->SetOffset(1);
    point->SetComment(QStringLiteral("阀门"));
    point->SetHash(CAppGlobalFunc::ComputeHashValue(QStringLiteral("Valve1")));
    point->m_iModuleID = int(bus);
    // Points are stored under their name in upper case, while the point itself keeps the spelling
    // "Valve1".
    hw->GetPhyVars()->insert(QStringLiteral("VALVE1"), point);
    // This fills the version maps from the current points and device information. It has to run
    // before saving, because the checks on the reread container look into those version maps.
    hw->UpdateHWInfoForVersion();

    // The expected bytes are the tree and current maps from save, followed by the version part.
    // Both this stream and the later one go through prepareStream, otherwise equal data could give
    // different bytes.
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
    // Comparing the bytes covers whatever save writes in one step. The checks after it pin single
    // values, so that a failure is easier to place.
    EXPECT_EQ(again, section);
    EXPECT_EQ(other->versionDevInfos().value(5)->values, (QList<qint32>{7, -1}));
    // The controller, the port, the bus and the one I/O module.
    EXPECT_EQ(other->dataContainer()->modules().size(), 4);
    // The version points are keyed by address, unlike the current points, which are keyed by
    // upper-case name.
    const CPhysicalPointDB* copy = other->versionPoints().value(QStringLiteral("%QX0.1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_iState, 0);
    EXPECT_EQ(copy->GetComment(), QStringLiteral("阀门"));
    EXPECT_EQ(other->GetPhyVars()->value(QStringLiteral("VALVE1"))->m_iModuleID, int(bus));
    reread.SetBaseDpContainer(nullptr);
    delete other;
}

namespace {

// A container whose hardware section carries bytes after its version map:
// a section the reader refuses only once the tree and the maps were read.
class TrailingContainer : public QHWContainer {
public:
    using QHWContainer::QHWContainer;
    void SaveVersionAddCompile(QDataStream& s) override
    {
        // The base part is written first, so everything before the four extra bytes is well formed
        // and gets read before the leftover is noticed.
        QHWContainer::SaveVersionAddCompile(s);
        s << qint32(7);
    }
};

}  // namespace

// A project whose hardware section is refused leaves the open station's
// container as it was: an empty one stays empty (nothing of the refused
// file's tree, points or device information), one with a tree keeps it.
TEST_F(Container, ARefusedSectionLeavesTheContainerAsItWas)
{
    const uint bus = buildRoot();
    auto* point = new CPhysicalPointDB;
    point->SetName(QStringLiteral("Valve1"));
    point->SetAddress(QStringLiteral("%QX0.1"));
    point->m_iModuleID = int(bus);
    hw->GetPhyVars()->insert(QStringLiteral("VALVE1"), point);
    hw->currentDevInfos().insert(5, new tagHWDevInfo);
    hw->UpdateHWInfoForVersion();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("refused.vpk"));
    {
        CStation writer;
        vp::StationScope scope(&writer);
        auto* trailing = new TrailingContainer(&writer);
        writer.SetBaseDpContainer(trailing);
        // The tree is copied by saving it and loading the bytes into the second container, so the
        // two containers share no node.
        QDataStream in(hw->dataContainer()->saveBytes());
        vp::prepareStream(in);
        // The data container's load returns 0 for success. The load of QHWContainer, used in a
        // later test, returns something other than 0 when it succeeds.
        ASSERT_EQ(trailing->dataContainer()->load(in), 0);
        // A copy is inserted so that the two containers, which are deleted separately, do not hold
        // the same point.
        trailing->GetPhyVars()->insert(QStringLiteral("VALVE1"), point->MakeVersionCopy());
        trailing->currentDevInfos().insert(5, new tagHWDevInfo);
        ASSERT_TRUE(vp::ProjectFile::write(file, writer).ok());
        writer.SetBaseDpContainer(nullptr);
        delete trailing;
    }
    struct Row {
        const char* what;
        bool withTree;
    };
    for (const Row& row : {Row{"empty", false}, Row{"with a tree", true}}) {
        // Each row gets its own station, so the outcome of one refused read cannot affect the
        // next.
        CStation reread;
        auto* other = new QHWContainer(&reread);
        reread.SetBaseDpContainer(other);
        QByteArray before;
        if (row.withTree) {
            vp::StationScope scope(&reread);
            auto* cpu = new CTstCpu;
            cpu->SetObjectID(1);
            cpu->setFrameContainer(other->frameContainer());
            other->dataContainer()->addAModule(1, cpu);
            before = other->dataContainer()->saveBytes();
        }
        EXPECT_FALSE(vp::ProjectFile::read(file, reread).ok()) << row.what;
        // The file's tree has three nodes: controller, port and bus. A count of 1 therefore means
        // the old tree is still there, and 0 means that nothing of the file stayed.
        EXPECT_EQ(other->dataContainer()->modules().size(), row.withTree ? 1 : 0) << row.what;
        // The controller in the file also has id 1, so a look-up by id could not tell it from the
        // row's own controller. The saved bytes are compared instead.
        if (row.withTree)
            EXPECT_EQ(other->dataContainer()->saveBytes(), before) << row.what;
        else
            EXPECT_EQ(other->getObjectByID(1), nullptr) << row.what;
        EXPECT_TRUE(other->GetPhyVars()->isEmpty()) << row.what;
        EXPECT_TRUE(other->versionPoints().isEmpty()) << row.what;
        EXPECT_TRUE(other->currentDevInfos().isEmpty()) << row.what;
        EXPECT_TRUE(other->versionDevInfos().isEmpty()) << row.what;
        {
            vp::StationScope scope(&reread);
            reread.SetBaseDpContainer(nullptr);
            delete other;
        }
    }
}

// A station whose tree is its controller alone: the tree, then four empty
// maps; reading it back empties the maps that were there.
TEST_F(Container, OnlyTheControllerStoresFourEmptyMaps)
{
    auto* cpu = new CTstCpu;
    cpu->SetObjectID(1);
    cpu->setFrameContainer(hw->frameContainer());
    hw->dataContainer()->addAModule(1, cpu);
    QByteArray section;
    {
        QDataStream s(&section, QIODevice::WriteOnly);
        vp::prepareStream(s);
        hw->save(s);
    }
    const QByteArray tree = hw->dataContainer()->saveBytes();
    // Each empty map is stored as a four-byte count of 0, so four maps make 16 zero bytes. Here
    // save writes all of them, with no call to SaveVersionAddCompile.
    EXPECT_EQ(section, tree + QByteArray(16, '\0'));

    CStation other;
    vp::StationScope scope(&other);
    auto* again = new QHWContainer(&other);
    other.SetBaseDpContainer(again);
    // Each of the four maps gets an old entry. Without these, a load that skipped the empty maps
    // would pass unnoticed.
    again->GetPhyVars()->insert(QStringLiteral("OLD"), new CPhysicalPointDB);
    again->versionPoints().insert(QStringLiteral("%IX0.0"), new CPhysicalPointDB);
    again->currentDevInfos().insert(3, new tagHWDevInfo);
    again->versionDevInfos().insert(3, new tagHWDevInfo);
    QDataStream s(section);
    vp::prepareStream(s);
    EXPECT_NE(again->load(s), 0);
    // The four zero counts must be consumed too. Bytes left over would mean that the reader and
    // the writer disagree on the layout.
    EXPECT_TRUE(s.atEnd());
    EXPECT_TRUE(again->GetPhyVars()->isEmpty());
    EXPECT_TRUE(again->versionPoints().isEmpty());
    EXPECT_TRUE(again->currentDevInfos().isEmpty());
    EXPECT_TRUE(again->versionDevInfos().isEmpty());
    ASSERT_NE(again->getObjectByID(1), nullptr);
    other.SetBaseDpContainer(nullptr);
    delete again;
}

TEST_F(Container, PhysicalPoints)
{
    const uint bus = buildRoot();
    // Adds a point the way the container stores it, under its upper-case name, and returns the
    // pointer so that the test can watch its state across compiles.
    auto point = [&](const char* name, const char* address, uint module) {
        auto* p = new CPhysicalPointDB;
        p->SetName(QString::fromLatin1(name));
        p->SetAddress(QString::fromLatin1(address));
        p->m_iModuleID = int(module);
        hw->GetPhyVars()->insert(QString::fromLatin1(name).toUpper(), p);
        return p;
    };
    // Only the return code matters here, 0 for success, so the error and warning counts are
    // dropped.
    auto compile = [&] {
        uint errors = 0, warnings = 0;
        return hw->HWCompile(0, errors, warnings);
    };
    CPhysicalPointDB* kept = point("In1", "%IX0.0", bus);
    CPhysicalPointDB* fresh = point("In2", "%IX1.1", bus);
    CPhysicalPointDB* orphan = point("In3", "%IX0.2", 999);  // its module is gone
    // Compiled and downloaded: the download's record is what the next
    // compile compares against, and nothing is changed against it.
    ASSERT_EQ(compile(), 0);
    // This is a flag and not a count: three new points still give 1.
    EXPECT_EQ(hw->m_pointsChanged, 1);  // before any download every point is new
    hw->UpdateHWInfoForVersion();
    EXPECT_EQ(hw->m_pointsChanged, 0);
    for (const CPhysicalPointDB* p : {kept, fresh, orphan})
        EXPECT_EQ(p->m_iState, 0);
    // A point moved to another address has no download copy there.
    fresh->SetAddress(QStringLiteral("%IX0.1"));
    ASSERT_EQ(compile(), 0);
    // The value 0 means the bus matches its downloaded record. This is checked first so that a
    // changed point below can only be due to the point itself.
    ASSERT_EQ(hw->getObjectByID(bus)->ChgFlgAddDnLoad(), 0);
    EXPECT_EQ(kept->m_iState, 0);  // its module unchanged
    EXPECT_EQ(fresh->m_iState, 2);  // no version copy
    // Module 999 cannot be found, so the point is never marked as changed, neither here nor after
    // the bus changes.
    EXPECT_EQ(orphan->m_iState, 0);
    EXPECT_EQ(hw->m_pointsChanged, 1);
    // The bus's task changes: its record differs from the downloaded one,
    // so every point of the bus is changed.
    auto* protocol = qobject_cast<CTstBus*>(hw->getObjectByID(bus));
    ASSERT_NE(protocol, nullptr);
    // Chosen on the bus's page from its task list, stepping with the keys.
    protocol->taskRule = true;  // a bus that runs with a task shows the list
    b.task(QStringLiteral("Task1"), 0, 10000, {}).task(QStringLiteral("Task2"), 0, 10000, {});
    QTabWidget tabs;
    ASSERT_TRUE(protocol->onOpenModule(&tabs, QString(), -1));
    auto* taskBox = tabs.widget(0)->findChild<QComboBox*>();
    ASSERT_NE(taskBox, nullptr);
    // The loop is limited by the number of entries, so a missing "Task2" ends in the failed check
    // below and not in an endless loop. Key presses drive the box as a user would, so the page's
    // own handling passes the choice on to the bus.
    for (int step = 0; step < taskBox->count() && taskBox->currentText() != QLatin1String("Task2"); ++step)
        QTest::keyClick(taskBox, Qt::Key_Down);
    ASSERT_EQ(taskBox->currentText(), QStringLiteral("Task2"));
    ASSERT_EQ(compile(), 0);
    ASSERT_EQ(protocol->ChgFlgAddDnLoad(), 2);
    // This point still has a version copy at its address. It is marked 2 only because its module's
    // record changed.
    EXPECT_EQ(kept->m_iState, 2);
    EXPECT_EQ(orphan->m_iState, 0);

    QString comment(300, QChar(0x6C34));
    // The point is found although the case differs. The comment is passed by reference and cut in
    // place from 300 to 256 characters, so the caller sees exactly what was stored.
    hw->UpdatePhysicalComment(QStringLiteral("in1"), comment);
    EXPECT_EQ(comment.size(), 256);
    EXPECT_EQ(kept->GetComment(), comment);
    hw->UpdatePhysicalVars(QStringLiteral("in1"), QStringLiteral("Level"));
    // A rename moves the same object to a new key. The pointer stays valid, and the old key is
    // gone.
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("LEVEL")), kept);
    EXPECT_EQ(kept->GetName(), QStringLiteral("Level"));
    EXPECT_FALSE(hw->GetPhyVars()->contains(QStringLiteral("IN1")));
    QString message;
    EXPECT_TRUE(hw->checkVarName(QStringLiteral("Pump"), message));
    EXPECT_FALSE(hw->checkVarName(QStringLiteral("level"), message));
    EXPECT_EQ(message, QStringLiteral("与已有通道名重复，请重新命名!"));
    // A point whose name is no identifier: refused by the identifier check,
    // which leaves the message alone.
    hw->UpdatePhysicalVars(QStringLiteral("Level"), QStringLiteral("2Level"));
    // The text of the earlier refusal is removed first. That it stays empty shows the identifier
    // check comes before the search for duplicates, as a point with this name does exist.
    message.clear();
    EXPECT_FALSE(hw->checkVarName(QStringLiteral("2level"), message));
    EXPECT_TRUE(message.isEmpty());
    hw->UpdatePhysicalVars(QStringLiteral("2Level"), QStringLiteral("Level"));

    // Points in the first set gain a reference and points in the second lose one. A point in both
    // ends at 0, and the count may go below zero, as the -1 of the orphan shows.
    hw->UpdateDBRefNum(QSet<CPhysicalPointDB*>{kept, fresh}, QSet<CPhysicalPointDB*>{fresh, orphan});
    EXPECT_EQ(kept->GetOnlineRefNum(), 1);
    EXPECT_EQ(fresh->GetOnlineRefNum(), 0);
    EXPECT_EQ(orphan->GetOnlineRefNum(), -1);
    EXPECT_TRUE(hw->GetSOEDevNameByVar(kept).isEmpty());  // the family has no SOE device
    EXPECT_TRUE(hw->GetOPCUAList().isEmpty());
    EXPECT_TRUE(hw->GetUsedCertList().isEmpty());
}

TEST_F(Container, PointRecordsReadWholeOrNot)
{
    CPhysicalPointDB p;
    p.SetName(QStringLiteral("Out1"));
    p.SetType(QStringLiteral("WORD"));
    p.SetTypeID(3);
    p.SetAddress(QStringLiteral("%QW2"));
    p.SetOffset(2);
    p.SetSize(2);
    p.SetProperty(5);
    p.SetVarTimeID(77);
    p.SetUntaintedFlag(true);
    p.m_iModuleID = 4;
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        p.save(s);
    }
    // The record is cut at 0, 3, 6 and so on, always short of its full length. Each cut is read
    // into a new point, and load has to report failure, even for an empty stream.
    for (int cut = 0; cut < bytes.size(); cut += 3) {
        QDataStream s(bytes.left(cut));
        CPhysicalPointDB q;
        EXPECT_FALSE(q.load(s)) << cut;
    }
    QDataStream s(bytes);
    CPhysicalPointDB q;
    ASSERT_TRUE(q.load(s));
    QByteArray again;
    {
        QDataStream w(&again, QIODevice::WriteOnly);
        q.save(w);
    }
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(q.GetRefID(), p.GetRefID());
}

TEST_F(Container, QueriesOfTheTree)
{
    const uint bus = buildRoot();
    QString name = ioClass();
    const uint io = hw->addObject(name, bus);
    ASSERT_NE(io, 0u);
    QHWDataContainer* data = hw->dataContainer();
    EXPECT_EQ(data->getModbusTCPSlaveCount(), 0);  // the family has no Modbus slave
    ScriptedUiHost ui;
    EXPECT_FALSE(data->isExitLogicDataForImportGSD(QStringLiteral("NX776C")));
    ui.expectMessage(QStringLiteral("当前已组态%1，请删除后重新导入！").arg(hw->GetObjectName(io)), vp::ui::Ok);
    // The module is found by its model in upper case, but the message shows its display name. True
    // means that such a module is still configured.
    EXPECT_TRUE(data->isExitLogicDataForImportGSD(hw->getObjectByID(io)->getModuleName().toUpper()));
    // A single record also proves that the earlier query, which found nothing, showed no message.
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
    // The power budget belongs to one controller only.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("XC-200"));
    name = ioClass();
    EXPECT_NE(hw->addObject(name, bus), 0u);

    // Loaded modules of another diagnosis version are reported, not counted.
    QList<QString> shown;
    // The context object of the connection. It is destroyed before the list the lambda writes to,
    // which ends the connection, so the long-lived manager cannot call into a finished test.
    QObject sink;
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, &sink,
                     [&](CDisplayInfo& info) { shown << info.getCError()->GetErrorContent(); });
    // Only this module fails its version check. The second one on the bus passes, so exactly one
    // line is expected.
    qobject_cast<CTstIo*>(hw->getObjectByID(io))->knobs.diagVersionOk = false;
    data->checkHWDiagNoseVersion();
    EXPECT_EQ(shown, QList<QString>{hw->GetObjectName(io) +
                                    QStringLiteral("诊断信息的版本与当前VP版本不一致，请删除后重新添加！")});
    EXPECT_EQ(hw->m_errorCount, 0u);
}

// A closed station leaves no catalog state behind: the next project reads the
// catalog again, and its nodes count from 1.
TEST_F(Container, ClosingReleasesTheCatalogAndTheIdCounter)
{
    buildRoot();
    hw->setApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    EXPECT_EQ(hw->application(), QCoreApplication::instance());
    // These calls create the instances. Otherwise the null checks after the deletion would prove
    // nothing.
    EXPECT_NE(QHWCatalogContainer::getInstance(), nullptr);
    EXPECT_NE(CPortCfg::getInstance(), nullptr);
    EXPECT_NE(CProtocolInfo::getInstance(), nullptr);
    EXPECT_NE(CStringTableSys::getInstance(), nullptr);
    EXPECT_NE(QHwDeviceInfos::getInstance(), nullptr);
    EXPECT_NE(QHwCommonCFG::getInstance(), nullptr);
    EXPECT_GT(CUnknown::GetGlobalID(), 0u);

    b.station()->SetBaseDpContainer(nullptr);
    delete hw;
    // TearDown deletes hw again, which does nothing for a null pointer.
    hw = nullptr;
    EXPECT_EQ(QHWCatalogContainer::m_pInstance, nullptr);
    EXPECT_EQ(CPortCfg::m_pInstance, nullptr);
    EXPECT_EQ(CProtocolInfo::m_pInstance, nullptr);
    EXPECT_EQ(CStringTableSys::m_pInstance, nullptr);
    EXPECT_EQ(QHwDeviceInfos::m_pInstance, nullptr);
    EXPECT_EQ(QHwCommonCFG::m_pInstance, nullptr);
    EXPECT_EQ(CUnknown::GetGlobalID(), 0u);

    // The next use reads the catalog again.
    EXPECT_NE(QHWCatalogContainer::getInstance(), nullptr);
    // The instance just created is dropped, so that later tests do not start with it.
    QHWCatalogContainer::ReleaseInstance();
}

// The backplane power budget: only the controller BQ-656 (in any case) has
// one; a module whose consumption would pass its 5 V or 24 V supply is not
// added, one that uses it up exactly is.
TEST_F(Container, ThePowerBudgetOfTheBQ656)
{
    vp::test::InstallFixture install;
    ASSERT_TRUE(install.addSampleCatalog());
    // A catalog loaded earlier would hide the sample files, so it is dropped before anything looks
    // up a model.
    QHWCatalogContainer::ReleaseInstance();
    const uint bus = buildRoot();
    // A test module under a model name of its own, "TSTIO".
    HWRegisterCreator("CTSTIO", [](QObject* parent) -> QObject* { return new CTstIo(parent); });
    const QString file = install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/TSTIO.AHC"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    struct Row {
        const char* controller;
        int power5;
        int power24;
        bool added;
    };
    // The sample BQ-656 supplies 2000 (5 V) and 1200 (24 V).
    const Row rows[] = {
        {"bq-656", 2001, 0, false}, {"BQ-656", 2000, 1200, true}, {"BQ-656", 10, 1201, false},
        {"NX776C", 99999, 99999, true},
    };
    // Row one passes the 5 V supply by 1, row two meets both limits exactly, and row three passes
    // the 24 V supply by 1. The bus is not emptied in between, so the module of row two is still
    // there in the later rows.
    for (const Row& r : rows) {
        QFile ahc(file);
        ASSERT_TRUE(ahc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ahc.write(QStringLiteral("[Module]\nName=TSTIO\nClass=ModuleClass\nConsumption_Power5V=%1\n"
                                 "Consumption_Power24V=%2\n")
                      .arg(r.power5)
                      .arg(r.power24)
                      .toLatin1());
        // Closing writes out the buffered text, so the catalog finds the complete file.
        ahc.close();
        QHWCatalogContainer::ReleaseInstance();  // read the file of this row
        CAppGlobalFunc::SetMainControlName(QString::fromLatin1(r.controller));
        ScriptedUiHost ui;
        if (!r.added)
            ui.expectMessage(QStringLiteral("模块添加失败，扩展模块总功耗超过背板功耗！"), vp::ui::Ok);
        QString name = QStringLiteral("CTSTIO");
        const uint id = hw->addObject(name, bus);
        EXPECT_EQ(id != 0, r.added) << r.controller << " " << r.power5 << " " << r.power24;
        // A refusal for power empties the name, whereas a failed placement leaves the model in it.
        EXPECT_EQ(name, r.added ? QStringLiteral("TSTIO") : QString()) << r.controller;
        // Nothing pending means that a scripted message was really shown.
        EXPECT_EQ(ui.pending(), 0) << r.controller;
        if (!r.added) {
            ASSERT_EQ(ui.records().size(), 1);
            EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
        }
    }
    // The catalog in memory came from this test's own installation, so it must not outlive it.
    QHWCatalogContainer::ReleaseInstance();
}
