// The commands that change which elements and lines a chart holds, where
// the elements stand and the texts written on them.
#include <cfc/CFCCommands.h>

#include "CFCCommandSupport.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>
#include <cfc/CFindPathMethod.h>

#include <iec/CPOUDetail.h>

#include <algorithm>

using cfc::cmd::inputPinsOf;
using cfc::cmd::isExecuted;
using cfc::cmd::rescale;

// --- CFCLineOrder ----------------------------------------------------------------------------

void CFCLineOrder::RecordSourceOf(CCFCPOU* pou, const CCFCLine* line)
{
    // Takes the line's output end, because only an output pin holds an ordered list of lines.
    // Callers pass an input pin's line straight in, and a null line from an unconnected pin
    // records nothing.
    if (line)
        Record(pou, line->GetOutputElementID(), line->GetOutputPinIndex());
}

// Takes a snapshot of the pin's whole line list. The first snapshot of a pin wins, so two removed
// lines that leave the same output pin give one entry. Call it before any line is detached, or the
// entry will lack the lines already gone.
void CFCLineOrder::Record(CCFCPOU* pou, int elementID, int pinIndex)
{
    if (!pou)
        return;
    for (const Entry& e : qAsConst(m_pins))
        if (e.id == elementID && e.index == pinIndex)
            return;
    CCFCOutputPin* pin = pou->GetOutputPinByIDAndIndex(elementID, pinIndex);
    if (!pin)
        return;
    Entry entry{elementID, pinIndex, {}};
    for (const CCFCLine* line : pin->GetLines())
        entry.lines.append(line);
    m_pins.append(entry);
}

// Reorders the lines the pins hold now and attaches nothing, so it has to run after the lines are
// back on their pins. A pin that can no longer be found is skipped.
void CFCLineOrder::Restore(CCFCPOU* pou) const
{
    if (!pou)
        return;
    for (const Entry& e : m_pins) {
        CCFCOutputPin* pin = pou->GetOutputPinByIDAndIndex(e.id, e.index);
        if (!pin)
            continue;
        const QList<CCFCLine*> current = pin->GetLines();
        QList<CCFCLine*> ordered;
        // Recorded pointers are only compared with the current ones, so a recorded line that is no
        // longer on the pin drops out. With A, B, C recorded and C, D, A on the pin now, this loop
        // yields A, C.
        for (const CCFCLine* recorded : e.lines)
            for (CCFCLine* line : current)
                if (line == recorded && !ordered.contains(line))
                    ordered.append(line);
        // Lines that joined the pin after the snapshot go to the end in their present order, so no
        // line is lost: A, C from the loop above becomes A, C, D.
        for (CCFCLine* line : current)
            if (!ordered.contains(line))
                ordered.append(line);
        pin->SetLinesInOrder(ordered);
    }
}

// --- CInsertElementCmd -----------------------------------------------------------------------

CInsertElementCmd::~CInsertElementCmd()
{
    // Undone: the elements are out of the chart and belong to the command.
    if (m_nState == 1 && !m_elements.isEmpty()
        && !(m_pPOU && m_pPOU->GetCFCElementByID(m_elements.last()->GetID()) == m_elements.last()))
        qDeleteAll(m_elements);
}

// The grid width is stored with the chart because element positions are tied to it. Redo rescales
// from this width to the one in force when it runs.
void CInsertElementCmd::SetPOU(CCFCPOU* pou)
{
    m_pPOU = pou;
    m_nGridWidth = pou ? pou->GetGridWidth() : 0;
}

void CInsertElementCmd::AddElement(CCFCElement* element)
{
    if (element)
        m_elements.append(element);
}

// Frees the elements as well as forgetting them, so it must not be called while the chart holds
// them.
void CInsertElementCmd::ResetCmd()
{
    qDeleteAll(m_elements);
    m_elements.clear();
}

// Puts each element at its place on the current grid, lays it out and only then adds it to the
// chart. The inserted elements become the whole selection, since the earlier one is cleared first.
bool CInsertElementCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    pou->RemoveAllSelect();
    const int g = pou->GetGridWidth();
    for (CCFCElement* e : qAsConst(m_elements)) {
        e->SetPosition(rescale(e->GetPosition(), m_nGridWidth, g));
        e->LayoutOffLine(pou);
        if (!pou->AddElementToMap(e, -1))
            return false;
        pou->AddSelectElement(e);
        e->SetSelected(true);
        // Only elements that take part in the execution order raise the highest order. Undo lowers
        // it by the same test, so the two stay in balance.
        if (isExecuted(e))
            pou->SetMaxOrder(pou->GetMaxOrder() + 1);
    }
    m_nGridWidth = g;
    pou->SetPOUChanged(true);
    return true;
}

bool CInsertElementCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    for (CCFCElement* e : qAsConst(m_elements)) {
        pou->RemoveElementFromMap(e);
        if (isExecuted(e))
            pou->SetMaxOrder(pou->GetMaxOrder() - 1);
    }
    // The elements keep their positions while they are out of the chart. The width at this moment
    // is noted so that the next Redo can rescale them if the grid changes in between.
    m_nGridWidth = pou->GetGridWidth();
    pou->SetPOUChanged(true);
    return true;
}

// --- CMoveElementCmd -------------------------------------------------------------------------

CMoveElementCmd::CMoveElementCmd(int startX, int startY, int endX, int endY)
    : m_nStartX(startX), m_nStartY(startY), m_nEndX(endX), m_nEndY(endY)
{
}

// The command stores just two points and the elements, and Undo makes the same move with the
// points exchanged.
bool CMoveElementCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    pou->MoveElement(&m_elements, QPoint(m_nStartX, m_nStartY), QPoint(m_nEndX, m_nEndY));
    pou->ResetAllElementLineShape();
    pou->SetPOUChanged(true);
    return true;
}

bool CMoveElementCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    pou->MoveElement(&m_elements, QPoint(m_nEndX, m_nEndY), QPoint(m_nStartX, m_nStartY));
    pou->SetPOUChanged(true);
    return true;
}

// --- CDeleteElementCmd -----------------------------------------------------------------------

