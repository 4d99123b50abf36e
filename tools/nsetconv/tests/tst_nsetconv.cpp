// The converter of the OPC UA compile step: a generated node set with two
// groups becomes the address-space binary; equal input gives equal bytes;
// every input it cannot read is refused with exit code 2 and no output; the
// program started as the compile step starts it.
#include "AddressSpace.h"
#include "NodeSetFile.h"

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vp::nsetconv;

namespace {

// The same folder holds the two shipped node sets and, for ProgramExitCodes, the nsetconv program
// itself.
const QString kDataDir = QStringLiteral(VP_NSETCONV_DIR);

QString shipped(const char* name)
{
    return kDataDir + QLatin1Char('/') + QLatin1String(name);
}

// Each test gets its own temporary folder with a freshly generated PLC data file, so an output
// found there was written by that test.
class Converter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // folder or data file that was not made.
        ASSERT_TRUE(tmp.isValid());
        // Two groups as the server's compile hands them over: ALARM first.
        GroupInput in;
        // The expected rows below depend on these arguments. After the name, the third number
        // decides the access level (1 gives 3, 0 gives 1), and the last two are area and address.
        // For example, Speed ends in 1, 3, 100 and comes out with access 3, area 3 and address
        // 100.
        VpGroupConfig* alarm = in.group(1, "ALARM", 0);
        in.var(alarm, 10000, "Hot", 1, 6, 1, 0, 13);
        in.var(alarm, 10001, "Level", 1, 8, 0, 1, 4);
        VpGroupConfig* motor = in.group(2, "Motor", 0);
        in.var(motor, 10002, "Speed", 2, 2, 1, 3, 100);
        in.var(motor, 10003, "Count", 2, 11, 0, 2, 8);
        // The named byte array keeps the folder's characters alive for the call below. A pointer
        // into a temporary would dangle by then.
        const QByteArray dir = (tmp.path() + QLatin1Char('/')).toUtf8();
        ASSERT_TRUE(Vp2UaNodeSet::GenerateOpcUaXml(dir.constData(), "BinTmp_7_plcdata.xml", &in.groups));
    }
    QString data() const { return tmp.filePath(QStringLiteral("BinTmp_7_plcdata.xml")); }
    QString out() const { return tmp.filePath(QStringLiteral("BinTmp_7_x2b.bin")); }
    // Builds the command line in the order the converter expects: options, output, then the
    // standard, type and data sets. convertFiles and ProgramExitCodes share it, so the in-process
    // and the real start get the same arguments.
    QStringList args(const QString& a, const QString& b, const QString& c) const
    {
        return {QStringLiteral("-i2"), QStringLiteral("-a"), QStringLiteral("-o"), out(), a, b, c};
    }
    // Runs the converter inside the test process. With err left null a caller sees the exit code
    // alone.
    int convertFiles(const QString& a, const QString& b, const QString& c, QString* err = nullptr)
    {
        return run(args(a, b, c), err);
    }
    // Truncates, so one name can be reused row after row. The QFile closes when the function
    // returns, so the content is on disk before a caller uses the path. A method that returns a
    // value cannot use ASSERT, hence EXPECT.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    QTemporaryDir tmp;
};

}  // namespace

TEST(ShippedNodeSets, ValidateAndDefineThePlcType)
{
    for (const char* name : {"Opc.Ua.NodeSet2.xml", "Tervalis.Plc.NodeSet2.xml"}) {
        const QString errors = schemaErrors(shipped(name));
        EXPECT_TRUE(errors.isEmpty()) << name << ": " << errors.toStdString();
    }
    QFile type(shipped("Tervalis.Plc.NodeSet2.xml"));
    ASSERT_TRUE(type.open(QIODevice::ReadOnly));
    const QByteArray text = type.readAll();
    // These three checks tie the shipped type file to the constants of the generator library. If
    // one side changes its URI, object type id or version alone, the test fails. Inside a NodeSet2
    // file ns=1 means the first entry of that file's own table.
    EXPECT_TRUE(text.contains(QByteArray("<Uri>") + vp::uanodeset::kPlcTypeNamespaceUri + "</Uri>"));
    EXPECT_TRUE(text.contains(QByteArray("NodeId=\"ns=1;i=") + QByteArray::number(vp::uanodeset::kPlcObjectTypeId)));
    EXPECT_TRUE(text.contains(QByteArray("Version=\"") + vp::uanodeset::kPlcTypeModelVersion + "\""));
    // The standard set holds every node the generated files refer to.
    QFile standard(shipped("Opc.Ua.NodeSet2.xml"));
    ASSERT_TRUE(standard.open(QIODevice::ReadOnly));
    const QByteArray std = standard.readAll();
    // Each id carries its closing quote, so that i=1 is not satisfied by i=10 or i=11. There is no
    // ns part because these nodes are in namespace 0.
    for (const char* id : {"i=1\"", "i=2\"", "i=3\"", "i=4\"", "i=5\"", "i=6\"", "i=7\"", "i=8\"", "i=9\"", "i=10\"",
                           "i=11\"", "i=35\"", "i=40\"", "i=47\"", "i=58\"", "i=63\"", "i=85\""})
        EXPECT_TRUE(std.contains(QByteArray("NodeId=\"") + id)) << id;
}

