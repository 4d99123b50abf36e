// DP slaves: sub-modules and channels from the GSD file and the catalog's
// channel layout, the process-image blocks, the project stream and its old
// forms, the compile checks, the download record byte for byte and the I/O
// area table the DP master downloads.
#include "DPTestSupport.h"

#include <QDataStream>

using namespace vp::test;

namespace {

// Adds nothing to DPStation; it gives these cases a suite name of their own while the catalog
// files, the master, slave() and the collected errors come from the base.
struct DPModules : DPStation {};

// The record layout case: 2 user-parameter bytes, two slots of one
// identifier byte each and no parameter bytes.
void addRecordModel(DPStation& t)
{
    t.writeGsd(QStringLiteral("TSTREC.GSD"),
               slaveGsd(QStringLiteral("TSTREC"), 0x1234,
                        QStringLiteral("User_Prm_Data_Len=2\nUser_Prm_Data=0x05,0x06\n"
                                       "Module=\"IN\" 0x10\n1\nEndModule\nModule=\"OUT\" 0x20\n2\nEndModule\n")));
    QStringList channels;
    // A channel line reads name, type, direction, byte, bit. For i = 3 this gives "I3|0|1|0|3": a
    // BOOL input in byte 0, bit 3. The outputs of the next loop have direction 2 and start again
    // at byte 0.
    for (int i = 0; i < 8; ++i)
        channels << QStringLiteral("I%1|0|1|0|%1").arg(i);
    for (int i = 0; i < 8; ++i)
        channels << QStringLiteral("Q%1|0|2|0|%1").arg(i);
    // "1:8" gives the slot GSD module number 1 and eight channels. The list is dealt out in order,
    // so channels 1 to 8 belong to the input slot and 9 to 16 to the output slot.
    t.addChannelGroups({DPStation::group(QStringLiteral("TSTREC"), {"1:8", "2:8"}, channels)});
}

}  // namespace

