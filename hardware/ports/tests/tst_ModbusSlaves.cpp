// The Modbus slave protocols: classes and defaults, the mapping-address
// parser, the access-space check with its texts, the data parts and
// records written from their layouts, the project stream and the streams
// it refuses.
#include "SlaveTestSupport.h"

#include <core/CCModule.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <modules/BusHeads.h>
#include <ports/EthernetPorts.h>
#include <ports/ModbusSlaveProtocols.h>
#include <ports/SerialPorts.h>

#include <projdata/CTask.h>

#include <QBuffer>
#include <QMenu>

using namespace vp::test;

namespace {

// Builds a controller with its Ethernet port and two serial ports for each test, hangs slave nodes
// under those ports and compares what they compute with bytes and texts written out by hand. The
// path runs from a new slave's parameters and access-space tables through the check and the
// compile to the data part, the block header and the finished record, and separately through the
// project stream and back. The tests steer the result by editing the slave's live parameter map
// and tables, and through shared station state such as target.m_areaQ, so a changed value counts
// from the next call on.
struct ModbusSlaves : SlaveStation {
    void SetUp() override
    {
        SlaveStation::SetUp();
        cpu = addController(QStringLiteral("NX776C"));
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the tests can use
        // cpu and the ports without a null check of their own.
        ASSERT_TRUE(cpu);
        eth = childOf<CEthernet>(cpu);
        com1 = childOf<CCOM1>(cpu);
        com2 = childOf<CCOM2>(cpu);
        ASSERT_TRUE(eth && com1 && com2);
    }
    CModbusTCP_Slave* tcp() { return add<CModbusTCP_Slave>("CModbusTCP_Slave", eth); }
    CModbusRTU_Slave* rtu(CUnknown* port) { return add<CModbusRTU_Slave>("CModbusRTU_Slave", port); }

    CUnknown* cpu = nullptr;
    CEthernet* eth = nullptr;
    CCOM1* com1 = nullptr;
    CCOM2* com2 = nullptr;
};

// One unit as the tables of the tests write it.
tagAccessSpaceLimit unit(qint32 index, quint8 area, qint32 offset, quint8 bit, qint32 start, qint32 count)
{
    tagAccessSpaceLimit u;
    u.iUnit = index;
    u.byMemArea = area;
    u.iByteOffset = offset;
    u.byBit = bit;
    u.iModbusStart = start;
    u.iPointCount = count;
    return u;
}

// Replaces the units of a table but leaves byFunctionCode alone, so the table keeps the code the
// slave gave it. The map is keyed by iUnit and may have gaps: a single unit with index 4 gives a
// count of 1 under key 4.
void setUnits(tagAccessSpaceArea& table, const QList<tagAccessSpaceLimit>& units)
{
    table.units.clear();
    for (const tagAccessSpaceLimit& u : units)
        table.units.insert(u.iUnit, u);
    // The count is a field of its own beside the map and has to be set along with it. It comes
    // from the list, so two units with one index would count twice but be stored once.
    table.byUnitCount = quint8(units.size());
}

// A unit on the wire: area, offset, bit, start, count.
LE wireUnit(quint8 area, quint32 offset, quint8 bit, quint32 start, quint32 count)
{
    // A unit takes 1 + 4 + 1 + 4 + 4 = 14 bytes, and its index is not among them. The arguments
    // are unsigned, so an unset value of -1 would be given here as 0xFFFFFFFF.
    return LE().u8(area).u32(offset).u8(bit).u32(start).u32(count);
}

// The four default tables: units 0 (image) and 1 (%M) each.
QByteArray defaultTables()
{
    LE t;
    // The tables stand in the order 1, 2, 4, 3, not sorted by function code: index 2 holds code 4
    // and index 3 holds code 3. Expectations that go by table index depend on this order.
    const quint8 codes[] = {1, 2, 4, 3};
    // Area 2 is %Q and area 1 is %I, so codes 1 and 3 map to the output image and codes 2 and 4 to
    // the input image.
    const quint8 image[] = {2, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // A table is two head bytes and two units of 14, that is 30 bytes, and the four together
        // are 120. The data part lengths further down build on this number.
        t.u8(codes[i]).u8(2);
        t.raw(wireUnit(image[i], 0, 0, 0, 3000).b);
        // The second unit starts where the first ends, and 3000 + 62536 = 65536 points fill the
        // 16-bit Modbus address range exactly.
        t.raw(wireUnit(0, 0, 0, 3000, 62536).b);
    }
    return t.b;
}

}  // namespace

