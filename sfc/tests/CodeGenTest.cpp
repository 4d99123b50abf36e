// The tree an SFC POU hands to the code generator (as the code generator's
// dump), and what the compile answers when a piece or the code generator
// fails.

#include "SFCRunSupport.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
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


// The statements of a dump at the top level (no indentation).
QString topLevel(const QString& dump)
{
    QStringList out;
    for (const QString& line : dump.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char(' ')))
            out << line;
    return out.join(QLatin1Char('\n'));
}

// The statement whose line (after its indentation) starts with head, with
// the lines below it (deeper, or its own "else"), indentation removed up to
// the statement's.
QString statementAt(const QString& dump, const QString& head)
{
    const QStringList lines = dump.split(QLatin1Char('\n'));
    QStringList out;
    int indent = -1;
    for (const QString& line : lines) {
        const int own = int(line.size() - line.trimmed().size());
        if (indent < 0) {
            if (line.trimmed().startsWith(head)) {
                indent = own;
                out << line.mid(indent);
            }
            continue;
        }
        if (own > indent || (own == indent && line.trimmed() == QLatin1String("else")))
            out << line.mid(indent);
        else
            break;
    }
    return out.join(QLatin1Char('\n'));
}

// The lines that mention needle, indentation kept.
QString linesWith(const QString& dump, const QString& needle)
{
    QStringList out;
    for (const QString& line : dump.split(QLatin1Char('\n')))
        if (line.contains(needle))
            out << line;
    return out.join(QLatin1Char('\n'));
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

// A chart that does not begin with the initial step has no first-cycle
// statements: the evolution's IF on the first-cycle flag has no ELSE.
TEST(SfcCodeGen, WithoutTheInitialStepFirstTheEvolutionHasNoElse)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL; END_VAR");
    CSFCPOU* pou = p.pou();
    Chart c(pou);
    c.root({c.step(q("S1")), c.trans(q("A")), c.initStep(q("S0")), c.trans(q("B")), c.jump(q("S1"))});
    ASSERT_TRUE(pou->CheckPOUErrors()) << p.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pou->InitPOUState(), nullptr);
    const QString evolution = vp::xcg::DumpTree(pou->Evolution());
    EXPECT_TRUE(evolution.startsWith(q("If/0(SymbolValue/8 @SEQ.VP_SEQ)\n"))) << evolution.toStdString();
    EXPECT_FALSE(evolution.split(QLatin1Char('\n')).contains(q("else"))) << evolution.toStdString();
    // The compiled body holds the same statement, and the flag is never set.
    const QString dump = compiledDump(p);
    EXPECT_EQ(statementAt(dump, q("If/0(SymbolValue/8 @SEQ.VP_SEQ)")), evolution) << dump.toStdString();
    EXPECT_FALSE(dump.contains(q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ Const/8 1)"))) << dump.toStdString();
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
        // A statement too complex for the back end: the chart has none the
        // user could simplify.
        {3366, 0, 3300, "软件内部错误，请联系厂商！"},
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

// A step with a minimum time lets its transition fire only once the time
// has passed: (S1.x AND (T#30ms <= S1.t)) AND the transition's value.
TEST(SfcCodeGen, MinimumTimeJoinsTheFiringCondition)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCStep* s1 = c.step(q("S1"));
    s1->SetMinTime(q("T#30ms"));
    CSFCTransition* t = c.trans(q("A"));
    c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")), s1, t, c.jump(q("InitStep"))});
    const QString dump = compiledDump(p);
    EXPECT_EQ(statementAt(dump, q("If/0(LogicAnd/8(LogicAnd/8(")),
              q("If/0(LogicAnd/8(LogicAnd/8(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0)) Le/6(Const/6 30 "
                "MemRead/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 4)))) SymbolValue/8 @SEQ.VP_SEQ_VP_%1))\n"
                "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1) Const/8 0)\n"
                "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 4) Const/6 0)\n"
                "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.INITSTEP Const/3 1) Const/8 1)\n"
                "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.INITSTEP Const/3 8) SymbolValue/6 @SEQ.VP__TIME)")
                  .arg(t->GetID()))
        << dump.toStdString();
}

