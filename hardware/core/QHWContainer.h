#pragma once
// The hardware configuration of one station as the workbench sees it: the
// project model's device container. It owns the frame container (and with
// it the node tree), the live memory manager of the process-image areas and
// the device-information maps of the incremental download.

#include <projdata/ServiceContainers.h>

#include "core/QHWMemManager.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>

class CBaseDB;
class CPhysicalPointDB;
class QHWFrameContainer;
class QHWDataContainer;

// One node's device information for the incremental download.
struct tagHWDevInfo {
    QByteArray data;
    QList<qint32> values;

    void clear()
    {
        data.clear();
        values.clear();
    }
    void save(QDataStream& s) const;
    // False (stream status set) when the record does not fit the stream.
    bool load(QDataStream& s);
};

class QHWContainer : public CBaseDPContainer {
    Q_OBJECT
public:
    explicit QHWContainer(QObject* parent = nullptr);
    ~QHWContainer() override;

    QHWFrameContainer* frameContainer() const { return m_pFrameContainer; }
    QHWDataContainer* dataContainer() const;
    // The hardware logic changed (a node's pages, an added or removed node):
    // the image of an earlier compile is not handed out any more.
    void SetModifyLogic();

    // --- the device container's operations ---------------------------------
    CUnknown* getObjectByID(uint id) override;
    uint addObject(QString& modelOrClass, uint parent) override;
    bool removeObject(uint id) override;
    void onRename(uint id, const QString& name) override;
    QString GetObjectName(uint id) override;
    // The workbench's application object (not owned). The container reaches
    // the workbench's busy flag through CAppGlobalFunc::SetUiBusy, which the
    // application's event filter reads; the pointer is only kept for callers
    // that ask for it.
    void setApplication(QApplication* app);
    QApplication* application() const { return m_pApplication.data(); }
    // The hardware section: the tree, the current and version points and
    // the current and version device infos (nothing at all for a station
    // without hardware). Non-zero when read; 0 when
    // refused, the current tree and maps unchanged.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    void SaveVersionAddCompile(QDataStream& s) override;
    bool LoadVersionAddCompile(QDataStream& s) override;
    void UpdateHWInfoForVersion() override;
    // The tree and the channel points (each as its download copy, so that
    // its kind code counts no more than the version copies, the compare
    // records and the download's device information, which are left out).
    void SaveCompileInput(QDataStream& s) override;
    int HWInitializeMemoryList() override;
    void InitializeHWCompile() override;
    // Compiles the tree: the data container's result (-1 without a frame or
    // data container); the errors of this compile are added to the totals.
    int HWCompile(char type, uint& errors, uint& warnings) override;
    // The "CommConf" image of the last successful compile (null when there
    // is none or the tree changed since); the caller delete[]s it.
    char* HWGetDownloadData(uint& length) override;
    void InitMemory() override;
    // The node with id 1 searches its tree with the options as given (whole
    // word, case; the node's find).
    void HWFindStr(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    bool IsUsedForDescName(const QString& upperName) override;

    // --- memory -------------------------------------------------------------
    uint GetISize() const { return m_uiISize; }
    uint GetQSize() const { return m_uiQSize; }
    uint GetDSize() const { return m_uiDSize; }
    int AllocOffset(uint key, int set, tagOffsetMemoryInfo* request, quint8 area) override;
    using CBaseDPContainer::RecycleOffset;
    int RecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area) override;
    // Copies the live manager into a fresh scratch manager.
    void GetQHWMemManager(QHWMemManager& scratch) const { scratch = m_memManager; }
    QHWMemManager& liveMemManager() { return m_memManager; }
    static int TryAlloc(QHWMemManager& m, tagOffsetMemoryInfo* request, quint8 area);
    static int TryRecycle(QHWMemManager& m, tagOffsetMemoryInfo& block, quint8 area);
    int TryAllocOffset(uint key, int set, tagOffsetMemoryInfo* request, quint8 area, QHWMemManager& m);
    int TryRecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area, QHWMemManager& m) override;
    // A trial on a scratch manager: -1 without a current hardware container
    // or when the request finds no place, else 0. TryFreeMem: 0 for a block
    // that was never placed, else the scratch manager's recycle.
    static int TryAllocMem(QHWMemManager* m, tagOffsetMemoryInfo* request, quint8 area);
    static int TryFreeMem(QHWMemManager* m, tagOffsetMemoryInfo& block, quint8 area);
    // Byte size of an IEC type code; false (size untouched) for an unknown code.
    static bool GetMemorySizeOfIECType(int& size, int typeCode);

    // --- physical points ------------------------------------------------------
    // The current points by upper-cased variable name (owned).
    QMap<QString, CPhysicalPointDB*>* GetPhyVars() override { return &m_curPoints; }
    // The copies of the last download by upper-cased address (owned).
    QMap<QString, CPhysicalPointDB*>& versionPoints() { return m_verPoints; }
    // Marks the points that are new or whose module changed since the last
    // download (kind code 2, the points-changed flag set).
    void ComparePhysicalDBForVersionAddCompile() override;
    void UpdatePhysicalVars(const QString& oldName, const QString& newName);
    // The comment is cut to its first 256 characters (in place).
    void UpdatePhysicalComment(const QString& name, QString& comment);
    // False (message set) for a name that is no free global name or that an
    // existing channel already has.
    bool checkVarName(const QString& name, QString& message);
    // Online reference counts: points in the new set only are registered
    // (count + 1, into the monitor list), points in the old set only are
    // released (count - 1, the monitor list asked again); the online layer
    // is told of the change (SetMonitorVarChange 1, then 2).
    void UpdateDBRefNum(const QSet<CPhysicalPointDB*>& newSet, const QSet<CPhysicalPointDB*>& oldSet);
    // The same for any variables (a node's diagnosis group), in list order;
    // it needs no container of its own, so a page that goes after its
    // station can still give back what it registered.
    static void UpdateDBRefNum(const QList<CBaseDB*>& newVars, const QList<CBaseDB*>& oldVars);
    QString GetSOEDevNameByVar(CPhysicalPointDB* point) override;
    QMap<QString, bool> GetOPCUAList() override;
    QStringList GetUsedCertList() override;
    void OnExportSelectedOPCUAPoint(CUnknown* node) override;

    // --- Modbus instructions and channel labels (QHWContainerChannels.cpp)
    // Places the instruction's input and output blocks at their offsets (or
    // anywhere when asked); throws "call AssignModbusOrderOffset() assigned
    // InOut memroy failue." when one finds no place. The byte is not used.
    char AssignModbusOrderOffset(CModbusOrder* order, bool retryAnywhere, quint8 unused) override;
    // Bytes the instruction's channels of that direction take in the area.
    uint GetModbusOrderSize(CModbusOrder* order, quint8 area) override;
    // The channels' bit offsets from the instruction's offsets; false when
    // an offset the instruction's kind needs is not placed.
    bool AssignrChannelOffset(CModbusOrder* order);
    // Gives the instruction's blocks back (their sizes become 0).
    char RecycleModbusOrderOffset(CModbusOrder* order);
    // The channels' addresses from the instruction's offsets.
    void ResetChannelVarAndAddress(CModbusOrder* order);
    // Upper-cased channel variable name -> name, as the current points hold
    // them (made afresh from the points on each call).
    QMap<QString, QString>& GetChannelLabelMap() override;
    Q_INVOKABLE bool HasChannelLabel(const QString& label);

    // --- import of other makers' GSD files ----------------------------------------
    // Checks each listed file, copies the accepted ones into the import
    // folder and makes the catalog and the device library read them. The
    // list keeps exactly the files that were copied.
    void ImportOtherGSDFiles(QStringList& files) override;
    // Other makers' CANopen slave descriptions (".eds") into the import
    // folder the CANopen registry and the device library read; the list
    // keeps exactly the imported files.
    void ImportEdsFiles(QStringList& files) override;
    // 1 for a GSD file extension (GSD, GSE, GSF, GSI, GSS, GSG in any case).
    static char CheckIsGSDFile(const QString& path);
    // An imported file of that base name (any case) exists.
    static bool CheckisExitSameFile(const QString& name);
    // That imported file's full name, or a null text.
    static QString getSameFileName(const QString& ignored, const QString& name);

    QMap<uint, tagHWDevInfo*>& currentDevInfos() { return m_curDevInfos; }
    QMap<uint, tagHWDevInfo*>& versionDevInfos() { return m_verDevInfos; }

    // No tree and no device information: save writes nothing (no section).
    bool hasNothingToStore() const;

