#pragma once
// The CANopen master protocol (CCANopenMaster) on a controller's CAN port:
// up to 32 slave devices (CCanOpenSlave) with node ids 1-126, bound to a
// cyclic IEC task. Its CANopen settings live in a logic device it owns and
// saves (node id, baud rate, SYNC COB-ID, cycle period, window length, the
// NMT start-up bits and the slaves' heartbeat consumer times); its pages
// are "设备参数" (the task), "通用属性" and "错误控制"; its protocol record
// carries the settings. Constructing a master fills the device registry
// with the installation's CANopen descriptions.

#include "core/CProcotol.h"
#include "fieldbus/canopen/CErrorControlView.h"
#include "fieldbus/canopen/GeneralPropertiesView.h"

#include <QMultiMap>
#include <QPointer>

class CanOpenMasterLogicDevice;
struct _tagCCModule;

// The master's data part in memory, in wire order.
struct tagCanopenMasterData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 portCode = 106;
    qint32 itemBlockLength = 8;
    qint32 zero1 = 0;
    qint32 zero2 = 0;
    quint16 masterNodeId = 0;
    quint8 nmtStartup = 0;
    quint8 baudRateCode = 7;
    quint32 communicationCyclePeriod = 0;  // microseconds
    quint32 synchronousWindowLength = 0;
    quint32 syncCobId = 0;
};

// Writes the data part in the record's byte order: 34 bytes for the normal
// download (with the empty item block), 22 otherwise; 0 for a null dst.
uint WriteCanopenMasterData(const tagCanopenMasterData& data, bool bigEndian, char* dst, bool isNormalDn);

class CCANopenMaster : public CProcotol {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCANopenMaster(QObject* parent = nullptr);
    ~CCANopenMaster() override;

    // The protocol's fields, the logic device's record (always one: a master
    // without it writes the defaults), then the slaves.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The task checks (3671 for a task that is not cyclic), then the
    // protocol's compile; 0 or -1.
    int compile(char cplType) override;
    // 32 slaves at most ("已达到最大设备数量%1个，不允许添加设备！"), then the dialog
    // "添加" over the library group "CANopen设备"; a library device without a
    // description file is refused with "无效的设备！".
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // The logic device from the master description "CANopenMaster"; without
    // a description the master still gets one with the defaults (false).
    bool AllocInOutMem() override;
    void setEdited(bool edited) override;
    void setModuleFileName() override;
    // The smallest free node id of 1..126 ("" when all are used).
    QString getIPAddress() override;
    // The record; -1 when it could not be written as counted.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    // The diagnosis variables (each matching field a hit: comment, address,
    // then name), then the slaves.
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = 1;
        high = 126;
    }

    CanOpenMasterLogicDevice* logicDevice() const { return m_pLogicDevice; }
    CErrorControlView* errorControlView() const { return m_pErrorControlView; }
    GeneralPropertiesView* generalPropertiesView() const { return m_pGeneralView; }

    // A slave set up under the master (its consumer time in ms, 100 unless
    // given; an entry is overwritten) or gone; the error-control page shows
    // the map again.
    void addHeartbeatConsumer(const QString& nodeId, int time = 100);
    void removeHeartbeatConsumer(const QString& nodeId);
    // After a change of the map by a slave: the page shows it again.
    void refreshErrorControlView();

    // The registry reads the master descriptions and the imported EDS files.
    static void loadDeviceDescriptions();
    // The associated task exists and is cyclic (3671 otherwise).
    bool checkCyclicTask();
    // The cycle of the associated task in ms (its interval is kept in
    // microseconds); -1 when the master names no task of the station.
    int taskCycleMs() const;
    // The 47 header bytes; 47.
    uint FillBlockHeader(char cplType, bool bigEndian, _tagCCModule& record);
    // The data part into `data` (the record points at it); its length.
    uint FillDataPart(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn, QByteArray& data);
    // Row of a diagnosis variable -> the codes of the fields holding the
    // text (0 name, 1 address, 6 comment), several per row.
    void collectFindHits(const QString& text);
    const QMultiMap<int, int>& findHitsMap() const { return m_findHits; }

signals:
    void EmitErrorDataChanged();

public slots:
    bool onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex) override;
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString()) { return onOpenModule(pTab, strName, -1); }
    virtual void onDeviceParaChange();

private:
    void makeLogicDevice();

    CanOpenMasterLogicDevice* m_pLogicDevice = nullptr;
    QPointer<CErrorControlView> m_pErrorControlView;
    QPointer<GeneralPropertiesView> m_pGeneralView;
    QMultiMap<int, int> m_findHits;
    // The flags of the find under way: its columns match as the module's
    // own search matches them.
    bool m_findWholeWord = false;
    bool m_findCaseSensitive = false;
};
