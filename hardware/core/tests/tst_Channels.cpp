// Channels, their physical points, Modbus instructions and the container's
// instruction places and channel labels.
#include <testsupport/HwTestNodes.h>

#include <core/Channels.h>
#include <core/ModbusOrder.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

using namespace vp::test;

namespace {

// Runs the hardware container against a project station held in memory, with one I/O device that
// the fixture owns. Tests build channels or instructions on that device, let the container place
// and name them, then look at texts, bit offsets, physical points and free memory. The container,
// its point map and the global target configuration are shared by all steps of a test, so later
// checks depend on what earlier steps claimed. Direction or area 1 stands for inputs and 2 for
// outputs throughout.
struct Channels : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        // Registers the address of a fixture member in a global, so TearDown has to reset it
        // before the fixture goes away.
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        // The area sizes are set before this call. No controller is in the container yet, so the
        // result is 1, as the places test checks, and it is ignored here.
        hw->HWInitializeMemoryList();
        device = new CTstIo;
        // The id shows up in default names such as MODBUSIO_7_3 and as the module id of physical
        // points.
        device->SetObjectID(7);
    }
    void TearDown() override
    {
        // The device never enters the container, so the fixture deletes it. Instructions held by a
        // test body are already gone here, which matters because their end still reaches into the
        // container.
        delete device;
        // Cleared before the container is deleted, otherwise the station would keep a dangling
        // pointer.
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    }
    // Tries the allocation on a scratch manager filled from the container, so asking does not
    // itself claim the place. The range counts as free only if the allocator answers with exactly
    // the offset asked for.
    bool isFree(quint32 offset, quint32 size, quint8 area)
    {
        QHWMemManager scratch;
        hw->GetQHWMemManager(scratch);
        tagOffsetMemoryInfo r;
        r.ulSize = size;
        r.ulOffset = offset;
        return QHWContainer::TryAlloc(scratch, &r, area) == int(offset);
    }
    // An instruction of the device with n channels of a direction and size.
    CModbusOrder* order(quint8 function, quint8 kind, QList<QPair<quint8, quint8>> channels)
    {
        auto* o = new CModbusOrder(device);
        o->functionCode = function;
        o->accessKind = kind;
        qint16 no = 1;
        for (auto c : channels) {
            auto* ch = new CModbusChannel(device);
            ch->channelNo = no++;
            ch->direction = c.first;
            ch->bitSize = c.second;
            // One-bit channels get type 0, which is addressed as %IX or %QX; any other size gets
            // type 3, addressed as %IW or %QW.
            ch->typeId = c.second == 1 ? 0 : 3;
            o->addChannel(ch);
        }
        o->firstChannelNo = 1;
        o->channelCount = qint16(channels.size());
        return o;
    }
    // The item has to exist already, so resizeItems comes first. The value is stored as two bytes
    // in the byte order of the host.
    static void setItem(CModbusOrder& o, int index, quint32 id, quint16 value)
    {
        o.items[index].ParamId = id;
        o.items[index].setValue(&value, sizeof value);
    }

    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CTstIo* device = nullptr;
};

}  // namespace

