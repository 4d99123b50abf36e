// SFC programs compiled by the project compile and run on the virtual
// machine cycle by cycle (10 ms task): the evolution of the chart, the
// chart-control variables and the action qualifiers, read after each cycle.

#include "SFCRunSupport.h"

#include <gtest/gtest.h>

#include <iectextedit/CSTPOU.h>

#include <QMap>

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

// The value of each name after each cycle, as lines "k: name=value ...".
QString trace(SfcProject& p, int cycles, const QStringList& names,
              const std::function<void(int)>& before = nullptr)
{
    QStringList lines;
    for (int k = 1; k <= cycles; ++k) {
        if (before)
            before(k);
        if (!p.cycle())
            return QStringLiteral("cycle %1 failed: ").arg(k) + p.errors.join(QLatin1Char('\n'));
        QStringList values;
        for (const QString& n : names)
            values << QStringLiteral("%1=%2").arg(n).arg(p.value(QStringLiteral("SEQ.") + n));
        lines << QStringLiteral("%1: ").arg(k) + values.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

#define ASSERT_BUILT(p)                                                            \
    ASSERT_TRUE((p).compile()) << (p).errors.join(QLatin1Char('\n')).toStdString(); \
    ASSERT_TRUE((p).load()) << (p).errors.join(QLatin1Char('\n')).toStdString()

}  // namespace

// InitStep, Go, S1, TRUE, jump InitStep: the first cycle activates the
// initial step (its entry action once); a token passes one transition per cycle.
TEST(SfcRun, FirstCycleAndOneTransitionPerCycle)
{
    SfcProject p("PROGRAM SEQ VAR Go : BOOL; Entries : INT; END_VAR");
    Chart c(p.pou());
    CSFCInitStep* init = c.initStep(q("InitStep"));
    init->SetEntryAction(true);
    p.stAction(q("VP_%1_Entry").arg(init->GetID()), q("Entries := Entries + 1;"));
    c.root({init, c.trans(q("Go")), c.step(q("S1")), c.trans(q("TRUE")), c.jump(q("InitStep"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("InitStep.x"), q("S1.x"), q("Entries")},
                    [&](int k) {
                        if (k == 4)
                            p.set(q("SEQ.Go"), 1);
                        if (k == 5)
                            p.set(q("SEQ.Go"), 0);
                    }),
              q("1: InitStep.x=1 S1.x=0 Entries=1\n"
                "2: InitStep.x=1 S1.x=0 Entries=1\n"
                "3: InitStep.x=1 S1.x=0 Entries=1\n"
                "4: InitStep.x=0 S1.x=1 Entries=1\n"
                "5: InitStep.x=1 S1.x=0 Entries=2\n"
                "6: InitStep.x=1 S1.x=0 Entries=2"));
}

// Minimum time: S1 (T#30ms) before TRUE is left in k+3, not k+1; S1.t
// reads 10 and 20 ms after k+1 and k+2 (k = its activation cycle, here 2).
TEST(SfcRun, MinimumTimeHoldsTheToken)
{
    SfcProject p("PROGRAM SEQ VAR END_VAR");
    Chart c(p.pou());
    CSFCStep* s1 = c.step(q("S1"));
    s1->SetMinTime(q("T#30ms"));
    c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")), s1, c.trans(q("TRUE")), c.step(q("S2")),
            c.trans(q("FALSE")), c.jump(q("InitStep"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("S1.x"), q("S1.t"), q("S2.x")}),
              q("1: S1.x=0 S1.t=0 S2.x=0\n"
                "2: S1.x=1 S1.t=0 S2.x=0\n"
                "3: S1.x=1 S1.t=10 S2.x=0\n"
                "4: S1.x=1 S1.t=20 S2.x=0\n"
                "5: S1.x=0 S1.t=0 S2.x=1\n"
                "6: S1.x=0 S1.t=0 S2.x=1"));
}

// An alternative with both transitions TRUE takes only the left branch;
// with the left one FALSE the right one.
TEST(SfcRun, AlternativeTakesTheLeftmostTrueBranch)
{
    for (int leftTrue : {1, 0}) {
        SCOPED_TRACE(leftTrue);
        SfcProject p("PROGRAM SEQ VAR A : BOOL; B : BOOL := TRUE; END_VAR");
        Chart c(p.pou());
        c.root({c.initStep(q("InitStep")),
                c.diverge(SFCBlockKind::Alternative,
                          {c.seq({c.trans(q("A")), c.step(q("L1")), c.trans(q("FALSE"))}),
                           c.seq({c.trans(q("B")), c.step(q("R1")), c.trans(q("FALSE"))})}),
                c.jump(q("InitStep"))});
        ASSERT_BUILT(p);
        p.set(q("SEQ.A"), leftTrue);
        EXPECT_EQ(trace(p, 3, {q("InitStep.x"), q("L1.x"), q("R1.x")}),
                  leftTrue ? q("1: InitStep.x=1 L1.x=0 R1.x=0\n"
                               "2: InitStep.x=0 L1.x=1 R1.x=0\n"
                               "3: InitStep.x=0 L1.x=1 R1.x=0")
                           : q("1: InitStep.x=1 L1.x=0 R1.x=0\n"
                               "2: InitStep.x=0 L1.x=0 R1.x=1\n"
                               "3: InitStep.x=0 L1.x=0 R1.x=1"));
    }
}

// Parallel into P1 -> X -> P1b and P2, joined by TRUE: P1 and P2 start in
// one cycle; the join waits for P1b, then leaves P1b and P2 together.
TEST(SfcRun, ParallelStartsTogetherAndJoinsWhenEveryBranchIsDone)
{
    SfcProject p("PROGRAM SEQ VAR X : BOOL; END_VAR");
    Chart c(p.pou());
    c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")),
            c.diverge(SFCBlockKind::Parallel,
                      {c.seq({c.step(q("P1")), c.trans(q("X")), c.step(q("P1b"))}), c.lone(c.step(q("P2")))}),
            c.trans(q("TRUE")), c.step(q("Done")), c.trans(q("FALSE")), c.jump(q("InitStep"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("P1.x"), q("P1b.x"), q("P2.x"), q("Done.x")},
                    [&](int k) {
                        if (k == 4)
                            p.set(q("SEQ.X"), 1);
                    }),
              q("1: P1.x=0 P1b.x=0 P2.x=0 Done.x=0\n"
                "2: P1.x=1 P1b.x=0 P2.x=1 Done.x=0\n"
                "3: P1.x=1 P1b.x=0 P2.x=1 Done.x=0\n"
                "4: P1.x=0 P1b.x=1 P2.x=1 Done.x=0\n"
                "5: P1.x=0 P1b.x=0 P2.x=0 Done.x=1\n"
                "6: P1.x=0 P1b.x=0 P2.x=0 Done.x=1"));
}

