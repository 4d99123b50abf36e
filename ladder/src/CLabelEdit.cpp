#include <ladder/CLabelEdit.h>

#include <QTextCursor>

CLabelEdit::CLabelEdit(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::Box);
    setLineWrapMode(QTextEdit::NoWrap);
}

void CLabelEdit::SelectTextRange(int start, int length)
{
    QTextCursor cursor = textCursor();
    const int size = toPlainText().size();
    cursor.setPosition(qBound(0, start, size));
    cursor.setPosition(qBound(0, start + length, size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}
