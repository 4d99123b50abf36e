// The tree an SFC POU hands to the code generator (as the code generator's
// dump), and what the compile answers when a piece or the code generator
// fails.

#include "SFCRunSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* out)
{
    *out << s.toStdString();
}

namespace {

using sfctest::Chart;
using sfcrun::SfcProject;

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Compiles the project with the code generator's input recorded.
QString compiledDump(SfcProject& p)
{
    QString dump;
    CSFCPOU* pou = p.pou();
    CSFCPOU::SetCodeGeneratorForTests([&dump, pou](tagXcgTreeNode* root) {
        dump = vp::xcg::DumpTree(root);
        return pou->InvokeXcgEntrance(nullptr, root);
    });
    const bool ok = p.compile();
    CSFCPOU::SetCodeGeneratorForTests({});
    return ok ? dump : QStringLiteral("(failed) ") + p.errors.join(QLatin1Char('\n'));
}

}  // namespace

// S1, T1, S2, T2, jump S1 without chart-control variables: the controller
// time, then the unguarded chart logic in the order of the cycle.
TEST(SfcCodeGen, WholeCycleOfASimpleChart)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL; END_VAR");
    Chart c(p.pou());
    c.root({c.initStep(q("S1")), c.trans(q("A")), c.step(q("S2")), c.trans(q("B")), c.jump(q("S1"))});
    EXPECT_EQ(compiledDump(p),
            q(
              "PouBegin/0 @SEQ\n"
              "Assign/6(GlobalAddr/7 @SEQ.VP__TIME Call/6(ArgCell/0 GlobalAddr/7 @Get__TIME))\n"
              "If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0)))\n"
              "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 4) Sub/6(SymbolValue/6 @SEQ.VP__TIME MemRead/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 8))))\n"
              "If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0)))\n"
              "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 4) Sub/6(SymbolValue/6 @SEQ.VP__TIME MemRead/6(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 8))))\n"
              "IfElse/0(SymbolValue/8 @SEQ.VP_SEQ)\n"
              "  Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_2 SymbolValue/8 @SEQ.A)\n"
              "  If/0(LogicAnd/8(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0)) SymbolValue/8 @SEQ.VP_SEQ_VP_2))\n"
              "    Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1) Const/8 0)\n"
              "    Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 4) Const/6 0)\n"
              "    Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 1) Const/8 1)\n"
              "    Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 8) SymbolValue/6 @SEQ.VP__TIME)\n"
              "  Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_4 SymbolValue/8 @SEQ.B)\n"
              "  If/0(LogicAnd/8(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0)) SymbolValue/8 @SEQ.VP_SEQ_VP_4))\n"
              "    Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 1) Const/8 0)\n"
              "    Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 4) Const/6 0)\n"
              "    Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1) Const/8 1)\n"
              "    Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 8) SymbolValue/6 @SEQ.VP__TIME)\n"
              "else\n"
              "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1) Const/8 1)\n"
              "  Assign/8(GlobalAddr/7 @SEQ.VP_SEQ Const/8 1)\n"
              "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 8) SymbolValue/6 @SEQ.VP__TIME)\n"
              "Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0) MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1)))\n"
              "Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0) MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 1)))\n"
              "PouEnd/0"));
}

// An alternative whose branches are one transition each: every branch
// fires only inside the priority chain (the left one's value is its IF's
// condition and its firing's operand, the last one's only its firing's).
TEST(SfcCodeGen, OneBlockBranchesFireOnlyInThePriorityChain)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCTransition* a = c.trans(q("A"));
    CSFCTransition* b = c.trans(q("B"));
    c.root({c.initStep(q("InitStep")), c.diverge(SFCBlockKind::Alternative, {c.seq({a}), c.seq({b})}),
            c.step(q("S1")), c.trans(q("FALSE")), c.jump(q("InitStep"))});
    const QString dump = compiledDump(p);
    EXPECT_EQ(dump.count(q("SymbolValue/8 @SEQ.VP_SEQ_VP_%1)").arg(a->GetID())), 2) << dump.toStdString();
    EXPECT_EQ(dump.count(q("SymbolValue/8 @SEQ.VP_SEQ_VP_%1)").arg(b->GetID())), 1) << dump.toStdString();
    EXPECT_EQ(dump.count(q("IfElse/0(SymbolValue/8 @SEQ.VP_SEQ_VP_%1)").arg(a->GetID())), 1) << dump.toStdString();
}

// The code generator's refusals become one message on the POU (element -1),
// the limit named as the back end applies it, and the POU is not compiled.
TEST(SfcCodeGen, CodeGeneratorResultsBecomeMessages)
{
    const struct {
        int result;
        quint8 target;
        int index;
        const char* text;
    } cases[] = {
        {3301, 0, 3301, "POU编译生成机器码超过限制 512 k"}, {3301, 1, 3301, "POU编译生成机器码超过限制 512 k"},
        {3301, 4, 3301, "POU编译生成机器码超过限制 512 k"}, {3301, 2, 3301, "POU编译生成机器码超过限制 64 k"},
        {3301, 5, 3301, "POU编译生成机器码超过限制 128 k"}, {3302, 0, 3302, "栈溢出"},
        {17, 0, 3300, "软件内部错误，请联系厂商！"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.result);
        SCOPED_TRACE(int(cs.target));
        SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
        Chart c(p.pou());
        c.root({c.initStep(q("S1")), c.trans(q("A")), c.jump(q("S1"))});
        CTrgCfgInfo target;
        target.Target().compileTarget = cs.target;
        CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        const int answer = cs.result;
        CSFCPOU::SetCodeGeneratorForTests([answer](tagXcgTreeNode*) { return answer; });
        EXPECT_FALSE(p.compile());
        CSFCPOU::SetCodeGeneratorForTests({});
        CAppGlobalFunc::SetTrgCfgInfo(previous);
        const QList<CError*>& errors = p.pou()->GetErrorList();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.first()->GetErrorIndex(), cs.index);
        EXPECT_EQ(errors.first()->GetErrorContent(), q(cs.text));
        EXPECT_EQ(errors.first()->GetElementPosition().GetModuleType(), 5);
        EXPECT_EQ(errors.first()->GetElementPosition().GetValue1(), -1);
        EXPECT_FALSE(p.pou()->IsPOUCompiled());
    }
}

// A piece that cannot be built after a passed check fails the compile with
// 3300 at its element: here a transition after an alternative block, which
// has no step before it to leave.
TEST(SfcCodeGen, APieceThatCannotBeBuiltFailsAtItsElement)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCTransition* after = c.trans(q("TRUE"));
    c.root({c.initStep(q("InitStep")),
            c.diverge(SFCBlockKind::Alternative,
                      {c.seq({c.trans(q("A")), c.step(q("L1"))}), c.seq({c.trans(q("B")), c.step(q("R1"))})}),
            after, c.jump(q("InitStep"))});
    EXPECT_FALSE(p.compile());
    const QList<CError*>& errors = p.pou()->GetErrorList();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first()->GetErrorIndex(), 3300);
    EXPECT_TRUE(errors.first()->GetErrorContent().startsWith(q("软件内部错误，请联系厂商！")));
    EXPECT_EQ(errors.first()->GetElementPosition().GetValue1(), after->GetID());
    EXPECT_FALSE(p.pou()->IsPOUCompiled());
}
