/*
 * Embeds the library browser and switches off the Edit commands while the browser has the focus.
 */
#include "CLibWorkWin.h"

#include "CLibMgrWorkWin.h"

#include <QAction>
#include <QVBoxLayout>

CLibWorkWin::CLibWorkWin(QWidget* parent, const QString& name) : CWorkWin(parent, name)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new CLibMgrWorkWin(nullptr);
    // The browser is created without a parent; the layout makes it a child of this window, which
    // then deletes it.
    layout->addWidget(m_browser);
}

QWidget* CLibWorkWin::getLibWidget()
{
    return m_browser;
}

void CLibWorkWin::refreshMenuState()
{
    if (!m_browser || !m_browser->HasFocus())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        m_browser->DisableEditActions(it.key(), it.value());
}
