// The add-device dialog: its rows by mode, the OK button's rule, the address
// handed to the protocol, double clicks and taken addresses.
#include <testsupport/HwTestNodes.h>

#include <core/AddDeviceDialog.h>
#include <core/CIPInputWidget.h>
#include <core/NodeUi.h>

#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vp::test;

namespace {

// "DP" with two series, "第三方DP设备" with one imported slave.
QStandardItemModel* libraryModel()
{
    auto* model = new QStandardItemModel;
    auto* dp = new QStandardItem(QStringLiteral("DP"));
    auto* series = new QStandardItem(QStringLiteral("NX9"));
    series->appendRow(new QStandardItem(QStringLiteral("NX965C")));
    series->appendRow(new QStandardItem(QStringLiteral("NX966C")));
    dp->appendRow(series);
    auto* other = new QStandardItem(QStringLiteral("第三方DP设备"));
    other->appendRow(new QStandardItem(QStringLiteral("SLAVE1")));
    model->appendRow(dp);
    model->appendRow(other);
    model->appendRow(new QStandardItem(QStringLiteral("第三方CANopen设备")));
    // A category the catalog has nothing for.
    model->appendRow(new QStandardItem(QStringLiteral("通信设备")));
    return model;
}

struct Dialog {
    Dialog(QObject* owner, int mode) : model(libraryModel()), dialog(CreateAddObjectDialog(owner, mode, model)) {}
    ~Dialog()
    {
        CAddObjectDialog::releaseGridLayout();
        dialog.reset();
        delete model;
    }
    void pick(const QString& text)
    {
        const QModelIndexList hits =
            model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty()) << text.toStdString();
        dialog->treeView()->setCurrentIndex(hits.first());
    }
    // Double-clicks the current row where the tree shows it, with the events
    // a mouse gives: a click, then the second press as a double click and its
    // release (the view takes a double click only on the row it saw pressed).
    void doubleClickCurrent()
    {
        QTreeView* tree = dialog->treeView();
        const QRect rect = tree->visualRect(tree->currentIndex());
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    QLineEdit* address() const
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("CDecorateModuleAddress_m_pAddressLe"));
    }
    QLabel* range() const { return dialog->findChild<QLabel*>(QStringLiteral("CDecorateModuleAddrRange_m_pModuleAddrRange")); }
    CIPInputWidget* ip() const
    {
        return dialog->findChild<CIPInputWidget*>(QStringLiteral("CDecorateModuleIPAddress_m_pAddressLe"));
    }
    bool okEnabled() { return dialog->okButton()->isEnabled(); }
    QStandardItemModel* model;
    std::unique_ptr<CAddObjectDialog> dialog;
};

struct AddDialog : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        bus.addrLow = 1;
        bus.addrHigh = 123;
        bus.setCurDeviceAddress(QStringLiteral("2"));
        taken = new CTstIo(&bus);
        taken->setModuleAddress(QStringLiteral("5"));
    }
    CTstBus bus;
    CTstIo* taken = nullptr;
    ScriptedUiHost ui;
};

}  // namespace

TEST_F(AddDialog, RowsByMode)
{
    struct Row {
        int mode;
        bool address, range, ip;
        int gridItems;
    } rows[] = {
        {0, false, false, false, 0}, {1, false, false, false, 3}, {2, true, false, false, 5},
        {3, true, true, false, 6},   {4, true, false, false, 2},  {5, true, true, false, 3},
        {6, false, false, true, 3},
    };
    for (const Row& row : rows) {
        if (row.mode == 6)
            bus.setProtocolType(10);
        Dialog d(&bus, row.mode);
        EXPECT_EQ(d.address() != nullptr, row.address) << row.mode;
        EXPECT_EQ(d.range() != nullptr, row.range) << row.mode;
        EXPECT_EQ(d.ip() != nullptr, row.ip) << row.mode;
        EXPECT_EQ(CAddObjectDialog::gridLayout()->count(), row.gridItems) << row.mode;
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("添加"));
        EXPECT_FALSE(d.okEnabled());
        if (row.address && !row.ip)
            EXPECT_EQ(d.address()->text(), QStringLiteral("2"));
        if (row.range)
            EXPECT_EQ(d.range()->text(), QStringLiteral("1~123"));
        if (row.mode == 0 || row.mode == 5 || row.mode == 6) {
            d.dialog->show();
            d.pick(QStringLiteral("NX965C"));
            saveScreenshot(d.dialog.get(), QStringLiteral("hw_add_dialog_mode%1").arg(row.mode));
        }
    }
}

