// The Ethernet ports' pages: the IP entry, the route dialog, the IP and
// route page, the NTP tab, the information tab and the menu, with a
// screenshot of each.
#include "PortTestSupport.h"
#include "ViewClicks.h"

#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>

#include <core/CIPInputWidget.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <ports/EthernetPorts.h>
#include <ports/IpRoutePage.h>
#include <ports/RouteDialog.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <testsupport/CompileErrors.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vp::test;

namespace {

quint32 ip(const char* text)
{
    return IPv4StringToUInt(QString::fromLatin1(text));
}

QStringList octets(const CIPInputWidget* e)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << e->getOctetText(i);
    return out;
}

// Types into one octet field as a user would: focus there, then the keys.
void typeInto(CIPInputWidget* e, int field, const QString& keys)
{
    QLineEdit* f = e->octet(field);
    f->setFocus();
    QTest::keyClicks(f, keys);
}

// Leaves an entry as a user does: the focus goes into one of its fields,
// then to a widget outside it (the entry reports leaving by itself).
void leaveEntry(CIPInputWidget* e, QWidget* to)
{
    if (!e->octet(0)->hasFocus() && !e->octet(1)->hasFocus() && !e->octet(2)->hasFocus() &&
        !e->octet(3)->hasFocus())
        e->octet(0)->setFocus();
    to->setFocus();
}

// Closes the context menu that the next statement opens; notes its actions.
void closeNextPopup(bool* shown, QStringList* texts = nullptr, QList<bool>* enabled = nullptr)
{
    QTimer::singleShot(0, [=] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            *shown = true;
            for (QAction* a : popup->actions()) {
                if (texts)
                    *texts << a->text();
                if (enabled)
                    *enabled << a->isEnabled();
            }
            popup->close();
        }
    });
}

struct Pages : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        HWRegisterAllClasses();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        host.resize(700, 560);
        host.show();
        QApplication::setActiveWindow(&host);
        // The controller of a station's hardware, which deletes the tree;
        // its model "TSTETH" in the catalog copy with ports 200 and 201.
        ASSERT_TRUE(install.addSampleCatalog());
        ASSERT_TRUE(addTestEthernetModel(install));
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->setModuleName(QStringLiteral("TSTETH"));
        enter(cpu);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CProtocolInfo::ReleaseInstance();
        CPortCfg::ReleaseInstance();
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    QTabWidget* open(CEthernet* port)
    {
        auto* tabs = new QTabWidget(&host);
        tabs->resize(680, 540);
        tabs->show();
        EXPECT_TRUE(port->onOpenModule(tabs, QString(), 0));
        return tabs;
    }
    QStringList tabTitles(QTabWidget* tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }
    QStringList menuOf(CUnknown* node, TstMainWin& main)
    {
        QMenu menu(main.tree);
        node->createContextMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        return texts;
    }

    InstallFixture install;
    ScriptedUiHost ui;
    QWidget host;
    ProjectBuilder b;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
};

}  // namespace

// --- the IP entry -----------------------------------------------------------------

