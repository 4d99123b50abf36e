// PC-based I/O modules from their ".AHC" descriptions: parameter items,
// channel layout, areas, the module record, the project stream, the model
// classes and the pages with their search.
#include "ModuleTestSupport.h"

#include <core/HWFactory.h>
#include <core/PLCChannel.h>
#include <modules/CNRModule.h>
#include <modules/PCBasedModels.h>

#include <hwcatalog/CModCFG.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QBuffer>
#include <QDataStream>
#include <QFormLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <memory>

using namespace vp::test;

namespace {

// Inputs BOOL, BOOL, WORD (4 bytes); outputs BYTE, BYTE, DWORD (8 bytes);
// an enumeration, a text of 4 bytes and a text of length 0.
const char* const kLayout = R"([Module]
Name=TST-LAYOUT
Id=901
Class=ModuleClass
InputSize=4
OutputSize=8
DiagnosisSize=0
Param1=Name=Mode,Section=Mode
Param2=Name=Tag,Section=Tag
Param3=Name=Empty,Section=Empty
Channel1=Section=I0,Name=I0,Comment=in
Channel2=Section=I1,Name=I1,Comment=in
Channel3=Section=I2,Name=I2,Comment=in
Channel4=Section=Q0,Name=Q0,Comment=out
Channel5=Section=Q1,Name=Q1,Comment=out
Channel6=Section=Q2,Name=Q2,Comment=out

[Parameter.Mode]
Id=1
Type=BYTE
Class=Symbolic
Symbol1=Slow
Value1=3
Symbol2=Fast
Value2=5
Default=2

[Parameter.Tag]
Id=2
Type=CHAR
Class=String
Length=4
Default=AB

[Parameter.Empty]
Id=3
Type=CHAR
Class=String
Length=0
Default=

[Channel.I0]
Id=11
AdrType=I
Type=BOOL
Class=D

[Channel.I1]
Id=11
AdrType=I
Type=BOOL
Class=D

[Channel.I2]
Id=12
AdrType=I
Type=WORD
Class=A

[Channel.Q0]
Id=13
AdrType=Q
Type=BYTE
Class=A

[Channel.Q1]
Id=13
AdrType=Q
Type=BYTE
Class=A

[Channel.Q2]
Id=14
AdrType=Q
Type=DWORD
Class=A
)";

// Four input bytes, no outputs, one WORD parameter and one DWORD channel.
const char* const kInputOnly = R"([Module]
Name=TST-IN4
Id=904
Class=ModuleClass
InputSize=4
OutputSize=0
DiagnosisSize=0
Param1=Name=Cycle,Section=Cycle
Channel1=Section=C0,Name=C0,Comment=count

[Parameter.Cycle]
Id=7
Type=WORD
Class=Simple
Min=1
Max=1000
Default=300

[Channel.C0]
Id=4
AdrType=I
Type=DWORD
Class=A
)";

const char* const kQerv = R"([Module]
Name=QervTCP_Master
Id=905
Class=ModuleClass
InputSize=0
OutputSize=0
DiagnosisSize=0
Param1=Name=A,Section=A
Param2=Name=B,Section=B
Param3=Name=C,Section=C
Param4=Name=D,Section=D

[Parameter.A]
Id=10083
Type=WORD
Class=Simple
Min=0
Max=1000
Default=1

[Parameter.B]
Id=10088
Type=WORD
Class=Simple
Min=0
Max=1000
Default=1

[Parameter.C]
Id=10084
Type=BYTE
Class=Simple
Min=0
Max=100
Default=1

[Parameter.D]
Id=10089
Type=WORD
Class=Simple
Min=0
Max=1000
Default=1
)";

qint32 itemValue(const _tagCCParam* item)
{
    if (!item || !item->Value)
        return -1;
    switch (item->ValueLength) {
    case 1: return item->Value[0];
    case 2: return qFromLittleEndian<qint16>(item->Value);
    case 4: return qFromLittleEndian<qint32>(item->Value);
    default: return -1;
    }
}

