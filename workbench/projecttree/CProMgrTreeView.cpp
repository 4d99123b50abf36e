/*
 * Shows the project tree and turns keys, double clicks, context menus and drops into signals;
 * apart from adding programs to tasks, the project itself is changed by whoever is connected to
 * them. A command starts from the current item, whose node type picks the signal, and runs only
 * while the online state allows it. Menus list just the commands that have a listener. Library
 * devices follow their own drag path, where each hardware node is asked once per drag whether it
 * takes the device; other drags go to the base class. The lower part inserts, finds and refreshes
 * rows, keeping the program rows below tasks in step with the station.
 */
#include "CProMgrTreeView.h"

#include "CEditorMainWin.h"
#include "CProMgrDockWin.h"
#include "CProMgrTreeModel.h"
#include "FrameHelpers.h"
#include "ProTreeItems.h"

#include <core/AddDeviceDialog.h>
#include <core/CUnknown.h>
#include <core/HWLibTree.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/ServiceContainers.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QDataStream>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <memory>

using vp::tree::DataRole;
using vp::tree::NodeTypeRole;

namespace {

namespace NT = vp::NodeType;

// An invalid index yields an empty variant and so 0, which lets callers ask for the type of a
// parent without checking first that there is one.
int nodeTypeOf(const QModelIndex& index)
{
    return index.data(NodeTypeRole).toInt();
}

bool isHardwareNode(int type)
{
    return type == NT::HwModule || type == NT::HwPort || type == NT::HwProtocol;
}

// The returned data belongs to the clipboard and is valid only until its content changes, so it is
// read at once and never kept.
const QMimeData* clipboardData()
{
    const QClipboard* clipboard = QApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

// The four header fields every POU and action record starts with.
struct RecordHeader {
    // Set only when all four fields were read. A record cut short leaves some fields filled and ok
    // false, so ok is to be tested before any other field.
    bool ok = false;
    QString name;
    QString alias;
    qint8 pouType = -1;
    qint8 language = -1;
};

RecordHeader readHeader(const char* format)
{
    RecordHeader h;
    const QMimeData* data = clipboardData();
    if (!data || !data->hasFormat(QLatin1String(format)))
        return h;
    // The read order must match the order in which the record was written: name, alias, type,
    // language, the last two as one byte each. Whatever follows in the record is left unread.
    QDataStream s(data->data(QLatin1String(format)));
    s >> h.name >> h.alias >> h.pouType >> h.language;
    h.ok = s.status() == QDataStream::Ok;
    return h;
}

bool isSfcPou(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // POUs are looked up by upper case name, so the caller may pass any spelling. With no station
    // or no such POU the answer is false.
    CPOU* pou = station ? station->POUs().Lookup(name.toUpper()) : nullptr;
    return pou && pou->GetPOULanguage() == vp::PouLang::SFC;
}

// The parent of an action item is a task's program entry: such an action
// is only shown there, it is edited below its POU.
bool actionBelowTask(const QModelIndex& index)
{
    return nodeTypeOf(index) == NT::SfcAction && nodeTypeOf(index.parent()) == NT::TaskProgram;
}

}  // namespace

CProTreeView::CProTreeView(QWidget* parent) : CTreeView(parent)
{
    // The delete, copy and paste commands act on one current item, so no more than one row can be
    // selected.
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CProMgrTreeView::CProMgrTreeView(QWidget* parent) : CProTreeView(parent)
{
    setHeaderHidden(true);
    setItemsExpandable(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    // Drag events of a scroll area arrive at its viewport, so that widget has to accept drops as
    // well.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setRootIsDecorated(true);
    // Long names stand whole: the column is as wide as its widest row and
    // the view scrolls sideways when that is wider than the dock.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolling per item would jump by whole columns, which is of little use when one column is
    // wider than the dock.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A device drag's frame belongs to the row under the mouse: a scroll
    // takes it away until the mouse moves again.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { ShowDeviceTarget(QModelIndex()); });
}

// A signal without a listener counts as a command that is not available: its menu entry is left
// out, and device drops are refused if theirs are not connected.
bool CProMgrTreeView::IsOffered(const QMetaMethod& signal) const
{
    return signal.isValid() && isSignalConnected(signal);
}

bool CProMgrTreeView::EditableCurrentItem(QModelIndex& current) const
{
    // current is written even when the answer is false, so callers must use it only after a true
    // result.
    current = currentIndex();
    return CAppGlobalFunc::GetOnLineIdleFlag() && current.isValid() && qobject_cast<CTreeModel*>(model());
}

// Hardware items hold the object ID in their data role, not a pointer. The node is looked up on
// each call, so an item whose node is gone gives null, which callers have to test for.
CUnknown* CProMgrTreeView::HardwareNodeOf(const QModelIndex& index) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDPContainer* dp = station ? station->GetBaseDpContainer() : nullptr;
    return dp ? dp->getObjectByID(index.data(DataRole).toUInt()) : nullptr;
}

// --- edit commands ---------------------------------------------------------------------------

void CProMgrTreeView::DeleteCurrentItem()
{
    QModelIndex current;
    if (!EditableCurrentItem(current))
        return;
    // Nothing is removed here. The signals carry no arguments, so the listener has to work on the
    // current item; node types without a case, such as the roots, ignore the command.
    switch (nodeTypeOf(current)) {
    case NT::DataType: emit delDataType(); break;
    case NT::GlobalVarGroup: emit delGlobalVar(); break;
    case NT::Task: emit delTask(); break;
    case NT::TaskProgram: emit delTaskPou(); break;
    case NT::PouFolder: emit delFolder(); break;
    case NT::Pou: emit delPou(); break;
    case NT::SfcAction:
        if (!actionBelowTask(current))
            emit delPou();
        break;
    case NT::HwModule:
    case NT::HwPort:
    case NT::HwProtocol: {
        // The node decides whether it can go (a port cannot).
        CUnknown* node = HardwareNodeOf(current);
        if (node && node->isRemovable())
            emit deleteModule();
        break;
    }
    default: break;
    }
}

void CProMgrTreeView::CopyCurrentItem()
{
    QModelIndex current;
    if (!EditableCurrentItem(current))
        return;
    // Only data types, POUs and actions can be copied. POUs and actions share one signal, so the
    // listener must tell them apart by the current item.
    switch (nodeTypeOf(current)) {
    case NT::DataType: emit DataTypeCopy(); break;
    case NT::Pou: emit pouCopy(); break;
    case NT::SfcAction:
        if (!actionBelowTask(current))
            emit pouCopy();
        break;
    default: break;
    }
}

void CProMgrTreeView::PasteToCurrentItem()
{
    QModelIndex current;
    if (!EditableCurrentItem(current))
        return;
    // The target decides what is pasted: a data type into the type root, a POU into a block root
    // or folder, an action into a POU. Each check reads the clipboard again, since it may have
    // changed since the copy.
    switch (nodeTypeOf(current)) {
    case NT::DataTypeRoot:
        if (CanPasteDataType())
            emit DataTypePaste();
        break;
    case NT::PouBlockRoot:
    case NT::PouFolder:
        if (CanPastePou(current))
            emit pouPaste();
        break;
    case NT::Pou:
        if (CanPasteAction(current))
            emit pasteAction();
        break;
    default: break;
    }
}

// --- paste checks ---------------------------------------------------------------------------

bool CProMgrTreeView::CanPasteDataType() const
{
    const QMimeData* data = clipboardData();
    // Only the format is looked at, not the content, so a true result does not promise that the
    // record can be read.
    return data && data->hasFormat(QLatin1String(vp::MimeFormat::DataTypeCopy));
}

QString CProMgrTreeView::BlockRootNameOf(const QModelIndex& target) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !target.isValid())
        return QString();
    // A folder is found in the station's POU tree by its data role, any other item by its shown
    // text. From there the loop climbs to the node without a father: a folder inside a folder
    // below the function block root still gives the name of that root. Empty means the target was
    // not found.
    const QString key = nodeTypeOf(target) == NT::PouFolder ? target.data(DataRole).toString()
                                                            : target.data(Qt::DisplayRole).toString();
    CPOUTreeNode* node = station->FindPouTreeNode(key);
    if (!node)
        return QString();
    while (node->GetFather())
        node = node->GetFather();
    return node->GetNodeName();
}

