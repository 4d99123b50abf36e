// The LD view's scrolling, zoom, tooltips and online registration of the
// visible variables.

#include <ladder/CLDView.h>

#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

// The view and its scene hold separate edited flags, and changing both here keeps them in step.
// Without a scene the view's own flag still changes.
void CLDView::setEdited(bool edited)
{
    m_bEdited = edited;
    if (m_pScene)
        m_pScene->setEdited(edited);
}

// The scroll values give the top left corner and the viewport's right and bottom serve as width
// and height. QRect::right() is one less than the width, so a viewport of 800 by 600 scrolled to
// (200, 100) gives (200, 100, 799, 599). The inverted transform then turns this into scene
// coordinates.
QRectF CLDView::visibleRect() const
{
    const QRect r = viewport()->rect();
    const QRectF rect(horizontalScrollBar()->value(), verticalScrollBar()->value(), r.right(), r.bottom());
    return transform().inverted().mapRect(rect);
}

bool CLDView::IsFocusInView() const
{
    QWidget* focus = focusWidget();
    return focus && focus->hasFocus();
}

namespace {

// Brackets one collection pass with the change states 1 and 2, so the order of the three calls
// matters. The caller must pass a POU that is not null and decide beforehand whether it may
// register.
void registerVisible(CLDPOU* pou, const QRectF& visible)
{
    pou->SetMonitorVarChange(1);
    pou->CollectOnLineData(visible);
    pou->SetMonitorVarChange(2);
}

// The null test comes first, so callers can hand over m_pPOU unchecked and CanBeOnLine() is not
// reached through a null pointer.
bool canShowOnline(CLDPOU* pou)
{
    return pou && CAppGlobalFunc::GetOnlineProjectFlag() && pou->CanBeOnLine();
}

}  // namespace

void CLDView::initialSync()
{
    if (!m_pPOU || m_pPOU->Elements().isEmpty())
        return;
    // The display texts are never saved, and the synchronisation only
    // repaints while online: a diagram opened online derives them itself,
    // before it registers what it shows with the body laid out for them.
    const int type = m_pPOU->GetPOUType();
    // The range test depends on Program and Action being the ends of a run of enumerators; a POU
    // type inserted between them would be included here.
    if (type >= vp::PouType::Program && type <= vp::PouType::Action)
        m_pPOU->DeriveDisplayTexts();
    if (canShowOnline(m_pPOU))
        registerVisible(m_pPOU, visibleRect());
}

void CLDView::OnHScroll()
{
    // An open in-place edit is committed, so that no editor is left standing where its text has
    // scrolled away.
    if (m_pPOU)
        m_pPOU->UpdateEditAndDestroy(false);
}

void CLDView::OnVScroll()
{
    if (!m_pPOU)
        return;
    // The edit is committed before the registration below, so that the collection works on the
    // text the edit has written back.
    m_pPOU->UpdateEditAndDestroy(false);
    if (canShowOnline(m_pPOU))
        registerVisible(m_pPOU, visibleRect());
    if (verticalScrollBar()->value() == 0)
        invalidateScene(QRectF(), QGraphicsScene::AllLayers);
}

void CLDView::resizeEvent(QResizeEvent* event)
{
    // A view that shows no POU (or no longer) has nothing to fit.
    if (!m_pPOU || m_pPOU->GetView() != this)
        return;
    if (canShowOnline(m_pPOU)) {
        // The old registrations go first: a smaller viewport shows fewer networks, and entries for
        // those that dropped out would otherwise stay registered. The viewport already has its new
        // size when the event arrives, so visibleRect() measures the new area.
        m_pPOU->RemoveAllOnlineData();
        registerVisible(m_pPOU, visibleRect());
    }
    QGraphicsView::resizeEvent(event);
}

