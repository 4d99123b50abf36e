/*
 * Runs the generator on records built in memory and compares the file it writes, node by node,
 * with expected values. The fixture gives each test its own temporary folder, generate() writes
 * plcdata.xml into it, and readBack() checks that file against the schema before handing out the
 * parsed form. One test covers the twelve data types, a table of small cases covers dropped and
 * refused records, and the remaining tests look at the model table, the path arguments and failed
 * writes.
 */
#include "NodeSetFile.h"

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// 4294967295 is kRootNodeId (0xFFFFFFFF) in decimal, and ns=2 is the PLC data namespace.
const QString kRoot = QStringLiteral("ns=2;i=4294967295");
// Each entry reads reference type, direction, target: HasTypeDefinition (i=40) forward to the PLC
// object type 1002, and Organizes (i=35) inverse to the Objects folder (i=85).
const QStringList kRootReferences{"i=40 fwd ns=1;i=1002", "i=35 inv i=85"};
// "中文名" in GBK, the local 8-bit code page of the records.
const char kGbkName[] = "\xD6\xD0\xCE\xC4\xC3\xFB";

// The comparison is on the exact text, so tabs, the spaces around the colons and the last line
// break all count. The address stands before the area because the keys come out sorted, not in the
// order in which they were set.
QString styledJson(std::uint32_t addr, std::uint32_t area, bool marked)
{
    QString text = QStringLiteral("{\n\t\"addr\" : %1,\n\t\"area\" : %2").arg(addr).arg(area);
    if (marked)
        text += QStringLiteral(",\n\t\"type\" : 7");
    return text + QStringLiteral("\n}\n");
}

class GenerateTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test works with a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // The generator joins dir and file as they are, so the separator has to be part of dir.
    QString dirArg() const { return tmp.path() + QLatin1Char('/'); }
    QString filePath() const { return tmp.filePath(QStringLiteral("plcdata.xml")); }

    bool generate(const GroupInput& input)
    {
        return Vp2UaNodeSet::GenerateOpcUaXml(dirArg().toUtf8().constData(), "plcdata.xml", &input.groups);
    }

    // The written file: it must validate and read back.
    ParsedNodeSet readBack()
    {
        // The EXPECT forms are needed because the ASSERT forms return without a value, which a
        // function returning a ParsedNodeSet does not allow. Parsing therefore goes on after a
        // schema error, and both messages are reported.
        const QString errors = schemaErrors(filePath());
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        ParsedNodeSet parsed = parseNodeSet(filePath());
        EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        return parsed;
    }

    // Removes the folder and its files when the fixture is destroyed at the end of a test.
    QTemporaryDir tmp;
};

// What one PLC type code must look like in the file. The ids are written out as text instead of
// being taken from the SDK constants, so a wrong row in the generator's table shows up.
struct TypeRow
{
    std::uint32_t type;
    const char* dataType;
    const char* valueElement;
    const char* valueText;
};

// The PLC code and the OPC UA id are different numberings: code 0 is SByte with i=2, while code 6
// is Boolean with i=1.
const TypeRow kTypes[] = {
    {0, "i=2", "SByte", "0"},      {1, "i=4", "Int16", "0"},     {2, "i=6", "Int32", "0"},
    {3, "i=3", "Byte", "0"},       {4, "i=5", "UInt16", "0"},    {5, "i=7", "UInt32", "0"},
    {6, "i=1", "Boolean", "false"}, {7, "i=1", "Boolean", "false"}, {8, "i=10", "Float", "0"},
    {9, "i=11", "Double", "0"},    {10, "i=8", "Int64", "0"},    {11, "i=9", "UInt64", "0"},
};

} // namespace

