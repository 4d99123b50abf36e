// The bus heads NX796C and NX794C (hidden ports, the network-size limits,
// the bus-head record, the diagnosis search) and the dual-Ethernet coupler
// NX791C (ports, link check with protocols and OPC UA servers, port-fault
// mode, page, record).
#include "DPTestSupport.h"

#include <modules/BusHeads.h>
#include <opcua/COPCUA_Server.h>
#include <ports/EthernetPorts.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>

using namespace vp::test;

namespace {

// Heads are created below the station's controller, changed through their setters, pages or
// children, and then checked by what comes out: compile errors, record bytes, streams, search hits
// and widget states. head() is the common way in, and it hands back a node that has an address and
// has been through AllocInOutMem(). The reported errors gather in the station's shared list, so a
// check that counts them clears that list first. The controller name set through CAppGlobalFunc is
// global as well and has to be set before a page is opened.
struct BusHeads : DPStation {
    ScriptedUiHost ui;
    // T may be a base of the class that cls names: the hidden-port test asks for CBusHeadModule
    // and passes "CNX794C" or "CNX796C". The address is set before the node is entered and its
    // memory allocated, so both steps already see it.
    template <class T>
    T* head(const char* cls, const QString& address = QStringLiteral("17"))
    {
        master();  // the station's controller, which owns the heads
        auto* node = qobject_cast<T*>(HWCreateObject(cls, root));
        node->setModuleAddress(address);
        enter(node);
        node->AllocInOutMem();
        return node;
    }
    // Counts direct children whose class name is exactly cls. A derived class is not counted,
    // unlike with inherits(), so "CEthernet" does not take in a CEthernet1.
    static int childrenOf(CUnknown* node, const char* cls)
    {
        int n = 0;
        for (CUnknown* child : node->ChildObjects())
            n += qstrcmp(child->metaObject()->className(), cls) == 0;
        return n;
    }
};

}  // namespace

TEST_F(BusHeads, ModelsAndFiles)
{
    // The models are built without a parent or a station, so what is compared here is what
    // construction alone provides.
    CNX796C pl;
    EXPECT_EQ(pl.getModuleName(), QStringLiteral("NX796C"));
    EXPECT_EQ(pl.getModuleFileName(), QStringLiteral("NX796C.XDD"));
    EXPECT_EQ(pl.getModuleCategory(), CModule::Coupler);
    CNX794C serial;
    EXPECT_EQ(serial.getModuleFileName(), QStringLiteral("NX794C.GSD"));
    CNX791C coupler;
    // The coupler has no description file, so its name is empty; its two ports come from the
    // sub-object list instead.
    EXPECT_EQ(coupler.getModuleFileName(), QString());
    EXPECT_EQ(coupler.getSubObjectList(), (QStringList{"CEthernet1", "CEthernet2"}));
    CBY_776 by776;
    EXPECT_EQ(by776.getModuleName(), QStringLiteral("BY-776"));
    EXPECT_EQ(by776.getModuleFileName(), QStringLiteral("BY-776.XDD"));
    CKORWM8_NX794 oem;
    EXPECT_EQ(oem.getModuleFileName(), QStringLiteral("KO RWM8-NX794.GSD"));
    EXPECT_TRUE(HWIsRegistered("CNX791C") && HWIsRegistered("CKORWM8LINK_MAIN") && HWIsRegistered("CBY_766"));
}