private:
    static void clearInfos(QMap<uint, tagHWDevInfo*>& map);
    static bool readInfos(QDataStream& s, QMap<uint, tagHWDevInfo*>& map);
    static void writeInfos(QDataStream& s, const QMap<uint, tagHWDevInfo*>& map);
    static void clearPoints(QMap<QString, CPhysicalPointDB*>& map);
    static bool readPoints(QDataStream& s, QMap<QString, CPhysicalPointDB*>& map);
    static void writePoints(QDataStream& s, const QMap<QString, CPhysicalPointDB*>& map);
    // Claims the places of a node and its descendants (children first).
    void claimPlaces(CUnknown* node);
    // Claims the places of the Modbus instructions of a node and its
    // descendants (children first), after every node's own places.
    void claimInstructionPlaces(CUnknown* node);
    void claimNode(CUnknown* node);

    QMap<QString, CPhysicalPointDB*> m_curPoints;
    QMap<QString, CPhysicalPointDB*> m_verPoints;
    QMap<uint, tagHWDevInfo*> m_curDevInfos;
    QMap<uint, tagHWDevInfo*> m_verDevInfos;
    uint m_uiISize = 0;
    uint m_uiQSize = 0;
    uint m_uiDSize = 0;
    QHWFrameContainer* m_pFrameContainer = nullptr;
    QHWMemManager m_memManager;
    // Lives and dies with the container; no operation uses it.
    QHWMemManager m_spareMemManager;
    QPointer<QApplication> m_pApplication;
    QMap<QString, QString> m_channelLabels;
    // The fixed places of a node's Modbus instructions.
    void claimModbusOrders(CUnknown* node);
};
