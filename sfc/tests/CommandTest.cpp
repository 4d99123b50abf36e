// The edit commands: each one applied, taken back and applied again gives
// back the very bytes and objects of the chart; the history lists.

#include "ChartInvariants.h"
#include "SFCTestSupport.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCDialogs.h>
#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

using namespace sfctest;

namespace {

// The bytes as saved now: the edits lay the chart out themselves.
QByteArray bytesOf(CSFCPOU* pou)
{
    return saveBytes(pou);
}

// The chart a test built, as the opened editor lays it out and shows it.
QByteArray shownBytes(CSFCPOU* pou)
{
    // A chart put together through Chart has not been through a command yet, so it is laid out
    // here first. Without this the baseline could differ from the bytes after an undo in layout
    // alone.
    pou->UpdatePOU();
    return saveBytes(pou);
}

using Verb = std::function<void(CSFCPOU*)>;

// The block that holds the element.
CSFCLogicBlock* holder(CSFCElement* e)
{
    return e->GetLogicBlock();
}

// Tests that need their own chart build it in tank. The history tests work on pou and project,
// which come from the base fixture. The undo limit is set through static calls and so outlives a
// test, which is why it is saved and put back around each one.
class CommandTest : public SfcTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since project is dereferenced a few lines below.
        SfcTest::SetUp();
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        // High enough that no test here loses a command by accident. The tests about dropping
        // commands lower the limit themselves.
        CAppGlobalFunc::SetMaxRedoUndoNum(100);
        tank = sfcPou(*project, QStringLiteral("Tank"));
        ASSERT_NE(tank, nullptr);
        tank->OnInitialUpdate();
    }
    void TearDown() override
    {
        // Tests leave the limit at 0, 1 or 2, which would otherwise carry over into the next test
        // of the same process.
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        SfcTest::TearDown();
    }

    // Looked up in the project that SetUp finds. The round-trip test rebuilds project for its
    // rows, so it fetches the POU again and does not use this pointer.
    CSFCPOU* tank = nullptr;
    int m_savedMax = 0;
};

// One row: builds a chart in the POU, selects, and answers the command; the
// checks look at the chart after the first application and after undo.
struct Refs {
    // Filled by a row's setup under names of its choosing and read by its checks. The values are
    // plain QObject pointers, so flows, blocks, elements and POUs share one map, and a check can
    // ask for the very same object and not just an equal one. The map owns nothing.
    QMap<QString, QObject*> at;
    template <class T>
    T* get(const char* name) const
    {
        // Gives null for an unknown name as well as for an object of another type. Checks that
        // dereference the result at once depend on setup having stored that key with that type.
        return qobject_cast<T*>(at.value(QString::fromLatin1(name)));
    }
};

// The selection made in setup must still stand when the returned verb runs, and the verb must
// leave exactly one command on the undo list.
struct RoundTrip {
    const char* name;
    // Builds the chart, selects as the user does and answers the verb
    // the user then gives.
    std::function<Verb(CSFCPOU*, Chart&, Refs&)> setup;
    // Runs after the first application and not after the redo, where comparing bytes does the
    // work. Either check may be null, as in the row for the left alternative.
    std::function<void(CSFCPOU*, Refs&)> applied;
    std::function<void(CSFCPOU*, Refs&)> undone;
};

// A null element or one of another class ends up as "?", since qobject_cast passes null through.
QString nameOf(const CSFCElement* e)
{
    if (auto* step = qobject_cast<const CSFCStep*>(e))
        return step->GetStepName();
    if (auto* t = qobject_cast<const CSFCTransition*>(e))
        return t->GetTransText();
    // The arrow keeps a jump to Init ("->Init") apart from the step Init in the compared texts.
    if (auto* j = qobject_cast<const CSFCJump*>(e))
        return QStringLiteral("->") + j->GetTarget();
    return QStringLiteral("?");
}

std::string kinds(const CSFCFlow* flow);

// Recurses through flows and blocks. In "Init A(Trans1 | T1 S2 T3) S4 T5 ->Init" the spaces
// separate the blocks of one flow, the bar separates the branches of a diverging block, and A or P
// tells alternative from parallel.
QString kindsOf(const CSFCFlow* flow)
{
    // The tree as nested kinds and element texts.
    QString out;
    // A flow takes one of two forms: a single element held directly, with an empty block list, or
    // a list of blocks. The direct form has to be tested first, or a branch with one element would
    // print as nothing.
    if (flow->GetElement())
        return nameOf(flow->GetElement());
    for (const CSFCLogicBlock* b : *flow->GetBlockList()) {
        if (!out.isEmpty())
            out += ' ';
        // A block with an element is a leaf. One without is a divergence whose branches are flows
        // again, which is where the recursion goes on.
        if (b->GetElement()) {
            out += nameOf(b->GetElement());
            continue;
        }
        // Whatever is not Alternative prints as parallel, so this relies on blocks without an
        // element being one of those two kinds.
        out += b->GetKind() == SFCBlockKind::Alternative ? "A(" : "P(";
        QStringList branches;
        for (const CSFCFlow* f : *b->GetFlowList())
            branches << kindsOf(f);
        out += branches.join(QStringLiteral(" | ")) + ")";
    }
    return out;
}

