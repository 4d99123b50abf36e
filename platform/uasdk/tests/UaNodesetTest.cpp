/*
 * Checks the Nodeset and the string, status and platform layer helpers around it. The browse tests
 * share a fixture that builds a small graph in which some references are held by the folder and
 * others just by its children, so browsing has to combine both sides. From that graph follow the
 * expected counts: five references in all, four forward and one inverse. The remaining tests build
 * what they need themselves and cover node creation, attribute access and error codes.
 */
#include <uasdk/UaNodeset.h>
#include <uasdk/UaPlatformLayer.h>

#include <gtest/gtest.h>

using namespace UaBase;

namespace {

UaNodeId ns0(quint32 id)
{
    return UaNodeId(id, 0);
}

// Folder object ns=1;i=1 under the Objects folder, with two variables and one object below it.
class BrowseTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp() at once, and GoogleTest then skips the test body, so the
    // tests can rely on the graph being complete.
    void SetUp() override
    {
        // Comes before the first newNode(), because a node whose namespace index is not in the
        // table is refused. Two entries make index 1 valid.
        set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:test")});
        BaseNode* folder = set.newNode(folderId, UaNodeClass::Object);
        ASSERT_NE(folder, nullptr);
        folder->setBrowseName(UaQualifiedName("Folder", 1));
        folder->setTypeDefinitionId(ns0(UaId::FolderType));
        // Inverse reference to a node that is not created here: the target need not exist in the
        // set to be listed when browsing.
        folder->addReference(Reference(ns0(UaId::ObjectsFolder), ns0(UaId::Organizes), false));
        // The two variables record their parent just on their own side. The folder's forward
        // HasComponent references to them must be derived from these inverse ones.
        for (quint32 id : {2u, 3u}) {
            BaseNode* var = set.newNode(UaNodeId(id, 1), UaNodeClass::Variable);
            ASSERT_NE(var, nullptr);
            var->setBrowseName(UaQualifiedName(UaString(QString::number(id)), 1));
            var->setDisplayName(UaString(QStringLiteral("v%1").arg(id)));
            var->setTypeDefinitionId(ns0(UaId::BaseDataVariableType));
            var->addReference(Reference(folderId, ns0(UaId::HasComponent), false));
        }
        BaseNode* obj = set.newNode(UaNodeId(4, 1), UaNodeClass::Object);
        ASSERT_NE(obj, nullptr);
        // Held on the folder's side this time: browsing must not list it twice.
        set.getNode(folderId)->addReference(Reference(UaNodeId(4, 1), ns0(UaId::Organizes), true));
        obj->addReference(Reference(folderId, ns0(UaId::Organizes), false));
    }

    // Browses from the folder and returns the target ids in the order delivered. It uses EXPECT
    // because the ASSERT macros work only in functions returning void. A subtypes value of 0
    // matches the reference type exactly, and a classMask of 0 lets every node class through.
    std::vector<QString> browseTargets(UaBrowseDirection dir, const UaNodeId& refType, quint8 subtypes,
                                       quint32 classMask = 0)
    {
        UaByteString cp;
        UaReferenceDescriptions refs;
        // The 0 before cp sets no limit on the number of references, so the result must arrive in
        // one piece and leave no continuation point.
        const UaStatus st = set.browse(folderId, dir, refType, subtypes, classMask, UaBrowseResultMask::All, 0, cp,
                                       refs);
        EXPECT_TRUE(st.isGood()) << st.toString().toStdString();
        EXPECT_TRUE(cp.isEmpty());
        std::vector<QString> out;
        for (const auto& r : refs)
            out.push_back(r.nodeId.toXmlString());
        return out;
    }

    Nodeset set;
    const UaNodeId folderId{1, 1};
};

} // namespace

// Two GBK bytes make one character here, so six bytes become three UTF-16 units. Index 3 is
// therefore the terminator that toUtf16() has to supply. A null pointer must give an empty string.
TEST(UaString, Local8BitIsGbk)
{
    // "中文名" in GBK.
    const UaString s = UaString::fromLocal8Bit("\xD6\xD0\xCE\xC4\xC3\xFB");
    EXPECT_EQ(s.toQString(), QStringLiteral("中文名"));
    EXPECT_STREQ(s.toUtf8(), "中文名");
    const UaUniString u(s.toUtf8());
    ASSERT_EQ(u.length(), 3);
    EXPECT_EQ(u.toUtf16()[0], u'中');
    EXPECT_EQ(u.toUtf16()[3], u'\0');
    EXPECT_TRUE(UaString::fromLocal8Bit(nullptr).isEmpty());
}

