// Reading EDS files: the INI rules as a table, the EDS edge cases, hostile
// files as a table (bounded: nothing registered or bounded values), the real
// DS301 profile and our example device with every PDO and parameter tree
// (expected values in the fixtures' notes, taken from the files by hand),
// and the registry's one slave per product name.
#include <fieldbus/canopen/CanOpenDevices.h>
#include <fieldbus/canopen/CanOpenHelpers.h>
#include <fieldbus/canopen/CanOpenLogicDevices.h>
#include <fieldbus/canopen/EdsReader.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The literal is split after the second \0 because an octal escape takes up to three digits:
// "\000" would be one NUL and the two zeros of the section name would be lost. It is an array, not
// a pointer, so sizeof gives the full length with the embedded NULs.
const char kNulFile[] = "[DeviceInfo]\nProductName=Hos\0tile\n[10\0" "00]\nX=1\n";
const QString kFixtures = QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures");

// Returns void because the ASSERT macros need that. A failed open leaves this helper but not the
// calling test, which then goes on with whatever is at the path.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // Truncate matters where a test writes the same path again: a shorter text must not keep the
    // tail of the longer one before it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The names keep the order of eds.objects, so comparing the list checks the sorting as well as the
// content.
QStringList objectNames(const EdsDocument& eds)
{
    QStringList names;
    for (const Argument& object : eds.objects)
        names << object.name;
    return names;
}

// Lists the direct children, not deeper levels, in tree order and as text, so "A" and "10" stay
// hexadecimal digits.
QStringList subIndices(const PdoMappingObject& node)
{
    QStringList list;
    for (const PdoMappingObjectRef& sub : node.subObjects)
        list << sub->subIndexText;
    return list;
}

QStringList childIndices(const PdoMappingObject& node)
{
    QStringList list;
    for (const PdoMappingObjectRef& sub : node.subObjects)
        list << sub->indexText;
    return list;
}

// A slave logic device made from a registered description, as the slave
// node makes it.
void makeSlave(CanOpenSlaveLogicDevice& device, const QString& product, const QString& nodeId)
{
    // This name is the key by which the logic device finds its description. If it matches no slave
    // description, the steps below still run and leave the PDO and parameter lists empty.
    device.deviceDescName = product;
    device.properties.nodeId = nodeId;
    device.initFromEds();
    // Set again so that the steps below work with the caller's node id, whatever initFromEds left
    // in the properties. The COB-IDs built from $NODEID depend on it.
    device.properties.nodeId = nodeId;
    device.resolveEmcyCobId();
    device.initPdoMappings();
    device.initDeviceParameters();
}

}  // namespace

TEST(CanOpenIni, TheSettingsRulesOfTheReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rules.ini"));
    // The sections are written out of order and in mixed case on purpose: the checks below address
    // them by their position after upper-casing and sorting.
    writeFile(path,
              "; a comment line\n"
              "[zeta]\n"
              "  Key One  =  two words , and more \n"
              "[DeviceInfo]\n"
              "ProductName=\"Quoted, kept\"\n"
              "# another comment\n"
              "Plain=value ; trailing comment\n"
              "Twice=first\n"
              "twice=second\n"
              "[1018sub1]\n"
              "DefaultValue=0x1\n"
              "[alpha]\n"
              "\n"
              "k=\n");
    const QList<IniSection> sections = ReadIniSections(path);
    QStringList names;
    for (const IniSection& s : sections)
        names << s.name;
    // Digits sort before letters, so 1018SUB1 comes first although it is third in the file. The
    // indices 0 to 3 used below rely on this order.
    EXPECT_EQ(names, (QStringList{"1018SUB1", "ALPHA", "DEVICEINFO", "ZETA"}));
    // Key and value are trimmed, and in an unquoted value the blanks around a comma go too: "two
    // words , and more" becomes "two words,and more". The quoted value in the next check keeps the
    // blank after its comma.
    EXPECT_EQ(sections.at(3).values.value("KEY ONE"), QStringLiteral("two words,and more"));
    EXPECT_EQ(sections.at(2).values.value("PRODUCTNAME"), QStringLiteral("Quoted, kept"));
    EXPECT_EQ(sections.at(2).values.value("PLAIN"), QStringLiteral("value"));
    // "Twice" and "twice" are the same key once upper-cased, and the first value wins.
    EXPECT_EQ(sections.at(2).values.value("TWICE"), QStringLiteral("first"));
    EXPECT_FALSE(sections.at(2).values.contains("# ANOTHER COMMENT"));
    EXPECT_EQ(sections.at(0).values.value("DEFAULTVALUE"), QStringLiteral("0x1"));
    // Checked with contains, because value() gives an empty string both for a key without a value
    // and for a missing key.
    EXPECT_TRUE(sections.at(1).values.contains("K"));
    EXPECT_TRUE(ReadIniSections(dir.filePath(QStringLiteral("missing.ini"))).isEmpty());
}

