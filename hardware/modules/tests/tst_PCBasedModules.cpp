// PC-based I/O modules from their ".AHC" descriptions: parameter items,
// channel layout, areas, the module record, the project stream, the model
// classes and the pages with their search (the channel page online runs in
// the hardware work window, workbench_workwin_tests).
#include "PCBasedTestSupport.h"

#include <core/CProcotol.h>
#include <core/HWFactory.h>
#include <core/PLCChannel.h>
#include <modules/CNRModule.h>
#include <modules/PCBasedModels.h>

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/ParamRecords.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <common/UiHost.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/COptionsInfo.h>

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace vp::test;

namespace {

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

// All four defaults are 1, so any other value seen in a test was put there by the version rule.
// The third parameter is a BYTE and the others are WORDs; the ids are not in ascending order, so
// the items are matched by position.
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

// Inputs BYTE, LREAL, BOOL (16 bytes): the LREAL is aligned to 4 bytes.
const char* const kWide = R"([Module]
Name=TST-WIDE
Id=906
Class=ModuleClass
InputSize=16
OutputSize=0
DiagnosisSize=0
Channel1=Section=B,Name=B,Comment=byte
Channel2=Section=L,Name=L,Comment=lreal
Channel3=Section=X,Name=X,Comment=bool

[Channel.B]
Id=1
AdrType=I
Type=BYTE
Class=A

[Channel.L]
Id=2
AdrType=I
Type=LREAL
Class=A

[Channel.X]
Id=3
AdrType=I
Type=BOOL
Class=D
)";

// Two WORD inputs, the first of the channel code 1087.
const char* const kSpecial = R"([Module]
Name=TST-SPECIAL
Id=907
Class=ModuleClass
InputSize=4
OutputSize=0
DiagnosisSize=0
Channel1=Section=S,Name=S,Comment=special
Channel2=Section=N,Name=N,Comment=plain

[Channel.S]
Id=1087
AdrType=I
Type=WORD
Class=A

[Channel.N]
Id=5
AdrType=I
Type=WORD
Class=A
)";

// A WORD above the signed range, a negative INT and a text of 16 bytes.
const char* const kValues = R"([Module]
Name=TST-VALUES
Id=908
Class=ModuleClass
InputSize=0
OutputSize=0
DiagnosisSize=0
Param1=Name=Big,Section=Big
Param2=Name=Neg,Section=Neg
Param3=Name=Tag,Section=Tag

[Parameter.Big]
Id=1
Type=WORD
Class=Simple
Min=0
Max=65535
Default=40000

[Parameter.Neg]
Id=2
Type=INT
Class=Simple
Min=-32768
Max=32767
Default=-100

[Parameter.Tag]
Id=3
Type=CHAR
Class=String
Length=16
Default=MODULE
)";

// Reads an item's little-endian bytes as a number. A null item, missing data or a length other
// than 1, 2 or 4 gives -1, which looks the same as a stored -1. Two bytes are sign-extended: a
// WORD of 40000 comes back as -25536, so callers that expect an unsigned value mask it with
// 0xFFFF.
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

// Fixture that adds this file's five descriptions to those of PCBasedStation. Tests also use
// models that are not written here, such as TST-LAYOUT, BQ-966 and BQ-978.
struct PCBased : PCBasedStation {
    void SetUp() override
    {
        // The descriptions have to be in place before a test body runs, because the modules are
        // created there by model name.
        PCBasedStation::SetUp();
        writeAhc(QStringLiteral("TST-IN4.AHC"), kInputOnly);
        writeAhc(QStringLiteral("QervTCP_Master.AHC"), kQerv);
        writeAhc(QStringLiteral("TST-WIDE.AHC"), kWide);
        writeAhc(QStringLiteral("TST-SPECIAL.AHC"), kSpecial);
        writeAhc(QStringLiteral("TST-VALUES.AHC"), kValues);
    }
    // The rows of the device information page: "label=value".
    static QStringList deviceRows(CNRModule* m)
    {
        // An absent form gives an empty list, and a cell that is not a QLabel gives an empty text,
        // so the row is still listed. It relies on each form row having an item in both the label
        // and the field role.
        QStringList rows;
        QFormLayout* form = m->deviceInfoForm();
        for (int r = 0; form && r < form->rowCount(); ++r) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
            auto* value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
            rows << (label ? label->text() : QString()) + QLatin1Char('=') + (value ? value->text() : QString());
        }
        return rows;
    }
};

}  // namespace

