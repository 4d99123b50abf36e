// The Modbus slave devices' download records byte for byte: the node
// header, the TCP and RTU device records with their parameters and
// defaults, the 40-byte command entries (read, write, read-and-write, the
// trigger variable by address or by its place), and the limits.
#include "ModbusTestSupport.h"

#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>

using namespace vp::test;

namespace {

struct Entry {
    quint8 index = 0;
    quint8 trig = 0;
    quint16 area = 0;
    quint32 bit = 0;
    quint16 size = 0;
    quint16 cycle = 0;
    quint32 diag = 0xFFFFFFFFu;
    quint8 error = 0;
    quint8 code = 0;
    quint16 readStart = 0, readLength = 0;
    quint32 readOffset = 0;
    quint16 writeStart = 0, writeLength = 0;
    quint32 writeOffset = 0;
};

QByteArray entryBytes(const Entry& e)
{
    return LE().u8(e.index).u8(e.trig).u32(0).u16(e.area).u32(e.bit).u16(e.size).u16(e.cycle).u32(e.diag).u8(e.error)
        .u8(e.code).u16(e.readStart).u16(e.readLength).u32(e.readOffset).u8(1).u16(e.writeStart).u16(e.writeLength)
        .u32(e.writeOffset).u8(2).b;
}

class ModbusRecords : public ModbusStation {
protected:
    // The device record is the data part after the header, the item count
    // and the data length.
    static QByteArray deviceRecord(const QByteArray& record)
    {
        const int length = int(le32(record, 47 + 2));
        return record.mid(47 + 2 + 4, length);
    }
    static QByteArray nodeHeader(CModule* d, quint32 length, quint16 type)
    {
        const DIAGNOSEMODULE* diag = d->getDiagnose();
        return LE().u8('I').u32(length).u8('M').u32(d->ObjectID()).u16(0).u16(type).u16(0).u8(0).u32(0xFFFFFFFFu).u8(0)
            .u32(0).u32(0).u32(0).u32(0).u8(diag ? diag->m_byArea : 5).u32(d->GetDiagBitOffset())
            .u32(d->GetDiagBitSize()).b;
    }
    // A command made by hand with the items given (id, width, value).
    static CModbusOrder* order(CModbusSlave_TCP* d, quint8 code, quint8 kind,
                               const QList<std::tuple<quint32, int, quint32>>& items)
    {
        auto* o = new CModbusOrder(d);
        o->functionCode = code;
        o->accessKind = kind;
        o->resizeItems(items.size());
        for (int i = 0; i < items.size(); ++i) {
            _tagCCParam& item = o->items[i];
            item.ParamId = std::get<0>(items.at(i));
            const quint32 v = std::get<2>(items.at(i));
            item.setValue(&v, quint32(std::get<1>(items.at(i))));
        }
        d->orders().append(o);
        return o;
    }
};

}  // namespace