// A parallel branch that is a lone jump is no step to wait for: it adds
// TRUE to the convergence's condition and nothing to leave.
TEST(SfcCodeGen, ALoneJumpBranchAddsTrueToTheConvergence)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCTransition* out = c.trans(q("A"));
    c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")),
            c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(q("S3"))), c.lone(c.jump(q("InitStep")))}), out,
            c.jump(q("InitStep"))});
    const QString dump = compiledDump(p);
    const QString s3 = q("MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S3 Const/3 0))");
    const QString value = q("SymbolValue/8 @SEQ.VP_SEQ_VP_%1").arg(out->GetID());
    EXPECT_EQ(statementAt(dump, q("If/0(LogicAnd/8(LogicAnd/8(%1").arg(s3)),
              q("If/0(LogicAnd/8(LogicAnd/8(%1 Const/8 1) %2))\n"
                "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S3 Const/3 1) Const/8 0)\n"
                "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.S3 Const/3 4) Const/6 0)\n"
                "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.INITSTEP Const/3 1) Const/8 1)\n"
                "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.INITSTEP Const/3 8) SymbolValue/6 @SEQ.VP__TIME)")
                  .arg(s3, value))
        << dump.toStdString();
}

// A parallel divergence activates its branches' first steps in branch
// order; its convergence tests and leaves the last steps in branch order.
// An alternative divergence first takes the values of every branch's first
// transition, then one IF/ELSE chain from the left, then the rest of every
// branch.
TEST(SfcCodeGen, DivergenceAndConvergenceOrders)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL; C : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCTransition* in = c.trans(q("TRUE"));
    CSFCTransition* join = c.trans(q("B"));
    CSFCTransition* l = c.trans(q("A"));
    CSFCTransition* m = c.trans(q("B"));
    CSFCTransition* r = c.trans(q("C"));
    CSFCTransition* lOut = c.trans(q("FALSE"));
    c.root({c.initStep(q("InitStep")), in,
            c.diverge(SFCBlockKind::Parallel, {c.seq({c.step(q("P1")), c.trans(q("A")), c.step(q("P1b"))}),
                                               c.lone(c.step(q("P2"))), c.lone(c.step(q("P3")))}),
            join, c.step(q("S8")),
            c.diverge(SFCBlockKind::Alternative, {c.seq({l, c.step(q("L1")), lOut}),
                                                  c.seq({m, c.step(q("L2")), c.trans(q("FALSE"))}),
                                                  c.seq({r, c.step(q("L3")), c.trans(q("FALSE"))})}),
            c.step(q("S9")), c.trans(q("FALSE")), c.jump(q("InitStep"))});
    const QString dump = compiledDump(p);
    const auto value = [](CSFCTransition* t) { return q("SymbolValue/8 @SEQ.VP_SEQ_VP_%1").arg(t->GetID()); };
    const auto x = [](const char* s) { return q("MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 0))").arg(q(s)); };
    const auto leave = [](const char* s) {
        return q("  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 1) Const/8 0)\n"
                 "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 4) Const/6 0)\n")
            .arg(q(s));
    };
    const auto enter = [](const char* s) {
        return q("  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 1) Const/8 1)\n"
                 "  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 8) SymbolValue/6 @SEQ.VP__TIME)\n")
            .arg(q(s));
    };
    const auto chop = [](QString s) { return s.endsWith(QLatin1Char('\n')) ? s.chopped(1) : s; };
    EXPECT_EQ(statementAt(dump, q("If/0(LogicAnd/8(%1 %2))").arg(x("INITSTEP"), value(in))),
              chop(q("If/0(LogicAnd/8(%1 %2))\n").arg(x("INITSTEP"), value(in)) + leave("INITSTEP") + enter("P1") +
                   enter("P2") + enter("P3")));
    EXPECT_EQ(statementAt(dump, q("If/0(LogicAnd/8(LogicAnd/8(%1").arg(x("P1B"))),
              chop(q("If/0(LogicAnd/8(LogicAnd/8(%1 LogicAnd/8(%2 %3)) %4))\n")
                       .arg(x("P1B"), x("P2"), x("P3"), value(join)) +
                   leave("P1B") + leave("P2") + leave("P3") + enter("S8")));
    const QString alternative = statementAt(dump, q("IfElse/0(%1)").arg(value(l)));
    const auto fire = [&](CSFCTransition* t, const char* to, const QString& indent) {
        QString s = q("If/0(LogicAnd/8(%1 %2))\n").arg(x("S8"), value(t)) + leave("S8") + enter(to);
        QStringList lines = chop(s).split(QLatin1Char('\n'));
        for (QString& line : lines)
            line.prepend(indent);
        return lines.join(QLatin1Char('\n'));
    };
    EXPECT_EQ(alternative, q("IfElse/0(%1)\n%2\nelse\n  IfElse/0(%3)\n%4\n  else\n%5")
                               .arg(value(l), fire(l, "L1", q("  ")), value(m), fire(m, "L2", q("    ")),
                                    fire(r, "L3", q("    "))))
        << dump.toStdString();
    // The three values come first, the rest of the branches after the chain.
    const int lValue = dump.indexOf(q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_%1 SymbolValue/8 @SEQ.A)").arg(l->GetID()));
    const int mValue = dump.indexOf(q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_%1 SymbolValue/8 @SEQ.B)").arg(m->GetID()));
    const int rValue = dump.indexOf(q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_%1 SymbolValue/8 @SEQ.C)").arg(r->GetID()));
    const int chain = dump.indexOf(q("IfElse/0(%1)").arg(value(l)));
    const int rest = dump.indexOf(q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_VP_%1 Const/8 0)").arg(lOut->GetID()));
    EXPECT_TRUE(0 < lValue && lValue < mValue && mValue < rValue && rValue < chain && chain < rest)
        << dump.toStdString();
}

