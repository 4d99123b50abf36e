// DP slaves with selectable sub-modules: the sub-module record, adding and
// deleting sub-modules within the GSD limits and the I/O memory, the
// channels made from the configuration entries, the communication modules'
// bit areas, other makers' slaves, and the sub-module property dialog.
#include "DPTestSupport.h"
#include "TypedInput.h"

#include <modules/DPSubModuleDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

using namespace vp::test;

namespace {

// Exercises the slots of modular DP slaves: adding, deleting, numbering, I/O offsets, channels and
// the property dialog. A test writes a GSD file with modular() or takes a ready slave, opens its
// window, and then works through add() and selectAdded(), which pick rows in the two trees and
// call the slave's handlers. Results are read back from the sub-module list, the added tree and
// the channels, which have to agree. The window has to be open first, because the selections live
// in its trees. The fixture owns the tab widgets that open() returns.
struct DPSubModules : DPStation {
    ScriptedUiHost ui;
    // A pointer, so that the window can be made after the base set-up and deleted before the base
    // tear-down.
    TstMainWin* win = nullptr;
    void SetUp() override
    {
        DPStation::SetUp();
        win = new TstMainWin;
    }
    void TearDown() override
    {
        // Runs before the station is taken down, the reverse of the order in SetUp().
        delete win;
        DPStation::TearDown();
    }
    // A modular test slave: its GSD modules "name id" and no initial slots.
    CMoudelOption* modular(const QString& model, const QStringList& modules, const QString& features, QString address = "2")
    {
        QString body;
        for (int i = 0; i < modules.size(); ++i) {
            // An entry is "name|identifier bytes", with an optional third part for further lines
            // inside the module.
            const QStringList parts = modules.at(i).split(QLatin1Char('|'));
            // The two-argument arg() fills %1 and %2 together; the next calls fill %3 with the
            // module number, counted from 1, and %4 with the extra lines or nothing.
            body += QStringLiteral("Module=\"%1\" %2\n%3\n%4EndModule\n")
                        .arg(parts.at(0), parts.at(1))
                        .arg(i + 1)
                        .arg(parts.size() > 2 ? parts.at(2) + QLatin1Char('\n') : QString());
        }
        // The file has to be on disk before the slave of this model is created.
        writeGsd(model + QStringLiteral(".GSD"), slaveGsd(model, 0x700, body, {}, features));
        return slave<CMoudelOption>("CMoudelOption", address, model);
    }
    // Picks a GSD module in the available tree and presses ">>".
    void add(CMoudelOption* m, const QString& name, const QString& beforeRow = QString())
    {
        QTreeView* tree = m->optionalTree();
        ASSERT_TRUE(tree);
        // Module names can sit below group nodes, hence the recursive search. The match is exact
        // and stops at the first hit, so "IN 1" does not find "IN 1 WORD".
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT leaves just this helper; the test itself goes on, and its later
        // comparisons will fail as well.
        ASSERT_FALSE(hits.isEmpty()) << name.toStdString();
        tree->setCurrentIndex(hits.first());
        // The row selected in the added tree decides where the new module goes. An empty name
        // clears the selection left by an earlier step, so the module is appended.
        selectAdded(m, beforeRow);
        m->onAddSubModule();
    }
    void selectAdded(CMoudelOption* m, const QString& row)
    {
        QTreeView* tree = m->addedTree();
        if (row.isEmpty()) {
            tree->setCurrentIndex(QModelIndex());
            return;
        }
        // The added modules are the children of the single top node, so the search starts at its
        // first child.
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0, tree->model()->index(0, 0)),
                                                          Qt::DisplayRole, row, 1, Qt::MatchExactly);
        ASSERT_FALSE(hits.isEmpty()) << row.toStdString();
        tree->setCurrentIndex(hits.first());
    }
    // Reads the slave's own list, while addedRows() reads the tree; comparing both shows that data
    // and view stay in step.
    static QStringList names(CDPModule* m)
    {
        QStringList n;
        for (const QDPModule* sub : m->subModules())
            n << sub->name();
        return n;
    }
    static QStringList addedRows(CDPModule* m)
    {
        QStringList rows;
        QAbstractItemModel* model = m->addedTree()->model();
        const QModelIndex root = model->index(0, 0);
        for (int r = 0; r < model->rowCount(root); ++r)
            rows << model->index(r, 0, root).data().toString();
        return rows;
    }
    QTabWidget* open(CDPModule* m)
    {
        // On the heap, because the widget is used after this function returns; the list opened
        // takes care of deleting it.
        auto* tabs = new QTabWidget;
        tabs->resize(900, 600);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(m->onOpenModule(tabs));
        opened.append(tabs);
        return tabs;
    }
    // Google Test destroys the fixture after TearDown(), so the main window is already gone when
    // the tabs are deleted.
    ~DPSubModules() override { qDeleteAll(opened); }
    QList<QTabWidget*> opened;
};

// Leaves room for one 4-byte module in each direction. Modular_Station=0 is what keeps
// Max_Module=2 from being applied.
const QString kLimits = QStringLiteral("Modular_Station=0\nMax_Module=2\nMax_Input_Len=4\nMax_Output_Len=4\n"
                                       "Max_Diag_Data_Len=8\nSlave_Family=3@IO\n");

}  // namespace

