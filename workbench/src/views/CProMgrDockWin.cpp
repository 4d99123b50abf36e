/*
 * Holds the project tree view and swaps the model beneath it. InitTreeModel builds a fresh model
 * with the document node as its first row, ClearTree takes it away, and the root functions work on
 * row 0 of whichever model is current. With no model they return null or do nothing, so they may
 * be called between a close and the next open.
 */
#include "CProMgrDockWin.h"

#include <common/CTreeItem.h>
#include <common/CTreeModel.h>
#include <common/CTreeView.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAction>

namespace {

constexpr int kNodeTypeRole = Qt::UserRole + 1;

}  // namespace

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
    // Focus must be on the view itself; an editor opened inside it does not count.
    return m_view && m_view->hasFocus() && m_view->currentIndex().isValid();
}

bool CProMgrDockWin::InitTreeModel(bool /*afterOpen*/)
{
    if (!m_view)
        return false;
    CTreeModel* old = m_model;
    m_model = new CTreeModel(this);
    m_model->insertColumns(0, 1);
    // Without a station the model gets its column but no rows, and GetRootItem then returns null.
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        const QString name = CAppGlobalFunc::GetProjectName();
        auto* root = new CTreeItem(1);
        root->setData(0, Qt::DisplayRole, name);
        root->setData(0, Qt::ToolTipRole, name);
        root->setData(0, kNodeTypeRole, 0);
        m_model->insertItem(-1, root);
        m_station = station;
    }
    m_view->setModel(m_model);
    m_view->clearSelection();
    m_view->setCurrentIndex(QModelIndex());
    // Deleted last, once the view already shows the new model and no longer refers to the old one.
    delete old;
    return true;
}

bool CProMgrDockWin::ClearTree()
{
    if (!m_model)
        return false;
    m_model->removeAll();
    // The view lets go of the model before it is deleted.
    if (m_view)
        m_view->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    return true;
}

void CProMgrDockWin::RefreshTreeItems(CTreeItem* /*item*/)
{
    if (!m_model)
        return;
    // Nothing changes between the two signals; the pair alone makes attached views lay out their
    // items again.
    emit m_model->layoutAboutToBeChanged();
    emit m_model->layoutChanged();
}

void CProMgrDockWin::UpdateEditActionState(int id, QAction* action)
{
    if (!action)
        return;
    // The document node can be neither cut, copied, pasted nor deleted;
    // only Find applies to it.
    action->setEnabled(id == 20700 && GetRootItem() && CAppGlobalFunc::GetOnlineProjectFlag() == 0);
}

CTreeItem* CProMgrDockWin::GetRootItem() const
{
    if (!m_model || m_model->rowCount() == 0)
        return nullptr;
    return m_model->getItem(m_model->index(0, 0));
}

void CProMgrDockWin::RenameRootItem(const QString& name)
{
    if (!GetRootItem())
        return;
    const QModelIndex root = m_model->index(0, 0);
    m_model->setData(root, name, Qt::DisplayRole);
    m_model->setData(root, name, Qt::ToolTipRole);
}
