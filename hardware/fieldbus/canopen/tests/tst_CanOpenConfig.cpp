// The CANopen configuration's own parts: the number rule, the baud-rate
// code and the data-type helpers as tables; the records and logic devices
// in the project stream (shared sub-objects, directions, key order, cut
// streams); the INI sections and the registry of master descriptions; the
// error-control page and the two plain pages on their own.
#include <fieldbus/canopen/CErrorControlView.h>
#include <fieldbus/canopen/CanOpenDevices.h>
#include <fieldbus/canopen/CanOpenHelpers.h>
#include <fieldbus/canopen/CanOpenLogicDevices.h>
#include <fieldbus/canopen/GeneralPropertiesView.h>
#include <fieldbus/canopen/PdoParameterView.h>

#include <projdata/ProjectStream.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Uses the same prepareStream as readBack, so both sides agree on the stream settings and the
// bytes of two records can be compared directly.
template <class T>
QByteArray streamOf(const T& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(out);
    record.save(out);
    return bytes;
}

// True only when the stream reports no error and every byte was consumed. A record that reads too
// little therefore fails just like one that runs past the end.
template <class T>
bool readBack(const QByteArray& bytes, T& record)
{
    QDataStream in(bytes);
    vp::prepareStream(in);
    record.load(in);
    return in.status() == QDataStream::Ok && in.atEnd();
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the test that
// called it. The file closes as f goes out of scope, so its content is on disk before a reader
// opens it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(CanOpenHelpers, TheNumberRule)
{
    struct Case {
        const char* text;
        int def;
        int expected;
    };
    // A 0x or 0X prefix selects hexadecimal, otherwise the text is decimal, and a minus sign is
    // accepted. Text that is not wholly a number gives the default. So does a value above the int
    // range: 2147483648 is one too large, and 0xFFFFFFFF yields the default 9 instead of wrapping
    // to -1.
    const Case cases[] = {{"10", 0, 10},          {"0x10", 0, 16},       {"0X1f", 0, 31},  {"0x7F", 0, 127},
                          {"", 7, 7},             {"abc", 7, 7},         {"0xZZ", -1, -1}, {"$NODEID+0x80", 3, 3},
                          {"-5", 0, -5},          {"2147483648", 9, 9},  {"0xFFFFFFFF", 9, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntAutoHex(QLatin1String(c.text), c.def), c.expected) << c.text;
}

TEST(CanOpenHelpers, TheBaudRateCode)
{
    // The nine listed rates map to 1 to 9 in ascending order. Anything else, including an empty or
    // non-numeric text, gets 7, the code of "500", so a caller cannot tell a fallback from a real
    // 500.
    const QList<QPair<QString, int>> cases{{"10", 1},  {"20", 2},  {"50", 3},   {"100", 4},  {"125", 5},
                                           {"250", 6}, {"500", 7}, {"800", 8},  {"1000", 9}, {"9600", 7},
                                           {"", 7},    {"fast", 7}, {"0x10", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCANBaudRateCode(c.first), c.second) << c.first.toStdString();
}

TEST(CanOpenHelpers, DataTypesGiveBitSizesAndTypeClasses)
{
    // The position in the list is the data type's number: 1 has one bit, 2 has 8, 3 has 16 and so
    // on. Types 0, 9 and 10 have no fixed size here and give an empty text.
    const QStringList sizes{QString(), "1", "8", "16", "32", "8", "16", "32", "32", QString(), QString()};
    for (int t = 0; t <= 10; ++t)
        EXPECT_EQ(GetDataTypeBitSizeText(quint16(t)), sizes.at(t)) << t;
    // The prefix is optional, and an empty type gives an empty size instead of that of type 0 or a
    // default.
    EXPECT_EQ(GetDataTypeTextBitSize(QStringLiteral("0x0007")), QStringLiteral("32"));
    EXPECT_EQ(GetDataTypeTextBitSize(QStringLiteral("7")), QStringLiteral("32"));
    EXPECT_EQ(GetDataTypeTextBitSize(QString()), QString());
    EXPECT_EQ(GetIecTypeNameOfDataType(QStringLiteral("0x0001")), QStringLiteral("BOOL"));
    // Read as hexadecimal: "10" is 16.
    EXPECT_EQ(GetIecTypeNameOfDataType(QStringLiteral("10")), QStringLiteral("STRING"));
    EXPECT_EQ(GetIecTypeNameOfDataType(QStringLiteral("0x0016")), QString());
    // Class 0 is a real class, here that of BOOL, and -1 stands for none. Callers must compare
    // with -1 and not test for zero.
    EXPECT_EQ(CanOpenHelper::typeClassFromString(QStringLiteral("0x0001")), 0);
    EXPECT_EQ(CanOpenHelper::typeClassFromString(QStringLiteral("0x0005")), 26);  // LINT
    EXPECT_EQ(CanOpenHelper::typeClassFromString(QStringLiteral("0x0013")), 5);   // DWORD
    EXPECT_EQ(CanOpenHelper::typeClassFromString(QStringLiteral("0x0015")), -1);  // WSTRING is no class
    EXPECT_EQ(CanOpenHelper::typeClassFromString(QString()), -1);
}

TEST(CanOpenRecords, NamesCompareIgnoringCaseAndSubObjectsAreFound)
{
    BaseObject a, b, c;
    a.name = QStringLiteral("1a00");
    b.name = QStringLiteral("1A00");
    c.name = QStringLiteral("1A00SUB1");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(b == c);
    Argument object;
    object.name = QStringLiteral("1600");
    Argument first, tenth;
    first.name = QStringLiteral("1600SUB1");
    first.subIndex = QStringLiteral("1");
    tenth.name = QStringLiteral("1600SUB10");
    tenth.subIndex = QStringLiteral("10");
    // The order matters: "1600SUB10" contains "sub1" as well, so the lookup by part of the name
    // returns the right object only because the shorter name was added first. The search ignores
    // case.
    object.subObjects << first << tenth;
    ASSERT_TRUE(object.findSubObjectContaining(QStringLiteral("sub1")));
    EXPECT_EQ(object.findSubObjectContaining(QStringLiteral("sub1"))->name, QStringLiteral("1600SUB1"));
    // findSubObject compares the sub-index as text, not as a number: "10" finds the tenth, while
    // "01" does not find "1".
    EXPECT_EQ(object.findSubObject(QStringLiteral("10"))->name, QStringLiteral("1600SUB10"));
    EXPECT_FALSE(object.findSubObject(QStringLiteral("01")));
    // The index text is the part of the name before SUB, so "1600SUB10" gives "1600".
    EXPECT_EQ(tenth.indexText(), QStringLiteral("1600"));
    EdsDocument eds;
    eds.objects << object;
    // Comparing addresses shows that the lookup returns the document's own record and not a copy
    // of it.
    EXPECT_EQ(eds.findObject(QStringLiteral("1600")), &eds.objects.first());
    EXPECT_FALSE(eds.findObject(QStringLiteral("1601")));
}

TEST(CanOpenRecords, PdoInstancesStreamAndShareTheirEntries)
{
    PdoMappingInstance pdo;
    pdo.name = QStringLiteral("1A00");
    pdo.indexText = QStringLiteral("TPDO1");
    pdo.direction = 1;
    pdo.valid = true;
    // The texts are the COB-ID, the transmission type and the inhibit time, followed by a fourth
    // communication value; the order follows the record's fields.
    pdo.communication = {QStringLiteral("0x185"), QStringLiteral("0xFF"), QStringLiteral("0"), QStringLiteral("0x0")};
    auto* entry = new PdoMappingInstance;
    entry->name = QStringLiteral("6000");
    entry->subIndexText = QStringLiteral("1");
    entry->offsetText = QStringLiteral("4");
    pdo.subObjects << PdoMappingObjectRef(entry);
    // A copy refers to the same entries.
    PdoMappingInstance copy = pdo;
    // The channel number is set through the copy and read through the first pointer, which proves
    // the sharing. The 7 then also has to survive the stream below.
    AsPdoMappingInstance(copy.subObjects.first())->channelNumber = 7;
    EXPECT_EQ(entry->channelNumber, 7);

    const QByteArray bytes = streamOf(pdo);
    PdoMappingInstance again;
    ASSERT_TRUE(readBack(bytes, again));
    // Saving the record read back must give identical bytes, which covers stored fields that no
    // line below checks by itself.
    EXPECT_EQ(streamOf(again), bytes);
    EXPECT_EQ(again.direction, 1);
    EXPECT_EQ(again.communication.cobId, QStringLiteral("0x185"));
    // Asserted and not merely expected, since first() on an empty list is not allowed.
    ASSERT_EQ(again.subObjects.size(), 1);
    PdoMappingInstance* read = AsPdoMappingInstance(again.subObjects.first());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->channelNumber, 7);
    // The test never set these two texts, so they are the defaults of a new instance, still there
    // after the round trip.
    EXPECT_EQ(read->numberFormatText, QStringLiteral("Dec"));
    EXPECT_EQ(read->unitText, QStringLiteral("Byte"));
    EXPECT_EQ(read->classTag, QStringLiteral("PdoMappingInstance"));

    // A stored direction other than 1 reads as 0.
    PdoMappingInstance odd;
    // 7 is written and read without an error; only the value is brought back to 0, so the stream
    // as a whole still counts as good.
    odd.direction = 7;
    PdoMappingInstance oddAgain;
    ASSERT_TRUE(readBack(streamOf(odd), oddAgain));
    EXPECT_EQ(oddAgain.direction, 0);
}

TEST(CanOpenRecords, ParameterTreesKeepTheirClassOnEveryLevel)
{
    // Three levels are built: an area, an object and a sub-object. The lists hold references to
    // the base record, so the loader has to create the derived class at each level.
    DeviceParameterObject root;
    root.indexText = QStringLiteral("Communication Area");
    auto* object = new DeviceParameterObject;
    object->indexText = QStringLiteral("1018");
    auto* sub = new DeviceParameterObject;
    sub->indexText = QStringLiteral("1018");
    sub->subIndexText = QStringLiteral("1");
    sub->accessType = QStringLiteral("ro");
    sub->value = QStringLiteral("0x12");
    object->subObjects << PdoMappingObjectRef(sub);
    root.subObjects << PdoMappingObjectRef(object);
    DeviceParameterObject again;
    ASSERT_TRUE(readBack(streamOf(root), again));
    ASSERT_EQ(again.subObjects.size(), 1);
    // The cast gives null if the loader made a plain base record, whose level would then have lost
    // its value and access type.
    auto* o = dynamic_cast<DeviceParameterObject*>(again.subObjects.first().data());
    ASSERT_TRUE(o);
    ASSERT_EQ(o->subObjects.size(), 1);
    auto* s = dynamic_cast<DeviceParameterObject*>(o->subObjects.first().data());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->value, QStringLiteral("0x12"));
    EXPECT_EQ(s->accessType, QStringLiteral("ro"));
    EXPECT_EQ(streamOf(again), streamOf(root));
}

TEST(CanOpenRecords, AHugeCountIsRefused)
{
    PdoMappingObject record;
    QByteArray bytes = streamOf(record);
    // The sub-object count is the last field: claim far more than follows.
    bytes.chop(4);
    // The last four bytes are the count, so this claims 2147483647 sub-objects with nothing behind
    // them. The load has to fail and leave the list empty.
    bytes.append(QByteArray::fromHex("7fffffff"));
    PdoMappingObject again;
    EXPECT_FALSE(readBack(bytes, again));
    EXPECT_TRUE(again.subObjects.isEmpty());
}

TEST(CanOpenRecords, ADamagedNestingIsRefused)
{
    // A chain of 17 levels, each node one sub-object deeper: more than any
    // stored tree holds.
    auto build = [](int levels) {
        // The chain hangs below the root by reference, so returning the root by value keeps all of
        // it alive. Each round appends one sub-object and steps down into it.
        PdoMappingInstance root;
        PdoMappingInstance* at = &root;
        for (int i = 0; i < levels; ++i) {
            auto* sub = new PdoMappingInstance;
            at->subObjects << PdoMappingObjectRef(sub);
            at = sub;
        }
        return root;
    };
    PdoMappingInstance fine;
    // 15 nested levels must load and 17 must not, so the reader's limit lies between them. Writing
    // has no such limit, or the 17 levels would never reach the reader.
    EXPECT_TRUE(readBack(streamOf(build(15)), fine));
    PdoMappingInstance deep;
    EXPECT_FALSE(readBack(streamOf(build(17)), deep));
    // The depth count starts again after a refusal.
    EXPECT_TRUE(readBack(streamOf(build(15)), fine));
}

TEST(CanOpenLogicDevices, TheMasterDefaultsAndItsStream)
{
    CanOpenMasterLogicDevice master;
    // These are the values of a freshly built master, before any description or project data has
    // been applied to it.
    EXPECT_EQ(master.properties.nodeId, QStringLiteral("0x7F"));
    EXPECT_EQ(master.properties.baudRate, QStringLiteral("500"));
    EXPECT_EQ(master.properties.syncCobId, QStringLiteral("0x40000080"));
    EXPECT_EQ(master.ipAddress, QStringLiteral("192.168.0.5"));
    EXPECT_EQ(master.subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(master.properties.nmtStartup[0]);
    // The two keys sort differently as text and as numbers, which is what the byte check below
    // relies on.
    master.heartbeatConsumers.insert(QStringLiteral("3"), 120);
    master.heartbeatConsumers.insert(QStringLiteral("12"), 300);
    master.properties.nmtStartup[6] = true;
    master.properties.communicationCyclePeriod = QStringLiteral("4");
    const QByteArray bytes = streamOf(master);
    // In key order: "12" before "3".
    const QByteArray twelve = QByteArray::fromHex("0000000400310032");
    const QByteArray three = QByteArray::fromHex("000000020033");
    ASSERT_GE(bytes.indexOf(twelve), 0);
    // A missing "3" makes lastIndexOf return -1, which fails this comparison too.
    EXPECT_LT(bytes.indexOf(twelve), bytes.lastIndexOf(three));
    CanOpenMasterLogicDevice again;
    // The target already holds a "3" with another value. After loading, the maps must be equal, so
    // reading replaces what was there: 120 stands in place of 1.
    again.heartbeatConsumers.insert(QStringLiteral("3"), 1);
    ASSERT_TRUE(readBack(bytes, again));
    EXPECT_EQ(again.heartbeatConsumers, master.heartbeatConsumers);
    EXPECT_TRUE(again.properties.nmtStartup[6]);
    EXPECT_EQ(again.properties.communicationCyclePeriod, QStringLiteral("4"));
    // Every shorter prefix, from no bytes at all to one byte short, must be reported as a failure.
    // The loop stops before the full length, which was read successfully above.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CanOpenMasterLogicDevice partial;
        EXPECT_FALSE(readBack(bytes.left(cut), partial)) << cut;
    }
}

TEST(CanOpenLogicDevices, TheSlaveKeepsItsOrderAndItsProducerTime)
{
    CanOpenSlaveLogicDevice slave;
    EXPECT_EQ(slave.sdoTimeout, 1000);
    EXPECT_EQ(slave.properties.heartbeatProducerTime, 50);
    for (const char* label : {"RPDO1", "RPDO2", "TPDO1"}) {
        PdoMappingInstance p;
        p.indexText = QLatin1String(label);
        // The first letter sets the direction: TPDO1 gets 1, both RPDOs get 0.
        p.direction = label[0] == 'T' ? 1 : 0;
        slave.pdoMappings << p;
    }
    for (const char* area : {"Communication Area", "Manufacturer Area", "Standardized Area"}) {
        DeviceParameterObject root;
        root.indexText = QLatin1String(area);
        slave.deviceParameters << root;
    }
    slave.properties.revisionNumber = {true, QStringLiteral("0x3")};
    slave.properties.seventh = {true, QStringLiteral("x")};
    slave.properties.heartbeatProducerTime = 200;
    CanOpenSlaveLogicDevice again;
    // Both lists get nested entries before the bytes are taken, so the cuts below also fall inside
    // sub-objects and not only between the slave's own fields.
    auto* entry = new PdoMappingInstance;
    entry->indexText = QStringLiteral("6000");
    slave.pdoMappings[2].subObjects << PdoMappingObjectRef(entry);
    auto* object = new DeviceParameterObject;
    object->subObjects << PdoMappingObjectRef(new DeviceParameterObject);
    slave.deviceParameters[0].subObjects << PdoMappingObjectRef(object);
    const QByteArray bytes = streamOf(slave);
    ASSERT_TRUE(readBack(bytes, again));
    ASSERT_EQ(again.pdoMappings.at(2).subObjects.size(), 1);
    EXPECT_EQ(again.deviceParameters.at(0).subObjects.at(0)->subObjects.size(), 1);
    EXPECT_EQ(streamOf(again), bytes);
    // As for the master, each incomplete stream must fail. The check runs over the nested PDO
    // entries and parameter objects too.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CanOpenSlaveLogicDevice partial;
        EXPECT_FALSE(readBack(bytes.left(cut), partial)) << cut;
    }
    QStringList labels, areas;
    for (const PdoMappingInstance& p : again.pdoMappings)
        labels << p.indexText;
    for (const DeviceParameterObject& r : again.deviceParameters)
        areas << r.indexText;
    EXPECT_EQ(labels, (QStringList{"RPDO1", "RPDO2", "TPDO1"}));
    EXPECT_EQ(areas, (QStringList{"Communication Area", "Manufacturer Area", "Standardized Area"}));
    EXPECT_TRUE(again.properties.revisionNumber.check);
    EXPECT_EQ(again.properties.seventh.text, QStringLiteral("x"));
    EXPECT_EQ(again.properties.heartbeatProducerTime, 200);
    // The area is found ignoring case, and the address shows that the result is the record in the
    // slave's own list, so changes made through it take effect.
    EXPECT_EQ(again.findParameter(QStringLiteral("manufacturer area")), &again.deviceParameters[1]);
    // Assigning properties built elsewhere keeps the producer time.
    CanOpenSlaveDeviceProperties built;
    // This 10 must be dropped by the assignment, which leaves the loaded 200 in place while the
    // vendor name is taken over.
    built.heartbeatProducerTime = 10;
    built.vendorName = QStringLiteral("V");
    again.properties = built;
    EXPECT_EQ(again.properties.heartbeatProducerTime, 200);
    EXPECT_EQ(again.properties.vendorName, QStringLiteral("V"));
}