TEST(CanOpenEds, TheReadersEdgeCases)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edge.eds"));
    // Mixes hexadecimal and decimal numbers, counts larger than the entries that follow,
    // sub-objects in reverse order and a sub-object without its parent. The checks below take
    // these one by one.
    writeFile(path,
              "[deviceinfo]\nProductName=Edge\nVendorNumber=0xAB\nNrOfRxPdo=0x4\nNrOfTxPdo=3\n"
              "[Comments]\nLines=0x2\nLine1=one\n"
              "[1600]\nParameterName=map\n[1600sub1]\nParameterName=b\n[1600Sub0]\nParameterName=a\n"
              "[1601]\n[2000sub1]\nParameterName=orphan\n[DeviceComissioning]\nNodeID=5\n"
              "[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n");
    std::unique_ptr<EdsDocument> eds = ParseEdsFile(path);
    ASSERT_TRUE(eds);
    EXPECT_EQ(eds->deviceInfo.productName, QStringLiteral("Edge"));
    EXPECT_EQ(eds->deviceInfo.vendorNumber, 171);
    // The text 0x4 is expected to read as 0 here, while 0xAB in VendorNumber reads as 10 * 16 + 11
    // = 171: hexadecimal is accepted per field, not throughout the section.
    EXPECT_EQ(eds->deviceInfo.nrOfRxPdo, 0);
    EXPECT_EQ(eds->deviceInfo.nrOfTxPdo, 3);
    EXPECT_EQ(eds->comments.lineCount, 2);
    // The list has as many entries as the count says, not as many as there are keys. Lines=0x2
    // with just Line1 present gives "one" and an empty second entry, so a position still matches
    // its number.
    EXPECT_EQ(eds->comments.lines, (QStringList{"one", ""}));
    EXPECT_EQ(eds->mandatoryObjects.entries, (QStringList{"0x1000", ""}));
    // Sections sorted ignoring case: SUB0 before SUB1; the orphan is gone;
    // an unknown section becomes an object record too.
    EXPECT_EQ(objectNames(*eds), (QStringList{"1600", "1601", "DEVICECOMISSIONING"}));
    const Argument& map = eds->objects.at(0);
    // An ASSERT, because the at() calls below need both sub-objects to exist.
    ASSERT_EQ(map.subObjects.size(), 2);
    EXPECT_EQ(map.subObjects.at(0).name, QStringLiteral("1600SUB0"));
    // The sub-index is the text after SUB in the section name, without the object's own index.
    EXPECT_EQ(map.subObjects.at(0).subIndex, QStringLiteral("0"));
    EXPECT_EQ(map.subObjects.at(1).parameterName, QStringLiteral("b"));
    // The stored name is 1600SUB1, so this also shows that the search ignores case.
    EXPECT_EQ(map.findSubObjectContaining(QStringLiteral("sub1"))->parameterName, QStringLiteral("b"));
    EXPECT_FALSE(ParseEdsFile(dir.filePath(QStringLiteral("none.eds"))));
    writeFile(path, "no sections here\n");
    // A file that opens but holds no section gives a null result, just like the missing file
    // above.
    EXPECT_FALSE(ParseEdsFile(path));
}

