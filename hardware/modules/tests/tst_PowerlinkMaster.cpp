// The POWERLINK master: defaults, the managing node's record and maps, the
// page "设备参数" and its spin boxes, the coupler proposals and limit, the
// catalog's I/O limits, the incremental payload, the protocol record with
// the couplers' areas and the concise configuration, the compile and the
// stream with and without a record.
#include "PowerlinkTestSupport.h"

#include <fieldbus/powerlink/PwlNodeOps.h>

#include <core/AddDeviceDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <hwcatalog/QHwCommonCFG.h>

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

using namespace vp::test;

namespace {

// Adds to the page fixture a reader for the form's spin boxes and a managing node record with one
// parameter more.
struct PLMaster : PLPages {
    // Collects the spin boxes in the form's field column from top to bottom, so index n in the
    // list is the n-th spin box on the page. A null page, or one without a form layout, gives an
    // empty list. Fields of another type are skipped, but each row must have a field widget, since
    // the item is used without a null check.
    static QList<QSpinBox*> spins(QWidget* page)
    {
        QList<QSpinBox*> list;
        auto* form = page ? qobject_cast<QFormLayout*>(page->layout()) : nullptr;
        for (int r = 0; form && r < form->rowCount(); ++r)
            if (auto* spin = qobject_cast<QSpinBox*>(form->itemAt(r, QFormLayout::FieldRole)->widget()))
                list << spin;
        return list;
    }
    // A managing node of three parameters, the last with a value that is
    // no number.
    static DeviceDescRecord threeParams()
    {
        DeviceDescRecord r = mnRecord();
        // Appended last, so the parameters of mnRecord() keep their indexes 0 and 1 and the new
        // one is at 2. The range -10 to 10 leaves room for the 7 that the page test enters.
        r.params.add() = numericParam(QStringLiteral("保留"), 4354, QStringLiteral("x1"), QStringLiteral("-10"),
                                      QStringLiteral("10"));
        return r;
    }
};

}  // namespace

TEST_F(PLMaster, DefaultsAndPlacing)
{
    // Built without a parent or a port, so the values checked here come from the constructor
    // alone.
    CPOWERLINK_Master fresh;
    EXPECT_EQ(fresh.getModuleName(), QStringLiteral("POWERLINK_Master"));
    EXPECT_EQ(fresh.getModuleAddress(), QStringLiteral("240"));
    EXPECT_EQ(fresh.getProtocolType(), 5);
    EXPECT_EQ(fresh.getModuleFileName(), QStringLiteral("NX796C.XDD"));
    EXPECT_EQ(GetCCModuleType(&fresh), 5);
    EXPECT_TRUE(fresh.adapter());
    EXPECT_FALSE(fresh.checkSourceInfo());
    uint low = 0, high = 0;
    fresh.getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 1u);
    // The couplers' range ends one below the master's own address, 240.
    EXPECT_EQ(high, 239u);
    EXPECT_TRUE(HWIsRegistered("CPOWERLINK_Master"));

    CPOWERLINK_Master* m = plMaster();
    ASSERT_TRUE(m->managingNodeRecord());
    EXPECT_EQ(m->managingNodeRecord()->key.indexAt(0), QStringLiteral("NX796C"));
    // Every parameter and sub-parameter: its value and whether it may be edited.
    const DeviceDescRecord* r = m->managingNodeRecord();
    // makeChildKey() completes the key in its argument: back starts as the sub-parameter's own
    // name and number and after the call serves as the full key for the lookups below.
    ParamKeyPath back = ParamKeyPath(QStringLiteral("后沿"), 2);
    r->params.at(1).key.makeChildKey(back);
    ParamKeyPath front = ParamKeyPath(QStringLiteral("前沿"), 1);
    r->params.at(1).key.makeChildKey(front);
    // Two parameters and the two sub-parameters of the second make four entries; the flags below
    // are held under the same keys.
    EXPECT_EQ(m->paramValues().size(), 4);
    EXPECT_EQ(m->GetParamValue(r->params.at(0).key), QStringLiteral("1000"));
    EXPECT_EQ(m->GetParamValue(back), QStringLiteral("7"));
    // An unknown key gives an empty string, not an error.
    EXPECT_EQ(m->GetParamValue(ParamKeyPath(QStringLiteral("none"), 9)), QString());
    EXPECT_EQ(m->paramFlags().size(), 4);
    EXPECT_FALSE(m->paramFlags().value(front));
    EXPECT_TRUE(m->paramFlags().value(back));
    EXPECT_EQ(m->GetInputBitSize(), 0u);
    EXPECT_EQ(m->dataOption(), 0);

    // Without its description the master is not placed.
    CPowerLinkApapter::clearRegistrations();
    // The registrations and the files both have to be gone before the next master allocates, so
    // that it finds no record. Allocation then fails, the record stays null and compile() answers
    // -1.
    removeDescriptionFiles();
    CPOWERLINK_Master bare(ethernet());
    EXPECT_FALSE(bare.AllocInOutMem());
    EXPECT_FALSE(bare.managingNodeRecord());
    EXPECT_EQ(bare.compile(1), -1);
}