TEST_F(Pages, IpEntryMovesBetweenFields)
{
    auto* e = new CIPInputWidget(&host);
    e->move(10, 10);
    e->resize(200, 24);
    e->show();
    QSignalSpy changed(e, &QLineEdit::textChanged);
    QSignalSpy left(e, &CIPInputWidget::editsFocusOut);

    // Three digits go on, the next field's text selected.
    e->setIPAddress(QStringLiteral("1.2.3.4"));
    typeInto(e, 0, QString());
    e->octet(0)->clear();
    QTest::keyClicks(e->octet(0), QStringLiteral("192"));
    EXPECT_TRUE(e->octet(1)->hasFocus());
    EXPECT_EQ(e->octet(1)->selectedText(), QStringLiteral("2"));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(changed.last().at(0).toString().isEmpty());  // an empty text, read the value
    // Two digits and the dot go on as well; the dot stays out.
    QTest::keyClicks(e->octet(1), QStringLiteral("10."));
    EXPECT_TRUE(e->octet(2)->hasFocus());
    EXPECT_EQ(e->octet(1)->text(), QStringLiteral("10"));
    EXPECT_EQ(e->octet(2)->selectedText(), QStringLiteral("3"));
    // Moving between the fields does not report leaving the widget.
    EXPECT_EQ(left.count(), 0);
    // Backspace at the start and Left at the start go back, cursor at the end.
    e->octet(2)->setCursorPosition(0);
    e->octet(2)->deselect();
    QTest::keyClick(e->octet(2), Qt::Key_Left);
    EXPECT_TRUE(e->octet(1)->hasFocus());
    EXPECT_EQ(e->octet(1)->cursorPosition(), 2);
    e->octet(1)->setCursorPosition(0);
    QTest::keyClick(e->octet(1), Qt::Key_Backspace);
    EXPECT_TRUE(e->octet(0)->hasFocus());
    // Right at the end goes on.
    e->octet(0)->setCursorPosition(3);
    e->octet(0)->deselect();
    QTest::keyClick(e->octet(0), Qt::Key_Right);
    EXPECT_TRUE(e->octet(1)->hasFocus());

    // A fourth digit in a full field is swallowed; with the cursor in the
    // middle the focus stays.
    e->octet(3)->setFocus();
    e->octet(3)->setText(QStringLiteral("123"));
    e->octet(3)->setCursorPosition(1);
    QTest::keyClick(e->octet(3), Qt::Key_9);
    EXPECT_EQ(e->octet(3)->text(), QStringLiteral("123"));
    EXPECT_TRUE(e->octet(3)->hasFocus());
    e->octet(2)->setFocus();
    e->octet(2)->setText(QStringLiteral("12"));
    e->octet(2)->setCursorPosition(1);
    QTest::keyClick(e->octet(2), Qt::Key_5);  // a third digit in the middle: no move
    EXPECT_EQ(e->octet(2)->text(), QStringLiteral("152"));
    EXPECT_TRUE(e->octet(2)->hasFocus());

    // Leaving the widget with field 2 empty fills it with "0" and reports it.
    e->octet(2)->clear();
    auto* other = new QLineEdit(&host);
    other->move(10, 60);
    other->show();
    other->setFocus();
    EXPECT_EQ(e->octet(2)->text(), QStringLiteral("0"));
    EXPECT_EQ(left.count(), 1);
    saveScreenshot(e, QStringLiteral("ports_ip_entry"));
}