// The expected positions are relative to wherever the allocator placed the module, so the test
// does not depend on the areas starting at 0.
TEST_F(PCBased, ChannelsAreLaidOutByTypeAndAlignment)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    ASSERT_TRUE(m->moduleInfo());
    ASSERT_EQ(m->channels().size(), 6);
    // An offset of -1 means the area was not placed. It is ruled out first because the addresses
    // below are computed from the offset.
    ASSERT_NE(m->inputBitOffset(), -1);
    ASSERT_NE(m->outputBitOffset(), -1);
    // Inputs end with the WORD at bits 16 to 31, which makes 32 bits. Outputs end with the DWORD
    // at bits 32 to 63: the two BYTEs fill only 16 bits, but the DWORD starts at the next multiple
    // of 32.
    EXPECT_EQ(m->inputBitSize(), 32);
    EXPECT_EQ(m->outputBitSize(), 64);
    const int in = m->inputBitOffset(), out = m->outputBitOffset();
    struct Row { quint16 no; int bit; QString address; };
    // Addresses count in bytes whatever the type: the WORD at bit 16 of the inputs is %IW of the
    // start byte plus 2, not plus 1.
    const int i8 = in / 8, o8 = out / 8;
    // BOOL, BOOL, WORD from bit 0 at 0, 1, 16; BYTE at 0, BYTE at 8, DWORD at 32.
    const Row rows[] = {{1, in + 0, QStringLiteral("%IX%1.0").arg(i8)},
                        {2, in + 1, QStringLiteral("%IX%1.1").arg(i8)},
                        {3, in + 16, QStringLiteral("%IW%1").arg(i8 + 2)},
                        {4, out + 0, QStringLiteral("%QB%1").arg(o8)},
                        {5, out + 8, QStringLiteral("%QB%1").arg(o8 + 1)},
                        {6, out + 32, QStringLiteral("%QD%1").arg(o8 + 4)}};
    for (const Row& r : rows) {
        // Channels are looked up by their number, which starts at 1. QMap-style value() gives null
        // for a missing number, hence the assert before the pointer is used.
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
    // A reference to the module's own list, not a copy. Other tests use the same access to change
    // an item in place.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(m->getParamItemCount(), 3);
    // The enumeration's default is its second option, value 5.
    EXPECT_EQ(items[0]->ParamId, 1u);
    EXPECT_EQ(items[0]->ItemNo, 1);
    EXPECT_EQ(items[0]->ValueLength, 1u);
    EXPECT_EQ(itemValue(items[0]), 5);
    // A text of 4 bytes holds its default, zero-padded.
    EXPECT_EQ(items[1]->ValueLength, 4u);
    // The explicit length of 4 keeps the two zero bytes; built from a plain C string, the expected
    // array would end after "AB".
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(items[1]->Value), 4), QByteArray("AB\0\0", 4));
    // A text of length 0: no data, but counted.
    EXPECT_EQ(items[2]->ParamId, 3u);
    EXPECT_EQ(items[2]->ItemNo, 3);
    EXPECT_EQ(items[2]->ValueLength, 0u);
    EXPECT_EQ(items[2]->Value, nullptr);
}

// Versions 0 and 3 leave the described defaults of 1 alone, while 2 and 4 replace all four.
// Version 3 between them shows that the rule goes by particular versions and not by a minimum.
TEST_F(PCBased, QervTcpMasterDefaultsFollowTheApplicationVersion)
{
    struct Row { quint8 version; qint32 values[4]; };
    // The values stand in item order, the order of Param1 to Param4 in the description. Under
    // version 2, for example, parameter A reads 50 and the BYTE parameter C reads 0.
    const Row rows[] = {{0, {1, 1, 1, 1}}, {2, {50, 30, 0, 50}}, {3, {1, 1, 1, 1}}, {4, {10, 20, 0, 100}}};
    for (const Row& r : rows) {
        // Set before the module is created, because the items receive their defaults during
        // creation. A fresh module per row keeps one version's values out of the next.
        CAppGlobalFunc::SetAppVersion(r.version);
        CNRModule* m = module(QStringLiteral("QervTCP_Master"));
        ASSERT_EQ(m->getParamItems().size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(itemValue(m->getParamItems()[i]), r.values[i]) << "version " << int(r.version) << " item " << i;
    }
}

// Builds the expected record by hand, field by field in little-endian order, and compares it in
// hex so that a mismatch shows the differing byte.
TEST_F(PCBased, InputOnlyModuleAndItsRecordByteExact)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    m->setModuleAddress(QStringLiteral("3"));
    EXPECT_EQ(m->inputBitSize(), 32);
    // Without outputs the offset is -1 and the size 0. The record carries the same pair as
    // 0xFFFFFFFF and 0, directly after the input offset and size.
    EXPECT_EQ(m->outputBitOffset(), -1);
    EXPECT_EQ(m->outputBitSize(), 0);
    const quint32 in = quint32(m->inputBitOffset());
    const CPLCChannel* c = m->channels().value(1);
    ASSERT_TRUE(c);

    // The incremental record goes to the container's device information.
    ASSERT_EQ(m->CreateDownLoadData(0, false), 0);
    // The container files the record under the module's object id; a missing entry gives null, so
    // it is checked before its data is read.
    ASSERT_TRUE(hw->currentDevInfos().value(m->ObjectID()));
    const QByteArray got = hw->currentDevInfos().value(m->ObjectID())->data;
    LE e;
    // The length after 'I' covers the whole record, including the 'I' and the length itself. The
    // parts add up as 47 bytes of header, 17 of items, 21 of data part, 4 of trailer and 19 for
    // the channel: 108.
    e.u8('I').u32(108).u8('M').u32(904).u16(0xFFFF).u16(23).u16(0xFFFF).u8(0).u32(0xFFFFFFFF).u8(0);
    e.u32(in).u32(32).u32(0xFFFFFFFF).u32(0).u8(5).u32(0xFFFFFFFF).u32(0);
    // One item: the count 1, then the parameter's Id 7, its item number 1, a zero byte, the type
    // code, the length 2 and the default 300. That is 17 bytes, the number that opens the next
    // part.
    e.u16(1).u32(7).u16(1).u8(0).u16(quint16(HWGetEnumValueOfType(QStringLiteral("WORD")))).u32(2).u16(300);
    e.u32(17).u32(0).u32(0).u8(3).zeros(8);
    e.u16(1).u16(0);
    // The channel entry: Id 4 from the description, channel number 1, the type code and the
    // channel's bit offset, which equals the module's input offset because it is the first and
    // sole channel.
    e.u8('C').u32(4).u16(1).u32(1).u16(quint16(HWGetEnumValueOfType(QStringLiteral("DWORD")))).u32(in).u16(0);
    ASSERT_EQ(e.b.size(), 108);
    EXPECT_EQ(got.toHex(), e.b.toHex());

    // The normal record keeps the change entries and its subtree length.
    ASSERT_EQ(m->CreateDownLoadData(1, true), 0);
    // The normal record is kept in the module itself, unlike the incremental one, which was read
    // from the container.
    const QByteArray kept = m->keptDownloadBytes();
    ASSERT_EQ(kept.size(), 112);
    // Header, items and data part (85 bytes), the change entries (none),
    // then the trailer and the channel entries as in the incremental record.
    EXPECT_EQ(kept.mid(0, 85).toHex(), got.mid(0, 85).replace(1, 4, LE().u32(112).b).toHex());
    // Four zero bytes stand for the empty list of change entries. They account for the whole
    // difference between 108 and 112 and push the trailer from byte 85 to byte 89.
    EXPECT_EQ(kept.mid(85, 4), QByteArray(4, '\0'));
    EXPECT_EQ(kept.mid(89).toHex(), got.mid(85).toHex());
}

