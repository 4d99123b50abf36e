// The node bases: the module's address, watchdog and start-offset inputs,
// menus, the add-a-port and add-a-protocol roads within the catalog's
// limits, the port's parameters and entries, the protocol's task and
// device-address checks.
#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>

#include <core/AddDeviceDialog.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <modules/BusHeads.h>
#include <opcua/COPCUA_Server.h>
#include <ports/EthernetPorts.h>
#include <ports/SerialPorts.h>

#include <base/Paths.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <testsupport/CompileErrors.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>
#include <tlshelper/TlsHelper.h>

#include <QPoint>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QtEndian>

using namespace vp::test;

namespace {

// Drops the three catalog singletons, which live as long as the process. SetUp calls this once the
// sample catalog is in place, so that they are built from this installation, and TearDown calls it
// again so that the next test does not inherit them.
void releaseCatalog()
{
    CProtocolInfo::ReleaseInstance();
    CPortCfg::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
}

// A module whose three compile checks each fail with a fault of their own
// (as a DP module's area place and channel names can fail together).
class CFaultyIo : public CTstIo {
public:
    using CTstIo::CTstIo;
    // The three numbers differ so that ModuleChecksReportTogether can read from the error list
    // which checks ran and in what order.
    bool checkIQAddressOffset() override { return fault(3679); }
    bool checkChannelNames() override { return fault(3677); }
    bool checkPortProtocols() override { return fault(3678); }

private:
    // Reports against this node and answers false, so that a check can report and fail in one
    // statement.
    bool fault(int index)
    {
        OutputHWCompileError(index, 0, objectName(), this, -1, -1);
        return false;
    }
};

// Picks the item of that text in the add dialog and presses OK.
ScriptedUiHost::DialogHandler choose(const QString& text)
{
    // The text is captured by value because the handler runs later, when the dialog opens, long
    // after this function has returned.
    return [text](QDialog* d) {
        // The cast is unchecked: a handler made here must be scripted for the class
        // CAddObjectDialog, as its callers do.
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        QAbstractItemModel* model = dialog->treeView()->model();
        // The search must go into the tree, because the entries that can be chosen lie below a
        // heading. One exact hit is enough.
        const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        // An entry that is not offered cancels the dialog, so the test fails on its expected
        // result.
        if (hits.isEmpty())
            return int(QDialog::Rejected);
        dialog->treeView()->setCurrentIndex(hits.first());
        // Calls the OK slot directly and then hands back the result it left in the dialog, so that
        // a choice the dialog itself refuses is not reported as accepted.
        dialog->SlotOkBtn();
        return dialog->result();
    };
}

// The errors the compile checks report, with their node ids.
struct Errors : QObject {
    // Collects from the moment it is created. The display manager outlives the tests, but passing
    // this object as the context ends the connection with it, so a local instance sees just the
    // errors of its own scope.
    Errors()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    // Other kinds of display information pass through the same signal and yield no
                    // error object; they are skipped.
                    if (CError* e = info.getCError())
                        list.append({e->GetErrorIndex(), e->GetErrorContent(), e->GetElementPosition().GetHWNodeID()});
                });
    }
    struct E {
        int index;
        QString text;
        quint16 node;
    };
    QList<E> list;
};

// A station with controller NX776C, its Ethernet port (200) and a bus.
struct NodeBases : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        // Must follow addSampleCatalog: a catalog built earlier would still describe the previous
        // installation, and the limits the tests rely on would be wrong.
        releaseCatalog();
        registerTestNodes();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        // The upper bound for start offsets. The offset tests expect 1020 to pass and 1024 to be
        // refused with this number in the message.
        target.m_maxByteOffset = 1024;
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        cpu->setModuleName(QStringLiteral("NX776C"));
        port = new CTstPort(cpu);
        port->init(QStringLiteral("Ethernet"));
        port->setPortNo(200);
        bus = new CTstBus(port);
        bus->init(QStringLiteral("ModbusTCP_Master"));
        // Parents alone do not make these nodes known to the hardware container, so each is
        // entered as well.
        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus})
            enter(n);
    }
    void TearDown() override
    {
        // The station outlives this call, since the project builder is destroyed after TearDown.
        // It must let go of the container before the container is deleted.
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        // The global pointer refers to a member of this fixture and would dangle once the test
        // object is gone.
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CAppGlobalFunc::SetMainControlName(QString());
        releaseCatalog();
    }
    // Ties a node to the container from both sides: the node learns its frame container, and the
    // data container lists the node under its id. Tests that compile or expect NeedCompile to
    // change need this step.
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    // Puts an I/O module under the bus. The address is set without the checks of the input field,
    // which lets a test create duplicates such as two devices with address 3.
    CTstIo* device(const QString& address)
    {
        auto* io = new CTstIo(bus);
        io->setModuleAddress(address);
        enter(io);
        return io;
    }
    // Returns the texts of a node's context menu. The menu's parent is the project tree when a
    // test has set win; without it the parent is null, and the node finds no tree to offer actions
    // for.
    QStringList menuOf(CUnknown* node)
    {
        QMenu menu(win ? static_cast<QWidget*>(win->tree) : nullptr);
        node->createContextMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        return texts;
    }

    // Declared first and so destroyed last: the installation is still there while the other
    // members are taken down.
    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstBus* bus = nullptr;
    ScriptedUiHost ui;
    // Set by the menu test alone. It points to a local window there, so the test clears it before
    // that window goes.
    TstMainWin* win = nullptr;
};

// Types over the field's text and confirms it with Return, as the user does:
// the typing marks the field modified, Return finishes the edit.
void typeAndConfirm(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
}  // namespace

TEST_F(NodeBases, ModuleAddressField)
{
    // The second device takes address 3, so the row that types "3" meets a real clash.
    CTstIo* io = device(QStringLiteral("5"));
    device(QStringLiteral("3"));
    QTabWidget tabs;
    io->setModuleName(QStringLiteral("NX965C"));
    ASSERT_TRUE(io->onOpenModule(&tabs, QString(), -1));
    ASSERT_EQ(tabs.tabText(0), QStringLiteral("设备信息"));
    QLineEdit* edit = io->addressEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    saveScreenshot(&tabs, QStringLiteral("hw_module_device_page"));

    // The rows build on one another through the module's address. "05" is the number 5 it already
    // has, so nothing is marked and the field is tidied to "5". A refused entry puts the old
    // address back. "0007" is stored without its zeros as "7".
    struct Row {
        const char* typed;
        const char* message;  // the box shown, or none
        const char* address;  // the module's address after
        const char* shown;    // the field after
        bool marked;
    } rows[] = {
        {"05", nullptr, "5", "5", false},
        {"3", "该设备地址已经被使用，请重新设置!", "5", "5", false},
        {"126", "设备地址无效，请重新设置!", "5", "5", false},
        {"0007", nullptr, "7", "7", true},
    };
    for (const Row& row : rows) {
        // A full compile attempt clears the module's compile mark, as the next assertion confirms.
        // Only then does a mark found after typing belong to this row.
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(io->NeedCompile());
        // The box opens while the Return key is being handled, so its answer has to be scripted
        // before the typing.
        if (row.message)
            ui.expectMessage(QString::fromUtf8(row.message), vp::ui::Ok);
        typeAndConfirm(edit, QString::fromLatin1(row.typed));
        EXPECT_EQ(io->getModuleAddress(), QLatin1String(row.address)) << row.typed;
        EXPECT_EQ(edit->text(), QLatin1String(row.shown)) << row.typed;
        EXPECT_EQ(io->NeedCompile(), row.marked) << row.typed;
        // Nothing pending means that the expected box really appeared; a missing message would
        // otherwise go unnoticed.
        EXPECT_EQ(ui.pending(), 0) << row.typed;
    }
}