TEST_F(ModbusSlaves, ClassesNamesCodesAndAnswers)
{
    CModbusTCP_Slave tcpNode;
    EXPECT_EQ(tcpNode.getModuleName(), QStringLiteral("ModbusTCP_Slave"));
    EXPECT_EQ(tcpNode.objectName(), QStringLiteral("ModbusTCP_Slave_%1").arg(tcpNode.ObjectID()));
    EXPECT_EQ(tcpNode.DisplayName(), tcpNode.objectName());
    EXPECT_EQ(tcpNode.getModuleFileName(), QStringLiteral("MODBUSTCP_SLAVE.INI"));
    EXPECT_EQ(tcpNode.getProtocolType(), 12);
    EXPECT_EQ(GetCCModuleType(&tcpNode), 12);
    EXPECT_EQ(tcpNode.Type(), int(CUnknown::Protocol));
    EXPECT_EQ(tcpNode.getIPAddress(), QStringLiteral("200"));
    // A node made directly, without being added to a port, has no default spaces yet: function
    // code 255 and no units mark a table that was not set.
    for (const tagAccessSpaceArea& table : tcpNode.accessSpaces()) {
        EXPECT_EQ(table.byFunctionCode, 255);
        EXPECT_EQ(table.byUnitCount, 0);
        EXPECT_TRUE(table.units.isEmpty());
    }
    // addSubObject() answers true here and yet leaves both output arguments as they came in, so
    // its result alone does not mean that a name or a parent was handed back.
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(tcpNode.addSubObject(name, parent));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(parent, nullptr);

    CModbusRTU_Slave rtuNode;
    EXPECT_EQ(rtuNode.getModuleName(), QStringLiteral("ModbusRTU_Slave"));
    EXPECT_EQ(rtuNode.objectName(), QStringLiteral("ModbusRTU_Slave_%1").arg(rtuNode.ObjectID()));
    EXPECT_EQ(rtuNode.getModuleFileName(), QStringLiteral("MODBUSRTU_SLAVE.INI"));
    EXPECT_EQ(rtuNode.getProtocolType(), 15);
    EXPECT_EQ(GetCCModuleType(&rtuNode), 15);
    // The RTU slave is a TCP slave by inheritance, so a cast or an inherits() test for the TCP
    // class also matches RTU nodes. The protocol type, 12 against 15, is what tells them apart.
    EXPECT_TRUE(rtuNode.inherits("CModbusTCP_Slave"));
    EXPECT_EQ(rtuNode.getIPAddress(), QStringLiteral("0"));  // no port
    // The address text follows from the port the node hangs under, so the same class answers
    // differently on COM1 and COM2.
    EXPECT_EQ(rtu(com1)->getIPAddress(), QStringLiteral("101"));
    EXPECT_EQ(rtu(com2)->getIPAddress(), QStringLiteral("102"));

    // Both are made by the factory under their own names.
    for (const char* cls : {"CModbusTCP_Slave", "CModbusRTU_Slave"}) {
        // The object is created without a parent, so the unique_ptr is its only owner and deletes
        // it at the end of the pass.
        std::unique_ptr<QObject> object(HWCreateObject(cls, nullptr));
        ASSERT_TRUE(object) << cls;
        EXPECT_STREQ(object->metaObject()->className(), cls);
        EXPECT_TRUE(HWProductClassNames().contains(cls));
    }
}

TEST_F(ModbusSlaves, MenuOpensAndRemovesWhileEditingIsAllowed)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    EXPECT_TRUE(menuOf(slave).isEmpty()) << "no project tree, no menu";
    win = std::make_unique<TstMainWin>();
    EXPECT_EQ(menuOf(slave), (QStringList{QStringLiteral("打开"), QStringLiteral("移除")}));
    // The permission is asked each time the menu is built: the same slave loses the remove entry
    // as soon as editing is locked, while opening stays possible.
    win->editAllowed = false;
    EXPECT_EQ(menuOf(slave), QStringList{QStringLiteral("打开")});
    QMenu menu(win->tree);
    slave->createContextMenu(&menu);
    // Opening is the first action in the menu. Triggering it must reach the project tree as
    // openObject, which the test tree notes in its emitted list.
    menu.actions().first()->trigger();
    EXPECT_EQ(win->tree->emitted, QStringList{QStringLiteral("openObject")});
}

TEST_F(ModbusSlaves, ANewSlaveTakesTheCatalogDefaultsAndTheDefaultSpaces)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    // Items with options store the default option's value, the others an
    // empty text.
    const QMap<QString, QString> params{{"10083", ""}, {"10087", ""}, {"10084", ""},
                                        {"10085", ""}, {"10086", ""}, {"10088", "0"}};
    // The whole map is compared, so an extra or a missing parameter fails as well. An empty text
    // here does not mean zero on the wire: 10087 is empty in a new slave, and 502 is written for
    // it.
    EXPECT_EQ(slave->getModuleParmeter(), params);
    // The rows follow the table index, so code 4 comes before code 3 here too.
    struct Row { quint8 code; quint8 imageArea; } rows[] = {{1, 2}, {2, 1}, {4, 1}, {3, 2}};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const tagAccessSpaceArea& table = slave->accessSpaces()[size_t(t)];
        EXPECT_EQ(table.byFunctionCode, rows[t].code);
        EXPECT_EQ(table.byUnitCount, 2);
        ASSERT_EQ(table.units.keys(), (QList<qint32>{0, 1}));
        const tagAccessSpaceLimit& image = table.units[0];
        EXPECT_EQ(image.byMemArea, rows[t].imageArea);
        EXPECT_EQ(image.iByteOffset, 0);
        EXPECT_EQ(image.byBit, 0);
        EXPECT_EQ(image.iModbusStart, 0);
        EXPECT_EQ(image.iPointCount, 3000);
        const tagAccessSpaceLimit& rest = table.units[1];
        EXPECT_EQ(rest.byMemArea, 0);
        EXPECT_EQ(rest.iModbusStart, 3000);
        EXPECT_EQ(rest.iPointCount, 62536);
    }
    CModbusRTU_Slave* r = rtu(com1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getModuleParmeter(), (QMap<QString, QString>{{"10081", ""}, {"10082", ""}, {"10083", "0"}}));

    // Without the catalog's page of the model nothing changes.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NOSUCHMODEL"));
    CModbusTCP_Slave bare;
    // The refusal leaves the node as its constructor made it: no parameters, function code 255 and
    // no units.
    EXPECT_FALSE(bare.AllocInOutMem());
    EXPECT_TRUE(bare.getModuleParmeter().isEmpty());
    EXPECT_EQ(bare.accessSpaces()[0].byFunctionCode, 255);
    EXPECT_TRUE(bare.accessSpaces()[0].units.isEmpty());
}

