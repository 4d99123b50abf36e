#pragma once
// The base of every node of the hardware tree (controller, module, port,
// protocol, bus device, sub-module). The tree is the QObject tree: a node
// owns its children, deleting it deletes its subtree. A node carries its
// identity (id, model, display name, address), its parameters, the sizes of
// its areas, its diagnosis record and its change flags, and declares what
// every node kind implements: its project stream, compile, download record,
// pages and context menu. The container owns the root.

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

class CBaseDB;
class CModbusOrder;
class QDataStream;
class QTabWidget;
class QWidget;
class QHWFrameContainer;
class QStandardItem;
struct DIAGNOSEMODULE;
struct DIAGNOSEVARIABLE;
class CGlobalVarContainer;
struct _tagCCParam;
struct tagHWDevInfo;
struct _tagCCModule;

// The answers of the download-image walks (appendDownloadData): 0 written,
// 1 no write position, 2 a null child, 3 a copy would pass the image's end.
enum DownloadWalkResult : int {
    kDownloadDataOk = 0,
    kDownloadDataNoPosition = 1,
    kDownloadDataNullChild = 2,
    kDownloadDataOverflow = 3
};

class CUnknown : public QObject {
    Q_OBJECT
public:
    // Node types as the project tree numbers them.
    enum NodeKind { Module = 22, Port = 23, Protocol = 24 };

    explicit CUnknown(QObject* parent = nullptr);
    ~CUnknown() override;

    // --- identity --------------------------------------------------------
    QString DisplayName() const { return m_strDisplayName; }
    void SetDisplayName(const QString& name) { m_strDisplayName = name; }
    void setDisplayName(const QString& name) { m_strDisplayName = name; }
    // Unique in the process; 1 is a project's root device, 0 no node.
    uint ObjectID() const { return m_uiObjectID; }
    void SetObjectID(uint id) { m_uiObjectID = id; }
    virtual int Type() const { return m_eType; }
    void SetType(int type) { m_eType = type; }
    void setIType(int type) { m_eType = type; }
    // The model name of the catalogue ("NX771C").
    virtual QString getModuleName() const { return m_strModuleName; }
    virtual void setModuleName(const QString& name) { m_strModuleName = name; }
    // The device-description or parameter file, upper-cased.
    virtual QString getModuleFileName() const { return m_strModuleFileName.toUpper(); }
    virtual void setModuleFileName() {}
    void setModuleFileNameText(const QString& name) { m_strModuleFileName = name; }
    virtual QString getModuleAddress() const { return m_strModuleAddress; }
    void setModuleAddress(const QString& address) { m_strModuleAddress = address; }
    virtual QString getIPAddress() { return QString(); }
    // Whether the node has a project-tree item of its own; without one its
    // children hang under the nearest shown ancestor.
    bool getIsVisable() const { return m_bIsVisable; }
    void setIsVisable(bool visible) { m_bIsVisable = visible; }
    // The model names of the children a new node of this model gets.
    QStringList& getSubObjectList() { return m_strSubObjectList; }
    const QStringList& getSubObjectList() const { return m_strSubObjectList; }
    QMap<QString, QString>& getModuleParmeter() { return m_mapModuleParmeter; }
    const QMap<QString, QString>& getModuleParmeter() const { return m_mapModuleParmeter; }
    bool isReserved() const { return m_bReserved; }
    bool NeedCompile() const { return m_bNeedCompile; }
    QString getIECTaskName() const { return m_strIECTaskName; }
    void setIECTaskName(const QString& name) { m_strIECTaskName = name; }
    QHWFrameContainer* frameContainer() const { return m_pFrameContainer; }
    // Whether the workbench allows editing (true without a main window).
    static bool getIsEdit();