TEST_F(Converter, GeneratedSetBecomesTheBinary)
{
    QString err;
    ASSERT_EQ(convertFiles(shipped("Opc.Ua.NodeSet2.xml"), shipped("Tervalis.Plc.NodeSet2.xml"), data(), &err), 0)
        << err.toStdString();
    QFile file(out());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.left(4), QByteArray("VPUB"));
    AddressSpace space;
    QString why;
    ASSERT_TRUE(decode(bytes, space, &why)) << why.toStdString();
    // The position in this list is the namespace index: the standard set is 0, the type set 1 and
    // the data set 2. That is why every node below is expected with ns 2.
    EXPECT_EQ(space.namespaces, (QStringList{"http://opcfoundation.org/UA/", "http://www.tervalis.com/UA/PlcType/",
                                             "http://www.tervalis.com/UA/PlcData/"}));
    struct Row {
        quint8 cls;
        quint32 id;
        quint32 parent;
        const char* name;
        quint32 type;
        quint8 access;
        quint8 area;
        quint32 addr;
    };
    // Rows follow the binary's order, by unsigned id, so the root with id 0xFFFFFFFF comes last
    // although it is the parent of groups 1 and 2. It hangs below 85, the standard Objects folder.
    // Groups and variables have their id as browse name, not "ALARM" or "Hot". Access 3 is read
    // (1) plus write (2).
    const Row rows[] = {
        {1, 1, 0xFFFFFFFF, "1", 0, 0, 0, 0},          {1, 2, 0xFFFFFFFF, "2", 0, 0, 0, 0},
        {2, 10000, 1, "10000", 1, 3, 0, 13},           {2, 10001, 1, "10001", 10, 1, 1, 4},
        {2, 10002, 2, "10002", 6, 3, 3, 100},          {2, 10003, 2, "10003", 9, 1, 2, 8},
        {1, 0xFFFFFFFF, 85, "PLC", 0, 0, 0, 0},
    };
    // Fatal on purpose: the loop indexes space.nodes by row, so a shorter result would be read
    // past its end.
    ASSERT_EQ(space.nodes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Node& n = space.nodes[i];
        const Row& r = rows[i];
        EXPECT_EQ(n.nodeClass, r.cls) << i;
        EXPECT_EQ(n.ns, 2) << i;
        EXPECT_EQ(n.id, r.id) << i;
        EXPECT_EQ(n.parentId, r.parent) << i;
        EXPECT_EQ(n.browseName, QLatin1String(r.name)) << i;
        EXPECT_EQ(n.dataTypeId, r.type) << i;
        EXPECT_EQ(n.accessLevel, r.access) << i;
        EXPECT_EQ(n.area, r.area) << i;
        EXPECT_EQ(n.address, r.addr) << i;
    }
    // Equal input, equal bytes; one flipped byte is no binary any more.
    ASSERT_EQ(convertFiles(shipped("Opc.Ua.NodeSet2.xml"), shipped("Tervalis.Plc.NodeSet2.xml"), data()), 0);
    QFile again(out());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    QByteArray flipped = bytes;
    // Offset 10 lies in the u32 namespace count at bytes 8 to 11, after the magic, version and
    // flags. Flipping its lowest bit turns the count 3 into 65539 and also breaks the CRC.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(decode(flipped, space));
    // One byte less leaves the trailing CRC incomplete.
    EXPECT_FALSE(decode(bytes.left(bytes.size() - 1), space));
}

