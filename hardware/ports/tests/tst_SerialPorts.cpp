// The serial, expansion, CAN and PCIE ports and the private protocol of the
// PCIE port: names and numbers, menus and pages, the PCIE port's hidden
// protocol through the add road and a reload, the device limits and the
// protocol's download records against fixtures.
#include "PortTestSupport.h"

#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <core/AddDeviceDialog.h>
#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <ports/PrivateProtocol.h>
#include <ports/SerialPorts.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/CTrgCfgInfo.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QtEndian>

#include <memory>

using namespace vp::test;

namespace {

// A station whose controller NX776C carries a PCIE port; the couplers of
// the library group "通信设备" are created as test I/O modules.
struct SerialPorts : ::testing::Test {
    // The order matters: the catalog sections are written before the catalog is released, and the
    // controller name, target and CPU mode are set before the container and its nodes are made.
    // Ports take their display name at construction, so a controller name set later would not
    // reach them.
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        QFile common(install.filePath(QStringLiteral("Target/HardWare/HWCommonCFG.ini")));
        ASSERT_TRUE(common.open(QIODevice::Append));
        // The three models of the sample catalog get the test I/O class as their device class, so
        // that choosing one in the add dialog yields a CTstIo. The section is appended, which
        // leaves the existing content of the file in place.
        common.write("\n[NX796C]\nDEVICECLASS=vp::test::CTstIo\n[NX794C]\nDEVICECLASS=vp::test::CTstIo\n"
                     "[NX791C]\nDEVICECLASS=vp::test::CTstIo\n");
        common.close();
        // Has to follow the write above: catalog data read before it would lack the appended
        // sections.
        releaseCatalog();
        registerTestNodes();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        target.m_maxByteOffset = 1024;
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        // The global gets the address of a fixture member, so TearDown sets it back to null before
        // the fixture goes away.
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        cpu->setModuleName(QStringLiteral("NX776C"));
        // The CPU is entered before the PCIE port, so the parent is already in the container when
        // its child is registered.
        enter(cpu);
        pcie = new CPCIE(cpu);
        enter(pcie);
        hw->HWInitializeMemoryList();
    }
    void TearDown() override
    {
        // The station lets go of the container before it is deleted, so it never holds a pointer
        // to a dead object. The globals are then reset, because they outlast the fixture and would
        // otherwise carry over into the next test.
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCpuMode(QString());
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        releaseCatalog();
    }
    // Registers a node that a test built by hand, under the object ID it already has. An ID that
    // must be fixed has to be set before this call, as SetUp does for the CPU.
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    // A device added on the PCIE port through the data container's road.
    uint addOnPcie(const QString& model, QString* proposal = nullptr, const QString& shot = {})
    {
        // The answer is queued first because the dialog opens and closes inside addAModule. The
        // chosen item decides the model; the name passed in stays empty, and the parent is the
        // port itself, not its hidden protocol. The return value is the new device's ID, or 0 if
        // nothing was added.
        ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(model, proposal, shot));
        QString name;
        return hw->dataContainer()->addAModule(name, pcie->ObjectID());
    }
    // Works with and without a main window: as long as a test has not made one, the tree is null
    // and the menus are built as if there were no project tree.
    QStringList menuOf(CUnknown* node) { return menuTexts(node, win ? win->tree : nullptr); }

    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CPCIE* pcie = nullptr;
    ScriptedUiHost ui;
    // Stays null until a test needs a project tree. As the last member it is destroyed first,
    // while the other fixture members still exist.
    std::unique_ptr<TstMainWin> win;
};

}  // namespace