// Covers the record alone, without a slave: its byte buffers, the values taken from a decoded GSD
// entry, and its stream format in the current version and in version 51.
TEST_F(DPSubModules, TheSubModuleRecord)
{
    QDPModule sub;
    // 37 is the type a new record has in both directions until an entry sets one.
    EXPECT_EQ(sub.m_iInputDataType, 37);
    EXPECT_EQ(sub.m_iOutputDataType, 37);
    EXPECT_EQ(sub.m_iId, 0);
    const quint8 cfg[] = {0x05, 0x9A};
    sub.setConfigData(cfg, 2);
    sub.setConfigLength(2);
    const quint8 prm[] = {1, 2, 3};
    sub.setUserParamData(prm, 3);
    sub.setUserParamLength(3);
    // Index 3 may be read although the length is 3, because the buffer holds that extra byte.
    EXPECT_EQ(sub.userParamData()[3], 0);  // one zero byte more
    // A null pointer drops the bytes whatever length is passed; they are set again next, as the
    // round trip needs them.
    sub.setUserParamData(nullptr, 3);
    EXPECT_EQ(sub.userParamData(), nullptr);
    sub.setUserParamData(prm, 3);
    sub.setName(QStringLiteral("中文 slot"));
    sub.m_iModuleIndex = 7;
    sub.m_iId = 3;
    sub.m_cKind = 3;
    sub.m_usStartChannel = 4;
    // The decoded entries of a GSD module: out of range changes nothing.
    tagDP_MODULE_CFG list{};
    tagModuleCfgInfo infos[1];
    infos[0].IoKind = 1;
    infos[0].InLen = 6;
    infos[0].UnitNum = 3;
    infos[0].InUnit = 3;
    infos[0].OutUnit = 255;
    list.ModuleNum = 1;
    list.CfgInfos = infos;
    // The list has one entry, so index 1 is the first one out of range.
    EXPECT_FALSE(sub.initFromModuleEntry(1, &list));
    EXPECT_FALSE(sub.initFromModuleEntry(0, nullptr));
    // Still the 3 set by hand, which shows that the two refused calls wrote nothing.
    EXPECT_EQ(sub.m_cKind, 3);
    EXPECT_TRUE(sub.initFromModuleEntry(0, &list));
    EXPECT_EQ(sub.m_cKind, 1);
    EXPECT_EQ(sub.m_usInputLength, 6);
    // 6 input bytes in units of type 3, a word of 2 bytes, give 3 channels.
    EXPECT_EQ(sub.m_usChannelCount, 3);
    EXPECT_EQ(sub.m_iInputDataType, 3);
    EXPECT_EQ(sub.m_iOutputDataType, 255);
    // infos is a local array, so the list lets go of it before both leave scope.
    list.CfgInfos = nullptr;
    for (int code : {0, 12, 1, 2, 3, 4, 5, 6, 7, 37}) {
        // 0 becomes 12 and 4 becomes 5; the remaining codes come back as they went in.
        const int expected = code == 0 || code == 12 ? 12 : code == 4 ? 5 : code;
        EXPECT_EQ(QDPModule::NormalizeDPChannelType(code), expected) << code;
    }

    // Saves a record and loads it into a fresh one. The version applies to loading alone, since
    // the scope is set up after the writing is done.
    auto roundTrip = [](QDPModule& from, int version) {
        QByteArray data;
        {
            QDataStream s(&data, QIODevice::WriteOnly);
            vp::prepareStream(s);
            from.save(s);
        }
        auto* to = new QDPModule;
        QDataStream s(data);
        // Reader and writer have to be prepared alike, or the same bytes would be read as
        // something else.
        vp::prepareStream(s);
        vp::SerializeVersionScope scope(version);
        to->load(s);
        EXPECT_EQ(s.status(), QDataStream::Ok);
        return std::unique_ptr<QDPModule>(to);
    };
    auto back = roundTrip(sub, vp::SERILIZEVERSION);
    EXPECT_EQ(back->name(), sub.name());
    EXPECT_EQ(back->m_iId, 3);
    EXPECT_EQ(back->configLength(), 2);
    EXPECT_EQ(back->configData()[1], 0x9A);
    EXPECT_EQ(back->userParamLength(), 3);
    EXPECT_EQ(back->userParamData()[2], 3);
    // The 3 comes from the decoded entry and has replaced the initial 37.
    EXPECT_EQ(back->m_iInputDataType, 3);
    // A record without parameter bytes writes none and reads none.
    QDPModule bare;
    // Null buffers have to come back as null, not as empty arrays.
    auto empty = roundTrip(bare, vp::SERILIZEVERSION);
    EXPECT_EQ(empty->userParamData(), nullptr);
    EXPECT_EQ(empty->configData(), nullptr);
    // Version 51 has no id; a cut or lying count is refused.
    QByteArray old;
    {
        QDataStream s(&old, QIODevice::WriteOnly);
        vp::prepareStream(s);
        s << qint32(2) << quint16(1);
        // writeBytes() puts a 4-byte length before the data, so the count of 1 is in the record
        // twice: once as its own field and once as this length.
        s.writeBytes("\x10", 1);
        // The quint32(4) is the input offset that is checked after loading.
        s << qint32(0) << quint32(4) << quint32(0) << quint16(1) << quint16(0) << qint8(1) << quint16(1)
          << quint16(1) << QStringLiteral("IN") << qint32(2) << qint32(255) << false << false;
    }
    {
        QDPModule v51;
        // A value other than 0 beforehand shows that load() resets the id when the record brings
        // none.
        v51.m_iId = 9;
        QDataStream s(old);
        vp::prepareStream(s);
        vp::SerializeVersionScope scope(51);
        v51.load(s);
        EXPECT_EQ(s.status(), QDataStream::Ok);
        // Nothing may be left over: loading version 51 has to take exactly the fields written
        // above.
        EXPECT_TRUE(s.atEnd());
        EXPECT_EQ(v51.m_iId, 0);
        EXPECT_EQ(v51.m_uiInputOffset, 4u);
    }
    QByteArray lying = old;
    // The array length fills bytes 6 to 9, after the qint32 and the quint16, so this change makes
    // it disagree with the count in front of it.
    lying[7] = 9;  // the counted array claims 9 bytes for a count of 1
    QDPModule bad;
    QDataStream s(lying);
    vp::prepareStream(s);
    vp::SerializeVersionScope scope(51);
    bad.load(s);
    // The test asks for a failed stream, not for a particular error code.
    EXPECT_NE(s.status(), QDataStream::Ok);
}