TEST_F(BusHeads, NetworkSizeLimits)
{
    auto* pl = head<CNX796C>("CNX796C");
    // The first row sits exactly on all three limits and must pass; the next three go over one
    // limit by one, the last over all of them. The errors are listed in the order in which they
    // have to be reported.
    struct Row { int nodes; int inputs; int outputs; QList<int> errors; } rows[] = {
        {1000, 5000, 5000, {}},
        {1001, 5000, 5000, {3708}},
        {1000, 5001, 5000, {3709}},
        {1000, 5000, 5001, {3710}},
        {1001, 5001, 5001, {3708, 3709, 3710}},
    };
    // One head serves all the rows, so the nodes of the row before are deleted first; otherwise
    // they would count towards the next row's totals.
    for (const Row& r : rows) {
        // Nodes below: a DP slave whose sub-modules carry the counts, and
        // plain modules up to the node count.
        for (CUnknown* child : pl->ChildObjects())
            delete child;
        auto* dp = new CDPModule(pl);
        // A sub-module can carry an input, an output or both, so the larger number is enough. For
        // 5001 inputs and 5000 outputs, i = 5000 is the last one and gets input length 1 and
        // output length 0.
        for (int i = 0; i < qMax(r.inputs, r.outputs); ++i) {
            auto* sub = new QDPModule;
            sub->m_usInputLength = i < r.inputs ? 1 : 0;
            sub->m_usOutputLength = i < r.outputs ? 1 : 0;
            dp->subModules().append(sub);
        }
        // Counting starts at 1 because the DP slave is itself a node: 1000 nodes are the slave and
        // 999 plain modules. The sub-modules do not add to this number, and the modules hang below
        // the slave, so the count has to reach deeper than the head's own children.
        for (int i = 1; i < r.nodes; ++i)
            new CModule(dp);
        errors.clear();
        const int result = pl->compile(1);
        // The compile may report other things about this bare tree, so just the three limit errors
        // are picked out, in their order. For the same reason the result is checked only in rows
        // that expect an error.
        QList<int> seen;
        for (const DPErrors::Error& e : errors.list)
            if (e.index >= 3708 && e.index <= 3710)
                seen << e.index;
        EXPECT_EQ(seen, r.errors) << r.nodes << " " << r.inputs << " " << r.outputs;
        if (!r.errors.isEmpty()) {
            EXPECT_EQ(result, -1);
        }
        if (r.errors.contains(3708)) {
            EXPECT_TRUE(errors.texts(3708).contains(
                QStringLiteral("%1 下所有节点个数总和为1001，超过了最大限制1000个，请检查！").arg(pl->objectName())));
        }
        if (r.errors.contains(3709)) {
            EXPECT_TRUE(errors.texts(3709).contains(
                QStringLiteral("%1 下所有模块的输入module个数总和为5001，超过了最大限制5000个，请检查！").arg(pl->objectName())));
        }
    }
}

TEST_F(BusHeads, TheRecords)
{
    auto* pl = head<CNX796C>("CNX796C");
    auto* coupler = head<CNX791C>("CNX791C");
    // 4 + 4 + 1 + 16 = 25 bytes, the data length written into the record below.
    LE plData;
    plData.u32(0).u32(4).u8(17).zeros(16);
    // The length field covers the whole record, itself and the leading 'I' included: 47 header
    // bytes, 2 for the item count, 4 for the data length, 25 of data and two closing groups of 4,
    // together 86.
    LE plRecord;
    plRecord.u8('I').u32(47 + 2 + 4 + 25 + 4 + 4).u8('M').u32(pl->ObjectID()).u16(1).u16(21).u16(0xFFFF).u8(0)
        .u32(0xFFFFFFFFu).zeros(17).u8(5).u32(0xFFFFFFFFu).u32(0).u16(0).u32(25).raw(plData.b).u32(0).u16(0).u16(0);
    pl->SetSubRecordCount(0);
    EXPECT_EQ(hex(normalRecord(pl)), hex(plRecord.b));
    // The coupler's record: one item, 15 bytes more; mode 4 downloads 5.
    coupler->setPortFaultMode(4);
    coupler->SetSubRecordCount(0);
    const QByteArray c = normalRecord(coupler);
    EXPECT_EQ(c.size(), plRecord.b.size() + 15);
    // The item count takes 2 bytes and the item 4 + 2 + 1 + 2 + 4 + 2 = 15, which explains the 15
    // extra bytes. The item ends with its value length, 2, and the value.
    LE item;
    item.u16(1).u32(1).u16(1).u8(1).u16(0).u32(2).u16(5);
    EXPECT_EQ(hex(c.mid(47, 17)), hex(item.b));
    // With one item the data starts at 47 + 17 + 4 = 68, so the bus type is read at 72 and the
    // address at 76.
    EXPECT_EQ(quint32(c.at(47 + 17 + 4 + 4)), 5u);  // bus type 5
    EXPECT_EQ(quint8(c.at(47 + 17 + 4 + 8)), 17);   // the address
    auto* serial = head<CNX794C>("CNX794C", QStringLiteral("3"));
    // The incremental record is 4 bytes shorter than the normal one, 82 instead of 86. Without an
    // item the data starts at 53, which puts the bus type at 57 and the address at 61.
    const QByteArray s = incrementalRecord(serial);
    EXPECT_EQ(s.size(), 47 + 2 + 4 + 25 + 4);
    EXPECT_EQ(quint8(s.at(47 + 2 + 4 + 4)), 3);
    EXPECT_EQ(quint8(s.at(47 + 2 + 4 + 8)), 3);
}

