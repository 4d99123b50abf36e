// The chart walks: find hits (search output and replace hits), tool tips,
// hit tests, the rubber band selection and the renumbering of pasted parts.
#include "SFCTestSupport.h"

#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>

#include <QToolTip>

namespace {

using sfctest::Chart;

// One reported find, copied into plain values in the signal handler so that a test can compare it
// after OnSearch has returned.
struct Hit {
    QString description;
    // The element's ID, or -2 when the text was found in the label of a parallel block.
    int id;
    int offset;
    int length;
    // For a qualifier this is the index of its action block within the step; for a label it is the
    // index of the label's block.
    int index;
};

// Collects what a search reports. The inherited pou serves the tests that need a ready-made small
// chart, while tank is filled by each test through Chart. The hits arrive by signal during
// OnSearch and are appended, so a test that searches twice has to clear them in between.
class Walks : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it provides the project from which tank is taken.
        sfctest::SfcTest::SetUp();
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        ASSERT_NE(tank, nullptr);
        // The manager is a singleton and the lambda holds this fixture's address. The connection
        // has no context object, so Qt does not cut it when the fixture goes away; the handle is
        // kept for TearDown to do that.
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow,
                                      [this](CDisplayInfo& info) {
                                          const CFind* f = info.getCFind();
                                          // Display infos without a CFind are skipped, so
                                          // hits.size() counts finds alone and can be compared
                                          // with OnSearch's return value.
                                          if (!f)
                                              return;
                                          const CElementPosition& p = f->GetElementPosition();
                                          hits.append({f->GetDescription(), p.GetSFCElementID(), p.GetTextOffset(),
                                                       p.GetTextLength(), p.GetPinIndex()});
                                      });
    }
    void TearDown() override
    {
        // The singleton must not call into a fixture that is about to be destroyed, so the
        // connection goes first. The replace hits are raw pointers in tank's list: they are
        // deleted, then the list is cleared, and only then does the base class tear down its part.
        QObject::disconnect(connection);
        QToolTip::hideText();
        qDeleteAll(*tank->GetReplaceHitList());
        tank->GetReplaceHitList()->clear();
        sfctest::SfcTest::TearDown();
    }
    // Offsets in the order of arrival, so a comparison checks the order of the walk as well as the
    // values.
    QList<int> offsets() const
    {
        QList<int> out;
        for (const Hit& h : hits)
            out << h.offset;
        return out;
    }

    CSFCPOU* tank = nullptr;
    QList<Hit> hits;
    QMetaObject::Connection connection;
};