TEST(CanOpenEds, HostileFilesAreReadWithinBounds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray garbage;
    // The factor wraps modulo 2^32 in unsigned arithmetic, and the top byte is kept: i = 1 gives
    // 0x9E, i = 2 gives 0x3C. The 65,536 bytes look random but are the same on each run, so a
    // failure can be repeated.
    for (int i = 0; i < 1 << 16; ++i)
        garbage.append(char((i * 2654435761u) >> 24));
    QByteArray manySections;
    // The names S0 to S99999 are distinct, so the sections cannot be merged into a few and the
    // number of them really reaches the reader.
    for (int i = 0; i < 100000; ++i)
        manySections += "[S" + QByteArray::number(i) + "]\n";
    const QByteArray device = "[DeviceInfo]\nProductName=Hostile\n";
    // Nine F digits make 36 bits, more than a 32-bit COB-ID can hold. 1600 and 1400 are both there
    // so that one receive PDO is built and its COB-ID can be looked at.
    const QByteArray cobId = device + "[1600]\n[1400]\n[1400sub1]\nDefaultValue=$NODEID+0xFFFFFFFFF\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        // When this is set, the bytes field is not used.
        qint64 sparseSize;  // > 0: a file of this size, made sparse
        // Whether the registry is expected to hold a device after loading the file. A case with
        // false stops at that check; the others go on to the bounds.
        bool registers;
    };
    QByteArray quiet = device;
    const QByteArray filler = "\n; a comment\n#\n   \nno key here\n";
    // Adds whole 31-byte blocks while they fit, so the text stays within 16 MiB: 33 + 541,199 * 31
    // = 16,777,202 bytes, 14 below 16 << 20. One block more would pass the limit and make it
    // another kind of case.
    while (quiet.size() + filler.size() <= (16 << 20))
        quiet += filler;
    // The cases marked false are expected to be refused as a whole; those marked true are accepted
    // with their excess cut or ignored. When adding a case, keep the product name or the file name
    // lookup below in mind: the file is called hostile.eds in each round.
    const Case cases[] = {
        {"binary garbage", garbage, 0, false},
        {"16 MiB of blank, comment and other lines", quiet, 0, true},
        {"200 MB", {}, qint64(200) << 20, false},
        {"LINES=0x7FFFFFFF", device + "[Comments]\nLines=0x7FFFFFFF\n", 0, true},
        {"SUPPORTEDOBJECTS=2147483647", device + "[OptionalObjects]\nSupportedObjects=2147483647\n", 0, true},
        {"100,000 sections", device + manySections, 0, false},
        {"line above 64 KiB", device + "[1000]\nDefaultValue=" + QByteArray(70000, '1') + "\n", 0, false},
        {"NUL bytes", QByteArray(kNulFile, sizeof kNulFile - 1), 0, true},
        {"CR-only line ends", "[DeviceInfo]\rProductName=Hostile\r[1000]\rDefaultValue=7\r", 0, true},
        {"unclosed section header", device + "[1000\nDefaultValue=7\n", 0, true},
        {"node id plus a 36-bit offset", cobId, 0, true},
    };
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    for (const Case& c : cases) {
        // Each round loads a file with the same key. Without the reset, a device from the round
        // before would still be found and a refused file would look registered.
        registry->reset();
        const QString path = dir.filePath(QStringLiteral("hostile.eds"));
        if (c.sparseSize > 0) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(device);
            // Growing the file by resize writes no 200 MiB of data. The valid device section at
            // its start means that the size, not a missing product name, is the ground for
            // refusing it.
            ASSERT_TRUE(f.resize(c.sparseSize));
        } else {
            writeFile(path, c.bytes);
        }
        registry->loadEdsFiles({path});
        // Looks up by the key made from the file name, not by product name. That is why the NUL
        // case can be found although its product name is broken up.
        CanOpenDevice* found = registry->findDevice(QStringLiteral("hostile"));
        EXPECT_EQ(found != nullptr, c.registers) << c.name;
        auto* slave = qobject_cast<CanOpenSlaveDevice*>(found);
        // Reached with a null pointer for refused files, since qobject_cast passes null through.
        // Nothing is left to measure there.
        if (!slave)
            continue;
        const EdsDocument& eds = slave->eds;
        EXPECT_LE(eds.comments.lineCount, kMaxEdsCount) << c.name;
        EXPECT_LE(eds.comments.lines.size(), kMaxEdsCount) << c.name;
        EXPECT_LE(eds.optionalObjects.entries.size(), kMaxEdsCount) << c.name;
        // The general check would also pass if the list were dropped. Here the size must equal the
        // limit, so a huge count is cut down to it. The QByteArray makes == compare the text
        // rather than two pointers.
        if (QByteArray(c.name) == "LINES=0x7FFFFFFF")
            EXPECT_EQ(eds.comments.lines.size(), kMaxEdsCount);
        if (QByteArray(c.name) == "CR-only line ends") {
            EXPECT_EQ(slave->name, QStringLiteral("Hostile"));
            ASSERT_TRUE(eds.findObject(QStringLiteral("1000")));
            EXPECT_EQ(eds.findObject(QStringLiteral("1000"))->defaultValue, QStringLiteral("7"));
        }
        if (QByteArray(c.name) == "node id plus a 36-bit offset") {
            CanOpenSlaveLogicDevice logic;
            // One receive PDO is expected from 1600 and 1400, with node id 5 as the sole part of
            // the COB-ID that survives.
            makeSlave(logic, slave->name, QStringLiteral("5"));
            ASSERT_EQ(logic.pdoMappings.size(), 1);
            // The offset does not fit: it counts as 0, the node id stays.
            EXPECT_EQ(logic.pdoMappings.at(0).communication.cobId, QStringLiteral("0x5"));
        }
    }
    registry->reset();
}