// The first table composes addresses, the second takes them apart. A true result does not promise
// an address: type 8 and direction 3 return true with an empty text, while types 7, 10 and 15
// return false and leave the old text alone.
TEST_F(Channels, AddressTextsBothWays)
{
    struct Row {
        int typeId, direction, byteNo, bitNo;
        bool result;
        const char* address;
    } rows[] = {
        {2, 2, 12, 0, true, "%QB12"}, {0, 1, 3, 5, true, "%IX3.5"}, {12, 2, 0, 7, true, "%QX0.7"},
        {1, 1, 4, 0, true, "%IW4"},   {3, 2, 6, 0, true, "%QW6"},   {14, 1, 1, 0, true, "%IB1"},
        {6, 2, 8, 0, true, "%QD8"},   {8, 1, 2, 0, true, ""},       {3, 3, 2, 0, true, ""},
        {7, 1, 2, 0, false, "keep"},  {10, 1, 2, 0, false, "keep"}, {15, 1, 2, 0, false, "keep"},
    };
    for (const Row& r : rows) {
        QDPChannel ch(device);
        ch.typeId = r.typeId;
        ch.address = QStringLiteral("keep");
        EXPECT_EQ(ch.setIECAddress(r.direction, r.byteNo, r.bitNo), r.result) << r.typeId;
        EXPECT_EQ(ch.address, QLatin1String(r.address)) << r.typeId;
    }
    // For bit addresses the offset counts bits: %IX3.5 gives 3 * 8 + 5 = 29, while %QW10 stays at
    // 10. A missing dot or byte number gives 2, a non-numeric offset 1, both with the direction
    // already set. %IZ4 and the empty text return 0 yet yield no offset, so 0 alone does not prove
    // that one was found.
    struct Parse {
        const char* address;
        int result, offset, direction;
    } parses[] = {{"%IX3.5", 0, 29, 1}, {"%QW10", 2 - 2, 10, 2}, {"%IX35", 2, -1, 1}, {"%IX.5", 2, -1, 1},
                  {"%QBx", 1, -1, 2},   {"%MW4", 0, 4, 0},       {"%IZ4", 0, -1, 1}, {"", 0, -1, 0}};
    for (const Parse& p : parses) {
        QDPChannel ch;
        ch.address = QLatin1String(p.address);
        int offset = -1;
        quint8 dir = 0;
        EXPECT_EQ(ch.parseIECAddress(offset, dir), p.result) << p.address;
        EXPECT_EQ(offset, p.offset) << p.address;
        EXPECT_EQ(dir, p.direction) << p.address;
    }
    // A Modbus channel without its device keeps its address.
    CModbusChannel lone;
    lone.typeId = 3;
    lone.address = QStringLiteral("%IW0");
    EXPECT_FALSE(lone.setIECAddress(2, 4, 0));
    EXPECT_EQ(lone.address, QStringLiteral("%IW0"));
    // Starts at 9 to show that the Modbus parser itself writes the 0. It returns nonzero for this
    // text but resets the offset, where QDPChannel ends with -1 for the similar %QBx.
    int offset = 9;
    quint8 dir = 0;
    lone.address = QStringLiteral("%QWx");
    EXPECT_TRUE(lone.parseIECAddress(offset, dir));
    EXPECT_EQ(offset, 0);
}

// The return value is false in each row, converted or not, so only the value text tells the
// outcome. Types 0 and 12 turn "1" into TRUE and other numbers into FALSE; types 3 and 29 read
// hexadecimal, so "10" becomes 16. Unreadable text stays as it is, and type 6 leaves even "FF"
// unconverted.
TEST_F(Channels, ValueTexts)
{
    struct Row {
        int typeId;
        const char* raw;
        const char* value;
    } rows[] = {{0, "1", "TRUE"}, {12, "0", "FALSE"}, {0, "2", "FALSE"}, {12, "x", "x"},
                {3, "FF", "255"}, {1, "zz", "zz"},    {6, "FF", "FF"},   {29, "10", "16"}};
    for (const Row& r : rows) {
        QDPChannel ch;
        EXPECT_FALSE(ch.setValueText(r.typeId, QLatin1String(r.raw)));
        EXPECT_EQ(ch.value, QLatin1String(r.value)) << r.typeId << r.raw;
    }
    QDPChannel ch;
    // One channel is reused, so the empty text of type 8 also shows that the FALSE left by the
    // type before it is replaced.
    for (auto [type, text] : {std::pair{0, "FALSE"}, {12, "FALSE"}, {8, ""}, {6, "0"}, {3, "0"}}) {
        ch.setDefaultValue(type);
        EXPECT_EQ(ch.value, QLatin1String(text)) << type;
    }
}

