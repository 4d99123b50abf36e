// The editing state machine behind the mouse: selection, rubber band,
// dragging, drawing lines, inserting elements with a preview that follows
// the mouse, and scrolling at the view's edge.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <common/UiHost.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QPen>
#include <QScrollBar>

namespace {

// Editing needs both the idle flag and a read/write state of 0. The mouse handlers that change the
// chart ask here first.
bool offlineEditing(const CCFCPOU* pou)
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && pou->GetPOUReadOnlyOrRW() == 0;
}

// The element kind of an insert mode (1 input .. 7 comment); null otherwise.
CCFCElement* newElementOfMode(int mode)
{
    // The caller owns the new element.
    switch (mode) {
    case 1: return new CCFCInput;
    case 2: return new CCFCOutput;
    case 3: return new CCFCBox;
    case 4: return new CCFCLabel;
    case 5: return new CCFCJump;
    case 6: return new CCFCReturn;
    case 7: return new CCFCComment;
    default: return nullptr;
    }
}

// The position in the table is the insert mode, so it must stay in step with newElementOfMode.
// PrepareElementGraphToInsert compares by these names to see whether the preview is still of the
// right kind.
const char* classOfMode(int mode)
{
    static const char* const names[] = {"", "CCFCInput", "CCFCOutput", "CCFCBox", "CCFCLabel",
                                        "CCFCJump", "CCFCReturn", "CCFCComment"};
    return mode >= 1 && mode <= 7 ? names[mode] : "";
}

// A new element of the mode, initialised as the insertion makes it.
void initialise(CCFCPOU* pou, CCFCElement* e)
{
    if (auto* box = qobject_cast<CCFCBox*>(e))
        box->CreatePins(pou, false);
    else if (auto* in = qobject_cast<CCFCInput*>(e))
        in->InitNew(pou);
    else if (auto* single = qobject_cast<CCFCSingleInputElement*>(e))
        single->InitNew(pou);
    else if (auto* text = qobject_cast<CCFCTextBoxElement*>(e))
        text->InitNew(pou);
}

// Elements for which this is false get no execute order when they are inserted.
bool executed(const CCFCElement* e)
{
    return !e->inherits("CCFCInput") && !e->inherits("CCFCComment");
}

}  // namespace

CCFCScene* CCFCPOU::GetEditorScene() const
{
    return qobject_cast<CCFCScene*>(m_pScene);
}

// Without a view the whole sheet counts as visible, so picking and snapping also work when no
// window is open.
QRectF CCFCPOU::VisibleRect() const
{
    if (m_pView)
        return m_pView->visibleRect();
    return GetSceneRect();
}

// The preview belongs to the chart but is never entered in its map. It is therefore taken from the
// scene and deleted here, in that order.
void CCFCPOU::CancelInsertMode()
{
    m_nInsertMode = 0;
    if (m_pPrepared) {
        RemoveCFCElementFromScene(m_pPrepared);
        delete m_pPrepared;
        m_pPrepared = nullptr;
        // An empty rectangle makes Qt invalidate the whole scene.
        if (m_pScene)
            m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
    }
}

// Each insert command just ends an open edit and notes the mode. The preview appears with the next
// mouse move and the element itself with the next press.
#define CFC_INSERT_VERB(name, mode)                                                                                    \
    void CCFCPOU::name()                                                                                               \
    {                                                                                                                  \
        DoStopCFCEditState();                                                                                          \
        m_nInsertMode = mode;                                                                                          \
    }
CFC_INSERT_VERB(OnInsertInput, 1)
CFC_INSERT_VERB(OnInsertOutput, 2)
CFC_INSERT_VERB(OnInsertBox, 3)
CFC_INSERT_VERB(OnInsertLabel, 4)
CFC_INSERT_VERB(OnInsertJump, 5)
CFC_INSERT_VERB(OnInsertReturn, 6)
CFC_INSERT_VERB(OnInsertComment, 7)
#undef CFC_INSERT_VERB

