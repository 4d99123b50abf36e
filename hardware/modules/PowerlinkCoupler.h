#pragma once
// The POWERLINK controlled-node coupler CNX780C (module category 2) under a
// POWERLINK master. It takes its model's record from the master's adapter
// (node id = its address), keeps a value, a value table and an editable flag
// per parameter, builds one QPWModule per module of the record that carries
// data, places its input and output areas, lays its modules' channels out
// in them (each module after the one before, inputs in the input area,
// outputs in the output area), makes their channel variables and compiles
// into a small coupler record. A hidden COM port takes what is added below
// the coupler (a DP master on it runs at 12 Mbit/s).
//
// Pages (PowerlinkCouplerPages.cpp): the module base's page, "设备参数" with
// one field per top-level parameter, the channel page "通道" (built as the
// fourth tab and kept hidden), the diagnosis page; the online values of the
// channels and the search of channels and diagnosis variables.
//
// The relabelled models CBY_876 and CKORWM8LINK_SLAVE differ only in name.

#include "core/CModule.h"
#include "core/CPort.h"
#include "fieldbus/powerlink_adapter/ParamKeyPath.h"
#include "modules/ChannelTree.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>

class CPowerLinkApapter;
class CPOWERLINK_Master;
class QPWChannel;
class QPWModule;
struct DeviceDescRecord;

class CNX780C : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX780C(QObject* parent = nullptr);
    ~CNX780C() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // 3673 without a record; the adapter's checks of a coupler under a
    // POWERLINK master; then the module base's compile.
    int compile(char cplType) override;
    bool checkSourceInfo() override { return m_pNodeRecord != nullptr; }
    // Forwarded to the hidden COM port (made on first use).
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // Attaches, builds modules, values and flags, places the areas and lays
    // the channels out; throws "call AllocInOutMem() assigned InOut memroy
    // failue." when an area finds no place; false without a record or when
    // a module cannot be built.
    bool AllocInOutMem() override;
    // The pages take the edit state only when they are opened.
    void setEdited(bool edited) override { Q_UNUSED(edited) }
    void setModuleFileName() override;
    uint GetInputBitOffset() override { return uint(m_iInputBitOffset); }
    uint GetInputBitSize() override { return uint(m_iInputBitSize); }
    uint GetOutputBitOffset() override { return uint(m_iOutputBitOffset); }
    uint GetOutputBitSize() override { return uint(m_iOutputBitSize); }
    // The coupler record (normal download) or the parameter texts and the
    // address (incremental): 0, -1 when the record cannot be written.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void showOrHidePVField(bool show) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
    // 3679 when an area lies at or beyond its area's end.
    bool checkIQAddressOffset() override;
    bool onOpenModule(QTabWidget* tabs = nullptr, QString pageName = QString(), int pageIndex = -1) override;
    void addChannleVar() override;
    void refreshChannleVar() override;
    // Under a POWERLINK master: the adapter takes the description under the
    // new address; elsewhere the address is refused.
    bool acceptAddressChange(const QString& address) override;

    // The text stored for the key; empty when absent.
    QString GetParamValue(const ParamKeyPath& key) const { return m_paramValues.value(key); }
    const DeviceDescRecord* nodeRecord() const { return m_pNodeRecord; }
    const QList<QPWModule*>& modules() const { return m_modules; }
    // Every channel of every module in order.
    QList<QPWChannel*> channels() const;
    ParamValueMap& paramValues() { return m_paramValues; }
    ParamTableMap& paramTables() { return m_paramTables; }
    ParamFlagMap& paramFlags() { return m_paramFlags; }
    CPort* hiddenPort() const { return m_pHiddenPort; }
    CAutoExpandTreeView* channelView() const { return m_pChannelView; }
    QStandardItemModel* channelModel() const { return m_pChannelModel; }
    QWidget* paramPage() const { return m_pParamPage; }
    // The master and its adapter when the coupler sits under one.
    CPOWERLINK_Master* powerlinkMaster() const;
    CPowerLinkApapter* adapter() const;
    // The description file's text up to its first "." (all of it without).
    QString descriptionBaseName() const;
    // Which field of each channel the last search noted: 1 name, 3
    // address, 5 comment, by the channel's number.
    const QMap<int, int>& channelFindColumns() const { return m_channelFindColumns; }
    // The index of the channel tab among the pages: after "设备信息", the
    // diagnosis page when the coupler has one, and "设备参数".
    int channelPageIndex() const { return getDiagnose() ? 3 : 2; }

public slots:
    void SlotParamItemChanged(QString strText);
    void SlotChannelWidgetItemChanged(QStandardItem* item);

private slots:
    // A combo box's choice, as SlotParamItemChanged.
    void onParamComboChanged(int index);

private:
    bool attach();
    // Lays the channels of every module out in one direction: the modules
    // one after the other from 0, each channel as its type asks; answers
    // the bytes the direction takes.
    quint32 layoutDirection(int direction);
    void releaseState();
    void releaseAreas();
    void removeChannelPoints();
    void fillChannelRows();
    QPWChannel* channelOfRow(const QStandardItem* item) const;

    const DeviceDescRecord* m_pNodeRecord = nullptr;  // the adapter's
    ParamValueMap m_paramValues;
    ParamTableMap m_paramTables;  // owned
    ParamFlagMap m_paramFlags;
    qint32 m_iInputBitOffset = -1;
    qint32 m_iInputBitSize = 0;
    qint32 m_iOutputBitOffset = -1;
    qint32 m_iOutputBitSize = 0;
    QList<QPWModule*> m_modules;  // owned
    QPointer<CAutoExpandTreeView> m_pChannelView;
    QPointer<QStandardItemModel> m_pChannelModel;
    QPointer<QWidget> m_pParamPage;
    QMap<int, int> m_channelFindColumns;
    QMap<int, int> m_varFindColumns;
    QPointer<CPort> m_pHiddenPort;
};

class CBY_876 : public CNX780C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_876(QObject* parent = nullptr);
};

class CKORWM8LINK_SLAVE : public CNX780C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8LINK_SLAVE(QObject* parent = nullptr);
};
