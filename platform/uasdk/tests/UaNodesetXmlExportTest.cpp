/*
 * Builds small OPC UA nodesets in memory, exports one namespace of each as UANodeSet XML and
 * checks the outcome. Two tests parse the XML back with QDomDocument and compare elements, two
 * compare the whole text byte for byte, and one checks that failed exports leave no output. A
 * shared fixture supplies the two-node set, while another helper exports into a memory buffer and
 * hands back both bytes and status. ASSERT_ guards the steps that later lines depend on, and
 * EXPECT_ lets the remaining checks run on.
 */
#include <uasdk/UaNodesetXmlExport.h>

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace UaBase;

namespace {

// Namespace 0 is the standard OPC UA namespace. Its ids are expected in the XML without an "ns="
// part, for example "i=85" for the Objects folder.
UaNodeId ns0(quint32 id)
{
    return UaNodeId(id, 0);
}

// An object ns=2;i=1 under the Objects folder and a writable Int32 variable ns=2;i=2 below it,
// plus a node of another namespace that must stay out of the export.
void buildTwoNodes(Nodeset& set)
{
    // The position in this list is the namespace index: 0 is the OPC UA namespace, 1 is urn:types
    // and 2 is urn:data. The node ids below and the namespace argument of the exports rely on this
    // order.
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:types"),
                       QStringLiteral("urn:data")});
    BaseNode* obj = set.newNode(UaNodeId(1, 2), UaNodeClass::Object);
    obj->setBrowseName(UaQualifiedName("Line", 2));
    obj->setDisplayName(UaString("Line"));
    obj->setTypeDefinitionId(ns0(UaId::BaseObjectType));
    // The last argument false makes the reference inverse: the folder organizes this object. It is
    // expected back as "Organizes,false,i=85".
    obj->addReference(Reference(ns0(UaId::ObjectsFolder), ns0(UaId::Organizes), false));

    // newNode hands back a BaseNode pointer, so the cast is needed to reach the variable's own
    // setters such as setDataTypeId and setValue.
    auto* var = dynamic_cast<VariableNode*>(set.newNode(UaNodeId(2, 2), UaNodeClass::Variable));
    var->setBrowseName(UaQualifiedName("Speed", 2));
    var->setDisplayName(UaString("速度"), UaString("zh-CN"));
    // Holds characters that XML must escape and a trailing newline, so the parsed text shows
    // whether escaping and whitespace survive the round trip.
    var->setDescription(UaString("a < b & c\n"));
    var->setTypeDefinitionId(ns0(UaId::BaseDataVariableType));
    var->setDataTypeId(ns0(UaId::Int32));
    var->setValueRank(-1);
    // Read is bit 1 and write is bit 2, so the exported AccessLevel is 1 | 2 = 3.
    var->setAccessLevel(UaAccessLevel::CurrentRead | UaAccessLevel::CurrentWrite);
    UaVariant value;
    value.setInt32(-42);
    var->setValue(value);
    var->addReference(Reference(UaNodeId(1, 2), ns0(UaId::HasComponent), false));

    set.newNode(UaNodeId(7, 1), UaNodeClass::Object)->setBrowseName(UaQualifiedName("Other", 1));
}

// "type,isForward,target" of each reference of a node element.
QStringList referencesOf(const QDomElement& node)
{
    QStringList out;
    // A missing References element gives a null element whose children are null too, so the loop
    // does not run and the list stays empty. A missing IsForward attribute is read as "true".
    for (QDomElement r = node.firstChildElement("References").firstChildElement("Reference"); !r.isNull();
         r = r.nextSiblingElement("Reference"))
        out << r.attribute("ReferenceType") + "," + r.attribute("IsForward", "true") + "," + r.text();
    return out;
}

// The bytes are returned whatever the status is, so a caller can check that a failed export wrote
// nothing.
QByteArray exportToBytes(const Nodeset& set, int ns, UaStatus* status = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const UaStatus st = NodesetXmlExport::exportNs(set, buffer, ns);
    if (status)
        *status = st;
    return buffer.data();
}

} // namespace

