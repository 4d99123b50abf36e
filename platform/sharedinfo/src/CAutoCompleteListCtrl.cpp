/*
 * Offers completions for a box type name typed in an editor and hands the chosen one back.
 * ReloadNames loads the names, and FillFor rebuilds the visible rows for the typed text and
 * reports whether there is anything to show. Enter or a double click on a row ends in Choose,
 * which passes the name on through the signal or, failing a listener, the editor's slot. The list
 * starts hidden, and the code here never shows it: that is left to the caller of FillFor.
 */
#include <sharedinfo/CAutoCompleteListCtrl.h>

#include "InputNames.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMouseEvent>

CAutoCompleteListCtrl::CAutoCompleteListCtrl(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("CAutoCompleteListCtrl"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    hide();
    ReloadNames();
}

void CAutoCompleteListCtrl::ReloadNames()
{
    m_sorted = vp::input::boxTypeNames();
    m_names = QSet<QString>(m_sorted.begin(), m_sorted.end());
}

bool CAutoCompleteListCtrl::FillFor(const QString& text)
{
    // The old rows go first, so empty input leaves an empty list along with the false result.
    clear();
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return false;
    // Prefix match without regard to case: with the names ADD, TOF and TON, typing "to" keeps TOF
    // and TON.
    for (const QString& name : qAsConst(m_sorted))
        if (name.startsWith(typed, Qt::CaseInsensitive))
            addItem(name);
    sortItems(Qt::AscendingOrder);
    if (count() == 0)
        return false;
    // A preselected first row lets Enter take a match without an arrow key being pressed first.
    setCurrentRow(0);
    return true;
}

void CAutoCompleteListCtrl::Choose(const QString& name)
{
    if (name.isEmpty())
        return;
    hide();
    // The editors connect the signal; the editor's slot takes the choice
    // only when nobody listens, so a name is never applied twice.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&CAutoCompleteListCtrl::SendMouseDoubleClick));
    // Taking the choice may end the edit and delete this list with its editor.
    const QPointer<QObject> editor = m_editor;
    // From here on only locals and the argument may be used, since this object may be gone. Both
    // callers pass the temporary copy returned by text(), so the name outlives the row it came
    // from.
    emit SendMouseDoubleClick(name);
    if (!heard && editor && editor->metaObject()->indexOfMethod("OnDealCompleteListCtrlRep(QString)") >= 0)
        QMetaObject::invokeMethod(editor, "OnDealCompleteListCtrlRep", Qt::DirectConnection, Q_ARG(QString, name));
}

void CAutoCompleteListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QListWidgetItem* item = currentItem())
            Choose(item->text());
        else
            hide();
        // Returning without the base class keeps QListWidget from handling Enter as well.
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void CAutoCompleteListCtrl::wheelEvent(QWheelEvent* event)
{
    QListWidget::wheelEvent(event);
}

void CAutoCompleteListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QListWidgetItem* item = itemAt(event->pos()))
        Choose(item->text());
    else
        QListWidget::mouseDoubleClickEvent(event);
}

void CAutoCompleteListCtrl::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // A focus loss that arrives when the list is already hidden is not reported, so the signal
    // stands for leaving an open list.
    if (isVisible())
        emit SendFocusOut();
}