TEST(CanOpenEds, TheDs301ProfileWithEveryPdo)
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    // The registry is one instance shared by the tests. Resetting at the start as well as at the
    // end covers an earlier test that left early through an ASSERT.
    registry->reset();
    registry->loadEdsFiles({kFixtures + QStringLiteral("/DS301_profile.eds")});
    // The key comes from the file name DS301_profile.eds and ignores case, while the name checked
    // below is the product name inside the file.
    auto* slave = qobject_cast<CanOpenSlaveDevice*>(registry->findDevice(QStringLiteral("ds301_PROFILE")));
    ASSERT_TRUE(slave);
    const EdsDocument& eds = slave->eds;
    EXPECT_EQ(slave->name, QStringLiteral("New Product"));
    EXPECT_EQ(eds.deviceInfo.granularity, 8);
    EXPECT_EQ(eds.deviceInfo.nrOfRxPdo, 4);
    EXPECT_EQ(eds.deviceInfo.lssSupported, 1);
    for (qint32 flag : eds.deviceInfo.baudRate)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(eds.comments.lineCount, 0);
    EXPECT_EQ(eds.mandatoryObjects.entries, (QStringList{"0x1000", "0x1001", "0x1018"}));
    // With the 3 mandatory entries these 30 make up the 33 objects listed below.
    ASSERT_EQ(eds.optionalObjects.entries.size(), 30);
    EXPECT_EQ(eds.optionalObjects.entries.first(), QStringLiteral("0x1003"));
    EXPECT_EQ(eds.optionalObjects.entries.last(), QStringLiteral("0x1A03"));
    EXPECT_EQ(eds.manufacturerObjects.count, 0);
    const QStringList objects{"1000", "1001", "1003", "1005", "1006", "1007", "1010", "1011", "1012",
                              "1014", "1015", "1016", "1017", "1018", "1019", "1200", "1280", "1400",
                              "1401", "1402", "1403", "1600", "1601", "1602", "1603", "1800", "1801",
                              "1802", "1803", "1A00", "1A01", "1A02", "1A03"};
    EXPECT_EQ(objectNames(eds), objects);
    EXPECT_EQ(eds.findObject(QStringLiteral("1018"))->subObjects.size(), 5);
    EXPECT_EQ(eds.findObject(QStringLiteral("1003"))->subObjects.size(), 17);
    EXPECT_EQ(eds.findObject(QStringLiteral("1400"))->subObjects.size(), 4);
    EXPECT_EQ(eds.findObject(QStringLiteral("1a02"))->subObjects.size(), 9);
    EXPECT_EQ(eds.findObject(QStringLiteral("1803"))->subObjects.size(), 6);
    EXPECT_EQ(eds.findObject(QStringLiteral("1005"))->defaultValue, QStringLiteral("0x00000080"));

    CanOpenSlaveLogicDevice logic;
    makeSlave(logic, slave->name, QStringLiteral("5"));
    // 0x80, the CANopen base for emergency messages, plus node id 5.
    EXPECT_EQ(logic.properties.emcyCobId, QStringLiteral("0x85"));
    EXPECT_EQ(logic.properties.deviceType.text, QStringLiteral("0x00000000"));
    // The expected values are texts because the notation counts too: "0x0" and "0" are the same
    // number but would not compare equal.
    struct Pdo {
        const char* label;
        const char* name;
        int direction;
        const char* cobId;
        bool valid;
        const char* type;
        const char* inhibit;
        const char* timer;
    };
    // Direction 0 is receive and 1 is transmit. The COB-IDs are the standard bases plus node id 5:
    // 0x200 + 5 = 0x205 for RPDO1, 0x180 + 5 = 0x185 for TPDO1. Bit 30 remains in the transmit
    // texts as the leading 4, while the state of bit 31, which marks a PDO as not valid, shows in
    // the valid column.
    const Pdo pdos[] = {
        {"RPDO1", "1600", 0, "0x0000205", false, "254", "0x0", "0"},
        {"RPDO2", "1601", 0, "0x0000305", false, "254", "0x0", "0"},
        {"RPDO3", "1602", 0, "0x0000405", false, "254", "0x0", "0"},
        {"RPDO4", "1603", 0, "0x0000505", false, "254", "0x0", "0"},
        {"TPDO1", "1A00", 1, "0x40000185", false, "254", "0", "0"},
        {"TPDO2", "1A01", 1, "0x40000285", false, "254", "0", "0"},
        {"TPDO3", "1A02", 1, "0x40000385", false, "254", "0", "0"},
        {"TPDO4", "1A03", 1, "0x40000485", false, "254", "0", "0"},
    };
    // Must hold before the loop, which indexes both lists up to 7.
    ASSERT_EQ(logic.pdoMappings.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const PdoMappingInstance& pdo = logic.pdoMappings.at(i);
        const Pdo& want = pdos[i];
        EXPECT_EQ(pdo.indexText, QLatin1String(want.label)) << i;
        EXPECT_EQ(pdo.name, QLatin1String(want.name)) << i;
        EXPECT_EQ(pdo.direction, want.direction) << i;
        EXPECT_EQ(pdo.communication.cobId, QLatin1String(want.cobId)) << i;
        EXPECT_EQ(pdo.valid, want.valid) << i;
        EXPECT_EQ(pdo.communication.transmissionType, QLatin1String(want.type)) << i;
        EXPECT_EQ(pdo.communication.inhibitTime, QLatin1String(want.inhibit)) << i;
        EXPECT_EQ(pdo.communication.eventTimer, QLatin1String(want.timer)) << i;
        EXPECT_TRUE(pdo.selected) << i;
        EXPECT_TRUE(pdo.subObjects.isEmpty()) << i;
    }
    ASSERT_EQ(logic.deviceParameters.size(), 3);
    // The three areas come in a fixed order and are present even when empty, so they can be
    // addressed by position.
    const DeviceParameterObject& communication = logic.deviceParameters.at(0);
    EXPECT_EQ(communication.indexText, QStringLiteral("Communication Area"));
    // The list ends at 1403: the 12 objects of the 1600, 1800 and 1A00 groups are in the document
    // but not in this tree, which leaves 21 of 33.
    EXPECT_EQ(childIndices(communication),
              (QStringList{"1000", "1001", "1003", "1005", "1006", "1007", "1010", "1011", "1012", "1014", "1015",
                           "1016", "1017", "1018", "1019", "1200", "1280", "1400", "1401", "1402", "1403"}));
    // Position 2 is object 1003. Its sub-indices sort as text, so "10", hexadecimal for 16, stands
    // between "1" and "2".
    EXPECT_EQ(subIndices(*communication.subObjects.at(2)),
              (QStringList{"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"}));
    // The children are held by their base type. The cast fails with null if the tree was built
    // from plain mapping objects instead of parameter objects.
    const auto* identity = dynamic_cast<const DeviceParameterObject*>(communication.subObjects.at(13).data());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->indexText, QStringLiteral("1018"));
    // A sub-object carries the index of its parent; its own number is in subIndexText.
    EXPECT_EQ(identity->subObjects.at(1)->indexText, QStringLiteral("1018"));
    EXPECT_EQ(identity->subObjects.at(1)->bitSizeText, QStringLiteral("32"));
    EXPECT_EQ(logic.deviceParameters.at(1).indexText, QStringLiteral("Manufacturer Area"));
    EXPECT_TRUE(logic.deviceParameters.at(1).subObjects.isEmpty());
    EXPECT_EQ(logic.deviceParameters.at(2).indexText, QStringLiteral("Standardized Area"));
    EXPECT_TRUE(logic.deviceParameters.at(2).subObjects.isEmpty());
    registry->reset();
}

