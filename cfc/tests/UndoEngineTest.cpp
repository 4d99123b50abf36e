// The undo engine: snap groups taken as one step, the history cap, the
// edit guard of every verb.
#include "EditTestSupport.h"

#include <cfc/CCFCView.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

namespace {

using Engine = cfctest::EditTest;
using namespace cfctest;

}  // namespace

TEST_F(Engine, AMoveWhosePinsSnapIsOneStep)
{
    // Input N stands where the box's IN0 will land, output M where its OUT
    // will; M already has a line from input C.
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 200, 400);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 400, 100);
    CCFCInput* c = addInput(pou, QStringLiteral("C"), 300, 200);
    CCFCLine* old = link(pou, c->GetOutputPin(0), m->GetInputPin(0));
    // Where the pins meet: the box's first input at N's output, its result
    // at M's input.
    const QPoint inPin = box->GetInputPin(1)->GetLinkPoint();
    const QPoint to = box->GetPosition() + (n->GetOutputPin(0)->GetLinkPoint() - inPin);
    ASSERT_EQ(to.x() % 20, 0);
    ASSERT_EQ(to.y() % 20, 0);
    // M must stand where the box's result lands.
    const QPoint outAt = box->GetOutputPin(1)->GetLinkPoint() + (to - box->GetPosition());
    m->SetPosition(m->GetPosition() + (outAt - m->GetInputPin(0)->GetLinkPoint()));
    m->LayoutOffLine(pou);
    pou->ResetAllElementLineShape();
    const QByteArray before = bytes();
    CMoveElementCmd* move = moveWithSnaps({box}, box->GetPosition(), to);
    ASSERT_EQ(move->GetSnapCount(), 2);
    EXPECT_EQ(classes(*pou->GetUndoCmdList()),
              (QStringList{"CLinkLineCmd", "CDeleteLineCmd", "CLinkLineCmd", "CMoveElementCmd"}));
    EXPECT_EQ(box->GetInputPin(1)->GetLine()->GetOutputElementID(), n->GetID());
    EXPECT_EQ(m->GetInputPin(0)->GetLine()->GetOutputElementID(), box->GetID());
    EXPECT_TRUE(c->GetOutputPin(0)->GetLines().isEmpty());
    const QByteArray after = bytes();
    const QList<CRedoUndoCmd*> pushed = *pou->GetUndoCmdList();

    pou->Undo();
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    EXPECT_EQ(m->GetInputPin(0)->GetLine(), old);
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    EXPECT_EQ(*pou->GetUndoCmdList(), pushed);  // in the order first pushed
    EXPECT_EQ(bytes(), after);
}

TEST_F(Engine, AnInsertionWhosePinSnapsOntoAnOccupiedPinIsOneStep)
{
    CCFCInput* c = addInput(pou, QStringLiteral("C"), 100, 40);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCLine* old = link(pou, c->GetOutputPin(0), m->GetInputPin(0));
    const QByteArray before = bytes();
    // An input ends three grid steps right of the point clicked: its
    // output pin at M's input.
    const int g = pou->GetGridWidth();
    CInsertElementCmd* insert = insertAt(1, QPoint(300 - 3 * g, 100));
    ASSERT_NE(insert, nullptr);
    CCFCElement* n = pou->GetCFCElementByID(pou->GetLastID());
    ASSERT_TRUE(n && n->inherits("CCFCInput") && n->GetPosition() == QPoint(300, 100));
    EXPECT_EQ(insert->GetSnapCount(), 1);
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CDeleteLineCmd", "CLinkLineCmd", "CInsertElementCmd"}));
    EXPECT_EQ(m->GetInputPin(0)->GetLine()->GetOutputElementID(), n->GetID());
    const qint16 cursor = pou->GetLastID();
    const QByteArray after = bytes();
    pou->Undo();
    EXPECT_EQ(pou->GetCFCElementByID(n->GetID()), nullptr);
    EXPECT_EQ(m->GetInputPin(0)->GetLine(), old);
    pou->SetLastID(cursor - 1);
    EXPECT_EQ(bytes(), before);
    pou->SetLastID(cursor);
    pou->Redo();
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CDeleteLineCmd", "CLinkLineCmd", "CInsertElementCmd"}));
    EXPECT_EQ(bytes(), after);
    // A new change after the undo frees the undone insertion with its element.
    pou->Undo();
    select({m});
    pou->OnSetOutput();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
}

TEST_F(Engine, ALineDrawnOntoAnOccupiedPinTakesTwoUndosAndOneRedo)
{
    CCFCInput* c = addInput(pou, QStringLiteral("C"), 100, 40);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 200);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCLine* old = link(pou, c->GetOutputPin(0), m->GetInputPin(0));
    const QByteArray before = bytes();
    drawLine(n->GetOutputPin(0), m->GetInputPin(0));
    // The delete-line command lies below its link.
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CDeleteLineCmd", "CLinkLineCmd"}));
    const QByteArray after = bytes();
    pou->Undo();
    EXPECT_FALSE(m->GetInputPin(0)->HasLine());
    pou->Undo();
    EXPECT_EQ(m->GetInputPin(0)->GetLine(), old);
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    EXPECT_EQ(bytes(), after);
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CDeleteLineCmd", "CLinkLineCmd"}));
}