// A controller's page "设备信息" has the rows of the catalog and no address
// field of a device under a protocol.
TEST_F(NodeBases, ControllerDevicePage)
{
    QTabWidget tabs;
    ASSERT_TRUE(cpu->onOpenModule(&tabs, QString(), -1));
    ASSERT_GE(tabs.count(), 1);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("设备信息"));
    EXPECT_EQ(cpu->addressEdit(), nullptr);
    auto* form = tabs.widget(0)->findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    // The rows come from the catalog, so the test asks for some rows and not for a number that
    // catalog data would decide.
    EXPECT_GT(form->rowCount(), 0);
    tabs.resize(500, 300);
    saveScreenshot(&tabs, QStringLiteral("hw_controller_device_page"));
}

namespace {
// Keeps the watchdog as a plain number, so the test can set the value before an edit and read what
// the field's handler stored.
class CTstWatchdogIo : public CTstIo {
public:
    int getWatchDog() override { return wd; }
    void setWatchDog(int value) override { wd = value; }
    int wd = 30;
};
}  // namespace

TEST_F(NodeBases, ModuleWatchdogField)
{
    auto* node = new CTstWatchdogIo;
    node->setParent(bus);
    enter(node);
    CTstWatchdogIo& io = *node;
    QLineEdit edit;
    // The field is on no page and the signal carries no arguments, so the slot can reach the field
    // only as the sender of the signal.
    QObject::connect(&edit, &QLineEdit::editingFinished, &io, &CModule::OnWDFactorTextEditFinished);
    // Accepted values are 0 and multiples of 10: 25 and -10 put 30 back. Typing 0 over 0 is valid
    // but changes nothing, so there is no mark. "0120" is read as 120 and shown that way.
    struct Row {
        int before;
        const char* typed;
        int after;
        const char* shown;
        bool marked;
    } rows[] = {
        {30, "25", 30, "30", false},  // not a multiple of 10
        {30, "0", 0, "0", true},
        {0, "0", 0, "0", false},
        {30, "-10", 30, "30", false},
        {30, "0120", 120, "120", true},
    };
    for (const Row& row : rows) {
        io.wd = row.before;
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(io.NeedCompile());
        typeAndConfirm(&edit, QString::fromLatin1(row.typed));
        EXPECT_EQ(io.wd, row.after) << row.typed;
        EXPECT_EQ(edit.text(), QLatin1String(row.shown)) << row.typed;
        EXPECT_EQ(io.NeedCompile(), row.marked) << row.typed;
        // Holds for accepted and refused entries alike. QLineEdit also signals the end of an edit
        // when it loses the focus, and a field still marked as modified would be evaluated a
        // second time.
        EXPECT_FALSE(edit.isModified());
    }
}

namespace {
// An I/O module whose input block starts at byte 8 and moves where it may.
class CTstMovableIo : public CTstIo {
public:
    // Offsets are kept in bits, so byte 8 is 64.
    CTstMovableIo() { inputBitOffset = 64; }
    bool moveIOStart(char area, uint offset) override
    {
        // The call is noted before it may be refused, so the list also shows attempts that failed.
        // The cast to int makes the area appear as a number and not as a character.
        moves << QStringLiteral("%1@%2").arg(int(area)).arg(offset);
        if (!movable)
            return false;
        (area == 1 ? inputBitOffset : outputBitOffset) = offset * 8;
        return true;
    }
    QStringList moves;
    bool movable = true;
};
}  // namespace

TEST_F(NodeBases, StartOffsetEditorOfThePage)
{
    auto* node = new CTstMovableIo;
    node->setParent(bus);
    enter(node);
    CTstMovableIo& io = *node;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::editingFinished, &io, &CModule::OnInputOffsetFinished);
    // The second slot follows each change of the text, including changes made by code. It decides
    // whether the field can be edited, as the last part of this test shows.
    QObject::connect(&edit, &QLineEdit::textChanged, &io, &CModule::OnFreshByChangeTabSheet);
    // The entry "8" is the current offset and ends without a move. 6 is not on a 4-byte boundary
    // and 2048 is beyond 1024 bytes; both are refused before the module is asked. 16 passes these
    // checks, so its outcome depends on moveIOStart.
    struct Row {
        const char* typed;
        bool movable;
        const char* message;
        const char* shown;
        bool marked;
    } rows[] = {
        {"8", true, nullptr, "8", false},  // the current offset
        {"6", true, "偏移不满足4字节对齐,请重新输入！", "8", false},
        {"2048", true, "超出最大1024字节偏移,请重新输入！", "8", false},
        {"16", false, "偏移分配失败，可能已被占用或越界！", "8", false},
        {"16", true, nullptr, "16", true},
    };
    for (const Row& row : rows) {
        io.movable = row.movable;
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(io.NeedCompile());
        if (row.message)
            ui.expectMessage(QString::fromUtf8(row.message), vp::ui::Ok);
        typeAndConfirm(&edit, QLatin1String(row.typed));
        EXPECT_EQ(edit.text(), QLatin1String(row.shown)) << row.typed;
        EXPECT_EQ(io.NeedCompile(), row.marked) << row.typed;
        EXPECT_FALSE(edit.isModified());
        EXPECT_EQ(ui.pending(), 0) << row.typed;
    }
    // Just the two rows with 16 reached the module, first refused and then accepted. The unchanged
    // and the invalid entries never got this far.
    EXPECT_EQ(io.moves, (QStringList{QStringLiteral("1@16"), QStringLiteral("1@16")}));
    EXPECT_EQ(io.GetInputBitOffset(), 128u);
    // Not modified: nothing is checked.
    edit.setText(QStringLiteral("7"));
    // Return still signals the end of the edit, but without the modified mark the slot leaves the
    // 7 alone, although it is off the 4-byte boundary and would bring up a message if typed.
    edit.setModified(false);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
    // "未配置" makes the field read-only and grey.
    edit.setText(QStringLiteral("未配置"));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.styleSheet().contains(QLatin1String("240, 240, 240")));
    edit.setText(QStringLiteral("12"));
    // Any ordinary text lifts the lock again, so the state follows the text and is not set once
    // for all.
    EXPECT_FALSE(edit.isReadOnly());
}

