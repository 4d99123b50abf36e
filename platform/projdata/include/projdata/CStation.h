#pragma once
// The station: the model of the open project or library. Reached through
// CAppGlobalFunc::GetStation(). Members that callers read and write directly
// are public accessors returning references, named after the members.
//
// The four service containers are plugged in, never owned (the frame
// deletes the compile and hardware containers, the online container is a
// process singleton, the library container lives for the process).

#include <projdata/CBaseType.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CTask.h>
#include <projdata/CertContainer.h>
#include <projdata/Messages.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VarContainers.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;
class QWidget;
class CBaseCplContainer;
class CBaseDPContainer;
class CBaseLibContainer;
class CBaseOnlineContainer;

namespace vp {
class Layout;
}

// One call-stack record as the online layer delivers it.
struct tagCallStackRec {
    quint32 w0 = 0;  // low 16 bits POU code, high 16 bits line
    quint32 w1 = 0;
    quint32 w2 = 0;
    quint32 w3 = 0;  // address of the FB instance
};

// The communication defaults of a document.
struct tagCommDefaults {
    quint16 port = 1200;
    quint32 address = 0x8000000C;  // IPv4, most significant byte first
    quint8 link = 0;
    quint8 versionByte = 0;
    quint8 extra = 1;
};

// A library the document refers to: the file name as typed and its flags.
struct tagLibReference {
    QString fileName;
    quint32 flags = 0;
    bool operator==(const tagLibReference& o) const { return fileName == o.fileName && flags == o.flags; }
};

class CStation : public QObject {
    Q_OBJECT
public:
    using VarViewFactory = std::function<QWidget*(const QString& pou, QWidget* parent)>;

    CStation();
    ~CStation() override;

    // --- service containers (not owned) ---
    void SetBaseLibContainer(CBaseLibContainer* c);
    CBaseLibContainer* GetBaseLibContainer() const { return m_lib; }
    void SetBaseCplContainer(CBaseCplContainer* c) { m_cpl = c; }
    CBaseCplContainer* GetBaseCplContainer() const { return m_cpl; }
    void SetBaseOnlineContainer(CBaseOnlineContainer* c) { m_online = c; }
    CBaseOnlineContainer* GetBaseOnlineContainer() const { return m_online; }
    // Plugging a hardware container replays a hardware section that was read
    // while none was plugged.
    void SetBaseDpContainer(CBaseDPContainer* c);
    CBaseDPContainer* GetBaseDpContainer() const { return m_dp; }
    // The hardware section kept for a later container (empty when none).
    QByteArray& PendingHardwareSection() { return m_pendingHardware; }
    const QByteArray& PendingHardwareSection() const { return m_pendingHardware; }

    // --- debug ---
    bool GetIsDebugMode() const { return m_debugMode; }
    void SetIsDebugMode(bool debug) { m_debugMode = debug; }
    CBreakPoint* GetCurrentExeBP() const { return m_currentBP.get(); }
    // Takes ownership (null clears).
    void SetCurrentExeBP(CBreakPoint* bp);
    QString& DebugTaskName() { return m_debugTask; }
    const QString& DebugTaskName() const { return m_debugTask; }
    bool& DebugTaskChanged() { return m_debugTaskChanged; }
    CSourceBPContainer& SourceBPs() { return m_sourceBPs; }
    CUserBPContainer& UserBPs() { return m_userBPs; }
    const CUserBPContainer& UserBPs() const { return m_userBPs; }
    QList<tagCallStackRec>& CallStackList() { return m_callStack; }
    QList<QPair<QString, QPointer<QWidget>>>& DetailDialogs() { return m_detailDialogs; }

