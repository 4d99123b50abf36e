#pragma once
// Clicks on the items of item widgets (tree, list, table) as a user makes
// them: the item is scrolled into view and the mouse goes to the middle of
// its rectangle in the view's viewport, so the view reports the click through
// its own signals.

#include <QTest>

namespace wbtest {

template <typename View, typename Item>
QPoint itemCentre(View* view, Item* item)
{
    view->scrollToItem(item);
    return view->visualItemRect(item).center();
}

template <typename View, typename Item>
void clickItem(View* view, Item* item)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(view, item));
}

// Press and release, then the second press that comes as the double click
// (the view takes it only on the item its first press hit), and its release.
template <typename View, typename Item>
void doubleClickItem(View* view, Item* item)
{
    const QPoint at = itemCentre(view, item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace wbtest
