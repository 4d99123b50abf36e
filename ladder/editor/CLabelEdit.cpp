#include <ladder/CLabelEdit.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CInputAssistant.h>

#include <QTextCursor>
#include <QTextDocument>

CLabelEdit::CLabelEdit(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    // Sized to the text it edits: no room for scroll bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setFont(CLDView::m_Font);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const QColor c = GetLDColor(5);
    setStyleSheet(QStringLiteral("CLabelEdit {border: none;background-color:rgb(%1,%2,%3);}")
                      .arg(c.red())
                      .arg(c.green())
                      .arg(c.blue()));
    connect(this, &QTextEdit::undoAvailable, this, &CLabelEdit::setUndoAvailable);
    connect(this, &QTextEdit::redoAvailable, this, &CLabelEdit::setRedoAvailable);
    connect(this, &QTextEdit::textChanged, this, &CLabelEdit::OnTextChang);
    connect(document(), &QTextDocument::contentsChanged, this, &CLabelEdit::textAreaChanged);
    m_pAssistant = new CInputAssistant;
    if (CLDScene* scene = ldScene()) {
        connect(m_pAssistant, &CInputAssistant::SendMouseDoubleClick, scene, &CLDScene::OnGetStructMember);
        connect(m_pAssistant, &CInputAssistant::SendReleaseMemerList, scene, &CLDScene::OnKillFocusAndInput);
    }
}

CLabelEdit::~CLabelEdit()
{
    delete m_pAssistant;
    m_pAssistant = nullptr;
    delete m_pComplete.data();
}

void CLabelEdit::SelectTextRange(int start, int length)
{
    QTextCursor cursor = textCursor();
    const int size = toPlainText().size();
    cursor.setPosition(qBound(0, start, size));
    cursor.setPosition(qBound(0, start + length, size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

CLDView* CLabelEdit::ldView() const
{
    QWidget* p = parentWidget();
    if (auto* view = qobject_cast<CLDView*>(p))
        return view;
    return p ? qobject_cast<CLDView*>(p->parentWidget()) : nullptr;
}

CLDScene* CLabelEdit::ldScene() const
{
    CLDView* view = ldView();
    return view ? view->getScene() : nullptr;
}
