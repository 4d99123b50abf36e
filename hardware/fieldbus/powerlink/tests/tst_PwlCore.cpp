// The POWERLINK configuration core: the dictionary model, type codes and
// conversions, the readers (with a table of broken and hostile files), node
// and object operations, the PRes and cross-traffic rules, PDO processing,
// payloads and the concise configuration's encodings and passes.
#include <fieldbus/powerlink/PwlCdcWriter.h>
#include <fieldbus/powerlink/PwlModel.h>
#include <fieldbus/powerlink/PwlNodeOps.h>
#include <fieldbus/powerlink/PwlPdo.h>
#include <fieldbus/powerlink/PwlReader.h>

#include <base/Bytes.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace pwl;

namespace {

// PWL_DEPLOY is a string literal supplied by the build. Several expected numbers below, such as
// the count of id ranges or the latency of 10000, come from these files and change with them.
const std::string kOdXml = PWL_DEPLOY "/bin/od.xml";
const std::string kMnXdd = PWL_DEPLOY "/Target/HardWare/PCBasedIO/NX796C.XDD";
const std::string kCnXdd = PWL_DEPLOY "/Target/HardWare/PCBasedIO/NX780C.XDD";

// A fresh node list installed for each case, the shipped od.xml as the
// standard dictionary.
struct Core : ::testing::Test {
    void SetUp() override
    {
        // The dictionary outlives a single case, so it is dropped before the path is set; the next
        // load then reads the file named here.
        releaseStandardDictionary();
        setStandardDictionaryPath(kOdXml);
        PwlNodeList::setCurrent(&list);
    }
    void TearDown() override
    {
        // The list is a member of the fixture. It has to be detached before it is destroyed, or
        // the current list would point to a dead object.
        PwlNodeList::detachCurrent();
        releaseStandardDictionary();
        setStandardDictionaryPath(std::string());
        // Takes back the fixed time some cases set, so that it does not reach the next case.
        setClock(QDateTime());
    }
    std::string file(const std::string& name, const QByteArray& content)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        // An ASSERT cannot be used in a function that returns a value, hence EXPECT. The file is
        // closed when f goes out of scope, so its content is on disk before a reader opens it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return QFile::encodeName(path).toStdString();
    }
    // A small XDD around the given object list and features.
    std::string xdd(const std::string& name, const QByteArray& objects, const QByteArray& features = QByteArray(),
                    const QByteArray& app = QByteArray())
    {
        // The type list stands in front of the objects because the reader resolves a type code
        // when it meets it. The codes usable in the cases are 0005, 0006, 0007, 0009 and 001B; any
        // other leaves the type unset. Parameters and structs go into the first profile through
        // the app argument.
        return file(name, "<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer><ISO15745Profile><ProfileBody>" + app +
                              "</ProfileBody></ISO15745Profile><ISO15745Profile><ProfileBody><ApplicationLayers>"
                              "<DataTypeList><defType dataType=\"0005\"><Unsigned8/></defType>"
                              "<defType dataType=\"0006\"><Unsigned16/></defType>"
                              "<defType dataType=\"0007\"><Unsigned32/></defType>"
                              "<defType dataType=\"0009\"><Visible_String/></defType>"
                              "<defType dataType=\"001B\"><Unsigned64/></defType></DataTypeList><ObjectList>" +
                              objects + "</ObjectList></ApplicationLayers><NetworkManagement>" + features +
                              "</NetworkManagement></ProfileBody></ISO15745Profile></ISO15745ProfileContainer>\n");
    }
    // Type 1 is a CN and 0 the MN, here and in the calls below.
    PwlNode* node(int id, int type = 1) { return PwlNodeList::current()->findNode(type, id); }
    SubIndex* sub(int id, int type, const char* o, const char* s) { return subObjectOf(node(id, type), o, s); }
    std::string actual(int id, int type, const char* o, const char* s)
    {
        SubIndex* x = sub(id, type, o, s);
        return x && x->actualValue ? *x->actualValue : std::string("<none>");
    }

    PwlNodeList list;
    QTemporaryDir dir;
};

}  // namespace

// --- model ---------------------------------------------------------------------------

TEST_F(Core, ObjectsAndSubObjectsByIdIgnoringCase)
{
    PwlObjectList objects;
    Index a;
    a.id = std::string("1A00");
    SubIndex s;
    s.id = std::string("0A");
    a.appendSubIndex(s);
    objects.appendIndex(a);
    ASSERT_TRUE(objects.findIndex("1a00"));
    EXPECT_TRUE(objects.findIndex("1a00")->findSubIndex("0a"));
    // An empty id must not match an object by accident.
    EXPECT_FALSE(objects.findIndex(""));
    // Object types and PDO mapping texts.
    BaseIndex r;
    r.setObjectType("var");
    EXPECT_EQ(r.getObjectType(), 7);
    // An unknown type name leaves the earlier one in place: the record is still 7, set by "var" in
    // lower case.
    r.setObjectType("STRUCT");
    EXPECT_EQ(r.getObjectType(), 7);
    // The numeric form is accepted too; 9 is a RECORD.
    r.setObjectType("9");
    EXPECT_EQ(*r.getObjectTypeName(), "RECORD");
    r.setPdoMapping("opt");
    EXPECT_EQ(r.getPdoMapping(), 2);
    // An empty mapping text does change the record: the OPTIONAL set before is replaced by
    // NOT_DEFINED.
    r.setPdoMapping("");
    EXPECT_EQ(*r.getPdoMappingName(), "NOT_DEFINED");
    // PDO kinds from the ids.
    const struct { const char* id; int kind; } kinds[] = {{"1a00", 1}, {"1600", 2}, {"2000", 0}, {"1400", 2}, {"1800", 1}};
    for (const auto& k : kinds) {
        Index o;
        o.id = std::string(k.id);
        // No attribute was parsed here, so the kind has to come from appendIndex, which looks at
        // the id in either letter case.
        EXPECT_EQ(objects.appendIndex(o)->getPdoKind(), k.kind) << k.id;
    }
    // The process image objects go; the order of the rest stays.
    PwlObjectList pi;
    for (const char* id : {"1000", "A000", "a040", "2000"}) {
        Index o;
        o.id = std::string(id);
        pi.appendIndex(o);
    }
    // A000 and a040 go, the second showing that letter case does not matter; 1000 and 2000 remain
    // in their order.
    pi.removeProcessImageObjects();
    ASSERT_EQ(pi.getCount(), 2);
    EXPECT_EQ(pi.getIndex(0)->idText(), "1000");
    EXPECT_EQ(pi.getIndex(1)->idText(), "2000");
}

// Needs neither a node list nor a dictionary, hence a plain TEST without the fixture.
TEST(PwlStructRecords, InitAddAndClear)
{
    // The record is filled with leftovers first, so that the test shows init really resets it and
    // does not merely find it empty.
    PwlStructType t;
    t.position = 4;
    t.naming.name = "old";
    t.members.push_back({});
    PwlCoreRecord_init(t);
    EXPECT_EQ(t.position, -1);
    EXPECT_TRUE(t.naming.name.empty() && t.naming.uniqueId.empty() && t.naming.typeName.empty() &&
                t.naming.typeRef.empty());
    EXPECT_EQ(t.memberCount(), 0);
    PwlStructMember a;
    a.naming.name = "a";
    // Nine characters, of which the table entry keeps the first seven.
    a.sizeText = "123456789";
    a.structUniqueId = "S1";
    PwlCoreTable_addEntry(t, a);
    PwlStructMember b;
    b.naming.name = "b";
    b.sizeText = "8";
    PwlCoreTable_addEntry(t, b);
    ASSERT_EQ(t.memberCount(), 2);
    EXPECT_EQ(t.members[0].sizeText, "1234567");
    EXPECT_EQ(t.members[0].structUniqueId, "S1");
    EXPECT_EQ(t.members[1].naming.name, "b");
    // Name and position are set again so that the clear below has something to remove besides the
    // two members.
    t.naming.name = "s";
    t.position = 0;
    PwlCoreTable_clear(t);
    EXPECT_EQ(t.memberCount(), 0);
    EXPECT_TRUE(t.naming.name.empty());
    // Still usable after clearing.
    PwlCoreTable_addEntry(t, b);
    EXPECT_EQ(t.memberCount(), 1);
}

TEST_F(Core, FeaturesNodesAndIecCodes)
{
    PwlFeatureSet f;
    // A feature that does not exist reads as an empty text, not as an error.
    EXPECT_EQ(f.getFeatureValue(1, "PDOTPDOChannels"), "");
    // 300 channels are more than the limit check accepts. The kind 1 is the one the reader gives
    // to MN features.
    f.addFeature("PDOTPDOChannels", "300", 1);
    // The case catches the exception itself because EXPECT_THROW would check its type but not its
    // code.
    try {
        f.readMaxPdoChannels();
        FAIL();
    } catch (const ocfmException& e) {
        EXPECT_EQ(e.code(), 52);
    }
    PwlNodeList nodes;
    PwlNode n;
    n.nodeId = 3;
    n.createObjectList();
    nodes.appendNode(n);
    // This lookup returns a node by value, so a miss shows as an empty node and not as a null
    // pointer.
    EXPECT_TRUE(nodes.findNodeById(7).isEmpty());
    EXPECT_FALSE(nodes.findNodeById(3).isEmpty());
    // The expected codes agree with the table of the reader, 11 for a 16-bit unsigned value and 14
    // for REAL. -1 marks a name without a code, and the match is exact: "bool" is known, "BOOL" is
    // not.
    const struct { const char* name; int bits; int code; } iec[] = {
        {"bool", 1, 1}, {"BOOL", 1, -1}, {"CHAR", 8, -1}, {"REAL", 32, 14}, {"BITSTRING", 8, 0}, {"unsigned int", 16, 11}};
    for (const auto& t : iec) {
        const IecTypeInfo info = iecTypeFromName(t.name, t.bits);
        EXPECT_EQ(info.iecType, t.code) << t.name;
        EXPECT_EQ(info.name, t.name);
        // The size is compared only for names with a code; for the others no promise is tested.
        if (t.code >= 0)
            EXPECT_EQ(info.bitSize, t.bits);
    }
}