// No commands: the 24-byte head; the address as the dotted text's number;
// the compare record 47 + 2 + 4 + 24 + 4 bytes.
TEST_F(ModbusRecords, TcpDeviceWithoutCommands)
{
    auto* d = device(tcpMaster(), QStringLiteral("192.168.1.10"));
    ASSERT_TRUE(d);
    QMap<QString, QString>& p = d->getModuleParmeter();
    p.clear();
    p[QStringLiteral("10081")] = QStringLiteral("192.168.1.10");
    p[QStringLiteral("10082")] = QString();
    p[QStringLiteral("10083")] = QStringLiteral("1");
    p[QStringLiteral("10084")] = QStringLiteral("502");
    p[QStringLiteral("10085")] = QStringLiteral("0");
    const QByteArray head = LE().u32(0).u32(4096).u32(0).u32(0xC0A8010A).u8(1).u16(502).u32(0).u8(0).b;
    ASSERT_EQ(head.size(), 24);
    EXPECT_EQ(head.mid(12, 4).toHex(), QByteArray("0a01a8c0"));
    const QByteArray compare = compareRecord(d);
    ASSERT_EQ(compare.size(), 81);
    EXPECT_EQ(hex(compare), hex(LE().raw(nodeHeader(d, 81, 11)).u16(0).u32(24).raw(head).u16(0).u16(0).b));
    const QByteArray normal = normalRecord(d);
    ASSERT_EQ(normal.size(), 85);
    EXPECT_EQ(hex(normal), hex(LE().raw(nodeHeader(d, 85, 11)).u16(0).u32(24).raw(head).u32(0).u16(0).u16(0).b));
    EXPECT_EQ(d->GetConfigDataLen(), 85u);
    // Empty texts take the defaults, texts that are no numbers 0.
    p.clear();
    p[QStringLiteral("10081")] = QStringLiteral("no address");
    p[QStringLiteral("10082")] = QStringLiteral("10.1.2.3");
    p[QStringLiteral("10084")] = QStringLiteral("abc");
    EXPECT_EQ(hex(deviceRecord(normalRecord(d))),
              hex(LE().u32(0).u32(4096).u32(0x0A010203).u32(0).u8(1).u16(0).u32(0).u8(0).b));
    // On a BQ-656 main control the second address is not sent and the
    // values move up one parameter.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("BQ-656"));
    p.clear();
    p[QStringLiteral("10081")] = QStringLiteral("192.168.1.10");
    p[QStringLiteral("10082")] = QStringLiteral("7");
    p[QStringLiteral("10083")] = QStringLiteral("1502");
    p[QStringLiteral("10084")] = QStringLiteral("60000");
    EXPECT_EQ(hex(deviceRecord(normalRecord(d))),
              hex(LE().u32(0).u32(4096).u32(0).u32(0xC0A8010A).u8(7).u16(1502).u32(60000).u8(0).b));
}

TEST_F(ModbusRecords, RtuDeviceRecord)
{
    auto* d = device<CModbusSlave_RTU>(rtuMaster(), QStringLiteral("5"));
    ASSERT_TRUE(d);
    QMap<QString, QString>& p = d->getModuleParmeter();
    EXPECT_EQ(hex(deviceRecord(normalRecord(d))), hex(LE().u32(0).u32(0).u8(5).u16(0).u8(0).b));
    p[QStringLiteral("10081")] = QString();
    p[QStringLiteral("10082")] = QStringLiteral("300");
    const QByteArray r = normalRecord(d);
    EXPECT_EQ(r.mid(12, 2), LE().u16(14).b);
    EXPECT_EQ(hex(deviceRecord(r)), hex(LE().u32(0).u32(0).u8(1).u16(300).u8(0).b));
    // With a command: 12 + 40 bytes.
    order(d, 6, 2, {{80004, 2, 9}});
    EXPECT_EQ(deviceRecord(normalRecord(d)).size(), 52);
}