TEST_F(BusHeads, OneHiddenPortAfterReloadAndAdd)
{
    // Every add dialog is turned down and every message answered with Ok, so the children counted
    // below do not come from a choice in the dialog.
    ui.alwaysDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    ui.alwaysMessage(QString(), vp::ui::Ok);
    for (const char* cls : {"CNX794C", "CNX796C"}) {
        auto* node = head<CBusHeadModule>(cls);
        const char* port = qstrcmp(cls, "CNX794C") == 0 ? "CCOM" : "CEthernet";
        QString name;
        CUnknown* parent = nullptr;
        node->addSubObject(name, parent);
        ASSERT_TRUE(node->hiddenPort()) << cls;
        EXPECT_FALSE(node->hiddenPort()->getIsVisable());
        EXPECT_EQ(childrenOf(node, port), 1);
        // A second add must find the port made by the first and not put another beside it.
        node->addSubObject(name, parent);
        EXPECT_EQ(childrenOf(node, port), 1);
        if (qstrcmp(cls, "CNX796C") == 0) {
            EXPECT_TRUE(node->hiddenPort()->getSubObjectList().contains(QStringLiteral("CPOWERLINK_Master")));
        }
        // The bytes are taken before the node is dropped; they are both the source of the copy and
        // the measure for it.
        const QByteArray bytes = streamOf(node);
        drop(node);
        auto* again = readBack<CBusHeadModule>(bytes, cls, nullptr);
        ASSERT_TRUE(again) << cls;
        enter(again);
        ASSERT_TRUE(again->hiddenPort());
        // The reloaded node must recognise the port it read as its hidden port. If it made a new
        // one, the count would be 2 and the stream below would differ.
        again->addSubObject(name, parent);
        EXPECT_EQ(childrenOf(again, port), 1) << cls;
        EXPECT_EQ(streamOf(again), bytes);
        drop(again);
    }
}

