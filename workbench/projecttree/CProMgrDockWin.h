#pragma once
// The project tree dock "工程管理窗口": the tree of the open project (task
// configuration with tasks and their programs, the POU blocks with folders,
// POUs and SFC actions, hardware, global variable groups, data types), its
// view and model. The main window owns the dock and connects its signals
// by name; the dock reaches the main window through GetEditorMainWin.

#include <common/CBaseDockWin.h>

#include <QModelIndex>
#include <QMap>
#include <QModelIndexList>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class CPOU;
class CPOUTreeNode;
class CProMgrTreeModel;
class CProMgrTreeView;
class CProTreeDelegate;
class CStation;
class CTask;
class CTreeItem;
class CUnknown;

class CProMgrDockWin : public CBaseDockWin {
    Q_OBJECT
public:
    CProMgrDockWin(const QString& title, QWidget* parent);
    ~CProMgrDockWin() override;

    CProMgrTreeView* GetTreeView() const { return m_view; }
    CProMgrTreeModel* Model() const { return m_model; }
    // Forgets the station the dock remembered (after a close).
    void ResetStation() { m_station = nullptr; }
    CStation* Station() const { return m_station; }

    // The top-level items of the open project; null while no tree is built.
    CTreeItem* GetRootItem() const;
    CTreeItem* GetTaskConfigItem() const { return m_taskConfigItem; }
    CTreeItem* GetProgramItem() const { return m_programItem; }
    CTreeItem* GetFBItem() const { return m_fbItem; }
    CTreeItem* GetFunItem() const { return m_funItem; }
    // "硬件配置"; its first child is the controller's device item.
    CTreeItem* GetHardwareItem() const { return m_hardwareItem; }
    // New text (display, edit, tool tip) of the project root.
    void RenameRootItem(const QString& name);

    // --- building ---
    // A new tree of the open document (one column). loadMode true: the
    // hardware tree of an opened document is shown; false: a new document
    // gets its default device. False (nothing done) without a view.
    bool InitTreeModel(bool loadMode);
    void BuildTree(CTreeItem* root, bool loadMode);
    // Removes the items and deletes the model; false when there is none.
    bool ClearTree();
    void FillTaskBranch(CTreeItem* taskConfigItem);
    void FillPouBranch(CTreeItem* parentItem, CPOUTreeNode* node);

    // --- items ---
    // Appends an item as the parent's last row with its roles; null for a
    // null parent or without a model.
    CTreeItem* AddTreeItem(CTreeItem* parent, int nodeType, const QString& text, const QVariant& data);
    CTreeItem* AddFolderItem(CTreeItem* parent, const QString& name, const QString& path);
    // A POU item (text with its type suffix, language as data); null for a
    // hidden or unknown program or a language outside 0..4. Used and locked
    // come from the project model; forbidden and called are the import's and
    // not read. An action (type 4) without a parent goes below the view's
    // current item, as AddActionItem.
    CTreeItem* AddPouItem(CTreeItem* parent, const QString& name, int pouType, int language, bool forbidden,
                          bool called);
    // An action item below the view's current item, which is expanded.
    CTreeItem* AddActionItem(const QString& name, int pouType, int language);
    // Used and locked of the POU and action items below the item (without
    // it: below the task configuration and the three POU blocks) anew.
    void RefreshTreeItems(CTreeItem* item = nullptr);
    void RefreshPouItemIcons(CTreeItem* item);

    // --- finding ---
    // Depth first from start (an invalid start: the whole tree): the first
    // item whose text equals the name, both without type suffix, any case.
    QModelIndex FindItemByName(const QModelIndex& start, const QString& name) const;
    // The item of a POU below the three POU blocks.
    QModelIndex FindPouItemIndex(const QString& name) const;
    // "\/程序块\/Motors\/Pumps" for a folder, "\/功能块" for a block root,
    // the item's text for any other item.
    QString GetItemFolderPath(CTreeItem* item) const;
    // mode 1: the folder at that path and of that name; mode 0: the item
    // (not a folder) of that name. See the source for the exact search.
    CTreeItem* FindFolderItem(CTreeItem* start, const QString& name, int mode, const QString& path) const;
    // "NewFolder<n>" for the first n from first on that no tree node uses.
    QString MakeNewFolderName(int first) const;
    // Whether a folder son of the node has the (upper-cased) name.
    static bool HasChildFolder(CPOUTreeNode* node, const QString& upperName);
    // The folders below a folder (each after the folders inside it, the
    // folder itself last) and the POU items below it.
    void CollectFolderContents(const QModelIndex& folder, QModelIndexList& folders, QModelIndexList& pous) const;
    // The item's text, then each ancestor's up to the POU block root.
    void CollectItemPath(const QModelIndex& index, QStringList& path) const;
    // The segments of a folder path that begins with "\/"; else none.
    static void SplitFolderPath(const QString& path, QStringList& segments);

