/*
 * Builds small trees with the static helpers of CIECPOU and checks them in three ways: by their
 * links, by the text DumpTree gives, and by computing their value with the fixture's eval. Nodes
 * come from one process-wide arena and are not freed one by one, so node pointers are valid only
 * until the next reset. The fixture resets the arena and the memory failure flag around each test,
 * which keeps the tests independent of their order.
 */
#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "TestPrint.h"

#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace {

class XcgTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets are needed: the arena and the failure flag are static state, and a test that
        // exhausts the arena leaves both changed.
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
    }
    void TearDown() override
    {
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
    }

    static tagXcgTreeNode* node(quint8 k, qint8 v = 0) { return CIECPOU::NewXcgTreeNode(k, v); }
    static tagXcgTreeNode* realConst(float f)
    {
        quint32 bits = 0;
        // The node carries the bit pattern of the float, not its numeric value; eval reverses this
        // with the same copy.
        std::memcpy(&bits, &f, 4);
        tagXcgTreeNode* c = node(kind::Const, vt::Real32);
        c->value = bits;
        return c;
    }
    static tagXcgTreeNode* intConst(qint8 type, qint64 v)
    {
        tagXcgTreeNode* c = node(kind::Const, type);
        // Casting through the unsigned type of the same width keeps the upper bits of value zero.
        // For Int16, -5 becomes 0xFFFB; for Int32, -2 becomes 0xFFFFFFFE.
        c->value = type == vt::Int16 ? quint16(v) : type == vt::Int32 ? quint32(v) : quint64(v);
        return c;
    }

    // Evaluates the small value trees these primitives build.
    static double eval(const tagXcgTreeNode* n)
    {
        switch (n->kind) {
        case kind::Const:
            switch (n->valueType) {
            case vt::Real32: {
                float f;
                const quint32 bits = quint32(n->value);
                std::memcpy(&f, &bits, 4);
                return f;
            }
            case vt::Real64: {
                double d;
                std::memcpy(&d, &n->value, 8);
                return d;
            }
            // Narrowing to the signed type brings the sign back: 0xFFFB reads as -5.
            case vt::Int16: return qint16(n->value);
            case vt::Int32: return qint32(n->value);
            default: return double(n->value);
            }
        case kind::Lt: return eval(n->child[0]) < eval(n->child[1]);
        case kind::Gt: return eval(n->child[0]) > eval(n->child[1]);
        case kind::Eq: return eval(n->child[0]) == eval(n->child[1]);
        case kind::LogicAnd: return eval(n->child[0]) != 0 && eval(n->child[1]) != 0;
        case kind::Negate: return -eval(n->child[0]);
        // Operand order is condition, value when true, value when false; only the chosen branch is
        // evaluated.
        case kind::Select: return eval(n->child[0]) != 0 ? eval(n->child[1]) : eval(n->child[2]);
        // ADD_FAILURE marks the test as failed and lets it go on. The fatal ASSERT macros return
        // without a value, so they cannot be used in a function returning double.
        default: ADD_FAILURE() << "kind " << int(n->kind); return 0;
        }
    }
};

TEST_F(XcgTree, NewNodeIsCleared)
{
    tagXcgTreeNode* n = node(kind::Assign, vt::Int32);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, kind::Assign);
    EXPECT_EQ(n->valueType, vt::Int32);
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->child[0], nullptr);
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(n->partner, nullptr);
    EXPECT_EQ(n->value, 0u);
}

TEST_F(XcgTree, AFourthOperandIsRefused)
{
    tagXcgTreeNode* select = node(kind::Select, vt::Int32);
    tagXcgTreeNode* ops[3] = {node(kind::Const, 8), intConst(vt::Int32, 1), intConst(vt::Int32, 2)};
    // Position 0 appends the operand at the next free child slot, so the order of the calls
    // decides the order of the operands.
    for (tagXcgTreeNode* op : ops)
        ASSERT_TRUE(CIECPOU::AddNodeToTree(select, op, 0));
    tagXcgTreeNode* extra = intConst(vt::Int32, 3);
    // All three child slots are taken by now. A refusal must leave both sides as they were: the
    // extra node keeps a null parent and the operands stay in place.
    EXPECT_FALSE(CIECPOU::AddNodeToTree(select, extra, 1));
    EXPECT_EQ(extra->parent, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(select->child[i], ops[i]);
        EXPECT_EQ(ops[i]->parent, select);
    }
    EXPECT_FALSE(CIECPOU::AddNodeToTree(select, nullptr, 0));
}

