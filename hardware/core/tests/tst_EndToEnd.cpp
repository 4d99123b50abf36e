// A station built the way a user builds it: the controller of the project,
// then a port, a protocol and eight I/O modules chosen in the dialog "添加"
// by clicks and typing, configured on their pages, saved, opened again
// equal, and compiled to the CommConf image and the physical points.
//
// The test drives the bases' own add roads (a port through the module
// base's dialog, a protocol through the port base's, devices through a
// protocol's). The DP master and the DP modules come with the module
// library, and its controllers bring their fixed ports and a hidden PCIE
// port instead of a port dialog; so the test node family stands in under
// the class names the add road asks for (registered after the library's
// own, in this executable only):
//   CNX776     the controller       -> CTstCpu
//   CCOM       the serial port      -> CTstPort numbered 1
//   CDP_Master the DP master        -> CE2eDpMaster (a CTstBus that offers
//              the catalog's DP devices in the dialog with address and range)
//   CNX965C …  the DP I/O modules   -> CE2eDpIo (a CTstIo whose blocks and
//              channels follow the catalog's channel layout of its model,
//              one physical point per channel, blocks that move)
#include <testsupport/HwTestNodes.h>

#include <core/AddDeviceDialog.h>
#include <core/Channels.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <serialize/ProjectFile.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ModelDump.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDataStream>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QtEndian>

#include <functional>
#include <memory>

using namespace vp::test;

// Stands for the DP master protocol: offers the catalog's DP devices (the
// library items whose owner is a DP master) with the station address and
// its range 1~125.
class CE2eDpMaster : public CTstBus {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CE2eDpMaster(QObject* parent = nullptr) : CTstBus(parent)
    {
        addrLow = 1;
        addrHigh = 125;
        taskRule = true;  // on a controller's port a protocol needs its task
        setCurDeviceAddress(QStringLiteral("2"));
    }
    bool addSubObject(QString& name, CUnknown*& parent) override
    {
        parent = this;
        name.clear();
        auto* model = new QStandardItemModel;
        auto* root = new QStandardItem(QStringLiteral("DP"));
        root->setData(QStringLiteral("CDP_Master"), CHWLibTreeFileParser::kItemDataRole);
        model->appendRow(root);
        // The library's group that holds the first DP model.
        QStandardItemModel* library = CHWLibTreeFileParser::Instance()->GetFileData();
        const QModelIndexList hits = library->match(library->index(0, 0), Qt::DisplayRole, QStringLiteral("NX965C"), 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            QHWDataContainer::SetDeviceInfoForAdd(root, hits.first().parent().data().toString());
        name = HWRunAddObjectDialog(this, 5, model);
        return !name.isEmpty();
    }
};

// Stands for a DP I/O module: its input and output bytes and its channels
// "DPIO_<id>_<n>" come from the catalog's channel layout of its model; the
// channels become physical points at their addresses; its blocks move to a
// typed start offset when the place is free.
class CE2eDpIo : public CTstIo {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CE2eDpIo(QObject* parent = nullptr) : CTstIo(parent) {}
    ~CE2eDpIo() override { qDeleteAll(channels); }