// The second argument of OnSearch is match case and the third is whole word, as the differing
// counts show. The texts Motor and Stop hold no "a", so they add nothing to the sums.
TEST_F(Walks, SearchHitsInNamesTimesAndLabels)
{
    Chart c(tank);
    CSFCStep* data = c.initStep(QStringLiteral("Data"));
    c.action(data, QStringLiteral("L T#1s"), QStringLiteral("Motor"));
    c.action(data, QStringLiteral("D T#10s"), QStringLiteral("Motor"));
    c.root({data, c.trans(QStringLiteral("Start")),
            c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("A"))), c.lone(c.step(QStringLiteral("B")))},
                      QStringLiteral("aaaa")),
            c.trans(QStringLiteral("Stop")), c.jump(QStringLiteral("Data"))});

    // Data 2, A 1, the label 4, Start 1, the jump's Data 2.
    EXPECT_EQ(tank->OnSearch(QStringLiteral("a"), false, false), 10);
    EXPECT_EQ(hits.size(), 10);
    hits.clear();
    // Match case loses only the capital A of the step: 10 - 1 = 9.
    EXPECT_EQ(tank->OnSearch(QStringLiteral("a"), true, false), 9);
    hits.clear();
    EXPECT_EQ(tank->OnSearch(QStringLiteral("a"), false, true), 1) << "whole word: the step A only";
    hits.clear();
    hits.clear();
    // Whole word still ignores case here: "data" fits the step Data and the jump's target Data,
    // once each.
    EXPECT_EQ(tank->OnSearch(QStringLiteral("data"), false, true), 2);
    ASSERT_EQ(hits.size(), 2);
    // The step comes first in the root flow and the jump last, so the first and last hits belong
    // to them.
    EXPECT_EQ(hits.first().description, QStringLiteral("步:#%1 Data").arg(data->GetID()));
    EXPECT_TRUE(hits.last().description.startsWith(QStringLiteral("跳转:#"))) << hits.last().description.toStdString();
    EXPECT_TRUE(hits.last().description.endsWith(QStringLiteral(" Data")));
    hits.clear();
    // An empty search text matches nothing, rather than matching at each position.
    EXPECT_EQ(tank->OnSearch(QString(), false, false), 0);
    EXPECT_TRUE(hits.isEmpty());

    // "a" in "Data": offsets 1 and 3, length 1.
    tank->OnSearch(QStringLiteral("a"), true, false);
    // An assertion that stops the test, because at(0) and at(1) below need two entries. Only these
    // first two, from the step Data, are checked.
    ASSERT_GE(hits.size(), 2);
    EXPECT_EQ(hits.at(0).offset, 1);
    EXPECT_EQ(hits.at(1).offset, 3);
    EXPECT_EQ(hits.at(0).length, 1);
    hits.clear();

    // Times come before the name, with their block's index.
    tank->OnSearch(QStringLiteral("T#1"), false, false);
    // "T#1" is the beginning of both T#1s and T#10s, so without whole word both qualifiers are
    // found.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.at(0).description, QStringLiteral("限定符: T#1s"));
    EXPECT_EQ(hits.at(0).index, 0);
    EXPECT_EQ(hits.at(1).description, QStringLiteral("限定符: T#10s"));
    EXPECT_EQ(hits.at(1).index, 1);
    hits.clear();

    // Labels: "aa" in "aaaa" twice, not overlapping, after the branches.
    tank->OnSearch(QStringLiteral("aa"), false, false);
    // After the match at offset 0 the search goes on at 2, not at 1; otherwise "aaaa" would give
    // three hits at 0, 1 and 2.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(offsets(), (QList<int>{0, 2}));
    EXPECT_EQ(hits.at(0).id, -2);
    EXPECT_EQ(hits.at(0).description, QStringLiteral("并行分支标号: aaaa"));
    EXPECT_EQ(hits.at(0).index, 0) << "the label's block in the POU's list";
}

// Every match of a text, from left to right and not overlapping, in a
// jump's target and a parallel label.
TEST_F(Walks, SearchFindsEveryMatchOfJumpTargetsAndLabels)
{
    Chart c(tank);
    CSFCJump* jump = c.jump(QStringLiteral("S1S2"));
    c.root({c.initStep(QStringLiteral("x0")), c.trans(QStringLiteral("go")),
            c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("x1"))), c.lone(c.step(QStringLiteral("x2")))},
                      QStringLiteral("abcab")),
            c.trans(QStringLiteral("done")), jump});
    // The searches run with match case. "S" stands at 0 and 2 of S1S2, and "ab" at 0 and 3 of
    // abcab. "S1S2S" is one character longer than the target and must give no hit. The size of
    // offsets doubles as the expected return value.
    struct Row {
        const char* find;
        int id;  // 0: the jump, -2: the label
        QList<int> offsets;
    } rows[] = {
        {"S", 0, {0, 2}},
        {"ab", -2, {0, 3}},
        {"S1S2S", 0, {}},
    };
    for (const Row& r : rows) {
        hits.clear();
        EXPECT_EQ(tank->OnSearch(QString::fromLatin1(r.find), true, false), r.offsets.size()) << r.find;
        EXPECT_EQ(offsets(), r.offsets) << r.find;
        for (const Hit& h : hits) {
            // The jump's ID is known only at run time, so the table holds 0 in its place.
            EXPECT_EQ(h.id, r.id ? r.id : jump->GetID()) << r.find;
            EXPECT_EQ(h.length, int(qstrlen(r.find))) << r.find;
        }
    }
}

