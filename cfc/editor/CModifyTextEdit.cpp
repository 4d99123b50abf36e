// The in-place text editor of the chart.
#include <cfc/CModifyTextEdit.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CGlobalFunc.h>

#include <common/UiHost.h>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <projdata/CEditorMainWinBase.h>
#include <cfc/CFCElement.h>
#include <projdata/CStation.h>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

// Builds no more than the assistant; all that depends on a chart waits for InitEdit. While m_pPOU
// is null editable() answers false, so the mouse handlers do nothing and a key press goes no
// further than setting m_bKeyTyped.
CModifyTextEdit::CModifyTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAttribute(Qt::WA_Disabled, false);
    setObjectName(QStringLiteral("CModifyTextEdit"));
    m_pAssistant = new CInputAssistant;
}

CModifyTextEdit::~CModifyTextEdit()
{
    // An edit closed by Return or by loss of focus has released the helpers already; this covers
    // an editor destroyed while still open.
    if (!m_bReleased)
        ReleaseHelpers();
}

// Gate for the mouse and key handlers: the on-line idle flag is set, a POU is attached and its
// read/write state is 0. event() combines the same flags differently, so a change here does not
// reach it.
bool CModifyTextEdit::editable() const
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU && m_pPOU->GetPOUReadOnlyOrRW() == 0;
}

// Call it once per editor: a second call would repeat every connect, so each slot would run twice,
// and on-line it would start another timer.
void CModifyTextEdit::InitEdit(CCFCPOU* pou, double x, double y, double width, double height)
{
    m_pPOU = pou;
    m_pElement = pou ? pou->GetEditedElement() : nullptr;
    setLineWrapMode(QTextEdit::NoWrap);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The widget sits one pixel inside the given rectangle and is slightly larger: x 10, y 20,
    // width 60, height 15 give position (11, 21) and size 61 by 20. OnUpdateTextContent repeats
    // these offsets, so change both together.
    resize(int(width + 1), int(height + 5));
    move(int(x + 1), int(y + 1));
    setAlignment(Qt::AlignRight);
    QTextCursor cursor = textCursor();
    QTextBlockFormat block;
    block.setTopMargin(1.0);
    QTextCharFormat chars;
    if (pou)
        chars.setFont(pou->GetFont());
    cursor.insertBlock(block, chars);
    setTextCursor(cursor);
    // Turned off after the block was inserted, so neither the formatting nor later typing can be
    // undone.
    setUndoRedoEnabled(false);
    if (pou) {
        if (CCFCScene* scene = pou->GetEditorScene()) {
            // Both signals are queued because they are emitted in the middle of key and focus
            // handlers: the scene acts on the editor after the handler has returned.
            connect(this, &CModifyTextEdit::SendCFCEditState, scene, &CCFCScene::OnStopCFCEditState,
                    Qt::QueuedConnection);
            connect(this, &CModifyTextEdit::SendSetFocus, scene, &CCFCScene::OnViewSetFocus, Qt::QueuedConnection);
        }
    }
    // Connected after the block above was inserted, so that preparing the document does not run
    // the completion code.
    connect(this, &QTextEdit::textChanged, this, &CModifyTextEdit::OnTextChang);
    if (m_pAssistant && pou) {
        if (CCFCScene* scene = pou->GetEditorScene()) {
            connect(m_pAssistant.data(), &CInputAssistant::SendMouseDoubleClick, scene,
                    &CCFCScene::OnSelItemOnInputAssist);
            connect(m_pAssistant.data(), &CInputAssistant::SendReleaseMemerList, scene,
                    &CCFCScene::OnCharOfInputAssist);
        }
        // Queued, because the slot may delete the assistant that sends the signal, and because
        // hasFocus() should be asked after the focus has settled.
        connect(m_pAssistant.data(), &CInputAssistant::SendFocusOut, this, &CModifyTextEdit::OnModifyListFocusOut,
                Qt::QueuedConnection);
    }
    // Online the text follows the element's value.
    if (pou && pou->IsOnLine() && pou->CanBeOnLine()) {
        // The timer exists only if the POU is on-line at this moment and polls five times a
        // second. As a child of the editor it dies with it.
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, &CModifyTextEdit::OnUpdateTextContent);
        m_pTimer->start(200);
    }
}

void CModifyTextEdit::OnUpdateTextContent()
{
    CCFCPOU* pou = m_pPOU;
    CCFCElement* e = m_pElement;
    if (!pou || !e || !pou->IsOnLine() || !pou->CanBeOnLine() || pou->GetPOUType() != 0)
        return;
    // Equal text is left alone, so the cursor and selection survive the polls that bring nothing
    // new. During an alias or comment edit the editor does not hold the value and must not be
    // overwritten by it.
    if (toPlainText() == e->GetShowText() || !(e->inherits("CCFCInput") || e->inherits("CCFCOutput"))
        || pou->GetAliasEditState() || pou->GetCommentEditState())
        return;
    const QRectF r = pou->InPlaceEditViewportRect(e, false);
    resize(int(r.width() + 1), int(r.height() + 5));
    move(int(r.x() + 1), int(r.y() + 1));
    setAlignment(Qt::AlignRight);
    setPlainText(e->GetShowText());
    // setPlainText dropped the selection, so the search hit is marked again. The end is cut to the
    // new text: a hit from 2 to 9 in a text of 5 characters selects 2 to 5.
    if (e->GetFindTextStart() >= 0 && e->GetFindTextEnd() >= e->GetFindTextStart())
        SelectRange(e->GetFindTextStart(), qMin(e->GetFindTextEnd(), toPlainText().size()));
}