struct PCBased : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        writeAhc(QStringLiteral("TST-LAYOUT.AHC"), kLayout);
        writeAhc(QStringLiteral("TST-IN4.AHC"), kInputOnly);
        writeAhc(QStringLiteral("QervTCP_Master.AHC"), kQerv);
    }
    // A module as the container's add path makes it.
    CNRModule* module(const QString& model, CUnknown* parent = nullptr)
    {
        auto* node = new CNRModule(parent);
        node->init(model);
        node->setModuleFileName();
        enter(node);
        node->AllocInOutMem();
        if (!parent)
            owned.append(node);
        return node;
    }
    QList<CNRModule*> owned;
    void TearDown() override
    {
        // Out of the id map first: the container deletes only its tree.
        for (CNRModule* node : qAsConst(owned)) {
            hw->dataContainer()->removeAModuleFromMap(node->ObjectID());
            delete node;
        }
        owned.clear();
        ModuleStation::TearDown();
    }
};

}  // namespace

TEST_F(PCBased, ChannelsAreLaidOutByTypeAndAlignment)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    ASSERT_TRUE(m->moduleInfo());
    ASSERT_EQ(m->channels().size(), 6);
    ASSERT_NE(m->inputBitOffset(), -1);
    ASSERT_NE(m->outputBitOffset(), -1);
    EXPECT_EQ(m->inputBitSize(), 32);
    EXPECT_EQ(m->outputBitSize(), 64);
    const int in = m->inputBitOffset(), out = m->outputBitOffset();
    struct Row { quint16 no; int bit; QString address; };
    const int i8 = in / 8, o8 = out / 8;
    // BOOL, BOOL, WORD from bit 0 at 0, 1, 16; BYTE at 0, BYTE at 8, DWORD at 32.
    const Row rows[] = {{1, in + 0, QStringLiteral("%IX%1.0").arg(i8)},
                        {2, in + 1, QStringLiteral("%IX%1.1").arg(i8)},
                        {3, in + 16, QStringLiteral("%IW%1").arg(i8 + 2)},
                        {4, out + 0, QStringLiteral("%QB%1").arg(o8)},
                        {5, out + 8, QStringLiteral("%QB%1").arg(o8 + 1)},
                        {6, out + 32, QStringLiteral("%QD%1").arg(o8 + 4)}};
    for (const Row& r : rows) {
        const CPLCChannel* c = m->channels().value(r.no);
        ASSERT_TRUE(c) << r.no;
        EXPECT_EQ(c->bitOffset, r.bit) << r.no;
        EXPECT_EQ(c->address, r.address) << r.no;
        // The channel variable exists under the channel's name.
        EXPECT_TRUE(hw->GetPhyVars()->contains(c->name.toUpper())) << r.no;
    }
}

TEST_F(PCBased, ParameterItemsFromTheDescription)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    QList<_tagCCParam*>& items = m->getParamItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(m->getParamItemCount(), 3);
    // The enumeration's default is its second option, value 5.
    EXPECT_EQ(items[0]->ParamId, 1u);
    EXPECT_EQ(items[0]->ItemNo, 1);
    EXPECT_EQ(items[0]->ValueLength, 1u);
    EXPECT_EQ(itemValue(items[0]), 5);
    // A text of 4 bytes holds its default, zero-padded.
    EXPECT_EQ(items[1]->ValueLength, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(items[1]->Value), 4), QByteArray("AB\0\0", 4));
    // A text of length 0: no data, but counted.
    EXPECT_EQ(items[2]->ParamId, 3u);
    EXPECT_EQ(items[2]->ItemNo, 3);
    EXPECT_EQ(items[2]->ValueLength, 0u);
    EXPECT_EQ(items[2]->Value, nullptr);
}

