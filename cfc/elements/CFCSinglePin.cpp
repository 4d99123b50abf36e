// The line operations of the elements with one input pin (output, jump,
// return).
#include <cfc/CFCElements.h>

#include "CFCCounts.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <QDataStream>
#include <QGraphicsScene>

CCFCSingleInputElement::CCFCSingleInputElement() = default;

CCFCSingleInputElement::~CCFCSingleInputElement()
{
    // The line belongs to its output pin; only the pin goes.
    delete m_pInputPin;
}

// Can run again on the same element: an existing pin is kept and only made visible, and a null pou
// leaves the id as it was.
void CCFCSingleInputElement::InitNew(CCFCPOU* pou)
{
    if (!m_pInputPin)
        m_pInputPin = new CCFCInputPin;
    m_pInputPin->SetVisible(true);
    if (pou)
        SetID(pou->GetElementID());
    // Has to come after SetID, because it copies the element's current id into the pin.
    RenumberPins();
}

void CCFCSingleInputElement::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex);
    SaveInputPin(s);
}

// Reads in the order Save writes: base record, list index, pin. The stream status is tested at the
// end, so a record cut short in the index is refused too.
bool CCFCSingleInputElement::Load(QDataStream& s)
{
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0;
    s >> index;
    m_nListIndex = index;
    return LoadInputPin(s) && s.status() == QDataStream::Ok;
}

void CCFCSingleInputElement::SaveInputPin(QDataStream& s) const
{
    if (m_pInputPin) {
        m_pInputPin->Save(s);
    } else {
        // A missing pin is written as a default one, since LoadInputPin reads a pin record in
        // every case; leaving it out would shift whatever follows in the stream.
        CCFCInputPin empty;
        empty.Save(s);
    }
}

bool CCFCSingleInputElement::LoadInputPin(QDataStream& s)
{
    // The former pin is gone even when the read then fails; the element keeps the new, possibly
    // half-read pin.
    delete m_pInputPin;
    m_pInputPin = new CCFCInputPin;
    return m_pInputPin->Load(s) && cfc::requirePinIndex(s, m_pInputPin, 0);
}

// Goes through the id stored in the line, not a pointer, so the answer is null once that id is no
// longer in the POU's map.
CCFCElement* CCFCSingleInputElement::SourceElement(CCFCPOU* pou) const
{
    if (!pou || !m_pInputPin || !m_pInputPin->GetLine())
        return nullptr;
    return pou->GetCFCElementByID(m_pInputPin->GetLine()->GetOutputElementID());
}

void CCFCSingleInputElement::UnselectLines()
{
    if (m_pInputPin && m_pInputPin->GetLine())
        m_pInputPin->GetLine()->SetSelected(false);
}

CCFCPin* CCFCSingleInputElement::FindSnapPin(CCFCPin* pin)
{
    if (!pin || !m_pInputPin || pin->inherits("CCFCInputPin"))
        return nullptr;
    const QRectF own = m_pInputPin->GetPinRect();
    const QRectF other = pin->GetPinRect();
    if (int(qAbs(own.y() - other.y())) < own.height() / 2
        && int(qAbs(own.x() - (other.x() + other.width()))) < own.width() / 2)
        return m_pInputPin;
    return nullptr;
}

void CCFCSingleInputElement::ForgetLines()
{
    // Only the pin's pointer is cleared; the line itself is not deleted here.
    if (m_pInputPin)
        m_pInputPin->SetLine(nullptr);
}

void CCFCSingleInputElement::CollectLines(QList<CCFCLine*>& lines) const
{
    if (m_pInputPin && m_pInputPin->GetLine() && !lines.contains(m_pInputPin->GetLine()))
        lines.append(m_pInputPin->GetLine());
}

void CCFCSingleInputElement::DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list && m_pInputPin)
        m_pInputPin->DeleteLineUnlessFrom(pou, *list);
}

void CCFCSingleInputElement::StampIDInLines()
{
    if (m_pInputPin && m_pInputPin->GetLine())
        m_pInputPin->GetLine()->SetInputElementID(GetID());
}

void CCFCSingleInputElement::StampIDInPins()
{
    if (m_pInputPin)
        m_pInputPin->SetElementID(GetID());
}

void CCFCSingleInputElement::CollectFeedingInputs(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    if (!list)
        return;
    CCFCElement* source = SourceElement(pou);
    if (source && source->inherits("CCFCInput") && !list->contains(source))
        list->append(source);
}

void CCFCSingleInputElement::CollectAlongSource(CCFCPOU* pou, QList<CCFCElement*>* list, bool downstream)
{
    if (m_pInputPin)
        CollectAlongLine(pou, m_pInputPin->GetLine(), list, downstream);
}

void CCFCSingleInputElement::CollectSiblingTargets(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    CollectAlongSource(pou, list, false);
}

void CCFCSingleInputElement::CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    CollectAlongSource(pou, list, true);
}

void CCFCSingleInputElement::AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    // Acts only on a line that crosses the border of the list; one whose source is listed as well
    // stays attached. DetachLinesFromNeighbours uses the same test, so the two undo each other's
    // selection of lines.
    if (pou && list && m_pInputPin && !IsInList(SourceElement(pou), list))
        m_pInputPin->ReturnToSource(pou);
}

void CCFCSingleInputElement::DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list && m_pInputPin && !IsInList(SourceElement(pou), list))
        m_pInputPin->ReleaseFromSource(pou);
}

void CCFCSingleInputElement::RenumberPins()
{
    if (m_pInputPin) {
        m_pInputPin->SetElementID(GetID());
        m_pInputPin->SetPinIndex(0);
    }
}

bool CCFCSingleInputElement::SelectByClick(qreal x, qreal y, CCFCPOU* pou)
{
    const int where = ClickBody(x, y, pou);
    // The pin is tried only for a result of 0, yet every result from 0 up counts as a hit,
    // whatever ClickPin does.
    if (where == 0)
        ClickPin(m_pInputPin, x, y, pou);
    return where >= 0;
}