    // --- sizes and areas ---------------------------------------------------
    uint GetConfigDataLen() const { return m_uiConfigDataLen; }
    void SetConfigDataLen(uint length) { m_uiConfigDataLen = length; }
    uint GetSubRecordCount() const { return m_uiSubRecordCount; }
    void SetSubRecordCount(uint count) { m_uiSubRecordCount = count; }
    uint GetInputByteSize() const { return m_uiInputByteSize; }
    uint GetOutputByteSize() const { return m_uiOutputByteSize; }
    void SetInputByteSize(uint size) { m_uiInputByteSize = size; }
    void SetOutputByteSize(uint size) { m_uiOutputByteSize = size; }
    uint GetDiagBitOffset() const { return m_uiDiagBitOffset; }
    void SetDiagBitOffset(uint offset) { m_uiDiagBitOffset = offset; }
    uint GetDiagBitSize() const { return m_uiDiagBitSize; }
    void SetDiagBitSize(uint size) { m_uiDiagBitSize = size; }
    // The size field of the diagnosis record (0 without one).
    int getDiagnoseSize() const;
    DIAGNOSEMODULE* getDiagnose() const { return m_pDiagnose; }
    // Takes ownership of the record (the old one is deleted).
    void setDiagnose(DIAGNOSEMODULE* record);
    QString getDiagVarGroupName() const { return m_strDiagVarGroupName; }
    void setDiagVarGroupName(const QString& name) { m_strDiagVarGroupName = name; }
    // "VP_D_<model>_<id>" upper-cased: the name of the node's diagnosis group.
    QString expectedDiagVarGroupName() const;
    quint8 getPartnerFlag() const { return m_byPartnerFlag; }
    void setPartnerFlag(quint8 flag) { m_byPartnerFlag = flag; }

    // --- change flags of the incremental download ---------------------------
    quint8 ChgFlgAddDnLoad() const { return m_byChgFlgAddDnLoad; }
    void SetChgFlgAddDnLoad(quint8 flag) { m_byChgFlgAddDnLoad = flag; }
    quint8 ChgFlgSelf() const { return m_byChgFlgSelf; }
    void SetChgFlgSelf(quint8 flag) { m_byChgFlgSelf = flag; }
    QMap<uint, uchar>& getChgFlgMap() { return m_mapChgFlg; }
    QMap<uint, uchar>& getArrangedChgFlgMap() { return m_mapArrangedChgFlg; }

    // --- download parameter items kept by the node (owned) -----------------
    qint16 getParamItemCount() const { return m_usParamItemCount; }
    QList<_tagCCParam*>& getParamItems() { return m_listParamItems; }

    // --- the node id counter -----------------------------------------------
    static uint GetGlobalID();
    // Sets the counter; 0 also forgets the diagnosis configuration.
    static void SetGlobalID(uint id);

    // --- tree queries (QObject children only) --------------------------------
    // The child nodes in QObject child order.
    QList<CUnknown*> ChildObjects() const;
    int getSonSize() const;
    int getSonSizeByName(const char* className) const;
    int getGrandsonSizeByName(const char* className) const;
    int getAllSubNodeSize() const;
    // Adds every protocol or module below root (root excluded).
    static void getCountofSonTree(CUnknown* root, uint& count);
    static void getModuleCountofSonTree(CUnknown* root, uint& a, uint& b);

    // Stores the frame container and connects the node's own signals and,
    // when they exist, the main window and the project tree dock.
    void setFrameContainer(QHWFrameContainer* container);
    // Takes the node and its subtree out of the data container's id map.
    void removeOutMap();