TEST(CanOpenLogicDevices, TheEmcyCobIdIsResolvedForTheNodeId)
{
    // With node id 5, 0x80 gives 0x85 whichever side the placeholder is on, and a text without the
    // placeholder stays as it is. A term without the 0x prefix adds nothing, so "$NODEID+128"
    // yields only the id. The sum is wider than 32 bits: 0xFFFFFFFF plus 5 is 0x100000004.
    const QList<QPair<QString, QString>> cases{{"$NODEID+0x80", "0x85"}, {"0x80+$NODEID", "0x85"},
                                               {"0x85", "0x85"},         {"$NODEID+128", "0x5"},
                                               {"0xFFFFFFFF+$NODEID", "0x100000004"}};
    for (const auto& c : cases) {
        CanOpenSlaveLogicDevice d;
        // The node id has to be set before resolving, since the placeholder is replaced by its
        // value at that moment.
        d.properties.nodeId = QStringLiteral("5");
        d.properties.emcyCobId = c.first;
        d.resolveEmcyCobId();
        EXPECT_EQ(d.properties.emcyCobId, c.second) << c.first.toStdString();
    }
}

TEST(CanOpenRegistry, MasterDescriptionsAndTheirLookups)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("CANopenMaster.ini"),
              "; a comment\n[DeviceInfo]\nProductName=\"Main master\"\nAddr=127\n"
              "[1005]\nParameterName=COB-ID SYNC\nDefaultValue=0x80\n[1006]\nDefaultValue=2\n"
              "[Parameter]\nIPAddress=10.0.0.5\nSubnetMask=255.0.0.0\nGateway=10.0.0.1\n[Other]\nKey=a, b ,c\n");
    // The upper-case extension and the upper-case names check that neither the file search nor the
    // lookups depend on case.
    writeFile(dir.filePath("Second.INI"), "[DEVICEINFO]\nPRODUCTNAME=Second\n");
    writeFile(dir.filePath("empty.ini"), "");
    writeFile(dir.filePath("notes.txt"), "[DeviceInfo]\nProductName=No\n");

    const QList<IniSection> sections = ReadIniSections(dir.filePath("CANopenMaster.ini"));
    QStringList names;
    for (const IniSection& s : sections)
        names << s.name;
    // Sections come back sorted by name and in upper case, not in file order, so the fixed
    // positions 2 and 3 used below are DEVICEINFO and OTHER.
    EXPECT_EQ(names, (QStringList{"1005", "1006", "DEVICEINFO", "OTHER", "PARAMETER"}));
    // Keys are upper case as well and the quotes around a value are removed. Blanks around commas
    // go too, so "a, b ,c" reads as "a,b,c", while the blank inside "Main master" stays.
    EXPECT_EQ(sections.at(2).values.value("PRODUCTNAME"), QStringLiteral("Main master"));
    EXPECT_EQ(sections.at(3).values.value("KEY"), QStringLiteral("a,b,c"));
    EXPECT_TRUE(ReadIniSections(dir.filePath("missing.ini")).isEmpty());

    // The registry is one object for the whole process, so the test empties it before and after
    // use; otherwise devices of another test could be found here.
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    registry->loadMasterIni(dir.path());
    // A master is registered under its file name without the extension, and the lookup ignores
    // case. The product name is only a field of the device.
    auto* master = qobject_cast<CanOpenMasterDevice*>(registry->findDevice(QStringLiteral("canopenmaster")));
    ASSERT_TRUE(master);
    EXPECT_EQ(master->kind, 1);
    EXPECT_EQ(master->name, QStringLiteral("Main master"));
    EXPECT_EQ(master->masterAddress, QStringLiteral("127"));
    EXPECT_EQ(master->parameterProductName, QStringLiteral("Main master"));
    EXPECT_EQ(master->ipAddress, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(master->gateway, QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(master->findObject(QStringLiteral("1005")));
    EXPECT_EQ(master->findObject(QStringLiteral("1005"))->defaultValue, QStringLiteral("0x80"));
    EXPECT_EQ(master->findObject(QStringLiteral("1006"))->defaultValue, QStringLiteral("2"));
    // The file has sections 1005 and 1006 but no 1007, so this lookup gives null.
    EXPECT_FALSE(master->findObject(QStringLiteral("1007")));
    // Without a PARAMETER section the addresses keep their defaults.
    auto* second = qobject_cast<CanOpenMasterDevice*>(registry->findDevice(QStringLiteral("SECOND")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ipAddress, QStringLiteral("192.168.0.5"));
    EXPECT_FALSE(registry->findDevice(QStringLiteral("EMPTY")));
    EXPECT_FALSE(registry->findDevice(QStringLiteral("NOTES")));
    // Masters are never slaves; loading again keeps the first.
    EXPECT_FALSE(registry->getDevice(QStringLiteral("Main master")));
    registry->loadMasterIni(dir.path());
    // The same pointer comes back, so loading a directory again does not replace a device that
    // others already refer to.
    EXPECT_EQ(registry->findDevice(QStringLiteral("CANOPENMASTER")), master);

    // Slaves: one per product name (the first registered stays), found by
    // key in any case and by product name exactly.
    auto slave = [](const QString& product) {
        auto* d = new CanOpenSlaveDevice;
        d->eds.deviceInfo.productName = product;
        return d;
    };
    EXPECT_TRUE(registry->registerSlaveDevice(QStringLiteral("ABC"), slave(QStringLiteral("Abc IO"))));
    // The key is new but the product name is taken, so registration is refused and the new key
    // must not be found afterwards.
    EXPECT_FALSE(registry->registerSlaveDevice(QStringLiteral("ABC2"), slave(QStringLiteral("Abc IO"))));
    EXPECT_TRUE(registry->findDevice(QStringLiteral("abc")));
    EXPECT_FALSE(registry->findDevice(QStringLiteral("ABC2")));
    EXPECT_TRUE(registry->getDevice(QStringLiteral("Abc IO")));
    EXPECT_FALSE(registry->getDevice(QStringLiteral("ABC IO")));
    registry->reset();

    // Only the last extension is cut and the rest becomes upper case: the dot in "V1.2" survives,
    // and a name without a dot is used whole.
    EXPECT_EQ(CanOpenDeviceRegistry::fileKey(QStringLiteral("/x/Abc_V1.2.eds")), QStringLiteral("ABC_V1.2"));
    EXPECT_EQ(CanOpenDeviceRegistry::fileKey(QStringLiteral("/x/plain")), QStringLiteral("PLAIN"));
    const QStringList files = CanOpenDeviceRegistry::listFiles(dir.path(), QStringLiteral("*.ini"));
    // The pattern matches the upper-case extension and leaves out the text file. The order ignores
    // case: "empty" comes before "Second", which a plain comparison of character codes would
    // reverse.
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(files.at(0).endsWith(QStringLiteral("/CANopenMaster.ini")));
    EXPECT_TRUE(files.at(1).endsWith(QStringLiteral("/empty.ini")));
    EXPECT_TRUE(files.at(2).endsWith(QStringLiteral("/Second.INI")));
    // A directory that does not exist gives an empty list and no error.
    EXPECT_TRUE(CanOpenDeviceRegistry::listFiles(dir.filePath("none"), QStringLiteral("*.ini")).isEmpty());
}

TEST(CanOpenRegistry, HostileDescriptionFilesNeverBreakTheReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        int sections;  // -1: any number
    };
    QByteArray garbage;
    // The bytes follow from the counter alone, so each run tests the same content. As 131 is odd,
    // each stretch of 256 steps yields every byte value once.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 131 + 7) & 0xFF));
    // The array with NUL bytes is given its length, as it would otherwise end at the first NUL.
    // The oversized one starts with a good header yet must give no section, so a file above the
    // limit is refused as a whole and not read in part.
    const Case cases[] = {
        {"garbage", garbage, -1},
        {"nul bytes", QByteArray("[Device\0Info]\nProductName=a\0b\n", 31), -1},
        {"unclosed header", "[DeviceInfo\nProductName=x\n", -1},
        {"cr only", "[DeviceInfo]\rProductName=x\r[1005]\rDefaultValue=1\r", -1},
        {"keys before any section", "ProductName=x\n", 0},
        {"empty", "", 0},
        {"above 16 MiB", QByteArray(16 * 1024 * 1024 + 1, 'a').prepend("[DeviceInfo]\nX="), 0},
    };
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    for (const Case& c : cases) {
        // Each round writes the same path, and so the same key. Without the reset, a device
        // registered in an earlier round could still be found when the current file has no
        // sections.
        registry->reset();
        const QString path = dir.filePath(QStringLiteral("hostile.ini"));
        writeFile(path, c.bytes);
        const QList<IniSection> sections = ReadIniSections(path);
        // For -1 the number of sections is left open; what counts is that the reader and the
        // registry get through the input.
        if (c.sections >= 0)
            EXPECT_EQ(sections.size(), c.sections) << c.name;
        registry->loadMasterIni(dir.path());
        // A file without sections registers nothing.
        if (sections.isEmpty())
            EXPECT_FALSE(registry->findDevice(QStringLiteral("HOSTILE"))) << c.name;
    }
    registry->reset();
}

TEST(CanOpenRegistry, TheShippedMasterDescription)
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    // The macro and the text are joined into one literal at compile time, so the description is
    // read from the source tree and not from a copy made for the test.
    registry->loadMasterIni(QStringLiteral(VP_SOURCE_DIR "/hwcatalog/deploy/Target/HardWare/CANOpen"));
    auto* master = qobject_cast<CanOpenMasterDevice*>(registry->findDevice(QStringLiteral("CANopenMaster")));
    ASSERT_TRUE(master);
    EXPECT_EQ(master->name, QStringLiteral("CANopenMaster"));
    // The same value as the default SYNC COB-ID of a new master logic device, checked in the test
    // of the master's defaults.
    EXPECT_EQ(master->findObject(QStringLiteral("1005"))->defaultValue, QStringLiteral("0x40000080"));
    EXPECT_EQ(master->findObject(QStringLiteral("1006"))->defaultValue, QStringLiteral("1"));
    EXPECT_EQ(master->findObject(QStringLiteral("1007"))->defaultValue, QStringLiteral("0"));
    registry->reset();
}

