// The CANopen slave's download record, written here from the record's
// layout: the worked example of a slave with one receive PDO byte for byte,
// disabled and empty PDOs, device parameters, a slave without its master,
// the EMCY COB-ID, both byte orders, and what the description lacks as
// compile errors of the slave.
#include "CanOpenTestSupport.h"

#include <testsupport/ScriptedUiHost.h>

using namespace vp::test;

namespace {

struct CanOpenRecord : CanOpenStation {
    ScriptedUiHost ui;
    void SetUp() override
    {
        CanOpenStation::SetUp();
        registerDemo();
    }
    // The slave of the worked example: node id 5, one enabled receive PDO
    // RPDO1 (COB-ID 0x205, transmission type 0xFF, inhibit time 0) mapping
    // 6200h/01h and 6200h/02h of 8 bits.
    CCanOpenSlave* example()
    {
        CCanOpenSlave* s = slave(QStringLiteral("5"));
        PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
        rpdo.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8)
                        << entryOf(QStringLiteral("6200"), QStringLiteral("2"), 8);
        setPdos(s, {rpdo});
        return s;
    }
    static LE& sdo(LE& e, quint16 index, quint16 sub, quint16 type, quint8 size, quint32 value)
    {
        return e.u16(index).u16(sub).u16(type).u8(size).u32(value);
    }
    static QByteArray block(CCanOpenSlave* s, bool big = false)
    {
        CanOpenSlaveBlock b;
        QStringList problems;
        EXPECT_TRUE(s->buildBlock(b, problems)) << problems.join('\n').toStdString();
        QByteArray bytes(int(CanOpenSlaveBlockSize(b)), '\0');
        bytes.truncate(int(WriteCanOpenSlaveBlock(b, big, bytes.data())));
        return bytes;
    }
    static QList<_tagCCSdo> sdos(CCanOpenSlave* s)
    {
        CanOpenSlaveBlock b;
        QStringList problems;
        s->buildBlock(b, problems);
        return b.sdos;
    }
    static QString text(const _tagCCSdo& e)
    {
        return QStringLiteral("%1/%2,%3,%4,%5")
            .arg(e.usIndex, 0, 16)
            .arg(e.usSubIndex, 0, 16)
            .arg(e.usDataType)
            .arg(e.bySize)
            .arg(e.Value, 0, 16);
    }
    static QStringList texts(const QList<_tagCCSdo>& list)
    {
        QStringList t;
        for (const _tagCCSdo& e : list)
            t << text(e);
        return t;
    }
};

// The type class of the data type 0x0005 (the name table gives "LINT").
constexpr quint16 kUnsigned8Class = 26;

}  // namespace