// The chart-control variables shape the body's top level: only SFCPAUSE
// gives the flag state and the guard IF NOT SFCPAUSE, but no SFCINIT or
// SFCRESET block; SFCINIT without SFCRESET an IF SFCINIT without ELSE and
// the guard IF NOT SFCINIT; a SFCINIT that is no BOOL counts as absent.
TEST(SfcCodeGen, ChartControlVariablesShapeTheTopLevel)
{
    const QString time = q("Assign/6(GlobalAddr/7 @SEQ.VP__TIME Call/6(ArgCell/0 GlobalAddr/7 @Get__TIME))");
    const QString state = q("Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_PRESTATE SymbolValue/8 @SEQ.VP_SEQ_CURSTATE)\n"
                            "Assign/8(GlobalAddr/7 @SEQ.VP_SEQ_CURSTATE SymbolValue/8 @SEQ.%1)\n"
                            "If/0(LogicOr/8(SymbolValue/8 @SEQ.VP_SEQ_CURSTATE LogicAnd/8(LogicNot/8(SymbolValue/8 "
                            "@SEQ.VP_SEQ_CURSTATE) SymbolValue/8 @SEQ.VP_SEQ_PRESTATE)))");
    const QString unguarded = q("If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0)))\n"
                                "If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0)))\n"
                                "IfElse/0(SymbolValue/8 @SEQ.VP_SEQ)\n"
                                "else\n"
                                "Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0) MemRead/8(AddrAdd/7(GlobalAddr/7 "
                                "@SEQ.S1 Const/3 1)))\n"
                                "Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0) MemRead/8(AddrAdd/7(GlobalAddr/7 "
                                "@SEQ.S2 Const/3 1)))");
    const struct {
        const char* variables;
        QString top;
    } cases[] = {
        {"", q("PouBegin/0 @SEQ\n%1\n%2\nPouEnd/0").arg(time, unguarded)},
        {"SFCINIT : INT;", q("PouBegin/0 @SEQ\n%1\n%2\nPouEnd/0").arg(time, unguarded)},
        {"SFCPAUSE : BOOL;", q("PouBegin/0 @SEQ\n%1\n%2\nIf/0(LogicNot/8(SymbolValue/8 @SEQ.SFCPAUSE))\nPouEnd/0")
                                 .arg(time, state.arg(q("SFCPAUSE")))},
        {"SFCINIT : BOOL;", q("PouBegin/0 @SEQ\n%1\nIf/0(SymbolValue/8 @SEQ.SFCINIT)\n%2\n"
                              "If/0(LogicNot/8(SymbolValue/8 @SEQ.SFCINIT))\nPouEnd/0")
                                .arg(time, state.arg(q("SFCINIT")))},
    };
    QString plain;
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.variables);
        SfcProject p(q("PROGRAM SEQ VAR A : BOOL; %1 END_VAR").arg(q(cs.variables)).toUtf8().constData());
        Chart c(p.pou());
        c.root({c.initStep(q("S1")), c.trans(q("A")), c.step(q("S2")), c.trans(q("A")), c.jump(q("S1"))});
        const QString dump = compiledDump(p);
        EXPECT_EQ(topLevel(dump), cs.top) << dump.toStdString();
        if (plain.isEmpty())
            plain = dump;
        else if (q(cs.variables).contains(q("INT")))
            EXPECT_EQ(dump, plain) << "a non-BOOL SFCINIT leaves the body as without it";
        if (q(cs.variables) == q("SFCINIT : BOOL;"))
            EXPECT_EQ(statementAt(dump, q("If/0(SymbolValue/8 @SEQ.SFCINIT)")),
                      q("If/0(SymbolValue/8 @SEQ.SFCINIT)\n"
                        "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 1) Const/8 1)\n"
                        "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S1 Const/3 0) Const/8 1)\n"
                        "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 1) Const/8 0)\n"
                        "  Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.S2 Const/3 0) Const/8 0)"));
    }
}