TEST(NodesetXmlExport, TwoNodesParseBackWithIdsAndReferences)
{
    Nodeset set;
    buildTwoNodes(set);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("two.xml"));
    ASSERT_TRUE(NodesetXmlExport::exportNs(set, path, 2).isGood());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QString error;
    // The argument true turns on namespace processing; without it localName() and namespaceURI()
    // would be empty in the checks below.
    ASSERT_TRUE(doc.setContent(&file, true, &error)) << error.toStdString();
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.localName(), QStringLiteral("UANodeSet"));
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("http://opcfoundation.org/UA/2011/03/UANodeSet.xsd"));

    const QDomNodeList uris = root.firstChildElement(QStringLiteral("NamespaceUris")).elementsByTagName("Uri");
    // The URI of namespace 0 is left out, so the first Uri stands for index 1. urn:types is listed
    // although its node is not exported, which keeps urn:data at index 2.
    ASSERT_EQ(uris.size(), 2);
    EXPECT_EQ(uris.at(0).toElement().text(), QStringLiteral("urn:types"));
    EXPECT_EQ(uris.at(1).toElement().text(), QStringLiteral("urn:data"));

    QStringList aliases;
    for (QDomElement a = root.firstChildElement("Aliases").firstChildElement("Alias"); !a.isNull();
         a = a.nextSiblingElement("Alias"))
        aliases << a.attribute("Alias") + "=" + a.text();
    // Aliases cover the data type and the reference types in use, in ascending id order: 6, 35,
    // 40, 47.
    EXPECT_EQ(aliases, (QStringList{"Int32=i=6", "Organizes=i=35", "HasTypeDefinition=i=40", "HasComponent=i=47"}));

    const QDomElement obj = root.firstChildElement(QStringLiteral("UAObject"));
    EXPECT_EQ(obj.attribute("NodeId"), QStringLiteral("ns=2;i=1"));
    EXPECT_EQ(obj.attribute("BrowseName"), QStringLiteral("2:Line"));
    EXPECT_EQ(obj.firstChildElement("DisplayName").text(), QStringLiteral("Line"));
    EXPECT_TRUE(obj.nextSiblingElement("UAObject").isNull());   // ns=1;i=7 is not exported

    // The fixture adds no HasTypeDefinition reference itself; it comes from setTypeDefinitionId
    // and is expected ahead of the added ones.
    EXPECT_EQ(referencesOf(obj), (QStringList{"HasTypeDefinition,true,i=58", "Organizes,false,i=85"}));

    const QDomElement var = root.firstChildElement(QStringLiteral("UAVariable"));
    EXPECT_EQ(var.attribute("NodeId"), QStringLiteral("ns=2;i=2"));
    EXPECT_EQ(var.attribute("BrowseName"), QStringLiteral("2:Speed"));
    EXPECT_EQ(var.attribute("DataType"), QStringLiteral("Int32"));
    EXPECT_EQ(var.attribute("ValueRank"), QStringLiteral("-1"));
    EXPECT_EQ(var.attribute("AccessLevel"), QStringLiteral("3"));
    EXPECT_EQ(var.attribute("UserAccessLevel"), QStringLiteral("3"));
    EXPECT_EQ(var.firstChildElement("DisplayName").text(), QStringLiteral("速度"));
    EXPECT_EQ(var.firstChildElement("DisplayName").attribute("Locale"), QStringLiteral("zh-CN"));
    EXPECT_EQ(var.firstChildElement("Description").text(), QStringLiteral("a < b & c\n"));
    EXPECT_EQ(referencesOf(var), (QStringList{"HasTypeDefinition,true,i=63", "HasComponent,false,ns=2;i=1"}));
    // Takes the first child whatever its tag is, so the namespace and local name can be checked
    // separately from the prefix.
    const QDomElement value = var.firstChildElement("Value").firstChildElement();
    EXPECT_EQ(value.namespaceURI(), QStringLiteral("http://opcfoundation.org/UA/2008/02/Types.xsd"));
    EXPECT_EQ(value.localName(), QStringLiteral("Int32"));
    EXPECT_EQ(value.text(), QStringLiteral("-42"));
}

// Pins indentation, attribute order and the final newline, so a purely cosmetic change of the
// writer fails here. ValueRank -1 and AccessLevel 1 are not set by the test and show the defaults.
TEST(NodesetXmlExport, ExactTextOfASmallSet)
{
    Nodeset set;
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:a")});
    auto* var = dynamic_cast<VariableNode*>(set.newNode(UaNodeId(3, 1), UaNodeClass::Variable));
    var->setBrowseName(UaQualifiedName("B", 1));
    var->setDisplayName(UaString("B"));
    var->setDataTypeId(ns0(UaId::Boolean));
    UaVariant v;
    v.setBool(false);
    var->setValue(v);
    var->addReference(Reference(ns0(UaId::ObjectsFolder), ns0(UaId::Organizes), false));

    const char* expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<UANodeSet xmlns="http://opcfoundation.org/UA/2011/03/UANodeSet.xsd" xmlns:uax="http://opcfoundation.org/UA/2008/02/Types.xsd">
  <NamespaceUris>
    <Uri>urn:a</Uri>
  </NamespaceUris>
  <Aliases>
    <Alias Alias="Boolean">i=1</Alias>
    <Alias Alias="Organizes">i=35</Alias>
  </Aliases>
  <UAVariable NodeId="ns=1;i=3" BrowseName="1:B" DataType="Boolean" ValueRank="-1" AccessLevel="1" UserAccessLevel="1">
    <DisplayName>B</DisplayName>
    <References>
      <Reference ReferenceType="Organizes" IsForward="false">i=85</Reference>
    </References>
    <Value>
      <uax:Boolean>false</uax:Boolean>
    </Value>
  </UAVariable>
</UANodeSet>
)";
    UaStatus st;
    EXPECT_EQ(exportToBytes(set, 1, &st).toStdString(), expected);
    EXPECT_TRUE(st.isGood());
}