bool CProMgrTreeView::CanPastePou(const QModelIndex& target) const
{
    // A POU fits only below the root of its own kind: a function record is taken below the
    // functions root and refused below the programs root.
    const RecordHeader h = readHeader(vp::MimeFormat::PouCopy);
    if (!h.ok)
        return false;
    const QString block = BlockRootNameOf(target);
    if (block.isEmpty())
        return false;
    const QString programs = QString::fromUtf8(vp::BlockRoot::Programs);
    const QString fbs = QString::fromUtf8(vp::BlockRoot::FunctionBlocks);
    const QString funs = QString::fromUtf8(vp::BlockRoot::Functions);
    if ((block == fbs && h.pouType == vp::PouType::FunctionBlock) ||
        (block == funs && h.pouType == vp::PouType::Function) ||
        (block == programs && h.pouType == vp::PouType::Program))
        return true;
    // A record of type action is also taken below function blocks and programs, provided that its
    // name field names an SFC POU of this project. Functions never take one.
    return h.pouType == vp::PouType::Action && (block == fbs || block == programs) && isSfcPou(h.name);
}

// Two things must hold besides a readable action record: the target lies below function blocks or
// programs, and the target POU itself is written in SFC.
bool CProMgrTreeView::CanPasteAction(const QModelIndex& target) const
{
    const RecordHeader h = readHeader(vp::MimeFormat::ActionCopy);
    if (!h.ok || h.pouType != vp::PouType::Action)
        return false;
    const QString block = BlockRootNameOf(target);
    if (block != QString::fromUtf8(vp::BlockRoot::FunctionBlocks) && block != QString::fromUtf8(vp::BlockRoot::Programs))
        return false;
    return isSfcPou(RemoveTypeSuffix(target.data(Qt::EditRole).toString()));
}

