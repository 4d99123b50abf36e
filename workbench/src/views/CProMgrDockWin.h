#pragma once
// The project tree dock "工程管理窗口". The frame owns it and wires its
// signals to the main window by name; the tree itself (model, items,
// context menus, clipboard) is filled by the project tree.

#include <common/CBaseDockWin.h>

#include <QPrinter>
#include <QString>
#include <QStringList>

class QAction;
class CStation;
class CTreeItem;
class CTreeModel;
class CTreeView;
class CUnknown;

class CProMgrDockWin : public CBaseDockWin {
    Q_OBJECT
public:
    CProMgrDockWin(const QString& title, QWidget* parent);
    ~CProMgrDockWin() override;

    CTreeView* GetTreeView() const { return m_view; }
    // The top-level item "硬件配置" once the tree holds a project.
    CTreeItem* GetHardwareItem() const { return m_hardwareItem; }
    // The tree view has the keyboard focus and a current item.
    bool HasCurrentItem() const;
    // Forgets the station the dock remembered (after a close).
    void ResetStation() { m_station = nullptr; }
    CStation* Station() const { return m_station; }

    // A new tree of the open document (one column): so far its root item,
    // the document node (node type 0, the document's name). False without a
    // tree view. afterOpen: filled after an open (true) or a new document.
    bool InitTreeModel(bool afterOpen);
    // Removes the items and the model; false when there is none.
    bool ClearTree();
    // Lets the view draw the top-level items anew.
    void RefreshTreeItems(CTreeItem* item = nullptr);
    // The edit command's state for the current item (offline and idle).
    void UpdateEditActionState(int id, QAction* action);
    // The document node; null for an empty tree.
    CTreeItem* GetRootItem() const;
    // New text (display, edit, tool tip) of the document node.
    void RenameRootItem(const QString& name);
    CTreeModel* Model() const { return m_model; }

signals:
    void sendNewWorkWin(QString name, int type, int ilang);
    void sendShowWorkWin(QString name, int type);
    void sendClickedLib(QString name);
    void sendDelPou(QString name);
    void sendNewCFCPage(QString pouName, QString pageName, QPrinter::PaperSize pSize);
    void sendDelCFCPage(QString pouName, QString pageName, bool flag);
    void sendShowHWWin(CUnknown* pObj, int subTabindex);
    void sendShowCurExePos();
    void sendDelLibDtType(QString parentType);
    void sendModifyPouWorkWinName(QString name, QString oldName);
    void sendModifyDeviceName(QStringList name, QString deviceName, QString oldName);
    void sendDeviceModify(QString deviceName, bool isFullComplie);
    void sendProjectModified();
    void sendPublicModified();
    void sendInitUndoRedo(bool undo, bool redo);
    void sendDelGlobalWin(QStringList names);
    void sendAvaliableDevice(bool available);
    void sendTaskModify(int type, QString taskName);
    void sendModifyCFCPageName(QString pouName, QString name, QString oldName);
    void sendGetPageSceneMaxValue(QString pouName, QString pageName, int& width, int& height);
    void sendSetErrorBlock(bool set, QString pouName, QString pageName, QPrinter::PageSize size,
                           QPrinter::Orientation orientation);
    void sendRenameDeviceOrPou(QString oldDeviceName, QString oldPouName, QString newName, int type);
    void sendDelDeviceOrPou(QString deviceName, QString pouName, int type);
    void sendHandelPou(int pouType, int operoType, QString name, QString oldName, bool isLib);
    void sendModifyStartDevice();

private:
    CTreeView* m_view = nullptr;
    CTreeModel* m_model = nullptr;
    CTreeItem* m_hardwareItem = nullptr;
    CStation* m_station = nullptr;
};