void CLDView::wheelEvent(QWheelEvent* event)
{
    if (!m_pPOU) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Scrolling and zooming both move the text under an open editor, so the edit is committed
    // before the modifiers are looked at.
    m_pPOU->UpdateEditAndDestroy(false);
    // The wheel event carries the modifiers held while it turned.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int delta = event->angleDelta().y();
    // The modifiers are compared as a whole. Shift together with Ctrl matches neither case and
    // falls through to the plain scrolling of the base class.
    if (mods == Qt::ShiftModifier) {
        QScrollBar* bar = horizontalScrollBar();
        // Each wheel event moves the page by 80, whatever the size of its delta. QScrollBar clamps
        // the sum to its range, so no limit is checked here.
        bar->setValue(bar->value() + (delta > 0 ? -80 : 80));
        event->accept();
    } else if (mods == Qt::ControlModifier) {
        // Zooming goes in steps of 0.1 between 0.2 and 3.0. From 1.0 one turn up gives 1.1, and
        // from 2.95 it gives 3.0, not 3.05.
        float z = CGlobalFunc::GetZoomRatio();
        if (delta > 0)
            z = std::min(z + 0.1f, 3.0f);
        else
            z = std::max(z - 0.1f, 0.2f);
        // The ratio is stored globally before it is applied, so that a later LDViewZoom() without
        // an argument arrives at the same size.
        CGlobalFunc::SetZoomRatio(z);
        m_pPOU->LDViewZoom(z);
        event->accept();
    } else {
        QGraphicsView::wheelEvent(event);
    }
}