TEST_F(Core, ConversionsAndChecks)
{
    SubIndex s;
    // The message quotes value and limit as they were entered, so the hexadecimal texts come back
    // unchanged.
    s.lowLimit = std::string("0x20");
    try {
        s.checkLimits("0x10");
        FAIL();
    } catch (const ocfmException& e) {
        EXPECT_EQ(e.code(), 31);
        EXPECT_EQ(e.ret().text, "The entered value(0x10) is less than the lower limit(0x20)");
    }
    EXPECT_TRUE(s.checkLimits("16"));
    s.lowLimit = std::string("10");
    EXPECT_THROW(s.checkLimits("0x05"), ocfmException);
    s.lowLimit.reset();
    // The lower limit was removed first, so the next check can fail on the upper one alone: 0x100
    // is 256 and the limit 255.
    s.highLimit = std::string("0xFF");
    try {
        s.checkLimits("0x100");
        FAIL();
    } catch (const ocfmException& e) {
        EXPECT_EQ(e.ret().text, "The entered value(0x100) is greater than the upper limit(0xFF)");
    }
    EXPECT_EQ(padLeft(std::string("a"), '0', 2), "0a");
    // Padding fills up to the width but does not cut a text that is already longer.
    EXPECT_EQ(padLeft(std::string("abc"), '0', 2), "abc");
    EXPECT_EQ(*toRadixText(255, 16), "ff");
    // A radix of 1 gives no result at all, while 0 falls back to decimal.
    EXPECT_FALSE(toRadixText(255, 1));
    EXPECT_EQ(*toRadixText(255, 0), "255");
    EXPECT_EQ(*textToHexBytes(std::string("AB")), "4142");
    // Each byte gives two digits, so a line feed is "0A" and not "A".
    EXPECT_EQ(*textToHexBytes(std::string("\n")), "0A");
    EXPECT_EQ(parseValue(std::string("0x1F")), 31);
    EXPECT_EQ(parseValue(std::string("")), 0);
    // Leading blanks are skipped and the number ends at the first character that is no digit.
    EXPECT_EQ(parseValue(std::string("  -12abc")), -12);
    // An empty text parses to 0 but does not count as a zero value, so code that must tell unset
    // from zero has to use isZeroValue.
    EXPECT_FALSE(isZeroValue(std::string("")));
    EXPECT_TRUE(isZeroValue(std::string("0x0")));
    EXPECT_FALSE(isWritableAccess(std::string("const")));
    EXPECT_TRUE(isWritableAccess(std::string("rw")));
    // An object without an access type is treated as writable.
    EXPECT_TRUE(isWritableAccess(std::nullopt));
    EXPECT_FALSE(isNotPdoIndex("1a00"));
    // "1a00" is the transmit mapping object as its PDO kind has it.
    EXPECT_TRUE(isMappingIndex("1a00"));
    EXPECT_TRUE(isTransmitMappingIndex("1a00") && isTransmitMappingIndex("1A01"));
    EXPECT_FALSE(isTransmitMappingIndex("1600") || isMappingIndex("1800") || isMappingIndex("1400"));
    EXPECT_EQ(hexTextToNumber("1f"), 31u);
    std::string name = "Error Register/Value";
    sanitizeName(&name);
    EXPECT_EQ(name, "Error_Register_Value");
    // 16 years of 365 days are 5840, and the leap days of 1984, 1988, 1992 and 1996 make it 5844.
    EXPECT_EQ(daysSince1984(2000, 0), 5844);
    // The second argument is the number of days since the start of the year: 31 + 29 = 60 leads to
    // 1 March 2000.
    EXPECT_EQ(daysSince1984(2000, 31 + 29), 5904);
    // 2000 is a leap year, so 366 days are added to 5844.
    EXPECT_EQ(daysSince1984(2001, 0), 6210);
    setClock(QDateTime(QDate(2000, 3, 1), QTime(1, 2, 3, 456)));
    EXPECT_EQ(daysSince1984(), 5904);
    // 1 h, 2 min and 3 s are 3600000 + 120000 + 3000; the 456 ms of the clock are dropped.
    EXPECT_EQ(msOfDay(), 3723000);
    int a = 0, b = 0;
    // The list is empty, so node 9 cannot be found and the check answers with a code instead of
    // touching the two positions.
    EXPECT_EQ(checkSubIndexExists(9, 1, "1000", "00", &a, &b).code, 15);
    // A TPDO pair other than 1800/1A00 fails before 1801 is looked at.
    Index m;
    m.id = std::string("1A01");
    // The object list is left empty on purpose: the check has to fail on the pair itself, before
    // it searches for the communication object.
    PwlObjectList none;
    PwlNode cn;
    cn.nodeId = 5;
    cn.name = "cn";
    try {
        checkPdoCommParams(1, true, m, none, cn);
        FAIL();
    } catch (const ocfmException& e) {
        EXPECT_EQ(e.code(), 6);
    }
}

// --- readers -------------------------------------------------------------------------

TEST_F(Core, StandardDictionaryRanges)
{
    ASSERT_TRUE(loadStandardDictionary(kOdXml));
    ObjectDictionary* d = ObjectDictionary::instance();
    ASSERT_TRUE(d->findIndex("A4C0"));
    // A4C0 has no object of its own. The lookup returns the template at the low end of the range,
    // which is why the id read back is A000.
    EXPECT_EQ(d->findIndex("A4C0")->idText(), "A000");
    // Outside the ranges of the file there is no template, and the lookup gives null.
    EXPECT_FALSE(d->findIndex("B000"));
    ASSERT_TRUE(d->findIndex("16FF"));
    // Ids are compared as numbers within a range, so lower case leads to the same template.
    EXPECT_EQ(d->findIndex("16ff")->idText(), "1600");
    // A sub-object through an object range and a sub-object range.
    ASSERT_TRUE(d->findSubIndex("1605", "7"));
    // Two steps lead here: 1605 falls into the range of 1600, and "7" into a sub-object range of
    // that object whose template is 01.
    EXPECT_EQ(d->findSubIndex("1605", "7")->idText(), "01");
    EXPECT_EQ(d->findSubIndex("1F92", "0a")->idText(), "01");
    // The object exists but F0 lies beyond its sub-object range; in the next line the object
    // itself is missing. Both give null.
    EXPECT_FALSE(d->findSubIndex("1F92", "F0"));
    EXPECT_FALSE(d->findSubIndex("1234", "00"));
    // Range texts: kind 1 as given, kind 0 from the object's id.
    d->addRange("10-1F", 1, "2000");
    // Without a dash the text is ignored, so of the two calls just one raises the count.
    d->addRange("nodash", 1, "2000");
    EXPECT_EQ(d->rangeCount(), 18);  // 17 of od.xml and one added
}