TEST_F(PCBased, ARecordThatComesOutWithAnotherLengthFailsTheNode)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    // An item that claims bytes it does not have: counted one way, written
    // another.
    _tagCCParam* item = m->getParamItems()[0];
    // The order matters: the data is dropped first and the length of 6 set afterwards, so the item
    // keeps a length with no bytes behind it.
    item->clearValue();
    item->ValueLength = 6;
    EXPECT_EQ(m->CreateDownLoadData(1, true), -1);
    // A failed run must not leave a partial record behind, since a caller could take leftover
    // bytes for a valid result.
    EXPECT_TRUE(m->keptDownloadBytes().isEmpty());
    EXPECT_EQ(m->CreateDownLoadData(0, false), -1);
    // The failed module is also absent from the container's device information, so the incremental
    // path hands nothing on.
    EXPECT_FALSE(hw->currentDevInfos().value(m->ObjectID()));
}

// The stream is loaded into a bare CNRModule without a model name, so whatever the copy shows can
// have come only from the bytes.
TEST_F(PCBased, StreamRoundTripAndDamagedStreams)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    // A character outside Latin-1 shows that texts survive the stream as Unicode.
    m->channels().value(2)->comment = QStringLiteral("泵");
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        ASSERT_EQ(m->save(s), 0);
    }
    // Item values are compared through itemValue: the 4-byte text is compared as one 32-bit
    // number, and the item without data gives -1 on both sides. Channels are compared by number, 1
    // to 6.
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
        // Saving the copy must give the same number of bytes, so no field is lost or added on the
        // way through load.
        EXPECT_EQ(again.size(), bytes.size());
    }
    // Cut anywhere after the node fields, the stream is refused.
    for (int cut : {bytes.size() - 1, bytes.size() - 17, bytes.size() / 2}) {
        CNRModule copy;
        // The last 16 bytes hold the two areas. Cutting 1 byte damages the final size, cutting 17
        // removes both areas and one byte before them, and half the length ends further in.
        QByteArray part = bytes.left(cut);
        QDataStream s(part);
        copy.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << cut;
    }
}