TEST_F(ModbusSlaves, MappingAddressesParseAndShow)
{
    // The flag and the fields have to be read together. "%IX.5" is accepted with offset -1 and bit
    // 5, and "%MXa.b" with offset -1 and bit 255, while "%QX1.2.3" is refused but has already set
    // area 2. An empty text is accepted and puts the mapping back to unset: 255, -1, 255.
    struct Row {
        const char* text;
        bool ok;
        quint8 area;
        qint32 offset;
        quint8 bit;
    } rows[] = {
        {"%QX12.3", true, 2, 12, 3},   {"%MW100", true, 0, 100, 0},  {"%IX0.7", true, 1, 0, 7},
        {"%sx3.1", true, 5, 3, 1},     {"%mw7", true, 0, 7, 0},      {"", true, 255, -1, 255},
        {"%ZX1.1", false, 255, -1, 255}, {"%QX1.2.3", false, 2, -1, 255}, {"%QX12", false, 2, -1, 255},
        {"%IX.5", true, 1, -1, 5},     {"%MXa.b", true, 0, -1, 255}, {"%MW", true, 0, 0, 0},
        {"%MWx", true, 0, 0, 0},       {"%QB4", false, 255, -1, 255}, {"%Q", false, 255, -1, 255},
        {"%", false, 255, -1, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The nines appear in no expected result, so a field the parser forgot to write shows up.
        // The Modbus start of 1 must survive, since the parser has business only with the mapping
        // fields.
        tagAccessSpaceLimit u = unit(0, 9, 9, 9, 1, 1);
        EXPECT_EQ(CModbusTCP_Slave::parseMappingAddress(QLatin1String(r.text), u), r.ok);
        EXPECT_EQ(u.byMemArea, r.area);
        EXPECT_EQ(u.iByteOffset, r.offset);
        EXPECT_EQ(u.byBit, r.bit);
        EXPECT_EQ(u.iModbusStart, 1);
    }
    // A text without "%" leaves the unit as it was.
    tagAccessSpaceLimit u = unit(0, 2, 4, 1, 0, 1);
    // Here the old mapping 2, 4, 1 stays, unlike with a refused text that begins with "%", where
    // area, offset or bit may already have been overwritten.
    EXPECT_FALSE(CModbusTCP_Slave::parseMappingAddress(QStringLiteral("QX1.2"), u));
    EXPECT_EQ(u.byMemArea, 2);
    EXPECT_EQ(u.iByteOffset, 4);
    EXPECT_EQ(u.byBit, 1);

    // The text a table shows: bit tables "X", register tables "W".
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 2, 12, 3, 0, 1), 1), QStringLiteral("%QX12.3"));
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 0, 100, 0, 0, 1), 3), QStringLiteral("%MW100"));
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 1, 40, 0, 0, 1), 4), QStringLiteral("%IW40"));
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 5, 1, 2, 0, 1), 2), QStringLiteral("%SX1.2"));
    // An area without a letter, such as the unset 255 or 3, gives an empty text whatever the
    // offset and bit are.
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 255, -1, 255, 0, 1), 1), QString());
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 3, 0, 0, 0, 1), 1), QString());
    // With function code 255 neither form applies, and only the percent sign and the area letter
    // remain.
    EXPECT_EQ(AccessSpaceMappingText(unit(0, 2, 0, 0, 0, 1), 255), QStringLiteral("%Q"));
}