TEST_F(XcgTree, ChainInsertionKeepsBothDirections)
{
    tagXcgTreeNode* a = node(kind::Empty);
    tagXcgTreeNode* b = node(kind::Empty);
    tagXcgTreeNode* c = node(kind::Exit);
    // Position 2 links the second node as the statement after the first.
    ASSERT_TRUE(CIECPOU::AddNodeToTree(a, b, 2));
    ASSERT_TRUE(CIECPOU::AddNodeToTree(b, c, 2));
    tagXcgTreeNode* x = node(kind::Return);
    // Since b already has a successor, x goes between b and c, which gives a, b, x, c. Four links
    // change, so the chain is walked in both directions below.
    ASSERT_TRUE(CIECPOU::AddNodeToTree(b, x, 2));
    const tagXcgTreeNode* forward[] = {a, b, x, c};
    const tagXcgTreeNode* n = a;
    for (const tagXcgTreeNode* expected : forward) {
        ASSERT_EQ(n, expected);
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
    const tagXcgTreeNode* backward[] = {c, x, b, a};
    n = c;
    for (const tagXcgTreeNode* expected : backward) {
        ASSERT_EQ(n, expected);
        n = n->prev;
    }
    EXPECT_EQ(n, nullptr);
    // The dump writes one statement per line as kind/value type, here with value type 0
    // throughout.
    EXPECT_EQ(vp::xcg::DumpTree(a), QStringLiteral("Empty/0\nEmpty/0\nReturn/0\nExit/0"));
}

TEST_F(XcgTree, StatementCopyIsDeepAndRelinksPartners)
{
    // label: ; IF c THEN jump label ; "abc" data ; then a jump to a label outside.
    tagXcgTreeNode* outside = node(kind::Empty);
    tagXcgTreeNode* label = node(kind::Empty);
    tagXcgTreeNode* cond = node(kind::LogicNot, vt::Bool);
    CIECPOU::AddNodeToTree(cond, node(kind::Const, vt::Bool), 0);
    tagXcgTreeNode* ifNode = CIECPOU::CreateIFNode(cond);
    tagXcgTreeNode* jump = node(kind::Jump);
    // A jump refers to its target through partner, which is neither a child nor a next link, so a
    // copy has to treat it separately.
    jump->partner = label;
    CIECPOU::AddNodeToTree(ifNode, jump, 0);
    tagXcgTreeNode* data = CIECPOU::CreateXCGDataNode(DT_STRING, QStringLiteral("abc"));
    tagXcgTreeNode* assign = node(kind::Assign, vt::Address);
    CIECPOU::AddNodeToTree(assign, node(kind::Const, vt::Address), 0);
    CIECPOU::AddNodeToTree(assign, data, 0);
    tagXcgTreeNode* far = node(kind::Jump);
    far->partner = outside;
    CIECPOU::AddNodeToTree(label, ifNode, 2);
    CIECPOU::AddNodeToTree(ifNode, assign, 2);
    CIECPOU::AddNodeToTree(assign, far, 2);

    // Copying from the first statement takes in the whole chain after it. Partners within the
    // chain are redirected to their copies; a partner outside it stays as it is.
    tagXcgTreeNode* copy = CIECPOU::GetTreeNodeCopy(label);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(vp::xcg::DumpTree(copy), vp::xcg::DumpTree(label));
    EXPECT_NE(copy, label);
    tagXcgTreeNode* ifCopy = copy->next;
    ASSERT_NE(ifCopy, nullptr);
    EXPECT_EQ(ifCopy->prev, copy);
    EXPECT_NE(ifCopy->child[0], cond);
    EXPECT_EQ(ifCopy->child[0]->parent, ifCopy);
    // The condition is child 0 of the IF node, so the jump added afterwards is child 1.
    EXPECT_EQ(ifCopy->child[1]->partner, copy);  // the copied jump targets the copied label
    tagXcgTreeNode* assignCopy = ifCopy->next;
    // The data node's value is equal in both trees, so they share one block; writing to its bytes
    // through one tree would show in the other.
    EXPECT_EQ(assignCopy->child[1]->value, data->value);  // the data block comes along
    EXPECT_EQ(assignCopy->next->partner, outside);
    EXPECT_EQ(label->next, ifNode);  // the original is untouched
    EXPECT_EQ(jump->partner, label);
    EXPECT_EQ(CIECPOU::GetTreeNodeCopy(nullptr), nullptr);
}

TEST_F(XcgTree, ValueCopyIsDeep)
{
    tagXcgTreeNode* add = node(kind::Add, vt::Int32);
    CIECPOU::AddNodeToTree(add, intConst(vt::Int32, 7), 0);
    CIECPOU::AddNodeToTree(add, intConst(vt::Int32, -2), 0);
    tagXcgTreeNode* copy = CIECPOU::CopyXcgNode(add);
    ASSERT_NE(copy, nullptr);
    // Int32 constants are dumped with their sign, so the stored 0xFFFFFFFE appears as -2.
    EXPECT_EQ(vp::xcg::DumpTree(copy), QStringLiteral("Add/3(Const/3 7 Const/3 -2)"));
    EXPECT_NE(copy->child[0], add->child[0]);
    EXPECT_EQ(copy->child[1]->parent, copy);
    EXPECT_EQ(CIECPOU::CopyXcgNode(nullptr), nullptr);
}

TEST_F(XcgTree, EqualToZero)
{
    struct Case {
        float value;
        bool zero;
    };
    // Zero for a REAL means closer to zero than the smallest normal float, about 1.18e-38. Hence
    // 1e-40 of either sign counts as zero, while -2e-38 does not.
    const Case cases[] = {{0.0f, true}, {1e-40f, true}, {-1e-40f, true}, {1.0f, false}, {-2e-38f, false}};
    for (const Case& c : cases) {
        tagXcgTreeNode* test = CIECPOU::GetEqual0LogicTreeNode(realConst(c.value));
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->kind, kind::LogicAnd);
        EXPECT_EQ(test->valueType, vt::Bool);
        // The comparison nodes carry the type of their operands; only the LogicAnd above them is
        // Bool.
        EXPECT_EQ(test->child[0]->valueType, vt::Real32);
        EXPECT_EQ(eval(test) != 0, c.zero) << c.value;
    }
    tagXcgTreeNode* lreal = node(kind::Const, vt::Real64);
    const double tiny = 1e-310;
    std::memcpy(&lreal->value, &tiny, 8);
    tagXcgTreeNode* lrealTest = CIECPOU::GetEqual0LogicTreeNode(lreal);
    // These are the bit patterns of the smallest normal double, about 2.2e-308, and of its
    // negative. The first comparison uses the positive limit and the second the negative one, so
    // 1e-310 lies between them and tests as zero.
    EXPECT_EQ(lrealTest->child[0]->child[1]->value, 0x0010000000000000ULL);
    EXPECT_EQ(lrealTest->child[1]->child[1]->value, 0x8010000000000000ULL);
    EXPECT_NE(eval(lrealTest), 0);

    tagXcgTreeNode* intTest = CIECPOU::GetEqual0LogicTreeNode(intConst(vt::Int16, 0));
    // Integers need no tolerance: a single Eq against a constant 0 of the same type is enough.
    EXPECT_EQ(vp::xcg::DumpTree(intTest), QStringLiteral("Eq/2(Const/2 0 Const/2 0)"));
    EXPECT_EQ(CIECPOU::GetEqual0LogicTreeNode(nullptr), nullptr);
}

