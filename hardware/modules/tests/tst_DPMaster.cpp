// The Profibus-DP master protocol: its bus parameters by baud rate or
// typed, its page "设备参数", the slave address proposal and the add dialog,
// its project stream and its record of all slaves' I/O areas and its bus
// parameter block, byte for byte.
#include "DPTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QKeyEvent>
#include <QTreeView>

using namespace vp::test;

namespace {

struct DPMaster : DPStation {
    ScriptedUiHost ui;
};

// The bus block the record carries for the master's parameters.
QByteArray busBlock(const CDP_Master* m, quint8 highest)
{
    const DPBusParams& p = m->busParams();
    BE b;
    b.u16(67).u8(m->masterAddress()).u8(p.baudRate).u16(p.tsl).u16(p.minTsdr).u16(p.maxTsdr).u8(p.tqui).u8(p.tset)
        .u32(p.ttr).u8(p.gapFactor).u8(highest).u8(p.maxRetryLimit).u8(0).u16(p.minSlaveInterval)
        .u16(p.maxMasterRequestTime).u16(p.busStatusTime).zeros(6).u16(1).zeros(32).u8(0);
    return b.b;
}

QByteArray header(const CDP_Master* m, quint32 length, quint32 inputBits, quint32 outputBits)
{
    BE h;
    h.u8('M').u32(length).u8('P').u32(m->ObjectID()).u8(1).u8(0).u16(1).u16(101).u8(0).u32(255).u8(0).u32(0)
        .u32(inputBits).u32(0).u32(outputBits).u8(5).u32(0xFFFFFFFFu).u32(0);
    return h.b;
}

QByteArray taskItem()
{
    BE i;
    i.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(9).raw(QByteArray("MainTask", 9));
    return i.b;
}

}  // namespace

