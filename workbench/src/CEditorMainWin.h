#pragma once
// The workbench's main window: menus from the menu definition file, tool
// bars, docks and side bars, the tabbed work area, the status bar and the
// services through which commands, docks and editor libraries reach the
// user interface. It starts without a station; opening or creating a
// document creates the station and plugs its service containers in.

#include "MenuRules.h"
#include "WorkbenchConfig.h"
#include "workwin/CWorkWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QCloseEvent;
class QDockWidget;
class QDropEvent;
class QIcon;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class CBaseAction;
class CBaseDockWin;
class CBPDebugWin;
class CCallStackWin;
class CComInfoWin;
class CFindInfoWin;
class CLibTreeWidget;
class CHWLibTreeWidget;
class CMainToolBar;
class CPOU;
class CProMgrDockWin;
class QRecentMenu;
class CStatusBar;
class CSyntaxCheckWin;
class CTreeItem;
class CUnknown;
class CWatchWin;
class CWorkWin;
class QPainter;
class QStandardItemModel;
namespace vp {
class IniFile;
}

class CEditorMainWin : public CEditorMainWinBase {
    Q_OBJECT
public:
    // Dock titles; also the keys of the dock and button maps.
    static const QString kProjectDockTitle;   // "工程管理窗口"
    static const QString kLibDockTitle;       // "库管理器"
    static const QString kDeviceLibDockTitle; // "设备库"
    static const QString kSyntaxDockTitle;    // "语法检查"
    static const QString kOutputDockTitle;    // "输出窗口"
    static const QString kBreakPointDockTitle;// "断点调试"
    static const QString kCallStackDockTitle; // "调用栈"
    static const QString kFindDockTitle;      // "查找结果"
    static const QString kWatchDockTitle;     // "变量监视"
    static const QString kWindowMenuTitle;    // "窗口(&W)"

    explicit CEditorMainWin(QWidget* parent = nullptr);
    ~CEditorMainWin() override;

