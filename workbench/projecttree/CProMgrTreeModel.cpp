/*
 * Lets the user drag program POUs into tasks as copies and move task entries within or between
 * tasks, keeping the task's program list in step with the tree rows. A drag starts in mimeData,
 * which packs the item's row and address and remembers the mime object in m_ownDrag. SourceIndex
 * accepts a payload from that same object alone and turns it back into an index. canDropMimeData
 * gives the early answer; dropMimeData checks again and makes the change. Rows and list positions
 * are different counts, because hidden programs have no row, so rows are converted before a list
 * is touched.
 */
#include "CProMgrTreeModel.h"

#include "CEditorMainWin.h"
#include "CProMgrDockWin.h"
#include "ProTreeItems.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>

#include <QDataStream>
#include <QMimeData>

namespace {

namespace NT = vp::NodeType;

int nodeTypeOf(const QModelIndex& index)
{
    return index.data(vp::tree::NodeTypeRole).toInt();
}

// Row, column and item address, in the order SourceIndex reads them back. The address has meaning
// only while this model's items live, so it must not be stored or passed to another process.
QByteArray indexPayload(const QModelIndex& index)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint32(index.row()) << qint32(index.column()) << quint64(quintptr(index.internalPointer()));
    return bytes;
}

// The item of that address among the model's items, or null: an address is
// never followed before it is found here.
CTreeItem* findItem(CTreeItem* item, quint64 address)
{
    if (!item)
        return nullptr;
    for (int row = 0; row < item->childCount(); ++row) {
        CTreeItem* child = item->child(row);
        if (quint64(quintptr(child)) == address)
            return child;
        if (CTreeItem* found = findItem(child, address))
            return found;
    }
    return nullptr;
}

// The list position a drop row of a task item stands for: the shown entry
// at that row, the end for -1 or a row after the last shown entry.
int listPositionOfRow(const CTask* task, int row)
{
    // With list positions 0 and 2 shown and 1 hidden, row 1 gives position 2, and row 2 lies past
    // the last shown entry and gives -1.
    const QList<int> shown = vp::tree::ShownTaskEntries(task);
    if (row < 0 || row >= shown.size())
        return -1;
    return shown.at(row);
}

}  // namespace

CProMgrTreeModel::CProMgrTreeModel(QObject* parent) : CTreeModel(parent) {}

QStringList CProMgrTreeModel::mimeTypes() const
{
    return {QLatin1String(vp::MimeFormat::DragTaskPou), QLatin1String(vp::MimeFormat::DragPrgPou),
            QLatin1String(vp::MimeFormat::DragFbFunName)};
}

QMimeData* CProMgrTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // One item per drag: the payload has room for a single row and address.
    if (indexes.size() != 1 || CAppGlobalFunc::GetOnlineProjectFlag())
        return nullptr;
    const QModelIndex index = indexes.first();
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const int type = nodeTypeOf(index);
    const QString edit = index.data(Qt::EditRole).toString();
    auto* data = new QMimeData;
    if (type == NT::TaskProgram) {
        data->setData(QLatin1String(vp::MimeFormat::DragTaskPou), indexPayload(index));
    } else if (type == NT::Pou) {
        // A program carries two formats, the payload for a drop on a task and its bare name. Other
        // POUs carry the name alone, which the drop methods here don't accept.
        if (edit.contains(vp::tree::PouTypeSuffix(vp::PouType::Program)))
            data->setData(QLatin1String(vp::MimeFormat::DragPrgPou), indexPayload(index));
        data->setData(QLatin1String(vp::MimeFormat::DragFbFunName), RemoveTypeSuffix(edit).toUtf8());
    } else {
        delete data;
        return nullptr;
    }
    m_ownDrag = data;
    return data;
}

// Turns a drag payload back into an index of this model, or an invalid one. payloadRow is written
// only on success.
QModelIndex CProMgrTreeModel::SourceIndex(const QMimeData* data, const QString& format, int* payloadRow) const
{
    if (!data || !m_ownDrag || data != m_ownDrag.data() || !data->hasFormat(format))
        return QModelIndex();
    QDataStream s(data->data(format));
    qint32 row = -1;
    qint32 column = -1;
    quint64 address = 0;
    s >> row >> column >> address;
    if (s.status() != QDataStream::Ok || column != 0)
        return QModelIndex();
    CTreeItem* item = findItem(rootItem(), address);
    // The row must still match: if the tree changed during the drag, the item may have moved or
    // its address may now belong to a new item.
    if (!item || item->childNumber() != row)
        return QModelIndex();
    if (payloadRow)
        *payloadRow = row;
    return indexForItem(item);
}

// The task is looked up by the item's edit text, so that text must stay equal to the task's name
// in the station.
CTask* CProMgrTreeModel::TaskOf(const QModelIndex& taskIndex)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || nodeTypeOf(taskIndex) != NT::Task)
        return nullptr;
    return station->Tasks().GetCurrentTask(taskIndex.data(Qt::EditRole).toString());
}

bool CProMgrTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent) const
{
    if (!data || !m_ownDrag || data != m_ownDrag.data())
        return false;
    if (data->hasFormat(QLatin1String(vp::MimeFormat::DragPrgPou))) {
        if (action != Qt::CopyAction)
            return false;
    } else if (data->hasFormat(QLatin1String(vp::MimeFormat::DragTaskPou))) {
        if (action != Qt::MoveAction)
            return false;
    } else {
        return false;
    }
    // A drop straight onto an item arrives with row -1, which makes this index invalid; the test
    // of the parent then decides.
    const QModelIndex at = index(row, column < 0 ? 0 : column, parent);
    return nodeTypeOf(at) == NT::Task || nodeTypeOf(parent) == NT::Task;
}