TEST_F(SerialPorts, ClassesNamesNumbersAndDeletion)
{
    // The window must exist before the rows are checked, since the expected canDelete values hold
    // only with a project tree and editing allowed.
    win = std::make_unique<TstMainWin>();
    struct Row {
        const char* cls;
        const char* model;
        uint portNo;
        const char* fileName;  // after construction
        bool iFDelete;
        bool canDelete;  // with the project tree and editing allowed
    } rows[] = {
        {"CCOM", "COM", 1, "COM", true, false},       {"CCOM1", "COM1", 101, "COM1", false, false},
        {"CCOM2", "COM2", 102, "COM2", false, false}, {"CCOM3", "COM3", 103, "COM3", false, false},
        {"CEIO", "EIO", 105, "", false, false},       {"CCanOpenPort", "CAN", 106, "CAN", false, false},
        {"CPCIE", "PCIE", 0, "PCIE", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls);
        // Created without a parent, so the unique_ptr is the sole owner and each port is gone
        // before the next row.
        std::unique_ptr<QObject> object(HWCreateObject(r.cls, nullptr));
        auto* port = qobject_cast<CPort*>(object.get());
        ASSERT_TRUE(port);
        EXPECT_EQ(port->Type(), int(CUnknown::Port));
        EXPECT_EQ(port->getModuleName(), QLatin1String(r.model));
        EXPECT_EQ(port->DisplayName(), QLatin1String(r.model));
        // The object name joins model and ID, for example "COM1_12" for a COM1 port whose ID is
        // 12.
        EXPECT_EQ(port->objectName(), QStringLiteral("%1_%2").arg(QLatin1String(r.model)).arg(port->ObjectID()));
        EXPECT_EQ(port->getPortNo(), r.portNo);
        EXPECT_EQ(port->getModuleFileName(), QLatin1String(r.fileName));
        EXPECT_EQ(port->iFDelete(), r.iFDelete);
        EXPECT_EQ(port->isCanDelete(), r.canDelete);
        // EIO shows why this is a separate step: its file name is empty after construction and
        // becomes "EIO" only through this call. For the other rows the call changes nothing.
        port->setModuleFileName();
        EXPECT_EQ(port->getModuleFileName(), QLatin1String(r.model));
    }
    // The PCIE port follows the port rule: not with editing off.
    win->editAllowed = false;
    CPCIE other;
    EXPECT_FALSE(other.isCanDelete());
}

// Every port and protocol class of the folder is made by the factory under
// its own class name, with the parent it is given.
TEST_F(SerialPorts, EveryClassIsRegisteredUnderItsName)
{
    for (const char* cls : {"CEthernet", "CEthernet_PLC", "CEthernet1", "CEthernet2", "CPCIE", "CPrivate_Protocol",
                            "CCOM", "CCOM1", "CCOM2", "CCOM3", "CEIO", "CCanOpenPort"}) {
        // HWCreateObject works by class name alone, so a class that was not registered would come
        // back as null here.
        QObject* object = HWCreateObject(cls, cpu);
        ASSERT_NE(object, nullptr) << cls;
        EXPECT_STREQ(object->metaObject()->className(), cls);
        EXPECT_EQ(object->parent(), cpu) << cls;
        EXPECT_TRUE(HWProductClassNames().contains(cls)) << cls;
        // The object is a child of the fixture's CPU; deleting it takes it out of the CPU's
        // children again, so the classes do not pile up there.
        delete object;
    }
}

TEST_F(SerialPorts, ComIsProfibusUnderBW656InAnyCase)
{
    // Set before the port is constructed, because the name is chosen in that moment. Only the
    // display name changes; the module name stays "COM", and COM1 is not affected.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("bw-656"));
    CCOM profibus;
    EXPECT_EQ(profibus.DisplayName(), QStringLiteral("Profibus"));
    EXPECT_EQ(profibus.getModuleName(), QStringLiteral("COM"));
    CCOM1 com1;
    EXPECT_EQ(com1.DisplayName(), QStringLiteral("COM1"));
    // A later change of the controller renames nothing.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
    EXPECT_EQ(profibus.DisplayName(), QStringLiteral("Profibus"));
    CCOM plain;
    EXPECT_EQ(plain.DisplayName(), QStringLiteral("COM"));
}