    // --- POUs and their folder tree ---
    CPOUContainer& POUs() { return m_pous; }
    const CPOUContainer& POUs() const { return m_pous; }
    CPouFoderContainer& PouFolders() { return m_folders; }
    const CPouFoderContainer& PouFolders() const { return m_folders; }
    QStringList& PouTreeKeys() { return m_folders.KeyList(); }
    QMap<QString, CPOUTreeNode*>& PouTreeMap() { return m_folders.NodeMap(); }
    QStringList& FolderPathList() { return m_folders.FolderPathList(); }
    CPOUTreeNode* GetProgramRootNode() const { return m_folders.GetProgramRoot(); }
    CPOUTreeNode* GetFBRootNode() const { return m_folders.GetFBRoot(); }
    CPOUTreeNode* GetFunRootNode() const { return m_folders.GetFunRoot(); }
    CPOUTreeNode* GetMainProgramNode() const { return m_folders.GetMainProgramNode(); }
    // Node of a POU name or folder path; retries the name cut before "(" and
    // reads the root name "子程序" as "用户程序".
    CPOUTreeNode* FindPouTreeNode(const QString& key) const;
    void AddPouTreeNode(const QString& name, CPOUTreeNode* father);

    // --- types ---
    CUserTypeContainer& UserTypes() { return m_types; }
    const CUserTypeContainer& UserTypes() const { return m_types; }
    QList<CBaseType*>& ProjectTypeList() { return m_types.TypeList(); }
    QMap<QString, CBaseType*>& ProjectTypeMap() { return m_types.TypeMap(); }
    // Types of the loaded libraries (owned by the station; filled by the
    // library container).
    QList<CBaseType*>& LibTypeList() { return m_libTypes; }
    QMap<QString, CBaseType*>& LibTypeMap() { return m_libTypeMap; }
    const QMap<QString, CBaseType*>& LibTypeMap() const { return m_libTypeMap; }
    void ClearLibTypes();
    // Registry of function-block types (owned): list, map, and the version
    // maps of FB types (and user types) and of functions.
    QList<CBaseType*>& FBTypeList() { return m_fbTypes; }
    QMap<QString, CBaseType*>& FBTypeMap() { return m_fbTypeMap; }
    const QMap<QString, CBaseType*>& FBTypeMap() const { return m_fbTypeMap; }
    QMap<QString, quint32>& TypeVersionMap() { return m_typeVersions; }
    const QMap<QString, quint32>& TypeVersionMap() const { return m_typeVersions; }
    QMap<QString, quint32>& FunVersionMap() { return m_funVersions; }
    const QMap<QString, quint32>& FunVersionMap() const { return m_funVersions; }
    // Builds the FB type list from the FB POUs (after a load).
    void RebuildFBTypes();
    // Names of POUs (and "SFC.ACTION" children) whose stored POU file in the
    // project folder still bears that former name after a rename, each once.
    QStringList& StalePouFiles() { return m_stalePouFiles; }
    const QStringList& StalePouFiles() const { return m_stalePouFiles; }

    // --- variables ---
    CDBContainer& GetDBContainer() { return m_db; }
    const CDBContainer& GetDBContainer() const { return m_db; }
    QList<CGlobalVarContainer*>& GroupList() { return m_db.GroupList(); }
    QMap<QString, CGlobalVarContainer*>& GroupMap() { return m_db.GroupMap(); }
    // A second collection of groups walked after the first; always empty here.
    QList<CGlobalVarContainer*>& SecondGroupList() { return m_secondGroups; }
    QMap<QString, CGlobalVarContainer*>& SecondGroupMap() { return m_secondGroupMap; }
    // Watch groups: names in order and, by upper-cased name, the watched
    // variable texts (owned). A new station has "Group1".
    QStringList& WatchGroupNames() { return m_watchNames; }
    const QStringList& WatchGroupNames() const { return m_watchNames; }
    QMap<QString, QStringList*>& WatchGroupMap() { return m_watchMap; }
    const QMap<QString, QStringList*>& WatchGroupMap() const { return m_watchMap; }
    void ClearWatchGroups();
    // Direct addresses watched online: upper-cased text -> variable (owned).
    QMap<QString, CBaseDB*>& GetDirectVarMap() { return m_directVars; }
    // The channels of PC-based I/O modules that application version 2
    // treats apart (channel codes 1087 and 1088): upper-cased direct address
    // -> channel name.
    QMap<QString, QString>& SpecialChannelMap() { return m_specialChannels; }
    CBaseDB* LookupOnLineDirectVar(const QString& text) const;
    bool AddDirectOnLineVar(CBaseDB* var);
    void DeleteAllOnLineDirectVar();
    // Makes every declaration again from its record (after a load, when all
    // types and POUs exist).
    void RebindAllVariables();
    // Marks each POU called or not (`CPOU::SetPOUCalled`): the programs of
    // the tasks, and what a called POU calls, declares an instance of or
    // (an SFC chart) runs as an action, to the end. What a POU calls is
    // known from its last check; the actions of a chart not checked yet
    // count as called with it.
    void MarkCalledPOUs();