CDeleteElementCmd::~CDeleteElementCmd()
{
    // State -1 is the done state: the elements are out of the chart and the command owns them. The
    // boundary lines are freed separately because their output pins sit on elements that stayed,
    // and after the detach no pin holds them.
    if (m_nState == -1) {
        qDeleteAll(m_boundaryLines);
        qDeleteAll(m_elements);
    }
}

void CDeleteElementCmd::SetPOU(CCFCPOU* pou)
{
    m_pPOU = pou;
    m_nGridWidth = pou ? pou->GetGridWidth() : 0;
}

// Forgets the pointers without freeing anything, unlike CInsertElementCmd::ResetCmd, so it fits a
// command whose elements are still in the chart.
void CDeleteElementCmd::ClearLists()
{
    m_elements.clear();
    m_executed.clear();
    m_shifted.clear();
    m_boundaryLines.clear();
    m_listIndexes.clear();
}

// Adding an element twice has no effect. That matters because the destructor deletes every entry
// and the size of m_executed is taken off the highest order.
void CDeleteElementCmd::AddElement(CCFCElement* element)
{
    if (!element || m_elements.contains(element))
        return;
    m_elements.append(element);
    if (isExecuted(element))
        m_executed.append(element);
}

// Finds the lines that enter the deleted elements from elements that stay. Run it after the last
// AddElement, since inside and outside are judged by m_elements, and before Redo, which detaches
// the lines from the pins read here.
void CDeleteElementCmd::CollectBoundaryLines()
{
    m_boundaryLines.clear();
    if (!m_pPOU)
        return;
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->CollectBoundaryInputLines(m_pPOU, m_boundaryLines, &m_elements);
        } else if (e->inherits("CCFCSingleInputElement")) {
            CCFCInputPin* pin = e->GetInputPin(0);
            if (!pin || !pin->HasLine() || !pin->IsVisible())
                continue;
            CCFCLine* line = pin->GetLine();
            // A line from an element to itself has both ends in the deletion, so it is no boundary
            // line.
            if (line->GetInputElementID() == line->GetOutputElementID())
                continue;
            if (CCFCElement::IsInList(m_pPOU->GetCFCElementByID(line->GetInputElementID()), &m_elements)
                && !CCFCElement::IsInList(m_pPOU->GetCFCElementByID(line->GetOutputElementID()), &m_elements))
                m_boundaryLines.append(line);
        }
    }
}

// Works in a fixed order: record what Undo needs while everything is still linked, detach lines,
// remove elements, then close the gaps in the execution order. Recording later would find pins
// without lines and elements without a list index.
bool CDeleteElementCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    m_nGridWidth = pou->GetGridWidth();
    pou->RemoveAllSelect();
    m_shifted.clear();
    m_lineOrder.Clear();
    m_listIndexes.clear();
    for (CCFCElement* e : qAsConst(m_elements)) {
        for (CCFCInputPin* pin : inputPinsOf(e))
            m_lineOrder.RecordSourceOf(pou, pin->GetLine());
        m_listIndexes.append({e->GetListIndex(), e});
    }
    // Undo puts the elements back in ascending index, so each index is right when it is used. With
    // elements from places 2 and 5, restoring 5 first would let the later insertion at 2 push it
    // on to 6.
    std::stable_sort(m_listIndexes.begin(), m_listIndexes.end(),
                     [](const QPair<int, CCFCElement*>& a, const QPair<int, CCFCElement*>& b) {
                         return a.first < b.first;
                     });
    // All elements are detached before the first is removed, in a loop of its own, so every
    // neighbour can still be found in the chart. The list passed along tells lines inside the
    // deletion from lines that leave it.
    for (CCFCElement* e : qAsConst(m_elements))
        e->DetachLinesFromNeighbours(pou, &m_elements);
    for (CCFCElement* e : qAsConst(m_elements))
        pou->RemoveElementFromMap(e);
    pou->ReSetExecuteOrderWhenDeleteElement(m_executed, m_shifted);
    // The shift is kept here too: a later deletion writes the element's own
    // field again, and undoing this one must give back this one's amount.
    m_shifts.clear();
    for (CCFCElement* e : qAsConst(m_shifted))
        m_shifts.append(e->GetOrderBeforeDelete());
    // One order number is given up for each executed element deleted; Undo adds the same count
    // back.
    pou->SetMaxOrder(pou->GetMaxOrder() - m_executed.size());
    pou->SetPOUChanged(true);
    return true;
}

bool CDeleteElementCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    // Writes this command's own amounts back into the elements before the chart reads them.
    // m_shifts runs parallel to m_shifted, entry by entry.
    for (int i = 0; i < m_shifted.size() && i < m_shifts.size(); ++i)
        m_shifted[i]->SetOrderBeforeDelete(m_shifts[i]);
    pou->ReSetExecuteOrderWhenUndoDeleteElement(&m_executed, &m_shifted);
    const int g = pou->GetGridWidth();
    for (const auto& entry : qAsConst(m_listIndexes)) {
        CCFCElement* e = entry.second;
        e->SetPosition(rescale(e->GetPosition(), m_nGridWidth, g));
        e->LayoutOffLine(pou);
        pou->RestoreElementToMap(e, entry.first);
    }
    m_nGridWidth = g;
    // Lines are attached only when every element is back, since a line may join two of the
    // restored elements.
    for (CCFCElement* e : qAsConst(m_elements))
        e->AttachLinesToNeighbours(pou, &m_elements);
    // Attaching gives the source pins their lines again but not necessarily in the old places, so
    // the recorded order is applied last.
    m_lineOrder.Restore(pou);
    pou->SetMaxOrder(pou->GetMaxOrder() + m_executed.size());
    pou->SetPOUChanged(true);
    return true;
}

// --- CLinkLineCmd ----------------------------------------------------------------------------

CLinkLineCmd::CLinkLineCmd(CCFCLine* line) : m_pLine(line) {}

// After an undo, state 1, the line hangs on no pin and belongs to the command. In the done state
// the pins hold it and it must be left alone.
CLinkLineCmd::~CLinkLineCmd()
{
    if (m_nState == 1)
        delete m_pLine;
}

// Lets the command follow when another line object takes the place of the one it holds; otherwise
// Undo and the destructor would work on the old pointer.
void CLinkLineCmd::ReplaceLinePointer(CCFCLine* newLine, CCFCLine* oldLine)
{
    if (m_pLine == oldLine)
        m_pLine = newLine;
}