    // --- operations every node kind implements -------------------------------
    // Names the node "<model>_<id>" (object name and display name).
    virtual void init(const QString& model);
    // The project stream: the fields every node has. 0 when read or written;
    // a refused read leaves the stream's status not Ok.
    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);
    // Checks the node, compiles its children depth first, sums their sizes,
    // sets the change flags and builds the normal-download record: 0, or
    // -1 (reported) when the node or a child fails.
    virtual int compile(char cplType);
    virtual bool checkSourceInfo() { return true; }
    // Adds the node's own entries to the tree's context menu; the menu's
    // parent is the tree view, whose signals (openObject, addModule,
    // deleteModule, exportSelectedOPCUAPoint) the entries emit.
    virtual void createContextMenu(QMenu* menu);
    // The model of a new child (the add-device road); false when none.
    virtual bool addSubObject(QString& name, CUnknown*& parent);
    // Places the node's areas; throws a QString when memory is exhausted.
    virtual bool AllocInOutMem() { return true; }
    // A node that runs under an IEC task and is added to the tree takes the
    // project's task (empty when the project has none), so that what the
    // add road gives compiles; nodes without a task ignore it.
    virtual void takeProjectTask(const QString& task) { Q_UNUSED(task); }
    virtual int getDownloadData(char* buffer);
    // Takes a new[] buffer over as the node's kept download bytes (the
    // previous ones are freed). Modules and protocols keep it; a node
    // without a record of its own (a port) frees it.
    virtual void setDownloadBuffer(char* bytes, uint length);
    virtual uint GetInputBitOffset() { return 0; }
    virtual uint GetInputBitSize() { return 0; }
    virtual uint GetOutputBitOffset() { return 0; }
    virtual uint GetOutputBitSize() { return 0; }
    // Builds the node's record: the normal download (kept by the node) or
    // the incremental one (the container's current device information).
    // 0 done, -1 the record could not be built.
    virtual int CreateDownLoadData(char cplType, bool isNormalDn);
    // The node's diagnosis variable group (a hidden group); none here.
    virtual void CreateDiagnoseInfor(QString text = QString());
    // Appends the child's id to the node's current device information.
    virtual void FillChildList(CUnknown* child);

    // --- change flags of the incremental download -----------------------------
    // Gives the node a current device-information record when it has none.
    void CreateHWAddInfoMap();
    // Folds a compiled child into the node's flags / records its flag.
    void FillChgFlg(char cplType, CUnknown* child);
    void FillChgFlgMap(char cplType, CUnknown* child);
    // Builds the incremental record and sets the node's own flags by
    // comparing it with the record of the last download.
    void SetChgFlagByCompare(char cplType);
    // True when the two records differ (length or bytes).
    virtual bool CompareAddDnloadData(const tagHWDevInfo* current, const tagHWDevInfo* version);
    // The change entries the record carries: a port's entries stand for it.
    void ArrangeSonMap();
    // Appends the record's change entry count and entries at pos (for the
    // kinds that copy their records themselves); pos advances.
    static void SaveCompileAddDnData(bool bigEndian, uint& pos, _tagCCModule& record, char* buffer);
    // The answer to the tree's Delete key.
    virtual bool isRemovable() const { return iFDelete(); }
    // The Edit menu's Delete state.
    virtual bool isCanDelete() const;
    virtual bool IsSOEDevice() { return false; }
    // An OPC UA server's certificate names (its own, then the trusted
    // ones) and the export of its selected points; none for other nodes.
    virtual QStringList getCertificateList() const { return {}; }
    virtual void exportSelectedOPCUAPoints() {}
    virtual bool checkDiagnoseVersion();
    virtual bool checkIQAddressOffset() { return true; }

    // --- the node's pages in the hardware work window; the node classes
    // override what they show (the base node has no pages) ---
    // Marks the node's pages editable or read-only; passed to the children.
    virtual void setEdited(bool edited);
    virtual void showOrHidePVField(bool show);
    virtual void RefreshOnlineValue();
    virtual void collectVarsForOnline();
    virtual void removeVarsFromOnlie();
    virtual void UpdateParmEnabledSpecific(QWidget* page);
    // Searches the node and its children; hits go to the find results.
    virtual void find(const QString& text, char wholeWord, char caseSensitive, bool all);
    virtual QString getCurrentSelectText();
    virtual QString GetStrModuleName() const { return m_strModuleName; }

    // --- diagnosis information (NodeDiagnose.cpp) --------------------------------
    // The installation's diagnosis configuration of a key (null: none).
    virtual const DIAGNOSEMODULE* getStDiagnose(const QString& key);
    // The configuration of the node by the key rule: key, or the model name
    // when empty; a protocol first asks "<module>_<protocol>".
    const DIAGNOSEMODULE* diagnoseConfigOf(const QString& key);
    // Places the record's block (and its partner block 1000 bytes higher,
    // when the node has partner copies) in the record's area: the byte
    // offset, -1 when either has no place (nothing stays claimed then).
    int AllocDiagMem(const DIAGNOSEMODULE* record);
    // Gives the node's diagnosis blocks back and deletes its group.
    void FreeDialogMem();
    // Whether the node's items exist a second time for the partner
    // controller: its record ends at byte 1000 and the station's controller
    // asks for partner copies (its own record's flag; 0 without a record).
    bool hasDiagPartnerCopies(const DIAGNOSEMODULE* record) const;
    // The partner flag a node takes with that record: the controller (id 1)
    // its record's, any other node that of the controller's diagnosis copy
    // (0 without one).
    quint8 partnerFlagOf(const DIAGNOSEMODULE* record) const;
    static constexpr int kDiagPartnerDistance = 1000;
    // A new diagnosis variable group of that name (flag 4) in the station,
    // replacing a group of that name; null without a station.
    static CGlobalVarContainer* newDiagnoseGroup(const QString& name);
    // Places one diagnosis item at a bit address of the area: its direct
    // address for its type set, its variable made and added to the group
    // (when there is one). The variable's type id (37 for an unknown type).
    static qint8 placeDiagnoseItem(CGlobalVarContainer* group, DIAGNOSEVARIABLE& item, quint8 area, quint64 bit);
    // The Modbus instructions the node polls (a Modbus or CANopen slave
    // device); none here. The container claims their places.
    virtual QList<CModbusOrder*> modbusOrders() const { return {}; }

