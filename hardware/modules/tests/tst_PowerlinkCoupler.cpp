// The POWERLINK coupler and its module records: construction and models,
// channels (names, sizes, the stream), the layout of the channels in the
// coupler's areas, modules one after another, points, compile checks, the
// coupler record, the stream, the pages with their online values, the
// search, and a DP master on the coupler's hidden COM port.
#include "PowerlinkTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <projdata/CPhysicalPointDB.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace vp::test;

namespace {

// Fixture for these tests. couplerWith builds a coupler from a list of module records alone, and
// addresses flattens a module's channels to their address texts in channel order, so that a whole
// layout can be compared in one expectation.
struct PLCoupler : PLPages {
    // A coupler of a model registered with these modules.
    CNX780C* couplerWith(const QList<DeviceModuleRecord>& modules, const QString& address = QStringLiteral("3"))
    {
        // The counter is static, so every call in the test process gets a fresh model name (PL1,
        // PL2 and so on). A description registered by an earlier call therefore cannot stand in
        // for the one under test.
        static int models = 0;
        const QString model = QStringLiteral("PL%1").arg(++models);
        // Registered before the coupler is made, because the coupler finds its record by the model
        // name.
        CPowerLinkApapter::registerDescription(cnRecord(modules, model));
        return coupler(address, "CNX780C", model);
    }
    static QStringList addresses(const QPWModule* m)
    {
        QStringList list;
        for (const QPWChannel* c : m->channels)
            list << c->address;
        return list;
    }
};

// Builds a module that belongs to no coupler, with the coupler's id and address set by hand. It
// keeps a pointer to desc and no copy, so desc must outlive the module; the callers here own the
// result through a unique_ptr.
QPWModule* bareModule(const DeviceModuleRecord& desc, int couplerId, const QString& address)
{
    auto* m = new QPWModule;
    m->moduleDesc = &desc;
    m->couplerId = couplerId;
    m->couplerAddress = address;
    return m;
}

}  // namespace

TEST_F(PLCoupler, ConstructionAndModels)
{
    CNX780C c;
    EXPECT_EQ(c.getModuleName(), QStringLiteral("NX780C"));
    EXPECT_EQ(c.getModuleFileName(), QStringLiteral("NX780C.XDD"));
    EXPECT_EQ(c.descriptionBaseName(), QStringLiteral("NX780C"));
    EXPECT_EQ(c.getModuleCategory(), CModule::PowerlinkCoupler);
    // A coupler that was never placed reports an offset with all bits set rather than 0, since 0
    // is a valid start of an area. Its size is plainly 0.
    EXPECT_EQ(c.GetInputBitOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetOutputBitSize(), 0u);
    EXPECT_FALSE(c.checkSourceInfo());
    EXPECT_EQ(GetCCModuleType(&c), 6);
    // Without an extension there is nothing to strip, so the base name is the whole text.
    c.setModuleFileNameText(QStringLiteral("PlainName"));
    EXPECT_EQ(c.descriptionBaseName(), QStringLiteral("PlainName"));
    // Outside a POWERLINK master nothing attaches.
    EXPECT_FALSE(c.AllocInOutMem());
    EXPECT_FALSE(c.adapter());
    CBY_876 by;
    EXPECT_EQ(by.getModuleName(), QStringLiteral("BY-876"));
    EXPECT_EQ(by.getModuleFileName(), QStringLiteral("BY-876.XDD"));
    CKORWM8LINK_SLAVE oem;
    EXPECT_EQ(oem.getModuleName(), QStringLiteral("KO RWM8 LINK-SLAVE"));
    EXPECT_EQ(oem.getModuleFileName(), QStringLiteral("KO RWM8 LINK-SLAVE.XDD"));
    // The expected class name is the model name with a C in front, the blanks dropped and the
    // hyphen turned into an underscore.
    EXPECT_EQ(HWClassNameOfModel(oem.getModuleName()), QStringLiteral("CKORWM8LINK_SLAVE"));
    for (const char* cls : {"CNX780C", "CBY_876", "CKORWM8LINK_SLAVE"})
        EXPECT_TRUE(HWIsRegistered(cls)) << cls;
}