void CLinkLineCmd::ResetCmd()
{
    delete m_pLine;
    m_pLine = nullptr;
}

// Looks the pins up by element id and pin index on each run, so no pin pointer has to outlive an
// undo. If either end is missing it fails before the line or the chart has been changed.
bool CLinkLineCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pLine)
        return false;
    CCFCOutputPin* out = pou->GetOutputPinByIDAndIndex(m_pLine->GetOutputElementID(), m_pLine->GetOutputPinIndex());
    CCFCInputPin* in = pou->GetInputPinByIDAndIndex(m_pLine->GetInputElementID(), m_pLine->GetInputPinIndex());
    if (!out || !in)
        return false;
    if (out->IsSelected() || in->IsSelected())
        m_pLine->SetSelected(true);
    // The end points are read from the pins each time, because the elements may stand elsewhere
    // than when the line was drawn. The route is found from these points before the pins take the
    // line.
    const QPoint from = out->GetLinkPoint();
    const QPoint to = in->GetLinkPoint();
    m_pLine->SetOutputPoint(from);
    m_pLine->SetInputPoint(to);
    CFindPathMethod router;
    router.SetAutoRoute(true);
    router.FindPath(from.x(), from.y(), to.x(), to.y(), m_pLine, pou);
    out->AddLine(m_pLine);
    in->SetLine(m_pLine);
    pou->SetPOUChanged(true);
    return true;
}

// Only unlinks the line. The object stays with the command, with its end ids intact, so that Redo
// can link it again.
bool CLinkLineCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pLine)
        return false;
    m_pLine->UnlinkPins(pou);
    pou->SetPOUChanged(true);
    return true;
}

// --- CDeleteLineCmd --------------------------------------------------------------------------

CDeleteLineCmd::~CDeleteLineCmd()
{
    // In the done state the detached lines belong to the command; after an undo they are back on
    // their pins.
    if (m_nState == -1)
        qDeleteAll(m_lines);
}

void CDeleteLineCmd::Clear()
{
    m_lines.clear();
    m_pPin = nullptr;
}

void CDeleteLineCmd::AddLine(CCFCLine* line)
{
    if (line && !m_lines.contains(line))
        m_lines.append(line);
}

// The loop variable is a reference to the stored pointer, so the assignment changes the list
// itself and the line keeps its place in it.
void CDeleteLineCmd::ReplaceLinePointer(CCFCLine* newLine, CCFCLine* oldLine)
{
    for (CCFCLine*& line : m_lines)
        if (line == oldLine)
            line = newLine;
}

bool CDeleteLineCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pPin)
        return false;
    // Detaching an input pin takes one line out of the list of some output pin, so that pin's
    // order is noted first. When m_pPin is an output pin nothing is recorded, and Restore in Undo
    // then has nothing to do.
    m_lineOrder.Clear();
    if (auto* in = qobject_cast<CCFCInputPin*>(m_pPin))
        m_lineOrder.RecordSourceOf(pou, in->GetLine());
    m_pPin->DetachLines(pou);
    pou->SetPOUChanged(true);
    return true;
}

bool CDeleteLineCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pPin)
        return false;
    // AttachLines needs m_lines to hold the pin's lines already, as neither Redo nor Undo fills
    // it. The order is restored afterwards, once the source pin has its line again.
    m_pPin->AttachLines(pou, m_lines);
    m_lineOrder.Restore(pou);
    pou->SetPOUChanged(true);
    return true;
}

// --- CModifyTextCmd --------------------------------------------------------------------------

namespace {

enum EditedText { ElementText, Alias, Comment, InstanceName };

}  // namespace

// Notes which text is being edited, its old value and two companion texts. The choice runs
// instance name, alias, comment, element text, the same order as in editedOf. An instance edit on
// something other than a box falls through to the later cases.
void CModifyTextCmd::Init(CCFCPOU* pou, const QString& newText, CCFCElement* element, bool instanceName)
{
    m_bInstanceEdit = instanceName;
    m_bAliasEdit = pou && pou->GetAliasEditState();
    m_bCommentEdit = pou && pou->GetCommentEditState();
    m_strNew = newText;
    m_pElement = element;
    if (!element)
        return;
    auto* box = qobject_cast<CCFCBox*>(element);
    // For a box the text beside alias and comment is its instance name, because its element text
    // is its type. Other elements have their element text here.
    const QString fourth = box ? box->GetInstanceName() : element->GetElementText();
    if (m_bInstanceEdit && box) {
        m_strOld = box->GetInstanceName();
        m_strCompanionA = element->GetComment();
        m_strCompanionB = element->GetAlias();
    } else if (m_bAliasEdit) {
        m_strOld = element->GetAlias();
        m_strCompanionA = element->GetComment();
        m_strCompanionB = fourth;
    } else if (m_bCommentEdit) {
        m_strOld = element->GetComment();
        m_strCompanionA = element->GetAlias();
        m_strCompanionB = fourth;
    } else {
        m_strOld = element->GetElementText();
        m_strCompanionA = element->GetComment();
        m_strCompanionB = element->GetAlias();
    }
}

void CModifyTextCmd::ResetCmd()
{
    m_pElement = nullptr;
    m_strCompanionA.clear();
    m_strCompanionB.clear();
    m_strOld.clear();
    m_strNew.clear();
}

namespace {

// Picks the text to edit from the flags Init stored, so Redo and Undo agree even if the chart's
// edit state has changed since. The instance flag counts only for a box and beats the alias flag,
// which beats the comment flag.
int editedOf(bool instance, bool alias, bool comment, const CCFCElement* e)
{
    if (instance && e->inherits("CCFCBox"))
        return InstanceName;
    if (alias)
        return Alias;
    if (comment)
        return Comment;
    return ElementText;
}

QString textOf(CCFCElement* e, int which)
{
    auto* box = qobject_cast<CCFCBox*>(e);
    switch (which) {
    case Alias: return e->GetAlias();
    case Comment: return e->GetComment();
    case InstanceName: return box ? box->GetInstanceName() : e->GetElementText();
    default: return e->GetElementText();
    }
}

void setTextOf(CCFCElement* e, int which, const QString& text)
{
    auto* box = qobject_cast<CCFCBox*>(e);
    switch (which) {
    case Alias: e->SetAlias(text); break;
    case Comment: e->SetComment(text); break;
    case InstanceName:
        if (box)
            box->SetInstanceName(text);
        else
            e->SetElementText(text);
        break;
    default: e->SetElementText(text); break;
    }
}

// The two companion texts of an edit, in the order Init recorded them.
QPair<int, int> companionsOf(int edited, const CCFCElement* e)
{
    // Must match the choice of the fourth text in Init. If one changes without the other, a stored
    // companion would be written into the wrong field.
    const int fourth = e->inherits("CCFCBox") ? InstanceName : ElementText;
    switch (edited) {
    case InstanceName: return {Comment, Alias};
    case Alias: return {Comment, fourth};
    case Comment: return {Alias, fourth};
    default: return {Comment, Alias};
    }
}

}  // namespace

