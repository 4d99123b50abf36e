// Child bodies written in CFC or LD that the chart's code takes in where
// they run (step actions, entry actions, transition bodies), compiled by
// the project compile and run on the virtual machine: a body that starts
// with a label keeps it for its jumps, a CFC body an element of which
// gives no code fails the compile with the body's own record, and a
// transition body records no cross reference of the transition's value.

#include "SFCRunSupport.h"

#include "CFCTestSupport.h"
#include "LDTestSupport.h"

#include <cfc/CCFCPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>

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

CCFCPOU* cfcChild(CSFCPOU* seq, quint8 type, const QString& name)
{
    if (!seq->AddPOU(type, name, vp::PouLang::CFC))
        return nullptr;
    CPOU* child = nullptr;
    seq->GetActionPOU(name, child);
    // As the editor makes a step's or transition's body: internal, not
    // compiled by itself.
    if (child)
        child->SetInternalPOU(true);
    return qobject_cast<CCFCPOU*>(child);
}

// N := N + 1; answers the output element of N.
CCFCOutput* increment(CCFCPOU* body, int y)
{
    using namespace cfctest;
    CCFCInput* n = addInput(body, q("N"), 100, y);
    CCFCInput* one = addInput(body, q("1"), 100, y + 40);
    CCFCBox* add = addBox(body, q("ADD"), 180, y);
    CCFCOutput* out = addOutput(body, q("N"), 340, y + 20);
    link(body, n->GetOutputPin(0), add->GetInputPin(1));
    link(body, one->GetOutputPin(0), add->GetInputPin(2));
    link(body, add->GetOutputPin(1), out->GetInputPin(0));
    return out;
}

// In execution order: the label AGAIN, N := N + 1, and a jump back to
// AGAIN while N < limit. The body counts N up to limit in one run (one more
// when N has reached it already).
void countUpTo(CCFCPOU* body, int limit)
{
    using namespace cfctest;
    addLabel(body, q("AGAIN"), 40, 40);
    increment(body, 100);
    CCFCInput* again = addInput(body, q("N"), 100, 220);
    CCFCInput* bound = addInput(body, QString::number(limit), 100, 260);
    CCFCBox* less = addBox(body, q("LT"), 180, 220);
    CCFCJump* jump = addJump(body, q("AGAIN"), 340, 240);
    link(body, again->GetOutputPin(0), less->GetInputPin(1));
    link(body, bound->GetOutputPin(0), less->GetInputPin(2));
    link(body, less->GetOutputPin(1), jump->GetInputPin(0));
}

enum class Place { StepAction, EntryAction, TransitionBody };

// InitStep (with an empty CFC body in its place), Go, S1, FALSE, jump
// InitStep; the initial step also runs the ST action Act (N), which counts
// Runs. Answers the body.
CCFCPOU* buildChart(SfcProject& p, Place place)
{
    Chart c(p.pou());
    CSFCPOU* seq = p.pou();
    CSFCInitStep* init = c.initStep(q("InitStep"));
    c.action(init, q("N"), q("Act"));
    p.stAction(q("Act"), q("Runs := Runs + 1;"));
    CSFCTransition* go = c.trans(q("Go"));
    CCFCPOU* body = nullptr;
    switch (place) {
    case Place::StepAction:
        init->SetStepAction(true);
        body = cfcChild(seq, vp::PouType::Action, init->GetStepActionPOUName(seq));
        break;
    case Place::EntryAction:
        init->SetEntryAction(true);
        body = cfcChild(seq, vp::PouType::Action, init->GetEntryActionPOUName(seq));
        break;
    case Place::TransitionBody:
        go->SetTransPOU(true);
        body = cfcChild(seq, vp::PouType::Transition, go->GetTransPOUName(seq));
        break;
    }
    c.root({init, go, c.step(q("S1")), c.trans(q("FALSE")), c.jump(q("InitStep"))});
    return body;
}

QString trace(SfcProject& p, int cycles)
{
    QStringList lines;
    for (int k = 1; k <= cycles; ++k) {
        if (!p.cycle())
            return QStringLiteral("cycle %1 failed: ").arg(k) + p.errors.join(QLatin1Char('\n'));
        lines << QStringLiteral("%1: N=%2 Runs=%3").arg(k).arg(p.value(q("SEQ.N"))).arg(p.value(q("SEQ.Runs")));
    }
    return lines.join(QLatin1Char('\n'));
}

const char* kDeclaration = "PROGRAM SEQ VAR Go : BOOL; N : INT; Runs : INT; END_VAR";

}  // namespace