// The arguments of pdo, as the cases use them, are the name, the object number, the direction (1
// input, 2 output), the type code (12 BOOL, 3 WORD), the size in bits, a fixed bit number or -1,
// and a flag that is 0 for an object that is not selected.
TEST_F(PLCoupler, ModuleChannelsNamesAndSizes)
{
    // Coupler id 12, address 3: CH_12_3_1, CH_12_3_2.
    const DeviceModuleRecord desc = moduleRecord(
        QStringLiteral("M"), {pdo(QStringLiteral("A"), 1, 1, 12, 1), pdo(QStringLiteral("B"), 2, 1, 12, 1),
                              pdo(QStringLiteral("C"), 3, 1, 3, 16), pdo(QStringLiteral("off"), 4, 1, 3, 16, -1, 0)});
    std::unique_ptr<QPWModule> m(bareModule(desc, 12, QStringLiteral("3")));
    ASSERT_TRUE(m->createChannels());
    // Four objects are described but the last is not selected, so it gets no channel.
    ASSERT_EQ(m->channels.size(), 3);
    EXPECT_EQ(m->channels.at(0)->name, QStringLiteral("CH_12_3_1"));
    EXPECT_EQ(m->channels.at(1)->name, QStringLiteral("CH_12_3_2"));
    EXPECT_EQ(m->channels.at(1)->comment, QStringLiteral("B"));
    // The start value follows the type: FALSE for a BOOL, 0 for a number.
    EXPECT_EQ(m->channels.at(0)->value, QStringLiteral("FALSE"));
    EXPECT_EQ(m->channels.at(2)->value, QStringLiteral("0"));
    EXPECT_EQ(m->channels.at(2)->bitSize, 16);
    EXPECT_EQ(m->channels.at(2)->typeId, 3);
    // 1 + 1 + 16 bits: 24 input bits with fixed sizes.
    EXPECT_EQ(m->inputBits, 24);
    // The 18 bits of input are rounded up to whole bytes, which gives the 24 above; the output
    // side has no object and stays 0.
    EXPECT_EQ(m->outputBits, 0);
    // Three channels hold the numbers 1 to 3. The object that is not selected uses up no number,
    // so the next one is 4 and not 5.
    EXPECT_EQ(m->nextChannelNumber(), 4);
    // With variable sizes the module's bits grow by 18.
    DeviceModuleRecord variable = desc;
    variable.variableSize = 1;
    std::unique_ptr<QPWModule> v(bareModule(variable, 12, QStringLiteral("3")));
    // The start value of 8 tells adding from replacing: the result is 26, which is 8 plus the
    // plain 18 bits without rounding to bytes. Fixed sizes would have given 24 whatever stood here
    // before.
    v->inputBits = 8;
    ASSERT_TRUE(v->createChannels());
    EXPECT_EQ(v->inputBits, 8 + 18);
    // No selected object: no channel, sizes 0.
    const DeviceModuleRecord none = moduleRecord(QStringLiteral("N"), {pdo(QStringLiteral("x"), 1, 1, 12, 1, -1, 0)});
    std::unique_ptr<QPWModule> n(bareModule(none, 1, QStringLiteral("1")));
    // A stale value shows that the size is really set to 0 and not just left alone. Having no
    // channel still counts as success.
    n->inputBits = 99;
    ASSERT_TRUE(n->createChannels());
    EXPECT_TRUE(n->channels.isEmpty());
    EXPECT_EQ(n->inputBits, 0);
    // A description that states objects it does not hold; no description.
    DeviceModuleRecord broken = desc;
    // The record now states nine objects but holds four. createChannels has to refuse it instead
    // of reading past the end.
    broken.channels.count = 9;
    std::unique_ptr<QPWModule> b(bareModule(broken, 1, QStringLiteral("1")));
    EXPECT_FALSE(b->createChannels());
    QPWModule empty;
    EXPECT_FALSE(empty.createChannels());
    EXPECT_FALSE(empty.buildParamValueMap());
    EXPECT_EQ(empty.nextChannelNumber(), -1);
    // The object record passed here is valid; it is the missing module description that makes
    // createChannel return null.
    EXPECT_EQ(empty.createChannel(desc.channels.at(0)), nullptr);
}

TEST_F(PLCoupler, ModuleAndChannelStreams)
{
    DeviceModuleRecord desc = standardModules().first();
    // The parameter is added before the module is built, because buildFromNode takes its values
    // from the description at that moment.
    desc.params.add() = numericParam(QStringLiteral("滤波"), 1, QStringLiteral("3"), "0", "9");
    std::unique_ptr<QPWModule> m(bareModule(desc, 77, QStringLiteral("9")));
    // buildFromNode fills both the parameter values and the channels; the lines below rely on the
    // second channel being there.
    ASSERT_TRUE(m->buildFromNode());
    EXPECT_EQ(m->paramValues.value(ParamKeyPath(QStringLiteral("滤波"), 1)), QStringLiteral("3"));
    // From here to the channel's address, fields are given values that differ from a new module's,
    // so that one left out by save or load shows up in the comparisons.
    m->number = 4;
    m->text = QStringLiteral("t");
    m->inputByteOffset = 12;
    m->editableFlags.insert(ParamKeyPath(QStringLiteral("e"), 1), true);
    auto* table = new ParamValueTable;
    table->addChoice(3, QStringLiteral("c"));
    m->valueTables.insert(ParamKeyPath(QStringLiteral("t"), 1), table);
    m->channels.at(1)->paramTexts.insert(ParamKeyPath(QStringLiteral("p"), 1), QStringLiteral("v"));
    m->channels.at(1)->address = QStringLiteral("%IX0.1");
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        EXPECT_EQ(m->save(s), 0);
    }
    // The first bytes are the description's key; the coupler id is 64-bit.
    QByteArray key;
    {
        QDataStream s(&key, QIODevice::WriteOnly);
        desc.key.save(s);
    }
    EXPECT_TRUE(bytes.startsWith(key));
    QPWModule back;
    // The description has to be in place before load, since load ties each channel to an object in
    // it. The pointers checked below must point into desc itself, not into an equal copy.
    back.moduleDesc = &desc;
    QDataStream in(bytes);
    back.load(in);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    // load must use up exactly what save wrote. A module is one part of a longer stream, and a
    // single byte too many or too few would shift everything read after it.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.couplerId, 77);
    EXPECT_EQ(back.number, 4);
    EXPECT_EQ(back.inputByteOffset, 12);
    EXPECT_EQ(back.channels.size(), 5);
    EXPECT_EQ(back.channels.at(1)->address, QStringLiteral("%IX0.1"));
    EXPECT_EQ(back.channels.at(1)->paramTexts.size(), 1);
    // Each channel is bound to its own object again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.channels.at(i)->objectRecord, &desc.channels.at(quint32(i))) << i;
    QByteArray again;
    {
        QDataStream s(&again, QIODevice::WriteOnly);
        back.save(s);
    }
    // Saving the loaded module again must give the same bytes. This also covers what is not
    // checked one by one above, such as the value table and the editable flags.
    EXPECT_EQ(again, bytes);
    // Without a description the same fields go out with an empty key (the
    // answer says that no description stands behind them).
    QPWModule loose;
    loose.name = QStringLiteral("L");
    auto* channel = new QPWChannel;
    channel->name = QStringLiteral("CH_1_1_1");
    loose.channels.append(channel);
    QByteArray looseBytes;
    {
        QDataStream s(&looseBytes, QIODevice::WriteOnly);
        // The answer -1 does not mean that nothing was written: the full layout is in the stream,
        // and the load below reads it to the end with status Ok.
        EXPECT_EQ(loose.save(s), -1);
    }
    QPWModule looseBack;
    QDataStream looseIn(looseBytes);
    looseBack.load(looseIn);
    EXPECT_EQ(looseIn.status(), QDataStream::Ok);
    EXPECT_TRUE(looseIn.atEnd());
    ASSERT_EQ(looseBack.channels.size(), 1);
    EXPECT_EQ(looseBack.channels.at(0)->name, QStringLiteral("CH_1_1_1"));
    EXPECT_EQ(looseBack.name, QStringLiteral("L"));
    // Cut streams never read whole and never crash.
    for (int cut = 0; cut < bytes.size(); cut += 7) {
        QPWModule part;
        part.moduleDesc = &desc;
        QDataStream s(bytes.left(cut));
        // A failed load is reported through the status of the stream. The half-filled module is
        // then destroyed, so the destructor has to cope with any state in which load stops.
        part.load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << cut;
    }
}