// --- mouse and keys -------------------------------------------------------------------------

void CProMgrTreeView::mousePressEvent(QMouseEvent* event)
{
    CProTreeView::mousePressEvent(event);
}

void CProMgrTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    CProTreeView::mouseReleaseEvent(event);
}

// The base class is not called, so Qt's own reaction to a double click, expanding the branch or
// starting an edit, does not happen. What opens is up to the listener of doubleClickItem.
void CProMgrTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !qobject_cast<CTreeModel*>(model()))
        return;
    // A double click on the branch indicator only opens or closes the branch
    // (the first click did that); it opens nothing.
    const QRect rect = visualRect(index);
    // The indicator is taken as the 20 pixels left of the row's content. With the content starting
    // at x = 60, clicks at x = 40 to 59 are dropped here.
    const QRect indicator(rect.left() - 20, rect.top(), 20, rect.height());
    if (indicator.contains(event->pos()))
        return;
    const int type = nodeTypeOf(index);
    // For the types not listed, such as roots and folders, data stays an invalid variant. The
    // signal is still emitted for them.
    QVariant data;
    switch (type) {
    case NT::DataType:
    case NT::GlobalVarGroup:
    case NT::TaskProgram:
    case NT::Pou:
    case NT::HwModule:
    case NT::HwPort:
    case NT::HwProtocol:
    case NT::SfcAction: data = index.data(DataRole); break;
    default: break;
    }
    emit doubleClickItem(index.data(Qt::EditRole).toString(), type, data, index);
}

void CProMgrTreeView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Delete) {
        DeleteCurrentItem();
        return;
    }
    // Returning here also keeps the item view from handling Ctrl+C itself, which would put the
    // row's text on the clipboard in place of the copied record.
    if (key == Qt::Key_C && mods == Qt::ControlModifier) {
        CopyCurrentItem();
        return;
    }
    if (key == Qt::Key_V && mods == Qt::ControlModifier) {
        PasteToCurrentItem();
        return;
    }
    // Names change through the rename command, never in place.
    if (key == Qt::Key_F2)
        return;
    CProTreeView::keyPressEvent(event);
}

// --- context menu ---------------------------------------------------------------------------

template <typename Signal>
QAction* CProMgrTreeView::AddEntry(QMenu* menu, const QString& text, Signal signal)
{
    // Null tells the caller that no entry was made, so a caller that goes on to enable or disable
    // the entry has to test the result first.
    if (!IsOffered(signal))
        return nullptr;
    QAction* action = menu->addAction(text);
    action->setShortcut(QKeySequence());
    // The action is connected straight to the signal, so choosing the entry emits it with no slot
    // in between. The signal says nothing about the item the menu was built for.
    connect(action, &QAction::triggered, this, signal);
    return action;
}