// Swaps the two stored companions with those on the element, so running it twice gives back the
// starting state. If Init stored comment "c" and the element now has "d", Redo writes "c" and
// keeps "d", and Undo writes "d" again.
void CModifyTextCmd::ExchangeCompanions()
{
    const int edited = editedOf(m_bInstanceEdit, m_bAliasEdit, m_bCommentEdit, m_pElement);
    const QPair<int, int> c = companionsOf(edited, m_pElement);
    // Both texts are read before either is written, so a setter that touches the other text cannot
    // spoil the values kept for the next swap.
    const QString a = textOf(m_pElement, c.first);
    const QString b = textOf(m_pElement, c.second);
    setTextOf(m_pElement, c.first, m_strCompanionA);
    setTextOf(m_pElement, c.second, m_strCompanionB);
    m_strCompanionA = a;
    m_strCompanionB = b;
}

// A new text can change an element's size and so shift its pins, which is why the layout comes
// before the lines are rerouted. A box has all its pin lines reshaped at once and returns early.
void CModifyTextCmd::Relayout(CCFCPOU* pou, bool redo)
{
    m_pElement->LayoutOffLine(pou);
    if (auto* box = qobject_cast<CCFCBox*>(m_pElement)) {
        box->ResetPinLineShapes(pou);
        return;
    }
    const bool input = m_pElement->inherits("CCFCInput");
    if (input)
        if (CCFCOutputPin* pin = m_pElement->GetOutputPin(0))
            pou->ReSetOutputPinLineShape(pin);
    const bool reroutesInput =
        redo ? !m_pElement->inherits("CCFCComment") && !m_pElement->inherits("CCFCLabel") : !input;
    if (reroutesInput && m_pElement->inherits("CCFCSingleInputElement"))
        if (CCFCInputPin* pin = m_pElement->GetInputPin(0))
            if (pin->HasLine())
                pou->ReSetInputPinLineShape(pin);
}

// Writes the new text and swaps the companions. For a box whose element text would be the one
// edited, no text changes, yet the layout still runs and the command succeeds.
bool CModifyTextCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const bool box = m_pElement->inherits("CCFCBox");
    const int edited = editedOf(m_bInstanceEdit, m_bAliasEdit, m_bCommentEdit, m_pElement);
    // A box's type is changed by its own command, never here.
    if (!(box && edited == ElementText)) {
        setTextOf(m_pElement, edited, m_strNew);
        ExchangeCompanions();
        if (edited == ElementText) {
            // Only these two kinds have their text recognised again, and it happens before the
            // text type is tested, so that the test sees the result for the new text. A constant
            // may then be rewritten, so the element can end up with a text other than m_strNew.
            if (auto* input = qobject_cast<CCFCInput*>(m_pElement))
                input->RecognizeElementText(pou);
            else if (auto* output = qobject_cast<CCFCOutput*>(m_pElement))
                output->RecognizeElementText(pou);
            if (m_pElement->GetTextInfo()->GetTextType() == TextType::Const)
                m_pElement->NormaliseConstantText();
        }
    }
    Relayout(pou, true);
    pou->SetPOUChanged(true);
    return true;
}

// Puts back the text Init recorded, not whatever Redo replaced, and swaps the companions back.
bool CModifyTextCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const bool box = m_pElement->inherits("CCFCBox");
    const int edited = editedOf(m_bInstanceEdit, m_bAliasEdit, m_bCommentEdit, m_pElement);
    if (!(box && edited == ElementText)) {
        setTextOf(m_pElement, edited, m_strOld);
        ExchangeCompanions();
    }
    Relayout(pou, false);
    pou->SetPOUChanged(true);
    return true;
}

// --- CModifyBoxTypeCmd -----------------------------------------------------------------------

CModifyBoxTypeCmd::~CModifyBoxTypeCmd()
{
    // One of the two boxes is always out of the chart once the command has run, and that one is
    // owned here together with the lines that enter it: the old box when done, the new one when
    // undone.
    if (m_nState == -1) {
        qDeleteAll(m_oldInputLines);
        delete m_pOldBox;
    } else if (m_nState == 1) {
        qDeleteAll(m_newInputLines);
        delete m_pNewBox;
    }
}

// The old box's input lines are gathered here, while they are still attached, because the
// destructor has to free them once Redo has taken the box out.
void CModifyBoxTypeCmd::Init(const QString& newType, CCFCBox* box, CCFCPOU* pou)
{
    m_strNewType = newType;
    m_pOldBox = box;
    m_oldInputLines.clear();
    if (box && pou)
        box->CollectInputLines(m_oldInputLines);
}

void CModifyBoxTypeCmd::ResetCmd()
{
    m_pOldBox = nullptr;
    m_pNewBox = nullptr;
    m_oldInputLines.clear();
    m_newInputLines.clear();
    m_strNewType.clear();
}