// Every input position, every way an input can be unreadable: exit 2, a
// reason, and no output file (also none left of an earlier run).
TEST_F(Converter, UnreadableInputsAreRefused)
{
    // The default namespace puts the elements without a prefix into NodeSet2, so the rows that use
    // this head get past the root check and are refused for what follows it.
    const QByteArray head = "<UANodeSet xmlns=\"http://opcfoundation.org/UA/2011/03/UANodeSet.xsd\">";
    // One URI makes 0 and 1 the valid indexes, which is what puts ns=2 outside the table.
    const QByteArray ns = "<NamespaceUris><Uri>urn:a</Uri></NamespaceUris>";
    struct Row {
        const char* what;
        QByteArray text;  // null: the file does not exist
    };
    // QByteArray() is null and stands for no file, while QByteArray("") is merely empty and
    // becomes a file of zero bytes. Access level 300 does not fit the binary's u8. The last row
    // gives its length, 14, because its first byte is zero and would otherwise end the string.
    const Row rows[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"not XML", QByteArray("just text")},
        {"cut", head + "<UAObject NodeId=\"ns=1;i=1\" BrowseName=\"1:x\">"},
        {"other root", QByteArray("<UANodeSetChanges xmlns=\"http://opcfoundation.org/UA/2011/03/UANodeSet.xsd\"/>")},
        {"no namespace", QByteArray("<UANodeSet/>")},
        {"other namespace", QByteArray("<UANodeSet xmlns=\"urn:other\"/>")},
        {"string id", head + ns + "<UAObject NodeId=\"ns=1;s=x\" BrowseName=\"1:x\"/></UANodeSet>"},
        {"id not a number", head + ns + "<UAObject NodeId=\"ns=1;i=x1\" BrowseName=\"1:x\"/></UANodeSet>"},
        {"namespace outside the table", head + ns + "<UAObject NodeId=\"ns=2;i=1\" BrowseName=\"2:x\"/></UANodeSet>"},
        {"node twice", head + ns + "<UAObject NodeId=\"ns=1;i=1\" BrowseName=\"1:x\"/>"
                                    "<UAVariable NodeId=\"ns=1;i=1\" BrowseName=\"1:y\"/></UANodeSet>"},
        {"no browse name", head + ns + "<UAObject NodeId=\"ns=1;i=1\"/></UANodeSet>"},
        {"empty browse name", head + ns + "<UAObject NodeId=\"ns=1;i=1\" BrowseName=\"1:\"/></UANodeSet>"},
        {"data type", head + ns + "<UAVariable NodeId=\"ns=1;i=1\" BrowseName=\"1:x\" DataType=\"Nope\"/></UANodeSet>"},
        {"access level", head + ns + "<UAVariable NodeId=\"ns=1;i=1\" BrowseName=\"1:x\" AccessLevel=\"300\"/>"
                                      "</UANodeSet>"},
        {"reference", head + ns + "<UAObject NodeId=\"ns=1;i=1\" BrowseName=\"1:x\"><References>"
                                   "<Reference ReferenceType=\"HasComponent\" IsForward=\"false\">x</Reference>"
                                   "</References></UAObject></UANodeSet>"},
        {"empty namespace", head + "<NamespaceUris><Uri></Uri></NamespaceUris></UANodeSet>"},
        {"binary", QByteArray("\x00\xff\xfe\x01<UANodeSet", 14)},
    };
    const QString good[3] = {shipped("Opc.Ua.NodeSet2.xml"), shipped("Tervalis.Plc.NodeSet2.xml"), data()};
    // Puts each of the 18 rows in each of the 3 positions, 54 conversions in all. The other two
    // inputs stay good, so a refusal is due to the bad one.
    for (int position = 0; position < 3; ++position) {
        for (const Row& r : rows) {
            QString inputs[3] = {good[0], good[1], good[2]};
            inputs[position] = r.text.isNull() ? tmp.filePath(QStringLiteral("none.xml"))
                                               : write(QStringLiteral("bad.xml"), r.text);
            // An output of an earlier run is not left behind either.
            write(QStringLiteral("BinTmp_7_x2b.bin"), "old");
            QFile::remove(out());
            QString err;
            // EXPECT lets the loop go on after a failure, and the message names the position and
            // the row.
            EXPECT_EQ(convertFiles(inputs[0], inputs[1], inputs[2], &err), 2) << position << " " << r.what;
            EXPECT_FALSE(err.isEmpty()) << position << " " << r.what;
            EXPECT_FALSE(QFile::exists(out())) << position << " " << r.what;
        }
    }
}

