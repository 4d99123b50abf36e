// The layout walk of the chart and its painting: every element placed from
// the tree order alone (a sequence top to bottom, branches side by side),
// then drawn through its own operation with the connecting lines, the
// divergence and convergence lines and the labels of parallel blocks.
//
// Lengths are multiples of the POU's scale s; a column's centre line is at
// x + 20 s + 5 s·W of an element's rectangle (W the step width units).
// Doubles become integer point coordinates by truncation.
#include <sfc/SFCLogic.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include "SFCPaint.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

using sfc::truncToInt;

bool isJump(const CSFCElement* element)
{
    return qobject_cast<const CSFCJump*>(element) != nullptr;
}

// The size of an element placed at r's corner, set with its inner
// rectangles; a step with texts beside it takes their column in.
void placeElement(CSFCPOU* pou, CSFCElement* element, QRectF r)
{
    const double s = pou->GetScaleFactor();
    const int W = pou->GetStepLength();
    const int H = pou->GetStepHeight();
    if (auto* step = qobject_cast<CSFCStep*>(element)) {
        const int n = step->GetActionBlockList()->size();
        if (n == 0) {
            // With s = 1, W = 4 and H = 4 a step without actions is 80 by 80.
            r.setWidth(10 * s * W + 40 * s);
            r.setHeight(10 * s * H + 40 * s);
        } else {
            r.setWidth(10 * s * W + 250 * s);
            // The taller of the action rows and the plain step wins. At y 0 with s = 1 and H = 4,
            // one action gives max(60, 80) = 80 and three give 100. The bottom edge is truncated
            // rather than the height, so it falls on a whole coordinate even when y is fractional.
            r.setHeight(qMax(truncToInt(r.y() + 40 * s + 20 * s * n), truncToInt(r.y() + 10 * s * H + 40 * s)) - r.y());
        }
    } else if (qobject_cast<CSFCTransition*>(element)) {
        r.setWidth(10 * s * W + 60 * s);
        r.setHeight(30 * s);
    } else {
        r.setWidth(10 * s * W + 40 * s);
        r.setHeight(60 * s);
    }
    // The rectangle has to be set before CalcRect, which derives the inner rectangles from it, as
    // CSFCJump::CalcRect does with m_rect.
    element->SetRect(r);
    element->CalcRect(pou, pou->IsShownOnline());
    // The texts are joined in only after CalcRect, so the inner rectangles follow the bare size
    // while neighbours keep clear of the widened one.
    auto* step = qobject_cast<CSFCStep*>(element);
    if (step && !pou->GetInvisibleShow() &&
        (!step->GetComment().isEmpty() || !step->GetMinTime().isEmpty() || !step->GetMaxTime().isEmpty()))
        element->SetRect(r.united(step->GetTextRect()));
}

// Where the element of a one-element node goes: against the origin's
// rectangle, below it (gap 20 s) or right of it (gap 10 s).
QRectF besideOrigin(CSFCPOU* pou, const QRectF& origin, bool below)
{
    const double s = pou->GetScaleFactor();
    // Only the corner of the result counts, since placeElement overwrites width and height. With s
    // = 1 and an origin of 80 by 80 at (0, 0), below gives (0, 100) and beside gives (90, 0).
    QRectF r = origin;
    if (below)
        r.moveTop(r.y() + r.height() + 20 * s);
    else
        r.moveLeft(r.x() + r.width() + 10 * s);
    return r;
}

// Rect and points of a node that holds one element.
void singleGeometry(CSFCPOU* pou, const CSFCElement* element, QRectF& rect, QPoint& top, QPoint& bottom)
{
    const double s = pou->GetScaleFactor();
    rect = element->GetRect();
    // The column is measured from the left edge and not from the middle of the width, so a step
    // widened by actions still lines up with the narrower elements above and below it.
    top = QPoint(truncToInt(rect.x() + 20 * s + 5 * s * pou->GetStepLength()), truncToInt(rect.y()));
    bottom = QPoint(top.x(), truncToInt(rect.y() + rect.height()));
}

// A solid black pen of width 1 for the connecting lines; the painter's pen
// comes back when the object goes.
class LinePen {
public:
    explicit LinePen(QPainter* painter) : m_painter(painter), m_saved(painter->pen())
    {
        painter->setPen(sfc::blackPen());
    }
    // The painter must outlive this object, which is why the class is used for locals inside the
    // drawing methods.
    ~LinePen() { m_painter->setPen(m_saved); }
    // A copy would restore the saved pen a second time, possibly over a pen set in between.
    LinePen(const LinePen&) = delete;
    LinePen& operator=(const LinePen&) = delete;

private:
    QPainter* m_painter;
    QPen m_saved;
};

}  // namespace

