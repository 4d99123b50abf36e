/*
 * Wraps one watch view in a dock widget and passes the main window's calls on to it. The global
 * pointer set through CAppGlobalFunc follows the widget's life: the constructor registers the
 * view, the destructor clears the entry.
 */
#include "CWatchWin.h"

#include "CWatchView.h"

#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QApplication>
#include <QVBoxLayout>

CWatchWin::CWatchWin(QWidget* mainWin) : QWidget(mainWin)
{
    setObjectName(QStringLiteral("watchWin"));
    m_view = new CWatchView(this);
    CAppGlobalFunc::SetWatchView(m_view);
    // Focusing the dock's content focuses the list.
    setFocusProxy(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
}

CWatchWin::~CWatchWin()
{
    // Deleting a child detaches it from its parent, so QWidget's own cleanup does not delete the
    // view again.
    delete m_view;
    m_view = nullptr;
    CAppGlobalFunc::SetWatchView(nullptr);
}

void CWatchWin::SetOnlineState(bool online)
{
    m_view->SetOnlineState(online);
}

void CWatchWin::RefreshOnlineValue()
{
    m_view->RefreshOnlineValue();
}

bool CWatchWin::HasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_view || m_view->isAncestorOf(focus));
}

void CWatchWin::LoadWatchGroup()
{
    m_view->LoadWatchGroup();
}

void CWatchWin::RemoveAllVars()
{
    m_view->RemoveAllVars();
}

void CWatchWin::UpdateMenuState(int id, QAction* action)
{
    if (!action)
        return;
    const QModelIndex current = m_view->currentIndex();
    // A valid index can still resolve to the model's invisible root, which does not count as an
    // item.
    const bool hasItem = current.isValid() && m_view->Model()->getItem(current) != m_view->Model()->rootItem();
    const bool editing = m_view->IsEditing();
    switch (id) {
    case 20100:
    case 20200:
    case 20800: action->setEnabled(false); break;
    case 20700: action->setEnabled(true); break;
    case 20300:
    case 20400:
    case 20600:
        // In that root case the action keeps its state; an invalid index goes on and disables it.
        if (current.isValid() && !hasItem)
            break;
        action->setEnabled(hasItem && (!editing || !m_view->GetEditSelectText().isEmpty()));
        break;
    case 20500:
        if (current.isValid() && !hasItem)
            break;
        // The condition groups as (hasItem && editing): an open editor takes clipboard text,
        // otherwise watch data is needed, even without a current item.
        action->setEnabled(hasItem && editing ? CWatchView::HasClipboardText() : CWatchView::HasWatchClipboardData());
        break;
    case 20900:
        if (current.isValid() && !hasItem)
            break;
        action->setEnabled(hasItem && editing);
        break;
    default: break;
    }
}
