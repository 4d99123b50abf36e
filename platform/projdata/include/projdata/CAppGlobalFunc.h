#pragma once
// The project model's global functions: the station, the main window and UI
// helpers, the document's flags, paths and identity, output and logs, the
// workbench configuration pass-through, model queries and updates, and the
// debug relays. All static; GUI thread only.

#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

class QDialog;
class QFont;
class QObject;
class QWidget;
class CBaseDB;
class CEditorMainWinBase;
class CEnumType;
class CError;
class CFind;
class CGlobalVarContainer;
class CLibContainer;
class CPOU;
class CStation;
class CTrgCfgInfo;
struct tagCtrlTarget;
struct tagFont;
struct tagSFC_Config;

namespace vp {
class IniFile;
}

// A direct address as IsAddrValid reads it.
struct CDirectVarInfo {
    quint8 area = vp::Area::None;  // vp::Area
    quint8 sizeCode = 0;           // vp::AddrSize
    quint32 offset = 0;            // bit address: bit offset (16w + b for %MXw.b); else byte offset (n * size)
    quint8 bit = 0;                // bit address: offset % 8
    quint8 attr = 0;               // the size letter as written (X B W D L), 0 when none
    QString error;
};

// One entry of the call stack as UpdateCallStackList decodes it.
struct tagCallStackEntry {
    QString pouName;
    quint16 line = 0;
    QString instanceName;
};

// True while the main window closes all its work windows at once (the
// windows skip work a single close would do).
extern bool g_isCloseAllWorkWin;

