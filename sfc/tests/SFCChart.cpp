/*
 * Builds a chart with many branch shapes and selects its parts by synthesized mouse presses. The
 * select functions reduce a list, block or flow to its first and last element. pressParts then
 * lays the chart out if it has no rectangles yet, presses the first element plainly and the last
 * with Shift. Below that, pressAt sends the press through the visible view or, without one,
 * through a temporary widget straight to the POU.
 */
#include "SFCChart.h"

#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace sfctest {

ClosedBranches buildClosedBranches(CSFCPOU* pou)
{
    Chart c(pou);
    ClosedBranches k{};
    // Called once for each branch end, so that no two places in the tree share a jump.
    auto j = [&c]() { return c.jump(QStringLiteral("Init")); };
    k.t4 = c.trans("T4");
    k.s4 = c.step("S4");
    k.t5 = c.trans("T5");
    k.j5 = j();
    k.a1 = c.seq({c.trans("T2"), c.step("S3"), c.trans("T3"), j()});
    // The number is the kind of branching: 1 for the alternatives A, A2 and A3, 2 for the
    // parallels P, P2 and P3.
    k.a = c.diverge(1, {k.a1, c.seq({k.t4, k.s4, k.t5, k.j5})});
    k.p2 = c.lone(c.step("S5"));
    k.t1 = c.trans("T1");
    k.s6 = c.step("S6");
    k.t6 = c.trans("T6");
    k.q1 = c.seq({c.step("S7"), c.trans("T8"), j()});
    k.pBlock2 = c.diverge(2, {k.q1, c.seq({c.step("S8"), c.trans("T9"), j()})});
    CSFCFlow* b1 = c.seq({c.trans("T7"), k.pBlock2});
    k.b2 = c.lone(c.trans("T10"));
    k.r1 = c.lone(c.step("S11"));
    k.t14 = c.trans("T14");
    k.s15 = c.step("S15");
    k.t17 = c.trans("T17");
    k.j14 = j();
    k.c1 = c.seq({k.t14, k.s15, k.t17, k.j14});
    k.c2 = c.lone(c.trans("T15"));
    c.root({c.initStep("Init"), k.t1, c.diverge(2, {c.seq({c.step("S2"), k.a}), k.p2}), k.t6, k.s6,
            c.diverge(1, {b1, k.b2, c.lone(c.trans("T13"))}), c.step("S10"), c.trans("T11"),
            c.diverge(2, {k.r1, c.lone(c.step("S12"))}), c.trans("T12"), c.step("S13"), c.diverge(1, {k.c1, k.c2}),
            c.step("S14"), c.trans("T16"), c.jump(QStringLiteral("Init"))});
    return k;
}

namespace {

// Stands for the chart's view at scale 1: hands its presses on to the POU in
// chart coordinates, as the scene does.
class PressPad : public QWidget {
public:
    explicit PressPad(CSFCPOU* pou) : m_pou(pou) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pou->OnLButtonDown(event->pos()); }

private:
    CSFCPOU* m_pou;
};

void clickOn(QWidget* target, const QPoint& at, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(target, Qt::LeftButton, modifiers, at);
    // The key let go after the click: the application holds no key after it.
    if (modifiers & Qt::ShiftModifier)
        QTest::keyRelease(target, Qt::Key_Shift);
}

void pressAt(CSFCPOU* pou, const QPoint& at, Qt::KeyboardModifiers modifiers)
{
    // The press reads the buttons and keys the application holds: they
    // come from a real (synthesized) mouse event.
    CSFCView* view = pou->GetView();
    // A view that exists but is hidden does not count: the press then takes the pad below.
    if (view && view->isVisible()) {
        clickOn(view->viewport(), view->mapFromScene(at), modifiers);
        return;
    }
    PressPad pad(pou);
    // QTest reads the point (0,0) as the middle of the widget; in a 1 x 1 widget the middle is
    // (0,0) too, so even that point arrives unchanged.
    pad.resize(1, 1);
    clickOn(&pad, at, modifiers);
}

// A step's area reaches over its action blocks: its box is the step.
QPoint centreOf(const CSFCElement* e)
{
    if (auto* step = qobject_cast<const CSFCStep*>(e))
        return step->GetStepRect().center().toPoint();
    return e->GetRect().center().toPoint();
}

}  // namespace

// Goes down through the first block and that block's first flow until an element turns up; null
// for an empty flow.
CSFCElement* firstElementOf(const CSFCFlow* flow)
{
    if (flow->GetElement())
        return flow->GetElement();
    return flow->GetBlockList()->isEmpty() ? nullptr : firstElementOf(flow->GetBlockList()->first());
}

CSFCElement* lastElementOf(const CSFCFlow* flow)
{
    if (flow->GetElement())
        return flow->GetElement();
    return flow->GetBlockList()->isEmpty() ? nullptr : lastElementOf(flow->GetBlockList()->last());
}

CSFCElement* firstElementOf(const CSFCLogicBlock* block)
{
    if (block->GetElement())
        return block->GetElement();
    return block->GetFlowList()->isEmpty() ? nullptr : firstElementOf(block->GetFlowList()->first());
}

// The mirror walk, by the last branch: for block A of the closed-branch chart firstElementOf gives
// T2 and this gives j5.
CSFCElement* lastElementOf(const CSFCLogicBlock* block)
{
    if (block->GetElement())
        return block->GetElement();
    return block->GetFlowList()->isEmpty() ? nullptr : lastElementOf(block->GetFlowList()->last());
}

void pressParts(CSFCPOU* pou, CSFCElement* first, CSFCElement* last)
{
    EXPECT_NE(first, nullptr);
    if (!first)
        return;
    // An empty rectangle has no useful centre, so the layout must come before centreOf.
    if (first->GetRect().isEmpty())
        pou->UpdatePOU();
    pressAt(pou, centreOf(first), Qt::NoModifier);
    // A block or flow of one element needs no second press.
    if (last && last != first)
        pressAt(pou, centreOf(last), Qt::ShiftModifier);
}

void pressAside(CSFCPOU* pou, const QPoint& at)
{
    pressAt(pou, at, Qt::NoModifier);
}

// Elements between the two ends are not pressed, and the list must not be empty.
void selectParts(CSFCPOU* pou, const QList<CSFCElement*>& elements)
{
    pressParts(pou, elements.first(), elements.last());
}

void selectBlocks(CSFCPOU* pou, const QList<CSFCLogicBlock*>& blocks)
{
    pressParts(pou, firstElementOf(blocks.first()), lastElementOf(blocks.last()));
}

void selectFlow(CSFCPOU* pou, CSFCFlow* flow)
{
    pressParts(pou, firstElementOf(flow), lastElementOf(flow));
}

}  // namespace sfctest