TEST_F(SerialPorts, MenusOpenAndAddOnly)
{
    CCOM com;
    CCOM1 com1;
    CCOM2 com2;
    CCOM3 com3;
    CEIO eio;
    CCanOpenPort can;
    const QList<CUnknown*> ports{&com, &com1, &com2, &com3, &eio, &can};
    // No window has been made yet, so menuOf passes a null tree.
    for (CUnknown* port : ports)
        EXPECT_TRUE(menuOf(port).isEmpty()) << "no project tree, no menu";
    win = std::make_unique<TstMainWin>();
    for (CUnknown* port : ports)
        EXPECT_EQ(menuOf(port), (QStringList{QStringLiteral("打开"), QStringLiteral("添加")}));
    // The PCIE port keeps the port's own menu.
    EXPECT_EQ(menuOf(pcie), (QStringList{QStringLiteral("打开"), QStringLiteral("添加"), QStringLiteral("移除")}));
    // With editing off the adding entry disappears and only opening is left.
    win->editAllowed = false;
    for (CUnknown* port : ports)
        EXPECT_EQ(menuOf(port), QStringList{QStringLiteral("打开")});
    QMenu menu(win->tree);
    com1.createContextMenu(&menu);
    // The first entry is the opening one, which is present even though editing is still off.
    // Triggering it does not open a page directly but makes the tree emit openObject.
    menu.actions().first()->trigger();
    EXPECT_EQ(win->tree->emitted, QStringList{QStringLiteral("openObject")});
}

TEST_F(SerialPorts, PagesPerClass)
{
    struct Row {
        CPort* port;
        QStringList tabs;
        QStringList info;  // 名称, 类型, 说明
        const char* shot;
    };
    auto* com = new CCOM(cpu);
    auto* com1 = new CCOM1(cpu);
    auto* com2 = new CCOM2(cpu);
    auto* com3 = new CCOM3(cpu);
    auto* eio = new CEIO(cpu);
    auto* can = new CCanOpenPort(cpu);
    // The PCIE port is left out because SetUp has already entered it.
    for (CPort* p : QList<CPort*>{com, com1, com2, com3, eio, can}) {
        enter(p);
        p->AllocInOutMem();
    }
    const QString param = QStringLiteral("参数配置");
    const QString info = QStringLiteral("信息");
    // The information page has its own name text: it shows "Profibus" for COM although the
    // controller is NX776C, under which the port's display name is "COM". COM3 differs from the
    // other serial ports in being RS232.
    const Row rows[] = {
        // No catalog parameters for "COM" under NX776C: the information page only.
        {com, {info}, {"Profibus", "串行端口", "RS485"}, "hw_port_com"},
        {com1, {param, info}, {"COM1", "串行端口", "RS485"}, "hw_port_com1"},
        {com2, {param, info}, {"COM2", "串行端口", "RS485"}, "hw_port_com2"},
        {com3, {info}, {"COM3", "串行端口", "RS232"}, "hw_port_com3"},
        {eio, {info}, {"EIO", "Ulvarin内部通信接口", "Ulvarin扩展I/O模块连接端口"}, "hw_port_eio"},
        {can, {info}, {"CAN", "CAN端口", "-"}, "hw_port_can"},
        {pcie, {info}, {"PCIE", "私有端口", "PCIE"}, "hw_port_pcie"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shot);
        QTabWidget tabs;
        tabs.resize(520, 360);
        ASSERT_TRUE(r.port->onOpenModule(&tabs, QString(), -1));
        EXPECT_EQ(tabTitles(tabs), r.tabs);
        // The information page is the last tab, whether or not a parameter page comes before it,
        // so it is looked up from the end.
        const QStringList rowsShown = infoRows(tabs.widget(tabs.count() - 1));
        EXPECT_EQ(rowsShown, (QStringList{QStringLiteral("名称=") + r.info[0], QStringLiteral("供应商=Tervalis"),
                                          QStringLiteral("组=-"), QStringLiteral("类型=") + r.info[1],
                                          QStringLiteral("ID=-"), QStringLiteral("模块号=-"),
                                          QStringLiteral("说明=") + r.info[2]}));
        // Each tab is made current before it is captured; the index ends the picture's name, so
        // COM1 gives hw_port_com1_0 and hw_port_com1_1.
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            saveScreenshot(&tabs, QStringLiteral("%1_%2").arg(QLatin1String(r.shot)).arg(i));
        }
    }
    // The COM1 parameter page shows the catalog's defaults and follows the
    // edit state: disabled while editing is not allowed.
    win = std::make_unique<TstMainWin>();
    // Set before the page is opened, so the boxes are checked in the state they are built with.
    win->editAllowed = false;
    QTabWidget tabs;
    ASSERT_TRUE(com1->onOpenModule(&tabs, QString(), -1));
    const QList<QComboBox*> boxes = tabs.widget(0)->findChildren<QComboBox*>();
    // Five boxes for the five serial parameters; the check also protects the call to first() below
    // from an empty list.
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_EQ(boxes.first()->currentText(), QStringLiteral("115200"));
    for (QComboBox* box : boxes)
        EXPECT_FALSE(box->isEnabled());
}