TEST_F(ModbusSlaves, AccessSpaceCheckReportsTheFirstFaultInTableOrder)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    const QString node = slave->objectName();
    const QString coils = QStringLiteral("线圈");
    // A row fills one table and leaves the others empty. An error of 0 stands for a clean result,
    // otherwise number and text must both match.
    struct Row {
        const char* why;
        int table;
        QList<tagAccessSpaceLimit> units;
        quint32 qBytes;  // the %Q area
        int error;       // 0 none
        QString text;
    };
    // Messages name a unit by its index plus one, so index 4 appears as 分配单元5. Ranges collide on a
    // shared point: 0 to 3000 and 3000 to 3009 both hold 3000. The total may reach 65536, so 65535
    // + 2 = 65537 gives error 3689. Bit tables need offset plus bits rounded up: 3000 / 8 = 375
    // bytes, but starting at bit 1 makes 3001 bits and 376 bytes. Registers need offset + 2 *
    // count: 174 + 200 = 374 fits an area of 374, 175 + 200 does not.
    const QList<Row> rows = {
        {"the defaults fit the test controller", 0, {unit(0, 2, 0, 0, 0, 3000), unit(1, 0, 0, 0, 3000, 62536)}, 8192, 0,
         {}},
        {"overlap, reported when index 0 is checked, the other unit named first", 0,
         {unit(0, 2, 0, 0, 0, 3001), unit(1, 0, 0, 0, 3000, 10)}, 8192, 3688,
         QStringLiteral("%1 访问空间限制：%2中%3和%4的地址分配冲突").arg(node, coils, "分配单元2", "分配单元1")},
        {"one range inside the other: reported at the inner unit", 0,
         {unit(0, 0, 0, 0, 0, 100), unit(1, 0, 100, 0, 10, 5)}, 8192, 3688,
         QStringLiteral("%1 访问空间限制：%2中%3和%4的地址分配冲突").arg(node, coils, "分配单元1", "分配单元2")},
        {"65537 points without overlap", 0, {unit(0, 0, 0, 0, 0, 65535), unit(1, 0, 0, 0, 65535, 2)}, 8192, 3689,
         QStringLiteral("%1 访问空间限制数据： %2 %3 分配点数超限").arg(node, coils, "分配单元2")},
        {"3000 coils need 375 bytes of %Q", 0, {unit(0, 2, 0, 0, 0, 3000)}, 374, 3688,
         QStringLiteral("%1 访问空间限制：%2中%3的分配地址超过最大值!").arg(node, coils, "分配单元1")},
        {"375 bytes hold them", 0, {unit(0, 2, 0, 0, 0, 3000)}, 375, 0, {}},
        {"the bit counts", 0, {unit(0, 2, 0, 1, 0, 3000)}, 375, 3688,
         QStringLiteral("%1 访问空间限制：%2中%3的分配地址超过最大值!").arg(node, coils, "分配单元1")},
        {"registers count two bytes", 3, {unit(0, 2, 174, 0, 0, 100)}, 374, 0, {}},
        {"registers past the area", 3, {unit(0, 2, 175, 0, 0, 100)}, 374, 3688,
         QStringLiteral("%1 访问空间限制：%2中%3的分配地址超过最大值!").arg(node, "保持寄存器", "分配单元1")},
        {"only the mapping set: incomplete", 0, {unit(0, 2, 0, 0, -1, -1)}, 8192, 3688,
         QStringLiteral("%1 访问空间限制数据：%2 %3的数据不完整").arg(node, coils, "分配单元1")},
        {"no area: incomplete", 1, {unit(4, 255, -1, 255, 0, 10)}, 8192, 3688,
         QStringLiteral("%1 访问空间限制数据：%2 %3的数据不完整").arg(node, "离散量输入", "分配单元5")},
        {"an area of no size is not checked", 2, {unit(0, 3, 999999, 0, 0, 60000)}, 8192, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        AccessSpaceTables& tables = slave->accessSpaces();
        // Units left by the previous row would be checked along with the new ones. A table without
        // units passes, so only the row's own table can raise an error.
        for (tagAccessSpaceArea& t : tables)
            setUnits(t, {});
        setUnits(tables[size_t(r.table)], r.units);
        target.m_areaQ = r.qBytes;
        // The collector is not passed to the check, so it has to exist before the call. A new one
        // for each row keeps the count of errors at that row's own.
        CompileErrors errors;
        EXPECT_EQ(slave->checkAccessSpaces(), r.error ? -1 : 0);
        if (!r.error) {
            EXPECT_TRUE(errors.list.isEmpty());
            continue;
        }
        // Exactly one error is expected even where two units are at fault together, as in an
        // overlap: the check stops at the first fault it reports.
        ASSERT_EQ(errors.list.size(), 1);
        EXPECT_EQ(errors.list[0].index, r.error);
        EXPECT_EQ(errors.list[0].text, r.text);
        EXPECT_EQ(errors.list[0].node, slave->ObjectID());
    }
    // The first table with a fault ends the check; without the target the
    // size check cannot be made.
    target.m_areaQ = 8192;
    // This unit would pass with a target present, so the error that follows can only come from the
    // missing target information.
    setUnits(slave->accessSpaces()[0], {unit(0, 2, 0, 0, 0, 10)});
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    CompileErrors errors;
    EXPECT_EQ(slave->checkAccessSpaces(), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3688);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("不能获取CPU信息"));
}

TEST_F(ModbusSlaves, TheCompileRunsTheCheckAfterTheProtocolBase)
{
    // Added while the project had no task: none is bound.
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    // The task is created after the slave on purpose: the slave does not pick it up by itself and
    // stays unbound until setIECTaskName() is called.
    b.task(QStringLiteral("T1"), 0, 10000, {});
    CompileErrors errors;
    // The protocol base first: no task bound.
    EXPECT_EQ(slave->compile(1), -1);
    // One error only: the failed base step ends the compile before the access spaces are looked
    // at.
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3671);
    slave->setIECTaskName(QStringLiteral("T1"));
    // The collector goes on gathering over several compiles. Without clearing it, the error of the
    // unbound task would still be in the list when the later failure is counted.
    errors.list.clear();
    EXPECT_EQ(slave->compile(1), 0) << (errors.list.isEmpty() ? "" : errors.list[0].text.toStdString());
    EXPECT_FALSE(slave->NeedCompile());
    // 3000 coils on a 374-byte output image fail the compile.
    target.m_areaQ = 374;
    EXPECT_EQ(slave->compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("%1 访问空间限制：线圈中分配单元1的分配地址超过最大值!")
                                       .arg(slave->objectName()));
    // A failed compile sets the node back to needing one, although the compile before it had
    // succeeded.
    EXPECT_TRUE(slave->NeedCompile());
}

