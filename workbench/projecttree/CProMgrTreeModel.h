#pragma once
// The item model of the project tree: Common's tree model with the tree's
// own item flags (nothing is edited in place; programs drag, tasks take
// drops, neither while online) and the drag formats of the tree.

#include <common/CTreeModel.h>

class CProMgrTreeModel : public CTreeModel {
    Q_OBJECT
public:
    explicit CProMgrTreeModel(QObject* parent = nullptr);

    // Set and read by a drop that moves a task's program.
    bool IsMoveCompleted() const { return m_moveCompleted; }
    void SetMoveCompleted(bool completed) { m_moveCompleted = completed; }

    // Until the tree's drag formats exist, nothing is dragged and nothing is
    // dropped (the base model would insert foreign rows into the tree).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool m_moveCompleted = false;
};