TEST_F(SerialPorts, SerialPortEntries)
{
    auto* com1 = new CCOM1(cpu);
    enter(com1);
    ASSERT_TRUE(com1->AllocInOutMem());
    tagPortDnLoadInfo entry;
    // Sixteen bytes, little-endian: port 101 (65 00), a zero byte, the length 9 of what follows, a
    // zero byte, the baud rate 115200 (00 c2 01 00), then 8, 0, 1 and 0. The head is 2 + 1 + 4 = 7
    // bytes, and 7 + 9 = 16.
    ASSERT_EQ(com1->FillComPortDnLoadInfo(false, entry), 16);
    EXPECT_EQ(entry.bytes(false).toHex(' '),
              QByteArray("65 00 00 09 00 00 00 00 00 c2 01 00 08 00 01 00"));
    // The redundant form is big-endian and holds the nine parameter bytes twice: the length is 18
    // (00 00 00 12) and the whole entry 7 + 18 = 25 bytes. The state 2 set here appears as the
    // third byte.
    com1->setRedundancyState(2);
    ASSERT_EQ(com1->FillComPortDnLoadInfo(true, entry), 25);
    EXPECT_EQ(entry.bytes(true).toHex(' '),
              QByteArray("00 65 02 00 00 00 12 00 00 01 c2 00 08 00 01 00 00 00 01 c2 00 08 00 01 00"));
    // "COM" is not numbered as a serial port: the head only.
    CCOM com;
    // Port number 1 followed by a zero byte and the length 0: 7 bytes with no parameters behind
    // them.
    ASSERT_EQ(com.FillComPortDnLoadInfo(false, entry), 7);
    EXPECT_EQ(entry.bytes(false).toHex(' '), QByteArray("01 00 00 00 00 00 00"));
}

TEST_F(SerialPorts, PcieAddsThroughOneHiddenProtocolAlsoAfterReload)
{
    QString proposal;
    const uint first = addOnPcie(QStringLiteral("NX796C"), &proposal, QStringLiteral("hw_pcie_add_dialog"));
    ASSERT_NE(first, 0u);
    // The proposal is the address the dialog offers. Addresses begin at 2, and each device added
    // takes the next free one: 2, 3 and, after the reload, 4.
    EXPECT_EQ(proposal, QStringLiteral("2"));
    CPrivate_Protocol* protocol = pcie->privateProtocol();
    ASSERT_TRUE(protocol);
    EXPECT_FALSE(protocol->getIsVisable());
    EXPECT_EQ(protocol->parent(), pcie);
    // The protocol is a node of the container like any other and can be found by ID; it is only
    // not visible.
    EXPECT_EQ(hw->dataContainer()->findAModule(protocol->ObjectID()), protocol);
    const uint second = addOnPcie(QStringLiteral("NX794C"), &proposal);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(proposal, QStringLiteral("3"));
    // The second device must reuse the protocol of the first. A second protocol would start its
    // own address count and split the devices.
    EXPECT_EQ(pcie->findChildren<CPrivate_Protocol*>().size(), 1);
    EXPECT_EQ(protocol->getSonSize(), 2);
    // The add named the port as parent, yet the device ends up below the protocol.
    EXPECT_EQ(hw->dataContainer()->findAModule(first)->parent(), protocol);
    EXPECT_EQ(hw->dataContainer()->findAModule(first)->getModuleAddress(), QStringLiteral("2"));
    EXPECT_EQ(hw->dataContainer()->findAModule(second)->getModuleAddress(), QStringLiteral("3"));

    // Saved and loaded: the protocol is found again and takes the third.
    const uint pcieId = pcie->ObjectID();
    const QByteArray saved = hw->dataContainer()->saveBytes();
    ASSERT_EQ(hw->dataContainer()->loadBytes(saved), 0);
    // Loading replaces the tree, so the earlier node pointers must not be used any more. The port
    // is looked up again by its ID, which the stream keeps.
    auto* loaded = qobject_cast<CPCIE*>(hw->dataContainer()->findAModule(pcieId));
    ASSERT_TRUE(loaded);
    // addOnPcie reads the fixture's member, so it has to point to the loaded port before the next
    // add.
    pcie = loaded;
    ASSERT_TRUE(pcie->privateProtocol());
    EXPECT_FALSE(pcie->privateProtocol()->getIsVisable());
    EXPECT_EQ(pcie->privateProtocol()->getSonSize(), 2);
    ASSERT_NE(addOnPcie(QStringLiteral("NX796C"), &proposal), 0u);
    EXPECT_EQ(proposal, QStringLiteral("4"));
    EXPECT_EQ(pcie->findChildren<CPrivate_Protocol*>().size(), 1);
    EXPECT_EQ(pcie->privateProtocol()->getSonSize(), 3);
    EXPECT_EQ(hw->dataContainer()->saveBytes().size() > saved.size(), true);
    EXPECT_EQ(ui.pending(), 0);
}