TEST_F(ModbusSlaves, NewTcpSlaveDataPartByteExact)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    // The record has to be reset before it is first filled and released after its last use.
    _tagCCModule record;
    ResetCCModule(record);
    // The return value is the length of the data part: 31 bytes of fixed fields and 120 bytes of
    // tables make 151. The last argument asks for the normal form with the item block.
    ASSERT_EQ(slave->FillDataPart(1, false, &record, true), 151);
    const QByteArray normal = readHexFixture(QStringLiteral("modbus_tcp_slave_data_new.hex"));
    ASSERT_EQ(normal.size(), 151);
    EXPECT_EQ(slave->dataPart().toHex(), normal.toHex());
    EXPECT_EQ(record.ulDataLength, 151u);
    EXPECT_EQ(QByteArray(record.pData, 151), normal);
    // Written from the layout, as the fixture says.
    LE e;
    // The offsets that later tests read follow from this row: the item block of three 32-bit
    // values lies at 6 to 17, then a byte at 18, the port number at 19, 32-bit values at 21 and
    // 25, single bytes at 29 and 30, and the tables from 31 on.
    e.u32(0).u8(2).u8(200).u32(8).u32(0).u32(0).u8(1).u16(502).u32(0).u32(0).u8(5).u8(0).raw(defaultTables());
    EXPECT_EQ(e.b.toHex(), normal.toHex());
    // The compare record leaves the item block out.
    ASSERT_EQ(slave->FillDataPart(0, false, &record, false), 139);
    // The item block takes 12 bytes, so 151 becomes 139, and whatever follows it moves up by 12
    // while the first six bytes stay in place.
    EXPECT_EQ(slave->dataPart().toHex(), (normal.left(6) + normal.mid(18)).toHex());
    ReleaseCCModule(record);
}

TEST_F(ModbusSlaves, EachEmptyParameterTakesItsOwnDefault)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    // This is a reference to the slave's own map, so the edits below take effect in the next
    // FillDataPart() without being set back.
    auto& p = slave->getModuleParmeter();
    p[QStringLiteral("10088")] = QString();
    p[QStringLiteral("10086")] = QStringLiteral("7");
    p[QStringLiteral("10083")] = QStringLiteral("300");  // truncated to its byte
    p[QStringLiteral("10087")] = QStringLiteral("503");
    p[QStringLiteral("10084")] = QStringLiteral("1000");
    p[QStringLiteral("10085")] = QStringLiteral("192.168.1.20");
    // A null record is allowed: the bytes are still built and can be read through dataPart().
    ASSERT_EQ(slave->FillDataPart(1, false, nullptr, true), 151);
    const QByteArray d = slave->dataPart();
    // 300 is 0x12C, and only its low byte 0x2C, or 44, is written. The value is neither refused
    // nor limited to 255.
    EXPECT_EQ(quint8(d[18]), 300 & 0xFF);
    EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 19), 503);
    EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 21), 1000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 25), 0xC0A80114u);
    EXPECT_EQ(quint8(d[29]), 7);
    // The empty 10088 falls back to 0, while the empty 10086 of a new slave gives 5 one byte
    // before it. The defaults belong to the single parameter and cannot be shared.
    EXPECT_EQ(quint8(d[30]), 0);
    // Not an address: 0; not a number: the parameter's default.
    p[QStringLiteral("10085")] = QStringLiteral("host");
    p[QStringLiteral("10087")] = QStringLiteral("x");
    ASSERT_EQ(slave->FillDataPart(1, false, nullptr, true), 151);
    EXPECT_EQ(qFromLittleEndian<quint32>(slave->dataPart().constData() + 25), 0u);
    EXPECT_EQ(qFromLittleEndian<quint16>(slave->dataPart().constData() + 19), 502);
    // The big-endian form of the writer turns every multi-byte field.
    tagModbusSlaveTcpData data;
    // The test values have no two equal bytes, so a field written in the wrong order cannot pass
    // by chance.
    data.tcpPort = 0x1234;
    data.masterAddress = 0x01020304;
    const QByteArray big = EncodeModbusSlaveTcpData(data, true, true);
    EXPECT_EQ(big.mid(6, 4).toHex(), QByteArray("00000008"));
    EXPECT_EQ(big.mid(19, 2).toHex(), QByteArray("1234"));
    EXPECT_EQ(big.mid(25, 4).toHex(), QByteArray("01020304"));
    // Tables without units still write their function code and count, so four empty tables add 8
    // bytes to the 31 fixed ones.
    EXPECT_EQ(big.size(), 31 + 8);
    char out[64] = {};
    // A null destination gives 0, not the length that would be needed, so this call cannot be used
    // to ask for the size.
    EXPECT_EQ(WriteModbusSlaveTcpData(data, true, nullptr, true), 0u);
    EXPECT_EQ(WriteModbusSlaveTcpData(data, true, out, true), 39u);
    EXPECT_EQ(QByteArray(out, 39), big);
    tagAccessSpaceLimit u = unit(0, 2, 0x0102, 3, 0x0A0B, -1);
    EXPECT_EQ(WriteAccessSpaceLimit(u, false, nullptr), 0u);
    EXPECT_EQ(WriteAccessSpaceLimit(u, false, out), 14u);
    // Area and bit are single bytes and look alike in both orders. Offset and start are turned,
    // and a count of -1 goes out as ffffffff, so an unset value survives the writing.
    EXPECT_EQ(QByteArray(out, 14).toHex(), QByteArray("020201000003" "0b0a0000" "ffffffff"));
    EXPECT_EQ(EncodeAccessSpaceLimit(u, true).toHex(), QByteArray("020000010203" "00000a0b" "ffffffff"));
}

