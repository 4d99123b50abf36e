#pragma once
// The general properties of a CANopen logic device: what the page
// "通用属性" shows and edits and what the master's and the slaves' download
// records carry. One record per master, one per slave.

#include <QDataStream>
#include <QString>

class CanOpenDeviceProperties {
public:
    CanOpenDeviceProperties() = default;
    virtual ~CanOpenDeviceProperties() = default;
    CanOpenDeviceProperties(const CanOpenDeviceProperties&) = default;
    CanOpenDeviceProperties& operator=(const CanOpenDeviceProperties&) = default;

    // The four texts in order.
    virtual void save(QDataStream& s) const;
    virtual void load(QDataStream& s);

    QString logicName;
    // "0x7F" for the master; a slave's node id as decimal text (1 to 126).
    QString nodeId;
    QString deviceName;
    QString fourthText;
};

class CanOpenMasterDeviceProperties : public CanOpenDeviceProperties {
public:
    // The four texts, the eight NMT start-up bits (bit 0 first), baud rate,
    // SYNC COB-ID, communication cycle period, synchronous window length,
    // master address.
    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;

    // "NMT Startup" Bit0 .. Bit7.
    bool nmtStartup[8] = {false, false, false, false, false, false, false, false};
    // kbit/s: "1000", "500", "250", "125", "100" or "50".
    QString baudRate = QStringLiteral("500");
    QString syncCobId = QStringLiteral("0x40000080");
    // In cycles of the master's IEC task.
    QString communicationCyclePeriod = QStringLiteral("1");
    QString synchronousWindowLength = QStringLiteral("0");
    // The ADDR of the master description (not shown).
    QString masterAddress;
};

// One identity check of a slave: whether it is checked, and the value.
struct CanOpenCheckPair {
    bool check = false;
    QString text;
};

class CanOpenSlaveDeviceProperties : public CanOpenDeviceProperties {
public:
    CanOpenSlaveDeviceProperties() = default;
    CanOpenSlaveDeviceProperties(const CanOpenSlaveDeviceProperties&) = default;
    // Copies every field except the heartbeat producer time, which keeps its
    // value in the target.
    CanOpenSlaveDeviceProperties& operator=(const CanOpenSlaveDeviceProperties& other);

    // The four texts and the vendor name; NMT slave bits 0, 2, 7; the seven
    // check pairs; the EMCY COB-ID; the heartbeat producer time.
    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;

    QString vendorName;
    bool nmtSlaveBit0 = false;
    bool nmtSlaveBit2 = false;
    bool nmtSlaveBit7 = false;
    // Device type (1000h), vendor id, product code, revision and serial
    // number (1018h sub-indices 1-4), and two pairs nothing fills.
    CanOpenCheckPair deviceType, vendorId, productCode, revisionNumber, serialNumber, sixth, seventh;
    // The EMCY COB-ID (1014h), resolved for the node id.
    QString emcyCobId;
    // Milliseconds.
    qint32 heartbeatProducerTime = 50;
};
