#pragma once
// The Modbus master protocols: CModbusTCP_Master on an Ethernet port polls
// Modbus TCP slave devices (CModbusSlave_TCP), CModbusRTU_Master on a
// serial port polls Modbus RTU slave devices (CModbusSlave_RTU). A master
// limits the devices placed under it (32 per master or per station, 64
// under a dual-Ethernet coupler NX791C), proposes the next device's
// address, shows its device parameters from the catalog's port
// configuration and a fixed information page, checks its devices' command
// volume against the coupler limits and writes a little-endian protocol
// record whose length covers its devices' records.

#include "core/CProcotol.h"
#include "ports/DnLoadItem.h"

#include <QtGlobal>

struct _tagCCModule;
class QTabWidget;

// The data part of a TCP master's record (the fields in wire order; the
// item block only in a normal record).
struct tagModbusMasterTcpData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 port = 200;
    qint32 itemBlockLength = 8;  // 8 + the number of items
    qint32 itemWord1 = 0;
    qint32 itemWord2 = 0;
    const tagDnLoadItem* items = nullptr;
    qint32 param10081 = 1000;
    qint32 param10082 = 100;
    quint8 param10083 = 0;
    qint32 param10084 = 100;
    qint16 tail = 0;
};

// The data part of an RTU master's record.
struct tagModbusMasterRtuData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 serialPort = 0;  // GetParentComPortNo
    qint32 itemBlockLength = 8;
    qint32 itemWord1 = 0;
    qint32 itemWord2 = 0;
    const tagDnLoadItem* items = nullptr;
    quint8 param10085 = 0;
    qint16 param10081 = 1000;
    qint16 param10082 = 100;
    qint16 param10083 = 0;
    qint16 param10084 = 0;
};

// The data part as it goes on the wire (33 / 27 bytes in a normal record,
// 21 / 15 without the item block): the bytes written, 0 for a null
// destination.
unsigned WriteModbusMasterTcpData(const tagModbusMasterTcpData& data, bool bigEndian, char* dst, bool isNormalDn);
unsigned WriteModbusMasterRtuData(const tagModbusMasterRtuData& data, bool bigEndian, char* dst, bool isNormalDn);

class CModbusTCP_Master : public CProcotol {
    Q_OBJECT
public:
    static constexpr quint16 kProtocolType = 10;
    static constexpr int kMaxDevices = 32;
    static constexpr int kMaxCouplerDevices = 64;

    Q_INVOKABLE explicit CModbusTCP_Master(QObject* parent = nullptr);
    ~CModbusTCP_Master() override;

    // CProcotol's stream, then the devices; 0.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The coupler and station limits, then the dialog "添加" (IP address)
    // offering "ModbusSlave_TCP"; parent is set to the master at once.
    bool addSubObject(QString& className, CUnknown*& parent) override;
    // The module name, "." and "ini".
    void setModuleFileName() override;
    // The next device's proposed address: "0.0.0.0".
    QString getIPAddress() override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = 0;
        high = 255;
    }
    // The normal record (kept, its length covering the devices) or the
    // compare record (the container's current device information): 0, or
    // -1 when it could not be written.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    // Under a NX791C coupler: the devices' command bytes against the
    // catalog's limits (3679); true elsewhere.
    bool checkIQAddressOffset() override;

    // The 47 header bytes (the length field 47).
    void FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record);
    // The data part (a new array the record's data pointer takes): its
    // length.
    virtual unsigned FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn);
    // A new zero-filled array of length bytes holding the record (the
    // caller's, delete[]); null for a length of 0 or a record that writes
    // another length.
    char* BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn);

    // The page "设备参数" from the catalog's port configuration of the
    // module name (none without an entry); catalog defaults fill the
    // parameters that have no value.
    void createDeviceParamTab(QTabWidget* tabs);
    // The children of the node that are Modbus TCP slave devices.
    static int countModbusTcpSlaves(QObject* node);
    // Below 64 devices on all Ethernet ports of the coupler that holds the
    // master's port (true when that is no NX791C).
    bool checkCouplerDeviceLimit();
    // Below 32: the master's own devices (main control BY-656, BQ-656,
    // BW-656, or a port of a dual-Ethernet coupler), else the station's.
    bool checkTcpSlaveLimit();

    // The Modbus slave devices' input and output bits (the header's sums).
    uint devicesInputBits() const;
    uint devicesOutputBits() const;

public slots:
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString(), int subTabIndex = -1) override;
    // A spin box or radio button of "设备参数" changed: its value stored
    // under its "ObjectID", the project marked for compile.
    void onDeviceParaChange();

protected:
    // The pages: "设备参数", "信息" with the master's type and description,
    // the diagnosis; false without a tab widget.
    bool openPages(QTabWidget* tabs, const QString& type, const QString& description);
    // "已达到最大设备数量%1个，不允许添加设备！".
    static void showDeviceLimit(int limit);
};

class CModbusRTU_Master : public CModbusTCP_Master {
    Q_OBJECT
public:
    static constexpr quint16 kRtuProtocolType = 13;
    static constexpr uint kMinAddress = 1;
    static constexpr uint kMaxAddress = 247;

    Q_INVOKABLE explicit CModbusRTU_Master(QObject* parent = nullptr);
    ~CModbusRTU_Master() override;

    // 32 devices; the dialog "添加" (address and range) offering
    // "ModbusSlave_RTU".
    bool addSubObject(QString& className, CUnknown*& parent) override;
    // The smallest station address 1..247 no device uses ("" when none).
    QString getIPAddress() override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = kMinAddress;
        high = kMaxAddress;
    }
    unsigned FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn) override;

public slots:
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString(), int subTabIndex = -1) override;
};
