#pragma once
// The view of the project tree. Mouse, keys and the context menu become
// command signals that the dock turns into its commands. A command is only
// offered (menu entry, key, Edit-menu state) while something receives its
// signal, so a command whose handler does not exist yet is simply absent.

#include <common/CTreeView.h>

#include <QHash>
#include <QMetaMethod>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QVariant>

class CUnknown;
class QAction;
class QMenu;

// Common's tree view with single selection.
class CProTreeView : public CTreeView {
    Q_OBJECT
public:
    explicit CProTreeView(QWidget* parent = nullptr);
};

class CProMgrTreeView : public CProTreeView {
    Q_OBJECT
public:
    explicit CProMgrTreeView(QWidget* parent = nullptr);

    // The edit commands on the current item (offline and idle only): each
    // emits the request that fits the item's node type.
    void DeleteCurrentItem();
    void CopyCurrentItem();
    void PasteToCurrentItem();

    // Whether the clipboard holds a record that fits the item.
    bool CanPastePou(const QModelIndex& target) const;
    bool CanPasteAction(const QModelIndex& target) const;
    bool CanPasteDataType() const;

    // Whether a command signal of this view has a receiver (the command is
    // offered). The signal is given as its method, e.g.
    // QMetaMethod::fromSignal(&CProMgrTreeView::delPou).
    bool IsOffered(const QMetaMethod& signal) const;
    template <typename Signal>
    bool IsOffered(Signal signal) const
    {
        return IsOffered(QMetaMethod::fromSignal(signal));
    }

    // The context menu of an item (null when the item gets none); the caller
    // owns it. The context-menu event shows it.
    QMenu* CreateContextMenu(const QModelIndex& index);

    // Inserts one item as a row of the parent (row < 0 or past the end: at
    // the end); a POU below a POU (or a task below a task, ...) becomes its
    // sibling. The new row becomes current, except for an action, whose
    // parent is expanded. Invalid when nothing was inserted.
    QModelIndex AppendTreeItem(int nodeType, const QString& text, const QModelIndex& parent, const QVariant& data,
                               int row = -1);
    QModelIndex AppendToCurrentItem(int nodeType, const QString& text, const QVariant& data, int row = -1);
    // The first child of the project root (top-level row 0) of that node
    // type; the first child of a parent of that type.
    QModelIndex FindTopItemByType(int nodeType) const;
    QModelIndex FindChildByType(const QModelIndex& parent, int nodeType) const;

    // --- programs in tasks ---
    // Appends the program to the task's list and its item below the task
    // item; the first also selects the new item (the context menu), the
    // second takes the task item's text as it is (the POU import).
    void AddProgramToTaskAndSelect(const QString& programName, const QModelIndex& taskIndex, int language);
    void AddProgramToTask(const QString& programName, const QModelIndex& taskIndex, int language);
    // The program items below every task: the one of text + "(PRG)" gets
    // exactly that text; every one gets its SFC program's actions anew.
    void RefreshProgramItemsInTasks(const QString& text);
    // Removes the program items of exactly that text below every task.
    void RemoveProgramFromTaskItems(const QString& text);

    // The end of a drag: a move the model completed removes the dragged
    // entry's old row (the selected rows).
    void FinishDrag(Qt::DropAction result);

    // --- devices dropped from the library panel ("设备库") ---
    // Whether the hardware item takes the device: offline and idle, its
    // node offers 添加 in its menu (with a receiver for it) and would take
    // the device (HWNodeTakesDevice). Answered once per node during a drag.
    bool TakesDevice(const QModelIndex& index, const QString& device);

public slots:
    // "追加": the action's data is the target task item.
    void doAddPouToTask(QAction* action);

signals:
    void openProjectProperty();
    void reName();
    void newTask();
    void editTask();
    void delTask();
    void delTaskPou();
    void newFolder();
    void delFolder();
    void newPou();
    void openPou();
    void delPou();
    void upPou();
    void downPou();
    void addDataType();
    void delDataType();
    void DataTypeCopy();
    void DataTypePaste();
    void addGlobalVar();
    void delGlobalVar();
    void pouCopy();
    void pouPaste();
    void addAction();
    void pasteAction();
    void showProperty();
    void pouAuthSetting();
    void openObject();
    void addModule();
    void deleteModule();
    void exportSelectedOPCUAPoint();
    // A hardware node asks for the window of a removed device to close.
    void closeDevView(quint32 id);
    void doubleClickItem(QString text, int nodeType, QVariant data, QModelIndex index);
    // A device of the library panel dropped on the hardware item (emitted
    // once the drag has ended, so that the add command's messages come
    // after it).
    void dropDevice(const QString& device, const QModelIndex& target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // A device drag of the library panel is judged here, row by row (the
    // forbidden cursor where no node takes it); other drags go to the
    // model as ever.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The offline, idle state with a valid current item of a tree model.
    bool EditableCurrentItem(QModelIndex& current) const;
    // The block root node (programs, function blocks, functions) of the
    // item's POU tree node.
    QString BlockRootNameOf(const QModelIndex& target) const;
    // The hardware node of a hardware item, or null.
    CUnknown* HardwareNodeOf(const QModelIndex& index) const;
    // The task configuration item below the project root, or invalid.
    QModelIndex TaskConfigIndex() const;
    // The submenu "追加" of a program item: every task.
    void AddAppendToTaskMenu(QMenu* menu, const QModelIndex& index);
    // Appends the program item below the task (task text cut before "(" when
    // cut); invalid when the task is not found.
    QModelIndex AppendProgramToTask(const QString& programName, const QModelIndex& taskIndex, int language, bool cut);
    // Adds an entry that emits the signal, when the command is offered.
    template <typename Signal>
    QAction* AddEntry(QMenu* menu, const QString& text, Signal signal);
    // The row a device drag would drop on (painted as the drop indicator).
    void ShowDeviceTarget(const QModelIndex& index);

    // The answers of TakesDevice for the device of the current drag, by
    // node id.
    QString m_probedDevice;
    QHash<uint, bool> m_probedNodes;
    QRect m_deviceTargetRect;
};