signals:
    void projectIsChanged(bool bNeedSave = true);
    void compileIsChanged(bool bNeedCompile = true);
    void HWViewClosed(QString strname);
    void sendVarListToWatchView(QStringList* names);

public slots:
    // Whether the node may go: modules and protocols yes, ports no.
    virtual bool iFDelete() const { return Type() != Port; }
    // Builds the node's property pages in the tab widget and shows the
    // page of that index (-1 the default page); false when there are none.
    // Without a tab widget the node makes its own window; without a name
    // it takes its model's. The slot is there with the trailing arguments
    // left out as well, for connections and calls by name.
    virtual bool onOpenModule(QTabWidget* tabs = nullptr, QString pageName = QString(), int pageIndex = -1);
    virtual void onCompile() { compile(1); }
    virtual void onTabSheetChange(int index);
    virtual void onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                         QString destTaskName);
    virtual void onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                                     QString destTaskName);
    // The node needs a compile: its flag, the project model's compile flag.
    void onProjectCompile(bool bNeedCompile = true);
    // The project needs saving.
    void onProjectChange(bool bNeedSave = true);

protected:
    // The children block of the stream: count, then per child its class
    // name and its own stream.
    int SaveSonsData(QDataStream& s);
    int LoadSonsData(QDataStream& s);
    // Marks the stream refused (a reader that found the data wrong).
    static void refuse(QDataStream& s);

    // --- download record helpers ---------------------------------------------
    // The change entries from the arranged change-flag map (stored in the
    // record's byte order); the bytes they take on the wire.
    uint FillAddDnLoadInfo(char cplType, bool bigEndian, _tagCCModule& record);
    // The parameter items of a PC-based I/O module or a protocol.
    virtual uint FillParamPart(CUnknown* node, char cplType, bool bigEndian, _tagCCModule& record);
    // The end of every record build once the header, the items and the data
    // part are filled: change entries (normal download), the trailer, the
    // subtree length, the bytes written and where they go (kept, or the
    // current device information). 0 done, -1 when the record could not be
    // written or does not fit maxKept bytes. The record's parts stay the
    // caller's to release.
    int FinishDownLoadRecord(char cplType, bool isNormalDn, bool bigEndian, _tagCCModule& record, QByteArray* kept,
                             int maxKept = 0x7FFFFFFF);
    // The end of a record's fields once the header, items and data part
    // are counted: the change entries (normal download, host order), no
    // sub-records, the child count and the trailer. The record's own length
    // is returned; in a normal download the node's subtree length grows by
    // it and the header's length field takes the subtree length.
    quint32 closeDownLoadRecord(char cplType, bool isNormalDn, _tagCCModule& record, quint16 children);
    // Where a built record goes (the buffer is taken over, new[]): the
    // node's kept bytes in a normal download, else the current device
    // information of the node in the hardware container.
    void keepDownLoadRecord(char* bytes, uint length, bool isNormalDn);
    // The compare record of the node as the station's container keeps it
    // (its current device information); nothing without a container.
    void storeCompareRecord(const QByteArray& bytes);

    bool m_bReserved = true;
    bool m_bNeedCompile = true;
    QString m_strDisplayName;
    QString m_strModuleName;
    QString m_strModuleFileName;
    uint m_uiObjectID = 0;
    int m_eType = Module;
    QHWFrameContainer* m_pFrameContainer = nullptr;
    QPointer<QComboBox> m_pTaskCombo;  // the open page's task selector
    QString m_strModuleAddress = QStringLiteral("0");
    uint m_uiConfigDataLen = 0;
    uint m_uiSubRecordCount = 0;
    uint m_uiInputByteSize = 0;
    uint m_uiOutputByteSize = 0;
    QStringList m_strSubObjectList;
    DIAGNOSEMODULE* m_pDiagnose = nullptr;
    uint m_uiDiagBitOffset = 0xFFFFFFFFu;
    uint m_uiDiagBitSize = 0;
    QString m_strDiagVarGroupName;
    bool m_bIsVisable = true;
    QMap<QString, QString> m_mapModuleParmeter;
    quint8 m_byChgFlgAddDnLoad = 0;
    quint8 m_byChgFlgSelf = 0;
    QMap<uint, uchar> m_mapChgFlg;
    QMap<uint, uchar> m_mapArrangedChgFlg;
    qint16 m_usParamItemCount = 0;
    QList<_tagCCParam*> m_listParamItems;
    quint8 m_byPartnerFlag = 0;
    QString m_strIECTaskName;

    // --- property views and the diagnose view (NodeViews.cpp, DiagnoseView.cpp)