// Entries from the commands' items: read and write fields by kind, the
// write length 1 of single writes, the areas 1 and 2.
TEST_F(ModbusRecords, CommandEntries)
{
    auto* d = device(tcpMaster(), QStringLiteral("192.168.1.10"));
    CModbusOrder* read = order(d, 3, 1, {{80001, 2, 50}, {80003, 1, 1}, {80004, 2, 100}, {80005, 2, 10}, {80002, 4, 77}});
    read->inputOffset = 16;
    CModbusOrder* write = order(d, 6, 2, {{80004, 2, 3}, {80007, 1, 1}, {80014, 4, 5}});
    write->outputOffset = 20;
    write->inputOffset = 99;  // not a read: not sent
    CModbusOrder* rw = order(d, 23, 3, {{80012, 2, 5}, {80011, 2, 2}, {80013, 2, 7}, {80010, 2, 3}, {80004, 2, 1},
                                        {80005, 2, 8}, {80015, 1, 0}});
    rw->inputOffset = 24;
    rw->outputOffset = 28;
    // A later item overwrites an earlier one.
    CModbusOrder* twice = order(d, 16, 2, {{80009, 2, 4}, {80010, 2, 6}});
    twice->outputOffset = 40;
    Entry e0;
    e0.index = 0;
    e0.cycle = 50;
    e0.error = 1;
    e0.code = 3;
    e0.readStart = 100;
    e0.readLength = 10;
    e0.readOffset = 16;
    e0.diag = 77;
    Entry e1;
    e1.index = 1;
    e1.code = 6;
    e1.writeStart = 3;
    e1.writeLength = 1;
    e1.writeOffset = 20;
    Entry e2;
    e2.index = 2;
    e2.code = 23;
    e2.readStart = 5;
    e2.readLength = 2;
    e2.readOffset = 24;
    e2.writeStart = 7;
    e2.writeLength = 3;
    e2.writeOffset = 28;
    Entry e3;
    e3.index = 3;
    e3.code = 16;
    e3.writeLength = 6;
    e3.writeOffset = 40;
    const QByteArray rec = deviceRecord(normalRecord(d));
    ASSERT_EQ(rec.size(), 24 + 4 * 40);
    EXPECT_EQ(quint8(rec.at(23)), 4);
    EXPECT_EQ(hex(rec.mid(24, 40)), hex(entryBytes(e0)));
    EXPECT_EQ(hex(rec.mid(64, 40)), hex(entryBytes(e1)));
    EXPECT_EQ(hex(rec.mid(104, 40)), hex(entryBytes(e2)));
    EXPECT_EQ(hex(rec.mid(144, 40)), hex(entryBytes(e3)));
    // Big-endian writers turn the multi-byte fields.
    tagModbusCmdEntry entry;
    entry.cycle = 0x0102;
    char bytes[40];
    ASSERT_EQ(WriteModbusCmdEntry(entry, true, bytes), 40);
    EXPECT_EQ(QByteArray(bytes + 14, 2).toHex(), QByteArray("0102"));
    EXPECT_EQ(WriteModbusCmdEntry(entry, false, nullptr), 0);
    EXPECT_EQ(WriteModbusTcpDevRecord(tagModbusTcpDevRecord(), false, nullptr), 0);
    EXPECT_EQ(WriteModbusRtuDevRecord(tagModbusRtuDevRecord(), false, nullptr), 0);
}

// The trigger variable: a located BOOL by its address (area, bit number),
// one without an address by its place; three parts stop the entries.
TEST_F(ModbusRecords, TriggerVariables)
{
    b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL T1 AT %IX3.5 : BOOL; T2 AT %MX0.0 : BOOL; T3 : BOOL; "
                                                "T4 AT %QX1.2 : BOOL; END_VAR"));
    b.group(QStringLiteral("Prg1"), QStringLiteral("VAR_GLOBAL L AT %IX2.1 : BOOL; END_VAR"), vp::GroupFlag::Program);
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    CBaseDB* t3 = nullptr;
    ASSERT_TRUE(b.station()->GetDBContainer().LookUp(QStringLiteral("T3"), t3));
    t3->SetAddress(QString());
    t3->SetRefID(3);
    t3->SetOffset(44);
    t3->SetSize(1);
    auto* d = device(tcpMaster(), QStringLiteral("192.168.1.10"));
    struct Case {
        const char* trigger;
        quint8 mode;
        quint16 area;
        quint32 bit;
        quint16 size;
    };
    const Case cases[] = {{"T1", 1, 1, 29, 0}, {"t2", 2, 0, 0, 0}, {"T3", 1, 3, 44, 1},
                          {"T4", 1, 2, 10, 0}, {"prg1.L", 2, 1, 17, 0}, {"T1", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        qDeleteAll(d->orders());
        d->orders().clear();
        CModbusOrder* o = order(d, 1, 1, {{80015, 1, c.mode}});
        o->triggerVar = QLatin1String(c.trigger);
        const QByteArray rec = deviceRecord(normalRecord(d));
        ASSERT_EQ(rec.size(), 64) << c.trigger;
        EXPECT_EQ(quint8(rec.at(24 + 1)), c.mode) << c.trigger;
        EXPECT_EQ(qFromLittleEndian<quint16>(rec.constData() + 24 + 6), c.area) << c.trigger;
        EXPECT_EQ(le32(rec, 24 + 8), c.bit) << c.trigger;
        EXPECT_EQ(qFromLittleEndian<quint16>(rec.constData() + 24 + 12), c.size) << c.trigger;
    }
    // Three parts: a warning, and the entries from there keep their first
    // values; an unknown name stops the same way without a word.
    qDeleteAll(d->orders());
    d->orders().clear();
    order(d, 3, 1, {{80015, 1, 1}})->triggerVar = QStringLiteral("a.b.c");
    order(d, 3, 1, {{80004, 2, 5}})->inputOffset = 12;
    ui->expectMessage(QStringLiteral("无效的触发变量！"), vp::ui::Ok);
    QByteArray rec = deviceRecord(normalRecord(d));
    ASSERT_EQ(rec.size(), 24 + 80);
    Entry untouched;
    EXPECT_EQ(hex(rec.mid(64, 40)), hex(LE().zeros(16).u32(0xFFFFFFFFu).zeros(20).b));
    EXPECT_EQ(quint8(rec.at(24 + 30)), 1);  // the entry that stopped has its areas
    d->orders().first()->triggerVar = QStringLiteral("nothing");
    rec = deviceRecord(normalRecord(d));
    EXPECT_EQ(hex(rec.mid(64, 40)), hex(LE().zeros(16).u32(0xFFFFFFFFu).zeros(20).b));
    Q_UNUSED(untouched)
}