// Two slaves keep the limits apart: the first one runs into the byte lengths, the second into the
// number of modules.
TEST_F(DPSubModules, TheLimitsOfTheGsdFile)
{
    CMoudelOption* m = modular(QStringLiteral("TSTLIM"),
                               {"IN 4|0x13", "OUT 4|0x23", "IO 1|0x30", "IN 1|0x10", "OUT 1|0x20"}, kLimits);
    ASSERT_TRUE(m);
    open(m);
    EXPECT_EQ(m->maxSubModules(), 5);  // Modular_Station 0: the GSD module count
    // Uses up all 4 input bytes, which is what the first two refusals below rest on.
    add(m, QStringLiteral("IN 4"));
    ASSERT_EQ(names(m), QStringList{QStringLiteral("IN 4")});
    EXPECT_EQ(m->inputLengthField()->text(), QStringLiteral("4"));
    EXPECT_EQ(m->moduleCountField()->text(), QStringLiteral("1"));
    // The rows build on each other. IN 1 would make 5 input bytes of 4. IO 1 fails on its input
    // half although the outputs are still empty. OUT 4 fits and fills the outputs, so OUT 1 would
    // then make 5.
    struct Row { const char* module; const char* message; } rows[] = {
        {"IN 1", "模块的输入数据长度超过了规定的最大值，本次操作失效！"},
        {"IO 1", "模块的输入/输出数据长度超过了规定的最大值，本次操作失效！"},
        {"OUT 4", nullptr},
        {"OUT 1", "模块的输出数据长度超过了规定的最大值，本次操作失效！"},
    };
    for (const Row& r : rows) {
        const QStringList before = names(m);
        if (r.message)
            ui.expectMessage(QString::fromUtf8(r.message), vp::ui::Ok);
        add(m, QString::fromLatin1(r.module));
        EXPECT_EQ(ui.pending(), 0) << r.module;
        // Just the refused rows have to leave the list as it was; OUT 4 is checked after the loop.
        if (r.message)
            EXPECT_EQ(names(m), before) << r.module;
    }
    EXPECT_EQ(names(m), (QStringList{"IN 4", "OUT 4"}));
    // The module count: two at most.
    CMoudelOption* two = modular(QStringLiteral("TSTCNT"), {"A|0x10", "B|0x10", "C|0x10"},
                                 QStringLiteral("Modular_Station=1\nMax_Module=2\nMax_Input_Len=64\nMax_Output_Len=64\n"),
                                 QStringLiteral("3"));
    // With 64 bytes allowed each way, three 1-byte modules cannot break a length limit, so the
    // count alone refuses the third.
    open(two);
    add(two, QStringLiteral("A"));
    add(two, QStringLiteral("B"));
    ui.expectMessage(QStringLiteral("模块数目已达到最大值2个，添加失败！"), vp::ui::Ok);
    add(two, QStringLiteral("C"));
    EXPECT_EQ(names(two), (QStringList{"A", "B"}));
    EXPECT_EQ(ui.pending(), 0);
}

// The second module is within the GSD limits but finds no memory. The failed attempt must not
// leave the list, the slave's area or the channel addresses half changed.
TEST_F(DPSubModules, AFullInputAreaKeepsListAndAreas)
{
    CMoudelOption* m = modular(QStringLiteral("TSTFULL"), {"IN 4|0x13", "IN 16|0x1F"},
                               QStringLiteral("Modular_Station=1\nMax_Module=8\nMax_Input_Len=64\nMax_Output_Len=64\n"));
    open(m);
    add(m, QStringLiteral("IN 4"));
    // This offset is in bits, while the allocation below works in bytes, hence the division by 8.
    const uint offset = m->GetInputBitOffset();
    const QString address = m->channels().first()->address;
    // Everything else of the input area is taken.
    tagOffsetMemoryInfo rest;
    // The input area has 4096 bytes. With the slave at byte 0 this asks for 4092 bytes from byte
    // 4, which is everything behind it.
    rest.ulSize = 4096 - 4 - offset / 8;
    rest.ulOffset = offset / 8 + 4;
    ASSERT_NE(hw->AllocOffset(0, 0, &rest, 1), -1);
    // Bytes before the slave exist just when it does not start at 0; this also avoids a request
    // for 0 bytes.
    if (offset != 0) {
        tagOffsetMemoryInfo head;
        head.ulSize = offset / 8;
        head.ulOffset = 0;
        hw->AllocOffset(0, 0, &head, 1);
    }
    // 4 + 16 = 20 bytes stay below the 64 of the GSD file, so the refusal has to come from the
    // memory.
    ui.expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    add(m, QStringLiteral("IN 16"));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("错误"));
    EXPECT_EQ(names(m), QStringList{QStringLiteral("IN 4")});
    EXPECT_EQ(m->GetInputBitOffset(), offset);
    // Still 4 bytes of 8 bits, not the 20 bytes asked for.
    EXPECT_EQ(m->GetInputBitSize(), 32u);
    EXPECT_EQ(m->subModules().first()->m_uiInputOffset, offset / 8);
    EXPECT_EQ(m->channels().first()->address, address);
}