TEST_F(PCBased, QervTcpMasterDefaultsFollowTheApplicationVersion)
{
    struct Row { quint8 version; qint32 values[4]; };
    const Row rows[] = {{0, {1, 1, 1, 1}}, {2, {50, 30, 0, 50}}, {3, {1, 1, 1, 1}}, {4, {10, 20, 0, 100}}};
    for (const Row& r : rows) {
        CAppGlobalFunc::SetAppVersion(r.version);
        CNRModule* m = module(QStringLiteral("QervTCP_Master"));
        ASSERT_EQ(m->getParamItems().size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(itemValue(m->getParamItems()[i]), r.values[i]) << "version " << int(r.version) << " item " << i;
    }
}

TEST_F(PCBased, InputOnlyModuleAndItsRecordByteExact)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    m->setModuleAddress(QStringLiteral("3"));
    EXPECT_EQ(m->inputBitSize(), 32);
    EXPECT_EQ(m->outputBitOffset(), -1);
    EXPECT_EQ(m->outputBitSize(), 0);
    const quint32 in = quint32(m->inputBitOffset());
    const CPLCChannel* c = m->channels().value(1);
    ASSERT_TRUE(c);

    // The incremental record goes to the container's device information.
    ASSERT_EQ(m->CreateDownLoadData(0, false), 0);
    ASSERT_TRUE(hw->currentDevInfos().value(m->ObjectID()));
    const QByteArray got = hw->currentDevInfos().value(m->ObjectID())->data;
    LE e;
    e.u8('I').u32(108).u8('M').u32(904).u16(0xFFFF).u16(23).u16(0xFFFF).u8(0).u32(0xFFFFFFFF).u8(0);
    e.u32(in).u32(32).u32(0xFFFFFFFF).u32(0).u8(5).u32(0xFFFFFFFF).u32(0);
    e.u16(1).u32(7).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("WORD")))).u32(2).u16(300);
    e.u32(17).u32(0).u32(0).u8(3).zeros(8);
    e.u16(1).u16(0);
    e.u8('C').u32(4).u16(1).u32(1).u16(quint16(HWGetEnumValueOfType(QStringLiteral("DWORD")))).u32(in).u16(0);
    ASSERT_EQ(e.b.size(), 108);
    EXPECT_EQ(got.toHex(), e.b.toHex());

    // The normal record keeps the change entries and its subtree length.
    ASSERT_EQ(m->CreateDownLoadData(1, true), 0);
    const QByteArray kept = m->keptDownloadBytes();
    ASSERT_EQ(kept.size(), 112);
    // Header, items and data part (85 bytes), the change entries (none),
    // then the trailer and the channel entries as in the incremental record.
    EXPECT_EQ(kept.mid(0, 85).toHex(), got.mid(0, 85).replace(1, 4, LE().u32(112).b).toHex());
    EXPECT_EQ(kept.mid(85, 4), QByteArray(4, '\0'));
    EXPECT_EQ(kept.mid(89).toHex(), got.mid(85).toHex());
}

TEST_F(PCBased, ARecordThatComesOutWithAnotherLengthFailsTheNode)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    // An item that claims bytes it does not have: counted one way, written
    // another.
    _tagCCParam* item = m->getParamItems()[0];
    item->clearValue();
    item->ValueLength = 6;
    EXPECT_EQ(m->CreateDownLoadData(1, true), -1);
    EXPECT_TRUE(m->keptDownloadBytes().isEmpty());
    EXPECT_EQ(m->CreateDownLoadData(0, false), -1);
    EXPECT_FALSE(hw->currentDevInfos().value(m->ObjectID()));
}