// The top two bits decide: 00 is good, 01 uncertain, 10 bad. 0x3FFFFFFF is the largest good code
// and 0x40000000 the smallest uncertain one, so the pair tests the exact boundary. 0x80340000
// begins with binary 10 and is bad.
TEST(UaStatus, SeverityFollowsTheTopBits)
{
    EXPECT_TRUE(UaStatus(0).isGood());
    EXPECT_TRUE(UaStatus(0x3FFFFFFF).isGood());
    EXPECT_TRUE(UaStatus(0x40000000).isUncertain());
    EXPECT_FALSE(UaStatus(0x40000000).isGood());
    EXPECT_TRUE(UaStatus(UaStatusCode::BadNodeIdUnknown).isBad());
    EXPECT_EQ(UaStatus(UaStatusCode::BadNodeIdUnknown).toString(), QStringLiteral("0x80340000"));
}

TEST(UaPlatformLayer, InitAndCleanupPair)
{
    // Compared relative to the starting count, since the layer may already have been initialised
    // elsewhere in the process.
    const int before = UaPlatformLayer::initCount();
    EXPECT_EQ(UaPlatformLayer::init(), 0);
    EXPECT_EQ(UaPlatformLayer::initCount(), before + 1);
    UaPlatformLayer::cleanup();
    EXPECT_EQ(UaPlatformLayer::initCount(), before);
}

TEST(UaNodeset, NewNodeRefusesWhatCannotBeCreated)
{
    Nodeset set;
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:a")});
    ASSERT_NE(set.newNode(UaNodeId(5, 1), UaNodeClass::Object), nullptr);

    // Each case has one reason to be refused. The last two use the free id 6, so that the node
    // class alone can be the cause.
    struct Case
    {
        const char* what;
        UaNodeId id;
        UaNodeClass nodeClass;
    } cases[] = {
        {"id taken, same class", UaNodeId(5, 1), UaNodeClass::Object},
        {"id taken, other class", UaNodeId(5, 1), UaNodeClass::Variable},
        {"namespace not in the table", UaNodeId(5, 2), UaNodeClass::Object},
        {"null id", UaNodeId(), UaNodeClass::Object},
        {"method", UaNodeId(6, 1), UaNodeClass::Method},
        {"unspecified", UaNodeId(6, 1), UaNodeClass::Unspecified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.newNode(c.id, c.nodeClass), nullptr) << c.what;
    // Still just the node made at the start: a refused call must leave nothing behind.
    EXPECT_EQ(set.nodeCount(), 1);

    BaseNode* var = set.newNode(UaNodeId(1, 1), UaNodeClass::Variable);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->nodeClass(), UaNodeClass::Variable);
    // Node 1 was created after node 5, so creation order would put it second; finding it first
    // shows that the list is sorted.
    ASSERT_EQ(set.nodes(1).size(), 2u);
    EXPECT_EQ(set.nodes(1)[0], var);   // ascending ids
    EXPECT_TRUE(set.nodes(0).empty());
}

TEST_F(BrowseTest, DirectionsReferenceTypesAndClasses)
{
    using V = std::vector<QString>;
    // References held by the folder come first, beginning with its type definition i=61, followed
    // by those derived from the children. Node 4 is recorded on both sides yet appears once.
    EXPECT_EQ(browseTargets(UaBrowseDirection::Forward, UaNodeId(), 0),
              (V{"i=61", "ns=1;i=4", "ns=1;i=2", "ns=1;i=3"}));
    EXPECT_EQ(browseTargets(UaBrowseDirection::Inverse, UaNodeId(), 0), (V{"i=85"}));
    EXPECT_EQ(browseTargets(UaBrowseDirection::Both, UaNodeId(), 0).size(), 5u);
    EXPECT_EQ(browseTargets(UaBrowseDirection::Forward, ns0(UaId::HasComponent), 0), (V{"ns=1;i=2", "ns=1;i=3"}));
    // No reference has exactly the type HierarchicalReferences, so nothing matches until subtypes
    // are included. Then Organizes and HasComponent count, while the type definition stays out
    // because HasTypeDefinition is not hierarchical.
    EXPECT_EQ(browseTargets(UaBrowseDirection::Forward, ns0(UaId::HierarchicalReferences), 0), V{});
    EXPECT_EQ(browseTargets(UaBrowseDirection::Forward, ns0(UaId::HierarchicalReferences), 1),
              (V{"ns=1;i=4", "ns=1;i=2", "ns=1;i=3"}));
    // The mask filters by the class of the target, which removes both variables and the type
    // definition.
    EXPECT_EQ(browseTargets(UaBrowseDirection::Forward, UaNodeId(), 0, static_cast<quint32>(UaNodeClass::Object)),
              (V{"ns=1;i=4"}));
}