    bool AllocInOutMem() override
    {
        const tagModInfo* info = QHWCatalogContainer::getInstance()->GetModChannelInfo(getModuleName());
        if (!info)
            return false;
        inputBytes = outputBytes = 0;
        for (int i = 0; i < info->ChannelNum; ++i) {
            const tagModChannel& c = info->Channels[i];
            auto* ch = new QDPChannel(this);
            ch->channelNo = qint16(i + 1);
            ch->name = QStringLiteral("DPIO_%1_%2").arg(ObjectID()).arg(i + 1);
            ch->comment = QString::fromLatin1(c.Name);
            ch->SetChannelDataTypeCode(uint(c.DataType));
            ch->setDefaultValue(ch->typeId);
            ch->direction = quint8(c.IOType);
            ch->bitSize = quint8(bitsOf(ch->typeId));
            ch->bitOffset = c.ByteOffset * 8 + (ch->bitSize == 1 ? c.BitOffset : 0);
            quint16& bytes = c.IOType == 1 ? inputBytes : outputBytes;
            bytes = quint16(qMax<int>(bytes, (ch->bitOffset + ch->bitSize + 7) / 8));
            channels << ch;
        }
        CTstIo::AllocInOutMem();
        placeChannels();
        return true;
    }
    bool moveIOStart(char area, uint offset) override
    {
        if (!moveBlock(area, offset))
            return false;
        placeChannels();
        return true;
    }
    int CreateDownLoadData(char cplType, bool isNormalDn) override
    {
        placeChannels();
        return CTstIo::CreateDownLoadData(cplType, isNormalDn);
    }
    int save(QDataStream& s) override
    {
        CTstIo::save(s);
        s << qint32(channels.size());
        for (QDPChannel* ch : channels)
            ch->save(s);
        return 0;
    }
    int load(QDataStream& s) override
    {
        CTstIo::load(s);
        qint32 count = 0;
        s >> count;
        for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            auto* ch = new QDPChannel(this);
            ch->load(s);
            channels << ch;
        }
        return 0;
    }
    // Addresses from the blocks, and the points made or updated.
    void placeChannels()
    {
        QHWContainer* hw = GetCurHWContainer();
        for (QDPChannel* ch : channels) {
            const uint base = ch->direction == 1 ? inputBitOffset : outputBitOffset;
            const int at = int(base) + ch->bitOffset;
            ch->setIECAddress(ch->direction, at / 8, at % 8);
            if (hw)
                ch->CreatePhysicalPoint(*hw->GetPhyVars());
        }
    }
    static int bitsOf(int typeId)
    {
        switch (typeId) {
        case 0: case 12: return 1;
        case 2: case 14: return 8;
        case 1: case 3: return 16;
        default: return 32;
        }
    }
    QList<QDPChannel*> channels;
};

namespace {

QObject* makeController(QObject* parent)
{
    auto* cpu = new CTstCpu(parent);
    cpu->init(QStringLiteral("NX776"));
    return cpu;
}
QObject* makeComPort(QObject* parent)
{
    auto* port = new CTstPort(parent);
    port->setPortNo(1);
    return port;
}
QObject* makeDpMaster(QObject* parent)
{
    return new CE2eDpMaster(parent);
}
QObject* makeDpIo(QObject* parent)
{
    return new CE2eDpIo(parent);
}

// Every data container registers the classes again; the stand-ins go in
// after the library's own.
void registerStandIns()
{
    HWRegisterClass<CE2eDpMaster>();
    HWRegisterClass<CE2eDpIo>();
    HWRegisterCreator("CNX776", &makeController);
    HWRegisterCreator("CCOM", &makeComPort);
    HWRegisterCreator("CDP_Master", &makeDpMaster);
    for (const char* model : {"CNX965C", "CNX966C", "CNX067C", "CNX165C", "CNX265C"})
        HWRegisterCreator(model, &makeDpIo);
}

void releaseCatalog()
{
    CProtocolInfo::ReleaseInstance();
    CPortCfg::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
    CDiagnoseCfg::ReleaseInstance();
    if (CHWLibTreeFileParser::instance)
        delete CHWLibTreeFileParser::instance->GetFileData();
    CHWLibTreeFileParser::ReleaseInstance();
}

// In the open dialog "添加": clicks the item of that text (its branches
// opened), types the address when given, and clicks "确定".
ScriptedUiHost::DialogHandler pick(const QString& text, const QString& address = QString())
{
    return [text, address](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        QTreeView* tree = dialog->treeView();
        tree->expandAll();
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty()) {
            ADD_FAILURE() << "no item " << text.toStdString();
            return int(QDialog::Rejected);
        }
        tree->scrollTo(hits.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(hits.first()).center());
        if (!address.isEmpty()) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("CDecorateModuleAddress_m_pAddressLe"));
            if (!edit) {
                ADD_FAILURE() << "no address row";
                return int(QDialog::Rejected);
            }
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, address);
        }
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        return dialog->result();
    };
}