// The inputs of the action-control instances (members at their places in
// the shipped block: N 141, S0 142, R0 143, P 144, P0 145, P1 146, DS 147,
// SD 148, L 149, SL 150, D 151, T 152, Q 156): Act by N on S1 and S on S2
// gets N := S1.x and S0 := S2.x, every other input FALSE; Lt by "L T#30ms"
// on S2 and " l   t#50ms " on S3 gets L := S3.x OR S2.x (the later step
// first) and T from each active step, the later one last.
TEST(SfcCodeGen, ActionControlInputsFollowTheQualifiers)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCStep* s1 = c.initStep(q("S1"));
    CSFCStep* s2 = c.step(q("S2"));
    CSFCStep* s3 = c.step(q("S3"));
    c.action(s1, q("N"), q("Act"));
    c.action(s2, q("S"), q("Act"));
    c.action(s2, q("L T#30ms"), q("Lt"));
    c.action(s3, q(" l   t#50ms "), q("Lt"));
    p.stAction(q("Act"), q("A := NOT A;"));
    p.stAction(q("Lt"), q("A := NOT A;"));
    c.root({s1, c.trans(q("A")), s2, c.trans(q("A")), s3, c.trans(q("A")), c.jump(q("S1"))});
    const QString dump = compiledDump(p);
    const auto input = [](const char* instance, int member, const QString& value) {
        return q("Assign/8(AddrAdd/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_%1 Const/3 %2) %3)")
            .arg(q(instance))
            .arg(member)
            .arg(value);
    };
    const auto x = [](const char* s) { return q("MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 0))").arg(q(s)); };
    QStringList act{input("ACT", 141, x("S1")), input("ACT", 142, x("S2"))};
    for (int member = 143; member <= 151; ++member)
        act << input("ACT", member, q("Const/8 0"));
    act << q("Call/0(ArgCell/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_ACT ArgCell/0) GlobalAddr/7 @SFCActionControlBlock)")
        << q("If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_ACT Const/3 156)))")
        << q("  Call/0(ArgCell/0 GlobalAddr/7 @SEQ.Act)");
    EXPECT_EQ(linesWith(dump, q("_ACT ")) + q("\n  Call/0(ArgCell/0 GlobalAddr/7 @SEQ.Act)"), act.join(QLatin1Char('\n')))
        << dump.toStdString();
    QStringList lt;
    for (int member = 141; member <= 151; ++member)
        lt << input("LT", member, member == 149 ? q("LogicOr/8(%1 %2)").arg(x("S3"), x("S2")) : q("Const/8 0"));
    lt << q("If/0(%1)").arg(x("S2"))
       << q("  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_LT Const/3 152) Const/6 30)")
       << q("If/0(%1)").arg(x("S3"))
       << q("  Assign/6(AddrAdd/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_LT Const/3 152) Const/6 50)")
       << q("Call/0(ArgCell/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_LT ArgCell/0) GlobalAddr/7 @SFCActionControlBlock)")
       << q("If/0(MemRead/8(AddrAdd/7(GlobalAddr/7 @SEQ.VP_SEQ_ACTIONCONTROL_LT Const/3 156)))")
       << q("  Call/0(ArgCell/0 GlobalAddr/7 @SEQ.Lt)");
    const int from = dump.indexOf(input("LT", 141, q("Const/8 0")));
    ASSERT_GE(from, 0) << dump.toStdString();
    EXPECT_EQ(dump.mid(from).section(q("\nPouEnd/0"), 0, 0), lt.join(QLatin1Char('\n'))) << dump.toStdString();
}