TEST(CanOpenEds, OurExampleDeviceAndItsAreas)
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    registry->loadEdsDirectory(kFixtures);
    // getDevice takes the product name, findDevice the key made from the file name.
    auto* slave = qobject_cast<CanOpenSlaveDevice*>(registry->getDevice(QStringLiteral("VP Example IO")));
    ASSERT_TRUE(slave);
    EXPECT_EQ(slave->eds.deviceInfo.vendorNumber, 0xABC);
    EXPECT_EQ(slave->eds.deviceInfo.revisionNumber, 0x102);
    EXPECT_EQ(slave->eds.comments.lines, (QStringList{"Example device", "for the CANopen tests"}));
    CanOpenSlaveLogicDevice logic;
    makeSlave(logic, slave->name, QStringLiteral("5"));
    EXPECT_EQ(logic.properties.vendorId.text, QStringLiteral("0x00000ABC"));
    // Not the 0x102 of the device section checked above: the two revision numbers differ in this
    // file, so taking the wrong one would show here.
    EXPECT_EQ(logic.properties.revisionNumber.text, QStringLiteral("0x00010002"));
    EXPECT_EQ(logic.properties.emcyCobId, QStringLiteral("0x85"));
    ASSERT_EQ(logic.pdoMappings.size(), 3);
    // 0x200 + 5. The node id was added, and the sum is written without leading zeros, unlike the
    // padded texts of the DS301 profile.
    EXPECT_EQ(logic.pdoMappings.at(0).communication.cobId, QStringLiteral("0x205"));
    EXPECT_EQ(logic.pdoMappings.at(0).communication.eventTimer, QStringLiteral("0x0"));
    EXPECT_EQ(logic.pdoMappings.at(1).communication.cobId, QStringLiteral("0x185"));
    EXPECT_EQ(logic.pdoMappings.at(1).communication.inhibitTime, QStringLiteral("0x10"));
    EXPECT_EQ(logic.pdoMappings.at(1).communication.eventTimer, QStringLiteral("100"));
    EXPECT_FALSE(logic.pdoMappings.at(2).valid);
    // The node id 5 is not part of this COB-ID, and the PDO counts as not valid.
    EXPECT_EQ(logic.pdoMappings.at(2).communication.cobId, QStringLiteral("0x0000280"));
    // The first digit of the index decides the area: 1 for communication, 2 for manufacturer, 6
    // for standardized.
    EXPECT_EQ(childIndices(logic.deviceParameters.at(0)),
              (QStringList{"1000", "1001", "1014", "1017", "1018", "1400"}));
    EXPECT_EQ(childIndices(logic.deviceParameters.at(1)), (QStringList{"2000", "2001"}));
    EXPECT_EQ(childIndices(logic.deviceParameters.at(2)), (QStringList{"6000", "6200", "6401"}));
    // The second slave of the folder is the DS301 profile.
    EXPECT_TRUE(registry->getDevice(QStringLiteral("New Product")));
    registry->reset();
}