// Follows ids, channel numbers, addresses and variable names through adding, deleting from the
// middle and inserting. The ids stay with their modules, while channel numbers are dealt out anew.
TEST_F(DPSubModules, IdsChannelsAndRenumbering)
{
    CMoudelOption* m = modular(QStringLiteral("TSTIDS"), {"IN 2|0x11", "OUT 1|0x20", "IO 1|0x30", "IN 1 WORD|0x50"},
                               QStringLiteral("Modular_Station=1\nMax_Module=8\nMax_Input_Len=64\nMax_Output_Len=64\n"));
    QTabWidget* tabs = open(m);
    add(m, QStringLiteral("IN 2"));
    add(m, QStringLiteral("IO 1"));
    add(m, QStringLiteral("OUT 1"));
    ASSERT_EQ(names(m), (QStringList{"IN 2", "IO 1", "OUT 1"}));
    QList<int> ids;
    for (const QDPModule* sub : m->subModules())
        ids << sub->m_iId;
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    // IN 2 takes channels 1 and 2, IO 1 takes 3 and 4 with one for each direction, so OUT 1 starts
    // at 5.
    EXPECT_EQ(m->subModules().at(0)->m_usStartChannel, 1);
    EXPECT_EQ(m->subModules().at(1)->m_usStartChannel, 3);
    EXPECT_EQ(m->subModules().at(2)->m_usStartChannel, 5);
    // Kind 3: the output channel before the input channel.
    EXPECT_EQ(m->channelMap().value(3)->direction, 2);
    EXPECT_EQ(m->channelMap().value(4)->direction, 1);
    const uint in = m->GetInputBitOffset() / 8, out = m->GetOutputBitOffset() / 8;
    EXPECT_EQ(m->channelMap().value(2)->address, QStringLiteral("%IB%1").arg(in + 1));
    // IN 2 uses just 2 bytes, yet the next input starts at in + 4: a slot's bytes are rounded up
    // to a multiple of 4. The same step puts OUT 1 at out + 4.
    EXPECT_EQ(m->channelMap().value(4)->address, QStringLiteral("%IB%1").arg(in + 4));
    EXPECT_EQ(m->channelMap().value(5)->address, QStringLiteral("%QB%1").arg(out + 4));
    // The name is made of the slave's object id and the channel number, so renumbering changes
    // names as well.
    EXPECT_EQ(m->channelMap().value(5)->name, QStringLiteral("DPIO_%1_5").arg(m->ObjectID()));
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("DPIO_%1_5").arg(m->ObjectID())));
    tabs->setCurrentIndex(1);
    saveScreenshot(tabs, QStringLiteral("dp_modular_channels"));
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("输入/输出选择")) {
            tabs->setCurrentIndex(i);
            saveScreenshot(tabs, QStringLiteral("dp_modular_inout"));
        }
    // Deleting the middle one renumbers what follows; its variables go.
    selectAdded(m, QStringLiteral("IO 1"));
    m->onDelSubModule();
    EXPECT_EQ(names(m), (QStringList{"IN 2", "OUT 1"}));
    EXPECT_EQ(addedRows(m), (QStringList{"IN 2", "OUT 1"}));
    // With the two channels of IO 1 gone, OUT 1 moves from 5 to 3.
    EXPECT_EQ(m->subModules().at(1)->m_usStartChannel, 3);
    EXPECT_EQ(m->channels().size(), 3);
    EXPECT_EQ(m->channelMap().value(3)->direction, 2);
    // Channel 5 no longer exists, so its variable must not stay behind in the hardware's table.
    EXPECT_FALSE(hw->GetPhyVars()->contains(QStringLiteral("DPIO_%1_5").arg(m->ObjectID())));
    EXPECT_EQ(m->channelModel()->rowCount(), 2);
    // A new one goes before the selected row; its id is one more than the largest.
    add(m, QStringLiteral("IN 1 WORD"), QStringLiteral("OUT 1"));
    EXPECT_EQ(names(m), (QStringList{"IN 2", "IN 1 WORD", "OUT 1"}));
    EXPECT_EQ(addedRows(m), (QStringList{"IN 2", "IN 1 WORD", "OUT 1"}));
    // The ids in use are 1 and 3. The new one is 4; the freed 2 is not given out again.
    EXPECT_EQ(m->subModules().at(1)->m_iId, 4);
    EXPECT_EQ(m->channelMap().value(3)->typeId, 3);
    // A word channel is addressed with %IW, at the 4-byte step after IN 2.
    EXPECT_EQ(m->channelMap().value(3)->address, QStringLiteral("%IW%1").arg(in + 4));
}

// Calls the channel builder with a hand-made sub-module, so that offset, first channel and entries
// can be chosen freely.
TEST_F(DPSubModules, ChannelsOfConfigurationEntries)
{
    CMoudelOption* m = modular(QStringLiteral("TSTENT"), {"X|0x10"},
                               QStringLiteral("Modular_Station=1\nMax_Module=8\nMax_Input_Len=64\nMax_Output_Len=64\n"));
    // A word entry of 5 bytes: 2 channels; the next entry 8 bytes on.
    tagModuleCfgItem word{1, 3, 0, 5, 0};
    // One byte of type 2, which shows where the builder goes on after the word entry.
    tagModuleCfgItem byte{1, 2, 0, 1, 0};
    QList<tagModuleCfgItem*> items{&word, &byte};
    QDPModule sub;
    sub.m_pCfgItems = &items;
    sub.m_uiInputOffset = 100;
    sub.m_usStartChannel = 50;
    // Counts the channels already there, so the checks look just at the new ones.
    const int before = m->channels().size();
    m->createSubModuleChannels(&sub);
    ASSERT_EQ(m->channels().size(), before + 3);
    // The 5 bytes hold two whole words, at 100 and 102. Rounded up to 8 they put the next entry at
    // 108, and the numbers run on from 50 to 52.
    EXPECT_EQ(m->channels().at(before)->address, QStringLiteral("%IW100"));
    EXPECT_EQ(m->channels().at(before + 1)->address, QStringLiteral("%IW102"));
    EXPECT_EQ(m->channels().at(before + 2)->address, QStringLiteral("%IB108"));
    EXPECT_EQ(m->channels().at(before + 2)->channelNo, 52);
    // A taken name gets "_1", then "_2".
    const QString first = QStringLiteral("DPIO_%1_7").arg(m->ObjectID());
    EXPECT_EQ(m->uniqueChannelName(7), first);
    // The lower-case copy still counts as taken, so names are compared without regard to case.
    m->channels().at(before)->name = first.toLower();
    EXPECT_EQ(m->uniqueChannelName(7), first + QStringLiteral("_1"));
    m->channels().at(before + 1)->name = first + QStringLiteral("_1");
    EXPECT_EQ(m->uniqueChannelName(7), first + QStringLiteral("_2"));
}