TEST_F(DPMaster, ANewMasterAndAPlacedOne)
{
    CDP_Master fresh;
    EXPECT_EQ(fresh.getModuleName(), QStringLiteral("DP_Master"));
    EXPECT_EQ(fresh.getModuleFileName(), QStringLiteral("RJ676.GSD"));
    EXPECT_EQ(fresh.getProtocolType(), 1);
    EXPECT_EQ(fresh.baudRate(), 3);
    EXPECT_EQ(fresh.busParams().tsl, 97);
    EXPECT_EQ(fresh.busParams().minSlaveInterval, 140);
    EXPECT_EQ(fresh.masterAddress(), 0);
    EXPECT_TRUE(fresh.useDefaults());
    EXPECT_FALSE(fresh.checkSourceInfo());
    EXPECT_TRUE(fresh.AllocInOutMem());
    EXPECT_EQ(fresh.baudRate(), 4);
    EXPECT_EQ(fresh.busParams().ttr, 3416u);
    EXPECT_EQ(fresh.busParams().minSlaveInterval, 50);
    EXPECT_EQ(fresh.masterAddress(), 1);
    EXPECT_EQ(fresh.optionFlags(), 2);
    uint low = 0, high = 0;
    fresh.getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 2u);
    EXPECT_EQ(high, 125u);
    // Without its description the placed master keeps the constructor's.
    ASSERT_TRUE(QFile::remove(install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/RJ676.GSD"))));
    QHWCatalogContainer::ReleaseInstance();
    CDP_Master bare;
    bare.AllocInOutMem();
    EXPECT_EQ(bare.baudRate(), 3);
    EXPECT_EQ(bare.masterAddress(), 0);
    CPOWERLINK_Slave plSlave;
    EXPECT_EQ(plSlave.getModuleName(), QStringLiteral("POWERLINK_Slave"));
    EXPECT_EQ(plSlave.getProtocolType(), 7);
}

TEST_F(DPMaster, BaudRateDefaults)
{
    CDP_Master* m = master();
    m->setBaudRate(7);
    const DPBusParams& p = m->busParams();
    EXPECT_EQ(p.baudRate, 7);
    EXPECT_EQ(p.tsl, 97);
    EXPECT_EQ(p.maxRetryLimit, 2);
    EXPECT_EQ(p.minSlaveInterval, 20);
    EXPECT_EQ(p.tqui, 1);
    EXPECT_EQ(p.tset, 2);
    EXPECT_EQ(p.maxMasterRequestTime, 50);
    EXPECT_EQ(GetDefaultBusParams(5).tsl, 0);  // no row: zeros
    m->setUseDefaults(false);
    m->setBaudRate(8);
    EXPECT_EQ(p.baudRate, 8);
    EXPECT_EQ(p.minSlaveInterval, 20);  // only the code changed
    m->setUseDefaults(true);
    m->setBaudRate(5);
    EXPECT_EQ(p.baudRate, 5);
    EXPECT_EQ(p.tsl, 97);
}

TEST_F(DPMaster, ThePageAndItsFields)
{
    TstMainWin win;
    CDP_Master* m = master();
    m->setUseDefaults(false);
    QTabWidget tabs;
    tabs.resize(700, 600);
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    ASSERT_EQ(tabs.tabText(tabs.count() - 1), QStringLiteral("设备参数"));
    QFormLayout* form = m->pageLayout();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->rowCount(), 13);
    auto* baud = qobject_cast<QComboBox*>(form->itemAt(1, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(baud);
    EXPECT_EQ(baud->count(), 5);
    EXPECT_EQ(baud->currentText(), QStringLiteral("500.00Kbps"));
    QCoreApplication::processEvents();  // the page's start-up timer
    auto* tsl = qobject_cast<QLineEdit*>(form->itemAt(2, QFormLayout::FieldRole)->widget());
    auto* retry = qobject_cast<QLineEdit*>(form->itemAt(9, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(tsl && retry);
    EXPECT_TRUE(tsl->isEnabled());
    EXPECT_EQ(tsl->text(), QStringLiteral("97"));
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("dp_master_page_%1").arg(i));
    }

    struct Row {
        QLineEdit* edit;
        const char* typed;
        const char* message;
        int stored;
    } rows[] = {
        {tsl, "", "TSL的内容不能为空", 97},
        {tsl, "-1", "TSL的合法范围为0~65535", 97},
        {tsl, "70000", "TSL的合法范围为0~65535", 97},
        {tsl, "abc", "TSL的合法范围为0~65535", 97},
        {tsl, "300", nullptr, 300},
        {retry, "0", "重试最大次数的合法范围为1~8", 1},
        {retry, "9", "重试最大次数的合法范围为1~8", 1},
        {retry, "", "重试最大次数的内容不能为空", 1},
        {retry, "3", nullptr, 3},
    };
    for (const Row& r : rows) {
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(m->NeedCompile());
        if (r.message)
            ui.expectMessage(QString::fromUtf8(r.message), vp::ui::Ok);
        // Typed over the field's text and confirmed with Return.
        r.edit->selectAll();
        r.edit->insert(QString::fromLatin1(r.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(r.edit, &enter);
        const int stored = r.edit == tsl ? m->busParams().tsl : m->busParams().maxRetryLimit;
        EXPECT_EQ(stored, r.stored) << r.typed;
        EXPECT_EQ(r.edit->text(), QString::number(r.stored)) << r.typed;
        EXPECT_EQ(m->NeedCompile(), r.message == nullptr) << r.typed;
        EXPECT_EQ(ui.pending(), 0) << r.typed;
    }
    // Choosing a rate (defaults off): only the code; the fields stay.
    baud->setCurrentIndex(3);
    EXPECT_EQ(m->baudRate(), 7);
    EXPECT_EQ(m->busParams().tsl, 300);
    // Defaults on: the rate's row comes back and the fields are locked.
    auto* defaults = qobject_cast<QCheckBox*>(form->itemAt(0, QFormLayout::FieldRole)->widget());
    defaults->setChecked(true);
    EXPECT_TRUE(m->useDefaults());
    EXPECT_EQ(m->busParams().tsl, 97);
    EXPECT_EQ(m->busParams().maxRetryLimit, 2);
    EXPECT_EQ(tsl->text(), QStringLiteral("97"));
    EXPECT_FALSE(tsl->isEnabled());
    auto* label = qobject_cast<QLabel*>(form->itemAt(11, QFormLayout::FieldRole)->widget());
    EXPECT_EQ(label->text(), QStringLiteral("50"));
}

// A project at a rate the list does not offer (93.75 kbit/s here) opens its
// page with no rate chosen; opening it changes neither the rate nor the
// block.
TEST_F(DPMaster, ARateTheListDoesNotOfferStaysWhenThePageOpens)
{
    TstMainWin win;
    CDP_Master* m = master();
    m->setBaudRate(2);
    std::unique_ptr<CDP_Master> loaded(reread<CDP_Master>(m, nullptr));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->baudRate(), 2);
    ASSERT_TRUE(loaded->useDefaults());
    QTabWidget tabs;
    ASSERT_TRUE(loaded->onOpenModule(&tabs, QString(), -1));
    QCoreApplication::processEvents();  // the page's start-up timer
    auto* baud = qobject_cast<QComboBox*>(loaded->pageLayout()->itemAt(1, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(baud);
    EXPECT_EQ(baud->currentIndex(), -1);
    EXPECT_EQ(loaded->baudRate(), 2);
    EXPECT_EQ(loaded->busParams().tsl, 100);
    EXPECT_EQ(loaded->busParams().minSlaveInterval, 270);
}

TEST_F(DPMaster, WithoutItsDescriptionNoPage)
{
    CDP_Master bare;
    QTabWidget tabs;
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    EXPECT_FALSE(bare.onOpenModule(&tabs, QString(), -1));
    EXPECT_EQ(tabs.count(), 0);
}

TEST_F(DPMaster, StreamVersions)
{
    CDP_Master* m = master();
    m->setUseDefaults(false);
    m->busParams().tsl = 1234;
    m->busParams().ttr = 99999;
    slave("CNX965C", QStringLiteral("2"));
    QByteArray bytes;
    std::unique_ptr<CDP_Master> copy(reread<CDP_Master>(m, nullptr, vp::SERILIZEVERSION, &bytes));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->busParams().tsl, 1234);
    EXPECT_EQ(copy->busParams().ttr, 99999u);
    EXPECT_FALSE(copy->useDefaults());
    EXPECT_EQ(copy->masterAddress(), 1);
    EXPECT_EQ(copy->optionFlags(), 2);
    EXPECT_EQ(copy->ChildObjects().size(), 1);
    EXPECT_TRUE(copy->checkSourceInfo());

    // Version 56: no use-defaults flag and no block; the block is the row
    // of the saved code.
    QByteArray old;
    {
        QDataStream s(&old, QIODevice::WriteOnly);
        vp::prepareStream(s);
        m->CProcotol::save(s);
        s << qint8(1) << qint32(0) << qint32(0) << qint32(0) << qint8(2) << qint8(7) << qint32(1);
        s << qint32(0);  // no children
    }
    std::unique_ptr<CDP_Master> v56(readBack<CDP_Master>(old, "CDP_Master", nullptr, 56));
    ASSERT_TRUE(v56);
    EXPECT_EQ(v56->baudRate(), 7);
    EXPECT_EQ(v56->busParams().tsl, 97);
    EXPECT_EQ(v56->busParams().minSlaveInterval, 20);
    EXPECT_TRUE(v56->useDefaults());
    for (int cut : {bytes.size() - 1, bytes.size() - 30})
        EXPECT_FALSE(readBack<CDP_Master>(bytes.left(cut), "CDP_Master", nullptr)) << cut;
}

TEST_F(DPMaster, TheProposedSlaveAddress)
{
    CDP_Master* m = master();
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("2"));
    for (const char* a : {"2", "3", "5"})
        slave("CNX965C", QLatin1String(a));
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("4"));
    // A full range proposes nothing.
    for (int a = 4; a <= 125; ++a)
        if (a != 5)
            (new CDPModule(m))->setModuleAddress(QString::number(a));
    EXPECT_EQ(m->getIPAddress(), QString());
    // And a full master (124 slaves) refuses another.
    QString name;
    CUnknown* parent = nullptr;
    ui.expectMessage(QStringLiteral("已达到最大设备数量124个，不允许添加设备！"), vp::ui::Ok);
    EXPECT_FALSE(m->addSubObject(name, parent));
    EXPECT_EQ(parent, m);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(DPMaster, TheAddDialogOffersBothGroups)
{
    CDP_Master* m = master();
    QStringList tops, io, comm;
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        QAbstractItemModel* model = dialog->treeView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            tops << model->index(r, 0).data().toString();
        const QModelIndex commTop = model->index(0, 0);
        const QModelIndex ioTop = model->index(1, 0);
        for (int r = 0; r < model->rowCount(commTop); ++r)
            comm << model->index(r, 0, commTop).data().toString();
        for (int r = 0; r < model->rowCount(ioTop); ++r)
            io << model->index(r, 0, ioTop).data().toString();
        dialog->resize(450, 600);
        saveScreenshot(dialog, QStringLiteral("dp_master_add_dialog"));
        const QModelIndexList hits =
            model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("NX965"), 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty())
            return int(QDialog::Rejected);
        dialog->treeView()->setCurrentIndex(hits.first());
        dialog->SlotOkBtn();
        return dialog->result();
    });
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(m->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("NX965"));
    EXPECT_EQ(tops, (QStringList{QStringLiteral("通信接口模块"), QStringLiteral("DP IO模块")}));
    EXPECT_TRUE(comm.contains(QStringLiteral("NX784-MASTER")) && comm.contains(QStringLiteral("NX709")))
        << comm.join(' ').toStdString();
    EXPECT_TRUE(io.contains(QStringLiteral("NX965C")) && io.contains(QStringLiteral("第三方DP设备")))
        << io.join(' ').toStdString();
    EXPECT_EQ(m->getCurDeviceAddress(), QStringLiteral("2"));
}