// A std::string compares directly with the literals in the checks and is printed readably by gtest
// when they fail.
std::string kinds(const CSFCFlow* flow)
{
    return kindsOf(flow).toStdString();
}

}  // namespace

// Each row gets a fresh project and goes through apply, undo, redo and undo. Saved bytes are
// compared at each stop, and the row's own checks add what bytes cannot show, such as object
// identity.
TEST_F(CommandTest, EveryCommandUndoesToTheSameBytesAndRedoesToTheSame)
{
    // Declared ahead of the rows because the time overview row captures it by reference and
    // scripts its dialog through it.
    vp::test::ScriptedUiHost ui;
    const QList<RoundTrip> rows{
        {"next step after the only element of a branch",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* ta = c.trans("Ta");
             auto* lone = c.lone(ta);
             r.at["lone"] = lone;
             r.at["ta"] = ta;
             c.root({c.initStep("Init"),
                     c.diverge(1, {lone, c.seq({c.trans("Tb"), c.step("S2"), c.trans("Tc")})}), c.step("S3"),
                     c.trans("T4"), c.jump("Init")});
             // The branch holds Ta directly and not in a block of its list, so the flow is
             // selected instead of a block.
             selectFlow(pou, lone);
             return [](CSFCPOU* p) { p->OnInsertNextStep(); };
         },
         [](CSFCPOU* pou, Refs& r) {
             auto* lone = r.get<CSFCFlow>("lone");
             // The flow has to change from the direct form to a list: Ta, the new step and a new
             // transition. This is an ASSERT because the at() calls below would run past the end
             // of a shorter list.
             ASSERT_EQ(lone->GetBlockList()->size(), 3);
             // Ta itself moves into the first block; a copy would fail here.
             EXPECT_EQ(lone->GetBlockList()->at(0)->GetElement(), r.get<CSFCElement>("ta"));
             EXPECT_TRUE(lone->GetBlockList()->at(1)->GetElement()->inherits("CSFCStep"));
             EXPECT_TRUE(lone->GetBlockList()->at(2)->GetElement()->inherits("CSFCTransition"));
             // Init, S2 and S3 were there, and the inserted step makes 4.
             EXPECT_EQ(pou->GetStepCount(), 4);
         },
         [](CSFCPOU*, Refs& r) {
             auto* lone = r.get<CSFCFlow>("lone");
             // Undo must also bring back the direct form. A list with Ta as its one block would
             // print the same through kinds().
             EXPECT_TRUE(lone->GetBlockList()->isEmpty());
             EXPECT_EQ(lone->GetElement(), r.get<CSFCElement>("ta"));
         }},
        {"previous step before a flow's first transition",
         [](CSFCPOU* pou, Chart& c, Refs&) {
             auto* t1 = c.trans("T1");
             c.root({c.initStep("Init"), t1, c.jump("Init")});
             selectBlocks(pou, {holder(t1)});
             return [](CSFCPOU* p) { p->OnInsertPreviousStep(); };
         },
         [](CSFCPOU* pou, Refs&) {
             // A step cannot come in alone: Init Step1 T1 would put two steps side by side. So
             // Trans1 is inserted with it, and steps and transitions still take turns.
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init Trans1 Step1 T1 ->Init");
         },
         [](CSFCPOU* pou, Refs&) { EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 ->Init"); }},
        {"left alternative around a range",
         [](CSFCPOU* pou, Chart& c, Refs&) {
             auto* t1 = c.trans("T1");
             auto* t3 = c.trans("T3");
             auto* s2 = c.step("S2");
             c.root({c.initStep("Init"), t1, s2, t3, c.step("S4"), c.trans("T5"), c.jump("Init")});
             // The run begins and ends with a transition, as a branch of an alternative must, so
             // it can be wrapped as it stands.
             selectBlocks(pou, {holder(t1), holder(s2), holder(t3)});
             return [](CSFCPOU* p) { p->OnInsertLeftAlterNative(); };
         },
         [](CSFCPOU* pou, Refs&) {
             // The selected run becomes the right branch, and the new branch on its left starts
             // out with a single transition.
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init A(Trans1 | T1 S2 T3) S4 T5 ->Init");
         },
         nullptr},
        {"right parallel on a parallel block",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* par = c.diverge(2, {c.lone(c.step("Sa")), c.lone(c.step("Sb"))});
             r.at["par"] = par;
             c.root({c.initStep("Init"), c.trans("T1"), par, c.trans("T2"), c.jump("Init")});
             // With the whole parallel block selected, the command adds a branch to that block and
             // does not nest a new one around it.
             selectBlocks(pou, {par});
             return [](CSFCPOU* p) { p->OnInsertRightParallel(); };
         },
         [](CSFCPOU* pou, Refs&) {
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 P(Sa | Sb | Step1) T2 ->Init");
         },
         [](CSFCPOU*, Refs& r) { EXPECT_EQ(r.get<CSFCLogicBlock>("par")->GetFlowList()->size(), 2); }},
        {"transition-jump closing a parallel branch",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* sb = c.lone(c.step("Sb"));
             r.at["sb"] = sb;
             c.root({c.initStep("Init"), c.trans("T1"), c.diverge(2, {c.lone(c.step("Sa")), sb}), c.trans("T2"),
                     c.jump("Init")});
             // The branch holds Sb directly, so here too the flow is selected.
             selectFlow(pou, sb);
             return [](CSFCPOU* p) { p->OnInsertTransJump(); };
         },
         [](CSFCPOU* pou, Refs&) {
             // T1 and T2 plus the Trans1 that must stand between Sb and the new jump.
             EXPECT_EQ(pou->GetTransCount(), 3);
             // The new jump starts with the target text InitStep, although the initial step of
             // this chart is called Init.
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 P(Sa | Sb Trans1 ->InitStep) T2 ->Init");
         },
         [](CSFCPOU* pou, Refs& r) {
             EXPECT_EQ(pou->GetTransCount(), 2);
             // The branch is back to holding Sb directly and not through a block list.
             EXPECT_NE(r.get<CSFCFlow>("sb")->GetElement(), nullptr);
         }},
        {"the parallel label LOOP",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* t1 = c.trans("T1");
             auto* par = c.diverge(2, {c.lone(c.step("Sa")), c.lone(c.step("Sb"))});
             r.at["par"] = par;
             c.root({c.initStep("Init"), t1, par, c.trans("T2"), c.jump("Init")});
             // The transition in front is selected, yet the label goes to the parallel block that
             // follows it.
             selectBlocks(pou, {holder(t1)});
             return [](CSFCPOU* p) { p->OnExtrasAddLabel(); };
         },
         [](CSFCPOU* pou, Refs& r) {
             EXPECT_EQ(r.get<CSFCLogicBlock>("par")->GetLabel(), QStringLiteral("LOOP"));
             // A labelled block is also entered in a list of the POU, so undo has two things to
             // take back: the text and the entry.
             EXPECT_TRUE(pou->GetLogicBlockList().contains(r.get<CSFCLogicBlock>("par")));
         },
         [](CSFCPOU* pou, Refs& r) {
             EXPECT_TRUE(r.get<CSFCLogicBlock>("par")->GetLabel().isEmpty());
             EXPECT_TRUE(pou->GetLogicBlockList().isEmpty());
         }},
        {"time overview: only the changed row",
         [&ui](CSFCPOU*, Chart& c, Refs& r) {
             auto* s2 = c.step("S2");
             auto* s3 = c.step("S3");
             s2->SetMinTime(QStringLiteral("T#1s"));
             s2->SetMaxTime(QStringLiteral("T#3s"));
             s3->SetMaxTime(QStringLiteral("T#8s"));
             r.at["s2"] = s2;
             r.at["s3"] = s3;
             c.root({c.initStep("Init"), c.trans("T1"), s2, c.trans("T2"), s3, c.trans("T3"), c.jump("Init")});
             // The answer has to be registered before the verb runs, as the handler acts on the
             // dialog while the command has it open.
             ui.expectDialog(QStringLiteral("TimeOverview"), [](QDialog* d) {
                 auto* dialog = qobject_cast<TimeOverview*>(d);
                 // Table rows follow the steps: 0 is Init, 1 is S2 and 2 is S3, so the edit below
                 // belongs to S3.
                 dialog->table()->setCurrentCell(2, 0);
                 // The blanks around the value are deliberate: the check expects T#4s, so they
                 // must be trimmed on the way in.
                 dialog->minTimeEdit()->setText(QStringLiteral(" T#4s "));
                 leaveField(dialog->minTimeEdit(), dialog->table());
                 // Visiting the other rows without typing loads their times into the fields. This
                 // must not count as an edit, nor carry S3's value over to S2 or Init.
                 dialog->table()->setCurrentCell(1, 0);
                 dialog->table()->setCurrentCell(0, 0);
                 d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
                 return QDialog::Accepted;
             });
             return [](CSFCPOU* p) { p->OnExtrasTimeOverview(); };
         },
         [](CSFCPOU*, Refs& r) {
             EXPECT_EQ(r.get<CSFCStep>("s3")->GetMinTime(), QStringLiteral("T#4s"));
             // S3 had just a maximum. Setting its minimum must leave that T#8s alone, both now and
             // after undo.
             EXPECT_EQ(r.get<CSFCStep>("s3")->GetMaxTime(), QStringLiteral("T#8s"));
             EXPECT_EQ(r.get<CSFCStep>("s2")->GetMinTime(), QStringLiteral("T#1s"));
             EXPECT_EQ(r.get<CSFCStep>("s2")->GetMaxTime(), QStringLiteral("T#3s"));
         },
         [](CSFCPOU*, Refs& r) {
             EXPECT_TRUE(r.get<CSFCStep>("s3")->GetMinTime().isEmpty());
             EXPECT_EQ(r.get<CSFCStep>("s3")->GetMaxTime(), QStringLiteral("T#8s"));
         }},
        {"delete one of two alternative branches",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* ta = c.trans("Ta");
             auto* other = c.seq({c.trans("Tb"), c.step("S2"), c.trans("Tc")});
             auto* alt = c.diverge(1, {c.lone(ta), other});
             r.at["alt"] = alt;
             r.at["ta"] = ta;
             c.root({c.initStep("Init"), alt, c.step("S3"), c.trans("T4"), c.jump("Init")});
             // Deleting this branch leaves the alternative with one branch, which is no
             // alternative any more.
             selectFlow(pou, other);
             return [](CSFCPOU* p) { p->OnEditDel(); };
         },
         [](CSFCPOU*, Refs& r) {
             auto* alt = r.get<CSFCLogicBlock>("alt");
             // The block object stays in its place but turns into a plain one: kind 0, with Ta
             // taken over as its element. Undo turns the same object back into kind 1.
             EXPECT_EQ(alt->GetKind(), 0);
             EXPECT_EQ(alt->GetElement(), r.get<CSFCElement>("ta"));
         },
         [](CSFCPOU* pou, Refs& r) {
             EXPECT_EQ(r.get<CSFCLogicBlock>("alt")->GetKind(), 1);
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init A(Ta | Tb S2 Tc) S3 T4 ->Init");
         }},
        {"delete one of two parallel branches, the other spliced in",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* sa = c.lone(c.step("Sa"));
             // The branch that stays has three blocks, so it cannot shrink to one element as in
             // the row above. Its blocks have to take the place of the parallel block in the root
             // flow.
             auto* par = c.diverge(2, {sa, c.seq({c.step("Sb"), c.trans("Tb"), c.step("Sc")})});
             r.at["par"] = par;
             c.root({c.initStep("Init"), c.trans("T1"), par, c.trans("T2"), c.jump("Init")});
             selectFlow(pou, sa);
             return [](CSFCPOU* p) { p->OnEditDel(); };
         },
         [](CSFCPOU* pou, Refs&) { EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 Sb Tb Sc T2 ->Init"); },
         [](CSFCPOU* pou, Refs& r) {
             // Index 2 is the place after Init and T1. The same block object must return there,
             // not a rebuilt one.
             EXPECT_EQ(pou->GetSFCFlow()->GetBlockList()->at(2), r.get<CSFCLogicBlock>("par"));
         }},
        {"delete collapsing a parallel branch to its first block (type 3)",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* tb = c.trans("Tb");
             auto* sc = c.step("Sc");
             auto* branch = c.seq({c.step("Sb"), tb, sc});
             r.at["branch"] = branch;
             c.root({c.initStep("Init"), c.trans("T1"), c.diverge(2, {c.lone(c.step("Sa")), branch}), c.trans("T2"),
                     c.jump("Init")});
             // Taking Tb and Sc out of Sb Tb Sc leaves one block, and the flow must then go back
             // to holding Sb directly.
             selectBlocks(pou, {holder(tb), holder(sc)});
             return [](CSFCPOU* p) { p->OnEditDel(); };
         },
         [](CSFCPOU* pou, Refs& r) {
             EXPECT_NE(r.get<CSFCFlow>("branch")->GetElement(), nullptr);
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 P(Sa | Sb) T2 ->Init");
         },
         [](CSFCPOU*, Refs& r) { EXPECT_EQ(r.get<CSFCFlow>("branch")->GetBlockList()->size(), 3); }},
        {"delete joining a parallel block into the parallel block around it",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* tb = c.trans("Tb");
             auto* sc = c.step("Sc");
             auto* inner = c.diverge(2, {c.lone(c.step("Sx")), c.lone(c.step("Sy"))});
             auto* branch = c.seq({inner, tb, sc});
             r.at["inner"] = inner;
             c.root({c.initStep("Init"), c.trans("T1"), c.diverge(2, {c.lone(c.step("Sa")), branch}), c.trans("T2"),
                     c.jump("Init")});
             // Without Tb and Sc the branch would consist of nothing but the inner parallel block.
             // Its branches Sx and Sy move up beside Sa instead of leaving a parallel directly
             // inside a parallel.
             selectBlocks(pou, {holder(tb), holder(sc)});
             return [](CSFCPOU* p) { p->OnEditDel(); };
         },
         [](CSFCPOU* pou, Refs&) { EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 P(Sa | Sx | Sy) T2 ->Init"); },
         [](CSFCPOU* pou, Refs& r) {
             // The branches that were moved out must be back in the inner block itself, not merely
             // printed in the right place.
             EXPECT_EQ(r.get<CSFCLogicBlock>("inner")->GetFlowList()->size(), 2);
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 P(Sa | P(Sx | Sy) Tb Sc) T2 ->Init");
         }},
        {"delete a run whose steps have entry actions",
         [](CSFCPOU* pou, Chart& c, Refs& r) {
             auto* s2 = c.step("S2");
             auto* t2 = c.trans("T2");
             c.root({c.initStep("Init"), c.trans("T1"), s2, t2, c.step("S3"), c.trans("T3"), c.jump("Init")});
             s2->SetEntryAction(true);
             // The entry action is a child POU found by a name derived from the step, so the flag
             // on the step and the POU have to be set up together.
             EXPECT_TRUE(pou->AddPOU(4, s2->GetEntryActionPOUName(pou), 2));
             CPOU* child = nullptr;
             EXPECT_TRUE(pou->GetActionPOU(s2->GetEntryActionPOUName(pou), child));
             r.at["child"] = child;
             // Refs carries only QObject pointers, so the name travels as the objectName of a
             // helper object. The helper is parented to the POU, which frees it.
             r.at["name"] = new QObject(pou);
             r.at["name"]->setObjectName(s2->GetEntryActionPOUName(pou));
             selectBlocks(pou, {holder(s2), holder(t2)});
             return [](CSFCPOU* p) { p->OnEditDel(); };
         },
         [](CSFCPOU* pou, Refs& r) {
             CPOU* found = nullptr;
             // The child POU must go with its step, or an entry action would stay behind without
             // an owner.
             EXPECT_FALSE(pou->GetActionPOU(r.at["name"]->objectName(), found));
             EXPECT_EQ(kinds(pou->GetSFCFlow()), "Init T1 S3 T3 ->Init");
         },
         [](CSFCPOU* pou, Refs& r) {
             CPOU* found = nullptr;
             EXPECT_TRUE(pou->GetActionPOU(r.at["name"]->objectName(), found));
             // Undo attaches the same child again. A newly made one would have lost whatever the
             // action contained.
             EXPECT_EQ(found, r.at["child"]);
         }},
    };

    for (const RoundTrip& row : rows) {
        // Names the row in each failure message, including those raised inside the row's lambdas.
        SCOPED_TRACE(row.name);
        // The old project goes first: it puts back the station it found.
        project.reset();
        // A new project gives each row an empty undo list and untouched numbering, which the
        // expected names Step1 and Trans1 depend on.
        project = buildProject();
        CSFCPOU* pou = sfcPou(*project, QStringLiteral("Tank"));
        pou->OnInitialUpdate();
        Chart chart(pou);
        Refs refs;
        const Verb verb = row.setup(pou, chart, refs);
        // A faulty starting chart would make the later checks meaningless. An ASSERT here or below
        // ends the whole test, so the remaining rows do not run.
        ASSERT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
        // Taken after setup has made the selection, so the layout update must leave that selection
        // in place for the verb.
        const QByteArray before = shownBytes(pou);
        verb(pou);
        // A verb that refused the selection would leave 0 commands, and one that split its work
        // would leave more than 1.
        ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
        // The pointer is used on through undo and redo, since the same command object passes
        // between the two lists. State 1 means applied, 2 taken back.
        CSFCRedoUndoCmd* cmd = pou->GetUndoCmdList()->last();
        EXPECT_EQ(cmd->GetState(), 1);
        EXPECT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
        const QByteArray after = bytesOf(pou);
        // Without this a command that changes nothing would pass the undo and redo comparisons.
        EXPECT_NE(after, before);
        if (row.applied)
            row.applied(pou, refs);
        pou->Undo();
        EXPECT_EQ(cmd->GetState(), 2);
        EXPECT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
        EXPECT_EQ(bytesOf(pou), before);
        if (row.undone)
            row.undone(pou, refs);
        pou->Redo();
        EXPECT_EQ(cmd->GetState(), 1);
        EXPECT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
        // The redo must bring back the same generated names and layout, not number the new
        // elements afresh.
        EXPECT_EQ(bytesOf(pou), after);
        // Taken back once more and replaced by a new edit: the command goes.
        pou->Undo();
        // A second undo shows that the redo left the command complete enough to be taken back
        // again.
        EXPECT_EQ(bytesOf(pou), before);
    }
}

