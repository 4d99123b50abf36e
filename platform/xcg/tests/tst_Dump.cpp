// The canonical dump that tree-shape tests compare.

#include "TreeBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace xcgtest;
using vp::xcg::Arena;
using vp::xcg::DumpTree;

namespace {

// The trees live in the arena, so a node or symbol made in one test is gone in the next and must
// not be kept in a static.
class DumpTest : public testing::Test {
protected:
    void SetUp() override { Arena::reset(); }
    void TearDown() override { Arena::reset(); }
};

tagXcgSymbol* X() { return global(QStringLiteral("X"), v::Int32); }

}  // namespace

TEST_F(DumpTest, AssignmentOfAConstant)
{
    // The notation in its smallest form: node name, slash, number of the value type, then the
    // operands in parentheses, separated by spaces. A symbol is written as @ and its name, a
    // constant as its value.
    EXPECT_EQ(DumpTree(assign(v::Int32, gaddr(X()), constant(v::Int32, 1))),
              QStringLiteral("Assign/3(GlobalAddr/7 @X Const/3 1)"));
    EXPECT_EQ(DumpTree(nullptr), QString());
}

TEST_F(DumpTest, ConstantsByValueType)
{
    // make is a plain function pointer, which a lambda without captures converts to. The table
    // therefore allocates nothing; a node comes into being only when the loop below calls it.
    struct Case {
        tagXcgTreeNode* (*make)();
        const char* text;
    };
    // The value type decides how the stored word is read. 0xFF as Int8 is sign-extended to -1,
    // 0x8000 as Int16 gives -32768, and 0x1FF as UInt8 keeps its low byte, 255. Reals are written
    // with up to 17 significant digits, enough to tell any two doubles apart: 0.1f widened to
    // double shows as 0.10000000149011612, while -2.5 gets no trailing zeros.
    const Case cases[] = {
        {[] { return constant(v::Int8, 0xFF); }, "Const/1 -1"},
        {[] { return constant(v::Int16, 0x8000); }, "Const/2 -32768"},
        {[] { return constant(v::Int32, 0xFFFFFFFFu); }, "Const/3 -1"},
        {[] { return constant(v::UInt8, 0x1FF); }, "Const/4 255"},
        {[] { return constant(v::UInt16, 0xFFFF); }, "Const/5 65535"},
        {[] { return constant(v::UInt32, 0xFFFFFFFFu); }, "Const/6 4294967295"},
        {[] { return constant(v::Address, 0x12345678u); }, "Const/7 305419896"},
        {[] { return constant(v::Bool, 1); }, "Const/8 1"},
        {[] { return constant(v::Bit, 0); }, "Const/9 0"},
        // Only the bytes of the value type count; the rest of the word is not written.
        {[] { return constant(v::Int32, 0xDEADBEEF00000005ull); }, "Const/3 5"},
        {[] { return real32(0.1f); }, "Const/10 0.10000000149011612"},
        {[] { return real32(-2.5f); }, "Const/10 -2.5"},
        {[] { return real64(0.1); }, "Const/11 0.10000000000000001"},
        {[] { return real64(1e300); }, "Const/11 1.0000000000000001e+300"},
        {[] { return constant(v::Int64, quint64(-5)); }, "Const/12 -5"},
        {[] { return constant(v::UInt64, std::numeric_limits<quint64>::max()); }, "Const/13 18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpTree(c.make()), QString::fromLatin1(c.text));
}

TEST_F(DumpTest, NestedChainsAreIndented)
{
    tagXcgSymbol* i = global(QStringLiteral("I"), v::Int32);
    // A chain is one operand to its parent: the While gets the first statement, and the dump
    // reaches the second through next.
    tagXcgTreeNode* body =
        chain({assign(v::Int32, gaddr(i), node(k::Add, v::Int32, value(i, v::Int32), constant(v::Int32, 1))),
               node(k::If, v::None, node(k::Gt, v::Int32, value(i, v::Int32), constant(v::Int32, 9)),
                    node(k::Exit, v::None))});
    tagXcgTreeNode* loop = node(k::While, v::None, node(k::Lt, v::Int32, value(i, v::Int32), constant(v::Int32, 10)),
                                body);
    tagXcgTreeNode* root = program({loop, node(k::Return, v::None)});
    // Expressions stay on the line of their statement, while a statement body goes on new lines
    // two spaces deeper, so Exit inside If inside While stands at four. PouBegin and PouEnd, which
    // program() puts around the list, are siblings of the statements and indent nothing. No line
    // break follows the last line.
    EXPECT_EQ(DumpTree(root), QStringLiteral("PouBegin/0 @MAIN\n"
                                             "While/0(Lt/3(SymbolValue/3 @I Const/3 10))\n"
                                             "  Assign/3(GlobalAddr/7 @I Add/3(SymbolValue/3 @I Const/3 1))\n"
                                             "  If/0(Gt/3(SymbolValue/3 @I Const/3 9))\n"
                                             "    Exit/0\n"
                                             "Return/0\n"
                                             "PouEnd/0"));
}

TEST_F(DumpTest, IfElseChainsAndRepeat)
{
    tagXcgSymbol* b = global(QStringLiteral("B"), v::Bool);
    tagXcgSymbol* x = X();
    auto setX = [&](int n) { return assign(v::Int32, gaddr(x), constant(v::Int32, quint64(n))); };
    // An ELSIF has no node kind of its own here: it is an IfElse placed in the else slot of the
    // outer one, and so is dumped one level deeper under "else".
    tagXcgTreeNode* elsif = node(k::IfElse, v::None, node(k::LogicNot, v::Bool, value(b, v::Bool)), setX(2), setX(3));
    tagXcgTreeNode* ifElse = node(k::IfElse, v::None, value(b, v::Bool), chain({setX(1), setX(4)}), elsif);
    // Repeat holds its body in the first slot and the condition in the second, the reverse of
    // While. The dump still writes the condition in the header line and the body below it.
    tagXcgTreeNode* repeat = node(k::Repeat, v::None, setX(5), value(b, v::Bool));
    // With a null then-branch the header is followed directly by "else"; no "-" marks the gap as
    // it does for a missing operand of an expression.
    tagXcgTreeNode* emptyThen = node(k::IfElse, v::None, value(b, v::Bool), nullptr, setX(6));
    EXPECT_EQ(DumpTree(chain({ifElse, repeat, emptyThen})),
              QStringLiteral("IfElse/0(SymbolValue/8 @B)\n"
                             "  Assign/3(GlobalAddr/7 @X Const/3 1)\n"
                             "  Assign/3(GlobalAddr/7 @X Const/3 4)\n"
                             "else\n"
                             "  IfElse/0(LogicNot/8(SymbolValue/8 @B))\n"
                             "    Assign/3(GlobalAddr/7 @X Const/3 2)\n"
                             "  else\n"
                             "    Assign/3(GlobalAddr/7 @X Const/3 3)\n"
                             "Repeat/0(SymbolValue/8 @B)\n"
                             "  Assign/3(GlobalAddr/7 @X Const/3 5)\n"
                             "IfElse/0(SymbolValue/8 @B)\n"
                             "else\n"
                             "  Assign/3(GlobalAddr/7 @X Const/3 6)"));
}

TEST_F(DumpTest, CallsArgumentsAndDataBlocks)
{
    // "中文" in GBK, a quote and a line break inside the literal.
    const QByteArray gbk = vp::local8::encode(QString::fromUtf8("中文 \"a\"\n"));
    // Two bytes for each of the two Chinese characters, then space, quote, a, quote and line
    // break: 9 bytes. This guards the encoding before the dump has to decode it again.
    ASSERT_EQ(gbk.size(), 4 + 5);
    tagXcgSymbol* s = global(QStringLiteral("S"), v::Block);
    tagXcgTreeNode* copy =
        call(v::None, vp::xcg::SystemSymbol(QStringLiteral("sysstrmemcpy")), {gaddr(s), data(gbk), constant(v::Int32, 80)});
    // Arguments are nested, not listed: a cell holds one argument and then the next cell, and an
    // empty ArgCell/0 ends the list, so three arguments make four cells. The callee comes last, in
    // the slot after the arguments. The block is shown decoded from GBK, with quotes and line
    // breaks escaped so that it stays on one line.
    EXPECT_EQ(DumpTree(copy),
              QString::fromUtf8("Call/0(ArgCell/7(GlobalAddr/7 @S ArgCell/7(Data/7 \"中文 \\\"a\\\"\\n\" "
                                "ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"));

    tagXcgSymbol* named = global(QString::fromUtf8("计数器"), v::Int32);
    EXPECT_EQ(DumpTree(assign(v::Int32, gaddr(named), constant(v::Int32, 0))),
              QString::fromUtf8("Assign/3(GlobalAddr/7 @计数器 Const/3 0)"));
}

TEST_F(DumpTest, ConversionsAddressesAndSelect)
{
    tagXcgSymbol* p = symbol(QStringLiteral("THIS"), v::Address, 0, vp::xcg::scope::Parameter);
    tagXcgSymbol* t = block(QStringLiteral("TMP"), 81);
    // The number in a ConvFrom name is the source type and the one after the slash the result:
    // ConvFrom12/8 turns an Int64 into a Bool, ConvFrom3/10 an Int32 into a Real32. The three
    // operands of Select are the condition and the two values.
    tagXcgTreeNode* e = node(
        k::Select, v::Real32, node(k::ConvFrom12, v::Bool, constant(v::Int64, 1)),
        node(k::convFrom(v::Int32), v::Real32, node(k::MemRead, v::Int32,
                                                    node(k::AddrAdd, v::Address, value(p, v::Address),
                                                         constant(v::Int32, 4)))),
        node(k::MemRead, v::Real32, node(k::BitAddr, v::Address, laddr(t), constant(v::Int32, 3))));
    EXPECT_EQ(DumpTree(e), QStringLiteral("Select/10(ConvFrom12/8(Const/12 1) ConvFrom3/10(MemRead/3(AddrAdd/7("
                                          "SymbolValue/7 @THIS Const/3 4))) MemRead/10(BitAddr/7(LocalAddr/7 @TMP "
                                          "Const/3 3)))"));
    // A bare expression in a statement chain is dumped as a line of its own, just like a
    // declaration.
    EXPECT_EQ(DumpTree(chain({decl(t), node(k::ConvFrom13, v::UInt8, constant(v::UInt64, 2))})),
              QStringLiteral("LocalDecl/0 @TMP\nConvFrom13/4(Const/13 2)"));
}

TEST_F(DumpTest, JumpsNameTheirTargets)
{
    tagXcgTreeNode* top = node(k::Empty, v::None);
    tagXcgTreeNode* end = node(k::Empty, v::None);
    tagXcgTreeNode* plain = node(k::Empty, v::None);
    tagXcgTreeNode* forward = node(k::Jump, v::None);
    tagXcgTreeNode* backward = node(k::Jump, v::None);
    // A jump refers to its target through partner and not through a child slot, so the target is
    // named by a label instead of being written out a second time.
    forward->partner = end;
    backward->partner = top;
    // Labels are numbered by the position of the targets, not of the jumps: the first jump goes to
    // end, yet end is L2 because top stands before it. An Empty that no jump refers to, like
    // plain, gets no label.
    EXPECT_EQ(DumpTree(chain({top, forward, plain, backward, end})),
              QStringLiteral("Empty/0 L1\nJump/0 L2\nEmpty/0\nJump/0 L1\nEmpty/0 L2"));
}

TEST_F(DumpTest, MalformedTreesStillDump)
{
    // Shared operands, cycles, empty slots and unknown kinds are shown, never followed twice.
    tagXcgTreeNode* c = constant(v::Int32, 7);
    tagXcgTreeNode* loop = node(k::Negate, v::Int32);
    // The node is its own operand; without a record of visited nodes the walk would never return.
    loop->child[0] = loop;
    tagXcgTreeNode* gap = node(k::Assign, v::Int32, nullptr, constant(v::Int32, 1));
    tagXcgTreeNode* s1 = assign(v::Int32, gaddr(X()), node(k::Add, v::Int32, c, c));
    // Sharing a node gives "<again>", but two nodes that use the same symbol name are both written
    // in full. An unknown kind falls back to its number, and a missing operand, block or symbol
    // has a marker of its own.
    tagXcgTreeNode* root = chain({s1, assign(v::Int32, gaddr(X()), loop), gap, node(99, -1), node(k::Data, v::Address),
                                  withSymbol(k::LocalDecl, v::None, nullptr)});
    EXPECT_EQ(DumpTree(root), QStringLiteral("Assign/3(GlobalAddr/7 @X Add/3(Const/3 7 <again>))\n"
                                             "Assign/3(GlobalAddr/7 @X Negate/3(<again>))\n"
                                             "Assign/3(- Const/3 1)\n"
                                             "Kind99/-1\n"
                                             "Data/7 <no block>\n"
                                             "LocalDecl/0 @<null>"));
    tagXcgTreeNode* circle = chain({node(k::Empty, v::None), node(k::Empty, v::None)});
    // The same guard has to cover next links: the second statement leads back to the first, which
    // shows as a line with "<again>".
    circle->next->next = circle;
    EXPECT_EQ(DumpTree(circle), QStringLiteral("Empty/0\nEmpty/0\n<again>"));
}

TEST_F(DumpTest, NodeNames)
{
    // The rows sit at the edges of the number ranges. ConvFrom1 to ConvFrom11 are the kinds 24 to
    // 34, that is 23 plus the source type; types 12 and 13 do not follow on from there but are 66
    // and 67. Unassigned numbers, negative ones included, give "Kind" and the number.
    const std::pair<int, const char*> names[] = {
        {0, "PouBegin"},    {5, "IfElse"},   {6, "Kind6"},      {13, "Call"},     {24, "ConvFrom1"},
        {34, "ConvFrom11"}, {35, "MemRead"}, {37, "Kind37"},    {38, "ArgCell"},  {46, "BitAddr"},
        {47, "Kind47"},     {48, "Mul"},     {57, "Ror"},       {58, "Eq"},       {63, "Lt"},
        {64, "Select"},     {65, "Data"},    {66, "ConvFrom12"}, {67, "ConvFrom13"}, {68, "PouEnd"},
        {69, "Kind69"},     {-1, "Kind-1"},
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(vp::xcg::NodeName(kind), QString::fromLatin1(name)) << kind;
}