// Swaps the old box for one of the new type in the same list place and under the same id. The old
// box leaves the chart first, so the two never stand in it together under one id.
bool CModifyBoxTypeCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pOldBox)
        return false;
    const int listIndex = m_pOldBox->GetListIndex();
    m_lineOrder.Clear();
    for (CCFCInputPin* pin : m_pOldBox->InputPins())
        m_lineOrder.RecordSourceOf(pou, pin->GetLine());
    // The box passed as the exception is the box itself, which leaves its feedback lines on it
    // while the links to other elements are cut.
    m_pOldBox->DetachLinksExcept(pou, m_pOldBox);
    pou->RemoveElementFromMap(m_pOldBox);
    const int g = pou->GetGridWidth();
    // The new box is built on the first run only. Later runs put the same object back, with the
    // line copies it already holds, so pointers to it stay valid across undo and redo.
    if (!m_pNewBox) {
        auto* box = new CCFCBox;
        m_pNewBox = box;
        pou->AddCFCEleItemToScene(box);
        box->SetElementText(m_strNewType);
        // The new box takes the old box's id, so no id is drawn for it.
        box->SetID(m_pOldBox->GetID());
        box->CreatePins(pou, true);
        // Instance name, alias and comment carry over only from one function block to another; in
        // any other change the new box keeps what it was created with.
        if (box->GetBoxKind() == CCFCBox::FunctionBlock && m_pOldBox->GetBoxKind() == CCFCBox::FunctionBlock) {
            box->SetInstanceName(m_pOldBox->GetInstanceName());
            box->SetAlias(m_pOldBox->GetAlias());
            box->SetComment(m_pOldBox->GetComment());
        }
        box->StampIDInPins();
        // When both types take extra inputs, the new box grows to the old one's count so that no
        // connected input is lost. The next index is the current count: from 3 pins to 5, the
        // added pins get 3 and 4. Naming waits until all pins exist.
        if (box->CanAddInput() && m_pOldBox->CanAddInput() && box->GetInputPinCount() < m_pOldBox->GetInputPinCount()) {
            while (box->GetInputPinCount() < m_pOldBox->GetInputPinCount()) {
                auto* pin = new CCFCInputPin;
                pin->SetElementID(box->GetID());
                pin->SetPinIndex(box->GetInputPinCount());
                box->InsertInputPin(pin);
            }
            NameBoxInputPins(box);
        }
        // Pin 0 on each side is shown or hidden as on the old box. It exists either way, so the
        // pin indexes used for copying lines do not depend on this setting.
        const bool eno = m_pOldBox->IsShowENO();
        if (CCFCInputPin* en = box->GetInputPin(0))
            en->SetVisible(eno);
        if (CCFCOutputPin* out = box->GetOutputPin(0))
            out->SetVisible(eno);
        box->SetShowENO(eno);
        box->SetExecuteOrder(m_pOldBox->GetExecuteOrder());
        if (m_nGridWidth == 0)
            m_nGridWidth = g;
        box->SetPosition(rescale(m_pOldBox->GetPosition(), m_nGridWidth, g));
        m_nGridWidth = g;
        m_bBuilt = true;
        box->LayoutOffLine(pou);
        // Input lines must be copied first: CopyOutputLines picks up the copy of a feedback line
        // from the input pin where this call left it.
        CopyInputLines(m_pOldBox, box);
        CopyOutputLines(m_pOldBox, box);
    }
    if (m_nGridWidth == 0)
        m_nGridWidth = g;
    m_pNewBox->SetPosition(rescale(m_pOldBox->GetPosition(), m_nGridWidth, g));
    m_nGridWidth = g;
    m_pNewBox->LayoutOffLine(pou);
    pou->RestoreElementToMap(m_pNewBox, listIndex);
    // So far the copies hang on the new box alone. This links them to the pins of the neighbouring
    // elements, so it needs the box in the chart; the line shapes are then reset for its position.
    m_pNewBox->AttachLinksExcept(pou, m_pNewBox);
    m_pNewBox->ResetPinLineShapes(pou);
    pou->SetPOUChanged(true);
    return true;
}

// Mirrors Redo: the new box leaves with its copies still on it, and the old box returns with its
// original lines. It needs both boxes, so it fails if Redo never built the new one.
bool CModifyBoxTypeCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pNewBox || !m_pOldBox)
        return false;
    const int listIndex = m_pNewBox->GetListIndex();
    m_pNewBox->DetachLinksExcept(pou, m_pNewBox);
    pou->RemoveElementFromMap(m_pNewBox);
    const int g = pou->GetGridWidth();
    if (m_nGridWidth == 0)
        m_nGridWidth = g;
    m_pOldBox->SetPosition(rescale(m_pOldBox->GetPosition(), m_nGridWidth, g));
    m_nGridWidth = g;
    m_pOldBox->LayoutOffLine(pou);
    pou->RestoreElementToMap(m_pOldBox, listIndex);
    m_pOldBox->AttachLinksExcept(pou, m_pOldBox);
    // Applied after the old lines are attached again, so each source pin lists them in the order
    // it had before the change.
    m_lineOrder.Restore(pou);
    m_pOldBox->LayoutOffLine(pou);
    pou->SetPOUChanged(true);
    return true;
}

// Clones lines pin by pin by position, leaving the originals on the old box for Undo. Inputs
// beyond the shorter count lose their line: from 4 inputs to 2, lines into pins 2 and 3 are not
// copied.
void CModifyBoxTypeCmd::CopyInputLines(CCFCBox* oldBox, CCFCBox* newBox)
{
    const int n = qMin(oldBox->GetInputPinCount(), newBox->GetInputPinCount());
    for (int i = 0; i < n; ++i) {
        CCFCLine* line = oldBox->InputPins().at(i)->GetLine();
        if (!line)
            continue;
        const bool self = line->GetInputElementID() == line->GetOutputElementID();
        // A feedback line needs its output on the new box too: without it
        // no output pin would hold the copy.
        if (self && !newBox->GetOutputPin(line->GetOutputPinIndex()))
            continue;
        CCFCLine* copy = line->Clone();
        copy->SetInputElementID(newBox->GetID());
        // A feedback copy starts and ends on the new box and will be held by its output pin. Only
        // copies that come from other elements go into m_newInputLines, so the destructor does not
        // free a feedback line a second time.
        if (self)
            copy->SetOutputElementID(newBox->GetID());
        else
            m_newInputLines.append(copy);
        newBox->InputPins().at(i)->SetLine(copy);
    }
}