// A saved tree with the PCIE port's protocol and two devices, cut anywhere:
// each cut is refused and the open tree keeps its protocol and devices.
TEST_F(SerialPorts, PcieStreamCutAnywhereIsRefused)
{
    ASSERT_NE(addOnPcie(QStringLiteral("NX796C")), 0u);
    ASSERT_NE(addOnPcie(QStringLiteral("NX794C")), 0u);
    QHWDataContainer* data = hw->dataContainer();
    const QByteArray saved = data->saveBytes();
    CUnknown* root = data->root();
    CPrivate_Protocol* protocol = pcie->privateProtocol();
    ASSERT_TRUE(protocol);
    int refused = 0;
    // Runs from the empty stream to the stream short of its last byte; the complete one is not
    // tried.
    for (int n = 0; n < saved.size(); ++n) {
        // A cut that is accepted is skipped here and not reported at once, but the count after the
        // loop then falls short of the stream's size and the test fails.
        if (data->loadBytes(saved.left(n)) != -1)
            continue;
        ++refused;
        // Compares pointers, not content: a refused load must leave the very same objects in
        // place, not rebuild an equal tree. The assertion stops at the first cut that fails and
        // names its length.
        ASSERT_EQ(data->root(), root) << n;
        ASSERT_EQ(pcie->privateProtocol(), protocol) << n;
        ASSERT_EQ(protocol->getSonSize(), 2) << n;
    }
    EXPECT_EQ(refused, saved.size());
    // The same tree; only the node counter at the end has gone on.
    EXPECT_EQ(data->saveBytes().chopped(8), saved.chopped(8));
}

TEST_F(SerialPorts, PrivateProtocolAddressProposals)
{
    CPrivate_Protocol protocol;
    struct Row {
        QStringList addresses;
        const char* proposal;
    } rows[] = {
        {{}, "2"},
        {{"2", "4"}, "3"},
        {{"2", "3", "4", "5"}, ""},
        {{"abc", "2"}, "3"},  // not a number: counts 0, blocks nothing
        {{"3", "5"}, "2"},
    };
    // The proposal is the lowest free address from 2 to 5. With 2 and 4 taken it is 3; with 3 and
    // 5 taken it is 2, so gaps are filled before higher numbers; with all four taken it is empty.
    for (const Row& r : rows) {
        // The devices of the previous row are removed first, or their addresses would still count
        // as taken.
        qDeleteAll(protocol.ChildObjects());
        for (const QString& a : r.addresses)
            (new CTstIo(&protocol))->setModuleAddress(a);
        EXPECT_EQ(protocol.getIPAddress(), QLatin1String(r.proposal)) << r.addresses.join(',').toStdString();
    }
    uint low = 0, high = 0;
    protocol.getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 2u);
    EXPECT_EQ(high, 5u);
    EXPECT_EQ(protocol.getModuleFileName(), QStringLiteral("PRIVATEPROTOCOL.INI"));
    EXPECT_EQ(protocol.getProtocolType(), 20);
    EXPECT_TRUE(protocol.iFDelete());
}