// Actions are controlled and called in ascending UTF-8 order of their
// upper-cased full names (a shorter name first on a common prefix),
// whatever the order of the child list; the reset statements of SFCINIT
// follow the child list.
TEST(SfcCodeGen, ActionsInUtf8OrderResetsInListOrder)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; SFCINIT : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCStep* s1 = c.initStep(q("S1"));
    for (const char* name : {"Zeta", "Abc", "Ab", "B1", "A1"}) {
        c.action(s1, q("N"), q(name));
        p.stAction(q(name), q("A := NOT A;"));
    }
    c.root({s1, c.trans(q("A")), c.jump(q("S1"))});
    const QString dump = compiledDump(p);
    QStringList called;
    for (const QString& line : linesWith(dump, q("Call/0(ArgCell/0 GlobalAddr/7 @SEQ.")).split(QLatin1Char('\n')))
        called << line.trimmed().section(q("@SEQ."), 1).chopped(1);
    EXPECT_EQ(called.join(QLatin1Char(' ')), q("A1 Ab Abc B1 Zeta")) << dump.toStdString();
    QStringList reset;
    const QString init = statementAt(dump, q("If/0(SymbolValue/8 @SEQ.SFCINIT)"));
    for (const QString& line : linesWith(init, q("@SFCActionControlBlock)")).split(QLatin1Char('\n')))
        reset << line.section(q("ACTIONCONTROL_"), 1).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(reset.join(QLatin1Char(' ')), q("ZETA ABC AB B1 A1")) << init.toStdString();
}

