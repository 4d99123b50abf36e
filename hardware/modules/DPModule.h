#pragma once
// A Profibus-DP slave under a DP master (CDPModule): the base of the maker's
// DP I/O models, of the modules with selectable sub-modules and of other
// makers' DP slaves. Everything fixed about a model comes from its GSD file
// (the model name followed by ".GSD", parsed by the catalog) and from the
// catalog's channel layout of the model (ModuleChannel.ini): its sub-modules
// (QDPModule), its channels (QDPChannel, one channel variable each), its
// Set_Prm values and user-parameter bytes. It places its input and output
// blocks in the process image, checks itself when compiled and writes its
// DP slave parameter set into its download record (big-endian, kind 2).
//
// Files: DPModule.cpp (data, sub-modules, channels, stream, checks),
// DPModuleRecord.cpp (download record, I/O area table), DPModuleParams.cpp
// (user parameters, redundant pair, watchdog), DPModulePages.cpp (pages,
// online values, find).

#include "core/CModule.h"
#include "modules/ChannelTree.h"

#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

class QAbstractItemModel;
class QDPChannel;
class QDPModule;
class QHWMemManager;
struct tagDP_DEVICE_PARAM;
struct tagDP_MODULE_CFG;
struct tagExtUserPrmData_;
struct tagExtUserPrmDataRef;
struct tagPrmTextTable;

// Size of the I/O area table the DP master asks for: two halves of 257
// integers (a count, then columns of 64 entries).
constexpr int kDPAreaHalf = 257;
constexpr int kDPAreaEntries = 64;

// Bits of a DP channel by its IEC type id: BOOL 1, INT and WORD 16, BYTE
// and SINT 8, DINT, DWORD and REAL 32, others 0.
int DPChannelBitWidth(int type);
// "status" or "control" (any case, blanks around ignored): the fixed
// sub-modules of the maker's modular slaves.
bool DPIsFixedSubModule(const QString& name);
// Up to the memory manager's alignment.
quint32 DPAlign(quint32 bytes);
// The style of the sub-module trees: the workbench's tree style sheet, items
// without a border.
QString DPTreeStyle();
// A read-only field of the limits grid.
QLineEdit* DPReadOnlyField(const QString& text);
// Appends an area entry to one half of the I/O area table (count, then
// offsets, width codes and lengths of 64 entries each); none past 64.
void DPAppendArea(qint32* half, quint32 offset, qint32 code, quint16 length);
// The diagnosis variables of any node (its group "VP_D_..."), as the find
// of the DP slaves and the bus heads reads them: the row of the last one
// whose name, address or comment equals the text (any case), -1 for none,
// 0 without a group; and per row the column of the best containing hit
// (comment 6, address 1, name 0; the later wins), the map emptied first.
int DPDiagVarRow(const CUnknown* node, const QString& text);
void DPDiagFindMatches(const CUnknown* node, const QString& text, QMap<int, int>& matches);