TEST(CanOpenEds, OneSlavePerProductNameAndTheLookups)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two files share a product name but differ in vendor, so the vendor tells which one was kept.
    // The capital .EDS and the file without a suffix test which names the folder scan accepts.
    writeFile(dir.filePath(QStringLiteral("b_second.eds")), "[DeviceInfo]\nProductName=Same\nVendorName=B\n");
    writeFile(dir.filePath(QStringLiteral("A_first.EDS")), "[DeviceInfo]\nProductName=Same\nVendorName=A\n");
    writeFile(dir.filePath(QStringLiteral("Other.eds")), "[DeviceInfo]\nProductName=Other\n");
    writeFile(dir.filePath(QStringLiteral("nodot")), "[DeviceInfo]\nProductName=NoDot\n");
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    registry->loadEdsDirectory(dir.path());
    auto* same = qobject_cast<CanOpenSlaveDevice*>(registry->getDevice(QStringLiteral("Same")));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->eds.deviceInfo.vendorName, QStringLiteral("A"));
    EXPECT_EQ(registry->findDevice(QStringLiteral("a_FIRST")), same);
    // The second file is dropped entirely: it is not reachable by its file key either.
    EXPECT_FALSE(registry->findDevice(QStringLiteral("b_second")));
    EXPECT_TRUE(registry->findDevice(QStringLiteral("other")));
    // The product name is "Other". Unlike the file key, it is compared with case.
    EXPECT_FALSE(registry->getDevice(QStringLiteral("other")));
    EXPECT_FALSE(registry->findDevice(QStringLiteral("nodot")));  // not "*.eds"
    // Loading again adds nothing.
    registry->loadEdsDirectory(dir.path());
    // The pointer is unchanged, so loading again keeps the existing device and does not replace
    // it.
    EXPECT_EQ(registry->findDevice(QStringLiteral("A_FIRST")), same);
    // Files named one by one are not filtered by suffix, so the file the folder scan skipped is
    // accepted here.
    registry->loadEdsFiles({dir.filePath(QStringLiteral("nodot"))});
    EXPECT_TRUE(registry->findDevice(QStringLiteral("NODOT")));
    // Just the last suffix is cut, so the dot in V1.2 survives.
    EXPECT_EQ(CanOpenDeviceRegistry::fileKey(QStringLiteral("/x/Abc_V1.2.eds")), QStringLiteral("ABC_V1.2"));
    EXPECT_EQ(CanOpenDeviceRegistry::fileKey(QStringLiteral("/x/nodot")), QStringLiteral("NODOT"));
    registry->reset();
}