void CModifyTextEdit::openAssistant(int position, const QString& before)
{
    if (!m_pAssistant || !m_pPOU || !m_pPOU->GetView())
        return;
    m_pPOU->SetInputAssistPos(position);
    // Set before the list opens: the list may take the focus, and focusOutEvent would then end the
    // edit. That handler clears the flag again; if no list opens, it is cleared here, or the next
    // real loss of focus would be swallowed.
    m_bIgnoreFocusOut = true;
    const QRect r = cursorRect();
    const QPoint at = viewport()->mapTo(window(), r.bottomRight() + QPoint(0, 1));
    tagInputInfo info;
    info.text = before;
    info.x = at.x();
    info.y = at.y();
    info.view = m_pPOU->GetView();
    if (!m_pAssistant->InputAssistant(m_pPOU, &info))
        m_bIgnoreFocusOut = false;
}

// Ends the edit after a helper list lost the focus, unless the editor has it back, the mouse is
// over the chart, or a replace dialog exists. The helpers are released before the scene is told.
void CModifyTextEdit::OnModifyListFocusOut()
{
    if (!m_pPOU || !m_pPOU->GetView() || hasFocus())
        return;
    const QPoint cursor = m_pPOU->GetView()->viewport()->mapFromGlobal(vp::ui::cursorPos());
    if (m_pPOU->GetView()->viewport()->rect().contains(cursor))
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && station->ReplaceDialog())
        return;
    ReleaseHelpers();
    emit SendCFCEditState();
}

void CModifyTextEdit::HideCompletion()
{
    if (m_pList)
        m_pList->hide();
}

void CModifyTextEdit::OnTextChang()
{
    // The key flag keeps text set by the program, such as the timer's, from opening a list before
    // the user has typed.
    if (!m_bKeyTyped || !m_bBoxName || !m_pPOU || m_pPOU->GetFBNameEditState() || !m_pPOU->GetView())
        return;
    CCFCView* view = m_pPOU->GetView();
    if (!m_pList) {
        m_pList = new CAutoCompleteListCtrl(view);
        m_pList->SetEditor(this);
        if (CCFCScene* scene = m_pPOU->GetEditorScene())
            connect(m_pList.data(), &CAutoCompleteListCtrl::SendMouseDoubleClick, scene,
                    &CCFCScene::OnBoxNameAutoComplete);
        connect(m_pList.data(), &CAutoCompleteListCtrl::SendFocusOut, this, &CModifyTextEdit::OnModifyListFocusOut);
    }
    const float zoom = CGlobalFunc::GetZoomRatio();
    // Sizes are cut to whole pixels: a zoom of 1.5 gives 217 by 225.
    m_pList->resize(int(zoom * 145), int(zoom * 150));
    // The list hangs in the window (the chart's edge does not cut it off),
    // below the middle of the editor.
    QWidget* host = QApplication::topLevelAt(view->mapToGlobal(QPoint(0, 0)));
    // Another window may lie over the chart's corner. A host that does not contain the editor
    // could not map its position, so the view takes over.
    if (!host || !host->isAncestorOf(this))
        host = view;
    // Reparenting hides a widget in Qt, so it is done only on a real change, and the show() below
    // brings the list back.
    if (m_pList->parentWidget() != host)
        m_pList->setParent(host);
    m_pList->move(mapTo(host, QPoint(0, 0)) + QPoint(width() / 2, height() + 1));
    if (m_pList->FillFor(toPlainText()))
        m_pList->show();
    else
        m_pList->hide();
}

void CModifyTextEdit::OnDealCompleteListCtrlRep(QString BoxName)
{
    if (m_pPOU && m_pPOU->GetEditorScene())
        m_pPOU->GetEditorScene()->OnBoxNameAutoComplete(BoxName);
    HideCompletion();
}

// The anchor stays at start and the cursor ends at end. Nothing is clamped here; the caller keeps
// both within the text.
void CModifyTextEdit::SelectRange(int start, int end)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool CModifyTextEdit::HasSelectedText() const
{
    return textCursor().hasSelection();
}

void CModifyTextEdit::ReleaseHelpers()
{
    if (m_bReleased)
        return;
    // Set before the deletes, so a call that comes back in while a list is being destroyed returns
    // at once.
    m_bReleased = true;
    delete m_pList.data();
    m_pList = nullptr;
    delete m_pAssistant.data();
    m_pAssistant = nullptr;
    emit SendSetFocus();
}