// These slaves come with two fixed slots. The test checks that they are protected and that a BIT
// module gets one BOOL channel for each bit.
TEST_F(DPSubModules, FixedStatusAndControlOfTheMakersModules)
{
    auto* m = slave<CNX784_Master>("CNX784_Master", QStringLiteral("2"));
    ASSERT_TRUE(m);
    EXPECT_EQ(names(m), (QStringList{"status", "control"}));
    open(m);
    // "status" cannot be deleted, nor added; a module added with "status"
    // selected is appended.
    selectAdded(m, QStringLiteral("status"));
    m->onDelSubModule();
    EXPECT_EQ(names(m), (QStringList{"status", "control"}));
    add(m, QStringLiteral("DI 16 BIT"), QStringLiteral("status"));
    EXPECT_EQ(names(m), (QStringList{"status", "control", "DI 16 BIT"}));
    // A refused "status" raises no message, so the count is what shows that nothing was added.
    const int count = m->subModules().size();
    add(m, QStringLiteral("status"));
    EXPECT_EQ(m->subModules().size(), count);
    // DI 16 BIT: 16 BOOL inputs at the slot's bytes, bits 0-7 twice.
    const QDPModule* bits = m->subModules().last();
    EXPECT_EQ(bits->m_iInputDataType, 12);
    EXPECT_EQ(bits->m_usChannelCount, 16);
    const uint base = bits->m_uiInputOffset;
    // The inputs of the new slot start one 4-byte step into the slave's input area, behind the
    // fixed slots.
    EXPECT_EQ(base, m->GetInputBitOffset() / 8 + 4);
    for (int k = 0; k < 16; ++k) {
        const QDPChannel* c = m->channelMap().value(quint16(bits->m_usStartChannel + k));
        ASSERT_TRUE(c) << k;
        EXPECT_EQ(c->typeId, 12);
        // The byte is k / 8 and the bit is k % 8: k = 10 gives base + 1 and bit 2.
        EXPECT_EQ(c->address, QStringLiteral("%IX%1.%2").arg(base + k / 8).arg(k % 8)) << k;
    }
    // "05H" keeps the catalog's types and count.
    add(m, QStringLiteral("DI 8 BIT 05H"));
    // Despite "8 BIT" in its name this module stays one channel of type 2 and is not split into 8
    // BOOL channels.
    EXPECT_EQ(m->subModules().last()->m_usChannelCount, 1);
    EXPECT_EQ(m->subModules().last()->m_iInputDataType, 2);
}

// Checks how each class reads a bit count from a module's name, then what this count does to the
// channels of real slaves.
TEST_F(DPSubModules, BitCountsOfTheCommunicationModules)
{
    // No station is needed here, since these calls depend on the class and the name passed in.
    CNX784_Master master784;
    CNX784_Slave slave784;
    CNX784 plain;
    CNX784_Free freePort;
    // The master reads the number between DI and BIT; without DI, without a number, or with 70000,
    // more than 16 bits can hold, the count is 0. The slave reads the number in front of BIT,
    // where blanks and a plus sign are accepted but -3 gives 0. For the other two classes these
    // names give no count.
    struct Row { CNX784* m; const char* name; int count; } rows[] = {
        {&master784, "DI 16 BIT", 16}, {&master784, "16 BIT", 0}, {&master784, "DI  8 BIT OUT", 8},
        {&master784, "DI 70000 BIT", 0}, {&master784, "DI X BIT", 0},
        {&slave784, "32 BIT IN", 32}, {&slave784, " +12 BIT", 12}, {&slave784, "-3 BIT", 0}, {&slave784, "BIT", 0},
        {&plain, "DI 16 BIT", 0}, {&freePort, "32 BIT IN", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.m->getBitChannelCount(QString::fromLatin1(r.name)), r.count) << r.name;
    EXPECT_EQ(master784.getModuleName(), QStringLiteral("NX784-MASTER"));
    EXPECT_EQ(slave784.getModuleFileName(), QStringLiteral("NX784-SLAVE.GSD"));
    EXPECT_EQ(freePort.getModuleName(), QStringLiteral("NX784-FREE"));

    // On a plain CNX784 a BIT sub-module has no channels: the next one
    // starts at its own first channel.
    auto* m = slave<CNX784>("CNX784", QStringLiteral("2"), QStringLiteral("NX784-MASTER"));
    ASSERT_TRUE(m);
    open(m);
    add(m, QStringLiteral("DI 16 BIT"));
    add(m, QStringLiteral("IN 2 WORD"));
    const QList<QDPModule*>& subs = m->subModules();
    // The two fixed slots and the two modules just added.
    ASSERT_EQ(subs.size(), 4);
    EXPECT_EQ(subs.at(2)->m_usChannelCount, 0);
    // Equal start numbers show that a slot without channels leaves no gap in the numbering.
    EXPECT_EQ(subs.at(3)->m_usStartChannel, subs.at(2)->m_usStartChannel);
    // On the slave module "32 BIT IN" makes 32 channels.
    auto* s = slave<CNX784_Slave>("CNX784_Slave", QStringLiteral("3"));
    open(s);
    add(s, QStringLiteral("32 BIT IN"));
    EXPECT_EQ(s->subModules().last()->m_usChannelCount, 32);
    // The 2 are the channels of the fixed slots.
    EXPECT_EQ(s->channels().size(), 2 + 32);
    // The free-port module makes its channels from the entries.
    auto* f = slave<CNX784_Free>("CNX784_Free", QStringLiteral("4"));
    open(f);
    add(f, QStringLiteral("IN 8 BYTE"));
    EXPECT_EQ(f->channels().size(), 2 + 8);
    // Type 2 is the byte type, one channel for each of the 8 bytes.
    EXPECT_EQ(f->channels().last()->typeId, 2);
}

// The protocol in row 0 decides which of rows 2 to 5 can be edited. The test changes it through
// the editor and then tries a text that belongs to no protocol.
TEST_F(DPSubModules, TheProtocolRowsOfNX783C)
{
    auto* m = slave<CNX783C>("CNX783C", QStringLiteral("2"));
    ASSERT_TRUE(m);
    EXPECT_EQ(names(m), (QStringList{"IN 8 BYTE", "OUT 8 BYTE"}));
    // One channel for each byte, 8 in and 8 out.
    EXPECT_EQ(m->channels().size(), 16);
    open(m);
    QStandardItemModel* table = m->userParamModel();
    ASSERT_EQ(table->rowCount(), 6);
    // Returns the states of rows 2, 3, 4 and 5 in this order, so the first value of a list below
    // belongs to row 2.
    auto enabled = [&] {
        QList<bool> e;
        for (int r = 2; r <= 5; ++r)
            e << table->item(r, 1)->isEnabled();
        return e;
    };
    // "Modbus Master" as the table is filled.
    EXPECT_EQ(enabled(), (QList<bool>{true, true, false, false}));
    // A protocol chosen in the table's editor: the delegate writes the byte
    // and the module sets the rows.
    quint8* protocol = m->userParamData() + 3;
    chooseUserParamText(m, 0, QStringLiteral("Free Port"));
    // The edit has to reach the byte as well as the rows; Free Port is stored as 2 and leaves row
    // 5 as the one enabled.
    EXPECT_EQ(*protocol, 2);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, true}));
    chooseUserParamText(m, 0, QStringLiteral("Modbus Slave"));
    EXPECT_EQ(*protocol, 1);
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, false}));
    chooseUserParamText(m, 1, QStringLiteral("38400"));  // not the protocol row
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, false}));
    // A value the GSD file offers no text for changes nothing: the row's
    // editor, opened with a double click on the cell (a click, the second
    // press as the double click, its release), shows no entry for it, and
    // Return writes it back.
    table->item(0, 1)->setText(QStringLiteral("Other"));
    // setText() has changed just the cell; the rows are still set as for Modbus Slave.
    QTableView* view = m->userParamView();
    const QPoint cell = view->visualRect(table->index(0, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The view may delete the editor after the commit. QPointer then turns null, where a plain
    // pointer would dangle.
    QPointer<QComboBox> editor = view->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(editor);
    // No entry matches "Other", so nothing is chosen.
    EXPECT_EQ(editor->currentIndex(), -1);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the editor's value from its queue
    EXPECT_TRUE(!editor || !editor->isVisible());  // written back and closed
    EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("Other"));
    // An unknown protocol leaves the rows in their last state instead of disabling them all.
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, false}));
}