TEST_F(AddDialog, OkFollowsTheItemAndTheRange)
{
    Dialog d(&bus, 5);
    d.dialog->show();  // connects the address edit
    struct Row {
        const char* item;
        const char* address;
        bool ok;
    } rows[] = {
        {"NX965C", "124", false}, {"NX965C", "123", true}, {"NX965C", "0", false}, {"NX965C", "1", true},
        {"NX9", "5", false},  // a branch
        {"第三方DP设备", "5", false}, {"第三方CANopen设备", "5", false},  // the two groups
        {"通信设备", "5", false}, {"DP", "5", false},                     // categories
        {"SLAVE1", "007", true},
    };
    for (const Row& row : rows) {
        d.pick(QString::fromUtf8(row.item));
        d.address()->setText(QLatin1String(row.address));
        d.dialog->SlotAddressEditFinished();
        EXPECT_EQ(d.okEnabled(), row.ok) << row.item << " " << row.address;
    }
    // "007" goes to the protocol as 7.
    d.dialog->SlotOkBtn();
    EXPECT_EQ(d.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("7"));
    EXPECT_EQ(d.address()->text(), QStringLiteral("7"));
}

TEST_F(AddDialog, WithoutARangeRowOnlyZero)
{
    Dialog d(&bus, 4);
    d.pick(QStringLiteral("NX966C"));
    for (const char* text : {"1", "0"}) {
        d.address()->setText(QLatin1String(text));
        d.dialog->SlotAddressEditFinished();
        EXPECT_EQ(d.okEnabled(), QLatin1String(text) == QLatin1String("0")) << text;
    }
}

TEST_F(AddDialog, DoubleClicksAndTakenAddresses)
{
    Dialog d(&bus, 5);
    d.dialog->show();
    // A group or an empty category does nothing, by a double click or 确定.
    for (const char* category : {"第三方DP设备", "通信设备"}) {
        d.pick(QString::fromUtf8(category));
        d.address()->setText(QStringLiteral("6"));
        d.doubleClickCurrent();
        d.dialog->SlotOkBtn();
        EXPECT_TRUE(d.dialog->isVisible()) << category;
        EXPECT_EQ(d.dialog->result(), 0) << category;
        EXPECT_FALSE(d.okEnabled()) << category;
    }
    // A taken address: the warning, the dialog stays.
    d.pick(QStringLiteral("NX965C"));
    d.address()->setText(QStringLiteral("05"));
    ui.expectMessage(QStringLiteral("该地址已经被占用，请重新设置!"), vp::ui::Ok);
    d.doubleClickCurrent();
    EXPECT_TRUE(d.dialog->isVisible());
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("2"));
    // Out of range: nothing at all.
    d.address()->setText(QStringLiteral("124"));
    d.doubleClickCurrent();
    EXPECT_TRUE(d.dialog->isVisible());
    // A free one: accepted.
    d.address()->setText(QStringLiteral("6"));
    d.doubleClickCurrent();
    EXPECT_EQ(d.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("6"));
}

TEST_F(AddDialog, IPAddresses)
{
    bus.setProtocolType(10);
    bus.setCurDeviceAddress(QStringLiteral("192.168.0.10"));  // the suggested text
    taken->setModuleAddress(QStringLiteral("192.168.0.5"));
    Dialog d(&bus, 6);
    d.dialog->show();
    EXPECT_EQ(d.ip()->getIPAddress(), QStringLiteral("192.168.0.10"));
    d.pick(QStringLiteral("NX965C"));
    d.dialog->SlotAddressEditFinished();
    EXPECT_TRUE(d.okEnabled());
    d.ip()->setIPAddress(QStringLiteral("192.168.0.7"));
    d.ip()->octet(2)->clear();
    EXPECT_TRUE(d.ip()->hasEmptyOctet());
    EXPECT_FALSE(d.okEnabled());  // follows the IP editor's textChanged
    // A device has that one: the warning, the dialog stays.
    d.ip()->setIPAddress(QStringLiteral("192.168.0.5"));
    ui.expectMessage(QStringLiteral("该地址已经被占用，请重新设置!"), vp::ui::Ok);
    d.dialog->SlotOkBtn();
    EXPECT_EQ(d.dialog->result(), 0);
    d.ip()->setIPAddress(QStringLiteral("192.168.000.7"));
    EXPECT_TRUE(d.okEnabled());
    d.dialog->SlotOkBtn();
    EXPECT_EQ(d.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("192.168.0.7"));
}

TEST_F(AddDialog, TheRunnerAnswersTheChosenText)
{
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog* dlg) {
        auto* d = static_cast<CAddObjectDialog*>(dlg);
        QAbstractItemModel* m = d->treeView()->model();
        d->treeView()->setCurrentIndex(m->index(0, 0, m->index(0, 0, m->index(0, 0))));
        d->SlotOkBtn();
        return d->result();
    });
    EXPECT_EQ(HWRunAddObjectDialog(nullptr, 0, libraryModel()), QStringLiteral("NX965C"));
    EXPECT_EQ(CAddObjectDialog::gridLayout(), nullptr);
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(HWRunAddObjectDialog(nullptr, 0, libraryModel()).isEmpty());
}

