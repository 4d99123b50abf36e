// The chart's scene: events and verbs handed to the POU.
#include <cfc/CCFCScene.h>

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCPOU.h>
#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElement.h>
#include <cfc/CModifyTextEdit.h>

#include <common/UiHost.h>
#include <iec/CIECGlobal.h>
#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>


// Turns mouse, drag and command events into calls on the CCFCPOU, which holds the chart's elements
// and its edit and insert state. Where a text edit may be open, the edit slots ask GetEditState
// first and send the command either to the text or to the chart. Between a left press and its
// release a timer hands the POU the current cursor point every 500 ms, so a gesture goes on while
// the mouse stands still. The POU pointer may be null and is tested before use. Slots that change
// how the chart is drawn end in invalidateAll.
CCFCScene::CCFCScene(CCFCPOU* pou, QObject* parent)
    : QGraphicsScene(parent)
    , m_pPOU(pou)
{
    setSceneRect(0, 0, 1000, 300);
    connect(&m_timer, &QTimer::timeout, this, &CCFCScene::doTimerEvent);
    m_timer.setInterval(500);
}

// The QGraphicsScene destructor deletes the items still in the scene, so they have to be out
// before this body ends.
CCFCScene::~CCFCScene()
{
    // The POU owns its elements and lines: take them out, never delete them.
    CIECGlobal::removeAllItemsFromScene(this);
    m_pPOU = nullptr;
}

void CCFCScene::invalidateAll()
{
    // A null rectangle stands for the whole scene. AllLayers also drops a cached background and
    // foreground, which a plain update() would leave as they were.
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// Reads the cursor itself rather than an event, so the timer and the insert slots can use it too.
// The point goes from screen to viewport to scene, and the casts cut the fraction: 12.7 becomes
// 12. Without a view the result is (0, 0), which a caller can't tell from a real point there.
QPoint CCFCScene::CursorScenePoint() const
{
    if (!m_pPOU || !m_pPOU->GetView())
        return QPoint();
    CCFCView* view = m_pPOU->GetView();
    const QPointF p = view->mapToScene(view->viewport()->mapFromGlobal(vp::ui::cursorPos()));
    return QPoint(int(p.x()), int(p.y()));
}

void CCFCScene::prepareAtCursor()
{
    if (m_pPOU)
        m_pPOU->PrepareElementGraphToInsert(CursorScenePoint());
}

// The name serves twice, as the scene's slot and as the POU method it calls, so both must be
// spelled alike. The POU method runs first; only then is the cursor point handed over for the
// element it has set up.
#define CFC_INSERT_SLOT(name)                                                                                          \
    void CCFCScene::name()                                                                                             \
    {                                                                                                                  \
        if (!m_pPOU)                                                                                                   \
            return;                                                                                                    \
        m_pPOU->name();                                                                                                \
        prepareAtCursor();                                                                                             \
    }
CFC_INSERT_SLOT(OnInsertInput)
CFC_INSERT_SLOT(OnInsertOutput)
CFC_INSERT_SLOT(OnInsertBox)
CFC_INSERT_SLOT(OnInsertLabel)
CFC_INSERT_SLOT(OnInsertJump)
CFC_INSERT_SLOT(OnInsertReturn)
CFC_INSERT_SLOT(OnInsertComment)
#undef CFC_INSERT_SLOT

void CCFCScene::OnAddInputPin()
{
    if (m_pPOU)
        m_pPOU->OnAddInputPin();
}

void CCFCScene::OnSetPinNot()
{
    if (m_pPOU)
        m_pPOU->OnSetPinNot();
}

void CCFCScene::OnSetOutput()
{
    if (m_pPOU)
        m_pPOU->OnSetOutput();
}

void CCFCScene::OnSetEno()
{
    if (m_pPOU)
        m_pPOU->OnSetEno();
}

void CCFCScene::OnEditUndo()
{
    if (!m_pPOU)
        return;
    // An open text edit keeps its own undo: the editor records none.
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditUndo();
    else
        m_pPOU->Undo();
}

void CCFCScene::OnEditRedo()
{
    // Redo has no text counterpart here: while a text edit is open the command is dropped, so the
    // chart's redo list isn't run under an open editor.
    if (m_pPOU && !m_pPOU->GetEditState())
        m_pPOU->Redo();
}

void CCFCScene::OnEditDel()
{
    if (!m_pPOU)
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditDel();
    else
        m_pPOU->Delete();
}

void CCFCScene::OnShowOrHideExecutionOrder()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetShowOrder(!m_pPOU->GetShowOrder());
    invalidateAll();
}