TEST_F(Core, XddImportMarksNormalisesAndSetsUp)
{
    ASSERT_TRUE(createNode(240, 0, "MN").ok());
    // Each object stands for one rule: 1000 stays unmarked, 1006 is on the CN's list, 1400 and
    // 1a00 are PDO objects, 1C0D and 1C0B take the loss thresholds, 1F98 gives the latency, and
    // 2000 and 2001 differ in the size of their type.
    const std::string cn = xdd("cn.xdd",
        "<Object index=\"1000\" name=\"Device Type\" objectType=\"7\" dataType=\"0007\" defaultValue=\"0x0191\"/>"
        "<Object index=\"1006\" name=\"Cycle\" objectType=\"7\" dataType=\"0007\" defaultValue=\"0x000A\"/>"
        "<Object index=\"1400\" name=\"Rx\" objectType=\"9\"><SubObject subIndex=\"00\" dataType=\"0005\" defaultValue=\"0x0002\"/>"
        "<SubObject subIndex=\"01\" dataType=\"0005\" defaultValue=\"0x0\" actualValue=\"\"/></Object>"
        "<Object index=\"1a00\" name=\"Tx\" objectType=\"8\" PDOmapping=\"tpdo\"><SubObject subIndex=\"00\" dataType=\"0005\" defaultValue=\"1\"/>"
        "<SubObject subIndex=\"01\" dataType=\"001B\" defaultValue=\"0x0008000000010020\"/></Object>"
        "<Object index=\"1C0D\" name=\"Loss\" objectType=\"9\"><SubObject subIndex=\"03\" dataType=\"0007\"/></Object>"
        "<Object index=\"1C0B\" name=\"Loss2\" objectType=\"9\"><SubObject subIndex=\"03\" dataType=\"0007\" actualValue=\"0x20\"/></Object>"
        "<Object index=\"1F98\" name=\"Timing\" objectType=\"9\"><SubObject subIndex=\"03\" dataType=\"0007\" defaultValue=\"50000\"/></Object>"
        "<Object index=\"2000\" name=\"Error Register/Value\" objectType=\"7\" dataType=\"0006\" defaultValue=\"0x000A\" CDCFLAG=\"yes\"/>"
        "<Object index=\"2001\" name=\"x\" objectType=\"7\" dataType=\"0007\" defaultValue=\"0x000A\" CDCFLAG=\"true\"/>"
        "<Object index=\"6000\" name=\"In\" objectType=\"7\" dataType=\"0005\"/>");
    ASSERT_TRUE(createNode(7, 1, "CN").ok());
    ASSERT_TRUE(importXddFile(cn, 7, 1).ok());
    PwlNode* n = node(7);
    // The file writes the id as 1a00; the search in upper case has to find it.
    Index* tx = n->objects->findIndex("1A00");
    ASSERT_TRUE(tx);
    // The kind was settled when the object was appended, from the id and regardless of letter
    // case.
    EXPECT_EQ(tx->getPdoKind(), 1);
    EXPECT_EQ(tx->getPdoMapping(), 4);
    EXPECT_TRUE(n->hasPdoObjects);  // from 1400
    EXPECT_EQ(n->objects->findIndex("2000")->name, "Error_Register_Value");
    // Unsigned16 has two bytes, so 0x000A loses its zeros. The Unsigned32 of 2001 is over the
    // limit of two bytes and keeps them.
    EXPECT_EQ(*n->objects->findIndex("2000")->defaultValue, "0xA");
    EXPECT_EQ(*n->objects->findIndex("2001")->defaultValue, "0x000A");
    // 1000 is neither a PDO object nor on the CN's list, and it lies below 2000.
    EXPECT_EQ(n->objects->findIndex("1000")->cdcFlag, 0u);
    // Three different reasons for the mark: 1006 is listed, 1400 is a PDO object, 2000 and 6000
    // are at or above 2000h. The CDCFLAG "yes" on 2000 has no part in it.
    for (const char* id : {"1006", "1400", "2000", "6000"})
        EXPECT_EQ(n->objects->findIndex(id)->cdcFlag, 1u) << id;
    EXPECT_EQ(sub(7, 1, "1400", "01")->cdcFlag, 1u);
    // Defaults of PDO sub-objects become actual values; an empty one stays.
    EXPECT_EQ(actual(7, 1, "1A00", "01"), "0x0008000000010020");
    // The file has 0x0002. The zeros were removed while reading, before the default was copied to
    // the actual value.
    EXPECT_EQ(actual(7, 1, "1400", "00"), "0x2");
    // An actual value that is present but empty counts as set, so the default 0x0 does not replace
    // it.
    EXPECT_EQ(actual(7, 1, "1400", "01"), "");
    // 1F98 is not a PDO object, so its default stays a default.
    EXPECT_EQ(actual(7, 1, "1F98", "03"), "<none>");
    // Loss thresholds.
    EXPECT_EQ(actual(7, 1, "1C0D", "03"), "0x50");
    EXPECT_EQ(n->objects->findIndex("1C0D")->cdcFlag, 1u);
    EXPECT_EQ(actual(7, 1, "1C0B", "03"), "0x20");
}

TEST_F(Core, MnImportMarksAndTakesDefaults)
{
    // A fixed time keeps the import independent of the day the test runs.
    setClock(QDateTime(QDate(2026, 12, 19), QTime(10, 20, 30)));
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    PwlNode* mn = node(240, 0);
    EXPECT_EQ(mn->features->maxPdoChannels, 1);
    EXPECT_EQ(*mn->objects->findIndex("1006")->actualValue, "10000");
    EXPECT_EQ(mn->objects->findIndex("1F8A")->cdcFlag, 1u);
    EXPECT_EQ(sub(240, 0, "1F8A", "02")->cdcFlag, 1u);
    // Of 1F8A the object and sub-object 02 are marked; 01 shows that the mark does not spread to
    // the rest.
    EXPECT_EQ(sub(240, 0, "1F8A", "01")->cdcFlag, 0u);
    EXPECT_EQ(actual(240, 0, "1F8A", "02"), "100000");
    EXPECT_EQ(actual(240, 0, "1F98", "08"), "300");
    EXPECT_EQ(mn->objects->findIndex("1000")->cdcFlag, 0u);
    // A CN takes its PRes time-out from its latency (default + 25000).
    ASSERT_TRUE(createNodeFromXdd(10, 1, "NX780C", kCnXdd.c_str()).ok());
    // The sub-index is the node id in hexadecimal, 0A for node 10. The value is the CN's default
    // latency of 10000 plus 25000.
    EXPECT_EQ(actual(240, 0, "1F92", "0A"), "35000");
    EXPECT_EQ(actual(240, 0, "1F92", "00"), "0x10");
    // Below the latency the MN refuses it.
    EXPECT_EQ(setSubIndexAttributes(240, 0, "1F92", "0a", "9000", "t", 1).code, 47);
    EXPECT_EQ(actual(240, 0, "1F92", "0A"), "35000");
    // The value would be large enough, but there is no CN 5 whose latency it could be held
    // against.
    EXPECT_EQ(setSubIndexAttributes(240, 0, "1F92", "05", "90000", "t", 1).code, 47);  // no CN 5
}

// The PRes time-out a CN gives the MN: the actual latency when the CN's
// description has one, else the default plus 25000; a value below the
// default latency, or one without any latency to hold it against, leaves the
// MN's entry as it was.
TEST_F(Core, PResTimeOutFromTheActualOrTheDefaultLatency)
{
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    const struct {
        int node;
        const char* nn;
        const char* latency;  // the 1F98/03 sub-object's attributes
        const char* expected; // null: the MN's entry unchanged
    } cases[] = {
        {11, "0B", "defaultValue=\"20000\" actualValue=\"30000\"", "30000"},
        {12, "0C", "defaultValue=\"20000\" actualValue=\"10000\"", nullptr},
        {13, "0D", "", nullptr},
        {14, "0E", "defaultValue=\"20000\"", "45000"},
    };
    // Node 11 has an actual latency of 30000, not below its default of 20000, and passes it on
    // unchanged. Node 12 has 10000, which is below the default and refused. Node 13 has no latency
    // at all. Node 14 has just the default: 20000 + 25000 = 45000.
    for (const auto& c : cases) {
        // Read before the CN exists, so that an unchanged entry can be told from one that was
        // rewritten with something else.
        const std::string before = actual(240, 0, "1F92", c.nn);
        const std::string cn = xdd("cn" + std::to_string(c.node) + ".xdd",
                                   "<Object index=\"1F98\" name=\"Timing\" objectType=\"9\">"
                                   "<SubObject subIndex=\"03\" dataType=\"0007\" " + QByteArray(c.latency) +
                                   "/></Object>");
        ASSERT_TRUE(createNode(c.node, 1, "CN").ok()) << c.node;
        ASSERT_TRUE(importXddFile(cn, c.node, 1).ok()) << c.node;
        EXPECT_EQ(actual(240, 0, "1F92", c.nn), c.expected ? std::string(c.expected) : before) << c.node;
    }
}

// The CN's multiplexed-cycle assignment takes the MN's value of each of its
// sub-indexes (with its CDC flag); a sub-index the MN has no entry of keeps
// its value, and the MN's entries past the CN's are not copied.
TEST_F(Core, MultiplexAssignmentIsTakenFromTheMN)
{
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    QByteArray subs;
    // Each sub-object starts with 7, a value the MN does not use, so a copied value can be told
    // from a kept one.
    for (const char* nn : {"00", "01", "02", "03", "04", "05", "FF"})
        subs += "<SubObject subIndex=\"" + QByteArray(nn) + "\" dataType=\"0005\" actualValue=\"7\"/>";
    ASSERT_TRUE(createNode(6, 1, "CN").ok());
    ASSERT_TRUE(importXddFile(xdd("mux.xdd", "<Object index=\"1F9B\" objectType=\"8\">" + subs + "</Object>"), 6, 1).ok());
    // The MN gets 40 to 48 in 00 to 08, three entries more than the CN has in this run.
    for (int i = 0; i <= 8; ++i)
        getMnSubIndex("1F9B", padLeft(std::to_string(i), '0', 2))->actualValue = std::to_string(40 + i);
    // Flags are cleared first, so a flag found set afterwards comes from the copy.
    clearCdcFlags(objectOf(node(6), "1F9B"));
    copyMultiplexAssignment(node(6));
    EXPECT_EQ(objectOf(node(6), "1F9B")->cdcFlag, 1u);
    // Still the seven from the file: the copy changes sub-objects that exist and adds none.
    EXPECT_EQ(objectOf(node(6), "1F9B")->getSubIndexCount(), 7);
    for (int i = 0; i <= 5; ++i) {
        const std::string nn = padLeft(std::to_string(i), '0', 2);
        EXPECT_EQ(actual(6, 1, "1F9B", nn.c_str()), std::to_string(40 + i)) << nn;
        EXPECT_EQ(sub(6, 1, "1F9B", nn.c_str())->cdcFlag, 1u) << nn;
    }
    // The MN has no entry FF, so value and flag stay as they were.
    EXPECT_EQ(actual(6, 1, "1F9B", "FF"), "7");
    EXPECT_EQ(sub(6, 1, "1F9B", "FF")->cdcFlag, 0u);
    // The MN's 06 holds 46, yet the CN does not get a sub-object for it.
    EXPECT_EQ(sub(6, 1, "1F9B", "06"), nullptr);
}