    // --- opening ---
    // Opens or activates the POU's work window and sets its title
    // ("MAIN(PRG).st", online with an instance "FB1(INST1)(FB).cfc").
    bool OpenPou(CPOU* pou);
    void OpenItemByName(const QString& name, int nodeType, const QVariant& data);
    // After online or simulation: windows of POUs of user libraries close,
    // the others lose the instance part of their titles.
    void CloseOnlineLibPouWindows();
    // Raises the dock the main window keeps for that node type.
    void ShowDockForTypeCode(int nodeType);

    // --- Edit menu ---
    // The tree view has the keyboard focus and a current item.
    bool HasCurrentItem() const;
    // The edit command's state for the current item.
    void UpdateEditActionState(int id, QAction* action);

    // --- type registry (function blocks are types, functions have versions) ---
    // operation 0 created, 1 renamed or interface changed, 2 being removed.
    // A function gets a new version whatever the operation; programs and
    // actions change nothing.
    void SyncPouTypeInfo(CPOU* pou, char operation, const QString& oldName, const QString& newName);
    void AddFbType(CPOU* pou);
    void RenameFbType(const QString& newName, const QString& oldName);
    void RemoveFbType(const QString& name);

    // --- removing POUs, actions and folders ---
    // The POU of an item text ("MAIN(PRG)") and what belongs to it: tree
    // nodes, windows, task entries (app versions 2 and 4), a program's group,
    // its type, breakpoints. False (nothing changed) when the POU or its node
    // is missing.
    bool DeletePou(const QString& text);
    bool DeletePouItem(const QModelIndex& index);
    // One action ("SEQ.Act1") of an SFC POU.
    bool DeleteSfcChildPou(const QString& pouName, const QString& actionName);
    bool DeleteActionItem(const QModelIndex& index);
    bool DeleteFolderNode(const QModelIndex& index);
    // Every POU and folder below the folder, then the folder.
    bool DeleteFolderItem(const QModelIndex& index);
    // A program and its item below the program block.
    void RemoveProgramItem(const QString& name);
    // Removes the current item and the object behind it by node type (task,
    // task entry, folder, POU, action); false when nothing was removed.
    bool RemoveCurrentItemOfType(int nodeType);

    // --- renaming (0 done, 1 not a POU of the project, 2 no main window, 3 no station) ---
    int RenamePou(const QString& oldName, const QString& newName);
    // RenamePou by name (the POU import): the first task entry per task
    // only, the POU's own item gets the texts.
    void ApplyPouRename(const QString& oldName, const QString& newName);
    int RenameSfcAction(const QString& oldAction, const QString& newAction, const QString& sfcName);

    // --- folders of imported POUs ---
    // The folder item an imported POU goes into (the folders of its path are
    // found or made below the block's top item); null: below the top item,
    // or, with conflict set, the import of the POU fails.
    CTreeItem* CreateImportFolders(const QString& path, const QString& pouName, const QString& rootName,
                                   CTreeItem* rootItem, const QString& typeTag, bool& conflict);

    // --- tasks ---
    // The task items that list the program (each once).
    QModelIndexList FindTasksOfProgram(const QString& programName) const;
    // The name leaves the program list of every task.
    void RemovePouFromTasks(const QString& name);

    // --- SFC actions ---
    // The name an incoming action gets in the SFC POU: its own when it is a
    // free identifier there, else a generated one.
    QString GetNewActionName(CPOU* pSFCPOU, QString strActionName);
    // "NewAction<n>" for the first n the action rules accept and no tree
    // node "<father>.NewAction<n>" uses.
    QString __GetNewActionName(CPOU* pSFCPOU, QString strNewFatherPouName);
    // A POU tree node carries the action's name (bare or "<POU>.<name>").
    bool isRepeatPouFolder(CPOU* pSFCPOU, QString strActionName);
    // The SFC POU has a child of that action name.
    bool isRepeatSFCAction(CPOU* pSFCPOU, QString strActionName);

    // --- data types and hardware (tree building) ---
    // One item per library type ("name[LIB]"), then one per project type.
    void AddDataTypeItems(CTreeItem* root);
    // The hardware items from the station's hardware container: an opened
    // project shows the tree below its root device (id 1); a new project
    // gets its root device with the default children.
    void AddHardwareItems(CTreeItem* root, bool fromProject);
    void AddDeviceItems(CTreeItem* parent, CUnknown* object, const QString& text, uint id);
    void AddDefaultDeviceItems(CTreeItem* item, uint id);
    void AddDefaultModules(const QModelIndex& index, CUnknown* object);