// A jump to a labelled parallel block activates each branch's first step.
TEST(SfcRun, JumpToALabelActivatesEveryBranch)
{
    SfcProject p("PROGRAM SEQ VAR Back : BOOL; END_VAR");
    Chart c(p.pou());
    c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")),
            c.diverge(SFCBlockKind::Parallel,
                      {c.lone(c.step(q("A1"))), c.lone(c.step(q("B1")))}, q("Par")),
            c.trans(q("TRUE")), c.step(q("W")), c.trans(q("Back")), c.jump(q("Par"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("A1.x"), q("B1.x"), q("W.x")},
                    [&](int k) { p.set(q("SEQ.Back"), k == 4 ? 1 : 0); }),
              q("1: A1.x=0 B1.x=0 W.x=0\n"
                "2: A1.x=1 B1.x=1 W.x=0\n"
                "3: A1.x=0 B1.x=0 W.x=1\n"
                "4: A1.x=1 B1.x=1 W.x=0\n"
                "5: A1.x=0 B1.x=0 W.x=1\n"
                "6: A1.x=0 B1.x=0 W.x=1"));
}

// SFCPAUSE: steps hold and no action runs. SFCRESET: only InitStep active,
// stored actions reset. SFCINIT: the initial situation, nothing runs.
TEST(SfcRun, ChartControlVariables)
{
    struct Case {
        const char* flag;
        const char* expected;
    };
    const Case cases[] = {
        {"SFCPAUSE",
         "3: InitStep.x=0 S1.x=1 S2.x=0 Runs=2 Stored=2\n"
         "4: InitStep.x=0 S1.x=1 S2.x=0 Runs=2 Stored=2\n"
         "5: InitStep.x=0 S1.x=1 S2.x=0 Runs=2 Stored=2\n"
         "6: InitStep.x=0 S1.x=1 S2.x=0 Runs=3 Stored=3"},
        {"SFCRESET",
         "3: InitStep.x=0 S1.x=1 S2.x=0 Runs=2 Stored=2\n"
         "4: InitStep.x=1 S1.x=0 S2.x=0 Runs=2 Stored=2\n"
         "5: InitStep.x=1 S1.x=0 S2.x=0 Runs=2 Stored=2\n"
         "6: InitStep.x=0 S1.x=1 S2.x=0 Runs=3 Stored=3"},
        {"SFCINIT",
         "3: InitStep.x=0 S1.x=1 S2.x=0 Runs=2 Stored=2\n"
         "4: InitStep.x=1 S1.x=0 S2.x=0 Runs=2 Stored=2\n"
         "5: InitStep.x=1 S1.x=0 S2.x=0 Runs=2 Stored=2\n"
         "6: InitStep.x=0 S1.x=1 S2.x=0 Runs=3 Stored=3"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.flag);
        SfcProject p(q("PROGRAM SEQ VAR %1 : BOOL; Runs : INT; Stored : INT; END_VAR").arg(q(cs.flag)).toUtf8());
        Chart c(p.pou());
        CSFCStep* s1 = c.step(q("S1"));
        c.action(s1, q("N"), q("Count"));
        c.action(s1, q("S"), q("Keep"));
        p.stAction(q("Count"), q("Runs := Runs + 1;"));
        p.stAction(q("Keep"), q("Stored := Stored + 1;"));
        c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")), s1, c.trans(q("S1.t >= T#30ms")), c.step(q("S2")),
                c.trans(q("FALSE")), c.jump(q("InitStep"))});
        ASSERT_BUILT(p);
        const QString all = trace(p, 6, {q("InitStep.x"), q("S1.x"), q("S2.x"), q("Runs"), q("Stored")},
                                  [&](int k) { p.set(q("SEQ.") + q(cs.flag), k == 4 || k == 5 ? 1 : 0); });
        EXPECT_EQ(all.split(QLatin1Char('\n')).mid(2).join(QLatin1Char('\n')), q(cs.expected)) << all.toStdString();
    }
}