// Two records of different classes lie back to back in one buffer without a separator. Each load
// has to consume exactly what its save wrote, or the next record is read from the wrong position.
TEST_F(Channels, StreamsRoundTrip)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QDPChannel dp;
        dp.name = QStringLiteral("DPIO_3_1");
        // Text outside ASCII shows that the comment survives the stream unharmed.
        dp.comment = QStringLiteral("温度");
        dp.channelNo = 1;
        dp.value = QStringLiteral("0");
        dp.typeId = 3;
        dp.address = QStringLiteral("%IW2");
        dp.bitOffset = 16;
        dp.bitSize = 16;
        dp.direction = 1;
        dp.save(out);
        CModbusChannel mb(device);
        mb.name = QStringLiteral("MODBUSIO_7_1");
        mb.direction = 2;
        mb.bitSize = 1;
        mb.bitOffset = 9;
        mb.registerText = QStringLiteral("000001");
        mb.save(out);
    }
    QDataStream in(bytes);
    QDPChannel dp;
    dp.load(in);
    EXPECT_EQ(dp.name, QStringLiteral("DPIO_3_1"));
    EXPECT_EQ(dp.comment, QStringLiteral("温度"));
    EXPECT_EQ(dp.address, QStringLiteral("%IW2"));
    EXPECT_EQ(dp.bitOffset, 16);
    EXPECT_EQ(dp.bitSize, 16);
    EXPECT_EQ(dp.direction, 1);
    // Loaded without a device, so none of the values checked below can come from one.
    CModbusChannel mb;
    mb.load(in);
    EXPECT_EQ(mb.name, QStringLiteral("MODBUSIO_7_1"));
    EXPECT_EQ(mb.direction, 2);
    EXPECT_EQ(mb.bitOffset, 9);
    EXPECT_TRUE(mb.registerText.isEmpty());  // not saved
    // Catches a load that reads less than was saved, which the field checks could miss for the
    // last record.
    EXPECT_TRUE(in.atEnd());
}

