#pragma once
// The item model of the project tree: Common's tree model with the tree's
// own item flags (nothing is edited in place; programs drag, tasks take
// drops, neither while online) and the drag formats of the tree.
//
// Programs go into tasks and task entries move by drag and drop. The index
// formats carry an item's address, which means something only to the model
// that wrote it: a drop in an index format is taken only from the drag data
// this model made (the same object, so never from another process), and the
// address is looked up among the model's own items before it is used.

#include <common/CTreeModel.h>

#include <QPointer>

class CTask;

class CProMgrTreeModel : public CTreeModel {
    Q_OBJECT
public:
    explicit CProMgrTreeModel(QObject* parent = nullptr);

    // Set and read by a drop that moves a task's program.
    bool IsMoveCompleted() const { return m_moveCompleted; }
    void SetMoveCompleted(bool completed) { m_moveCompleted = completed; }

    // "prgmgrdragdrop/task_pou_index", "prgmgrdragdrop/prg_pou_index",
    // "prgmgrdragdrop/fb_fun_pou_name".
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
    // The index an index payload names, when the data is this model's own
    // drag data and the payload names one of its items; else invalid.
    QModelIndex SourceIndex(const QMimeData* data, const QString& format, int* payloadRow = nullptr) const;
    // The task of a task item (by its edit text), or null.
    static CTask* TaskOf(const QModelIndex& taskIndex);
    // Inserts a copy of the source item (as a program entry) at row of the
    // task item; false when the row is out of range or the task item is not
    // one of this model's.
    bool InsertEntryCopy(const QModelIndex& source, const QModelIndex& task, int row);
    void MarkModified();

    bool m_moveCompleted = false;
    // The drag data this model made last (owned by the drag).
    mutable QPointer<QMimeData> m_ownDrag;
};
