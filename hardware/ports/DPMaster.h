#pragma once
// The Profibus-DP master protocol (CDP_Master) on a controller's port: it
// holds the DP slaves (up to 124, addresses 2-125), its bus parameters (by
// baud rate from a table of defaults, or typed), checks the baud rate
// against its own description "RJ676.GSD", shows the page "设备参数" and
// compiles into a big-endian protocol record that lists the input and
// output areas of all its slaves and its bus parameter block.
// CPOWERLINK_Slave is the same protocol under another name and type code.

#include "core/CProcotol.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

#include <cstddef>

#include <QFormLayout>
struct tagDP_DEVICE_PARAM;

// The DP bus parameters, 24 bytes as the project stream keeps them
// (little-endian, padding zero; the fields lie on their natural alignment,
// so the struct is the block).
struct DPBusParams {
    quint8 baudRate = 0;        // GetDPBaudRateName's codes
    quint8 pad1 = 0;
    quint16 tsl = 0;            // slot time, bit times
    quint16 minTsdr = 0;        // minimum station delay, bit times
    quint16 maxTsdr = 0;        // maximum station delay, bit times
    quint8 tqui = 0;            // transmitter fail / repeater switch time
    quint8 tset = 0;            // setup time
    quint8 pad2[2] = {0, 0};
    quint32 ttr = 0;            // target rotation time, bit times
    quint8 gapFactor = 0;
    quint8 maxRetryLimit = 0;   // 1..8
    quint16 minSlaveInterval = 0;  // 100 us
    quint16 maxMasterRequestTime = 0;  // ms
    quint16 busStatusTime = 0;  // ms
};
static_assert(sizeof(DPBusParams) == 24 && offsetof(DPBusParams, ttr) == 12 && offsetof(DPBusParams, busStatusTime) == 22,
              "the bus parameter block is 24 bytes");


// The default row of a baud-rate code; all zeros for a code without one.
DPBusParams GetDefaultBusParams(quint8 baudRate);

class CDP_Master : public CProcotol {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDP_Master(QObject* parent = nullptr);
    ~CDP_Master() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // 3673 without its description; 3680 for a baud rate it does not
    // support (the compile goes on); then the protocol base's compile.
    int compile(char cplType) override;
    bool checkSourceInfo() override { return m_pGsdData != nullptr; }
    // The add-device dialog of "通信接口模块" and "DP IO模块"; a full master
    // (124 slaves) refuses with a warning.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // Binds the description and sets the 500 kbit/s defaults, address 1.
    bool AllocInOutMem() override;
    void setModuleFileName() override;
    // The smallest free slave address of 2..125 ("" when none is free).
    QString getIPAddress() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    void UpdateParmEnabledSpecific(QWidget* page) override;
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = 2;
        high = 125;
    }
    // The byte sums of the area entries of the last normal record (0 after
    // an incremental one).
    int getInputDataSize() override { return m_iInputDataSize; }
    int getOutputDataSize() override { return m_iOutputDataSize; }

    // Stores the code; with use-defaults on the default row of the code
    // replaces the block (a code without one changes only the code).
    void setBaudRate(quint8 code);
    quint8 baudRate() const { return m_busParams.baudRate; }
    bool isBaudRateSupported(quint8 code) const;
    // Rows 2 to 12 of the page from the block.
    void refreshBusParamRows(QFormLayout* form);

    DPBusParams& busParams() { return m_busParams; }
    const DPBusParams& busParams() const { return m_busParams; }
    quint8 masterAddress() const { return m_byMasterAddress; }
    void setMasterAddress(quint8 address) { m_byMasterAddress = address; }
    quint8 optionFlags() const { return m_byOptionFlags; }
    bool useDefaults() const { return m_bUseDefaults; }
    void setUseDefaults(bool on) { m_bUseDefaults = on; }
    qint32 protocolOption() const { return m_iProtocolOption; }
    tagDP_DEVICE_PARAM* gsdData() const { return m_pGsdData; }
    QFormLayout* pageLayout() const { return m_pPageLayout; }
    const QMap<int, int>& findMatches() const { return m_findMatches; }

public slots:
    void onComboxChange(int index);
    void onChkboxChange(int index);
    void ushTSLChanged();
    void uchMaxRetryLimitChanged();
    void ushMinSlaveIntervallChanged();
    void doTimerEvent();

protected:
    // The record's data part: the leading fields and the area entries of
    // the slaves (normal download only; their sizes summed), the option bit,
    // the bus block, the master address, the child count and the tail.
    QByteArray fillDataPart(bool isNormalDn, const QList<CUnknown*>& children);
    void initMasterData();
    bool bindGsdData();
    // The diagnosis-group search; the hits' columns into `matches`.
    void findVariables(const QString& text, char wholeWord, char caseSensitive, QMap<int, int>& matches);
    // The three editable rows (2, 9, 10) follow use-defaults.
    void applyRowsEnabled(QFormLayout* form);
    // One of the three typed fields: its value into `field` when valid.
    void editNumber(quint16& field, int low, int high, const QString& empty, const QString& outOfRange);
    // Whether the master's port belongs to a POWERLINK coupler (12 Mbit/s).
    bool onPowerlinkCoupler() const;

    quint8 m_byOptionFlags = 0;
    DPBusParams m_busParams;
    quint8 m_byMasterAddress = 0;
    qint32 m_iReserved1 = 0;
    qint32 m_iReserved2 = 0;
    qint32 m_iReserved3 = 0;
    tagDP_DEVICE_PARAM* m_pGsdData = nullptr;
    qint32 m_iProtocolOption = 1;
    qint32 m_iInputDataSize = 0;
    qint32 m_iOutputDataSize = 0;
    QPointer<QFormLayout> m_pPageLayout;
    QTimer m_timer;
    bool m_bUseDefaults = true;
    QMap<int, int> m_spareMap;
    QMap<int, int> m_findMatches;
};

// The POWERLINK slave protocol: the DP master's behaviour under the model
// "POWERLINK_Slave" and type code 7, with find-match tables of its own.
class CPOWERLINK_Slave : public CDP_Master {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPOWERLINK_Slave(QObject* parent = nullptr);
    ~CPOWERLINK_Slave() override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    const QMap<int, int>& slaveFindMatches() const { return *m_pSecondMap; }

private:
    QMap<int, int>* m_pFirstMap = nullptr;
    QMap<int, int>* m_pSecondMap = nullptr;
};