// Clones the lines leaving each output that both boxes have. A feedback line is not cloned again:
// the output pin gets the same object the input pin holds, so both ends share one line.
void CModifyBoxTypeCmd::CopyOutputLines(CCFCBox* oldBox, CCFCBox* newBox)
{
    const int n = qMin(oldBox->GetOutputPinCount(), newBox->GetOutputPinCount());
    for (int i = 0; i < n; ++i) {
        CCFCOutputPin* target = newBox->OutputPins().at(i);
        for (CCFCLine* line : oldBox->OutputPins().at(i)->GetLines()) {
            if (line->GetInputElementID() == line->GetOutputElementID()) {
                // Already copied with the input pin it enters.
                if (CCFCInputPin* in = newBox->GetInputPin(line->GetInputPinIndex()))
                    if (in->GetLine())
                        target->AddLine(in->GetLine());
                continue;
            }
            CCFCLine* copy = line->Clone();
            copy->SetOutputElementID(newBox->GetID());
            target->AddLine(copy);
        }
    }
}

// --- CPasteCmd -------------------------------------------------------------------------------

CPasteCmd::~CPasteCmd()
{
    // After an undo the pasted elements are out of the chart and belong to the command; otherwise
    // the chart holds them.
    if (m_nState == 1)
        qDeleteAll(m_placed);
}

// Sorts the copy by execute order, since PlaceElements hands out new orders in list order. With
// orders 7, 3, 5 and a highest order of 10, the list becomes 3, 5, 7 and executed elements get 11,
// 12, 13. Null entries are dropped.
void CPasteCmd::Init(int xOffset, int yOffset, bool first, int pasteCount, const QList<CCFCElement*>& elements,
                     CCFCPOU* pou)
{
    m_nXOffset = xOffset;
    m_nYOffset = yOffset;
    m_bFirst = first;
    m_nPasteCount = pasteCount;
    m_nHighestOrder = pou ? pou->GetMaxOrder() : 0;
    QList<CCFCElement*> sorted;
    for (CCFCElement* e : elements)
        if (e)
            sorted.append(e);
    // Neighbours out of place are exchanged, so equal orders keep their order.
    for (int p = sorted.size(); p >= 2; --p)
        for (int j = 1; j < p; ++j)
            if (sorted[j]->GetExecuteOrder() < sorted[j - 1]->GetExecuteOrder())
                sorted.swapItemsAt(j, j - 1);
    m_toPaste.append(sorted);
}

void CPasteCmd::ResetCmd()
{
    m_nPasteCount = 0;
    m_nHighestOrder = 0;
    m_toPaste.clear();
    m_lines.clear();
}

// Searches the copy and not the chart, so it works before the elements are inserted. It also works
// before and after the ids change, as long as elements and lines have changed together. Elements
// other than boxes have a single input, so the index is ignored for them.
CCFCInputPin* CPasteCmd::FindInputPin(int id, int index) const
{
    for (CCFCElement* e : m_toPaste)
        if (e->GetID() == id)
            return e->inherits("CCFCBox") ? e->GetInputPin(index) : e->GetInputPin(0);
    return nullptr;
}

CCFCOutputPin* CPasteCmd::FindOutputPin(int id, int index) const
{
    for (CCFCElement* e : m_toPaste)
        if (e->GetID() == id)
            return e->inherits("CCFCBox") ? e->GetOutputPin(index) : e->GetOutputPin(0);
    return nullptr;
}

// Rebuilds the links inside the copy: gather the lines, clear every pin, free what is not pasted,
// drop twins, then attach each remaining line to both its pins. The clearing must come before the
// deletions, or pins would keep pointers to freed lines.
void CPasteCmd::RelinkElements()
{
    m_lines.clear();
    QList<CCFCLine*> held;  // every line the copy's pins hold
    for (CCFCElement* e : qAsConst(m_toPaste)) {
        e->CollectLines(held);
        if (auto* box = qobject_cast<CCFCBox*>(e))
            box->CollectPastedLinks(m_lines, &m_toPaste);
        else
            e->CollectLines(m_lines);
    }
    // The pins let go first, so that a dropped twin is referred to by nobody.
    for (CCFCElement* e : qAsConst(m_toPaste))
        e->ForgetLines();
    // A box's lines to elements outside the copy are not pasted; once the
    // pins have let go nobody holds them.
    for (CCFCLine* line : qAsConst(held))
        if (!m_lines.contains(line))
            delete line;
    auto sameEnds = [](const CCFCLine* a, const CCFCLine* b) {
        return a->GetOutputElementID() == b->GetOutputElementID() && a->GetOutputPinIndex() == b->GetOutputPinIndex()
               && a->GetInputElementID() == b->GetInputElementID() && a->GetInputPinIndex() == b->GetInputPinIndex();
    };
    // Lines with the same four end values stand for one link. The first is kept, and the inner
    // loop runs backwards so that taking an entry out does not shift those still to be compared.
    for (int i = 0; i < m_lines.size(); ++i)
        for (int j = m_lines.size() - 1; j > i; --j)
            if (sameEnds(m_lines[i], m_lines[j]))
                delete m_lines.takeAt(j);
    // A line is pasted only between two pins of the copy, and an input pin
    // takes one line: a line from a pin the copy does not hold would belong
    // to no output pin (nobody would free it, and it would be drawn from
    // nowhere), a second line to a taken input pin to no input pin.
    for (int i = 0; i < m_lines.size();) {
        CCFCLine* line = m_lines[i];
        CCFCInputPin* in = FindInputPin(line->GetInputElementID(), line->GetInputPinIndex());
        CCFCOutputPin* out = FindOutputPin(line->GetOutputElementID(), line->GetOutputPinIndex());
        if (!in || !out || in->GetLine()) {
            m_lines.removeAt(i);
            delete line;
            continue;
        }
        in->SetLine(line);
        out->AddLine(line);
        ++i;
    }
}