// Gives null for an invalid index, a foreign model or a non-hardware item while online. Otherwise
// the menu may still be empty, or hold only separators, when no command applies. The view is its
// parent, but the caller should delete it after use or menus pile up until the view goes.
QMenu* CProMgrTreeView::CreateContextMenu(const QModelIndex& index)
{
    if (!index.isValid() || !qobject_cast<CTreeModel*>(model()))
        return nullptr;
    const int type = nodeTypeOf(index);
    // While online only the hardware has commands.
    if (CAppGlobalFunc::GetOnlineProjectFlag() && !isHardwareNode(type))
        return nullptr;

    auto* menu = new QMenu(this);
    const QString text = index.data(Qt::DisplayRole).toString();
    switch (type) {
    case NT::ProjectRoot:
        if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project)
            AddEntry(menu, QStringLiteral("工程属性"), &CProMgrTreeView::openProjectProperty);
        break;
    case NT::DataTypeRoot:
        AddEntry(menu, QStringLiteral("添加类型"), &CProMgrTreeView::addDataType);
        menu->addSeparator();
        if (QAction* paste = AddEntry(menu, QStringLiteral("粘贴类型"), &CProMgrTreeView::DataTypePaste))
            paste->setEnabled(CanPasteDataType());
        break;
    case NT::DataType:
        // Types whose text ends in [LIB] can be copied but neither deleted nor renamed from here.
        if (!text.endsWith(QLatin1String("[LIB]"), Qt::CaseInsensitive)) {
            AddEntry(menu, QStringLiteral("删除"), &CProMgrTreeView::delDataType);
            AddEntry(menu, QStringLiteral("重命名"), &CProMgrTreeView::reName);
        }
        menu->addSeparator();
        AddEntry(menu, QStringLiteral("复制类型"), &CProMgrTreeView::DataTypeCopy);
        break;
    case NT::GlobalVarRoot: AddEntry(menu, QStringLiteral("添加组"), &CProMgrTreeView::addGlobalVar); break;
    case NT::GlobalVarGroup:
        // The group TaskDiagGroup and groups whose text ends in .vlk get no entries at all, so no
        // menu opens for them.
        if (text.compare(QLatin1String("TaskDiagGroup"), Qt::CaseInsensitive) != 0 &&
            !text.endsWith(QLatin1String(".vlk"))) {
            AddEntry(menu, QStringLiteral("删除"), &CProMgrTreeView::delGlobalVar);
            AddEntry(menu, QStringLiteral("重命名"), &CProMgrTreeView::reName);
        }
        break;
    case NT::TaskConfig: AddEntry(menu, QStringLiteral("新建任务"), &CProMgrTreeView::newTask); break;
    case NT::Task:
        AddEntry(menu, QStringLiteral("编辑任务"), &CProMgrTreeView::editTask);
        AddEntry(menu, QStringLiteral("删除任务"), &CProMgrTreeView::delTask);
        break;
    case NT::TaskProgram:
        AddEntry(menu, QStringLiteral("删除POU"), &CProMgrTreeView::delTaskPou);
        AddEntry(menu, QStringLiteral("上移POU"), &CProMgrTreeView::upPou);
        AddEntry(menu, QStringLiteral("下移POU"), &CProMgrTreeView::downPou);
        break;
    case NT::PouBlockRoot:
        AddEntry(menu, QStringLiteral("新增文件夹"), &CProMgrTreeView::newFolder);
        AddEntry(menu, QStringLiteral("新增POU"), &CProMgrTreeView::newPou);
        if (QAction* paste = AddEntry(menu, QStringLiteral("粘贴POU"), &CProMgrTreeView::pouPaste))
            paste->setEnabled(CanPastePou(index));
        break;
    case NT::PouFolder:
        AddEntry(menu, QStringLiteral("新增文件夹"), &CProMgrTreeView::newFolder);
        AddEntry(menu, QStringLiteral("删除文件夹"), &CProMgrTreeView::delFolder);
        menu->addSeparator();
        AddEntry(menu, QStringLiteral("新增POU"), &CProMgrTreeView::newPou);
        if (QAction* paste = AddEntry(menu, QStringLiteral("粘贴POU"), &CProMgrTreeView::pouPaste))
            paste->setEnabled(CanPastePou(index));
        AddEntry(menu, QStringLiteral("重命名"), &CProMgrTreeView::reName);
        break;
    case NT::Pou: {
        const QString edit = index.data(Qt::EditRole).toString();
        // The position must be above 0, which asks for a name in front of the program suffix. Only
        // programs can be appended to tasks; function blocks and functions skip this submenu.
        if (edit.lastIndexOf(vp::tree::PouTypeSuffix(vp::PouType::Program)) > 0)
            AddAppendToTaskMenu(menu, index);
        AddEntry(menu, QStringLiteral("打开"), &CProMgrTreeView::openPou);
        AddEntry(menu, QStringLiteral("删除POU"), &CProMgrTreeView::delPou);
        AddEntry(menu, QStringLiteral("重命名"), &CProMgrTreeView::reName);
        AddEntry(menu, QStringLiteral("复制POU"), &CProMgrTreeView::pouCopy);
        // Only an SFC POU has actions, so pasting and adding them is not shown for other
        // languages. The suffix is removed first because the lookup wants the bare name.
        if (isSfcPou(RemoveTypeSuffix(edit))) {
            if (QAction* paste = AddEntry(menu, QStringLiteral("粘贴动作"), &CProMgrTreeView::pasteAction))
                paste->setEnabled(CanPasteAction(index));
            menu->addSeparator();
            AddEntry(menu, QStringLiteral("增加动作"), &CProMgrTreeView::addAction);
        }
        menu->addSeparator();
        AddEntry(menu, QStringLiteral("权限设置"), &CProMgrTreeView::pouAuthSetting);
        AddEntry(menu, QStringLiteral("属性"), &CProMgrTreeView::showProperty);
        break;
    }
    case NT::HwModule:
    case NT::HwPort:
    case NT::HwProtocol:
        // The hardware node adds its own entries, which emit this view's
        // hardware signals.
        if (CUnknown* node = HardwareNodeOf(index))
            node->createContextMenu(menu);
        break;
    case NT::SfcAction:
        // An action below a task's program entry gets an empty menu, in line with the delete and
        // copy commands, which ignore it too.
        if (nodeTypeOf(index.parent()) != NT::TaskProgram) {
            AddEntry(menu, QStringLiteral("打开"), &CProMgrTreeView::openPou);
            AddEntry(menu, QStringLiteral("删除动作"), &CProMgrTreeView::delPou);
            AddEntry(menu, QStringLiteral("重命名"), &CProMgrTreeView::reName);
            AddEntry(menu, QStringLiteral("复制动作"), &CProMgrTreeView::pouCopy);
            menu->addSeparator();
            AddEntry(menu, QStringLiteral("属性"), &CProMgrTreeView::showProperty);
        }
        break;
    default: break;
    }
    return menu;
}

void CProMgrTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu belongs to the current item, not to the row under the mouse, because the commands
    // behind its entries work on the current item.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !qobject_cast<CTreeModel*>(model()))
        return;
    if (CAppGlobalFunc::GetOnlineProjectFlag() && !isHardwareNode(nodeTypeOf(current)))
        return;
    // The menu runs modally and is deleted when this function ends, after the chosen entry has
    // emitted its signal. A menu left with separators only, as for the type root when neither of
    // its commands has a listener, is not shown.
    std::unique_ptr<QMenu> menu(CreateContextMenu(current));
    const bool any = menu && std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                                         [](const QAction* a) { return !a->isSeparator(); });
    if (any)
        menu->exec(event->globalPos());
    QAbstractScrollArea::contextMenuEvent(event);
}

// --- drag ------------------------------------------------------------------------------------

void CProMgrTreeView::startDrag(Qt::DropActions supportedActions)
{
    // Drags work only with the project tree's own model, since it alone carries the flag that
    // FinishDrag reads.
    auto* m = qobject_cast<CProMgrTreeModel*>(model());
    const QModelIndexList indexes = selectedIndexes();
    if (!m || indexes.isEmpty())
        return;
    QMimeData* data = m->mimeData(indexes);
    if (!data)
        return;
    // Must be cleared before the drag runs. A flag left from an earlier move would let FinishDrag
    // delete the source rows of a drag that moved nothing.
    m->SetMoveCompleted(false);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec returns only when the drag is over, and its result says what the target did. Copy is
    // the default action, so a move happens only if the drop or a modifier key asks for one.
    FinishDrag(drag->exec(supportedActions, Qt::CopyAction));
}

// Completes a move by removing the source rows, as the drop has only inserted a copy. Both
// conditions are needed: a move action without the model's flag means that this tree did not
// finish the move, and the source must stay.
void CProMgrTreeView::FinishDrag(Qt::DropAction result)
{
    auto* m = qobject_cast<CProMgrTreeModel*>(model());
    if (!m || result != Qt::MoveAction || !m->IsMoveCompleted())
        return;
    m->SetMoveCompleted(false);
    // Plain indexes would go stale with the first removal: with rows 2 and 4 selected, removing
    // row 2 turns row 4 into row 3. Persistent indexes follow such shifts.
    QList<QPersistentModelIndex> rows;
    // Only ranges that span every column count as whole rows. In a model with one column that
    // means left and right are both 0.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0 && range.right() == m->columnCount(range.parent()) - 1)
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << QPersistentModelIndex(m->index(row, 0, range.parent()));
    for (const QPersistentModelIndex& row : qAsConst(rows))
        if (row.isValid())
            m->removeRows(row.row(), 1, row.parent());
}

// --- devices dropped from the library panel ---------------------------------------------------

namespace {

bool isDeviceDrag(const QMimeData* data)
{
    // Tests the format alone. Data of this format may still name no device, which the drag
    // handlers check separately.
    return data && data->hasFormat(QLatin1String(kHWDeviceMimeType));
}

}  // namespace

// The conditions that can change during a drag, such as the online state, are tested on every
// call. Only the node's own answer is remembered, because drag moves come with nearly every mouse
// step and asking a node means building its menu.
bool CProMgrTreeView::TakesDevice(const QModelIndex& index, const QString& device)
{
    if (device.isEmpty() || !index.isValid() || index.model() != model() || !isHardwareNode(nodeTypeOf(index)) ||
        !CAppGlobalFunc::GetOnLineIdleFlag() || !CUnknown::getIsEdit() || !IsOffered(&CProMgrTreeView::addModule) ||
        !IsOffered(&CProMgrTreeView::dropDevice))
        return false;
    CUnknown* node = HardwareNodeOf(index);
    if (!node)
        return false;
    // The remembered answers hold for one device only, so another device name throws them all
    // away.
    if (device != m_probedDevice) {
        m_probedNodes.clear();
        m_probedDevice = device;
    }
    const auto known = m_probedNodes.constFind(node->ObjectID());
    if (known != m_probedNodes.constEnd())
        return known.value();
    // The node's own menu, whose entries emit this view's signals, must
    // offer 添加: the drop runs that command.
    QMenu menu(this);
    node->createContextMenu(&menu);
    const QList<QAction*> actions = menu.actions();
    const bool adds = std::any_of(actions.cbegin(), actions.cend(), [](const QAction* a) {
        return a->isEnabled() && a->text() == QStringLiteral("添加");
    });
    // The node must offer the command and also accept this particular device. The second test is
    // skipped when the first fails.
    const bool takes = adds && HWNodeTakesDevice(node, device);
    m_probedNodes.insert(node->ObjectID(), takes);
    return takes;
}