TEST_F(PLMaster, TheParameterPage)
{
    // Has to come before plMaster(), because the master takes its record when it is placed.
    CPowerLinkApapter::registerDescription(threeParams());
    CPOWERLINK_Master* m = plMaster();
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    EXPECT_EQ(titles.last(), QStringLiteral("设备参数"));
    const QList<QSpinBox*> fields = spins(m->paramPage());
    // One spin box for each of the three parameters; the sub-parameters of the second add none to
    // the field column.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(0)->minimum(), 600);
    EXPECT_EQ(fields.at(0)->maximum(), 50000);
    EXPECT_EQ(fields.at(0)->value(), 1000);
    EXPECT_EQ(fields.at(0)->maximumWidth(), 150);
    EXPECT_EQ(fields.at(0)->toolTip(), QStringLiteral("600~50000"));
    // A value that is no decimal number shows 0.
    EXPECT_EQ(fields.at(2)->value(), 0);
    auto* form = qobject_cast<QFormLayout*>(m->paramPage()->layout());
    EXPECT_EQ(qobject_cast<QLabel*>(form->itemAt(1, QFormLayout::LabelRole)->widget())->text(),
              QStringLiteral("同步窗口"));
    saveScreenshot(&tabs, QStringLiteral("powerlink_master_params"));

    // The third spin box stores under the third parameter's key only.
    const ParamValueMap before = m->paramValues();
    // The compile clears the need to compile, so the flag seen after the edit can only come from
    // the edit.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    // Going from 0 to 7 is a real change within the range, so Qt emits the signal that stores the
    // value. Setting the value already shown would emit nothing.
    fields.at(2)->setValue(7);
    const ParamKeyPath third = m->managingNodeRecord()->params.at(2).key;
    EXPECT_EQ(m->GetParamValue(third), QStringLiteral("7"));
    // Compares every other key with the copy taken before the edit, which would show a value
    // stored under the wrong parameter.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!(it.key() == third)) {
            EXPECT_EQ(m->paramValues().value(it.key()), it.value()) << it.key().nameAt(0).toStdString();
        }
    }
    EXPECT_TRUE(m->NeedCompile());
    // A call that no spin box sent changes nothing.
    m->onParamChanged(QStringLiteral("99"));
    EXPECT_EQ(m->GetParamValue(third), QStringLiteral("7"));
    // Read-only while editing is not allowed.
    win->editAllowed = false;
    // The edit permission is applied when the page is built, so the module is opened again in a
    // second tab widget; paramPage() then gives the new page.
    QTabWidget locked;
    ASSERT_TRUE(m->onOpenModule(&locked));
    EXPECT_FALSE(spins(m->paramPage()).at(0)->isEnabled());

    // Without a record the page is refused.
    CPOWERLINK_Master bare;
    // The answer has to be scripted before the call that raises the message.
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    QTabWidget none;
    EXPECT_FALSE(bare.onOpenModule(&none));
}

TEST_F(PLMaster, ProposalsAndTheCouplerLimit)
{
    CPOWERLINK_Master* m = plMaster();
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("1"));
    for (const char* address : {"1", "2", "4"})
        (new CModule(m))->setModuleAddress(QString::fromLatin1(address));
    // The proposal is the lowest free address: with 1, 2 and 4 taken it is 3, not 5.
    EXPECT_EQ(m->getIPAddress(), QStringLiteral("3"));
    // Fills 3 and 5 to 239. With 4 taken above, the whole range 1 to 239 is used and the proposal
    // is an empty string.
    for (int a = 3; a <= 239; ++a)
        if (a != 4)
            (new CModule(m))->setModuleAddress(QString::number(a));
    EXPECT_EQ(m->getIPAddress(), QString());
    // 128 couplers and more: refused with a warning.
    ui.expectMessage(QStringLiteral("已达到最大设备数量128个，不允许添加设备！"), vp::ui::Ok);
    QString name;
    CUnknown* parent = nullptr;
    // The master has 239 children by now, well over the limit. The parent is set even though the
    // call is refused.
    EXPECT_FALSE(m->addSubObject(name, parent));
    EXPECT_EQ(parent, m);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("警告"));
}

