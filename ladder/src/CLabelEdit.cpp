/*
 * A text editor widget fitted closely around its text, in which a caller can select a range by
 * position.
 */
#include <ladder/CLabelEdit.h>

#include <QTextCursor>

CLabelEdit::CLabelEdit(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::Box);
    setLineWrapMode(QTextEdit::NoWrap);
    // Sized to the text it edits: no room for scroll bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
}

void CLabelEdit::SelectTextRange(int start, int length)
{
    QTextCursor cursor = textCursor();
    const int size = toPlainText().size();
    // Both ends are clamped: in a text of 5 characters, start 3 and length 10 select from 3 to 5.
    cursor.setPosition(qBound(0, start, size));
    cursor.setPosition(qBound(0, start + length, size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}
