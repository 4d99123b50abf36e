// The in-place text editor of the chart.
#include <sfc/CSFCModifyTextEdit.h>

#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CInputAssistant.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTextBlock>

// Edits one text of the chart in place and ends the edit through the POU's DestroyEditWindow, on
// Return or when the focus leaves. Two flags keep the editor open through a focus loss it caused
// itself: one for a mouse press, one for the input assistant that opens after a typed period.
// Mouse presses, moves and double clicks are ignored while online work is going on. The assistant
// belongs to the editor and is deleted with it.
CSFCModifyTextEdit::CSFCModifyTextEdit(QWidget* parent) : QTextEdit(parent), m_pAssistant(new CInputAssistant)
{
}

CSFCModifyTextEdit::~CSFCModifyTextEdit()
{
    delete m_pAssistant;
}

void CSFCModifyTextEdit::InitEditor(CSFCPOU* pou, QRectF rect)
{
    m_pPOU = pou;
    setWordWrapMode(QTextOption::NoWrap);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("border: none;"));
    resize(int(rect.width()) + 1, int(rect.height()) + 1);
    move(int(rect.x()) + 1, int(rect.y()) + 1);
    setAlignment(Qt::AlignCenter);
    // setAlignment reaches just the current paragraph; the default option of the document centres
    // the others.
    document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    if (pou)
        setFont(pou->GetFont());
    auto* scene = pou ? qobject_cast<CSFCScene*>(pou->GetSFCScene()) : nullptr;
    if (scene) {
        connect(m_pAssistant, &CInputAssistant::SendMouseDoubleClick, scene, &CSFCScene::OnSelItemOnInputAssist);
        connect(m_pAssistant, &CInputAssistant::SendReleaseMemerList, scene, &CSFCScene::OnCharOfInputAssist);
    }
}

void CSFCModifyTextEdit::SelectText(int start, int end)
{
    // textCursor() returns a copy, so the selection takes effect with setTextCursor. The positions
    // must lie within the text; the find code clamps them before the call.
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CSFCModifyTextEdit::mousePressEvent(QMouseEvent* e)
{
    if (!CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    m_bMousePressed = true;
    QTextEdit::mousePressEvent(e);
}

void CSFCModifyTextEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // After a right click the flag stays set, so the focus loss that may follow does not end the
    // edit; focusOutEvent clears it.
    if (e->button() != Qt::RightButton)
        m_bMousePressed = false;
    QTextEdit::mouseReleaseEvent(e);
}

void CSFCModifyTextEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (CAppGlobalFunc::GetOnLineIdleFlag())
        QTextEdit::mouseDoubleClickEvent(e);
}

void CSFCModifyTextEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (CAppGlobalFunc::GetOnLineIdleFlag())
        QTextEdit::mouseMoveEvent(e);
}

void CSFCModifyTextEdit::wheelEvent(QWheelEvent* e)
{
    QTextEdit::wheelEvent(e);
}

void CSFCModifyTextEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_pPOU && m_pPOU->GetEditState()) {
        m_bEndedByEnter = true;
        m_pPOU->DestroyEditWindow();
        return;
    }
    // The base class handles the key first, so a typed period is already in the text below. After
    // "Motor." the cursor is at 6, and both the stored list position and the text for the
    // assistant include the period.
    QTextEdit::keyPressEvent(e);
    if (!m_pPOU)
        return;
    m_pPOU->SetTextChange(true);
    if (key != Qt::Key_Period)
        return;
    const QTextCursor cursor = textCursor();
    m_pPOU->SetMemberListPos(cursor.selectionStart());
    // Set before the assistant is called, because its opening can take the focus and focusOutEvent
    // would then close the editor. It is taken back when the assistant does not open.
    m_bAssistantOpen = true;
    tagInputInfo info;
    info.text = toPlainText().left(cursor.position());
    const QRect r = QGuiApplication::inputMethod()->cursorRectangle().toRect();
    info.x = r.x();
    info.y = r.y() + m_pPOU->GetFontHeight();
    info.view = m_pPOU->GetView();
    if (!m_pAssistant->InputAssistant(m_pPOU, &info))
        m_bAssistantOpen = false;
}

void CSFCModifyTextEdit::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() == Qt::PopupFocusReason)
        return;
    // Each flag excuses one focus loss and is cleared by it, so the next one closes the editor as
    // usual.
    if (m_bMousePressed) {
        m_bMousePressed = false;
        return;
    }
    if (m_bAssistantOpen) {
        m_bAssistantOpen = false;
        return;
    }
    if (m_pPOU)
        m_pPOU->DestroyEditWindow();
}