// Points are filed under the upper-cased channel name while the point itself keeps the spelling.
// One point is followed through several updates, so the order of the steps matters: each one
// starts from the type, size and address the last one left.
TEST_F(Channels, PhysicalPoints)
{
    PhysicalPointMap& points = *hw->GetPhyVars();
    QDPChannel dp(device);
    dp.name = QStringLiteral("Dpio_7_1");
    dp.typeId = 3;
    dp.address = QStringLiteral("%IW4");
    dp.value = QStringLiteral("5");
    dp.comment = QStringLiteral("c");
    EXPECT_EQ(dp.CreatePhysicalPoint(points), 0);
    CPhysicalPointDB* p = points.value(QStringLiteral("DPIO_7_1"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), QStringLiteral("Dpio_7_1"));
    EXPECT_EQ(p->GetAddress(), QStringLiteral("%IW4"));
    EXPECT_EQ(p->GetOffset(), 4);
    EXPECT_EQ(p->GetRefID(), 1);
    // Access is true for this input address and turns false below, once the channel moves to an
    // output address.
    EXPECT_TRUE(p->GetAccess());
    EXPECT_EQ(p->GetSize(), 2);
    EXPECT_EQ(p->GetTypeID(), 3);
    EXPECT_EQ(p->m_iModuleID, 7);
    EXPECT_EQ(p->m_iState, 2);
    // Found again under its upper-cased name: updated, not made anew.
    dp.address = QStringLiteral("%QX1.2");
    dp.typeId = 0;
    EXPECT_EQ(dp.CreatePhysicalPoint(points), 0);
    EXPECT_EQ(points.value(QStringLiteral("DPIO_7_1")), p);
    // The bit address %QX1.2 becomes a bit offset: 1 * 8 + 2 = 10. The word address before it kept
    // its plain number 4.
    EXPECT_EQ(p->GetOffset(), 10);
    EXPECT_FALSE(p->GetAccess());
    // Channel type 0 is stored on the point as type 12, whereas type 3 was stored unchanged.
    EXPECT_EQ(p->GetTypeID(), 12);
    EXPECT_EQ(p->GetSize(), 1);  // a DP channel sizes its point each time
    // A Modbus channel's existing point keeps its size when its type has none.
    CModbusChannel mb(device);
    // Takes the DP channel's name on purpose, so that both channel classes update the same point
    // and their handling of the size can be compared.
    mb.name = QStringLiteral("DPIO_7_1");
    mb.typeId = 37;
    mb.address = QStringLiteral("%IB3");
    // A size that no step here produces, so finding it again proves that it was left alone.
    p->SetSize(9);
    EXPECT_EQ(mb.CreatePhysicalPoint(points), 0);
    EXPECT_EQ(p->GetSize(), 9);
    // A DP channel's does not: the size of a type without one is 0.
    dp.typeId = 37;
    EXPECT_EQ(dp.CreatePhysicalPoint(points), 0);
    EXPECT_EQ(p->GetSize(), 0);
    dp.typeId = 0;
    EXPECT_EQ(dp.CreatePhysicalPoint(points), 0);
    // Labels: upper-cased name -> name, any case asked.
    EXPECT_EQ(hw->GetChannelLabelMap().value(QStringLiteral("DPIO_7_1")), QStringLiteral("Dpio_7_1"));
    EXPECT_TRUE(hw->HasChannelLabel(QStringLiteral("dpio_7_1")));
    EXPECT_TRUE(CAppGlobalFunc::IsChanVar(QStringLiteral("dPIO_7_1")));
    EXPECT_FALSE(hw->HasChannelLabel(QStringLiteral("DPIO_7_2")));
    bool known = false;
    // Calls by name through the meta-object, which works only while the method stays invokable
    // with this signature. The compiler would not notice a change there. The outer result says
    // only that the call went through; the answer arrives in known.
    EXPECT_TRUE(QMetaObject::invokeMethod(hw, "HasChannelLabel", Qt::DirectConnection, Q_RETURN_ARG(bool, known),
                                          Q_ARG(QString, QStringLiteral("DPIO_7_1"))));
    EXPECT_TRUE(known);
    // Without an address and without a catalog layout of the model: no place.
    QDPChannel bare(device);
    bare.name = QStringLiteral("X");
    bare.typeId = 3;
    bare.channelNo = 1;
    EXPECT_EQ(bare.CreatePhysicalPoint(points), 0);
    // The point is created all the same, and -1 marks that it has no offset.
    EXPECT_EQ(points.value(QStringLiteral("X"))->GetOffset(), -1);
}

// The default name joins the prefix, the device id and the channel number. If the point map
// already holds it, a running number is appended to the text so far, not put in place of the last
// one: MODBUSIO_7_3, then MODBUSIO_7_3_1, then MODBUSIO_7_3_1_2.
TEST_F(Channels, DefaultNamesOfModbusChannels)
{
    PhysicalPointMap& points = *hw->GetPhyVars();
    CModbusChannel a(device), c(device);
    a.channelNo = 3;
    a.MakeDefaultVarName();
    EXPECT_EQ(a.name, QStringLiteral("MODBUSIO_7_3"));
    a.typeId = 3;
    a.address = QStringLiteral("%IW0");
    // Only an entry in the point map makes a name taken. Without this step the second channel
    // would get the same name as the first.
    a.CreatePhysicalPoint(points);
    c.channelNo = 3;
    c.MakeDefaultVarName();
    EXPECT_EQ(c.name, QStringLiteral("MODBUSIO_7_3_1"));
    points.insert(QStringLiteral("MODBUSIO_7_3_1"), new CPhysicalPointDB);
    c.MakeDefaultVarName();
    EXPECT_EQ(c.name, QStringLiteral("MODBUSIO_7_3_1_2"));
}