TEST(NodesetXmlExport, ModelTableFollowsTheNamespaces)
{
    Nodeset set;
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:a")});
    UaModelTableEntry model{QStringLiteral("urn:a"), QStringLiteral("1.0.0"), QStringLiteral("2024-01-01T00:00:00Z"),
                            {}};
    model.requiredModels.push_back({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("1.04"),
                                    QStringLiteral("2019-05-01T00:00:00Z"), {}});
    // An empty version and date must drop their attributes altogether, and the ampersand in the
    // URI must come out as &amp;.
    model.requiredModels.push_back({QStringLiteral("urn:b&c"), QString(), QString(), {}});
    set.addModel(model);
    // Without references or a data type, the Aliases and References elements are absent, while the
    // unset display name still yields an empty DisplayName element.
    set.newNode(UaNodeId(1, 1), UaNodeClass::Object)->setBrowseName(UaQualifiedName("O", 1));

    const char* expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<UANodeSet xmlns="http://opcfoundation.org/UA/2011/03/UANodeSet.xsd" xmlns:uax="http://opcfoundation.org/UA/2008/02/Types.xsd">
  <NamespaceUris>
    <Uri>urn:a</Uri>
  </NamespaceUris>
  <Models>
    <Model ModelUri="urn:a" Version="1.0.0" PublicationDate="2024-01-01T00:00:00Z">
      <RequiredModel ModelUri="http://opcfoundation.org/UA/" Version="1.04" PublicationDate="2019-05-01T00:00:00Z"/>
      <RequiredModel ModelUri="urn:b&amp;c"/>
    </Model>
  </Models>
  <UAObject NodeId="ns=1;i=1" BrowseName="1:O">
    <DisplayName></DisplayName>
  </UAObject>
</UANodeSet>
)";
    UaStatus st;
    EXPECT_EQ(exportToBytes(set, 1, &st).toStdString(), expected);
    EXPECT_TRUE(st.isGood());
}

TEST(NodesetXmlExport, TextsXmlCannotCarryStayReadable)
{
    Nodeset set;
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:a")});
    BaseNode* obj = set.newNode(UaNodeId(1, 1), UaNodeClass::Object);
    obj->setBrowseName(UaQualifiedName("x\x01y", 1));
    obj->setDisplayName(UaUniString(QString::fromUtf16(u"a\u0002b\xD800")));

    UaStatus st;
    const QByteArray xml = exportToBytes(set, 1, &st);
    ASSERT_TRUE(st.isGood());
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(doc.setContent(xml, true, &error)) << error.toStdString();
    const QDomElement node = doc.documentElement().firstChildElement("UAObject");
    EXPECT_EQ(node.attribute("BrowseName"), QString::fromUtf16(u"1:x\uFFFDy"));
    EXPECT_EQ(node.firstChildElement("DisplayName").text(), QString::fromUtf16(u"a\uFFFDb\uFFFD"));
}

TEST(NodesetXmlExport, FailuresWriteNothing)
{
    Nodeset set;
    buildTwoNodes(set);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    UaStatus st;
    // The set has namespaces 0 to 2, so 3 is the first index past the end; -1 tests the other
    // side.
    EXPECT_TRUE(exportToBytes(set, 3, &st).isEmpty());
    EXPECT_EQ(st.statusCode(), UaStatusCode::BadInvalidArgument);
    exportToBytes(set, -1, &st);
    EXPECT_EQ(st.statusCode(), UaStatusCode::BadInvalidArgument);

    EXPECT_EQ(NodesetXmlExport::exportNs(set, QString(), 2).statusCode(), UaStatusCode::BadInvalidArgument);
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/x.xml"));
    EXPECT_TRUE(NodesetXmlExport::exportNs(set, missingFolder, 2).isBad());
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString kept = dir.filePath(QStringLiteral("kept.xml"));
    {
        // The inner block closes the file, so "old" is on disk before the export is tried.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Index 5 is out of range, so the export must fail with the existing file's content intact.
    EXPECT_TRUE(NodesetXmlExport::exportNs(set, kept, 5).isBad());
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The listing also shows that no failed export left another file beside kept.xml.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.xml"});
}