TEST_F(CanOpenRecord, TheWorkedExampleIsWrittenByteForByte)
{
    CCanOpenSlave* s = example();
    const quint32 b = s->GetOutputBitOffset() / 8;
    LE e;
    e.u32(0).u32(5).u8(1).u8(7).u32(0x00030191).u16(5).u32(0).u32(0).u16(0).u32(0x85).u16(1000).u16(12).u16(1);
    sdo(e, 0x1017, 0, 6, 16, 50);
    sdo(e, 0x1014, 0, 7, 32, 0x80000085);
    sdo(e, 0x1014, 0, 7, 32, 0x85);
    sdo(e, 0x1016, 0x80, 8, 32, 0x50064);
    sdo(e, 0x1400, 1, 7, 32, 0x80000205);
    sdo(e, 0x1600, 0, 5, 8, 0);
    sdo(e, 0x1600, 1, 7, 32, 0x62000108);
    sdo(e, 0x1600, 2, 7, 32, 0x62000208);
    sdo(e, 0x1600, 0, 5, 8, 2);
    sdo(e, 0x1400, 2, 5, 8, 0xFF);
    sdo(e, 0x1400, 3, 6, 16, 0);
    sdo(e, 0x1400, 1, 7, 32, 0x205);
    e.u8(1).u32(0x205).u8(0).u16(0).u8(0xFF).u8(2);
    e.u8(1).u16(0).u16(kUnsigned8Class).u32(8 * b).u8(8);
    e.u8(2).u16(0).u16(kUnsigned8Class).u32(8 * (b + 1)).u8(8);
    ASSERT_EQ(e.b.size(), 198);
    EXPECT_EQ(block(s).toHex(), e.b.toHex());

    // The whole record: the module header, no items, the block, the change
    // entries (none: a slave has no children) and the trailer.
    Reported reported;
    ASSERT_EQ(s->compile(1), 0) << (reported.errors.isEmpty() ? "" : reported.errors.first().text.toStdString());
    LE rec;
    const quint32 length = 47 + 2 + 4 + 198 + 4 + 4;
    rec.u8('I').u32(length).u8('M').u32(s->ObjectID()).u16(0).u16(25).u16(0).u8(0).u32(5).u8(0);
    rec.u32(s->GetInputBitOffset()).u32(0).u32(8 * b).u32(32);
    rec.u8(s->getDiagnose()->m_byArea).u32(s->GetDiagBitOffset()).u32(s->GetDiagBitSize());
    rec.u16(0).u32(198).raw(e.b).u32(0).u16(0).u16(0);
    EXPECT_EQ(s->keptDownloadBytes().toHex(), rec.b.toHex());
}

TEST_F(CanOpenRecord, DisabledEmptyAndUndescribedPdosAdvanceTheCommunicationIndex)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance off = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"), false);
    off.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    PdoMappingInstance empty = pdoOf(QStringLiteral("1601"), QStringLiteral("RPDO2"), 0, QStringLiteral("0x305"));
    // The third receive PDO's communication object (1402h) is not described.
    PdoMappingInstance undescribed = pdoOf(QStringLiteral("1602"), QStringLiteral("RPDO3"), 0, QStringLiteral("0x405"));
    undescribed.subObjects << entryOf(QStringLiteral("6200"), QStringLiteral("3"), 8);
    PdoMappingInstance tpdo = pdoOf(QStringLiteral("1A00"), QStringLiteral("TPDO1"), 1, QStringLiteral("0x185"),
                                    true, QStringLiteral("1"), QStringLiteral("0x10"));
    // A read-only object of a transmit PDO is mapped all the same.
    tpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8);
    setPdos(s, {off, empty, undescribed, tpdo});
    const QStringList list = texts(sdos(s));
    ASSERT_GE(list.size(), 4);
    EXPECT_EQ(list.mid(4), (QStringList{QStringLiteral("1400/1,7,32,80000205"), QStringLiteral("1800/1,7,32,80000185"),
                                        QStringLiteral("1a00/0,5,8,0"), QStringLiteral("1a00/1,7,32,60000108"),
                                        QStringLiteral("1a00/0,5,8,1"), QStringLiteral("1800/2,5,8,1"),
                                        QStringLiteral("1800/3,6,16,10"), QStringLiteral("1800/1,7,32,185")}));
    // Records for the enabled PDOs that map something.
    CanOpenSlaveBlock b;
    QStringList problems;
    ASSERT_TRUE(s->buildBlock(b, problems));
    ASSERT_EQ(b.pdos.size(), 2);
    EXPECT_EQ(quint32(b.pdos.at(0).head.ulCOBID), 0x405u);
    EXPECT_EQ(int(b.pdos.at(1).head.byDirection), 2);
    EXPECT_EQ(int(b.pdos.at(1).head.byTransType), 1);
    EXPECT_EQ(int(b.pdos.at(1).head.usInhibitTime), 0x10);
}

