// Picking, placement and movement of elements on the sheet.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/CPOUDetail.h>
#include <projdata/CAppGlobalFunc.h>

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>
#include <functional>

void CCFCPOU::SetAllElementSelected()
{
    RemoveAllSelect();
    for (CCFCElement* e : qAsConst(m_elements)) {
        // Selection is kept twice, in the chart's selection and as a flag on the element, and the
        // two must be set together.
        AddSelectElement(e);
        e->SetSelected(true);
    }
    InvalidateScene();
}

// --- picking -------------------------------------------------------------------------------

CCFCElement* CCFCPOU::GetNeighborUponElement(CCFCElement* element, const QPoint& pt)
{
    if (!element)
        return nullptr;
    // Of the elements under the point with a higher list index, the one closest above is kept.
    // With 2, 5 and 7 lying there, element 2 gets 5, not 7.
    CCFCElement* best = nullptr;
    for (CCFCElement* c : qAsConst(m_drawList)) {
        if (c == element || !c->GetBoundingRect().contains(pt) || c->GetListIndex() <= element->GetListIndex())
            continue;
        if (!best || c->GetListIndex() < best->GetListIndex())
            best = c;
    }
    return best;
}

CCFCElement* CCFCPOU::GetNeighborUnderElement(CCFCElement* element, const QPoint& pt)
{
    if (!element)
        return nullptr;
    // The mirror image of GetNeighborUponElement: the highest list index that is still below the
    // element's own, so 7 gets 5 and not 2.
    CCFCElement* best = nullptr;
    for (CCFCElement* c : qAsConst(m_drawList)) {
        if (c == element || !c->GetBoundingRect().contains(pt) || c->GetListIndex() >= element->GetListIndex())
            continue;
        if (!best || c->GetListIndex() > best->GetListIndex())
            best = c;
    }
    return best;
}

// Finds which of several overlapping elements a click is meant for. A higher list index wins, but
// an element whose bounding rectangle holds the point without its body or a pin being hit lets the
// click through to the next one below.
CCFCElement* CCFCPOU::GetTopMostShowOrderofElement(CCFCElement* element, const QPoint& pt)
{
    if (!element)
        return nullptr;
    CCFCElement* best = element;
    for (CCFCElement* c : qAsConst(m_drawList))
        if (best->GetBoundingRect().contains(pt) && c->GetBoundingRect().contains(pt)
            && best->GetListIndex() < c->GetListIndex())
            best = c;
    if (best != element) {
        if (!best->HitsBodyOrPin(pt.x(), pt.y()))
            best = GetNeighborUnderElement(best, pt);
        // This also returns null, when the topmost element was not hit and nothing lies beneath
        // it. Below this line best is therefore still the element passed in.
        if (best != element)
            return best;
    }
    if (best->HitsBodyOrPin(pt.x(), pt.y()) || GetNeighborUponElement(best, pt))
        return best;
    return GetNeighborUnderElement(best, pt);
}

// Returns the first pin on another visible element that the given pin can snap to, or null. The
// pin's own element is left out, so an element never snaps to itself.
CCFCPin* CCFCPOU::FindNearByPin(CCFCPin* pin)
{
    if (!pin)
        return nullptr;
    // Only what the user sees snaps: what meets the view's visible
    // rectangle, without a view the whole sheet.
    const QRectF visible = VisibleRect();
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (e->GetID() == pin->GetElementID() || !e->GetBoundingRect().intersects(visible))
            continue;
        CCFCPin* found = e->FindSnapPin(pin);
        if (!found)
            continue;
        // Either of the two pins may be the input. These lines sort them, because a line is
        // reached from its input pin and records the output's element and index.
        CCFCInputPin* in = qobject_cast<CCFCInputPin*>(pin->inherits("CCFCInputPin") ? pin : found);
        CCFCPin* out = in == pin ? found : pin;
        if (found->HasLine() && pin->HasLine() && in && in->GetLine()) {
            const CCFCLine* line = in->GetLine();
            // Elements other than boxes count as having their output at index 0; a box is asked
            // for the pin's position.
            int outIndex = 0;
            if (auto* box = qobject_cast<CCFCBox*>(GetCFCElementByID(out->GetElementID())))
                outIndex = box->GetOutputPinPosition(out);
            // The two pins are already joined by this very line, so there is nothing to snap and
            // the search ends.
            if (line->GetOutputElementID() == out->GetElementID() && line->GetOutputPinIndex() == outIndex)
                return nullptr;
        }
        return found;
    }
    return nullptr;
}