// Walks the product's list of classes, so a class added to that list is checked here without a
// change to the test, provided its name follows the pattern below.
TEST_F(PCBased, ModelClassesNameTheirDescription)
{
    for (const QByteArray& className : HWPCBasedIOClassNames()) {
        std::unique_ptr<QObject> object(HWCreateObject(className, nullptr));
        auto* m = qobject_cast<CNRModule*>(object.get());
        ASSERT_TRUE(m) << className.constData();
        // The model name is derived from the class name: mid(1) drops the leading C, then the
        // character at index 2 becomes a hyphen. CBQ_978 gives BQ_978 and then BQ-978. A class
        // whose prefix is not two letters long would not fit this rule.
        QString model = QString::fromLatin1(className.mid(1));
        model.replace(2, 1, QLatin1Char('-'));
        EXPECT_EQ(m->getModuleName(), model);
        EXPECT_EQ(m->getModuleFileName(), model + QStringLiteral(".AHC"));
        EXPECT_EQ(m->getModuleCategory(), CModule::Device);
        // The object was only constructed, with no init or look-up call here, so the description
        // must have been found by the constructor. The pointer is dereferenced below.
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
    // Takes 8 bytes of the input area before the module exists. In the other order the module
    // would get the start of the area and the addresses below would not show that the offset is
    // applied.
    block.ulSize = 8;
    ASSERT_EQ(hw->AllocOffset(0, 0, &block, 1), 0);
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    // The offset is in bits: 8 bytes are 64 bits, shown on the page as %IB8.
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

    ASSERT_TRUE(m->deviceInfoForm());
    const QStringList rows = deviceRows(m);
    EXPECT_TRUE(rows.contains(QStringLiteral("输入地址=%IB8"))) << rows.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("输出地址=%QB%1").arg(m->outputBitOffset() / 8)));

    // The tests read the pages through their models, with column 0 for the name, 1 for the current
    // value and 2 for a text that does not follow the current value.
    auto* params = qobject_cast<QStandardItemModel*>(m->moduleParamView()->model());
    ASSERT_TRUE(params);
    ASSERT_EQ(params->rowCount(), 3);
    EXPECT_EQ(params->item(0, 0)->text(), QStringLiteral("Mode"));
    EXPECT_EQ(params->item(0, 1)->text(), QString());      // 9 is no option
    // Still "Fast" although the item now holds 9, so this column does not come from the item's
    // value.
    EXPECT_EQ(params->item(0, 2)->text(), QStringLiteral("Fast"));
    // The item holds "AB" and two zero bytes; the cell must show the text without the padding.
    EXPECT_EQ(params->item(1, 1)->text(), QStringLiteral("AB"));
    EXPECT_EQ(params->headerData(0, Qt::Horizontal).toString(), QStringLiteral("参数名称"));

    auto* tree = qobject_cast<QStandardItemModel*>(m->channelTreeView()->model());
    ASSERT_TRUE(tree);
    // The channels are the children of a single top row, so child row n belongs to channel n + 1.
    ASSERT_EQ(tree->item(0)->rowCount(), 6);
    // The WORD input lies 2 bytes into the module, which starts at byte 8.
    EXPECT_EQ(tree->item(0)->child(2, 3)->text(), QStringLiteral("%IW10"));
    // Role 257, one above Qt::UserRole, carries the channel number in the first column; row 2
    // holds channel 3.
    EXPECT_EQ(tree->item(0)->child(2, 0)->data(257).toInt(), 3);

    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("pcbased_page_%1").arg(i));
    }

    // The pointer over the parameter table: the tip of the cell under it (a
    // tip left standing, "-", means none was shown).
    tabs.show();
    // The parameter page has to be the visible one before the cell rectangle is taken, because a
    // view lays out its cells for the size it is shown at.
    tabs.setCurrentIndex(1);
    QTableView* table = m->moduleParamView();
    const QRect cellRect = table->visualRect(params->index(1, 0));
    ASSERT_TRUE(cellRect.isValid());
    // Plants the "-" tip, moves the pointer through the vp::ui wrapper and calls onEnterView
    // directly, so no real mouse event is needed. The position is given in viewport coordinates
    // and mapped to the screen.
    auto tipAt = [&](const QPoint& local) {
        QToolTip::showText(QPoint(), QStringLiteral("-"));
        vp::ui::setCursorPos(table->viewport()->mapToGlobal(local));
        m->onEnterView();
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(cellRect.center()), params->item(1, 0)->text());
    // Five pixels above the bottom edge lies below the last of the three rows, so there is no cell
    // and the planted tip stays.
    EXPECT_EQ(tipAt(QPoint(5, table->viewport()->height() - 5)), QStringLiteral("-"));
    // Tool tips are shared by the whole application; hiding this one keeps it out of later tests.
    QToolTip::hideText();
}

// The value cells and their editors read a parameter item as the catalog
// does (GetSymbolicString): a WORD of 40000 shows 40000 and opens its editor
// there, an INT of -100 shows -100. A shortened text is stored with the rest
// of its field cleared, so the module's record holds the new text alone.
TEST_F(PCBased, ParameterValuesAreReadAsTheCatalogReadsThem)
{
    CNRModule* m = module(QStringLiteral("TST-VALUES"));
    TstMainWin win;
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    auto* params = qobject_cast<QStandardItemModel*>(m->moduleParamView()->model());
    ASSERT_TRUE(params);
    ASSERT_EQ(params->rowCount(), 3);
    const struct {
        int row;
        const char* shown;
    } rows[] = {{0, "40000"}, {1, "-100"}, {2, "MODULE"}};
    for (const auto& r : rows) {
        EXPECT_EQ(params->item(r.row, 1)->text(), QLatin1String(r.shown)) << r.row;
        // Descriptions and items share the same order here, so one row number serves the table,
        // Params and the item list.
        tagCFG_PARAM& param = m->moduleInfo()->Params[r.row];
        // The cell text and the catalog's own text are both held against the same literal, so they
        // cannot drift apart together without failing.
        EXPECT_EQ(GetSymbolicString(param, *m->getParamItems().at(r.row)), QLatin1String(r.shown)) << r.row;
    }
    QAbstractItemDelegate* delegate = m->moduleParamView()->itemDelegateForColumn(1);
    ASSERT_TRUE(delegate);
    QStyleOptionViewItem option;
    // The editor has the viewport as its parent and a unique_ptr as its owner. It is declared
    // after the tabs and so destroyed before them, which takes it off the parent's child list in
    // time.
    std::unique_ptr<QWidget> spin(delegate->createEditor(m->moduleParamView()->viewport(), option, params->index(0, 1)));
    ASSERT_TRUE(qobject_cast<QSpinBox*>(spin.get()));
    // A signed 16-bit read would give -25536 here, and committing the unchanged editor would then
    // overwrite the stored value.
    EXPECT_EQ(qobject_cast<QSpinBox*>(spin.get())->value(), 40000);
    delegate->setModelData(spin.get(), params, params->index(0, 1));
    // itemValue sign-extends two bytes; the mask turns -25536 back into 40000.
    EXPECT_EQ(itemValue(m->getParamItems().at(0)) & 0xFFFF, 40000);

    std::unique_ptr<QWidget> edit(delegate->createEditor(m->moduleParamView()->viewport(), option, params->index(2, 1)));
    auto* line = qobject_cast<QLineEdit*>(edit.get());
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("AB"));
    delegate->setModelData(edit.get(), params, params->index(2, 1));
    const _tagCCParam* tag = m->getParamItems().at(2);
    // The field keeps its full 16 bytes however short the text is, because the record carries the
    // item's whole length.
    ASSERT_EQ(tag->ValueLength, 16u);
    // The tail must be zero: if just the new characters were written over "MODULE", the field
    // would read "ABDULE".
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tag->Value), 16), QByteArray("AB").leftJustified(16, '\0'));
}