TEST_F(Engine, SnappingNeedsTwoPinsOfOppositeDirections)
{
    // Output N dragged so that its input pin ends where M's input pin
    // begins, as an output pin would end there to snap; with the collision
    // test off the drag is taken, and the two input pins stay apart.
    CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(false);
    CCFCOutput* a = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCOutput* b = addOutput(pou, QStringLiteral("N"), 300, 200);
    const QPoint to(300 - int(b->GetInputPin(0)->GetPinRect().width()), 100);
    CMoveElementCmd* move = moveWithSnaps({b}, b->GetPosition(), to);
    CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(true);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(b->GetPosition(), to);
    EXPECT_EQ(move->GetSnapCount(), 0);
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), QStringList{"CMoveElementCmd"});
    EXPECT_FALSE(a->GetInputPin(0)->HasLine());
    EXPECT_FALSE(b->GetInputPin(0)->HasLine());
    EXPECT_EQ(pou->GetTheCmdAfterSorbRedoList(), nullptr);
}

TEST_F(Engine, TheHistoryIsCapped)
{
    const int cap = 4;
    CAppGlobalFunc::SetMaxRedoUndoNum(cap);
    QList<CCFCElement*> outs;
    for (int i = 0; i < cap + 2; ++i)
        outs << addOutput(pou, QStringLiteral("M"), 300, 40 + 60 * i);
    // The oldest command deletes an element; pushed out, it frees it (the
    // sanitizer sees a leak otherwise).
    select({outs[0]});
    pou->Delete();
    for (int i = 1; i <= cap; ++i) {
        select({outs[i]});
        pou->OnSetOutput();
    }
    EXPECT_EQ(pou->GetUndoCmdList()->size(), cap);
    EXPECT_FALSE(pou->GetUndoCmdList()->first()->inherits("CDeleteElementCmd"));
    // The align tests the length before it appends: one more after it.
    select({outs[1], outs[5]});
    outs[5]->SetPosition(QPoint(340, outs[5]->GetPosition().y()));
    outs[5]->LayoutOffLine(pou);
    pou->AlignElement(0);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), cap + 1);
    // Any push after an undo empties the redo list.
    pou->Undo();
    ASSERT_EQ(pou->GetRedoCmdList()->size(), 1);
    select({outs[2]});
    pou->OnSetOutput();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    const QByteArray now = bytes();
    pou->Redo();
    EXPECT_EQ(bytes(), now);
}

TEST_F(Engine, NoVerbChangesAReadOnlyOrOnlineChart)
{
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 400, 100);
    CCFCOutput* out2 = addOutput(pou, QStringLiteral("B"), 400, 200);
    link(pou, in->GetOutputPin(0), add->GetInputPin(1));
    link(pou, add->GetOutputPin(1), out->GetInputPin(0));
    // Where B's input pin would meet A's output pin and snap.
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 300);
    const QPoint snapAt =
        out2->GetPosition() + (a->GetOutputPin(0)->GetLinkPoint() - out2->GetInputPin(0)->GetLinkPoint());
    // One pushed and one undone command, so both lists have something.
    select({out2});
    pou->OnSetOutput();
    pou->OnSetOutput();
    pou->Undo();
    const struct {
        const char* name;
        std::function<void()> verb;
    } verbs[] = {
        {"delete", [&] { select({add}); pou->Delete(); }},
        {"delete line", [&] { selectPin(add->GetOutputPin(1)); pou->Delete(); }},
        {"add input", [&] { select({add}); pou->OnAddInputPin(); }},
        {"negate", [&] { selectPin(add->GetInputPin(1)); pou->OnSetPinNot(); }},
        {"set/reset", [&] { select({out}); pou->OnSetOutput(); }},
        {"EN/ENO", [&] { select({add}); pou->OnSetEno(); }},
        {"box type typed in place", [&] { typeOver(add->GetTextRect(), QStringLiteral("MUL")); }},
        {"align", [&] { select({out, out2}); pou->AlignElement(2); }},
        {"pin dialog", [&] { select({add}); pou->OnSetPinAttrib(); }},
        {"head", [&] { select({out2}); pou->OnHeadOrder(); }},
        {"tail", [&] { select({add}); pou->OnTailOrder(); }},
        {"forward", [&] { select({out2}); pou->OnForwardOrder(); }},
        {"backward", [&] { select({add}); pou->OnBackwardOrder(); }},
        {"data-flow sort", [&] { pou->OnDataflowOrder(); }},
        {"undo", [&] { pou->Undo(); }},
        {"redo", [&] { pou->Redo(); }},
        {"drag that would snap", [&] { moveWithSnaps({out2}, out2->GetPosition(), snapAt); }},
    };
    vp::test::ScriptedUiHost ui;  // no dialog and no message is expected
    CCFCView view(pou);  // texts are typed in place in a view
    view.resize(900, 700);
    const QByteArray before = bytes();
    const QList<CRedoUndoCmd*> undo = *pou->GetUndoCmdList();
    const QList<CRedoUndoCmd*> redo = *pou->GetRedoCmdList();
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 0)
            CAppGlobalFunc::SetOnLineIdleFlag(0);
        else
            pou->SetPOUReadOnlyOrRW(1);
        for (const auto& v : verbs) {
            SCOPED_TRACE(std::string(v.name) + (mode == 0 ? " online" : " read-only"));
            v.verb();
            EXPECT_EQ(*pou->GetUndoCmdList(), undo);
            EXPECT_EQ(*pou->GetRedoCmdList(), redo);
            CAppGlobalFunc::SetOnLineIdleFlag(1);
            EXPECT_EQ(bytes(), before);
            if (mode == 0)
                CAppGlobalFunc::SetOnLineIdleFlag(0);
        }
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->SetPOUReadOnlyOrRW(0);
    }
    // Offline and writable the same drag snaps, the same text makes a MUL.
    CMoveElementCmd* move = moveWithSnaps({out2}, out2->GetPosition(), snapAt);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetSnapCount(), 1);
    EXPECT_TRUE(out2->GetInputPin(0)->HasLine());
    const int id = add->GetID();
    ASSERT_TRUE(typeOver(add->GetTextRect(), QStringLiteral("MUL")));
    EXPECT_EQ(pou->GetCFCElementByID(id)->GetElementText(), QStringLiteral("MUL"));
}