TEST_F(PLMaster, TheAddDialogOffersTheCouplers)
{
    CPOWERLINK_Master* m = plMaster();
    // 127 children are one below the limit, so the next coupler is still accepted, and the lowest
    // free address for it is 128.
    for (int a = 1; a <= 127; ++a)
        (new CModule(m))->setModuleAddress(QString::number(a));
    QStringList tops, items;
    // Scripted before addSubObject(), which opens the dialog and runs this callback while it is
    // open. The lists are captured by reference and are checked only after the call has returned.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"),
                    pickInAddDialog(QStringLiteral("NX780C"), [&](CAddObjectDialog* dialog) {
                        QAbstractItemModel* model = dialog->treeView()->model();
                        for (int r = 0; r < model->rowCount(); ++r)
                            tops << model->index(r, 0).data().toString();
                        // Reads the rows under the first group only; the check on tops proves that
                        // there is no other group.
                        for (int r = 0; r < model->rowCount(model->index(0, 0)); ++r)
                            items << model->index(r, 0, model->index(0, 0)).data().toString();
                        dialog->resize(450, 600);
                        saveScreenshot(dialog, QStringLiteral("powerlink_master_add_dialog"));
                    }));
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(m->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("NX780C"));
    EXPECT_EQ(tops, QStringList{QStringLiteral("通信接口模块")});
    EXPECT_EQ(items, QStringList{QStringLiteral("NX780C")});
    EXPECT_EQ(m->getCurDeviceAddress(), QStringLiteral("128"));
}

TEST_F(PLMaster, TheCatalogsIOLimits)
{
    CPOWERLINK_Master* m = plMaster();
    // The limit itself is allowed: 1490 passes and 1491 fails. The second row exceeds both areas
    // yet expects the input text alone, because the check stops at the input; the third row has no
    // input bytes, so the output text appears.
    const struct {
        uint in;
        uint out;
        QStringList texts;
    } rows[] = {{1490, 1490, {}},
                {1491, 1491, {QStringLiteral("超出%1输入区最大限制（1490字节），请检查！").arg(m->DisplayName())}},
                {0, 1491, {QStringLiteral("超出%1输出区最大限制（1490字节），请检查！").arg(m->DisplayName())}}};
    for (const auto& r : rows) {
        m->SetInputByteSize(r.in);
        m->SetOutputByteSize(r.out);
        // The collected errors would otherwise carry over from one row to the next.
        errors.clear();
        EXPECT_EQ(m->checkIQAddressOffset(), r.texts.isEmpty());
        EXPECT_EQ(errors.texts(3679), r.texts);
    }
    // A model without a limit in the configuration has none.
    m->init(QStringLiteral("POWERLINK_Other"));
    // Far above 1490, so passing shows that the limit belongs to the model name and not to the
    // class.
    m->SetInputByteSize(100000);
    EXPECT_TRUE(m->checkIQAddressOffset());
}

TEST_F(PLMaster, TheIncrementalPayload)
{
    CPOWERLINK_Master* m = plMaster();
    // The default values would otherwise be part of the payload.
    m->paramValues().clear();
    // Inserted in reverse on purpose: the payload follows the key order of the map and holds the
    // bare values without names or separators, so "10" and "2000" give "102000".
    m->paramValues().insert(ParamKeyPath(QStringLiteral("b"), 2), QStringLiteral("2000"));
    m->paramValues().insert(ParamKeyPath(QStringLiteral("a"), 1), QStringLiteral("10"));
    EXPECT_EQ(incrementalRecord(m), QByteArray("102000"));
}