class CDPModule : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDPModule(QObject* parent = nullptr);
    ~CDPModule() override;

    // --- node operations ---------------------------------------------------------
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // 3673 without GSD data, the user-parameter check (3703), the master's
    // baud rate (3680, reported on the master; the compile goes on), then
    // the module base's checks and walk: 0 or -1.
    int compile(char cplType) override;
    bool checkSourceInfo() override { return m_pGsdData != nullptr; }
    void createContextMenu(QMenu* menu) override;
    // GSD data, Set_Prm values, sub-modules, blocks, absolute sub-module
    // offsets, channels, channel variables. True; throws "call
    // AllocInOutMem() assigned InOut memroy failue." when a block finds no
    // place.
    bool AllocInOutMem() override;
    void setEdited(bool edited) override;
    // Model name + ".GSD".
    void setModuleFileName() override;
    uint GetInputBitOffset() override { return m_uiInputBitOffset; }
    uint GetInputBitSize() override { return m_uiInputBitSize; }
    uint GetOutputBitOffset() override { return m_uiOutputBitOffset; }
    uint GetOutputBitSize() override { return m_uiOutputBitSize; }
    // The record of the slave parameter set; 0, -1 when it cannot be built
    // (configuration bytes above 244, more than 64 areas of a direction).
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void showOrHidePVField(bool show) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
    // The GSD's Slave_Family names "SOE" after its first '@'.
    bool IsSOEDevice() override;
    // 3679 for a block with a size and no place, 3681 for one placed beyond
    // its area.
    bool checkIQAddressOffset() override;
    void UpdateParmEnabledSpecific(QWidget* page) override;
    void addChannleVar() override;
    void refreshChannleVar() override;
    // 3677 for an empty channel name, 3678 for one the compile has seen.
    bool checkChannelNames() override;
    int getWatchDog() override { return m_iWatchDog; }
    void setWatchDog(int value) override { m_iWatchDog = value; }
    // Moves the input (1) or output (2) block to a byte offset: the
    // sub-modules and channels follow. False when the place is taken.
    bool moveIOStart(char area, uint offset) override;

    // --- what the module base asks of a DP slave ---------------------------------------
    // User-parameter bytes with bit 0 of byte 0 set.
    bool isRedundant() const override;
    int redundantPartnerId() const override { return m_iRedundantPartner; }
    // Bit 0 of byte 0; the open page follows; updateRedunStatus "是"/"否".
    void setRedundancyFlag(bool on) override;
    void setRedundantPartnerId(int id) override { m_iRedundantPartner = id; }
    QString deviceVendorName() const override;
    bool deviceModelText(QString& text) const override;
    // The sub-modules with input data / with output data.
    void addIOModuleCounts(uint& inputs, uint& outputs) const override;
    // The first channel whose name equals the variable name (any case).
    QDPChannel* findSOEDeviceByVar(const QString& name) override;

    // --- the fourteen operations the kinds refine ----------------------------------------
    virtual bool loadGSDData();
    virtual void adjustPrmFromGSD() {}
    virtual void refreshChannelTable();
    virtual int calcIOBitSizes();
    // Places the sub-modules from the running ends (advanced, aligned) and
    // adds their plain lengths to the sums.
    virtual void layoutSubModules(quint32& inputEnd, quint32& outputEnd, quint32& inputSum, quint32& outputSum);
    virtual void createUserParamTab(QTabWidget* tabs);
    virtual void createInOutTab(QTabWidget* tabs);
    virtual bool isUserParamValueAllowed(int refNumber, int value);
    virtual void onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index);
    // After the user-parameter table was filled; its row count.
    virtual int onUserParamTableFilled();
    // The table of 2 halves x 257 integers the DP master downloads: per
    // half a count, then byte offsets, width codes and lengths (64 each).
    virtual void getIOAreaTable(qint32* table, int halves);
    virtual void collectChannelMatches(const QString& text);
    virtual void collectFindMatches(const QString& text);
    virtual int findVarRow(const QString& text);

    // --- user parameters, redundant pair (DPModuleParams.cpp) ------------------------------
    void fillUserParamModel(QStandardItemModel* model);
    // The NX067C range rule at a byte offset.
    bool checkUserParamValue(int byteOffset, int value);
    // True when an error was reported (3703).
    bool checkUserParams();
    void syncRedundantPartnerParams(CDPModule* partner);
    bool findRedundancyPartner(CUnknown* parent, bool on, CDPModule*& partner);
    void normalizeRangeParams(int mode);
    // Whether parameter reference `index` of the table lies inside the
    // user-parameter bytes with all its bytes.
    bool isUserParamInBounds(int index) const;
    // The definition of reference `index` (null when none has its number)
    // and its position in the definition table.
    const tagExtUserPrmData_* userParamDefinition(int index, int* definitionIndex = nullptr) const;
    const tagPrmTextTable* prmTextTable(int refNumber) const;

    // --- sub-module layout shared with the modular kinds -----------------------------------
    // 0 when the module still fits the I/O memory with the new sub-module
    // (the list is the same afterwards), -1 after the message.
    int tryInsertSubModule(const QModelIndex& row, QDPModule* sub);
    virtual void insertSubModule(const QModelIndex& row, QDPModule* sub) { Q_UNUSED(row) m_subModules.append(sub); }
    void releaseIOMemory();
    void releaseIOMemoryInto(QHWMemManager& manager);
    int allocIOMemory();
    int tryAllocIOMemory(QHWMemManager& manager);
    void applySubModuleOffsets();
    // Consecutive addresses per sub-module block (no BOOL word rule).
    void packChannelAddresses();
    void markCrossReferences();
    void createChannelPoints();
    // The catalog's decoded modules of the module's GSD file (exact file
    // name, then upper-cased), or null.
    const tagDP_MODULE_CFG* gsdModuleList() const;

    // --- data ---------------------------------------------------------------------
    tagDP_DEVICE_PARAM* gsdData() const { return m_pGsdData; }
    const QList<QDPModule*>& subModules() const { return m_subModules; }
    QList<QDPModule*>& subModules() { return m_subModules; }
    const QList<QDPChannel*>& channels() const { return m_channels; }
    const QMap<quint16, QDPChannel*>& channelMap() const { return m_channelMap; }
    quint32 userParamLength() const { return m_uiUserPrmLen; }
    quint8* userParamData() const { return m_pUserPrmData; }
    // Replaces the user-parameter bytes (a copy, one zero byte more).
    void setUserParamBytes(const QByteArray& bytes);
    quint32 inputDataBits() const { return m_uiInputDataBits; }
    quint32 outputDataBits() const { return m_uiOutputDataBits; }
    // The DP master's total input and output bits of the slave.
    quint32 totalInputBits() const { return m_uiInputDataBits; }
    quint32 totalOutputBits() const { return m_uiOutputDataBits; }
    quint8 stationStatus() const { return m_byStationStatus; }
    void setStationStatus(quint8 status) { m_byStationStatus = status; }
    quint8 groupIdent() const { return m_byGroupIdent; }
    quint8 minStationDelay() const { return m_byMinTsdr; }
    bool dpv1Flag() const { return m_bDPV1; }
    bool failSafeFlag() const { return m_bFailSafe; }
    bool isSyncRequested() const { return m_byStationStatus & 0x20; }
    bool isFreezeRequested() const { return m_byStationStatus & 0x10; }
    void setSyncRequest(bool on);
    void setFreezeRequest(bool on);
    // Watchdog factors of a time in ms (the record's bWD_Fact_1/2).
    static void watchdogFactors(int milliseconds, quint8& factor1, quint8& factor2);

    // --- views -------------------------------------------------------------------
    QLineEdit* watchdogEdit() const { return m_pWatchDogEdit; }
    QTableView* userParamView() const { return m_pUserParamView; }
    QStandardItemModel* userParamModel() const { return m_pUserParamModel; }
    QTreeView* optionalTree() const { return m_pOptionalTree; }
    QTreeView* addedTree() const { return m_pAddedTree; }
    CAutoExpandTreeView* channelView() const { return m_pChannelView; }
    QStandardItemModel* channelModel() const { return m_pChannelModel; }
    const QMap<int, int>& channelMatches() const { return m_channelMatches; }
    const QMap<int, int>& diagnoseMatches() const { return m_diagMatches; }
    void createChannelTable(QTabWidget* tabs);