TEST_F(ModbusSlaves, RtuDataPartAndThePortCodes)
{
    auto* com3 = new CCOM3(cpu);
    enter(com3);
    // Two port codes are kept apart, one in the data part and one in the header. They agree for
    // COM1 and COM2, but COM3 writes 102 into the data part, as COM2 does, and 0 into the header.
    struct Row {
        CUnknown* port;
        quint8 dataPort;
        quint16 headerPort;
    } rows[] = {{com1, 101, 101}, {com2, 102, 102}, {com3, 102, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.port->getModuleName().toStdString());
        CModbusRTU_Slave* slave = rtu(r.port);
        ASSERT_TRUE(slave);
        slave->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("17");
        slave->getModuleParmeter()[QStringLiteral("10082")] = QStringLiteral("20");
        slave->getModuleParmeter()[QStringLiteral("10083")] = QStringLiteral("1");
        // The fixed part is 4 + 1 + 1 + 12 + 1 + 2 + 1 = 22 bytes, and the tables add 120. Without
        // the 12 bytes of the item block 130 remain.
        ASSERT_EQ(slave->FillDataPart(1, false, nullptr, true), 142);
        LE e;
        e.u32(0).u8(2).u8(r.dataPort).u32(8).u32(0).u32(0).u8(17).u16(20).u8(1).raw(defaultTables());
        EXPECT_EQ(slave->dataPart().toHex(), e.b.toHex());
        ASSERT_EQ(slave->FillDataPart(1, false, nullptr, false), 130);
        _tagCCModule record;
        ResetCCModule(record);
        slave->FillBlockHeader(1, false, &record);
        // The unary plus gives EXPECT_EQ a promoted copy of the value instead of a reference to
        // the field inside the header.
        EXPECT_EQ(+record.header.usKind1, r.headerPort);
        EXPECT_EQ(+record.header.usPortCode, 200);
        EXPECT_EQ(+record.header.usModuleType, 15);
        ReleaseCCModule(record);
    }
    // Empty parameters give 0.
    CModbusRTU_Slave* slave = rtu(com1);
    // The map is emptied altogether, so a missing key has to count as an empty text. The four
    // bytes from 18 on hold all three parameters: one byte, a 16-bit value and one byte.
    slave->getModuleParmeter().clear();
    ASSERT_EQ(slave->FillDataPart(1, false, nullptr, true), 142);
    EXPECT_EQ(slave->dataPart().mid(18, 4).toHex(), QByteArray("00000000"));
}

TEST_F(ModbusSlaves, WholeRecordsWrittenFromTheLayout)
{
    b.task(QStringLiteral("T1"), 0, 10000, {});
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    slave->setIECTaskName(QStringLiteral("T1"));
    // The compile also builds both records, so nothing else has to be called before the kept bytes
    // and the device information are compared.
    ASSERT_EQ(slave->compile(1), 0);
    const QByteArray data = readHexFixture(QStringLiteral("modbus_tcp_slave_data_new.hex"));
    ProtocolRecord expected;
    expected.node = slave;
    expected.type = 12;
    expected.data = data;
    const QByteArray normal = expected.bytes();
    // The data part makes up 151 of the 228 bytes, and the remaining 77 are what the record puts
    // around it.
    ASSERT_EQ(normal.size(), 228);
    EXPECT_EQ(slave->keptDownloadBytes().toHex(), normal.toHex());
    // The compare record went to the container's device information.
    const tagHWDevInfo* info = hw->currentDevInfos().value(slave->ObjectID());
    ASSERT_TRUE(info);
    expected.normal = false;
    expected.data = data.left(6) + data.mid(18);
    const QByteArray compare = expected.bytes();
    // The compare record is 16 bytes shorter: 12 for the item block and 4 for the part around the
    // data that only the normal record has.
    ASSERT_EQ(compare.size(), 212);
    EXPECT_EQ(info->data.toHex(), compare.toHex());

    // The record's writer: the counted length or nothing.
    _tagCCModule built;
    ResetCCModule(built);
    slave->FillBlockHeader(1, false, &built);
    ASSERT_EQ(slave->FillDataPart(1, false, &built, false), 139);
    // The size is counted from the filled record, so header and data part have to be in place
    // first. The flag must be the one used for filling, here the compare form.
    const unsigned length = CCModuleRecordSize(built, false);
    // The caller owns the returned array, which the unique_ptr frees with delete[].
    std::unique_ptr<char[]> buffer(slave->BuildDownloadBuffer(false, length, &built, false));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(QByteArray(buffer.get(), 47).left(1), QByteArray("I"));
    // The length is a cross-check and not a capacity: even one byte too many gives null, just as a
    // null record does.
    EXPECT_EQ(slave->BuildDownloadBuffer(false, length + 1, &built, false), nullptr);
    EXPECT_EQ(slave->BuildDownloadBuffer(false, length, nullptr, false), nullptr);
    ReleaseCCModule(built);

    // On the second Ethernet port of a dual-Ethernet coupler: port code 201
    // and the coupler's address.
    auto* coupler = qobject_cast<CUnknown*>(HWCreateObject("CNX791C", cpu));
    ASSERT_TRUE(coupler);
    coupler->setModuleAddress(QStringLiteral("7"));
    auto* second = new CEthernet2(coupler);
    // Built directly under the port, this slave never goes through the station's add(). That is
    // enough for the header, which needs only the parent port and its coupler.
    auto* onCoupler = new CModbusTCP_Slave(second);
    _tagCCModule h;
    ResetCCModule(h);
    onCoupler->FillBlockHeader(1, false, &h);
    EXPECT_EQ(+h.header.usPortCode, 201);
    EXPECT_EQ(+h.header.ulAddress, 7u);
    EXPECT_EQ(+h.header.usKind1, 0);
    // Resetting before each fill makes sure that a field found afterwards comes from this call and
    // is no leftover of the last.
    ResetCCModule(h);
    // A big-endian header is marked 'M'.
    onCoupler->FillBlockHeader(1, true, &h);
    EXPECT_EQ(+h.header.byByteOrder, 'M');
    auto* first = new CEthernet1(coupler);
    // Moving the same node is enough to change the answer: port code and address are taken from
    // the current parent at each fill.
    onCoupler->setParent(first);
    ResetCCModule(h);
    onCoupler->FillBlockHeader(1, false, &h);
    EXPECT_EQ(+h.header.usPortCode, 200);
    EXPECT_EQ(+h.header.ulAddress, 7u);
    // On a coupler's Ethernet port only: a plain Ethernet port gives 0.
    onCoupler->setParent(eth);
    ResetCCModule(h);
    onCoupler->FillBlockHeader(1, false, &h);
    EXPECT_EQ(+h.header.ulAddress, 0u);
    // After the last move the slave is a child of the fixture's Ethernet port. Deleting it takes
    // it out of that tree again.
    delete onCoupler;
}

