#include <sharedinfo/CAutoCompleteListCtrl.h>

#include "InputNames.h"

#include <QKeyEvent>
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
    clear();
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return false;
    for (const QString& name : qAsConst(m_sorted))
        if (name.startsWith(typed, Qt::CaseInsensitive))
            addItem(name);
    sortItems(Qt::AscendingOrder);
    if (count() == 0)
        return false;
    setCurrentRow(0);
    return true;
}

void CAutoCompleteListCtrl::Choose(const QString& name)
{
    if (name.isEmpty())
        return;
    hide();
    emit SendMouseDoubleClick(name);
    if (m_editor && m_editor->metaObject()->indexOfMethod("OnDealCompleteListCtrlRep(QString)") >= 0)
        QMetaObject::invokeMethod(m_editor, "OnDealCompleteListCtrlRep", Qt::DirectConnection, Q_ARG(QString, name));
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
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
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
    if (isVisible())
        emit SendFocusOut();
}