TEST_F(CommandTest, DeletingAnActionBlockLowersTheCountAndUndoPutsItBackInPlace)
{
    Chart c(tank);
    auto* s1 = c.step("S1");
    c.action(s1, QStringLiteral("N"), QStringLiteral("A1"));
    // The middle one of three is used because its place tells: a block merely appended by undo
    // would come back at index 2 instead of 1.
    CSFCActionBlock* second = c.action(s1, QStringLiteral("S"), QStringLiteral("A2"));
    c.action(s1, QStringLiteral("R"), QStringLiteral("A3"));
    c.root({c.initStep("Init"), c.trans("T1"), s1, c.trans("T2"), c.jump("Init")});
    const QByteArray before = shownBytes(tank);
    // A press on the block's time cell selects it (its qualifier and name
    // cells would open their pick lists).
    pressAside(tank, second->GetTimeRect().center().toPoint());
    // Confirms that the press picked the action block and not its step, so that OnEditDel below
    // deletes the block.
    ASSERT_TRUE(tank->GetSelectActionBlockFlag());
    ASSERT_EQ(tank->GetSelectActionBlock(), second);
    ASSERT_TRUE(tank->OnEditDel());
    EXPECT_EQ(s1->GetActionCount(), 2);
    EXPECT_FALSE(s1->GetActionBlockList()->contains(second));
    EXPECT_FALSE(tank->GetSelectActionBlockFlag());
    tank->Undo();
    EXPECT_EQ(s1->GetActionCount(), 3);
    EXPECT_EQ(s1->GetActionBlockList()->indexOf(second), 1);
    EXPECT_EQ(bytesOf(tank), before);
}

