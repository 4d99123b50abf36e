// The box's side of the line bookkeeping: collecting, detaching and
// re-attaching the lines at its pins, walking the data flow.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <QGraphicsScene>

namespace {

// A line names the element it ends at as its input element and the element it starts from as its
// output element. Equal IDs therefore mean feedback: an output of the box wired to one of its own
// inputs.
bool returnsToBox(const CCFCLine* line)
{
    return line->GetInputElementID() == line->GetOutputElementID();
}

}  // namespace

void CCFCBox::UnselectLines()
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->GetLine())
            pin->GetLine()->SetSelected(false);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        for (CCFCLine* line : pin->GetLines())
            line->SetSelected(false);
}

// Both pin sides drop their pointers, but no line is deleted, and the element IDs and pin indexes
// stored in the lines stay as they were.
void CCFCBox::ForgetLines()
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        pin->SetLine(nullptr);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        // RemoveLine changes the pin's list, so the loop runs over a list of its own.
        const QList<CCFCLine*> lines = pin->GetLines();
        for (CCFCLine* line : lines)
            pin->RemoveLine(line);
    }
}

// A feedback line hangs at an input pin and at an output pin of the same box, so it is met twice;
// the contains tests keep it once in the result, and also skip lines the caller has put there
// before.
void CCFCBox::CollectLines(QList<CCFCLine*>& lines) const
{
    for (const CCFCInputPin* pin : m_inputPins)
        if (pin->GetLine() && !lines.contains(pin->GetLine()))
            lines.append(pin->GetLine());
    for (const CCFCOutputPin* pin : m_outputPins)
        for (CCFCLine* line : pin->GetLines())
            if (!lines.contains(line))
                lines.append(line);
}

void CCFCBox::DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (!pou || !list)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        pin->DeleteLineUnlessFrom(pou, *list);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        pin->DeleteLinesUnlessTo(pou, *list);
}

// Lines refer to elements by ID, and the lookup of a neighbour goes through that ID. After the box
// has got another ID, its lines must be stamped again or lookups from the other end miss it. The
// box is the input element of lines at its input pins and the output element of lines at its
// output pins.
void CCFCBox::StampIDInLines()
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->GetLine())
            pin->GetLine()->SetInputElementID(GetID());
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        for (CCFCLine* line : pin->GetLines())
            line->SetOutputElementID(GetID());
}

void CCFCBox::StampIDInPins()
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        pin->SetElementID(GetID());
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        pin->SetElementID(GetID());
}

void CCFCBox::CollectFeedingInputs(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    if (!pou || !list)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->GetLine()) {
            CCFCElement* e = pou->GetCFCElementByID(pin->GetLine()->GetOutputElementID());
            if (e && e->inherits("CCFCInput") && !list->contains(e))
                list->append(e);
        }
}

// Follows the lines at the inputs as well as those at the outputs, with the last argument false in
// both helpers; CollectDownstream makes the same round with true. An unlinked input pin passes a
// null line to CollectAlongLine.
void CCFCBox::CollectSiblingTargets(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    if (!pou || !list)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        CollectAlongLine(pou, pin->GetLine(), list, false);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        for (CCFCLine* line : pin->GetLines())
            AppendReached(pou, pou->GetCFCElementByID(line->GetInputElementID()), list, false);
}

void CCFCBox::CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    if (!pou || !list)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        CollectAlongLine(pou, pin->GetLine(), list, true);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        const QList<CCFCLine*> lines = pin->GetLines();
        for (CCFCLine* line : lines)
            AppendReached(pou, pou->GetCFCElementByID(line->GetInputElementID()), list, true);
    }
}

// An end counts as outside when its element is not in the list. DetachLinesFromNeighbours uses the
// same test, so the two calls form a pair for the same list.
void CCFCBox::AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list)
        AttachOutside(pou, [pou, list](int id) { return !IsInList(pou->GetCFCElementByID(id), list); });
}

void CCFCBox::DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list)
        DetachOutside(pou, [pou, list](int id) { return !IsInList(pou->GetCFCElementByID(id), list); });
}