// Gives the copy new ids, orders and positions. Pins are stamped along with their element, lines
// only when all elements have their new ids, since the two ends of a line can lie on different
// elements.
void CPasteCmd::PlaceElements(CCFCPOU* pou, int pasteCount)
{
    const int g = pou->GetGridWidth();
    const QSize view = pou->GetViewSizeOnlyWithGrid();
    // Line ends still name the clipboard's ids; every id changes at once.
    QList<QPair<CCFCElement*, int>> newIDs;
    for (CCFCElement* e : qAsConst(m_toPaste))
        newIDs.append({e, pou->GetElementID()});
    for (const auto& entry : qAsConst(newIDs)) {
        CCFCElement* e = entry.first;
        e->SetID(quint16(entry.second));
        if (isExecuted(e)) {
            ++m_nHighestOrder;
            e->SetExecuteOrder(m_nHighestOrder);
        }
        e->StampIDInPins();
        const QPoint base = e->GetPosition() + QPoint(m_nXOffset, m_nYOffset);
        // Each further paste moves one grid step right and down so that copies do not cover each
        // other: base (40, 60) with a grid of 10 and a count of 2 gives (60, 80).
        QPoint p = base + QPoint(pasteCount * g, pasteCount * g);
        if (QRect(0, 0, view.width(), view.height()).contains(p)) {
            if (p.x() % g != 0)
                p = QPoint(g * (p.x() / g), g * (p.y() / g));
        } else {
            // The shifted point fell outside the view, so the element takes the unshifted base,
            // and the paste index goes back to 0 to start the stepping anew.
            p = base;
            if (p.x() % g != 0)
                p = QPoint(g * (p.x() / g), g * (p.y() / g));
            pou->SetPasteIndex(0);
        }
        e->SetPosition(p);
    }
    for (CCFCElement* e : qAsConst(m_toPaste))
        e->StampIDInLines();
    for (CCFCElement* e : qAsConst(m_toPaste)) {
        e->DeleteLinesLeavingList(pou, &m_toPaste);
        e->LayoutOffLine(pou);
    }
    // Routing comes last because it reads the link points of the pins, which depend on the
    // positions and layouts just set.
    RouteLines(pou);
}

void CPasteCmd::RouteLines(CCFCPOU* pou)
{
    m_lines.clear();
    for (CCFCElement* e : qAsConst(m_toPaste))
        e->CollectLines(m_lines);
    for (CCFCLine* line : qAsConst(m_lines)) {
        CCFCInputPin* in = FindInputPin(line->GetInputElementID(), line->GetInputPinIndex());
        CCFCOutputPin* out = FindOutputPin(line->GetOutputElementID(), line->GetOutputPinIndex());
        if (!in || !out)
            break;
        line->SetInputPoint(in->GetLinkPoint());
        line->SetOutputPoint(out->GetLinkPoint());
        CFindPathMethod router;
        router.SetAutoRoute(true);
        router.FindPath(line->GetOutputPoint().x(), line->GetOutputPoint().y(), line->GetInputPoint().x(),
                        line->GetInputPoint().y(), line, pou);
    }
}

// The first run links and places the copy; later runs insert the same elements again with the ids
// and orders they already have.
bool CPasteCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    pou->RemoveAllSelect();
    if (m_bFirst) {
        RelinkElements();
        PlaceElements(pou, m_nPasteCount);
        MarkPlaced();
    }
    if (!AddToPOU(pou))
        return false;
    pou->SetMaxOrder(m_nHighestOrder);
    // Cleared only after AddToPOU, which reads it to decide whether the orders still have to be
    // counted.
    m_bFirst = false;
    const int g = pou->GetGridWidth();
    if (m_nGridWidth == 0)
        m_nGridWidth = g;
    // After an undo and a grid change the stored positions belong to the old width. On the first
    // run the width has just been set to the current one, so both widths are equal here. The lines
    // are rerouted afterwards from the final positions.
    for (CCFCElement* e : qAsConst(m_placed))
        e->SetPosition(rescale(e->GetPosition(), m_nGridWidth, g));
    m_nGridWidth = g;
    pou->UpdateForSyncWithVar();
    for (CCFCElement* e : qAsConst(m_placed))
        pou->RerouteLinesOf(e);
    pou->SetPOUChanged(true);
    return true;
}

void CPasteCmd::MarkPlaced()
{
    m_placed.clear();
    m_placed.append(m_toPaste);
}

bool CPasteCmd::AddToPOU(CCFCPOU* pou)
{
    for (CCFCElement* e : qAsConst(m_toPaste)) {
        // On the first run PlaceElements has already counted these elements. On a repeat Undo has
        // counted them off, so they are added again: three executed elements on a highest order of
        // 10 give 13, then 10 after Undo, then 13.
        if (!m_bFirst && isExecuted(e))
            ++m_nHighestOrder;
        if (!pou->AddElementToMap(e, -1))
            return false;
        e->SetSelected(false);
        pou->AddSelectElement(e);
        e->SetSelected(true);
    }
    return true;
}

bool CPasteCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    for (CCFCElement* e : qAsConst(m_placed)) {
        if (isExecuted(e))
            --m_nHighestOrder;
        pou->RemoveElementFromMap(e);
    }
    pou->SetMaxOrder(m_nHighestOrder);
    pou->UpdateForSyncWithVar();
    pou->SetPOUChanged(true);
    return true;
}

// --- CAlignElementCmd ------------------------------------------------------------------------

void CAlignElementCmd::Init(CCFCPOU* pou, char mode)
{
    m_nMode = mode;
    m_positions.clear();
    m_elements.clear();
    m_pReference = nullptr;
    if (!pou)
        return;
    m_nGridWidth = pou->GetGridWidth();
    const QList<CCFCElement*> selected = pou->GetCFCPOUMultiSelecte()->m_elements.values();
    if (selected.isEmpty())
        return;
    // The reference is the element the others line up with: the leftmost in mode 0, the one
    // furthest right in mode 1, the topmost otherwise. Redo never moves it. On a tie the first one
    // in the selection stays.
    m_pReference = selected.first();
    if (mode == 0) {
        for (CCFCElement* e : selected) {
            if (e->GetBoundingRect().left() < m_pReference->GetBoundingRect().left())
                m_pReference = e;
            m_positions.append(e->GetPosition());
            m_elements.append(e);
        }
    } else if (mode == 1) {
        QList<CCFCElement*> byRight = selected;
        std::stable_sort(byRight.begin(), byRight.end(), [](CCFCElement* a, CCFCElement* b) {
            return a->GetBoundingRect().right() > b->GetBoundingRect().right();
        });
        m_pReference = byRight.first();
        for (CCFCElement* e : qAsConst(byRight)) {
            m_elements.append(e);
            m_positions.append(e->GetPosition());
        }
    } else {
        for (CCFCElement* e : selected) {
            const qreal top = e->GetBoundingRect().top();
            if (top < m_pReference->GetBoundingRect().top())
                m_pReference = e;
            int i = 0;
            // Inserts each element behind those with the same or a smaller top, which keeps the
            // list sorted from top to bottom and puts the reference first. Redo relies on this
            // when it stacks each element under the one before.
            while (i < m_elements.size() && m_elements[i]->GetBoundingRect().top() <= top)
                ++i;
            m_elements.insert(i, e);
        }
        // In this mode the corner of the bounding rectangle is recorded, not the position, and
        // Undo measures its starting point the same way. It is a second loop so that m_positions
        // follows the sorted order of m_elements.
        for (CCFCElement* e : qAsConst(m_elements)) {
            const QRectF r = e->GetBoundingRect();
            m_positions.append(QPoint(int(r.left()), int(r.top())));
        }
    }
}

