#pragma once
// The Modbus slave devices that a Modbus master polls: CModbusSlave_TCP
// under a Modbus TCP master, CModbusSlave_RTU (the same device with a
// station number instead of an IP address) under a Modbus RTU master. A
// device keeps its parameters (the catalog's definitions as download
// items, the page values in the parameter map) and its commands
// (CModbusOrder, in table order), whose blocks lie in the controller's
// input and output areas and whose channels are channel variables. Its
// pages: "设备参数", "指令" (the command table), "从站I/O映射", "信息" and
// "诊断信息" (one diagnosis block per command). It checks its channel
// names and trigger variables and writes one module record that carries a
// device record with one 40-byte entry per command.

#include "core/CModule.h"
#include "modules/ChannelTree.h"
#include "ports/ModbusCommandTable.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>

class CModbusOrder;
class QStandardItemModel;
class QTabWidget;
struct tagMODBUS_DEVICE_PARAM;
struct _tagCCModule;

#pragma pack(push, 1)
// One command of the device record (40 bytes).
struct tagModbusCmdEntry {
    quint8 index = 0;
    quint8 trigMode = 0;
    qint32 reserved = 0;
    quint16 trigArea = 0;      // area code, or the reference id of a variable without address
    qint32 trigBit = 0;        // bit address, or the variable's offset
    quint16 trigSize = 0;      // 0, or the variable's size
    quint16 cycle = 0;
    qint32 diagAddress = -1;
    quint8 errorHandling = 0;
    quint8 functionCode = 0;
    quint16 readStart = 0;
    quint16 readLength = 0;
    qint32 readOffset = 0;
    quint8 readArea = 0;
    quint16 writeStart = 0;
    quint16 writeLength = 0;
    qint32 writeOffset = 0;
    quint8 writeArea = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagModbusCmdEntry) == 40, "a command entry is 40 bytes");

constexpr int kModbusMaxCommands = 128;

// The TCP form of the device record: a 24-byte head and the entries.
struct tagModbusTcpDevRecord {
    qint32 reserved = 0;
    qint32 format = 4096;
    quint32 secondAddress = 0;
    quint32 address = 0;
    quint8 value16 = 1;
    quint16 port = 502;
    qint32 value19 = 0;
    quint8 count = 0;
    tagModbusCmdEntry entries[kModbusMaxCommands];
};

// The RTU form: a 12-byte head and the entries.
struct tagModbusRtuDevRecord {
    qint32 reserved = 0;
    qint32 reserved2 = 0;
    quint8 station = 1;
    quint16 value9 = 0;
    quint8 count = 0;
    tagModbusCmdEntry entries[kModbusMaxCommands];
};

// The record writers, field by field (the multi-byte fields big-endian
// when asked): the bytes written, 0 for a null destination.
int WriteModbusCmdEntry(const tagModbusCmdEntry& entry, bool bigEndian, char* dst);
int WriteModbusTcpDevRecord(const tagModbusTcpDevRecord& record, bool bigEndian, char* dst);
int WriteModbusRtuDevRecord(const tagModbusRtuDevRecord& record, bool bigEndian, char* dst);