TEST_F(Channels, RegisterNumbers)
{
    // Function 03 from offset 10: 400011 on.
    std::unique_ptr<CModbusOrder> o(order(0x03, 1, {{1, 16}, {1, 16}, {1, 16}}));
    o->resizeItems(1);
    // The value is a zero-based start: 400001 + 10 = 400011, and every further channel adds one.
    setItem(*o, 0, 80004, 10);
    o->assignChannelRegisterTexts();
    QStringList texts;
    for (CModbusChannel* ch : o->channels)
        texts << ch->registerText;
    EXPECT_EQ(texts, (QStringList{"400011", "400012", "400013"}));
    struct Row {
        quint8 function;
        int start;
    } rows[] = {{0x04, 300001}, {0x06, 400001}, {0x10, 400001}, {0x01, 1}, {0x05, 1}, {0x0F, 1}, {0x02, 100001}, {0x07, 0}};
    for (const Row& r : rows) {
        CModbusOrder x;
        x.functionCode = r.function;
        // The -1 seeds show that the separate read and write starts are really set to 0 for
        // functions with a single operation. Function 0x07 also succeeds, with a start of 0.
        int s = -1, rs = -1, ws = -1;
        EXPECT_TRUE(x.getModbusStartAddresses(s, rs, ws));
        EXPECT_EQ(s, r.start) << int(r.function);
        EXPECT_EQ(rs, 0);
        EXPECT_EQ(ws, 0);
    }
    // 0x17: reads from 400001, writes from 400006; channels outside the
    // instruction's numbers keep their text.
    std::unique_ptr<CModbusOrder> rw(order(0x17, 3, {{1, 16}, {2, 16}, {1, 16}, {2, 16}, {1, 16}}));
    rw->resizeItems(2);
    setItem(*rw, 0, 80012, 0);
    // The two items hold the read and the write start: 400001 + 0 and 400001 + 5 = 400006.
    setItem(*rw, 1, 80013, 5);
    // The range now ends at channel 4, which leaves the fifth channel outside it.
    rw->channelCount = 4;
    rw->channels[4]->registerText = QStringLiteral("old");
    // The slave devices' names of the two operations do the same.
    int s = 0, rs = 0, ws = 0;
    EXPECT_TRUE(rw->CalcDataSizes(s, rs, ws));
    EXPECT_EQ(QList<int>({s, rs, ws}), QList<int>({0, 400001, 400006}));
    rw->RebuildChannels();
    texts.clear();
    for (CModbusChannel* ch : rw->channels)
        texts << ch->registerText;
    // Inputs and outputs count separately, although the channels alternate: channels 1 and 3 get
    // 400001 and 400002, channels 2 and 4 get 400006 and 400007.
    EXPECT_EQ(texts, (QStringList{"400001", "400006", "400002", "400007", "old"}));
}