// The decided faults end the compile with one 3300 record naming the cause
// and clear the compiled flag: a child whose compile fails (at the POU), no
// controller-time function (at the POU), a step whose step-action child is
// missing (at the step).
TEST(SfcCodeGen, DecidedFaultsFailWithACause)
{
    enum class Fault { ChildCompile, NoControllerTime, MissingStepChild };
    const struct {
        Fault fault;
        const char* text;
        bool atStep;
    } cases[] = {
        {Fault::ChildCompile, "软件内部错误，请联系厂商！（子POU“SEQ.Act”编译失败）", false},
        {Fault::NoControllerTime, "软件内部错误，请联系厂商！（Get__TIME）", false},
        {Fault::MissingStepChild, "软件内部错误，请联系厂商！（SEQ.VP_2）", true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.text);
        SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
        Chart c(p.pou());
        CSFCStep* s1 = c.initStep(q("S1"));
        c.action(s1, q("N"), q("Act"));
        p.stAction(q("Act"), q("A := NOT A;"));
        CSFCStep* s2 = c.step(q("S2"));
        if (cs.fault == Fault::MissingStepChild)
            s2->SetStepAction(true);
        c.root({s1, c.trans(q("A")), s2, c.trans(q("A")), c.jump(q("S1"))});
        if (cs.fault == Fault::ChildCompile)
            CSFCPOU::SetChildCompileForTests([](CPOU* child) {
                return child->GetPOUName() != q("SEQ.Act") && child->CompilePOU();
            });
        if (cs.fault == Fault::NoControllerTime)
            CSFCPOU::SetControllerTimeSymbolForTests([]() -> tagXcgSymbol* { return nullptr; });
        const bool compiled = p.compile();
        CSFCPOU::SetChildCompileForTests({});
        CSFCPOU::SetControllerTimeSymbolForTests({});
        EXPECT_FALSE(compiled);
        const QList<CError*>& errors = p.pou()->GetErrorList();
        ASSERT_EQ(errors.size(), 1) << p.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(errors.first()->GetErrorIndex(), 3300);
        EXPECT_EQ(errors.first()->GetErrorContent(), q(cs.text));
        EXPECT_EQ(errors.first()->GetElementPosition().GetValue1(), cs.atStep ? s2->GetID() : -1);
        EXPECT_FALSE(p.pou()->IsPOUCompiled());
    }
}

// What each element gives the body as a piece of its own, after a passed
// check made the temporaries: a jump the activation of its target (a step,
// or the first steps of the labelled parallel block; nothing for a name of
// neither), a step its times and flag, a transition its firing condition.
TEST(SfcCodeGen, ElementsGiveTheirOwnPieces)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
    CSFCPOU* pou = p.pou();
    Chart c(pou);
    CSFCInitStep* s1 = c.initStep(q("S1"));
    CSFCTransition* t1 = c.trans(q("A"));
    CSFCStep* s2 = c.step(q("S2"));
    s2->SetMinTime(q("T#2s"));
    CSFCLogicBlock* loop =
        c.diverge(SFCBlockKind::Parallel, {c.lone(s2), c.lone(c.step(q("P2")))}, q("Loop"));
    CSFCJump* toLabel = c.jump(q(" loop "));
    c.root({s1, t1, loop, c.trans(q("TRUE")), toLabel});
    ASSERT_TRUE(pou->CheckPOUErrors()) << p.errors.join(QLatin1Char('\n')).toStdString();
    CSFCJump toStep(QRectF(), q(" s1 "));
    CSFCJump nowhere(QRectF(), q("Nowhere"));

    const auto member = [](const char* step, int offset) {
        return q("AddrAdd/7(GlobalAddr/7 @SEQ.%1 Const/3 %2)").arg(q(step)).arg(offset);
    };
    const auto enter = [&](const char* step) {
        return q("Assign/8(%1 Const/8 1)\nAssign/6(%2 SymbolValue/6 @SEQ.VP__TIME)")
            .arg(member(step, 1), member(step, 8));
    };
    const struct {
        const char* piece;
        tagXcgTreeNode* tree;
        QString dump;
    } rows[] = {
        {"jump to a step", toStep.GetXcgTree(pou), enter("S1")},
        {"jump to a label", toLabel->GetXcgTree(pou), enter("S2") + q("\n") + enter("P2")},
        {"jump to nothing", nowhere.GetXcgTree(pou), QString()},
        {"minimum time", s2->GetMinTimeTree(pou), q("Le/6(Const/6 2000 MemRead/6(%1))").arg(member("S2", 4))},
        {"no minimum time", s1->GetMinTimeTree(pou), QString()},
        {"elapsed time", s1->GetElapsedTimeTree(pou),
         q("If/0(MemRead/8(%1))\n  Assign/6(%2 Sub/6(SymbolValue/6 @SEQ.VP__TIME MemRead/6(%3)))")
             .arg(member("S1", 0), member("S1", 4), member("S1", 8))},
        {"start time", s2->GetStartTimeTree(pou), q("Assign/6(%1 SymbolValue/6 @SEQ.VP__TIME)").arg(member("S2", 8))},
        {"time reset", s2->GetResetTimeTree(pou), q("Assign/6(%1 Const/6 0)").arg(member("S2", 4))},
        {"flag cleared", s2->GetActiveFlagTree(pou, false), q("Assign/8(%1 Const/8 0)").arg(member("S2", 1))},
        {"no entry action", s2->GetEntryActionTree(pou), QString()},
        {"no exit action", s2->GetExitActionTree(pou), QString()},
        {"firing condition", t1->GetFireCondTree(pou, s1->GetLogicBlock(), loop),
         q("LogicAnd/8(MemRead/8(%1) SymbolValue/8 @SEQ.VP_SEQ_VP_%2)").arg(member("S1", 0)).arg(t1->GetID())},
    };
    for (const auto& row : rows)
        EXPECT_EQ(vp::xcg::DumpTree(row.tree), row.dump) << row.piece;
}