// A refused command must leave no trace: no entry in the undo list and no changed byte. One chart
// therefore serves for all the rows.
TEST_F(CommandTest, SelectionsThatDoNotFitPrepareNothing)
{
    Chart c(tank);
    auto* init = c.initStep("Init");
    auto* t1 = c.trans("T1");
    auto* s2 = c.step("S2");
    auto* t2 = c.trans("T2");
    auto* jump = c.jump("Init");
    c.root({init, t1, s2, t2, jump});
    struct Row {
        const char* name;
        QList<CSFCLogicBlock*> blocks;
        Verb verb;
    };
    // Runs that would break the alternation of steps and transitions are refused. Deleting S2
    // alone would leave T1 next to T2, and deleting T1 S2 T2 would leave Init directly before the
    // jump. A run such as S2 T2 removes one of each and is accepted in other tests.
    const QList<Row> rows{
        {"previous step before the initial step", {holder(init)}, [](CSFCPOU* p) { p->OnInsertPreviousStep(); }},
        {"next step after a jump", {holder(jump)}, [](CSFCPOU* p) { p->OnInsertNextStep(); }},
        {"parallel branch around the initial step", {holder(init)}, [](CSFCPOU* p) { p->OnInsertLeftParallel(); }},
        {"alternative branch around a step", {holder(s2)}, [](CSFCPOU* p) { p->OnInsertRightAlterNative(); }},
        {"jump in the root flow", {holder(t2)}, [](CSFCPOU* p) { p->OnInsertSFCJump(); }},
        {"label without a parallel block after", {holder(t1)}, [](CSFCPOU* p) { p->OnExtrasAddLabel(); }},
        {"delete a lone step", {holder(s2)}, [](CSFCPOU* p) { p->OnEditDel(); }},
        {"delete from a transition to a transition", {holder(t1), holder(s2), holder(t2)}, [](CSFCPOU* p) { p->OnEditDel(); }},
        {"delete a run beginning with the initial step", {holder(init), holder(t1)}, [](CSFCPOU* p) { p->OnEditDel(); }},
        {"delete the jump closing the root flow", {holder(jump)}, [](CSFCPOU* p) { p->OnEditDel(); }},
    };
    const QByteArray before = shownBytes(tank);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        selectBlocks(tank, row.blocks);
        // Makes sure the refusal is about what is selected and not about nothing being selected.
        ASSERT_TRUE(tank->GetSelectedFlag());
        row.verb(tank);
        EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
        EXPECT_EQ(bytesOf(tank), before);
        EXPECT_TRUE(chartFault(tank).isEmpty());
    }
}

