// The in-place editor's input: keys, mouse, focus and the two popups.

#include <ladder/CLabelEdit.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CInputAssistant.h>

#include <QApplication>
#include <QDebug>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>

// Looked up again at every call, since the answer depends on the parent widgets and on the scene's
// state. Without a view, a POU or a scene the answer is no.
bool CLabelEdit::inputAllowed() const
{
    CLDView* view = ldView();
    CLDPOU* pou = view ? view->GetPOU() : nullptr;
    CLDScene* scene = ldScene();
    return pou && scene && scene->CanModify();
}

// Presses inside the editor stay in it: passed on, they would reach the
// scene, which commits the edit and opens another.
void CLabelEdit::mousePressEvent(QMouseEvent* event)
{
    if (inputAllowed()) {
        // Marks a press in progress; focusOutEvent uses it up to let one focus loss pass without a
        // commit.
        m_bMouse = true;
        QTextEdit::mousePressEvent(event);
    }
    event->accept();
}

void CLabelEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A right-button release leaves the flag set, so that the focus loss that follows, as when a
    // menu opens, does not end the edit.
    if (event->button() != Qt::RightButton)
        m_bMouse = false;
    QTextEdit::mouseReleaseEvent(event);
    event->accept();
}

void CLabelEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (inputAllowed())
        QTextEdit::mouseDoubleClickEvent(event);
}

void CLabelEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (inputAllowed())
        QTextEdit::mouseMoveEvent(event);
}

void CLabelEdit::wheelEvent(QWheelEvent* event)
{
    if (m_pComplete && m_pComplete->isVisible())
        m_pComplete->wheelEvent(event);
    else
        QTextEdit::wheelEvent(event);
}

void CLabelEdit::openMemberList(int pos)
{
    CLDScene* scene = ldScene();
    CLDView* view = ldView();
    if (!scene || !view || !m_pAssistant)
        return;
    tagInputInfo info;
    // Only the text before the position is offered for lookup: "ab.cd" with position 3 gives
    // "ab.".
    info.text = toPlainText().left(pos);
    const QRect cursor = cursorRect();
    const QPoint at = mapTo(view->window(), cursor.bottomLeft());
    info.x = at.x();
    info.y = at.y();
    info.view = view;
    // While the assistant opens, a focus loss must not commit the half-typed name. With the flag
    // down focusOutEvent only keeps the raw text; the flag is raised again on the way out, whether
    // or not a list came up.
    scene->m_bCommitOnFocusLoss = false;
    scene->m_strRawText = toPlainText();
    if (m_pAssistant->InputAssistant(view->GetPOU(), &info)) {
        scene->m_nMemberPos = pos;
        scene->m_bFocusRequest = true;
        // With this flag down, later focus losses are ignored until focusInEvent sets it again.
        m_bFocusIn = false;
    }
    scene->m_bCommitOnFocusLoss = true;
}

void CLabelEdit::keyPressEvent(QKeyEvent* event)
{
    // Until the first key arrives OnTextChang does nothing, so text put in by the program opens no
    // completion list.
    m_bKey = true;
    if (!inputAllowed())
        return;
    CLDScene* scene = ldScene();
    const int key = event->key();
    if (key == Qt::Key_F2 && event->modifiers() == Qt::ShiftModifier) {
        QTextEdit::keyPressEvent(event);
        if (m_assistList.isVisible())
            m_assistList.close();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // While the completion list is visible, Return belongs to it and picks from the list; only
        // without it does the key commit the edit.
        if (m_pComplete && m_pComplete->isVisible()) {
            m_pComplete->keyPressEvent(event);
            return;
        }
        scene->Enter(QPoint(0, 0), false);
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_pComplete && m_pComplete->isVisible()) {
        m_pComplete->keyPressEvent(event);
        return;
    }
    // The base class goes first, so that the period is already in the text and the caret stands
    // behind it: typing "." after "ab" gives position 3. The member position is cleared before
    // openMemberList can set a new one.
    QTextEdit::keyPressEvent(event);
    scene->m_nMemberPos = 0;
    const int pos = textCursor().selectionStart();
    if (scene->m_bTextPress && !toPlainText().isEmpty() && key == Qt::Key_Period)
        openMemberList(pos);
}