TEST_F(PLCoupler, TheChannelAddressesAndPoints)
{
    const DeviceChannelRecord in = pdo(QStringLiteral("i"), 1, 1, 12, 1);
    const DeviceChannelRecord out = pdo(QStringLiteral("o"), 2, 2, 3, 16);
    const DeviceChannelRecord text = pdo(QStringLiteral("s"), 3, 1, 8, 8);
    const DeviceChannelRecord time = pdo(QStringLiteral("t"), 4, 1, 7, 32);
    QPWChannel bare;
    EXPECT_EQ(bare.getDirectAddress(), QString());
    QPWChannel a(nullptr, &in);
    // Bit 29 lies in byte 3 (29 / 8) at bit 5 (29 % 8), hence %IX3.5.
    a.bitOffset = 29;
    EXPECT_EQ(a.getDirectAddress(), QStringLiteral("%IX3.5"));
    QPWChannel b(nullptr, &out);
    // Bit 80 is byte 10. The number in a word address counts bytes, so the result is %QW10 and not
    // %QW5.
    b.bitOffset = 80;
    EXPECT_EQ(b.getDirectAddress(), QStringLiteral("%QW10"));
    // Type codes 8 and 7 have no direct address form, so the answer is an empty text, the same as
    // for a channel without an object record.
    EXPECT_EQ(QPWChannel(nullptr, &text).getDirectAddress(), QString());
    EXPECT_EQ(QPWChannel(nullptr, &time).getDirectAddress(), QString());
    // The channel's own type is changed to 2 while its object record still says 3. The address
    // that follows is a byte address, %QB12, so the record's type does not decide it.
    b.typeId = 2;
    EXPECT_TRUE(b.setIECAddress(2, 12, 0));
    EXPECT_EQ(b.address, QStringLiteral("%QB12"));
    int offset = 0;
    quint8 dir = 0;
    // Here 0 means success. The offset and the direction come back through the two reference
    // arguments, read from the address text that was just set.
    EXPECT_EQ(b.parseIECAddress(offset, dir), 0);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(dir, 2);

    // A new point is sized by the type; a point that exists keeps its size.
    PhysicalPointMap points;
    QPWChannel w(nullptr, &out);
    w.name = QStringLiteral("Pw");
    w.typeId = 3;
    w.address = QStringLiteral("%QW4");
    w.comment = QStringLiteral("c");
    ASSERT_EQ(w.CreatePhysicalPoint(points), 0);
    // The map is keyed by the name in upper case, so Pw is found under PW. A lookup with the name
    // as written would miss it.
    CPhysicalPointDB* point = points.value(QStringLiteral("PW"));
    ASSERT_TRUE(point);
    // Type 3 gives 2 bytes. The offset 4 and the direction 2 come from the address text %QW4, as
    // this channel has no bit offset set.
    EXPECT_EQ(point->GetSize(), 2);
    EXPECT_EQ(point->GetOffset(), 4);
    EXPECT_EQ(point->GetRefID(), 2);
    EXPECT_EQ(point->GetAddress(), QStringLiteral("%QW4"));
    EXPECT_EQ(point->m_iState, 2);
    // No WORD has 99 bytes, so a second call that sized the point anew would be noticed. That call
    // must find the point under the same key and add no second one.
    point->SetSize(99);
    ASSERT_EQ(w.CreatePhysicalPoint(points), 0);
    EXPECT_EQ(point->GetSize(), 99);
    EXPECT_EQ(points.size(), 1);
    // The map holds plain pointers and does not delete them. It is local to this test, so the test
    // frees the points itself.
    qDeleteAll(points);

    // The stream without an object record: the same fields, an empty key.
    QPWChannel loose;
    loose.name = QStringLiteral("N");
    loose.text = QStringLiteral("T");
    loose.bitOffset = 5;
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        loose.save(s);
    }
    QPWChannel back;
    QDataStream s(bytes);
    back.load(s);
    EXPECT_EQ(s.status(), QDataStream::Ok);
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(back.text, QStringLiteral("T"));
    EXPECT_EQ(back.bitOffset, 5);
    EXPECT_TRUE(back.storedKey.isEmpty());
}