TEST_F(NodeBases, StartOffsetsAreCheckedAsTyped)
{
    CTstIo io;
    // Eleven digits fail on length, ten do not. 4294967296 is 2 to the power of 32 and would
    // become 0 in 32 bits, a valid offset, so the comparison with the maximum must happen in a
    // wider type. 1024 is the first offset beyond the area. A sign or a blank is refused even
    // though a number could be read.
    struct Row {
        const char* text;
        bool ok;
        const char* message;
    } rows[] = {
        {"", false, "起始字节偏移无效，请重新输入!"},
        {"6", false, "偏移不满足4字节对齐,请重新输入！"},
        {"8", true, ""},
        {"12345678901", false, "输入长度超限!"},
        // Ten digits beyond 32 bits meet the maximum, never a wrapped offset.
        {"9999999996", false, "超出最大1024字节偏移,请重新输入！"},
        {"4294967296", false, "超出最大1024字节偏移,请重新输入！"},
        {"1024", false, "超出最大1024字节偏移,请重新输入！"},
        {"1020", true, ""},
        {"+8", false, "起始字节偏移无效，请重新输入!"},
        {"8 ", false, "起始字节偏移无效，请重新输入!"},
    };
    for (const Row& row : rows) {
        // No row uses 77, so an accepted row that did not write its offset would be noticed.
        uint offset = 77;
        QString message;
        EXPECT_EQ(io.checkStartOffsetInput(1, QString::fromLatin1(row.text), &offset, &message), row.ok) << row.text;
        EXPECT_EQ(message, QString::fromUtf8(row.message)) << row.text;
        if (row.ok)
            EXPECT_EQ(offset, QString::fromLatin1(row.text).toUInt());
    }
}

TEST_F(NodeBases, MenusFollowTheProjectTreeAndTheEditFlag)
{
    CTstIo* io = device(QStringLiteral("1"));
    // The fixture's win is still null here, so the menu has no project tree as its parent.
    EXPECT_TRUE(menuOf(cpu).isEmpty());  // no project tree
    EXPECT_FALSE(io->isCanDelete());
    TstMainWin main;
    win = &main;
    EXPECT_EQ(menuOf(cpu), (QStringList{QStringLiteral("打开"), QStringLiteral("添加")}));
    // A controller can be opened and added to, but not removed. The I/O module, port and bus below
    // get the third entry.
    EXPECT_FALSE(cpu->isCanDelete());
    const QStringList all{QStringLiteral("打开"), QStringLiteral("添加"), QStringLiteral("移除")};
    EXPECT_EQ(menuOf(io), all);
    EXPECT_TRUE(io->isCanDelete());
    EXPECT_EQ(menuOf(port), all);
    EXPECT_EQ(menuOf(bus), all);
    EXPECT_TRUE(bus->isCanDelete());
    {
        // Triggers every entry once. The tree records its signals in the order of the menu, which
        // proves that each text is wired to its own action.
        QMenu menu(main.tree);
        io->createContextMenu(&menu);
        for (QAction* a : menu.actions())
            a->trigger();
        EXPECT_EQ(main.tree->emitted,
                  (QStringList{QStringLiteral("openObject"), QStringLiteral("addModule"), QStringLiteral("deleteModule")}));
    }
    // Without permission to edit, opening is all that remains, and the delete query agrees with
    // the menu.
    main.editAllowed = false;
    EXPECT_EQ(menuOf(io), QStringList{QStringLiteral("打开")});
    EXPECT_FALSE(bus->isCanDelete());
    EXPECT_FALSE(port->isCanDelete());
    // Main control BW-656: only the port shown as "Profibus".
    main.editAllowed = true;
    // The rule looks at the display name: the same port gets its menu back once it is shown as
    // "Profibus". Even then it cannot be removed.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("BW-656"));
    EXPECT_TRUE(menuOf(port).isEmpty());
    EXPECT_FALSE(port->isCanDelete());
    port->setDisplayName(QStringLiteral("Profibus"));
    EXPECT_EQ(menuOf(port), (QStringList{QStringLiteral("打开"), QStringLiteral("添加")}));
    win = nullptr;
}

TEST_F(NodeBases, AddingAPortToAController)
{
    // NX776C has three ports in the catalog (COM1, COM2, Ethernet).
    QString name;
    CUnknown* parent = nullptr;
    // The fixture's controller already has its Ethernet port. The dialog still offers it, and the
    // refusal comes after the choice, so a dialog and then a message are scripted.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("Ethernet")));
    ui.expectMessage(QStringLiteral("端口：Ethernet，已经存在，不允许添加."), vp::ui::Ok);
    EXPECT_FALSE(cpu->addSubObject(name, parent));
    // The parent is filled in even though the port was refused, so a caller must go by the return
    // value.
    EXPECT_EQ(parent, cpu);
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        QStringList offered;
        QAbstractItemModel* m = dialog->treeView()->model();
        const QModelIndex root = m->index(0, 0);
        EXPECT_EQ(root.data().toString(), QStringLiteral("端口"));
        for (int i = 0; i < m->rowCount(root); ++i)
            offered << m->index(i, 0, root).data().toString();
        // The list shows all ports of the catalog entry, including Ethernet, which is already in
        // use.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("Ethernet")}));
        // Having looked at the list, the handler passes the dialog on to a chooser made on the
        // spot.
        return choose(QStringLiteral("COM2"))(d);
    });
    // Success means that name and parent are filled in for the caller. No port is created here,
    // which is why the test adds COM1 and COM2 itself further down.
    EXPECT_TRUE(cpu->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("COM2"));
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(cpu->addSubObject(name, parent));
    // Cancelling empties the name, which still held "COM2" from the call before.
    EXPECT_TRUE(name.isEmpty());
    for (const char* model : {"COM1", "COM2"})
        (new CTstPort(cpu))->init(QLatin1String(model));
    // With three ports present the limit is reported at once. No dialog is scripted, because none
    // may open.
    ui.expectMessage(QStringLiteral("已达到最大端口数量3个，不允许添加端口！"), vp::ui::Ok);
    EXPECT_FALSE(cpu->addSubObject(name, parent));
    // A model the catalog does not know: refused without a word.
    cpu->setModuleName(QStringLiteral("NOSUCH"));
    EXPECT_FALSE(cpu->addSubObject(name, parent));
}