TEST(CanOpenPages, TheErrorControlPageOrdersByNodeIdAndStoresUnderEachKey)
{
    // The map itself orders its keys as text: "02", "10", "2", "3", "x". The page has to sort them
    // by number and, for equal numbers, keep this order, which puts "02" in row 1 and "2" in row
    // 2.
    QMap<QString, int> map{{QStringLiteral("10"), 100}, {QStringLiteral("2"), 200}, {QStringLiteral("3"), 300},
                           {QStringLiteral("02"), 20}, {QStringLiteral("x"), 5}};
    // The view works on the map through the pointer, so edits in its boxes show up in this local
    // map.
    CErrorControlView view(&map);
    view.resize(500, 300);
    QTableWidget* table = view.table();
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("从站ID"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("心跳报文检测周期(毫秒)"));
    QStringList ids;
    for (int r = 0; r < table->rowCount(); ++r)
        ids << table->item(r, 0)->text();
    // "x" is no number: row 0; "02" and "2" both show 2, each its own row.
    EXPECT_EQ(ids, (QStringList{"0", "2", "2", "3", "10"}));
    view.show();
    QApplication::processEvents();
    vp::test::saveScreenshot(&view, QStringLiteral("canopen_error_control"));
    int changes = 0;
    QObject::connect(&view, &CErrorControlView::ValueChanged, [&](bool) { ++changes; });
    auto* second = qobject_cast<QSpinBox*>(table->cellWidget(1, 1));
    auto* third = qobject_cast<QSpinBox*>(table->cellWidget(2, 1));
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->minimum(), 1);
    EXPECT_EQ(second->maximum(), 65535);
    // Both rows show the id 2, so a box that stored under the shown number would write both values
    // to one key. Each has to write under its own key: 20 becomes 21 under "02", and 200 becomes
    // 201 under "2".
    second->setValue(21);
    third->setValue(201);
    EXPECT_EQ(map.value(QStringLiteral("02")), 21);
    EXPECT_EQ(map.value(QStringLiteral("2")), 201);
    EXPECT_EQ(changes, 2);
    // One entry less after a refresh.
    map.remove(QStringLiteral("10"));
    view.OnUpdateErrorData();
    EXPECT_EQ(table->rowCount(), 4);
    // A map whose owner is gone is neither shown nor written.
    {
        // The owner is destroyed at the end of this block while the map still exists. The rows
        // vanish only because the view watches the owner; in real use the map would be gone with
        // it.
        QObject owner;
        view.setMapOwner(&owner);
    }
    view.OnUpdateErrorData();
    EXPECT_EQ(table->rowCount(), 0);
    // A null map is allowed and gives a table without rows.
    CErrorControlView empty(nullptr);
    EXPECT_EQ(empty.table()->rowCount(), 0);
}