class CModbusSlave_TCP : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CModbusSlave_TCP(QObject* parent = nullptr);
    ~CModbusSlave_TCP() override;

    // The module base's stream, then the items, the four I/O fields and
    // the commands; load reads the catalog description first. A count the
    // stream cannot hold or a record cut short refuses the stream.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool checkSourceInfo() override { return m_pModbusParam != nullptr; }
    // "打开", and "移除" while editing is allowed.
    void createContextMenu(QMenu* menu) override;
    // The catalog description; the RTU device also takes the master's
    // next-device address as its station number.
    bool AllocInOutMem() override;
    uint GetInputBitOffset() override { return uint(m_iInputBitOffset); }
    uint GetInputBitSize() override { return uint(m_iInputBitSize); }
    uint GetOutputBitOffset() override { return uint(m_iOutputBitOffset); }
    uint GetOutputBitSize() override { return uint(m_iOutputBitSize); }
    QString getIPAddress() override { return getModuleAddress(); }
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    // One diagnosis block per command (the key is not used).
    void CreateDiagnoseInfor(QString key = QString()) override;
    void showOrHidePVField(bool show) override;
    // The channels (name, address, comment), then the diagnosis variables.
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
    // The node-level areas (never placed here): 3679 when one lies beyond
    // its area.
    bool checkIQAddressOffset() override;
    void addDiagnoseView(QTabWidget* tabs) override;
    void addChannleVar() override;
    void refreshChannleVar() override;
    // Parameter "10081" equals the address (both trimmed).
    bool isSameAddress(const QString& address) override;
    // TCP: an address is set; RTU: within the master's range.
    bool isAddressInProtocolRange() override;
    // Empty (3677) and repeated (3678) channel names, then the triggers.
    bool checkChannelNames() override;
    QList<CModbusOrder*> modbusOrders() const override { return m_orders; }

    // Reads the catalog description of the model and sets up the
    // parameter items (nothing without a description).
    virtual void initFromCatalog();
    virtual void fillRecordHeader(char cplType, bool bigEndian, _tagCCModule& record);
    // The device record into the record's data part: its length, -1 when
    // none was built.
    virtual int fillDeviceData(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn);
    // The count and the entries of the commands (entries has room for 128);
    // the count of entries filled before a trigger that could not be
    // resolved stopped it.
    virtual void fillCommandEntries(char cplType, quint8& count, tagModbusCmdEntry* entries);
    // A new zeroed buffer of the expected length with the record, or null
    // when the writer gives another length.
    virtual char* writeRecord(bool bigEndian, uint expected, _tagCCModule& record, bool isNormalDn);
    virtual void createCommandTable(QTabWidget* tabs);
    virtual void createIOMapView(QTabWidget* tabs);
    virtual void createDeviceInfoPage(QTabWidget* tabs);
    // Every trigger text names a BOOL channel or global variable, or a
    // program's BOOL variable as "program.variable"; 3698 for the first
    // that does not.
    virtual bool checkTriggerVars();
    // Frees and builds the per-command diagnosis again (after a command
    // was added or deleted) and refills the diagnose page.
    virtual void resetDiagnoseView();
    virtual void createParamPage(QTabWidget* tabs);

    // Moves a command's input (1) or output (2) block to the byte offset;
    // false (nothing changed) when the place is taken or out of range.
    bool reassignOrderOffset(char area, int offset, CModbusOrder* order);
    // Builds the diagnosis with the group name (throws a QString when its
    // area is full).
    void buildDiagnose(const QString& group);

    QList<CModbusOrder*>& orders() { return m_orders; }
    tagMODBUS_DEVICE_PARAM* catalogDescription() const { return m_pModbusParam; }
    CSlaveConfigWidget* commandTable() const { return m_pCommandTable; }
    CAutoExpandTreeView* ioMapView() const { return m_pIOMapView; }
    QWidget* deviceInfoPage() const { return m_pDeviceInfoPage; }
    QWidget* paramPage() const { return m_pParamPage; }
    quint16 paramItemCount() const { return m_usItemCount; }
    const _tagCCParam* paramItems() const { return m_pItems; }
    const QMap<QString, quint8>& markedRows() const { return m_markedRows; }
    // The trigger variable of a command text resolved to its entry fields:
    // false when the filling must stop (three parts, not found, no
    // container).
    bool resolveTrigger(const QString& text, tagModbusCmdEntry& entry);

public slots:
    bool onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex) override;
    bool onOpenModule(QTabWidget* pTab, QString strName) { return onOpenModule(pTab, strName, -1); }
    bool onOpenModule(QTabWidget* pTab) { return onOpenModule(pTab, QString(), -1); }
    bool onOpenModule() { return onOpenModule(nullptr, QString(), -1); }
    void onAddorDelOrder();
    // The value of the I/O map row at the index, coloured when forced or
    // a debug value: true when forced.
    bool refreshIOMapValue(QModelIndex currIndex);
    void modifyDataValue(QModelIndex index, QString name);
    void onDeviceParaChange();

protected:
    // The device record's debug text of its form.
    virtual const char* recordOverflowText() const { return "iLength > sizeof(CModbusTCPSlave)"; }
    // The fixed texts of "信息".
    virtual QString infoType() const { return QStringLiteral("Modbus TCP从站"); }
    virtual QString infoDescription() const { return QStringLiteral("配置作为主Modbus TCP从站的通用Modbus设备"); }
    // Frees the items.
    void releaseItems();
    QStandardItemModel* channelModel() const;

    QPointer<CSlaveConfigWidget> m_pCommandTable;
    QPointer<CAutoExpandTreeView> m_pIOMapView;
    QPointer<QWidget> m_pDeviceInfoPage;
    QPointer<QWidget> m_pParamPage;
    qint32 m_iInputBitOffset = -1;
    qint32 m_iInputBitSize = 0;
    qint32 m_iOutputBitOffset = -1;
    qint32 m_iOutputBitSize = 0;
    quint16 m_usItemCount = 0;
    tagMODBUS_DEVICE_PARAM* m_pModbusParam = nullptr;
    _tagCCParam* m_pItems = nullptr;
    QList<CModbusOrder*> m_orders;
    QMap<int, int> m_findChannelColumns;
    QMap<int, int> m_findVarColumns;
    QMap<QString, quint8> m_markedRows;
};

class CModbusSlave_RTU : public CModbusSlave_TCP {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CModbusSlave_RTU(QObject* parent = nullptr);
    ~CModbusSlave_RTU() override;

    bool AllocInOutMem() override;
    bool isAddressInProtocolRange() override;
    int fillDeviceData(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn) override;
    void fillCommandEntries(char cplType, quint8& count, tagModbusCmdEntry* entries) override;
    void createDeviceInfoPage(QTabWidget* tabs) override;

public slots:
    bool onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex) override;
    bool onOpenModule(QTabWidget* pTab, QString strName) { return onOpenModule(pTab, strName, -1); }
    bool onOpenModule(QTabWidget* pTab) { return onOpenModule(pTab, QString(), -1); }
    bool onOpenModule() { return onOpenModule(nullptr, QString(), -1); }

protected:
    const char* recordOverflowText() const override { return "iLength > sizeof(CModbusRTUMaster_Slave)"; }
    QString infoType() const override { return QStringLiteral("Modbus RTU从站"); }
    QString infoDescription() const override { return QStringLiteral("配置作为主Modbus RTU从站的通用Modbus设备"); }
};