TEST_F(Core, RealCiA401Description)
{
    const std::string path = PWL_FIXTURES "/00000000_POWERLINK_CiA401_CN.xdd";
    ASSERT_TRUE(createNode(1, 1, "CiA401").ok());
    // Parsed and not imported, so that the records are compared as the file gives them, without
    // marks and defaults.
    ASSERT_TRUE(parseXddFile(path, 1, 1).ok());
    PwlNode* n = node(1);
    // The listing holds one line per object or sub-object in file order, with tab-separated
    // fields: kind, id, type code, access type and PDO mapping. The model is walked in step with
    // it, so a missing, extra or moved record shows up at once.
    QFile listing(PWL_FIXTURES "/CiA401_objects.tsv");
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    int objects = 0, subs = 0;
    Index* current = nullptr;
    int subPos = 0;
    while (!listing.atEnd()) {
        const QList<QByteArray> f = listing.readLine().trimmed().split('\t');
        ASSERT_GE(f.size(), 2);
        // Trimming the line also removes trailing tabs, so a record without access type or mapping
        // has fewer fields. Those read as empty.
        const auto field = [&f](int i) { return i < f.size() ? f[i].toStdString() : std::string(); };
        BaseIndex* rec = nullptr;
        if (f[0] == "Object") {
            // ASSERT ends the case here, because the next line would otherwise ask for an object
            // past the end.
            ASSERT_LT(objects, n->objects->getCount());
            current = n->objects->getIndex(objects++);
            subPos = 0;
            rec = current;
        } else {
            // A sub-object line in front of the first object line would leave no owner to look in.
            ASSERT_TRUE(current);
            ASSERT_LT(subPos, current->getSubIndexCount()) << current->idText();
            rec = current->getSubIndex(subPos++);
            ++subs;
        }
        EXPECT_EQ(rec->idText(), field(1));
        // A code the file's type list defines is taken; any other leaves
        // the type unset.
        if (!field(2).empty())
            EXPECT_EQ(rec->dataType.code, hasTypeCode(field(2), 1) ? field(2) : std::string()) << rec->idText();
        EXPECT_EQ(rec->accessType.value_or(""), field(3)) << rec->idText();
        // A missing attribute reads as NOT_DEFINED in the model, and the short forms DEF and OPT
        // as their full names; the listing has to be translated the same way before comparing.
        const std::string pdo = field(4).empty() ? "NOT_DEFINED" : upper(field(4));
        EXPECT_EQ(rec->getPdoMappingName().value_or(""), pdo == "DEF" ? "DEFAULT" : pdo == "OPT" ? "OPTIONAL" : pdo);
    }
    // The loop proves that each listed object was read; this proves that the model has no more
    // than those.
    EXPECT_EQ(objects, n->objects->getCount());
    // Values read by hand from the file.
    Index* o = n->objects->findIndex("1000");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->name, "NMT_DeviceType_U32");
    EXPECT_EQ(o->dataType.name, "Unsigned32");
    EXPECT_EQ(o->dataType.size, 4);
    // The type has four bytes, so the leading zeros are kept.
    EXPECT_EQ(*o->defaultValue, "0x000F0191");
    ASSERT_TRUE(n->objects->findIndex("1A00"));
    EXPECT_EQ(n->objects->findIndex("1A00")->getPdoKind(), 1);
    EXPECT_TRUE(n->hasPdoObjects);
    EXPECT_GT(n->features->getCount(), 0);
    // Guards against a listing that is cut short, which would let the loop pass after a few lines.
    EXPECT_GT(subs, 1000);
}

TEST_F(Core, BrokenAndHostileDescriptions)
{
    // The marker text must not turn up in a message or a value; the two external entities point at
    // this file.
    const std::string secret = file("secret.txt", "TOP-SECRET-TEXT");
    QByteArray big(1 << 20, 'x');
    // The expected code tells who noticed the fault. 24 comes from the main loop, when libxml2
    // reports an error. 22 comes from a function that was reading the inside of a type or struct
    // when the input ended.
    const struct {
        const char* name;
        QByteArray content;
        int code;
    } cases[] = {
        {"empty.xdd", QByteArray(), 24},
        {"notxml.xdd", "this is not xml at all", 24},
        {"truncated.xdd", "<?xml version=\"1.0\"?><ISO><Object index=\"1000\" name=\"a\"><SubObject subIndex=\"00\"/>", 24},
        {"struct.xdd", "<?xml version=\"1.0\"?><ISO><struct name=\"s\" uniqueID=\"u\"><varDeclaration name=\"a\">", 22},
        {"deftype.xdd", "<?xml version=\"1.0\"?><ISO><defType dataType=\"0005\">", 22},
        {"bomb.xdd",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<r><Object index=\"1000\" name=\"&h;\"/></r>",
         24},
        {"external.xdd",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + QByteArray::fromStdString(secret) +
             "\">]><r><Object index=\"1000\" name=\"&x;\" defaultValue=\"&x;\"/></r>",
         24},
    };
    ASSERT_TRUE(createNode(3, 1, "CN").ok());
    for (const auto& c : cases) {
        // One node serves all cases, so each failed parse also has to clean up after itself for
        // the next.
        const ocfmRetCode r = parseXddFile(file(c.name, c.content), 3, 1);
        EXPECT_EQ(r.code, c.code) << c.name;
        // The truncated case had already appended object 1000 before the error; the count shows
        // that it was dropped again.
        EXPECT_EQ(node(3)->objects->getCount(), 0) << c.name;
        EXPECT_EQ(r.text.find("TOP-SECRET"), std::string::npos);
    }
    // A missing file fails on opening, before any node is read.
    EXPECT_EQ(parseXddFile(dir.filePath("missing.xdd").toStdString(), 3, 1).code, 23);
    // External entities in content: never expanded, never read.
    const std::string ext = file("ext2.xdd", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                                                 QByteArray::fromStdString(secret) +
                                                 "\">]><r><parameter uniqueID=\"p\" access=\"read\">&x;<USINT/></parameter>"
                                                 "<Object index=\"2000\" name=\"n\"/></r>");
    const ocfmRetCode r = parseXddFile(ext, 3, 1);
    // The outcome of the parse is left open. If it succeeds, the entity reference inside the
    // parameter has to be passed over without effect: the type behind it is still found.
    if (r.ok()) {
        ASSERT_EQ(node(3)->appModel->getParameterCount(), 1);
        EXPECT_EQ(node(3)->appModel->getParameter(0).iecTypeName, "USINT");
        EXPECT_EQ(node(3)->objects->findIndex("2000")->name, "n");
    }
    // A 1 MB attribute is kept whole in the model; the struct member size
    // field holds at most 7 characters.
    clearNodeObjects(3, 1);
    const std::string huge = xdd("huge.xdd", "<Object index=\"2000\" name=\"" + big + "\"/>", QByteArray(),
                                 "<struct name=\"s\" uniqueID=\"u\"><varDeclaration name=\"m\" size=\"123456789012\">"
                                 "<USINT/></varDeclaration></struct>");
    ASSERT_TRUE(parseXddFile(huge, 3, 1).ok());
    // 1 << 20 is 1048576 characters, none of them cut off.
    EXPECT_EQ(node(3)->objects->findIndex("2000")->name.size(), size_t(1 << 20));
    ASSERT_EQ(node(3)->appModel->getStructTypeCount(), 1);
    EXPECT_EQ(node(3)->appModel->getStructType(0).members.at(0).sizeText, "1234567");
    // An unreadable od.xml: the MN is still made, the dictionary flagged.
    releaseStandardDictionary();
    setStandardDictionaryPath(dir.filePath("nothere/od.xml").toStdString());
    PwlNodeList other;
    PwlNodeList::setCurrent(&other);
    EXPECT_TRUE(createNode(240, 0, "MN").ok());
    // Loaded is true although the file is missing: it says that a load was attempted, while the
    // second flag says whether the file could be read.
    EXPECT_TRUE(standardDictionaryLoaded());
    EXPECT_FALSE(standardDictionaryReadable());
    // The fixture's list is put back before the local one is destroyed at the end of the case.
    PwlNodeList::setCurrent(&list);
}

// --- node and object operations -------------------------------------------------------