TEST_F(NodeBases, AddingProtocolsWithinThePortsLimits)
{
    // Ethernet of NX776C: 4 in all; ModbusTCP_Master 1, ModbusTCP_Slave 2,
    // OPCUA_Server 1. The bus is one ModbusTCP_Master already.
    QString name;
    CUnknown* parent = nullptr;
    // The limit of a single protocol type is checked after the choice, since the port has just one
    // of its four places taken and still offers the dialog.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("ModbusTCP_Master")));
    ui.expectMessage(QStringLiteral("ModbusTCP_Master协议已达到最大数量1个，不允许添加主协议！"), vp::ui::Ok);
    EXPECT_FALSE(port->addSubObject(name, parent));
    // Two slaves beside the master make three protocols: the slave limit of 2 is reached, the
    // total of 4 is not.
    for (int i = 0; i < 2; ++i)
        (new CTstBus(port))->init(QStringLiteral("ModbusTCP_Slave"));
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("ModbusTCP_Slave")));
    ui.expectMessage(QStringLiteral("ModbusTCP_Slave协议已达到最大数量2个，不允许添加从协议！"), vp::ui::Ok);
    EXPECT_FALSE(port->addSubObject(name, parent));
    // A protocol that needs no certificate is taken as it is.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("OPCUA_Server")));
    const QString certs = vp::paths::opcuaCertDir();
    EXPECT_TRUE(port->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("OPCUA_Server"));
    // The first server gets a certificate with its key; the next one finds it.
    const QStringList made = QDir(certs).entryList({QStringLiteral("*.der")}, QDir::Files);
    // The first choice of a server leaves exactly one certificate behind, named after the
    // controller as checked below.
    ASSERT_EQ(made.size(), 1);
    CertInfo info;
    ASSERT_TRUE(CTlsHelper().ReadCertInfo(QDir(certs).filePath(made.first()), info));
    EXPECT_EQ(info.subjectName, QStringLiteral("NX776C_OPCUA_1_1"));
    EXPECT_TRUE(QFileInfo::exists(CTlsHelper::keyPathOf(QDir(certs).filePath(made.first()))));
    // The server limit of 1 does not stop this second choice, because the first one only returned
    // a name and added no node. The certificate count stays at 1, so the existing pair was used
    // again.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("OPCUA_Server")));
    EXPECT_TRUE(port->addSubObject(name, parent));
    EXPECT_EQ(QDir(certs).entryList({QStringLiteral("*.der")}, QDir::Files).size(), 1);
    // Four protocols: the total message, whatever is chosen.
    (new CTstBus(port))->init(QStringLiteral("OPCUA_Server"));
    // Both picks have also reached limits of their own, one server and two slaves. That the
    // message names the total shows that the total is checked first.
    for (const char* pick : {"OPCUA_Server", "ModbusTCP_Slave"}) {
        ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QLatin1String(pick)));
        ui.expectMessage(QStringLiteral("总协议已达到最大数量4个，不允许添加协议！"), vp::ui::Ok);
        EXPECT_FALSE(port->addSubObject(name, parent)) << pick;
    }
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(NodeBases, ASecondCertificateNameWhenTheFirstIsTakenWithoutKey)
{
    const QString certs = vp::paths::opcuaCertDir();
    // The certificate below is written into this folder, which nothing has created yet in this
    // test.
    QDir().mkpath(certs);
    // A certificate of the default name whose key went missing.
    CertInfo old;
    old.subjectName = QStringLiteral("NX776C_OPCUA_1_1");
    old.validFrom = QStringLiteral("2026/01/01 00:00:00");
    old.validTo = QStringLiteral("2036/01/01 00:00:00");
    old.filePath = QDir(certs).filePath(QStringLiteral("old.der"));
    CTlsHelper maker;
    maker.SetCertInfo(old);
    // Writes the certificate and its key; 0 means success. Removing the key afterwards leaves a
    // name that is taken but cannot be used.
    ASSERT_EQ(maker.ffd(), 0);
    ASSERT_TRUE(QFile::remove(CTlsHelper::keyPathOf(old.filePath)));
    // The default name ends in 1_1. Since a certificate without its key already has it, the port
    // moves on to 1_2 and leaves the old file in place.
    EXPECT_TRUE(port->checkAddProtocol(QStringLiteral("OPCUA_Server"), 1));
    QStringList names;
    for (const QString& file : QDir(certs).entryList({QStringLiteral("*.der")}, QDir::Files)) {
        CertInfo info;
        ASSERT_TRUE(CTlsHelper().ReadCertInfo(QDir(certs).filePath(file), info));
        names << info.subjectName;
    }
    // The folder is listed by file name, which says nothing about the subject names, so they are
    // sorted before the comparison.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("NX776C_OPCUA_1_1"), QStringLiteral("NX776C_OPCUA_1_2")}));
    // Other protocols never touch the certificates.
    QDir(certs).removeRecursively();
    // The folder was removed just before, so its absence afterwards shows that nothing was
    // created, not even an empty folder.
    EXPECT_TRUE(port->checkAddProtocol(QStringLiteral("ModbusTCP_Master"), 1));
    EXPECT_FALSE(QDir(certs).exists());
}

TEST_F(NodeBases, PortParametersAndTheirPage)
{
    auto* com = new CTstPort(cpu);
    com->init(QStringLiteral("COM1"));
    com->setPortNo(101);
    // For a port this call fills the parameter map with the defaults the catalog gives for its
    // model. The map is keyed by parameter number, and the values are kept as text.
    ASSERT_TRUE(com->AllocInOutMem());
    const QMap<QString, QString> defaults{{QStringLiteral("10089"), QStringLiteral("115200")},
                                          {QStringLiteral("10005"), QStringLiteral("8")},
                                          {QStringLiteral("10040"), QStringLiteral("0")},
                                          {QStringLiteral("10042"), QStringLiteral("1")},
                                          {QStringLiteral("10038"), QStringLiteral("0")}};
    EXPECT_EQ(com->getModuleParmeter(), defaults);
    port->getModuleParmeter().clear();
    // A port that was never given a model has no catalog entry, so the call fails.
    EXPECT_FALSE((new CTstPort(cpu))->AllocInOutMem());  // no configuration for the model

    // The selector shows the option whose value is stored (19200 is the
    // second option, not the 19200th).
    com->getModuleParmeter()[QStringLiteral("10089")] = QStringLiteral("19200");
    QTabWidget tabs;
    ASSERT_TRUE(com->onOpenModule(&tabs, QString(), -1));
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("参数配置"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("设备信息"));
    // The selector's object name joins its title and its parameter number with a bar. The number
    // is the key under which the choice is stored.
    auto* baud = tabs.widget(0)->findChild<QComboBox*>(QStringLiteral("波特率|10089"));
    ASSERT_TRUE(baud);
    EXPECT_EQ(baud->currentText(), QStringLiteral("19200"));
    saveScreenshot(&tabs, QStringLiteral("hw_port_param_page"));
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(com->NeedCompile());
    // The third option is 38400. What reaches the map is the option's value and not the index 2.
    baud->setCurrentIndex(2);
    EXPECT_EQ(com->getModuleParmeter().value(QStringLiteral("10089")), QStringLiteral("38400"));
    EXPECT_TRUE(com->NeedCompile());
}