// The test is given the ID at the far end: the output element for a line at an input pin, the
// input element for a line at an output pin. AttachOutside asks in the same way.
void CCFCBox::DetachOutside(CCFCPOU* pou, const std::function<bool(int)>& outside)
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->GetLine() && outside(pin->GetLine()->GetOutputElementID()))
            pin->ReleaseFromSource(pou);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        pin->ReleaseTargets(pou, [&outside](const CCFCLine* line) { return outside(line->GetInputElementID()); });
}

void CCFCBox::AttachOutside(CCFCPOU* pou, const std::function<bool(int)>& outside)
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->GetLine() && outside(pin->GetLine()->GetOutputElementID()))
            pin->ReturnToSource(pou);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        pin->ReturnToTargets(pou, [&outside](const CCFCLine* line) { return outside(line->GetInputElementID()); });
}

// Here everything but one element is outside. With a null except, every ID that resolves to an
// element counts as outside.
void CCFCBox::DetachLinksExcept(CCFCPOU* pou, CCFCElement* except)
{
    if (pou)
        DetachOutside(pou, [pou, except](int id) { return pou->GetCFCElementByID(id) != except; });
}

void CCFCBox::AttachLinksExcept(CCFCPOU* pou, CCFCElement* except)
{
    if (pou)
        AttachOutside(pou, [pou, except](int id) { return pou->GetCFCElementByID(id) != except; });
}

CCFCElement* CCFCBox::GetLinkedSourceElement(CCFCInputPin* pin, CCFCPOU* pou) const
{
    if (!pin || !pou || !pin->GetLine())
        return nullptr;
    return pou->GetCFCElementByID(pin->GetLine()->GetOutputElementID());
}

bool CCFCBox::HasNoLinkedInput() const
{
    for (const CCFCInputPin* pin : m_inputPins)
        if (pin->HasLine())
            return false;
    return true;
}

bool CCFCBox::HasNoLinkedOutput() const
{
    for (const CCFCOutputPin* pin : m_outputPins)
        if (pin->HasLine())
            return false;
    return true;
}

void CCFCBox::ResetPinLineShapes(CCFCPOU* pou)
{
    if (!pou)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->HasLine())
            pou->ReSetInputPinLineShape(pin);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        if (pin->HasLine())
            pou->ReSetOutputPinLineShape(pin);
}

bool CCFCBox::CheckLinesCrossRect(CCFCPOU* pou, const QRectF& r) const
{
    for (const CCFCOutputPin* pin : m_outputPins)
        for (const CCFCLine* line : pin->GetLines())
            if (line->CrossesRect(pou, r))
                return true;
    return false;
}

void CCFCBox::CollectInputLines(QList<CCFCLine*>& lines) const
{
    for (const CCFCInputPin* pin : m_inputPins)
        if (pin->IsVisible() && pin->GetLine() && !returnsToBox(pin->GetLine()))
            lines.append(pin->GetLine());
}

void CCFCBox::CollectBoundaryInputLines(CCFCPOU* pou, QList<CCFCLine*>& lines, const QList<CCFCElement*>* list) const
{
    if (!pou)
        return;
    for (const CCFCInputPin* pin : m_inputPins) {
        CCFCLine* line = pin->GetLine();
        if (!pin->IsVisible() || !line || returnsToBox(line))
            continue;
        // One end outside the list is enough. For a line from A to B, a list holding only B takes
        // it, and a list holding both A and B leaves it out.
        if (!IsInList(pou->GetCFCElementByID(line->GetOutputElementID()), list)
            || !IsInList(pou->GetCFCElementByID(line->GetInputElementID()), list))
            lines.append(line);
    }
}

void CCFCBox::CollectPastedLinks(QList<CCFCLine*>& lines, const QList<CCFCElement*>* list) const
{
    for (const CCFCInputPin* pin : m_inputPins)
        if (pin->GetLine() && !lines.contains(pin->GetLine()))
            lines.append(pin->GetLine());
    for (const CCFCOutputPin* pin : m_outputPins)
        for (CCFCLine* line : pin->GetLines()) {
            // A line back to this box counts as inside even when the list is null or does not hold
            // the box.
            bool inside = line->GetInputElementID() == GetID();
            if (list)
                for (const CCFCElement* e : *list)
                    if (e && e->GetID() == line->GetInputElementID())
                        inside = true;
            if (inside && !lines.contains(line))
                lines.append(line);
        }
}