TEST_F(PLMaster, TheProtocolRecord)
{
    CPOWERLINK_Master* m = plMaster();
    CNX780C* c1 = coupler(QStringLiteral("1"));
    CNX780C* c2 = coupler(QStringLiteral("2"));
    ASSERT_TRUE(c1 && c2);
    errors.clear();
    // The offsets and kept bytes used below are read after this compile, which produces the
    // records.
    ASSERT_EQ(m->compile(1), 0) << (errors.list.isEmpty() ? std::string() : errors.list.first().text.toStdString());
    // Each coupler: 3 BOOL and a WORD in (4 bytes), a BYTE out.
    LE entries;
    // Each entry takes 14 bytes: a lead byte, 1 for input and 2 for output, another byte, then the
    // coupler's byte offset, the position in the master's own area and the length. The positions
    // run on within a direction: inputs at 0 and 4 with 4 bytes each, outputs at 0 and 1 with 1
    // byte each.
    entries.u8(1).u8(1).u32(c1->GetInputBitOffset() / 8).u32(0).u32(4);
    entries.u8(1).u8(1).u32(c2->GetInputBitOffset() / 8).u32(4).u32(4);
    entries.u8(2).u8(1).u32(c1->GetOutputBitOffset() / 8).u32(0).u32(1);
    entries.u8(2).u8(1).u32(c2->GetOutputBitOffset() / 8).u32(1).u32(1);
    LE data;
    // The length 14 * 4 + 8 = 64 covers the four entries and the two counts before them. The 3 is
    // the length of the concise configuration that follows it.
    data.u32(0).u8(2).u8(0).u32(14 * 4 + 8).u32(2).u32(2).raw(entries.b).u16(2).u32(3).raw(QByteArray::fromHex("a1b2c3"))
        .zeros(16);
    // 64 for the counts and entries, 10 for the fields before them, 22 for the two fields around
    // the configuration and the 16 zeros, and 3 for the configuration itself: 99 bytes.
    EXPECT_EQ(data.b.size(), 64 + 10 + 22 + 3);
    LE item;
    // The length 9 is the eight letters of the task name and the closing zero, which the byte
    // array takes from the literal.
    item.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(9).raw(QByteArray("MainTask", 9));
    LE changes;
    // A count, then five bytes for each coupler: its object ID and a flag byte.
    changes.u32(2).u32(c1->ObjectID()).u8(1).u32(c2->ObjectID()).u8(1);
    // 47 bytes run from the leading 'I' through the diagnosis fields, the length field included.
    // With 24 for the task item, 4 for the data length, 99 for the data, 14 for the changes and 4
    // for the two closing fields, the master's own part is 192 bytes.
    const quint32 own = quint32(47 + item.b.size() + 4 + data.b.size() + changes.b.size() + 4);
    // The length in the header spans the couplers' records too, although the master's kept bytes
    // hold only its own part.
    const quint32 subtree = own + quint32(c1->keptDownloadBytes().size() + c2->keptDownloadBytes().size());
    LE record;
    record.u8('I').u32(subtree).u8('P').u32(m->ObjectID()).u16(200).u16(5).u16(1).u8(0).u32(240).u8(0).u32(0)
        .u32(8 * 8).u32(0).u32(2 * 8).u8(5).u32(0xFFFFFFFFu).u32(0);
    record.raw(item.b).u32(quint32(data.b.size())).raw(data.b).raw(changes.b).u16(0).u16(2);
    EXPECT_EQ(hex(m->keptDownloadBytes()), hex(record.b));
    EXPECT_EQ(m->GetInputBitOffset(), 0u);

    // Without a concise configuration the record cannot be made: 3675.
    CPowerLinkApapter::setConciseConfiguration(QByteArray());
    errors.clear();
    EXPECT_EQ(m->compile(1), 0);  // an empty configuration is one
    CPowerLinkApapter::clearRegistrations();
    // Clearing the registrations dropped the concise configuration as well, so the compile has to
    // generate one. Object 1006 is put back because without it the compile ends earlier, with a
    // message about that object.
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1006"), QStringLiteral("00"),
                                             QStringLiteral("1000"));
    // One entry of each object for each coupler; the node numbers are the addresses 1 and 2 given
    // above.
    for (int node = 1; node <= 2; ++node) {
        CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F81"),
                                                 CPowerLinkApapter::nodeIdHex(node), QStringLiteral("0"));
        CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F92"),
                                                 CPowerLinkApapter::nodeIdHex(node), QStringLiteral("0"));
    }
    // Without a coupler's node in the network the generation fails and
    // says why.
    m->adapter()->network();
    pwl::deleteNode(1, 1);
    errors.clear();
    EXPECT_EQ(m->compile(1), -1);
    // More than one 3675 may be reported, so only a minimum is required; it also guards the access
    // to the first text below.
    ASSERT_GE(errors.count(3675), 1);
    EXPECT_TRUE(errors.texts(3675).at(0).contains(QStringLiteral("无法生成POWERLINK配置(代码14): 耦合器")))
        << errors.texts(3675).join(QLatin1Char('|')).toStdString();
}

