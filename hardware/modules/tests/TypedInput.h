// Input as the user gives it to the module pages: typed over a box's text
// and confirmed with Return, so the box itself finishes the edit.
#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <QTest>

namespace vp::test {

inline void typeAndConfirm(QAbstractSpinBox* box, int value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace vp::test