TEST_F(PCBased, StreamRoundTripAndDamagedStreams)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    m->channels().value(2)->comment = QStringLiteral("泵");
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        ASSERT_EQ(m->save(s), 0);
    }
    auto compare = [&](CNRModule& copy) {
        ASSERT_EQ(copy.getParamItems().size(), m->getParamItems().size());
        for (int i = 0; i < copy.getParamItems().size(); ++i) {
            EXPECT_EQ(copy.getParamItems()[i]->ParamId, m->getParamItems()[i]->ParamId);
            EXPECT_EQ(copy.getParamItems()[i]->ValueLength, m->getParamItems()[i]->ValueLength);
            EXPECT_EQ(itemValue(copy.getParamItems()[i]), itemValue(m->getParamItems()[i]));
        }
        ASSERT_EQ(copy.channels().size(), 6);
        for (quint16 no = 1; no <= 6; ++no) {
            EXPECT_EQ(copy.channels().value(no)->name, m->channels().value(no)->name);
            EXPECT_EQ(copy.channels().value(no)->address, m->channels().value(no)->address);
            EXPECT_EQ(copy.channels().value(no)->comment, m->channels().value(no)->comment);
        }
        EXPECT_EQ(copy.inputBitOffset(), m->inputBitOffset());
        EXPECT_EQ(copy.inputBitSize(), m->inputBitSize());
        EXPECT_EQ(copy.outputBitOffset(), m->outputBitOffset());
        EXPECT_EQ(copy.outputBitSize(), m->outputBitSize());
        // Loading does not look the description up.
        EXPECT_EQ(copy.moduleInfo(), nullptr);
    };
    {
        CNRModule copy;
        QDataStream s(bytes);
        copy.load(s);
        ASSERT_EQ(s.status(), QDataStream::Ok);
        compare(copy);
        QByteArray again;
        QDataStream w(&again, QIODevice::WriteOnly);
        copy.save(w);
        EXPECT_EQ(again.size(), bytes.size());
    }
    // Cut anywhere after the node fields, the stream is refused.
    for (int cut : {bytes.size() - 1, bytes.size() - 17, bytes.size() / 2}) {
        CNRModule copy;
        QByteArray part = bytes.left(cut);
        QDataStream s(part);
        copy.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << cut;
    }
}

TEST_F(PCBased, ModelClassesNameTheirDescription)
{
    for (const QByteArray& className : HWPCBasedIOClassNames()) {
        std::unique_ptr<QObject> object(HWCreateObject(className, nullptr));
        auto* m = qobject_cast<CNRModule*>(object.get());
        ASSERT_TRUE(m) << className.constData();
        QString model = QString::fromLatin1(className.mid(1));
        model.replace(2, 1, QLatin1Char('-'));
        EXPECT_EQ(m->getModuleName(), model);
        EXPECT_EQ(m->getModuleFileName(), model + QStringLiteral(".AHC"));
        EXPECT_EQ(m->getModuleCategory(), CModule::Device);
        ASSERT_TRUE(m->moduleInfo()) << className.constData();
        // The area sizes are known before AllocInOutMem.
        EXPECT_EQ(m->inputBitSize(), m->moduleInfo()->InputSize * 8) << className.constData();
        EXPECT_EQ(m->outputBitSize(), m->moduleInfo()->OutputSize * 8) << className.constData();
    }
}

TEST_F(PCBased, PagesShowAreasParametersAndChannels)
{
    // Another block first: the module's inputs start at byte 8.
    tagOffsetMemoryInfo block;
    block.ulSize = 8;
    ASSERT_EQ(hw->AllocOffset(0, 0, &block, 1), 0);
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    ASSERT_EQ(m->inputBitOffset(), 64);
    // An enumeration value that none of its options has.
    m->getParamItems()[0]->Value[0] = 9;

    TstMainWin win;
    QTabWidget tabs;
    tabs.resize(900, 500);
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    ASSERT_GE(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("设备信息"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("模块参数"));
    EXPECT_EQ(tabs.tabText(2), QStringLiteral("通道参数信息"));

    QFormLayout* form = m->deviceInfoForm();
    ASSERT_TRUE(form);
    QStringList rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        auto* value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
        rows << (label ? label->text() : QString()) + QLatin1Char('=') + (value ? value->text() : QString());
    }
    EXPECT_TRUE(rows.contains(QStringLiteral("输入地址=%IB8"))) << rows.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("输出地址=%QB%1").arg(m->outputBitOffset() / 8)));

    auto* params = qobject_cast<QStandardItemModel*>(m->moduleParamView()->model());
    ASSERT_TRUE(params);
    ASSERT_EQ(params->rowCount(), 3);
    EXPECT_EQ(params->item(0, 0)->text(), QStringLiteral("Mode"));
    EXPECT_EQ(params->item(0, 1)->text(), QString());      // 9 is no option
    EXPECT_EQ(params->item(0, 2)->text(), QStringLiteral("Fast"));
    EXPECT_EQ(params->item(1, 1)->text(), QStringLiteral("AB"));
    EXPECT_EQ(params->headerData(0, Qt::Horizontal).toString(), QStringLiteral("参数名称"));

    auto* tree = qobject_cast<QStandardItemModel*>(m->channelTreeView()->model());
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->item(0)->rowCount(), 6);
    EXPECT_EQ(tree->item(0)->child(2, 3)->text(), QStringLiteral("%IW10"));
    EXPECT_EQ(tree->item(0)->child(2, 0)->data(257).toInt(), 3);

    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("pcbased_page_%1").arg(i));
    }
}