TEST_F(Core, NodeAndObjectOperations)
{
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    // The duplicate check that rejects a second CN below does not apply to an MN. The extra node
    // stands last in the list and is removed by position, as both MNs have the same id.
    EXPECT_TRUE(createNode(240, 0, "second MN").ok());
    list.removeNode(list.getCount() - 1);
    EXPECT_TRUE(createNode(5, 1, "a").ok());
    EXPECT_EQ(createNode(5, 1, "a").code, 17);
    EXPECT_EQ(createNode(6, 1, nullptr).code, 44);
    // Sub-index 00 follows the sub-indexes.
    ASSERT_TRUE(createNodeFromXdd(3, 1, "NX780C", kCnXdd.c_str()).ok());
    PwlNode* cn = node(3);
    Index* big = cn->objects->findIndex("6000");
    ASSERT_TRUE(big);
    // Object 6000 has two entries besides 00, so the new one makes three. The count is written to
    // both the actual and the default value.
    EXPECT_TRUE(addSubIndex(3, 1, "6000", "03").ok());
    EXPECT_EQ(actual(3, 1, "6000", "00"), "0x3");
    EXPECT_EQ(*sub(3, 1, "6000", "00")->defaultValue, "0x3");
    // 19 is the answer to a sub-index that already exists; the count must not grow by it.
    EXPECT_EQ(addSubIndex(3, 1, "6000", "03").code, 19);
    EXPECT_TRUE(deleteSubIndex(3, 1, "6000", "03").ok());
    EXPECT_EQ(actual(3, 1, "6000", "00"), "0x2");
    EXPECT_EQ(addSubIndex(3, 1, "1C0B", "07").code, 8);
    // A sub-index from the standard dictionary, for the MN.
    EXPECT_TRUE(addSubIndex(240, 0, "1C09", "03").ok());
    // The new sub-object takes its default from the template in the standard dictionary, and it
    // starts unmarked.
    EXPECT_EQ(*sub(240, 0, "1C09", "03")->defaultValue, "15");
    EXPECT_EQ(sub(240, 0, "1C09", "03")->cdcFlag, 0u);
    // Attributes.
    std::string text;
    EXPECT_TRUE(getSubIndexAttribute(3, 1, "1A00", "00", 9, &text).ok());
    EXPECT_EQ(text, "1");
    EXPECT_EQ(getSubIndexAttribute(3, 1, "1A00", "00", 10, &text).code, 8);
    EXPECT_TRUE(getSubIndexAttribute(3, 1, "1A00", "01", 6, &text).ok());
    // A sub-object without a PDOmapping attribute reports NOT_DEFINED instead of an empty text.
    EXPECT_EQ(text, "NOT_DEFINED");
    // Deleting a CN empties the MN's entries that referred to it.
    sub(240, 0, "1400", "01")->actualValue = std::string("3");
    sub(240, 0, "1600", "01")->actualValue = std::string("0x0008000000010020");
    // 35000 was set when node 3 was imported; it is checked first so that the empty value
    // afterwards means something.
    EXPECT_EQ(actual(240, 0, "1F92", "03"), "35000");
    deleteNode(3, 1);
    EXPECT_FALSE(node(3));
    // The MN's sub-objects for node 3 remain but lose their value; the PDO target falls back to
    // "00".
    EXPECT_EQ(actual(240, 0, "1F92", "03"), "");
    EXPECT_EQ(actual(240, 0, "1F9B", "03"), "");
    EXPECT_EQ(actual(240, 0, "1400", "01"), "00");
    // The mapping entry itself is gone, and the object keeps just its number of entries.
    ASSERT_EQ(getMnIndex("1600")->getSubIndexCount(), 1);
    EXPECT_EQ(getMnIndex("1600")->getSubIndex(0)->idText(), "00");
    // The node is no longer there, so a second deletion is refused.
    EXPECT_EQ(deleteNode(3, 1).code, 14);
    // The MN's 1C14 of an import: a present actual value becomes 50000000.
    PwlNodeList other;
    PwlNodeList::setCurrent(&other);
    const std::string mn = xdd("mn.xdd", "<Object index=\"1C14\" name=\"L\" objectType=\"7\" dataType=\"0007\" actualValue=\"0x0\"/>");
    ASSERT_TRUE(createNodeFromXdd(240, 0, "MN", mn.c_str()).ok());
    EXPECT_EQ(*other.findNode(0, 240)->objects->findIndex("1C14")->actualValue, "50000000");
    // A failed import removes the node again.
    EXPECT_EQ(createNodeFromXdd(9, 1, "CN", dir.filePath("none.xdd").toLocal8Bit().constData()).code, 23);
    EXPECT_FALSE(other.findNode(1, 9));
    PwlNodeList::setCurrent(&list);
}

// --- PDO processing --------------------------------------------------------------------

namespace {

// A CN description with one TPDO and one RPDO channel whose entries and
// communication values the case gives.
QByteArray pdoObjects(const QByteArray& txEntries, const QByteArray& rxEntries, const QByteArray& rxTarget = "0x0",
                      const QByteArray& extra = QByteArray())
{
    // 1400 with 1600 is the receive channel and 1800 with 1A00 the transmit channel. 6000 offers
    // an 8-bit entry, a 16-bit one and one that forbids mapping; 6200 is the output. 2100 to 2102
    // have no mapping of their own but refer to the parameters in kApp.
    return "<Object index=\"1400\" objectType=\"9\"><SubObject subIndex=\"00\" dataType=\"0005\" defaultValue=\"2\"/>"
           "<SubObject subIndex=\"01\" dataType=\"0005\" accessType=\"rw\" defaultValue=\"" + rxTarget + "\"/></Object>"
           "<Object index=\"1600\" objectType=\"8\">" + rxEntries + "</Object>"
           "<Object index=\"1800\" objectType=\"9\"><SubObject subIndex=\"00\" dataType=\"0005\" defaultValue=\"2\"/>"
           "<SubObject subIndex=\"01\" dataType=\"0005\" defaultValue=\"0x0\"/></Object>"
           "<Object index=\"1A00\" objectType=\"8\">" + txEntries + "</Object>"
           "<Object index=\"6000\" name=\"In\" objectType=\"8\"><SubObject subIndex=\"00\" dataType=\"0005\"/>"
           "<SubObject subIndex=\"01\" name=\"A\" dataType=\"0005\" accessType=\"ro\" PDOmapping=\"TPDO\"/>"
           "<SubObject subIndex=\"02\" name=\"B\" dataType=\"0006\" accessType=\"ro\" PDOmapping=\"optional\"/>"
           "<SubObject subIndex=\"03\" name=\"C\" dataType=\"0006\" accessType=\"rw\" PDOmapping=\"no\"/></Object>"
           "<Object index=\"6200\" name=\"Out\" objectType=\"8\"><SubObject subIndex=\"00\" dataType=\"0005\"/>"
           "<SubObject subIndex=\"01\" name=\"O\" dataType=\"0005\" accessType=\"rw\" PDOmapping=\"RPDO\"/></Object>"
           "<Object index=\"2100\" name=\"P\" objectType=\"7\" dataType=\"0006\" uniqueIDRef=\"UID_P\"/>"
           "<Object index=\"2101\" name=\"Q\" objectType=\"7\" dataType=\"0006\" uniqueIDRef=\"UID_B\"/>"
           "<Object index=\"2102\" name=\"S\" objectType=\"7\" dataType=\"0006\" uniqueIDRef=\"UID_S\"/>" +
           extra;
}

QByteArray entries(std::initializer_list<const char*> values, const char* count = nullptr)
{
    // A count text can be passed that differs from the number of entries, which is how the cases
    // build wrong counts.
    QByteArray out = "<SubObject subIndex=\"00\" dataType=\"0005\" accessType=\"rw\" defaultValue=\"" +
                     (count ? QByteArray(count) : QByteArray::number(int(values.size()))) + "\"/>";
    // The sub-index is "0" plus one digit, so the helper is good for at most nine entries.
    int i = 1;
    for (const char* v : values)
        out += "<SubObject subIndex=\"0" + QByteArray::number(i++) + "\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"" +
               v + "\"/>";
    return out;
}

// The sizes behind the expected results: UID_P is 16 bits, UID_B counts as no bytes, and the
// struct has 1 byte for the USINT, 2 for the WORD and none for the BITSTRING. That makes 3 bytes,
// or the 0x18 bits mapped in the struct case.
const QByteArray kApp =
    "<parameter uniqueID=\"UID_P\" access=\"readWrite\"><INT/></parameter>"
    "<parameter uniqueID=\"UID_B\" access=\"read\"><BITSTRING/></parameter>"
    "<struct name=\"T\" uniqueID=\"UID_T\"><varDeclaration name=\"a\" size=\"8\"><USINT/></varDeclaration>"
    "<varDeclaration name=\"b\"><WORD/></varDeclaration><varDeclaration name=\"c\" size=\"4\"><BITSTRING/></varDeclaration></struct>"
    "<parameter uniqueID=\"UID_S\" access=\"read\"><dataTypeIDRef uniqueIDRef=\"UID_T\"/></parameter>";

}  // namespace

TEST_F(Core, PdoProcessingTable)
{
    // An entry reads from the left as length (4 digits), offset (4), a reserved byte, sub-index
    // (2) and index (4), with length and offset in bits. 0x0010000800026000 is therefore 16 bits
    // at offset 8 of 6000/02. In the payload case 0x2EA8 is 11944 bits or 1493 bytes, above the
    // limit of 1490.
    const struct {
        const char* name;
        QByteArray tx, rx, target;
        int station;
        int code;
        const char* text;
    } cases[] = {
        {"ok: 8 bits at 0, 16 at 8", entries({"0x0008000000016000", "0x0010000800026000"}), entries({"0x0008000000016200"}), "0x0", 0, 0, nullptr},
        {"offset 16 instead of 8", entries({"0x0008000000016000", "0x0010001000026000"}), entries({}, "0"), "0x0", 0, 58, nullptr},
        {"gap at 03", entries({"0x0008000000016000", "0x0010000800026000"}, "3") + "<SubObject subIndex=\"04\" dataType=\"001B\"/>", entries({}, "0"), "0x0", 0, 8, nullptr},
        {"count too big", entries({"0x0008000000016000"}, "5"), entries({}, "0"), "0x0", 0, 20, nullptr},
        {"short entry", entries({"0x00080000016000"}), entries({}, "0"), "0x0", 0, 20, nullptr},
        {"missing object", entries({"0x0008000000017000"}), entries({}, "0"), "0x0", 0, 25, nullptr},
        {"missing sub-object", entries({"0x0008000000096000"}), entries({}, "0"), "0x0", 0, 26, nullptr},
        {"mapping forbidden", entries({"0x0010000000036000"}), entries({}, "0"), "0x0", 0, 56, nullptr},
        {"parameter length", entries({"0x0008000000002100"}), entries({}, "0"), "0x0", 0, 55,
         "In CN(4), Index:0x1A00 / 0x01 has invalid length mapped\n Mapped length: 8 Expected: 16"},
        {"bitstring counts no bytes", entries({"0x0008000000002101"}), entries({}, "0"), "0x0", 0, 55, nullptr},
        {"struct of 1 + 2 + 0 bytes", entries({"0x0018000000002102"}), entries({}, "0"), "0x0", 0, 0, nullptr},
        {"TPDO payload over 1490 bytes", entries({"0x2EA8000000016000", "0x0008000000016000"}), entries({}, "0"), "0x0", 0, 31, nullptr},
        {"skipped: count zero", entries({}, "0"), entries({}, "0"), "0x0", 0, 0, nullptr},
    };
    // A description may write its transmit mapping object in lower case; the
    // channel counts as the node's TPDO either way and is checked the same.
    for (const std::string tpdo : {"1A00", "1a00"}) {
        for (const auto& c : cases) {
            // A list of its own for each case keeps a failed mapping from touching the next one.
            PwlNodeList nodes;
            PwlNodeList::setCurrent(&nodes);
            ASSERT_TRUE(createNode(240, 0, "MN").ok());
            ASSERT_TRUE(createNode(4, 1, "CN").ok());
            node(4)->stationType = c.station;
            QByteArray objects = pdoObjects(c.tx, c.rx, c.target);
            // The helper writes upper case; the id is exchanged in the finished text so that both
            // runs differ in nothing else.
            objects.replace("index=\"1A00\"", QByteArray("index=\"") + tpdo.c_str() + "\"");
            ASSERT_TRUE(importXddFile(xdd("p.xdd", objects, QByteArray(), kApp), 4, 1).ok()) << c.name;
            PwlNodeList::setCurrent(&nodes);
            // The import succeeds even for the wrong mappings; the faults are found in this step.
            const ocfmRetCode r = processPdoNodes();
            EXPECT_EQ(r.code, c.code) << tpdo << " " << c.name << ": " << r.text;
            if (c.text) {
                std::string text = c.text;
                // Messages repeat the id as the file spells it, so the expected text is adapted to
                // the spelling of this run.
                text.replace(text.find("1A00"), 4, tpdo);
                EXPECT_EQ(r.text, text);
            }
            // Back to the fixture's list before the local one is destroyed at the end of the pass.
            PwlNodeList::setCurrent(&list);
        }
    }
}