TEST(CanOpenPages, TheMasterGeneralPageShowsItsSettings)
{
    CanOpenMasterLogicDevice device;
    device.properties.baudRate = QStringLiteral("9600");
    GeneralPropertiesView page(&device);
    page.resize(500, 300);
    page.show();
    QApplication::processEvents();
    vp::test::saveScreenshot(&page, QStringLiteral("canopen_general_master"));
    EXPECT_TRUE(page.isMaster());
    // A rate the list does not offer shows the first item and stays stored.
    EXPECT_EQ(page.baudRateBox()->currentText(), QStringLiteral("1000"));
    // Showing the page must not write the displayed "1000" back: opening it alone leaves the
    // stored rate as it was.
    EXPECT_EQ(device.properties.baudRate, QStringLiteral("9600"));
    int changes = 0;
    QObject::connect(&page, &GeneralPropertiesView::ParameterChanged, [&](bool) { ++changes; });
    // A choice made in the box is stored at once and reported once.
    page.baudRateBox()->setCurrentText(QStringLiteral("250"));
    EXPECT_EQ(device.properties.baudRate, QStringLiteral("250"));
    EXPECT_EQ(changes, 1);
    page.setEditEnabled(false);
    EXPECT_FALSE(page.baudRateBox()->isEnabled());
    page.clearDeviceRef(true);
    // Enabling after the references are dropped must do no harm, and the choice of 50 that follows
    // must leave the stored 250 alone.
    page.setEditEnabled(true);
    page.baudRateBox()->setCurrentText(QStringLiteral("50"));
    EXPECT_EQ(device.properties.baudRate, QStringLiteral("250"));
    // Without a device: an empty page.
    GeneralPropertiesView none(static_cast<CanOpenSlaveLogicDevice*>(nullptr));
    EXPECT_FALSE(none.nodeIdBox());
}