class CAppGlobalFunc {
public:
    // --- station, windows and UI helpers ---------------------------------------
    static CStation* GetStation();
    static void SetStation(CStation* station);
    static void SetMainFrmHwnd(CEditorMainWinBase* mainWin);
    static CEditorMainWinBase* GetMainFrmHwnd();
    static CEditorMainWinBase* GetMainWin();
    static bool GetMainWin(CEditorMainWinBase*& mainWin);
    // Parents a dialog to the given widget, else to the main window, keeping
    // its window flags; modal when asked.
    static void setDialogParent(QDialog* dialog, QWidget* parent = nullptr, bool modal = true);
    static void setDialogParent(QWidget* widget);
    static void SetLastFocusWin(QWidget* widget);
    static QWidget* GetLastFocusWin();
    static void SetWatchView(QObject* view);
    static QObject* GetWatchView();
    // Variable detail dialogs: registered by their full variable name.
    static void RegisterDetailDialog(QWidget* dialog, const QString& fullName);
    static void CloseAllDetailDialog();
    static void CloseDetailDialog(const QStringList& fullNames);
    // Locks the main window against input while an operation runs; nested.
    static void UILock();
    static void UIUnLock();
    static bool IsUILocked();
    // The busy flag: while it is set the workbench drops user input (keys,
    // mouse, wheel, drops), because a long operation serves the event loop
    // from inside (a device description being read) and must not be
    // re-entered from the keyboard or mouse. Not nested; CFrameLocker sets it
    // for a scope and puts the earlier value back.
    static void SetUiBusy(bool busy);
    static bool IsUiBusy();
    // Asks the main window to recompute its title (slot "UpdateFrameTitle").
    static void UpdateFrameTitle();
    static void TreeViewShowTip(const QModelIndex& index);
    static void SetDialogFont(QWidget* widget);
    // Scales a widget's geometry by the screen scale: mode 0 position and
    // size, 1 size only.
    static void setDipcontrolWidget(QWidget* widget, int mode);
    static double getScreenDpi();
    static void SetOSDpi(double dpi);
    static double GetOSDpi();
    static void SetFrameFont(QFont* font);
    static QFont* GetFrameFont();
    static void SetViewFont(const tagFont& font);
    static tagFont& GetViewFont();
    // The image with its corner colour made transparent.
    static QImage ConvertImageToTransparent(const QImage& image);
    // A file dialog through the UI seam. filter: "desc|pattern|desc|pattern||"
    // or Qt's own form; acceptMode 0 open, 1 save. Empty when cancelled.
    static QStringList gFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& proposedName, const QString& filter, int acceptMode);
    static bool ActiveViewIsMax();
    // Moves a rectangle between scene and viewport coordinates of a
    // scrolled view: toViewport subtracts the scroll position (scene to
    // viewport), otherwise it is added (a viewport rectangle placed in the
    // scene). The size is kept.
    static QRectF AdjustRectSize(const QRectF& rect, const QPoint& scroll, bool toViewport);
    // Cuts a long tool tip to 30 lines of at most 120 characters.
    static void ElidedToolTipText(QString& text);
    static bool HasInstallPrinter();
    static void SendStringListToClipBoard(const QString& format, const QStringList& list);
    static bool GetStringListFromClipBoard(const QString& format, QStringList& list);

    // --- document flags -----------------------------------------------------------
    static quint8 GetNewProjectFlag();
    static void SetNewProjectFlag(quint8 flag);
    static quint8 GetIsNewProject();
    static void SetIsNewProject(quint8 flag);
    static quint8 GetModifiedProjectFlag();
    static void SetModifiedProjectFlag(quint8 flag);
    static quint8 GetCompileProjectFlag();
    static void SetCompileProjectFlag(quint8 flag);
    static quint8 GetSimuCompileProjectFlag();
    static void SetSimuCompileProjectFlag(quint8 flag);
    static quint8 GetSimuCompileFlag();
    static void SetSimuCompileFlag(quint8 flag);
    static quint8 GetOnlineProjectFlag();
    static void SetOnlineProjectFlag(quint8 flag);
    static quint8 GetDownloadProjectFlag();
    static void SetDownloadProjectFlag(quint8 flag);
    static quint8 GetSimDownloadProjectFlag();
    static void SetSimDownloadProjectFlag(quint8 flag);
    static quint8 GetVPReadOnly();
    static void SetVPReadOnly(quint8 flag);
    static bool IsSaveFinish();
    static void SetSaveFinish(bool finished);
    static quint8 GetExistProjectFlag();
    static void SetExistProjectFlag(quint8 flag);
    static bool getProjectOrLibOpenState();
    static void setProjectOrLibOpenState(bool open);  // CStation::setProjectOrLibOpenState
    static quint8 GetOnLineIdleFlag();
    static void SetOnLineIdleFlag(quint8 flag);
    static int getOnlineAccess();
    static void setOnlineAccess(int access);
    static quint8 GetOnLineOnSimuFlag();
    static void SetOnLineOnSimuFlag(quint8 flag);
    static quint8 GetStepInStrikeFlag();
    static void SetStepInStrikeFlag(quint8 flag);
    static quint8 GetAllForceVarFlag();
    static void SetAllForceVarFlag(quint8 flag);
    static bool IsLibAutoUpdata();
    static void SetLibAutoUpdata(bool running);
    static bool IsPlatFormChange();
    static void SetPlatFormChange(bool changing);
    static bool IsEnableBPCtrl();
    static void SetEnableBPCtrl(bool enabled);
    static bool IsOLSwitchOK();
    static void SetOLSwitchOK(bool ok);
    static quint8 GetCancelOLChangeOK();
    static void SetCancelOLChangeOK(quint8 ok);
    static quint8 GetIsOnOk();
    static void SetIsOnOk(quint8 ok);
    static bool IsCompiledByConsole();
    static void SetCompiledByConsole(bool console);
    static quint8 GetTaskChanged();
    static void SetTaskChanged(quint8 changed);
    static bool IsFacView() { return false; }
    static bool IsOnPrintPreview() { return false; }
    static bool IsWQZIndustryVersion() { return false; }
    // Every flag back to the state without a document.
    static void ResetDocumentFlags();

    // --- paths ---------------------------------------------------------------------
    static QString getPlcPath();             // the installation root
    static QString GetInstancePrjPath();     // the program folder, with a trailing '/'
    static void SetInstancePrjPath(const QString& path);
    static QString getVireoplanDirPath();    // the program folder
    static QString GetAppRootPath();         // the installation root
    static QString GetOPCUACertPath();       // the installation's OPC UA certificate folder + "/"
    static QString GetHWFileDir();           // installation root + "/" unless set
    static void SetHWFileDir(const QString& dir);
    static QString GetProjectFileDir();      // with a trailing '/'
    static void SetProjectFileDir(const QString& dir);
    static QString GetProjectFilePath();
    static void SetProjectFilePath(const QString& path);
    static QString GetProjectName();
    static void SetProjectName(const QString& name);
    // The open document is the file at path: its path, its folder and its
    // name, which is the file's own (a copied or renamed project keeps the
    // name it was saved under inside; the compile's outputs and the download
    // go by the file's).
    static void SetProjectFile(const QString& path);
    static QString GetProjectDefPath();      // with a trailing '/'
    static void SetProjectDefPath(const QString& dir);
    static quint8 GetProjectType();
    static void SetProjectType(quint8 type);
    static QString GetProjectTargetName();   // the target file of the controller model
    static QString GetLibRefPath();          // library folder of the software version
    static QString GetHardWareRefPath();     // hardware folder of the software version
    static QString GetPrivateLibFilePath(const QString& library);
    static void SetPRGRefLibPath(const QString& dir);
    static QString GetPRGRefLibPath();
    static QString GetVarXmlPath();
    static void SetVarXmlPath(const QString& path);
    // The target folder of the current software version.
    static QString GetTargetDir();

    // --- files ---------------------------------------------------------------------
    // Copies the files of srcDir (not its sub-folders) into dstDir, creating it.
    static bool CopyToFile(const QString& srcDir, const QString& dstDir);
    // Removes the auto-save file ("<name>.vpk.bak") of the project in dir.
    static void DeleteAutoSaveFile(const QString& dir);
    // Releases the lock file "vp.co" of the open project.
    static void ClearLockFile();
    // The operation log of a never-saved document lives in the default path;
    // on the first save it moves to the project folder.
    static void MoveCurProjTempLogFiles();
    static void DelCurProjTempLogFiles();
    // Bytes a save of the open project needs (its current file size + 1 MiB).
    static qint64 GetSaveNeedDiskSpace();
    static bool IsDiskSpaceSufficient(const QString& anyPathOnVolume, qint64 bytes);
    // Reads (write false) or writes recent.list in the program folder.
    static bool DealRecentProList(const QString& path, QStringList& list, bool write);
    // True when location holds an entry whose name equals entry: exactly when
    // caseSensitive, else ignoring case (the new project dialog asks false).
    static bool isFileSameName(const QString& location, const QString& entry, bool caseSensitive);
    // A project name: not empty, at most 64 bytes, no \ / : * ? " < > |,
    // not a Windows reserved word. With showMessage the reason is shown.
    static bool isProjectNameValid(const QString& name, bool showMessage);
    static bool FileIsExist(const QString& path);

    // --- identity and target -------------------------------------------------------
    static quint16 GetCPUType();
    static void SetCPUType(quint16 type);
    static quint16 GetPlatForm();
    static void SetPlatForm(quint16 platform);
    static void SetLastPlatForm(quint16 platform);
    static quint16 GetLastPlatForm();
    static quint8 GetAppVersion();
    static void SetAppVersion(quint8 version);
    static QString GetCpuMode();
    static void SetCpuMode(const QString& groupName);
    static QString GetSoftWareVersionDescribe();
    static void SetSoftWareVersionDescribe(const QString& text);
    static QString GetMainControlName();
    static void SetMainControlName(const QString& name);  // stored upper-cased
    static QString GetCPUNameThroughID(quint16 cpuId, const QString& version);
    static tagCtrlTarget GetCtrlTargetCfg(const QString& ctrlName, const QString& version);
    static CTrgCfgInfo* GetTrgCfgInfo();
    static void SetTrgCfgInfo(CTrgCfgInfo* info);  // not owned
    static quint8 GetCompileTarget();
    // The version of the stream being read (inside a vp::SerializeVersionScope),
    // else SERILIZEVERSION.
    static int GetSerilizeVersion();
    // The version the open document was read from (SERILIZEVERSION for a new one).
    static void SetSerilizeVersion(int version);
    static int GetDocSerilizeVersion();
    static void SetPrjTargetVersion(int version);
    static int GetPrjTargetVersion();
    static void SetPrjHardWareVersion(int version);
    static int GetPrjHardWareVersion();
    static int GetTargetVersionFromTrgFile();
    static int GetHardWareVersionFromTrgFile();
    // The project's read-write and read-only password digests (16 bytes).
    static QByteArray GetEncrypt128();
    static void SetEncrypt128(const uchar* digest, int len = 16);
    static QByteArray GetEncryptReadOnly128();
    static void SetEncryptReadOnly128(const uchar* digest, int len = 16);
    static qint32 GetProjectID();
    static void SetProjectID(qint32 id);
    static qint32 GetRuntimeID();
    static void SetRuntimeID(qint32 id);
    static tagSFC_Config* GetSFCConfigInfo();
    static bool IsSupportOPCUA() { return true; }
    // OPC UA servers of the station's hardware: display name -> whether the
    // server takes variables (empty without hardware).
    static QMap<QString, bool> GetOPCUANameList();
    // Adds "<GROUP>,<VARIABLE>" entries to the OPC UA variable selection:
    // each named variable of a type OPC UA publishes (isOpcuaType) gets its
    // publish flag, a group's variable or a channel point of the hardware
    // node of that object name (any case); then the station's
    // NotifySendVarToOpcua carries the list as it was given. Nothing for an
    // empty list.
    static void SendVarToOpcua(const QList<QString>& entries);
    // The published variables (publish flag set): the global groups'
    // variables and the hardware's channel points, these under their node's
    // object name; upper-cased group -> upper-cased variable -> variable.
    // With a list only its groups (any case); null: all groups. The map is
    // emptied first.
    static void GetOPCUAVarMap(QMap<QString, QMap<QString, CBaseDB*>>& out, const QStringList* groups);
    // The identity of the open document as one record (the HEAD section).
    static vp::DocumentInfo GetDocumentInfo();
    static void SetDocumentInfo(const vp::DocumentInfo& info);

    // --- output and logs -----------------------------------------------------------
    // window 0 syntax check, 1 general output, 2 find results; display mode
    // 0 replace, 1 append, 2 clear, 3 replace the last row.
    static void OutputInformation(const QString& text, int window = vp::OutputWindow::General, bool raise = true,
                                  bool isError = false, int displayMode = vp::DisplayMode::Append);
    // Window 0; a copy is kept by the routing, the caller keeps its record.
    static void OutputInformation(CError* error);
    // Window 2, display kind 2; a copy is kept.
    static void OutputInformation(CFind* find);
    // One hit of a find: its line in window 2 and one count in the station's
    // hit counter (which the find command reports).
    static void OutputFindHit(CFind* find);
    static void OutputClearAll(int window, bool raise = true);
    // One line of the project's operation log.
    static void WriteOperationLog(const QString& text, int code, int sub, int level);
    // Starts a new group of the operation log (each project open).
    static void BeginOperationLogGroup();
    // The operation log file of the open document.
    static QString GetOperationLogPath();
    // A line to the debug stream (and, when logging is on, the operation log).
    static void WriteLog(const QString& text);
    static void OutPutTime(const QString& label);

    // --- workbench configuration pass-through --------------------------------------
    static void SetIsShowTZOption(bool show);
    static bool GetIsShowTZOption();
    // The array display limit; 1000 when the configuration gave none (or 0).
    static void SetArrayShowNum(int count);
    static int GetArrayShowNum();
    static void SetWriteLog(bool write);
    static bool GetWriteLog();
    static void SetToolMode(bool toolMode);
    static bool GetToolMode();
    static void SetIsShowTZTool(bool show);
    static bool GetIsShowTZTool();
    static void SetIsShowQTWOption(bool show);
    static bool GetIsShowQTWOption();
    static void SetQTWSupportVarForce(bool support);
    static bool GetQTWSupportVarForce();
    static void SetIsNewPrjOpen(bool open);
    static bool GetIsNewPrjOpen();
    static void SetMaxRedoUndoNum(int count);
    static int GetMaxRedoUndoNum();
    // The model's own table of software versions: version -> library,
    // target and hardware folders (section COMBINELIBPath).
    static void DelCombineMap();
    static void DelTZToolsInfoMapList();
    static void FillSFCConfigInfo(vp::IniFile& ini);
    static void FillTaskConfigInfo(vp::IniFile& ini);
    static void FillPrivateLibInfo(vp::IniFile& ini);
    static void FillSysLibInfo(vp::IniFile& ini);
    static void FillStringTOResourceID();
    static QMap<int, QString>& GetdbStringTable();
    // Task defaults from the configuration (section TaskConfig).
    static int GetDefaultTaskCycle();
    static QStringList GetPrivateLibraries();

    // --- model queries and updates ---------------------------------------------------
    // A new group (flag 1 when common, else a program's own group, flag 0)
    // in the station; the existing one when the name is taken; null without
    // a station or with an empty name.
    static CGlobalVarContainer* NewGlobalVarGroup(const QString& name, bool common);
    static bool DeleteGlobalGroup(const QString& name);
    static CGlobalVarContainer* LookupGlobalVarContainer(const QString& name);
    // Emits the station's notifyGlobalVarGroupChanged.
    static void GlobalVarGroupChanged(const QStringList& groups);
    static void GlobalVarGroupChanged(const QString& display, const QString& group);
    // Types (upper-cased names, "[LIB]" suffix ignored) changed: variables
    // of them and of the types and FBs built on them are made again, their
    // POUs marked for compilation, the type versions raised.
    static void UpdateTypeChange(const QStringList& upperNames);
    static int GetTypeClass(const QString& typeName);
    // Seconds since 1970, strictly increasing from call to call.
    static quint32 GetCurTimeID();
    static bool IsAddrValid(const QString& text);
    static bool IsAddrValid(const QString& text, CDirectVarInfo& info);
    // A run of count consecutive direct addresses from start as this system
    // reads them (%MXw.b counts 16 bits per word, %MBn, %MWn, %MDn, %MLn
    // count units of their size): the address after the run in next and,
    // when asked, the run's addresses (upper case, start first). False when
    // start is no direct address with a size letter.
    static bool DirectAddressRun(const QString& start, quint32 count, QString& next, QStringList* names = nullptr);
    // "VALUE" or "TYPE#VALUE" of an enumeration of the project or its libraries.
    static bool IsEnumConst(const QString& name, int& value, QString* typeName = nullptr);
    static bool CheckEnumInitValue(const QString& typeName, const QString& initValue);
    // The enumeration of the project or its libraries named so (any case);
    // null for any other name.
    static const CEnumType* LookupEnumType(const QString& typeName);
    // The variable of a declaration (name, type text); null and err
    // (vp::MakeVarError) when the type text is wrong or names no type.
    static CBaseDB* MakeVars(const QString& name, const QString& typeText, int& err);

    // Name rules.
    static bool IsWindowsReservedWord(const QString& name);
    static bool IsValidPOUOrTaskName(const QString& name);
    // This system has no recipes: always false.
    static bool IsRecipeOrRecipeFUNName(const QString& name);
    static bool IsRecipeFUN(const QString& name);
    static bool GetRecipeIECName(const QString& name, int& index);
    // True when type a contains b (directly or through other types), so
    // that a member of type b in a would make a recursive type.
    static bool IsTtoTRecursion(const QString& a, const QString& b);
    static bool checkNameUsedByDataType(const QString& name);
    static bool IsSYSPou(const QString& upperName);
    static bool IsChanVar(const QString& name);

    // Authority: a protected POU may be edited or exported only after its
    // password was entered in this session.
    static bool IsPOUExportAuthority(CPOU* pou);
    static bool IsPOUEditAuthority(CPOU* pou);

    // Libraries.
    static int IsUserFBTypeInLibrary(const QString& name);
    static int IsUserFBTypeInLibrary(const QString& name, CPOU*& pou);
    static bool IsSysLibFile(const QString& fileName);
    static CLibContainer* GetLibContainer();
    static void SetLibContainer(CLibContainer* container);
    static QStringList* GetNeedUpdateLib();
    static QMap<QString, QStringList*>* GetLibDependMap();
    static void SetLibUpdatePrjPath(const QString& path);
    static QString GetLibUpdatePrjPath();
    static void SetLibAutoUpdataName(const QString& name);
    static QString GetLibAutoUpdataName();
    // The libraries an update failure of name leaves without rebuild: name
    // and the pending libraries that use it (dependency map), joined by ", ".
    static QString GetAutoUpdataFailSeq(const QString& name);
    static bool IsLibContentSupportHelp(const QString& name);
    static void SetHelpURL(const QString& url, int kind);
    static QString GetHelpURL();

    // Lookups.
    // "VAR", "PRG.VAR" or "POU.VAR" (a POU's local), with members.
    static bool LookupMonitorVar(const QString& name, CBaseDB*& var);
    static bool LookupVarByName(const QString& name, CBaseDB*& var);
    static CPOU* GetLocatePOU(const QString& name);
    static QString GetPOUTypeText(int type);
    static QString GetPOULangText(int language);
    static void SortByStrName(QStringList& names);
    // Searches the declarations that the project search does not reach
    // through a POU: every group except the own group of an existing program,
    // and the programs' tables. Hits go to the find window and the station's
    // hit counter.
    static int OnSearchVar(const QString& text, bool matchCase, bool wholeWord);
    static void UpdataAddrMap(bool rebuild);
    // Remembers the declarations of the open project (name -> type text).
    static void StoreVarToTemp();
    static const QMap<QString, QString>& GetStoredVarTemp();

    // Built-in motion-control and diagnosis groups (names compared ignoring case).
    static bool IsTzAxisGroup(const QString& name);
    static bool IsTzTableGroup(const QString& name);
    static bool IsTzScopeGroup(const QString& name);
    static bool IsTzRtexDiagGroup(const QString& name);
    static bool IsTzEcatDiagGroup(const QString& name);
    static bool IsTzNRIODiagGroup(const QString& name);
    static bool IsTzPWMParaGroup(const QString& name);
    static bool IsMcAxisGroup(const QString& name) { return IsTzAxisGroup(name); }
    static bool IsMcTableGroup(const QString& name) { return IsTzTableGroup(name); }
    static bool IsMcScopeGroup(const QString& name) { return IsTzScopeGroup(name); }
    static bool IsMcRtexDiagGroup(const QString& name) { return IsTzRtexDiagGroup(name); }
    static bool IsMcEcatDiagGroup(const QString& name) { return IsTzEcatDiagGroup(name); }
    static bool IsMcLEIODiagGroup(const QString& name) { return IsTzNRIODiagGroup(name); }
    static bool IsMcPWMParaGroup(const QString& name) { return IsTzPWMParaGroup(name); }

    // Hex SHA-1 of the UTF-8 text.
    static QString ComputeHashValue(const QString& text);
    // Whether cell contains search (as a whole word when wholeWord).
    static bool DoInSearch(const QString& cell, const QString& search, bool wholeWord, bool matchCase);
    // Breakpoint bookkeeping when a POU is removed or renamed.
    static void RemovePouBreakPoint(const QString& name);
    static void ReFreshPouBreakPoint(const QString& oldName, const QString& newName);

    // --- debug relays ------------------------------------------------------------------
    // 1 before, 2 after a change of the monitor registrations; emits the
    // station's notifyMonitorVarChange.
    static void SetMonitorVarChange(int state);
    static int GetMonitorVarChange();
    // Forgets every registration (reference counts and the monitor list).
    static void ClearOnlineMonitorVar();
    static void ResetOnlineMonitorVar();
    // Registers a variable for monitoring while its online reference count
    // is above 0; Update... drops it once the count fell to 0 or below.
    static void AddOnlineVars2MonitorList(CBaseDB* var);
    static void UpdateOnlineVars2MonitorList(CBaseDB* var);
    // The registered variables that still exist, in registration order.
    static QList<CBaseDB*> GetOnlineMonitorList();
    // The same for local variables of functions (read from the stack of a
    // halted task) and for pointer variables (read through the pointer),
    // each with the POU it belongs to.
    static void AddOnlineVars2FunLocalVarList(CBaseDB* var, CPOU* pou);
    static void UpdateOnlineVars2FunLocalVarList(CBaseDB* var);
    static QList<QPair<CBaseDB*, CPOU*>> GetOnlineFunLocalVarList();
    static void AddOnlineVars2PointerMonitorVarList(CBaseDB* var, CPOU* pou);
    static void UpdateOnlineVars2PointerMonitorVarList(CBaseDB* var);
    static QList<QPair<CBaseDB*, CPOU*>> GetOnlinePointerMonitorVarList();
    // The area and in-area offset of a VM address of the data area (an FB
    // instance address of the call stack); false outside the data areas.
    static bool GetVarInfobyAddress(quint32 address, quint16& area, quint32& offset);
    // The qualified name of the instance of FB type pou that lies at (area,
    // offset): "G1", "MAIN.FB1", "MAIN.S.FB2", "MAIN.ARR[2]"; false when none.
    static bool LookupFBInstanceDB(const QString& pou, quint16 area, quint32 offset, QString& instance);
    // The name of POU number index of the compile container.
    static QString GetPouNameByPouIndex(int index);
    // The same by POU code (4 * index + 4); false when unknown.
    static bool GetPouNameByPouIndex(quint16 code, QString& name);
    // Decodes the station's call-stack records into entries; an FB entry's
    // instance name comes from its instance address through the layout.
    static void UpdateCallStackList();
    static const QList<tagCallStackEntry>& GetCallStackEntries();
    static QString GetStackTopFBInsName();
    static bool IsCurrentDebugPOU(CPOU* pou);
};
