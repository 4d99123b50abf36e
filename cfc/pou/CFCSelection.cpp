// The selection holder and the routing of the chart's lines.
#include <cfc/CCFCPOU.h>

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

bool CCFCPOU::IsGridInCFCElementMap(const QRectF& r) const
{
    // Strict overlap on both axes: a segment along an element's edge is free.
    for (const CCFCElement* e : m_elements) {
        const QRectF b = e->GetBoundingRect();
        if (b.left() < r.right() && r.left() < b.right() && b.top() < r.bottom() && r.top() < b.bottom())
            return true;
    }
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
    const QList<CCFCLine*> lines = pin->GetLines();
    for (CCFCLine* line : lines) {
        if (line->GetInputElementID() == line->GetOutputElementID())
            continue;
        CCFCInputPin* target = GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex());
        // A line whose target cannot be found stays where it is (its pin owns it).
        if (!target)
            continue;
        pin->RemoveLine(line);
        if (target->GetLine() == line)
            target->SetLine(nullptr);
        collected.append({line, target});
    }
    for (const auto& entry : qAsConst(collected))
        entry.first->LinkPins(this, pin, entry.second);
    pin->SetLinesInOrder(lines);
}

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
    for (CCFCElement* e : elements)
        RerouteElementLines(e);
}

void CCFCPOU::ResetCFCElementShapeforCopy()
{
    for (CCFCElement* e : qAsConst(m_elements))
        e->LayoutOffLine(this);
    ResetAllElementLineShape();
}

bool CCFCPOU::CheckCFCLineCrossWithRect(const QRectF& r)
{
    for (CCFCElement* e : qAsConst(m_elements)) {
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