bool CProMgrTreeModel::InsertEntryCopy(const QModelIndex& source, const QModelIndex& task, int row)
{
    // Only an item of this model takes rows here: the base model would put
    // the entry under its root for an index of another model.
    if (task.model() != this)
        return false;
    // A negative row appends. The row counts tree rows, not positions in the task's program list.
    const int at = row < 0 ? rowCount(task) : row;
    if (at > rowCount(task))
        return false;
    auto* copy = new CTreeItem(columnCount());
    copy->deepCopyFrom(*getItem(source));
    // The source may be a POU item, but a row below a task must be a task entry: flags, mimeData
    // and the move branch of dropMimeData go by this type.
    copy->setData(0, vp::tree::NodeTypeRole, NT::TaskProgram);
    // On success the tree owns the copy; on failure it still belongs to this method and is
    // deleted.
    if (!insertItem(at, copy, task)) {
        delete copy;
        return false;
    }
    return true;
}

void CProMgrTreeModel::MarkModified()
{
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CProMgrDockWin* dock = nullptr;
    if (GetProMgrDockWin(dock))
        emit dock->sendProjectModified();
}

bool CProMgrTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    if (!data || CAppGlobalFunc::GetOnlineProjectFlag())
        return false;
    if (data->hasFormat(QLatin1String(vp::MimeFormat::DragPrgPou))) {
        if (nodeTypeOf(parent) != NT::Task || action != Qt::CopyAction)
            return false;
        const QModelIndex source = SourceIndex(data, QLatin1String(vp::MimeFormat::DragPrgPou));
        if (!source.isValid() || nodeTypeOf(source) != NT::Pou || !parent.isValid())
            return false;
        CTask* task = TaskOf(parent);
        if (!task || row > rowCount(parent))
            return false;
        // The task first: a drop the task model cannot take changes nothing.
        const int position = listPositionOfRow(task, row);
        // The row goes in before the list entry, so a refused insert leaves the task's list
        // untouched.
        if (!InsertEntryCopy(source, parent, row))
            return false;
        task->addPou(RemoveTypeSuffix(source.data(Qt::EditRole).toString()), position);
        MarkModified();
        return true;
    }
    if (data->hasFormat(QLatin1String(vp::MimeFormat::DragTaskPou))) {
        if (nodeTypeOf(parent) != NT::Task || action != Qt::MoveAction)
            return false;
        int sourceRow = -1;
        const QModelIndex source = SourceIndex(data, QLatin1String(vp::MimeFormat::DragTaskPou), &sourceRow);
        if (!source.isValid() || nodeTypeOf(source) != NT::TaskProgram)
            return false;
        const QModelIndex sourceTask = source.parent();
        if (!sourceTask.isValid() || !parent.isValid() || sourceRow >= rowCount(sourceTask) ||
            row > rowCount(parent))
            return false;
        const bool sameTask = sourceTask == parent;
        // Drops that would leave the entry where it is. For source row 1 these are rows 1 and 2,
        // the gaps just before and after it; for the last row also -1, the end.
        if (sameTask && (row == sourceRow || row == sourceRow + 1 || (row < 0 && sourceRow == rowCount(parent) - 1)))
            return false;
        CTask* from = TaskOf(sourceTask);
        CTask* to = TaskOf(parent);
        if (!from || !to)
            return false;
        const int fromPosition = listPositionOfRow(from, sourceRow);
        if (fromPosition < 0)
            return false;
        const int toPosition = listPositionOfRow(to, row);
        // Within a task the drop row counts in the list as it was before the
        // move; the task model counts after taking the entry out.
        int destination = toPosition < 0 ? from->GetPouList().size() : toPosition;
        // With A, B, C, D and A dropped before C, fromPosition is 0 and toPosition 2; once A is
        // out, C sits at 1, so the destination is 1 and the result B, A, C, D. Moving upwards
        // needs no correction. Only a move within one task uses this value.
        if (destination > fromPosition)
            --destination;
        if (sameTask) {
            if (!from->movePou(fromPosition, destination))
                return false;
        } else {
            QString name;
            if (!from->takeAtPou(fromPosition, name))
                return false;
            to->addPou(name, toPosition);
        }
        // The source row is still in the tree here, so the drop row needs no correction, unlike
        // the list position.
        if (!InsertEntryCopy(source, parent, row)) {
            // Put the task lists back as they were.
            if (sameTask) {
                // The destination already counts without the entry, so it is where the entry now
                // stands, and the same call with swapped arguments undoes the move.
                from->movePou(destination, fromPosition);
            } else {
                QString name;
                // An appended entry is the last one of the target list; otherwise it stands at
                // toPosition.
                to->takeAtPou(toPosition < 0 ? to->GetPouList().size() - 1 : toPosition, name);
                from->addPou(name, fromPosition);
            }
            return false;
        }
        MarkModified();
        // The list has moved and the new row exists, but the old row has not been removed by this
        // method; the flag records that the move went through.
        m_moveCompleted = true;
        return true;
    }
    return false;
}

Qt::DropActions CProMgrTreeModel::supportedDropActions() const
{
    // Copy serves programs dragged into a task, move serves task entries; the drop methods tie
    // each format to its action.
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
    // Online, no item can be dragged or dropped on, matching the refusals in mimeData and
    // dropMimeData.
    if (!index.isValid() || CAppGlobalFunc::GetOnlineProjectFlag())
        return f;
    const int type = index.data(vp::tree::NodeTypeRole).toInt();
    if (type == vp::NodeType::Task)
        f |= Qt::ItemIsDropEnabled;
    else if (type == vp::NodeType::TaskProgram || type == vp::NodeType::Pou)
        f |= Qt::ItemIsDragEnabled;
    return f;
}