// Two walks over the same chart in different order. FindForReplace stores its hits in the POU's
// list and puts the label XL before the step XA of the branch; OnSearch reports through the signal
// and puts the label last. Code that relies on the order of one walk cannot take it from the
// other.
TEST_F(Walks, ReplaceHitsTakeTheLabelBeforeTheBranches)
{
    Chart c(tank);
    c.root({c.initStep(QStringLiteral("S0")), c.trans(QStringLiteral("Start")),
            c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("XA"))), c.lone(c.step(QStringLiteral("B")))},
                      QStringLiteral("XL")),
            c.trans(QStringLiteral("Stop")), c.jump(QStringLiteral("S0"))});
    tank->GetSFCFlow()->FindForReplace(tank, QStringLiteral("x"), false, false);
    QList<int> ids;
    for (const CFind* f : *tank->GetReplaceHitList())
        ids << f->GetElementPosition().GetSFCElementID();
    // One hit in the label XL and one in the step XA; no other text in the chart holds an x.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.first(), -2);
    tank->OnSearch(QStringLiteral("x"), false, false);
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.last().id, -2);

    // Options by meaning: match case finds nothing in lower case.
    qDeleteAll(*tank->GetReplaceHitList());
    // Emptied by hand so that the check below sees only what the next call adds, not the two hits
    // from before.
    tank->GetReplaceHitList()->clear();
    tank->GetSFCFlow()->FindForReplace(tank, QStringLiteral("x"), true, false);
    EXPECT_TRUE(tank->GetReplaceHitList()->isEmpty());
}

// Uses the inherited chart, in which the elements 1, 2 and 3 are the step, the transition and the
// jump. All points are taken from the elements' own rectangles, so the test does not depend on
// fixed coordinates.
TEST_F(Walks, ToolTipsAndHitTests)
{
    // The rectangles are read only after UpdatePOU, both here and again below once the actions
    // have been added.
    pou->UpdatePOU();
    auto* trans = qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2));
    auto* jump = qobject_cast<CSFCJump*>(pou->GetElementMap().value(3));
    trans->SetTransText(QStringLiteral("T1"));
    jump->SetTarget(QStringLiteral("S5"));
    // Shows "-" before each try. If the flow has no tip for the point, the marker is still there,
    // which tells a miss from a tip left over from the last try.
    auto tipAt = [&](const QPointF& p) {
        QToolTip::showText(QPoint(), QStringLiteral("-"));
        pou->GetSFCFlow()->ShowToolTip(int(p.x()), int(p.y()), pou);
        return QToolTip::text();
    };
    const QRectF tr = trans->GetRect();
    EXPECT_EQ(tipAt(QPointF(tr.left() + 2, tr.center().y())), QStringLiteral("T1:转换"));
    // The jump has two zones: its target text gives the tip with the suffix, the corner of its
    // rectangle only the bare target name.
    EXPECT_EQ(tipAt(jump->GetTargetRect().center()), QStringLiteral("S5:跳转"));
    EXPECT_EQ(tipAt(QPointF(jump->GetRect().left() + 2, jump->GetRect().top() + 2)), QStringLiteral("S5"));
    EXPECT_EQ(tipAt(QPointF(-50, -50)), QStringLiteral("-"));

    CSFCElement* hit = nullptr;
    EXPECT_TRUE(pou->GetSFCFlow()->FindElementAtPoint(int(tr.center().x()), int(tr.center().y()), hit));
    EXPECT_EQ(hit, trans);
    // After a miss only the return value counts; the test makes no claim about what hit then
    // holds.
    EXPECT_FALSE(pou->GetSFCFlow()->FindElementAtPoint(-50, -50, hit));

    auto* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    Chart c(pou);
    CSFCActionBlock* first = c.action(init, QStringLiteral("N"), QStringLiteral("Motor"));
    CSFCActionBlock* second = c.action(init, QStringLiteral("N"), QStringLiteral("Start"));
    pou->UpdatePOU();
    CSFCActionBlock* selected = nullptr;
    const QPointF p1 = first->GetBlockRect().center();
    // This lookup is not a pure query, it also moves the selection: a hit selects the block and
    // deselects the one before, and a miss deselects as well. That is why the selected flags are
    // checked after each call.
    ASSERT_TRUE(pou->GetSFCFlow()->FindActionBlockAtPoint(int(p1.x()), int(p1.y()), selected));
    EXPECT_EQ(selected, first);
    EXPECT_TRUE(first->IsSelected());
    const QPointF p2 = second->GetBlockRect().center();
    ASSERT_TRUE(pou->GetSFCFlow()->FindActionBlockAtPoint(int(p2.x()), int(p2.y()), selected));
    EXPECT_EQ(selected, second);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(pou->GetSFCFlow()->FindActionBlockAtPoint(-50, -50, selected));
    EXPECT_FALSE(second->IsSelected());
}

