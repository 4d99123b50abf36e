// The chart's scene: mouse presses to the POU, the editing verbs as slots.
#include <sfc/CSFCScene.h>

#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>

#include <iec/CIECGlobal.h>
#include <projdata/CAppGlobalFunc.h>

#include <QGraphicsSceneMouseEvent>

// Keeps the chart's scene between the user and the POU: presses and slots arrive here, are
// checked, go on to the POU and end in a full repaint in most cases. The insert and extras slots
// share one path through guarded(), while undo, cut and paste first ask the POU whether text is
// being edited and pick the text or the chart variant. The input-assist slots write straight into
// the POU's edit control. The POU pointer is borrowed and can be cleared by DetachPOU() while the
// scene lives on, so slots test it before use.
CSFCScene::CSFCScene(CSFCPOU* pou, QObject* parent) : QGraphicsScene(parent), m_pPOU(pou)
{
    setSceneRect(0, 0, 1000.0, 300.0);
}

// QGraphicsScene deletes the items it still holds when it is destroyed, so they must be taken out
// here, before the base destructor runs.
CSFCScene::~CSFCScene()
{
    // The root flow belongs to the POU.
    CIECGlobal::removeAllItemsFromScene(this);
    m_pPOU = nullptr;
}

// Lets the scene outlive its POU: the items leave first, then the pointer is cleared, and later
// slots or mouse events find null and do nothing to the POU.
void CSFCScene::DetachPOU()
{
    CIECGlobal::removeAllItemsFromScene(this);
    m_pPOU = nullptr;
}

// Gate for slots that change the chart: a POU must be attached, the online idle flag set, and the
// POU's access value exactly 0. The pointer is tested first because the last term dereferences it.
bool CSFCScene::guard() const
{
    return m_pPOU && CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU->GetPOUReadOnlyOrRW() == 0;
}