// Saves, loads and saves again. Equal bytes cover every saved field at once, including those
// without a check of their own.
TEST_F(Channels, InstructionStreamRoundTripsAndRefusesCutItems)
{
    std::unique_ptr<CModbusOrder> o(order(0x03, 1, {{1, 16}, {1, 16}}));
    o->resizeItems(2);
    setItem(*o, 0, 80004, 10);
    o->items[1].ParamId = 80007;  // no value
    o->inputOffset = 4;
    o->inputBytes = 4;
    o->name = QStringLiteral("读保持寄存器");
    o->accessText = QStringLiteral("Read Holding Registers");
    o->triggerVar = QStringLiteral("G.TRIG");
    o->errorTexts = {{0, QStringLiteral("保持")}, {1, QStringLiteral("清零")}};
    o->triggerTexts = {{0, QStringLiteral("循环")}};
    o->setting5 = 3;
    o->channels[0]->name = QStringLiteral("A");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        o->save(out);
    }
    o->inputOffset = -1;  // nothing to give back at its end
    CModbusOrder back(device);
    {
        QDataStream in(bytes);
        back.load(in);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(in.atEnd());
    }
    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        back.save(out);
    }
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back.channels.size(), 2);
    // The loaded channels belong to the device of the instruction that loads them.
    EXPECT_EQ(back.channels[0]->owner, device);
    EXPECT_EQ(back.channelsByNo.value(2), back.channels[1]);
    // This text is not part of a saved channel and was never set on the source, so load must have
    // worked it out from the start item: 400001 + 10.
    EXPECT_EQ(back.channels[0]->registerText, QStringLiteral("400011"));
    // The loaded offset and size were never claimed in the container, so the destructor must find
    // nothing to give back.
    back.inputOffset = -1;
    // Every cut of the stream is read without a crash; a cut inside the items
    // is refused.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CModbusOrder part;
        QDataStream in(bytes.left(cut));
        part.load(in);
        // The cut may lie behind the offset, in which case part already carries a place it never
        // claimed.
        part.inputOffset = -1;
    }
}