// The qualifiers through the action control block, timed on the task's
// clock. Step S is active in cycles k..k+5 (k = 2) unless the case leaves
// it earlier; the step ResetStep, which resets the action (R), is active from
// cycle m = 12. The list is the cycles in which the action ran (for the
// Boolean action: in which it was TRUE).
TEST(SfcRun, QualifiersRunTheActionInTheirCycles)
{
    struct Case {
        const char* qualifier;
        int leaveAt;  // the cycle in which S is left (its last active cycle is one before)
        const char* expected;
        bool booleanAction = false;
    };
    const Case cases[] = {
        {"N", 8, "2 3 4 5 6 7"},
        {"P", 8, "2"},
        {"P1", 8, "2"},
        {"P0", 8, "8"},
        {"S", 8, "2 3 4 5 6 7 8 9 10 11"},
        {"L T#30ms", 8, "2 3 4"},
        {"D T#30ms", 8, "5 6 7"},
        {"SD T#30ms", 3, "5 6 7 8 9 10 11"},
        {"DS T#30ms", 8, "5 6 7 8 9 10 11"},
        {"DS T#30ms", 4, ""},
        {"SL T#30ms", 3, "2 3 4"},
        {" l   t#30ms ", 8, "2 3 4"},
        {"N", 8, "2 3 4 5 6 7", true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.qualifier) + (cs.booleanAction ? " (Boolean action)" : ""));
        SfcProject p("PROGRAM SEQ VAR Leave : BOOL; GoR : BOOL; Runs : INT; Flag : BOOL; Entries : INT; "
                     "Exits : INT; END_VAR");
        Chart c(p.pou());
        CSFCStep* s = c.step(q("S"));
        CSFCStep* rs = c.step(q("ResetStep"));
        const QString action = cs.booleanAction ? q("Flag") : q("Act");
        c.action(s, q(cs.qualifier), action);
        c.action(rs, q("R"), action);
        if (!cs.booleanAction)
            p.stAction(q("Act"), q("Runs := Runs + 1;"));
        s->SetEntryAction(true);
        s->SetExitAction(true);
        p.stAction(q("VP_%1_Entry").arg(s->GetID()), q("Entries := Entries + 1;"));
        p.stAction(q("VP_%1_Exit").arg(s->GetID()), q("Exits := Exits + 1;"));
        c.root({c.initStep(q("InitStep")), c.trans(q("TRUE")), s, c.trans(q("Leave")), c.step(q("W")),
                c.trans(q("GoR")), rs, c.trans(q("FALSE")), c.jump(q("InitStep"))});
        ASSERT_BUILT(p);
        QStringList ran, entries, exits;
        qint64 runs = 0, entered = 0, left = 0;
        for (int k = 1; k <= 14; ++k) {
            p.set(q("SEQ.Leave"), k == cs.leaveAt);
            p.set(q("SEQ.GoR"), k == 12);
            ASSERT_TRUE(p.cycle()) << p.errors.join(QLatin1Char('\n')).toStdString();
            const qint64 now = cs.booleanAction ? p.value(q("SEQ.Flag")) : p.value(q("SEQ.Runs"));
            if (cs.booleanAction ? now != 0 : now != runs)
                ran << QString::number(k);
            runs = now;
            if (p.value(q("SEQ.Entries")) != entered)
                entries << QString::number(k);
            if (p.value(q("SEQ.Exits")) != left)
                exits << QString::number(k);
            entered = p.value(q("SEQ.Entries"));
            left = p.value(q("SEQ.Exits"));
        }
        EXPECT_EQ(ran.join(QLatin1Char(' ')), q(cs.expected));
        EXPECT_EQ(entries.join(QLatin1Char(' ')), q("2"));
        EXPECT_EQ(exits.join(QLatin1Char(' ')), QString::number(cs.leaveAt));
    }
}