    // --- online monitoring records ---
    // Array-element and member monitors by key ("POU.TEXT", upper case);
    // owned. Adding a key that holds another record keeps that record alive
    // (retired) until the model is cleared, so no caller is left dangling.
    void AddMonitorArray(const QString& key, CArrayMonitorInfo* record);
    bool LookupMonitorArray(const QString& key, CArrayMonitorInfo*& record) const;
    void RemoveMonitorArray(const QString& key);
    // Moves the key to the end of the monitor order and gives its record.
    bool UpdateMonitorArrayOrder(const QString& key, CArrayMonitorInfo*& record);
    // A registration of the record was released: the record is dropped once
    // its reference count is 0.
    void UpadteMonitorArrayVarList(const QString& key, CArrayMonitorInfo* record);
    // Keys in monitor order.
    const QStringList& MonitorArrayKeys() const { return m_monitorArrayKeys; }
    // Cells reached through direct addresses; takes ownership.
    void CollectDirectAddressInfo(tagImmediateVar* cell);
    const QList<tagImmediateVar*>& DirectAddressInfos() const { return m_directCells; }
    void ClearDirectAddressInfo();

    // --- data layout ---
    // The layout of this station's variables (vp::Layout), made on first use.
    vp::Layout& DataLayout();

    // --- tasks, cross references, find state ---
    CTaskContainer& Tasks() { return m_tasks; }
    const CTaskContainer& Tasks() const { return m_tasks; }
    CCrossTable& GetCrossTable() { return m_cross; }
    int& FindHitCount() { return m_findHits; }
    bool& ReplaceActive() { return m_replaceActive; }
    bool& ReplaceRestart() { return m_replaceRestart; }
    bool& ReplaceAll() { return m_replaceAll; }
    bool& ReplaceDialog() { return m_replaceDialog; }

    // --- markers and document fields ---
    quint8& LibChanged() { return m_libChanged; }
    quint8& Saving() { return m_saving; }
    quint8& PendingSave() { return m_pendingSave; }
    // Takes the lock file "vp.co" in the project folder; false when another
    // process holds it.
    bool LockProjectFolder(const QString& dir);
    void UnlockProjectFolder();
    bool IsProjectFolderLocked() const;
    int& SimulationPort() { return m_simPort; }
    tagCommDefaults& CommDefaults() { return m_comm; }
    const tagCommDefaults& CommDefaults() const { return m_comm; }
    // The communication defaults of a new document by platform type.
    void SetCommDefaultsForPlatform(quint8 appVersion);
    bool& DiskOutputFlag() { return m_diskOutput; }
    QString& ControllerName() { return m_controllerName; }
    const QString& ControllerName() const { return m_controllerName; }
    QString& TargetDescription() { return m_targetDescription; }
    const QString& TargetDescription() const { return m_targetDescription; }
    QList<tagLibReference>& LibraryRefs() { return m_libraryRefs; }
    const QList<tagLibReference>& LibraryRefs() const { return m_libraryRefs; }
    void setProjectOrLibOpenState(bool open);
    void setIsAfterDownloadInitMAreaAddVar(bool init) { m_afterDownloadInit = init; }
    bool getIsAfterDownloadInitMAreaAddVar() const { return m_afterDownloadInit; }

    // --- OPC UA ---
    // The certificates of the project's OPC UA servers (the CERT section).
    CertContainer& GetCertContainer() { return m_certs; }
    const CertContainer& GetCertContainer() const { return m_certs; }
    void SetPrjFullCompile();
    bool GetPrjFullCompile() const { return m_fullCompile; }
    void ClearPrjFullCompile() { m_fullCompile = false; }

