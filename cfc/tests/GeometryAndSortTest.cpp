// Selection and geometry (placement, movement, picks) and the sort by
// data flow.
#include "EditTestSupport.h"

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <gtest/gtest.h>

#include <QSet>

namespace {

using Geometry = cfctest::EditTest;
using Sort = cfctest::EditTest;
using namespace cfctest;

// Orders of the executed elements: each of 0 .. max order once.
bool dense(const CCFCPOU* pou)
{
    // Inputs and comments are left out because they take no place in the execution order. Boxes,
    // outputs, jumps and labels all count.
    QList<int> orders;
    for (const CCFCElement* e : pou->Elements())
        if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment"))
            orders << e->GetExecuteOrder();
    // After sorting, the value at index i must be i, which catches gaps and duplicates in one
    // pass: 0, 1, 1, 3 fails at index 2, where 1 stands.
    std::sort(orders.begin(), orders.end());
    for (int i = 0; i < orders.size(); ++i)
        if (orders[i] != i)
            return false;
    // The chart's own maximum must agree with the elements found. With nothing to execute the list
    // is empty, so the maximum has to be -1.
    return pou->GetMaxOrder() == orders.size() - 1;
}

}  // namespace

// Pins the selection codes callers depend on: 0 for nothing selected, 1 for one element, 2 for
// several, 3 for a pin and -1 after an element is taken out of the map directly. Geometry and Sort
// are two names for one fixture class, so tests under both share its chart and helpers.
TEST_F(Geometry, SelectionStatesAndRaisedElements)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCOutput* out2 = addOutput(pou, QStringLiteral("N"), 300, 200);
    // A value that differs from the raised 10, so that a restored z can be told from one left
    // raised.
    out->setZValue(2);
    EXPECT_EQ(pou->GetSelectState(), 0);
    select({out});
    EXPECT_EQ(pou->GetSelectState(), 1);
    EXPECT_EQ(out->zValue(), 10);  // offline a selected element is drawn on top
    pou->AddSelectElement(out);  // again: the first saved z value stays
    select({out, out2});
    EXPECT_EQ(pou->GetSelectState(), 2);
    pou->RemoveAllSelect();
    // Had the repeated selection saved the z value again, it would have stored the raised 10 and
    // this would not return to 2.
    EXPECT_EQ(out->zValue(), 2);
    select({out});
    // Removing the element from the map gives -1, not the 0 of an untouched chart, and
    // IsSingleElementSelected still holds in that state.
    pou->RemoveCFCElementFromSelectMap(out);
    EXPECT_EQ(pou->GetSelectState(), -1);
    EXPECT_TRUE(pou->IsSingleElementSelected());
    selectPin(out->GetInputPin(0));
    EXPECT_EQ(pou->GetSelectState(), 3);
    // 0 means online and 1 offline. The flag does not belong to the chart, so it has to be set
    // back by hand further down.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    pou->RemoveAllSelect();
    // Read after the selection is cleared, so it is the resting z value and not a raised one.
    const qreal z = out2->zValue();
    select({out2});
    EXPECT_EQ(out2->zValue(), z);  // online nothing is raised
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    pou->SetAllElementSelected();
    EXPECT_EQ(pou->GetSelectState(), 2);
}