// --- layout -----------------------------------------------------------------------------------

void CSFCFlow::Layout(CSFCPOU* pou)
{
    if (!pou)
        return;
    // A flow holds either one element or a list of blocks. The blocks are laid out in order
    // because each takes its place from the one before, and CalcFlowRect comes last because it
    // reads their finished rectangles and points.
    if (m_pElement)
        LayoutElement(pou);
    else
        for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
            block->Layout(pou);
    CalcFlowRect(pou);
}

// Returns true when the caller belongs below the rectangle in out, and false when it belongs to
// the right of it. The first branch of a block passes the question up through blocks and flows
// until one has a predecessor or the root answers with an empty rectangle.
bool CSFCFlow::GetOrigin(CSFCPOU* pou, QRectF& out) const
{
    if (!m_pParentBlock) {
        out = QRectF();
        return true;
    }
    const QList<CSFCFlow*>& flows = *m_pParentBlock->GetFlowList();
    const int at = flows.indexOf(const_cast<CSFCFlow*>(this));
    if (at <= 0)
        return m_pParentBlock->GetOrigin(pou, out);
    // The branch to the left must already be laid out. If it spans x 0 to 80 and s = 1, this one
    // starts at x 90 with the same top, so branches share one divergence height.
    out = flows.at(at - 1)->GetRect();
    return false;
}

void CSFCFlow::LayoutElement(CSFCPOU* pou)
{
    if (!m_pElement)
        return;
    QRectF origin;
    const bool below = GetOrigin(pou, origin);
    placeElement(pou, m_pElement, besideOrigin(pou, origin, below));
}

void CSFCFlow::CalcFlowRect(CSFCPOU* pou)
{
    if (m_pElement) {
        QRectF rect;
        singleGeometry(pou, m_pElement, rect, m_topPoint, m_bottomPoint);
        SetRect(rect);
        return;
    }
    // Without blocks there is nothing to measure, so the rectangle and points stay as they were.
    if (m_pBlocks->isEmpty())
        return;
    const CSFCLogicBlock* first = m_pBlocks->first();
    const CSFCLogicBlock* last = m_pBlocks->last();
    const double x = first->GetRect().x();
    const double y = first->GetRect().y();
    // Blocks are stacked, so the bottom comes from the last one, but any of them may be the
    // widest. Blocks of 80 by 80 at (0, 0) and 100 by 30 at (0, 100) give a flow of 100 by 130.
    double right = 0;
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        right = qMax(right, block->GetRect().x() + block->GetRect().width());
    m_topPoint = first->GetTopPoint();
    m_bottomPoint = last->GetBottomPoint();
    SetRect(QRectF(x, y, right - x, last->GetRect().y() + last->GetRect().height() - y));
}

void CSFCLogicBlock::Layout(CSFCPOU* pou)
{
    if (!pou)
        return;
    if (m_nKind == SFCBlockKind::Single)
        LayoutElement(pou);
    else
        for (CSFCFlow* flow : qAsConst(m_flows))
            flow->Layout(pou);
    // Runs after the branches are placed, since it measures them and then moves their bottom
    // points.
    CalcBlockRect(pou);
}

bool CSFCLogicBlock::GetOrigin(CSFCPOU* pou, QRectF& out) const
{
    if (!m_pParentFlow) {
        out = QRectF();
        return true;
    }
    const QList<CSFCLogicBlock*>& blocks = *m_pParentFlow->GetBlockList();
    const int at = blocks.indexOf(const_cast<CSFCLogicBlock*>(this));
    if (at <= 0)
        return m_pParentFlow->GetOrigin(pou, out);
    out = blocks.at(at - 1)->GetRect();
    // Blocks of one flow follow each other downwards, so the place is below the predecessor.
    return true;
}

void CSFCLogicBlock::LayoutElement(CSFCPOU* pou)
{
    if (!m_pElement)
        return;
    // The initial step is pinned to the corner (0, 0). Through GetOrigin an empty origin would
    // push it down by the gap of 20 s.
    if (qobject_cast<CSFCInitStep*>(m_pElement)) {
        placeElement(pou, m_pElement, QRectF(0, 0, 0, 0));
        return;
    }
    QRectF origin;
    const bool below = GetOrigin(pou, origin);
    placeElement(pou, m_pElement, besideOrigin(pou, origin, below));
}