TEST_F(PLMaster, CompileNeedsARecordAndAReadyNetwork)
{
    CPOWERLINK_Master* m = plMaster();
    // The untouched station compiles, so the failures below come from what each step takes away.
    errors.clear();
    EXPECT_EQ(m->compile(1), 0);
    // The managing node's cycle object gone: -1, and what is missing is said.
    CPowerLinkApapter::clearRegistrations();
    // Set again after the clearing, so that the cycle object is the only thing left to report.
    CPowerLinkApapter::setConciseConfiguration(QByteArray::fromHex("00"));
    errors.clear();
    EXPECT_EQ(m->compile(1), -1);
    EXPECT_EQ(errors.texts(3675), QStringList{QStringLiteral("POWERLINK主站无法运行: 找不到主站对象1006")});
    // No task: the protocol base's 3671.
    registerPowerlink();
    // With everything registered again, the unknown task name is the only cause of the failure.
    m->setIECTaskName(QStringLiteral("No Task"));
    errors.clear();
    EXPECT_EQ(m->compile(1), -1);
    EXPECT_EQ(errors.count(3671), 1);
}

TEST_F(PLMaster, TheStream)
{
    CPOWERLINK_Master* m = plMaster();
    CNX780C* c = coupler(QStringLiteral("3"));
    ASSERT_TRUE(c);
    // Differs from the default 1000, so the copy can only have this value from the stream.
    m->paramValues()[m->managingNodeRecord()->params.at(0).key] = QStringLiteral("2500");
    auto* table = new ParamValueTable;
    table->addChoice(1, QStringLiteral("one"));
    m->paramTables().insert(ParamKeyPath(QStringLiteral("t"), 1), table);
    QByteArray bytes;
    // Writes the master, reads the bytes into a new master on the same port and hands the bytes
    // back as well. The copy is deleted by the test.
    auto* copy = reread<CPOWERLINK_Master>(m, ethernet(), vp::SERILIZEVERSION, &bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(streamOf(copy), bytes);
    EXPECT_EQ(copy->GetParamValue(m->managingNodeRecord()->params.at(0).key), QStringLiteral("2500"));
    EXPECT_EQ(copy->paramTables().size(), 1);
    EXPECT_EQ(copy->ChildObjects().size(), 1);
    delete copy;

    // Without its description the master writes the same fields (an empty
    // key) and its couplers, and reads them back: the stream stays whole.
    const QByteArray withRecord = bytes;
    CPowerLinkApapter::clearRegistrations();
    removeDescriptionFiles();
    CPOWERLINK_Master alone(ethernet());
    (new CNX780C(&alone))->setModuleAddress(QStringLiteral("5"));
    alone.paramValues().insert(ParamKeyPath(QStringLiteral("v"), 1), QStringLiteral("1"));
    QByteArray plain;
    {
        QDataStream s(&plain, QIODevice::WriteOnly);
        vp::prepareStream(s);
        // Without a record save() returns -1 although it has written everything, and load() does
        // the same. The return value therefore says nothing about the stream; its status and
        // position do.
        EXPECT_EQ(alone.save(s), -1);
    }
    CPOWERLINK_Master back(ethernet());
    QDataStream in(plain);
    vp::prepareStream(in);
    EXPECT_EQ(back.load(in), -1);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // Reading has to consume exactly what was written, or whatever follows in a larger stream
    // would be read from the wrong place.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.ChildObjects().size(), 1);
    EXPECT_EQ(back.paramValues().size(), 1);
    // Cut streams never read whole.
    for (int cut : {1, 10, withRecord.size() / 2, withRecord.size() - 1}) {
        // A fresh master for each cut, so nothing remains from the one before. Even one missing
        // byte at the end has to show in the stream's status, which keeps its first error until it
        // is reset.
        CPOWERLINK_Master part(ethernet());
        QDataStream s(withRecord.left(cut));
        vp::prepareStream(s);
        part.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << cut;
    }
}
