#include "CProMgrDockWin.h"

#include <common/CTreeView.h>

CProMgrDockWin::CProMgrDockWin(const QString& title, QWidget* parent) : CBaseDockWin(title, parent)
{
    m_view = new CTreeView(this);
    m_view->setHeaderHidden(true);
    m_view->setObjectName(QStringLiteral("proMgrTreeView"));
    setWidget(m_view);
}

CProMgrDockWin::~CProMgrDockWin() = default;

bool CProMgrDockWin::HasCurrentItem() const
{
    return m_view && m_view->hasFocus() && m_view->currentIndex().isValid();
}