TEST_F(Core, PdoTargetsChainingAndPayloads)
{
    // Two TPDO channels: 52 before any channel.
    {
        PwlNodeList nodes;
        PwlNodeList::setCurrent(&nodes);
        createNode(240, 0, "MN");
        createNode(4, 1, "CN");
        importXddFile(xdd("two.xdd", pdoObjects(entries({}, "0"), entries({}, "0")) +
                                         "<Object index=\"1A01\" objectType=\"8\"><SubObject subIndex=\"00\"/></Object>"),
                      4, 1);
        EXPECT_EQ(processPdoNodes().code, 52);
        // The second call has to fail in the same way: the first must not have changed the nodes
        // so that the fault goes unseen.
        EXPECT_EQ(processPdoNodes().text, "CN Node-Id: 4 cannot have more than one TPDO Channel");
    }
    // Targets: 240 of a normal CN becomes 0x0; 0 of a chained CN 0xF0; 7 is
    // left out.
    // The PRes payload is the TPDO's, whatever the letter case of its
    // mapping object.
    const struct { const char* target; int station; const char* after; int preq; const char* tpdo; } targets[] = {
        {"240", 0, "0x0", 12, "1A00"}, {"0", 2, "0xF0", 0, "1A00"}, {"7", 0, "7", 0, "1A00"},
        {"240", 0, "0x0", 12, "1a00"}, {"0", 2, "0xF0", 0, "1a00"}};
    // 0x0060 is 96 bits, so the received data take 12 bytes; 0x0028 is 40 bits, so 5 bytes are
    // sent. The 12 bytes count as PReq payload only when the CN receives from the MN directly, not
    // when it is chained or listens to node 7.
    for (const auto& t : targets) {
        PwlNodeList nodes;
        PwlNodeList::setCurrent(&nodes);
        ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
        createNode(4, 1, "CN");
        // Station type 2 makes the CN a chained one. It is set before the import and the
        // processing, which treat the target accordingly.
        node(4)->stationType = t.station;
        QByteArray objects = pdoObjects(entries({"0x0028000000016000"}), entries({"0x0060000000016200"}), t.target);
        objects.replace("index=\"1A00\"", QByteArray("index=\"") + t.tpdo + "\"");
        importXddFile(xdd("t.xdd", objects +
                                       "<Object index=\"1F98\" objectType=\"9\"><SubObject subIndex=\"04\" dataType=\"0006\"/>"
                                       "<SubObject subIndex=\"05\" dataType=\"0006\"/></Object>"),
                      4, 1);
        ASSERT_TRUE(processPdoNodes().ok()) << t.target << " " << t.tpdo;
        EXPECT_EQ(actual(4, 1, "1400", "01"), t.after);
        calculatePayloads();
        EXPECT_EQ(node(4)->preqPayload, t.preq) << t.target;
        EXPECT_EQ(node(4)->presPayload, 5);
        // The payload of 5 bytes is raised to the minimum of 36, which is 0x24. The MN's entry for
        // node 4 gets the same text.
        EXPECT_EQ(actual(4, 1, "1F98", "05"), "0x24");
        EXPECT_EQ(actual(240, 0, "1F8D", "04"), "0x24");
        EXPECT_EQ(actual(240, 0, "1F8D", "00"), "0xFE");
        if (t.station == 2) {
            EXPECT_TRUE(hasChainedMnReceiver());
            setMnPResChainingAssignment();
            EXPECT_EQ(actual(240, 0, "1F81", "F0"), "0x80001001");
            // Chained stations receive from the MN's PRes, so the 12 bytes the CN takes appear
            // there and not as its PReq payload.
            EXPECT_EQ(node(240, 0)->presPayload, 12);
        }
    }
    // NumberOfEntries beyond the entries in the payload step: 25.
    {
        PwlNodeList nodes;
        PwlNodeList::setCurrent(&nodes);
        createNode(240, 0, "MN");
        createNode(4, 1, "CN");
        importXddFile(xdd("n.xdd", pdoObjects(entries({"0x0008000000016000", "0x0008000800016000", "0x0008001000016000"}, "4"),
                                                entries({}, "0"))),
                      4, 1);
        try {
            // Called without the PDO processing, which checks the number of entries itself and
            // would stop earlier. Three entries exist, but the count says 4.
            calculatePayloads();
            FAIL();
        } catch (const ocfmException& e) {
            EXPECT_EQ(e.code(), 25);
            EXPECT_EQ(e.ret().text, "Mapping objects not found in index: 1A00 in node: 4");
        }
        // A wrong TPDO offset names the node, the object and the entry.
        sub(4, 1, "1A00", "00")->actualValue = std::string("2");
        sub(4, 1, "1A00", "02")->actualValue = std::string("0x0008001000016000");
        const ocfmRetCode r = processPdoNodes();
        EXPECT_EQ(r.code, 58);
        EXPECT_EQ(r.text, "Incorrect offset configured for the PDO\nIn the node CN(4), Index: (0x1A00) subIndex: (0x02)");
    }
    // Two chained CNs of 800 bytes each exceed the chained limit on the
    // second; the first's entries are rewritten from 0000.
    PwlNodeList nodes;
    // 0x1900 is 6400 bits or 800 bytes. One CN fits, but two make 1600 bytes against 1490.
    PwlNodeList::setCurrent(&nodes);
    createNode(240, 0, "MN");
    for (int id : {4, 5}) {
        createNode(id, 1, "CN");
        node(id)->stationType = 2;
        // The entry has the offset 0123 in the file. For chained stations the offsets are assigned
        // by the processing, so this one is overwritten and not rejected.
        importXddFile(xdd("c.xdd", pdoObjects(entries({}, "0"), entries({"0x1900012300016200"}), "0")), id, 1);
    }
    const ocfmRetCode r = processPdoNodes();
    EXPECT_EQ(r.code, 31);
    EXPECT_EQ(r.text, "The total payload for the chained stations exceeds the maximum PRes payload limit(1490 bytes) ");
    // The first CN was finished before the second failed, so its new offset stays even though the
    // whole run returned an error.
    EXPECT_EQ(actual(4, 1, "1600", "01"), "0x1900000000016200");
    PwlNodeList::setCurrent(&list);
}

TEST_F(Core, CrossTrafficAndMultiplexRules)
{
    // 29 is returned for an empty list and also for an MN alone; it goes away once a CN has been
    // added.
    EXPECT_EQ(checkMultiplexPrescaler().code, 29);
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    EXPECT_EQ(checkMultiplexPrescaler().code, 29);
    // Four RPDO channels from other CNs: 48.
    QByteArray rx;
    // The channels 1400 to 1403 receive from the nodes 10 to 13, each with one mapped entry. That
    // is one source more than the three permitted.
    for (int ch = 0; ch < 4; ++ch) {
        rx += "<Object index=\"140" + QByteArray::number(ch) + "\" objectType=\"9\"><SubObject subIndex=\"01\" defaultValue=\"" +
              QByteArray::number(10 + ch) + "\"/></Object>";
        rx += "<Object index=\"160" + QByteArray::number(ch) + "\" objectType=\"8\"><SubObject subIndex=\"00\" defaultValue=\"1\"/></Object>";
    }
    createNode(4, 1, "CN");
    // The CN writes its sub-index as 0a in one object and 0A in the other, while the MN has 0A;
    // the copy has to match them regardless of case.
    importXddFile(xdd("x.xdd", rx + "<Object index=\"1F8D\" objectType=\"8\"><SubObject subIndex=\"0a\" dataType=\"0006\"/></Object>"
                                    "<Object index=\"1F81\" objectType=\"8\"><SubObject subIndex=\"0A\" dataType=\"0007\"/></Object>"),
                  4, 1);
    EXPECT_EQ(checkMultiplexPrescaler().code, 0);
    try {
        checkCrossTraffic(node(4));
        FAIL();
    } catch (const ocfmException& e) {
        EXPECT_EQ(e.code(), 48);
        EXPECT_EQ(e.ret().text, "The CN node id: 4 has been configured with more than the permissible number of cross "
                                "traffic stations. The maximum permitted is 3");
    }
    // With three, the source's 1F81 entry is marked and its 1F8D entry copied.
    getMnSubIndex("1F8D", "0A")->actualValue = std::string("0x30");
    getMnSubIndex("1F81", "0A")->actualValue = std::string("0x80000007");
    // A channel with a count of 0 is inactive, so three sources remain and the check passes.
    sub(4, 1, "1603", "00")->actualValue = std::string("0");
    checkCrossTraffic(node(4));
    EXPECT_EQ(sub(4, 1, "1F81", "0A")->cdcFlag, 1u);
    // For 1F81 only the flag is set; the MN's value 0x80000007 is not written into the CN.
    EXPECT_EQ(actual(4, 1, "1F81", "0A"), "<none>");
    // For 1F8D the value is taken over from the MN.
    EXPECT_EQ(actual(4, 1, "1F8D", "0a"), "0x30");
}

