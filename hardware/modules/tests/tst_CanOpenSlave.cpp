// The CANopen slave device: its logic device, the channels and areas of its
// enabled PDOs (byte objects aligned, BOOLs packed), the heartbeat check,
// the node id, a full area, deletion and the project stream.
#include "CanOpenTestSupport.h"
#include "TypedInput.h"

#include <fieldbus/canopen/GeneralPropertiesView.h>
#include <testsupport/ScriptedUiHost.h>

#include <QSpinBox>
#include <QTabWidget>

using namespace vp::test;

namespace {

struct CanOpenSlaveTest : CanOpenStation {
    ScriptedUiHost ui;
    void SetUp() override
    {
        CanOpenStation::SetUp();
        registerDemo();
    }
    static QStringList addresses(const CCanOpenSlave* s)
    {
        QStringList a;
        for (const CModbusChannel* c : s->channels())
            a << c->address;
        return a;
    }
};

}  // namespace

TEST_F(CanOpenSlaveTest, ANewSlaveHasItsLogicDeviceAndNoChannels)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    ASSERT_TRUE(s->logicDevice());
    const CanOpenSlaveLogicDevice& d = *s->logicDevice();
    EXPECT_EQ(d.deviceDescName, QStringLiteral("DemoIO"));
    EXPECT_EQ(d.properties.logicName, QStringLiteral("DemoIO"));
    EXPECT_EQ(d.properties.nodeId, QStringLiteral("5"));
    EXPECT_EQ(d.properties.heartbeatProducerTime, 50);
    EXPECT_EQ(d.properties.deviceType.text, QStringLiteral("0x00030191"));
    EXPECT_EQ(d.properties.vendorId.text, QStringLiteral("0x1"));
    // The EDS offset plus the node id.
    EXPECT_EQ(d.properties.emcyCobId, QStringLiteral("0x85"));
    EXPECT_EQ(d.sdoTimeout, 1000);
    EXPECT_TRUE(s->channels().isEmpty());
    EXPECT_EQ(qint32(s->GetInputBitOffset()), -1);
    EXPECT_EQ(qint32(s->GetOutputBitOffset()), -1);
    EXPECT_EQ(s->GetInputBitSize(), 0u);
    EXPECT_EQ(s->GetOutputBitSize(), 0u);
    EXPECT_EQ(s->getModuleCategory(), CModule::Device);
    EXPECT_EQ(master()->logicDevice()->heartbeatConsumers, (QMap<QString, int>{{QStringLiteral("5"), 100}}));
    // Its diagnosis group is the CANopen slave's, whatever the name.
    EXPECT_TRUE(s->getDiagnose());
}

TEST_F(CanOpenSlaveTest, WithoutItsDescriptionASlaveHasNoLogicDeviceAndDoesNotCompile)
{
    auto* s = new CCanOpenSlave(master());
    s->init(QStringLiteral("Unknown"));
    enter(s);
    EXPECT_FALSE(s->AllocInOutMem());
    EXPECT_FALSE(s->logicDevice());
    Reported reported;
    EXPECT_EQ(s->compile(1), -1);
    ASSERT_EQ(reported.errors.size(), 1);
    EXPECT_EQ(reported.errors.at(0).index, 3673);
}

