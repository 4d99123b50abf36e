#pragma once
// The POWERLINK master protocol (CPOWERLINK_Master, type code 5): the
// managing node, node 240, on the hidden Ethernet port of a POWERLINK bus
// head (CNX796C). It owns the adapter of its network, takes the managing
// node's record ("NX796C.XDD") from it, keeps a value, a value table and an
// editable flag per parameter, shows the parameters on "设备参数", checks its
// I/O sizes against the catalog's limits, holds up to 128 couplers at
// addresses 1-239 and compiles into a protocol record with the couplers'
// areas and the managing node's concise configuration.

#include "core/CProcotol.h"
#include "fieldbus/powerlink_adapter/ParamKeyPath.h"

#include <QMap>
#include <QPointer>

class CPowerLinkApapter;
class QAbstractItemView;
class QFormLayout;
struct DeviceDescRecord;

class CPOWERLINK_Master : public CProcotol {
    Q_OBJECT
public:
    static constexpr int kMaxCouplers = 128;

    Q_INVOKABLE explicit CPOWERLINK_Master(QObject* parent = nullptr);
    ~CPOWERLINK_Master() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // -1 without the managing node's record or when the adapter finds the
    // network not ready (no message of its own); then the protocol base's.
    int compile(char cplType) override;
    bool checkSourceInfo() override { return m_pMnRecord != nullptr; }
    // The add dialog of "通信接口模块"; a full master (128 couplers) refuses.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // The managing node's record and the parameter maps from it.
    bool AllocInOutMem() override;
    void setEdited(bool edited) override;
    void setModuleFileName() override;
    uint GetInputBitOffset() override { return m_uiInputBitOffset; }
    uint GetInputBitSize() override { return m_uiInputBitSize; }
    uint GetOutputBitOffset() override { return m_uiOutputBitOffset; }
    uint GetOutputBitSize() override { return m_uiOutputBitSize; }
    // The smallest of 1..239 no coupler uses ("" when none is free).
    QString getIPAddress() override;
    // The protocol record with the couplers' areas and the concise
    // configuration (normal download; -1 when there is none), or the
    // parameter texts (incremental).
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    // The catalog's I/O limits of the master (3679, inputs first).
    bool checkIQAddressOffset() override;
    bool onOpenModule(QTabWidget* tabs = nullptr, QString pageName = QString(), int pageIndex = -1) override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = 1;
        high = 239;
    }

    CPowerLinkApapter* adapter() const { return m_pAdapter; }
    const DeviceDescRecord* managingNodeRecord() const { return m_pMnRecord; }
    // The value text of the key; empty when absent.
    QString GetParamValue(const ParamKeyPath& key) const { return m_paramValues.value(key); }
    ParamValueMap& paramValues() { return m_paramValues; }
    ParamTableMap& paramTables() { return m_paramTables; }
    ParamFlagMap& paramFlags() { return m_paramFlags; }
    bool buildParamValueMap();
    bool buildParamEditableMap();
    // The byte at offset 5 of the data part (nothing sets it: 0).
    quint8 dataOption() const { return m_byDataOption; }
    const QMap<int, int>& findMatches() const { return m_findMatches; }
    QWidget* paramPage() const { return m_pParamPage; }

public slots:
    void onParamChanged(QString strText);

private:
    // The model (description file up to its first ".", upper-cased) and
    // the node id (the address) the record is asked under.
    void attach();
    void createParamPage(QTabWidget* tabs);

    CPowerLinkApapter* m_pAdapter = nullptr;  // owned
    const DeviceDescRecord* m_pMnRecord = nullptr;  // the adapter's
    ParamValueMap m_paramValues;
    ParamTableMap m_paramTables;  // owned
    ParamFlagMap m_paramFlags;
    uint m_uiInputBitOffset = 0;
    uint m_uiOutputBitOffset = 0;
    uint m_uiInputBitSize = 0;
    uint m_uiOutputBitSize = 0;
    quint8 m_byDataOption = 0;
    QMap<int, int> m_spareMap;
    QMap<int, int> m_findMatches;
    QPointer<QAbstractItemView> m_pParamTableView;
    QPointer<QWidget> m_pParamPage;
};