void CCFCPOU::InvalidateRect(const QRectF& r)
{
    if (!m_pScene)
        return;
    // Widened by 10 on each side: a rectangle from 100,100 to 140,120 is repainted from 90,90 to
    // 150,130.
    const QPoint tl = r.topLeft().toPoint() - QPoint(10, 10);
    const QPoint br = r.bottomRight().toPoint() + QPoint(10, 10);
    m_pScene->invalidate(QRectF(tl, br), QGraphicsScene::AllLayers);
}

// Scrolls one step when the point is within a grid width of the edge of v, and tells whether it
// did. A single direction is served per call, horizontal before vertical. With a grid of 10 and a
// right edge of 800, x 795 scrolls to the right.
bool CCFCPOU::ScrollCFCView(const QPoint& p, const QRectF& v)
{
    if (!m_pView)
        return false;
    QScrollBar* h = m_pView->horizontalScrollBar();
    QScrollBar* vert = m_pView->verticalScrollBar();
    if (!h || !vert)
        return false;
    const int g = m_nGridWidth;
    if (p.x() < v.left() + g)
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.x() + g > v.right())
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (p.y() < v.top() + g)
        vert->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.y() + g > v.bottom())
        vert->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else
        return false;
    return true;
}

// Keeps the preview under the mouse. It is a full element that stands in the scene but not in the
// chart's map, and it is rebuilt rather than moved when the grid point or the kind changes.
void CCFCPOU::PrepareElementGraphToInsert(const QPoint& p)
{
    const int mode = m_nInsertMode;
    // The mode may have been set to 0 without removing the preview, as a right click does; the
    // next mouse move clears it away here.
    if (mode == 0) {
        if (m_pPrepared) {
            RemoveCFCElementFromScene(m_pPrepared);
            delete m_pPrepared;
            m_pPrepared = nullptr;
        }
    } else if (mode >= 1 && mode <= 7) {
        const QRectF v = VisibleRect();
        QPoint at = CalcGridTopLeftPoint(p);
        // An input is placed three grid steps further right. DealWithInsertingElement must use the
        // same offset, or the element would land beside its preview.
        if (mode == 1)
            at += QPoint(3 * m_nGridWidth, 0);
        ScrollCFCView(p, v);
        // Moves that stay on the same grid point keep the preview, which avoids building a new
        // element on each mouse event.
        if (!(m_pPrepared && m_pPrepared->GetPosition() == at && m_pPrepared->inherits(classOfMode(mode)))) {
            if (m_pPrepared) {
                const QRectF old = m_pPrepared->GetBoundingRect();
                const bool small = m_pPrepared->inherits("CCFCInput") || m_pPrepared->inherits("CCFCComment");
                RemoveCFCElementFromScene(m_pPrepared);
                delete m_pPrepared;
                m_pPrepared = nullptr;
                if (small)
                    InvalidateRect(old);
                else if (m_pScene)
                    m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
            }
            CCFCElement* e = newElementOfMode(mode);
            e->SetOwnerPOU(this);
            initialise(this, e);
            e->SetPosition(at);
            e->LayoutOffLine(this);
            // The preview shows the number the element would get if it were inserted now;
            // m_nMaxOrder itself is not changed.
            if (executed(e))
                e->SetExecuteOrder(m_nMaxOrder + 1);
            m_pPrepared = e;
            AddCFCEleItemToScene(e);
            if (m_pScene)
                m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
            // The far corner of the preview may reach the edge before the mouse does, so it gets a
            // scroll step of its own.
            ScrollCFCView(e->GetBoundingRect().bottomRight().toPoint(), v);
        }
    }
    // With the hit check on, the cursor shows in advance whether a press would be accepted at this
    // place.
    if (m_pView && GetHitCheck())
        m_pView->viewport()->setCursor((!m_pPrepared || CanPlaceElement(m_pPrepared)) ? Qt::ArrowCursor
                                                                                       : Qt::ForbiddenCursor);
}