    // --- host interface for the libraries ---
    QMap<int, QAction*> GetActionMap() const override { return m_actionMap; }
    QMap<int, QAction*> GetEditActionMap() const override { return m_editActionMap; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override;
    QObject* GetProMgrDock() const override;
    QMdiArea* GetWorkArea() const override { return m_mdiArea; }
    bool IsEditAllowed() const override { return m_editAllowed; }

    // --- frame accessors ---
    CWorkWin* GetCurWorkWin() const { return m_curWorkWin; }
    CProMgrDockWin* GetProMgrDockWin() const { return m_proMgrDock; }
    CMainToolBar* GetMainToolBar() const { return m_mainToolBar; }
    CStatusBar* GetStatusBar() const { return m_statusBar; }
    CBaseDockWin* GetLibDock() const { return m_libDock; }
    CBaseDockWin* GetDeviceLibDock() const { return m_deviceLibDock; }
    CHWLibTreeWidget* GetDeviceLibTree() const { return m_deviceLibTree; }
    // (Re)creates the device library dock "设备库" with a new library tree;
    // the old dock and tree go.
    void CreateDeviceLibDock();
    CBaseDockWin* GetBottomDock(const QString& title) const { return m_bottomDockMap.value(title, nullptr); }
    QToolBar* GetLeftSideBar() const { return m_leftBar; }
    QToolBar* GetBottomSideBar() const { return m_bottomBar; }
    QAction* GetBottomButton(const QString& title) const { return m_bottomButtonMap.value(title, nullptr); }
    QAction* GetLeftButton() const { return m_leftButtonMap.value(QString(), nullptr); }
    QMenu* GetWindowMenu() const { return m_windowMenu; }
    QMenu* GetScaleMenu() const { return m_scaleMenu; }
    int GetScaleId() const { return m_scaleId; }
    CComInfoWin* GetOutputWin() const { return m_comInfoWin; }
    CSyntaxCheckWin* GetSyntaxCheckWin() const { return m_syntaxWin; }
    CFindInfoWin* GetFindInfoWin() const { return m_findWin; }
    CWatchWin* GetWatchWin() const { return m_watchWin; }
    CBPDebugWin* GetBPDebugWin() const { return m_bpWin; }
    CLibTreeWidget* GetLibTreeWidget() const { return m_libTree; }
    QTimer* GetRefreshTimer() const { return m_refreshTimer; }
    bool IsProjectModified() const { return m_modified; }
    QRecentMenu* GetRecentMenu() const { return m_recentMenu; }
    const QStringList& GetRecentList() const { return m_recentList; }
    // The current sub-window's predecessor (see doSubWindowActivated).
    CWorkWin* GetPrevWorkWin() const { return m_prevWorkWin; }
    bool IsOpeningWorkWin() const { return m_opening; }
    bool IsEditAllowedFlag() const { return m_editAllowed; }
    bool IsOnlineView() const { return m_onlineView; }
    quint8 GetLibUpdatePhase() const { return m_libUpdatePhase; }
    // The kind of the library File/New made (CDlgNewProject::GetLibKind).
    quint8 GetLibKind() const { return m_libKind; }
    void SetLibKind(quint8 kind) { m_libKind = kind; }

    void SetActionsEnabled(const QList<int>& ids, bool enable);
    void UpdateLockKeyStates();

    // --- menus (menu definition file) ---
    void ReadMenuDefinition();
    void AddMenuItems(const QDomElement& element, QMenu* menu);
    void BuildScaleMenu();
    void SetScale(int id);
    void ShowScaleMenu();
    static QString MenuDefinitionPath();

    // --- menu groups ---
    void SetFileGroupEnabled(bool enable);
    void SetEditGroupEnabled(bool enable);
    void SetProjectGroupEnabled(bool enable);
    void InitOnlineActionMap(bool enable = false);
    QMap<int, QAction*> GetOnlineActionMap() const { return m_onlineActionMap; }
    void EnableEditActions(bool enable);
    void DisableEditActionsWithoutWin();
    void SetReplaceEnabled(bool enable);
    void SetUndoRedoEnabled(bool undo, bool redo);
    void RefreshUndoRedo(CWorkWin* win = nullptr);
    // The language tool bars: only the one of the language is shown (2 and 4
    // share the ST bar), enabled while not online; -1 shows none.
    void SwitchLanguageToolBar(int language);
    void SetEditorToolBarsEnabled(bool enable);
    // The refresh of the online commands reads this snapshot.
    vp::frame::OnlineRefreshState OnlineRefreshSnapshot() const;

    // --- docks and side bars ---
    void CreateLeftDocks();
    void CreateBottomDocks();
    void AddDockButton(const QString& title, int area);
    void SetDockButtonVisible(const QString& title, bool shown);
    bool IsAnyDockButtonVisible(int area) const;
    void ShowDockForType(int type);
    QMenu* createPopupMenu() override;
    // The dock or tool bar titles the pop-up menu leaves out.
    static bool IsHiddenFromPopup(const QString& text);

    // --- services ---
    void SetWorkWinsEdited(bool edited);
    void SetWorkWinsShow(bool show);
    bool HasOpenWorkWin() const;
    void SaveAllWorkWins();
    bool ShowWorkWinByName(const QString& name, int type, bool activate);
    QMdiSubWindow* FindSubWindow(const QString& name, int type) const;
    QMdiSubWindow* FindSubWindowByName(const QString& name) const { return m_subWinMap.value(name, nullptr); }
    QWidget* FindOpenLibWidget() const;
    void ForgetWorkWin(const QString& name);
    void ActivateWorkWin(CWorkWin* win, bool active);
    void RememberEditorFocus();
    void RestoreEditorFocus();
    void SyncTaskDiagGroup();
    bool IsLibraryEmpty();
    void CreateNewProjectStation();
    // Boxes follow the declarations of the station's project: a POU whose
    // interface changed (a block's or function's locals, a program's group,
    // or a type they are built on) has its calls rebuilt, and the boxes of a
    // re-declared instance take its pin layout again. Called for the station
    // the window works on (once per station; a second call adds nothing).
    void FollowDeclarations(CStation* station);
    // Deletes the station with its compile and hardware containers and
    // releases the project folder's lock.
    void DeleteStationAndContainers();
    bool AttachLibContainer(const QString& projectName, int projectType, const QString& softwareVersion,
                            const QString& targetDescription);
    void RestartAutoSaveTimer(int ms);
    void StopAutoSaveTimer();
    bool StopOnlineSession();
    void ClearOutputWhenModified();
    static QString GetToolDisplayName(int displayId);
    void CloseAllWorkWins();
    void CloseAllSubWindows();
    bool IsClosingAllWorkWins() const { return g_isCloseAllWorkWin; }
    // Registers a work window in its sub-window of the tabbed area.
    void RegisterWorkWin(const QString& name, CWorkWin* win, QMdiSubWindow* sub);
    // A new window in a sub-window of its own (hidden until shown), registered.
    void AddWorkWinSubWindow(const QString& name, CWorkWin* win, const QIcon& icon);
    QTimer& AutoSaveTimer() { return m_autoSaveTimer; }

    // --- work windows in the tabbed area ---
    CWorkWin* FindWorkWin(const QString& name, int type) const;
    // Makes the row of the window's POU current in the project tree.
    void SelectTreeRowOf(CWorkWin* win);
    // A work window registered under exactly this name.
    bool HasWorkWin(const QString& name) const { return m_workWinMap.contains(name); }
    QList<CWorkWin*> GetWorkWinList() const;
    void OpenLibMgrWin();
    void SetOnlineView(bool on);
    CWorkWin* FindRegisteredWorkWin(const QString& name) const { return m_workWinMap.value(name, nullptr); }
    // Asks every registered window in turn; a walk survives a window that
    // closes others (or itself) while it is asked.
    void ForEachWorkWin(const std::function<void(CWorkWin*)>& visit) const;
    QStringList RegisteredWorkWinNames() const { return m_workWinMap.keys(); }

    // --- Window menu ---
    void AddWinMenuEntry(const QString& name);
    void UpdateWinMenu(const QString& name, const QString& title, bool add);
    void UpdateWinMenuEntryText(const QString& name, const QString& title);
    void SetWinMenuEntryChecked(const QString& name, bool checked);
    void MoveActiveWinMenuEntry();
    void RenumberWinMenuEntries();
    const QList<QAction*>& GetWinMenuEntryList() const { return m_windowEntryList; }
    const QMap<QString, QAction*>& GetWinMenuEntryMap() const { return m_windowEntryMap; }

    // --- renaming and closing work windows ---
    void RenameWorkWin(const QString& oldName, const QString& newName);
    void CloseWorkWinByName(const QString& name);
    void ClosePouSubWindows(const QString& pouName, int type);
    void CloseProjectWindows();
    void ReleaseProject();

    // --- find ---
    void FindInCurrentView(const QString& text, bool wholeWord, bool caseSensitive);
    void FindInProject(const QString& text, bool wholeWord, bool caseSensitive);
    // The text selected in the active view for the find and replace
    // dialogs: the name being edited in the focused watch list, else the
    // current work window's selection; empty when nothing applies.
    QString GetSelectedTextOfCurrentView() const;
    bool SyncPousWithVariables();
    void SearchVarContainer(CPOU* pou, const QString& group, const QString& text, bool wholeWord,
                            bool caseSensitive);

    // --- documents ---
    // Opens a project or library file by path (command line, recent list,
    // drop, library update).
    bool OpenProjectFile(const QString& path);
    // What an open does once the file is read (the referenced libraries
    // loaded first); fromOpenCommand: File/Open.
    void FinishDocumentOpen(bool fromOpenCommand);
    // Loads the libraries the open document references into the library
    // container and shows them in the library dock.
    void LoadDocumentLibraries();
    // The library dock lists the container's libraries and their POUs again.
    void RefreshLibraryDock();
    // 0 closed; 1 refused (busy), cancelled or its save failed (the
    // document stays open); 3 the project folder could not be made.
    int CloseProject(bool allowCancel);
    // 0 no document open any more; 1 cancelled or the save failed (the
    // document stays as it was); 2 the document is still open.
    int AskSaveBeforeLeave();
    bool SaveProject();
    bool CompleteSaveAs();
    void OpenRecentProject(const QString& path);
    // The library auto-update: one step (opens, rebuilds and closes the next
    // library; the last step reopens the document of the start).
    void ContinueLibUpdate();
    // Stops the update: flag, pending list, return path and dependency map
    // cleared.
    void AbandonLibUpdate();
    void SetLibUpdatePhase(quint8 phase) { m_libUpdatePhase = phase; }
    void SetLibUpdateWasLibrary(bool wasLibrary) { m_libUpdateWasLib = wasLibrary; }
    void SetModifiedMark(bool modified) { m_modified = modified; }
    // Keeps the crash path's tidy list (lock file, temporary logs) in step
    // with the open document; cheap when nothing changed.
    void UpdateCrashTidyFiles();

    // --- configuration file ---
    bool ReadCombineLibIni();
    static QString CombineLibIniPath();
    void ClearCpuSupportMap();
    bool IsCpuCapable(int flag) const;
    const QMap<QString, tagCombineLibInfo*>& CombineMap() const { return m_combineMap; }
    const QStringList& CombineVersionList() const { return m_combineVersionList; }
    const QMap<QString, QList<tagCpuSupportInfo*>*>& CpuSupportMap() const { return m_cpuSupportMap; }
    const QMap<QString, tagToolInfo*>& TZToolsInfoMap() const { return m_toolsMap; }
    const QStringList& TZToolsNameList() const { return m_toolsNameList; }
    const QList<tagIndustryInfo*>& IndustryInfoList() const { return m_industryList; }

    // --- frame helpers ---
    // Prints the current work window (hardware tree, global-variable table
    // or ST POU) after the print dialog; other windows print nothing.
    void PrintCurrentWorkWin();
    void DrawTreeItem(QPainter* painter, double x, double& y, CTreeItem* item);

    // --- breakpoints and the stop (text POUs, their ST actions) ---
    bool DelBreakPointOfPou(QString pouName, int line);
    bool SwitchBreakPointOfPou(QString pouName, int line);
    // The breakpoint window's switch: an existing breakpoint's enabled state
    // flips; enabled tells the new state. False when there is none there.
    bool SwitchBreakPointOfPou(QString pouName, int line, bool& enabled);
    bool EnableBreakPointOfPou(QString pouName, int line);
    bool DisableBreakPointOfPou(QString pouName, int line);
    // Every user breakpoint; online also the controller's (one command).
    bool DelAllUserBreakPoints();
    bool EnableAllUserBreakPoints();
    bool DisableAllUserBreakPoints();
    void setBPDebugWindowEnable(bool enable);
    // Removes the execution arrow of the POU that held the last stop.
    void ClearBreakPointArrow();
    // The status bar's halt and the 运行 command follow the debug task.
    void ShowHaltState(bool halted);
    // The open cross-reference window reads the project again.
    void RefreshCrossReference();
    CCallStackWin* GetCallStackWin() const { return m_callStackWin; }
    // The POU the last stop was shown in (upper-cased), empty without one.
    QString GetBreakPointArrowPou() const { return m_bpArrowPouName; }

public slots:
    // Called by name by the ST editors and the breakpoint window.
    bool AddNewBreakPoint(QString pouName, int line);
    void doRefreshBPDebugWin();
    // Shows where the debug task stopped (or clears the stop's marks).
    void OnBreakPointRefresh();
    // Opens a POU (project or library) for the debug views; false while a
    // connection is being made.
    bool ShowPouDetail(QString pouName);
    void doReciveAlarmInfo(QVector<uint>) {}

    void InitialContainer();
    char ReadTrgFile();
    char ReadTrgFile(int unused);
    bool ReadCfgFile();
    bool isEnableOperateRegisterOrUserProjectMenu(int kind) { return IsCpuCapable(kind); }

    // docks and side bars
    void doLeftTabHide(bool hide);
    void doButtomTabHide(bool hide);
    void doLeftShow(QString text);
    void doButtomShow(QString text);

    // menu state
    void doMenuStateRefresh();
    void doOnlineMenuStateRefresh();
    void doUpdateViewMenuStatus(bool visible);
    void doUpdateDubugViewStatus(bool visible);
    void doProjectModified();
    void doPublicModified();
    void doInitUndoRedo(bool undo, bool redo);
    void doDeviceActionStatus(bool available);

    // work windows
    void doNewWorkWin(QString name, int type, int language);
    void doNewWorkWin(QString name, int type);
    void doShowWorkWin(QString name, int type);
    // The hardware window of a node (named by its display name): made with
    // the node's pages at the page index, or brought to the front when
    // open (the index then is not used). A node whose pages cannot be made
    // gets no window.
    void doShowHWWin(CUnknown* node, int subTabIndex);
    void doShowHWWin(CUnknown* node);
    void doOpenLibWorkWin(QString name, CPOU* pou);
    void doSubWindowActivated(QMdiSubWindow* sub);
    void doRTValueRefresh();
    void RefreshView(QString name);
    void RefreshAllVarView();
    void LocateVar(QString windowName, QString variable, uchar kind);
    void GetVarView(QString name, QWidget* view);
    void clickViewWorkMenu(CBaseAction* entry);
    void doModifyPouWorKWinName(QString newName, QString oldName);
    void doModifyDeviceName(QStringList names, QString deviceName, QString oldDeviceName);
    void doUpdateWorkWinTitle(QString name, QString title);
    void doUpdatePOUViewTitle(QString newTitle, QString oldTitle);
    void doTabBarClosePage(QString name);
    void doSFCCloseSubWorkWin(QString name);
    void doDelGlobalWin(QStringList names);
    void doCloseTab(int index);
    void onLibNotifyCloseProject();
    void doRefreshMngTreeForLibDel();
    void doCompileFlagChanged();
    void onRegProjectPath(QString projectPath);
    // The title of the open document: "VireoplanV4 - " (or
    // "Vireoplan_ReadOnly - "), its name, ".vpk" or ".vlk", "*" when changed;
    // "VireoplanV4" without a document.
    void UpdateFrameTitle();

    // relays
    void onVarNotifyIECUpdate();
    // The station's type and group notifications, for FollowDeclarations.
    void onDeclaredTypesChanged(QStringList upperNames);
    void onDeclaredGroupsChanged(QList<QString> groups);
    void OnUpdataLibChanged(int type);
    void doRefreshForLibChanged();
    void OnResetVarCollect();
    void SendOnLingMsgToCurView();
    void OnOpenPOUView(CPOU* pou);
    void onMouseDoubleItemText(QString text);
    void doTaskModify(int type, QString taskName);
    void onProjectOpenStateChanged(bool opened);
    void doAutoSave();

    // accepted and dropped
    void doErrorLocation(QString, QString, int, int, int) {}
    void doDeviceModified(QString, bool) {}
    void doShowCFCPage(QString, QString) {}
    void doNewCFCPage(QString, QString, QPrinter::PaperSize) {}
    void doDelCFCPage(QString, QString, bool) {}
    void doDelDeviceOrPou(QString, QString, int) {}
    void doModifyCFCPageName(QString, QString, QString) {}
    void doGetPageSceneMaxValue(QString, QString, int&, int&) {}
    void doSetErrorBlock(bool, QString, QString, QPrinter::PageSize, QPrinter::Orientation) {}
    void doReferLocation() {}
    void doHandelIlledalRefer() {}
    void doReferPosInfo() {}
    void doHandelPou(int, int, QString, QString, bool) {}
    void doReNameAsEleGuiInfo() {}
    void doDelLibDtType(QString) {}
    void doClickedLib(QString) {}
    void doCloseFBInst() {}
    void doSynNetVar() {}
    void doLogicDelVar() {}
    void doModifyStartDevice() {}
    // The tree reports a renamed device or POU; its windows are renamed
    // through doModifyPouWorKWinName and doModifyDeviceName.
    void doRenameDeviceOrPou(QString, QString, QString, int) {}

signals:
    void updateRecentProList();
    void updateOPCUASymbol(int flag);
    void doCloseFindReplaceDlg();
    void NotifyStopEdit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildFrame();
    void ConnectFrameSignals();
    void InitFirstStartDefaults();
    void ReadCombineLibPaths(vp::IniFile& ini);
    void ReadCpuSupportInfo(vp::IniFile& ini);
    void ReadToolsInfo(vp::IniFile& ini);
    void ReadPlatformInfo(vp::IniFile& ini);
    QDockWidget* AddBottomDock(const QString& title, QWidget* content);
    bool IsPopupAllowedAt(const QPoint& globalPos) const;
    // Both password digests back to the empty password's, project and
    // runtime id -1.
    static void ResetDocumentIdentity();
    // The save of a document whose folder may have to be made; false after
    // "创建工程文件夹失败！请重新选择路径！".
    bool MakeProjectFolderOrWarn();
    // Writes the document as AskSaveBeforeLeave's "是" does; false when the
    // write failed.
    bool SaveBeforeLeave();
    // The compile of a library before it is written; false when it failed or
    // there was nothing to compile.
    bool CompileLibrary();
    // The disk test of a save: true when the project folder's volume has
    // the room a save needs, else the message with the given title.
    bool CheckDiskSpace(bool warning);
    void DecideLibUpdatePhase(bool answeredYes);
    // The menu state after an open (File/Open leaves Find to the File
    // helpers and keeps the operation log for libraries).
    void ApplyOpenMenuState(bool fromOpenCommand);
    // A library failed during the update: asks whether the update goes on
    // ("是": its dependants are skipped; "否": the rest is dropped).
    void AskLibUpdateContinue(const QString& firstLine, const QString& library);

    // work-window registry
    QMap<QString, QMdiSubWindow*> m_subWinMap;
    QMap<QString, CWorkWin*> m_workWinMap;
    // commands
    QMap<int, QAction*> m_actionMap;
    QMenu* m_scaleMenu = nullptr;
    QMap<int, QAction*> m_editActionMap;
    QMap<QString, QAction*> m_windowEntryMap;
    QList<QAction*> m_windowEntryList;
    // docks and windows
    CProMgrDockWin* m_proMgrDock = nullptr;
    CSyntaxCheckWin* m_syntaxWin = nullptr;
    CComInfoWin* m_comInfoWin = nullptr;
    CFindInfoWin* m_findWin = nullptr;
    CBPDebugWin* m_bpWin = nullptr;
    CWatchWin* m_watchWin = nullptr;
    CCallStackWin* m_callStackWin = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    CLibTreeWidget* m_libTree = nullptr;
    CHWLibTreeWidget* m_deviceLibTree = nullptr;
    CMainToolBar* m_mainToolBar = nullptr;
    CStatusBar* m_statusBar = nullptr;
    QPointer<CWorkWin> m_curWorkWin;
    QPointer<CWorkWin> m_prevWorkWin;
    bool m_modified = false;
    CBaseDockWin* m_libDock = nullptr;
    CBaseDockWin* m_deviceLibDock = nullptr;
    CBaseDockWin* m_syntaxDock = nullptr;
    CBaseDockWin* m_outputDock = nullptr;
    CBaseDockWin* m_findDock = nullptr;
    QMap<QString, QDockWidget*> m_leftDockMap;
    QMap<QString, CBaseDockWin*> m_bottomDockMap;
    QMap<QString, QAction*> m_bottomButtonMap;
    QMap<QString, QAction*> m_leftButtonMap;
    QToolBar* m_leftBar = nullptr;
    QToolBar* m_bottomBar = nullptr;
    bool m_opening = false;
    QTimer* m_refreshTimer = nullptr;
    bool m_editAllowed = true;
    bool m_onlineView = false;
    QString m_bpArrowPouName;
    QMap<int, QAction*> m_onlineActionMap;
    int m_scaleId = 120300;
    // configuration
    QMap<QString, tagCombineLibInfo*> m_combineMap;
    QStringList m_combineVersionList;
    QMap<QString, QList<tagCpuSupportInfo*>*> m_cpuSupportMap;
    QMap<QString, tagToolInfo*> m_toolsMap;
    QStringList m_toolsNameList;
    QList<tagIndustryInfo*> m_industryList;
    QStringList m_recentList;
    QRecentMenu* m_recentMenu = nullptr;
    QMap<int, QToolBar*> m_languageToolBars;
    QMenu* m_windowMenu = nullptr;
    QTimer m_autoSaveTimer;
    quint8 m_libUpdatePhase = 0;
    quint8 m_libKind = 0;
    quint8 m_libUpdateWasLib = 0;
    QPointer<QWidget> m_lastRightDock;
    bool m_editorFocus = false;
    bool m_viewEditorFocus = false;
    QString m_crashTidyKey;
};

// The main window, through the application object (or, in a process whose
// application object is not the workbench's, the window registered with the
// project model). False with a null result when there is none yet.
bool GetEditorMainWin(CEditorMainWin*& mainWin);
bool GetProMgrDockWin(CProMgrDockWin*& dock);

// A POU window's title: the name and "(PRG)", "(FB)" or "(FUN)"; for an
// action the part after the last "." and "(ACTION)"; empty for others.
QString GetPouTitle(CPOU* pou);
// The text before the first "(" when one stands after the first character.
QString RemoveTypeSuffix(const QString& text);
// The title part of a Window-menu entry text ("3 Main" gives "Main").
QString WinMenuEntryTitle(const QString& text);
// False, after the warning "读取工程文件错误！", when the file does not exist.
bool CheckProjectFileExists(const QString& path);
// Copies the project folder's files into "bef" and those of "pou" into
// "bef/pou".
void BackupProjectFolder();
// Writes the main window's recent list to recent.list.
void SaveRecentList();

namespace vp::frame {
// How a save learns whether the project folder's volume has room: bytes
// needed -> (enough, volume name). Replaced by tests; empty restores the
// real test.
using DiskProbe = std::function<bool(const QString& folder, qint64 bytes, QString& volume)>;
void setDiskProbe(DiskProbe probe);
// How the library auto-update waits between two libraries.
void setLibUpdatePause(std::function<void()> pause);
// The global-variable table as printed: nine headers, their weights and
// which are printed (online value and forcible are not).
const QStringList& GlobalVarPrintHeaders();
const QVector<int>& GlobalVarPrintStretch();
const QVector<int>& GlobalVarPrintedColumns();
// The rows of a group's variable table (the columns of vp::varcol) in the
// nine printed columns: the row number, name, address, comment, type,
// initial value, online value, retain and forcible texts.
std::unique_ptr<QStandardItemModel> GlobalVarPrintModel(const QAbstractItemModel* table);
// The printed text of an ST POU: its variables under "%-33s" headers
// ("    name:type" lines), a blank line, "逻辑组态" and the code; empty for
// other POUs.
QString StPouPrintText(CPOU* pou);
}  // namespace vp::frame