TEST_F(Engine, ABoxInsertedBetweenTwoFreePinsSnapsTwiceAsOneStep)
{
    // Where a new box's first input and its result will stand at a grid
    // point: an input's output and an output's input are put there.
    const QPoint at(400, 200);
    QPoint inAt, outAt;
    {
        CCFCBox probe;
        probe.CreatePins(pou, false);
        probe.SetPosition(at);
        probe.LayoutOffLine(pou);
        inAt = probe.GetInputPin(1)->GetLinkPoint();
        outAt = probe.GetOutputPin(1)->GetLinkPoint();
    }
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 100);
    a->SetPosition(a->GetPosition() + (inAt - a->GetOutputPin(0)->GetLinkPoint()));
    a->LayoutOffLine(pou);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 700, 100);
    m->SetPosition(m->GetPosition() + (outAt - m->GetInputPin(0)->GetLinkPoint()));
    m->LayoutOffLine(pou);
    const QByteArray before = bytes();
    const qint16 cursor = pou->GetLastID();

    // The insertion gesture itself: the box verb, a press at the grid point.
    CInsertElementCmd* insert = insertAt(3, at);
    ASSERT_NE(insert, nullptr);
    ASSERT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CLinkLineCmd", "CLinkLineCmd", "CInsertElementCmd"}));
    EXPECT_EQ(insert->GetSnapCount(), 2);
    ASSERT_TRUE(a->GetOutputPin(0)->HasLine());
    ASSERT_TRUE(m->GetInputPin(0)->HasLine());
    const int boxId = m->GetInputPin(0)->GetLine()->GetOutputElementID();
    EXPECT_EQ(a->GetOutputPin(0)->GetLines().first()->GetInputElementID(), boxId);
    const QByteArray after = bytes();

    // One undo takes box and both lines; on the redo list the group's head
    // lies below its links.
    pou->Undo();
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    EXPECT_EQ(pou->GetCFCElementByID(boxId), nullptr);
    EXPECT_EQ(pou->GetTheCmdAfterSorbRedoList(), insert);
    pou->Redo();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    EXPECT_EQ(bytes(), after);
    pou->Undo();
    pou->SetLastID(cursor);
    EXPECT_EQ(bytes(), before);
}

TEST_F(Engine, TheHeadOfASnapGroupIsFoundOnlyBelowLinks)
{
    // A plain command on top of the redo list has no group head, whatever
    // lies below it.
    CCFCInput* c = addInput(pou, QStringLiteral("C"), 100, 40);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 200);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 300, 100);
    link(pou, c->GetOutputPin(0), m->GetInputPin(0));
    drawLine(n->GetOutputPin(0), m->GetInputPin(0));
    select({m});
    pou->OnSetOutput();
    pou->Undo();
    ASSERT_EQ(classes(*pou->GetRedoCmdList()).size(), 1);
    EXPECT_EQ(pou->GetTheCmdAfterSorbRedoList(), nullptr);
    // Under the line drawn onto the occupied pin: the bottom command.
    pou->Redo();
    pou->Undo();
    pou->Undo();
    pou->Undo();
    ASSERT_EQ(classes(*pou->GetRedoCmdList()), (QStringList{"CSetOutputCmd", "CLinkLineCmd", "CDeleteLineCmd"}));
    EXPECT_EQ(pou->GetTheCmdAfterSorbRedoList(), pou->GetRedoCmdList()->first());
}