TEST_F(NodeBases, SerialPortEntries)
{
    auto* com = new CTstPort(cpu);
    com->init(QStringLiteral("COM1"));
    com->setPortNo(101);
    // Replaces the whole map through the returned reference and leaves out one key on purpose: a
    // missing parameter must be written as 0.
    com->getModuleParmeter() = {{QStringLiteral("10089"), QStringLiteral("19200")},
                                {QStringLiteral("10005"), QStringLiteral("8")},
                                {QStringLiteral("10040"), QStringLiteral("2")},
                                {QStringLiteral("10042"), QStringLiteral("1")}};  // 10038 missing: 0
    // Every entry has a header of 7 bytes. One settings block is 9 bytes, which gives 16, and
    // state 2 writes the block twice, which gives 25. Ports 200 and 99 are not treated as serial
    // ports and get the header alone, yet the entry count still follows the state.
    struct Row {
        int state;
        uint portNo;
        int size;
        quint8 entry;
    } rows[] = {{2, 101, 25, 2}, {0, 101, 16, 0}, {0, 199, 16, 0}, {0, 200, 7, 0}, {2, 99, 7, 2}};
    for (const Row& row : rows) {
        com->setRedundancyState(row.state);
        com->setPortNo(row.portNo);
        tagPortDnLoadInfo entry;
        EXPECT_EQ(com->FillComPortDnLoadInfo(true, entry), row.size) << row.portNo;
        EXPECT_EQ(entry.byEntry, row.entry);
        // The stored payload length leaves out the 7 header bytes, while the returned size
        // includes them.
        EXPECT_EQ(int(entry.ulPayloadLen) + 7, row.size);
        EXPECT_EQ(entry.bytes(true).size(), row.size);
    }
    com->setPortNo(101);
    com->setRedundancyState(2);
    tagPortDnLoadInfo entry;
    com->FillComPortDnLoadInfo(true, entry);
    // The four bytes 00004b00 are 19200, the stored value of parameter 10089. After them come 8, 2
    // and 1 as set above, and the final 0 stands for the missing 10038.
    const QByteArray block = QByteArray::fromHex("00" "00004b00" "08" "02" "01" "00");
    EXPECT_EQ(entry.payload, block + block);
    // The header is the port number in two bytes, 0x65 for 101, then the entry count in one byte
    // and the payload length in four, 0x12 for the 18 bytes of two blocks.
    EXPECT_EQ(entry.bytes(true).left(7), QByteArray::fromHex("0065" "02" "00000012"));
    // The flag selects the byte order. With false the numbers in the payload are written low byte
    // first, and the header follows when bytes() is given the same flag.
    com->FillComPortDnLoadInfo(false, entry);
    EXPECT_EQ(entry.payload.mid(1, 4), QByteArray::fromHex("004b0000"));
    EXPECT_EQ(entry.bytes(false).left(7), QByteArray::fromHex("6500" "02" "12000000"));
}

TEST_F(NodeBases, EthernetPortEntries)
{
    tagEthPortSettings s;
    tagPortDnLoadInfo entry;
    // With no settings marked as present the payload is a single zero byte, which together with
    // the 7-byte header makes 8.
    EXPECT_EQ(FillEthernetPortDnLoadInfo(port, false, s, entry), 8);
    EXPECT_EQ(entry.payload, QByteArray(1, '\0'));
    EXPECT_EQ(entry.byEntry, 0);

    s.byMode = 2;  // written as 1
    s.bySetFlags = 1;
    s.sets[0].ulIP = 0xC0A80001;
    s.sets[0].ulMask = 0xFFFFFF00;
    s.sets[0].routes = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // After the 7 header bytes comes one byte for the mode. The settings take 17: one byte and
    // four 32-bit numbers, namely address, mask, gateway and route count. Each route adds three
    // such numbers, so three routes add 36 bytes.
    EXPECT_EQ(FillEthernetPortDnLoadInfo(port, true, s, entry), 7 + 1 + 17 + 36);
    EXPECT_EQ(entry.byEntry, 1);
    EXPECT_EQ(entry.payload.left(10), QByteArray::fromHex("01" "01" "c0a80001" "ffffff00"));
    EXPECT_EQ(qFromBigEndian<quint32>(entry.payload.constData() + 10), 0u);  // gateway
    EXPECT_EQ(qFromBigEndian<quint32>(entry.payload.constData() + 14), 3u);  // routes
    // The routes begin at byte 18, behind the mode byte and the 17 bytes of settings. Eight
    // numbers of four bytes precede the last one, which is the 9 of the third route.
    EXPECT_EQ(qFromBigEndian<quint32>(entry.payload.constData() + 18 + 8 * 4), 9u);

    // Each bit marks one settings block as present, so 3 adds the second block: 17 bytes more and
    // 12 for its single route.
    s.bySetFlags = 3;
    s.sets[1].routes = {{1, 1, 1}};
    EXPECT_EQ(FillEthernetPortDnLoadInfo(port, true, s, entry), 7 + 1 + 17 + 36 + 17 + 12);
    EXPECT_EQ(entry.byEntry, 2);
    CEthernet_PLC plc(cpu);
    // The same settings on this port class yield the first block only, whatever the flags say, so
    // the size falls back to that of a single block.
    EXPECT_EQ(FillEthernetPortDnLoadInfo(&plc, true, s, entry), 7 + 1 + 17 + 36);
    EXPECT_EQ(entry.byEntry, 1);
}

TEST_F(NodeBases, ProtocolTaskRule)
{
    b.task(QStringLiteral("Fast"), 0, 10000, {});
    // Switches the task rule on for the test bus, which the other tests of this fixture leave off
    // unless they need it.
    bus->taskRule = true;
    // A task is needed under a controller or a coupler, but not under the other categories here,
    // nor for the private protocol. An empty name counts as no task. "fast" finds the task "Fast",
    // so case does not matter, while "Gone" names no task and fails.
    struct Row {
        quint8 category;
        const char* model;
        const char* task;
        bool required;
        bool passes;
    } rows[] = {
        {CModule::Controller, "ModbusTCP_Master", "No Task", true, false},
        {CModule::Controller, "ModbusTCP_Master", "", true, false},
        {CModule::Controller, "ModbusTCP_Master", "fast", true, true},
        {CModule::Controller, "ModbusTCP_Master", "Gone", true, false},
        {CModule::Controller, "privateprotocol", "No Task", false, true},
        {CModule::Coupler, "ModbusTCP_Master", "No Task", true, false},
        {CModule::PowerlinkCoupler, "ModbusTCP_Master", "No Task", false, true},
        {CModule::Device, "ModbusTCP_Master", "No Task", false, true},
        {CModule::Default, "ModbusTCP_Master", "No Task", false, true},
    };
    for (const Row& row : rows) {
        // A new collector for each row, so the single error expected below is this row's own.
        Errors errors;
        cpu->setModuleCategory(row.category);
        bus->setModuleName(QLatin1String(row.model));
        bus->setIECTaskName(QLatin1String(row.task));
        EXPECT_EQ(bus->isIECTaskRequired(), row.required) << row.model << int(row.category);
        EXPECT_EQ(bus->needsTaskCheck(), row.required);  // the same rule by its other name
        EXPECT_EQ(bus->checkIECTask(), row.passes) << row.model << int(row.category) << row.task;
        if (!row.passes) {
            ASSERT_EQ(errors.list.size(), 1);
            EXPECT_EQ(errors.list[0].index, 3671);
            EXPECT_EQ(errors.list[0].text, bus->objectName() + QStringLiteral(" 协议关联的IEC任务非法"));
            EXPECT_EQ(errors.list[0].node, bus->ObjectID());
        }
    }
    // The whole compile fails on it.
    cpu->setModuleCategory(CModule::Controller);
    // The loop left the category, model and task of its last row behind, which would pass. The
    // failing combination is set up again for the whole compile.
    bus->setModuleName(QStringLiteral("ModbusTCP_Master"));
    bus->setIECTaskName(QStringLiteral("No Task"));
    Errors errors;
    uint errs = 0, warns = 0;
    EXPECT_EQ(hw->HWCompile(1, errs, warns), -1);
    ASSERT_FALSE(errors.list.isEmpty());
    EXPECT_EQ(errors.list.first().index, 3671);
}