// An SFC function block calls its actions with its own instance: two
// instances keep their own steps and counters.
TEST(SfcRun, FunctionBlockChartsRunPerInstance)
{
    SfcProject p("FUNCTION_BLOCK SEQ VAR_INPUT Go : BOOL; END_VAR VAR Runs : INT; END_VAR");
    p.builder().pou(q("PROGRAM MAIN VAR I1 : SEQ; I2 : SEQ; END_VAR"), QString(), vp::PouLang::ST);
    auto* main = qobject_cast<CSTPOU*>(p.builder().pouNamed(q("MAIN")));
    ASSERT_NE(main, nullptr);
    main->setSTCode(q("I1(Go := TRUE); I2(Go := FALSE);"));
    Chart c(p.pou());
    CSFCStep* s1 = c.step(q("S1"));
    c.action(s1, q("N"), q("Act"));
    p.stAction(q("Act"), q("Runs := Runs + 1;"));
    c.root({c.initStep(q("InitStep")), c.trans(q("Go")), s1, c.trans(q("FALSE")), c.jump(q("InitStep"))});
    ASSERT_TRUE(p.compile(q("MAIN"))) << p.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(p.load()) << p.errors.join(QLatin1Char('\n')).toStdString();
    for (int k = 1; k <= 4; ++k)
        ASSERT_TRUE(p.cycle()) << p.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(p.value(q("MAIN.I1.S1.x")), 1);
    EXPECT_EQ(p.value(q("MAIN.I1.Runs")), 3);
    EXPECT_EQ(p.value(q("MAIN.I2.InitStep.x")), 1);
    EXPECT_EQ(p.value(q("MAIN.I2.Runs")), 0);
}