TEST_F(SerialPorts, PrivateProtocolLimits)
{
    // Without a frame container nothing is offered and parent stays.
    {
        CPrivate_Protocol loose;
        QString name;
        // Preset to the CPU, so that a call which fails but still writes to the parameter would be
        // noticed.
        CUnknown* parent = cpu;
        EXPECT_FALSE(loose.addSubObject(name, parent));
        EXPECT_EQ(parent, cpu);
    }
    // Cancelled: nothing.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    QString name;
    EXPECT_EQ(hw->dataContainer()->addAModule(name, pcie->ObjectID()), 0u);
    // The hidden protocol exists after a cancelled add, but without devices; the next add uses it.
    ASSERT_TRUE(pcie->privateProtocol());
    EXPECT_EQ(pcie->privateProtocol()->getSonSize(), 0);

    // The catalog allows one NX791C under NX776C: the second is refused
    // after the dialog, another model still goes.
    ASSERT_NE(addOnPcie(QStringLiteral("NX791C")), 0u);
    // The steps are queued here and not through addOnPcie because a message follows the dialog:
    // the limit per model can only be checked once a model has been chosen.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("NX791C")));
    ui.expectMessage(QStringLiteral("已达到NX791C最大设备数量1个，不允许添加设备！"), vp::ui::Ok);
    EXPECT_EQ(hw->dataContainer()->addAModule(name, pcie->ObjectID()), 0u);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("警告"));
    ASSERT_NE(addOnPcie(QStringLiteral("NX796C")), 0u);
    ASSERT_NE(addOnPcie(QStringLiteral("NX796C")), 0u);
    ASSERT_NE(addOnPcie(QStringLiteral("NX794C")), 0u);
    // One NX791C, two NX796C and one NX794C: the cancelled and the refused add have left nothing
    // behind. Four is also the number of addresses from 2 to 5.
    EXPECT_EQ(pcie->privateProtocol()->getSonSize(), 4);
    // A fifth: refused before any dialog.
    ui.expectMessage(QStringLiteral("已达到最大设备数量4个，不允许添加设备！"), vp::ui::Ok);
    // No dialog is queued for this add, only the message, because the total is checked before a
    // model is chosen.
    EXPECT_EQ(hw->dataContainer()->addAModule(name, pcie->ObjectID()), 0u);
    EXPECT_EQ(pcie->privateProtocol()->getSonSize(), 4);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SerialPorts, PrivateProtocolRecordsAsFixtures)
{
    auto* protocol = new CPrivate_Protocol(pcie);
    // A fixed ID, since the compare record is looked up under 7 further down.
    protocol->SetObjectID(7);
    new CTstIo(protocol);
    new CTstIo(protocol);
    // The devices' records come to 200 bytes: the normal record's length
    // field covers them.
    protocol->SetConfigDataLen(200);
    // With true as the second argument the normal record is made and kept in the protocol. Its own
    // 99 bytes are added to the 200 set before, which gives the 299 checked below.
    ASSERT_EQ(protocol->CreateDownLoadData(1, true), 0);
    const QByteArray normal = readHexFixture(QStringLiteral("private_protocol_normal.hex"));
    ASSERT_EQ(normal.size(), 99);
    EXPECT_EQ(protocol->keptDownloadBytes().toHex(' '), normal.toHex(' '));
    EXPECT_EQ(protocol->GetConfigDataLen(), 299u);

    // With false the compare record is made. It is not kept in the protocol but stored in the
    // container's current device infos under the protocol's ID, and at 83 bytes it is shorter than
    // the normal one.
    ASSERT_EQ(protocol->CreateDownLoadData(1, false), 0);
    const QByteArray compare = readHexFixture(QStringLiteral("private_protocol_compare.hex"));
    ASSERT_EQ(compare.size(), 83);
    tagHWDevInfo* info = hw->currentDevInfos().value(7, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->data.toHex(' '), compare.toHex(' '));
    // The kept normal record is not touched by the compare record.
    EXPECT_EQ(protocol->keptDownloadBytes().size(), 99);
}