void CSFCLogicBlock::CalcBlockRect(CSFCPOU* pou)
{
    // A block without branches is measured by its element, and if it has none either, its old
    // geometry stays.
    if (m_nKind == SFCBlockKind::Single || m_flows.isEmpty()) {
        if (!m_pElement)
            return;
        QRectF rect;
        singleGeometry(pou, m_pElement, rect, m_topPoint, m_bottomPoint);
        SetRect(rect);
        return;
    }
    const CSFCFlow* first = m_flows.first();
    const CSFCFlow* last = m_flows.last();
    const double x = first->GetRect().x();
    const double y = first->GetRect().y();
    // Branches stand side by side, so the right edge comes from the last one, but any of them may
    // be the deepest.
    double bottomEdge = 0;
    for (const CSFCFlow* flow : qAsConst(m_flows))
        bottomEdge = qMax(bottomEdge, flow->GetRect().y() + flow->GetRect().height());
    const QRectF rect(x, y, last->GetRect().x() + last->GetRect().width() - x, bottomEdge - y);
    SetRect(rect);
    m_topPoint = first->GetTopPoint();
    // The block leaves through the column of its first branch, which is where the link to the next
    // block starts.
    m_bottomPoint = QPoint(first->GetBottomPoint().x(), truncToInt(rect.y() + rect.height()));
    // Every branch ends on the convergence line.
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->SetBottomPoint(QPoint(flow->GetBottomPoint().x(), m_bottomPoint.y()));
}

void CSFCLogicBlock::CalcLabelRect(CSFCPOU* pou)
{
    if (m_flows.isEmpty())
        return;
    const double s = pou->GetScaleFactor();
    const int fh = pou->GetFontHeight();
    // The label is centred on the span between the first and last columns. Its box ends 2 above
    // the block's top, as y - 3 - fh plus fh + 1 is y - 2.
    const int cx = (m_flows.first()->GetTopPoint().x() + m_flows.last()->GetTopPoint().x()) / 2;
    m_labelRect = QRectF(cx - 15 * s, m_rect.y() - 3 - fh, 35 * s, fh + 1);
}

// --- painting ---------------------------------------------------------------------------------

void CSFCFlow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter || !m_pPOU)
        return;
    CSFCPOU* pou = m_pPOU;
    // The layout is redone on each paint, so changes to the tree or the scale need no layout call
    // of their own before drawing. The drawing below relies on these rectangles and points.
    Layout(pou);
    // The texts are measured in the POU's font, so they are drawn in it.
    const QFont font = painter->font();
    painter->setFont(pou->GetFont());
    if (pou->IsShownOnline())
        DrawOnLine(painter, pou);
    else
        Draw(painter, pou);
    // The selection's frame goes over the chart.
    if (pou->GetSelectedFlag())
        pou->DrawSelectedRect(painter);
    painter->setFont(font);
}

void CSFCFlow::Draw(QPainter* painter, CSFCPOU* pou)
{
    if (m_pElement)
        m_pElement->Draw(painter, pou);
    else
        for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
            block->Draw(painter, pou);
    DrawLinks(painter, pou);
}

void CSFCFlow::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    if (m_pElement)
        m_pElement->DrawOnLine(painter, pou);
    else
        for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
            block->DrawOnLine(painter, pou);
    DrawLinks(painter, pou);
}

void CSFCFlow::DrawLinks(QPainter* painter, CSFCPOU*)
{
    // m_pBlocks is read for one-element flows too, so it must point to a list even when that list
    // is empty.
    if (m_pBlocks->size() < 2)
        return;
    LinePen pen(painter);
    // Each line bridges the vertical gap between two neighbouring blocks.
    for (int i = 1; i < m_pBlocks->size(); ++i)
        painter->drawLine(m_pBlocks->at(i - 1)->GetBottomPoint(), m_pBlocks->at(i)->GetTopPoint());
}

void CSFCLogicBlock::Draw(QPainter* painter, CSFCPOU* pou)
{
    DrawBranch(painter, pou, false);
}

void CSFCLogicBlock::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    DrawBranch(painter, pou, true);
}