// A chart that is compiled and whose object code is not marked changed for
// the target is not built again; marked changed, it is. A chart of a library
// is refreshed even so: its children are checked again.
TEST(SfcCodeGen, ACompiledUnchangedChartIsNotBuiltAgain)
{
    SfcProject p("PROGRAM SEQ VAR A : BOOL; END_VAR");
    Chart c(p.pou());
    c.root({c.initStep(q("S1")), c.trans(q("A")), c.jump(q("S1"))});
    auto* action = qobject_cast<CSTPOU*>(p.stAction(q("ACT"), q("A := TRUE;")));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(p.compile()) << p.errors.join(QLatin1Char('\n')).toStdString();
    CSFCPOU* pou = p.pou();
    ASSERT_TRUE(pou->IsPOUCompiled());
    int calls = 0;
    CSFCPOU::SetCodeGeneratorForTests([&calls, pou](tagXcgTreeNode* root) {
        ++calls;
        return pou->InvokeXcgEntrance(nullptr, root);
    });
    pou->SetX86ObjChanged(false);
    pou->SetPPCObjChanged(false);
    EXPECT_TRUE(pou->CompilePOU());
    EXPECT_EQ(calls, 0);

    // As a library's chart: the child's text, changed since its last check,
    // is checked again, though the chart is not built.
    struct Libs : CBaseLibContainer {
        bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& found) override
        {
            found = nullptr;
            libFile = QStringLiteral("Lib.lib");
            return name.compare(QLatin1String("SEQ"), Qt::CaseInsensitive) == 0;
        }
    } libs;
    CStation* station = p.builder().station();
    CBaseLibContainer* before = station->GetBaseLibContainer();
    station->SetBaseLibContainer(&libs);
    action->setSTCode(q("Undeclared := TRUE;"));
    EXPECT_TRUE(pou->CompilePOU());
    EXPECT_EQ(calls, 0);
    int warnings = 0, errors = 0;
    action->GetCountOfWarningAndError(warnings, errors);
    EXPECT_GT(errors, 0);
    station->SetBaseLibContainer(before);
    action->setSTCode(q("A := TRUE;"));
    action->CheckPOUErrors();

    pou->SetX86ObjChanged(true);
    pou->SetPPCObjChanged(true);
    EXPECT_TRUE(pou->CompilePOU());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pou->IsPOUCompiled());
    CSFCPOU::SetCodeGeneratorForTests({});
}