void CLDView::refreshLDRtValue()
{
    if (!m_pPOU || CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    // The rectangle is taken once and serves the registration, the power calculation and the
    // repaint, so all three cover the same networks.
    const QRectF visible = visibleRect();
    // What the view shows is registered once; scrolling, resizing and
    // locating register again themselves, and whatever else changes what
    // is shown (going offline, a zoom, the window put back) asks for the
    // next refresh to collect again.
    if (m_pPOU->IsRecollectOnlineVars() && !CAppGlobalFunc::ActiveViewIsMax() && m_pPOU->CanBeOnLine())
        registerVisible(m_pPOU, visible);
    // The values just read change the texts and the power flow: the body is
    // laid out for them, the page made to hold it, and the power of the
    // visible networks computed from the left rail before anything paints.
    if (canShowOnline(m_pPOU)) {
        m_pPOU->CalcOnlineState(visible);
        BreakPageLimit();
    }
    m_pScene->update();
    invalidateScene(visible, QGraphicsScene::AllLayers);
}

// The argument is the new online state: true returns at once, and the teardown runs for false.
void CLDView::SetOffLine(bool online)
{
    if (online || !m_pPOU)
        return;
    // Hiding the editor takes the focus from it, and losing the focus would commit its text. The
    // scene's flag is therefore off until the editor is gone and must be set again afterwards, or
    // later edits would no longer commit on focus loss.
    if (CLabelEdit* edit = m_pScene->GetLabelEdit()) {
        // The typed text is dropped: nothing is committed on the way offline.
        m_pScene->m_bCommitOnFocusLoss = false;
        m_pScene->SetLabelEdit(nullptr);
        edit->hide();
        // deleteLater() keeps the editor alive until control is back in the event loop, so a call
        // still running inside it does not lose its object.
        edit->deleteLater();
        m_pScene->m_bCommitOnFocusLoss = true;
    }
    if (m_pPOU->GetFBOnlineFather())
        m_pPOU->SetFBOnlineFather(nullptr);
    m_pPOU->SetFBInstanceName(QString());
    m_pPOU->RemoveDirectVar();
    m_pPOU->RemoveAllOnlineData();
    m_pPOU->ClearElementVar();
    m_pPOU->ClearInvisibleOnlineVar();
    m_pPOU->DestroyInvisibleList();
    // The layout follows the removal of the online data, so that the body is shaped without the
    // values it was holding.
    m_pScene->Shape();
    invalidateScene(QRectF(), QGraphicsScene::AllLayers);
    m_pScene->update();
    // With the registrations gone, this makes the next refreshLDRtValue() that may go online
    // collect again.
    m_pPOU->SetRecollectOnlineVars(true);
}

void CLDView::libMgrDoubleClicked(const QString& name)
{
    InsertLibraryBox(name, -1);
}

// A negative direction leaves the placing to AddLDBox; any other value goes to InsertNewBox and
// must fit into a char. The result is false, with no change flags set, when the scene may not be
// modified, no element is current or the insertion fails.
bool CLDView::InsertLibraryBox(const QString& name, int direction)
{
    if (!m_pPOU || !m_pScene->CanModify() || !m_pPOU->CurrentElement())
        return false;
    const bool inserted = direction < 0 ? ldedit::AddLDBox(m_pPOU, QPoint(0, 0), name, this)
                                        : m_pPOU->InsertNewBox(char(direction), name, this);
    if (!inserted)
        return false;
    if (!m_pPOU->Selection().isEmpty())
        m_pScene->LocateElement(m_pPOU->Selection().first());
    // The code takes the current element after the insertion to be the new box. If it is another
    // kind of element, the declaration is skipped and the insertion still counts as done.
    if (auto* box = qobject_cast<CLDBox*>(m_pPOU->CurrentElement())) {
        if (box->GetBoxType() == 1) {
            QString instance = box->GetInstanceName();
            // The pointer starts as null, so a value after the call shows that a variable was
            // supplied. Without one the box keeps the instance name it had.
            CBaseDB* variable = nullptr;
            m_pScene->AutoVarDeclare(instance, m_pPOU, name, variable, QString(), QString(), false);
            if (variable) {
                box->SetInstanceName(instance);
                m_pPOU->UpdateForSyncWithVar();
            }
        }
    }
    SetProjectChangeFlags(true, true);
    m_pPOU->SetPOUChanged(true);
    m_pPOU->SetPOUCompiled(false);
    return true;
}

// Passes the text being typed into the model while the editor is still open, so that the layout
// below can follow its number of lines. Part 6 with no current element means the POU's own
// comment; with a network current it means that network's comment.
void CLDView::OnChangeLine()
{
    CLabelEdit* edit = m_pScene ? m_pScene->GetLabelEdit() : nullptr;
    if (!edit || !m_pPOU)
        return;
    const QString text = edit->toPlainText();
    CLDElement* e = m_pPOU->CurrentElement();
    if (!e && m_pPOU->ChosenPart() == 6)
        m_pPOU->SetEditedComment(text);
    else if (auto* network = qobject_cast<CLDNetwork*>(e))
        if (m_pPOU->ChosenPart() == 6)
            network->SetEditComment(text);
    m_pScene->Shape();
}

// Works in three steps: find the rectangle of the part that the position names, scroll if it is
// not fully visible, then let the element mark the text range.
void CLDView::CsrollandFindElementPosition(CElementPosition* position)
{
    if (!m_pPOU || !position)
        return;
    const int v = verticalScrollBar()->value();
    const int h = horizontalScrollBar()->value();
    const QRect viewportRect = viewport()->rect();
    // The rectangles read below come from the layout, so the scene is shaped before any of them is
    // used.
    m_pScene->Shape();
    short networkId = 0, elementId = 0;
    position->GetLDNetworkIDAndElementID(networkId, elementId);
    CLDElement* e = m_pPOU->GetElement(elementId);
    if (m_pPOU->Selection().isEmpty() || !e || e->IsDetached())
        return;
    qint8 side = 0;
    qint32 pin = -1;
    position->GetBoxPinInfo(side, pin);
    const int code = position->GetPartCode();
    // The whole element is the fallback target, used when the side and the part code name nothing
    // more precise.
    QRectF t = e->GetRect();
    if (auto* box = qobject_cast<CLDBox*>(e)) {
        // Side 1 names an input pin and side 2 an output pin. A pin that does not exist leaves an
        // empty rectangle, whose corners both lie at the origin.
        if (side == 1)
            t = box->GetInPin(pin) ? box->GetInPin(pin)->m_rcOperand : QRectF();
        else if (side == 2)
            t = box->GetOutPin(pin) ? box->GetOutPin(pin)->m_rcOperand : QRectF();
        else if (code == 5)
            t = box->GetTextRect();
        else if (code == 1)
            t = box->GetTypeNameRect();
    } else if (auto* bracket = qobject_cast<CLDBracket*>(e)) {
        t = QRectF();
        if (side == 1 && bracket->GetInPin())
            t = bracket->GetInPin()->m_rcOperand;
        else if (side == 2 && bracket->GetOutPin(pin))
            t = bracket->GetOutPin(pin)->m_rcOperand;
    } else if (auto* network = qobject_cast<CLDNetwork*>(e)) {
        if (code == 9)
            t = network->GetLabelRect();
        else if (code == 6)
            t = network->GetCommentRect();
    }
    const int x1 = int(t.left()), y1 = int(t.top()), x2 = int(t.right()), y2 = int(t.bottom());
    const QRectF a = CAppGlobalFunc::AdjustRectSize(viewportRect, QPoint(h, v), false);
    // Edges count as inside. Testing the top left and bottom right corners is enough, because the
    // rectangles are parallel to the axes.
    auto inside = [&a](int x, int y) { return x >= a.left() && x <= a.right() && y >= a.top() && y <= a.bottom(); };
    if (!(inside(x1, y1) && inside(x2, y2))) {
        const int cx = x1 + (x2 - x1) / 2;
        const int cy = y1 + (y2 - y1) / 2;
        const int hw = int(viewportRect.width() / 2.0);
        const int hh = int(viewportRect.height() / 2.0);
        const int right = int(a.right());
        const int bottom = int(a.bottom());
        const QSize page = m_pPOU->GetViewSize();
        // The difference between the target's centre and the middle of the view is added to the
        // scroll value, limited by the page. With h = 200, a right edge of 1000 and half a width
        // of 400 the middle is 600. A centre at 900 on a page 1200 wide moves by min(200, 300), so
        // to 400; a centre at 300 would give -100 and stops at 0.
        int c = right - hw;
        const int newH = cx < c ? qMax(0, h - (c - cx)) : h + qMin(page.width() - right, cx - c);
        c = bottom - hh;
        const int newV = cy < c ? qMax(0, v - (c - cy)) : v + qMin(page.height() - bottom, cy - c);
        horizontalScrollBar()->setValue(newH);
        verticalScrollBar()->setValue(newV);
        // The new scroll position shows other networks, so they are registered here and the next
        // refresh need not be asked to collect.
        if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine()) {
            m_pScene->Shape();
            registerVisible(m_pPOU, visibleRect());
        }
    }
    e->LocateTextRange(position, this);
    invalidateScene(QRectF(), QGraphicsScene::AllLayers);
    m_pScene->invalidate(m_pScene->sceneRect(), QGraphicsScene::AllLayers);
}