TEST_F(Pages, IpEntryValuesAndRefusals)
{
    auto* e = new CIPInputWidget(&host);
    e->show();
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_TRUE(e->text().isEmpty());
    // Set and read.
    e->setIPAddress(QStringLiteral("10.1.2.3.4"));
    EXPECT_EQ(octets(e), (QStringList{"10", "1", "2", "3"}));
    e->setIPAddress(QString());
    EXPECT_EQ(octets(e), (QStringList{"0", "1", "2", "3"}));
    e->setIPAddress(QStringLiteral("007.8"));
    EXPECT_EQ(octets(e), (QStringList{"7", "8", "2", "3"}));
    // A fill is no typing: the focus stays where it was.
    auto* elsewhere = new QLineEdit(&host);
    elsewhere->show();
    elsewhere->setFocus();
    e->setIPAddress(QStringLiteral("192.168.100.1"));
    EXPECT_TRUE(elsewhere->hasFocus());
    EXPECT_EQ(e->getIPAddress(), QStringLiteral("192.168.100.1"));
    for (int i = 0; i < 4; ++i)
        e->octet(i)->clear();
    EXPECT_TRUE(e->hasEmptyOctet());
    EXPECT_EQ(e->getIPAddress(), QStringLiteral("0.0.0.0"));
    e->octet(0)->setFocus();
    QTest::keyClicks(e->octet(0), QStringLiteral("010"));
    EXPECT_EQ(e->getIPAddress(), QStringLiteral("10.0.0.0"));
    EXPECT_EQ(e->getOctetText(4), QString());
    EXPECT_EQ(e->getOctetText(-1), QString());
    EXPECT_EQ(e->octetIndex(e->octet(2)), 2);
    EXPECT_EQ(e->octetIndex(e), -1);

    // Above 255: the warning with the typed text, then 255.
    ui.expectMessage(QStringLiteral("300不是有效项，请指定介于0-255之间的值！"), vp::ui::Ok);
    e->octet(1)->setFocus();
    e->octet(1)->clear();
    QTest::keyClicks(e->octet(1), QStringLiteral("300"));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("提示"));
    EXPECT_EQ(e->octet(1)->text(), QStringLiteral("255"));
    EXPECT_EQ(e->octet(1)->cursorPosition(), 0);

    // Letters never reach a field, typed or pasted; nor do negative numbers.
    e->octet(3)->setFocus();
    e->octet(3)->clear();
    for (const char* pasted : {"abc", "1a", "-5", "1.2", " 7"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        e->octet(3)->paste();
        EXPECT_TRUE(e->octet(3)->text().isEmpty()) << pasted;
    }
    QTest::keyClicks(e->octet(3), QStringLiteral("x"));
    EXPECT_TRUE(e->octet(3)->text().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("12"));
    e->octet(3)->paste();
    EXPECT_EQ(e->octet(3)->text(), QStringLiteral("12"));
    // The paste key on a field and on the frame itself.
    e->octet(2)->setFocus();
    e->octet(2)->clear();
    QApplication::clipboard()->setText(QStringLiteral("a1"));
    QTest::keyClick(e->octet(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(e->octet(2)->text().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("1.2.3.4"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(e->octet(0)->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(Pages, MaskAndGatewayChecks)
{
    CIPInputWidget e(&host);
    struct Row {
        const char* text;
        bool mask;     // ValidateMaskEdit
        bool gateway;  // ValidateIpEdit
    };
    for (const Row& r : {Row{"255.255.255.0", true, true}, Row{"255.255.254.0", true, true},
                         Row{"0.0.0.0", true, true}, Row{"255.255.255.255", false, true},
                         Row{"255.0.255.0", false, true}, Row{"0.1.2.3", false, false},
                         Row{"10.0.0.0", false, true}, Row{"128.0.0.0", true, true}}) {
        e.setIPAddress(QString::fromLatin1(r.text));
        e.setOctetsModified(true);
        EXPECT_EQ(ValidateMaskEdit(&e, ip("255.255.0.0")), r.mask) << r.text;
        EXPECT_EQ(e.getIPAddress(), r.mask ? QString::fromLatin1(r.text) : QStringLiteral("255.255.0.0")) << r.text;
        if (!r.mask)
            EXPECT_FALSE(e.octet(0)->isModified());
        e.setIPAddress(QString::fromLatin1(r.text));
        EXPECT_EQ(ValidateIpEdit(&e, ip("10.0.0.1")), r.gateway) << r.text;
        EXPECT_EQ(e.getIPAddress(), r.gateway ? QString::fromLatin1(r.text) : QStringLiteral("10.0.0.1")) << r.text;
    }
}

// --- the route dialog -----------------------------------------------------------------

TEST_F(Pages, RouteDialogChecks)
{
    struct Row {
        const char* address;
        const char* mask;
        const char* gateway;
        const char* message;  // empty: accepted
    };
    const Row rows[] = {
        {"192.168.1.0", "255.255.255.0", "0.0.0.0", ""},
        {"192.168.1.5", "255.255.255.0", "0.0.0.0", "IP或者掩码设置不符合路由规则，请检查！"},
        {"0.0.0.0", "0.0.0.0", "192.168.0.1", ""},
        {"10.0.0.0", "255.0.255.0", "0.0.0.0", "路由信息输入异常!"},
        {"10.0.0.1", "255.0.255.0", "0.0.0.0", "IP或者掩码设置不符合路由规则，请检查！"},
        {"0.0.0.0", "255.0.255.0", "0.0.0.0", "路由信息输入异常!"},
        {"10.0.0.0", "255.0.0.0", "0.1.2.3", "路由信息输入异常!"},
        {"10.0.0.0", "255.0.0.0", "10.0.0.1", ""},
        {"10.1.1.1", "255.255.255.255", "0.0.0.0", ""},
    };
    for (const Row& r : rows) {
        AddRoute dialog(&host);
        dialog.setIpAddr(QString::fromLatin1(r.address));
        dialog.setMask(QString::fromLatin1(r.mask));
        dialog.setGateway(QString::fromLatin1(r.gateway));
        const QString message = QString::fromUtf8(r.message);
        if (!message.isEmpty())
            ui.expectMessage(message, vp::ui::Ok);
        dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        EXPECT_EQ(ui.pending(), 0) << r.address;
        EXPECT_EQ(dialog.result(), message.isEmpty() ? QDialog::Accepted : QDialog::Rejected) << r.address;
        if (!message.isEmpty())
            EXPECT_EQ(ui.records().last().title, QStringLiteral("错误"));
        // The texts are stored on every press of OK.
        EXPECT_EQ(dialog.getIpAddr(), QString::fromLatin1(r.address));
        EXPECT_EQ(dialog.getMask(), QString::fromLatin1(r.mask));
        EXPECT_EQ(dialog.getGateway(), QString::fromLatin1(r.gateway));
    }
    AddRoute cancelled(&host);
    cancelled.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(Pages, RouteDialogFormAndMaskDefaults)
{
    auto* dialog = new AddRoute(&host);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("AddRoute"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加路由"));
    EXPECT_EQ(dialog->size(), QSize(310, 215));
    EXPECT_EQ(dialog->minimumSize(), QSize(310, 215));
    EXPECT_EQ(dialog->maximumSize(), QSize(310, 215));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    struct Label {
        const char* name;
        const char* text;
    };
    for (const Label& l : {Label{"label", "地 址:"}, Label{"label_2", "掩 码:"}, Label{"label_3", "网 关:"}}) {
        auto* label = dialog->findChild<QLabel*>(QLatin1String(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
    }
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->text(), QStringLiteral("取消"));
    for (const char* name : {"IpAddr", "Mask", "GateWay"})
        EXPECT_NE(dialog->findChild<CIPInputWidget*>(QLatin1String(name)), nullptr) << name;
    // A new route shows "0" in the gateway's first field only.
    EXPECT_EQ(octets(dialog->gatewayEdit()), (QStringList{"0", "", "", ""}));
    EXPECT_TRUE(dialog->maskEdit()->hasEmptyOctet());

    // A new route: the destination's first octet gives an empty mask its
    // class default.
    dialog->show();
    QApplication::setActiveWindow(dialog);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    typeInto(dialog->ipEdit(), 0, QStringLiteral("172"));
    leaveEntry(dialog->ipEdit(), ok);
    EXPECT_EQ(dialog->maskEdit()->getIPAddress(), QStringLiteral("255.255.0.0"));
    saveScreenshot(dialog, QStringLiteral("ports_route_dialog"));
    // The same first octet again: nothing more happens.
    dialog->maskEdit()->octet(2)->setText(QStringLiteral("07"));
    leaveEntry(dialog->ipEdit(), ok);
    EXPECT_EQ(dialog->maskEdit()->getOctetText(2), QStringLiteral("07"));
    // Another first octet: a mask already typed stays, written as integers.
    dialog->ipEdit()->octet(0)->setText(QStringLiteral("10"));
    leaveEntry(dialog->ipEdit(), ok);
    EXPECT_EQ(octets(dialog->maskEdit()), (QStringList{"255", "255", "7", "0"}));
    // Only the destination entry counts.
    for (int i = 0; i < 4; ++i)
        dialog->maskEdit()->octet(i)->clear();
    leaveEntry(dialog->gatewayEdit(), ok);
    EXPECT_TRUE(dialog->maskEdit()->hasEmptyOctet());
    // Octets without a class default leave the mask empty fields as integers.
    dialog->ipEdit()->octet(0)->setText(QStringLiteral("0"));
    leaveEntry(dialog->ipEdit(), ok);
    EXPECT_EQ(dialog->maskEdit()->getIPAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(dialog->maskEdit()->hasEmptyOctet());
    for (int first : {1, 127, 128, 191, 192, 255})
        EXPECT_FALSE(AddRoute::defaultMaskForFirstOctet(first).isEmpty()) << first;
    EXPECT_EQ(AddRoute::defaultMaskForFirstOctet(0), QString());
    EXPECT_EQ(AddRoute::defaultMaskForFirstOctet(256), QString());
    delete dialog;

    // Editing a route of 10.0.0.0: changing only the second octet leaves
    // the mask; changing the first octet with an empty mask fills it.
    AddRoute edit(&host);
    edit.show();
    QApplication::setActiveWindow(&edit);
    auto* editOk = edit.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    edit.setIpAddr(QStringLiteral("10.0.0.0"));
    edit.setMask(QStringLiteral("255.0.0.0"));
    edit.ipEdit()->octet(1)->setText(QStringLiteral("5"));
    edit.maskEdit()->octet(3)->setText(QStringLiteral("00"));
    leaveEntry(edit.ipEdit(), editOk);
    EXPECT_EQ(edit.maskEdit()->getOctetText(3), QStringLiteral("00"));
    for (int i = 0; i < 4; ++i)
        edit.maskEdit()->octet(i)->clear();
    edit.ipEdit()->octet(0)->setText(QStringLiteral("192"));
    leaveEntry(edit.ipEdit(), editOk);
    EXPECT_EQ(edit.maskEdit()->getIPAddress(), QStringLiteral("255.255.255.0"));
}

// --- the IP and route page ---------------------------------------------------------------

namespace {

// Fills the route dialog and presses OK.
ScriptedUiHost::DialogHandler route(const char* address, const char* mask, const char* gateway)
{
    return [=](QDialog* d) {
        auto* dialog = static_cast<AddRoute*>(d);
        dialog->setIpAddr(QString::fromLatin1(address));
        dialog->setMask(QString::fromLatin1(mask));
        dialog->setGateway(QString::fromLatin1(gateway));
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return dialog->result();
    };
}

QStringList rowTexts(QTableWidget* table, int row)
{
    return {table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text()};
}

}  // namespace

TEST_F(Pages, IpPageFormAndAddressEntries)
{
    TstMainWin main;
    auto* port = new CEthernet_PLC(cpu);
    enter(port);
    port->AllocInOutMem();
    port->m_portAddr[0].gateway = ip("192.168.0.254");
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    QTabWidget* tabs = open(port);
    EXPECT_EQ(tabTitles(tabs), (QStringList{"参数配置", "时间同步", "信息"}));
    auto* page = qobject_cast<CIpConfigSignal*>(tabs->widget(0));
    ASSERT_NE(page, nullptr);
    const CIpConfigForm& f = page->form();
    EXPECT_FALSE(port->NeedCompile());  // loading changes nothing
    EXPECT_EQ(f.EnableCheckBox->text(), QStringLiteral("IP地址数据固定为下面的值，不能通过其它方式更改"));
    EXPECT_FALSE(f.EnableCheckBox->isChecked());
    EXPECT_FALSE(f.groupBox->isEnabled());
    EXPECT_EQ(f.groupBox->title(), QStringLiteral(" Ethernet1"));
    EXPECT_EQ(f.groupBox_3->title(), QStringLiteral("路由信息"));
    EXPECT_TRUE(f.groupBox_2->isHidden());  // the second port never shows
    EXPECT_FALSE(f.IpAddr2->isVisible());
    EXPECT_EQ(f.tableWidget1->columnCount(), 3);
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << f.tableWidget1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"地址", "掩码", "网关"}));
    EXPECT_EQ(f.tableWidget1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f.tableWidget1->selectionBehavior(), QAbstractItemView::SelectRows);
    QStringList labels;
    auto* form = qobject_cast<QFormLayout*>(f.IpAddr1->parentWidget()->layout());
    ASSERT_NE(form, nullptr);
    for (int r = 0; r < form->rowCount(); ++r)
        labels << qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text();
    EXPECT_EQ(labels, (QStringList{"IP地址:", "掩  码:", "默认网关:"}));
    EXPECT_EQ(f.IpAddr1->getIPAddress(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(f.Mask1->getIPAddress(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(f.Gate1->getIPAddress(), QStringLiteral("192.168.0.254"));
    // Editing allowed: the entries and the table are enabled within their
    // group, which follows the check box.
    EXPECT_TRUE(f.IpAddr1->octet(0)->isEnabledTo(f.groupBox));
    EXPECT_TRUE(f.tableWidget1->isEnabledTo(f.groupBox));

    // Box unchecked: leaving the address stores nothing.
    f.IpAddr1->setIPAddress(QStringLiteral("192.168.0.30"));
    emit f.IpAddr1->editingFinished();
    EXPECT_EQ(port->m_portAddr[0].ipAddress, ip("192.168.0.1"));
    EXPECT_FALSE(port->NeedCompile());
    // Checking sets 2, unchecking 0, each marking the compile.
    f.EnableCheckBox->setChecked(true);
    EXPECT_EQ(port->m_ipConfigState, 2);
    EXPECT_TRUE(port->NeedCompile());
    EXPECT_TRUE(f.groupBox->isEnabled());
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    f.EnableCheckBox->setChecked(false);
    EXPECT_EQ(port->m_ipConfigState, 0);
    EXPECT_TRUE(port->NeedCompile());
    EXPECT_FALSE(f.groupBox->isEnabled());
    f.EnableCheckBox->setChecked(true);

    // Box checked: each entry stores on leaving; the mask and gateway checks
    // put the stored value back.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    leaveEntry(f.IpAddr1, f.EnableCheckBox);
    EXPECT_EQ(port->m_portAddr[0].ipAddress, ip("192.168.0.30"));
    EXPECT_TRUE(port->NeedCompile());
    struct Row {
        CIPInputWidget* entry;
        const char* text;
        quint32 EthernetPortAddress::*field;
        const char* stored;
    };
    for (const Row& r : {Row{f.Mask1, "255.255.0.255", &EthernetPortAddress::subnetMask, "255.255.255.0"},
                         Row{f.Mask1, "255.255.255.255", &EthernetPortAddress::subnetMask, "255.255.255.0"},
                         Row{f.Mask1, "255.255.0.0", &EthernetPortAddress::subnetMask, "255.255.0.0"},
                         Row{f.Gate1, "0.1.2.3", &EthernetPortAddress::gateway, "192.168.0.254"},
                         Row{f.Gate1, "0.0.0.0", &EthernetPortAddress::gateway, "0.0.0.0"},
                         Row{f.Gate1, "192.168.1.1", &EthernetPortAddress::gateway, "192.168.1.1"}}) {
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(port->NeedCompile());
        r.entry->setIPAddress(QString::fromLatin1(r.text));
        leaveEntry(r.entry, f.EnableCheckBox);
        EXPECT_EQ(port->m_portAddr[0].*r.field, ip(r.stored)) << r.text;
        EXPECT_EQ(r.entry->getIPAddress(), QString::fromLatin1(r.stored)) << r.text;
        EXPECT_TRUE(port->NeedCompile()) << r.text;  // marked whatever was stored
    }
    saveScreenshot(tabs, QStringLiteral("ports_ip_page"));

    // Reopened with the box on: checked and the group enabled.
    delete tabs;
    tabs = open(port);
    page = qobject_cast<CIpConfigSignal*>(tabs->widget(0));
    EXPECT_TRUE(page->form().EnableCheckBox->isChecked());
    EXPECT_TRUE(page->form().groupBox->isEnabled());
    EXPECT_EQ(page->form().Mask1->getIPAddress(), QStringLiteral("255.255.0.0"));
    delete tabs;

    // Editing not allowed: the entries, the box and the table are disabled.
    main.editAllowed = false;
    tabs = open(port);
    page = qobject_cast<CIpConfigSignal*>(tabs->widget(0));
    EXPECT_FALSE(page->form().IpAddr1->octet(0)->isEnabledTo(page->form().groupBox));
    EXPECT_FALSE(page->form().EnableCheckBox->isEnabled());
    delete tabs;
}

TEST_F(Pages, IpPageRoutes)
{
    auto* port = new CEthernet_PLC(cpu);
    enter(port);
    port->AllocInOutMem();
    for (int i = 0; i < 5; ++i)
        port->m_portAddr[0].routes.append(new StaticRoute{ip("10.0.0.0") + quint32(i << 16), ip("255.255.0.0"), 0});
    QTabWidget* tabs = open(port);
    auto* page = qobject_cast<CIpConfigSignal*>(tabs->widget(0));
    ASSERT_NE(page, nullptr);
    QTableWidget* table = page->form().tableWidget1;
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(rowTexts(table, 2), (QStringList{"10.2.0.0", "255.255.0.0", "0.0.0.0"}));
    page->form().EnableCheckBox->setChecked(true);

    // The menu: "新建", "删除" (off without a selection); none online.
    bool shown = false;
    QStringList texts;
    QList<bool> enabled;
    closeNextPopup(&shown, &texts, &enabled);
    page->on_tableWidget1_customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(shown);
    EXPECT_EQ(texts, (QStringList{"新建", "删除"}));
    EXPECT_EQ(enabled, (QList<bool>{true, false}));
    table->selectRow(1);
    shown = false;
    enabled.clear();
    closeNextPopup(&shown, nullptr, &enabled);
    page->on_tableWidget1_customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(enabled, (QList<bool>{true, true}));
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    shown = false;
    closeNextPopup(&shown);
    page->on_tableWidget1_customContextMenuRequested(QPoint(2, 2));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    // Online: a double click edits nothing (no dialog comes).
    wbtest::doubleClickItem(table, table->item(0, 0));
    CAppGlobalFunc::SetOnlineProjectFlag(0);

    // Removing rows 1 and 3 leaves routes 0, 2, 4 in table and list.
    table->clearSelection();
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(1);
    table->selectRow(3);
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    page->slotActionRemove();
    EXPECT_TRUE(port->NeedCompile());
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(port->m_portAddr[0].routes.size(), 3);
    const char* left[] = {"10.0.0.0", "10.2.0.0", "10.4.0.0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->item(i, 0)->text(), QLatin1String(left[i]));
        EXPECT_EQ(port->m_portAddr[0].routes[i]->destination, ip(left[i]));
    }

    // Editing row 1: accepted changes both, rejected nothing.
    ui.expectDialog(QStringLiteral("AddRoute"), [](QDialog* d) {
        auto* dialog = static_cast<AddRoute*>(d);
        EXPECT_EQ(dialog->ipEdit()->getIPAddress(), QStringLiteral("10.2.0.0"));
        EXPECT_EQ(dialog->maskEdit()->getIPAddress(), QStringLiteral("255.255.0.0"));
        saveScreenshot(dialog, QStringLiteral("ports_route_dialog_edit"));
        return route("172.16.0.0", "255.255.0.0", "192.168.0.9")(d);
    });
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    wbtest::doubleClickItem(table, table->item(1, 2));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(port->NeedCompile());
    EXPECT_EQ(rowTexts(table, 1), (QStringList{"172.16.0.0", "255.255.0.0", "192.168.0.9"}));
    EXPECT_EQ(port->m_portAddr[0].routes[1]->destination, ip("172.16.0.0"));
    EXPECT_EQ(port->m_portAddr[0].routes[1]->gateway, ip("192.168.0.9"));
    ui.expectDialog(QStringLiteral("AddRoute"), [](QDialog*) { return int(QDialog::Rejected); });
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    wbtest::doubleClickItem(table, table->item(0, 0));
    EXPECT_FALSE(port->NeedCompile());
    EXPECT_EQ(port->m_portAddr[0].routes[0]->destination, ip("10.0.0.0"));

    // Adding: a rejected dialog changes nothing; an accepted one appends.
    ui.expectDialog(QStringLiteral("AddRoute"), [](QDialog*) { return int(QDialog::Rejected); });
    page->slotActionInsert();
    EXPECT_EQ(table->rowCount(), 3);
    ui.expectDialog(QStringLiteral("AddRoute"), route("192.168.5.0", "255.255.255.0", "0.0.0.0"));
    page->slotActionInsert();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(rowTexts(table, 3), (QStringList{"192.168.5.0", "255.255.255.0", "0.0.0.0"}));
    EXPECT_EQ(port->m_portAddr[0].routes.last()->mask, ip("255.255.255.0"));
    EXPECT_EQ(ui.pending(), 0);
    saveScreenshot(tabs, QStringLiteral("ports_ip_page_routes"));

    // Up to 127 routes the dialog opens and the 128th is added; then the
    // box "错误" comes and no dialog.
    while (port->m_portAddr[0].routes.size() < 127)
        port->m_portAddr[0].routes.append(new StaticRoute{ip("10.9.9.0"), ip("255.255.255.0"), 0});
    ui.expectDialog(QStringLiteral("AddRoute"), route("10.8.0.0", "255.255.0.0", "0.0.0.0"));
    page->slotActionInsert();
    EXPECT_EQ(port->m_portAddr[0].routes.size(), 128);
    ui.expectMessage(QStringLiteral("最多只能添加128条路由信息!"), vp::ui::Ok);
    page->slotActionInsert();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("错误"));
    EXPECT_EQ(ui.records().last().kind, ScriptedUiHost::Kind::Message);
    EXPECT_EQ(port->m_portAddr[0].routes.size(), 128);
    delete tabs;
}

// --- NTP tab, information tab, menu -------------------------------------------------------

TEST_F(Pages, NtpTab)
{
    TstMainWin main;
    auto* port = new CEthernet(cpu);
    enter(port);
    port->AllocInOutMem();
    port->m_ntpServer[2] = ip("10.0.0.3");
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    QTabWidget* tabs = open(port);
    EXPECT_EQ(tabTitles(tabs), (QStringList{"时间同步", "信息"}));
    QWidget* page = tabs->widget(0);
    EXPECT_EQ(port->ntpPage(), page);
    auto* group = page->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("通过NTP服务器启动同步时间"));
    EXPECT_TRUE(group->isCheckable());
    EXPECT_FALSE(group->isChecked());
    QList<CIPInputWidget*> servers;
    for (int i = 1; i <= 4; ++i)
        for (CIPInputWidget* e : page->findChildren<CIPInputWidget*>())
            if (e->property("ObjectID").toInt() == i)
                servers << e;
    ASSERT_EQ(servers.size(), 4);
    EXPECT_EQ(servers[0]->getIPAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(servers[2]->getIPAddress(), QStringLiteral("10.0.0.3"));
    auto* interval = page->findChild<QSpinBox*>();
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->value(), 10);
    EXPECT_EQ(interval->minimum(), 10);
    EXPECT_EQ(interval->maximum(), 86400);
    EXPECT_EQ(interval->property("ObjectID").toInt(), 5);
    EXPECT_EQ(group->property("ObjectID").toInt(), 0);
    auto* form = page->findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    QStringList labels;
    for (int r = 0; r < form->rowCount(); ++r)
        labels << qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text();
    EXPECT_EQ(labels, (QStringList{"服务器1：", "服务器2：", "服务器3：", "服务器4：", "更新间隔(秒)："}));
    EXPECT_FALSE(port->NeedCompile());  // opening changes nothing
    EXPECT_EQ(port->m_ntpServer[2], ip("10.0.0.3"));
    saveScreenshot(tabs, QStringLiteral("ports_ntp_tab"));

    // The first keystroke of a server address is stored and marks the compile.
    group->setChecked(true);
    EXPECT_EQ(port->m_ntpEnabled, 1);
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(port->NeedCompile());
    typeInto(servers[0], 0, QStringLiteral("1"));
    EXPECT_TRUE(port->NeedCompile());
    EXPECT_EQ(port->m_ntpServer[0], ip("1.0.0.0"));
    QTest::keyClicks(servers[0]->octet(0), QStringLiteral("92"));
    QTest::keyClicks(servers[0]->octet(1), QStringLiteral("168"));
    EXPECT_EQ(port->m_ntpServer[0], ip("192.168.0.0"));
    interval->setValue(60);
    EXPECT_EQ(port->m_ntpInterval, 60);
    // Clearing all four fields stores 0.
    for (int i = 0; i < 4; ++i)
        servers[2]->octet(i)->clear();
    EXPECT_EQ(port->m_ntpServer[2], 0u);
    // Toggling keeps the servers and the interval.
    group->setChecked(false);
    EXPECT_EQ(port->m_ntpEnabled, 0);
    group->setChecked(true);
    EXPECT_EQ(port->m_ntpEnabled, 1);
    EXPECT_EQ(port->m_ntpServer[0], ip("192.168.0.0"));
    EXPECT_EQ(port->m_ntpInterval, 60);
    saveScreenshot(tabs, QStringLiteral("ports_ntp_tab_on"));

    // The page is guarded: once the view is gone nothing reaches it.
    delete tabs;
    EXPECT_EQ(port->ntpPage(), nullptr);
    port->setEdited(false);

    // With the view open in the work area the edit state reaches the tab.
    ASSERT_TRUE(port->onOpenModule(nullptr, QString(), 0));
    ASSERT_TRUE(port->getModuleViewVisible());
    port->setEdited(false);
    EXPECT_FALSE(port->ntpPage()->isEnabled());
    port->setEdited(true);
    EXPECT_TRUE(port->ntpPage()->isEnabled());
    // The work-area window goes with the main window (a maximized window
    // deleted by hand leaves its controls in the main window).

    // Editing not allowed: the tab is disabled, the menu offers "打开" only.
    EXPECT_EQ(menuOf(port, main), (QStringList{"打开", "添加"}));
    main.editAllowed = false;
    tabs = open(port);
    EXPECT_FALSE(port->ntpPage()->isEnabled());
    EXPECT_EQ(menuOf(port, main), QStringList{"打开"});
    delete tabs;
}

TEST_F(Pages, MenuWithoutProjectTreeIsEmpty)
{
    auto* port = new CEthernet_PLC(cpu);
    QMenu menu;
    port->createContextMenu(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
}

// The information tab of every Ethernet class, and the pages of the
// coupler ports.
TEST_F(Pages, InformationTab)
{
    for (const char* cls : {"CEthernet", "CEthernet_PLC", "CEthernet1", "CEthernet2"}) {
        auto* port = qobject_cast<CEthernet*>(HWCreateObject(cls, cpu));
        ASSERT_NE(port, nullptr) << cls;
        QTabWidget* tabs = open(port);
        QWidget* info = tabs->widget(tabs->count() - 1);
        EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("信息")) << cls;
        auto* form = qobject_cast<QFormLayout*>(info->layout());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->verticalSpacing(), 10);
        EXPECT_EQ(form->horizontalSpacing(), 50);
        QStringList rows;
        for (int r = 0; r < form->rowCount(); ++r)
            rows << qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text() + "=" +
                        qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget())->text();
        EXPECT_EQ(rows, (QStringList{"名称=Ethernet", "供应商=Tervalis", "组=-", "类型=端口", "ID=-", "模块号=-",
                                     "说明=Ethernet"}))
            << cls;
        if (qstrcmp(cls, "CEthernet1") == 0 || qstrcmp(cls, "CEthernet2") == 0)
            EXPECT_EQ(tabs->count(), 1) << cls;
        if (qstrcmp(cls, "CEthernet1") == 0) {
            tabs->setCurrentIndex(tabs->count() - 1);
            saveScreenshot(tabs, QStringLiteral("ports_ethernet_info_tab"));
        }
        delete tabs;
    }
}