TEST_F(CanOpenSlaveTest, ATransmitPdoOfThreeSizesAlignsEachObject)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"));
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8)
                    << entryOf(QStringLiteral("6001"), QStringLiteral("0"), 16, QStringLiteral("0x0006"))
                    << entryOf(QStringLiteral("6002"), QStringLiteral("0"), 32, QStringLiteral("0x0007"));
    setPdos(s, {tpdo});
    EXPECT_EQ(s->GetInputBitSize(), 64u);
    EXPECT_EQ(s->GetOutputBitSize(), 0u);
    const int b = int(s->GetInputBitOffset() / 8);
    EXPECT_EQ(b % 4, 0);
    EXPECT_EQ(addresses(s), (QStringList{QStringLiteral("%IB%1").arg(b), QStringLiteral("%IW%1").arg(b + 2),
                                         QStringLiteral("%ID%1").arg(b + 4)}));
    QList<int> numbers, types;
    for (const CModbusChannel* c : s->channels()) {
        numbers << c->channelNo;
        types << c->typeId;
        EXPECT_EQ(c->direction, 1);
        EXPECT_EQ(c->name, QStringLiteral("CANOPEN_%1_%2").arg(s->ObjectID()).arg(c->channelNo));
        EXPECT_TRUE(hw->GetPhyVars()->contains(c->name.toUpper()));
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    EXPECT_EQ(types, (QList<int>{2, 3, 5}));  // BYTE, WORD, DWORD
    const PdoMappingInstance& stored = s->logicDevice()->pdoMappings.first();
    QStringList offsets;
    QList<int> channels;
    for (const PdoMappingObjectRef& e : stored.subObjects) {
        offsets << AsPdoMappingInstance(e)->offsetText;
        channels << AsPdoMappingInstance(e)->channelNumber;
    }
    EXPECT_EQ(offsets, (QStringList{QString::number(b), QString::number(b + 2), QString::number(b + 4)}));
    EXPECT_EQ(channels, (QList<int>{1, 2, 3}));
}

TEST_F(CanOpenSlaveTest, ADisabledPdoGetsNoChannelsAndNoSpace)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance off = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"), false);
    off.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    rpdo.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8)
                    << entryOf(QStringLiteral("6200"), QStringLiteral("2"), 8);
    // All receive PDOs come first in the list; the disabled transmit PDO
    // takes nothing.
    setPdos(s, {rpdo, off});
    EXPECT_EQ(s->GetInputBitSize(), 0u);
    EXPECT_EQ(s->GetOutputBitSize(), 32u);
    const int b = int(s->GetOutputBitOffset() / 8);
    EXPECT_EQ(addresses(s), (QStringList{QStringLiteral("%QB%1").arg(b), QStringLiteral("%QB%1").arg(b + 1)}));
    ASSERT_EQ(s->channels().size(), 2);
    EXPECT_EQ(s->channels().at(0)->direction, 2);
    EXPECT_EQ(s->channel(1), s->channels().at(0));
}

TEST_F(CanOpenSlaveTest, BoolsArePackedIntoBytesAndTheRecordAgrees)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    for (int i = 1; i <= 3; ++i)
        rpdo.subObjects << entryOf(QStringLiteral("2000"), QString::number(i), 1, QStringLiteral("0x0001"));
    rpdo.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    rpdo.subObjects << entryOf(QStringLiteral("2000"), QStringLiteral("4"), 1, QStringLiteral("0x0001"));
    setPdos(s, {rpdo});
    // Three bits in the first byte, the byte object in the next one, the
    // last bit in the byte after it.
    EXPECT_EQ(s->GetOutputBitSize(), 32u);
    const int b = int(s->GetOutputBitOffset() / 8);
    EXPECT_EQ(addresses(s), (QStringList{QStringLiteral("%QX%1.0").arg(b), QStringLiteral("%QX%1.1").arg(b),
                                         QStringLiteral("%QX%1.2").arg(b), QStringLiteral("%QB%1").arg(b + 1),
                                         QStringLiteral("%QX%1.0").arg(b + 2)}));
    EXPECT_EQ(s->channels().at(0)->typeId, 0);
    EXPECT_EQ(s->channels().at(3)->typeId, 2);

    CanOpenSlaveBlock block;
    QStringList problems;
    ASSERT_TRUE(s->buildBlock(block, problems)) << problems.join('\n').toStdString();
    ASSERT_EQ(block.pdos.size(), 1);
    QList<quint32> bits;
    for (const _tagCCPdoIOChannel& c : block.pdos.first().channels)
        bits << quint32(c.ulBitOffset);
    const quint32 at = quint32(b) * 8;
    EXPECT_EQ(bits, (QList<quint32>{at, at + 1, at + 2, at + 8, at + 16}));
    for (int i = 0; i < s->channels().size(); ++i)
        EXPECT_EQ(quint32(s->channels().at(i)->bitOffset), bits.at(i));
}

