// The selection holder and the routing of the chart's lines.
#include <cfc/CCFCPOU.h>

#include <QHash>
#include <QVector>

#include <cmath>

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <projdata/CAppGlobalFunc.h>

#include <QGraphicsScene>

// --- selection ---------------------------------------------------------------------------

void CCFCPOU::AddSelectElement(QObject* object)
{
    if (!object)
        return;
    if (object->inherits("CCFCPin")) {
        auto* pin = static_cast<CCFCPin*>(object);
        // A selected pin excludes everything else. The pin is stored after this call, because the
        // call also resets m_pPin and the kind.
        RemoveAllSelect();
        pin->SelectLines();
        // RemoveAllSelect cleared the flag the caller had set.
        pin->SetSelected(true);
        m_selection.m_pPin = pin;
        m_selection.m_nKind = CCFCPOUMultiSelected::Pin;
        return;
    }
    auto* element = qobject_cast<CCFCElement*>(object);
    if (!element)
        return;
    if (m_selection.m_nKind != CCFCPOUMultiSelected::Elements) {
        m_selection.m_nKind = CCFCPOUMultiSelected::Elements;
        m_selection.m_pPin = nullptr;
    }
    // The z value is saved only while the element is not yet flagged as selected. Adding a raised
    // element again would otherwise save 10 as its own value, and deselecting would leave it on
    // top.
    if (!element->IsSelected())
        element->SetSavedZValue(element->zValue());
    if (CAppGlobalFunc::GetOnLineIdleFlag())
        element->setZValue(10);
    m_selection.m_elements.insert(element->GetID(), element);
}

void CCFCPOU::RemoveAllSelect()
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        e->SetSelected(false);
        e->UnselectLines();
    }
    // The held elements need a pass of their own: AddSelectElement saved a z value for them, and
    // it is put back here before the holder is emptied.
    for (CCFCElement* e : qAsConst(m_selection.m_elements)) {
        e->setZValue(e->GetSavedZValue());
        e->SetSelected(false);
        e->UnselectLines();
    }
    m_selection.m_elements.clear();
    if (m_selection.m_pPin)
        m_selection.m_pPin->SetSelected(false);
    m_selection.m_pPin = nullptr;
    m_selection.m_nKind = CCFCPOUMultiSelected::None;
}

void CCFCPOU::RemoveCFCElementFromSelectMap(CCFCElement* element)
{
    for (auto it = m_selection.m_elements.begin(); it != m_selection.m_elements.end(); ++it)
        if (it.value() == element) {
            element->setZValue(element->GetSavedZValue());
            element->SetSelected(false);
            element->UnselectLines();
            m_selection.m_elements.erase(it);
            return;
        }
}

CCFCElement* CCFCPOU::GetSingleSelectElement() const
{
    return m_selection.m_elements.size() == 1 ? m_selection.m_elements.first() : nullptr;
}

// Gives 0 for nothing, 1 for one element, 2 for several and 3 for a pin. The result is -1 once
// RemoveCFCElementFromSelectMap has taken out the last element, since it leaves the kind
// unchanged.
int CCFCPOU::GetSelectState() const
{
    if (m_selection.m_nKind == CCFCPOUMultiSelected::None)
        return 0;
    if (m_selection.m_elements.size() == 1)
        return 1;
    if (m_selection.m_elements.size() >= 2)
        return 2;
    return m_selection.m_nKind == CCFCPOUMultiSelected::Pin ? 3 : -1;
}

// --- routing ------------------------------------------------------------------------------

bool CCFCPOU::IsRectCross(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// The element rectangles by square cells of the sheet; a rectangle is filed
// in every cell it touches.
struct CCFCPOU::ObstacleGrid {
    static constexpr double kCell = 160.0;
    QHash<quint64, QVector<QRectF>> cells;
    // Floor, not truncation: -10 falls in cell -1, while truncation would put it in cell 0
    // together with 10.
    static qint64 cellOf(double v) { return qint64(std::floor(v / kCell)); }
    // Going through quint32 keeps the sign bits of a negative y out of the upper half, which holds
    // x.
    static quint64 key(qint64 x, qint64 y) { return (quint64(quint32(qint32(x))) << 32) | quint32(qint32(y)); }
    // Both end cells are included: a rectangle from x 150 to 330 is filed in columns 0, 1 and 2.
    // The repeats do no harm, since a lookup stops at the first overlap.
    void add(const QRectF& b)
    {
        for (qint64 x = cellOf(b.left()); x <= cellOf(b.right()); ++x)
            for (qint64 y = cellOf(b.top()); y <= cellOf(b.bottom()); ++y)
                cells[key(x, y)].append(b);
    }
};

namespace {

// Strict overlap on both axes: a segment along an element's edge is free.
bool strictOverlap(const QRectF& b, const QRectF& r)
{
    return b.left() < r.right() && r.left() < b.right() && b.top() < r.bottom() && r.top() < b.bottom();
}

}  // namespace

// Answers from the grid while ResetAllElementLineShape has one set, otherwise by testing the
// elements one by one.
bool CCFCPOU::IsGridInCFCElementMap(const QRectF& r) const
{
    if (m_pObstacles) {
        const qint64 x0 = ObstacleGrid::cellOf(r.left()), x1 = ObstacleGrid::cellOf(r.right());
        const qint64 y0 = ObstacleGrid::cellOf(r.top()), y1 = ObstacleGrid::cellOf(r.bottom());
        // A huge probe is cheaper against the map itself.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) <= 64) {
            for (qint64 x = x0; x <= x1; ++x)
                for (qint64 y = y0; y <= y1; ++y) {
                    const auto it = m_pObstacles->cells.constFind(ObstacleGrid::key(x, y));
                    if (it == m_pObstacles->cells.cend())
                        continue;
                    for (const QRectF& b : it.value())
                        if (strictOverlap(b, r))
                            return true;
                }
            // Overlapping rectangles share at least one cell, so finding none here is final and
            // the map need not be walked.
            return false;
        }
    }
    for (const CCFCElement* e : m_elements)
        if (strictOverlap(e->GetBoundingRect(), r))
            return true;
    return false;
}