TEST_F(Geometry, WhereAnElementMayBePlaced)
{
    CCFCOutput* low = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCOutput* high = addOutput(pou, QStringLiteral("N"), 300, 200);
    const QRectF a = low->GetBoundingRect(), b = high->GetBoundingRect();
    // Initialised against the chart but not added to it, so it cannot collide with itself in the
    // check, and the test has to delete it at the end.
    auto* prepared = new CCFCOutput;
    prepared->InitNew(pou);
    auto placeAt = [&](const QRectF& r) {
        prepared->SetBoundingRect(r);
        return pou->CanPlaceElement(prepared);
    };
    const QRectF free(600, 600, 60, 20);
    // One pixel high shared with the lower id's element, overlapping the
    // higher id's: still refused (the strip no longer ends the scan).
    const QRectF strip(a.left(), a.bottom() - 1, a.width(), b.top() - a.bottom() + 1 + 5);
    // The strip above ends at a.bottom() - 1 + (b.top() - a.bottom() + 6) = b.top() + 5, so it
    // reaches five pixels into the higher element. This one has the same top but a height of 20,
    // and shows that sharing one pixel row alone does not block a placement.
    const QRectF stripOnly(a.left(), a.bottom() - 1, a.width(), 20);
    // The hit check decides only about overlaps, while being online refuses a placement whatever
    // the hit check says. The last rectangle starts 10 before the right edge and is 40 wide, so it
    // sticks out by 30.
    const struct {
        const char* name;
        bool hitCheck;
        bool online;
        QRectF r;
        bool expected;
    } cases[] = {
        {"free place", true, false, free, true},
        {"on an element", true, false, a, false},
        {"on an element without the hit check", false, false, a, true},
        {"free place online", true, true, free, false},
        {"without the hit check online", false, true, a, false},
        {"a one-pixel strip alone", true, false, stripOnly, true},
        {"a one-pixel strip and an overlap with a later element", true, false, strip, false},
        {"beyond the right edge", true, false, QRectF(pou->GetViewWidth() - 10, 100, 40, 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set for each case, so no case inherits the state of the one before it.
        CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(c.hitCheck);
        CAppGlobalFunc::SetOnLineIdleFlag(c.online ? 0 : 1);
        EXPECT_EQ(placeAt(c.r), c.expected);
    }
    // Back to offline with the hit check on, as neither setting is held by the chart.
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(true);
    delete prepared;
}

TEST_F(Geometry, MovesPicksAndTheFeedbackLine)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 40, 100);
    CCFCOutput* other = addOutput(pou, QStringLiteral("N"), 300, 100);
    select({out});
    EXPECT_TRUE(pou->CanMoveElement());
    // A drag to a negative coordinate is refused; without the hit check as
    // well, through the out-of-scene flag, which the refusal clears. The
    // element stays where it was, and no command is pushed.
    const QPoint at = out->GetPosition();
    // The element was placed at x 40, so a shift of -60 aims at -20. A null result means that no
    // move command came out of the drag.
    EXPECT_EQ(moveWithSnaps({out}, at, at + QPoint(-60, 0)), nullptr);
    EXPECT_EQ(out->GetPosition(), at);
    EXPECT_FALSE(pou->GetOutOfSceneFlag());
    CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(false);
    EXPECT_EQ(moveWithSnaps({out}, at, at + QPoint(-60, 0)), nullptr);
    EXPECT_EQ(out->GetPosition(), at);
    EXPECT_FALSE(pou->GetOutOfSceneFlag());
    // With the hit check on again, the next drag of +260 takes the element from 40 to 300, exactly
    // onto the other one.
    CGlobalFunc::GetOptionsInfo()->SetCFCHitCheck(true);
    // Onto an element that is not moved with it: refused.
    EXPECT_EQ(moveWithSnaps({out}, at, at + QPoint(260, 0)), nullptr);
    EXPECT_EQ(out->GetPosition(), at);
    // Covers the three refused drags together. It also relies on addOutput leaving nothing on the
    // undo list.
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());

    // Picks: equal tops give the leftmost, equal bottoms the rightmost.
    QList<CCFCElement*> list{other, out};
    // Both outputs share a height, so x decides. The list holds the right one first, so simply
    // returning the first entry here, or the last one below, would fail.
    EXPECT_EQ(CCFCPOU::GetTopLeftElementInList(&list), out);
    EXPECT_EQ(CCFCPOU::GetBottomRightElementInList(&list), other);
    EXPECT_EQ(CCFCPOU::GetTopLeftElementInList(nullptr), nullptr);
    EXPECT_EQ(CCFCPOU::GetTopLeftPointofElementsRect(&list),
              QPoint(int(out->GetBoundingRect().left()), int(out->GetBoundingRect().top())));
    EXPECT_EQ(pou->GetMaxSizeRectWithCFCElement().bottomRight().toPoint(),
              other->GetBoundingRect().bottomRight().toPoint());

    // A box's line back into itself stays as it is when its output is
    // routed again.
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 200, 300);
    // Output and input belong to the same box, so rerouting the output's lines also touches the
    // box's own input side. The line must stay the same object, be listed once and keep its
    // course.
    CCFCLine* loop = link(pou, box->GetOutputPin(1), box->GetInputPin(1));
    const QVector<QPoint> course = loop->Polyline();
    pou->ReSetOutputPinLineShape(box->GetOutputPin(1));
    EXPECT_EQ(box->GetOutputPin(1)->GetLines(), QList<CCFCLine*>{loop});
    EXPECT_EQ(box->GetInputPin(1)->GetLine(), loop);
    EXPECT_EQ(loop->Polyline(), course);
}