// A RETURN written in an inlined ST child ends that child only: the rest
// of the chart's cycle still runs. InitStep's step action returns early
// while Hold is set (A stops counting, its N action Act still counts D),
// the transition's POU returns right after setting its value (the token
// still passes), and S1's step action leaves a loop by RETURN (B counts
// each cycle, never 100); S2's step action after it counts C every cycle.
TEST(SfcRun, ReturnInAnInlinedChildEndsOnlyThatChild)
{
    SfcProject p("PROGRAM SEQ VAR Go : BOOL; Hold : BOOL; A : INT; B : INT; C : INT; D : INT; END_VAR");
    Chart c(p.pou());
    CSFCPOU* seq = p.pou();
    CSFCInitStep* init = c.initStep(q("InitStep"));
    init->SetStepAction(true);
    p.stAction(q("VP_%1").arg(init->GetID()), q("IF Hold THEN\n  RETURN;\nEND_IF;\nA := A + 1;"));
    c.action(init, q("N"), q("Act"));
    p.stAction(q("Act"), q("D := D + 1;"));
    CSFCTransition* t = c.trans(q("Go"));
    t->SetTransPOU(true);
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Transition, t->GetTransPOUName(seq), vp::PouLang::ST));
    CPOU* tp = nullptr;
    ASSERT_TRUE(seq->GetActionPOU(t->GetTransPOUName(seq), tp));
    qobject_cast<CSTPOU*>(tp)->setSTCode(q("TRANS := Go;\nIF Go THEN\n  RETURN;\nEND_IF;\nTRANS := FALSE;"));
    CSFCStep* s1 = c.step(q("S1"));
    s1->SetStepAction(true);
    p.stAction(q("VP_%1").arg(s1->GetID()), q("WHILE TRUE DO\n  B := B + 1;\n  RETURN;\nEND_WHILE;\nB := 100;"));
    CSFCStep* s2 = c.step(q("S2"));
    s2->SetStepAction(true);
    p.stAction(q("VP_%1").arg(s2->GetID()), q("C := C + 1;"));
    c.root({init, t, c.diverge(SFCBlockKind::Parallel, {c.lone(s1), c.lone(s2)}), c.trans(q("FALSE")),
            c.jump(q("InitStep"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("InitStep.x"), q("S1.x"), q("S2.x"), q("A"), q("B"), q("C"), q("D")},
                    [&](int k) {
                        if (k == 2)
                            p.set(q("SEQ.Hold"), 1);
                        if (k == 4)
                            p.set(q("SEQ.Go"), 1);
                    }),
              q("1: InitStep.x=1 S1.x=0 S2.x=0 A=1 B=0 C=0 D=1\n"
                "2: InitStep.x=1 S1.x=0 S2.x=0 A=1 B=0 C=0 D=2\n"
                "3: InitStep.x=1 S1.x=0 S2.x=0 A=1 B=0 C=0 D=3\n"
                "4: InitStep.x=0 S1.x=1 S2.x=1 A=1 B=1 C=1 D=3\n"
                "5: InitStep.x=0 S1.x=1 S2.x=1 A=1 B=2 C=2 D=3\n"
                "6: InitStep.x=0 S1.x=1 S2.x=1 A=1 B=3 C=3 D=3"));
}