// A device dropped from the library panel: the master takes what its add
// dialog offers, without a dialog, at the address the dialog proposes; at its
// limit it takes only devices the library gives to a DP master, whose drop
// then meets the limit's message.
TEST_F(DPMaster, ADroppedDeviceGoesThroughTheAddPath)
{
    CDP_Master* m = master();
    const QString address = m->getCurDeviceAddress();
    struct Row {
        const char* device;
        bool takes;
    } rows[] = {
        {"NX965C", true}, {"NX784-MASTER", true},
        {"DP IO模块", false},         // a category
        {"ModbusSlave_RTU", false},   // a Modbus master's
        {"NX796C", false},            // a controller's
        {"NO-SUCH-DEVICE", false}, {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HWNodeTakesDevice(m, QString::fromUtf8(row.device)), row.takes) << row.device;
    EXPECT_FALSE(HWNodeTakesDevice(nullptr, QStringLiteral("NX965C")));
    EXPECT_EQ(m->getCurDeviceAddress(), address);  // a probe picks no address

    QString name;
    CUnknown* parent = nullptr;
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        EXPECT_TRUE(m->addSubObject(name, parent));
        EXPECT_TRUE(choice.accepted());
    }
    EXPECT_EQ(name, QStringLiteral("NX965C"));
    EXPECT_EQ(parent, m);
    EXPECT_EQ(m->getCurDeviceAddress(), QStringLiteral("2"));
    EXPECT_TRUE(ui.records().isEmpty());  // no dialog, no message

    for (int a = 2; a <= 125; ++a)
        (new CDPModule(m))->setModuleAddress(QString::number(a));
    EXPECT_TRUE(HWNodeTakesDevice(m, QStringLiteral("NX965C")));
    EXPECT_FALSE(HWNodeTakesDevice(m, QStringLiteral("ModbusSlave_RTU")));
    EXPECT_TRUE(ui.records().isEmpty());  // the probe's limit message is not shown
    {
        HWAddChoice choice(QStringLiteral("NX965C"));
        ui.expectMessage(QStringLiteral("已达到最大设备数量124个，不允许添加设备！"), vp::ui::Ok);
        EXPECT_FALSE(m->addSubObject(name, parent));
        EXPECT_FALSE(choice.dialogReached());
        EXPECT_EQ(choice.messages(), 1);
    }
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(DPMaster, RecordWithoutSlaves)
{
    CDP_Master* m = master();
    m->SetSubRecordCount(0);
    BE data;
    data.u32(0).u8(2).u8(1).u32(8).u32(0).u32(0).u8(1).raw(busBlock(m, 1)).u8(1).u8(0).zeros(32);
    ASSERT_EQ(data.b.size(), 120);
    BE normal;
    const quint32 length = 47 + 2 + 13 + 9 + 4 + 120 + 4 + 4;
    normal.raw(header(m, length, 0, 0)).raw(taskItem()).u32(120).raw(data.b).u32(0).u16(0).u16(0);
    EXPECT_EQ(hex(normalRecord(m)), hex(normal.b));
    // The compare record counts 108 data bytes; the three leading fields it
    // does not carry stay zero at its end.
    BE part;
    part.u8(1).raw(busBlock(m, 1)).u8(1).u8(0).zeros(32).zeros(6);
    BE incremental;
    incremental.raw(header(m, 47 + 2 + 13 + 9 + 4 + 108 + 4, 0, 0)).raw(taskItem()).u32(108).raw(part.b).u16(0).u16(0);
    EXPECT_EQ(hex(incrementalRecord(m)), hex(incremental.b));
    EXPECT_EQ(m->getInputDataSize(), 0);
}

TEST_F(DPMaster, RecordWithTwoSlaves)
{
    CDP_Master* m = master();
    CDPModule* in = slave("CNX965C", QStringLiteral("2"));
    CDPModule* out = slave("CNX966C", QStringLiteral("5"));
    ASSERT_TRUE(in && out);
    m->SetSubRecordCount(2);
    BE entries;
    entries.u8(1).u8(0).u32(in->GetInputBitOffset() / 8).u32(0).u32(2);
    entries.u8(2).u8(0).u32(out->GetOutputBitOffset() / 8).u32(0).u32(2);
    BE data;
    data.u32(0).u8(2).u8(1).u32(14 * 2 + 8).u32(1).u32(1).raw(entries.b).u8(1).raw(busBlock(m, 5)).u8(1).u8(2)
        .zeros(32);
    ASSERT_EQ(data.b.size(), 120 + 28);
    BE normal;
    const quint32 length = 47 + 2 + 13 + 9 + 4 + quint32(data.b.size()) + 4 + 4;
    normal.raw(header(m, length, 16, 16)).raw(taskItem()).u32(quint32(data.b.size())).raw(data.b).u32(0).u16(0).u16(2);
    EXPECT_EQ(hex(normalRecord(m)), hex(normal.b));
    EXPECT_EQ(m->getInputDataSize(), 2);
    EXPECT_EQ(m->getOutputDataSize(), 2);
    // The highest station address is the master's when it is larger.
    m->setMasterAddress(9);
    const QByteArray r = normalRecord(m);
    EXPECT_EQ(quint8(r.at(r.size() - 8 - 34 - 67 + 17)), 9);
    // The incremental record leaves the areas out and their sums at 0.
    incrementalRecord(m);
    EXPECT_EQ(m->getInputDataSize(), 0);
}

TEST_F(DPMaster, CompileChecks)
{
    CDP_Master* m = master();
    m->busParams().baudRate = 5;
    errors.clear();
    EXPECT_EQ(m->compile(1), -1);
    ASSERT_EQ(errors.count(3680), 1);
    EXPECT_EQ(errors.texts(3680).first(), m->objectName() + QStringLiteral(" 不支持波特率unknown"));
    EXPECT_EQ(errors.list.first().a, 2);
    m->busParams().baudRate = 9;  // 12 Mbit/s: the GSD says so
    errors.clear();
    EXPECT_EQ(m->compile(1), 0) << (errors.list.isEmpty() ? "" : errors.list.first().text.toStdString());
    CDP_Master bare;
    errors.clear();
    EXPECT_EQ(bare.compile(1), -1);
    EXPECT_EQ(errors.texts(3673), QStringList{QStringLiteral("设备%1缺少配置信息！").arg(bare.DisplayName())});
}

TEST_F(DPMaster, FindInTheDiagnosisVariables)
{
    CDP_Master* m = master();
    m->CreateDiagnoseInfor(QString());
    auto rowOf = [m](const QString& name) { return diagRowOf(m, name); };
    FindHits hits;
    QStringList& found = hits.list;
    const uint id = m->ObjectID();
    // Page 1 of the hits is the diagnosis page.
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    ASSERT_TRUE(m->diagnoseView());
    EXPECT_TRUE(tabs.widget(1)->isAncestorOf(m->diagnoseView()));
    const QString errCount = QStringLiteral("NX776_DPM_%1_ErrCount_Local").arg(id);
    const QString error = QStringLiteral("NX776_DPM_%1_Error_Local").arg(id);
    ASSERT_GE(rowOf(errCount), 0);
    struct Row {
        QString text;
        char whole;
        char cased;
        QStringList hits;
    } rows[] = {
        {QStringLiteral("errcount"), 0, 0,
         {QStringLiteral("%1 %2|1:%3,0@%4").arg(m->DisplayName(), errCount).arg(rowOf(errCount)).arg(id)}},
        {QStringLiteral("协议故障"), 0, 0,
         {QStringLiteral("%1 %2|1:%3,6@%4").arg(m->DisplayName(), error).arg(rowOf(error)).arg(id)}},
        {errCount.toLower(), 1, 0,
         {QStringLiteral("%1 %2|1:%3,0@%4").arg(m->DisplayName(), errCount).arg(rowOf(errCount)).arg(id)}},
        {errCount.toLower(), 1, 1, {}},
        {QStringLiteral("errcount"), 0, 1, {}},
    };
    for (const Row& r : rows) {
        found.clear();
        m->find(r.text, r.whole, r.cased, false);
        EXPECT_EQ(found, r.hits) << r.text.toStdString() << int(r.whole) << int(r.cased);
    }
    m->find(QStringLiteral("协议故障"), 0, 0, false);
    EXPECT_EQ(m->findMatches().value(rowOf(error)), 6);
}