// The body's first element is the label its jump goes back to: every run
// counts N up to 5 (then one more each run), and the chart around it still
// runs (Runs counts each cycle).
TEST(SfcInlinedChild, ABodyThatStartsWithALabelKeepsItForItsJump)
{
    const struct {
        const char* where;
        Place place;
        const char* trace;
    } rows[] = {
        // Runs in every cycle the step is active.
        {"step action", Place::StepAction, "1: N=5 Runs=1\n2: N=6 Runs=2\n3: N=7 Runs=3"},
        // Runs once, in the cycle the step becomes active.
        {"entry action", Place::EntryAction, "1: N=5 Runs=1\n2: N=5 Runs=2\n3: N=5 Runs=3"},
        // Runs whenever the transition's value is taken: from the second
        // cycle on (the first one only activates the initial step).
        {"transition body", Place::TransitionBody, "1: N=0 Runs=1\n2: N=5 Runs=2\n3: N=6 Runs=3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        SfcProject p(kDeclaration);
        CCFCPOU* body = buildChart(p, row.place);
        ASSERT_NE(body, nullptr);
        countUpTo(body, 5);
        ASSERT_TRUE(p.compile()) << p.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(p.load()) << p.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(trace(p, 3), q(row.trace));
    }
}

// An LD step action whose first network carries the label its last one
// jumps back to: E: F => S:G, /G => S:F, /G => JMP:E. The first pass sets
// F and jumps back, the second sets G: both are set after the first cycle.
TEST(SfcInlinedChild, AnLdBodyWhoseFirstNetworkIsLabelledKeepsTheLabel)
{
    SfcProject p("PROGRAM SEQ VAR F : BOOL; G : BOOL; END_VAR");
    Chart c(p.pou());
    CSFCPOU* seq = p.pou();
    CSFCInitStep* init = c.initStep(q("InitStep"));
    init->SetStepAction(true);
    const QString name = init->GetStepActionPOUName(seq);
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Action, name, vp::PouLang::LD));
    CPOU* child = nullptr;
    ASSERT_TRUE(seq->GetActionPOU(name, child));
    auto* ld = qobject_cast<CLDPOU*>(child);
    ASSERT_NE(ld, nullptr);
    ld->SetInternalPOU(true);
    QString error;
    ASSERT_TRUE(ldtest::buildBody(ld, {q("E: F => S:G"), q("/G => S:F"), q("/G => JMP:E")}, &error))
        << error.toStdString();
    c.root({init, c.trans(q("FALSE")), c.step(q("S1")), c.trans(q("FALSE")), c.jump(q("InitStep"))});
    ASSERT_TRUE(p.compile()) << p.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(p.load()) << p.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(p.cycle()) << p.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(p.value(q("SEQ.F")), 1);
    EXPECT_EQ(p.value(q("SEQ.G")), 1);
}

// An element of the body that passed the check but gives no code (here the
// line into the output of N loses its source after the check, while the
// named children compile, and has it back for the chart's code generator)
// fails the chart's compile: the body gets the record its own compile
// gives (3300 at the element, shown), the chart one naming the child.
TEST(SfcInlinedChild, ABodyElementWithoutCodeFailsTheCompile)
{
    for (Place place : {Place::StepAction, Place::EntryAction, Place::TransitionBody}) {
        SCOPED_TRACE(int(place));
        SfcProject p(kDeclaration);
        CCFCPOU* body = buildChart(p, place);
        ASSERT_NE(body, nullptr);
        CCFCOutput* out = increment(body, 100);
        // Lost after the check, back before anything after the chart's
        // code generation looks at the body again.
        CCFCLine* line = out->GetInputPin(0)->GetLine();
        const int source = line->GetOutputElementID();
        CSFCPOU::SetChildCompileForTests([line](CPOU* child) {
            line->SetOutputElementID(30000);
            return child->CompilePOU();
        });
        CSFCPOU* seq = p.pou();
        CSFCPOU::SetCodeGeneratorForTests([line, source, seq](tagXcgTreeNode* root) {
            line->SetOutputElementID(source);
            return seq->InvokeXcgEntrance(nullptr, root);
        });
        const bool compiled = p.compile();
        CSFCPOU::SetChildCompileForTests({});
        CSFCPOU::SetCodeGeneratorForTests({});
        EXPECT_FALSE(compiled);
        EXPECT_FALSE(p.pou()->IsPOUCompiled());
        const QList<CError*>& own = body->GetErrorList();
        ASSERT_EQ(own.size(), 1) << p.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(own.first()->GetErrorIndex(), 3300);
        EXPECT_EQ(own.first()->GetErrorContent(), q("软件内部错误，请联系厂商！"));
        EXPECT_EQ(own.first()->GetElementPosition().GetCFCElementID(), out->GetID());
        const QList<CError*>& chart = p.pou()->GetErrorList();
        ASSERT_EQ(chart.size(), 1) << p.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(chart.first()->GetErrorIndex(), 3300);
        EXPECT_EQ(chart.first()->GetErrorContent(),
                  q("软件内部错误，请联系厂商！（子POU“%1”编译失败）").arg(body->GetPOUName()));
        EXPECT_TRUE(p.errors.contains(q("3300 软件内部错误，请联系厂商！")))
            << p.errors.join(QLatin1Char('\n')).toStdString();
    }
}

// A CFC transition body reading and writing TRANS, the transition's value,
// records the variables it uses but not that value: it is the chart's
// temporary, no variable of the user's.
TEST(SfcInlinedChild, ATransitionBodyRecordsNoCrossReferenceOfItsValue)
{
    using namespace cfctest;
    SfcProject p(kDeclaration);
    CCFCPOU* body = buildChart(p, Place::TransitionBody);
    ASSERT_NE(body, nullptr);
    link(body, addInput(body, q("Go"), 100, 40)->GetOutputPin(0), addOutput(body, q("TRANS"), 300, 40)->GetInputPin(0));
    link(body, addInput(body, q("TRANS"), 100, 140)->GetOutputPin(0), addOutput(body, q("Go"), 300, 140)->GetInputPin(0));
    ASSERT_TRUE(p.compile()) << p.errors.join(QLatin1Char('\n')).toStdString();
    QStringList names;
    if (QList<CCrossRecord*>* list =
            CAppGlobalFunc::GetStation()->GetCrossTable().ByPOU().value(body->GetPOUName().toUpper(), nullptr))
        for (const CCrossRecord* record : *list)
            names << record->GetVarName();
    for (const CCrossRecord* record : body->GetLocalCrossRecords())
        names << record->GetVarName();
    names.sort();
    EXPECT_EQ(names, (QStringList{q("SEQ.GO"), q("SEQ.GO")})) << names.join(QLatin1Char(',')).toStdString();
}
