#include "CProMgrTreeModel.h"

#include "ProTreeItems.h"

#include <projdata/CAppGlobalFunc.h>

#include <QMimeData>

CProMgrTreeModel::CProMgrTreeModel(QObject* parent) : CTreeModel(parent) {}

QStringList CProMgrTreeModel::mimeTypes() const
{
    return {};
}

QMimeData* CProMgrTreeModel::mimeData(const QModelIndexList&) const
{
    return nullptr;
}

bool CProMgrTreeModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const
{
    return false;
}

bool CProMgrTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::DropActions CProMgrTreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions CProMgrTreeModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags CProMgrTreeModel::flags(const QModelIndex& index) const
{
    // Plain item flags: selectable and enabled, never editable in place
    // (names change through the rename command).
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    if (!index.isValid() || CAppGlobalFunc::GetOnlineProjectFlag())
        return f;
    const int type = index.data(vp::tree::NodeTypeRole).toInt();
    if (type == vp::NodeType::Task)
        f |= Qt::ItemIsDropEnabled;
    else if (type == vp::NodeType::TaskProgram || type == vp::NodeType::Pou)
        f |= Qt::ItemIsDragEnabled;
    return f;
}
