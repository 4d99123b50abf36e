// The frame of a node's property pages: its work-area window and tab
// widget, the window and page tests, read-only switching and the online
// registration that follows the visible page.
#include "core/CUnknown.h"

#include "core/HWHelpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>

namespace {

// Dynamic property on the tab widget that remembers the page last handled online. Kept per widget,
// it needs no clearing when another node's window opens.
const char kOldIndex[] = "OLDINDEX";

// A node's window is recognised by its title alone, compared without case; a null window matches
// nothing.
bool sameTitle(const QMdiSubWindow* w, const QString& title)
{
    return w && w->windowTitle().compare(title, Qt::CaseInsensitive) == 0;
}

bool isDiagnosePage(const QString& title)
{
    return title == QStringLiteral("诊断信息");
}

// Three page titles count as channel pages. The comparison is exact, so a page retitled elsewhere
// has to be changed here too, or its values are no longer registered.
bool isChannelPage(const QString& title)
{
    return title == QStringLiteral("从站I/O映射") || title == QStringLiteral("通道") ||
           title == QStringLiteral("通道参数信息");
}

}  // namespace

// Opens the node's window and hands its tab widget out through tabs, which must point to a null
// pointer on entry. When a window with the node's title is already open, that one is activated and
// *tabs stays null, so a caller has to test it before adding pages.
void CUnknown::createTab(QTabWidget** tabs)
{
    QMdiArea* area = GetMainWinMdiArea();
    if (!tabs || *tabs || !area)
        return;
    for (QMdiSubWindow* w : area->subWindowList()) {
        if (sameTitle(w, DisplayName())) {
            w->show();
            area->setActiveSubWindow(w);
            return;
        }
    }
    auto* window = new QMdiSubWindow;
    window->setWindowTitle(DisplayName());
    // Closing the window destroys it together with the tab widget inside, so the pointer handed
    // out is good only while the window is open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    area->setTabsClosable(true);
    area->setTabsMovable(true);
    area->addSubWindow(window);
    auto* tab = new QTabWidget(window);
    tab->setAttribute(Qt::WA_StyledBackground, true);
    *tabs = tab;
    window->setWidget(tab);
    // Like the workbench's other work windows.
    window->showMaximized();
    area->setActiveSubWindow(window);
}

// More than a test: a window that is found also becomes the active one. getModuleViewVisible asks
// the same question without changing the active window.
bool CUnknown::isExistSubWindows()
{
    QMdiArea* area = GetMainWinMdiArea();
    if (!area)
        return false;
    for (QMdiSubWindow* w : area->subWindowList()) {
        if (sameTitle(w, DisplayName())) {
            area->setActiveSubWindow(w);
            return true;
        }
    }
    return false;
}

// True as soon as the area lists a window with the node's title; whether it is minimised or behind
// others plays no part.
bool CUnknown::getModuleViewVisible()
{
    QMdiArea* area = GetMainWinMdiArea();
    if (!area)
        return false;
    for (QMdiSubWindow* w : area->subWindowList()) {
        qDebug() << "QMdiSubWindow::windowTitle()" << w->windowTitle();
        if (sameTitle(w, DisplayName()))
            return true;
    }
    return false;
}

// Title of the current page, or an empty string when the active window belongs to another node or
// has no content.
QString CUnknown::getActiveTabSheet()
{
    QMdiArea* area = GetMainWinMdiArea();
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    if (!sameTitle(active, DisplayName()) || !active->widget())
        return QString();
    // The exact class name is compared because the search also returns derived tab widgets, and
    // one with its own meta-object must not pass for the page frame. A window made by createTab is
    // answered by the first test, its content being the tab widget.
    const auto children = active->widget()->findChildren<QTabWidget*>();
    // The window's own tab widget may be the window's widget itself.
    if (auto* own = qobject_cast<QTabWidget*>(active->widget());
        own && qstrcmp(own->metaObject()->className(), "QTabWidget") == 0)
        return own->tabText(own->currentIndex());
    for (QTabWidget* t : children)
        if (qstrcmp(t->metaObject()->className(), "QTabWidget") == 0)
            return t->tabText(t->currentIndex());
    return QString();
}

// Switches this one widget and leaves the walk through its children to setSubEdited. Kinds not
// tested here, such as labels and group boxes, keep their state.
void CUnknown::setWidgetEdited(QWidget* w, bool edited)
{
    if (!w)
        return;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QSpinBox*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w))
        w->setEnabled(edited);
    if (auto* tree = qobject_cast<QTreeView*>(w))
        tree->setEditTriggers(edited ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
        if (edited) {
            table->setEnabled(true);
        } else {
            // The cell widgets are disabled one at a time, whatever their kind, since disabling
            // the table would also stop scrolling and selecting.
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (QWidget* cell = table->cellWidget(r, c))
                        cell->setEnabled(false);
        }
    }
}

void CUnknown::setSubEdited(QWidget* widget, bool edited)
{
    if (!widget)
        return;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        setWidgetEdited(w, edited);
        setSubEdited(w, edited);
    }
}

// Must run as a slot of the tab widget's signal: a direct call has no sender and returns at once.
// While the main window's edit flag is set nothing is registered or given back, and the remembered
// index stays.
void CUnknown::onTabSheetChange(int index)
{
    auto* tabs = qobject_cast<QTabWidget*>(sender());
    if (!tabs || GetMainWinEditFlag())
        return;
    const QVariant old = tabs->property(kOldIndex);
    // The old title serves the log alone; the removal below does not depend on it.
    if (old.isValid() && old.toInt() >= 0) {
        const QString title = tabs->tabText(old.toInt());
        qDebug() << "Old Tab sheet is:" << title;
        if (!isDiagnosePage(title) && !isChannelPage(title))
            qDebug() << "do not need to remove variant.";
    }
    // What the node registered is given back whatever page is current now,
    // also when the remembered page is stale (page changes made offline).
    rmvDiagnoseVar();
    rmvChannleVar();
    // QTabWidget reports -1 when its last page goes; by then the old registrations have been
    // returned.
    if (index < 0)
        return;
    const QString title = tabs->tabText(index);
    qDebug() << "Current Tab sheet is:" << title;
    RefreshOnlineValue();
    tabs->setProperty(kOldIndex, index);
    if (isDiagnosePage(title))
        addDiagnoseVar();
    else if (isChannelPage(title))
        addChannleVar();
    else
        qDebug() << "do not need to collect variant.";
}