// Covers the file lookup, the option bits in the parameter bytes, and slots without the special
// treatment that "status" gets elsewhere.
TEST_F(DPSubModules, AnotherMakersSlave)
{
    // The file's name in any case, upper-cased; none: the model + ".GSD".
    QFile::copy(install.filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/BFDP32.GSD")),
                install.filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/tstother.gse")));
    // Used for the lookup alone and never placed in a station.
    COtherDpModle lookup;
    lookup.init(QStringLiteral("TSTOTHER"));
    lookup.setModuleFileName();
    // The match ignores case and takes the .gse extension too.
    EXPECT_EQ(lookup.getModuleFileName(), QStringLiteral("TSTOTHER.GSE"));
    lookup.init(QStringLiteral("NOWHERE"));
    lookup.setModuleFileName();
    // The second init() replaces the name found before; without a match the default extension is
    // added.
    EXPECT_EQ(lookup.getModuleFileName(), QStringLiteral("NOWHERE.GSD"));

    auto* m = slave<COtherDpModle>("COtherDpModle", QStringLiteral("2"), QStringLiteral("BFDP32"));
    ASSERT_TRUE(m && m->gsdData());
    EXPECT_TRUE(m->dpv1Flag());
    EXPECT_TRUE(m->failSafeFlag());
    // 0x80 for DPV1 and 0x40 for fail-safe add up to 0xC0.
    EXPECT_EQ(m->userParamData()[0], 0xC0);  // DPV1 bit 7, fail-safe bit 6
    EXPECT_EQ(m->userParamData()[2], 0x01);
    EXPECT_EQ(m->groupIdent(), 4);
    EXPECT_TRUE(m->hasNoFixedSubModules());
    const DIAGNOSEMODULE* diag = m->getStDiagnose(m->getModuleName());
    ASSERT_TRUE(diag);
    EXPECT_EQ(diag->m_iSize, 12);
    QTabWidget* tabs = open(m);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        saveScreenshot(tabs, QStringLiteral("dp_other_maker_%1").arg(i));
    }
    auto* mode = tabs->findChild<QComboBox*>(QStringLiteral("DpModeCombo"));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->currentText(), QStringLiteral("DPV1"));
    m->onDpVModeChange(0);
    // The flag and bit 7 have to change together, as the byte is what goes into the parameter
    // data.
    EXPECT_EQ(m->userParamData()[0] & 0x80, 0);
    EXPECT_FALSE(m->dpv1Flag());
    m->onDpVModeChange(1);
    EXPECT_EQ(m->userParamData()[0] & 0x80, 0x80);
    // The arguments are Qt check states: 0 is unchecked and 2 is checked.
    m->OnChkSynMode(0);
    EXPECT_FALSE(m->isSyncRequested());
    m->OnChkFrozeSupp(2);
    EXPECT_TRUE(m->isFreezeRequested());

    // "status" is an ordinary sub-module: added, deleted, and a new one goes before it.
    add(m, QStringLiteral("status"));
    add(m, QStringLiteral("8 DI"), QStringLiteral("status"));
    // Here the selected "status" counts as an ordinary row, whereas on CNX784_Master the new
    // module was appended.
    EXPECT_EQ(names(m), (QStringList{"8 DI", "status"}));
    selectAdded(m, QStringLiteral("status"));
    m->onDelSubModule();
    EXPECT_EQ(names(m), QStringList{"8 DI"});
    // Three 1-byte entries: the next slot's inputs 12 bytes later.
    add(m, QStringLiteral("3 x 1 byte in"));
    add(m, QStringLiteral("16 DI"));
    const QList<QDPModule*>& subs = m->subModules();
    ASSERT_EQ(subs.size(), 3);
    // Each of the three entries takes a 4-byte step of its own, so 3 x 4 = 12.
    EXPECT_EQ(subs.at(2)->m_uiInputOffset - subs.at(1)->m_uiInputOffset, 12u);
    EXPECT_EQ(m->channels().size(), 1 + 3 + 2);
    // The second slot has channels 2 to 4; channel 4 is its third entry, two steps or 8 bytes in.
    EXPECT_EQ(m->channelMap().value(4)->address, QStringLiteral("%IB%1").arg(subs.at(1)->m_uiInputOffset + 8));

    // A GSD without Fail_Safe keeps bit 6 as its parameter bytes have it.
    writeGsd(QStringLiteral("TSTNOFS.GSD"),
             slaveGsd(QStringLiteral("TSTNOFS"), 0x66, QStringLiteral("DPV1_Slave=0\nUser_Prm_Data_Len=1\n"
                                                                      "User_Prm_Data=0x40\nModule=\"A\" 0x10\n1\nEndModule\n")));
    auto* nofs = slave<COtherDpModle>("COtherDpModle", QStringLiteral("3"), QStringLiteral("TSTNOFS"));
    ASSERT_TRUE(nofs && nofs->userParamLength() == 1);
    // Bit 6 survives although the file has no Fail_Safe, and DPV1_Slave=0 leaves bit 7 clear.
    EXPECT_EQ(nofs->userParamData()[0], 0x40);
}

