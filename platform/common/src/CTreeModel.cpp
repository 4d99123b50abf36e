/*
 * Presents a tree of CTreeItem objects to Qt's views, with a hidden root item that holds the
 * top-level rows, the header values and the column count for the whole model. An index carries its
 * item as the internal pointer, and getItem turns it back into the item. Methods that change rows
 * first settle the parent through rowParent and check the ranges, then touch the items between the
 * matching begin and end calls, from which the views update their own state.
 */
#include <common/CTreeModel.h>

CTreeModel::CTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(new CTreeItem(0))
{
}

CTreeModel::~CTreeModel()
{
    delete m_root;
}

CTreeItem* CTreeModel::getItem(const QModelIndex& index) const
{
    // An invalid index, or one from another model, stands for the root. The model check also keeps
    // a foreign internal pointer from being cast to CTreeItem.
    if (index.isValid() && index.model() == this)
        if (auto* item = static_cast<CTreeItem*>(index.internalPointer()))
            return item;
    return m_root;
}

CTreeItem* CTreeModel::rootItem() const
{
    return m_root;
}

QModelIndex CTreeModel::indexForItem(const CTreeItem* item, int column) const
{
    // The root has no index of its own. It gets the invalid index, which getItem maps back to the
    // root.
    if (!item || item == m_root || column < 0 || column >= m_root->columnCount())
        return {};
    return createIndex(item->childNumber(), column, const_cast<CTreeItem*>(item));
}

// Rows hang below column 0 of their parent.
QModelIndex CTreeModel::rowParent(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    return index.column() == 0 ? index : index.sibling(index.row(), 0);
}

void CTreeModel::removeAll()
{
    if (m_root->childCount() > 0)
        removeRows(0, m_root->childCount());
}

bool CTreeModel::insertItem(int row, CTreeItem* item, const QModelIndex& parent)
{
    const QModelIndex at = rowParent(parent);
    CTreeItem* parentItem = getItem(at);
    if (row < 0)
        row = parentItem->childCount();
    if (!item || item == m_root || row > parentItem->childCount())
        return false;
    // An item with fewer columns than the root is widened before it is announced, so the row has
    // its cells when views first ask for them.
    if (item->columnCount() < m_root->columnCount())
        item->insertColumns(item->columnCount(), m_root->columnCount() - item->columnCount());
    beginInsertRows(at, row, row);
    parentItem->insertChild(row, item);
    endInsertRows();
    return true;
}

QVariant CTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return getItem(index)->data(index.column(), role);
}

bool CTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;
    CTreeItem* item = getItem(index);
    // An equal value counts as success without a signal, but only if the item really has this
    // column; where it has none, an unset value could compare equal to an empty one.
    if (item->data(index.column(), role) == value)
        return item->columnCount() > index.column();
    if (!item->setData(index.column(), role, value))
        return false;
    QVector<int> roles{role};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        roles = {Qt::DisplayRole, Qt::EditRole};
    emit dataChanged(index, index, roles);
    return true;
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        // A section without a stored value falls to the base class, which labels it with its
        // number, counted from 1.
        const QVariant value = m_root->data(section, role);
        if (value.isValid())
            return value;
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool CTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                               int role)
{
    if (orientation != Qt::Horizontal || !m_root->setData(section, role, value))
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= m_root->columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    CTreeItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex CTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    CTreeItem* parentItem = getItem(index)->parent();
    // A top-level item's parent is the root, which views know as the invalid index.
    if (!parentItem || parentItem == m_root)
        return {};
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int CTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return getItem(parent)->childCount();
}

int CTreeModel::columnCount(const QModelIndex&) const
{
    return m_root->columnCount();
}

bool CTreeModel::insertRows(int position, int rows, const QModelIndex& parent)
{
    const QModelIndex at = rowParent(parent);
    CTreeItem* parentItem = getItem(at);
    if (rows < 1 || position < 0 || position > parentItem->childCount())
        return false;
    // The last row is inclusive: three rows at position 2 are announced as 2 to 4.
    beginInsertRows(at, position, position + rows - 1);
    parentItem->insertChildren(position, rows, m_root->columnCount());
    endInsertRows();
    return true;
}

bool CTreeModel::removeRows(int position, int rows, const QModelIndex& parent)
{
    const QModelIndex at = rowParent(parent);
    CTreeItem* parentItem = getItem(at);
    if (rows < 1 || position < 0 || position + rows > parentItem->childCount())
        return false;
    beginRemoveRows(at, position, position + rows - 1);
    parentItem->removeChildren(position, rows);
    endRemoveRows();
    return true;
}

bool CTreeModel::insertColumns(int position, int columns, const QModelIndex&)
{
    // The parent is ignored, because all levels share the root's column count.
    if (columns < 1 || position < 0 || position > m_root->columnCount())
        return false;
    beginInsertColumns(QModelIndex(), position, position + columns - 1);
    m_root->insertColumns(position, columns);
    endInsertColumns();
    return true;
}

bool CTreeModel::removeColumns(int position, int columns, const QModelIndex&)
{
    if (columns < 1 || position < 0 || position + columns > m_root->columnCount())
        return false;
    beginRemoveColumns(QModelIndex(), position, position + columns - 1);
    m_root->removeColumns(position, columns);
    endRemoveColumns();
    return true;
}

bool CTreeModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                          const QModelIndex& destinationParent, int destinationChild)
{
    const QModelIndex from = rowParent(sourceParent);
    const QModelIndex to = rowParent(destinationParent);
    // rowParent turns a foreign index into an invalid one, which getItem would read as the root; a
    // move must not quietly land there.
    if ((sourceParent.isValid() && !from.isValid()) || (destinationParent.isValid() && !to.isValid()))
        return false;
    CTreeItem* source = getItem(from);
    CTreeItem* destination = getItem(to);
    if (count < 1 || sourceRow < 0 || sourceRow + count > source->childCount()
        || destinationChild < 0 || destinationChild > destination->childCount())
        return false;
    // Refuses moves onto themselves and into their own subtree.
    if (!beginMoveRows(from, sourceRow, sourceRow + count - 1, to, destinationChild))
        return false;
    QVector<CTreeItem*> moved;
    // takeChild closes the gap, so the next row to take is again at sourceRow.
    for (int i = 0; i < count; ++i)
        moved.append(source->takeChild(sourceRow));
    int at = destinationChild;
    // destinationChild counts rows as they were before the move. Within one parent, taking rows
    // from above the target shifts it up: with A B C D E, moving 2 rows from 1 to 4 first leaves A
    // D E, so at becomes 4 - 2 = 2 and the result is A D B C E.
    if (source == destination && destinationChild > sourceRow)
        at -= count;
    for (CTreeItem* item : qAsConst(moved))
        destination->insertChild(at++, item);
    endMoveRows();
    return true;
}