// Drags between the centres of elements and checks which blocks end up in the selection.
// SelectInRect fills the same CSFCMultiSelected each time, so each call also has to replace what
// the previous one left there.
TEST_F(Walks, RubberBand)
{
    Chart c(tank);
    CSFCStep* s1 = c.initStep(QStringLiteral("S1"));
    CSFCTransition* t2 = c.trans(QStringLiteral("T2"));
    CSFCTransition* lone = c.trans(QStringLiteral("x"));
    CSFCStep* a = c.step(QStringLiteral("A"));
    CSFCStep* b = c.step(QStringLiteral("B"));
    CSFCLogicBlock* par = c.diverge(SFCBlockKind::Parallel, {c.seq({a, c.trans(QStringLiteral("u")), b}),
                                                             c.lone(c.step(QStringLiteral("C")))});
    CSFCLogicBlock* alt = c.diverge(SFCBlockKind::Alternative,
                                    {c.lone(lone), c.seq({c.trans(QStringLiteral("y")), c.jump(QStringLiteral("S1"))})});
    c.root({s1, c.trans(QStringLiteral("T1")), c.step(QStringLiteral("S2")), t2, par, c.trans(QStringLiteral("v")), alt,
            c.step(QStringLiteral("E")), c.trans(QStringLiteral("w")), c.jump(QStringLiteral("S1"))});
    tank->UpdatePOU();
    CSFCMultiSelected* sel = tank->GetMultiSelected();
    CSFCFlow* root = tank->GetSFCFlow();

    const QPointF p1 = s1->GetRect().center();
    const QPointF p2 = t2->GetRect().center();
    QRectF r = root->SelectInRect(int(p1.x()), int(p1.y()), int(p2.x()), int(p2.y()), sel);
    // S1, T1, S2 and T2: the blocks under both end points are included.
    EXPECT_EQ(sel->GetCount(), 4);
    EXPECT_EQ(sel->GetShape(), 2);
    EXPECT_FALSE(r.isEmpty());
    // Drawn upwards: the same.
    root->SelectInRect(int(p2.x()), int(p2.y()), int(p1.x()), int(p1.y()), sel);
    EXPECT_EQ(sel->GetCount(), 4);
    EXPECT_EQ(sel->GetShape(), 2);

    // Over every block of a branch: the whole branch.
    const QPointF pa = a->GetRect().center();
    const QPointF pb = b->GetRect().center();
    root->SelectInRect(int(pa.x()), int(pa.y()), int(pb.x()), int(pb.y()), sel);
    EXPECT_TRUE(sel->IsWholeFlow());
    EXPECT_EQ(sel->GetParentBlock(), par);
    // The first branch is A, u and B, and the drag from A to B covers all three.
    EXPECT_EQ(sel->GetCount(), 3);

    // From one branch into the next: the branch block itself.
    const QPointF pc = par->GetFlowList()->at(1)->GetElement()->GetRect().center();
    // A and C lie in different flows, so no list of blocks within one branch can hold both. The
    // selection moves up to the block that contains the two branches.
    root->SelectInRect(int(pa.x()), int(pa.y()), int(pc.x()), int(pc.y()), sel);
    EXPECT_FALSE(sel->IsWholeFlow());
    EXPECT_EQ(sel->GetBlockList(), QList<CSFCLogicBlock*>{par});
    EXPECT_EQ(sel->GetShape(), 0);

    // Over every block of the root flow: still a list of its blocks.
    const QPointF pe = root->GetBlockList()->last()->GetRect().center();
    root->SelectInRect(int(p1.x()), int(p1.y()), int(pe.x()), int(pe.y()), sel);
    EXPECT_FALSE(sel->IsWholeFlow());
    // All ten blocks, in the order of the root flow's own list.
    EXPECT_EQ(sel->GetBlockList(), *root->GetBlockList());

    // A lone transition branch.
    const QPointF pl = lone->GetRect().center();
    // Both corners are the same point, so the rectangle has no area, and the element under it is
    // still selected.
    root->SelectInRect(int(pl.x()), int(pl.y()), int(pl.x()), int(pl.y()), sel);
    EXPECT_EQ(sel->GetCount(), 1);
    EXPECT_EQ(sel->GetFirstType(), 2);
    EXPECT_EQ(sel->GetShape(), 1);
    EXPECT_EQ(sel->GetSingleElement(), lone);
    // Prepare gives the index of the first part, or -1 if there is none. GetNextPart returns the
    // part at the index and moves the index on by reference; -1 marks the end, and a call with -1
    // returns null.
    int index = sel->Prepare();
    ASSERT_EQ(index, 0);
    CSFCLogicBlock* wrapper = sel->GetNextPart(index);
    ASSERT_NE(wrapper, nullptr);
    // The branch holds its transition directly, without a logic block, so the part handed out is a
    // block wrapped around the same transition.
    EXPECT_EQ(wrapper->GetElement(), lone);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(sel->GetNextPart(index), nullptr);
    EXPECT_EQ(lone->GetFlow()->GetElement(), lone) << "the element stays in the chart";

    // An alternative block closed by jumps in every branch but one is open;
    // the block alone, with its lone transition ending in no jump, shape 1.
    sel->Clear();
    // AppendBlock takes the flow that holds the block, then the block. It needs no rectangles,
    // unlike SelectInRect.
    sel->AppendBlock(root, alt);
    EXPECT_EQ(sel->GetShape(), 1);
    EXPECT_EQ(sel->GetCount(), 1);
    sel->Clear();
    EXPECT_EQ(sel->GetCount(), 0);
    EXPECT_EQ(sel->GetShape(), 4);
    // With nothing selected there is no first index, so a loop over the parts ends before it
    // starts.
    EXPECT_EQ(sel->Prepare(), -1);
}