void CSFCScene::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void CSFCScene::repaint()
{
    // A null rectangle means the whole scene, and AllLayers also drops a cached background, so
    // nothing stale is drawn.
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// Common path of the insert and extras slots, which hand in the POU method to run. Focus is taken
// before the check, so a refused verb still moves the keyboard focus to the scene.
void CSFCScene::guarded(void (CSFCPOU::*verb)())
{
    takeFocus();
    if (!guard())
        return;
    (m_pPOU->*verb)();
    repaint();
}

void CSFCScene::OnInsertPreviousStep() { guarded(&CSFCPOU::OnInsertPreviousStep); }
void CSFCScene::OnInsertNextStep() { guarded(&CSFCPOU::OnInsertNextStep); }
void CSFCScene::OnInsertRightAlterNative() { guarded(&CSFCPOU::OnInsertRightAlterNative); }
void CSFCScene::OnInsertLeftAlterNative() { guarded(&CSFCPOU::OnInsertLeftAlterNative); }
void CSFCScene::OnInsertRightParallel() { guarded(&CSFCPOU::OnInsertRightParallel); }
void CSFCScene::OnInsertLeftParallel() { guarded(&CSFCPOU::OnInsertLeftParallel); }
void CSFCScene::OnInsertTransJump() { guarded(&CSFCPOU::OnInsertTransJump); }
void CSFCScene::OnInsertEntryAction() { guarded(&CSFCPOU::OnInsertEntryAction); }
void CSFCScene::OnInsertExitAction() { guarded(&CSFCPOU::OnInsertExitAction); }
void CSFCScene::OnInsertSFCJump() { guarded(&CSFCPOU::OnInsertSFCJump); }
void CSFCScene::OnExtrasPasteRight() { guarded(&CSFCPOU::OnExtrasPasteRight); }
void CSFCScene::OnExtrasPasteAfter() { guarded(&CSFCPOU::OnExtrasPasteAfter); }
void CSFCScene::OnExtrasAddLabel() { guarded(&CSFCPOU::OnExtrasAddLabel); }
void CSFCScene::OnExtrasAddActionOrTrans() { guarded(&CSFCPOU::OnExtrasAddActionOrTrans); }
void CSFCScene::OnExtrasAssociateAction() { guarded(&CSFCPOU::OnExtrasAssociateAction); }
void CSFCScene::OnExtrasClearActionOrTrans() { guarded(&CSFCPOU::OnExtrasClearActionOrTrans); }

// The dialogs open online too: they show, and only change when allowed.
void CSFCScene::OnExtrasStepOption()
{
    takeFocus();
    if (!m_pPOU)
        return;
    m_pPOU->OnExtrasStepOption();
    repaint();
}

void CSFCScene::OnExtrasTimeOverview()
{
    takeFocus();
    if (!m_pPOU)
        return;
    m_pPOU->OnExtrasTimeOverview();
    repaint();
}

void CSFCScene::OnExtrasOption()
{
    takeFocus();
    if (!m_pPOU)
        return;
    m_pPOU->OnExtrasOption();
    repaint();
}

void CSFCScene::OnEditUndo()
{
    if (!guard())
        return;
    // In edit state the verb belongs to the text being typed, otherwise to the chart's command
    // list. Cut, paste and delete split the same way.
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditUndo();
    else
        m_pPOU->Undo();
    repaint();
}

void CSFCScene::OnEditRedo()
{
    takeFocus();
    if (!guard())
        return;
    // Redo exists for the chart only. In edit state nothing is redone and the call just repaints.
    if (!m_pPOU->GetEditState())
        m_pPOU->Redo();
    repaint();
}

void CSFCScene::OnEditCut()
{
    if (!guard())
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditCut();
    else
        m_pPOU->OnEditCut();
    repaint();
}

// Needs a POU but not guard(), so copying also works online and on a read-only POU.
void CSFCScene::OnEditCopy()
{
    if (!m_pPOU)
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditCopy();
    else
        m_pPOU->OnEditCopy();
    repaint();
}

void CSFCScene::OnEditPaste()
{
    if (!guard())
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditPaste();
    else
        m_pPOU->OnEditPaste();
}

void CSFCScene::OnEditDel()
{
    if (!guard())
        return;
    if (m_pPOU->GetEditState())
        m_pPOU->OnlyEditDel();
    else
        m_pPOU->OnEditDel();
    repaint();
}

void CSFCScene::OnShowHideLocalView()
{
    if (m_pPOU)
        repaint();
}

void CSFCScene::OnMenuLookForReference()
{
    takeFocus();
    if (!m_pPOU)
        return;
    // Nothing is changed here: the variable and POU names go out as a signal, and whoever is
    // connected does the jump. That is why guard() is not asked.
    emit sendVarJump(m_pPOU->getSfcPouJumpVarName(), m_pPOU->GetPOUName());
    repaint();
}

void CSFCScene::OnVarProperty()
{
    if (!m_pPOU)
        return;
    m_pPOU->OnF2Help();
    repaint();
}

void CSFCScene::OnHelpManager()
{
    if (guard())
        m_pPOU->OnHelpManager();
}

// Inserts the chosen member into the open edit control and returns 0 whether or not there was one.
int CSFCScene::OnSelItemOnInputAssist(QString strMember)
{
    CSFCModifyTextEdit* edit = m_pPOU ? m_pPOU->GetEditCtrl() : nullptr;
    if (!edit)
        return 0;
    // The member goes where the "." opened the list, not at the cursor.
    const QString text = edit->toPlainText();
    // The stored position can lie beyond text that has since become shorter, so it is bounded.
    // With text "a.b", position 2 and member "X", the parts "a." and "b" give "a.Xb".
    const int k = qBound(0, m_pPOU->GetMemberListPos(), text.size());
    edit->setPlainText(text.left(k) + strMember + text.right(text.size() - k));
    edit->setFocus(Qt::OtherFocusReason);
    // setPlainText() puts the cursor back at the start, so it has to be moved afterwards for
    // typing to go on at the end.
    edit->moveCursor(QTextCursor::End, QTextCursor::MoveAnchor);
    return 0;
}

// Unlike the member insert, this appends at the end of the text wherever the cursor stands.
int CSFCScene::OnCharOfInputAssist(QString strChar)
{
    CSFCModifyTextEdit* edit = m_pPOU ? m_pPOU->GetEditCtrl() : nullptr;
    if (!edit)
        return 0;
    edit->setPlainText(edit->toPlainText() + strChar);
    edit->setFocus(Qt::OtherFocusReason);
    edit->moveCursor(QTextCursor::End, QTextCursor::MoveAnchor);
    return 0;
}

void CSFCScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint p = event->scenePos().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressed = true;
        takeFocus();
        if (m_pPOU) {
            m_pPOU->OnLButtonDown(p);
            // Must follow OnLButtonDown(): the enable rules read the selection from the POU, and
            // the keys should match what this press has just picked.
            if (CSFCView* view = m_pPOU->GetView())
                view->RefreshOfflineShortcut();
        }
    } else if (event->button() == Qt::RightButton) {
        if (m_bLeftPressed)
            QGraphicsScene::mouseReleaseEvent(event);
        // The right button goes to the same POU handler, so the selection flags read when the
        // context menu is chosen already reflect the position pressed.
        if (m_pPOU)
            m_pPOU->OnLButtonDown(p);
    }
    repaint();
    QGraphicsScene::mousePressEvent(event);
}

void CSFCScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint p = event->scenePos().toPoint();
    if (m_pPOU)
        m_pPOU->OnLButtonDblClk(p);
    QGraphicsScene::mouseDoubleClickEvent(event);
}
