#pragma once
// A CANopen slave device (CCanOpenSlave) under a CANopen master protocol.
// Its configuration (node id, heartbeat producer time, SDO time-out,
// identity, device parameters, PDOs and their mapping entries) lives in the
// logic device it owns. Every mapped object of an enabled PDO becomes a
// channel ("CANOPEN_<id>_<n>") with an address in the slave's input area
// (transmit PDOs) or output area (receive PDOs) and a channel variable.
// Objects of 8 bits and more lie on a multiple of their byte size from the
// area's start; shorter ones (BOOL) are packed bit by bit. The compile
// checks the heartbeat timing against the master's task (3700, 3701), and
// the record tells the controller's master how to boot the slave: its SDO
// list and its PDOs with the image bit offsets of their objects.

#include "core/CCModule.h"
#include "core/CModule.h"
#include "fieldbus/canopen/GeneralPropertiesView.h"
#include "fieldbus/canopen/PdoParameterView.h"
#include "modules/ChannelTree.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPointer>

class CCANopenMaster;
class CModbusChannel;
class CanOpenSlaveDevice;
class CanOpenSlaveLogicDevice;
class QStandardItem;
class QStandardItemModel;

// One PDO record of the slave's record and its channels.
struct CanOpenPdoRecord {
    _tagCCPdo head{0, 0, 0, 0, 0, 0};
    QList<_tagCCPdoIOChannel> channels;
};

// The slave's data block: the head's values, the SDO entries, the PDO records.
struct CanOpenSlaveBlock {
    quint32 nodeId = 0;
    quint8 baudRateCode = 7;
    quint32 deviceType = 0;
    quint32 emcyCobId = 0x80000000u;
    quint16 sdoTimeout = 1000;
    QList<_tagCCSdo> sdos;
    QList<CanOpenPdoRecord> pdos;
};

// 36 + 11 per SDO entry + 10 + 10 per channel for each PDO record.
uint CanOpenSlaveBlockSize(const CanOpenSlaveBlock& block);
// Writes the block in the record's byte order; the bytes written (0 for a
// null dst).
uint WriteCanOpenSlaveBlock(const CanOpenSlaveBlock& block, bool bigEndian, char* dst);

class CCanOpenSlave : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCanOpenSlave(QObject* parent = nullptr);
    // Leaves the master's heartbeat map, gives its areas and its channel
    // variables back.
    ~CCanOpenSlave() override;

    // The module's fields, the four area values, the logic device's record
    // (the defaults when the slave has none), the channels, the children.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The heartbeat check, then the module's compile.
    int compile(char cplType) override;
    void createContextMenu(QMenu* menu) override;
    // The logic device from the registered EDS device of the model; false
    // (no logic device) when none is registered.
    bool AllocInOutMem() override;
    void setEdited(bool edited) override;
    void setModuleFileName() override {}
    uint GetInputBitOffset() override { return uint(m_iInputBitOffset); }
    uint GetInputBitSize() override { return uint(m_iInputBitSize); }
    uint GetOutputBitOffset() override { return uint(m_iOutputBitOffset); }
    uint GetOutputBitSize() override { return uint(m_iOutputBitSize); }
    // The record; -1 when the EDS device or one of its objects is missing or
    // unreadable (each problem a compile error 3675 of the slave).
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void CreateDiagnoseInfor(QString text = QString()) override;
    void showOrHidePVField(bool show) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
    bool isCanDelete() const override;
    bool IsSOEDevice() override { return false; }
    void addChannleVar() override;
    void refreshChannleVar() override;
    // An area that found no place: 3679.
    bool checkIQAddressOffset() override;

    // The EDS file of the slave (its module file name); the add road gives
    // it the file of the device's library item.
    Q_INVOKABLE void setDeviceDescName(const QString& path);
    CanOpenSlaveLogicDevice* logicDevice() const { return m_pLogicDevice; }
    const QList<CModbusChannel*>& channels() const { return m_channels; }
    CModbusChannel* channel(quint16 number) const { return m_channelMap.value(number, nullptr); }
    CAutoExpandTreeView* channelView() const { return m_pChannelView; }
    QStandardItemModel* channelModel() const;
    GeneralPropertiesView* generalView() const { return m_pGeneralView; }
    PdoParameterView* pdoView() const { return m_pPdoView; }
    const QMultiMap<int, int>& channelHits() const { return m_channelHits; }
    const QMultiMap<int, int>& diagnoseHits() const { return m_diagHits; }
    CCANopenMaster* master() const;
    // The producer time against the master's task, the master's consumer
    // time against both (3700, 3701).
    bool checkHeartbeat();
    // The data block of the record; false with the problems found (the
    // slave's texts for a missing or unreadable EDS object).
    bool buildBlock(CanOpenSlaveBlock& block, QStringList& problems) const;

public slots:
    void onDeviceParaChange();
    // Takes over the node id the general page stored.
    void UpdateAddress();
    bool onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex) override;
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString()) { return onOpenModule(pTab, strName, -1); }
    // Channels, areas and channel variables anew from the enabled PDOs.
    void onChannelDataChange();
    void SlotChannelWidgetItemChanged(QStandardItem* item);

private:
    void releaseChannelVars();
    void releaseAreas();
    // Sizes of the two areas in bits from the enabled PDOs.
    void computeAreaSizes();
    // Places the areas; an area without a place keeps offset -1.
    void allocateAreas();
    void createChannels();
    void createPoints();
    // The page's rows; false when an entry is no mapping instance.
    bool fillChannelModel(QStandardItemModel* model);
    void applyChannelViewSettings();
    void collectChannelMatches(const QString& text);

    qint32 m_iInputBitOffset = -1;
    qint32 m_iOutputBitOffset = -1;
    qint32 m_iInputBitSize = 0;
    qint32 m_iOutputBitSize = 0;
    QPointer<CAutoExpandTreeView> m_pChannelView;
    QList<CModbusChannel*> m_channels;
    QMap<quint16, CModbusChannel*> m_channelMap;
    CanOpenSlaveLogicDevice* m_pLogicDevice = nullptr;
    QPointer<GeneralPropertiesView> m_pGeneralView;
    QPointer<PdoParameterView> m_pPdoView;
    QMultiMap<int, int> m_channelHits;
    QMultiMap<int, int> m_diagHits;
};