TEST_F(BrowseTest, DescriptionsFollowTheResultMask)
{
    UaByteString cp;
    UaReferenceDescriptions refs;
    ASSERT_TRUE(set.browse(folderId, UaBrowseDirection::Forward, ns0(UaId::HasComponent), 0, 0,
                           UaBrowseResultMask::All, 0, cp, refs)
                    .isGood());
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].referenceTypeId, ns0(UaId::HasComponent));
    EXPECT_TRUE(refs[0].isForward);
    EXPECT_EQ(refs[0].nodeClass, UaNodeClass::Variable);
    // The text form is namespace index, colon, name: index 1 and the name "2" given in SetUp().
    EXPECT_EQ(refs[0].browseName.toXmlString(), QStringLiteral("1:2"));
    EXPECT_EQ(refs[0].displayName.text, QStringLiteral("v2"));
    EXPECT_EQ(refs[0].typeDefinition, ns0(UaId::BaseDataVariableType));

    // The same refs is passed again. Its size must stay 2 rather than grow to 4, and fields
    // outside the mask must be back at their defaults instead of keeping values from the first
    // call.
    ASSERT_TRUE(set.browse(folderId, UaBrowseDirection::Forward, ns0(UaId::HasComponent), 0, 0,
                           UaBrowseResultMask::BrowseName, 0, cp, refs)
                    .isGood());
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_TRUE(refs[0].referenceTypeId.isNull());
    EXPECT_EQ(refs[0].nodeClass, UaNodeClass::Unspecified);
    EXPECT_TRUE(refs[0].displayName.text.isEmpty());
    EXPECT_EQ(refs[0].browseName.toXmlString(), QStringLiteral("1:2"));
}

// Five references with a limit of 2 arrive as 2, 2 and 1. browseNext() takes no limit, so the page
// size has to be remembered with the continuation point. The point is both input and output: each
// call replaces it, and an empty one marks the end.
TEST_F(BrowseTest, ContinuationPointsHandOutTheRest)
{
    UaByteString cp;
    UaReferenceDescriptions refs;
    ASSERT_TRUE(set.browse(folderId, UaBrowseDirection::Both, UaNodeId(), 0, 0, UaBrowseResultMask::All, 2, cp, refs)
                    .isGood());
    EXPECT_EQ(refs.size(), 2u);
    ASSERT_FALSE(cp.isEmpty());
    ASSERT_TRUE(set.browseNext(false, cp, refs).isGood());
    EXPECT_EQ(refs.size(), 2u);
    ASSERT_FALSE(cp.isEmpty());
    // Copied because the next call overwrites cp, and the old value is needed to show that it has
    // expired.
    const UaByteString last = cp;
    ASSERT_TRUE(set.browseNext(false, cp, refs).isGood());
    EXPECT_EQ(refs.size(), 1u);
    EXPECT_TRUE(cp.isEmpty());
    // Used up: the same point is no longer known.
    UaByteString stale = last;
    EXPECT_EQ(set.browseNext(false, stale, refs).statusCode(), UaStatusCode::BadContinuationPointInvalid);

    // A limit of 1 leaves four references outstanding, so there is a point to release. Releasing
    // returns no references and makes the saved copy invalid.
    ASSERT_TRUE(set.browse(folderId, UaBrowseDirection::Both, UaNodeId(), 0, 0, UaBrowseResultMask::All, 1, cp, refs)
                    .isGood());
    UaByteString released = cp;
    EXPECT_TRUE(set.browseNext(true, cp, refs).isGood());
    EXPECT_TRUE(refs.empty());
    EXPECT_EQ(set.browseNext(false, released, refs).statusCode(), UaStatusCode::BadContinuationPointInvalid);
}