// One pin must be an input and the other an output, in either order.
bool CCFCPOU::CanLinkLineBetweenTwoPins(CCFCPin* a, CCFCPin* b)
{
    if (!a || !b)
        return false;
    return a->inherits("CCFCInputPin") ? b->inherits("CCFCOutputPin") : b->inherits("CCFCInputPin");
}

// --- rectangles ----------------------------------------------------------------------------

bool CCFCPOU::IsElementInRect(CCFCElement* element, QRectF r)
{
    if (!element)
        return false;
    // A rectangle with swapped corners is put in order first, otherwise no point could lie between
    // its edges. Points on an edge count as inside, and the element must fit in completely.
    r = r.normalized();
    const QRectF b = element->GetBoundingRect();
    auto inside = [&r](const QPointF& p) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    return inside(b.topLeft()) && inside(b.bottomRight());
}

bool CCFCPOU::CheckCFCElementCrossWithRect(const QRectF& r) const
{
    for (const CCFCElement* e : m_drawList)
        if (IsRectCross(e->GetBoundingRect(), r))
            return true;
    return false;
}

namespace {

// The first element of the list that no later one beats.
CCFCElement* bestOf(const QList<CCFCElement*>* list, const std::function<bool(const QRectF&, const QRectF&)>& beats)
{
    CCFCElement* best = nullptr;
    if (list)
        for (CCFCElement* e : *list)
            if (e && (!best || beats(e->GetBoundingRect(), best->GetBoundingRect())))
                best = e;
    return best;
}

}  // namespace

// Height decides first, and the left edge only between equal tops. An element at left 50, top 10
// comes before one at left 0, top 20.
CCFCElement* CCFCPOU::GetTopLeftElementInList(const QList<CCFCElement*>* list)
{
    return bestOf(list, [](const QRectF& a, const QRectF& b) {
        return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
    });
}

CCFCElement* CCFCPOU::GetBottomRightElementInList(const QList<CCFCElement*>* list)
{
    return bestOf(list, [](const QRectF& a, const QRectF& b) {
        return a.bottom() > b.bottom() || (a.bottom() == b.bottom() && a.right() > b.right());
    });
}

// Takes the smallest left and the smallest top separately, so the point need not be the corner of
// any element: corners 50,10 and 0,20 give 0,10. The first element supplies the starting values,
// since starting from 0 would hide larger minima.
QPoint CCFCPOU::GetTopLeftPointofElementsRect(const QList<CCFCElement*>* list)
{
    if (!list || list->isEmpty())
        return QPoint(0, 0);
    int left = 0, top = 0;
    bool first = true;
    for (const CCFCElement* e : *list) {
        if (!e)
            continue;
        const QRectF b = e->GetBoundingRect();
        if (first) {
            left = int(std::lround(b.left()));
            top = int(std::lround(b.top()));
            first = false;
            continue;
        }
        left = qMin(left, int(b.left()));
        top = qMin(top, int(b.top()));
    }
    return QPoint(left, top);
}

// Measured from 0,0 to the bottom right corner of the one element that GetBottomRightElementInList
// picks. An empty chart gives an empty rectangle.
QRectF CCFCPOU::GetMaxSizeRectWithCFCElement() const
{
    CCFCElement* e = GetBottomRightElementInList(&m_drawList);
    if (!e)
        return QRectF(0, 0, 0, 0);
    const QRectF b = e->GetBoundingRect();
    return QRectF(0, 0, std::lround(b.right()), std::lround(b.bottom()));
}

void CCFCPOU::DrawDragBox(QPainter& painter, const QRectF& r, bool)
{
    // The caller gets its brush back, while the dotted pen stays set on the painter.
    const QBrush brush = painter.brush();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.setBrush(brush);
}

// --- placement and movement ----------------------------------------------------------------

bool CCFCPOU::CanPlaceElement(CCFCElement* element) const
{
    // The element itself is not left out of the collision loop below, so this test is for an
    // element that is not in the map yet, such as the insert preview.
    if (!element || !CanEdit())
        return false;
    const QRectF r = element->GetBoundingRect();
    // With the hit check off, neither the sheet's edge nor the title block nor other elements
    // hinder the placement.
    if (!GetHitCheck())
        return true;
    const QRectF scene = GetSceneRect();
    if (!(r.right() < scene.width() && r.bottom() < scene.top() + scene.height()))
        return false;
    if (m_pPOUDetail && r.intersects(m_pPOUDetail->GetPOUDetailWholeRegion()))
        return false;
    for (const CCFCElement* e : m_elements) {
        const QRectF b = e->GetBoundingRect();
        // A strip one pixel wide or high shared with a neighbour (pins
        // touching pins) is no collision; every other element is still
        // tested.
        const QRectF cut = r.intersected(b);
        // Widths are cut to whole numbers: a right edge at 101 over a left edge at 100 shares a
        // strip 1 wide and is passed over, as is one 1.6 wide.
        if (!cut.isEmpty() && (int(cut.width()) == 1 || int(cut.height()) == 1))
            continue;
        if (IsRectCross(r, b))
            return false;
    }
    return true;
}