void CSFCLogicBlock::DrawBranch(QPainter* painter, CSFCPOU* pou, bool online)
{
    if (m_nKind == SFCBlockKind::Single) {
        if (m_pElement) {
            if (online)
                m_pElement->DrawOnLine(painter, pou);
            else
                m_pElement->Draw(painter, pou);
        }
        return;
    }
    if (m_nKind == SFCBlockKind::Parallel) {
        // The label's place depends on the top points of the outer branches, so it can be worked
        // out only after the layout.
        CalcLabelRect(pou);
        if (!m_strLabel.isEmpty()) {
            if (!online)
                painter->fillRect(m_labelRect, painter->background());
            QString text = m_strLabel;
            const QFontMetrics metrics(pou->GetFont());
            // A label as wide as its box or wider is cut with an ellipsis. The measuring uses the
            // POU's font, which paint has set on the painter.
            if (metrics.horizontalAdvance(text) >= m_labelRect.width())
                text = metrics.elidedText(text, Qt::ElideRight, int(m_labelRect.width()));
            LinePen pen(painter);
            painter->drawText(m_labelRect, Qt::AlignLeft, text);
        }
    }
    for (CSFCFlow* flow : qAsConst(m_flows)) {
        if (online)
            flow->DrawOnLine(painter, pou);
        else
            flow->Draw(painter, pou);
    }
    // The lines and tails join the points set by CalcBlockRect, including the bottom points it
    // moved to the convergence line.
    DrawBranchLines(painter, pou);
    DrawBranchTails(painter, pou);
}

void CSFCLogicBlock::DrawBranchLines(QPainter* painter, CSFCPOU* pou)
{
    if (m_flows.size() < 2)
        return;
    LinePen pen(painter);
    const double s = pou->GetScaleFactor();
    // Divergence: one line, two for a parallel block (3 s apart).
    for (int i = 1; i < m_flows.size(); ++i) {
        // Joining neighbours pair by pair covers the whole width, because the top points lie at
        // one height.
        const QPoint left = m_flows.at(i - 1)->GetTopPoint();
        const QPoint right = m_flows.at(i)->GetTopPoint();
        painter->drawLine(left, right);
        if (m_nKind == SFCBlockKind::Parallel)
            painter->drawLine(QPoint(left.x(), truncToInt(left.y() + 3 * s)), QPoint(right.x(), truncToInt(right.y() + 3 * s)));
    }
    // Convergence: from the right-most open branch to the first one; closed
    // branches at the right end stay out of it.
    int lastOpen = m_flows.size() - 1;
    // With three branches of which the last ends in a jump, lastOpen is 1 and one line joins
    // branches 1 and 0. A closed branch further left is still crossed. If all are closed, lastOpen
    // falls to -1 and nothing is drawn.
    while (lastOpen >= 0 && !m_flows.at(lastOpen)->IsOpenEnd(pou))
        --lastOpen;
    for (int i = lastOpen; i >= 1; --i)
        painter->drawLine(m_flows.at(i - 1)->GetBottomPoint(), m_flows.at(i)->GetBottomPoint());
}

void CSFCLogicBlock::DrawBranchTails(QPainter* painter, CSFCPOU* pou)
{
    LinePen pen(painter);
    auto tail = [painter](const QPoint& from, const QPoint& to) {
        // The deepest branch already reaches the convergence line, and a line of no length would
        // still leave a dot.
        if (from != to)
            painter->drawLine(from, to);
    };
    if (m_nKind == SFCBlockKind::Single) {
        if (m_pElement)
            tail(QPoint(m_bottomPoint.x(), truncToInt(m_pElement->GetRect().bottom())), m_bottomPoint);
        return;
    }
    for (const CSFCFlow* flow : qAsConst(m_flows)) {
        // A one-element branch has no block whose bottom point could be used, so the tail starts
        // at the element's own lower edge. A jump gets none because control does not go on below
        // it.
        if (const CSFCElement* element = flow->GetElement()) {
            if (!isJump(element))
                tail(QPoint(flow->GetBottomPoint().x(), truncToInt(element->GetRect().bottom())), flow->GetBottomPoint());
            continue;
        }
        if (flow->GetBlockList()->isEmpty())
            continue;
        const CSFCLogicBlock* last = flow->GetBlockList()->last();
        // A single last block is open unless it is a jump; a branched one is open if at least one
        // of its own ends is. In closed branches the column stops without reaching the convergence
        // line.
        const bool open = last->GetKind() == SFCBlockKind::Single ? last->GetElement() && !isJump(last->GetElement())
                                                                  : last->CountOpenEnds(pou) > 0;
        if (open)
            tail(last->GetBottomPoint(), flow->GetBottomPoint());
    }
}