void CProMgrTreeView::ShowDeviceTarget(const QModelIndex& index)
{
    const QRect rect = index.isValid() ? visualRect(index) : QRect();
    // An unchanged rectangle needs no repaint, so moving the mouse within one row costs nothing.
    // An invalid index gives an empty rectangle, which removes the frame.
    if (rect == m_deviceTargetRect)
        return;
    m_deviceTargetRect = rect;
    viewport()->update();
}

void CProMgrTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isDeviceDrag(event->mimeData())) {
        CProTreeView::dragEnterEvent(event);
        return;
    }
    // Each drag asks the nodes anew: the tree may have changed since the
    // last one.
    m_probedNodes.clear();
    m_probedDevice.clear();
    if (HWLibraryDeviceOfDrag(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Dragging, so that the view scrolls when the mouse nears its edges.
    setState(DraggingState);
    // The action is always a copy, so the library panel is never asked to give up its entry.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CProMgrTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isDeviceDrag(event->mimeData())) {
        CProTreeView::dragMoveEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (TakesDevice(index, HWLibraryDeviceOfDrag(event->mimeData()))) {
        ShowDeviceTarget(index);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        ShowDeviceTarget(QModelIndex());
        event->ignore();
    }
    const QRect area = viewport()->rect();
    const QPoint pos = event->pos();
    const int margin = autoScrollMargin();
    // This runs for refused rows too, so the user can scroll across them to one that takes the
    // device. With a margin of 16 and a viewport 300 pixels high, y = 10 starts scrolling, and so
    // does y = 290, being 9 from the bottom row 299.
    if (hasAutoScroll() && area.contains(pos) &&
        (pos.y() - area.top() < margin || area.bottom() - pos.y() < margin || pos.x() - area.left() < margin ||
         area.right() - pos.x() < margin))
        startAutoScroll();
}

void CProMgrTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    ShowDeviceTarget(QModelIndex());
    CProTreeView::dragLeaveEvent(event);
}

void CProMgrTreeView::dropEvent(QDropEvent* event)
{
    if (!isDeviceDrag(event->mimeData())) {
        CProTreeView::dropEvent(event);
        return;
    }
    ShowDeviceTarget(QModelIndex());
    // The base class is not called for a device drop, so the scrolling and the dragging state that
    // the drag began have to be ended here.
    stopAutoScroll();
    setState(NoState);
    const QString device = HWLibraryDeviceOfDrag(event->mimeData());
    // The index is kept persistent because the signal goes out later, when the row may have moved
    // or vanished.
    const QPersistentModelIndex target = indexAt(event->pos());
    // A drop on a row that takes nothing still comes to the dock, which
    // says why; outside the rows, or with data that names no device,
    // nothing happens.
    if (device.isEmpty() || !target.isValid()) {
        event->ignore();
        return;
    }
    const bool takes = TakesDevice(target, device);
    m_probedNodes.clear();
    m_probedDevice.clear();
    if (takes) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The signal waits until the drop event has returned, so a listener that opens a dialog or
    // changes the tree does not run inside the drag. If the row has gone by then, nothing is
    // emitted.
    QTimer::singleShot(0, this, [this, device, target] {
        if (target.isValid())
            emit dropDevice(device, target);
    });
}

void CProMgrTreeView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first so that the frame lies on top of them. The rectangle is in
    // viewport coordinates, hence the painter on the viewport.
    CProTreeView::paintEvent(event);
    if (m_deviceTargetRect.isNull())
        return;
    QPainter painter(viewport());
    QStyleOption option;
    option.init(this);
    option.rect = m_deviceTargetRect;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}

// --- items ----------------------------------------------------------------------------------

namespace {

// Inserts one row below parent (row < 0 or past the end: at the end) with
// every role of a new item.
QModelIndex insertItemRow(CTreeModel* m, int nodeType, const QString& text, const QModelIndex& parent,
                          const QVariant& data, int row)
{
    // With 3 children, row -1 and row 7 both become 3, while row 1 stays as it is.
    if (row < 0 || row > m->rowCount(parent))
        row = m->rowCount(parent);
    if (!m->insertRow(row, parent))
        return QModelIndex();
    const vp::tree::Roles roles =
        vp::tree::NewItemRoles(nodeType, text, data, parent.data(Qt::DisplayRole).toString());
    // Every column gets the same roles, so the type and data can be read from any cell of the row.
    for (int column = 0; column < m->columnCount(parent); ++column) {
        const QModelIndex cell = m->index(row, column, parent);
        for (const auto& role : roles)
            m->setData(cell, role.second, role.first);
    }
    return m->index(row, 0, parent);
}

}  // namespace