// Returns true only if editing is possible and no element is waiting to be inserted, so the press
// may go on to selecting. An insertion gives false whether it succeeded or not, and OnLButtonDown
// then leaves the insert mode.
bool CCFCPOU::DealWithInsertingElement(const QPoint& s)
{
    if (!offlineEditing(this))
        return false;
    // The preview stands where the element would go, so it serves as the test object.
    if (m_pPrepared && !CanPlaceElement(m_pPrepared))
        return false;
    const int mode = m_nInsertMode;
    if (mode < 1 || mode > 7)
        return true;
    // A fresh element is built instead of using the preview, which CancelInsertMode deletes
    // afterwards.
    CCFCElement* e = newElementOfMode(mode);
    e->SetOwnerPOU(this);
    initialise(this, e);
    e->SetPosition(mode == 1 ? s + QPoint(3 * m_nGridWidth, 0) : s);
    e->LayoutOffLine(this);
    if (executed(e))
        e->SetExecuteOrder(m_nMaxOrder + 1);
    auto* cmd = new CInsertElementCmd;
    cmd->SetPOU(this);
    cmd->AddElement(e);
    if (!cmd->Redo(this)) {
        // The chart refused the element (the limit): it never entered the
        // map, so only the scene may still show it.
        RemoveCFCElementFromScene(e);
        delete cmd;
        delete e;
        return false;
    }
    ResetAllElementLineShape();
    cmd->SetCmdState(-1);
    // The pins that may connect at once to neighbours they touch: the output of an input element,
    // both sides of a box, the first input of the rest. SnapOfferedPins skips a null pin.
    QList<CCFCPin*> offered;
    if (e->inherits("CCFCInput")) {
        offered << e->GetOutputPin(0);
    } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
        for (CCFCPin* pin : box->InputPins())
            offered << pin;
        for (CCFCPin* pin : box->OutputPins())
            offered << pin;
    } else {
        offered << e->GetInputPin(0);
    }
    // Snapping comes after Redo, when the element is in the chart, and the number of snaps is
    // stored in the command before it is pushed.
    cmd->SetSnapCount(SnapOfferedPins(offered));
    PushCommand(cmd);
    InvalidateScene();
    return false;
}