TEST_F(Sort, AChainInDataFlowOrder)
{
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 100);
    // Elements are created against the flow, giving out 0, b 1 and a 2, so the sort has to reverse
    // them completely. The input takes no order.
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 600, 100);  // order 0
    CCFCBox* b = addBox(pou, QStringLiteral("ADD"), 400, 80);         // 1
    CCFCBox* a = addBox(pou, QStringLiteral("ADD"), 200, 80);         // 2
    link(pou, in->GetOutputPin(0), a->GetInputPin(1));
    link(pou, a->GetOutputPin(1), b->GetInputPin(1));
    link(pou, b->GetOutputPin(1), out->GetInputPin(0));
    pou->OnDataflowOrder();
    EXPECT_EQ(orders({a, b, out}), (QList<int>{0, 1, 2}));
    // Sorted again: an undo step, but the chart is not marked changed.
    pou->SetPOUChanged(false);
    // Taken after the first sort, so the undo of the second, which changes no order, can be
    // compared with it.
    const QByteArray sorted = bytes();
    pou->OnDataflowOrder();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 2);
    EXPECT_FALSE(pou->IsPOUChanged());
    pou->Undo();
    EXPECT_FALSE(pou->IsPOUChanged());
    EXPECT_EQ(bytes(), sorted);
    // This undoes the first sort and brings back the orders of creation.
    pou->Undo();
    EXPECT_EQ(orders({out, b, a}), (QList<int>{0, 1, 2}));
}