TEST(CanOpenEds, PdosPairWithTheirCommunicationObjectsByPosition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pdos.eds"));
    writeFile(path,
              "[DeviceInfo]\nProductName=Pdos\n"
              "[1400]\n[1400sub1]\nDefaultValue=$NODEID+0x180\n[1400sub2]\nDefaultValue=1\n"
              "[1401]\n[1401sub1]\nDefaultValue=$NODEID+384\n"
              "[1402]\n[1402sub1]\nDefaultValue=0x80000200\n[1402sub3]\nDefaultValue=7\n"
              "[1600]\n[1601]\n[1602]\n[1604]\n"
              "[1800]\n[1800sub1]\nDefaultValue=0x00000200\n"
              "[1A00]\n[1A02]\n"
              "[2000]\n[2000sub1]\n[2000sub2]\n[2000sub10]\n[2000subA]\n");
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    registry->loadEdsFiles({path});
    CanOpenSlaveLogicDevice logic;
    makeSlave(logic, QStringLiteral("Pdos"), QStringLiteral("3"));
    // Collected into lists so that one comparison checks number, order and content together.
    QStringList labels, cobIds, valid;
    for (const PdoMappingInstance& pdo : logic.pdoMappings) {
        labels << pdo.indexText + QLatin1Char('/') + pdo.name;
        cobIds << pdo.communication.cobId;
        valid << (pdo.valid ? "1" : "0");
    }
    // 1604 follows a gap, 1A02 too: neither is a PDO.
    EXPECT_EQ(labels, (QStringList{"RPDO1/1600", "RPDO2/1601", "RPDO3/1602", "TPDO1/1A00"}));
    // With node id 3, $NODEID+0x180 and $NODEID+384 both give 0x183, as 384 is 0x180. The other
    // two have no $NODEID, so nothing is added. 0x80000200 loses its top digit along with bit 31,
    // which leaves seven digits.
    EXPECT_EQ(cobIds, (QStringList{"0x183", "0x183", "0x0000200", "0x00000200"}));
    // The third PDO is 0 because bit 31 is set in 0x80000200.
    EXPECT_EQ(valid, (QStringList{"1", "1", "0", "1"}));
    EXPECT_EQ(logic.pdoMappings.at(0).communication.transmissionType, QStringLiteral("1"));
    // 1401 has no sub-index 2, so the default "0x0" stands in.
    EXPECT_EQ(logic.pdoMappings.at(1).communication.transmissionType, QStringLiteral("0x0"));
    EXPECT_EQ(logic.pdoMappings.at(2).communication.inhibitTime, QStringLiteral("7"));
    // The file lists 1, 2, 10, A; the tree sorts them as text.
    EXPECT_EQ(subIndices(*logic.deviceParameters.at(1).subObjects.at(0)), (QStringList{"1", "10", "2", "A"}));

    // A name that belongs to a master description: no trees, no PDOs.
    auto* master = new CanOpenMasterDevice;
    // The logic device asks for this name and gets a description of the other kind, which must not
    // be treated as a slave.
    master->name = QStringLiteral("MasterOnly");
    registry->registerMasterDevice(QStringLiteral("MASTERONLY"), master);
    CanOpenSlaveLogicDevice none;
    makeSlave(none, QStringLiteral("MasterOnly"), QStringLiteral("3"));
    EXPECT_TRUE(none.pdoMappings.isEmpty());
    EXPECT_TRUE(none.deviceParameters.isEmpty());
    // A name no description is registered under: the default properties
    // (with its node id) and empty lists.
    CanOpenSlaveLogicDevice unknown;
    makeSlave(unknown, QStringLiteral("NoSuchDevice"), QStringLiteral("3"));
    EXPECT_TRUE(unknown.pdoMappings.isEmpty());
    EXPECT_TRUE(unknown.deviceParameters.isEmpty());
    // The node id is set, yet without a description no emergency COB-ID is worked out from it.
    EXPECT_EQ(unknown.properties.emcyCobId, QString());
    EXPECT_EQ(unknown.properties.heartbeatProducerTime, 50);
    CanOpenSlaveDeviceProperties defaults;
    defaults.nodeId = QStringLiteral("3");
    // Comparing the saved bytes covers the fields that save() writes without naming them one by
    // one, so a field added there later is checked too.
    const auto bytesOf = [](const CanOpenSlaveDeviceProperties& p) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        p.save(s);
        return bytes;
    };
    EXPECT_EQ(bytesOf(unknown.properties), bytesOf(defaults));
    registry->reset();
}