// The element must lie inside the scene, with one grid width kept free at the right and bottom,
// and clear of the detail region if there is one. In a scene 1000 wide with a grid of 10, a right
// edge at 990 passes and 991 fails.
bool CAlignElementCmd::CheckPosition(CCFCPOU* pou, CCFCElement* element)
{
    if (!pou || !element)
        return false;
    const QRectF r = element->GetBoundingRect();
    const QSize size = pou->GetSceneRect().size().toSize();
    const int g = pou->GetGridWidth();
    if (r.left() < 0 || r.top() < 0 || r.right() > size.width() - g || r.bottom() > size.height() - g)
        return false;
    return !(pou->GetPOUDetail() && r.intersects(pou->GetPOUDetail()->GetPOUDetailWholeRegion()));
}

void CAlignElementCmd::MoveOne(CCFCPOU* pou, CCFCElement* e, const QPoint& from, const QPoint& to)
{
    QList<CCFCElement*> one{e};
    pou->MoveElement(&one, from, to);
}

// Moves elements one at a time towards the reference. It gives up before moving anything if the
// reference itself stands in a place that CheckPosition refuses.
bool CAlignElementCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pReference)
        return false;
    const int g = pou->GetGridWidth();
    const int s = qMax(1, m_nGridWidth);
    if (!CheckPosition(pou, m_pReference))
        return false;
    bool moved = false;
    CCFCElement* reference = m_pReference;
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (e == m_pReference)
            continue;
        const QRectF r = e->GetBoundingRect();
        const QRectF ref = reference->GetBoundingRect();
        if (m_nMode == 0) {
            // Mode 0 takes the left edge from the reference and keeps the element's own height,
            // both cut down to the grid: with g and s both 10, a reference left of 43 gives 40.
            const QPoint target =
                pou->CalcGridTopLeftPoint(QPoint(g * (int(ref.left()) / s), g * (int(r.top()) / s)));
            const QPoint start(int(g * r.left() / s), int(g * r.top() / s));
            if (target != start) {
                MoveOne(pou, e, start, target);
                moved = true;
            }
        } else if (m_nMode == 1) {
            const QPoint p(int(r.right()), int(r.bottom()));
            // Adding 5 before the division lets an edge just short of a grid line count as on it:
            // with g and s both 10, a right edge at 98 gives 103 / 10 = 10 and so 100, not 90.
            const QPoint start(g * ((p.x() + 5) / s), g * ((p.y() + 5) / s));
            // The element's right edge already reaches the reference's, so it stays where it is
            // and becomes the reference for the rest.
            if (start.x() >= int(ref.right())) {
                reference = e;
                continue;
            }
            const QPoint target =
                pou->CalcGridTopLeftPoint(QPoint(g * ((int(ref.right()) + 5) / s), g * (int(r.bottom()) / s)));
            if (target != start) {
                MoveOne(pou, e, start, target);
                // A move that ends in a refused place is taken back at once with the points
                // exchanged, and it does not count as a change.
                if (CheckPosition(pou, e))
                    moved = true;
                else
                    MoveOne(pou, e, target, start);
            }
        } else {
            const QPoint target =
                pou->CalcGridTopLeftPoint(QPoint(g * (int(r.left()) / s), g * ((int(ref.bottom()) + 1) / s)));
            const QPointF corner = r.topLeft();
            if (qAbs(corner.x() - target.x()) > 1e-12 || qAbs(corner.y() - target.y()) > 1e-12) {
                const QPoint from(int(corner.x()), int(corner.y()));
                MoveOne(pou, e, from, target);
                if (CheckPosition(pou, e))
                    moved = true;
                else
                    MoveOne(pou, e, target, from);
            }
            // The next element is placed under this one, so the elements form a stack. Its
            // rectangle is read afresh in the next round and therefore shows where it ended up,
            // moved or not.
            reference = e;
        }
    }
    m_nGridWidth = g;
    // A first run that moved nothing reports failure. A repeat after an undo, state 1, succeeds
    // even without a move.
    if (moved || m_nState == 1) {
        pou->ResetAllElementLineShape();
        pou->SetPOUChanged(true);
        return true;
    }
    return false;
}

// Moves each element back to the place Init recorded. m_positions and m_elements run parallel, so
// the same index serves both, and the reference is skipped because Redo left it alone.
bool CAlignElementCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    const int g = pou->GetGridWidth();
    const int s = qMax(1, m_nGridWidth);
    for (int i = 0; i < m_elements.size(); ++i) {
        CCFCElement* e = m_elements[i];
        if (e == m_pReference)
            continue;
        QPoint pos = m_positions[i];
        pos = QPoint(g * (pos.x() / s), g * (pos.y() / s));
        // The position is stored again in the current grid, matching m_nGridWidth, which is set to
        // g after the loop; a later Undo then starts from a consistent pair.
        m_positions[i] = pos;
        const QPoint target = pou->CalcGridTopLeftPoint(QPoint(pos.x() + g - 1, pos.y()));
        QPoint from;
        // The starting point has to be of the same kind as the recorded one: the rectangle's
        // corner in mode 2, the element's position in the others, where the element is first
        // rescaled to the current grid.
        if (m_nMode == 2) {
            const QRectF r = e->GetBoundingRect();
            from = QPoint(int(g * r.left() / s), int(g * r.top() / s));
        } else {
            e->SetPosition(rescale(e->GetPosition(), s, g));
            from = e->GetPosition();
        }
        MoveOne(pou, e, from, target);
    }
    pou->ResetAllElementLineShape();
    m_nGridWidth = g;
    pou->SetPOUChanged(true);
    return true;
}