TEST_F(CanOpenRecord, ReadOnlyObjectsOfAReceivePdoAreNotMapped)
{
    CCanOpenSlave* s = slave(QStringLiteral("5"));
    PdoMappingInstance rpdo = pdoOf(QStringLiteral("1600"), QStringLiteral("RPDO1"), 0, QStringLiteral("0x205"));
    rpdo.subObjects << entryOf(QStringLiteral("6000"), QStringLiteral("1"), 8)
                    << entryOf(QStringLiteral("6200"), QStringLiteral("1"), 8);
    setPdos(s, {rpdo});
    const QStringList list = texts(sdos(s));
    // The skipped entry keeps its number; the count includes it.
    EXPECT_TRUE(list.contains(QStringLiteral("1600/1,7,32,62000108")));
    EXPECT_FALSE(list.join(' ').contains(QStringLiteral("60000108")));
    EXPECT_TRUE(list.contains(QStringLiteral("1600/0,5,8,2")));
}

TEST_F(CanOpenRecord, DeviceParametersWithAValueAreWritten)
{
    CCanOpenSlave* s = example();
    auto param = [](const QString& index, const QString& sub, const QString& access, const QString& value,
                    const QString& bits = QStringLiteral("16")) {
        auto* p = new DeviceParameterObject;
        p->indexText = index;
        p->subIndexText = sub;
        p->accessType = access;
        p->value = value;
        p->bitSizeText = bits;
        p->dataType = QStringLiteral("0x0006");
        return PdoMappingObjectRef(p);
    };
    DeviceParameterObject root;
    root.indexText = QStringLiteral("Communication Area");
    PdoMappingObjectRef heartbeat = param(QStringLiteral("1017"), QString(), QStringLiteral("rw"), QStringLiteral("0x64"));
    // Read-only: not written, its children are.
    PdoMappingObjectRef group = param(QStringLiteral("2001"), QString(), QStringLiteral("RO"), QStringLiteral("1"));
    group->subObjects << param(QStringLiteral("2001"), QStringLiteral("1"), QStringLiteral("rw"), QStringLiteral("7"), QStringLiteral("8"));
    // No value: skipped with everything below it.
    PdoMappingObjectRef unset = param(QStringLiteral("2002"), QString(), QStringLiteral("rw"), QString());
    unset->subObjects << param(QStringLiteral("2002"), QStringLiteral("1"), QStringLiteral("rw"), QStringLiteral("9"));
    root.subObjects << heartbeat << group << unset;
    s->logicDevice()->deviceParameters << root;
    const QStringList list = texts(sdos(s));
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.mid(0, 3), (QStringList{QStringLiteral("1017/0,6,2,64"), QStringLiteral("2001/1,6,8,7"),
                                           QStringLiteral("1017/0,6,16,32")}));

    // An absent node ends the walk and fails the record.
    root.subObjects.prepend(PdoMappingObjectRef());
    s->logicDevice()->deviceParameters = {root};
    CanOpenSlaveBlock b;
    QStringList problems;
    EXPECT_FALSE(s->buildBlock(b, problems));
    EXPECT_EQ(problems, QStringList{QStringLiteral("NULL == item")});
}

TEST_F(CanOpenRecord, WithoutAMasterTheBaudRateIsDefaultAndNoConsumerIsWritten)
{
    auto* s = new CCanOpenSlave(canPort());
    s->init(QStringLiteral("DemoIO"));
    s->setModuleAddress(QStringLiteral("5"));
    enter(s);
    ASSERT_TRUE(s->AllocInOutMem());
    CanOpenSlaveBlock b;
    QStringList problems;
    ASSERT_TRUE(s->buildBlock(b, problems));
    EXPECT_EQ(int(b.baudRateCode), 7);
    for (const _tagCCSdo& e : b.sdos)
        EXPECT_NE(int(e.usIndex), 0x1016);
    // Under a master its rate: 250 kbit/s is code 6.
    CCanOpenSlave* under = slave(QStringLiteral("6"));
    master()->logicDevice()->properties.baudRate = QStringLiteral("250");
    ASSERT_TRUE(under->buildBlock(b, problems));
    EXPECT_EQ(int(b.baudRateCode), 6);
}

