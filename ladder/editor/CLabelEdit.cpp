/*
 * Lays an in-place text editor over the diagram, with an icon list that can fill it in. A choice
 * in the list comes back as a row number, which the editor turns into text. The editor's own text
 * and undo signals are wired to its own slots, while those of the assistant go to the scene. That
 * scene is found through the parent widgets, so the editor must be created on the view, or on a
 * direct child of it such as the viewport, for this wiring to take place.
 */
#include <ladder/CLabelEdit.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CInputAssistant.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QTextCursor>
#include <QTextDocument>

// Both ends are clamped to the text: with four characters, a range of 2 to 9 selects from 2 to 4.
// The anchor is at start and the caret at end.
void SelectTextRange(QTextEdit* edit, int start, int end)
{
    if (!edit)
        return;
    QTextCursor cursor = edit->textCursor();
    const int size = edit->toPlainText().size();
    cursor.setPosition(qBound(0, start, size));
    cursor.setPosition(qBound(0, end, size), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

CAssistList::CAssistList(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setGridSize(QSize(60, 60));
    setResizeMode(QListView::Adjust);
    setDragEnabled(false);
}

bool CAssistList::eventFilter(QObject* watched, QEvent* event)
{
    return QListWidget::eventFilter(watched, event);
}

void CAssistList::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
}

void CAssistList::mouseDoubleClickEvent(QMouseEvent*)
{
    // The row is -1 when none is current; SelCommand finds no item for it and leaves the text
    // alone.
    emit EditSelected(currentRow());
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    close();
}

void CAssistList::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    if (QWidget* parent = parentWidget()) {
        parent->setFocus(Qt::OtherFocusReason);
        // The key that ends the list still counts as typing: once the focus is back, the parent
        // gets a copy of it.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QCoreApplication::sendEvent(parent, &copy);
    }
    close();
}

void CAssistList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    close();
}

void CAssistList::closeEvent(QCloseEvent* event)
{
    QListWidget::closeEvent(event);
}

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
    connect(&m_assistList, &CAssistList::EditSelected, this, &CLabelEdit::SelCommand);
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
    // The completion list is a child of the editor's parent, not of the editor, so it would
    // otherwise outlive it.
    delete m_pComplete.data();
}

void CLabelEdit::SelectTextRange(int start, int length)
{
    ::SelectTextRange(this, start, start + length);
}

void CLabelEdit::SelCommand(int index)
{
    QListWidgetItem* item = m_assistList.item(index);
    if (!item)
        return;
    QString text;
    // The last entry of the path is the part being replaced: with the path a, b, c and the item x
    // the text becomes "a.b.x".
    for (int i = 0; i + 1 < m_pathList.size(); ++i)
        text += m_pathList.at(i) + QLatin1Char('.');
    setPlainText(text + item->text());
    moveCursor(QTextCursor::End);
}

void CLabelEdit::closeEvent(QCloseEvent* event)
{
    m_assistList.close();
    QTextEdit::closeEvent(event);
}

CLDView* CLabelEdit::ldView() const
{
    QWidget* p = parentWidget();
    if (auto* view = qobject_cast<CLDView*>(p))
        return view;
    // The second step covers an editor placed on the view's viewport, whose parent is the view.
    return p ? qobject_cast<CLDView*>(p->parentWidget()) : nullptr;
}

CLDScene* CLabelEdit::ldScene() const
{
    CLDView* view = ldView();
    return view ? view->getScene() : nullptr;
}