TEST_F(Sort, ChainsByTheirTopmostThenLeftmostElement)
{
    // Box and output stand 40 below their input, so the input is the topmost element and its
    // position ranks the chain. In the second case both inputs are at y 100, and x 100 goes before
    // x 400.
    const struct {
        const char* name;
        QPoint first, second;  // where the two chains' inputs stand
        bool secondFirst;
    } cases[] = {
        {"higher first", QPoint(100, 300), QPoint(100, 100), true},
        {"equal heights: leftmost first", QPoint(400, 100), QPoint(100, 100), true},
        {"already in order", QPoint(100, 100), QPoint(100, 300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        auto chain = [this](QPoint p) {
            CCFCInput* in = addInput(pou, QStringLiteral("N"), p.x(), p.y());
            CCFCBox* box = addBox(pou, QStringLiteral("ADD"), p.x() + 60, p.y() + 40);
            CCFCOutput* out = addOutput(pou, QStringLiteral("M"), p.x() + 200, p.y() + 40);
            link(pou, in->GetOutputPin(0), box->GetInputPin(1));
            link(pou, box->GetOutputPin(1), out->GetInputPin(0));
            // The input is left out because it has no order to compare.
            return QList<CCFCElement*>{box, out};
        };
        // The first chain is created with orders 0 and 1, the second with 2 and 3. In the cases
        // where the second must lead, a sort that did nothing would fail.
        const QList<CCFCElement*> first = chain(c.first);
        const QList<CCFCElement*> second = chain(c.second);
        pou->OnDataflowOrder();
        EXPECT_EQ(orders(c.secondFirst ? second : first), (QList<int>{0, 1}));
        EXPECT_EQ(orders(c.secondFirst ? first : second), (QList<int>{2, 3}));
    }
}

// Two boxes feed each other, so no order satisfies both lines and the start decides which one is
// ignored. With b at 40 it stands above the input at 200 and the sort starts there: b 0, a 1. With
// b at 260 the input is topmost, and it leads to a first: a 0, b 1.
TEST_F(Sort, AFeedbackPairIsCutWhereItStarts)
{
    for (bool bAbove : {false, true}) {
        SCOPED_TRACE(bAbove ? "B above" : "input above");
        fresh();
        CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 200);
        CCFCBox* b = addBox(pou, QStringLiteral("ADD"), 400, bAbove ? 40 : 260);
        CCFCBox* a = addBox(pou, QStringLiteral("ADD"), 200, 260);
        link(pou, in->GetOutputPin(0), a->GetInputPin(1));
        CCFCLine* ab = link(pou, a->GetOutputPin(1), b->GetInputPin(1));
        CCFCLine* ba = link(pou, b->GetOutputPin(1), a->GetInputPin(2));
        const QByteArray before = bytes();
        pou->OnDataflowOrder();
        EXPECT_EQ(orders({a, b}), bAbove ? (QList<int>{1, 0}) : (QList<int>{0, 1}));
        // Every line is back on both of its pins.
        EXPECT_EQ(a->GetInputPin(2)->GetLine(), ba);
        EXPECT_EQ(b->GetOutputPin(1)->GetLines(), QList<CCFCLine*>{ba});
        EXPECT_EQ(b->GetInputPin(1)->GetLine(), ab);
        EXPECT_EQ(a->GetOutputPin(1)->GetLines(), QList<CCFCLine*>{ab});
        const QByteArray after = bytes();
        pou->Undo();
        EXPECT_EQ(bytes(), before);
        pou->Redo();
        EXPECT_EQ(bytes(), after);
    }
}

TEST_F(Sort, EveryChartEndsDenseAndInDataFlowOrder)
{
    // A lattice in which every box feeds two boxes of the next row, with a
    // feedback line from the last row to the first, a self loop, a jump, a
    // lone label and a chain; orders scrambled beforehand.
    const int rows = 4, cols = 4;
    // Indexed by row, then by place within the row. A row is drawn as a column: r moves x by 200
    // and k moves y by 120.
    QList<QList<CCFCBox*>> grid;
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 40);
    for (int r = 0; r < rows; ++r) {
        grid << QList<CCFCBox*>();
        for (int k = 0; k < cols; ++k)
            grid[r] << addBox(pou, QStringLiteral("ADD"), 200 + 200 * r, 40 + 120 * k);
    }
    for (int k = 0; k < cols; ++k)
        link(pou, in->GetOutputPin(0), grid[0][k]->GetInputPin(1));
    for (int r = 0; r + 1 < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            link(pou, grid[r][k]->GetOutputPin(1), grid[r + 1][k]->GetInputPin(1));
            // The modulo closes the lattice: box 3 feeds box 0 of the next row. Each box there
            // thus gets pin 1 from its own k and pin 2 from the one before.
            link(pou, grid[r][k]->GetOutputPin(1), grid[r + 1][(k + 1) % cols]->GetInputPin(2));
        }
    // Pin 2 of the first row is still free, since the input feeds pin 1 there.
    link(pou, grid[rows - 1][0]->GetOutputPin(1), grid[0][0]->GetInputPin(2));
    CCFCBox* self = addBox(pou, QStringLiteral("ADD"), 200, 700);
    link(pou, self->GetOutputPin(1), self->GetInputPin(1));
    CCFCJump* jump = addJump(pou, QStringLiteral("L1"), 1200, 40);
    link(pou, grid[rows - 1][1]->GetOutputPin(1), jump->GetInputPin(0));
    addLabel(pou, QStringLiteral("L1"), 60, 900);
    // Hands out the orders downwards from the maximum while walking the elements. With 16 lattice
    // boxes, the self loop, the jump and the label that is 18 down to 0, so the sort does not
    // start from a favourable order.
    int o = pou->GetMaxOrder();
    for (CCFCElement* e : pou->Elements())
        if (!e->inherits("CCFCInput"))
            e->SetExecuteOrder(o--);
    // An assertion that ends the test, because the result of the sort says little if the scrambled
    // orders already had gaps or duplicates.
    ASSERT_TRUE(dense(pou));
    const QByteArray before = bytes();
    pou->OnDataflowOrder();
    EXPECT_TRUE(dense(pou)) << dump().toStdString();
    // Inside the lattice each box comes after the boxes feeding it (the
    // feedback line is the one cut).
    for (int r = 0; r + 1 < rows; ++r)
        for (int k = 0; k < cols; ++k)
            EXPECT_LT(grid[r][k]->GetExecuteOrder(), grid[r + 1][k]->GetExecuteOrder()) << r << ' ' << k;
    EXPECT_GT(jump->GetExecuteOrder(), grid[rows - 1][1]->GetExecuteOrder());
    pou->Undo();
    EXPECT_EQ(bytes(), before);
}