TEST_F(XcgTree, AbsoluteValue)
{
    tagXcgTreeNode* absInt = CIECPOU::GetABSTreeNode(intConst(vt::Int16, -5));
    ASSERT_NE(absInt, nullptr);
    // The tree reads as x < 0 ? -x : x, so the operand occurs three times. With x = -5 the
    // condition holds and Negate gives 5.
    EXPECT_EQ(vp::xcg::DumpTree(absInt),
              QStringLiteral("Select/2(Lt/2(Const/2 -5 Const/2 0) Negate/2(Const/2 -5) Const/2 -5)"));
    EXPECT_EQ(eval(absInt), 5);
    EXPECT_EQ(eval(CIECPOU::GetABSTreeNode(realConst(-2.5f))), 2.5);
    EXPECT_EQ(eval(CIECPOU::GetABSTreeNode(intConst(vt::Int32, 9))), 9);
    tagXcgTreeNode* unsigned16 = node(kind::Const, vt::UInt16);
    // An unsigned value is its own absolute value, so the same node comes back and no tree is
    // built around it.
    EXPECT_EQ(CIECPOU::GetABSTreeNode(unsigned16), unsigned16);
    // Types without an absolute value, such as addresses and bits, are answered with null, which
    // the caller has to check.
    EXPECT_EQ(CIECPOU::GetABSTreeNode(node(kind::Const, vt::Address)), nullptr);
    EXPECT_EQ(CIECPOU::GetABSTreeNode(node(kind::Const, vt::Bit)), nullptr);
}