signals:
    void closeDevView(uint uiDevID);
    void btnToRigthSetEnabled(bool bEnable);
    void btnToLeftSetEnabled(bool bEnable);

public slots:
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    bool onOpenModule(QTabWidget* tabs, QString pageName) { return onOpenModule(tabs, pageName, -1); }
    bool onOpenModule(QTabWidget* tabs) { return onOpenModule(tabs, QString(), -1); }
    bool onOpenModule() { return onOpenModule(nullptr, QString(), -1); }
    void onOpenSubModuleProperty(bool checked);
    void onOpenSubModuleProperty();
    void onOpenSubModuleProperty(const QModelIndex& index);
    virtual void SlotUserParametersWidgetItemChanged(QStandardItem* item);
    void SlotChannelWidgetItemChanged(QStandardItem* item);
    void OnTextEditFinished() override;
    void onRedundancyConfig(bool bFlag);
    void onRedundancyVoltage(bool bFlag);
    void onRedundancyCurrent(bool bFlag);
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();
    void onTabSheetChange(int iIndex) override;
    void onShowUseTip(const QModelIndex& index);
    void onEnterUseView();
    void onRightClicked(const QPoint& point);
    void OnWatchDogEditFinished();

protected:
    // Steps of AllocInOutMem.
    void takeGsdPrm();
    void buildSubModules();
    void buildChannels();
    void clearChannels();
    void deleteSubModules();
    // Switches a pair on or off; `range`: -1 none, 0 voltage, 1 current.
    void switchRedundancy(bool on, int range);
    // The user-parameter page body (label and table) into a layout.
    QTableView* newUserParamTable(QWidget* parent);
    void setUserParamEditTriggers();
    QDPModule* subModuleById(int id) const;
    // The sub-module shown in the property dialog for an added-tree row.
    void openSubModuleDialog(const QModelIndex& index);
    // The added-modules tree's root "已添加模块" and one row per sub-module
    // (its name; its id and `tip` in the two roles after the display).
    void fillAddedModules(QStandardItemModel* model, const QString& tip);

    quint8 m_byReserved = 0;
    quint32 m_uiInputBitOffset = 0xFFFFFFFFu;
    quint32 m_uiInputBitSize = 0;
    quint32 m_uiOutputBitOffset = 0xFFFFFFFFu;
    quint32 m_uiOutputBitSize = 0;
    quint32 m_uiUserPrmLen = 0;
    quint8* m_pUserPrmData = nullptr;
    quint8 m_byGroupIdent = 0;
    qint32 m_iWatchDog = 1000;
    quint8 m_byMinTsdr = 22;
    quint8 m_byStationStatus = 0;
    bool m_bDPV1 = false;
    bool m_bFailSafe = false;
    QList<QDPModule*> m_subModules;
    QList<QDPChannel*> m_channels;
    QMap<quint16, QDPChannel*> m_channelMap;
    quint32 m_uiInputDataBits = 0;
    quint32 m_uiOutputDataBits = 0;
    tagDP_DEVICE_PARAM* m_pGsdData = nullptr;
    qint32 m_iRedundantPartner = -1;
    QMap<int, int> m_channelMatches;
    QMap<int, int> m_diagMatches;

    QPointer<CAutoExpandTreeView> m_pChannelView;
    QPointer<QStandardItemModel> m_pChannelModel;
    QPointer<QScrollArea> m_pUserParamArea;
    QPointer<QWidget> m_pUserParamWidget;
    QPointer<QTableView> m_pUserParamView;
    QPointer<QStandardItemModel> m_pUserParamModel;
    QPointer<QTreeView> m_pOptionalTree;
    QPointer<QTreeView> m_pAddedTree;
    QPointer<QLineEdit> m_pWatchDogEdit;
};