TEST_F(PLCoupler, TheLayoutOfTheChannels)
{
    struct Row {
        const char* what;
        QList<DeviceChannelRecord> objects;
        // Runs parallel to objects, one entry for each, with an empty text where the type has no
        // direct address.
        QStringList addresses;  // relative to the areas' starts (both placed at 0 here)
        // Sizes count whole bytes, with the gaps left by alignment. Three BOOLs and a WORD are 19
        // bits of data but take 4 bytes: one for the BOOLs, one unused, two for the WORD.
        int inputBytes;
        int outputBytes;
    };
    QList<DeviceChannelRecord> nine;
    for (int i = 1; i <= 9; ++i)
        nine << pdo(QStringLiteral("b%1").arg(i), i, 1, 12, 1);
    // Inputs and outputs are counted apart. In the third case the output BOOL takes byte 0 and the
    // DWORD goes to byte 4, giving 8 output bytes, while the input BOOL j simply follows the input
    // byte i. In the last case the 24 bits without an address fill bytes 8 to 10, so the REAL
    // lands on byte 12.
    const QList<Row> rows = {
        {"eight BOOLs fill a byte, the ninth starts the next",
         nine,
         {"%IX0.0", "%IX0.1", "%IX0.2", "%IX0.3", "%IX0.4", "%IX0.5", "%IX0.6", "%IX0.7", "%IX1.0"},
         2,
         0},
        {"a WORD after three BOOLs on the next even byte",
         {pdo("a", 1, 1, 12, 1), pdo("b", 2, 1, 12, 1), pdo("c", 3, 1, 12, 1), pdo("w", 4, 1, 3, 16)},
         {"%IX0.0", "%IX0.1", "%IX0.2", "%IW2"},
         4,
         0},
        {"outputs in the output area",
         {pdo("i", 1, 1, 2, 8), pdo("o", 2, 2, 12, 1), pdo("q", 3, 2, 4, 32), pdo("j", 4, 1, 12, 1)},
         {"%IB0", "%QX0.0", "%QD4", "%IX1.0"},
         2,
         8},
        {"a fixed bit number",
         {pdo("a", 1, 1, 12, 1, 5), pdo("b", 2, 1, 12, 1)},
         {"%IX0.5", "%IX0.0"},
         1,
         0},
        {"a DWORD on four bytes, a type without width on any byte",
         {pdo("x", 1, 1, 2, 8), pdo("d", 2, 1, 5, 32), pdo("t", 3, 1, 7, 24), pdo("r", 4, 1, 6, 32)},
         {"%IB0", "%ID4", "", "%ID12"},
         16,
         0},
    };
    for (const Row& r : rows) {
        CNX780C* c = couplerWith({moduleRecord(QStringLiteral("M"), r.objects)});
        ASSERT_TRUE(c) << r.what;
        ASSERT_EQ(c->modules().size(), 1);
        // The starts are read from the coupler and not taken to be 0, so the table stays right
        // wherever the areas are placed. With a start at byte 16, %IX0.5 would be expected as
        // %IX16.5.
        const quint32 inBase = c->GetInputBitOffset();
        const quint32 outBase = c->GetOutputBitOffset();
        QStringList expected;
        for (int i = 0; i < r.addresses.size(); ++i) {
            QString a = QString::fromLatin1(r.addresses.at(i).toLatin1());
            if (a.isEmpty()) {
                expected << a;
                continue;
            }
            // Shift the expected address by the area's start.
            const bool output = a.at(1) == QLatin1Char('Q');
            const quint32 base = (output ? outBase : inBase) / 8;
            int offset = 0;
            quint8 dir = 0;
            // For an X address the offset comes back in bits, otherwise in bytes: %IX1.0 gives 8
            // and %IW2 gives 2. That is why the two branches below treat it differently.
            QChannel::readIECAddress(a, offset, dir);
            QString shifted;
            const int type = r.objects.at(i).typeCode;
            if (a.at(2) == QLatin1Char('X'))
                QChannel::makeIECAddress(type, dir, int(base) + offset / 8, offset % 8, shifted);
            else
                QChannel::makeIECAddress(type, dir, int(base) + offset, 0, shifted);
            expected << shifted;
        }
        EXPECT_EQ(addresses(c->modules().first()), expected) << r.what;
        EXPECT_EQ(int(c->GetInputBitSize()), 8 * r.inputBytes) << r.what;
        EXPECT_EQ(int(c->GetOutputBitSize()), 8 * r.outputBytes) << r.what;
        // The module's offset is absolute, counted in bytes from the start of the whole area and
        // not from the start of the coupler.
        EXPECT_EQ(c->modules().first()->inputByteOffset, int(inBase / 8)) << r.what;
        // Each coupler is removed before the next one is built, since all rows use the same
        // address 3 and would otherwise pile up in the areas.
        drop(c);
    }
}

