#pragma once

#include <QHash>
#include <QVariant>
#include <QVector>

// One row of a CTreeModel: a value per column and role, and the child rows.
// An item owns its children. Qt::DisplayRole and Qt::EditRole are one value
// (as in QStandardItem): writing either changes both; any other role is kept
// on its own.
class CTreeItem {
public:
    explicit CTreeItem(int columns = 0, CTreeItem* parent = nullptr);
    ~CTreeItem();

    CTreeItem(const CTreeItem&) = delete;
    CTreeItem& operator=(const CTreeItem&) = delete;

    QVariant data(int column, int role = Qt::DisplayRole) const;
    // False for a column the item does not have.
    bool setData(int column, int role, const QVariant& value);

    CTreeItem* child(int row) const;   // null when out of range
    int childCount() const;
    int columnCount() const;
    CTreeItem* parent() const;
    // Only the back pointer; the item does not move between child lists.
    void setParent(CTreeItem* parent);
    int childNumber() const;           // row within the parent, 0 for a root

    // New empty children with `columns` columns at `position`
    // (0 <= position <= childCount()).
    bool insertChildren(int position, int count, int columns);
    bool removeChildren(int position, int count);
    // Adopts an existing item (and its subtree) as child at `position`.
    bool insertChild(int position, CTreeItem* item);
    // Hands a child and its subtree to the caller; it has no parent then.
    CTreeItem* takeChild(int row);

    // Columns are added to or removed from this item and its whole subtree.
    bool insertColumns(int position, int columns);
    bool removeColumns(int position, int columns);

    // Makes this item a copy of `other`: its column values and, as new
    // items, its whole subtree. The parent link stays.
    void deepCopyFrom(const CTreeItem& other);

private:
    static int storedRole(int role);

    QVector<QHash<int, QVariant>> m_columns;
    QVector<CTreeItem*> m_children;
    CTreeItem* m_parent;
};