// --- history -----------------------------------------------------------------------------------

namespace {

// The element pressed on and a next step inserted after it: whether the
// step came.
bool nextStepAfter(CSFCPOU* pou, CSFCElement* e)
{
    // Exactly one more step counts as success, so a refused insertion gives false and the callers'
    // ASSERT stops the test. The element is selected by a press, as in the editor, and not through
    // selectBlocks.
    const int steps = pou->GetStepCount();
    pressParts(pou, e);
    pou->OnInsertNextStep();
    return pou->GetStepCount() == steps + 1;
}

}  // namespace

TEST_F(CommandTest, UndoAndRedoOnEmptyListsChangeAndMarkNothing)
{
    // Cleared beforehand so that a mark seen at the end can only come from Undo or Redo.
    pou->SetPOUChanged(false);
    const QByteArray before = bytesOf(pou);
    pou->Undo();
    pou->Redo();
    EXPECT_FALSE(pou->IsPOUChanged());
    EXPECT_EQ(bytesOf(pou), before);
}

TEST_F(CommandTest, AMaximumOfZeroDropsTheNewCommandAtOnceAndKeepsItsChange)
{
    // SetUp has already set 100, and TearDown restores the value saved before that.
    CAppGlobalFunc::SetMaxRedoUndoNum(0);
    CSFCElement* first = pou->GetElementMap().first();
    ASSERT_TRUE(nextStepAfter(pou, first));
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    // The chart starts with one step. The second one stays, although there is no command left to
    // take it back.
    EXPECT_EQ(pou->GetStepCount(), 2);
    EXPECT_TRUE(chartFault(pou).isEmpty());
}