TEST_F(PLCoupler, ModulesOneAfterAnother)
{
    // A module without data between two: the i-th module built takes the
    // i-th entry with data, the second module's channels follow the first's
    // in both areas, the channel numbers go on and the areas hold both.
    DeviceModuleRecord empty;
    // This entry has a key and a name but no objects, so it yields no module on the coupler.
    empty.key = ParamKeyPath(QStringLiteral("E"), 1);
    empty.name = QStringLiteral("E");
    const QList<DeviceModuleRecord> modules = {
        moduleRecord(QStringLiteral("A"), {pdo("a1", 1, 1, 12, 1), pdo("a2", 2, 1, 12, 1), pdo("ao", 3, 2, 2, 8)}),
        empty,
        moduleRecord(QStringLiteral("B"), {pdo("b1", 1, 1, 12, 1), pdo("bw", 2, 1, 3, 16), pdo("bo", 3, 2, 3, 16)})};
    CNX780C* c = couplerWith(modules, QStringLiteral("4"));
    ASSERT_TRUE(c);
    // From here on the positions differ: B is module 1 of the coupler but entry 2 of the record.
    ASSERT_EQ(c->modules().size(), 2);
    const QPWModule* a = c->modules().at(0);
    const QPWModule* b = c->modules().at(1);
    EXPECT_EQ(a->name, QStringLiteral("A"));
    EXPECT_EQ(b->name, QStringLiteral("B"));
    const uint in = c->GetInputBitOffset() / 8;
    const uint out = c->GetOutputBitOffset() / 8;
    EXPECT_EQ(a->inputByteOffset, int(in));
    // A's two BOOLs share one input byte and its output takes one byte, so B starts one byte
    // further in both areas. B's output WORD needs an even byte, so it skips out + 1 and lands on
    // out + 2.
    EXPECT_EQ(b->inputByteOffset, int(in + 1));
    EXPECT_EQ(b->outputByteOffset, int(out + 1));
    EXPECT_EQ(addresses(b), (QStringList{QStringLiteral("%IX%1.0").arg(in + 1), QStringLiteral("%IW%1").arg(in + 2),
                                         QStringLiteral("%QW%1").arg(out + 2)}));
    // Inputs: A 1 byte, B 3 (its BOOL byte, the WORD on the next even
    // byte); outputs 1 + 3.
    EXPECT_EQ(c->GetInputBitSize(), 4u * 8);
    EXPECT_EQ(c->GetOutputBitSize(), 4u * 8);
    // A used the numbers 1 to 3. As the number is part of the channel name, starting again at 1
    // for B would give two channels the same name.
    EXPECT_EQ(b->channels.first()->channelNo, 4);
    QSet<QString> names;
    for (const QPWChannel* ch : c->channels())
        names << ch->name;
    EXPECT_EQ(names.size(), 6);
    // Every channel has its point, owned by the coupler.
    for (const QPWChannel* ch : c->channels()) {
        // The hardware's points are keyed by the name in upper case, like the local map in the
        // test above.
        CPhysicalPointDB* p = hw->GetPhyVars()->value(ch->name.toUpper());
        ASSERT_TRUE(p) << ch->name.toStdString();
        EXPECT_EQ(p->m_iModuleID, qint32(c->ObjectID()));
        EXPECT_EQ(p->GetAddress(), ch->address);
    }
    // Reopened, each module takes its own entry and channel objects again.
    QByteArray bytes;
    auto* copy = reread<CNX780C>(c, plMaster(), vp::SERILIZEVERSION, &bytes);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->modules().size(), 2);
    // The loaded module must point to entry 2 of the copy's record. Binding by position in the
    // module list would give entry 1, the empty one.
    EXPECT_EQ(copy->modules().at(1)->moduleDesc, &copy->nodeRecord()->modules.at(2));
    EXPECT_EQ(copy->modules().at(1)->channels.at(2)->objectRecord, &copy->nodeRecord()->modules.at(2).channels.at(2));
    EXPECT_EQ(streamOf(copy), bytes);
    // The copy keeps the stream's id: it must not take the original's points.
    copy->SetObjectID(0);
    delete copy;
    // Counted after the copy is gone, so the difference of 6 is the work of the original alone:
    // one point for each of its channels.
    const uint before = uint(hw->GetPhyVars()->size());
    drop(c);
    EXPECT_EQ(uint(hw->GetPhyVars()->size()), before - 6);
}

TEST_F(PLCoupler, ZeroSizeAndFullAreas)
{
    // The last argument turns variable sizes on, so the 8 bits of the object are added to the size
    // the entry states.
    DeviceModuleRecord fixed = moduleRecord(QStringLiteral("F"), {pdo("x", 1, 1, 2, 8)}, 1);
    fixed.inputBits = 64;
    CNX780C* c = couplerWith({fixed});
    ASSERT_TRUE(c);
    // Variable sizes on top of the entry's 64 bits.
    EXPECT_EQ(c->modules().first()->inputBits, 72);
    EXPECT_EQ(c->GetInputBitSize(), 72u);
    // With zeroSize set, the 64 bits of the entry are dropped before the object is added, which
    // leaves 8 instead of 72. The second coupler takes address 5 because the first is still in
    // place.
    fixed.zeroSize = 1;
    CNX780C* z = couplerWith({fixed}, QStringLiteral("5"));
    EXPECT_EQ(z->modules().first()->inputBits, 8);
    // No place left: the placement throws.
    const DeviceModuleRecord huge = moduleRecord(QStringLiteral("H"), {pdo("h", 1, 1, 2, 8 * 5000)});
    CPowerLinkApapter::registerDescription(cnRecord({huge}, QStringLiteral("HUGE")));
    auto* big = qobject_cast<CNX780C*>(HWCreateObject("CNX780C", plMaster()));
    // The coupler is put together by hand so that the call which throws can stand inside the try
    // below. It must have its model and address and be entered under the master before
    // AllocInOutMem has anything to place.
    big->init(QStringLiteral("HUGE"));
    big->setModuleFileName();
    big->setModuleAddress(QStringLiteral("9"));
    enter(big);
    QString thrown;
    // The placement throws a QString by value and not a std::exception, so a handler for standard
    // exceptions would not catch it.
    try {
        big->AllocInOutMem();
    } catch (const QString& text) {
        thrown = text;
    }
    EXPECT_EQ(thrown, QStringLiteral("call AllocInOutMem() assigned InOut memroy failue."));
    // The coupler is removed although it never got an area, so the clean-up must not count on one.
    drop(big);
    // A record stating modules it does not hold is not placed.
    DeviceDescRecord broken = cnRecord(standardModules(), QStringLiteral("BROKEN"));
    // Only the stated count is changed. The coupler is still created and usable, but it has no
    // module at all rather than the ones that could be read.
    broken.modules.count = 4;
    CPowerLinkApapter::registerDescription(broken);
    EXPECT_EQ(coupler(QStringLiteral("6"), "CNX780C", QStringLiteral("BROKEN"))->modules().size(), 0);
}

TEST_F(PLCoupler, CompileChecks)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    errors.clear();
    EXPECT_EQ(c->compile(1), 0) << (errors.list.isEmpty() ? std::string() : errors.list.first().text.toStdString());
    // No record: 3673.
    CNX780C* none = coupler(QStringLiteral("4"), "CNX780C", QStringLiteral("NOXDD"));
    errors.clear();
    EXPECT_EQ(none->compile(1), -1);
    EXPECT_EQ(errors.texts(3673), QStringList{QStringLiteral("设备%1缺少配置信息！").arg(none->DisplayName())});
    // An area at or beyond its area's end: 3679.
    target.m_areaI = 0;
    // The coupler was placed while the input area still had room and keeps that offset. Setting
    // the memory list up again makes the new size of 0 count, so the old offset now lies outside.
    hw->HWInitializeMemoryList();
    errors.clear();
    EXPECT_FALSE(c->checkIQAddressOffset());
    EXPECT_EQ(errors.texts(3679), QStringList{c->objectName() + QStringLiteral(" 无法分配偏移，空间不足")});
    EXPECT_EQ(c->compile(1), -1);
}