TEST_F(CanOpenRecord, AnEmptyEmcyCobIdIsBitThirtyOne)
{
    CCanOpenSlave* s = example();
    s->logicDevice()->properties.emcyCobId.clear();
    EXPECT_EQ(le32(block(s), 26), 0x80000000u);
}

TEST_F(CanOpenRecord, TheBlockIsWrittenInEitherByteOrder)
{
    CCanOpenSlave* s = example();
    const QByteArray little = block(s, false);
    const QByteArray big = block(s, true);
    EXPECT_EQ(little.mid(4, 4).toHex(), QByteArray("05000000"));
    EXPECT_EQ(little.mid(14, 2).toHex(), QByteArray("0500"));
    EXPECT_EQ(big.mid(4, 4).toHex(), QByteArray("00000005"));
    EXPECT_EQ(big.mid(14, 2).toHex(), QByteArray("0005"));
    EXPECT_EQ(big.size(), little.size());
    // The first SDO entry: index 1017h big-endian, the byte as it is.
    EXPECT_EQ(big.mid(36, 7).toHex(), QByteArray("10170000000610"));
}

TEST_F(CanOpenRecord, WhatTheDescriptionLacksFailsTheSlavesCompile)
{
    struct Case {
        const char* drop;     // the object taken out of the description
        const char* problem;  // the compile error's text after the name
    };
    const Case cases[] = {
        {"1017", "Section == 1017 not exist."},
        {"1600", "if(NULL == parent || NULL == firstChild || NULL == secondChild->"},
    };
    for (const Case& c : cases) {
        CanOpenDeviceRegistry::instance()->reset();
        CanOpenSlaveDevice* device = demoDevice();
        for (int i = 0; i < device->eds.objects.size(); ++i)
            if (device->eds.objects.at(i).name == QLatin1String(c.drop))
                device->eds.objects.removeAt(i--);
        CanOpenDeviceRegistry::instance()->registerSlaveDevice(QStringLiteral("DEMOIO"), device);
        CCanOpenSlave* s = example();
        Reported reported;
        // No box: each problem is a compile error of the slave.
        EXPECT_EQ(s->compile(1), -1) << c.drop;
        QStringList errors;
        for (const Reported::Error& e : reported.errors)
            errors << QStringLiteral("%1 %2").arg(e.index).arg(e.text);
        EXPECT_EQ(errors, (QStringList{QStringLiteral("3675 %1 %2").arg(s->objectName(), QLatin1String(c.problem)),
                                       QStringLiteral("3675 DemoIO 生成下装信息出错")}))
            << c.drop;
        EXPECT_TRUE(s->keptDownloadBytes().isEmpty());
        hw->dataContainer()->deleteAModule(s->ObjectID());
    }
    // Unreadable EMCY defaults: each is reported, nothing is kept.
    CanOpenDeviceRegistry::instance()->reset();
    CanOpenSlaveDevice* device = demoDevice();
    for (Argument& a : device->eds.objects)
        if (a.name == QLatin1String("1014"))
            a.defaultValue = QStringLiteral("0xZZ+0xYY");
    CanOpenDeviceRegistry::instance()->registerSlaveDevice(QStringLiteral("DEMOIO"), device);
    CCanOpenSlave* s = example();
    CanOpenSlaveBlock b;
    QStringList problems;
    EXPECT_FALSE(s->buildBlock(b, problems));
    EXPECT_EQ(problems, (QStringList{QStringLiteral("Section == 1014 default value error2."),
                                     QStringLiteral("Section == 1014 default value error3.")}));
    // Without the registered device: nothing at all.
    s->logicDevice()->deviceDescName = QStringLiteral("Gone");
    EXPECT_FALSE(s->buildBlock(b, problems));
    EXPECT_EQ(problems, QStringList{QStringLiteral("NULL == pyDevice")});
    EXPECT_EQ(s->CreateDownLoadData(1, true), -1);
}