// A push adds one command and drops at most one, so a list already over the limit does not shrink
// to it. With 4 commands and a limit of 2, the next push makes 5, drops the oldest and ends at 4
// again.
TEST_F(CommandTest, ALoweredMaximumDropsOneCommandPerPush)
{
    CSFCElement* init = pou->GetElementMap().first();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(nextStepAfter(pou, init));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 4);
    CAppGlobalFunc::SetMaxRedoUndoNum(2);
    // Remembered before the push: once the oldest command is dropped, this one must be at the
    // front.
    CSFCRedoUndoCmd* second = pou->GetUndoCmdList()->at(1);
    ASSERT_TRUE(nextStepAfter(pou, init));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 4);
    EXPECT_EQ(pou->GetUndoCmdList()->first(), second);
    ASSERT_TRUE(nextStepAfter(pou, init));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 4);
    EXPECT_TRUE(chartFault(pou).isEmpty());
}

TEST_F(CommandTest, UndoAndRedoClearTheSelectionAndMarkThePOUChanged)
{
    CSFCElement* init = pou->GetElementMap().first();
    ASSERT_TRUE(nextStepAfter(pou, init));
    // The run from the initial step to the new step pressed on.
    pressParts(pou, init, pou->GetElementMap().last());
    ASSERT_TRUE(pou->GetSelectedFlag());
    ASSERT_TRUE(pou->GetMultiSelectedFlag());
    // These conditions have to hold beforehand, or the cleared state after Undo would prove
    // nothing.
    ASSERT_NE(pou->GetSelectedRect(), QRectF(0, 0, 0, 0));
    pou->SetPOUChanged(false);
    pou->Undo();
    EXPECT_FALSE(pou->GetSelectedFlag());
    EXPECT_FALSE(pou->GetMultiSelectedFlag());
    EXPECT_EQ(pou->GetSelectedRect(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(pou->IsPOUChanged());
    EXPECT_EQ(pou->GetRedoCmdList()->size(), 1);
    // Undo has just cleared the selection, so a new one is made to show that Redo clears it as
    // well.
    pressParts(pou, init);
    ASSERT_TRUE(pou->GetSelectedFlag());
    pou->Redo();
    EXPECT_FALSE(pou->GetSelectedFlag());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
}

TEST_F(CommandTest, ANewEditFreesWhatATakenBackCommandHadInserted)
{
    CSFCElement* init = pou->GetElementMap().first();
    ASSERT_TRUE(nextStepAfter(pou, init));
    CSFCElement* inserted = pou->GetElementMap().last();
    // QPointer turns null when its object is destroyed, so the test can ask about the element and
    // the command after they may be gone.
    QPointer<CSFCElement> watch(inserted);
    QPointer<CSFCRedoUndoCmd> cmd(pou->GetUndoCmdList()->last());
    pou->Undo();
    // The element is out of the chart but must live on, as a redo would put this same object back.
    EXPECT_FALSE(watch.isNull());
    // A new edit empties the redo list. The command taken back goes with it, and so does the
    // element it was holding.
    ASSERT_TRUE(nextStepAfter(pou, init));
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    EXPECT_TRUE(cmd.isNull());
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(chartFault(pou).isEmpty());
}

// A deletion that the next edit pushes off the undo list frees what it took
// out, the detached child POU of an entry action included, with itself.
TEST_F(CommandTest, ADeletionPushedOffTheUndoListFreesWhatItTookOut)
{
    // With room for one command, the next insertion pushes the deletion off the list.
    CAppGlobalFunc::SetMaxRedoUndoNum(1);
    Chart c(tank);
    auto* init = c.initStep("Init");
    auto* s2 = c.step("S2");
    auto* t2 = c.trans("T2");
    c.root({init, c.trans("T1"), s2, t2, c.step("S3"), c.trans("T3"), c.jump("Init")});
    s2->SetEntryAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetEntryActionPOUName(tank), 2));
    CPOU* child = nullptr;
    ASSERT_TRUE(tank->GetActionPOU(s2->GetEntryActionPOUName(tank), child));
    // Watched from before the deletion, while the objects still belong to the chart, through to
    // the point where the command frees them.
    const QPointer<CSFCStep> step(s2);
    const QPointer<CSFCTransition> transition(t2);
    const QPointer<CPOU> entry(child);
    selectBlocks(tank, {holder(s2), holder(t2)});
    ASSERT_TRUE(tank->OnEditDel());
    ASSERT_EQ(tank->GetUndoCmdList()->size(), 1);
    const QPointer<CSFCRedoUndoCmd> deletion(tank->GetUndoCmdList()->last());
    // Kept for an undo.
    EXPECT_FALSE(step.isNull());
    EXPECT_FALSE(entry.isNull());
    // Pushing this command drops the deletion, after which no undo can ask for S2, T2 or the child
    // POU again.
    ASSERT_TRUE(nextStepAfter(tank, init));
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(deletion.isNull());
    EXPECT_TRUE(step.isNull());
    EXPECT_TRUE(transition.isNull());
    EXPECT_TRUE(entry.isNull());
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    // Init, S2 and S3 make 3; the deletion takes one and the insertion adds one. Dropping the
    // command must not disturb that count.
    EXPECT_EQ(tank->GetStepCount(), 3);
}

