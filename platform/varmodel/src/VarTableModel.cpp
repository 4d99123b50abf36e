/*
 * Routes edits of top-level cells to the view's checks, and lets setCell go past them to the base
 * class.
 */
#include "VarTableModel.h"

#include <varmodel/CVarBaseView.h>

VarTableModel::VarTableModel(CVarBaseView* view) : CTreeModel(view), m_view(view) {}

bool VarTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.parent().isValid())
        return false;
    // Other roles, tool tips for example, skip the checks and are stored directly.
    if (role != Qt::EditRole && role != Qt::DisplayRole && role != Qt::CheckStateRole)
        return CTreeModel::setData(index, value, role);
    return m_view->ApplyCellEdit(index.row(), index.column(), value, role);
}

Qt::ItemFlags VarTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_view->isEditable() || !m_view->IsEditColumn(index.column()))
        return f;
    // Check boxes toggle through CheckStateRole and need no text editor, so ItemIsEditable stays
    // off.
    if (index.column() == vp::varcol::ReadOnly || index.column() == vp::varcol::Force)
        return f | Qt::ItemIsUserCheckable;
    if (index.column() != vp::varcol::Online)
        f |= Qt::ItemIsEditable;
    return f;
}

// Naming the base class avoids the override above, which would call ApplyCellEdit.
bool VarTableModel::setCell(int row, int column, const QVariant& value, int role)
{
    return CTreeModel::setData(index(row, column), value, role);
}