TEST_F(CanOpenSlaveTest, HeartbeatTimesAreCheckedAgainstTheTask)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    struct Case {
        int producer;
        int consumer;  // -1: no key for the slave
        QList<int> errors;  // none: passes
    };
    // Both times wrong: one check reports both.
    const Case cases[] = {{5, 100, {3700}},  {50, 55, {3701}}, {50, 60, {}},
                          {10, 20, {}},      {50, -1, {3701}}, {5, 10, {3700, 3701}}};
    for (const Case& c : cases) {
        s->logicDevice()->properties.heartbeatProducerTime = c.producer;
        QMap<QString, int>& map = master()->logicDevice()->heartbeatConsumers;
        map.clear();
        if (c.consumer >= 0)
            map.insert(QStringLiteral("5"), c.consumer);
        Reported reported;
        EXPECT_EQ(s->checkHeartbeat(), c.errors.isEmpty()) << c.producer << " " << c.consumer;
        ASSERT_EQ(reported.errors.size(), c.errors.size()) << c.producer << " " << c.consumer;
        for (int i = 0; i < c.errors.size(); ++i) {
            EXPECT_EQ(reported.errors.at(i).index, c.errors.at(i));
            const QString tail =
                c.errors.at(i) == 3700
                    ? QStringLiteral("的心跳报文发送周期必须大于等于IEC任务周期")
                    : QStringLiteral("的主站心跳报文检测周期必须至少大于等于从站心跳报文发送周期一个IEC任务周期");
            EXPECT_EQ(reported.errors.at(i).text, QStringLiteral("从站设备[%1]%2").arg(s->objectName(), tail));
        }
    }
    // Without a task of the master's name the check fails silently (the
    // master reports the task).
    master()->setIECTaskName(QStringLiteral("Nothing"));
    Reported reported;
    EXPECT_FALSE(s->checkHeartbeat());
    EXPECT_TRUE(reported.errors.isEmpty());
}

// The node id as the user changes it, on the general page.
TEST_F(CanOpenSlaveTest, ANewNodeIdMovesTheHeartbeatEntry)
{
    CCanOpenSlave* a = slave(QStringLiteral("5"));
    slave(QStringLiteral("6"));
    QMap<QString, int>& map = master()->logicDevice()->heartbeatConsumers;
    map[QStringLiteral("5")] = 250;
    QTabWidget tabs;
    ASSERT_TRUE(a->onOpenModule(&tabs));
    QSpinBox* id = a->generalView()->nodeIdBox();
    ASSERT_TRUE(id);
    typeAndConfirm(id, 7);
    EXPECT_EQ(a->getModuleAddress(), QStringLiteral("7"));
    EXPECT_EQ(a->logicDevice()->properties.nodeId, QStringLiteral("7"));
    EXPECT_EQ(map, (QMap<QString, int>{{QStringLiteral("6"), 100}, {QStringLiteral("7"), 250}}));
    // A taken id leaves the map as it is.
    ui.expectMessage(QStringLiteral("从站ID'6'已经被使用，已恢复设置！"), vp::ui::Ok);
    typeAndConfirm(id, 6);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(a->getModuleAddress(), QStringLiteral("7"));
    EXPECT_EQ(map, (QMap<QString, int>{{QStringLiteral("6"), 100}, {QStringLiteral("7"), 250}}));
}