// Each request has one defect and is otherwise valid, so the status code can be tied to it: an
// unknown start node, a reference type id that names no node, and a direction outside the
// enumeration.
TEST_F(BrowseTest, BadRequests)
{
    UaByteString cp;
    UaReferenceDescriptions refs;
    EXPECT_EQ(set.browse(UaNodeId(99, 1), UaBrowseDirection::Both, UaNodeId(), 0, 0, 0, 0, cp, refs).statusCode(),
              UaStatusCode::BadNodeIdUnknown);
    EXPECT_EQ(set.browse(folderId, UaBrowseDirection::Both, UaNodeId(7, 1), 0, 0, 0, 0, cp, refs).statusCode(),
              UaStatusCode::BadReferenceTypeIdInvalid);
    EXPECT_EQ(set.browse(folderId, static_cast<UaBrowseDirection>(3), UaNodeId(), 0, 0, 0, 0, cp, refs).statusCode(),
              UaStatusCode::BadBrowseDirectionInvalid);
}

TEST(UaNodeset, ReadAndWriteAttributes)
{
    Nodeset set;
    set.setNamespaces({QStringLiteral("http://opcfoundation.org/UA/"), QStringLiteral("urn:a")});
    // Cast to VariableNode to reach the setters for data type, value and access level.
    auto* var = dynamic_cast<VariableNode*>(set.newNode(UaNodeId(1, 1), UaNodeClass::Variable));
    auto* obj = set.newNode(UaNodeId(2, 1), UaNodeClass::Object);
    ASSERT_NE(var, nullptr);
    ASSERT_NE(obj, nullptr);
    var->setDataTypeId(ns0(UaId::Int16));
    UaVariant zero;
    zero.setInt16(0);
    var->setValue(zero);
    var->setDisplayName(UaString("x"), UaString("en"));

    UaVariant v;
    ASSERT_TRUE(set.read(var->nodeId(), UaAttributeId::DisplayName, v).isGood());
    ASSERT_NE(v.get<UaLocalizedText>(), nullptr);
    // The aggregate takes locale first and text second, the reverse of the arguments to
    // setDisplayName() above.
    EXPECT_EQ(*v.get<UaLocalizedText>(), (UaLocalizedText{"en", "x"}));
    ASSERT_TRUE(set.read(var->nodeId(), UaAttributeId::DataType, v).isGood());
    EXPECT_EQ(*v.get<UaNodeId>(), ns0(UaId::Int16));
    ASSERT_TRUE(set.read(var->nodeId(), UaAttributeId::AccessLevel, v).isGood());
    EXPECT_EQ(*v.get<quint8>(), UaAccessLevel::CurrentRead);
    // The object exists but has no Value attribute, which must be told apart from the unknown node
    // in the next check.
    EXPECT_EQ(set.read(obj->nodeId(), UaAttributeId::Value, v).statusCode(), UaStatusCode::BadAttributeIdInvalid);
    EXPECT_EQ(set.read(UaNodeId(9, 1), UaAttributeId::NodeId, v).statusCode(), UaStatusCode::BadNodeIdUnknown);

    UaVariant seven;
    seven.setInt16(7);
    // The value has the right type, so the refusal can come just from the access level, which is
    // still the read-only default.
    EXPECT_EQ(set.write(var->nodeId(), UaAttributeId::Value, seven).statusCode(), UaStatusCode::BadNotWritable);
    var->setAccessLevel(UaAccessLevel::CurrentRead | UaAccessLevel::CurrentWrite);
    UaVariant wrongType;
    wrongType.setInt32(7);
    // The number 7 would fit into an Int16, but the variant's type has to match the variable's
    // data type; no conversion takes place.
    EXPECT_EQ(set.write(var->nodeId(), UaAttributeId::Value, wrongType).statusCode(), UaStatusCode::BadTypeMismatch);
    EXPECT_TRUE(set.write(var->nodeId(), UaAttributeId::Value, seven).isGood());
    ASSERT_TRUE(set.read(var->nodeId(), UaAttributeId::Value, v).isGood());
    EXPECT_EQ(v, seven);
    // The write bit in the access level covers the value alone, so DisplayName stays read-only
    // even now.
    EXPECT_EQ(set.write(var->nodeId(), UaAttributeId::DisplayName, seven).statusCode(), UaStatusCode::BadNotWritable);
}