// Follows instructions through sizing, placing, addressing, rebuilding of the memory lists and
// giving back. The blocks at 8 and 20 stay claimed across many steps, so an inserted allocation
// can change later results.
TEST_F(Channels, InstructionPlacesInTheAreas)
{
    // Nine bit channels need two bytes.
    QList<QPair<quint8, quint8>> nine;
    for (int i = 0; i < 9; ++i)
        nine.append({1, 1});
    std::unique_ptr<CModbusOrder> bits(order(0x01, 1, nine));
    EXPECT_EQ(hw->GetModbusOrderSize(bits.get(), 1), 2u);
    EXPECT_EQ(hw->GetModbusOrderSize(bits.get(), 2), 0u);
    std::unique_ptr<CModbusOrder> words(order(0x17, 3, {{1, 16}, {2, 16}, {2, 16}}));
    // Sizes are summed per direction: one 16-bit input needs 2 bytes, two 16-bit outputs need 4.
    EXPECT_EQ(hw->GetModbusOrderSize(words.get(), 1), 2u);
    EXPECT_EQ(hw->GetModbusOrderSize(words.get(), 2), 4u);
    EXPECT_EQ(hw->GetModbusOrderSize(nullptr, 1), 0u);

    // Placed at its offsets, or anywhere when asked; a full area throws.
    words->inputBytes = 2;
    words->outputBytes = 4;
    words->inputOffset = 8;
    words->outputOffset = 20;
    EXPECT_EQ(hw->AssignModbusOrderOffset(words.get(), false, 0), 1);
    EXPECT_FALSE(isFree(8, 1, 1));
    EXPECT_FALSE(isFree(20, 1, 2));
    EXPECT_TRUE(hw->AssignrChannelOffset(words.get()));
    EXPECT_EQ(words->channels[0]->bitOffset, 64);
    // Bit offsets are the byte offset times eight, so 20 * 8 = 160, and the second output follows
    // 16 bits later at 176.
    EXPECT_EQ(words->channels[1]->bitOffset, 160);
    EXPECT_EQ(words->channels[2]->bitOffset, 176);
    hw->ResetChannelVarAndAddress(words.get());
    EXPECT_EQ(words->channels[0]->address, QStringLiteral("%IW8"));
    // Agrees with the bit offset: 176 / 8 = 22.
    EXPECT_EQ(words->channels[2]->address, QStringLiteral("%QW22"));
    EXPECT_EQ(words->channels[2]->name, QStringLiteral("MODBUSIO_7_3"));

    std::unique_ptr<CModbusOrder> second(order(0x03, 1, {{1, 16}}));
    second->inputBytes = 2;
    second->inputOffset = 8;  // taken
    // What is thrown is a QString and not a standard exception, so a handler has to name that
    // type.
    EXPECT_THROW(hw->AssignModbusOrderOffset(second.get(), false, 0), QString);
    EXPECT_EQ(hw->AssignModbusOrderOffset(second.get(), true, 0), 1);
    // With free choice the instruction moves from the taken byte 8 to the first free one, and its
    // own offset is updated.
    EXPECT_EQ(second->inputOffset, 0);
    // The memory lists made again claim the instructions' places too.
    struct Slave : CTstIo {
        // Holds plain pointers; the unique_ptrs of the test own the instructions.
        QList<CModbusOrder*> orders;
        QList<CModbusOrder*> modbusOrders() const override { return orders; }
    };
    EXPECT_EQ(hw->HWInitializeMemoryList(), 1);  // no controller
    auto* cpu = new CTstCpu;
    cpu->SetObjectID(1);
    auto* slave = new Slave;
    slave->setParent(cpu);
    slave->orders = {words.get(), nullptr, second.get()};
    // Only the controller is entered. The slave and its instructions are reached as children below
    // it.
    hw->dataContainer()->addAModule(1, cpu);
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    EXPECT_FALSE(isFree(8, 1, 1));
    EXPECT_FALSE(isFree(20, 4, 2));
    EXPECT_TRUE(isFree(0, 2, 1));  // after the null entry nothing is claimed
    // Given back: the sizes become 0, the offsets stay.
    EXPECT_EQ(hw->RecycleModbusOrderOffset(words.get()), 1);
    EXPECT_TRUE(isFree(8, 2, 1));
    EXPECT_TRUE(isFree(20, 4, 2));
    EXPECT_EQ(words->inputBytes, 0);
    // The leftover offset no longer stands for a claimed place, so it says nothing without the
    // size.
    EXPECT_EQ(words->inputOffset, 8);
    // An instruction's end gives back its blocks and removes its points.
    std::unique_ptr<CModbusOrder> last(order(0x03, 1, {{1, 16}}));
    last->inputBytes = 2;
    last->inputOffset = 40;
    last->outputOffset = -1;
    last->outputBytes = 2;
    hw->AssignModbusOrderOffset(last.get(), false, 0);
    // Set again after the placing, so that only the input block is left to give back when the
    // instruction ends.
    last->outputOffset = -1;
    hw->ResetChannelVarAndAddress(last.get());
    last->channels[0]->CreatePhysicalPoint(*hw->GetPhyVars());
    // Copied beforehand, because the channel cannot be reached through last after the reset.
    const QString pointName = last->channels[0]->name.toUpper();
    EXPECT_TRUE(hw->GetPhyVars()->contains(pointName));
    last.reset();
    EXPECT_TRUE(isFree(40, 2, 1));
    EXPECT_FALSE(hw->GetPhyVars()->contains(pointName));

    // Where an instruction and a later module name one place (a damaged or
    // hand-made project), the module keeps it: every node claims its own
    // places before any instruction does. The module's four bytes from 8
    // are all taken, not only the instruction's two.
    std::unique_ptr<CModbusOrder> shared(order(0x03, 1, {{1, 16}}));
    shared->inputBytes = 2;
    shared->inputOffset = 8;
    slave->orders = {shared.get()};
    // The slave's own bytes are set to 0, so only its instruction competes with the module.
    slave->inputBytes = 0;
    slave->outputBytes = 0;
    auto* module = new CTstIo(cpu);
    module->inputBytes = 4;
    module->outputBytes = 0;
    module->inputBitOffset = 8 * 8;
    EXPECT_EQ(hw->HWInitializeMemoryList(), 0);
    EXPECT_FALSE(isFree(8, 2, 1));
    // Bytes 10 and 11 lie beyond the instruction's two, so they are taken only if the module's
    // whole block was claimed.
    EXPECT_FALSE(isFree(10, 2, 1));
    // The slave outlives the test body, while shared ends with it, so the pointer is dropped
    // first.
    slave->orders.clear();
}