TEST_F(GenerateTest, OneGroupWithEveryType)
{
    GroupInput in;
    VpGroupConfig* g = in.group(1, "Motors", 0);
    for (const TypeRow& row : kTypes) {
        const std::string name = "v" + std::to_string(row.type);
        // The arguments after the name are groupId, type, writable, area and address. Type 3 gives
        // id 103, read-only, area 0x103 and address 12; the area has a bit above its low byte so
        // that the cut to 8 bits is tested too.
        in.var(g, 100 + row.type, name.c_str(), 1, row.type, row.type % 2 == 0 ? 1 : 0, 0x100 + row.type,
               row.type * 4);
    }
    // The list is passed as const, but it holds pointers to records that are not const, so only a
    // comparison with copies can show that they were left alone.
    std::vector<VpVarConfig> varsBefore;
    for (const VpVarConfig* v : g->variables)
        varsBefore.push_back(*v);

    ASSERT_TRUE(generate(in));
    const ParsedNodeSet f = readBack();

    // The standard namespace is index 0 by definition and is not listed in the file, so the PLC
    // type URI comes first.
    EXPECT_EQ(f.namespaceUris, (QStringList{vp::uanodeset::kPlcTypeNamespaceUri,
                                            vp::uanodeset::kPlcDataNamespaceUri}));
    // The whole map is compared, so a surplus alias fails as well as a missing one: eleven data
    // types and the three reference types in use.
    const QMap<QString, QString> aliases{
        {"Boolean", "i=1"},  {"SByte", "i=2"},  {"Byte", "i=3"},     {"Int16", "i=4"},
        {"UInt16", "i=5"},   {"Int32", "i=6"},  {"UInt32", "i=7"},   {"Int64", "i=8"},
        {"UInt64", "i=9"},   {"Float", "i=10"}, {"Double", "i=11"},  {"Organizes", "i=35"},
        {"HasTypeDefinition", "i=40"}, {"HasComponent", "i=47"}};
    EXPECT_EQ(f.aliases, aliases);

    // The file order is ascending by id. The root is created first by the exporter's caller but
    // has the largest id, so it is expected last.
    std::vector<QString> order{plcNode(1)};
    for (std::uint32_t id = 100; id <= 111; ++id)
        order.push_back(plcNode(id));
    order.push_back(kRoot);
    EXPECT_EQ(f.order, order);

    const ParsedNode& root = f.nodes.at(kRoot);
    EXPECT_EQ(root.element, "UAObject");
    EXPECT_EQ(root.browseName, "2:PLC");
    EXPECT_EQ(root.displayName, "PLC");
    EXPECT_EQ(root.displayLocale, "");
    EXPECT_EQ(root.references, kRootReferences);

    const ParsedNode& group = f.nodes.at(plcNode(1));
    EXPECT_EQ(group.element, "UAObject");
    EXPECT_EQ(group.browseName, "2:1");
    EXPECT_EQ(group.displayName, "Motors");
    EXPECT_FALSE(group.hasDescription);
    // i=58 is BaseObjectType, and the inverse HasComponent (i=47) points to the parent.
    EXPECT_EQ(group.references, (QStringList{"i=40 fwd i=58", "i=47 inv " + kRoot}));

    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        const ParsedNode& v = f.nodes.at(plcNode(100 + row.type));
        EXPECT_EQ(v.element, "UAVariable");
        EXPECT_EQ(v.browseName, QStringLiteral("2:%1").arg(100 + row.type));
        EXPECT_EQ(v.displayName, QStringLiteral("v%1").arg(row.type));
        EXPECT_EQ(v.dataType, row.dataType);
        EXPECT_EQ(v.valueRank, "-1");
        // Access level 3 is CurrentRead (1) plus CurrentWrite (2); the even types were made
        // writable above.
        EXPECT_EQ(v.accessLevel, row.type % 2 == 0 ? "3" : "1");
        // i=63 is BaseDataVariableType.
        EXPECT_EQ(v.references, (QStringList{"i=40 fwd i=63", "i=47 inv " + plcNode(1)}));
        EXPECT_EQ(v.valueElement, row.valueElement);
        EXPECT_EQ(v.valueText, row.valueText);
        // The area went in as 0x100 plus the type, so only the type is left of it; type 7 alone
        // carries the extra member.
        EXPECT_EQ(v.description, styledJson(row.type * 4, row.type, row.type == 7));
    }

    // The caller's records are read, not changed.
    std::size_t i = 0;
    for (const VpVarConfig* v : g->variables) {
        // Stops before varsBefore is indexed past its end, should the list have grown.
        ASSERT_LT(i, varsBefore.size());
        // Comparing raw bytes also covers the part of the name field behind its NUL. It works
        // because 4-byte numbers and a 1024-byte name leave no padding in the record.
        EXPECT_EQ(std::memcmp(&varsBefore[i], v, sizeof(VpVarConfig)), 0) << i;
        ++i;
    }
    EXPECT_EQ(g->variables.size(), 12u);
    EXPECT_STREQ(g->name, "Motors");
}