TEST(CanOpenPages, ThePdoPageShowsTheValidPdos)
{
    CanOpenSlaveLogicDevice device;
    PdoMappingInstance used;
    used.indexText = QStringLiteral("TPDO1");
    used.valid = true;
    used.communication = {QStringLiteral("0x185"), QStringLiteral("0xFE"), QStringLiteral("0x10"), QStringLiteral("0")};
    auto* entry = new PdoMappingInstance;
    entry->indexText = QStringLiteral("6000");
    entry->subIndexText = QStringLiteral("1");
    entry->bitSizeText = QStringLiteral("8");
    entry->parameterName = QStringLiteral("Input 1");
    used.subObjects << PdoMappingObjectRef(entry);
    // Copied after the entry was added, so both PDOs refer to the same entry and differ only in
    // label and validity. That makes validity the reason why only one row appears.
    PdoMappingInstance unused = used;
    unused.indexText = QStringLiteral("TPDO2");
    unused.valid = false;
    // The list is filled before the page is built, since the page reads it once in its
    // constructor.
    device.pdoMappings << used << unused;
    PdoParameterView page(&device);
    page.resize(500, 400);
    QTreeWidget* tree = page.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("TPDO1"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(3), QStringLiteral("Input 1"));
    EXPECT_TRUE(tree->isColumnHidden(4));
    int changes = 0;
    QObject::connect(&page, &PdoParameterView::TransmissionTypeChanged, [&](bool) { ++changes; });
    // An entry's row: the PDO's values, nothing editable.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(page.cobIdField()->text(), QStringLiteral("0x185"));
    EXPECT_EQ(page.inhibitTimeField()->text(), QStringLiteral("0x10"));
    EXPECT_FALSE(page.transmissionTypeBox()->isEnabled());
    // 0xFE is no synchronous cyclic type: 1, and the change is reported.
    EXPECT_EQ(device.pdoMappings.at(0).communication.transmissionType, QStringLiteral("1"));
    EXPECT_EQ(changes, 1);
    // The type was stored as "1" by the first selection, so selecting the PDO itself finds nothing
    // to correct and the count stays at 1.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(page.transmissionTypeBox()->isEnabled());
    EXPECT_EQ(changes, 1);
    // Goes through the box's text signal: the PDO stores the decimal text "17" and one more change
    // is reported.
    page.transmissionTypeBox()->setValue(17);
    EXPECT_EQ(device.pdoMappings.at(0).communication.transmissionType, QStringLiteral("17"));
    EXPECT_EQ(changes, 2);
    page.show();
    QApplication::processEvents();
    vp::test::saveScreenshot(&page, QStringLiteral("canopen_pdo_parameters"));
    // With editing off the next selection disables every field.
    page.setEditEnabled(false);
    // The PDO's row is already current, and selecting it again would send no signal. Going to the
    // entry and back makes the page apply the new flag to its fields.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(page.transmissionTypeBox()->isEnabled());
    EXPECT_FALSE(page.cobIdField()->isEnabled());
}