void CCFCPOU::SelectCFCElement(const QPoint& p)
{
    const QRectF v = VisibleRect();
    // Control must be the only modifier held. With Shift added, the click is treated as a plain
    // one.
    if (QGuiApplication::keyboardModifiers() == Qt::ControlModifier) {
        // Pins and elements are not selected together, so a selected pin is given up before
        // elements are collected.
        if (m_selection.m_nKind == CCFCPOUMultiSelected::Pin)
            RemoveAllSelect();
        for (CCFCElement* element : qAsConst(m_elements)) {
            if (!element->GetBoundingRect().intersects(v))
                continue;
            CCFCElement* e = GetTopMostShowOrderofElement(element, p);
            if (!e)
                continue;
            // Clicking a selected element with Control takes it out of the selection again.
            if (e->IsSelected() && e->SelectByClick(p.x(), p.y(), this)) {
                RemoveCFCElementFromSelectMap(e);
                break;
            }
            if (e->SelectByClick(p.x(), p.y(), this))
                break;
        }
    } else {
        // A press on the body of a selected element keeps the selection, so that several elements
        // can be dragged together. If another element lies above it at that point, the press is
        // meant for that one and a new selection is made.
        bool keep = false;
        const auto selected = m_selection.m_elements;
        for (CCFCElement* element : selected) {
            if (element->GetBoundingRect().intersects(v) && element->GetBodyRect().contains(p) &&
                !GetNeighborUponElement(element, p)) {
                keep = true;
                break;
            }
        }
        if (!keep) {
            RemoveAllSelect();
            for (CCFCElement* element : qAsConst(m_elements)) {
                if (!element->GetBoundingRect().intersects(v))
                    continue;
                // The loop meets the elements in map order, so the one lying on top at the point
                // is looked up before the click is offered.
                CCFCElement* e = GetTopMostShowOrderofElement(element, p);
                if (e && e->SelectByClick(p.x(), p.y(), this))
                    break;
            }
        }
    }
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// Pairs the pins one after the other, so each search sees the chart as the previous snap left it.
// The result counts the partners found.
int CCFCPOU::SnapOfferedPins(const QList<CCFCPin*>& pins)
{
    int snaps = 0;
    for (CCFCPin* pin : pins) {
        CCFCPin* partner = pin ? FindNearByPin(pin) : nullptr;
        if (!partner)
            continue;
        ++snaps;
        SetSorbPins(pin, partner);
        DealWithSorb();
    }
    return snaps;
}

void CCFCPOU::OnLButtonDown(const QPoint& p)
{
    m_ptPress = p;
    const QPoint s = CalcGridTopLeftPoint(p);
    const int ro = GetPOUReadOnlyOrRW();
    // While the chart is editable, a press that inserted an element or was refused ends here and
    // leaves the insert mode, so one press inserts at most one element. With no insertion waiting,
    // DealWithInsertingElement returns true and the press goes on to selection, as it does when
    // the read-only state is 1.
    if (CAppGlobalFunc::GetOnLineIdleFlag() && ro != 1 && !(ro == 0 && DealWithInsertingElement(s))) {
        if (m_nInsertMode != 0)
            CancelInsertMode();
        InvalidateScene();
        return;
    }
    // The chart cannot be edited but an insert mode is set: the press is swallowed and selects
    // nothing.
    if (m_nInsertMode != 0) {
        m_bCommitPending = false;
        InvalidateScene();
        return;
    }
    SelectCFCElement(p);
    // The selection just made decides what the drag will do. A pin starts a line, elements start a
    // move, and only if both decline does the rubber band begin. The order of the calls matters,
    // as the first one that accepts stops the others.
    if (!DealWithDrawLineInOnLButtonDown(p) && !DealWithMoveElementInOnLButtonDown(p) && !GetEditState() &&
        !m_bCommitPending) {
        m_bRubberBand = true;
        m_rcRubberBand = QRectF(p.x(), p.y(), 0, 0);
        if (m_pScene) {
            // The item is only for display; the rectangle in m_rcRubberBand is what the release
            // evaluates, so the band also works without a scene.
            m_pRubberBand = new QGraphicsRectItem(m_rcRubberBand);
            m_pRubberBand->setPen(QPen(QColor(0, 0, 0, 255), 1, Qt::DotLine));
            m_pRubberBand->setBrush(Qt::NoBrush);
            m_pScene->addItem(m_pRubberBand);
        }
    }
    // If this reports true the press ends here, with m_bCommitPending left as it is.
    if (DoStopCFCEditState())
        return;
    m_bCommitPending = false;
    InvalidateScene();
}

bool CCFCPOU::DealWithDrawLineInOnLButtonDown(const QPoint&)
{
    if (m_bCommitPending || m_selection.m_nKind != CCFCPOUMultiSelected::Pin || !m_selection.m_pPin)
        return false;
    if (!offlineEditing(this))
        return false;
    // Mode 8 means a line is being drawn. It lies outside the element modes 1 to 7, so no preview
    // is made for it.
    m_nInsertMode = 8;
    m_pSorbA = m_selection.m_pPin;
    // Both ends start at the pin's link point; the mouse then moves only the second one.
    m_ptLineStart = m_ptLineEnd = m_selection.m_pPin->GetLinkPoint();
    if (m_pScene) {
        // Deleting a graphics item also takes it out of its scene, so an item left from an earlier
        // line does not remain on the sheet.
        delete m_pRubberLine;
        m_pRubberLine = new QGraphicsLineItem(QLineF(m_ptLineStart, m_ptLineEnd));
        m_pRubberLine->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        m_pScene->addItem(m_pRubberLine);
    }
    return true;
}

bool CCFCPOU::DealWithMoveElementInOnLButtonDown(const QPoint& p)
{
    if (!offlineEditing(this) || m_bCommitPending || m_selection.m_nKind != CCFCPOUMultiSelected::Elements ||
        m_selection.m_elements.isEmpty())
        return false;
    m_bElementMoving = true;
    // Stays false until the mouse really moves, so that a plain click on an element leaves no move
    // command behind.
    m_bMoved = false;
    // The start is kept for the command, the last point gives the step between two mouse events,
    // and the current one becomes the end of the move.
    m_ptDragStart = m_ptDragLast = m_ptDragCurrent = p;
    return true;
}

namespace {

// A point kept a fifth of a grid step inside the visible rectangle; the
// cursor follows when it had to move.
QPoint keepInside(CCFCView* view, QPoint p, const QRectF& v, int g)
{
    // With a grid of 10 this is 2, so a point beyond a right edge of 800 is set to 798. That is
    // still within a grid width of the edge, so ScrollCFCView goes on scrolling while the user
    // pulls outwards.
    const int d = g / 5;
    bool moved = false;
    if (p.x() >= v.right()) {
        p.setX(int(v.right() - d));
        moved = true;
    }
    if (p.y() >= v.bottom()) {
        p.setY(int(v.bottom() - d));
        moved = true;
    }
    if (p.x() <= v.left()) {
        p.setX(int(v.left() + d));
        moved = true;
    }
    if (p.y() <= v.top()) {
        p.setY(int(v.top() + d));
        moved = true;
    }
    // The cursor is moved only when the point was corrected, since setting it without need would
    // disturb normal movement.
    if (moved && view)
        vp::ui::setCursorPos(view->viewport()->mapToGlobal(view->mapFromScene(p)));
    return p;
}

}  // namespace

void CCFCPOU::OnMouseMove(const QPoint& point)
{
    QPoint p = point;
    // Called in each state, because it also removes a leftover preview and updates the cursor
    // shape.
    PrepareElementGraphToInsert(p);
    if (m_nInsertMode == 8) {
        const QRectF v = VisibleRect();
        if (m_pView)
            p = keepInside(m_pView, p, v, m_nGridWidth);
        ScrollCFCView(p, v);
        InvalidateScene();
        m_ptLineEnd = p;
        if (m_pRubberLine)
            m_pRubberLine->setLine(QLineF(m_ptLineStart, m_ptLineEnd));
    }
    // An event at the press point itself does not count as movement.
    if (m_bElementMoving && p != m_ptDragStart) {
        m_bMoved = true;
        DealWithMoveElementInOnMouseMove(p);
    }
    if (m_bRubberBand) {
        const QRectF v = VisibleRect();
        if (m_pView)
            p = keepInside(m_pView, p, v, m_nGridWidth);
        ScrollCFCView(p, v);
        InvalidateScene();
        QRectF& r = m_rcRubberBand;
        const QPoint& P = m_ptPress;
        // The quadrant the mouse is in, seen from the press point, decides which two edges follow
        // it. Pressed at 100,100 with the mouse at 60,140, the left edge becomes 60 and the bottom
        // 140.
        if (p.x() < P.x() && p.y() < P.y()) {
            r.setTopLeft(p);
        } else if (p.x() < P.x()) {
            r.setLeft(p.x());
            r.setBottom(p.y());
        } else if (p.y() < P.y()) {
            r.setRight(p.x());
            r.setTop(p.y());
        } else {
            r.setRight(p.x());
            r.setBottom(p.y());
        }
        if (m_pRubberBand)
            m_pRubberBand->setRect(r);
    }
}

void CCFCPOU::DealWithMoveElementInOnMouseMove(const QPoint& p)
{
    if (!offlineEditing(this))
        return;
    ScrollCFCView(p, VisibleRect());
    if (!m_bElementMoving)
        return;
    // Saved before the next line overwrites it; the step is measured from here.
    const QPoint previous = m_ptDragLast;
    m_ptDragCurrent = m_ptDragLast = p;
    const QPoint a = CalcGridTopLeftPoint(previous);
    const QPoint b = CalcGridTopLeftPoint(p);
    if (m_pView) {
        const QRectF scene = GetSceneRect();
        // Only the cursor warns that the mouse has left the sheet. The elements still follow, and
        // the release decides whether the place is accepted.
        const bool inside =
            b.x() >= scene.left() && b.x() <= scene.right() && b.y() >= scene.top() && b.y() <= scene.bottom();
        m_pView->viewport()->setCursor(inside ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
    // Both points belong to the same grid point, so there is nothing to move yet.
    if (a == b)
        return;
    // The elements themselves are moved during the drag, not a copy, which is why the release
    // first has to put them back.
    MoveElement(a, b);
    InvalidateScene();
}

void CCFCPOU::OnLButtonUp(const QPoint& p)
{
    if (m_nInsertMode == 8) {
        // Evaluates the drop first; the rubber line is removed afterwards whether or not a
        // connection was made.
        DealWithDrawLineInOnLButtonUp(p);
        if (m_pRubberLine) {
            if (m_pRubberLine->scene())
                m_pRubberLine->scene()->removeItem(m_pRubberLine);
            delete m_pRubberLine;
            m_pRubberLine = nullptr;
        }
        m_nInsertMode = 0;
    }
    if (m_bElementMoving)
        DealWithMoveElementInOnLButtonUp(p);
    if (m_bRubberBand) {
        m_bRubberBand = false;
        if (m_pRubberBand) {
            if (m_pRubberBand->scene())
                m_pRubberBand->scene()->removeItem(m_pRubberBand);
            delete m_pRubberBand;
            m_pRubberBand = nullptr;
        }
        for (CCFCElement* e : qAsConst(m_elements)) {
            // Elements have to lie wholly inside the band; one that is merely touched is not
            // selected.
            if (IsElementInRect(e, m_rcRubberBand)) {
                AddSelectElement(e);
                e->SetSelected(true);
            }
        }
        InvalidateScene();
    }
}

void CCFCPOU::DealWithDrawLineInOnLButtonUp(const QPoint& p)
{
    // The release is treated like a click, so the target pin is whatever pin becomes selected
    // there. Releasing beside a pin ends without a line.
    SelectCFCElement(p);
    if (m_selection.m_nKind != CCFCPOUMultiSelected::Pin || !m_selection.m_pPin)
        return;
    m_pSorbB = m_selection.m_pPin;
    auto* a = qobject_cast<CCFCPin*>(m_pSorbA);
    auto* b = qobject_cast<CCFCPin*>(m_pSorbB);
    if (!a || !b)
        return;
    const bool aInput = a->inherits("CCFCInputPin");
    // A line needs one input and one output, but it may be drawn from either end.
    if (aInput ? !b->inherits("CCFCOutputPin") : !b->inherits("CCFCInputPin"))
        return;
    auto* line = new CCFCLine(this, a, b);
    auto* cmd = new CLinkLineCmd(line);
    for (CCFCPin* pin : {a, b}) {
        auto* in = qobject_cast<CCFCInputPin*>(pin);
        // An input carries a single line, so its old one is deleted by a command of its own that
        // is pushed before the link command. An output may keep its other lines.
        if (!in || !in->HasLine())
            continue;
        cmd->SetReplacesLine(true);
        auto* del = new CDeleteLineCmd;
        del->Clear();
        del->SetPin(in);
        del->AddLine(in->GetLine());
        if (del->Redo(this)) {
            PushCommand(del);
            InvalidateScene();
        } else {
            delete del;
        }
    }
    if (!cmd->Redo(this)) {
        // The command does not own a line it never linked.
        delete cmd;
        // The pins are released before the line is deleted, so that they are not left referring to
        // it.
        line->UnlinkPins(this);
        delete line;
        return;
    }
    PushCommand(cmd);
    InvalidateScene();
}

void CCFCPOU::DealWithMoveElementInOnLButtonUp(const QPoint&)
{
    if (!offlineEditing(this))
        return;
    m_bElementMoving = false;
    // Has to be asked while the elements still stand where they were dropped; the next steps move
    // them back.
    const bool ok = CanMoveElement();
    const QPoint S = CalcGridTopLeftPoint(m_ptDragStart);
    const QPoint C = CalcGridTopLeftPoint(m_ptDragCurrent);
    if (S != C)
        MoveElement(C, S);
    // With the hit check on, any obstacle refuses the move; with it off, only leaving the sheet
    // does. The elements already stand at their start again, so only the lines need their shape
    // restored.
    if ((GetHitCheck() && !ok) || (!GetHitCheck() && m_bOutOfScene)) {
        InvalidateScene();
        ResetAllElementLineShape();
        m_bOutOfScene = false;
        return;
    }
    if (!m_bMoved)
        return;
    auto* cmd = new CMoveElementCmd(S.x(), S.y(), C.x(), C.y());
    cmd->ClearElements();
    for (CCFCElement* e : qAsConst(m_selection.m_elements))
        cmd->AddElement(e);
    // The move must be done before snapping, because the pins look for partners around their new
    // place.
    const bool done = cmd->Redo(this);
    int snaps = 0;
    for (CCFCElement* e : qAsConst(m_selection.m_elements)) {
        QList<CCFCPin*> offered;
        if (e->inherits("CCFCInput")) {
            offered << e->GetOutputPin(0);
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            for (CCFCInputPin* pin : box->InputPins())
                if (!pin->HasLine() && pin->IsVisible())
                    offered << pin;
            for (CCFCOutputPin* pin : box->OutputPins())
                if (pin->IsVisible())
                    offered << pin;
        } else {
            offered << e->GetInputPin(0);
        }
        snaps += SnapOfferedPins(offered);
        // Stores the running total, so after the last element the command holds the snaps of the
        // whole selection.
        cmd->SetSnapCount(snaps);
    }
    if (!done) {
        delete cmd;
        return;
    }
    PushCommand(cmd);
    InvalidateScene();
}

void CCFCPOU::OnRButtonDown(const QPoint& p)
{
    if (!m_pView)
        return;
    SelectCFCElement(p);
    // A line being drawn ends here: its rubber line goes with it, so that
    // no stray line item stays on the sheet.
    if (m_nInsertMode == 8 && m_pRubberLine) {
        if (m_pRubberLine->scene())
            m_pRubberLine->scene()->removeItem(m_pRubberLine);
        delete m_pRubberLine;
        m_pRubberLine = nullptr;
    }
    // Also ends an element insertion. Its preview stays until the next mouse move, when
    // PrepareElementGraphToInsert finds mode 0 and deletes it.
    m_nInsertMode = 0;
    // A band given up this way is dropped without selecting what it enclosed.
    if (m_bRubberBand) {
        m_bRubberBand = false;
        if (m_pRubberBand) {
            if (m_pRubberBand->scene())
                m_pRubberBand->scene()->removeItem(m_pRubberBand);
            delete m_pRubberBand;
            m_pRubberBand = nullptr;
        }
    }
    InvalidateScene();
}

void CCFCPOU::OnLButtonDblClk(const QPoint& p)
{
    const QRectF v = VisibleRect();
    // Cleared first, so that the click picks afresh; otherwise SelectCFCElement might keep an
    // existing selection of several elements.
    RemoveAllSelect();
    SelectCFCElement(p);
    if (!offlineEditing(this)) {
        OnLButtonDblClkOnline(p, v);
        return;
    }
    CancelInsertMode();
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    // For each visible element the instance name is tried first, then the text, then the alias.
    // The flags set before ModifyCFCElementText tell it which of them to edit.
    for (CCFCElement* e : qAsConst(m_drawList)) {
        if (!e->GetBoundingRect().intersects(v))
            continue;
        auto* box = qobject_cast<CCFCBox*>(e);
        if (box && box->GetBoxKind() == 1 && box->GetInstanceNameRect().contains(p)) {
            m_bElementEdit = true;
            m_bFBNameEdit = true;
            ModifyCFCElementText(e);
            return;
        }
        if (e->GetTextRect().contains(p)) {
            // A return's text is not edited, and the double click ends there.
            if (e->inherits("CCFCReturn"))
                return;
            // Where texts overlap, only the element the click has selected may open its editor;
            // the others are passed over.
            if (e->IsSelected()) {
                m_bElementEdit = true;
                ModifyCFCElementText(e);
                return;
            }
            continue;
        }
        // An alias can be edited only while it is displayed, otherwise an invisible field would
        // react to the click.
        const bool aliasShown = ((e->inherits("CCFCInput") || e->inherits("CCFCOutput")) &&
                                 GetShowInputOutputAliasFlag(e)) ||
                                (box && options && options->GetIECFBShowByName());
        if (aliasShown && e->GetAliasRect().contains(p)) {
            m_bElementEdit = true;
            m_bAliasEdit = true;
            ModifyCFCElementText(e);
            return;
        }
    }
    // No text to edit under the click: the title block's field, then the
    // detail of what is selected there.
    DealWithPOUDetailOnLButtonDBClick(p);
    OnLButtonDblClkOnline(p, v);
}

// Opens the chart behind a function block box and binds it to the instance that was clicked, so
// that it can show that instance's values. Where this is not possible, the detail of the box is
// shown instead.
void CCFCPOU::OnLButtonDblClkOnline(const QPoint& p, const QRectF& v)
{
    if (!IsOnLine()) {
        ShowBoxDetail();
        return;
    }
    for (CCFCElement* e : qAsConst(m_drawList)) {
        if (!e->IsSelected() || !e->GetBoundingRect().intersects(v))
            continue;
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box) {
            if (e->GetBoundingRect().contains(p))
                ShowBoxDetail();
            continue;
        }
        // Only boxes of kind 1 have an instance to follow.
        if (box->GetBoxKind() != 1 || !box->GetBoundingRect().contains(p))
            continue;
        // The type name is put in upper case as the key for the station's POU table.
        const QString T = box->GetElementText().toUpper();
        CStation* station = CAppGlobalFunc::GetStation();
        CPOU* Q = nullptr;
        if (!station || station->GetIsDebugMode() || !station->POUs().Lookup(T, Q) || !Q) {
            ShowBoxDetail();
            continue;
        }
        const int type = GetPOUType();
        CPOU* father = GetFatherPOU();
        // Types 3 and 4 take the type of the POU they belong to, and -1 if there is none. A type 4
        // chart under a type 0 father is thus handled as context 0.
        const int context = (type == 3 || type == 4) ? (father ? father->GetPOUType() : -1) : type;
        if (context == 0) {
            if (!IsPOUCalled())
                return;
            // The variable behind the instance name is worked out on first need.
            if (!box->GetBoxVar())
                box->RecognizeInstanceText(this);
            CBaseDB* var = box->GetBoxVar();
            if (!var)
                return;
            const CTextInfoVariable* detail = box->GetTextInfo()->GetVariableInfo();
            if (detail && detail->isGlobal == 1)
                // An instance text whose parts never decide the path opens
                // the block without binding (empty instance name).
                Q->SetFBInstanceName(InstancePathOf(box));
            // In context 0 the box's own variable is the instance, so the opened block is bound to
            // it directly.
            Q->SetFBOnlineFather(var);
        } else if (context == 1) {
            if (!box->GetBoxVar())
                box->RecognizeInstanceText(this);
            // In context 1 this chart is itself shown for an instance. Without one there is
            // nothing in which to look for the inner box, and only the detail can be shown.
            CBaseDB* M = GetFBOnlineFather();
            if (!M) {
                ShowBoxDetail();
                continue;
            }
            const CTextInfoVariable* detail = box->GetTextInfo()->GetVariableInfo();
            const QString I = box->GetInstanceName();
            // A global instance is addressed by its name alone, any other by the path of this
            // chart's instance: box C inside A.B becomes A.B.C.
            Q->SetFBInstanceName(detail && detail->isGlobal == 1 ? I : GetFBInstanceName() + QLatin1Char('.') + I);
            if (M->inherits("CFunctionBlockDB")) {
                // The box's variable belongs to the block's type, so the matching member of the
                // monitored instance is looked up instead.
                Q->SetFBOnlineFather(MemberOfMonitoredInstance(M, I, box->GetBoxVar(), box->GetTextInfo()));
            } else {
                ShowBoxDetail();
            }
        }
        // A context other than 0 or 1 has set no binding above, so it opens the block only if this
        // chart is bound to an instance itself.
        if (context == 0 || GetFBOnlineFather()) {
            GotoTypeDefinition(T);
            // The opened chart shows the values of the instance it is now
            // bound to (its view adds them itself at its first refresh).
            auto* chart = qobject_cast<CCFCPOU*>(Q);
            if (chart && chart->GetCFCScene())
                chart->AddOnLineTempVarItem();
        } else {
            ShowBoxDetail();
        }
    }
}