// Tab is swallowed here: it neither enters a tab character nor moves the focus. A period committed
// by an input method does not come as a key press, so it is caught here and led to the same member
// list.
bool CLabelEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab)
        return true;
    if (e->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(e);
        CLDScene* scene = ldScene();
        if (im->commitString() == QLatin1String(".") && scene && scene->m_bTextPress && inputAllowed()) {
            scene->m_nMemberPos = 0;
            // The period goes to the end of the text, wherever the caret was, which is why the
            // text's length serves as the position.
            setPlainText(toPlainText() + QLatin1Char('.'));
            moveCursor(QTextCursor::End);
            openMemberList(toPlainText().size());
            return true;
        }
    }
    return QTextEdit::event(e);
}

void CLabelEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    m_bFocusIn = true;
}

// Decides whether a focus loss ends the edit. The exceptions come first: a popup while the main
// window is inactive, a mouse press in progress, an editor that has already given up its focus
// state, and the completion list taking the focus. After these the edit is either committed or
// kept as raw text for the scene.
void CLabelEdit::focusOutEvent(QFocusEvent* event)
{
    if (!CAppGlobalFunc::GetMainWin()) {
        event->ignore();
        qDebug() << "pMainWin is nullptr !";
        return;
    }
    if (event->reason() == Qt::PopupFocusReason && !CAppGlobalFunc::GetMainWin()->isActiveWindow()) {
        event->ignore();
        return;
    }
    if (m_bMouse) {
        m_bMouse = false;
        return;
    }
    if (!m_bFocusIn)
        return;
    CLDScene* scene = ldScene();
    if (!scene) {
        m_bFocusIn = false;
        m_assistList.close();
        QTextEdit::focusOutEvent(event);
        return;
    }
    if (m_pComplete && m_pComplete->isVisible() && m_pComplete->hasFocus())
        return;
    if (m_pComplete)
        m_pComplete->close();
    if (scene->m_bCommitOnFocusLoss) {
        scene->Enter(QPoint(0, 0), false);
        scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers);
    } else {
        m_bFocusIn = false;
        scene->m_strRawText = toPlainText();
        QTextEdit::focusOutEvent(event);
    }
}

void CLabelEdit::OnTextChang()
{
    CLDScene* scene = ldScene();
    if (!m_bKey || !scene || !scene->IsTypeNameHit())
        return;
    scene->m_bCommitOnFocusLoss = false;
    if (!m_pComplete) {
        // Made at the first need and reused. Sharing the editor's parent puts both in the same
        // coordinates, so the list can be placed from the editor's own x and y.
        m_pComplete = new CAutoCompleteListCtrl(parentWidget());
        m_pComplete->SetEditor(this);
        connect(m_pComplete.data(), &CAutoCompleteListCtrl::SendMouseDoubleClick, this,
                &CLabelEdit::OnDealCompleteListCtrlRep);
    }
    const float z = CGlobalFunc::GetZoomRatio();
    // Sizes are cut to whole pixels: a zoom ratio of 1.25 gives 181 by 187.
    m_pComplete->resize(int(z * 145), int(z * 150));
    m_pComplete->move(x() + width() / 2, y() + height() + 1);
    const QString t = toPlainText();
    if (t.isEmpty() || !m_pComplete->FillFor(t)) {
        m_pComplete->close();
    } else {
        m_pComplete->show();
        m_pComplete->raise();
    }
    scene->m_bFocusRequest = true;
    scene->m_bCommitOnFocusLoss = true;
}

void CLabelEdit::OnDealCompleteListCtrlRep(QString name)
{
    if (CLDScene* scene = ldScene())
        scene->OnBoxNameAutoComplete(name);
    if (m_pComplete)
        m_pComplete->close();
}

// Follows the height of a comment while it is typed. A change made before the scene has registered
// this editor is ignored. No current element means the comment of the POU itself; an element other
// than a network has none to follow here.
void CLabelEdit::textAreaChanged()
{
    CLDView* view = ldView();
    CLDPOU* pou = view ? view->GetPOU() : nullptr;
    CLDScene* scene = ldScene();
    if (!pou || !scene || scene->GetLabelEdit() != this || !CAppGlobalFunc::GetOnLineIdleFlag() ||
        pou->ChosenPart() != 6)
        return;
    CLDElement* e = pou->CurrentElement();
    auto* network = qobject_cast<CLDNetwork*>(e);
    if (e && !network)
        return;
    // The comment is measured on both sides of OnChangeLine, and the editor is resized only when
    // the height differs. The width is left as it is.
    const QRectF before = network ? network->GetCommentRect() : pou->GetCommentRect();
    view->OnChangeLine();
    const QRectF after = network ? network->GetCommentRect() : pou->GetCommentRect();
    if (after.height() != before.height()) {
        const QRectF r = CAppGlobalFunc::AdjustRectSize(after, view->ScrollPosition(), true);
        resize(width(), int(r.height() + 4));
    }
}