// A device chosen before the dialog (a drop from the library panel): no
// dialog is shown; an offered device passes the dialog's own checks with the
// proposed address; anything the dialog would not let the user pick is
// refused; a probe picks nothing and shows no message.
TEST_F(AddDialog, AChoiceMadeBeforeTheDialog)
{
    struct Row {
        const char* device;
        const char* expected;  // what the runner answers
        bool offered;
    } rows[] = {
        {"NX966C", "NX966C", true},
        {"SLAVE1", "SLAVE1", true},
        {"NX9", "", false},           // a branch
        {"DP", "", false},            // a category
        {"通信设备", "", false},      // an empty category
        {"第三方CANopen设备", "", false},  // an empty group of imported devices
        {"nx966c", "", false},        // names compare exactly
        {"NX966", "", false},
    };
    for (const Row& row : rows) {
        bus.setCurDeviceAddress(QStringLiteral("2"));
        HWAddChoice choice(QString::fromUtf8(row.device));
        EXPECT_EQ(HWAddChoice::active(), &choice);
        EXPECT_EQ(HWRunAddObjectDialog(&bus, 5, libraryModel()), QString::fromUtf8(row.expected)) << row.device;
        EXPECT_TRUE(choice.dialogReached()) << row.device;
        EXPECT_EQ(choice.offered(), row.offered) << row.device;
        EXPECT_EQ(choice.accepted(), row.offered) << row.device;
        EXPECT_EQ(choice.messages(), 0) << row.device;
        EXPECT_EQ(CAddObjectDialog::gridLayout(), nullptr);
    }
    EXPECT_EQ(HWAddChoice::active(), nullptr);
    // The proposed address went to the protocol as the dialog hands it.
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("2"));
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(AddDialog, AChoiceMeetsTheDialogsAddressChecks)
{
    // The proposed address is taken: the dialog's own warning, nothing added.
    bus.setCurDeviceAddress(QStringLiteral("5"));
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        ui.expectMessage(QStringLiteral("该地址已经被占用，请重新设置!"), vp::ui::Ok);
        EXPECT_TRUE(HWRunAddObjectDialog(&bus, 5, libraryModel()).isEmpty());
        EXPECT_TRUE(choice.offered());
        EXPECT_FALSE(choice.accepted());
        EXPECT_EQ(choice.messages(), 1);
    }
    // No address the range allows (the dialog would grey 确定): said here.
    bus.addrHigh = 1;
    bus.setCurDeviceAddress(QStringLiteral("2"));
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        ui.expectMessage(QStringLiteral("没有可用的设备地址，不允许添加设备！"), vp::ui::Ok);
        EXPECT_TRUE(HWRunAddObjectDialog(&bus, 5, libraryModel()).isEmpty());
        EXPECT_FALSE(choice.accepted());
        EXPECT_EQ(choice.messages(), 1);
    }
    // An IP address the dialog proposes, taken by a device: its warning.
    bus.setProtocolType(10);
    bus.setCurDeviceAddress(QStringLiteral("192.168.0.5"));
    taken->setModuleAddress(QStringLiteral("192.168.0.5"));
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        ui.expectMessage(QStringLiteral("该地址已经被占用，请重新设置!"), vp::ui::Ok);
        EXPECT_TRUE(HWRunAddObjectDialog(&bus, 6, libraryModel()).isEmpty());
    }
    bus.setCurDeviceAddress(QStringLiteral("192.168.0.6"));
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        EXPECT_EQ(HWRunAddObjectDialog(&bus, 6, libraryModel()), QStringLiteral("NX965C"));
        EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("192.168.0.6"));
    }
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(AddDialog, AProbeAsksWithoutAWord)
{
    HWAddChoice outer(QStringLiteral("NX965C"));
    {
        HWAddChoice probe(QStringLiteral("NX965C"), HWAddChoice::Mode::Probe);
        EXPECT_EQ(HWAddChoice::active(), &probe);
        bus.setCurDeviceAddress(QStringLiteral("5"));  // taken: not even checked
        EXPECT_TRUE(HWRunAddObjectDialog(&bus, 5, libraryModel()).isEmpty());
        EXPECT_TRUE(probe.offered());
        EXPECT_FALSE(probe.accepted());
        // Messages on the way are counted and answered with the most
        // negative button offered.
        EXPECT_EQ(HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("x")), vp::ui::Ok);
        EXPECT_EQ(HWMessageBox(vp::ui::Icon::Question, QString(), QStringLiteral("x"), vp::ui::Yes | vp::ui::No),
                  vp::ui::No);
        EXPECT_EQ(HWMessageBox(vp::ui::Icon::Question, QString(), QStringLiteral("x"),
                               vp::ui::Yes | vp::ui::No | vp::ui::Cancel),
                  vp::ui::Cancel);
        EXPECT_EQ(probe.messages(), 3);
    }
    // The outer choice is in force again.
    EXPECT_EQ(HWAddChoice::active(), &outer);
    EXPECT_EQ(outer.messages(), 0);
    EXPECT_EQ(bus.getCurDeviceAddress(), QStringLiteral("5"));
    EXPECT_TRUE(ui.records().isEmpty());
}