// 128 commands fit; 129 give no record and the compile reports 3675.
TEST_F(ModbusRecords, TheCommandLimitOfTheRecord)
{
    CModbusTCP_Master* m = tcpMaster();
    auto* d = device(m, QStringLiteral("192.168.1.10"));
    for (int i = 0; i < 128; ++i)
        order(d, 3, 1, {{80004, 2, quint32(i)}});
    const QByteArray rec = deviceRecord(normalRecord(d));
    ASSERT_EQ(rec.size(), 24 + 128 * 40);
    EXPECT_EQ(quint8(rec.at(23)), 128);
    EXPECT_EQ(qFromLittleEndian<quint16>(rec.constData() + 24 + 127 * 40 + 22), 127);
    order(d, 3, 1, {});
    d->SetConfigDataLen(0);
    EXPECT_EQ(d->CreateDownLoadData(1, true), -1);
    EXPECT_EQ(d->CreateDownLoadData(1, false), -1);
    errors.clear();
    EXPECT_EQ(d->compile(1), -1);
    EXPECT_EQ(errors.texts(3675), (QStringList{QStringLiteral("ModbusSlave_TCP 生成下装信息出错")}));
}

// A compiled master and its device: the master's length covers the device,
// the change entries name it, the device's record is its own length.
TEST_F(ModbusRecords, CompiledMasterCoversItsDevice)
{
    CModbusTCP_Master* m = tcpMaster();
    auto* d = device(m, QStringLiteral("192.168.1.10"));
    auto t = table(d);
    ASSERT_TRUE(addCommand(*t, d, {3, 0, 4}));
    ASSERT_EQ(m->compile(1), 0) << errors.texts(3675).join(' ').toStdString();
    const QByteArray dev = d->keptDownloadBytes();
    const QByteArray own = m->keptDownloadBytes();
    ASSERT_FALSE(dev.isEmpty());
    EXPECT_EQ(le32(dev, 1), quint32(dev.size()));
    EXPECT_EQ(le32(own, 1), quint32(own.size() + dev.size()));
    // Trailer: no sub-records, one child; before it the one change entry.
    EXPECT_EQ(own.right(4), LE().u16(0).u16(1).b);
    EXPECT_EQ(own.mid(own.size() - 4 - 9, 9), LE().u32(1).u32(d->ObjectID()).u8(1).b);
    EXPECT_EQ(m->GetConfigDataLen(), quint32(own.size() + dev.size()));
}