// A channel's number parameter opens its editor at the value its item
// holds, and closing the editor unchanged keeps it: BQ-966's "Filter" is 10.
TEST_F(PCBased, AChannelNumberOpensAtItsValueAndAnUnchangedCommitKeepsIt)
{
    CNRModule* m = module(QStringLiteral("BQ-966"));
    TstMainWin win;
    QTabWidget tabs;
    tabs.resize(900, 500);
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    auto* tree = qobject_cast<QStandardItemModel*>(m->channelTreeView()->model());
    ASSERT_TRUE(tree && tree->item(0) && tree->item(0)->rowCount() > 0);
    // Selecting a channel fills the parameter table, so this call has to come before that table's
    // model is read. Child row 0 is channel 1, the one examined below.
    m->onChannleSelected(tree->item(0)->child(0, 0)->index());
    auto* params = qobject_cast<QStandardItemModel*>(m->channelParamView()->model());
    ASSERT_TRUE(params);
    // The row is found by the parameter's name and not fixed, so the test does not depend on the
    // order in the description. If the name is missing, -1 remains and the assert stops the test
    // before an index is used.
    int filterRow = -1;
    for (int r = 0; r < params->rowCount(); ++r)
        if (params->item(r, 0)->text() == QLatin1String("Filter"))
            filterRow = r;
    ASSERT_GE(filterRow, 0);
    EXPECT_EQ(params->item(filterRow, 1)->text(), QStringLiteral("10"));
    CPLCChannel* channel = m->channels().value(1);
    ASSERT_TRUE(channel);
    // Here role 257 of the value cell holds the index into the channel's items, not a channel
    // number as in the channel tree. It is checked against itemCount before the array is accessed.
    const int at = params->item(filterRow, 1)->data(257).toInt();
    ASSERT_LT(at, channel->itemCount);
    EXPECT_EQ(itemValue(&channel->items[at]), 10);
    QAbstractItemDelegate* delegate = m->channelParamView()->itemDelegateForColumn(1);
    ASSERT_TRUE(delegate);
    QStyleOptionViewItem option;
    const QModelIndex cellIndex = params->index(filterRow, 1);
    std::unique_ptr<QWidget> editor(delegate->createEditor(m->channelParamView()->viewport(), option, cellIndex));
    auto* spin = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 10);
    saveScreenshot(&tabs, QStringLiteral("pcbased_channel_filter_editor"));
    // Commits without touching the editor. An editor opened at some other value, such as its
    // minimum, would store that value here.
    delegate->setModelData(editor.get(), params, cellIndex);
    // Both places are checked, since the item feeds the record and the cell is what the user sees.
    EXPECT_EQ(itemValue(&channel->items[at]), 10);
    EXPECT_EQ(params->item(filterRow, 1)->text(), QStringLiteral("10"));
}

// Edits go through the tree's cells, so they take the same route as typing in the page. The steps
// build on one another: channel 1 keeps its lower-case name for the duplicate check.
TEST_F(PCBased, ChannelRenamesCaseOnlyDuplicateAndComment)
{
    CUnknown* bus = busMaster();
    ASSERT_TRUE(bus);
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"), bus);
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    auto* tree = qobject_cast<QStandardItemModel*>(m->channelTreeView()->model());
    QStandardItem* top = tree->item(0);
    const QString first = m->channels().value(1)->name;
    const QString second = m->channels().value(2)->name;

    // Only the letter case: saved, no compile needed; the point follows.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    // Clears the project's modified flag so that the 1 read after the rename can come only from
    // the rename.
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    top->child(0, 1)->setText(first.toLower());
    EXPECT_EQ(m->channels().value(1)->name, first.toLower());
    EXPECT_FALSE(m->NeedCompile());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    // The points are keyed by the upper-cased name, so a change of case leaves the key as it was.
    EXPECT_TRUE(hw->GetPhyVars()->contains(first.toUpper()));

    // A name another channel has: refused, the old name is back.
    top->child(1, 1)->setText(first);
    // Channel 1 now has its name in lower case, while the text entered is its earlier spelling.
    // The refusal therefore shows that names are compared without regard to case.
    EXPECT_EQ(m->channels().value(2)->name, second);
    EXPECT_EQ(top->child(1, 1)->text(), second);
    // A refused name must leave the compile state untouched, since nothing in the project has
    // changed.
    EXPECT_FALSE(m->NeedCompile());

    // A new name: the project needs a compile.
    top->child(1, 1)->setText(QStringLiteral("PUMP_RUN"));
    EXPECT_EQ(m->channels().value(2)->name, QStringLiteral("PUMP_RUN"));
    // The point must move with the channel: it is now found under the new name.
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("PUMP_RUN")));
    EXPECT_TRUE(m->NeedCompile());

    // A comment.
    top->child(1, 5)->setText(QStringLiteral("泵运行"));
    // Column 5 is the comment column, the same number the search reports for a hit in a comment.
    EXPECT_EQ(m->channels().value(2)->comment, QStringLiteral("泵运行"));
}