TEST_F(NodeBases, ProtocolTaskRowAndTaskListChanges)
{
    b.task(QStringLiteral("Fast"), 0, 10000, {}).task(QStringLiteral("Slow"), 0, 100000, {});
    bus->taskRule = true;
    bus->setIECTaskName(QStringLiteral("Slow"));
    QTabWidget tabs;
    ASSERT_TRUE(bus->onOpenModule(&tabs, QString(), -1));
    auto* box = tabs.widget(0)->findChild<QComboBox*>();
    ASSERT_TRUE(box);
    // The two tasks of the project come after "No Task", which is always offered first.
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("No Task"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Slow"));
    EXPECT_EQ(box->maximumWidth(), 150);
    saveScreenshot(&tabs, QStringLiteral("hw_protocol_page"));
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(bus->NeedCompile());
    // Index 1 is "Fast". Choosing it binds the task at once and marks the protocol for a compile,
    // with no further confirmation.
    box->setCurrentIndex(1);
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Fast"));
    EXPECT_TRUE(bus->NeedCompile());

    // The project's task list changes as the project tree changes it, then
    // the tree tells the nodes.
    const auto task = [this](const QString& name) {
        for (CTask* t : b.station()->Tasks().GetTaskList())
            if (t->GetName() == name)
                return t;
        return static_cast<CTask*>(nullptr);
    };
    const QList<QString> tasks{QStringLiteral("Fast"), QStringLiteral("Slow")};
    // Renamed: the task and the selector follow.
    ASSERT_TRUE(task(QStringLiteral("Fast")));
    task(QStringLiteral("Fast"))->SetName(QStringLiteral("Quick"));
    // The codes used here are 1 for added, 2 for deleted and 3 for renamed, followed by the names
    // before the change, the old name and the new one. The station's own list is changed first,
    // then the selector is refreshed, then the protocol's binding follows.
    bus->onRefreshComboxTaskList(3, tasks, QStringLiteral("Fast"), QStringLiteral("Quick"));
    bus->onIECTaskItemChange(3, tasks, QStringLiteral("Fast"), QStringLiteral("Quick"));
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Quick"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Quick"));
    // Added.
    const QList<QString> renamed{QStringLiteral("Quick"), QStringLiteral("Slow")};
    b.task(QStringLiteral("Idle"), 0, 10000, {});
    bus->onRefreshComboxTaskList(1, renamed, QString(), QStringLiteral("Idle"));
    // The new task goes to the end, behind "No Task", "Quick" and "Slow".
    EXPECT_EQ(box->itemText(3), QStringLiteral("Idle"));
    // Deleted: "No Task", and the project is marked.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(bus->NeedCompile());
    // The task leaves the station before the nodes are told, so neither call can still find it
    // there.
    ASSERT_TRUE(b.station()->Tasks().DeleteTaskByName(QStringLiteral("Quick")));
    bus->onRefreshComboxTaskList(2, renamed, QStringLiteral("Quick"), QString());
    bus->onIECTaskItemChange(2, renamed, QStringLiteral("Quick"), QString());
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("No Task"));
    EXPECT_TRUE(bus->NeedCompile());
    EXPECT_EQ(box->currentText(), QStringLiteral("No Task"));
    EXPECT_EQ(box->findText(QStringLiteral("Quick")), -1);
    // Another task's change leaves it (bound again by the selector, as a
    // station that compiles has it).
    box->setCurrentIndex(box->findText(QStringLiteral("Slow")));
    ASSERT_EQ(bus->getIECTaskName(), QStringLiteral("Slow"));
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(bus->NeedCompile());
    const QList<QString> left{QStringLiteral("Slow"), QStringLiteral("Idle")};
    task(QStringLiteral("Idle"))->SetName(QStringLiteral("Slower"));
    // The protocol compares the old name with its own task. "Idle" is not "Slow", so the binding
    // stays and no new compile is asked for.
    bus->onIECTaskItemChange(3, left, QStringLiteral("Idle"), QStringLiteral("Slower"));
    EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Slow"));
    EXPECT_FALSE(bus->NeedCompile());

    // The private protocol on a controller has no task row.
    bus->setModuleName(QStringLiteral("PrivateProtocol"));
    QTabWidget other;
    ASSERT_TRUE(bus->onOpenModule(&other, QString(), -1));
    // The page has no selector at all. The model is written with capitals here and in lower case
    // in ProtocolTaskRule, and the exemption applies to both.
    EXPECT_FALSE(other.widget(0)->findChild<QComboBox*>());
    // Without a tab widget there are no pages.
    EXPECT_FALSE(bus->onOpenModule(nullptr, QString(), -1));
}

// Checks duplicate and invalid addresses, the address the protocol remembers, and the order of
// errors in a full compile.
TEST_F(NodeBases, ProtocolDeviceAddresses)
{
    CTstIo* a = device(QStringLiteral("3"));
    CTstIo* c = device(QStringLiteral("3"));
    CTstIo* d = device(QStringLiteral("200"));
    device(QStringLiteral("4"));
    Errors errors;
    EXPECT_FALSE(bus->checkDeviceAddresses());
    // The pair with address 3 gives one error, not two. It is reported against the later device
    // and names the earlier one. The second error is for address 200.
    ASSERT_EQ(errors.list.size(), 2);
    EXPECT_EQ(errors.list[0].index, 3676);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("模块%1与模块%2地址重复").arg(c->DisplayName(), a->DisplayName()));
    EXPECT_EQ(errors.list[0].node, c->ObjectID());
    EXPECT_EQ(errors.list[1].text, d->objectName() + QStringLiteral(" 地址非法"));

    // Addresses are compared as numbers, so "03" is the 3 already in use.
    EXPECT_FALSE(bus->isDeviceAddressFree(QStringLiteral("03")));
    EXPECT_TRUE(bus->isDeviceAddressFree(QStringLiteral("9")));
    // A successful check also remembers the address: "9" passed just before and is now the current
    // one. The refused "4" below leaves it alone, and "11" replaces it. The order of these calls
    // therefore matters.
    EXPECT_EQ(bus->getCurDeviceAddress(), QStringLiteral("9"));
    // The same operations by the names the module classes call them.
    EXPECT_FALSE(bus->claimDeviceAddress(QStringLiteral("4")));
    EXPECT_EQ(bus->getNextDeviceAddress(), QStringLiteral("9"));
    EXPECT_TRUE(bus->claimDeviceAddress(QStringLiteral("11")));
    EXPECT_EQ(bus->getNextDeviceAddress(), QStringLiteral("11"));
    bus->setNextDeviceAddress(QStringLiteral("12"));
    EXPECT_EQ(bus->getCurDeviceAddress(), QStringLiteral("12"));
    EXPECT_EQ(bus->getInputDataSize(), 0);
    EXPECT_EQ(bus->getOutputDataSize(), 0);
    EXPECT_FALSE(a->isAddressInProtocolRange() == false);
    CTstIo loose;
    EXPECT_FALSE(loose.isAddressInProtocolRange());  // no protocol above

    // Without its task as well: one compile reports the task and both
    // addresses.
    bus->taskRule = true;
    cpu->setModuleCategory(CModule::Controller);
    bus->setIECTaskName(QStringLiteral("No Task"));
    Errors all;
    uint errs = 0, warns = 0;
    EXPECT_EQ(hw->HWCompile(0, errs, warns), -1);
    QList<int> indices;
    for (const auto& e : all.list)
        indices << e.index;
    // The task is checked before the addresses. The number 3676 appears twice because the
    // duplicate and the invalid address share it and differ in their text.
    EXPECT_EQ(indices, (QList<int>{3671, 3676, 3676}));
}