TEST_F(BusHeads, TheCouplersLinksModeAndPage)
{
    TstMainWin win;
    registerTestNodes();
    auto* coupler = head<CNX791C>("CNX791C");
    ASSERT_EQ(childrenOf(coupler, "CEthernet1"), 1);
    ASSERT_EQ(childrenOf(coupler, "CEthernet2"), 1);
    // No protocol on its ports: 3627.
    errors.clear();
    EXPECT_FALSE(coupler->checkPortProtocols());
    EXPECT_EQ(errors.texts(3627),
              QStringList{coupler->objectName() + QStringLiteral(" 通信设备'NX791C'至少组态一条有效链路!")});
    CUnknown* eth1 = nullptr;
    CUnknown* eth2 = nullptr;
    for (CUnknown* child : coupler->ChildObjects()) {
        if (child->inherits("CEthernet1"))
            eth1 = child;
        if (child->inherits("CEthernet2"))
            eth2 = child;
    }
    // An OPC UA server is a link only while it is on.
    auto* server = new COPCUA_Server(eth1);
    // With the server off the check fails with one error 3627; with it on the check passes without
    // one.
    const struct {
        bool active;
        bool links;
    } servers[] = {{false, false}, {true, true}};
    for (const auto& row : servers) {
        server->setServerActive(row.active);
        errors.clear();
        EXPECT_EQ(coupler->checkPortProtocols(), row.links) << row.active;
        EXPECT_EQ(errors.texts(3627).size(), row.links ? 0 : 1) << row.active;
    }
    // The server goes before the second port gets its bus, so the next pass can come only from the
    // protocol on CEthernet2.
    delete server;
    (new CTstBus(eth2))->init(QStringLiteral("ModbusTCP_Slave"));
    errors.clear();
    EXPECT_TRUE(coupler->checkPortProtocols());
    EXPECT_TRUE(errors.list.isEmpty());
    // The stream: children, then the mode.
    coupler->setPortFaultMode(3);
    // The copy is read without a parent, so the unique_ptr owns it.
    std::unique_ptr<CNX791C> copy(reread<CNX791C>(coupler, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->portFaultMode(), 3);
    // Two children, not four: reading must not add the stored ports to a set the coupler already
    // has.
    EXPECT_EQ(copy->ChildObjects().size(), 2);

    // The page: address field and the mode, off on a controller without
    // redundancy.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
    QTabWidget tabs;
    tabs.resize(700, 500);
    ASSERT_TRUE(coupler->onOpenModule(&tabs, QString(), -1));
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("设备信息"));
    QComboBox* mode = coupler->portFaultCombo();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->count(), 5);
    EXPECT_EQ(mode->itemText(4), QStringLiteral("网口1故障且网口2故障"));
    // The entries are numbered from 0 like the modes, so mode 3, set before the page was opened,
    // is index 3.
    EXPECT_EQ(mode->currentIndex(), 3);
    EXPECT_FALSE(mode->isEnabled());
    ASSERT_TRUE(coupler->addressEdit());
    EXPECT_EQ(coupler->addressEdit()->text(), QStringLiteral("17"));
    saveScreenshot(&tabs, QStringLiteral("bus_coupler_page"));
    // Enabled by hand so that the later UpdateParmEnabledSpecific() has something to switch back.
    mode->setEnabled(true);
    // A compile that passes clears the need for another, so the flag seen after the index change
    // can come only from that change.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(coupler->NeedCompile());
    mode->setCurrentIndex(1);
    EXPECT_EQ(coupler->portFaultMode(), 1);
    EXPECT_TRUE(coupler->NeedCompile());
    coupler->UpdateParmEnabledSpecific(tabs.widget(0));
    EXPECT_FALSE(mode->isEnabled());
    // On a redundant controller the mode stays editable.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
    QTabWidget redundant;
    ASSERT_TRUE(coupler->onOpenModule(&redundant, QString(), -1));
    // The combo box is asked for anew, since mode was taken from the first page.
    EXPECT_TRUE(coupler->portFaultCombo()->isEnabled());

    // Its menu: "打开" and "移除", no "添加".
    QMenu menu(win.tree);
    coupler->createContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"打开", "移除"}));
}

TEST_F(BusHeads, TheDiagnosisSearch)
{
    auto* pl = head<CNX796C>("CNX796C");
    // The diagnosis variables must exist before the page and the search can show them.
    pl->CreateDiagnoseInfor(QString());
    ASSERT_FALSE(pl->getDiagVarGroupName().isEmpty());
    FindHits hits;
    QStringList& found = hits.list;
    const uint id = pl->ObjectID();
    // Page 1 of the hits is the diagnosis page.
    QTabWidget tabs;
    ASSERT_TRUE(pl->onOpenModule(&tabs, QString(), -1));
    ASSERT_TRUE(pl->diagnoseView());
    EXPECT_TRUE(tabs.widget(1)->isAncestorOf(pl->diagnoseView()));
    pl->find(QStringLiteral("comm"), 0, 0, false);
    const QString local = QStringLiteral("NX796C_%1_Comm_Local").arg(pl->ObjectID());
    const int row = diagRowOf(pl, local);
    ASSERT_GE(row, 0);
    // A hit reads: display name and variable, then "|", tab, ":", row, ",", column, "@" and the
    // object's ID. The variable name is found in column 0, the descriptive text further down in
    // column 6.
    EXPECT_EQ(found, QStringList{QStringLiteral("%1 %2|1:%3,0@%4").arg(pl->DisplayName(), local).arg(row).arg(id)});
    found.clear();
    pl->find(QStringLiteral("本机 %1 号模块通讯").arg(pl->ObjectID()), 0, 0, false);
    EXPECT_EQ(found, QStringList{QStringLiteral("%1 %2|1:%3,6@%4").arg(pl->DisplayName(), local).arg(row).arg(id)});
    found.clear();
    pl->find(local.toLower(), 1, 1, false);  // whole text, case counts
    EXPECT_TRUE(found.isEmpty());
}