TEST_F(PCBased, FindReportsEveryHitOfAChannel)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    // The fields are set directly, past the page, because the search reads the channels and no
    // page is open.
    m->channels().value(2)->name = QStringLiteral("PUMP_A1");
    m->channels().value(2)->comment = QStringLiteral("pump a");
    Reported reported;
    // The station's hit count runs on across searches, so the difference is taken instead of the
    // total.
    const int before = b.station()->FindHitCount();
    // With 0 for both options the text may occur anywhere and in any case: "pump" is found in
    // PUMP_A1 and in "pump a".
    m->find(QStringLiteral("pump"), 0, 0, true);
    // Name and comment: the channel is reported once per hit.
    EXPECT_EQ(reported.finds.size(), 2) << reported.finds.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.station()->FindHitCount() - before, 2);
    for (const QString& text : reported.finds)
        EXPECT_EQ(text, QStringLiteral("%1 第2通道 PUMP_A1").arg(m->DisplayName()));
    // Keyed by channel number with one entry per hit: column 1 is the name and column 5 the
    // comment.
    EXPECT_EQ(m->channelHits().values(2), (QList<int>{1, 5}));
    // Exact and case-sensitive: no channel matches "pump".
    reported.finds.clear();
    // With 1 for both, the whole text must match in its exact case. PUMP_A1 fails on both counts,
    // and "pump a" is longer than "pump".
    m->find(QStringLiteral("pump"), 1, 1, true);
    EXPECT_TRUE(reported.finds.isEmpty());
}

TEST_F(PCBased, WithoutADescriptionNothingOpens)
{
    // The scripted host answers the message box, which would otherwise wait for a user. The
    // expected message is registered before the call that shows it.
    ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    CNRModule m;
    m.init(QStringLiteral("NOT-THERE"));
    m.setModuleFileName();
    // With no description there are no sizes to allocate, so the call reports failure instead of
    // placing empty areas.
    EXPECT_FALSE(m.AllocInOutMem());
    QTabWidget tabs;
    EXPECT_FALSE(m.onOpenModule(&tabs, QString(), -1));
    EXPECT_EQ(tabs.count(), 0);
    // The two failing calls together show one message, and no half-built page is left in the tabs.
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("警告"));
}

TEST_F(PCBased, AnEightByteTypeIsAlignedToFourBytes)
{
    CNRModule* m = module(QStringLiteral("TST-WIDE"));
    ASSERT_EQ(m->channels().size(), 3);
    const int in = m->inputBitOffset();
    ASSERT_NE(in, -1);
    // BYTE at 0; the LREAL at 32 (4-byte alignment, not 64), without a
    // direct address (no address form has 8 bytes); the BOOL after its 64
    // bits.
    struct Row { quint16 no; int bit; bool addressed; };
    // The LREAL takes bits 32 to 95, so the BOOL follows at 96. With 8-byte alignment they would
    // be at 64 and 128, and the BOOL would fall outside the module's 16 bytes.
    for (const Row& r : {Row{1, in + 0, true}, Row{2, in + 32, false}, Row{3, in + 96, true}}) {
        EXPECT_EQ(m->channels().value(r.no)->bitOffset, r.bit) << r.no;
        EXPECT_EQ(!m->channels().value(r.no)->address.isEmpty(), r.addressed) << r.no;
    }
}

TEST_F(PCBased, SpecialChannelsUnderApplicationVersionTwo)
{
    struct Row { quint8 version; bool special; };
    // Version 2 stands between two versions without the rule, so a test for "2 or later" would
    // fail on the row for 4.
    for (const Row& r : {Row{0, false}, Row{2, true}, Row{4, false}}) {
        // The map belongs to the station and outlives the module of a row; without clearing it,
        // the entry made under version 2 would still be there for version 4.
        b.station()->SpecialChannelMap().clear();
        // As with the parameter defaults, the version must be set before the module is created,
        // since its channels are registered then.
        CAppGlobalFunc::SetAppVersion(r.version);
        CNRModule* m = module(QStringLiteral("TST-SPECIAL"));
        const CPLCChannel* special = m->channels().value(1);
        const CPLCChannel* plain = m->channels().value(2);
        ASSERT_TRUE(special && plain);
        const QMap<QString, QString>& map = b.station()->SpecialChannelMap();
        if (r.special) {
            // The upper-cased address names the channel; its point keeps the
            // access flag clear, as an output's does.
            EXPECT_EQ(map, (QMap<QString, QString>{{special->address.toUpper(), special->name}}));
            EXPECT_FALSE(hw->GetPhyVars()->value(special->name.toUpper())->GetAccess());
        } else {
            EXPECT_TRUE(map.isEmpty()) << int(r.version);
        }
        // The second channel has an ordinary code and keeps its access flag in every row, so the
        // rule goes by the channel and not by the whole module.
        EXPECT_TRUE(hw->GetPhyVars()->value(plain->name.toUpper())->GetAccess()) << int(r.version);
    }
}