// An identity object with only its vendor id and product code: those two
// are taken, revision and serial number stay empty; the producer time the
// slave already has stays too.
TEST(CanOpenEds, APartialIdentityObjectFillsWhatItHas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("identity.eds"));
    writeFile(path,
              "[DeviceInfo]\nProductName=Identity\nVendorName=Maker\n"
              "[1000]\nDefaultValue=0x191\n"
              "[1018]\n[1018sub1]\nDefaultValue=0x1234\n[1018sub2]\nDefaultValue=0x42\n");
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    registry->reset();
    registry->loadEdsFiles({path});
    CanOpenSlaveLogicDevice logic;
    // The file has no object 1017, so nothing should replace this value. 200 differs from the
    // default of 50, so a fall back to the defaults would be noticed.
    logic.properties.heartbeatProducerTime = 200;
    makeSlave(logic, QStringLiteral("Identity"), QStringLiteral("4"));
    const CanOpenSlaveDeviceProperties& p = logic.properties;
    EXPECT_EQ(p.deviceName, QStringLiteral("Identity"));
    EXPECT_EQ(p.vendorName, QStringLiteral("Maker"));
    // The text is taken as written in the file, not padded to eight digits.
    EXPECT_EQ(p.deviceType.text, QStringLiteral("0x191"));
    EXPECT_EQ(p.vendorId.text, QStringLiteral("0x1234"));
    EXPECT_EQ(p.productCode.text, QStringLiteral("0x42"));
    EXPECT_TRUE(p.revisionNumber.text.isEmpty());
    EXPECT_TRUE(p.serialNumber.text.isEmpty());
    EXPECT_FALSE(p.vendorId.check || p.productCode.check);
    EXPECT_EQ(p.heartbeatProducerTime, 200);
    registry->reset();
}