// A CN with PDO objects but none of 1F9B, 1016 and 1F8D takes no MN entry
// over; the CDC flags of its 1F81 are cleared all the same.
TEST_F(Core, ACnWithoutCrossTrafficTakesNoEntries)
{
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    // The MN has values ready for node 10, so an entry that stays unchanged in the CN shows that
    // nothing was copied and not merely that nothing was there.
    getMnSubIndex("1F8D", "0A")->actualValue = std::string("0x30");
    getMnSubIndex("1F81", "0A")->actualValue = std::string("0x80000007");
    createNode(4, 1, "CN");
    ASSERT_TRUE(importXddFile(xdd("plain.xdd",
                                  "<Object index=\"1400\" objectType=\"9\"><SubObject subIndex=\"01\" defaultValue=\"10\"/></Object>"
                                  "<Object index=\"1600\" objectType=\"8\"><SubObject subIndex=\"00\" defaultValue=\"1\"/></Object>"
                                  "<Object index=\"1F81\" objectType=\"8\"><SubObject subIndex=\"0A\" dataType=\"0007\" "
                                  "actualValue=\"0x5\"/></Object>"),
                              4, 1)
                    .ok());
    EXPECT_FALSE(supportsCrossTraffic(node(4)));
    // The flags are set by hand, since the import does not mark 1F81 for a CN; otherwise the
    // clearing could not be seen.
    objectOf(node(4), "1F81")->cdcFlag = 1;
    sub(4, 1, "1F81", "0A")->cdcFlag = 1;
    checkCrossTraffic(node(4));
    EXPECT_EQ(sub(4, 1, "1F81", "0A")->cdcFlag, 0u);
    EXPECT_EQ(objectOf(node(4), "1F81")->cdcFlag, 0u);
    // The CN's own value is left alone, neither emptied nor replaced by the MN's 0x80000007.
    EXPECT_EQ(actual(4, 1, "1F81", "0A"), "0x5");
    // An object the CN does not have is not created for it either.
    EXPECT_EQ(objectOf(node(4), "1F8D"), nullptr);
}

// --- the concise configuration ---------------------------------------------------------