// A module's three checks all run: one compile reports every fault, and
// none of the children is compiled.
TEST_F(NodeBases, ModuleChecksReportTogether)
{
    auto* io = new CFaultyIo(bus);
    io->setModuleAddress(QStringLiteral("3"));
    enter(io);
    auto* below = new CTstIo(io);
    // A silent child would prove nothing, so it is given a fault that a compile of it would bring
    // to light.
    below->knobs.sourceOk = false;  // would report 3673 if it were compiled
    enter(below);
    Errors errors;
    EXPECT_EQ(io->compile(0), -1);
    QList<int> indices;
    for (const auto& e : errors.list)
        indices << e.index;
    // The order is that of the checks: address offset, channel names, port protocols. The failure
    // of the first does not keep the others from running.
    EXPECT_EQ(indices, (QList<int>{3679, 3677, 3678}));
    EXPECT_TRUE(io->NeedCompile());
}

TEST_F(NodeBases, ModuleFindSearchesItsDiagnosisVariables)
{
    CTstIo* io = device(QStringLiteral("1"));
    io->setDiagVarGroupName(io->expectedDiagVarGroupName());
    // The search goes through the group with the module's own group name, so the name is set on
    // the module before the group is created under it.
    CGlobalVarContainer* group = CAppGlobalFunc::NewGlobalVarGroup(io->getDiagVarGroupName(), false);
    ASSERT_TRUE(group);
    group->SetGroupFlag(4);
    struct V {
        const char* name;
        const char* address;
        const char* comment;
    } vars[] = {{"ERR_A", "%SX12.0", "Fault"}, {"OK_B", "%SX12.1", "No error"}, {"CNT", "%SW14", "err count"}};
    // The order of insertion gives the row numbers of the hits: ERR_A is 0, OK_B is 1 and CNT is
    // 2.
    for (const V& v : vars) {
        auto* var = new CBaseDB(QLatin1String(v.name), QStringLiteral("BOOL"), 0);
        var->SetAddress(QLatin1String(v.address));
        var->SetComment(QLatin1String(v.comment));
        ASSERT_TRUE(group->AddCommonVar(var));
    }
    struct Hits : QObject {
        Hits()
        {
            connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this, [this](CDisplayInfo& info) {
                if (CFind* f = info.getCFind())
                    list << f->GetDescription() + QLatin1Char('|') + f->GetAncillaryInfo() + QLatin1Char('|') +
                                QString::number(f->GetElementPosition().GetHWNodeID());
            });
        }
        QStringList list;
    };
    // The map leads from a variable's row to the column that matched: 0 for the name, 1 for the
    // address, 6 for the comment. With case observed, "err" no longer finds ERR_A but still finds
    // "No error" and "err count". As a whole text "%SX12" finds nothing, although two addresses
    // begin with it.
    struct Row {
        const char* text;
        char whole, cs;
        QMap<int, int> fields;
    } rows[] = {
        {"err", 0, 0, {{0, 0}, {1, 6}, {2, 6}}},  // ERR_A by name, the others by comment
        {"err", 0, 1, {{1, 6}, {2, 6}}},
        {"%SX12.1", 1, 0, {{1, 1}}},
        {"%SX12", 1, 0, {}},
        {"fault", 1, 0, {{0, 6}}},
        {"Fault", 1, 1, {{0, 6}}},
    };
    for (const Row& row : rows) {
        // Connected anew for each row, so its list holds the hits of one search.
        Hits hits;
        io->find(QLatin1String(row.text), row.whole, row.cs, true);
        EXPECT_EQ(io->findHits(), row.fields) << row.text;
        EXPECT_EQ(hits.list.size(), row.fields.size()) << row.text;
        if (!hits.list.isEmpty())
            EXPECT_TRUE(hits.list.first().startsWith(io->DisplayName() + QLatin1Char(' ')));
    }
    Hits hits;
    io->find(QStringLiteral("OK_B"), 1, 1, true);
    ASSERT_EQ(hits.list.size(), 1);
    // A hit reads as the module's display name and the variable's name, then the module name, then
    // the node id.
    EXPECT_EQ(hits.list.first(),
              QStringLiteral("%1 OK_B|%2|%3").arg(io->DisplayName(), io->getModuleName()).arg(io->ObjectID()));

    // Each hit names the cell the work window selects: the variable's row
    // and the hit field's column on the diagnosis page.
    struct Cells : QObject {
        Cells()
        {
            connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this, [this](CDisplayInfo& info) {
                if (CFind* f = info.getCFind()) {
                    short r = -1, c = -1;
                    f->GetElementPosition().GetSTRowNOAndColumnNO(r, c);
                    list << QPoint(r, c);
                }
            });
        }
        QList<QPoint> list;
    } cells;
    io->find(QStringLiteral("err"), 0, 0, true);
    EXPECT_EQ(cells.list, (QList<QPoint>{QPoint(0, 0), QPoint(1, 6), QPoint(2, 6)}));
}