TEST_F(CommandTest, CanInsertJump2ClimbsWhileOnlyOneBranchEndIsOpen)
{
    {
        Chart c(tank);
        auto* ta2 = c.trans("Ta2");
        // Both branches end in a transition, so both still lead on to S9.
        auto* alt = c.diverge(1, {c.seq({c.trans("Ta"), c.step("Sa"), ta2}), c.seq({c.trans("Tb"), c.step("Sb"), c.trans("Tb2")})});
        c.root({c.initStep("Init"), alt, c.step("S9"), c.trans("T9"), c.jump("Init")});
        ASSERT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
        // Two open ends: closing one leaves the other.
        EXPECT_TRUE(tank->CanInsertJump2(holder(ta2)));
        // Blocks of the root flow never; nor one that is not last.
        EXPECT_FALSE(tank->CanInsertJump2(alt));
        // The first block of the branch holds Ta, with Sa and Ta2 after it; a jump there would cut
        // them off.
        EXPECT_FALSE(tank->CanInsertJump2(alt->GetFlowList()->first()->GetBlockList()->first()));
    }
    // A second POU is used because tank already holds the chart from above.
    CSFCPOU* seq = sfcPou(*project, QStringLiteral("Seq"));
    Chart c(seq);
    auto* ta2 = c.trans("Ta2");
    // The second branch already ends in a jump, which leaves Ta2 as the one way on to S9. Closing
    // that too would leave S9 out of reach, so the question passes from the branch to the block
    // alt.
    auto* alt = c.diverge(1, {c.seq({c.trans("Ta"), c.step("Sa"), ta2}), c.seq({c.trans("Tb"), c.jump("Init")})});
    c.root({c.initStep("Init"), alt, c.step("S9"), c.trans("T9"), c.jump("Init")});
    ASSERT_TRUE(chartFault(seq).isEmpty()) << chartFault(seq).toStdString();
    // The last open end: decided one level up, where the block is not last.
    EXPECT_FALSE(seq->CanInsertJump2(holder(ta2)));
}