TEST_F(PCBased, ChannelRenamesCaseOnlyDuplicateAndComment)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    auto* tree = qobject_cast<QStandardItemModel*>(m->channelTreeView()->model());
    QStandardItem* top = tree->item(0);
    const QString first = m->channels().value(1)->name;
    const QString second = m->channels().value(2)->name;

    // Only the letter case: saved, no compile needed; the point follows.
    m->setNeedCompile(false);
    top->child(0, 1)->setText(first.toLower());
    EXPECT_EQ(m->channels().value(1)->name, first.toLower());
    EXPECT_FALSE(m->NeedCompile());
    EXPECT_TRUE(hw->GetPhyVars()->contains(first.toUpper()));

    // A name another channel has: refused, the old name is back.
    top->child(1, 1)->setText(first);
    EXPECT_EQ(m->channels().value(2)->name, second);
    EXPECT_EQ(top->child(1, 1)->text(), second);
    EXPECT_FALSE(m->NeedCompile());

    // A new name: the project needs a compile.
    top->child(1, 1)->setText(QStringLiteral("PUMP_RUN"));
    EXPECT_EQ(m->channels().value(2)->name, QStringLiteral("PUMP_RUN"));
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("PUMP_RUN")));
    EXPECT_TRUE(m->NeedCompile());

    // A comment.
    top->child(1, 5)->setText(QStringLiteral("泵运行"));
    EXPECT_EQ(m->channels().value(2)->comment, QStringLiteral("泵运行"));
}

TEST_F(PCBased, FindReportsEveryHitOfAChannel)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    m->channels().value(2)->name = QStringLiteral("PUMP_A1");
    m->channels().value(2)->comment = QStringLiteral("pump a");
    Reported reported;
    const int before = b.station()->FindHitCount();
    m->find(QStringLiteral("pump"), 0, 0, true);
    // Name and comment: the channel is reported once per hit.
    EXPECT_EQ(reported.finds.size(), 2) << reported.finds.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.station()->FindHitCount() - before, 2);
    for (const QString& text : reported.finds)
        EXPECT_EQ(text, QStringLiteral("%1 第2通道 PUMP_A1").arg(m->DisplayName()));
    EXPECT_EQ(m->channelHits().values(2), (QList<int>{1, 5}));
    // Exact and case-sensitive: no channel matches "pump".
    reported.finds.clear();
    m->find(QStringLiteral("pump"), 1, 1, true);
    EXPECT_TRUE(reported.finds.isEmpty());
}

TEST_F(PCBased, WithoutADescriptionNothingOpens)
{
    ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    CNRModule m;
    m.init(QStringLiteral("NOT-THERE"));
    m.setModuleFileName();
    EXPECT_FALSE(m.AllocInOutMem());
    QTabWidget tabs;
    EXPECT_FALSE(m.onOpenModule(&tabs, QString(), -1));
    EXPECT_EQ(tabs.count(), 0);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("警告"));
}