// The image walk: module record, then per port its protocols, each with
// its record and its devices; the answers for a null position and an end.
TEST_F(NodeBases, DownloadImageWalks)
{
    // The node takes over the buffer, so it must come from qstrdup, which allocates with new[].
    // The length is given separately and does not count the closing zero.
    cpu->setDownloadBuffer(qstrdup("C"), 1);
    bus->setDownloadBuffer(qstrdup("PP"), 2);
    device(QStringLiteral("1"))->setDownloadBuffer(qstrdup("a"), 1);
    device(QStringLiteral("2"))->setDownloadBuffer(qstrdup("bb"), 2);
    auto* opcua = new COPCUA_Server(port);
    opcua->setDownloadBuffer(qstrdup("U"), 1);
    auto* empty = new CTstPort(cpu);  // no protocols: answers 0, writes nothing

    // The letters show the walk: C is the controller, PP the bus, a and bb its two devices in
    // order of creation, and U the second protocol of the same port. An inactive server drops out
    // without leaving a gap.
    struct Row {
        bool supported;
        QByteArray image;
    } rows[] = {{true, "CPPabbU"}, {false, "CPPabb"}};
    for (const Row& row : rows) {
        opcua->setServerActive(row.supported);  // a server switched off is not supported
        char buffer[16] = {};
        char* position = buffer;
        // The position is passed by reference and moves past what was written, so its distance
        // from the start is the size of the image.
        EXPECT_EQ(cpu->appendDownloadData(position), kDownloadDataOk);
        EXPECT_EQ(QByteArray(buffer, int(position - buffer)), row.image);
        // The same walk bounded by the image's exact end; one byte less is
        // refused before a byte passes it.
        position = buffer;
        EXPECT_EQ(cpu->appendDownloadData(position, buffer + row.image.size()), kDownloadDataOk);
        EXPECT_EQ(position, buffer + row.image.size());
        // Cleared before the short run, otherwise the last byte of the previous image would still
        // be there and the check for an untouched byte would fail.
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        position = buffer;
        // One byte less stops the walk at its last record: U finds no room in the first row, and
        // bb has one byte left for two in the second.
        EXPECT_EQ(cpu->appendDownloadData(position, buffer + row.image.size() - 1), kDownloadDataOverflow);
        EXPECT_EQ(buffer[row.image.size() - 1], '\0');
    }
    char* none = nullptr;
    EXPECT_EQ(cpu->appendDownloadData(none), kDownloadDataNoPosition);
    EXPECT_EQ(bus->appendDownloadData(none), kDownloadDataNoPosition);
    char buffer[4] = {};
    char* position = buffer;
    EXPECT_EQ(empty->appendDownloadData(position), kDownloadDataOk);
    EXPECT_EQ(position, buffer);
    // Replacing the kept bytes drops the old ones; null empties them.
    bus->setDownloadBuffer(qstrdup("Q"), 1);
    EXPECT_EQ(bus->keptDownloadBytes(), QByteArray("Q"));
    // With a null buffer the length of 5 is ignored and nothing is kept.
    bus->setDownloadBuffer(nullptr, 5);
    EXPECT_TRUE(bus->keptDownloadBytes().isEmpty());
    // Through the node base: a module keeps it, a port (no record of its
    // own) frees it.
    CUnknown* node = cpu;
    node->setDownloadBuffer(qstrdup("K"), 1);
    EXPECT_EQ(cpu->keptDownloadBytes(), QByteArray("K"));
    node = port;
    node->setDownloadBuffer(qstrdup("lost"), 4);
}

// Which protocols count against a port's limits on the couplers that share
// them, and the coupler's OPC UA server count.
TEST_F(NodeBases, ProtocolsCountedAcrossSharedPorts)
{
    auto protocolsOn = [](CPort* port, QStringList models) {
        for (const QString& model : models)
            (new CTstBus(port))->init(model);
    };
    // A plain object stands in as the station: it is the common parent through which the couplers
    // are found, and deleting it at the end frees the whole tree.
    auto* station = new QObject;
    auto* coupler = new CNX791C(station);
    auto* eth1 = new CEthernet(coupler);
    eth1->init(QStringLiteral("Ethernet1"));
    auto* eth2 = new CEthernet(coupler);
    eth2->init(QStringLiteral("Ethernet2"));
    auto* plain = new CTstPort(coupler);  // not an Ethernet port: not counted
    plain->init(QStringLiteral("COM1"));
    protocolsOn(eth1, {QStringLiteral("ModbusTCP_Master")});
    protocolsOn(eth2, {QStringLiteral("ModbusTCP_Slave"), QStringLiteral("OPCUA_Server")});
    protocolsOn(plain, {QStringLiteral("ModbusRTU_Master")});
    int count = 0;
    QStringList names;
    CPort::CollectPortProtocols(eth1, count, names);
    // The port's own protocol and the two on the other Ethernet port make 3. The serial port's
    // protocol is left out.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("ModbusTCP_Master"), QStringLiteral("ModbusTCP_Slave"),
                                  QStringLiteral("OPCUA_Server")}));
    // Both results start afresh on each call: the count goes to 4 here and to 1 further down, and
    // does not add up.
    CPort::CollectPortProtocols(plain, count, names);
    EXPECT_EQ(count, 4);  // a port of the coupler sees the Ethernet ports' protocols too
    // An Ethernet port of the same display name is the port itself by name.
    eth2->setDisplayName(QStringLiteral("Ethernet1"));
    CPort::CollectPortProtocols(eth1, count, names);
    // Both ports are now called Ethernet1, so the second is taken for the port itself and its two
    // protocols are not added.
    EXPECT_EQ(count, 1);

    // The serial controller: ports of the same name count together, the
    // port's own protocols once.
    auto* serial = new CNX794C(station);
    auto* comA = new CCOM(serial);
    comA->init(QStringLiteral("COM1"));
    auto* comB = new CCOM(serial);
    comB->init(QStringLiteral("COM1"));
    auto* comC = new CCOM(serial);
    comC->init(QStringLiteral("COM2"));
    protocolsOn(comA, {QStringLiteral("ModbusRTU_Master")});
    protocolsOn(comB, {QStringLiteral("ModbusRTU_Slave"), QStringLiteral("ModbusRTU_Slave")});
    protocolsOn(comC, {QStringLiteral("ModbusRTU_Master")});
    CPort::CollectPortProtocols(comA, count, names);
    // One master on the port itself and two slaves on the other COM1 make 3. The port called COM2
    // adds nothing.
    EXPECT_EQ(count, 3);
    // The names cover less than the count: the slaves on the other COM1 are counted but not
    // listed.
    EXPECT_EQ(names, QStringList{QStringLiteral("ModbusRTU_Master")});

    // OPC UA servers on the Ethernet ports of every dual-Ethernet coupler of
    // the station count against the maximum.
    auto* second = new CNX791C(station);
    auto* eth3 = new CEthernet(second);
    eth3->init(QStringLiteral("Ethernet1"));
    auto* server = new COPCUA_Server(eth3);
    server->init(QStringLiteral("OPCUA_Server"));
    ui.expectMessage(QStringLiteral("OPCUA_Server协议已达到最大数量1个，不允许添加主协议！"), vp::ui::Ok);
    // The port asked has no server of its own. The server on the second coupler alone uses up the
    // maximum of 1, so the limit holds for the station as a whole.
    EXPECT_FALSE(eth1->checkAddProtocol(QStringLiteral("OPCUA_Server"), 1));
    EXPECT_EQ(ui.pending(), 0);
    // The same tree passes with a maximum of 2, since just one server is found.
    EXPECT_TRUE(eth1->checkAddProtocol(QStringLiteral("OPCUA_Server"), 2));
    EXPECT_TRUE(eth1->checkAddProtocol(QStringLiteral("ModbusTCP_Slave"), 0));  // not a server: no count
    delete station;
}