// A GSD file another maker wrote (fixtures/profibus/README.md names its
// origin), imported as the user imports one: its options, its parameter
// table edited through the table's editor, a module with parameter bytes,
// and what the slave sends in its record.
TEST_F(DPSubModules, AnotherMakersSlaveFromAPublicGsdFile)
{
    const QString imported = install.filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/profirust_mock.gsd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DP_FIXTURES "/profirust_mock.gsd"), imported));
    // The catalog is a shared instance; releasing it makes the next use build it again with the
    // file just copied.
    QHWCatalogContainer::ReleaseInstance();
    auto* m = slave<COtherDpModle>("COtherDpModle", QStringLiteral("5"), QStringLiteral("PROFIRUST_MOCK"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getModuleFileName(), QStringLiteral("PROFIRUST_MOCK.GSD"));
    ASSERT_TRUE(m->gsdData());
    // Fail_Safe=1 is defined, DPV1_Slave is not; no freeze or sync support.
    EXPECT_TRUE(m->failSafeFlag());
    EXPECT_FALSE(m->dpv1Flag());
    ASSERT_EQ(m->userParamLength(), 10u);
    // Bit 6 is set for fail-safe and bit 7 is clear, in line with the two flags.
    EXPECT_EQ(m->userParamData()[0], 0x40);
    EXPECT_EQ(m->groupIdent(), 4);
    EXPECT_EQ(m->stationStatus(), 0x88);
    ASSERT_TRUE(m->getStDiagnose(m->getModuleName()));

    QTabWidget* tabs = open(m);
    saveScreenshot(tabs, QStringLiteral("dp_other_maker_public_gsd"));
    QStandardItemModel* table = m->userParamModel();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->index(0, 0).data().toString(), QStringLiteral("Peripheral Setting"));
    EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(table->index(1, 1).data().toString(), QStringLiteral("Value 1"));
    // Bits 1 to 2 of the byte, default 0, values 0 to 3.
    EXPECT_EQ(table->index(1, 2).data().toString(), QStringLiteral("BitArea(1-2) 0 0-3"));
    // Both parameters share byte 5: bit 0 and bits 1-2.
    chooseUserParamText(m, 1, QStringLiteral("Value 3"));
    // "Value 3" stands for the number 2, because the texts start with "Value 1" at 0; shifted to
    // bit 1 it is 0x04.
    EXPECT_EQ(m->userParamData()[5], 0x04);
    chooseUserParamText(m, 0, QStringLiteral("TRUE"));
    // 0x04 with bit 0 added is 0x05, so writing one parameter keeps the bits of the other.
    EXPECT_EQ(m->userParamData()[5], 0x05);
    EXPECT_EQ(table->index(1, 1).data().toString(), QStringLiteral("Value 3"));

    // Its module with three parameter bytes: 1 byte and 16 words each way.
    add(m, QStringLiteral("FROBNICATOR PRM Module"));
    ASSERT_EQ(m->subModules().size(), 1);
    const QDPModule* sub = m->subModules().first();
    // 1 byte and 16 words of 2 bytes make 33.
    EXPECT_EQ(sub->m_usInputLength, 33);
    EXPECT_EQ(sub->m_usOutputLength, 33);
    ASSERT_EQ(sub->userParamLength(), 3);

    // The slave parameter set: ident 0x1337, the module's ten bytes and the
    // slot's three, the slot's identifier bytes.
    const QByteArray record = normalRecord(m);
    // The parameter set follows the first 53 bytes of the record; the length is checked before the
    // fixed positions below are read.
    ASSERT_GT(record.size(), 53 + 54);
    const QByteArray data = record.mid(53);
    BE head;
    // The length at byte 9 counts itself and what follows: 16 bytes up to the parameter block, 9 +
    // 13 for that block, 2 + 2 for the identifier block and 2 for the empty last one. That is 44,
    // so the set ends at 9 + 44 = 53.
    head.u32(0).u32(0x1337).u8(5).u16(16 + 9 + 13 + 2 + 2 + 2);
    EXPECT_EQ(hex(data.left(11)), hex(head.b));
    EXPECT_EQ(quint8(data.at(13)), 244);  // Max_Diag_Data_Len
    BE prm;
    // The block's length includes its own two bytes, 9 + 13 = 22. The status 0x88, the ident
    // number and the group 4 are the values read from the slave above.
    prm.u16(9 + 13).u8(0x88).u8(1).u8(100).u8(22).u16(0x1337).u8(4);
    EXPECT_EQ(hex(data.mid(25, 9)), hex(prm.b));
    QByteArray user(reinterpret_cast<const char*>(m->userParamData()), 10);
    // The slot's bytes follow the slave's own without a gap.
    user.append(reinterpret_cast<const char*>(sub->userParamData()), 3);
    EXPECT_EQ(hex(data.mid(34, 13)), hex(user));
    // 34 + 10 = 44 is the first of the slot's three bytes.
    EXPECT_EQ(quint8(data.at(44)), 0x05);  // the slot's constant byte
    BE cfg;
    // The length 4 counts itself and the two identifier bytes; the closing 2 is a block with
    // nothing but its length.
    cfg.u16(4).u8(0x30).u8(0xFF).u16(2);
    EXPECT_EQ(hex(data.mid(47, 6)), hex(cfg.b));
}

