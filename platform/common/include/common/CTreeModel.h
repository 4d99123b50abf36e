#pragma once

#include <common/CTreeItem.h>

#include <QAbstractItemModel>

// An item model over CTreeItem rows below one invisible root item. Every
// row has the model's column count; any role can be stored per cell. The
// horizontal header texts (and other header roles) live in the root item.
// Rows come and go through beginInsertRows/beginRemoveRows/beginMoveRows,
// so views keep their state (selection, expansion) across single changes.
class CTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CTreeModel(QObject* parent = nullptr);
    ~CTreeModel() override;

    // The item of an index; the invisible root item for an invalid index
    // (or one of another model).
    CTreeItem* getItem(const QModelIndex& index) const;
    CTreeItem* rootItem() const;
    // The index of an item of this model; invalid for the root or null.
    QModelIndex indexForItem(const CTreeItem* item, int column = 0) const;

    // Removes every row; columns and header data stay.
    void removeAll();
    // Adopts `item` with its subtree as row `row` of `parent` (-1: at the
    // end). Missing columns are added to it. False (the item is not taken)
    // for a row out of range.
    bool insertItem(int row, CTreeItem* item, const QModelIndex& parent = QModelIndex());

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    bool insertRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    // Columns are the same for every row; the parent is not looked at.
    bool insertColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;
    // Moves rows within or across parents; `destinationChild` counts in the
    // destination's rows as they were before the move. False for a move onto
    // itself or into the moved rows' own subtree.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

private:
    QModelIndex rowParent(const QModelIndex& index) const;

    CTreeItem* m_root;
};