TEST_F(PLCoupler, TheCouplerRecord)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    ASSERT_TRUE(c);
    c->SetSubRecordCount(0);
    const QByteArray r = normalRecord(c);
    // The data block is 4 + 4 + 1 + 16 = 25 bytes, the length that stands in front of it in the
    // expected record.
    LE data;
    data.u32(0).u32(0).u8(3).zeros(16);
    LE expected;
    // The stated length is that of the whole record, with the leading letter and the length field
    // itself: 47 + 2 + 4 + 25 + 4 + 4 = 86. A field added to the record has to be added to this
    // sum too.
    expected.u8('I').u32(47 + 2 + 4 + 25 + 4 + 4).u8('M').u32(c->ObjectID()).u16(0).u16(6).u16(0).u8(0).u32(3).u8(0)
        .u32(c->GetInputBitOffset()).u32(32).u32(c->GetOutputBitOffset()).u32(8).u8(5).u32(0xFFFFFFFFu).u32(0);
    expected.u16(0).u32(25).raw(data.b).u32(0).u16(0).u16(0);
    EXPECT_EQ(hex(r), hex(expected.b));
    // The 32 input bits and 8 output bits of the record, as bytes.
    EXPECT_EQ(c->GetInputByteSize(), 4u);
    EXPECT_EQ(c->GetOutputByteSize(), 1u);
    // The incremental record: the parameter texts in key order, then the address.
    QString texts;
    for (const QString& v : qAsConst(c->paramValues()))
        texts += v;
    EXPECT_EQ(QString::fromLatin1(incrementalRecord(c)), texts + QStringLiteral("3"));
    // The texts follow one another with no separator, so a change in the order of the keys changes
    // the bytes sent.
    EXPECT_EQ(texts, QStringLiteral("75000"));
}

TEST_F(PLCoupler, TheStreamWithTheHiddenPort)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    // The user turns the dialog down, yet the hidden port exists afterwards: addSubObject creates
    // it before it asks what to add.
    ui.alwaysDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    QString name;
    CUnknown* parent = nullptr;
    c->addSubObject(name, parent);
    ASSERT_TRUE(c->hiddenPort());
    EXPECT_FALSE(c->hiddenPort()->getIsVisable());
    c->paramValues()[ParamKeyPath(QStringLiteral("响应时间(us)"), 8082)] = QStringLiteral("600");
    auto* table = new ParamValueTable;
    c->paramTables().insert(ParamKeyPath(QStringLiteral("x"), 1), table);
    c->SetSubRecordCount(0);
    // Building the record fills the kept download bytes. It has to happen before the save, or the
    // comparison of those bytes below would have nothing to compare.
    normalRecord(c);
    QByteArray bytes;
    auto* copy = reread<CNX780C>(c, plMaster(), vp::SERILIZEVERSION, &bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(streamOf(copy), bytes);
    EXPECT_TRUE(copy->hiddenPort());
    EXPECT_EQ(copy->GetInputBitOffset(), c->GetInputBitOffset());
    EXPECT_EQ(copy->GetOutputBitSize(), c->GetOutputBitSize());
    EXPECT_EQ(copy->GetParamValue(ParamKeyPath(QStringLiteral("响应时间(us)"), 8082)), QStringLiteral("600"));
    EXPECT_EQ(copy->paramTables().size(), 1);
    EXPECT_EQ(copy->keptDownloadBytes(), c->keptDownloadBytes());
    copy->SetObjectID(0);
    delete copy;
    // Damaged streams are refused, never half read.
    for (int cut = 0; cut < bytes.size(); cut += 29) {
        std::unique_ptr<CNX780C> part(new CNX780C(plMaster()));
        QDataStream s(bytes.left(cut));
        vp::prepareStream(s);
        part->load(s);
        EXPECT_NE(s.status(), QDataStream::Ok) << cut;
        // The id may already have been read when the stream ended. It is cleared so that
        // destroying this part does not take away the points of the coupler that really has the
        // id.
        part->SetObjectID(0);
    }
}