// Edits one slot's parameter bytes through the dialog and checks which bits change on OK, on
// Cancel, with too few bytes and without a slave. The last part reaches the dialog through the
// tree.
TEST_F(DPSubModules, ThePropertyDialog)
{
    auto* m = slave<COtherDpModle>("COtherDpModle", QStringLiteral("2"), QStringLiteral("BFDP32"));
    ASSERT_TRUE(m);
    QTabWidget* tabs = open(m);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("输入/输出选择"))
            tabs->setCurrentIndex(i);
    add(m, QStringLiteral("8 DI"));
    QDPModule* sub = m->subModules().first();
    const quint8 cfg[] = {0x05, 0x9A};
    // Known identifier bytes replace those of the catalog so that the label's text can be
    // predicted.
    sub->setConfigData(cfg, 2);
    sub->setConfigLength(2);
    ASSERT_EQ(sub->userParamLength(), 4);
    // Points into the sub-module itself, so changes the dialog makes show up here at once.
    quint8* bytes = sub->userParamData();
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    bytes[2] = 0xFF;  // BitArea(2-4) = 7 (no text) and Bit(7) = 1

    DialogSubModelPropery dialog;
    // The dialog fills its table from the bytes in this call, so they have to be prepared before
    // it.
    dialog.setSubModule(m, sub);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("子模块属性"));
    EXPECT_EQ(dialog.configLabel()->text(), QStringLiteral("0x05,0x9a"));
    EXPECT_EQ(dialog.nameLabel()->text(), QStringLiteral("8 DI"));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("4"));
    // OK stays disabled until something is edited.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    QTableWidget* table = dialog.table();
    ASSERT_EQ(table->rowCount(), 4);
    // Column 1 holds a spin box where the parameter is a number and a combo box where its values
    // have texts.
    auto* u16 = qobject_cast<QSpinBox*>(table->cellWidget(0, 1));
    auto* area = qobject_cast<QComboBox*>(table->cellWidget(1, 1));
    auto* bit = qobject_cast<QComboBox*>(table->cellWidget(2, 1));
    auto* s8 = qobject_cast<QSpinBox*>(table->cellWidget(3, 1));
    ASSERT_TRUE(u16 && area && bit && s8);
    // High byte first: 0x01 x 256 + 0x02 = 258.
    EXPECT_EQ(u16->value(), 258);
    EXPECT_EQ(s8->minimum(), -128);
    EXPECT_EQ(s8->maximum(), 127);
    // BitArea 7 has no text: the number, no entry chosen.
    EXPECT_EQ(area->currentIndex(), -1);
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("7"));
    EXPECT_EQ(bit->currentText(), QStringLiteral("On"));
    dialog.resize(579, 576);
    saveScreenshot(&dialog, QStringLiteral("dp_submodule_dialog"));

    // Cancel after edits leaves the bytes.
    typeAndConfirm(u16, 513);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // Edits stay in the widgets until OK, so closing with Cancel has nothing to undo.
    dialog.reject();
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);

    // OK: 513 is 0x02 0x01; the untouched BitArea row keeps its bits; Bit(7)
    // chosen 0 clears bit 7 only.
    typeAndConfirm(u16, 513);
    bit->setCurrentIndex(bit->findText(QStringLiteral("Off")));
    typeAndConfirm(s8, -2);
    dialog.OnOkCliecked();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    // 0xFF without bit 7 is 0x7F. The BitArea row has no entry chosen, and writing that as a
    // number would have destroyed bits 2 to 4.
    EXPECT_EQ(bytes[2], 0x7F);
    // -2 is stored as its two's complement.
    EXPECT_EQ(bytes[3], 0xFE);
    // Choosing 5 for the BitArea sets bits 2-4 to 1, 0, 1 and nothing else.
    bytes[2] = 0x00;
    // A new dialog is needed, since the first one was filled before byte 2 was cleared.
    DialogSubModelPropery second;
    second.setSubModule(m, sub);
    auto* area2 = qobject_cast<QComboBox*>(second.table()->cellWidget(1, 1));
    area2->setCurrentIndex(area2->findText(QStringLiteral("Substitute")));
    second.OnOkCliecked();
    // "Substitute" is the value 5; shifted to bit 2 it is 0x14.
    EXPECT_EQ(bytes[2], 0x14);
    EXPECT_EQ(bytes[0], 0x02);

    // Parameter bytes shorter than the descriptions: those rows stay
    // read-only and are never written.
    const quint8 two[] = {0x00, 0x07};
    // From here on the bytes are read through userParamData() again and no longer through the
    // earlier pointer.
    sub->setUserParamData(two, 2);
    sub->setUserParamLength(2);
    DialogSubModelPropery shortBytes;
    shortBytes.setSubModule(m, sub);
    // The first parameter needs bytes 0 and 1 and still fits; the others start at byte 2 or later.
    EXPECT_TRUE(shortBytes.table()->cellWidget(0, 1)->isEnabled());
    EXPECT_FALSE(shortBytes.table()->cellWidget(1, 1)->isEnabled());
    EXPECT_FALSE(shortBytes.table()->cellWidget(3, 1)->isEnabled());
    shortBytes.OnOkCliecked();
    EXPECT_EQ(sub->userParamData()[0], 0x00);
    EXPECT_EQ(sub->userParamData()[1], 0x07);
    EXPECT_EQ(sub->userParamData()[2], 0x00);  // the extra zero byte

    // Without module or GSD data the dialog stays empty.
    DialogSubModelPropery empty;
    empty.setSubModule(nullptr, sub);
    EXPECT_EQ(empty.table()->rowCount(), 0);
    EXPECT_FALSE(empty.okButton()->isEnabled());

    // From the added-modules tree: a double click opens it, OK marks the project.
    ui.expectDialog(QStringLiteral("DialogSubModelPropery"), [](QDialog* d) {
        // The cast relies on the class name given to expectDialog(). The callback runs while the
        // dialog is open and has to close it.
        auto* dlg = static_cast<DialogSubModelPropery*>(d);
        EXPECT_EQ(dlg->nameLabel()->text(), QStringLiteral("8 DI"));
        dlg->OnOkCliecked();
        return int(QDialog::Accepted);
    });
    selectAdded(m, QStringLiteral("8 DI"));
    // A compile first clears the mark, so that a set mark below can be put down to the dialog.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    m->onOpenSubModuleProperty(m->addedTree()->currentIndex());
    EXPECT_TRUE(m->NeedCompile());
    EXPECT_EQ(ui.pending(), 0);
    // The context menu of a sub-module row: "属性".
    const QRect rect = m->addedTree()->visualRect(m->addedTree()->currentIndex());
    // The local position belongs to the viewport, which is also the receiver; the global one is
    // derived from the same point.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, rect.center(),
                                 m->addedTree()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(m->addedTree()->viewport(), &rightClick);
    // The event call has returned with the menu still open, so the test can find it by its object
    // name and has to close it itself.
    auto* menu = m->addedTree()->findChild<QMenu*>(QStringLiteral("SubModuleMenu"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("属性"));
    saveScreenshot(menu, QStringLiteral("dp_submodule_menu"));
    menu->close();
}
