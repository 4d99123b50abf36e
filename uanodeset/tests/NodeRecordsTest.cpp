/*
 * These tests pin down the group and variable records, the manager that collects them, the JSON
 * text of a PLC parameter and the browse call of the node set. The record tests come first because
 * the manager's table relies on the same rules for ids, names and parents. Each test builds its
 * own objects, so no records pass from one test to another. The platform layer's count is the
 * exception: it is read through a static call and therefore compared with its value before the
 * test.
 */
#include <vp2uanodeset/Vp2UaNodeSet.h>
#include <vp2uanodeset/VpNodeConfigureManager.h>
#include <vp2uanodeset/VpNodeset.h>
#include <vp2uanodeset/VpPlcParameter.h>

#include <uasdk/UaPlatformLayer.h>

#include <gtest/gtest.h>

namespace {

// Fixes area 1, Int32 and address 4, so that a test varies only the id, the parent and the name.
VpVariableConfig variable(unsigned id, unsigned parent, const char* name = "v")
{
    return VpVariableConfig(id, name, parent, true, VpVariableConfig::PlcArea(1), VpVariableConfig::Int32, 4);
}

} // namespace

// A parent given as 0 reads back as 0xFFFFFFFF, while 5 reads back as 5. Code that compares
// parentId() with 0 would therefore miss the records under the root.
TEST(NodeRecords, ParentZeroMeansTheRoot)
{
    EXPECT_EQ(VpDataGroupConfig(1, "g", 0).parentId(), 0xFFFFFFFFu);
    EXPECT_EQ(VpDataGroupConfig(1, "g", 5).parentId(), 5u);
    EXPECT_EQ(variable(1, 0).parentId(), 0xFFFFFFFFu);
    EXPECT_EQ(variable(1, 5).parentId(), 5u);
    EXPECT_FALSE(VpDataGroupConfig(1, "g", 0).isVariable());
    EXPECT_TRUE(variable(1, 5).isVariable());
}

// Both ends of the id range are reserved: 0 and 0xFFFFFFFF are refused, and 0xFFFFFFFE is the
// highest id accepted. An empty name makes either kind of record invalid.
TEST(NodeRecords, Validity)
{
    EXPECT_TRUE(VpDataGroupConfig(1, "g", 0).isValid());
    EXPECT_TRUE(VpDataGroupConfig(0xFFFFFFFE, "g", 0).isValid());
    EXPECT_FALSE(VpDataGroupConfig(0, "g", 0).isValid());
    EXPECT_FALSE(VpDataGroupConfig(0xFFFFFFFF, "g", 0).isValid());
    EXPECT_FALSE(VpDataGroupConfig(1, "", 0).isValid());
    EXPECT_FALSE(variable(1, 5, "").isValid());
    EXPECT_FALSE(variable(0xFFFFFFFF, 5).isValid());
}

TEST(NodeRecords, CopiesKeepEveryField)
{
    // The area 0x1FF needs nine bits, so a copy that narrowed it to one byte would show up as
    // 0xFF.
    const VpVariableConfig a(7, "name", 3, true, VpVariableConfig::PlcArea(0x1FF), VpVariableConfig::MarkedBoolean,
                             99);
    VpVariableConfig b = variable(1, 1);
    // The const reference gives both pointers in the loop's braced list the same type; &b beside
    // &c would not deduce.
    const VpVariableConfig& assigned = b;
    b = a;
    const VpVariableConfig c(a);
    for (const VpVariableConfig* v : {&assigned, &c}) {
        EXPECT_EQ(v->id(), 7u);
        EXPECT_EQ(v->name(), "name");
        EXPECT_EQ(v->parentId(), 3u);
        EXPECT_TRUE(v->writable());
        EXPECT_EQ(v->area(), 0x1FFu);
        EXPECT_EQ(v->type(), VpVariableConfig::MarkedBoolean);
        EXPECT_EQ(v->addr(), 99u);
    }
}