void CCFCPOU::ReSetInputPinLineShape(CCFCInputPin* pin)
{
    if (!pin || !pin->GetLine())
        return;
    CCFCLine* line = pin->GetLine();
    CCFCOutputPin* source = GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex());
    if (!source) {
        // The source is gone; the line is only taken off this pin.
        pin->SetLine(nullptr);
        return;
    }
    // The line keeps its place among the source's lines: re-routing (also
    // the one every save does) must not reorder a fan-out.
    const QList<CCFCLine*> order = source->GetLines();
    // Both ends let go of the line before LinkPins ties them again. The order was copied
    // beforehand, so RemoveLine does not alter it.
    pin->SetLine(nullptr);
    source->RemoveLine(line);
    line->LinkPins(this, pin, source);
    source->SetLinesInOrder(order);
}

void CCFCPOU::ReSetOutputPinLineShape(CCFCOutputPin* pin)
{
    if (!pin || !pin->HasLine())
        return;
    QList<QPair<CCFCLine*, CCFCInputPin*>> collected;
    // A copy, because RemoveLine changes the pin's own lines during the loop. It also supplies the
    // order restored at the end, with the skipped lines in their old places.
    const QList<CCFCLine*> lines = pin->GetLines();
    for (CCFCLine* line : lines) {
        if (line->GetInputElementID() == line->GetOutputElementID())
            continue;
        CCFCInputPin* target = GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex());
        // A line whose target cannot be found stays where it is (its pin owns it).
        if (!target)
            continue;
        pin->RemoveLine(line);
        // The target is cleared only if it still holds this very line; another line on it is left
        // alone.
        if (target->GetLine() == line)
            target->SetLine(nullptr);
        collected.append({line, target});
    }
    // Linking starts after the loop above has detached the lines it collected, so no line is
    // linked while others still wait to be taken off.
    for (const auto& entry : qAsConst(collected))
        entry.first->LinkPins(this, pin, entry.second);
    pin->SetLinesInOrder(lines);
}

// An input is routed from its first output pin, a box through its own method, and the rest from
// their first input pin. An element without such a pin is left alone.
void CCFCPOU::RerouteElementLines(CCFCElement* element)
{
    if (element->inherits("CCFCInput")) {
        if (CCFCOutputPin* pin = element->GetOutputPin(0))
            if (pin->HasLine())
                ReSetOutputPinLineShape(pin);
    } else if (auto* box = qobject_cast<CCFCBox*>(element)) {
        box->ResetPinLineShapes(this);
    } else if (CCFCInputPin* pin = element->GetInputPin(0)) {
        if (pin->HasLine())
            ReSetInputPinLineShape(pin);
    }
}

void CCFCPOU::ResetAllElementLineShape()
{
    const QList<CCFCElement*> elements = m_elements.values();
    ObstacleGrid grid;
    for (CCFCElement* e : elements)
        grid.add(e->GetBoundingRect());
    // Nested calls keep the outer grid; the elements do not move meanwhile.
    const bool outer = m_pObstacles == nullptr;
    if (outer)
        m_pObstacles = &grid;
    for (CCFCElement* e : elements)
        RerouteElementLines(e);
    // The grid is a local object, so the pointer to it must be cleared before returning; later
    // probes then test the elements themselves again.
    if (outer)
        m_pObstacles = nullptr;
}

// Layout goes first, because the routing grid is filled from the bounding rectangles as they are
// when routing starts.
void CCFCPOU::ResetCFCElementShapeforCopy()
{
    for (CCFCElement* e : qAsConst(m_elements))
        e->LayoutOffLine(this);
    ResetAllElementLineShape();
}

bool CCFCPOU::CheckCFCLineCrossWithRect(const QRectF& r)
{
    // Lines are held by their source: inputs and boxes are the only
    // elements with output pins.
    for (CCFCElement* e : qAsConst(m_drawList)) {
        if (auto* input = qobject_cast<CCFCInput*>(e)) {
            if (input->CheckLinesCrossRect(this, r))
                return true;
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            if (box->CheckLinesCrossRect(this, r))
                return true;
        }
    }
    return false;
}