TEST_F(PLCoupler, ThePages)
{
    // A parameter in a group and a numeric one without a value get no row.
    DeviceDescRecord r = cnRecord(standardModules(), QStringLiteral("PAGES"));
    DeviceParamDef& grouped = r.params.add();
    grouped = numericParam(QStringLiteral("分组"), 9001, QStringLiteral("1"), "0", "9");
    // Set after the assignment above, which overwrites the whole definition. The index 0 is a real
    // group, so a test for a value other than 0 would wrongly take this parameter as ungrouped.
    grouped.parentGroup = 0;
    CPowerLinkApapter::registerDescription(r);
    CNX780C* c = coupler(QStringLiteral("3"), "CNX780C", QStringLiteral("PAGES"));
    // Made before the pages are opened, since the diagnosis tab appears only when there is
    // diagnosis information at that time.
    c->CreateDiagnoseInfor(QStringLiteral("NX780C"));
    ASSERT_TRUE(c->getDiagnose());
    c->paramValues().remove(ParamKeyPath(QStringLiteral("响应时间(us)"), 8082));
    QTabWidget tabs;
    ASSERT_TRUE(c->onOpenModule(&tabs));
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    EXPECT_EQ(titles, (QStringList{"设备信息", "诊断信息", "设备参数", "通道"}));
    // The channel tab exists but is disabled, and the style sheet gives disabled tabs no width.
    // The user sees no tab for it, while its page keeps its place and can be selected by index.
    EXPECT_FALSE(tabs.isTabEnabled(3));
    EXPECT_EQ(tabs.widget(3), c->channelView());
    EXPECT_EQ(tabs.tabBar()->styleSheet(), QStringLiteral("QTabBar::tab:disabled {width: 0;color: transparent;}"));
    auto* form = qobject_cast<QFormLayout*>(c->paramPage()->layout());
    ASSERT_TRUE(form);
    QStringList labels;
    for (int i = 0; i < form->rowCount(); ++i)
        labels << qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget())->text();
    EXPECT_EQ(labels, (QStringList{"通信模式", "通讯故障模式"}));
    auto* fault = qobject_cast<QComboBox*>(form->itemAt(1, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->count(), 2);
    EXPECT_EQ(fault->currentText(), QStringLiteral("复位"));
    // This is the parameter's position in the record, not its row. The response time comes first
    // there but has no row now, so row 1 belongs to parameter 2.
    EXPECT_EQ(fault->property("PARAMINDEX").toInt(), 2);
    tabs.setCurrentIndex(2);
    saveScreenshot(&tabs, QStringLiteral("powerlink_coupler_params"));
    // A compile without errors clears the flag, so that its return after the edit can only come
    // from the edit.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(c->NeedCompile());
    fault->setCurrentIndex(1);
    EXPECT_EQ(c->GetParamValue(ParamKeyPath(QStringLiteral("通讯故障模式"), 8217)), QStringLiteral("1"));
    EXPECT_TRUE(c->NeedCompile());
    // The numeric field once the key has a value.
    c->paramValues()[ParamKeyPath(QStringLiteral("响应时间(us)"), 8082)] = QStringLiteral("700");
    // The rows are built when the pages open, so the value set above needs a new opening to get
    // its field.
    QTabWidget again;
    ASSERT_TRUE(c->onOpenModule(&again));
    auto* again_form = qobject_cast<QFormLayout*>(c->paramPage()->layout());
    auto* spin = qobject_cast<QSpinBox*>(again_form->itemAt(0, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 700);
    EXPECT_EQ(spin->minimum(), 300);
    EXPECT_EQ(spin->toolTip(), QStringLiteral("300~1000"));
    spin->setValue(800);
    EXPECT_EQ(c->GetParamValue(ParamKeyPath(QStringLiteral("响应时间(us)"), 8082)), QStringLiteral("800"));

    // The channel page: one group per module, the comment "系统变量".
    QStandardItemModel* model = c->channelModel();
    ASSERT_EQ(model->rowCount(), 1);
    // Each child row is a channel; the columns used here are 1 name, 2 type, 3 address, 4 online
    // value and 5 comment.
    QStandardItem* group = model->item(0);
    EXPECT_EQ(group->text(), QStringLiteral("DIO"));
    ASSERT_EQ(group->rowCount(), 5);
    EXPECT_EQ(group->child(3, 2)->text(), QStringLiteral("WORD"));
    EXPECT_EQ(group->child(3, 3)->text(), c->channels().at(3)->address);
    EXPECT_EQ(group->child(0, 5)->text(), QStringLiteral("系统变量"));
    EXPECT_FALSE(group->child(0, 1)->isEditable());
    EXPECT_TRUE(c->channelView()->isColumnHidden(4));
    EXPECT_EQ(model->horizontalHeaderItem(4)->text(), QStringLiteral("在线值"));
    again.setCurrentIndex(3);
    saveScreenshot(c->channelView(), QStringLiteral("powerlink_coupler_channels"));

    // Without a record nothing opens.
    CNX780C bare;
    // Announced before the call, because the message box comes up inside onOpenModule and needs
    // its answer ready.
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    QTabWidget none;
    EXPECT_FALSE(bare.onOpenModule(&none));
}

TEST_F(PLCoupler, ChannelRenamesAndComments)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    QTabWidget tabs;
    ASSERT_TRUE(c->onOpenModule(&tabs));
    // The tests below write into the model's items directly. The items are not editable for the
    // user, but setText ignores that flag and still reports a change.
    QStandardItem* group = c->channelModel()->item(0);
    QPWChannel* first = c->channels().first();
    const QString old = first->name;
    // A change of letter case only: taken, the point follows.
    group->child(0, 1)->setText(old.toLower());
    EXPECT_EQ(first->name, old.toLower());
    // The key is in upper case, so a change of case leaves the point under the same key and
    // changes just the name it carries.
    ASSERT_TRUE(hw->GetPhyVars()->value(old.toUpper()));
    EXPECT_EQ(hw->GetPhyVars()->value(old.toUpper())->GetName(), old.toLower());
    // A name another channel has: refused, the old text back.
    const QString taken = c->channels().at(1)->name;
    // The text is in the cell before the channel can refuse it, so the handler has to write the
    // old name back as well as leave the channel alone.
    group->child(0, 1)->setText(taken);
    EXPECT_EQ(first->name, old.toLower());
    EXPECT_EQ(group->child(0, 1)->text(), old.toLower());
    // A free name: taken, the point renamed.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(c->NeedCompile());
    group->child(0, 1)->setText(QStringLiteral("PumpOn"));
    EXPECT_EQ(first->name, QStringLiteral("PumpOn"));
    // A real rename also moves the point to a new key in the hardware's map.
    EXPECT_TRUE(hw->GetPhyVars()->value(QStringLiteral("PUMPON")));
    EXPECT_TRUE(c->NeedCompile());
    group->child(0, 5)->setText(QStringLiteral("泵"));
    EXPECT_EQ(first->comment, QStringLiteral("泵"));
}