TEST_F(GenerateTest, ValidatorRejectsABrokenNodeSet)
{
    // Proves the schema check is live: a UAVariable without its required BrowseName.
    QFile broken(filePath());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<UANodeSet xmlns=\"http://opcfoundation.org/UA/2011/03/UANodeSet.xsd\">"
                 "<UAVariable NodeId=\"ns=1;i=1\"/></UANodeSet>");
    // Closing flushes the text to disk before the validator opens the file by its path.
    broken.close();
    EXPECT_FALSE(schemaErrors(filePath()).isEmpty());
}

namespace {

// One input and the outcome expected from it. When `written` is false, the ids and the check are
// not looked at.
struct EdgeCase
{
    // Shown with a failure through SCOPED_TRACE, since all cases run inside one test.
    const char* name;
    std::function<void(GroupInput&)> build;
    bool written;
    std::vector<QString> ids;                          // node ids in file order
    std::function<void(const ParsedNodeSet&)> check;   // optional
};

// Builds the table anew on a call; the lambdas capture nothing, so a case depends only on the
// GroupInput or ParsedNodeSet handed to it. The case with type 0x107 is chosen for its low byte 7,
// a supported type: it would wrongly succeed if the type were cut to 8 bits before the range
// check.
std::vector<EdgeCase> edgeCases()
{
    return {
        {"empty list: only the root",
         [](GroupInput&) {}, true, {kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_EQ(f.nodes.at(kRoot).browseName, "2:PLC");
             EXPECT_EQ(f.nodes.at(kRoot).references, kRootReferences);
         }},
        {"group under the root and a nested group",
         [](GroupInput& in) {
             in.group(1, "a", 0);
             in.group(2, "b", 1);
         },
         true, {plcNode(1), plcNode(2), kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_TRUE(f.nodes.at(plcNode(1)).references.contains("i=47 inv " + kRoot));
             EXPECT_TRUE(f.nodes.at(plcNode(2)).references.contains("i=47 inv " + plcNode(1)));
         }},
        {"parent later in the list: refused with its variables",
         [](GroupInput& in) {
             // Group 2 is refused because group 3 has not been added yet, and its variable list is
             // then skipped. Nothing is retried once group 3 arrives.
             in.var(in.group(2, "child", 3), 20, "x", 2);
             in.var(in.group(3, "parent", 0), 30, "y", 3);
         },
         true, {plcNode(3), plcNode(30), kRoot}, nullptr},
        {"duplicate group id: the second and its variables dropped",
         [](GroupInput& in) {
             in.var(in.group(1, "first", 0), 10, "x", 1);
             // Variable 11 names group 1, which does exist, yet it is lost because it sits in the
             // list of the refused record.
             in.var(in.group(1, "second", 0), 11, "y", 1);
         },
         true, {plcNode(1), plcNode(10), kRoot},
         [](const ParsedNodeSet& f) { EXPECT_EQ(f.nodes.at(plcNode(1)).displayName, "first"); }},
        {"variable id already taken by a group or a variable",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             // Groups and variables share one id space, so id 1 is already taken by the group.
             in.var(g, 1, "sameAsGroup", 1);
             in.var(g, 10, "first", 1);
             in.var(g, 10, "second", 1);
         },
         true, {plcNode(1), plcNode(10), kRoot},
         [](const ParsedNodeSet& f) { EXPECT_EQ(f.nodes.at(plcNode(10)).displayName, "first"); }},
        {"variable under the root or under a variable: dropped",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             in.var(g, 10, "ok", 1);
             // Group id 0 is turned into the root id, under which a variable may not hang.
             in.var(g, 11, "underRoot", 0);
             // Variable 10 is stored by now, so this is refused for being under a variable, not
             // for an unknown parent.
             in.var(g, 12, "underVariable", 10);
             in.var(g, 13, "unknownParent", 99);
         },
         true, {plcNode(1), plcNode(10), kRoot}, nullptr},
        {"group under a variable: dropped",
         [](GroupInput& in) {
             in.var(in.group(1, "g", 0), 10, "v", 1);
             // Id 10 is known when this group is read, so the refusal comes from the kind of the
             // parent.
             in.group(2, "underVariable", 10);
         },
         true, {plcNode(1), plcNode(10), kRoot}, nullptr},
        {"the variable's own groupId names its parent",
         [](GroupInput& in) {
             // Group 2 has to come first: variable 10 sits in the list of group 1 and is added
             // while that group is read, when its parent 2 must already be there.
             in.group(2, "b", 0);
             in.var(in.group(1, "a", 0), 10, "v", 2);
         },
         true, {plcNode(1), plcNode(2), plcNode(10), kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_TRUE(f.nodes.at(plcNode(10)).references.contains("i=47 inv " + plcNode(2)));
         }},
        {"writable: only the low byte counts",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             in.var(g, 10, "w1", 1, 2, 1);
             in.var(g, 11, "w0", 1, 2, 0);
             // 0x100 is not zero as a whole, but its low byte is, so the variable stays read-only.
             in.var(g, 12, "w100", 1, 2, 0x100);
             in.var(g, 13, "wFF", 1, 2, 0xFF);
         },
         true, {plcNode(1), plcNode(10), plcNode(11), plcNode(12), plcNode(13), kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_EQ(f.nodes.at(plcNode(10)).accessLevel, "3");
             EXPECT_EQ(f.nodes.at(plcNode(11)).accessLevel, "1");
             EXPECT_EQ(f.nodes.at(plcNode(12)).accessLevel, "1");
             EXPECT_EQ(f.nodes.at(plcNode(13)).accessLevel, "3");
         }},
        {"types 6 and 7: Boolean, only 7 marked",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             in.var(g, 10, "plain", 1, 6, 0, 2, 8);
             in.var(g, 11, "marked", 1, 7, 0, 2, 9);
         },
         true, {plcNode(1), plcNode(10), plcNode(11), kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_EQ(f.nodes.at(plcNode(10)).dataType, "i=1");
             EXPECT_EQ(f.nodes.at(plcNode(11)).dataType, "i=1");
             EXPECT_EQ(f.nodes.at(plcNode(10)).description, styledJson(8, 2, false));
             EXPECT_EQ(f.nodes.at(plcNode(11)).description, styledJson(9, 2, true));
         }},
        {"area keeps its low 8 bits, the address all 32",
         [](GroupInput& in) { in.var(in.group(1, "g", 0), 10, "v", 1, 5, 0, 0x1234, 0xFFFFFFFF); },
         true, {plcNode(1), plcNode(10), kRoot},
         [](const ParsedNodeSet& f) {
             // 0x1234 keeps 0x34, which is 52 in the text. The address must appear as 4294967295,
             // not as -1.
             EXPECT_EQ(f.nodes.at(plcNode(10)).description, styledJson(0xFFFFFFFF, 0x34, false));
         }},
        {"type 12: nothing written",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             // A good variable beside the bad one shows that an unsupported type fails the whole
             // export instead of dropping one record.
             in.var(g, 10, "ok", 1, 2);
             in.var(g, 11, "unsupported", 1, 12);
         },
         false, {}, nullptr},
        {"type far above 11: nothing written",
         [](GroupInput& in) { in.var(in.group(1, "g", 0), 10, "v", 1, 0x107); },
         false, {}, nullptr},
        {"GBK names become the same text",
         [](GroupInput& in) { in.var(in.group(1, kGbkName, 0), 10, kGbkName, 1); },
         true, {plcNode(1), plcNode(10), kRoot},
         [](const ParsedNodeSet& f) {
             EXPECT_EQ(f.nodes.at(plcNode(1)).displayName, QStringLiteral("中文名"));
             EXPECT_EQ(f.nodes.at(plcNode(10)).displayName, QStringLiteral("中文名"));
         }},
        {"empty names and ids 0 or 0xFFFFFFFF: dropped",
         [](GroupInput& in) {
             in.var(in.group(1, "", 0), 10, "inNamelessGroup", 1);
             // The variable's groupId equals the root id too, so it would be refused even if the
             // group's list were read.
             in.var(in.group(0xFFFFFFFF, "rootId", 0), 11, "inRootIdGroup", 0xFFFFFFFF);
             in.group(0, "zero", 0);
             VpGroupConfig* g = in.group(2, "g", 0);
             in.var(g, 12, "", 2);
             in.var(g, 0xFFFFFFFF, "rootId", 2);
             in.var(g, 0, "zero", 2);
             // The one good variable proves that the refusals around it do not end the reading of
             // the list.
             in.var(g, 13, "ok", 2);
         },
         true, {plcNode(2), plcNode(13), kRoot}, nullptr},
        {"null records are skipped",
         [](GroupInput& in) {
             in.groups.push_back(nullptr);
             VpGroupConfig* g = in.group(1, "g", 0);
             // A null is tested at both levels, in the group list and in a group's variable list,
             // each time with a good record behind it.
             g->variables.push_back(nullptr);
             in.var(g, 10, "v", 1);
         },
         true, {plcNode(1), plcNode(10), kRoot}, nullptr},
        {"ascending ids whatever the input order",
         [](GroupInput& in) {
             // Group 5 is read before group 2, and the ids of one group's members do not stay
             // together by input order: the file must give 2, 3, 5, 9.
             in.var(in.group(5, "five", 0), 9, "nine", 5);
             in.var(in.group(2, "two", 0), 3, "three", 2);
         },
         true, {plcNode(2), plcNode(3), plcNode(5), plcNode(9), kRoot}, nullptr},
        {"a name filling the whole field without NUL",
         [](GroupInput& in) {
             VpGroupConfig* g = in.group(1, "g", 0);
             // Overwrites the terminating NUL as well, so reading the name must stop at the end of
             // the field.
             std::memset(g->name, 'a', sizeof g->name);
         },
         true, {plcNode(1), kRoot},
         [](const ParsedNodeSet& f) {
             // All 1024 bytes are kept; none is given up for a terminator.
             EXPECT_EQ(f.nodes.at(plcNode(1)).displayName, QString(int(vp::uanodeset::kNameSize), 'a'));
         }},
    };
}

} // namespace

