// Input as the user gives it to the module pages: typed over a box's text
// and confirmed with Return, so the box itself finishes the edit.
#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace vp::test {

inline void typeAndConfirm(QAbstractSpinBox* box, int value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
}

// The field's text is selected and cleared, the new text typed (nothing for
// an empty field) and Return pressed; a read-only field takes none of it.
inline void typeAndConfirm(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace vp::test