TEST(NodeConfigureManager, AddingFollowsTheRules)
{
    // The rows run in order on one manager, so each depends on those accepted before it. Group 4
    // is accepted only because group 1 is already there, and variable 14 only because group 4 is.
    // Moving a row can change its expected result.
    VpNodeConfigureManager m;
    struct Step
    {
        const char* what;
        bool isGroup;
        unsigned id;
        unsigned parent;
        const char* name;
        bool accepted;
    } steps[] = {
        {"group under the root", true, 1, 0, "g1", true},
        {"same group id again", true, 1, 0, "again", false},
        {"variable with a group's id", false, 1, 1, "v", false},
        {"group whose parent is not there yet", true, 2, 3, "g2", false},
        {"variable in group 1", false, 10, 1, "v10", true},
        {"same variable id again", false, 10, 1, "v", false},
        {"group under a variable", true, 3, 10, "g3", false},
        {"variable under a variable", false, 11, 10, "v", false},
        {"variable under the root", false, 12, 0, "v", false},
        {"variable under an unknown id", false, 13, 77, "v", false},
        {"nested group", true, 4, 1, "g4", true},
        {"variable in the nested group", false, 14, 4, "v14", true},
        {"group with id 0", true, 0, 0, "g", false},
        {"variable with id 0xFFFFFFFF", false, 0xFFFFFFFF, 1, "v", false},
        {"group without a name", true, 5, 0, "", false},
    };
    for (const Step& s : steps) {
        const bool result = s.isGroup ? m.addDataGroup(VpDataGroupConfig(s.id, s.name, s.parent))
                                      : m.addVariable(variable(s.id, s.parent, s.name));
        EXPECT_EQ(result, s.accepted) << s.what;
    }
    // The accepted ids are 1, 10, 4 and 14; a refused row must not add to the count.
    EXPECT_EQ(m.count(), 4u);
    ASSERT_NE(m.find(1), nullptr);
    EXPECT_EQ(m.find(1)->name(), "g1");     // the first record with an id stays
    EXPECT_TRUE(m.find(14)->isVariable());
    m.clear();
    EXPECT_EQ(m.count(), 0u);
    // Id 1 was taken before clear(), so accepting it again shows that the ids were forgotten too.
    EXPECT_TRUE(m.addDataGroup(VpDataGroupConfig(1, "g1", 0)));
}

TEST(NodeConfigureManager, InitializeAndFinalizePair)
{
    const int before = UaPlatformLayer::initCount();
    VpNodeConfigureManager::initialize();
    EXPECT_EQ(UaPlatformLayer::initCount(), before + 1);
    VpNodeConfigureManager::finalize();
    EXPECT_EQ(UaPlatformLayer::initCount(), before);
}

TEST(PlcParameter, StyledJsonText)
{
    // The type is written for 7 but left out for 6 and 0. The address 0xFFFFFFFF must print as
    // 4294967295, which a signed 32-bit conversion would turn into -1.
    EXPECT_EQ(VpPlcParameter(7, 1, 16).toStyledString(), "{\n\t\"addr\" : 16,\n\t\"area\" : 1,\n\t\"type\" : 7\n}\n");
    EXPECT_EQ(VpPlcParameter(6, 1, 16).toStyledString(), "{\n\t\"addr\" : 16,\n\t\"area\" : 1\n}\n");
    EXPECT_EQ(VpPlcParameter(0, 255, 0xFFFFFFFF).toStyledString(),
              "{\n\t\"addr\" : 4294967295,\n\t\"area\" : 255\n}\n");
}

TEST(VpNodesetBrowse, StandardNodesAreNotBrowsedHere)
{
    VpNodeset set;
    set.setNamespaces({vp::uanodeset::kStandardNamespaceUri, vp::uanodeset::kPlcTypeNamespaceUri,
                       vp::uanodeset::kPlcDataNamespaceUri});
    UaBase::BaseNode* root = set.newNode(UaNodeId(1, 2), UaNodeClass::Object);
    ASSERT_NE(root, nullptr);
    // The last argument makes the reference inverse, which the isForward check below reads back.
    root->addReference(UaBase::Reference(UaNodeId(UaId::ObjectsFolder, 0), UaNodeId(UaId::Organizes, 0), false));

    // Namespace 0: Good, and what the caller passed stays as it was.
    UaByteString cp("keep");
    // Both outputs start with recognisable content, since empty ones could not show whether the
    // call left them alone or cleared them.
    UaReferenceDescriptions refs(1);
    refs[0].nodeId = UaNodeId(5, 5);
    EXPECT_TRUE(set.browse(UaNodeId(UaId::ObjectsFolder, 0), UaBrowseDirection::Both, UaNodeId(), 0, 0,
                           UaBrowseResultMask::All, 0, cp, refs)
                    .isGood());
    EXPECT_EQ(cp, UaByteString("keep"));
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].nodeId, UaNodeId(5, 5));

    // Other namespaces: the node set's own browse.
    ASSERT_TRUE(set.browse(UaNodeId(1, 2), UaBrowseDirection::Both, UaNodeId(), 0, 0, UaBrowseResultMask::All, 0, cp,
                           refs)
                    .isGood());
    // The list still held the entry for node 5 before this call, so a size of 1 means it was
    // replaced and not appended to.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].nodeId, UaNodeId(UaId::ObjectsFolder, 0));
    EXPECT_FALSE(refs[0].isForward);
    EXPECT_TRUE(cp.isEmpty());
    EXPECT_EQ(set.browse(UaNodeId(9, 2), UaBrowseDirection::Both, UaNodeId(), 0, 0, 0, 0, cp, refs).statusCode(),
              UaStatusCode::BadNodeIdUnknown);
}