bool CModifyTextEdit::event(QEvent* e)
{
    const bool idle = CAppGlobalFunc::GetOnLineIdleFlag();
    const bool writable = m_pPOU && m_pPOU->GetPOUReadOnlyOrRW() == 0;
    if (e->type() == QEvent::InputMethod && (idle || writable)) {
        // A point from the input method opens the member list as the key does.
        auto* input = static_cast<QInputMethodEvent*>(e);
        // The point is not in the document yet, hence the added one and the appended character:
        // with "FB1" and the cursor at 3, the assistant gets position 4 and "FB1.".
        if (input->commitString() == QLatin1String(".") && m_pPOU && !m_pPOU->GetAliasEditState()
            && !m_pPOU->GetCommentEditState() && !m_pPOU->GetPOUDetailEditState())
            openAssistant(textCursor().position() + 1, toPlainText() + QLatin1Char('.'));
    }
    if (e->type() == QEvent::KeyPress && !idle && !writable) {
        auto* key = static_cast<QKeyEvent*>(e);
        // With neither the idle flag nor write access, these keys are swallowed here. Any other
        // key is ignored, which lets Qt offer it to the parent widget.
        const bool consumed = key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                              key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                              key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                              key->key() == Qt::Key_Delete;
        if (consumed)
            return true;
        e->ignore();
        return false;
    }
    return QTextEdit::event(e);
}

void CModifyTextEdit::mousePressEvent(QMouseEvent* e)
{
    if (editable())
        QTextEdit::mousePressEvent(e);
}

void CModifyTextEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click selects no word: it is handled as a mouse move.
    if (!editable())
        return;
    QMouseEvent move(QEvent::MouseMove, e->localPos(), e->windowPos(), e->screenPos(), Qt::NoButton, e->buttons(),
                     e->modifiers(), e->source());
    QTextEdit::mouseMoveEvent(&move);
}

void CModifyTextEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (editable())
        QTextEdit::mouseMoveEvent(e);
}

void CModifyTextEdit::keyPressEvent(QKeyEvent* e)
{
    m_bKeyTyped = true;
    if (!editable())
        return;
    const int key = e->key();
    // Open lists get Return and the arrows before the test that ends the edit; otherwise choosing
    // an entry would close the editor. The completion list comes before the member list.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) && m_pList &&
        m_pList->isVisible()) {
        m_pList->keyPressEvent(e);
        return;
    }
    if (m_pAssistant && m_pAssistant->isListVisible() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (CMemberListCtrl* list = m_pAssistant->GetMemberList())
            list->keyPressEvent(e);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_pPOU && m_pPOU->GetEditState()) {
        ReleaseHelpers();
        emit SendCFCEditState();
        return;
    }
    if (e->text() == QLatin1String(".")) {
        // The point is inserted first, so the position and the text up to the cursor include it.
        // Text behind the cursor is not handed to the assistant.
        QTextEdit::keyPressEvent(e);
        HideCompletion();
        if (m_pPOU && !m_pPOU->GetAliasEditState() && !m_pPOU->GetCommentEditState() &&
            !m_pPOU->GetPOUDetailEditState()) {
            const int position = textCursor().position();
            openAssistant(position, toPlainText().left(position));
        }
        return;
    }
    QTextEdit::keyPressEvent(e);
    // Any other key, cursor keys included, closes the member list and resets the stored position
    // to 0.
    if (m_pAssistant && m_pAssistant->isListVisible())
        m_pAssistant->closeList();
    if (m_pPOU)
        m_pPOU->SetInputAssistPos(0);
}

void CModifyTextEdit::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() == Qt::PopupFocusReason) {
        // The workbench's Edit menu, or a popup of the chart itself (its
        // context menu, the mouse over the chart), keeps the edit open.
        CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
        auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
        QAction* active = bar ? bar->activeAction() : nullptr;
        // The menu is recognised by its visible title, so renaming or translating it changes which
        // menu keeps the edit open.
        if (active && active->text().contains(QStringLiteral("编辑"), Qt::CaseInsensitive)) {
            e->ignore();
            return;
        }
        if (!active && m_pPOU && m_pPOU->GetView()) {
            QWidget* viewport = m_pPOU->GetView()->viewport();
            if (viewport->rect().contains(viewport->mapFromGlobal(vp::ui::cursorPos())))
                return;
        }
    }
    // Works once: it absorbs the loss of focus caused by openAssistant, and the next one counts
    // again.
    if (m_bIgnoreFocusOut) {
        m_bIgnoreFocusOut = false;
        return;
    }
    // A completion list that holds the focus is part of the edit. One that is merely visible does
    // not stop the release below.
    if (m_pList && m_pList->isVisible()) {
        if (m_pList->hasFocus() || !m_pPOU)
            return;
    } else if (!m_pPOU) {
        QTextEdit::focusOutEvent(e);
        return;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && station->ReplaceDialog())
        return;
    ReleaseHelpers();
    emit SendCFCEditState();
}