// Tests the element where it stands now, so during a drag it has to be moved first and tested
// afterwards.
bool CCFCPOU::CanMoveSingleElement(CCFCElement* element)
{
    if (!CanEdit() || !element)
        return false;
    const QRectF r = element->GetBoundingRect();
    const QRectF scene = GetSceneRect();
    if (m_pPOUDetail && r.intersects(m_pPOUDetail->GetPOUDetailWholeRegion()))
        return false;
    if (r.left() < 0 || r.top() < 0 || !(r.right() < scene.width()) || !(r.bottom() < scene.height())) {
        // With the hit check off, the move's end ignores a plain false and looks at this flag
        // instead, so leaving the sheet is still refused then.
        if (!GetHitCheck())
            m_bOutOfScene = true;
        return false;
    }
    // Selected elements move together and keep their distances, so they are not tested against
    // each other.
    for (const CCFCElement* e : m_elements)
        if (!e->IsSelected() && e != element && IsRectCross(r, e->GetBoundingRect()))
            return false;
    return true;
}

bool CCFCPOU::CanMoveElement()
{
    if (!CanEdit())
        return false;
    // One blocked element is enough to refuse the move of the whole selection.
    for (CCFCElement* e : qAsConst(m_selection.m_elements))
        if (!CanMoveSingleElement(e))
            return false;
    return true;
}

void CCFCPOU::MoveElement(const QPoint& from, const QPoint& to)
{
    // Shifts the selection without any test or command. The callers pass grid points, so the
    // elements keep their place relative to the grid.
    const QPoint d = to - from;
    for (CCFCElement* e : qAsConst(m_selection.m_elements)) {
        e->SetPosition(e->GetPosition() + d);
        e->LayoutOffLine(this);
        RerouteElementLines(e);
    }
}

void CCFCPOU::MoveElement(const QList<CCFCElement*>* list, const QPoint& from, const QPoint& to)
{
    if (!list)
        return;
    // At least 1, because the grid width is a divisor below.
    const int g = qMax(1, m_nGridWidth);
    for (CCFCElement* e : *list) {
        if (!e)
            continue;
        const QPoint p = e->GetPosition();
        // Snaps the new position to the grid: with a width of 10, x 23 shifted by 14 gives 37 and
        // lands on 30. The lines are not rerouted here, unlike in the other MoveElement.
        e->SetPosition(QPoint(g * ((p.x() + to.x() - from.x()) / g), g * ((p.y() + to.y() - from.y()) / g)));
        e->LayoutOffLine(this);
    }
}

void CCFCPOU::AlignElement(char kind)
{
    if (!CanEdit())
        return;
    auto* cmd = new CAlignElementCmd;
    cmd->Init(this, kind);
    // The command is recorded only if it could be carried out; otherwise it is deleted and the
    // undo list stays as it was.
    if (!cmd->Redo(this)) {
        delete cmd;
        return;
    }
    cmd->SetCmdState(-1);
    // The length is tested before the append here, so the list can hold one
    // command more than the cap right after an alignment.
    if (m_undoList.size() > CAppGlobalFunc::GetMaxRedoUndoNum() && !m_undoList.isEmpty())
        delete m_undoList.takeFirst();
    m_undoList.append(cmd);
    FlushRedoCmdList();
    InvalidateScene();
}

// Puts an element back at its former place in the drawing order. With 1, 2 and 3 present and 2
// wanted, it is first appended as 4, then the old 2 and 3 become 3 and 4, and it is inserted
// between 1 and 3.
bool CCFCPOU::RestoreElementToMap(CCFCElement* element, int listIndex)
{
    if (!AddElementToMap(element, -1))
        return false;
    const int appended = element->GetListIndex();
    // An index below 1, or one not below the appended index, leaves the element at the end.
    if (listIndex < 1 || listIndex >= appended)
        return true;
    // Taken out before the renumbering, so that its own index is not raised with the others.
    m_drawList.removeOne(element);
    for (CCFCElement* e : qAsConst(m_drawList))
        if (e->GetListIndex() >= listIndex)
            e->SetListIndex(e->GetListIndex() + 1);
    element->SetListIndex(listIndex);
    int at = 0;
    // The draw list is kept sorted by list index; the element goes before the first one that is
    // not smaller.
    while (at < m_drawList.size() && m_drawList[at]->GetListIndex() < listIndex)
        ++at;
    m_drawList.insert(at, element);
    return true;
}