// A line at an input pin of this box whose source is this box as well is a loop. It is taken off
// both pins and handed over in lines, not deleted, so the caller has to keep or delete it.
void CCFCBox::DetachSelfLoopLines(CCFCPOU* pou, QList<CCFCLine*>& lines)
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        CCFCLine* line = pin->GetLine();
        if (!line || line->GetOutputElementID() != GetID())
            continue;
        lines.append(line);
        if (CCFCOutputPin* out = GetOutputPin(line->GetOutputPinIndex()))
            out->RemoveLine(line);
        pin->SetLine(nullptr);
    }
}

// Takes at most one line per call, the first with both ends in the list, and returns at once. A
// caller that wants all of them calls again until lines stops growing.
void CCFCBox::DetachFirstInnerInputLine(CCFCPOU* pou, const QList<CCFCElement*>* list, QList<CCFCLine*>& lines)
{
    if (!pou)
        return;
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        CCFCLine* line = pin->GetLine();
        if (!line)
            continue;
        if (IsInList(pou->GetCFCElementByID(line->GetOutputElementID()), list)
            && IsInList(pou->GetCFCElementByID(line->GetInputElementID()), list)) {
            // The source pin is found through the ID and pin index in the line and must let go as
            // well, or it would still list a line that has been handed to the caller.
            if (CCFCOutputPin* source = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
                source->RemoveLine(line);
            pin->SetLine(nullptr);
            lines.append(line);
            return;
        }
    }
}

// Without a POU the source pin can't be looked up: the line is still listed and leaves the input
// pin, but the source keeps its pointer to it.
void CCFCBox::DetachInputLines(CCFCPOU* pou, QList<CCFCLine*>& lines)
{
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        CCFCLine* line = pin->GetLine();
        if (!line)
            continue;
        lines.append(line);
        if (pou)
            if (CCFCOutputPin* source = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
                source->RemoveLine(line);
        pin->SetLine(nullptr);
    }
}

void CCFCBox::DetachOutputLines(CCFCPOU* pou, QList<CCFCLine*>& lines)
{
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        const QList<CCFCLine*> own = pin->GetLines();
        for (CCFCLine* line : own) {
            lines.append(line);
            // The target is cleared only if it holds this very line, so a different line at that
            // pin stays linked.
            if (pou)
                if (CCFCInputPin* target = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
                    if (target->GetLine() == line)
                        target->SetLine(nullptr);
            pin->RemoveLine(line);
        }
    }
}

void CCFCBox::CollectSuccessors(CCFCPOU* pou, QList<CCFCElement*>* outputs, QList<CCFCElement*>* jumps,
                                QList<CCFCElement*>* boxes)
{
    if (!pou || !outputs || !jumps || !boxes)
        return;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        for (CCFCLine* line : pin->GetLines())
            FileSuccessor(pou, line, outputs, jumps, boxes);
}

bool CCFCBox::IsUpstreamOf(CCFCPOU* pou, CCFCElement* element) const
{
    QSet<const CCFCBox*> visited;
    return IsUpstreamOf(pou, element, visited);
}

// Depth first along the output lines. The set is shared by the whole walk, so a box reached over
// two branches is entered once.
bool CCFCBox::IsUpstreamOf(CCFCPOU* pou, CCFCElement* element, QSet<const CCFCBox*>& visited) const
{
    if (!pou || !element)
        return false;
    // A walk remembers the boxes it passed, so that a cycle ends it.
    visited.insert(this);
    for (const CCFCOutputPin* pin : m_outputPins)
        for (const CCFCLine* line : pin->GetLines()) {
            CCFCElement* e = pou->GetCFCElementByID(line->GetInputElementID());
            if (!e)
                continue;
            // The test comes before the look at visited, so a box in a loop is found upstream of
            // itself: with A feeding B and B feeding A, the walk from A enters B and meets A again
            // as the target.
            if (e == element)
                return true;
            // An element that is no box is compared above but not walked through.
            auto* box = qobject_cast<CCFCBox*>(e);
            if (box && !visited.contains(box) && box->IsUpstreamOf(pou, element, visited))
                return true;
        }
    return false;
}