// A channel hit names its cell as every hardware find does, where the
// hardware work window selects it: the channel tab (as the tab widget has
// it, with and without a diagnosis page before it), the row of the channel
// number and the column of the field found; then 4 and the node id.
TEST_F(PLCoupler, FindInChannelsAndDiagnosis)
{
    for (const bool diagnosis : {false, true}) {
        SCOPED_TRACE(diagnosis ? "with a diagnosis page" : "without a diagnosis page");
        CNX780C* c = coupler(diagnosis ? QStringLiteral("3") : QStringLiteral("4"));
        if (diagnosis)
            c->CreateDiagnoseInfor(QString());
        ASSERT_TRUE(c->onOpenModule());
        // QTabWidget keeps its pages in a stacked widget of its own, so the tab widget is the
        // parent of the page's parent.
        auto* tabs = qobject_cast<QTabWidget*>(c->channelView()->parentWidget()->parentWidget());
        ASSERT_TRUE(tabs);
        const int page = tabs->indexOf(c->channelView());
        EXPECT_EQ(page, diagnosis ? 3 : 2);
        EXPECT_EQ(c->channelPageIndex(), page);
        // Builds the expected find line. Behind the bar stand the tab index, the channel number as
        // the row, the column, and the coupler's id cut to 16 bits.
        const auto hit = [&](const QPWChannel* w, int column) {
            return QStringLiteral("%1 第%2通道 %3|%4:%5,%6@%7")
                .arg(c->DisplayName())
                .arg(w->channelNo)
                .arg(w->name)
                .arg(page)
                .arg(w->channelNo)
                .arg(column)
                .arg(quint16(c->ObjectID()));
        };
        const auto lines = [](const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); };
        QList<int> viewCodes;
        // The connection has no receiver object that could end it, and the lambda refers to a
        // variable of this loop pass. It must be cut at the end of the pass, or a later find would
        // write to a dead list.
        const auto codes = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow,
                                            [&viewCodes](CDisplayInfo& info) {
                                                if (CFind* f = info.getCFind())
                                                    viewCodes << f->GetElementPosition().GetViewCode();
                                            });
        QPWChannel* w = c->channels().at(3);
        w->comment = QStringLiteral("Level");
        {
            FindHits hits;
            c->find(QStringLiteral("level"), 0, 0, true);
            EXPECT_EQ(lines(hits.list), lines({hit(w, 5)}));  // the comment
            // The view code is 3 in both passes, while the tab index in the line is 2 without a
            // diagnosis page. The two must not be taken for one another.
            EXPECT_EQ(viewCodes, QList<int>{3});
        }
        // The name wins over the address and the comment; every channel
        // that matches is found, the last one too.
        {
            FindHits hits;
            c->find(QStringLiteral("CH_"), 0, 0, true);
            QStringList expected;
            for (const QPWChannel* channel : c->channels())
                expected << hit(channel, 1);
            // The short search text may also match outside the channels, so the list is narrowed
            // to channel lines before the comparison.
            EXPECT_EQ(lines(hits.list.filter(QStringLiteral("通道"))), lines(expected));
            EXPECT_EQ(expected.size(), 5);
            // The columns found are kept by channel number, counted from 1, so 5 is the last
            // channel.
            EXPECT_EQ(c->channelFindColumns().value(5), 1);
        }
        // An address hit.
        {
            FindHits hits;
            c->find(w->address, 1, 0, true);
            EXPECT_EQ(lines(hits.list), lines({hit(w, 3)}));
        }
        // Whole word and case as asked.
        {
            FindHits hits;
            // With whole word and case both asked for, the name in lower case finds nothing, and
            // the name as written finds its channel.
            c->find(w->name.toLower(), 1, 1, true);
            EXPECT_TRUE(hits.list.isEmpty());
            c->find(w->name, 1, 1, true);
            EXPECT_EQ(lines(hits.list), lines({hit(w, 1)}));
        }
        // The diagnosis variables.
        if (diagnosis) {
            FindHits hits;
            // The list has gathered the codes of all the searches above and must start empty for
            // this one.
            viewCodes.clear();
            c->find(QStringLiteral("Count_Local"), 0, 0, true);
            ASSERT_EQ(hits.list.size(), 1);
            EXPECT_TRUE(hits.list.first().startsWith(
                QStringLiteral("%1 NX780C_%2_Count_Local|1:").arg(c->DisplayName()).arg(c->ObjectID())))
                << hits.list.first().toStdString();
            EXPECT_EQ(viewCodes, QList<int>{1});
        }
        QObject::disconnect(codes);
    }
}

TEST_F(PLCoupler, ADPMasterOnTheHiddenComPort)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), pickInAddDialog(QStringLiteral("DP_Master")));
    QString name;
    CUnknown* parent = nullptr;
    ASSERT_TRUE(c->addSubObject(name, parent));
    // addSubObject creates no master itself. It hands back the chosen name and the object to put
    // it under, and the caller builds it, as done below.
    EXPECT_EQ(name, QStringLiteral("DP_Master"));
    ASSERT_TRUE(c->hiddenPort());
    EXPECT_EQ(parent, c->hiddenPort());
    auto* dp = new CDP_Master(c->hiddenPort());
    enter(dp);
    dp->AllocInOutMem();
    dp->setIECTaskName(QStringLiteral("MainTask"));
    EXPECT_TRUE(dp->isBaudRateSupported(9));
    QTabWidget tabs;
    ASSERT_TRUE(dp->onOpenModule(&tabs, QString(), -1));
    QComboBox* baud = tabs.findChild<QComboBox*>();
    ASSERT_TRUE(baud);
    QStringList rates;
    for (int i = 0; i < baud->count(); ++i)
        rates << baud->itemText(i);
    EXPECT_TRUE(rates.contains(QStringLiteral("12000.00Kbps"))) << rates.join(' ').toStdString();
    // The rate is chosen by the code stored with the entry, not by its position, so the order of
    // the list may change.
    baud->setCurrentIndex(baud->findData(9));
    EXPECT_EQ(dp->baudRate(), 9);
    errors.clear();
    EXPECT_EQ(dp->compile(1), 0);
    EXPECT_EQ(errors.count(3680), 0);
    // The baud code in the bus block of the record.
    const QByteArray record = dp->keptDownloadBytes();
    ASSERT_GT(record.size(), 106);
    // The position is counted from the end of the record, so a field added behind the baud code
    // moves it. The size check above keeps the index from going below 0.
    EXPECT_EQ(quint8(record.at(record.size() - 106)), 9);
}
