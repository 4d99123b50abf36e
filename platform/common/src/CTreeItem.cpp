/*
 * Implements a tree node that keeps one hash of role values per column and owns its children
 * through raw pointers. Deleting an item deletes its subtree, and takeChild() is the way to get a
 * child out alive. Structural calls check their range first and return false or null without
 * changing anything. Column changes run down the subtree and tolerate children with fewer columns
 * than their parent.
 */
#include <common/CTreeItem.h>

CTreeItem::CTreeItem(int columns, CTreeItem* parent)
    : m_columns(qMax(0, columns)), m_parent(parent)
{
}

CTreeItem::~CTreeItem()
{
    qDeleteAll(m_children);
}

int CTreeItem::storedRole(int role)
{
    return role == Qt::EditRole ? int(Qt::DisplayRole) : role;
}

QVariant CTreeItem::data(int column, int role) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return m_columns.at(column).value(storedRole(role));
}

bool CTreeItem::setData(int column, int role, const QVariant& value)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    QHash<int, QVariant>& roles = m_columns[column];
    // An invalid value erases the entry, so the hash holds no empty leftovers.
    if (value.isValid())
        roles.insert(storedRole(role), value);
    else
        roles.remove(storedRole(role));
    return true;
}

CTreeItem* CTreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int CTreeItem::childCount() const
{
    return m_children.size();
}

int CTreeItem::columnCount() const
{
    return m_columns.size();
}

CTreeItem* CTreeItem::parent() const
{
    return m_parent;
}

void CTreeItem::setParent(CTreeItem* parent)
{
    m_parent = parent;
}

int CTreeItem::childNumber() const
{
    // Searches the parent's list, so the cost grows with the number of siblings.
    return m_parent ? m_parent->m_children.indexOf(const_cast<CTreeItem*>(this)) : 0;
}

bool CTreeItem::insertChildren(int position, int count, int columns)
{
    if (position < 0 || position > m_children.size() || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
        m_children.insert(position + i, new CTreeItem(columns, this));
    return true;
}

bool CTreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_children.size())
        return false;
    // The position stays fixed because later children move up: removing 2 at 1 from a, b, c, d
    // deletes b, then c.
    for (int i = 0; i < count; ++i)
        delete m_children.takeAt(position);
    return true;
}

bool CTreeItem::insertChild(int position, CTreeItem* item)
{
    if (!item || position < 0 || position > m_children.size())
        return false;
    // A former parent's list is not touched. The item must be free of it beforehand, for instance
    // through takeChild(), or two parents would delete it.
    m_children.insert(position, item);
    item->m_parent = this;
    return true;
}

CTreeItem* CTreeItem::takeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    CTreeItem* item = m_children.takeAt(row);
    item->m_parent = nullptr;
    return item;
}

bool CTreeItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > m_columns.size() || columns < 0)
        return false;
    m_columns.insert(position, columns, {});
    // A shorter child gets the columns at its end: for position 3, a child with 2 columns inserts
    // at 2.
    for (CTreeItem* child : qAsConst(m_children))
        child->insertColumns(qMin(position, child->columnCount()), columns);
    return true;
}

bool CTreeItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > m_columns.size())
        return false;
    m_columns.remove(position, columns);
    for (CTreeItem* child : qAsConst(m_children)) {
        // Clips the range to what the child has: removing 2 columns at 1 from a child with 2
        // columns removes just 1.
        const int from = qMin(position, child->columnCount());
        child->removeColumns(from, qMin(columns, child->columnCount() - from));
    }
    return true;
}

void CTreeItem::deepCopyFrom(const CTreeItem& other)
{
    if (&other == this)
        return;
    // Copy before letting go of the old children: `other` may be one of them.
    QVector<QHash<int, QVariant>> columns = other.m_columns;
    // The copies stay out of m_children until all are made. If `other` is an ancestor, the
    // recursion comes past this item too and must find its old children, not the growing copy.
    QVector<CTreeItem*> copies;
    copies.reserve(other.m_children.size());
    for (const CTreeItem* source : other.m_children) {
        auto* copy = new CTreeItem(0, this);
        copy->deepCopyFrom(*source);
        copies.append(copy);
    }
    qDeleteAll(m_children);
    m_children = copies;
    m_columns = columns;
}