// Without a POU or a root the argument is left untouched, so the caller must give it a sensible
// value beforehand.
void CLDView::GetMaxRect(QRectF& rect) const
{
    if (m_pPOU && m_pPOU->Root())
        rect = m_pPOU->Root()->GetRect();
}

void CLDView::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_pScene)
        m_pScene->ClearDropMark();
    if (!m_pPOU || !m_pPOU->Root())
        return;
    // Children are held as ids, and an id without an element is skipped. The state and side of
    // each network are cleared first, then the recursive call carries -1 down to the elements
    // inside it.
    for (int id : m_pPOU->Root()->Children())
        if (CLDElement* network = m_pPOU->GetElement(id)) {
            network->SetDropState(0);
            network->SetDropSide(0);
            network->SetDropSideRecursive(-1);
        }
    viewport()->update();
}

// --- tooltips ---------------------------------------------------------------------

void CLDView::mouseMoveEvent(QMouseEvent* event)
{
    // Qt can deliver a move event with an unchanged position; such an event must not hide a tip
    // that is showing. An empty text is Qt's way of hiding it.
    if (event->globalPos() != m_lastPointer) {
        QToolTip::showText(event->globalPos(), QString());
        m_lastPointer = event->globalPos();
        if (m_tipTimer.isActive() && m_tipTimer.timerId() == m_nTipTimerId)
            m_tipTimer.stop();
    }
    const QRect r = viewport()->rect();
    // QRect::right() and bottom() lie one short of the size, hence the added 1: in a viewport 800
    // wide, 800 still counts as inside.
    if (event->pos().x() >= r.left() && event->pos().x() <= r.right() + 1 && event->pos().y() >= r.top() &&
        event->pos().y() <= r.bottom() + 1) {
        // Starting a running timer restarts it, so the tip comes one second after the last move,
        // not one second after the first.
        m_tipTimer.start(1000);
        m_nTipTimerId = m_tipTimer.timerId();
    } else {
        QToolTip::showText(m_lastPointer, QString());
        m_tipTimer.stop();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CLDView::leaveEvent(QEvent* event)
{
    QToolTip::showText(m_lastPointer, QString());
    m_tipTimer.stop();
    QWidget::leaveEvent(event);
}

void CLDView::doTimerEvent()
{
    // A QTimer that is not running reports the id -1. If no id was remembered either, there is no
    // tip to show.
    if (m_tipTimer.timerId() < 0 && m_nTipTimerId < 0)
        return;
    if (!m_pPOU)
        return;
    ShowContentForTip();
    // Stopping the timer limits it to one tip for each rest of the pointer; the next move starts
    // it again.
    m_tipTimer.stop();
}

void CLDView::ShowContentForTip()
{
    // The point (0, 0) is treated as no pointer position recorded yet.
    if (m_lastPointer == QPoint(0, 0) || !m_pPOU)
        return;
    const QPoint tipAt = m_lastPointer - QPoint(0, 5);
    // The element rectangles are in page coordinates, so the scroll position is added to the point
    // within the view.
    const QPoint scenePoint = mapFromGlobal(m_lastPointer) + ScrollPosition();
    const QString s = GetClickStringForTip(scenePoint);
    QString tip;
    if (!s.isEmpty() && m_pPOU->GetToolTipShowType(s, tip) && !tip.isEmpty()) {
        CAppGlobalFunc::ElidedToolTipText(tip);
        QToolTip::showText(tipAt, tip, this);
        return;
    }
    QToolTip::showText(tipAt, QString());
}

namespace {

// All four edges count as inside, so even a rectangle without size matches a point on its corner.
bool inRect(const QRectF& r, const QPoint& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

}  // namespace

// The elements are searched in list order and the first rectangle hit decides, even if its text is
// empty. Detached elements and hidden pins are passed over, as they are no part of the visible
// diagram.
QString CLDView::GetClickStringForTip(const QPoint& p) const
{
    if (!m_pPOU)
        return QString();
    for (CLDElement* e : m_pPOU->Elements()) {
        if (e->IsDetached())
            continue;
        const int kind = e->GetKind();
        if (kind == 5 || kind == 6) {
            if (inRect(e->GetTextRect(), p))
                return e->GetText();
        } else if (auto* box = qobject_cast<CLDBox*>(e)) {
            if (box->GetBoxType() == 1 && inRect(box->GetTextRect(), p))
                return box->GetInstanceName();
            for (CLDInPin* pin : box->InPins())
                if (pin->m_bShown && (inRect(pin->m_rcOperand, p) || inRect(pin->m_rcName, p)))
                    return pin->GetText();
            for (CLDOutPin* pin : box->OutPins())
                if (pin->m_bShown && (inRect(pin->m_rcOperand, p) || inRect(pin->m_rcName, p)))
                    return pin->GetText();
        } else if (auto* bracket = qobject_cast<CLDBracket*>(e)) {
            CLDInPin* in = bracket->GetInPin();
            // An input that is fed by a linked element shows no text of its own; that element
            // answers for itself in the outer loop.
            if (in && in->GetLinkElementID() == -1 && inRect(in->m_rcOperand, p))
                return in->GetText();
            for (CLDOutPin* pin : bracket->OutPins())
                if (inRect(pin->m_rcOperand, p))
                    return pin->GetText();
        }
    }
    return QString();
}

// --- zoom and rename ------------------------------------------------------------

void CLDPOU::LDViewZoom()
{
    LDViewZoom(CGlobalFunc::GetZoomRatio());
}

void CLDPOU::LDViewZoom(float ratio)
{
    // An open edit is committed before the font changes, so that what it
    // wrote is laid out at the new size with everything else.
    UpdateEditAndDestroy(false);
    // A ratio of zero or less falls back to 1.0. The font is scaled even when the POU has no view;
    // the steps after it need one.
    ApplyLDFontZoom(ratio > 0 ? ratio : 1.0f);
    CLDView* view = GetView();
    if (!view)
        return;
    // A popup of the in-place editor asked for the keyboard to come back to
    // the diagram: the zoom gives it to the view.
    if (CLDScene* scene = view->getScene(); scene && scene->m_bFocusRequest) {
        view->setFocus(Qt::OtherFocusReason);
        scene->m_bFocusRequest = false;
    }
    view->OnUpdateViewZoom();
    // Another zoom shows other networks, though the scroll position may
    // stay: the next online refresh registers what is visible then.
    SetRecollectOnlineVars(true);
}

void CLDPOU::OnUpdateLDMenuEditState(int id, QAction* action)
{
    if (action && m_pView)
        m_pView->OnUpdateMenuEdit(id, action);
}

void CLDPOU::OnUpdateLDToorbarState(int id, QAction* action)
{
    if (!action || !m_pView)
        return;
    // The id 81200 has its own handler; every other id is treated as an insert button.
    if (id == 81200)
        m_pView->OnUpdateToorbarAdvance(id, action);
    else
        m_pView->OnUpdateToorbarInsert(id, action);
}

// A new name can be wider or narrower than the old one, so the scene is laid out again before it
// is repainted. A POU without a scene needs neither.
void CLDPOU::ReshapeAfterRename()
{
    if (CLDScene* scene = GetLDScene()) {
        scene->Shape();
        scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers);
    }
}