TEST_F(DPModules, SubModulesComeFromTheModuleNumbersOfTheLayout)
{
    // NX965 is made of the GSD modules 2 and 5: definitions 1 and 4.
    auto* m = slave("CNX965", QStringLiteral("2"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->subModules().size(), 2);
    const QDPModule* first = m->subModules().at(0);
    const QDPModule* second = m->subModules().at(1);
    EXPECT_EQ(first->name(), QStringLiteral("24 DI"));
    EXPECT_EQ(second->name(), QStringLiteral("16 DI/16 DO"));
    // The layout counts GSD modules from 1 and m_iModuleIndex counts from 0, so numbers 2 and 5
    // become 1 and 4.
    EXPECT_EQ(first->m_iModuleIndex, 1);
    EXPECT_EQ(second->m_iModuleIndex, 4);
    EXPECT_EQ(first->m_iId, 1);
    EXPECT_EQ(second->m_iId, 4);
    // Channel numbers start at 1 and run on across the slots: the first slot has 24 channels, so
    // the second begins at 1 + 24 = 25.
    EXPECT_EQ(first->m_usStartChannel, 1);
    EXPECT_EQ(second->m_usStartChannel, 25);
    EXPECT_EQ(first->configLength(), 1);
    // 0x12 is the DP identifier of a plain input: the low four bits hold the length less one, so 2
    // means the three bytes of 24 DI.
    EXPECT_EQ(first->configData()[0], 0x12);
    // Input lengths 3 and 2: offsets 0 and 4 in the module's block, 64
    // bits of block and 40 bits of data.
    const uint base = m->GetInputBitOffset() / 8;
    EXPECT_EQ(first->m_uiInputOffset, base + 0);
    EXPECT_EQ(second->m_uiInputOffset, base + 4);
    EXPECT_EQ(second->m_uiOutputOffset, m->GetOutputBitOffset() / 8);
    // The two inputs end at byte 4 + 2 = 6 and the block is rounded up to 8 bytes, 64 bits. The
    // data alone is 3 + 2 = 5 bytes, 40 bits. In the same way 16 output bits occupy a block of 32.
    EXPECT_EQ(m->GetInputBitSize(), 64u);
    EXPECT_EQ(m->inputDataBits(), 40u);
    EXPECT_EQ(m->GetOutputBitSize(), 32u);
    EXPECT_EQ(m->outputDataBits(), 16u);
    // 56 channels "DPIO_<id>_<n>" with their channel variables.
    ASSERT_EQ(m->channels().size(), 56);
    // The map is keyed by channel number. 25 is the first input of the second slot and 41 its
    // first output, 16 channels later; the output is addressed in the output block, not behind the
    // inputs.
    const QDPChannel* c1 = m->channelMap().value(1);
    const QDPChannel* c25 = m->channelMap().value(25);
    const QDPChannel* c41 = m->channelMap().value(41);
    EXPECT_EQ(c1->name, QStringLiteral("DPIO_%1_1").arg(m->ObjectID()));
    EXPECT_EQ(c1->address, QStringLiteral("%IX%1.0").arg(base));
    EXPECT_EQ(c25->address, QStringLiteral("%IX%1.0").arg(base + 4));
    EXPECT_EQ(c41->address, QStringLiteral("%QX%1.0").arg(m->GetOutputBitOffset() / 8));
    // Variables are filed under the upper-case name, so a lookup has to convert the channel name
    // first.
    EXPECT_TRUE(hw->GetPhyVars()->contains(c41->name.toUpper()));
    EXPECT_EQ(hw->GetPhyVars()->value(c41->name.toUpper())->m_iModuleID, qint32(m->ObjectID()));
    // The Set_Prm values of a new module.
    EXPECT_EQ(m->getWatchDog(), 1000);
    EXPECT_EQ(m->minStationDelay(), 22);
    EXPECT_EQ(m->groupIdent(), 0);
    EXPECT_EQ(m->stationStatus(), 0xB8);
    EXPECT_EQ(m->userParamLength(), 4u);
}

TEST_F(DPModules, ModelClassesNameTheirGsdFiles)
{
    // A model class names its model, and with it its GSD file; a derived
    // model sets the name once more.
    const struct { const char* cls; const char* model; const char* base; } rows[] = {
        {"CNX985C", "NX985C", "CNX985"},
        {"CBY_076", "BY-076", "CNX067C"},
        {"CKORWM8_NX165C", "KO RWM8-NX165C", "CNX165C"},
        {"CBY_266", "BY-266", "CNX709"},
        {"CNX186C", "NX186C", "CDPModule"},
    };
    for (const auto& r : rows) {
        // The object is made from its class name without a parent, so the unique_ptr owns it and
        // frees it at the end of the row.
        std::unique_ptr<QObject> object(HWCreateObject(r.cls, nullptr));
        auto* node = qobject_cast<CDPModule*>(object.get());
        ASSERT_TRUE(node) << r.cls;
        EXPECT_EQ(node->getModuleName(), QLatin1String(r.model)) << r.cls;
        EXPECT_EQ(node->getModuleFileName(), QLatin1String(r.model) + QStringLiteral(".GSD")) << r.cls;
        // inherits() also accepts an indirect base, so the row may name any ancestor whose
        // behaviour the class has to share.
        EXPECT_TRUE(node->inherits(r.base)) << r.cls;
    }
}

// A slot of exactly 16 BOOL channels has its two bytes exchanged in the addresses. The three
// models made here each miss that condition in one way: too few channels, a BYTE channel last, a
// BYTE channel first.
TEST_F(DPModules, TheSixteenBoolWordRuleAndItsExceptions)
{
    // Byte i / 8 and bit i % 8 describe the plain order: for i = 9 that is byte 1, bit 1. Any
    // exchange seen in the addresses therefore comes from the module and not from the layout.
    QStringList bool14, bool16x;
    for (int i = 0; i < 14; ++i)
        bool14 << QStringLiteral("D%1|0|1|%2|%3").arg(i).arg(i / 8).arg(i % 8);
    for (int i = 0; i < 15; ++i)
        bool16x << QStringLiteral("D%1|0|1|%2|%3").arg(i).arg(i / 8).arg(i % 8);
    // This brings the count to 16, but the last channel has type 2, a BYTE, so the count alone
    // must not trigger the exchange.
    bool16x << QStringLiteral("W|2|1|1|7");
    QStringList bool16f{QStringLiteral("W|2|1|1|0")};
    for (int i = 1; i < 16; ++i)
        bool16f << QStringLiteral("D%1|0|1|%2|%3").arg(i).arg(i / 8).arg(i % 8);
    const QByteArray body = "Module=\"16 DI\" 0x11\n1\nEndModule\n";
    // All three models share one GSD body, a two-byte input (0x11), so that the channel layout is
    // what makes the difference between them.
    writeGsd(QStringLiteral("TST14.GSD"), slaveGsd(QStringLiteral("TST14"), 0x14, QString::fromLatin1(body)));
    writeGsd(QStringLiteral("TST16X.GSD"), slaveGsd(QStringLiteral("TST16X"), 0x16, QString::fromLatin1(body)));
    writeGsd(QStringLiteral("TST16F.GSD"), slaveGsd(QStringLiteral("TST16F"), 0x17, QString::fromLatin1(body)));
    addChannelGroups({group(QStringLiteral("TST14"), {"1:14"}, bool14), group(QStringLiteral("TST16X"), {"1:16"}, bool16x),
                      group(QStringLiteral("TST16F"), {"1:16"}, bool16f)});

    struct Row {
        const char* cls;
        const char* model;
        int channel;
        int expectedByte;  // within the module's block
        int expectedBit;
    } rows[] = {
        {"CNX965C", "", 1, 1, 0},   // 16 BOOL: channels 1-8 one byte up
        {"CNX965C", "", 8, 1, 7},
        {"CNX965C", "", 9, 0, 0},   // 9-16 one byte down
        {"CNX965C", "", 16, 0, 7},
        {"CDPModule", "TST14", 1, 0, 0},   // 14 channels: as described
        {"CDPModule", "TST14", 9, 1, 0},
        {"CDPModule", "TST16X", 1, 0, 0},  // a BYTE channel last: as described
        {"CDPModule", "TST16X", 9, 1, 0},
        {"CDPModule", "TST16F", 2, 0, 1},  // a BYTE channel first: as described
        {"CDPModule", "TST16F", 9, 1, 0},
    };
    int address = 2;
    // Keeps one slave per class and model so that several rows can look at the same module. The
    // key is the two names run together, for example "CDPModuleTST14".
    QMap<QString, CDPModule*> made;
    for (const Row& r : rows) {
        const QString key = QString::fromLatin1(r.cls) + QLatin1String(r.model);
        // operator[] inserts a null pointer for a new key, and the reference lets the slave made
        // below land in the map. The address counter moves on only when a slave is made, which
        // keeps the station addresses distinct.
        CDPModule*& m = made[key];
        if (!m)
            m = slave(r.cls, QString::number(address++), QString::fromLatin1(r.model));
        ASSERT_TRUE(m) << key.toStdString();
        const QDPChannel* c = m->channelMap().value(quint16(r.channel));
        ASSERT_TRUE(c);
        // The block's own start is added because the allocator chooses it. With a block at byte 4,
        // channel 1 of CNX965C is expected at %IX5.0 and channel 9 at %IX4.0.
        const int byte = int(m->GetInputBitOffset() / 8) + r.expectedByte;
        EXPECT_EQ(c->address, QStringLiteral("%IX%1.%2").arg(byte).arg(r.expectedBit))
            << key.toStdString() << " channel " << r.channel;
        // bitOffset is the same place counted in bits from the start of the area: %IX5.0 is 5 * 8
        // + 0 = 40.
        EXPECT_EQ(c->bitOffset, byte * 8 + r.expectedBit);
    }
    // After a start-offset move the channels are packed without the rule.
    CDPModule* m = made.value(QStringLiteral("CNX965C"));
    // The first argument is the area, 1 for inputs, and the second a start in bytes; the getter
    // answers in bits, hence the factor 8.
    ASSERT_TRUE(m->moveIOStart(1, 1024));
    EXPECT_EQ(m->GetInputBitOffset(), 1024u * 8);
    EXPECT_EQ(m->channelMap().value(1)->address, QStringLiteral("%IX1024.0"));
    // Channel 9 was in the block's first byte before the move and is in its second now. Code that
    // remembers an address across a move would point at the wrong channel.
    EXPECT_EQ(m->channelMap().value(9)->address, QStringLiteral("%IX1025.0"));
    EXPECT_EQ(m->subModules().first()->m_uiInputOffset, 1024u);
    // The physical variable has to follow its channel, or the program would go on using the old
    // address.
    EXPECT_EQ(hw->GetPhyVars()->value(m->channelMap().value(9)->name.toUpper())->GetAddress(), QStringLiteral("%IX1025.0"));
    // A place that is taken refuses the move and changes nothing.
    auto* other = made.value(QStringLiteral("CDPModuleTST14"));
    // The other slave's input block already occupies this start, so the call returns false and the
    // module stays at byte 1024 with its addresses intact.
    EXPECT_FALSE(m->moveIOStart(1, other->GetInputBitOffset() / 8));
    EXPECT_EQ(m->GetInputBitOffset(), 1024u * 8);
    EXPECT_FALSE(m->moveIOStart(3, 0));
}

TEST_F(DPModules, PackedBitsKeepTheirPlaceInTheirByte)
{
    // One input/output slot whose bits alternate: inputs 0 and 1, output
    // 0, input 2.
    writeGsd(QStringLiteral("TSTMIX.GSD"), slaveGsd(QStringLiteral("TSTMIX"), 0x31,
                                                    QStringLiteral("Module=\"3 DI 1 DO\" 0x30\n1\nEndModule\n")));
    // The output sits between the inputs in channel order, yet inputs and outputs each count their
    // own bits.
    addChannelGroups({group(QStringLiteral("TSTMIX"), {"1:4"}, {"I0|0|1|0|0", "I1|0|1|0|1", "Q0|0|2|0|0", "I2|0|1|0|2"})});
    CDPModule* m = slave("CDPModule", QStringLiteral("2"), QStringLiteral("TSTMIX"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->channels().size(), 4);
    // The move makes the module pack its channels anew, which is the step under test: addresses
    // given at creation come from the layout's byte and bit fields.
    ASSERT_TRUE(m->moveIOStart(1, 100));
    // The output block was placed by the allocator, so its start is read from the module and not
    // assumed.
    const uint out = m->GetOutputBitOffset() / 8;
    // Channel 4 must get bit 2. If the output in channel 3 used up an input bit, it would land on
    // %IX100.3 instead. The third column is the absolute bit, 100 * 8 + 2 = 802.
    const struct { int channel; QString address; int bit; } rows[] = {
        {1, QStringLiteral("%IX100.0"), 800},
        {2, QStringLiteral("%IX100.1"), 801},
        {3, QStringLiteral("%QX%1.0").arg(out), int(out) * 8},
        {4, QStringLiteral("%IX100.2"), 802},
    };
    for (const auto& r : rows) {
        const QDPChannel* c = m->channelMap().value(quint16(r.channel));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->address, r.address) << r.channel;
        EXPECT_EQ(c->bitOffset, r.bit) << r.channel;
        // Address text, bit offset and physical variable are three copies of one place and have to
        // agree after packing.
        EXPECT_EQ(hw->GetPhyVars()->value(c->name.toUpper())->GetAddress(), r.address) << r.channel;
    }
}

TEST_F(DPModules, AnUnreadableChannelTypeStopsTheChannels)
{
    writeGsd(QStringLiteral("TST7.GSD"), slaveGsd(QStringLiteral("TST7"), 0x7,
                                                  QStringLiteral("Module=\"4 DI\" 0x10\n1\nEndModule\n")));
    // The third channel has type 7, which the module cannot read. Channel C behind it is an
    // ordinary BOOL but is not made either, since reading ends at the first unknown type.
    addChannelGroups({group(QStringLiteral("TST7"), {"1:4"}, {"A|0|1|0|0", "B|0|1|0|1", "T|7|1|0|2", "C|0|1|0|3"})});
    CDPModule* m = slave("CDPModule", QStringLiteral("2"), QStringLiteral("TST7"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->channels().size(), 2);
    for (const QDPChannel* c : m->channels()) {
        // A and B exist as channels but get neither an address nor a variable: a layout that
        // breaks off leaves no partly addressed module behind.
        EXPECT_TRUE(c->address.isEmpty());
        EXPECT_FALSE(hw->GetPhyVars()->contains(c->name.toUpper()));
    }
}

TEST_F(DPModules, AnInputOnlyModuleIsAddedWithTheOutputAreaFull)
{
    master();
    tagOffsetMemoryInfo all;
    all.ulSize = 4096;
    // One request for all 4096 bytes of area 2, the outputs, uses the area up before any slave
    // asks for a place. AllocOffset returns 0 on success.
    ASSERT_EQ(hw->AllocOffset(0, 0, &all, 2), 0);
    CDPModule* m = slave("CNX965C", QStringLiteral("2"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetOutputBitSize(), 0u);
    // 0xFFFFFFFF stands for "no place". The input block must have a real offset although nothing
    // is left for outputs.
    EXPECT_NE(m->GetInputBitOffset(), 0xFFFFFFFFu);
    EXPECT_TRUE(m->checkIQAddressOffset());
    // An output module does not fit: the add road's placement fails.
    EXPECT_THROW(slave("CNX966C", QStringLiteral("3")), QString);
    // An empty output block without a place is not range-tested: only the
    // placed input block is.
    m->releaseIOMemory();
    // After the release neither block has a place; this gives one back to the inputs alone. The
    // output offset stays 0xFFFFFFFF, which would fail any range test if the empty block were not
    // left out.
    ASSERT_TRUE(m->moveIOStart(1, 8));
    ASSERT_EQ(m->GetOutputBitOffset(), 0xFFFFFFFFu);
    errors.clear();
    EXPECT_TRUE(m->checkIQAddressOffset());
    EXPECT_TRUE(errors.list.isEmpty());
}

TEST_F(DPModules, BaudRateSupportOfTheSlave)
{
    // The last argument names the GSD keyword to leave out, so this slave lacks 187.5_supp alone.
    // The row with code 4 shows that its other rates are still accepted.
    writeGsd(QStringLiteral("TSTBAUD.GSD"),
             slaveGsd(QStringLiteral("TSTBAUD"), 0x42, QStringLiteral("Module=\"8 DI\" 0x10\n1\nEndModule\n"),
                      {QStringLiteral("187.5_supp")}));
    addChannelGroups({group(QStringLiteral("TSTBAUD"), {"1:1"}, {"B|2|1|0|0"})});
    struct Row {
        const char* cls;
        const char* model;
        quint8 code;
        bool refused;
    } rows[] = {
        {"CNX965C", "", 3, false},  // 187.5 kbit/s with 187.5_supp
        {"CDPModule", "TSTBAUD", 3, true},
        {"CDPModule", "TSTBAUD", 4, false},
        {"CNX965C", "", 5, true},   // code 5 is never supported
        {"CNX965C", "", 12, true},
    };
    for (const Row& r : rows) {
        errors.clear();
        CDPModule* m = slave(r.cls, QStringLiteral("2"), QString::fromLatin1(r.model));
        ASSERT_TRUE(m);
        // The rate belongs to the master's bus parameters, while the check runs in the compile of
        // each slave against its own GSD record.
        master()->busParams().baudRate = r.code;
        EXPECT_EQ(m->compile(1), r.refused ? -1 : 0) << r.model << " " << int(r.code);
        ASSERT_EQ(errors.count(3680), r.refused ? 1 : 0) << r.model << " " << int(r.code);
        if (r.refused) {
            EXPECT_EQ(errors.texts(3680).first(),
                      m->objectName() + QStringLiteral(" 不支持波特率") + GetDPBaudRateName(r.code));
            // The text names the slave that cannot follow, but the entry is filed under the
            // master, where the rate is set.
            EXPECT_EQ(errors.list.first().node, master()->DisplayName());  // on the master
        }
        // Each row uses station address 2 again, so the slave has to go before the next one is
        // made.
        drop(m);
    }
}

TEST_F(DPModules, AddressAndChannelNameChecks)
{
    CDPModule* a = slave("CNX965C", QStringLiteral("2"));
    CDPModule* b = slave("CNX966C", QStringLiteral("3"));
    ASSERT_TRUE(a && b);
    // An empty name and a repeated one, each reported.
    const_cast<QDPChannel*>(a->channelMap().value(3))->name.clear();
    // The copy is in lower case: two names that differ in letter case alone count as the same.
    const_cast<QDPChannel*>(b->channelMap().value(2))->name = a->channelMap().value(1)->name.toLower();
    // The names met so far are kept in the shared container. It is emptied first, then a's check
    // fills it and b's check finds the repeat there, which is why the error names b's channel 2
    // and not a's channel 1.
    hw->dataContainer()->compileNames().clear();
    EXPECT_FALSE(a->checkChannelNames());
    EXPECT_FALSE(b->checkChannelNames());
    ASSERT_EQ(errors.count(3677), 1);
    EXPECT_EQ(errors.texts(3677).first(), a->objectName() + QStringLiteral(" 通道号为3的通道名称为空"));
    ASSERT_EQ(errors.count(3678), 1);
    EXPECT_EQ(errors.texts(3678).first(), b->objectName() + QStringLiteral(" 通道号为2的通道名称重复定义"));
    // A block placed beyond its area, and one with a size and no place.
    errors.clear();
    // The block is moved while the input area still reaches byte 2048. The area is then cut to
    // 1024 and the memory list rebuilt, which leaves a placed block beyond its end.
    ASSERT_TRUE(a->moveIOStart(1, 2048));
    target.m_areaI = 1024;
    hw->HWInitializeMemoryList();
    EXPECT_FALSE(a->checkIQAddressOffset());
    EXPECT_EQ(errors.texts(3681), QStringList{a->objectName() + QStringLiteral(" 偏移地址超限")});
    EXPECT_TRUE(b->checkIQAddressOffset());  // no inputs: only its output block is tested
    errors.clear();
    // Without a place the module reports 3679, no room, and not 3681, out of range: the missing
    // place is told apart from a wrong one.
    a->releaseIOMemory();
    EXPECT_FALSE(a->checkIQAddressOffset());
    EXPECT_EQ(errors.texts(3679), QStringList{a->objectName() + QStringLiteral(" 无法分配偏移，空间不足")});
}

TEST_F(DPModules, StreamRoundTripAndOldForms)
{
    CDPModule* m = slave("CNX965", QStringLiteral("4"));
    ASSERT_TRUE(m);
    // 70000 does not fit into 16 bits, so the value survives only if the current form stores the
    // watchdog in 32.
    m->setWatchDog(70000);
    QByteArray bytes;
    std::unique_ptr<CDPModule> copy(reread<CDPModule>(m, nullptr, vp::SERILIZEVERSION, &bytes));
    ASSERT_TRUE(copy);
    // Saving the copy must give the same bytes again, which also covers fields that the checks
    // below do not name.
    EXPECT_EQ(streamOf(copy.get()), bytes);
    EXPECT_EQ(copy->getWatchDog(), 70000);
    ASSERT_EQ(copy->subModules().size(), 2);
    EXPECT_EQ(copy->subModules().at(1)->m_iId, 4);
    // A pointer cannot come out of a stream, so reading has to tie the sub-module to its GSD
    // definition again.
    EXPECT_TRUE(copy->subModules().at(1)->m_pCfgItems);
    EXPECT_EQ(copy->channels().size(), 56);
    EXPECT_EQ(copy->channelMap().value(56)->address, m->channelMap().value(56)->address);

    // Version 56: the watchdog in 16 bits (read unsigned), written back in 32.
    // Version 51: sub-modules without their id.
    auto oldStream = [&](int version) {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        vp::prepareStream(s);
        // The qualified call writes the CModule part alone; the CDPModule fields follow by hand.
        m->CModule::save(s);
        s << qint8(0) << qint32(m->GetInputBitOffset()) << qint32(m->GetInputBitSize())
          << qint32(m->GetOutputBitOffset()) << qint32(m->GetOutputBitSize());
        s << qint32(m->userParamLength());
        // writeBytes puts a 32-bit length of its own before the data, so the parameter length
        // stands in the stream twice.
        s.writeBytes(reinterpret_cast<const char*>(m->userParamData()), m->userParamLength());
        // As a signed 16-bit number 60000 is -5536. The reader has to take the two bytes as
        // unsigned to get 60000 back.
        s << qint8(0) << qint16(quint16(60000)) << qint8(22) << qint8(0x88) << false << false;
        s << qint32(40) << qint32(16) << qint32(-1);
        s << qint32(m->subModules().size());
        for (const QDPModule* sub : m->subModules()) {
            s << sub->m_iModuleIndex;
            // The id joined the sub-module record with version 52. A reader that expected it in
            // version 51 would take the configuration length for the id.
            if (version >= 52)
                s << sub->m_iId;
            s << sub->configLength();
            s.writeBytes(reinterpret_cast<const char*>(sub->configData()), sub->configLength());
            s << qint32(0) << sub->m_uiInputOffset << sub->m_uiOutputOffset << sub->m_usInputLength
              << sub->m_usOutputLength << sub->m_cKind << sub->m_usStartChannel << sub->m_usChannelCount
              << sub->name() << sub->m_iInputDataType << sub->m_iOutputDataType << false << false;
        }
        s << qint32(0);
        return data;
    };
    std::unique_ptr<CDPModule> v51(readBack<CDPModule>(oldStream(51), "CNX965", nullptr, 51));
    ASSERT_TRUE(v51);
    EXPECT_EQ(v51->getWatchDog(), 60000);
    ASSERT_EQ(v51->subModules().size(), 2);
    // A form without ids leaves the id at 0. The module index was in the stream and still reads 4,
    // so the two must not be mixed up for old projects.
    EXPECT_EQ(v51->subModules().at(1)->m_iId, 0);
    EXPECT_EQ(v51->subModules().at(1)->m_iModuleIndex, 4);
    std::unique_ptr<CDPModule> v56(readBack<CDPModule>(oldStream(56), "CNX965", nullptr, 56));
    ASSERT_TRUE(v56);
    EXPECT_EQ(v56->getWatchDog(), 60000);
    EXPECT_EQ(v56->subModules().at(1)->m_iId, 4);
    // Written back in the current form: the watchdog as 32 bits.
    std::unique_ptr<CDPModule> again(reread<CDPModule>(v56.get(), nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getWatchDog(), 60000);

    // Damaged streams are refused, never read half.
    for (int cut : {bytes.size() - 1, bytes.size() / 2, 200}) {
        std::unique_ptr<CDPModule> half(readBack<CDPModule>(bytes.left(cut), "CNX965", nullptr));
        EXPECT_FALSE(half) << cut;
    }
}

TEST_F(DPModules, WithoutItsGsdFileTheModuleSaysSoOnceAndKeepsItsData)
{
    CDPModule* m = slave("CNX965", QStringLiteral("4"));
    ASSERT_TRUE(m);
    // Saved while the GSD file is still there, as the reference for the comparison after the file
    // has gone.
    const QByteArray bytes = streamOf(m);
    ASSERT_TRUE(QFile::remove(install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/NX965.GSD"))));
    // The catalog is a single shared instance that has already read the file. Releasing it makes
    // the next use load the directory again, now without this model.
    QHWCatalogContainer::ReleaseInstance();
    errors.clear();
    std::unique_ptr<CDPModule> copy(readBack<CDPModule>(bytes, "CNX965", nullptr));
    ASSERT_TRUE(copy);
    // Comparing with a list of one text checks the wording and also that the message came once.
    EXPECT_EQ(errors.texts(0), QStringList{QStringLiteral("设备%1缺少配置信息！").arg(copy->DisplayName())});
    EXPECT_TRUE(copy->NeedCompile());
    // Saving again loses nothing of what was read.
    EXPECT_EQ(streamOf(copy.get()), bytes);
    errors.clear();
    EXPECT_EQ(copy->compile(1), -1);
    EXPECT_EQ(errors.texts(3673), QStringList{QStringLiteral("设备%1缺少配置信息！").arg(copy->DisplayName())});
}

TEST_F(DPModules, SOEDeviceAndChannelLookups)
{
    CDPModule* soe = slave("CNX186C", QStringLiteral("2"));
    CDPModule* plain = slave("CNX965C", QStringLiteral("3"));
    ASSERT_TRUE(soe && plain);
    EXPECT_TRUE(soe->IsSOEDevice());
    EXPECT_FALSE(plain->IsSOEDevice());
    // The status sub-module takes its types and channel count from the GSD.
    ASSERT_EQ(soe->subModules().size(), 2);
    EXPECT_EQ(soe->subModules().first()->name(), QStringLiteral("status"));
    EXPECT_EQ(soe->subModules().first()->m_iInputDataType, 3);
    EXPECT_EQ(soe->subModules().first()->m_usChannelCount, 1);
    // The status sub-module has one channel, number 1, so the second starts at 2 and channel 5
    // used below is its fourth.
    EXPECT_EQ(soe->subModules().at(1)->m_usStartChannel, 2);
    QDPChannel* c = soe->channelMap().value(5);
    c->comment = QStringLiteral("Breaker 5");
    // The lookup is by variable name without regard to letter case and returns the module's own
    // channel object, not a copy.
    EXPECT_EQ(soe->findSOEDeviceByVar(c->name.toLower()), c);
    EXPECT_EQ(soe->findSOEDeviceByVar(QStringLiteral("NONE")), nullptr);
    CPhysicalPointDB* point = hw->GetPhyVars()->value(c->name.toUpper());
    ASSERT_TRUE(point);
    EXPECT_EQ(hw->GetSOEDevNameByVar(point), soe->DisplayName());
    // The comment was set on the channel with no update call in between, so the variable has to
    // answer with the channel's present text.
    EXPECT_EQ(point->GetComment(), QStringLiteral("Breaker 5"));
    EXPECT_EQ(hw->GetSOEDevNameByVar(hw->GetPhyVars()->value(plain->channels().first()->name.toUpper())), QString());
}

// --- the record and the area table ------------------------------------------------------

TEST_F(DPModules, WatchdogFactors)
{
    // The watchdog time is f1 * f2 * 10 ms with factors of 1 to 255. 2560 ms is 256 units, 2 *
    // 128. 2570 ms is 257, a prime, so it becomes 255 * 1, or 2550 ms. 650000 ms has no exact pair
    // either and becomes 255 * 255, or 650250 ms.
    struct Row { int ms; int f1; int f2; } rows[] = {
        {1000, 1, 100}, {2560, 2, 128}, {2570, 255, 1}, {10, 1, 1}, {650000, 255, 255},
    };
    for (const Row& r : rows) {
        quint8 a = 0, b = 0;
        CDPModule::watchdogFactors(r.ms, a, b);
        EXPECT_EQ(int(a), r.f1) << r.ms;
        EXPECT_EQ(int(b), r.f2) << r.ms;
    }
}

TEST_F(DPModules, TheRecordByteForByte)
{
    addRecordModel(*this);
    CDPModule* m = slave("CDPModule", QStringLiteral("3"), QStringLiteral("TSTREC"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->userParamLength(), 2u);
    BE data;
    // These first 25 bytes hold the GSD ident number 0x1234 and the station address 3. The byte at
    // offset 11 carries the slave flags, which the next case reads by that offset.
    data.u32(0).u32(0x1234).u8(3).u16(33).u8(0x80).u8(0).u8(8).zeros(6).u8(0).zeros(4);
    // The parameter block's length 11 counts its own two bytes: 2 + 7 fixed bytes + 2 user bytes.
    // 1 and 100 are the factors of the 1000 ms watchdog, 22 is the station delay, and 5 and 6 are
    // the user bytes from the GSD.
    data.u16(11).u8(0x88).u8(1).u8(100).u8(22).u16(0x1234).u8(0).u8(5).u8(6);
    // The configuration block counts itself too: 2 + 2 identifier bytes = 4. The length 2 after it
    // is a block with nothing in it.
    data.u16(4).u8(0x10).u8(0x20).u16(2).zeros(16);
    ASSERT_EQ(data.b.size(), 58);
    // The header is 47 bytes. The length it carries is that of the whole record, header included.
    auto header = [&](quint32 length) {
        BE h;
        h.u8('M').u32(length).u8('M').u32(m->ObjectID()).u16(0).u16(2).u16(0).u8(0).u32(3).u8(0).u32(0).u32(8).u32(0)
            .u32(8).u8(5).u32(0xFFFFFFFFu).u32(0);
        return h.b;
    };
    BE incremental;
    // 47 + 2 + 4 + 58 + 2 + 2 = 115, the length given to the header.
    incremental.raw(header(115)).u16(0).u32(58).raw(data.b).u16(0).u16(0);
    EXPECT_EQ(hex(incrementalRecord(m)), hex(incremental.b));
    BE normal;
    // The normal form has one more 32-bit zero behind the data, hence 119 instead of 115.
    normal.raw(header(119)).u16(0).u32(58).raw(data.b).u32(0).u16(0).u16(0);
    EXPECT_EQ(hex(normalRecord(m)), hex(normal.b));
    EXPECT_EQ(m->GetInputByteSize(), 1u);
    EXPECT_EQ(m->GetOutputByteSize(), 1u);
}

TEST_F(DPModules, StationStatusAndSlaveFlags)
{
    // Freeze and sync support: 0xB8 kept, 0x88 downloaded.
    CDPModule* own = slave("CNX965C", QStringLiteral("2"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->stationStatus(), 0xB8);
    QByteArray r = incrementalRecord(own);
    // The slave data starts behind the 47 header bytes, a 16-bit value and the 32-bit data length,
    // at byte 53. The offsets 11, 27 and 33 below count from there.
    const int data = 47 + 2 + 4;
    // 0xB8 without the sync bit 0x20 and the freeze bit 0x10 is 0x88. The module keeps the full
    // value; the bits are taken out while the record is written.
    EXPECT_EQ(quint8(r.at(data + 27)), 0x88);
    EXPECT_EQ(quint8(r.at(data + 11)), 0x80);
    // The maker's own module never carries the DPV1 and fail-safe bits.
    writeGsd(QStringLiteral("TSTDPV1.GSD"),
             slaveGsd(QStringLiteral("TSTDPV1"), 0x51, QStringLiteral("DPV1_Slave=1\nFail_Safe=1\n"
                                                                      "Module=\"8 DI\" 0x10\n1\nEndModule\n")));
    addChannelGroups({group(QStringLiteral("TSTDPV1"), {"1:1"}, {"B|2|1|0|0"})});
    CDPModule* dpv1 = slave("CDPModule", QStringLiteral("3"), QStringLiteral("TSTDPV1"));
    // Both flags are confirmed as read from the GSD first, so the plain 0x80 below shows that they
    // were held back and not missing.
    ASSERT_TRUE(dpv1 && dpv1->dpv1Flag() && dpv1->failSafeFlag());
    EXPECT_EQ(quint8(incrementalRecord(dpv1).at(data + 11)), 0x80);
    // Another maker's slave with both: 0xA8; its group byte 4.
    CDPModule* other = slave("COtherDpModle", QStringLiteral("4"), QStringLiteral("BFDP32"));
    ASSERT_TRUE(other && other->gsdData());
    r = incrementalRecord(other);
    // 0xA8 is the basic 0x80 with 0x20 and 0x08 added for the two GSD flags.
    EXPECT_EQ(quint8(r.at(data + 11)), 0xA8);
    EXPECT_EQ(quint8(r.at(data + 33)), 4);
}

TEST_F(DPModules, AreaTableWidthCodes)
{
    // NX165C and NX165 with two input slots each.
    const QString body = QStringLiteral("Module=\"4 AI\" 0x53\n1\nEndModule\nModule=\"4 AI b\" 0x53\n2\nEndModule\n");
    writeGsd(QStringLiteral("NX165.GSD"), slaveGsd(QStringLiteral("NX165"), 0x165, body));
    writeGsd(QStringLiteral("NX165C.GSD"), slaveGsd(QStringLiteral("NX165C"), 0x166, body));
    writeGsd(QStringLiteral("BY-966.GSD"), slaveGsd(QStringLiteral("BY-966"), 0x966, body));
    QStringList channels;
    // Type 3 is a WORD channel, two bytes each. The second slot starts at byte 8, so i = 5 gives 8
    // + 2 * 1 = 10.
    for (int i = 0; i < 8; ++i)
        channels << QStringLiteral("AI%1|3|1|%2|0").arg(i).arg(i < 4 ? 2 * i : 8 + 2 * (i - 4));
    const QString path = install.filePath(QStringLiteral("Target/HardWare/ModuleChannel.ini"));
    {
        // The shipped NX165C has one slot: this case's layout replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(f.readAll());
        f.close();
        // The line end belongs to the search text, so a longer name that begins with NX165C is
        // left as it is.
        text.replace(QStringLiteral("Name=NX165C\n"), QStringLiteral("Name=NX165C_SHIPPED\n"));
        // Opened again with Truncate to write the file anew. The file object ends with this block,
        // so the text is on disk before the new groups are added.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }
    addChannelGroups({group(QStringLiteral("NX165C"), {"1:4", "2:4"}, channels),
                      group(QStringLiteral("NX165"), {"1:4", "2:4"}, channels),
                      group(QStringLiteral("BY-966"), {"1:4", "2:4"}, channels)});
    // The relabelled NX165C BY-966 has codes of its own: 2 first, then 1.
    struct Row { const char* cls; int first; int second; } rows[] = {
        {"CNX165C", 1, 2}, {"CNX165", 2, 2}, {"CDPModule", 2, 2}, {"CBY_966", 2, 1}};
    // The plain CDPModule runs with the NX165 model, which separates what the base class does from
    // what CNX165 does with the same GSD data.
    for (const Row& r : rows) {
        CDPModule* m = slave(r.cls, QStringLiteral("2"), qstrcmp(r.cls, "CDPModule") == 0 ? QStringLiteral("NX165") : QString());
        ASSERT_TRUE(m) << r.cls;
        // The table has two halves, inputs first and outputs second. In each half entry 0 is the
        // number of slots, and the columns for offset, width code and length start at 1, 1 + 64
        // and 1 + 128.
        QVector<qint32> table(2 * kDPAreaHalf, 0);
        m->getIOAreaTable(table.data(), 2);
        ASSERT_EQ(table[0], 2) << r.cls;
        EXPECT_EQ(table[1 + 64], r.first) << r.cls;
        EXPECT_EQ(table[2 + 64], r.second) << r.cls;  // WORD channels give 2 in the base too
        EXPECT_EQ(table[1], qint32(m->GetInputBitOffset() / 8));
        // Offsets are in bytes within the whole input area, so the second slot lies 8 bytes behind
        // the first.
        EXPECT_EQ(table[2], qint32(m->GetInputBitOffset() / 8 + 8));
        EXPECT_EQ(table[1 + 128], 8);
        EXPECT_EQ(table[kDPAreaHalf], 0);
        if (qstrcmp(r.cls, "CBY_966") == 0) {
            // Without the model's channel layout it leaves the table alone.
            m->setModuleName(QStringLiteral("BY-966X"));
            table.fill(7);
            m->getIOAreaTable(table.data(), 2);
            EXPECT_EQ(table[0], 7);
            EXPECT_EQ(table[kDPAreaHalf], 7);
        }
        drop(m);
    }
}

TEST_F(DPModules, AreaTableCodesByChannelTypeAndAMissingFirstChannel)
{
    // The base's codes follow the type of a slot's first channel: BOOL 0,
    // BYTE 1, WORD 2; a slot whose first channel is missing adds nothing.
    auto* m = slave("CNX965", QStringLiteral("2"));
    QVector<qint32> table(2 * kDPAreaHalf, 0);
    m->getIOAreaTable(table.data(), 2);
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[1 + 64], 0);
    // The lengths are the data bytes of each slot, 3 and 2, without the padding between them. The
    // output half has one entry because the first slot has no outputs.
    EXPECT_EQ(table[1 + 128], 3);
    EXPECT_EQ(table[2 + 128], 2);
    EXPECT_EQ(table[kDPAreaHalf], 1);
    EXPECT_EQ(table[kDPAreaHalf + 1 + 128], 2);
    // No channel 99 exists, so the first slot loses its first channel and with it the source of
    // its width code.
    m->subModules().first()->m_usStartChannel = 99;
    table.fill(0);
    // The handler must be a plain function pointer, so the lambda cannot capture anything. A
    // static list is reachable without a capture.
    static QStringList debugLines;
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { debugLines << text; });
    m->getIOAreaTable(table.data(), 2);
    // The former handler is put back before any check runs, so the output of a failing check does
    // not end up in the list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(debugLines.contains(QStringLiteral("Start channel NO: 99 not found!\n"))) << debugLines.join('|').toStdString();
    EXPECT_EQ(table[0], 1);
    // The entries stay without a gap: the second slot moves up into the first place, with its own
    // offset of 4 bytes into the block.
    EXPECT_EQ(table[1], qint32(m->GetInputBitOffset() / 8 + 4));
    table.fill(0);
    m->getIOAreaTable(table.data(), 1);  // fewer than two halves: nothing
    EXPECT_EQ(table[0], 0);
}

TEST_F(DPModules, ASlaveBeyondTheMastersLimitsFailsItsRecord)
{
    // 245 configuration bytes, and 65 input slots.
    QString body;
    // Each slot has four identifier bytes, 65 * 4 = 260 in total, above the 244 bytes that still
    // pass below.
    for (int i = 0; i < 65; ++i)
        body += QStringLiteral("Module=\"M%1\" 0x10,0x00,0x00,0x00\n%2\nEndModule\n").arg(i).arg(i + 1);
    writeGsd(QStringLiteral("TSTBIG.GSD"),
             slaveGsd(QStringLiteral("TSTBIG"), 0x99, body, {},
                      QStringLiteral("Modular_Station=1\nMax_Module=80\nMax_Input_Len=244\nMax_Output_Len=244\n")));
    QStringList children, channels;
    for (int i = 0; i < 65; ++i) {
        children << QStringLiteral("%1:1").arg(i + 1);
        // Each slot has one input byte, placed four bytes after that of the slot before, so slot i
        // starts at byte 4 * i.
        channels << QStringLiteral("B%1|2|1|%2|0").arg(i).arg(4 * i);
    }
    addChannelGroups({group(QStringLiteral("TSTBIG"), children, channels),
                      group(QStringLiteral("TSTBIG2"), children.mid(0, 61), channels.mid(0, 61))});
    // The GSD still lists all 65 modules. The layout with its 61 slots decides how many the slave
    // gets.
    writeGsd(QStringLiteral("TSTBIG2.GSD"),
             slaveGsd(QStringLiteral("TSTBIG2"), 0x98, body, {},
                      QStringLiteral("Modular_Station=1\nMax_Module=80\nMax_Input_Len=244\nMax_Output_Len=244\n")));
    CDPModule* big = slave("CDPModule", QStringLiteral("2"), QStringLiteral("TSTBIG"));
    ASSERT_TRUE(big);
    ASSERT_EQ(big->subModules().size(), 65);
    // Both forms of the record are refused, the normal one (true) and the incremental one (false).
    EXPECT_EQ(big->CreateDownLoadData(1, true), -1);
    EXPECT_EQ(big->CreateDownLoadData(1, false), -1);
    errors.clear();
    // The qualified call runs the compile of CModule and not an override, and the failure to build
    // the record has to surface there as error 3675.
    EXPECT_EQ(big->CModule::compile(1), -1);
    EXPECT_EQ(errors.count(3675), 1);
    // 61 slots of 4 configuration bytes: 244 bytes, within the limit.
    CDPModule* fits = slave("CDPModule", QStringLiteral("3"), QStringLiteral("TSTBIG2"));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->CreateDownLoadData(1, true), 0);
    // 54 is the data part without user or configuration bytes: the 58 of the small record less 2
    // and 2. The first 4 of the end is the extra zero of the normal form, the last 4 the two
    // 16-bit values. Together that is 359 bytes.
    EXPECT_EQ(fits->keptDownloadBytes().size(), 47 + 2 + 4 + 54 + 244 + 4 + 4);
}