// The counterpart to the end of the rubber band test: there one branch had no jump and the shape
// was 1, here both branches end in a jump and the same AppendBlock call gives 7.
TEST_F(Walks, AnAlternativeClosedByJumpsIsShapeSeven)
{
    Chart c(tank);
    CSFCLogicBlock* alt = c.diverge(SFCBlockKind::Alternative,
                                    {c.seq({c.trans(QStringLiteral("x")), c.jump(QStringLiteral("S1"))}),
                                     c.seq({c.trans(QStringLiteral("y")), c.jump(QStringLiteral("S1"))})});
    c.root({c.initStep(QStringLiteral("S1")), alt});
    CSFCMultiSelected* sel = tank->GetMultiSelected();
    sel->AppendBlock(tank->GetSFCFlow(), alt);
    EXPECT_EQ(sel->GetShape(), 7);
}

// PasteRenumber is all or nothing. It gives the pasted elements new IDs in the target POU, enters
// them in its map and makes renamed copies of the child POUs, but only if each child that is
// needed is among the sources.
TEST_F(Walks, PasteRenumbering)
{
    // The copied chart of POU P: a step 7 with an exit action, a transition
    // 8 with a condition POU, a jump 9.
    Chart c(tank);
    auto* step = new CSFCStep(QStringLiteral("S7"), QRectF(), QRectF());
    step->SetID(7);
    step->SetExitAction(true);
    auto* trans = new CSFCTransition(QRectF(), QStringLiteral("c"));
    trans->SetID(8);
    trans->SetTransPOU(true);
    auto* jump = new CSFCJump(QRectF(), QStringLiteral("S7"));
    jump->SetID(9);
    // Has no exit action, so it raises the step count without needing a source POU.
    auto* second = new CSFCStep(QStringLiteral("S10"), QRectF(), QRectF());
    second->SetID(10);
    CSFCFlow* pasted = c.seq({step, trans, second, jump});

    // The children are found by the old POU name and the old element ID: P with 7 and P with 8.
    // The second is written with a small "vp", and the paste must find it all the same; its copy
    // is named with capitals.
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, QStringLiteral("P.VP_7_Exit"), vp::PouLang::ST));
    CPOU* exitSource = nullptr;
    ASSERT_TRUE(pou->GetActionPOU(QStringLiteral("P.VP_7_Exit"), exitSource));
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Transition, QStringLiteral("P.vp_8"), vp::PouLang::ST));
    CPOU* condSource = nullptr;
    ASSERT_TRUE(pou->GetActionPOU(QStringLiteral("P.vp_8"), condSource));

    // Taken before the paste so that the checks compare differences and do not depend on what an
    // empty Tank already holds.
    const int steps = tank->GetStepCount();
    const int transitions = tank->GetTransCount();
    const int elements = tank->GetElementMap().size();
    QList<CPOU*> created;
    // Without the condition POU: false, and nothing changed.
    EXPECT_FALSE(pasted->PasteRenumber(tank, created, {exitSource}, QStringLiteral("P")));
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(step->GetID(), 7);
    EXPECT_EQ(tank->GetStepCount(), steps);
    EXPECT_EQ(tank->GetTransCount(), transitions);
    EXPECT_EQ(tank->GetElementMap().size(), elements);

    ASSERT_TRUE(pasted->PasteRenumber(tank, created, {exitSource, condSource}, QStringLiteral("P")));
    // S7 and S10 add two steps and the condition adds one transition.
    EXPECT_EQ(tank->GetStepCount(), steps + 2);
    EXPECT_EQ(tank->GetTransCount(), transitions + 1);
    // The map holds the very objects that were pasted, not copies, under their new IDs.
    EXPECT_EQ(tank->GetElementMap().value(step->GetID()), step);
    EXPECT_EQ(tank->GetElementMap().value(jump->GetID()), jump);
    ASSERT_EQ(created.size(), 2);
    // The copies are listed in the order of the flow: the exit action of the step first, then the
    // condition of the transition behind it.
    EXPECT_EQ(created.at(0)->GetPOUName(), QStringLiteral("Tank.VP_%1_Exit").arg(step->GetID()));
    EXPECT_EQ(created.at(1)->GetPOUName(), QStringLiteral("Tank.VP_%1").arg(trans->GetID()));
    EXPECT_EQ(created.at(1)->GetPOUType(), vp::PouType::Transition);

    // Collect finds the children under the new names once entered.
    for (CPOU* child : created)
        ASSERT_TRUE(tank->AddPOU(child->GetPOUType(), child));
    QList<CPOU*> found;
    pasted->CollectChildPOUs(tank, found);
    EXPECT_EQ(found, (QList<CPOU*>{created.at(0), created.at(1)}));

    // The paste has entered these elements in Tank's map, but the flow was never hung into Tank's
    // chart. They are taken out by their new IDs before DestroyTree, or the map would keep
    // pointers to destroyed elements. The casts give the braced list one common type.
    for (CSFCElement* e : {static_cast<CSFCElement*>(step), static_cast<CSFCElement*>(trans),
                           static_cast<CSFCElement*>(second), static_cast<CSFCElement*>(jump)})
        tank->RemoveElement(e->GetID());
    CSFCFlow::DestroyTree(pasted);
}

}  // namespace