    // --- views ---
    // The POU's variable view, made by the factory the variable-view layer
    // registers; null when none is registered.
    QWidget* GetVarView(const QString& pou, QWidget* parent);
    static void SetVarViewFactory(VarViewFactory factory);
    static VarViewFactory GetVarViewFactory();
    // Asks open views of that POU or group to reload (notifyUpdateOneView).
    void UpdateOneView(const QString& name);

    // Exchanges the whole model (POUs, tree, types, variables, tasks,
    // breakpoints, document fields) with another station; the service
    // containers, the lock file and signal connections stay. A load reads
    // into a fresh station and swaps only when everything was read.
    void SwapModel(CStation& other);
    // Drops the whole model (a new, empty document).
    void ClearModel();

signals:
    void notifyGlobalVarGroupChanged(QList<QString> groups);
    void NotifySendVarToOpcua(QList<QString> entries);
    void notifyMonitorVarChange(int state);
    void notifyUpdateOneView(QString name);
    void notifyTypeChanged(QStringList upperNames);

private:
    CBaseLibContainer* m_lib = nullptr;
    CBaseCplContainer* m_cpl = nullptr;
    CBaseOnlineContainer* m_online = nullptr;
    CBaseDPContainer* m_dp = nullptr;
    QByteArray m_pendingHardware;

    bool m_debugMode = true;
    std::unique_ptr<CBreakPoint> m_currentBP;
    QString m_debugTask;
    bool m_debugTaskChanged = false;
    CSourceBPContainer m_sourceBPs;
    CUserBPContainer m_userBPs;
    QList<tagCallStackRec> m_callStack;
    QList<QPair<QString, QPointer<QWidget>>> m_detailDialogs;

    // Destruction runs bottom-up: variables and types die before the POUs
    // whose FB instances they may name.
    CPOUContainer m_pous;
    CPouFoderContainer m_folders;
    QList<CBaseType*> m_fbTypes;
    QMap<QString, CBaseType*> m_fbTypeMap;
    QMap<QString, quint32> m_typeVersions;
    QMap<QString, quint32> m_funVersions;
    QStringList m_stalePouFiles;
    CUserTypeContainer m_types;
    QList<CBaseType*> m_libTypes;
    QMap<QString, CBaseType*> m_libTypeMap;
    CDBContainer m_db;
    QList<CGlobalVarContainer*> m_secondGroups;
    QMap<QString, CGlobalVarContainer*> m_secondGroupMap;
    QStringList m_watchNames;
    QMap<QString, QStringList*> m_watchMap;
    QMap<QString, CBaseDB*> m_directVars;
    QMap<QString, QString> m_specialChannels;
    QStringList m_monitorArrayKeys;
    QMap<QString, CArrayMonitorInfo*> m_monitorArrays;
    QList<CArrayMonitorInfo*> m_retiredMonitorArrays;
    QList<tagImmediateVar*> m_directCells;
    std::unique_ptr<vp::Layout> m_layout;

    CTaskContainer m_tasks;
    CCrossTable m_cross;
    int m_findHits = 0;
    bool m_replaceActive = false;
    bool m_replaceRestart = false;
    bool m_replaceAll = false;
    bool m_replaceDialog = false;

    quint8 m_libChanged = 0;
    quint8 m_saving = 0;
    quint8 m_pendingSave = 0;
    std::unique_ptr<QLockFile> m_lock;
    int m_simPort = 0;
    tagCommDefaults m_comm;
    bool m_diskOutput = false;
    QString m_controllerName;
    QString m_targetDescription;
    QList<tagLibReference> m_libraryRefs;
    bool m_afterDownloadInit = false;
    bool m_fullCompile = false;
    CertContainer m_certs;
};

namespace vp {

// While alive, CAppGlobalFunc::GetStation() answers station (a station being
// read or built that is not the open one yet). Scopes nest.
class StationScope {
public:
    explicit StationScope(CStation* station);
    ~StationScope();
    StationScope(const StationScope&) = delete;
    StationScope& operator=(const StationScope&) = delete;

private:
    CStation* m_previous;
};

}  // namespace vp