TEST_F(Core, ConfigurationEncodingsAndPasses)
{
    ASSERT_TRUE(createNode(240, 0, "MN").ok());
    // One object per encoding: a full 64-bit value, a short one, a text and a negative number.
    // 2004 has a count of 0 and 2005 is read-only; both must stay out of the result.
    const std::string mn = xdd("mn.xdd",
        "<Object index=\"1F81\" objectType=\"8\"><SubObject subIndex=\"01\" dataType=\"0007\" accessType=\"rw\" defaultValue=\"0x80000007\"/></Object>"
        "<Object index=\"2000\" objectType=\"7\" dataType=\"001B\" accessType=\"rw\" actualValue=\"0x0000000100000002\"/>"
        "<Object index=\"2001\" objectType=\"7\" dataType=\"001B\" accessType=\"rw\" actualValue=\"0x1F4\"/>"
        "<Object index=\"2002\" objectType=\"7\" dataType=\"0009\" accessType=\"rw\" actualValue=\"AB\"/>"
        "<Object index=\"2003\" objectType=\"7\" dataType=\"0006\" accessType=\"rw\" actualValue=\"-1\"/>"
        "<Object index=\"2004\" objectType=\"8\"><SubObject subIndex=\"00\" dataType=\"0005\" accessType=\"rw\" actualValue=\"0\"/>"
        "<SubObject subIndex=\"01\" dataType=\"0005\" accessType=\"rw\" actualValue=\"5\"/></Object>"
        "<Object index=\"2005\" objectType=\"7\" dataType=\"0006\" accessType=\"ro\" actualValue=\"5\"/>");
    ASSERT_TRUE(importXddFile(mn, 240, 0).ok());
    // The import marks listed and PDO objects of an MN, not those from 2000 up, so the flags are
    // set here to get them written.
    for (int i = 0; i < node(240, 0)->objects->getCount(); ++i)
        node(240, 0)->objects->getIndex(i)->cdcFlag = 1;
    for (auto& s : node(240, 0)->objects->findIndex("2004")->subIndexes)
        s->cdcFlag = 1;
    ASSERT_TRUE(createNode(1, 1, "CN").ok());
    // Three entries exist but the count is 2, so the third must not appear in the output.
    const std::string cn = xdd("cn.xdd",
        "<Object index=\"1A00\" objectType=\"8\"><SubObject subIndex=\"00\" dataType=\"0005\" accessType=\"rw\" defaultValue=\"0\" actualValue=\"2\"/>"
        "<SubObject subIndex=\"01\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"0x0\" actualValue=\"0x0008000000016000\"/>"
        "<SubObject subIndex=\"02\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"0x0\" actualValue=\"0x0008000800026000\"/>"
        "<SubObject subIndex=\"03\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"0x0\" actualValue=\"0x0008001000036000\"/></Object>");
    ASSERT_TRUE(importXddFile(cn, 1, 1).ok());
    // Switched off so that the mapping is written as given here. The setting is global and is
    // restored before the ASSERT, so a failure cannot carry it into other cases.
    PwlSettings::instance().autoMapping = 0;
    std::string bin, txt;
    const ocfmRetCode r = buildConciseConfiguration(&bin, &txt);
    PwlSettings::instance().autoMapping = 1;
    ASSERT_TRUE(r.ok()) << r.text;
    const QByteArray b = QByteArray::fromStdString(bin);
    // Count: 3 for the CN + 2000, 2001, 2002, 2003.
    EXPECT_EQ(b.left(4).toHex(), "07000000");
    // Assignment (bits 28-31 cleared), UNSIGNED64 low then high, size 8 of
    // 0x1F4, VISIBLE_STRING "AB", decimal -1 as UNSIGNED16.
    EXPECT_TRUE(b.contains(QByteArray::fromHex("811f010400000007000000")));
    // 0x0000000100000002 is written with its low half 02000000 first and its high half 01000000
    // after it.
    EXPECT_TRUE(b.contains(QByteArray::fromHex("00200008000000020000000100000001")));
    // 0x1F4 is short in the file but still fills the eight bytes of its type.
    EXPECT_TRUE(b.contains(QByteArray::fromHex("01200008000000f401000000000000")));
    // A text is written as its characters, with the size taken from its length: "AB" is 4142 in
    // two bytes.
    EXPECT_TRUE(b.contains(QByteArray::fromHex("022000020000004142")));
    EXPECT_TRUE(b.contains(QByteArray::fromHex("03200002000000ffff")));
    // The second assignment at the end carries the full value, with the upper bits back in place.
    EXPECT_TRUE(b.contains(QByteArray::fromHex("811f010400000007000080")));
    const QString text = QString::fromStdString(txt);
    EXPECT_TRUE(text.contains(QStringLiteral("2002\t00\t00000002\t4142\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("2003\t00\t00000002\tffffffff\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("2000\t00\t00000008\t0000000100000002\n")));
    // The tab is part of the search, so that only an entry of this index matches and not the same
    // digits inside a value.
    EXPECT_FALSE(text.contains(QStringLiteral("2004\t")));  // 00 reads 0
    EXPECT_FALSE(text.contains(QStringLiteral("2005\t")));  // read-only
    // The mapping object: 00 = 0, then its entries, then 00 = 2.
    const int off = text.indexOf(QStringLiteral("////Configuration Data for CN-1\n"));
    ASSERT_GE(off, 0);
    // The section size 0x32 is 50 bytes: 4 for its count, 4 entries with a head of 7 bytes each,
    // and 1 + 8 + 8 + 1 bytes of data. The mapping is disabled with count 0 before its entries
    // change, and enabled with 2 afterwards.
    EXPECT_EQ(text.mid(off).section(QLatin1Char('\n'), 1, 6),
              QStringLiteral("1F22\t01\t00000032\n00000004\n1A00\t00\t00000001\t00\n"
                             "1A00\t01\t00000008\t0008000000016000\n1A00\t02\t00000008\t0008000800026000\n"
                             "1A00\t00\t00000001\t02"));
    EXPECT_EQ(text.left(9), QStringLiteral("00000007\n"));
    // The reassignment has to be the last block, after the sections of the CNs.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n//// NodeId Reassignment\n1F81\t01\t00000004\t80000007\n")));
}

TEST_F(Core, GenerationFailuresAndFiles)
{
    // With no node at all the code is 11; with an MN but no CN it is 29.
    EXPECT_EQ(generateConciseConfiguration(dir.path().toStdString()).code, 11);
    createNode(240, 0, "MN");
    EXPECT_EQ(generateConciseConfiguration(dir.path().toStdString()).code, 29);
    ASSERT_TRUE(createNodeFromXdd(1, 1, "NX780C", kCnXdd.c_str()).ok());
    // The files go through temporaries: a folder that does not exist gives
    // 23 and nothing is left behind.
    EXPECT_EQ(generateConciseConfiguration(dir.filePath("none/deeper").toStdString()).code, 23);
    EXPECT_TRUE(generateConciseConfiguration(dir.path().toStdString()).ok());
    EXPECT_TRUE(QFile::exists(dir.filePath("mnobd.cdc")));
    EXPECT_TRUE(QFile::exists(dir.filePath("mnobd.txt")));
    // A MN that offers no transmit channel with a chained receiver: 49,
    // files complete.
    node(1)->stationType = 2;
    sub(1, 1, "1600", "00")->actualValue = std::string("0x1");
    sub(1, 1, "1600", "01")->actualValue = std::string("0x0008000000016200");
    sub(1, 1, "1400", "01")->actualValue = std::string("0xF0");
    EXPECT_EQ(generateConciseConfiguration(dir.path().toStdString()).code, 49);
}

// A CN description that writes its transmit mapping object in lower case
// gets the same concise configuration as one that writes it in upper case:
// the object is written as a mapping object (00 = 0, the entries, then the
// count).
TEST_F(Core, ALowerCaseTransmitMappingObjectIsConfiguredAsOne)
{
    std::string bins[2], texts[2];
    const char* spellings[2] = {"1A00", "1a00"};
    // Both passes build the same network and differ only in the spelling of the object id.
    for (int k = 0; k < 2; ++k) {
        PwlNodeList nodes;
        PwlNodeList::setCurrent(&nodes);
        ASSERT_TRUE(createNode(240, 0, "MN").ok());
        ASSERT_TRUE(importXddFile(xdd("mn.xdd", "<Object index=\"1F81\" objectType=\"8\"><SubObject subIndex=\"01\" "
                                                "dataType=\"0007\" accessType=\"rw\" defaultValue=\"0x80000007\"/></Object>"),
                                  240, 0)
                        .ok());
        ASSERT_TRUE(createNode(1, 1, "CN").ok());
        const std::string cn = xdd("cn.xdd",
            QByteArray("<Object index=\"") + spellings[k] + "\" objectType=\"8\">"
            "<SubObject subIndex=\"00\" dataType=\"0005\" accessType=\"rw\" defaultValue=\"0\" actualValue=\"2\"/>"
            "<SubObject subIndex=\"01\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"0x0\" actualValue=\"0x0008000000016000\"/>"
            "<SubObject subIndex=\"02\" dataType=\"001B\" accessType=\"rw\" defaultValue=\"0x0\" actualValue=\"0x0008000800026000\"/></Object>");
        ASSERT_TRUE(importXddFile(cn, 1, 1).ok());
        // Global setting again, restored right after the build and before the first check that
        // could leave the case.
        PwlSettings::instance().autoMapping = 0;
        const ocfmRetCode r = buildConciseConfiguration(&bins[k], &texts[k]);
        PwlSettings::instance().autoMapping = 1;
        // Restored before the ASSERT too, as a failure there leaves the case while the local list
        // is destroyed.
        PwlNodeList::setCurrent(&list);
        ASSERT_TRUE(r.ok()) << spellings[k] << ": " << r.text;
    }
    // The binary form holds the index as a number, so the two results have to agree byte for byte.
    EXPECT_EQ(QByteArray::fromStdString(bins[1]).toHex(), QByteArray::fromStdString(bins[0]).toHex());
    const QString lower = QString::fromStdString(texts[1]);
    // The text form keeps the spelling of the description, so the lines are searched with 1a00.
    // The order shown is that of a mapping object: 00 = 0, the entries, 00 = 2.
    EXPECT_TRUE(lower.contains(QStringLiteral("1a00\t00\t00000001\t00\n1a00\t01\t00000008\t0008000000016000\n"
                                              "1a00\t02\t00000008\t0008000800026000\n1a00\t00\t00000001\t02")))
        << lower.toStdString();
}

namespace {

// Walks a concise configuration: a count, then that many entries of index
// (2 bytes), sub-index (1), size (4) and data; the data of a CN's 1F22 entry
// is a count and entries of its own. True when every count matches the
// entries that follow it and nothing is left over; the CN sections by node.
bool walkConciseConfiguration(const QByteArray& bytes, int* top, QMap<int, QByteArray>* cnSections, bool nested = false)
{
    vp::ByteReader r(bytes);
    *top = int(r.u32le());
    // The test of r.ok() ends the loop when the data run out, so a wrong, very large count does
    // not keep it running.
    for (int i = 0; i < *top && r.ok(); ++i) {
        const quint16 index = r.u16le();
        const quint8 sub = r.u8();
        const quint32 size = r.u32le();
        // The size is checked against what is left before it is converted to int, so a broken size
        // ends the walk instead of asking for a negative or oversized block.
        if (!r.ok() || size > quint32(r.remaining()))
            return false;
        const QByteArray data = r.bytes(int(size));
        // The section of a CN has the same layout as the whole file, so the function calls itself.
        // The nested flag limits this to one level.
        if (!nested && index == 0x1F22) {
            int inner = 0;
            if (!walkConciseConfiguration(data, &inner, cnSections, true))
                return false;
            // The sub-index of a 1F22 entry is the node id, which makes it the key of the section.
            cnSections->insert(sub, data);
        }
    }
    // Bytes behind the last counted entry are an error as well, so a count that is too small is
    // noticed.
    return r.ok() && r.atEnd();
}

}  // namespace

// The real CiA 401 description of another project as a CN beside our MN:
// imported, a digital input mapped into its TPDO, the whole generation run;
// the file's counts hold and the CN's section carries the mapping.
TEST_F(Core, RealCiA401CnGetsAConciseConfiguration)
{
    ASSERT_TRUE(createNodeFromXdd(240, 0, "NX796C", kMnXdd.c_str()).ok());
    const std::string path = PWL_FIXTURES "/00000000_POWERLINK_CiA401_CN.xdd";
    const ocfmRetCode made = createNodeFromXdd(1, 1, "CiA401", path.c_str());
    ASSERT_TRUE(made.ok()) << made.code << " " << made.text;
    // What the import marked and set up.
    EXPECT_EQ(sub(1, 1, "1A00", "00")->cdcFlag, 1u);
    // The 64-bit default was copied as it stands, with its zeros; the entry maps nothing yet.
    EXPECT_EQ(actual(1, 1, "1A00", "01"), "0x0000000000000000");
    // Maps 8 bits at offset 0 from 6000/01. The count set in the next line makes this one entry
    // active.
    ASSERT_TRUE(setSubIndexAttributes(1, 1, "1A00", "01", "0x0008000000016000", "ObjectMapping", 1).ok());
    ASSERT_TRUE(setSubIndexAttributes(1, 1, "1A00", "00", "1", "NumberOfEntries", 1).ok());
    const ocfmRetCode r = generateConciseConfiguration(dir.path().toStdString());
    ASSERT_TRUE(r.ok()) << r.code << " " << r.text;
    QFile cdc(dir.filePath("mnobd.cdc"));
    ASSERT_TRUE(cdc.open(QIODevice::ReadOnly));
    int top = 0;
    QMap<int, QByteArray> sections;
    ASSERT_TRUE(walkConciseConfiguration(cdc.readAll(), &top, &sections));
    // One CN in the network, so one section, under node id 1.
    ASSERT_EQ(sections.keys(), QList<int>{1});
    // The mapping is switched off, written, switched on again.
    const QByteArray cn = sections.value(1);
    // Index 1A00 low byte first, sub-index 00, a size of 1 and the value 0. The two literals join
    // to 16 digits, or eight bytes.
    const QByteArray off = QByteArray::fromHex("001a00010000000" "0");
    // The same head with sub-index 01 and size 8. The data are 0x0008000000016000 with its lowest
    // byte first: 00 60 01 00 00 00 08 00.
    const QByteArray entry = QByteArray::fromHex("001a0108000000" "0060010000000800");
    const QByteArray on = QByteArray::fromHex("001a000100000001");
    ASSERT_TRUE(cn.contains(off) && cn.contains(entry) && cn.contains(on)) << cn.toHex().toStdString();
    EXPECT_LT(cn.indexOf(off), cn.indexOf(entry));
    // Searches from the end, because the entry that counts is the last write of 00, the one that
    // follows the mapping entries.
    EXPECT_LT(cn.indexOf(entry), cn.lastIndexOf(on));
    // The text twin names the same section: its size in lower-case digits,
    // the CN's entry count in upper case.
    QFile txt(dir.filePath("mnobd.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // The first four bytes of a section are its own entry count, which the text form prints on the
    // line below the size.
    const quint32 cnCount = vp::ByteReader(cn).u32le();
    const QString head = QStringLiteral("////Configuration Data for CN-1\n1F22\t01\t%1\n%2\n")
                             .arg(cn.size(), 8, 16, QLatin1Char('0'))
                             .arg(QString::number(cnCount, 16).toUpper(), 8, QLatin1Char('0'));
    EXPECT_TRUE(QString::fromLatin1(txt.readAll()).contains(head)) << head.toStdString();
    // The MN expects the CN's PRes payload: at least the 36-byte minimum.
    EXPECT_EQ(actual(240, 0, "1F8D", "01"), "0x24");
}