TEST_F(GenerateTest, EdgeCases)
{
    for (const EdgeCase& c : edgeCases()) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so a file left by the previous case would pass for the
        // output of this one.
        QFile::remove(filePath());
        GroupInput in;
        c.build(in);
        // Fatal on purpose: going on would read a file that may not exist.
        ASSERT_EQ(generate(in), c.written);
        if (!c.written) {
            EXPECT_FALSE(QFile::exists(filePath()));
            continue;
        }
        const ParsedNodeSet f = readBack();
        EXPECT_EQ(f.order, c.ids);
        if (c.check)
            c.check(f);
    }
    // Nothing but the node set itself is left in the folder (no temporary files).
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plcdata.xml"});
}

// The model table stands right after the namespace table and names the PLC data model with the two
// models it requires, so that a server loading the PLC type set first still takes the file.
TEST_F(GenerateTest, ModelTableNamesThePlcDataModel)
{
    GroupInput in;
    VpGroupConfig* g = in.group(1, "Motor", 0);
    in.var(g, 10000, "Speed", 1);
    ASSERT_TRUE(generate(in));
    const ParsedNodeSet parsed = readBack();
    // The full list is compared, which fixes the order of these sections as well as their
    // presence.
    EXPECT_EQ(parsed.sections, (QStringList{"NamespaceUris", "Models", "Aliases"}));
    // Fatal because front() on an empty vector is undefined.
    ASSERT_EQ(parsed.models.size(), 1u);
    const ParsedModel& m = parsed.models.front();
    EXPECT_EQ(m.modelUri, QString::fromLatin1(vp::uanodeset::kPlcDataNamespaceUri));
    EXPECT_EQ(m.version, QStringLiteral("1.0.0"));
    EXPECT_EQ(m.publicationDate, QStringLiteral("2024-01-01T00:00:00Z"));
    // A required model is given as URI, version and publication date joined by bars, the standard
    // model before the PLC type model.
    EXPECT_EQ(m.requiredModels,
              (QStringList{"http://opcfoundation.org/UA/|1.04|2019-05-01T00:00:00Z",
                           "http://www.tervalis.com/UA/PlcType/|1.0.0|2024-01-01T00:00:00Z"}));
    EXPECT_EQ(parsed.namespaceUris, (QStringList{QString::fromLatin1(vp::uanodeset::kPlcTypeNamespaceUri),
                                                 QString::fromLatin1(vp::uanodeset::kPlcDataNamespaceUri)}));
}

