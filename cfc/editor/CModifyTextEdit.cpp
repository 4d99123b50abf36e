// The in-place text editor of the chart.
#include <cfc/CModifyTextEdit.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

CModifyTextEdit::CModifyTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAttribute(Qt::WA_Disabled, false);
    setObjectName(QStringLiteral("CModifyTextEdit"));
}

CModifyTextEdit::~CModifyTextEdit()
{
    if (!m_bReleased)
        ReleaseHelpers();
}

bool CModifyTextEdit::editable() const
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU && m_pPOU->GetPOUReadOnlyOrRW() == 0;
}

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
    setUndoRedoEnabled(false);
    if (pou) {
        if (CCFCScene* scene = pou->GetEditorScene()) {
            connect(this, &CModifyTextEdit::SendCFCEditState, scene, &CCFCScene::OnStopCFCEditState,
                    Qt::QueuedConnection);
            connect(this, &CModifyTextEdit::SendSetFocus, scene, &CCFCScene::OnViewSetFocus, Qt::QueuedConnection);
        }
    }
    connect(this, &QTextEdit::textChanged, this, &CModifyTextEdit::OnTextChang);
}

void CModifyTextEdit::HideCompletion()
{
    if (m_pList)
        m_pList->hide();
}

void CModifyTextEdit::OnTextChang()
{
    if (!m_bKeyTyped || !m_bBoxName || !m_pPOU || m_pPOU->GetFBNameEditState() || !m_pPOU->GetView())
        return;
    CCFCView* view = m_pPOU->GetView();
    if (!m_pList) {
        m_pList = new CAutoCompleteListCtrl(view);
        m_pList->SetEditor(this);
        if (CCFCScene* scene = m_pPOU->GetEditorScene())
            connect(m_pList.data(), &CAutoCompleteListCtrl::SendMouseDoubleClick, scene,
                    &CCFCScene::OnBoxNameAutoComplete);
    }
    const float zoom = CGlobalFunc::GetZoomRatio();
    m_pList->resize(int(zoom * 145), int(zoom * 150));
    m_pList->move(mapTo(view, QPoint(0, 0)) + QPoint(width() / 2, height() + 1));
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
    m_bReleased = true;
    delete m_pList.data();
    m_pList = nullptr;
    emit SendSetFocus();
}

bool CModifyTextEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !editable()) {
        auto* key = static_cast<QKeyEvent*>(e);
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
    // A double click selects no word: only the plain mouse handling runs.
    if (editable())
        QTextEdit::mouseMoveEvent(e);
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) && m_pList &&
        m_pList->isVisible()) {
        m_pList->keyPressEvent(e);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_pPOU && m_pPOU->GetEditState()) {
        ReleaseHelpers();
        emit SendCFCEditState();
        return;
    }
    QTextEdit::keyPressEvent(e);
    if (m_pPOU)
        m_pPOU->SetInputAssistPos(0);
}

void CModifyTextEdit::focusOutEvent(QFocusEvent* e)
{
    // A popup of the view (its context menu) or the Edit menu keeps the
    // edit open.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    if (m_pList && m_pList->isVisible() && m_pList->hasFocus())
        return;
    if (!m_pPOU) {
        QTextEdit::focusOutEvent(e);
        return;
    }
    ReleaseHelpers();
    emit SendCFCEditState();
}