TEST_F(PCBased, AModuleWithoutOutputsShowsNotConfigured)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    ASSERT_EQ(m->outputBitOffset(), -1);
    TstMainWin win;
    QTabWidget tabs;
    tabs.resize(700, 400);
    ASSERT_TRUE(m->onOpenModule(&tabs, QString(), -1));
    const QStringList rows = deviceRows(m);
    EXPECT_TRUE(rows.contains(QStringLiteral("输入地址=%IB%1").arg(m->inputBitOffset() / 8)))
        << rows.join(QLatin1Char(' ')).toStdString();
    // An offset of -1 must be shown as a text; dividing it by 8 as for a real area would give 0
    // and show %QB0.
    EXPECT_TRUE(rows.contains(QStringLiteral("输出地址=未配置"))) << rows.join(QLatin1Char(' ')).toStdString();
    tabs.setCurrentIndex(0);
    saveScreenshot(&tabs, QStringLiteral("pcbased_page_not_configured"));

    // Not placed at all: both rows say so.
    CNRModule loose;
    // The description is looked up but AllocInOutMem is not called. The page can therefore open,
    // while both offsets are still -1.
    loose.init(QStringLiteral("TST-IN4"));
    loose.lookUpModuleInfo();
    QTabWidget other;
    ASSERT_TRUE(loose.onOpenModule(&other, QString(), -1));
    EXPECT_TRUE(deviceRows(&loose).contains(QStringLiteral("输入地址=未配置")));
    EXPECT_TRUE(deviceRows(&loose).contains(QStringLiteral("输出地址=未配置")));
}

TEST_F(PCBased, MenuOpensAndRemovesWhileEditingIsAllowed)
{
    CNRModule* m = module(QStringLiteral("TST-IN4"));
    // Collects the entries the module adds to a fresh menu. The menu's parent matters, because the
    // module takes the project tree from it.
    auto menuTexts = [&](QWidget* parent) {
        QMenu menu(parent);
        m->createContextMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        return texts;
    };
    // Without the project tree: no entries, no deletion.
    EXPECT_TRUE(menuTexts(nullptr).isEmpty());
    // Deletion goes by the main window's state, which does not exist yet, so the answer is no.
    EXPECT_FALSE(m->isCanDelete());
    // Created in mid-test on purpose: the checks above need to run without a main window.
    TstMainWin win;
    EXPECT_EQ(menuTexts(win.tree), (QStringList{QStringLiteral("打开"), QStringLiteral("移除")}));
    EXPECT_TRUE(m->isCanDelete());
    {
        QMenu menu(win.tree);
        m->createContextMenu(&menu);
        // The tree records the signals and does not act on them, so the module survives
        // "deleteModule" and can be used again below.
        for (QAction* a : menu.actions())
            a->trigger();
        EXPECT_EQ(win.tree->emitted, (QStringList{QStringLiteral("openObject"), QStringLiteral("deleteModule")}));
    }
    // When editing is not allowed, opening stays available; the removal entry goes and isCanDelete
    // agrees with it.
    win.editAllowed = false;
    EXPECT_EQ(menuTexts(win.tree), QStringList{QStringLiteral("打开")});
    EXPECT_FALSE(m->isCanDelete());
}

TEST_F(PCBased, DiagnosisVariablesAreFoundAndEveryHitLeadsToItsCell)
{
    // BQ-978 of the sample catalog: 16 inputs and a diagnosis group (in an
    // S area that has room for the catalog's diagnosis range).
    target.m_areaS = 4096;
    // Rebuilds the memory lists with the larger S area. This has to happen after the size is
    // changed and before the module is placed.
    hw->HWInitializeMemoryList();
    CNRModule* m = module(QStringLiteral("BQ-978"));
    m->CreateDiagnoseInfor();
    ASSERT_FALSE(m->getDiagVarGroupName().isEmpty());
    // The station keys its groups by the upper-cased name, so the look-up needs the same
    // conversion.
    CGlobalVarContainer* group = b.station()->GroupMap().value(m->getDiagVarGroupName().toUpper());
    ASSERT_TRUE(group);
    ASSERT_GE(group->GetVarList().size(), 2);
    m->channels().value(3)->comment = QStringLiteral("Fault lamp");

    Reported reported;
    m->find(QStringLiteral("fault"), 0, 0, true);
    // The channel's comment (page 2, view code 2, its row and the comment
    // column), then each diagnosis variable whose name holds the text (page
    // 3, view code 1, its row, the name column).
    ASSERT_FALSE(reported.hits.isEmpty());
    const Reported::Hit& channel = reported.hits.first();
    EXPECT_EQ(channel.description, QStringLiteral("%1 第3通道 %2").arg(m->DisplayName(), m->channels().value(3)->name));
    // Channel rows count from 1, so the row equals the channel number. The rows of the diagnosis
    // variables below count from 0.
    EXPECT_EQ(channel.row, 3);
    EXPECT_EQ(channel.column, 5);
    EXPECT_EQ(channel.page, 2);
    EXPECT_EQ(channel.viewCode, 2);
    EXPECT_EQ(channel.node, int(m->ObjectID()));
    int diagnosis = 0;
    // Repeats the search over the group by hand. Hits are expected in list order, and variables
    // without the text are skipped without using up a hit.
    for (int i = 0; i < group->GetVarList().size(); ++i) {
        const CBaseDB* var = group->GetVarList().at(i);
        if (!var->GetName().contains(QStringLiteral("fault"), Qt::CaseInsensitive))
            continue;
        ASSERT_LT(1 + diagnosis, reported.hits.size());
        // Index 0 is the channel's hit, so the diagnosis hits start at 1; the post-increment moves
        // on to the next one.
        const Reported::Hit& hit = reported.hits.at(1 + diagnosis++);
        EXPECT_EQ(hit.description, QStringLiteral("%1 %2").arg(m->DisplayName(), var->GetName()));
        EXPECT_EQ(hit.row, m->findVarRow(var->GetName()));
        EXPECT_EQ(hit.row, i);
        EXPECT_EQ(hit.column, 0);
        EXPECT_EQ(hit.page, 3);
        EXPECT_EQ(hit.viewCode, 1);
    }
    // Without at least one match the loop above would have checked nothing and still passed.
    EXPECT_GE(diagnosis, 1);
    // The total is exact, so an additional or repeated hit fails as well.
    EXPECT_EQ(reported.hits.size(), 1 + diagnosis);

    // The row of a text: the last variable whose name, address or comment
    // equals it in any case; -1 for none.
    const QString last = group->GetVarList().last()->GetName();
    EXPECT_EQ(m->findVarRow(last.toLower()), group->GetVarList().size() - 1);
    EXPECT_EQ(m->findVarRow(QStringLiteral("no such variable")), -1);
    CNRModule plain;
    // A module with no diagnosis group answers 0, not -1. A caller cannot take 0 as proof that the
    // variable exists.
    EXPECT_EQ(plain.findVarRow(last), 0);
}