// The record goes through the kind's own buffer builder with the record's
// own length (not the running total): a kind that cannot build its buffer
// has no record, and keeps none.
TEST_F(ModbusSlaves, TheRecordIsBuiltByTheKindsBufferBuilder)
{
    // Overrides just the builder and notes the length it is asked for, so a caller that went round
    // the virtual call would leave the list empty.
    struct Refusing : CModbusTCP_Slave {
        QList<unsigned> asked;
        char* BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn) override
        {
            Q_UNUSED(bigEndian)
            Q_UNUSED(record)
            Q_UNUSED(isNormalDn)
            asked << length;
            return nullptr;
        }
    };
    CModbusTCP_Slave plain;
    // A node outside a project gets no spaces from the catalog, so they are set by hand. Both
    // nodes need the same tables, otherwise their record lengths could not be compared.
    plain.setDefaultAccessSpaces(plain.accessSpaces());
    plain.SetConfigDataLen(0);
    ASSERT_EQ(plain.CreateDownLoadData(1, true), 0);
    // The length of the normal record, taken from a node whose builder works, is the measure for
    // the refusing one.
    const unsigned own = unsigned(plain.keptDownloadBytes().size());
    Refusing refusing;
    refusing.setDefaultAccessSpaces(refusing.accessSpaces());
    // The running total differs from the record's length on purpose. Were the total handed to the
    // builder, the noted number would be off by these 500 bytes.
    refusing.SetConfigDataLen(500);  // devices' records before it
    EXPECT_EQ(refusing.CreateDownLoadData(1, true), -1);
    EXPECT_EQ(refusing.CreateDownLoadData(1, false), -1);
    ASSERT_EQ(refusing.asked.size(), 2);
    EXPECT_EQ(refusing.asked.at(0), own);
    // The second call asks for the compare record, which is 12 + 4 = 16 bytes shorter than the
    // normal one.
    EXPECT_EQ(refusing.asked.at(1), own - 12 - 4);  // no item block, no change entries
    EXPECT_TRUE(refusing.keptDownloadBytes().isEmpty());
}

TEST_F(ModbusSlaves, TwoTcpSlavesOnOnePortWithOnePortNumber)
{
    CModbusTCP_Slave* one = tcp();
    CModbusTCP_Slave* two = tcp();
    ASSERT_TRUE(one && two);
    // A new slave leaves 10087 empty, so both numbers are written out to make the conflict plain.
    one->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    two->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("502");
    CompileErrors errors;
    EXPECT_FALSE(eth->checkModbusSlavePorts());
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3697);
    // The later slave is the one reported, and only once: the earlier one holds the number first
    // and gets no error of its own.
    EXPECT_EQ(errors.list[0].node, two->ObjectID());
}