TEST_F(XcgTree, StringDataNode)
{
    tagXcgTreeNode* d = CIECPOU::CreateXCGDataNode(DT_STRING, QStringLiteral("abc"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, kind::Data);
    EXPECT_EQ(d->valueType, vt::Address);
    const auto* block = vp::xcg::valuePointer<tagXcgDataBlock>(d);
    ASSERT_NE(block, nullptr);
    // The count includes the terminating zero: three characters plus one.
    EXPECT_EQ(block->count, 4u);
    EXPECT_EQ(block->unit, 4u);
    EXPECT_EQ(block->bytes[3], 0);
    EXPECT_EQ(std::memcmp(block->bytes, "abc", 3), 0);
    const auto* gbk = vp::xcg::valuePointer<tagXcgDataBlock>(CIECPOU::CreateXCGDataNode(DT_STRING, QStringLiteral("中")));
    // The count is in encoded bytes, not characters: this one character takes two bytes in GBK,
    // the first being 0xD6, and the terminator makes three.
    EXPECT_EQ(gbk->count, 3u);
    EXPECT_EQ(gbk->bytes[0], 0xD6);
    // A type that is not handled still gives a node, but one with value 0 and thus no block.
    EXPECT_EQ(CIECPOU::CreateXCGDataNode(DT_WORD, QStringLiteral("abc"))->value, 0u);
}

TEST_F(XcgTree, SmallHelpers)
{
    tagXcgTreeNode* result = nullptr;
    // Negation keeps the type Bit; for the Int16 operand below, the result becomes Bool.
    EXPECT_TRUE(CIECPOU::CreateNotNode(node(kind::Const, vt::Bit), result));
    EXPECT_EQ(result->kind, kind::LogicNot);
    EXPECT_EQ(result->valueType, vt::Bit);
    EXPECT_TRUE(CIECPOU::CreateNotNode(node(kind::Const, vt::Int16), result));
    EXPECT_EQ(result->valueType, vt::Bool);

    // Pairs of argument and expected result. Codes 1, 7, 8 and 11 are shifted by 23, codes 12 and
    // 13 by 54 (12 gives 66), and 0 and 14 give -1 for no operator.
    const int conversions[][2] = {{1, 24}, {8, 31}, {11, 34}, {12, 66}, {13, 67}, {14, -1}, {0, -1}, {7, 30}};
    for (const auto& c : conversions)
        EXPECT_EQ(CIECPOU::GetXcgTypeTransferOperatorType(c[0]), c[1]) << c[0];

    struct ConstCase {
        int type;
        quint64 bits;
        quint64 expected;
    };
    // Each constant is cut to the width of its type: DT_TIME keeps the low 32 bits, so 0x123456789
    // becomes 0x23456789. A DT_STRING constant writes nothing.
    const ConstCase consts[] = {
        {DT_INT, 0xFFFFFFFFFFFFFFFFULL, 0xFFFF}, {DT_SINT, 0xFFFFFFFFFFFFFFFFULL, 0xFF},
        {DT_DINT, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFF}, {DT_LINT, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL},
        {DT_TIME, 0x123456789ULL, 0x23456789}, {DT_STRING, 5, 77},
    };
    for (const ConstCase& c : consts) {
        CTextInfoConst k;
        k.type = quint8(c.type);
        k.value.u64 = c.bits;
        tagXcgTreeNode* n = node(kind::Const, 0);
        // A preset value makes an untouched node visible: the DT_STRING case must still read 77
        // rather than the 5 offered.
        n->value = 77;
        CIECPOU::SetCNSTTreeNodeConstValue(n, &k);
        EXPECT_EQ(n->value, c.expected) << c.type;
    }
    // Null arguments must be ignored; the check is that this call returns at all.
    CIECPOU::SetCNSTTreeNodeConstValue(nullptr, nullptr);
}

TEST_F(XcgTree, ExhaustedArenaGivesNullAndIsRemembered)
{
    // Takes all but 32 bytes of the arena's cap, less than four nodes need. This allocation
    // succeeds, so the failure flag must still be clear afterwards.
    ASSERT_NE(XcgApplyMemory(unsigned(vp::xcg::Arena::kCapBytes - 32)), nullptr);
    EXPECT_FALSE(CIECPOU::HasTreeMemoryFailure());
    tagXcgTreeNode* n = nullptr;
    // Stops at the first null, which leaves n null for the checks below. If all four allocations
    // succeeded, n would be non-null and the next check would fail.
    for (int i = 0; i < 4 && (n = node(kind::Empty)); ++i) {
    }
    EXPECT_EQ(n, nullptr);
    EXPECT_TRUE(CIECPOU::HasTreeMemoryFailure());
    // The builders pass the failure on instead of dereferencing it.
    EXPECT_EQ(CIECPOU::GetABSTreeNode(n), nullptr);
    // Even a string of one character needs memory for its node, so the failure shows here too.
    EXPECT_EQ(CIECPOU::CreateXCGDataNode(DT_STRING, QStringLiteral("x")), nullptr);
}

}  // namespace