TEST_F(CanOpenSlaveTest, AnAreaWithoutAPlaceHasNoChannelsAndFailsTheCompile)
{
    target.m_areaQ = 4;
    hw->HWInitializeMemoryList();
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"));
    for (int i = 1; i <= 8; ++i) {
        rpdo.subObjects << entryOf(QStringLiteral("6200"), QString::number(i), 8);
        tpdo.subObjects << entryOf(QStringLiteral("6000"), QString::number(i), 8);
    }
    ui.expectMessage(QStringLiteral("数据区超范围，不可分配!"), vp::ui::Ok);
    setPdos(s, {rpdo, tpdo});
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(qint32(s->GetOutputBitOffset()), -1);
    EXPECT_EQ(s->GetOutputBitSize(), 64u);
    // The inputs found their place and have their channels.
    EXPECT_NE(qint32(s->GetInputBitOffset()), -1);
    ASSERT_EQ(s->channels().size(), 8);
    for (const CModbusChannel* c : s->channels())
        EXPECT_EQ(c->direction, 1);
    Reported reported;
    EXPECT_EQ(s->compile(1), -1);
    ASSERT_FALSE(reported.errors.isEmpty());
    EXPECT_EQ(reported.errors.at(0).index, 3679);
}

TEST_F(CanOpenSlaveTest, ADeletedSlaveGivesBackItsAreasItsVariablesAndItsHeartbeatEntry)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"));
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    setPdos(s, {tpdo});
    const uint offset = s->GetInputBitOffset();
    const QString name = s->channels().first()->name.toUpper();
    ASSERT_TRUE(hw->GetPhyVars()->contains(name));
    hw->dataContainer()->deleteAModule(s->ObjectID());
    EXPECT_FALSE(hw->GetPhyVars()->contains(name));
    EXPECT_TRUE(master()->logicDevice()->heartbeatConsumers.isEmpty());
    CCanOpenSlave* next = slave(QStringLiteral("6"));
    setPdos(next, {tpdo});
    EXPECT_EQ(next->GetInputBitOffset(), offset);
}

TEST_F(CanOpenSlaveTest, TheStreamKeepsEverythingWithAndWithoutALogicDevice)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    rpdo.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"));
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    setPdos(s, {rpdo, tpdo});
    s->logicDevice()->sdoTimeout = 2500;
    const QByteArray bytes = streamOf(s);

    CCanOpenSlave again;
    QDataStream in(bytes);
    vp::prepareStream(in);
    again.load(in);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(streamOf(&again), bytes);
    ASSERT_TRUE(again.logicDevice());
    EXPECT_EQ(again.logicDevice()->sdoTimeout, 2500);
    ASSERT_EQ(again.logicDevice()->pdoMappings.size(), 2);
    EXPECT_EQ(again.logicDevice()->pdoMappings.at(0).indexText, QStringLiteral("RPDO1"));
    EXPECT_EQ(again.logicDevice()->pdoMappings.at(1).direction, 1);
    EXPECT_EQ(again.channels().size(), 2);
    EXPECT_EQ(again.GetOutputBitOffset(), s->GetOutputBitOffset());
    EXPECT_EQ(again.channel(2)->address, s->channel(2)->address);

    // A slave without its logic device writes the defaults, which read back.
    CCanOpenSlave bare;
    const QByteArray plain = streamOf(&bare);
    CCanOpenSlave loaded;
    QDataStream in2(plain);
    vp::prepareStream(in2);
    loaded.load(in2);
    ASSERT_EQ(in2.status(), QDataStream::Ok);
    EXPECT_TRUE(in2.atEnd());
    ASSERT_TRUE(loaded.logicDevice());
    EXPECT_EQ(loaded.logicDevice()->sdoTimeout, 1000);
    EXPECT_EQ(streamOf(&loaded), plain);

    // A stream cut anywhere is refused, never read past.
    for (int cut = 0; cut < bytes.size(); cut += 7) {
        CCanOpenSlave partial;
        QDataStream part(bytes.left(cut));
        vp::prepareStream(part);
        partial.load(part);
        EXPECT_NE(part.status(), QDataStream::Ok) << cut;
    }
}

TEST_F(CanOpenSlaveTest, TheCompiledSlaveClearsItsMark)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    rpdo.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    setPdos(s, {rpdo});
    EXPECT_TRUE(s->NeedCompile());
    Reported reported;
    EXPECT_EQ(s->compile(1), 0);
    EXPECT_TRUE(reported.errors.isEmpty());
    EXPECT_FALSE(s->NeedCompile());
    EXPECT_FALSE(s->keptDownloadBytes().isEmpty());
}