TEST_F(PCBased, EveryDamagedStreamIsRefused)
{
    CNRModule* m = module(QStringLiteral("TST-LAYOUT"));
    // Returns the bytes a writer produces, so the same helper serves for the whole module, its
    // base part and the changed module at the end.
    auto bytesOf = [](const std::function<void(QDataStream&)>& write) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        write(s);
        return bytes;
    };
    const QByteArray whole = bytesOf([&](QDataStream& s) { m->save(s); });
    // The qualified call writes the base class's fields alone. Their size is where the module's
    // own part begins, with the 2-byte item count.
    const int base = bytesOf([&](QDataStream& s) { m->CModule::save(s); }).size();
    // An item takes 13 bytes, plus 4 and its data if it has any. For lengths 1, 4 and 0 that is 18
    // + 21 + 13 = 52, so the channel count stands 54 bytes after the base part.
    int itemBytes = 0;
    for (const _tagCCParam* item : m->getParamItems())
        itemBytes += 13 + (item->ValueLength ? 4 + int(item->ValueLength) : 0);
    const int channelCount = base + 2 + itemBytes;
    // Checks the computed position before it is patched: it must hold 6, the number of channels.
    // QDataStream writes big-endian by default.
    ASSERT_EQ(qFromBigEndian<qint16>(whole.constData() + channelCount), 6);
    // The stream ends with four 32-bit values: input offset, input size, output offset and output
    // size.
    const int areas = whole.size() - 16;

    // Loads into a fresh module each time, so nothing from an earlier attempt remains. The
    // stream's status is the only sign of refusal.
    auto refused = [](const QByteArray& bytes) {
        CNRModule copy;
        QDataStream s(bytes);
        copy.load(s);
        return s.status() != QDataStream::Ok;
    };
    // Cut anywhere: refused.
    for (int cut = 0; cut < whole.size(); ++cut)
        EXPECT_TRUE(refused(whole.left(cut))) << cut;
    // The counter-check: the undamaged bytes are accepted, so the refusals above are due to the
    // cuts.
    EXPECT_FALSE(refused(whole));

    // Overwrites as many bytes as the value has, so the total length stays the same and a refusal
    // cannot come from a short stream.
    auto patched = [&](int at, const QByteArray& value) {
        QByteArray bytes = whole;
        bytes.replace(at, value.size(), value);
        return bytes;
    };
    struct Row { const char* what; QByteArray bytes; };
    // The item rows patch the first item's length, 9 bytes into the item. An offset of -1 is legal
    // and means not placed, so the damaged offsets are -16 and -2; a size may not be negative at
    // all.
    const Row rows[] = {
        {"an item count beyond the bytes left", patched(base, QByteArray::fromHex("ffff"))},
        {"an item longer than the bytes left", patched(base + 2 + 9, QByteArray::fromHex("7fffffff"))},
        {"a negative item length", patched(base + 2 + 9, QByteArray::fromHex("ffffffff"))},
        {"a negative channel count", patched(channelCount, QByteArray::fromHex("ffff"))},
        {"a channel count beyond the bytes left", patched(channelCount, QByteArray::fromHex("7fff"))},
        {"an input offset below -1", patched(areas, QByteArray::fromHex("fffffff0"))},
        {"a negative input size", patched(areas + 4, QByteArray::fromHex("fffffff8"))},
        {"an output offset below -1", patched(areas + 8, QByteArray::fromHex("fffffffe"))},
        {"a negative output size", patched(areas + 12, QByteArray::fromHex("ffffffff"))},
    };
    for (const Row& r : rows)
        EXPECT_TRUE(refused(r.bytes)) << r.what;

    // Two channels of one number.
    m->channels().value(2)->channelNo = 1;
    // The channel is still filed under 2 in the map; just its stored number is changed. The stream
    // then holds number 1 twice, and loading must refuse it instead of letting one channel replace
    // the other.
    EXPECT_TRUE(refused(bytesOf([&](QDataStream& s) { m->save(s); })));
    m->channels().value(2)->channelNo = 2;
}