QModelIndex CProMgrTreeView::AppendTreeItem(int nodeType, const QString& text, const QModelIndex& parentIndex,
                                            const QVariant& data, int row)
{
    auto* m = qobject_cast<CTreeModel*>(model());
    if (!m || !parentIndex.isValid())
        return QModelIndex();
    // Children hang below column 0, so an index from another column is first brought to the first
    // cell of its row.
    QModelIndex parent = parentIndex.sibling(parentIndex.row(), 0);
    const int parentType = nodeTypeOf(parent);
    // A POU added while a POU is current (a task while a task is, ...) goes
    // beside it.
    if (nodeType == parentType &&
        (nodeType == NT::Task || nodeType == NT::DataType || nodeType == NT::GlobalVarGroup || nodeType == NT::Pou ||
         nodeType == NT::PouIcon)) {
        parent = parent.parent();
        if (!parent.isValid())
            return QModelIndex();
    }
    const QModelIndex added = insertItemRow(m, nodeType, text, parent, data, row);
    if (!added.isValid())
        return added;
    // An action leaves the current item alone, so several can be added one after the other to the
    // same current POU. Any other new item becomes current, and the next append starts from it.
    if (nodeType == NT::SfcAction) {
        if (!isExpanded(parent))
            expand(parent);
    } else {
        selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect);
    }
    return added;
}

QModelIndex CProMgrTreeView::AppendToCurrentItem(int nodeType, const QString& text, const QVariant& data, int row)
{
    return AppendTreeItem(nodeType, text, currentIndex(), data, row);
}

QModelIndex CProMgrTreeView::FindTopItemByType(int nodeType) const
{
    auto* m = qobject_cast<CTreeModel*>(model());
    if (!m)
        return QModelIndex();
    // Searches only the direct children of the first top-level row. Items deeper in the tree are
    // not found.
    return FindChildByType(m->index(0, 0), nodeType);
}

QModelIndex CProMgrTreeView::FindChildByType(const QModelIndex& parent, int nodeType) const
{
    auto* m = qobject_cast<CTreeModel*>(model());
    if (!m || !parent.isValid())
        return QModelIndex();
    // The first match in row order wins, and grandchildren are not searched.
    for (int row = 0; row < m->rowCount(parent); ++row) {
        const QModelIndex child = m->index(row, 0, parent);
        if (nodeTypeOf(child) == nodeType)
            return child;
    }
    return QModelIndex();
}

// --- programs in tasks ----------------------------------------------------------------------------

QModelIndex CProMgrTreeView::TaskConfigIndex() const
{
    auto* m = qobject_cast<CTreeModel*>(model());
    if (!m)
        return QModelIndex();
    return FindChildByType(FindRootItemIndex(m), NT::TaskConfig);
}

void CProMgrTreeView::AddAppendToTaskMenu(QMenu* menu, const QModelIndex& index)
{
    QMenu* append = menu->addMenu(QStringLiteral("追加"));
    const QModelIndex root = FindRootAncestorIndex(index);
    auto* m = qobject_cast<CTreeModel*>(model());
    for (int row = 0; m && root.isValid() && row < m->rowCount(root); ++row) {
        const QModelIndex config = m->index(row, 0, root);
        if (nodeTypeOf(config) != NT::TaskConfig)
            continue;
        for (int t = 0; t < m->rowCount(config); ++t) {
            const QModelIndex task = m->index(t, 0, config);
            QAction* entry = append->addAction(task.data(Qt::DisplayRole).toString());
            // The entry carries the task's index, not its name, so the choice is unambiguous even
            // if two tasks show the same text. Being persistent, it stays right if rows shift
            // while the menu is open.
            entry->setData(QVariant::fromValue(QPersistentModelIndex(task)));
        }
    }
    connect(append, &QMenu::triggered, this, &CProMgrTreeView::doAddPouToTask);
}

void CProMgrTreeView::doAddPouToTask(QAction* action)
{
    auto* m = qobject_cast<CTreeModel*>(model());
    if (!m || !action)
        return;
    const QVariant data = action->data();
    // AddAppendToTaskMenu stores a persistent index; a plain one is accepted as well.
    const QModelIndex task = data.canConvert<QPersistentModelIndex>() ? QModelIndex(data.value<QPersistentModelIndex>())
                                                                       : data.value<QModelIndex>();
    const QModelIndex current = currentIndex();
    // Only an item of this tree is a target.
    if (!task.isValid() || task.model() != m || !current.isValid() || nodeTypeOf(task) != NT::Task)
        return;
    // The program comes from the current item, not from the menu, so the submenu must have been
    // built for the current item. That item's data role is passed on as the language.
    const QString program = RemoveTypeSuffix(current.data(Qt::EditRole).toString());
    AddProgramToTaskAndSelect(program, task, current.data(DataRole).toInt());
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CProMgrDockWin* dock = nullptr;
    if (GetProMgrDockWin(dock))
        emit dock->sendProjectModified();
}