// Types into a page's line edit and leaves it with Return.
void typeInto(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The hardware of a station as text: every node in id order with its
// class, names, address, areas, diagnosis and parameters, the channels of
// the I/O modules, and the physical points.
QString hardwareDump(QHWContainer* hw)
{
    QStringList lines;
    QMap<uint, CUnknown*> byId;
    for (CUnknown* n : hw->dataContainer()->modules())
        byId.insert(n->ObjectID(), n);
    for (CUnknown* n : byId) {
        auto* parent = qobject_cast<CUnknown*>(n->parent());
        lines << QStringLiteral("node %1 [%2] parent=%3 model=%4 name=%5 file=%6 address=%7 type=%8")
                     .arg(n->ObjectID())
                     .arg(QString::fromLatin1(n->metaObject()->className()))
                     .arg(parent ? parent->ObjectID() : 0)
                     .arg(n->getModuleName(), n->DisplayName(), n->getModuleFileName(), n->getModuleAddress())
                     .arg(n->Type());
        lines << QStringLiteral("  in=%1/%2 out=%3/%4 diag=%5/%6 group=%7")
                     .arg(n->GetInputBitOffset())
                     .arg(n->GetInputBitSize())
                     .arg(n->GetOutputBitOffset())
                     .arg(n->GetOutputBitSize())
                     .arg(n->GetDiagBitOffset())
                     .arg(n->GetDiagBitSize())
                     .arg(n->getDiagVarGroupName());
        if (const DIAGNOSEMODULE* d = n->getDiagnose())
            for (const DIAGNOSEVARIABLE* v : d->m_listVars)
                lines << QStringLiteral("  diag %1 %2 %3").arg(v->m_strName, v->m_strAddress, v->m_strTypeName);
        for (auto it = n->getModuleParmeter().cbegin(); it != n->getModuleParmeter().cend(); ++it)
            lines << QStringLiteral("  param %1=%2").arg(it.key(), it.value());
        if (auto* bus = qobject_cast<CProcotol*>(n))
            lines << QStringLiteral("  task=%1").arg(bus->getIECTaskName());
        if (auto* io = qobject_cast<CE2eDpIo*>(n))
            for (const QDPChannel* ch : io->channels)
                lines << QStringLiteral("  ch %1 %2 %3 type=%4 dir=%5 bit=%6/%7 value=%8")
                             .arg(ch->channelNo)
                             .arg(ch->name, ch->address)
                             .arg(ch->typeId)
                             .arg(ch->direction)
                             .arg(ch->bitOffset)
                             .arg(ch->bitSize)
                             .arg(ch->value);
    }
    const PhysicalPointMap& points = *hw->GetPhyVars();
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        lines << QStringLiteral("point %1 %2 %3 %4 offset=%5 size=%6 dir=%7 module=%8")
                     .arg(it.key(), it.value()->GetName(), it.value()->GetAddress(), it.value()->GetType())
                     .arg(it.value()->GetOffset())
                     .arg(it.value()->GetSize())
                     .arg(it.value()->GetRefID())
                     .arg(it.value()->m_iModuleID);
    return lines.join(QLatin1Char('\n'));
}

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

struct EndToEnd : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        appVersion = CAppGlobalFunc::GetAppVersion();
        CAppGlobalFunc::SetAppVersion(4);  // the library of the large controllers
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        releaseCatalog();
        registerTestNodes();
        HWAddRegistrar(&registerStandIns);
        registerStandIns();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
        target.m_areaI = 256;
        target.m_areaQ = 256;
        target.m_areaS = 4096;
        target.m_maxByteOffset = 256;
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        b.task(QStringLiteral("Task1"), 0, 10000, {});
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
        win.resize(1000, 600);
        win.show();
    }
    void TearDown() override
    {
        win.area->closeAllSubWindows();
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCpuMode(QString());
        CAppGlobalFunc::SetAppVersion(appVersion);
        releaseCatalog();
    }
    // Opens the node's pages in its own work-area window.
    QTabWidget* open(CUnknown* node)
    {
        node->onOpenModule(nullptr, QString(), -1);
        QMdiSubWindow* w = win.area->activeSubWindow();
        return w ? qobject_cast<QTabWidget*>(w->widget()) : nullptr;
    }

    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    TstMainWin win;
    QHWContainer* hw = nullptr;
    int appVersion = 0;
};

}  // namespace