// Head and tail move an element to an end and shift those in between: tail of 2 gives it 5, while
// 3, 4 and 5 drop to 2, 3 and 4. Forward lowers the order by one and backward raises it, swapping
// with the neighbour.
TEST_F(Sort, TheFourOrderVerbs)
{
    using Verb = std::function<void(CCFCPOU*)>;
    const struct {
        const char* name;
        Verb verb;
        int element;  // the order of the element acted on
        QList<int> expected;  // orders of the six elements afterwards (by creation)
    } cases[] = {
        {"head of 3", [](CCFCPOU* p) { p->OnHeadOrder(); }, 3, {1, 2, 3, 0, 4, 5}},
        {"head of 0", [](CCFCPOU* p) { p->OnHeadOrder(); }, 0, {0, 1, 2, 3, 4, 5}},
        {"tail of 2", [](CCFCPOU* p) { p->OnTailOrder(); }, 2, {0, 1, 5, 2, 3, 4}},
        {"tail of the last", [](CCFCPOU* p) { p->OnTailOrder(); }, 5, {0, 1, 2, 3, 4, 5}},
        {"forward of 4", [](CCFCPOU* p) { p->OnForwardOrder(); }, 4, {0, 1, 2, 4, 3, 5}},
        {"backward of 4", [](CCFCPOU* p) { p->OnBackwardOrder(); }, 4, {0, 1, 2, 3, 5, 4}},
        {"backward of the last", [](CCFCPOU* p) { p->OnBackwardOrder(); }, 5, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        QList<CCFCElement*> outs;
        // Created in sequence, so the index in the list equals the order at the start and
        // c.element can serve as both.
        for (int i = 0; i < 6; ++i)
            outs << addOutput(pou, QStringLiteral("M"), 400, 40 + 60 * i);
        const QByteArray before = bytes();
        select({outs[c.element]});
        c.verb(pou);
        EXPECT_EQ(orders(outs), c.expected);
        const QList<int> unchanged{0, 1, 2, 3, 4, 5};
        // A verb that changes nothing must not leave an undo step. The Undo below then runs on an
        // empty list and has to leave the chart as it is.
        EXPECT_EQ(pou->GetUndoCmdList()->size(), c.expected == unchanged ? 0 : 1);
        pou->Undo();
        EXPECT_EQ(bytes(), before);
        // Two elements or a pin selected: no verb but the sort acts.
        select({outs[0], outs[3]});
        c.verb(pou);
        selectPin(outs[3]->GetInputPin(0));
        c.verb(pou);
        // One comparison covers both refused calls. It also needs bytes() to be independent of the
        // selection, which differs from the one at the snapshot.
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(Geometry, LinesCrossingARectangle)
{
    // An input's line and a box's line; an output holds no line of its own.
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 400, 60);
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 800, 300);
    CCFCLine* fromInput = link(pou, in->GetOutputPin(0), box->GetInputPin(1));
    CCFCLine* fromBox = link(pou, box->GetOutputPin(1), out->GetInputPin(0));
    // A 6 by 6 square centred on the middle of the line's first segment, well away from its ends.
    // The sum is taken in QPointF so that a half pixel is not rounded away.
    auto around = [](const CCFCLine* line) {
        const QPoint a = line->Polyline().first(), b = line->Polyline().at(1);
        const QPointF mid = (QPointF(a) + QPointF(b)) / 2;
        return QRectF(mid - QPointF(3, 3), QSizeF(6, 6));
    };
    // The last case puts the bottom right corner of its square exactly on this point, so rectangle
    // and line share a single point, which does not count as crossing.
    const QPoint start = fromBox->Polyline().first();
    // The case built from this takes the right half, one pixel in from top and bottom. It shows
    // that an element's body is not mistaken for a line.
    const QRectF body = out->GetBodyRect();
    const struct {
        const char* name;
        QRectF r;
        bool expected;
    } cases[] = {
        {"across the input's line", around(fromInput), true},
        {"across the box's line", around(fromBox), true},
        {"empty sheet", QRectF(20, 600, 40, 40), false},
        {"inside an output's body, away from lines", body.adjusted(body.width() / 2, 1, 0, -1), false},
        {"touching a segment's end only", QRectF(QPointF(start) - QPointF(10, 10), QSizeF(10, 10)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pou->CheckCFCLineCrossWithRect(c.r), c.expected);
    }
}