public:
    // Makes the node's window (a work-area window titled with the display
    // name, with a tab widget) when *tabs is null and no window of that
    // title exists; an existing window is shown instead.
    virtual void createTab(QTabWidget** tabs);
    // A window titled with the display name (any case) exists; it becomes
    // the active one.
    bool isExistSubWindows();
    bool getModuleViewVisible();
    // The current page's title of the node's window when that window is the
    // active one; else empty.
    QString getActiveTabSheet();
    // Enables or disables the editing widgets below the widget.
    static void setSubEdited(QWidget* widget, bool edited);
    // The same rule for one widget: buttons, boxes and line edits enabled
    // or not, tree views' edit triggers, a table widget's cells.
    static void setWidgetEdited(QWidget* widget, bool edited);
    // The page "诊断信息" with the node's diagnosis variables (only with a
    // diagnosis copy).
    virtual void addDiagnoseView(QTabWidget* tabs);
    void initDiagnoseViewRightMenu();
    // The seven cells of a diagnosis variable's row on "诊断信息".
    static QList<QStandardItem*> diagnoseViewRow(const DIAGNOSEVARIABLE* var);
    QTableView* diagnoseView() const { return m_pDiagTableView; }
    QMenu* diagnoseMenu() const { return m_pDiagMenu; }
    QAction* copyNameAction() const { return m_pCopyNameAction; }
    QAction* opcuaAction() const { return m_pOpcuaAction; }
    // Online monitoring of the diagnosis group (while "诊断信息" is the
    // active page) and of the channel variables (module classes). Each
    // registration is remembered; the removals give back exactly that, on
    // whatever page, and the node's window closing does the same.
    virtual void addDiagnoseVar();
    virtual void rmvDiagnoseVar();
    virtual void refreshDialogVar();
    virtual void addChannleVar() {}
    virtual void rmvChannleVar();
    virtual void refreshChannleVar() {}
    int registeredDiagnoseVars() const { return m_onlineDiagVars.size(); }
    int registeredChannelVars() const { return m_onlineChannelVars.size(); }
public slots:
    virtual void onRightMenuClicked(QPoint point);
    void onCopyVarName();
    void OnAddToWatchList();
    QStringList GetSelNameList();
    void OnSendToOPCUAList();
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();
protected:
    // For the module classes' addChannleVar: registers the channel variables
    // while online and a channel page ("从站I/O映射", "通道", "通道参数信息")
    // is the active one, once (a second call while registered does
    // nothing); the page's end gives them back.
    void registerChannelVars(const QList<CBaseDB*>& vars, QObject* page);
    static void registerOnline(const QList<CBaseDB*>& vars, QList<QPointer<CBaseDB>>& record);
    static void releaseOnline(QList<QPointer<CBaseDB>>& record);
    QPointer<QTableView> m_pDiagTableView;
    QPointer<QMenu> m_pDiagMenu;
    QPointer<QAction> m_pCopyNameAction;
    QPointer<QAction> m_pOpcuaAction;
    QList<QPointer<CBaseDB>> m_onlineDiagVars;
    QList<QPointer<CBaseDB>> m_onlineChannelVars;
    QPointer<QObject> m_onlineChannelPage;

private:
    static uint m_iGlobalID;
};