TEST_F(EndToEnd, AStationBuiltThroughTheDialogsSavesReopensAndCompiles)
{
    ScriptedUiHost ui;
    // The controller of the project is the root.
    QString name;
    const uint cpuId = hw->addObject(name, 0);
    ASSERT_EQ(cpuId, 1u);
    EXPECT_EQ(name, QStringLiteral("NX776"));
    CUnknown* cpu = hw->getObjectByID(cpuId);
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->getDiagVarGroupName(), QStringLiteral("VP_D_NX776_1"));

    // The port "COM" from the controller's port table.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), pick(QStringLiteral("COM")));
    name.clear();
    const uint portId = hw->addObject(name, cpuId);
    ASSERT_NE(portId, 0u) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(name, QStringLiteral("COM"));
    auto* port = qobject_cast<CPort*>(hw->getObjectByID(portId));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->DisplayName(), QStringLiteral("COM"));

    // The DP master, the one protocol the port carries.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), pick(QStringLiteral("DP_Master")));
    name.clear();
    const uint busId = hw->addObject(name, portId);
    ASSERT_NE(busId, 0u);
    auto* bus = qobject_cast<CE2eDpMaster*>(hw->getObjectByID(busId));
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->getModuleName(), QStringLiteral("DP_Master"));
    EXPECT_EQ(bus->getDiagVarGroupName(), QStringLiteral("VP_D_DP_MASTER_%1").arg(busId));
    ASSERT_NE(bus->getDiagnose(), nullptr);
    EXPECT_EQ(bus->getDiagnose()->m_strName, CDiagnoseCfg::getInstance()->getDiagnoseCfg(QStringLiteral("NX776_DP_Master"))->m_strName);

    // A second protocol is over the port's limit.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), pick(QStringLiteral("DP_Master")));
    ui.expectMessage(QStringLiteral("总协议已达到最大数量1个，不允许添加协议！"), vp::ui::Ok);
    name.clear();
    EXPECT_EQ(hw->addObject(name, portId), 0u);

    // Eight I/O modules at the stations 3 … 10; the first try of the last
    // one types a taken address, which the dialog refuses and keeps open.
    const QStringList models{QStringLiteral("NX965C"), QStringLiteral("NX966C"), QStringLiteral("NX067C"),
                             QStringLiteral("NX165C"), QStringLiteral("NX265C"), QStringLiteral("NX965C"),
                             QStringLiteral("NX966C"), QStringLiteral("NX067C")};
    QList<CE2eDpIo*> ios;
    for (int i = 0; i < models.size(); ++i) {
        const QString address = QString::number(3 + i);
        if (i == 7) {
            ui.expectDialog(QStringLiteral("CAddObjectDialog"), [&](QDialog* d) {
                int first = pick(models[i], QStringLiteral("4"))(d);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(first, int(QDialog::Rejected));  // still open
                return pick(models[i], address)(d);
            });
            ui.expectMessage(QStringLiteral("该地址已经被占用，请重新设置!"), vp::ui::Ok);
        } else {
            ui.expectDialog(QStringLiteral("CAddObjectDialog"), pick(models[i], address));
        }
        name.clear();
        const uint id = hw->addObject(name, busId);
        ASSERT_NE(id, 0u) << i;
        EXPECT_EQ(name, models[i]);
        auto* io = qobject_cast<CE2eDpIo*>(hw->getObjectByID(id));
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(io->getModuleAddress(), address);
        EXPECT_EQ(io->getDiagVarGroupName(), QStringLiteral("VP_D_%1_%2").arg(models[i]).arg(id));
        EXPECT_FALSE(io->channels.isEmpty());
        ios << io;
    }
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(bus->getSonSize(), 8);

    // Configured on the pages: the first module's address and input start
    // offset, the protocol's task.
    CE2eDpIo* first = ios.first();
    QTabWidget* pages = open(first);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("设备信息"));
    EXPECT_EQ(pages->tabText(pages->count() - 1), QStringLiteral("诊断信息"));
    typeInto(first->addressEdit(), QStringLiteral("20"));
    EXPECT_EQ(first->getModuleAddress(), QStringLiteral("20"));
    ui.expectMessage(QStringLiteral("该设备地址已经被使用，请重新设置!"), vp::ui::Ok);
    typeInto(first->addressEdit(), QStringLiteral("4"));  // the second module's
    EXPECT_EQ(first->getModuleAddress(), QStringLiteral("20"));
    auto* inputStart = pages->findChild<QLineEdit*>(QStringLiteral("SYS_InputAddr"));
    ASSERT_NE(inputStart, nullptr);
    typeInto(inputStart, QStringLiteral("128"));
    EXPECT_EQ(first->GetInputBitOffset(), 128u * 8);
    EXPECT_EQ(inputStart->text(), QStringLiteral("128"));
    EXPECT_EQ(first->channels.first()->address, QStringLiteral("%IX128.0"));
    // An aligned offset inside another module's block is taken: the offset
    // stays.
    uint taken = 0;
    for (uint at = 0; at < 128 && !taken; at += 4)
        for (CE2eDpIo* other : ios)
            if (other != first && other->inputBytes && other->GetInputBitOffset() / 8 <= at &&
                at < other->GetInputBitOffset() / 8 + other->inputBytes)
                taken = at ? at : 0;
    ASSERT_NE(taken, 0u);
    ui.expectMessage(QStringLiteral("偏移分配失败，可能已被占用或越界！"), vp::ui::Ok);
    typeInto(inputStart, QString::number(taken));
    EXPECT_EQ(first->GetInputBitOffset(), 128u * 8);
    EXPECT_EQ(inputStart->text(), QStringLiteral("128"));
    saveScreenshot(&win, QStringLiteral("hw_e2e_module_pages"));

    QTabWidget* busPages = open(bus);
    ASSERT_NE(busPages, nullptr);
    auto* task = busPages->findChild<QComboBox*>();
    ASSERT_NE(task, nullptr);
    task->setFocus();
    QTest::keyClick(task, Qt::Key_Down);
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Task1"));
    EXPECT_EQ(ui.pending(), 0);

    // No two blocks of an area overlap, all inside their areas.
    struct Block {
        int area;
        uint at, size;
        QString who;
    };
    QList<Block> blocks;
    for (CUnknown* n : hw->dataContainer()->modules()) {
        if (n->GetInputBitSize())
            blocks << Block{1, n->GetInputBitOffset() / 8, n->GetInputBitSize() / 8, n->DisplayName()};
        if (n->GetOutputBitSize())
            blocks << Block{2, n->GetOutputBitOffset() / 8, n->GetOutputBitSize() / 8, n->DisplayName()};
        if (n->GetDiagBitSize())
            blocks << Block{5, n->GetDiagBitOffset() / 8, n->GetDiagBitSize() / 8, n->DisplayName()};
    }
    for (int i = 0; i < blocks.size(); ++i) {
        EXPECT_LE(blocks[i].at + blocks[i].size, blocks[i].area == 5 ? 4096u : 256u) << blocks[i].who.toStdString();
        for (int j = i + 1; j < blocks.size(); ++j)
            if (blocks[i].area == blocks[j].area)
                EXPECT_TRUE(blocks[i].at + blocks[i].size <= blocks[j].at || blocks[j].at + blocks[j].size <= blocks[i].at)
                    << blocks[i].who.toStdString() << " " << blocks[j].who.toStdString();
    }

    // Saved and opened again: the same model, the same hardware.
    win.area->closeAllSubWindows();
    const uint firstId = first->ObjectID();
    const QString before = hardwareDump(hw);
    const QString modelBefore = ModelDump::dump(*b.station());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("e2e.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(file, *b.station()).ok());
    QByteArray section;
    {
        QDataStream s(&section, QIODevice::WriteOnly);
        hw->save(s);
    }
    b.station()->SetBaseDpContainer(nullptr);
    delete hw;
    hw = nullptr;

    CStation reread;
    auto* other = new QHWContainer(&reread);
    reread.SetBaseDpContainer(other);
    ASSERT_TRUE(vp::ProjectFile::read(file, reread).ok());
    {
        vp::StationScope scope(&reread);
        EXPECT_EQ(ModelDump::firstDifference(modelBefore, ModelDump::dump(reread)).toStdString(), std::string());
        EXPECT_EQ(hardwareDump(other), before);
        EXPECT_TRUE(hardwareDump(other).contains(QStringLiteral("point DPIO_")));
        QByteArray again;
        {
            QDataStream s(&again, QIODevice::WriteOnly);
            other->save(s);
        }
        EXPECT_EQ(again, section);

        // Compiled to the image: one record per node with a record, in tree
        // order, each module's with its station address, blocks and
        // diagnosis place; every channel a point at its address.
        EXPECT_EQ(other->HWInitializeMemoryList(), 0);
        uint errors = 0, warnings = 0;
        ASSERT_EQ(other->HWCompile(1, errors, warnings), 0);
        EXPECT_EQ(errors, 0u);
        uint length = 0;
        std::unique_ptr<char[]> data(other->HWGetDownloadData(length));
        ASSERT_TRUE(data);
        const QByteArray image(data.get(), int(length));
        EXPECT_EQ(image.left(10), QByteArray("CommConf\0I", 10));
        EXPECT_EQ(le32(image, 10), length);
        QByteArray records;
        std::function<void(CUnknown*)> walk = [&](CUnknown* n) {
            if (auto* m = qobject_cast<CModule*>(n))
                records += m->keptDownloadBytes();
            else if (auto* p = qobject_cast<CProcotol*>(n))
                records += p->keptDownloadBytes();
            for (CUnknown* c : n->ChildObjects())
                walk(c);
        };
        CUnknown* root = other->getObjectByID(1);
        ASSERT_NE(root, nullptr);
        walk(root);
        EXPECT_EQ(image.mid(18), records);
        int modules = 0;
        for (CUnknown* n : other->dataContainer()->modules()) {
            auto* io = qobject_cast<CE2eDpIo*>(n);
            if (!io)
                continue;
            ++modules;
            const QByteArray rec = io->keptDownloadBytes();
            ASSERT_GE(rec.size(), 47);
            EXPECT_EQ(le32(rec, 6), io->ObjectID());
            EXPECT_EQ(QString::number(le32(rec, 17)), io->getModuleAddress());
            EXPECT_EQ(le32(rec, 26), io->GetInputBitSize());
            EXPECT_EQ(le32(rec, 34), io->GetOutputBitSize());
            EXPECT_EQ(le32(rec, 39), io->GetDiagBitOffset());
            for (const QDPChannel* ch : io->channels) {
                const CPhysicalPointDB* p = other->GetPhyVars()->value(ch->name.toUpper());
                ASSERT_NE(p, nullptr) << ch->name.toStdString();
                EXPECT_EQ(p->GetAddress(), ch->address);
                EXPECT_EQ(p->m_iModuleID, int(io->ObjectID()));
                const uint area = ch->direction == 1 ? io->GetInputBitOffset() : io->GetOutputBitOffset();
                const uint size = ch->direction == 1 ? io->GetInputBitSize() : io->GetOutputBitSize();
                const uint bit = ch->bitSize == 1 ? uint(p->GetOffset()) : uint(p->GetOffset()) * 8;
                EXPECT_GE(bit, area) << ch->name.toStdString();
                EXPECT_LE(bit + ch->bitSize, area + size) << ch->name.toStdString();
                EXPECT_TRUE(other->HasChannelLabel(ch->name.toLower()));
            }
        }
        EXPECT_EQ(modules, 8);
        EXPECT_TRUE(other->GetPhyVars()->contains(QStringLiteral("DPIO_%1_1").arg(firstId)));
    }
    reread.SetBaseDpContainer(nullptr);
    delete other;
}

#include "tst_EndToEnd.moc"