TEST_F(Converter, CommandLineErrors)
{
    const QString a = shipped("Opc.Ua.NodeSet2.xml");
    const QString b = shipped("Tervalis.Plc.NodeSet2.xml");
    // In order: nothing at all, one input too few, no -o, -o without its value, an unknown option,
    // -o twice, one input too many, and an output folder that does not exist. In the last row the
    // command line and inputs are good, so the refusal comes from the output.
    const QList<QStringList> rows = {
        {},
        {QStringLiteral("-o"), out(), a, b},
        {a, b, data()},
        {QStringLiteral("-o")},
        {QStringLiteral("-x"), QStringLiteral("-o"), out(), a, b, data()},
        {QStringLiteral("-o"), out(), QStringLiteral("-o"), out(), a, b, data()},
        {QStringLiteral("-o"), out(), a, b, data(), data()},
        {QStringLiteral("-o"), tmp.filePath(QStringLiteral("no/such/dir/x.bin")), a, b, data()},
    };
    for (const QStringList& r : rows) {
        QString err;
        EXPECT_EQ(run(r, &err), 2) << r.join(' ').toStdString();
        EXPECT_FALSE(err.isEmpty());
    }
    // Several rows name this output, so none of those refusals may have written it.
    EXPECT_FALSE(QFile::exists(out()));
}

// The program as the compile step starts it, from its folder.
TEST_F(Converter, ProgramExitCodes)
{
    const QString program = kDataDir + QStringLiteral("/nsetconv");
    ASSERT_TRUE(QFile::exists(program));
    QProcess p;
    p.start(program, args(shipped("Opc.Ua.NodeSet2.xml"), shipped("Tervalis.Plc.NodeSet2.xml"), data()));
    ASSERT_TRUE(p.waitForFinished(30000));
    // An exit code means something only after a normal exit, so a crash is checked for separately.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(out()));
    // Without this the output of the first run would still be there and the last check would fail
    // for the wrong reason.
    QFile::remove(out());
    p.start(program, args(shipped("Opc.Ua.NodeSet2.xml"), tmp.filePath(QStringLiteral("none.xml")), data()));
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
    EXPECT_FALSE(QFile::exists(out()));
}

// A real OPC UA stack (node-opcua, when tools/setup.sh installed it) loads
// the standard set, the PLC type set and the generated set in both orders
// and finds the root, its groups and the variables with their data types and
// access levels.
TEST_F(Converter, InteropWithNodeOpcua)
{
    // The variable overrides the default folder under the user's home.
    QString modules = qEnvironmentVariable("VP_NODE_OPCUA_DIR");
    if (modules.isEmpty())
        modules = QDir::homePath() + QStringLiteral("/.cache/vp-node-opcua/node_modules");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFile::exists(modules + QStringLiteral("/node-opcua-address-space/package.json")))
        GTEST_SKIP() << "node-opcua is not installed (tools/setup.sh installs it); the schema check stands in";
    // The names here are those given to the generator, while the binary's browse names are ids.
    // Types and access levels repeat the numbers of the binary test, for example Hot with 1 and 3.
    const QString expected = write(QStringLiteral("expected.json"),
                                   R"({"groups": {"ALARM": {"Hot": {"dataType": 1, "accessLevel": 3},
                                                            "Level": {"dataType": 10, "accessLevel": 1}},
                                                  "Motor": {"Speed": {"dataType": 6, "accessLevel": 3},
                                                            "Count": {"dataType": 9, "accessLevel": 1}}}})");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the script's require() find modules that are not installed beside it. It is added to a
    // copy of the system environment, so node keeps the rest, and must be set before the start.
    env.insert(QStringLiteral("NODE_PATH"), modules);
    p.setProcessEnvironment(env);
    p.start(node, {QStringLiteral(VP_TEST_SOURCE_DIR "/interop/check_nodesets.js"), shipped("Tervalis.Plc.NodeSet2.xml"),
                   data(), expected});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Reading empties the process's buffers, so both streams are kept once for all the messages
    // below.
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // The exit code alone would not show that both load orders ran, so the script's line for each
    // is looked for too.
    EXPECT_TRUE(out.contains("type set first: ok")) << out.toStdString();
    EXPECT_TRUE(out.contains("data set first: ok")) << out.toStdString();
}