QModelIndex CProMgrTreeView::AppendProgramToTask(const QString& programName, const QModelIndex& taskIndex, int language,
                                                 bool cut)
{
    auto* m = qobject_cast<CTreeModel*>(model());
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m || !station || !taskIndex.isValid())
        return QModelIndex();
    QString taskName = taskIndex.data(Qt::EditRole).toString();
    // When cut is set, the task's name is the edit text up to the first bracket: T1(5) is looked
    // up as T1. Otherwise the whole edit text has to be the name.
    const int bracket = taskName.indexOf(QLatin1Char('('));
    if (cut && bracket >= 0)
        taskName = taskName.left(bracket);
    CTask* task = station->Tasks().GetCurrentTask(taskName);
    if (!task)
        return QModelIndex();
    // The name goes to the end of the task's list and the row to the end of its children, so both
    // keep the same order.
    task->GetPouList().append(programName);
    const QString text = programName + vp::tree::PouTypeSuffix(vp::PouType::Program);
    // Kept persistent because the refresh that follows removes and inserts rows in the same model
    // before the index is returned.
    const QPersistentModelIndex added = insertItemRow(m, NT::TaskProgram, text, taskIndex, language, -1);
    RefreshProgramItemsInTasks(text);
    return added;
}

// The variant for a user's choice: it cuts the bracket from the task's text and makes the new
// entry current. AddProgramToTask does neither, which leaves the selection alone.
void CProMgrTreeView::AddProgramToTaskAndSelect(const QString& programName, const QModelIndex& taskIndex, int language)
{
    const QModelIndex added = AppendProgramToTask(programName, taskIndex, language, true);
    if (added.isValid())
        selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect);
}

void CProMgrTreeView::AddProgramToTask(const QString& programName, const QModelIndex& taskIndex, int language)
{
    AppendProgramToTask(programName, taskIndex, language, false);
}

void CProMgrTreeView::RefreshProgramItemsInTasks(const QString& text)
{
    auto* m = qobject_cast<CTreeModel*>(model());
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex config = TaskConfigIndex();
    if (!m || !station || !config.isValid())
        return;
    const QString suffix = vp::tree::PouTypeSuffix(vp::PouType::Program);
    const QString wanted = text + suffix;
    for (int t = 0; t < m->rowCount(config); ++t) {
        const QModelIndex task = m->index(t, 0, config);
        for (int row = m->rowCount(task) - 1; row >= 0; --row) {
            const QModelIndex program = m->index(row, 0, task);
            const QString programText = program.data(Qt::DisplayRole).toString();
            if (programText.compare(wanted, Qt::CaseInsensitive) == 0) {
                m->setData(program, wanted, Qt::EditRole);
                m->setData(program, wanted, Qt::DisplayRole);
            }
            // The action rows are thrown away and built again for every program of every task, so
            // repeated calls add no duplicates and deleted actions disappear.
            if (m->rowCount(program) > 0)
                m->removeRows(0, m->rowCount(program), program);
            QString name = program.data(Qt::DisplayRole).toString();
            if (name.endsWith(suffix, Qt::CaseInsensitive))
                name.chop(suffix.size());
            CPOU* pou = station->POUs().Lookup(name.toUpper());
            // Only SFC programs have actions to show. Any other program, or one the station does
            // not know, is left without children.
            if (!pou || pou->GetPOULanguage() != vp::PouLang::SFC)
                continue;
            for (const QString& entry : pou->GetChildPOUMap().NameList()) {
                CPOU* child = nullptr;
                if (!pou->GetActionPOU(entry.toUpper(), child) || !child ||
                    child->GetPOUType() != vp::PouType::Action)
                    continue;
                // The part after the first dot decides whether the action is listed: MAIN.VP_X
                // gives VP_X and is skipped. A name without a dot is tested whole, as indexOf then
                // gives -1 and mid starts at 0.
                const QString own = entry.mid(entry.indexOf(QLatin1Char('.')) + 1).trimmed();
                if (own.startsWith(QLatin1String("VP_"), Qt::CaseInsensitive))
                    continue;
                // The row shows the part after the last dot plus the action suffix, so MAIN.Step1
                // appears as Step1 with that suffix. Its data role holds the action's own
                // language, not the program's.
                insertItemRow(m, NT::SfcAction,
                              entry.mid(entry.lastIndexOf(QLatin1Char('.')) + 1) +
                                  vp::tree::PouTypeSuffix(vp::PouType::Action),
                              program, int(child->GetPOULanguage()), -1);
                expand(program);
            }
        }
        expand(config);
        expand(task);
    }
}

// text must be the full shown text with the type suffix, in the same case. Only tree rows are
// removed here; the POU lists of the tasks are not touched.
void CProMgrTreeView::RemoveProgramFromTaskItems(const QString& text)
{
    auto* m = qobject_cast<CTreeModel*>(model());
    const QModelIndex config = TaskConfigIndex();
    if (!m || !config.isValid())
        return;
    for (int t = 0; t < m->rowCount(config); ++t) {
        const QModelIndex task = m->index(t, 0, config);
        // Counting down keeps the rows still to be visited in place. Counting up, with matches in
        // rows 1 and 2, removing row 1 would move the second match into its place and it would be
        // passed over.
        for (int row = m->rowCount(task) - 1; row >= 0; --row)
            if (m->index(row, 0, task).data(Qt::DisplayRole).toString() == text)
                m->removeRow(row, task);
    }
}