TEST_F(GenerateTest, NoListWritesTheRootOnly)
{
    // A null list counts as an empty one and is no error, unlike a null dir or file.
    ASSERT_TRUE(Vp2UaNodeSet::GenerateOpcUaXml(dirArg().toUtf8().constData(), "plcdata.xml", nullptr));
    EXPECT_EQ(readBack().order, std::vector<QString>{kRoot});
}

TEST_F(GenerateTest, EmptyOrMissingDirOrFileWritesNothing)
{
    GroupInput in;
    in.group(1, "g", 0);
    // Kept in a variable because constData() points into the array and is used by several calls
    // below.
    const QByteArray dir = dirArg().toUtf8();
    // A name of its own, so that a file written into the current folder would be seen.
    const char* loneFile = "vp2uanodeset-empty-dir-probe.xml";
    EXPECT_FALSE(Vp2UaNodeSet::GenerateOpcUaXml("", loneFile, &in.groups));
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(loneFile)));
    // An empty file name would leave only the folder's path to write to.
    EXPECT_FALSE(Vp2UaNodeSet::GenerateOpcUaXml(dir.constData(), "", &in.groups));
    EXPECT_FALSE(Vp2UaNodeSet::GenerateOpcUaXml(nullptr, "x.xml", &in.groups));
    EXPECT_FALSE(Vp2UaNodeSet::GenerateOpcUaXml(dir.constData(), nullptr, &in.groups));
    // Covers the calls that were given the real folder: none of them may leave anything in it.
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(GenerateTest, DirAndFileAreJoinedAsGiven)
{
    GroupInput in;
    // The prefix has no separator at its end, so its last part runs into the file name: "out_" and
    // "plcdata.xml" give out_plcdata.xml.
    const QByteArray prefix = (tmp.path() + QStringLiteral("/out_")).toUtf8();
    ASSERT_TRUE(Vp2UaNodeSet::GenerateOpcUaXml(prefix.constData(), "plcdata.xml", &in.groups));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("out_plcdata.xml"))));

    // UTF-8 folder names.
    const QString sub = QStringLiteral("配置");
    // The folder must be made first, as the generator does not create missing ones.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(sub));
    const QByteArray subDir = (tmp.filePath(sub) + QLatin1Char('/')).toUtf8();
    ASSERT_TRUE(Vp2UaNodeSet::GenerateOpcUaXml(subDir.constData(), "plcdata.xml", &in.groups));
    EXPECT_TRUE(QFile::exists(tmp.filePath(sub + QStringLiteral("/plcdata.xml"))));
}

TEST_F(GenerateTest, FailedWriteOrRefusedTypeLeavesOldFileAlone)
{
    GroupInput bad;
    // Type 12 is refused while the nodes are being built, before the file is opened.
    bad.var(bad.group(1, "g", 0), 10, "v", 1, 12);
    {
        // The inner block closes the file, so its content is on disk before the generator runs.
        QFile old(filePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Both halves matter: the call must fail, and the old text must still be there afterwards.
    EXPECT_FALSE(generate(bad));
    QFile old(filePath());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    // These records are valid, so the failure below can only come from the folder that does not
    // exist.
    GroupInput good;
    good.group(1, "g", 0);
    const QByteArray missing = tmp.filePath(QStringLiteral("no/such/folder/")).toUtf8();
    EXPECT_FALSE(Vp2UaNodeSet::GenerateOpcUaXml(missing.constData(), "plcdata.xml", &good.groups));
}