    // --- global variable groups ---
    // The group items below the global-variable root, by the groups' flags.
    void AddGlobalVarGroupItems(CTreeItem* root);
    // Deletes a group by (trimmed) name from the model; the tree is the
    // caller's.
    void DeleteGlobalVarGroup(const QString& name);

public slots:
    void doOpenPou();
    void doDoubleClickItem(QString text, int nodeType, QVariant data, QModelIndex index);
    void doUpdatePOUIcon(CTreeItem* item = nullptr);

    void doNewPou();
    void doDelPou();
    void doDelFolder();
    void doReName();
    void doNewFolder();
    void doUpPou();
    void doDownPou();
    void doShowPouProperty();
    void doPouAuthSetting();
    void doNewTask();
    void doEditTask();
    void doDelTask();
    void doDelTaskPou();
    void doAddGlobalVar();
    void doDelGlobalVar();
    // The task items that show the program get its title again.
    void UpdateTaskPOU(QString strPouName);

    // Clipboard of POUs and SFC actions; actions of SFC POUs.
    void doPouCopy();
    void doPouPaste();
    void OnPOUAddAction();
    void OnPasteActionNode();
    // Data types.
    void doAddDataType();
    void dodelDataType();
    void doDataTypeCopy();
    void doDataTypePaste();
    // Hardware items.
    void doAddModule();
    // A device dropped from the library panel onto a hardware item: the
    // item becomes current, as the right click before 添加 makes it, and
    // the add command runs with the device chosen (HWAddChoice): the same
    // checks, messages, tree row and modified state as a pick in the add
    // dialog. When nothing was added and the add path said nothing, the
    // refusal is told here.
    void doDropDevice(const QString& device, const QModelIndex& target);
    void doDeleteModule();
    // The node's own "打开": the hardware window of the current item.
    void doOpenModule();
    void doCloseDevView(uint id);
    void doExportSelectedOPCUAPoint();
    // The read-only window of the project's target figures.
    void doOpenProjectProperty();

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
    // Tasks added (1), deleted (2) or renamed (3), with the task names before.
    void sendModifyTaskList(int operateType, QList<QString> orgList, QString orgTaskName, QString destTaskName);

private:
    QModelIndex IndexOf(CTreeItem* item) const;
    CTreeItem* ItemOf(const QModelIndex& index) const;
    // Whether the options let hidden POUs into the tree.
    static bool ShowHiddenPous();
    void AddActionItems(CTreeItem* parent, CPOU* sfc, bool byShowName);
    CTreeItem* FolderSearch(CTreeItem* item, const QString& name, int mode, const QString& path) const;
    void ForgetTree();
    // Asks for the password of a protected SFC POU before one of its
    // actions changes, unless its window is open; false: cancelled.
    bool UnlockSfcPou(CPOU* sfc);
    // The POU of an item (an action: its child POU), or null.
    CPOU* PouOfItem(const QModelIndex& index) const;
    // A folder node below father with its path, in the model's folder tree.
    CPOUTreeNode* EnterFolderNode(CPOUTreeNode* father, const QString& name, const QString& path);
    // RenamePou and ApplyPouRename; byImport: the import's variant.
    int RenamePouWith(const QString& oldName, const QString& newName, bool byImport);
    // The program entries of the tasks listed in positions (per upper-cased
    // task name) get the POU title.
    void RetitleTaskEntries(const QMap<QString, QList<int>>& positions, const QString& oldName, const QString& title);
    // Notes the POU file of a name in the station's stale-file list.
    void NoteStalePouFile(const QString& name);
    // The positions in the task's program list of the entries the tree
    // shows, in row order (hidden programs have no row).
    QList<int> VisibleTaskEntries(const CTask* task) const;
    // A program entry one row up (-1) or down (+1), in its task too.
    void MovePouInTask(int step);
    // The target's POU limit reached: says so ("POU数目超过上限!").
    static bool RefusePouAtLimit(CStation* station);
    // The current item a command works on: invalid without a station, the
    // view or the model.
    QModelIndex CommandIndex() const;
    // The add command on that hardware item: the new device's row (current
    // now), or invalid when nothing was added.
    QModelIndex AddModuleAt(const QModelIndex& current);
    // Gives an SFC POU's child a new name: name, show name, list entry and
    // map key.
    static void RenameChildPou(CPOU* sfc, CPOU* child, const QString& newName);

    CProMgrTreeView* m_view = nullptr;
    CProMgrTreeModel* m_model = nullptr;
    CProTreeDelegate* m_delegate = nullptr;
    CStation* m_station = nullptr;
    CTreeItem* m_taskConfigItem = nullptr;
    CTreeItem* m_fbItem = nullptr;
    CTreeItem* m_funItem = nullptr;
    CTreeItem* m_programItem = nullptr;
    CTreeItem* m_hardwareItem = nullptr;
};