void CCFCScene::OnHeadOrder()
{
    if (!m_pPOU)
        return;
    m_pPOU->OnHeadOrder();
    invalidateAll();
}

void CCFCScene::OnTailOrder()
{
    if (m_pPOU)
        m_pPOU->OnTailOrder();
}

void CCFCScene::OnForwardOrder()
{
    if (m_pPOU)
        m_pPOU->OnForwardOrder();
}

void CCFCScene::OnBackwardOrder()
{
    if (m_pPOU)
        m_pPOU->OnBackwardOrder();
}

void CCFCScene::OnDataflowOrder()
{
    if (m_pPOU)
        m_pPOU->OnDataflowOrder();
}

void CCFCScene::OnEditCut()
{
    if (!m_pPOU)
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditCut();
    else
        m_pPOU->OnEditCut();
}

void CCFCScene::OnEditCopy()
{
    if (!m_pPOU)
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditCopy();
    else
        m_pPOU->OnEditCopy();
}

void CCFCScene::OnEditPaste()
{
    if (!m_pPOU)
        return;
    if (!m_pPOU->GetEditState()) {
        m_pPOU->OnEditPaste();
        return;
    }
    // Copied elements never go into a text.
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    // The test uses the POU's own clipboard format. Plain text from elsewhere lacks that format
    // and goes on to the text edit.
    if (data && data->hasFormat(m_pPOU->GetCFCClipBoard()))
        return;
    m_pPOU->OnlyEditPaste();
}

void CCFCScene::OnShowGrid()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetShowGrid(!m_pPOU->GetShowGrid());
    invalidateAll();
}

void CCFCScene::OnSetEnoDefault()
{
    if (!m_pPOU)
        return;
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    // The new flag is the opposite of the stored option, not of the POU's present value. Option on
    // gives false; option off, or no options object, gives true. OnSetHitCheck works the same way.
    m_pPOU->SetShowENODefault(!(options && options->GetCFCChencENO()));
    invalidateAll();
}

void CCFCScene::OnSetHitCheck()
{
    if (!m_pPOU)
        return;
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    m_pPOU->SetHitCheck(!(options && options->GetCFCHitCheck()));
    invalidateAll();
}

void CCFCScene::OnSetPinAttrib()
{
    if (!m_pPOU)
        return;
    m_pPOU->OnSetPinAttrib();
    m_pPOU->SetOffLineShape();
}

void CCFCScene::OnF1()
{
    if (m_pPOU)
        m_pPOU->OnF1();
}

void CCFCScene::OnF2()
{
    if (m_pPOU)
        m_pPOU->OnF2();
}

void CCFCScene::OnSHIFTF2()
{
    if (m_pPOU)
        m_pPOU->OnSHIFTF2();
}
void CCFCScene::OnBoxView()
{
    if (m_pPOU)
        m_pPOU->OnBoxView();
}
void CCFCScene::VarProperty()
{
    if (m_pPOU)
        m_pPOU->OnSHIFTF2();
}

void CCFCScene::OnVarJump()
{
    if (!m_pPOU)
        return;
    CCFCElement* e = m_pPOU->GetSingleSelectElement();
    if (!e)
        return;
    // A box is looked up by its instance name, other elements by their text. With no single
    // selected element the slot has returned already and no signal is sent.
    QString text = e->GetElementText();
    if (auto* box = qobject_cast<CCFCBox*>(e))
        text = box->GetInstanceName();
    emit sendVarJump(m_pPOU->GetJumpVarName(text), m_pPOU->GetPOUName());
}