TEST_F(SerialPorts, PrivateProtocolCompilesWithoutTaskWithinItsAddresses)
{
    QList<int> errors;
    // Compile errors arrive as signals of the display manager. Other messages carry no CError and
    // are skipped, so the list holds error numbers only.
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                     [&](CDisplayInfo& info) {
                         if (CError* e = info.getCError())
                             errors << e->GetErrorIndex();
                     });
    auto* protocol = new CPrivate_Protocol(pcie);
    enter(protocol);
    // On a controller's port the private protocol needs no task.
    EXPECT_FALSE(protocol->isIECTaskRequired());
    QList<CTstIo*> devices;
    for (const char* address : {"2", "5"}) {
        auto* io = new CTstIo(protocol);
        io->setModuleAddress(QLatin1String(address));
        // Gives each device ten bytes of data for its record, so that the devices add a length of
        // their own to the protocol's.
        io->knobs.data = QByteArray(10, '\x11');
        enter(io);
        devices << io;
    }
    ASSERT_EQ(protocol->compile(1), 0);
    EXPECT_TRUE(errors.isEmpty());
    // The two new devices come as change entries of 5 bytes each.
    const QByteArray kept = protocol->keptDownloadBytes();
    // The 99 bytes of a record without change entries plus two entries of 5 bytes make 109.
    ASSERT_EQ(kept.size(), 99 + 2 * 5);
    const uint devicesTotal = devices[0]->GetConfigDataLen() + devices[1]->GetConfigDataLen();
    EXPECT_GT(devicesTotal, 0u);
    // The length field at offset 1 covers the whole record, its first byte included, and the
    // records of the devices that follow it.
    EXPECT_EQ(qFromLittleEndian<quint32>(kept.constData() + 1), 109 + devicesTotal);
    EXPECT_EQ(kept.at(72), 2);  // the device count
    EXPECT_EQ(qFromLittleEndian<quint32>(kept.constData() + 91), 2u);  // the change entries
    // The entries start right after their 4-byte count, at 91 + 4 = 95. Each is a 4-byte ID and
    // one more byte, so the second starts at 100 and the tail at 105.
    EXPECT_EQ(qFromLittleEndian<quint32>(kept.constData() + 95), devices[0]->ObjectID());
    // The last four bytes are two little-endian words, 0 and 2; the 2 equals the number of
    // devices.
    EXPECT_EQ(kept.mid(105).toHex(' '), QByteArray("00 00 02 00"));

    // An address outside 2 to 5, and one used twice: 3676 each.
    devices[1]->setModuleAddress(QStringLiteral("6"));
    EXPECT_EQ(protocol->compile(1), -1);
    // An address out of range gives exactly one error.
    EXPECT_EQ(errors, QList<int>{3676});
    // Cleared so that the next check sees only the errors of the duplicate address.
    errors.clear();
    devices[1]->setModuleAddress(QStringLiteral("2"));
    EXPECT_EQ(protocol->compile(1), -1);
    // How many messages a duplicate gives is left open; only that there is at least one and that
    // each has the number 3676.
    EXPECT_FALSE(errors.isEmpty());
    for (int e : errors)
        EXPECT_EQ(e, 3676);
}

TEST_F(SerialPorts, PrivateProtocolInformationPage)
{
    // A protocol without parent or container is enough for the information page, and without
    // parameters it is the only tab.
    CPrivate_Protocol protocol;
    QTabWidget tabs;
    tabs.resize(420, 300);
    ASSERT_TRUE(protocol.onOpenModule(&tabs));
    EXPECT_EQ(tabTitles(tabs), QStringList{QStringLiteral("信息")});
    EXPECT_EQ(infoRows(tabs.widget(0)),
              (QStringList{QStringLiteral("名称=Private_Protocol"), QStringLiteral("供应商=Tervalis"),
                           QStringLiteral("组=-"), QStringLiteral("类型=协议"), QStringLiteral("ID=-"),
                           QStringLiteral("模块号=-"), QStringLiteral("说明=私有协议")}));
    saveScreenshot(&tabs, QStringLiteral("hw_private_protocol_info"));
    // No work area and no tab widget: no page.
    EXPECT_FALSE(protocol.onOpenModule(nullptr));
}