TEST_F(ModbusSlaves, StreamRoundTripKeepsUnsetUnits)
{
    CModbusTCP_Slave* slave = tcp();
    CModbusRTU_Slave* r = rtu(com1);
    ASSERT_TRUE(slave && r);
    AccessSpaceTables& tables = slave->accessSpaces();
    // Each field of this unit carries its unset value. Such units have to be saved as they are,
    // although the access-space check would call them incomplete.
    tables[0].units.insert(5, unit(5, 255, -1, 255, -1, -1));
    tables[0].byUnitCount = 3;
    // Removing unit 0 leaves a table that begins at index 1. The index must come back from the
    // stream unchanged and not be counted anew from 0.
    tables[2].units.remove(0);
    tables[2].byUnitCount = 1;
    tables[3].units.insert(7, unit(7, 5, 10, 0, 60000, 0));
    tables[3].byUnitCount = 3;
    slave->getModuleParmeter()[QStringLiteral("10087")] = QStringLiteral("1502");
    r->accessSpaces()[1].units.clear();
    r->accessSpaces()[1].byUnitCount = 0;
    // The ids are taken before loading because the load puts new objects in place of the old ones.
    // From then on slave and r may only be compared as addresses, not followed.
    const uint tcpId = slave->ObjectID();
    const uint rtuId = r->ObjectID();
    const QByteArray saved = hw->dataContainer()->saveBytes();
    ASSERT_EQ(hw->dataContainer()->loadBytes(saved), 0);
    auto* again = qobject_cast<CModbusTCP_Slave*>(hw->getObjectByID(tcpId));
    auto* rAgain = qobject_cast<CModbusRTU_Slave*>(hw->getObjectByID(rtuId));
    ASSERT_TRUE(again && rAgain);
    EXPECT_NE(again, slave);
    EXPECT_EQ(again->getModuleParmeter().value(QStringLiteral("10087")), QStringLiteral("1502"));
    const AccessSpaceTables& loaded = again->accessSpaces();
    EXPECT_EQ(loaded[0].byUnitCount, 3);
    EXPECT_EQ(loaded[0].units.keys(), (QList<qint32>{0, 1, 5}));
    EXPECT_EQ(loaded[0].units[5].byMemArea, 255);
    EXPECT_EQ(loaded[0].units[5].iByteOffset, -1);
    EXPECT_EQ(loaded[0].units[5].byBit, 255);
    EXPECT_EQ(loaded[0].units[5].iModbusStart, -1);
    EXPECT_EQ(loaded[0].units[5].iPointCount, -1);
    EXPECT_EQ(loaded[2].units.keys(), QList<qint32>{1});
    EXPECT_EQ(loaded[3].units[7].byMemArea, 5);
    EXPECT_EQ(loaded[3].units[7].iModbusStart, 60000);
    EXPECT_EQ(loaded[3].byFunctionCode, 3);
    EXPECT_TRUE(rAgain->accessSpaces()[1].units.isEmpty());
    EXPECT_EQ(rAgain->accessSpaces()[1].byFunctionCode, 2);
    // Saving again must give the same bytes, which also covers the fields not looked at one by one
    // above.
    EXPECT_EQ(hw->dataContainer()->saveBytes(), saved);
}

// The slave's part of the stream after CProcotol's: a damaged count or a cut
// table refuses the whole stream, and the open tree stays.
TEST_F(ModbusSlaves, DamagedTablesRefuseTheStream)
{
    CModbusTCP_Slave* slave = tcp();
    ASSERT_TRUE(slave);
    const uint id = slave->ObjectID();
    QByteArray node;
    {
        // The inner block ends the stream before its bytes are searched and changed.
        QDataStream s(&node, QIODevice::WriteOnly);
        vp::prepareStream(s);
        slave->save(s);
    }
    // The first table's head: function code 1, count 2, then unit 0.
    const QByteArray head = QByteArray::fromHex("0102" "00000000" "02");
    // The pattern must occur exactly once. A chance match elsewhere in the node would send the
    // damage below to bytes that are not the table's head.
    ASSERT_EQ(node.count(head), 1);
    const int at = node.indexOf(head);
    struct Row {
        const char* why;
        // The offsets rest on a saved unit being its 4-byte index and 14 bytes of fields, 18 in
        // all. So at + 2 is the index of unit 0 and at + 2 + 18 that of unit 1, which becomes 0
        // and names unit 0 again. Cutting at at + 2 + 10 ends the stream inside the first unit.
        // The lambdas take the bytes by value, so node stays whole for the next row.
        std::function<QByteArray(QByteArray)> damage;
    } rows[] = {
        {"a negative count", [&](QByteArray b) { b[at + 1] = char(-1); return b; }},
        {"more units than the stream holds", [&](QByteArray b) { b[at + 1] = char(100); return b; }},
        {"a unit named twice", [&](QByteArray b) { b.replace(at + 2 + 18, 4, QByteArray::fromHex("00000000")); return b; }},
        {"a table cut short", [&](QByteArray b) { return b.left(at + 2 + 10); }},
        {"the fourth table cut short", [&](QByteArray b) { return b.left(b.size() - 10); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const QByteArray damaged = r.damage(node);
        CModbusTCP_Slave reader;
        QDataStream s(damaged);
        vp::prepareStream(s);
        // load() has no result to test here. A refusal shows only in the state of the stream,
        // which callers have to look at afterwards.
        reader.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok);
    }
    // Through the container: the open is refused, the tree stays (the node
    // counter may have moved on: ids are never given twice).
    const QByteArray saved = hw->dataContainer()->saveBytes();
    const QByteArray tree = treeBytes();
    const int inSaved = saved.indexOf(head);
    ASSERT_GT(inSaved, 0);
    QByteArray damaged = saved;
    // The count is the byte after the function code. At -3 it is damaged inside an otherwise whole
    // project stream.
    damaged[inSaved + 1] = char(-3);
    EXPECT_EQ(hw->dataContainer()->loadBytes(damaged), -1);
    // The same pointer under the same id shows that the old node was kept, not deleted and built
    // anew with equal content.
    EXPECT_EQ(hw->getObjectByID(id), slave);
    EXPECT_EQ(treeBytes(), tree);
}