void CCFCScene::OnAlignLeft()
{
    if (m_pPOU)
        m_pPOU->AlignElement(0);
}

void CCFCScene::OnAlignRight()
{
    if (m_pPOU)
        m_pPOU->AlignElement(1);
}

void CCFCScene::OnAlignTop()
{
    if (m_pPOU)
        m_pPOU->AlignElement(2);
}

void CCFCScene::OnSelectAll()
{
    // Selecting needs the idle flag even though it changes no element; keyPressEvent in the view
    // makes the same test before it calls this slot.
    if (!m_pPOU || !CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditAllSelected();
    else
        m_pPOU->SetAllElementSelected();
    invalidateAll();
}

namespace {

// Shared last step of the three assist slots. Setting the text puts the cursor back at the start,
// so it is moved to the end, and the focus returns to the edit so that typing can go on.
void finishAssist(CModifyTextEdit* edit)
{
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// Inserts the chosen name at the position the POU remembers and returns 0 whether or not an edit
// was open.
int CCFCScene::OnSelItemOnInputAssist(QString strMember)
{
    CModifyTextEdit* edit = m_pPOU ? m_pPOU->GetEditCtrl() : nullptr;
    if (!edit)
        return 0;
    const QString t = edit->toPlainText();
    // The position may no longer fit the text, so it is clamped to 0..size. With "ab+cd", position
    // 3 and "xy" the text becomes "ab+xycd"; position 9 would append and -1 would put the name in
    // front. The cursor then goes to the end of the whole text, not behind the inserted name.
    const int k = qBound(0, m_pPOU->GetInputAssistPos(), t.size());
    edit->setPlainText(t.left(k) + strMember + t.right(t.size() - k));
    finishAssist(edit);
    return 0;
}

int CCFCScene::OnCharOfInputAssist(QString strChar)
{
    CModifyTextEdit* edit = m_pPOU ? m_pPOU->GetEditCtrl() : nullptr;
    if (!edit)
        return 0;
    // The character is added at the end of the text; neither the cursor nor the remembered assist
    // position counts here.
    edit->setPlainText(edit->toPlainText() + strChar);
    finishAssist(edit);
    return 0;
}

void CCFCScene::OnBoxNameAutoComplete(QString strContent)
{
    CModifyTextEdit* edit = m_pPOU ? m_pPOU->GetEditCtrl() : nullptr;
    if (!edit)
        return;
    edit->setText(strContent);
    // Hidden after setText, because that call emits textChanged: a completion list opened in
    // answer to the signal is closed as well.
    edit->HideCompletion();
    finishAssist(edit);
}

void CCFCScene::OnStopCFCEditState()
{
    if (m_pPOU)
        m_pPOU->DoStopCFCEditState();
}

void CCFCScene::OnViewSetFocus()
{
    if (!m_pPOU || !m_pPOU->GetView())
        return;
    CCFCView* view = m_pPOU->GetView();
    // The focus is taken only when the editor window reports its view as active, so a chart in the
    // background doesn't pull the keyboard away from another one.
    if (view->GetEditorWin() && view->GetEditorWin()->IsViewActived())
        view->setFocus(Qt::ActiveWindowFocusReason);
}

void CCFCScene::doTimerEvent()
{
    if (!m_pPOU || !m_pPOU->GetView())
        return;
    // Acts as a mouse move without an event. The timer runs only between a left press and the left
    // release.
    m_pPOU->OnMouseMove(CursorScenePoint());
    invalidateAll();
}

void CCFCScene::OnInsertDragPou(const QString& name)
{
    setFocus(Qt::OtherFocusReason);
    if (m_pPOU)
        m_pPOU->InsertDragPou(name);
}

void CCFCScene::ResetCFCSceneSize()
{
    if (!m_pPOU)
        return;
    // The page size is the starting point, and the loop below makes room for elements that reach
    // past it.
    m_pPOU->AdjustCFCViewToPage(m_pPOU->GetPaperType());
    int w = m_pPOU->GetViewWidth();
    int h = m_pPOU->GetViewHeight();
    const int g = m_pPOU->GetGridWidth();
    for (CCFCElement* e : m_pPOU->Elements()) {
        const QRectF b = e->GetBoundingRect();
        if (int(b.x() + b.width()) >= w)
            w = int(e->GetPosition().x() + b.width() + g);
        // The test is >=, so an element ending exactly on the border also gets one grid of margin.
        // With h 300 and a grid of 10, a bottom edge at 300 gives 310 and one at 320 gives 330.
        if (int(b.y() + b.height()) >= h)
            h = int(b.y() + b.height() + g);
    }
    m_pPOU->SetViewWidth(w);
    m_pPOU->SetViewHeight(h);
    setSceneRect(0, 0, w, h);
}

void CCFCScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_pPOU) {
        const QPoint p = event->scenePos().toPoint();
        if (event->button() == Qt::LeftButton) {
            m_bMouseDown = true;
            m_timer.start();
            setFocus(Qt::OtherFocusReason);
            // The press is followed at once by a move to the same point, so the POU has a current
            // position before the mouse really moves. The offline shortcuts are refreshed after
            // both, when the selection has settled.
            m_pPOU->OnLButtonDown(p);
            m_pPOU->OnMouseMove(p);
            if (m_pPOU->GetView())
                m_pPOU->GetView()->RefreshOfflineShortcut();
        } else if (event->button() == Qt::RightButton) {
            if (m_bMouseDown)
                QGraphicsScene::mouseReleaseEvent(event);
            m_pPOU->OnRButtonDown(p);
            m_pPOU->DoStopCFCEditState();
        }
    }
    invalidateAll();
    QGraphicsScene::mousePressEvent(event);
}

void CCFCScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_pPOU)
        return;
    // Qt's own item dragging and rubber band never run: the gestures are
    // the POU's.
    CCFCView* view = m_pPOU->GetView();
    if (view)
        view->setInteractive(false);
    m_pPOU->OnMouseMove(event->scenePos().toPoint());
    invalidateAll();
    if (view)
        view->setInteractive(true);
}

void CCFCScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pPOU) {
        // The POU finishes its gesture before Qt sees the release. The flag and the timer are
        // cleared last, for this button only; letting go of another button leaves a running left
        // gesture alone.
        m_pPOU->OnLButtonUp(event->scenePos().toPoint());
        invalidateAll();
        QGraphicsScene::mouseReleaseEvent(event);
        m_bMouseDown = false;
        m_timer.stop();
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void CCFCScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_pPOU)
        m_pPOU->OnLButtonDblClk(event->scenePos().toPoint());
    QGraphicsScene::mouseDoubleClickEvent(event);
}

void CCFCScene::focusOutEvent(QFocusEvent*)
{
    if (!m_pPOU)
        return;
    // An insertion still waiting for its click is given up when the scene loses the focus, so a
    // later click in the chart doesn't place an element unexpectedly.
    if (m_pPOU->GetInsertModel() != 0)
        m_pPOU->SetInsertModel(0);
    if (m_pPOU->GetCFCElementPrepareToInsert())
        m_pPOU->CancelInsertMode();
    invalidateAll();
}

void CCFCScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!CIECGlobal::HasDraggedBlockName(event->mimeData())) {
        event->ignore();
        return;
    }
    QGraphicsScene::dragEnterEvent(event);
    // Accepted after the base call, so that this answer is the one that stands.
    event->acceptProposedAction();
}

void CCFCScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // The base class isn't called: it would offer the move to the items under the cursor and could
    // turn down a drop on empty chart area.
    if (CIECGlobal::HasDraggedBlockName(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCFCScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!CIECGlobal::HasDraggedBlockName(data)) {
        event->ignore();
        return;
    }
    QGraphicsScene::dropEvent(event);
    event->acceptProposedAction();
    // The block name is read from the mime data again, since the earlier test only told that there
    // is one.
    if (m_pPOU)
        OnInsertDragPou(CIECGlobal::DraggedBlockName(data));
}
